// Command 250: writes a cell of the variable database, reads or counts a cell
// of any of the three databases, or sets variable-database data back to their
// defaults. Every cell goes through the variable-ID space.
#include <cstdint>
#include <optional>
#include <string>

#include "game/commands/map_commands.h"
#include "game/core/base_utils.h"
#include "game/core/error_box.h"
#include "game/core/game_services.h"
#include "game/core/processing_location.h"
#include "game/core/variable_store.h"
#include "game/data/database.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

constexpr int64_t kUserDbBase = 1000000000;
constexpr int64_t kVariableDbBase = 1100000000;
constexpr int64_t kSystemDbBase = 1300000000;

struct DbTarget {
    Database* database;
    int64_t base;
};

// The database a read names (flags bits 8 to 11); none for other values.
std::optional<DbTarget> ReadTarget(int32_t which) {
    switch (which) {
        case 0:
            return DbTarget{&VariableDatabase(), kVariableDbBase};
        case 1:
            return DbTarget{&SystemDatabase(), kSystemDbBase};
        case 2:
            return DbTarget{&UserDatabase(), kUserDbBase};
        default:
            return std::nullopt;
    }
}

void Report(const char* message) { ShowErrorBox(text::Sjis(message), GetProcessingLocationText(), ""); }

// Reports each negative number; true when there was one.
bool ReportNegatives(int32_t type, int32_t data, int32_t content) {
    if (type < 0) Report("DB操作：タイプ番号がマイナスです！");
    if (data < 0) Report("DB操作：データ番号がマイナスです！");
    if (content < 0) Report("DB操作：内容番号がマイナスです！");
    return type < 0 || data < 0 || content < 0;
}

// The cell's ID, formed in 32 bits like every ID: a content past 99 or a
// data past 9,999 names a cell further on, a type past 99 another range of
// the ID space, whose own rules (reports included) then apply.
int32_t CellId(int64_t base, int32_t type, int32_t data, int32_t content) {
    return int32_t(uint32_t(uint64_t(base + int64_t(type) * 1000000 + int64_t(data) * 100 + int64_t(content))));
}

bool IsStringOperand(int32_t code) { return !IsIntegerTarget(code); }

// Set (0) or append (1) a text to a string target; other operations nothing.
void AssignString(EventInterpreter& it, int32_t target, int operation, const std::string& text) {
    if (operation == 0)
        it.SetStringVariable(target, text);
    else if (operation == 1)
        it.SetStringVariable(target, it.GetStringVariable(target) + text);
}

void AssignIntegerTo(EventInterpreter& it, int32_t target, int operation, int32_t value) {
    const int32_t current = it.GetVariableValue(target);
    it.SetVariableValue(target, AssignInteger(operation, current, value));
}

void InitialiseData(int32_t type, int32_t data, int32_t content) {
    Database& db = VariableDatabase();
    if (data == -2) {
        // A missing type gets the database's own report through a single init.
        if (type >= db.GetDbTypeCount()) {
            db.InitDbData(type, 0);
            return;
        }
        const int32_t count = db.GetDbDataCount(type);
        for (int32_t d = 0; d < count; ++d) db.InitDbData(type, d);
    } else if (content == -2) {
        db.InitDbData(type, data);
    }
}

