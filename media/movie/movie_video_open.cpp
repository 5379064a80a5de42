// Opening movie files other than Ogg Theora through the video stand-in,
// from a temporary copy when they lie inside an archive, and their release
// and reopening around a display change.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/base/load_report.h"
#include "media/base/log.h"
#include "media/file/file.h"
#include "media/file/stream.h"
#include "media/graphics/graphics_platform.h"
#include "media/image/base_image.h"
#include "media/movie/movie_video.h"
#include "media/movie/movie_video_state.h"
#include "platform/fs/fs.h"
#include "platform/text/text.h"
#include "platform/video/video.h"

namespace vorn {

void VideoStateDeleter::operator()(VideoMovieState* state) const {
    delete state;
}

namespace {

constexpr size_t kCopyChunk = 1048576;

// The stream of the file on disk; *onDisk tells whether there is one.
std::unique_ptr<video::MediaStream> OpenOnDisk(const std::string& path, bool* onDisk, video::Refusal* refusal,
                                               video::RefusedFile* refused) {
    *refusal = video::Refusal::kNotOpened;
    const auto disk = fs::Resolve(path);
    *onDisk = disk.has_value() && !fs::IsDirectory(path);
    if (!*onDisk) return nullptr;
    std::string reason;
    return video::OpenMediaFile(*disk, &reason, refusal, refused);
}

// There are no overlays here, so an overlay request is one for the 24-bit
// surface; on a 32-bit screen that one is the screen's own format.
int AdjustSurfaceMode(int mode) {
    if (mode == 1) mode = 2;
    if (mode == 2 && GetGraphicsPlatform().ScreenDepth() == 32) mode = 0;
    return mode;
}

// What standard error says of a file the stand-in refused, when it knows.
std::string RefusedReason(video::Refusal refusal, const video::RefusedFile& refused) {
    switch (refusal) {
    case video::Refusal::kTooLarge:
        return (refused.beyondEveryFile ? MoreMemoryReason : LargerThanDataReason)(
            LoadedKind::kMovie, refused.container, uint64_t(refused.width), uint64_t(refused.height));
    case video::Refusal::kNoPicture:
        if (refused.pictureless) return "not a movie the player plays (" + refused.container + " data without a picture)";
        break;
    case video::Refusal::kNotOpened: break;
    }
    return {};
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

}  // namespace

int OpenMovieVideo(MovieData* m, const char* path, int* widthOut, int* heightOut, int surfaceMode) {
    surfaceMode = AdjustSurfaceMode(surfaceMode);
    const std::string requested = path;
    if (!m->isTemporaryFile) m->path = requested;
    video::Refusal refusal = video::Refusal::kNotOpened;
    video::RefusedFile refused;
    bool onDisk = false;
    auto stream = OpenOnDisk(m->path, &onDisk, &refusal, &refused);
    bool copied = false;
    if (!stream && !onDisk && !m->isTemporaryFile) {
        // The stand-in opens only files on disk: copy one from an archive.
        copied = CopyToTemporary(m, requested.c_str());
        if (copied) stream = OpenOnDisk(m->path, &onDisk, &refusal, &refused);
    }
    if (!stream) {
        if (refusal == video::Refusal::kNoPicture) {
            LogAdd(text::Sjis("動画ファイルではない可能性があります！"));
        } else if (refusal == video::Refusal::kTooLarge) {
            LogAdd(text::Sjis("DirectDrawSurface オブジェクトの作成に失敗しました"));
        } else {
            LogFmtAdd(text::Sjis("ファイル:%s が開けませんでした"), requested.c_str());
        }
        SetLoadRefusal(RefusedReason(refusal, refused));
        // A copy that gave no stream is of no use to anyone.
        if (copied) {
            DeleteTemporary(m);
            m->path = requested;
        }
        return -1;
    }
    const int width = stream->Width(), height = stream->Height();
    if (m->frameImage.Width != width || m->frameImage.Height != height || !m->frameImage.Pixels) {
        ReleaseBaseImageBody(&m->frameImage);
        if (CreateXRGB32BaseImageBody(width, height, &m->frameImage) != 0) {
            LogAdd(text::Sjis("DirectDrawSurface オブジェクトの作成に失敗しました"));
            SetLoadRefusal(MoreMemoryReason(LoadedKind::kMovie, refused.container, uint64_t(width), uint64_t(height)));
            DeleteTemporary(m);
            return -1;
        }
    }
    // A reopen after a display change keeps the sound it had and where it was.
    auto state = std::make_unique<VideoMovieState>();
    if (m->video) {
        state->name = m->video->name;
        state->reached = m->video->reached;
        state->soundOpened = m->video->soundOpened;
        state->soundTrack = m->video->soundTrack;
        state->soundEnded = m->video->soundEnded;
        state->ended = m->video->ended;
    } else {
        state->name = requested;
    }
    state->hasSound = stream->HasAudio();
    state->fps = stream->FrameRate();
    state->stream = std::move(stream);
    m->video.reset(state.release());
    // A looping movie's sound runs to where the file says its picture ends,
    // until the picture shows where.
    const int64_t statedEnd = m->video->stream->StatedEnd();
    if (m->video->soundTrack->passMicros < 0 && statedEnd > 0) NotePictureEnd(m, statedEnd);
    m->width = width;
    m->height = height;
    m->surfaceMode = surfaceMode;
    if (widthOut) *widthOut = width;
    if (heightOut) *heightOut = height;
    // The first picture is shown at once, as a Theora movie shows its own.
    if (TakeFrame(m)) ShowTakenFrame(m);
    return 0;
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
    if (!m->video || !m->video->stream) return 0;
    int64_t end = -1;
    if (TakeFramesDue(m, m->savedPosition, &end)) ShowTakenFrame(m);
    return 0;
}

void CloseMovieVideo(MovieData* m) {
    m->video.reset();
    DeleteTemporary(m);
}

const video::MediaStream* GetMovieVideoStream(const MovieData* m) {
    return m->video ? m->video->stream.get() : nullptr;
}

}  // namespace vorn
