// "images.txt": the graphics of the generated game, drawn as small pixel
// art: tile sheets (32 x 32 tiles, eight across, from their tilesets),
// character sheets (3 patterns x 4 facings of 32 x 48), the shadow sheet,
// the window images and pictures.
#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

#include "tools/mkgame/autotile.h"
#include "tools/mkgame/image.h"
#include "tools/mkgame/prop_tiles.h"
#include "tools/mkgame/sources.h"

namespace vorn::mkgame {
namespace {

// Draws each picture the sources ask for and hands it to the output as a PNG. DrawImages walks the
// statements, picks a branch by keyword, reads its settings and calls a painter that returns a
// finished Image. Tiles and character figures are first painted on small canvases of their own and
// then copied into a sheet, so a painter works in local coordinates and is clipped at its own
// edges. Variation within the painters here comes from Noise with fixed seeds, so the same
// settings give the same pixels on each run.
constexpr int kTile = 32;
constexpr int kSheetColumns = 8;
constexpr int kCellWidth = 32, kCellHeight = 48;

// Outline colour of figures and key cursors. It is also passed as the first palette entry of 8-bit
// character sheets, so changing it changes both.
const Rgba kInk = Rgba::Hex(0x2a1e1a);

// Finds the setting by its unquoted name and takes the token after it; the first match wins, and
// without one the fallback is used. Quoted tokens are skipped so that a banner whose text is
// "color" is not taken for the setting. The loop stops one token early, so a name at the very end,
// with no value, counts as absent.
Rgba Color(const Statement& s, std::string_view name, uint32_t fallback) {
    for (size_t i = 1; i + 1 < s.size(); ++i) {
        if (s.tokens[i].quoted || s.Text(i) != name) continue;
        const std::string& hex = s.Text(i + 1);
        // Checking length and digits first matters because stoul alone would accept a sign, a 0x
        // prefix or trailing rubbish. Six digits also cannot overflow: 3b6fd0 gives red 0x3b,
        // green 0x6f and blue 0xd0.
        if (hex.size() != 6 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            s.Fail("a colour is six hexadecimal digits: " + hex);
        return Rgba::Hex(static_cast<uint32_t>(std::stoul(hex, nullptr, 16)));
    }
    return Rgba::Hex(fallback);
}

// ---- tiles -------------------------------------------------------------

// Ground with two shades of speckles.
void Speckle(Image& t, Rgba base, double amount, uint32_t seed) {
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            double n = Noise(x, y, seed);
            // Noise is spread over [0, 1), so about 12% of the pixels turn darker, 10% lighter and
            // the rest keep the base colour.
            t.Set(x, y, n < 0.12 ? base.Shade(-amount) : n > 0.9 ? base.Shade(amount) : base);
        }
}

void Grass(Image& t, uint32_t seed) {
    Rgba green = Rgba::Hex(0x5fa84a);
    Speckle(t, green, 0.18, seed);
    for (int i = 0; i < 7; ++i) {
        // A tuft is a V of three pixels. The ranges give x from 2 to 29 and y from 4 to 29, so the
        // arms at x - 1, x + 1 and y - 1 stay within the tile.
        int x = static_cast<int>(Noise(i, 1, seed) * 28) + 2,
            y = static_cast<int>(Noise(i, 2, seed) * 26) + 4;
        t.Set(x, y, green.Shade(-0.35));
        t.Set(x + 1, y - 1, green.Shade(-0.3));
        t.Set(x - 1, y - 1, green.Shade(-0.3));
    }
}

void Flowers(Image& t) {
    // The seed differs from the 7 of the plain grass recipe, so the tufts fall elsewhere and the
    // two tiles do not look alike when laid side by side.
    Grass(t, 11);
    const uint32_t colours[] = {0xf2f2f2, 0xf5d142, 0xe8607a, 0xf2f2f2, 0xb98ee8};
    for (int i = 0; i < 5; ++i) {
        int x = 4 + static_cast<int>(Noise(i, 7, 5) * 24),
            y = 4 + static_cast<int>(Noise(i, 9, 5) * 24);
        Rgba petal = Rgba::Hex(colours[i]);
        t.Set(x - 1, y, petal);
        t.Set(x + 1, y, petal);
        t.Set(x, y - 1, petal);
        t.Set(x, y + 1, petal);
        t.Set(x, y, Rgba::Hex(0xe0a020));
    }
}

void Path(Image& t) {
    Rgba sand = Rgba::Hex(0xd3b47a);
    Speckle(t, sand, 0.12, 23);
    for (int i = 0; i < 5; ++i) {
        int x = 3 + static_cast<int>(Noise(i, 3, 23) * 26),
            y = 3 + static_cast<int>(Noise(i, 4, 23) * 26);
        t.FillRect(x, y, 2, 2, sand.Shade(-0.25));
        t.Set(x, y, sand.Shade(0.3));
    }
}

void Water(Image& t) {
    Rgba blue = Rgba::Hex(0x3f7fd0);
    // The shade deepens from 0 in the top row to about -0.116 in row 31. The ripples drawn
    // afterwards sit in rows 4, 11, 18 and 25 and end by column 28, so none is cut at the tile's
    // edge.
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) t.Set(x, y, blue.Shade(-0.12 * (y / double(kTile))));
    for (int i = 0; i < 4; ++i) {
        int x = 2 + static_cast<int>(Noise(i, 5, 31) * 22), y = 4 + i * 7;
        t.FillRect(x, y, 6, 1, blue.Shade(0.45));
        t.FillRect(x + 2, y + 1, 4, 1, blue.Shade(0.2));
    }
}

void WoodFloor(Image& t) {
    Rgba wood = Rgba::Hex(0xa8763e);
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            // Dividing x by 8 gives eight neighbouring pixels the same noise value, which makes
            // horizontal grain rather than speckles. The shade stays within 0.06 of the base
            // either way.
            Rgba c = wood.Shade((Noise(x / 8, y, 41) - 0.5) * 0.12);
            if (y % 8 == 7) c = wood.Shade(-0.35);
            // Moves the board ends along by 11 pixels a board, so they do not line up: x = 0 and
            // 16 in the first board, 5 and 21 in the second, 10 and 26 in the third. It comes
            // after the seam test, so a board end wins where both apply.
            if ((x + (y / 8) * 11) % 16 == 0) c = wood.Shade(-0.25);
            t.Set(x, y, c);
        }
}

