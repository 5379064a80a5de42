// Feeds arbitrary bytes to the hero's save section (the hero, its
// followers, the trail). What reads must write back to bytes that read again
// to the same bytes; what does not must have marked the cursor.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/data/data_file.h"
#include "game/map/hero.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vorn;
    SaveStreamCursor cursor(std::vector<uint8_t>(data, data + size));
    Hero hero;
    if (!hero.LoadHero(cursor)) {
        if (!cursor.overrun()) std::abort();
        return 0;
    }
    // Every follower claimed came with its section.
    if (hero.followers.size() * MinCharacterSectionBytes() > size) std::abort();
    RecordWriter first;
    hero.SaveHero(first);
    SaveStreamCursor again(first.bytes());
    Hero reloaded;
    if (!reloaded.LoadHero(again) || again.remaining() != 0) std::abort();
    RecordWriter second;
    reloaded.SaveHero(second);
    if (second.bytes() != first.bytes()) std::abort();
    return 0;
}
