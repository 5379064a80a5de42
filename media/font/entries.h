// The public entries of fonts and text.
#pragma once

namespace vorn {

// Draws with the default font on the current draw target.
int DrawString(int x, int y, const char* text, int colour, int edgeColour);
int DrawFormatString(int x, int y, int colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// flag: vertical text (the game passes 0).
int DrawStringToHandle(int x, int y, const char* text, int colour, int fontHandle, int edgeColour,
                       int flag);
int DrawExtendStringToHandle(int x, int y, double xScale, double yScale, const char* text,
                             int colour, int fontHandle, int edgeColour, int flag);
// 64-byte name slots (NULL: count only), at most limit names (0: no limit);
// option 0 every face but the vertical ones, 1 the Japanese TrueType faces.
int EnumFontName(char* buffer, int limit, int option);
int InitFontToHandle();
// slot -1: the first free; flag unused.
int CreateFontToHandle(const char* faceName, int size, int thickness, int fontType, int charSet,
                       int edgeSize, int italic, int slot, int flag);
int SetFontSize(int size);
int SetFontThickness(int thickness);
int ChangeFont(const char* faceName, int charSet);
int ChangeFontType(int fontType);
// length -1: the whole text; flag: vertical text.
int GetDrawStringWidth(const char* text, int length, int flag);
int GetDrawStringWidthToHandle(const char* text, int length, int fontHandle, int flag);

}  // namespace vorn
