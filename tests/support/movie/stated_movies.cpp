// Movie files whose headers state more than their bytes hold, byte by byte
// from the format tables: MPEG-1/2 video (ISO 11172-2, 13818-2), program
// streams (11172-1), H.264 (14496-10) in MP4 boxes, MPEG-4 part 2 video
// (14496-2) and JPEG in RIFF AVI chunks, and WMV in ASF objects.
#include "tests/support/movie/stated_movies.h"

#include <stdexcept>

#include "tests/support/movie/movie_fixtures.h"
#include "tests/support/movie/mp4_boxes.h"

namespace vorn::test {
namespace {

// Bits, most significant first, as the video syntaxes put them.
class Bits {
public:
    // Appends the low count bits of value, highest first, and drops those above: Put(5, 3) adds 1,
    // 0, 1, and a count of 0 adds nothing. A byte moves to out_ once eight bits have gathered, so
    // a field may cross byte borders.
    Bits& Put(uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            byte_ = uint8_t(byte_ << 1 | (value >> i & 1));
            if (++filled_ == 8) Flush();
        }
        return *this;
    }
    // Exp-Golomb codes of H.264.
    Bits& Ue(uint32_t value) {
        // Writes value + 1 in binary, after as many zeros as it has bits behind its first. For 3
        // the sum is 4, binary 100, so length becomes 2 and the code is 00100; for 0 it is the
        // single bit 1.
        int length = 0;
        while ((uint64_t(value) + 1) >> (length + 1)) ++length;
        return Put(0, length).Put(value + 1, length + 1);
    }
    // Interleaves the signs to fit Ue: 0, 1, -1, 2, -2 become 0, 1, 2, 3, 4.
    Bits& Se(int32_t value) { return Ue(value > 0 ? uint32_t(2 * value - 1) : uint32_t(-2 * value)); }
    Bits& Bytes(const std::string& bytes) {
        for (char c : bytes) Put(uint8_t(c), 8);
        return *this;
    }
    // Zeros to the next byte.
    Bits& Align() { return filled_ ? Put(0, 8 - filled_) : *this; }
    // MPEG-4's stuffing before a start code: a zero, then ones to the byte.
    Bits& Stuff() {
        Put(0, 1);
        // With seven bits filled, the zero alone completes the byte. On a byte border it opens a
        // new one, so a whole 0x7F is added where Align would add nothing.
        return filled_ ? Put(0xFF, 8 - filled_) : *this;
    }
    // H.264's stop bit and zeros.
    Bits& Trailing() { return Put(1, 1).Align(); }
    // Moves the bytes out, so it ends a chain. Leftover bits throw rather than get lost: fields
    // that do not add up to whole bytes need Align, Stuff or Trailing first.
    std::string Take() {
        if (filled_) throw std::runtime_error("bits not aligned");
        return std::move(out_);
    }

private:
    void Flush() {
        out_ += char(byte_);
        byte_ = 0;
        filled_ = 0;
    }
    std::string out_;
    uint8_t byte_ = 0;
    int filled_ = 0;
};

// An H.264 unit's bytes with the escapes that keep start codes out of them.
std::string Escaped(const std::string& unit) {
    // The escaped byte itself starts the new count, so 00 00 00 becomes 00 00 03 00 with one zero
    // counted, and the count cannot pass 2. Escapes lengthen the unit, so a length field has to be
    // taken from the result.
    std::string out;
    int zeros = 0;
    for (char c : unit) {
        if (zeros == 2 && uint8_t(c) <= 3) {
            out += '\3';
            zeros = 0;
        }
        out += c;
        zeros = c == 0 ? zeros + 1 : 0;
    }
    return out;
}

// The length of 3 is needed because the literal starts with zero bytes, where a plain C string
// would end.
std::string StartCode(uint8_t code) { return std::string("\0\0\1", 3) + char(code); }

// RIFF and ASF fields go low byte first, unlike those the Be functions write. Higher bits are cut
// off: Le16(0x12345) gives 45 23.
std::string Le16(uint32_t v) { return {char(v), char(v >> 8)}; }
std::string Le32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
std::string Le64(uint64_t v) { return Le32(uint32_t(v)) + Le32(uint32_t(v >> 32)); }

// ---- MPEG-1 and MPEG-2 video ----

std::string SequenceHeader(int width, int height) {
    // Aspect 1:1, 25 frames a second, a variable bit rate, no matrices.
    return StartCode(0xB3) + Bits()
                                 .Put(uint32_t(width) & 0xFFF, 12)
                                 .Put(uint32_t(height) & 0xFFF, 12)
                                 .Put(1, 4)
                                 .Put(3, 4)
                                 .Put(0x3FFFF, 18)
                                 .Put(1, 1)
                                 .Put(20, 10)
                                 .Put(0, 3)
                                 .Take();
}

std::string GroupHeader() {
    // A time code of 0 (its marker bit set), a closed group.
    return StartCode(0xB8) + Bits().Put(0, 12).Put(1, 1).Put(0, 12).Put(1, 1).Put(0, 6).Take();
}

// The extension goes between the picture's header and its slice, where MPEG-2 has its picture
// coding extension; for MPEG-1 it is empty. number is the picture's place in display order within
// its group.
std::string IntraPicture(int number, const std::string& extension) {
    std::string picture = StartCode(0x00) + Bits().Put(uint32_t(number), 10).Put(1, 3).Put(0xFFFF, 16).Put(0, 3).Take();
    picture += extension;
    // One slice: a macroblock of intra blocks whose DC differences are 0.
    Bits slice;
    // Quantiser scale 8 and no extra information, then an address step of 1 and the intra type,
    // each coded as a single 1 bit.
    slice.Put(8, 5).Put(0, 1).Put(1, 1).Put(1, 1);
    // Four luma and two chroma blocks: the first code gives a DC difference of size 0, and 10 ends
    // the block. With the 8 bits above, that is 8 + 20 + 8 = 36 bits, which Align fills to 5
    // bytes.
    for (int block = 0; block < 4; ++block) slice.Put(0b100, 3).Put(0b10, 2);
    for (int block = 0; block < 2; ++block) slice.Put(0b00, 2).Put(0b10, 2);
    return picture + StartCode(0x01) + slice.Align().Take();
}

// MPEG-2 splits a size: the sequence header has its low 12 bits and the extension the next 2, so
// 8192 is written as 0 and 2. MPEG-1 has just the 12 bits, hence 4095 at most. The MPEG-1 stream
// takes 58 bytes whatever size it states, as each picture codes a single 16x16 macroblock.
std::string MpegVideo(int width, int height, bool mpeg2) {
    std::string stream = SequenceHeader(width, height);
    std::string pictureExtension;
    if (mpeg2) {
        // Main profile at high level, progressive 4:2:0, the sizes' top bits.
        stream += StartCode(0xB5) + Bits()
                                        .Put(1, 4)
                                        .Put(0x44, 8)
                                        .Put(1, 1)
                                        .Put(1, 2)
                                        .Put(uint32_t(width) >> 12, 2)
                                        .Put(uint32_t(height) >> 12, 2)
                                        .Put(0, 12)
                                        .Put(1, 1)
                                        .Put(0, 8)
                                        .Put(0, 1)
                                        .Put(0, 7)
                                        .Align()
                                        .Take();
        // Unused motion codes, a progressive frame picture.
        pictureExtension = StartCode(0xB5) +
                           Bits().Put(8, 4).Put(0xFFFF, 16).Put(0, 2).Put(3, 2).Put(0b0100000110, 10).Align().Take();
    }
    stream += GroupHeader();
    for (int n = 0; n < 2; ++n) stream += IntraPicture(n, pictureExtension);
    return stream + StartCode(0xB7);
}

// ---- RIFF AVI ----

std::string Chunk(const char* id, const std::string& body) {
    // The size leaves out the byte that pads an odd body to an even length: 5 bytes of body state
    // 5 and take 14 with the header.
    std::string chunk = std::string(id, 4) + Le32(uint32_t(body.size())) + body;
    if (body.size() & 1) chunk += '\0';
    return chunk;
}

std::string List(const char* type, const std::string& chunks) {
    // The size counts the four characters of the type, but not LIST or itself.
    return "LIST" + Le32(uint32_t(4 + chunks.size())) + type + chunks;
}

// An AVI of one video stream of `handler` at 25 frames a second. extraStrl
// goes after the stream format, extraHdrl after the stream's list.
std::string Avi(const char* handler, int width, int height, const std::vector<std::string>& frames,
                const std::string& extraStrl = "", const std::string& extraHdrl = "") {
    // 40000 microseconds a frame has to agree with the stream header's rate of 25 over a scale of
    // 1. The 0x10 says that the file has an index, the idx1 chunk at its end.
    const std::string mainHeader = Le32(40000) + Le32(0) + Le32(0) + Le32(0x10) + Le32(uint32_t(frames.size())) +
                                   Le32(0) + Le32(1) + Le32(0) + Le32(uint32_t(width)) + Le32(uint32_t(height)) +
                                   std::string(16, '\0');
    // handler must have four characters, since readers find the fields after it by position.
    const std::string streamHeader = std::string("vids") + handler + Le32(0) + Le16(0) + Le16(0) + Le32(0) +
                                     Le32(1) + Le32(25) + Le32(0) + Le32(uint32_t(frames.size())) + Le32(0) +
                                     Le32(0xFFFFFFFF) + Le32(0) + Le16(0) + Le16(0) + Le16(uint32_t(width)) +
                                     Le16(uint32_t(height));
    // A bitmap header of 40 bytes, as its first field says. The width and height are what the
    // container claims; the frames state their own. The image size is for 24-bit pixels: 8192 x
    // 8192 x 3 = 201326592 still fits in 32 bits.
    const std::string format = Le32(40) + Le32(uint32_t(width)) + Le32(uint32_t(height)) + Le16(1) + Le16(24) +
                               handler + Le32(uint32_t(width) * uint32_t(height) * 3) + std::string(16, '\0');
    const std::string header =
        List("hdrl", Chunk("avih", mainHeader) +
                         List("strl", Chunk("strh", streamHeader) + Chunk("strf", format) + extraStrl) + extraHdrl);
    std::string movi, index;
    for (const std::string& frame : frames) {
        // Offsets from the list's type.
        index += std::string("00dc") + Le32(0x10) + Le32(uint32_t(4 + movi.size())) + Le32(uint32_t(frame.size()));
        movi += Chunk("00dc", frame);
    }
    const std::string body = "AVI " + header + List("movi", movi) + Chunk("idx1", index);
    return "RIFF" + Le32(uint32_t(body.size())) + body;
}

// The layer has 13 bits for each size, so 8191 is the most it can state; 8192 would be written as
// 0. The marker bits of 1 around the sizes are part of the syntax.
std::string Mpeg4Frame(int width, int height) {
    // Simple profile; a rectangular object layer of 25 ticks a second.
    std::string frame = StartCode(0xB0) + '\x01' + StartCode(0xB5) + Bits().Put(0, 1).Put(1, 4).Put(0, 1).Stuff().Take();
    // The 25 here also sets the width of the plane's time below: 5 bits, the fewest that hold 0 to
    // 24. Another tick rate may need another width there.
    frame += StartCode(0x00) + StartCode(0x20) + Bits()
                                                     .Put(0, 1)
                                                     .Put(1, 8)
                                                     .Put(0, 1)
                                                     .Put(1, 4)
                                                     .Put(0, 1)
                                                     .Put(0, 2)
                                                     .Put(1, 1)
                                                     .Put(25, 16)
                                                     .Put(1, 1)
                                                     .Put(0, 1)
                                                     .Put(1, 1)
                                                     .Put(uint32_t(width), 13)
                                                     .Put(1, 1)
                                                     .Put(uint32_t(height), 13)
                                                     .Put(1, 1)
                                                     .Put(0b010001100, 9)
                                                     .Stuff()
                                                     .Take();
    // An intra plane at time 0, coded, quantiser 8, then a few macroblocks.
    return frame + StartCode(0xB6) + Bits().Put(0, 2).Put(0, 1).Put(1, 1).Put(0, 5).Put(1, 1).Put(1, 1).Put(0, 3)
                                         .Put(8, 5).Put(0b1001110110, 10).Stuff().Take();
}

std::string JpegFrame(int width, int height) {
    // Grey, 8 bits, one table of ones; the decoder's own Huffman tables.
    std::string frame = "\xFF\xD8";
    // Explicit lengths keep the zero bytes inside these literals. The segment's length 0x43 is 67:
    // its own 2 bytes, a table number and 64 entries.
    frame += std::string("\xFF\xDB\x00\x43\x00", 5) + std::string(64, '\x01');
    // The height comes before the width, both high byte first, so 8190 is 1F FE. One component
    // follows, which makes the picture grey.
    frame += std::string("\xFF\xC0\x00\x0B\x08", 5) + char(height >> 8) + char(height) +
             char(width >> 8) + char(width) + std::string("\x01\x01\x11\x00", 4);
    // The coded data are 8 zero bytes whatever size the frame header states.
    frame += std::string("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10) + std::string(8, '\0');
    return frame + "\xFF\xD9";
}

// ---- ASF ----

std::string Guid(uint32_t a, uint16_t b, uint16_t c, uint64_t d) {
    // The first three fields go low byte first, the last eight bytes in the order they are read:
    // 0x75B22630 becomes 30 26 B2 75, while d starts with its top byte.
    std::string guid = Le32(a) + Le16(b) + Le16(c);
    for (int i = 7; i >= 0; --i) guid += char(d >> (8 * i));
    return guid;
}

std::string Object(const std::string& guid, const std::string& body) {
    // An object's size counts its own header, 16 bytes of GUID and 8 of size, unlike a RIFF
    // chunk's.
    return guid + Le64(24 + body.size()) + body;
}

// The file properties state this as both the smallest and the largest packet size, so AsfPacket
// has to fill its packets to exactly this length.
constexpr uint32_t kPacketBytes = 120;

std::string AsfPacket(int number, const std::string& payload) {
    // Error correction bytes; a padding length of a byte; one payload whose
    // replicated data are its object's size and time.
    std::string packet = std::string("\x82\x00\x00\x08\x5D", 5);
    // The terms follow the fields written below, 27 bytes in all, and must change with them. A
    // payload of 40 leaves 120 - 27 - 40 = 53 bytes of padding. The payload may be 93 bytes at
    // most, or the subtraction would wrap.
    const size_t headerBytes = 5 + 1 + 4 + 2 + 1 + 1 + 4 + 1 + 8;
    const size_t padding = kPacketBytes - headerBytes - payload.size();
    // Packets are 40 ms apart, for 25 pictures a second. The same time is repeated in the
    // payload's replicated data.
    packet += char(padding) + Le32(uint32_t(number * 40)) + Le16(40);
    packet += std::string("\x81", 1) + char(number) + Le32(0) + '\x08' + Le32(uint32_t(payload.size())) +
              Le32(uint32_t(number * 40));
    return packet + payload + std::string(padding, '\0');
}

// A program stream's pack header: a clock reference of 0 and a mux rate.
std::string Pack() { return StartCode(0xBA) + std::string("\x21\x00\x01\x00\x01\x80\x1B\x91", 8); }

std::string Program(const std::string& video) {
    std::string stream;
    // Two packs of half the video each: a clock reference of 0 and a mux
    // rate, then a video packet without time stamps.
    const size_t half = video.size() / 2;
    for (const std::string& part : {video.substr(0, half), video.substr(half)}) {
        stream += Pack();
        // The 16-bit length counts the 0x0F byte as well as the video, hence the + 1: the 58 bytes
        // of MPEG-1 video give two parts of 29 with a length of 30. A part may have 65534 bytes at
        // most.
        stream += StartCode(0xE0) + char((part.size() + 1) >> 8) + char(part.size() + 1) + '\x0F' + part;
    }
    return stream + StartCode(0xB9);
}

}  // namespace

std::string StatedMpeg1Video(int width, int height) { return MpegVideo(width, height, false); }

std::string StatedMpeg2Video(int width, int height) { return MpegVideo(width, height, true); }

std::string StatedMpeg1Program(int width, int height) { return Program(StatedMpeg1Video(width, height)); }

std::string StatedMpeg2Program(int width, int height) { return Program(StatedMpeg2Video(width, height)); }


namespace {

// An MP4 of two H.264 frames: entryTail goes at the end of the sample
// description, moovTail after the track.
std::vector<Box> H264Mp4(int width, int height, int boxed, const std::string& entryTail,
                         const std::vector<Box>& moovTail) {
    // boxed is a side of the square that the container states instead of the stream's size; 0 lets
    // both agree. The boxes below use boxWidth and boxHeight, the parameter set width and height.
    // That set counts whole macroblocks, so sizes should be multiples of 16: 8192 is written as
    // 8192 / 16 - 1 = 511.
    const int boxWidth = boxed ? boxed : width, boxHeight = boxed ? boxed : height;
    // Baseline, level 5.1; frame numbers of 4 bits, no picture order count.
    const std::string sps = Escaped(Bits()
                                .Put(0x67, 8)
                                .Put(66, 8)
                                .Put(0xC0, 8)
                                .Put(51, 8)
                                .Ue(0)
                                .Ue(0)
                                .Ue(2)
                                .Ue(1)
                                .Put(0, 1)
                                .Ue(uint32_t(width / 16 - 1))
                                .Ue(uint32_t(height / 16 - 1))
                                .Put(0b110, 3)
                                .Put(0, 1)
                                .Trailing()
                                .Take());
    // The first bit of 0b100 says that slices carry a deblocking setting, which is why the slice
    // header below ends with one.
    const std::string pps = Escaped(
        Bits().Put(0x68, 8).Ue(0).Ue(0).Put(0, 2).Ue(0).Ue(0).Ue(0).Put(0, 3).Se(0).Se(0).Se(0).Put(0b100, 3).Trailing().Take());
    std::string samples[2];
    for (int n = 0; n < 2; ++n) {
        // An intra slice of a few flat macroblocks (16x16 DC prediction, no
        // residual), then its end.
        Bits slice;
        // The fields depend on the parameter sets: the frame number takes the 4 bits set there,
        // and no picture order count follows. Ue(n) numbers the two instantaneous refresh pictures
        // differently, which tells a decoder that they are separate. The last Ue(1) turns
        // deblocking off.
        slice.Put(0x65, 8).Ue(0).Ue(7).Ue(0).Put(0, 4).Ue(uint32_t(n)).Put(0, 2).Se(0).Ue(1);
        // Eight macroblocks, where a picture of 8192 x 8192 has 512 x 512 = 262144. The final 1
        // bit is the code for a block without coefficients.
        for (int mb = 0; mb < 8; ++mb) slice.Ue(3).Ue(0).Se(0).Put(1, 1);
        const std::string nal = Escaped(slice.Trailing().Take());
        // MP4 samples have a length before each unit in place of a start code. Its 4 bytes must
        // match the length size in avcC.
        samples[n] = Be32(uint32_t(nal.size())) + nal;
    }
    const std::string matrix = Be32(0x10000) + Be32(0) + Be32(0) + Be32(0) + Be32(0x10000) + Be32(0) + Be32(0) +
                               Be32(0) + Be32(0x40000000);
    // The three bytes after the unit's header byte are profile, constraints and level, repeated
    // from the parameter set. 0xFF gives lengths of 4 bytes, 0xE1 one sequence parameter set.
    const std::string avcC = std::string("\x01", 1) + sps.substr(1, 3) + "\xFF\xE1" + Be16(uint16_t(sps.size())) + sps +
                             '\x01' + Be16(uint16_t(pps.size())) + pps;
    const std::string sampleEntry = std::string(6, '\0') + Be16(1) + std::string(16, '\0') + Be16(uint16_t(boxWidth)) +
                                    Be16(uint16_t(boxHeight)) + Be32(0x480000) + Be32(0x480000) + Be32(0) + Be16(1) +
                                    std::string(32, '\0') + Be16(24) + Be16(0xFFFF) + LeafBox("avcC", avcC).Bytes() +
                                    entryTail;
    // Builds the moov for a given place of the samples. Both samples lie in one chunk, so stco has
    // a single entry. That entry has a fixed width, so the moov's size does not depend on
    // chunkOffset.
    auto moovWith = [&](uint32_t chunkOffset) {
        const Box tables = ContainerBox(
            "stbl", {LeafBox("stsd", VersionFlags(0) + Be32(1) + LeafBox("avc1", sampleEntry).Bytes()),
                     LeafBox("stts", VersionFlags(0) + Be32(1) + Be32(2) + Be32(1)),
                     LeafBox("stsc", VersionFlags(0) + Be32(1) + Be32(1) + Be32(2) + Be32(1)),
                     LeafBox("stsz", VersionFlags(0) + Be32(0) + Be32(2) + Be32(uint32_t(samples[0].size())) +
                                         Be32(uint32_t(samples[1].size()))),
                     LeafBox("stco", VersionFlags(0) + Be32(1) + Be32(chunkOffset))});
        const Box media = ContainerBox(
            "mdia", {LeafBox("mdhd", VersionFlags(0) + Be32(0) + Be32(0) + Be32(25) + Be32(2) + Be16(0x55C4) + Be16(0)),
                     LeafBox("hdlr", VersionFlags(0) + Be32(0) + "vide" + std::string(12, '\0') + '\0'),
                     ContainerBox("minf", {LeafBox("vmhd", VersionFlags(0, 1) + std::string(8, '\0')),
                                           ContainerBox("dinf", {LeafBox("dref", VersionFlags(0) + Be32(1) +
                                                                                     LeafBox("url ", VersionFlags(0, 1))
                                                                                         .Bytes())}),
                                           tables})});
        // Durations in trak and mvhd count the movie's 1000 ticks a second, in mdhd the media's
        // 25: two frames are 80 in one and 2 in the other. The sizes are 16.16 fixed point, hence
        // the shifts.
        const Box track = ContainerBox(
            "trak", {LeafBox("tkhd", VersionFlags(0, 3) + Be32(0) + Be32(0) + Be32(1) + Be32(0) + Be32(80) +
                                         std::string(8, '\0') + Be16(0) + Be16(0) + Be16(0) + Be16(0) + matrix +
                                         Be32(uint32_t(boxWidth) << 16) + Be32(uint32_t(boxHeight) << 16)),
                     media});
        std::vector<Box> movie = {LeafBox("mvhd", VersionFlags(0) + Be32(0) + Be32(0) + Be32(1000) + Be32(80) +
                                                      Be32(0x10000) + Be16(0x100) + std::string(10, '\0') + matrix +
                                                      std::string(24, '\0') + Be32(2)),
                                  track};
        movie.insert(movie.end(), moovTail.begin(), moovTail.end());
        return ContainerBox("moov", movie);
    };
    const Box type = LeafBox("ftyp", std::string("isom") + Be32(512) + "isomavc1");
    // The samples' offset depends on the moov's size, so a first moov with offset 0 is built to
    // measure it. The 8 added below skips mdat's own header.
    const size_t before = type.Bytes().size() + moovWith(0).Bytes().size();
    return {type, moovWith(uint32_t(before + 8)), LeafBox("mdat", samples[0] + samples[1])};
}

// An MPEG-4 descriptor's length in four 7-bit groups.
std::string DescriptorLength(uint32_t length) {
    // The top bit of the first three bytes says that another follows. 159 << 20 becomes CF C0 80
    // 00, and the largest length, (1 << 28) - 1, becomes FF FF FF 7F.
    return {char(0x80 | (length >> 21 & 0x7F)), char(0x80 | (length >> 14 & 0x7F)), char(0x80 | (length >> 7 & 0x7F)),
            char(length & 0x7F)};
}

// An esds of H.264 (object type 0x21) whose decoder-specific descriptor
// claims `claim` bytes and holds four.
Box DescriptorClaiming(uint32_t claim) {
    // This descriptor takes 9 bytes in all: tag, four length bytes and four bytes of content.
    const std::string specific = '\x05' + DescriptorLength(claim) + std::string(4, '\0');
    // The enclosing lengths are true, so the claim is the one number that does not match: 13 + 9 =
    // 22 here, where 13 counts the two type bytes and the 11 zeros, and 3 + 27 = 30 below, where 3
    // counts the id and the flags.
    const std::string config =
        '\x04' + DescriptorLength(uint32_t(13 + specific.size())) + "\x21\x11" + std::string(11, '\0') + specific;
    const std::string es = '\x03' + DescriptorLength(uint32_t(3 + config.size())) + Be16(1) + '\0' + config;
    return LeafBox("esds", VersionFlags(0) + es);
}

}  // namespace

std::string StatedH264Mp4(int width, int height, int boxed) {
    return WriteBoxes(H264Mp4(width, height, boxed, "", {}));
}

std::string StatedMpeg4Avi(int width, int height, int boxed) {
    const std::string frame = Mpeg4Frame(width, height);
    return Avi("FMP4", boxed ? boxed : width, boxed ? boxed : height, {frame, frame});
}

// Each frame is a complete MPEG-2 stream of two pictures, with its own sequence header and end
// code.
std::string StatedMpeg2Avi(int width, int height, int boxed) {
    const std::string frame = StatedMpeg2Video(width, height);
    return Avi("mpg2", boxed ? boxed : width, boxed ? boxed : height, {frame, frame});
}

std::string StatedMjpegAvi(int width, int height, int boxed) {
    const std::string frame = JpegFrame(width, height);
    return Avi("MJPG", boxed ? boxed : width, boxed ? boxed : height, {frame, frame});
}

// Version 2 makes WMV2; other values make WMV1. The objects are built from the inside out, as each
// one's size needs its finished body.
std::string StatedWmvAsf(int version, int width, int height) {
    const std::string asfHeader = Guid(0x75B22630, 0x668E, 0x11CF, 0xA6D900AA0062CE6C);
    const std::string fileProperties = Guid(0x8CABDCA1, 0xA947, 0x11CF, 0x8EE400C00C205365);
    const std::string streamProperties = Guid(0xB7DC0791, 0xA9B7, 0x11CF, 0x8EE600C00C205365);
    const std::string videoMedia = Guid(0xBC19EFC0, 0x5B4D, 0x11CF, 0xA8FD00805F5C442B);
    const std::string noErrorCorrection = Guid(0x20FB5700, 0x5B55, 0x11CF, 0xA8FD00805F5C442B);
    const std::string dataObject = Guid(0x75B22636, 0x668E, 0x11CF, 0xA6D900AA0062CE6C);
    // The count is stated in both the file properties and the data object. Three packets of 40 ms
    // are 120 ms, or the 1200000 units of 100 ns given below as duration.
    constexpr int kPackets = 3;
    // WMV2 takes four bytes of its own: one slice a picture.
    const std::string extra = version == 2 ? std::string("\x00\x80\x00\x00", 4) : std::string();
    // The header's size includes the codec's extra bytes: 44 for WMV2, 40 for WMV1.
    const std::string bitmap = Le32(uint32_t(40 + extra.size())) + Le32(uint32_t(width)) + Le32(uint32_t(height)) +
                               Le16(1) + Le16(24) + (version == 2 ? "WMV2" : "WMV1") + Le32(0) +
                               std::string(16, '\0') + extra;
    const std::string typeSpecific =
        Le32(uint32_t(width)) + Le32(uint32_t(height)) + '\x02' + Le16(uint32_t(bitmap.size())) + bitmap;
    const std::string stream = Object(streamProperties, videoMedia + noErrorCorrection + Le64(0) +
                                                            Le32(uint32_t(typeSpecific.size())) + Le32(0) + Le16(1) +
                                                            Le32(0) + typeSpecific);
    // Packets of one size, seekable, no preroll.
    const std::string file = Object(fileProperties, std::string(16, '\1') + Le64(0) + Le64(0) + Le64(kPackets) +
                                                        Le64(1200000) + Le64(1200000) + Le64(0) + Le32(2) +
                                                        Le32(kPacketBytes) + Le32(kPacketBytes) + Le32(100000));
    const std::string headers = file + stream;
    // 30 is the GUID's 16 bytes, the size's 8, the object count's 4 and two reserved bytes. The
    // count of 2 stands for the file and stream properties and has to follow any object added.
    std::string out = asfHeader + Le64(30 + headers.size()) + Le32(2) + "\x01\x02" + headers;
    std::string packets;
    // The payload is filler, 40 bytes of one value, and not a coded picture.
    for (int n = 0; n < kPackets; ++n) packets += AsfPacket(n, std::string(40, char(0x5A + n)));
    // The 16 bytes of 1 are the file's id and have to equal those in the file properties.
    return out + Object(dataObject, std::string(16, '\1') + Le64(kPackets) + "\x01\x01" + packets);
}

// Written by hand, as List and Chunk would state the true sizes. The 12 added to the claim covers
// INFO, ISFT and the inner size; four bytes of text are there.
std::string AviClaimingInfoTag(uint32_t claim) {
    const std::string frame = Mpeg4Frame(32, 32);
    // The list claims room for its sub-chunk; both end at the file's end.
    const std::string info = "LIST" + Le32(claim + 12) + "INFO" + "ISFT" + Le32(claim) + "vorn";
    return Avi("FMP4", 32, 32, {frame, frame}, "", info);
}

// The claiming chunk goes inside the stream's list, whose own size is true.
std::string AviClaimingStreamName(uint32_t claim) {
    const std::string frame = Mpeg4Frame(32, 32);
    return Avi("FMP4", 32, 32, {frame, frame}, "strn" + Le32(claim) + "name");
}

// The esds goes either into the sample description, after avcC, or into the moov beside the track.
// The file is padded up to bytes only if 8 more bytes fit, the least a box needs; otherwise it
// keeps its own size.
std::string Mp4ClaimingDescriptor(uint32_t claim, size_t bytes, bool inDescription) {
    const Box esds = DescriptorClaiming(claim);
    const std::string file = inDescription ? WriteBoxes(H264Mp4(32, 32, 0, esds.Bytes(), {}))
                                           : WriteBoxes(H264Mp4(32, 32, 0, "", {esds}));
    return file.size() + 8 <= bytes ? PaddedMp4(file, bytes) : file;
}

// Puts the claiming subpicture before an ordinary program and pads the file to exactly bytes.
// Packet, program and pack header take 126 bytes, so for 8192 the padding is 8192 - 126 - 10 =
// 8056, where 10 is its 6-byte header and the end code. Without room for that, the file stays
// short. The padding's length has 16 bits, which limits bytes.
std::string ProgramClaimingSubtitle(uint32_t claim, size_t bytes) {
    // A subpicture of private stream 1 (substream 0x20) whose size of 0
    // gives way to a 32-bit one.
    const std::string subpicture = std::string("\x20\x00\x00", 3) + Be32(claim) + std::string(4, '\0');
    // The packet's length is true, 1 + 11 = 12; the claim is inside its payload.
    std::string file = Pack() + StartCode(0xBD) + Be16(uint16_t(1 + subpicture.size())) + '\x0F' + subpicture;
    std::string program = StatedMpeg1Program(32, 32);
    // The end code has to come last, so it is taken off here and written again after the padding.
    program.resize(program.size() - 4);  // its end code
    file += program;
    // A padding stream to the size.
    if (file.size() + 6 + 4 <= bytes) file += StartCode(0xBE) + Be16(uint16_t(bytes - file.size() - 10)) +
                                              std::string(bytes - file.size() - 10, '\xFF');
    return file + StartCode(0xB9);
}

// Gives each file a name, where its large claim is found, and its bytes. The boxed cases have a
// container that states 32 x 32, so the large size shows only once the stream is read.
std::vector<StatedMovie> MoviesStatingMoreThanTheirBytes() {
    // MPEG video has no container to state a size but its own headers.
    const auto stream = StatedMovie::kFrameInStreamOnly, container = StatedMovie::kFrameByContainer;
    // The sizes follow what the headers can hold: 4095 fills MPEG-1's 12 bits, 8190 fits MPEG-4's
    // 13, and 8192 is a multiple of 16 for H.264 and needs MPEG-2's extension bits.
    return {{"mpeg1.m1v", stream, StatedMpeg1Video(4095, 4095)},
            {"mpeg1.mpg", stream, StatedMpeg1Program(4095, 4095)},
            {"mpeg2.m2v", stream, StatedMpeg2Video(8192, 8192)},
            {"mpeg2.mpg", stream, StatedMpeg2Program(8192, 8192)},
            {"h264.mp4", container, StatedH264Mp4(8192, 8192)},
            {"h264_boxed.mp4", stream, StatedH264Mp4(8192, 8192, 32)},
            {"mpeg4.avi", container, StatedMpeg4Avi(8190, 8190)},
            {"mpeg4_boxed.avi", stream, StatedMpeg4Avi(8190, 8190, 32)},
            {"mjpeg.avi", container, StatedMjpegAvi(8190, 8190)},
            {"mpeg2_boxed.avi", stream, StatedMpeg2Avi(8192, 8192, 32)},
            {"wmv1.wmv", container, StatedWmvAsf(1, 8190, 8190)},
            {"wmv2.wmv", container, StatedWmvAsf(2, 8190, 8190)},
            {"info.avi", StatedMovie::kTag, AviClaimingInfoTag(0x1F000000)},
            {"strn.avi", StatedMovie::kTag, AviClaimingStreamName(0x1F000000)},
            // Just under what FFmpeg's cap of the largest frame a file of
            // their size could have let through (160 MB for 8 KB), and far
            // beyond.
            {"esds.mp4", StatedMovie::kTag, Mp4ClaimingDescriptor(159 << 20, 8 << 10, true)},
            {"esds_beside.mp4", StatedMovie::kTag, Mp4ClaimingDescriptor(159 << 20, 8 << 10, false)},
            {"esds_31k.mp4", StatedMovie::kTag, Mp4ClaimingDescriptor((1 << 28) - 1, 31 << 10, true)},
            {"subpicture.mpg", StatedMovie::kTag, ProgramClaimingSubtitle(159 << 20, 8 << 10)},
            {"subpicture_31k.mpg", StatedMovie::kTag, ProgramClaimingSubtitle(0x1F000000, 31 << 10)}};
}

}  // namespace vorn::test
