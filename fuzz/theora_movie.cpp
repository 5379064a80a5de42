// The Theora opener over arbitrary bytes: an accepted movie must answer a
// sane size and frame count, seek anywhere, advance through its wrap and
// close without hanging. The same bytes then open as the movie's sound, as
// the player opens it beside the video.
#include <cstdlib>

#include "fuzz/sound_fuzz.h"
#include "media/file/stream.h"
#include "media/image/base_image.h"
#include "media/movie/theora_movie.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vorn;
    static const size_t limit = SetImageByteLimit(size_t{16} << 20);
    (void)limit;
    const StreamHandle stream = MemStreamOpen(data, size);
    if (!stream) return 0;
    TheoraMovie* movie = OpenTheoraMovie(*GetMemStreamOps(), stream, 3);
    if (movie) {
        TheoraMovieInfo info{};
        GetTheoraMovieInfo(movie, &info);
        if (info.frameCount <= 0 || info.width <= 0 || info.height <= 0 || !(info.fps > 0)) std::abort();
        const BaseImage* image = GetTheoraMovieImage(movie);
        if (image->Width != info.width || image->Height != info.height) std::abort();
        SeekTheoraMovieFrame(movie, info.frameCount - 1);
        ConvertTheoraMovieFrame(movie, 1, 0);
        AdvanceTheoraMovieFrame(movie, 2);
        ConvertTheoraMovieFrame(movie, 1, 0);
        if (GetTheoraMovieFrame(movie) < 0 || GetTheoraMovieFrame(movie) >= info.frameCount) std::abort();
        SeekTheoraMovieFrame(movie, info.frameCount / 2);
        ConvertTheoraMovieFrame(movie, 1, 0);
        CloseTheoraMovie(movie);
    }
    MemStreamClose(stream);
    return vorn::fuzz::FuzzSoundDecoder(data, size);
}
