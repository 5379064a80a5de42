// Builders and recording doubles for the event interpreter: command lists,
// and the map, sound, presentation, platform and key-string input services.
#pragma once

#include <array>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/core/game_services.h"
#include "game/core/interpreter_hooks.h"
#include "tests/support/quiet_services.h"

namespace vorn::test {

// Normal variable 0 and variable n (2000000 + n).
inline constexpr int32_t kV0 = 2000000;
inline constexpr int32_t V(int32_t n) { return kV0 + n; }

// A plain stand-in handler (tests register it as 121): variable (argument 1)
// += argument 2.
bool AddToVariable(EventInterpreter& it);

// A command list as the editor stores it: every list ends with the blank
// command.
class CommandListBuilder {
public:
    CommandListBuilder& Add(std::vector<int32_t> arguments, uint8_t indent = 0, std::vector<std::string> strings = {});
    // `count` copies of one command.
    CommandListBuilder& Repeat(size_t count, std::vector<int32_t> arguments, uint8_t indent = 0);
    std::vector<EventCommand> Build() const;

private:
    std::vector<EventCommand> commands_;
};

class FakeMap : public QuietMap {
public:
    int32_t mapNumber = 0;
    int32_t width = 20, height = 15;
    bool loopX = false, loopY = false;
    int32_t cameraX = 0, cameraY = 0;
    bool heroMoving = false;
    bool forcedRoutes = false;
    bool scrolling = false;
    std::map<int32_t, CharacterPosition> characters;  // the hero is -2
    std::map<int32_t, std::string> graphics;
    std::map<std::pair<int32_t, int32_t>, std::vector<EventCommand>> pages;
    std::vector<int32_t> facingRestored;
    std::map<int32_t, int32_t> opacity;
    int32_t followerSelection = -1;
    int followMode = -1;  // -1 never set
    int trailResets = 0;

    // A live map event as the event starts see it, in list order.
    struct LiveEvent {
        int32_t id = 0;
        bool requested = false;
        int32_t trigger = 0;
        int32_t page = 0;
    };
    std::vector<LiveEvent> liveEvents;
    std::vector<int32_t> turned;
    bool refreshRequest = false;
    int refreshes = 0;
    int refreshRaised = 0;
    // Called by RefreshEventPages (a test hooks its runner list here).
    std::function<void()> onRefresh;
    // What 124 reads besides the positions; missing entries answer 0.
    std::map<int32_t, int32_t> facings, firstBytes, tagsUnder;
    std::map<int32_t, CharacterScreen> screens, wrappedScreens;
    std::map<int32_t, CharacterDrawn> drawn;
    using Cell = std::pair<int32_t, int32_t>;  // half cells
    std::map<Cell, int32_t> tags;
    std::set<Cell> passable, heroCanMove;
    std::map<Cell, std::array<int32_t, 3>> tiles;

    FakeMap() { characters[kHeroId] = {}; }
    int32_t CurrentMapNumber() const override { return mapNumber; }
    int32_t MapWidth() const override { return width; }
    int32_t MapHeight() const override { return height; }
    bool LoopsHorizontally() const override { return loopX; }
    bool LoopsVertically() const override { return loopY; }
    int32_t CameraX() const override { return cameraX; }
    int32_t CameraY() const override { return cameraY; }
    void SetCamera(int32_t x, int32_t y) override { cameraX = x, cameraY = y; }
    bool CharacterExists(int32_t id) const override { return id >= 0 && characters.count(id) != 0; }
    std::optional<CharacterPosition> GetCharacterPosition(int32_t id) const override;
    void SetCharacterPosition(int32_t id, const CharacterPosition& pos) override;
    std::string CharacterGraphic(int32_t id) const override;
    void SetCharacterGraphic(int32_t id, const std::string& file) override { graphics[id] = file; }
    bool HeroMoving() const override { return heroMoving; }
    bool AnyForcedRouteRunning() const override { return forcedRoutes; }
    bool IsMapScrolling() const override { return scrolling; }
    void RestoreFacingAfterEvent(int32_t id) override { facingRestored.push_back(id); }
    const std::vector<EventCommand>* PageCommands(int32_t id, int32_t page) const override;
    std::vector<int32_t> LiveEventIds() const override;
    std::optional<int32_t> FirstRequestedEvent() const override;
    int32_t EventTriggerKind(int32_t id) const override;
    std::vector<EventCommand> EventCommandList(int32_t id) const override;
    void ClearEventStartRequest(int32_t id) override;
    void TurnToHeroForEvent(int32_t id) override { turned.push_back(id); }
    bool PageRefreshRequested() const override { return refreshRequest; }
    void RequestPageRefresh() override {
        refreshRequest = true;
        ++refreshRaised;
    }
    void RefreshEventPages() override;
    int32_t CharacterFacing(int32_t id) const override { return Find(facings, id); }
    std::optional<CharacterScreen> GetCharacterScreen(int32_t id, bool wrap) const override;
    int32_t CharacterFirstByte(int32_t id) const override { return Find(firstBytes, id); }
    int32_t GetTileTagUnder(int32_t id) const override { return Find(tagsUnder, id); }
    std::optional<CharacterDrawn> GetCharacterDrawn(int32_t id) const override;
    int32_t GetTopTileTag(int32_t x, int32_t y) const override;
    bool IsPassable(int32_t x, int32_t y, int32_t) const override { return passable.count({x, y}) != 0; }
    bool CanHeroMove(int32_t x, int32_t y, int32_t) const override { return heroCanMove.count({x, y}) != 0; }
    int32_t GetTileAt(int32_t x, int32_t y, int layer) const override;

