// A movie file opened for the streams the player uses: chosen before FFmpeg
// analyses the file, the others discarded, and FFmpeg bound by what the
// stream it decodes needs rather than by the largest frame the file could
// have.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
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

// The time the analysis may read on: more than any probe size holds.
constexpr int64_t kAnalysedSeconds = 24 * 3600;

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
    // The earliest packet read: its stream and its time, in its own base
    // and in microseconds.
    int first = -1;
    int64_t firstTime = 0, firstMicros = 0;
    while (read <= format->probesize && av_read_frame(format, packet.get()) >= 0) {
        read += packet->size;
        const int64_t time = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
        if (time != AV_NOPTS_VALUE) {
            const int64_t micros = av_rescale_q(time, format->streams[packet->stream_index]->time_base, AV_TIME_BASE_Q);
            if (first < 0 || micros < firstMicros) {
                first = packet->stream_index;
                firstTime = time;
                firstMicros = micros;
            }
        }
        const bool more = take(*packet);
        av_packet_unref(packet.get());
        if (!more) break;
    }
    format->flags = flags;
    // A container that seeks by time alone (MP4) seeks the stream asked for
    // and sets the others to its time: by default that is its sound, which
    // may start after the picture, whose frames before it would be passed
    // over. The stream that starts first is sought instead.
    if (av_seek_frame(format, -1, 0, AVSEEK_FLAG_BYTE) >= 0) return;
    if (first >= 0 && av_seek_frame(format, first, firstTime, AVSEEK_FLAG_BACKWARD) >= 0) return;
    av_seek_frame(format, -1, 0, AVSEEK_FLAG_BACKWARD);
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

// FFmpeg's analysis opens a decoder for every stream that lacks a parameter
// (an MP4's AAC its sample format), discarded or not, and decodes the
// packets it reads of each. Only the stream this context decodes is shown
// to it as what it is. The other one played is shown as data of no codec,
// which it neither opens nor decodes (data of its codec it would try to
// decode, and say that the decoder does not fit), while its packets still
// give it its times. A discarded stream, whose packets never come, is shown
// as of no kind: the analysis would miss the times of data, and of a kind
// of no codec the parameters (a discarded one without a codec stays data).
// Their parameters come back as they were.
class AnalysedAsData {
public:
    AnalysedAsData(AVFormatContext* format, int decoded) : format_(format) {
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            const AVStream* st = format->streams[i];
            AVCodecParameters* par = st->codecpar;
            if (int(i) == decoded || (par->codec_type == AVMEDIA_TYPE_DATA && par->codec_id == AV_CODEC_ID_NONE))
                continue;
            AVCodecParameters* kept = avcodec_parameters_alloc();
            if (!kept || avcodec_parameters_copy(kept, par) < 0) {
                avcodec_parameters_free(&kept);
                continue;  // shown as it is
            }
            if (st->discard >= AVDISCARD_ALL && par->codec_id != AV_CODEC_ID_NONE) {
                par->codec_type = AVMEDIA_TYPE_UNKNOWN;
            } else {
                par->codec_type = AVMEDIA_TYPE_DATA;
                par->codec_id = AV_CODEC_ID_NONE;
            }
            kept_.push_back({i, kept});
        }
    }
    ~AnalysedAsData() {
        for (auto& [i, kept] : kept_) {
            if (i < format_->nb_streams) avcodec_parameters_copy(format_->streams[i]->codecpar, kept);
            avcodec_parameters_free(&kept);
        }
    }
    AnalysedAsData(const AnalysedAsData&) = delete;
    AnalysedAsData& operator=(const AnalysedAsData&) = delete;

private:
    AVFormatContext* format_;
    std::vector<std::pair<unsigned, AVCodecParameters*>> kept_;
};

// avformat_find_stream_info of the stream `decoded` alone, its decoder held
// to frames of at most maxPixels.
int FindStreamInfo(AVFormatContext* format, int decoded, int64_t maxPixels) {
    AnalysedAsData others(format, decoded);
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
    const int64_t fileBytes = avio_size(f->pb);
    const int64_t maxPixels = FramePixelsFor(fileBytes);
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
        if (needed == AVMEDIA_TYPE_VIDEO) movie->stated = StatedSize(f, movie->video);
    }
    const int decoded = needed == AVMEDIA_TYPE_VIDEO ? movie->video : movie->audio;
    if (needed == AVMEDIA_TYPE_VIDEO) {
        if (movie->stated.Pixels() > maxPixels)
            return Fail(error, refusal, Refusal::kTooLarge, "frames larger than the file could code");
        // A video stream whose size no header states is held to the file's
        // own bound: no frame it makes is larger than the file's records.
        movie->blockBytes = std::max(recordBytes, FrameBlockBytes(movie->stated.Pixels()));
    } else {
        // The picture's room is for frames: a sound has what its own
        // channels and blocks need, weighed against the file as a frame is.
        movie->soundNeed = StatedSoundNeed(*f->streams[movie->audio]->codecpar);
        if (movie->soundNeed.Samples() > SoundSamplesFor(fileBytes)) {
            const std::string why = "a decoder of " + SoundNeedText(movie->soundNeed) + ", more than its data could code";
            return Fail(error, refusal, Refusal::kTooLarge, why.c_str());
        }
        movie->blockBytes = std::max(recordBytes, SoundBlockBytes(movie->soundNeed.Samples()));
    }
    movie->maxPixels = maxPixels;
    FileBound bound(movie->blockBytes);
    // Bound by its probe size alone: after FFmpeg's 5 s of sound it would
    // stop before the first frame of a picture that starts later.
    f->max_analyze_duration = kAnalysedSeconds * AV_TIME_BASE;
    if (FindStreamInfo(f, decoded, maxPixels) < 0) return Fail(error, refusal, Refusal::kNotOpened, "no stream information");
    if (needed == AVMEDIA_TYPE_VIDEO) {
        const AVCodecParameters* par = f->streams[movie->video]->codecpar;
        const FrameSize analysed{par->width, par->height};
        if (analysed.Pixels() > maxPixels) {
            movie->stated = analysed;
            return Fail(error, refusal, Refusal::kTooLarge, "frames larger than the file could code");
        }
    } else {
        const AVCodecParameters* par = f->streams[movie->audio]->codecpar;
        if (par->ch_layout.nb_channels <= 0 || par->sample_rate <= 0)
            return Fail(error, refusal, Refusal::kNotOpened, "no rate or channels of use");
    }
    movie->format = std::move(format);
    return true;
}

}  // namespace vorn::video
