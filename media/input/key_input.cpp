/*
 * Collects typed bytes in a shared ring and edits them into the text of the one active handle.
 * PutKeyInputChar fills the ring from typing and from finished input-method text, and
 * ProcessKeyInput empties it, sending control codes to EditKey and characters to TypeChar.
 * Handles, ring, colours and input-method state share one object, so InitKeyInput has to run
 * before the colours are of use. Text is held as bytes in the current double-byte mode, and every
 * edit moves by whole characters. Drawing code reads copies through the view functions.
 */
#include "media/input/key_input.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "media/base/handle.h"
#include "media/base/log.h"
#include "media/base/util.h"
#include "media/screen/screen.h"
#include "media/system/window.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

// One byte of the ring stays empty, so that equal read and write positions can only mean an empty
// ring.
constexpr int kRingCapacity = kKeyInputRingBytes - 1;
// Counts a closing zero, so at most 1023 bytes of composition are kept.
constexpr int kCompositionBytes = 1024;
constexpr int kMaxClauses = 256;
// A larger buffer is refused rather than allocated.
constexpr int kMaxKeyInputLength = 1 << 20;

// The edits keep 0 <= cursor <= length <= maxLength, a zero at buffer[length], and the cursor on
// the start of a character or at the end of the text.
struct KeyInputData {
    bool inUse = false;
    // Has to equal the check number inside a handle; a handle to an earlier use of this slot
    // therefore fails in Find.
    int check = 0;
    int ended = 0;
    int cancelled = 0;
    int length = 0;
    int maxLength = 0;
    int cursor = 0;
    std::vector<char> buffer;  // maxLength + 1, zero-terminated
    int cancelAllowed = 0, singleByteOnly = 0, digitsOnly = 0;
};

struct KeyInputState {
    std::array<unsigned char, kKeyInputRingBytes> ring{};
    // write is the next byte to fill, read the oldest byte waiting.
    int write = 0, read = 0;
    bool expectTrail = false;  // the lead byte just stored waits for its trail
    bool dropTrail = false;    // the lead byte was dropped; so goes its trail
    std::array<KeyInputData, kKeyInputHandles> handles{};
    // The check number the next new handle gets.
    int check = 0;
    // A whole handle rather than a slot number, so it is checked again through Find at each step;
    // -1 means none.
    int active = -1;
    int font = -1;
    int cursorShown = 1;
    IMEView ime;
    std::array<uint32_t, kKeyInputColors> colors{};
};

// Made on first use and not deleted, so it can still be reached while other static objects are
// being destroyed.
KeyInputState& Keys() {
    static KeyInputState* s = new KeyInputState;
    return *s;
}

// A colour in the screen's format.
uint32_t Rgb(int r, int g, int b) {
    return GetColorCodeBody(r, g, b);
}

// The codes depend on the screen's colour format, so they are worked out at initialisation rather
// than as constants.
void SetDefaultColors() {
    auto& c = Keys().colors;
    c = {Rgb(255, 255, 255), Rgb(255, 255, 255), Rgb(255, 255, 0), Rgb(0, 255, 255),
         Rgb(255, 255, 255), Rgb(255, 0, 0),     Rgb(255, 255, 20), Rgb(0, 0, 0),
         Rgb(0, 0, 0),       Rgb(0, 0, 0),       Rgb(255, 255, 0),  Rgb(0, 0, 0)};
}

// Adding the ring size keeps the difference positive after write has wrapped: write 3 and read
// 1020 give (3 - 1020 + 1025) % 1025 = 8.
int RingUsed() {
    const KeyInputState& s = Keys();
    return (s.write - s.read + kKeyInputRingBytes) % kKeyInputRingBytes;
}

bool Lead(const char* p) {
    return CheckDoubleByteChar(p, GetDoubleByteMode()) != 0;
}

bool LeadByte(int c) {
    char b = char(c);
    return Lead(&b);
}

// Null for a handle of the wrong kind or range, for a free slot, and for a slot that has since
// been given to another handle.
KeyInputData* Find(int handle) {
    KeyInputState& s = Keys();
    if (!HandleShapeValid(handle, kHandleKeyInput, kKeyInputHandles)) return nullptr;
    KeyInputData& d = s.handles[size_t(HandleSlotOf(handle))];
    if (!d.inUse || d.check != HandleCheckOf(handle)) return nullptr;
    return &d;
}

