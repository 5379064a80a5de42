// Event-command statements, each turned into the commands the interpreter
// runs, laid out as its command handlers read them. A statement's block
// becomes the commands one indent deeper; choices, branches and loops add
// their case markers and end markers at their own indent.
#include <algorithm>
#include <utility>

#include "tools/mkgame/command_emitter.h"

namespace vorn::mkgame {

// Reports the error at the first statement of the unwanted block, not at its owner. Here and
// below, the code after a Fail counts on it not returning.
void NoBlock(const Statement& s) {
    if (!s.block.empty()) s.block[0].Fail("\"" + s.keyword() + "\" takes no block");
}

int32_t AssignmentOperator(const std::string& text, const Statement& where);

namespace {

// Sound channels and the assignment and calculation operators of the
// variable operation, by their source names.
const std::pair<const char*, int32_t> kChannels[] = {{"bgm", 0}, {"bgs", 1}, {"se", 2}};
// Set shifts these numbers left by 8 into its flags, and the calculation numbers below by 12.
const std::pair<const char*, int32_t> kAssignments[] = {{"=", 0},    {"+=", 1},   {"-=", 2},
                                                        {"*=", 3},   {"/=", 4},   {"%=", 5},
                                                        {"max=", 6}, {"min=", 7}, {"abs=", 8}};
const std::pair<const char*, int32_t> kCalculations[] = {{"+", 0}, {"-", 1}, {"*", 2},   {"/", 3},
                                                         {"%", 4}, {"&", 5}, {"rand", 6}};
// Branch adds 0x10 to these numbers to mark a plain right operand, so they have to stay below 16.
const std::pair<const char*, int32_t> kComparisons[] = {{">", 0}, {">=", 1}, {"==", 2}, {"<=", 3},
                                                        {"<", 4}, {"!=", 5}, {"&", 6}};

}  // namespace

int32_t AssignmentOperator(const std::string& text, const Statement& where) {
    return Lookup(kAssignments, text, where, "assignment");
}

// The depth is checked only for a block with statements in it, so a case or loop at indent 49 may
// still have an empty block.
void Emitter::Block(const std::vector<Statement>& block, int indent) {
    if (indent > kMaxIndent && !block.empty()) block[0].Fail("nested deeper than 49 blocks");
    for (const Statement& s : block) One(s, indent);
}

// Reads the quoted items up to the first unquoted token, then the options as pairs of a word and
// its value. The opening command has to state the count, the cancel setting and the exits, so all
// of them are known before the first case is written. Each case then becomes a marker followed by
// its block one indent deeper.
void Emitter::Choices(const Statement& s, int indent) {
    std::vector<std::string> items;
    size_t i = 1;
    for (; i < s.size() && s.tokens[i].quoted; ++i) items.push_back(s.Cp932(i));
    // The limit of 15 comes from the low four bits of the packed argument, which hold the count.
    if (items.empty() || items.size() > 15) s.Fail("choices take 1 to 15 quoted items");
    // The cancel setting is the branch result a cancel gives: item k's
    // result (k + 1 for the 1-based item k), 1 for no cancel, 0 for a case
    // of its own.
    int32_t cancel = 1, exits = 0;
    const char* usage = "expected: choices \"item\" ... [cancel N|none|case] [exits left|right|both]";
    for (; i < s.size(); i += 2) {
        if (i + 1 >= s.size()) s.Fail(usage);
        const std::string& how = s.Text(i + 1);
        if (s.Text(i) == "exits") {
            // The left and right keys leave the choice with 100 and 101.
            exits = how == "left" ? 1 : how == "right" ? 2 : how == "both" ? 3 : -1;
            if (exits < 0) s.Fail(usage);
        } else if (s.Text(i) != "cancel") {
            s.Fail(usage);
        } else if (how == "case") {
            cancel = 0;
        } else if (how != "none") {
            int32_t item = s.Int(i + 1);
            if (item < 1 || item > static_cast<int32_t>(items.size()))
                s.Fail("cancel names no item");
            cancel = item + 1;
        }
    }
    // The count is taken before the items are moved into the command, as the cases below are still
    // checked against it. Three items with "cancel 2" and "exits both" pack as 3 | 3 << 4 | 3 <<
    // 8, which is 819.
    const int32_t count = static_cast<int32_t>(items.size());
    Add({102, count | cancel << 4 | exits << 8}, indent, std::move(items));
    for (const Statement& c : s.block) {
        if (c.keyword() != "case") c.Fail("a choice's block holds only its cases");
        c.Expect(2, "case N|cancel|left|right");
        if (c.Text(1) == "cancel") {
            if (cancel != 0) c.Fail("a case of its own for cancel needs \"cancel case\"");
            Add({402, 0}, indent);
        } else if (c.Text(1) == "left" || c.Text(1) == "right") {
            // The bits match the values of exits above, where "both" is 3 and so allows either
            // case.
            const int32_t bit = c.Text(1) == "left" ? 1 : 2;
            if (!(exits & bit)) c.Fail("a case for an exit needs \"exits " + c.Text(1) + "\"");
            Add({401, bit == 1 ? 100 : 101}, indent);
        } else {
            // Case 1 gets the marker 2, the same number that "cancel 1" stores, so cancelling onto
            // an item runs that item's case.
            int32_t item = c.Int(1);
            if (item < 1 || item > count) c.Fail("no such item");
            Add({401, item + 1}, indent);  // item i (from 0) gives i + 2
        }
        Block(c.block, indent + 1);
    }
    Add({499}, indent);
}

// Goes over the block twice, because the opening command lists every condition ahead of the first
// case. The first pass collects three arguments per "when" and the second writes the markers and
// blocks. "when V[3] >= 10" alone gives 111, 1, 2000003, 10, 17, where 17 is comparison 1 with the
// plain-number bit 0x10.
void Emitter::Branch(const Statement& s, int indent) {
    s.Expect(1, "branch");
    std::vector<int32_t> arguments{111, 0};
    for (const Statement& c : s.block) {
        if (c.keyword() == "otherwise") continue;
        if (c.keyword() != "when") c.Fail("a branch's block holds \"when\" and \"otherwise\"");
        c.Expect(4, "when OPERAND COMPARISON OPERAND");
        bool plain = false;
        int32_t left = VariableCode(c.Text(1), c);
        // Only the right operand's kind is recorded; the command has no mark here for a plain
        // number on the left.
        int32_t right = VariableCode(c.Text(3), c, &plain);
        arguments.insert(arguments.end(),
                         {left, right, ComparisonOperator(c.Text(2), c) | (plain ? 0x10 : 0)});
    }
    int32_t conditions = static_cast<int32_t>(arguments.size() - 2) / 3;
    if (conditions > 15) s.Fail("a branch holds at most 15 conditions");
    arguments[1] = conditions;
    Add(std::move(arguments), indent);
    // Counts the "when" cases only, from 1, in the order the first pass took them, so marker k
    // belongs to condition k wherever "otherwise" stands.
    int32_t number = 0;
    for (const Statement& c : s.block) {
        if (c.keyword() == "otherwise") {
            c.Expect(1, "otherwise");
            Add({421, 0}, indent);  // no condition held
        } else {
            Add({420, ++number}, indent);
        }
        Block(c.block, indent + 1);
    }
    Add({499}, indent);
}

void Emitter::Set(const Statement& s, int indent) {
    if (s.size() != 4 && s.size() != 6) s.Fail("expected: set TARGET ASSIGNMENT A [CALCULATION B]");
    bool plainTarget = false;
    int32_t target = VariableCode(s.Text(1), s, &plainTarget);
    if (plainTarget) s.Fail("the target must be a variable");
    if (target >= 3000000 && target < 4000000) s.Fail("string variables are not set by \"set\"");
    // plainB starts true because a missing B is stored as the plain number 0 and needs its flag as
    // well.
    bool plainA = false, plainB = true;
    int32_t a = VariableCode(s.Text(3), s, &plainA);
    int32_t b = 0, calculation = 0;
    if (s.size() == 6) {
        calculation = Lookup(kCalculations, s.Text(4), s, "calculation");
        b = VariableCode(s.Text(5), s, &plainB);
    }
    // "set V[5] += 3" gives the flags 4 | 8 | 1 << 8, which is 268, and "set V[1] = V[2] * 4"
    // gives 8 | 2 << 12, which is 8200.
    int32_t flags = (plainA ? 0x4 : 0) | (plainB ? 0x8 : 0) |
                    Lookup(kAssignments, s.Text(2), s, "assignment") << 8 | calculation << 12;
    Add({121, target, a, b, flags}, indent);
}

// The order of the tests matters. Statements that may own a block are handled and left before the
// NoBlock call, and everything after it is refused a block. Words that no test knows go to
// MapCommandStatement last.
void Emitter::One(const Statement& s, int indent) {
    const std::string& k = s.keyword();
    if (WorldStatement(s, indent)) return;
    if (k == "choices") return Choices(s, indent);
    if (k == "branch") return Branch(s, indent);
    if (k == "loop") {
        // An endless loop and a counted one are different commands, but both end with the same 498
        // marker at the loop's own indent.
        if (s.size() == 1) {
            Add({170}, indent);
        } else {
            s.Expect(2, "loop [COUNT]");
            Add({179, VariableCode(s.Text(1), s)}, indent);
        }
        Block(s.block, indent + 1);
        return Add({498}, indent);
    }
    if (k == "raw") {
        // Any command as it is stored: bare integers are its arguments after
        // the code, quoted texts its strings.
        std::vector<int32_t> arguments;
        std::vector<std::string> strings;
        for (size_t i = 1; i < s.size(); ++i) {
            if (s.tokens[i].quoted)
                strings.push_back(s.Cp932(i));
            else
                arguments.push_back(s.Int(i));
        }
        if (arguments.empty()) s.Fail("expected: raw CODE [ARGUMENT ...] [\"STRING\" ...]");
        Add(std::move(arguments), indent, std::move(strings));
        // No end marker is added here, so a raw command that needs one must have it written as
        // another raw statement after its block.
        return Block(s.block, indent + 1);
    }
    if (k == "route") {
        // this: the running event; hero; follower K; or an event id.
        s.Expect(2, "route this|hero|follower K|EVENT [repeat] [no-skip] with a block of steps", true);
        int32_t who = 0;
        size_t options = 2;
        // Events are given by id, so the special movers take negative numbers: follower 0 is -3
        // and follower 4 is -7.
        if (s.Text(1) == "this") {
            who = -1;
        } else if (s.Text(1) == "hero") {
            who = -2;
        } else if (s.Text(1) == "follower") {
            const int32_t k2 = s.Int(2);
            if (k2 < 0 || k2 > 4) s.Fail("a follower is 0 to 4");
            who = -3 - k2;
            options = 3;
        } else {
            who = VariableCode(s.Text(1), s);
        }
        Add({201, who}, indent);
        // The route belongs to the command just added, so this must follow the Add directly. The
        // block holds route steps, not commands, which is why it goes to BuildRoute and not to
        // Block.
        out.back().routes = {BuildRoute(s, options)};
        return;
    }
    NoBlock(s);
    if (k == "message") {
        s.Expect(2, "message \"TEXT\"");
        Add({101}, indent, {s.Cp932(1)});
    } else if (k == "close") {
        // Closes the window that another event shows.
        s.Expect(2, "close message|choice");
        if (s.Text(1) != "message" && s.Text(1) != "choice") s.Fail("close message or close choice");
        Add({s.Text(1) == "message" ? 105 : 104}, indent);
    } else if (k == "set") {
        Set(s, indent);
    } else if (k == "move-to") {
        // The source names the map first, while the command takes it last, after x and y.
        s.Expect(4, "move-to MAP X Y");
        // -1 is the hero; map, x and y are read as variables.
        Add({130, -1, VariableCode(s.Text(2), s), VariableCode(s.Text(3), s),
             VariableCode(s.Text(1), s)},
            indent);
    } else if (k == "place") {
        s.Expect(4, "place this|EVENT X Y");
        // The running event is -2 in this command, where -1 is the hero; the route statement has
        // these two numbers the other way round.
        int32_t who = s.Text(1) == "this" ? -2 : s.Int(1);
        if (who < 0 && s.Text(1) != "this") s.Fail("an event id is 0 or more");
        Add({130, who, VariableCode(s.Text(2), s), VariableCode(s.Text(3), s), 0}, indent);
    } else if (k == "sound") {
        s.Expect(3, "sound bgm|bgs|se NUMBER|stop [fade|delay FRAMES]", true);
        int32_t channel = Lookup(kChannels, s.Text(1), s, "sound channel");
        // "stop" is stored as the highest number, so 65535 written out means the same. The channel
        // goes above the low four bits and the number above the low eight: "sound se 7" packs as 2
        // << 4 | 7 << 8, which is 1824.
        int32_t number = s.Text(2) == "stop" ? 0xFFFF : s.Int(2);
        if (number < 0 || number > 0xFFFF) s.Fail("a sound number is 0 to 65535");
        // One number: an effect's delay, the music's cross-fade; either word.
        Add({140, channel << 4 | number << 8, s.Option("delay", s.Option("fade", 0, 3), 3), 0}, indent);
    } else if (k == "picture") {
        Picture(s, indent);
    } else if (k == "party") {
        Party(s, indent);
    } else if (k == "download") {
        Download(s, indent);
    } else if (k == "wait") {
        s.Expect(2, "wait FRAMES");
        Add({180, VariableCode(s.Text(1), s)}, indent);
    } else if (k == "call" || k == "reserve") {
        s.Expect(2, "call|reserve COMMON_EVENT [with OPERAND ...] | call|reserve event EVENT PAGE", true);
        // The word "event" selects a map event and its page; otherwise the token must be a common
        // event's number, which is stored with 500000 added.
        if (s.Text(1) == "event") {
            s.Expect(4, "call|reserve event EVENT PAGE");
            Add({k == "call" ? 210 : 211, VariableCode(s.Text(2), s), VariableCode(s.Text(3), s)}, indent);
            return;
        }
        int32_t number = s.Int(1);
        if (number < 0 || number > 99999) s.Fail("a common event number is 0 to 99999");
        // Parameters: integers (numbers or variables), then string variables.
        std::vector<int32_t> ints, strings;
        if (s.size() > 2) {
            if (s.Text(2) != "with" || k != "call") s.Fail("expected: call COMMON_EVENT with OPERAND ...");
            for (size_t i = 3; i < s.size(); ++i) {
                const int32_t code = VariableCode(s.Text(i), s);
                // This is the code range of the S variables. They are kept apart because the
                // command stores one count for integers and one for strings, with all the integers
                // first.
                if (code >= 3000000 && code < 4000000)
                    strings.push_back(code);
                else if (!strings.empty())
                    s.Fail("integer parameters come before the strings");
                else
                    ints.push_back(code);
            }
            if (ints.size() > 5 || strings.size() > 5) s.Fail("at most 5 integer and 5 string parameters");
        }
        // "call 12 with 5 V[3] S[1]" gives 210, 500012, 18, 5, 2000003, 3000001, where 18 is two
        // integers in the low four bits and one string above them.
        std::vector<int32_t> arguments{k == "call" ? 210 : 211, 500000 + number,
                                       int32_t(ints.size() | strings.size() << 4)};
        arguments.insert(arguments.end(), ints.begin(), ints.end());
        arguments.insert(arguments.end(), strings.begin(), strings.end());
        Add(std::move(arguments), indent);
    } else if (k == "wait-moves") {
        s.Expect(1, "wait-moves");
        Add({202}, indent);
    } else if (k == "label" || k == "jump") {
        s.Expect(2, "label|jump \"NAME\"");
        Add({k == "label" ? 212 : 213}, indent, {s.Cp932(1)});
    } else if (k == "break" || k == "continue" || k == "end-event") {
        s.Expect(1, k.c_str());
        Add({k == "break" ? 171 : k == "continue" ? 176 : 172}, indent);
    } else {
        // MapCommandStatement fills both lists and returns false for a keyword it does not know
        // either, which makes this the place where a misspelt statement is reported.
        std::vector<int32_t> arguments;
        std::vector<std::string> strings;
        if (!MapCommandStatement(s, arguments, strings)) s.Fail("unknown command: " + k);
        Add(std::move(arguments), indent, std::move(strings));
    }
}


// The picture statement: the forms and options that command 150 packs.
//   picture show N "FILE" X Y [options]       picture text N "TEXT" X Y [options]
//   picture window N "FILE" W H X Y [options] picture move N X Y [options]
//   picture erase N [time T] [delay D] [colour R G B] [to M]
//   options: time T, opacity O, zoom Z, zoom-x Z, zoom-y Z, angle A, anchor A,
//   blend B, pattern P, cells C R, delay D, colour R G B (percents), to M
//   (the last number of a range), scroll, relative
void Emitter::Picture(const Statement& s, int indent) {
    static const char* kForm =
        "picture show|text N \"FILE\" X Y | window N \"FILE\" W H X Y | move N X Y | erase N [options]";
    s.Expect(3, kForm, true);
    const std::string& form = s.Text(1);
    const int32_t number = s.Int(2);
    // Finds the word and packs the three numbers after it with red highest, so "colour 100 50 0"
    // gives 0x643200. Without the option each part is 100, which is 0x64.
    auto colour = [&](size_t from) {
        for (size_t i = from; i + 3 < s.size(); ++i)
            if (!s.tokens[i].quoted && s.Text(i) == "colour") {
                int32_t c[3];
                for (int k = 0; k < 3; ++k) {
                    c[k] = s.Int(i + 1 + size_t(k));
                    if (c[k] < 0 || c[k] > 255) s.Fail("a colour percent is 0 to 255");
                }
                return c[0] << 16 | c[1] << 8 | c[2];
            }
        return 0x646464;
    };
    // The values read through this share one argument, four bits each, so a larger one would spill
    // into the next field.
    auto nibble = [&](const char* name, int32_t fallback, size_t from) {
        const int32_t v = s.Option(name, fallback, from);
        if (v < 0 || v > 15) s.Fail(std::string(name) + " is 0 to 15");
        return v;
    };
    const bool range = s.Flag("to", 3);
    if (form == "erase") {
        std::vector<int32_t> a{150, 2 | (range ? 1 << 24 : 0), number, s.Option("time", 0, 3)};
        // The delay and colour only when asked for; the range end after them.
        if (range || s.Flag("delay", 3) || s.Flag("colour", 3)) {
            a.push_back(s.Option("delay", 0, 3));
            a.push_back(colour(3));
        }
        if (range) a.push_back(s.Option("to", number, 3));
        return Add(std::move(a), indent);
    }
    int32_t op = 0, kind = 0;
    // Each form moves this to its X token: 4 after a file or text, 6 after a window's file, width
    // and height, and 3 for a move, which has no text.
    size_t at = 3;  // the first token after the number
    int32_t columns = 1, rows = 1;
    std::vector<std::string> strings;
    if (form == "show" || form == "text") {
        s.Expect(6, kForm, true);
        kind = form == "text" ? 2 : 0;
        strings.push_back(s.Cp932(3));
        at = 4;
    } else if (form == "window") {
        s.Expect(8, kForm, true);
        kind = 3;
        strings.push_back(s.Cp932(3));
        columns = s.Int(4);
        rows = s.Int(5);
        at = 6;
    } else if (form == "move") {
        s.Expect(5, kForm, true);
        op = 1;
    } else {
        s.Fail(kForm);
    }
    const int32_t x = s.Int(at), y = s.Int(at + 1);
    const size_t options = at + 2;
    // A window keeps its width and height in columns and rows, so "cells" must not overwrite them.
    if (form != "window") {
        if (s.Flag("cells", options)) {
            for (size_t i = options; i + 2 < s.size(); ++i)
                if (!s.tokens[i].quoted && s.Text(i) == "cells") columns = s.Int(i + 1), rows = s.Int(i + 2);
        }
    }
    // Zoom: one value for both axes, or one axis left at 100.
    int32_t zoom = s.Option("zoom", 100, options), zoomMode = 0;
    if (s.Flag("zoom-x", options)) zoom = s.Option("zoom-x", 100, options), zoomMode = 2;
    if (s.Flag("zoom-y", options)) zoom = s.Option("zoom-y", 100, options), zoomMode = 1;
    // From the lowest bit up: operation, kind, blend and anchor in four bits each, relative at bit
    // 16, the zoom mode from bit 20, range at 24 and scroll at 25. A text with anchor 1 and scroll
    // packs as 2 << 4 | 1 << 12 | 1 << 25.
    const int32_t packed = op | kind << 4 | nibble("blend", 0, options) << 8 | nibble("anchor", 0, options) << 12 |
                           (s.Flag("relative", options) ? 1 << 16 : 0) | zoomMode << 20 | (range ? 1 << 24 : 0) |
                           (s.Flag("scroll", options) ? 1 << 25 : 0);
    // The list is positional, so every option left out is filled with its default. This holds for
    // "move" too: a move that names no opacity sends 255.
    std::vector<int32_t> a{150,
                           packed,
                           number,
                           s.Option("time", 0, options),
                           columns,
                           rows,
                           s.Option("pattern", 1, options),
                           s.Option("opacity", 255, options),
                           x,
                           y,
                           zoom,
                           s.Option("angle", 0, options),
                           0,
                           colour(options),
                           s.Option("delay", 0, options)};
    // The end of the range is the sixteenth value and is present only when bit 24 of the packed
    // argument says so.
    if (range) a.push_back(s.Option("to", number, options));
    Add(std::move(a), indent, std::move(strings));
}

// Turns an operand into the one number a command stores: "V[7]" gives 2000007, "cself[3]" gives
// 1600003 and "42" stays 42. Callers that must tell a number from a variable pass plainNumber,
// which is set true only for a bare number.
int32_t VariableCode(const std::string& text, const Statement& where, bool* plainNumber) {
    struct Range {
        const char* prefix;
        int32_t base;
        int32_t count;
    };
    static const Range kRanges[] = {{"V", 2000000, 100000},
                                    {"S", 3000000, 1000000},
                                    {"SV", 9000000, 100000},
                                    {"self", 1100000, 10},
                                    {"cself", 1600000, 100}};
    if (plainNumber) *plainNumber = false;
    size_t open = text.find('[');
    if (open != std::string::npos && text.back() == ']') {
        std::string prefix = text.substr(0, open);
        int32_t index =
            ParseInt(std::string_view(text).substr(open + 1, text.size() - open - 2), where);
        int32_t base = -1, count = 0;
        for (const Range& r : kRanges)
            if (prefix == r.prefix) base = r.base, count = r.count;
        // V1[n] .. V9[n]: the reserve banks.
        if (base < 0 && prefix.size() == 2 && prefix[0] == 'V' && prefix[1] >= '1' &&
            prefix[1] <= '9')
            base = 2000000 + (prefix[1] - '0') * 100000, count = 100000;
        if (base < 0) where.Fail("unknown variable: " + text);
        // Without the upper limit V[100000] would silently become V1[0], as the banks follow one
        // another directly.
        if (index < 0 || index >= count) where.Fail("variable number out of range: " + text);
        return base + index;
    }
    int32_t value = ParseInt(text, where);
    // Variables and plain numbers share one range of values, so a bare 1100000 could not be told
    // from self[0]. Negative numbers pass this test.
    if (value >= 1000000) where.Fail("a plain number lies below 1000000");
    if (plainNumber) *plainNumber = true;
    return value;
}

uint8_t ComparisonOperator(const std::string& text, const Statement& where) {
    return static_cast<uint8_t>(Lookup(kComparisons, text, where, "comparison"));
}

std::vector<EventCommand> BuildCommandList(const std::vector<Statement>& block) {
    std::vector<EventCommand> list;
    Emitter{list}.Block(block, 0);
    // The list ends with a default-made command, added even when the block is empty, so a finished
    // list has at least one entry.
    list.emplace_back();
    return list;
}

}  // namespace vorn::mkgame
