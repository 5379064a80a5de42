// The parser of event texts: header lines with names and start conditions,
// "条件終了", then one body line per code.
#pragma once

#include <cstdint>
#include <string>

#include "game/scenario/scenario_event.h"
#include "game/scenario/scenario_line.h"
#include "media/file/file.h"

namespace vorn {

// Where a block of a caller's file stands: the file's name as the error
// boxes show it (from "Data\" on) and the lines before the block, so that
// the boxes name the line as the file counts it.
struct ScenarioBlockPlace {
    std::string file;
    int32_t linesBefore = 0;
};

// With stream 0 reads "Data\" + event.path whole; with an open stream reads
// up to and including its "EVENT_END" line and leaves the stream behind it
// (event.lineNumber then counts the file's lines up to there).
// The event starts afresh (path, listKind and dungeonEventIndex kept).
// Mistakes are reported through the error box and the parse goes on; always
// true.
bool ParseScenarioEvent(ScenarioEvent& event, StreamHandle stream, const ScenarioBlockPlace& place = {});
// The same for a block of a caller's file read through its own reader, so
// that a line cut at the block's edge is seen as one.
bool ParseScenarioEvent(ScenarioEvent& event, ScenarioLineReader& callersFile);

}  // namespace vorn
