/*
 * Makes graphs from picture files, pictures in memory, movies and parts of other graphs. A picture
 * is decoded, mirrored if asked, given a graph of its size and then copied into it; a file that
 * fails as a picture is tried as a movie. Reasons for failure travel in a shared load refusal,
 * which is emptied before an attempt and taken straight after it, so that an older reason is not
 * reported. Choices such as bit depth or blend image reach graph creation through shared settings,
 * which must be set before the graph is made.
 */
#include "media/graphics/graph_create.h"

#include <string>
#include <string_view>
#include <utility>

#include "media/base/load_report.h"
#include "media/base/log.h"
#include "media/file/file.h"
#include "media/file/stream.h"
#include "media/graphics/graph_data.h"
#include "media/graphics/graph_settings.h"
#include "media/graphics/graph_surfaces.h"
#include "media/graphics/graphics_platform.h"
#include "media/graphics/movie_link.h"
#include "media/graphics/surface_data.h"
#include "media/image/base_image.h"
#include "media/system/window.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

constexpr std::string_view kUnreadFile = "no such file, or it cannot be read";

// A decoded image released on every return path.
struct OwnedImage {
    BaseImage image{};
    OwnedImage() = default;
    OwnedImage(const OwnedImage&) = delete;
    OwnedImage& operator=(const OwnedImage&) = delete;
    ~OwnedImage() {
        // Pixels is null when nothing was decoded, as for a picture without an alpha file.
        if (image.Pixels) ReleaseBaseImageBody(&image);
    }
};

void WaitUntilActive() {
    if (MainWindowExists()) WaitWhileInactive();
}

bool HasAlphaBits(const BaseImage& image) {
    return image.Format.AlphaWidth != 0;
}

// The stream is closed whether or not decoding worked, and the decoder's result is returned
// afterwards. A decoded image belongs to the caller.
int DecodeFromMemory(const void* bytes, size_t size, BaseImage* image) {
    if (!bytes) return -1;
    const StreamHandle stream = MemStreamOpen(bytes, size);
    if (!stream) return -1;
    const int result = LoadImageWithLoaders(ImageStream{*GetMemStreamOps(), stream}, image);
    GetMemStreamOps()->close(stream);
    return result;
}

// The file as a movie shown in a new graph.
int LoadMovieGraph(const char* fileName, int textureRequest, int movieOption) {
    // Opened only to tell a missing file from one that is no movie, so each gets its own log line;
    // closed again before the movie is opened.
    const StreamHandle probe = FileReadOpenBody(fileName, 0, 1, 0);
    if (!probe) {
        LogFmtAdd(text::Sjis("グラフィックファイル %s がありません"), fileName);
        return -1;
    }
    FileReadCloseBody(probe);
    GraphSettingsKeeper keep;
    MovieLink& movies = GetMovieLink();
    int width = 0, height = 0;
    const int movie = movies.OpenMovieToGraph(fileName, &width, &height, movieOption);
    if (movie < 0) {
        LogFmtAdd(text::Sjis("右記のグラフィックファイルのロードに失敗しました：%s \n"), fileName);
        return -1;
    }
    GraphCreateSettings& s = GetGraphCreateSettings();
    GraphicsPlatform& p = GetGraphicsPlatform();
    // An overlay movie gets a graph made with use3D off, even if textureRequest asks for textures.
    if (movies.IsOverlay(movie)) {
        if (!p.directDraw) p.screenModeOption = 1;
        s.use3D = 0;
    }
    // These settings are not arguments of MakeGraphCore, so they have to be in place before the
    // call.
    s.bitDepth = p.ScreenDepth();
    SetSystemMemGraphCreateFlag(1);
    s.unmanagedTexture = 1;
    const int handle = MakeGraphCore(width, height, textureRequest, movies.AlphaValue(movie), 0);
    if (handle < 0) {
        LogFmtAdd(text::Sjis("右記のグラフィックファイルの格納用グラフィック領域の作成に失敗しました：%s"),
                  fileName);
        SetLoadRefusal("a movie whose picture no graph could hold");
        // Nothing else would ever close it: its slot, decoder and sound go.
        movies.CloseMovieHandle(movie);
        return -1;
    }
    // From here the graph refers to the movie; until this line a failure has to close the movie by
    // hand.
    GetGraphData(handle)->MovieHandle = movie;
    return handle;
}

