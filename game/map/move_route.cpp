/*
 * Runs characters' move routes command by command and picks the random or approaching steps of map
 * events. Forced and own routes share RunStepper; the event pointer it receives decides whether
 * steps also test for touch. A call works through setting commands until it reaches a movement, a
 * facing change, a wait or the route's end, so at most one movement or turn happens per call.
 * SetMoveRoute parks the own route in the character's saved slot, and the stepper puts it back
 * when a forced route without repeat ends.
 */
#include "game/map/move_route.h"

#include <array>
#include <cstdlib>

#include "game/core/error_box.h"
#include "game/core/game_random.h"
#include "game/core/game_services.h"
#include "game/core/main_interpreter.h"
#include "game/core/processing_location.h"
#include "game/core/variable_store.h"
#include "game/data/database.h"
#include "game/map/character_ground.h"
#include "game/map/current_map.h"
#include "game/map/hero.h"
#include "game/map/map_event_character.h"
#include "game/map/saturate.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

constexpr int32_t kGraphicTable = 8;  // system database type of character graphics
// Indexed directly by command codes 0 to 7, so the order matters: code 2 steps in direction 6,
// code 4 in direction 1.
constexpr std::array<int32_t, 8> kStepDirections{2, 4, 6, 8, 1, 3, 7, 9};
constexpr int64_t kApproachRange = 20;  // half cells

enum class Kind { Movement, Facing, Other };

// The kind decides how the stepper goes on: a movement may be retried, a facing change ends the
// call, and everything else, unknown codes included, runs on into the next command.
Kind KindOf(uint8_t code) {
    if (code <= 7 || (code >= 16 && code <= 21) || code == 53 || code == 54) return Kind::Movement;
    if ((code >= 8 && code <= 15) || (code >= 22 && code <= 27)) return Kind::Facing;
    return Kind::Other;
}

bool InRange(int32_t v, int32_t low, int32_t high) {
    return v >= low && v < high;
}

// The operand values of one command: missing operands read 0.
class Operands {
  public:
    Operands(const MoveCommand& command, int32_t id) : mapped_(MapRouteOperands(command, id)) {}
    // The mapped operand itself, unresolved; commands that write a variable need it as their
    // target.
    int32_t Code(size_t k) const { return k < mapped_.size() ? mapped_[k] : 0; }
    // The operand resolved through the variable store, for commands that want a value and not a
    // target.
    int32_t Value(size_t k) const { return k < mapped_.size() ? Variables().ReadVariable(mapped_[k]) : 0; }
    // Keeps the low 16 bits without asking the variable store: 70000 becomes 4464.
    int16_t Literal(size_t k) const { return int16_t(uint16_t(uint32_t(Code(k)))); }

  private:
    std::vector<int32_t> mapped_;
};

// Touch-testing variants exist here for the direction steps, the random step, the step toward the
// hero and the step forward. The remaining movements use the plain character method even when an
// event is given.
void Move(Character& c, MapEventCharacter* event, uint8_t code, const Operands& op) {
    if (code <= 7) {
        const int32_t d = kStepDirections[code];
        if (event)
            event->EventStepInDirection(d, true);
        else
            c.StepInDirection(d, true);
        return;
    }
    switch (code) {
        case 16:
            event ? event->StepRandomWithTouch() : c.StepRandom();
            break;
        case 17:
            event ? event->StepTowardHeroWithTouch() : c.MoveTowardHero();
            break;
        case 18:
            c.MoveAwayFromHero();
            break;
        case 19:
            event ? event->StepForwardWithTouch() : c.StepForward();
            break;
        case 20:
            c.StepBackward();
            break;
        case 21:
            c.JumpBy(op.Value(0), op.Value(1));
            break;
        case 53:
            c.MoveTowardEvent(true, op.Value(0), 0);
            break;
        case 54:
            c.MoveTowardEvent(false, op.Value(0), op.Value(1));
            break;
        default:
            break;
    }
}

