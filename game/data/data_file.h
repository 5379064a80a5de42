// Scrambled data files and saves: the header layouts, the cursor over a
// loaded file, and the finishing step that turns a written plain image into
// the file's bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/data/record_io.h"
#include "media/base/load_report.h"
#include "media/image/entries.h"
#include "platform/fs/whole_file.h"

namespace vorn {

// Where a format keeps its seed and check bytes. The body after the header is
// scrambled; the sum of its plain bytes up to the end of the last field is
// stored at checkOffsets[0] (the other two are written as 0 and never
// compared).
struct ScrambledLayout {
    size_t headerLength;
    std::array<size_t, 3> seedOffsets;  // seed 0, 1, 2
    std::array<size_t, 3> checkOffsets;
    bool verified;  // whether readers compare the check byte
};

// "Game.dat": its check bytes are read and never compared.
inline constexpr ScrambledLayout kGameDatLayout{10, {0, 8, 6}, {2, 3, 4}, false};
// The databases' ".dat" files, "BasicData\CommonEvent.dat" and "BasicData\TileSetData.dat".
inline constexpr ScrambledLayout kDatabaseLayout{10, {0, 3, 9}, {2, 6, 8}, true};
inline constexpr ScrambledLayout kCommonEventLayout = kDatabaseLayout;
inline constexpr ScrambledLayout kTileSetLayout = kDatabaseLayout;
// Map files and save files.
inline constexpr ScrambledLayout kMapLayout{20, {0, 3, 9}, {2, 6, 8}, true};
inline constexpr ScrambledLayout kSaveLayout = kMapLayout;

// A whole data file in memory, its body unscrambled, standing after the
// header. A file shorter than its header gives a cursor that has already
// failed, so the format's reader reports it as damaged at its first read.
class DataFileCursor : public RecordReader {
public:
    DataFileCursor() = default;
    // `displayName` (CP932) is the name the tamper message shows.
    DataFileCursor(std::vector<uint8_t> file, const ScrambledLayout& layout, std::string displayName);

    const std::array<uint8_t, 3>& seeds() const { return seeds_; }
    const std::array<uint8_t, 3>& checkBytes() const { return checkBytes_; }
    // False for all-zero seeds: such a file was never scrambled and is not checked.
    bool scrambled() const;
    const std::string& displayName() const { return displayName_; }

    // Whether the format's readers compare the check byte at all.
    bool checked() const { return layout_.verified; }
    // Whether the check a reader makes passes: the sum of the plain bytes
    // between the header and the position equals the first check byte.
    // Always true for a plain file or a format without a check.
    bool CheckMatches() const;
    // The step after a format's last field: for a scrambled file of a
    // verified format, a mismatch shows the tamper message and ends the
    // program (it does not return).
    void VerifyCheck();

    // Why the file could not be read whole, as DataFileFailure says it
    // ("" when it was); the cursor has failed then.
    const std::string& readFailure() const { return readFailure_; }
    void MarkUnread(std::string why) {
        readFailure_ = std::move(why);
        MarkFailed();
    }

private:
    ScrambledLayout layout_{};
    std::array<uint8_t, 3> seeds_{};
    std::array<uint8_t, 3> checkBytes_{};
    std::string displayName_;
    std::string readFailure_;
};

// A whole file read through the media library's file functions, so it may
// come from an archive.
enum class DataFileStatus {
    Ok,
    Missing,  // it cannot be opened
    Damaged,  // it opened but could not be read whole, or is larger than any data file
};
struct DataFileRead {
    DataFileStatus status = DataFileStatus::Missing;
    std::vector<uint8_t> bytes;  // empty unless Ok
    // A file Damaged by its size alone: its bytes and the most it could have.
    uint64_t size = 0, limit = 0;
};
inline constexpr size_t kMaxDataFileSize = fs::kWholeFileCap;
// Pictures may be read larger: as files of twice what a picture may take
// (a 16-bit "BGRA" or PNG file of 8192 x 8192 is 8 bytes a pixel), and of
// 16 MB more for the headers and chunks beside their pixels.
inline constexpr size_t kMaxPictureFileSize = 2 * kPictureByteLimit + (size_t{16} << 20);
DataFileRead ReadDataFile(const std::string& path, size_t maxBytes = kMaxDataFileSize);
// Why a read did not give the file, as the load reports on standard error say it.
std::string DataFileFailure(const DataFileRead& read);
inline const char* DataFileFailure(DataFileStatus status) {
    return status == DataFileStatus::Missing ? "no such file" : "it cannot be read whole";
}

// Reads a scrambled data file whole and unscrambles its body: nullopt when it
// cannot be opened (each format reports that in its own words); a file that
// could not be read whole (one over the cap, say) is named on standard error
// as a file of `kind` and gives a cursor that has already failed.
// `displayName` (CP932) is the name its tamper message shows.
std::optional<DataFileCursor> LoadScrambledDataFile(const std::string& path, const ScrambledLayout& layout,
                                                    std::string displayName, LoadedKind kind = LoadedKind::kData);
// Names on standard error a file the game needs that opened but could not be
// read whole: "vorn: data file "…": a file of N bytes, larger than ...".
void ReportUnreadFile(LoadedKind kind, const std::string& path, const DataFileRead& read);

// The image of a save file being read: every read bounded, a read past the
// end reported by overrun(); section readers look at the version of the save
// to know which fields an older save holds.
class SaveStreamCursor : public RecordReader {
public:
    using RecordReader::RecordReader;
    bool overrun() const { return failed(); }
    int16_t identityVersion = 0;
};

// Where the seed bytes of a newly written file come from, and the filler of
// its header.
class SeedSource {
public:
    virtual ~SeedSource() = default;
    virtual std::array<uint8_t, 3> DrawSeeds() = 0;
    virtual uint8_t DrawFillerByte() = 0;
};

// As the game writes files: the shared C runtime generator seeded with the
// time in seconds gives seed bytes from bits 4 to 11 of three draws, drawn
// once more when all three are 0; filler bytes are bits 8 to 15 of one draw
// each, continuing from wherever the scrambling left the generator.
class ClockSeedSource final : public SeedSource {
public:
    std::array<uint8_t, 3> DrawSeeds() override;
    uint8_t DrawFillerByte() override;
};

// Seeds from a fixed list, taken in turn (the last one repeats); one filler value.
class FixedSeedSource final : public SeedSource {
public:
    explicit FixedSeedSource(std::vector<std::array<uint8_t, 3>> seeds, uint8_t filler = 0);
    std::array<uint8_t, 3> DrawSeeds() override;
    uint8_t DrawFillerByte() override { return filler_; }

private:
    std::vector<std::array<uint8_t, 3>> seeds_;
    size_t next_ = 0;
    uint8_t filler_;
};

// The source writers use: a ClockSeedSource unless one is installed.
SeedSource& CurrentSeedSource();
// Installs a source for the life of a scope (tests).
class ScopedSeedSource {
public:
    explicit ScopedSeedSource(SeedSource& source);
    ~ScopedSeedSource();
    ScopedSeedSource(const ScopedSeedSource&) = delete;
    ScopedSeedSource& operator=(const ScopedSeedSource&) = delete;

private:
    SeedSource* previous_;
};

// Turns a plain image (the header reserved, then the body up to its last
// field) into the file's bytes: seeds drawn, the sum of the body stored, the
// body scrambled, the header filled and the seed and check bytes placed.
// An image shorter than the header is first padded to it.
void FinishScrambledImage(std::vector<uint8_t>& image, const ScrambledLayout& layout,
                          const std::string& displayName, SeedSource& seeds = CurrentSeedSource());

}  // namespace vorn
