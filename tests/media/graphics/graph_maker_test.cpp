// Graph code reaches the parts only through the surface maker of the
// graph's kind.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "media/graphics/entries.h"
#include "media/graphics/graph_create.h"
#include "tests/media/graphics/graphics_fixture.h"

namespace vorn::test {
namespace {

// Stands in for a surface maker and writes each call as a line of text, so a test can compare the
// whole sequence. It makes no surfaces; success is only the returned 0.
class RecordingMaker final : public GraphSurfaceMaker {
public:
    int Create(GraphData& g) override {
        calls.push_back("Create " + Size(g));
        return failCreate ? -1 : 0;
    }
    // Both sizes are recorded because the new graph already has its final width and height when
    // the maker is called.
    int CreateDerived(GraphData& g, int x, int y, int width, int height,
                      const GraphData& source) override {
        calls.push_back("CreateDerived " + std::to_string(x) + "," + std::to_string(y) + " " +
                        std::to_string(width) + "x" + std::to_string(height) + " of " +
                        Size(source) + " into " + Size(g));
        return failDerived ? -1 : 0;
    }
    void Delete(GraphData& g) override { calls.push_back("Delete " + Size(g)); }
    int TransferImage(GraphData&, const BaseImage&, const BaseImage*, int srcX, int srcY) override {
        calls.push_back("TransferImage " + std::to_string(srcX) + "," + std::to_string(srcY));
        return 0;
    }
    int TransferPixels(GraphData&, const void*, int, const ColorFormat&, const Rect& r) override {
        calls.push_back("TransferPixels " + std::to_string(r.left) + "," + std::to_string(r.top));
        return 0;
    }
    int Fill(GraphData&, int red, int, int, int) override {
        calls.push_back("Fill " + std::to_string(red));
        return 0;
    }
    static std::string Size(const GraphData& g) {
        return std::to_string(g.Width) + "x" + std::to_string(g.Height);
    }

    std::vector<std::string> calls;
    // Set by a test between calls. The attempt is recorded before the failure is returned, so a
    // refused call still shows in the list.
    bool failCreate = false, failDerived = false;
};

using GraphMakers = GraphicsTest;

// The 9 x 9 part asked for at (7, 2) of a 10 x 6 graph is cut to what is left there: 10 - 7 = 3
// wide and 6 - 2 = 4 high.
TEST_F(GraphMakers, TwoDGraphsGoThroughTheTwoDMaker) {
    auto twoD = std::make_shared<RecordingMaker>(), texture = std::make_shared<RecordingMaker>();
    SetGraphSurfaceMaker2D(twoD);
    SetGraphSurfaceMaker3D(texture);
    const int h = MakeGraph(10, 6, 0);
    ASSERT_GE(h, 0);
    const int d = DerivationGraph(7, 2, 9, 9, h);
    ASSERT_GE(d, 0);
    FillGraph(d, 33, 0, 0, 0);
    ColorFormat format{};
    TransferMemoryImageToGraph(&format, 4, format, Rect{1, 2, 3, 4}, h);
    // The source goes first on purpose: the derived graph survives it and has a Delete of its own.
    DeleteGraph(h, 0);
    DeleteGraph(d, 0);
    EXPECT_EQ(twoD->calls, (std::vector<std::string>{
                               "Create 10x6", "CreateDerived 7,2 3x4 of 10x6 into 3x4", "Fill 33",
                               "TransferPixels 1,2", "Delete 10x6", "Delete 3x4"}));
    EXPECT_TRUE(texture->calls.empty());
}

TEST_F(GraphMakers, TextureGraphsGoThroughTheTextureMaker) {
    auto twoD = std::make_shared<RecordingMaker>(), texture = std::make_shared<RecordingMaker>();
    SetGraphSurfaceMaker2D(twoD);
    SetGraphSurfaceMaker3D(texture);
    // A texture graph needs both of these, the device present and software rendering off.
    GetGraphicsPlatform().softwareRender = false;
    GetGraphicsPlatform().direct3D = true;
    const int h = MakeGraph(4, 4, 0);
    ASSERT_GE(h, 0);
    EXPECT_EQ(GetGraphData(h)->Flags.TextureFlag, 1);
    // The third argument of 1 asks for a graph that is no texture, so it goes to the 2D maker even
    // while textures are available.
    const int plain = MakeGraph(4, 4, 1);
    DeleteGraph(h, 0);
    DeleteGraph(plain, 0);
    EXPECT_EQ(texture->calls, (std::vector<std::string>{"Create 4x4", "Delete 4x4"}));
    EXPECT_EQ(twoD->calls, (std::vector<std::string>{"Create 4x4", "Delete 4x4"}));
}

// Only the first graph may remain counted after either failure.
TEST_F(GraphMakers, FailuresRemoveTheHalfMadeGraph) {
    auto twoD = std::make_shared<RecordingMaker>();
    SetGraphSurfaceMaker2D(twoD);
    const int h = MakeGraph(8, 8, 0);
    twoD->failDerived = true;
    EXPECT_EQ(DerivationGraph(0, 0, 2, 2, h), -1);
    EXPECT_TRUE(Logged("グラフィックの派生に失敗しました終了します"));
    EXPECT_EQ(GetGraphNum(), 1);
    twoD->failCreate = true;
    EXPECT_EQ(MakeGraph(8, 8, 0), -1);
    EXPECT_EQ(GetGraphNum(), 1);
    // A failed Create is still followed by Delete on the same graph, so a maker must cope with
    // deleting a graph whose parts were never completed.
    EXPECT_EQ(twoD->calls.back(), "Delete 8x8");
}

}  // namespace
}  // namespace vorn::test
