/*
 * Describes the same three records twice, as literal bytes in BuildCommonEventFixture() and as
 * objects in Expected(), so a change to one needs the same change in the other. The Append
 * functions and CommonEventFileBytes serialise records handed to them instead. Both ways start
 * with ten zero bytes, in which FinishScrambled later places the seeds and the check byte. While
 * the literal image grows, the writer's size is noted just before a field is written, and these
 * offsets are what tests pass to Patch and PatchByte.
 */
#include "tests/support/common_event_fixture.h"

#include "platform/text/text.h"

namespace vorn::test {
namespace {

const char* Welcome() {
    // The doubled backslash puts a backslash and the letter n into the text, not a line feed.
    return text::Sjis("ようこそ\\n");
}

void AppendRoute(ByteWriter& b, const MoveRoute& route) {
    b.U8(route.animationSpeed)
        .U8(route.moveSpeed)
        .U8(route.moveFrequency)
        .U8(route.moveType)
        .U8(route.options);
    b.U8(route.flags).I32(static_cast<int32_t>(route.commands.size()));
    for (const MoveCommand& c : route.commands) {
        // The argument count is a single byte, unlike the 32-bit command count above. The text is
        // written even when empty, as 01 00.
        b.U8(c.code).U8(static_cast<uint8_t>(c.arguments.size()));
        for (int32_t v : c.arguments) b.I32(v);
        b.Str8(c.text);
    }
}

// Writes a 32-bit count and then each element through `put`. Calls can nest: the lists {{10, -20}}
// come out as 1, 2, 10, -20, the outer count first. An empty list is just four zero bytes.
template <typename T, typename Put>
void Counted(ByteWriter& b, const std::vector<T>& list, Put put) {
    b.I32(static_cast<int32_t>(list.size()));
    for (const T& v : list) put(v);
}

}  // namespace

// The three counts are single bytes, so each list may hold up to 255 entries. The indent stands
// between the arguments and the string count, and the route count is written even when it is 0.
void AppendEventCommand(ByteWriter& b, const EventCommand& command) {
    b.U8(static_cast<uint8_t>(command.arguments.size()));
    for (int32_t v : command.arguments) b.I32(v);
    b.U8(command.indent).U8(static_cast<uint8_t>(command.strings.size()));
    for (const std::string& s : command.strings) b.Str32(s);
    b.U8(static_cast<uint8_t>(command.routes.size()));
    for (const MoveRoute& r : command.routes) AppendRoute(b, r);
}

void AppendCommonEventRecord(ByteWriter& b, const CommonEvent& r, int32_t storedNumber,
                             uint8_t formatByte, uint8_t startByte, uint8_t endByte) {
    // The number comes from the caller and not from the record, so a fixture can store one that
    // differs from the record's position.
    b.U8(startByte).I32(storedNumber).U8(r.trigger).I32(r.conditionVariable).I32(r.conditionValue);
    b.U8(r.settingByte1).U8(r.settingByte2).Str32(r.name);
    Counted(b, r.commands, [&](const EventCommand& c) { AppendEventCommand(b, c); });
    Counted(b, r.extraBytes, [&](uint8_t v) { b.U8(v); });
    // The text has a place in the layout only after at least one extra byte; with none,
    // `extraText` is not written, whatever it holds.
    if (!r.extraBytes.empty()) b.Str32(r.extraText);
    b.U8(formatByte);
    if (formatByte == 0x8E) return;
    auto str = [&](const std::string& s) { b.Str32(s); };
    auto i32 = [&](int32_t v) { b.I32(v); };
    Counted(b, r.parameterNames, str);
    Counted(b, r.parameterKinds, [&](uint8_t v) { b.U8(v); });
    Counted(b, r.parameterChoiceTexts,
            [&](const std::vector<std::string>& l) { Counted(b, l, str); });
    Counted(b, r.parameterChoiceValues, [&](const std::vector<int32_t>& l) { Counted(b, l, i32); });
    Counted(b, r.parameterDefaults, i32);
    b.U8(endByte);
}

std::vector<uint8_t> CommonEventFileBytes(const CommonEventTable& table,
                                          std::array<uint8_t, 3> seeds) {
    ByteWriter b;
    b.Zeros(10).U8(0x8F).I32(table.count());
    for (size_t i = 0; i < table.events.size(); ++i) {
        const CommonEvent& r = table.events[i];
        AppendCommonEventRecord(b, r, static_cast<int32_t>(i),
                                r.HasDefaultParameters() ? 0x8E : 0x8F);
    }
    b.U8(0x8F);
    // Without a `checkEnd` the check sum covers all bytes after the header, the closing 0x8F
    // included.
    return FinishScrambled(b.bytes(), kCommonEventHeader, seeds);
}

std::vector<uint8_t> CommonEventFixture::File(std::array<uint8_t, 3> seeds) const {
    // FinishScrambled takes its image by value, so `plain` stays unscrambled and can be patched
    // and written again.
    return FinishScrambled(plain, kCommonEventHeader, seeds);
}

CommonEventFixture& CommonEventFixture::Patch(size_t at, int32_t value) {
    // The damage goes into the plain image, so a later File() with seeds that are not all zero
    // computes the check byte over the damaged body.
    PatchImage(plain, at, value);
    return *this;
}

CommonEventFixture& CommonEventFixture::PatchByte(size_t at, uint8_t value) {
    PatchImageByte(plain, at, value);
    return *this;
}

CommonEventFixture BuildCommonEventFixture() {
    CommonEventFixture f;
    ByteWriter b;
    b.Zeros(10);
    f.openingAt = b.size();
    b.U8(0x8F);
    f.countAt = b.size();
    b.I32(3);

    // Record 0.
    f.recordAt[0] = b.size();
    // Expected() gives the trigger byte 0x21 as SetTrigger(kCommonEventAutoRun, 2) and sets
    // nothing for the stored number 7.
    b.U8(0x8E).I32(7).U8(0x21).I32(2000009).I32(0).U8(1).U8(2).Str32(text::Sjis("はじまり"));
    f.commandCountAt = b.size();
    b.I32(2);
    // One argument (101), indent 0, one string, no routes. The blank command after it has the
    // single argument 0 and neither strings nor routes.
    b.U8(1).I32(101).U8(0).U8(1).Str32(Welcome()).U8(0);
    b.U8(1).I32(0).U8(0).U8(0).U8(0);
    f.extraCountAt = b.size();
    b.I32(2).U8(5).U8(6).Str32("memo");
    f.formatByteAt[0] = b.size();
    b.U8(0x8F);
    f.nameCountAt = b.size();
    b.I32(3).Str32("a").Str32("b").Str32(text::Sjis("回数"));
    f.kindCountAt = b.size();
    b.I32(3).U8(1).U8(2).U8(3);
    f.textListCountAt = b.size();
    b.I32(2);
    f.firstTextListAt = b.size();
    b.I32(2).Str32("x").Str32("y");
    b.I32(0);
    f.valueListCountAt = b.size();
    // One list, which holds two values: 10 and -20.
    b.I32(1).I32(2).I32(10).I32(-20);
    f.defaultCountAt = b.size();
    b.I32(2).I32(4).I32(5);
    f.endByteAt = b.size();
    b.U8(0x8F);

    // Record 1: no parameter block.
    f.recordAt[1] = b.size();
    b.U8(0x8E).I32(1).U8(0x03).I32(2000000).I32(0).U8(0).U8(0).Str32("parallel");
    // No commands and no extra bytes. With the second count at 0 no text follows, and the format
    // byte comes next.
    b.I32(0).I32(0);
    f.formatByteAt[1] = b.size();
    b.U8(0x8E);

    // Record 2.
    f.recordAt[2] = b.size();
    b.U8(0x00).I32(99).U8(0x52).I32(1600001).I32(-3).U8(0).U8(255).Str32("");
    // One command with three arguments, indent 1, two strings (the second empty) and one route.
    b.I32(1).U8(3).I32(201).I32(-2).I32(0).U8(1).U8(2).Str32("s0").Str32("").U8(1);
    // The route's five setting bytes, its flags and its command count of 2, in the order
    // AppendRoute uses.
    b.U8(3).U8(4).U8(3).U8(1).U8(3).U8(1).I32(2);
    b.U8(12).U8(0).Str8("");
    b.U8(44).U8(1).I32(8).Str8(text::Sjis("右"));
    // There is one extra byte, so the extra text must follow although it is empty.
    b.I32(1).U8(9).Str32("");
    f.formatByteAt[2] = b.size();
    b.U8(0x8F);
    b.I32(12);
    for (int i = 0; i < 12; ++i) b.Str32(std::string(1, static_cast<char>('A' + i)));
    // Three empty lists (kinds, choice texts, choice values), then the count of the six defaults.
    b.I32(0).I32(0).I32(0).I32(6);
    for (int i = 0; i < 6; ++i) b.I32(i * 100);
    f.lastEndByteAt = b.size();
    b.U8(0x8F);

    f.closingAt = b.size();
    b.U8(0x8F);
    f.plain = b.bytes();
    return f;
}

CommonEventTable CommonEventFixture::Expected() {
    CommonEventTable table;
    // The records start as Resize makes them; fields not assigned below are expected to keep those
    // values.
    table.Resize(3);

    CommonEvent& start = table.events[0];
    start.name = text::Sjis("はじまり");
    start.SetTrigger(kCommonEventAutoRun, 2);
    start.conditionVariable = 2000009;
    start.settingByte1 = 1;
    start.settingByte2 = 2;
    start.commands = {EventCommand({101}), EventCommand({0})};
    start.commands[0].strings = {Welcome()};
    start.extraBytes = {5, 6};
    start.extraText = "memo";
    // Assigning by index leaves the names after the third as a new record has them, while the
    // kinds below are replaced as a whole and end up as exactly three.
    start.parameterNames[0] = "a";
    start.parameterNames[1] = "b";
    start.parameterNames[2] = text::Sjis("回数");
    start.parameterKinds = {1, 2, 3};
    start.parameterChoiceTexts[0] = {"x", "y"};
    start.parameterChoiceValues[0] = {10, -20};
    start.parameterDefaults[0] = 4;
    start.parameterDefaults[1] = 5;

    CommonEvent& parallel = table.events[1];
    parallel.name = "parallel";
    parallel.SetTrigger(kCommonEventParallelAlways, 0);
    // The file stores a command count of 0, so whatever a new record starts with has to go.
    parallel.commands.clear();

    CommonEvent& moves = table.events[2];
    moves.trigger = 0x52;
    moves.conditionVariable = 1600001;
    moves.conditionValue = -3;
    moves.settingByte2 = 255;
    EventCommand route({201, -2, 0}, 1);
    route.strings = {"s0", ""};
    MoveRoute r;
    r.animationSpeed = 3;
    r.moveSpeed = 4;
    r.moveFrequency = 3;
    r.moveType = kMoveCustomRoute;
    r.options = 3;
    r.flags = kRouteRepeat;
    r.commands = {MoveCommand{12, {}, ""}, MoveCommand{44, {8}, text::Sjis("右")}};
    route.routes = {r};
    moves.commands = {route};
    moves.extraBytes = {9};
    // Emptied first, so that the loop leaves exactly the twelve names "A" to "L" and does not
    // append to a new record's own.
    moves.parameterNames.clear();
    for (int i = 0; i < 12; ++i)
        moves.parameterNames.push_back(std::string(1, static_cast<char>('A' + i)));
    moves.parameterKinds.clear();
    moves.parameterDefaults = {0, 100, 200, 300, 400, 500};
    return table;
}

}  // namespace vorn::test
