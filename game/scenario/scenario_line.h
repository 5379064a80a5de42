// Reading and splitting the lines of event files, dungeon files and data
// files: at most 511 bytes a line, ASCII blanks removed, "<>" for an empty
// field between commas, up to 15 fields split at commas and tabs.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "media/file/file.h"

namespace vorn {

inline constexpr int kScenarioLineBuffer = 512;
inline constexpr int kScenarioFieldCount = 15;
// Bytes a field keeps; the rest of an overlong field is dropped.
inline constexpr size_t kScenarioFieldMax = 511;

// fields[0] is field 1; missing fields are empty.
using ScenarioFields = std::array<std::string, kScenarioFieldCount>;

// Reads the lines of one open text file (without their line breaks), at
// most bufferSize - 1 bytes each: a longer line is cut there and its rest
// comes as the next line. The first cut of a file in a run is named on
// standard error and in the log, with the line and the buffer it met.
class ScenarioLineReader {
public:
    // `file` is the file's name as the game's boxes show it ("Data\...");
    // `linesBefore` counts the lines of the file read before this reader.
    ScenarioLineReader(StreamHandle stream, std::string file, int bufferSize = kScenarioLineBuffer,
                       int32_t linesBefore = 0);
    // One line into `line`; false at the end of the file.
    bool Read(std::string& line);

    StreamHandle stream() const { return stream_; }
    const std::string& file() const { return file_; }
    int32_t linesRead() const { return linesRead_; }

private:
    StreamHandle stream_;
    std::string file_;
    int bufferSize_;
    int32_t linesRead_;
    std::vector<char> buffer_;
    // The last read filled the buffer: its line may go on in the next read.
    bool filled_ = false;
    // ... and ended in a CR, whose LF the next read begins with.
    bool endsInCr_ = false;
};
// Splits a read line into its fields.
void SplitScenarioLine(std::string_view line, ScenarioFields& fields);
// The same into any number of fields.
void SplitScenarioWords(std::string_view line, std::span<std::string> fields);
// A comment ("#" first), an empty field 1 or "<>" as field 1.
bool IsIgnoredScenarioLine(std::string_view line, const ScenarioFields& fields);

// Shift-JIS aware search: a match never starts on the second byte of a
// double-byte character. npos when absent.
size_t SjisFind(std::string_view text, std::string_view needle, size_t from = 0);
// A message text with its typed line breaks: every backslash followed by n
// (found as SjisFind finds it) becomes a line feed.
std::string TypedLineBreaks(std::string text);
// The leading decimal number of a text (optional sign, saturated); 0 when none.
int32_t LeadingNumber(std::string_view text, size_t* used = nullptr);

}  // namespace vorn
