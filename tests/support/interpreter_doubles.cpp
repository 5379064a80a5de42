/*
 * Stands in for the services an event interpreter calls, so that a test can set up state, run
 * commands and look at what they did. The fakes answer from plain public containers the test
 * fills, and give a neutral value where an entry is missing. Making an InterpreterWorld puts the
 * fakes into their slots in Services() and then resets the run-wide state; destroying it resets
 * that state again before the slots are emptied. Message text is expanded against the global
 * Variables() store, which ResetState replaces, so a test has to write its values after the world
 * is made.
 */
#include "tests/support/interpreter_doubles.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string_view>

#include "game/core/event_interpreter.h"
#include "game/core/game_ini.h"
#include "game/core/input_devices.h"
#include "game/core/input_state.h"
#include "game/core/key_config.h"
#include "game/core/processing_location.h"
#include "game/core/run_values.h"
#include "game/core/main_interpreter.h"
#include "game/core/system_state.h"
#include "game/core/variable_store.h"
#include "game/data/common_event.h"

namespace vorn::test {

bool AddToVariable(EventInterpreter& it) {
    it.SetVariableValue(it.Argument(1), it.GetVariableValue(it.Argument(1)) + it.Argument(2));
    return true;
}

CommandListBuilder& CommandListBuilder::Add(std::vector<int32_t> arguments, uint8_t indent,
                                            std::vector<std::string> strings) {
    EventCommand command(std::move(arguments), indent);
    command.strings = std::move(strings);
    commands_.push_back(std::move(command));
    return *this;
}

CommandListBuilder& CommandListBuilder::Repeat(size_t count, std::vector<int32_t> arguments, uint8_t indent) {
    for (size_t i = 0; i < count; ++i) Add(arguments, indent);
    return *this;
}

// Adds the closing blank to a copy, so the builder can take more commands and build again without
// a blank left in the middle.
std::vector<EventCommand> CommandListBuilder::Build() const {
    std::vector<EventCommand> list = commands_;
    list.emplace_back();
    return list;
}

std::optional<CharacterPosition> FakeMap::GetCharacterPosition(int32_t id) const {
    auto it = characters.find(id);
    if (it == characters.end()) return std::nullopt;
    return it->second;
}

// Moves only a character already in the table. An unknown id is ignored, so a move cannot make
// CharacterExists start to answer true.
void FakeMap::SetCharacterPosition(int32_t id, const CharacterPosition& pos) {
    auto it = characters.find(id);
    if (it != characters.end()) it->second = pos;
}

std::string FakeMap::CharacterGraphic(int32_t id) const {
    auto it = graphics.find(id);
    return it == graphics.end() ? std::string() : it->second;
}

// Null means the page has no entry, which a caller can tell from a page with an empty list. The
// pointer leads into the map's own entry and holds until that entry is erased.
const std::vector<EventCommand>* FakeMap::PageCommands(int32_t id, int32_t page) const {
    auto it = pages.find({id, page});
    return it == pages.end() ? nullptr : &it->second;
}

const FakeMap::LiveEvent* FakeMap::FindLive(int32_t id) const {
    for (const LiveEvent& e : liveEvents)
        if (e.id == id) return &e;
    return nullptr;
}

std::vector<int32_t> FakeMap::LiveEventIds() const {
    std::vector<int32_t> ids;
    for (const LiveEvent& e : liveEvents) ids.push_back(e.id);
    return ids;
}

// Goes by list order, not by id: with events 5 and 2 listed in that order and both requested, the
// answer is 5 until its request is cleared.
std::optional<int32_t> FakeMap::FirstRequestedEvent() const {
    for (const LiveEvent& e : liveEvents)
        if (e.requested) return e.id;
    return std::nullopt;
}

int32_t FakeMap::EventTriggerKind(int32_t id) const {
    const LiveEvent* e = FindLive(id);
    return e ? e->trigger : 0;
}

// Takes the page number from the live event, then returns a copy of that page's list, so later
// changes to `pages` do not reach the caller.
std::vector<EventCommand> FakeMap::EventCommandList(int32_t id) const {
    const LiveEvent* e = FindLive(id);
    if (!e) return {};
    auto it = pages.find({id, e->page});
    return it == pages.end() ? std::vector<EventCommand>{} : it->second;
}

void FakeMap::ClearEventStartRequest(int32_t id) {
    for (LiveEvent& e : liveEvents)
        if (e.id == id) e.requested = false;
}

void FakeMap::RefreshEventPages() {
    ++refreshes;
    if (onRefresh) onRefresh();
    // Cleared after the callback, so a request raised inside onRefresh is dropped with the one
    // being served.
    refreshRequest = false;
}

std::optional<CharacterScreen> FakeMap::GetCharacterScreen(int32_t id, bool wrap) const {
    const auto& list = wrap ? wrappedScreens : screens;
    auto it = list.find(id);
    if (it == list.end()) return std::nullopt;
    return it->second;
}

std::optional<CharacterDrawn> FakeMap::GetCharacterDrawn(int32_t id) const {
    auto it = drawn.find(id);
    if (it == drawn.end()) return std::nullopt;
    return it->second;
}

int32_t FakeMap::GetTopTileTag(int32_t x, int32_t y) const {
    auto it = tags.find({x, y});
    return it == tags.end() ? 0 : it->second;
}

int32_t FakeMap::GetTileAt(int32_t x, int32_t y, int layer) const {
    auto it = tiles.find({x, y});
    // The layer is checked here because it indexes a three-element array below.
    if (it == tiles.end() || layer < 0 || layer > 2) return -1;
    return it->second[size_t(layer)];
}

int FakeKeyStringInput::Make(int maxLength, bool cancelAllowed) {
    if (refuseMake) return -1;
    made.emplace_back(maxLength, cancelAllowed);
    // Nothing here shrinks `made`, so its size after the push is a new handle: the first is 1, and
    // Delete does not free a number for reuse.
    const int handle = int(made.size());
    inputs[handle] = {};
    return handle;
}

namespace {

// The number after `code` up to "]", or -1.
int32_t NumberAfter(const std::string& text, size_t at, size_t& end) {
    int64_t n = 0;
    size_t i = at;
    // The bound is tested before each digit, so n reaches 999999999 at most and fits int32_t. A
    // tenth significant digit stays unread and, not being "]", makes the result -1.
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && n < 100000000)
        n = n * 10 + (text[i++] - '0');
    if (i == at || i >= text.size() || text[i] != ']') return -1;
    end = i + 1;
    return int32_t(n);
}

}  // namespace

