/*
 * Keeps the graphs in one slot table of fixed size, gives out their handles and passes pixel work
 * to the surface maker of each graph. Creation settles the flags from the request, the settings
 * and the platform, inserts the record and then has the maker build the surfaces; the flags come
 * first because they choose the maker. Deletion drops the surfaces before the record. Lookups that
 * find no record give NULL, and the functions built on them return -1.
 */
#include <memory>
#include <string>

#include "media/base/log.h"
#include "media/file/file.h"
#include "media/graphics/graph_data.h"
#include "media/graphics/graph_settings.h"
#include "media/graphics/graph_surfaces.h"
#include "media/graphics/graphics_platform.h"
#include "media/graphics/movie_link.h"
#include "media/graphics/slot_table.h"
#include "media/graphics/surface_data.h"
#include "media/system/library.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

SlotTable<GraphData>& Table() {
    static auto* table = new SlotTable<GraphData>(kHandleGraph, kGraphTableSize);
    return *table;
}

int CheckOf(const GraphData& g) {
    return g.Check;
}

// How a new graph is held, from the request, the settings and the platform.
void DecideFlags(GraphData& g, int textureRequest, int alphaRequest, int paletteRequest) {
    const GraphCreateSettings& s = GetGraphCreateSettings();
    const GraphicsPlatform& p = GetGraphicsPlatform();
    GraphCreateFlags& f = g.Flags;
    // A texture needs all four conditions; if one fails, the graph silently becomes a 2D one.
    f.TextureFlag = textureRequest && s.use3D && p.direct3D && !p.softwareRender;
    f.PaletteImageFlag = 0;
    f.UnmanagedTextureFlag = uint8_t(s.unmanagedTexture);
    // A draw target gives up alpha, alpha test and blend image, whatever was requested.
    if (s.drawValid == 1) {
        f.DrawValid = 1;
        f.AlphaChFlag = f.AlphaTestFlag = f.BlendImageFlag = 0;
    } else {
        f.DrawValid = 0;
        f.AlphaChFlag = uint8_t(alphaRequest);
        f.AlphaTestFlag = uint8_t(s.alphaTest);
        f.BlendImageFlag = uint8_t(g.BlendImageRequest & 0xFF);
    }
    if (f.TextureFlag) {
        // A set depth wins, then an alpha request of 1 gives 32, then the screen decides: with
        // bitDepth 0 and no alpha on a 16-bit screen the result is 16.
        f.ColorBitDepth = uint8_t(s.bitDepth ? s.bitDepth : alphaRequest == 1 ? 32 : p.ScreenDepth());
        f.SystemMemFlag = 0;
        // Has to follow the choices above, since it overrides them: a blend image texture is
        // 32-bit with alpha and no draw target, even when drawValid is 1.
        if (g.BlendImageRequest == 1) {
            f.ColorBitDepth = 32;
            f.AlphaTestFlag = 0;
            f.AlphaChFlag = 1;
            f.DrawValid = 0;
        }
    } else {
        // On the 2D path a set depth counts only with DirectDraw; otherwise the graph takes the
        // screen's depth.
        f.ColorBitDepth = uint8_t(s.bitDepth && p.directDraw ? s.bitDepth : p.ScreenDepth());
        f.SystemMemFlag = uint8_t(s.systemMem);
        f.PaletteImageFlag = uint8_t(paletteRequest);
        f.UnmanagedTextureFlag = 0;
    }
}

}  // namespace

int AddGraphHandle(int width, int height, int textureRequest, GraphData** out, int alphaRequest,
                   int paletteRequest) {
    SlotTable<GraphData>& table = Table();
    // Checked before anything is made, so the insertion below finds a free slot.
    if (table.Full())
        FatalLimitExit(text::Sjis("グラフィックの数が許容量を越えました終了します"),
                       "the graph table is full (" + std::to_string(kGraphTableSize) +
                           " graphs: pictures and their cells, tiles, characters, windows)");
    auto record = std::make_unique<GraphData>();
    GraphData& g = *record;
    g.Width = width;
    g.Height = height;
    // DecideFlags reads this request, so it must be stored first.
    g.BlendImageRequest = GetGraphCreateSettings().blendImage;
    DecideFlags(g, textureRequest, alphaRequest, paletteRequest);
    // The table takes ownership here. The record itself stays where it is on the heap, so g and
    // the pointer handed out remain valid until the graph is removed.
    g.Handle = table.Insert(table.FreeSlot(), std::move(record), &g.Check);
    if (out) *out = &g;
    return g.Handle;
}

