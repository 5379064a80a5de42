#include "game/save/save_loader.h"

#include <memory>
#include <optional>

#include "game/core/base_utils.h"
#include "game/core/error_box.h"
#include "game/core/game_services.h"
#include "game/core/processing_location.h"
#include "game/core/system_state.h"
#include "game/data/game_basic_data.h"
#include "game/save/save_names.h"
#include "game/save/save_sections.h"
#include "game/save/save_writer.h"
#include "media/base/load_report.h"
#include "media/base/log.h"
#include "media/media.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

// More than this many bytes left after the input log mark a damaged save.
constexpr size_t kTrailingAllowance = 200;

using Outcome = SaveReadOutcome;

void ReportDamaged(SaveSlotStore& store, int32_t slot) {
    store.SetFailed(slot, true);
    store.ResetSlot(slot);
    // The seconds come from the emptied slot, without another load.
    const int32_t seconds = store.Slot(slot).interpreter.playSeconds;
    ShowErrorBox(FormatText(text::Sjis("セーブデータ%.2iが破損しています %d秒"), slot, seconds), "", "");
}

// The plain image's frame around `readParts`: start marker, identity, the
// parts, no more than the allowance left over, end marker and the sum.
template <typename ReadParts>
Outcome ReadImage(std::vector<uint8_t> file, const std::string& displayName, ReadParts readParts) {
    DataFileCursor plain(std::move(file), kSaveLayout, displayName);
    SaveStreamCursor cursor(plain.bytes());
    uint8_t marker = 0;
    // A file too short for its start marker is a save cut short too (the
    // writer never leaves one), not an empty slot.
    if (!cursor.Seek(kSaveLayout.headerLength) || !cursor.ReadUint8(marker) || marker != kSaveMarker)
        return Outcome::Damaged;
    if (!CheckGameIdentity(cursor, displayName)) return cursor.failed() ? Outcome::Damaged : Outcome::Failed;
    if (!readParts(cursor) || cursor.overrun()) return Outcome::Damaged;
    if (cursor.remaining() > kTrailingAllowance) return Outcome::Damaged;
    if (!cursor.ReadUint8(marker) || marker != kSaveMarker) return Outcome::Damaged;
    // A failed sum is a damaged save too, never the end of the program.
    if (!plain.Seek(static_cast<int64_t>(cursor.position())) || !plain.CheckMatches()) return Outcome::Damaged;
    return Outcome::Loaded;
}

// The file read into the slot alone; `kept` receives the file's bytes.
Outcome ReadSaveFile(SaveSlotStore& store, int32_t slot, const std::string& path, std::vector<uint8_t>* kept) {
    DataFileRead file = ReadDataFile(path);
    if (file.status == DataFileStatus::Missing) return Outcome::Failed;
    if (file.status == DataFileStatus::Damaged) return Outcome::Damaged;
    if (kept) *kept = file.bytes;
    store.ResetSlot(slot);
    return ReadSaveImage(std::move(file.bytes), store.Slot(slot), path);
}

// The file, read whole into its slot already, read again into the running
// game. The main interpreter takes the saved values only: an event that runs
// (the one that loads among them) keeps its state until the load stops it.
bool ApplySaveFile(SaveSlotStore& store, std::vector<uint8_t> file, const std::string& path) {
    CopyRunningGameInto(store.Backup());
    TheCurrentMap().liveEvents.clear();
    if (ReadImage(std::move(file), path, ReadRunningGameParts) == Outcome::Loaded) return true;
    // Not met for a file that has read once; the backup is the safety net.
    RestoreRunningGameFrom(store.Backup());
    return false;
}

}  // namespace

SaveLoadMedia& LoadMedia() {
    static SaveLoadMedia media;
    return media;
}

void ReleaseMediaForLoad() {
    Services().map->ReleaseAllGraphics();
    InitGraph(0);
    PresentationServices& presentation = *Services().presentation;
    presentation.ClearFontCache();
    presentation.LoadIconList();
}

SaveReadOutcome ReadSaveImage(std::vector<uint8_t> file, GameStateSnapshot& snapshot,
                              const std::string& displayName) {
    const Outcome read = ReadImage(std::move(file), displayName,
                                   [&](SaveStreamCursor& cursor) { return ReadGameStateParts(cursor, snapshot); });
    if (read == Outcome::Loaded) snapshot.SetHoldsData(true);
    return read;
}

