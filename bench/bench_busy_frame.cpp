// The draw half of a busy frame through the game's own drawing on the
// software screen of a library started over the window double: DrawMap
// (three full tile layers, 40 walking sprites), twenty pictures and the
// message window with an open message. The peer is pixman compositing the
// very same images at the very same places onto a 640 x 480 a8r8g8b8 image:
// every draw of our frame is written down once, then replayed as pixman
// composites (OVER for keyed images and glyphs, with a solid mask where the
// draw is translucent; nearest scaling where it is stretched).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/support/fake_window_library.h"
#include "bench/support/player_seams.h"
#include "bench/support/ratio.h"
#include "game/core/game_services.h"
#include "game/core/run_values.h"
#include "game/core/system_state.h"
#include "game/core/system_variables.h"
#include "game/data/database.h"
#include "game/map/current_map.h"
#include "game/map/graphic_cache.h"
#include "game/map/hero.h"
#include "game/map/map_view.h"
#include "game/map/map_view_draw.h"
#include "game/presentation/font_set.h"
#include "game/presentation/message_window_canvas.h"
#include "game/presentation/message_window_screen.h"
#include "game/presentation/picture_canvas.h"
#include "game/presentation/picture_list.h"
#include "game/presentation/presentation_media.h"
#include "media/font/string_core.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/graph_create.h"
#include "media/image/base_image.h"
#include "media/image/mem_img.h"
#include "media/media.h"
#include "platform/text/text.h"

namespace {

using namespace vorn;

// Shared by the peer's screen, the text plate and CompareScreens, which returns 0 when our draw
// target has any other size.
constexpr int kScreenW = 640, kScreenH = 480;

// A graph as pixman sees it: the premultiplied pixels of its whole image
// (keyed pixels transparent) and where in them the graph lies.
struct Source {
    // Borrowed: the reference belongs to Peer::owned, and a graph and the cells derived from it
    // share the one image.
    pixman_image_t* image = nullptr;
    // Borrowed from Peer::pixelStore. Extend needs the raw pixels to lay a second pixman image
    // over them.
    std::vector<uint32_t>* pixels = nullptr;
    // Size of the whole image, not of the cell. Extend takes the row length of its view from it.
    int imageW = 0, imageH = 0;
    // Place of the graph in pixels of the whole image. A graph from MakeImage has x = y = 0 and
    // the full size, a cell from Derive has its own rectangle.
    int x = 0, y = 0, w = 0, h = 0;
};

// One composite of the peer, ready to run.
struct Composite {
    pixman_op_t op = PIXMAN_OP_OVER;
    pixman_image_t* src = nullptr;
    // Null means the draw is opaque. Otherwise it is a solid alpha or, for text, the glyph
    // coverage.
    pixman_image_t* mask = nullptr;
    // srcX and srcY stay 0 for stretched draws, whose transform already holds the offset, and for
    // text, whose source is one solid colour.
    int srcX = 0, srcY = 0, dstX = 0, dstY = 0, w = 0, h = 0;
};

// Holds all that a replay touches. pixman images made over caller memory do not copy it, so the
// pixel and mask buffers must live as long as the images built on them.
struct Peer {
    // Keyed by our graph handle. A handle that is absent cannot be replayed and sets `unhandled`.
    std::map<int, Source> sources;
    // The vectors sit behind pointers so that growing the outer list never moves them, since
    // Source::pixels points at the inner vector object itself.
    std::vector<std::unique_ptr<std::vector<uint32_t>>> pixelStore;
    std::vector<std::unique_ptr<std::vector<uint8_t>>> maskStore;
    std::vector<pixman_image_t*> owned;
    // In draw order, which Run keeps. Later draws cover earlier ones, so sorting or merging
    // entries would change the picture.
    std::vector<Composite> composites;
    std::vector<uint32_t> screenPixels = std::vector<uint32_t>(size_t(kScreenW) * kScreenH);
    pixman_image_t* screen = nullptr;
    // The draw state as our side set it last.
    int blendMode = 0, blendParam = 255;
    // Why some recorded draw has no faithful composite; empty when there was none. A later reason
    // replaces an earlier one, and Scene turns it into its error.
    std::string unhandled;
    // Counts only strings that left at least one covered pixel. Scene wants three or more.
    int strings = 0;

