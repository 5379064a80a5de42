// Cached device states, the blend inputs and their application as blend
// factors and stage programmes, and the draw state of each drawing call.
#include <algorithm>

#include "media/gpu/blend_tables.h"
#include "media/gpu/gpu.h"
#include "media/gpu/gpu_draw_inputs.h"

namespace vorn {
namespace {

using namespace d3d;

Direct3DDeviceRecord* Rec(int index) {
    return D3D().object ? UsedDevice(index) : nullptr;
}

// The shape of every cached render-state setter.
int CachedRenderState(int index, int Direct3DDeviceRecord::*field, int value, int state,
                      uint32_t deviceValue) {
    Direct3DDeviceRecord* r = Rec(index);
    if (!r) return -1;
    // Vertices queued so far were meant for the old state, so they are drawn before it changes; an
    // equal value costs no flush. The cache is updated even without a device, and
    // ReapplyDeviceState can send it later.
    if (r->*field == value && !r->force) return 0;
    FlushDeviceVertices(index);
    if (r->device) r->device->SetRenderState(state, deviceValue);
    r->*field = value;
    return 0;
}

// Marks the blend inputs changed after a flush.
Direct3DDeviceRecord* BeginInputChange(int index) {
    // The queued vertices still need the old inputs, so the flush comes before the caller stores
    // new ones. The callers set blendDirty themselves.
    Direct3DDeviceRecord* r = Rec(index);
    if (r) FlushDeviceVertices(index);
    return r;
}

// No flush happens here, because the setters that mark the blend dirty have flushed already. A
// negative value leaves both device and cache as they are.
void WriteState(Direct3DDeviceRecord& r, int& cache, int value, int state) {
    if (value < 0) return;  // keep
    if (cache == value && !r.force) return;
    if (r.device) r.device->SetRenderState(state, uint32_t(value));
    cache = value;
}

}  // namespace

GpuDrawInputs& GetGpuDrawInputs() {
    static GpuDrawInputs inputs;
    return inputs;
}

int UpdateDrawDiffuseColor() {
    const GpuDrawInputs& in = GetGpuDrawInputs();
    // Blend mode 0 is opaque whatever the parameter. Mode 1 with parameter 128 and bright 0xFFFFFF
    // gives 0x80FFFFFF, and a parameter of 300 is cut to 255.
    uint32_t alpha = in.blendMode != 0 ? uint32_t(std::clamp(in.blendParam, 0, 255)) : 255u;
    D3D().diffuse = alpha << 24 | (in.bright & 0xFFFFFF);
    return 0;
}

uint32_t GetDrawDiffuseColor() {
    return D3D().diffuse;
}

int SetZEnableState(int index, int value) {
    return CachedRenderState(index, &Direct3DDeviceRecord::zEnable, value, kRsZEnable, value == 1);
}
int SetZWriteState(int index, int value) {
    return CachedRenderState(index, &Direct3DDeviceRecord::zWrite, value, kRsZWriteEnable,
                             uint32_t(value));
}
int SetZFuncState(int index, int value) {
    return CachedRenderState(index, &Direct3DDeviceRecord::zFunc, value, kRsZFunc, uint32_t(value));
}
int SetCullState(int index, int value) {
    return CachedRenderState(index, &Direct3DDeviceRecord::cull, value, kRsCullMode,
                             value ? kCullCcw : kCullNone);
}
int SetShadeState(int index, int value) {
    return CachedRenderState(index, &Direct3DDeviceRecord::shadeMode, value, kRsShadeMode,
                             uint32_t(value));
}
int SetTexturePerspectiveState(int index, int value) {
    return CachedRenderState(index, &Direct3DDeviceRecord::texturePerspective, value,
                             kRsTexturePerspective, uint32_t(value));
}
int SetColorKeyEnableState(int index, int value) {
    return CachedRenderState(index, &Direct3DDeviceRecord::colorKeyEnable, value, kRsColorKeyEnable,
                             uint32_t(value));
}

int SetDeviceFilter(int index, int filter) {
    Direct3DDeviceRecord* r = Rec(index);
    if (!r || (filter != 0 && filter != 1)) return -1;
    if (r->filter == filter && !r->force) return 0;
    FlushDeviceVertices(index);
    uint32_t value = filter ? kFilterLinear : kFilterPoint;
    // Stages past stageCount are left alone, so ApplyDeviceBlendState calls this again, forced,
    // when the count changes.
    if (r->device)
        for (int stage = 0; stage < r->stageCount; ++stage) {
            r->device->SetTextureStageState(stage, kTssMagFilter, value);
            r->device->SetTextureStageState(stage, kTssMinFilter, value);
        }
    r->filter = filter;
    return 0;
}

int SetDeviceBlendInputs(int index, int alphaChannel, int alphaTest, int blendMode) {
    // Modes past the table have no factors or programme.
    if (blendMode < 0 || blendMode >= kBlendModeCount) return -1;
    Direct3DDeviceRecord* r = BeginInputChange(index);
    if (!r) return -1;
    r->alphaChannelFlag = alphaChannel;
    r->alphaTestFlag = alphaTest;
    r->blendMode = blendMode;
    r->blendDirty = 1;
    return 0;
}

int SetDeviceDiffuseFlag(int index, int flag) {
    Direct3DDeviceRecord* r = Rec(index);
    if (!r) return -1;
    if (r->diffuseFlag == flag && !r->force) return 0;
    FlushDeviceVertices(index);
    r->diffuseFlag = flag;
    r->blendDirty = 1;
    return 0;
}

int SetDeviceBlendFlag(int index, int flag) {
    Direct3DDeviceRecord* r = Rec(index);
    if (!r) return -1;
    if (r->blendFlag == flag && !r->force) return 0;
    FlushDeviceVertices(index);
    r->blendFlag = flag;
    r->blendDirty = 1;
    return 0;
}

int SetDeviceStageTexture(int index, int texture) {
    Direct3DDeviceRecord* r = Rec(index);
    if (!r) return -1;
    if (r->stageTexture == texture && !r->force) return 0;
    FlushDeviceVertices(index);
    // Going between no graph and some graph needs another stage programme, so the blend becomes
    // dirty. From one graph to another textureChanged is enough, and ApplyDeviceBlendState takes
    // its short way.
    if ((r->stageTexture == 0) != (texture == 0)) r->blendDirty = 1;
    r->textureChanged = 1;
    r->stageTexture = texture;
    return 0;
}

int SetDeviceBlendTexture(int index, int borderParam, int texture, int borderRange) {
    Direct3DDeviceRecord* r = BeginInputChange(index);
    if (!r) return -1;
    // A parameter of -1 keeps the stored value, and texture 0 switches the blend graph off.
    if (borderParam != -1) r->borderParam = borderParam;
    if (borderRange != -1) r->borderRange = borderRange;
    r->blendTexture = texture;
    r->blendDirty = 1;
    return 0;
}

// Turns the stored inputs into blend factors, alpha test, texture factor and stage values, then
// writes those that differ from the cache, or the unchanged ones too under force. The -1 for a
// record with no changes means that there was nothing to do, not that the device failed.
int ApplyDeviceBlendState(int index) {
    Direct3DDeviceRecord* r = Rec(index);
    if (!r) return -1;
    if (!r->force && !r->blendDirty && !r->textureChanged) return -1;
    if (!r->force && !r->blendDirty) {
        // Only the graph changed: rebind it where the programme reads it.
        int stage = !r->blendTexture ? 0 : r->alphaChannelFlag ? 2 : 1;
        if (r->device) r->device->SetTexture(stage, r->stageTexture);
        r->stages[stage].texture = r->stageTexture;
        r->textureChanged = 0;
        return 0;
    }
    r->blendDirty = 0;
    r->textureChanged = 0;
    int mode = std::clamp(r->blendMode, 0, kBlendModeCount - 1);
    const BlendFactorRow& row = BlendFactorTable[mode];
    int dest = row.destBlend, src = row.srcBlend;
    // Modes 0 and 6 do not ask for blending themselves; the branches below may still turn it on
    // for a graph with an alpha channel or for a blend graph.
    bool blend = mode != 0 && mode != 6;
    int alphaTest = r->alphaTestEnable, alphaRef = r->alphaRef, alphaFunc = r->alphaFunc;
    int alphaBlend = 0;
    uint32_t factor = 0xFFFFFFFF;
    int textures[4] = {0, 0, 0, 0};
    int kind = r->alphaChannelFlag ? 1 : r->alphaTestFlag ? 2 : 0;
    StageBlock block;
    if (!r->stageTexture) {
        r->suppress = 0;
        block = mode == 3 ? SubtractStageBlock : UntexturedStageBlock(row.stageGroup);
        alphaTest = 0;
        alphaBlend = blend;
        factor = r->textureFactor;
        r->vertexType = 0;
    } else if (!r->blendTexture) {
        r->suppress = 0;
        r->vertexType = 1;
        block = TexturedStageBlock(kind, r->blendFlag, r->diffuseFlag, 2 * row.stageGroup);
        textures[0] = r->stageTexture;
        if (r->alphaTestFlag) {
            // The test passes above the reference, so an alpha of 16 is dropped and 17 is drawn.
            alphaTest = 1, alphaRef = 16, alphaFunc = kCmpGreater;
        } else if (r->zEnable || (r->alphaChannelFlag && row.srcBlend == kBlendZero && row.destBlend == kBlendSrcColor)) {
            // The multiply rows ignore the texel alpha: a transparent texel
            // would darken what lies under it.
            alphaTest = 1, alphaRef = 0, alphaFunc = kCmpGreater;
        } else {
            alphaTest = 0;
        }
        // In modes 0 and 6 a graph with an alpha channel still has to mix by its own alpha, so the
        // factors of the table row are replaced.
        if (r->alphaChannelFlag && !blend) dest = kBlendInvSrcAlpha, src = kBlendSrcAlpha;
        alphaBlend = r->alphaChannelFlag || blend;
    } else {
        r->vertexType = 2;
        block = TexturedStageBlock(kind, r->blendFlag, r->diffuseFlag, 1);
        if (!blend) dest = kBlendInvSrcAlpha, src = kBlendSrcAlpha;
        int p = std::clamp(r->borderParam, 0, 255);
        r->suppress = p == 255;
        textures[0] = r->blendTexture;
        textures[r->alphaChannelFlag ? 2 : 1] = r->stageTexture;
        if (r->borderRange <= 1) {
            alphaTest = 1;
            alphaFunc = kCmpGreaterEqual;
            // A range of 0 or 1 gives a hard edge: with p at 100 an alpha of 100 passes and 99
            // fails. At p 0 everything would pass, so a graph with transparency uses 1 and still
            // drops alpha 0.
            alphaRef = (p == 0 && (r->alphaChannelFlag || r->alphaTestFlag)) ? 1 : p;
            alphaBlend = 0;
            factor = 0x00FFFFFF;
        } else {
            alphaTest = 0;
            alphaBlend = 1;
            int scale = 512, span = 256, op = kTopModulate;
            if (r->borderRange <= 64)
                scale = 1280, span = 1024, op = kTopModulate4x;
            else if (r->borderRange <= 128)
                scale = 768, span = 512, op = kTopModulate2x;
            // For a soft edge x falls from scale at p 0 to 0 at p 255, and span is where stage 0
            // turns from adding to subtracting. With a range of 64, p 0 gives x 1280 and adds 64;
            // p 51 gives 1024 and adds 0; p 128 gives 638 and subtracts 97; p 255 gives 0 and
            // subtracts 255. Stage 1 then modulates with a gain of 4, 2 or 1, so a smaller range
            // has a steeper edge.
            int x = scale - p * scale / 255;
            int a;
            if (x < span) {
                a = 255 - x * 255 / span;
                block.stage[0][kSwAlphaOp] = kTopSubtract;
            } else {
                a = r->borderRange <= 64    ? (x - 1024) * 64 / 256
                    : r->borderRange <= 128 ? (x - 512) * 128 / 256
                                            : (x - 256) * 255 / 256;
                block.stage[0][kSwAlphaOp] = kTopAdd;
            }
            factor = uint32_t(std::clamp(a, 0, 255)) << 24 | 0xFFFFFF;
            // The ops are changed in this call's own copy of the block, so the next call starts
            // from the plain programme.
            block.stage[1][kSwAlphaOp] = int16_t(op);
        }
    }
    if (block.count != r->stageCount) {
        r->stageCount = block.count;
        // SetDeviceFilter would return early for an unchanged filter and newly used stages would
        // miss it, so force is set for the call. stageCount is stored first because that function
        // loops up to it.
        int wasForced = r->force;
        r->force = 1;
        SetDeviceFilter(index, r->filter);
        r->force = wasForced;
    }
    WriteState(*r, r->alphaFunc, alphaFunc, kRsAlphaFunc);
    WriteState(*r, r->alphaRef, alphaRef, kRsAlphaRef);
    WriteState(*r, r->alphaTestEnable, alphaTest, kRsAlphaTestEnable);
    WriteState(*r, r->alphaBlendEnable, alphaBlend, kRsAlphaBlendEnable);
    if (factor != r->textureFactor || r->force) {
        if (r->device) r->device->SetRenderState(kRsTextureFactor, factor);
        r->textureFactor = factor;
    }
    // A kept factor is written again only when forced, and only once known.
    if (src < 0 && r->force && r->srcBlend > 0) src = r->srcBlend;
    if (dest < 0 && r->force && r->destBlend > 0) dest = r->destBlend;
    WriteState(*r, r->srcBlend, src, kRsSrcBlend);
    WriteState(*r, r->destBlend, dest, kRsDestBlend);

    static const int kStageStates[6] = {kTssAlphaArg1, kTssAlphaArg2, kTssAlphaOp,
                                        kTssColorArg1, kTssColorArg2, kTssColorOp};
    // One stage more than the programme's count is visited, up to the limit of 4, so that an op
    // left there by a longer programme can be replaced: a count of 1 covers stages 0 and 1.
    int stages = std::min(block.count + 1, 4);
    for (int stage = 0; stage < stages; ++stage) {
        StageCache& cache = r->stages[stage];
        if (stage >= 2 && r->stages[stage - 1].state[kSwAlphaOp] == kTopDisable) break;
        if (cache.texture != textures[stage] || r->force) {
            if (r->device) r->device->SetTexture(stage, textures[stage]);
            cache.texture = textures[stage];
        }
        for (int w = 0; w < 6; ++w) {
            // A negative entry means that the programme sets no value here; device and cache keep
            // the old one together.
            int16_t value = block.stage[stage][w];
            if (value < 0 || (cache.state[w] == value && !r->force)) continue;
            if (r->device) r->device->SetTextureStageState(stage, kStageStates[w], uint32_t(value));
            cache.state[w] = value;
        }
    }
    return 0;
}

int ApplyDirect3DDrawState(const GpuDrawPart* part, int flags) {
    Direct3DState& s = D3D();
    int index = s.currentDevice;
    Direct3DDeviceRecord* r = Rec(index);
    if (!r) return -1;
    const GpuDrawInputs& in = GetGpuDrawInputs();
    if (in.blendMode < 0 || in.blendMode >= kBlendModeCount) return -1;
    int texture = 0, alphaChannel = 0, alphaTest = 0, key = 0;
    if (part) {
        texture = part->texture;
        // Without kApplyTrans the three flags stay 0. With it, a graph with neither kind of alpha
        // uses the colour key. In modes 0 and 8 the part's own alpha flags hold, unless drawMode
        // is 1 and kApplyKeepAlphaTest is missing; in the remaining cases an alpha-tested graph,
        // too, is treated as one with an alpha channel.
        if (flags & kApplyTrans) {
            if (!part->alphaChannel && !part->alphaTest) {
                key = 1;
            } else if ((in.blendMode == 0 || in.blendMode == 8) &&
                       ((flags & kApplyKeepAlphaTest) || in.drawMode != 1)) {
                alphaChannel = part->alphaChannel;
                alphaTest = part->alphaTest;
            } else {
                alphaChannel = 1;
            }
        }
    }
    int diffuse = (flags & kApplyDiffuse) || (in.bright & 0xFFFFFF) != 0xFFFFFF;
    int blendFlag = (flags & kApplyBlend) || in.blendMode != 0;
    SetTexturePerspectiveState(index, (flags & kApplyPerspective) ? 1 : 0);
    SetDeviceDiffuseFlag(index, diffuse);
    SetDeviceBlendFlag(index, blendFlag);
    SetDeviceStageTexture(index, texture);
    SetShadeState(index, (flags & kApplyGouraud) ? kShadeGouraud : kShadeFlat);
    SetCullState(index, in.cull);
    // SetDeviceBlendInputs flushes and marks the blend dirty even for equal values, so the
    // comparison is made here.
    if (r->alphaChannelFlag != alphaChannel || r->alphaTestFlag != alphaTest ||
        r->blendMode != in.blendMode)
        SetDeviceBlendInputs(index, alphaChannel, alphaTest, in.blendMode);
    // The setters above just mark what changed; one call after all of them builds the stage
    // programme once.
    if (r->blendDirty || r->textureChanged) ApplyDeviceBlendState(index);
    SetColorKeyEnableState(index, key);
    if (flags & kApplyZ) {
        SetZEnableState(index, in.zEnable);
        SetZWriteState(index, in.zWrite);
        SetZFuncState(index, in.zFunc);
    } else if (r->zEnable || r->force) {
        // Depth testing goes off, but the cached write flag and comparison stay as they were.
        FlushDeviceVertices(index);
        if (r->device) r->device->SetRenderState(kRsZEnable, 0);
        r->zEnable = 0;
    }
    return 0;
}

int SetBlendGraphTexture(int texture, int borderParam, int borderRange) {
    Direct3DState& s = D3D();
    Direct3DDeviceRecord* r = Rec(s.currentDevice);
    if (!r) return -1;
    if (texture) {
        const SurfaceDesc* d = s.object->Describe(texture);
        // The surface must be known to the adapter and to the surfaces table; otherwise the
        // present blend graph stays in use.
        if (!d || !s.surfaces.count(texture)) return -1;
        SetDeviceBlendTexture(s.currentDevice, borderParam, texture, borderRange);
        s.blendWidth = d->width;
        s.blendHeight = d->height;
        // The inverse sizes allow pixel positions to become texture coordinates by a
        // multiplication: with a width of 256, pixel 64 becomes 0.25.
        s.blendInvWidth = 1.0f / float(d->width);
        s.blendInvHeight = 1.0f / float(d->height);
        return 0;
    }
    if (r->blendTexture) SetDeviceBlendTexture(s.currentDevice, borderParam, 0, borderRange);
    return 0;
}

int SetDirect3DTextureFilter(int drawMode) {
    // A draw mode other than 0 or 1 gives -1 and leaves the filter as it is.
    return SetDeviceFilter(D3D().currentDevice, drawMode);
}

int CopyDeviceBlendState(int target, int source) {
    Direct3DDeviceRecord* to = Rec(target);
    Direct3DDeviceRecord* from = Rec(source);
    if (!to || !from) return -1;
    // The setters flush the target's queued vertices and mark its blend dirty, so the final apply
    // does its full work. Depth, cull, shade and perspective states are not copied.
    SetDeviceBlendInputs(target, from->alphaChannelFlag, from->alphaTestFlag, from->blendMode);
    SetDeviceDiffuseFlag(target, from->diffuseFlag);
    SetDeviceBlendFlag(target, from->blendFlag);
    SetDeviceBlendTexture(target, from->borderParam, from->blendTexture, from->borderRange);
    SetDeviceFilter(target, from->filter);
    SetDeviceStageTexture(target, from->stageTexture);
    ApplyDeviceBlendState(target);
    return 0;
}

}  // namespace vorn
