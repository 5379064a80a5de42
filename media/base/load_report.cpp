/*
 * Words the reasons for failed loads and writes them to standard error. A refusal waits in a
 * string of the loading thread until TakeLoadRefusal empties it, and ReportLoadFailure prints the
 * finished line. Holds and once scopes count per thread, while the set of lines already reported
 * is shared by all threads behind a mutex.
 */
#include "media/base/load_report.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <utility>

#include "platform/fs/fs.h"

namespace vorn {

namespace {

thread_local std::string lastRefusal;
// Counters rather than flags let scopes nest: when an inner one ends, the outer one still applies.
thread_local int holds = 0;
thread_local int onceScopes = 0;

// The lines reported once; a sound may fail on its own thread.
struct ReportedLines {
    std::mutex mutex;
    std::set<std::string, std::less<>> lines;
};
ReportedLines& Reported() {
    static ReportedLines* reported = new ReportedLines;  // reports may come late in the exit
    return *reported;
}

// The length is stored because the bytes may hold zeros: the MPEG marks begin with two, where
// strlen would give 0.
struct Signature {
    size_t offset;
    const char* bytes;
    size_t length;
    const char* format;
};

// What each kind takes, named as the refusal names it.
struct KindFacts {
    const char* word;
    const char* notOne;
    const char* takes;
    std::span<const Signature> signatures;
};

// TGA data has no leading mark to look for, so a refused TGA file gets the general reason unless
// its first bytes happen to match an entry.
constexpr Signature kPictureSignatures[] = {
    {0, "\x89PNG", 4, "PNG"}, {0, "\xFF\xD8\xFF", 3, "JPEG"}, {0, "BM", 2, "BMP"},
    {0, "DDS ", 4, "DDS"},    {0, "BGRA", 4, "BGRA"},
};
// WAVE stands at offset 8, behind the RIFF tag and a 4-byte size; "AVI " below is placed the same
// way.
constexpr Signature kSoundSignatures[] = {
    {8, "WAVE", 4, "WAVE"}, {0, "OggS", 4, "Ogg Vorbis"}, {0, "ID3", 3, "MP3"}, {0, "\xFF\xFB", 2, "MP3"},
    {0, "\xFF\xF3", 2, "MP3"}, {0, "\xFF\xF2", 2, "MP3"},
};
constexpr Signature kMovieSignatures[] = {
    {0, "OggS", 4, "Ogg"},         {8, "AVI ", 4, "AVI"}, {0, "\x00\x00\x01\xBA", 4, "MPEG"},
    {0, "\x00\x00\x01\xB3", 4, "MPEG"}, {4, "ftyp", 4, "MP4"}, {0, "\x30\x26\xB2\x75", 4, "ASF"},
    // An MP4 or QuickTime file may start with another top-level atom than "ftyp".
    {4, "moov", 4, "MP4"}, {4, "mdat", 4, "MP4"}, {4, "wide", 4, "MP4"}, {4, "free", 4, "MP4"},
};

KindFacts Facts(LoadedKind kind) {
    switch (kind) {
        case LoadedKind::kPicture:
            return {"picture", "not a picture the player reads", "no BMP, JPEG, PNG, TGA, DDS or BGRA data",
                    kPictureSignatures};
        case LoadedKind::kSound:
            return {"sound", "not a sound the player plays", "no WAVE, MP3 or Ogg Vorbis data", kSoundSignatures};
        case LoadedKind::kMovie:
            return {"movie", "not a movie the player plays", "no Ogg Theora, MPEG, AVI, ASF or MP4 data",
                    kMovieSignatures};
        // With no signatures, data files and maps skip the search in RefusedDataReason and get the
        // general reason, unless they are empty.
        case LoadedKind::kData: return {"data file", "not a data file", "damaged, or written by something else", {}};
        case LoadedKind::kMap: break;
    }
    return {"map", "not a map file", "damaged, or written by something else", {}};
}

}  // namespace

std::string ShownFileName(std::string_view cp932File) { return fs::ShownPath(cp932File); }

void ReportLoadFailure(LoadedKind kind, std::string_view cp932File, std::string_view reason) {
    // A held failure leaves before FirstTimeReported, so it is not counted as reported and can
    // still be told later.
    if (holds > 0) return;
    const std::string line = std::string("vorn: ") + Facts(kind).word + " \"" + ShownFileName(cp932File) + "\": " +
                             std::string(reason) + "\n";
    // Lines are recorded only inside a once scope; a failure reported outside one does not silence
    // a later one inside.
    if (onceScopes > 0 && !FirstTimeReported(line)) return;
    // Flushing stdout first keeps earlier output ahead of this line when both go to the same
    // terminal.
    std::fflush(stdout);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

std::string RefusedDataReason(LoadedKind kind, std::span<const uint8_t> head) {
    if (head.empty()) return "an empty file";
    const KindFacts facts = Facts(kind);
    // The first match in table order wins, and the size test keeps a short head from being read
    // past its end. A head starting with "BM" gives "not a picture the player reads (BMP data it
    // cannot decode)".
    for (const Signature& s : facts.signatures)
        if (head.size() >= s.offset + s.length && std::memcmp(head.data() + s.offset, s.bytes, s.length) == 0)
            return std::string(facts.notOne) + " (" + s.format + " data it cannot decode)";
    return std::string(facts.notOne) + " (" + facts.takes + ")";
}

std::string SizedFileReason(LoadedKind kind, std::string_view format, uint64_t width, uint64_t height,
                            std::string_view met) {
    // Only the width picks the article. A length of 2, 5 or 8 digits means the leading group is
    // read as a two-digit number: 11000 is "eleven thousand" and takes "an", but 1100 has four
    // digits and takes "a".
    const std::string w = std::to_string(width);
    // Said as a number is read: "an 8193", "an 11000", "an 18", else "a".
    const bool vowel = w[0] == '8' || (w.size() % 3 == 2 && (w.starts_with("11") || w.starts_with("18")));
    std::string reason = (vowel ? "an " : "a ") + w + " x " + std::to_string(height) + " ";
    if (!format.empty()) reason += std::string(format) + " ";
    return reason + Facts(kind).word + ", " + std::string(met);
}

std::string LargerThanDataReason(LoadedKind kind, std::string_view format, uint64_t width, uint64_t height) {
    return SizedFileReason(kind, format, width, height, "larger than its data could code");
}

std::string MoreMemoryReason(LoadedKind kind, std::string_view format, uint64_t width, uint64_t height) {
    return SizedFileReason(kind, format, width, height, "more memory than a picture may take");
}

void SetLoadRefusal(std::string reason) { lastRefusal = std::move(reason); }

// Loaders run from the inside out, so the first reason left is the most precise and must not be
// overwritten.
void SetLoadRefusalIfNone(std::string reason) {
    if (lastRefusal.empty()) lastRefusal = std::move(reason);
}

std::string TakeLoadRefusal() { return std::exchange(lastRefusal, {}); }

LoadReportHold::LoadReportHold() { ++holds; }
LoadReportHold::~LoadReportHold() { --holds; }

bool FirstTimeReported(std::string_view line) {
    ReportedLines& reported = Reported();
    std::lock_guard<std::mutex> lock(reported.mutex);
    // Looking up and adding are one step under the lock, so two threads failing with the same line
    // cannot both be told it is new.
    return reported.lines.emplace(line).second;
}

void ForgetReportedLines() {
    ReportedLines& reported = Reported();
    std::lock_guard<std::mutex> lock(reported.mutex);
    reported.lines.clear();
}

// on_ remembers whether this object was counted, so the destructor takes back exactly what was
// added; one made with false changes nothing.
LoadReportOnce::LoadReportOnce(bool on) : on_(on) { onceScopes += on_ ? 1 : 0; }
LoadReportOnce::~LoadReportOnce() { onceScopes -= on_ ? 1 : 0; }

}  // namespace vorn
