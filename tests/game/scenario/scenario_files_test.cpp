// Every kind of scenario name comes from game data: none of them may reach a
// file outside the game's "Data" folder. Each case reads the same content
// once from inside "Data" (so the reader is shown to find it) and once
// through a name that leaves "Data".
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/core/error_box.h"
#include "game/core/message_box.h"
#include "game/scenario/dungeon.h"
#include "game/scenario/external_data.h"
#include "game/scenario/scenario_library.h"
#include "tests/game/scenario/scenario_fixture.h"

namespace vorn {
namespace {

using test::S;

class ScenarioFiles : public test::ScenarioTest {
protected:
    // Writes utf8Lines joined with CR LF at a path under the test's folder.
    void Put(const std::string& relative, const std::vector<std::string>& utf8Lines) {
        std::string content;
        for (const std::string& line : utf8Lines) content += S(line) + "\r\n";
        dir.Write(relative, content);
    }
};

const std::vector<std::string> kEvent{"イベント名,E", "条件終了", "＠,Alice,hi", "EVENT_END"};
const std::vector<std::string> kDungeon{"DUNGEON_NAME,Cave", "DUNGEON_SIZE,1,1", "DUNGEON_MAP", "1",
                                        "DUNGEON_MAPEND", "EVENT_START,0,0,Door,0", "条件終了", "＠,Alice,hi",
                                        "EVENT_END"};
const std::vector<std::string> kTable{"キャラ名,Alice", "Bad,1"};

TEST_F(ScenarioFiles, NoKindOfNameReadsOutsideData) {
    // Every file exists inside "Data" and, with the same content, beside it.
    for (const char* root : {"Data/", "Outside/"}) {
        const std::string r = root;
        Put(r + "F/Event_Free/e.txt", kEvent);
        Put(r + "F/Dungeon/d.txt", kDungeon);
        Put(r + "DataOfficial/d.txt", kDungeon);
        Put(r + "F/CharaData/c.txt", kTable);
    }
    ErrorBoxSink previousError = SetErrorBoxSink([](const std::string&, const std::string&, const std::string&) {});
    MessageBoxSink previousMessage =
        SetMessageBoxSink([](const std::string&, const std::string&, MessageBoxButtons) {});

    // Each reader answers how many things it read from a name.
    struct Kind {
        const char* name;
        std::function<size_t(const std::string&)> read;
        std::string inside;
        std::vector<std::string> leaving;
    };
    const std::vector<Kind> kinds{
        {"event file",
         [](const std::string& name) {
             ScenarioEvent event(name, 1);
             ParseScenarioEvent(event, 0);
             return event.codeInts.size();
         },
         "F\\Event_Free\\e.txt",
         {"..\\Outside\\F\\Event_Free\\e.txt", "F\\..\\..\\Outside\\F\\Event_Free\\e.txt"}},
        {"dungeon folder",
         [](const std::string& folder) {
             DungeonScenario d;
             LoadDungeon(d, folder, "d.txt");
             return d.events.size();
         },
         "F",
         {"..\\Outside\\F", "..\\..\\Outside\\F", "C:\\Outside\\F", "\\..\\Outside\\F"}},
        {"dungeon file",
         [](const std::string& file) {
             DungeonScenario d;
             LoadDungeon(d, "F", file);
             return d.events.size();
         },
         "d.txt",
         {"..\\..\\..\\Outside\\F\\Dungeon\\d.txt", "../../../Outside/F/Dungeon/d.txt"}},
        {"official dungeon file",
         [](const std::string& file) {
             DungeonScenario d;
             LoadDungeon(d, kOfficialScenarioFolder, file);
             return d.events.size();
         },
         "d.txt",
         {"..\\..\\Outside\\DataOfficial\\d.txt"}},
        {"data table",
         [](const std::string& name) {
             ExternalDataFile file(name, 0);
             ReadExternalDataFile(file);
             return size_t(file.headerSeen == 1 ? 1 : 0);
         },
         "F\\CharaData\\c.txt",
         {"..\\Outside\\F\\CharaData\\c.txt"}},
        {"library folder",
         [](const std::string& folder) {
             ScenarioLibrary library;
             LoadScenarioFolder(library, folder);
             return library.otherFreeEvents.size() + library.externalDataFiles.size();
         },
         "F",
         {"..\\Outside\\F", "F\\..\\..\\Outside\\F"}},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        EXPECT_GT(kind.read(kind.inside), 0u) << "read from inside Data";
        for (const std::string& name : kind.leaving) EXPECT_EQ(kind.read(name), 0u) << name;
    }
    SetErrorBoxSink(previousError);
    SetMessageBoxSink(previousMessage);
}

// The folder name joins "Data\\" with a backslash of its own: an empty name
// (or one that starts with a backslash) is a folder inside "Data", the
// empty one "Data" itself.
TEST_F(ScenarioFiles, AnEmptyFolderNameReadsFromDataItself) {
    test::ReportRecorder reports;
    Put("Data/Dungeon/d.txt", kDungeon);
    Put("Data/Event_Free/e.txt", kEvent);
    Put("Data/F/Dungeon/d.txt", kDungeon);
    for (const char* folder : {"", "\\F"}) {
        SCOPED_TRACE(folder);
        DungeonScenario d;
        LoadDungeon(d, folder, "d.txt");
        ASSERT_EQ(d.events.size(), 1u);
        EXPECT_EQ(d.dungeonName, "Cave");
        EXPECT_EQ(d.events[0].path, "Data\\" + std::string(folder) + "\\Dungeon\\d.txt_0");
    }
    ScenarioLibrary library;
    LoadScenarioFolder(library, "");
    ASSERT_EQ(library.otherFreeEvents.size(), 1u);
    EXPECT_EQ(library.otherFreeEvents[0].path, "\\Event_Free\\e.txt");
    ScenarioEvent& event = library.otherFreeEvents[0];
    ParseScenarioEvent(event, 0);
    EXPECT_FALSE(event.codeInts.empty()) << "the event file is read through the path it was listed by";
}

}  // namespace
}  // namespace vorn
