// A clean font world per test: the font double installed, empty font and
// graph tables, the renderer's draw state at its start values, and the log
// lines of the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "media/base/log.h"
#include "media/font/font_data.h"
#include "media/font/font_host.h"
#include "media/font/string_core.h"
#include "media/font/string_draw.h"
#include "media/graphics/graphics_hooks.h"
#include "media/graphics/graphics_platform.h"
#include "media/image/mem_img.h"
#include "media/softrender/soft_render.h"
#include "platform/font/fake_font.h"
#include "platform/text/text.h"
#include "tests/support/temp_dir.h"
#include "tests/support/seam_doubles.h"

namespace vorn::test {

// A MemImg owned for the life of a test.
class TestImage {
  public:
    TestImage(int width, int height, int formatIndex, int alpha, uint32_t fill = 0) {
        EXPECT_EQ(CreateMemImg(&image_, width, height, -1, 0, formatIndex, 0, alpha, 0), 0);
        FillMemImg(&image_, nullptr, fill);
    }
    ~TestImage() { ReleaseMemImg(&image_); }
    TestImage(const TestImage&) = delete;
    TestImage& operator=(const TestImage&) = delete;

    MemImg* get() { return &image_; }
    uint32_t At(int x, int y) const {
        const uint8_t* row = image_.Pixels + ptrdiff_t(y) * image_.Pitch;
        if (image_.FormatIndex == kMemImgXrgb32 || image_.UseAlpha)
            return reinterpret_cast<const uint32_t*>(row)[x];
        return reinterpret_cast<const uint16_t*>(row)[x];
    }
    // Pixels that differ from value, as (x, y) pairs.
    std::vector<std::pair<int, int>> Differing(uint32_t value) const {
        std::vector<std::pair<int, int>> out;
        for (int y = 0; y < image_.Height; ++y)
            for (int x = 0; x < image_.Width; ++x)
                if (At(x, y) != value) out.emplace_back(x, y);
        return out;
    }

  private:
    MemImg image_{};
};

class FontTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetFontTables();
        ResetGraphicsTables();
        ResetGraphicsPlatform();
        SetFontOemCodePage(932);
        GetFontHost() = FontHost{};
        test::FillEmptySlots(GetFontHost());
        SoftRenderDrawState() = SoftDrawState{};
        Lines().clear();
        SetStartupDirectory(logDir_.path());
        SetDebugOutputSink([](const char* text) { Lines() += text; });
    }
    void TearDown() override {
        ResetFontTables();
        ResetGraphicsTables();
        ResetGraphicsPlatform();
        GetFontHost() = FontHost{};
        test::FillEmptySlots(GetFontHost());
        SoftRenderDrawState() = SoftDrawState{};
        SetDebugOutputSink(nullptr);
        SetStartupDirectory("");
    }

    static std::string& Lines() {
        static std::string lines;
        return lines;
    }
    static bool Logged(const char* utf8) {
        return Lines().find(text::Sjis(utf8)) != std::string::npos;
    }

    // A font of the double: size, type and edge size as CreateFontToHandle
    // takes them.
    static int MakeFont(int size = 16, int type = 0, int edge = -1) {
        return CreateFontToHandleBody("", size, -1, type, -1, edge, 0, -1, -1);
    }

    font::FakeFontSystem fake_;
    font::ScopedFontSystem scoped_{fake_};

  private:
    TempDir logDir_;
};

}  // namespace vorn::test
