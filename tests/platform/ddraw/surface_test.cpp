/*
 * Checks the pixel memory under the drawing code: surfaces with their locks, fills, copies and
 * loss, the mirror that may hold a newer picture, the flip chain and the palette. Writes go in
 * through Lock() or Fill() and results are read straight from the pixel memory, so a check does
 * not disturb the lock or the mirror being tested. A lock shuts out other operations until
 * Unlock(), and a lost surface refuses work until Restore(). With a mirror attached, its picture
 * is brought in before the surface is used, and the mirror is told after a write.
 */
#include "platform/ddraw/surface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace vorn::ddraw {
namespace {

// Goes past Lock(), and so does not bring in a mirror's picture. The word starts at zero and only
// the pixel's own bytes are copied, so narrower formats leave the high bits clear; the value comes
// out right on a little-endian machine.
uint32_t Read(const Surface& s, int x, int y) {
    const uint8_t* p = s.Pixels() + size_t(y) * s.Pitch() + size_t(x) * FormatInfo(s.Format()).bytes;
    uint32_t v = 0;
    std::memcpy(&v, p, FormatInfo(s.Format()).bytes);
    return v;
}

// The lock covers one pixel and its pointer is already at that pixel, so no offset is added. A
// failed ASSERT leaves this helper only; the calling test runs on.
void Write(Surface& s, int x, int y, uint32_t v) {
    LockedRect l;
    Rect r{x, y, x + 1, y + 1};
    ASSERT_EQ(s.Lock(&r, &l), Result::kOk);
    std::memcpy(l.pixels, &v, FormatInfo(s.Format()).bytes);
    ASSERT_EQ(s.Unlock(), Result::kOk);
}

TEST(DdrawFormat, MasksAndSizes) {
    struct Case {
        PixelFormat f;
        int bytes;
        uint32_t r, g, b, a;
    } cases[] = {
        {PixelFormat::kR5G6B5, 2, 0xF800, 0x7E0, 0x1F, 0},
        {PixelFormat::kX1R5G5B5, 2, 0x7C00, 0x3E0, 0x1F, 0},
        {PixelFormat::kX8R8G8B8, 4, 0xFF0000, 0xFF00, 0xFF, 0},
        {PixelFormat::kA8R8G8B8, 4, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
        {PixelFormat::kA8, 1, 0, 0, 0, 0xFF},
        {PixelFormat::kZ16, 2, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const PixelFormatInfo& i = FormatInfo(c.f);
        EXPECT_EQ(i.bytes, c.bytes);
        // Unused bits count as part of the pixel: kX1R5G5B5 has 16 bits and not 15, kX8R8G8B8 has
        // 32 and not 24. Their alpha mask is still 0.
        EXPECT_EQ(i.bits, c.bytes * 8);
        EXPECT_EQ(i.redMask, c.r);
        EXPECT_EQ(i.greenMask, c.g);
        EXPECT_EQ(i.blueMask, c.b);
        EXPECT_EQ(i.alphaMask, c.a);
    }
}

TEST(DdrawSurface, SizesOutsideTheLimitsAreRefused) {
    // The size limit has to be worked out from the padded row. For 65535 by 8192, bare rows of
    // 262140 bytes come to 2147450880, which an int can still hold; padded to 262144 they come to
    // 2147483648, one too many.
    struct Case {
        int w, h;
        bool ok;
    } cases[] = {{1, 1, true},       {640, 480, true}, {0, 10, false},
                 {10, 0, false},     {-5, 5, false},   {kMaxSurfaceSide + 1, 1, false},
                 {1, kMaxSurfaceSide + 1, false},
                 // Sides are 16-bit: a picture 40000 or 65535 wide or tall.
                 {40000, 4, true}, {65535, 2, true}, {3, 65535, true},
                 // 2 GB with the rows padded to 262144 bytes: past what an int
                 // offset reaches, so nothing is allocated.
                 {65535, 8192, false}, {16384, 65535, false}, {INT32_MAX, 1, false}};
    for (const Case& c : cases) {
        auto s = Surface::Create(c.w, c.h, PixelFormat::kX8R8G8B8, Memory::kSystem);
        EXPECT_EQ(s != nullptr, c.ok) << c.w << "x" << c.h;
        if (!s) continue;
        // The far corner is inside, and written where a lock puts it.
        const Rect corner{c.w - 1, c.h - 1, c.w, c.h};
        ASSERT_EQ(s->Fill(&corner, 0x123456), Result::kOk);
        LockedRect l;
        ASSERT_EQ(s->Lock(&corner, &l), Result::kOk);
        uint32_t v = 0;
        std::memcpy(&v, l.pixels, 4);
        EXPECT_EQ(v, 0x123456u);
        // The sides are widened to size_t before they are multiplied, so the expected address is
        // not itself subject to int overflow.
        EXPECT_EQ(l.pixels, s->Pixels() + size_t(c.h - 1) * size_t(s->Pitch()) + size_t(c.w - 1) * 4);
        s->Unlock();
    }
    auto s = Surface::Create(3, 2, PixelFormat::kR5G6B5, Memory::kVideo);
    // Three 16-bit pixels need 6 bytes, but rows are padded to a multiple of 16. Code that walks
    // rows must therefore step by Pitch() and not by width times pixel size.
    EXPECT_EQ(s->Pitch() % 16, 0);
    EXPECT_GE(s->Pitch(), 6);
}

TEST(DdrawSurface, LockRules) {
    auto s = Surface::Create(8, 4, PixelFormat::kX8R8G8B8, Memory::kSystem);
    LockedRect l;
    // Right and bottom are exclusive: this covers columns 2 to 4 and rows 1 and 2. The pointer is
    // one row down and two 4-byte pixels in, hence the pitch plus 8, while the pitch stays that of
    // the whole surface.
    Rect r{2, 1, 5, 3};
    ASSERT_EQ(s->Lock(&r, &l), Result::kOk);
    EXPECT_EQ(l.pixels, s->Pixels() + s->Pitch() + 8);
    EXPECT_EQ(l.pitch, s->Pitch());
    LockedRect again;
    // Locks do not nest, and a fill is shut out as well. The refused attempts leave the first lock
    // in place, so one Unlock() succeeds and a second has nothing to release.
    EXPECT_EQ(s->Lock(nullptr, &again), Result::kLocked);
    EXPECT_EQ(s->Fill(nullptr, 1), Result::kLocked);
    ASSERT_EQ(s->Unlock(), Result::kOk);
    EXPECT_EQ(s->Unlock(), Result::kNotLocked);

    // In turn: left below 0, right past the width of 8, bottom past the height of 4, zero width,
    // and right before left. Empty and reversed areas are errors, not work that is quietly
    // skipped.
    const Rect outside[] = {{-1, 0, 2, 2}, {0, 0, 9, 1}, {0, 3, 1, 5}, {3, 1, 3, 2}, {4, 2, 2, 3}};
    for (const Rect& o : outside) {
        EXPECT_EQ(s->Lock(&o, &l), Result::kInvalidRect) << o.left << "," << o.top;
        EXPECT_EQ(s->Fill(&o, 0), Result::kInvalidRect);
        // A refused lock must not leave the surface locked, or the next case would fail with
        // kLocked instead of kInvalidRect.
        EXPECT_FALSE(s->IsLocked());
    }
    EXPECT_EQ(s->Lock(nullptr, nullptr), Result::kInvalidParams);
}

// Copy with and without the source key, for each pixel size.
TEST(DdrawSurface, KeyedCopyLeavesKeyPixels) {
    const PixelFormat formats[] = {PixelFormat::kA8, PixelFormat::kR5G6B5, PixelFormat::kX1R5G5B5,
                                   PixelFormat::kX8R8G8B8, PixelFormat::kA8R8G8B8};
    for (PixelFormat f : formats) {
        SCOPED_TRACE(int(f));
        // The three values are cut to the pixel size and still differ from each other. For kA8
        // they become 0x78, 0x0D and 0x77; for the 16-bit formats 0x5678, 0x0C0D and 0x7777.
        const uint32_t full = FormatInfo(f).bytes == 4 ? 0xFFFFFFFF : FormatInfo(f).bytes == 2 ? 0xFFFF : 0xFF;
        const uint32_t key = 0x12345678 & full, paint = 0x0A0B0C0D & full, under = 0x77777777 & full;
        auto src = Surface::Create(4, 2, f, Memory::kSystem);
        auto dst = Surface::Create(6, 3, f, Memory::kSystem);
        ASSERT_EQ(src->Fill(nullptr, paint), Result::kOk);
        Write(*src, 1, 0, key);
        Write(*src, 3, 1, key);
        src->SetColorKey(key);
        ASSERT_EQ(dst->Fill(nullptr, under), Result::kOk);
        // The copy lands at (2, 1), so the key pixels at (1, 0) and (3, 1) of the source fall on
        // (3, 1) and (5, 2) of the target.
        ASSERT_EQ(dst->BltFast(2, 1, *src, nullptr, true), Result::kOk);
        EXPECT_EQ(Read(*dst, 2, 1), paint);
        EXPECT_EQ(Read(*dst, 3, 1), under) << "key pixel left out";
        EXPECT_EQ(Read(*dst, 5, 2), under);
        EXPECT_EQ(Read(*dst, 4, 2), paint);
        EXPECT_EQ(Read(*dst, 1, 1), under) << "outside the target";
        ASSERT_EQ(dst->BltFast(2, 1, *src, nullptr, false), Result::kOk);
        EXPECT_EQ(Read(*dst, 3, 1), key) << "unkeyed copy copies all";
    }
}

TEST(DdrawSurface, CopyRefusals) {
    auto a = Surface::Create(4, 4, PixelFormat::kR5G6B5, Memory::kSystem);
    auto b = Surface::Create(4, 4, PixelFormat::kX8R8G8B8, Memory::kSystem);
    auto c = Surface::Create(4, 4, PixelFormat::kR5G6B5, Memory::kSystem);
    EXPECT_EQ(a->BltFast(0, 0, *b, nullptr, false), Result::kWrongFormat);
    // Copies are not clipped. Four columns placed at 1 would end at 5 in a surface 4 wide, so the
    // whole copy is refused.
    EXPECT_EQ(a->BltFast(1, 0, *c, nullptr, false), Result::kInvalidRect);
    Rect s{0, 0, 2, 2};
    EXPECT_EQ(a->BltFast(3, 3, *c, &s, false), Result::kInvalidRect);
    EXPECT_EQ(a->BltFast(-1, 0, *c, &s, false), Result::kInvalidRect);
    Rect bad{2, 2, 5, 3};
    EXPECT_EQ(a->BltFast(0, 0, *c, &bad, false), Result::kInvalidRect);
    LockedRect l;
    ASSERT_EQ(c->Lock(nullptr, &l), Result::kOk);
    // A lock on the source alone is enough to refuse the copy; the target is free here.
    EXPECT_EQ(a->BltFast(0, 0, *c, nullptr, false), Result::kLocked);
    c->Unlock();
}

TEST(DdrawSurface, OverlappingCopyOntoItself) {
    for (bool keyed : {false, true}) {
        auto s = Surface::Create(1, 6, PixelFormat::kX8R8G8B8, Memory::kSystem);
        for (int y = 0; y < 6; ++y) Write(*s, 0, y, 100 + y);
        // No pixel holds 999, so the keyed pass must give the same picture as the plain one. It is
        // run because it must get the row order right too.
        s->SetColorKey(999);
        Rect r{0, 0, 1, 4};
        // Rows 0 to 3 move to rows 2 to 5. Copying from the top down would overwrite row 2 with
        // 100 before it was read, and row 4 would then get 100 instead of 102. The source has to
        // be read as it was before the copy.
        ASSERT_EQ(s->BltFast(0, 2, *s, &r, keyed), Result::kOk);
        for (int y = 2; y < 6; ++y) EXPECT_EQ(Read(*s, 0, y), uint32_t(100 + y - 2)) << keyed;
    }
}

TEST(DdrawSurface, LostSurfaceRefusesUntilRestored) {
    auto s = Surface::Create(4, 4, PixelFormat::kX8R8G8B8, Memory::kVideo);
    auto t = Surface::Create(4, 4, PixelFormat::kX8R8G8B8, Memory::kVideo);
    s->Fill(nullptr, 0x123456);
    EXPECT_FALSE(s->IsLost());
    s->TestSetLost();
    LockedRect l;
    EXPECT_EQ(s->Lock(nullptr, &l), Result::kSurfaceLost);
    EXPECT_EQ(s->Fill(nullptr, 0), Result::kSurfaceLost);
    // Loss on either side refuses a copy: first the source is the lost one, then the target.
    EXPECT_EQ(t->BltFast(0, 0, *s, nullptr, false), Result::kSurfaceLost);
    EXPECT_EQ(s->BltFast(0, 0, *t, nullptr, false), Result::kSurfaceLost);
    ASSERT_EQ(s->Restore(), Result::kOk);
    EXPECT_FALSE(s->IsLost());
    EXPECT_EQ(Read(*s, 2, 2), 0u) << "a restored surface has lost its picture";
    EXPECT_EQ(s->Lock(nullptr, &l), Result::kOk);
}

// A mirror that holds a newer picture: one value for every pixel, handed
// over at the next use of the surface.
class ValueMirror : public SurfaceMirror {
  public:
    // Each call is counted, even when there is nothing new to hand over. The flag is cleared on
    // the first delivery, so a later call leaves the surface's own pixels alone.
    void Pull(uint8_t* pixels, int pitch, int width, int height, PixelFormat format) override {
        ++pulls;
        if (!newer) return;
        newer = false;
        const int bytes = FormatInfo(format).bytes;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                std::memcpy(pixels + size_t(y) * pitch + size_t(x) * bytes, &value, bytes);
    }
    void Changed() override { ++changes; }
    bool Present() override { return false; }
    // The parameter hides the field of the same name, so the picture waiting in the mirror is not
    // changed by a fill. The colour is noted even when the answer is false, which sends the
    // surface down its ordinary write path.
    bool Fill(uint32_t value, PixelFormat) override {
        filled = value;
        return takesFills;
    }
    bool newer = false;
    bool takesFills = false;
    uint32_t filled = 0;
    uint32_t value = 0;
    int pulls = 0, changes = 0;
};

TEST(DdrawSurface, MirrorPicturesComeInBeforeUseAndChangesAreTold) {
    struct Case {
        const char* name;
        bool changes;  // the operation writes the mirrored surface
        std::function<void(Surface& mirrored, Surface& other)> use;
    } cases[] = {
        {"lock", true,
         [](Surface& m, Surface&) {
             LockedRect l;
             ASSERT_EQ(m.Lock(nullptr, &l), Result::kOk);
             ASSERT_EQ(m.Unlock(), Result::kOk);
         }},
        {"fill part", true, [](Surface& m, Surface&) { Rect r{0, 0, 1, 1}; ASSERT_EQ(m.Fill(&r, 0x0700), Result::kOk); }},
        {"copy onto", true, [](Surface& m, Surface& o) { Rect r{0, 0, 1, 1}; ASSERT_EQ(m.BltFast(0, 0, o, &r, false), Result::kOk); }},
        {"copy from", false, [](Surface& m, Surface& o) { ASSERT_EQ(o.BltFast(0, 0, m, nullptr, false), Result::kOk); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto mirrored = Surface::Create(4, 2, PixelFormat::kR5G6B5, Memory::kVideo);
        auto other = Surface::Create(4, 2, PixelFormat::kR5G6B5, Memory::kSystem);
        // A value unlike the mirror's, so that a copy from the mirrored surface can be told from
        // one that did nothing.
        other->Fill(nullptr, 0x1234);
        auto mirror = std::make_shared<ValueMirror>();
        mirrored->SetMirror(mirror);
        mirror->newer = true;
        mirror->value = 0xF800;
        c.use(*mirrored, *other);
        EXPECT_FALSE(mirror->newer);
        // A write is told once for the whole operation; reading the surface as the source of a
        // copy is not told at all.
        EXPECT_EQ(mirror->changes, c.changes ? 1 : 0);
        // Pixels the operation left alone show the mirror's picture.
        EXPECT_EQ(Read(*mirrored, 3, 1), 0xF800u);
        if (!c.changes) {
            EXPECT_EQ(Read(*other, 3, 1), 0xF800u);
        }
        // Without the mirror nothing is asked.
        mirrored->SetMirror(nullptr);
        mirror->newer = true;
        // The count is taken after the mirror is detached and the flag set again, so even a single
        // call to the old mirror would show as a difference.
        const int pulls = mirror->pulls;
        c.use(*mirrored, *other);
        EXPECT_EQ(mirror->pulls, pulls);
    }
}

// A fill of the whole surface goes to a mirror that takes it, without
// bringing in the mirror's picture it would cover; a part, or a mirror that
// refuses, goes as any write.
TEST(DdrawSurface, WholeFillsReachAMirrorThatTakesThem) {
    // In the taken case both counts are 0: the picture about to be covered is not fetched, and the
    // mirror needs no word of a change it made itself. A refusal costs one of each, as a partial
    // fill does.
    const struct {
        const char* name;
        bool whole, takes;
        int pulls, changes;
    } cases[] = {
        {"whole, taken", true, true, 0, 0},
        {"whole, refused", true, false, 1, 1},
        {"part", false, true, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = Surface::Create(4, 2, PixelFormat::kR5G6B5, Memory::kVideo);
        auto mirror = std::make_shared<ValueMirror>();
        mirror->takesFills = c.takes;
        mirror->newer = true;
        mirror->value = 0xF800;
        s->SetMirror(mirror);
        const Rect part{0, 0, 2, 2};
        ASSERT_EQ(s->Fill(c.whole ? nullptr : &part, 0x07E0), Result::kOk);
        EXPECT_EQ(mirror->pulls, c.pulls);
        EXPECT_EQ(mirror->changes, c.changes);
        // The surface's own memory has the colour even when the mirror took the fill, since this
        // read does not go through the mirror.
        EXPECT_EQ(Read(*s, 0, 0), 0x07E0u);
        // This pixel lies outside the 2 by 2 part. After a partial fill it shows the mirror's
        // picture, which must have been brought in before the part was written over it.
        EXPECT_EQ(Read(*s, 3, 1), c.whole ? 0x07E0u : 0xF800u);
        if (c.whole) {
            EXPECT_EQ(mirror->filled, 0x07E0u);
        }
    }
}

TEST(DdrawFlipChain, FlipShowsTheBackBuffer) {
    auto chain = FlipChain::Create(4, 2, PixelFormat::kR5G6B5);
    ASSERT_TRUE(chain);
    chain->Front().Fill(nullptr, 0x1111);
    chain->Back().Fill(nullptr, 0x2222);
    ASSERT_EQ(chain->Flip(), Result::kOk);
    // The two pictures change places: the old front is found in the back buffer and is not
    // cleared.
    EXPECT_EQ(Read(chain->Front(), 3, 1), 0x2222u);
    EXPECT_EQ(Read(chain->Back(), 3, 1), 0x1111u);
    LockedRect l;
    chain->Back().Lock(nullptr, &l);
    EXPECT_EQ(chain->Flip(), Result::kLocked);
    // Unlocked before the loss is set, so that the next refusal can come from the lost front
    // alone.
    chain->Back().Unlock();
    chain->Front().TestSetLost();
    EXPECT_EQ(chain->Flip(), Result::kSurfaceLost);
    EXPECT_EQ(FlipChain::Create(0, 2, PixelFormat::kR5G6B5), nullptr);
}

TEST(DdrawPalette, EntriesStayInRange) {
    uint32_t e[256] = {};
    Palette p(e);
    uint32_t some[4] = {0x01FF0000, 0x00FF00, 0x0000FF, 0x123456};
    // Entries past 255 are dropped and do not wrap round, which is why entry 0 is still 0
    // afterwards.
    p.SetEntries(254, some, 4);  // only two fit
    EXPECT_EQ(p.Entry(254), 0xFF0000u) << "the top byte is flags, not colour";
    EXPECT_EQ(p.Entry(255), 0x00FF00u);
    EXPECT_EQ(p.Entry(0), 0u);
    // With a start of -1 the first colour has no place and is skipped, but the source still moves
    // on with the index: entry 0 gets the second colour, 0x00FF00, and not the first.
    p.SetEntries(-1, some, 2);
    EXPECT_EQ(p.Entry(0), 0x00FF00u);
}

}  // namespace
}  // namespace vorn::ddraw
