/*
 * Checks the life of fonts in a fixed table: how handles are built and refused, which requests are
 * accepted, and how the default font follows its settings. Requests go to a fake font system whose
 * list of opened faces shows what was asked for, while refusals are read back from the captured
 * log. The fixture empties the tables before each test, so slot numbers and font counts start from
 * zero. Tests that loop over cases clear the log or the opened list themselves where a check
 * depends on it.
 */
#include <cstring>
#include <string>
#include <vector>

#include "media/base/handle.h"
#include "media/base/hooks.h"
#include "media/font/font_hooks.h"
#include "tests/media/font/font_fixture.h"
#include "tests/support/seam_doubles.h"

namespace vorn::test {
namespace {

TEST_F(FontTest, HandlesAreType4WithTheSlotAndCheck) {
    const int a = MakeFont();
    const int b = MakeFont();
    EXPECT_EQ(HandleTypeOf(a), kHandleFont);
    EXPECT_EQ(HandleSlotOf(a), 0);
    EXPECT_EQ(HandleSlotOf(b), 1);
    EXPECT_EQ(HandleCheckOf(b), HandleCheckOf(a) + 1);
    // The upper half holds the type above an 11-bit check, the lower half the slot. A check of 5
    // gives 0x2005 there, so the handle starts 0x2005.
    EXPECT_EQ(a & 0xFFFF0000, (HandleCheckOf(a) | 0x2000) << 16);
}

TEST_F(FontTest, LookupsRefuseBadHandles) {
    const int h = MakeFont();
    ASSERT_GE(h, 0);
    // Apart from -1, each entry changes one part of the valid handle h, which sits in slot 0, so
    // one check alone has to refuse it.
    const int cases[] = {
        -1,
        MakeHandle(kHandleGraph, HandleCheckOf(h), 0),     // other type
        MakeHandle(kHandleFont, HandleCheckOf(h), 40),     // past the table
        MakeHandle(kHandleFont, HandleCheckOf(h) + 1, 0),  // check mismatch
        MakeHandle(kHandleFont, HandleCheckOf(h), 1),      // empty slot
    };
    for (int bad : cases) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(IsFontHandleValid(bad), 0);
        EXPECT_EQ(GetFontData(bad), nullptr);
        EXPECT_EQ(GetFontSizeToHandle(bad), -1);
        EXPECT_EQ(DeleteFontToHandle(bad), -1);
        EXPECT_EQ(GetDrawStringWidthToHandleBody("a", -1, bad, 0), -1);
    }
    // The refused deletes above named slot 0 twice, with a wrong type and a wrong check, and must
    // not have freed it.
    EXPECT_EQ(IsFontHandleValid(h), 1);
}

TEST_F(FontTest, TheFortyFirstFontIsRefusedAndLogged) {
    for (int i = 0; i < kFontTableSize; ++i) ASSERT_GE(MakeFont(), 0) << i;
    EXPECT_EQ(MakeFont(), -1);
    EXPECT_TRUE(Logged("作成できるフォントハンドル数 40 の限界を超えました"));
    EXPECT_EQ(GetFontNum(), kFontTableSize);
}

TEST_F(FontTest, DeletedHandlesStayDeadWhenTheSlotIsReused) {
    const int a = MakeFont();
    // Registering the flag clears it, hence the start value of 7; deleting the font writes 1
    // through the stored pointer. The variable therefore has to outlive the font or the
    // registration.
    int lost = 7;
    ASSERT_EQ(SetFontLostFlag(a, &lost), 0);
    EXPECT_EQ(lost, 0);
    ASSERT_EQ(DeleteFontToHandle(a), 0);
    EXPECT_EQ(lost, 1);
    const int b = MakeFont();
    EXPECT_EQ(HandleSlotOf(b), HandleSlotOf(a));
    // Same slot but a new check value, which is what keeps the old handle from reaching the new
    // font.
    EXPECT_NE(a, b);
    EXPECT_EQ(IsFontHandleValid(a), 0);
}

TEST_F(FontTest, CheckCounterWrapsAfter2047) {
    // The check has 11 bits in the handle, so 2047 is the largest value that fits and 0 must
    // follow it.
    SetFontNextCheck(2047);
    EXPECT_EQ(HandleCheckOf(MakeFont()), 2047);
    EXPECT_EQ(HandleCheckOf(MakeFont()), 0);
}

TEST_F(FontTest, GivenSlotMustBeFree) {
    // The last two arguments ask for a slot and a check value; -1 leaves the choice to the table.
    // Below, slot 5 is taken, 40 is one past the end and -2 is not the automatic value, so all
    // three are refused.
    const int h = CreateFontToHandleBody("", 16, -1, 0, -1, -1, 0, 5, 99);
    EXPECT_EQ(HandleSlotOf(h), 5);
    EXPECT_EQ(HandleCheckOf(h), 99);
    EXPECT_EQ(CreateFontToHandleBody("", 16, -1, 0, -1, -1, 0, 5, -1), -1);
    EXPECT_EQ(CreateFontToHandleBody("", 16, -1, 0, -1, -1, 0, 40, -1), -1);
    EXPECT_EQ(CreateFontToHandleBody("", 16, -1, 0, -1, -1, 0, -2, -1), -1);
}

TEST_F(FontTest, CreationDefaultsAndTypeBits) {
    struct Case {
        int size, thickness, type, edge, depth;
        // Bit 0 of the type stands for edges and bit 1 for anti-aliasing. Type 2 with an edge of 3
        // becomes 2 | 1 = 3, while an edge of 1 leaves type 2 alone. At 8 bits type 3 loses bit 1
        // and becomes 1.
        int wantSize, wantThickness, wantType, wantEdge;
    } cases[] = {
        {-1, -1, -1, -1, 16, 16, 6, 0, 1},
        {16, 3, 0, 2, 16, 16, 3, 1, 2},  // an edge above 1 asks for edges
        {16, 6, 2, 3, 16, 16, 6, 3, 3},
        {16, 6, 1, -1, 16, 16, 6, 1, 1},
        {20, 6, 3, 1, 8, 20, 6, 1, 1},  // no anti-aliasing at 8 bits
        {20, 6, 2, 1, 32, 20, 6, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.size << " " << c.type << " " << c.edge << " " << c.depth);
        // Has to be set before the font is made, because creation drops the anti-aliasing bit by
        // this depth.
        GetGraphicsPlatform().requestedScreenBits = c.depth;
        const int h =
            CreateFontToHandleBody("", c.size, c.thickness, c.type, -1, c.edge, 0, -1, -1);
        const FontData* f = GetFontData(h);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->Size, c.wantSize);
        EXPECT_EQ(f->Thickness, c.wantThickness);
        EXPECT_EQ(f->FontType, c.wantType);
        EXPECT_EQ(f->EdgeSize, c.wantEdge);
        EXPECT_EQ(f->CharSetIndex, 1);
        DeleteFontToHandle(h);
    }
}

