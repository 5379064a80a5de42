// A movie file opened for the streams the player uses: chosen before FFmpeg
// analyses the file, the others discarded, and FFmpeg bound by what the
// chosen ones need rather than by the largest frame the file could have.
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/video/ffmpeg_bounds.h"
#include "platform/video/ffmpeg_ptr.h"
#include "platform/video/video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace vorn::video {
namespace {

struct ParserCloser {
    void operator()(AVCodecParserContext* p) const { av_parser_close(p); }
};

bool Fail(std::string* error, Refusal* refusal, Refusal kind, const char* what) {
    if (error) *error = what;
    if (refusal) *refusal = kind;
    return false;
}

// Reads the packets the analysis would read, up to its probe size, as the
// demuxer gives them: no parser of any stream runs. `take` sees each packet
// and answers whether to go on. Then back to the start.
template <class Take>
void ReadAhead(AVFormatContext* format, Take take) {
    PacketPtr packet(av_packet_alloc());
    if (!packet) return;
    const int flags = format->flags;
    format->flags |= AVFMT_FLAG_NOPARSE | AVFMT_FLAG_NOFILLIN;
    int64_t read = 0;
    while (read <= format->probesize && av_read_frame(format, packet.get()) >= 0) {
        read += packet->size;
        const bool more = take(*packet);
        av_packet_unref(packet.get());
        if (!more) break;
    }
    format->flags = flags;
    if (av_seek_frame(format, -1, 0, AVSEEK_FLAG_BYTE) < 0) av_seek_frame(format, -1, 0, AVSEEK_FLAG_BACKWARD);
}

// The stream of a kind FFmpeg would take (av_find_best_stream), among those
// a decoder reads: not made for the impaired, then marked as the default,
// then the higher bit rate, then the first. The frames the analysis counts
// are not known yet; a cover picture is no movie. -1 when there is none;
// *seen tells whether the file has a stream of the kind at all.
int Choose(const AVFormatContext* format, AVMediaType type, bool* seen) {
    int best = -1, bestRank = -1;
    int64_t bestRate = -1;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* st = format->streams[i];
        if (st->codecpar->codec_type != type || (st->disposition & AV_DISPOSITION_ATTACHED_PIC)) continue;
        *seen = true;
        if (!avcodec_find_decoder(st->codecpar->codec_id)) continue;
        const int rank = !(st->disposition & (AV_DISPOSITION_HEARING_IMPAIRED | AV_DISPOSITION_VISUAL_IMPAIRED)) +
                         !!(st->disposition & AV_DISPOSITION_DEFAULT);
        if (rank > bestRank || (rank == bestRank && st->codecpar->bit_rate > bestRate)) {
            best = int(i);
            bestRank = rank;
            bestRate = st->codecpar->bit_rate;
        }
    }
    return best;
}

// The frame size the first of the stream's own headers states (a sequence
// header, a parameter set), as FFmpeg's parser of its codec reads it from
// the packets the analysis would read. 0 x 0 when none states one.
FrameSize StreamStatedSize(AVFormatContext* format, int index) {
    const AVCodecParameters* par = format->streams[index]->codecpar;
    std::unique_ptr<AVCodecParserContext, ParserCloser> parser(av_parser_init(par->codec_id));
    CodecPtr context(avcodec_alloc_context3(nullptr));
    FrameSize size;
    if (!parser || !context || avcodec_parameters_to_context(context.get(), par) < 0) return size;
    auto parse = [&](const uint8_t* data, int bytes) {
        do {
            uint8_t* out = nullptr;
            int outBytes = 0;
            const int used = av_parser_parse2(parser.get(), context.get(), &out, &outBytes, data, bytes,
                                              AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
            if (parser->width > 0 && parser->height > 0) size = {parser->width, parser->height};
            if (used <= 0) break;
            data += used;
            bytes -= used;
        } while (bytes > 0 && size.Pixels() == 0);
    };
    ReadAhead(format, [&](const AVPacket& packet) {
        if (packet.stream_index == index && packet.size > 0) parse(packet.data, packet.size);
        return size.Pixels() == 0;
    });
    if (size.Pixels() == 0) parse(nullptr, 0);  // the last frame the parser holds
    return size;
}

// The frame the chosen video states before a decoder is made for it: its
// container's header, or else its stream's own.
FrameSize StatedSize(AVFormatContext* format, int index) {
    const AVCodecParameters* par = format->streams[index]->codecpar;
    if (par->width > 0 && par->height > 0) return {par->width, par->height};
    return StreamStatedSize(format, index);
}

// avformat_find_stream_info with every decoder it opens held to frames of
// at most maxPixels.
int FindStreamInfo(AVFormatContext* format, int64_t maxPixels) {
    std::vector<AVDictionary*> options(format->nb_streams, nullptr);
    for (AVDictionary*& o : options) av_dict_set_int(&o, "max_pixels", maxPixels, 0);
    const int found = avformat_find_stream_info(format, options.empty() ? nullptr : options.data());
    for (AVDictionary*& o : options) av_dict_free(&o);
    return found;
}

}  // namespace