void WriteCell(EventInterpreter& it, int32_t flags) {
    const int32_t type = it.GetVariableValue(it.Argument(1));
    const int32_t data = it.GetVariableValue(it.Argument(2));
    const int32_t content = it.GetVariableValue(it.Argument(3));
    if (it.Argument(2) == -2 || it.Argument(3) == -2) {
        InitialiseData(type, data, content);
        return;
    }
    if (ReportNegatives(type, data, content)) return;
    const int32_t cell = CellId(kVariableDbBase, type, data, content);
    // Writing would first grow a type that is not there; report it once instead.
    if (type >= VariableDatabase().GetDbTypeCount()) {
        ShowErrorBox(
            FormatText(text::Sjis("このDBにタイプ%dは存在しません、対象DBを間違えていないかご確認下さい"), type),
            GetProcessingLocationText(), "");
        return;
    }
    const int operation = (flags >> 4) & 0x0F;
    const int32_t operand = it.Argument(5);
    const bool integerCell = IsIntegerTarget(cell);
    // The current value, read first: a read grows the data to the cell.
    int32_t currentInt = 0;
    std::string currentText;
    if (integerCell)
        currentInt = it.GetVariableValue(cell);
    else
        currentText = it.GetStringVariable(cell);
    auto storeText = [&](const std::string& text) {
        if (operation == 0)
            it.SetStringVariable(cell, text);
        else if (operation == 1)
            it.SetStringVariable(cell, currentText + text);
    };
    switch (flags & 0x0F) {
        case 0:
            if (integerCell) {
                if (IsStringOperand(operand))
                    return Report("DB書込 ERROR1：変数を格納すべき場所に文字列を代入しようとしました");
                it.SetVariableValue(cell, AssignInteger(operation, currentInt, it.GetVariableValue(operand)));
            } else {
                if (!IsStringOperand(operand))
                    return Report("DB書込 ERROR2：文字列を格納すべき場所に変数を代入しようとしました");
                storeText(it.GetStringVariable(operand));
            }
            return;
        case 1: {
            const int32_t source = it.GetVariableValue(operand);
            if (integerCell) {
                if (IsStringOperand(source))
                    return Report("DB書込 ERROR3：変数を格納すべき場所に文字列を代入しようとしました");
                it.SetVariableValue(cell, AssignInteger(operation, currentInt, it.GetVariableValue(source)));
            } else {
                if (!IsStringOperand(source))
                    return Report("DB書込 ERROR4：文字列を格納すべき場所に変数を代入しようとしました");
                storeText(it.GetStringVariable(source));
            }
            return;
        }
        case 2:
            if (integerCell) return Report("DB書込 ERROR5：変数を格納すべき場所に文字列を代入しようとしました");
            storeText(Services().presentation->ExpandMessageText(it.StringArgument(0), it.eventNumber,
                                                                 it.commonEventNumber, it.mapNumber, false, true));
            return;
        default:
            return;
    }
}

void ReadCell(EventInterpreter& it, int32_t flags) {
    const std::optional<DbTarget> db = ReadTarget((flags >> 8) & 0x0F);
    if (!db) return;
    const int operation = (flags >> 4) & 0x0F;
    const int32_t destination = (flags & 0x0F) == 1 ? it.GetVariableValue(it.Argument(5)) : it.Argument(5);
    const int32_t type = it.GetVariableValue(it.Argument(1));
    if (it.Argument(2) == -1 || it.Argument(3) == -1) {
        // A type outside the database counts -1 either way.
        const int32_t count = it.Argument(3) == -1 ? db->database->GetDbContentCount(type)
                                                   : db->database->GetDbDataCount(type);
        AssignIntegerTo(it, destination, operation, count);
        return;
    }
    const int32_t data = it.GetVariableValue(it.Argument(2));
    const int32_t content = it.GetVariableValue(it.Argument(3));
    if (ReportNegatives(type, data, content)) return;
    const int32_t cell = CellId(db->base, type, data, content);
    if (IsIntegerTarget(cell)) {
        if (IsStringOperand(destination))
            return Report("DB読込 ERROR3：変数を格納すべき場所に文字列を代入しようとしました");
        AssignIntegerTo(it, destination, operation, it.GetVariableValue(cell));
    } else {
        if (!IsStringOperand(destination))
            return Report("DB読込 ERROR4：文字列を格納すべき場所に変数を代入しようとしました");
        AssignString(it, destination, operation, it.GetStringVariable(cell));
    }
}

}  // namespace

int32_t AssignInteger(int operation, int32_t current, int32_t value) {
    const int64_t c = current, v = value;
    // Results outside int32 wrap, as 32-bit arithmetic does.
    auto wrap = [](int64_t r) { return int32_t(uint32_t(uint64_t(r))); };
    switch (operation) {
        case 0:
            return value;
        case 1:
            return wrap(c + v);
        case 2:
            return wrap(c - v);
        case 3:
            return wrap(c * v);
        case 4:
            return wrap(c / (v == 0 ? 1 : v));
        case 5:
            return wrap(c % (v == 0 ? 1 : v));
        case 6:
            return current > value ? current : value;
        case 7:
            return current < value ? current : value;
        default:
            return current;
    }
}

bool DoDatabaseOperation(EventInterpreter& it) {
    const int32_t flags = it.Argument(4);
    switch ((flags >> 12) & 0x0F) {
        case 0:
            WriteCell(it, flags);
            break;
        case 1:
            ReadCell(it, flags);
            break;
        default:
            break;
    }
    return true;
}

}  // namespace vorn
