// Every handler of this module over arguments drawn from the edges of the
// variable-ID space and of int32: the sanitizer build turns any overflow,
// out-of-range access or bad conversion into a failure.
#include <limits>
#include <random>

#include "game/core/main_interpreter.h"
#include "tests/game/commands/commands_fixture.h"
#include "tests/support/temp_dir.h"

namespace vorn {
namespace {

constexpr int32_t kEdges[] = {
    std::numeric_limits<int32_t>::min(), -2000000001, -1000000, -8, -3, -2, -1, 0, 1, 2, 7, 15, 16, 49, 50,
    999999, 1000000, 1099999, 1100000, 1600005, 1999995, 2000000, 2099999, 2999999, 3000000, 3999999, 8000000,
    9000000, 9099999, 9100000, 9180000, 9190000, 1000000000, 1100000000, 1199999999, 1300000000,
    std::numeric_limits<int32_t>::max(), 0x0FFFF, 0x1F7FF, 0x7FFF0, 0xF0000FF, 0x1FFFF};

class HostileArgumentsTest : public test::CommandsTest {};

TEST_F(HostileArgumentsTest, HandlersTakeAnyArguments) {
    test::TempDir dir;
    test::ScopedCwd cwd(dir.path());
    std::mt19937 random(20261212);
    std::uniform_int_distribution<size_t> pick(0, std::size(kEdges) - 1);
    std::uniform_int_distribution<int> count(0, 10);
    const int32_t codes[] = {111, 112, 121, 122, 123, 124, 401, 402, 420, 421, 499};
    const std::string texts[] = {"", "x", "\x82", "..\\up", "Sub\\f.txt", "\\v[0]"};
    world.map.liveEvents = {{0}, {5}};
    world.map.characters[5] = {3, 4, 0};
    world.map.width = 0;
    for (int round = 0; round < 100; ++round) {
        for (int32_t code : codes) {
            std::vector<int32_t> arguments{code};
            const int n = count(random);
            for (int i = 0; i < n; ++i) arguments.push_back(kEdges[pick(random)]);
            std::vector<std::string> strings;
            for (int i = 0; i < n % 4; ++i) strings.push_back(texts[pick(random) % std::size(texts)]);
            const uint8_t indent = uint8_t(pick(random) * 7 % 60);
            it.StartInterpreterCopy(test::CommandListBuilder().Add(arguments, indent, strings).Build(), 5, 2);
            it.RunInterpreter();
            it.RunInterpreter();
            // A pending text input or key wait ends with the next start.
            MainInterpreter().textInputResult = 0;
        }
    }
    SUCCEED();
}

}  // namespace
}  // namespace vorn
