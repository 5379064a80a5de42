// One character drawn from its sheet in the graphic cache: the sheet layout
// chosen by the file name, the cell by facing, pattern and movement, placed
// by the character's screen position, the shake and the zoom, with its
// opacity and blend, translucent over translucent tiles, with its flash and
// an optional shadow.
#pragma once

#include <cstdint>
#include <string>

namespace vorn {

class Character;

// Which character a sprite draws, named by kind and index and looked up at
// every drawing (the lists it names may be rebuilt).
struct CharacterRef {
    enum class Kind { None, Hero, Follower, Event };
    Kind kind = Kind::None;
    int32_t index = 0;

    // Null when the character does not exist now.
    Character* Resolve() const;
};

enum SheetKind : int32_t { kSheetSingle = -1, kSheetNormal = 0, kSheetT = 1, kSheetTX = 2 };

// The layout a sheet file name asks for, and its cells per row.
struct SheetLayout {
    int32_t kind = kSheetNormal;
    int32_t columns = 0;
};
SheetLayout SheetLayoutOf(const std::string& fileName, int32_t patterns, bool eightDirections);

// The cells (1 = first) of a facing and pattern; moving only matters for
// "T" and "TX" sheets.
struct SpriteCells {
    int32_t cell = 0, shadowCell = 0;
};
SpriteCells SelectSpriteCells(int32_t kind, int32_t columns, int32_t shadowColumns,
                              int32_t patterns, bool eightDirections, int32_t facing,
                              int32_t pattern, bool moved);

class CharacterSprite {
  public:
    CharacterSprite() = default;
    // Binds the character and sets its sheet up (drawing it once).
    explicit CharacterSprite(CharacterRef ref);

    // Sets the sheet up when needed and draws the character.
    void DrawCharacterSprite();

    int32_t graphic = -1;
    int32_t cell = 0;
    int32_t shadowCell = 0;
    int32_t shadowGraphic = -1;
    CharacterRef character;
    int32_t screenX = 0, screenY = 0;
    int32_t priorityBoost = 0;
    int32_t screenBaseY = 0;
    int32_t opacity = 255, blend = 0;
    int32_t lastGraphicId = -1;
    int32_t anchorX = 0, anchorY = 0;
    int32_t shadowAnchorX = 0, shadowAnchorY = 0;
    std::string fileName;
    uint8_t loadFailed = 0;
    int32_t cellWidth = 0, cellHeight = 0;
    int32_t kind = kSheetNormal;
    int32_t columns = 6;
    int32_t shadowColumns = 0;

  private:
    // False when the sprite must not draw (a failed load).
    bool SetUpSheet(Character& c, bool& sheetNew);
    void SetUpShadow(Character& c, bool sheetNew);
    void DrawAt(const Character& c, bool translucent);
};

// The animation patterns per facing (setting byte 7): 3 or 5.
int32_t PatternCount();

}  // namespace vorn
