/*
 * Translates stored Direct3D state and vertices into fixed-function OpenGL calls for one draw.
 * UnpackVertices splits the interleaved vertices into separate arrays, the Apply functions set
 * clip, depth, blend, culling and texture units, and DisableArrays undoes the client arrays
 * afterwards. Each texture stage becomes one combiner unit, with MapOp choosing the operation and
 * SetCombiner writing it to the active unit. A colour key takes one more unit after the stages and
 * works through the alpha test. The context must be current, and the vertex arrays must live until
 * the draw call is done, since OpenGL keeps pointers into them.
 */
#include "platform/d3d/gl_state.h"

#include <cstring>

namespace vorn::d3d {
namespace {

// Units beyond the four programme stages: the colour-key stage.
constexpr int kUnitsUsed = kMaxStages + 1;

// Serves both the depth and the alpha test. Values not listed, zero included, always pass.
GLenum Compare(uint32_t f) {
    switch (f) {
        case kCmpNever:
            return GL_NEVER;
        case kCmpLess:
            return GL_LESS;
        case kCmpEqual:
            return GL_EQUAL;
        case kCmpLessEqual:
            return GL_LEQUAL;
        case kCmpGreater:
            return GL_GREATER;
        case kCmpNotEqual:
            return GL_NOTEQUAL;
        case kCmpGreaterEqual:
            return GL_GEQUAL;
        default:
            return GL_ALWAYS;
    }
}

// A factor not listed falls back to one, so that side of the blend is taken at full strength.
GLenum BlendFactor(uint32_t f) {
    switch (f) {
        case kBlendZero:
            return GL_ZERO;
        case kBlendOne:
            return GL_ONE;
        case kBlendSrcColor:
            return GL_SRC_COLOR;
        case kBlendInvSrcColor:
            return GL_ONE_MINUS_SRC_COLOR;
        case kBlendSrcAlpha:
            return GL_SRC_ALPHA;
        case kBlendInvSrcAlpha:
            return GL_ONE_MINUS_SRC_ALPHA;
        case kBlendDestAlpha:
            return GL_DST_ALPHA;
        case kBlendInvDestAlpha:
            return GL_ONE_MINUS_DST_ALPHA;
        case kBlendDestColor:
            return GL_DST_COLOR;
        case kBlendInvDestColor:
            return GL_ONE_MINUS_DST_COLOR;
        default:
            return GL_ONE;
    }
}

// Modes not listed clamp to the edge texel, which keeps the border colour out of the picture.
GLenum Wrap(uint32_t mode) {
    switch (mode) {
        case kAddressWrap:
            return GL_REPEAT;
        case kAddressMirror:
            return GL_MIRRORED_REPEAT;
        case kAddressBorder:
            return GL_CLAMP_TO_BORDER;
        default:
            return GL_CLAMP_TO_EDGE;
    }
}

// One side (colour or alpha) of a combiner unit.
struct Combiner {
    GLenum mode = GL_REPLACE;
    // SetCombiner writes all three slots even when the mode reads fewer, so the unused ones need
    // values OpenGL accepts. The third is read by GL_INTERPOLATE alone.
    GLenum source[3] = {GL_PREVIOUS, GL_PREVIOUS, GL_PREVIOUS};
    GLenum operand[3] = {GL_SRC_COLOR, GL_SRC_COLOR, GL_SRC_ALPHA};
    float scale = 1.0f;
};

struct Arg {
    GLenum source;
    GLenum operand;
    bool white;  // the specular colour, always white in our vertices
};

// Splits a Direct3D argument into a combiner source and an operand. The low bits select the
// source; the flags decide whether its colour or alpha is read, and whether it is inverted.
Arg MapArg(uint32_t arg, bool alpha, int unit) {
    bool complement = arg & kTaComplement;
    bool replicate = arg & 0x20;
    Arg a{GL_PRIMARY_COLOR, 0, false};
    switch (arg & kTaSelectMask) {
        case kTaDiffuse:
            a.source = GL_PRIMARY_COLOR;
            break;
        case kTaCurrent:
            // The first unit has no earlier result, so the current value there is the vertex
            // colour.
            a.source = unit == 0 ? GL_PRIMARY_COLOR : GL_PREVIOUS;
            break;
        case kTaTexture:
            a.source = GL_TEXTURE;
            break;
        case kTaTFactor:
            a.source = GL_CONSTANT;
            break;
        default:
            a.white = true;
            break;
    }
    // A replicated colour argument reads the source's alpha into all three channels. The alpha
    // side has nothing but alpha to read.
    bool useAlpha = alpha || replicate;
    a.operand = useAlpha ? (complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA)
                         : (complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR);
    return a;
}

// Called twice per stage, once for colour and once for alpha, as the two sides may run different
// operations. It only builds the description; nothing reaches OpenGL until SetCombiner.
Combiner MapOp(uint32_t op, uint32_t arg1, uint32_t arg2, bool alpha, int unit) {
    Arg a1 = MapArg(arg1, alpha, unit);
    Arg a2 = MapArg(arg2, alpha, unit);
    GLenum opAlpha = GL_SRC_ALPHA;
    Combiner c;
    auto take = [&](int i, const Arg& a) {
        c.source[i] = a.source;
        c.operand[i] = a.operand;
    };
    // White as x + (1 - x).
    auto white = [&]() {
        // The combiner offers no source that is constantly one, and its constant colour is taken
        // by the texture factor. Any x will do: 0.25 + 0.75 is 1.
        c.mode = GL_ADD;
        c.source[0] = c.source[1] = GL_PRIMARY_COLOR;
        c.operand[0] = alpha ? GL_SRC_ALPHA : GL_SRC_COLOR;
        c.operand[1] = alpha ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE_MINUS_SRC_COLOR;
    };
    switch (op) {
        case kTopSelectArg1:
        case kTopSelectArg2: {
            const Arg& a = op == kTopSelectArg1 ? a1 : a2;
            if (a.white) {
                white();
            } else {
                c.mode = GL_REPLACE;
                take(0, a);
            }
            break;
        }
        case kTopModulate:
        case kTopModulate2x:
        case kTopModulate4x:
            // The scale applies after the operation, and the result is clamped to one: 0.5 times
            // 0.5 gives 0.25, then 0.5 with 2x and 1.0 with 4x. It is set ahead of the white cases
            // so that they keep it: white times 0.4 with 2x is 0.8.
            c.scale = op == kTopModulate ? 1.0f : op == kTopModulate2x ? 2.0f : 4.0f;
            if (a1.white || a2.white) {
                // White times x is x.
                const Arg& other = a1.white ? a2 : a1;
                if (other.white) {
                    white();
                } else {
                    c.mode = GL_REPLACE;
                    take(0, other);
                }
            } else {
                c.mode = GL_MODULATE;
                take(0, a1);
                take(1, a2);
            }
            break;
        case kTopAdd:
        case kTopAddSigned:
        case kTopSubtract:
            // One plus anything clamps to one, so the other argument need not be read.
            if ((a1.white || a2.white) && op == kTopAdd) {
                white();
                break;
            }
            // The signed add takes off a half: 0.75 + 0.5 - 0.5 is 0.75. Subtraction is the first
            // argument minus the second, so the order of the two takes matters.
            c.mode = op == kTopAdd ? GL_ADD : op == kTopAddSigned ? GL_ADD_SIGNED : GL_SUBTRACT;
            take(0, a1);
            take(1, a2);
            break;
        case kTopBlendDiffuseAlpha:
        case kTopBlendTextureAlpha:
        case kTopBlendFactorAlpha:
        case kTopBlendCurrentAlpha:
            // Computes first * third + second * (1 - third), with the blending alpha as third. An
            // alpha of 0.25 between 0.8 and 0.4 gives 0.2 + 0.3 = 0.5.
            c.mode = GL_INTERPOLATE;
            take(0, a1);
            take(1, a2);
            c.source[2] = op == kTopBlendDiffuseAlpha   ? GL_PRIMARY_COLOR
                          : op == kTopBlendTextureAlpha ? GL_TEXTURE
                          : op == kTopBlendFactorAlpha  ? GL_CONSTANT
                          : unit == 0                   ? GL_PRIMARY_COLOR
                                                        : GL_PREVIOUS;
            // The weight is an alpha on the colour side too, hence an alpha operand whichever side
            // is built.
            c.operand[2] = opAlpha;
            break;
        default:
            // Disabled alpha under an enabled colour, and operations this
            // layer never sets: the value passes through.
            c.mode = GL_REPLACE;
            c.source[0] = unit == 0 ? GL_PRIMARY_COLOR : GL_PREVIOUS;
            c.operand[0] = alpha ? GL_SRC_ALPHA : GL_SRC_COLOR;
            break;
    }
    return c;
}

// Writes to whichever unit is active, so BindStageTexture must have selected it first. Every
// setting is written on each call, so nothing from an earlier draw lingers in the unit.
void SetCombiner(const Combiner& c, bool alpha) {
    static const GLenum kSource[2][3] = {{GL_SRC0_RGB, GL_SRC1_RGB, GL_SRC2_RGB},
                                         {GL_SRC0_ALPHA, GL_SRC1_ALPHA, GL_SRC2_ALPHA}};
    static const GLenum kOperand[2][3] = {
        {GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB},
        {GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA}};
    int side = alpha ? 1 : 0;
    glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB, GLint(c.mode));
    for (int i = 0; i < 3; ++i) {
        glTexEnvi(GL_TEXTURE_ENV, kSource[side][i], GLint(c.source[i]));
        // Colour operands do turn up on the alpha side: the defaults of slots that MapOp left
        // alone are colour operands.
        GLenum operand = c.operand[i];
        // Alpha takes alpha operands only.
        if (alpha && operand == GL_SRC_COLOR) operand = GL_SRC_ALPHA;
        if (alpha && operand == GL_ONE_MINUS_SRC_COLOR) operand = GL_ONE_MINUS_SRC_ALPHA;
        glTexEnvi(GL_TEXTURE_ENV, kOperand[side][i], GLint(operand));
    }
    glTexEnvf(GL_TEXTURE_ENV, alpha ? GL_ALPHA_SCALE : GL_RGB_SCALE, c.scale);
}

void BindStageTexture(GlCore& core, int unit, int surface,
                      const std::array<uint32_t, kStageStateCount>& st) {
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    // Enabled even without a texture, because OpenGL skips the combiner of a unit whose texturing
    // is off. The white texture keeps the stage running, and modulating by it changes nothing.
    glEnable(GL_TEXTURE_2D);
    const StoredSurface* s = core.store.Find(surface);
    GLuint name = s && !s->lost && s->texture ? s->texture : core.white;
    glBindTexture(GL_TEXTURE_2D, name);
    // Direct3D keeps filters and addressing per stage, OpenGL in the texture object. They are
    // therefore set again at each bind, and a texture used by two stages takes the settings of the
    // later one.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                    st[kTssMagFilter] == kFilterLinear ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    st[kTssMinFilter] == kFilterLinear ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(Wrap(st[kTssAddress])));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(Wrap(st[kTssAddress])));
    // The combiner settings have no effect in any other environment mode.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
}

// Hands OpenGL a pointer, not a copy. There are two sets, so any index from 1 up reads set 1. The
// client unit is selected separately from the active texture unit.
void FeedCoords(int unit, const VertexArrays& arrays, uint32_t set) {
    glClientActiveTexture(GLenum(GL_TEXTURE0 + unit));
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, arrays.coords[set >= 1 ? 1 : 0].data());
}

}  // namespace

