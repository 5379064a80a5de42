// Feeds arbitrary bytes to the hero's save section (the hero, its
// followers, the trail). What reads must write back and read again to the
// same hero, unless the writer refuses a route its format cannot hold; what
// does not read must have marked the cursor.
#include <cstdint>
#include <cstdlib>

#include "fuzz/support/save_sections.h"
#include "game/map/hero.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vorn;
    fuzz::RoundTrip<Hero>(
        data, size, {},
        [size](Hero& hero, SaveStreamCursor& cursor) {
            if (!hero.LoadHero(cursor)) return false;
            // Every follower claimed came with its section.
            if (hero.followers.size() * MinCharacterSectionBytes() > size) std::abort();
            return true;
        },
        [](const Hero& hero, RecordWriter& writer) { hero.SaveHero(writer); },
        [](const Hero& hero) { return !fuzz::HeroRoutesFit(hero); }, fuzz::SameHero);
    return 0;
}
