// The walk over an ISO/QuickTime file's atoms that weighs each table's
// count against the bytes that hold it, before FFmpeg reserves for it.
#include "platform/video/mov_tables.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/video/mov_walk.h"
#include "platform/video/video.h"
#include "tests/support/movie/movie_fixtures.h"
#include "tests/support/movie/mp4_boxes.h"
#include "tests/support/movie/mp4_claims.h"
#include "tests/support/temp_dir.h"

namespace vorn::test {
namespace {

bool Fits(const std::string& file, std::string* reason) {
    return video::MovTablesFit({reinterpret_cast<const uint8_t*>(file.data()), file.size()}, reason);
}

bool FitsOnDisk(const std::string& path, std::string* reason) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0) << path;
    const bool fits = video::MovTablesFit(fd, reason);
    ::close(fd);
    return fits;
}

std::string Handler(const char* type) {
    return VersionFlags(0) + Be32(0) + type + std::string(13, '\0');
}

// A movie of one track of that handler whose sample tables are `tables`.
std::vector<Box> Movie(std::vector<Box> tables, const char* handler = "vide") {
    return {ContainerBox(
        "moov",
        {LeafBox("mvhd", std::string(100, '\0')),
         ContainerBox("trak", {ContainerBox("mdia", {LeafBox("hdlr", Handler(handler)),
                                                     ContainerBox("minf", {ContainerBox("stbl", tables)})})})})};
}

std::string File(std::vector<Box> boxes) {
    return WriteBoxes(boxes);
}

// count entries of 4 bytes in a chunk-offset table holding `held` of them.
Box Offsets(uint32_t count, uint32_t held) {
    return LeafBox("stco", VersionFlags(0) + Be32(count) + std::string(4 * held, '\1'));
}

// A sample description: its 16 bytes, a picture's fields (or `fields` in all), then atoms.
std::string Description(std::string atoms = "", size_t fields = 86) {
    const std::string body = std::string(6, '\0') + Be16(1) + std::string(fields - 16, '\0') + atoms;
    return Be32(uint32_t(8 + body.size())) + "mp4v" + body;
}

Box Descriptions(uint32_t count, std::string entries) {
    return LeafBox("stsd", VersionFlags(0) + Be32(count) + entries);
}

// A movie fragment whose one track run of default sizes claims `count` samples.
std::string DefaultSizedRun(uint32_t count) {
    const Box run = LeafBox("trun", VersionFlags(0, 1) + Be32(count) + Be32(0));
    return File({ContainerBox("moof", {ContainerBox("traf", {run})})});
}

// A meta of that head (an MP4 meta's version and flags, or none) whose keys
// claim two and hold none.
std::string ClaimedKeys(std::string head) {
    const Box keys = LeafBox("keys", VersionFlags(0) + Be32(2));
    return File({ContainerBox("meta", {LeafBox("hdlr", Handler("mdta")), keys}, head)});
}

// An MPEG-4 descriptor: its tag, its length in four 7-bit groups, its body.
std::string Descriptor(uint8_t tag, const std::string& body, uint32_t length) {
    return std::string(1, char(tag)) + char(0x80 | (length >> 21 & 0x7F)) + char(0x80 | (length >> 14 & 0x7F)) +
           char(0x80 | (length >> 7 & 0x7F)) + char(length & 0x7F) + body;
}

// An esds whose decoder-specific descriptor claims `claim` bytes and holds
// `held`, after an ES descriptor of these fields, or (esFields empty) a
// descriptor of another tag and an ID.
Box Esds(uint32_t claim, size_t held, uint8_t objectType = 0x40, std::string esFields = std::string("\0\1\0", 3)) {
    const std::string specific = Descriptor(0x05, std::string(held, '\x12'), claim);
    const std::string config = std::string(1, char(objectType)) + std::string(12, '\0') + specific;
    const std::string configured = Descriptor(0x04, config, uint32_t(config.size()));
    const std::string head = esFields.empty()
                                 ? Descriptor(0x10, std::string("\0\1", 2), 2)
                                 : Descriptor(0x03, esFields, uint32_t(esFields.size() + configured.size()));
    return LeafBox("esds", VersionFlags(0) + head + configured);
}

std::string Compressed(const std::string& header, uint32_t inflated) {
    return CompressedMovie(header, inflated).Bytes();
}

