// A four-line message with colours, sizes, ruby and icons, drawn by the text
// box from warm font and colour caches onto a 32-bit software image, against
// issuing the same draws (each string at its place, each icon) directly:
// what walking the coded text again every frame costs over the drawing.
// Also the same message while the default font is refused (a size the game
// set past what a glyph cache holds), against a valid default size: each
// font lookup refreshes the default font, which must not try the refused
// one again.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/support/player_seams.h"
#include "bench/support/ratio.h"
#include "game/core/run_values.h"
#include "game/data/database.h"
#include "game/presentation/escape_text.h"
#include "game/presentation/font_set.h"
#include "game/presentation/presentation_media.h"
#include "game/presentation/text_box.h"
#include "media/font/font_data.h"
#include "media/font/string_core.h"
#include "media/image/mem_img.h"
#include "media/softrender/soft_render.h"
#include "platform/text/text.h"

namespace {

using namespace vorn;

const char* kMessageUtf8 =
    "<C>\\c[4]書記の覚え書き\\c[0]\n"
    "<L>\\f[28]大きな字\\f[22]と\\E縁どりの字\\Nと\\c[3]青い字\\c[0]の行\n"
    "\\r[古文書,こもんじょ]を読む \\i[1]\\i[2]\\i[3] と \\r[記録,きろく]の印\n"
    "<R>おしまいまで読んでくれてありがとう。";

// Draws strings with the library's glyph cache and icons with the software
// blit onto one image; writes the draws down when asked.
class MemImgMedia final : public PresentationMedia {
public:
    struct Call {
        bool icon;
        int x, y;
        std::string text;
        uint32_t colour;
        int handle;
    };
    MemImg target{};
    MemImg icons[4]{};
    std::vector<Call>* record = nullptr;

