/*
 * Calls the picture command's handler with argument lists and checks what it leaves in the picture
 * list. The second argument is a packed word whose low hex digit picks the action: 0 show, 1 move,
 * 2 fade out, 3 cancel. An action with a delay is queued on its picture as a record of integers,
 * where the place of each operand can be checked; without a delay it is done at once. The fixture
 * swaps the shared presentation service and resets the variables, so that tests do not affect each
 * other.
 */
#include <gtest/gtest.h>

#include "game/commands/flow_commands.h"
#include "game/core/main_interpreter.h"
#include "game/core/system_state.h"
#include "game/core/variable_store.h"
#include "tests/game/presentation/picture_fixture.h"
#include "tests/support/interpreter_doubles.h"
#include "tests/support/quiet_services.h"

namespace vorn::test {
namespace {

// Marks what went through each presentation step.
class MarkingPresentation : public vorn::test::QuietPresentation {
public:
    std::string ExpandMessageText(const std::string& text, int32_t mapEvent, int32_t commonEvent, int32_t map,
                                  bool valuesOnly, bool firstLine) override {
        // Writes each argument into the result, so a test sees that the step ran and with which
        // values. The two flags print as digits: 01 is false, then true.
        return "E(" + text + "," + std::to_string(mapEvent) + "," + std::to_string(commonEvent) + "," +
               std::to_string(map) + "," + std::to_string(valuesOnly) + std::to_string(firstLine) + ")";
    }
    std::string RestoreEscapeText(const std::string& text) override { return "R(" + text + ")"; }
};

class PictureCommandTest : public PictureTest {
protected:
    // The old service is moved out before the body installs the marking one, and the destructor
    // moves it back for later users of the slot.
    PictureCommandTest() : saved_(std::move(Services().presentation)) {
        Services().presentation = std::make_unique<MarkingPresentation>();
        MainInterpreter() = MainInterpreterState();
        Variables() = VariableStore();
    }
    ~PictureCommandTest() override {
        Services().presentation = std::move(saved_);
        Variables() = VariableStore();
    }
    // Runs command 150 with the arguments (and string 0) in an interpreter of
    // event 4, common event 2, map 6.
    static void Run(std::vector<int32_t> args, std::string string0 = "") {
        EventInterpreter it;
        // The handler is called directly and not through RunInterpreter, so the current arguments
        // are set by hand below; the built list supplies string 0.
        it.StartInterpreterCopy(CommandListBuilder().Add(args, 0, {string0}).Build(), 4, 2);
        it.mapNumber = 6;
        it.currentArguments = std::move(args);
        EXPECT_TRUE(DoPicture(it));
    }

