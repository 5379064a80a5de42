// What the files of movies other than Ogg Theora share: the record of one
// such movie and the taking of its frames.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "media/movie/movie_data.h"
#include "media/movie/movie_sound.h"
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
    std::shared_ptr<MovieSoundTrack> soundTrack = std::make_shared<MovieSoundTrack>();
    // The sound track stopped by itself: the rest of the frames go by the clock.
    bool soundEnded = false;
    // The last frame was reached without looping: a new play starts over.
    bool ended = false;
    // The screen's frame counter and the time at the last update; -1 none.
    int64_t lastUpdateFrame = -1;
    int64_t lastUpdateTime = -1;
};

// The next frame, taken to be shown; false at the end of the stream.
bool TakeFrame(MovieData* m);
// The frame taken last into frameImage: the one picture an update converts.
bool ShowTakenFrame(MovieData* m);
// Takes the last frame whose time has come by frame number due (the first
// frame of a pass at once); whether one was taken. *end is where the last
// frame ends once the stream has no more and due has reached it, else -1.
bool TakeFramesDue(MovieData* m, int64_t due, int64_t* end);
// Notes where the picture ends (a frame number) as the end of a looping
// movie's pass, which its sound runs to.
void NotePictureEnd(MovieData* m, int64_t end);

}  // namespace vorn