void StoneWall(Image& t, Rgba stone) {
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            // Courses are 8 pixels high with stones 16 wide, and odd courses shift by half a
            // stone: mortar stands at x = 15 and 31, then at 7 and 23. Both sizes divide 32 and a
            // tile holds four courses, so the bond continues across neighbouring tiles.
            int row = y / 8, shift = row % 2 ? 8 : 0;
            bool mortar = y % 8 == 7 || (x + shift) % 16 == 15;
            t.Set(x, y,
                  mortar ? stone.Shade(-0.4)
                         : stone.Shade((Noise(x, y, 53) - 0.5) * 0.15 + (y % 8 == 0 ? 0.15 : 0)));
        }
}

// Also the base layer of Door and Window, which paint over it, so a change to the beams or plaster
// shows in all three tiles.
void Timber(Image& t) {
    Rgba plaster = Rgba::Hex(0xe9dcc0), beam = Rgba::Hex(0x6b4428);
    Speckle(t, plaster, 0.05, 61);
    t.FillRect(0, 0, kTile, 3, beam);
    t.FillRect(0, kTile - 3, kTile, 3, beam);
    t.FillRect(0, 0, 3, kTile, beam);
    t.FillRect(kTile - 3, 0, 3, kTile, beam);
}

void Roof(Image& t) {
    Rgba tile = Rgba::Hex(0xb8433a);
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            int row = y / 6, shift = row % 2 ? 4 : 0;
            bool edge = y % 6 == 5 || (x + shift) % 8 == 7;
            t.Set(x, y, edge ? tile.Shade(-0.35) : tile.Shade(y % 6 == 0 ? 0.2 : 0));
        }
}

void Door(Image& t) {
    Timber(t);
    Rgba wood = Rgba::Hex(0x7a4a24);
    // The door frame covers rows 5 to 31 and so cuts through Timber's bottom beam, letting the
    // door reach the ground.
    t.FillRect(7, 5, 18, 27, wood.Shade(-0.4));
    t.FillRect(8, 6, 16, 26, wood);
    for (int x = 12; x < 24; x += 4) t.FillRect(x, 6, 1, 26, wood.Shade(-0.2));
    t.FillRect(20, 18, 2, 2, Rgba::Hex(0xe8c860));
}

void Window(Image& t) {
    Timber(t);
    t.FillRect(8, 8, 16, 14, Rgba::Hex(0x6b4428));
    t.FillRect(10, 10, 12, 10, Rgba::Hex(0x9fd0f0));
    t.FillRect(15, 10, 2, 10, Rgba::Hex(0x6b4428));
    t.FillRect(11, 11, 3, 2, Rgba::Hex(0xe8f6ff));
}