DeviceState DefaultDeviceState() {
    DeviceState s;
    // States not named below stay zero from the value initialisation; blending, alpha test and
    // colour key thus start off.
    auto& r = s.render;
    r[kRsZEnable] = 1;
    r[kRsZWriteEnable] = 1;
    r[kRsZFunc] = kCmpLessEqual;
    r[kRsSrcBlend] = kBlendOne;
    r[kRsDestBlend] = kBlendZero;
    r[kRsCullMode] = kCullCcw;
    r[kRsAlphaFunc] = kCmpAlways;
    r[kRsShadeMode] = kShadeGouraud;
    r[kRsTextureFactor] = 0xFFFFFFFF;
    r[kRsLighting] = 1;
    r[kRsDitherEnable] = 0;
    for (int i = 0; i < kMaxStages; ++i) {
        auto& st = s.stage[size_t(i)];
        // Only the first stage runs at first. The disabled second one ends the loop in
        // ApplyStages, whatever the later stages hold.
        st[kTssColorOp] = i == 0 ? kTopModulate : kTopDisable;
        st[kTssAlphaOp] = i == 0 ? kTopSelectArg1 : kTopDisable;
        st[kTssColorArg1] = st[kTssAlphaArg1] = kTaTexture;
        st[kTssColorArg2] = st[kTssAlphaArg2] = kTaCurrent;
        st[kTssTexCoordIndex] = uint32_t(i);
        st[kTssAddress] = kAddressWrap;
        st[kTssMagFilter] = st[kTssMinFilter] = kFilterPoint;
    }
    return s;
}

