#include <cstdio>
#include <ostream>

#include "game/data/game_basic_data.h"
#include "tools/datdump/dump.h"
#include "tools/datdump/printers.h"

namespace vorn::datdump {
namespace {

const char* const kSettingNames[] = {
    "tile size",
    "character directions",
    "random step directions",
    "MIDI use (set to 1 after loading)",
    "frame rate",
    "map event extra picture",
    "MIDI device choice",
    "animation patterns per facing",
    "whole-cell steps",
    "two-row collision",
    "character spacing",
    "text spacing 1",
    "text spacing 2",
    "",
    "font rendering",
    "movement speed 1",
    "movement speed 2",
};
const char* const kStringNames[] = {"title",          "",
                                    "archive key",    "message font 1",
                                    "message font 2", "message font 3",
                                    "message font 4", "hero graphic"};

template <size_t N>
const char* NameOf(const char* const (&names)[N], size_t i) {
    return i < N ? names[i] : "";
}

std::string Named(const char* name) { return *name ? std::string("  ") + name : std::string(); }

}  // namespace

bool PrintGameDat(DataFileCursor& cursor, std::ostream& out) {
    GameBasicData data;
    GameDatLayoutInfo info;
    GameDatStatus status = ReadGameDatRecords(cursor, data, &info);
    GameBasicData normalised = data;
    NormaliseBasicData(normalised);

    char line[256];
    out << "setting bytes: " << info.settingCount << "\n";
    for (int32_t i = 0; i < info.settingCount && static_cast<size_t>(i) < data.settings.size(); ++i) {
        int value = data.settings[static_cast<size_t>(i)];
        std::snprintf(line, sizeof line, "  [%2d] %4d", i, value);
        out << line << Named(NameOf(kSettingNames, static_cast<size_t>(i)));
        if (normalised.settings[static_cast<size_t>(i)] != value)
            out << " (the game uses " << int(normalised.settings[static_cast<size_t>(i)]) << ")";
        out << "\n";
    }
    out << "strings: " << info.stringCount << "\n";
    for (int32_t i = 0; i < info.stringCount && static_cast<size_t>(i) < data.strings.size(); ++i) {
        if (i == kStringArchiveKey) {
            out << "  [ 2] (replaced by the archive key below)\n";
            continue;
        }
        std::snprintf(line, sizeof line, "  [%2d] ", i);
        out << line << Quoted(data.strings[static_cast<size_t>(i)]) << Named(NameOf(kStringNames, static_cast<size_t>(i)))
            << "\n";
    }
    out << "end byte offset: " << info.endOffset << "\n";
    out << "archive key length: " << info.keyLength << "\n";
    out << "16-bit values: " << info.valueCount << "\n";
    for (int32_t i = 0; i < info.valueCount && static_cast<size_t>(i) < data.values.size(); ++i)
        out << "  [" << i << "] " << data.values[static_cast<size_t>(i)] << "\n";
    out << "index lists at " << info.firstListOffset << " and " << info.secondListOffset << "\n";
    if (status == GameDatStatus::Damaged) {
        out << "damaged: a count, length, offset or key index runs outside the file (stopped at "
            << cursor.position() << ")\n";
        return false;
    }
    const std::string& key = data.strings[kStringArchiveKey];
    for (size_t i = 0; i < key.size(); ++i) {
        uint16_t a = static_cast<uint16_t>(info.firstList[i]), b = static_cast<uint16_t>(info.secondList[i]);
        std::snprintf(line, sizeof line, "  key[%zu] = byte at (%u + %u) mod 65536 = %u: %02X\n", i, a, b,
                      static_cast<uint16_t>(a + b), static_cast<uint8_t>(key[i]));
        out << line;
    }
    out << "archive key: " << Quoted(key) << "\n";
    if (info.endByte)
        std::snprintf(line, sizeof line, "end byte: %02X (%s)\n", *info.endByte,
                      status == GameDatStatus::Ok ? "ok" : "expected C2: the game reports the file as damaged");
    else
        std::snprintf(line, sizeof line, "end byte: outside the file (the game reports the file as damaged)\n");
    out << line;
    return status == GameDatStatus::Ok;
}

}  // namespace vorn::datdump
