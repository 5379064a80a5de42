// The one line a failed load prints, and the reasons told by a file's
// first bytes.
#include "media/base/load_report.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/text/text.h"

namespace vorn {
namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

std::string Printed(LoadedKind kind, const std::string& cp932File, const std::string& reason) {
    testing::internal::CaptureStderr();
    ReportLoadFailure(kind, cp932File, reason);
    return testing::internal::GetCapturedStderr();
}

TEST(LoadReport, NamesTheKindTheFileAsAPathAndTheReasonOnOneLine) {
    EXPECT_EQ(Printed(LoadedKind::kPicture, "Data\\Picture\\x.png", "no such file"),
              "vorn: picture \"Data/Picture/x.png\": no such file\n");
    // A Shift-JIS name whose trail byte is a backslash stays one character.
    EXPECT_EQ(Printed(LoadedKind::kSound, text::Sjis("Data\\BGM\\表.wav"), "r"),
              "vorn: sound \"Data/BGM/表.wav\": r\n");
    // Bytes that would steer the terminal are not printed as they are.
    EXPECT_EQ(Printed(LoadedKind::kMap, "Data\\a\x1b[2J\nb.map", "r"), "vorn: map \"Data/a?[2J?b.map\": r\n");
    EXPECT_EQ(Printed(LoadedKind::kMovie, "m.ogv", "r"), "vorn: movie \"m.ogv\": r\n");
}

TEST(LoadReport, AHoldKeepsTheInnerLoadsQuiet) {
    testing::internal::CaptureStderr();
    {
        LoadReportHold outer;
        {
            LoadReportHold inner;
            ReportLoadFailure(LoadedKind::kMovie, "a", "r");
        }
        ReportLoadFailure(LoadedKind::kMovie, "b", "r");
    }
    ReportLoadFailure(LoadedKind::kPicture, "c", "r");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "vorn: picture \"c\": r\n");
}

// Loads a game can repeat at every frame, with no box: each kind, file and
// reason is told once until the library starts again; every other load
// tells each failure. A held report is neither told nor counted as told.
TEST(LoadReport, InAOnceScopeEachFileAndReasonIsToldOnce) {
    ForgetReportedLines();
    testing::internal::CaptureStderr();
    {
        LoadReportOnce once;
        for (int i = 0; i < 3; ++i) ReportLoadFailure(LoadedKind::kPicture, "a", "r");
        ReportLoadFailure(LoadedKind::kPicture, "a", "s");
        ReportLoadFailure(LoadedKind::kMovie, "a", "r");
        ReportLoadFailure(LoadedKind::kPicture, "b", "r");
        {
            LoadReportHold hold;
            ReportLoadFailure(LoadedKind::kPicture, "c", "r");
        }
        ReportLoadFailure(LoadedKind::kPicture, "c", "r");
        // A scope that is off leaves the one around it on.
        LoadReportOnce off(false);
        ReportLoadFailure(LoadedKind::kPicture, "b", "r");
    }
    {
        LoadReportOnce off(false);
        ReportLoadFailure(LoadedKind::kSound, "d", "r");
        ReportLoadFailure(LoadedKind::kSound, "d", "r");
    }
    {
        LoadReportOnce again;
        ReportLoadFailure(LoadedKind::kPicture, "a", "r");
    }
    ReportLoadFailure(LoadedKind::kPicture, "a", "r");
    ForgetReportedLines();
    {
        LoadReportOnce afterAStart;
        ReportLoadFailure(LoadedKind::kPicture, "a", "r");
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vorn: picture \"a\": r\n"
              "vorn: picture \"a\": s\n"
              "vorn: movie \"a\": r\n"
              "vorn: picture \"b\": r\n"
              "vorn: picture \"c\": r\n"
              "vorn: sound \"d\": r\n"
              "vorn: sound \"d\": r\n"
              "vorn: picture \"a\": r\n"
              "vorn: picture \"a\": r\n");
}

TEST(LoadReport, TheReasonNamesTheFormatTheFirstBytesShow) {
    const struct {
        LoadedKind kind;
        std::string head;
        const char* reason;
    } cases[] = {
        {LoadedKind::kPicture, "", "an empty file"},
        {LoadedKind::kPicture, "\x89PNG\r\n", "not a picture the player reads (PNG data it cannot decode)"},
        {LoadedKind::kPicture, "BM", "not a picture the player reads (BMP data it cannot decode)"},
        {LoadedKind::kPicture, "hello", "not a picture the player reads (no BMP, JPEG, PNG, TGA, DDS or BGRA data)"},
        {LoadedKind::kSound, std::string("RIFF\x10\0\0\0WAVEfmt ", 16), "not a sound the player plays (WAVE data it cannot decode)"},
        // "WAVE" past a head that is too short to hold it.
        {LoadedKind::kSound, std::string("RIFF\x10\0\0\0WAV", 11), "not a sound the player plays (no WAVE, MP3 or Ogg Vorbis data)"},
        {LoadedKind::kSound, "OggS", "not a sound the player plays (Ogg Vorbis data it cannot decode)"},
        {LoadedKind::kSound, "ID3\x03", "not a sound the player plays (MP3 data it cannot decode)"},
        {LoadedKind::kMovie, std::string("\0\0\1\xBA", 4), "not a movie the player plays (MPEG data it cannot decode)"},
        {LoadedKind::kMovie, "#EXTM3U\n", "not a movie the player plays (no Ogg Theora, MPEG, AVI, ASF or MP4 data)"},
    };
    for (const auto& c : cases) EXPECT_EQ(RefusedDataReason(c.kind, Bytes(c.head)), c.reason) << c.head;
}

TEST(LoadReport, ARefusalIsTakenOnce) {
    SetLoadRefusal("why");
    EXPECT_EQ(TakeLoadRefusal(), "why");
    EXPECT_EQ(TakeLoadRefusal(), "");
}

}  // namespace
}  // namespace vorn
