/*
 * Writes one save file from a slot's snapshot and tells the player when that fails. SaveGame
 * settles the path first, then fills the snapshot, has BuildSaveImage lay out the image in memory,
 * finishes it for its path and writes it in one call; only then does the store count the slot as
 * loaded. A value that does not fit its field stops the build, and the SaveSection that comes back
 * picks the message. Writing and the free-space query go through the replaceable functions of
 * SaveFiles().
 */
#include "game/save/save_writer.h"

#include <functional>
#include <utility>

#include "game/core/base_utils.h"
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

// What in the game has no room in the file, by the section that holds it.
std::string RefusalCause(SaveSection section) {
    switch (section) {
        case SaveSection::Identity: return text::Sjis("ゲームタイトルが長すぎます");
        case SaveSection::Map: return text::Sjis("マップイベントの画像名か動作指定の文字列が長すぎます");
        case SaveSection::Interpreter: return text::Sjis("システム文字列かパーティの画像名が長すぎます");
        case SaveSection::Variables: return text::Sjis("文字列変数が長すぎます（32766バイトまで）");
        case SaveSection::Hero: return text::Sjis("主人公か仲間の画像名か動作指定の文字列が長すぎます");
        case SaveSection::Pictures: return text::Sjis("ピクチャの数が多すぎるか、その文字列が長すぎます");
        case SaveSection::VariableDb: return text::Sjis("可変データベースの値がセーブファイルに収まりません");
        case SaveSection::InputLog: return text::Sjis("入力の記録がセーブファイルに収まりません");
    }
    return {};
}

// The player is told; the slot's copy, which the file does not hold, is
// read from the file again at its next use.
void ReportFailedSave(SaveSlotStore& store, int32_t slot, const std::string& name, const std::string& cause) {
    store.SetLoaded(slot, false);
    ShowErrorBox(SaveTitle(slot, name) + text::Sjis("を保存できませんでした"), cause,
                 text::Sjis("前のセーブファイルはそのまま残っています"));
}

}  // namespace

SaveFileLayer& SaveFiles() {
    static SaveFileLayer layer = RealFileLayer();
    return layer;
}

// Assigns over the layer SaveFiles() holds, so a reference taken earlier sees the real functions
// again.
void ResetSaveFileLayer() { SaveFiles() = RealFileLayer(); }

void WriteGameIdentity(RecordWriter& writer) {
    writer.WriteString16(BasicData().String(kStringTitle));
    writer.WriteInt16(kSaveFormatVersion);
}

