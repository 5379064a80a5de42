#include <algorithm>
#include <array>
#include <climits>
#include <string_view>
#include <utility>
#include <vector>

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

// The code sequence of the escape that `rest` begins with, and how many of
// its bytes it replaces.
struct Conversion {
    size_t replaced;
    std::string code;
};
Conversion Convert(std::string_view rest, const FormatEscape& e) {
    const size_t length = std::char_traits<char>::length(e.pattern);
    size_t last = length - 1;
    std::string code;
    if (e.arg == Arg::None) {
        code = EncodeCode(e.code);
    } else {
        const int32_t n = ReadEscapeNumber(rest, length);
        const size_t close = rest.find(']', length);
        if (close == std::string_view::npos) {
            Notice(e.missingClose);
            last = 1;
        } else {
            last = close;
        }
        switch (e.arg) {
            case Arg::Colour:
                if (n > 200) {
                    ShowErrorBox(text::Sjis("エラー：\\cの[]内は200以下までしか受け付けません"),
                                 FormatText(text::Sjis("指定色 > %d"), n), GetProcessingLocationText());
                    // Only "\c" goes, so the number stays visible.
                    last = 1;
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
    return {std::min(last + 1, rest.size()), std::move(code)};
}

// GetSjisByteKind of positions of a text that changes behind a point,
// computed forward from the last position known.
class KindCache {
public:
    int At(const EditText& text, size_t at) {
        kinds_.resize(text.size());
        for (; known_ <= at && known_ < text.size(); ++known_) {
            const unsigned char c = uint8_t(text[known_]);
            const uint8_t before = known_ ? kinds_[known_ - 1] : uint8_t(kSjisSingle);
            uint8_t kind = kSjisSingle;
            // Everything from a NUL on counts as single.
            if (before == kAfterNul || c == 0)
                kind = kAfterNul;
            else if (before == kSjisSingle && text::IsLeadByte(c))
                kind = kSjisLead;
            else if (before == kSjisLead && c >= 0x40 && c <= 0xFC && c != 0x7F)
                kind = kSjisTrail;
            else if (before == kSjisTrail && text::IsLeadByte(c))
                kind = kSjisLead;
            kinds_[known_] = kind;
        }
        if (at >= known_) return kSjisSingle;
        return kinds_[at] == kAfterNul ? int(kSjisSingle) : int(kinds_[at]);
    }
    void ChangedFrom(size_t at) { known_ = std::min(known_, at); }

private:
    static constexpr uint8_t kAfterNul = 3;
    std::vector<uint8_t> kinds_;
    size_t known_ = 0;
};

}  // namespace

// Each step converts the first occurrence of the first escape kind (in the
// order of precedence) that has one not beginning on a trail byte. The first
// occurrence of every kind is kept and, after a conversion, looked for again
// only around the bytes that changed, so long texts with many escapes take
// time in proportion to their length.
void ConvertFormattingEscapes(std::string& input) {
    std::erase(input, '\r');
    EditText text(std::move(input));
    std::vector<std::string_view> patterns;
    for (const FormatEscape& e : kEscapes) patterns.push_back(e.pattern);
    Occurrences found(text, patterns);
    KindCache kinds;
    // Each conversion takes away the escape's first byte; the guard only
    // bounds texts whose argument bytes spell escapes again.
    const size_t guard = text.size() * 2 + 16;
    for (size_t step = 0; step < guard; ++step) {
        size_t k = 0;
        for (; k < kEscapes.size(); ++k) {
            if (found.First(k) == std::string::npos) continue;
            if (kinds.At(text, found.First(k)) != kSjisTrail) break;
            // Left as text for the rest of the expansion.
            found.Drop(k);
        }
        if (k == kEscapes.size()) break;
        const size_t at = found.First(k);
        const Conversion c = Convert(text.From(at), kEscapes[k]);
        text.Replace(at, c.replaced, c.code);
        kinds.ChangedFrom(at);
        found.Changed(text, at, c.replaced, c.code.size());
    }
    input = std::move(text).Take();
}

void ConvertFormattingEscapesReference(std::string& text) {
    std::erase(text, '\r');
    std::array<bool, kEscapes.size()> leftAsText{};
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
            const Conversion c = Convert(std::string_view(text).substr(at), kEscapes[k]);
            text.replace(at, c.replaced, c.code);
            converted = true;
        }
        if (!converted) return;
    }
}

}  // namespace vorn