void Face(Character& c, uint8_t code) {
    switch (code) {
        case 8: c.FaceDown(); break;
        case 9: c.FaceLeft(); break;
        case 10: c.FaceRight(); break;
        case 11: c.FaceUp(); break;
        case 12: c.FaceDownLeft(); break;
        case 13: c.FaceDownRight(); break;
        case 14: c.FaceUpLeft(); break;
        case 15: c.FaceUpRight(); break;
        case 22: c.TurnRight(); break;
        case 23: c.TurnLeft(); break;
        case 24: c.TurnRandom(); break;
        case 25: c.FaceRandom(); break;
        case 26: c.FaceHero(); break;
        case 27: c.FaceAwayFromHero(); break;
        default: break;
    }
}

void Other(Character& c, uint8_t code, const Operands& op) {
    switch (code) {
        case 28:
            // Operand 0 names the variable to write, so it goes in unresolved; operand 1 is
            // resolved to the value.
            Variables().WriteVariable(op.Code(0), op.Value(1));
            TheCurrentMap().pageRefreshRequest = 1;
            break;
        case 29: c.moveSpeed = op.Literal(0); break;
        case 30: c.moveFrequency = op.Literal(0); break;
        case 31: c.animationSpeed = op.Literal(0); break;
        case 32: c.steppingAnimation = 1; break;
        case 33: c.steppingAnimation = 0; break;
        case 34: c.walkingAnimation = 1; break;
        // Bounded to 0 to 255 before narrowing, so a large value cannot wrap in the 16-bit field.
        case 35: c.walkingAnimation = 0; break;
        case 36: c.facingLock = 1; break;
        case 37: c.facingLock = 0; break;
        case 38: c.passThrough = 1; break;
        case 39: c.passThrough = 0; break;
        case 40: c.aboveAll = 1; break;
        case 41: c.aboveAll = 0; break;
        case 44: c.graphicFile = SystemDatabase().GetDbStringValue(kGraphicTable, op.Value(0), 0); break;
        case 45: c.opacity = int16_t(std::clamp(op.Value(0), 0, 255)); break;
        case 46: Services().sound->PlayGameSound(2, op.Value(0), 1, 0); break;
        case 47: c.routeWait = op.Value(0); break;
        case 48: c.stepSize = 1; break;
        case 49: c.stepSize = 2; break;
        case 50: c.restPattern = 0; break;
        case 51: c.restPattern = 1; break;
        case 52: c.restPattern = 2; break;
        case 55: {
            // Held as a code because the same variable is read for the sum and then written.
            const int32_t target = op.Code(0);
            Variables().WriteVariable(target, WrapAdd(Variables().ReadVariable(target), op.Value(1)));
            TheCurrentMap().pageRefreshRequest = 1;
            break;
        }
        default:
            break;
    }
}

void RunStepper(Character& c, MapEventCharacter* event) {
    // A step or jump still under way finishes first; the route does not advance until then.
    if (c.IsJumping() || c.UpdateMovingFlag()) return;
    for (;;) {
        const int64_t count = int64_t(c.route.commands.size());
        // An index beyond the end leaves the route idle, without the end handling below.
        if (c.routeIndex > count) return;
        // Tested before the end of the route, so a wait that is the last command still delays the
        // repeat or the return of the saved route. The count is not lowered here.
        if (c.routeWait > 0) return;
        if (c.routeIndex == count) {
            if (c.route.flags & kRouteRepeat) {
                // Returning after the rewind leaves the restart to the next call. Without that, a
                // repeating route made up of setting commands alone, or an empty one, would loop
                // here forever.
                c.routeIndex = 0;
            } else {
                if (c.forcedRoute) {
                    c.forcedRoute = 0;
                    // The own route resumes at the index where it was interrupted, from the next
                    // call on.
                    c.route = c.savedRoute;
                    c.routeIndex = c.savedRouteIndex;
                    // An empty saved route marks the slot as free, which SetMoveRoute tests before
                    // saving.
                    c.savedRoute.commands.clear();
                }
                c.standCounter = 0;
            }
            return;
        }
        if (c.routeIndex < 0) {
            // A damaged index starts the route over.
            c.routeIndex = 0;
            continue;
        }
        // A copy, so the command being run does not depend on the character's route staying
        // unchanged.
        const MoveCommand command = c.route.commands[size_t(c.routeIndex)];
        const Operands op(command, c.id);
        switch (KindOf(command.code)) {
            case Kind::Movement:
                Move(c, event, command.code, op);
                // A step that left the character neither moving nor jumping counts as blocked. The
                // index then stays, and the same command is tried again at the next call, unless
                // the route's flags allow skipping it.
                if ((c.route.flags & kRouteSkipBlocked) || c.UpdateMovingFlag() || c.IsJumping())
                    ++c.routeIndex;
                return;
            case Kind::Facing:
                Face(c, command.code);
                ++c.routeIndex;
                return;
            case Kind::Other:
                Other(c, command.code, op);
                ++c.routeIndex;
                // Leaves the switch but not the loop, so the next command runs in the same call; a
                // wait just set is caught at the top of the loop.
                break;
        }
    }
}

}  // namespace

