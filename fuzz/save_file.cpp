// Feeds arbitrary bytes to the save loader as a save file of slot mode. A
// save that loads must write back to an image that loads again to the same
// sections, unless the writer refuses a value its format cannot hold (a
// route beyond its counts, a string beyond its length field).
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "fuzz/support/save_sections.h"
#include "fuzz/support/scratch.h"
#include "game/core/error_box.h"
#include "game/core/input_log.h"
#include "game/data/data_file.h"
#include "game/data/game_basic_data.h"
#include "game/save/save_loader.h"
#include "game/save/save_sections.h"
#include "game/save/save_writer.h"

namespace {

using namespace vorn;

// The variable database's definitions file a save load reads: one type
// definition in format 0xC1 with no contents.
std::vector<uint8_t> DefinitionsFile() {
    RecordWriter w;
    w.WriteInt32(1);
    w.WriteString32("type");
    for (int i = 0; i < 2; ++i) w.WriteInt32(0);  // contents, data names
    w.WriteString32("");                           // memo
    for (int i = 0; i < 5; ++i) w.WriteInt32(0);  // the per-content lists
    return w.Take();
}

bool SetUp() {
    const std::string& folder = fuzz::ScratchFolder("save_file");
    std::filesystem::create_directories(folder + "/Data/BasicData");
    const std::vector<uint8_t> project = DefinitionsFile();
    fuzz::WriteScratchFile(folder + "/Data/BasicData/CDataBase.project", project.data(), project.size());
    if (::chdir(folder.c_str()) != 0) std::abort();
    BasicData().strings.assign(8, "");
    BasicData().strings[0] = "FuzzGame";
    // A save of another game shows its box; here nothing is shown.
    SetErrorBoxSink([](const std::string&, const std::string&, const std::string&) {});
    return true;
}

std::string PictureText(const Picture& p) { return p.stringFlag ? p.textBox.pendingText : p.fileName; }

bool Refusable(const GameStateSnapshot& s) {
    const auto tooLong = [](const std::string& text) { return !fuzz::Fits16(text); };
    if (!fuzz::MapRoutesFit(s.map) || !fuzz::HeroRoutesFit(s.hero)) return true;
    if (tooLong(s.interpreter.systemString1) || tooLong(s.interpreter.systemString2)) return true;
    if (std::any_of(s.variables.strings.begin(), s.variables.strings.end(), tooLong)) return true;
    for (const auto& table : s.variables.commonStrings)
        if (std::any_of(table.begin(), table.end(), tooLong)) return true;
    return std::any_of(s.pictures.pictures.begin(), s.pictures.pictures.end(),
                       [&](const Picture& p) { return tooLong(PictureText(p)); });
}

std::vector<uint8_t> PictureBytes(const PictureList& list) {
    RecordWriter w;
    WritePictureList(w, list);
    return w.Take();
}

// A save stores every variable-database type with the marker -2, whatever
// lead the type was read with.
Database WithSavedMarkers(Database db) {
    for (DbTypeData& type : db.types) type.formatMarker = -2;
    return db;
}

bool SameSnapshot(const GameStateSnapshot& a, const GameStateSnapshot& b) {
    return fuzz::SameMapSection(a.map, b.map) && fuzz::SameInterpreterValues(a.interpreter, b.interpreter) &&
           a.variables == b.variables && fuzz::SameHero(a.hero, b.hero) &&
           PictureBytes(a.pictures) == PictureBytes(b.pictures) &&
           WithSavedMarkers(a.variableDb) == WithSavedMarkers(b.variableDb) &&
           a.inputLog.kinds == b.inputLog.kinds && a.inputLog.values == b.inputLog.values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = SetUp();
    (void)ready;
    auto first = std::make_unique<GameStateSnapshot>();
    if (ReadSaveImage(std::vector<uint8_t>(data, data + size), *first, "fuzz") != SaveReadOutcome::Loaded) return 0;
    std::optional<std::vector<uint8_t>> image = BuildSaveImage(*first, first->inputLog);
    if (!image) {
        if (!Refusable(*first)) std::abort();
        return 0;
    }
    FixedSeedSource zeros{{{0, 0, 0}}};
    FinishScrambledImage(*image, kSaveLayout, "fuzz", zeros);
    auto second = std::make_unique<GameStateSnapshot>();
    if (ReadSaveImage(*image, *second, "fuzz") != SaveReadOutcome::Loaded || !SameSnapshot(*first, *second))
        std::abort();
    return 0;
}
