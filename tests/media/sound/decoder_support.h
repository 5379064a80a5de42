// A decoder over a memory image, closed with its stream; vorbisfile's own
// read loop as the reference decoding of Ogg Vorbis.
#pragma once

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <vector>

#include "media/sound/decoder.h"
#include "tests/support/sound/sound_fixtures.h"

namespace vorn::test {

class MemDecoder {
  public:
    // `ops` stand for the memory stream's own (a test's that watch it).
    explicit MemDecoder(Bytes image, const StreamOps& ops = *GetMemStreamOps()) : image_(std::move(image)) {
        stream_ = MemStreamOpen(image_.data(), image_.size());
        result_ = OpenSoundDecoder(SoundSource{ops, stream_}, &decoder_);
    }
    ~MemDecoder() {
        CloseSoundDecoder(&decoder_);
        MemStreamClose(stream_);
    }
    bool ok() const { return result_ == 0; }
    SoundDecoder& d() { return decoder_; }
    Bytes Whole() {
        WaveFormat f;
        Bytes out;
        EXPECT_EQ(DecodeWholeSound(&decoder_, &f, &out), 0);
        return out;
    }
    Bytes Read(int bytes) {
        Bytes out(size_t(std::max(bytes, 0)));
        const int got = ReadSoundDecoder(&decoder_, out.data(), bytes);
        out.resize(size_t(std::max(got, 0)));
        return out;
    }

  private:
    Bytes image_;
    StreamHandle stream_ = 0;
    SoundDecoder decoder_;
    int result_ = -1;
};

// The library's own loop over the same bytes.
inline std::vector<int16_t> OvReadAll(const Bytes& file) {
    OggVorbis_File vf;
    std::vector<int16_t> out;
    if (ov_open_callbacks(nullptr, &vf, reinterpret_cast<const char*>(file.data()), long(file.size()),
                          OV_CALLBACKS_NOCLOSE) != 0)
        return out;
    char buf[4096];
    int section;
    long got;
    Bytes bytes;
    while ((got = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section)) > 0) bytes.insert(bytes.end(), buf, buf + got);
    ov_clear(&vf);
    return Samples16(bytes);
}

}  // namespace vorn::test
