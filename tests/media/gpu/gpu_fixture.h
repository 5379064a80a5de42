// The OpenGL path over the recording double, started fresh for each test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "media/gpu/gpu.h"
#include "media/gpu/gpu_draw_inputs.h"
#include "media/graphics/graphics_platform.h"
#include "platform/d3d/recording_adapter.h"
#include "media/font/font_host.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/graphics_system.h"
#include "tests/support/seam_doubles.h"

namespace vorn::test {

class RecordingGpu : public testing::Test {
  protected:
    void SetUp() override { Reset(); }
    void TearDown() override {
        EndDirect3D();
        d3d::Install(nullptr);
        Reset();
    }
    static void Reset() {
        ResetGraphicsPlatform();
        GetGpuDrawInputs() = GpuDrawInputs{};
        // The library's seams that these tests do not fill themselves.
        if (!GetDrawStateLinks().restoreGraphSurfaces)
            GetDrawStateLinks().restoreGraphSurfaces = RestoreGraphSurfacesInPlace;
        FillEmptySlots(GetDrawStateLinks());
        FillEmptySlots(GetGraphicsSystemLinks());
        FillEmptySlots(GetFontHost());
    }
    // Starts the device on the double (with its options changed first).
    int Start(int screenBits = 32) {
        GetGraphicsPlatform().requestedScreenBits = screenBits;
        GetGraphicsPlatform().screenWidth = 64;
        GetGraphicsPlatform().screenHeight = 32;
        d3d::Install(&adapter);
        return InitDirect3D();
    }
    Direct3DDeviceRecord& Record() { return D3D().devices[size_t(D3D().currentDevice)]; }
    int Index() { return D3D().currentDevice; }
    std::vector<d3d::RecordedCall>& Calls() { return adapter.calls(); }
    int Draws() { return adapter.Count(d3d::RecordedCall::kDraw); }
    // Render-state writes of one state since the mark.
    int Writes(int state, size_t since = 0) {
        int n = 0;
        for (size_t i = since; i < Calls().size(); ++i)
            n += Calls()[i].kind == d3d::RecordedCall::kRenderState && Calls()[i].a == state;
        return n;
    }
    // The last value written to a render state, or -1.
    int64_t LastWritten(int state) {
        for (size_t i = Calls().size(); i-- > 0;)
            if (Calls()[i].kind == d3d::RecordedCall::kRenderState && Calls()[i].a == state)
                return Calls()[i].value;
        return -1;
    }
    int64_t LastStage(int stage, int state) {
        for (size_t i = Calls().size(); i-- > 0;)
            if (Calls()[i].kind == d3d::RecordedCall::kStageState && Calls()[i].a == stage &&
                Calls()[i].b == state)
                return Calls()[i].value;
        return -1;
    }
    int Texture(const d3d::PixelFormat& f = {d3d::kPfRgb, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0},
                int w = 4, int h = 4) {
        return CreateGpuSurface({w, h, f, true, false});
    }
    // One quad of the current vertex type, as two triangles.
    int AppendQuad(float x = 0, float y = 0) {
        d3d::Vertex2 v[6] = {};
        const float xy[6][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 6; ++i) {
            v[i].x = x + xy[i][0];
            v[i].y = y + xy[i][1];
            v[i].rhw = 1;
        }
        // The first bytes of each layout are alike; only the stride differs.
        std::vector<uint8_t> bytes(size_t(6 * d3d::kVertexBytes[Record().vertexType]));
        for (int i = 0; i < 6; ++i)
            std::memcpy(bytes.data() + size_t(i * d3d::kVertexBytes[Record().vertexType]), &v[i],
                        size_t(d3d::kVertexBytes[Record().vertexType]));
        return AppendDeviceVertices(d3d::kTriangleList, bytes.data(), 6);
    }

    d3d::RecordingAdapter adapter;
};

}  // namespace vorn::test