void Tree(Image& t) {
    Rgba leaf = Rgba::Hex(0x2f7d3a);
    t.FillEllipse(16, 29, 9, 3, Rgba::Hex(0x000000, 70));
    t.FillRect(14, 20, 5, 10, Rgba::Hex(0x6b4428));
    // The crown is painted after the trunk to hide its upper end. The lighter ellipses are smaller
    // and sit further up and left, which leaves a dark rim at the lower right, as if lit from the
    // upper left.
    t.FillEllipse(16, 13, 13, 12, leaf.Shade(-0.3));
    t.FillEllipse(15, 12, 11.5, 10.5, leaf);
    t.FillEllipse(12, 9, 5, 4, leaf.Shade(0.25));
    for (int i = 0; i < 6; ++i)
        t.Set(6 + static_cast<int>(Noise(i, 1, 71) * 18),
              6 + static_cast<int>(Noise(i, 2, 71) * 12), leaf.Shade(-0.35));
}

void Bush(Image& t) {
    Rgba leaf = Rgba::Hex(0x3f8f3c);
    t.FillEllipse(16, 27, 11, 3, Rgba::Hex(0x000000, 60));
    t.FillEllipse(16, 20, 12, 9, leaf.Shade(-0.3));
    t.FillEllipse(15, 19, 10.5, 7.5, leaf);
    t.FillEllipse(12, 16, 4, 3, leaf.Shade(0.25));
    t.Set(20, 18, Rgba::Hex(0xe8607a));
    t.Set(9, 21, Rgba::Hex(0xe8607a));
}

void Fence(Image& t) {
    Rgba wood = Rgba::Hex(0x9a6a3a);
    t.FillRect(0, 12, kTile, 3, wood.Shade(-0.3));
    t.FillRect(0, 20, kTile, 3, wood.Shade(-0.3));
    // Posts stand 16 pixels apart, half a tile, and the rails run the full width, so fences of
    // several tiles keep an even rhythm.
    for (int x : {3, 19}) {
        t.FillRect(x, 6, 9, 22, wood.Shade(-0.4));
        t.FillRect(x + 1, 7, 7, 20, wood);
        t.FillRect(x + 1, 7, 2, 20, wood.Shade(0.2));
    }
}

void Sign(Image& t) {
    Rgba wood = Rgba::Hex(0x9a6a3a);
    t.FillRect(14, 16, 4, 14, wood.Shade(-0.35));
    t.FillRect(5, 6, 22, 13, wood.Shade(-0.4));
    t.FillRect(6, 7, 20, 11, wood);
    for (int y : {10, 13}) t.FillRect(9, y, 14, 1, wood.Shade(-0.45));
}

// Seamless, so rugs of several tiles join: diamonds in the middle and
// quarter diamonds in the corners.
void Rug(Image& t) {
    Rgba red = Rgba::Hex(0xa83a4a), gold = Rgba::Hex(0xe0b050);
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            // Sums of horizontal and vertical distance make diamonds. A pixel at (15, 8) is 7 from
            // the middle and becomes gold line; (31, 31) is 0 from its corner and becomes darker
            // gold. Four tiles meeting at a corner each supply a quarter of one diamond.
            int centre = std::abs(x - 15) + std::abs(y - 15);
            int corner = std::min({x + y, (31 - x) + y, x + (31 - y), (31 - x) + (31 - y)});
            Rgba c = red.Shade((Noise(x, y, 83) - 0.5) * 0.08);
            if (centre == 7 || corner == 7)
                c = gold;
            else if (centre < 4 || corner < 3)
                c = gold.Shade(-0.2);
            t.Set(x, y, c);
        }
}

void Table(Image& t) {
    Rgba wood = Rgba::Hex(0x8a5a30);
    t.FillRect(4, 24, 3, 7, wood.Shade(-0.4));
    t.FillRect(25, 24, 3, 7, wood.Shade(-0.4));
    t.FillRect(1, 8, 30, 17, wood.Shade(-0.4));
    t.FillRect(2, 9, 28, 14, wood);
    t.FillRect(2, 9, 28, 2, wood.Shade(0.25));
    t.FillEllipse(11, 14, 3, 2, Rgba::Hex(0xf4f0e8));
    t.FillRect(20, 12, 3, 5, Rgba::Hex(0x5f9fd8));
}

void Bed(Image& t) {
    Rgba frame = Rgba::Hex(0x7a4a24);
    t.FillRect(3, 1, 26, 31, frame);
    t.FillRect(5, 3, 22, 27, Rgba::Hex(0xf4f0e8));
    t.FillRect(7, 4, 18, 6, Rgba::Hex(0xffffff));
    t.FillRect(5, 13, 22, 17, Rgba::Hex(0x4a78c8));
    t.FillRect(5, 13, 22, 2, Rgba::Hex(0x6a98e0));
}

