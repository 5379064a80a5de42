// What the player could not read while loading a game: each step is named,
// and a step that fails or shows an error box or message box on the way is
// listed as unreadable at the end. The boxes are still shown.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/core/error_box.h"
#include "game/core/message_box.h"

namespace vorn::app {

class LoadReport {
public:
    // Counts the boxes shown from now on.
    LoadReport();
    ~LoadReport();
    LoadReport(const LoadReport&) = delete;
    LoadReport& operator=(const LoadReport&) = delete;

    // Runs one step; false when it failed or showed a box, and `what` is then
    // listed as not read.
    bool Step(const std::string& what, const std::function<bool()>& load);
    // Every archive with the extension below `folder` must open under the
    // current key; each that does not is listed by name. False if any failed.
    bool CheckArchives(const std::string& folder, const std::string& extension);
    // Prints why nothing could be read; the exit status (1).
    int Fail(const std::string& why);
    // Prints what could not be read; the exit status: 0 when nothing was
    // reported.
    int Finish();

private:
    int boxes_ = 0;
    ErrorBoxSink previousErrorSink_;
    MessageBoxSink previousMessageSink_;
    std::vector<std::string> unread_;
};

// Empty when `folder` is a folder that can be read; else "FOLDER: reason".
std::string FolderProblem(const std::string& folder);

}  // namespace vorn::app
