// MP3 through libmpg123 in feed mode: the decoder takes the source in
// blocks and keeps what it cannot hand out yet; Reset starts a fresh feed.
// Nothing is trimmed, as a frame-by-frame converter gives it.
#include <mpg123.h>

#include <mutex>

#include "platform/acm/codecs.h"

namespace vorn::acm {

namespace {

class Mp3Converter : public Converter {
  public:
    explicit Mp3Converter(const SourceLayout& l) : l_(l) {
        static std::once_flag once;
        std::call_once(once, [] { mpg123_init(); });
        int err = 0;
        handle_ = mpg123_new(nullptr, &err);
        if (!handle_) return;
        mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
        // Every frame gives its whole 1152 (or 576) samples, the encoder's
        // info frame and its delay and padding included: the sound's length
        // and loop points count in frames of the file.
        mpg123_param(handle_, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
        mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_IGNORE_INFOFRAME, 0.0);
        // Nothing in a tag is used, and its size is only a claim: parsed,
        // the tag is read whole into one block of that size first. Skipped,
        // it costs nothing beyond the bytes that come.
        mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_SKIP_ID3V2, 0.0);
        mpg123_format_none(handle_);
        mpg123_format(handle_, long(l_.format.samplesPerSec), l_.format.channels == 1 ? MPG123_MONO : MPG123_STEREO,
                      MPG123_ENC_SIGNED_16);
        Reset();
    }
    ~Mp3Converter() override {
        if (handle_) {
            mpg123_close(handle_);
            mpg123_delete(handle_);
        }
    }
    bool Ok() const { return handle_ != nullptr && open_; }

    int Convert(const uint8_t* src, size_t srcBytes, uint8_t* dst, size_t dstBytes, size_t* used,
                size_t* produced) override {
        *used = 0;
        *produced = 0;
        if (!Ok()) return -1;
        size_t total = 0;
        const unsigned char* in = src;
        size_t inBytes = srcBytes;
        for (int rounds = 0; rounds < 64; ++rounds) {
            size_t done = 0;
            const int r = mpg123_decode(handle_, in, inBytes, dst + total, dstBytes - total, &done);
            in = nullptr;
            inBytes = 0;
            total += done;
            if (r == MPG123_NEW_FORMAT) continue;
            if (r == MPG123_OK && total < dstBytes) continue;
            if (r == MPG123_OK || r == MPG123_NEED_MORE) break;
            // A damaged stream: what came out so far stands.
            *used = srcBytes;
            *produced = total;
            return total ? 0 : -1;
        }
        *used = srcBytes;
        *produced = total;
        return 0;
    }
    void Reset() override {
        if (!handle_) return;
        mpg123_close(handle_);
        open_ = mpg123_open_feed(handle_) == MPG123_OK;
    }
    size_t EstimateOutput(size_t srcBytes) const override {
        const uint64_t in = l_.format.avgBytesPerSec ? l_.format.avgBytesPerSec : 16000;
        const uint64_t out = uint64_t(l_.format.samplesPerSec) * l_.format.channels * 2;
        return size_t(uint64_t(srcBytes) * out / in);
    }
    size_t InputUnit() const override { return 1; }
    size_t OutputPerUnit() const override { return 0; }

  private:
    SourceLayout l_;
    mpg123_handle* handle_ = nullptr;
    bool open_ = false;
};

}  // namespace

std::unique_ptr<Converter> MakeMp3Converter(const SourceLayout& layout) {
    auto c = std::make_unique<Mp3Converter>(layout);
    if (!c->Ok()) return nullptr;
    return c;
}

}  // namespace vorn::acm
