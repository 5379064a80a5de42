/*
 * Gives each TempDir a new folder and removes it with its contents at the end of the scope, while
 * a mutex-guarded set remembers the live ones for an exit handler. The scope classes save the
 * current folder or an environment variable and put it back. Both belong to the whole process, so
 * such scopes must nest, and other threads see the change.
 */
#include "tests/support/temp_dir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace vorn::test {
namespace {

// Death tests end their child process with exit(), which runs no
// destructors; the folders still open then are removed at exit.
std::mutex liveMutex;
// Never freed, so the set still exists when the exit handler runs, whatever the order in which
// statics are destroyed.
std::set<std::string>& LiveFolders() {
    static auto* live = new std::set<std::string>;
    return *live;
}

void RemoveLiveFolders() {
    std::lock_guard<std::mutex> lock(liveMutex);
    for (const std::string& p : LiveFolders()) {
        // Takes the error instead of letting it throw, as an exception that leaves an exit handler
        // ends the program.
        std::error_code ec;
        std::filesystem::remove_all(p, ec);
    }
}

}  // namespace

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/vorn-test-XXXXXX";
    // mkdtemp writes the chosen name over the six X's, so it needs a writable buffer ending in a
    // zero byte.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    if (!::mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    path_ = buf.data();
    // A static is initialised once, so the handler is registered once however many folders are
    // made.
    static const bool registered = std::atexit(RemoveLiveFolders) == 0;
    (void)registered;
    std::lock_guard<std::mutex> lock(liveMutex);
    LiveFolders().insert(path_);
}

TempDir::~TempDir() {
    {
        std::lock_guard<std::mutex> lock(liveMutex);
        LiveFolders().erase(path_);
    }
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::WriteSized(std::string_view relative, std::string_view head, uint64_t size) const {
    const std::string path = Write(relative, head);
    // Write has closed the file by now. A size below the head's length would cut the head short.
    std::filesystem::resize_file(path, size);
    return path;
}

std::string TempDir::Write(std::string_view relative, std::string_view content) const {
    std::filesystem::path p = std::filesystem::path(path_) / std::string(relative);
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(content.data(), std::streamsize(content.size()));
    return p.string();
}

std::string TempDir::MakeDir(std::string_view relative) const {
    std::filesystem::path p = std::filesystem::path(path_) / std::string(relative);
    std::filesystem::create_directories(p);
    return p.string();
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

size_t CountOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    // The search resumes one character on, so "aa" is found 3 times in "aaaa"; an empty part
    // counts the text's length plus one.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

ScopedCwd::ScopedCwd(const std::string& dir) {
    old_ = std::filesystem::current_path().string();
    std::filesystem::current_path(dir);
}

ScopedCwd::~ScopedCwd() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* v = std::getenv(name)) {
        // Tells a variable that was set but empty from one that was not set, which the destructor
        // has to unset again.
        had_ = true;
        old_ = v;
    }
    if (value) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
}

ScopedEnv::~ScopedEnv() {
    if (had_) {
        setenv(name_.c_str(), old_.c_str(), 1);
    } else {
        unsetenv(name_.c_str());
    }
}

}  // namespace vorn::test
