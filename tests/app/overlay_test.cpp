// The test-play overlay of the real player under the test X server, held F8
// after a screenshot (which leaves the library's default font at the
// message size): its headings and lines, 16 pixels apart, do not run into
// each other.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/player_process.h"

namespace vorn {
namespace {

using test::HoldKey;
using test::PollUntil;

class TestPlayOverlay : public test::PlayerOnXvfb {};

// Pixels of the headings' red (255, 120, 120), anti-aliased against their
// black edge, in rows y1..y2 of the overlay's left column.
int HeadingPixels(const std::vector<uint32_t>& window, int width, int y1, int y2) {
    int n = 0;
    for (int y = y1; y < y2; ++y)
        for (int x = 0; x < 130 && x < width; ++x) {
            const uint32_t p = window[size_t(y) * size_t(width) + size_t(x)];
            const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
            n += r >= 150 && r - g >= 70 && r - b >= 70 && g - b < 30 && b - g < 30;
        }
    return n;
}

TEST_F(TestPlayOverlay, HeadingsAndLinesStayApartAfterAScreenshot) {
    std::ofstream(game() + "/Game.ini", std::ios::binary)
        << "Start=0\r\nSoftModeFlag=1\r\nWindowModeFlag=1\r\nSEandBGM=0\r\n";
    test::Player player(game(), errFile(), {{"Test_Of_Main"}, {}});
    std::string window;
    ASSERT_TRUE(PollUntil(player, [&] { return !(window = player.WindowTitled("FPS")).empty(); })) << Said();
    ASSERT_TRUE(test::FocusWindow(player, window)) << Said();
    ASSERT_TRUE(test::PressUntil(player, "Print", [&] { return !test::FindScreenshot(game()).empty(); })) << Said();

    // The screenshot's notice waits for a key: Return, or F8 when Return
    // came before it looked at the keys. Frames, and the overlay with them
    // while F8 is held, are drawn again once it is gone.
    HoldKey("Return");
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    const bool shown = test::PressUntil(player, "F8", [&] {
        pixels = server->CaptureWindow(std::stoul(window), &width, &height);
        return height >= 64 && HeadingPixels(pixels, width, 32, 51) > 40;
    });
    ASSERT_TRUE(shown) << "the overlay's first heading at y = 32. " << Said();
    EXPECT_EQ(HeadingPixels(pixels, width, 51, 64), 0) << "the heading runs into the line below it";
    kill(player.pid(), SIGTERM);
    EXPECT_EQ(player.Wait(), 0) << Said();
}

}  // namespace
}  // namespace vorn
