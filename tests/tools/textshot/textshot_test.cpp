// textshot on the demo game, on the library's real window of a private X
// server: the scribe's message as the map holds it, drawn with the game's
// fonts and icons.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "game/core/game_services.h"
#include "game/data/map_data.h"
#include "game/data/map_file.h"
#include "platform/fs/fs.h"
#include "platform/text/text.h"
#include "tests/support/made_game.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xvfb.h"
#include "tools/mkgame/mkgame.h"
#include "tools/textshot/textshot.h"

namespace vorn {
namespace {

// The pixels of a PNG as 0xRRGGBB, or nothing.
std::vector<uint32_t> ReadPng(const std::string& path, int& width, int& height) {
    const std::string bytes = test::ReadFile(path);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
    width = int(image.width);
    height = int(image.height);
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    return pixels;
}

// The first message of the map event named `name` (UTF-8), as escape text.
std::string FirstMessage(const MapData& map, const char* name) {
    for (const MapEvent& e : map.events) {
        if (e.name != text::Sjis(name)) continue;
        for (const EventPage& page : e.pages)
            for (const EventCommand& c : page.commands)
                if (!c.arguments.empty() && c.arguments[0] == 101 && !c.strings.empty()) return c.strings[0];
    }
    return {};
}

// The demo game made afresh, on a private X server.
class DemoTextshot : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.ok()) << server.error();
        ASSERT_TRUE(test::MakeGameOnce(VORN_DEMO_SOURCE, game, {}, &error)) << error;
    }
    test::XvfbServer server;
    test::TempDir dir;
    const std::string game = dir.path() + "/game";
    std::string error;
};

TEST_F(DemoTextshot, DrawsTheScribesMessageOfTheDemo) {
    MapData map;
    ASSERT_TRUE(LoadMapFile(map, text::Utf8ToCp932(game) + "/Data/", "MapData\\Village.map"));
    const std::string message = FirstMessage(map, "書記");
    ASSERT_FALSE(message.empty());
    // Every kind of code the scribe is meant to show.
    for (const char* code : {"\\c[", "\\f[", "\\E", "\\r[", "\\i[", "<C>", "\\.", "\\!"})
        EXPECT_NE(message.find(code), std::string::npos) << code;

    test::ScopedCwd cwd(dir.path());
    textshot::Options options;
    options.gameFolder = game;
    options.text = text::Cp932ToUtf8(message);
    options.output = "shot.png";
    textshot::Result result;
    ASSERT_TRUE(textshot::Run(options, &result, &error)) << error;
    EXPECT_EQ(error, "");

    // "ＭＳ ゴシック" of "Game.dat" is an installed face: the default charset.
    ASSERT_EQ(result.fontNames.size(), 4u);
    EXPECT_EQ(result.fontNames[0], "ＭＳ ゴシック");
    EXPECT_EQ(result.charsets[0], -1);
    EXPECT_EQ(result.fontNames[2], "ＭＳ 明朝");
    EXPECT_EQ(result.charsets[2], -1);
    // Every character of the message and its ruby has a glyph: no stand-in box.
    EXPECT_GT(result.characters, 20);
    EXPECT_TRUE(result.missingGlyphs.empty()) << result.missingGlyphs.size() << " e.g. " << result.missingGlyphs[0];

    int width = 0, height = 0;
    const std::vector<uint32_t> pixels = ReadPng(dir.path() + "/shot.png", width, height);
    ASSERT_EQ(width, 640);
    ASSERT_EQ(height, 480);
    // The title in colour 4 (yellow) and the star icon's yellow: both there,
    // and the text only in the upper part of the screen.
    int yellow = 0, lit = 0, litBelow = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
            if (p == 0) continue;
            ++lit;
            if (y > 200) ++litBelow;
            const int r = int(p >> 16), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
            if (r > 200 && g > 180 && b < 120) ++yellow;
        }
    EXPECT_GT(lit, 2000);
    EXPECT_GT(yellow, 100);
    EXPECT_EQ(litBelow, 0);
}

