// Command 122: a source text (the command's string, a string variable, one
// named indirectly, or typed by the player), optionally cut to its first line
// or character, read from a file, written into one, or a folder listing;
// expanded and stored as text or as the number it begins with.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "game/commands/event_start_commands.h"
#include "game/commands/variable_math.h"
#include "game/core/base_utils.h"
#include "game/core/error_box.h"
#include "game/core/event_interpreter.h"
#include "game/core/game_services.h"
#include "game/core/main_interpreter.h"
#include "game/core/processing_location.h"
#include "game/core/report_output.h"
#include "game/core/run_values.h"
#include "game/core/variable_store.h"
#include "media/media.h"
#include "platform/fs/fs.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

enum Operation : int {
    kStore = 0,
    kAppend = 1,
    kFirstLine = 2,
    kTakeFirstLine = 3,
    kTakeFirstCharacter = 4,
    kReadFile = 5,
    kWriteFile = 6,
    kListFolder = 7,
};

// A text file read into a variable is cut here rather than allocating
// whatever a file claims.
constexpr int kMaxReadBytes = 16 << 20;
const char* const kNoFile = "<NoFile>";

// A name from game data that stays inside the game folder.
bool InsideGameFolder(const std::string& name) { return fs::ConfineToFolder("", name).has_value(); }

// The source variable of kind 2 steps: argument 3 itself unless it names no
// string variable.
void StoreRest(EventInterpreter& it, int kind, const std::string& rest) {
    const int32_t source = it.Argument(3);
    if (kind == 1) {
        it.SetStringVariable(source, rest);
    } else if (kind == 2) {
        if (it.GetStringVariable(source) != "<<ERROR>>") it.SetStringVariable(source, rest);
        else it.SetStringVariable(it.GetVariableValue(source), rest);
    }
}

std::string AfterFirst(const std::string& text, const char* separator) {
    const size_t at = text.find(separator);
    return at == std::string::npos ? std::string() : text.substr(at + std::char_traits<char>::length(separator));
}

std::string ReadTextFile(const std::string& name) {
    if (!InsideGameFolder(name)) return kNoFile;
    const StreamHandle stream = FileReadOpen(name.c_str(), 0);
    if (stream == 0) return kNoFile;
    // A file that opened but tells no size is read as far as the cut.
    const int64_t fileSize = FileReadSize(name.c_str());
    const int size = fileSize < 0 ? kMaxReadBytes : int(std::min<int64_t>(fileSize, kMaxReadBytes));
    if (fileSize < 0 || fileSize > kMaxReadBytes) {
        // A game may read it at every frame: the cut is told once a run.
        const std::string said = "text file \"" + name + "\" is over 16 MB: a string variable takes its first " +
                                 std::to_string(kMaxReadBytes) + " bytes";
        ReportOnceToLogAndStderr(said, "vorn", said);
    }
    std::vector<char> buffer(size_t(std::max(size, 0)) + 1, 0);
    if (size > 0 && FileRead(buffer.data(), size, stream) <= 0) buffer.assign(1, 0);
    FileReadClose(stream);
    return std::string(buffer.data());
}

// Text mode: every line feed is written as CR LF.
void WriteTextFile(const std::string& name, const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    if (!InsideGameFolder(name) || !fs::WriteFileAtomic(name, out.data(), out.size()))
        ShowErrorBox(text::Sjis("ファイルを出力できませんでした、アクセス制限されている可能性があります"), name, "");
}

// The entries of a folder below the program folder, one a line, in the
// order Windows lists them ("." and "..", which are left out, come first);
// a folder that is missing or leaves the game folder lists the program
// folder.
std::string ListFolder(const std::string& name) {
    std::optional<std::vector<fs::DirEntry>> entries;
    if (!name.empty()) {
        if (std::optional<std::string> folder = fs::ConfineToFolder(ProgramFolder, name))
            entries = fs::ListDirectory(*folder);
    }
    if (!entries) entries = fs::ListDirectory(ProgramFolder.empty() ? std::string(".") : ProgramFolder);
    std::string out;
    if (!entries) return out;
    for (const fs::DirEntry& entry : *entries) {
        if (!out.empty()) out += '\n';
        out += entry.name;
    }
    return out;
}

// False when the input could not be made.
bool StartTextInput(EventInterpreter& it, int32_t target, const std::string& startText, bool cancelAllowed) {
    MainInterpreterState& main = MainInterpreter();
    KeyStringInput& input = KeyInput();
    main.textInputResult = 1;
    input.SetFontSize(main.fontSize * DisplayScale);
    const int32_t length = std::clamp(it.GetVariableValue(it.Argument(3)), 1, kKeyInputLimit);
    const int handle = input.Make(length, cancelAllowed);
    if (handle <= 0) {
        main.textInputResult = -1;
        return false;
    }
    input.SetActive(handle);
    it.textInputHandle = handle;
    it.textInputTarget = target;
    it.textInputText = startText;
    return true;
}

}  // namespace

bool DoStringOperation(EventInterpreter& it) {
    const int32_t flags = it.Argument(2);
    const int kind = flags & 0x0F;
    const int operation = (flags >> 8) & 0x0F;
    const int32_t target = (flags & 0x10) ? it.GetVariableValue(it.Argument(1)) : it.Argument(1);
    std::string t, s;
    if (operation == kAppend || operation == kWriteFile) t = it.GetStringVariable(target);
    switch (kind) {
        case 0: s = it.StringArgument(0); break;
        case 1: s = it.GetStringVariable(it.Argument(3)); break;
        case 2:
            s = IsIntegerTarget(it.Argument(3)) ? it.GetStringVariable(it.GetVariableValue(it.Argument(3)))
                                                : it.GetStringVariable(it.Argument(3));
            break;
        case 3:
            // A keyboard input that cannot start leaves everything as it was.
            if (!StartTextInput(it, target, t, flags & 0x1000)) return true;
            t.clear();
            break;
        default: break;
    }
    if (operation == kFirstLine || operation == kTakeFirstLine) {
        if (operation == kTakeFirstLine) {
            if (kind == 1) StoreRest(it, kind, s.find("\r\n") != std::string::npos ? AfterFirst(s, "\r\n") : AfterFirst(s, "\n"));
            else if (kind == 2) StoreRest(it, kind, AfterFirst(s, "\n"));
        }
        s = s.substr(0, s.find('\n'));
    } else if (operation == kTakeFirstCharacter) {
        const size_t n = std::min(s.size(), size_t(GetSjisByteKind(s, 0) == kSjisLead ? 2 : 1));
        StoreRest(it, kind, s.substr(n));
        s.resize(n);
    } else if (operation == kReadFile) {
        s = ReadTextFile(s);
    } else if (operation == kWriteFile) {
        if (s.empty()) {
            if (TestPlayFlag)
                ShowErrorBox(
                    text::Sjis("[文字列操作] テスト専用エラー:書き込み先が空欄です。ファイル出力しませんでした。"),
                    GetProcessingLocationText(), "");
            return true;
        }
        WriteTextFile(s, t);
        return true;
    } else if (operation == kListFolder) {
        s = ListFolder(s);
    }
    s = Services().presentation->ExpandMessageText(s, it.eventNumber, it.commonEventNumber, it.mapNumber, false, false);
    t += s;
    if (IsIntegerTarget(target)) it.SetVariableValue(target, LeadingNumber(t));
    else it.SetStringVariable(target, t);
    return true;
}

}  // namespace vorn