    MemImgMedia() {
        CreateMemImg(&target, 640, 480, -1, 0, kMemImgXrgb32, 0, 0, 0);
        for (MemImg& icon : icons) CreateMemImg(&icon, 24, 24, -1, 0, kMemImgXrgb32, 0, 0, 0);
    }
    ~MemImgMedia() override {
        ReleaseMemImg(&target);
        for (MemImg& icon : icons) ReleaseMemImg(&icon);
    }
    MemImgMedia(const MemImgMedia&) = delete;
    MemImgMedia& operator=(const MemImgMedia&) = delete;
    int CreateFontToHandle(const std::string& face, int size, int thickness, int type, int charSet) override {
        return CreateFontToHandleBody(face.c_str(), size, thickness, type, charSet, -1, 0, -1, -1);
    }
    void InitFontToHandle() override {}
    // As the player's: each font lookup of the text box refreshes the default font.
    void ChangeFont(const std::string& face, int charSet) override { ChangeFontBody(face.c_str(), charSet); }
    void ChangeFontType(int) override {}
    void SetFontThickness(int) override {}
    std::vector<std::string> EnumFontNames() override { return {text::Sjis("ＭＳ ゴシック")}; }
    void DrawStringToHandle(int x, int y, const std::string& s, uint32_t colour, int font) override {
        if (record) record->push_back({false, x, y, s, colour, font});
        DrawStringCore(1, x, y, 0, 1, 1, s.c_str(), colour, &target, nullptr, 1, font, 0, -1, 0, nullptr);
    }
    void DrawExtendStringToHandle(int x, int y, double, double, const std::string& s, uint32_t colour,
                                  int font) override {
        DrawStringToHandle(x, y, s, colour, font);
    }
    int GetDrawStringWidthToHandle(const std::string& s, int font) override {
        return GetDrawStringWidthToHandleBody(s.c_str(), int(s.size()), font, 0);
    }
    uint32_t GetColorCode(int r, int g, int b) override { return uint32_t(r << 16 | g << 8 | b); }
    void DrawExtendGraph(int x1, int y1, int, int, int graph) override {
        if (record) record->push_back({true, x1, y1, {}, 0, graph});
        if (graph >= 0 && graph < 4) DrawMemImg(&target, &icons[graph], x1, y1, 1, nullptr);
    }
    int LoadIconGraph(const std::string&) override { return -1; }
    void DeleteGraph(int) override {}
    bool GetGraphSize(int, int& w, int& h) override {
        w = h = 24;
        return true;
    }
    std::optional<std::vector<std::string>> ReadFileLines(const std::string&) override { return std::nullopt; }
};

struct Scene {
    MemImgMedia* media = nullptr;
    TextBox box{16, 16};
    std::vector<MemImgMedia::Call> calls;
    Scene() {
        bench::InstallPlayerSeams();
        auto owned = std::make_unique<MemImgMedia>();
        media = owned.get();
        SetPresentationMedia(std::move(owned));
        Database& db = SystemDatabase();
        db.types.assign(13, DbTypeData());
        db.definitions.assign(13, DbTypeDef());
        db.types[12].columns = {DbColumnDescriptor(kDbKindInt, 0), DbColumnDescriptor(kDbKindInt, 1),
                                DbColumnDescriptor(kDbKindInt, 2)};
        db.types[12].rows.assign(14, DbDataRow{{200, 220, 240}, {}});
        FontSet& fonts = MessageFonts();
        fonts.SetupMessageFonts();
        fonts.iconHandles = {0, 1, 2, 3};
        fonts.iconWidths.assign(FontSet::kIconSlots, 24);
        fonts.iconHeights.assign(FontSet::kIconSlots, 24);
        box.pendingText = ExpandMessageText(text::Sjis(kMessageUtf8), 0, 0, 0, false, false, {}, {}, false);
        box.showAll = true;
        int w = 0, h = 0;
        box.MeasureText(w, h);
        // Warms the glyph, font and colour caches, and writes the draws down.
        media->record = &calls;
        box.RenderTextBox(true, 1.0, 1.0);
        media->record = nullptr;
    }
};

Scene& TheScene() {
    static Scene* scene = new Scene();
    return *scene;
}

void BM_TextBoxRender(benchmark::State& state) {
    Scene& s = TheScene();
    if (s.calls.size() < 40) state.SkipWithError("the message drew too little");
    for (auto _ : state) {
        s.box.RenderTextBox(true, 1.0, 1.0);
        benchmark::DoNotOptimize(s.media->target.Pixels[0]);
    }
}

void BM_SameDrawsDirectly(benchmark::State& state) {
    Scene& s = TheScene();
    MemImgMedia& m = *s.media;
    for (auto _ : state) {
        for (const MemImgMedia::Call& c : s.calls) {
            if (c.icon) {
                m.DrawExtendGraph(c.x, c.y, c.x + 24, c.y + 24, c.handle);
            } else {
                m.DrawStringToHandle(c.x, c.y, c.text, c.colour, c.handle);
            }
        }
        benchmark::DoNotOptimize(m.target.Pixels[0]);
    }
}

// The message drawn with the default font at `size`, which is `refused` or
// made; the start size is back afterwards.
void RenderWithDefaultSize(benchmark::State& state, int size, bool refused) {
    Scene& s = TheScene();
    SetFontSizeBody(size);
    for (auto _ : state) {
        s.box.RenderTextBox(true, 1.0, 1.0);
        benchmark::DoNotOptimize(s.media->target.Pixels[0]);
    }
    const bool missing = GetDefaultFontHandle() == -1;
    SetFontSizeBody(-1);
    if (missing != refused) state.SkipWithError("the default font was not refused or made as meant");
}

// 511 makes a character cell wider than the cache's 512 pixels.
void BM_TextBoxRenderDefaultFontRefused(benchmark::State& state) { RenderWithDefaultSize(state, 511, true); }
void BM_TextBoxRenderDefaultFontValid(benchmark::State& state) { RenderWithDefaultSize(state, 24, false); }

BENCHMARK(BM_TextBoxRender);
BENCHMARK(BM_SameDrawsDirectly);
BENCHMARK(BM_TextBoxRenderDefaultFontRefused);
BENCHMARK(BM_TextBoxRenderDefaultFontValid);

VORN_BENCH_RATIO("BM_TextBoxRender", "BM_SameDrawsDirectly",
                 "a four-line message with ruby and icons through the text box vs its draws issued "
                 "directly, warm caches (aim <= 1.5)");
VORN_BENCH_RATIO("BM_TextBoxRenderDefaultFontRefused", "BM_TextBoxRenderDefaultFontValid",
                 "the message while the default font is refused for its cell vs with a valid default "
                 "size (aim <= 1.1)");

}  // namespace
