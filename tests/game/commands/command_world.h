// Recording doubles of the map, sound and platform seams the commands of
// 130 to 180 call, installed with fresh run-wide state for a test's life.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/event_interpreter.h"
#include "game/core/game_services.h"
#include "tests/support/interpreter_doubles.h"
#include "tests/support/quiet_services.h"

namespace vorn::test {

// "name a,b,c" for every call, in order.
using CallLog = std::vector<std::string>;
std::string Call(const char* name, std::initializer_list<int32_t> args);

// Each command that acts on the map leaves one entry in `calls`, so a test can check both the
// arguments and the order of calls.
class CommandMap : public FakeMap {
public:
    CallLog calls;
    // The answer HeroFacing gives; a test may change it before it runs a command. Reading it
    // leaves no entry in `calls`.
    int32_t heroFacing = 8;
    void PlaceCharacter(int32_t id, int32_t x, int32_t y) override { calls.push_back(Call("Place", {id, x, y})); }
    int32_t HeroFacing() const override { return heroFacing; }
    void StartEraseEvent(int32_t id, int32_t frames) override { calls.push_back(Call("Erase", {id, frames})); }
    void StartScreenTone(int32_t r, int32_t g, int32_t b, int32_t f) override {
        calls.push_back(Call("Tone", {r, g, b, f}));
    }
    void StartScreenFlash(int32_t r, int32_t g, int32_t b, int32_t f) override {
        calls.push_back(Call("Flash", {r, g, b, f}));
    }
    void SetTransitionGraphic(int32_t graphic, int32_t frames, int32_t wait) override {
        calls.push_back(Call("Transition", {graphic, frames, wait}));
    }
    void StartMapScroll(int32_t dx, int32_t dy, int32_t speed) override {
        calls.push_back(Call("Scroll", {dx, dy, speed}));
    }
    void StartMapShake(int32_t a, int32_t s, int32_t channel, int32_t frames) override {
        calls.push_back(Call("Shake", {a, s, channel, frames}));
    }
    // Without arguments the entry is the bare name, just as Call gives for an empty list.
    void StopMapShake() override { calls.push_back("StopShake"); }
    void StartMapZoom(int32_t x, int32_t y, int32_t percent, int32_t frames) override {
        calls.push_back(Call("Zoom", {x, y, percent, frames}));
    }
    void SetCharacterEffect(int32_t id, int32_t packed, int32_t frames) override {
        calls.push_back(Call("Effect", {id, packed, frames}));
    }
    void SetCharacterShake(int32_t id, int32_t ax, int32_t ay, int32_t count, int32_t period) override {
        calls.push_back(Call("CharacterShake", {id, ax, ay, count, period}));
    }
};

// Keeps a log of its own, so the order between a sound call and a map call can't be read from the
// logs.
class CommandSound : public vorn::test::QuietSound {
public:
    CallLog calls;
    void PlayGameSound(int kind, int32_t id, int32_t fade, int32_t start) override {
        calls.push_back(Call("Play", {kind, id, fade, start}));
    }
    void LoadSoundEntry(int kind, int32_t id) override { calls.push_back(Call("Load", {kind, id})); }
    bool UnloadSoundEntry(int kind, int32_t id) override {
        calls.push_back(Call("Unload", {kind, id}));
        // Reports success whatever the kind and number, so a handler under test sees each unload
        // succeed.
        return true;
    }
};

class CommandPlatform : public FakePlatform {
public:
    CallLog calls;
    void CopyDrawScreen(int x1, int y1, int x2, int y2, int graph) override {
        calls.push_back(Call("Copy", {x1, y1, x2, y2, graph}));
    }
};

// Base for command tests. A derived fixture's constructor runs after this one and can add more
// handlers; its destructor runs before this one, while the doubles are still installed.
class CommandTest : public ::testing::Test {
protected:
    CommandTest();
    ~CommandTest() override;

    // An interpreter dispatching one command with these arguments.
    EventInterpreter With(std::vector<int32_t> arguments);
    // Runs frames until the interpreter is idle, at most `frames`.
    static int RunUntilIdle(EventInterpreter& it, int frames);

    // These refer to the doubles held by Services(), which the destructor resets. They are bound
    // once, so a test that replaced a service would leave its reference pointing at the old
    // double.
    CommandMap& map;
    CommandSound& sound;
    CommandPlatform& platform;
};

// Variable n (V(n)) and its value.
int32_t ReadV(int32_t n);
// Takes the plain number n and adds the variable base itself; passing an ID already made with V(n)
// would add the base twice.
void WriteV(int32_t n, int32_t value);

}  // namespace vorn::test
