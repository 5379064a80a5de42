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
#include <vector>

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
// bound by what is left of the file. No block a movie the stand-in shows
// needs is larger than a frame of the most pixels it takes at 8 bytes a
// pixel: twice the 8-bit RGBA or YUV movies decode to, room for wider
// samples and the rows decoders pad frames with. A claim beyond that fails
// as memory that is not there. The mov demuxer's claims are weighed against
// the file before it reads them (mov_tables.h); this stays for every other.
constexpr size_t kMaxBlockBytes = size_t{kMaxPixels} * 8;
// While a header is read, before any frame: a tag, a chunk or an index holds
// no more than the file's bytes, besides the demuxer's own few records.
constexpr size_t kHeaderRecordBytes = size_t{256} << 10;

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
// refused as a damaged one, in the demuxer's name.
bool Probe(AVFormatContext* context, int fd, const char* path, const AVInputFormat** format) {
    if (av_probe_input_buffer2(context->pb, format, path, context, 0, context->format_probesize) < 0) *format = nullptr;
    if (!*format || !av_match_name("mov", (*format)->name)) return true;
    std::string reason;
    if (MovTablesFit(fd, &reason)) return true;
    context->iformat = *format;
    av_log(context, AV_LOG_ERROR, "%s\n", reason.c_str());
    return false;
}

// Streams of a container without a header (an MPEG program stream) appear
// as their packets come, and the analysis gives the decoders of those it
// meets itself none of the options it was given: the packets it would read
// are read first, so that every stream it meets is there before it starts.
void MeetStreams(AVFormatContext* format) {
    PacketPtr packet(av_packet_alloc());
    if (!packet) return;
    int64_t read = 0;
    while (read <= format->probesize && av_read_frame(format, packet.get()) >= 0) {
        read += packet->size;
        av_packet_unref(packet.get());
    }
    av_seek_frame(format, -1, 0, AVSEEK_FLAG_BYTE);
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

size_t BlockBytesFor(int64_t fileBytes) { return size_t(FramePixelsFor(fileBytes)) * 8; }

int64_t FramePixelsFor(int64_t fileBytes) {
    const int64_t coded = std::clamp<int64_t>(fileBytes, 0, kMaxPixels / kPixelsPerFileByte) * kPixelsPerFileByte;
    return std::min(kMaxPixels, kUncodedPixels + coded);
}

int FindStreamInfo(AVFormatContext* format, int64_t maxPixels) {
    if (format->ctx_flags & AVFMTCTX_NOHEADER) MeetStreams(format);
    std::vector<AVDictionary*> options(format->nb_streams, nullptr);
    for (AVDictionary*& o : options) av_dict_set_int(&o, "max_pixels", maxPixels, 0);
    const int found = avformat_find_stream_info(format, options.empty() ? nullptr : options.data());
    for (AVDictionary*& o : options) av_dict_free(&o);
    return found;
}

void FormatCloser::operator()(AVFormatContext* c) const {
    AVIOContext* io = c && (c->flags & AVFMT_FLAG_CUSTOM_IO) ? c->pb : nullptr;
    avformat_close_input(&c);
    CloseMovieFile(io);
}

FormatPtr OpenMovieInput(const std::string& path, std::string* error) {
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
    if (!Probe(raw, fd, path.c_str(), &format)) {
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
    // claims were weighed by the walk; it may inflate a compressed header.
    const int64_t fileBytes = avio_size(io);
    const bool walked = format && av_match_name("mov", format->name);
    int opened;
    {
        FileBound bound(walked ? BlockBytesFor(fileBytes)
                               : std::max(kHeaderRecordBytes, size_t(std::max<int64_t>(fileBytes, 0))));
        opened = avformat_open_input(&raw, path.c_str(), format, &options);
    }
    av_dict_free(&options);
    if (opened < 0) {
        // A failed open frees the context but leaves our reader to us.
        CloseMovieFile(io);
        Fail(error, "cannot open");
        return nullptr;
    }
    return FormatPtr(raw);
}

}  // namespace vorn::video
