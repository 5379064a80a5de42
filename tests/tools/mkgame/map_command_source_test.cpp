/*
 * Checks how source statements for tiles, databases, shaking, scrolling and effects turn into
 * numbered event commands. Three tests send a source text through Commands and compare the entire
 * list, including the blank command that closes it, so an extra, missing or reordered command
 * fails too. The last test sends faulty statements through ErrorOf and compares the start of the
 * message, with file name and line.
 */
#include <gtest/gtest.h>

#include "tests/tools/mkgame/source_commands.h"
#include "tools/mkgame/sources.h"

namespace vorn::mkgame {
namespace {

using namespace test;

// A variable is written as its reference number, so V[3] becomes 2000003, while plain numbers stay
// as they are, 0x0F as 15. Layer 1 is stored as 2, and "restore" as -1000000.
TEST(MkgameMapCommands, TilesAndMoves) {
    EXPECT_EQ(Commands("moves-during-events on\n"
                       "moves-during-events off\n"
                       "tile-attribute 12 0x0F\n"
                       "tile-attribute V[3] 16\n"
                       "tile-attribute restore\n"
                       "change-tileset V[1]\n"
                       "paint-tiles 1 4 V[2] 3 1 10\n"),
              (std::vector<EventCommand>{Command({230}), Command({231}), Command({240, 12, 15}),
                                         Command({240, 2000003, 16}), Command({240, -1000000, 0}),
                                         Command({241, 2000001}), Command({242, 2, 4, 2000002, 3, 1, 10}),
                                         EventCommand()}));
}

// In db-get and db-count the option's 0x100 digit names the database (var 0, sys 1, user 2) and
// the 0x10 digit the assignment (= 0, += 1, -= 2): "S[1] += user" gives 0x1210. Counting data puts
// -1 in the data place, counting contents puts it in the next. A quoted text travels in the
// strings, a string variable as a number.
TEST(MkgameMapCommands, DatabaseOperations) {
    EXPECT_EQ(Commands("db-set 0 V[1] 2 += 5\n"
                       "db-set 0 1 3 = \"lid\"\n"
                       "db-set 0 1 3 += S[4]\n"
                       "db-get V[9] = sys 2 3 4\n"
                       "db-get S[1] += user 0 V[2] 1\n"
                       "db-count V[9] = var 0 data\n"
                       "db-count V[8] -= user 3 contents\n"
                       "db-init 2\n"
                       "db-init 2 V[5]\n"),
              (std::vector<EventCommand>{
                  Command({250, 0, 2000001, 2, 1 << 4, 5}),
                  Command({250, 0, 1, 3, 2, 0}, 0, {"lid"}),
                  Command({250, 0, 1, 3, 1 << 4, 3000004}),
                  Command({250, 2, 3, 4, 0x1100, 2000009}),
                  Command({250, 0, 2000002, 1, 0x1210, 3000001}),
                  Command({250, 0, -1, 0, 0x1000, 2000009}),
                  Command({250, 3, 0, -1, 0x1220, 2000008}),
                  Command({250, 2, -2, 0, 0, 0}),
                  Command({250, 2, 2000005, -2, 0, 0}),
                  EventCommand(),
              }));
}

// The options are packed by nibble: strength 1, speed 4 and channel 1 make 0x141. For scrolling,
// speed 5 with wait is 0x150, and without a stated speed 4 is used, hence 0x240 for pixels. An
// effect's last source number, its 60 or 30 frames, moves to the front, right after the option.
TEST(MkgameMapCommands, ShakeScrollAndEffects) {
    EXPECT_EQ(Commands("shake 2 3 V[1]\n"
                       "shake 1 4 30 channel 1\n"
                       "shake stop\n"
                       "scroll 3 -2 speed 5 wait\n"
                       "scroll 16 0 pixels\n"
                       "scroll hero speed 8 wait\n"
                       "scroll fix\n"
                       "scroll free\n"
                       "effect pictures 1 V[2] 3 10 20 30 60\n"
                       "effect colour this 100 100 100 30\n"
                       "effect shake hero 4 0 3 8\n"
                       "effect zoom 320 240 200 V[3]\n"),
              (std::vector<EventCommand>{
                  Command({280, 0x32, 2000001}),
                  Command({280, 0x141, 30}),
                  Command({280, 0x200, 0}),
                  Command({281, 0x150, 3, -2}),
                  Command({281, 0x240, 16, 0}),
                  Command({281, 0x181, 0, 0}),
                  Command({281, 2, 0, 0}),
                  Command({281, 3, 0, 0}),
                  Command({290, 0x30, 60, 1, 2000002, 10, 20, 30}),
                  Command({290, 0x01, 30, -1, 0, 100, 100, 100}),
                  Command({290, 0x11, 8, -2, 0, 4, 0, 3}),
                  Command({290, 0x02, 2000003, 0, 0, 320, 240, 200}),
                  EventCommand(),
              }));
}

TEST(MkgameMapCommands, MistakesNameTheirPlace) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"moves-during-events maybe\n", "test.txt:1: moves-during-events on or off"},
        {"paint-tiles 3 0 0 1 1 9\n", "test.txt:1: a layer is 0 to 2"},
        {"db-set 0 0 0 abs= 1\n", "test.txt:1: unknown assignment"},
        {"db-get V[0] = other 0 0 0\n", "test.txt:1: unknown database"},
        {"db-count V[0] = var 0 rows\n", "test.txt:1: db-count counts data or contents"},
        {"shake 16 0 10\n", "test.txt:1: a shake strength is 0 to 15"},
        {"shake 1 1 10 channel 2\n", "test.txt:1: a shake channel is 0 or 1"},
        {"scroll 1 1 speed 9\n", "test.txt:1: a scroll speed is 0 to 8"},
        {"effect colour -3 0 0 0 10\n", "test.txt:1: a character is hero, this or an event id"},
        {"effect sparkle\n", "test.txt:1: effect pictures, colour, shake or zoom"},
    };
    // Searching backwards from position 0 can match only at the very start, so this tests a prefix
    // and the message may go on after it. A text that builds gives an empty string and fails.
    for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.text).rfind(c.error, 0), 0u) << ErrorOf(c.text);
}

}  // namespace
}  // namespace vorn::mkgame
