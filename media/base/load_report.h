// Why a picture, sound, map or movie did not load, told on standard error:
// a player who pressed OK on a box, or saw no box at all, can still read it.
// The loaders of the library leave the reason of a refusal behind; whoever
// knows the file's name reports it, once per load.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vorn {

// kData: a file of the game's data other than a map (a database, "Game.dat").
enum class LoadedKind { kPicture, kSound, kMap, kMovie, kData };

// One UTF-8 line: `vorn: picture "Data/Picture/x.png": REASON`, the file
// (CP932, as the game holds it) in its shown name. Nothing while
// a LoadReportHold lives on this thread.
void ReportLoadFailure(LoadedKind kind, std::string_view cp932File, std::string_view reason);

// A file (CP932) as standard error names it: as it is named on disk, "/"
// between folders, and every control as '?', so that no name steers the
// terminal.
std::string ShownFileName(std::string_view cp932File);

// Why data that a loader of the kind refused was refused, told by its first
// bytes: "an empty file", "not a picture the player reads (PNG data it cannot
// decode)", "not a sound the player plays (no WAVE, MP3 or Ogg Vorbis data)".
std::string RefusedDataReason(LoadedKind kind, std::span<const uint8_t> head);

// Why a file of the size was refused, with the bound it met: "an 8193 x 8192
// PNG picture, more than ..." (no format word when `format` is empty).
std::string SizedFileReason(LoadedKind kind, std::string_view format, uint64_t width, uint64_t height,
                            std::string_view met);
// Why a file was refused whose data could not code a picture (or frame) of
// its size: "a 2600 x 2600 BMP picture, larger than its data could code".
std::string LargerThanDataReason(LoadedKind kind, std::string_view format, uint64_t width, uint64_t height);
// Why a file was refused whose picture (or frame) of its size would take more
// memory than the player gives one: "a 9000 x 9000 AVI movie, more memory
// than a picture may take".
std::string MoreMemoryReason(LoadedKind kind, std::string_view format, uint64_t width, uint64_t height);

// The reason the last refused load of this thread left ("" when none); taking
// it empties it, so an old reason never names a later failure.
void SetLoadRefusal(std::string reason);
// Leaves `reason` unless a loader below already left its own, which names
// more than a reader above it can tell.
void SetLoadRefusalIfNone(std::string reason);
// The refusal of every sound while the library runs without a sound device.
inline constexpr std::string_view kNoSoundDevice = "no sound device";
std::string TakeLoadRefusal();

// Holds back the reports of the loads made while it lives (on this thread):
// a load that tries another loader reports the failure itself, once.
class LoadReportHold {
  public:
    LoadReportHold();
    ~LoadReportHold();
    LoadReportHold(const LoadReportHold&) = delete;
    LoadReportHold& operator=(const LoadReportHold&) = delete;
};

// A failure that a game can repeat at every frame, with no box to say it,
// is reported once for each name and reason, not at each try: whether this
// line is reported for the first time since the library started (from now
// on it counts as reported). One entry per distinct line is kept.
bool FirstTimeReported(std::string_view line);
// Forgets every line reported; the library's start-up calls it.
void ForgetReportedLines();

// While one made `on` lives (on this thread), each failed load is reported
// only the first time since the library started: for the loads that a game
// can repeat at every frame and that show no box.
class LoadReportOnce {
  public:
    explicit LoadReportOnce(bool on = true);
    ~LoadReportOnce();
    LoadReportOnce(const LoadReportOnce&) = delete;
    LoadReportOnce& operator=(const LoadReportOnce&) = delete;

  private:
    bool on_;
};

}  // namespace vorn
