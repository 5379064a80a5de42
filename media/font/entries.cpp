/*
 * Passes the public font and text calls on to the Body functions that do the work. Each entry
 * hands its Body function and arguments to Locked and returns the result, so nothing is checked or
 * stored here. Only the formatted draw does work of its own first, building its text in a local
 * buffer.
 */
#include "media/font/entries.h"

#include <cstdarg>

#include "media/base/lock.h"
#include "media/base/util.h"
#include "media/font/font_data.h"
#include "media/font/string_core.h"
#include "media/font/string_draw.h"

namespace vorn {

int DrawString(int x, int y, const char* text, int colour, int edgeColour) {
    // The casts keep the bits of a colour, so an int of -1 arrives as 0xFFFFFFFF.
    return Locked(DrawStringBody, x, y, text, uint32_t(colour), uint32_t(edgeColour));
}

int DrawFormatString(int x, int y, int colour, const char* format, ...) {
    char buffer[2048];
    va_list args;
    va_start(args, format);
    // The text is built before Locked is entered, in a buffer on this call's own stack, with its
    // 2048 bytes passed as the limit. The edge colour is fixed at 0 below.
    FormatStringV(buffer, sizeof buffer, format, args);
    va_end(args);
    return Locked(DrawStringBody, x, y, static_cast<const char*>(buffer), uint32_t(colour),
                  uint32_t(0));
}

int DrawStringToHandle(int x, int y, const char* text, int colour, int fontHandle, int edgeColour,
                       int flag) {
    return Locked(DrawStringToHandleBody, x, y, text, uint32_t(colour), fontHandle,
                  uint32_t(edgeColour), flag);
}

int DrawExtendStringToHandle(int x, int y, double xScale, double yScale, const char* text,
                             int colour, int fontHandle, int edgeColour, int flag) {
    return Locked(DrawExtendStringToHandleBody, x, y, xScale, yScale, text, uint32_t(colour),
                  fontHandle, uint32_t(edgeColour), flag);
}

int EnumFontName(char* buffer, int limit, int option) {
    // With limit 0 nothing bounds the writes to buffer, so count with NULL first: 3 names need 3 *
    // 64 = 192 bytes.
    return Locked(EnumFontNameBody, buffer, limit, option);
}

int InitFontToHandle() {
    return Locked(InitFontToHandleBody);
}

int CreateFontToHandle(const char* faceName, int size, int thickness, int fontType, int charSet,
                       int edgeSize, int italic, int slot, int) {
    // The caller's last argument is dropped, and the Body function's check parameter gets -1
    // instead.
    return Locked(CreateFontToHandleBody, faceName, size, thickness, fontType, charSet, edgeSize,
                  italic, slot, -1);
}

int SetFontSize(int size) {
    return Locked(SetFontSizeBody, size);
}

int SetFontThickness(int thickness) {
    return Locked(SetFontThicknessBody, thickness);
}

int ChangeFont(const char* faceName, int charSet) {
    return Locked(ChangeFontBody, faceName, charSet);
}

int ChangeFontType(int fontType) {
    return Locked(ChangeFontTypeBody, fontType);
}

int GetDrawStringWidth(const char* text, int length, int flag) {
    return Locked(GetDrawStringWidthBody, text, length, flag);
}

int GetDrawStringWidthToHandle(const char* text, int length, int fontHandle, int flag) {
    return Locked(GetDrawStringWidthToHandleBody, text, length, fontHandle, flag);
}

}  // namespace vorn
