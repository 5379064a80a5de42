/*
 * Wraps C library calls and adds routines for cases those do not cover: double-byte text, numbers
 * beyond the int range, 128-bit arithmetic and rectangles. The functions keep no state between
 * calls and need no set order. The text scanners step over a double-byte character as a pair and
 * stop at a lead byte that stands right before the terminator. The comparisons answer only equal
 * or different, so they cannot be used for sorting.
 */
#include "media/base/util.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <ctime>
#include <utility>

#include "platform/text/text.h"

namespace vorn {

char* StringCopy(char* destination, const char* source) {
    return std::strcpy(destination, source);
}

char* StringConcat(char* destination, const char* source) {
    return std::strcat(destination, source);
}

const char* StringFindChar(const char* text, int c) {
    // A trail byte can have the value of an ASCII character such as the backslash, so pairs are
    // skipped whole. The terminator is never matched: searching for 0 gives nullptr, unlike
    // strchr.
    for (const char* p = text; *p; ++p) {
        if (text::IsLeadByte(static_cast<unsigned char>(*p))) {
            if (!p[1]) break;
            ++p;
            continue;
        }
        if (static_cast<unsigned char>(*p) == static_cast<unsigned char>(c)) return p;
    }
    return nullptr;
}

int StringCompare(const char* a, const char* b) { return std::strcmp(a, b) == 0 ? 0 : 1; }

int StringToUpper(char* text) {
    for (char* p = text; *p; ++p) {
        unsigned char c = *p;
        // A trail byte may lie in the a-z range, and changing it would turn the character into
        // another one.
        if (text::IsLeadByte(c)) {
            if (!p[1]) break;
            ++p;
            continue;
        }
        if (c >= 'a' && c <= 'z') *p = char(c - 32);
    }
    return 0;
}

int StringCompareN(const char* a, const char* b, size_t count) {
    // memcmp does not stop at a terminator, so both texts need count readable bytes.
    return std::memcmp(a, b, count) == 0 ? 0 : 1;
}

void* MemoryFill(void* destination, int value, size_t length) {
    return std::memset(destination, value, length);
}

int MemoryCompare(const void* a, const void* b, size_t length) {
    return std::memcmp(a, b, length) == 0 ? 0 : 1;
}

void* MemoryMove(void* destination, const void* source, size_t length) {
    return std::memmove(destination, source, length);
}

void* MemoryMoveBytes(void* destination, const void* source, size_t length) {
    auto* d = static_cast<unsigned char*>(destination);
    auto* s = static_cast<const unsigned char*>(source);
    // For overlapping areas the copy must not overwrite source bytes it has yet to read: backwards
    // for a higher destination, forwards for a lower one.
    if (d > s) {
        for (size_t i = length; i > 0; --i) d[i - 1] = s[i - 1];
    } else {
        for (size_t i = 0; i < length; ++i) d[i] = s[i];
    }
    return destination;
}

void SinCos(float angle, float* sine, float* cosine) {
    *sine = std::sin(angle);
    *cosine = std::cos(angle);
}

// INT_MIN has no positive counterpart in int and negating it would overflow, so it comes back
// unchanged.
int AbsInt(int value) { return value == INT_MIN ? INT_MIN : (value < 0 ? -value : value); }
float AbsFloat(float value) { return std::fabs(value); }

// The cast cuts off the fraction, so the bounds lie one beyond the int range and are exclusive:
// -2147483648.5 still fits. NaN fails both comparisons, which the negated test turns into INT_MIN.
int DoubleToInt(double value) {
    // The processor's "integer indefinite" value for what does not fit.
    if (!(value > -2147483649.0 && value < 2147483648.0)) return INT_MIN;
    return int(value);
}

int FloatToInt(float value) { return DoubleToInt(double(value)); }

int DoubleRectToInt(double left, double top, double right, double bottom, Rect* out) {
    out->left = DoubleToInt(left);
    out->top = DoubleToInt(top);
    out->right = DoubleToInt(right);
    out->bottom = DoubleToInt(bottom);
    return 0;
}

float SqrtFloat(float value) { return std::sqrt(value); }

int StringToInt(const char* text) {
    if (!text) return -1;
    const char* p = text;
    while (*p && *p != '-' && !(*p >= '0' && *p <= '9')) ++p;
    if (!*p) return -1;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    int64_t value = 0;
    // The negative side reaches one further, to 2147483648, so that INT_MIN can be read exactly.
    // Clamping after each digit also keeps value far inside the int64_t range.
    const int64_t limit = negative ? -int64_t(INT_MIN) : INT_MAX;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > limit) value = limit;  // saturate; later digits cannot bring it back
    }
    // A minus with no digit behind it gives 0, and "ab-12x" gives -12.
    return int(negative ? -value : value);
}

