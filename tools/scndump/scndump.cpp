#include "tools/scndump/scndump.h"

#include <unistd.h>

#include <sstream>
#include <vector>

#include "game/core/error_box.h"
#include "game/core/message_box.h"
#include "game/data/database.h"
#include "game/data/database_files.h"
#include "game/scenario/event_parser.h"
#include "game/scenario/name_maps.h"
#include "media/media.h"
#include "platform/text/text.h"

namespace vorn::scndump {

namespace {

std::string U(const std::string& cp932) { return text::Cp932ToUtf8(cp932); }

// Runs in the game folder and collects the boxes, for the life of the scope.
class Session {
public:
    explicit Session(const std::string& folder) {
        char buffer[4096];
        if (::getcwd(buffer, sizeof buffer)) old_ = buffer;
        entered_ = ::chdir(folder.c_str()) == 0;
        previousError_ = SetErrorBoxSink([this](const std::string& a, const std::string& b, const std::string& c) {
            reports.push_back(U(a) + " | " + U(b) + " | " + U(c));
        });
        previousMessage_ = SetMessageBoxSink([this](const std::string& t, const std::string& caption, MessageBoxButtons) {
            reports.push_back(U(caption) + ": " + U(t));
        });
    }
    ~Session() {
        SetErrorBoxSink(previousError_);
        SetMessageBoxSink(previousMessage_);
        if (!old_.empty() && ::chdir(old_.c_str()) != 0) {
            // Nothing sensible is left to do; the tool ends soon after.
        }
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool entered() const { return entered_; }
    std::vector<std::string> reports;

private:
    std::string old_;
    bool entered_ = false;
    ErrorBoxSink previousError_;
    MessageBoxSink previousMessage_;
};

std::string EventPath(std::string file) {
    for (char& c : file)
        if (c == '/') c = '\\';
    if (file.rfind("Data\\", 0) == 0) file.erase(0, 5);
    return text::Utf8ToCp932(file);
}

void PrintEvent(const ScenarioEvent& e, std::ostringstream& out) {
    out << "event: " << U(e.path) << "\n";
    out << "name: " << U(e.eventName) << "\n";
    out << "offered as: " << U(e.appearanceName) << " at " << U(e.appearancePlace) << "\n";
    out << "lines: " << e.lineNumber << "\n";
    out << "conditions: " << e.conditionKinds.size() << "\n";
    for (size_t i = 0; i < e.conditionKinds.size(); ++i)
        out << "  [" << i << "] kind " << e.conditionKinds[i] << " value " << e.conditionValues[i] << " operator "
            << e.conditionOperators[i] << " text \"" << U(e.conditionTexts[i]) << "\"\n";
    out << "codes: " << e.codeInts.size() << "\n";
    for (size_t i = 0; i < e.codeInts.size(); ++i) {
        out << "  [" << i << "]";
        if (e.codeInts[i].empty()) out << " (empty)";
        for (int32_t v : e.codeInts[i]) out << " " << v;
        for (const std::string& t : e.codeTexts[i]) {
            std::string shown = U(t);
            for (size_t at; (at = shown.find('\n')) != std::string::npos;) shown.replace(at, 1, "\\n");
            out << " \"" << shown << "\"";
        }
        out << "\n";
    }
    out << "labels:";
    for (const auto& [name, index] : e.labels) out << " " << U(name) << "=" << index;
    out << "\nchoice labels:";
    for (const std::string& label : e.choiceLabels) out << " " << U(label);
    out << "\n";
}

}  // namespace

DumpResult DumpScenarioFile(const std::string& gameFolder, const std::string& file) {
    DumpResult result;
    Session session(gameFolder);
    if (!session.entered()) {
        result.error = gameFolder + ": cannot enter the folder";
        return result;
    }
    const std::string path = EventPath(file);
    if (FileReadSize(("Data\\" + path).c_str()) < 0) {
        result.error = file + ": no such file in " + gameFolder + "/Data";
        return result;
    }
    if (VariableDatabase().LoadDatabase(kVariableDbName) != DbLoadResult::Loaded)
        session.reports.push_back("the variable database did not load; no names are known");
    ApplyScenarioAdditions();
    ScenarioEvent event(path, 0);
    ParseScenarioEvent(event, 0);
    std::ostringstream out;
    PrintEvent(event, out);
    out << "reports: " << session.reports.size() << "\n";
    for (const std::string& report : session.reports) out << "  " << report << "\n";
    result.reports = int(session.reports.size());
    result.ok = true;
    result.text = out.str();
    return result;
}

}  // namespace vorn::scndump