TEST_F(FontTest, SystemFontRequest) {
    const int h = CreateFontToHandleBody(text::Sjis("ＭＳ 明朝"), 24, 4, 0, 1, -1, 1, -1, -1);
    ASSERT_GE(h, 0);
    ASSERT_FALSE(fake_.opened.empty());
    // This refers into the list that the next MakeFont extends, so read it before then.
    const font::FaceRequest& r = fake_.opened.back();
    EXPECT_EQ(r.name, text::Sjis("ＭＳ 明朝"));
    EXPECT_EQ(r.height, 24);
    EXPECT_EQ(r.weight, 400);
    EXPECT_TRUE(r.italic);
    EXPECT_EQ(r.charSet, 128);
    // Without a face the gothic face is asked for, the stored name stays empty.
    const int d = MakeFont();
    EXPECT_EQ(fake_.opened.back().name, text::Sjis("ＭＳ ゴシック"));
    // Starts as "x" so that an empty result proves the name was written.
    char face[kFontNameBytes] = "x";
    int size = 0, thickness = 0;
    ASSERT_EQ(GetFontStateToHandle(face, &size, &thickness, d), 0);
    EXPECT_STREQ(face, "");
    EXPECT_EQ(size, 16);
    EXPECT_EQ(thickness, 6);
}