char* IntToString(int value, char* buffer, int radix) {
    if (radix < 2 || radix > 36) {
        buffer[0] = 0;
        return buffer;
    }
    if (value == 0) {
        buffer[0] = '0';
        buffer[1] = 0;
        return buffer;
    }
    char digits[33];
    int n = 0;
    // Negating in unsigned arithmetic is defined even for INT_MIN, whose magnitude is 2147483648.
    uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
    while (magnitude) {
        uint32_t d = magnitude % uint32_t(radix);
        // Digits come out lowest first and are reversed below: -26 in radix 16 collects a, then 1,
        // and yields "-1a".
        digits[n++] = char(d < 10 ? '0' + d : 'a' + d - 10);
        magnitude /= uint32_t(radix);
    }
    char* out = buffer;
    if (value < 0) *out++ = '-';
    while (n > 0) *out++ = digits[--n];
    *out = 0;
    return buffer;
}

void MulU64To128(uint64_t a, uint64_t b, U128* out) {
    unsigned __int128 r = static_cast<unsigned __int128>(a) * b;
    out->low = uint64_t(r);
    out->high = uint64_t(r >> 64);
}

int DivU128By64(const U128& dividend, uint64_t divisor, U128* out) {
    if (divisor == 0) {
        *out = U128{};
        return -1;
    }
    unsigned __int128 d = (static_cast<unsigned __int128>(dividend.high) << 64) | dividend.low;
    unsigned __int128 q = d / divisor;
    out->low = uint64_t(q);
    out->high = uint64_t(q >> 64);
    return 0;
}

namespace {
void FromTm(const std::tm& tm, DateTime* out) {
    out->year = tm.tm_year + 1900;
    out->month = tm.tm_mon + 1;
    out->day = tm.tm_mday;
    out->hour = tm.tm_hour;
    out->minute = tm.tm_min;
    out->second = tm.tm_sec;
}
}  // namespace

void GetDateTime(DateTime* out) {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    FromTm(tm, out);
}

void FileTimeToDate(uint64_t fileTime, DateTime* out) {
    constexpr int64_t kEpochDifference = 11644473600LL;  // 1601 to 1970 in seconds
    // The division drops fractions of a second; 116444736000000000 becomes 11644473600 seconds and
    // so time 0, the start of 1970 in UTC.
    std::time_t t = std::time_t(int64_t(fileTime / 10000000ULL) - kEpochDifference);
    std::tm tm{};
    localtime_r(&t, &tm);
    FromTm(tm, out);
}

int ClipRectangleBody(Rect* rect, const Rect* clip) {
    // An inverted rectangle is collapsed to zero size, not swapped as in NormalizeRect. One wholly
    // outside ends up empty on the clip's edge: left 120 and right 150 in a clip from 0 to 100
    // both become 100.
    if (rect->right < rect->left) rect->right = rect->left;
    if (rect->bottom < rect->top) rect->bottom = rect->top;
    auto clamp = [](int& v, int lo, int hi) {
        if (v > hi)
            v = hi;
        else if (v < lo)
            v = lo;
    };
    clamp(rect->bottom, clip->top, clip->bottom);
    clamp(rect->top, clip->top, clip->bottom);
    clamp(rect->right, clip->left, clip->right);
    clamp(rect->left, clip->left, clip->right);
    return 0;
}

int NormalizeRect(Rect* rect) {
    if (rect->left > rect->right) std::swap(rect->left, rect->right);
    if (rect->top > rect->bottom) std::swap(rect->top, rect->bottom);
    return 0;
}

int GetRectSize(const Rect* rect, int* width, int* height) {
    if (width) *width = rect->right - rect->left;
    if (height) *height = rect->bottom - rect->top;
    return 0;
}

int CheckDoubleByteChar(const char* p, int mode) {
    unsigned char c = static_cast<unsigned char>(*p);
    // A half-width katakana byte such as 0xB1 has the high bit set without being a lead byte, so
    // the two tests differ on it.
    if (mode == 2) return (c & 0x80) ? 1 : 0;
    return text::IsLeadByte(c) ? 1 : 0;
}

int FormatStringV(char* buffer, size_t size, const char* format, va_list args) {
    // The result is the length the full text needs, even when it was cut to size; FormatString
    // drops it and returns 0.
    return std::vsnprintf(buffer, size, format, args);
}

int FormatString(char* buffer, size_t size, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buffer, size, format, ap);
    va_end(ap);
    return 0;
}

int SeekStdioStream(FILE* file, long offset, int origin) {
    if (!file) return -1;
    return std::fseek(file, offset, origin);
}

}  // namespace vorn
