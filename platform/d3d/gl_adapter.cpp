/*
 * Keeps each surface as raw pixels in memory and as an OpenGL texture, and moves pixels across
 * when one side falls behind; render targets also get a depth buffer and a framebuffer. CPU
 * changes go up through Upload. A clear done on the GPU sets gpuNewer, and SyncDown fetches the
 * picture once the raw pixels are needed. Open must succeed before surfaces can be made, and
 * operations that call OpenGL first make the core's context current. Close and LoseDevice both
 * destroy the OpenGL objects, but only LoseDevice leaves the surfaces in place for Restore.
 */
#include "platform/d3d/gl_adapter.h"

#include <SDL.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/d3d/gl_core.h"
#include "platform/window/sdl_video.h"

namespace vorn::d3d {

std::unique_ptr<Device> MakeGlDevice(std::shared_ptr<GlCore> core, int target);

// With near 0 and far -1, glOrtho turns z into 2z - 1, so depth 0 lands on the near end of
// OpenGL's clip range and 1 on the far end. The modelview matrix is left selected and at identity,
// so vertex positions pass through it unchanged.
void LoadTargetProjection(int width, int height) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // x = -0.5 is the left edge of pixel 0, so integer positions are pixel
    // centres; y grows with the row index, row 0 stored first. Z 0 to 1 as
    // Direct3D's depth range.
    glOrtho(-0.5, width - 0.5, -0.5, height - 0.5, 0.0, -1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Close sets the context to null while a device may still share this core; the null test then
// makes the call return false instead of handing SDL a deleted context.
bool GlCore::MakeCurrent() {
    return context && SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(context)) == 0;
}

// Builds the OpenGL side of a surface from its description and its raw pixels, both for a new
// surface and for one being restored. The context must already be current.
bool GlCore::CreateObjects(StoredSurface& s) {
    glGenTextures(1, &s.texture);
    glBindTexture(GL_TEXTURE_2D, s.texture);
    // OpenGL's default minifying filter expects mipmaps. Only level 0 exists here, so with the
    // default the texture would count as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, s.desc.width, s.desc.height, 0, GL_BGRA,
                 GL_UNSIGNED_BYTE, nullptr);
    if (s.desc.renderTarget) {
        glGenRenderbuffers(1, &s.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, s.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, s.desc.width, s.desc.height);
        glGenFramebuffers(1, &s.framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.texture, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, s.depth);
        bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (complete) {
            // glClear obeys the scissor box, so a test left on would confine the depth clear to
            // that rectangle.
            glDisable(GL_SCISSOR_TEST);
            glClearDepth(1.0);
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete) {
            DeleteObjects(s);
            return false;
        }
    }
    Upload(s, {0, 0, s.desc.width, s.desc.height});
    s.gpuNewer = false;
    return glGetError() == GL_NO_ERROR;
}

// Names are zeroed after deletion, so a second call does nothing. That matters for a lost surface,
// which LoseDevice has already emptied when ReleaseSurface or Close comes to it. Upload and
// SyncDown also take a zero name as the sign to return early.
void GlCore::DeleteObjects(StoredSurface& s) {
    if (s.framebuffer) glDeleteFramebuffers(1, &s.framebuffer);
    if (s.depth) glDeleteRenderbuffers(1, &s.depth);
    if (s.texture) glDeleteTextures(1, &s.texture);
    s.framebuffer = s.depth = s.texture = 0;
}

// Brings the raw pixels up to date with the framebuffer and costs nothing when they already are.
// Row 0 is stored first on both sides, so rows are copied in order without turning the picture
// over. Converting to a 16-bit format rounds each channel to the bits it has.
void GlCore::SyncDown(StoredSurface& s) {
    if (!s.gpuNewer || !s.framebuffer) return;
    s.gpuNewer = false;
    ++readBacks;
    std::vector<uint32_t> argb(size_t(s.desc.width) * size_t(s.desc.height));
    glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, s.desc.width, s.desc.height, GL_BGRA, GL_UNSIGNED_BYTE, argb.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    size_t i = 0;
    for (int y = 0; y < s.desc.height; ++y) {
        uint8_t* row = s.pixels.data() + size_t(y) * size_t(s.pitch);
        for (int x = 0; x < s.desc.width; ++x)
            WritePixel(row + x * s.bytes, s.bytes, ArgbToPixel(s.desc.format, argb[i++]));
    }
}

