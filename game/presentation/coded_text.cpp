/*
 * Writes and reads the code sequences embedded in Shift-JIS text. The Stored functions squeeze an
 * escape's number into the range its argument bytes can hold, and the Encode functions put lead
 * byte, code and arguments together. Readers go the other way through ReadCodeSequence and
 * DecodeWord, and step over ordinary characters with SjisNext. CodeArgumentBytes settles the
 * sequence length for readers, so a new code with arguments needs an entry there.
 */
#include "game/presentation/coded_text.h"

#include <algorithm>

#include "platform/text/text.h"

namespace vorn {

int CodeArgumentBytes(uint8_t code) {
    switch (code) {
        case kCodeColour:
        case kCodeFontSize:
        case kCodeLineHeight:
        case kCodeLetterSpacing:
        case kCodeFontIndex: return 1;
        case kCodeSpeed:
        case kCodeLineSpacing:
        case kCodeIcon: return 2;
        // Unknown codes count as having no arguments, so a reader steps over two bytes.
        default: return 0;
    }
}

std::string EncodeCode(uint8_t code) { return std::string{kCodeLead, char(code)}; }

std::string EncodeByteCode(uint8_t code, uint8_t stored) {
    return std::string{kCodeLead, char(code), char(stored)};
}

void EncodeWord(uint32_t value, uint8_t& hi, uint8_t& lo) {
    value &= 0xFFFF;
    // 300 splits into 1 and 44 and is stored as 15 and 58.
    hi = uint8_t((value / 256 + kCodeArgumentOffset) % 256);
    lo = uint8_t((value % 256 + kCodeArgumentOffset) % 256);
}

uint16_t DecodeWord(uint8_t hi, uint8_t lo) {
    // Adding 256 first undoes the wrap of large bytes: 245 is stored as 3, and 3 + 256 - 14 gives
    // 245 again.
    const unsigned h = (unsigned(hi) + 256 - kCodeArgumentOffset) % 256;
    const unsigned l = (unsigned(lo) + 256 - kCodeArgumentOffset) % 256;
    return uint16_t(h * 256 + l);
}

std::string EncodeWordCode(uint8_t code, uint32_t value) {
    uint8_t hi = 0, lo = 0;
    EncodeWord(value, hi, lo);
    return std::string{kCodeLead, char(code), char(hi), char(lo)};
}

uint8_t StoredColour(int32_t n) {
    // The sum is made in 64 bits so that a number near the int32 limit is clamped instead of
    // overflowing.
    return uint8_t(std::clamp<int64_t>(int64_t(n) + kCodeArgumentOffset, 14, 214));
}

uint8_t StoredSize(int32_t n) {
    return uint8_t(std::clamp<int64_t>(int64_t(n) + kCodeArgumentOffset, 15, 254));
}

uint8_t StoredLetterSpacing(int32_t n) {
    // Keeping the low byte turns 300 into 44 and -1 into 255, the same byte that stands for 0.
    const uint8_t b = uint8_t(uint32_t(n) & 0xFF);
    // Neither a NUL nor a carriage return stands in the text.
    if (b == 0) return 255;
    if (b == 13) return 12;
    return b;
}

uint8_t StoredFontIndex(int32_t n) { return uint8_t(uint32_t(n) & 0xFF); }

uint16_t StoredSpeed(int32_t n) { return n <= 0 ? 65535 : uint16_t(std::min<int32_t>(n, 60000)); }

uint16_t StoredLineSpacing(int32_t n) {
    const int64_t v = int64_t(n) + 32000;
    return v <= 0 ? 65535 : uint16_t(std::min<int64_t>(v, 60000));
}

uint16_t StoredIcon(int32_t n) { return uint16_t(std::clamp<int32_t>(n, 0, 999)); }

CodeSequence ReadCodeSequence(std::string_view text, size_t at) {
    CodeSequence s;
    if (at >= text.size()) return s;
    // Inside the text the length is at least 1, so a walker that adds it moves on even when the
    // sequence is cut off.
    s.length = 1;
    if (at + 1 >= text.size()) return s;
    s.code = uint8_t(text[at + 1]);
    s.length = 2;
    const int wanted = CodeArgumentBytes(s.code);
    for (int i = 0; i < wanted && at + 2 + size_t(i) < text.size(); ++i) {
        s.args[i] = uint8_t(text[at + 2 + size_t(i)]);
        ++s.argCount;
        ++s.length;
    }
    s.complete = s.argCount == wanted;
    return s;
}

size_t SjisNext(std::string_view text, size_t at) {
    if (at >= text.size()) return text.size();
    // A lead byte at the end or before a NUL counts as a single byte, so the step never skips the
    // NUL.
    if (text::IsLeadByte(uint8_t(text[at])) && at + 1 < text.size() && text[at + 1] != 0) return at + 2;
    return at + 1;
}

}  // namespace vorn
