/*
 * Reads and writes event commands, move routes and move commands, each nested in the one before.
 * The public readers wrap the RecordReader in a RecordSpan and pass it to the map_io functions,
 * which hand the same span down to the nested records. The public writers check the whole record
 * against its limits first and only then append bytes, so the Put helpers need no checks of their
 * own. Reader and writer must keep the same field order, since nothing in the records names a
 * field.
 */
#include "game/data/event_command.h"

#include <algorithm>

#include "game/data/map_record_span.h"

namespace vorn {

namespace map_io {
namespace {

// Indent, strings and route: what follows an event command's arguments.
bool ReadEventCommandTail(RecordSpan& span, EventCommand& command) {
    // Both counts are signed bytes, so a stored 0x80 or above arrives as a negative number.
    int8_t stringCount, routeCount;
    if (!span.U8(command.indent) || !span.I8(stringCount)) return false;
    if (stringCount < 0) {
        span.Fail();
        return false;
    }
    command.strings.resize(static_cast<size_t>(stringCount));
    for (std::string& s : command.strings)
        if (!span.String32(s)) return false;
    if (!span.I8(routeCount)) return false;
    // Any count from 1 up stands for the one route a command can hold.
    if (routeCount >= 1) {
        command.routes.resize(1);
        // ReadMoveRouteFrom can return false without marking the span, so the mark is set here for
        // that case.
        if (!ReadMoveRouteFrom(span, command.routes.front())) {
            span.Fail();  // in a data file an impossible route count is damage
            return false;
        }
    }
    return true;
}

// Marks the span itself on a negative count. Callers can therefore just return false, and may size
// a list from the count without a further check.
bool ReadArgumentCount(RecordSpan& span, size_t& count) {
    int8_t stored;
    if (!span.I8(stored)) return false;
    if (stored < 0) {
        span.Fail();
        return false;
    }
    count = static_cast<size_t>(stored);
    return true;
}

}  // namespace

bool ReadMoveCommandFrom(RecordSpan& span, MoveCommand& command) {
    // Unsigned, unlike an event command's count: 200 means 200 arguments, so no value has to be
    // refused.
    uint8_t count;
    if (!span.U8(command.code) || !span.U8(count)) return false;
    command.arguments.resize(count);
    return span.I32s(command.arguments) && span.String8(command.text);
}

bool ReadMoveRouteFrom(RecordSpan& span, MoveRoute& route) {
    uint8_t settings[6];
    int32_t count;
    if (!span.Bytes(settings) || !span.I32(count)) return false;
    // The stored order is not the order of the struct's members: the move type comes first in
    // MoveRoute but fourth in the record.
    route.animationSpeed = settings[0];
    route.moveSpeed = settings[1];
    route.moveFrequency = settings[2];
    route.moveType = settings[3];
    route.options = settings[4];
    route.flags = settings[5];
    // The negative test comes first because the cast would make -1 a huge size. This return leaves
    // the span unmarked, and ReadEventCommandTail relies on being able to add the mark itself.
    if (count < 0 || static_cast<size_t>(count) > kMaxMoveRouteCommands) return false;
    // Asked before the resize, so that memory is not taken for commands the remaining bytes cannot
    // hold.
    if (!span.Fits(count, kMinMoveCommandBytes)) return false;
    route.commands.resize(static_cast<size_t>(count));
    for (MoveCommand& command : route.commands)
        if (!ReadMoveCommandFrom(span, command)) return false;
    return true;
}

bool ReadEventCommandFrom(RecordSpan& span, EventCommand& command) {
    size_t count;
    if (!ReadArgumentCount(span, count)) return false;
    // Replaces the single 0 a new command starts with. A stored count of 0 leaves the list empty,
    // and code() then gives 0.
    command.arguments.resize(count);
    return span.I32s(command.arguments) && ReadEventCommandTail(span, command);
}

bool AppendEventCommandFrom(RecordSpan& span, std::vector<EventCommand>& list) {
    // Built straight from its stored arguments: no blank argument list made
    // and thrown away for each of a map's many commands.
    size_t count;
    if (!ReadArgumentCount(span, count)) return false;
    std::vector<int32_t> arguments(count);
    if (!span.I32s(arguments)) return false;
    // The command joins the list only once its arguments are read, so a failure above leaves the
    // list as it was. A failure in the tail leaves the part-read command as its last entry. The
    // reference stays valid because nothing else is appended while it is in use.
    EventCommand& command = list.emplace_back(std::move(arguments));
    return ReadEventCommandTail(span, command);
}

}  // namespace map_io

bool ReadMoveCommand(RecordReader& reader, MoveCommand& command) {
    map_io::RecordSpan span(reader);
    return map_io::ReadMoveCommandFrom(span, command);
}

bool ReadMoveRoute(RecordReader& reader, MoveRoute& route) {
    map_io::RecordSpan span(reader);
    return map_io::ReadMoveRouteFrom(span, route);
}

bool ReadEventCommand(RecordReader& reader, EventCommand& command) {
    map_io::RecordSpan span(reader);
    return map_io::ReadEventCommandFrom(span, command);
}

bool FitsRecordLimits(const MoveCommand& command) {
    return command.arguments.size() <= kMaxMoveCommandArguments && command.text.size() <= kMaxMoveCommandText;
}

// Descends into the commands, so one call on the outermost record covers everything nested in it.
bool FitsRecordLimits(const MoveRoute& route) {
    return route.commands.size() <= kMaxMoveRouteCommands &&
           std::all_of(route.commands.begin(), route.commands.end(),
                       [](const MoveCommand& c) { return FitsRecordLimits(c); });
}

bool FitsRecordLimits(const EventCommand& command) {
    return command.arguments.size() <= kMaxEventCommandArguments &&
           command.strings.size() <= kMaxEventCommandStrings && command.routes.size() <= kMaxEventCommandRoutes &&
           std::all_of(command.routes.begin(), command.routes.end(),
                       [](const MoveRoute& r) { return FitsRecordLimits(r); });
}

namespace {

// The caller must have checked the limits: the count is cut to one byte, so 300 arguments would be
// stored as 44 and the rest of the record misread.
void PutMoveCommand(RecordWriter& writer, const MoveCommand& command) {
    writer.WriteUint8(command.code);
    writer.WriteUint8(static_cast<uint8_t>(command.arguments.size()));
    map_io::WriteInt32s(writer, command.arguments.data(), command.arguments.size());
    writer.WriteString8(command.text);
}

void PutMoveRoute(RecordWriter& writer, const MoveRoute& route) {
    // Same order as the settings array in ReadMoveRouteFrom; the two must change together.
    const uint8_t settings[6] = {route.animationSpeed, route.moveSpeed, route.moveFrequency,
                                 route.moveType,       route.options,   route.flags};
    writer.WriteBytes(settings, sizeof settings);
    writer.WriteInt32(static_cast<int32_t>(route.commands.size()));
    for (const MoveCommand& command : route.commands) PutMoveCommand(writer, command);
}

}  // namespace

bool WriteMoveCommand(RecordWriter& writer, const MoveCommand& command) {
    // Tested before the first byte goes out, so a refused record leaves no partial bytes in the
    // image.
    if (!FitsRecordLimits(command)) {
        writer.Refuse();
        return false;
    }
    PutMoveCommand(writer, command);
    return true;
}

bool WriteMoveRoute(RecordWriter& writer, const MoveRoute& route) {
    if (!FitsRecordLimits(route)) {
        writer.Refuse();
        return false;
    }
    PutMoveRoute(writer, route);
    return true;
}

bool WriteEventCommand(RecordWriter& writer, const EventCommand& command) {
    if (!FitsRecordLimits(command)) {
        writer.Refuse();
        return false;
    }
    // The limit of 127 keeps this cast from going negative: 128 would be stored as -128, which the
    // reader takes for damage.
    writer.WriteInt8(static_cast<int8_t>(command.arguments.size()));
    map_io::WriteInt32s(writer, command.arguments.data(), command.arguments.size());
    writer.WriteUint8(command.indent);
    writer.WriteInt8(static_cast<int8_t>(command.strings.size()));
    for (const std::string& s : command.strings) writer.WriteString32(s);
    writer.WriteUint8(static_cast<uint8_t>(command.routes.size()));
    // The routes were checked along with the command, so they are put directly instead of through
    // WriteMoveRoute.
    for (const MoveRoute& route : command.routes) PutMoveRoute(writer, route);
    return true;
}

}  // namespace vorn
