// The SDL2 backend of the input stand-in. Keys and mouse buttons follow the
// events the window thread pumps (so pushed events count as typed ones);
// pads are opened and closed as SDL sees them come and go.
#include "platform/input/sdl_input.h"

#include <SDL.h>

#include <algorithm>
#include <mutex>

#include "platform/text/text.h"
#include "platform/window/window.h"

namespace vorn::input {

// Only the low four bits count. Neighbouring directions give the diagonal between them, so up and
// right (1 | 2 = 3) yield 4500. No bits, or opposite ones such as up with down (5), match no case
// and read as centred.
uint32_t PovFromHat(int hatBits) {
    switch (hatBits & 0x0F) {
        case SDL_HAT_UP:
            return 0;
        case SDL_HAT_RIGHTUP:
            return 4500;
        case SDL_HAT_RIGHT:
            return 9000;
        case SDL_HAT_RIGHTDOWN:
            return 13500;
        case SDL_HAT_DOWN:
            return 18000;
        case SDL_HAT_LEFTDOWN:
            return 22500;
        case SDL_HAT_LEFT:
            return 27000;
        case SDL_HAT_LEFTUP:
            return 31500;
        default:
            return kPovCentred;
    }
}

namespace {

// Game-controller buttons in the order pads of this kind number them.
constexpr SDL_GameControllerButton kButtonOrder[] = {
    SDL_CONTROLLER_BUTTON_A,          SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,          SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_BACK,       SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_LEFTSTICK,  SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    SDL_CONTROLLER_BUTTON_GUIDE,      SDL_CONTROLLER_BUTTON_MISC1,
    SDL_CONTROLLER_BUTTON_PADDLE1,    SDL_CONTROLLER_BUTTON_PADDLE2,
    SDL_CONTROLLER_BUTTON_PADDLE3,    SDL_CONTROLLER_BUTTON_PADDLE4,
    SDL_CONTROLLER_BUTTON_TOUCHPAD,
};

// Declared ahead of the class because Start() hands it to the window code, while its body needs
// Sdl(), which needs the complete class.
void Observe(const void* event);

// Keyboard and mouse state is pushed in by OnEvent(), while pad state is polled from SDL when a
// caller asks for it. Every public method and OnEvent() takes mutex_, so a reader sees whole
// updates even when events arrive on another thread. The private helpers take no lock and expect
// the caller to hold it where they touch members.
class SdlInputSystem : public InputSystem {
  public:
    // A second call while started changes nothing, so held keys and open pads survive it. A failed
    // pad subsystem only leaves padsReady_ false, and the result is still true.
    bool Start() override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (started_) return true;
        started_ = true;
        keys_.fill(0);
        mouse_ = 0;
        // Without pads the keyboard and mouse still work.
        padsReady_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
        // Numbering starts afresh: Stop() emptied the pad table, so the high-water mark must not
        // carry over from an earlier run.
        slots_ = 0;
        window::SetSdlEventObserver(Observe);
        return true;
    }

    void Stop() override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!started_) return;
        window::SetSdlEventObserver(nullptr);
        // Pads are closed before the subsystem goes down, because their SDL handles must not be
        // used after it.
        for (Pad& p : pads_) ClosePad(&p);
        if (padsReady_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        padsReady_ = false;
        // SDL as a whole is shut down only once no subsystem remains initialised, so other users
        // of SDL in the process keep theirs.
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
        started_ = false;
    }

    void ReadKeys(std::array<uint8_t, kKeyCount>* out) override {
        std::lock_guard<std::mutex> lock(mutex_);
        *out = keys_;
    }

    // Reading clears the flag, so several changes between two calls give a single notice.
    // ReadKeys() leaves the flag alone.
    bool TakeKeyboardNotice() override {
        std::lock_guard<std::mutex> lock(mutex_);
        bool n = notice_;
        notice_ = false;
        return n;
    }

    int MouseButtons() override {
        std::lock_guard<std::mutex> lock(mutex_);
        return mouse_;
    }

    // Pads are opened here too, so a newly plugged pad is counted at once. The count does not
    // shrink when a pad is pulled out, so callers must expect empty slots below it.
    int PadSlots() override {
        std::lock_guard<std::mutex> lock(mutex_);
        RefreshPads();
        return slots_;
    }

