// Other movie files, through the video stand-in: frames into frameImage,
// each shown from its time until the next one's, paced by the file's sound
// track while it plays, else by the clock. A looping movie starts over,
// sound and picture together, at the end of the longer of them. A file
// inside an archive plays from a temporary copy.
#include "media/movie/movie_video.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "media/base/load_report.h"
#include "media/base/log.h"
#include "media/graphics/graphics_platform.h"
#include "media/movie/movie_sound.h"
#include "media/sound/sound_play.h"
#include "media/screen/screen.h"
#include "media/system/library.h"
#include "platform/fs/fs.h"
#include "platform/text/text.h"
#include "platform/video/video.h"

namespace vorn {

struct VideoMovieState {
    std::unique_ptr<video::MediaStream> stream;
    std::string name;  // the file as the game named it
    // The number, from its time, of the frame in frameImage; -1 none.
    int64_t shownFrame = -1;
    int64_t startTime = 0;
    // The movie's time the picture was last brought to, in microseconds:
    // where a new play goes on from, also in the middle of a held frame.
    int64_t reached = 0;
    double fps = 0;
    // The file's sound track, opened at the first play.
    bool hasSound = false;
    bool soundOpened = false;
    std::shared_ptr<MovieSoundLength> soundLength = std::make_shared<MovieSoundLength>();
    // The sound track stopped by itself: the rest of the frames go by the clock.
    bool soundEnded = false;
    // The last frame was reached without looping: a new play starts over.
    bool ended = false;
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

// The next frame, taken to be shown; false at the end of the stream.
bool TakeFrame(MovieData* m) {
    VideoMovieState& v = *m->video;
    int64_t index = 0;
    if (!v.stream->TakeFrame(&index)) return false;
    v.shownFrame = index;
    return true;
}

// The frame taken last into frameImage: the one picture an update converts.
bool ShowTakenFrame(MovieData* m) {
    return m->video->stream->ConvertFrame(m->frameImage.Pixels.get(), m->frameImage.Pitch);
}

// Takes the last frame whose time has come by frame time due, and the
// first frame of a pass at once, which shows before its time when the
// picture starts after the sound: a frame stands from its time until the
// next one's. Frames passed over are never converted, and the stream
// decodes of them only what the frame due needs. Whether a frame was taken;
// *end is where the last frame ends once the stream has no more and due has
// reached it, else -1.
bool TakeFramesDue(MovieData* m, int64_t due, int64_t* end) {
    VideoMovieState& v = *m->video;
    *end = -1;
    v.stream->PassOverUntil(due);
    bool taken = false;
    for (;;) {
        int64_t next = 0;
        if (!v.stream->PeekFrame(&next)) {
            next = std::max(next, v.shownFrame + 1);
            if (due >= next) *end = next;
            return taken;
        }
        if (next > due && v.shownFrame >= 0) return taken;
        if (!TakeFrame(m)) {  // a frame of another size ends the movie
            *end = std::max(v.shownFrame + 1, int64_t{1});
            return taken;
        }
        taken = true;
    }
}

void LoseUpdateGate(VideoMovieState& v) {
    v.lastUpdateFrame = -1;
    v.lastUpdateTime = -1;
}

// Back to the first picture, at once.
bool RewindMovie(MovieData* m) {
    VideoMovieState& v = *m->video;
    if (!v.stream || !v.stream->Rewind()) return false;
    v.shownFrame = -1;
    if (TakeFrame(m)) ShowTakenFrame(m);
    return true;
}

// The file's sound track as a stream sound, opened as the movie first plays.
void OpenTrackSound(MovieData* m) {
    VideoMovieState& v = *m->video;
    v.soundOpened = true;
    const auto disk = fs::Resolve(m->path);
    std::string why = "the file is gone";
    if (disk) m->soundHandle = LoadMovieTrackSound(*disk, v.soundLength, &why);
    if (m->soundHandle == -1 && !why.empty()) {
        ReportLoadFailure(LoadedKind::kMovie, v.name, "its sound could not be read (" + why + "), so it plays silently");
    }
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
        state->soundLength = m->video->soundLength;
        state->soundEnded = m->video->soundEnded;
        state->ended = m->video->ended;
    } else {
        state->name = requested;
    }
    state->hasSound = stream->HasAudio();
    state->fps = stream->FrameRate();
    state->stream = std::move(stream);
    m->video.reset(state.release());
    m->width = width;
    m->height = height;
    m->surfaceMode = surfaceMode;
    if (widthOut) *widthOut = width;
    if (heightOut) *heightOut = height;
    // The first picture is shown at once, as a Theora movie shows its own.
    if (TakeFrame(m)) ShowTakenFrame(m);
    return 0;
}

namespace {

// The number of the frame due at a movie time in microseconds. A hair of
// tolerance keeps a frame from coming late by the rounding of its time.
int64_t FrameAt(int64_t micros, double fps) {
    return static_cast<int64_t>(std::floor(static_cast<double>(micros) * fps / 1000000.0 + 1e-6));
}

// The frame the clock has reached, and a loop's wraps.
bool FollowClock(MovieData* m) {
    VideoMovieState& v = *m->video;
    v.reached = NowMicros() - v.startTime;
    int64_t due = FrameAt(v.reached, v.fps);
    bool taken = false;
    for (;;) {
        int64_t end = -1;
        taken = TakeFramesDue(m, due, &end) || taken;
        if (end < 0) return taken;
        // Looping: the stream starts again with the time of its end. A pass
        // that showed no frame does not loop, so no empty stream spins here.
        if ((m->playType & 2) && v.shownFrame >= 0 && v.stream->Rewind()) {
            v.shownFrame = -1;
            LoseUpdateGate(v);  // the new pass is not held back
            if (m->soundHandle != -1) {
                // Whichever of picture and sound ended later, both start
                // over now, and the sound paces the new pass.
                v.startTime = NowMicros();
                v.reached = 0;
                due = 0;
                v.soundEnded = false;
                PlaySoundHandleBody(m->soundHandle, 1, 1);
                continue;
            }
            // Several lengths late: only the last pass is shown.
            const int64_t passes = due / end;
            v.startTime += std::llround(static_cast<double>(passes * end) / v.fps * 1000000.0);
            v.reached = NowMicros() - v.startTime;
            due -= passes * end;
            continue;
        }
        m->playing = 0;
        m->stopped = 1;
        v.ended = true;
        return taken;
    }
}

// The frame at the sound's position in milliseconds. Frames past the
// sound's end hold the last one until the sound ends.
bool FollowSound(MovieData* m, int64_t ms) {
    VideoMovieState& v = *m->video;
    if (ms < 0) return false;
    v.reached = ms * 1000;
    int64_t end = -1;
    return TakeFramesDue(m, FrameAt(ms * 1000, v.fps), &end);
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
    bool taken = false;
    if (m->soundHandle != -1 && !v.soundEnded) {
        if (CheckSoundPlayingBody(m->soundHandle) == 1) {
            taken = FollowSound(m, GetSoundCurrentTimeBody(m->soundHandle));
        } else {
            // The track ended by itself: the picture catches up with its end
            // and frames still to come go on by the clock from there, in
            // silence; a looping movie starts over when they are out.
            v.soundEnded = true;
            const int64_t played = GetSoundCurrentTimeBody(m->soundHandle);
            const int64_t length = v.soundLength->milliseconds;
            taken = FollowSound(m, length >= 0 && length < played ? length : played);
            PlayMovieVideo(m);
            taken = FollowClock(m) || taken;
        }
    } else {
        taken = FollowClock(m);
    }
    // Only the last of the frames taken is seen.
    return taken && ShowTakenFrame(m);
}

void PlayMovieVideo(MovieData* m) {
    if (!m->video) return;
    m->video->startTime = NowMicros() - m->video->reached;
}

void StartMovieVideo(MovieData* m) {
    if (!m->video) return;
    VideoMovieState& v = *m->video;
    const bool fromTop = v.ended;
    if (fromTop) {
        RewindMovie(m);
        v.reached = 0;
        // A movie resumed after its sound ended goes on silently by the clock.
        v.soundEnded = false;
    }
    v.ended = false;
    PlayMovieVideo(m);
    if (!v.soundOpened && v.hasSound) OpenTrackSound(m);
    // The sound plays once a pass: a looping movie starts it over itself,
    // with its picture.
    if (m->soundHandle != -1 && !v.soundEnded) PlaySoundHandleBody(m->soundHandle, 1, fromTop ? 1 : 0);
}

void PauseMovieVideo(MovieData* m) {
    if (!m->video) return;
    VideoMovieState& v = *m->video;
    // Playing again continues from here: the picture from the time it had
    // reached, the sound from where it stopped.
    if (m->soundHandle != -1 && !v.soundEnded) {
        StopSoundBody(m->soundHandle);
    } else {
        v.reached = NowMicros() - v.startTime;
    }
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
