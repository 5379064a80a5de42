// A host that records what the code under test asked of the library, on a
// clock that moves only when told to (and by the time waited).
#pragma once

#include <string>
#include <vector>

#include "app/host.h"

namespace vorn::test {

// Puts itself in place as the app's host for as long as it lives: construction hands `this` to
// app::SetHost and destruction sets null, so with two alive at once the end of either leaves no
// host set. Drawing, window and delete calls become text lines in one shared list, name first and
// arguments after it, while queries answer from public fields that a test may change at any
// moment. Time is the `now` field, which waits push forward without sleeping. A test runs its
// code, then compares `calls`, or the part of it that Calls picks by prefix.
class RecordingHost : public app::Host {
  public:
    RecordingHost() { app::SetHost(this); }
    ~RecordingHost() override { app::SetHost(nullptr); }

    int now = 100000;
    std::vector<int> waits;
    std::vector<std::string> calls;  // drawing and window calls in order
    std::string title;
    // Any negative value means the end is not reported. With 2, the first two calls return 0 and
    // the third and later ones return -1.
    int endAfterMessages = -1;  // ProcessMessage reports the end after this many calls
    int messages = 0;
    int desktopWidth = 1280, desktopHeight = 1024;
    int graphs = 0;

    int ProcessMessage() override {
        ++messages;
        return endAfterMessages >= 0 && messages > endAfterMessages ? -1 : 0;
    }
    int NowMs() override { return now; }
    void WaitMs(int ms) override {
        // The wait is kept as asked before the clock moves, so a loop that waits for a time to
        // come finishes at once and its single waits can still be checked.
        waits.push_back(ms);
        Advance(ms);
    }
    // The library's clock wraps at 32 bits.
    void Advance(int ms) { now = static_cast<int>(static_cast<unsigned>(now) + static_cast<unsigned>(ms)); }
    void WaitKey() override { Log("WaitKey"); }
    // Logged without "Wait", so that Calls("WaitKey") does not pick it up as well.
    void WaitKeysUp() override { Log("KeysUp"); }
    void ClearDrawScreen() override { Log("Clear"); }
    void SetDrawMode(int mode) override { Log("DrawMode " + std::to_string(mode)); }
    void SetDrawBlendMode(int mode, int param) override {
        Log("Blend " + std::to_string(mode) + " " + std::to_string(param));
    }
    void SetDrawBright(int r, int g, int b) override {
        Log("Bright " + std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b));
    }
    void DrawBox(int x1, int y1, int x2, int y2, int r, int g, int b) override {
        Log("Box " + std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2) + " " +
            std::to_string(y2) + " " + std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b));
    }
    void DrawGraph(int x, int y, int graph, int trans) override {
        Log("Graph " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(graph) + " " +
            std::to_string(trans));
    }
    // This line also begins with "Blend": Calls("Blend") returns it together with the blend mode
    // lines, Calls("Blend ") with the blank only those.
    void DrawBlendGraph(int x, int y, int graph, int trans, int blend, int border, int range) override {
        Log("BlendGraph " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(graph) + " " +
            std::to_string(trans) + " " + std::to_string(blend) + " " + std::to_string(border) + " " +
            std::to_string(range));
    }
    void FlipScreen() override { Log("Flip"); }
    void TransferBackScreenToWindow() override { Log("Transfer"); }
    // No file is written and the result is 0 for every name; the four numbers do not reach the
    // log.
    int SaveDrawScreenToFile(int, int, int, int, const std::string& file) override {
        Log("Save " + file);
        return 0;
    }
    void SetFontSize(int size) override { Log("FontSize " + std::to_string(size)); }
    void ChangeFontType(int type) override { Log("FontType " + std::to_string(type)); }
    // Ten for each byte, not each character: "abc" is 30 wide, and so is one character of three
    // UTF-8 bytes.
    int StringWidth(const std::string& text) override { return static_cast<int>(text.size()) * 10; }
    void DrawString(int x, int y, const std::string& text, int, int, int) override {
        Log("Text " + std::to_string(x) + " " + std::to_string(y) + " " + text);
    }
    void SetMainWindowText(const std::string& text) override {
        // The text goes here and not into the log, where a bare "Title" marks the moment; a later
        // call replaces it.
        title = text;
        Log("Title");
    }
    // std::to_string writes six decimals, so 1.5 is logged as "Rate 1.500000".
    void SetWindowSizeExtendRate(double rate) override { Log("Rate " + std::to_string(rate)); }
    void UsableDesktop(int* w, int* h) override {
        *w = desktopWidth;
        *h = desktopHeight;
    }
    void GetMousePoint(int* x, int* y) override { *x = *y = 0; }
    int GetGraphNum() override { return graphs; }
    // The count in `graphs` stays as the test set it; a delete does not lower it.
    void DeleteGraph(int graph) override { Log("DeleteGraph " + std::to_string(graph)); }
    void DeleteAllSounds() override { Log("DeleteAllSounds"); }

    void Log(const std::string& s) { calls.push_back(s); }
    // The calls that start with the prefix.
    std::vector<std::string> Calls(const std::string& prefix) const {
        std::vector<std::string> out;
        // A line shorter than the prefix does not match, and an empty prefix matches every line.
        for (const std::string& c : calls)
            if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
        return out;
    }
};

}  // namespace vorn::test
