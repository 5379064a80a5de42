// The blend-mode tables of the OpenGL path: blend factors per mode and the
// texture-stage programmes.
#pragma once

#include <cstdint>

namespace vorn {

struct BlendFactorRow {
    int destBlend;  // -1: keep the device's factor
    int srcBlend;
    int stageGroup;  // 0, 1 or 2
};
extern const BlendFactorRow BlendFactorTable[12];

// The six words of a stage in programme order; -1 leaves a state as it is.
enum : int { kSwAlphaArg1, kSwAlphaArg2, kSwAlphaOp, kSwColorArg1, kSwColorArg2, kSwColorOp };
struct StageBlock {
    int count = 0;
    int16_t stage[4][6];
};

// Textured programmes, indexed K + 3F + 6 Dif + 12 g (g: 2 x stage group
// for plain drawing, 1 with a blend texture).
const StageBlock& TexturedStageBlock(int alphaKind, int blendFlag, int diffuseFlag, int group);
// The untextured programme of a stage group, and that of subtract.
const StageBlock& UntexturedStageBlock(int stageGroup);
extern const StageBlock SubtractStageBlock;

}  // namespace vorn