std::optional<SaveSection> WriteGameStateParts(RecordWriter& writer, GameStateSnapshot& snapshot,
                                               const InputLog& log) {
    // The order of this table is the order of the sections in the file, so changing it changes the
    // format. Testing failed() after each one ties a refusal to its section: too many pictures
    // come back as Pictures, and the variable database and input log are then not written.
    const std::pair<SaveSection, std::function<void()>> sections[] = {
        {SaveSection::Map, [&] { SaveMapSection(snapshot.map, writer); }},
        {SaveSection::Interpreter, [&] { WriteMainInterpreterState(writer, snapshot.interpreter); }},
        {SaveSection::Variables, [&] { snapshot.variables.SaveVariables(writer); }},
        {SaveSection::Hero, [&] { snapshot.hero.SaveHero(writer); }},
        {SaveSection::Pictures, [&] { WritePictureList(writer, snapshot.pictures); }},
        {SaveSection::VariableDb, [&] { WriteVariableDbSection(writer, snapshot.variableDb); }},
        {SaveSection::InputLog, [&] { WriteInputLog(writer, log); }},
    };
    for (const auto& [section, write] : sections) {
        write();
        if (writer.failed()) return section;
    }
    snapshot.SetHoldsData(true);
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> BuildSaveImage(GameStateSnapshot& snapshot, const InputLog& log,
                                                   SaveSection* refused) {
    RecordWriter writer;
    writer.WriteZeros(kSaveLayout.headerLength);
    writer.WriteUint8(kSaveMarker);
    WriteGameIdentity(writer);
    std::optional<SaveSection> failed =
        writer.failed() ? std::optional(SaveSection::Identity) : WriteGameStateParts(writer, snapshot, log);
    writer.WriteUint8(kSaveMarker);
    if (!failed && !writer.failed()) return writer.Take();
    // With failed empty, only the closing marker can have failed; that is put down to InputLog,
    // the last section before it.
    if (refused) *refused = failed.value_or(SaveSection::InputLog);
    return std::nullopt;
}

bool SaveGame(SaveSlotStore& store, int32_t slot, bool copyCurrent, const std::string& name) {
    // While ReplayFlag is set nothing is written and no slot changes, yet the caller is told of
    // success.
    if (ReplayFlag) return true;
    SaveNameRefusal refused = SaveNameRefusal::None;
    // Both name checks stand before Slot(), so a refused name neither builds a snapshot nor
    // lengthens the slot list.
    const std::optional<std::string> path = SaveFilePath(slot, name, &refused);
    if (!path) {
        LogFmtAdd("save refused for its slot or name: %d %s", slot, ShownName(name).c_str());
        ReportFailedSave(store, slot, name, SaveNameRefusalCause(refused, name));
        return false;
    }
    if (const std::optional<fs::NameTooLong> tooLong = fs::NameTooLongToWrite(*path)) {
        LogFmtAdd("save refused, %s is longer than the disk takes (%zu bytes, at most %zu): %s",
                  tooLong->wholePath ? "its path" : "a name of its path", tooLong->bytes, tooLong->room,
                  ShownName(*path).c_str());
        ReportFailedSave(store, slot, name, NameTooLongCause(*tooLong));
        return false;
    }
    store.GrowTo(slot);
    GameStateSnapshot& snapshot = store.Slot(slot);
    // Without copyCurrent the slot's snapshot is saved as it stands, a slot not built before in
    // its start state.
    if (copyCurrent) CopyRunningGameInto(snapshot);

    // The seed entry goes into a copy, which replaces ReplayLog only after the image is built; a
    // save refused for a value thus leaves the running log as it was.
    InputLog log = ReplayLog;
    log.AppendSeedCheckEntry(GameRandom(kGameRandomRead, 0));
    SaveSection section = SaveSection::Identity;
    std::optional<std::vector<uint8_t>> built = BuildSaveImage(snapshot, log, &section);
    if (!built) {
        LogFmtAdd("save refused, a value of the game does not fit its field in the file: %s",
                  ShownName(*path).c_str());
        ReportFailedSave(store, slot, name, RefusalCause(section));
        return false;
    }
    ReplayLog = std::move(log);
    snapshot.inputLog = ReplayLog;
    std::vector<uint8_t> image = std::move(*built);
    FinishScrambledImage(image, kSaveLayout, *path);

    // A backslash may be the trail byte of a double-byte character.
    const std::string folder = ProgramFolderOf(*path);
    fs::MakeDirectories(folder);
    const std::optional<uint64_t> free = SaveFiles().freeBytes(folder);
    // The sum is signed, so an image under 200 bytes makes the right side negative instead of
    // huge. An image of 1000 bytes brings the box up below 800 bytes free. It is only a warning:
    // the write that follows decides whether the save succeeds.
    if (free && int64_t(*free) < int64_t(image.size()) - 200)
        ShowErrorBox(text::Sjis("システムエラー：ハードディスク容量が足りませんでした"),
                     text::Sjis("不要なデータを削除して、ファイル容量を増やしてください"), "");
    if (!SaveFiles().writeFile(*path, image)) {
        LogFmtAdd("save could not be written: %s", ShownName(*path).c_str());
        ReportFailedSave(store, slot, name, text::Sjis("セーブファイルを書き込めませんでした"));
        return false;
    }
    if (slot >= 1) {
        store.SetLoaded(slot, true);
        store.SetFailed(slot, false);
    } else {
        // All names share the snapshot of slot 0, so a copy is kept under the path; a second save
        // to the same path replaces the first copy.
        store.names.insert_or_assign(*path, snapshot);
    }
    return true;
}

}  // namespace vorn
