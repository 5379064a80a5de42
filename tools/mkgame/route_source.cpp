// Move routes in sources: a block of steps after "route" (a page's own
// route, or the move-route command's).
#include "tools/mkgame/sources.h"

namespace vorn::mkgame {
namespace {

// Steps without an operand.
const std::pair<const char*, uint8_t> kSteps[] = {
    {"down", 0},          {"left", 1},           {"right", 2},          {"up", 3},
    {"down-left", 4},     {"down-right", 5},     {"up-left", 6},        {"up-right", 7},
    {"face-down", 8},     {"face-left", 9},      {"face-right", 10},    {"face-up", 11},
    {"random", 16},       {"toward-hero", 17},   {"away-from-hero", 18}, {"forward", 19},
    {"backward", 20},     {"turn-right", 22},    {"turn-left", 23},     {"face-hero", 26},
    {"through-on", 38},   {"through-off", 39},
};
// Steps with one operand.
const std::pair<const char*, uint8_t> kValueSteps[] = {
    {"speed", 29}, {"frequency", 30}, {"opacity", 45}, {"sound", 46}, {"wait", 47},
};

}  // namespace

// Works on its own copy of `route`: flags and commands are rebuilt from the statement, while the
// other fields pass through as the caller set them.
MoveRoute BuildRoute(const Statement& s, size_t options, MoveRoute route) {
    route.flags = kRouteSkipBlocked;
    if (s.Flag("repeat", options)) route.flags |= kRouteRepeat;
    // "~" widens the byte to int, hence the cast back. This comes after the default is set, as it
    // can only clear a bit already there.
    if (s.Flag("no-skip", options)) route.flags &= uint8_t(~kRouteSkipBlocked);
    route.commands.clear();
    for (const Statement& step : s.block) {
        NoBlock(step);
        const std::string& k = step.keyword();
        bool valued = false;
        // The table a step stands in decides how many tokens it must have. A word in neither table
        // takes the branch without operand, where Lookup rejects it if Expect hasn't.
        for (const auto& entry : kValueSteps) valued = valued || k == entry.first;
        if (valued) {
            step.Expect(2, "STEP VALUE");
            // The operand goes through VariableCode, so a step can take a variable as well as a
            // plain number.
            route.commands.push_back(
                MoveCommand{Lookup(kValueSteps, k, step, "route step"), {VariableCode(step.Text(1), step)}, ""});
        } else {
            step.Expect(1, "STEP");
            route.commands.push_back(MoveCommand{Lookup(kSteps, k, step, "route step"), {}, ""});
        }
    }
    return route;
}

}  // namespace vorn::mkgame
