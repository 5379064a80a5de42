// MIDI handles: the library's second table beside the sound handles (handle
// type 11, 256 slots). A handle keeps a standard MIDI file and plays it
// through the library's one MIDI device, the MIDI stand-in's player, which
// sends the main window an end notice when a song has played to its end;
// a looping handle is started again from there. No operation of the game
// makes one: the game plays MIDI through its own player library. Bodies:
// callers hold the library lock.
#pragma once

#include <cstdint>
#include <span>

namespace vorn {

inline constexpr int kMaxMidiHandles = 256;

// A handle for the file; -1 (logged) when the bytes are no standard MIDI
// file or every slot is taken.
int AddMidiHandle(std::span<const uint8_t> smf);
// Plays the handle's song from its start on the MIDI device (stopping the
// song it played): play type 3 repeats it, any other plays it once. 0, or
// -1 for a bad handle or a device that cannot be opened (logged).
int PlayMidiBody(int handle, int playType);
// 1 while the handle's song plays, 0 when not, -1 for a bad handle.
int GetMidiPlayState(int handle);
// Stops the handle's song and closes the device when it plays it; 0, or -1
// for a bad handle.
int StopMidiBody(int handle);
int DeleteMidiBody(int handle);
int DeleteAllMidiBody();
// The message step's watch of handles that play through a DirectMusic
// performance; -1 while the sound device is not started, else 0.
int UpdateMidiPlayState();
// The end notice: a repeating song plays again from its start; otherwise a
// device that was playing is closed and its handle no longer plays. 0.
int HandleMidiEndNotify();

// The handle (sound or MIDI) that plays the library's own music, 0 for none.
// Nothing in this system sets one; the end of the library stops and deletes
// it (EndMusicPlayback).
int GetLibraryMusicHandle();
void SetLibraryMusicHandle(int handle);

}  // namespace vorn
