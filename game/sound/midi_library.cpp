/*
 * Binds the MIDI player library at run time and forwards calls to it. LoadMidiDll fills a table of
 * entry points by name, and the wrappers reach it through an index into that table. A null entry
 * makes a wrapper answer its fixed value or do nothing. CallGGSSetDevice is the one wrapper that
 * loads the library, so it has to come before the others.
 */
#include "game/sound/midi_library.h"

#include <cstdio>
#include <string>

#include "game/core/message_box.h"
#include "media/media.h"
#include "platform/fs/fs.h"
#include "platform/text/text.h"

namespace vorn {

namespace {

// The position is the table index, so the order must match the Entry values below. The strings are
// looked up exactly as written, so respelling one would lose its entry point.
constexpr const char* kNames[20] = {
    "GGSSetDevice", "GGSLoadFile",     "GGSReadMemory", "GGSAddList",     "GGSReadList",
    "GGSFlushList", "GGSDeleteList",   "GGSViewList",   "GGSPlay",        "GGSStop",
    "GGSPause",     "GGSSendReset",    "GGSMasterVolume", "GGSTempoDepth", "GGSPitchDepth",
    "GGSGetSMFDatas", "GGSGetStatus",  "GGSAddDLS",     "GGSCofigDlg",    "GGSFree"};

enum Entry {
    kSetDevice, kLoadFile, kReadMemory, kAddList, kReadList, kFlushList, kDeleteList, kViewList, kPlay, kStop,
    kPause, kSendReset, kMasterVolume, kTempoDepth, kPitchDepth, kGetSmfDatas, kGetStatus, kAddDls, kConfigDlg,
    kFree
};

// The entry point of the given type, or null.
template <typename Fn>
Fn Get(Entry e) {
    // The cast is unchecked: Fn must have the signature the library really uses.
    return reinterpret_cast<Fn>(MidiLibrary().entries[size_t(e)]);
}

// Calls the entry point with the arguments unchanged, or answers missing.
template <typename R, typename... Args>
R Call(Entry e, R missing, Args... args) {
    // The function type is made from the types of the arguments passed, so changing a wrapper's
    // parameter type also changes the signature it calls the library with.
    if (auto fn = Get<R (*)(Args...)>(e)) return fn(args...);
    return missing;
}
template <typename... Args>
void CallVoid(Entry e, Args... args) {
    if (auto fn = Get<void (*)(Args...)>(e)) fn(args...);
}

}  // namespace

MidiPlayerLibrary& MidiLibrary() {
    static MidiPlayerLibrary library;
    return library;
}

void LoadMidiDll() {
    MidiPlayerLibrary& l = MidiLibrary();
    std::string folder = fs::CurrentDirectory();
    // The path only serves the message below; the cut keeps it to at most 528 bytes, within the
    // 1024-byte text.
    if (folder.size() > 512) folder.resize(512);
    const std::string path = folder + "\\GuruGuruSMF.dll";
    std::string why;
    l.module = midi::LoadModule(&why);
    if (l.module) {
        for (size_t i = 0; i < l.entries.size(); ++i) l.entries[i] = l.module->Find(kNames[i]);
        return;
    }
    LogFmtAdd("MIDI player: %s", why.c_str());
    char text[1024];
    std::snprintf(text, sizeof text, text::Sjis("GuruGuruSMF.dllがロードできませんでした。\n%s\n\nMIDI再生なしで起動します。"),
                  path.c_str());
    ShowMessageBox(text, text::Sjis("エラー"), MessageBoxButtons::Ok);
}

void FreeMidiDllLibrary() { MidiLibrary().module.reset(); }

void UnloadMidiDll() {
    if (!MidiLibrary().module) return;
    // Must run before the module is released, because the code it calls lives in that module.
    CallVoid(kFree);
    FreeMidiDllLibrary();
}

int CallGGSSetDevice(int device, int option) {
    // After a failed load the module is still empty, so the next call tries again and may show the
    // message box again.
    if (!MidiLibrary().module) LoadMidiDll();
    return Call<int>(kSetDevice, -1, device, option);
}
int CallGGSLoadFile(const char* a, int b) { return Call<int>(kLoadFile, -1, a, b); }
int CallGGSReadMemory(const void* a, int b, int c) { return Call<int>(kReadMemory, -1, a, b, c); }
int CallGGSAddList(const char* a, int b, int c) { return Call<int>(kAddList, -1, a, b, c); }
int CallGGSReadList(const void* data, int size, int option, int listId) {
    // PrepareSoundLists takes any answer but 0 as a failure, so the -1 of a missing entry point is
    // reported like a file the player rejects.
    return Call<int>(kReadList, -1, data, size, option, listId);
}
void CallGGSFlushList() { CallVoid(kFlushList); }
void CallGGSDeleteList(int a) { CallVoid(kDeleteList, a); }
const char* CallGGSViewList() { return Call<const char*>(kViewList, ""); }
int CallGGSPlay(int option, int listId, int start) { return Call<int>(kPlay, -1, option, listId, start); }
void CallGGSStop() { CallVoid(kStop); }
void CallGGSPause() { CallVoid(kPause); }
void CallGGSSendReset(int a) { CallVoid(kSendReset, a); }
void CallGGSMasterVolume(int volume) { CallVoid(kMasterVolume, volume); }
void CallGGSTempoDepth(int depth) { CallVoid(kTempoDepth, depth); }
void CallGGSPitchDepth(int depth) { CallVoid(kPitchDepth, depth); }
int CallGGSGetSMFDatas(void* a, int b) { return Call<int>(kGetSmfDatas, -1, a, b); }
int CallGGSGetStatus(int a) { return Call<int>(kGetStatus, -1, a); }
void CallGGSAddDLS(const char* a) { CallVoid(kAddDls, a); }
void CallGGSCofigDlg(int a) { CallVoid(kConfigDlg, a); }

}  // namespace vorn
