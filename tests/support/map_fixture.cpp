/*
 * Describes one small map twice, as hand-written file bytes and as map data, so that tests can
 * hold the game's reader and writer against both. BuildMapFixture writes the fields in file order
 * and notes an offset just before the field it belongs to. Patches change the plain image at such
 * offsets, and File scrambles whatever the image holds at that moment. The two descriptions share
 * only CellValue, Greeting and the size constants, so any other value changed in one has to be
 * changed in the other.
 */
#include "tests/support/map_fixture.h"

#include "platform/text/text.h"
#include "tests/support/byte_writer.h"
#include "tests/support/map_builder.h"

namespace vorn::test {
namespace {

// The doubled backslash puts a backslash and an n into the text, not a line break.
const char* Greeting() { return text::Sjis("こんにちは\\n"); }

}  // namespace

// Each cell of layers 0 and 1 gets its own value, so swapped axes or layers show up: layer 1 at
// (2, 1) is 8 + 100 + 20 + 1 = 129, while layer 0 has 18 at (1, 0) and 9 at (0, 1). Layer 2 is
// blank but for (1, 1).
int32_t MapFixture::CellValue(int layer, int32_t x, int32_t y) {
    if (layer == 2) return x == 1 && y == 1 ? 200123 : kBlankCell;
    return 8 + layer * 100 + x * 10 + y;
}

std::vector<uint8_t> MapFixture::File(std::array<uint8_t, 3> seeds) const {
    return FinishScrambled(plain, kMapHeader, seeds);
}

MapFixture& MapFixture::Patch(size_t at, int32_t value) {
    // Stores the low byte first and stops at the image's end, so a patch there is cut short and
    // never grows the image. The unsigned cast makes -1 four bytes of 0xFF.
    for (size_t i = 0; i < 4 && at + i < plain.size(); ++i)
        plain[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
    return *this;
}

MapFixture& MapFixture::PatchByte(size_t at, uint8_t value) {
    if (at < plain.size()) plain[at] = value;
    return *this;
}

MapFixture BuildMapFixture() {
    MapFixture f;
    ByteWriter b;
    b.Zeros(20).I32(100);
    // Twenty zero bytes and a 4-byte number come before it, so the marker is at offset 24.
    f.markerAt = b.size();
    b.U8(0x65);
    b.Str32(text::Sjis("テスト村")).I32(2);
    f.widthAt = b.size();
    b.I32(MapFixture::kWidth);
    f.heightAt = b.size();
    b.I32(MapFixture::kHeight);
    f.eventCountAt = b.size();
    b.I32(2);
    f.cellsAt = b.size();
    // Cells go layer by layer and, within a layer, column by column: 3 * 3 * 2 = 18 numbers.
    for (int layer = 0; layer < 3; ++layer)
        for (int32_t x = 0; x < MapFixture::kWidth; ++x)
            for (int32_t y = 0; y < MapFixture::kHeight; ++y) b.I32(MapFixture::CellValue(layer, x, y));

    // Event 3.
    f.firstEventAt = b.size();
    b.U8(0x6F).I32(12345).I32(3).Str32(text::Sjis("宝箱")).I32(2).I32(1);
    f.pageCountAt = b.size();
    b.I32(2);
    f.eventExtraCountAt = b.size();
    b.I32(2).U8(0xAB).U8(0xCD);
    // Its page 0: graphic, conditions.
    b.U8(0x79).I32(-1).Str32("chest.png").U8(8).U8(0).U8(200).U8(1);
    b.U8(3).U8(0x21).U8(0x31).U8(0x20).U8(0x20);
    // The four left operands come before the four right ones: condition 0 pairs 1000000 with 5,
    // condition 1 pairs 2000005 with -1.
    b.I32(1000000).I32(2000005).I32(0).I32(0).I32(5).I32(-1).I32(0).I32(0);
    // Route: animation 4, speed 5, frequency 1, type 1, options 0x44, flags 3.
    b.U8(4).U8(5).U8(1).U8(1).U8(0x44).U8(3);
    f.routeCountAt = b.size();
    b.I32(2);
    b.U8(21);
    f.moveArgumentCountAt = b.size();
    b.U8(2).I32(1).I32(-2).Str8("");
    b.U8(44).U8(1).I32(3).Str8(text::Sjis("歩く"));
    // Three commands.
    f.commandCountAt = b.size();
    b.I32(3);
    f.argumentCountAt = b.size();
    // The count byte covers the command's number too: 101 alone is 1, and 201 with its two values
    // is 3 below.
    b.U8(1).I32(101).U8(0);
    f.stringCountAt = b.size();
    b.U8(1).Str32(Greeting());
    b.U8(0);
    b.U8(3).I32(201).I32(-2).I32(0).U8(1).U8(0);
    f.routeByteAt = b.size();
    // This byte is 1 where a route follows the command and 0 in the commands without one.
    b.U8(1);
    b.U8(3).U8(3).U8(3).U8(0).U8(3).U8(1).I32(1).U8(0).U8(0).Str8("");
    b.U8(1).I32(0).U8(0).U8(0).U8(0);
    f.pageExtraCountAt = b.size();
    // The count covers 7, 0 and 0 only; the 0x7A after them closes the page and is no extra byte.
    b.I32(3).U8(7).U8(0).U8(0).U8(0x7A);
    // Its page 1: graphic 5, default conditions and route, no commands.
    b.U8(0x79).I32(5).Str32("").U8(2).U8(1).U8(255).U8(0);
    b.U8(0).U8(0x20).U8(0x20).U8(0x20).U8(0x20);
    for (int i = 0; i < 8; ++i) b.I32(0);
    b.U8(3).U8(3).U8(3).U8(0).U8(3).U8(2).I32(0);
    b.I32(0);
    b.I32(4).U8(1).U8(2).U8(3).U8(4).U8(0x7A);
    b.U8(0x70);

    // Event 1: one page, auto-run, one command of no arguments.
    b.U8(0x6F).I32(12345).I32(1).Str32("").I32(0).I32(0).I32(1).I32(0);
    b.U8(0x79).I32(-1).Str32("").U8(2).U8(1).U8(255).U8(0);
    b.U8(1).U8(0x20).U8(0x20).U8(0x20).U8(0x20);
    for (int i = 0; i < 8; ++i) b.I32(0);
    b.U8(3).U8(3).U8(3).U8(0).U8(3).U8(2).I32(0);
    // One command with an argument count of 0, then its indent, string count and route byte, all
    // 0. Expected() builds it with Command({}).
    b.I32(1).U8(0).U8(0).U8(0).U8(0);
    b.I32(3).U8(0).U8(0).U8(0).U8(0x7A);
    b.U8(0x70);
    f.endAt = b.size();
    b.U8(0x66);
    // Copied last, so that the image includes the closing byte at endAt.
    f.plain = b.bytes();
    return f;
}

MapData MapFixture::Expected() {
    MapBuilder m(kWidth, kHeight);
    m.Name(text::Sjis("テスト村")).Tileset(2);
    for (int layer = 0; layer < 3; ++layer)
        m.Layer(layer, [layer](int32_t x, int32_t y) { return CellValue(layer, x, y); });

    MoveRoute own = Route({Move(21, {1, -2}), Move(44, {3}, text::Sjis("歩く"))}, 3, kMoveCustomRoute);
    own.animationSpeed = 4;
    own.moveSpeed = 5;
    own.moveFrequency = 1;
    own.options = 0x44;
    EventPage chest = PageBuilder()
                          .Graphic("chest.png", 8)
                          .Look(0, 200, 1)
                          .Trigger(kTriggerHeroTouch)
                          .Condition(0, 0x21, 1000000, 5)
                          .Condition(1, 0x31, 2000005, -1)
                          .Moves(own)
                          .Command({101}, 0, {Greeting()})
                          .RouteCommand({201, -2, 0}, Route({Move(0)}, kRouteRepeat, kMoveNone), 1)
                          .Command({0})
                          .ExtraBytes({7, 0, 0})
                          .Build();
    EventPage opened = PageBuilder().Graphic("", 2, 5).ExtraBytes({1, 2, 3, 4}).Build();
    EventPage start = PageBuilder().Trigger(kTriggerAutoRun).Command({}).Build();

    m.Event(1, 0, 0, {start});
    m.Event(3, 2, 1, {chest, opened}, text::Sjis("宝箱"), {0xAB, 0xCD});
    return m.map();
}

}  // namespace vorn::test
