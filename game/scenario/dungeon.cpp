// The dungeon's answers to the game: events at the hero's cell, walking
// events, the trigger handshake and the run queue.
#include "game/scenario/dungeon.h"

#include "game/data/database.h"
#include "game/scenario/code_list_runner.h"
#include "game/scenario/scenario_services.h"
#include "game/scenario/start_conditions.h"

namespace vorn {

namespace {

// Cells outside the game's type read as `otherwise`, without a report.
int32_t CellOr(int32_t type, int32_t row, int32_t column, int32_t otherwise) {
    const Database& db = VariableDatabase();
    if (row < 0 || column < 0 || row >= db.GetDbDataCount(type) || column >= db.GetDbContentCount(type))
        return otherwise;
    return db.GetDbIntValue(type, row, column);
}

void SetEventCell(int32_t i, int32_t column, int32_t value) {
    VariableDatabase().SetDbIntValue(kDungeonEventType, i, column, value);
}

// A cell off the dungeon or off type 22 blocks. The cell is taken in 64
// bits: the game may have written any number as an event's position, and a
// step from the edge of int is off the dungeon, not an overflow.
bool Enterable(const DungeonScenario& d, int64_t x, int64_t y) {
    if (x < 0 || y < 0 || x >= d.dungeonWidth || y >= d.dungeonHeight) return false;
    // Type 22 holds the map with y as the row and x as the column.
    return CellOr(kDungeonMapType, int32_t(y), int32_t(x), 0) >= 1;
}

bool Startable(const DungeonScenario& d, size_t i) {
    return !d.events[i].vanished && TestScenarioStartConditions(d.events[i], true, d.startCounts[i]);
}

// The run queue gets a group of one copy, so running it leaves the program counter of the
// dungeon's own event untouched and the event can start again. The count rises when a copy is
// queued, not when it finishes, and Startable hands it to the condition test.
void Queue(DungeonScenario& d, size_t i) {
    d.runQueue.push_back({d.events[i]});
    d.startCounts[i] = int32_t(uint32_t(d.startCounts[i]) + 1u);
}

struct Cell {
    int32_t x, y;
};

// The position in type 23 counts, since the game may have moved the event; the start cell from the
// file stands in where the type has no such row or column.
Cell EventCell(const DungeonScenario& d, size_t i) {
    return {CellOr(kDungeonEventType, int32_t(i), 1, d.eventX[i]), CellOr(kDungeonEventType, int32_t(i), 2, d.eventY[i])};
}

// One coordinate below -10000 is enough, and kDungeonEveryCell lies far below it. A position such
// as -5 is merely off the map.
bool OnEveryCell(const Cell& c) { return c.x < -10000 || c.y < -10000; }

Cell HeroCell() { return {ScenarioReadVariable(kDungeonHeroXVariable), ScenarioReadVariable(kDungeonHeroYVariable)}; }

}  // namespace

int32_t DungeonMoveDirection(int32_t letter) {
    switch (letter) {
        case 'U': return 8;
        case 'D': return 2;
        case 'L': return 4;
        case 'R': return 6;
        case 'P': return kDungeonPauseDirection;
        case 'E': return kDungeonEndDirection;
        default: return 0;
    }
}

// Returns the direction unchanged, whether the step was taken, blocked or none at all (pause, end,
// 0), so the caller can store it either way.
int32_t MoveDungeonEvent(DungeonScenario& d, int32_t direction, int32_t event, int32_t x, int32_t y) {
    int64_t toX = x, toY = y;
    switch (direction) {
        case 2: ++toY; break;
        case 4: --toX; break;
        case 6: ++toX; break;
        case 8: --toY; break;
        default: return direction;
    }
    // An enterable cell is on the map, so its numbers fit.
    if (Enterable(d, toX, toY)) {
        const bool across = direction == 4 || direction == 6;
        SetEventCell(event, across ? 1 : 2, int32_t(across ? toX : toY));
    }
    return direction;
}

// An event is handled in one of three ways per call: hidden if it cannot start, started if the
// hero shares its cell, or moved one letter along its route.
int32_t CheckDungeonEventsAtPosition(DungeonScenario& d) {
    int32_t result = 0;
    const Cell hero = HeroCell();
    for (size_t i = 0; i < d.events.size(); ++i) {
        const int32_t row = int32_t(i);
        const Cell at = EventCell(d, i);
        if (!Startable(d, i)) {
            SetEventCell(row, 0, kDungeonHidden);
            continue;
        }
        if (OnEveryCell(at) || (at.x == hero.x && at.y == hero.y)) {
            // A trigger event at the hero's cell waits for CheckDungeonTriggerEvents; it is not
            // queued here and does not walk on either.
            if (!d.triggerFlags[i]) {
                Queue(d, i);
                if (d.blockFlags[i]) result = -1;
            }
            continue;
        }
        const std::vector<int32_t>& letters = d.moveLetters[i];
        const int32_t old = d.moveIndex[i];
        // An index of -1 marks an event without a "MOVE" option.
        if (old < 0 || size_t(old) >= letters.size()) continue;
        const int32_t direction = DungeonMoveDirection(letters[size_t(old)]);
        MoveDungeonEvent(d, direction, row, at.x, at.y);
        // The route repeats: with three letters the index runs 0, 1, 2, 0. A blocked step uses up
        // its letter as well.
        d.moveIndex[i] = int32_t((size_t(old) + 1) % letters.size());
        // The cell is read back because the step may have been blocked.
        const Cell now = EventCell(d, i);
        // A blocking event that walks into the hero is put back and started from there. For
        // example, at (3, 4) with the letter R and the hero at (4, 4), column 1 becomes 4, then 3
        // again, and the index returns to the same R for the next call.
        if (now.x == hero.x && now.y == hero.y && d.blockFlags[i]) {
            SetEventCell(row, 1, at.x);
            SetEventCell(row, 2, at.y);
            Queue(d, i);
            d.moveIndex[i] = old;
        } else {
            SetEventCell(row, 6, direction);
        }
    }
    return result;
}

int32_t CheckDungeonEventsAtPosition() { return CheckDungeonEventsAtPosition(DungeonScenarioInstance()); }

// Without the handshake value, the first match is reported as its index plus 1, so that 0 can mean
// none. With it, the matching events are queued and do not set the result.
int32_t CheckDungeonTriggerEvents(DungeonScenario& d) {
    int32_t result = 0;
    const Cell hero = HeroCell();
    for (size_t i = 0; i < d.events.size(); ++i) {
        if (!d.triggerFlags[i] || !Startable(d, i)) continue;
        const Cell at = EventCell(d, i);
        if (!OnEveryCell(at) && (at.x != hero.x || at.y != hero.y)) continue;
        if (ScenarioReadVariable(kDungeonTriggerVariable) == kDungeonTriggerStart)
            Queue(d, i);
        else if (result == 0)
            result = int32_t(i) + 1;
    }
    return result;
}

int32_t CheckDungeonTriggerEvents() { return CheckDungeonTriggerEvents(DungeonScenarioInstance()); }

// Works on the first group and, within it, on the last copy, until that copy has finished. A
// finished copy is removed in a call of its own, since RunScenarioCodeList answers true only when
// it had nothing left to run.
bool RunDungeonEventQueue(DungeonScenario& d) {
    if (d.runQueue.empty()) return false;
    std::vector<ScenarioEvent>& group = d.runQueue.front();
    if (!group.empty()) {
        ScenarioEvent& copy = group.back();
        if (!RunScenarioCodeList(copy)) return true;
        const int32_t i = copy.dungeonEventIndex;
        // A copy from an earlier dungeon names no event of this one.
        if (i >= 0 && size_t(i) < d.events.size() && d.events[size_t(i)].path == copy.path) {
            if (copy.vanished) d.events[size_t(i)].vanished = true;
            // The run may have changed what the start conditions depend on, so they are tested
            // again.
            if (!Startable(d, size_t(i))) SetEventCell(i, 0, kDungeonHidden);
        }
        group.pop_back();
    }
    // `group` refers to the erased element and must not be used after this.
    if (group.empty()) d.runQueue.erase(d.runQueue.begin());
    return true;
}

bool RunDungeonEventQueue() { return RunDungeonEventQueue(DungeonScenarioInstance()); }

}  // namespace vorn
