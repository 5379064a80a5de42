// Plain files of the file function table, optionally served by a
// file-access thread with a 128 KB read-ahead cache.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "media/file/file.h"
#include "media/base/log.h"
#include "media/file/stream_table.h"
#include "platform/fs/fs.h"
#include "platform/text/text.h"
#include "platform/thread/thread.h"

namespace vorn {
namespace {

constexpr size_t kReadAheadBytes = 0x20000;
// The read-ahead fills in steps so that a command waits at most one step.
constexpr size_t kReadAheadStep = 0x10000;

enum Command { kCommandOpen, kCommandClose, kCommandRead, kCommandSeek, kCommandEnd };

struct RawFile {
    // Touched only by the caller's thread.
    int fd = -1;  // without a thread
    bool threaded = false;
    int cacheFlag = 0;
    int asyncFlag = 0;
    int endFlag = 0;
    int64_t position = 0;
    int64_t size = 0;
    bool asyncPending = false;  // an asynchronous read not yet accounted for
    int64_t asyncStart = 0;
    size_t asyncAsked = 0;

    // Handed between the caller and the thread by the two events: the caller
    // writes a request only while done is set, the thread only while it is
    // clear.
    std::thread worker;
    thread::Event commandEvent{false};
    thread::Event doneEvent{true};
    int command = kCommandOpen;
    int openFailed = 0;
    std::string diskPath;
    uint8_t* readDestination = nullptr;
    int64_t readPosition = 0;
    size_t readLength = 0;
    size_t readDone = 0;
    int64_t seekPosition = 0;

