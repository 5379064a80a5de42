/*
 * Manages the records of 2D surfaces, each a rectangle within a piece of surface data that several
 * records may share. AddSurface2D either creates new surface data or takes a reference on a
 * lender's, and DeleteSurface2D gives the reference back and deletes the data with the last one.
 * Handles carry a slot and a check value, and lookups go through GetSurface2DData. The bulk calls
 * walk the live slots to delete, restore, release or recreate surfaces.
 */
#include "media/screen/surface_2d.h"

#include "media/base/log.h"
#include "media/graphics/graph_settings.h"
#include "media/graphics/slot_table.h"
#include "media/graphics/surface_data.h"
#include "media/screen/screen.h"

namespace vorn {
namespace {

SlotTable<Surface2D>& Table() {
    static auto* table = new SlotTable<Surface2D>(kHandleSurface2D, kSurface2DTableSize);
    return *table;
}

int CheckOf(const Surface2D& s) {
    return s.Check;
}

// Each live surface in slot order.
template <class Fn>
void ForEachLive(Fn fn) {
    SlotTable<Surface2D>& table = Table();
    // Slots below the high-water mark can be empty, in which case At gives null and they are
    // skipped.
    for (int slot = 0; slot < table.HighWater(); ++slot)
        if (Surface2D* s = table.At(slot)) fn(table.HandleOf(slot, s->Check), *s);
}

bool InU16(int v) {
    return v >= 0 && v <= kMaxSurface2DField;
}

}  // namespace

int AddSurface2D(int width, int height, int partX, int partY, int ownerGraph, int shareFrom,
                 int areaX, int areaY, const GraphCreateFlags& flags) {
    const ScreenState& s = Screen();
    // With noDirectDraw set, records can be made without a DirectDraw object.
    if (!s.object && !s.noDirectDraw) {
        Log("DEdizedが初期化されていません\n");
        return -1;
    }
    SlotTable<Surface2D>& table = Table();
    if (table.Full()) {
        Log("２Ｄグラフィックの量が許容量を越えました\n");
        return -1;
    }
    auto record = std::make_unique<Surface2D>();
    int data = -1;
    if (shareFrom != -1) {
        const Surface2D* lender = GetSurface2DData(shareFrom);
        // The reference is taken before the range checks, so a later failure has to give it back.
        if (!lender || AddSurfaceDataRef(lender->SurfaceData) < 0) {
            Log("メモリの確保に失敗しました in AddSurface2D \n");
            return -1;
        }
        data = lender->SurfaceData;
        // The area is given relative to the lender's and stored relative to the whole surface: 16
        // within a lender at AreaX 32 becomes 48. The sum is range-checked below, as it may no
        // longer fit the field.
        areaX += lender->AreaX;
        areaY += lender->AreaY;
    }
    // Positions and sizes are 16-bit fields: refuse what they cannot hold.
    if (!SurfaceSidesFit(width, height) || !InU16(partX) || !InU16(partY) || !InU16(areaX) ||
        !InU16(areaY)) {
        if (data >= 0 && ReleaseSurfaceDataRef(data) == 0) DeleteSurfaceData(data);
        Log("メモリの確保に失敗しました in AddSurface2D \n");
        return -1;
    }
    if (data < 0) {
        data = AddSurfaceData(1, width, height, GetGraphCreateSettings().transColor, flags);
        if (data < 0) {
            Log("メモリの確保に失敗しました in AddSurface2D \n");
            return -1;
        }
    }
    record->PartX = uint16_t(partX);
    record->PartY = uint16_t(partY);
    record->AreaX = uint16_t(areaX);
    record->AreaY = uint16_t(areaY);
    record->Width = uint16_t(width);
    record->Height = uint16_t(height);
    record->OwnerGraph = ownerGraph;
    record->SurfaceData = data;
    int check = 0;
    // Insert takes ownership and leaves record empty, so the raw pointer is kept to store the
    // check value that Insert reports. Without it the handle would not match its record.
    Surface2D* raw = record.get();
    const int handle = table.Insert(table.FreeSlot(), std::move(record), &check);
    raw->Check = check;
    return handle;
}

Surface2D* GetSurface2DData(int handle) {
    return Table().Find(handle, CheckOf);
}

// The caller's flag is cleared here and set to 1 when the surface is deleted. Only the pointer is
// kept, so the int must outlive the record or be detached by passing null.
int SetSurface2DLostFlag(int handle, int* flag) {
    Surface2D* s = GetSurface2DData(handle);
    if (!s) return -1;
    s->LostFlag = flag;
    if (flag) *flag = 0;
    return 0;
}

int DeleteSurface2D(int handle) {
    Surface2D* s = GetSurface2DData(handle);
    if (!s) return -1;
    // The data and the lost flag are dealt with before Remove, which ends the record that s points
    // to.
    if (ReleaseSurfaceDataRef(s->SurfaceData) == 0) DeleteSurfaceData(s->SurfaceData);
    if (s->LostFlag) *s->LostFlag = 1;
    Table().Remove(HandleSlotOf(handle));
    return 0;
}

int DeleteGraphSurfaces2D(int graph) {
    // Handles are collected first so that no record is removed while the table is being walked.
    std::vector<int> owned;
    ForEachLive([&](int handle, const Surface2D& s) {
        if (s.OwnerGraph == graph) owned.push_back(handle);
    });
    for (int handle : owned) DeleteSurface2D(handle);
    return 0;
}

int DeleteAllSurfaces2D() {
    std::vector<int> all;
    ForEachLive([&](int handle, const Surface2D&) { all.push_back(handle); });
    for (int handle : all) DeleteSurface2D(handle);
    return 0;
}

int RestoreGraphSurfaces2D(int graph) {
    int result = 0;
    ForEachLive([&](int, const Surface2D& s) {
        // Results are combined with OR: one failure does not stop the others, and the total is 0
        // only if each call returned 0.
        if (s.OwnerGraph == graph) result |= RestoreLostSurface(s.SurfaceData);
    });
    return result;
}

int RestoreAllSurfaces2D() {
    int result = 0;
    ForEachLive([&](int, const Surface2D& s) { result |= RestoreLostSurface(s.SurfaceData); });
    return result;
}

// Only the surfaces behind the data go; records and handles stay valid, so
// RecreateAllSurface2DSurfaces can bring the surfaces back.
void ReleaseAllSurface2DSurfaces() {
    ForEachLive([](int, const Surface2D& s) { ReleaseSurfaceDataSurface(s.SurfaceData); });
}

void RecreateAllSurface2DSurfaces() {
    ForEachLive([](int, const Surface2D& s) {
        CreateSurfaceDataSurface(s.SurfaceData);
        // The key is set after creation because it is applied to the surface just made.
        SetSurfaceColorKey(s.SurfaceData);
    });
}

int GetSurface2DNum() {
    return Table().LiveCount();
}

int GetSurface2DHighWater() {
    return Table().HighWater();
}

// Unlike DeleteAllSurfaces2D, this gives back no surface-data references and sets no lost flags,
// so the surface data must be reset along with it.
void ClearSurface2DTable() {
    Table().Clear();
}

void SetSurface2DNextCheck(int check) {
    Table().SetNextCheck(check);
}

}  // namespace vorn
