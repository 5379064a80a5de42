/*
 * Resolves "${name:item}" texts to variable IDs or to the values behind them. Both entry points
 * share one path: the inner text is split into two words, the name gives a row through
 * CharacterIndexMap, the item gives a column, and CellId joins them. Resolving returns the ID for
 * a caller to use, while expanding reads the variable through ScenarioReadVariable and puts its
 * number into the text. Failures that are reported go to an error box that names the event's file
 * and command.
 */
#include "game/scenario/scenario_parameters.h"

#include <array>
#include <cctype>

#include "game/core/base_utils.h"
#include "game/core/error_box.h"
#include "game/scenario/name_maps.h"
#include "game/scenario/scenario_event.h"
#include "game/scenario/scenario_line.h"
#include "game/scenario/scenario_services.h"
#include "platform/text/text.h"

namespace vorn {

namespace {

constexpr size_t kLocationLimit = 259;

struct NameAndItem {
    std::string name, item;
};

// "name:item" (the first ":" turned into a blank), read as words.
NameAndItem SplitParameter(std::string inner) {
    const size_t colon = SjisFind(inner, ":");
    if (colon != std::string::npos) inner[colon] = ' ';
    // Whitespace-separated words; only the first two matter.
    NameAndItem parts;
    std::string* word[] = {&parts.name, &parts.item};
    size_t at = 0;
    for (std::string* out : word) {
        while (at < inner.size() && std::isspace(static_cast<unsigned char>(inner[at]))) ++at;
        const size_t start = at;
        while (at < inner.size() && !std::isspace(static_cast<unsigned char>(inner[at]))) ++at;
        // A missing word comes out empty, because both scans then stop at the end of the text.
        // "a:b:c" gives "a" and "b:c", as only the first ":" was replaced.
        out->assign(inner, start, at - start);
    }
    return parts;
}

// The item's column, -1 outside the table.
int32_t ItemColumn(const std::string& item) {
    // The position in this table is the column number in the database, so the order must match the
    // cells of the type.
    static const std::array<std::string, 6> kItems{text::Sjis("筋力"), text::Sjis("敏捷"), text::Sjis("生命"),
                                                   text::Sjis("知力"), text::Sjis("意志"), text::Sjis("魅力")};
    for (size_t i = 0; i < kItems.size(); ++i)
        if (kItems[i] == item) return int32_t(i);
    return -1;
}

// The character's row; a name the map lacks reads as the hero's row 0. A
// negative row (a fixed entry) is reported and answers -1.
int32_t CharacterRow(const ScenarioEvent& event, const std::string& name) {
    const ScenarioNameMap& map = CharacterIndexMap();
    const auto found = map.find(name);
    const int32_t row = found == map.end() ? 0 : found->second;
    if (row < 0) {
        ShowErrorBox(text::Sjis("以下のキャラが見つかりません"), name, FormatScenarioErrorLocation(event));
        return -1;
    }
    return row;
}

int32_t CellId(int32_t row, int32_t column) {
    // Row 3, column 2 gives 1102000000 + 300 + 2 = 1102000302. The sum is unsigned so that a huge
    // row wraps round instead of overflowing a signed integer.
    return int32_t(uint32_t(kScenarioParameterBase) + uint32_t(row) * 100u + uint32_t(column));
}

}  // namespace

std::string CutSjisText(std::string text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    size_t end = 0;
    while (end < maxBytes) {
        const auto c = static_cast<unsigned char>(text[end]);
        const size_t step = text::IsLeadByte(c) ? 2 : 1;
        // A double-byte character that would cross the limit is left out whole: two of them cut to
        // 3 bytes keep 2 bytes.
        if (end + step > maxBytes) break;
        end += step;
    }
    text.resize(end);
    return text;
}

std::string FormatScenarioErrorLocation(const ScenarioEvent& event) {
    // The path stands before the command number, so with a very long path the cut takes the number
    // first.
    return CutSjisText(FormatText(text::Sjis("ファイル「%s」  イベントコマンド %d個目"), event.path.c_str(),
                                  event.programCounter),
                       kLocationLimit);
}

int32_t ResolveScenarioParameter(const ScenarioEvent& event, std::string_view parameter) {
    if (SjisFind(parameter, "${") == std::string_view::npos) {
        ShowErrorBox(text::Sjis("格納先が不明です"), std::string(parameter), FormatScenarioErrorLocation(event));
        return -1;
    }
    // Taken to be exactly one parameter, "${" to "}".
    const std::string inner =
        parameter.size() >= 3 ? std::string(parameter.substr(2, parameter.size() - 3)) : std::string();
    const NameAndItem parts = SplitParameter(inner);
    const int32_t row = CharacterRow(event, parts.name);
    // The character is judged before the item, so a negative row answers -1 whatever the item is.
    if (row < 0) return -1;
    const int32_t column = ItemColumn(parts.item);
    // An unknown item answers 0 without an error box here, while ExpandScenarioParameters shows
    // one for it.
    return column < 0 ? 0 : CellId(row, column);
}

std::string ExpandScenarioParameters(const ScenarioEvent& event, std::string text) {
    // Each round removes one "$" and adds none, so the loop ends.
    for (size_t start; (start = SjisFind(text, "${")) != std::string::npos;) {
        const size_t close = SjisFind(text, "}", start + 2);
        // Without a closing "}" the parameter runs to the end of the text, and all of that is
        // replaced.
        const size_t innerEnd = close == std::string::npos ? text.size() : close;
        const size_t end = close == std::string::npos ? text.size() : close + 1;
        const std::string inner = text.substr(start + 2, innerEnd - (start + 2));
        const NameAndItem parts = SplitParameter(inner);
        int32_t id = -1;
        const int32_t row = CharacterRow(event, parts.name);
        if (row >= 0) {
            const int32_t column = ItemColumn(parts.item);
            if (column < 0) {
                std::string shown = inner;
                const size_t colon = SjisFind(shown, ":");
                if (colon != std::string::npos) shown[colon] = ' ';
                ShowErrorBox(text::Sjis("対象となるパラメータが見つかりませんでした。"), shown,
                             FormatScenarioErrorLocation(event));
                id = 0;
            } else {
                id = CellId(row, column);
            }
        }
        // Both failure values, -1 and 0, put an empty text in place of the parameter, so the text
        // around it closes up.
        const std::string value = id >= 1 ? IntToText(ScenarioReadVariable(id)) : std::string();
        text.replace(start, end - start, value);
    }
    return text;
}

}  // namespace vorn
