// "tilesets.txt": each tileset names its graphics and lists the tiles of its
// base sheet in order, with their passability and drawing bits and their
// tag; the sheet is drawn from the same list.
#include <algorithm>

#include "tools/mkgame/sources.h"

namespace vorn::mkgame {
namespace {

// Tile numbers 0 to 7 are the blank tile and the seven autotiles; the base
// sheet's tiles follow.
constexpr size_t kFirstBaseTile = 8;

// The four one-direction bits together make "block": 0x01 | 0x02 | 0x04 | 0x08 = 0x0F. Words on
// one line are joined with OR, so "block-down block-up" gives 0x09.
const std::pair<const char*, int32_t> kAttributeWords[] = {
    {"block", 0x0F},    {"block-down", 0x01}, {"block-left", 0x02}, {"block-right", 0x04},
    {"block-up", 0x08}, {"upper", 0x10},      {"quarters", 0x20},   {"translucent", 0x40},
    {"counter", 0x80},  {"row", 0x100},
};

// Finds the word by exact match in the table. Nothing is returned after the loop, so this relies
// on Fail not coming back.
int32_t AttributeWord(const std::string& word, const Statement& s) {
    for (const auto& [key, bits] : kAttributeWords)
        if (word == key) return bits;
    s.Fail("unknown tile attribute: " + word);
}

// Appends one tile to four lists that must stay in step. Names and recipes count from the sheet's
// first tile, attributes and tags from tile number 0, so the first tile has its name at 0 and its
// attribute at 8. The pushes come last, after the whole line has been checked.
void AddTile(TilesetSource& t, const Statement& s) {
    s.Expect(2, "tile NAME [ATTRIBUTE ...] [tag N] [draw RECIPE]", true);
    const std::string& name = s.Text(1);
    // CellOf returns the first match, so a second tile of the same name could never be reached by
    // it.
    if (std::find(t.tileNames.begin(), t.tileNames.end(), name) != t.tileNames.end())
        s.Fail("a second tile named " + name);
    int32_t attribute = 0;
    std::string recipe = name;
    uint8_t tag = 0;
    for (size_t i = 2; i < s.size(); ++i) {
        const std::string& word = s.Text(i);
        // These words use up the next token as well; the extra step of i keeps that value from
        // being looked up as an attribute word. A later tag or draw replaces an earlier one, while
        // attribute numbers add to the bits already set.
        if (word == "tag" || word == "draw" || word == "attribute") {
            if (!s.Has(i + 1)) s.Fail(word + " needs a value");
            if (word == "draw") recipe = s.Text(i + 1);
            if (word == "attribute") attribute |= s.Int(i + 1);
            if (word == "tag") {
                int32_t value = s.Int(i + 1);
                // Checked before the cast, which would turn 256 into 0.
                if (value < 0 || value > 255) s.Fail("a tag is 0 to 255");
                tag = static_cast<uint8_t>(value);
            }
            ++i;
            continue;
        }
        attribute |= AttributeWord(word, s);
    }
    t.tileNames.push_back(name);
    t.recipes.push_back(recipe);
    t.tileset.attributes.push_back(attribute);
    t.tileset.tags.push_back(tag);
}

}  // namespace

// The result counts from the first tile of the base sheet and leaves out the eight numbers before
// it. `where` is the statement blamed when the name is unknown.
int32_t TilesetSource::CellOf(const std::string& name, const Statement& where) const {
    auto found = std::find(tileNames.begin(), tileNames.end(), name);
    if (found == tileNames.end()) where.Fail("the tileset has no tile named " + name);
    return static_cast<int32_t>(found - tileNames.begin());
}

std::vector<TilesetSource> BuildTilesets(const std::vector<Statement>& source) {
    std::vector<TilesetSource> list;
    for (const Statement& s : source) {
        if (s.keyword() != "tileset") s.Fail("expected: tileset NUMBER \"NAME\"");
        s.Expect(3, "tileset NUMBER \"NAME\"");
        // The number must equal the count of tilesets read so far, so a tileset's number is also
        // its index in the list; a gap or a repeat fails.
        if (s.Int(1) != static_cast<int32_t>(list.size()))
            s.Fail("tilesets are numbered 0, 1, 2, ... in order");
        TilesetSource& t = list.emplace_back();
        t.tileset.name = s.Cp932(2);
        // Filling the first eight entries makes AddTile's first push land at tile number 8, and
        // lets a graphic line set entries 1 to 7 before or after the tile lines.
        t.tileset.tags.assign(kFirstBaseTile, 0);
        t.tileset.attributes.assign(kFirstBaseTile, 0);
        for (const Statement& item : s.block) {
            if (item.keyword() == "graphic") {
                item.Expect(3, "graphic 0..7 \"FILE\" [ATTRIBUTE ...]", true);
                int32_t slot = item.Int(1);
                if (slot < 0 || slot >= static_cast<int32_t>(kTilesetGraphicCount))
                    item.Fail("graphics are 0 to 7");
                t.tileset.graphicFiles[static_cast<size_t>(slot)] = item.Cp932(2);
                // An autotile graphic's attributes are those of its tile number.
                for (size_t i = 3; i < item.size(); ++i) {
                    if (slot == 0) item.Fail("the base graphic's tiles carry their own attributes");
                    t.tileset.attributes[static_cast<size_t>(slot)] |=
                        AttributeWord(item.Text(i), item);
                }
            } else if (item.keyword() == "tile") {
                AddTile(t, item);
            } else {
                item.Fail("a tileset holds graphic and tile lines");
            }
        }
        // Tested only after the whole block, since graphic 0 may stand anywhere in it.
        if (t.tileset.graphicFiles[0].empty())
            s.Fail("a tileset needs its base graphic (graphic 0)");
    }
    if (list.empty()) throw SourceError("tilesets: no tileset");
    return list;
}

}  // namespace vorn::mkgame
