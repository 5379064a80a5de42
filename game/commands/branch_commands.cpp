// Branches store the chosen case per indent; the case markers enter or skip
// their blocks by it.
#include "game/commands/event_start_commands.h"

#include <string>

#include "game/core/event_interpreter.h"
#include "game/core/event_starts.h"

namespace vorn {
namespace {

// The indent is the key under which a branch keeps its result; -1 stands in when there is no
// current command.
int IndentOf(const EventInterpreter& it) {
    const EventCommand* command = it.CurrentCommand();
    return command ? command->indent : -1;
}

// An empty right side makes kind 2 hold for every left text, since find returns 0 for it. Kinds
// past 2 never hold.
bool StringConditionHolds(int kind, const std::string& left, const std::string& right) {
    switch (kind) {
        case 0: return left == right;
        case 1: return left != right;
        case 2: return left.find(right) != std::string::npos;
        default: return false;
    }
}

}  // namespace

// Conditions take three arguments each from index 2, so the second sits at 5, 6 and 7. They are
// tested in order and the first that holds stops the loop: if the second does, 2 is stored, and
// later operands are not read. With none holding, 0 is stored.
bool DoConditionalBranchVariable(EventInterpreter& it) {
    const int count = it.Argument(1) & 0x0F;
    int32_t result = 0;
    for (int i = 0; i < count; ++i) {
        const size_t at = size_t(2 + 3 * i);
        const int32_t flags = it.Argument(at + 2);
        const int32_t left = it.GetVariableValue(it.Argument(at));
        const int32_t right = (flags & 0x10) ? it.Argument(at + 1) : it.GetVariableValue(it.Argument(at + 1));
        if (CheckConditionOperator(flags & 0x0F, left, right)) {
            result = i + 1;
            break;
        }
    }
    it.SetBranchResult(IndentOf(it), result);
    return true;
}

bool DoConditionalBranchString(EventInterpreter& it) {
    const int count = it.Argument(1) & 0x0F;
    int32_t result = 0;
    for (int i = 0; i < count; ++i) {
        // Unsigned, so the shift by 28 gives a kind of 0 to 15 even when the top bit is set. For
        // example 0x21000005 means kind 2, right side from a variable, left string 5.
        const uint32_t packed = uint32_t(it.Argument(size_t(2 + i)));
        const std::string left = it.GetStringVariable(int32_t(packed & 0xFFFFFF));
        // Right-hand variable operands follow all the packed words: with a count of 3, condition 0
        // reads argument 5. Both sources are indexed by the condition's own number, so mixing them
        // shifts nothing.
        const std::string right = (packed >> 24) & 0x0F ? it.GetStringVariable(it.Argument(size_t(2 + count + i)))
                                                        : it.StringArgument(size_t(i));
        if (StringConditionHolds(int(packed >> 28), left, right)) {
            result = i + 1;
            break;
        }
    }
    it.SetBranchResult(IndentOf(it), result);
    return true;
}

// A match overwrites the stored result before entering the block, so when the next case marker at
// this indent is reached its number no longer matches and its block is skipped.
bool DoBranchCase(EventInterpreter& it) {
    const int indent = IndentOf(it);
    if (it.BranchResult(indent) == it.Argument(1)) {
        it.SetBranchResult(indent, -100);
        return true;
    }
    it.SkipToSameIndent();
    return true;
}

// Clears a result that no case took, such as the 0 of a branch where nothing held.
bool DoBranchEnd(EventInterpreter& it) {
    it.SetBranchResult(IndentOf(it), -100);
    return true;
}

}  // namespace vorn
