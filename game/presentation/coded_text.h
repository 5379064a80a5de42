// The coded text: Shift-JIS text in which every formatting instruction is a
// short code sequence: the byte 0x01, a code byte and up to two argument
// bytes. One-byte arguments mostly carry an offset of 14 and two-byte values
// are stored high byte first, each byte offset by 14, so that neither a NUL
// nor a carriage return is needed for the common values. The expansion
// writes sequences only through the encoders here and every reader walks
// them through ReadCodeSequence, which never reads past the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorn {

inline constexpr char kCodeLead = 0x01;
inline constexpr int kCodeArgumentOffset = 14;

enum TextCode : uint8_t {
    kCodeBackslash = 0x01,
    kCodeColour = 0x02,
    kCodeFontSize = 0x03,
    kCodeLineHeight = 0x04,
    kCodeEdgeOn = 0x05,
    kCodeEdgeOff = 0x06,
    kCodeLetterSpacing = 0x07,
    kCodeRuby = 0x09,
    kCodeShowAll = 0x0A,
    kCodeTypewriter = 0x0B,
    kCodeSpeed = 0x0C,
    kCodeShortPause = 0x0E,
    kCodeKeyWait = 0x0F,
    kCodeCloseWithoutKey = 0x10,
    kCodeFontIndex = 0x11,
    kCodeLineSpacing = 0x12,
    kCodeAlignLeft = 0x13,
    kCodeAlignCentre = 0x14,
    kCodeAlignRight = 0x15,
    kCodeIcon = 0x16,
};

// 0, 1 or 2: the argument bytes behind a code byte.
int CodeArgumentBytes(uint8_t code);

// The sequence of an argument-less code.
std::string EncodeCode(uint8_t code);
// A code with one argument byte, stored as given.
std::string EncodeByteCode(uint8_t code, uint8_t stored);
// A code with a two-byte value (taken modulo 65536).
std::string EncodeWordCode(uint8_t code, uint32_t value);

// The two bytes of a value and back again.
void EncodeWord(uint32_t value, uint8_t& hi, uint8_t& lo);
uint16_t DecodeWord(uint8_t hi, uint8_t lo);

// The stored argument of each code for the number written in its escape.
uint8_t StoredColour(int32_t n);         // n + 14, clamped to 14..214
uint8_t StoredSize(int32_t n);           // n + 14, clamped to 15..254 (font size, line height)
uint8_t StoredLetterSpacing(int32_t n);  // the low byte; 0 stored as 255, 13 as 12
uint8_t StoredFontIndex(int32_t n);      // the low byte
uint16_t StoredSpeed(int32_t n);         // at most 60000; 65535 for n <= 0
uint16_t StoredLineSpacing(int32_t n);   // n + 32000, at most 60000; 65535 when that is <= 0
uint16_t StoredIcon(int32_t n);          // clamped to 0..999

struct CodeSequence {
    uint8_t code = 0;
    uint8_t args[2] = {0, 0};
    int argCount = 0;     // argument bytes present
    size_t length = 0;    // bytes of the sequence present, lead byte included
    bool complete = false;  // false: the text ends before the code or its arguments
};

// The sequence that starts at text[at], which must be the lead byte 0x01.
CodeSequence ReadCodeSequence(std::string_view text, size_t at);

// The index of the next character: two bytes for a Shift-JIS lead byte
// followed by a non-NUL byte, else one; never beyond the end.
size_t SjisNext(std::string_view text, size_t at);

}  // namespace vorn
