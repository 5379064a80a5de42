#include "tools/scndump/scndump.h"

#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "game/core/error_box.h"
#include "game/core/message_box.h"
#include "game/data/database.h"
#include "game/data/database_files.h"
#include "game/data/game_basic_data.h"
#include "game/scenario/event_parser.h"
#include "game/scenario/name_maps.h"
#include "game/scenario/scenario_library.h"
#include "media/file/archive.h"
#include "media/file/file.h"
#include "media/media.h"
#include "platform/fs/fs.h"
#include "platform/text/text.h"
#include "platform/window/sdl_message_box.h"
#include "tools/cli/cli.h"

namespace vorn::scndump {

namespace {

// A text of the game's files as the player's standard error shows it: names
// as the disk has them, and no byte of it steers the terminal (a name given
// on the command line is cli::Shown).
std::string U(const std::string& cp932) { return text::PrintableUtf8Line(fs::TextWithDiskNames(cp932)); }

// Runs in the game folder and collects the boxes, for the life of the scope.
class Session {
public:
    explicit Session(const std::string& folder) {
        char buffer[4096];
        if (::getcwd(buffer, sizeof buffer)) old_ = buffer;
        entered_ = ::chdir(folder.c_str()) == 0;
        previousError_ = SetErrorBoxSink([this](const std::string& a, const std::string& b, const std::string& c) {
            reports.push_back(U(a) + " | " + U(b) + " | " + U(c));
            ++errors;
        });
        previousMessage_ = SetMessageBoxSink([this](const std::string& t, const std::string& caption, MessageBoxButtons) {
            reports.push_back(window::BoxEcho(caption, t));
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
    int errors = 0;  // error boxes among the reports

private:
    std::string old_;
    bool entered_ = false;
    ErrorBoxSink previousError_;
    MessageBoxSink previousMessage_;
};

// A path below "Data" as the disk names it (folders apart by '/' or '\')
// as the game names it: each name in its program form (fs::DiskToCp932),
// '\' between them, no leading "Data" and no empty name.
std::string DataRelative(const std::string& file) {
    std::vector<std::string> names;
    for (size_t from = 0; from <= file.size();) {
        const size_t end = std::min(file.find_first_of("/\\", from), file.size());
        if (end > from) names.push_back(file.substr(from, end - from));
        from = end + 1;
    }
    if (names.size() > 1 && names.front() == "Data") names.erase(names.begin());
    std::string out;
    for (const std::string& name : names) out += (out.empty() ? "" : "\\") + fs::DiskToCp932(name);
    return out;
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
        for (std::string t : e.codeTexts[i]) {
            // A typed "\n" stays readable; no CP932 character holds a line feed.
            for (size_t at = 0; (at = t.find('\n', at)) != std::string::npos; at += 2) t.replace(at, 1, "\\n");
            out << " \"" << U(t) << "\"";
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

namespace {

// Opens the game's archive (its key is in "Game.dat"), loads the variable
// database and runs the add-processing, as a game does before it lists a
// folder.
void PrepareNames(Session& session) {
    // Archives another game folder opened are forgotten.
    ArcInitialize();
    if (FileReadSize("Game.dat") >= 0 && LoadGameDat("Game.dat")) {
        SetUseArchiveFlag(1);
        SetArchiveExtension("vorn");
        SetArchiveKeyString(BasicData().String(kStringArchiveKey).c_str());
    }
    if (VariableDatabase().LoadDatabase(kVariableDbName) != DbLoadResult::Loaded)
        session.reports.push_back("the variable database did not load; no names are known");
    ApplyScenarioAdditions();
}

// Why the folder below "Data" (CP932) is not one, on disk or in the game's
// archive (": no such folder in ", ": not a folder in "), or "" when it is.
std::string FolderMissing(const std::string& folder) {
    FileInfo info;
    const FindHandle find = FileFuncFindFirst(("Data\\" + folder).c_str(), &info);
    if (find == -1) return ": no such folder in ";
    FileFuncFindClose(find);
    return info.directory ? "" : ": not a folder in ";
}

void PrintList(const char* title, const std::vector<ScenarioEvent>& events, std::ostringstream& out) {
    out << title << ": " << events.size() << "\n";
    for (const ScenarioEvent& e : events)
        out << "  " << U(e.path) << " (" << U(e.eventName) << ", " << e.codeInts.size() << " codes)\n";
}

}  // namespace

DumpResult DumpScenarioFolder(const std::string& gameFolder, const std::string& folder) {
    DumpResult result;
    Session session(gameFolder);
    if (!session.entered()) {
        result.error = cli::Shown(gameFolder) + ": cannot enter the folder";
        return result;
    }
    PrepareNames(session);
    // A folder that is not there lists nothing, as the game's would: that
    // is failed work here, not an empty folder.
    const std::string path = DataRelative(folder);
    if (std::string why = FolderMissing(path); !why.empty()) {
        result.error = cli::Shown(folder) + why + cli::Shown(gameFolder) + "/Data";
        return result;
    }
    ScenarioLibrary& library = ScenarioLibraryInstance();
    LoadScenarioFolder(library, path);
    std::ostringstream out;
    out << "folder: " << cli::Shown(folder) << "\n";
    int slices = 0;
    int32_t done = -1;
    // Each slice parses at least one file while any is left; stop when a
    // slice makes no progress.
    for (;;) {
        const int32_t now = LoadScenarioStep(library);
        ++slices;
        out << "slice " << slices << ": " << now << " of " << library.loadTotal << "\n";
        if (now >= library.loadTotal || now == done) break;
        done = now;
    }
    PrintList("official auto events", library.officialAutoEvents, out);
    PrintList("official free events", library.officialFreeEvents, out);
    PrintList("other auto events", library.otherAutoEvents, out);
    PrintList("other free events", library.otherFreeEvents, out);
    out << "data files: " << library.externalDataFiles.size() << "\n";
    for (const ExternalDataFile& f : library.externalDataFiles)
        out << "  " << U(f.path) << " (kind " << f.kind << (f.headerSeen == 1 ? ", header" : "") << ")\n";
    out << "lists found:";
    for (int flag = 0; flag < kDataKindFoundFirst + kExternalDataKinds; ++flag) out << " " << int(library.flags[size_t(flag)]);
    out << "\nreports: " << session.reports.size() << "\n";
    for (const std::string& report : session.reports) out << "  " << report << "\n";
    result.reports = int(session.reports.size());
    result.errors = session.errors;
    result.ok = true;
    result.text = out.str();
    return result;
}

DumpResult DumpScenarioFile(const std::string& gameFolder, const std::string& file) {
    DumpResult result;
    Session session(gameFolder);
    if (!session.entered()) {
        result.error = cli::Shown(gameFolder) + ": cannot enter the folder";
        return result;
    }
    const std::string path = DataRelative(file);
    if (FileReadSize(("Data\\" + path).c_str()) < 0) {
        result.error = cli::Shown(file) + ": no such file in " + cli::Shown(gameFolder) + "/Data";
        return result;
    }
    PrepareNames(session);
    ScenarioEvent event(path, 0);
    ParseScenarioEvent(event, 0);
    std::ostringstream out;
    PrintEvent(event, out);
    out << "reports: " << session.reports.size() << "\n";
    for (const std::string& report : session.reports) out << "  " << report << "\n";
    result.reports = int(session.reports.size());
    result.errors = session.errors;
    result.ok = true;
    result.text = out.str();
    return result;
}

}  // namespace vorn::scndump
