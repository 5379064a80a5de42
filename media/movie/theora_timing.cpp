// A pass of a Theora movie lasts as long as the longer of its picture and
// its sound: the sound plays once a pass and paces the picture while it
// plays, the last frame standing if the sound is longer; a shorter sound
// goes on in silence to the picture's end. A looping movie's sound loops
// as a looping sound does, starting over the moment the pass ends, and the
// picture follows it. Without a sound, or once it ended, the clock paces
// the picture.
#include "media/movie/theora_timing.h"

#include <algorithm>
#include <cstdint>

#include "media/movie/movie_sound.h"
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

// The play type of the sound of a movie played with playType: a looping
// sound where it lasts the pass, else once a pass.
int SoundPlayType(const MovieData* m, int playType) {
    return (playType & 2) && m->soundLastsPass ? 3 : 1;
}

// Picture and sound from their start, now.
void StartOver(MovieData* m, int frameCount) {
    TheoraMovie* t = m->theora.get();
    const int c = GetTheoraMovieFrame(t);
    if (c > 0) AdvanceTheoraMovieFrame(t, frameCount - c);
    m->startTime = NowMicros();
    m->soundEnded = 0;
    PlaySoundHandleBody(m->soundHandle, SoundPlayType(m, m->playType), 1);
}

}  // namespace

void FitTheoraSound(MovieData* m) {
    TheoraMovieInfo info{};
    GetTheoraMovieInfo(m->theora.get(), &info);
    m->soundLastsPass = m->soundHandle != -1 && info.fps > 0 &&
                        PadMovieSound(m->soundHandle, MicrosOfFrame(info.frameCount, info.fps)) == 0;
}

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

void StartTheoraMovie(MovieData* m, int playType) {
    TheoraMovieInfo info{};
    GetTheoraMovieInfo(m->theora.get(), &info);
    const int c = GetTheoraMovieFrame(m->theora.get());
    m->startTime = NowMicros() - MicrosOfFrame(c, info.fps);
    if (PacedBySound(m)) PlaySoundHandleBody(m->soundHandle, SoundPlayType(m, playType), 0);
}

}  // namespace vorn
