// Surface data: the reference-counted pixel holders behind graph parts. A
// record holds a software image (MemImg), a memory surface of the 2D path or
// a texture of the OpenGL path; several parts may share one record.
#pragma once

#include <cstdint>
#include <string_view>

#include "media/base/util.h"
#include "media/graphics/graph_flags.h"
#include "media/image/mem_img.h"

namespace vorn {

struct ColorFormat;

constexpr int kSurfaceDataTableSize = 65536;
// Surface sides are 16-bit.
constexpr int kSurfaceSideLimit = 65535;

// Whether a surface may have these sides (1 to kSurfaceSideLimit). A side
// beyond the limit leaves the refusal that names it for the report: "a
// 70000 x 16 PNG picture, wider or taller than ...".
bool SurfaceSidesFit(int width, int height);

// While one lives (on this thread), the surfaces made hold a picture read
// from a file of the format ("PNG"), and a refusal names the format.
class SurfacesForPicture {
  public:
    explicit SurfacesForPicture(std::string_view format);
    ~SurfacesForPicture();
    SurfacesForPicture(const SurfacesForPicture&) = delete;
    SurfacesForPicture& operator=(const SurfacesForPicture&) = delete;

  private:
    std::string_view outer_;
};

// Software-image format indices of surface data.
enum : int {
    kSurfaceFormatStandard = 9,
    kSurfaceFormatSoft16 = 10,
    kSurfaceFormatSoft16Alpha = 11,
    kSurfaceFormatSoft32 = 12,
    kSurfaceFormatSoft32Alpha = 13,
};

struct SurfaceData {
    int Check = 0;
    int* LostFlag = nullptr;  // set to 1 when the record is deleted
    GraphCreateFlags Flags;
    int SoftImageFlag = 0;  // pixels are a MemImg
    int FormatIndex = 0;
    int SurfaceId = 0;  // the device's surface, 0 when none
    MemImg SoftImage{};
    uint32_t KeyColor = 0;  // 0x00RRGGBB
    uint16_t Width = 0, Height = 0;
    int RefCount = 0;
    int LockPitch = 0;
    uint8_t* LockBase = nullptr;  // top-left pixel while locked
    int LockCount = 0;

    SurfaceData() = default;
    SurfaceData(const SurfaceData&) = delete;  // the MemImg points into itself
    SurfaceData& operator=(const SurfaceData&) = delete;
    ~SurfaceData();
};

// Handle, or -1 (logged) when the table is full, the sides do not fit
// (SurfaceSidesFit) or the pixel holder cannot be made.
int AddSurfaceData(int refCount, int width, int height, uint32_t keyColor,
                   const GraphCreateFlags& flags);
int DeleteSurfaceData(int handle);
SurfaceData* GetSurfaceData(int handle);
int AddSurfaceDataRef(int handle);
int ReleaseSurfaceDataRef(int handle);
int CreateSurfaceDataSurface(int handle);
int ReleaseSurfaceDataSurface(int handle);
int SetSurfaceColorKey(int handle);
// -1 when the surface had been lost and was restored (refill it), else 0;
// -1 for a bad handle.
int RestoreLostSurface(int handle);
// rect NULL: the whole surface; a rectangle must lie inside it. 0 locked,
// -2 nested (pointer for this lock's rectangle), -1 failure.
int LockSurfaceData(int handle, int* pitch, uint8_t** pixels, int writeOnly, const Rect* rect,
                    const ColorFormat** format);
int UnlockSurfaceData(int handle, const Rect* rect);
int FillSurfaceData(int handle, int red, int green, int blue, int alpha);
// Sets the int to 0 now and to 1 when the record goes. 0 or -1.
int SetSurfaceDataLostFlag(int handle, int* flag);

int GetSurfaceDataNum();
// Empties the table (library start-up and end).
void ResetSurfaceDataTable();
// For the counter-wrap tests.
void SetSurfaceDataNextCheck(int check);

}  // namespace vorn
