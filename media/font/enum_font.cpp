#include <cstring>
#include <set>
#include <string>

#include "media/font/font_data.h"

namespace vorn {

int EnumFontNameBody(char* buffer, int limit, int option) {
    if (option != 0 && option != 1) return 0;
    std::set<std::string> taken;
    int count = 0;
    for (const font::FaceInfo& face : font::Current().ListFaces()) {
        if (limit > 0 && count >= limit) break;
        // Names starting with '@' are the vertical-writing faces.
        if (face.name.empty() || face.name[0] == '@') continue;
        if (option == 1 && !(face.trueType && face.japanese)) continue;
        // A slot holds 63 bytes and the NUL; longer names compare as cut.
        const std::string name = face.name.substr(0, kFontNameBytes - 1);
        if (!taken.insert(name).second) continue;
        if (buffer) {
            char* slot = buffer + size_t(count) * kFontNameBytes;
            std::memset(slot, 0, kFontNameBytes);
            std::memcpy(slot, name.data(), name.size());
        }
        ++count;
    }
    return count;
}

}  // namespace vorn
