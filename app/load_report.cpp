#include "app/load_report.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "game/core/error_box.h"
#include "game/core/message_box.h"
#include "game/core/report_output.h"
#include "media/file/archive.h"
#include "platform/text/text.h"

namespace vorn::app {
namespace {

namespace sfs = std::filesystem;

bool SameLetters(std::string a, std::string b) {
    auto lower = [](std::string& s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    };
    lower(a);
    lower(b);
    return a == b;
}

}  // namespace

LoadReport::LoadReport() {
    // Each box is counted, then shown as it would be without the report.
    previousErrorSink_ = SetErrorBoxSink([this](const std::string& l1, const std::string& l2, const std::string& l3) {
        ++boxes_;
        ErrorBoxSink mine = SetErrorBoxSink(previousErrorSink_);
        ShowErrorBox(l1, l2, l3);
        SetErrorBoxSink(std::move(mine));
    });
    previousMessageSink_ =
        SetMessageBoxSink([this](const std::string& text, const std::string& caption, MessageBoxButtons buttons) {
            ++boxes_;
            MessageBoxSink mine = SetMessageBoxSink(previousMessageSink_);
            ShowMessageBox(text, caption, buttons);
            SetMessageBoxSink(std::move(mine));
        });
}

LoadReport::~LoadReport() {
    SetErrorBoxSink(std::move(previousErrorSink_));
    SetMessageBoxSink(std::move(previousMessageSink_));
}

bool LoadReport::Step(const std::string& what, const std::function<bool()>& load) {
    const int before = boxes_;
    const bool ok = load() && boxes_ == before;
    if (!ok) unread_.push_back(what);
    return ok;
}

bool LoadReport::CheckArchives(const std::string& folder, const std::string& extension) {
    std::error_code ec;
    bool ok = true;
    for (sfs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const sfs::path& path = it->path();
        if (!it->is_regular_file(ec) || !SameLetters(path.extension().string(), "." + extension)) continue;
        const std::string name = path.lexically_relative(folder).string();
        const std::string full = text::Utf8ToCp932(sfs::absolute(path, ec).string());
        if (ArcCheckArchive(full.c_str()) == 0) continue;
        const bool empty = it->file_size(ec) == 0 && !ec;
        unread_.push_back("the archive \"" + name + "\" (" +
                          (empty ? std::string("an empty file") : "damaged, or not made under the game's key") + ")");
        ok = false;
    }
    return ok;
}

int LoadReport::Fail(const std::string& why) {
    std::fflush(stdout);
    std::fprintf(stderr, "vorn-player: %s\n", why.c_str());
    return 1;
}

int LoadReport::Finish() {
    std::fflush(stdout);
    if (unread_.empty()) return 0;
    std::string list;
    for (const std::string& what : unread_) list += (list.empty() ? "" : ", ") + what;
    std::fprintf(stderr, "vorn-player: could not be read: %s\n", list.c_str());
    return 1;
}

std::string FolderProblem(const std::string& folder) {
    std::error_code ec;
    const sfs::file_status st = sfs::status(folder, ec);
    if (ec) return folder + ": " + ec.message();
    if (!sfs::is_directory(st)) return folder + ": not a folder";
    if (::access(folder.c_str(), R_OK | X_OK) != 0) return folder + ": " + std::strerror(errno);
    return "";
}

}  // namespace vorn::app
