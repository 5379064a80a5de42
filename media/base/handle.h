// Handles of media objects and the doubly linked handle lists.
#pragma once

#include <cstdint>

namespace vorn {

enum HandleType : int {
    kHandleGraph = 1,
    kHandleSound = 2,
    kHandleMovie = 3,
    kHandleFont = 4,
    kHandleSurface2D = 5,
    kHandleSurface3D = 6,
    kHandleSurfaceData = 7,
    kHandleMask = 8,
    kHandleNetwork = 9,
    kHandleKeyInput = 10,
    kHandleMidi = 11,
};

constexpr int kHandleCheckMask = 0x7FF;

// (type << 27) | (check << 16) | slot, bit 31 clear.
constexpr int MakeHandle(int type, int check, int slot) {
    return int((uint32_t(type & 0xF) << 27) | (uint32_t(check & kHandleCheckMask) << 16) |
               uint32_t(slot & 0xFFFF));
}
constexpr int HandleTypeOf(int handle) { return (handle >> 27) & 0xF; }
constexpr int HandleCheckOf(int handle) { return (handle >> 16) & kHandleCheckMask; }
constexpr int HandleSlotOf(int handle) { return handle & 0xFFFF; }
// The next value of a table's 11-bit check counter.
constexpr int NextHandleCheck(int check) { return (check + 1) & kHandleCheckMask; }

// The shape test every table makes before looking at the slot's object:
// not negative, the right type and a slot inside the table.
constexpr bool HandleShapeValid(int handle, int type, int tableSize) {
    return handle >= 0 && HandleTypeOf(handle) == type && HandleSlotOf(handle) < tableSize;
}

struct HandleListNode {
    int id = -1;
    void* data = nullptr;
    HandleListNode* prev = nullptr;
    HandleListNode* next = nullptr;
};

int HandleListInit(HandleListNode* head, HandleListNode* tail);
// Links the node right after the head: the newest node comes first.
int HandleListInsert(HandleListNode* head, HandleListNode* node, int id, void* data);
int HandleListUnlink(HandleListNode* node);

}  // namespace vorn
