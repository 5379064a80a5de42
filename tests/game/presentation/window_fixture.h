// The message and choice windows frame by frame: fresh windows over the
// recording media, a recording canvas and sound seam, the graphic double
// with the window images, and input scripted per frame.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/core/event_interpreter.h"
#include "game/core/game_services.h"
#include "game/core/message_box.h"
#include "game/presentation/message_window_canvas.h"
#include "game/presentation/message_window_screen.h"
#include "tests/game/presentation/presentation_fixture.h"
#include "tests/support/quiet_services.h"
#include "tests/support/graphic_double.h"

namespace vorn::test {

// "blend M P", "extend X1 Y1 X2 Y2 G", "rect X Y SX SY W H G".
struct RecordingWindowCanvas : WindowCanvas {
    std::vector<std::string> calls;
    void SetDrawBlendMode(int mode, int param) override;
    void DrawExtendGraph(int x1, int y1, int x2, int y2, int graph) override;
    void DrawRectGraph(int x, int y, int srcX, int srcY, int width, int height, int graph) override;
    // The draws of one graph, in order.
    std::vector<std::string> Of(int graph) const;
};

struct RecordingSound : test::QuietSound {
    std::vector<std::string> played;  // "kind id fade start"
    void PlayGameSound(int kind, int32_t id, int32_t fade, int32_t start) override;
};

// What the player does in one frame.
struct Keys {
    bool decision = false, cancel = false, left = false, right = false;
    int direction = 0;  // 8 up, 2 down, with key repeat
    int mouseX = -1000, mouseY = -1000;
    bool click = false, rightClick = false;
};
inline Keys Decision() { return Keys{.decision = true}; }
inline Keys Cancel() { return Keys{.cancel = true}; }
inline Keys Up() { return Keys{.direction = 8}; }
inline Keys Down() { return Keys{.direction = 2}; }

class WindowTest : public PresentationTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Rows of system database type 10: the message cursor, the choice frame
    // and the choice cursor, with their frame counts.
    void SetWindowGraphics(const std::string& cursor, int cursorFrames, const std::string& skin,
                           const std::string& choiceCursor, int choiceFrames);
    // One frame: the input, both updates, both draws (the draws recorded
    // afresh).
    void Frame(const Keys& keys = {});
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // The characters drawn by the last frame's text walks.
    std::string Drawn() const;

    // A message from `waiter`, as the message command leaves it.
    void PostMessage(const std::string& escapes);
    // Choices from `waiter` at `indent`: the items joined by line feeds, the
    // option argument as the command packs it.
    void PostChoices(const std::vector<std::string>& items, int32_t option, int indent = 0);

    ScopedFakeGraphics fake;
    RecordingWindowCanvas* canvas = nullptr;  // owned by the installed slot
    RecordingSound* sound = nullptr;          // owned by the services
    EventInterpreter waiter;
    std::vector<std::string> boxes;  // message boxes shown

private:
    std::unique_ptr<WindowCanvas> savedCanvas_;
    std::unique_ptr<SoundServices> savedSound_;
    MessageBoxSink savedSink_;
};

}  // namespace vorn::test
