// What each count-driven table of a movie file claims, laid out as FFmpeg's
// mov demuxer (FFmpeg 5.1) reads it: a version and flags, the fields before
// the count, the count, then the entries.
#include <algorithm>
#include <bit>
#include <cinttypes>

#include "platform/video/mov_walk.h"

namespace vorn::video::mov {
namespace {

// FFmpeg stops reading one sample description where the next one starts only
// when the atoms after its fields fill a span smaller than this.
constexpr uint64_t kMaxRealignedDescription = 0x7FFFF;

// count entries of entryBytes each from `at` on, inside the atom.
bool Fits(Walk& walk, const Atom& atom, uint64_t at, uint64_t count, uint64_t entryBytes) {
    const uint64_t room = atom.end > at ? atom.end - at : 0;
    if (count * entryBytes <= room) return true;  // both below 2^32: no overflow
    return walk.Refuse("'%s' atom claims %" PRIu64 " entries of %" PRIu64 " bytes in %" PRIu64 " bytes",
                       TypeName(atom.type).text, count, entryBytes, room);
}

// Entries with no bytes of their own stand for samples of a byte at least.
bool FitsOrSamples(Walk& walk, const Atom& atom, uint64_t at, uint64_t count, uint64_t entryBytes) {
    return entryBytes ? Fits(walk, atom, at, count, entryBytes) : walk.Samples(count, atom.type);
}

// The stsz with one size for every sample has no entries; FFmpeg still
// indexes every sample it claims.
bool SampleSizes(Walk& walk, Source& source, const Atom& atom) {
    const uint64_t p = atom.payload;
    const uint64_t size = source.U32(p + 4), count = source.U32(p + 8);
    walk.Indexed(count);
    if (size == 0) return Fits(walk, atom, p + 12, count, 4);
    if (walk.track()) {
        walk.track()->constantSampleBytes = SaturatingAdd(walk.track()->constantSampleBytes, size * count);
        return true;
    }
    return walk.Samples(size * count, atom.type);
}

// stz2: sizes of 4, 8 or 16 bits (FFmpeg refuses other widths itself).
bool CompactSampleSizes(Walk& walk, Source& source, const Atom& atom) {
    const uint64_t p = atom.payload;
    const uint64_t bits = source.U8(p + 7), count = source.U32(p + 8);
    if (bits != 4 && bits != 8 && bits != 16) return true;
    walk.Indexed(count);
    const uint64_t room = atom.end > p + 12 ? atom.end - (p + 12) : 0;
    if ((count * bits + 7) / 8 <= room) return true;
    return walk.Refuse("'stz2' atom claims %" PRIu64 " entries of %" PRIu64 " bits in %" PRIu64 " bytes", count, bits,
                       room);
}

// FFmpeg keeps the sample group descriptions of "sync" groups alone, and
// reads a default length from version 1 on and a description index from
// version 2 on (the standard has no default length in version 2: its
// count is checked where the standard puts it too).
bool GroupDescriptions(Walk& walk, Source& source, const Atom& atom) {
    const uint64_t p = atom.payload;
    if (source.U32(p + 4) != Tag("sync")) return true;
    const uint8_t version = source.U8(p);
    if (version == 0) return Fits(walk, atom, p + 12, source.U32(p + 8), 1);
    const uint64_t length = source.U32(p + 8);
    const uint64_t countAt = version == 1 ? p + 12 : p + 16;
    if (!Fits(walk, atom, countAt + 4, source.U32(countAt), length ? length : 4)) return false;
    return version == 1 || Fits(walk, atom, p + 16, source.U32(p + 12), 1);
}

// trun: the data offset and the first sample's flags are optional fields
// before the entries; each entry holds the fields its flags name.
bool TrackRun(Walk& walk, Source& source, const Atom& atom) {
    const uint64_t p = atom.payload;
    const uint32_t flags = source.U32(p) & 0xFFFFFF;
    const uint64_t at = p + 8 + (flags & 0x1 ? 4 : 0) + (flags & 0x4 ? 4 : 0);
    walk.Indexed(source.U32(p + 4));
    return FitsOrSamples(walk, atom, at, source.U32(p + 4), 4 * uint64_t(std::popcount(flags & 0xF00)));
}

// Auxiliary information sizes (saiz) and offsets (saio) name an
// information type first when flag 1 is set.
bool AuxiliarySizes(Walk& walk, Source& source, const Atom& atom) {
    const uint64_t at = atom.payload + 4 + (source.U32(atom.payload) & 1 ? 8 : 0);
    if (source.U8(at) != 0) return true;  // one size for all: no entries
    return Fits(walk, atom, at + 5, source.U32(at + 1), 1);
}

bool AuxiliaryOffsets(Walk& walk, Source& source, const Atom& atom) {
    const uint32_t versionFlags = source.U32(atom.payload);
    const uint64_t at = atom.payload + 4 + (versionFlags & 1 ? 8 : 0);
    return Fits(walk, atom, at + 4, source.U32(at), versionFlags >> 24 ? 8 : 4);
}

// pssh: a system id, from version 1 on key ids of 16 bytes, then data
// whose size comes first.
bool ProtectionHeader(Walk& walk, Source& source, const Atom& atom) {
    uint64_t at = atom.payload + 20;
    if (source.U8(atom.payload) > 0) {
        const uint64_t keys = source.U32(at);
        if (!Fits(walk, atom, at + 4, keys, 16)) return false;
        at += 4 + 16 * keys;
    }
    return Fits(walk, atom, at + 4, source.U32(at), 1);
}

// The bytes FFmpeg reads of a sample description's own fields, past which
// it reads atoms: the 16 bytes every description starts with, then a
// picture's fields with an inline colour table of 1 to 8 bits a pixel, or
// a sound's fields of its version. Of a track whose handlers name neither
// alone, the longer.
uint64_t DescriptionFields(Source& source, uint64_t at, const Track& track) {
    uint64_t picture = 86;
    const unsigned depth = source.U16(at + 82) & 0x1F;
    if ((depth == 1 || depth == 2 || depth == 4 || depth == 8) && source.U16(at + 84) == 0) {
        const uint32_t first = source.U32(at + 86), last = source.U16(at + 92);
        picture = 94 + (first <= last && last <= 255 ? 8 * uint64_t(last - first + 1) : 0);
    }
    const uint16_t version = source.U16(at + 16);
    const uint64_t sound = 36 + (version == 1 ? 16 : version == 2 ? 36 : 0);
    if (track.PictureOnly()) return picture;
    if (track.SoundOnly()) return sound;
    return std::max(picture, sound);
}

// Tags of the MPEG-4 descriptors FFmpeg reads in an esds.
constexpr uint8_t kElementaryStreamTag = 0x03, kDecoderConfigTag = 0x04, kDecoderSpecificTag = 0x05;

// A descriptor's tag and its length of up to four 7-bit groups; where its
// body starts.
uint64_t Descriptor(Source& source, uint64_t at, uint8_t* tag, uint64_t* length) {
    *tag = source.U8(at++);
    *length = 0;
    for (int i = 0; i < 4; ++i) {
        const uint8_t c = source.U8(at++);
        *length = *length << 7 | (c & 0x7F);
        if (!(c & 0x80)) break;
    }
    return at;
}

}  // namespace

bool IsTable(uint32_t type) {
    switch (type) {
        case Tag("stts"):
        case Tag("ctts"):
        case Tag("stss"):
        case Tag("stps"):
        case Tag("stsc"):
        case Tag("stsz"):
        case Tag("stz2"):
        case Tag("stco"):
        case Tag("co64"):
        case Tag("elst"):
        case Tag("sbgp"):
        case Tag("sgpd"):
        case Tag("trun"):
        case Tag("senc"):
        case Tag("saiz"):
        case Tag("saio"):
        case Tag("pssh"):
        case Tag("keys"):
            return true;
        default:
            return false;
    }
}

bool CheckTable(Walk& walk, Source& source, const Atom& atom) {
    const uint64_t p = atom.payload;
    switch (atom.type) {
        case Tag("stts"): {
            const uint64_t count = source.U32(p + 4);
            if (walk.track()) walk.track()->unitDurations = count == 1 && source.U32(p + 12) == 1;
            return Fits(walk, atom, p + 8, count, 8);
        }
        case Tag("ctts"):
            return Fits(walk, atom, p + 8, source.U32(p + 4), 8);
        case Tag("co64"):
        case Tag("stco"):
            // Sound of one-tick samples is indexed by its chunks.
            walk.Indexed(source.U32(p + 4));
            return Fits(walk, atom, p + 8, source.U32(p + 4), atom.type == Tag("co64") ? 8 : 4);
        case Tag("stss"):
        case Tag("stps"):
            return Fits(walk, atom, p + 8, source.U32(p + 4), 4);
        case Tag("stsc"):
            return Fits(walk, atom, p + 8, source.U32(p + 4), 12);
        case Tag("elst"):
            return Fits(walk, atom, p + 8, source.U32(p + 4), source.U8(p) == 1 ? 20 : 12);
        case Tag("keys"):
            return Fits(walk, atom, p + 8, source.U32(p + 4), 8);
        case Tag("sbgp"): {
            const uint64_t countAt = p + (source.U8(p) == 1 ? 12 : 8);
            return Fits(walk, atom, countAt + 4, source.U32(countAt), 8);
        }
        case Tag("senc"):
            // Without subsamples an entry may be as short as its IV, which
            // can be none.
            return FitsOrSamples(walk, atom, p + 8, source.U32(p + 4), source.U32(p) & 2 ? 2 : 0);
        case Tag("stsz"):
            return SampleSizes(walk, source, atom);
        case Tag("stz2"):
            return CompactSampleSizes(walk, source, atom);
        case Tag("sgpd"):
            return GroupDescriptions(walk, source, atom);
        case Tag("trun"):
            return TrackRun(walk, source, atom);
        case Tag("saiz"):
            return AuxiliarySizes(walk, source, atom);
        case Tag("saio"):
            return AuxiliaryOffsets(walk, source, atom);
        case Tag("pssh"):
            return ProtectionHeader(walk, source, atom);
        default:
            return true;
    }
}

// The esds as FFmpeg reads it, whatever the lengths of the descriptors
// around: a version and flags, an ES descriptor's fields (or a bare ID),
// then the decoder configuration's 13 bytes of fields, then its
// decoder-specific descriptor, reserved as the codec's extradata at the
// length it claims. MPEG-1 and MPEG-2 sound (object types 0x69, 0x6B) have
// none.
bool CheckDescriptor(Walk& walk, Source& source, const Atom& atom) {
    uint8_t tag;
    uint64_t length;
    uint64_t at = Descriptor(source, atom.payload + 4, &tag, &length);
    if (tag == kElementaryStreamTag) {
        const uint8_t flags = source.U8(at + 2);
        at += 3;
        if (flags & 0x80) at += 2;  // the stream it depends on
        if (flags & 0x40) at += 1 + source.U8(at);  // a URL
        if (flags & 0x20) at += 2;  // the clock reference stream
    } else {
        at += 2;
    }
    at = Descriptor(source, at, &tag, &length);
    if (tag != kDecoderConfigTag) return true;
    const uint8_t objectType = source.U8(at);
    at = Descriptor(source, at + 13, &tag, &length);
    if (tag != kDecoderSpecificTag || objectType == 0x69 || objectType == 0x6B) return true;
    if (length == 0) return true;  // FFmpeg refuses it itself
    const uint64_t room = atom.end > at ? atom.end - at : 0;
    if (length <= room) return true;
    return walk.Refuse("'esds' atom claims a decoder descriptor of %" PRIu64 " bytes in %" PRIu64 " bytes", length,
                       room);
}

// FFmpeg reads as many descriptions as the stsd claims, each from where
// the one before left off, and reads atoms after each one's own fields to
// its claimed end. Descriptions that leave the stsd, or that it leaves
// before their end, would have it read atoms the walk cannot see.
bool CheckDescriptions(Walk& walk, Source& source, const Atom& atom, int depth, bool scan) {
    const uint64_t count = source.U32(atom.payload + 4);
    if (count == 0 || count > atom.Payload() / 8 || count > 1024) return true;  // FFmpeg refuses these itself
    const Track track = walk.track() ? *walk.track() : Track();
    uint64_t at = atom.payload + 8;
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t size = atom.end - at >= 8 ? source.U32(at) : 0;
        if (size > 0 && size < 8) return true;  // FFmpeg refuses these itself
        if (size == 0 || size > atom.end - at)
            return walk.Refuse("'stsd' atom claims %" PRIu64 " sample descriptions, %" PRIu64 " lie inside it", count,
                               i);
        if (i + 1 < count) {
            const uint64_t fields = DescriptionFields(source, at, track);
            if (size < fields || size >= kMaxRealignedDescription)
                return walk.Refuse("'stsd' sample description of %" PRIu64 " bytes is not followed where it ends",
                                   size);
        }
        if (scan && !walk.Scan(source, at + 8, at + size, depth + 1)) return false;
        at += size;
    }
    return true;
}

}  // namespace vorn::video::mov