// vertexType must be in range and count positive; Draw checks both before calling. The output is
// resized to fit, so a used VertexArrays can be passed again.
void UnpackVertices(int vertexType, const void* vertices, int count, VertexArrays* out) {
    const auto* bytes = static_cast<const uint8_t*>(vertices);
    size_t n = size_t(count);
    out->position.resize(n * 3);
    out->color.resize(n * 4);
    // Zero-filled because vertices of type 0 carry no coordinates, while a stage may still feed
    // from these arrays.
    out->coords[0].assign(n * 2, 0.0f);
    out->coords[1].assign(n * 2, 0.0f);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* v = bytes + i * size_t(kVertexBytes[vertexType]);
        // Room for 40 bytes, the end of the second coordinate pair at floats 8 and 9. A longer
        // vertex type needs a larger buffer here.
        float f[10];
        std::memcpy(f, v, size_t(kVertexBytes[vertexType]));
        uint32_t diffuse;
        // The colour is copied as bits from offset 16, since reading it as a float would not give
        // the packed value.
        std::memcpy(&diffuse, v + 16, 4);
        out->position[i * 3] = f[0];
        out->position[i * 3 + 1] = f[1];
        out->position[i * 3 + 2] = f[2];
        // Repacks alpha-red-green-blue into the byte order OpenGL reads: 0x80FF4020 becomes FF,
        // 40, 20, 80.
        out->color[i * 4] = uint8_t(diffuse >> 16);
        out->color[i * 4 + 1] = uint8_t(diffuse >> 8);
        out->color[i * 4 + 2] = uint8_t(diffuse);
        out->color[i * 4 + 3] = uint8_t(diffuse >> 24);
        // Type 1 has its coordinates directly after the colour, which is float 4; the others have
        // one more four-byte field between.
        int first = vertexType == 1 ? 5 : 6;
        if (vertexType == 0) continue;
        out->coords[0][i * 2] = f[first];
        out->coords[0][i * 2 + 1] = f[first + 1];
        int second = vertexType == 2 ? 8 : first;
        out->coords[1][i * 2] = f[second];
        out->coords[1][i * 2 + 1] = f[second + 1];
    }
}

