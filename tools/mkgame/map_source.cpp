// A map source: the file it becomes, its header, its three layers drawn as
// rows of legend characters, and its events with their pages.
#include <algorithm>

#include "tools/mkgame/autotile.h"
#include "tools/mkgame/sources.h"

namespace vorn::mkgame {
namespace {

const std::pair<const char*, uint8_t> kTriggers[] = {{"confirm", kTriggerConfirmKey},
                                                     {"auto", kTriggerAutoRun},
                                                     {"parallel", kTriggerParallel},
                                                     {"touch", kTriggerHeroTouch},
                                                     {"event-touch", kTriggerEventTouch}};
const std::pair<const char*, uint8_t> kMoveTypes[] = {
    {"none", kMoveNone},
    {"route", kMoveCustomRoute},
    {"random", kMoveRandom},
    {"approach", kMoveApproachHero}};

// Checks the range before narrowing, since the cast alone would turn 256 into 0. It relies on Fail
// not returning.
uint8_t Byte(const Statement& s, size_t i) {
    int32_t v = s.Int(i);
    if (v < 0 || v > 255) s.Fail("a value of 0 to 255");
    return static_cast<uint8_t>(v);
}

// Each option falls back to the value g already has, so a line changes just the settings it names.
// The options start at token 2 after a file name and at token 3 after a tile: in "graphic tile 12
// facing 2" the 12 is token 2, so the search for "facing" starts at 3.
void SetGraphic(PageGraphic& g, const Statement& s) {
    s.Expect(2, "graphic \"FILE\"|tile N [facing F] [pattern P] [opacity O] [blend B]", true);
    size_t options = 2;
    // The quotes decide: a file whose name is tile can still be given in quotes.
    if (!s.tokens[1].quoted && s.Text(1) == "tile") {
        g.graphicId = s.Int(2);
        options = 3;
    } else {
        g.fileName = s.Cp932(1);
    }
    g.facing = static_cast<uint8_t>(s.Option("facing", g.facing, options));
    g.pattern = static_cast<uint8_t>(s.Option("pattern", g.pattern, options));
    g.opacity = static_cast<uint8_t>(s.Option("opacity", g.opacity, options));
    g.blendMode = static_cast<uint8_t>(s.Option("blend", g.blendMode, options));
}

// Applies the lines of the page's block in order to a default EventPage. A second trigger or
// commands line replaces the first, while condition lines add up.
EventPage BuildPage(const Statement& p) {
    p.Expect(1, "page");
    EventPage page;
    size_t conditions = 0;
    for (const Statement& s : p.block) {
        const std::string& k = s.keyword();
        if (k == "graphic") {
            SetGraphic(page.graphic, s);
        } else if (k == "trigger") {
            s.Expect(2, "trigger confirm|auto|parallel|touch|event-touch");
            page.conditions.trigger = Lookup(kTriggers, s.Text(1), s, "trigger");
        } else if (k == "condition") {
            s.Expect(4, "condition VARIABLE COMPARISON OPERAND");
            // Tested before the arrays are written, so the index they share stays within 0 to 3.
            if (conditions == 4) s.Fail("a page has at most 4 conditions");
            // The comparison goes into the high four bits and bit 0 is set: a comparison of 2
            // gives 2 << 4 | 1 = 33 (0x21). Even a comparison of 0 gives a byte that is not zero.
            page.conditions.operators[conditions] =
                static_cast<uint8_t>(ComparisonOperator(s.Text(2), s) << 4 | 1);
            page.conditions.leftOperands[conditions] = VariableCode(s.Text(1), s);
            page.conditions.rightOperands[conditions] = VariableCode(s.Text(3), s);
            ++conditions;
        } else if (k == "move") {
            s.Expect(2, "move none|route|random|approach [speed N] [frequency N] [animation N]", true);
            page.route.moveType = Lookup(kMoveTypes, s.Text(1), s, "move type");
            // Settings left out keep what the route already has. Move and route lines both work on
            // page.route, so their order matters: a route line hands BuildRoute the speeds set so
            // far.
            page.route.moveSpeed = static_cast<uint8_t>(s.Option("speed", page.route.moveSpeed, 2));
            page.route.moveFrequency =
                static_cast<uint8_t>(s.Option("frequency", page.route.moveFrequency, 2));
            page.route.animationSpeed =
                static_cast<uint8_t>(s.Option("animation", page.route.animationSpeed, 2));
        } else if (k == "route") {
            // The page's own route; "move route" makes the event follow it.
            page.route = BuildRoute(s, 1, page.route);
        } else if (k == "reach") {
            s.Expect(3, "reach ACROSS DOWN");
            page.extraBytes[1] = Byte(s, 1);
            page.extraBytes[2] = Byte(s, 2);
        } else if (k == "commands") {
            s.Expect(1, "commands");
            page.commands = BuildCommandList(s.block);
        } else {
            s.Fail("unknown page setting: " + k);
        }
    }
    // Counted after the loop, so that it matches the list that is kept.
    page.commandCount = static_cast<int32_t>(page.commands.size());
    return page;
}

}  // namespace

// Looks up file, tileset and size first, wherever they stand, because the other settings are
// checked against them; then it takes the remaining statements in order. A legend has to come
// before the layers that use it, while events may stand before or after both.
MapSource BuildMap(const std::vector<Statement>& source,
                   const std::vector<TilesetSource>& tilesets) {
    MapSource out;
    MapData& map = out.map;
    const Statement* size = Find(source, "size");
    const Statement* tileset = Find(source, "tileset");
    const Statement* file = Find(source, "file");
    if (!size || !tileset || !file)
        throw SourceError(source.empty()
                              ? "map: empty"
                              : source[0].file + ": a map needs its file, tileset and size");
    size->Expect(3, "size WIDTH HEIGHT");
    map.header.width = size->Int(1);
    map.header.height = size->Int(2);
    if (map.header.width < 1 || map.header.height < 1 || map.header.width > 500 ||
        map.header.height > 500)
        size->Fail("a map is 1 to 500 cells each way");
    tileset->Expect(2, "tileset NUMBER");
    map.header.tilesetNumber = tileset->Int(1);
    // Tileset numbers are positions in the list, from 0: with three tilesets, 0 to 2 pass. The
    // check has to come before the number is used as an index.
    if (map.header.tilesetNumber < 0 ||
        map.header.tilesetNumber >= static_cast<int32_t>(tilesets.size()))
        tileset->Fail("no such tileset");
    const TilesetSource& tiles = tilesets[static_cast<size_t>(map.header.tilesetNumber)];
    file->Expect(2, "file \"PATH\"");
    out.file = file->Cp932(1);
    map.ClearTileLayers();

    // Cell code for each ASCII character; -1 marks a character that no legend entry has set.
    int32_t legend[128];
    std::fill(std::begin(legend), std::end(legend), -1);
    bool autotile[128] = {};
    for (const Statement& s : source) {
        const std::string& k = s.keyword();
        if (k == "size" || k == "tileset" || k == "file") continue;
        if (k == "name") {
            s.Expect(2, "name \"NAME\"");
            map.header.name = s.Cp932(1);
        } else if (k == "legend") {
            for (const Statement& entry : s.block) {
                entry.Expect(2, "CHARACTER TILE|blank|autotile N", true);
                const std::string& c = entry.Text(0);
                // Keeps the key inside the two arrays of 128 entries. The unsigned cast matters
                // where char is signed, as a byte above 127 would be negative there and pass the
                // comparison.
                if (c.size() != 1 || static_cast<unsigned char>(c[0]) >= 128)
                    entry.Fail("a legend key is one ASCII character");
                const unsigned char key = static_cast<unsigned char>(c[0]);
                // Written for plain tiles too, so that a key given again as a plain tile is no
                // longer treated as an autotile.
                autotile[key] = entry.Text(1) == "autotile";
                if (autotile[key]) {
                    entry.Expect(3, "CHARACTER autotile 1..7");
                    const int32_t n = entry.Int(2);
                    if (n < 1 || n > 7) entry.Fail("autotiles are 1 to 7");
                    if (tiles.tileset.graphicFiles[static_cast<size_t>(n)].empty())
                        entry.Fail("the tileset has no autotile graphic " + std::to_string(n));
                    // The base code of the autotile: number 1 gives 2 * kBlankCell and number 7
                    // gives 8 * kBlankCell, so none shares the blank cell's own code. The shape is
                    // added when a layer is read.
                    legend[key] = (n + 1) * kBlankCell;
                } else {
                    entry.Expect(2, "CHARACTER TILE|blank");
                    legend[key] =
                        entry.Text(1) == "blank" ? kBlankCell : tiles.CellOf(entry.Text(1), entry);
                }
            }
        } else if (k == "layer") {
            s.Expect(2, "layer 0|1|2");
            int layer = s.Int(1);
            if (layer < 0 || layer >= kTileLayerCount) s.Fail("layers are 0 to 2");
            if (s.block.size() != static_cast<size_t>(map.header.height))
                s.Fail("a layer has one row per map row");
            for (int32_t y = 0; y < map.header.height; ++y) {
                const Statement& row = s.block[static_cast<size_t>(y)];
                const std::string& cells = row.Text(0);
                if (row.size() != 1 || cells.size() != static_cast<size_t>(map.header.width))
                    row.Fail("a row is one word of " + std::to_string(map.header.width) +
                             " characters");
                for (int32_t x = 0; x < map.header.width; ++x) {
                    unsigned char c = static_cast<unsigned char>(cells[static_cast<size_t>(x)]);
                    // Testing c first keeps the index below 128. A key that only a later legend
                    // adds is still -1 here, so it fails.
                    if (c >= 128 || legend[c] < 0)
                        row.Fail(std::string("not in the legend: ") + cells[x]);
                    map.layers.SetCell(layer, x, y, legend[c]);
                }
            }
            // Autotile cells take their shape from the same key around them;
            // beyond the map's edge counts as the same.
            for (int32_t y = 0; y < map.header.height; ++y)
                for (int32_t x = 0; x < map.header.width; ++x) {
                    // Shapes are worked out in a second pass because a neighbour may lie in the
                    // row below, which must have passed the length check before it is indexed.
                    const std::string& cells = s.block[static_cast<size_t>(y)].Text(0);
                    const char key = cells[static_cast<size_t>(x)];
                    if (!autotile[static_cast<unsigned char>(key)]) continue;
                    // Compares the characters, not the cell codes, so two legend keys for the same
                    // autotile do not join.
                    auto same = [&](int dx, int dy) {
                        const int32_t nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= map.header.width || ny >= map.header.height)
                            return true;
                        return s.block[static_cast<size_t>(ny)].Text(0)[static_cast<size_t>(nx)] ==
                               key;
                    };
                    map.layers.SetCell(
                        layer, x, y,
                        legend[static_cast<unsigned char>(key)] + AutotileShapeCode(same));
                }
        } else if (k == "event") {
            s.Expect(5, "event ID \"NAME\" X Y");
            MapEvent event(s.Int(1));
            // Compared with the events read so far, so the second use of an id is the one that
            // fails.
            if (event.id < 0 || std::any_of(map.events.begin(), map.events.end(),
                                            [&](const MapEvent& e) { return e.id == event.id; }))
                s.Fail("event ids are unique and 0 or more");
            event.name = s.Cp932(2);
            event.x = s.Int(3);
            event.y = s.Int(4);
            if (event.x < 0 || event.y < 0 || event.x >= map.header.width ||
                event.y >= map.header.height)
                s.Fail("the event stands outside the map");
            // Drops any pages a new MapEvent starts with, so that pageCount counts those of the
            // source alone.
            event.pages.clear();
            for (const Statement& p : s.block) {
                if (p.keyword() != "page") p.Fail("an event holds pages");
                event.pages.push_back(BuildPage(p));
            }
            if (event.pages.empty()) s.Fail("an event needs a page");
            event.pageCount = static_cast<int32_t>(event.pages.size());
            map.events.push_back(std::move(event));
        } else {
            s.Fail("unknown map setting: " + k);
        }
    }
    // The source may list events in any order: ids 5 and 2 are stored as 2, 5.
    std::stable_sort(map.events.begin(), map.events.end(),
                     [](const MapEvent& a, const MapEvent& b) { return a.id < b.id; });
    map.header.eventCount = static_cast<int32_t>(map.events.size());
    return out;
}

}  // namespace vorn::mkgame
