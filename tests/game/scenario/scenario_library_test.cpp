/*
 * Checks how scenario folders are listed and then parsed in time slices. LoadScenarioFolder fills
 * the event and data file lists together with the listed counters; LoadScenarioStep then parses
 * the new entries until 20 ms have passed and returns how many are done so far. The counters run
 * in the order official auto, official free, other auto, other free, and parsed has a fifth place
 * for data files. QueueScenarioEventFile picks free events from the same lists by path. Tests that
 * depend on time install a fake clock.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/error_box.h"
#include "game/scenario/name_maps.h"
#include "game/scenario/scenario_library.h"
#include "platform/clock/clock.h"
#include "tests/game/scenario/scenario_fixture.h"

namespace vorn {
namespace {

using Paths = std::vector<std::string>;

Paths PathsOf(const std::vector<ScenarioEvent>& events) {
    Paths paths;
    for (const ScenarioEvent& e : events) paths.push_back(e.path);
    return paths;
}

Paths PathsOf(const std::vector<ExternalDataFile>& files) {
    Paths paths;
    for (const ExternalDataFile& f : files) paths.push_back(f.path);
    return paths;
}

// Parses to an event without commands; its name "E" shows whether an entry has been parsed.
const std::vector<std::string> kEvent{"イベント名,E", "条件終了", "EVENT_END"};

class ScenarioLibraryTest : public test::ScenarioTest {
protected:
    void File(const std::string& relative, const std::string& content = "x\r\n") {
        dir.Write("Data/" + relative, content);
    }
    ScenarioLibrary library;
};

TEST_F(ScenarioLibraryTest, OnlyTheExactOfficialNameReadsListFiles) {
    for (const char* folder : {"dataofficial", "DataOfficial\\"}) {
        SCOPED_TRACE(folder);
        // Each spelling gets a tree of its own, since a file system that ignores case would merge
        // the two folders.
        test::TempDir tree;
        test::ScopedCwd here{tree.path()};
        const std::string disk = std::string(folder) == "dataofficial" ? "dataofficial" : "DataOfficial";
        tree.Write("Data/" + disk + "/Event_Auto/list.txt", "b.txt\r\n");
        tree.Write("Data/" + disk + "/Event_Auto/b.txt", "");
        // Listed although its case and last letter differ from "txt", while "c.tx" and "d.text"
        // are not.
        tree.Write("Data/" + disk + "/Event_Auto/a.TXA", "");
        tree.Write("Data/" + disk + "/Event_Auto/c.tx", "");
        tree.Write("Data/" + disk + "/Event_Auto/d.text", "");
        tree.Write("Data/" + disk + "/Event_Auto/sub.txt/x", "");
        tree.Write("Data/" + disk + "/Event_Free/list.txt", "");
        ScenarioLibrary lib;
        LoadScenarioFolder(lib, folder);
        // The folder name is joined as given, so the one that ends in a backslash gives paths with
        // two in a row.
        const std::string prefix = std::string(folder) + "\\Event_Auto\\";
        // Scanned in listing order, folders included, "list.txt" among them.
        EXPECT_EQ(PathsOf(lib.otherAutoEvents),
                  (Paths{prefix + "a.TXA", prefix + "b.txt", prefix + "list.txt", prefix + "sub.txt"}));
        EXPECT_EQ(PathsOf(lib.otherFreeEvents), Paths{std::string(folder) + "\\Event_Free\\list.txt"});
        EXPECT_TRUE(lib.officialAutoEvents.empty());
        // Both spellings count as other folders: 4 auto entries and 1 free one, with the official
        // counters left at 0.
        EXPECT_EQ(lib.listed, (std::array<int32_t, 4>{0, 0, 4, 1}));
        EXPECT_EQ(lib.flags[kOfficialAutoListFound], 0);
        EXPECT_EQ(lib.otherAutoEvents[0].listKind, 0);
        EXPECT_EQ(lib.otherFreeEvents[0].listKind, 1);
    }
}

TEST_F(ScenarioLibraryTest, OfficialListLines) {
    // The list ends at its first empty line; a line of blanks is skipped; a
    // line lists its first word.
    File("DataOfficial/Event_Auto/list.txt", "a.txt\r\n  b.txt  tail words\r\n   \r\nc.txt\r\n\r\nd.txt\r\n");
    File("DataOfficial/Event_Free/list.txt", "one.txt\r\ntwo.txt\r\n\r\nthree.txt\r\n");
    // Exists on disk but is left out, because a list that is found replaces the scan. The listed
    // files do not exist at all: listing does not check for them.
    File("DataOfficial/Event_Free/unlisted.txt");
    LoadScenarioFolder(library, "DataOfficial");
    EXPECT_EQ(PathsOf(library.officialAutoEvents),
              (Paths{"DataOfficial\\Event_Auto\\a.txt", "DataOfficial\\Event_Auto\\b.txt",
                     "DataOfficial\\Event_Auto\\c.txt"}));
    EXPECT_EQ(PathsOf(library.officialFreeEvents),
              (Paths{"DataOfficial\\Event_Free\\one.txt", "DataOfficial\\Event_Free\\two.txt"}));
    EXPECT_EQ(library.listed, (std::array<int32_t, 4>{3, 2, 0, 0}));
    EXPECT_EQ(library.flags[kOfficialAutoListFound], 1);
    EXPECT_EQ(library.flags[kOfficialFreeListFound], 1);
    EXPECT_EQ(library.officialFreeEvents[0].listKind, 1);
}

TEST_F(ScenarioLibraryTest, OfficialFolderWithoutListIsScanned) {
    // Written before "a.txt" yet expected after it, as a scan goes by name.
    File("DataOfficial/Event_Auto/b.txt");
    File("DataOfficial/Event_Auto/a.txt");
    File("DataOfficial/CharaData/list.txt", "chara.txt\r\n");
    File("DataOfficial/School/s.txt");
    LoadScenarioFolder(library, "DataOfficial");
    EXPECT_EQ(PathsOf(library.officialAutoEvents),
              (Paths{"DataOfficial\\Event_Auto\\a.txt", "DataOfficial\\Event_Auto\\b.txt"}));
    EXPECT_TRUE(library.otherAutoEvents.empty());
    EXPECT_EQ(library.flags[kOfficialAutoListFound], 0);
    // Listed kinds come first, then the scanned ones.
    EXPECT_EQ(PathsOf(library.externalDataFiles),
              (Paths{"DataOfficial\\CharaData\\chara.txt", "DataOfficial\\School\\s.txt"}));
    EXPECT_EQ(library.externalDataFiles[1].kind, 1);
    EXPECT_EQ(library.externalDataFiles[1].headerSeen, -1);
    // The flag is set whether a kind's files came from a list or a scan: kind 0 is CharaData, kind
    // 1 is School, and the other kinds have no folder here.
    for (int kind = 0; kind < kExternalDataKinds; ++kind)
        EXPECT_EQ(library.flags[size_t(kDataKindFoundFirst + kind)], kind < 2 ? 1 : 0) << kind;
}

TEST_F(ScenarioLibraryTest, NamesLeavingDataListNothing) {
    // This file does exist, so an empty list for "..\Outside" means that the name was refused, not
    // that nothing was there.
    dir.Write("Outside/Event_Auto/x.txt", "");
    dir.Write("Data/DataOfficial/Event_Auto/list.txt", "..\\..\\..\\Outside\\Event_Auto\\x.txt\r\nok.txt\r\n");
    dir.Write("Data/DataOfficial/CharaData/list.txt", "../../../etc/passwd\r\nC:\\x.txt\r\n");
    for (const char* folder : {"..\\Outside", "..", "\\Outside", "C:\\Outside", "a\\..\\..\\Outside"}) {
        SCOPED_TRACE(folder);
        ScenarioLibrary lib;
        LoadScenarioFolder(lib, folder);
        EXPECT_TRUE(lib.otherAutoEvents.empty());
        EXPECT_TRUE(lib.externalDataFiles.empty());
    }
    LoadScenarioFolder(library, "DataOfficial");
    // A refused line does not end the list; "ok.txt" after it is still taken.
    EXPECT_EQ(PathsOf(library.officialAutoEvents), Paths{"DataOfficial\\Event_Auto\\ok.txt"});
    EXPECT_TRUE(library.externalDataFiles.empty());
}

// Every listed file is missing here, so each parse shows one error box; the
// sink moves the clock on by 7 ms per file.
TEST_F(ScenarioLibraryTest, SliceEndsAfterTheFileThatCrossesTwentyMilliseconds) {
    clock::FakeClock fake;
    clock::ScopedClock installed(fake);
    int boxes = 0;
    ErrorBoxSink previous = SetErrorBoxSink([&](const std::string&, const std::string&, const std::string&) {
        ++boxes;
        fake.AdvanceMilliseconds(7);
    });
    for (int i = 0; i < 3; ++i) library.officialAutoEvents.emplace_back("missing" + std::to_string(i), 0);
    for (int i = 0; i < 2; ++i) library.otherFreeEvents.emplace_back("free" + std::to_string(i), 1);
    library.externalDataFiles.emplace_back("gone.txt", 0);
    // The lists were filled by hand, so the counters must be set to match. Data files have no
    // place among them.
    library.listed = {3, 0, 0, 2};
    // Two files take 14 ms, the third makes 21 and ends the slice. The next call goes on with the
    // two free events and the data file, and returns the running count 6 rather than the 3 of its
    // own slice.
    EXPECT_EQ(LoadScenarioStep(library), 3);
    EXPECT_EQ(boxes, 3);
    EXPECT_EQ(library.loadTotal, 6);
    EXPECT_EQ(fake.SleepCount(), 0);
    EXPECT_EQ(LoadScenarioStep(library), 6);
    EXPECT_EQ(library.parsed, (std::array<int32_t, 5>{3, 0, 0, 2, 1}));
    EXPECT_EQ(boxes, 6);
    SetErrorBoxSink(previous);
}

TEST_F(ScenarioLibraryTest, EmptySliceSleepsTwentyMilliseconds) {
    clock::FakeClock fake;
    clock::ScopedClock installed(fake);
    LoadScenarioFolder(library, "Nothing");
    const int64_t before = fake.NowMicroseconds();
    EXPECT_EQ(LoadScenarioStep(library), 0);
    EXPECT_EQ(library.loadTotal, 0);
    // With nothing to parse the step sleeps instead; the time passes on the fake clock, so the
    // test itself does not wait.
    EXPECT_GE(fake.NowMicroseconds() - before, 20'000);
    EXPECT_GE(fake.SleepCount(), 1);
}

TEST_F(ScenarioLibraryTest, SecondFolderParsesItsOwnEntries) {
    clock::FakeClock fake;
    clock::ScopedClock installed(fake);
    WriteEvent("First/Event_Auto/a.txt", kEvent);
    WriteEvent("First/Event_Auto/b.txt", kEvent);
    File("First/CharaData/c.txt", "");
    WriteEvent("Second/Event_Auto/z.txt", kEvent);
    File("Second/Home/h.txt", "");
    LoadScenarioFolder(library, "First");
    EXPECT_EQ(LoadScenarioStep(library), 3);
    LoadScenarioFolder(library, "Second");
    // The new event joins the two old ones in the same list, but the counters start again: one
    // event and one data file make the 2 below.
    ASSERT_EQ(library.otherAutoEvents.size(), 3u);
    // Parsing this entry again would set the name back to "E".
    library.otherAutoEvents[0].eventName = "untouched";
    EXPECT_EQ(LoadScenarioStep(library), 2);
    EXPECT_EQ(library.loadTotal, 2);
    EXPECT_EQ(library.otherAutoEvents[0].eventName, "untouched");
    EXPECT_EQ(library.otherAutoEvents[2].eventName, "E");
    EXPECT_EQ(library.externalDataFiles.size(), 2u);

    // The add-processing empties the lists but keeps the counters.
    LoadScenarioFolder(ScenarioLibraryInstance(), "Second");
    ScenarioLibraryInstance().parsed = {0, 0, 0, 0, 0};
    ApplyScenarioAdditions(test::NamedRowsDatabase({}));
    ScenarioLibrary& global = ScenarioLibraryInstance();
    EXPECT_TRUE(global.otherAutoEvents.empty());
    EXPECT_TRUE(global.externalDataFiles.empty());
    // The counter still says 1 while the list is empty and nothing counts as parsed, so the step
    // has to cope with a counter larger than its list.
    EXPECT_EQ(global.listed[kOtherAutoList], 1);
    EXPECT_EQ(LoadScenarioStep(global), 0);
    EXPECT_EQ(global.loadTotal, 0);
    // Assigning an empty library clears counters and flags as well, which leaves the global one
    // like new for later tests.
    AssignScenarioLists(global, ScenarioLibrary());
    EXPECT_EQ(global, ScenarioLibrary());
}

TEST_F(ScenarioLibraryTest, QueueByPath) {
    library.officialFreeEvents.emplace_back("a\\b.txt", 1);
    library.officialFreeEvents.emplace_back("a\\c.txt", 1);
    library.otherFreeEvents.emplace_back("a\\b.txt", 1);
    // The two free events share a path, so the name is what tells them apart in the comparisons
    // below.
    library.otherFreeEvents.back().eventName = "other";
    // Has the same path too, but auto events are not searched, so it is not queued.
    library.officialAutoEvents.emplace_back("a\\b.txt", 0);
    library.runQueue.push_back({ScenarioEvent("old", 1)});
    // The old queue is replaced, a slash matches a backslash, and the official match comes before
    // the other one, each in a group of its own.
    QueueScenarioEventFile(library, "a/b.txt");
    ASSERT_EQ(library.runQueue.size(), 2u);
    EXPECT_EQ(library.runQueue[0], std::vector<ScenarioEvent>{library.officialFreeEvents[0]});
    EXPECT_EQ(library.runQueue[1], std::vector<ScenarioEvent>{library.otherFreeEvents[0]});
    // Letter case counts, and a path without a match still empties the queue.
    QueueScenarioEventFile(library, "A\\B.TXT");
    EXPECT_TRUE(library.runQueue.empty());
}

}  // namespace
}  // namespace vorn
