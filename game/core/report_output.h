// Where the error box and the message box send their reports until the real
// boxes exist: an installed sink, else the log and standard error.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace vorn {

// The one installed sink of a kind (a std::function type); empty by default.
template <typename Sink>
Sink& InstalledSink() {
    static Sink* sink = new Sink;  // never destroyed: reports may come late in the exit
    return *sink;
}

// Writes the non-empty CP932 texts to the log, each as its lines (the line
// feeds that end one are left out), and, as UTF-8, to standard error under
// the given heading; a control byte shows as '?' in both.
void ReportToLogAndStderr(const char* heading, std::initializer_list<std::string> texts);

// A report that a game can cause again and again (a file it reads at every
// frame) and that no box shows: made as ReportToLogAndStderr makes it, but
// only the first time since the library started that `key` is reported.
void ReportOnceToLogAndStderr(std::string_view key, const char* heading, const std::string& text);

}  // namespace vorn
