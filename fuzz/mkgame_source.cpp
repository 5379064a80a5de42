// Feeds arbitrary text to mkgame's source reader and the builders of maps,
// databases, common events and command lists: a mistake must come back as
// a SourceError, never as a crash, a hang or a huge allocation.
#include <cstdint>
#include <string_view>

#include "tools/mkgame/sources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vorn::mkgame;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        std::vector<Statement> source = ParseSource(text, "fuzz.txt");
        try {
            BuildCommandList(source);
        } catch (const SourceError&) {
        }
        try {
            BuildDatabase(source);
        } catch (const SourceError&) {
        }
        try {
            BuildCommonEvents(source);
        } catch (const SourceError&) {
        }
        try {
            std::vector<TilesetSource> tilesets = BuildTilesets(source);
            BuildMap(source, tilesets);
        } catch (const SourceError&) {
        }
    } catch (const SourceError&) {
    }
    return 0;
}
