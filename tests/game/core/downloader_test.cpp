// Downloads against a loopback server: the file and the variable, the
// progress record, every report, and names that would leave the game folder.
#include "game/core/downloader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "game/core/game_ini.h"
#include "game/core/run_values.h"
#include "game/core/system_variables.h"
#include "game/core/variable_store.h"
#include "platform/clock/clock.h"
#include "platform/text/text.h"
#include "tests/support/http/http_server.h"
#include "tests/support/interpreter_doubles.h"
#include "tests/support/report_recorder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_limit.h"

namespace vorn {
namespace {

// An empty name is the refusal. The query is cut off before the last slash is looked for, so the
// slash in ?x=1/2 does not make the name 2. A URL that ends in a slash after the host gets
// index.htm.
TEST(DownloadNames, FileNameFromTheUrl) {
    const struct {
        const char* url;
        const char* name;
    } cases[] = {
        {"http://host/dir/file.txt", "file.txt"},
        {"http://host/dir/file.txt?x=1/2", "file.txt"},
        {"http://host/dir/", "index.htm"},
        {"http://host/", "index.htm"},
        {"/only", ""},                      // the only slash is the first character
        {"noslash", ""},
        {"http://host/a..b", ""},          // could climb out of the folder
        {"http://host/c:evil", ""},
        {"http://host/a\\b", ""},
        {"http://host/dir/file.txt?", "file.txt"},
    };
    for (const auto& c : cases) EXPECT_EQ(DownloadFileName(c.url), c.name) << c.url;
    // 127 characters are the longest name taken; one more gives the empty name, not a shortened
    // one.
    EXPECT_EQ(DownloadFileName("http://h/" + std::string(127, 'a')), std::string(127, 'a'));
    EXPECT_EQ(DownloadFileName("http://h/" + std::string(128, 'a')), "");
}

TEST(DownloadNames, FolderLevels) {
    const struct {
        std::string folder;
        bool ok;
        std::vector<std::string> levels;
    } cases[] = {
        {"", true, {}},
        {"a", true, {}},                       // one character has no level
        {"Data\\", true, {"Data"}},
        {"Data\\Net\\", true, {"Data", "Net"}},
        {"Data\\Net", true, {"Data"}},          // text after the last backslash is not a level
        {"..\\", false, {}},
        {"Data\\..\\", false, {}},
        {"\\abs\\", false, {}},
        {"C:\\x\\", false, {}},
        {std::string(text::Sjis("表")) + "\\", true, {text::Sjis("表")}},  // its trail byte is a backslash
        {std::string(256, 'a'), false, {}},
    };
    for (const auto& c : cases) {
        // A new list for each row, so levels of an earlier row cannot pass for this one's. For a
        // refused folder its content is left open.
        std::vector<std::string> levels;
        EXPECT_EQ(DownloadFolderLevels(c.folder, &levels), c.ok) << c.folder;
        if (c.ok) {
            EXPECT_EQ(levels, c.levels) << c.folder;
        }
    }
}

// Runs a real Downloader against a loopback server, with a temporary directory as the game folder.
// A test serves a response, calls StartDownload, steps frames through RunFrames and then reads
// CurrentDownload, the files and the recorded error boxes. The game folder, the proxy setting and
// the progress record are global, so TearDown resets them for the next test.
class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedFolder_ = ProgramFolder;
        ProgramFolder = dir_.path() + "/";
        Proxy = "NO";
        downloader_.SetLimits(2000, 30000);
    }
    void TearDown() override {
        ProgramFolder = savedFolder_;
        Proxy.clear();
        CurrentDownload() = DownloadProgress{};
    }
    // Frames until the download is no longer busy, the fake clock moving 1 ms
    // a frame; the bytes travel in real time, so a real deadline bounds it.
    void RunFrames() {
        // A passed deadline just ends the loop with the download still busy; the checks after the
        // call then fail on the status.
        const test::Deadline deadline;
        while (downloader_.busy() && !deadline.passed()) {
            downloader_.ContinueDownload();
            clock_.AdvanceMilliseconds(1);
            std::this_thread::yield();
        }
    }
    bool Exists(const std::string& relative) const { return std::filesystem::exists(dir_.path() + "/" + relative); }
    // Counts the boxes since the test began, so tests with several downloads compare it with a
    // running total.
    int Boxes() const { return static_cast<int>(reports_.errorBoxes().size()); }

    test::InterpreterWorld world_;
    test::ReportRecorder reports_;
    test::TempDir dir_;
    test::HttpServer server_;
    clock::FakeClock clock_;
    // Must come after clock_, which it refers to, and before downloader_: members are destroyed in
    // reverse, so the fake clock is still in place while the downloader is torn down.
    clock::ScopedClock useClock_{clock_};
    Downloader downloader_;
    std::string savedFolder_;
};

