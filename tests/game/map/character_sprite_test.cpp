/*
 * Checks how a character turns into canvas calls, from the choice of a sheet cell to the order of
 * blend, brightness and draw commands. The table test covers the cell arithmetic alone; the
 * fixture then draws characters on a recording canvas and compares the logged strings, so the
 * order of calls is often part of the expectation. Drawn positions are in quarter pixels, and
 * graphic entry 0 is the whole sheet while its cells count from 1. A sprite looks its character up
 * at each drawing, which lets tests edit CurrentHero() between drawings. The last test covers the
 * screen tint with a canvas of its own.
 */
#include "game/map/character_sprite.h"

#include <gtest/gtest.h>

#include <array>

#include "game/map/map_view.h"
#include "tests/game/map/map_view_recorder.h"

namespace vorn {
namespace {

using test::CallsOf;

// For a straight facing the row is facing / 2 - 1 and the cell on a normal sheet is row * columns
// + pattern + 1. Facing 6 with pattern 2 on three columns gives 2 * 3 + 2 + 1 = 9.
TEST(SheetCells, LayoutAndCellByNameFacingAndMovement) {
    struct Case {
        const char* name;
        int32_t patterns;
        bool eight;
        int32_t facing, pattern;
        bool moved;
        int32_t kind, columns, cell;
    };
    // A T sheet has one standing column before its patterns, so facing 6, pattern 1 in motion is 8
    // + 1 + 1 + 1 = 11. A TX sheet has a standing set followed by a moving set: facing 8, pattern
    // 0 in motion is 60 + 5 + 1 = 66. Eight directions double the columns, so facing 9, pattern 2
    // on a normal sheet is 18 + 3 + 2 + 1 = 24. One literal is split after \x83 because the
    // following "a" is a hex digit and would be read as part of the escape.
    const Case cases[] = {
        {"man.png", 3, false, 6, 2, false, kSheetNormal, 3, 9},
        {"man.png", 3, false, 2, 0, true, kSheetNormal, 3, 1},
        {"manT.png", 3, false, 6, 1, false, kSheetT, 4, 9},  // standing: column 0
        {"manT.png", 3, false, 6, 1, true, kSheetT, 4, 11},  // moving: column 2
        {"manT.PNG", 3, false, 8, 0, true, kSheetT, 4, 14},
        {"manTX.png", 5, true, 8, 0, true, kSheetTX, 20, 66},
        {"manTX.png", 5, true, 8, 2, false, kSheetTX, 20, 63},
        {"manTX.png", 3, false, 4, 1, true, kSheetTX, 6, 6 + 1 + 1 + 3},
        {"man$.png", 3, false, 4, 2, true, kSheetSingle, 1, 1},
        {"man$.PNG", 5, true, 9, 2, true, kSheetSingle, 1, 1},
        // The "T" is the trail byte of a double-byte character: a normal sheet.
        {"\x83T.png", 3, false, 4, 1, true, kSheetNormal, 3, 5},
        {"\x83"
         "aT.png",
         3, false, 4, 1, true, kSheetT, 4, 7},
        // Diagonals on an eight-direction sheet use its right half.
        {"man.png", 3, true, 1, 0, false, kSheetNormal, 6, 4},
        {"man.png", 3, true, 3, 1, false, kSheetNormal, 6, 6 + 5},
        {"man.png", 3, true, 7, 2, false, kSheetNormal, 6, 12 + 6},
        {"man.png", 3, true, 9, 2, false, kSheetNormal, 6, 18 + 6},
        {"manT.png", 3, true, 9, 0, true, kSheetT, 8, 24 + 1 + 4 + 1},
        {"manTX.png", 5, true, 7, 1, true, kSheetTX, 20, 40 + 1 + 10 + 1 + 5},
        // A diagonal on a four-direction sheet takes the straight formula.
        {"man.png", 3, false, 3, 0, false, kSheetNormal, 3, 1},
    };
    for (const Case& c : cases) {
        const SheetLayout layout = SheetLayoutOf(c.name, c.patterns, c.eight);
        EXPECT_EQ(layout.kind, c.kind) << c.name;
        EXPECT_EQ(layout.columns, c.columns) << c.name;
        // The kind and column count found from the name feed the cell choice, so a wrong layout
        // also shows up as a wrong cell.
        const SpriteCells cells =
            SelectSpriteCells(layout.kind, layout.columns, layout.columns, c.patterns, c.eight,
                              c.facing, c.pattern, c.moved);
        EXPECT_EQ(cells.cell, c.cell)
            << c.name << " facing " << c.facing << " pattern " << c.pattern;
    }
    // Facing 0 and negative patterns give cells below 1, which draw nothing.
    EXPECT_LT(SelectSpriteCells(kSheetNormal, 3, 3, 3, false, 0, 0, false).cell, 1);
    // Facing 2 is row 0, so pattern -4 gives -4 + 1 = -3.
    EXPECT_LT(SelectSpriteCells(kSheetNormal, 3, 3, 3, false, 2, -4, false).cell, 1);
}

// Puts the hero on cell (2, 2) with a four-direction sheet of twelve cells. The logged strings in
// the tests depend on this position and on the sheet size.
class SpriteTest : public test::MapViewFixture {
  protected:
    SpriteTest() {
        MakeMap(20, 15);
        fake->AddFile("Data\\hero.png", 96, 128);  // 3 x 4 cells of 32 x 32
        Hero& hero = CurrentHero();
        hero.graphicFile = "hero.png";
        hero.eightDirectionSheet = 0;
        Place(4, 4);
    }
    // Half-cell position and the drawn position on it.
    void Place(int32_t hx, int32_t hy) {
        Hero& hero = CurrentHero();
        hero.x = hx;
        hero.y = hy;
        // A half cell is 16 pixels or 64 drawn units, so hx 4 gives 256, which is pixel 64.
        // Setting both positions together keeps the hero at rest.
        hero.drawnX = hx * 2 * TileSize;
        hero.drawnY = hy * 2 * TileSize;
    }
    // The log is cleared first, so the result holds the calls of this one drawing and nothing from
    // set-up or earlier drawings.
    std::vector<std::string> Draw() {
        calls.clear();
        sprite.DrawCharacterSprite();
        return calls;
    }
    // Tests ask for a handle only after the sprite has been built or drawn, when its sheet has
    // been set up.
    int Handle(const std::string& file, int entry) {
        return GraphicHandle(FindGraphic(file), entry);
    }
    std::string H(const std::string& file, int entry) {
        return std::to_string(Handle(file, entry));
    }