void Shelf(Image& t) {
    Rgba wood = Rgba::Hex(0x6b4428);
    t.FillRect(2, 0, 28, 32, wood);
    const uint32_t books[] = {0xc84a3a, 0x3a6ac8, 0xd8b040, 0x4a9a4a, 0x8a4ab0, 0xc87a3a};
    for (int shelf = 0; shelf < 3; ++shelf) {
        // Shelves are 10 rows apart with recesses 8 high, which leaves two rows of board between
        // them. Every second book starts one row lower and is one row shorter, so all the books
        // still stand on the same line, and each shelf begins one colour later in the list.
        int y = 2 + shelf * 10;
        t.FillRect(4, y, 24, 8, wood.Shade(-0.45));
        for (int b = 0; b < 6; ++b)
            t.FillRect(5 + b * 4, y + 1 + (b + shelf) % 2, 3, 7 - (b + shelf) % 2,
                       Rgba::Hex(books[(b + shelf) % 6]));
    }
}

void Pot(Image& t) {
    Rgba clay = Rgba::Hex(0xb06a3a);
    t.FillEllipse(16, 29, 8, 2.5, Rgba::Hex(0x000000, 60));
    t.FillEllipse(16, 21, 9, 9, clay.Shade(-0.3));
    t.FillEllipse(15.5, 20.5, 8, 8, clay);
    t.FillRect(11, 9, 10, 4, clay.Shade(-0.3));
    t.FillEllipse(13, 18, 2, 3, clay.Shade(0.3));
}

void Doormat(Image& t) {
    WoodFloor(t);
    t.FillRect(4, 8, 24, 18, Rgba::Hex(0x6a8a3a));
    t.FillRect(6, 10, 20, 14, Rgba::Hex(0x88a850));
}

// Blades on a transparent ground: drawn over grass, characters wade in it.
void TallGrass(Image& t) {
    Rgba green = Rgba::Hex(0x4f9a3c);
    for (int i = 0; i < 14; ++i) {
        const int x = 1 + static_cast<int>(Noise(i, 3, 97) * 29);
        const int h = 10 + static_cast<int>(Noise(i, 4, 97) * 12);
        const Rgba c = green.Shade((Noise(i, 5, 97) - 0.5) * 0.4);
        // i % 3 - 1 makes blades lean left, stand straight or lean right, by one column for every
        // 8 rows: a right-leaning blade is two columns over at y = 16. A left-leaning blade that
        // starts at x = 1 can reach -1, where Set clips it.
        for (int y = 0; y < h; ++y) t.Set(x + (y * (i % 3 - 1)) / 8, 31 - y, c);
    }
}

// The eave of a roof hanging over the row below it.
void RoofEdge(Image& t) {
    Roof(t);
    // Clears the lower rows with Set, because blending a colour of alpha 0 would leave the roof
    // visible. What remains is ten rows of roof, the eave in rows 10 and 11 and its shadow in rows
    // 12 and 13.
    for (int y = 12; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) t.Set(x, y, Rgba());
    t.FillRect(0, 10, kTile, 2, Rgba::Hex(0x6a2420));
    t.FillRect(0, 12, kTile, 2, Rgba::Hex(0x000000, 70));
}

// The crown of a tall tree, standing above its trunk.
void TreeTop(Image& t) {
    Rgba leaf = Rgba::Hex(0x2f7d3a);
    t.FillEllipse(16, 22, 13, 11, leaf.Shade(-0.3));
    t.FillEllipse(15, 21, 11.5, 10, leaf);
    t.FillEllipse(12, 17, 5, 4, leaf.Shade(0.25));
    // Here the trunk is painted after the leaves, since the crown reaches past the bottom edge (22
    // + 11 = 33) and would cover it. Its columns match those of the trunk in Tree, so the two
    // parts join.
    t.FillRect(14, 30, 5, 2, Rgba::Hex(0x6b4428));
}

// Names the tilesets may use for their tiles' drawing.
const std::pair<const char*, std::function<void(Image&)>> kTileRecipes[] = {
    {"grass", [](Image& t) { Grass(t, 7); }},
    {"flowers", Flowers},
    {"path", Path},
    {"water", Water},
    {"floor", WoodFloor},
    {"stone-wall", [](Image& t) { StoneWall(t, Rgba::Hex(0x9a9aa6)); }},
    {"wall", Timber},
    {"roof", Roof},
    {"door", Door},
    {"window", Window},
    {"tree", Tree},
    {"bush", Bush},
    {"fence", Fence},
    {"sign", Sign},
    {"rug", Rug},
    {"table", Table},
    {"bed", Bed},
    {"shelf", Shelf},
    {"pot", Pot},
    {"doormat", Doormat},
    {"dark", [](Image& t) { t.FillRect(0, 0, kTile, kTile, Rgba::Hex(0x101018)); }},
    {"tall-grass", TallGrass},
    {"roof-edge", RoofEdge},
    {"tree-top", TreeTop},
    {"stone-tablet", StoneTablet},
    {"lever", Lever},
    {"notice-board", NoticeBoard},
    {"empty", [](Image&) {}},
};

