// Do-nothing doubles of the game services, for tests that need a slot
// filled but not watched: no map (id -1, no characters), no sound, text
// passed through unexpanded, no pictures, no key input, no graphs. Recording
// doubles derive from them and override what they watch.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/core/game_services.h"
#include "game/map/graphic_cache.h"

namespace vorn::test {

// Setters and requests drop their arguments, so no answer changes after a call: the map number
// stays -1 after SetUpMap, and no event is pending after RequestEventStart. A recording double
// that overrides a setter has to override the matching getter too if the tested code reads the
// value back.
class QuietMap : public MapServices {
public:
    int32_t CurrentMapNumber() const override { return -1; }
    int32_t MapWidth() const override { return 0; }
    int32_t MapHeight() const override { return 0; }
    bool LoopsHorizontally() const override { return false; }
    bool LoopsVertically() const override { return false; }
    int32_t CameraX() const override { return 0; }
    int32_t CameraY() const override { return 0; }
    void SetCamera(int32_t, int32_t) override {}
    bool CharacterExists(int32_t) const override { return false; }
    // Empty, in step with CharacterExists, and still empty after SetCharacterPosition; a caller
    // has to test the optional before it reads a position.
    std::optional<CharacterPosition> GetCharacterPosition(int32_t) const override { return std::nullopt; }
    void SetCharacterPosition(int32_t, const CharacterPosition&) override {}
    std::string CharacterGraphic(int32_t) const override { return {}; }
    void SetCharacterGraphic(int32_t, const std::string&) override {}
    bool HeroMoving() const override { return false; }
    bool AnyForcedRouteRunning() const override { return false; }
    bool IsMapScrolling() const override { return false; }
    void RestoreFacingAfterEvent(int32_t) override {}
    void PlaceCharacter(int32_t, int32_t, int32_t) override {}
    // Not the 0 that CharacterFacing gives, so code that asks both ways sees two different facings
    // here.
    int32_t HeroFacing() const override { return 2; }
    void StartEraseEvent(int32_t, int32_t) override {}
    void SetMoveRoute(int32_t, const MoveRoute&) override {}
    void SetCharacterOpacity(int32_t, int32_t) override {}
    void SetFollowerGraphicSelection(int32_t) override {}
    // Null rather than an empty list, so the caller has to test the pointer before it walks the
    // commands; EventCommandList returns by value and can give an empty list instead.
    const std::vector<EventCommand>* PageCommands(int32_t, int32_t) const override { return nullptr; }
    // Reports failure and leaves CurrentMapNumber at -1. A test of what follows a successful
    // set-up needs a double that overrides both.
    bool SetUpMap(int32_t) override { return false; }
    void RebuildCurrentMap() override {}
    // -1 at each position, as a map of size 0 has no cells; the tile tag lookups answer 0 instead.
    int32_t GetTileAt(int32_t, int32_t, int) const override { return -1; }
    // Nothing is passable, and CanHeroMove refuses as well, so movement code takes its blocked
    // path unless a derived double answers otherwise.
    bool IsPassable(int32_t, int32_t, int32_t) const override { return false; }
    int32_t GetTopTileTag(int32_t, int32_t) const override { return 0; }
    void StartMapScroll(int32_t, int32_t, int32_t) override {}
    void StartMapShake(int32_t, int32_t, int32_t, int32_t) override {}
    void StopMapShake() override {}
    void StartMapZoom(int32_t, int32_t, int32_t, int32_t) override {}
    void StartScreenTone(int32_t, int32_t, int32_t, int32_t) override {}
    void StartScreenFlash(int32_t, int32_t, int32_t, int32_t) override {}
    void SetTransitionGraphic(int32_t, int32_t, int32_t) override {}
    void CreateScreenWorkImages() override {}
    void UpdateMap() override {}
    void RequestPageRefresh() override {}
    void RefreshEventPages() override {}
    void PlayMapSounds() override {}
    void ReleaseAllGraphics() override {}
    int32_t CharacterFacing(int32_t) const override { return 0; }
    std::optional<CharacterScreen> GetCharacterScreen(int32_t, bool) const override { return std::nullopt; }
    int32_t CharacterFirstByte(int32_t) const override { return 0; }
    int32_t GetTileTagUnder(int32_t) const override { return 0; }
    bool CanHeroMove(int32_t, int32_t, int32_t) const override { return false; }
    void SetCharacterEffect(int32_t, int32_t, int32_t) override {}
    void SetCharacterShake(int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void ResetAnimation(int32_t) override {}
    void UpdateHero() override {}
    void PlaceHero(int32_t, int32_t) override {}
    void ResetFollowerTrail() override {}
    void SetFormationMode(bool) override {}
    void RebuildHero() override {}
    // Stays empty after RequestEventStart, so a loop that runs until no event is requested ends at
    // its first look.
    std::optional<int32_t> FirstRequestedEvent() const override { return std::nullopt; }
    int32_t EventTriggerKind(int32_t) const override { return 0; }
    std::vector<EventCommand> EventCommandList(int32_t) const override { return {}; }
    void RequestEventStart(int32_t) override {}
    void ClearEventStartRequest(int32_t) override {}
    void TurnToHeroForEvent(int32_t) override {}
    // False even straight after RequestPageRefresh; a test that needs the request remembered has
    // to override both.
    bool PageRefreshRequested() const override { return false; }
    std::vector<int32_t> LiveEventIds() const override { return {}; }
    std::optional<CharacterDrawn> GetCharacterDrawn(int32_t) const override { return std::nullopt; }
    void ResetMapView() override {}
    void DrawMap() override {}
    void DrawScreenTint(bool, bool) override {}
    void BuildTileDrawFlags() override {}
    void UpdateParallaxAndFog() override {}
    int32_t TileAttributeCount() const override { return 0; }
    void SetTileAttribute(int32_t, int32_t) override {}
    void RestoreTileAttributes() override {}
    bool ChangeTileset(int32_t) override { return false; }
    bool PaintMapTiles(int, int32_t, int32_t, int32_t, int32_t, int32_t) override { return false; }
};

// Holds no state for its channels: the channel and entry arguments are ignored, and each question
// has one fixed answer.
class QuietSound : public SoundServices {
public:
    int32_t CurrentVolume(int) const override { return 0; }
    void StartVolumeChange(int, int32_t) override {}
    // Not 0 as CurrentVolume is: the two are separate constants, and StartVolumeChange moves
    // neither.
    int32_t PlayingEntryVolume(int) const override { return 100; }
    // Stays 100 whatever StoreSpeed was given, so a change of speed has to be observed at
    // StoreSpeed, not by reading it back.
    int32_t CurrentSpeed(int) const override { return 100; }
    void StoreSpeed(int, int32_t) override {}
    bool CurrentBgmIsMidi() const override { return false; }
    void SetMidiTempo(int32_t) override {}
    int32_t LoadedFrequency(int) const override { return 0; }
    void SetFrequency(int, int32_t) override {}
    void PlayGameSound(int, int32_t, int32_t, int32_t) override {}
    int32_t CurrentSoundTime(int) const override { return 0; }
    int32_t SoundTotalTime(int) const override { return 0; }
    int32_t CurrentBgmFlagValue(int) const override { return 0; }
    void LoadSoundEntry(int, int32_t) override {}
    // False agrees with CountLoadedSounds: LoadSoundEntry keeps nothing, so there is nothing to
    // unload.
    bool UnloadSoundEntry(int, int32_t) override { return false; }
    void UpdateSoundChannels() override {}
    void RestartSoundChannels() override {}
    int32_t CountLoadedSounds() const override { return 0; }
};

// The text calls return what they were given, so a test can compare the result with its own input,
// escape codes included; the loading and set-up calls do nothing.
class QuietPresentation : public PresentationServices {
public:
    std::string ExpandMessageText(const std::string& text, int32_t, int32_t, int32_t, bool, bool) override {
        return text;
    }
    // Only the prefix and suffix are added: "a" between "<" and ">" gives "<a>".
    std::string ExpandWrappedMessageText(const std::string& text, int32_t mapEvent, int32_t commonEvent,
                                         int32_t map, const std::string& prefix,
                                         const std::string& suffix) override {
        // The call is virtual, so a derived double that overrides ExpandMessageText alone sees
        // wrapped texts too, with the last two flags as false and true. The prefix and suffix do
        // not pass through it.
        return prefix + ExpandMessageText(text, mapEvent, commonEvent, map, false, true) + suffix;
    }
    // Also the identity, so expanding a text and restoring it gives back the original.
    std::string RestoreEscapeText(const std::string& text) override { return text; }
    void SetupMessageFonts() override {}
    void ClearFontCache() override {}
    void LoadChoiceWindowImages() override {}
    void LoadMessageWindowImage() override {}
    void LoadIconList() override {}
    void RePictureControl() override {}
};

class QuietPictures : public PictureServices {
public:
    void UpdatePictures() override {}
    void DrawPictureBand(int32_t) override {}
    // -1 for each picture and property, whatever was started or cleared before.
    int32_t GetPictureProperty(int32_t, int32_t) override { return -1; }
    void ClearPictures(bool) override {}
    void RestorePictureImages() override {}
    void StartPictureEffectRange(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
};

// Ignores the handle in each call, so the -1 that Make returns can be passed back to the other
// calls without harm.
class QuietKeyInput : public KeyStringInput {
public:
    int Check(int) override { return -1; }
    std::string Text(int) override { return {}; }
    void Delete(int) override {}
    int Make(int, bool) override { return -1; }
    void SetActive(int) override {}
    void SetFontSize(int) override {}
};

class QuietPlatform : public PlatformServices {
public:
    // Used as a factor or a divisor, 1.0 leaves coordinates as they are.
    double WindowSizeExtendRate() const override { return 1.0; }
    void SetMousePoint(int, int) override {}
    // Still true after SetMouseVisible(false), as the setter stores nothing.
    bool MouseVisible() const override { return true; }
    void SetMouseVisible(bool) override {}
    // The same -1 for any size, so two graphs cannot be told apart by their handles;
    // CopyDrawScreen ignores its arguments and takes it as well.
    int MakeGraph(int, int) override { return -1; }
    void CopyDrawScreen(int, int, int, int, int) override {}
};

// No pictures and no cached picture images.
class QuietPictureImages : public PictureImageSource {
public:
    std::vector<PictureFile> PictureFiles() const override { return {}; }
    std::vector<std::string> CachedImageFiles() const override { return {}; }
    // Whatever the index, an empty image; CachedImageFiles lists no files, so a caller that goes
    // by that list has no index to ask for.
    std::vector<int32_t> TakeCachedImage(size_t) override { return {}; }
};

// Fills every empty slot of the run's services, and the picture image
// source, with its quiet double (before each test, tests/support/main; the
// fuzz targets once). Header only, so that the fuzz targets need no test
// library.
inline void FillEmptyServicesQuietly() {
    // A reference, so the doubles land in the run's own services and stay there after this
    // function returns.
    GameServices& s = Services();
    // Only an empty slot is filled, so a double that a test or fixture put in earlier is kept, and
    // calling this again changes nothing. A slot emptied later stays empty until the next call.
    if (!s.map) s.map = std::make_unique<QuietMap>();
    if (!s.sound) s.sound = std::make_unique<QuietSound>();
    if (!s.presentation) s.presentation = std::make_unique<QuietPresentation>();
    if (!s.pictures) s.pictures = std::make_unique<QuietPictures>();
    if (!s.keyInput) s.keyInput = std::make_unique<QuietKeyInput>();
    if (!s.platform) s.platform = std::make_unique<QuietPlatform>();
    // The picture image source is installed apart from the service slots, so it has its own check
    // and setter.
    if (!PictureImageSourceInstalled()) SetPictureImageSource(std::make_unique<QuietPictureImages>());
}

}  // namespace vorn::test