    Peer() {
        screen = pixman_image_create_bits(PIXMAN_a8r8g8b8, kScreenW, kScreenH, screenPixels.data(), kScreenW * 4);
    }
    // The images go first, while the member vectors they point into still exist; the members are
    // destroyed after this body.
    ~Peer() {
        for (pixman_image_t* i : owned) pixman_image_unref(i);
        pixman_image_unref(screen);
    }
    // Takes over the caller's reference and passes the pointer through, so creation and
    // bookkeeping fit in one expression.
    pixman_image_t* Own(pixman_image_t* image) {
        owned.push_back(image);
        return image;
    }
    // Multiplying by 257 spreads 8 bits evenly over pixman's 16: 255 becomes 65535 and 180 becomes
    // 46260. Each call makes a new image that stays until the peer goes.
    pixman_image_t* SolidMask(int alpha) {
        const pixman_color_t c{0, 0, 0, uint16_t(alpha * 257)};
        return Own(pixman_image_create_solid_fill(&c));
    }
    void SetBlend(int mode, int param) {
        blendMode = mode;
        blendParam = param;
    }
    // The op and mask of the current blend.
    void Blend(Composite& c) {
        // Mode 2 adds; every other mode is replayed as OVER.
        c.op = blendMode == 2 ? PIXMAN_OP_ADD : PIXMAN_OP_OVER;
        // Full strength needs no mask, which leaves pixman its opaque path. Mode 0 ignores the
        // parameter, and a negative parameter counts as 0.
        if (blendMode != 0 && blendParam < 255) c.mask = SolidMask(std::max(blendParam, 0));
    }
    // An unscaled copy. sx and sy count from the graph's own corner, so for a cell at x = 32 an sx
    // of 8 reads from column 40 of the whole image.
    void Rect(int x, int y, int sx, int sy, int w, int h, int graph) {
        auto found = sources.find(graph);
        if (found == sources.end()) {
            unhandled = "a graph the scene did not make";
            return;
        }
        const Source& s = found->second;
        Composite c;
        Blend(c);
        c.src = s.image;
        c.srcX = s.x + sx;
        c.srcY = s.y + sy;
        c.dstX = x;
        c.dstY = y;
        c.w = w;
        c.h = h;
        composites.push_back(c);
    }
    void Graph(int x, int y, int graph) {
        auto found = sources.find(graph);
        if (found != sources.end()) Rect(x, y, 0, 0, found->second.w, found->second.h, graph);
        else unhandled = "a graph the scene did not make";
    }
    // Stretches the graph onto x1..x2 and y1..y2, the right and bottom ends excluded. An
    // unstretched draw goes through Graph instead, so that the peer needs no transform and no
    // extra image for it.
    void Extend(int x1, int y1, int x2, int y2, int graph) {
        auto found = sources.find(graph);
        if (found == sources.end()) {
            unhandled = "a graph the scene did not make";
            return;
        }
        const Source& s = found->second;
        if (x2 - x1 == s.w && y2 - y1 == s.h) return Graph(x1, y1, graph);
        // An empty or reversed place adds no composite, and the divisions below get a divisor
        // above 0.
        if (x2 <= x1 || y2 <= y1) return;
        // A view of the same pixels that maps the stretched place back onto
        // the graph's cell.
        pixman_image_t* view = Own(pixman_image_create_bits(PIXMAN_a8r8g8b8, s.imageW, s.imageH, s.pixels->data(),
                                                            s.imageW * 4));
        pixman_transform_t t;
        pixman_transform_init_identity(&t);
        // pixman maps destination to source, so the factor is the inverse of the zoom: 96 pixels
        // drawn 144 wide advance 0.667 source pixels per screen pixel.
        t.matrix[0][0] = pixman_double_to_fixed(double(s.w) / (x2 - x1));
        t.matrix[1][1] = pixman_double_to_fixed(double(s.h) / (y2 - y1));
        // The translation puts the first destination pixel at the cell's corner, which is why srcX
        // and srcY are left at 0 below.
        t.matrix[0][2] = pixman_int_to_fixed(s.x);
        t.matrix[1][2] = pixman_int_to_fixed(s.y);
        pixman_image_set_transform(view, &t);
        pixman_image_set_filter(view, PIXMAN_FILTER_NEAREST, nullptr, 0);
        Composite c;
        Blend(c);
        c.src = view;
        c.dstX = x1;
        c.dstY = y1;
        c.w = x2 - x1;
        c.h = y2 - y1;
        composites.push_back(c);
    }
    // A string: its glyph coverage as an a8 mask over a solid colour.
    void Text(int x, int y, const std::string& text, uint32_t colour, int font) {
        // The string is drawn once by our own font code onto a scratch image, so both sides use
        // the same glyph shapes.
        MemImg plate{};
        // Only what falls within these 96 rows and the screen's width reaches the mask.
        constexpr int kPlateH = 96;
        CreateMemImg(&plate, kScreenW, kPlateH, -1, 0, kMemImgXrgb32, 0, 0, 0);
        // Drawn in white, so that one byte of a pixel can serve as its coverage.
        DrawStringCore(1, 0, 0, 0, 1, 1, text.c_str(), 0xFFFFFF, &plate, nullptr, 1, font, 0, -1, 0, nullptr);
        int w = 0, h = 0;
        auto mask = std::make_unique<std::vector<uint8_t>>(size_t(kScreenW) * kPlateH);
        for (int row = 0; row < kPlateH; ++row)
            for (int col = 0; col < kScreenW; ++col) {
                // The lowest byte of the 32-bit pixel. Rows are stepped by the plate's own pitch,
                // while the mask is packed at 640 bytes a row.
                const uint8_t a = plate.Pixels[size_t(row) * plate.Pitch + size_t(col) * 4];
                (*mask)[size_t(row) * kScreenW + col] = a;
                // Trims the composite on the right and at the bottom only: a last covered column
                // of 47 gives w = 48. The left and top margins stay, so x and y remain the
                // string's own origin.
                if (a) {
                    w = std::max(w, col + 1);
                    h = std::max(h, row + 1);
                }
            }
        ReleaseMemImg(&plate);
        // A blank string has no coverage, so it adds no composite and is not counted.
        if (w == 0) return;
        // Splits 0xRRGGBB into 16-bit channels. Alpha is full because the mask supplies the
        // coverage, and the current blend is not applied to text.
        const pixman_color_t c{uint16_t((colour >> 16 & 0xFF) * 257), uint16_t((colour >> 8 & 0xFF) * 257),
                               uint16_t((colour & 0xFF) * 257), 0xFFFF};
        Composite comp;
        comp.src = Own(pixman_image_create_solid_fill(&c));
        // The row length is in bytes and must be a multiple of four, which 640 is.
        comp.mask = Own(pixman_image_create_bits(PIXMAN_a8, kScreenW, kPlateH,
                                                 reinterpret_cast<uint32_t*>(mask->data()), kScreenW));
        comp.dstX = x;
        comp.dstY = y;
        comp.w = w;
        comp.h = h;
        // Moving the pointer leaves the bytes where they are, so the pixman image made over them
        // stays valid.
        maskStore.push_back(std::move(mask));
        ++strings;
        composites.push_back(comp);
    }
    // Replays onto whatever the peer's screen holds and does not clear it first, so only the first
    // run after CompareScreens(true) can be compared with our frame.
    void Run() {
        for (const Composite& c : composites)
            pixman_image_composite32(c.op, c.src, c.mask, screen, c.srcX, c.srcY, 0, 0, c.dstX, c.dstY, c.w, c.h);
    }
};

// Made on first use and never deleted, so its images and buffers stay valid until the process
// ends.
Peer& ThePeer() {
    static Peer* peer = new Peer;
    return *peer;
}

// The library's drawing, written down for the peer while recording.
bool recording = false;

// Each drawing call is noted first and then passed to the base class. Timed frames go through
// these overrides too, but with `recording` off they cost one test and one forwarded call.
struct RecordingMapCanvas final : MapCanvas {
    void SetDrawBlendMode(int mode, int param) override {
        if (recording) ThePeer().SetBlend(mode, param);
        MapCanvas::SetDrawBlendMode(mode, param);
    }
    void DrawGraph(int x, int y, int graph, bool trans) override {
        if (recording) ThePeer().Graph(x, y, graph);
        MapCanvas::DrawGraph(x, y, graph, trans);
    }
    void DrawRectGraph(int x, int y, int sx, int sy, int w, int h, int graph, bool trans) override {
        if (recording) ThePeer().Rect(x, y, sx, sy, w, h, graph);
        MapCanvas::DrawRectGraph(x, y, sx, sy, w, h, graph, trans);
    }
    void DrawExtendGraph(int x1, int y1, int x2, int y2, int graph, bool trans) override {
        if (recording) ThePeer().Extend(x1, y1, x2, y2, graph);
        MapCanvas::DrawExtendGraph(x1, y1, x2, y2, graph, trans);
    }
    // The peer has no composite for a box, so one in the recorded frame makes the scene report an
    // error.
    void DrawFilledBox(int, int, int, int, int, int, int) override {
        if (recording) ThePeer().unhandled = "a filled box";
    }
};

// Wraps the library's canvas instead of inheriting its drawing: every call ends in `inner`,
// whether it is recorded or not.
struct RecordingPictureCanvas final : PictureCanvas {
    std::unique_ptr<PictureCanvas> inner = MakeLibraryPictureCanvas();
    void SetDrawBlendMode(int mode, int param) override {
        if (recording) ThePeer().SetBlend(mode, param);
        inner->SetDrawBlendMode(mode, param);
    }
    // 255 in all three channels is no tint, which the peer can replay; anything else would need a
    // coloured mask, and Blend makes none.
    void SetDrawBright(int r, int g, int b) override {
        if (recording && (r != 255 || g != 255 || b != 255)) ThePeer().unhandled = "a tinted picture";
        inner->SetDrawBright(r, g, b);
    }
    void DrawExtendGraph(int x1, int y1, int x2, int y2, int graph) override {
        if (recording) ThePeer().Extend(x1, y1, x2, y2, graph);
        inner->DrawExtendGraph(x1, y1, x2, y2, graph);
    }
    // The peer only knows copies and upright stretching, so a draw through this call rules the
    // comparison out.
    void DrawRotaGraph(int x, int y, double scale, double angle, int graph) override {
        if (recording) ThePeer().unhandled = "a turned picture";
        inner->DrawRotaGraph(x, y, scale, angle, graph);
    }
    // Passed on without a record; BuildPictures gives every picture an image.
    void DrawText(TextBox& box, double sx, double sy) override { inner->DrawText(box, sx, sy); }
};

struct RecordingWindowCanvas final : WindowCanvas {
    // Null until Scene fills it with the canvas this one replaces. No draw may come before that.
    std::unique_ptr<WindowCanvas> inner;
    void SetDrawBlendMode(int mode, int param) override {
        if (recording) ThePeer().SetBlend(mode, param);
        inner->SetDrawBlendMode(mode, param);
    }
    void DrawExtendGraph(int x1, int y1, int x2, int y2, int graph) override {
        if (recording) ThePeer().Extend(x1, y1, x2, y2, graph);
        inner->DrawExtendGraph(x1, y1, x2, y2, graph);
    }
    void DrawRectGraph(int x, int y, int sx, int sy, int w, int h, int graph) override {
        if (recording) ThePeer().Rect(x, y, sx, sy, w, h, graph);
        inner->DrawRectGraph(x, y, sx, sy, w, h, graph);
    }
};

// Only the calls that put pixels on the screen are recorded. Font setup, measuring and loading are
// plain forwards.
struct RecordingMedia final : PresentationMedia {
    std::unique_ptr<PresentationMedia> inner = MakeLibraryPresentationMedia();
    int CreateFontToHandle(const std::string& face, int size, int thickness, int type, int charSet) override {
        return inner->CreateFontToHandle(face, size, thickness, type, charSet);
    }
    void InitFontToHandle() override { inner->InitFontToHandle(); }
    void ChangeFont(const std::string& face, int charSet) override { inner->ChangeFont(face, charSet); }
    void ChangeFontType(int type) override { inner->ChangeFontType(type); }
    void SetFontThickness(int thickness) override { inner->SetFontThickness(thickness); }
    std::vector<std::string> EnumFontNames() override { return inner->EnumFontNames(); }
    void DrawStringToHandle(int x, int y, const std::string& s, uint32_t colour, int font) override {
        if (recording) ThePeer().Text(x, y, s, colour, font);
        inner->DrawStringToHandle(x, y, s, colour, font);
    }
    void DrawExtendStringToHandle(int x, int y, double sx, double sy, const std::string& s, uint32_t colour,
                                  int font) override {
        // The string is still recorded at its normal size, but the reason set here makes Scene
        // reject the whole run.
        if (recording && (sx != 1.0 || sy != 1.0)) ThePeer().unhandled = "a stretched string";
        if (recording) ThePeer().Text(x, y, s, colour, font);
        inner->DrawExtendStringToHandle(x, y, sx, sy, s, colour, font);
    }
    int GetDrawStringWidthToHandle(const std::string& s, int font) override {
        return inner->GetDrawStringWidthToHandle(s, font);
    }
    uint32_t GetColorCode(int r, int g, int b) override { return inner->GetColorCode(r, g, b); }
    void DrawExtendGraph(int x1, int y1, int x2, int y2, int graph) override {
        if (recording) ThePeer().Extend(x1, y1, x2, y2, graph);
        inner->DrawExtendGraph(x1, y1, x2, y2, graph);
    }
    int LoadIconGraph(const std::string& name) override { return inner->LoadIconGraph(name); }
    void DeleteGraph(int graph) override { inner->DeleteGraph(graph); }
    bool GetGraphSize(int graph, int& w, int& h) override { return inner->GetGraphSize(graph, w, h); }
    std::optional<std::vector<std::string>> ReadFileLines(const std::string& path) override {
        return inner->ReadFileLines(path);
    }
};

// An image with a keyed (black) border column, as a graph of ours and as
// premultiplied pixels for the peer.
int MakeImage(int w, int h, int seed) {
    BaseImage image{};
    CreateXRGB32BaseImageBody(w, h, &image);
    Peer& peer = ThePeer();
    auto pixels = std::make_unique<std::vector<uint32_t>>(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Every sixteenth column is keyed, starting at 0, so each 16 or 32 pixel cell has
            // transparent columns and exercises keyed drawing.
            const bool key = x % 16 == 0;
            // Setting the lowest bit keeps red at 1 or more, so an unkeyed pixel can never be
            // black and be taken for the key. With seed 1 and x = 72, 216 + 40 wraps to 0 and
            // becomes 1.
            const int r = key ? 0 : ((x * 3 + seed * 40) & 0xFF) | 1, g = key ? 0 : (y * 5 + seed) & 0xFF,
                      b = key ? 0 : (x + y) & 0xFF;
            SetBaseImagePixel(&image, x, y, r, g, b, 255);
            (*pixels)[size_t(y) * w + x] = key ? 0 : 0xFF000000u | uint32_t(r << 16 | g << 8 | b);
        }
    const int handle = CreateGraphFromBaseImage(&image);
    ReleaseBaseImageBody(&image);
    Source s;
    // Taken before the buffer is moved into pixelStore below. The move hands over ownership and
    // leaves the vector at the same address.
    s.pixels = pixels.get();
    s.image = peer.Own(pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, pixels->data(), w * 4));
    s.imageW = s.w = w;
    s.imageH = s.h = h;
    peer.sources[handle] = s;
    peer.pixelStore.push_back(std::move(pixels));
    return handle;
}

