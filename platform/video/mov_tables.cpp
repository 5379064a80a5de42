// The walk over a file's atoms, in the order and nesting FFmpeg's mov
// demuxer reads them (libavformat/mov.c of FFmpeg 5.1): sizes of 32 bits, a
// 64-bit size after a size of 1, 0 for "to the end of the parent", every
// atom cut to its parent's end.
#include "platform/video/mov_tables.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/video/mov_walk.h"

namespace vorn::video {
namespace mov {
namespace {

// The most a deflate stream makes of each of its bytes.
constexpr uint64_t kMaxDeflateRatio = 1032;
constexpr size_t kChunk = 65536;

class MemorySource final : public Source {
public:
    explicit MemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    uint64_t Size() const override { return bytes_.size(); }
    void Read(uint64_t at, uint8_t* out, size_t n) override {
        const size_t have = at < bytes_.size() ? std::min<uint64_t>(n, bytes_.size() - at) : 0;
        if (have) std::memcpy(out, bytes_.data() + at, have);
        std::memset(out + have, 0, n - have);
    }

private:
    std::span<const uint8_t> bytes_;
};

// The file through one block of it at a time: the walk reads a few bytes
// of each atom, mostly in order.
class FileSource final : public Source {
public:
    FileSource(int fd, uint64_t size) : fd_(fd), size_(size), block_(kChunk) {}
    uint64_t Size() const override { return size_; }
    void Read(uint64_t at, uint8_t* out, size_t n) override {
        while (n > 0) {
            if (at >= size_) {
                std::memset(out, 0, n);
                return;
            }
            const uint64_t blockAt = at / kChunk * kChunk;
            if (blockAt != blockAt_) Load(blockAt);
            const size_t from = size_t(at - blockAt);
            const size_t take = std::min(n, kChunk - from);
            if (from + take <= blockBytes_) {
                std::memcpy(out, block_.data() + from, take);
            } else {
                const size_t have = from < blockBytes_ ? blockBytes_ - from : 0;
                std::memcpy(out, block_.data() + from, have);
                std::memset(out + have, 0, take - have);
            }
            out += take;
            at += take;
            n -= take;
        }
    }

private:
    void Load(uint64_t at) {
        blockAt_ = at;
        blockBytes_ = 0;
        while (blockBytes_ < kChunk) {
            const ssize_t got =
                ::pread(fd_, block_.data() + blockBytes_, kChunk - blockBytes_, off_t(at + blockBytes_));
            if (got > 0) {
                blockBytes_ += size_t(got);
            } else if (got == 0 || errno != EINTR) {
                break;  // what could not be read reads as zeros
            }
        }
    }