GLenum PrimitiveMode(int primitive) {
    switch (primitive) {
        case kPointList:
            return GL_POINTS;
        case kLineList:
            return GL_LINES;
        case kLineStrip:
            return GL_LINE_STRIP;
        case kTriangleList:
            return GL_TRIANGLES;
        case kTriangleStrip:
            return GL_TRIANGLE_STRIP;
        case kTriangleFan:
            return GL_TRIANGLE_FAN;
        default:
            return 0;
    }
}

// OpenGL takes a flat colour from the last vertex of a triangle by default. Turning 0, 1, 2 into
// 1, 2, 0 puts the first one there and, being a rotation, keeps the winding, so culling is
// unaffected.
void RotateForFlatShading(int primitive, int count, std::vector<uint16_t>* order) {
    if (primitive != kTriangleList) return;
    // A draw without indices gets the plain order 0, 1, 2 and so on, to have something to rotate.
    if (order->empty())
        for (int i = 0; i < count; ++i) order->push_back(uint16_t(i));
    // Whole triangles only: of 7 indices the first 6 are rotated and the last stays, which OpenGL
    // ignores in a triangle list.
    for (size_t t = 0; t + 2 < order->size(); t += 3) {
        uint16_t first = (*order)[t];
        (*order)[t] = (*order)[t + 1];
        (*order)[t + 1] = (*order)[t + 2];
        (*order)[t + 2] = first;
    }
}

