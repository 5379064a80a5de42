// Start-up and end of the sound device, and the library's slots for them.
#include <memory>
#include <utility>

#include "media/base/hooks.h"
#include "media/base/log.h"
#include "media/sound/midi_handles.h"
#include "media/sound/sound_data.h"
#include "media/sound/sound_play.h"
#include "platform/audio/device.h"
#include "platform/text/text.h"

namespace vorn {

namespace {

const char* Ok(bool yes) { return yes ? "OK" : "NO"; }

// The device report of the start-up: every output of the driver, then what
// the opened device says of itself.
void ReportDevice(const audio::AudioDevice& device) {
    // One copy of the capabilities serves every line below, so the report shows a single moment,
    // free memory included.
    const audio::DeviceCaps caps = device.Caps();
    Log("DirectSound デバイスを列挙します\n");
    LogTabAdd();
    for (const audio::DeviceName& d : device.Devices()) {
        // The device names are UTF-8 and the format is Shift-JIS, so they are converted to match
        // it. The temporary strings live until the call ends, which is long enough for their c_str
        // pointers.
        LogFmtAdd(text::Sjis("モジュール名:%15s  ドライバ記述:%s "), text::Utf8ToCp932(d.module).c_str(),
                  text::Utf8ToCp932(d.description).c_str());
    }
    LogFmtAdd(text::Sjis("最大サンプリングレート:%.2fKHz 最小サンプリングレート:%.2fKHz "), caps.maxSecondaryRate / 1000.0,
              caps.minSecondaryRate / 1000.0);
    LogFmtAdd(text::Sjis("総サウンドメモリ領域:%.2fKB 空きサウンドメモリ領域:%.2fKB \n"),
              static_cast<double>(caps.totalSoundMemory) / 1024.0, static_cast<double>(caps.freeSoundMemory) / 1024.0);
    Log("利用可能サンプリング精度\n");
    LogFmtAdd(text::Sjis(" プライマリ １６bit = %s  ８bit = %s "), Ok(caps.primary16), Ok(caps.primary8));
    LogFmtAdd(text::Sjis(" セカンダリ １６bit = %s  ８bit = %s \n"), Ok(caps.secondary16), Ok(caps.secondary8));
    Log("利用可能チャンネル\n");
    LogFmtAdd(text::Sjis(" プライマリ MONO = %s  STEREO = %s "), Ok(caps.primaryMono), Ok(caps.primaryStereo));
    LogFmtAdd(text::Sjis(" セカンダリ MONO = %s  STEREO = %s \n"), Ok(caps.secondaryMono), Ok(caps.secondaryStereo));
    // Undoes the LogTabAdd above; a return added between the two would leave later log lines
    // indented.
    LogTabSub();
}

}  // namespace

int InitDirectSound() {
    // A second start is refused before anything is logged or opened, and the running device stays
    // as it is.
    if (GetSoundState().device) return -1;
    Log("DirectSound の初期化を行います\n");
    Log("DirectSound インターフェースの取得を行います....  ");
    std::unique_ptr<audio::AudioDevice> device = audio::OpenAudioDevice();
    if (!device) {
        Log("DirectSoundインターフェースの作成に失敗しました\n");
        return -1;
    }
    Log("成功\n");
    Log("引き続きインターフェースの初期化処理...  ");
    Log("成功\n");
    // The device is moved away here, so the local pointer is empty afterwards and the report has
    // to read it from the sound state.
    if (StartSoundDevice(std::move(device)) != 0) return -1;
    ReportDevice(*GetSoundState().device);
    Log("DirectSound の初期化は正常に終了しました\n");
    DeleteAllSoundsBody(0);
    return 0;
}

int EndDirectSound() {
    if (!GetSoundState().device) return -1;
    // Sounds and MIDI are deleted while the device is still installed: once it is gone,
    // GetSoundData finds no record and SoundMixer returns null, so their buffers could no longer
    // be released one by one.
    DeleteAllSoundsBody(0);
    DeleteAllMidiBody();
    EndSoundDevice();
    Log("DirectSound の終了処理は正常に終了しました\n");
    return 0;
}

void InstallSoundHooks() {
    LibraryHooks& h = Hooks();
    // Set directly, so the hook's caller can get the 0 or -1; the endSound wrapper below drops its
    // result.
    h.initSound = InitDirectSound;
    h.endSound = [] { EndDirectSound(); };
    h.endMusic = [] { EndMusicPlayback(); };
    h.streamSoundStep = [] { ProcessStreamSounds(); };
    h.midiStateStep = [] { UpdateMidiPlayState(); };
    h.midiEndNotice = [] { HandleMidiEndNotify(); };
}

}  // namespace vorn
