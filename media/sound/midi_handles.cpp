#include "media/sound/midi_handles.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "media/base/handle.h"
#include "media/base/log.h"
#include "media/sound/sound_play.h"
#include "media/system/window.h"
#include "platform/audio/mixer.h"
#include "platform/midi/player.h"
#include "platform/midi/smf.h"
#include "platform/text/text.h"
#include "platform/window/window.h"

namespace vorn {
namespace {

constexpr int kSongList = 1;

struct MidiData {
    int check = 0;
    std::vector<uint8_t> file;
    int playing = 0;
};

// The one MIDI device (open while a song plays), the handle it plays, the
// loop flag of that song, and the library's music handle.
struct MidiSystem {
    std::array<std::unique_ptr<MidiData>, kMaxMidiHandles> slots;
    int checkCounter = 0;
    std::shared_ptr<midi::Player> device;
    int deviceHandle = 0;
    bool loop = false;
    int musicHandle = 0;
};

MidiSystem& M() {
    static MidiSystem system;
    return system;
}

MidiData* Find(int handle) {
    if (!HandleShapeValid(handle, kHandleMidi, kMaxMidiHandles)) return nullptr;
    MidiData* d = M().slots[size_t(HandleSlotOf(handle))].get();
    return d && d->check == HandleCheckOf(handle) ? d : nullptr;
}

void CloseDevice() {
    MidiSystem& m = M();
    if (m.device) {
        m.device->SetEndNotice(nullptr);
        m.device->Stop();
        audio::DetachOutputSource(m.device.get());
        m.device.reset();
    }
    if (MidiData* d = Find(m.deviceHandle)) d->playing = 0;
    m.deviceHandle = 0;
    m.loop = false;
}

// The song from its start, once; the device tells the main window its end.
int StartSong() {
    MidiSystem& m = M();
    return m.device && m.device->Play(0, kSongList, 0) == 0 ? 0 : -1;
}

}  // namespace

int AddMidiHandle(std::span<const uint8_t> smf) {
    midi::SmfInfo info;
    if (midi::ScanSmf(smf, &info) != 0) {
        Log("ＭＩＤＩファイルではありません in AddMidiHandle\n");
        return -1;
    }
    MidiSystem& m = M();
    for (size_t slot = 0; slot < m.slots.size(); ++slot) {
        if (m.slots[slot]) continue;
        auto d = std::make_unique<MidiData>();
        d->check = m.checkCounter;
        m.checkCounter = NextHandleCheck(m.checkCounter);
        d->file.assign(smf.begin(), smf.end());
        const int handle = MakeHandle(kHandleMidi, d->check, int(slot));
        m.slots[slot] = std::move(d);
        return handle;
    }
    Log("ＭＩＤＩハンドルの数が許容量を越えました\n");
    return -1;
}

int PlayMidiBody(int handle, int playType) {
    MidiData* d = Find(handle);
    if (!d) return -1;
    CloseDevice();
    MidiSystem& m = M();
    std::string why;
    std::shared_ptr<midi::Player> device = midi::Player::Create(&why);
    if (!device || device->AddList(kSongList, d->file) != 0) {
        LogFmtAdd(text::Sjis("ＭＩＤＩデバイスのオープンに失敗しました %s"), why.c_str());
        return -1;
    }
    device->SetEndNotice([] {
        // As the MCI device reports a song that played to its end.
        constexpr int kNotifySuccessful = 1;
        window::Current().Post(
            window::MakeMessage(window::MessageType::kUser, int(kMessageMidiNotify), kNotifySuccessful));
    });
    audio::AttachOutputSource(device);
    m.device = std::move(device);
    m.deviceHandle = handle;
    m.loop = playType == 3;
    if (StartSong() != 0) {
        CloseDevice();
        return -1;
    }
    d->playing = 1;
    return 0;
}

int GetMidiPlayState(int handle) {
    const MidiData* d = Find(handle);
    return d ? d->playing : -1;
}

int StopMidiBody(int handle) {
    if (!Find(handle)) return -1;
    if (M().deviceHandle == handle) CloseDevice();
    return 0;
}

int DeleteMidiBody(int handle) {
    if (StopMidiBody(handle) != 0) return -1;
    M().slots[size_t(HandleSlotOf(handle))].reset();
    return 0;
}

int DeleteAllMidiBody() {
    MidiSystem& m = M();
    for (size_t slot = 0; slot < m.slots.size(); ++slot)
        if (m.slots[slot]) DeleteMidiBody(MakeHandle(kHandleMidi, m.slots[slot]->check, int(slot)));
    return 0;
}

int UpdateMidiPlayState() {
    // The DirectMusic start-up is never chosen, so no handle plays through a
    // performance and there is no segment to ask about: the device's own end
    // notice keeps the playing flags.
    return GetSoundState().device ? 0 : -1;
}

int HandleMidiEndNotify() {
    MidiSystem& m = M();
    // A notice that a new song overtook before it arrived is stale.
    if (!m.device || m.device->Playing()) return 0;
    if (m.loop) {
        if (StartSong() != 0) CloseDevice();
        return 0;
    }
    CloseDevice();
    return 0;
}

int GetLibraryMusicHandle() { return M().musicHandle; }

void SetLibraryMusicHandle(int handle) { M().musicHandle = handle; }

int EndMusicPlayback() {
    MidiSystem& m = M();
    const int handle = m.musicHandle;
    m.musicHandle = 0;
    if (HandleTypeOf(handle) == kHandleMidi && handle > 0) {
        StopMidiBody(handle);
        DeleteMidiBody(handle);
    } else if (handle > 0) {
        StopSoundBody(handle);
        DeleteSoundBody(handle, 0);
    }
    return 0;
}

}  // namespace vorn
