#include "game/core/input_log.h"

#include "game/core/base_utils.h"
#include "game/core/error_box.h"
#include "game/core/game_random.h"
#include "media/base/log.h"
#include "platform/text/text.h"

namespace vorn {

uint8_t KeyByteOf(const InputFrame& f) {
    return static_cast<uint8_t>(f.up | f.down << 1 | f.left << 2 | f.right << 3 | f.decision << 4 |
                                f.cancel << 5 | f.sub << 6 | f.extra << 7);
}

InputFrame FrameOfKeyByte(uint8_t key) {
    auto bit = [key](int i) { return static_cast<uint8_t>(key >> i & 1); };
    return {bit(0), bit(1), bit(2), bit(3), bit(4), bit(5), bit(6), bit(7)};
}

InputLog::InputLog() : InputLog(GameRandom(kGameRandomRead, 0)) {}

InputLog::InputLog(uint32_t seed) {
    Append(kLogSeed, static_cast<int32_t>(seed));
}

void InputLog::Append(uint8_t kind, int32_t value) {
    kinds.push_back(kind);
    values.push_back(value);
}

void InputLog::PushInputLogEntry() {
    if (pendingRun != 0) Append(static_cast<uint8_t>(pendingRun), pendingKey);
    pendingKey = 0;
    pendingRun = 0;
}

void InputLog::AppendSeedEntry(uint32_t state) {
    PushInputLogEntry();
    Append(kLogSeed, static_cast<int32_t>(state));
}

void InputLog::AppendSeedCheckEntry(uint32_t state) {
    PushInputLogEntry();
    Append(kLogSeedCheck, static_cast<int32_t>(state));
}

void InputLog::RecordInputFrame(const InputFrame& frame) {
    const uint8_t key = KeyByteOf(frame);
    if (key == pendingKey) {
        if (++pendingRun >= kLogLongestRun) {
            Append(kLogLongestRun, key);
            pendingRun = 0;  // the key stays: the next equal frame starts a new run
        }
        return;
    }
    if (pendingRun != 0) Append(static_cast<uint8_t>(pendingRun), pendingKey);
    pendingKey = key;
    pendingRun = 1;
}

InputFrame InputLog::ReplayInputFrame() {
    InputFrame frame;
    // Loaded logs are untrusted: both lists are read only where both hold an entry.
    const size_t count = kinds.size() < values.size() ? kinds.size() : values.size();
    for (;;) {
        if (replayPosition >= count) {
            // The request comes first: the box reads the physical keys then, and
            // its polls cannot come back here. The end is reported once.
            if (!ReplayStopRequest) {
                ReplayStopRequest = 1;
                ShowErrorBox(text::Sjis("リプレイデータが終了しました"), "", "");
            }
            break;
        }
        const uint32_t position = replayPosition;
        const uint8_t kind = kinds[position];
        const int32_t value = values[position];
        if (kind > kLogLongestRun || kind == kLogRunReplayed) {
            // Past the entry before any box: the box's own polls consume the
            // frames after it, as they did when recorded, and never meet it again.
            ++replayPosition;
            if (kind == kLogSeedCheck && position >= 10) {
                const uint32_t now = GameRandom(kGameRandomRead, 0);
                if (static_cast<uint32_t>(value) != now)
                    ShowErrorBox(FormatText(text::Sjis("乱数シードが違います 保存=%d 現在=%d"),
                                            value, static_cast<int32_t>(now)),
                                 "", "");
            } else if (kind > kLogLongestRun && kind < kLogSeed) {
                LogFmtAdd("input log: entry %u has the unknown kind %d; passed over", position,
                          static_cast<int>(kind));
            }
            continue;
        }
        frame = FrameOfKeyByte(static_cast<uint8_t>(value));
        kinds[position] = static_cast<uint8_t>(kind - 1);
        break;
    }
    ++replayedFrames;
    return frame;
}

}  // namespace vorn
