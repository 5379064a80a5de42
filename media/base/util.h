// Small string, memory, number and rectangle helpers of the media library.
// None takes the library lock.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace vorn {

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Rect&) const = default;
};

struct U128 {
    uint64_t low = 0, high = 0;
    bool operator==(const U128&) const = default;
};

struct DateTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

char* StringCopy(char* destination, const char* source);
char* StringConcat(char* destination, const char* source);
// First single-byte `c` outside double-byte characters, or NULL.
const char* StringFindChar(const char* text, int c);
int StringCompare(const char* a, const char* b);  // 0 equal, 1 not
int StringToUpper(char* text);                     // a-z to A-Z, skipping double-byte characters
int StringCompareN(const char* a, const char* b, size_t count);

void* MemoryFill(void* destination, int value, size_t length);
int MemoryCompare(const void* a, const void* b, size_t length);
void* MemoryMove(void* destination, const void* source, size_t length);
void* MemoryMoveBytes(void* destination, const void* source, size_t length);

void SinCos(float angle, float* sine, float* cosine);
int AbsInt(int value);
float AbsFloat(float value);
// Toward zero; NaN and values outside the int range give INT_MIN.
int FloatToInt(float value);
int DoubleToInt(double value);
int DoubleRectToInt(double left, double top, double right, double bottom, Rect* out);
float SqrtFloat(float value);

// Skips to the first digit or '-', then reads an optional minus and decimal
// digits. No number: -1. Values beyond the int range saturate.
int StringToInt(const char* text);
// Digits of value in radix 2..36 (lowercase letters above 9) into buffer
// (34 bytes always suffice); an empty text for any other radix.
char* IntToString(int value, char* buffer, int radix);

void MulU64To128(uint64_t a, uint64_t b, U128* out);
// Quotient of dividend / divisor; -1 (and a zero quotient) for divisor 0.
int DivU128By64(const U128& dividend, uint64_t divisor, U128* out);

void GetDateTime(DateTime* out);
// fileTime: 100-ns intervals since 1601-01-01 UTC, shown in local time.
void FileTimeToDate(uint64_t fileTime, DateTime* out);

int ClipRectangleBody(Rect* rect, const Rect* clip);
int NormalizeRect(Rect* rect);
int GetRectSize(const Rect* rect, int* width, int* height);
// mode 2: 1 when the high bit is set; other modes: 1 for a Shift-JIS lead byte.
int CheckDoubleByteChar(const char* p, int mode);

int FormatStringV(char* buffer, size_t size, const char* format, va_list args);
int FormatString(char* buffer, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int SeekStdioStream(FILE* file, long offset, int origin);

}  // namespace vorn
