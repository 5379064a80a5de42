/*
 * Reads keys, pads and mouse from the platform input system and turns them into the codes and bit
 * masks the game sees. All state sits in one InputState. The reading bodies first pass through
 * Ready, which starts input on first use, and then refresh the keyboard or pad data they need,
 * normally at most once per millisecond. Rumble runs apart from this: requests are stored per pad,
 * ApplyJoypadEffects sends changes to the device, and UpdateJoypadEffects, run at every message
 * step, ends those whose time is up.
 */
#include "media/input/input.h"

#include <algorithm>
#include <string>

#include "media/base/log.h"
#include "media/system/window.h"
#include "platform/clock/clock.h"
#include "platform/input/input.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

constexpr int kDefaultDeadZone = 2500;
constexpr int kIdlePower = 10000;

// One pad slot. effectRequest and effectPower say what is wanted, constantOn and periodicOn what
// was last sent to the device; ApplyJoypadEffects acts on the difference. Both must therefore
// change together with a Rumble call.
struct PadRecord {
    bool present = false;
    JoypadState state;
    int64_t lastUpdate = -1;
    int effectRequest = 0;
    int effectPower = kIdlePower;
    int effectTimeLimit = -1;
    int effectElapsed = 0;
    bool constantOn = false;
    bool periodicOn = false;
    std::string instanceName, productName;
    // A fraction of the half range: 0.25 becomes 2500 ten-thousandths, so an axis reads 0 up to a
    // raw value of 8191.
    double deadZone = 0.25;
};

struct InputState {
    int noDevices = 0;  // kept by a start-up, cleared at the end
    int started = 0;    // 0 none, 1 started, -1 started without devices
    int64_t lastKeyboardRead = -1;
    std::array<uint8_t, 256> keys{};
    int keyException[2] = {0, 0};
    int padCount = 0;
    std::array<PadRecord, kPadCount> pads{};
    // Up to four key codes for each input bit, -1 for an empty place. It has no initial value
    // here; SetDefaultKeyMap fills it at start-up.
    int keyMap[kPadCount][kPadInputs][kPadKeysPerInput];
    int64_t lastEffectStep = -1;
};

InputState& S() {
    // Never freed, so the state can still be used while static objects are being destroyed at
    // exit.
    static InputState* s = new InputState;
    return *s;
}

input::InputSystem& I() {
    return input::Current();
}

void SetDefaultKeyMap() {
    InputState& s = S();
    for (auto& pad : s.keyMap)
        for (auto& in : pad)
            for (int& k : in) k = -1;
    // Pad 1: down, left, right, up, then Z X C A S D Q W ESCAPE SPACE.
    static const int kDefaults[][2] = {{0x50, 0xD0}, {0x4B, 0xCB}, {0x4D, 0xCD}, {0x48, 0xC8},
                                       {0x2C, -1},   {0x2D, -1},   {0x2E, -1},   {0x1E, -1},
                                       {0x1F, -1},   {0x20, -1},   {0x10, -1},   {0x11, -1},
                                       {0x01, -1},   {0x39, -1}};
    // The row number is the input bit: row 0 presses 0x1 (down), and row 4, the Z key, presses
    // 0x10, the same bit as the pad's button 0.
    for (size_t i = 0; i < std::size(kDefaults); ++i) {
        s.keyMap[0][i][0] = kDefaults[i][0];
        s.keyMap[0][i][1] = kDefaults[i][1];
    }
}

// Pads that came since the last look are logged and counted; pads that went
// read as let go.
void RefreshPads() {
    InputState& s = S();
    int slots = std::clamp(I().PadSlots(), 0, kPadCount);
    for (int i = 0; i < slots; ++i) {
        PadRecord& p = s.pads[size_t(i)];
        input::PadNames names;
        bool present = I().GetPadNames(i, &names);
        if (present && !p.present) {
            Log("入力装置を見つけました\n");
            LogFmtAdd(text::Sjis("デバイスの登録名:%s"), names.instance.c_str());
            LogFmtAdd(text::Sjis("デバイスの製品登録名:%s"), names.product.c_str());
            // A pad that comes back starts from a new record, so an old rumble request, its on
            // flags and the last axis values do not carry over.
            PadRecord fresh;
            fresh.present = true;
            fresh.instanceName = names.instance;
            fresh.productName = names.product;
            p = fresh;
            Log("ジョイパッドの追加は正常に終了しました\n");
        } else if (!present && p.present) {
            p.present = false;
            p.state = JoypadState{};
        }
    }
    // The count does not shrink when a pad is pulled out, so the other pads keep their numbers and
    // the missing one reads as no input.
    s.padCount = std::max(s.padCount, slots);
}

