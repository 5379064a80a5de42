/*
 * Brings the library's parts up in a fixed order and takes them down again on a normal end, a
 * failed start or a fatal error. LibraryInitBody records each part in the state behind L() as it
 * comes up, and EndStartedParts reads those records to end what is there, so the three ways out
 * share one path. The same state keeps the system facts that OutputSystemInfo gathers and the
 * getters hand out. Graphics, sound and input are reached through the hook table, which must be
 * filled before the start.
 */
#include "media/system/library.h"

#include <sys/utsname.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "media/file/archive.h"
#include "media/base/cpu.h"
#include "media/file/file.h"
#include "media/base/hooks.h"
#include "media/base/load_report.h"
#include "media/base/lock.h"
#include "media/base/log.h"
#include "media/base/memory.h"
#include "media/net/network.h"
#include "media/base/util.h"
#include "media/system/window.h"
#include "platform/clock/clock.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

// Which parts of the library are up, so that a failed start-up and the end
// take down exactly those.
struct StartedParts {
    bool com = false;
    bool window = false;
    bool input = false;
    bool sound = false;
    bool graphics = false;
};

// One record for the whole library, reached through L(). `initialising` is 1 from the moment the
// start-up begins its work until it succeeds or fails, so that a fatal exit in between still ends
// the parts that are up.
struct LibraryState {
    int initialising = 0;
    LibraryInitFailure failure = LibraryInitFailure::kNone;
    StartedParts parts;
    int osCode = kOsCodeXp;
    int directXVersion = 0;
    int mmx = 0, sse = 0, sse2 = 0;
    int hasCycleCounter = 0;
    uint64_t counterFrequency = 1'000'000;
    int counterUsable = 1;
    uint64_t cycleFrequency = 0;
    LibrarySystemInfo info;
};

// Created on first use and not deleted, so it stays valid for code that runs late in the process,
// such as the destructors of other statics.
LibraryState& L() {
    static LibraryState* s = new LibraryState;
    return *s;
}

// "PRETTY_NAME" of /etc/os-release, or empty.
std::string DistributionName() {
    FILE* f = std::fopen("/etc/os-release", "r");
    if (!f) return {};
    char line[512];
    std::string name;
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, "PRETTY_NAME=", 12) != 0) continue;
        // Skips the 12 characters of the key; the line end and the quotes go next, so
        // PRETTY_NAME="Debian" gives Debian.
        name = line + 12;
        while (!name.empty() && (name.back() == '\n' || name.back() == '"')) name.pop_back();
        if (!name.empty() && name.front() == '"') name.erase(0, 1);
        break;
    }
    std::fclose(f);
    return name;
}

// The processor clock in MHz as the system reports it; 0 when unknown.
int CpuMhz() {
    if (FILE* f = std::fopen("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", "r")) {
        long khz = 0;
        int n = std::fscanf(f, "%ld", &khz);
        std::fclose(f);
        // The file counts in kHz: 3600000 gives 3600. When it is missing or holds no positive
        // number, /proc/cpuinfo is tried.
        if (n == 1 && khz > 0) return int(khz / 1000);
    }
    FILE* f = std::fopen("/proc/cpuinfo", "r");
    if (!f) return 0;
    char line[512];
    double mhz = 0;
    while (std::fgets(line, sizeof line, f)) {
        // A blank in the pattern matches any run of white space, so tabs before the colon do no
        // harm. The first processor's line is enough.
        if (std::sscanf(line, "cpu MHz : %lf", &mhz) == 1) break;
    }
    std::fclose(f);
    return int(mhz);
}

// Ends whatever parts are up: those that draw, play or read input go before
// the window they are bound to, the window before COM, and the leak report
// comes last, once every part has given its memory back.
void EndStartedParts() {
    LibraryState& l = L();
    LibraryHooks& h = Hooks();
    h.endScreenLog();
    DeleteAllWebConnections();
    EndNetWork();
    h.endMusic();
    if (l.parts.graphics) h.endGraphics();
    // Each flag drops once its part is ended, so a second pass does not end the same part twice.
    l.parts.graphics = false;
    h.resetGraphTables();
    h.resetFontTables();
    if (l.parts.input) h.endInput();
    l.parts.input = false;
    if (l.parts.sound) h.endSound();
    l.parts.sound = false;
    if (l.parts.window) EndMainWindow();
    l.parts.window = false;
    if (l.parts.com) {
        Log("ＣＯＭを終了... 完了\n");
        l.parts.com = false;
    }
    // OnActivate restores the graph system only while this flag is up, so activation messages
    // handled below do not ask for it after the graphics have ended.
    SetLibraryStartedFlag(0);
    // Messages left for a window that is gone; without a window the step
    // has nothing to wait for.
    while (MainWindowExists() && !GetQuitFlag() && ProcessMessageBody() == 0) {
    }
    // Leaves the process in the directory the start-up found, whatever the game changed to since.
    std::string dir = GetStartupDirectory();
    if (!dir.empty()) FileFuncChangeDir(dir.c_str());
    ArcCloseUnusedArchives();
    DumpMemory();
}