// Deals with the "@" line first, then builds the result in one pass. Substituted values go
// straight to `out` and are not scanned again, so a string variable that holds \v[1] shows those
// characters.
std::string FakePresentation::ExpandMessageText(const std::string& input, int32_t mapEvent, int32_t commonEvent,
                                                int32_t map, bool valuesOnly, bool firstLine) {
    (void)valuesOnly;
    std::string text = input;
    if (firstLine && !text.empty() && text[0] == '@') {
        const size_t lf = text.find('\n');
        // With no line feed only the "@" goes: the rest stays as text and variable 9000000 is not
        // written.
        if (lf == std::string::npos) {
            text.erase(0, 1);
        } else {
            const std::string digits = text.substr(1, lf - 1);
            int32_t value = 0;
            // Nine characters at most keep the value within int32_t; a longer line writes 0. Other
            // characters are skipped but count towards the length, so "@1a2" writes 12.
            if (digits.size() <= 9) {
                for (char c : digits)
                    if (std::isdigit(static_cast<unsigned char>(c))) value = value * 10 + (c - '0');
            }
            Variables().WriteVariable(9000000, value);
            text.erase(0, lf + 1);
        }
    }
    VariableStore& store = Variables();
    std::string out;
    for (size_t i = 0; i < text.size();) {
        // Every code begins with a backslash: the text up to the next one
        // is copied at once (a text read from a file may hold megabytes).
        if (text[i] != '\\') {
            const size_t next = std::min(text.find('\\', i), text.size());
            out.append(text, i, next - i);
            i = next;
            continue;
        }
        struct Code {
            const char* name;
            int kind;
        };
        static constexpr Code codes[] = {{"\\v[", 0}, {"\\s[", 1}, {"\\self[", 2}, {"\\cself[", 3}};
        bool replaced = false;
        for (const Code& code : codes) {
            const std::string_view name = code.name;
            if (text.compare(i, name.size(), name) != 0) continue;
            size_t end = 0;
            const int32_t n = NumberAfter(text, i + name.size(), end);
            if (n < 0) continue;
            switch (code.kind) {
                case 0: out += std::to_string(store.ReadVariable(2000000 + n)); break;
                case 1: out += store.ReadStringVariable(3000000 + n); break;
                case 2:
                    // Set before the read and left set after it. For map event 3, \self[2] reads
                    // 1000000 + 30 + 2 = 1000032.
                    store.mapOverride = map;
                    out += std::to_string(store.ReadVariable(1000000 + mapEvent * 10 + n));
                    break;
                default: {
                    // For common event 5, \cself[7] gives 15000507; IsIntegerTarget then decides
                    // whether it is read as a number or a string.
                    const int32_t id = 15000000 + commonEvent * 100 + n;
                    out += IsIntegerTarget(id) ? std::to_string(store.ReadVariable(id)) : store.ReadStringVariable(id);
                }
            }
            i = end;
            replaced = true;
            break;
        }
        // Only the backslash is copied and the scan goes on behind it, so an unknown or malformed
        // code such as \v[x] comes out unchanged.
        if (!replaced) out += text[i++];
    }
    return out;
}