// The cursor does not blink in this system; typing would restart it.
void RestartBlink() {
    Keys().cursorShown = 1;
}

// Size of the character that starts at byte i (1 or 2; 1 for a lead byte
// whose trail is missing).
int CharSizeAt(const KeyInputData& d, int i) {
    if (i + 1 < d.length && Lead(&d.buffer[size_t(i)])) return 2;
    return 1;
}

// Start of the character that ends at byte `end`, found from the start of
// the text: a trail byte can look like a lead byte, so looking back is not enough.
int CharStartBefore(const KeyInputData& d, int end) {
    int i = 0, start = 0;
    while (i < end) {
        start = i;
        i += CharSizeAt(d, i);
    }
    return start;
}

// Expects at + size to be within the text. The cursor is left alone, so callers must put it right
// when bytes before it go.
void Remove(KeyInputData& d, int at, int size) {
    char* b = d.buffer.data();
    std::memmove(b + at, b + at + size, size_t(d.length - at - size));
    d.length -= size;
    b[d.length] = 0;
}

// The caller makes room first, since the buffer does not grow. The tail moves before the new bytes
// are copied, or they would overwrite it.
void Insert(KeyInputData& d, const char* bytes, int size) {
    char* b = d.buffer.data();
    std::memmove(b + d.cursor + size, b + d.cursor, size_t(d.length - d.cursor));
    std::memcpy(b + d.cursor, bytes, size_t(size));
    d.length += size;
    d.cursor += size;
    b[d.length] = 0;
}

// When the text is full, room is made by cutting characters off its end, not by refusing the new
// one. With maxLength 4, text "abcd" and the cursor at 1, typing x drops d and gives "axbc" with
// the cursor at 2.
void TypeChar(KeyInputData& d, const char* c, int size) {
    if (d.digitsOnly) {
        bool digit = size == 1 && c[0] >= '0' && c[0] <= '9';
        // A minus is taken only at the very start, and only if the text does not already begin
        // with one.
        bool minus = size == 1 && c[0] == '-' && d.cursor == 0 &&
                     !(d.length > 0 && d.buffer[0] == '-');
        if (!digit && !minus) return;
    }
    if (d.singleByteOnly && size == 2) return;
    // A character larger than the whole buffer would empty it and still not fit.
    if (size > d.maxLength) return;
    // May run more than once: a double-byte character can need two single-byte ones removed.
    while (d.length + size > d.maxLength) {
        int start = CharStartBefore(d, d.length);
        Remove(d, start, d.length - start);
        // With the cursor at the end, the cut takes away the character before it, so it must come
        // back to the new end before Insert uses it.
        if (d.cursor > d.length) d.cursor = d.length;
    }
    Insert(d, c, size);
}

void EditKey(KeyInputData& d, int code) {
    switch (code) {
        case kCtrlBack:
            if (d.cursor > 0) {
                // Deletes from the start of the previous character, so both bytes of a double-byte
                // character go together.
                int start = CharStartBefore(d, d.cursor);
                Remove(d, start, d.cursor - start);
                d.cursor = start;
            }
            break;
        case kCtrlDelete:
            if (d.cursor < d.length) Remove(d, d.cursor, CharSizeAt(d, d.cursor));
            break;
        case kCtrlLeft:
            if (d.cursor > 0) d.cursor = CharStartBefore(d, d.cursor);
            break;
        case kCtrlRight:
            if (d.cursor < d.length) d.cursor += CharSizeAt(d, d.cursor);
            break;
        case kCtrlEnter:
            d.ended = 1;
            break;
        case kCtrlEscape:
            if (d.cancelAllowed) {
                // Cancelling also ends the input, which is what stops ProcessKeyInput;
                // CheckKeyInputBody tells the two apart.
                d.cancelled = 1;
                d.ended = 1;
            }
            break;
        default:  // Tab, up and down
            break;
    }
}

// The input method answers only the thread that made the window.
bool OnWindowThread() {
    return window::Current().OnWindowThread();
}

}  // namespace

