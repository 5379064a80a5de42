/*
 * Runs the message and choice windows one scripted frame at a time against recorders that turn
 * each window draw and each sound into a line of numbers. SetUp puts the recorders into the slots
 * that own them and keeps what stood there; TearDown puts that back. A test posts a message or
 * choices, then calls Frame, which sets the input, updates both windows, empties the draw records
 * and draws. What the test reads afterwards therefore belongs to the last frame's draws, while
 * played sounds and message boxes add up over the test.
 */
#include "tests/game/presentation/window_fixture.h"

#include "game/core/input_state.h"
#include "game/core/run_values.h"
#include "game/core/system_state.h"
#include "game/data/database.h"

namespace vorn::test {

namespace {
std::string Join(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += (out.empty() ? "" : " ") + std::to_string(v);
    return out;
}
}  // namespace

void RecordingWindowCanvas::SetDrawBlendMode(int mode, int param) { calls.push_back("blend " + Join({mode, param})); }
void RecordingWindowCanvas::DrawExtendGraph(int x1, int y1, int x2, int y2, int graph) {
    calls.push_back("extend " + Join({x1, y1, x2, y2, graph}));
}
void RecordingWindowCanvas::DrawRectGraph(int x, int y, int sx, int sy, int w, int h, int graph) {
    calls.push_back("rect " + Join({x, y, sx, sy, w, h, graph}));
}
std::vector<std::string> RecordingWindowCanvas::Of(int graph) const {
    std::vector<std::string> out;
    // The leading space makes whole numbers match: " 5" ends "extend 0 0 8 8 5" but not "extend 0
    // 0 8 8 15". Blend lines are passed over because their last number is a parameter, not a
    // graph.
    const std::string tail = " " + std::to_string(graph);
    for (const std::string& c : calls)
        if (c.rfind("blend", 0) != 0 && c.size() > tail.size() && c.compare(c.size() - tail.size(), tail.size(), tail) == 0)
            out.push_back(c);
    return out;
}

void RecordingSound::PlayGameSound(int kind, int32_t id, int32_t fade, int32_t start) {
    played.push_back(Join({kind, id, fade, start}));
}

void WindowTest::SetUp() {
    PresentationTest::SetUp();
    DataFolderPath = "Data\\";
    CurrentInputState() = InputState();
    savedSink_ = SetMessageBoxSink([this](const std::string& text, const std::string&, MessageBoxButtons) {
        boxes.push_back(text);
    });
    auto owned = std::make_unique<RecordingWindowCanvas>();
    // The raw pointer is taken before the move empties `owned`; the same holds for `sound` below.
    canvas = owned.get();
    savedCanvas_ = SetWindowCanvas(std::move(owned));
    auto ownedSound = std::make_unique<RecordingSound>();
    sound = ownedSound.get();
    savedSound_ = std::move(Services().sound);
    Services().sound = std::move(ownedSound);
    fake->AddFile("Data\\cursor.png", 16, 48);
    fake->AddFile("Data\\skin.png", 48, 48);
    fake->AddFile("Data\\pointer.png", 24, 24);
    SetWindowGraphics("cursor.png", 3, "skin.png", "pointer.png", 1);
    DestroyDialogueWindows();
}

void WindowTest::TearDown() {
    // The windows go first, while the recorders are still in their slots.
    DestroyDialogueWindows();
    Services().sound = std::move(savedSound_);
    SetWindowCanvas(std::move(savedCanvas_));
    SetMessageBoxSink(savedSink_);
    CurrentInputState() = InputState();
    DataFolderPath.clear();
    PresentationTest::TearDown();
}

void WindowTest::SetWindowGraphics(const std::string& cursor, int cursorFrames, const std::string& skin,
                                   const std::string& choiceCursor, int choiceFrames) {
    Database& db = SystemDatabase();
    DbTypeData& type = db.types[10];
    // The columns name the string first, but a DbDataRow takes its integers first, hence the frame
    // count before the file name.
    type.columns = {DbColumnDescriptor(kDbKindString, 0), DbColumnDescriptor(kDbKindInt, 0)};
    type.rows = {DbDataRow{{cursorFrames}, {cursor}}, DbDataRow{{1}, {skin}},
                 DbDataRow{{choiceFrames}, {choiceCursor}}};
    db.definitions[10].contentDefaults = {1};
}

void WindowTest::Frame(const Keys& keys) {
    InputState& input = CurrentInputState();
    // Presses are cleared each time, so a click lasts for one Frame call.
    input.actionPressed = {};
    input.pressed = {};
    input.mousePressed = {};
    input.actionPressed[kInDecision] = keys.decision;
    input.actionPressed[kInCancel] = keys.cancel;
    input.pressed[kDirLeft] = keys.left;
    input.pressed[kDirRight] = keys.right;
    input.direction4Repeat = keys.direction;
    input.mouseX = keys.mouseX;
    input.mouseY = keys.mouseY;
    input.mousePressed[kMouseLeft] = keys.click;
    input.mousePressed[kMouseRight] = keys.rightClick;
    UpdateChoiceWindow();
    UpdateMessageWindow();
    // Emptied after the updates, so that only the two draws below are on record.
    canvas->calls.clear();
    media->draws.clear();
    DrawMessageWindow();
    DrawChoiceWindow();
}

std::string WindowTest::Drawn() const { return media->DrawnText(); }

void WindowTest::PostMessage(const std::string& escapes) { waiter.HandOffMessage(Coded(escapes)); }

void WindowTest::PostChoices(const std::vector<std::string>& items, int32_t option, int indent) {
    SystemState& sys = System();
    for (const std::string& item : items) sys.pendingChoiceText += Coded(item) + "\n";
    // Four bits each: option 0x123 gives 3 items, cancel value 2 - 2 = 0 and option bits 1. The
    // count comes from here, not from items.size().
    sys.choiceItemCount = option & 0xF;
    sys.choiceCancelValue = ((option >> 4) & 0xF) - 2;
    sys.choiceOptionBits = (option >> 8) & 0xF;
    sys.choiceWaitKind = indent;
    sys.choiceWaiter = waiter.handle();
    waiter.suspended = 1;
}

}  // namespace vorn::test
