// A pass of a Theora movie lasts as long as the longer of its picture and
// its sound: the sound plays once a pass and paces the picture while it
// plays, the last frame standing if the sound is longer; a shorter sound
// leaves the rest of the picture to the clock, from the sound's end. A
// looping movie starts both over together when the pass is out.
#include "media/movie/theora_timing.h"

#include <algorithm>
#include <cstdint>

#include "media/movie/movie_video.h"
#include "media/movie/theora_movie.h"
#include "media/sound/sound_play.h"

namespace vorn {
namespace {

int64_t FrameAt(int64_t micros, double fps) {
    return static_cast<int64_t>(static_cast<double>(micros) * fps * 0.000001);
}

// Where frame c starts, held to what the clock's sums take: a rate of one
// frame in years would put a late frame beyond them.
int64_t MicrosOfFrame(int c, double fps) {
    return static_cast<int64_t>(std::min(static_cast<double>(c) / fps * 1000000.0, 0x1p62));
}

bool PacedBySound(const MovieData* m) {
    return m->soundHandle != -1 && !m->soundEnded;
}

// Picture and sound from their start, now.
void StartOver(MovieData* m, int frameCount) {
    TheoraMovie* t = m->theora.get();
    const int c = GetTheoraMovieFrame(t);
    if (c > 0) AdvanceTheoraMovieFrame(t, frameCount - c);
    m->startTime = NowMicros();
    m->soundEnded = 0;
    PlaySoundHandleBody(m->soundHandle, 1, 1);
}

}  // namespace

void StepTheoraMovie(MovieData* m) {
    TheoraMovie* t = m->theora.get();
    TheoraMovieInfo info{};
    GetTheoraMovieInfo(t, &info);
    if (m->stopped || info.frameCount <= 0) return;
    const bool looping = (m->playType & 2) != 0;
    if (PacedBySound(m) && CheckSoundPlayingBody(m->soundHandle) != 1) {
        // Ended by itself (pausing stops it only after the last update): the
        // clock takes over from the sound's end.
        m->soundEnded = 1;
        m->startTime = NowMicros() - int64_t{GetSoundCurrentTimeBody(m->soundHandle)} * 1000;
    }
    int64_t frame;
    if (PacedBySound(m)) {
        frame = FrameAt(int64_t{GetSoundCurrentTimeBody(m->soundHandle)} * 1000, info.fps);
        if (frame >= info.frameCount) frame = info.frameCount - 1;
    } else {
        frame = FrameAt(NowMicros() - m->startTime, info.fps);
        if (frame >= info.frameCount && looping && m->soundHandle != -1) {
            StartOver(m, info.frameCount);
            return;
        }
        if (frame >= info.frameCount) frame = looping ? frame % info.frameCount : info.frameCount - 1;
    }
    if (frame < 0) frame = 0;
    const int64_t c = GetTheoraMovieFrame(t);
    if (frame > c) {
        AdvanceTheoraMovieFrame(t, static_cast<int>(frame - c));
    } else if (frame < c) {
        AdvanceTheoraMovieFrame(t, static_cast<int>(info.frameCount - c + frame));
    } else if (frame == info.frameCount - 1 && !looping && !PacedBySound(m)) {
        m->playing = 0;
        m->stopped = 1;
    }
}

void StartTheoraMovie(MovieData* m) {
    TheoraMovieInfo info{};
    GetTheoraMovieInfo(m->theora.get(), &info);
    const int c = GetTheoraMovieFrame(m->theora.get());
    m->startTime = NowMicros() - MicrosOfFrame(c, info.fps);
    // Once a pass: a looping movie starts it over itself, with its picture.
    if (PacedBySound(m)) PlaySoundHandleBody(m->soundHandle, 1, 0);
}

}  // namespace vorn