TEST_F(FontTest, FaceThatWillNotOpenIsRetriedThenRefused) {
    fake_.noFaces = true;
    EXPECT_EQ(CreateFontToHandleBody("Foo", 16, -1, 0, 2, -1, 0, -1, -1), -1);
    // The first try uses the set asked for, 2, which is requested as 129; the retries change it to
    // 1 and then to 128.
    ASSERT_EQ(fake_.opened.size(), 3u);
    EXPECT_EQ(fake_.opened[0].charSet, 129);
    EXPECT_EQ(fake_.opened[1].charSet, 1);
    EXPECT_EQ(fake_.opened[2].charSet, 128);
    EXPECT_TRUE(Logged("指定のフォントの作成に失敗しました"));
    fake_.opened.clear();
    EXPECT_EQ(CreateFontToHandleBody("", 16, -1, 0, 1, -1, 1, -1, -1), -1);
    ASSERT_EQ(fake_.opened.size(), 3u);
    // An italic request drops the slant on the second try and the face name on the third.
    EXPECT_FALSE(fake_.opened[1].italic);
    EXPECT_EQ(fake_.opened[2].name, "");
    EXPECT_TRUE(Logged("フォントの作成に失敗しました"));
    EXPECT_EQ(GetFontNum(), 0);
}

TEST_F(FontTest, OemCodePage949PicksTheKoreanSetAndItsLeadBytes) {
    SetFontOemCodePage(949);
    const int h = MakeFont();
    const FontData* f = GetFontData(h);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->CharSetIndex, 2);
    EXPECT_EQ(fake_.opened.back().charSet, 129);
    // 0xA1 is a single half-width katakana in Shift-JIS, a lead byte here.
    int count = 0;
    // Under code page 949 the two bytes form one character; under 932 they are a katakana followed
    // by 'A', which makes two.
    ASSERT_EQ(CacheStringGlyphs(h, "\xA1\x41", -1, nullptr, &count), 0);
    EXPECT_EQ(count, 1);
    SetFontOemCodePage(932);
    const int s = MakeFont();
    ASSERT_EQ(CacheStringGlyphs(s, "\xA1\x41", -1, nullptr, &count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(GetFontData(s)->CharSetIndex, 1);
}

TEST_F(FontTest, CellsAndSlotCounts) {
    struct Case {
        // The width is size + 2, plus twice the edge if the type has edges, rounded up to 8: 30 +
        // 2 = 32, and 200 + 2 = 202 gives 208. The slot counts agree with 327680 / width squared,
        // rounded down: 24 gives 568 and 32 gives 320. Width 8 would give 5120 and is capped, 208
        // would give 7 and is raised to 20.
        int size, type, edge;
        int cellWidth, cellHeight, slots, bits, rowBytes;
    } cases[] = {
        {16, 0, -1, 24, 16, 568, 1, 3},
        {16, 1, 2, 24, 20, 568, 8, 24},   // (16 + 2 + 4) up to 24; 16 + 4
        {15, 2, -1, 24, 16, 568, 8, 24},  // odd height rounds up to even
        {30, 0, -1, 32, 30, 320, 1, 4},
        {4, 0, -1, 8, 4, 2024, 1, 1},       // capped at 2024
        {200, 0, -1, 208, 200, 20, 1, 26},  // at least 20
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " " << c.type << " " << c.edge);
        // These fonts are not deleted; the six of them fit in the table of 40.
        const FontData* f = GetFontData(MakeFont(c.size, c.type, c.edge));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->CellWidth, c.cellWidth);
        EXPECT_EQ(f->CellHeight, c.cellHeight);
        EXPECT_EQ(f->SlotCount, c.slots);
        EXPECT_EQ(f->CellsPerColumn, c.slots);
        EXPECT_EQ(f->CacheBits, c.bits);
        EXPECT_EQ(f->CacheRowBytes, c.rowBytes);
        // Each slot has as many rows as the cell is wide, not high: the first case needs 3 * 24 *
        // 568 = 40896 bytes.
        EXPECT_EQ(f->CacheBitmap.size(), size_t(c.rowBytes) * c.cellWidth * c.slots);
        EXPECT_EQ(f->TextureCacheFlag, 0);
    }
}