std::vector<int32_t> MapRouteOperands(const MoveCommand& command, int32_t id) {
    std::vector<int32_t> mapped = command.arguments;
    // The last digit is kept and the character's id fills the digits before it. For id 3, 1100004
    // becomes 1000034 and 9190005 becomes 9100035.
    for (int32_t& v : mapped) {
        if (InRange(v, 1100000, 1200000))
            v = SaturateTo<int32_t>(1000000 + int64_t(id) * 10 + v % 10);
        if (InRange(v, 9190000, 9200000))
            v = SaturateTo<int32_t>(9100000 + int64_t(id) * 10 + v % 10);
        if (InRange(v, 1600000, 1700000)) {
            ShowErrorBox(text::Sjis("[動作指定]ではコモンセルフ変数を利用できません。"),
                         GetProcessingLocationText(), "");
            v = 0;
        }
    }
    return mapped;
}

void SetMoveRoute(Character& c, const MoveRoute& route) {
    // A route already waiting in the slot is not overwritten, so a second forced route imposed
    // during the first does not replace it.
    if (c.savedRoute.commands.empty()) {
        c.savedRoute = c.route;
        c.savedRouteIndex = c.routeIndex;
    }
    c.route = route;
    c.routeIndex = 0;
    c.forcedRoute = 1;
    c.facingBeforeEvent = 0;
    c.routeWait = 0;
    StepForcedMoveRoute(c);
}

void StepForcedMoveRoute(Character& c) {
    RunStepper(c, nullptr);
}

void StepCustomMoveRoute(MapEventCharacter& event) {
    RunStepper(event, &event);
}

void MoveRandomly(MapEventCharacter& event) {
    // Remainders 0 to 3 fall to the default, giving the random step four of the six cases.
    switch (GameRandom(kGameRandomNext, 0) % 6) {
        case 4:
            event.StepForwardWithTouch();
            break;
        case 5:
            event.standCounter = 0;
            break;
        default:
            event.StepRandomWithTouch();
            break;
    }
}

void ApproachHero(MapEventCharacter& event) {
    const Hero& hero = CurrentHero();
    const HalfCellDifference d = DifferenceOnGround(event.x, event.y, hero.x, hero.y);
    // The distance is the sum of both axes: 12 and 7 half cells make 19 and count as near, 12 and
    // 8 make 20 and do not.
    if (std::llabs(d.dx) + std::llabs(d.dy) >= kApproachRange) {
        event.StepRandomWithTouch();
        return;
    }
    // Near the hero, four of the six remainders step toward the hero; the other two keep the
    // approach from being perfectly steady.
    switch (GameRandom(kGameRandomNext, 0) % 6) {
        case 4:
            event.StepRandomWithTouch();
            break;
        case 5:
            event.StepForwardWithTouch();
            break;
        default:
            event.StepTowardHeroWithTouch();
            break;
    }
}

bool AutonomousMovesAllowed() {
    return MainInterpreter().moveFlag != 0 || !MainInterpreter().IsInterpreterRunning();
}

void InstallMoveRoutes() {
    SetForcedRouteStep(&StepForcedMoveRoute);
}

}  // namespace vorn
