#include "game/save/save_writer.h"

#include "game/core/error_box.h"
#include "game/core/game_random.h"
#include "game/core/run_values.h"
#include "game/data/game_basic_data.h"
#include "game/save/save_sections.h"
#include "media/base/log.h"
#include "platform/fs/fs.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

SaveFileLayer RealFileLayer() {
    SaveFileLayer layer;
    layer.writeFile = [](const std::string& path, const std::vector<uint8_t>& bytes) {
        return fs::WriteFileAtomic(path, bytes.data(), bytes.size());
    };
    layer.freeBytes = [](const std::string& folder) { return fs::FreeBytes(folder); };
    return layer;
}

std::string FolderOf(const std::string& path) {
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

std::string SlotFileName(int32_t slot, const std::string& name) {
    if (slot == 0) return name;
    char number[16];
    std::snprintf(number, sizeof number, "%.2i", slot);
    return name + number + ".sav";
}

}  // namespace

SaveFileLayer& SaveFiles() {
    static SaveFileLayer layer = RealFileLayer();
    return layer;
}

void ResetSaveFileLayer() { SaveFiles() = RealFileLayer(); }

std::optional<std::string> SaveFilePath(int32_t slot, const std::string& name) {
    if (slot < 0) return std::nullopt;
    std::string folder = ProgramFolder;
    if (!folder.empty() && folder.back() == '\\') folder.pop_back();
    if (folder.empty()) folder = ".";
    auto path = fs::ConfineToFolder(folder, SlotFileName(slot, name));
    if (!path) LogFmtAdd("save name refused, it leaves the game folder: %s\n", name.c_str());
    return path;
}

void WriteGameIdentity(RecordWriter& writer) {
    writer.WriteString16(BasicData().String(kStringTitle));
    writer.WriteInt16(kSaveFormatVersion);
}

void WriteGameStateParts(RecordWriter& writer, GameStateSnapshot& snapshot, const InputLog& log) {
    SaveMapSection(snapshot.map, writer);
    WriteMainInterpreterState(writer, snapshot.interpreter);
    snapshot.variables.SaveVariables(writer);
    snapshot.hero.SaveHero(writer);
    WritePictureList(writer, snapshot.pictures);
    WriteVariableDbSection(writer, snapshot.variableDb);
    WriteInputLog(writer, log);
    snapshot.SetHoldsData(true);
}

std::optional<std::vector<uint8_t>> BuildSaveImage(GameStateSnapshot& snapshot, const InputLog& log) {
    RecordWriter writer;
    writer.WriteZeros(kSaveLayout.headerLength);
    writer.WriteUint8(kSaveMarker);
    WriteGameIdentity(writer);
    WriteGameStateParts(writer, snapshot, log);
    writer.WriteUint8(kSaveMarker);
    if (writer.failed()) return std::nullopt;
    return writer.Take();
}

bool SaveGame(SaveSlotStore& store, int32_t slot, bool copyCurrent, const std::string& name) {
    if (ReplayFlag) return true;
    const std::optional<std::string> path = SaveFilePath(slot, name);
    if (!path) return false;
    store.GrowTo(slot);
    GameStateSnapshot& snapshot = store.Slot(slot);
    if (copyCurrent) CopyRunningGameInto(snapshot);

    InputLog log = ReplayLog;
    log.AppendSeedCheckEntry(GameRandom(kGameRandomRead, 0));
    std::optional<std::vector<uint8_t>> built = BuildSaveImage(snapshot, log);
    if (!built) {
        LogFmtAdd("save refused, a value of the game does not fit its field in the file: %s\n", path->c_str());
        return false;
    }
    ReplayLog = std::move(log);
    snapshot.inputLog = ReplayLog;
    std::vector<uint8_t> image = std::move(*built);
    FinishScrambledImage(image, kSaveLayout, *path);

    const std::string folder = FolderOf(*path);
    fs::MakeDirectories(folder);
    const std::optional<uint64_t> free = SaveFiles().freeBytes(folder);
    if (free && int64_t(*free) < int64_t(image.size()) - 200)
        ShowErrorBox(text::Sjis("システムエラー：ハードディスク容量が足りませんでした"),
                     text::Sjis("不要なデータを削除して、ファイル容量を増やしてください"), "");
    if (!SaveFiles().writeFile(*path, image)) {
        LogFmtAdd("save could not be written: %s\n", path->c_str());
        return false;
    }
    if (slot >= 1) {
        store.SetLoaded(slot, true);
        store.SetFailed(slot, false);
    } else {
        store.names.insert_or_assign(*path, snapshot);
    }
    return true;
}

}  // namespace vorn
