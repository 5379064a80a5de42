// Calls from the library core into the subsystems built on top of it
// (input, key-string input, sound and movies, graphics). The core
// cannot link against them, so each subsystem fills its slots once, before
// LibraryInit; a slot left empty (nullptr) is skipped, and a start slot left
// empty counts as a success.
#pragma once

#include "platform/window/window.h"

namespace vorn {

struct LibraryHooks {
    // --- Library start-up, in the order LibraryInitBody runs them ---
    void (*applyScreenModeOption)() = nullptr;  // graphics: software rendering when asked for
    void (*buildMovieColorTables)() = nullptr;  // movies: YUV to RGB tables
    int (*requestedScreenBits)() =
        nullptr;  // graphics: colour bits asked of the screen (32 if empty)
    void (*resetRestoreGraphCallback)() = nullptr;  // graphics: the default graph-restore function
    // graphics: empties the graph and surface-data tables (also run at the end)
    void (*resetGraphTables)() = nullptr;
    // fonts: empties the font table and puts the default settings back (also
    // run at the end)
    void (*resetFontTables)() = nullptr;
    int (*initInput)() = nullptr;                   // input: 0, or -1 (start-up fails)
    int (*initSound)() = nullptr;                   // sound: the result is only noted
    int (*initGraphics)() = nullptr;                // graphics: negative fails start-up
    // The OpenGL device, after graphics: a failure leaves it off and the
    // library running.
    int (*initDirect3D)() = nullptr;
    void (*initKeyInput)() = nullptr;               // key-string input
    // graphics: vertical-sync wait on, on-screen log, back then front screen
    // as draw screen
    void (*afterStart)() = nullptr;
    void (*drawSelfTest)() = nullptr;  // graphics: proves the drawing path

    // --- Library end, in the order LibraryEndBody runs them ---
    void (*endScreenLog)() = nullptr;  // graphics: the on-screen log's font
    void (*endMusic)() = nullptr;      // MIDI playback
    void (*endDirect3D)() = nullptr;  // the OpenGL device, before graphics
    void (*endGraphics)() = nullptr;
    void (*endInput)() = nullptr;
    void (*endSound)() = nullptr;
    void (*endKeyInput)() = nullptr;          // run by EndMainWindow

    // --- Message step: the periodic work, on whichever thread runs it ---
    void (*streamSoundStep)() = nullptr;
    void (*midiStateStep)() = nullptr;
    void (*padEffectStep)() = nullptr;
    void (*keyInputStep)() = nullptr;
    // graphics, full screen on the window thread: re-apply the request to
    // keep system drawing visible
    void (*applyGdiVisibleRequest)() = nullptr;
    int (*gdiVisibleRequested)() = nullptr;  // graphics: that request (0 if empty)

    // --- Window procedure ---
    // Key-string input: one byte into the character ring (-1 when full),
    // input-method messages, and marking the input method for restoring.
    int (*putKeyInputChar)(int code) = nullptr;
    void (*inputMethodMessage)(const window::Message& message) = nullptr;
    void (*markInputMethodRestore)() = nullptr;
    // Graphics on activation: restore the 2D and 3D surfaces; in full screen
    // rebuild the whole graphics system.
    void (*restoreSurfaces)() = nullptr;
    void (*restoreGraphSystem)() = nullptr;
    // Graphics: has every graph's surfaces restored after an inactive pause.
    void (*restoreAllGraphSurfaces)() = nullptr;
    // Graphics, deactivation in full screen: whether the library changed the
    // display mode, whether drawing goes through DirectDraw, releasing it, and
    // whether a graph-restore function is registered (each 0 if empty).
    int (*displayModeChanged)() = nullptr;
    int (*drawingUsesDirectDraw)() = nullptr;
    void (*releaseDirectDraw)() = nullptr;
    int (*hasRestoreGraphCallback)() = nullptr;
    // Movies: pause the playing ones, resume the paused ones.
    void (*pauseMovies)() = nullptr;
    void (*resumeMovies)() = nullptr;
    // Input: devices set up for the active (1) or inactive (0) window; pad
    // force-feedback started or stopped for the new state.
    void (*setInputCooperation)(int active) = nullptr;
    void (*applyPadEffects)() = nullptr;
    // Input: the two key-state exception flags of private messages 0x46F
    // and 0x470 (index 0 and 1).
    void (*setKeyStateException)(int index, int flag) = nullptr;
    // Graphics: paint the window (started 0: before start-up), the window's
    // new client rectangle, the window timer, the screen's size and colour
    // bits (640 x 480 x 32 if empty), a display change it can follow.
    void (*paintWindow)(int started) = nullptr;
    void (*clientRectChanged)(int left, int top, int right, int bottom) = nullptr;
    void (*windowTimer)(int id) = nullptr;
    void (*screenState)(int* width, int* height, int* bits) = nullptr;
    void (*followDisplayChange)() = nullptr;
    // Graphics: sets the screen mode again with every parameter unchanged
    // (window mode switch); its result is ChangeWindowMode's (0 if empty).
    int (*resetScreenMode)() = nullptr;
    void (*midiEndNotice)() = nullptr;  // MIDI: a song reached its end
};

// The one table. Subsystems fill their slots before LibraryInit.
LibraryHooks& Hooks();

// Runs a slot of this table or of a subsystem's own, skipping an empty one.
template <class F>
void CallHook(F* f) {
    if (f) f();
}

}  // namespace vorn