// A length of -1 announces the body's own size, as the 3000 in the first download test shows; 100
// for a body of 50 or 500 bytes makes the reply contradict itself. sendBytes cuts the body short,
// -1 sending it whole, and stall keeps the connection open afterwards.
test::HttpResponse Response(std::string body, long long length = -1, long long sendBytes = -1, bool stall = false) {
    test::HttpResponse r;
    r.body = std::move(body);
    r.contentLength = length;
    r.sendBytes = sendBytes;
    r.stall = stall;
    return r;
}

test::HttpResponse Status(int status, std::string location = {}) {
    test::HttpResponse r;
    r.status = status;
    r.body = "no";
    r.location = std::move(location);
    return r;
}

// The letters repeat every 26 bytes, so a piece that is lost, doubled or out of place usually
// shows when the file is compared with the body.
std::string Body(size_t size) {
    std::string body(size, 'x');
    for (size_t i = 0; i < size; ++i) body[i] = static_cast<char>('a' + i % 26);
    return body;
}

TEST_F(DownloadTest, FinishedDownloadFillsTheFileAndTheVariableUpToAZeroByte) {
    std::string body = Body(3000);
    // The file must keep all 3000 bytes, but the string variable ends before this byte and holds
    // the first 100.
    body[100] = '\0';
    server_.Serve("/files/data.bin", Response(body));
    ASSERT_TRUE(downloader_.StartDownload(server_.Url("/files/data.bin?v=2"), "Net\\Inbox\\", false, 3000001));
    EXPECT_EQ(CurrentDownload().status, 0);
    EXPECT_EQ(CurrentDownload().length, 3000);
    // A second start while one runs changes nothing.
    EXPECT_FALSE(downloader_.StartDownload(server_.Url("/other.txt"), "", false, 0));
    RunFrames();
    EXPECT_EQ(Boxes(), 0);
    EXPECT_EQ(CurrentDownload().status, 1);
    EXPECT_EQ(CurrentDownload().received, 3000);
    EXPECT_EQ(test::ReadFile(dir_.path() + "/Net/Inbox/data.bin"), body);
    EXPECT_FALSE(Exists("data.bin_tmp"));
    EXPECT_EQ(Variables().ReadStringVariable(3000001), body.substr(0, 100));
    // One request in all: the refused second start sent none.
    ASSERT_EQ(server_.Requests().size(), 1u);
    EXPECT_NE(server_.Requests()[0].find("User-Agent: VORN RPG EDITOR"), std::string::npos);
    EXPECT_NE(server_.Requests()[0].find("GET /files/data.bin?v=2 "), std::string::npos);
}

TEST_F(DownloadTest, VariableOnlyLeavesNoFileAndRedirectsAreFollowed) {
    server_.Serve("/moved.txt", Status(302, "/real.txt"));
    server_.Serve("/real.txt", Response("hello"));
    ASSERT_TRUE(downloader_.StartDownload(server_.Url("/moved.txt"), "", true, 3000002));
    RunFrames();
    EXPECT_EQ(CurrentDownload().status, 1);
    EXPECT_EQ(Variables().ReadStringVariable(3000002), "hello");
    EXPECT_FALSE(Exists("moved.txt"));
    EXPECT_FALSE(Exists("moved.txt_tmp"));
}

// The reply announces 2000 bytes and sends 1000. The part received must not reach keep.txt, and
// its temporary file must be gone after the failure, with one box to report it.
TEST_F(DownloadTest, OldFileStaysUntilTheNewOneIsComplete) {
    dir_.Write("keep.txt", "old");
    server_.Serve("/keep.txt", Response(Body(2000), -1, 1000));  // cut halfway
    ASSERT_TRUE(downloader_.StartDownload(server_.Url("/keep.txt"), "", false, 0));
    RunFrames();
    EXPECT_EQ(CurrentDownload().status, -1);
    ASSERT_EQ(Boxes(), 1);
    EXPECT_EQ(reports_.errorBoxes()[0].line1,
              std::string(text::Sjis("ファイル keep.txt のダウンロードが途中中断されてしまいました")));
    EXPECT_EQ(test::ReadFile(dir_.path() + "/keep.txt"), "old");
    EXPECT_FALSE(Exists("keep.txt_tmp"));
}