// Lays the recipes out in list order, eight to a row, rounding the row count up: 17 recipes give 3
// rows, a sheet of 256 x 96, and recipe 10 lands at (64, 32). An empty list still gives one
// transparent row. An unknown recipe name fails through the statement that asked for the sheet.
Image TileSheet(const TilesetSource& tiles, const Statement& where) {
    int count = static_cast<int>(tiles.recipes.size());
    int rows = std::max(1, (count + kSheetColumns - 1) / kSheetColumns);
    Image sheet(kSheetColumns * kTile, rows * kTile);
    for (int i = 0; i < count; ++i) {
        const std::string& recipe = tiles.recipes[static_cast<size_t>(i)];
        const std::function<void(Image&)>* draw = nullptr;
        for (const auto& [name, fn] : kTileRecipes)
            if (recipe == name) draw = &fn;
        if (!draw) where.Fail("no tile is drawn as \"" + recipe + "\"");
        // A fresh transparent canvas for every tile, so recipes that paint only part of it keep a
        // see-through ground and nothing carries over from the tile before.
        Image tile(kTile, kTile);
        (*draw)(tile);
        sheet.Draw(tile, (i % kSheetColumns) * kTile, (i / kSheetColumns) * kTile);
    }
    return sheet;
}

// ---- characters ----------------------------------------------------------

struct Look {
    // The robe takes precedence when both it and the dress are set: it decides the hem and leaves
    // out the legs.
    Rgba hair, skin, shirt, legs;
    bool dress = false, robe = false, beard = false;
};

// One cell: facing row 0 down, 1 left, 2 right, 3 up; pattern 0 and 2 the
// steps, 1 standing.
Image CharacterCell(const Look& look, int row, int pattern) {
    Image c(kCellWidth, kCellHeight);
    // The two walking patterns use opposite signs, and standing uses 0. Both steps also lower
    // torso and head by one pixel through bob, while the ground line of the feet stays put.
    int step = pattern == 1 ? 0 : pattern == 0 ? -1 : 1;
    int bob = pattern == 1 ? 0 : 1;
    bool side = row == 1 || row == 2;
    int face = row == 1 ? -1 : row == 2 ? 1 : 0;
    // Legs and shoes.
    Rgba shoe = look.legs.Shade(-0.5);
    if (!look.robe) {
        // Seen from the side the legs move along x: step -1 puts them at 11 and 19, standing at 13
        // and 17. Seen from the front or back they stay in place and one is raised by 2 instead,
        // the left for step -1 and the right for step 1.
        int left = side ? 13 + step * 2 : 12, right = side ? 17 - step * 2 : 17;
        int leftLift = side ? 0 : std::max(0, -step) * 2,
            rightLift = side ? 0 : std::max(0, step) * 2;
        // The leg loses as many rows as its shoe is raised, so the two always meet: 35 + 8 - lift
        // equals 43 - lift.
        c.FillRect(left, 35, 3, 8 - leftLift, look.legs);
        c.FillRect(right, 35, 3, 8 - rightLift, look.legs);
        c.FillRect(left - (face < 0 ? 1 : 0), 43 - leftLift, 4, 2, shoe);
        c.FillRect(right - (face < 0 ? 1 : 0), 43 - rightLift, 4, 2, shoe);
    }
    // Body.
    int top = 23 + bob;
    if (look.robe || look.dress) {
        int hem = look.robe ? 44 : 38;
        for (int y = top; y < hem; ++y) {
            // The skirt widens by one pixel on each side every three rows. A standing robe runs
            // from row 23 to 43 and ends 24 wide, 6 + 20 / 3 = 12 to either side; a standing dress
            // ends at row 37, 20 wide.
            int half = 6 + (y - top) / 3;
            c.FillRect(16 - half, y, 2 * half, 1, look.shirt.Shade(y == hem - 1 ? -0.25 : 0));
        }
        if (look.robe) c.FillRect(10 + step, 43, 4, 2, shoe), c.FillRect(18 - step, 43, 4, 2, shoe);
    } else {
        // Subtracting bob keeps the lower edge of the shirt at row 35 and the belt at rows 33 and
        // 34 while the shoulders sink, so no gap opens above the legs.
        c.FillRect(10, top, 12, 13 - bob, look.shirt);
        c.FillRect(10, top + 10 - bob, 12, 2, look.legs.Shade(-0.3));  // belt
    }
    c.FillRect(11, top, 4, 3, look.shirt.Shade(0.2));
    // Arms swing against the legs.
    if (side) {
        c.FillRect(15 - step * 2, top + 2, 3, 9, look.shirt.Shade(-0.2));
        c.FillRect(15 - step * 2, top + 10, 3, 2, look.skin);
    } else {
        // The arm that drops is the one on the side opposite the raised leg: step 1 raises the
        // right leg and lowers the left arm.
        c.FillRect(7, top + 1 + std::max(0, step), 3, 9, look.shirt.Shade(-0.2));
        c.FillRect(22, top + 1 + std::max(0, -step), 3, 9, look.shirt.Shade(-0.2));
        c.FillRect(7, top + 9 + std::max(0, step), 3, 2, look.skin);
        c.FillRect(22, top + 9 + std::max(0, -step), 3, 2, look.skin);
    }
    // Head.
    double hy = 13 + bob;
    c.FillEllipse(16, hy, 9, 9, look.skin);
    if (row == 3) {
        // Slightly larger than the head, so from behind the hair covers the skin completely.
        c.FillEllipse(16, hy - 0.5, 9.5, 9.5, look.hair);
    } else {
        // The hair shifts away from the direction of the face, to x = 17.5 when looking left,
        // which leaves the front of the face bare. The block below then fills the back of the
        // head.
        c.FillEllipse(16 - face * 1.5, hy - 4, 9.5, 6, look.hair);
        if (side) c.FillRect(face < 0 ? 19 : 7, static_cast<int>(hy) - 5, 6, 9, look.hair);
        int eyeY = static_cast<int>(hy) + 1;
        Rgba eye = Rgba::Hex(0x202030);
        if (row == 0) {
            c.FillRect(12, eyeY, 2, 3, eye);
            c.FillRect(19, eyeY, 2, 3, eye);
            c.Set(11, eyeY + 4, look.skin.Shade(-0.15));
            c.Set(21, eyeY + 4, look.skin.Shade(-0.15));
        } else {
            c.FillRect(face < 0 ? 10 : 20, eyeY, 2, 3, eye);
        }
        if (look.beard) c.FillEllipse(16 + face * 3, hy + 7, side ? 4 : 6, 3.5, look.hair);
    }
    c.FillRect(12, static_cast<int>(hy) - 7, 4, 2, look.hair.Shade(0.3));  // shine
    // Outlining comes before the shadow because ink goes only onto transparent neighbours: shadow
    // pixels already there would leave gaps around the feet. That is why the figure has a canvas
    // of its own and is drawn over the shadow afterwards.
    c.Outline(kInk);
    // The shadow on the ground, under the outlined figure.
    Image cell(kCellWidth, kCellHeight);
    cell.FillEllipse(16, 45, 8, 2.5, Rgba::Hex(0x000000, 70));
    cell.Draw(c, 0, 0);
    return cell;
}

