// The walk of a text box over its coded text: measuring or drawing.
#include <algorithm>
#include <optional>

#include "game/core/run_values.h"
#include "game/core/system_state.h"
#include "game/core/system_variables.h"
#include "game/data/game_basic_data.h"
#include "game/presentation/coded_text.h"
#include "game/presentation/font_set.h"
#include "game/presentation/presentation_media.h"
#include "game/presentation/text_box.h"

namespace vorn {
namespace {

constexpr int kFontThickness = 5;
constexpr int kRubyColour = 13;
constexpr int kShortPauseFrames = 16;

// Lives for one render. Line height, spacing and alignment start afresh here, while what must
// outlast the walk (line metrics, reveal count, pause positions) is written straight into the box.
class Walk {
public:
    Walk(TextBox& box, bool draw, double scaleX, double scaleY)
        : box_(box),
          draw_(draw),
          scaleX_(scaleX),
          scaleY_(scaleY),
          natural_(scaleX == 1.0 && scaleY == 1.0),
          narrowing_(int8_t(BasicData().Setting(kSettingCharacterSpacing))),
          media_(CurrentPresentationMedia()),
          fonts_(MessageFonts()) {}

    void Run();

private:
    // The handle depends on the box's current font index and edge, so it is asked for again at
    // each use; a code may have changed either since the last character.
    int Font(int size) { return fonts_.GetFontHandle(box_.fontIndex, size, kFontThickness, box_.edge); }
    int AlignOffset() const;
    bool InBounds(int left, int top, int width, int height) const;
    void DrawText(int left, int top, const std::string& s, uint32_t colour, int font);
    void Ordinary(const std::string& ch);
    void LineFeed();
    // False when the walk ends here (a sequence cut by the end of the text).
    bool Code(size_t at);
    void Ruby();
    void Icon(int number);
    void Speed(int value);
    // Runs after each measured piece, so the metrics are complete wherever the walk stops. In
    // choice mode the heights are cut or padded to one per choice item, and a negative item count
    // gives none.
    void AfterMeasure() {
        if (draw_) return;
        box_.RecordLineMetrics(lineHeight_);
        if (box_.choiceMode) box_.lineHeights.resize(size_t(std::max(System().choiceItemCount, 0)));
    }

