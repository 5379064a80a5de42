/*
 * Turns a character's graphic settings into a sheet, a cell and a screen position, then hands the
 * result to DrawAt. Each drawing looks the character up afresh, refreshes the sheet if its id,
 * file or the tileset changed, refreshes the shadow, picks the cells and copies position, opacity
 * and blend. The order matters: the sheet sets the column count and kind that the cell choice
 * reads, and the shadow step sets the shadow's column count. State is shared both ways, since the
 * cell size and applied shadow number are written back to the character.
 */
#include "game/map/character_sprite.h"

#include <algorithm>

#include "game/core/base_utils.h"
#include "game/core/run_values.h"
#include "game/core/system_state.h"
#include "game/data/database.h"
#include "game/data/game_basic_data.h"
#include "game/map/current_map.h"
#include "game/map/graphic_cache.h"
#include "game/map/graphic_media.h"
#include "game/map/hero.h"
#include "game/map/saturate.h"

namespace vorn {

// A negative index gives null for every kind, the hero included; otherwise the hero ignores the
// index. The pointer goes into a live list, so use it at once and do not keep it across anything
// that may rebuild that list.
Character* CharacterRef::Resolve() const {
    if (index < 0) return nullptr;
    const size_t i = static_cast<size_t>(index);
    switch (kind) {
        case Kind::Hero:
            return &CurrentHero();
        case Kind::Follower: {
            auto& followers = CurrentHero().followers;
            return i < followers.size() ? &followers[i] : nullptr;
        }
        case Kind::Event: {
            auto& events = TheCurrentMap().liveEvents;
            return i < events.size() ? &events[i] : nullptr;
        }
        case Kind::None:
            break;
    }
    return nullptr;
}

int32_t PatternCount() {
    // Any setting but 5 counts as 3, so callers can size sheets from this without checking it.
    return BasicData().Setting(kSettingAnimationPatterns) == 5 ? 5 : 3;
}

namespace {

// The position of the first of two spellings of a marker, npos for none.
size_t FindMarker(const std::string& name, const char* lower, const char* upper) {
    const size_t at = name.find(lower);
    return at != std::string::npos ? at : name.find(upper);
}

}  // namespace

// Later tests override earlier ones. With n = 3 and eight directions a plain sheet has 6 cells per
// row, a T sheet 8 and a TX sheet 12; with four directions these halve to 3, 4 and 6.
SheetLayout SheetLayoutOf(const std::string& name, int32_t n, bool eightDirections) {
    SheetLayout layout{kSheetNormal, 2 * n};
    const size_t t = FindMarker(name, "T.png", "T.PNG");
    // In Shift-JIS the byte of "T" can also be the second byte of a two-byte character, so a match
    // counts only when that byte stands alone.
    if (t != std::string::npos && GetSjisByteKind(name, static_cast<int>(t)) == kSjisSingle) {
        layout = {kSheetT, 2 * n + 2};
    }
    if (FindMarker(name, "TX.png", "TX.PNG") != std::string::npos) layout = {kSheetTX, 4 * n};
    if (!eightDirections) layout.columns /= 2;
    // Tested after the halving, because halving a single column would give 0.
    if (FindMarker(name, "$.png", "$.PNG") != std::string::npos) layout = {kSheetSingle, 1};
    return layout;
}

// Cells count from 1, row by row. The four straight facings 2, 4, 6, 8 take rows 0 to 3, and on
// eight-direction sheets 1, 3, 7, 9 take the same rows in the right half. A plain sheet with 6
// columns, facing 7 and pattern 1 gives row 2, base 2 * 6 + 1 + 3 = 16 and cell 17.
SpriteCells SelectSpriteCells(int32_t kind, int32_t col, int32_t scol, int32_t n,
                              bool eightDirections, int32_t facing, int32_t pattern, bool moved) {
    if (kind == kSheetSingle) return {1, 1};
    int64_t row = 0, extra = 0, shadowExtra = 0, group = moved ? n : 0;
    if (facing % 2 == 0 || !eightDirections) {
        row = (int64_t{facing} - 2) / 2;
    } else {
        row = facing < 5 ? (int64_t{facing} - 1) / 2 : (int64_t{facing} - 3) / 2;
        extra = col / 2;
        shadowExtra = scol / 2;
        group = moved ? col / 4 : 0;
    }
    const int64_t base = row * col + 1 + extra;
    int64_t c = base + pattern;
    // A T row starts with the standing cell and the walking patterns follow it. Facing 4 on 8
    // columns has base 9: standing gives 9, and walking with pattern 2 gives 12.
    if (kind == kSheetT) c = base + (moved ? int64_t{pattern} + 1 : 0);
    // A TX row holds a standing group and then a walking group of n cells, so with n = 3 facing 2
    // uses cells 1 to 3 at rest and 4 to 6 in motion.
    if (kind == kSheetTX) c = base + pattern + group;
    const int64_t shadow = row * scol + 1 + shadowExtra + pattern;
    // The sums are made in 64 bits and clamped here. A negative result stays below 1, which DrawAt
    // refuses to draw.
    auto narrow = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, -1, INT32_MAX));
    };
    return {narrow(c), narrow(shadow)};
}

CharacterSprite::CharacterSprite(CharacterRef ref) : character(ref) {
    DrawCharacterSprite();
}