void ApplyViewportClip(const Viewport& v, int width, int height) {
    glEnable(GL_SCISSOR_TEST);
    // No viewport has been set yet, so the whole target is open.
    if (v.width <= 0 || v.height <= 0) {
        glScissor(0, 0, width, height);
        return;
    }
    // Rows are stored top first, so the viewport's top is its lowest row.
    glScissor(v.x, v.y, v.width, v.height);
    glDepthRange(v.minZ, v.maxZ);
}

// Only the low 8 bits of the reference count: 0x80 and 0x180 both give 128 / 255, about 0.502.
void AlphaTestFor(uint32_t func, uint32_t ref, GLenum* glFunc, float* glRef) {
    *glFunc = Compare(func);
    *glRef = float(ref & 0xFF) / 255.0f;
}

// Each switch is set both ways, on or off, because the context outlives the draw and would
// otherwise carry over the last draw's state.
void ApplyRenderStates(const DeviceState& s) {
    const auto& r = s.render;
    if (r[kRsZEnable]) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(Compare(r[kRsZFunc]));
    } else {
        // With the depth test off OpenGL writes no depth either, whatever the mask below says.
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(r[kRsZWriteEnable] ? GL_TRUE : GL_FALSE);
    if (r[kRsAlphaBlendEnable]) {
        glEnable(GL_BLEND);
        glBlendFunc(BlendFactor(r[kRsSrcBlend]), BlendFactor(r[kRsDestBlend]));
    } else {
        glDisable(GL_BLEND);
    }
    if (r[kRsCullMode] == kCullNone) {
        glDisable(GL_CULL_FACE);
    } else {
        // Rows run top first, which mirrors Direct3D's y: a clockwise
        // triangle on screen is counter-clockwise here.
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glCullFace(r[kRsCullMode] == kCullCcw ? GL_BACK : GL_FRONT);
    }
    glShadeModel(r[kRsShadeMode] == kShadeFlat ? GL_FLAT : GL_SMOOTH);
    if (r[kRsDitherEnable])
        glEnable(GL_DITHER);
    else
        glDisable(GL_DITHER);
}

