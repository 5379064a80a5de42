// "game.txt": the settings bytes and strings of "Game.dat".
#include <algorithm>

#include "tools/mkgame/sources.h"

namespace vorn::mkgame {
namespace {

// Setting bytes and strings by name, and their index.
struct Named {
    const char* name;
    size_t index;
};
// These names are compared with the first word of a line before the general keywords are tried, so
// an entry called "setting", "string" or "font" would hide that keyword. A new entry needs no
// other change to be accepted.
const Named kSettings[] = {
    {"tile-size", kSettingTileSize},
    {"character-directions", kSettingCharacterDirections},
    {"random-step-directions", kSettingRandomStepDirections},
    {"frame-rate", kSettingFrameRate},
    {"uses-midi", kSettingMidiUse},
    {"midi-device", kSettingMidiDevice},
    {"event-shadows", kSettingEventExtraPicture},
    {"animation-patterns", kSettingAnimationPatterns},
    {"whole-cell-steps", kSettingWholeCellSteps},
    {"two-row-collision", kSettingTwoRowCollision},
    {"character-spacing", kSettingCharacterSpacing},
    {"message-line-spacing", kSettingTextSpacing1},
    {"choice-line-spacing", kSettingTextSpacing2},
    {"font-rendering", kSettingFontRendering},
    {"event-move-speed", kSettingMoveSpeed1},
    {"hero-move-speed", kSettingMoveSpeed2},
};

const Named kStrings[] = {
    {"title", kStringTitle},
    {"archive-key", kStringArchiveKey},
    {"hero", kStringHeroGraphic},
};

// valueAt is the word that holds the value: 1 after a setting's own name, 2 after "setting INDEX".
void SetSetting(GameBasicData& data, size_t index, const Statement& s, size_t valueAt) {
    int32_t value = s.Int(valueAt);
    // The byte is stored signed, so a byte of 200 has to be written as -56.
    if (value < -128 || value > 127) s.Fail("a setting byte is -128 to 127");
    if (index >= 256) s.Fail("setting index out of range");
    // The list grows when needed and does not shrink, so settings may come in any order; entries
    // skipped on the way are zero.
    if (data.settings.size() <= index) data.settings.resize(index + 1);
    data.settings[index] = static_cast<int8_t>(value);
}

// Works like SetSetting, with the text converted by Cp932; entries skipped by the growth are empty
// strings.
void SetString(GameBasicData& data, size_t index, const Statement& s, size_t valueAt) {
    if (index >= 256) s.Fail("string index out of range");
    if (data.strings.size() <= index) data.strings.resize(index + 1);
    data.strings[index] = s.Cp932(valueAt);
}

}  // namespace

// Applies the lines in order, each writing straight into its slot. A named line and a numbered one
// can reach the same slot, and then the later one wins.
GameBasicData BuildBasicData(const std::vector<Statement>& source) {
    GameBasicData data;
    for (const Statement& s : source) {
        const std::string& k = s.keyword();
        // Set by a match in either table, so a named line skips the general keywords and does not
        // end in the unknown-setting failure.
        bool done = false;
        for (const Named& n : kSettings)
            if (k == n.name) {
                s.Expect(2, "NAME VALUE");
                SetSetting(data, n.index, s, 1);
                done = true;
            }
        for (const Named& n : kStrings)
            if (k == n.name) {
                s.Expect(2, "NAME \"TEXT\"");
                SetString(data, n.index, s, 1);
                done = true;
            }
        if (done) continue;
        if (k == "setting") {
            s.Expect(3, "setting INDEX VALUE");
            SetSetting(data, static_cast<size_t>(std::max(s.Int(1), 0)), s, 2);
        } else if (k == "string") {
            s.Expect(3, "string INDEX \"TEXT\"");
            SetString(data, static_cast<size_t>(std::max(s.Int(1), 0)), s, 2);
        } else if (k == "font") {
            s.Expect(3, "font 0..3 \"FACE\"");
            int32_t n = s.Int(1);
            if (n < 0 || n > 3) s.Fail("message fonts are 0 to 3");
            // The four message fonts take consecutive string slots: font 2 goes to
            // kStringMessageFont0 + 2. The range check above keeps the line from reaching other
            // strings.
            SetString(data, kStringMessageFont0 + static_cast<size_t>(n), s, 2);
        } else {
            s.Fail("unknown setting: " + k);
        }
    }
    return data;
}

}  // namespace vorn::mkgame