bool CharacterSprite::SetUpSheet(Character& c, bool& sheetNew) {
    // Ids below -1 are sheets like -1.
    const int32_t id = std::max<int32_t>(c.graphicId, -1);
    // With nothing changed the loaded sheet is kept and sheetNew stays false. A tileset change
    // forces a reload because tile graphics come from the tileset's base image.
    if (!System().tilesetChanged && id == lastGraphicId && c.graphicFile == fileName) return true;
    lastGraphicId = id;
    fileName = c.graphicFile;
    const int32_t n = PatternCount();
    if (id < 0) {
        sheetNew = true;
        kind = kSheetNormal;
        columns = 2 * n;
        if (fileName.empty()) {
            // No file means no graphic, and DrawAt stops on the negative index. The result is
            // still true, so the caller goes on to update the position fields.
            graphic = shadowGraphic = -1;
            return true;
        }
        const SheetLayout layout = SheetLayoutOf(fileName, n, c.eightDirectionSheet != 0);
        kind = layout.kind;
        columns = layout.columns;
        if (!LoadGraphic(fileName, kind == kSheetSingle ? 1 : columns, kind == kSheetSingle ? 1 : 4,
                         0)) {
            // DrawCharacterSprite returns at once while this is set, so a file that failed is not
            // tried again at every drawing.
            loadFailed = 1;
            return false;
        }
        graphic = FindGraphic(fileName);
        int w = 0, h = 0;
        // Entry 0 of a graphic is the whole image, so the cell size comes from dividing its size
        // by the columns and the 4 rows.
        Graphics().GetGraphSize(GraphicHandle(graphic, 0), w, h);
        if (kind == kSheetSingle) {
            cellWidth = w;
            cellHeight = h;
        } else {
            cellWidth = columns > 0 ? w / columns : 0;
            cellHeight = h / 4;
        }
        // The anchor is the middle of the cell's bottom edge: the character's screen position is
        // where its feet stand.
        anchorX = cellWidth / 2;
        anchorY = cellHeight;
        return true;
    }
    const int32_t t = TileSize;
    const std::string& tiles = TheCurrentMap().baseTileFile;
    LoadGraphic(tiles, t, t, 1);
    graphic = FindGraphic(tiles);
    // Tile 0 is cell 1, because entry 0 is the whole image. The caller chooses cells only when the
    // id is -1, so this value is not overwritten.
    cell = SaturateTo<int32_t>(int64_t{id} + 1);
    anchorX = t / 2;
    anchorY = t;
    cellWidth = cellHeight = t;
    columns = 8;
    return true;
}

void CharacterSprite::SetUpShadow(Character& c, bool sheetNew) {
    const int32_t number = c.optionBytes.empty() ? 0 : c.optionBytes[0];
    // The applied number lives on the character, while the shadow graphic lives in the sprite. A
    // newly set up file sheet therefore redoes the shadow even when the number is unchanged.
    if (!sheetNew && (c.appliedShadow == number || c.graphicFile.empty())) return;
    c.appliedShadow = static_cast<int16_t>(number);
    shadowColumns = 2 * PatternCount();
    if (!c.eightDirectionSheet) shadowColumns /= 2;
    // Cleared before the tests below, so each early return leaves the character without a shadow
    // instead of with the old one.
    shadowGraphic = -1;
    if (number == 255 || BasicData().Setting(kSettingEventExtraPicture) != 1) return;
    // Rows the table does not have mean no shadow, without a report.
    if (number >= SystemDatabase().GetDbDataCount(9)) return;
    const std::string file = SystemDatabase().GetDbStringValue(9, number, 0);
    if (file.empty() || !LoadGraphic(file, shadowColumns, 4, 0)) return;
    shadowGraphic = FindGraphic(file);
    int w = 0, h = 0;
    Graphics().GetGraphSize(GraphicHandle(shadowGraphic, 0), w, h);
    shadowAnchorX = (shadowColumns > 0 ? w / shadowColumns : 0) / 2;
    shadowAnchorY = h / 4;
}

void CharacterSprite::DrawCharacterSprite() {
    Character* c = character.Resolve();
    // The character may have gone since the last drawing; then nothing is updated and the fields
    // keep their old values.
    if (!c || loadFailed) return;
    bool sheetNew = false;
    if (!SetUpSheet(*c, sheetNew)) return;
    c->spriteWidth = cellWidth;
    c->spriteHeight = cellHeight;
    SetUpShadow(*c, sheetNew);
    if (lastGraphicId == -1 && kind >= kSheetNormal) {
        // The && keeps TakeMovedFlag from being called for sheets that have no separate walking
        // cells.
        const bool moved = (kind == kSheetT || kind == kSheetTX) && c->TakeMovedFlag();
        const SpriteCells cells =
            SelectSpriteCells(kind, columns, shadowColumns, PatternCount(),
                              c->eightDirectionSheet != 0, c->facing, c->pattern, moved);
        cell = cells.cell;
        shadowCell = cells.shadowCell;
    } else if (lastGraphicId == -1 && kind == kSheetSingle) {
        cell = shadowCell = 1;
    }
    const CurrentMap& map = TheCurrentMap();
    screenX = c->GetScreenX(true) + map.shakeOffsetX;
    screenY = c->GetScreenY(true) + map.shakeOffsetY;
    // The base line takes the same shake as the position, so shaking does not change the height
    // between them that DrawAt uses for the shadow.
    screenBaseY = c->GetScreenBaseY(true) + map.shakeOffsetY;
    priorityBoost = c->GetPriorityBoost();
    opacity = c->opacity;
    blend = c->blendMode;
    // Left until here so that the position, cell and blend fields are current even for an
    // invisible character.
    if (opacity == 0) return;
    // A character in the middle of a jump is drawn whole, even over translucent tiles.
    const bool translucent = map.IsTranslucentTile(c->x, c->y) && c->jumpRemaining == 0;
    DrawAt(*c, translucent);
}

}  // namespace vorn