// A graph holding the decoded picture. When none is made, the reason is
// left for the report: the bound its surfaces met, or else that none could be.
int GraphForPicture(BaseImage& image, BaseImage* alphaImage, int textureRequest, int reverseFlag) {
    SurfacesForPicture picture(image.FileFormat);
    // Drops a reason left by earlier work, so the one taken after a failure belongs to this
    // attempt.
    TakeLoadRefusal();
    // The last argument, 0, says the pixels are not borrowed: callers have already mirrored them,
    // and CreateGraphFromImages must not flip them a second time.
    const int handle = CreateGraphFromImages(&image, alphaImage, textureRequest, reverseFlag, 0);
    if (handle < 0) {
        std::string why = TakeLoadRefusal();
        if (why.empty())
            why = SizedFileReason(LoadedKind::kPicture, image.FileFormat, uint64_t(image.Width),
                                  uint64_t(image.Height), "for which no graph could be made");
        SetLoadRefusal(std::move(why));
    }
    return handle;
}

}  // namespace

// Makes a graph that shows a rectangle of another one. It takes over the source's movie, file name
// and flags, and CreateDerived then sets up its surfaces from the source's.
int DerivationGraphBody(int x, int y, int width, int height, int sourceHandle) {
    const GraphData* source = GetGraphData(sourceHandle);
    if (!source) return -1;
    // A rectangle must start inside the source and hold at least one pixel.
    if (x < 0 || y < 0 || x >= source->Width || y >= source->Height || width <= 0 || height <= 0)
        return -1;
    // Cuts the size to what the source has left: with a source 100 wide, x 80 and width 50 become
    // width 20. As x lies inside the source, at least one pixel remains, and subtracting avoids
    // the overflow that x + width could meet.
    if (width > source->Width - x) width = source->Width - x;
    if (height > source->Height - y) height = source->Height - y;
    GraphData* g = nullptr;
    const int handle = AddGraphHandle(width, height, source->Flags.TextureFlag, &g,
                                      source->Flags.AlphaChFlag, source->Flags.PaletteImageFlag);
    g->MovieHandle = source->MovieHandle;
    g->FileName = source->FileName;
    g->Directory = source->Directory;
    g->Reverse = source->Reverse;
    g->Flags = source->Flags;
    // Offsets add up through nested derivations: x 16 in a source whose own SrcX is 32 gives 48.
    // CreateDerived still gets x and y relative to the source.
    g->SrcX = x + source->SrcX;
    g->SrcY = y + source->SrcY;
    if (GetGraphSurfaceMaker(*g).CreateDerived(*g, x, y, width, height, *source) < 0) {
        LogAdd(text::Sjis("グラフィックの派生に失敗しました終了します"));
        // The movie stays with its source.
        g->MovieHandle = -1;
        DeleteGraphBody(handle, 0);
        return -1;
    }
    return handle;
}

// Makes a graph of the picture's size but copies no pixels; TransferImageToGraph does that. An
// alpha image of another size is refused, with both sizes in the reason.
int CreateGraphForImage(const BaseImage* image, const BaseImage* alphaImage, int textureRequest) {
    if (!image) return -1;
    WaitUntilActive();
    if (alphaImage && (alphaImage->Width != image->Width || alphaImage->Height != image->Height)) {
        SetLoadRefusal(SizedFileReason(LoadedKind::kPicture, image->FileFormat, uint64_t(image->Width),
                                       uint64_t(image->Height),
                                       "whose alpha image is " + std::to_string(alphaImage->Width) + " x " +
                                           std::to_string(alphaImage->Height)));
        return -1;
    }
    // A palette graph needs one-byte pixels and no alpha from either place, so palette and alpha
    // are never both set. An 8-bit picture with an alpha image gives palette 0, alpha 1.
    const int palette = image->Format.PixelBytes == 1 && !HasAlphaBits(*image) && !alphaImage;
    const int alpha = HasAlphaBits(*image) || alphaImage;
    return MakeGraphCore(image->Width, image->Height, textureRequest, alpha, palette);
}

// The name and offsets are stored before the copy and stay if it fails; CreateGraphFromImages then
// deletes the graph.
int TransferImageToGraph(const BaseImage* image, const BaseImage* alphaImage, int srcX, int srcY,
                         const char* fileName, int handle) {
    GraphData* g = GetGraphData(handle);
    if (!g || !image) return -1;
    SetGraphFileName(handle, fileName);
    g->SrcX = srcX;
    g->SrcY = srcY;
    return GetGraphSurfaceMaker(*g).TransferImage(*g, *image, alphaImage, srcX, srcY);
}

// Raw pixels have no file, so the graph's name is set to null. SrcX and SrcY are left as they
// were.
int TransferMemoryImageToGraph(const void* pixels, int pitch, const ColorFormat& format,
                               const Rect& dest, int handle) {
    GraphData* g = GetGraphData(handle);
    if (!g) return -1;
    SetGraphFileName(handle, nullptr);
    return GetGraphSurfaceMaker(*g).TransferPixels(*g, pixels, pitch, format, dest);
}