    // Holds a reference that names the hero, not the hero's data, so later changes to
    // CurrentHero() reach the next drawing.
    CharacterSprite sprite{CharacterRef{CharacterRef::Kind::Hero, 0}};
};

TEST_F(SpriteTest, StandingHeroIsDrawnFromItsCell) {
    // Facing 2, pattern 1: cell 2, its bottom centre on (80, 96).
    const auto drawn = Draw();
    EXPECT_EQ(drawn,
              (std::vector<std::string>{"blend 0 255", "graph 64 64 " + H("hero.png", 2) + " 1"}));
    EXPECT_EQ(CurrentHero().spriteWidth, 32);
    EXPECT_EQ(CurrentHero().spriteHeight, 32);
}

TEST_F(SpriteTest, TranslucentTilesDrawTwoStrips) {
    CurrentMap& map = TheCurrentMap();
    map.tileAttributes[8] = kTileTranslucent;
    map.mapData.layers.SetCell(0, 2, 2, 0);
    struct Case {
        int16_t blend;
        std::string lowerMode, upperMode;
    };
    // The lower 16 rows are drawn first at 85, a third of 255, then the upper 16 at full strength.
    // Both strips normally share a canvas blend mode; character mode 3 is the exception, with 11
    // below and 4 above.
    for (const Case& c :
         {Case{0, "blend 1 85", "blend 1 255"}, Case{3, "blend 11 85", "blend 4 255"},
          Case{1, "blend 2 85", "blend 2 255"}, Case{2, "blend 3 85", "blend 3 255"}}) {
        CurrentHero().blendMode = c.blend;
        const auto drawn = Draw();
        const std::string whole = H("hero.png", 0);
        // Cell 2 is column 1 of row 0: source x 32.
        EXPECT_EQ(drawn,
                  (std::vector<std::string>{c.lowerMode, "rect 64 80 32 16 32 16 " + whole + " 1",
                                            c.upperMode, "rect 64 64 32 0 32 16 " + whole + " 1"}))
            << c.blend;
    }
    // Jumping characters are not translucent.
    CurrentHero().jumpRemaining = 3;
    CurrentHero().blendMode = 0;
    EXPECT_EQ(CallsOf(Draw(), "rect").size(), 0u);
}

TEST_F(SpriteTest, ZoomMovesAwayFromTheCentreAndDoublesTheSize) {
    TheCurrentMap().zoom.currentPercent = 200;
    TheCurrentMap().zoom.currentX = 320;
    TheCurrentMap().zoom.currentY = 240;
    Hero& hero = CurrentHero();
    // The foot point is (420, 240). Its distance of 100 from the centre x of 320 doubles to give
    // 520, while y lies on the centre and stays. The 64 pixel wide result thus spans 488 to 552
    // and rises from 240 to 176.
    hero.drawnX = (420 - 16) * 4;
    hero.drawnY = (240 - 32) * 4;
    const auto drawn = CallsOf(Draw(), "extend");
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0], "extend 488 176 552 240 " + H("hero.png", 2) + " 1");
}