    void SetCharacterOpacity(int32_t id, int32_t value) override { opacity[id] = value; }
    void SetFollowerGraphicSelection(int32_t selection) override { followerSelection = selection; }
    void SetFormationMode(bool on) override { followMode = on ? 1 : 0; }
    void ResetFollowerTrail() override { ++trailResets; }

private:
    const LiveEvent* FindLive(int32_t id) const;
    static int32_t Find(const std::map<int32_t, int32_t>& values, int32_t id) {
        auto it = values.find(id);
        return it == values.end() ? 0 : it->second;
    }
};

class FakeSound : public QuietSound {
public:
    struct VolumeChange {
        int kind;
        int32_t volume;
    };
    int32_t volume[2] = {0, 0};
    int32_t speed[2] = {100, 100};
    int32_t entryVolume[2] = {100, 100};
    int32_t loadedFrequency[2] = {0, 0};
    int32_t frequency[2] = {0, 0};
    bool midi = false;
    std::vector<VolumeChange> volumeChanges;
    std::vector<int32_t> tempos;

    int32_t CurrentVolume(int kind) const override { return volume[kind & 1]; }
    void StartVolumeChange(int kind, int32_t v) override { volumeChanges.push_back({kind, v}); }
    int32_t PlayingEntryVolume(int kind) const override { return entryVolume[kind & 1]; }
    int32_t CurrentSpeed(int kind) const override { return speed[kind & 1]; }
    void StoreSpeed(int kind, int32_t percent) override { speed[kind & 1] = percent; }
    bool CurrentBgmIsMidi() const override { return midi; }
    void SetMidiTempo(int32_t depth) override { tempos.push_back(depth); }
    int32_t LoadedFrequency(int kind) const override { return loadedFrequency[kind & 1]; }
    void SetFrequency(int kind, int32_t hz) override { frequency[kind & 1] = hz; }
    int32_t soundTime[2] = {0, 0};
    int32_t totalTime[2] = {0, 0};
    int32_t oggFlag[2] = {0, 0};
    int32_t CurrentSoundTime(int kind) const override { return soundTime[kind & 1]; }
    int32_t SoundTotalTime(int kind) const override { return totalTime[kind & 1]; }
    int32_t CurrentBgmFlagValue(int kind) const override { return oggFlag[kind & 1]; }
};

// Expands the value codes \v[n], \s[n], \self[n] and \cself[n] through the
// variable store, and the "@" line as the message window does.
class FakePresentation : public QuietPresentation {
public:
    std::string ExpandMessageText(const std::string& text, int32_t mapEvent, int32_t commonEvent, int32_t map,
                                  bool valuesOnly, bool firstLine) override;
};

class FakeKeyStringInput : public KeyStringInput {
public:
    struct Input {
        int state = 0;
        std::string text;
    };
    std::map<int, Input> inputs;
    std::vector<int> deleted;
    int Check(int handle) override;
    std::string Text(int handle) override;
    void Delete(int handle) override;
    // Make hands out 1, 2, ... (none while `refuseMake`), recording lengths.
    std::vector<std::pair<int, bool>> made;
    bool refuseMake = false;
    int active = 0;
    int fontSize = 0;
    int Make(int maxLength, bool cancelAllowed) override;
    void SetActive(int handle) override { active = handle; }
    void SetFontSize(int size) override { fontSize = size; }
};

class FakePlatform : public QuietPlatform {
public:
    double rate = 1.0;
    std::vector<std::pair<int, int>> mousePoints;
    bool visible = true;
    std::vector<std::pair<int, int>> graphs;
    double WindowSizeExtendRate() const override { return rate; }
    void SetMousePoint(int x, int y) override { mousePoints.emplace_back(x, y); }
    bool MouseVisible() const override { return visible; }
    void SetMouseVisible(bool v) override { visible = v; }
    int MakeGraph(int width, int height) override;
};

// Puts a fresh T into a service slot; the reference holds while the slot
// keeps it.
template <typename T, typename Slot>
T& InstallDouble(Slot& slot) {
    auto made = std::make_unique<T>();
    T& ref = *made;
    slot = std::move(made);
    return ref;
}

// Installs the doubles and fresh run-wide state for a test's life; empties
// the service slots, and puts a fresh state and no handlers back afterwards.
class InterpreterWorld {
public:
    InterpreterWorld();
    ~InterpreterWorld();
    InterpreterWorld(const InterpreterWorld&) = delete;
    InterpreterWorld& operator=(const InterpreterWorld&) = delete;

    FakeMap& map;
    FakeSound& sound;
    FakePresentation& presentation;
    FakeKeyStringInput& keyInput;
    FakePlatform& platform;

    // No handlers or hooks, and fresh interpreter, variable, system, common
    // event and input state in scene 1.
    static void ResetState();
};

}  // namespace vorn::test
