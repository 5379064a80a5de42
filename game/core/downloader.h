// Fetching one file from the internet inside the frame loop: the start opens
// the connection and learns the length, each frame reads for about 5 ms, and
// the end stores the bytes in a string variable, a file under the game
// folder, or both. Progress is the record that system variables 43..48 read.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/http/http.h"

namespace vorn {

class Downloader {
public:
    using ClientMaker = std::function<std::unique_ptr<http::Client>(const http::ClientOptions&)>;

    Downloader();
    ~Downloader();
    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    // False only while a download runs (nothing changes then); true also
    // after a failure it has reported itself.
    bool StartDownload(const std::string& url, const std::string& folder, bool variableOnly, int32_t targetVariable);
    // One frame's reading; nothing unless a download runs.
    void ContinueDownload();
    // Ends the download with a report of up to three lines.
    void AbortDownload(const std::string& line1, const std::string& line2 = {}, const std::string& line3 = {});

    bool busy() const { return busy_; }
    const std::string& fileName() const { return fileName_; }
    // The game-folder path of the folder the file goes to, ending in "\".
    const std::string& destinationFolder() const { return destinationFolder_; }

    // Tests: the HTTP client, the wait for the headers and the longest
    // silence of a running download.
    void SetClientMaker(ClientMaker maker) { clientMaker_ = std::move(maker); }
    void SetLimits(int headerWaitMilliseconds, int stallMilliseconds) {
        headerWaitMilliseconds_ = headerWaitMilliseconds;
        stallMilliseconds_ = stallMilliseconds;
    }

private:
    void Finish();
    void Release();

    bool busy_ = false;
    bool variableOnly_ = false;
    std::string url_, fileName_, folderText_, destinationFolder_, temporaryPath_;
    int32_t targetVariable_ = 0;
    int64_t startTime_ = 0, lastDataTime_ = 0;
    bool temporaryMade_ = false;
    std::unique_ptr<http::Client> client_;
    std::unique_ptr<http::Connection> connection_;
    std::vector<uint8_t> received_;
    ClientMaker clientMaker_;
    int headerWaitMilliseconds_ = 10000;
    int stallMilliseconds_ = 30000;
};

// The run's downloader.
Downloader& TheDownloader();

// The file name a URL saves under ("" when it names none) and the folder
// levels of a folder text; both refuse what would leave the game folder.
std::string DownloadFileName(const std::string& url);
bool DownloadFolderLevels(const std::string& folder, std::vector<std::string>* levels);

}  // namespace vorn
