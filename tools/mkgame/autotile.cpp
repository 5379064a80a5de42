/*
 * Sorts each quarter of a map cell into one of five shapes by its neighbours, and draws the water
 * image that holds a picture for every shape. AutotileShape judges one quarter, and
 * AutotileShapeCode asks it about all four corners and joins the answers into a decimal number.
 * WaterAutotile lays its image out by the same shape numbers, one band per shape from top to
 * bottom and one column of cells per frame. The numbers returned by AutotileShape and the cases of
 * the drawing switch must therefore change together.
 */
#include "tools/mkgame/autotile.h"

namespace vorn::mkgame {

constexpr int kQuarter = 16;
constexpr int kShapes = 5;
constexpr int kShore = 4;

int AutotileShape(bool sameHorizontal, bool sameVertical, bool sameDiagonal) {
    if (sameVertical && sameHorizontal) return sameDiagonal ? 4 : 3;
    if (sameVertical) return 1;
    if (sameHorizontal) return 2;
    return 0;
}

// Each corner asks for its own side, its row above or below, and its diagonal. If only the right
// neighbour differs, the left quarters give 4 and the right ones 1, so the code is 4141. A cell
// with no like neighbour gives plain 0, its leading zeros lost.
int32_t AutotileShapeCode(const std::function<bool(int dx, int dy)>& same) {
    int32_t code = 0;
    for (auto [cx, cy] : {std::pair{-1, -1}, std::pair{1, -1}, std::pair{-1, 1}, std::pair{1, 1}})
        code = code * 10 + AutotileShape(same(cx, 0), same(0, cy), same(cx, cy));
    return code;
}

Image WaterAutotile(int frames) {
    Image image(2 * kQuarter * frames, 2 * kQuarter * kShapes);
    const Rgba water = Rgba::Hex(0x3f7fd0), grass = Rgba::Hex(0x5fa84a), sand = Rgba::Hex(0xd8c890);
    for (int frame = 0; frame < frames; ++frame)
        for (int shape = 0; shape < kShapes; ++shape)
            for (int right = 0; right < 2; ++right)
                for (int lower = 0; lower < 2; ++lower)
                    for (int py = 0; py < kQuarter; ++py)
                        for (int px = 0; px < kQuarter; ++px) {
                            // Distances to the quarter's outer column and row.
                            const int outX = right ? kQuarter - 1 - px : px;
                            const int outY = lower ? kQuarter - 1 - py : py;
                            // The beach test reaches two pixels further than the land test and
                            // land wins when the colour is picked, so sand shows only as a band
                            // two pixels wide.
                            bool land = false, beach = false;
                            switch (shape) {
                                case 0:  // an outer corner: land on both outer sides
                                    land = outX < kShore || outY < kShore;
                                    beach = outX < kShore + 2 || outY < kShore + 2;
                                    break;
                                case 1:  // water above or below only: land at the side
                                    land = outX < kShore;
                                    beach = outX < kShore + 2;
                                    break;
                                case 2:  // water beside only: land above or below
                                    land = outY < kShore;
                                    beach = outY < kShore + 2;
                                    break;
                                case 3:  // an inner corner: land in the corner
                                    land = outX + outY < kShore;
                                    beach = outX + outY < kShore + 2;
                                    break;
                                default:  // open water
                                    break;
                            }
                            // Waves in the cell's own coordinates, drifting with the frame.
                            const int gx = right * kQuarter + px, gy = lower * kQuarter + py;
                            // Crests lie on rows 3, 11, 19 and 27, five pixels long in every 16.
                            // The gy * 3 term shifts neighbouring crest rows by half a period.
                            // Each frame moves them 4 pixels to the left, so the pattern repeats
                            // after 4 frames, and a frame count that is a multiple of 4 loops
                            // without a jump.
                            const bool crest = gy % 8 == 3 && (gx + frame * 4 + gy * 3) % 16 < 5;
                            Rgba c = land    ? grass
                                     : beach ? sand
                                     : crest ? water.Shade(0.4)
                                             : water.Shade(-0.1 * gy / 32.0);
                            image.Set(2 * kQuarter * frame + right * kQuarter + px,
                                      2 * kQuarter * shape + lower * kQuarter + py, c);
                        }
    return image;
}

}  // namespace vorn::mkgame