    // Touched only by the thread.
    int threadFd = -1;
    std::unique_ptr<uint8_t[]> cache;
    int64_t cacheStart = 0;
    size_t cacheHead = 0;
    size_t cacheValid = 0;
    bool cacheStopped = false;  // the end of the file or an error: nothing more to read ahead
    std::atomic<size_t> cachePublished{0};
};

StreamTable<RawFile>& Files() {
    static auto* table = new StreamTable<RawFile>(kStreamTagRawFile);
    return *table;
}

// Reads until length bytes, the end of the file or an error; the bytes read.
size_t ReadAt(int fd, uint8_t* destination, size_t length, int64_t position) {
    size_t done = 0;
    while (done < length) {
        ssize_t n = ::pread(fd, destination + done, length - done, off_t(position) + off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    return done;
}

// An existing regular file: directories, pipes and devices are refused, so
// no open or read can block for ever (hence the non-blocking open, which a
// regular file does not notice).
int OpenRegular(const std::string& diskPath, int64_t* size) {
    int fd = ::open(diskPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    if (size) *size = int64_t(st.st_size);
    return fd;
}

void RestartCache(RawFile& f, int64_t position) {
    f.cacheStart = position;
    f.cacheHead = 0;
    f.cacheValid = 0;
    f.cacheStopped = false;
    f.cachePublished.store(0);
}

void FillCache(RawFile& f) {
    if (f.cacheHead > 0) {
        std::memmove(f.cache.get(), f.cache.get() + f.cacheHead, f.cacheValid);
        f.cacheHead = 0;
    }
    size_t want = std::min(kReadAheadBytes - f.cacheValid, kReadAheadStep);
    size_t got = ReadAt(f.threadFd, f.cache.get() + f.cacheValid, want,
                        f.cacheStart + int64_t(f.cacheValid));
    f.cacheValid += got;
    if (got < want) f.cacheStopped = true;
    f.cachePublished.store(f.cacheValid);
}

void ServeRead(RawFile& f) {
    uint8_t* destination = f.readDestination;
    int64_t position = f.readPosition;
    size_t length = f.readLength;
    size_t done = 0;
    if (f.cache && f.cacheStart == position && f.cacheValid > 0) {
        size_t n = std::min(length, f.cacheValid);
        std::memcpy(destination, f.cache.get() + f.cacheHead, n);
        destination += n;
        position += int64_t(n);
        length -= n;
        done += n;
        f.cacheStart += int64_t(n);
        f.cacheHead += n;
        f.cacheValid -= n;
        f.cachePublished.store(f.cacheValid);
    }
    if (length > 0) {
        size_t n = ReadAt(f.threadFd, destination, length, position);
        // A short read leaves no stale bytes behind in the caller's buffer,
        // which an asynchronous caller may use before it learns the count.
        if (n < length) std::memset(destination + n, 0, length - n);
        done += n;
        position += int64_t(n);
        if (f.cache) RestartCache(f, position);
    }
    f.readDone = done;
}

void FileAccessThread(RawFile* file) {
    RawFile& f = *file;
    for (;;) {
        // Read ahead while no command waits.
        if (f.cache && f.threadFd >= 0 && !f.cacheStopped && f.cacheValid < kReadAheadBytes &&
            !f.commandEvent.IsSet()) {
            FillCache(f);
            continue;
        }
        f.commandEvent.Wait();
        f.commandEvent.Reset();
        bool end = false;
        switch (f.command) {
        case kCommandOpen:
            f.threadFd = OpenRegular(f.diskPath, nullptr);
            if (f.threadFd < 0) {
                f.openFailed = 1;
                end = true;
            }
            break;
        case kCommandClose:
            if (f.threadFd >= 0) ::close(f.threadFd);
            f.threadFd = -1;
            break;
        case kCommandRead:
            ServeRead(f);
            break;
        case kCommandSeek:
            if (f.cache) RestartCache(f, f.seekPosition);
            break;
        default:
            if (f.threadFd >= 0) ::close(f.threadFd);
            f.threadFd = -1;
            end = true;
            break;
        }
        f.doneEvent.Set();
        if (end) return;
    }
}

// Takes in the result of a finished asynchronous read: a short one moves the
// position back to what really arrived and marks the end.
void Settle(RawFile& f) {
    if (!f.asyncPending || !f.doneEvent.IsSet()) return;
    f.asyncPending = false;
    if (f.readDone < f.asyncAsked) {
        f.position = f.asyncStart + int64_t(f.readDone);
        f.endFlag = 1;
    }
}

// Waits for the previous command, then hands over the next; the request
// fields are set by `fill` in between.
template <class Fill>
void IssueCommand(RawFile& f, int command, Fill fill) {
    f.doneEvent.Wait();
    Settle(f);
    f.command = command;
    fill();
    f.doneEvent.Reset();
    f.commandEvent.Set();
}

void EndThread(RawFile& f) {
    IssueCommand(f, kCommandEnd, [] {});
    f.doneEvent.Wait();
    f.worker.join();
}

RawFile* Find(StreamHandle h) { return Files().Find(h); }

}  // namespace

StreamHandle RawFileOpen(const char* path, int cacheFlag, int /*blockReadFlag*/, int asyncFlag) {
    if (!path) return 0;
    std::optional<std::string> disk = fs::Resolve(path);
    if (!disk) return 0;
    auto f = std::make_unique<RawFile>();
    f->cacheFlag = cacheFlag;
    f->asyncFlag = asyncFlag;
    f->threaded = cacheFlag || asyncFlag;
    f->fd = OpenRegular(*disk, &f->size);
    if (f->fd < 0) return 0;
    if (f->threaded) {
        ::close(f->fd);
        f->fd = -1;
        if (cacheFlag) {
            f->cache.reset(new (std::nothrow) uint8_t[kReadAheadBytes]);
            if (!f->cache) {
                LogAdd(text::Sjis("ファイル読み込みキャッシュ用メモリの確保に失敗しました\n"));
                return 0;
            }
        }
        f->diskPath = *disk;
        try {
            f->worker = std::thread(FileAccessThread, f.get());
        } catch (const std::system_error&) {
            LogAdd(text::Sjis("ファイルアクセス専用スレッドの作成に失敗しました\n"));
            return 0;
        }
        IssueCommand(*f, kCommandOpen, [] {});
        f->doneEvent.Wait();
        if (f->openFailed) {
            f->worker.join();
            LogAdd(text::Sjis("ファイルのオープンに失敗しました\n"));
            return 0;
        }
    }
    StreamHandle h = Files().Add(std::move(f));
    if (h == 0) {
        // No handle left: undo the open.
        if (f->threaded)
            EndThread(*f);
        else
            ::close(f->fd);
    }
    return h;
}

int RawFileClose(StreamHandle file) {
    std::unique_ptr<RawFile> f = Files().Remove(file);
    if (!f) return -1;
    if (!f->threaded) return ::close(f->fd) == 0 ? 0 : -1;
    EndThread(*f);
    return 0;
}

int64_t RawFileTell(StreamHandle file) {
    RawFile* f = Find(file);
    if (!f) return -1;
    Settle(*f);
    return f->position;
}

int RawFileSeek(StreamHandle file, int64_t offset, int origin) {
    RawFile* f = Find(file);
    if (!f) return -1;
    Settle(*f);
    int64_t base;
    switch (origin) {
    case 0: base = 0; break;
    case 1: base = f->position; break;
    case 2: base = f->size; break;
    default: return -1;
    }
    int64_t target;
    if (__builtin_add_overflow(base, offset, &target) || target < 0) return -1;
    if (f->threaded) IssueCommand(*f, kCommandSeek, [&] { f->seekPosition = target; });
    f->position = target;
    f->endFlag = 0;
    return 0;
}

size_t RawFileRead(void* buffer, size_t elementSize, size_t count, StreamHandle file) {
    RawFile* f = Find(file);
    if (!f || elementSize == 0 || count == 0 || !buffer) return 0;
    Settle(*f);
    int64_t remaining = f->position < f->size ? f->size - f->position : 0;
    if (uint64_t(remaining) < elementSize) {
        f->endFlag = 1;
        return 0;
    }
    count = std::min(count, size_t(uint64_t(remaining) / elementSize));
    size_t bytes = count * elementSize;
    auto* destination = static_cast<uint8_t*>(buffer);
    size_t got;
    if (!f->threaded) {
        got = ReadAt(f->fd, destination, bytes, f->position);
    } else {
        int64_t start = f->position;
        IssueCommand(*f, kCommandRead, [&] {
            f->readDestination = destination;
            f->readPosition = start;
            f->readLength = bytes;
            f->readDone = 0;
        });
        if (f->asyncFlag) {
            // The count is known only later; Settle corrects a short read.
            f->asyncPending = true;
            f->asyncStart = start;
            f->asyncAsked = bytes;
            f->position += int64_t(bytes);
            return count;
        }
        f->doneEvent.Wait();
        got = f->readDone;
    }
    f->position += int64_t(got);
    if (got < bytes) f->endFlag = 1;
    return got / elementSize;
}

int RawFileEof(StreamHandle file) {
    RawFile* f = Find(file);
    if (!f) return -1;
    Settle(*f);
    return f->endFlag ? -1 : 0;
}

int RawFileIdleCheck(StreamHandle file) {
    RawFile* f = Find(file);
    if (!f || !f->threaded) return 1;
    if (!f->doneEvent.IsSet()) return 0;
    Settle(*f);
    return 1;
}

void RawFileWaitIdle(StreamHandle file) {
    RawFile* f = Find(file);
    if (!f || !f->threaded) return;
    f->doneEvent.Wait();
    Settle(*f);
}

size_t RawFileReadAheadBytes(StreamHandle file) {
    RawFile* f = Find(file);
    return f ? f->cachePublished.load() : 0;
}

}  // namespace vorn
