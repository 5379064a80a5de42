// The message queue and window timers that both window backends share.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/window/window.h"

namespace vorn::window {

class QueuedWindowSystem : public WindowSystem {
  public:
    bool PeekMessage(Message* out) final;
    void Post(Message message) final;
    bool OnWindowThread() final;
    void SetTimer(int id, int ms) final;
    void KillTimer(int id) final;

  protected:
    // Makes the calling thread the window thread and starts an empty queue
    // (a kQuit left from an earlier window goes too).
    void BeginWindowThread();
    // Drops the window's messages and timers; kQuit stays for the thread.
    void EndWindowMessages();
    // Adds a message that the backend produced while pumping.
    void Enqueue(Message message);
    // Turns the backend's pending events into messages (window thread only).
    virtual void PumpEvents() = 0;

  private:
    struct Timer {
        int id;
        int periodMs;
        int64_t dueMs;
    };
    bool TakeLocked(Message* out);
    void RemoveTimerLocked(int id);

    std::mutex mutex_;
    std::deque<Message> queue_;
    std::vector<Timer> timers_;
    std::thread::id windowThread_{};
};

}  // namespace vorn::window
