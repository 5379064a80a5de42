/*
 * Builds a tile set file of two records field by field and notes the offsets of chosen fields, so
 * that a test can patch the plain bytes there before File passes them to FinishScrambled. Expected
 * states separately what an unpatched fixture holds, so it has to change together with
 * BuildTilesetFixture.
 */
#include "tests/support/tileset_fixture.h"

#include "platform/text/text.h"
#include "tests/support/byte_writer.h"

namespace vorn::test {

std::vector<uint8_t> TilesetFixture::File(std::array<uint8_t, 3> seeds) const {
    return FinishScrambled(plain, kTileSetHeader, seeds);
}

TilesetFixture& TilesetFixture::Patch(size_t at, int32_t value) {
    // Writes the low byte first, so 0x1F0 becomes F0 01 00 00. Bytes that would fall past the end
    // are dropped, and the size stays as it was.
    for (size_t i = 0; i < 4 && at + i < plain.size(); ++i)
        plain[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
    return *this;
}

TilesetFixture& TilesetFixture::PatchByte(size_t at, uint8_t value) {
    if (at < plain.size()) plain[at] = value;
    return *this;
}

TilesetList TilesetFixture::Expected() const {
    TilesetList list;
    list.tilesets.resize(2);
    Tileset& field = list.tilesets[0];
    field.name = text::Sjis("草原");
    field.graphicFiles = {"BaseTile.png", "Auto1.png", "", "", "", "", "", "Auto7.png"};
    field.tags = {0, 3};
    field.attributes = {0, 15, 64};
    Tileset& cave = list.tilesets[1];
    cave.name = "cave";
    cave.tags = {};
    // Version 0xCF stores an attribute in one byte, which has no room for -1 or 0x1F0 as such; the
    // other layout takes four.
    cave.attributes = version == 0xCF ? std::vector<int32_t>{255} : std::vector<int32_t>{-1, 0x1F0};
    return list;
}

TilesetFixture BuildTilesetFixture(uint8_t version) {
    TilesetFixture f;
    f.version = version;
    ByteWriter b;
    b.Zeros(10);
    // Each offset is taken just before its field is written, so it stays right when earlier fields
    // change.
    f.versionAt = b.size();
    b.U8(version);
    f.countAt = b.size();
    b.I32(2);
    auto attribute = [&](int32_t v) {
        if (version == 0xCF)
            b.U8(static_cast<uint8_t>(v));
        else
            b.I32(v);
    };

    b.Str32(text::Sjis("草原")).Str32("BaseTile.png").Str32("Auto1.png");
    // Five empty names put Auto7.png in the last of the record's eight places.
    for (int i = 0; i < 5; ++i) b.Str32("");
    b.Str32("Auto7.png").U8(0xFF).I32(2).U8(0).U8(3);
    // The byte written next has no counterpart in Expected.
    f.firstSkippedAt = b.size();
    b.U8(0x5A).I32(3);
    attribute(0);
    attribute(15);
    attribute(64);

    f.secondRecordAt = b.size();
    b.Str32("cave");
    for (int i = 0; i < 8; ++i) b.Str32("");
    f.secondCheckAt = b.size();
    b.U8(0xFF);
    f.secondTagCountAt = b.size();
    b.I32(0).U8(0);
    f.secondAttributeCountAt = b.size();
    if (version == 0xCF) {
        b.I32(1);
        attribute(255);
    } else {
        b.I32(2);
        attribute(-1);
        attribute(0x1F0);
    }
    // Offset of the closing byte, which is 0xCF whatever the version.
    f.endAt = b.size();
    b.U8(0xCF);
    f.plain = b.bytes();
    return f;
}

}  // namespace vorn::test