// The log names the limit that refused the request. The double's widest
// character is as wide as the size: 511 makes a cell of 520 pixels.
TEST_F(FontTest, OutOfRangeArgumentsAreRefusedWithoutAllocating) {
    struct Case {
        int size, type, charSet, edge;
        const char* logged;
    } cases[] = {
        {100000, 0, -1, -1, "大きさ 100000 が -512 から 512 の外です"},
        {-100000, 0, -1, -1, "大きさ -100000 が -512 から 512 の外です"},
        {16, 4, -1, -1, "フォントタイプ 4 が 0 から 3 の外です"},
        {16, -5, -1, -1, "フォントタイプ -5 が 0 から 3 の外です"},
        {16, 0, 3, -1, "文字セット 3 が 0 から 2 の外です"},
        {16, 0, -1, 1000, "縁の太さ 1000 が 0 から 16 の外です"},
        // The type as asked, not with the bit an edge above 1 sets.
        {16, 4, -1, 2, "フォントタイプ 4 が 0 から 3 の外です"},
        {511, 0, -1, -1, "文字の枠の幅 520 ピクセルが 512 を越えます"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.size << " " << c.type << " " << c.charSet << " " << c.edge);
        // Without this a message from an earlier case could satisfy the check below.
        Lines().clear();
        EXPECT_EQ(CreateFontToHandleBody("", c.size, -1, c.type, c.charSet, c.edge, 0, -1, -1), -1);
        EXPECT_TRUE(Logged((std::string("フォントの作成に失敗しました: ") + c.logged).c_str())) << Lines();
        // A failed allocation logs this line, so its absence shows that the limits refused the
        // request first.
        EXPECT_FALSE(Logged("メモリの確保に失敗しました"));
    }
    EXPECT_EQ(GetFontNum(), 0);
}

// Each limit of a request at its edge: the last value taken and the first
// refused. The double's widest character is as wide as the size, so a size
// of 510 makes a cell of 512 pixels and 511 one of 520. A thickness is
// never refused; it is taken between 0 and 9 as the weight in hundreds.
TEST_F(FontTest, RequestLimitsAtTheirEdges) {
    struct Case {
        int size, thickness, type, charSet, edge;
        bool made;
        int weight;
    } cases[] = {
        {510, -1, 0, -1, -1, true, 600},    {511, -1, 0, -1, -1, false, 0},
        {-510, -1, 0, -1, -1, true, 600},   {-511, -1, 0, -1, -1, false, 0},
        {513, -1, 0, -1, -1, false, 0},     {-513, -1, 0, -1, -1, false, 0},
        {16, -1, 0, -1, 16, true, 600},     {16, -1, 0, -1, 17, false, 0},
        {16, -1, 0, -1, 0, true, 600},      {16, -1, 0, -1, -2, false, 0},
        {16, -1, 3, -1, -1, true, 600},     {16, -1, 4, -1, -1, false, 0},
        {16, -1, -2, -1, -1, false, 0},     {16, -1, 0, 2, -1, true, 600},
        {16, -1, 0, 0, -1, true, 600},      {16, -1, 0, 3, -1, false, 0},
        {16, -1, 0, -2, -1, false, 0},      {16, 9, 0, -1, -1, true, 900},
        {16, 100000, 0, -1, -1, true, 900}, {16, 0, 0, -1, -1, true, 0},
        {16, -100000, 0, -1, -1, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " " << c.thickness << " " << c.type << " "
                                        << c.charSet << " " << c.edge);
        // Makes back() below the request of this case.
        fake_.opened.clear();
        const int h =
            CreateFontToHandleBody("", c.size, c.thickness, c.type, c.charSet, c.edge, 0, -1, -1);
        EXPECT_EQ(h >= 0, c.made);
        if (!c.made) continue;
        ASSERT_FALSE(fake_.opened.empty());
        EXPECT_EQ(fake_.opened.back().weight, c.weight);
        EXPECT_LE(GetFontData(h)->CellWidth, 512);
        DeleteFontToHandle(h);
    }
    // Holds because accepted fonts are deleted in the loop and refused ones must not keep a slot.
    EXPECT_EQ(GetFontNum(), 0);
}

