/*
 * Runs one HTTP download at a time, spread over frames. StartDownload checks the names, makes the
 * folders and a temporary file and opens the connection; ContinueDownload then gathers the body in
 * memory, a short slice per call, and Finish hands it to a variable, a file or both. Failures go
 * through AbortDownload, which shows an error box and frees everything. The outcome is read from
 * CurrentDownload(): status 0 while running, 1 when done, -1 on failure and -2 when the length is
 * absent.
 */
#include "game/core/downloader.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "game/core/base_utils.h"
#include "game/core/error_box.h"
#include "game/core/game_ini.h"
#include "game/core/run_values.h"
#include "game/core/system_variables.h"
#include "game/core/variable_store.h"
#include "platform/clock/clock.h"
#include "platform/fs/fs.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

constexpr int kChunk = 512;
constexpr int kFrameBudgetMilliseconds = 5;
// 256 MiB is 268435456 bytes, which fits in int32, so the length of an accepted download is never
// altered by Saturate.
constexpr int64_t kLargestDownload = 256LL << 20;
constexpr size_t kLongestFileName = 127;
constexpr size_t kLongestFolderText = 255;

// This and the next two lines are used as format strings, so each must keep exactly one %s for the
// file name.
const char* FailedLine() {
    return text::Sjis("ファイル %s のダウンロードに失敗しました");
}
const char* NotDownloadedLine() {
    return text::Sjis("ファイル %s がダウンロードできませんでした");
}
const char* InterruptedLine() {
    return text::Sjis("ファイル %s のダウンロードが途中中断されてしまいました");
}

int32_t Saturate(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

bool WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(fs::ResolveForWrite(path).c_str(), "wb");
    if (!file) return false;
    // An empty vector skips the write and leaves an empty file, which is how StartDownload makes
    // the temporary one.
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The call stands before ok so that it runs even after a failed write; the same order below
    // makes sure the file is closed.
    ok = std::fflush(file) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    return ok;
}

}  // namespace

// Takes what follows the last slash, without the query: "/data/pic.png?v=2" gives "pic.png", and
// "/data/" gives "index.htm". An empty result means the name is missing or refused.
std::string DownloadFileName(const std::string& url) {
    const std::string path = url.substr(0, url.find('?'));
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return {};
    std::string name = slash + 1 == path.size() ? std::string("index.htm") : path.substr(slash + 1);
    // The name comes from the server's side: it must not name another folder.
    if (name.size() > kLongestFileName || name.find('\\') != std::string::npos ||
        name.find(':') != std::string::npos || name.find("..") != std::string::npos) {
        return {};
    }
    return name;
}

// Splits at each backslash: "data\img\" gives "data" and "img", while "data\img" gives only
// "data". After a false return the list may hold the levels before the bad one and must not be
// used.
bool DownloadFolderLevels(const std::string& folder, std::vector<std::string>* levels) {
    levels->clear();
    if (folder.size() > kLongestFolderText) return false;
    // An empty text or a single character means the program folder itself, with no levels.
    if (folder.size() <= 1) return true;
    std::string level;
    for (size_t i = 0; i < folder.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(folder[i]);
        // Both bytes are copied together, since the second byte of a Shift-JIS character may equal
        // a backslash.
        if (text::IsLeadByte(c) && i + 1 < folder.size()) {
            level += folder[i];
            level += folder[++i];
            continue;
        }
        if (c != '\\') {
            level += folder[i];
            continue;
        }
        // Text after the last backslash is not a level.
        if (level.empty() || level == ".." || level.find(':') != std::string::npos || level.find('/') != std::string::npos) {
            return false;
        }
        levels->push_back(level);
        level.clear();
    }
    return true;
}

Downloader::Downloader() {
    clientMaker_ = [](const http::ClientOptions& options) { return http::MakeCurlClient(options); };
}

Downloader::~Downloader() = default;

Downloader& TheDownloader() {
    static Downloader downloader;
    return downloader;
}

