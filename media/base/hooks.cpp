/*
 * Keeps the single hook table for the life of the process and finds what is still empty in it.
 */
#include "media/base/hooks.h"

namespace vorn {

LibraryHooks& Hooks() {
    static LibraryHooks* hooks = new LibraryHooks;
    return *hooks;
}

const char* FirstEmptyLibrarySlot() {
    LibraryHooks& h = Hooks();
    // firstEmptyLink is itself a slot, so the table must prove full before it is called.
    if (const char* empty = FirstEmptySlot(h)) return empty;
    return h.firstEmptyLink();
}

}  // namespace vorn
