// The enciphered output of the archive writer, and each file's data written
// into it as it is read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "media/file/archive_format.h"
#include "tools/mkarc/archive_parts.h"

namespace vorn::mkarc {
namespace {

constexpr size_t kChunkBytes = size_t(1) << 20;
constexpr uint64_t kMaxFileBytes = 0xFFFFFFFFull;

std::string ReadFailure(const std::string& path, int error) {
    return path + ": cannot read" + (error ? std::string(" (") + std::strerror(error) + ")" : "");
}

// Reads up to n bytes, short only at the end of the file; -1 on an error.
ssize_t ReadFull(int fd, char* buffer, size_t n) {
    size_t done = 0;
    while (done < n) {
        const ssize_t got = ::read(fd, buffer + done, n - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        done += size_t(got);
    }
    return ssize_t(done);
}

bool Compresses(const ArchiveOptions& options) {
    return options.version >= 2 && options.compression != Compression::kStore;
}

bool WriteContents(std::string_view contents, const ArchiveOptions& options, ArchiveOutput& out,
                   FileBuffers& buffers, uint32_t* size, uint32_t* packed) {
    *size = uint32_t(contents.size());
    *packed = kArcStored;
    if (Compresses(options)) {
        std::string& block = buffers.block;
        buffers.compressor.Compress(contents, &block);
        // A block too large for its size field is stored as it is.
        const bool fits = block.size() <= kMaxFileBytes;
        if (fits &&
            (options.compression == Compression::kAlways || block.size() < contents.size())) {
            *packed = uint32_t(block.size());
            return out.Append(block);
        }
    }
    return out.Append(contents);
}

}  // namespace

bool ArchiveOutput::Encipher(uint64_t at, std::string_view plain, bool append) {
    scratch_.resize(std::max(scratch_.size(), std::min(plain.size(), kChunkBytes)));
    for (size_t done = 0; done < plain.size();) {
        const size_t n = std::min(kChunkBytes, plain.size() - done);
        std::memcpy(scratch_.data(), plain.data() + done, n);
        ArcKeyXor(n, scratch_.data(), at + done, key_);
        if (!(append ? Put(scratch_.data(), n) : PutAt(at + done, scratch_.data(), n)))
            return false;
        done += n;
    }
    return true;
}

bool ArchiveOutput::Append(std::string_view plain) {
    if (!Encipher(size_, plain, true)) return false;
    size_ += plain.size();
    return true;
}

bool ArchiveOutput::Patch(uint64_t at, std::string_view plain) {
    return at <= size_ && plain.size() <= size_ - at && Encipher(at, plain, false);
}

bool StringOutput::Put(const char* data, size_t n) {
    bytes.append(data, n);
    return true;
}

bool StringOutput::PutAt(uint64_t at, const char* data, size_t n) {
    std::memcpy(bytes.data() + at, data, n);
    return true;
}

namespace {

// All n bytes written, at the file's position or, given `at`, there; the
// errno of the write that failed in *error.
bool WriteAll(int fd, const char* data, size_t n, std::optional<uint64_t> at, int* error) {
    while (n > 0 && *error == 0) {
        const ssize_t put = at ? ::pwrite(fd, data, n, off_t(*at)) : ::write(fd, data, n);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            *error = put < 0 ? errno : EIO;
            break;
        }
        data += put;
        n -= size_t(put);
        if (at) *at += uint64_t(put);
    }
    return *error == 0;
}

}  // namespace

bool FileOutput::Put(const char* data, size_t n) { return WriteAll(fd_, data, n, std::nullopt, &error_); }

bool FileOutput::PutAt(uint64_t at, const char* data, size_t n) { return WriteAll(fd_, data, n, at, &error_); }

bool WriteFileData(const ArchiveNode& file, const ArchiveOptions& options, ArchiveOutput& out,
                   FileBuffers& buffers, uint32_t* size, uint32_t* packed, std::string* error) {
    if (file.diskPath.empty())
        return WriteContents(file.contents, options, out, buffers, size, packed);
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    const int fd = ::open(file.diskPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(ReadFailure(file.diskPath, errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // The file to its end (one that grew since it was listed, too), a
    // stretch at a time.
    std::string& buffer = buffers.read;
    buffer.resize(kChunkBytes);
    auto readAll = [&](auto take) {
        uint64_t total = 0;
        for (;;) {
            const ssize_t got = ReadFull(fd, buffer.data(), buffer.size());
            if (got < 0) return fail(ReadFailure(file.diskPath, errno));
            if (got == 0) return true;
            total += uint64_t(got);
            if (total > kMaxFileBytes)
                return fail(file.diskPath + ": over 4 GB, more than an archive holds");
            if (!take(std::string_view(buffer.data(), size_t(got)))) return false;
        }
    };
    if (Compresses(options)) {
        // Read whole: the block is made of all of it.
        std::string& contents = buffers.contents;
        contents.clear();
        struct stat st {};
        if (::fstat(fd, &st) == 0 && uint64_t(st.st_size) <= kMaxFileBytes)
            contents.reserve(size_t(st.st_size));
        if (!readAll([&](std::string_view part) {
                contents += part;
                return true;
            }))
            return false;
        return WriteContents(contents, options, out, buffers, size, packed);
    }
    *packed = kArcStored;
    uint64_t total = 0;
    if (!readAll([&](std::string_view part) {
            total += part.size();
            return out.Append(part);
        }))
        return false;
    *size = uint32_t(total);
    return true;
}

}  // namespace vorn::mkarc
