/*
 * Keeps the key and pad assignments of three actions and turns them into codes and names. Each
 * entry point goes through Slot, which picks the field for an action and device, so setting and
 * reading agree on where a value lives. Keyboard values are stored as codes, pad values as bit
 * masks, so pad codes are converted on the way in and searched for on the way out.
 */
#include "game/core/key_config.h"

#include <array>
#include <utility>

#include "game/core/base_utils.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

// Being a template, this gives a writable pointer for a mutable config and a pointer to const for
// a const one. The null case is cast to that same type because the auto return type must match in
// each branch.
template <typename Config>
auto* Slot(int action, bool keyboard, Config& config) {
    switch (action) {
        case kActionDecision:
            return keyboard ? &config.decisionKey : &config.decisionPad;
        case kActionCancel:
            return keyboard ? &config.cancelKey : &config.cancelPad;
        case kActionSub:
            return keyboard ? &config.subKey : &config.subPad;
        default:
            return static_cast<decltype(&config.subKey)>(nullptr);
    }
}

struct KeyNameEntry {
    int scan;
    const char* name;  // UTF-8
};

// Keyed by the bare scan code, without the 100 that stored key codes carry.
constexpr KeyNameEntry kKeyNames[] = {
    {1, "ESC"},      {2, "1"},          {3, "2"},       {4, "3"},        {5, "4"},
    {6, "5"},        {7, "6"},          {8, "7"},       {9, "8"},        {10, "9"},
    {11, "0"},       {12, "-"},         {14, "BS"},     {15, "TAB"},     {16, "Q"},
    {17, "W"},       {18, "E"},         {19, "R"},      {20, "T"},       {21, "Y"},
    {22, "U"},       {23, "I"},         {24, "O"},      {25, "P"},       {26, "["},
    {27, "]"},       {28, "Enter"},     {29, "左Ctrl"}, {30, "A"},       {31, "S"},
    {32, "D"},       {33, "F"},         {34, "G"},      {35, "H"},       {36, "J"},
    {37, "K"},       {38, "L"},         {39, "；"},     {42, "左Shift"}, {43, "\\"},
    {44, "Z"},       {45, "X"},         {46, "C"},      {47, "V"},       {48, "B"},
    {49, "N"},       {50, "M"},         {51, "，"},     {52, "."},       {53, "/"},
    {54, "右Shift"}, {56, "左Alt"},     {57, "SPACE"},  {58, "Caps"},    {59, "F1"},
    {60, "F2"},      {61, "F3"},        {62, "F4"},     {63, "F5"},      {64, "F6"},
    {65, "F7"},      {66, "F8"},        {67, "F9"},     {68, "F10"},     {70, "Scroll"},
    {87, "F11"},     {88, "F12"},       {125, "\\"},    {144, "^"},      {145, "@"},
    {146, "："},     {157, "右Ctrl"},   {184, "右Alt"}, {197, "Pause"},  {199, "HOME"},
    {200, "↑"},      {201, "PageUp"},   {203, "←"},     {205, "→"},      {207, "END"},
    {208, "↓"},      {209, "PageDown"}, {211, "DEL"},
};

}  // namespace

int32_t PadMaskOfCode(int code) {
    // Code 301 gives 0x10, 303 gives 0x40 and 315 gives 0x40000.
    if (code >= 301 && code <= 315) return 0x10 << (code - 301);
    return code;
}

void SetKeyConfig(int code, int action, bool keyboard, KeyConfig& config) {
    int32_t* own = Slot(action, keyboard, config);
    // Pad codes are stored as masks; no range test is made.
    if (!own) return;
    const int32_t value = keyboard ? code : PadMaskOfCode(code);
    for (int other = kActionDecision; other <= kActionSub; ++other) {
        int32_t* slot = Slot(other, keyboard, config);
        // The old value must be handed over before own is overwritten. With the defaults, giving
        // decision the code 0x91 moves 0x90 to cancel, so the two swap.
        if (other != action && *slot == value) *slot = *own;
    }
    *own = value;
}

int GetKeyConfig(int action, bool keyboard, const KeyConfig& config) {
    const int32_t* slot = Slot(action, keyboard, config);
    if (!slot) return 0;
    if (keyboard) return *slot;
    // The comparison is for equality, so a mask with two bits, such as 0x30, matches no button and
    // gives 0.
    for (int button = 0; button < 15; ++button)
        if (*slot == (0x10 << button)) return 301 + button;
    return 0;
}

std::string GetKeyConfigText(int action, bool keyboard, const KeyConfig& config) {
    const int code = GetKeyConfig(action, keyboard, config);
    // The range keeps the scan code within 0..255; the default 0x90 is 144, so scan code 44, named
    // "Z".
    if (keyboard) return code >= 100 && code <= 355 ? GetKeyName(code - 100) : std::string();
    if (code < 301) return {};
    return text::Sjis("ボタン") + IntToText(code - 300);
}

std::string GetKeyName(int scanCode) {
    for (const KeyNameEntry& entry : kKeyNames)
        if (entry.scan == scanCode) return text::Sjis(entry.name);
    return {};
}

}  // namespace vorn
