// What the game core asks of the map, presentation and sound subsystems and
// of the media library's key-string input. Every member is pure: those
// subsystems install their own implementations, the program's start-up
// check refuses to start while a slot is empty, and tests install doubles.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/data/event_command.h"

namespace vorn {

// Character ids as the variable space names them: -2 the hero, -3 .. -7 the
// followers, 0 and above a live map event.
inline constexpr int32_t kHeroId = -2;

struct CharacterPosition {
    int32_t halfX = 0, halfY = 0;  // two per cell
    int32_t height = 0;            // pixels drawn above the position
};

// Where a character is drawn, in pixels from the view's top-left corner.
struct CharacterScreen {
    int32_t x = 0;      // the cell's horizontal centre
    int32_t y = 0;      // its bottom edge, raised by the height and a jump
    int32_t baseY = 0;  // the bottom edge alone
};

// A character's drawn position (quarter pixels) and its two-row collision
// flag, for what lies under the mouse cursor.
struct CharacterDrawn {
    int32_t quarterX = 0, quarterY = 0;
    bool twoRow = false;
};

// The most a key input may hold.
inline constexpr int kKeyInputLimit = 1 << 20;

class MapServices {
public:
    virtual ~MapServices() = default;
    // -1 before a map is set up.
    virtual int32_t CurrentMapNumber() const = 0;
    virtual int32_t MapWidth() const = 0;
    virtual int32_t MapHeight() const = 0;
    virtual bool LoopsHorizontally() const = 0;
    virtual bool LoopsVertically() const = 0;
    // Camera in quarter pixels.
    virtual int32_t CameraX() const = 0;
    virtual int32_t CameraY() const = 0;
    virtual void SetCamera(int32_t x, int32_t y) = 0;
    virtual bool CharacterExists(int32_t id) const = 0;
    virtual std::optional<CharacterPosition> GetCharacterPosition(int32_t id) const = 0;
    virtual void SetCharacterPosition(int32_t id, const CharacterPosition& pos) = 0;
    virtual std::string CharacterGraphic(int32_t id) const = 0;
    virtual void SetCharacterGraphic(int32_t id, const std::string& file) = 0;
    virtual bool HeroMoving() const = 0;
    virtual bool AnyForcedRouteRunning() const = 0;
    virtual bool IsMapScrolling() const = 0;
    virtual void RestoreFacingAfterEvent(int32_t eventId) = 0;
    // Puts a character on a cell at once (a cell outside the map is reported
    // and held inside).
    virtual void PlaceCharacter(int32_t id, int32_t x, int32_t y) = 0;
    // The hero's numeric-keypad facing.
    virtual int32_t HeroFacing() const = 0;
    // Fades a live map event out over the frames, then erases it.
    virtual void StartEraseEvent(int32_t eventId, int32_t frames) = 0;
    // Gives a character a forced move route (its own route waits behind it).
    virtual void SetMoveRoute(int32_t id, const MoveRoute& route) = 0;
    // The party (command 270): opacity 0..255 of a character, and the
    // followers' shadow (a type-9 row, 255 none), taken anew by their sprites.
    virtual void SetCharacterOpacity(int32_t id, int32_t opacity) = 0;
    virtual void SetFollowerGraphicSelection(int32_t selection) = 0;
    // The command list of a live map event's page; null when there is none.
    virtual const std::vector<EventCommand>* PageCommands(int32_t eventId, int32_t page) const = 0;

    // The current map and its effects. SetUpMap is false (the scene number
    // then -1) when the map file could not be loaded.
    virtual bool SetUpMap(int32_t mapId) = 0;
    // The title restart: a freshly constructed current map.
    virtual void RebuildCurrentMap() = 0;
    // Half-cell positions; -1 outside the map.
    virtual int32_t GetTileAt(int32_t x, int32_t y, int layer) const = 0;
    virtual bool IsPassable(int32_t x, int32_t y, int32_t direction) const = 0;
    virtual int32_t GetTopTileTag(int32_t x, int32_t y) const = 0;
    // Camera units; speed 0 to 8 (8 at once).
    virtual void StartMapScroll(int32_t dx, int32_t dy, int32_t speed) = 0;
    virtual void StartMapShake(int32_t amplitudeExponent, int32_t speedExponent, int32_t channel,
                               int32_t frames) = 0;
    virtual void StopMapShake() = 0;
    virtual void StartMapZoom(int32_t x, int32_t y, int32_t percent, int32_t frames) = 0;
    virtual void StartScreenTone(int32_t red, int32_t green, int32_t blue, int32_t frames) = 0;
    virtual void StartScreenFlash(int32_t red, int32_t green, int32_t blue, int32_t frames) = 0;
    // Row `number` of the transition table, or none for a negative number.
    virtual void SetTransitionGraphic(int32_t number, int32_t time, int32_t flag) = 0;
    virtual void CreateScreenWorkImages() = 0;
    // One frame of the map.
    virtual void UpdateMap() = 0;
    // Variable writes ask for the event pages to be chosen again.
    virtual void RequestPageRefresh() = 0;
    virtual void RefreshEventPages() = 0;
    virtual void PlayMapSounds() = 0;
    virtual void ReleaseAllGraphics() = 0;

