// The rows of the sound entries (system database types 1, 2 and 3) and the
// small rules the channels apply to them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorn {

// Rows of the kind's type; 0 when it has none.
int32_t SoundEntryCount(int kind);
bool SoundEntryExists(int kind, int32_t id);
// Column 0; "" for a row that does not exist.
std::string SoundEntryName(int kind, int32_t id);
// Integer columns 1 to 3; 0 for a row or column that does not exist.
int32_t SoundEntryColumn(int kind, int32_t id, int column);

// "SEandBGM": BGM and BGS sound at 2 and 3, effects at 1 and 3.
bool MusicAllowed();
bool EffectsAllowed();

// An MP3 file: it starts with FF FB, FF F3 or "ID3".
bool LooksLikeMp3(const std::vector<uint8_t>& bytes);

// hz x percent / 100, held inside the int range; -1 when hz is unknown.
int ScaledFrequency(int hz, int32_t percent);
// The MIDI tempo depth of a speed in percent: 0 at 100.
int32_t MidiTempoDepth(int32_t speed);

}  // namespace vorn