TEST_F(SpriteTest, FlashDrawsTwiceWithItsBrightnessesThenTheTone) {
    Hero& hero = CurrentHero();
    // Each component counts from 100 as neutral. With 5 of 10 steps left half the deviation shows:
    // 200 gives 127, 50 gives -63 and 100 gives 0 in the additive pass. The first pass adds the
    // same share to 255 and caps it, so 50 becomes 191.
    hero.effectValue = 200 << 16 | 50 << 8 | 100;
    hero.effectTotal = 10;
    sprite.DrawCharacterSprite();  // the sheet is set up
    const std::string cell = "graph 64 64 " + H("hero.png", 2) + " 1";
    const std::vector<std::string> flash = {"blend 0 255", "bright 255 191 255", cell, "blend 2 255",
                                            "bright 127 -63 0", cell};
    // Afterwards no blending and the tone's brightness, also when all three
    // components are positive: the next row tiles and sprites must not
    // take the additive pass's brightness.
    struct Case {
        std::array<int16_t, 3> tone;
        std::string bright;
    };
    for (const Case& c : {Case{{0, 0, 0}, "bright 255 255 255"}, Case{{-55, 20, 0}, "bright 200 255 255"},
                          Case{{10, 20, 30}, "bright 255 255 255"}}) {
        MainInterpreter().toneCurrent = c.tone;
        // Set anew for each case so that each drawing shows the same stage of the flash.
        hero.effectRemaining = 5;
        std::vector<std::string> expected = flash;
        expected.push_back("blend 0 255");
        expected.push_back(c.bright);
        EXPECT_EQ(Draw(), expected) << c.bright;
    }
}

TEST_F(SpriteTest, OpacityZeroDrawsNothingAtAll) {
    CurrentHero().opacity = 0;
    EXPECT_TRUE(Draw().empty());
}

// The failed load is remembered in loadFailed, so the second drawing does not report again and one
// message box remains.
TEST_F(SpriteTest, MissingSheetFailsOnceAndStaysInvisible) {
    CurrentHero().graphicFile = "gone.png";
    EXPECT_TRUE(Draw().empty());
    EXPECT_EQ(sprite.loadFailed, 1);
    EXPECT_TRUE(Draw().empty());
    EXPECT_EQ(reports.messageBoxes().size(), 1u);
}

TEST_F(SpriteTest, TileGraphicsAndGraphicIdsBelowMinusOne) {
    CurrentHero().graphicId = 12;
    auto drawn = CallsOf(Draw(), "graph");
    ASSERT_EQ(drawn.size(), 1u);
    // Graphic ID 12 is entry 13, because IDs count from 0 and entries from 1.
    EXPECT_EQ(drawn[0], "graph 64 64 " + H("tiles.png", 13) + " 1");
    // Below -1 counts as -1: the sheet again.
    CurrentHero().graphicId = -40;
    drawn = CallsOf(Draw(), "graph");
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0], "graph 64 64 " + H("hero.png", 2) + " 1");
    EXPECT_EQ(sprite.lastGraphicId, -1);
    // Cells outside the sheet draw nothing.
    CurrentHero().facing = 0;
    EXPECT_TRUE(CallsOf(Draw(), "graph").empty());
    CurrentHero().facing = 8;
    // Facing 8 with pattern 7 gives cell 9 + 7 + 1 = 17, past the twelve cells of the sheet.
    CurrentHero().pattern = 7;
    EXPECT_TRUE(CallsOf(Draw(), "graph").empty());
}