void InitJoypads() {
    Log("ジョイパッドの初期化... \n");
    RefreshPads();
    Log("ジョイパッドの初期化は正常に終了しました\n");
}

// What every body does first; returns true when the body goes on, else
// *result holds the start-up's answer.
bool Ready(int* result) {
    WaitWhileInactive();
    if (S().started != 0) return true;
    *result = GetQuitFlag() ? 0 : InitDirectInput();
    // The call that starts input ends here with the start-up's 0, not with a reading; the next
    // call is the first to look at the devices.
    return false;
}

int DeadZoneOf(const PadRecord& p) {
    return int(p.deadZone * 10000.0);
}

// Codes of 0 and below never count as down, so the -1 of an empty key map place can be passed in
// unchecked.
bool KeyDown(int code) {
    return code > 0 && code < 256 && (S().keys[size_t(code)] & 0x80) != 0;
}

}  // namespace

// Rescales what lies beyond the dead zone, so the output rises from 0 without a jump and still
// reaches 1000. With deadZone 2500 the zone ends at 8191, and raw 20000 gives 11809 * 1000 / 24576
// = 480. Raw -32768 is limited to magnitude 32767, and a full dead zone returns 0 before the
// division by zero.
int ScalePadAxis(int32_t raw, int deadZone) {
    int64_t mag = std::min<int64_t>(raw < 0 ? -int64_t(raw) : raw, 32767);
    int64_t dz = 32767 * int64_t(std::clamp(deadZone, 0, 10000)) / 10000;
    if (mag <= dz || dz >= 32767) return 0;
    int64_t v = (mag - dz) * 1000 / (32767 - dz);
    return int(raw < 0 ? -v : v);
}

int InitDirectInput() {
    InputState& s = S();
    if (s.started != 0) return 0;
    int kept = s.noDevices;
    s.started = 0;
    s.lastKeyboardRead = -1;
    s.keys.fill(0);
    s.keyException[0] = s.keyException[1] = 0;
    s.padCount = 0;
    s.pads = {};
    s.lastEffectStep = -1;
    s.noDevices = kept;
    if (!s.noDevices) {
        Log("DirectInput関係初期化処理\n");
        if (I().Start()) {
            Log("初期化成功\n");
            ForceForegroundWindow(0);
            ProcessMessageBody();
            InitJoypads();
            Log("マウスデバイスの初期化... ");
            Log("キーボードデバイスの初期化... ");
            Log("DirectInput 関連の初期化は正常に終了しました\n");
            s.started = 1;
        } else {
            Log("初期化に失敗。\n");
            // Falls through to the block below, which starts input in the mode without devices.
            s.noDevices = 1;
        }
    }
    if (s.noDevices) {
        // The keyboard and mouse still read through the window's events.
        Log("DirectInput を使用しません。\n");
        I().Start();
        RefreshPads();
        LogFmtAdd(text::Sjis("パッドの数は %d 個です\n"), s.padCount);
        // Set whatever Start returned, so Ready counts input as started and does not repeat the
        // start-up on every call.
        s.started = -1;
        Log("入力関連の初期化をしました\n");
    }
    // Runs at each start in both modes, so keys assigned by the game are lost once input has been
    // ended and started again.
    SetDefaultKeyMap();
    return 0;
}

int EndDirectInput() {
    InputState& s = S();
    if (s.started == 0) return 0;
    if (s.started == -1) {
        Log("入力関連の終了処理... 完了\n");
    } else {
        Log("DirectInput 関連の終了処理... 完了\n");
    }
    for (int i = 0; i < kPadCount; ++i) {
        PadRecord& p = s.pads[size_t(i)];
        // Must come before the record is reset, which clears the flags tested here, and before
        // Stop.
        if (p.constantOn || p.periodicOn) I().Rumble(i, 0, 0);
        p = PadRecord{};
    }
    I().Stop();
    s.started = 0;
    s.padCount = 0;
    // Devices may be back for the next start; trying them again is cheap.
    s.noDevices = 0;
    return 0;
}

int UpdateKeyboardState() {
    InputState& s = S();
    int64_t now = clock::NowMilliseconds();
    bool notice = I().TakeKeyboardNotice();
    // Within one millisecond the stored keys are reused, unless a keyboard notice is waiting.
    if (now == s.lastKeyboardRead && !notice) return 0;
    // The old keys and read time stay as they are, so the next call tries again.
    if (ProcessMessageBody() == -1) return 0;
    I().ReadKeys(&s.keys);
    // Events the step just pumped are in this read already.
    I().TakeKeyboardNotice();
    s.lastKeyboardRead = now;
    return 1;
}