bool CheckGameIdentity(SaveStreamCursor& cursor, const std::string& displayName) {
    std::string title;
    int16_t version = 0;
    if (!cursor.ReadString16(title) || !cursor.ReadInt16(version)) return false;
    if (version > kSaveFormatVersion) {
        // A load reads the file twice, and a named save is read again at
        // each access of its variables: the log says it once.
        const std::string line = FormatText("save of format version %d read as version %d: %s", version,
                                            kSaveFormatVersion, ShownName(displayName).c_str());
        if (FirstTimeReported(line)) LogFmtAdd("%s", line.c_str());
        version = kSaveFormatVersion;
    }
    cursor.identityVersion = version;
    if (title != BasicData().String(kStringTitle)) {
        ShowErrorBox(text::Sjis("セーブエラー"),
                     FormatText(text::Sjis("異なるゲーム「%s」のセーブデータをロードしようとしました"), title.c_str()),
                     "");
        return false;
    }
    return true;
}

bool ReadGameStateParts(SaveStreamCursor& cursor, GameStateSnapshot& snapshot) {
    snapshot.map.ResetCurrentMap();
    snapshot.pictures.pictures.clear();
    return LoadMapSection(snapshot.map, cursor, false) && ReadMainInterpreterState(cursor, snapshot.interpreter) &&
           snapshot.variables.LoadVariables(cursor, false) && snapshot.hero.LoadHero(cursor) &&
           ReadPictureList(cursor, snapshot.pictures, false) && snapshot.variableDb.RestoreVariableDb(cursor) &&
           ReadInputLog(cursor, snapshot.inputLog);
}

bool ReadRunningGameParts(SaveStreamCursor& cursor) {
    LoadMedia().releaseGraphics();
    System().restartFlag = 1;
    TheCurrentMap().ResetCurrentMap();
    MainInterpreterState& main = MainInterpreter();
    main.values() = MainInterpreterValues();
    Variables() = VariableStore();
    CurrentHero() = Hero();
    ClearPictureList(Pictures(), true);
    VariableDatabase() = Database();
    if (!LoadMapSection(TheCurrentMap(), cursor, true) || !ReadMainInterpreterState(cursor, main.values()) ||
        !Variables().LoadVariables(cursor, true) || !CurrentHero().LoadHero(cursor) ||
        !ReadPictureList(cursor, Pictures(), true) || !VariableDatabase().RestoreVariableDb(cursor))
        return false;
    Services().map->SetTransitionGraphic(main.transitionGraphic, main.transitionFrames, main.transitionWait);
    Services().map->CreateScreenWorkImages();
    return ReadInputLog(cursor, ReplayLog);
}

bool LoadGame(SaveSlotStore& store, int32_t slot, bool apply, bool replay, const std::string& name) {
    SaveNameRefusal refused = SaveNameRefusal::None;
    const std::optional<std::string> path = SaveFilePath(slot, name, &refused);
    if (!path) {
        ReportRefusedLoad(slot, name, refused);
        return false;
    }
    // A damaged slot is not read again for its variables until it is saved;
    // a load into the running game reads it again, so that the player is
    // told why nothing was loaded.
    if (slot != 0 && !replay && !apply && (store.Failed(slot) || store.Loaded(slot))) return true;
    if (slot == 0) store.SetLoaded(0, true);
    if (apply) store.ClearAllFlags();

    // Every load reads the file into its slot first: a load into the running
    // game that fails there has changed nothing of it.
    std::vector<uint8_t> file;
    switch (ReadSaveFile(store, slot, *path, apply ? &file : nullptr)) {
    case Outcome::Failed:
        return false;
    case Outcome::Damaged:
        ReportDamaged(store, slot);
        return false;
    case Outcome::Loaded:
        break;
    }
    if (slot != 0) store.SetLoaded(slot, true);
    if (replay) {
        System().SceneNumber = 0;
        ReplayFlag = 1;
        ReplayStopRequest = 0;
        ReplayLog = store.Slot(slot).inputLog;
        return true;
    }
    if (!apply) return true;
    if (store.Slot(slot).variableDb.GetDbTypeCount() == 0) {
        ShowErrorBox(text::Sjis("可変DB情報が保存されていないセーブデータを読み込みました、ロード処理中断"),
                     GetProcessingLocationText(), "");
        return false;
    }
    if (!ApplySaveFile(store, std::move(file), *path)) return false;
    GameStateSnapshot& snapshot = store.Slot(slot);
    store.SetLoaded(slot, false);
    CopyRunningGameInto(snapshot);
    snapshot.inputLog = ReplayLog;
    snapshot.SetHoldsData(true);
    MainInterpreter().sv25 = slot;
    if (slot == 0) store.names.insert_or_assign(*path, snapshot);
    return true;
}

}  // namespace vorn
