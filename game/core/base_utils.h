// Small shared helpers of the game core.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text/text.h"

namespace vorn {

enum SjisByteKind : int {
    kSjisSingle = 0,  // a single-byte character (or the end of the text)
    kSjisLead = 1,    // the first byte of a double-byte character
    kSjisTrail = 2,   // its second byte
};

// The kind of the byte at `index` of a Shift-JIS text, found by walking from
// the start: a trail byte that could also be a lead byte counts as a trail
// byte after a lead byte, and an invalid trail byte ends the pair. A NUL or
// the end of the text before `index`, or a negative index, gives kSjisSingle.
int GetSjisByteKind(std::string_view text, int index);

// One step of that walk: the kind of byte `c` after a byte of kind `before`
// (not a NUL, which ends the walk).
constexpr int NextSjisByteKind(int before, unsigned char c) {
    if (before != kSjisLead && text::IsLeadByte(c)) return kSjisLead;
    if (before == kSjisLead && text::IsTrailByte(c)) return kSjisTrail;
    return kSjisSingle;
}

// Whether an ID lies in the range from `first` to `last`, both included: the
// form in which the ranges of the variable-ID space are written.
inline bool InIdRange(int32_t id, int32_t first, int32_t last) { return id >= first && id <= last; }

// The decimal form of a signed integer.
std::string IntToText(int32_t value);

// printf-style formatting into a string of any length.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The folder part of a program file's path, with every separator turned into
// a backslash and a backslash at the end ("/opt/game/player" gives
// "\opt\game\"). CP932 in and out.
std::string ProgramFolderOf(std::string_view programFile);

// The running program's folder in that form (CP932).
std::string GetProgramFolder();

}  // namespace vorn
