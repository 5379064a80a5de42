/*
 * Turns the three published numbers into one CP932 text, read at the moment of the call, so
 * callers hold a snapshot.
 */
#include "game/core/processing_location.h"

#include "game/core/base_utils.h"
#include "platform/text/text.h"

namespace vorn {

std::string GetProcessingLocationText() {
    const ProcessingLocation& at = CurrentProcessingLocation;
    return FormatText(
        text::Sjis(
            "処理地点:【マップEv %d コモンEv %d 行%d】  　※もし並列処理のｴﾗｰなら地点不明です"),
        at.mapEvent, at.commonEvent, at.line);
}

}  // namespace vorn
