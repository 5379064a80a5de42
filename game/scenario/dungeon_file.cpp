// Reading a dungeon file: header, map block, then events with their options
// and event blocks; and writing the result into types 22 and 23.
#include <algorithm>
#include <array>

#include "game/core/error_box.h"
#include "game/data/database.h"
#include "game/scenario/dungeon.h"
#include "game/scenario/event_parser.h"
#include "game/scenario/scenario_files.h"
#include "game/scenario/scenario_library.h"
#include "game/scenario/scenario_line.h"
#include "media/media.h"
#include "platform/text/text.h"

namespace vorn {

namespace {

constexpr int kDungeonFieldCount = 7;
// A map word is read through a buffer of this many characters.
constexpr size_t kMapWordMax = 24;

using DungeonFields = std::array<std::string, kDungeonFieldCount>;

// Outside the map block "<>" stands for an empty field.
void SplitDungeonLine(const std::string& line, DungeonFields& fields) {
    // The placeholder lets an empty field stand before filled ones: the words EVENT_START, 3, 4,
    // <>, 2 give an event without a name and with two option lines.
    SplitScenarioWords(line, fields);
    for (std::string& field : fields)
        if (field == "<>") field.clear();
}

// A size of 250 becomes 100 and -5 becomes 0. MapLine relies on this limit when it indexes its
// words by x.
int32_t SizeValue(const std::string& field) { return std::clamp(LeadingNumber(field), 0, kDungeonMaxSize); }

// The letters of a "MOVE" option; a double-byte character is one letter.
std::vector<int32_t> MoveLetters(const std::string& word) {
    // The bytes 82 60 become the one letter 0x8260. It matches no direction, so it moves nothing
    // but still takes a turn in the route. A lead byte at the very end is kept as a letter by
    // itself.
    std::vector<int32_t> letters;
    for (size_t i = 0; i < word.size(); ++i) {
        const auto lead = static_cast<unsigned char>(word[i]);
        if (text::IsLeadByte(lead) && i + 1 < word.size()) {
            letters.push_back(int32_t(lead) << 8 | static_cast<unsigned char>(word[i + 1]));
            ++i;
        } else {
            letters.push_back(lead);
        }
    }
    return letters;
}

// Fills a dungeon from an open stream, passing from the header to the map and then to the events
// without going back. LoadDungeon opens and closes the stream, empties the event lists beforehand
// and writes the result into the database afterwards.
class DungeonReader {
public:
    DungeonReader(DungeonScenario& dungeon, StreamHandle stream, std::string path)
        : d_(dungeon), lines_(stream, path), path_(std::move(path)) {}

    void Read() {
        std::string line;
        while (ReadLine(line)) {
            // Map lines are handed over unsplit, because a row may have up to 100 words where
            // other lines have seven fields, and because "<>" and "#" have no special meaning
            // there.
            if (section_ == kMap) {
                MapLine(line);
                continue;
            }
            DungeonFields fields;
            SplitDungeonLine(line, fields);
            if (fields[0].empty() || fields[0] == "#") continue;
            // After the map, a line other than EVENT_START is passed over; an event's options and
            // code block are consumed inside EventStart.
            if (section_ == kHeader)
                HeaderLine(fields);
            else if (fields[0] == "EVENT_START")
                EventStart(fields);
        }
    }

private:
    enum Section { kHeader, kMap, kEvents };

    bool ReadLine(std::string& line) { return FileReadEof(lines_.stream()) == 0 && lines_.Read(line); }

    void HeaderLine(const DungeonFields& f) {
        if (f[0] == "DUNGEON_NAME") {
            d_.dungeonName = f[1];
        } else if (f[0] == "DUNGEON_SIZE") {
            d_.dungeonWidth = SizeValue(f[1]);
            d_.dungeonHeight = SizeValue(f[2]);
        } else if (f[0] == "DUNGEON_MAP") {
            // The grid takes its size here, so DUNGEON_SIZE has to come before DUNGEON_MAP; a
            // later size line would no longer fit the cells.
            d_.cells.assign(size_t(d_.dungeonWidth), std::vector<int32_t>(size_t(d_.dungeonHeight), 0));
            section_ = kMap;
            row_ = 0;
        }
    }

    void MapLine(const std::string& line) {
        // There is room for the largest width, so words[x] exists for each x below dungeonWidth
        // even when the line is short.
        std::vector<std::string> words(kDungeonMaxSize);
        SplitScenarioWords(line, words);
        if (words[0] == "DUNGEON_MAPEND") {
            section_ = kEvents;
            return;
        }
        // Rows beyond the height are read and dropped. Rows missing from the file stay 0, and such
        // cells cannot be entered.
        if (row_ < d_.dungeonHeight)
            for (int32_t x = 0; x < d_.dungeonWidth; ++x)
                d_.cells[size_t(x)][size_t(row_)] = LeadingNumber(std::string_view(words[size_t(x)]).substr(0, kMapWordMax));
        ++row_;
    }

    // What an event's option lines give it.
    struct EventOptions {
        bool block = false;
        bool trigger = false;
        std::string triggerText;
        std::vector<int32_t> moveLetters;
        // -1 means no route; a "MOVE" line sets 0, the first letter.
        int32_t moveIndex = -1;
    };

