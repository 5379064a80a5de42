// Other movie files, through the video stand-in: frames into frameImage,
// paced by the clock. A file inside an archive plays from a temporary copy.
#include "media/movie/movie_video.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "media/base/log.h"
#include "media/system/library.h"
#include "platform/fs/fs.h"
#include "platform/text/text.h"
#include "platform/video/video.h"

namespace vorn {

struct VideoMovieState {
    std::unique_ptr<video::MediaStream> stream;
    int64_t shownFrame = -1;
    int64_t startTime = 0;
    double fps = 0;
};

void VideoStateDeleter::operator()(VideoMovieState* state) const {
    delete state;
}

namespace {

constexpr size_t kCopyChunk = 1048576;

int64_t NowMicros() {
    return static_cast<int64_t>(GetNowHiPerformanceCount(0));
}

std::unique_ptr<video::MediaStream> OpenOnDisk(const std::string& path) {
    const auto disk = fs::Resolve(path);
    if (!disk) return nullptr;
    std::string reason;
    return video::OpenMediaFile(*disk, &reason);
}

void DeleteTemporary(MovieData* m) {
    if (!m->isTemporaryFile) return;
    if (const auto disk = fs::Resolve(m->path)) ::unlink(disk->c_str());
    m->isTemporaryFile = 0;
}

// Copies the file, read through the file table, to a new temporary file
// whose name goes to m->path. false with nothing left behind on failure.
bool CopyToTemporary(MovieData* m, const char* path) {
    const StreamHandle in = FileReadOpenBody(path, 0, 1, 0);
    if (!in) return false;
    const StreamOps& ops = *GetFileStreamOps();
    std::string tempPath;
    const int fd = CreateTemporaryFile(&tempPath);
    if (fd < 0) {
        FileReadCloseBody(in);
        return false;
    }
    m->path = tempPath;
    m->isTemporaryFile = 1;
    std::vector<uint8_t> buffer(kCopyChunk);
    for (;;) {
        const size_t got = StreamReadBytes(ops, in, buffer.data(), buffer.size());
        if (got == 0) break;
        if (::write(fd, buffer.data(), got) != static_cast<ssize_t>(got)) break;  // a short write ends the copy
    }
    ::close(fd);
    FileReadCloseBody(in);
    return true;
}

bool DecodeNext(MovieData* m) {
    VideoMovieState& v = *m->video;
    int64_t index = 0;
    if (!v.stream->NextFrame(m->frameImage.Pixels.get(), m->frameImage.Pitch, &index)) return false;
    v.shownFrame = v.shownFrame + 1;
    return true;
}

}  // namespace

int OpenMovieVideo(MovieData* m, const char* path, int* widthOut, int* heightOut, int surfaceMode) {
    // No overlays exist here: an overlay request gets the 24-bit mode.
    if (surfaceMode == 1) surfaceMode = 2;
    const std::string requested = path;
    if (!m->isTemporaryFile) m->path = requested;
    auto stream = OpenOnDisk(m->path);
    if (!stream && !m->isTemporaryFile) {
        // The stand-in opens only files on disk: copy one from an archive.
        if (CopyToTemporary(m, requested.c_str())) {
            stream = OpenOnDisk(m->path);
            if (!stream) DeleteTemporary(m);
        }
    }
    if (!stream) {
        LogFmtAdd(text::Sjis("ファイル:%s が開けませんでした"), requested.c_str());
        if (!m->isTemporaryFile) m->path = requested;
        return -1;
    }
    const int width = stream->Width(), height = stream->Height();
    if (m->frameImage.Width != width || m->frameImage.Height != height || !m->frameImage.Pixels) {
        ReleaseBaseImageBody(&m->frameImage);
        if (CreateXRGB32BaseImageBody(width, height, &m->frameImage) != 0) {
            LogAdd(text::Sjis("動画ファイルではない可能性があります！"));
            DeleteTemporary(m);
            return -1;
        }
    }
    m->video.reset(new VideoMovieState);
    m->video->fps = stream->FrameRate();
    m->video->stream = std::move(stream);
    m->width = width;
    m->height = height;
    m->surfaceMode = surfaceMode;
    if (widthOut) *widthOut = width;
    if (heightOut) *heightOut = height;
    // The first picture is shown at once, as a Theora movie shows its own.
    DecodeNext(m);
    return 0;
}

bool UpdateMovieVideo(MovieData* m) {
    if (!m->video || !m->video->stream || m->stopped || !m->playing) return false;
    VideoMovieState& v = *m->video;
    int64_t due = static_cast<int64_t>(static_cast<double>(NowMicros() - v.startTime) * v.fps * 0.000001);
    bool changed = false;
    while (v.shownFrame < due) {
        if (DecodeNext(m)) {
            changed = true;
            continue;
        }
        if ((m->playType & 2) && v.shownFrame >= 0 && v.stream->Rewind()) {
            // Looping: the stream starts again with the time of its end.
            const int64_t length = v.shownFrame + 1;
            // Several lengths late: only the last pass is shown.
            const int64_t passes = due / length;
            v.startTime += static_cast<int64_t>(static_cast<double>(passes * length) / v.fps * 1000000.0);
            due -= passes * length;
            v.shownFrame = -1;
            continue;
        }
        m->playing = 0;
        m->stopped = 1;
        break;
    }
    return changed;
}

void PlayMovieVideo(MovieData* m) {
    if (!m->video) return;
    VideoMovieState& v = *m->video;
    const int64_t shown = v.shownFrame < 0 ? 0 : v.shownFrame;
    v.startTime = NowMicros() - static_cast<int64_t>(static_cast<double>(shown) / v.fps * 1000000.0);
}

void PauseMovieVideo(MovieData*) {
    // The clock is read only while running; playing again continues from the
    // shown frame.
}

void ReleaseMovieVideo(MovieData* m) {
    if (!m->video) return;
    m->savedPosition = m->video->shownFrame;
    m->video->stream.reset();
}

bool MovieVideoReleased(const MovieData* m) {
    return m->video && !m->video->stream;
}

int RestoreMovieVideoPosition(MovieData* m) {
    while (m->video && m->video->shownFrame < m->savedPosition && DecodeNext(m)) {
    }
    return 0;
}

void CloseMovieVideo(MovieData* m) {
    m->video.reset();
    DeleteTemporary(m);
}

}  // namespace vorn
