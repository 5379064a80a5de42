// A character's section of the save data.
#include <algorithm>
#include <string>

#include "game/core/run_values.h"
#include "game/data/data_file.h"
#include "game/map/character.h"
#include "game/map/character_ground.h"
#include "game/map/saved_name.h"

namespace vorn {
namespace {

bool ReadRoute(SaveStreamCursor& cursor, MoveRoute& route) {
    if (ReadMoveRoute(cursor, route)) return true;
    // A damaged command count does not mark the reader by itself.
    cursor.MarkFailed();
    return false;
}

}  // namespace

// The order and widths here are the format: LoadCharacter reads the same fields in the same order,
// so a change to one needs the same change in the other. Fields that are not written, such as
// twoRow, stepSize, the shake and the trail, keep on loading whatever the object already holds.
void Character::SaveCharacter(RecordWriter& writer) const {
    writer.WriteInt32(id);
    writer.WriteInt32(x);
    writer.WriteInt32(y);
    writer.WriteInt32(heightOffset);
    writer.WriteUint8(erased);
    writer.WriteInt32(graphicId);
    WriteSavedName<int16_t>(writer, graphicFile);
    writer.WriteInt16(opacity);
    writer.WriteInt16(blendMode);
    writer.WriteInt16(facing);
    writer.WriteInt16(pattern);
    writer.WriteUint8(forcedRoute);
    writer.WriteUint8(passThrough);
    WriteMoveRoute(writer, route);
    WriteMoveRoute(writer, savedRoute);
    writer.WriteInt16(moveType);
    writer.WriteInt16(moveSpeed);
    writer.WriteInt16(moveFrequency);
    writer.WriteInt16(animationSpeed);
    writer.WriteInt16(routeIndex);
    writer.WriteInt16(savedRouteIndex);
    writer.WriteUint8(facingLock);
    writer.WriteUint8(aboveAll);
    writer.WriteUint8(turnedForEvent);
    // The count goes out as 32 bits and each value takes four bytes, which is the size
    // LoadCharacter checks the count against.
    writer.WriteCount<int32_t>(reservedValues.size());
    for (int32_t value : reservedValues) writer.WriteInt32(value);
}

size_t MinCharacterSectionBytes() {
    static const size_t bytes = [] {
        // Saving a default character and counting its bytes lets the bound follow SaveCharacter
        // when a field is added. The static keeps the result, so this runs once.
        RecordWriter writer;
        Character().SaveCharacter(writer);
        return writer.bytes().size();
    }();
    return bytes;
}

// Values are read straight into the object, so after a false return it holds a mix: the fields
// before the failure are new, the later ones old.
bool Character::LoadCharacter(SaveStreamCursor& cursor) {
    if (!cursor.ReadInt32(id) || !cursor.ReadInt32(x) || !cursor.ReadInt32(y) ||
        !cursor.ReadInt32(heightOffset) || !cursor.ReadUint8(erased))
        return false;
    // A loaded character stands on its cell.
    drawnX = WrapAdd(0, int32_t(int64_t(2) * TileSize * x));
    // The product is formed in 64 bits and then cut to 32, so an extreme coordinate from a save
    // wraps instead of overflowing.
    drawnY = WrapAdd(0, int32_t(int64_t(2) * TileSize * y));
    if (!cursor.ReadInt32(graphicId) || !ReadSavedName<int16_t>(cursor, graphicFile, 1)) return false;
    if (!cursor.ReadInt16(opacity) || !cursor.ReadInt16(blendMode) || !cursor.ReadInt16(facing) ||
        !cursor.ReadInt16(pattern) || !cursor.ReadUint8(forcedRoute) ||
        !cursor.ReadUint8(passThrough))
        return false;
    if (!ReadRoute(cursor, route) || !ReadRoute(cursor, savedRoute)) return false;
    if (!cursor.ReadInt16(moveType) || !cursor.ReadInt16(moveSpeed) ||
        !cursor.ReadInt16(moveFrequency) || !cursor.ReadInt16(animationSpeed) ||
        !cursor.ReadInt16(routeIndex) || !cursor.ReadInt16(savedRouteIndex) ||
        !cursor.ReadUint8(facingLock) || !cursor.ReadUint8(aboveAll) ||
        !cursor.ReadUint8(turnedForEvent))
        return false;
    int32_t count = 0;
    // This must come before the resize, so that a damaged count is turned down before memory is
    // taken for it. A negative one cast to size_t would ask for an enormous list.
    if (!cursor.ReadInt32(count) || !cursor.FitsCount(count, 4)) return false;
    reservedValues.resize(size_t(count));
    for (int32_t& value : reservedValues)
        if (!cursor.ReadInt32(value)) return false;
    return true;
}

}  // namespace vorn
