/*
 * Exposes one process-wide MIDI player through a table of named, C-style entry points.
 * LoadModule() creates the player and hands out the Module that stands for it, Find() maps names
 * to functions, and destroying the Module drops the player. Entry points called while none is
 * loaded do nothing or return a failure or idle value. The player becomes audible only after the
 * device entry point has attached it to the sound output.
 */
#include "platform/midi/module.h"

#include <cstring>
#include <mutex>

#include "platform/midi/player.h"

namespace vorn::midi {

namespace {

// The loaded module's player: entry points carry no context.
std::mutex gMutex;
std::shared_ptr<Player> gPlayer;
bool gAttached = false;

// Returns a counted reference rather than a bare pointer, so a player stays alive through a call
// even if the Module is destroyed meanwhile, and gMutex need not be held during that call.
std::shared_ptr<Player> Current() {
    std::lock_guard<std::mutex> lock(gMutex);
    return gPlayer;
}

// Attaches at most once however often it is called; attaching twice would enter the same source
// again.
int SetDevice(int, int) {
    std::lock_guard<std::mutex> lock(gMutex);
    if (!gPlayer) return -1;
    if (!gAttached) audio::AttachOutputSource(gPlayer);
    gAttached = true;
    return 0;
}

int ReadList(const void* smf, int size, int, int listId) {
    auto p = Current();
    // The size is checked while still signed, as a negative one would turn into a huge size_t.
    if (!p || !smf || size <= 0) return -1;
    return p->AddList(listId, {static_cast<const uint8_t*>(smf), size_t(size)});
}

void FlushList() {
    if (auto p = Current()) p->ClearLists();
}
void DeleteList(int listId) {
    if (auto p = Current()) p->DeleteList(listId);
}
int Play(int option, int listId, int milliseconds) {
    auto p = Current();
    return p ? p->Play(option, listId, milliseconds) : -1;
}
void Stop() {
    if (auto p = Current()) p->Stop();
}
void Pause() {
    if (auto p = Current()) p->TogglePause();
}
void SendReset(int) {
    if (auto p = Current()) p->Reset();
}
void MasterVolume(int volume) {
    if (auto p = Current()) p->SetMasterVolume(volume);
}
void TempoDepth(int depth) {
    if (auto p = Current()) p->SetTempoDepth(depth);
}
int GetStatus(int) {
    auto p = Current();
    return p && p->Playing() ? 1 : 0;
}
// Detaches and stops but keeps gPlayer and its lists, so a later SetDevice() can attach the same
// player again.
void Free() {
    std::shared_ptr<Player> p;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        p = gPlayer;
        if (gAttached && p) audio::DetachOutputSource(p.get());
        gAttached = false;
    }
    if (p) p->Stop();
}

struct Export {
    const char* name;
    EntryPoint entry;
};

const Export kExports[] = {
    {"GGSSetDevice", reinterpret_cast<EntryPoint>(&SetDevice)},
    {"GGSReadList", reinterpret_cast<EntryPoint>(&ReadList)},
    {"GGSFlushList", reinterpret_cast<EntryPoint>(&FlushList)},
    {"GGSDeleteList", reinterpret_cast<EntryPoint>(&DeleteList)},
    {"GGSPlay", reinterpret_cast<EntryPoint>(&Play)},
    {"GGSStop", reinterpret_cast<EntryPoint>(&Stop)},
    {"GGSPause", reinterpret_cast<EntryPoint>(&Pause)},
    {"GGSSendReset", reinterpret_cast<EntryPoint>(&SendReset)},
    {"GGSMasterVolume", reinterpret_cast<EntryPoint>(&MasterVolume)},
    {"GGSTempoDepth", reinterpret_cast<EntryPoint>(&TempoDepth)},
    {"GGSGetStatus", reinterpret_cast<EntryPoint>(&GetStatus)},
    {"GGSFree", reinterpret_cast<EntryPoint>(&Free)},
};

}  // namespace

std::unique_ptr<Module> LoadModule(std::string* why) {
    std::lock_guard<std::mutex> lock(gMutex);
    if (gPlayer) {
        *why = "the MIDI player is already loaded";
        return nullptr;
    }
    // On failure gPlayer stays null, so loading can be tried again.
    gPlayer = Player::Create(why);
    if (!gPlayer) return nullptr;
    return std::unique_ptr<Module>(new Module);
}

Module::~Module() {
    // Declared outside the locked block so that this reference is released, and the player
    // possibly destroyed, after gMutex is unlocked.
    std::shared_ptr<Player> p;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        if (gAttached && gPlayer) audio::DetachOutputSource(gPlayer.get());
        gAttached = false;
        p = std::move(gPlayer);
    }
}

// The pointers are cast to one common type. The caller must cast back to the entry's real
// signature before calling.
EntryPoint Module::Find(const char* name) const {
    if (!name) return nullptr;
    for (const Export& e : kExports)
        if (std::strcmp(e.name, name) == 0) return e.entry;
    return nullptr;
}

}  // namespace vorn::midi
