/*
 * Keeps the table of surface records behind graphs and gives each record its pixel holder: a
 * device texture, a software image or a memory surface. AddSurfaceData adjusts the flags, inserts
 * the record, creates the holder that the flags select and then sets the colour key. Other calls
 * look the record up by handle and return -1 when it does not match. A holder can be released and
 * created again while the record and its handle stay. The table and the two devices are
 * process-wide and have no lock here.
 */
#include "media/graphics/surface_data.h"

#include <memory>
#include <string>
#include <utility>

#include "media/base/load_report.h"
#include "media/base/log.h"
#include "media/graphics/graphics_platform.h"
#include "media/graphics/slot_table.h"
#include "media/graphics/surface_device.h"
#include "media/image/color_format.h"

namespace vorn {
namespace {

struct DeviceSlots {
    std::shared_ptr<SurfaceDevice> memory, texture;
};

DeviceSlots& Devices() {
    static DeviceSlots* slots = new DeviceSlots;
    return *slots;
}

// This is a view, so the text given to SurfacesForPicture must outlive that object. Each thread
// has its own value.
thread_local std::string_view pictureFormat;

SlotTable<SurfaceData>& Table() {
    static auto* table = new SlotTable<SurfaceData>(kHandleSurfaceData, kSurfaceDataTableSize);
    return *table;
}

int CheckOf(const SurfaceData& d) {
    return d.Check;
}

SurfaceDevice* DeviceOf(const SurfaceData& d) {
    return GetSurfaceDeviceFor(d.Flags);
}

// Leaves the record empty but reusable. DeleteSurfaceData calls this and the destructor calls it
// again, so the id is zeroed to keep the device from releasing it twice.
void ReleaseHolder(SurfaceData& d) {
    if (d.SurfaceId) {
        if (SurfaceDevice* device = DeviceOf(d)) device->Release(d.SurfaceId);
        d.SurfaceId = 0;
    }
    ReleaseMemImg(&d.SoftImage);
    ClearMemImg(&d.SoftImage);
    d.LockCount = 0;
    d.LockBase = nullptr;
}

// The key colour as a raw pixel of the format, alpha 255.
uint32_t PackKey(const ColorFormat* format, uint32_t key) {
    // Shifts bind tighter than the mask: 0xFF8000 is split into 255, 128 and 0.
    return GetColorFormatCode(format, int(key >> 16 & 0xFF), int(key >> 8 & 0xFF), int(key & 0xFF),
                              255);
}

// The adjustments every new record gets from its graph's flags.
GraphCreateFlags AdjustFlags(GraphCreateFlags f) {
    if (f.TextureFlag) {
        f.SystemMemFlag = 0;
        if (f.DrawValid || f.AlphaChFlag) f.AlphaTestFlag = 0;
    } else {
        // Forcing system memory here makes AddSurfaceData choose a software image for alpha and
        // blend graphs that are not textures.
        if (f.AlphaChFlag || f.BlendImageFlag) f.SystemMemFlag = 1;
        f.DrawValid = 1;
        f.AlphaTestFlag = 0;
    }
    return f;
}

int CreateSoftImage(SurfaceData& d) {
    const GraphCreateFlags& f = d.Flags;
    const bool wide = f.ColorBitDepth == 32;
    int result;
    if (f.BlendImageFlag) {
        result = CreateMemImg(&d.SoftImage, d.Width, d.Height, -1, 0, kMemImgByte, 0, 0, 1);
    } else {
        // The offsets combine: a 32-bit image with an alpha channel gets kSurfaceFormatSoft16 + 3.
        d.FormatIndex = kSurfaceFormatSoft16 + (f.AlphaChFlag ? 1 : 0) + (wide ? 2 : 0);
        const int index = wide ? kMemImgXrgb32 : kMemImg565;
        // A palette image keeps this value as its key; the other formats replace it with the
        // packed key colour.
        uint32_t key = 0xFFFF;
        if (!f.PaletteImageFlag)
            key = PackKey(GetMemImgColorFormat(index, f.AlphaChFlag, 0), d.KeyColor);
        result = CreateMemImg(&d.SoftImage, d.Width, d.Height, -1, key, index, f.PaletteImageFlag,
                              f.AlphaChFlag, 1);
    }
    if (result < 0) {
        Log("メモリイメージの作成に失敗しました\n");
        ClearMemImg(&d.SoftImage);
        return -1;
    }
    return 0;
}

int CreateTexture(SurfaceData& d) {
    SurfaceDevice* device = GetTextureDevice();
    if (!device) return -1;
    SurfaceRequest request{d.Width, d.Height, d.Flags, false,
                           !d.Flags.DrawValid && !d.Flags.UnmanagedTextureFlag};
    SurfaceMade made;
    // Id 0 counts as a failure even with a good result, because a SurfaceId of 0 means the record
    // has no surface.
    if (device->Create(request, &made) < 0 || made.id == 0) {
        Log("テクスチャサーフェスの作成に失敗しました\n");
        LogFmtAdd("DrawValid:%d  AlphaChFlag%d  AlphaTestFlag:%d  ColorBitDepth:%d",
                  d.Flags.DrawValid, d.Flags.AlphaChFlag, d.Flags.AlphaTestFlag,
                  d.Flags.ColorBitDepth);
        return -1;
    }
    d.SurfaceId = made.id;
    d.FormatIndex = made.formatIndex;
    return 0;
}

int CreateStandardSurface(SurfaceData& d) {
    SurfaceDevice* device = GetMemorySurfaceDevice();
    if (!device) return -1;
    const GraphicsPlatform& p = GetGraphicsPlatform();
    d.FormatIndex = kSurfaceFormatStandard;
    SurfaceRequest request{d.Width, d.Height, d.Flags, false, false};
    request.systemMemory = d.Flags.SystemMemFlag || d.Width > p.screenWidth || p.softwareRender;
    SurfaceMade made;
    int result = device->Create(request, &made);
    // A failed first try is repeated once in system memory, unless that was already what it asked
    // for.
    if ((result < 0 || made.id == 0) && !request.systemMemory) {
        request.systemMemory = true;
        result = device->Create(request, &made);
    }
    if (result < 0 || made.id == 0) {
        Log("標準サーフェスの作成に失敗しました\n");
        return -1;
    }
    d.SurfaceId = made.id;
    // The flag records where the device really put the surface, which may differ from the request.
    d.Flags.SystemMemFlag = made.inVideoMemory ? 0 : 1;
    d.Flags.DrawValid = 1;
    return 0;
}

}  // namespace

// The previous format is saved and put back by the destructor, so these objects may nest on one
// thread.
SurfacesForPicture::SurfacesForPicture(std::string_view format) : outer_(std::exchange(pictureFormat, format)) {}
SurfacesForPicture::~SurfacesForPicture() { pictureFormat = outer_; }

bool SurfaceSidesFit(int width, int height) {
    // A side of zero or less fails without setting a load refusal; only an oversized picture sets
    // one.
    if (width <= 0 || height <= 0) return false;
    if (width <= kSurfaceSideLimit && height <= kSurfaceSideLimit) return true;
    SetLoadRefusal(SizedFileReason(LoadedKind::kPicture, pictureFormat, uint64_t(width), uint64_t(height),
                                   "wider or taller than the " + std::to_string(kSurfaceSideLimit) +
                                       " pixels a picture may be without OpenGL"));
    return false;
}

SurfaceData::~SurfaceData() {
    ReleaseHolder(*this);
}

// ReleaseHolder asks the device installed at that moment, so surfaces of the old device should be
// released before it is replaced.
void SetMemorySurfaceDevice(std::shared_ptr<SurfaceDevice> device) {
    Devices().memory = std::move(device);
}
void SetTextureDevice(std::shared_ptr<SurfaceDevice> device) {
    Devices().texture = std::move(device);
}
SurfaceDevice* GetMemorySurfaceDevice() {
    return Devices().memory.get();
}
SurfaceDevice* GetTextureDevice() {
    return Devices().texture.get();
}
SurfaceDevice* GetSurfaceDeviceFor(const GraphCreateFlags& flags) {
    return flags.TextureFlag ? GetTextureDevice() : GetMemorySurfaceDevice();
}

int AddSurfaceData(int refCount, int width, int height, uint32_t keyColor,
                   const GraphCreateFlags& flags) {
    SlotTable<SurfaceData>& table = Table();
    if (table.Full()) {
        Log("サーフェスのデータ数が許容量を越えました。\n");
        return -1;
    }
    if (!SurfaceSidesFit(width, height)) return -1;
    auto record = std::make_unique<SurfaceData>();
    SurfaceData& d = *record;
    d.Flags = AdjustFlags(flags);
    d.Width = uint16_t(width);
    d.Height = uint16_t(height);
    d.KeyColor = keyColor;
    d.RefCount = refCount;
    const GraphicsPlatform& p = GetGraphicsPlatform();
    // The conditional covers the whole OR. In software mode an 8-bit screen alone does not select
    // a software image.
    d.SoftImageFlag = d.Flags.SystemMemFlag || (p.softwareRender && p.ScreenDepth() != 8) ? 1 : 0;
    // A texture is never a software image.
    if (d.Flags.TextureFlag) d.SoftImageFlag = 0;
    // d stays valid after the move: only the owning pointer goes into the table, not the record.
    const int handle = table.Insert(table.FreeSlot(), std::move(record), &d.Check);
    if (CreateSurfaceDataSurface(handle) < 0) {
        DeleteSurfaceData(handle);
        return -1;
    }
    // The result is not checked: a failed colour key is logged and the handle is still returned.
    SetSurfaceColorKey(handle);
    return handle;
}

SurfaceData* GetSurfaceData(int handle) {
    return Table().Find(handle, CheckOf);
}

int DeleteSurfaceData(int handle) {
    SurfaceData* d = GetSurfaceData(handle);
    if (!d) return -1;
    ReleaseHolder(*d);
    // The flag's owner must keep it alive until now. The destructor does not set it, so
    // ResetSurfaceDataTable leaves such flags unchanged.
    if (d->LostFlag) *d->LostFlag = 1;
    Table().Remove(HandleSlotOf(handle));
    return 0;
}

int AddSurfaceDataRef(int handle) {
    SurfaceData* d = GetSurfaceData(handle);
    return d ? ++d->RefCount : -1;
}

// A count that reaches 0 deletes nothing here; that is left to the caller.
int ReleaseSurfaceDataRef(int handle) {
    SurfaceData* d = GetSurfaceData(handle);
    return d ? --d->RefCount : -1;
}

int CreateSurfaceDataSurface(int handle) {
    SurfaceData* d = GetSurfaceData(handle);
    if (!d) return -1;
    if (d->SurfaceId || IsMemImgValid(&d->SoftImage)) return 0;
    if (d->Flags.TextureFlag) return CreateTexture(*d);
    if (d->SoftImageFlag) return CreateSoftImage(*d);
    return CreateStandardSurface(*d);
}

int ReleaseSurfaceDataSurface(int handle) {
    SurfaceData* d = GetSurfaceData(handle);
    if (!d) return -1;
    ReleaseHolder(*d);
    return 0;
}

int SetSurfaceColorKey(int handle) {
    SurfaceData* d = GetSurfaceData(handle);
    if (!d) return -1;
    // Software images got their key when they were created, so only device surfaces go on.
    if (!d->SurfaceId) return 0;
    SurfaceDevice* device = DeviceOf(*d);
    if (!device) return -1;
    const ColorFormat* format = device->Format(d->SurfaceId);
    uint32_t key = 0;
    if (d->Flags.TextureFlag) {
        // A texture's key also has all its alpha and spare bits set. An 8-bit memory surface keeps
        // key 0.
        key = format ? PackKey(format, d->KeyColor) | format->AlphaMask | format->SpareMask : 0;
    } else if (format && format->ColorBitDepth != 8) {
        key = PackKey(format, d->KeyColor);
    }
    if (!format || device->SetColorKey(d->SurfaceId, key) < 0) {
        Log(d->Flags.TextureFlag ? "テクスチャサーフェスのカラーキーの設定に失敗しました\n"
                                 : "標準サーフェスのカラーキーの設定に失敗しました\n");
        return -1;
    }
    return 0;
}

int RestoreLostSurface(int handle) {
    SurfaceData* d = GetSurfaceData(handle);
    if (!d) return -1;
    if (!d->SurfaceId) return 0;
    SurfaceDevice* device = DeviceOf(*d);
    if (!device || !device->IsLost(d->SurfaceId)) return 0;
    // A lost surface gives -1 whatever Restore returns, so the caller learns that it had been
    // lost.
    device->Restore(d->SurfaceId);
    return -1;
}

int SetSurfaceDataLostFlag(int handle, int* flag) {
    SurfaceData* d = GetSurfaceData(handle);
    if (!d) return -1;
    // There is one flag per record: a new pointer replaces the old one, and NULL ends the watch.
    d->LostFlag = flag;
    if (flag) *flag = 0;
    return 0;
}

int GetSurfaceDataNum() {
    return Table().LiveCount();
}

void ResetSurfaceDataTable() {
    // Clearing destroys the records, whose destructors release their surfaces, so the devices must
    // still be installed.
    Table().Clear();
}

void SetSurfaceDataNextCheck(int check) {
    Table().SetNextCheck(check);
}

}  // namespace vorn
