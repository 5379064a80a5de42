#include "game/save/save_loader.h"

#include <memory>
#include <optional>

#include "game/core/base_utils.h"
#include "game/core/error_box.h"
#include "game/core/game_services.h"
#include "game/core/processing_location.h"
#include "game/core/system_state.h"
#include "game/data/game_basic_data.h"
#include "game/presentation/font_set.h"
#include "game/save/save_sections.h"
#include "game/save/save_writer.h"
#include "media/base/log.h"
#include "media/media.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

// More than this many bytes left after the input log mark a damaged save.
constexpr size_t kTrailingAllowance = 200;

void ReleaseMediaForLoad() {
    Services().map->ReleaseAllGraphics();
    InitGraph(0);
    MessageFonts().ClearFontCache();
    MessageFonts().LoadIconList();
}

using Outcome = SaveReadOutcome;

void ReportDamaged(SaveSlotStore& store, int32_t slot) {
    store.SetFailed(slot, true);
    store.ResetSlot(slot);
    // The seconds come from the emptied slot, without another load.
    const int32_t seconds = store.Slot(slot).interpreter.playSeconds;
    ShowErrorBox(FormatText(text::Sjis("セーブデータ%.2iが破損しています %d秒"), slot, seconds), "", "");
}

// The file's parts read into the slot (and in apply mode the running game).
Outcome ReadSaveFile(SaveSlotStore& store, int32_t slot, bool apply, bool replay, const std::string& path) {
    DataFileRead file = ReadDataFile(path);
    if (file.status == DataFileStatus::Missing) return Outcome::Failed;
    if (file.status == DataFileStatus::Damaged) return Outcome::Damaged;
    if (apply) TheCurrentMap().liveEvents.clear();
    store.ResetSlot(slot);
    return ReadSaveImage(std::move(file.bytes), store.Slot(slot), apply, replay, path);
}

}  // namespace

SaveLoadMedia& LoadMedia() {
    static SaveLoadMedia media{ReleaseMediaForLoad};
    return media;
}

SaveReadOutcome ReadSaveImage(std::vector<uint8_t> file, GameStateSnapshot& snapshot, bool apply, bool replay,
                              const std::string& displayName) {
    if (apply) {
        // The whole file is read once aside first: a damaged save, one of
        // another game or one without variable-database types is refused
        // before the running game or its media are touched.
        auto scratch = std::make_unique<GameStateSnapshot>();
        const Outcome dry = ReadSaveImage(file, *scratch, false, false, displayName);
        if (dry != Outcome::Loaded) return dry;
        if (scratch->variableDb.GetDbTypeCount() == 0) {
            ShowErrorBox(text::Sjis("可変DB情報が保存されていないセーブデータを読み込みました、ロード処理中断"),
                         GetProcessingLocationText(), "");
            return Outcome::Failed;
        }
    }
    DataFileCursor plain(std::move(file), kSaveLayout, displayName);
    SaveStreamCursor cursor(plain.bytes());
    uint8_t marker = 0;
    // Too short for the start marker: not a save at all, nothing to report.
    if (!cursor.Seek(kSaveLayout.headerLength) || !cursor.ReadUint8(marker)) return Outcome::Failed;
    if (marker != kSaveMarker) return Outcome::Damaged;
    if (!CheckGameIdentity(cursor)) return cursor.failed() ? Outcome::Damaged : Outcome::Failed;
    if (!ReadGameStateParts(cursor, snapshot, apply, replay) || cursor.overrun()) return Outcome::Damaged;
    if (cursor.remaining() > kTrailingAllowance) return Outcome::Damaged;
    if (!cursor.ReadUint8(marker) || marker != kSaveMarker) return Outcome::Damaged;
    // A failed sum is a damaged save too, never the end of the program.
    if (!plain.Seek(static_cast<int64_t>(cursor.position())) || !plain.CheckMatches()) return Outcome::Damaged;
    snapshot.SetHoldsData(true);
    return Outcome::Loaded;
}

