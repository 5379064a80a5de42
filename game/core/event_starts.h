// Which event lists run and when: the condition operators shared by
// common-event starts, page conditions and branches; the idle main
// interpreter's pick of the next automatic event; page conditions and the
// page option bits the map code copies.
#pragma once

#include <cstdint>

#include "game/data/common_event.h"
#include "game/data/map_data.h"

namespace vorn {

class EventInterpreter;

// 0 >, 1 >=, 2 =, 3 <=, 4 <, 5 !=, 6 all bits of right set in left; any
// other operator never holds.
bool CheckConditionOperator(int op, int32_t left, int32_t right);

// A common event's start condition: its condition variable read as it
// stands (no self-variable rewriting) against the plain value.
bool CheckVariableCondition(const CommonEvent& event);

// True when every used slot holds; the used slots come first. Left codes
// naming any event's self variable and right codes naming this event's are
// read from the tested event.
bool CheckPageConditions(const PageConditions& block, int32_t eventId);

// One bit of a page's option byte as 0 or 1.
int GetPageOptionBit(const EventPage& page, int bit);
inline int GetMoveOptionBit0(const EventPage& page) { return GetPageOptionBit(page, 0); }
inline int GetMoveOptionBit1(const EventPage& page) { return GetPageOptionBit(page, 1); }
inline int GetMoveOptionBit2(const EventPage& page) { return GetPageOptionBit(page, 2); }
inline int GetMoveOptionBit3(const EventPage& page) { return GetPageOptionBit(page, 3); }
inline int GetMoveOptionBit4(const EventPage& page) { return GetPageOptionBit(page, 4); }
inline int GetMoveOptionBit5(const EventPage& page) { return GetPageOptionBit(page, 5); }
inline int GetPageOptionBit6(const EventPage& page) { return GetPageOptionBit(page, 6); }

// Starts at most one list on the idle main interpreter: the reserved common
// event, then a map event whose start was requested, then the first auto-run
// common event whose condition holds.
void PickAutoRunEvent(EventInterpreter& interpreter);

}  // namespace vorn
