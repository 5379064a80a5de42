/*
 * Writes the player's own lines to standard error and hands back a result the caller can return or
 * test. Messages pass through Say, which puts the program name in front; CannotStart and SayEnd
 * add exit status 1. ErrorBoxEcho sits in the error-box sink for its lifetime and passes boxes on
 * to the sink it replaced. WarnUnreadableArchives scans the current folder, so EnterFolder and the
 * setting of the archive key come before it.
 */
#include "app/load_report.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <system_error>
#include <utility>

#include "media/base/load_report.h"
#include "media/file/archive.h"
#include "platform/fs/fs.h"
#include "platform/text/text.h"
#include "platform/window/sdl_message_box.h"

namespace vorn::app {
namespace {

namespace sfs = std::filesystem;

std::string Lower(std::string s) {
    // The lambda takes unsigned char because tolower is undefined for negative values, which bytes
    // above 127 become in a signed char.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

void Say(const std::string& utf8) {
    // Flushing stdout first keeps earlier output ahead of this line when both streams go to one
    // place.
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", kProgramName, utf8.c_str());
    std::fflush(stderr);
}

}  // namespace

int CannotStart(const std::string& why) {
    Say(why);
    return 1;
}

int SayEnd(const std::string& why) {
    Say(why);
    return 1;
}

std::string EnterFolder(const sfs::path& folder) {
    std::error_code ec;
    const sfs::file_status status = sfs::status(folder, ec);
    // Named as given, but for the bytes that would steer the terminal.
    const std::string shown = text::PrintableUtf8Line(folder.string());
    if (!ec && !sfs::is_directory(status)) return shown + ": not a folder";
    // Skipped once the status query has failed, so ec still holds the first error for the return
    // below.
    if (!ec) sfs::current_path(folder, ec);
    return ec ? shown + ": " + ec.message() : "";
}

int WarnUnreadableArchives(const std::string& extension) {
    std::error_code ec;
    int count = 0;
    const std::string wanted = "." + Lower(extension);
    // An error while stepping ends the scan, and the count so far is returned.
    for (sfs::recursive_directory_iterator it(".", ec), end; !ec && it != end; it.increment(ec)) {
        const sfs::path& path = it->path();
        if (!it->is_regular_file(ec) || Lower(path.extension().string()) != wanted) continue;
        // "./Data/a.vorn" is checked and reported as "Data/a.vorn".
        const std::string name = fs::DiskToCp932(path.lexically_relative(".").string());
        if (ArcCheckArchive(name.c_str()) == 0) continue;
        const bool empty = it->file_size(ec) == 0 && !ec;
        Say("the archive \"" + ShownFileName(name) + "\" cannot be read (" +
            (empty ? std::string("an empty file") : "damaged, or not made under the game's key") + ")");
        ++count;
    }
    return count;
}

ErrorBoxEcho::ErrorBoxEcho(std::function<bool()> ending) : ending_(std::move(ending)) {
    previous_ = SetErrorBoxSink([this](const std::string& l1, const std::string& l2, const std::string& l3) {
        if (ending_()) return;
        // A system message box prints its own text.
        if (previous_ || ErrorBoxScreenInstalled()) {
            // Empty lines are left out of the join: "a", "", "c" gives "a c".
            std::string text;
            for (const std::string* line : {&l1, &l2, &l3})
                if (!line->empty()) text += (text.empty() ? "" : " ") + *line;
            Say("error box: " + window::BoxEcho("", text));
        }
        // Shown as it would be without the echo, which stays for a box
        // opened while this one waits (a replay's end).
        if (previous_)
            previous_(l1, l2, l3);
        else
            ShowErrorBoxWithoutSink(l1, l2, l3);
    });
}

// Puts the earlier sink back, so nested echoes have to end in reverse order of creation.
ErrorBoxEcho::~ErrorBoxEcho() { SetErrorBoxSink(std::move(previous_)); }

}  // namespace vorn::app