bool IsKeyInputControlCode(int code) {
    switch (code) {
        case kCtrlBack:
        case kCtrlTab:
        case kCtrlEnter:
        case kCtrlEscape:
        case kCtrlDelete:
        case kCtrlRight:
        case kCtrlLeft:
        case kCtrlUp:
        case kCtrlDown:
            return true;
        default:
            return false;
    }
}

// Takes one byte per call, so the two halves of a double-byte character arrive separately and the
// state flags link them. With 1023 bytes waiting, one is free: a single byte fits, but a lead byte
// is refused and sets dropTrail, so its trail is not later stored as a character of its own.
int PutKeyInputChar(int code) {
    KeyInputState& s = Keys();
    code &= 0xFF;
    if (s.dropTrail) {
        s.dropTrail = false;
        return -1;
    }
    int free = kRingCapacity - RingUsed();
    // A byte expected as a trail is not tested as a lead, because its value may look like one.
    bool lead = !s.expectTrail && !IsKeyInputControlCode(code) && LeadByte(code);
    // A double-byte character goes in whole or not at all.
    if (free < (lead ? 2 : 1)) {
        if (lead) s.dropTrail = true;
        s.expectTrail = false;
        return -1;
    }
    s.expectTrail = lead;
    s.ring[size_t(s.write)] = static_cast<unsigned char>(code);
    s.write = (s.write + 1) % kKeyInputRingBytes;
    return 0;
}

// A lead byte waiting alone gives 0 and stays in the ring until its trail arrives.
int GetKeyInputChar(char out[2], int consume) {
    KeyInputState& s = Keys();
    int used = RingUsed();
    if (used == 0) return 0;
    int c = s.ring[size_t(s.read)];
    int size = 1;
    if (!IsKeyInputControlCode(c) && LeadByte(c)) {
        if (used < 2) return 0;
        size = 2;
    }
    out[0] = char(c);
    if (size == 2) out[1] = char(s.ring[size_t((s.read + 1) % kKeyInputRingBytes)]);
    if (consume) s.read = (s.read + size) % kKeyInputRingBytes;
    return size;
}

// The loop only reports 0xFF bytes; the reset after it is what empties the ring, even if the loop
// stopped early at a zero or a lone lead byte.
void FlushKeyInputRing() {
    KeyInputState& s = Keys();
    char c[2];
    int n;
    while ((n = GetKeyInputChar(c, 1)) > 0) {
        if (static_cast<unsigned char>(c[0]) == 0xFF) Log("文字バッファエラー\n");
        if (c[0] == 0) break;
    }
    // A lead byte whose trail never came is dropped too.
    s.write = s.read = 0;
    s.expectTrail = s.dropTrail = false;
}

int KeyInputRingUsed() {
    return RingUsed();
}

// Gives -1 for a length out of range or when all slots are taken. A maxLength of 0 is accepted,
// but then TypeChar refuses every character.
int MakeKeyInputBody(int maxLength, int cancelAllowed, int singleByteOnly, int digitsOnly) {
    KeyInputState& s = Keys();
    if (maxLength < 0 || maxLength > kMaxKeyInputLength) return -1;
    auto it = std::find_if(s.handles.begin(), s.handles.end(),
                           [](const KeyInputData& d) { return !d.inUse; });
    if (it == s.handles.end()) return -1;
    KeyInputData d;
    d.buffer.assign(size_t(maxLength) + 1, 0);
    d.maxLength = maxLength;
    d.cancelAllowed = cancelAllowed;
    d.singleByteOnly = singleByteOnly;
    d.digitsOnly = digitsOnly;
    d.inUse = true;
    d.check = s.check;
    // Moved on with each handle made, so the next user of a freed slot gets a different handle
    // value.
    s.check = NextHandleCheck(s.check);
    *it = std::move(d);
    int slot = int(it - s.handles.begin());
    if (!s.ime.enabled) SetIMEEnabled(1);
    // Characters typed before the handle existed are not its input.
    ProcessMessageBody();
    FlushKeyInputRing();
    return MakeHandle(kHandleKeyInput, it->check, slot);
}