// Returns false only while another download is running. A request that fails its checks still
// returns true, after its error box has been shown.
bool Downloader::StartDownload(const std::string& url, const std::string& folder, bool variableOnly,
                               int32_t targetVariable) {
    if (busy_) return false;
    busy_ = true;
    variableOnly_ = variableOnly;
    url_ = url;
    DownloadProgress& progress = CurrentDownload();

    fileName_ = DownloadFileName(url);
    if (fileName_.empty()) {
        // The name can be empty for two reasons, so the address is taken apart again to choose
        // between a missing name and a forbidden one.
        const std::string path = url.substr(0, url.find('?'));
        const size_t slash = path.rfind('/');
        if (slash == std::string::npos || slash == 0) {
            AbortDownload(text::Sjis("URLにファイル名が指定されていません"), FormatText("URL : %s", url.c_str()));
        } else {
            AbortDownload(FormatText(NotDownloadedLine(), path.substr(slash + 1).c_str()),
                          text::Sjis("ファイル名にゲームフォルダの外を指す文字があります"), url);
        }
        return true;
    }
    folderText_ = folder;
    std::vector<std::string> levels;
    if (!DownloadFolderLevels(folder, &levels)) {
        AbortDownload(FormatText(NotDownloadedLine(), fileName_.c_str()),
                      text::Sjis("保存先フォルダがゲームフォルダの外を指しています"), folder);
        return true;
    }
    // Names are appended directly, here and for the temporary file, so ProgramFolder must end with
    // a separator.
    destinationFolder_ = ProgramFolder;
    // Parents are made before their children. This happens before connecting, so the folders
    // remain even if the download fails later.
    for (const std::string& level : levels) {
        destinationFolder_ += level + "\\";
        fs::MakeDirectories(destinationFolder_);
    }
    targetVariable_ = targetVariable;
    startTime_ = clock::NowMilliseconds();
    // The stall limit counts from here until the first data arrives.
    lastDataTime_ = startTime_;
    progress.speed = 0;

    http::ClientOptions options;
    options.userAgent = "VORN RPG EDITOR";
    options.headerWaitMilliseconds = headerWaitMilliseconds_;
    // "NO" forces a direct connection, an empty setting leaves the client's default mode, and
    // other text is taken as the proxy's host.
    if (Proxy == "NO") {
        options.proxyMode = http::ProxyMode::Direct;
    } else if (!Proxy.empty()) {
        options.proxyMode = http::ProxyMode::Named;
        options.proxy = Proxy + ":" + ProxyPort;
    }

    temporaryPath_ = ProgramFolder + fileName_ + "_tmp";
    // Writing an empty file now reveals an unwritable folder before any connection is opened.
    temporaryMade_ = WriteWhole(temporaryPath_, {});
    if (!temporaryMade_) {
        // Stays busy without a connection: the next frame ends it.
        ShowErrorBox(text::Sjis("ネット接続エラー：一時ファイルが作成できませんでした"),
                     text::Sjis("アクセス制限などの設定をご確認ください"), temporaryPath_);
        return true;
    }
    const std::string cannotConnect = text::Sjis("インターネット接続ができませんでした、プロクシ設定などを再確認してください");
    client_ = clientMaker_ ? clientMaker_(options) : nullptr;
    if (!client_) {
        AbortDownload(FormatText(FailedLine(), fileName_.c_str()), cannotConnect, url);
        return true;
    }
    std::string error;
    connection_ = client_->Open(url, {"Accept: */*"}, &error);
    if (!connection_) {
        AbortDownload(FormatText(FailedLine(), fileName_.c_str()), cannotConnect, FormatText("URL = %s", url.c_str()));
        return true;
    }
    const int64_t length = connection_->ContentLength();
    progress.received = 0;
    progress.length = Saturate(length);
    if (length == http::kLengthAbsent) {
        AbortDownload(FormatText(NotDownloadedLine(), fileName_.c_str()),
                      text::Sjis("原因：接続先アドレスが正しくない / サーバに接続できない"), url);
        // Must follow AbortDownload, which sets the status to -1.
        progress.status = -2;
        return true;
    }
    if (length < 0 || length > kLargestDownload) {
        AbortDownload(FormatText(NotDownloadedLine(), fileName_.c_str()),
                      text::Sjis("ファイルが大きすぎます（256MBまで）"), url);
        return true;
    }
    received_.clear();
    // The checks above leave 0 to 256 MiB, so the cast cannot turn a negative length into a huge
    // reservation.
    received_.reserve(static_cast<size_t>(length));
    progress.status = 0;
    return true;
}

