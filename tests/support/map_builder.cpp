/*
 * Assembles map data through chained calls, each changing the one page or map under construction
 * and returning it. Pages are finished first with Build and then handed to MapBuilder::Event,
 * which takes them over. Stored counts are refreshed from the lists at each append, so they agree
 * with what the writer finds. Both ways of writing use fixed seeds, which keeps the output the
 * same from run to run.
 */
#include "tests/support/map_builder.h"

#include <gtest/gtest.h>

#include "game/data/map_file.h"

namespace vorn::test {

MoveCommand Move(uint8_t code, std::vector<int32_t> arguments, std::string text) {
    MoveCommand c;
    c.code = code;
    c.arguments = std::move(arguments);
    c.text = std::move(text);
    return c;
}

MoveRoute Route(std::vector<MoveCommand> commands, uint8_t flags, uint8_t moveType) {
    MoveRoute r;
    r.commands = std::move(commands);
    r.flags = flags;
    r.moveType = moveType;
    return r;
}

PageBuilder::PageBuilder() { page_.commands.clear(); }

PageBuilder& PageBuilder::Graphic(std::string fileName, uint8_t facing, int32_t graphicId) {
    page_.graphic.fileName = std::move(fileName);
    page_.graphic.facing = facing;
    page_.graphic.graphicId = graphicId;
    return *this;
}

PageBuilder& PageBuilder::Look(uint8_t pattern, uint8_t opacity, uint8_t blendMode) {
    page_.graphic.pattern = pattern;
    page_.graphic.opacity = opacity;
    page_.graphic.blendMode = blendMode;
    return *this;
}

PageBuilder& PageBuilder::Trigger(uint8_t trigger) {
    page_.conditions.trigger = trigger;
    return *this;
}

PageBuilder& PageBuilder::Condition(int index, uint8_t op, int32_t left, int32_t right) {
    size_t i = static_cast<size_t>(index);
    // at() throws for an index outside the list; a negative one turns into a huge size_t and is
    // refused as well.
    page_.conditions.operators.at(i) = op;
    page_.conditions.leftOperands.at(i) = left;
    page_.conditions.rightOperands.at(i) = right;
    return *this;
}

PageBuilder& PageBuilder::Moves(MoveRoute route) {
    page_.route = std::move(route);
    return *this;
}

PageBuilder& PageBuilder::Command(std::vector<int32_t> arguments, uint8_t indent, std::vector<std::string> strings) {
    EventCommand& c = page_.commands.emplace_back(std::move(arguments), indent);
    c.strings = std::move(strings);
    // Taken from the list's size rather than counted up, so it is right whatever count the default
    // page started with.
    page_.commandCount = static_cast<int32_t>(page_.commands.size());
    return *this;
}

PageBuilder& PageBuilder::RouteCommand(std::vector<int32_t> arguments, MoveRoute route, uint8_t indent) {
    Command(std::move(arguments), indent);
    // Command has just appended its entry, so back() is that command, with the count already
    // updated.
    page_.commands.back().routes.push_back(std::move(route));
    return *this;
}

PageBuilder& PageBuilder::ExtraBytes(std::vector<uint8_t> bytes) {
    page_.extraBytes = std::move(bytes);
    return *this;
}

MapBuilder::MapBuilder(int32_t width, int32_t height) {
    map_.header.width = width;
    map_.header.height = height;
    // The call takes no size of its own, so the header's width and height have to be set before
    // it.
    map_.ClearTileLayers();
}

MapBuilder& MapBuilder::Name(std::string name) {
    map_.header.name = std::move(name);
    return *this;
}

MapBuilder& MapBuilder::Tileset(int32_t number) {
    map_.header.tilesetNumber = number;
    return *this;
}

MapBuilder& MapBuilder::Cell(int layer, int32_t x, int32_t y, int32_t value) {
    EXPECT_TRUE(map_.layers.Contains(layer, x, y)) << "cell " << layer << "," << x << "," << y;
    map_.layers.SetCell(layer, x, y, value);
    return *this;
}

MapBuilder& MapBuilder::Layer(int layer, const std::function<int32_t(int32_t x, int32_t y)>& value) {
    // y runs fastest: (0,0), (0,1) and so on, then x = 1. A function that keeps state between
    // calls depends on this order.
    for (int32_t x = 0; x < map_.header.width; ++x)
        for (int32_t y = 0; y < map_.header.height; ++y) map_.layers.SetCell(layer, x, y, value(x, y));
    return *this;
}

MapBuilder& MapBuilder::Event(int32_t id, int32_t x, int32_t y, std::vector<EventPage> pages, std::string name,
                              std::vector<uint8_t> extraBytes) {
    MapEvent& e = map_.events.emplace_back(id);
    e.x = x;
    e.y = y;
    e.name = std::move(name);
    e.extraBytes = std::move(extraBytes);
    e.pages = std::move(pages);
    // Counted from e.pages, since the parameter has been moved from by now.
    e.pageCount = static_cast<int32_t>(e.pages.size());
    map_.header.eventCount = static_cast<int32_t>(map_.events.size());
    return *this;
}

std::vector<uint8_t> MapBuilder::File(std::array<uint8_t, 3> seeds) const {
    FixedSeedSource source({seeds});
    std::optional<std::vector<uint8_t>> file = BuildMapFile(map_, "test.map", source);
    EXPECT_TRUE(file) << "the map writer refused the built map";
    // A refused map is reported as a test failure and gives an empty file, so the calling test
    // goes on.
    return file.value_or(std::vector<uint8_t>());
}

bool MapBuilder::WriteTo(const std::string& path, std::array<uint8_t, 3> seeds) const {
    FixedSeedSource source({seeds});
    // WriteMapFile has no seed parameter, so the source is installed for this scope. Unlike File,
    // a failure is only returned, and the caller has to check it.
    ScopedSeedSource installed(source);
    return WriteMapFile(map_, path);
}

}  // namespace vorn::test
