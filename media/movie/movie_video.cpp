// Other movie files, through the video stand-in: frames into frameImage,
// paced by the file's sound track while it plays, else by the clock. A file
// inside an archive plays from a temporary copy.
#include "media/movie/movie_video.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "media/base/log.h"
#include "media/graphics/graphics_platform.h"
#include "media/sound/decoder.h"
#include "media/sound/sound_data.h"
#include "media/sound/sound_play.h"
#include "media/screen/screen.h"
#include "media/system/library.h"
#include "platform/acm/acm.h"
#include "platform/fs/fs.h"
#include "platform/text/text.h"
#include "platform/video/video.h"

namespace vorn {

struct VideoMovieState {
    std::unique_ptr<video::MediaStream> stream;
    int64_t shownFrame = -1;
    int64_t startTime = 0;
    double fps = 0;
    // The sound track stopped by itself: the rest of the frames go by the clock.
    bool soundEnded = false;
    // The last frame was reached without looping: a new play starts over.
    bool ended = false;
    int64_t soundMilliseconds = 0;  // the sound track's length
    // The screen's frame counter and the time at the last update; -1 none.
    int64_t lastUpdateFrame = -1;
    int64_t lastUpdateTime = -1;
};

void VideoStateDeleter::operator()(VideoMovieState* state) const {
    delete state;
}

int64_t NowMicros() {
    return static_cast<int64_t>(GetNowHiPerformanceCount(0));
}

namespace {

constexpr size_t kCopyChunk = 1048576;

std::unique_ptr<video::MediaStream> OpenOnDisk(const std::string& path, video::Refusal* refusal) {
    *refusal = video::Refusal::kNotOpened;
    const auto disk = fs::Resolve(path);
    if (!disk) return nullptr;
    std::string reason;
    return video::OpenMediaFile(*disk, &reason, refusal);
}

// There are no overlays here, so an overlay request is one for the 24-bit
// surface; on a 32-bit screen that one is the screen's own format.
int AdjustSurfaceMode(int mode) {
    if (mode == 1) mode = 2;
    if (mode == 2 && GetGraphicsPlatform().ScreenDepth() == 32) mode = 0;
    return mode;
}

// The file's sound track as a sound held whole in memory: its handle, or -1
// when the track cannot be decoded or loaded (the movie then plays silently).
int LoadTrackSound(const std::string& path, int64_t* milliseconds) {
    const auto disk = fs::Resolve(path);
    if (!disk) return -1;
    video::AudioPcm pcm;
    std::string reason;
    if (!video::DecodeMediaAudio(*disk, &pcm, &reason)) return -1;
    *milliseconds = static_cast<int64_t>(pcm.samples.size() / size_t(pcm.channels)) * 1000 / pcm.rate;
    acm::WaveFormat format;
    format.formatTag = 1;  // PCM
    format.channels = uint16_t(pcm.channels);
    format.samplesPerSec = uint32_t(pcm.rate);
    format.blockAlign = uint16_t(2 * pcm.channels);
    format.avgBytesPerSec = format.samplesPerSec * format.blockAlign;
    format.bitsPerSample = 16;
    uint8_t formatBytes[acm::kWaveFormatBytes];
    acm::WriteWaveFormat(format, formatBytes);
    std::vector<uint8_t> image;
    const size_t bytes = pcm.samples.size() * sizeof(int16_t);
    if (bytes > 0x7FFF0000 || BuildWaveFileImage(&image, formatBytes, int(sizeof formatBytes), pcm.samples.data(),
                                                 int(bytes)) != 0) {
        return -1;
    }
    pcm.samples = {};
    const int type = GetCreateSoundType();
    SetCreateSoundTypeBody(0);
    const int handle = LoadSoundFromMemoryImageBody(image.data(), int(image.size()), 1, -1);
    SetCreateSoundTypeBody(type);
    return handle < 0 ? -1 : handle;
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
    surfaceMode = AdjustSurfaceMode(surfaceMode);
    const std::string requested = path;
    if (!m->isTemporaryFile) m->path = requested;
    video::Refusal refusal = video::Refusal::kNotOpened;
    auto stream = OpenOnDisk(m->path, &refusal);
    bool copied = false;
    if (!stream && refusal == video::Refusal::kNotOpened && !m->isTemporaryFile) {
        // The stand-in opens only files on disk: copy one from an archive.
        copied = CopyToTemporary(m, requested.c_str());
        if (copied) stream = OpenOnDisk(m->path, &refusal);
    }
    if (!stream) {
        if (refusal == video::Refusal::kNoPicture) {
            LogAdd(text::Sjis("動画ファイルではない可能性があります！"));
        } else if (refusal == video::Refusal::kTooLarge) {
            LogAdd(text::Sjis("DirectDrawSurface オブジェクトの作成に失敗しました"));
        } else {
            LogFmtAdd(text::Sjis("ファイル:%s が開けませんでした"), requested.c_str());
        }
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
            DeleteTemporary(m);
            return -1;
        }
    }
    // A reopen after a display change keeps the sound it had and where it was.
    const bool firstOpen = !m->video;
    auto state = std::make_unique<VideoMovieState>();
    if (!firstOpen) {
        state->soundEnded = m->video->soundEnded;
        state->ended = m->video->ended;
        state->soundMilliseconds = m->video->soundMilliseconds;
    }
    m->video.reset(state.release());
    if (firstOpen && stream->HasAudio()) m->soundHandle = LoadTrackSound(m->path, &m->video->soundMilliseconds);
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

namespace {

// The frame the clock has reached, and a loop's wraps.
bool FollowClock(MovieData* m) {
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
            v.lastUpdateFrame = -1;  // the new pass is not held back
            v.lastUpdateTime = -1;
            continue;
        }
        m->playing = 0;
        m->stopped = 1;
        v.ended = true;
        break;
    }
    return changed;
}

// The frame at the sound's position in milliseconds. Frames past the
// sound's end hold the last one; a position before the shown frame is the
// sound starting again.
bool FollowSound(MovieData* m, int64_t ms) {
    VideoMovieState& v = *m->video;
    if (ms < 0) return false;
    const int64_t due = static_cast<int64_t>(static_cast<double>(ms) * 1000.0 * v.fps * 0.000001);
    bool changed = false;
    if (due < v.shownFrame) {
        if (!v.stream->Rewind()) return false;
        v.shownFrame = -1;
    }
    while (v.shownFrame < due && DecodeNext(m)) changed = true;
    return changed;
}

}  // namespace