int UpdateJoypadState(int pad) {
    InputState& s = S();
    if (pad < 0 || pad >= kPadCount) return -1;
    PadRecord& p = s.pads[size_t(pad)];
    int64_t now = clock::NowMilliseconds();
    if (now == p.lastUpdate) return 0;
    // Stamped before the read, so a failed read is not repeated within the same millisecond
    // either.
    p.lastUpdate = now;
    input::PadState raw;
    if (!I().ReadPad(pad, &raw)) {
        // A pad pulled out must not stay held in its last position.
        p.state = JoypadState{};
        return 0;
    }
    int dz = DeadZoneOf(p);
    JoypadState& j = p.state;
    j.x = ScalePadAxis(raw.x, dz);
    j.y = ScalePadAxis(raw.y, dz);
    j.z = ScalePadAxis(raw.z, dz);
    j.rz = ScalePadAxis(raw.rz, dz);
    j.rx = raw.rx;
    j.ry = raw.ry;
    j.sliders = raw.sliders;
    j.pov = raw.pov;
    j.buttons = raw.buttons;
    return 0;
}

int GetHitKeyStateAllBody(char* buffer) {
    int r = 0;
    if (!Ready(&r)) return r;
    if (!buffer) return -1;
    UpdateKeyboardState();
    for (int i = 0; i < 256; ++i) buffer[i] = KeyDown(i) ? 1 : 0;
    return 0;
}

int CheckHitKeyBody(int keyCode) {
    if (keyCode < 0 || keyCode > 255) return -1;
    int r = 0;
    if (!Ready(&r)) return r;
    UpdateKeyboardState();
    return KeyDown(keyCode) ? 1 : 0;
}

int GetJoypadInputStateBody(int inputType) {
    int r = 0;
    if (!Ready(&r)) return r;
    InputState& s = S();
    bool keyboard = (inputType & kPadKeyboardBit) != 0;
    // Pad 1 becomes 0, and a bare 0x1000 becomes -1, meaning no pad. The subtraction is done in 64
    // bits because the lowest int would overflow.
    int64_t wide = int64_t(inputType & ~kPadKeyboardBit) - 1;
    RefreshPads();
    int count = s.padCount;
    if (count > 0 && (wide < -1 || wide >= count) && !keyboard) return 0;
    // Only eight pads have key maps.
    if (wide < -1 || wide >= kPadCount) return 0;
    int pad = int(wide);
    int result = 0;
    if (pad != -1 && pad < count) {
        UpdateJoypadState(pad);
        const JoypadState& j = s.pads[size_t(pad)].state;
        if (j.x < 0) result |= 0x2;
        if (j.x > 0) result |= 0x4;
        if (j.y < 0) result |= 0x8;
        if (j.y > 0) result |= 0x1;
        // Buttons 0 to 23 fill bits 4 to 27. With the stick left and button 0 down, the result is
        // 0x2 + 0x10 = 0x12.
        for (int k = 0; k < 24; ++k)
            if (j.buttons[size_t(k)] & 0x80) result |= 0x10 << k;
    }
    if (keyboard) {
        UpdateKeyboardState();
        // 0x1000 without a pad number uses the key map of pad 1.
        int m = pad == -1 ? 0 : pad;
        for (int in = 0; in < kPadInputs; ++in)
            for (int k : s.keyMap[m][in])
                if (KeyDown(k)) {
                    // One key is enough to press the input. Input 31 sets the sign bit, so a valid
                    // result can be negative.
                    result |= int(1u << in);
                    break;
                }
    }
    return result;
}

int SetJoypadInputToKeyInputBody(int inputType, int input, int key1, int key2, int key3,
                                 int key4) {
    int64_t pad = int64_t(inputType & ~kPadKeyboardBit) - 1;
    if (pad < 0 || pad >= kPadCount || input < 0 || input >= kPadInputs) return -1;
    int keys[] = {key1, key2, key3, key4};
    for (int k : keys)
        if (k < -1 || k > 255) return -1;
    int r = 0;
    // Unlike the other bodies, this one goes on after a start-up that returned 0. The assignment
    // has to follow Ready, since the start-up writes the default map over all pads.
    if (!Ready(&r)) {
        if (r != 0) return r;
    }
    std::copy(std::begin(keys), std::end(keys), S().keyMap[pad][input]);
    return 0;
}