// Sets up units from 0 upwards: the programme's stages, then the key unit if needed, then
// everything above switched off. The alpha test comes last because the key may change it.
void ApplyStages(GlCore& core, const DeviceState& s, const VertexArrays& arrays) {
    const auto& r = s.render;
    uint32_t factor = r[kRsTextureFactor];
    // The factor is packed alpha first while OpenGL wants red first: 0x80FF0000 becomes 1, 0, 0,
    // 0.502.
    float tf[4] = {float((factor >> 16) & 0xFF) / 255.0f, float((factor >> 8) & 0xFF) / 255.0f,
                   float(factor & 0xFF) / 255.0f, float(factor >> 24) / 255.0f};
    int unit = 0;
    int keyed = 0;
    for (; unit < kMaxStages; ++unit) {
        const auto& st = s.stage[size_t(unit)];
        // As in Direct3D, the first disabled stage ends the chain; later stages are not looked at.
        if (st[kTssColorOp] == kTopDisable) break;
        int surface = s.texture[size_t(unit)];
        BindStageTexture(core, unit, surface, st);
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, tf);
        SetCombiner(MapOp(st[kTssColorOp], st[kTssColorArg1], st[kTssColorArg2], false, unit),
                    false);
        SetCombiner(MapOp(st[kTssAlphaOp], st[kTssAlphaArg1], st[kTssAlphaArg2], true, unit), true);
        FeedCoords(unit, arrays, st[kTssTexCoordIndex]);
        const StoredSurface* t = core.store.Find(surface);
        // Remembers the first keyed surface only, and only one whose format has no alpha bits of
        // its own.
        if (!keyed && t && t->keyOn && t->desc.format.alpha == 0) keyed = surface;
    }
    int programmeUnits = unit;
    bool alphaTest = r[kRsAlphaTestEnable] != 0;
    GLenum func = GL_ALWAYS;
    float ref = 0.0f;
    if (alphaTest) AlphaTestFor(r[kRsAlphaFunc], r[kRsAlphaRef], &func, &ref);
    if (r[kRsColorKeyEnable] && keyed) {
        // Keyed texels carry alpha 0: the key stage carries it into the
        // fragment and the alpha test drops them.
        int stageOfKey = 0;
        // If several stages use the surface, the last one wins. Its filter and addressing are what
        // the shared texture object already holds, so binding it again alters nothing for the
        // earlier units.
        for (int i = 0; i < programmeUnits; ++i)
            if (s.texture[size_t(i)] == keyed) stageOfKey = i;
        BindStageTexture(core, unit, keyed, s.stage[size_t(stageOfKey)]);
        // The default mode replaces, so the colour passes through this unit unchanged.
        Combiner rgb;
        rgb.source[0] = unit == 0 ? GL_PRIMARY_COLOR : GL_PREVIOUS;
        SetCombiner(rgb, false);
        Combiner a;
        // Multiplies the alpha so far by the texel's: 0.5 times 0 is 0 for a keyed texel, 0.5
        // times 1 stays 0.5.
        a.mode = GL_MODULATE;
        a.source[0] = unit == 0 ? GL_PRIMARY_COLOR : GL_PREVIOUS;
        a.source[1] = GL_TEXTURE;
        a.operand[0] = a.operand[1] = GL_SRC_ALPHA;
        SetCombiner(a, true);
        FeedCoords(unit, arrays, s.stage[size_t(stageOfKey)][kTssTexCoordIndex]);
        ++unit;
        // With no test, or a reference of 0, the test becomes "greater than 0", which alpha 0
        // fails. A positive reference keeps the programme's function; alpha 0 already fails its
        // greater and greater-or-equal forms.
        if (!alphaTest || ref <= 0.0f) {
            alphaTest = true;
            func = GL_GREATER;
            ref = 0.0f;
        }
    }
    // A unit left on by an earlier draw would still alter fragments. With two stages and a key,
    // units 0 to 2 are in use and the rest go off here.
    for (int u = unit; u < kUnitsUsed; ++u) {
        glActiveTexture(GLenum(GL_TEXTURE0 + u));
        glDisable(GL_TEXTURE_2D);
        glClientActiveTexture(GLenum(GL_TEXTURE0 + u));
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    // Code that binds a texture without selecting a unit should land on unit 0.
    glActiveTexture(GL_TEXTURE0);
    glClientActiveTexture(GL_TEXTURE0);
    if (alphaTest) {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(func, ref);
    } else {
        glDisable(GL_ALPHA_TEST);
    }
}

// Covers every unit this layer may use, not just those of the last draw, so the caller need not
// know how many were on.
void DisableArrays(GlCore&) {
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    for (int u = 0; u < kUnitsUsed; ++u) {
        glClientActiveTexture(GLenum(GL_TEXTURE0 + u));
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    glClientActiveTexture(GL_TEXTURE0);
}

}  // namespace vorn::d3d
