#include "platform/window/display_lock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/temp_dir.h"

namespace vorn::window {
namespace {

// Every way WAYLAND_DISPLAY can name one compositor's socket gives one
// key; another socket in the same folder gives another.
TEST(WaylandDisplayKey, OneCompositorIsOneKeyWhateverItIsCalled) {
    test::TempDir runtime;
    runtime.Write("wayland-1", "");
    runtime.Write("wayland-0", "");
    std::filesystem::create_symlink("wayland-1", runtime.path() + "/compositor");
    test::ScopedEnv dir("XDG_RUNTIME_DIR", runtime.path().c_str());
    auto key = [](const std::optional<std::string>& name) {
        test::ScopedEnv display("WAYLAND_DISPLAY", name ? name->c_str() : nullptr);
        return WaylandDisplayKey();
    };
    const std::string one = key("wayland-1");
    for (const std::string& name : {runtime.path() + "/wayland-1", runtime.path() + "//./wayland-1",
                                    std::string("compositor")})
        EXPECT_EQ(key(name), one) << name;
    // Unset: the socket libwayland opens then.
    EXPECT_NE(key(std::nullopt), one);
    EXPECT_EQ(key(std::nullopt), key("wayland-0"));
}

}  // namespace
}  // namespace vorn::window