    // Characters, named as the variable space names them.
    virtual int32_t CharacterFacing(int32_t id) const = 0;
    // With `wrap`, a position left of or above a looping map's view is wrapped.
    virtual std::optional<CharacterScreen> GetCharacterScreen(int32_t id, bool wrap) const = 0;
    // The first of the character's option bytes (its shadow number).
    virtual int32_t CharacterFirstByte(int32_t id) const = 0;
    // The top tile tag under the character, 0 to 255.
    virtual int32_t GetTileTagUnder(int32_t id) const = 0;
    // Whether the hero could step from (x, y) (half cells) in the direction;
    // 0 tests the position itself.
    virtual bool CanHeroMove(int32_t x, int32_t y, int32_t direction) const = 0;
    virtual void SetCharacterEffect(int32_t id, int32_t packedColour, int32_t frames) = 0;
    virtual void SetCharacterShake(int32_t id, int32_t amplitudeX, int32_t amplitudeY, int32_t count,
                                   int32_t period) = 0;
    virtual void ResetAnimation(int32_t id) = 0;
    // The hero's frame, placement and followers.
    virtual void UpdateHero() = 0;
    virtual void PlaceHero(int32_t cellX, int32_t cellY) = 0;
    virtual void ResetFollowerTrail() = 0;
    // The party operation: formation mode on or off.
    virtual void SetFormationMode(bool on) = 0;
    // The title restart: a freshly constructed hero with the game's settings.
    virtual void RebuildHero() = 0;
    // Live map events' start requests, for the main interpreter.
    virtual std::optional<int32_t> FirstRequestedEvent() const = 0;
    virtual int32_t EventTriggerKind(int32_t eventId) const = 0;
    virtual std::vector<EventCommand> EventCommandList(int32_t eventId) const = 0;
    virtual void RequestEventStart(int32_t eventId) = 0;
    virtual void ClearEventStartRequest(int32_t eventId) = 0;
    virtual void TurnToHeroForEvent(int32_t eventId) = 0;