// `whole` must already be known to the peer, or at() throws. The cell copies its Source and
// changes only the rectangle, so no pixels are duplicated.
int Derive(int x, int y, int w, int h, int whole) {
    const int handle = DerivationGraph(x, y, w, h, whole);
    Source s = ThePeer().sources.at(whole);
    s.x = x;
    s.y = y;
    s.w = w;
    s.h = h;
    ThePeer().sources[handle] = s;
    return handle;
}

// Puts a graph and its cells into the graphic cache under `name`.
void Cache(const std::string& name, int w, int h, int cellW, int cellH, int seed) {
    GraphicCache& cache = TheGraphicCache();
    const int whole = MakeImage(w, h, seed);
    // Entry 0 is the whole image and the cells follow row by row from entry 1. For tiles.png that
    // is 8 x 16 cells, 129 entries in all.
    std::vector<int32_t> list{whole};
    // A strip too narrow or too low for a full cell yields none, which agrees with the
    // rounded-down column and row counts below.
    for (int y = 0; y + cellH <= h; y += cellH)
        for (int x = 0; x + cellW <= w; x += cellW) list.push_back(Derive(x, y, cellW, cellH, whole));
    // The size before the push is the index the new list will get. handles, columns and rows are
    // parallel, so all three must grow together.
    cache.names[name] = static_cast<int32_t>(cache.handles.size());
    cache.handles.push_back(std::move(list));
    cache.columns.push_back(w / cellW);
    cache.rows.push_back(h / cellH);
}