    std::unique_ptr<PresentationServices> saved_;
};

constexpr int32_t V(int32_t n) { return 2000000 + n; }

// Bits 8-11 the blend, 12-15 the anchor, 16-19 = 1 relative, 25 scroll link.
constexpr int32_t kBlend2Anchor1Relative = 0x00011200;
constexpr int32_t kScrollLink = 0x02000000;
// Bit 24: the command covers every number between its picture number and an end number given as a
// further argument.
constexpr int32_t kRange = 0x01000000;

TEST_F(PictureCommandTest, ShowHandsEveryOperandToItsPlace) {
    Variables().WriteVariable(V(1), 111);
    Variables().WriteVariable(V(2), 7);
    //        code  packed                              no  time col row pat opa x     y    zoom ang  sv colour    delay
    Run({150, kBlend2Anchor1Relative | kScrollLink, V(2), 30, 2, 3, 4, 200, V(1), 222, 150, 45, 0, 0x112233, 5},
        "a.png");
    Picture* p = Find(7);
    ASSERT_NE(p, nullptr);
    // The record opens with the delay and the kind. Blend and scroll link share one field, the
    // single zoom of 150 fills both axes, anchor 1 follows the angle of 45, and the relative flag
    // comes last.
    ASSERT_EQ(p->delayedCommands.size(), 1u);
    EXPECT_EQ(p->delayedCommands[0], (std::vector<int32_t>{5, kDelayedShowImage, 2, 3, 111, 222, 4, 200,
                                                           2 + kPictureScrollLinkBit, 30, 150, 150, 45, 1, 0x112233,
                                                           1}));
    EXPECT_EQ(p->delayedTexts, std::vector<std::string>{"a.png"});
}

TEST_F(PictureCommandTest, ShowKindsNameTheirImageOrText) {
    Variables().WriteStringVariable(3000000 + 4, "win.png");
    struct Case {
        int32_t kind;
        int32_t delayedKind;
        std::string text;
    } cases[] = {
        {0x00, kDelayedShowImage, "s0"},
        {0x10, kDelayedShowImage, "R(win.png)"},
        {0x20, kDelayedShowText, "E(s0,4,2,6,01)"},
        {0x30, kDelayedShowWindow, "s0"},
        {0x40, kDelayedShowWindow, "R(win.png)"},
    };
    int32_t number = 0;
    for (const Case& c : cases) {
        ++number;
        // Kinds 0x00, 0x20 and 0x30 take string 0; 0x10 and 0x40 take the string variable named by
        // the argument 3000004. The delay of 2 keeps each show in the queue, where it can be
        // examined.
        Run({150, c.kind | 0x4000, number, 0, 8, 9, 1, 255, 10, 20, 100, 0, 3000004, 0x646464, 2}, "s0");
        Picture* p = Find(number);
        ASSERT_NE(p, nullptr) << c.kind;
        ASSERT_EQ(p->delayedCommands.size(), 1u) << c.kind;
        EXPECT_EQ(p->delayedCommands[0][1], c.delayedKind) << c.kind;
        EXPECT_EQ(p->delayedTexts, std::vector<std::string>{c.text}) << c.kind;
        // The anchor (bits 12-15) sits at its own place in each kind's record.
        const auto& d = p->delayedCommands[0];
        EXPECT_EQ(c.kind == 0x20 ? d[11] : d[13], 4) << c.kind;
    }
    Run({150, 0x50, 9, 0, 1, 1, 1, 255, 0, 0, 100, 0, 0, 0x646464, 2}, "s0");
    EXPECT_EQ(Find(9), nullptr) << "no such show kind";
}

TEST_F(PictureCommandTest, MoveFadeOutAndCancelTakeTheirOwnOperands) {
    Run({150, 0x00, 3, 0, 1, 1, 1, 255, 0, 0, 100, 0, 0, 0x646464, 9}, "a.png");
    //        code  move | blend 2 anchor 1 relative | scroll  no time              pat opa  x   y   zoom ang sv colour delay
    Run({150, 1 | kBlend2Anchor1Relative | kScrollLink | 0x100000, 3, 40, 0, 0, 5, 128, 70, 80, 200, 90, 0, 0x0A0B0C, 4});
    // The show above, with its delay of 9, is still queued as record 0, so the move is record 1.
    // Unlike a show, the move stores the bare blend 2 without the scroll link, and no anchor.
    Picture* p = Find(3);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->delayedCommands.size(), 2u);
    // Zoom mode 1: x zoom 100.
    EXPECT_EQ(p->delayedCommands[1],
              (std::vector<int32_t>{4, kDelayedMove, 70, 80, 5, 128, 2, 40, 100, 200, 90, 0x0A0B0C, 1}));
    //        fade out   no time delay colour
    Run({150, 2, 3, 25, 6, 0x323232});
    ASSERT_EQ(p->delayedCommands.size(), 3u);
    // The command gives the time before the delay, 25 then 6, but the record starts with the
    // delay.
    EXPECT_EQ(p->delayedCommands[2], (std::vector<int32_t>{6, kDelayedFadeOut, 25, 0x323232}));
    // Cancel empties the queue, show included, and leaves the picture in the list.
    Run({150, 3, 3});
    EXPECT_TRUE(p->delayedCommands.empty());
}

TEST_F(PictureCommandTest, FewerArgumentsGiveTheNeutralColourAndNoDelay) {
    // Without a delay the show happens inside the call, so the fake needs the file beforehand.
    fake->AddFile("Data\\a.png", 8, 8);
    Run({150, 0x00, 1, 0, 1, 1, 1, 255, 5, 6, 100, 0, 0}, "a.png");  // 13 integers
    Picture* p = Find(1);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->delayedCommands.empty()) << "shown at once";
    EXPECT_EQ(p->fileName, "a.png");
    EXPECT_EQ(p->targetColour, UnpackPictureColour(kPictureNoChangeColour));
    Run({150, 2, 1, 10});  // no delay, no colour
    EXPECT_TRUE(p->delayedCommands.empty());
    EXPECT_EQ(p->targetColour, UnpackPictureColour(kPictureNoChangeColour));
}

TEST_F(PictureCommandTest, RangesTakeTheSmallerNumberFirst) {
    struct Case {
        std::vector<int32_t> args;
        std::vector<int32_t> numbers;
    } cases[] = {
        // show: end at 15
        {{150, kRange, 5, 0, 1, 1, 1, 255, 0, 0, 100, 0, 0, 0x646464, 1, 3}, {3, 4, 5}},
        {{150, kRange, 2, 0, 1, 1, 1, 255, 0, 0, 100, 0, 0, 0x646464, 1, 4}, {2, 3, 4}},
        // not enough arguments: one number
        {{150, kRange, 2, 0, 1, 1, 1, 255, 0, 0, 100, 0, 0, 0x646464, 1}, {2}},
        // without bit 24 the end is not read
        {{150, 0, 2, 0, 1, 1, 1, 255, 0, 0, 100, 0, 0, 0x646464, 1, 4}, {2}},
    };
    for (const Case& c : cases) {
        // Numbers is compared as a whole, so the pictures of the case before must go first.
        ClearPictureList(Pictures(), true);
        Run(c.args, "a.png");
        EXPECT_EQ(Numbers(), c.numbers) << c.args[2];
    }
    // Fade out ends at 6, cancel at 3.
    ClearPictureList(Pictures(), true);
    // The delay of 8 keeps all six shows queued: each queue starts with one record and a fade adds
    // a second.
    Run({150, kRange, 1, 0, 1, 1, 1, 255, 0, 0, 100, 0, 0, 0x646464, 8, 6}, "a.png");
    Run({150, 2 | kRange, 5, 10, 3, 0x646464, 2});
    for (int32_t n : {1, 2, 3, 4, 5, 6})
        EXPECT_EQ(Find(n)->delayedCommands.size(), n >= 2 && n <= 5 ? 2u : 1u) << n << ": faded 2..5";
    // 6 to 4 is taken as 4..6: pictures 4 and 5 lose their show and fade, 6 its show, and 1 to 3
    // keep theirs.
    Run({150, 3 | kRange, 6, 4});
    for (int32_t n : {1, 2, 3}) EXPECT_EQ(Find(n)->delayedCommands.size(), n < 2 ? 1u : 2u) << n;
    for (int32_t n : {4, 5, 6}) EXPECT_TRUE(Find(n)->delayedCommands.empty()) << n;
}

}  // namespace
}  // namespace vorn::test
