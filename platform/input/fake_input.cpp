/*
 * Plays the part of input devices from plain fields: the scripting calls set keys, buttons and
 * pads, and the InputSystem calls read them back. Each method takes the one mutex, so a test
 * thread may script while another reads. Reads do not ask whether Start was called; starts, stops
 * and accepted rumbles are recorded for Snapshot.
 */
#include "platform/input/fake_input.h"

namespace vorn::input {

void FakeInputSystem::FailNextStart() {
    std::lock_guard<std::mutex> lock(mutex_);
    failStart_ = true;
}

void FakeInputSystem::SetKey(int code, bool down) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (code < 0 || code >= kKeyCount) return;
    keys_[size_t(code)] = down ? 0x80 : 0;
    // Raised even when the key already held this value; it stays up until TakeKeyboardNotice
    // clears it.
    keyNotice_ = true;
}

void FakeInputSystem::ReleaseAllKeys() {
    std::lock_guard<std::mutex> lock(mutex_);
    keys_.fill(0);
    keyNotice_ = true;
}

void FakeInputSystem::SetMouseButtons(int bits) {
    std::lock_guard<std::mutex> lock(mutex_);
    mouse_ = bits;
}

int FakeInputSystem::PlugPad(const PadNames& names, bool canRumble) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (int i = 0; i < kMaxPads; ++i) {
        Pad& p = pads_[size_t(i)];
        if (p.present) continue;
        // The whole entry is replaced, so state left by an earlier pad, or set while the slot was
        // empty, is gone: plug first, then call SetPad.
        p = Pad{true, canRumble, names, PadState{}};
        // slots_ only grows. With pads in 0 and 1, unplugging 0 leaves it at 2, and the next pad
        // takes slot 0 again.
        if (slots_ < i + 1) slots_ = i + 1;
        return i;
    }
    return -1;
}

void FakeInputSystem::UnplugPad(int slot) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (slot >= 0 && slot < kMaxPads) pads_[size_t(slot)].present = false;
}

void FakeInputSystem::SetPad(int slot, const PadState& state) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (slot >= 0 && slot < kMaxPads) pads_[size_t(slot)].state = state;
}

FakeInputSystem::State FakeInputSystem::Snapshot() {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_;
}

bool FakeInputSystem::Start() {
    std::lock_guard<std::mutex> lock(mutex_);
    // The failure serves one call and is not counted in starts.
    if (failStart_) {
        failStart_ = false;
        return false;
    }
    state_.started = true;
    ++state_.starts;
    return true;
}

void FakeInputSystem::Stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    // A Stop without a running Start is not counted, while a repeated Start is.
    if (!state_.started) return;
    state_.started = false;
    ++state_.stops;
}

void FakeInputSystem::ReadKeys(std::array<uint8_t, kKeyCount>* out) {
    std::lock_guard<std::mutex> lock(mutex_);
    *out = keys_;
}

bool FakeInputSystem::TakeKeyboardNotice() {
    std::lock_guard<std::mutex> lock(mutex_);
    bool n = keyNotice_;
    keyNotice_ = false;
    return n;
}

int FakeInputSystem::MouseButtons() {
    std::lock_guard<std::mutex> lock(mutex_);
    return mouse_;
}

int FakeInputSystem::PadSlots() {
    std::lock_guard<std::mutex> lock(mutex_);
    return slots_;
}

bool FakeInputSystem::ReadPad(int slot, PadState* out) {
    std::lock_guard<std::mutex> lock(mutex_);
    // An empty or out-of-range slot leaves *out untouched.
    if (slot < 0 || slot >= kMaxPads || !pads_[size_t(slot)].present) return false;
    *out = pads_[size_t(slot)].state;
    return true;
}

bool FakeInputSystem::GetPadNames(int slot, PadNames* out) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (slot < 0 || slot >= kMaxPads || !pads_[size_t(slot)].present) return false;
    *out = pads_[size_t(slot)].names;
    return true;
}

bool FakeInputSystem::Rumble(int slot, int strength, int ms) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (slot < 0 || slot >= kMaxPads) return false;
    const Pad& p = pads_[size_t(slot)];
    // A refused call leaves no record, so rumbles holds just the accepted ones, in order.
    if (!p.present || !p.canRumble) return false;
    state_.rumbles.push_back({slot, strength, ms});
    return true;
}

}  // namespace vorn::input
