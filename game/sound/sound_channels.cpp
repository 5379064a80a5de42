/*
 * Carries out sound requests: it loads entries on demand, starts them and sets up their fades.
 * PlayGameSound filters a request, has the lists built and hands it to the BGM, BGS or SE path.
 * BGM and BGS move the current sound to the fading slot, then start the new one or only fade the
 * old one out. Sound effects are appended to the queue with their delay. Wave sounds are loaded
 * through LoadSoundEntry, which leaves its result in entryHandles, while the main interpreter
 * state holds the current ids and master volumes.
 */
#include "game/sound/sound_channels.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "game/core/error_box.h"
#include "game/core/game_ini.h"
#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "game/data/data_file.h"
#include "game/data/database.h"
#include "game/sound/midi_library.h"
#include "game/sound/sound_entry.h"
#include "media/media.h"
#include "platform/text/text.h"

namespace vorn {

// "song.mid" is searched in "g.mid". The extension may be followed by one more character, and
// mixed case such as ".Mid" does not match.
bool NameEndsWith(const std::string& name, const char* lower, const char* upper) {
    const std::string tail = name.size() > 5 ? name.substr(name.size() - 5) : name;
    return tail.find(lower) != std::string::npos || tail.find(upper) != std::string::npos;
}

// The sum is made in 64 bits so that the largest fade stays at INT32_MAX instead of overflowing.
// The result is at least 1: a fade of 0 gives 1, and 30 gives 31.
int32_t FadeFrames(int32_t fade) { return int32_t(std::clamp<int64_t>(int64_t(fade) + 1, 1, INT32_MAX)); }

SoundChannels& GameSoundChannels() {
    static SoundChannels channels;
    return channels;
}

// Uses find rather than the index operator, so asking for an entry does not add one to the map.
int32_t SoundChannels::EntryHandle(int kind, int32_t id) const {
    if (kind < 0 || kind > 2) return 0;
    auto it = entryHandles[size_t(kind)].find(id);
    return it == entryHandles[size_t(kind)].end() ? 0 : it->second;
}

int32_t SoundChannels::EntryVolume(int kind, int32_t id) const {
    const int32_t v = SoundEntryColumn(kind, id, 1);
    return v == 0 ? 100 : v;
}

void SoundChannels::PlayGameSound(SoundRequest r) {
    if (r.id == 0xFFFF) r.id = -1;
    const int32_t fadeOrDelay = std::max(r.fade, 0);
    r.fade = fadeOrDelay;
    if (r.kind == kSoundBgm || r.kind == kSoundBgs) {
        if (!MusicAllowed()) {
            // The id is recorded although nothing sounds, so the current number stays right for
            // those who ask for it. Ids below -1 are not recorded.
            if (r.id >= -1) (r.kind == kSoundBgm ? MainInterpreter().currentBgm : MainInterpreter().currentBgs) = r.id;
            return;
        }
    } else if (r.kind == kSoundSe) {
        if (!EffectsAllowed()) return;
    } else {
        return;
    }
    // PlayBgm needs the MIDI flags built here to tell MIDI rows from wave rows.
    if (!listsPrepared) PrepareSoundLists();
    switch (r.kind) {
        case kSoundBgm: PlayBgm(r); break;
        case kSoundBgs: PlayBgs(r); break;
        default: PlaySe(r); break;
    }
}

// The caller must have copied currentHandle to fadingHandle first; this clears the current slot,
// and the old handle would be lost to the channel. The counter starts equal to the total.
void SoundChannels::FadeOutCurrent(int ch, int32_t fade) {
    fadingVolume[size_t(ch)] = volume[size_t(ch)];
    volume[size_t(ch)] = 0;
    currentHandle[size_t(ch)] = 0;
    fadeCounter[size_t(ch)] = fadeTotal[size_t(ch)] = FadeFrames(fade);
    volumeGlide[size_t(ch)] = 0;
}

// As with FadeOutCurrent, the old handle must already be in the fading slot. The new one must be
// above 0.
void SoundChannels::StartWave(int ch, int32_t id, int32_t handle, int32_t fade, int32_t start) {
    const int kind = ch;
    const int32_t master = MainInterpreter().volumes[size_t(ch)];
    currentHandle[size_t(ch)] = handle;
    fadingVolume[size_t(ch)] = volume[size_t(ch)];
    // The entry's percent is scaled by the master volume: 80 at a master of 50 gives 40. This is
    // the fade's target, not the volume the sound starts with. The product is made in 64 bits
    // because both factors can be any stored number.
    volume[size_t(ch)] = int32_t(std::clamp<int64_t>(int64_t(EntryVolume(kind, id)) * master / 100, INT32_MIN, INT32_MAX));
    fadeCounter[size_t(ch)] = fadeTotal[size_t(ch)] = FadeFrames(fade);
    volumeGlide[size_t(ch)] = 0;
    SetSoundLoopTime(SoundEntryColumn(kind, id, 3), handle);
    const int32_t f = SoundEntryColumn(kind, id, 2);
    if (f != 0) {
        speed[size_t(ch)] = f;
        SetSoundFrequency(ScaledFrequency(GetSoundFrequency(handle), f), handle);
    } else {
        speed[size_t(ch)] = 100;
        SetSoundFrequency(-1, handle);
    }
    if (start >= 1) {
        // The position has to be set before the sound is started.
        SetSoundCurrentTime(start, handle);
        PlaySoundHandle(handle, 3, 0);
    } else {
        PlaySoundHandle(handle, 3, 1);
    }
    SetSoundVolume(0, handle);  // the fade brings it up
}

void SoundChannels::PlayBgm(const SoundRequest& r) {
    MainInterpreterState& m = MainInterpreter();
    // Asking for the BGM already current changes nothing, even with another fade or start
    // position.
    if (r.id == m.currentBgm) return;
    // Ids below -1 name nothing; the current BGM goes on untouched.
    if (r.id < -1) return;
    // There is one fading slot, so a BGM still fading from an earlier change is cut off. If it is
    // the very entry now requested, the release sets its handle to 0 and the load below opens it
    // afresh; releasing later would delete the sound about to play.
    if (fadingHandle[0] != 0) {
        ReleaseChannelSound(kSoundBgm, fadingHandle[0]);
        fadingHandle[0] = 0;
    }
    // The player is shared by both slots. While the current BGM is MIDI too, a stop here would
    // silence it, so that case is left to the check further down.
    if (fadingBgmIsMidi && !bgmIsMidi) {
        CallGGSStop();
        fadingBgmIsMidi = 0;
    }
    fadingHandle[0] = currentHandle[0];
    fadingBgmIsMidi = bgmIsMidi;
    m.currentBgm = r.id;
    if (r.id == -1) {
        bgmIsMidi = 0;
        FadeOutCurrent(0, r.fade);
        return;
    }
    // Rows past the list count as not MIDI.
    const int32_t midiFlag = r.id < int32_t(bgmMidiFlags.size()) ? bgmMidiFlags[size_t(r.id)] : 0;
    if (fadingBgmIsMidi && midiFlag == 1) CallGGSStop();  // one MIDI at a time
    if (midiFlag == 1) {
        bgmIsMidi = 1;
        // MIDI has no sound handle; bgmIsMidi alone marks the channel as in use.
        currentHandle[0] = 0;
        fadingVolume[0] = volume[0];
        CallGGSMasterVolume(-2500);
        const int32_t f = SoundEntryColumn(kSoundBgm, r.id, 2);
        speed[0] = f == 0 ? 100 : f;
        const int32_t depth = MidiTempoDepth(speed[0]);
        midiTempoCountdown = 20;
        CallGGSTempoDepth(depth);
        // The list number is the row plus 1, the same one PrepareSoundLists registered the file
        // under.
        CallGGSPlay(1, r.id + 1, r.start);
        volume[0] = int32_t(std::clamp<int64_t>(int64_t(EntryVolume(kSoundBgm, r.id)) * m.volumes[0] / 100, INT32_MIN,
                                                INT32_MAX));
        fadeCounter[0] = fadeTotal[0] = FadeFrames(r.fade);
        volumeGlide[0] = 0;
        return;
    }
    bgmIsMidi = 0;
    // currentBgm keeps this id, so asking for it again returns at the top. The failed wave load
    // below sets -1 instead, which lets a later request try again.
    if (midiFlag == -1) {
        // The MIDI file is missing: nothing starts, the old BGM fades out.
        FadeOutCurrent(0, r.fade);
        return;
    }
    LoadSoundEntry(kSoundBgm, r.id);
    const int32_t handle = EntryHandle(kSoundBgm, r.id);
    if (handle <= 0) {
        // Nothing to play: the old BGM fades out rather than hang on.
        m.currentBgm = -1;
        FadeOutCurrent(0, r.fade);
        return;
    }
    StartWave(0, r.id, handle, r.fade, r.start);
}

void SoundChannels::PlayBgs(const SoundRequest& r) {
    MainInterpreterState& m = MainInterpreter();
    if (r.id == m.currentBgs) return;
    // As with the BGM, the single fading slot is emptied before the load, so a requested entry
    // that is still fading is loaded anew.
    if (fadingHandle[1] != 0) {
        ReleaseChannelSound(kSoundBgs, fadingHandle[1]);
        fadingHandle[1] = 0;
    }
    if (r.id >= 0) LoadSoundEntry(kSoundBgs, r.id);
    fadingHandle[1] = currentHandle[1];
    currentHandle[1] = 0;
    // Any negative id ends as a stop here, whereas PlayBgm ignores those below -1.
    const int32_t handle = r.id >= 0 ? EntryHandle(kSoundBgs, r.id) : 0;
    if (handle > 0) {
        m.currentBgs = r.id;
        StartWave(1, r.id, handle, r.fade, r.start);
        return;
    }
    // A stop, any other negative id, or an entry that did not load.
    m.currentBgs = -1;
    FadeOutCurrent(1, r.fade);
}

void SoundChannels::PlaySe(const SoundRequest& r) {
    const int32_t master = MainInterpreter().volumes[2];
    // With the master volume at 0 or below nothing is loaded or queued.
    if (master <= 0) return;
    if (r.id == -1) {
        // A stop takes its place in the queue with its own delay, marked by the handle -1.
        seQueueHandles.push_back(-1);
        seQueueDelays.push_back(r.fade);
        seQueueValues.push_back(0);
        return;
    }
    LoadSoundEntry(kSoundSe, r.id);
    const int32_t handle = EntryHandle(kSoundSe, r.id);
    // A refused (-1) or missing (0) entry is not queued: -1 would stop them all.
    if (handle <= 0) return;
    // The three queue vectors share one index, so every push or erase must be made on all of them.
    seQueueHandles.push_back(handle);
    seQueueDelays.push_back(r.fade);
    seQueueValues.push_back(SoundEntryColumn(kSoundSe, r.id, 3));
    const int64_t v = int64_t(EntryVolume(kSoundSe, r.id)) * master / 100;
    // An entry has one handle, so volume and frequency are set at the request, before the delay
    // has run, and also reach an earlier play of the same effect that is still sounding.
    SetSoundVolume(int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)), handle);
    const int32_t f = SoundEntryColumn(kSoundSe, r.id, 2);
    SetSoundFrequency(f == 0 ? -1 : ScaledFrequency(GetSoundFrequency(handle), f), handle);
}