// Each table's layout: its version and flags, the fields before its count
// and after it, then `entryBytes` of entries that hold exactly `count`
// entries, then bytes after them.
struct Layout {
    const char* type;
    uint8_t version;
    uint32_t flags;
    std::string before, after;
    uint32_t count;
    size_t entryBytes;
    std::string tail;
};

TEST(MovTables, EachTableHoldsItsCountAndNotOneMore) {
    const Layout layouts[] = {
        {"stts", 0, 0, "", "", 2, 16, ""},
        {"ctts", 0, 0, "", "", 2, 16, ""},
        {"stss", 0, 0, "", "", 3, 12, ""},
        {"stps", 0, 0, "", "", 3, 12, ""},
        {"stsc", 0, 0, "", "", 2, 24, ""},
        {"stsz", 0, 0, Be32(0), "", 3, 12, ""},
        {"stz2", 0, 0, Be32(4), "", 4, 2, ""},
        {"stz2", 0, 0, Be32(16), "", 2, 4, ""},
        {"stco", 0, 0, "", "", 2, 8, ""},
        {"co64", 0, 0, "", "", 2, 16, ""},
        {"elst", 0, 0, "", "", 2, 24, ""},
        {"elst", 1, 0, "", "", 2, 40, ""},
        {"sbgp", 0, 0, "rap ", "", 2, 16, ""},
        {"sbgp", 1, 0, "rap " + Be32(0), "", 2, 16, ""},
        {"sgpd", 0, 0, "sync", "", 3, 3, ""},
        {"sgpd", 1, 0, "sync" + Be32(2), "", 3, 6, ""},
        {"sgpd", 1, 0, "sync" + Be32(0), "", 2, 8, ""},
        // Version 2 as FFmpeg reads it, with a default length, and as the
        // standard writes it, without.
        {"sgpd", 2, 0, "sync" + Be32(1) + Be32(1), "", 3, 3, ""},
        {"sgpd", 2, 0, "sync" + Be32(1), "", 3, 3, ""},
        {"keys", 0, 0, "", "", 2, 16, ""},
        {"trun", 0, 0x301, "", Be32(0), 2, 16, ""},
        {"trun", 0, 0xF05, "", Be32(0) + Be32(0), 2, 32, ""},
        {"senc", 0, 2, "", "", 3, 6, ""},
        {"saiz", 0, 0, std::string(1, '\0'), "", 5, 5, ""},
        {"saiz", 0, 1, std::string(9, '\0'), "", 5, 5, ""},
        {"saio", 0, 0, "", "", 2, 8, ""},
        {"saio", 1, 1, std::string(8, '\0'), "", 2, 16, ""},
        {"pssh", 1, 0, std::string(16, '\0'), "", 2, 32, Be32(0)},
    };
    for (const Layout& l : layouts) {
        for (const uint32_t count : {l.count, l.count + 1}) {
            SCOPED_TRACE(testing::Message() << l.type << " version " << int(l.version) << " claiming " << count);
            const std::string body = VersionFlags(l.version, l.flags) + l.before + Be32(count) + l.after +
                                     std::string(l.entryBytes, '\0') + l.tail;
            std::string reason;
            const bool fits = Fits(File(Movie({LeafBox(l.type, body)})), &reason);
            EXPECT_EQ(fits, count == l.count) << reason;
            if (!fits) {
                EXPECT_NE(reason.find(std::string("'") + l.type + "' atom claims"), std::string::npos) << reason;
            }
        }
    }
}

TEST(MovTables, FilesThatFfmpegWritesFitAndClaimsNearItsCapDoNot) {
    TempDir dir;
    FfmpegClip clip;
    clip.soundMilliseconds = 500;
    for (const FfmpegKind kind : {FfmpegKind::Mp4, FfmpegKind::FragmentedMp4}) {
        clip.kind = kind;
        EncodeWithFfmpeg(clip, dir.path() + (kind == FfmpegKind::Mp4 ? "/whole.mp4" : "/fragmented.mp4"));
    }
    clip.soundMilliseconds = 0;
    EncodeWithFfmpeg(clip, dir.path() + "/silent.mp4");
    for (const char* name : {"whole.mp4", "fragmented.mp4", "silent.mp4"}) {
        std::string reason;
        EXPECT_TRUE(FitsOnDisk(dir.path() + "/" + name, &reason)) << name << ": " << reason;
        EXPECT_TRUE(Fits(ReadFile(dir.path() + "/" + name), &reason)) << name << ": " << reason;
    }
    for (const ClaimingFile& file :
         FilesClaimingNearTheCap(ReadFile(dir.path() + "/whole.mp4"), ReadFile(dir.path() + "/fragmented.mp4"))) {
        SCOPED_TRACE(file.name);
        std::string reason;
        EXPECT_FALSE(FitsOnDisk(dir.Write("claim.mp4", file.bytes), &reason));
        EXPECT_NE(reason.find("'" + file.atom + "' atom claims"), std::string::npos) << reason;
    }
}

