#include "game/data/common_event.h"

#include <ostream>
#include <string>

#include "tools/datdump/dump.h"
#include "tools/datdump/printers.h"

namespace vorn::datdump {
namespace {

const char* const kStartTypeNames[] = {"call only", "auto-run",
                                       "parallel while the condition holds", "parallel always"};

std::string Strings(const std::vector<std::string>& list) {
    std::string out;
    for (const std::string& s : list) out += (out.empty() ? "" : " ") + Quoted(s);
    return out;
}

void PrintParameters(const CommonEvent& e, std::ostream& out) {
    out << "  parameter names (" << e.parameterNames.size() << "): " << Strings(e.parameterNames)
        << "\n";
    out << "  parameter kinds (" << e.parameterKinds.size() << "): " << Hex(e.parameterKinds)
        << "\n";
    for (size_t i = 0; i < e.parameterChoiceTexts.size(); ++i)
        if (!e.parameterChoiceTexts[i].empty())
            out << "  choice texts " << i << ": " << Strings(e.parameterChoiceTexts[i]) << "\n";
    for (size_t i = 0; i < e.parameterChoiceValues.size(); ++i)
        if (!e.parameterChoiceValues[i].empty())
            out << "  choice values " << i << ": " << Ints(e.parameterChoiceValues[i]) << "\n";
    out << "  parameter defaults (" << e.parameterDefaults.size()
        << "): " << Ints(e.parameterDefaults) << "\n";
}

}  // namespace

bool PrintCommonEventFile(DataFileCursor& cursor, std::ostream& out) {
    CommonEventTable table;
    CommonEventFileInfo info;
    CommonEventFileStatus status = ReadCommonEventRecords(cursor, table, &info);
    if (info.openingMarker) {
        out << Fmt("opening marker: %02X%s\n", *info.openingMarker,
                   status == CommonEventFileStatus::WrongOpeningMarker
                       ? " (expected 8F: the game reads nothing)"
                       : "");
    }
    if (status == CommonEventFileStatus::WrongOpeningMarker) return false;
    if (status == CommonEventFileStatus::Damaged) {
        out << "damaged: a count or length the file cannot hold, or a field cut off (stopped at "
            << info.stoppedAt << ")\n";
        return false;
    }
    out << "common events: " << info.count << "\n";
    for (size_t i = 0; i < table.events.size(); ++i) {
        const CommonEvent& e = table.events[i];
        const CommonEventRecordInfo& r = info.records[i];
        out << "common event " << i << " " << Quoted(e.name) << "\n";
        out << Fmt("  trigger %02X: start type %d (%s), comparison %d\n", e.trigger, e.startType(),
                   NameOf(kStartTypeNames, e.startType()), e.conditionOperator());
        out << "  condition: " << e.conditionVariable << " and " << e.conditionValue << "\n";
        out << "  setting bytes: " << int(e.settingByte1) << " " << int(e.settingByte2) << "\n";
        out << "  commands: " << e.commands.size() << "\n";
        for (size_t c = 0; c < e.commands.size(); ++c) PrintEventCommand(c, e.commands[c], out);
        out << "  extra bytes: " << Hex(e.extraBytes) << ", extra text " << Quoted(e.extraText)
            << "\n";
        out << Fmt("  format byte: %02X (%s)\n", r.formatByte,
                   r.formatByte == kCommonEventNoParameters ? "no parameter block"
                   : r.WrongFormatByte()
                       ? "expected 8E or 8F: the game reports it and reads the parameter block"
                       : "parameter block");
        if (r.formatByte == kCommonEventNoParameters) continue;
        PrintParameters(e, out);
        out << Fmt("  end byte: %02X%s\n", *r.endByte,
                   r.WrongEndByte() ? " (expected 8F: the game reports it)" : "");
    }
    out << Fmt("closing marker: %02X%s\n", *info.closingMarker,
               status == CommonEventFileStatus::Ok
                   ? ""
                   : " (expected 8F: the game refuses the file unchecked)");
    return status == CommonEventFileStatus::Ok;
}

}  // namespace vorn::datdump
