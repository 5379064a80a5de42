// Start-up and end of the sound device, and the library's slots for them.
#include "media/base/hooks.h"
#include "media/base/log.h"
#include "media/sound/midi_handles.h"
#include "media/sound/sound_play.h"
#include "platform/text/text.h"

namespace vorn {

namespace {

void Log(const char* utf8) { LogAdd(text::Sjis(utf8)); }

const char* Ok(bool yes) { return yes ? "OK" : "NO"; }

void ReportDevice(const audio::DeviceCaps& caps) {
    Log("DirectSound デバイスを列挙します\n");
    LogTabAdd();
    LogFmtAdd(text::Sjis("モジュール名:%15s  ドライバ記述:%s "), caps.driver.c_str(), "vorn mixer");
    LogFmtAdd(text::Sjis("最大サンプリングレート:%.2fKHz 最小サンプリングレート:%.2fKHz "),
              audio::kMaxFrequency / 1000.0, audio::kMinFrequency / 1000.0);
    Log("利用可能サンプリング精度\n");
    LogFmtAdd(text::Sjis(" プライマリ １６bit = %s  ８bit = %s "), Ok(caps.bits == 16), Ok(caps.bits == 8));
    LogFmtAdd(text::Sjis(" セカンダリ １６bit = %s  ８bit = %s \n"), "OK", "OK");
    Log("利用可能チャンネル\n");
    LogFmtAdd(text::Sjis(" プライマリ MONO = %s  STEREO = %s "), Ok(caps.channels == 1), Ok(caps.channels == 2));
    LogFmtAdd(text::Sjis(" セカンダリ MONO = %s  STEREO = %s \n"), "OK", "OK");
    LogTabSub();
}

}  // namespace

int InitDirectSound() {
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
    const audio::DeviceCaps caps = device->Caps();
    if (StartSoundDevice(std::move(device)) != 0) return -1;
    ReportDevice(caps);
    Log("DirectSound の初期化は正常に終了しました\n");
    DeleteAllSoundsBody(0);
    return 0;
}

int EndDirectSound() {
    if (!GetSoundState().device) return -1;
    DeleteAllSoundsBody(0);
    DeleteAllMidiBody();
    EndSoundDevice();
    Log("DirectSound の終了処理は正常に終了しました\n");
    return 0;
}

void InstallSoundHooks() {
    LibraryHooks& h = Hooks();
    h.initSound = InitDirectSound;
    h.endSound = [] { EndDirectSound(); };
    h.endMusic = [] { EndMusicPlayback(); };
    h.streamSoundStep = [] { ProcessStreamSounds(); };
    h.midiStateStep = [] { UpdateMidiPlayState(); };
    h.midiEndNotice = [] { HandleMidiEndNotify(); };
}

}  // namespace vorn
