// mkgame's output for tests that play or read a made game: made once a test
// program for each source folder and way of packing, then copied for every
// test. Making the demo costs a second of processor time under the
// sanitizers, and the player's tests need a fresh copy for nearly every test.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "tests/support/temp_dir.h"
#include "tools/mkgame/mkgame.h"

namespace vorn::test {

// As mkgame::MakeGame: the game written into the output folder (made when
// missing; files already there replaced, others left alone).
inline bool MakeGameOnce(const std::string& source, const std::string& output,
                         const mkgame::MakeOptions& options, std::string* error) {
    namespace sfs = std::filesystem;
    static std::unique_ptr<TempDir> made;
    static std::map<std::string, std::string> folders;  // by packing and source
    if (!made) made = std::make_unique<TempDir>();
    const std::string key = (options.pack ? "packed " : "plain ") + source;
    auto it = folders.find(key);
    // A process that ended with exit() (a death test's) removed the folders.
    if (it == folders.end() || !sfs::exists(it->second)) {
        static int count = 0;
        const std::string folder = made->path() + "/" + std::to_string(count++);
        if (!mkgame::MakeGame(source, folder, options, error)) return false;
        it = folders.insert_or_assign(key, folder).first;
    }
    std::error_code ec;
    // A packed game leaves no plain "Data/" beside its archive, as mkgame makes it.
    if (options.pack) sfs::remove_all(output + "/Data", ec);
    if (!ec) sfs::create_directories(output, ec);
    if (!ec)
        sfs::copy(it->second, output,
                  sfs::copy_options::recursive | sfs::copy_options::overwrite_existing, ec);
    if (ec) {
        *error = "copying the made game to " + output + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace vorn::test
