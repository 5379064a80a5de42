// The parser of event texts: header lines with names and start conditions,
// "条件終了", then one body line per code.
#pragma once

#include "game/scenario/scenario_event.h"
#include "media/file/file.h"

namespace vorn {

// With stream 0 reads "Data\" + event.path whole; with an open stream reads
// up to and including its "EVENT_END" line and leaves the stream behind it.
// The event starts afresh (path, listKind and dungeonEventIndex kept).
// Mistakes are reported through the error box and the parse goes on; always
// true.
bool ParseScenarioEvent(ScenarioEvent& event, StreamHandle stream);

}  // namespace vorn
