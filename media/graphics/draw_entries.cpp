/*
 * The drawing functions that callers use, each passing a body function and its arguments to Locked
 * and returning the result. No argument is checked or changed on this level, so ranges, handles
 * and null pointers are the bodies' concern. Three small adapters stand between an entry and its
 * body where the argument types are settled first. An entry that called its body directly would
 * leave the path the others share.
 */
#include "media/base/lock.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/entries.h"

namespace vorn {
namespace {

// Takes whole pixel positions as the public entry does and leaves any conversion to the call of
// the body, so Locked receives a function whose parameters match the entry's.
int DrawRotaGraphInt(int x, int y, double scale, double angle, int graph, int trans, int turn) {
    return DrawRotaGraphBody(x, y, scale, angle, graph, trans, turn);
}

int DrawModiGraphInt(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int graph,
                     int trans) {
    // The body works with float corners. A float holds whole numbers exactly up to 16777216, so
    // pixel positions within that range lose nothing here.
    return DrawModiGraphBody(float(x1), float(y1), float(x2), float(y2), float(x3), float(y3),
                             float(x4), float(y4), graph, trans);
}

int DrawBoxInt(int x1, int y1, int x2, int y2, int colour, int fill) {
    // The cast keeps the bits of the colour: -1 arrives as 0xFFFFFFFF.
    return DrawBoxBody(x1, y1, x2, y2, uint32_t(colour), fill);
}

}  // namespace

int SetDrawScreen(int target) {
    return Locked(SetDrawScreenBody, target);
}
int GetDrawScreen() {
    return Locked(GetDrawScreenBody);
}
int SetDrawArea(int x1, int y1, int x2, int y2) {
    return Locked(SetDrawAreaBody, x1, y1, x2, y2);
}
int GetDrawArea(Rect* out) {
    // The pointer goes on as it came, as in the other getters with output arguments.
    return Locked(GetDrawAreaBody, out);
}
int SetDrawMode(int mode) {
    return Locked(SetDrawModeBody, mode);
}
int GetDrawMode() {
    return Locked(GetDrawModeBody);
}
int SetDrawBlendMode(int mode, int param) {
    return Locked(SetDrawBlendModeBody, mode, param);
}
int GetDrawBlendMode(int* mode, int* param) {
    return Locked(GetDrawBlendModeBody, mode, param);
}
int SetBlendGraph(int graph, int borderParam, int borderRange) {
    return Locked(SetBlendGraphBody, graph, borderParam, borderRange);
}
int SetDrawBright(int red, int green, int blue) {
    return Locked(SetDrawBrightBody, red, green, blue);
}
int GetDrawBright(int* red, int* green, int* blue) {
    return Locked(GetDrawBrightBody, red, green, blue);
}
int SetTransColor(int red, int green, int blue) {
    return Locked(SetTransColorBody, red, green, blue);
}
int GetTransColor(int* red, int* green, int* blue) {
    return Locked(GetTransColorBody, red, green, blue);
}
int SetUse3DFlag(int flag) {
    return Locked(SetUse3DFlagBody, flag);
}
int GetScreenState(int* width, int* height, int* depth) {
    return Locked(GetScreenStateBody, width, height, depth);
}
int ClearDrawScreen() {
    return Locked(ClearDrawScreenBody);
}
int GetDrawScreenGraph(int x1, int y1, int x2, int y2, int graph) {
    // The last argument is fixed at 0, so callers of this entry cannot choose it.
    return Locked(GetDrawScreenGraphBody, x1, y1, x2, y2, graph, 0);
}

int DrawGraph(int x, int y, int graph, int trans) {
    return Locked(DrawGraphBody, x, y, graph, trans);
}
int DrawExtendGraph(int x1, int y1, int x2, int y2, int graph, int trans) {
    return Locked(DrawExtendGraphBody, x1, y1, x2, y2, graph, trans);
}
int DrawRotaGraph(int x, int y, double scale, double angle, int graph, int trans, int turn) {
    // Goes through the adapter above, as DrawModiGraph and DrawBox do; the other entries name
    // their body directly.
    return Locked(DrawRotaGraphInt, x, y, scale, angle, graph, trans, turn);
}
int DrawModiGraph(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int graph,
                  int trans) {
    return Locked(DrawModiGraphInt, x1, y1, x2, y2, x3, y3, x4, y4, graph, trans);
}
int DrawTurnGraph(int x, int y, int graph, int trans) {
    return Locked(DrawTurnGraphBody, x, y, graph, trans);
}
int DrawRectGraph(int x, int y, int srcX, int srcY, int width, int height, int graph, int trans,
                  int turn) {
    return Locked(DrawRectGraphBody, x, y, srcX, srcY, width, height, graph, trans, turn);
}
int DrawRectExtendGraph(int x1, int y1, int x2, int y2, int srcX, int srcY, int srcWidth,
                        int srcHeight, int graph, int trans) {
    return Locked(DrawRectExtendGraphBody, x1, y1, x2, y2, srcX, srcY, srcWidth, srcHeight, graph,
                  trans);
}
int DrawBlendGraph(int x, int y, int graph, int trans, int blendGraph, int borderParam,
                   int borderRange) {
    // The blend graph and its border values come with the call here, while SetBlendGraph hands the
    // same three to a body of its own.
    return Locked(DrawBlendGraphBody, x, y, graph, trans, blendGraph, borderParam, borderRange);
}
int DrawBox(int x1, int y1, int x2, int y2, int colour, int fill) {
    return Locked(DrawBoxInt, x1, y1, x2, y2, colour, fill);
}

int SetRestoreGraphCallback(void (*callback)()) {
    return Locked(SetRestoreGraphCallbackBody, callback);
}
int ReloadFileGraphAll() {
    return Locked(ReloadFileGraphAllBody);
}

}  // namespace vorn
