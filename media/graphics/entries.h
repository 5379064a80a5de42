// The public entries of graphs.
#pragma once

#include <cstddef>

namespace vorn {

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

}  // namespace vorn
