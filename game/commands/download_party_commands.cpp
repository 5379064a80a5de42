/*
 * Starts internet downloads and edits the party, which is held as the graphic names of six map
 * characters. An edit reads all six names into a local array, changes the copy and writes the
 * whole array back, so an empty name means an empty slot. Edits of single slots or by name happen
 * in the command handler itself, while operations on the whole party go to a helper that does its
 * own writing. Both handlers return true on each path, even after showing an error box.
 */
#include "game/commands/download_party_commands.h"

#include <array>
#include <string>

#include "game/core/downloader.h"
#include "game/core/error_box.h"
#include "game/core/event_interpreter.h"
#include "game/core/game_services.h"
#include "game/core/main_interpreter.h"
#include "game/core/processing_location.h"
#include "game/core/variable_store.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

constexpr int kMembers = 6;  // the hero and five followers

std::string ExpandValues(EventInterpreter& it, const std::string& text) {
    return Services().presentation->ExpandMessageText(text, it.eventNumber, it.commonEventNumber, it.mapNumber, true,
                                                      true);
}

// Address and file text are both expanded before the downloader gets them, but the error box shows
// the address as the command holds it. A refused start is reported and not retried here.
bool DoDownload(EventInterpreter& it) {
    const std::string url = it.StringArgument(0);
    const bool started = TheDownloader().StartDownload(ExpandValues(it, url), ExpandValues(it, it.StringArgument(1)),
                                                       (it.Argument(1) & 1) != 0, it.Argument(2));
    if (!started) {
        ShowErrorBox(text::Sjis("前のインターネット接続が未終了です、以下のURLに接続できませんでした"), url, "");
    }
    return true;
}

// IDs run downwards from the hero, so the second follower is kHeroId - 2.
int32_t MemberId(int member) {
    return kHeroId - member;  // member 0 the hero, 1..5 the followers
}

std::array<std::string, kMembers> PartyNames() {
    std::array<std::string, kMembers> names;
    for (int i = 0; i < kMembers; ++i) names[size_t(i)] = Services().map->CharacterGraphic(MemberId(i));
    return names;
}

void SetPartyNames(const std::array<std::string, kMembers>& names) {
    for (int i = 0; i < kMembers; ++i) Services().map->SetCharacterGraphic(MemberId(i), names[size_t(i)]);
}

// Bit 0x100 of argument 1 chooses between the command's own text and a string variable named by
// argument 3, directly or through a value.
std::string NameArgument(EventInterpreter& it) {
    if (!(it.Argument(1) & 0x100)) return it.StringArgument(0);
    const int32_t source = it.Argument(3);
    // An operand naming a string is that string; otherwise its value names one.
    if (source >= 1000000 && !IsIntegerTarget(source)) return it.GetStringVariable(source);
    return it.GetStringVariable(it.GetVariableValue(source));
}

void PartyWide(int operation) {
    MapServices& map = *Services().map;
    std::array<std::string, kMembers> names = PartyNames();
    switch (operation) {
        case 0: {
            // Closes gaps while keeping the order: A, empty, B, empty, C, empty becomes A, B, C
            // and three empty names. The unfilled tail must be written too, or the old names there
            // would remain as duplicates.
            std::array<std::string, kMembers> packed;
            size_t next = 0;
            for (const std::string& name : names) {
                if (!name.empty()) packed[next++] = name;
            }
            SetPartyNames(packed);
            return;
        }
        case 1:
            // The empty braces make six empty strings, so the hero's graphic is cleared along with
            // the followers'.
            SetPartyNames({});
            return;
        case 2:
            map.ResetFollowerTrail();
            return;
        case 3:
        case 4:
            map.SetFormationMode(operation == 3);
            return;
        case 5:
        case 6:
            for (int i = 0; i < kMembers; ++i) map.SetCharacterOpacity(MemberId(i), operation == 5 ? 0 : 255);
            return;
        case 7:
            // Keeps all six slots, empty ones included, so operation 8 can put each name back in
            // its own place.
            MainInterpreter().partyList.assign(names.begin(), names.end());
            return;
        case 8: {
            const std::vector<std::string>& saved = MainInterpreter().partyList;
            // The saved list may have another length: with four names, slots 4 and 5 are emptied,
            // and names past the sixth are ignored.
            for (int i = 0; i < kMembers; ++i) names[size_t(i)] = size_t(i) < saved.size() ? saved[size_t(i)] : "";
            SetPartyNames(names);
            return;
        }
        default:
            return;
    }
}

bool DoPartyOperation(EventInterpreter& it) {
    MapServices& map = *Services().map;
    // Every call hands the party-wide selection to the followers' sprites anew.
    map.SetFollowerGraphicSelection(MainInterpreter().partyValue);
    const int operation = it.Argument(1) & 0x0F;
    // Only the operations on one member read its number (it may name a
    // random-number variable, which a read draws).
    const int32_t n = operation <= 2 ? it.GetVariableValue(it.Argument(2)) : 0;
    // Operations 0 to 2 index the array with n - 1, so n must be 1 to 6 before any of them runs.
    if (operation <= 2) {
        if (n < 1) {
            ShowErrorBox(text::Sjis("キャラ操作エラー：「0」人目以下の値が指定されました"),
                         text::Sjis("この指定は「1」人目以上でなければなりません"), GetProcessingLocationText());
            return true;
        }
        if (n > kMembers) {
            ShowErrorBox(text::Sjis("キャラ操作エラー：「7」人目以上の値が指定されました"),
                         text::Sjis("この指定は「6」人目以下でなければなりません"), GetProcessingLocationText());
            return true;
        }
    }
    std::array<std::string, kMembers> names = PartyNames();
    switch (operation) {
        case 0:
            names[size_t(n - 1)].clear();
            break;
        case 1:
            // Inserting shifts from the back so that no name is overwritten before it is copied.
            // With A to F and n = 3, E, D and C move one slot back, the new name takes the third
            // slot, and F drops out.
            for (int i = kMembers - 1; i >= n; --i) names[size_t(i)] = names[size_t(i - 1)];
            names[size_t(n - 1)] = NameArgument(it);
            break;
        case 2:
            names[size_t(n - 1)] = NameArgument(it);
            break;
        case 3: {
            const std::string name = NameArgument(it);
            // Clears each slot holding the name, not just the first, and leaves the gaps open;
            // closing them is party-wide operation 0.
            for (std::string& member : names) {
                if (member == name) member.clear();
            }
            break;
        }
        case 4:
            // The party-wide operation is in bits 4 to 7. Returning here matters: falling through
            // to the write below would put the names read earlier back over its changes.
            PartyWide((it.Argument(1) >> 4) & 0x0F);
            return true;
        default:
            return true;
    }
    SetPartyNames(names);
    return true;
}

}  // namespace

// The handlers are local to this file, so this registration is what makes them reachable by
// command number.
void InstallDownloadAndPartyCommands() {
    RegisterCommandHandler(260, DoDownload);
    RegisterCommandHandler(270, DoPartyOperation);
}

}  // namespace vorn