// The image files exist only as cache entries, so the names set on the map, the events and the
// hero must match those given to Cache.
void BuildMap() {
    Cache("tiles.png", 256, 512, 32, 32, 1);
    Cache("water.png", 128, 128, 16, 16, 2);  // four frames
    Cache("walker.png", 96, 128, 32, 32, 3);
    CurrentMap& map = TheCurrentMap();
    map.mapId = 1;
    map.mapData.header.width = 40;
    map.mapData.header.height = 30;
    map.mapData.layers.Resize(40, 30, true, 0, 0);
    map.baseTileFile = "tiles.png";
    map.autotileFiles[0] = "water.png";
    map.tileAttributes.assign(136, 0);
    map.tileAttributes[11] = kTileRow;    // roof edges
    map.tileAttributes[12] = kTileUpper;  // tree tops
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            // One cell in eight along the diagonals gets a value from 200000 up, the rest 20 to
            // 49: (5, 3) gives 200000 + 2 * 1111 = 202222 and (1, 0) gives 27. No layer is ever
            // given a 0 cell.
            map.mapData.layers.SetCell(0, x, y,
                                       (x + y) % 8 == 0 ? 200000 + (x % 3) * 1111 : 20 + (x * 7 + y) % 30);
            map.mapData.layers.SetCell(1, x, y, (x / 3 + y) % 4 == 0 ? 3 : 40 + (x + y * 3) % 20);
            map.mapData.layers.SetCell(2, x, y, y % 5 == 2 ? 4 : 60 + x % 8);
        }
    // In quarter pixels: 668 / 4 = 167, five tiles and 7 pixels. Being off the tile grid, the view
    // cuts through tiles at its edges and touches 21 columns rather than 20.
    map.cameraX = 4 * 32 * 5 + 4 * 7;
    map.cameraY = 4 * 32 * 4 + 4 * 11;
    map.liveEvents.resize(40);
    for (int i = 0; i < 40; ++i) {
        MapEventCharacter& e = map.liveEvents[static_cast<size_t>(i)];
        e.id = i;
        e.graphicFile = "walker.png";
        e.eightDirectionSheet = 0;
        // Two units to a tile, columns 6 to 24 and rows 5 to 18, all inside the camera's view. As
        // 19 and 14 share no factor, no two of the 40 events get the same cell.
        e.x = 2 * (6 + (i * 7) % 19);
        e.y = 2 * (5 + (i * 5) % 14);
        // 64 per half tile is 128 quarter pixels per tile, as for the camera. Event 1 has x = 26
        // and lands at 1672, which is 418 pixels: tile 13 plus 2 pixels of a step.
        e.drawnX = e.x * 64 + (i % 4) * 8;
        e.drawnY = e.y * 64;
        e.facing = static_cast<int16_t>(2 + 2 * (i % 4));
        e.pattern = static_cast<int16_t>(i % 3);
        e.movingNow = 1;
        // Eight of the forty, numbers 0, 5 and so on to 35, are translucent and need a masked
        // composite.
        e.opacity = static_cast<int16_t>(i % 5 == 0 ? 160 : 255);
    }
    // The hero is the 41st sprite that Scene counts on.
    Hero& hero = CurrentHero();
    hero.graphicFile = "walker.png";
    hero.eightDirectionSheet = 0;
    hero.x = 2 * 15;
    hero.y = 2 * 12;
    hero.drawnX = hero.x * 64;
    hero.drawnY = hero.y * 64;
    RebuildMapView();
    // As the frame step hands the camera to the view.
    SetMapViewCamera(map.cameraX / 4, map.cameraY / 4);
}

