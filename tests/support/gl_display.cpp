/*
 * Finds the loaded OpenGL driver libraries by parts of their file names and marks them to stay
 * loaded until the process ends. Libraries not yet loaded are not found.
 */
#include "tests/support/gl_display.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>
#include <vector>

namespace vorn::test {

void KeepGlDriversLoaded() {
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            const char* n = info->dlpi_name;
            if (n && (std::strstr(n, "_dri.so") || std::strstr(n, "libGLX_mesa") ||
                      std::strstr(n, "libgallium") || std::strstr(n, "libglapi")))
                static_cast<std::vector<std::string>*>(data)->push_back(n);
            // Zero lets the walk go on to the next library.
            return 0;
        },
        &names);
    // RTLD_NOLOAD only marks what is loaded; the handle is never closed.
    for (const auto& n : names) dlopen(n.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace vorn::test