int FakeKeyStringInput::Check(int handle) {
    auto it = inputs.find(handle);
    return it == inputs.end() ? -1 : it->second.state;
}

std::string FakeKeyStringInput::Text(int handle) {
    auto it = inputs.find(handle);
    return it == inputs.end() ? std::string() : it->second.text;
}

void FakeKeyStringInput::Delete(int handle) {
    // Recorded even for an unknown handle, so a test can see a handle deleted twice.
    deleted.push_back(handle);
    inputs.erase(handle);
}

int FakePlatform::MakeGraph(int width, int height) {
    graphs.emplace_back(width, height);
    return int(graphs.size());
}

InterpreterWorld::InterpreterWorld()
    : map(InstallDouble<FakeMap>(Services().map)),
      sound(InstallDouble<FakeSound>(Services().sound)),
      presentation(InstallDouble<FakePresentation>(Services().presentation)),
      keyInput(InstallDouble<FakeKeyStringInput>(Services().keyInput)),
      platform(InstallDouble<FakePlatform>(Services().platform)) {
    ResetState();
}

InterpreterWorld::~InterpreterWorld() {
    // Runs while the fakes are still in their slots, so state that lets go of a service's
    // resources still finds that service.
    ResetState();
    GameServices& s = Services();
    s.map.reset();
    s.sound.reset();
    s.presentation.reset();
    s.platform.reset();
    // The fake key input stays until the state that may hold its handles is
    // gone.
    s.keyInput.reset();
}

void InterpreterWorld::ResetState() {
    CommonEvents() = CommonEventTable();
    ClearCommandHandlers();
    SetInterpreterHooks({});
    InterpreterStopFlag = false;
    MainInterpreter() = MainInterpreterState();
    Variables() = VariableStore();
    System() = SystemState();
    // Has to follow the assignment above, which would overwrite it.
    System().SceneNumber = 1;
    CurrentInputState() = InputState();
}

}  // namespace vorn::test
