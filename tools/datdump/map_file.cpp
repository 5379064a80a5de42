#include <cstdio>
#include <ostream>
#include <string>

#include "game/data/map_file.h"
#include "tools/datdump/dump.h"
#include "tools/datdump/printers.h"

namespace vorn::datdump {
namespace {

const char* const kTriggerNames[] = {"confirm key", "auto-run", "parallel", "hero touch", "event touch"};
const char* const kMoveTypeNames[] = {"none", "custom route", "random", "approach the hero"};

template <size_t N>
const char* NameOf(const char* const (&names)[N], size_t i) {
    return i < N ? names[i] : "unknown";
}

std::string Ints(const std::vector<int32_t>& values) {
    std::string out;
    for (int32_t v : values) out += (out.empty() ? "" : " ") + std::to_string(v);
    return out;
}

std::string Fmt(const char* format, auto... args) {
    char line[256];
    std::snprintf(line, sizeof line, format, args...);
    return line;
}

// Codes 0 to 55 are the route runner's command set; it does nothing for the others.
void PrintRoute(const MoveRoute& route, const std::string& indent, const char* label, std::ostream& out) {
    out << indent << label << "move type " << int(route.moveType) << " (" << NameOf(kMoveTypeNames, route.moveType)
        << "), animation speed " << int(route.animationSpeed) << ", move speed " << int(route.moveSpeed)
        << ", frequency " << int(route.moveFrequency)
        << Fmt(", options %02X, flags %02X%s%s", route.options, route.flags,
               route.flags & kRouteRepeat ? " repeat" : "", route.flags & kRouteSkipBlocked ? " skip-blocked" : "")
        << ", " << route.commands.size() << " commands\n";
    for (size_t i = 0; i < route.commands.size(); ++i) {
        const MoveCommand& c = route.commands[i];
        out << indent << "  " << Fmt("%5zu", i) << ": code " << int(c.code) << (c.code > 55 ? " (no action)" : "");
        if (!c.arguments.empty()) out << " [" << Ints(c.arguments) << "]";
        if (!c.text.empty()) out << " " << Quoted(c.text);
        out << "\n";
    }
}

void PrintCommand(size_t index, const EventCommand& c, std::ostream& out) {
    out << "      " << Fmt("%5zu", index) << " " << std::string(2 * c.indent, ' ') << "<" << int(c.indent) << "> "
        << (c.arguments.empty() ? "(no arguments)" : Ints(c.arguments));
    for (const std::string& s : c.strings) out << " " << Quoted(s);
    out << "\n";
    for (const MoveRoute& r : c.routes) PrintRoute(r, "            ", "route: ", out);
}

void PrintPage(size_t index, const EventPage& page, std::ostream& out) {
    const PageGraphic& g = page.graphic;
    const PageConditions& k = page.conditions;
    out << "  page " << index + 1 << ": graphic " << g.graphicId << " " << Quoted(g.fileName) << ", facing "
        << int(g.facing) << ", pattern " << int(g.pattern) << ", opacity " << int(g.opacity) << ", blend "
        << int(g.blendMode) << "\n";
    out << "    trigger " << int(k.trigger) << " (" << NameOf(kTriggerNames, k.trigger) << ")\n";
    for (size_t i = 0; i < 4; ++i) {
        bool used = k.operators[i] & 1;
        out << Fmt("    condition %zu: operator %02X%s, %d and %d\n", i + 1, k.operators[i],
                   used ? Fmt(" (comparison %d)", k.operators[i] >> 4).c_str() : " (not in use)",
                   k.leftOperands[i], k.rightOperands[i]);
    }
    PrintRoute(page.route, "    ", "move settings: ", out);
    out << "    commands: " << page.commandCount << "\n";
    for (size_t i = 0; i < page.commands.size(); ++i) PrintCommand(i, page.commands[i], out);
    out << "    extra bytes: " << Hex(page.extraBytes) << "\n";
}

}  // namespace

bool PrintMapFile(DataFileCursor& cursor, std::ostream& out) {
    MapData map;
    MapFileInfo info;
    MapFileStatus status = ReadMapRecords(cursor, map, &info);
    if (status == MapFileStatus::Damaged) {
        out << "damaged: a size, count or length the file cannot hold, or a field cut off (stopped at "
            << info.stoppedAt << ")\n";
        return false;
    }
    out << "format number: " << info.formatNumber << "\n";
    if (status == MapFileStatus::NotAMap) {
        out << Fmt("marker: %02X (expected 65: the game refuses the file as not a map)\n", *info.marker);
        return false;
    }
    const MapHeader& h = map.header;
    out << "name: " << Quoted(h.name) << "\ntileset: " << h.tilesetNumber << "\nsize: " << h.width << " x "
        << h.height << " cells\n";
    for (int layer = 0; layer < kTileLayerCount; ++layer) {
        out << "layer " << layer << " (rows y, cells x; - blank):\n";
        for (int32_t y = 0; y < h.height; ++y) {
            out << Fmt("  %4d:", y);
            for (int32_t x = 0; x < h.width; ++x) {
                int32_t cell = map.layers.Cell(layer, x, y);
                out << " " << (cell == kBlankCell ? std::string("-") : std::to_string(cell));
            }
            out << "\n";
        }
    }
    out << "events: " << h.eventCount << " (in ascending ids)\n";
    for (const MapEvent& e : map.events) {
        out << "event " << e.id << " " << Quoted(e.name) << " at (" << e.x << ", " << e.y << "), "
            << e.pageCount << " pages, extra bytes: " << Hex(e.extraBytes) << "\n";
        for (size_t i = 0; i < e.pages.size(); ++i) PrintPage(i, e.pages[i], out);
    }
    out << Fmt("end marker: %02X\n", *info.endMarker);
    return true;
}

}  // namespace vorn::datdump
