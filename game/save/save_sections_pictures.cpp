// The picture record of a save. The saved fields map onto a picture so:
//  - colour-change flag: the mark of a fade-out that changes colour (erasing);
//  - load-failure flag: the picture's removal mark, which a failed image
//    load sets and a show clears (remove);
//  - blend value: the blend target; the scroll link is its own field;
//  - image-division flag: a window picture, loaded as 3 x 3 cells, whose
//    division values are its width and height (columns, rows); an image
//    picture keeps the division its image was cut with;
//  - property 5: the opacity target (the value shows pass after the pattern);
//  - the 18 effect values: the colour change (target, start, total,
//    remaining), the offset (target x, start x, target y, start y, total,
//    remaining) and the zoom about a point (target x, start x, target y,
//    start y, total, remaining, target zoom, start zoom). Flash and shake are
//    short-lived and not kept.
// Start values of a running change are not kept: a loaded picture stands at
// its targets, so a change under way ends where it was going.
#include <algorithm>

#include "game/presentation/picture_image.h"
#include "game/save/save_section_io.h"
#include "game/save/save_sections.h"

namespace vorn {
namespace {

using save_io::In;
using save_io::Out;

template <typename Io, typename P>
void VisitEffects(Io& io, P& p) {
    for (auto* v : {&p.colourChange.target, &p.colourChange.start, &p.colourChange.total,
                       &p.colourChange.remaining, &p.offset.targetX, &p.offset.startX, &p.offset.targetY,
                       &p.offset.startY, &p.offset.total, &p.offset.remaining, &p.zoomAbout.targetX,
                       &p.zoomAbout.startX, &p.zoomAbout.targetY, &p.zoomAbout.startY, &p.zoomAbout.total,
                       &p.zoomAbout.remaining, &p.zoomAbout.targetZoom, &p.zoomAbout.startZoom})
        io.I32(*v);
}

// The division an image picture was cut with, from the image cache; the
// stored columns and rows when the image is not (or no longer) cached.
std::pair<int32_t, int32_t> Division(const Picture& p) {
    if (p.windowFlag || p.stringFlag) return {p.columns, p.rows};
    for (const PictureImageEntry& e : ThePictureImageCache().entries)
        if (e.fileName == p.fileName && !p.cells.empty() && e.cells == p.cells)
            return {e.requestedColumns, e.requestedRows};
    return {p.columns, p.rows};
}

std::string SavedText(const Picture& p) {
    if (!p.stringFlag) return p.fileName;
    return p.textBox.pendingText.empty() ? p.textBox.takenText : p.textBox.pendingText;
}

void Reload(Picture& p) {
    if (p.stringFlag) {
        // Shown whole at once: the typewriter ran before the save.
        p.textBox.showAll = true;
        return;
    }
    if (p.fileName.empty()) return;
    const int32_t columns = p.columns, rows = p.rows;
    const bool loaded = p.windowFlag ? PictureControl(p, p.fileName, 3, 3)
                                     : PictureControl(p, p.fileName, std::max(columns, 1), std::max(rows, 1));
    p.columns = columns;
    p.rows = rows;
    p.releaseName = p.fileName;
    if (!loaded) p.remove = 1;
}

}  // namespace

void WritePicture(RecordWriter& writer, const Picture& p) {
    Out io{writer};
    io.I32(p.number);
    io.U8(p.erasing);
    io.U8(p.remove);
    // The blend values the picture command sets fit; any other is refused.
    if (p.targetBlend < INT16_MIN || p.targetBlend > INT16_MAX) writer.Refuse();
    io.I16(static_cast<int16_t>(p.targetBlend));
    io.U8(p.stringFlag);
    io.U8(p.windowFlag);
    io.Str16(SavedText(p));
    io.I32(p.targetX);
    io.I32(p.targetY);
    const auto [columns, rows] = Division(p);
    io.I32(columns);
    io.I32(rows);
    io.I32(p.targetPattern);
    io.I32(p.targetOpacity);
    io.I32(p.anchor);
    io.I32(p.remainingFrames);
    io.I32(p.totalFrames);
    io.I32(p.targetZoomX);
    io.I32(p.targetZoomY);
    io.I32(p.targetAngle);
    for (int32_t v : p.targetColour) io.I32(v);
    for (int32_t v : p.startColour) io.I32(v);
    VisitEffects(io, p);
    io.U8(p.scrollLinked);
}

void WritePictureList(RecordWriter& writer, const PictureList& list) {
    writer.WriteCount<int16_t>(list.pictures.size());
    for (const Picture& p : list.pictures) WritePicture(writer, p);
}

bool ReadPicture(SaveStreamCursor& cursor, Picture& p, bool reloadImage) {
    In io{cursor};
    io.I32(p.number);
    io.U8(p.erasing);
    io.U8(p.remove);
    int16_t blend = 0;
    io.I16(blend);
    p.targetBlend = p.startBlend = blend;
    io.U8(p.stringFlag);
    io.U8(p.windowFlag);
    std::string text;
    io.Str16(text);
    if (p.stringFlag)
        p.textBox.pendingText = text;
    else
        p.fileName = p.releaseName = text;
    io.I32(p.targetX);
    io.I32(p.targetY);
    io.I32(p.columns);
    io.I32(p.rows);
    io.I32(p.targetPattern);
    io.I32(p.targetOpacity);
    int32_t anchor = 0;
    io.I32(anchor);
    p.anchor = p.previousAnchor = static_cast<int16_t>(anchor);
    io.I32(p.remainingFrames);
    io.I32(p.totalFrames);
    io.I32(p.targetZoomX);
    io.I32(p.targetZoomY);
    io.I32(p.targetAngle);
    for (int32_t& v : p.targetColour) io.I32(v);
    for (int32_t& v : p.startColour) io.I32(v);
    if (io.Has(105)) VisitEffects(io, p);
    if (io.Has(107)) io.U8(p.scrollLinked);
    if (!io.Ok()) return false;
    p.startX = p.targetX;
    p.startY = p.targetY;
    p.startPattern = p.targetPattern;
    p.startOpacity = p.targetOpacity;
    p.startZoomX = p.targetZoomX;
    p.startZoomY = p.targetZoomY;
    p.startAngle = p.targetAngle;
    p.hidden = 0;
    if (reloadImage) Reload(p);
    return true;
}

bool ReadPictureList(SaveStreamCursor& cursor, PictureList& list, bool reloadImages) {
    int16_t n = 0;
    if (!cursor.ReadInt16(n)) return false;
    list.pictures.clear();
    if (n < 0) return true;
    // A picture record holds at least 84 bytes.
    if (!cursor.FitsCount(n, 84)) return false;
    list.pictures.resize(static_cast<size_t>(n));
    for (Picture& p : list.pictures)
        if (!ReadPicture(cursor, p, reloadImages)) return false;
    // Kept sorted by number, one picture per number, as the list promises.
    std::stable_sort(list.pictures.begin(), list.pictures.end(),
                     [](const Picture& a, const Picture& b) { return a.number < b.number; });
    list.pictures.erase(std::unique(list.pictures.begin(), list.pictures.end(),
                                    [](const Picture& a, const Picture& b) { return a.number == b.number; }),
                        list.pictures.end());
    return true;
}

}  // namespace vorn
