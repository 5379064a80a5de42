// Whole files and streams into memory, and WAVE file images of PCM.
#include <algorithm>
#include <cstring>
#include <new>

#include "media/base/log.h"
#include "media/file/file.h"
#include "media/sound/decoder_internal.h"
#include "platform/text/text.h"

namespace vorn {

using namespace sound_detail;

int BuildWaveFileImage(std::vector<uint8_t>* image, const void* format, int formatSize, const void* pcm,
                       int pcmSize) {
    if (formatSize < 0 || pcmSize < 0 || int64_t(formatSize) + pcmSize + 28 > 0x7FFFFFFF) return -1;
    const size_t total = size_t(formatSize) + size_t(pcmSize) + 28;
    try {
        image->assign(total, 0);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    uint8_t* p = image->data();
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) *p++ = uint8_t(v >> (8 * i));
    };
    auto tag = [&](const char* t) {
        std::memcpy(p, t, 4);
        p += 4;
    };
    tag("RIFF");
    put32(uint32_t(total - 8));
    tag("WAVE");
    tag("fmt ");
    put32(uint32_t(formatSize));
    if (formatSize) std::memcpy(p, format, size_t(formatSize));
    p += formatSize;
    tag("data");
    put32(uint32_t(pcmSize));
    if (pcmSize) std::memcpy(p, pcm, size_t(pcmSize));
    return 0;
}

namespace {

// The stream from its start to its end into data, a stretch at a time: the
// block is reserved whole but written only by the read (a file of tens of
// megabytes is not first filled with zeros).
int ReadAll(const SoundSource& s, std::vector<uint8_t>* data, const char* failure, const char* path) {
    const size_t size = size_t(std::max<int64_t>(SourceSize(s), 0));
    data->clear();
    try {
        data->reserve(size);
    } catch (const std::bad_alloc&) {
        if (path) LogFmtAdd(failure, path);
        else LogFmtAdd("%s", failure);
        return -1;
    }
    SourceSeek(s, 0);
    uint8_t stretch[1 << 16];
    while (data->size() < size) {
        const size_t want = std::min(sizeof stretch, size - data->size());
        const int got = SourceRead(s, stretch, want);
        if (got <= 0) break;
        data->insert(data->end(), stretch, stretch + got);
    }
    return 0;
}

}  // namespace

int ReadWholeSoundFile(const char* path, std::vector<uint8_t>* data) {
    const StreamHandle file = FileReadOpenBody(path, 0, 1, 0);
    if (!file) {
        LogFmtAdd(text::Sjis("右記のファイルのオープンに失敗しました：%s"), path);
        return -1;
    }
    const SoundSource source{*GetFileStreamOps(), file};
    const int r = ReadAll(source, data, text::Sjis("右記のファイルのロードに必要なメモリの確保に失敗しました：%s"), path);
    FileReadCloseBody(file);
    return r;
}

int ReadWholeStream(const SoundSource& source, std::vector<uint8_t>* data) {
    return ReadAll(source, data, text::Sjis("ストリームの読み込みに必要なメモリの確保に失敗しました"), nullptr);
}

}  // namespace vorn