    // The page-refresh request is up.
    virtual bool PageRefreshRequested() const = 0;
    // The live map events' ids in list order.
    virtual std::vector<int32_t> LiveEventIds() const = 0;
    virtual std::optional<CharacterDrawn> GetCharacterDrawn(int32_t id) const = 0;
    // The map view: sprites rebuilt for the current map, the whole map
    // screen drawn, the screen tone's brightness or added box, the tiles'
    // draw classes taken again, one frame of the distant view and the fog.
    virtual void ResetMapView() = 0;
    virtual void DrawMap() = 0;
    virtual void DrawScreenTint(bool additive, bool reset) = 0;
    virtual void BuildTileDrawFlags() = 0;
    virtual void UpdateParallaxAndFog() = 0;
    // The map's tiles while it is played. The number of tile attributes
    // (one per tile of the tileset); setting one outside them does nothing.
    virtual int32_t TileAttributeCount() const = 0;
    virtual void SetTileAttribute(int32_t tile, int32_t value) = 0;
    virtual void RestoreTileAttributes() = 0;
    // Tileset `number` of the map's list becomes the map's; false (nothing
    // changed) outside the list.
    virtual bool ChangeTileset(int32_t number) = 0;
    // Fills a clipped rectangle of layer 0 to 2 with a tile and re-shapes
    // the autotiles around it; false (nothing changed) when refused.
    virtual bool PaintMapTiles(int layer, int32_t x, int32_t y, int32_t width, int32_t height,
                               int32_t tile) = 0;
};

class SoundServices {
public:
    virtual ~SoundServices() = default;
    // kind 0 BGM, 1 BGS.
    virtual int32_t CurrentVolume(int kind) const = 0;
    // Starts a two-frame fade from the current volume to `volume`.
    virtual void StartVolumeChange(int kind, int32_t volume) = 0;
    // The volume percent of the entry that plays now, 100 when nothing does.
    virtual int32_t PlayingEntryVolume(int kind) const = 0;
    virtual int32_t CurrentSpeed(int kind) const = 0;
    virtual void StoreSpeed(int kind, int32_t percent) = 0;
    virtual bool CurrentBgmIsMidi() const = 0;
    // Cancels a pending delayed tempo change, then sets the MIDI tempo.
    virtual void SetMidiTempo(int32_t depth) = 0;
    // The frequency the current sound of the kind was loaded with; 0 none.
    virtual int32_t LoadedFrequency(int kind) const = 0;
    virtual void SetFrequency(int kind, int32_t hz) = 0;
    // A request to the sound channels: kind 0 BGM, 1 BGS, 2 SE; id -1 stops.
    virtual void PlayGameSound(int kind, int32_t id, int32_t fadeFrames, int32_t startMs) = 0;
    // Play position and total length in milliseconds of the current sound
    // of the kind; 0 none.
    virtual int32_t CurrentSoundTime(int kind) const = 0;
    virtual int32_t SoundTotalTime(int kind) const = 0;
    // -1000 when the current sound of the kind is an Ogg file, else 0.
    virtual int32_t CurrentBgmFlagValue(int kind) const = 0;
    // Loads an entry without playing it (an id of 0xFFFF is no entry).
    virtual void LoadSoundEntry(int kind, int32_t id) = 0;
    // False when nothing was unloaded (not loaded, or the current BGM or BGS).
    virtual bool UnloadSoundEntry(int kind, int32_t id) = 0;
    // Once per frame.
    virtual void UpdateSoundChannels() = 0;
    // The title restart: everything stopped and deleted, a fresh manager.
    virtual void RestartSoundChannels() = 0;
    virtual int32_t CountLoadedSounds() const = 0;
};

class PresentationServices {
public:
    virtual ~PresentationServices() = default;
    // Message escape codes expanded as the message window shows them.
    virtual std::string ExpandMessageText(const std::string& text, int32_t mapEvent, int32_t commonEvent,
                                          int32_t map, bool valuesOnly, bool firstLine) = 0;
    // The message command's expansion: the "@" line, then prefix + text +
    // suffix.
    virtual std::string ExpandWrappedMessageText(const std::string& text, int32_t mapEvent, int32_t commonEvent,
                                                 int32_t map, const std::string& prefix, const std::string& suffix) = 0;
    // The argument-less codes of an expanded text back as escapes (file names).
    virtual std::string RestoreEscapeText(const std::string& text) = 0;
    // Message fonts from the basic data, at every title restart.
    virtual void SetupMessageFonts() = 0;
    // Every message font handle deleted (a save is loaded).
    virtual void ClearFontCache() = 0;
    // The window images, the message icons (also at start-up and save load)
    // and the picture images, loaded again after the display device was lost.
    virtual void LoadChoiceWindowImages() = 0;
    virtual void LoadMessageWindowImage() = 0;
    virtual void LoadIconList() = 0;
    // Every cached picture image read again (after a device loss).
    virtual void RePictureControl() = 0;
};

// The numbered pictures as the frame step, the variable operation, the map's
// bands and the restore after a device loss reach them.
class PictureServices {
public:
    virtual ~PictureServices() = default;
    virtual void UpdatePictures() = 0;
    // Band -2 and -1 from the map, 0 below and 1 above the windows.
    virtual void DrawPictureBand(int32_t band) = 0;
    // -1 when no picture has the number.
    virtual int32_t GetPictureProperty(int32_t number, int32_t kind) = 0;
    // Empties the picture list; with releaseImages the cached images go too.
    virtual void ClearPictures(bool releaseImages) = 0;
    // Reads the picture images again after the display device was lost.
    virtual void RestorePictureImages() = 0;
    // Starts an effect on every shown picture numbered first to last.
    virtual void StartPictureEffectRange(int32_t first, int32_t last, int32_t kind, int32_t p1,
                                         int32_t p2, int32_t p3, int32_t frames) = 0;
};

// The media library's key-string input as the interpreter uses it.
class KeyStringInput {
public:
    virtual ~KeyStringInput() = default;
    // 0 typing, 1 ended, 2 cancelled, -1 bad handle.
    virtual int Check(int handle) = 0;
    // The whole typed text.
    virtual std::string Text(int handle) = 0;
    virtual void Delete(int handle) = 0;
    // A new input of at most maxLength bytes; -1 when none can be made.
    virtual int Make(int maxLength, bool cancelAllowed) = 0;
    virtual void SetActive(int handle) = 0;
    // The font size the input is drawn with.
    virtual void SetFontSize(int size) = 0;
};

// Window, mouse and graphs.
class PlatformServices {
public:
    virtual ~PlatformServices() = default;
    virtual double WindowSizeExtendRate() const = 0;
    virtual void SetMousePoint(int x, int y) = 0;
    virtual bool MouseVisible() const = 0;
    virtual void SetMouseVisible(bool visible) = 0;
    virtual int MakeGraph(int width, int height) = 0;
    // Copies the draw screen's rectangle into a graph.
    virtual void CopyDrawScreen(int x1, int y1, int x2, int y2, int graph) = 0;
};

// Empty until installed.
struct GameServices {
    std::unique_ptr<MapServices> map;
    std::unique_ptr<SoundServices> sound;
    std::unique_ptr<PresentationServices> presentation;
    std::unique_ptr<PictureServices> pictures;
    std::unique_ptr<KeyStringInput> keyInput;
    std::unique_ptr<PlatformServices> platform;
};

// The run's services.
GameServices& Services();
// The names of the slots nobody filled, in member order.
std::vector<std::string> EmptyServiceSlots();
KeyStringInput& KeyInput();
std::unique_ptr<KeyStringInput> MakeMediaKeyStringInput();
std::unique_ptr<PlatformServices> MakeMediaPlatformServices();

}  // namespace vorn
