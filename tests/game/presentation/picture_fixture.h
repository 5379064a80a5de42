// A clean picture world per test: an empty list and image cache, image files
// of the graphic double, a recording canvas, a map double with a camera, and
// recorded notices.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "game/core/game_services.h"
#include "game/core/run_values.h"
#include "game/map/graphic_cache.h"
#include "game/presentation/picture_canvas.h"
#include "game/presentation/picture_image.h"
#include "game/presentation/picture_list.h"
#include "game/presentation/picture_services.h"
#include "tests/support/graphic_double.h"
#include "tests/game/presentation/presentation_fixture.h"
#include "tests/support/quiet_services.h"

namespace vorn::test {

// The getters read the fields on each call, so a test can change the camera, size or looping
// between two draws without installing the map again.
struct FakePictureMap : vorn::test::QuietMap {
    int32_t cameraX = 0, cameraY = 0;  // quarter pixels
    // Counted in tiles: a width of 20 corresponds to the 640 pixels the wrapping test expects.
    int32_t width = 20, height = 15;
    bool loopH = false, loopV = false;
    int32_t MapWidth() const override { return width; }
    int32_t MapHeight() const override { return height; }
    bool LoopsHorizontally() const override { return loopH; }
    bool LoopsVertically() const override { return loopV; }
    int32_t CameraX() const override { return cameraX; }
    int32_t CameraY() const override { return cameraY; }
};

// Every call as a line: "blend M P", "bright R G B", "extend X1 Y1 X2 Y2 G",
// "rota X Y SCALE ANGLE G" (scale and angle to 4 places), "text X Y SX SY".
struct RecordingCanvas : PictureCanvas {
    // Grows in call order and is not emptied by the canvas itself, so a test must clear it before
    // a pass it wants to see alone.
    std::vector<std::string> calls;
    // Fixed decimals let floating-point values be compared as text; a quarter of pi becomes
    // "0.7854".
    static std::string Num(double v) {
        char b[32];
        std::snprintf(b, sizeof b, "%.4f", v);
        return b;
    }
    void SetDrawBlendMode(int mode, int param) override {
        calls.push_back("blend " + std::to_string(mode) + " " + std::to_string(param));
    }
    void SetDrawBright(int r, int g, int b) override {
        calls.push_back("bright " + std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b));
    }
    void DrawExtendGraph(int x1, int y1, int x2, int y2, int graph) override {
        calls.push_back("extend " + std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2) + " " +
                        std::to_string(y2) + " " + std::to_string(graph));
    }
    void DrawRotaGraph(int x, int y, double scale, double angle, int graph) override {
        calls.push_back("rota " + std::to_string(x) + " " + std::to_string(y) + " " + Num(scale) + " " + Num(angle) +
                        " " + std::to_string(graph));
    }
    void DrawText(TextBox& box, double sx, double sy) override {
        // The position comes from the box and the two scales from the caller. The text itself is
        // not recorded.
        calls.push_back("text " + std::to_string(box.x) + " " + std::to_string(box.y) + " " + Num(sx) + " " + Num(sy));
    }
    // The draw calls only.
    std::vector<std::string> Draws() const {
        // Drops the state calls by their prefix and keeps the rest in order, returning a copy that
        // later drawing does not change.
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (c.rfind("blend", 0) != 0 && c.rfind("bright", 0) != 0) out.push_back(c);
        return out;
    }
};

// Swaps the shared services and settings for doubles during one test and puts the saved ones back
// afterwards. A derived SetUp must call this one before it shows a picture.
class PictureTest : public PresentationTest {
  protected:
    void SetUp() override {
        PresentationTest::SetUp();
        savedFolder_ = DataFolderPath;
        savedTestPlay_ = TestPlayFlag;
        DataFolderPath = "Data\\";
        TestPlayFlag = 0;
        auto map = std::make_unique<FakePictureMap>();
        // The raw pointer is taken before ownership moves to the services, because the local is
        // null after that. It hides the member of the same name, hence the this.
        this->map = map.get();
        savedMap_ = std::move(Services().map);
        Services().map = std::move(map);
        auto canvas = std::make_unique<RecordingCanvas>();
        this->canvas = canvas.get();
        savedCanvas_ = SetPictureCanvas(std::move(canvas));
        // The previous services are moved aside before new ones are installed, so they survive
        // until TearDown.
        savedPictures_ = std::move(Services().pictures);
        InstallPictureServices();
        ClearPictureList(Pictures(), true);
        // Forgets the deletions recorded so far, so a test sees only those it causes.
        fake->deleted.clear();
    }
    void TearDown() override {
        // Clears the pictures while the test's own services and canvas are still installed; the
        // saved ones return below.
        ClearPictureList(Pictures(), true);
        SetPictureImageSource(nullptr);
        Services().pictures = std::move(savedPictures_);
        // The recorder returned by this call is dropped and destroyed, and the map double goes
        // with the next line, so the canvas and map pointers must not be used from here on.
        SetPictureCanvas(std::move(savedCanvas_));
        Services().map = std::move(savedMap_);
        DataFolderPath = savedFolder_;
        TestPlayFlag = savedTestPlay_;
        PresentationTest::TearDown();
    }

    static std::vector<Picture>& List() { return Pictures().pictures; }
    // Returns null when the number is absent. The pointer leads into the vector, so it must not be
    // kept across calls that add or remove pictures.
    static Picture* Find(int32_t number) {
        for (Picture& p : List())
            if (p.number == number) return &p;
        return nullptr;
    }
    // Keeps list order without sorting, so a test can check the order too.
    static std::vector<int32_t> Numbers() {
        std::vector<int32_t> out;
        for (const Picture& p : List()) out.push_back(p.number);
        return out;
    }
    // A plain show: opacity 255, blend 0, no time, zoom 100, no delay.
    static void Show(int32_t number, const std::string& file, int32_t x = 0, int32_t y = 0, int32_t columns = 1,
                     int32_t rows = 1, int32_t time = 0, int32_t anchor = 0) {
        ShowPictures(Pictures(), number, number, file, columns, rows, x, y, 1, 255, 0, time, 100, 0, 0, anchor,
                     kPictureNoChangeColour, 0, false, false);
    }
    // Advances the list without drawing it; with n at 0 nothing changes.
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) UpdatePictures(Pictures());
    }

    // Lives from before SetUp until after TearDown, so it also covers the list clearing done in
    // both.
    ScopedFakeGraphics fake;
    FakePictureMap* map = nullptr;        // owned by the services
    RecordingCanvas* canvas = nullptr;    // owned by the installed slot

  private:
    // These hold the replaced state while a test runs. The pointers own the earlier services,
    // which would be destroyed with the fixture if TearDown did not move them back.
    std::string savedFolder_;
    int savedTestPlay_ = 0;
    std::unique_ptr<MapServices> savedMap_;
    std::unique_ptr<PictureCanvas> savedCanvas_;
    std::unique_ptr<PictureServices> savedPictures_;
};

}  // namespace vorn::test