void SoundChannels::LoadSoundEntry(int kind, int32_t id) {
    if (id < 0 || kind < 0 || kind > 2) return;
    if (kind == kSoundSe ? !EffectsAllowed() : !MusicAllowed()) return;
    SetCreateSoundType(kind == kSoundSe ? 0 : 2);
    // A refused entry (-1) also returns here and is neither read nor reported again.
    if (EntryHandle(kind, id) != 0) return;
    // A row past the type's data reads nothing and loads like a missing file.
    if (!SoundEntryExists(kind, id)) return;
    const std::string name = SoundEntryName(kind, id);
    if (name.empty()) return;  // no file to open, and nothing to report
    const std::string path = DataFolderPath + name;
    DataFileRead file = ReadDataFile(path);
    // Adds the entry with 0 if it is new. A file that is merely missing keeps this 0, so each
    // later request tries and reports it again. The reference stays valid through the trimming
    // below, as no map entry is erased there.
    int32_t& handle = entryHandles[size_t(kind)][id];
    if (file.status != DataFileStatus::Ok) {
        // A file over its cap stays over it: refused until the channels are
        // rebuilt, as an MP3 is, so that the map's music and an event
        // playing it again do not name it again (nor, once the player is
        // ending, after its box).
        if (file.limit != 0) handle = -1;
        ReportLoadFailure(LoadedKind::kSound, path, DataFileFailure(file));
        char line[1024];
        std::snprintf(line, sizeof line, text::Sjis("ｼｽﾃﾑDBﾀｲﾌﾟ%d-%d:%s が見つかりません\n"), kind + 1, id,
                      path.c_str());
        ShowErrorBox(text::Sjis("音声ファイル読み込みエラー"), line, "");
        return;
    }
    if (LooksLikeMp3(file.bytes)) {
        handle = -1;  // MP3 files are not played
        ReportLoadFailure(LoadedKind::kSound, path, "MP3 files are not played as BGM, BGS or sound effects");
        return;
    }
    const int size = int(file.bytes.size());
    // Has to be worked out before the bytes are moved into the streamed sound below.
    const std::string refused = RefusedDataReason(LoadedKind::kSound, file.bytes);
    // Discards a reason left from before, so that the one taken after the load belongs to this
    // file.
    TakeLoadRefusal();
    if (kind == kSoundSe) {
        handle = LoadSoundFromMemoryImage(file.bytes.data(), size, 5, -1);
        ++loadedSeCount;
        // Erasing first keeps each id in the list once, with the latest load at the end.
        seLoadOrder.erase(std::remove(seLoadOrder.begin(), seLoadOrder.end(), id), seLoadOrder.end());
        seLoadOrder.push_back(id);
        // The new effect is not queued until PlaySe gets its handle, so its id is passed to keep
        // it from being trimmed as idle.
        TrimSoundEffects(id);
    } else {
        // Streamed from the file's bytes: the sound keeps these, no copy.
        handle = LoadSoundFromImageHandedOver(std::move(file.bytes), 1, -1);
    }
    // Without a sound device the game runs silently, with nothing to report.
    if (const std::string why = TakeLoadRefusal(); handle == -1 && why != kNoSoundDevice) {
        ReportLoadFailure(LoadedKind::kSound, path, why.empty() ? refused : why);
    }
}

