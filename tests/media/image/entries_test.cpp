/*
 * Checks that two colour format entries return while another thread owns the library lock. A
 * holder thread takes the lock and waits; a second thread makes the calls, and the test waits for
 * it only a limited time.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "media/media.h"
#include "media/base/lock.h"
#include "media/image/color_format.h"
#include "media/image/mem_img.h"
#include "tests/support/wait_limit.h"

namespace vorn {
namespace {

// These two entries never take the library lock: they answer while another
// thread holds it.
TEST(GraphicsEntries, ColorFormatEntriesAnswerWhileTheLockIsHeld) {
    std::promise<void> locked, release;
    std::thread holder([&] {
        LockLibrary();
        locked.set_value();
        release.get_future().wait();
        UnlockLibrary();
    });
    if (locked.get_future().wait_for(test::kWaitLimit) != std::future_status::ready)
        test::StopWaiting("a thread to take the free library lock");
    auto result = std::async(std::launch::async, [] {
        ColorFormat viaEntry{}, viaBody{};
        int a = CreateColorFormatFromMask(&viaEntry, 16, 0xF800, 0x07E0, 0x001F, 0);
        CreateColorFormatFromMaskBody(&viaBody, 16, 0xF800, 0x07E0, 0x001F, 0);
        PixelFormatDesc desc{};
        int b = CreateMemImgColorFormat(&desc, 32, 0xFF0000, 0xFF00, 0xFF, 0);
        return a == 0 && b == 0 && IsSameColorFormat(&viaEntry, &viaBody) && desc.RGBBitCount == 32;
    });
    bool finished = result.wait_for(test::kWaitLimit) == std::future_status::ready;
    // Release and join before any assertion: a failed ASSERT returns at once, and destroying a
    // thread that was not joined ends the program. It also lets a call blocked on the lock finish,
    // so the future can be destroyed.
    release.set_value();
    holder.join();
    ASSERT_TRUE(finished) << "an entry without the lock waited for it";
    EXPECT_TRUE(result.get());
}

}  // namespace
}  // namespace vorn
