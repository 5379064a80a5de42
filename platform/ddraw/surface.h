// The memory surfaces that stand in for DirectDraw surfaces: a block of
// pixels in one of a few formats, locked by rectangle, copied with a source
// colour key, filled, flipped in a chain, and given a palette. A surface can
// be "lost" as on the original platform, but only a test sets that bit.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vorn::ddraw {

enum class PixelFormat : uint8_t {
    kR5G6B5,
    kX1R5G5B5,
    kX8R8G8B8,
    kA8R8G8B8,
    kA8,   // one byte a pixel: blend images
    kZ16,  // the depth buffer
};

struct PixelFormatInfo {
    int bytes;
    int bits;
    uint32_t redMask, greenMask, blueMask, alphaMask;
};
const PixelFormatInfo& FormatInfo(PixelFormat format);

// The outcome of every operation; kOk is the only success.
enum class Result {
    kOk,
    kInvalidParams,  // a size, format or argument that makes no sense
    kInvalidRect,    // a rectangle empty or reaching outside its surface
    kSurfaceLost,    // restore the surface first
    kLocked,         // a lock is held (or asked for twice)
    kNotLocked,
    kOutOfMemory,
    kWrongFormat,    // a copy between surfaces of different formats
    kWrongMode,      // an operation the cooperative level does not allow
    kUnsupported,
};
const char* ResultName(Result result);

// Right and bottom exclusive.
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

// Where a surface says it lives; only reported, the pixels are memory either way.
enum class Memory : uint8_t { kSystem, kVideo };

// 256 entries 0x00RRGGBB.
class Palette {
  public:
    explicit Palette(const uint32_t (&entries)[256]);
    void SetEntries(int first, const uint32_t* entries, int count);
    uint32_t Entry(int index) const { return entries_[index & 255]; }
    const uint32_t* Entries() const { return entries_; }

  private:
    uint32_t entries_[256];
};

struct LockedRect {
    uint8_t* pixels = nullptr;  // the rectangle's first pixel
    int pitch = 0;              // bytes from one row to the next
};

// Sides are 16-bit where the layers above keep them. A surface also holds
// at most kMaxSurfaceBytes, so that every offset into it fits an int, as
// the software renderer's views of a locked surface take them.
constexpr int kMaxSurfaceSide = 65535;
constexpr int64_t kMaxSurfaceBytes = INT32_MAX;
// Display modes stay within this on either side.
constexpr int kMaxDisplaySide = 16384;

// A second store of a surface's picture that another device draws into (the
// 3D device's render target): it brings its newer pixels in before the
// surface's are used, hears when the surface's pixels changed, and can show
// the picture in the window itself, without reading it back.
class SurfaceMirror {
  public:
    virtual ~SurfaceMirror() = default;
    virtual void Pull(uint8_t* pixels, int pitch, int width, int height, PixelFormat format) = 0;
    virtual void Changed() = 0;
    // Shows the surface's picture (the surface's newer pixels taken in
    // first); false when it cannot, and the surface's pixels must be shown.
    virtual bool Present() = 0;
    // The whole surface is being filled with a raw value of its format: the
    // mirror fills its picture alike, so that neither needs the other's.
    // False when it cannot; the fill then goes as any other write.
    virtual bool Fill(uint32_t value, PixelFormat format) = 0;
};

class Surface {
  public:
    // nullptr for a side outside 1..kMaxSurfaceSide, for more than
    // kMaxSurfaceBytes, or when the memory cannot be had.
    static std::unique_ptr<Surface> Create(int width, int height, PixelFormat format,
                                           Memory memory);
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Pitch() const { return pitch_; }
    PixelFormat Format() const { return format_; }
    Memory Location() const { return memory_; }

    // One lock at a time; rect nullptr locks the whole surface.
    Result Lock(const Rect* rect, LockedRect* out);
    Result Unlock();
    bool IsLocked() const { return locked_; }

    // Copies srcRect of source (nullptr: all of it) to (x, y); with
    // useSourceKey, source pixels equal to the source's colour key are left
    // out. Both surfaces must share the format; neither may be locked; the
    // rectangles must lie inside their surfaces. A surface may copy onto
    // itself (overlapping rectangles are handled).
    Result BltFast(int x, int y, const Surface& source, const Rect* srcRect, bool useSourceKey);
    // Stores the raw value into every pixel of rect (nullptr: all).
    Result Fill(const Rect* rect, uint32_t value);

    void SetColorKey(std::optional<uint32_t> key) { colorKey_ = key; }
    std::optional<uint32_t> ColorKey() const { return colorKey_; }

    void SetPalette(std::shared_ptr<Palette> palette) { palette_ = std::move(palette); }
    const std::shared_ptr<Palette>& GetPalette() const { return palette_; }

    // nullptr takes the mirror away.
    void SetMirror(std::shared_ptr<SurfaceMirror> mirror) { mirror_ = std::move(mirror); }
    const std::shared_ptr<SurfaceMirror>& Mirror() const { return mirror_; }

    bool IsLost() const { return lost_; }
    // Brings a lost surface back; its pixels are gone (zero).
    Result Restore();
    // Only tests lose surfaces: nothing on this platform takes video memory away.
    void TestSetLost() { lost_ = true; }

    // Read access to the pixels for presentation and tests; valid until the
    // surface is flipped or destroyed. The mirror is not asked.
    const uint8_t* Pixels() const { return pixels_.data(); }

  private:
    Surface(int width, int height, PixelFormat format, Memory memory);
    static int PitchFor(int width, PixelFormat format);
    bool Inside(const Rect& r) const;
    // The mirror's newer pixels brought in; the mirror told of a change.
    void PullMirror() const;
    void MirrorChanged() const;
    friend class FlipChain;

    int width_, height_, pitch_;
    PixelFormat format_;
    Memory memory_;
    bool locked_ = false;
    bool lost_ = false;
    std::optional<uint32_t> colorKey_;
    std::shared_ptr<Palette> palette_;
    std::shared_ptr<SurfaceMirror> mirror_;
    // Mutable: a copy source reads its mirror's newer pixels in first.
    mutable std::vector<uint8_t> pixels_;
};

// A front surface with one back buffer of the same size and format; a flip
// exchanges their pixels, so the back buffer's picture becomes the front.
class FlipChain {
  public:
    static std::unique_ptr<FlipChain> Create(int width, int height, PixelFormat format);
    Surface& Front() { return *front_; }
    Surface& Back() { return *back_; }
    // kLocked while either is locked; kSurfaceLost while either is lost.
    Result Flip();

  private:
    std::unique_ptr<Surface> front_, back_;
};

}  // namespace vorn::ddraw