void Downloader::ContinueDownload() {
    if (!busy_) return;
    DownloadProgress& progress = CurrentDownload();
    const std::string interrupted = FormatText(InterruptedLine(), fileName_.c_str());
    const char* checkLine = text::Sjis("回線状態を確認してください");
    // A temporary file that could not be made ends the download before any read.
    if (!temporaryMade_ || !connection_) {
        AbortDownload(interrupted, checkLine);
        return;
    }
    const int64_t t0 = clock::NowMilliseconds();
    bool finished = false;
    uint8_t chunk[kChunk];
    for (;;) {
        const int n = connection_->Read(chunk, kChunk);
        if (n == http::kReadFailed) {
            AbortDownload(interrupted, checkLine);
            return;
        }
        const int64_t now = clock::NowMilliseconds();
        if (n == http::kReadNothingYet) {
            // Measured from the last data received, not from the start, so a slow but steady
            // download is not cut off.
            if (now - lastDataTime_ >= stallMilliseconds_) {
                AbortDownload(interrupted, checkLine);
                return;
            }
            break;  // the rest of the frame is the game's
        }
        if (n == http::kReadEnd) {
            finished = true;
            break;
        }
        // Each chunk that arrives restarts the stall limit.
        lastDataTime_ = now;
        // More than announced: the length was wrong, so the file would be too.
        if (static_cast<int64_t>(received_.size()) + n > static_cast<int64_t>(progress.length)) {
            AbortDownload(interrupted, checkLine);
            return;
        }
        received_.insert(received_.end(), chunk, chunk + n);
        progress.received = Saturate(static_cast<int64_t>(received_.size()));
        // Tested after a chunk is stored, so even a slow frame makes some progress.
        if (now - t0 >= kFrameBudgetMilliseconds) break;
    }
    // A body that ends short of its length was cut.
    if (finished && static_cast<int64_t>(received_.size()) != static_cast<int64_t>(progress.length)) {
        AbortDownload(interrupted, checkLine);
        return;
    }
    if (!finished) {
        progress.status = 0;
        progress.elapsed = Saturate((clock::NowMilliseconds() - startTime_) / 1000);
        // The floor of 1 avoids dividing by zero in the first second, and likewise for a speed of
        // 0 below. With 2000 of 10000 bytes after 4 seconds, the speed is 500 and 16 seconds
        // remain.
        progress.speed = progress.received / std::max(progress.elapsed, 1);
        progress.remaining = Saturate((int64_t{progress.length} - progress.received) / std::max(progress.speed, 1));
        return;
    }
    Finish();
}

void Downloader::Finish() {
    DownloadProgress& progress = CurrentDownload();
    // A target of 0 or less means that no variable receives the text.
    if (targetVariable_ > 0) {
        // The variable holds text: a zero byte ends it.
        const auto zero = std::find(received_.begin(), received_.end(), uint8_t{0});
        Variables().WriteStringVariable(targetVariable_, std::string(received_.begin(), zero));
    }
    bool stored = true;
    if (!variableOnly_) {
        // The finished file replaces the old one at once or not at all.
        const std::string destination = destinationFolder_ + fileName_;
        // The rename runs only if the whole body was written, so a failed write leaves the old
        // file in place.
        stored = WriteWhole(temporaryPath_, received_) &&
                 std::rename(fs::ResolveForWrite(temporaryPath_).c_str(), fs::ResolveForWrite(destination).c_str()) == 0;
    }
    // A successful rename has already taken this name away; the removal is for a failed save and
    // for a download into a variable only.
    fs::RemoveFile(temporaryPath_);
    const std::string name = fileName_;
    // Clears temporaryMade_, so the AbortDownload below does not remove the temporary file a
    // second time.
    Release();
    if (!stored) {
        AbortDownload(FormatText(NotDownloadedLine(), name.c_str()), text::Sjis("ファイルを保存できませんでした"),
                      destinationFolder_ + name);
        return;
    }
    progress.received = progress.length;
    busy_ = false;
    progress.status = 1;
}

// The status and busy_ are set before the box is shown, so they already tell of the failure while
// it is up. The temporary file must be removed before Release, which clears the flag tested for
// it.
void Downloader::AbortDownload(const std::string& line1, const std::string& line2, const std::string& line3) {
    CurrentDownload().status = -1;
    busy_ = false;
    ShowErrorBox(line1, line2, line3);
    if (temporaryMade_) fs::RemoveFile(temporaryPath_);
    Release();
}

void Downloader::Release() {
    received_.clear();
    // clear() alone keeps the capacity, which may be as much as 256 MiB.
    received_.shrink_to_fit();
    // The connection was opened by the client, so it goes first.
    connection_.reset();
    client_.reset();
    temporaryMade_ = false;
}

}  // namespace vorn
