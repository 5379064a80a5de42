// Statements of the commands that change the map's tiles, work on the
// databases and start the map's and pictures' visual effects (230 to 242,
// 250, 280, 281, 290), laid out as their handlers read them.
#include <utility>

#include "tools/mkgame/sources.h"

namespace vorn::mkgame {
namespace {

// Translates one source statement into the integer list of an event command, whose first number is
// the command code, plus strings for text. MapCommandStatement chooses by keyword and either fills
// the list itself or calls a helper for the longer forms. Several small settings are often packed
// into one integer by shifting, so the order of the list and the bit positions must stay as the
// handlers expect.
const std::pair<const char*, int32_t> kDatabases[] = {{"var", 0}, {"sys", 1}, {"user", 2}};
// The database operation's assignments; a string takes = (set) or += (append).
const std::pair<const char*, int32_t> kDbAssignments[] = {{"=", 0},  {"+=", 1}, {"-=", 2},   {"*=", 3},
                                                          {"/=", 4}, {"%=", 5}, {"max=", 6}, {"min=", 7}};

int32_t Operand(const Statement& s, size_t i) { return VariableCode(s.Text(i), s); }

// hero, this (the running event) or a map event's id.
int32_t Character(const Statement& s, size_t i) {
    // The two names take negative codes, and typed negative numbers are refused below so that an
    // id cannot be mistaken for either of them.
    if (s.Text(i) == "hero") return -2;
    if (s.Text(i) == "this") return -1;
    const int32_t id = s.Int(i);
    if (id < 0) s.Fail("a character is hero, this or an event id");
    return id;
}

int32_t Nibble(const Statement& s, size_t i, const char* what) {
    const int32_t v = s.Int(i);
    // Callers put the value into four bits of a packed argument; 16 or more would spill into the
    // setting stored next to it.
    if (v < 0 || v > 15) s.Fail(std::string(what) + " is 0 to 15");
    return v;
}

// db-set TYPE DATA CONTENT ASSIGNMENT VALUE|"TEXT"
std::vector<int32_t> DbSet(const Statement& s, std::vector<std::string>& strings) {
    s.Expect(6, "db-set TYPE DATA CONTENT ASSIGNMENT VALUE|\"TEXT\"");
    const int32_t assignment = Lookup(kDbAssignments, s.Text(4), s, "assignment");
    int32_t source = 0, kind = 0;
    if (s.tokens[5].quoted) {
        // A text travels in the string list, so its place among the integers stays 0 and kind 2
        // marks where to look.
        strings.push_back(s.Cp932(5));
        kind = 2;
    } else {
        source = Operand(s, 5);
    }
    // The assignment sits in bits 4 and up, above the kind: += with a text packs to 0x12, max=
    // with a number to 0x60.
    return {250, Operand(s, 1), Operand(s, 2), Operand(s, 3), assignment << 4 | kind, source};
}

// db-get TARGET ASSIGNMENT var|sys|user TYPE DATA CONTENT
// db-count TARGET ASSIGNMENT var|sys|user TYPE data|contents
std::vector<int32_t> DbRead(const Statement& s, bool count) {
    s.Expect(count ? 6 : 7, count ? "db-count TARGET ASSIGNMENT var|sys|user TYPE data|contents"
                                  : "db-get TARGET ASSIGNMENT var|sys|user TYPE DATA CONTENT");
    // Bit 0x1000 sets a read apart from DbSet, whose packed value never reaches that high. Reading
    // from sys with += gives 0x1000 | 0x100 | 0x10 = 0x1110. The target goes last in the list,
    // where DbSet has its value.
    const int32_t flags = 0x1000 | Lookup(kDatabases, s.Text(3), s, "database") << 8 |
                          Lookup(kDbAssignments, s.Text(2), s, "assignment") << 4;
    int32_t data = 0, content = 0;
    if (!count) {
        data = Operand(s, 5), content = Operand(s, 6);
    } else if (s.Text(5) == "data") {
        // When counting, -1 in the data place asks for the number of data and -1 in the content
        // place for the number of contents; the other stays 0.
        data = -1;
    } else if (s.Text(5) == "contents") {
        content = -1;
    } else {
        s.Fail("db-count counts data or contents");
    }
    return {250, Operand(s, 4), data, content, flags, Operand(s, 1)};
}

// scroll X Y [speed N] [pixels] [wait] | scroll hero [speed N] [wait] | scroll fix|free
std::vector<int32_t> Scroll(const Statement& s) {
    s.Expect(2, "scroll X Y [speed N] [pixels] [wait] | scroll hero [speed N] [wait] | scroll fix|free", true);
    const std::string& what = s.Text(1);
    if (what == "fix" || what == "free") {
        s.Expect(2, "scroll fix|free");
        return {281, what == "fix" ? 2 : 3, 0, 0};
    }
    const bool hero = what == "hero";
    // The hero form has no X and Y, so its settings start one token earlier.
    const size_t options = hero ? 2 : 3;
    const int32_t speed = s.Option("speed", 4, options);
    if (speed < 0 || speed > 8) s.Fail("a scroll speed is 0 to 8 (8 at once)");
    // Bit 0 is the hero form, bits 4 to 7 the speed, 0x100 wait and 0x200 pixels. Speed 4 with
    // wait and pixels packs to 0x340; the hero form with default speed to 0x41.
    int32_t flags = (hero ? 1 : 0) | speed << 4 | (s.Flag("wait", options) ? 0x100 : 0);
    if (hero) return {281, flags, 0, 0};
    flags |= s.Flag("pixels", options) ? 0x200 : 0;
    return {281, flags, Operand(s, 1), Operand(s, 2)};
}

// effect pictures FIRST LAST KIND P1 P2 P3 FRAMES | effect colour WHO R G B FRAMES |
// effect shake WHO AX AY COUNT PERIOD | effect zoom X Y PERCENT FRAMES
std::vector<int32_t> Effect(const Statement& s) {
    s.Expect(2, "effect pictures|colour|shake|zoom ...", true);
    const std::string& what = s.Text(1);
    if (what == "pictures") {
        s.Expect(9, "effect pictures FIRST LAST KIND P1 P2 P3 FRAMES");
        return {290, Nibble(s, 4, "an effect kind") << 4, Operand(s, 8), Operand(s, 2), Operand(s, 3),
                Operand(s, 5), Operand(s, 6), Operand(s, 7)};
    }
    if (what == "colour" || what == "shake") {
        s.Expect(7, "effect colour WHO R G B FRAMES | effect shake WHO AX AY COUNT PERIOD");
        // Both kinds share one layout: the low four bits hold 1 and the next four the kind. The
        // last token goes in third place, so a shake's PERIOD is stored where a colour change has
        // its FRAMES, and AX, AY and COUNT where that has R, G and B.
        return {290, 1 | (what == "shake" ? 0x10 : 0), Operand(s, 6), Character(s, 2), 0,
                Operand(s, 3), Operand(s, 4), Operand(s, 5)};
    }
    if (what == "zoom") {
        s.Expect(6, "effect zoom X Y PERCENT FRAMES");
        return {290, 2, Operand(s, 5), 0, 0, Operand(s, 2), Operand(s, 3), Operand(s, 4)};
    }
    s.Fail("effect pictures, colour, shake or zoom");
}

}  // namespace

// Returns false for a keyword it does not know, leaving both output lists untouched, so the caller
// can try elsewhere.
bool MapCommandStatement(const Statement& s, std::vector<int32_t>& arguments, std::vector<std::string>& strings) {
    const std::string& k = s.keyword();
    if (k == "moves-during-events") {
        s.Expect(2, "moves-during-events on|off");
        if (s.Text(1) != "on" && s.Text(1) != "off") s.Fail("moves-during-events on or off");
        arguments = {s.Text(1) == "on" ? 230 : 231};
    } else if (k == "tile-attribute") {
        if (s.size() == 2 && s.Text(1) == "restore") {
            // The large negative number takes the tile's place and marks the restore form.
            arguments = {240, -1000000, 0};
        } else {
            s.Expect(3, "tile-attribute TILE ATTRIBUTE | tile-attribute restore");
            // The attribute is stored as written.
            arguments = {240, Operand(s, 1), s.Int(2)};
        }
    } else if (k == "change-tileset") {
        s.Expect(2, "change-tileset N");
        arguments = {241, Operand(s, 1)};
    } else if (k == "paint-tiles") {
        s.Expect(7, "paint-tiles LAYER X Y WIDTH HEIGHT TILE");
        const int32_t layer = s.Int(1);
        if (layer < 0 || layer > 2) s.Fail("a layer is 0 to 2");
        // Layers are written 0 to 2 but stored one higher, so layer 0 becomes 1.
        arguments = {242, layer + 1, Operand(s, 2), Operand(s, 3), Operand(s, 4), Operand(s, 5), Operand(s, 6)};
    } else if (k == "db-set") {
        arguments = DbSet(s, strings);
    } else if (k == "db-get" || k == "db-count") {
        arguments = DbRead(s, k == "db-count");
    } else if (k == "db-init") {
        s.Expect(2, "db-init TYPE [DATA]", true);
        if (s.size() > 3) s.Fail("expected: db-init TYPE [DATA]");
        // -2 means "all" at the level where it stands: in the data place it resets the whole type,
        // in the content place just the given data.
        arguments = s.size() == 2 ? std::vector<int32_t>{250, Operand(s, 1), -2, 0, 0, 0}
                                  : std::vector<int32_t>{250, Operand(s, 1), Operand(s, 2), -2, 0, 0};
    } else if (k == "shake") {
        if (s.size() == 2 && s.Text(1) == "stop") {
            arguments = {280, 0x200, 0};
        } else {
            s.Expect(4, "shake STRENGTH SPEED FRAMES [channel 0|1] | shake stop", true);
            const int32_t channel = s.Option("channel", 0, 4);
            if (channel != 0 && channel != 1) s.Fail("a shake channel is 0 or 1");
            // Strength, speed and channel share one integer: shake 5 3 with channel 1 gives 5 + 48
            // + 256 = 0x135.
            arguments = {280, Nibble(s, 1, "a shake strength") | Nibble(s, 2, "a shake speed") << 4 | channel << 8,
                         Operand(s, 3)};
        }
    } else if (k == "scroll") {
        arguments = Scroll(s);
    } else if (k == "effect") {
        arguments = Effect(s);
    } else {
        return false;
    }
    return true;
}

}  // namespace vorn::mkgame
