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

// The length of the well-formed UTF-8 sequence at `i`, 0 when the bytes there
// are none (a stray continuation, a cut sequence, a lead byte no sequence has).
size_t Utf8SequenceAt(std::string_view s, size_t i) {
    const unsigned char c = s[i];
    size_t n = c < 0x80 ? 1 : c >= 0xC2 && c < 0xE0 ? 2 : c >= 0xE0 && c < 0xF0 ? 3 : c >= 0xF0 && c < 0xF5 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    return n;
}

// Bytes a name may hold on disk that would read as something else in a
// program path: the escape itself and the Windows separator.
bool NeedsEscape(char c) { return c == kEscape || c == '\\'; }

}  // namespace

std::string DiskToCp932(std::string_view disk) {
    bool whole = true;
    for (char c : disk) whole = whole && !NeedsEscape(c);
    if (whole) {
        bool ok = false;
        std::string cp932 = text::Utf8ToCp932(disk, &ok);
        if (ok && text::Cp932ToUtf8(cp932) == disk) return cp932;
    }
    std::string out;
    for (size_t i = 0; i < disk.size();) {
        const size_t n = Utf8SequenceAt(disk, i);
        const std::string_view one = disk.substr(i, n ? n : 1);
        bool kept = false;
        if (n == 1 && !NeedsEscape(one[0])) {
            out += one;
            kept = true;
        } else if (n > 1) {
            // Kept only when it comes back as the same bytes: several
            // characters share some CP932 codes.
            bool ok = false;
            std::string cp932 = text::Utf8ToCp932(one, &ok);
            if (ok && text::Cp932ToUtf8(cp932) == one) {
                out += cp932;
                kept = true;
            }
        }
        if (!kept)
            for (char c : one) AppendEscaped(out, static_cast<unsigned char>(c));
        i += one.size();
    }
    return out;
}

std::string Cp932ToDisk(std::string_view cp932) {
    std::string out, run;
    auto flush = [&] {
        out += text::Cp932ToUtf8(run);
        run.clear();
    };
    for (size_t i = 0; i < cp932.size(); ++i) {
        const unsigned char c = cp932[i];
        if (text::CharSize(cp932, i) == 2) {
            run.append(cp932.substr(i, 2));
            ++i;
        } else if (c == kEscape && i + 2 < cp932.size() && IsHexDigit(cp932[i + 1]) && IsHexDigit(cp932[i + 2])) {
            flush();
            out += static_cast<char>(HexValue(cp932[i + 1]) * 16 + HexValue(cp932[i + 2]));
            i += 2;
        } else {
            run += static_cast<char>(c);
        }
    }
    flush();
    return out;
}

}  // namespace vorn::fs