// Twenty pictures: plain, stretched, and translucent halfway through a fade.
void BuildPictures() {
    // All twenty pictures share this one graph, so they add draws but no further images.
    const int photo = MakeImage(96, 72, 7);
    PictureList& list = Pictures();
    list.pictures.clear();
    for (int n = 0; n < 20; ++n) {
        Picture p;
        p.number = n;
        p.hidden = 0;
        p.imageHandle = photo;
        p.cells = {photo};
        p.cellWidth = p.previousCellWidth = 96;
        p.cellHeight = p.previousCellHeight = 72;
        // Start and target are equal, so the place does not depend on the progress of a move. The
        // highest x is 529 and the highest y 389, which keeps an unstretched 96 x 72 picture on
        // the screen.
        p.targetX = p.startX = 10 + (n * 97) % 520;
        p.targetY = p.startY = 10 + (n * 61) % 380;
        p.targetOpacity = p.startOpacity = 255;
        p.remainingFrames = -1;
        p.totalFrames = 1;
        // Pictures 1, 5, 9, 13 and 17, the ones that reach the peer's scaling path.
        if (n % 4 == 1) p.targetZoomX = p.startZoomX = p.targetZoomY = p.startZoomY = 150;
        if (n % 4 == 3) {
            p.targetBlend = 1;
            p.targetOpacity = 180;
            p.erasing = 1;
            p.remainingFrames = 10;
            p.totalFrames = 20;
        }
        list.pictures.push_back(p);
    }
}

