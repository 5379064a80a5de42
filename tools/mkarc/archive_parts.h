// What the archive writer is made of: the tables of the header block,
// laid out before any data is written, and the enciphered output that the
// data streams into.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "media/file/archive_key.h"
#include "tools/mkarc/archive_writer.h"

namespace vorn::mkarc {

// The name, file and directory tables of the header block. A file's entry
// gets its data offset, size and compressed size once its data is written.
struct ArchiveTables {
    int version = 3;
    std::string names, files, dirs;  // plain bytes
    struct PendingFile {
        const ArchiveNode* node;
        uint32_t entry;  // offset of its entry in the file table
    };
    std::vector<PendingFile> pending;  // in the order their data is written

    void SetData(uint32_t entry, uint32_t offset, uint32_t size, uint32_t packed);
};
ArchiveTables LayOutTables(const ArchiveNode& root, int version);

// The archive file as it is written: every byte enciphered with the key by
// its file position. False from any call once writing failed.
class ArchiveOutput {
  public:
    explicit ArchiveOutput(const ArcKey& key) : key_(key) {}
    virtual ~ArchiveOutput() = default;
    bool Append(std::string_view plain);
    // Replaces plain bytes written before at `at`.
    bool Patch(uint64_t at, std::string_view plain);
    uint64_t size() const { return size_; }

  protected:
    virtual bool Put(const char* bytes, size_t n) = 0;
    virtual bool PutAt(uint64_t at, const char* bytes, size_t n) = 0;

  private:
    bool Encipher(uint64_t at, std::string_view plain, bool append);
    ArcKey key_;
    uint64_t size_ = 0;
    std::vector<char> scratch_;
};

class StringOutput final : public ArchiveOutput {
  public:
    using ArchiveOutput::ArchiveOutput;
    std::string bytes;

  protected:
    bool Put(const char* bytes, size_t n) override;
    bool PutAt(uint64_t at, const char* bytes, size_t n) override;
};

class FileOutput final : public ArchiveOutput {
  public:
    FileOutput(const ArcKey& key, int fd) : ArchiveOutput(key), fd_(fd) {}
    int error() const { return error_; }  // errno of the write that failed

  protected:
    bool Put(const char* bytes, size_t n) override;
    bool PutAt(uint64_t at, const char* bytes, size_t n) override;

  private:
    int fd_;
    int error_ = 0;
};

// Compresses one block after another with the same tables and buffers: an
// archive's files, each touching memory that the ones before touched.
class BlockCompressor {
  public:
    BlockCompressor();
    ~BlockCompressor();
    void SetSearch(Search search);  // Search::kAdaptive until set
    // The compressed block of the data (under 4 GB) into *block.
    void Compress(std::string_view data, std::string* block);
    size_t searches() const;  // the positions searched in the last block

  private:
    struct Tables;
    std::unique_ptr<Tables> t_;
};

// What each file's data passes through on its way into the archive, kept
// from one file to the next: no more than the largest file and its block.
struct FileBuffers {
    std::string read;      // a stretch of a file being copied
    std::string contents;  // a whole file being compressed
    std::string block;
    BlockCompressor compressor;
};

// Writes a file's data (stored, or as a compressed block when the options
// ask for it and, unless every file is compressed, it comes out smaller);
// its size and compressed size (kArcStored when stored). A file on disk is
// read a stretch at a time and copied on when stored; it is held whole only
// to be compressed.
bool WriteFileData(const ArchiveNode& file, const ArchiveOptions& options, ArchiveOutput& out,
                   FileBuffers& buffers, uint32_t* size, uint32_t* packed, std::string* error);

// Writes the whole archive: header, data, header block.
bool WriteArchiveTo(const ArchiveNode& root, const ArchiveOptions& options, ArchiveOutput& out,
                    std::string* error);

}  // namespace vorn::mkarc
