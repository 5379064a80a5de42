// The software renderer: draws one MemImg onto another pixel by pixel under
// the draw state (draw area, blend mode and parameter, bright colour, blend
// graph), bit for bit as the pictures of the hardware-less mode expect.
// Nothing here takes the library lock; the graphics layer calls in under it.
#pragma once

#include <cstdint>

#include "media/base/util.h"
#include "media/image/mem_img.h"

namespace vorn {

// Blend modes the renderer draws; any other value draws nothing.
enum : int {
    kBlendNone = 0,
    kBlendAlpha = 1,
    kBlendAdd = 2,
    kBlendSub = 3,
    kBlendMul = 4,
};

// What the renderer reads of the graphics layer's draw state, taken once at
// the start of each drawing call. The graphics layer keeps the one instance
// of SoftRenderDrawState() up to date; tests and benchmarks may pass their
// own to the drawing functions.
struct SoftDrawState {
    // The clip rectangle, right and bottom exclusive. It is clipped to the
    // destination before use, so the default reaches every pixel.
    Rect DrawArea{0, 0, INT32_MAX, INT32_MAX};
    int32_t BlendMode = kBlendNone;  // read as unsigned: 0..4 draw
    int32_t BlendParam = 0;          // 0..255; values outside are clamped
    uint32_t Bright = 0xFFFFFF;      // 0x00RRGGBB; white when the low 24 bits are all ones
    // Taken from CheckMmxSupport() by InitSoftRenderer. Selects the
    // byte-saturating whole-pixel add and subtract instead of the packed ones;
    // the two give different pixels and both are kept.
    int32_t MmxFlag = 1;
    // Coverage 0..255 of each blend-graph byte; see BuildBlendGraphBorderTable.
    uint8_t BlendGraphBorder[256] = {};
    SoftDrawState();
};

// The renderer's own draw state, fed by the graphics layer.
SoftDrawState& SoftRenderDrawState();

// The lookup tables built once at screen start-up.
struct SoftRenderTables {
    // [a][b] = floor(a * b / 255).
    int32_t Mul[256][256];
    // [a][255 + d] = a * d / 255 truncated toward zero, d from -255 to 255;
    // entry 511 of each row is 0.
    int32_t SignedMul[256][512];
    // [k][s][d] = floor((s * k + d * (63 - k)) / 63), k, s, d in 0..63.
    uint8_t Blend6[64][64][64];
};
void BuildSoftRenderTables(SoftRenderTables* tables);
// The shared tables, built on first use.
const SoftRenderTables& GetSoftRenderTables();

// Entry i of the coverage table of a blend graph set with border parameter
// and border range (each clamped to 0..255): with r1 = range + 1 and
// a = floor((floor(65536 / r1) + 256) * param / 256), floor(256 * i / r1) +
// 256 - a clamped to 0..255. Parameter 128 with range 255 maps i to i.
void BuildBlendGraphBorderTable(uint8_t table[256], int borderParam, int borderRange);

// Screen start-up: builds the tables and takes the MMX flag from
// CheckMmxSupport() into SoftRenderDrawState().
void InitSoftRenderer();

// Results of the drawing functions on a MemImg.
enum : int {
    kDrawDone = 0,      // drawn, or nothing to draw by the rules (see DrawMemImg)
    kDrawRefused = -1,  // the destination is left untouched
};

// Draws all of source unscaled with its top-left pixel at (x, y) of dest,
// clipped to the draw area and to dest, under state (or
// SoftRenderDrawState()). trans: any nonzero value turns on transparency (the
// colour key of a colour source, the index key of a palette source, alpha 0
// of a source with alpha channel). blendGraph: NULL, or a one-byte image
// (format index kMemImgByte) aligned with the source's top-left pixel.
//
// kDrawDone also when the rules draw nothing: an empty clipped rectangle, a
// blend mode outside 0..4, modes 1 to 3 with parameter 0.
// kDrawRefused: an image record that is not valid (NULL, wrong magic, no
// pixels or format, a pitch shorter than a row, bytes per pixel that do not
// match its format index and flags), source and dest of different format
// index, a dest with palette or alpha channel, single-value images (only
// 32-bit and 565 images are drawn), a palette
// source without palette, a blend graph that is not a valid one-byte image or
// does not cover the part of the source drawn.
//
// Reentrant: palette entries are read from the source's own 256-entry
// palette, so an index at or above PaletteColorCount gives that entry.
int DrawMemImg(MemImg* dest, const MemImg* source, int x, int y, int trans,
               const MemImg* blendGraph);
int DrawMemImg(const SoftDrawState& state, MemImg* dest, const MemImg* source, int x, int y,
               int trans, const MemImg* blendGraph);

// Draws all of source stretched or shrunk into rect of dest: its corners
// (left, top) and (right, bottom) as given, mirrored on an axis whose first
// coordinate is the greater, the far edges exclusive. Each destination pixel
// shows the source pixel under its left (top) edge, clipped or not, so
// clipping to the draw area never moves the picture. The same draw state,
// trans flag and blend graph (covering the whole source) as DrawMemImg; a
// rect of the source's own size, not mirrored, is drawn by DrawMemImg.
//
// kDrawDone also when nothing is drawn by the rules: an empty rect, an empty
// source, an empty clipped rect, a state that draws nothing.
// kDrawRefused: the records DrawMemImg refuses (at every size), no rect, a
// rect less than 1/65536 of the source on either axis (its 16.16 step
// would be 0; any larger size draws), a blend graph smaller than the source.
//
// Reentrant, like DrawMemImg.
int DrawMemImgExtend(MemImg* dest, const MemImg* source, const Rect* rect, int trans,
                     const MemImg* blendGraph);
int DrawMemImgExtend(const SoftDrawState& state, MemImg* dest, const MemImg* source,
                     const Rect* rect, int trans, const MemImg* blendGraph);

// Instruction sets of the kernels: plain C++, SSE2, AVX2.
enum : int { kBlitPlain = 0, kBlitSse2 = 1, kBlitAvx2 = 2 };
// The best level this processor runs.
int GetBlitMaxLevel();
// For tests and benchmarks: use the kernels of `level` (lowered to the best
// available). All levels give the same pixels. Returns the level in force.
int SetBlitLevel(int level);
int GetBlitLevel();

}  // namespace vorn
