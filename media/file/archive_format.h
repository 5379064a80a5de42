// The archive file layout, shared by the reader and tools/mkarc: header,
// name, file and directory tables, the compressed block and the name and
// pattern rules. All integers are little-endian; the whole file is
// enciphered with the archive key (media/file/archive_key.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorn {

constexpr uint16_t kArcMagic = 0x5844;  // the bytes 'D' 'X'
constexpr uint16_t kArcMaxVersion = 3;

// Header at file offset 0.
constexpr size_t kArcHeaderBytes = 24;
constexpr size_t kArcHeaderMagic = 0;             // u16
constexpr size_t kArcHeaderVersion = 2;           // u16
constexpr size_t kArcHeaderBlockSize = 4;         // u32
constexpr size_t kArcHeaderDataStart = 8;         // u32, file offset of the data area
constexpr size_t kArcHeaderBlockStart = 12;       // u32, file offset of the header block
constexpr size_t kArcHeaderFileTable = 16;        // u32, relative to the header block
constexpr size_t kArcHeaderDirTable = 20;         // u32, relative to the header block

// File table entry.
constexpr size_t kArcFileEntryName = 0;        // u32, offset in the name table
constexpr size_t kArcFileEntryAttributes = 4;  // u32
constexpr size_t kArcFileEntryCreation = 8;    // u64 Windows file time
constexpr size_t kArcFileEntryAccess = 16;     // u64
constexpr size_t kArcFileEntryWrite = 24;      // u64
constexpr size_t kArcFileEntryData = 32;  // u32: a file's data offset, a folder's directory entry
constexpr size_t kArcFileEntrySize = 36;  // u32, the contents' size
constexpr size_t kArcFileEntryCompressed = 40;  // u32 (version 2 on)
constexpr uint32_t kArcAttributeFolder = 0x10;
constexpr uint32_t kArcStored = 0xFFFFFFFF;  // compressed size of an uncompressed file
constexpr size_t ArcFileEntryBytes(int version) { return version >= 2 ? 44 : 40; }

// Directory table entry; the root is at offset 0.
constexpr size_t kArcDirEntryBytes = 16;
constexpr size_t kArcDirEntrySelf = 0;     // u32, the folder's own file entry
constexpr size_t kArcDirEntryParent = 4;   // u32, the parent's directory entry
constexpr size_t kArcDirEntryCount = 8;    // u32, entries in the folder
constexpr size_t kArcDirEntryFirst = 12;   // u32, file-table offset of the first
constexpr uint32_t kArcNoParent = 0xFFFFFFFF;

// Compressed block: decompressed size u32, block size u32 (these 9 bytes
// included), escape byte, tokens.
constexpr size_t kArcBlockHeaderBytes = 9;
// A token of 4 bytes yields at most 8195 bytes; a longer output is damage.
constexpr uint64_t kArcMaxExpansion = 2049;

// Name record: word count L u16, check sum u16, the upper-case name and the
// name as written, each in 4 x L zero-padded bytes.
struct ArcNameData {
    uint16_t words = 0;
    uint16_t checkSum = 0;
    std::string upper;  // 4 x words bytes, zero-padded
};
// The name up to the first '\' (or the end) of text: single-byte letters
// upper-cased, double-byte characters unchanged. *taken receives the number
// of text bytes used.
ArcNameData ArcMakeNameData(std::string_view text, size_t* taken = nullptr);

// Windows-style match as the archive finds do it: '?' any one byte, a
// double-byte character its two bytes, '*' at the end the rest, '*' before a
// byte c skips to the first c (no backtracking). 0 on a match, else -1.
int ArcMatchPattern(std::string_view pattern, std::string_view name);

// Decompresses the block of blockBytes at block into destination, which
// holds destinationBytes. The decompressed size, or -1 when the block is
// damaged: a size field outside the block, a token cut short, a distance
// before the start of the output, output past the declared size or short of
// it. With destination NULL only the declared size is returned.
int64_t ArcDecode(const uint8_t* block, size_t blockBytes, uint8_t* destination,
                  size_t destinationBytes);

inline uint16_t ArcGet16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t ArcGet32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint64_t ArcGet64(const uint8_t* p) { return ArcGet32(p) | (uint64_t(ArcGet32(p + 4)) << 32); }

}  // namespace vorn