// A failed start-up whose reason nobody named.
int Failed() {
    // A reason recorded earlier stays, such as kAnotherCopy from the window code, so
    // SetLibraryInitFailure has to be called before this.
    if (L().failure == LibraryInitFailure::kNone) L().failure = LibraryInitFailure::kOther;
    return -1;
}

}  // namespace

int LibraryInitBody() {
    LibraryState& l = L();
    LibraryHooks& h = Hooks();
    if (GetLibraryStartedFlag()) return 0;
    // Cleared for this attempt, or Failed would keep the reason of an earlier one.
    l.failure = LibraryInitFailure::kNone;
    // A program that left a seam empty would fail somewhere in play; it
    // fails here instead, naming the seam.
    if (const char* empty = FirstEmptyLibrarySlot()) {
        LogFmtAdd(text::Sjis("ライブラリの接続口 %s が設定されていないため起動できません"), empty);
        std::fprintf(stderr, "vorn: the media library cannot start: %s is not filled\n", empty);
        return Failed();
    }
    l.initialising = 1;
    h.applyScreenModeOption();
    h.buildMovieColorTables();
    ArcInitialize();
    SetFileFunctionTable(nullptr);
    char dir[kMaxPathBytes] = {};
    // Stored before the game can change directory; EndStartedParts goes back to it.
    if (FileFuncGetDir(dir) > 0) SetStartupDirectory(dir);
    StartLog();
    ForgetReportedLines();

    window::DesktopInfo desktop;
    int desktopBits = window::Current().Desktop(&desktop) ? desktop.bits : 0;
    int requested = h.requestedScreenBits();
    // A 24-bit desktop refuses the start in window mode, a requested depth of 24 in either mode.
    // None of the parts in StartedParts is up yet, so this returns without EndStartedParts.
    if ((desktopBits == 24 && GetWindowModeFlag()) || requested == 24) {
        Log("DEdizedは２４ビットカラーモードに対応していません\n");
        l.initialising = 0;
        return Failed();
    }

    SetPerformanceCounterState(1'000'000, 1);
    OutputSystemInfo();
    h.resetRestoreGraphCallback();
    h.resetGraphTables();
    h.resetFontTables();

    // `ok` carries the outcome from stage to stage: once one fails, the later ones are skipped and
    // the single failure branch below ends what is up.
    bool ok = StartCom() == 0;
    if (ok) {
        l.parts.com = true;
        ok = CreateMainWindow() == 0;
        // A window half made (or a thread started) is ended with the rest.
        l.parts.window = true;
    }
    if (ok) {
        InitWebConnections();
        ok = h.initInput() == 0;
        // Taken from the result: input that failed to start is not ended later, whereas the window
        // is marked even when its making failed.
        l.parts.input = ok;
    }
    if (ok) {
        // The outcome of the sound start does not reach `ok`, so the start-up goes on to the
        // graphics either way.
        h.initSound();
        l.parts.sound = true;
        ok = h.initGraphics() >= 0;
        l.parts.graphics = ok;
        // Named before Failed runs, which would otherwise record kOther.
        if (!ok) SetLibraryInitFailure(LibraryInitFailure::kNoScreen);
    }
    if (!ok) {
        EndStartedParts();
        l.initialising = 0;
        return Failed();
    }
    h.initKeyInput();
    // Up before afterStart and the self test, so both run with the library counted as started.
    SetLibraryStartedFlag(1);
    h.afterStart();
    if (!GetWindowModeFlag()) ForceForegroundWindow(1);
    h.drawSelfTest();
    l.initialising = 0;
    return 0;
}

LibraryInitFailure GetLibraryInitFailureBody() { return L().failure; }

void SetLibraryInitFailure(LibraryInitFailure failure) { L().failure = failure; }

int LibraryEndBody() {
    if (!GetLibraryStartedFlag()) return 0;
    EndStartedParts();
    return 0;
}

namespace {

// The shared end of the fatal exits. A null `said` keeps standard error silent, and a null
// `message` logs as an empty line.
[[noreturn]] void EndProcess(const char* message, const char* said, int status) {
    // The end steps touch what the message thread touches: hold the lock
    // (a caller inside a body holds it already; the lock nests) and never
    // give it back.
    LockLibrary();
    LogAdd(message ? message : "");
    LogAdd("\n");
    if (said) {
        // Standard output goes first, so that the game's own lines come before this one when both
        // streams end in the same place.
        std::fflush(stdout);
        std::fprintf(stderr, "vorn: the game ended: %s\n", said);
        std::fflush(stderr);
    }
    // During the start-up the started flag is still 0; `initialising` covers that stretch.
    if (GetLibraryStartedFlag() || L().initialising) EndStartedParts();
    TearDownLibraryLock();
    // Runs no static destructors and no atexit handlers, which could otherwise meet threads that
    // are still running.
    std::_Exit(status);
}

}  // namespace

void FatalErrorExit(const char* message) { EndProcess(message, nullptr, -1); }

void FatalLimitExit(const char* message, const std::string& why) { EndProcess(message, why.c_str(), 1); }

