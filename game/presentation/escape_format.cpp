#include <algorithm>
#include <array>

#include "game/core/base_utils.h"
#include "game/core/error_box.h"
#include "game/core/processing_location.h"
#include "game/presentation/coded_text.h"
#include "game/presentation/escape_parse.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

enum class Arg { None, Colour, FontIndex, Size, LetterSpacing, Speed, LineSpacing, Icon };

struct FormatEscape {
    const char* pattern;
    uint8_t code;
    Arg arg;
    const char* missingClose;  // notice of a bracketed escape without "]"
};

// In order of precedence: every "\c[" is converted before any "\font[".
constexpr std::array<FormatEscape, 19> kEscapes{{
    {"\\c[", kCodeColour, Arg::Colour, "エラー：\\cの「]」が見つかりません"},
    {"\\font[", kCodeFontIndex, Arg::FontIndex, "エラー：\\fの「]」が見つかりません"},
    {"\\f[", kCodeFontSize, Arg::Size, "エラー：\\fの「]」が見つかりません"},
    {"\\m[", kCodeLineHeight, Arg::Size, "エラー：\\mの「]」が見つかりません"},
    {"\\E", kCodeEdgeOn, Arg::None, nullptr},
    {"\\N", kCodeEdgeOff, Arg::None, nullptr},
    {"\\-[", kCodeLetterSpacing, Arg::LetterSpacing, "エラー：\\-の「]」が見つかりません"},
    {"\\r[", kCodeRuby, Arg::None, nullptr},
    {"\\>", kCodeShowAll, Arg::None, nullptr},
    {"\\<", kCodeTypewriter, Arg::None, nullptr},
    {"\\sp[", kCodeSpeed, Arg::Speed, "エラー：\\spの「]」が見つかりません"},
    {"\\.", kCodeShortPause, Arg::None, nullptr},
    {"\\!", kCodeKeyWait, Arg::None, nullptr},
    {"\\^", kCodeCloseWithoutKey, Arg::None, nullptr},
    {"\\space[", kCodeLineSpacing, Arg::LineSpacing, "エラー：\\spaceの「]」が見つかりません"},
    {"<L>", kCodeAlignLeft, Arg::None, nullptr},
    {"<C>", kCodeAlignCentre, Arg::None, nullptr},
    {"<R>", kCodeAlignRight, Arg::None, nullptr},
    {"\\i[", kCodeIcon, Arg::Icon, "エラー：\\iの「]」が見つかりません"},
}};

void Convert(std::string& text, const FormatEscape& e, size_t at) {
    const size_t length = std::char_traits<char>::length(e.pattern);
    size_t last = at + length - 1;
    std::string code;
    if (e.arg == Arg::None) {
        code = EncodeCode(e.code);
    } else {
        const int32_t n = ReadEscapeNumber(text, at + length);
        const size_t close = text.find(']', at + length);
        if (close == std::string::npos) {
            Notice(e.missingClose);
            last = at + 1;
        } else {
            last = close;
        }
        switch (e.arg) {
            case Arg::Colour:
                if (n > 200) {
                    ShowErrorBox(text::Sjis("エラー：\\cの[]内は200以下までしか受け付けません"),
                                 FormatText(text::Sjis("指定色 > %d"), n), GetProcessingLocationText());
                    // Only "\c" goes, so the number stays visible.
                    last = at + 1;
                }
                code = EncodeByteCode(e.code, StoredColour(n));
                break;
            case Arg::FontIndex:
                if (n >= 4) Notice("エラー：\\fontの[ ]内の値が0～3の範囲を超えています");
                code = EncodeByteCode(e.code, StoredFontIndex(n));
                break;
            case Arg::Size: code = EncodeByteCode(e.code, StoredSize(n)); break;
            case Arg::LetterSpacing: code = EncodeByteCode(e.code, StoredLetterSpacing(n)); break;
            case Arg::Speed: code = EncodeWordCode(e.code, StoredSpeed(n)); break;
            case Arg::LineSpacing: code = EncodeWordCode(e.code, StoredLineSpacing(n)); break;
            case Arg::Icon: code = EncodeWordCode(e.code, StoredIcon(n)); break;
            case Arg::None: break;
        }
    }
    text.replace(at, std::min(last, text.size() - 1) - at + 1, code);
}

}  // namespace

void ConvertFormattingEscapes(std::string& text) {
    std::erase(text, '\r');
    std::array<bool, kEscapes.size()> leftAsText{};
    // Each conversion takes away the escape's first byte; the guard only
    // bounds texts whose argument bytes spell escapes again.
    const size_t guard = text.size() * 2 + 16;
    for (size_t step = 0; step < guard; ++step) {
        bool converted = false;
        for (size_t k = 0; k < kEscapes.size() && !converted; ++k) {
            if (leftAsText[k]) continue;
            const size_t at = text.find(kEscapes[k].pattern);
            if (at == std::string::npos) continue;
            if (GetSjisByteKind(text, int(std::min<size_t>(at, INT32_MAX))) == kSjisTrail) {
                leftAsText[k] = true;
                continue;
            }
            Convert(text, kEscapes[k], at);
            converted = true;
        }
        if (!converted) return;
    }
}

}  // namespace vorn
