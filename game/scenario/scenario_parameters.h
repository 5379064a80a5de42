// Parameters "${name:item}": a character's attribute, a cell of the
// variable database's type 2.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorn {

struct ScenarioEvent;

// The variable ID that a parameter names; -1 for a text that is no parameter
// or a character without a row of its own ("なし", "中央"); 0 for an item
// outside the six attributes.
int32_t ResolveScenarioParameter(const ScenarioEvent& event, std::string_view parameter);
// The text with every parameter replaced by its cell's decimal value.
std::string ExpandScenarioParameters(const ScenarioEvent& event, std::string text);
// "ファイル「path」  イベントコマンド N個目", cut to 259 bytes.
std::string FormatScenarioErrorLocation(const ScenarioEvent& event);

// The first `maxBytes` bytes of a text at most, never ending inside a
// double-byte character.
std::string CutSjisText(std::string text, size_t maxBytes);

inline constexpr int32_t kScenarioParameterBase = 1102000000;

}  // namespace vorn
