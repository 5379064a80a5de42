// A fresh variable store, interpreter state and databases for the escape
// expansion: type 0 of the user, variable and system databases each holds
// an integer column and a string column over three rows.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "game/core/main_interpreter.h"
#include "game/core/variable_store.h"
#include "game/data/database.h"
#include "game/presentation/escape_text.h"
#include "tests/support/report_recorder.h"

namespace vorn::test {

class EscapeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Variables() = VariableStore();
        MainInterpreter() = MainInterpreterState();
        for (Database* db : {&UserDatabase(), &VariableDatabase(), &SystemDatabase()}) {
            *db = Database();
            db->types.assign(1, DbTypeData());
            db->definitions.assign(1, DbTypeDef());
            DbTypeData& t = db->types[0];
            t.columns = {DbColumnDescriptor(kDbKindInt, 0), DbColumnDescriptor(kDbKindString, 0)};
            t.rows.assign(3, DbDataRow{{0}, {""}});
            db->definitions[0].contentDefaults = {0, 0};
        }
        UserDatabase().types[0].rows[2].integers[0] = 77;
        UserDatabase().types[0].rows[2].strings[0] = "db\\s[2]";
    }
    void TearDown() override {
        for (Database* db : {&UserDatabase(), &VariableDatabase(), &SystemDatabase()}) *db = Database();
    }

    std::string Expand(const std::string& text, bool valuesOnly = false, bool lineVariable = true) {
        return ExpandMessageText(text, 3, 4, 5, valuesOnly, false, {}, {}, lineVariable);
    }
    ReportRecorder reports;
};

}  // namespace vorn::test
