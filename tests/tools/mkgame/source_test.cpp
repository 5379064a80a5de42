// The source format and the event-command statements of mkgame: each
// statement becomes the commands the interpreter reads, laid out as its
// handlers expect them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/text.h"
#include "tools/mkgame/sources.h"

namespace vorn::mkgame {
namespace {

std::vector<EventCommand> Commands(const std::string& text) {
    return BuildCommandList(ParseSource(text, "test.txt"));
}

EventCommand Command(std::vector<int32_t> arguments, uint8_t indent = 0,
                     std::vector<std::string> strings = {}) {
    EventCommand c(std::move(arguments), indent);
    c.strings = std::move(strings);
    return c;
}

std::string ErrorOf(const std::string& text) {
    try {
        Commands(text);
    } catch (const SourceError& e) {
        return e.what();
    }
    return "";
}

TEST(MkgameSource, StatementsBlocksAndQuotedText) {
    std::vector<Statement> s = ParseSource(
        "a 1 \"two words\" # comment\n"
        "  b \"\\\"q\\\" \\v[0]\\nx\\\\\"\n"
        "    c\n"
        "  d\n"
        "\n"
        "# whole line\n"
        "e 0x1F -3\n",
        "f.txt");
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].keyword(), "a");
    ASSERT_EQ(s[0].size(), 3u);
    EXPECT_TRUE(s[0].tokens[2].quoted);
    EXPECT_EQ(s[0].Text(2), "two words");
    ASSERT_EQ(s[0].block.size(), 2u);
    EXPECT_EQ(s[0].block[0].Text(1), "\"q\" \\v[0]\nx\\\\");
    EXPECT_EQ(s[0].block[0].block[0].keyword(), "c");
    EXPECT_EQ(s[0].block[1].line, 4);
    EXPECT_EQ(s[1].Int(1), 31);
    EXPECT_EQ(s[1].Int(2), -3);

    struct Bad {
        const char* text;
        const char* error;
    };
    for (const Bad& b :
         {Bad{"a\n    b\n  c\n", "f.txt:3: indented deeper"},
          Bad{"a \"open\n", "f.txt:1: a quoted text without its closing quote"},
          Bad{"a\tb\n", "f.txt:1: a tab"}, Bad{"  a\nb\n", "f.txt:2: indented less"}}) {
        try {
            ParseSource(b.text, "f.txt");
            ADD_FAILURE() << b.text;
        } catch (const SourceError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(b.error, 0), 0u) << e.what();
        }
    }
}

TEST(MkgameSource, MessagesAndChoicesWithTheirCases) {
    std::string hello = text::Sjis("こんにちは\n\\v[0]");
    EXPECT_EQ(Commands("message \"こんにちは\\n\\v[0]\"\n"),
              (std::vector<EventCommand>{Command({101}, 0, {hello}), EventCommand()}));

    // Item k (from 1) is branch result k + 1; a cancel gives the result the
    // setting names: item 2's, none (1) or a case of its own (0).
    std::vector<EventCommand> choices = Commands(
        "choices \"A\" \"B\" \"C\" cancel 2\n"
        "  case 1\n"
        "    message \"one\"\n"
        "  case 3\n"
        "    wait 5\n"
        "choices \"Y\" \"N\"\n"
        "choices \"Y\" cancel case\n"
        "  case cancel\n");
    EXPECT_EQ(choices, (std::vector<EventCommand>{
                           Command({102, 3 | 3 << 4}, 0, {"A", "B", "C"}),
                           Command({401, 2}),
                           Command({101}, 1, {"one"}),
                           Command({401, 4}),
                           Command({180, 5}, 1),
                           Command({499}),
                           Command({102, 2 | 1 << 4}, 0, {"Y", "N"}),
                           Command({499}),
                           Command({102, 1}, 0, {"Y"}),
                           Command({402, 0}),
                           Command({499}),
                           EventCommand(),
                       }));
}

