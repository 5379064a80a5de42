// Graphs made from images, image files and other graphs.
#pragma once

#include <cstddef>
#include <string>

#include "media/base/util.h"

namespace vorn {

struct BaseImage;
struct ColorFormat;

// A graph showing (x, y, width, height) of the source, sharing its pixels;
// the size is cut to the source. -1 for a rectangle that starts outside the
// source or is empty.
int DerivationGraphBody(int x, int y, int width, int height, int sourceHandle);
int CreateGraphForImage(const BaseImage* image, const BaseImage* alphaImage, int textureRequest);
int TransferImageToGraph(const BaseImage* image, const BaseImage* alphaImage, int srcX, int srcY,
                         const char* fileName, int handle);
// Pixels of the given layout into the destination rectangle of the graph.
int TransferMemoryImageToGraph(const void* pixels, int pitch, const ColorFormat& format,
                               const Rect& dest, int handle);
// borrowed: the images are the caller's and come back unchanged.
int CreateGraphFromImages(BaseImage* image, BaseImage* alphaImage, int textureRequest,
                          int reverseFlag, int borrowedFlag);
int CreateGraphFromBaseImage(BaseImage* image);
// -1 leaves the reason for the report (TakeLoadRefusal): why the data did
// not decode, or why the decoded picture got no graph.
int CreateGraphFromMemBody(const void* image, size_t size, const void* alphaImage,
                           size_t alphaSize, int textureRequest, int reverseFlag);
// Image file (with its "_a" alpha file), else the file as a movie. A file
// that gets no graph is named on standard error with the reason.
int LoadGraphBody(const char* fileName, int textureRequest, int reverseFlag, int movieOption);
int LoadAlphaTextureGraphBody(const char* fileName);
// Why the last picture file read on this thread was refused (TakeLoadRefusal),
// or, when no reader left a reason, that it could not be read at all.
std::string TakePictureFileRefusal();

}  // namespace vorn
