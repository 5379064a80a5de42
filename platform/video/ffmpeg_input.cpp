// A movie file opened for FFmpeg through our own reads of it. FFmpeg left to
// open a path itself follows whatever the file names: a playlist's segments,
// a concat list's files, URLs. A game's movie must not reach outside its
// folder, so the demuxer gets the file's bytes and nothing else.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "platform/video/ffmpeg_bounds.h"
#include "platform/video/ffmpeg_ptr.h"
#include "platform/video/mov_tables.h"
#include "platform/video/video.h"

extern "C" {
#include <libavutil/avstring.h>
#include <libavutil/mem.h>
}

namespace vorn::video {
namespace {

// The demuxers of the containers movie files come in; "mov" also stands for
// MP4. Playlist, concat and image-sequence demuxers are left out.
constexpr const char* kMovieFormats = "mpeg,mpegvideo,avi,asf,mov";
constexpr int kReadBuffer = 65536;
// Counts in a container (a sample table's entries, say) are only claims, and
// FFmpeg reserves what they claim before it reads the entries; it has no
// bound by what is left of the file. Outside the work on a file no block is
// larger than the largest frame's; a claim beyond fails as memory that is
// not there.
constexpr size_t kMaxBlockBytes = FrameBlockBytes(kMaxPixels);
// The demuxer's and the decoders' own records besides what the file
// holds: the largest a decoder of FFmpeg 5.1 takes as it opens is some 750
// KB (an AAC decoder's some 550 KB).
constexpr size_t kRecordBytes = size_t{1} << 20;
// An entry of FFmpeg's index takes 24 bytes, in a block it grows by a
// sixteenth at a time.
constexpr uint64_t kIndexEntryBytes = 26;

std::mutex& BoundMutex() {
    static std::mutex mutex;
    return mutex;
}

struct MovieFile {
    int fd = -1;
};

int ReadMovieFile(void* opaque, uint8_t* buffer, int size) {
    const int fd = static_cast<MovieFile*>(opaque)->fd;
    for (;;) {
        const ssize_t got = ::read(fd, buffer, static_cast<size_t>(size));
        if (got > 0) return static_cast<int>(got);
        if (got == 0) return AVERROR_EOF;
        if (errno != EINTR) return AVERROR(errno);
    }
}

int64_t SeekMovieFile(void* opaque, int64_t offset, int whence) {
    const int fd = static_cast<MovieFile*>(opaque)->fd;
    if (whence & AVSEEK_SIZE) {
        struct stat st{};
        return ::fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : AVERROR(errno);
    }
    const off_t at = ::lseek(fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : static_cast<int64_t>(at);
}

// Every open a demuxer asks for besides the file itself.
int RefuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

void CloseMovieFile(AVIOContext* io) {
    if (!io) return;
    auto* file = static_cast<MovieFile*>(io->opaque);
    if (file) {
        ::close(file->fd);
        delete file;
    }
    av_freep(&io->buffer);
    avio_context_free(&io);
}

bool Fail(std::string* error, const char* what) {
    if (error) *error = what;
    return false;
}

// The container FFmpeg takes the file for, as avformat_open_input would
// probe it; an ISO/QuickTime file whose tables claim more than it holds is
// refused as a damaged one, in the demuxer's name. One that fits may have
// FFmpeg hold more than its bytes, as *holds says.
bool Probe(AVFormatContext* context, int fd, const char* path, const AVInputFormat** format, MovHolds* holds) {
    if (av_probe_input_buffer2(context->pb, format, path, context, 0, context->format_probesize) < 0) *format = nullptr;
    if (!*format || !av_match_name("mov", (*format)->name)) return true;
    std::string reason;
    if (MovTablesFit(fd, &reason, holds)) return true;
    context->iformat = *format;
    av_log(context, AV_LOG_ERROR, "%s\n", reason.c_str());
    return false;
}

}  // namespace

FileBound::FileBound(size_t blockBytes) {
    BoundMutex().lock();
    av_max_alloc(blockBytes);
}

FileBound::~FileBound() {
    av_max_alloc(kMaxBlockBytes);
    BoundMutex().unlock();
}

int64_t FramePixelsFor(int64_t fileBytes) {
    const int64_t coded = std::clamp<int64_t>(fileBytes, 0, kMaxPixels / kPixelsPerFileByte) * kPixelsPerFileByte;
    return std::min(kMaxPixels, kUncodedPixels + coded);
}

size_t RecordBytesFor(int64_t fileBytes) {
    return std::clamp(size_t(std::max<int64_t>(fileBytes, 0)), kRecordBytes, kMaxBlockBytes);
}

void FormatCloser::operator()(AVFormatContext* c) const {
    AVIOContext* io = c && (c->flags & AVFMT_FLAG_CUSTOM_IO) ? c->pb : nullptr;
    avformat_close_input(&c);
    CloseMovieFile(io);
}

FormatPtr OpenMovieInput(const std::string& path, std::string* error, size_t* recordBytes) {
    static std::once_flag capped;
    std::call_once(capped, [] { av_max_alloc(kMaxBlockBytes); });
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        Fail(error, "cannot open");
        return nullptr;
    }
    auto* file = new MovieFile{fd};
    auto* buffer = static_cast<unsigned char*>(av_malloc(kReadBuffer));
    AVIOContext* io = buffer ? avio_alloc_context(buffer, kReadBuffer, 0, file, ReadMovieFile, nullptr, SeekMovieFile)
                             : nullptr;
    AVFormatContext* raw = io ? avformat_alloc_context() : nullptr;
    if (!raw) {
        if (io) {
            CloseMovieFile(io);
        } else {
            av_free(buffer);
            ::close(fd);
            delete file;
        }
        Fail(error, "no memory");
        return nullptr;
    }
    raw->pb = io;
    raw->flags |= AVFMT_FLAG_CUSTOM_IO;
    raw->io_open = RefuseOpen;
    const AVInputFormat* format = nullptr;
    MovHolds holds;
    if (!Probe(raw, fd, path.c_str(), &format, &holds)) {
        avformat_free_context(raw);
        CloseMovieFile(io);
        Fail(error, "cannot open");
        return nullptr;
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", kMovieFormats, 0);
    // No protocol at all: the file's bytes come through io.
    av_dict_set(&options, "protocol_whitelist", "none", 0);
    // Probed once: the open takes the container the probe found. An MP4's
    // header may inflate a compressed header and index every sample its
    // tables claim, each weighed by the walk.
    const uint64_t index = holds.indexEntries > kMaxBlockBytes / kIndexEntryBytes ? kMaxBlockBytes
                                                                                   : holds.indexEntries * kIndexEntryBytes;
    const uint64_t held = std::min<uint64_t>(std::max(holds.inflatedBytes, index), kMaxBlockBytes);
    const size_t bound = std::max(RecordBytesFor(avio_size(io)), size_t(held));
    int opened;
    {
        FileBound header(bound);
        opened = avformat_open_input(&raw, path.c_str(), format, &options);
    }
    av_dict_free(&options);
    if (opened < 0) {
        // A failed open frees the context but leaves our reader to us.
        CloseMovieFile(io);
        Fail(error, "cannot open");
        return nullptr;
    }
    if (recordBytes) *recordBytes = bound;
    return FormatPtr(raw);
}

}  // namespace vorn::video
