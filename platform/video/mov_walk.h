// The walk over a file's atoms that mov_tables.h describes: the reader of
// atoms and their nesting here, each table's claim in mov_claims.cpp.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

namespace vorn::video::mov {

constexpr uint32_t Tag(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
           uint32_t(uint8_t(s[3]));
}

// Four bytes as the file holds them, most significant first.
inline uint32_t Be32(const uint8_t* b) {
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

// A type as its four characters, for a reason.
struct TypeName {
    char text[5];
    explicit TypeName(uint32_t type) : text{char(type >> 24), char(type >> 16), char(type >> 8), char(type), 0} {}
};

inline uint64_t SaturatingAdd(uint64_t a, uint64_t b) {
    return b > std::numeric_limits<uint64_t>::max() - a ? std::numeric_limits<uint64_t>::max() : a + b;
}

// Bytes at offsets. Bytes past the end read as zeros, as FFmpeg's reader
// gives them to the demuxer.
class Source {
public:
    virtual ~Source() = default;
    virtual uint64_t Size() const = 0;
    virtual void Read(uint64_t at, uint8_t* out, size_t n) = 0;

    uint8_t U8(uint64_t at);
    uint16_t U16(uint64_t at);
    uint32_t U32(uint64_t at);
    uint64_t U64(uint64_t at);
};

// An atom as the demuxer takes it: its end cut to its parent's.
struct Atom {
    uint32_t type;
    uint64_t start, payload, end;
    uint64_t Payload() const { return end - payload; }
};

// What FFmpeg makes of a track's tables once it has read them all.
struct Track {
    // The media handlers seen: "vide", "soun", or one of subtitles (which
    // its sample descriptions may still turn into either).
    bool picture = false, sound = false, other = false;
    bool unitDurations = false;        // the last stts: one entry of duration 1
    uint64_t constantSampleBytes = 0;  // samples that a constant-size stsz claims

    bool SoundOnly() const { return sound && !picture && !other; }
    bool PictureOnly() const { return picture && !sound && !other; }
    void Handler(uint32_t type);
};

class Walk {
public:
    Walk(Source& file, std::string* reason);

    // The atoms of [begin, end) as FFmpeg's container reader takes them.
    bool Children(Source& source, uint64_t begin, uint64_t end, int depth);
    // Every atom header at any offset of [begin, end) that names a table, a
    // sample description, a descriptor or a compressed header, for bytes FFmpeg may
    // parse as atoms from wherever its own fields leave off.
    bool Scan(Source& source, uint64_t begin, uint64_t end, int depth);

    // Counts one more atom; false past what the bytes read could hold.
    bool Count();
    // Samples of `bytes` that own no bytes of their table: all of them
    // together must fit in the file.
    bool Samples(uint64_t bytes, uint32_t type);
    // Entries of FFmpeg's index that a table claims, a sample or a chunk each.
    void Indexed(uint64_t entries);
    bool Refuse(const char* format, ...) __attribute__((format(printf, 2, 3)));

    Track* track() { return track_; }
    uint64_t inflated() const { return inflated_; }
    uint64_t indexed() const { return indexed_; }

private:
    bool Visit(Source& source, const Atom& atom, int depth);
    bool Trak(Source& source, const Atom& atom, int depth);
    bool Meta(Source& source, const Atom& atom, int depth);
    bool Inflate(Source& source, const Atom& atom, int depth);

    uint64_t fileSize_;
    std::string* reason_;
    uint64_t samples_ = 0;
    uint64_t atoms_ = 0;
    uint64_t inflated_ = 0;
    uint64_t indexed_ = 0;
    bool inflating_ = false;
    Track* track_ = nullptr;
};

// The header of the atom at `at` in a parent ending at `end`, as FFmpeg
// reads it: false where FFmpeg stops reading the parent.
bool ReadAtom(Source& source, uint64_t at, uint64_t end, Atom* atom);

// Whether FFmpeg reads a table of this type by its count.
bool IsTable(uint32_t type);
bool CheckTable(Walk& walk, Source& source, const Atom& atom);
// An esds: the decoder-specific descriptor FFmpeg reserves by the length it
// claims must fit in the atom.
bool CheckDescriptor(Walk& walk, Source& source, const Atom& atom);
// An stsd's sample descriptions; scan: their bytes too (the scan of an
// outer description covers one found inside it).
bool CheckDescriptions(Walk& walk, Source& source, const Atom& atom, int depth, bool scan);

}  // namespace vorn::video::mov
