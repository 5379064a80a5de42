#include "tests/game/commands/commands_fixture.h"

namespace vorn {
namespace {

using test::kS0;
using test::kV0;

// A 112 condition: the left string variable, the comparison kind, and whether
// the right operand is a string variable.
constexpr int32_t Cond(int32_t code, int kind, bool variable = false) {
    return code | kind << 28 | (variable ? 1 << 24 : 0);
}

class BranchCommandTest : public test::CommandsTest {
protected:
    // A three-case branch on `branch` at indent 0, each case adding its
    // number to V[9], then a command after the branch adding 100.
    test::CommandListBuilder ThreeCases(std::vector<int32_t> branch, std::vector<std::string> strings = {}) {
        test::CommandListBuilder b;
        b.Add(std::move(branch), 0, std::move(strings));
        for (int32_t c : {1, 2, 0}) {
            b.Add({c == 0 ? 421 : 420, c}, 0);
            b.Add({121, kV0 + 9, c == 0 ? 50 : c, 0, 0x0C | 0x100}, 1);
        }
        b.Add({499}, 0).Add({121, kV0 + 9, 100, 0, 0x0C | 0x100}, 0);
        return b;
    }
};

TEST_F(BranchCommandTest, VariableConditionsPickTheFirstThatHolds) {
    SetV(1, 5);
    SetV(2, 3);
    struct Case {
        std::vector<int32_t> branch;
        int32_t v9;
    } cases[] = {
        {{111, 2, kV0 + 1, 5, 0x12, kV0 + 1, kV0 + 2, 0x00}, 101},  // both hold: the first
        {{111, 2, kV0 + 1, 6, 0x12, kV0 + 1, kV0 + 2, 0x00}, 102},  // 5 > 3
        {{111, 2, kV0 + 1, 6, 0x12, kV0 + 1, kV0 + 2, 0x04}, 150},  // none: case 0
        {{111, 0, kV0 + 1, 5, 0x12}, 150},                          // no condition
        {{111, 1, kV0 + 1, kV0 + 2, 0x05}, 101},                    // right read as a variable
        {{111, 1, kV0 + 1, 4, 0x16}, 101},                          // all bits of 4 in 5
        {{111, 1, kV0 + 1, 2, 0x16}, 150},
        {{111, 1, kV0 + 1, 5, 0x17}, 150},                          // operator 7 never holds
        {{111, 0x21, kV0 + 1, 5, 0x12}, 101},                       // only bits 0..3 count
    };
    for (const auto& c : cases) {
        SetV(9, 0);
        Run(ThreeCases(c.branch));
        EXPECT_EQ(V(9), c.v9) << c.branch[1] << " " << c.branch[4];
    }
}

TEST_F(BranchCommandTest, StringConditions) {
    SetS(1, "apple pie");
    SetS(2, "pie");
    struct Case {
        std::vector<int32_t> branch;
        std::vector<std::string> strings;
        int32_t v9;
    } cases[] = {
        {{112, 1, kS0 + 1}, {"apple pie"}, 101},
        {{112, 1, Cond(kS0 + 1, 1)}, {"apple"}, 101},
        {{112, 1, Cond(kS0 + 1, 1)}, {"apple pie"}, 150},
        {{112, 1, Cond(kS0 + 1, 2)}, {"le p"}, 101},
        {{112, 1, Cond(kS0 + 1, 2)}, {""}, 101},  // the empty text is in every text
        {{112, 1, Cond(kS0 + 1, 3)}, {""}, 150},
        {{112, 2, Cond(kS0 + 1, 0, true), Cond(kS0 + 1, 2, true), kS0 + 2, kS0 + 2}, {}, 102},
        {{112, 2, kS0 + 1, Cond(kS0 + 1, 2)}, {"x", "pie"}, 102},
        {{112, 0, kS0 + 1}, {"apple pie"}, 150},
    };
    for (const auto& c : cases) {
        SetV(9, 0);
        Run(ThreeCases(c.branch, c.strings));
        EXPECT_EQ(V(9), c.v9) << c.branch[2];
    }
}

TEST_F(BranchCommandTest, NestedBranchesKeepTheirOwnIndent) {
    SetV(1, 1);
    test::CommandListBuilder b;
    b.Add({111, 1, kV0 + 1, 1, 0x12}, 0)
        .Add({420, 1}, 0)
        .Add({111, 1, kV0 + 1, 2, 0x12}, 1)
        .Add({420, 1}, 1)
        .Add({121, kV0 + 9, 1, 0, 0x0C | 0x100}, 2)
        .Add({421, 0}, 1)
        .Add({121, kV0 + 9, 10, 0, 0x0C | 0x100}, 2)
        .Add({499}, 1)
        .Add({121, kV0 + 9, 100, 0, 0x0C | 0x100}, 1)
        .Add({421, 0}, 0)
        .Add({121, kV0 + 9, 1000, 0, 0x0C | 0x100}, 1)
        .Add({499}, 0);
    Run(b);
    EXPECT_EQ(V(9), 110);
    EXPECT_EQ(it.BranchResult(0), -100);
    EXPECT_EQ(it.BranchResult(1), -100);
}

TEST_F(BranchCommandTest, MarkerWithoutBranchComparesTheSlot) {
    // A fresh start leaves every slot 0: a case-0 marker is entered.
    Run(test::CommandListBuilder()
            .Add({420, 1}, 0)
            .Add({121, kV0 + 9, 1, 0, 0x0C | 0x100}, 1)
            .Add({421, 0}, 0)
            .Add({121, kV0 + 9, 10, 0, 0x0C | 0x100}, 1)
            .Add({499}, 0));
    EXPECT_EQ(V(9), 10);
    // A block left without its closing marker ends with the list.
    SetV(9, 0);
    Run(test::CommandListBuilder().Add({420, 1}, 0).Add({121, kV0 + 9, 1, 0, 0x0C | 0x100}, 1));
    EXPECT_EQ(V(9), 0);
    EXPECT_FALSE(it.IsInterpreterRunning());
}

}  // namespace
}  // namespace vorn
