#include "platform/window/display_lock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/temp_dir.h"

namespace vorn::window {
namespace {

// Sets an environment variable (unsets it for nullopt) for the life of the
// scope.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* was = std::getenv(name)) was_ = was;
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedVariable() {
        if (was_) {
            setenv(name_, was_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    const char* name_;
    std::optional<std::string> was_;
};

// Every way WAYLAND_DISPLAY can name one compositor's socket gives one
// key; another socket in the same folder gives another.
TEST(WaylandDisplayKey, OneCompositorIsOneKeyWhateverItIsCalled) {
    test::TempDir runtime;
    runtime.Write("wayland-1", "");
    runtime.Write("wayland-0", "");
    std::filesystem::create_symlink("wayland-1", runtime.path() + "/compositor");
    ScopedVariable dir("XDG_RUNTIME_DIR", runtime.path());
    auto key = [](const std::optional<std::string>& name) {
        ScopedVariable display("WAYLAND_DISPLAY", name);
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