bool UpdateMovieVideo(MovieData* m) {
    if (!m->video || !m->video->stream || m->stopped || !m->playing) return false;
    VideoMovieState& v = *m->video;
    // Drawn twice within one presented frame: once per 18 ms is enough.
    const int64_t counter = static_cast<int64_t>(GetFrameCounter());
    const int64_t now = NowMicros();
    if (counter == v.lastUpdateFrame && v.lastUpdateTime >= 0 && now - v.lastUpdateTime <= 17000) return false;
    v.lastUpdateFrame = counter;
    v.lastUpdateTime = now;
    if (m->soundHandle != -1 && !v.soundEnded) {
        if (CheckSoundPlayingBody(m->soundHandle) == 1) return FollowSound(m, GetSoundCurrentTimeBody(m->soundHandle));
        // The track ended by itself: the picture catches up with its end and
        // frames still to come go on by the clock.
        v.soundEnded = true;
        const bool changed = FollowSound(m, v.soundMilliseconds);
        PlayMovieVideo(m);
        return FollowClock(m) || changed;
    }
    return FollowClock(m);
}

void PlayMovieVideo(MovieData* m) {
    if (!m->video) return;
    VideoMovieState& v = *m->video;
    const int64_t shown = v.shownFrame < 0 ? 0 : v.shownFrame;
    v.startTime = NowMicros() - static_cast<int64_t>(static_cast<double>(shown) / v.fps * 1000000.0);
}

void StartMovieVideo(MovieData* m, int playType) {
    if (!m->video) return;
    VideoMovieState& v = *m->video;
    const bool fromTop = v.ended;
    if (fromTop && v.stream && v.stream->Rewind()) {
        v.shownFrame = -1;
        DecodeNext(m);
    }
    // A movie resumed after its sound ended goes on silently by the clock.
    if (fromTop) v.soundEnded = false;
    v.ended = false;
    PlayMovieVideo(m);
    if (m->soundHandle != -1 && !v.soundEnded) PlaySoundHandleBody(m->soundHandle, playType, fromTop ? 1 : 0);
}

void PauseMovieVideo(MovieData* m) {
    // The clock is read only while running; playing again continues from the
    // shown frame, the sound from where it stopped.
    if (m->soundHandle != -1 && m->video && !m->video->soundEnded) StopSoundBody(m->soundHandle);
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
