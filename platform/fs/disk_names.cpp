#include <cstdio>

#include "platform/fs/fs.h"
#include "platform/text/text.h"

namespace vorn::fs {
namespace {

constexpr char kEscape = '|';

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

int HexValue(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

void AppendEscaped(std::string& out, unsigned char byte) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", byte);
    out += kEscape;
    out += hex;
}

// Below 0x20: what Windows takes into no name (DEL it does).
bool IsControl(unsigned char c) { return c < 0x20; }

// Bytes a name may hold on disk that would read as something else in a
// program path or a text that names it: the escape itself, the Windows
// separator, and a control byte (a line feed would end a box's line).
bool NeedsEscape(char c) { return c == kEscape || c == '\\' || IsControl(static_cast<unsigned char>(c)); }

// A byte that CP932 text can hold without any character taking it: the
// half-width katakana are characters of their own.
bool MayStandAlone(unsigned char c) { return c >= 0x80 && !(c >= 0xA1 && c <= 0xDF); }

// The CP932 form of a disk name: what CP932 spells as itself, every other
// byte as an escape; with `bare`, bytes that may stand alone in CP932 are
// kept as they are instead (whether they read back so is for the caller to
// check).
std::string Spelled(std::string_view disk, bool bare) {
    std::string out;
    for (size_t i = 0; i < disk.size();) {
        const size_t n = text::Utf8CharAt(disk, i);
        const std::string_view one = disk.substr(i, n ? n : 1);
        i += one.size();
        if (n == 1 && !NeedsEscape(one[0])) {
            out += one;
            continue;
        }
        if (n > 1) {
            // Kept only when it comes back as the same bytes: several
            // characters share some CP932 codes.
            bool ok = false;
            std::string cp932 = text::Utf8ToCp932(one, &ok);
            if (ok && text::Cp932ToUtf8(cp932) == one) {
                out += cp932;
                continue;
            }
        }
        bool alone = bare;
        for (char c : one) alone = alone && MayStandAlone(static_cast<unsigned char>(c));
        if (alone) {
            out += one;
        } else {
            for (char c : one) AppendEscaped(out, static_cast<unsigned char>(c));
        }
    }
    return out;
}

// The byte an escape at text[at] stands for when DiskToCp932 writes it so,
// else -1: ASCII other than '|' and '\\' always stands as itself.
int EscapedByte(std::string_view text, size_t at) {
    if (text[at] != kEscape || at + 2 >= text.size() || !IsHexDigit(text[at + 1]) || !IsHexDigit(text[at + 2]))
        return -1;
    const int byte = HexValue(text[at + 1]) * 16 + HexValue(text[at + 2]);
    return byte >= 0x80 || NeedsEscape(static_cast<char>(byte)) ? byte : -1;
}

// Whether a program path reads CP932 text as one component of its own: a
// lead byte kept alone pairs with whatever trail byte follows it there (the
// first byte of the next character, or a separator joined after it), which
// can leave a 0x5C that ended a character standing as a separator.
bool StaysOneComponent(const std::string& cp932) {
    const ParsedPath parsed = ParseWindowsPath(cp932 + "\\x");
    return parsed.parts.size() == 2 && parsed.parts[0] == cp932;
}

}  // namespace

std::string DiskToCp932(std::string_view disk) {
    bool whole = true;
    for (char c : disk) whole = whole && !NeedsEscape(c);
    if (whole) {
        bool ok = false;
        std::string cp932 = text::Utf8ToCp932(disk, &ok);
        if (ok && text::Cp932ToUtf8(cp932) == disk) return cp932;
    }
    // A name the game made from bytes no character has (a lead byte without
    // its trail) comes back as those bytes, so the game finds its own name
    // in a listing; anything else that would not read back is escaped.
    std::string bare = Spelled(disk, true);
    if (StaysOneComponent(bare) && Cp932ToDisk(bare) == disk) return bare;
    return Spelled(disk, false);
}

std::string Cp932ToDisk(std::string_view cp932) {
    std::string out, run;
    auto flush = [&] {
        out += text::Cp932ToUtf8(run);
        run.clear();
    };
    for (size_t i = 0; i < cp932.size();) {
        const unsigned char c = cp932[i];
        const size_t n = text::Cp932CharAt(cp932, i);
        if (c == kEscape && i + 2 < cp932.size() && IsHexDigit(cp932[i + 1]) && IsHexDigit(cp932[i + 2])) {
            flush();
            out += static_cast<char>(HexValue(cp932[i + 1]) * 16 + HexValue(cp932[i + 2]));
            i += 3;
        } else if (n > 0) {
            run.append(cp932.substr(i, n));
            i += n;
        } else {
            // No character: the byte itself, so that names differing in it
            // stay apart on disk. The byte after a lead byte is read again
            // on its own: a half-width katakana there stays a character, and
            // no run of such bytes spells a character CP932 has.
            flush();
            out += static_cast<char>(c);
            ++i;
        }
    }
    flush();
    return out;
}

std::string ShownPath(std::string_view cp932) {
    std::string slashed(cp932);
    for (size_t i = 0; i < slashed.size(); i += text::CharSize(slashed, i))
        if (slashed[i] == '\\') slashed[i] = '/';
    return text::PrintableUtf8Line(Cp932ToDisk(slashed));
}

std::string TextWithDiskNames(std::string_view cp932) {
    std::string out;
    size_t plain = 0;  // where the text not yet converted starts
    // Stepped as Cp932ToDisk steps, so an escape is found where it reads one.
    for (size_t i = 0; i < cp932.size();) {
        const int byte = EscapedByte(cp932, i);
        if (byte < 0) {
            const size_t n = text::Cp932CharAt(cp932, i);
            i += n ? n : 1;
            continue;
        }
        out += text::Cp932ToUtf8(cp932.substr(plain, i - plain));
        out += IsControl(static_cast<unsigned char>(byte)) ? '?' : static_cast<char>(byte);
        i += 3;
        plain = i;
    }
    return out + text::Cp932ToUtf8(cp932.substr(plain));
}

}  // namespace vorn::fs