TEST_F(FontTest, DefaultFontFollowsTheSettings) {
    ASSERT_EQ(SetFontSizeBody(-1), 0);
    const int first = GetDefaultFontHandle();
    ASSERT_GE(first, 0);
    EXPECT_EQ(GetFontSizeToHandle(first), 16);
    // Setting the size it already has must neither replace the font nor open a face, so the count
    // has to stay the same.
    const size_t opens = fake_.opened.size();
    ASSERT_EQ(SetFontSizeBody(16), 0);
    EXPECT_EQ(GetDefaultFontHandle(), first);
    EXPECT_EQ(fake_.opened.size(), opens);
    ASSERT_EQ(ChangeFontTypeBody(3), 0);
    const int edged = GetDefaultFontHandle();
    EXPECT_NE(edged, first);
    // The default font is replaced, not altered: a handle kept from before the change is dead.
    EXPECT_EQ(IsFontHandleValid(first), 0);
    EXPECT_EQ(GetFontData(edged)->FontType, 3);
    EXPECT_EQ(GetFontData(edged)->EdgeSize, 1);
    ASSERT_EQ(SetFontThicknessBody(2), 0);
    EXPECT_EQ(GetFontData(GetDefaultFontHandle())->Thickness, 2);
    ASSERT_EQ(ChangeFontBody(text::Sjis("ＭＳ 明朝"), -1), 0);
    EXPECT_EQ(GetFontData(GetDefaultFontHandle())->FaceName, text::Sjis("ＭＳ 明朝"));
    // A thickness of -1 goes back to 6, not to the 2 set above.
    ASSERT_EQ(SetFontSizeAndThickness(0, 24, -1), 0);
    EXPECT_EQ(GetFontSizeToHandle(GetDefaultFontHandle()), 24);
    EXPECT_EQ(GetFontData(GetDefaultFontHandle())->Thickness, 6);
    // Type 3 keeps its edge of 1: each advance grows by 2.
    EXPECT_EQ(GetDrawStringWidthBody("ab", -1, 0), 28);
}

// Every glyph lookup refreshes the default font: a request refused for its
// settings is tried and logged once, until a setting changes.
TEST_F(FontTest, ARefusedDefaultFontIsTriedOnceUntilASettingChanges) {
    const struct {
        const char* name;
        int size;
        size_t opensPerTry;  // a size out of range opens no face
    } cases[] = {{"size out of range", 600, 0}, {"cell too wide", 511, 1}};
    const std::string refused = text::Sjis("フォントの作成に失敗しました: ");
    const auto refusals = [&] { return test::CountOf(Lines(), refused); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The second case needs the start settings again, above all the empty face name, or its
        // first face change would be none.
        ResetFontTables();
        Lines().clear();
        fake_.opened.clear();
        ASSERT_EQ(SetFontSizeBody(c.size), 0);
        // Only the first pass changes a setting, the face name. The other 99 repeat known settings
        // and must not try, open or log again.
        for (int i = 0; i < 100; ++i) {
            RefreshDefaultFont();
            ChangeFontBody(text::Sjis("ＭＳ ゴシック"), -1);  // as each glyph lookup of a message does
        }
        EXPECT_EQ(GetDefaultFontHandle(), -1);
        // The face changed once: one try with "", one with the gothic face.
        EXPECT_EQ(refusals(), 2u) << Lines();
        EXPECT_EQ(fake_.opened.size(), 2 * c.opensPerTry);
        EXPECT_EQ(GetDrawStringWidthBody("ab", -1, 0), -1) << "drawn as before: no default font";
        // Any other setting tries once more.
        ASSERT_EQ(SetFontThicknessBody(3), 0);
        RefreshDefaultFont();
        EXPECT_EQ(refusals(), 3u);
        EXPECT_EQ(fake_.opened.size(), 3 * c.opensPerTry);
        // A valid size makes the font again, and the refused one is tried anew.
        ASSERT_EQ(SetFontSizeBody(20), 0);
        ASSERT_GE(GetDefaultFontHandle(), 0);
        EXPECT_EQ(GetFontSizeToHandle(GetDefaultFontHandle()), 20);
        // The success in between has to clear the remembered refusal, or this size would fail
        // without a fourth log line.
        ASSERT_EQ(SetFontSizeBody(c.size), 0);
        RefreshDefaultFont();
        EXPECT_EQ(GetDefaultFontHandle(), -1);
        EXPECT_EQ(refusals(), 4u);
    }
}