Image CharacterSheet(const Look& look) {
    Image sheet(3 * kCellWidth, 4 * kCellHeight);
    for (int row = 0; row < 4; ++row)
        for (int pattern = 0; pattern < 3; ++pattern)
            sheet.Draw(CharacterCell(look, row, pattern), pattern * kCellWidth, row * kCellHeight);
    return sheet;
}

// Uses the same 3 x 4 grid as CharacterSheet and the same centre, (16, 45), in each cell, so any
// pattern and facing picks an identical shadow.
Image ShadowSheet() {
    Image sheet(3 * kCellWidth, 4 * kCellHeight);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 3; ++col)
            sheet.FillEllipse(col * kCellWidth + 16, row * kCellHeight + 45, 9, 3,
                              Rgba::Hex(0x000000, 110));
    return sheet;
}

// ---- windows and pictures ---------------------------------------------------

// A rounded frame filling the image: border, inner line, body.
void RoundedFrame(Image& img, int x, int y, int w, int h, int radius, Rgba border, Rgba body) {
    // Tells whether a pixel lies in the frame shrunk by inset on every side, with the corner
    // radius shrunk alike. Clamping finds the nearest corner centre, and along straight edges the
    // distance is within the radius. With radius 6 at the origin, (0, 0) gives 72 > 36 and is
    // outside, while (2, 2) gives 32 and is inside. Width and height must be at least 2 * radius +
    // 1, or the clamp bounds would cross.
    auto inside = [&](int px, int py, int inset) {
        int l = x + inset, t = y + inset, r = x + w - 1 - inset, b = y + h - 1 - inset,
            rad = std::max(radius - inset, 0);
        if (px < l || px > r || py < t || py > b) return false;
        int cx = std::clamp(px, l + rad, r - rad), cy = std::clamp(py, t + rad, b - rad);
        return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= rad * rad;
    };
    for (int py = y; py < y + h; ++py)
        for (int px = x; px < x + w; ++px) {
            // The three shapes are nested, so the innermost has to be tested first; otherwise the
            // border would claim every pixel. Pixels outside all three are left alone, which keeps
            // the corners transparent.
            if (inside(px, py, 2))
                img.Set(px, py, body.Mix(body.Shade(-0.35), double(py - y) / h));
            else if (inside(px, py, 1))
                img.Set(px, py, border.Shade(0.4));
            else if (inside(px, py, 0))
                img.Set(px, py, border);
        }
}

