// Event-command and move-route records over both cursors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/data/data_file.h"
#include "game/data/event_command.h"
#include "platform/text/text.h"
#include "tests/support/byte_writer.h"
#include "tests/support/map_builder.h"
#include "tests/support/save_cuts.h"

namespace vorn {
namespace {

using test::ByteWriter;
using test::Move;
using test::Route;

// Bytes of one command through the real writer. A refused write only marks the test as failed; the
// helper still returns what the writer holds.
std::vector<uint8_t> Written(const EventCommand& command) {
    RecordWriter w;
    EXPECT_TRUE(WriteEventCommand(w, command));
    return w.Take();
}

EventCommand Command(std::vector<int32_t> args, uint8_t indent = 0, std::vector<std::string> strings = {}) {
    EventCommand c(std::move(args), indent);
    c.strings = std::move(strings);
    return c;
}

// Mixes empty commands with one filled to its limits: 127 arguments, 127 strings, 255 move
// arguments and 254 characters of move text. The next larger sizes are in the refusal test below,
// so the two tests together pin each limit from both sides.
TEST(EventCommandRecord, CommandsRoundTrip) {
    EventCommand withRoute = Command({201, -2, 0}, 3);
    MoveRoute route = Route({Move(21, {1, -1}), Move(44, {7}, text::Sjis("歩行")), Move(200)}, 3, 2);
    route.options = 0x7F;
    route.animationSpeed = 6;
    withRoute.routes.push_back(route);
    EventCommand widest = Command(std::vector<int32_t>(127, -123456), 49, std::vector<std::string>(127, "s"));
    MoveRoute longest;
    longest.commands.push_back(Move(5, std::vector<int32_t>(255, 9), std::string(254, 'x')));
    widest.routes.push_back(longest);

    for (const EventCommand& c : {EventCommand(), Command({}), Command({101}, 0, {text::Sjis("はい\\n"), ""}),
                                  withRoute, widest}) {
        RecordReader reader(Written(c));
        EventCommand read;
        // The stale string must vanish. Command({}) carries no strings, so a reader that appended
        // to the list instead of replacing it would fail the comparison.
        read.strings = {"old"};
        ASSERT_TRUE(ReadEventCommand(reader, read));
        EXPECT_EQ(read, c);
        EXPECT_EQ(reader.remaining(), 0u);
    }
}

TEST(EventCommandRecord, LayoutOfOneCommand) {
    EventCommand c = Command({150, 7}, 2, {"ab"});
    c.routes.push_back(Route({Move(9, {4}, "z")}, 1, 0));
    ByteWriter b;
    // Argument count 2, arguments 150 and 7, indent 2, string count 1 with its string, then route
    // count 1. The first argument is the command number, and the count in front includes it.
    b.U8(2).I32(150).I32(7).U8(2).U8(1).Str32("ab").U8(1);
    // Six single bytes lead the route: animation speed comes first, move type fourth and flags
    // sixth. Then follow a 32-bit count of moves and the one move: type 9, argument count 1,
    // argument 4 and a text with a one-byte length.
    b.U8(3).U8(3).U8(3).U8(0).U8(3).U8(1).I32(1).U8(9).U8(1).I32(4).Str8("z");
    EXPECT_EQ(Written(c), b.bytes());
}

// The stored byte acts as a yes or no, not as a number of routes: 1 to 127 read one route, while 0
// and 128 to 255 read none.
TEST(EventCommandRecord, RouteCountsFromOneUpReadOneRoute) {
    for (uint8_t stored : {0, 1, 2, 127, 128, 255}) {
        ByteWriter b;
        b.U8(1).I32(201).U8(0).U8(0).U8(stored);
        // One route body is written even when the byte says 2 or 127. A reader that looped over
        // the count would run out of bytes and fail here.
        if (stored >= 1 && stored <= 127) b.U8(3).U8(3).U8(3).U8(0).U8(3).U8(2).I32(0);
        RecordReader reader(b.bytes());
        EventCommand read;
        ASSERT_TRUE(ReadEventCommand(reader, read)) << int(stored);
        EXPECT_EQ(read.routes.size(), stored >= 1 && stored <= 127 ? 1u : 0u) << int(stored);
        EXPECT_EQ(reader.remaining(), 0u);
    }
}

TEST(EventCommandRecord, DamagedCommandsFailTheReader) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    auto bytes = [](ByteWriter b) { return b.bytes(); };
    // The count of 65537 must fail for its size alone, not for lack of data: a move of zeros takes
    // 3 bytes, so 196611 would do, and 300000 are supplied.
    const Case cases[] = {
        {"negative argument count", bytes(ByteWriter().U8(0x80).I32(1).U8(0).U8(0).U8(0))},
        {"arguments beyond the bytes left", bytes(ByteWriter().U8(127).I32(1).I32(2))},
        {"negative string count", bytes(ByteWriter().U8(0).U8(0).U8(0xFF).U8(0))},
        {"string beyond the bytes left", bytes(ByteWriter().U8(0).U8(0).U8(1).I32(1000).Bytes("ab"))},
        {"negative string length", bytes(ByteWriter().U8(0).U8(0).U8(1).I32(-2).U8(0))},
        {"route of 65537 commands",
         bytes(ByteWriter().U8(0).U8(0).U8(0).U8(1).Zeros(6).I32(65537).Zeros(300000))},
        {"route of a negative count", bytes(ByteWriter().U8(0).U8(0).U8(0).U8(1).Zeros(6).I32(-1))},
        {"move arguments beyond the bytes left",
         bytes(ByteWriter().U8(0).U8(0).U8(0).U8(1).Zeros(6).I32(1).U8(3).U8(255).I32(0))},
        {"move text filling its length byte with no NUL, which no writer stores",
         bytes(ByteWriter().U8(0).U8(0).U8(0).U8(1).Zeros(6).I32(1).U8(3).U8(0).U8(255).Bytes(std::string(255, 'a')))},
        {"no route byte", bytes(ByteWriter().U8(0).U8(0).U8(0))},
    };
    for (const Case& c : cases) {
        RecordReader reader(c.bytes);
        EventCommand read;
        EXPECT_FALSE(ReadEventCommand(reader, read)) << c.what;
        // The failure also stays on the reader, so code that reads several records can check it
        // afterwards.
        EXPECT_TRUE(reader.failed()) << c.what;
    }
}

TEST(EventCommandRecord, WritersRefuseRecordsBeyondTheFormat) {
    // Each command breaks one limit by one. A move text of 255 characters is too long because its
    // stored length counts the closing NUL, which makes 256 and overflows the byte.
    EventCommand arguments = Command(std::vector<int32_t>(128, 1));
    EventCommand strings = Command({101}, 0, std::vector<std::string>(128));
    EventCommand twoRoutes = Command({201});
    twoRoutes.routes.resize(2);
    EventCommand longRoute = Command({201});
    longRoute.routes.emplace_back().commands.resize(65537);
    EventCommand moveArguments = Command({201});
    moveArguments.routes.push_back(Route({Move(1, std::vector<int32_t>(256))}));
    EventCommand moveText = Command({201});
    moveText.routes.push_back(Route({Move(1, {}, std::string(255, 'a'))}));
    for (const EventCommand& c : {arguments, strings, twoRoutes, longRoute, moveArguments, moveText}) {
        RecordWriter w;
        // A byte already in the writer shows that a refusal appends nothing: the limits have to be
        // checked before the first byte goes out, or a half-written record would follow 0xEE.
        w.WriteUint8(0xEE);
        EXPECT_FALSE(FitsRecordLimits(c));
        EXPECT_FALSE(WriteEventCommand(w, c));
        EXPECT_EQ(w.bytes(), std::vector<uint8_t>{0xEE});
    }
    // The writers for a route and a single move refuse by themselves too, without the command
    // writer's check in front.
    RecordWriter w;
    EXPECT_FALSE(WriteMoveRoute(w, longRoute.routes[0]));
    EXPECT_FALSE(WriteMoveCommand(w, moveText.routes[0].commands[0]));
    EXPECT_TRUE(w.bytes().empty());
}

// Mode 1: the save stream's bounded reads and its overrun flag.
TEST(MoveRouteRecord, SaveStreamCountOutOfRangeLeavesTheOverrunFlag) {
    for (int32_t count : {65537, -1, 0x7FFFFFFF}) {
        ByteWriter b;
        b.U8(1).U8(2).U8(3).U8(4).U8(5).U8(6).I32(count).Zeros(64);
        SaveStreamCursor save(b.bytes());
        MoveRoute route;
        EXPECT_FALSE(ReadMoveRoute(save, route)) << count;
        // A refused count is no overrun, so a caller has to test the return value; the flag alone
        // would miss this damage.
        EXPECT_FALSE(save.overrun()) << count;
        EXPECT_TRUE(route.commands.empty());
        // Six header bytes and the four of the count. The header fields are already stored in the
        // route by then, so a failed read leaves it partly changed.
        EXPECT_EQ(save.position(), 10u);
        EXPECT_EQ(route.animationSpeed, 1);
        EXPECT_EQ(route.moveType, 4);
        EXPECT_EQ(route.flags, 6);
    }
}

TEST(MoveRouteRecord, SaveStreamReadsExactlyToTheEndAndNoFurther) {
    MoveRoute route = Route({Move(28, {1000000, 5}), Move(47, {30}, "w"), Move(2)}, kRouteRepeat);
    RecordWriter w;
    ASSERT_TRUE(WriteMoveRoute(w, route));
    std::vector<uint8_t> bytes = w.Take();
    {
        SaveStreamCursor save(bytes);
        MoveRoute read;
        ASSERT_TRUE(ReadMoveRoute(save, read));
        EXPECT_EQ(read, route);
        EXPECT_FALSE(save.overrun());
    }
    // The lambda passes on the reader's own result, which must be false for a stream that ends
    // early.
    test::ExpectEveryCutFails(bytes, [](SaveStreamCursor& save) {
        MoveRoute read;
        return ReadMoveRoute(save, read);
    });
    // The largest route there can be.
    MoveRoute largest;
    // Sits exactly on the limit, to catch a bound that is one too strict.
    largest.commands.resize(kMaxMoveRouteCommands, Move(3));
    RecordWriter big;
    ASSERT_TRUE(WriteMoveRoute(big, largest));
    SaveStreamCursor save(big.Take());
    MoveRoute read;
    EXPECT_TRUE(ReadMoveRoute(save, read));
    EXPECT_EQ(read.commands.size(), kMaxMoveRouteCommands);
}

}  // namespace
}  // namespace vorn
