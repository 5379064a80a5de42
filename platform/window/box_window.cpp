/*
 * Puts a laid-out BoxPicture into an SDL window of its own and runs a nested event loop until
 * there is an answer. RunBoxWindow makes the window and pulls the events; WindowOf tells whose
 * they are, so the box's own go to Box::Take and the others to calls.others. Take gives 0 while
 * the box stays open and an answer when it is done, which ends the loop. Box holds the focus and
 * the pressed button, and a change that leaves the box open is redrawn whole through Present.
 */
#include "platform/window/box_window.h"

#include <SDL.h>

#include <memory>

#include "platform/window/sdl_video.h"

namespace vorn::window {
namespace {

// Copies the picture into the window.
void Present(SDL_Window* window, BoxPicture& picture, int focus, int pressed) {
    picture.Draw(focus, pressed);
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (!target) return;
    // SDL wants a non-const pointer, but the blit only reads the source. The surface borrows these
    // pixels without copying, so it must be gone before the picture redraws or goes away.
    auto* pixels = const_cast<uint32_t*>(picture.pixels().data());
    // The pitch is in bytes, four to a pixel: a picture 300 wide has rows of 1200.
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(pixels, picture.width(), picture.height(), 32,
                                                             picture.width() * 4, SDL_PIXELFORMAT_RGB888);
    if (!source) return;
    SDL_BlitSurface(source, nullptr, target, nullptr);
    SDL_FreeSurface(source);
    SDL_UpdateWindowSurface(window);
}

// The window an event is for; 0 for events of no window.
Uint32 WindowOf(const SDL_Event& e) {
    switch (e.type) {
        case SDL_WINDOWEVENT:
            return e.window.windowID;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            return e.key.windowID;
        case SDL_TEXTINPUT:
            return e.text.windowID;
        case SDL_TEXTEDITING:
            return e.edit.windowID;
        case SDL_MOUSEMOTION:
            return e.motion.windowID;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return e.button.windowID;
        case SDL_MOUSEWHEEL:
            return e.wheel.windowID;
        // SDL_QUIT ends up here too, so the box never owns it.
        default:
            return 0;
    }
}

// Borrows the window and the picture, which must stay alive while it is used. The picture needs at
// least one button, since Take indexes the list by focus_, which starts at 0.
class Box {
  public:
    Box(SDL_Window* window, BoxPicture& picture, MessageBoxButtons buttons)
        : window_(window), id_(SDL_GetWindowID(window)), picture_(picture), buttons_(buttons) {}

    bool Owns(const SDL_Event& e) const { return WindowOf(e) == id_; }
    void Show() { Present(window_, picture_, focus_, pressed_); }

    // The answer the event gives, or 0.
    int Take(const SDL_Event& e) {
        const auto& list = picture_.buttons();
        switch (e.type) {
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) return ClosedBoxAnswer(buttons_);
                if (e.window.event == SDL_WINDOWEVENT_SHOWN || e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                    // Only the first showing takes the focus; later exposures just redraw, so the
                    // box does not pull the focus back each time it is uncovered.
                    if (!focused_) {
                        // Keys go to the box, as to a modal box, not to
                        // the window behind it.
                        SDL_RaiseWindow(window_);
                        SDL_SetWindowInputFocus(window_);
                        focused_ = true;
                    }
                    Show();
                }
                return 0;
            case SDL_KEYDOWN: {
                // A key held since before the box must not answer it.
                if (e.key.repeat) return 0;
                const BoxKey key = BoxKeyOf(e.key.keysym.scancode, (e.key.keysym.mod & KMOD_SHIFT) != 0);
                if (key == BoxKey::kDecide) return list[size_t(focus_)].answer;
                if (key == BoxKey::kCancel) return ClosedBoxAnswer(buttons_);
                if (key == BoxKey::kNext || key == BoxKey::kPrevious) {
                    const int n = int(list.size());
                    // Adding n - 1 steps back without going negative: of 3 buttons, previous from
                    // 0 gives (0 + 2) % 3 = 2, and next from 2 gives 0.
                    focus_ = (focus_ + (key == BoxKey::kNext ? 1 : n - 1)) % n;
                    Show();
                }
                return 0;
            }
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button != SDL_BUTTON_LEFT) return 0;
                // A press outside the buttons leaves -1 here: the focus stays, and the release
                // that follows does nothing.
                pressed_ = picture_.ButtonAt(e.button.x, e.button.y);
                if (pressed_ >= 0) focus_ = pressed_;
                Show();
                return 0;
            case SDL_MOUSEBUTTONUP: {
                // Also drops the release of a mouse button that was already down when the box
                // opened.
                if (e.button.button != SDL_BUTTON_LEFT || pressed_ < 0) return 0;
                // A press counts where it is let go on the button it began on.
                const int held = pressed_;
                pressed_ = -1;
                if (picture_.ButtonAt(e.button.x, e.button.y) == held) return list[size_t(held)].answer;
                Show();
                return 0;
            }
            default:
                return 0;
        }
    }