// Where the demuxer reads atoms from, and what bounds them; nullptr: the
// file fits.
TEST(MovTables, AtomsAreReadWhereTheDemuxerReadsThem) {
    const Box bad = Offsets(3, 2);
    const std::string fitting = File(Movie({Offsets(2, 2)}));
    // Udta atoms nested around a table, n deep.
    const auto nested = [&](int n) {
        std::string bytes = bad.Bytes();
        for (int i = 0; i < n; ++i) bytes = ContainerBox("udta", {}, bytes).Bytes();
        return bytes;
    };
    // The stbl ends 4 bytes into its stco's entries.
    std::string cutByParent = File(Movie({Offsets(3, 3)}));
    const size_t stbl = cutByParent.find("stbl") - 4;
    cutByParent.replace(stbl, 4, Be32(uint32_t(cutByParent.size() - stbl - 4)));
    std::string cutByFile = File(Movie({Offsets(3, 3)}));
    cutByFile.erase(cutByFile.size() - 4);
    // The stco, last of all, runs to its parent's end.
    const auto sizeZero = [](uint32_t count) {
        std::string file = File(Movie({Offsets(count, 3)}));
        file.replace(file.size() - 28, 4, Be32(0));
        return file;
    };
    std::string largeSize = File(Movie({bad}));
    largeSize = Be32(1) + "moov" + Be64(largeSize.size() + 8) + largeSize.substr(8);
    const std::string compressed = Compressed(fitting, uint32_t(fitting.size()));
    const std::string badMovie = File(Movie({bad}));
    // Every sample lasts one tick; 100000 samples of a byte each.
    const Box unitTimes = LeafBox("stts", VersionFlags(0) + Be32(1) + Be32(100000) + Be32(1));
    const Box oneSize = LeafBox("stsz", VersionFlags(0) + Be32(1) + Be32(100000));
    const struct {
        const char* name;
        std::string file;
        const char* refused;
    } cases[] = {
        {"tables that hold their entries", fitting, nullptr},
        {"a table one entry short", File(Movie({bad})), "'stco' atom claims 3 entries of 4 bytes in 8 bytes"},
        {"a table cut by its parent's end", cutByParent, "'stco' atom claims 3 entries of 4 bytes in 8 bytes"},
        {"a table cut by the file's end", cutByFile, "'stco' atom claims 3 entries of 4 bytes in 8 bytes"},
        {"a table of size 0 to its parent's end", sizeZero(3), nullptr},
        {"a table of size 0 one entry short", sizeZero(4), "'stco' atom claims 4 entries of 4 bytes in 12 bytes"},
        {"a movie of a 64-bit size", largeSize, "'stco'"},
        {"atoms nested as deep as the walk goes", nested(video::kMaxAtomDepth), "'stco'"},
        {"atoms nested deeper", nested(video::kMaxAtomDepth + 1), "nested more than 16 deep"},
        {"a table in a track's user data", File(Movie({ContainerBox("udta", {bad})})), "'stco'"},
        {"a free atom holding a movie", File({ContainerBox("free", {LeafBox("mvhd", ""), bad})}), "'stco'"},
        {"a hoov atom holding a movie", File({ContainerBox("hoov", {LeafBox("mvhd", ""), bad})}), "'stco'"},
        {"a free atom holding anything else", File({ContainerBox("free", {bad})}), nullptr},
        {"keys in a QuickTime meta", ClaimedKeys(""), "'keys'"},
        {"keys in an MP4 meta", ClaimedKeys(VersionFlags(0)), "'keys'"},
        {"a description holding its atoms", File(Movie({Descriptions(1, Description(LeafBox("esds", "x").Bytes()))})),
         nullptr},
        {"a table inside a description's atoms",
         File(Movie({Descriptions(1, Description(ContainerBox("wave", {bad}).Bytes()))})), "'stco'"},
        {"a table at any offset of a description", File(Movie({Descriptions(1, Description("odd" + bad.Bytes()))})),
         "'stco'"},
        {"two descriptions", File(Movie({Descriptions(2, Description() + Description())})), nullptr},
        {"more descriptions claimed than held", File(Movie({Descriptions(2, Description())})),
         "'stsd' atom claims 2 sample descriptions, 1 lie inside it"},
        {"a description past its stsd", File(Movie({Descriptions(1, Description().substr(0, 80))})),
         "'stsd' atom claims 1 sample descriptions, 0 lie inside it"},
        {"a description shorter than its fields, then another",
         File(Movie({Descriptions(2, Description("", 40) + Description())})), "is not followed where it ends"},
        {"a last description shorter than its fields",
         File(Movie({Descriptions(2, Description() + Description("", 40))})), nullptr},
        {"a sound's fields in a sound track",
         File(Movie({Descriptions(2, Description("", 40) + Description())}, "soun")), nullptr},
        {"samples of one size beyond the file", File(Movie({oneSize})), "'stsz' atom claims samples"},
        {"samples of one size within the file", File(Movie({LeafBox("stsz", VersionFlags(0) + Be32(1) + Be32(100))})),
         nullptr},
        {"sound indexed by its chunks", File(Movie({unitTimes, oneSize}, "soun")), nullptr},
        {"sound with a picture handler in its descriptions",
         File(Movie({Descriptions(1, Description(LeafBox("hdlr", Handler("vide")).Bytes())), unitTimes, oneSize},
                    "soun")),
         "'stsz' atom claims samples"},
        {"sound with a track inside", File(Movie({unitTimes, oneSize, ContainerBox("trak", {})}, "soun")),
         "'stsz' atom claims samples"},
        {"a track run of default sizes beyond the file", DefaultSizedRun(100000), "'trun' atom claims samples"},
        {"a track run of default sizes within the file", DefaultSizedRun(10), nullptr},
        {"encrypted samples of no subsamples beyond the file",
         File(Movie({LeafBox("senc", VersionFlags(0) + Be32(100000))})), "'senc' atom claims samples"},
        {"a compressed movie header", compressed, nullptr},
        {"a table inside a compressed movie header", Compressed(badMovie, uint32_t(badMovie.size())), "'stco'"},
        {"a compressed header claiming more than it inflates to", Compressed(fitting, uint32_t(fitting.size() + 1)),
         "'cmov' atom claims"},
        {"a compressed header claiming more than deflate makes", Compressed(fitting, 0x01000000),
         "'cmov' atom claims 16777216 bytes inflated from"},
        {"a compressed header inside a compressed header", Compressed(compressed, uint32_t(compressed.size())),
         "inside a compressed movie header"},
        // FFmpeg reserves a decoder-specific descriptor by its length.
        {"a decoder descriptor that its esds holds", File(Movie({Descriptions(1, Description(Esds(5, 5).Bytes()))})),
         nullptr},
        {"a decoder descriptor claiming a byte more",
         File(Movie({Descriptions(1, Description(Esds(6, 5).Bytes()))})),
         "'esds' atom claims a decoder descriptor of 6 bytes in 5 bytes"},
        {"a decoder descriptor claiming 256 MB", File(Movie({Descriptions(1, Description(Esds((1 << 28) - 1, 5).Bytes()))})),
         "'esds' atom claims a decoder descriptor of 268435455 bytes"},
        {"an esds in a sound description's wave",
         File(Movie({Descriptions(1, Description(ContainerBox("wave", {Esds(6, 5)}).Bytes(), 36))}, "soun")),
         "'esds' atom claims a decoder descriptor of 6 bytes"},
        {"an esds beside the track", File({ContainerBox("moov", {LeafBox("mvhd", std::string(100, '\0')), Esds(6, 5)})}),
         "'esds' atom claims a decoder descriptor of 6 bytes"},
        {"an ES descriptor naming a URL and the streams it follows",
         File(Movie({Descriptions(1, Description(Esds(6, 5, 0x40, std::string("\0\1\xE0\0\2\3xyz\0\4", 11)).Bytes()))})),
         "'esds' atom claims a decoder descriptor of 6 bytes in 5 bytes"},
        {"another descriptor and an ID for an ES descriptor", File(Movie({Descriptions(1, Description(Esds(6, 5, 0x40, "").Bytes()))})),
         "'esds' atom claims a decoder descriptor of 6 bytes in 5 bytes"},
        // MPEG-1 and MPEG-2 sound have none: FFmpeg reads no such descriptor.
        {"a descriptor of MPEG-1 sound", File(Movie({Descriptions(1, Description(Esds(1 << 20, 5, 0x6B).Bytes()))})),
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string reason;
        const bool fits = Fits(c.file, &reason);
        EXPECT_EQ(fits, c.refused == nullptr) << reason;
        if (c.refused) {
            EXPECT_NE(reason.find(c.refused), std::string::npos) << reason;
        }
    }
}

// A byte source of zeros.
class Zeros final : public video::mov::Source {
public:
    explicit Zeros(uint64_t size) : size_(size) {}
    uint64_t Size() const override { return size_; }
    void Read(uint64_t, uint8_t* out, size_t n) override { std::memset(out, 0, n); }

private:
    uint64_t size_;
};

// Every atom the walk reads takes bytes of the file or of a header it
// inflated: 8, or 4 when a scan finds one starting inside another. The
// densest layout a file has, a description whose every fourth byte starts
// a header, fits; no file reaches the bound, which the walk keeps all the
// same: it refuses an atom beyond a quarter of the bytes.
TEST(MovTables, AtomsBeyondAQuarterOfTheBytesAreRefused) {
    std::string dense;
    for (int i = 0; i < 2000; ++i) dense += "hdlr";
    std::string reason;
    EXPECT_TRUE(Fits(File({Descriptions(1, Description(dense))}), &reason)) << reason;

    Zeros file(4000);
    video::mov::Walk walk(file, &reason);
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(walk.Count()) << i;
    EXPECT_FALSE(walk.Count());
    EXPECT_EQ(reason, "more atoms than its 4000 bytes hold");
}

// The atoms are bounded by the file, not by a number: a fragmented movie of
// one fragment per frame has seven atoms a frame, more than 2^20 in about 40
// minutes at 25 frames a second. Here the muxer's last fragment (four
// frames) is repeated at its own times until there are more than 2^20.
TEST(MovTables, AFragmentedMovieOfMoreThanAMillionAtomsFits) {
    TempDir dir;
    FfmpegClip clip;
    clip.kind = FfmpegKind::FragmentedMp4;
    clip.frames = 8;
    const std::string path = dir.path() + "/made.mp4";
    EncodeWithFfmpeg(clip, path);
    const std::vector<Box> made = ReadBoxes(ReadFile(path));
    std::vector<Box> head, fragment;
    for (const Box& box : made) {
        if (box.type == "moof") fragment = {box};
        else if (box.type == "mdat" && !fragment.empty()) fragment.push_back(box);
        else if (fragment.empty()) head.push_back(box);
    }
    ASSERT_EQ(fragment.size(), 2u);
    std::vector<Box> copy = fragment;
    Box& decodeTime = BoxAt(copy, "moof/traf/tfdt");
    ASSERT_EQ(decodeTime.body.size(), 12u) << "a 64-bit base time";
    std::string file = WriteBoxes(head);
    constexpr uint32_t kFragments = (uint32_t{1} << 20) / 7 + 1;
    for (uint32_t n = 0; n < kFragments; ++n) {
        BoxAt(copy, "moof/mfhd").body = VersionFlags(0) + Be32(n + 1);
        decodeTime.body = VersionFlags(1) + Be64(uint64_t(n) * 4 * 512);  // four frames of 512 ticks
        file += WriteBoxes(copy);
    }
    std::string reason;
    EXPECT_TRUE(Fits(file, &reason)) << reason;
    std::string error;
    auto stream = video::OpenMediaFile(dir.Write("long.mp4", file), &error);
    ASSERT_NE(stream, nullptr) << error;
    std::vector<uint8_t> pixels(32 * 32 * 4);
    EXPECT_TRUE(stream->NextFrame(pixels.data(), 32 * 4, nullptr));
}

}  // namespace
}  // namespace vorn::test