// Clearing the slot releases its text and makes the handle fail from then on.
int DeleteKeyInputBody(int handle) {
    KeyInputState& s = Keys();
    KeyInputData* d = Find(handle);
    if (!d) return -1;
    *d = KeyInputData{};
    // Without this, ProcessKeyInput would keep looking up a dead handle and return -1 at each
    // step.
    if (s.active == handle) s.active = -1;
    // The input method is switched off with the last handle, matching MakeKeyInputBody, which
    // switches it on when needed.
    if (std::none_of(s.handles.begin(), s.handles.end(),
                     [](const KeyInputData& k) { return k.inUse; }))
        SetIMEEnabled(0);
    return 0;
}

// Clears the end marks but keeps text and cursor, so an ended input can be taken up again where it
// stopped.
int SetActiveKeyInputBody(int handle) {
    KeyInputData* d = Find(handle);
    if (!d) return -1;
    Keys().active = handle;
    d->ended = 0;
    d->cancelled = 0;
    RestartBlink();
    return 0;
}

int CheckKeyInputBody(int handle) {
    KeyInputData* d = Find(handle);
    if (!d) return -1;
    // Tested before ended, because Escape sets both.
    if (d->cancelled) return 2;
    return d->ended ? 1 : 0;
}

// Copies the closing zero too, so the caller's buffer needs length + 1 bytes, at most maxLength +
// 1.
int GetKeyInputStringBody(char* buffer, int handle) {
    KeyInputData* d = Find(handle);
    if (!d || !buffer) return -1;
    std::memcpy(buffer, d->buffer.data(), size_t(d->length) + 1);
    return 0;
}

int SetKeyInputStringColorBody(const uint64_t colors[kKeyInputColors]) {
    KeyInputState& s = Keys();
    auto given = [&](int i) { return colors[i] != ~uint64_t(0); };
    for (int i = 0; i < kKeyInputColors; ++i)
        if (given(i)) s.colors[size_t(i)] = uint32_t(colors[i]);
    // Colour 10 follows a newly given colour 2 unless it is given itself, while colour 11 goes to
    // 0 when it is not given.
    if (!given(10) && given(2)) s.colors[10] = s.colors[2];
    if (!given(11)) s.colors[11] = 0;
    return 0;
}

int ProcessKeyInput() {
    KeyInputState& s = Keys();
    // Back from the background: the input method is switched on again and
    // the composition kept (switching it off first would end the composition
    // through the window's own notice). Only the window thread reaches it.
    if (s.ime.restoreStep == 1 && OnWindowThread()) {
        if (MainWindowExists()) window::Current().SetInputMethodEnabled(true);
        s.ime.restoreStep = 0;
    }
    // With no active handle the bytes stay in the ring for whichever handle becomes active next,
    // unless a flush comes first.
    if (s.active == -1) return 0;
    KeyInputData* d = Find(s.active);
    if (!d) return -1;
    if (d->ended) return 0;
    char c[2];
    int n;
    // Enter or an allowed Escape stops the loop at once; what was typed behind it remains in the
    // ring.
    while (!d->ended && (n = GetKeyInputChar(c, 1)) > 0) {
        RestartBlink();
        int code = static_cast<unsigned char>(c[0]);
        if (n == 1 && IsKeyInputControlCode(code)) {
            EditKey(*d, code);
        } else {
            TypeChar(*d, c, n);
        }
    }
    return 0;
}

void KeyInputIMEMessage(const window::Message& m) {
    KeyInputState& s = Keys();
    RestartBlink();
    IMEView& ime = s.ime;
    auto setComposition = [&](const std::string& t) {
        // Kept within its buffer, never cut inside a character.
        size_t keep = 0;
        while (keep < t.size()) {
            size_t step = text::IsLeadByte(static_cast<unsigned char>(t[keep])) ? 2 : 1;
            // With 1022 bytes kept, a double-byte character would make 1024, over the limit of
            // 1023, so the text ends at 1022.
            if (keep + step > size_t(kCompositionBytes - 1) || keep + step > t.size()) break;
            keep += step;
        }
        ime.composition = t.substr(0, keep);
    };
    switch (m.type) {
        case window::MessageType::kImeStartComposition:
            ime.composing = true;
            ime.cursor = 0;
            break;
        case window::MessageType::kImeEndComposition:
            ime.composition.clear();
            ime.clauses.clear();
            ime.composing = false;
            break;
        case window::MessageType::kImeComposition: {
            // Finished text goes through the ring like typed keys, so it keeps its place among
            // them and passes the same digit and length checks.
            for (unsigned char c : m.result) PutKeyInputChar(c);
            setComposition(m.text);
            // The position comes in bytes and may lie past the shortened composition, so it is
            // clamped before being turned into a character count.
            int at = std::clamp(m.a, 0, int(ime.composition.size()));
            ime.cursor = BytesToCharCount(ime.composition.c_str(), at);
            ime.clauses.clear();
            for (int c : m.clauses) {
                if (int(ime.clauses.size()) == kMaxClauses) break;
                // Clause bounds are byte offsets; clamping keeps them inside the text that was
                // kept.
                ime.clauses.push_back(std::clamp(c, 0, int(ime.composition.size())));
            }
            break;
        }
        default:
            break;
    }
}