    TextBox& box_;
    const bool draw_;
    const double scaleX_, scaleY_;
    const bool natural_;
    // Read as a signed byte: a setting of 255 becomes -1 and widens the text instead.
    const int narrowing_;
    PresentationMedia& media_;
    FontSet& fonts_;
    // Height of the current line before DisplayScale; LineFeed multiplies it when it moves the pen
    // down.
    int lineHeight_ = 0;
    int letterSpacing_ = 0;
    // Empty until a line spacing code sets it; from then on it replaces the setting for the rest
    // of the walk.
    std::optional<int> lineSpacing_;
    int alignment_ = 0;  // 0 left, 1 centre, 2 right
    bool showAll_ = false;
};

int Walk::AlignOffset() const {
    if (!draw_ || alignment_ == 0) return 0;
    const size_t line = size_t(std::max(box_.lineIndex, 0));
    const int width = line < box_.lineWidthsPx.size() ? box_.lineWidthsPx[line] : 0;
    return int((box_.maxLineWidthPx - width) * alignment_ * scaleX_ / 2.0);
}

// The screen is 20 by 15 tiles, with two tiles of slack at the left and top. For a 24 pixel
// character with TileSize 32 and DisplayScale 1, left must lie between -88 and 640, both excluded.
bool Walk::InBounds(int left, int top, int width, int height) const {
    const double sx = natural_ ? 1.0 : scaleX_, sy = natural_ ? 1.0 : scaleY_;
    const double loX = -(width * sx + 2 * TileSize) * DisplayScale;
    const double loY = -(height * sy + 2 * TileSize) * DisplayScale;
    return left > loX && left < 20 * TileSize * DisplayScale && top > loY && top < 15 * TileSize * DisplayScale;
}

void Walk::DrawText(int left, int top, const std::string& s, uint32_t colour, int font) {
    auto draw = [&](int dx, int dy, uint32_t c) {
        if (natural_) {
            media_.DrawStringToHandle(left + dx, top + dy, s, c, font);
        } else {
            media_.DrawExtendStringToHandle(left + dx, top + dy, scaleX_, scaleY_, s, c, font);
        }
    };
    // The black copy one pixel down and right goes first, so the coloured text covers it.
    if (GetSystemVariable(21) != 0) draw(1, 1, media_.GetColorCode(0, 0, 0));
    draw(0, 0, colour);
}

void Walk::Ordinary(const std::string& ch) {
    // Smaller characters sit on the bottom of the line: with a line height of 24 and a font size
    // of 16, the top moves down by 8.
    lineHeight_ = std::max(lineHeight_, box_.fontSize);
    const int font = Font(box_.fontSize * DisplayScale);
    int left = 0, top = 0;
    if (natural_) {
        left = box_.x + box_.penX;
        top = box_.y + box_.penY + lineHeight_ - box_.fontSize;
    } else {
        left = box_.x + int(box_.penX * scaleX_);
        top = box_.y + int((box_.penY + lineHeight_ - box_.fontSize) * scaleY_);
    }
    if (draw_ && InBounds(left, top, box_.fontSize, box_.fontSize))
        DrawText(left + AlignOffset(), top, ch, MessageColour(box_.colour), font);
    // Measured even when nothing is drawn, so that measuring and drawing walks move the pen alike.
    // The pen stays unscaled; the scales apply only where a screen position is worked out.
    const int width = media_.GetDrawStringWidthToHandle(ch, font);
    const int bytes = int(ch.size());
    // Positive spacing pulls characters together. Narrowing counts half per byte: with narrowing 2
    // and DisplayScale 1, a two-byte character loses 2 pixels and a one-byte one loses 1. The pen
    // never moves back.
    box_.penX += std::max(0, width - letterSpacing_ * DisplayScale - (bytes * narrowing_ * DisplayScale) / 2);
    AfterMeasure();
}

void Walk::LineFeed() {
    box_.penX = 0;
    box_.penY += lineHeight_ * DisplayScale;
    const size_t line = size_t(std::max(box_.lineIndex, 0));
    if (box_.choiceMode && box_.lineHeights.size() <= line) box_.lineHeights.resize(line + 1, 0);
    // Extra spacing follows only a line with a recorded height; a height of 0 adds none.
    if (line < box_.lineHeights.size() && box_.lineHeights[line] != 0) {
        if (lineSpacing_) {
            // Multiplies before dividing, unlike the setting below. With TileSize 16, DisplayScale
            // 2 and a value of 3, this adds 3 pixels and the setting adds 2.
            box_.penY += (*lineSpacing_ * DisplayScale * TileSize) / 32;
        } else {
            const int spacing =
                int8_t(BasicData().Setting(box_.choiceMode ? kSettingTextSpacing2 : kSettingTextSpacing1));
            box_.penY += ((spacing * TileSize) / 32) * DisplayScale;
        }
    }
    ++box_.lineIndex;
    lineHeight_ = 0;
    // Outside choice mode a new line starts at the font size, so an empty line still takes up
    // space. In choice mode it starts at 0 and grows with its content.
    if (!box_.choiceMode) {
        lineHeight_ = box_.fontSize;
        const size_t next = size_t(box_.lineIndex);
        if (box_.lineHeights.size() <= next) box_.lineHeights.resize(next + 1, 0);
        if (!draw_) box_.lineHeights[next] = box_.fontSize * DisplayScale;
    }
}

void Walk::Speed(int value) {
    if (!draw_) return;
    // Both values stand for the player's own speed in system variable 11.
    if (value == 0 || value == 65535) value = GetSystemVariable(11);
    // A slower speed at the very start of a text restarts the reveal.
    if (box_.previousCount <= 2.0 && value < box_.speed)
        box_.typewriterCount = double(value) * FramesPerTick / 30.0;
    box_.speed = value;
}

void Walk::Icon(int number) {
    int graph = 0, width = 0, height = 0;
    // An unknown icon takes no room and leaves the line as it was.
    if (!fonts_.Icon(number, graph, width, height)) return;
    lineHeight_ = std::max(lineHeight_, height);
    const int top = box_.penY + lineHeight_ - height;
    if (draw_ && InBounds(box_.x + box_.penX, box_.y + top, width, height)) {
        // Added after scaling below, because the offset already includes scaleX_.
        const int a = AlignOffset();
        const int right = box_.penX + width * DisplayScale;
        const int bottom = box_.penY + lineHeight_ + (TileSize == 16 ? height : 0);
        if (natural_) {
            media_.DrawExtendGraph(box_.x + a + box_.penX, box_.y + top, box_.x + a + right, box_.y + bottom, graph);
        } else {
            media_.DrawExtendGraph(box_.x + a + int(box_.penX * scaleX_), box_.y + int(top * scaleY_),
                                   box_.x + a + int(right * scaleX_), box_.y + int(bottom * scaleY_), graph);
        }
    }
    box_.penX += width * DisplayScale - letterSpacing_ * DisplayScale;
    AfterMeasure();
}

// Reads a group of the form base,ruby] from walkIndex on. The base goes through Ordinary, so it
// moves the pen and is measured; the ruby is only drawn and never widens the line.
void Walk::Ruby() {
    const std::string& text = box_.text;
    lineHeight_ = std::max(lineHeight_, box_.fontSize);
    AfterMeasure();
    const int savedSize = box_.fontSize, savedColour = box_.colour, baseStart = box_.penX;
    auto character = [&](size_t at, size_t next) {
        // A NUL stands for the backslash it was cut from.
        return text[at] == 0 ? std::string("\\") : text.substr(at, next - at);
    };
    size_t i = size_t(box_.walkIndex);
    // A group without its "," or "]" ends at the end of the text.
    while (i < text.size() && text[i] != ',') {
        const size_t next = SjisNext(text, i);
        Ordinary(character(i, next));
        i = next;
    }
    if (i < text.size()) ++i;
    box_.fontSize = TileSize == 32 ? 10 : 5;
    const int rubyTop =
        box_.y + int((box_.penY + lineHeight_ - savedSize - box_.fontSize * DisplayScale) * scaleY_);
    std::vector<std::string> chars;
    std::string ruby;
    // Steps by whole characters, because the second byte of a Shift-JIS character can equal "]"
    // and would end the group early.
    while (i < text.size() && text[i] != ']') {
        const size_t next = SjisNext(text, i);
        chars.push_back(character(i, next));
        ruby += chars.back();
        i = next;
    }
    if (i < text.size()) ++i;
    box_.walkIndex = int(i);
    if (draw_ && !chars.empty()) {
        const int font = Font(box_.fontSize * DisplayScale);
        const int rubyWidth = media_.GetDrawStringWidthToHandle(ruby, font);
        const int baseWidth = box_.penX - baseStart;
        box_.colour = kRubyColour;
        const uint32_t colour = MessageColour(box_.colour);
        auto drawAt = [&](int offset, const std::string& s) {
            const int left = box_.x + (natural_ ? offset : int(offset * scaleX_));
            DrawText(left + AlignOffset(), rubyTop, s, colour, font);
        };
        // Ruby wider than its base is centred over it and overhangs both sides: a base from 0 to
        // 24 with ruby 40 wide starts at -8.
        if (rubyWidth > baseWidth) {
            drawAt((baseStart + box_.penX) / 2 - rubyWidth / 2, ruby);
        } else {
            // Narrower ruby is spread out, each character centred in an equal share of the base. A
            // base 48 wide with three characters 10 wide puts them at 3, 19 and 35.
            const int n = int(chars.size());
            for (int k = 0; k < n; ++k) {
                const int w = media_.GetDrawStringWidthToHandle(chars[size_t(k)], font);
                drawAt(baseStart + (baseWidth * k) / n + ((baseWidth / n) - w) / 2, chars[size_t(k)]);
            }
        }
    }
    // The whole group is revealed at once.
    if (draw_) box_.typewriterCount = std::max(box_.typewriterCount, double(box_.walkIndex));
    // Both were changed only for the ruby; the text after the group uses the base's size and
    // colour again.
    box_.colour = savedColour;
    box_.fontSize = savedSize;
    AfterMeasure();
}

bool Walk::Code(size_t at) {
    const std::string& text = box_.text;
    const CodeSequence s = ReadCodeSequence(text, at);
    // Moving to the end of the text keeps a cut sequence from being shown as characters.
    if (!s.complete) {
        box_.skippedBytes += int(s.length);
        box_.walkIndex = int(text.size());
        return false;
    }
    // The lead and code bytes take no typewriter time; argument bytes are added case by case
    // below.
    box_.skippedBytes += 2;
    box_.walkIndex = int(at + 2);
    const int args = s.argCount;
    box_.walkIndex += args;
    const uint8_t b = s.args[0];
    const int word = args == 2 ? DecodeWord(s.args[0], s.args[1]) : 0;
    switch (s.code) {
        case kCodeBackslash: Ordinary("\\"); break;
        case kCodeColour: {
            const int rows = int(MessageColorTable().size());
            // Arguments are stored 14 higher: byte 20 means row 6. Lower bytes give row 0, and
            // rows past the end give the last one.
            box_.colour = std::clamp(int(b) - 14, 0, std::max(rows - 1, 0));
            box_.skippedBytes += 1;
            break;
        }
        case kCodeFontSize:
            // The same offset of 14, but wrapping: byte 38 gives 24 and byte 4 gives 246 before
            // mapping.
            box_.fontSize = MapFontSize((int(b) + 256 - 14) % 256);
            lineHeight_ = std::max(lineHeight_, box_.fontSize);
            box_.skippedBytes += 1;
            break;
        case kCodeLineHeight:
            // Sets the height outright, so it can shrink the line; the next ordinary character
            // raises it again to at least its font size.
            lineHeight_ = int(b) - 14;
            box_.skippedBytes += 2;
            break;
        case kCodeEdgeOn: box_.edge = 1; break;
        case kCodeEdgeOff: box_.edge = 0; break;
        case kCodeLetterSpacing:
            // Signed, so 253 means -3 and spreads characters apart; 255 means none, not -1.
            letterSpacing_ = b == 255 ? 0 : int(int8_t(b));
            box_.skippedBytes += 1;
            break;
        case kCodeRuby: Ruby(); break;
        case kCodeShowAll: showAll_ = true; break;
        case kCodeTypewriter: showAll_ = false; break;
        case kCodeSpeed:
            Speed(word);
            box_.skippedBytes += 2;
            break;
        case kCodeShortPause:
            // Each render meets this code again. A code ending at 10 stores 11, so it does not
            // pause twice, while one ending further on still does. The key wait below works the
            // same way.
            if (draw_ && box_.walkIndex > box_.shortPausePos) {
                box_.shortPausePos = box_.walkIndex + 1;
                box_.shortPauseFrames = kShortPauseFrames;
            }
            break;
        case kCodeKeyWait:
            if (draw_ && !box_.choiceMode && box_.walkIndex > box_.keyWaitPos) {
                box_.keyWaitPos = box_.walkIndex + 1;
                box_.keyWait = true;
            }
            break;
        case kCodeCloseWithoutKey:
            if (draw_) {
                box_.closeWithoutKey = true;
            } else {
                Ordinary(std::string(1, char(kCodeCloseWithoutKey)));
            }
            break;
        case kCodeFontIndex:
            box_.fontIndex = std::clamp(int(int8_t(b)), 0, FontSet::kFontCount - 1);
            box_.skippedBytes += 1;
            break;
        case kCodeLineSpacing:
            // Stored with 32000 added, so that 31990 means -10.
            lineSpacing_ = word - 32000;
            box_.skippedBytes += 2;
            break;
        case kCodeAlignLeft: alignment_ = 0; break;
        case kCodeAlignCentre: alignment_ = 1; break;
        case kCodeAlignRight: alignment_ = 2; break;
        case kCodeIcon: Icon(std::min(word, 999)); break;
        case '\r': break;
        // An unknown code is shown as its own character.
        default: Ordinary(std::string(1, char(s.code))); break;
    }
    return true;
}

void Walk::Run() {
    const std::string& text = box_.text;
    while (size_t(box_.walkIndex) < text.size()) {
        const size_t at = size_t(box_.walkIndex);
        // Moved past the character before the checks, so a two-byte character appears only once
        // both its bytes are revealed.
        box_.walkIndex = int(SjisNext(text, at));
        if (draw_ && showAll_) {
            // Raises the count along with the walk, so that when the typewriter code returns, the
            // reveal goes on from here.
            box_.typewriterCount = std::max(box_.typewriterCount, double(box_.walkIndex - box_.skippedBytes));
        } else if (draw_ && box_.walkIndex > int64_t(box_.typewriterCount) + box_.skippedBytes) {
            return;
        }
        // This stop and the next also hold in a measuring walk, unlike the typewriter limit above.
        if (box_.keyWait && box_.keyWaitPos < box_.walkIndex) return;
        if (box_.shortPauseFrames > 0 && box_.shortPausePos < box_.walkIndex) return;
        const char c = text[at];
        if (c == kCodeLead) {
            if (!Code(at)) return;
        } else if (c == '\n') {
            LineFeed();
        } else if (c != '\r') {
            Ordinary(text.substr(at, size_t(box_.walkIndex) - at));
        }
    }
}

}  // namespace

void TextBox::RenderTextBox(bool draw, double scaleX, double scaleY) {
    // With nothing wanted, the box keeps its last text and metrics untouched.
    if (pendingText.empty()) return;
    if (pendingText != takenText) ResetTextBox();
    MessageColorTable();
    // Each walk starts from the same state, so codes take effect again in order. The reveal count
    // and pause positions are left alone; clearing them here would restart the text every frame.
    walkIndex = colour = fontIndex = edge = penX = penY = lineIndex = skippedBytes = 0;
    fontSize = MapFontSize(GetSystemVariable(8));
    Walk(*this, draw, scaleX, scaleY).Run();
}

}  // namespace vorn
