// The authoring side of the variable-ID space: what an ID names, in words,
// which event commands can name variables at all, and the expansion of the
// editor's number and database-name codes. The runtime itself never calls
// these; they name IDs the way the test-play variable list does, with the
// names of the system database (normal variables type 14, reserve bank b
// type 14 + b, string variables type 4, system variables type 6, system
// strings type 5). Texts are CP932.
#pragma once

#include <cstdint>
#include <string>

namespace vorn {

// A few characters: "V12", "V3-12", "S4", "Sys29", "UDB[1:2:3]", ...
std::string ShortIdDescription(int32_t id);
// A sentence with the names the databases give: the bank and number with
// its name, the database with its type, data and content names, ...
std::string LongIdDescription(int32_t id);

// False for the commands whose arguments never name a variable (0, 104,
// 161, 162, 170, 171, 172, 174, 202 and 400 to 499), true for all others.
bool CommandCanNameVariables(int32_t code);

// "\d[n]" becomes n + offset; "\udb[t:d]", "\cdb[t:d]" and "\sdb[t:d]" the
// name of data d of type t in the user, variable or system database, and
// with ":c" after it the text of that cell (its integer for an integer
// cell). A code that does not parse stays as it is; a backslash that is the
// second byte of a double-byte character is no code.
std::string ExpandAuthoringCodes(const std::string& source, int32_t offset);

}  // namespace vorn
