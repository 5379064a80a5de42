// Command 150: show, move, fade out and remove, or cancel the delayed
// commands of a range of pictures.
#include <algorithm>

#include "game/commands/flow_commands.h"
#include "game/core/game_services.h"
#include "game/presentation/picture_list.h"

namespace vorn {
namespace {

struct PictureArguments {
    int operation, kind, blend, anchor, zoomMode;
    bool relative, range, scrollLink;
};

// Each field takes four bits, except the two single-bit flags at the top. 0x01001021 gives
// operation 1, kind 2, anchor 1 and a range. The values are listed in the order of the struct's
// members, so zoomMode (bits 20 to 23) comes before relative (bits 16 to 19); reordering the
// members would mix them up.
PictureArguments Unpack(uint32_t a) {
    return {int(a & 0xF),           int((a >> 4) & 0xF),  int((a >> 8) & 0xF),     int((a >> 12) & 0xF),
            int((a >> 20) & 0xF),   ((a >> 16) & 0xF) == 1, (a & (1u << 24)) != 0, (a & (1u << 25)) != 0};
}

}  // namespace

bool DoPicture(EventInterpreter& it) {
    const PictureArguments a = Unpack(uint32_t(it.Argument(1)));
    // The trailing arguments are optional, so the count decides whether they are read or keep
    // their defaults.
    const size_t count = it.currentArguments.size();
    auto gv = [&](size_t n) { return it.GetVariableValue(it.Argument(n)); };

    int32_t colour = kPictureNoChangeColour, delay = 0;
    if (a.operation == 0 || a.operation == 1) {
        // The colour is taken as written, while the delay goes through GetVariableValue and may
        // come from a variable.
        if (count >= 14) colour = it.Argument(13);
        if (count >= 15) delay = gv(14);
    } else if (a.operation == 2) {
        if (count >= 5) delay = gv(4);
        if (count >= 6) colour = it.Argument(5);
    }
    int32_t first = gv(2), last = first;
    if (a.range) {
        // The end of the range follows the operation's last optional argument, so its place
        // differs: 15 for show and move, 6 for fade-out, 3 otherwise.
        const size_t endAt = a.operation <= 1 ? 15 : a.operation == 2 ? 6 : 3;
        if (count > endAt) {
            const int32_t end = gv(endAt);
            // The larger bound must be taken before first changes. From 9 to 4 gives last 9 and
            // then first 4; the other way round, both would be 4.
            last = std::max(first, end);
            first = std::min(first, end);
        }
    }
    PictureList& list = Pictures();
    PresentationServices& text = *Services().presentation;
    switch (a.operation) {
        case 0: {
            // The scroll link travels as an extra bit in the blend value, and only when a picture
            // is shown; a move passes the plain blend.
            const int32_t blend = a.blend + (a.scrollLink ? kPictureScrollLinkBit : 0);
            // Kind 2 draws expanded text and makes no use of arguments 4 and 5, which only file
            // pictures read.
            if (a.kind == 2) {
                const std::string shown = text.ExpandMessageText(it.StringArgument(0), it.eventNumber,
                                                                 it.commonEventNumber, it.mapNumber, false, true);
                ShowStringPictures(list, first, last, shown, gv(8), gv(9), gv(6), gv(7), blend, gv(3), gv(10),
                                   a.zoomMode, gv(11), a.anchor, colour, delay, a.relative);
                break;
            }
            std::string file;
            if (a.kind == 0 || a.kind == 3)
                file = it.StringArgument(0);
            else if (a.kind == 1 || a.kind == 4)
                file = text.RestoreEscapeText(it.GetStringVariable(it.Argument(12)));
            else
                break;  // no such show kind
            // Kinds 3 and 4 find their file as 0 and 1 do, and differ only in the last flag passed
            // here.
            ShowPictures(list, first, last, file, gv(4), gv(5), gv(8), gv(9), gv(6), gv(7), blend, gv(3), gv(10),
                         a.zoomMode, gv(11), a.anchor, colour, delay, a.relative, a.kind >= 3);
            break;
        }
        case 1:
            MovePictures(list, first, last, gv(8), gv(9), gv(6), gv(7), a.blend, gv(3), gv(10), a.zoomMode, gv(11),
                         colour, delay, a.relative);
            break;
        case 2: FadeOutPictures(list, first, last, gv(3), delay, colour); break;
        case 3: CancelDelayedPictureCommands(list, first, last); break;
        default: break;
    }
    return true;
}

}  // namespace vorn
