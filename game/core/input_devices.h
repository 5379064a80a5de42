// What the game's input poll reads of the devices, through the media
// library. Tests install scripted devices instead.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "game/core/key_config.h"

namespace vorn {

using KeyBuffer = std::array<uint8_t, 256>;  // 1 for each scan code down

class InputDevices {
  public:
    virtual ~InputDevices() = default;
    virtual bool Active() = 0;
    virtual void ReadKeys(KeyBuffer& keys) = 0;
    // Pad 1 combined with the keyboard (cursor keys as directions): bits 8 up,
    // 1 down, 2 left, 4 right.
    virtual int PadAndKeys() = 0;
    // Pad 1 alone: direction and button bits.
    virtual int Pad() = 0;
    // The cursor in draw-screen coordinates.
    virtual void MousePoint(int& x, int& y) = 0;
    // Bits 1 left, 2 right, 4 middle.
    virtual int MouseButtons() = 0;
    // Notches since the last call.
    virtual int MouseWheel() = 0;
    virtual double WindowRate() = 0;
};

// The devices of the media library, the default.
std::unique_ptr<InputDevices> MakeMediaInputDevices();

// The installed devices; installing none puts the media library's back.
InputDevices& CurrentInputDevices();
std::unique_ptr<InputDevices> SetInputDevices(std::unique_ptr<InputDevices> devices);

// What the poll and the error box read of the main interpreter state: the
// key records and the font size (system variable 8). The interpreter
// installs the source (the program refuses to start without it); tests that
// install none read the defaults.
struct MainStateSettings {
    KeyConfig keys;
    KeyRepeat repeat;
    int fontSize = 16;
};
using MainStateSettingsSource = std::function<MainStateSettings()>;
MainStateSettingsSource SetMainStateSettingsSource(MainStateSettingsSource source);
bool MainStateSettingsSourceInstalled();
MainStateSettings CurrentMainStateSettings();

}  // namespace vorn
