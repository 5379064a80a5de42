// The party and download statements:
//   party insert|replace N "FILE"     party clear N     party remove "FILE"
//   party compact|empty|gather|formation-on|formation-off|hide|show|save|restore
//   download "URL" "FOLDER" [variable-only] [to S[n]]
#include "tools/mkgame/command_emitter.h"

namespace vorn::mkgame {
namespace {

// The operation numbers go into the upper part of the second argument: Party shifts them left by
// four bits and joins them to the 4 that marks a party-wide operation.
const std::pair<const char*, int32_t> kPartyWide[] = {
    {"compact", 0}, {"empty", 1}, {"gather", 2}, {"formation-on", 3}, {"formation-off", 4},
    {"hide", 5},    {"show", 6},  {"save", 7},   {"restore", 8}};

// Checks the range here so that a bad member number fails with the statement's place; a token that
// isn't a whole number already fails in Int.
int32_t Member(const Statement& s, size_t i) {
    const int32_t n = s.Int(i);
    if (n < 1 || n > 6) s.Fail("a party member is 1 (the hero) to 6");
    return n;
}

}  // namespace

void Emitter::Party(const Statement& s, int indent) {
    static const char* kForm = "party insert|replace N \"FILE\" | clear N | remove \"FILE\" | compact|empty|gather|...";
    s.Expect(2, kForm, true);
    const std::string& op = s.Text(1);
    if (op == "insert" || op == "replace") {
        s.Expect(4, kForm);
        return Add({270, op == "insert" ? 1 : 2, Member(s, 2), 0}, indent, {s.Cp932(3)});
    }
    if (op == "clear") {
        s.Expect(3, kForm);
        return Add({270, 0, Member(s, 2), 0}, indent);
    }
    if (op == "remove") {
        s.Expect(3, kForm);
        return Add({270, 3, 0, 0}, indent, {s.Cp932(2)});
    }
    s.Expect(2, kForm);
    // The shift binds tighter than the "|", so "save" gives 7 << 4 | 4 = 116.
    Add({270, 4 | Lookup(kPartyWide, op, s, "party operation") << 4, 0, 0}, indent);
}

void Emitter::Download(const Statement& s, int indent) {
    s.Expect(3, "download \"URL\" \"FOLDER\" [variable-only] [to S[n]]", true);
    int32_t target = 0;
    // The search starts at token 3 so that the URL and the folder are never taken for option
    // words.
    if (s.Flag("to", 3)) {
        for (size_t i = 3; i + 1 < s.size(); ++i)
            if (s.Text(i) == "to") target = VariableCode(s.Text(i + 1), s);
        // A "to" at the very end has no value for the loop to read, so target stays 0 and is
        // rejected here too.
        if (target < 3000000 || target >= 4000000) s.Fail("a download goes to a string variable S[n]");
    }
    Add({260, s.Flag("variable-only", 3) ? 1 : 0, target}, indent, {s.Cp932(1), s.Cp932(2)});
}

}  // namespace vorn::mkgame