// A default font missing for want of room is no refusal of its settings:
// it is made once a slot is free.
TEST_F(FontTest, ADefaultFontRefusedForAFullTableIsMadeOnceASlotIsFree) {
    std::vector<int> fonts;
    for (int i = 0; i < kFontTableSize; ++i) fonts.push_back(MakeFont());
    // Setting the size succeeds although no font can be made: the setting is stored and creation
    // is left for later.
    ASSERT_EQ(SetFontSizeBody(20), 0);
    EXPECT_EQ(GetDefaultFontHandle(), -1);
    DeleteFontToHandle(fonts.back());
    // No setting has changed since the failure, so this works only if a full table is not
    // remembered as a refusal.
    RefreshDefaultFont();
    ASSERT_GE(GetDefaultFontHandle(), 0);
    EXPECT_EQ(GetFontSizeToHandle(GetDefaultFontHandle()), 20);
}

TEST_F(FontTest, InitKeepsTheDefaultFontAndDeletesTheRest) {
    SetFontSizeBody(20);
    const int other = MakeFont();
    ASSERT_EQ(InitFontToHandleBody(), 0);
    EXPECT_EQ(IsFontHandleValid(other), 0);
    // The count of 1 is the default font of size 20, which survives with its settings.
    EXPECT_EQ(GetFontNum(), 1);
    EXPECT_EQ(GetFontSizeToHandle(GetDefaultFontHandle()), 20);
    EXPECT_TRUE(Logged("フォントの初期化を行います"));
    EXPECT_TRUE(Logged("フォントの初期化は正常に終了しました"));
    // Without a default font it makes one of the start values.
    ResetFontTables();
    ASSERT_EQ(InitFontToHandleBody(), 0);
    EXPECT_EQ(GetFontSizeToHandle(GetDefaultFontHandle()), 16);
}

TEST_F(FontTest, MissingScreenRefusesFontWork) {
    // The flag makes creation, initialisation and a settings change fail alike, each with -1.
    GetGraphicsPlatform().directDrawMissing = true;
    EXPECT_EQ(MakeFont(), -1);
    EXPECT_EQ(InitFontToHandleBody(), -1);
    EXPECT_EQ(SetFontSizeAndThickness(0, 16, 6), -1);
}

TEST_F(FontTest, RecreateKeepsHandlesAndSpacingAndReportsTheLoss) {
    const int a = MakeFont(16);
    const int b = MakeFont(24, 1, 2);
    int lost = 0;
    SetFontLostFlag(b, &lost);
    GetFontData(a)->Spacing = 3;
    // Looks up the glyphs beforehand, so that the empty entry for 'a' after the rebuild shows the
    // cache was replaced.
    GetDrawStringWidthToHandleBody("abc", -1, a, 0);
    ASSERT_EQ(RecreateAllFonts(), 0);
    EXPECT_EQ(lost, 1);
    ASSERT_EQ(IsFontHandleValid(a), 1);
    ASSERT_EQ(IsFontHandleValid(b), 1);
    // The record is fetched again through the handle, because the rebuild makes a new one and an
    // older pointer may no longer be valid.
    EXPECT_EQ(GetFontData(a)->Spacing, 3);
    EXPECT_EQ(GetFontData(b)->FontType, 1);
    EXPECT_EQ(GetFontData(b)->EdgeSize, 2);
    EXPECT_EQ(GetFontData(a)->CharSlot[size_t('a')], -1);  // a fresh cache
    // The new record has no lost flag until the owner registers one again.
    lost = 0;
    DeleteFontToHandle(b);
    // Deleting a font with a registered flag would write 1 here.
    EXPECT_EQ(lost, 0);
}

TEST_F(FontTest, LibraryHookEmptiesTheTable) {
    InstallFontTableHooks();
    // The test calls through this pointer next, so it must stop here if the hook was not
    // installed.
    ASSERT_NE(Hooks().resetFontTables, nullptr);
    SetFontSizeBody(30);
    const int h = MakeFont();
    Hooks().resetFontTables();
    EXPECT_EQ(IsFontHandleValid(h), 0);
    // The reset also drops the default font and puts its size of 30 back to 16, without making a
    // new font.
    EXPECT_EQ(GetDefaultFontHandle(), -1);
    EXPECT_EQ(GetDefaultFontSettings().Size, 16);
    // The hooks are shared by the whole program and the fixture does not restore them, so the test
    // removes its own.
    Hooks().resetFontTables = nullptr;
}

}  // namespace
}  // namespace vorn::test
