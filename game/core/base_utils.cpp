/*
 * Handles Shift-JIS bytes, text formatting and the program's folder. GetProgramFolder reads the
 * path of the running executable from /proc, converts it to CP932 and lets ProgramFolderOf cut it
 * after the last separator.
 */
#include "game/core/base_utils.h"

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/fs/fs.h"
#include "platform/text/text.h"

namespace vorn {
int GetSjisByteKind(std::string_view text, int index) {
    if (index < 0) return kSjisSingle;
    int kind = kSjisSingle;
    for (size_t i = 0;; ++i) {
        // Past the end a zero is read, which ends the walk for an index beyond the text.
        unsigned char c = i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
        if (c == 0) return kSjisSingle;
        kind = NextSjisByteKind(kind, c);
        if (i == static_cast<size_t>(index)) return kind;
    }
}

std::string IntToText(int32_t value) { return std::to_string(value); }

std::string FormatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The measuring call uses up args, so the second pass needs its own copy.
    va_list again;
    va_copy(again, args);
    int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string out;
    if (n > 0) {
        // One byte more than the text, for the NUL that vsnprintf writes.
        std::vector<char> buffer(static_cast<size_t>(n) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, again);
        out.assign(buffer.data(), static_cast<size_t>(n));
    }
    va_end(again);
    return out;
}

std::string ProgramFolderOf(std::string_view programFile) {
    std::string folder(programFile);
    // Separators are found outside double-byte characters only: a backslash
    // may be the trail byte of one.
    size_t cut = 0;
    for (size_t i = 0; i < folder.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(folder[i]);
        if (text::IsLeadByte(c) && i + 1 < folder.size()) {
            ++i;
            continue;
        }
        if (c == '/' || c == '\\') {
            folder[i] = '\\';
            cut = i + 1;
        }
    }
    folder.resize(cut);
    // A bare file name has no folder part and gives the current folder.
    if (folder.empty()) folder = ".\\";
    return folder;
}

std::string GetProgramFolder() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // The added slash keeps the last folder name, which would otherwise be cut off as a file name.
    if (ec) return ProgramFolderOf(fs::DiskToCp932(std::filesystem::current_path(ec).string() + "/"));
    return ProgramFolderOf(fs::DiskToCp932(exe.string()));
}

}  // namespace vorn
