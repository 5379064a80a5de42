// Strings drawn with a font handle onto software images: the draw target of
// the front end, a graph's software image or any MemImg. Strings that blend
// or have edges are rendered into the font's text surface first and blended
// from there.
#pragma once

#include <cstdint>

#include "media/image/mem_img.h"

namespace vorn {

// 0 or -1 (bad handle, target not a 565 or 32-bit software image).
int DrawStringSoftware(MemImg* target, int x, int y, const char* text, uint32_t colour, int handle,
                       uint32_t edgeColour, int vertical);
// Scaled by rateX and rateY: the font's text surface stretched by
// DrawExtendGraphSoftware within the text's enlarged rectangle (3 pixels
// more each way). target NULL: the graphics layer's draw target, through its
// bracket on surfaces. Rates that are not positive draw nothing.
int DrawExtendStringSoftware(MemImg* target, int x, int y, double rateX, double rateY,
                             const char* text, uint32_t colour, int handle, uint32_t edgeColour,
                             int vertical);

// On the front end's draw target (FontHost::drawTarget; -1 without one).
int DrawStringToHandleBody(int x, int y, const char* text, uint32_t colour, int handle,
                           uint32_t edgeColour, int vertical);
int DrawExtendStringToHandleBody(int x, int y, double xScale, double yScale, const char* text,
                                 uint32_t colour, int handle, uint32_t edgeColour, int vertical);
int DrawStringBody(int x, int y, const char* text, uint32_t colour, uint32_t edgeColour);

// On a graph's software image; -1 for a bad graph or one without one.
int DrawStringToGraphBody(int graph, int x, int y, const char* text, uint32_t colour, int handle,
                          uint32_t edgeColour, int vertical);

}  // namespace vorn
