// Calls from the library core into the subsystems built on top of it
// (input, key-string input, sound and movies, graphics). The core cannot
// link against them, so each subsystem's installer fills its slots
// (InstallMediaHooks runs them all). LibraryInitBody refuses to start while
// any slot, or any slot of the link tables beneath graphics, is empty, and
// names it; the slots are therefore called without a test.
#pragma once

#include "media/base/slots.h"
#include "platform/window/window.h"

namespace vorn {

struct LibraryHooks {
    // --- Library start-up, in the order LibraryInitBody runs them ---
    void (*applyScreenModeOption)() = nullptr;  // graphics: software rendering when asked for
    void (*buildMovieColorTables)() = nullptr;  // movies: YUV to RGB tables
    int (*requestedScreenBits)() = nullptr;  // graphics: colour bits asked of the screen
    void (*resetRestoreGraphCallback)() = nullptr;  // graphics: the default graph-restore function
    // graphics: empties the graph and surface-data tables (also run at the end)
    void (*resetGraphTables)() = nullptr;
    // fonts: empties the font table and puts the default settings back (also
    // run at the end)
    void (*resetFontTables)() = nullptr;
    int (*initInput)() = nullptr;                   // input: 0, or -1 (start-up fails)
    int (*initSound)() = nullptr;                   // sound: the result is only noted
    // graphics, the OpenGL device among them (started by the screen's first
    // mode change): negative fails start-up
    int (*initGraphics)() = nullptr;
    void (*initKeyInput)() = nullptr;               // key-string input
    // graphics: vertical-sync wait on, on-screen log, back then front screen
    // as draw screen (the foreground request for full screen comes after it)
    void (*afterStart)() = nullptr;
    void (*drawSelfTest)() = nullptr;  // graphics: proves the drawing path

    // --- Library end, in the order LibraryEndBody runs them ---
    void (*endScreenLog)() = nullptr;  // graphics: the on-screen log's font
    void (*endMusic)() = nullptr;      // MIDI playback
    void (*endGraphics)() = nullptr;  // graphics, the OpenGL device with them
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
    int (*gdiVisibleRequested)() = nullptr;  // graphics: that request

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
    // whether a graph-restore function is registered.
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
    // bits, a display change it can follow.
    void (*paintWindow)(int started) = nullptr;
    void (*clientRectChanged)(int left, int top, int right, int bottom) = nullptr;
    void (*windowTimer)(int id) = nullptr;
    void (*screenState)(int* width, int* height, int* bits) = nullptr;
    void (*followDisplayChange)() = nullptr;
    // Graphics: sets the screen mode again with every parameter unchanged
    // (window mode switch); its result is ChangeWindowMode's.
    int (*resetScreenMode)() = nullptr;
    void (*midiEndNotice)() = nullptr;  // MIDI: a song reached its end

    // --- Start-up check ---
    // Graphics: the name of the first empty slot of the link tables beneath
    // the graphics system, or nullptr when every one is filled.
    const char* (*firstEmptyLink)() = nullptr;

    template <class V>
    void EachSlot(V&& v) {
#define VORN_SLOT(name) v(name, "LibraryHooks::" #name)
        VORN_SLOT(applyScreenModeOption);
        VORN_SLOT(buildMovieColorTables);
        VORN_SLOT(requestedScreenBits);
        VORN_SLOT(resetRestoreGraphCallback);
        VORN_SLOT(resetGraphTables);
        VORN_SLOT(resetFontTables);
        VORN_SLOT(initInput);
        VORN_SLOT(initSound);
        VORN_SLOT(initGraphics);
        VORN_SLOT(initKeyInput);
        VORN_SLOT(afterStart);
        VORN_SLOT(drawSelfTest);
        VORN_SLOT(endScreenLog);
        VORN_SLOT(endMusic);
        VORN_SLOT(endGraphics);
        VORN_SLOT(endInput);
        VORN_SLOT(endSound);
        VORN_SLOT(endKeyInput);
        VORN_SLOT(streamSoundStep);
        VORN_SLOT(midiStateStep);
        VORN_SLOT(padEffectStep);
        VORN_SLOT(keyInputStep);
        VORN_SLOT(applyGdiVisibleRequest);
        VORN_SLOT(gdiVisibleRequested);
        VORN_SLOT(putKeyInputChar);
        VORN_SLOT(inputMethodMessage);
        VORN_SLOT(markInputMethodRestore);
        VORN_SLOT(restoreSurfaces);
        VORN_SLOT(restoreGraphSystem);
        VORN_SLOT(restoreAllGraphSurfaces);
        VORN_SLOT(displayModeChanged);
        VORN_SLOT(drawingUsesDirectDraw);
        VORN_SLOT(releaseDirectDraw);
        VORN_SLOT(hasRestoreGraphCallback);
        VORN_SLOT(pauseMovies);
        VORN_SLOT(resumeMovies);
        VORN_SLOT(setInputCooperation);
        VORN_SLOT(applyPadEffects);
        VORN_SLOT(setKeyStateException);
        VORN_SLOT(paintWindow);
        VORN_SLOT(clientRectChanged);
        VORN_SLOT(windowTimer);
        VORN_SLOT(screenState);
        VORN_SLOT(followDisplayChange);
        VORN_SLOT(resetScreenMode);
        VORN_SLOT(midiEndNotice);
        VORN_SLOT(firstEmptyLink);
#undef VORN_SLOT
    }
    static constexpr int kSlotCount = 47;
};
// A slot added without its line in EachSlot fails here.
static_assert(sizeof(LibraryHooks) == LibraryHooks::kSlotCount * sizeof(void (*)()));

// The one table.
LibraryHooks& Hooks();

// The name of the empty slot that keeps the library from starting: one of
// the table, else the first of the link tables beneath it; nullptr when
// every slot is filled.
const char* FirstEmptyLibrarySlot();

}  // namespace vorn
