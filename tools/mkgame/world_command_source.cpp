// Statements for the string branch (112), the string operation (122), key
// input (123) and values of the game world (124).
#include <string>
#include <utility>
#include <vector>

#include "tools/mkgame/command_emitter.h"

namespace vorn::mkgame {
namespace {

// The number of the comparison goes into bits 28 and up of a packed condition.
const std::pair<const char*, int32_t> kTextComparisons[] = {{"==", 0}, {"!=", 1}, {"contains", 2}};
// These numbers go into bits 8 to 11 of the flags. Text sets 0 for "=", 1 for "+=" and 6 for
// "write" itself, so they have no word here.
const std::pair<const char*, int32_t> kTextOperations[] = {
    {"line", 2}, {"first-line", 3}, {"first-char", 4}, {"file", 5}, {"list", 7}};
// The direction modes 1 to 8 are numbers sharing the low four bits, not bits of their own; the
// other words are single bits that can be joined.
const std::pair<const char*, int32_t> kKeyWords[] = {
    {"decision", 0x10}, {"cancel", 0x20},    {"sub", 0x40},       {"wait", 0x80},     {"dir4", 1},
    {"dir8", 2},        {"up", 3},           {"down", 4},         {"left", 5},        {"right", 6},
    {"up-down", 7},     {"left-right", 8},   {"any-key", 0x100},  {"any-button", 0x200}};
const std::pair<const char*, int32_t> kCharacterItems[] = {
    {"x", 0},      {"y", 1},        {"half-x", 2},   {"half-y", 3}, {"height", 4},     {"facing", 5},
    {"screen-x", 6}, {"screen-y", 7}, {"byte", 8}, {"priority", 9}, {"id", 10}, {"on-screen", 11}};
const std::pair<const char*, int32_t> kPositionQueries[] = {
    {"priority", 0}, {"event", 1}, {"blocked", 2}, {"hero-blocked", 3}, {"tile", 4}};
const std::pair<const char*, int32_t> kGameValues[] = {
    {"map", 0},          {"bgm", 1},           {"bgs", 2},           {"bgm-position", 3},
    {"bgs-position", 4}, {"bgm-length", 5},    {"bgs-length", 6},    {"mouse-left", 7},
    {"mouse-right", 8},  {"mouse-middle", 9},  {"wheel", 10},        {"mouse-dx", 11},
    {"mouse-dy", 12},    {"event-under-mouse", 13}, {"event-number", 14}, {"map-width", 15},
    {"map-height", 16}};

// The range ends well below 1 << 24, which leaves the upper bits of a string code free for
// TextBranch to pack into.
bool IsStringCode(int32_t code) { return code >= 3000000 && code < 4000000; }

int32_t StringVariable(const Statement& s, size_t i) {
    int32_t code = VariableCode(s.Text(i), s);
    if (!IsStringCode(code)) s.Fail("expected a string variable S[n]: " + s.Text(i));
    return code;
}

}  // namespace

// Returns false, with nothing added, for a keyword that is not one of these four. "branch-text" is
// handled before NoBlock because its conditions stand in its block.
bool Emitter::WorldStatement(const Statement& s, int indent) {
    const std::string& k = s.keyword();
    if (k == "branch-text") {
        TextBranch(s, indent);
        return true;
    }
    if (k != "text" && k != "key" && k != "get") return false;
    NoBlock(s);
    if (k == "text") Text(s, indent);
    else if (k == "key") Key(s, indent);
    else Get(s, indent);
    return true;
}

// Goes over the block twice: first to gather the conditions into one 112 command, then to add each
// branch with its contents. Two conditions give 112, 2, both packed words, then both right-hand
// codes.
void Emitter::TextBranch(const Statement& s, int indent) {
    s.Expect(1, "branch-text");
    std::vector<int32_t> packed, rightCodes;
    std::vector<std::string> texts;
    for (const Statement& c : s.block) {
        if (c.keyword() == "otherwise") continue;
        if (c.keyword() != "when") c.Fail("a text branch's block holds \"when\" and \"otherwise\"");
        c.Expect(4, "when S[n] ==|!=|contains \"TEXT\"|S[m]");
        int32_t left = StringVariable(c, 1);
        int32_t kind = Lookup(kTextComparisons, c.Text(2), c, "text comparison");
        // A packed word holds the left variable in its low bits, bit 24 when the right side is a
        // variable, and the comparison from bit 28. "contains" with a variable thus adds
        // 0x21000000 to the left code. Each case also pushes a filler for the side it lacks, so
        // entry i of all three lists belongs to the same condition.
        if (c.tokens[3].quoted) {
            packed.push_back(left | kind << 28);
            texts.push_back(c.Cp932(3));
            rightCodes.push_back(0);
        } else {
            packed.push_back(left | kind << 28 | 1 << 24);
            texts.emplace_back();
            rightCodes.push_back(StringVariable(c, 3));
        }
    }
    const int32_t count = static_cast<int32_t>(packed.size());
    if (count > 15) s.Fail("a text branch holds at most 15 conditions");
    std::vector<int32_t> arguments{112, count};
    arguments.insert(arguments.end(), packed.begin(), packed.end());
    arguments.insert(arguments.end(), rightCodes.begin(), rightCodes.end());
    Add(std::move(arguments), indent, std::move(texts));
    // Counts only the "when" branches, from 1, in the order their conditions were packed. When,
    // otherwise, when gives 420 1, 421 0, 420 2.
    int32_t number = 0;
    for (const Statement& c : s.block) {
        if (c.keyword() == "otherwise") {
            c.Expect(1, "otherwise");
            Add({421, 0}, indent);
        } else {
            Add({420, ++number}, indent);
        }
        Block(c.block, indent + 1);
    }
    Add({499}, indent);
}

// Builds command 122 from a target, flags and one source. The low bits of the flags tell the kind
// of source, bits 8 to 11 the operation: "+=" from a string variable is 0x101, "file" with a
// quoted name is 0x500.
void Emitter::Text(const Statement& s, int indent) {
    const char* form =
        "text TARGET =|+= [line|first-line|first-char|file|list] \"TEXT\"|S[m], text TARGET = input MAX "
        "[cancel], or text write S[n] to \"FILE\"|S[m]";
    s.Expect(4, form, true);
    int32_t target = 0, flags = 0;
    size_t sourceAt = 0;
    if (s.Text(1) == "write") {
        s.Expect(5, form);
        if (s.Text(3) != "to") s.Fail(form);
        // For "write" the target argument is the variable whose text is written, and the source is
        // the file's name.
        target = StringVariable(s, 2);
        flags = 6 << 8;
        sourceAt = 4;
    } else {
        bool plain = false;
        target = VariableCode(s.Text(1), s, &plain);
        if (plain) s.Fail("the target must be a variable");
        const std::string& how = s.Text(2);
        if (how != "=" && how != "+=") s.Fail(form);
        flags = how == "+=" ? 1 << 8 : 0;
        sourceAt = 3;
        // Input is added here and returns at once, because its last argument is the limit MAX and
        // not a text source. The flags are 3, or 0x1003 with "cancel".
        if (s.Text(3) == "input") {
            if (s.size() != 5 && !(s.size() == 6 && s.Text(5) == "cancel")) s.Fail(form);
            if (how != "=") s.Fail("a typed text is stored with =");
            Add({122, target, 3 | (s.size() == 6 ? 0x1000 : 0), VariableCode(s.Text(4), s)}, indent);
            return;
        }
        // An unquoted word without a bracket can only name an operation, as a variable is written
        // S[m]. The source then stands one token later.
        if (!s.tokens[3].quoted && s.Text(3).find('[') == std::string::npos) {
            if (how != "=") s.Fail("line, file and list store with =");
            flags = Lookup(kTextOperations, s.Text(3), s, "text operation") << 8;
            sourceAt = 4;
        }
    }
    // Exactly one source token must end the line; this also makes the access to tokens[sourceAt]
    // below valid.
    if (sourceAt + 1 != s.size()) s.Fail(form);
    const int operation = (flags >> 8) & 0x0F;
    if (s.tokens[sourceAt].quoted) {
        if (operation == 3 || operation == 4) s.Fail("first-line and first-char take from a string variable");
        Add({122, target, flags, 0}, indent, {s.Cp932(sourceAt)});
    } else {
        Add({122, target, flags | 1, StringVariable(s, sourceAt)}, indent, {""});
    }
}

// Joins the words into one flag value: "decision cancel dir4 wait" gives 0x10 | 0x20 | 1 | 0x80 =
// 0xB1.
void Emitter::Key(const Statement& s, int indent) {
    s.Expect(3, "key TARGET [decision] [cancel] [sub] [DIRECTIONS] [wait] | key TARGET any-key|any-button [wait]",
             true);
    bool plain = false;
    const int32_t target = VariableCode(s.Text(1), s, &plain);
    if (plain) s.Fail("the target must be a variable");
    int32_t flags = 0;
    for (size_t i = 2; i < s.size(); ++i) {
        const int32_t bit = Lookup(kKeyWords, s.Text(i), s, "key input word");
        // Joining two modes would give a third: up (3) with down (4) makes 7, which is up-down.
        if (bit < 0x10 && (flags & 0x0F)) s.Fail("one direction mode only");
        // The mask 0x77F leaves out 0x80, so "wait" may come before. The next test catches the
        // opposite order, where a key or direction follows any-key or any-button.
        if (bit >= 0x100 && (flags & 0x77F)) s.Fail("any-key and any-button stand alone (with wait)");
        if (bit < 0x80 && (flags & 0x300)) s.Fail("any-key and any-button stand alone (with wait)");
        flags |= bit;
    }
    Add({123, target, flags}, indent);
}

// Fills the five arguments of command 124. The flags hold the assignment from bit 8, the kind of
// source (1 to 4) from bit 12 and a position query from bit 16; they are stored last because each
// source adds its own part.
void Emitter::Get(const Statement& s, int indent) {
    const char* form =
        "get TARGET ASSIGNMENT hero|this|follower K|event N ITEM | at X Y QUERY [half] | game VALUE | "
        "picture N PROPERTY";
    s.Expect(5, form, true);
    bool plain = false;
    const int32_t target = VariableCode(s.Text(1), s, &plain);
    if (plain) s.Fail("the target must be a variable");
    if (IsStringCode(target)) s.Fail("string variables are not set by \"get\"");
    int32_t flags = AssignmentOperator(s.Text(2), s) << 8;
    const std::string& source = s.Text(3);
    std::vector<int32_t> arguments{124, target, 0, 0, 0};
    if (source == "hero" || source == "this") {
        s.Expect(5, form);
        // Characters without an event number are negative: this is -1, the hero -2, and the
        // followers go on downwards from -3 for the first to -7 for the fifth.
        arguments[3] = source == "hero" ? -2 : -1;
        arguments[4] = Lookup(kCharacterItems, s.Text(4), s, "character value");
        flags |= 1 << 12;
    } else if (source == "follower" || source == "event") {
        s.Expect(6, form);
        if (source == "follower") {
            const int32_t k = s.Int(4);
            if (k < 1 || k > 5) s.Fail("a follower is 1 to 5");
            arguments[3] = -2 - k;
        } else {
            arguments[3] = VariableCode(s.Text(4), s);
        }
        arguments[4] = Lookup(kCharacterItems, s.Text(5), s, "character value");
        flags |= 1 << 12;
    } else if (source == "at") {
        s.Expect(7, form, true);
        if (s.size() > 8 || (s.size() == 8 && s.Text(7) != "half")) s.Fail(form);
        arguments[3] = VariableCode(s.Text(4), s);
        arguments[4] = VariableCode(s.Text(5), s);
        // The query "tile" gives 2 << 12 | 4 << 16 = 0x42000, and "half" makes it 0x42020, before
        // the assignment's bits.
        flags |= 2 << 12 | Lookup(kPositionQueries, s.Text(6), s, "position query") << 16;
        if (s.size() == 8) flags |= 0x20;
    } else if (source == "game") {
        s.Expect(5, form);
        arguments[3] = Lookup(kGameValues, s.Text(4), s, "game value");
        flags |= 3 << 12;
    } else if (source == "picture") {
        s.Expect(6, form);
        arguments[3] = VariableCode(s.Text(4), s);
        // A picture's property is given as a plain number; unlike the other sources, it has no
        // table of words.
        arguments[4] = s.Int(5);
        flags |= 4 << 12;
    } else {
        s.Fail(form);
    }
    arguments[2] = flags;
    Add(std::move(arguments), indent);
}

}  // namespace vorn::mkgame