void OpenMessage() {
    // The fonts come first because the message updates below need them. They are made through the
    // media object, so Scene installs that before calling here.
    MessageFonts().SetupMessageFonts();
    SetSystemVariable(9, 30 * 200);  // the whole message in a frame
    SetSystemVariable(10, 0);
    System().pendingMessageText = text::Sjis(
        "\\c[4]村の書記\\c[0]\n"
        "門の鍵は井戸の底に沈んでいるそうだ。\n"
        "日が暮れる前に戻ってくるんだよ。");
    // The limit ends the loop if the message never completes; Scene then finds messageFullyShown
    // unset and reports an error.
    for (int i = 0; i < 400 && !System().messageFullyShown; ++i) UpdateMessageWindow();
}

// Paints both screens with one pattern (start), or counts the pixels where
// both agree within a rounding step.
double CompareScreens(bool start) {
    MemImg* ours = GetDrawTargetImage();
    // Without a target of the expected size the agreement is 0, far below Scene's threshold, so
    // the scene fails instead of reading outside the image.
    if (!ours || ours->Width != kScreenW || ours->Height != kScreenH) return 0;
    Peer& peer = ThePeer();
    size_t same = 0;
    for (int y = 0; y < kScreenH; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(ours->Pixels + size_t(y) * ours->Pitch);
        for (int x = 0; x < kScreenW; ++x) {
            uint32_t& theirs = peer.screenPixels[size_t(y) * kScreenW + x];
            if (start) {
                // The colour changes with both x and y, so a translucent draw or a keyed pixel at
                // the wrong place shows up. At (40, 10) it is red 280 - 256 = 24, green 30, blue
                // 128.
                row[x] = uint32_t((x * 7) & 0xFF) << 16 | uint32_t((y * 3) & 0xFF) << 8 | 0x80;
                // Only the peer's copy needs an alpha, and it must be opaque for OVER to blend as
                // our screen does. The comparison leaves that byte out.
                theirs = row[x] | 0xFF000000u;
                continue;
            }
            bool near = true;
            for (int shift = 0; shift < 24; shift += 8)
                near = near && std::abs(int(row[x] >> shift & 0xFF) - int(theirs >> shift & 0xFF)) <= 4;
            // A pixel counts once, and only if none of its three channels differs by more than 4.
            same += near;
        }
    }
    return double(same) / (kScreenW * kScreenH);
}

