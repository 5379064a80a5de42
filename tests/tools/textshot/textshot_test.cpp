// textshot on the demo game, on the library's real window of a private X
// server: the scribe's message as the map holds it, drawn with the game's
// fonts and icons.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/data/map_data.h"
#include "game/data/map_file.h"
#include "platform/fs/fs.h"
#include "platform/text/text.h"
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

TEST(Textshot, DrawsTheScribesMessageOfTheDemo) {
    test::XvfbServer server;
    ASSERT_TRUE(server.ok()) << server.error();
    test::TempDir dir;
    const std::string game = dir.path() + "/game";
    std::string error;
    ASSERT_TRUE(mkgame::MakeGame(VORN_DEMO_SOURCE, game, {}, &error)) << error;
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
