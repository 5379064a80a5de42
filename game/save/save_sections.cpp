/*
 * Lays out three parts of a save image: the main interpreter's values, the variable database and
 * the input log. One template walks the interpreter's values in both directions, with Out or In
 * deciding whether a field is written or read. The writers return nothing: a value that does not
 * fit shows only in the RecordWriter's failed(), which the caller has to ask. A reader that
 * returns false may already have filled part of its target.
 */
#include "game/save/save_sections.h"

#include <algorithm>

#include "game/data/database_files.h"
#include "game/data/database_writer.h"
#include "game/save/save_section_io.h"

namespace vorn {
namespace {

using save_io::In;
using save_io::Out;

// The main interpreter's values in file order; a field marked with a version
// is present from that version on.
template <typename Io, typename State>
bool VisitInterpreterState(Io& io, State& s) {
    // Reserved fields are written as 0 and skipped on reading, yet must stay: without these two
    // bytes each later field would be read two bytes early.
    io.Reserved8();
    io.Reserved8();
    io.I32(s.playSeconds);
    io.Reserved32();
    io.I32(s.currentBgm);
    io.I32(s.currentBgs);
    io.F32(s.gameSpeed);
    io.I32(s.frameSkipMode);
    io.I32(s.sv0);
    io.I32(s.messageWindowX);
    io.I32(s.messageWindowY);
    io.I32(s.choiceWindowX);
    io.I32(s.choiceWindowY);
    for (auto& v : s.choiceSettings) io.I32(v);
    io.I32(s.choiceSetting4);
    for (auto* tone : {&s.toneCurrent, &s.toneTarget, &s.toneStart})
        for (auto& v : *tone) io.I16(v);
    io.I16(s.toneFramesLeft);
    io.I16(s.toneFramesTotal);
    for (auto& v : s.flashColour) io.I16(v);
    io.I16(s.flashFramesLeft);
    io.I16(s.flashFramesTotal);
    io.I32(s.fontSize);
    for (auto& v : s.parallaxSettings) io.I32(v);
    for (auto& v : s.fogSettings) io.I32(v);
    io.U8(s.moveFlag);
    io.I16(s.partyValue);
    io.I32(s.keyRepeat.delay);
    io.I32(s.keyRepeat.interval);
    for (auto& v : s.messageLayout) io.I16(v);
    for (auto& v : s.textInputBox) io.I16(v);
    for (auto& v : s.messageSettings) io.I32(v);
    io.U8(s.choiceOption);
    // Only reading can enter this branch, since Out::Older is false: a version 96 save has four
    // bytes here that later ones lack.
    if (io.Older(96)) io.Reserved32();
    io.I32(s.scrollValue);
    if (io.Has(98)) {
        io.I32(s.textSetting);
        io.I32(s.windowSetting);
    }
    // The version blocks stand in rising order, so the section of an older save just ends sooner:
    // version 100 is read up to keyInputValues, and the key configuration and all after it keep
    // their values. A new field belongs in a new block at the end, under a raised
    // kSaveFormatVersion.
    if (io.Has(100)) {
        io.I32(s.transitionGraphic);
        io.I32(s.transitionFrames);
        io.U8(s.transitionWait);
        io.List(s.partyList, 4, [&](auto& name) { io.Str32(name); });
        io.List(s.userValues, 4, [&](auto& v) { io.I32(v); });
        io.I32(s.choiceDrawing);
        io.I32(s.parallaxScroll);
        io.I32(s.fogScroll);
        for (auto& v : s.keyInputValues) io.I32(v);
    }
    if (io.Has(101)) {
        io.I32(s.keyConfig.decisionKey);
        io.I32(s.keyConfig.decisionPad);
        io.I32(s.keyConfig.cancelKey);
        io.I32(s.keyConfig.cancelPad);
        io.I32(s.keyConfig.subKey);
        io.I32(s.keyConfig.subPad);
    }
    if (io.Has(102)) io.I16(s.sv37);
    if (io.Has(103)) {
        io.Str16(s.systemString1);
        io.Str16(s.systemString2);
    }
    if (io.Has(104)) io.I32(s.frameCounter);
    if (io.Has(106))
        for (auto& v : s.volumes) io.I32(v);
    return io.Ok();
}

}  // namespace

void WriteMainInterpreterState(RecordWriter& writer, const MainInterpreterValues& state) {
    Out out{writer};
    VisitInterpreterState(out, state);
}

bool ReadMainInterpreterState(SaveStreamCursor& cursor, MainInterpreterValues& state) {
    In in{cursor};
    return VisitInterpreterState(in, state);
}

void WriteVariableDbSection(RecordWriter& writer, const Database& database) {
    writer.WriteUint8(kVariableDbSectionMarker);
    writer.WriteCount<int32_t>(database.types.size());
    for (const DbTypeData& type : database.types) {
        // A type in a save always carries the marker -2.
        DbTypeData saved = type;
        // Set on a copy, since the database is const and keeps its own marker.
        saved.formatMarker = -2;
        WriteDbTypeData(writer, saved);
    }
}

void WriteInputLog(RecordWriter& writer, const InputLog& log) {
    writer.WriteUint8(kInputLogSectionMarker);
    // Every entry has its kind and its value, and a run's value is one byte.
    if (log.kinds.size() != log.values.size()) writer.Refuse();
    writer.WriteCount<int32_t>(log.kinds.size());
    // Testing failed() keeps a log with unequal lists, refused above, from being indexed past the
    // shorter one.
    for (size_t i = 0; i < log.kinds.size() && !writer.failed(); ++i) {
        writer.WriteUint8(log.kinds[i]);
        if (log.kinds[i] >= kLogSeed) {
            writer.WriteInt32(log.values[i]);
        } else if (log.values[i] < 0 || log.values[i] > UINT8_MAX) {
            // A value of 256 is refused here, where the cast below would have stored 0.
            writer.Refuse();
        } else {
            writer.WriteUint8(static_cast<uint8_t>(log.values[i]));
        }
    }
}

bool ReadInputLog(SaveStreamCursor& cursor, InputLog& log) {
    // Emptied first, so a save without a log leaves an empty one, with no pending key or replay
    // position from before.
    log.kinds.clear();
    log.values.clear();
    log.pendingKey = 0;
    log.pendingRun = 0;
    log.replayPosition = 0;
    log.replayedFrames = 0;
    uint8_t marker = 0;
    if (!cursor.ReadUint8(marker)) return false;
    if (marker != kInputLogSectionMarker) return true;  // a save without a log
    int32_t n = 0;
    // An entry takes at least two bytes, its kind and a one-byte value, so 10 bytes left hold 5
    // entries at most. The count is checked before reserve asks for memory.
    if (!cursor.ReadInt32(n) || !cursor.FitsCount(n, 2)) return false;
    log.kinds.reserve(static_cast<size_t>(n));
    log.values.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        uint8_t kind = 0;
        if (!cursor.ReadUint8(kind)) return false;
        int32_t value = 0;
        if (kind >= kLogSeed) {
            if (!cursor.ReadInt32(value)) return false;
        } else {
            uint8_t small = 0;
            if (!cursor.ReadUint8(small)) return false;
            value = small;
        }
        log.kinds.push_back(kind);
        log.values.push_back(value);
    }
    return true;
}

}  // namespace vorn
