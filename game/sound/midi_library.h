// The binding of the outside MIDI player library: loaded at run time, its
// entry points looked up by name, one wrapper per entry point that answers
// a fixed value while the entry point is missing, so the game runs without
// MIDI when the player cannot be had.
#pragma once

#include <array>
#include <memory>

#include "platform/midi/module.h"

namespace vorn {

struct MidiPlayerLibrary {
    std::unique_ptr<midi::Module> module;  // none: not loaded
    // "GGSSetDevice" .. "GGSFree", in the library's order; null when missing.
    std::array<midi::EntryPoint, 20> entries{};
};

// The one instance.
MidiPlayerLibrary& MidiLibrary();

// Loads the library; when it cannot be loaded, says so in a message box
// and leaves the table empty.
void LoadMidiDll();
// Calls "GGSFree" when present and frees the library; the table stays.
void UnloadMidiDll();
void FreeMidiDllLibrary();

int CallGGSSetDevice(int device, int option);  // loads the library first when needed
int CallGGSLoadFile(const char* a, int b);
int CallGGSReadMemory(const void* a, int b, int c);
int CallGGSAddList(const char* a, int b, int c);
int CallGGSReadList(const void* data, int size, int option, int listId);
void CallGGSFlushList();
void CallGGSDeleteList(int a);
const char* CallGGSViewList();
int CallGGSPlay(int option, int listId, int start);
void CallGGSStop();
void CallGGSPause();
void CallGGSSendReset(int a);
void CallGGSMasterVolume(int volume);
void CallGGSTempoDepth(int depth);
void CallGGSPitchDepth(int depth);
int CallGGSGetSMFDatas(void* a, int b);
int CallGGSGetStatus(int a);
void CallGGSAddDLS(const char* a);
void CallGGSCofigDlg(int a);

}  // namespace vorn
