// A child the tests wait on that never comes as far as its start is killed
// at the limit, whether traced or not; a poll of a running child ends at its
// limit however long each look takes.
#include "tests/support/player_process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/caught_failures.h"
#include "tests/support/temp_dir.h"

namespace vorn::test {
namespace {

// Its standard error goes to a pipe that nobody reads, so the child stays
// in opening it, short of its start (and of a traced child's first stop).
TEST(PlayerProcess, OneThatNeverStartsIsKilledAtTheLimit) {
    TempDir dir;
    const std::string pipe = dir.path() + "/stderr";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const struct {
        bool traced;
        const char* said;
    } cases[] = {{false, "gave up waiting for the player (process "},
                 {true, "gave up waiting for the traced player (process "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.traced ? "traced" : "not traced");
        PlayerOptions options;
        options.traced = c.traced;
        PlayerProcess child("/bin/true", dir.path(), pipe, options);
        int status = 0;
        const std::vector<std::string> failures =
            FailuresOf([&] { status = child.Wait(std::chrono::milliseconds(100)); });
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_NE(failures[0].find(c.said), std::string::npos) << failures[0];
        EXPECT_NE(failures[0].find("and killed it"), std::string::npos) << failures[0];
        EXPECT_EQ(status, -1);
        EXPECT_FALSE(child.Running());
    }
}

// Looks of half a second each, for a second: two looks, where a count of
// ten tries made it ten and more.
TEST(PollUntil, EndsAtItsLimitHoweverLongEachLookTakes) {
    TempDir dir;
    PlayerProcess child("/bin/sleep", "30", dir.path() + "/stderr");
    int looks = 0;
    const bool held = PollUntil(
        child,
        [&] {
            ++looks;
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            return false;
        },
        10);
    EXPECT_FALSE(held);
    EXPECT_LE(looks, 3);
    EXPECT_TRUE(child.Running()) << "the child ran all along";
}

}  // namespace
}  // namespace vorn::test
