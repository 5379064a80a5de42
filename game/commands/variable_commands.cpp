// Command 121: two operands combined by a calculation operator and stored by
// an assignment operator, in integer or real mode, over a range of targets;
// on a string target it joins texts instead.
#include <algorithm>
#include <optional>
#include <string>

#include "game/commands/event_start_commands.h"
#include "game/commands/variable_math.h"
#include "game/core/error_box.h"
#include "game/core/event_interpreter.h"
#include "game/core/game_random.h"
#include "game/core/game_services.h"
#include "game/core/processing_location.h"
#include "game/core/variable_store.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

constexpr int32_t kCellTarget = 1100000000;
// A count near 2^31 would hold the frame for minutes: a range stops at a
// million targets, as many as the widest integer range of the ID space
// holds (the ten banks of 100,000 variables).
constexpr int32_t kMaxRangeCount = 999999;

enum Flag : int32_t {
    kClampMillion = 1 << 0,
    kReal = 1 << 1,
    kPlainA = 1 << 2,
    kPlainB = 1 << 3,
    kIndirectTarget = 1 << 4,
    kIndirectA = 1 << 5,
    kIndirectB = 1 << 6,
    kRange = 1 << 16,
};

// An indirect operand: the value names the variable, whose text gives a
// number when it is a string variable.
int32_t ReadIndirect(EventInterpreter& it, int32_t value) {
    const int32_t code = IndirectCode(value);
    if (IsIntegerTarget(code)) return it.GetVariableValue(code);
    return LeadingNumber(it.GetStringVariable(code));
}

void JoinStrings(EventInterpreter& it, int32_t target, int32_t flags) {
    const int assignment = (flags >> 8) & 0x0F;
    const int calculation = (flags >> 12) & 0x0F;
    std::string first;
    if (assignment == 1) first = it.GetStringVariable(target);
    int32_t a = it.Argument(2), b = it.Argument(3);
    if (flags & kIndirectA) a = it.GetVariableValue(a);
    if (flags & kIndirectB) b = it.GetVariableValue(b);
    if (a != 0 && (IsIntegerTarget(a) || (flags & kPlainA))) {
        ShowErrorBox(text::Sjis("エラー：[変数操作] 格納先の内容が文字列なのに"),
                     text::Sjis("　　数値を格納しようとしました"), GetProcessingLocationText());
        return;
    }
    std::string second;
    if (calculation == 0 && b != 0) {
        std::string source = it.GetStringVariable(b);
        if (source != "<<ERROR>>") second = std::move(source);
    }
    second = Services().presentation->ExpandMessageText(second, it.eventNumber, it.commonEventNumber, it.mapNumber,
                                                        false, true);
    it.SetStringVariable(target, first + second);
}

}  // namespace

int32_t IndirectCode(int32_t value) { return value <= 999999 ? value + 2000000 : value; }

bool DoVariableOperation(EventInterpreter& it) {
    const int32_t flags = it.Argument(4);
    const int32_t count = (flags & kRange) ? std::clamp(it.Argument(5), 0, kMaxRangeCount) : 0;
    const int assignment = (flags >> 8) & 0x0F;
    const int calculation = (flags >> 12) & 0x0F;
    const bool cellTarget = it.Argument(1) == kCellTarget;
    for (int64_t k = 0; k <= count; ++k) {
        int32_t target = Low32(int64_t(it.Argument(1)) + k);
        if (cellTarget) {
            // Formed in 32 bits like every ID: numbers past a type's hundred
            // contents or a database's hundred types name whatever ID they
            // reach, and that ID's own rules apply to it.
            target = Low32(int64_t(kCellTarget) + int64_t(it.GetVariableValue(it.Argument(5))) * 1000000 +
                           int64_t(it.GetVariableValue(it.Argument(6))) * 100 + it.GetVariableValue(it.Argument(7)));
        }
        const int32_t tested = (flags & kIndirectTarget) ? it.GetVariableValue(target) : target;
        if (!IsIntegerTarget(tested)) {
            JoinStrings(it, (flags & kIndirectTarget) ? it.GetVariableValue(Low32(int64_t(it.Argument(1)) + k)) : target,
                        flags);
            return true;
        }
        int32_t current = it.GetVariableValue(target);
        int32_t a = (flags & kPlainA) ? it.Argument(2) : it.GetVariableValue(it.Argument(2));
        int32_t b = (flags & kPlainB) ? it.Argument(3) : it.GetVariableValue(it.Argument(3));
        if (flags & kIndirectA) a = ReadIndirect(it, a);
        if (flags & kIndirectB) b = ReadIndirect(it, b);
        int32_t realTarget = target;
        if (flags & kIndirectTarget) {
            realTarget = IndirectCode(current);
            current = it.GetVariableValue(realTarget);
        }
        Services().map->RequestPageRefresh();
        std::optional<int32_t> value;
        if (flags & kReal) {
            value = RealAssignment(assignment, current, RealCalculation(calculation, a, b));
        } else {
            const uint32_t random = calculation == 6 ? GameRandom(kGameRandomNext, 0) : 0;
            value = IntegerAssignment(assignment, current, IntegerCalculation(calculation, a, b, random));
        }
        if (value) it.SetVariableValue(realTarget, ClampToMillion(flags & kClampMillion, *value));
    }
    return true;
}

}  // namespace vorn