int GetMouseInputBody() {
    int r = 0;
    if (!Ready(&r)) return r;
    return I().MouseButtons() & 0xFF;
}

// Looks at keys, then pads, then the mouse, and stops at the first hit; among several keys the
// lowest code wins.
int CheckHitKeyAllBody(int flags) {
    int r = 0;
    if (!Ready(&r)) return r;
    InputState& s = S();
    if (flags & 1) {
        UpdateKeyboardState();
        for (int i = 0; i < 256; ++i) {
            // The lock keys stay down on some keyboards.
            if (i == input::kKeyCapital || i == input::kKeyKana || i == input::kKeyKanji) continue;
            if (KeyDown(i)) return i;
        }
        // F10 is also reported from a flag that SetKeyStateExceptionFlag sets, apart from the key
        // table.
        if (s.keyException[0]) return input::kKeyF10;
    }
    if (flags & 2) {
        RefreshPads();
        // Pad numbers start at 1 here. Without kPadKeyboardBit the key maps are left out, so a
        // mapped key is not taken for a pad button.
        for (int i = 1; i <= s.padCount; ++i)
            if (GetJoypadInputStateBody(i) != 0) return -1;
    }
    if ((flags & 4) && GetMouseInputBody() != 0) return -1;
    return 0;
}

void SetInputCooperation(int /*active*/) {
    // The devices read in the background; a fresh read follows activation.
    S().lastKeyboardRead = -1;
}

// Calls Rumble only when the wanted state differs from the one last sent. An inactive application
// counts as wanting none, but the request stays stored, so a later call after activation starts
// the rumble again.
void ApplyJoypadEffects() {
    InputState& s = S();
    if (s.started == 0) return;
    bool active = GetActiveFlagBody() != 0;
    for (int i = 0; i < kPadCount; ++i) {
        PadRecord& p = s.pads[size_t(i)];
        bool constant = active && p.effectRequest == 1;
        bool periodic = constant && p.effectPower > 5000;
        if (constant == p.constantOn && periodic == p.periodicOn) continue;
        // One rumble stands for both effects: on at the power while either runs.
        I().Rumble(i, constant ? p.effectPower : 0, -1);
        p.constantOn = constant;
        p.periodicOn = periodic;
    }
}

void StopJoypadEffect(int pad) {
    if (pad < 0 || pad >= kPadCount) return;
    PadRecord& p = S().pads[size_t(pad)];
    p.effectRequest = 0;
    p.effectPower = kIdlePower;
    ApplyJoypadEffects();
}

int SetJoypadEffect(int pad, int power, int timeMs) {
    if (pad < 0 || pad >= kPadCount || power < 0 || power > 10000) return -1;
    PadRecord& p = S().pads[size_t(pad)];
    if (power == 0) {
        StopJoypadEffect(pad);
        return 0;
    }
    p.effectRequest = 1;
    p.effectPower = power;
    // Any negative time means no limit. A time of 0 is a limit too, and the next
    // UpdateJoypadEffects ends the rumble.
    p.effectTimeLimit = timeMs < 0 ? -1 : timeMs;
    p.effectElapsed = 0;
    // A new power must reach the device even while it already runs.
    if (p.constantOn) {
        p.constantOn = false;
        p.periodicOn = false;
    }
    ApplyJoypadEffects();
    return 0;
}

void UpdateJoypadEffects() {
    InputState& s = S();
    int64_t now = clock::NowMilliseconds();
    int64_t step = s.lastEffectStep < 0 ? 0 : now - s.lastEffectStep;
    s.lastEffectStep = now;
    for (int i = 0; i < kPadCount; ++i) {
        PadRecord& p = s.pads[size_t(i)];
        if (p.effectRequest != 1 || p.effectTimeLimit < 0) continue;
        // With a limit of 100 and steps of 40 ms, the elapsed time goes 40, 80, 120 and the third
        // step stops the rumble. The 64-bit sum and the cap keep a long pause from overflowing the
        // int.
        p.effectElapsed = int(std::min<int64_t>(int64_t(p.effectElapsed) + step, 1 << 30));
        if (p.effectElapsed >= p.effectTimeLimit) StopJoypadEffect(i);
    }
}

void SetKeyStateExceptionFlag(int index, int flag) {
    if (index == 0 || index == 1) S().keyException[index] = flag ? 1 : 0;
}

int InputStartState() {
    return S().started;
}

int GetPadCount() {
    return S().padCount;
}

JoypadState GetJoypadStateRecord(int pad) {
    if (pad < 0 || pad >= kPadCount) return {};
    return S().pads[size_t(pad)].state;
}

}  // namespace vorn
