// Every seam of the media library is filled by its own installers, and an
// empty one keeps the library from starting, named.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/base/hooks.h"
#include "media/base/lock.h"
#include "media/font/font_host.h"
#include "media/graphics/draw_state.h"
#include "media/gpu/gpu.h"
#include "media/graphics/graphics_system.h"
#include "media/graphics/movie_link.h"
#include "media/media.h"
#include "media/screen/neighbours.h"
#include "media/system/library.h"
#include "platform/video/video.h"
#include "platform/window/fake_window.h"
#include "tests/support/temp_dir.h"

namespace vorn {
namespace {

class LibrarySlots : public testing::Test {
  protected:
    void SetUp() override {
        Hooks() = LibraryHooks{};
        InstallMediaHooks();
    }
    void TearDown() override {
        LibraryEnd();
        Hooks() = LibraryHooks{};
    }

    // Empties each slot of the table in turn and asks the start-up check;
    // the names it gave, in slot order.
    template <class Table>
    static std::vector<std::string> NamesOfEachEmptiedSlot(Table& table) {
        std::vector<std::string> named;
        const Table full = table;
        int count = 0;
        table.EachSlot([&](auto&, const char*) { ++count; });
        for (int i = 0; i < count; ++i) {
            int at = 0;
            table.EachSlot([&](auto& slot, const char*) {
                if (at++ == i) slot = nullptr;
            });
            const char* name = FirstEmptyLibrarySlot();
            named.push_back(name ? name : "(none)");
            table = full;
        }
        return named;
    }
    template <class Table>
    static std::vector<std::string> SlotNames(Table& table) {
        std::vector<std::string> names;
        table.EachSlot([&](auto&, const char* name) { names.push_back(name); });
        return names;
    }
};

TEST_F(LibrarySlots, TheInstallersFillEverySlot) {
    const char* empty = FirstEmptyLibrarySlot();
    EXPECT_EQ(std::string(empty ? empty : "none"), "none");
}

// Each slot of each table, emptied alone, is the one the check names.
TEST_F(LibrarySlots, EachEmptiedSlotIsNamed) {
    EXPECT_EQ(NamesOfEachEmptiedSlot(Hooks()), SlotNames(Hooks()));
    EXPECT_EQ(NamesOfEachEmptiedSlot(Neighbours()), SlotNames(Neighbours()));
    EXPECT_EQ(NamesOfEachEmptiedSlot(GetGraphicsSystemLinks()),
              SlotNames(GetGraphicsSystemLinks()));
    EXPECT_EQ(NamesOfEachEmptiedSlot(GetDrawStateLinks()), SlotNames(GetDrawStateLinks()));
    EXPECT_EQ(NamesOfEachEmptiedSlot(GetFontHost()), SlotNames(GetFontHost()));
    EXPECT_EQ(SlotNames(Neighbours()).front(), "ScreenNeighbours::endGraphManagement");
}

// The start refuses before it makes a window, and says which slot is empty.
TEST_F(LibrarySlots, AnEmptySlotStopsTheStart) {
    window::FakeWindowSystem fake;
    window::ScopedWindowSystem scoped(fake);
    test::TempDir dir;
    test::ScopedCwd cwd(dir.path());
    struct Case {
        void (*empty)();
        const char* name;
    } cases[] = {
        {[] { Hooks().drawSelfTest = nullptr; }, "LibraryHooks::drawSelfTest"},
        {[] { Neighbours().startDirect3D = nullptr; }, "ScreenNeighbours::startDirect3D"},
        {[] { GetFontHost().textureCacheUsable = nullptr; }, "FontHost::textureCacheUsable"},
        {[] { SetMovieLink(nullptr); }, "SetMovieLink"},
        {[] { video::SetLogSink(nullptr); }, "video::SetLogSink"},
        {[] { SetBackScreenSurfaceLink(nullptr); }, "SetBackScreenSurfaceLink"},
        {[] { SetDrawPath(kPathTexture, nullptr); }, "DrawPath (texture)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hooks() = LibraryHooks{};
        InstallMediaHooks();
        c.empty();
        testing::internal::CaptureStderr();
        EXPECT_EQ(LibraryInit(), -1);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.name), std::string::npos) << said;
        EXPECT_EQ(GetLibraryStartedFlag(), 0);
        EXPECT_FALSE(fake.Exists());
    }
    InstallMediaHooks();
}

// A program that installs nothing gets the library's own hooks from
// LibraryInit; one that installed only some of its own is refused.
TEST_F(LibrarySlots, LibraryInitInstallsTheHooksWhenNoneAre) {
    window::FakeWindowSystem fake;
    window::ScopedWindowSystem scoped(fake);
    test::TempDir dir;
    test::ScopedCwd cwd(dir.path());
    Hooks() = LibraryHooks{};
    Hooks().drawSelfTest = [] {};
    testing::internal::CaptureStderr();
    EXPECT_EQ(LibraryInit(), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("LibraryHooks::applyScreenModeOption"),
              std::string::npos);

    Hooks() = LibraryHooks{};
    ASSERT_EQ(ChangeWindowMode(1), 0);
    ASSERT_EQ(LibraryInit(), 0);
    EXPECT_EQ(FirstEmptyLibrarySlot(), nullptr);
    EXPECT_EQ(SetDrawScreen(-2), 0);
    EXPECT_EQ(LibraryEnd(), 0);
}

}  // namespace
}  // namespace vorn
