// The drawing front end on the OpenGL path: texture graphs and boxes reach
// the device, and the draw state reaches its inputs.
#include <gtest/gtest.h>

#include <functional>

#include "media/gpu/gpu.h"
#include "media/gpu/gpu_draw_inputs.h"
#include "media/gpu/gpu_draw_path.h"
#include "media/graphics/draw_state.h"
#include "media/softrender/soft_render.h"
#include "tests/media/gpu/texture_graph_fixture.h"
#include "tests/support/seam_doubles.h"

namespace vorn::test {
namespace {

// Runs the front end's draw calls and state setters against a recording device and looks at what
// arrives there. The graph test makes the same draw twice, once through the installed draw path
// and once straight on the device, and compares the recorded vertex bytes. The state test reads
// the shared draw inputs after the setters have run. All of this is global state, so SetUp
// installs the path and TearDown takes it out again.
class FrontPath : public TextureGraphs {
  protected:
    void SetUp() override {
        TextureGraphs::SetUp();
        ASSERT_EQ(StartWide(), 0);
        // Colour codes here are 0x00RRGGBB already; the background is black.
        InstallGpuDrawPath([](uint32_t colour) { return colour & 0xFFFFFF; },
                           [] { return uint32_t(0); });
        ResetDrawState();
        SetDrawAreaBody(0, 0, 640, 480);
    }
    void TearDown() override {
        SetDrawPath(kPathTexture, nullptr);
        GetDrawStateLinks() = DrawStateLinks{};
        GetDrawStateLinks().restoreGraphSurfaces = RestoreGraphSurfacesInPlace;
        test::FillEmptySlots(GetDrawStateLinks());
        ResetDrawState();
        // The device's inputs and the renderer's area as other tests expect them.
        GetGpuDrawInputs() = GpuDrawInputs{};
        // Works the diffuse colour out again from the inputs just reset; it would otherwise still
        // hold the last test's brightness and alpha.
        UpdateDrawDiffuseColor();
        SoftRenderDrawState().DrawArea = SoftDrawState{}.DrawArea;
        TextureGraphs::TearDown();
    }
    // The vertex bytes of every draw recorded since the mark.
    std::vector<uint8_t> Drawn(size_t mark) {
        // Vertices may still be waiting in the buffer, and a draw shows up among the recorded
        // calls once it is flushed.
        FlushVertexBuffer();
        std::vector<uint8_t> out;
        for (size_t i = mark; i < Calls().size(); ++i) {
            const d3d::RecordedCall& c = Calls()[i];
            out.insert(out.end(), c.vertices.begin(), c.vertices.end());
        }
        return out;
    }
};

TEST_F(FrontPath, TextureGraphDrawsMatchTheDevicesOwnCalls) {
    const int g = Graph(32, 16);
    ASSERT_GE(g, 0);
    ASSERT_EQ(GetGraphData(g)->Flags.TextureFlag, 1);
    struct Case {
        const char* name;
        std::function<int()> front, direct;
    } cases[] = {
        {"plain", [&] { return DrawGraphBody(10, 20, g, 1); },
         [&] { return DrawGraphDirect3D(10, 20, g, 1, 1); }},
        {"extend", [&] { return DrawExtendGraphBody(50, 20, 10, 60, g, 0); },
         [&] { return DrawExtendGraphDirect3D(50, 20, 10, 60, g, 0, 1); }},
        {"rota", [&] { return DrawRotaGraphBody(100, 100, 2.0, 0.5, g, 1, 1); },
         [&] { return DrawRotaGraphDirect3D(100, 100, 2.0, 0.5, g, 1, 1); }},
    };
    for (const Case& c : cases) {
        size_t mark = Calls().size();
        EXPECT_EQ(c.front(), 0) << c.name;
        const std::vector<uint8_t> front = Drawn(mark);
        // The mark moves only after Drawn has flushed the front end's vertices, so none of them
        // count towards the direct call.
        mark = Calls().size();
        EXPECT_EQ(c.direct(), 0) << c.name;
        EXPECT_FALSE(front.empty()) << c.name;
        EXPECT_EQ(front, Drawn(mark)) << c.name;
    }
}

TEST_F(FrontPath, DrawStateReachesTheDeviceInputs) {
    SetDrawBlendModeBody(2, 100);
    SetDrawBrightBody(10, 20, 30);
    SetDrawAreaBody(8, 4, 600, 400);
    SetDrawModeBody(1);
    const GpuDrawInputs& in = GetGpuDrawInputs();
    EXPECT_EQ(in.blendMode, 2);
    EXPECT_EQ(in.blendParam, 100);
    EXPECT_EQ(in.bright, 0x0A141Eu);
    EXPECT_EQ(in.drawMode, 1);
    EXPECT_EQ(in.areaLeft, 8);
    EXPECT_EQ(in.areaBottom, 400);
    // Mode 2 carries its parameter in the alpha byte, above the brightness 10, 20, 30 as 0x0A141E.
    EXPECT_EQ(GetDrawDiffuseColor(), 100u << 24 | 0x0A141Eu);
    SetDrawBlendModeBody(0, 100);
    // Mode 0 ignores the parameter 100 and draws with full alpha.
    EXPECT_EQ(GetDrawDiffuseColor(), 0xFF0A141Eu);
}

}  // namespace
}  // namespace vorn::test
