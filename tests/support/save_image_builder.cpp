/*
 * Writes save images for tests, field by field. Each section method turns its argument into bytes
 * at once, appends them to sections_ and returns the builder for chaining, so the order of calls
 * is the order in the file. Fields depend on version_, which must be settled before a section is
 * added. Plain joins header, title, version and sections, Scrambled works on its result, and
 * SectionStarts computes the offsets on its own, so a change to the header layout has to be made
 * in both places.
 */
#include "tests/support/save_image_builder.h"

#include <cstring>
#include <span>

#include "game/core/scramble.h"

namespace vorn::test {
namespace {

// A list with its 32-bit count in front; lists of fixed length are written without one.
void I32s(ByteWriter& w, const std::vector<int32_t>& values) {
    w.I32(int32_t(values.size()));
    for (int32_t v : values) w.I32(v);
}

}  // namespace

SaveImageBuilder& SaveImageBuilder::Map(const SavedMap& m) {
    ByteWriter w;
    w.I32(m.id).I32(m.cameraX).I32(m.cameraY);
    if (version_ >= 105) {
        w.I32(m.width).I32(m.height);
        // Three values for each tile, all the same: a map of 2 by 2 takes 12. Older versions carry
        // neither the size nor the tiles.
        for (size_t i = 0; i < size_t(m.width) * size_t(m.height) * 3; ++i) w.I32(m.fill);
    }
    w.Str32(m.baseTile);
    for (const std::string& a : m.autotiles) w.Str32(a);
    w.I32(int32_t(m.attributes.size()));
    // Four bytes each from version 100 on, one byte before that, which keeps only the low 8 bits:
    // 300 is written as 44.
    for (int32_t v : m.attributes) version_ >= 100 ? w.I32(v) : w.U8(uint8_t(v));
    w.I32(int32_t(m.events.size()));
    // Each event is already in its saved form and goes in as it is, with no length before it.
    for (const auto& e : m.events) w.Bytes(std::string_view(reinterpret_cast<const char*>(e.data()), e.size()));
    I32s(w, m.reserved);
    sections_.push_back(w.bytes());
    return *this;
}

SaveImageBuilder& SaveImageBuilder::Interpreter(const MainInterpreterState& s) {
    ByteWriter w;
    uint32_t speed = 0;
    // The speed is saved by its bit pattern, not converted to an integer.
    std::memcpy(&speed, &s.gameSpeed, 4);
    w.U8(0).U8(0).I32(s.playSeconds).I32(0).I32(s.currentBgm).I32(s.currentBgs).Uint(speed, 4);
    w.I32(s.frameSkipMode).I32(s.sv0).I32(s.messageWindowX).I32(s.messageWindowY);
    w.I32(s.choiceWindowX).I32(s.choiceWindowY);
    for (int32_t v : s.choiceSettings) w.I32(v);
    w.I32(s.choiceSetting4);
    for (int16_t v : s.toneCurrent) w.I16(v);
    for (int16_t v : s.toneTarget) w.I16(v);
    for (int16_t v : s.toneStart) w.I16(v);
    w.I16(s.toneFramesLeft).I16(s.toneFramesTotal);
    for (int16_t v : s.flashColour) w.I16(v);
    w.I16(s.flashFramesLeft).I16(s.flashFramesTotal).I32(s.fontSize);
    for (int32_t v : s.parallaxSettings) w.I32(v);
    for (int32_t v : s.fogSettings) w.I32(v);
    w.U8(s.moveFlag).I16(s.partyValue).I32(s.keyRepeat.delay).I32(s.keyRepeat.interval);
    for (int16_t v : s.messageLayout) w.I16(v);
    for (int16_t v : s.textInputBox) w.I16(v);
    for (int32_t v : s.messageSettings) w.I32(v);
    w.U8(s.choiceOption);
    if (version_ <= 96) w.I32(-77);  // the older save's extra value, dropped
    w.I32(s.scrollValue);
    // Version 97 has neither the extra value above nor these two settings.
    if (version_ >= 98) w.I32(s.textSetting).I32(s.windowSetting);
    if (version_ >= 100) {
        w.I32(s.transitionGraphic).I32(s.transitionFrames).U8(s.transitionWait);
        // The names need their count, as their number varies; the key input values below have
        // none.
        w.I32(int32_t(s.partyList.size()));
        for (const std::string& name : s.partyList) w.Str32(name);
        I32s(w, s.userValues);
        w.I32(s.choiceDrawing).I32(s.parallaxScroll).I32(s.fogScroll);
        for (int32_t v : s.keyInputValues) w.I32(v);
    }
    if (version_ >= 101) {
        const KeyConfig& k = s.keyConfig;
        w.I32(k.decisionKey).I32(k.decisionPad).I32(k.cancelKey).I32(k.cancelPad).I32(k.subKey).I32(k.subPad);
    }
    if (version_ >= 102) w.I16(s.sv37);
    if (version_ >= 103) w.Str16(s.systemString1).Str16(s.systemString2);
    if (version_ >= 104) w.I32(s.frameCounter);
    // The version blocks add up: a 106 image holds each block from 98 on, in this order.
    if (version_ >= 106)
        for (int32_t v : s.volumes) w.I32(v);
    sections_.push_back(w.bytes());
    return *this;
}

SaveImageBuilder& SaveImageBuilder::Variables(const SavedVariables& v) {
    ByteWriter w;
    w.Uint(v.random, 4);
    w.I32(int32_t(v.mapSelf.size()));
    for (const auto& map : v.mapSelf) {
        w.I32(int32_t(map.size()));
        for (const auto& event : map) {
            // A one-byte count, so an event can have at most 255 values here; the common tables
            // below have the same limit, while the other counts are 32 bits wide.
            w.U8(uint8_t(event.size()));
            for (int32_t x : event) w.I32(x);
        }
    }
    w.I32(int32_t(v.banks.size()));
    for (const auto& bank : v.banks) I32s(w, bank);
    w.I32(int32_t(v.strings.size()));
    for (const std::string& s : v.strings) w.Str16(s);
    w.I32(int32_t(v.commonInts.size()));
    for (const auto& table : v.commonInts) {
        w.U8(uint8_t(table.size()));
        for (int32_t x : table) w.I32(x);
    }
    w.I32(int32_t(v.commonStrings.size()));
    for (const auto& table : v.commonStrings) {
        w.U8(uint8_t(table.size()));
        for (const std::string& s : table) w.Str16(s);
    }
    sections_.push_back(w.bytes());
    return *this;
}

SaveImageBuilder& SaveImageBuilder::Hero(const std::vector<uint8_t>& heroSection) {
    // Taken as finished bytes: version_ has no effect on this section.
    sections_.push_back(heroSection);
    return *this;
}

SaveImageBuilder& SaveImageBuilder::Pictures(const std::vector<SavedPicture>& pictures) {
    ByteWriter w;
    w.I16(int16_t(pictures.size()));
    for (const SavedPicture& p : pictures) {
        w.I32(p.number).U8(p.colourChangeFlag).U8(p.loadFailureFlag).I16(p.blend).U8(p.stringFlag).U8(p.divisionFlag);
        w.Str16(p.text).I32(p.x).I32(p.y).I32(p.across).I32(p.down).I32(p.pattern).I32(p.property5).I32(p.anchor);
        w.I32(p.framesLeft).I32(p.framesTotal).I32(p.zoomX).I32(p.zoomY).I32(p.angle);
        for (int32_t c : p.colour) w.I32(c);
        if (version_ >= 105)
            for (int32_t e : p.effects) w.I32(e);
        if (version_ >= 107) w.U8(p.scrollLinked);
    }
    sections_.push_back(w.bytes());
    return *this;
}

SaveImageBuilder& SaveImageBuilder::VariableDb(const std::vector<DbTypeData>& types) {
    ByteWriter w;
    w.U8(111).I32(int32_t(types.size()));
    for (const DbTypeData& t : types) {
        w.I32(-2).I32(t.dataNameMode);
        I32s(w, t.columns);
        w.I32(int32_t(t.rows.size()));
        for (const DbDataRow& row : t.rows) {
            // A column code from 1000 to 1999 is an integer and one from 2000 to 2999 a string;
            // other codes write nothing. All integers of a row come before its strings: columns
            // 2000, 1000, 1001 give integers[0], integers[1], strings[0].
            size_t ints = 0, strings = 0;
            for (int32_t c : t.columns) {
                // A row shorter than its columns is filled up with 0, or "" below, so that the
                // number of values still fits the columns.
                if (c / 1000 == 1) w.I32(ints < row.integers.size() ? row.integers[ints] : 0), ++ints;
            }
            for (int32_t c : t.columns) {
                if (c / 1000 == 2) w.Str32(strings < row.strings.size() ? row.strings[strings] : ""), ++strings;
            }
        }
    }
    sections_.push_back(w.bytes());
    return *this;
}

SaveImageBuilder& SaveImageBuilder::InputLog(const std::vector<std::pair<uint8_t, int32_t>>& entries) {
    ByteWriter w;
    w.U8(1).I32(int32_t(entries.size()));
    for (const auto& [kind, value] : entries) {
        w.U8(kind);
        // Kinds from 250 up carry four bytes, the others one: kind 10 with 300 is written as 10,
        // 44.
        kind >= 250 ? w.I32(value) : w.U8(uint8_t(value));
    }
    sections_.push_back(w.bytes());
    return *this;
}

std::vector<uint8_t> SaveImageBuilder::Plain() const {
    ByteWriter w;
    // The first 20 bytes stay zero here; Scrambled fills some of them in.
    w.Zeros(20).U8(25).Str16(title_).I16(version_);
    for (const auto& s : sections_) w.Bytes(std::string_view(reinterpret_cast<const char*>(s.data()), s.size()));
    w.U8(25);
    std::vector<uint8_t> image = w.bytes();
    image.insert(image.end(), trailing_.begin(), trailing_.end());
    return image;
}

std::vector<size_t> SaveImageBuilder::SectionStarts() const {
    // The first entry is the title's start, after the 20 header bytes and the 25; the last is the
    // end marker's.
    std::vector<size_t> starts{21};
    // The title's length (2), its text, one more byte and the version (2): a title of 4 bytes puts
    // the first section at 30.
    size_t at = 21 + 2 + title_.size() + 1 + 2;
    for (const auto& s : sections_) {
        starts.push_back(at);
        at += s.size();
    }
    starts.push_back(at);
    return starts;
}

std::vector<uint8_t> SaveImageBuilder::Scrambled(std::array<uint8_t, 3> seeds) const {
    std::vector<uint8_t> image = Plain();
    // The sum covers the body up to the end marker, not the trailing bytes.
    const size_t end = image.size() - trailing_.size();
    // Taken before the scrambling, from byte 20 on and with the end marker included. The
    // scrambling itself also covers the trailing bytes.
    const uint8_t sum = ByteSum(std::span<const uint8_t>(image).subspan(20, end - 20));
    ScrambleFileData("save", image, 20, image.size(), seeds, kScrambleNoCheck, nullptr);
    // The seeds and the sum lie below byte 20, outside the scrambled range, so they stay readable.
    image[0] = seeds[0];
    image[3] = seeds[1];
    image[9] = seeds[2];
    image[2] = sum;
    image[6] = image[8] = 0;
    return image;
}

// Works on a copy; a size at or past the end leaves the image whole.
std::vector<uint8_t> CutImage(std::vector<uint8_t> image, size_t size) {
    if (size < image.size()) image.resize(size);
    return image;
}

std::vector<uint8_t> FlipByte(std::vector<uint8_t> image, size_t offset) {
    // XOR with a nonzero value always changes the byte, and a second flip restores it. An offset
    // past the end changes nothing.
    if (offset < image.size()) image[offset] ^= 0x5A;
    return image;
}

}  // namespace vorn::test