TEST_F(SpriteTest, ShadowShrinksWhileJumping) {
    BasicData().settings[kSettingEventExtraPicture] = 1;
    Database& db = SystemDatabase();
    // The shadow's file name is read from row 0 of type 9, so the lists must be long enough before
    // that row is touched.
    db.types.resize(14);
    db.definitions.resize(14);
    db.types[9].rows[0].strings[0] = "shadow.png";
    fake->AddFile("Data\\shadow.png", 96, 64);  // cells of 32 x 16
    CurrentHero().optionBytes = {0};
    // The sprite is built again because the fixture made its own before the setting and the file
    // name were in place.
    sprite = CharacterSprite(CharacterRef{CharacterRef::Kind::Hero, 0});
    ASSERT_NE(sprite.shadowGraphic, -1);
    EXPECT_EQ(sprite.shadowAnchorX, 16);
    EXPECT_EQ(sprite.shadowAnchorY, 16);
    const std::string shadow = H("shadow.png", 2);
    auto drawn = CallsOf(Draw(), "extend");
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0], "extend 64 80 96 96 " + shadow + " 1");
    // Raised 32 pixels by a jump: a = min(8, 4), b = min(12, 8).
    CurrentHero().heightOffset = 32;
    drawn = CallsOf(Draw(), "extend");
    ASSERT_EQ(drawn.size(), 1u);
    // The box shrinks by 8 on the left and right and by 4 at the top and bottom. It goes from 32 x
    // 16 to 16 x 8 around the same centre (80, 88), so the shadow stays on the ground while the
    // character rises.
    EXPECT_EQ(drawn[0], "extend 72 84 88 92 " + shadow + " 1");
    // No shadow when the setting is off.
    BasicData().settings[kSettingEventExtraPicture] = 0;
    EXPECT_TRUE(CallsOf(Draw(), "extend").empty());
}

// The reference number is an index into liveEvents, so index 3 becomes valid once the list has
// four entries. An index outside the list draws nothing.
TEST_F(SpriteTest, SpritesNameTheirCharactersAndCheckThemEachDrawing) {
    CharacterSprite event{CharacterRef{CharacterRef::Kind::Event, 3}};
    CharacterSprite follower{CharacterRef{CharacterRef::Kind::Follower, 9}};
    calls.clear();
    event.DrawCharacterSprite();
    follower.DrawCharacterSprite();
    EXPECT_TRUE(calls.empty());
    // The event appears later: the same sprite finds it.
    TheCurrentMap().liveEvents.resize(4);
    MapEventCharacter& e = TheCurrentMap().liveEvents[3];
    e.graphicFile = "hero.png";
    e.drawnX = e.drawnY = 0;
    event.DrawCharacterSprite();
    EXPECT_EQ(CallsOf(calls, "graph").size(), 1u);
}

TEST(ScreenTint, BrightnessBeforeAndBoxAfterTheMap) {
    std::vector<std::string> calls;
    // The recorder keeps a pointer to the local list, so the previous canvas has to be put back
    // before this function ends. The loop uses EXPECT, which does not return early and skip that.
    auto previous = SetMapCanvas(std::make_unique<test::RecordingCanvas>(&calls));
    struct Case {
        std::array<int16_t, 3> tone;
        bool additive, reset;
        std::vector<std::string> expected;
    };
    // Brightness is 255 plus the negative part of each component, so -100 gives 155. No brightness
    // is set when all three are positive, but a single 0 is enough to set it. The additive pass
    // sends only positive parts to the full-screen box and leaves the box out when there are none.
    // The reset case gives full brightness whatever the tone.
    const Case cases[] = {
        {{0, 0, 0}, false, false, {"bright 255 255 255"}},
        {{-100, 20, -255}, false, false, {"bright 155 255 0"}},
        {{10, 20, 30}, false, false, {}},
        {{10, 0, 30}, false, false, {"bright 255 255 255"}},
        {{-10, 20, 0},
         true,
         false,
         {"blend 2 255", "bright 255 255 255", "box 0 0 640 480 0 20 0"}},
        {{-10, -20, 0}, true, false, {"blend 2 255", "bright 255 255 255"}},
        {{-10, -20, 0}, false, true, {"bright 255 255 255"}},
    };
    for (const Case& c : cases) {
        MainInterpreterState state;
        state.toneCurrent = c.tone;
        calls.clear();
        DrawScreenTint(state, c.additive, c.reset);
        EXPECT_EQ(calls, c.expected) << c.tone[0] << " " << c.tone[1] << " " << c.tone[2];
    }
    SetMapCanvas(std::move(previous));
}

}  // namespace
}  // namespace vorn