int MakeGraphCore(int width, int height, int textureRequest, int alphaRequest, int paletteRequest) {
    // No surface can have a side of zero or less.
    if (width <= 0 || height <= 0) return -1;
    GraphData* g = nullptr;
    const int handle = AddGraphHandle(width, height, textureRequest, &g, alphaRequest, paletteRequest);
    if (GetGraphSurfaceMaker(*g).Create(*g) < 0) {
        LogAdd(text::Sjis("グラフィックの作成に失敗しました\n"));
        // Takes the record out again, so a failed creation does not use up a slot.
        DeleteGraphBody(handle, 0);
        return -1;
    }
    return handle;
}

int MakeGraphBody(int width, int height, int notUse3DFlag) {
    return MakeGraphCore(width, height, notUse3DFlag == 0 ? 1 : 0,
                         GetGraphCreateSettings().makeGraphAlpha, 0);
}

GraphData* GetGraphData(int handle) {
    return Table().Find(handle, CheckOf);
}

int GetGraphDataHandle(const GraphData* record) {
    return record ? record->Handle : -1;
}

int DeleteGraphBody(int handle, int logFlag) {
    GraphData* g = GetGraphData(handle);
    if (!g) return -1;
    // The movie is closed by graph handle, so this comes while the handle still finds its record.
    if (g->MovieHandle != -1) GetMovieLink().CloseMovie(handle);
    GetGraphSurfaceMaker(*g).Delete(*g);
    if (logFlag) LogFmtAdd(text::Sjis("グラフィック %s の削除"), g->FileName.c_str());
    if (g->LostFlag) *g->LostFlag = 1;
    // Last, because the steps above still read the record; g must not be used afterwards.
    Table().Remove(HandleSlotOf(handle));
    return 0;
}

int InitGraphBody(int logFlag) {
    if (!GetGraphicsPlatform().started) return 0;
    SlotTable<GraphData>& table = Table();
    // Walking down from the top stays correct even if the high-water mark falls as graphs are
    // removed.
    for (int slot = table.HighWater() - 1; slot >= 0; --slot)
        if (GraphData* g = table.At(slot)) DeleteGraphBody(g->Handle, logFlag);
    return 0;
}

int GetGraphNumBody() {
    return Table().LiveCount();
}

int SetGraphLostFlag(int handle, int* flag) {
    GraphData* g = GetGraphData(handle);
    if (!g) return -1;
    // The pointer is kept and written at deletion, so the caller's int must outlive the graph or
    // be taken back with NULL. A later call replaces the earlier pointer.
    g->LostFlag = flag;
    if (flag) *flag = 0;
    return 0;
}

int GetGraphSizeBody(int handle, int* width, int* height) {
    int w = 0, h = 0;
    // These two handles stand for the screen size and have no record in the table.
    if (handle == -2 || handle == -4) {
        w = GetGraphicsPlatform().screenWidth;
        h = GetGraphicsPlatform().screenHeight;
    } else if (const GraphData* g = GetGraphData(handle)) {
        w = g->Width;
        h = g->Height;
    } else {
        return -1;
    }
    if (width) *width = w;
    if (height) *height = h;
    return 0;
}

int SetGraphFileName(int handle, const char* name) {
    GraphData* g = GetGraphData(handle);
    if (!g) return -1;
    char dir[kMaxPathBytes] = {};
    // The reload returns to this directory before it opens the name. If it cannot be read, an
    // empty one is stored.
    if (FileFuncGetDir(dir) <= 0) dir[0] = 0;
    g->Directory = dir;
    g->FileName = name ? name : "";
    return 0;
}

int FillGraphBody(int handle, int red, int green, int blue, int alpha) {
    GraphData* g = GetGraphData(handle);
    return g ? GetGraphSurfaceMaker(*g).Fill(*g, red, green, blue, alpha) : -1;
}

GraphData* GetGraphDataAtSlot(int slot) {
    return Table().At(slot);
}

int GetGraphHighWater() {
    return Table().HighWater();
}

void SetGraphNextCheck(int check) {
    Table().SetNextCheck(check);
}

void ResetGraphTables() {
    SlotTable<GraphData>& table = Table();
    // Clearing does not pass through DeleteGraphBody, so the owners' lost flags are set here,
    // while the records still exist. No surface maker or movie is called; the surface data go with
    // their own table below.
    for (int slot = 0; slot < table.HighWater(); ++slot)
        if (GraphData* g = table.At(slot); g && g->LostFlag) *g->LostFlag = 1;
    table.Clear();
    ResetSurfaceDataTable();
}

}  // namespace vorn
