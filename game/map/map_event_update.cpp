// A live map event's frame: the erase fade, its motion and autonomous moves,
// its self start and its parallel page; the steps that test the event-touch
// trigger; and the hooks that put the live events into the current map.
#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "game/map/character_ground.h"
#include "game/map/current_map.h"
#include "game/map/hero.h"
#include "game/map/map_event_character.h"
#include "game/map/move_route.h"

namespace vorn {
namespace {

struct Offset {
    int32_t dx = 0, dy = 0;
};

// Directions follow the numeric keypad, with y growing downward: 7 with s = 2 gives (-2, -2), 6
// gives (2, 0), and 5 or a number outside 1 to 9 gives (0, 0).
Offset StepOffset(int32_t d, int32_t s) {
    Offset o;
    if (d == 3 || d == 6 || d == 9) o.dx = s;
    if (d == 1 || d == 4 || d == 7) o.dx = -s;
    if (d >= 1 && d <= 3) o.dy = s;
    if (d >= 7 && d <= 9) o.dy = -s;
    return o;
}

void RunParallelPage(MapEventCharacter& e) {
    // An erase that has begun stops the parallel page at once, even while the event is still
    // fading.
    if (e.interpreters.empty() || e.eraseTotal != -1) return;
    EventInterpreter& it = e.interpreters.front();
    // An interpreter that has finished gets the page's commands again here, so a parallel page
    // repeats for as long as it stays active.
    if (!it.IsInterpreterRunning()) it.StartInterpreterCopy(e.commandList, e.id, -1);
    // The step may rebuild the live events (a load) or change the page:
    // nothing of the event is touched after it, and the interpreter outlives
    // it while it runs.
    it.RunInterpreter();
}

}  // namespace

void MapEventCharacter::UpdateMapEventCharacter() {
    if (eraseTotal != -1 && !erased) {
        // Tested before the count goes down, so the frame that reaches opacity 0 still belongs to
        // the live event; the next one marks it erased and drops its page.
        if (eraseRemaining <= 0) {
            erased = 1;
            SelectEventPage();
        }
        // With FramesPerTick 1, eraseTotal 20, eraseOpacity 255 and 10 frames remaining, the count
        // becomes 9 and the opacity 255 * 9 / 20 = 114.
        eraseRemaining = WrapSub(eraseRemaining, FramesPerTick);
        // An erase over 0 frames is valid, since only -1 means none; dividing by 1 keeps it from
        // dividing by zero.
        const int64_t total = eraseTotal == 0 ? 1 : eraseTotal;
        // Never below 0 once the count has run past the end.
        opacity = int16_t(std::clamp<int64_t>(int64_t(eraseOpacity) * eraseRemaining / total, 0, 255));
    }
    UpdateCharacter();
    // The wait grows with the square of moveFrequency: at 3 the counter must exceed 3 * 3 * 20 =
    // 180, so 181 is the first value that lets the event move.
    if (AutonomousMovesAllowed() && int64_t(standCounter) > int64_t(moveFrequency) * moveFrequency * 20) {
        switch (moveType) {
            case kMoveCustomRoute:
                StepCustomMoveRoute(*this);
                break;
            case kMoveRandom:
                MoveRandomly(*this);
                break;
            case kMoveApproachHero:
                ApproachHero(*this);
                break;
            default:
                break;
        }
    }
    // Wrapping follows both kinds of motion and precedes the self start, so the test against the
    // hero uses the final position of this frame.
    WrapAcrossLoop(*this);
    CheckEventSelfStart();
}

// Compares the hero's position with the target, not with the event's own. For target (10, 6) and
// reach 0 the hero meets it at x 9 to 11 and y 6, or also y 7 when twoRow is set. It only raises
// the start request and runs no commands itself.
void MapEventCharacter::CheckEventTouch(int32_t tx, int32_t ty) {
    if (MainInterpreter().IsInterpreterRunning() || triggerKind != kTriggerEventTouch) return;
    const Hero& hero = CurrentHero();
    const int64_t hr = GetTriggerReach(false), vr = GetTriggerReach(true);
    const int64_t hx = hero.x, hy = hero.y;
    const bool row = ty - vr <= hy && hy <= ty + vr + (hero.twoRow ? 1 : 0);
    const bool column = tx - 1 - hr <= hx && hx <= tx + 1 + hr;
    if (row && column && !IsJumping() && !IsEventUnderfoot()) RequestEventStart();
}

void MapEventCharacter::BeforeStep(int32_t direction) {
    if (!touchSteps_) return;
    const Offset o = StepOffset(direction, stepSize);
    // Without a reach only a blocked step tests the touch, as the hero may be what blocks it. A
    // page with any reach tests free steps as well, because the hero can be within range without
    // being in the way.
    if (!CanCharacterMove(x, y, direction) || GetTriggerReach(false) != 0 || GetTriggerReach(true) != 0)
        CheckEventTouch(WrapAdd(x, o.dx), WrapAdd(y, o.dy));
}

template <typename Step>
void MapEventCharacter::WithTouch(Step step) {
    // The former value is put back instead of false, so a nested call does not switch off the test
    // for the step around it.
    const bool before = touchSteps_;
    touchSteps_ = true;
    step();
    touchSteps_ = before;
}

// The eight named steps below all pass through here, so the touch test is switched on in one
// place.
void MapEventCharacter::EventStepInDirection(int32_t direction, bool turnFirst) {
    WithTouch([&] { StepInDirection(direction, turnFirst); });
}
void MapEventCharacter::EventStepDown(bool turnFirst) {
    EventStepInDirection(2, turnFirst);
}
void MapEventCharacter::EventStepLeft(bool turnFirst) {
    EventStepInDirection(4, turnFirst);
}
void MapEventCharacter::EventStepRight(bool turnFirst) {
    EventStepInDirection(6, turnFirst);
}
void MapEventCharacter::EventStepUp(bool turnFirst) {
    EventStepInDirection(8, turnFirst);
}
void MapEventCharacter::EventStepDownLeft(bool turnFirst) {
    EventStepInDirection(1, turnFirst);
}
void MapEventCharacter::EventStepDownRight(bool turnFirst) {
    EventStepInDirection(3, turnFirst);
}
void MapEventCharacter::EventStepUpLeft(bool turnFirst) {
    EventStepInDirection(7, turnFirst);
}
void MapEventCharacter::EventStepUpRight(bool turnFirst) {
    EventStepInDirection(9, turnFirst);
}
void MapEventCharacter::StepRandomWithTouch() {
    WithTouch([&] { StepRandom(); });
}
void MapEventCharacter::StepTowardHeroWithTouch() {
    WithTouch([&] { MoveTowardHero(); });
}
void MapEventCharacter::StepForwardWithTouch() {
    WithTouch([&] { StepForward(); });
}

void InstallMapEvents() {
    InstallMoveRoutes();
    MapEventSteps& steps = EventSteps();
    steps.buildLiveEvents = [](CurrentMap& map) {
        map.liveEvents.clear();
        map.liveEvents.reserve(map.mapData.events.size());
        for (size_t i = 0; i < map.mapData.events.size(); ++i)
            map.liveEvents.push_back(BuildLiveEvent(map.mapId, map.mapData.events[i]));
    };
    steps.selectPages = [](CurrentMap& map) {
        for (size_t i = 0; i < map.liveEvents.size(); ++i) map.liveEvents[i].SelectEventPage();
    };
    steps.updateLiveEvents = [](CurrentMap& map) {
        // Size and element are looked up anew on each pass, because a parallel page may rebuild
        // liveEvents; an iterator or reference held across the call would dangle.
        for (size_t i = 0; i < map.liveEvents.size(); ++i) {
            map.liveEvents[i].UpdateMapEventCharacter();
            RunParallelPage(map.liveEvents[i]);
        }
    };
}

}  // namespace vorn