  private:
    SDL_Window* window_;
    Uint32 id_;
    BoxPicture& picture_;
    MessageBoxButtons buttons_;
    int focus_ = 0;
    int pressed_ = -1;
    bool focused_ = false;
};

}  // namespace

BoxKey BoxKeyOf(int key, bool shift) {
    switch (key) {
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
        case SDL_SCANCODE_SPACE:
        case SDL_SCANCODE_Z:
            return BoxKey::kDecide;
        case SDL_SCANCODE_ESCAPE:
        case SDL_SCANCODE_X:
            return BoxKey::kCancel;
        case SDL_SCANCODE_RIGHT:
        case SDL_SCANCODE_DOWN:
            return BoxKey::kNext;
        case SDL_SCANCODE_LEFT:
        case SDL_SCANCODE_UP:
            return BoxKey::kPrevious;
        case SDL_SCANCODE_TAB:
            return shift ? BoxKey::kPrevious : BoxKey::kNext;
        default:
            return BoxKey::kNone;
    }
}

int RunBoxWindow(const std::string& utf8Title, BoxPicture& picture, MessageBoxButtons buttons, void* parent,
                 const BoxWindowCalls& calls) {
    // Only on the video the process started for its window, never one
    // that SDL would start of itself for the box.
    if (picture.buttons().empty() || !SdlVideoRunsHere()) return -1;
    auto* owner = static_cast<SDL_Window*>(parent);
    std::unique_ptr<SDL_Window, void (*)(SDL_Window*)> window(
        SDL_CreateWindow(utf8Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, picture.width(),
                         picture.height(), SDL_WINDOW_SHOWN),
        SDL_DestroyWindow);
    if (!window) return -1;
    if (owner) SDL_SetWindowModalFor(window.get(), owner);
    Box box(window.get(), picture, buttons);
    box.Show();
    int answer = 0;
    SDL_Event e;
    while (answer == 0) {
        if (calls.ended()) {
            answer = ClosedBoxAnswer(buttons);
            break;
        }
        // The short wait brings the loop back to calls.ended() about every 20 ms even when no
        // event comes.
        if (!SDL_WaitEventTimeout(&e, 20)) continue;
        if (box.Owns(e))
            answer = box.Take(e);
        else
            calls.others(&e);
    }
    // What came with the answer: the box's own events go with it, and so
    // does the quit SDL adds when the box was the last window closed.
    SDL_PumpEvents();
    // Peeping does not pump, so this drains what is queued without waiting for more. With an owner
    // a quit is passed on like any other foreign event.
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
        if (!box.Owns(e) && !(e.type == SDL_QUIT && !owner)) calls.others(&e);
    // The box goes first, so the owner is no longer behind a modal window when it gets the focus
    // back.
    window.reset();
    if (owner) {
        SDL_RaiseWindow(owner);
        SDL_SetWindowInputFocus(owner);
    }
    return answer;
}

}  // namespace vorn::window