    // The refresh both updates the axes and buttons and drops pulled-out pads, so it has to come
    // before the slot is examined. Pads SDL has a mapping for are read through it, and others by
    // their raw axis and button numbers.
    bool ReadPad(int slot, PadState* out) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (slot < 0 || slot >= kMaxPads) return false;
        RefreshPads();
        Pad& p = pads_[size_t(slot)];
        if (!p.joystick) return false;
        *out = p.controller ? ControllerState(p.controller) : JoystickState(p.joystick);
        return true;
    }

    bool GetPadNames(int slot, PadNames* out) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (slot < 0 || slot >= kMaxPads) return false;
        RefreshPads();
        Pad& p = pads_[size_t(slot)];
        if (!p.joystick) return false;
        // SDL may return null for a pad without a name, which is replaced before conversion. SDL
        // gives one name for a pad, so instance and product receive the same text.
        const char* name = p.controller ? SDL_GameControllerName(p.controller)
                                        : SDL_JoystickName(p.joystick);
        out->instance = text::Utf8ToCp932Dropping(name ? name : "");
        out->product = out->instance;
        return true;
    }

    // Works on the slot table as the last refresh left it: a pad that no PadSlots(), ReadPad() or
    // GetPadNames() call has opened yet gives false.
    bool Rumble(int slot, int strength, int ms) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (slot < 0 || slot >= kMaxPads) return false;
        Pad& p = pads_[size_t(slot)];
        if (!p.joystick || !SDL_JoystickHasRumble(p.joystick)) return false;
        // Scales 0..10000 to SDL's 0..65535, rounding down: 5000 becomes 32767. Clamping first
        // keeps the product at or below 655,350,000, within int, and the result within 16 bits.
        // Both motors get the same level.
        auto level = Uint16(std::clamp(strength, 0, 10000) * 0xFFFF / 10000);
        // SDL bounds a rumble's length; "until stopped" is renewed by the caller.
        Uint32 length = ms < 0 ? 0xFFFFu : Uint32(ms);
        return SDL_JoystickRumble(p.joystick, level, level, length) == 0;
    }

    // Events that arrive before Start() or after Stop() are dropped.
    void OnEvent(const SDL_Event& e) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!started_) return;
        switch (e.type) {
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                int code = KeyCodeFromScancode(e.key.keysym.scancode);
                // Code 0 means the key has no DirectInput code, so it must neither mark entry 0 as
                // down nor raise the notice.
                if (code == 0) break;
                keys_[size_t(code)] = e.type == SDL_KEYDOWN ? 0x80 : 0;
                // Key repeats arrive as further SDL_KEYDOWN events, so a held key raises the
                // notice again although its state stays 0x80.
                notice_ = true;
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                int bit = MouseBit(e.button.button);
                if (bit == 0) break;
                if (e.type == SDL_MOUSEBUTTONDOWN) {
                    mouse_ |= bit;
                } else {
                    mouse_ &= ~bit;
                }
                break;
            }
            case SDL_WINDOWEVENT:
                // Keys let go while another window has the focus never come back up.
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    keys_.fill(0);
                    mouse_ = 0;
                    notice_ = true;
                }
                break;
            default:
                break;
        }
    }

  private:
    // An empty slot has a null joystick and id -1. The joystick pointer is set for mapped and
    // unmapped pads alike, so it alone tells whether the slot is taken.
    struct Pad {
        SDL_Joystick* joystick = nullptr;  // owned through controller when that is set
        SDL_GameController* controller = nullptr;
        SDL_JoystickID id = -1;
    };

    // SDL numbers the middle button 2 and the right one 3, so the bit cannot be had by shifting
    // with the SDL number. Unknown buttons give 0, which OnEvent() ignores.
    static int MouseBit(int sdlButton) {
        switch (sdlButton) {
            case SDL_BUTTON_LEFT:
                return 1;
            case SDL_BUTTON_RIGHT:
                return 2;
            case SDL_BUTTON_MIDDLE:
                return 4;
            case SDL_BUTTON_X1:
                return 8;
            case SDL_BUTTON_X2:
                return 16;
            default:
                return 0;
        }
    }

    // Closing the controller also closes the joystick under it, so only one of the two may be
    // closed. The slot is then reset to empty, which makes a second call harmless.
    static void ClosePad(Pad* p) {
        if (p->controller) {
            SDL_GameControllerClose(p->controller);
        } else if (p->joystick) {
            SDL_JoystickClose(p->joystick);
        }
        *p = Pad{};
    }

    // Pulled-out pads free their slots; new ones take the first free slot.
    void RefreshPads() {
        if (!padsReady_) return;
        // Brings SDL's view of the devices up to date first, as the attached checks and the later
        // axis and button reads rely on it.
        SDL_JoystickUpdate();
        for (Pad& p : pads_)
            if (p.joystick && !SDL_JoystickGetAttached(p.joystick)) ClosePad(&p);
        int n = SDL_NumJoysticks();
        for (int i = 0; i < n; ++i) {
            SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
            // A negative id is an SDL error. It would also equal the -1 of empty slots in the
            // search below.
            if (id < 0) continue;
            if (std::any_of(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.id == id; }))
                continue;
            auto free = std::find_if(pads_.begin(), pads_.end(),
                                     [](const Pad& p) { return p.joystick == nullptr; });
            // With all eight slots taken, further pads wait; a later refresh picks them up once a
            // slot is free.
            if (free == pads_.end()) break;
            Pad p;
            if (SDL_IsGameController(i)) {
                p.controller = SDL_GameControllerOpen(i);
                if (p.controller) p.joystick = SDL_GameControllerGetJoystick(p.controller);
            } else {
                p.joystick = SDL_JoystickOpen(i);
            }
            // A pad that cannot be opened takes no slot and is tried again on the next refresh.
            if (!p.joystick) continue;
            p.id = id;
            *free = p;
            // The mark is one past the slot index and only grows: filling slot 2 makes it at least
            // 3.
            slots_ = std::max(slots_, int(free - pads_.begin()) + 1);
        }
    }

    static PadState ControllerState(SDL_GameController* c) {
        PadState s;
        auto axis = [&](SDL_GameControllerAxis a) { return int32_t(SDL_GameControllerGetAxis(c, a)); };
        auto down = [&](SDL_GameControllerButton b) { return SDL_GameControllerGetButton(c, b) != 0; };
        s.x = axis(SDL_CONTROLLER_AXIS_LEFTX);
        s.y = axis(SDL_CONTROLLER_AXIS_LEFTY);
        // The right stick is reported on z and rz, not on rx and ry, which stay 0 for mapped pads.
        s.z = axis(SDL_CONTROLLER_AXIS_RIGHTX);
        s.rz = axis(SDL_CONTROLLER_AXIS_RIGHTY);
        s.sliders = {axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT), axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT)};
        int hat = (down(SDL_CONTROLLER_BUTTON_DPAD_UP) ? SDL_HAT_UP : 0) |
                  (down(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) ? SDL_HAT_RIGHT : 0) |
                  (down(SDL_CONTROLLER_BUTTON_DPAD_DOWN) ? SDL_HAT_DOWN : 0) |
                  (down(SDL_CONTROLLER_BUTTON_DPAD_LEFT) ? SDL_HAT_LEFT : 0);
        s.pov[0] = PovFromHat(hat);
        // The direction pad also steers, as on pads that report it as the stick.
        if (hat & SDL_HAT_LEFT) s.x = -32768;
        // Applied after the stick was read, so the direction pad overrides it at full deflection.
        // Should left and right both be down, right wins here although the point of view reads
        // centred.
        if (hat & SDL_HAT_RIGHT) s.x = 32767;
        if (hat & SDL_HAT_UP) s.y = -32768;
        if (hat & SDL_HAT_DOWN) s.y = 32767;
        size_t k = 0;
        for (SDL_GameControllerButton b : kButtonOrder) s.buttons[k++] = down(b) ? 0x80 : 0;
        return s;
    }

    static PadState JoystickState(SDL_Joystick* j) {
        PadState s;
        // Raw axes fill the fields in this order, so axis 3 lands in rx and axis 6 in the first
        // slider. Axes past the eighth are ignored, and fields without an axis stay 0.
        int32_t* axes[] = {&s.x, &s.y, &s.z, &s.rx, &s.ry, &s.rz, &s.sliders[0], &s.sliders[1]};
        int na = std::min(SDL_JoystickNumAxes(j), 8);
        for (int i = 0; i < na; ++i) *axes[i] = SDL_JoystickGetAxis(j, i);
        int nh = std::min(SDL_JoystickNumHats(j), 4);
        for (int i = 0; i < nh; ++i) s.pov[size_t(i)] = PovFromHat(SDL_JoystickGetHat(j, i));
        int nb = std::min(SDL_JoystickNumButtons(j), kPadButtons);
        for (int i = 0; i < nb; ++i) s.buttons[size_t(i)] = SDL_JoystickGetButton(j, i) ? 0x80 : 0;
        return s;
    }

    std::mutex mutex_;
    bool started_ = false;
    bool padsReady_ = false;
    std::array<uint8_t, kKeyCount> keys_{};
    bool notice_ = false;
    int mouse_ = 0;
    std::array<Pad, kMaxPads> pads_{};
    int slots_ = 0;
};

// Created on first use and never deleted, so it outlives static destructors that may still reach
// it.
SdlInputSystem& Sdl() {
    static SdlInputSystem* s = new SdlInputSystem;
    return *s;
}

void Observe(const void* event) {
    Sdl().OnEvent(*static_cast<const SDL_Event*>(event));
}

}  // namespace

InputSystem& SdlSystem() {
    return Sdl();
}

}  // namespace vorn::input