// Converts the rectangle to ARGB and sends only that part: {8, 4, 24, 12} makes 16 * 8 = 128
// texels. It does not look at gpuNewer, so a caller whose surface was drawn into must run SyncDown
// first, or old raw pixels replace the drawn ones. On a lost surface it does nothing, and Restore
// sends the pixels later.
void GlCore::Upload(StoredSurface& s, const Rect& r) {
    if (!s.texture) return;
    std::vector<uint32_t> argb(size_t(r.Width()) * size_t(r.Height()));
    size_t i = 0;
    bool opaque = s.desc.format.alpha == 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            uint32_t v = SurfaceStore::TexelArgb(s, x, y);
            // A target without alpha keeps alpha at one, as its pixels read.
            if (opaque && s.desc.renderTarget) v |= 0xFF000000;
            argb[i++] = v;
        }
    glBindTexture(GL_TEXTURE_2D, s.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, r.left, r.top, r.Width(), r.Height(), GL_BGRA,
                    GL_UNSIGNED_BYTE, argb.data());
}

namespace {

// Checks ids, rectangles and surface state, then leaves the work to the shared core and its store.
// core_ is null until Open has fully succeeded and again after Close, so surface calls made
// outside that span fail without reaching OpenGL.
class GlAdapterImpl : public Adapter {
  public:
    bool Open(void* window) override;
    void Close() override;
    bool IsOpen() override { return core_ != nullptr; }

