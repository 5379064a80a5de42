// The library's log writer: "Log.txt" in the start-up folder.
#pragma once

#include <string>
#include <string_view>

namespace vorn {

// Appends a CP932 text to the log; returns -1 in every case. A new line gets
// a millisecond stamp and one TAB per indentation level; LF becomes CR LF.
int LogAdd(const char* text);
// Appends one of the library's own messages, written in UTF-8 in the source
// (converted to CP932 as every log text is).
void Log(const char* utf8);
// Formats (into 1024 bytes), appends "\n" and logs.
int LogFmtAdd(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Starts a fresh "Log.txt" unless log output is off; returns 1.
int StartLog();
int LogTabAdd();
int LogTabSub();
// flag 1: log output on, 0: off. Returns 0.
int SetOutputLogFlagBody(int flag);

// The folder that was current when the library started (CP932); the log is
// written there by absolute path. Empty until recorded: nothing is logged
// before that.
void SetStartupDirectory(std::string_view dir);
std::string GetStartupDirectory();

// Where the debugger output goes (CP932 text). The default sink writes to
// standard error only when VORN_DEBUG_OUTPUT is set in the environment.
using DebugOutputSink = void (*)(const char* cp932);
void SetDebugOutputSink(DebugOutputSink sink);

}  // namespace vorn
