/*
 * Translates variable and string numbers into reads and writes of engine state. A read picks its
 * set of values first, the given slot or the main interpreter's, and then one switch finds the
 * field or asks a service. A write goes through SetValueField, which handles the indices that only
 * change a stored value; what is left either stops at the slot or acts on the running game through
 * sound, mouse, camera and frame skip. Reads of an unlisted index give -1 or an empty string, and
 * such writes are ignored.
 */
#include "game/core/system_variables.h"

#include <algorithm>
#include <ctime>

#include "game/core/game_services.h"
#include "game/core/game_ini.h"
#include "game/core/input_devices.h"
#include "game/core/input_state.h"
#include "game/core/key_config.h"
#include "game/core/processing_location.h"
#include "game/core/run_values.h"
#include "game/core/main_interpreter.h"
#include "game/core/system_state.h"

namespace vorn {
namespace {

int32_t Clamp(int64_t v, int64_t low, int64_t high) {
    // The lower limit first, so a range upside down takes the upper one.
    if (v < low) v = low;
    // With limits 0 and -160, a value of 50 passes the lower test and ends at -160; std::clamp may
    // not be called with limits in that order.
    if (v > high) v = high;
    // The limits themselves can lie outside int32, so the result is brought into range before it
    // is narrowed.
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Reads the clock anew on each call, so an hour and a minute fetched by two calls can fall on
// either side of a change.
int32_t TimeField(int index) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    switch (index) {
        // std::tm counts years from 1900 and months from 0, hence the two offsets.
        case 77: return local.tm_year + 1900;
        case 78: return local.tm_mon + 1;
        case 79: return local.tm_mday;
        case 80: return local.tm_hour;
        case 81: return local.tm_min;
        default: return local.tm_sec;
    }
}

// 32 div the tile size; a broken tile size counts as 32.
int32_t TileFactor() { return TileSize > 0 ? 32 / TileSize : 1; }

// Scales the volume of the playing entry: 80 at 50 percent starts a change to 40. The product is
// formed in 64 bits and limited to int32, not to 100.
void StartVolumeChange(int kind, int32_t percent) {
    SoundServices& sound = *Services().sound;
    const int64_t volume = int64_t(sound.PlayingEntryVolume(kind)) * percent / 100;
    sound.StartVolumeChange(kind, Clamp(volume, INT32_MIN, INT32_MAX));
}

// The speed is stored before anything else, so it is kept even when nothing is loaded to apply it
// to. Kind 0 has a branch of its own for MIDI, which takes a tempo in place of a frequency.
void SetSpeed(int kind, int32_t value) {
    SoundServices& sound = *Services().sound;
    sound.StoreSpeed(kind, value);
    if (kind == 0 && sound.CurrentBgmIsMidi()) {
        // 100 is the neutral point, where both formulas give 0. Above it the change is halved,
        // below it doubled: 150 gives 25, 50 gives -100.
        sound.SetMidiTempo(value >= 100 ? (value - 100) / 2 : Clamp(2 * int64_t(value) - 200, INT32_MIN, INT32_MAX));
        return;
    }
    // Without a positive loaded frequency there is nothing to scale. Otherwise 44100 at speed 150
    // becomes 66150.
    const int32_t loaded = sound.LoadedFrequency(kind);
    if (loaded <= 0) return;
    // 0 plays at the recorded rate; a rate the sound cannot take is refused
    // there, and a product past int32 must stay refused, not wrap.
    sound.SetFrequency(kind, Clamp(int64_t(loaded) * value / 100, INT32_MIN, INT32_MAX));
}

}  // namespace

DownloadProgress& CurrentDownload() {
    static DownloadProgress progress;
    return progress;
}

namespace {
// The mode last put into effect by SetFrameSkipMode. Writing a mode into a save slot leaves it
// alone.
int32_t appliedFrameSkip = 0;

// The mode, clamped, and its speed into a set of values; the mode applied.
int32_t StoreFrameSkipMode(MainInterpreterValues& values, int32_t mode) {
    static constexpr float kSpeeds[3] = {1.0f, 0.5f, 0.34f};
    // Limited before it indexes the table, so a mode of 5 counts as 2 and gives speed 0.34.
    const int32_t m = std::clamp(mode, 0, 2);
    values.gameSpeed = kSpeeds[m];
    values.frameSkipMode = m;
    return m;
}

}  // namespace

// Keeps three places in step: the main interpreter's values, FrameSkip and the applied mode. All
// receive the limited mode, not the argument.
void SetFrameSkipMode(int32_t mode) {
    const int32_t m = StoreFrameSkipMode(MainInterpreter(), mode);
    FrameSkip = m;
    appliedFrameSkip = m;
}

int32_t FrameSkipModeApplied() { return appliedFrameSkip; }

// Indices that name a service, the input state, the download or the system state answer from the
// running game even when a slot is given.
int32_t GetSystemVariable(int32_t index, MainInterpreterValues* slot) {
    const MainInterpreterValues& m = slot ? *slot : MainInterpreter().values();
    SystemState& sys = System();
    MapServices& map = *Services().map;
    switch (index) {
        case 0: return m.sv0;
        case 1: return m.messageWindowX;
        case 2: return m.messageWindowY;
        case 3: return m.choiceWindowX;
        case 4: return m.choiceWindowY;
        case 5: return m.messageLayout[0];
        case 6: return m.messageLayout[1];
        case 7: return m.choiceSetting4;
        case 8: return m.fontSize;
        case 9: return m.messageSettings[0];
        // 10 and 11 are crossed against the array order. SetValueField crosses them the same way,
        // so a write reads back under its own index.
        case 10: return m.messageSettings[2];
        case 11: return m.messageSettings[1];
        case 12: return sys.messageWindowShown;
        // A slot's state runs no event.
        case 13: return !slot && MainInterpreter().IsInterpreterRunning() ? 1 : 0;
        case 15: return m.keyRepeat.delay;
        case 16: return m.keyRepeat.interval;
        case 17: case 18: case 19: return m.choiceSettings[size_t(index - 17)];
        case 20: return sys.choiceResult;
        case 21: return m.textSetting;
        case 22: return m.choiceDrawing;
        // Once a map change is requested, the destination is reported, although the current map
        // may still be the old one.
        case 23: return sys.mapChangeRequest ? sys.pendingMap : map.CurrentMapNumber();
        case 24: return m.sv24;
        case 25: return m.sv25;
        case 28: return m.frameCounter;
        case 29: return m.playSeconds;
        case 30: return m.millisecondsIntoSecond;
        case 31: return m.framesRunPerSecond;
        case 32: return m.framesDrawnPerSecond;
        case 33: return m.frameSkipMode;
        case 35: return map.HeroMoving() ? 1 : 0;
        case 36: return m.partyValue;
        case 37: return m.sv37;
        case 39: return m.textInputResult;
        case 40: return m.textInputBox[0];
        case 41: return m.textInputBox[1];
        case 43: return CurrentDownload().received;
        case 44: return CurrentDownload().length;
        case 45: return CurrentDownload().speed;
        case 46: return CurrentDownload().elapsed;
        case 47: return CurrentDownload().remaining;
        case 48: return CurrentDownload().status;
        // Both groups pass positions 0 to 2 and differ only in the flag; the writes and
        // GetSystemString split them alike.
        case 52: case 53: case 54: return GetKeyConfig(index - 52, true, m.keyConfig);
        case 55: case 56: case 57: return GetKeyConfig(index - 55, false, m.keyConfig);
        case 59: return m.keyInputValues[0];
        case 60: return m.keyInputValues[1];
        case 61: case 62: case 63: case 64: case 65: return m.fogSettings[size_t(index - 61)];
        case 66: case 67: case 68: return m.parallaxSettings[size_t(index - 66)];
        case 71: return CurrentInputState().mouseX;
        case 72: return CurrentInputState().mouseY;
        case 73: return m.windowSetting;
        case 74: return Services().platform->MouseVisible() ? 1 : 0;
        case 77: case 78: case 79: case 80: case 81: case 82: return TimeField(index);
        case 84: return TileSize != 16 ? 1 : 0;
        case 85: return SoftModeFlag == 1 ? 1 : 0;
        case 87: case 88: case 89: case 90: case 91: return m.userValues[size_t(index - 87)];
        case 95: return Services().sound->CurrentVolume(0);
        case 96: return Services().sound->CurrentSpeed(0);
        case 97: return Services().sound->CurrentVolume(1);
        case 98: return Services().sound->CurrentSpeed(1);
        case 100: case 101: case 102: return m.volumes[size_t(index - 100)];
        // The camera counts four units to one of this variable's. The write multiplies by 4, so a
        // stored 400 reads as 100.
        case 104: return map.CameraX() / 4;
        case 105: return map.CameraY() / 4;
        // Also the answer for index 14, which can be written but not read; a field that holds -1
        // looks the same to the caller.
        default: return -1;
    }
}

namespace {

// The writes that change the values alone; false for the other indices.
bool SetValueField(MainInterpreterValues& m, int32_t index, int32_t value) {
    // Keeps the low 16 bits as a signed number, so 40000 is stored as -25536 and 65536 as 0.
    const int16_t low16 = int16_t(uint16_t(uint32_t(value)));
    switch (index) {
        case 0: m.sv0 = value; return true;
        case 1: m.messageWindowX = value; return true;
        case 2: m.messageWindowY = value; return true;
        case 3: m.choiceWindowX = value; return true;
        case 4: m.choiceWindowY = value; return true;
        case 5: m.messageLayout[0] = low16; return true;
        case 6: m.messageLayout[1] = low16; return true;
        case 7: m.choiceSetting4 = value; return true;
        case 8: m.fontSize = value; return true;
        case 9: m.messageSettings[0] = value; return true;
        case 10: m.messageSettings[2] = value; return true;
        case 11: m.messageSettings[1] = value; return true;
        // Only the low byte is kept: 256 is stored as 0.
        case 14: m.choiceOption = uint8_t(uint32_t(value)); return true;
        // Neither the delay nor the interval can be set below 1 here; 0 and negative values become
        // 1.
        case 15: m.keyRepeat.delay = std::max(value, 1); return true;
        case 16: m.keyRepeat.interval = std::max(value, 1); return true;
        case 17: case 18: case 19: m.choiceSettings[size_t(index - 17)] = value; return true;
        case 21: m.textSetting = value; return true;
        case 22: m.choiceDrawing = std::clamp(value, 0, 3); return true;
        case 25: m.sv25 = value; return true;
        case 28: m.frameCounter = value; return true;
        case 29: m.playSeconds = value; return true;
        case 30: m.millisecondsIntoSecond = value; return true;
        case 36: m.partyValue = low16; return true;
        case 37: m.sv37 = low16; return true;
        case 40: m.textInputBox[0] = low16; return true;
        case 41: m.textInputBox[1] = low16; return true;
        case 52: case 53: case 54: SetKeyConfig(value, index - 52, true, m.keyConfig); return true;
        case 55: case 56: case 57: SetKeyConfig(value, index - 55, false, m.keyConfig); return true;
        case 59: m.keyInputValues[0] = value; return true;
        case 60: m.keyInputValues[1] = value; return true;
        case 61: case 62: case 63: case 64: case 65: m.fogSettings[size_t(index - 61)] = value; return true;
        case 66: case 67: case 68: m.parallaxSettings[size_t(index - 66)] = value; return true;
        case 73: m.windowSetting = value; return true;
        case 87: case 88: case 89: case 90: case 91: m.userValues[size_t(index - 87)] = value; return true;
        // Stored as given, with no lower limit. 100 and 101 are left to SetSystemVariable because
        // they also start a volume change.
        case 102: m.volumes[2] = value; return true;
        default: return false;
    }
}

}  // namespace

// SetValueField runs first and treats a slot and the live values alike. An index it refuses needs
// more than a stored value, and from there the two cases part.
void SetSystemVariable(int32_t index, int32_t value, MainInterpreterValues* slot) {
    MainInterpreterValues& m = slot ? *slot : MainInterpreter().values();
    if (SetValueField(m, index, value)) return;
    if (slot) {
        // A slot keeps the values these set; what they start in the running
        // game does not happen.
        if (index == 33) StoreFrameSkipMode(*slot, value);
        // The same lower limit as in the running game, but no volume change is started.
        if (index == 100 || index == 101) slot->volumes[size_t(index - 100)] = std::max(value, 0);
        return;
    }
    MapServices& map = *Services().map;
    switch (index) {
        case 33: SetFrameSkipMode(value); return;
        case 71: case 72: {
            PlatformServices& platform = *Services().platform;
            // Goes from the variable's coordinates to window ones. With 16-pixel tiles the factor
            // is 2, so at a window rate of 1.5 an x of 100 becomes 300.
            const double r = platform.WindowSizeExtendRate() * TileFactor();
            InputState& input = CurrentInputState();
            if (index == 71) {
                // The previous position is set too, so the jump does not show up as a difference
                // between the two.
                input.mouseX = input.previousMouseX = value;
            } else {
                input.mouseY = input.previousMouseY = value;
            }
            platform.SetMousePoint(int(r * input.mouseX), int(r * input.mouseY));
            return;
        }
        // Only exactly 1 shows the mouse; 2 hides it just as 0 does.
        case 74: Services().platform->SetMouseVisible(value == 1); return;
        // The value is a share of the stored volume, which stays unchanged: 80 with a stored 50
        // starts a change to 40.
        case 95: Services().sound->StartVolumeChange(0, Clamp(int64_t(value) * m.volumes[0] / 100, INT32_MIN, INT32_MAX)); return;
        case 97: Services().sound->StartVolumeChange(1, Clamp(int64_t(value) * m.volumes[1] / 100, INT32_MIN, INT32_MAX)); return;
        case 96: SetSpeed(0, value); return;
        case 98: SetSpeed(1, value); return;
        case 100: case 101:
            // Stored first, because the next call takes its percentage from the stored, limited
            // number.
            m.volumes[size_t(index - 100)] = std::max(value, 0);
            StartVolumeChange(index - 100, m.volumes[size_t(index - 100)]);
            return;
        case 104: {
            // 64-bit operands keep the limits below from overflowing on the way to Clamp.
            const int64_t ts = TileSize, w = map.MapWidth();
            // A looping map lets the camera run about half a 20-tile view past either edge. With
            // 32-pixel tiles and 40 columns that is -319 to 960, against 0 to 640 without looping.
            // A map of 15 columns without looping has an upper limit of -160, which wins over the
            // 0.
            const int32_t x = map.LoopsHorizontally() ? Clamp(value, 1 - 10 * ts, (w - 10) * ts)
                                                      : Clamp(value, 0, (w - 20) * ts);
            // Multiplied as unsigned so that a large value wraps instead of overflowing a signed
            // number. The other axis is passed back as it stands.
            map.SetCamera(int32_t(uint32_t(x) * 4u), map.CameraY());
            return;
        }
        case 105: {
            const int64_t ts = TileSize, h = map.MapHeight();
            // The vertical half view is 7.5 tiles, hence the floating-point arithmetic. With
            // 32-pixel tiles and 30 rows the range is -241 to 721 when looping, and 0 to 481
            // otherwise.
            const int32_t y = map.LoopsVertically()
                                  ? Clamp(value, int64_t(-7.5 * double(ts)) - 1, int64_t((double(h) - 7.5) * double(ts) + 1.0))
                                  : Clamp(value, 0, (h - 15) * ts + 1);
            map.SetCamera(map.CameraX(), int32_t(uint32_t(y) * 4u));
            return;
        }
        default: return;
    }
}

std::string GetSystemString(int32_t index, const MainInterpreterValues* slot) {
    const MainInterpreterValues& m = slot ? *slot : MainInterpreter().values();
    switch (index) {
        case 1: case 2: case 3: return GetKeyConfigText(index - 1, true, m.keyConfig);
        case 4: case 5: case 6: return GetKeyConfigText(index - 4, false, m.keyConfig);
        case 10: return Services().map->CharacterGraphic(kHeroId);
        // Indices 11 to 15 become character numbers -3 to -7; the write uses the same formula.
        case 11: case 12: case 13: case 14: case 15: return Services().map->CharacterGraphic(-3 - (index - 11));
        case 20: return Proxy;
        case 21: return ProxyPort;
        // Comes from the running game even when a slot is given.
        case 25: return System().lastMessageText;
        case 26: return m.systemString1;
        case 27: return m.systemString2;
        default: return {};
    }
}

std::string SetSystemString(int32_t index, const std::string& text, MainInterpreterValues* slot) {
    MainInterpreterValues& m = slot ? *slot : MainInterpreter().values();
    // Only 26 and 27 live in the values; the other writes would reach the running game, so with a
    // slot they are dropped.
    if (slot && index != 26 && index != 27) return {};
    switch (index) {
        case 10: Services().map->SetCharacterGraphic(kHeroId, text); break;
        case 11: case 12: case 13: case 14: case 15: Services().map->SetCharacterGraphic(-3 - (index - 11), text); break;
        case 20: Proxy = text; break;
        case 21: ProxyPort = text; break;
        case 26: m.systemString1 = text; break;
        case 27: m.systemString2 = text; break;
        // The key texts (1 to 6) and the last message (25) can be read but not written, and end
        // here.
        default: break;
    }
    return {};
}

}  // namespace vorn
