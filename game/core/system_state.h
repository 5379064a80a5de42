// The run-wide state that save data do not keep: the scene, the hand-over
// between the interpreter and the windows, the waiters, the pending map
// transfer, the screen transition and its work images, frame statistics.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vorn {

class EventInterpreter;

// Windows NT, as the platform reports it everywhere.
inline constexpr int32_t kPlatformIdNt = 2;

struct SystemState {
    int32_t SceneNumber = 0;
    std::string pendingMessageText;
    std::string secondMessageText;
    std::string transitionGraphicFile;
    std::string pendingChoiceText;
    int32_t messageWaitKind = -1;
    int32_t choicePositionValue = 99;
    int32_t choiceItemCount = 0;
    int32_t choiceCancelValue = 0;
    int32_t choiceOptionBits = 0;
    int32_t choiceWaitKind = -1;
    int32_t reservedCommonEvent = 0;
    uint8_t windowOpen = 0;
    uint8_t mapChangeRequest = 0;
    uint8_t transitionRunning = 0;
    int32_t pendingMap = 0, pendingX = 0, pendingY = 0;
    int32_t heroFacingAtRequest = 0;
    // Interpreter handles (FindInterpreter); 0 none.
    uint64_t messageWaiter = 0;
    uint64_t choiceWaiter = 0;
    uint8_t choiceWithMessage = 0;
    uint8_t choiceClosedWithMessage = 0;
    uint8_t screenHidden = 0;
    uint8_t transitionWait = 0;
    uint8_t transitionKind = 1;
    int32_t transitionRemaining = 20;
    int32_t transitionTotal = 20;
    int32_t transitionGraphic = 0;
    int32_t workImage1 = -1;
    uint8_t restartFlag = 0;
    int32_t workImage2 = -1;
    int32_t messageWindowShown = 0;
    uint8_t messageFullyShown = 0;
    uint8_t messageCloseRequest = 0;
    int32_t informationDisplayMode = 0;
    int32_t choiceResult = -1;
    uint8_t scrollWait = 0;
    uint8_t choiceCloseRequest = 0;
    uint8_t attributesChanged = 0;
    std::array<int32_t, 5> frameTimes{};
    int32_t platformId = kPlatformIdNt;
    int32_t platformVersion = 263;
    std::string lastMessageText;
    uint8_t tilesetChanged = 0;

    // The start values and two new 640 x 480 work images.
    static SystemState Construct();
    // Who waits on the message and on the choice window, with the wait kind
    // (-1 with no interpreter: nobody).
    void SetMessageWaiter(int32_t kind, const EventInterpreter* interpreter);
    void SetChoiceWaiter(int32_t kind, const EventInterpreter* interpreter);
    // Clears the waiter slots that name `interpreter`.
    void ForgetWaiter(uint64_t interpreter);
};

// The run's one state.
SystemState& System();

}  // namespace vorn
