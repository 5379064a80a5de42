// Other movie files, through the video stand-in: frames into frameImage,
// each shown from its time until the next one's, paced by the file's sound
// track while it plays, else by the clock. A looping movie starts over,
// sound and picture together, at the end of the longer of them.
#include "media/movie/movie_video.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "media/base/load_report.h"
#include "media/movie/movie_sound.h"
#include "media/movie/movie_video_state.h"
#include "media/sound/sound_play.h"
#include "media/screen/screen.h"
#include "media/system/library.h"
#include "platform/fs/fs.h"
#include "platform/video/video.h"

namespace vorn {

int64_t NowMicros() {
    return static_cast<int64_t>(GetNowHiPerformanceCount(0));
}

bool TakeFrame(MovieData* m) {
    VideoMovieState& v = *m->video;
    int64_t index = 0;
    if (!v.stream->TakeFrame(&index)) return false;
    v.shownFrame = index;
    return true;
}

bool ShowTakenFrame(MovieData* m) {
    return m->video->stream->ConvertFrame(m->frameImage.Pixels.get(), m->frameImage.Pitch);
}

// The first frame of a pass is taken at once, which shows before its time
// when the picture starts after the sound: a frame stands from its time
// until the next one's. Frames passed over are never converted, and the
// stream decodes of them only what the frame due needs.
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

void NotePictureEnd(MovieData* m, int64_t end) {
    // Held to some 50 days: the sound counts its samples in 64 bits.
    constexpr double kMostMicros = double(int64_t{1} << 42);
    VideoMovieState& v = *m->video;
    v.soundTrack->passMicros = std::llround(std::clamp(double(end) / v.fps * 1000000.0, 0.0, kMostMicros));
}

namespace {

void LoseUpdateGate(VideoMovieState& v) {
    v.lastUpdateFrame = -1;
    v.lastUpdateTime = -1;
}

// Back to the start of the stream, the first frame taken when it is next
// brought up to date.
bool RewindPicture(MovieData* m) {
    VideoMovieState& v = *m->video;
    if (!v.stream || !v.stream->Rewind()) return false;
    v.shownFrame = -1;
    LoseUpdateGate(v);  // the new pass is not held back
    return true;
}

// Back to the first picture, at once.
bool RewindMovie(MovieData* m) {
    if (!RewindPicture(m)) return false;
    if (TakeFrame(m)) ShowTakenFrame(m);
    return true;
}

// The file's sound track as a stream sound, opened as the movie first plays.
void OpenTrackSound(MovieData* m) {
    VideoMovieState& v = *m->video;
    v.soundOpened = true;
    const auto disk = fs::Resolve(m->path);
    std::string why = "the file is gone";
    if (disk) m->soundHandle = LoadMovieTrackSound(*disk, v.soundTrack, &why);
    if (m->soundHandle == -1 && !why.empty()) {
        ReportLoadFailure(LoadedKind::kMovie, v.name, "its sound could not be read (" + why + "), so it plays silently");
    }
}

// The number of the frame due at a movie time in microseconds. A hair of
// tolerance keeps a frame from coming late by the rounding of its time.
int64_t FrameAt(int64_t micros, double fps) {
    return static_cast<int64_t>(std::floor(static_cast<double>(micros) * fps / 1000000.0 + 1e-6));
}

// A looping movie's sound and picture start over together, from the top;
// false when the picture cannot.
bool StartPassOver(MovieData* m) {
    VideoMovieState& v = *m->video;
    if (!RewindPicture(m)) return false;
    v.startTime = NowMicros();
    v.reached = 0;
    v.soundEnded = false;
    PlaySoundHandleBody(m->soundHandle, 3, 1);
    return true;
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
        // A sound that stopped before the picture's end starts over with it,
        // and paces the new pass.
        const bool withSound = m->soundHandle != -1;
        if ((m->playType & 2) && v.shownFrame >= 0 && (withSound ? StartPassOver(m) : RewindPicture(m))) {
            if (withSound) {
                due = 0;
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

// The sound of a looping movie started over by itself at the end of the
// pass, and the picture follows. A picture with frames beyond that end was
// cut short by the length its file states: the next pass runs to its own.
void PictureFollowsSoundOver(MovieData* m) {
    VideoMovieState& v = *m->video;
    if (v.soundTrack->passMicros >= 0) {
        int64_t end = -1;
        TakeFramesDue(m, FrameAt(v.soundTrack->passMicros, v.fps), &end);
        if (end >= 0) {
            NotePictureEnd(m, end);
        } else {
            v.soundTrack->passMicros = -1;
        }
    }
    RewindPicture(m);
}

// The frame at the sound's position in milliseconds: the movie's time,
// which runs on in silence after a looping movie's track to the end of its
// pass. The last frame holds while a longer sound plays.
bool FollowSound(MovieData* m, int64_t ms) {
    VideoMovieState& v = *m->video;
    if (ms < 0) return false;
    if (ms * 1000 < v.reached) PictureFollowsSoundOver(m);
    v.reached = ms * 1000;
    int64_t end = -1;
    bool taken = TakeFramesDue(m, FrameAt(v.reached, v.fps), &end);
    if (end < 0) return taken;
    NotePictureEnd(m, end);
    // The track ended before the pass's end was known, and its silence
    // runs on: once both have ended, both start over.
    const MovieSoundTrack& track = *v.soundTrack;
    if ((m->playType & 2) && track.openEnded && track.milliseconds >= 0 && ms >= track.milliseconds) {
        StartPassOver(m);
        taken = TakeFramesDue(m, 0, &end) || taken;
    }
    return taken;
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
            const int64_t length = v.soundTrack->milliseconds;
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

void StartMovieVideo(MovieData* m, int playType) {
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
    // A looping movie's sound loops itself, as soon as the pass ends.
    v.soundTrack->looping = (playType & 2) != 0;
    if (m->soundHandle != -1 && !v.soundEnded) {
        PlaySoundHandleBody(m->soundHandle, v.soundTrack->looping ? 3 : 1, fromTop ? 1 : 0);
    }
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

}  // namespace vorn