    // Every event keeps the row its place in the file gives it, wherever it
    // starts: the game addresses events by row, and may park one off the map
    // to move it in later.
    void EventStart(const DungeonFields& f) {
        int32_t x = LeadingNumber(f[1]);
        int32_t y = LeadingNumber(f[2]);
        // An x of -1 is enough, whatever y says. The stored position lies below the -10000 that
        // OnEveryCell tests for.
        if (x == -1) x = y = kDungeonEveryCell;
        EventOptions options;
        // The count decides which lines are options: exactly that many are taken, if the file has
        // them, and the event block is parsed from the line after. A negative count is taken as 0.
        const int32_t count = std::max(LeadingNumber(f[4]), 0);
        std::string line;
        for (int32_t k = 0; k < count && ReadLine(line); ++k) {
            DungeonFields o;
            SplitDungeonLine(line, o);
            Option(options, o);
        }
        // Taken before the push, so the index is the place the event is about to get. It also ends
        // the event's path, as in "..._0" for the first, and RunDungeonEventQueue compares index
        // and path to match a copy with its event.
        const int32_t i = int32_t(d_.events.size());
        ScenarioEvent event(path_ + "_" + std::to_string(i), 0);
        event.dungeonEventIndex = i;
        // Its error boxes name this file and its lines as the file counts them.
        ParseScenarioEvent(event, lines_);
        // These lists are indexed by the same event number throughout the dungeon code, so each
        // event must add one entry to each of them.
        d_.events.push_back(std::move(event));
        d_.eventX.push_back(x);
        d_.eventY.push_back(y);
        d_.moveLetters.push_back(std::move(options.moveLetters));
        d_.moveIndex.push_back(options.moveIndex);
        d_.blockFlags.push_back(options.block);
        d_.triggerFlags.push_back(options.trigger);
        d_.triggerTexts.push_back(std::move(options.triggerText));
        d_.startCounts.push_back(0);
        d_.displayNames.push_back(f[3]);
    }

    void Option(EventOptions& e, const DungeonFields& o) {
        if (o[0] == "BLOCK") {
            e.block = true;
        } else if (o[0] == "TRIGGER") {
            e.trigger = true;
            e.triggerText = o[1];
        } else if (o[0] == "MOVE") {
            e.moveLetters = MoveLetters(o[1]);
            e.moveIndex = 0;
        } else {
            // An unknown option is reported and the event is still read.
            ShowErrorBox(text::Sjis("無効なイベントオプションです"), path_, o[0]);
        }
    }

    DungeonScenario& d_;
    // Must stay declared before path_: members are initialised in this order, and the constructor
    // moves `path` into path_ after this reader has used it.
    ScenarioLineReader lines_;
    std::string path_;
    Section section_ = kHeader;
    int32_t row_ = 0;
};

// A list that belongs to the events and is filled in EventStart must be cleared here too, or its
// old entries would shift the new ones against the events. The run queue is left alone, so copies
// already queued can finish after a new dungeon is loaded.
void ClearEvents(DungeonScenario& d) {
    d.events.clear();
    d.eventX.clear();
    d.eventY.clear();
    d.moveLetters.clear();
    d.moveIndex.clear();
    d.blockFlags.clear();
    d.triggerFlags.clear();
    d.triggerTexts.clear();
    d.displayNames.clear();
    d.startCounts.clear();
}

// Only the rows and columns the game's types have are written.
void WriteDungeonTypes(const DungeonScenario& d) {
    Database& db = VariableDatabase();
    // Resetting the rows first removes what an earlier, larger dungeon left behind.
    for (int32_t type : {kDungeonMapType, kDungeonEventType})
        for (int32_t row = 0; row < db.GetDbDataCount(type); ++row) db.InitDbData(type, row);
    // The cells are stored by x first but written with y as the row. Zeros are not written; those
    // cells keep what InitDbData gave them.
    for (size_t x = 0; x < d.cells.size(); ++x)
        for (size_t y = 0; y < d.cells[x].size(); ++y)
            if (d.cells[x][y] != 0) db.SetDbIntValue(kDungeonMapType, int32_t(y), int32_t(x), d.cells[x][y]);
    for (size_t i = 0; i < d.events.size(); ++i) {
        const int32_t row = int32_t(i);
        // An event without a name starts out hidden.
        db.SetDbIntValue(kDungeonEventType, row, 0, d.displayNames[i].empty() ? kDungeonHidden : kDungeonShown);
        db.SetDbIntValue(kDungeonEventType, row, 1, d.eventX[i]);
        db.SetDbIntValue(kDungeonEventType, row, 2, d.eventY[i]);
        db.SetDbStringValue(kDungeonEventType, row, 3, d.displayNames[i]);
        db.SetDbStringValue(kDungeonEventType, row, 5, d.triggerTexts[i]);
    }
}

}  // namespace

DungeonScenario& DungeonScenarioInstance() {
    static DungeonScenario dungeon;
    return dungeon;
}

void RestartScenarioEngine() {
    AssignScenarioLists(ScenarioLibraryInstance(), ScenarioLibrary{});
    // Unlike LoadDungeon, replacing the whole dungeon also drops the run queue.
    DungeonScenarioInstance() = DungeonScenario{};
}

// When no file opens, the events are gone, but the name, size and cells keep their earlier values,
// and the types are still rewritten from them.
void LoadDungeon(DungeonScenario& dungeon, const std::string& folder, const std::string& fileName) {
    ClearEvents(dungeon);
    std::string relative = folder + "\\Dungeon\\" + fileName;
    StreamHandle stream = OpenScenarioFile(relative);
    if (stream == 0 && folder == kOfficialScenarioFolder) {
        relative = folder + "\\" + fileName;
        stream = OpenScenarioFile(relative);
    }
    // The events are named after the path that opened, from "Data\" on.
    const std::string path = "Data\\" + relative;
    if (stream != 0) {
        DungeonReader(dungeon, stream, path).Read();
        FileReadClose(stream);
    }
    WriteDungeonTypes(dungeon);
}

void LoadDungeon(const std::string& folder, const std::string& fileName) {
    LoadDungeon(DungeonScenarioInstance(), folder, fileName);
}

}  // namespace vorn
