/*
 * Turns a slot number and a save name into the path of a save file, and words the messages for the
 * names that give none. SaveFilePath decides: it builds the file name, checks it in a fixed order
 * and hands back the first reason that applies. SaveNameRefusalCause turns that reason into text,
 * and ShownName makes control bytes visible in the names the messages quote. Nothing here keeps
 * state of its own.
 */
#include "game/save/save_names.h"

#include <algorithm>
#include <cstdio>

#include "game/core/base_utils.h"
#include "game/core/error_box.h"
#include "game/core/run_values.h"
#include "media/base/log.h"
#include "platform/fs/fs.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

// Slot 3 with the name "Data" gives "Data03.sav" and slot 120 gives "Data120.sav"; slot 0 takes
// the name as it is, with no extension added. Sixteen bytes hold even "-2147483648" and its NUL.
std::string SlotFileName(int32_t slot, const std::string& name) {
    if (slot == 0) return name;
    char number[16];
    std::snprintf(number, sizeof number, "%.2i", slot);
    return name + number + ".sav";
}

// The bytes a file name cannot hold on Windows (nor on our disks, as NUL):
// 1 to 31 and NUL. DEL (0x7F) is a character of a name like any other.
bool IsControlByte(char c) {
    // The cast matters where char is signed: the lead byte 0x83 would be -125 there and pass for a
    // control byte.
    return static_cast<unsigned char>(c) < 0x20;
}

}  // namespace

std::string ShownName(const std::string& name) {
    std::string shown;
    for (char c : name) {
        if (IsControlByte(c) || c == 0x7F) {
            shown += '^';
            // Adding '@' (0x40) turns 0x01 into 'A' and 0x1B into '['.
            shown += static_cast<char>(c == 0x7F ? '?' : c + '@');
        } else {
            shown += c;
        }
    }
    return shown;
}

std::optional<std::string> SaveFilePath(int32_t slot, const std::string& name, SaveNameRefusal* why) {
    SaveNameRefusal refusal = SaveNameRefusal::None;
    std::optional<std::string> path;
    const std::string fileName = SlotFileName(slot, name);
    // The sign is tested first because a negative slot would still format into a name, one ending
    // in "-01.sav" for -1.
    if (slot < 0) {
        refusal = SaveNameRefusal::NegativeSlot;
    } else if (std::any_of(name.begin(), name.end(), IsControlByte)) {
        // Windows takes no byte below 0x20 into a file name.
        refusal = SaveNameRefusal::NotAName;
    } else if (!fs::EndsInFileName(fileName)) {
        refusal = SaveNameRefusal::NoFileName;
    } else {
        std::string folder = ProgramFolder;
        if (!folder.empty() && folder.back() == '\\') folder.pop_back();
        if (folder.empty()) folder = ".";
        fs::NameRefusal fsRefusal = fs::NameRefusal::None;
        path = fs::JoinInsideFolder(folder, fileName, &fsRefusal);
        if (!path)
            refusal = fsRefusal == fs::NameRefusal::LeavesFolder ? SaveNameRefusal::LeavesFolder
                                                                 : SaveNameRefusal::NotAName;
    }
    // Set on success too, as None, so the caller's variable keeps no earlier refusal.
    if (why) *why = refusal;
    return path;
}

std::string SaveTitle(int32_t slot, const std::string& name) {
    return slot == 0 ? FormatText(text::Sjis("セーブデータ「%s」"), ShownName(name).c_str())
                     : FormatText(text::Sjis("セーブデータ%.2i"), slot);
}

std::string SaveNameRefusalCause(SaveNameRefusal why, const std::string& name) {
    const char* format = nullptr;
    switch (why) {
        case SaveNameRefusal::None: return {};
        case SaveNameRefusal::NegativeSlot: return text::Sjis("セーブデータの番号がマイナスです");
        case SaveNameRefusal::NoFileName: format = "セーブ名「%s」はファイルを指していません"; break;
        case SaveNameRefusal::LeavesFolder: format = "セーブ名「%s」はゲームのフォルダの外を指しています"; break;
        case SaveNameRefusal::NotAName: format = "セーブ名「%s」にはファイル名に使えない文字があります"; break;
    }
    // Only the format passes through Sjis; the name goes in afterwards with the bytes it has. A
    // new refusal needs its own case above, or format is still null here.
    return FormatText(text::Sjis(format), ShownName(name).c_str());
}

std::string NameTooLongCause(const fs::NameTooLong& tooLong) {
    if (tooLong.wholePath)
        return FormatText(text::Sjis("セーブファイルのパスはディスク上で%zuバイトあり、%zuバイトまでしか置けません"),
                          tooLong.bytes, tooLong.room);
    return FormatText(text::Sjis("セーブ名の「%s」はディスク上で%zuバイトあり、%zuバイトまでしか置けません"),
                      ShownName(tooLong.part).c_str(), tooLong.bytes, tooLong.room);
}

void ReportRefusedLoad(int32_t slot, const std::string& name, SaveNameRefusal why) {
    if (why != SaveNameRefusal::LeavesFolder && why != SaveNameRefusal::NotAName) return;
    LogFmtAdd("load refused for its name: %s", ShownName(name).c_str());
    ShowErrorBox(SaveTitle(slot, name) + text::Sjis("を読み込めませんでした"), SaveNameRefusalCause(why, name),
                 text::Sjis("ゲームはそのまま続きます"));
}

}  // namespace vorn