// Returns true only when the sound was deleted. It does not change loadedSeCount; the caller has
// to, as TrimSoundEffects does.
bool SoundChannels::UnloadSoundEntry(int kind, int32_t id) {
    if (id < 0 || kind < 0 || kind > 2) return false;
    auto it = entryHandles[size_t(kind)].find(id);
    if (it == entryHandles[size_t(kind)].end() || it->second == 0) return false;
    const int32_t handle = it->second;
    // A sound that is the current BGM or BGS is kept.
    if (handle == currentHandle[0] || handle == currentHandle[1]) return false;
    StopSound(handle);
    DeleteSound(handle, 0);
    it->second = 0;
    if (kind == kSoundSe)
        seLoadOrder.erase(std::remove(seLoadOrder.begin(), seLoadOrder.end(), id), seLoadOrder.end());
    return true;
}

bool SoundChannels::SeQueued(int32_t handle) const {
    return std::find(seQueueHandles.begin(), seQueueHandles.end(), handle) != seQueueHandles.end();
}

void SoundChannels::TrimSoundEffects(int32_t keepId) {
    // The oldest effect neither playing nor queued goes first.
    size_t i = 0;
    // At 31 loaded effects one idle effect goes and the loop ends at 30. If all are busy, the
    // index reaches the end and more than 30 stay loaded.
    while (loadedSeCount > kMaxLoadedSoundEffects && i < seLoadOrder.size()) {
        const int32_t id = seLoadOrder[i];
        const int32_t handle = EntryHandle(kSoundSe, id);
        if (id == keepId || handle <= 0 || SeQueued(handle) || CheckSoundPlaying(handle) == 1) {
            ++i;
            continue;
        }
        // A successful unload has removed the id from seLoadOrder, so the same index already
        // points at the next one; it moves on only when an effect is kept.
        if (UnloadSoundEntry(kSoundSe, id))
            --loadedSeCount;
        else
            ++i;
    }
}

