/*
 * Checks surface records from creation to deletion through the handles that AddSurfaceData
 * returns. TwoD and Texture build the creation flags, and GetSurfaceData turns a handle into its
 * record. The pixels sit either in the record's SoftImage or in a device surface named by
 * SurfaceId, and the tests cover locking, filling, restoring and releasing on top of that. The
 * holder is settled when the record is added, so a test that wants a RecordingDevice installs it
 * before adding the surface.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "media/base/handle.h"
#include "tests/media/graphics/graphics_fixture.h"
#include "tests/media/graphics/recording_device.h"

namespace vorn::test {
namespace {

using SurfaceStore = GraphicsTest;

// Fields not set here keep their GraphCreateFlags defaults; a caller that needs another one, such
// as BlendImageFlag, sets it on the returned copy.
GraphCreateFlags TwoD(int alpha = 0, int depth = 32) {
    GraphCreateFlags f;
    f.AlphaChFlag = uint8_t(alpha);
    f.ColorBitDepth = uint8_t(depth);
    return f;
}

// AlphaTestFlag and SystemMemFlag start at 1 on purpose: TextureRequestsAndKeys can then see the
// store clear them, which a start at 0 would hide.
GraphCreateFlags Texture(int drawValid = 0, int alpha = 0, int unmanaged = 0) {
    GraphCreateFlags f;
    f.TextureFlag = 1;
    f.DrawValid = uint8_t(drawValid);
    f.AlphaChFlag = uint8_t(alpha);
    f.UnmanagedTextureFlag = uint8_t(unmanaged);
    f.AlphaTestFlag = 1;
    f.SystemMemFlag = 1;
    f.ColorBitDepth = 32;
    return f;
}

TEST_F(SurfaceStore, HandlesHaveTypeSeven) {
    const int h = AddSurfaceData(1, 4, 4, 0, TwoD());
    ASSERT_GE(h, 0);
    EXPECT_EQ(HandleTypeOf(h), kHandleSurfaceData);
    // 0x3800 is 7 << 11, so in the whole handle the type starts at bit 27, and bits 16 to 26 are
    // zero here.
    EXPECT_EQ(h >> 16, 0x3800);
    ASSERT_EQ(DeleteSurfaceData(h), 0);
    EXPECT_EQ(GetSurfaceData(h), nullptr);
    // The old handle must fail on a second delete, not reach a record again.
    EXPECT_EQ(DeleteSurfaceData(h), -1);
}

TEST_F(SurfaceStore, SoftwareImageFormatsFollowTheFlags) {
    struct Case {
        int alpha, depth, palette, blend;
        int formatIndex, memImgIndex;
    } cases[] = {
        {0, 16, 0, 0, kSurfaceFormatSoft16, kMemImg565},
        {1, 16, 0, 0, kSurfaceFormatSoft16Alpha, kMemImg565},
        {0, 32, 0, 0, kSurfaceFormatSoft32, kMemImgXrgb32},
        {1, 32, 0, 0, kSurfaceFormatSoft32Alpha, kMemImgXrgb32},
        {0, 32, 0, 1, 0, kMemImgByte},
    };
    GetGraphicsPlatform().softwareRender = true;
    for (const Case& c : cases) {
        GraphCreateFlags f = TwoD(c.alpha, c.depth);
        f.BlendImageFlag = uint8_t(c.blend);
        const int h = AddSurfaceData(1, 3, 2, 0x00FF00FF, f);
        SurfaceData* d = GetSurfaceData(h);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->SoftImageFlag, 1);
        EXPECT_EQ(d->FormatIndex, c.formatIndex);
        EXPECT_EQ(d->SoftImage.FormatIndex, c.memImgIndex);
        EXPECT_EQ(d->Flags.DrawValid, 1);
        EXPECT_EQ(d->Flags.AlphaTestFlag, 0);
        // The blend case expects FormatIndex 0 and a kMemImgByte image, so no key is compared for
        // it. The others got 0x00FF00FF, which is red 255, green 0, blue 255, and the stored key
        // is expected with alpha 255.
        if (!c.blend) {
            // The key colour in the image's own format.
            EXPECT_EQ(d->SoftImage.TransColor,
                      GetColorFormatCode(d->SoftImage.Format, 255, 0, 255, 255));
        }
        DeleteSurfaceData(h);
    }
}

TEST_F(SurfaceStore, SidesBeyondSixteenBitsAreRefused) {
    // 65536 is the first value that needs a seventeenth bit, tried on either side; zero and
    // negative sides are refused as well. The record count afterwards shows that a refusal leaves
    // nothing behind.
    for (auto [w, h] : {std::pair{65536, 1}, {1, 65536}, {0, 4}, {4, -1}})
        EXPECT_EQ(AddSurfaceData(1, w, h, 0, TwoD()), -1) << w << "x" << h;
    EXPECT_EQ(GetSurfaceDataNum(), 0);
}

TEST_F(SurfaceStore, AlphaGraphIsASoftwareImageEvenWithTheMemoryScreen) {
    auto device = std::make_shared<RecordingDevice>();
    UseMemoryScreen(device);
    const int withAlpha = AddSurfaceData(1, 4, 4, 0, TwoD(1));
    EXPECT_EQ(GetSurfaceData(withAlpha)->SoftImageFlag, 1);
    // An empty request list proves the device was not even asked, which the flag on the record
    // alone would not show.
    EXPECT_TRUE(device->requests.empty());
    const int plain = AddSurfaceData(1, 4, 4, 0, TwoD(0));
    EXPECT_EQ(GetSurfaceData(plain)->SoftImageFlag, 0);
    EXPECT_EQ(GetSurfaceData(plain)->FormatIndex, kSurfaceFormatStandard);
    ASSERT_EQ(device->requests.size(), 1u);
    EXPECT_FALSE(device->requests[0].systemMemory);
}

TEST_F(SurfaceStore, StandardSurfacePlacement) {
    auto device = std::make_shared<RecordingDevice>();
    UseMemoryScreen(device);
    GetGraphicsPlatform().screenWidth = 640;
    // One pixel wider than the 640 pixel screen, so the first and only request already asks for
    // system memory.
    const int wide = AddSurfaceData(1, 641, 4, 0, TwoD());
    EXPECT_TRUE(device->requests.back().systemMemory);
    EXPECT_EQ(GetSurfaceData(wide)->Flags.SystemMemFlag, 1);
    // Video memory refused: once more in system memory.
    device->failVideoMemory = true;
    const int retried = AddSurfaceData(1, 8, 4, 0, TwoD());
    ASSERT_GE(retried, 0);
    ASSERT_GE(device->requests.size(), 3u);
    // Request 0 belongs to the wide surface. Requests 1 and 2 come from the single 8x4 call: video
    // memory first, then the retry.
    EXPECT_FALSE(device->requests[1].systemMemory);
    EXPECT_TRUE(device->requests[2].systemMemory);
    EXPECT_EQ(GetSurfaceData(retried)->Flags.SystemMemFlag, 1);
    device->failAll = true;
    EXPECT_EQ(AddSurfaceData(1, 8, 4, 0, TwoD()), -1);
    EXPECT_TRUE(Logged("標準サーフェスの作成に失敗しました"));
    // Only the wide and the retried surface remain; the call that failed in both memories added no
    // record.
    EXPECT_EQ(GetSurfaceDataNum(), 2);
}

TEST_F(SurfaceStore, TextureRequestsAndKeys) {
    auto device = std::make_shared<RecordingDevice>();
    SetTextureDevice(device);
    struct Case {
        GraphCreateFlags flags;
        bool managed;
        int alphaTest;
    } cases[] = {
        {Texture(0, 0, 0), true, 1},
        {Texture(1, 0, 0), false, 0},
        {Texture(0, 1, 0), true, 0},
        {Texture(0, 0, 1), false, 1},
    };
    // Either DrawValid or the unmanaged flag turns managed off, while DrawValid or an alpha
    // channel clears AlphaTestFlag. The unmanaged case keeps its alpha test, so the two rules are
    // separate.
    for (const Case& c : cases) {
        const int h = AddSurfaceData(1, 4, 4, 0x00102030, c.flags);
        ASSERT_GE(h, 0);
        const SurfaceData* d = GetSurfaceData(h);
        EXPECT_EQ(device->requests.back().managed, c.managed);
        EXPECT_EQ(d->Flags.SystemMemFlag, 0);
        EXPECT_EQ(d->Flags.AlphaTestFlag, c.alphaTest);
        // The index that RecordingDevice::Create reports, copied into the record.
        EXPECT_EQ(d->FormatIndex, 21);
        // The key with the format's alpha and spare bits set.
        EXPECT_EQ(device->surfaces[d->SurfaceId].key, 0xFF102030u);
        DeleteSurfaceData(h);
    }
    // One release for each of the four cases: deleting a record also gives its device surface
    // back.
    EXPECT_EQ(device->released.size(), 4u);
    device->failAll = true;
    EXPECT_EQ(AddSurfaceData(1, 4, 4, 0, Texture()), -1);
    EXPECT_TRUE(Logged("テクスチャサーフェスの作成に失敗しました"));
}

TEST_F(SurfaceStore, NestedLocksShareOneLockAndGetTheirOwnRectangle) {
    const int h = AddSurfaceData(1, 8, 8, 0, TwoD());
    int pitch = 0, pitch2 = 0;
    uint8_t *whole = nullptr, *inner = nullptr;
    EXPECT_EQ(LockSurfaceData(h, &pitch, &whole, 0, nullptr, nullptr), 0);
    const Rect rect{2, 3, 4, 5};
    // -2 is not a failure here: the surface was already locked, yet the pointer and pitch are
    // filled in and the count goes up, so this call needs its own unlock.
    EXPECT_EQ(LockSurfaceData(h, &pitch2, &inner, 0, &rect, nullptr), -2);
    EXPECT_EQ(pitch2, pitch);
    // The rectangle starts at left 2, top 3: three whole rows down, then two pixels of four bytes.
    EXPECT_EQ(inner, whole + 3 * pitch + 2 * 4);
    EXPECT_EQ(GetSurfaceData(h)->LockCount, 2);
    EXPECT_EQ(UnlockSurfaceData(h, &rect), 0);
    EXPECT_EQ(GetSurfaceData(h)->LockCount, 1);
    EXPECT_EQ(UnlockSurfaceData(h, nullptr), 0);
    // Two locks were matched by two unlocks, so a third has nothing to undo and is refused.
    EXPECT_EQ(UnlockSurfaceData(h, nullptr), -1);
}

TEST_F(SurfaceStore, DeviceSurfacesAreLockedOnceForNestedLocks) {
    auto device = std::make_shared<RecordingDevice>();
    UseMemoryScreen(device);
    const int h = AddSurfaceData(1, 8, 8, 0, TwoD());
    const int id = GetSurfaceData(h)->SurfaceId;
    int pitch = 0;
    uint8_t* p = nullptr;
    const ColorFormat* format = nullptr;
    EXPECT_EQ(LockSurfaceData(h, &pitch, &p, 1, nullptr, &format), 0);
    const Rect rect{7, 7, 8, 8};
    uint8_t* corner = nullptr;
    EXPECT_EQ(LockSurfaceData(h, &pitch, &corner, 1, &rect, nullptr), -2);
    // The pitch is 8 * 4 = 32 bytes, so the corner lies at 224 + 28 = 252, the last pixel of the
    // 256 byte buffer.
    EXPECT_EQ(corner, device->surfaces[id].pixels.data() + 7 * 32 + 7 * 4);
    EXPECT_EQ(device->surfaces[id].locks, 1);
    EXPECT_EQ(format->ColorBitDepth, 32);
    UnlockSurfaceData(h, nullptr);
    // Giving back the inner lock must leave the device locked, because the outer holder still uses
    // its pointer. Only the last unlock reaches the device.
    EXPECT_EQ(device->unlocks, 0);
    UnlockSurfaceData(h, nullptr);
    EXPECT_EQ(device->unlocks, 1);
}

TEST_F(SurfaceStore, LockRectanglesOutsideTheSurfaceAreRefused) {
    const int h = AddSurfaceData(1, 8, 4, 0, TwoD());
    // For an 8x4 surface: negative left, negative top, right past 8, bottom past 4, zero width,
    // left beyond right, and zero height. Right and bottom are exclusive, which is why {0, 0, 8,
    // 4} below is accepted.
    const Rect bad[] = {{-1, 0, 2, 2}, {0, -1, 2, 2}, {6, 0, 9, 2}, {0, 2, 2, 5},
                        {3, 3, 3, 4}, {4, 2, 2, 3}, {0, 0, 8, 0}};
    int pitch = 0;
    uint8_t* p = nullptr;
    for (const Rect& r : bad) {
        EXPECT_EQ(LockSurfaceData(h, &pitch, &p, 0, &r, nullptr), -1)
            << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        // A refused lock must not raise the count, or the surface would stay locked with no caller
        // to unlock it.
        EXPECT_EQ(GetSurfaceData(h)->LockCount, 0);
    }
    // Also inside a lock that is held.
    ASSERT_EQ(LockSurfaceData(h, &pitch, &p, 0, nullptr, nullptr), 0);
    EXPECT_EQ(LockSurfaceData(h, &pitch, &p, 0, &bad[2], nullptr), -1);
    EXPECT_EQ(GetSurfaceData(h)->LockCount, 1);
    const Rect whole{0, 0, 8, 4};
    EXPECT_EQ(LockSurfaceData(h, &pitch, &p, 0, &whole, nullptr), -2);
}

TEST_F(SurfaceStore, WritesThroughALockReachTheRunTable) {
    const int h = AddSurfaceData(1, 2, 1, 0, TwoD(1));
    // Alpha 0 makes both pixels transparent, so the run table has a known start before the write.
    ASSERT_EQ(FillSurfaceData(h, 9, 9, 9, 0), 0);
    const MemImg& m = GetSurfaceData(h)->SoftImage;
    ASSERT_NE(m.LineTable, nullptr);
    EXPECT_EQ(m.LineTableValid, 1);
    EXPECT_EQ(m.LineTable[0] & 0xC0, kRunTransparent);
    int pitch = 0;
    uint8_t* p = nullptr;
    const ColorFormat* format = nullptr;
    ASSERT_EQ(LockSurfaceData(h, &pitch, &p, 1, nullptr, &format), 0);
    const uint32_t opaque = GetColorFormatCode(format, 9, 9, 9, 255);
    std::memcpy(p, &opaque, 4);
    ASSERT_EQ(UnlockSurfaceData(h, nullptr), 0);
    // The memcpy goes past the store, so the table has to be brought up to date by the time the
    // unlock returns. Pixel 0 now starts an opaque run and pixel 1 is still transparent; the upper
    // two bits of an entry hold the kind.
    EXPECT_EQ(m.LineTableValid, 1);
    EXPECT_EQ(m.LineTable[0] & 0xC0, kRunOpaque);
    EXPECT_EQ(m.LineTable[1] & 0xC0, kRunTransparent);
}

TEST_F(SurfaceStore, SharedRecordSurvivesTheFirstRelease) {
    const int h = AddSurfaceData(1, 4, 4, 0, TwoD());
    // The result is the new count: creation holds one reference, so this gives 2, and the releases
    // give 1 and then 0. Handles that name no record give -1.
    EXPECT_EQ(AddSurfaceDataRef(h), 2);
    EXPECT_EQ(ReleaseSurfaceDataRef(h), 1);
    EXPECT_NE(GetSurfaceData(h), nullptr);
    EXPECT_EQ(ReleaseSurfaceDataRef(h), 0);
    EXPECT_EQ(AddSurfaceDataRef(h + 1), -1);
    EXPECT_EQ(ReleaseSurfaceDataRef(-1), -1);
}

TEST_F(SurfaceStore, DeletionSetsTheLostFlag) {
    const int h = AddSurfaceData(1, 4, 4, 0, TwoD());
    // Starting from 5 shows that registering writes 0. The record keeps the address and writes 1
    // through it on deletion, so the variable must outlive the record.
    int lost = 5;
    ASSERT_EQ(SetSurfaceDataLostFlag(h, &lost), 0);
    EXPECT_EQ(lost, 0);
    DeleteSurfaceData(h);
    EXPECT_EQ(lost, 1);
}

TEST_F(SurfaceStore, FillReachesEveryHolder) {
    const int soft = AddSurfaceData(1, 2, 2, 0, TwoD(1));
    ASSERT_EQ(FillSurfaceData(soft, 10, 20, 30, 40), 0);
    const SurfaceData* d = GetSurfaceData(soft);
    uint32_t raw = 0;
    // One row down and four bytes in is pixel (1, 1), the last of the 2x2 image, so a fill that
    // stopped early would be noticed.
    std::memcpy(&raw, d->SoftImage.Pixels + d->SoftImage.Pitch + 4, 4);
    EXPECT_EQ(raw, GetColorFormatCode(d->SoftImage.Format, 10, 20, 30, 40));

    auto device = std::make_shared<RecordingDevice>();
    UseMemoryScreen(device);
    const int surface = AddSurfaceData(1, 2, 2, 0, TwoD());
    ASSERT_EQ(FillSurfaceData(surface, 10, 20, 30, 40), 0);
    // 10, 20 and 30 are 0x0A, 0x14 and 0x1E. The mask drops the top byte, which holds no colour in
    // this format.
    EXPECT_EQ(device->surfaces[GetSurfaceData(surface)->SurfaceId].filled & 0xFFFFFF, 0x0A141Eu);
    EXPECT_EQ(FillSurfaceData(-1, 0, 0, 0, 0), -1);
}

TEST_F(SurfaceStore, LostSurfaceIsRestoredOnce) {
    auto device = std::make_shared<RecordingDevice>();
    UseMemoryScreen(device);
    const int h = AddSurfaceData(1, 2, 2, 0, TwoD());
    const int soft = AddSurfaceData(1, 2, 2, 0, TwoD(1));
    EXPECT_EQ(RestoreLostSurface(h), 0);
    device->surfaces[GetSurfaceData(h)->SurfaceId].lost = true;
    // The call that finds the surface lost restores it and still returns -1, so the caller learns
    // of the loss once; the next call gives 0. A bad handle also gives -1, so the value alone does
    // not tell the two apart.
    EXPECT_EQ(RestoreLostSurface(h), -1);
    EXPECT_EQ(device->restores, 1);
    EXPECT_EQ(RestoreLostSurface(h), 0);
    EXPECT_EQ(RestoreLostSurface(soft), 0);
    EXPECT_EQ(RestoreLostSurface(-1), -1);
}

TEST_F(SurfaceStore, ReleasedHolderIsMadeAgain) {
    const int h = AddSurfaceData(1, 4, 4, 0, TwoD());
    // Only the pixels go: the record and its handle stay valid. Locks fail until
    // CreateSurfaceDataSurface makes the holder again under the same handle.
    ASSERT_EQ(ReleaseSurfaceDataSurface(h), 0);
    EXPECT_FALSE(IsMemImgValid(&GetSurfaceData(h)->SoftImage));
    int pitch = 0;
    uint8_t* p = nullptr;
    EXPECT_EQ(LockSurfaceData(h, &pitch, &p, 0, nullptr, nullptr), -1);
    ASSERT_EQ(CreateSurfaceDataSurface(h), 0);
    EXPECT_EQ(LockSurfaceData(h, &pitch, &p, 0, nullptr, nullptr), 0);
    UnlockSurfaceData(h, nullptr);
}

}  // namespace
}  // namespace vorn::test