// The stored state changes on any thread, but the window is told only when it exists and this is
// its thread.
void SetIMEEnabled(int flag) {
    KeyInputState& s = Keys();
    s.ime.enabled = flag != 0;
    s.ime.open = flag != 0;
    if (!flag) {
        s.ime.composing = false;
        s.ime.composition.clear();
        s.ime.clauses.clear();
        s.ime.cursor = 0;
        // Switching off also drops a restore still waiting, which would otherwise turn the input
        // method on again at the next step.
        s.ime.restoreStep = 0;
    }
    if (MainWindowExists() && OnWindowThread()) window::Current().SetInputMethodEnabled(flag != 0);
}

// Only leaves a request; ProcessKeyInput carries it out on the window thread, even with no active
// handle.
void MarkIMERestore() {
    KeyInputState& s = Keys();
    if (s.ime.enabled && s.ime.open) s.ime.restoreStep = 1;
}

void InitKeyInput() {
    Log("文字コードバッファの初期化を行います... ");
    KeyInputState& s = Keys();
    // Carried over the reset so that handles from before it do not match new ones made in the same
    // slots.
    int check = s.check;
    s = KeyInputState{};
    s.check = check;
    SetDefaultColors();
    Log("完了しました\n");
}

// Rebuilds each handle from its slot and check number so that deletion takes the usual path, input
// method included.
void EndKeyInput() {
    KeyInputState& s = Keys();
    for (size_t i = 0; i < s.handles.size(); ++i)
        if (s.handles[i].inUse)
            DeleteKeyInputBody(MakeHandle(kHandleKeyInput, s.handles[i].check, int(i)));
    s.active = -1;
}

// Stops at the end of the text if count is larger. A double-byte character followed by "b" gives 3
// bytes for a count of 2. A lead byte right before the closing zero counts as one byte, which
// keeps the step from passing the zero.
int CharCountToBytes(const char* t, int count) {
    int i = 0;
    for (int n = 0; n < count && t[i]; ++n) i += (Lead(t + i) && t[i + 1]) ? 2 : 1;
    return i;
}

// An offset inside a double-byte character counts that character: 1 byte into one gives 1.
int BytesToCharCount(const char* t, int bytes) {
    int i = 0, n = 0;
    while (i < bytes && t[i]) {
        i += (Lead(t + i) && t[i + 1]) ? 2 : 1;
        ++n;
    }
    return n;
}

// The text is copied, so later edits do not change a view already taken. A bad handle gives an
// empty view with inUse false.
KeyInputView GetKeyInputView(int handle) {
    KeyInputView v;
    KeyInputData* d = Find(handle);
    if (!d) return v;
    v.inUse = true;
    v.ended = d->ended;
    v.cancelled = d->cancelled;
    v.length = d->length;
    v.maxLength = d->maxLength;
    v.cursor = d->cursor;
    v.text.assign(d->buffer.data(), size_t(d->length));
    return v;
}

int GetKeyInputFont() {
    return Keys().font;
}

int GetActiveKeyInput() {
    return Keys().active;
}

IMEView GetIMEView() {
    return Keys().ime;
}

uint32_t GetKeyInputColor(int index) {
    if (index < 0 || index >= kKeyInputColors) return 0;
    return Keys().colors[size_t(index)];
}

}  // namespace vorn