Image KeyCursor(int frames, Rgba color) {
    const int size = 16;
    Image img(size, size * frames);
    for (int f = 0; f < frames; ++f) {
        // One full sine wave over the frames, so the animation loops without a jump: four frames
        // give 0, 2, 0 and -2. The arrow takes rows 4 to 9 before the shift, so it and its outline
        // stay within rows 1 to 12 of their own frame.
        int drop = static_cast<int>(std::lround(2 * std::sin(f * 2 * M_PI / frames)));
        for (int row = 0; row < 6; ++row)
            img.FillRect(8 - (6 - row), f * size + 4 + row + drop, 2 * (6 - row), 1,
                         color.Shade(-0.15 * row / 6.0));
    }
    img.Outline(kInk);
    return img;
}

Image Banner(const std::string& text, int width, int height, Rgba color) {
    Image img(width, height);
    RoundedFrame(img, 0, 0, width, height, 10, Rgba::Hex(0xe8d9a0), color);
    for (int i = 0; i < 24; ++i) {
        int x = 8 + static_cast<int>(Noise(i, 1, 97) * (width - 16)),
            y = 8 + static_cast<int>(Noise(i, 2, 97) * (height - 16));
        img.Set(x, y, Rgba::Hex(0xfff8d0, 200));
    }
    // The largest whole scale that leaves 20 pixels at each side and 12 above and below. At 320 x
    // 96, a text 59 wide at scale 1 gets min(280 / 59, 72 / 7) = 4. The inner max prevents
    // division by zero for a text of no width; the outer one keeps the scale at 1 when a narrow
    // banner makes the quotient zero or negative.
    int scale = std::max(
        1, std::min((width - 40) / std::max(BlockTextWidth(text, 1), 1), (height - 24) / 7));
    int tw = BlockTextWidth(text, scale), x = (width - tw) / 2, y = (height - 7 * scale) / 2;
    DrawBlockText(img, text, x + scale / 2 + 1, y + scale / 2 + 1, scale, Rgba::Hex(0x000000, 140));
    DrawBlockText(img, text, x, y, scale, Rgba::Hex(0xfff2c0));
    return img;
}

// Grey levels that a transition reveals the screen by, dark first: a
// diagonal sweep with a little grain.
Image TransitionMask(int width, int height) {
    Image img(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The diagonal gives up to 0.9 and noise, equal within blocks of 4 x 4, less than 0.1.
            // In a 640 x 480 mask the pixel (320, 240) has 560 / 1118 * 0.9 = 0.45, so its grey
            // lies between 114 and 140.
            double v = (x + y) / double(width + height - 2) * 0.9 + Noise(x / 4, y / 4, 5) * 0.1;
            uint8_t g = static_cast<uint8_t>(std::clamp(v, 0.0, 1.0) * 255);
            img.Set(x, y, Rgba{g, g, g, 255});
        }
    return img;
}

Image Clouds(int width, int height) {
    Image img(width, height);
    for (int i = 0; i < 9; ++i) {
        double cx = Noise(i, 1, 13) * width, cy = Noise(i, 2, 13) * height;
        // Five overlapping ellipses 14 pixels apart, from -28 to 28 around the centre, make one
        // cloud; noise varies their height and width so that they do not form a plain bar.
        for (int j = 0; j < 5; ++j)
            img.FillEllipse(cx + (j - 2) * 14, cy + Noise(i, j, 17) * 10, 18 + Noise(i, j, 19) * 10,
                            10, Rgba::Hex(0xffffff, 36));
    }
    return img;
}

void Put(GameFiles& out, const Statement& s, const Image& image) {
    PutFile(out, s, image.EncodePng());
}

}  // namespace