// One downloader takes the rows in turn, so each failure must also leave it ready for the next
// start. Status -2 belongs to the nolength row; the others end with -1. The huge row announces 256
// * 1048576 + 1 = 268435457 bytes and has an empty body, so it is the announced length that is
// refused.
TEST_F(DownloadTest, FailuresEndWithTheirReportAndStatus) {
    const struct {
        const char* name;
        test::HttpResponse response;
        int status;
        const char* line1;
    } cases[] = {
        {"nolength.txt", Response("abc", -2), -2, "ファイル nolength.txt がダウンロードできませんでした"},
        {"long.txt", Response(Body(500), 100), -1,
         "ファイル long.txt のダウンロードが途中中断されてしまいました"},
        {"gone.txt", Status(404), -1, "ファイル gone.txt のダウンロードに失敗しました"},
        {"short.txt", Response(Body(50), 100), -1,
         "ファイル short.txt のダウンロードが途中中断されてしまいました"},
        // Held open, so it comes last: the server answers one request at a time.
        {"huge.txt", Response("", (256LL << 20) + 1, -1, true), -1,
         "ファイル huge.txt がダウンロードできませんでした"},
    };
    int boxes = 0;
    for (const auto& c : cases) {
        server_.Serve(std::string("/") + c.name, c.response);
        ASSERT_TRUE(downloader_.StartDownload(server_.Url(std::string("/") + c.name), "", false, 0)) << c.name;
        RunFrames();
        EXPECT_FALSE(downloader_.busy());
        EXPECT_EQ(CurrentDownload().status, c.status) << c.name;
        ASSERT_EQ(Boxes(), ++boxes) << c.name;
        EXPECT_EQ(reports_.errorBoxes().back().line1, std::string(text::Sjis(c.line1))) << c.name;
        EXPECT_FALSE(Exists(c.name)) << c.name;
        EXPECT_FALSE(Exists(std::string(c.name) + "_tmp")) << c.name;
    }
}

TEST_F(DownloadTest, SilentServerEndsTheDownloadAfterTheStallLimit) {
    downloader_.SetLimits(2000, 500);
    // Ten of 1000 bytes come and the connection then stays open, so no close tells the downloader
    // that the rest is lost. Only the stall limit, cut from 30000 to 500 above, can end it.
    server_.Serve("/slow.txt", Response(Body(1000), -1, 10, true));
    ASSERT_TRUE(downloader_.StartDownload(server_.Url("/slow.txt"), "", false, 0));
    RunFrames();
    EXPECT_EQ(CurrentDownload().status, -1);
    ASSERT_EQ(Boxes(), 1);
    EXPECT_EQ(reports_.errorBoxes()[0].line2, std::string(text::Sjis("回線状態を確認してください")));
}

// A refused name still counts as a started command: StartDownload returns true, unlike the false
// for a second start while one runs. The download is already over on return, with status -1 and
// one box, and no request has reached the server.
TEST_F(DownloadTest, NamesLeavingTheGameFolderAreRefused) {
    const struct {
        std::string url, folder, line1;
    } cases[] = {
        {"/", "", "URLにファイル名が指定されていません"},
        {server_.Url("/x..y"), "", "ファイル x..y がダウンロードできませんでした"},
        {server_.Url("/ok.txt"), "..\\", "ファイル ok.txt がダウンロードできませんでした"},
        {server_.Url("/ok.txt"), "\\etc\\", "ファイル ok.txt がダウンロードできませんでした"},
    };
    int boxes = 0;
    for (const auto& c : cases) {
        ASSERT_TRUE(downloader_.StartDownload(c.url, c.folder, false, 0));
        EXPECT_FALSE(downloader_.busy());
        EXPECT_EQ(CurrentDownload().status, -1);
        ASSERT_EQ(Boxes(), ++boxes);
        EXPECT_EQ(reports_.errorBoxes().back().line1, std::string(text::Sjis(c.line1.c_str())));
    }
    EXPECT_TRUE(server_.Requests().empty());
}

// The failure comes in two steps. StartDownload reports the temporary file but leaves the
// downloader busy; the next ContinueDownload ends the download with status -1 and a second box.
// The server has the file on offer, yet is never asked for it.
TEST_F(DownloadTest, TemporaryFileThatCannotBeMadeEndsTheNextFrameWithoutARead) {
    ProgramFolder = dir_.path() + "/missing/";  // a folder that does not exist
    server_.Serve("/a.txt", Response("abc"));
    ASSERT_TRUE(downloader_.StartDownload(server_.Url("/a.txt"), "", false, 0));
    EXPECT_TRUE(downloader_.busy());
    ASSERT_EQ(Boxes(), 1);
    EXPECT_EQ(reports_.errorBoxes()[0].line1, std::string(text::Sjis("ネット接続エラー：一時ファイルが作成できませんでした")));
    downloader_.ContinueDownload();
    EXPECT_FALSE(downloader_.busy());
    EXPECT_EQ(CurrentDownload().status, -1);
    EXPECT_EQ(Boxes(), 2);
    EXPECT_TRUE(server_.Requests().empty());
}

}  // namespace
}  // namespace vorn
