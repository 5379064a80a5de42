// The input stand-in: keyboard, mouse buttons and up to eight pads. Keys are
// named by DirectInput key codes (0..255) whatever the source; pads report
// the joystick state record the library reads. The real backend is SDL2
// (keyboard and mouse from the window's events, pads through the game
// controller and joystick interfaces, vibration through rumble); tests
// install FakeInputSystem and script it frame by frame.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vorn::input {

// DirectInput key codes the library and the game name.
inline constexpr int kKeyEscape = 0x01;
inline constexpr int kKeyBack = 0x0E;
inline constexpr int kKeyTab = 0x0F;
inline constexpr int kKeyQ = 0x10;
inline constexpr int kKeyW = 0x11;
inline constexpr int kKeyReturn = 0x1C;
inline constexpr int kKeyLControl = 0x1D;
inline constexpr int kKeyA = 0x1E;
inline constexpr int kKeyS = 0x1F;
inline constexpr int kKeyD = 0x20;
inline constexpr int kKeyLShift = 0x2A;
inline constexpr int kKeyZ = 0x2C;
inline constexpr int kKeyX = 0x2D;
inline constexpr int kKeyC = 0x2E;
inline constexpr int kKeySpace = 0x39;
inline constexpr int kKeyCapital = 0x3A;  // Caps Lock
inline constexpr int kKeyF10 = 0x44;
inline constexpr int kKeyNumpad8 = 0x48;
inline constexpr int kKeyNumpad4 = 0x4B;
inline constexpr int kKeyNumpad6 = 0x4D;
inline constexpr int kKeyNumpad2 = 0x50;
inline constexpr int kKeyKana = 0x70;
inline constexpr int kKeyKanji = 0x94;
inline constexpr int kKeyUp = 0xC8;
inline constexpr int kKeyLeft = 0xCB;
inline constexpr int kKeyRight = 0xCD;
inline constexpr int kKeyDown = 0xD0;
inline constexpr int kKeyCount = 256;

// The DirectInput key code of a key (an SDL scancode, which is the USB HID
// usage id), or 0 for a key without one. Keys are read as on a Japanese
// keyboard: the key beside P reads as AT, the one beside L's neighbour as
// COLON, and so on.
int KeyCodeFromScancode(int scancode);

inline constexpr int kMaxPads = 8;
inline constexpr int kPadButtons = 32;
inline constexpr uint32_t kPovCentred = 0xFFFFFFFFu;

// Raw pad state as the device reports it. Axes run -32768..32767 (up and
// left negative); points of view are hundredths of degrees clockwise from
// up, kPovCentred when let go; buttons are 0x80 while down.
struct PadState {
    int32_t x = 0, y = 0, z = 0, rx = 0, ry = 0, rz = 0;
    std::array<int32_t, 2> sliders{};
    std::array<uint32_t, 4> pov{kPovCentred, kPovCentred, kPovCentred, kPovCentred};
    std::array<uint8_t, kPadButtons> buttons{};
    bool operator==(const PadState&) const = default;
};

// A hat's SDL direction bits (1 up, 2 right, 4 down, 8 left) as a point of
// view value.
uint32_t PovFromHat(int hatBits);

struct PadNames {
    std::string instance;  // this device
    std::string product;   // its kind
};

class InputSystem {
  public:
    virtual ~InputSystem() = default;

    // Makes the keyboard, mouse and pads readable. False when the keyboard
    // or mouse cannot be had.
    virtual bool Start() = 0;
    virtual void Stop() = 0;

    // 256 key states by key code, bit 7 set while down.
    virtual void ReadKeys(std::array<uint8_t, kKeyCount>* out) = 0;
    // True once keys changed since the last call (the keyboard's notice).
    virtual bool TakeKeyboardNotice() = 0;
    // Bit n while mouse button n is down (0 left, 1 right, 2 middle, 3 and 4
    // the side buttons).
    virtual int MouseButtons() = 0;

    // Pads sit in slots 0..kMaxPads-1; a pad plugged in takes the first free
    // slot and keeps it until pulled out. PadSlots() is one past the highest
    // slot ever used while started.
    virtual int PadSlots() = 0;
    // False when no pad sits in the slot (the state is left as it was).
    virtual bool ReadPad(int slot, PadState* out) = 0;
    virtual bool GetPadNames(int slot, PadNames* out) = 0;
    // Vibration at strength 0..10000 (0 stops) for ms milliseconds (-1: until
    // stopped). False when the pad cannot vibrate.
    virtual bool Rumble(int slot, int strength, int ms) = 0;
};

// The input system everyone uses: SDL unless a test installed another.
InputSystem& Current();
// Installs an input system (nullptr: back to SDL). The caller keeps it alive
// while installed.
void Install(InputSystem* system);

class ScopedInputSystem {
  public:
    explicit ScopedInputSystem(InputSystem& s) { Install(&s); }
    ~ScopedInputSystem() { Install(nullptr); }
    ScopedInputSystem(const ScopedInputSystem&) = delete;
    ScopedInputSystem& operator=(const ScopedInputSystem&) = delete;
};

}  // namespace vorn::input
