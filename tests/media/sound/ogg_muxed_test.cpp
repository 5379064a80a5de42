// Ogg Vorbis beside another stream in one file, as a movie's sound lies
// beside its video: whatever the layout, the sound decodes to the same
// samples as the stream alone, from the start and from a seek.
#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <cstring>
#include <vector>

#include "tests/media/sound/decoder_support.h"

namespace vorn {
namespace {

using test::Bytes;
using test::MemDecoder;

struct Page {
    Bytes bytes;
    bool bos;
    int64_t granule;
};

// The pages of a well-formed file, in order.
std::vector<Page> PagesOf(const Bytes& file) {
    std::vector<Page> pages;
    for (size_t at = 0; at + 27 <= file.size();) {
        const size_t segments = file[at + 26];
        size_t length = 27 + segments;
        for (size_t i = 0; i < segments; ++i) length += file[at + 27 + i];
        Page p{Bytes(file.begin() + ptrdiff_t(at), file.begin() + ptrdiff_t(at + length)), (file[at + 5] & 2) != 0, 0};
        std::memcpy(&p.granule, &file[at + 6], 8);
        pages.push_back(std::move(p));
        at += length;
    }
    return pages;
}

// Pages of a stream that is no Vorbis: its beginning page, then pages of
// `bytes` bytes of data each.
class OtherStream {
public:
    OtherStream() {
        ogg_stream_init(&os_, 0x7e57);
        Bytes head{0x80, 'v', 'i', 'd', 'e', 'o'};
        Put(head, true);
    }
    ~OtherStream() { ogg_stream_clear(&os_); }
    Bytes DataPage(int bytes) {
        Bytes body(size_t(bytes) - 40);
        for (size_t i = 0; i < body.size(); ++i) body[i] = uint8_t(i * 131 + granule_);
        return Put(body, false);
    }
    Bytes beginning;

private:
    Bytes Put(Bytes& body, bool first) {
        ogg_packet p{};
        p.packet = body.data();
        p.bytes = long(body.size());
        p.b_o_s = first;
        p.granulepos = granule_++;
        ogg_stream_packetin(&os_, &p);
        Bytes out;
        ogg_page page;
        while (ogg_stream_flush(&os_, &page)) {
            out.insert(out.end(), page.header, page.header + page.header_len);
            out.insert(out.end(), page.body, page.body + page.body_len);
        }
        if (first) beginning = out;
        return out;
    }
    ogg_stream_state os_;
    int64_t granule_ = 0;
};

// The sound's beginning page, the other stream's, the sound's other header
// pages, then before each data page of the sound a page of the other
// stream of `otherBytes` bytes.
Bytes Muxed(const Bytes& sound, int otherBytes) {
    OtherStream other;
    const std::vector<Page> pages = PagesOf(sound);
    Bytes out = pages[0].bytes;
    out.insert(out.end(), other.beginning.begin(), other.beginning.end());
    for (size_t i = 1; i < pages.size(); ++i) {
        if (pages[i].granule != 0) {
            const Bytes page = other.DataPage(otherBytes);
            out.insert(out.end(), page.begin(), page.end());
        }
        out.insert(out.end(), pages[i].bytes.begin(), pages[i].bytes.end());
    }
    return out;
}

TEST(OggVorbisBesideOtherStreams, DecodesAsTheSoundAlone) {
    const struct {
        const char* name;
        int frames;
        int otherBytes;
    } cases[] = {
        // All of the sound on one page, after a page larger than a read.
        {"one page of sound after a large page", 11025, 6000},
        {"one page of sound after a small page", 11025, 100},
        {"pages of sound between large pages", 3 * 44100, 9000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes alone = test::EncodeVorbis(test::Tone(c.frames, 1, 44100), 1, 44100);
        size_t dataPages = 0;
        for (const Page& p : PagesOf(alone)) dataPages += p.granule != 0;
        ASSERT_EQ(dataPages == 1, c.frames == 11025) << dataPages;
        const Bytes pcm = MemDecoder(alone).Whole();
        ASSERT_EQ(pcm.size(), size_t(c.frames) * 2);

        MemDecoder m(Muxed(alone, c.otherBytes));
        ASSERT_TRUE(m.ok());
        EXPECT_EQ(m.d().dataSize, c.frames * 2);
        EXPECT_EQ(m.Whole(), pcm);
        // A loop's seek back to the start, and one into the middle.
        for (const int sample : {0, c.frames / 2}) {
            ASSERT_EQ(SeekSoundDecoder(&m.d(), sample), 0) << sample;
            const Bytes want(pcm.begin() + sample * 2, pcm.end());
            EXPECT_EQ(m.Read(int(want.size()) + 100), want) << sample;
        }
    }
}

}  // namespace
}  // namespace vorn
