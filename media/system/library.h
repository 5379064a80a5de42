// Library start-up and end, the system information gathered at start-up,
// the microsecond clock and the fatal-error exit.
#pragma once

#include <cstdint>
#include <string>

#include "media/system/entries.h"

namespace vorn {

// 0 (also when already started), or -1 with everything it started ended
// again: no window, no message thread.
int LibraryInitBody();
// 0. Does nothing when the library is not started.
int LibraryEndBody();
LibraryInitFailure GetLibraryInitFailureBody();
// Called where the start-up fails for a reason the program names.
void SetLibraryInitFailure(LibraryInitFailure failure);

// Logs the message, ends the library, tears the lock down and ends the
// process with exit code -1 (255).
[[noreturn]] void FatalErrorExit(const char* message);
[[noreturn]] void FatalErrorExitFmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same end where a game asked for more than the library holds (a full
// graph table): standard error says why ("vorn: the game ended: " and
// `why`, UTF-8) and the exit status is 1, as a game's other fatal data
// errors have it.
[[noreturn]] void FatalLimitExit(const char* message, const std::string& why);

struct LibrarySystemInfo {
    std::string osText;    // CP932
    std::string cpuBrand;  // up to 48 characters
    int cpuMhz = 0;
    // Bytes; wide enough for the memory of today's machines.
    int64_t freeMemory = 0;
    int64_t totalMemory = 0;
};
const LibrarySystemInfo& GetLibrarySystemInfo();
void SetSystemMemoryInfo(int64_t total, int64_t available);
void OutputSystemInfo();

// The operating-system code the library reports: 263, Windows XP on the NT
// platform, which the screen layer and the game's fall-backs expect.
constexpr int kOsCodeXp = 263;
int GetOsCode();
int GetDirectXVersion();
// 1 when MMX is used.
int GetMMXFlag();
int GetSseFlag();
int GetSse2Flag();

// Microseconds since an arbitrary origin. useCycleCounter asks for the
// processor's cycle counter; on this platform the monotonic clock already
// runs on it, so both requests read that clock.
uint64_t GetNowHiPerformanceCount(int useCycleCounter);

// The performance counter: its frequency (counts per second) and whether it
// is usable. The monotonic clock in microseconds serves, always usable.
void SetPerformanceCounterState(uint64_t frequency, int usable);
uint64_t GetPerformanceCounterFrequency();
int GetPerformanceCounterUsable();

// COM is not needed on this platform: starting it only keeps the flag.
// 0, or -1 when already started.
int StartCom();

int GetLibraryInitializingFlag();

}  // namespace vorn