// Handles the statements in order, one output file each. The shared checks come first, so every
// branch can rely on a quoted file name in token 1 and look for its settings from token 2 on.
void DrawImages(const std::vector<Statement>& source, const std::vector<TilesetSource>& tilesets,
                GameFiles& out) {
    for (const Statement& s : source) {
        const std::string& k = s.keyword();
        s.Expect(2, "KIND \"FILE\" [SETTING VALUE ...]", true);
        if (!s.tokens[1].quoted) s.Fail("the file name is quoted");
        if (k == "tiles") {
            // The default of -1 sends a missing tileset setting into the same failure as a number
            // out of range.
            int32_t number = s.Option("tileset", -1, 2);
            if (number < 0 || number >= static_cast<int32_t>(tilesets.size()))
                s.Fail("tiles need an existing tileset");
            Put(out, s, TileSheet(tilesets[static_cast<size_t>(number)], s));
        } else if (k == "character") {
            Look look{Color(s, "hair", 0x5a3a22), Color(s, "skin", 0xf2cca6),
                      Color(s, "shirt", 0x3b6fd0), Color(s, "legs", 0x38364a)};
            look.dress = s.Flag("dress", 2);
            look.robe = s.Flag("robe", 2);
            look.beard = s.Flag("beard", 2);
            const Image sheet = CharacterSheet(look);
            if (!s.Flag("palette", 2)) {
                Put(out, s, sheet);
            } else {
                // An 8-bit sheet: the outline's ink first, the key colour next.
                try {
                    // The encoder throws when the sheet needs more than 256 colours; catching it
                    // here reports that as a failure of this statement.
                    PutFile(out, s, sheet.EncodePalettePng(kInk));
                } catch (const std::invalid_argument& e) {
                    s.Fail(e.what());
                }
            }
        } else if (k == "shadow") {
            Put(out, s, ShadowSheet());
        } else if (k == "key-cursor") {
            int32_t frames = s.Option("frames", 4, 2);
            // Checked before drawing, because KeyCursor divides by the frame count and sizes the
            // image from it: 16 frames make it 256 pixels high.
            if (frames < 1 || frames > 16) s.Fail("1 to 16 frames");
            Put(out, s, KeyCursor(frames, Color(s, "color", 0xffffff)));
        } else if (k == "window") {
            // Nine cells of 16 x 16: corners, edges and a translucent body.
            Image img(48, 48);
            Rgba body = Color(s, "color", 0x1c2c5a);
            // Colour settings carry no alpha and come back opaque, so translucency has to be set
            // here.
            body.a = 225;
            RoundedFrame(img, 0, 0, 48, 48, 6, Color(s, "border", 0xe8d9a0), body);
            Put(out, s, img);
        } else if (k == "choice-cursor") {
            Image img(48, 48);
            Rgba c = Color(s, "color", 0xffffff);
            RoundedFrame(img, 0, 0, 48, 48, 5, Rgba{c.r, c.g, c.b, 200}, Rgba{c.r, c.g, c.b, 70});
            Put(out, s, img);
        } else if (k == "banner") {
            int32_t w = s.Option("width", 320, 2), h = s.Option("height", 96, 2);
            if (w < 32 || h < 24 || w > 640 || h > 480) s.Fail("a banner is 32 x 24 to 640 x 480");
            // 0 can stand for "no text" because token 0 is the keyword. The search starts after
            // the file name, and the last quoted token wins.
            size_t textAt = 0;
            for (size_t i = 2; i < s.size(); ++i)
                if (s.tokens[i].quoted) textAt = i;
            if (!textAt) s.Fail("a banner needs its quoted text");
            try {
                Put(out, s, Banner(s.Text(textAt), w, h, Color(s, "color", 0x2a3a78)));
            } catch (const std::invalid_argument& e) {
                s.Fail(e.what());
            }
        } else if (k == "transition") {
            Put(out, s, TransitionMask(640, 480));
        } else if (k == "icon") {
            if (s.size() < 3 || s.tokens[2].quoted) s.Fail("icon \"FILE\" SHAPE [color RRGGBB]");
            Put(out, s, DrawIcon(s.Text(2), Color(s, "color", 0xf5d142), s));
        } else if (k == "icon-list") {
            // Gets the whole list of statements, not just its own, as the listing is made from the
            // others.
            PutFile(out, s, IconListFile(source, s));
        } else if (k == "autotile") {
            int32_t frames = s.Option("frames", 4, 2);
            if (frames < 1 || frames > 16) s.Fail("1 to 16 frames");
            Put(out, s, WaterAutotile(frames));
        } else if (k == "clouds") {
            Put(out, s, Clouds(320, 240));
        } else if (k == "swatch") {
            // One opaque colour: a picture whose every pixel is known.
            int32_t w = s.Option("width", 32, 2), h = s.Option("height", 32, 2);
            if (w < 1 || h < 1 || w > 640 || h > 480) s.Fail("a swatch is 1 x 1 to 640 x 480");
            Image img(w, h);
            const Rgba c = Color(s, "color", 0xffffff);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) img.Set(x, y, c);
            Put(out, s, img);
        } else {
            s.Fail("unknown image kind: " + k);
        }
    }
}

}  // namespace vorn::mkgame
