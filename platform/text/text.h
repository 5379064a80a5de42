// Code page 932 (Shift-JIS) text at the platform boundary.
#pragma once

#include <string>
#include <string_view>

namespace vorn::text {

// Converts CP932 bytes to UTF-8. Bytes that are not valid CP932 become U+FFFD,
// so a damaged name still yields a printable text: a pair without a form as
// one, a lead byte without a trail byte alone (the byte after it is read on
// its own).
std::string Cp932ToUtf8(std::string_view cp932);

// Converts UTF-8 to CP932. Characters without a CP932 form become '?'.
// Returns false in *ok (when given) if anything was replaced.
std::string Utf8ToCp932(std::string_view utf8, bool* ok = nullptr);

// Converts UTF-8 to CP932 leaving out every character without a CP932 form,
// whole: typed text must not gain characters nobody typed.
std::string Utf8ToCp932Dropping(std::string_view utf8);

// Text as one line for a terminal: every control byte (below 0x20, and DEL)
// as '?', so that a name from a game folder never steers it. Good for UTF-8
// and CP932 alike: no character of either holds such a byte.
std::string PrintableLine(std::string_view text);

// UTF-8 text as PrintableLine shows it, and each C1 control (U+0080-U+009F)
// as '?' too: a UTF-8 terminal obeys one as it would the byte, and an 8-bit
// terminal obeys a byte 0x80-0x9F outside a UTF-8 character (a name in
// another encoding may hold one). Other bytes outside UTF-8 stay as they are,
// the letters of such a name. Not for CP932 text, where the bytes of a C1
// control in UTF-8 begin real characters.
std::string PrintableUtf8Line(std::string_view utf8);

// UTF-8 text for a window or a UTF-8 file, which take only well-formed text:
// each byte outside a well-formed character as U+FFFD, and each C1 control
// as '?' (a file may be printed on a terminal). Other controls stay: they
// may end lines or indent them.
std::string WellFormedUtf8(std::string_view utf8);

// CP932 text as PrintableUtf8Line shows it, in UTF-8: how the player names what
// comes from a game's files on standard error, and the tools do on theirs.
std::string PrintableUtf8(std::string_view cp932);

// The system's own Japanese texts are written in UTF-8 in the source; this
// turns one into CP932 once and keeps it for the life of the process, so the
// returned pointer stays valid.
const char* Sjis(const char* utf8);

// True for a Shift-JIS lead byte (0x81-0x9F, 0xE0-0xFC).
constexpr bool IsLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// True for a byte that can follow a lead byte as its second (0x40-0xFC but 0x7F).
constexpr bool IsTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// The bytes of the CP932 character at text[at]: 2 for a lead byte with a
// trail byte after it, else 1. A lead byte without its trail stands alone, so
// the byte after it (a line feed, a '.', a '/') is never lost with it.
constexpr size_t CharSize(std::string_view text, size_t at) {
    return at + 1 < text.size() && IsLeadByte(static_cast<unsigned char>(text[at])) &&
                   IsTrailByte(static_cast<unsigned char>(text[at + 1]))
               ? 2
               : 1;
}

// The bytes of the CP932 character at text[at] when it has a Unicode form (1
// or 2); 0 when the byte there begins none: a lead byte without its trail, a
// pair no character has, 0x80, 0xA0 and 0xFD-0xFF.
size_t Cp932CharAt(std::string_view text, size_t at);

// The bytes of the well-formed UTF-8 character at text[at] (1 to 4); 0 when
// the bytes there are none: a stray continuation byte, a cut sequence, an
// overlong form, a surrogate or a byte no sequence begins with.
size_t Utf8CharAt(std::string_view text, size_t at);
// The code point of that character; 0 when there is none (or at the end).
char32_t Utf8CodePoint(std::string_view text, size_t at);

}  // namespace vorn::text
