// The public entries of graphs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "media/base/util.h"

namespace vorn {

// The most graphs that live at once: making one more ends the program.
inline constexpr int kMaxGraphCount = 32768;

// notUse3DFlag 0 asks for textures when the screen draws through OpenGL.
int MakeGraph(int width, int height, int notUse3DFlag);
// Image file with its "_a" alpha file, else a movie. Handle or -1.
int LoadGraph(const char* fileName);
// A graph that holds a blend image.
int LoadAlphaTextureGraph(const char* fileName);
int CreateGraphFromMem(const void* image, size_t size, const void* alphaImage, size_t alphaSize,
                       int textureRequest, int reverseFlag);
int DerivationGraph(int x, int y, int width, int height, int graphHandle);
// logFlag: the graph's file name goes to the log.
int DeleteGraph(int graphHandle, int logFlag);
int InitGraph(int logFlag);
int GetGraphNum();
// -2 and -4 give the screen's size.
int GetGraphSize(int graphHandle, int* width, int* height);
int FillGraph(int graphHandle, int red, int green, int blue, int alpha);
// New graphs are draw targets (flag 1).
int SetDrawValidGraphCreateFlag(int flag);

// --- the draw state and drawing ---

// -2 back screen, -4 front screen, or a graph made as a draw target.
int SetDrawScreen(int target);
int GetDrawScreen();
// Right and bottom exclusive; corners in any order, clamped to the target.
int SetDrawArea(int x1, int y1, int x2, int y2);
int GetDrawArea(Rect* out);
// 0 nearest, 1 bilinear.
int SetDrawMode(int mode);
int GetDrawMode();
// 0 none, 1 alpha, 2 add, 3 subtract, 4 multiply; parameter 0..255.
int SetDrawBlendMode(int mode, int param);
int GetDrawBlendMode(int* mode, int* param);
// graph -1: none.
int SetBlendGraph(int graph, int borderParam, int borderRange);
int SetDrawBright(int red, int green, int blue);
int GetDrawBright(int* red, int* green, int* blue);
int SetTransColor(int red, int green, int blue);
int GetTransColor(int* red, int* green, int* blue);
int SetUse3DFlag(int flag);
int GetScreenState(int* width, int* height, int* depth);
int ClearDrawScreen();
// Copies that rectangle of the draw target into the graph.
int GetDrawScreenGraph(int x1, int y1, int x2, int y2, int graph);

int DrawGraph(int x, int y, int graph, int trans);
int DrawExtendGraph(int x1, int y1, int x2, int y2, int graph, int trans);
int DrawRotaGraph(int x, int y, double scale, double angle, int graph, int trans, int turn);
int DrawModiGraph(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int graph,
                  int trans);
int DrawTurnGraph(int x, int y, int graph, int trans);
int DrawRectGraph(int x, int y, int srcX, int srcY, int width, int height, int graph, int trans,
                  int turn);
int DrawRectExtendGraph(int x1, int y1, int x2, int y2, int srcX, int srcY, int srcWidth,
                        int srcHeight, int graph, int trans);
int DrawBlendGraph(int x, int y, int graph, int trans, int blendGraph, int borderParam,
                   int borderRange);
// colour: a colour code of the screen (GetColor).
int DrawBox(int x1, int y1, int x2, int y2, int colour, int fill);

// NULL: reload every graph from its file.
int SetRestoreGraphCallback(void (*callback)());
int ReloadFileGraphAll();

}  // namespace vorn
