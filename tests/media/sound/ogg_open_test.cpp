// An Ogg Vorbis sound opens on the pages at its start and near its end,
// whatever its length; bytes beyond them that are not the sound's pages in
// order are met as it plays, and it plays on from there as if they had been
// passed over from the start.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "tests/media/sound/decoder_support.h"
#include "tests/support/sound/ogg_pages.h"

namespace vorn {
namespace {

using test::Bytes;

// The stretches of the stream read since the last look.
using Spans = std::vector<std::pair<int64_t, int64_t>>;
Spans readSpans;

const StreamOps& CountingMemOps() {
    static const StreamOps ops = [] {
        StreamOps o = *GetMemStreamOps();
        o.read = [](void* buffer, size_t elementSize, size_t count, StreamHandle stream) {
            const int64_t at = MemStreamTell(stream);
            const size_t got = MemStreamRead(buffer, elementSize, count, stream);
            if (got > 0) readSpans.emplace_back(at, MemStreamTell(stream));
            return got;
        };
        return o;
    }();
    return ops;
}

// A decoder over the image whose reads at its open go to *open.
std::unique_ptr<test::MemDecoder> OpenCounted(const Bytes& image, Spans* open) {
    readSpans.clear();
    auto decoder = std::make_unique<test::MemDecoder>(image, CountingMemOps());
    *open = std::exchange(readSpans, {});
    return decoder;
}

// Bytes read, counting each time a byte was read.
int64_t BytesRead(const Spans& spans) {
    int64_t n = 0;
    for (const auto& [from, to] : spans) n += to - from;
    return n;
}

// Whether any byte of [from, to) was read.
bool Reached(const Spans& spans, int64_t from, int64_t to) {
    return std::any_of(spans.begin(), spans.end(),
                       [&](const auto& s) { return s.first < to && from < s.second; });
}

// Noise, which takes many bytes a second: two minutes make some 700 KB,
// eleven times the 64 KB near the end that vorbisfile looks through.
Bytes NoiseVorbis(int seconds) {
    std::vector<int16_t> noise(size_t(seconds) * 22050);
    uint32_t seed = 7;
    for (int16_t& v : noise)
        v = int16_t(((seed = seed * 1103515245 + 12345) >> 16) % 20000 - 10000);
    return test::EncodeVorbis(noise, 1, 22050);
}

TEST(OggVorbisOpen, ReadsAsMuchOfALongFileAsOfAShortOne) {
    const Bytes shortFile = NoiseVorbis(10);
    const Bytes longFile = NoiseVorbis(120);
    ASSERT_GT(longFile.size(), 10 * shortFile.size());
    Spans shortOpen, longOpen;
    const auto shortSound = OpenCounted(shortFile, &shortOpen);
    const auto longSound = OpenCounted(longFile, &longOpen);
    ASSERT_TRUE(shortSound->ok());
    ASSERT_TRUE(longSound->ok());
    EXPECT_EQ(longSound->d().dataSize, 120 * 22050 * 2);
    // The pages at the start, those of the last 64 KB that vorbisfile
    // looks through for the length, and one page more on either side.
    EXPECT_LT(BytesRead(longOpen), BytesRead(shortOpen) + 2 * 65536)
        << "of " << longFile.size() << " bytes";

    // Read as it is asked for, it is the same sound, from the start and
    // from a seek anywhere.
    const std::vector<int16_t> reference = test::OvReadAll(longFile);
    ASSERT_EQ(reference.size(), size_t(120 * 22050));
    EXPECT_TRUE(test::Samples16(longSound->Read(int(reference.size()) * 2 + 100)) == reference);
    for (const int sample : {0, 2'000'000, 22050 * 60, 5}) {
        SCOPED_TRACE(sample);
        ASSERT_EQ(SeekSoundDecoder(&longSound->d(), sample), 0);
        const std::vector<int16_t> want(
            reference.begin() + sample,
            reference.begin() + std::min<size_t>(reference.size(), size_t(sample) + 30000));
        EXPECT_TRUE(test::Samples16(longSound->Read(int(want.size()) * 2)) == want);
    }
}

// The file with `bytes` put in place of the pages [from, to) of `pages`.
Bytes WithBytesInPlace(const std::vector<test::OggPage>& pages, size_t from, size_t to,
                       const Bytes& bytes) {
    std::vector<Bytes> parts;
    for (size_t i = 0; i < from; ++i) parts.push_back(pages[i].bytes);
    parts.push_back(bytes);
    for (size_t i = to; i < pages.size(); ++i) parts.push_back(pages[i].bytes);
    return test::Joined(parts);
}

TEST(OggVorbisOpen, DamageBeyondTheOpenIsPassedOverAsItPlays) {
    const Bytes alone = NoiseVorbis(90);
    const std::vector<test::OggPage> pages = test::OggPagesOf(alone);
    const size_t m = pages.size() / 2;
    int64_t at = 0;  // where page m starts
    for (size_t i = 0; i < m; ++i) at += int64_t(pages[i].bytes.size());
    ASSERT_GT(at, 4 * 65536);
    Bytes corrupt = pages[m].bytes;
    corrupt[corrupt.size() / 2] ^= 0x5A;
    const Bytes cut(pages[m].bytes.begin(),
                    pages[m].bytes.begin() + ptrdiff_t(pages[m].bytes.size() / 2));
    const Bytes holed = WithBytesInPlace(pages, m, m + 1, {});
    const struct {
        const char* name;
        Bytes file;
        const Bytes* sameAs;  // the file that decodes to the same sound
    } cases[] = {
        {"another stream's page", WithBytesInPlace(pages, m, m, test::OtherStreamPage(1, 3000)),
         &alone},
        {"a page again", WithBytesInPlace(pages, m, m, pages[m - 1].bytes), &alone},
        {"bytes that are no page", WithBytesInPlace(pages, m, m, Bytes(1000, 0x33)), &alone},
        {"a page whose checksum fails", WithBytesInPlace(pages, m, m + 1, corrupt), &holed},
        {"a page cut short", WithBytesInPlace(pages, m, m + 1, cut), &holed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::MemDecoder reference(*c.sameAs);
        const Bytes pcm = reference.Whole();
        ASSERT_GT(pcm.size(), 0u);
        Spans open;
        const auto sound = OpenCounted(c.file, &open);
        ASSERT_TRUE(sound->ok());
        ASSERT_FALSE(Reached(open, at - 1, at + 1)) << "the open reached the damage";
        EXPECT_EQ(sound->d().dataSize, reference.d().dataSize);
        EXPECT_TRUE(sound->Read(int(pcm.size()) + 100) == pcm);
        // A loop's seek back to the start, and one past the damage (a page
        // lost leaves its samples out, so a sample number past it is the
        // reference's to say).
        for (const int sample : {0, int(pcm.size() / 2 * 2 / 3)}) {
            SCOPED_TRACE(sample);
            ASSERT_EQ(SeekSoundDecoder(&sound->d(), sample), 0);
            ASSERT_EQ(SeekSoundDecoder(&reference.d(), sample), 0);
            EXPECT_TRUE(sound->Read(int(pcm.size()) + 100) ==
                        reference.Read(int(pcm.size()) + 100));
        }
    }
}

}  // namespace
}  // namespace vorn
