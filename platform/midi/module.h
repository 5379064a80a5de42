// The MIDI player as a loadable module, the way the game uses an outside
// player library: load it, look its entry points up by name, free it. The
// entry points act on the one loaded player.
//
//   "GGSSetDevice"    int (int device, int option)       0: output open
//   "GGSReadList"     int (const void* smf, int size, int option, int listId)
//   "GGSFlushList"    void ()
//   "GGSDeleteList"   void (int listId)
//   "GGSPlay"         int (int option, int listId, int milliseconds)  option bit 0 loops
//   "GGSStop"         void ()
//   "GGSPause"        void ()                             pauses or resumes
//   "GGSSendReset"    void (int)
//   "GGSMasterVolume" void (int volume)                   -2500 silent .. 0 full
//   "GGSTempoDepth"   void (int depth)                    0 the recorded tempo
//   "GGSGetStatus"    int (int)                           1 playing, 0 not
//   "GGSFree"         void ()                             releases the output
// Other names are not exported.
#pragma once

#include <memory>
#include <string>

namespace vorn::midi {

using EntryPoint = void (*)();

class Module {
  public:
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    // Null for a name the module does not export.
    EntryPoint Find(const char* name) const;

  private:
    friend std::unique_ptr<Module> LoadModule(std::string* why);
    Module() = default;
};

// Null, with the reason, when the player cannot be made (no SoundFont) or
// a module is already loaded.
std::unique_ptr<Module> LoadModule(std::string* why);

}  // namespace vorn::midi