    int fd_;
    uint64_t size_;
    std::vector<uint8_t> block_;
    uint64_t blockAt_ = std::numeric_limits<uint64_t>::max();
    size_t blockBytes_ = 0;
};

bool IsContainer(uint32_t type) {
    switch (type) {
        case Tag("moov"):
        case Tag("mdia"):
        case Tag("minf"):
        case Tag("stbl"):
        case Tag("edts"):
        case Tag("dinf"):
        case Tag("udta"):
        case Tag("tref"):
        case Tag("mvex"):
        case Tag("moof"):
        case Tag("traf"):
        case Tag("ilst"):
        case Tag("sinf"):
        case Tag("schi"):
        case Tag("wave"):
            return true;
        default:
            return false;
    }
}

// zlib's stream, ended whichever way the inflate ends.
struct Inflater {
    z_stream z{};
    bool ready = inflateInit(&z) == Z_OK;
    ~Inflater() {
        if (ready) inflateEnd(&z);
    }
};

}  // namespace

void Track::Handler(uint32_t type) {
    if (type == Tag("vide")) picture = true;
    if (type == Tag("soun")) sound = true;
    if (type == Tag("subp") || type == Tag("clcp")) other = true;
}

uint8_t Source::U8(uint64_t at) {
    uint8_t b = 0;
    Read(at, &b, 1);
    return b;
}

uint16_t Source::U16(uint64_t at) {
    uint8_t b[2];
    Read(at, b, 2);
    return uint16_t(b[0] << 8 | b[1]);
}

uint32_t Source::U32(uint64_t at) {
    uint8_t b[4];
    Read(at, b, 4);
    return Be32(b);
}

uint64_t Source::U64(uint64_t at) {
    return uint64_t(U32(at)) << 32 | U32(at + 4);
}

bool ReadAtom(Source& source, uint64_t at, uint64_t end, Atom* atom) {
    if (at > end || end - at < 8) return false;
    uint64_t size = source.U32(at);
    uint64_t header = 8;
    if (size == 1 && end - at >= 16) {
        size = source.U64(at + 8);
        header = 16;
        if (size == 8) size = 0;  // FFmpeg takes a 64-bit size of 8 as "to the end" too
    }
    if (size == 0) size = end - at;
    if (size < header || size > uint64_t(std::numeric_limits<int64_t>::max())) return false;
    *atom = Atom{source.U32(at + 4), at, at + header, at + std::min(size, end - at)};
    return true;
}

Walk::Walk(Source& file, std::string* reason) : fileSize_(file.Size()), reason_(reason) {}

bool Walk::Refuse(const char* format, ...) {
    if (reason_) {
        char line[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        *reason_ = line;
    }
    return false;
}

bool Walk::Count() {
    const uint64_t bytes = SaturatingAdd(fileSize_, inflated_);
    if (++atoms_ <= bytes / kBytesPerAtom) return true;
    return Refuse("more atoms than its %" PRIu64 " bytes hold", bytes);
}

bool Walk::Samples(uint64_t bytes, uint32_t type) {
    samples_ = SaturatingAdd(samples_, bytes);
    if (samples_ <= fileSize_) return true;
    return Refuse("'%s' atom claims samples beyond the file's %" PRIu64 " bytes", TypeName(type).text, fileSize_);
}

void Walk::Indexed(uint64_t entries) { indexed_ = SaturatingAdd(indexed_, entries); }

bool Walk::Children(Source& source, uint64_t begin, uint64_t end, int depth) {
    if (depth > kMaxAtomDepth) return Refuse("atoms nested more than %d deep", kMaxAtomDepth);
    Atom atom;
    for (uint64_t at = begin; ReadAtom(source, at, end, &atom); at = atom.end) {
        if (!Count() || !Visit(source, atom, depth)) return false;
    }
    return true;
}

bool Walk::Visit(Source& source, const Atom& atom, int depth) {
    if (IsContainer(atom.type)) return Children(source, atom.payload, atom.end, depth + 1);
    switch (atom.type) {
        case Tag("trak"):
            return Trak(source, atom, depth);
        case Tag("meta"):
            return Meta(source, atom, depth);
        case Tag("cmov"):
            return Inflate(source, atom, depth);
        case Tag("stsd"):
            return CheckDescriptions(*this, source, atom, depth, true);
        case Tag("esds"):
            return CheckDescriptor(*this, source, atom);
        case Tag("free"):
        case Tag("hoov"): {
            // Read as a moov when its first atom is a moov's.
            const uint32_t first = source.U32(atom.payload + 4);
            if (first != Tag("mvhd") && first != Tag("cmov")) return true;
            return Children(source, atom.payload, atom.end, depth + 1);
        }
        case Tag("hdlr"):
            if (track_) track_->Handler(source.U32(atom.payload + 8));
            return true;
        default:
            return !IsTable(atom.type) || CheckTable(*this, source, atom);
    }
}

// FFmpeg indexes a track once it has read it: by its samples, except the
// sound whose every sample lasts one tick (uncompressed and old QuickTime
// sound), which it indexes by its chunks.
bool Walk::Trak(Source& source, const Atom& atom, int depth) {
    Track track;
    Track* outer = track_;
    // What follows a trak inside another is the inner one's to FFmpeg.
    if (outer) outer->other = true;
    track_ = &track;
    bool ok = Children(source, atom.payload, atom.end, depth + 1);
    track_ = outer;
    if (ok && !(track.SoundOnly() && track.unitDurations)) ok = Samples(track.constantSampleBytes, Tag("stsz"));
    return ok;
}

// The demuxer looks for the handler atom four bytes at a time and reads the
// atoms from the one it finds on: a QuickTime meta has no version and flags
// before it, an MP4 meta has.
bool Walk::Meta(Source& source, const Atom& atom, int depth) {
    for (uint64_t at = atom.payload; atom.end - at > 8; at += 4) {
        if (source.U32(at) != Tag("hdlr")) continue;
        // One found at the very start would make the meta's own header the
        // handler's, which holds nothing more.
        if (at == atom.payload) return true;
        return Children(source, at - 4, atom.end, depth + 1);
    }
    return true;
}

// A compressed movie header: a dcom atom naming zlib, a cmvd atom's header
// and the size it inflates to, then the deflate stream to the cmov's end.
// FFmpeg reserves that size before it inflates a byte.
bool Walk::Inflate(Source& source, const Atom& atom, int depth) {
    const uint64_t p = atom.payload;
    if (source.U32(p + 4) != Tag("dcom") || source.U32(p + 8) != Tag("zlib") || source.U32(p + 16) != Tag("cmvd"))
        return true;  // FFmpeg refuses the file itself
    if (inflating_) return Refuse("'cmov' atom inside a compressed movie header");
    const uint64_t claimed = source.U32(p + 20);
    const uint64_t data = atom.end > p + 24 ? atom.end - (p + 24) : 0;
    if (claimed > data * kMaxDeflateRatio || claimed > kMaxInflatedHeader - std::min(inflated_, kMaxInflatedHeader))
        return Refuse("'cmov' atom claims %" PRIu64 " bytes inflated from %" PRIu64, claimed, data);
    Inflater inflater;
    if (!inflater.ready) return Refuse("no memory to inflate a 'cmov' atom");
    std::vector<uint8_t> in(std::min<uint64_t>(kChunk, data)), out;
    uint64_t read = 0;
    int status = Z_OK;
    for (;;) {
        if (inflater.z.avail_in == 0 && read < data) {
            const size_t n = size_t(std::min<uint64_t>(in.size(), data - read));
            source.Read(p + 24 + read, in.data(), n);
            read += n;
            inflater.z.next_in = in.data();
            inflater.z.avail_in = uInt(n);
        }
        // Room for one byte past the claim shows a stream that makes more.
        const size_t before = out.size();
        const size_t room = size_t(std::min<uint64_t>(kChunk, claimed + 1 - before));
        out.resize(before + room);
        inflater.z.next_out = out.data() + before;
        inflater.z.avail_out = uInt(room);
        status = inflate(&inflater.z, Z_NO_FLUSH);
        out.resize(before + room - inflater.z.avail_out);
        if (status == Z_STREAM_END || out.size() > claimed) break;
        // No progress: the stream is cut short or damaged.
        if (status != Z_OK && !(status == Z_BUF_ERROR && read < data)) break;
    }
    if (status != Z_STREAM_END || out.size() != claimed) {
        return Refuse("'cmov' atom claims %" PRIu64 " bytes inflated, its data makes %s", claimed,
                      out.size() > claimed     ? "more"
                      : status == Z_STREAM_END ? "fewer"
                                               : "no whole stream");
    }
    inflated_ += out.size();
    MemorySource header(out);
    inflating_ = true;
    const bool ok = Children(header, 0, out.size(), depth + 1);
    inflating_ = false;
    return ok;
}

bool Walk::Scan(Source& source, uint64_t begin, uint64_t end, int depth) {
    if (depth > kMaxAtomDepth) return Refuse("atoms nested more than %d deep", kMaxAtomDepth);
    std::vector<uint8_t> window;
    for (uint64_t from = begin; end > from && end - from >= 8; from += kChunk) {
        // Each window holds the headers that start in its first kChunk bytes.
        window.resize(size_t(std::min<uint64_t>(kChunk + 7, end - from)));
        source.Read(from, window.data(), window.size());
        for (size_t i = 0; i + 8 <= window.size() && i < kChunk; ++i) {
            const uint32_t type = Be32(window.data() + i + 4);
            if (!IsTable(type) && type != Tag("stsd") && type != Tag("cmov") && type != Tag("hdlr") &&
                type != Tag("esds")) {
                continue;
            }
            Atom atom;
            if (!ReadAtom(source, from + i, end, &atom)) continue;
            if (!Count()) return false;
            if (type == Tag("hdlr")) {
                if (track_) track_->Handler(source.U32(atom.payload + 8));
                continue;
            }
            const bool ok = type == Tag("stsd")   ? CheckDescriptions(*this, source, atom, depth, false)
                            : type == Tag("cmov") ? Inflate(source, atom, depth)
                            : type == Tag("esds") ? CheckDescriptor(*this, source, atom)
                                                  : CheckTable(*this, source, atom);
            if (!ok) return false;
        }
    }
    return true;
}

}  // namespace mov

namespace {

bool WalkFile(mov::Source& file, std::string* reason, MovHolds* holds) {
    mov::Walk walk(file, reason);
    if (!walk.Children(file, 0, file.Size(), 0)) return false;
    if (holds) *holds = MovHolds{walk.inflated(), walk.indexed()};
    return true;
}

}  // namespace

bool MovTablesFit(int fd, std::string* reason, MovHolds* holds) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size < 0) return true;  // the demuxer's reads fail alike
    mov::FileSource file(fd, uint64_t(st.st_size));
    return WalkFile(file, reason, holds);
}

bool MovTablesFit(std::span<const uint8_t> bytes, std::string* reason, MovHolds* holds) {
    mov::MemorySource file(bytes);
    return WalkFile(file, reason, holds);
}

}  // namespace vorn::video