// Makes the graph and fills it, deleting it again if the copy fails, so the caller gets a complete
// graph or -1. Both images' formats are updated in place, which is why they are not const.
int CreateGraphFromImages(BaseImage* image, BaseImage* alphaImage, int textureRequest,
                          int reverseFlag, int borrowedFlag) {
    if (!image) return -1;
    UpdateColorFormatNoneMask(&image->Format);
    if (alphaImage) UpdateColorFormatNoneMask(&alphaImage->Format);
    // Only borrowed pixels are mirrored here. They are flipped in place and flipped back below, on
    // failure too, so the caller's picture ends as it began.
    const bool mirror = borrowedFlag == 1 && reverseFlag == 1;
    auto mirrorBoth = [&] {
        ReverseBaseImageH(image);
        if (alphaImage) ReverseBaseImageH(alphaImage);
    };
    if (mirror) mirrorBoth();
    int handle = CreateGraphForImage(image, alphaImage, textureRequest);
    if (handle >= 0 && TransferImageToGraph(image, alphaImage, 0, 0, nullptr, handle) < 0) {
        DeleteGraphBody(handle, 0);
        handle = -1;
    }
    if (mirror) mirrorBoth();
    return handle;
}

// The image stays the caller's: it is passed as borrowed, and with reverseFlag 0 it is not
// mirrored.
int CreateGraphFromBaseImage(BaseImage* image) {
    return CreateGraphFromImages(image, nullptr, 1, 0, 1);
}

int CreateGraphFromMemBody(const void* image, size_t size, const void* alphaImage,
                           size_t alphaSize, int textureRequest, int reverseFlag) {
    OwnedImage decoded, alpha;
    if (DecodeFromMemory(image, size, &decoded.image) < 0) return -1;
    // An alpha image that does not decode leaves the graph without one.
    const bool hasAlpha = alphaImage && DecodeFromMemory(alphaImage, alphaSize, &alpha.image) == 0;
    // The decoded copies belong to this function and are released on return, so they are mirrored
    // without being flipped back.
    if (reverseFlag == 1) {
        ReverseBaseImageH(&decoded.image);
        if (hasAlpha) ReverseBaseImageH(&alpha.image);
    }
    return GraphForPicture(decoded.image, hasAlpha ? &alpha.image : nullptr, textureRequest, reverseFlag);
}

// Tries the file as a picture first and as a movie only when that fails. A picture that decodes
// but gets no graph is reported at once, without the movie attempt.
int LoadGraphBody(const char* fileName, int textureRequest, int reverseFlag, int movieOption) {
    if (!GetGraphicsPlatform().started || !fileName) return -1;
    WaitUntilActive();
    OwnedImage image, alpha;
    TakeLoadRefusal();
    const int loaded = LoadGraphImageWithAlphaFile(fileName, nullptr, 0, 0, nullptr, 0, 0,
                                                   &image.image, &alpha.image);
    if (loaded < 0) {
        std::string why = TakeLoadRefusal();
        const bool read = !why.empty();
        // No reason from the loaders is taken to mean the file could not be read.
        if (!read) why = kUnreadFile;
        int movie;
        {
            // A file that is no movie either is reported once, as a picture,
            // with why it is not a movie either.
            LoadReportHold hold;
            movie = LoadMovieGraph(fileName, textureRequest, movieOption);
        }
        if (movie < 0) {
            const std::string asMovie = TakeLoadRefusal();
            // Said once when both say the same ("an empty file").
            if (read && !asMovie.empty() && asMovie != why) why += ", and " + asMovie;
            ReportLoadFailure(LoadedKind::kPicture, fileName, why);
        }
        return movie;
    }
    // Only a result of 0 brings an alpha image; a positive one means the picture stands alone.
    BaseImage* alphaImage = loaded == 0 ? &alpha.image : nullptr;
    if (reverseFlag == 1) {
        ReverseBaseImageH(&image.image);
        if (alphaImage) ReverseBaseImageH(alphaImage);
    }
    const int handle = GraphForPicture(image.image, alphaImage, textureRequest, reverseFlag);
    if (handle < 0) {
        ReportLoadFailure(LoadedKind::kPicture, fileName, TakeLoadRefusal());
        return -1;
    }
    // The name is set only now because CreateGraphFromImages passes a null name with the pixels,
    // which would replace one set earlier.
    SetGraphFileName(handle, fileName);
    GetGraphData(handle)->Reverse = reverseFlag == 1;
    return handle;
}

// Taking the reason also removes it, so call this once, right after the failed load.
std::string TakePictureFileRefusal() {
    std::string why = TakeLoadRefusal();
    return why.empty() ? std::string(kUnreadFile) : why;
}

int LoadAlphaTextureGraphBody(const char* fileName) {
    GraphSettingsKeeper keep;
    // LoadGraphBody has no argument for this, so the setting must be on before the call and stay
    // on until the graph is made.
    GetGraphCreateSettings().blendImage = 1;
    return LoadGraphBody(fileName, 1, 0, 0);
}

}  // namespace vorn
