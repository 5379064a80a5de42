/*
 * Checks how the graphics system starts, ends and is rebuilt after a display loss, by watching the
 * calls it makes to the rest of the library. The fixture fills the links with functions that
 * append a word to one shared list, so a test clears the list, runs an operation and compares the
 * exact order. Starting includes one retry in software rendering; when that fails too, the process
 * ends, which is tested in a child process through its log file. The last test reaches the same
 * operations through the library hooks.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "media/base/hooks.h"
#include "media/graphics/graphics_hooks.h"
#include "media/graphics/graphics_system.h"
#include "media/graphics/movie_link.h"
#include "tests/media/graphics/draw_fixture.h"

namespace vorn::test {
namespace {

// What the graphics system asked of its links, in order.
std::vector<std::string>& Steps() {
    // One list for the links, the movie double and the tests, so it must be cleared before a
    // sequence is measured.
    static std::vector<std::string> steps;
    return steps;
}

// Movies that note when they are opened again.
class RestoringMovies final : public MovieLink {
  public:
    int OpenMovieToGraph(const char*, int*, int*, int) override { return -1; }
    int CloseMovie(int) override { return 0; }
    int CloseMovieHandle(int) override { return -1; }
    bool IsOverlay(int) override { return false; }
    int AlphaValue(int) override { return 0; }
    // The one movie call that leaves a trace, so its place in the restore order can be compared.
    int RestoreAllMovieSurfaces() override {
        Steps().push_back("movies");
        return 0;
    }
    int UpdateMovie(int) override { return 0; }
    int DrawOverlayFrame(int, int, int, int) override { return 0; }
};

class GraphicsSystem : public DrawTest {
  protected:
    void SetUp() override {
        DrawTest::SetUp();
        Steps().clear();
        screenStarts = 0;
        screenFailures = 0;
        software = 0;
        GraphicsSystemLinks& l = GetGraphicsSystemLinks();
        l = GraphicsSystemLinks{};
        l.initScreen = [] {
            Steps().push_back("init screen");
            // Fails the first screenFailures starts, then succeeds. With 1, the first call
            // compares 1 <= 1 and gives -1, the second 2 <= 1 and gives 0.
            return ++screenStarts <= screenFailures ? -1 : 0;
        };
        l.endScreen = [] { Steps().push_back("end screen"); };
        l.softwareRender = [] { return software; };
        l.useSoftwareRender = [] {
            Steps().push_back("software");
            // Seen by the softwareRender link from now on, as the real switch would be.
            software = 1;
        };
        l.releaseDirect3D = [] { Steps().push_back("release 3d"); };
        l.releaseMainSurfaces = [] { Steps().push_back("release surfaces"); };
        l.endDirectInput = [] { Steps().push_back("end input"); };
        l.rebuildScreen = [] { Steps().push_back("rebuild screen"); };
        l.createOutputSurfaces = [] { Steps().push_back("create surfaces"); };
        l.selectScreenTarget = [](int target) {
            Steps().push_back("select " + std::to_string(target));
        };
        l.createDirect3D = [] { Steps().push_back("create 3d"); };
        l.flipScreen = [] { Steps().push_back("flip"); };
        l.resetFonts = [] { Steps().push_back("reset fonts"); };
        l.initFonts = [] { Steps().push_back("init fonts"); };
        l.deleteDefaultFont = [] { Steps().push_back("delete default font"); };
        SetMovieLink(std::make_shared<RestoringMovies>());
        ResetGraphManage();
    }
    void TearDown() override {
        // Runs while the links are still in place, because ending graph management calls the font
        // links.
        EndGraphManageBody();
        GetGraphicsSystemLinks() = GraphicsSystemLinks{};
        SetRestoreGraphCallbackBody(nullptr);
        DrawTest::TearDown();
    }
    static inline int screenStarts = 0, screenFailures = 0, software = 0;
};

using Steps_ = std::vector<std::string>;

int screenFailuresForDeath = 0, softwareForDeath = 0;

TEST_F(GraphicsSystem, StartFallsBackToSoftwareRenderingOnce) {
    struct Case {
        int failures;
        Steps_ steps;
        bool loggedSwitch;
    } cases[] = {
        {0, {"init screen"}, false},
        {1, {"init screen", "software", "init screen"}, true},
    };
    for (const Case& c : cases) {
        Steps().clear();
        Lines().clear();
        screenStarts = 0, screenFailures = c.failures, software = 0;
        ResetGraphManage();
        GetGraphicsPlatform().started = false;
        EXPECT_EQ(InitGraphicsSystem(), 0);
        // The whole list is compared, so a third start, or a switch after a first success, would
        // fail here.
        EXPECT_EQ(Steps(), c.steps);
        EXPECT_EQ(Logged("ソフトウエアレンダリングモードに変更します"), c.loggedSwitch);
        EXPECT_EQ(IsGraphManageStarted(), 1);
        EXPECT_TRUE(GetGraphicsPlatform().started);
        Steps().clear();
        EXPECT_EQ(EndGraphicsSystem(), 0);
        EXPECT_EQ(Steps(), Steps_{"end screen"});
        EXPECT_EQ(IsGraphManageStarted(), 0);
        EXPECT_FALSE(GetGraphicsPlatform().started);
    }
}

// The log file of a process that ended itself, in UTF-8.
std::string FatalLog(int failures, int softwareAtStart) {
    TempDir dir;
    // The child's memory is lost when it ends, so its log goes to a file that this process reads
    // afterwards. Should the start return instead of ending the process, _Exit(3) gives a status
    // other than the expected 255.
    EXPECT_EXIT(
        {
            SetStartupDirectory(dir.path());
            SetOutputLogFlagBody(1);
            screenFailuresForDeath = failures;
            softwareForDeath = softwareAtStart;
            GraphicsSystemLinks& l = GetGraphicsSystemLinks();
            l.initScreen = [] { return --screenFailuresForDeath >= 0 ? -1 : 0; };
            l.softwareRender = [] { return softwareForDeath; };
            InitGraphicsSystem();
            std::_Exit(3);
        },
        testing::ExitedWithCode(255), "");
    return ReadFile(dir.path() + "/Log.txt");
}

TEST_F(GraphicsSystem, ScreenThatCannotStartEvenInSoftwareEndsTheProcess) {
    // The fast style forks the child at the statement instead of running the test again from its
    // beginning, so both processes use the same log directory.
    testing::FLAGS_gtest_death_test_style = "fast";
    // Two failures use up both the first start and the retry. A third start would succeed and exit
    // with 3, so this also shows that there is just one fallback.
    const std::string twice = FatalLog(2, 0);
    EXPECT_NE(twice.find("ソフトウエアレンダリングモードに変更します"), std::string::npos);
    EXPECT_NE(twice.find("DirectDraw の初期化に失敗しました"), std::string::npos);
    // Already in software rendering there is nothing to fall back to.
    const std::string once = FatalLog(1, 1);
    EXPECT_EQ(once.find("ソフトウエアレンダリングモードに変更します"), std::string::npos);
    EXPECT_NE(once.find("DirectDraw の初期化に失敗しました"), std::string::npos);
}

TEST_F(GraphicsSystem, GraphManagementMakesTheDefaultFontAndDeletesItAtTheEnd) {
    GetGraphicsPlatform().started = false;
    EXPECT_EQ(InitGraphManageBody(), 0);
    EXPECT_EQ(Steps(), (Steps_{"reset fonts", "init fonts"}));
    Steps().clear();
    EXPECT_EQ(EndGraphManageBody(), 0);
    // The end runs the font set-up once more before deleting the default font, and the order is
    // part of the check.
    EXPECT_EQ(Steps(), (Steps_{"init fonts", "delete default font"}));
}

TEST_F(GraphicsSystem, DisplayRestoreRebuildsInOrderAndFillsTheGraphsAgain) {
    static std::vector<int> pending;
    pending.clear();
    GetGraphicsPlatform().started = false;
    InitGraphManageBody();
    const int graph = PictureGraph(2, 2);
    SetDrawScreenBody(kDrawBackScreen);
    // Runs in the middle of the restore and notes the reload mark of each live graph. The expected
    // single 1 shows that the mark is already set when the callback starts to fill graphs again.
    SetRestoreGraphCallbackBody([] {
        Steps().push_back("callback");
        for (int slot = 0; slot < GetGraphHighWater(); ++slot)
            if (const GraphData* g = GetGraphDataAtSlot(slot)) pending.push_back(g->ReloadPending);
    });
    GetDrawStateLinks().recreateFonts = [] { Steps().push_back("recreate fonts"); };
    GetDrawStateLinks().setMatrices = [](const DrawState&) {
        Steps().push_back("matrices");
        return 0;
    };
    GetGraphicsPlatform().direct3D = true;
    // The matrices are computed anew from the target's size.
    GetDrawState().world[0] = 9;
    Steps().clear();
    ClearCalls();
    EXPECT_EQ(RestoreGraphSystem(), 0);
    // Old devices and surfaces go before the screen is rebuilt, and the drawing target is chosen
    // once its surfaces exist. The callback comes after the flip, when there is something to draw
    // on again; the matrices come last.
    EXPECT_EQ(Steps(), (Steps_{"release 3d", "release surfaces", "end input", "rebuild screen",
                               "create surfaces", "select -2", "create 3d", "flip", "callback",
                               "recreate fonts", "movies", "matrices"}));
    // The screen is cleared before the flip, and the graph kept its handle.
    EXPECT_EQ(twoD->Ops(), Steps_{"clear"});
    EXPECT_EQ(pending, std::vector<int>{1});
    EXPECT_NE(GetGraphData(graph), nullptr);
    EXPECT_EQ(GetDrawState().world[0], 1.0f);
    GetGraphicsPlatform().direct3D = false;
}

TEST_F(GraphicsSystem, LibraryHooksRunTheGraphicsSystem) {
    const LibraryHooks kept = Hooks();
    // Starting from empty hooks, a filled slot can only come from the install call. The saved copy
    // is put back at the end because the hooks are global.
    Hooks() = LibraryHooks{};
    InstallGraphicsSystemHooks();
    LibraryHooks& h = Hooks();
    ASSERT_NE(h.initGraphics, nullptr);
    EXPECT_EQ(h.initGraphics(), 0);
    EXPECT_EQ(IsGraphManageStarted(), 1);
    h.endGraphics();
    EXPECT_EQ(IsGraphManageStarted(), 0);
    Steps().clear();
    h.restoreGraphSystem();
    EXPECT_EQ(Steps().front(), "release 3d");
    // Library start-up puts the default restore function in place.
    h.resetRestoreGraphCallback();
    EXPECT_EQ(h.hasRestoreGraphCallback(), 1);
    ASSERT_NE(h.restoreAllGraphSurfaces, nullptr);
    Hooks() = kept;
}

}  // namespace
}  // namespace vorn::test