// The recorded frame and the timed frames both come from here, so the peer replays the work that
// is being timed. The message lies above picture band 0 and below band 1.
void DrawFrame() {
    DrawMap();
    Services().pictures->DrawPictureBand(0);
    DrawMessageWindow();
    Services().pictures->DrawPictureBand(1);
}

struct Scene {
    // The player installs its subsystems before the library starts.
    bool installed = (bench::InstallPlayerSeams(), true);
    // Members are built in the order they are declared, so moving this above `installed` would
    // start the library too early.
    bench::FakeWindowLibrary library;
    // Empty means the scene is usable. Both benchmarks look here first and skip with this text
    // otherwise.
    std::string error;
    double agreement = 0;
    static constexpr double kAgreement = 0.999;

    Scene() {
        if (!library.Started()) {
            error = "the library did not start";
            return;
        }
        TileSize = 32;
        Database& db = SystemDatabase();
        // Fourteen entries so that index 12, filled just below, exists in both lists.
        db.types.resize(14);
        db.definitions.resize(14);
        db.types[12].columns = {DbColumnDescriptor(kDbKindInt, 0), DbColumnDescriptor(kDbKindInt, 1),
                                DbColumnDescriptor(kDbKindInt, 2)};
        db.types[12].rows.assign(14, DbDataRow{{200, 220, 240}, {}});
        SetMapCanvas(std::make_unique<RecordingMapCanvas>());
        SetPictureCanvas(std::make_unique<RecordingPictureCanvas>());
        auto window = std::make_unique<RecordingWindowCanvas>();
        CurrentWindowCanvas();
        // The plain pointer is kept because `window` is empty after the move, while `inner` can
        // only be set from what SetWindowCanvas returns.
        RecordingWindowCanvas* w = window.get();
        w->inner = SetWindowCanvas(std::move(window));
        SetPresentationMedia(std::make_unique<RecordingMedia>());
        BuildMap();
        BuildPictures();
        OpenMessage();
        DrawFrame();  // warms the glyph cache
        // Both screens must start from the same pixels after the warming frame, because
        // translucent draws mix with what lies beneath them.
        CompareScreens(true);
        // Exactly one frame is recorded. A second one would double the peer's composites and spoil
        // the ratio.
        recording = true;
        DrawFrame();
        recording = false;
        Peer& peer = ThePeer();
        peer.Run();
        agreement = CompareScreens(false);
        // The first failed check is reported, and a draw without a replay comes first since it
        // would also lower the agreement. The last check wants at least 3 * 20 * 15 tiles, 41
        // sprites, 20 pictures and 3 strings: 964 composites.
        if (!peer.unhandled.empty()) error = "the peer cannot replay " + peer.unhandled;
        // Both sides must have drawn the same frame (rounding and glyph
        // edges aside).
        else if (agreement < kAgreement)
            error = "the peer drew another frame: " + std::to_string(agreement * 100) + "% of the pixels agree";
        // The frame must really be busy: the tiles of three layers, every
        // sprite, every picture and the message's lines.
        else if (!System().messageFullyShown || peer.strings < 3 ||
                 peer.composites.size() < 3 * 20 * 15 + 41 + 20 + 3)
            error = "the frame drew too little: " + std::to_string(peer.composites.size());
    }
};