bool CheckGameIdentity(SaveStreamCursor& cursor) {
    std::string title;
    int16_t version = 0;
    if (!cursor.ReadString16(title) || !cursor.ReadInt16(version)) return false;
    if (version > kSaveFormatVersion) {
        LogFmtAdd("save of format version %d read as version %d\n", version, kSaveFormatVersion);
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

bool ReadGameStateParts(SaveStreamCursor& cursor, GameStateSnapshot& snapshot, bool apply, bool replay) {
    (void)replay;
    if (!apply) {
        snapshot.map.ResetCurrentMap();
        snapshot.pictures.pictures.clear();
        return LoadMapSection(snapshot.map, cursor, false) &&
               ReadMainInterpreterState(cursor, snapshot.interpreter) &&
               snapshot.variables.LoadVariables(cursor, false) && snapshot.hero.LoadHero(cursor) &&
               ReadPictureList(cursor, snapshot.pictures, false) &&
               ReadVariableDbSection(cursor, snapshot.variableDb) && ReadInputLog(cursor, snapshot.inputLog);
    }
    if (LoadMedia().releaseGraphics) LoadMedia().releaseGraphics();
    System().restartFlag = 1;
    TheCurrentMap().ResetCurrentMap();
    AssignSavedInterpreterValues(MainInterpreter(), MainInterpreterState());
    Variables() = VariableStore();
    CurrentHero() = Hero();
    ClearPictureList(Pictures(), true);
    // The definitions stay: they come from the game's own files, which a
    // save does not change, and a missing one must not end the program here.
    VariableDatabase().types.clear();

    MainInterpreterState read;
    if (!LoadMapSection(TheCurrentMap(), cursor, true) || !ReadMainInterpreterState(cursor, read)) return false;
    AssignSavedInterpreterValues(MainInterpreter(), read);
    if (!Variables().LoadVariables(cursor, true) || !CurrentHero().LoadHero(cursor) ||
        !ReadPictureList(cursor, Pictures(), true) || !ReadVariableDbSection(cursor, VariableDatabase()))
        return false;
    const MainInterpreterState& m = MainInterpreter();
    Services().map->SetTransitionGraphic(m.transitionGraphic, m.transitionFrames, m.transitionWait);
    Services().map->CreateScreenWorkImages();
    return ReadInputLog(cursor, ReplayLog);
}

bool LoadGame(SaveSlotStore& store, int32_t slot, bool apply, bool replay, const std::string& name) {
    // Only a load into the running game changes it; the others read into the slot.
    if (apply) CopyRunningGameInto(store.Backup());
    auto fail = [&] {
        if (apply) RestoreRunningGameFrom(store.Backup());
        return false;
    };
    const std::optional<std::string> path = SaveFilePath(slot, name);
    if (!path) return fail();
    if (slot != 0 && !replay) {
        // A damaged slot is not read again until it is saved.
        if (store.Failed(slot)) return apply ? fail() : true;
        if (store.Loaded(slot) && !apply) return true;
    }
    if (slot == 0) store.SetLoaded(0, true);
    if (apply) store.ClearAllFlags();

    switch (ReadSaveFile(store, slot, apply, replay, *path)) {
    case Outcome::Failed:
        return fail();
    case Outcome::Damaged:
        ReportDamaged(store, slot);
        return fail();
    case Outcome::Loaded:
        break;
    }
    GameStateSnapshot& snapshot = store.Slot(slot);
    if (slot != 0) store.SetLoaded(slot, true);
    if (replay) {
        System().SceneNumber = 0;
        ReplayFlag = 1;
        ReplayStopRequest = 0;
        ReplayLog = snapshot.inputLog;
        return true;
    }
    if (!apply) return true;
    store.SetLoaded(slot, false);
    CopyRunningGameInto(snapshot);
    snapshot.inputLog = ReplayLog;
    snapshot.SetHoldsData(true);
    MainInterpreter().sv25 = slot;
    if (slot == 0) store.names.insert_or_assign(*path, snapshot);
    return true;
}

}  // namespace vorn
