/*
 * Looks up rows of the three sound entry tables and applies small rules to playback settings and
 * sound data. Kinds 0 to 2 map to database types 1 to 3. Name and column lookups go through
 * SoundEntryExists, which rests on SoundEntryCount, so a bad kind or id ends in an empty name or 0
 * without a value being read.
 */
#include "game/sound/sound_entry.h"

#include <algorithm>

#include "game/core/game_ini.h"
#include "game/data/database.h"

namespace vorn {

int32_t SoundEntryCount(int kind) {
    if (kind < 0 || kind > 2) return 0;
    return std::max(SystemDatabase().GetDbDataCount(kind + 1), 0);
}

bool SoundEntryExists(int kind, int32_t id) { return id >= 0 && id < SoundEntryCount(kind); }

std::string SoundEntryName(int kind, int32_t id) {
    if (!SoundEntryExists(kind, id) || SystemDatabase().GetDbContentCount(kind + 1) < 1) return {};
    std::string name = SystemDatabase().GetDbStringValue(kind + 1, id, 0);
    return name == kDbErrorText ? std::string() : name;
}

int32_t SoundEntryColumn(int kind, int32_t id, int column) {
    if (!SoundEntryExists(kind, id) || column >= SystemDatabase().GetDbContentCount(kind + 1)) return 0;
    return SystemDatabase().GetDbIntValue(kind + 1, id, column);
}

bool MusicAllowed() { return SEandBGM == 2 || SEandBGM == 3; }
bool EffectsAllowed() { return SEandBGM == 1 || SEandBGM == 3; }

bool LooksLikeMp3(const std::vector<uint8_t>& b) {
    if (b.size() >= 2 && b[0] == 0xFF && (b[1] == 0xFB || b[1] == 0xF3)) return true;
    return b.size() >= 3 && b[0] == 'I' && b[1] == 'D' && b[2] == '3';
}

int ScaledFrequency(int hz, int32_t percent) {
    if (hz <= 0) return -1;
    // The product is taken in 64 bits so it cannot overflow; 44100 at 150 gives 66150, and 0
    // percent gives 1.
    return int(std::clamp<int64_t>(int64_t(hz) * percent / 100, 1, INT32_MAX));
}

int32_t MidiTempoDepth(int32_t speed) {
    // Slowing weighs four times as much as speeding up: 150 gives 25, 50 gives -100.
    if (speed >= 100) return (speed - 100) / 2;
    return int32_t(std::max<int64_t>(2 * int64_t(speed) - 200, INT32_MIN));
}

}  // namespace vorn
