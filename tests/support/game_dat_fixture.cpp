/*
 * Builds the bytes of a small "Game.dat" in memory and keeps the offset of each field a test may
 * want to damage. Fields are appended in file order, and each offset is taken just before its
 * field is written. Offsets that point forward go in as zeros and are patched once the layout is
 * known. File() scrambles the finished plain image and leaves that image as it was, so one fixture
 * can give several files.
 */
#include "tests/support/game_dat_fixture.h"

#include <string_view>

#include "platform/text/text.h"
#include "tests/support/byte_writer.h"

namespace vorn::test {

const std::string& GameDatFixture::Title() {
    static const std::string title = text::Sjis("テストの冒険");
    return title;
}

std::vector<uint8_t> GameDatFixture::File(std::array<uint8_t, 3> seeds) const {
    return FinishScrambled(plain, kGameDatHeader, seeds);
}

GameDatFixture& GameDatFixture::Patch(size_t at, int32_t value) {
    // Low byte first: 300 becomes 2C 01 00 00. Bytes that would fall past the end of the image are
    // dropped, so a patch does not make it longer.
    for (size_t i = 0; i < 4 && at + i < plain.size(); ++i)
        plain[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
    return *this;
}

GameDatFixture BuildGameDatFixture() {
    GameDatFixture f;
    const std::string_view key = GameDatFixture::kKey;
    ByteWriter b;
    b.Zeros(10);
    f.settingCountAt = b.size();
    b.I32(20);
    // Apart from the two meaningful bytes, the values differ from one another (101, 102, 103, 105
    // up to 119), so a reader that is off by one gets a wrong value.
    for (int i = 0; i < 20; ++i) b.U8(static_cast<uint8_t>(i == 0 ? 16 : i == 4 ? 30 : 100 + i));
    f.stringCountAt = b.size();
    b.I32(3);
    f.firstStringAt = b.size();
    b.Str32(GameDatFixture::Title()).Str32("0001-0002").Str32("not the key");
    f.endOffsetAt = b.size();
    b.I32(0);  // E, patched below
    f.keyLengthAt = b.size();
    b.I32(static_cast<int32_t>(key.size()));
    f.valueCountAt = b.size();
    b.I32(2).I16(-5).I16(300);
    f.listOffsetsAt = b.size();
    b.I32(0).I32(0);  // A and B, patched below
    f.firstList = b.size();
    f.secondList = f.firstList + 2 * key.size();
    f.characters = f.secondList + 2 * key.size();
    // 'V' is offset 0 through 65535 + 1; the others lie after the lists, one
    // of them also reached through a wrapping sum.
    const uint16_t c = static_cast<uint16_t>(f.characters);
    // Character i lies at first[i] + second[i] modulo 65536: 0xFFFF + 1 gives 0, c + 1 gives 'o',
    // 0x8000 + (c + 2 - 0x8000) gives 'r', 3 + c gives 'n' and (c + 4) + 0 gives '!'.
    const uint16_t first[] = {0xFFFF, c, 0x8000, 3, static_cast<uint16_t>(c + 4)};
    const uint16_t second[] = {1, 1, static_cast<uint16_t>(c + 2 - 0x8000), c, 0};
    for (uint16_t v : first) b.I16(static_cast<int16_t>(v));
    for (uint16_t v : second) b.I16(static_cast<int16_t>(v));
    b.Bytes("?orn!");  // offset c holds '?', which no index names
    f.endByteAt = b.size();
    b.U8(0xC2);
    f.plain = b.bytes();
    // Patch writes to f.plain, so these calls must follow the copy out of the writer.
    f.Patch(f.endOffsetAt, static_cast<int32_t>(f.endByteAt));
    f.Patch(f.listOffsetsAt, static_cast<int32_t>(f.firstList));
    f.Patch(f.listOffsetsAt + 4, static_cast<int32_t>(f.secondList));
    return f;
}

}  // namespace vorn::test