    std::vector<DeviceDesc> EnumDevices() override {
        // Fixed answers, so that every machine sets the graphics layer up
        // alike: a hardware T&L device without texture size rules. A
        // software rasteriser is what it is, a software device, which the
        // graphics layer does not take: drawing on the CPU in its own
        // renderer is many times faster than through a rasteriser's
        // OpenGL, and presenting a memory surface costs no read-back.
        DeviceDesc d;
        // Before Open there is no renderer to judge, so the answer is the hardware kind.
        d.kind = core_ && core_->softwareRasteriser && !SoftwareRasteriserAccepted()
                     ? kDeviceRgb
                     : kDeviceTnLHal;
        d.maxTextureWidth = d.maxTextureHeight = maxTexture_;
        d.maxBlendStages = kMaxStages;
        d.maxSimultaneousTextures = kMaxStages;
        return {d};
    }
    std::vector<PixelFormat> EnumZBufferFormats() override {
        // The same depth that CreateObjects allocates for every render target.
        return {PixelFormat{kPfZBuffer, 0, 16, 0, 0, 0, 0}};
    }
    std::vector<PixelFormat> EnumTextureFormats() override {
        return {
            PixelFormat{kPfRgb, 0, 16, 0xF800, 0x07E0, 0x001F, 0},
            PixelFormat{kPfRgb, 0, 16, 0x7C00, 0x03E0, 0x001F, 0},
            PixelFormat{kPfRgb, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0},
            PixelFormat{kPfRgb | kPfAlphaPixels, 0, 16, 0x0F00, 0x00F0, 0x000F, 0xF000},
            PixelFormat{kPfRgb | kPfAlphaPixels, 0, 16, 0x7C00, 0x03E0, 0x001F, 0x8000},
            PixelFormat{kPfRgb | kPfAlphaPixels, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
        };
    }

    int CreateSurface(const SurfaceDesc& desc) override {
        if (!Ready()) return 0;
        int id = core_->store.Create(desc);
        StoredSurface* s = core_->store.Find(id);
        if (!s) return 0;
        // The store entry comes first because CreateObjects uploads from its pixels. If that fails
        // the entry is erased again, so the caller gets 0 and no id stays behind.
        if (!core_->CreateObjects(*s)) {
            core_->store.Erase(id);
            return 0;
        }
        return id;
    }
    void ReleaseSurface(int id) override {
        StoredSurface* s = Find(id);
        if (!s) return;
        // OpenGL names can be deleted only with the context current, but the store entry goes
        // either way.
        if (Ready()) core_->DeleteObjects(*s);
        core_->store.Erase(id);
    }
    const SurfaceDesc* Describe(int id) override {
        StoredSurface* s = Find(id);
        return s ? &s->desc : nullptr;
    }
    int Lock(int id, uint8_t** pixels, int* pitch) override {
        StoredSurface* s = Find(id);
        // A surface can be locked once at a time; a second Lock returns -1 and leaves the caller's
        // pointers untouched.
        if (!s || s->lost || s->locked || !pixels || !pitch || !Ready()) return -1;
        core_->SyncDown(*s);
        s->locked = true;
        *pixels = s->pixels.data();
        *pitch = s->pitch;
        return 0;
    }
    int LockToReplace(int id, uint8_t** pixels, int* pitch) override {
        StoredSurface* s = Find(id);
        // With the flag cleared, the SyncDown inside Lock has nothing to fetch. A surface already
        // locked keeps its flag, as Lock is about to refuse it.
        if (s && !s->locked) s->gpuNewer = false;
        return Lock(id, pixels, pitch);
    }
    int Unlock(int id, const Rect* changed) override {
        StoredSurface* s = Find(id);
        if (!s || !s->locked || !Ready()) return -1;
        s->locked = false;
        Rect r = changed ? *changed : Whole(*s);
        // A rectangle that is empty or reaches outside widens the upload to the whole surface
        // instead of failing, because the raw pixels may have been changed anywhere during the
        // lock.
        if (!RectInside(r, s->desc.width, s->desc.height)) r = Whole(*s);
        core_->Upload(*s, r);
        return 0;
    }
    int SetColorKey(int id, bool enabled, uint32_t key) override {
        StoredSurface* s = Find(id);
        if (!s || !Ready()) return -1;
        // The whole surface is sent up again below, so a drawn picture must be fetched first or
        // that upload would overwrite it with older pixels.
        core_->SyncDown(*s);
        s->keyOn = enabled;
        s->key = key;
        core_->Upload(*s, Whole(*s));
        return 0;
    }
    int Fill(int id, const Rect* rect, uint32_t value) override {
        StoredSurface* s = Find(id);
        if (!s || s->lost || !Ready()) return -1;
        Rect r = rect ? *rect : Whole(*s);
        if (!RectInside(r, s->desc.width, s->desc.height)) return -1;
        if (s->framebuffer) {
            // A target is cleared where it is drawn: nothing read back,
            // nothing sent up.
            uint32_t argb = PixelToArgb(s->desc.format, value);
            if (s->desc.format.alpha == 0) argb |= 0xFF000000;
            glBindFramebuffer(GL_FRAMEBUFFER, s->framebuffer);
            glEnable(GL_SCISSOR_TEST);
            glScissor(r.left, r.top, r.Width(), r.Height());  // rows are stored top first
            // For a 5-6-5 target, the raw value 0xF800 becomes 0xFFFF0000 and clears to red 1,
            // green 0, blue 0, alpha 1.
            glClearColor(float(argb >> 16 & 0xFF) / 255.0f, float(argb >> 8 & 0xFF) / 255.0f,
                         float(argb & 0xFF) / 255.0f, float(argb >> 24) / 255.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            glDisable(GL_SCISSOR_TEST);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            // The raw pixels are out of date from here on; the next Lock, Copy or ReadBack fetches
            // the picture.
            s->gpuNewer = true;
            return glGetError() == GL_NO_ERROR ? 0 : -1;
        }
        core_->SyncDown(*s);
        SurfaceStore::FillRect(*s, r, value);
        core_->Upload(*s, r);
        return 0;
    }
    int Copy(int source, const Rect& rect, int dest, int x, int y) override {
        StoredSurface* src = Find(source);
        StoredSurface* dst = Find(dest);
        if (!src || !dst || src->lost || dst->lost || !Ready()) return -1;
        // The target rectangle takes its size from the source, so nothing is scaled. A copy that
        // would cross an edge of either surface is refused whole, not clipped.
        Rect to{x, y, x + rect.Width(), y + rect.Height()};
        if (!RectInside(rect, src->desc.width, src->desc.height) ||
            !RectInside(to, dst->desc.width, dst->desc.height))
            return -1;
        // The copy works on raw pixels, so without this a source drawn on the GPU would hand over
        // its older contents.
        core_->SyncDown(*src);
        core_->SyncDown(*dst);
        SurfaceStore::CopyRect(*src, rect, *dst, x, y);
        core_->Upload(*dst, to);
        return 0;
    }
    int ReadBack(int id, const Rect& rect, uint32_t* argb) override {
        StoredSurface* s = Find(id);
        if (!s || !argb || !Ready() || !RectInside(rect, s->desc.width, s->desc.height)) return -1;
        core_->SyncDown(*s);
        SurfaceStore::ReadRect(*s, rect, argb);
        return 0;
    }
    bool IsLost(int id) override {
        StoredSurface* s = Find(id);
        return s && s->lost;
    }
    int Restore(int id) override {
        StoredSurface* s = Find(id);
        if (!s || !Ready()) return -1;
        if (!s->lost) return 0;
        // Drawn pixels went with the device; texture pixels live on here.
        if (s->desc.renderTarget) std::memset(s->pixels.data(), 0, s->pixels.size());
        // On failure the surface stays marked lost, so Restore can be tried again.
        if (!core_->CreateObjects(*s)) return -1;
        s->lost = false;
        return 0;
    }
    void LoseDevice() override {
        if (!Ready()) return;
        // Raised here and in Close, the two places where the OpenGL objects of all surfaces are
        // destroyed.
        ++core_->generation;
        for (auto& [id, s] : core_->store.All()) {
            core_->DeleteObjects(s);
            // The drawn picture went with its framebuffer, so there is nothing left to read back.
            // The raw pixels stay, and Restore rebuilds textures from them.
            s.gpuNewer = false;
            s.lost = true;
        }
    }
    std::unique_ptr<Device> CreateDevice(DeviceKind, int target) override {
        StoredSurface* s = Find(target);
        if (!s || s->lost || !s->desc.renderTarget || !Ready()) return nullptr;
        // The device shares ownership of the core, so the core outlives Close for as long as the
        // device holds it. The requested kind makes no difference.
        return MakeGlDevice(core_, target);
    }
    int Present(int id, const Rect* dest) override {
        StoredSurface* s = Find(id);
        // Opened without a window, the adapter has none to show anything in.
        if (!s || s->lost || !s->framebuffer || !Ready() || core_->ownWindow) return -1;
        int w = 0, h = 0;
        // The drawable size is in pixels and can be larger than the window size on a high-density
        // display.
        SDL_GL_GetDrawableSize(core_->window, &w, &h);
        Rect to = dest ? *dest : Rect{0, 0, w, h};
        if (to.Width() <= 0 || to.Height() <= 0) return -1;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // A scissor box left on would cut both the clear and the blit below.
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, w, h);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, s->framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // The one place the picture is turned over: the window's rows go
        // bottom up.
        glBlitFramebuffer(0, 0, s->desc.width, s->desc.height, to.left, h - to.top, to.right,
                          h - to.bottom, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        SDL_GL_SwapWindow(core_->window);
        return glGetError() == GL_NO_ERROR ? 0 : -1;
    }
    // The total runs on across reopening: after 12 read-backs and a Close it still answers 12, and
    // the next Open starts its core from 12.
    int64_t ReadBacks() override { return core_ ? core_->readBacks : readBacksBefore_; }

  private:
    static Rect Whole(const StoredSurface& s) { return {0, 0, s.desc.width, s.desc.height}; }
    // More than a test: it also makes the context current, which the OpenGL calls after it rely
    // on.
    bool Ready() { return core_ && core_->MakeCurrent(); }
    StoredSurface* Find(int id) { return core_ ? core_->store.Find(id) : nullptr; }

    std::shared_ptr<GlCore> core_;
    int maxTexture_ = 2048;
    int64_t readBacksBefore_ = 0;  // counted by cores already closed
};

bool HasExtension(const char* name) {
    const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!all) return false;
    std::string list = std::string(" ") + all + " ";
    // The spaces around both strings make only whole names match, so GL_EXT_texture is not found
    // inside GL_EXT_texture3D.
    return list.find(std::string(" ") + name + " ") != std::string::npos;
}

// Everything is built in a local core and moved to core_ only at the end, so a failed Open leaves
// the adapter closed. On an adapter already open it returns true without looking at the window
// passed in.
bool GlAdapterImpl::Open(void* window) {
    if (core_) return true;
    auto core = std::make_shared<GlCore>();
    // The video the window runs on, on its thread.
    if (!window::StartSdlVideo()) return false;
    // Destroys the window only if it was made here; one passed in stays with the caller.
    auto fail = [&]() {
        if (core->context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(core->context));
        if (core->ownWindow && core->window) SDL_DestroyWindow(core->window);
        return false;
    };
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    auto* given = static_cast<SDL_Window*>(window);
    // A window made without OpenGL support is treated like none: a hidden one takes its place, and
    // Present then returns -1.
    if (given && (SDL_GetWindowFlags(given) & SDL_WINDOW_OPENGL)) {
        core->window = given;
    } else {
        core->window = SDL_CreateWindow("", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        core->ownWindow = true;
        if (!core->window) return fail();
    }
    core->context = SDL_GL_CreateContext(core->window);
    if (!core->context || !core->MakeCurrent()) return fail();
    int major = 0, minor = 0;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // A version string starting 2.1 gives 21 and passes, while 1.5 gives 15 and is refused.
    // Framebuffer objects belong to OpenGL from 3.0 on; before that the extension has to be there.
    if (!version || std::sscanf(version, "%d.%d", &major, &minor) != 2 || major * 10 + minor < 21 ||
        !(major >= 3 || HasExtension("GL_ARB_framebuffer_object")))
        return fail();
    core->softwareRasteriser =
        IsSoftwareRasteriser(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    // The library paces its frames itself; a swap never waits for the display.
    SDL_GL_SetSwapInterval(0);
    core->readBacks = readBacksBefore_;
    // Direct3D takes a flat-shaded triangle's colour from its first vertex, OpenGL by default from
    // its last. The switch between them came with OpenGL 3.2 or this extension.
    core->firstVertexFlat = major * 10 + minor >= 32 || HasExtension("GL_EXT_provoking_vertex");
    if (core->firstVertexFlat) glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    GLint units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    core->textureUnits = units;
    // Four programme stages and the colour-key stage.
    if (units < kMaxStages + 1) return fail();
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // A limit of 16384 is reported as 2048, one of 1024 as 1024.
    maxTexture_ = maxSize >= 2048 ? 2048 : int(maxSize);
    glDisable(GL_DITHER);
    glGenTextures(1, &core->white);
    glBindTexture(GL_TEXTURE_2D, core->white);
    uint32_t white = 0xFFFFFFFF;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    if (glGetError() != GL_NO_ERROR) return fail();
    core_ = std::move(core);
    return true;
}

// OpenGL objects are deleted while the context still exists, then the context is released, deleted
// and followed by the window if it was made here. Context and window are nulled because a device
// may still hold the core; its MakeCurrent then fails cleanly, and the last reset drops only the
// adapter's own share.
void GlAdapterImpl::Close() {
    if (!core_) return;
    if (core_->MakeCurrent()) {
        for (auto& [id, s] : core_->store.All()) core_->DeleteObjects(s);
        glDeleteTextures(1, &core_->white);
    }
    core_->store.Clear();
    ++core_->generation;
    readBacksBefore_ = core_->readBacks;
    SDL_GL_MakeCurrent(core_->window, nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(core_->context));
    core_->context = nullptr;
    if (core_->ownWindow) SDL_DestroyWindow(core_->window);
    core_->window = nullptr;
    core_.reset();
}

}  // namespace

// One adapter serves the whole process, built on the first call; no window or context exists until
// Open.
Adapter& GlAdapter() {
    static GlAdapterImpl adapter;
    return adapter;
}

}  // namespace vorn::d3d
