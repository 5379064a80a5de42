// A database: the tables of its ".dat" and, when it lies beside it, the
// definitions of its ".project", read in the format the ".dat" names.
#include <cstdio>
#include <optional>
#include <span>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "game/data/data_file.h"
#include "game/data/database.h"
#include "game/data/database_files.h"
#include "platform/fs/fs.h"
#include "platform/fs/whole_file.h"
#include "platform/text/text.h"
#include "tools/datdump/dump.h"
#include "tools/datdump/printers.h"

namespace vorn::datdump {
namespace {

std::string HexByte(int32_t byte) {
    char two[4];
    std::snprintf(two, sizeof two, "%02X", static_cast<unsigned>(byte) & 0xFF);
    return two;
}

const char* KindName(int32_t descriptor) {
    switch (DbColumnKind(descriptor)) {
        case kDbKindInt: return "integer";
        case kDbKindString: return "string";
        default: return "no such kind";
    }
}

std::string LeadText(int32_t lead) {
    if (lead >= 0) return "lead " + std::to_string(lead) + " (the column count)";
    if (lead == -1) return "lead -1 (marker -1, column count next)";
    return "lead " + std::to_string(lead) + " (marker, data-name mode and column count next)";
}

template <typename T>
const T* At(const std::vector<T>& list, size_t i) {
    return i < list.size() ? &list[i] : nullptr;
}

void PrintType(const Database& db, size_t t, std::optional<int32_t> lead, std::ostream& out) {
    const DbTypeData& type = db.types[t];
    const DbTypeDef* def = At(db.definitions, t);
    const int32_t number = static_cast<int32_t>(t);
    out << "type " << t;
    if (def) out << " " << Quoted(def->name);
    out << "\n";
    if (lead) out << "  " << LeadText(*lead) << "\n";
    out << "  marker " << type.formatMarker << ", data-name mode " << type.dataNameMode << "\n";
    if (def && !def->memo.empty()) out << "  memo " << Quoted(def->memo) << "\n";
    out << "  contents: " << type.columns.size() << "\n";
    for (size_t c = 0; c < type.columns.size(); ++c) {
        const int32_t descriptor = type.columns[c];
        out << "    [" << c << "] " << descriptor << " " << KindName(descriptor) << " slot "
            << DbColumnSlot(descriptor);
        if (def && At(def->contentNames, c)) out << " " << Quoted(def->contentNames[c]);
        if (def && DbColumnKind(descriptor) == kDbKindInt && At(def->contentDefaults, c))
            out << " default " << def->contentDefaults[c];
        out << "\n";
    }
    out << "  data: " << type.rows.size() << "\n";
    for (size_t d = 0; d < type.rows.size(); ++d) {
        out << "    [" << d << "]";
        if (def) out << " " << Quoted(db.GetDbDataName(number, static_cast<int32_t>(d))) << ":";
        const DbDataRow& row = type.rows[d];
        const char* separator = " ";
        for (size_t c = 0; c < type.columns.size(); ++c) {
            const int32_t slot = DbColumnSlot(type.columns[c]);
            const int32_t kind = DbColumnKind(type.columns[c]);
            out << separator;
            separator = ", ";
            if (kind == kDbKindInt && slot >= 0 && At(row.integers, static_cast<size_t>(slot)))
                out << row.integers[static_cast<size_t>(slot)];
            else if (kind == kDbKindString && slot >= 0 && At(row.strings, static_cast<size_t>(slot)))
                out << Quoted(row.strings[static_cast<size_t>(slot)]);
            else
                out << "(none)";
        }
        out << "\n";
    }
}

// The settings and lists the game keeps but never reads, where they hold anything.
void PrintDefinitionExtras(const DbTypeDef& def, size_t t, std::ostream& out) {
    size_t used = def.contentSettings.size();
    while (used > 0 && def.contentSettings[used - 1] == 0) --used;
    if (used > 0)
        out << "  type " << t << " setting bytes 0 to " << used - 1 << ": "
            << Hex(std::span(def.contentSettings.data(), used)) << "\n";
    for (size_t c = 0; c < def.contentNames.size(); ++c) {
        if (const std::string* s = At(def.contentStrings, c); s && !s->empty())
            out << "  type " << t << " content " << c << " string " << Quoted(*s) << "\n";
        if (const auto* list = At(def.contentStringLists, c); list && !list->empty()) {
            out << "  type " << t << " content " << c << " string list:";
            for (const std::string& s : *list) out << " " << Quoted(s);
            out << "\n";
        }
        if (const auto* list = At(def.contentIntLists, c); list && !list->empty()) {
            out << "  type " << t << " content " << c << " integer list:";
            for (int32_t v : *list) out << " " << v;
            out << "\n";
        }
    }
}

}  // namespace

bool PrintDatabase(DataFileCursor& cursor, std::ostream& out) {
    Database db;
    DbDatInfo info;
    DbDatStatus status = ReadDbDat(cursor, db.types, db.formatVersion, &info);
    if (status == DbDatStatus::WrongVersion) {
        std::optional<uint8_t> byte = cursor.ByteAt(static_cast<int64_t>(cursor.position()) - 1);
        out << "version byte: " << (byte ? HexByte(*byte) : "?")
            << " (neither C0 nor C1: the game abandons the file without a word)\n";
        return false;
    }
    out << "version byte: " << HexByte(db.formatVersion) << "\n";

    // The definitions beside the file, in its format.
    std::string path = cursor.displayName();
    if (path.size() >= 4 && fs::UpperAscii(path.substr(path.size() - 4)) == ".DAT") path.resize(path.size() - 4);
    path += ".project";
    fs::WholeFile project = fs::ReadWholeFile(path, kMaxDataFileSize);
    const bool projectFound = project.status != fs::WholeStatus::kUnreadable;
    bool projectRead = false;
    if (project.status == fs::WholeStatus::kWhole) {
        RecordReader reader(std::move(project.bytes));
        projectRead = ReadDbProject(reader, db.formatVersion, db.definitions);
    }

    out << "types: " << info.typeCount << "\n";
    for (size_t t = 0; t < db.types.size(); ++t)
        PrintType(db, t, t < info.leads.size() ? std::optional(info.leads[t]) : std::nullopt, out);
    if (status == DbDatStatus::Damaged) {
        out << "damaged: a count or length runs past the end of the file (stopped at " << cursor.position()
            << "; the game reports the file as damaged)\n";
        return false;
    }
    out << "closing version byte: " << HexByte(info.closingVersion)
        << (status == DbDatStatus::Ok ? " (ok)\n" : " (no version: the game reports the file as damaged)\n");

    const std::string shown = fs::ShownPath(path);
    if (!projectFound) {
        out << "definitions: " << shown << " not found (the game ends with its missing-file notice)\n";
    } else if (project.status == fs::WholeStatus::kOverCap) {
        out << "damaged: definitions " << shown << ": " << fs::OverCapReason(project.size, project.cap)
            << " (the game reports the database as damaged)\n";
        return false;
    } else {
        out << "definitions: " << shown << " in format " << HexByte(db.formatVersion) << ": "
            << db.definitions.size() << " read\n";
        if (db.formatVersion == kDbFormatC1)
            for (size_t t = 0; t < db.definitions.size(); ++t) PrintDefinitionExtras(db.definitions[t], t, out);
        if (!projectRead) out << "damaged: the definitions run past the end or beyond their counts\n";
    }
    return status == DbDatStatus::Ok;
}

}  // namespace vorn::datdump
