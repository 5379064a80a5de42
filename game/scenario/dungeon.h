// The dungeon mode of the scenario engine: a grid dungeon read from one text
// file, written into variable-database types 22 (the map) and 23 (the
// events), from which the game's own events draw and move. The engine answers
// which events start at the hero's cell, moves the walking events and runs
// the queued events one step per call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/scenario/scenario_event.h"

namespace vorn {

inline constexpr int32_t kDungeonMapType = 22;
inline constexpr int32_t kDungeonEventType = 23;
inline constexpr int32_t kDungeonMaxSize = 100;
// The hero's cell, and the trigger handshake.
inline constexpr int32_t kDungeonHeroXVariable = 2900060;
inline constexpr int32_t kDungeonHeroYVariable = 2900061;
inline constexpr int32_t kDungeonTriggerVariable = 2900062;
inline constexpr int32_t kDungeonTriggerStart = 100000;
// Display states of type 23's column 0.
inline constexpr int32_t kDungeonShown = 1;
inline constexpr int32_t kDungeonHidden = 10;
// The stored position of an event that stands on every cell.
inline constexpr int32_t kDungeonEveryCell = -1000000;
// Directions written into column 6 for "P" and "E".
inline constexpr int32_t kDungeonPauseDirection = 100;
inline constexpr int32_t kDungeonEndDirection = 101;

struct DungeonScenario {
    std::vector<ScenarioEvent> events;
    std::vector<int32_t> eventX, eventY;  // eventPositions: the start cells
    std::string dungeonName;
    int32_t dungeonWidth = 0;
    int32_t dungeonHeight = 0;
    std::vector<std::vector<int32_t>> cells;  // [x][y]
    std::vector<std::vector<ScenarioEvent>> runQueue;
    // Per event, parallel to `events`.
    std::vector<std::vector<int32_t>> moveLetters;
    std::vector<int32_t> moveIndex;
    std::vector<bool> blockFlags;
    std::vector<bool> triggerFlags;
    std::vector<std::string> triggerTexts;
    std::vector<std::string> displayNames;
    std::vector<int32_t> startCounts;

    bool operator==(const DungeonScenario&) const = default;
};

// The game's one dungeon.
DungeonScenario& DungeonScenarioInstance();
// The title restart: a fresh library and a fresh dungeon (the name maps stay).
void RestartScenarioEngine();

// "Data\" + folder + "\Dungeon\" + fileName ("DataOfficial" also without
// the "Dungeon" level); keeps the run queue.
void LoadDungeon(DungeonScenario& dungeon, const std::string& folder, const std::string& fileName);
void LoadDungeon(const std::string& folder, const std::string& fileName);
// -1 when an event with "BLOCK" was queued at the hero's cell, else 0.
int32_t CheckDungeonEventsAtPosition(DungeonScenario& dungeon);
int32_t CheckDungeonEventsAtPosition();
// The number (from 1) of the first trigger event at the hero's cell, or 0;
// with the handshake value in 2900062 every such event is queued.
int32_t CheckDungeonTriggerEvents(DungeonScenario& dungeon);
int32_t CheckDungeonTriggerEvents();
// One step of event i from (x, y), through cells of value 1 or more.
int32_t MoveDungeonEvent(DungeonScenario& dungeon, int32_t direction, int32_t event, int32_t x, int32_t y);
// False when the queue was empty.
bool RunDungeonEventQueue(DungeonScenario& dungeon);
bool RunDungeonEventQueue();

// The direction of a "MOVE" letter (0 for no step).
int32_t DungeonMoveDirection(int32_t letter);

}  // namespace vorn
