// The drawing path proved once at start-up: a draw-valid graph selected and
// dropped, then black graphs drawn subtracted, plain onto the front screen
// and stretched over the whole screen, each made from a base image.
#include "media/graphics/draw_self_test.h"

#include "media/graphics/draw_state.h"
#include "media/graphics/graph_create.h"
#include "media/graphics/graph_data.h"
#include "media/graphics/graph_settings.h"
#include "media/image/base_image.h"

namespace vorn {
namespace {

// A black 256 x 256 graph made from a 24-bit base image; -1 when it cannot be made.
int BlackGraph() {
    BaseImage image;
    if (CreateRGB24BaseImage(256, 256, &image) != 0) return -1;
    FillBaseImage(&image, 0, 0, 0, 255);
    const int graph = CreateGraphFromBaseImage(&image);
    ReleaseBaseImageBody(&image);
    return graph;
}

}  // namespace

void RunDrawSelfTest() {
    GraphCreateSettings& settings = GetGraphCreateSettings();
    const int drawValid = settings.drawValid;
    settings.drawValid = 1;
    const int screen = MakeGraphBody(256, 256, 0);
    settings.drawValid = drawValid;
    SetDrawScreenBody(screen);
    SetDrawScreenBody(kDrawFrontScreen);
    DeleteGraphBody(screen, 0);
    SetDrawScreenBody(kDrawBackScreen);

    const DrawState& state = GetDrawState();
    const int mode = state.blendMode, param = state.blendParam;
    int graph = BlackGraph();
    SetDrawBlendModeBody(3, 128);
    DrawGraphBody(0, 0, graph, 0);
    SetDrawBlendModeBody(0, 0);
    SetDrawScreenBody(kDrawFrontScreen);
    DrawGraphBody(0, 0, graph, 0);
    DeleteGraphBody(graph, 0);

    graph = BlackGraph();
    DrawExtendGraphBody(0, 0, 640, 480, graph, 0);
    DeleteGraphBody(graph, 0);
    SetDrawBlendModeBody(mode, param);
}

}  // namespace vorn
