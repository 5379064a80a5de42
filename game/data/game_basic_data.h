// The basic data of a game, read from "Game.dat": setting bytes, strings
// (the title first) and a list of 16-bit values, and the archive key string
// the reader assembles from bytes of the file.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/data/data_file.h"

namespace vorn {

// Indices of the setting bytes the program reads.
enum BasicSetting : size_t {
    kSettingTileSize = 0,             // 32, or 16 with a display scale of 2
    kSettingCharacterDirections = 1,  // 8: eight-direction sprite sheets
    kSettingRandomStepDirections = 2, // 8: random steps among eight directions, else four
    kSettingMidiUse = 3,              // 1: the game uses MIDI music (set after every load)
    kSettingFrameRate = 4,            // frames per second, a divisor of 60
    kSettingEventExtraPicture = 5,
    kSettingMidiDevice = 6,           // 0: device -1, else -1000
    kSettingAnimationPatterns = 7,    // 3 or 5 per facing
    kSettingWholeCellSteps = 8,
    kSettingTwoRowCollision = 9,
    kSettingCharacterSpacing = 10,
    kSettingTextSpacing1 = 11,
    kSettingTextSpacing2 = 12,
    kSettingFontRendering = 14,
    kSettingMoveSpeed1 = 15,          // quarters of a step, 4 = normal
    kSettingMoveSpeed2 = 16,
};

// Indices of the strings.
enum BasicString : size_t {
    kStringTitle = 0,
    kStringArchiveKey = 2,    // built by the reader, never stored whole in the file
    kStringMessageFont0 = 3,  // 3 to 6: the four message font names
    kStringHeroGraphic = 7,
};

struct GameBasicData {
    std::vector<int8_t> settings;      // 18 after construction; a file may make it longer
    std::vector<int16_t> values;       // 1 after construction; read by nothing after loading
    std::vector<std::string> strings;  // 8 after construction (CP932)

    // The defaults a file overwrites where it has entries.
    GameBasicData();

    // 0 and "" for indices beyond the lists.
    int Setting(size_t index) const;
    const std::string& String(size_t index) const;
};

// The run's one basic data record, made on first use and never rebuilt.
GameBasicData& BasicData();

// The values the rest of the program may rely on: a tile size of 16 or 32
// (anything else becomes 32) and a frame rate that divides 60 (anything else
// becomes 60), so every tick is a whole number of frames. What was changed,
// as a note for the log ("" when nothing was).
std::string NormaliseBasicData(GameBasicData& data);

enum class GameDatStatus {
    Ok,
    WrongEndByte,  // read completely; the end byte is not 0xC2 (or its offset is outside the file)
    Damaged,       // a field, count, offset or key index runs outside the file
};

// The file's layout as found, for inspection.
struct GameDatLayoutInfo {
    std::array<uint8_t, 3> seeds{};
    std::array<uint8_t, 3> checkBytes{};  // never compared for this file
    int32_t settingCount = 0;
    int32_t stringCount = 0;
    int32_t endOffset = 0;
    int32_t keyLength = 0;
    int32_t valueCount = 0;
    int32_t firstListOffset = 0;
    int32_t secondListOffset = 0;
    std::vector<int16_t> firstList, secondList;
    std::optional<uint8_t> endByte;
};

inline constexpr uint8_t kGameDatEndByte = 0xC2;

// Reads the bytes of a whole "Game.dat" into `data`, overwriting the entries
// the file holds. Reports nothing; on Damaged, `data` is left part-read.
GameDatStatus ParseGameDat(std::vector<uint8_t> file, GameBasicData& data, GameDatLayoutInfo* info = nullptr);
// The same over a cursor opened with kGameDatLayout.
GameDatStatus ReadGameDatRecords(DataFileCursor& cursor, GameBasicData& data, GameDatLayoutInfo* info = nullptr);

// Reads "Game.dat" (by the name given, through the media library's file
// functions) into BasicData(). Missing: the message box "基本情報データ %s
// がありません" and false. Damaged: the error box "基本情報データ Game.dat
// が破損しています" and false, BasicData() untouched. A wrong end byte: the
// same error box, and the data as read. On success the MIDI-use byte is set
// to 1 and the record normalised.
bool LoadGameDat(const std::string& fileName);

// The bytes of a "Game.dat" holding `data`, the archive key string (string 2)
// stored as index pairs into bytes of the file. nullopt when the key's bytes
// cannot all be placed below offset 65536.
std::optional<std::vector<uint8_t>> WriteGameDat(const GameBasicData& data,
                                                 SeedSource& seeds = CurrentSeedSource());

}  // namespace vorn