TEST(MkgameSource, BranchesVariablesMovesAndCalls) {
    EXPECT_EQ(
        Commands("branch\n"
                 "  when V[3] >= 2\n"
                 "    set V[0] += 1\n"
                 "  when SV[20] != self[1]\n"
                 "  otherwise\n"
                 "    set V2[7] = V[1] * -4\n"
                 "set SV[17] = 0\n"
                 "set cself[0] = 1 rand 6\n"
                 "move-to 1 10 V[5]\n"
                 "place this 3 4\n"
                 "call 2\n"
                 "reserve 7\n"
                 "sound se 3 fade 2\n"
                 "sound bgm stop\n"
                 "loop 3\n"
                 "  break\n"
                 "picture show 1 \"P.png\" 160 120 time 30\n"
                 "picture erase 1 time 30\n"
                 "raw 999 1 -2 \"s\"\n"
                 "  end-event\n"),
        (std::vector<EventCommand>{
            Command({111, 2, 2000003, 2, 1 | 0x10, 9000020, 1100001, 5}),
            Command({420, 1}),
            Command({121, 2000000, 1, 0, 0x4 | 0x8 | 1 << 8}, 1),
            Command({420, 2}),
            Command({421, 0}),
            Command({121, 2200007, 2000001, -4, 0x8 | 2 << 12}, 1),
            Command({499}),
            Command({121, 9000017, 0, 0, 0x4 | 0x8}),
            Command({121, 1600000, 1, 6, 0x4 | 0x8 | 6 << 12}),
            Command({130, -1, 10, 2000005, 1}),
            Command({130, -2, 3, 4, 0}),
            Command({210, 500002, 0}),
            Command({211, 500007, 0}),
            Command({140, 2 << 4 | 3 << 8, 2, 0}),
            Command({140, 0xFFFF << 8, 0, 0}),
            Command({179, 3}),
            Command({171}, 1),
            Command({498}),
            Command({150, 0, 1, 30, 1, 1, 1, 255, 160, 120, 100, 0, 0, 0x646464, 0}, 0, {"P.png"}),
            Command({150, 2, 1, 30}),
            Command({999, 1, -2}, 0, {"s"}),
            Command({172}, 1),
            EventCommand(),
        }));
}

TEST(MkgameSource, PictureFormsPackTheirOptions) {
    EXPECT_EQ(Commands("picture show 2 \"P.png\" 10 20 zoom 150 angle 450 anchor 1 blend 2 opacity 200\n"
                       "picture text 3 \"Hi\" 5 6 time 10\n"
                       "picture window 4 \"W.png\" 200 100 30 40\n"
                       "picture show 5 \"C.png\" 700 0 scroll to 6 cells 4 2 pattern 3\n"
                       "picture move 2 50 60 time 30 delay 20 zoom-x 80 relative\n"
                       "picture erase 2 time 40 colour 150 100 60\n"
                       "picture erase 7 to 9\n"),
              (std::vector<EventCommand>{
                  Command({150, 0 | 2 << 8 | 1 << 12, 2, 0, 1, 1, 1, 200, 10, 20, 150, 450, 0, 0x646464, 0}, 0,
                          {"P.png"}),
                  Command({150, 2 << 4, 3, 10, 1, 1, 1, 255, 5, 6, 100, 0, 0, 0x646464, 0}, 0, {"Hi"}),
                  Command({150, 3 << 4, 4, 0, 200, 100, 1, 255, 30, 40, 100, 0, 0, 0x646464, 0}, 0, {"W.png"}),
                  Command({150, 1 << 24 | 1 << 25, 5, 0, 4, 2, 3, 255, 700, 0, 100, 0, 0, 0x646464, 0, 6}, 0,
                          {"C.png"}),
                  Command({150, 1 | 1 << 16 | 2 << 20, 2, 30, 1, 1, 1, 255, 50, 60, 80, 0, 0, 0x646464, 20}),
                  Command({150, 2, 2, 40, 0, 150 << 16 | 100 << 8 | 60}),
                  Command({150, 2 | 1 << 24, 7, 0, 0, 0x646464, 9}),
                  EventCommand(),
              }));
    EXPECT_EQ(std::string(ErrorOf("picture show 1 \"P.png\" 0 0 blend 16\n")).rfind("test.txt:1: blend is 0 to 15", 0),
              0u);
    EXPECT_EQ(std::string(ErrorOf("picture spin 1\n")).rfind("test.txt:1: picture show", 0), 0u);
}

TEST(MkgameSource, MistakesNameTheirPlace) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"message\n", "test.txt:1: expected: message"},
        {"dance\n", "test.txt:1: unknown command: dance"},
        {"wait 1\nset V[100000] = 1\n", "test.txt:2: variable number out of range"},
        {"set 5 = 1\n", "test.txt:1: the target must be a variable"},
        {"set V[0] ~ 1\n", "test.txt:1: unknown assignment"},
        {"choices \"a\"\n  case 2\n", "test.txt:2: no such item"},
        {"choices \"a\"\n  message \"x\"\n", "test.txt:2: a choice's block holds only its cases"},
        {"choices \"a\" cancel 3\n", "test.txt:1: cancel names no item"},
        {"branch\n  when V[0] => 1\n", "test.txt:2: unknown comparison"},
        {"message \"a\"\n  wait 1\n", "test.txt:2: \"message\" takes no block"},
        {"set V[0] = 1000000\n", "test.txt:1: a plain number lies below 1000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(ErrorOf(c.text)).rfind(c.error, 0), 0u) << ErrorOf(c.text);
}

}  // namespace
}  // namespace vorn::mkgame