// The channel slots hold only handles, so the entry is searched by its handle. It must be set to 0
// along with the deletion, or EntryHandle would go on giving out a deleted sound.
void SoundChannels::ReleaseChannelSound(int kind, int32_t handle) {
    if (handle == 0 || kind < 0 || kind > 2) return;
    // The same entry may have become current again; then it must not be deleted.
    if (kind < 2 && handle == currentHandle[size_t(kind)]) return;
    const int32_t rows = SoundEntryCount(kind);
    for (auto& [id, h] : entryHandles[size_t(kind)]) {
        if (id < 0 || id >= rows || h != handle) continue;
        h = 0;
        StopSound(handle);
        DeleteSound(handle, 0);
        if (kind == kSoundSe)
            seLoadOrder.erase(std::remove(seLoadOrder.begin(), seLoadOrder.end(), id), seLoadOrder.end());
        return;
    }
}

void SoundChannels::PrepareSoundLists() {
    const int32_t bgmRows = SoundEntryCount(kSoundBgm);
    bgmMidiFlags.assign(size_t(bgmRows), 0);
    for (int ch = 0; ch < 2; ++ch) {
        const int32_t rows = SoundEntryCount(ch);
        isOggEntry[size_t(ch)].assign(size_t(rows), 0);
        for (int32_t id = 0; id < rows; ++id)
            isOggEntry[size_t(ch)][size_t(id)] = NameEndsWith(SoundEntryName(ch, id), ".ogg", ".OGG") ? 1 : 0;
    }
    // Without a player listsPrepared stays 0, so the next sound request builds the lists again and
    // finds the MIDI rows once the flag is set.
    if (!MidiAvailableFlag) return;
    for (int32_t id = 0; id < bgmRows; ++id) {
        const std::string path = "Data\\" + SoundEntryName(kSoundBgm, id);
        if (!NameEndsWith(path, ".mid", ".MID")) continue;
        DataFileRead file = ReadDataFile(path);
        if (file.status != DataFileStatus::Ok) {
            ReportLoadFailure(LoadedKind::kSound, path, DataFileFailure(file));
            char line[1024];
            std::snprintf(line, sizeof line, text::Sjis("MIDIファイル Type%d-%d:%s が見つかりません\n"), 1, id,
                          path.c_str());
            ShowErrorBox(text::Sjis("MIDI読み込みエラー"), line, "");
            // PlayBgm reads -1 as a missing file and only fades the old BGM out.
            bgmMidiFlags[size_t(id)] = -1;
            continue;
        }
        if (CallGGSReadList(file.bytes.data(), int(file.bytes.size()), 1, id + 1) != 0)
            ReportLoadFailure(LoadedKind::kSound, path, "not a MIDI file the player plays");
        // Set even when the player rejected the file, so that PlayBgm does not try to load the row
        // as a wave sound.
        bgmMidiFlags[size_t(id)] = 1;
    }
    listsPrepared = 1;
}

// Counts from the handle maps of all three kinds, whether a sound is playing or not; loadedSeCount
// covers sound effects only.
int32_t SoundChannels::CountLoadedSounds() const {
    int32_t n = 0;
    for (int kind = 0; kind < 3; ++kind) {
        const int32_t rows = SoundEntryCount(kind);
        for (const auto& [id, h] : entryHandles[size_t(kind)])
            if (id >= 0 && id < rows && h != 0) ++n;
    }
    return n;
}

int32_t SoundChannels::GetCurrentBgmFlagValue(int channel) const {
    if (channel < 0 || channel > 1) return 0;
    // Goes by the recorded id rather than a handle, so it also answers while music is not allowed
    // and nothing plays.
    const int32_t id = channel == 0 ? MainInterpreter().currentBgm : MainInterpreter().currentBgs;
    const auto& ogg = isOggEntry[size_t(channel)];
    if (id < 0) return 0;
    // Before the lists are built (a loaded game asks first) the name answers.
    const bool isOgg = id < int32_t(ogg.size()) ? ogg[size_t(id)] != 0
                                                : NameEndsWith(SoundEntryName(channel, id), ".ogg", ".OGG");
    return isOgg ? -1000 : 0;
}

}  // namespace vorn
