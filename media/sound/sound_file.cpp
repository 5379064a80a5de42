// Whole files and streams into memory, and WAVE file images of PCM.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "media/base/load_report.h"
#include "media/base/log.h"
#include "media/file/file.h"
#include "media/file/stream.h"
#include "media/sound/decoder_internal.h"
#include "platform/fs/whole_file.h"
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

// A read that failed, in the log: a file's by its path (UTF-8 format with
// one %s), else the stream's.
void LogFailure(const char* path, const char* fileFormat, const char* streamText) {
    if (path) LogFmtAdd(text::Sjis(fileFormat), path);
    else Log(streamText);
}

// The stream from its start to its end into data (of a file at `path`, or
// nullptr), unless it is larger than a sound is read whole: that is refused
// before it is read, and the load names the cap.
int ReadAll(const SoundSource& s, std::vector<uint8_t>* data, const char* path) {
    data->clear();
    // Its whole size, not the decoder's: a file of 2 GB and more is named for it.
    const int64_t size = std::max<int64_t>(StreamSize(s.ops, s.stream), 0);
    SourceSeek(s, 0);
    fs::WholeFile file = fs::ReadWhole(size, fs::kWholeFileCap, fs::OverCap::kRefuse, [&s](uint8_t* to, size_t want) {
        return size_t(std::max(SourceRead(s, to, want), 0));
    });
    if (file.status == fs::WholeStatus::kOverCap) {
        SetLoadRefusal(fs::OverCapReason(file.size, file.cap));
        LogFailure(path, "右記のファイルは一度に読み込める大きさを越えています：%s",
                   "ストリームが一度に読み込める大きさを越えています");
        return -1;
    }
    if (file.status == fs::WholeStatus::kNoMemory) {
        LogFailure(path, "右記のファイルのロードに必要なメモリの確保に失敗しました：%s",
                   "ストリームの読み込みに必要なメモリの確保に失敗しました");
        return -1;
    }
    *data = std::move(file.bytes);
    return 0;
}

}  // namespace

int ReadWholeSoundFile(const char* path, std::vector<uint8_t>* data) {
    const StreamHandle file = FileReadOpenBody(path, 0, 1, 0);
    if (!file) {
        LogFmtAdd(text::Sjis("右記のファイルのオープンに失敗しました：%s"), path);
        return -1;
    }
    const int r = ReadAll(SoundSource{*GetFileStreamOps(), file}, data, path);
    FileReadCloseBody(file);
    return r;
}

int ReadWholeStream(const SoundSource& source, std::vector<uint8_t>* data) { return ReadAll(source, data, nullptr); }

}  // namespace vorn
