// The source format and the event-command statements of mkgame: each
// statement becomes the commands the interpreter reads, laid out as its
// handlers expect them.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "media/image/base_image.h"
#include "platform/text/text.h"
#include "tests/tools/mkgame/source_commands.h"
#include "tools/mkgame/image.h"
#include "tools/mkgame/sources.h"

namespace vorn::mkgame {
namespace {

using namespace test;

// Nesting follows the indentation: b and d belong to a, and c to b. The comment after the first
// statement adds no token, which the size of 3 shows, and the blank and comment lines start no
// statement, which leaves two at the top level.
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
    // Of the escapes, \" becomes a quote and \n a line break. The \v code keeps its backslash
    // because the game expands it at run time, and a doubled backslash stays doubled, though it
    // does not escape the closing quote after it.
    EXPECT_EQ(s[0].block[0].Text(1), "\"q\" \\v[0]\nx\\\\");
    EXPECT_EQ(s[0].block[0].block[0].keyword(), "c");
    EXPECT_EQ(s[0].block[1].line, 4);
    EXPECT_EQ(s[1].Int(1), 31);
    EXPECT_EQ(s[1].Int(2), -3);

    struct Bad {
        const char* text;
        const char* error;
    };
    // In the first text c stands at 2 columns, between the outer level at 0 and the block's 4, so
    // it fits neither. In the last one the first line sets the level at 2 and b falls below it.
    // The line number is that of the offending line, not of the statement it belongs to.
    for (const Bad& b :
         {Bad{"a\n    b\n  c\n", "f.txt:3: indented deeper"},
          Bad{"a \"open\n", "f.txt:1: a quoted text without its closing quote"},
          Bad{"a\tb\n", "f.txt:1: a tab"}, Bad{"  a\nb\n", "f.txt:2: indented less"}}) {
        try {
            ParseSource(b.text, "f.txt");
            // Reached only when the parser accepts the faulty text, which would otherwise pass
            // unnoticed.
            ADD_FAILURE() << b.text;
        } catch (const SourceError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(b.error, 0), 0u) << e.what();
        }
    }
}

