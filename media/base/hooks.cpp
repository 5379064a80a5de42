#include "media/base/hooks.h"

namespace vorn {

LibraryHooks& Hooks() {
    static LibraryHooks* hooks = new LibraryHooks;
    return *hooks;
}

}  // namespace vorn
