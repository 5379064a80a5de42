// Texture graphs on the recording double: the device started with a
// 640-pixel screen, graph tables emptied before and after.
#pragma once

#include <cstring>
#include <vector>

#include "media/gpu/gpu_draw.h"
#include "media/gpu/surface3d.h"
#include "media/graphics/graph_create.h"
#include "media/graphics/graph_data.h"
#include "media/graphics/graph_settings.h"
#include "media/graphics/surface_data.h"
#include "media/image/color_format.h"
#include "tests/media/gpu/gpu_fixture.h"

namespace vorn::test {

class TextureGraphs : public RecordingGpu {
  protected:
    // The base fixture goes first and the tables are emptied after it, so a graph or create
    // setting left from an earlier test cannot reach this one.
    void SetUp() override {
        RecordingGpu::SetUp();
        ResetGraphTables();
        ResetGraphCreateSettings();
    }
    // Tables are emptied before the base teardown runs and once more after it, so the next test
    // finds no handles from either step.
    void TearDown() override {
        ResetGraphTables();
        RecordingGpu::TearDown();
        ResetGraphTables();
    }
    // The screen size is written after Start(), so it replaces any size Start() left there. It is
    // written even when Start() fails, so check the returned result.
    int StartWide(int screenWidth = 640) {
        const int result = Start();
        GetGraphicsPlatform().screenWidth = screenWidth;
        GetGraphicsPlatform().screenHeight = 480;
        return result;
    }
    static int Graph(int w, int h) { return MakeGraphCore(w, h, 1, 0, 0); }
    // The part records of a graph.
    static std::vector<const Surface3D*> Parts(int graph) {
        // A handle without graph data yields an empty list instead of a crash; check the size
        // before indexing.
        std::vector<const Surface3D*> out;
        if (const GraphData* g = GetGraphData(graph))
            for (const GraphPart& p : g->Parts) out.push_back(GetSurface3D(p.handle));
        return out;
    }
    static const SurfaceData* DataOf(const Surface3D* s) { return GetSurfaceData(s->surfaceData); }
    // Writes 0x00RRGGBB pixels into the graph.
    static int Write(int graph, const std::vector<uint32_t>& argb, int w, int h, int x = 0, int y = 0) {
        ColorFormat f{};
        // Rows are packed at w * 4 bytes, so argb must hold w * h pixels. The rectangle is the
        // destination: w = 4, h = 3 at (2, 1) gives {2, 1, 6, 4}.
        CreateColorFormatFromMaskBody(&f, 32, 0xFF0000, 0xFF00, 0xFF, 0);
        return TransferMemoryImageToGraph(argb.data(), w * 4, f, Rect{x, y, x + w, y + h}, graph);
    }
    // The vertices of the recorded draws since the mark, as type-1 vertices.
    std::vector<d3d::Vertex1> DrawnVertices(size_t since = 0) {
        std::vector<d3d::Vertex1> out;
        for (size_t i = since; i < Calls().size(); ++i) {
            const d3d::RecordedCall& c = Calls()[i];
            if (c.kind != d3d::RecordedCall::kDraw || c.b != 1) continue;
            // Testing the end of the vertex drops a trailing partial one and skips an empty
            // buffer.
            for (size_t k = 0; k + sizeof(d3d::Vertex1) <= c.vertices.size(); k += sizeof(d3d::Vertex1)) {
                d3d::Vertex1 v;
                // Copied out because the recorded bytes need not be aligned for a Vertex1.
                std::memcpy(&v, c.vertices.data() + k, sizeof v);
                out.push_back(v);
            }
        }
        return out;
    }
};

}  // namespace vorn::test