bool OpenMovie(const std::string& path, AVMediaType needed, MovieInput* movie, std::string* error,
               Refusal* refusal) {
    if (refusal) *refusal = Refusal::kNotOpened;
    size_t recordBytes = 0;
    FormatPtr format = OpenMovieInput(path, error, &recordBytes);
    if (!format) return false;
    AVFormatContext* f = format.get();
    movie->container = f->iformat;
    const int64_t maxPixels = FramePixelsFor(avio_size(f->pb));
    {
        FileBound bound(recordBytes);
        // Streams of a container without a header (an MPEG program stream)
        // appear as their packets come: every one the analysis would meet
        // is there before a stream is chosen.
        if (f->ctx_flags & AVFMTCTX_NOHEADER) ReadAhead(f, [](const AVPacket&) { return true; });
        bool pictures = false, sounds = false;
        movie->video = Choose(f, AVMEDIA_TYPE_VIDEO, &pictures);
        movie->audio = Choose(f, AVMEDIA_TYPE_AUDIO, &sounds);
        movie->sound = sounds;
        if (needed == AVMEDIA_TYPE_VIDEO && movie->video < 0) {
            movie->soundOnly = !pictures && movie->audio >= 0;
            return pictures ? Fail(error, refusal, Refusal::kNotOpened, "no video decoder")
                            : Fail(error, refusal, Refusal::kNoPicture, "no video stream");
        }
        if (needed == AVMEDIA_TYPE_AUDIO && movie->audio < 0) {
            return Fail(error, refusal, Refusal::kNotOpened, sounds ? "no decoder for its codec" : "no sound track");
        }
        for (unsigned i = 0; i < f->nb_streams; ++i) {
            if (int(i) != movie->video && int(i) != movie->audio) f->streams[i]->discard = AVDISCARD_ALL;
        }
        if (movie->video >= 0) movie->stated = StatedSize(f, movie->video);
    }
    if (movie->stated.Pixels() > maxPixels) {
        if (needed == AVMEDIA_TYPE_VIDEO)
            return Fail(error, refusal, Refusal::kTooLarge, "frames larger than the file could code");
        // The sound goes on without the picture it would not show.
        f->streams[movie->video]->discard = AVDISCARD_ALL;
        movie->video = -1;
        movie->stated = {};
    }
    // A video stream whose size no header states is held to the file's own
    // bound: no frame it makes is larger than the file's records.
    movie->blockBytes = std::max(recordBytes, FrameBlockBytes(movie->stated.Pixels()));
    movie->maxPixels = maxPixels;
    FileBound bound(movie->blockBytes);
    if (FindStreamInfo(f, maxPixels) < 0) return Fail(error, refusal, Refusal::kNotOpened, "no stream information");
    if (movie->video >= 0 && needed == AVMEDIA_TYPE_VIDEO) {
        const AVCodecParameters* par = f->streams[movie->video]->codecpar;
        const FrameSize analysed{par->width, par->height};
        if (analysed.Pixels() > maxPixels) {
            movie->stated = analysed;
            return Fail(error, refusal, Refusal::kTooLarge, "frames larger than the file could code");
        }
    }
    if (movie->audio >= 0) {
        const AVCodecParameters* par = f->streams[movie->audio]->codecpar;
        if (par->ch_layout.nb_channels <= 0 || par->sample_rate <= 0) {
            if (needed == AVMEDIA_TYPE_AUDIO) return Fail(error, refusal, Refusal::kNotOpened, "no rate or channels of use");
            movie->audio = -1;
        }
    }
    movie->format = std::move(format);
    return true;
}

}  // namespace vorn::video
