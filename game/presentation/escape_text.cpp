/*
 * Turns escape text into coded text in a fixed order, restores simple codes to escapes, and splits
 * a message into two pages. Values go in first, so formatting escapes they bring are converted
 * too. Doubled backslashes are coded before formatting, so the second one cannot begin a
 * formatting escape; value escapes have run by then, so doubling does not shield those.
 */
#include "game/presentation/escape_text.h"

#include <string_view>

#include "game/core/base_utils.h"
#include "game/core/error_box.h"
#include "game/core/variable_store.h"
#include "game/data/database.h"
#include "game/presentation/coded_text.h"
#include "game/presentation/escape_parse.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

constexpr int32_t kSystemVariable0 = 9000000;

// "@12\nHi" stores 12 and leaves "Hi". Without a newline only the "@" goes and nothing is stored.
// An argument over 9 bytes stores 0, and its line is still removed.
void LineVariable(std::string& text) {
    if (text.empty() || text[0] != '@') return;
    const size_t lf = text.find('\n');
    if (lf == std::string::npos) {
        text.erase(0, 1);
        return;
    }
    const std::string_view argument = std::string_view(text).substr(1, lf - 1);
    int32_t value = 0;
    if (argument.size() > 9) {
        Notice("＠後に数字だけでなく、文字が入っている可能性があります");
    } else {
        value = ReadEscapeNumber(argument, 0);
    }
    Variables().WriteVariable(kSystemVariable0, value);
    text.erase(0, lf + 1);
}

// "\\" pairs whose first byte is not a trail byte become 0x01 0x01. A pair
// replaced keeps the kinds of every later byte, so one walk of kinds serves.
void BackslashPairs(std::string& text) {
    const std::vector<uint8_t> kinds = SjisKinds(text);
    for (size_t i = 0; i + 1 < text.size();) {
        if (text[i] == '\\' && text[i + 1] == '\\' && kinds[i] != kSjisTrail) {
            text[i] = kCodeLead;
            text[i + 1] = char(kCodeBackslash);
            // Stepping over both bytes keeps pairs from overlapping: of three backslashes, the
            // third stays and can still begin an escape.
            i += 2;
        } else {
            ++i;
        }
    }
}

}  // namespace

std::string ExpandMessageText(std::string text, int32_t eventId, int32_t commonEventId, int32_t mapId,
                              bool valuesOnly, bool wrap, std::string prefix, std::string suffix,
                              bool lineVariable) {
    // Runs before wrapping, so the "@" must open the text itself, not the prefix.
    if (lineVariable) LineVariable(text);
    if (wrap) text = prefix + text + suffix;
    ExpandValueEscapes(text, eventId, commonEventId, mapId);
    if (valuesOnly) return text;
    BackslashPairs(text);
    ConvertFormattingEscapes(text);
    return text;
}

std::string RestoreEscapeText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text[i] != kCodeLead) {
            out += text[i++];
            continue;
        }
        const CodeSequence s = ReadCodeSequence(text, i);
        const char* escape = nullptr;
        switch (s.code) {
            case kCodeBackslash: escape = "\\\\"; break;
            case kCodeEdgeOn: escape = "\\E"; break;
            case kCodeEdgeOff: escape = "\\N"; break;
            case kCodeShowAll: escape = "\\>"; break;
            case kCodeTypewriter: escape = "\\<"; break;
            case kCodeShortPause: escape = "\\."; break;
            case kCodeKeyWait: escape = "\\!"; break;
            case kCodeCloseWithoutKey: escape = "\\^"; break;
            // Codes not listed, ruby and alignment among them, leave escape null and are copied
            // through unchanged.
            default: break;
        }
        if (escape && s.complete) {
            out += escape;
        } else {
            out.append(text, i, s.length);
        }
        i += s.length;
    }
    return out;
}

std::string SplitMessagePage(int page, const std::string& input) {
    std::string text;
    text.reserve(input.size());
    for (char c : input)
        if (c != '\r') text += c;
    // Starting at 1 means an "@" line after a leading newline is no break.
    const size_t atLine = text.size() > 1 ? text.find("\n@", 1) : std::string::npos;
    const size_t blank = text.find("\n\n");
    size_t cut = std::string::npos, next = std::string::npos;
    if (atLine != std::string::npos && (blank == std::string::npos || atLine <= blank)) {
        cut = atLine;
        // The "@" stays at the head of page 1, where LineVariable looks for it: "a\n@5\nb" splits
        // into "a" and "@5\nb".
        next = atLine + 1;
    } else if (blank != std::string::npos) {
        cut = blank;
        // Both newlines are dropped, so "a\n\nb" gives "a" and "b"; later breaks remain in page 1.
        next = blank + 2;
    }
    if (page == 0) return cut == std::string::npos ? text : text.substr(0, cut);
    if (page == 1) return cut == std::string::npos ? std::string() : text.substr(next);
    return {};
}

}  // namespace vorn