// Every underscore of a line draws, in the demo's two message faces (fonts
// 0 and 2) at each size from 12 to 40: each line, underscores only, shows
// as one bar of light across both runs.
TEST_F(DemoTextshot, DrawsEveryUnderscoreAtEverySize) {
    test::ScopedCwd cwd(dir.path());
    // As in the tool's own process: no map services but its own.
    Services().map.reset();
    constexpr int kPerFace = 8;
    // As many lines as the screen holds at once.
    for (const auto& [first, last] : {std::pair{12, 22}, std::pair{23, 31}, std::pair{32, 40}}) {
        SCOPED_TRACE(first);
        std::string message;
        for (int size = first; size <= last; ++size) {
            const std::string run(kPerFace, '_');
            message += "\\f[" + std::to_string(size) + "]\\font[0]" + run + "\\font[2]" + run + "\n";
        }
        textshot::Options options;
        options.gameFolder = game;
        options.text = message;
        // Absolute: each run leaves the game folder the current one.
        options.output = dir.path() + "/lines" + std::to_string(first) + ".png";
        ASSERT_TRUE(textshot::Run(options, nullptr, &error)) << error;
        int width = 0, height = 0;
        const std::vector<uint32_t> pixels = ReadPng(options.output, width, height);
        ASSERT_EQ(width, 640);
        // Each band of rows with light in it, top to bottom, with the columns lit in it.
        std::vector<std::vector<bool>> bands;
        std::string rows;  // where each band starts, for the failure message
        bool inBand = false;
        for (int y = 0; y < height; ++y) {
            bool any = false;
            for (int x = 0; x < width; ++x) any |= pixels[size_t(y) * size_t(width) + size_t(x)] != 0;
            if (any && !inBand) {
                bands.emplace_back(size_t(width), false);
                rows += " " + std::to_string(y);
            }
            inBand = any;
            if (!any) continue;
            for (int x = 0; x < width; ++x)
                if (pixels[size_t(y) * size_t(width) + size_t(x)] != 0) bands.back()[size_t(x)] = true;
        }
        ASSERT_EQ(int(bands.size()), last - first + 1) << "bands at rows" << rows;
        for (int size = first; size <= last; ++size) {
            const std::vector<bool>& lit = bands[size_t(size - first)];
            const int columns = int(std::count(lit.begin(), lit.end(), true));
            // Both runs of half-width underscores, end to end.
            EXPECT_GE(columns, 2 * kPerFace * (size / 2)) << "size " << size;
        }
    }
}

// A typed backslash and n is a line break, as in the scenario's messages:
// the picture of it is the one of a real line feed.
TEST_F(DemoTextshot, ReadsATypedBackslashNAsALineBreak) {
    test::ScopedCwd cwd(dir.path());
    Services().map.reset();
    auto shoot = [&](const std::string& text, const std::string& name) {
        textshot::Options options;
        options.gameFolder = game;
        options.text = text;
        options.output = dir.path() + "/" + name;
        EXPECT_TRUE(textshot::Run(options, nullptr, &error)) << error;
        int width = 0, height = 0;
        return ReadPng(options.output, width, height);
    };
    const std::vector<uint32_t> typed = shoot("上の行\\n下の行", "typed.png");
    const std::vector<uint32_t> fed = shoot("上の行\n下の行", "fed.png");
    ASSERT_FALSE(typed.empty());
    EXPECT_TRUE(typed == fed);
    // The lit rows: two lines of text.
    auto lines = [](const std::vector<uint32_t>& pixels) {
        int bands = 0;
        bool in = false;
        for (int y = 0; y < 480; ++y) {
            bool any = false;
            for (int x = 0; x < 640; ++x) any |= pixels[size_t(y) * 640 + size_t(x)] != 0;
            bands += any && !in;
            in = any;
        }
        return bands;
    };
    EXPECT_EQ(lines(typed), 2);
}

TEST(Textshot, NamesEveryCharacterWithoutAShiftJisCode) {
    using Names = std::vector<std::string>;
    EXPECT_EQ(textshot::Unencodable("普通の文字 abc ①"), Names{});
    EXPECT_EQ(textshot::Unencodable("☃と𠮷と☃"), (Names{"\"☃\" (U+2603)", "\"𠮷\" (U+20BB7)"}));
    EXPECT_EQ(textshot::Unencodable("a\xFF\xC3"), (Names{"byte 0xFF (no UTF-8)", "byte 0xC3 (no UTF-8)"}));
}

TEST(Textshot, RefusesAFolderWithoutAGame) {
    test::TempDir dir;
    test::ScopedCwd cwd(dir.path());
    textshot::Options options;
    options.gameFolder = dir.path() + "/none";
    options.text = "a";
    options.output = "x.png";
    std::string error;
    EXPECT_FALSE(textshot::Run(options, nullptr, &error));
    EXPECT_NE(error.find("no such folder"), std::string::npos) << error;
    options.gameFolder = dir.path();
    EXPECT_FALSE(textshot::Run(options, nullptr, &error));
    EXPECT_NE(error.find("Game.dat"), std::string::npos) << error;
}

}  // namespace
}  // namespace vorn
