// The SDL backend's pads, on SDL's virtual joysticks: no device and no
// display needed.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>

#include "platform/input/sdl_input.h"

namespace vorn::input {
namespace {

// Starts at -1, which no Uint16 strength can equal, so a callback that never ran can't pass for a
// rumble of 0.
std::atomic<int> lastRumble{-1};

// Stands in for a pad's motor and keeps the first of the two strengths. Returning 0 tells SDL that
// the rumble worked.
int SDLCALL RecordRumble(void*, Uint16 low, Uint16) {
    lastRumble = low;
    return 0;
}

// Runs each test between Start and Stop of the one shared input system. The tests expect their
// first pad in slot 0, so no slot may carry over from an earlier test.
class SdlPads : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(pads.Start()); }
    void TearDown() override {
        // The test's own handles are closed while the backend is still running, before Stop.
        for (SDL_Joystick* j : opened) SDL_JoystickClose(j);
        pads.Stop();
    }

    // Attaches a virtual pad and opens a handle to set its inputs through.
    SDL_Joystick* Attach(SDL_JoystickType type, int axes, int buttons, int hats, const char* name,
                         bool rumble) {
        SDL_VirtualJoystickDesc d;
        // Zeroing leaves every callback null, so a pad attached without rumble offers SDL no way
        // to rumble.
        SDL_zero(d);
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = Uint16(type);
        d.naxes = Uint16(axes);
        d.nbuttons = Uint16(buttons);
        d.nhats = Uint16(hats);
        d.name = name;
        if (rumble) d.Rumble = RecordRumble;
        // This is a device index, which can shift as pads come and go; Detach therefore looks the
        // pad up by its instance ID.
        int index = SDL_JoystickAttachVirtualEx(&d);
        EXPECT_GE(index, 0) << SDL_GetError();
        SDL_Joystick* j = SDL_JoystickOpen(index);
        EXPECT_NE(j, nullptr) << SDL_GetError();
        opened.push_back(j);
        return j;
    }
    // The handle stays in opened and is closed in TearDown, after its device has gone.
    static void Detach(SDL_Joystick* j) {
        SDL_JoystickID id = SDL_JoystickInstanceID(j);
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }

    InputSystem& pads = SdlSystem();
    std::vector<SDL_Joystick*> opened;
};

TEST_F(SdlPads, ControllerAxesButtonsAndDirectionPad) {
    SDL_Joystick* j = Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                             SDL_CONTROLLER_BUTTON_MAX, 0, "virtual pad", true);
    ASSERT_EQ(pads.PadSlots(), 1);
    PadNames names;
    ASSERT_TRUE(pads.GetPadNames(0, &names));
    EXPECT_EQ(names.instance, "virtual pad");

    // SDL applies virtual inputs at its next joystick update. The test makes none itself, so it
    // relies on ReadPad to see the new values.
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTY, 12000);
    // Small deflections must arrive unchanged, with no dead zone: 300 in z and -300 in rz.
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_RIGHTX, 300);
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_RIGHTY, -300);
    SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 1);
    SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_START, 1);
    PadState s;
    ASSERT_TRUE(pads.ReadPad(0, &s));
    EXPECT_EQ(s.x, -32768);
    EXPECT_EQ(s.y, 12000);
    EXPECT_EQ(s.z, 300);
    EXPECT_EQ(s.rz, -300);
    EXPECT_EQ(s.pov[0], kPovCentred);
    // A, B, X, Y, the shoulders, Back, Start: the numbers such pads have.
    for (int b = 0; b < kPadButtons; ++b)
        EXPECT_EQ(s.buttons[size_t(b)], (b == 0 || b == 4 || b == 7) ? 0x80 : 0) << b;

    // Only the horizontal axis is centred again. The vertical one still holds 12000, yet y must
    // read -32768, so the direction pad wins over the stick.
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTX, 0);
    SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
    SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1);
    ASSERT_TRUE(pads.ReadPad(0, &s));
    EXPECT_EQ(s.pov[0], 4500u);
    EXPECT_EQ(s.x, 32767) << "the direction pad steers too";
    EXPECT_EQ(s.y, -32768);

    // Strength runs up to 10000, which must reach the motor as 0xFFFF; 0 turns it off.
    EXPECT_TRUE(pads.Rumble(0, 10000, 100));
    EXPECT_EQ(lastRumble.load(), 0xFFFF);
    EXPECT_TRUE(pads.Rumble(0, 0, 0));
    EXPECT_EQ(lastRumble.load(), 0);
}

TEST_F(SdlPads, PlainJoystickAxesHatsAndButtons) {
    // The unknown type keeps SDL from treating this as a game controller, so axes and buttons are
    // read by their plain numbers.
    SDL_Joystick* j = Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 8, 40, 2, "stick", false);
    ASSERT_EQ(pads.PadSlots(), 1);
    // Each axis gets a value of its own, 1000 for axis 0 up to 8000 for axis 7, so a swapped pair
    // would show.
    for (int a = 0; a < 8; ++a) SDL_JoystickSetVirtualAxis(j, a, Sint16(1000 * (a + 1)));
    // Only the second hat moves, which shows that the two aren't mixed up: pov[0] stays centred
    // and pov[1] reads 9000.
    SDL_JoystickSetVirtualHat(j, 1, SDL_HAT_RIGHT);
    SDL_JoystickSetVirtualButton(j, 31, 1);
    SDL_JoystickSetVirtualButton(j, 35, 1);
    PadState s;
    ASSERT_TRUE(pads.ReadPad(0, &s));
    EXPECT_EQ(s.x, 1000);
    EXPECT_EQ(s.y, 2000);
    EXPECT_EQ(s.z, 3000);
    EXPECT_EQ(s.rx, 4000);
    EXPECT_EQ(s.ry, 5000);
    EXPECT_EQ(s.rz, 6000);
    EXPECT_EQ(s.sliders[0], 7000);
    EXPECT_EQ(s.sliders[1], 8000);
    EXPECT_EQ(s.pov[0], kPovCentred);
    EXPECT_EQ(s.pov[1], 9000u);
    EXPECT_EQ(s.buttons[31], 0x80);
    EXPECT_FALSE(pads.Rumble(0, 5000, 10)) << "no motor";
}

TEST_F(SdlPads, PadsComeAndGo) {
    SDL_Joystick* a = Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 4, 0, "a", false);
    Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 4, 0, "b", false);
    ASSERT_EQ(pads.PadSlots(), 2);
    // Slot 0 empties but b must stay in slot 1, since callers address pads by slot number.
    Detach(a);
    PadState s;
    EXPECT_FALSE(pads.ReadPad(0, &s));
    EXPECT_TRUE(pads.ReadPad(1, &s));
    EXPECT_EQ(pads.PadSlots(), 2) << "slots stay counted";
    Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 4, 0, "c", false);
    PadNames names;
    ASSERT_TRUE(pads.GetPadNames(0, &names));
    EXPECT_EQ(names.instance, "c") << "the first free slot";
    // Slot numbers just outside the range are refused rather than used as an index.
    EXPECT_FALSE(pads.ReadPad(-1, &s));
    EXPECT_FALSE(pads.ReadPad(kMaxPads, &s));
    EXPECT_FALSE(pads.Rumble(kMaxPads, 1, 1));
}

}  // namespace
}  // namespace vorn::input