// Built by whichever benchmark runs first, before its timed loop, and shared by the other. It is
// never destroyed, so the library is not shut down by static destruction.
Scene& TheScene() {
    static Scene* scene = new Scene;
    return *scene;
}

void BM_BusyFrame(benchmark::State& state) {
    Scene& s = TheScene();
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    for (auto _ : state) DrawFrame();
    // Composites of the one recorded frame, not a sum over the iterations.
    state.counters["draws"] = double(ThePeer().composites.size());
    state.counters["agree%"] = s.agreement * 100;
}
BENCHMARK(BM_BusyFrame);

void BM_PixmanFrame(benchmark::State& state) {
    Scene& s = TheScene();
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    // Needs the scene above even though it draws nothing of ours: the composites exist only once
    // Scene has recorded a frame.
    Peer& peer = ThePeer();
    for (auto _ : state) {
        peer.Run();
        benchmark::DoNotOptimize(peer.screenPixels[0]);
    }
}
BENCHMARK(BM_PixmanFrame);

// The names must match the two registered benchmarks, ours first and the peer second.
VORN_BENCH_RATIO("BM_BusyFrame", "BM_PixmanFrame",
                 "busy frame (3 layers, 40 sprites, 20 pictures, message) vs pixman compositing the same "
                 "images at the same places (aim <= 1.25)");

}  // namespace
