/*
 * Appends CP932 text to one log file and copies it to a debug sink. Log and LogFmtAdd feed LogAdd,
 * which converts line feeds, puts a stamp and tabs at the start of a line, and turns the result
 * into UTF-8 before writing. The settings live in one object behind a mutex. SetStartupDirectory
 * has to supply a non-empty folder before LogAdd writes anything; StartLog empties the file and
 * sets the time from which stamps count.
 */
#include "media/base/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/clock/clock.h"
#include "platform/fs/fs.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

struct LogState {
    std::mutex mutex;
    int noLog = 0;
    int indent = 0;
    // 1 while the last text written did not end in a newline, so the next one joins that line
    // without stamp or tabs.
    int continuing = 0;
    int64_t startMs = 0;
    std::string startupDir;
    DebugOutputSink sink = nullptr;
    // Separate from sink so that an explicit null sink means silence, not the standard error
    // default.
    bool sinkSet = false;
};

LogState& State() {
    static LogState* s = new LogState;
    return *s;
}

std::string LogPath(const std::string& dir) {
    std::string p = dir;
    if (!p.empty() && p.back() != '\\' && p.back() != '/') p += '\\';
    return p + "Log.txt";
}

// Runs with the mutex held, so a sink must not call back into the log functions: the mutex is not
// recursive.
void DebugOut(LogState& s, const std::string& cp932) {
    if (s.sinkSet) {
        if (s.sink) s.sink(cp932.c_str());
        return;
    }
    static const bool enabled = std::getenv("VORN_DEBUG_OUTPUT") != nullptr;
    if (enabled) {
        std::string u = text::Cp932ToUtf8(cp932);
        std::fwrite(u.data(), 1, u.size(), stderr);
    }
}

// LF becomes CR LF, stepping over double-byte characters, until the first LF
// that already follows a CR; the rest is copied as it is.
std::string ConvertLineFeeds(const char* text) {
    std::string out;
    const std::string_view all(text);
    const size_t n = all.size();
    out.reserve(n * 2 + 1);
    size_t i = 0;
    for (; i < n; ++i) {
        unsigned char c = text[i];
        if (text::CharSize(all, i) == 2) {
            out += text[i];
            out += text[++i];
            continue;
        }
        if (c == '\n') {
            // Example: "a\nb\r\nc\n" becomes "a\r\nb\r\nc\n". The second LF ends the loop, so the
            // third stays bare.
            if (i > 0 && text[i - 1] == '\r') break;
            out += '\r';
        }
        out += char(c);
    }
    out.append(text + i, n - i);
    return out;
}

}  // namespace

int LogAdd(const char* text) {
    if (!text) return -1;
    LogState& s = State();
    std::string converted = ConvertLineFeeds(text);
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.noLog || s.startupDir.empty()) return -1;
    std::string out;
    if (!s.continuing) {
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%d:", int(clock::NowMilliseconds() - s.startMs));
        out = stamp;
        if (s.indent > 0) {
            std::string tabs(size_t(s.indent), '\t');
            out += tabs;
            // The debug output gets the tabs and the text, but not the stamp.
            DebugOut(s, tabs);
        }
    }
    out += converted;
    DebugOut(s, converted);
    // The file is UTF-8 on this platform, and names files as the disk does.
    std::string utf8 = text::WellFormedUtf8(fs::TextWithDiskNames(out));
    if (!fs::AppendFile(LogPath(s.startupDir), utf8.data(), utf8.size())) return -1;
    // Example: "a" at 12 ms writes "12:a" and sets this to 1; "b\n" then completes the line as
    // "12:ab" and CR LF, and clears it.
    s.continuing = converted.empty() || converted.back() != '\n';
    return -1;
}

void Log(const char* utf8) {
    LogAdd(text::Sjis(utf8));
}

int LogFmtAdd(const char* format, ...) {
    char buf[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf - 1, format, ap);
    va_end(ap);
    size_t len = std::char_traits<char>::length(buf);
    // vsnprintf was given 1023 bytes, so len is at most 1022: the newline and the new terminator
    // still fit in the last two bytes.
    buf[len] = '\n';
    buf[len + 1] = 0;
    return LogAdd(buf);
}

int StartLog() {
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.noLog) return 1;
    // The fallback only decides which file is emptied; LogAdd stays silent until a folder is
    // recorded.
    std::string dir = s.startupDir.empty() ? fs::CurrentDirectory() : s.startupDir;
    fs::WriteFileAtomic(LogPath(dir), "", 0);
    s.indent = 0;
    s.continuing = 0;
    s.startMs = clock::NowMilliseconds();
    return 1;
}

int LogTabAdd() {
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    ++s.indent;
    return 0;
}

int LogTabSub() {
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Stops at zero, so a surplus call does not cancel a later LogTabAdd.
    if (s.indent > 0) --s.indent;
    return 0;
}

int SetOutputLogFlagBody(int flag) {
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.noLog = !flag;
    return 0;
}

void SetStartupDirectory(std::string_view dir) {
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.startupDir = std::string(dir);
}

std::string GetStartupDirectory() {
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.startupDir;
}

void SetDebugOutputSink(DebugOutputSink sink) {
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.sink = sink;
    s.sinkSet = true;
}

}  // namespace vorn
