#include <ostream>
#include <string>

#include "tools/datdump/dump.h"

namespace vorn::datdump {
namespace {
const char* const kMoveTypeNames[] = {"none", "custom route", "random", "approach the hero"};
}  // namespace

std::string Ints(std::span<const int32_t> values) {
    std::string out;
    for (int32_t v : values) out += (out.empty() ? "" : " ") + std::to_string(v);
    return out;
}

// Codes 0 to 55 are the route runner's command set; it does nothing for the others.
void PrintMoveRoute(const MoveRoute& route, const std::string& indent, const char* label,
                    std::ostream& out) {
    out << indent << label << "move type " << int(route.moveType) << " ("
        << NameOf(kMoveTypeNames, route.moveType) << "), animation speed "
        << int(route.animationSpeed) << ", move speed " << int(route.moveSpeed) << ", frequency "
        << int(route.moveFrequency)
        << Fmt(", options %02X, flags %02X%s%s", route.options, route.flags,
               route.flags & kRouteRepeat ? " repeat" : "",
               route.flags & kRouteSkipBlocked ? " skip-blocked" : "")
        << ", " << route.commands.size() << " commands\n";
    for (size_t i = 0; i < route.commands.size(); ++i) {
        const MoveCommand& c = route.commands[i];
        out << indent << "  " << Fmt("%5zu", i) << ": code " << int(c.code)
            << (c.code > 55 ? " (no action)" : "");
        if (!c.arguments.empty()) out << " [" << Ints(c.arguments) << "]";
        if (!c.text.empty()) out << " " << Quoted(c.text);
        out << "\n";
    }
}

void PrintEventCommand(size_t index, const EventCommand& c, std::ostream& out) {
    out << "      " << Fmt("%5zu", index) << " " << std::string(2 * c.indent, ' ') << "<"
        << int(c.indent) << "> " << (c.arguments.empty() ? "(no arguments)" : Ints(c.arguments));
    for (const std::string& s : c.strings) out << " " << Quoted(s);
    out << "\n";
    for (const MoveRoute& r : c.routes) PrintMoveRoute(r, "            ", "route: ", out);
}

}  // namespace vorn::datdump