TEST(MkgameSource, MessagesAndChoicesWithTheirCases) {
    // The source text is UTF-8 but the command carries CP932. The \n has become a real line break,
    // while \v[0] is passed on unexpanded.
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
    // The option's lowest nibble is the number of items and the next one the cancel result:
    // "cancel 2" stores 3, since item 2 answers 3. In the same way "case 1" opens with {401, 2}
    // and "case 3" with {401, 4}. Item 2 has no case and gets no marker. Each choice is closed by
    // {499}, even one without any case, and a cancel case of its own opens with {402, 0}.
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

TEST(MkgameSource, ChoiceExitsAndCloseRequests) {
    // Empty items stay; the exits put their bits in the option's third
    // nibble, and their cases take 100 and 101.
    std::vector<EventCommand> commands = Commands(
        "choices \"A\" \"\" \"C\" exits both cancel none\n"
        "  case left\n"
        "  case right\n"
        "    close message\n"
        "choices \"Y\" exits right\n"
        "close choice\n");
    // The empty second item still counts, so the lowest nibble is 3 and the later items keep their
    // numbers. In the third nibble the right exit alone is 2 and both together 3. With no cancel
    // setting the second nibble is 1, the same as "cancel none".
    EXPECT_EQ(commands, (std::vector<EventCommand>{
                            Command({102, 3 | 1 << 4 | 3 << 8}, 0, {"A", "", "C"}),
                            Command({401, 100}),
                            Command({401, 101}),
                            Command({105}, 1),
                            Command({499}),
                            Command({102, 1 | 1 << 4 | 2 << 8}, 0, {"Y"}),
                            Command({499}),
                            Command({104}),
                            EventCommand(),
                        }));
}

// Fade and delay share one place, the number after the option, so "delay 12" and "fade 60" differ
// only in value. The option holds the kind in its second nibble (bgm 0, bgs 1, se 2) and the
// sound's number from bit 8 up, where 0xFFFF means stop.
TEST(MkgameSource, SoundFramesAreTheFadeOrTheDelay) {
    EXPECT_EQ(Commands("sound se 4 delay 12\n"
                       "sound bgm 1 fade 60\n"
                       "sound bgs stop\n"),
              (std::vector<EventCommand>{Command({140, 2 << 4 | 4 << 8, 12, 0}), Command({140, 1 << 8, 60, 0}),
                                         Command({140, 1 << 4 | 0xFFFF << 8, 0, 0}), EventCommand()}));
}

// The conditions of a branch all stand in one {111}, three numbers each: left side, right side,
// comparison. The plain 2 in the first adds 0x10 to its comparison, while self[1] in the second
// adds nothing. The second condition has an empty block and still gets its {420, 2}, because the
// branches are told apart by number. The block below "raw" is built one indent deeper like any
// other.
TEST(MkgameSource, BranchesVariablesMovesAndCalls) {
    // In {121} the bits 0x4 and 0x8 mark the first and second operand as plain numbers. "V[1] *
    // -4" therefore carries only 0x8, and "+= 1", whose missing second operand is filled with 0,
    // carries both. The assignment sits at bit 8 (+= is 1) and the operator at bit 12 (* is 2,
    // rand is 6). A common event's number is raised by 500000, so "call 2" becomes 500002.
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

// Places the statement does not mention are filled with defaults: opacity 255, zoom 100, angle 0
// and the colour 0x646464, which is 100 for each of red, green and blue. Blend 2 lies at bit 8 and
// anchor 1 at bit 12. A window puts its width and height where other pictures have their cells,
// here 200 and 100.
TEST(MkgameSource, PictureFormsPackTheirOptions) {
    // A range of pictures sets bit 24 and appends its last number: "to 6" ends the scroll command
    // with 6, "to 9" the erase with 9. The places in between must then be written out, which is
    // why "erase 7 to 9" carries zeros and the default colour, while a plain erase stops after its
    // time.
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
    // Blend has four bits, so 15 is the largest. A 16 shifted to bit 8 would equal 1 << 12, which
    // is how anchor 1 is stored.
    EXPECT_EQ(std::string(ErrorOf("picture show 1 \"P.png\" 0 0 blend 16\n")).rfind("test.txt:1: blend is 0 to 15", 0),
              0u);
    EXPECT_EQ(std::string(ErrorOf("picture spin 1\n")).rfind("test.txt:1: picture show", 0), 0u);
}

// Unlike the three numbers per condition of {111}, {112} lists the left sides first and the right
// sides after them. "contains" adds 2 << 28 to its left side, and a right side from a variable
// adds 1 << 24. Each condition keeps a slot in both lists: the quoted "a" leaves a 0 among the
// numbers, S[4] an empty text among the strings.
TEST(MkgameSource, TextBranchesTextsKeysAndWorldValues) {
    // In {122} bit 0 says that the source is a string variable. The field at bit 8 holds either +=
    // (1) or the operation, such as line (2), first-line (3), file (5) or list (7). Input uses 3
    // in the low bits and has no strings, and its length may be a number or a variable.
    EXPECT_EQ(
        Commands("branch-text\n"
                 "  when S[1] == \"a\"\n"
                 "    key V[2] left-right wait\n"
                 "  when S[1] contains S[4]\n"
                 "  otherwise\n"
                 "text S[2] = \"x\"\n"
                 "text S[2] += S[3]\n"
                 "text V[2] = first-line S[3]\n"
                 "text S[2] = first-char S[3]\n"
                 "text S[2] = line \"p\\nq\"\n"
                 "text S[2] = file \"Data\\Text\\L.txt\"\n"
                 "text S[2] = list S[5]\n"
                 "text write S[2] to \"out.txt\"\n"
                 "text S[2] = input V[9] cancel\n"
                 "text S[2] = input 8\n"
                 "key V[1] decision cancel sub dir8\n"
                 "key V[1] any-button wait\n"
                 "get V[1] = hero x\n"
                 "get V[1] += this on-screen\n"
                 "get V[1] = follower 2 facing\n"
                 "get V[1] = event V[4] id\n"
                 "get V[1] = at V[2] 3 tile half\n"
                 "get V[1] min= at 1 2 event\n"
                 "get V[1] = game event-under-mouse\n"
                 "get V[1] = picture V[3] 5\n"),
        (std::vector<EventCommand>{
            Command({112, 2, 3000001, 3000001 | 2 << 28 | 1 << 24, 0, 3000004}, 0, {"a", ""}),
            Command({420, 1}),
            Command({123, 2000002, 8 | 0x80}, 1),
            Command({420, 2}),
            Command({421, 0}),
            Command({499}),
            Command({122, 3000002, 0, 0}, 0, {"x"}),
            Command({122, 3000002, 1 | 1 << 8, 3000003}, 0, {""}),
            Command({122, 2000002, 1 | 3 << 8, 3000003}, 0, {""}),
            Command({122, 3000002, 1 | 4 << 8, 3000003}, 0, {""}),
            Command({122, 3000002, 2 << 8, 0}, 0, {"p\nq"}),
            Command({122, 3000002, 5 << 8, 0}, 0, {"Data\\Text\\L.txt"}),
            Command({122, 3000002, 1 | 7 << 8, 3000005}, 0, {""}),
            Command({122, 3000002, 6 << 8, 0}, 0, {"out.txt"}),
            Command({122, 3000002, 3 | 0x1000, 2000009}),
            Command({122, 3000002, 3, 8}),
            Command({123, 2000001, 0x10 | 0x20 | 0x40 | 2}),
            Command({123, 2000001, 0x200 | 0x80}),
            Command({124, 2000001, 1 << 12, -2, 0}),
            Command({124, 2000001, 1 << 8 | 1 << 12, -1, 11}),
            Command({124, 2000001, 1 << 12, -4, 5}),
            Command({124, 2000001, 1 << 12, 2000004, 10}),
            Command({124, 2000001, 2 << 12 | 4 << 16 | 0x20, 2000002, 3}),
            Command({124, 2000001, 7 << 8 | 2 << 12 | 1 << 16, 1, 2}),
            Command({124, 2000001, 3 << 12, 13, 0}),
            Command({124, 2000001, 4 << 12, 2000003, 5}),
            EventCommand(),
        }));
}

// The slot number is filled in only where a member is chosen by place, as in "insert 3". Removing
// goes by file name and leaves it 0. Compact and restore share operation 4, and restore adds 8 <<
// 4. A download without a target variable stores 0, and its second string is kept even when empty.
TEST(MkgameSource, PartyAndDownloadStatements) {
    EXPECT_EQ(Commands("party insert 3 \"CharaChip/Girl.png\"\n"
                       "party replace 1 \"H.png\"\n"
                       "party clear 6\n"
                       "party remove \"CharaChip/Girl.png\"\n"
                       "party compact\n"
                       "party restore\n"
                       "download \"http://h/f.txt\" \"Net\" variable-only to S[4]\n"
                       "download \"http://h/g.txt\" \"\"\n"),
              (std::vector<EventCommand>{
                  Command({270, 1, 3, 0}, 0, {"CharaChip/Girl.png"}),
                  Command({270, 2, 1, 0}, 0, {"H.png"}),
                  Command({270, 0, 6, 0}),
                  Command({270, 3, 0, 0}, 0, {"CharaChip/Girl.png"}),
                  Command({270, 4, 0, 0}),
                  Command({270, 4 | 8 << 4, 0, 0}),
                  Command({260, 1, 3000004}, 0, {"http://h/f.txt", "Net"}),
                  Command({260, 0, 0}, 0, {"http://h/g.txt", ""}),
                  EventCommand(),
              }));
    // There are six places, so 7 is the first number refused. The download's target has to be a
    // string variable, which V[1] is not.
    EXPECT_EQ(std::string(ErrorOf("party insert 7 \"X.png\"\n")).rfind("test.txt:1: a party member is 1", 0), 0u);
    EXPECT_EQ(std::string(ErrorOf("party dance\n")).rfind("test.txt:1: unknown party operation", 0), 0u);
    EXPECT_EQ(std::string(ErrorOf("download \"u\" \"\" to V[1]\n")).rfind("test.txt:1: a download goes", 0), 0u);
}

TEST(MkgameSource, MistakesNameTheirPlace) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Several limits follow from the number layout. V[100000] would be 2100000, beyond the hundred
    // thousand numbers that belong to V. A plain 1000000 would enter the range of references,
    // where self[1] is 1100001. Line, file and list refuse += because the operation takes the very
    // field in which += is stored.
    const Case cases[] = {
        {"message\n", "test.txt:1: expected: message"},
        {"dance\n", "test.txt:1: unknown command: dance"},
        {"wait 1\nset V[100000] = 1\n", "test.txt:2: variable number out of range"},
        {"set 5 = 1\n", "test.txt:1: the target must be a variable"},
        {"set V[0] ~ 1\n", "test.txt:1: unknown assignment"},
        {"choices \"a\"\n  case 2\n", "test.txt:2: no such item"},
        {"choices \"a\"\n  message \"x\"\n", "test.txt:2: a choice's block holds only its cases"},
        {"choices \"a\" cancel 3\n", "test.txt:1: cancel names no item"},
        {"choices \"a\" exits up\n", "test.txt:1: expected: choices"},
        {"choices \"a\" cancel\n", "test.txt:1: expected: choices"},
        {"choices \"a\" exits left\n  case right\n", "test.txt:2: a case for an exit needs \"exits right\""},
        {"close window\n", "test.txt:1: close message or close choice"},
        {"branch\n  when V[0] => 1\n", "test.txt:2: unknown comparison"},
        {"message \"a\"\n  wait 1\n", "test.txt:2: \"message\" takes no block"},
        {"set V[0] = 1000000\n", "test.txt:1: a plain number lies below 1000000"},
        {"branch-text\n  when V[1] == \"a\"\n", "test.txt:2: expected a string variable"},
        {"branch-text\n  when S[1] < \"a\"\n", "test.txt:2: unknown text comparison"},
        {"text S[1] = first-line \"a\"\n", "test.txt:1: first-line and first-char take from a string variable"},
        {"text S[1] += file \"a\"\n", "test.txt:1: line, file and list store with ="},
        {"text S[1] = shout \"a\"\n", "test.txt:1: unknown text operation"},
        {"key V[1] up down\n", "test.txt:1: one direction mode only"},
        {"key V[1] any-key decision\n", "test.txt:1: any-key and any-button stand alone"},
        {"get V[1] = hero speed\n", "test.txt:1: unknown character value"},
        {"get S[1] = hero x\n", "test.txt:1: string variables are not set by \"get\""},
        {"get V[1] = follower 6 x\n", "test.txt:1: a follower is 1 to 5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(ErrorOf(c.text)).rfind(c.error, 0), 0u) << ErrorOf(c.text);
}

TEST(MkgameSource, IconsAndTheirListFile) {
    GameFiles files;
    // The list covers only the icons stated before it: heart comes later, so it is drawn as a file
    // but has no entry. Moving an icon line across the list line changes the list.
    DrawImages(ParseSource("icon \"BasicData/icon001.png\" star\n"
                           "icon \"BasicData/icon012.png\" gem color 4fb6e8\n"
                           "icon-list \"BasicData/EncodedIconList.xxxxx\"\n"
                           "icon \"BasicData/icon002.png\" heart\n",
                           "images.txt"),
               {}, files);
    // Files are looked up through DataFileKey, which must be given the same path as in the source
    // text. A missing entry makes at() throw and ends the test.
    const std::vector<uint8_t>& list = files.at(DataFileKey("BasicData/EncodedIconList.xxxxx"));
    // The icons stated before the list, below "BasicData\", one a line.
    EXPECT_EQ(std::string(list.begin(), list.end()), "icon001.png\r\nicon012.png\r\n");
    EXPECT_EQ(files.count(DataFileKey("BasicData/icon002.png")), 1u);
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"icon \"BasicData/icon001.png\" square\n", "images.txt:1: an icon is a star, heart or gem"},
        {"icon \"BasicData/icon001.png\"\n", "images.txt:1: icon \"FILE\" SHAPE"},
        {"icon-list \"BasicData/L.txt\"\n", "images.txt:1: an icon list needs icons before it"},
        {"icon \"Picture/icon001.png\" star\nicon-list \"BasicData/L.txt\"\n",
         "images.txt:1: an icon of the list lies in BasicData/"},
    };
    for (const Case& c : cases) {
        std::string error;
        try {
            // A fresh set of files for each case keeps an icon of one text from counting for the
            // list of the next.
            GameFiles out;
            DrawImages(ParseSource(c.text, "images.txt"), {}, out);
        } catch (const SourceError& e) {
            error = e.what();
        }
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

// A character sheet asked for as "palette" is an 8-bit image the game reads
// with its palette: the outline's ink first, the transparent colour next and
// on the ground round the figure. More than 256 colours are refused.
TEST(MkgameSource, PaletteCharacterSheets) {
    GameFiles files;
    DrawImages(ParseSource("character \"CharaChip/A.png\" hair 6b3e1f palette\n"
                           "character \"CharaChip/B.png\" hair 6b3e1f\n",
                           "images.txt"),
               {}, files);
    const std::vector<uint8_t>& eight = files.at(DataFileKey("CharaChip/A.png"));
    const std::vector<uint8_t>& full = files.at(DataFileKey("CharaChip/B.png"));
    BaseImage a{}, b{};
    // The loader answers 0 for success. Both sheets must load before their formats and pixels are
    // read, hence the asserts.
    ASSERT_EQ(LoadImageFromFileOrMemory(nullptr, eight.data(), eight.size(), 1, &a), 0);
    ASSERT_EQ(LoadImageFromFileOrMemory(nullptr, full.data(), full.size(), 1, &b), 0);
    EXPECT_EQ(a.Format.PixelBytes, 1);
    EXPECT_EQ(a.Format.AlphaWidth, 0);
    EXPECT_EQ(a.Format.Palette[0], 0x2A1E1Au);
    EXPECT_EQ(a.Format.Palette[1], 0xFE00FEu);
    EXPECT_EQ(a.Pixels.get()[0], 1) << "the ground is the transparent colour";
    EXPECT_EQ(b.Format.AlphaWidth, 8);
    // The figure's opaque pixels are those of the full-colour sheet.
    int opaque = 0;
    for (int y = 0; y < a.Height; ++y)
        for (int x = 0; x < a.Width; ++x) {
            // The alpha is in the top 8 bits. Pixels below 128 are ground in the full-colour sheet
            // and are skipped, as the palette sheet has no alpha of its own and uses entry 1
            // there.
            const uint32_t p = GetBaseImagePixelPacked(&b, x, y);
            if (p >> 24 < 128) continue;
            ++opaque;
            // One byte per pixel, so x is added directly, but rows are Pitch bytes apart, which
            // can be more than Width. The index is looked up in the palette and compared with the
            // colour without its alpha.
            EXPECT_EQ(a.Format.Palette[a.Pixels.get()[size_t(y * a.Pitch + x)]], p & 0xFFFFFF)
                << x << "," << y;
        }
    // Keeps the comparison from passing on a blank sheet, where the loop would have skipped
    // everything.
    EXPECT_GT(opaque, 1000);
    // The loaded pixel bodies belong to this test and are given back here.
    ReleaseBaseImageBody(&a);
    ReleaseBaseImageBody(&b);

    // Steps of 3 from 0 to 768 give 257 different colours, one more than an 8-bit index can name.
    // The transparent colour 0 is the first of them and adds none.
    Image many(257, 1, Rgba::Hex(0));
    for (int x = 0; x < 257; ++x) many.Set(x, 0, Rgba::Hex(uint32_t(x) * 3));
    EXPECT_THROW(many.EncodePalettePng(Rgba::Hex(0)), std::invalid_argument);
}

TEST(MkgameSource, RoutesWaitsForMovesAndCallsWithParameters) {
    std::vector<EventCommand> list = Commands(
        "route this repeat\n"
        "  down\n"
        "  wait 30\n"
        "  face-left\n"
        "route follower 1 no-skip\n"
        "  toward-hero\n"
        "wait-moves\n"
        "call 4 with 3 V[2] S[1]\n"
        "call event 2 V[3]\n"
        "reserve 7\n");
    // Two routes, the wait, two calls, the reserve and the closing blank make seven. The steps of
    // a route lie inside its own command and do not count as entries of the list.
    ASSERT_EQ(list.size(), 7u);  // and the closing blank command
    EXPECT_EQ(list[0].arguments, (std::vector<int32_t>{201, -1}));
    ASSERT_EQ(list[0].routes.size(), 1u);
    const MoveRoute& route = list[0].routes[0];
    // Skipping blocked steps is the default and "repeat" is added to it. "no-skip" takes the
    // default away, which leaves the second route with flags 0.
    EXPECT_EQ(route.flags, kRouteRepeat | kRouteSkipBlocked);
    ASSERT_EQ(route.commands.size(), 3u);
    EXPECT_EQ(route.commands[0].code, 0);
    // The frames to wait are an argument of the step, while steps such as "down" need only their
    // code.
    EXPECT_EQ(route.commands[1].code, 47);
    EXPECT_EQ(route.commands[1].arguments, (std::vector<int32_t>{30}));
    EXPECT_EQ(route.commands[2].code, 9);
    // Followers count from 0 here, as -3 - k, so follower 1 is -4. The "get" statement counts them
    // from 1 and writes the same character as follower 2.
    EXPECT_EQ(list[1].arguments, (std::vector<int32_t>{201, -4}));
    EXPECT_EQ(list[1].routes.at(0).flags, 0);
    EXPECT_EQ(list[2].arguments, (std::vector<int32_t>{202}));
    // 0x12 packs the parameter counts: two integers in the low nibble, one string in the next. The
    // values follow in that order, 3 and V[2], then S[1].
    EXPECT_EQ(list[3].arguments, (std::vector<int32_t>{210, 500004, 0x12, 3, 2000002, 3000001}));
    // A map event keeps its plain number without the 500000, and the value after it, here V[3],
    // stands directly in second place.
    EXPECT_EQ(list[4].arguments, (std::vector<int32_t>{210, 2, 2000003}));
    EXPECT_EQ(list[5].arguments, (std::vector<int32_t>{211, 500007, 0}));

    // Integers have to come first because the packed counts say how many of each kind follow, not
    // in what order. Follower 5 is refused since the count from 0 ends at 4.
    const struct {
        const char* text;
        const char* error;
    } mistakes[] = {
        {"route this\n  dance\n", "test.txt:2: unknown route step"},
        {"call 1 with S[0] 3\n", "test.txt:1: integer parameters come before the strings"},
        {"reserve 1 with 3\n", "test.txt:1: expected: call COMMON_EVENT with"},
        {"route follower 5\n", "test.txt:1: a follower is 0 to 4"},
    };
    for (const auto& c : mistakes)
        EXPECT_EQ(std::string(ErrorOf(c.text)).rfind(c.error, 0), 0u) << ErrorOf(c.text);
}

}  // namespace
}  // namespace vorn::mkgame
