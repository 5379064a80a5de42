// Event commands and move routes: the units of map event pages, common
// events, the interpreter's lists and the characters' routes, and their
// records as the map file, the common-event file and the save stream store
// them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/data/record_io.h"

namespace vorn {

// One step of a move route. The codes are the route runner's command set;
// codes it does not know do nothing there and are kept as read.
struct MoveCommand {
    uint8_t code = 0;
    std::vector<int32_t> arguments;
    std::string text;  // stored with the command, read by no route command

    bool operator==(const MoveCommand&) const = default;
};

// Move types of a page's move settings.
enum MoveType : uint8_t {
    kMoveNone = 0,
    kMoveCustomRoute = 1,
    kMoveRandom = 2,
    kMoveApproachHero = 3,
};

// Route flag bits.
inline constexpr uint8_t kRouteRepeat = 0x01;
inline constexpr uint8_t kRouteSkipBlocked = 0x02;

// A page's move settings, and the route a character follows.
struct MoveRoute {
    uint8_t moveType = kMoveNone;
    uint8_t animationSpeed = 3;
    uint8_t moveSpeed = 3;
    uint8_t moveFrequency = 3;
    // Bits 0 to 5 go to the live character's options (2 direction lock,
    // 3 pass-through, 4 above everything); bit 6 is read when a map event is
    // made live.
    uint8_t options = 3;
    uint8_t flags = kRouteSkipBlocked;
    std::vector<MoveCommand> commands;

    bool operator==(const MoveRoute&) const = default;
};

// One command of an event list. A new command is blank: the single
// argument 0 (command code 0) at indent 0.
struct EventCommand {
    std::vector<int32_t> arguments{0};  // the first is the command code
    uint8_t indent = 0;                 // nesting depth within its list
    std::vector<std::string> strings;
    // Zero or one route: the move-route command's.
    std::vector<MoveRoute> routes;

    EventCommand() = default;
    explicit EventCommand(std::vector<int32_t> args, uint8_t indentLevel = 0)
        : arguments(std::move(args)), indent(indentLevel) {}

    // 0 for a command without arguments.
    int32_t code() const { return arguments.empty() ? 0 : arguments[0]; }

    bool operator==(const EventCommand&) const = default;
};

// What the records can hold.
inline constexpr size_t kMaxEventCommandArguments = 127;
inline constexpr size_t kMaxEventCommandRoutes = 1;
inline constexpr size_t kMaxEventCommandStrings = 127;
inline constexpr size_t kMaxMoveRouteCommands = 65536;
inline constexpr size_t kMaxMoveCommandArguments = 255;
inline constexpr size_t kMaxMoveCommandText = 254;

// The record readers serve both cursors: a data file's DataFileCursor
// (mode 0) and the save image's SaveStreamCursor (mode 1), whose failed
// reads are its overrun flag. Every read is bounded; a read past the end
// fails, marks the reader and stops, leaving the record as far as it got.
//
// A move command: code, argument count byte, int32 arguments, string8.
bool ReadMoveCommand(RecordReader& reader, MoveCommand& command);
// A move route: animation speed, move speed, move frequency, move type,
// options, flags (one byte each), int32 command count, the commands. A count
// outside 0 to 65,536 returns false without reading a command and without
// marking the reader (the save loader's overrun flag is untouched).
bool ReadMoveRoute(RecordReader& reader, MoveRoute& route);
// An event command: signed argument count byte (0 to 127), int32 arguments,
// indent byte, signed string count byte (0 to 127), string32 strings, and a
// route byte: from 1 to 127 one move route follows. The arguments and strings
// become exactly the stored counts. Any failure, a negative count or a
// route count out of range included, marks the reader: the file is damaged.
bool ReadEventCommand(RecordReader& reader, EventCommand& command);

// Whether a record fits its format's counts and lengths (above).
bool FitsRecordLimits(const MoveCommand& command);
bool FitsRecordLimits(const MoveRoute& route);
bool FitsRecordLimits(const EventCommand& command);

// The writers append the records read above, in either cursor's image. A
// record beyond the limits cannot be stored: nothing is written, the writer
// is marked refused and the result is false.
bool WriteMoveCommand(RecordWriter& writer, const MoveCommand& command);
bool WriteMoveRoute(RecordWriter& writer, const MoveRoute& route);
bool WriteEventCommand(RecordWriter& writer, const EventCommand& command);

}  // namespace vorn