void FatalErrorExitFmt(const char* format, ...) {
    char buffer[1024];
    va_list ap;
    va_start(ap, format);
    FormatStringV(buffer, sizeof buffer, format, ap);
    va_end(ap);
    FatalErrorExit(buffer);
}

const LibrarySystemInfo& GetLibrarySystemInfo() {
    return L().info;
}

void SetSystemMemoryInfo(int64_t total, int64_t available) {
    L().info.totalMemory = total;
    L().info.freeMemory = available;
}

void OutputSystemInfo() {
    LibraryState& l = L();
    Log("システムの情報を出力します\n");
    LogTabAdd();
    LogFmtAdd("DEdized Ver%s", "2.25");

    utsname u{};
    uname(&u);
    std::string distribution = DistributionName();
    char os[512];
    std::snprintf(os, sizeof os, "%s ( %s %s %s )",
                  distribution.empty() ? u.sysname : distribution.c_str(), u.sysname, u.release,
                  u.machine);
    l.info.osText = text::Utf8ToCp932(os);
    l.osCode = kOsCodeXp;
    Log("ＯＳ  ");
    LogAdd(l.info.osText.c_str());
    LogAdd("\n");
    l.directXVersion = 0x70000;

    const CpuInfo& cpu = GetCpuInfo();
    // A ladder on which each step needs the one before: MMX, SSE and SSE2 together give 5, while
    // SSE2 without SSE stays at 3. Level 2 does not occur.
    int level = 0;
    if (cpu.hasCpuid) level = 1;
    if (level && cpu.mmx) level = 3;
    if (level == 3 && cpu.sse) level = 4;
    if (level == 4 && cpu.sse2) level = 5;
    l.hasCycleCounter = cpu.hasTsc;
    if (cpu.hasTsc) {
        int mhz = CpuMhz();
        l.info.cpuMhz = mhz;
        l.cycleFrequency = uint64_t(mhz) * 1'000'000;
        if (mhz > 0) LogFmtAdd(text::Sjis("ＣＰＵ動作速度：大体%.2fGHz"), mhz / 1000.0);
    }
    // The switch below sets just the flags it finds support for, so a repeated call has to start
    // from zero.
    l.mmx = l.sse = l.sse2 = 0;
    switch (level) {
        case 0:
            Log("ＣＰＵＩＤ命令は使えません\n");
            break;
        case 1:
            Log("ＭＭＸは使えません\n");
            break;
        default:
            Log("ＭＭＸ命令を使用します\n");
            l.mmx = CheckMmxSupport();
            if (level >= 4) {
                Log("ＳＳＥ命令が使用可能です\n");
                l.sse = 1;
            }
            if (level >= 5) {
                Log("ＳＳＥ２命令が使用可能です\n");
                l.sse2 = 1;
            }
            break;
    }
    if (level > 0) {
        Log("ＣＰＵベンダ：");
        LogAdd((cpu.vendor + "\n").c_str());
        if (!cpu.brand.empty()) {
            LogFmtAdd(text::Sjis("ＣＰＵ名：%s"), cpu.brand.c_str());
            l.info.cpuBrand = cpu.brand;
        }
    }
    LogTabSub();
}

void SetPerformanceCounterState(uint64_t frequency, int usable) {
    L().counterFrequency = frequency;
    // A frequency of 0 makes the counter unusable, which keeps GetNowHiPerformanceCount from
    // dividing by it.
    L().counterUsable = usable && frequency != 0;
}
uint64_t GetPerformanceCounterFrequency() {
    return L().counterFrequency;
}
int GetPerformanceCounterUsable() {
    return L().counterUsable;
}

int GetOsCode() {
    return L().osCode;
}
int GetDirectXVersion() {
    return L().directXVersion;
}
int GetMMXFlag() {
    return L().mmx;
}
int GetSseFlag() {
    return L().sse;
}
int GetSse2Flag() {
    return L().sse2;
}
int GetLibraryInitializingFlag() {
    return L().initialising;
}

// Computes clock microseconds times 1,000,000 divided by the frequency: at 1,000,000 a clock value
// of 5,000,000 comes out unchanged. The product is taken in 128 bits because 64 would overflow
// once the clock passes about 213 days. Without a usable counter the millisecond clock times 1000
// serves, in the same unit but coarser steps.
uint64_t GetNowHiPerformanceCount(int /*useCycleCounter*/) {
    uint64_t frequency = GetPerformanceCounterFrequency();
    if (!GetPerformanceCounterUsable() || frequency == 0)
        return uint64_t(clock::NowMilliseconds()) * 1000;
    U128 product, quotient;
    MulU64To128(uint64_t(clock::NowMicroseconds()), 1'000'000, &product);
    DivU128By64(product, frequency, &quotient);
    return quotient.low;
}

// The flag itself is set by LibraryInitBody once this has returned 0.
int StartCom() {
    LibraryState& l = L();
    if (l.parts.com) return -1;
    Log("ＣＯＭの初期化... ");
    Log("成功しました\n");
    return 0;
}

}  // namespace vorn
