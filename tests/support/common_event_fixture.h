// "BasicData\CommonEvent.dat" files written field by field from the format's
// layout with ByteWriter, apart from the game's writer, so a field-order
// mistake in either shows up.
//
// The hand-built fixture holds three records:
// - record 0, stored as number 7: "はじまり", auto-run while normal variable
//   9 equals 0, setting bytes 1 and 2, a message and a blank command, extra
//   bytes 05 06 with the text "memo", and a parameter block of 3 names, 3
//   kinds, 2 choice-text lists, 1 choice-value list and 2 defaults;
// - record 1: parallel, no commands, no extra bytes (so no extra text), and
//   the format byte 0x8E: no parameter block;
// - record 2, stored as number 99 with the start byte 0: a move-route
//   command with two strings, one extra byte, and a parameter block longer
//   than a new record's (12 names, 6 defaults) with no kinds and no lists.
// Offsets of its fields let tests damage it; Expected() is what it reads as.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/data/common_event.h"
#include "tests/support/byte_writer.h"

namespace vorn::test {

struct CommonEventFixture {
    static constexpr std::array<uint8_t, 3> kSeeds{0x5D, 0x13, 0xA8};

    std::vector<uint8_t> plain;  // the unscrambled image
    size_t openingAt = 0, countAt = 0, closingAt = 0;
    std::array<size_t, 3> recordAt{}, formatByteAt{};
    // Record 0's counts and end byte; record 2's end byte.
    size_t commandCountAt = 0, extraCountAt = 0, nameCountAt = 0, kindCountAt = 0,
           textListCountAt = 0, firstTextListAt = 0, valueListCountAt = 0, defaultCountAt = 0,
           endByteAt = 0, lastEndByteAt = 0;

    std::vector<uint8_t> File(std::array<uint8_t, 3> seeds = kSeeds) const;
    CommonEventFixture& Patch(size_t at, int32_t value);
    CommonEventFixture& PatchByte(size_t at, uint8_t value);

    static CommonEventTable Expected();
};

CommonEventFixture BuildCommonEventFixture();

// An event command, a move route and a whole record as the layouts store
// them. A record is written with the format byte given: with 0x8E it ends
// there, with any other the parameter block and `endByte` follow.
void AppendEventCommand(ByteWriter& b, const EventCommand& command);
void AppendCommonEventRecord(ByteWriter& b, const CommonEvent& record, int32_t storedNumber,
                             uint8_t formatByte, uint8_t startByte = 0x8E, uint8_t endByte = 0x8F);
// A whole file of `table`, laid out as the game's writer promises: records
// numbered by position, start byte 0x8E, the format byte 0x8E for a record
// whose parameter data are a new record's and 0x8F (with the block) for any
// other.
std::vector<uint8_t> CommonEventFileBytes(const CommonEventTable& table,
                                          std::array<uint8_t, 3> seeds);

}  // namespace vorn::test
