/*
 * Owns the open movies and turns handles into records. A handle carries a slot and a check number;
 * adding stamps the same check into the record, and lookup compares the two, so a stale handle
 * does not reach a movie with another check in its slot.
 */
#include <array>

#include "media/base/handle.h"
#include "media/graphics/graph_data.h"
#include "media/movie/movie_data.h"

namespace vorn {
namespace {

struct MovieTable {
    std::array<std::unique_ptr<MovieData>, kMovieTableSize> slots;
    int nextCheck = 0;
    int count = 0;
};

MovieTable& Table() {
    // Never deleted, so no static destructor closes movies at program exit; ResetMovieTable does
    // that.
    static auto* table = new MovieTable;
    return *table;
}

}  // namespace

MovieData* GetMovieData(int movieHandle) {
    if (!HandleShapeValid(movieHandle, kHandleMovie, kMovieTableSize)) return nullptr;
    MovieData* m = Table().slots[static_cast<size_t>(HandleSlotOf(movieHandle))].get();
    if (!m || m->check != HandleCheckOf(movieHandle)) return nullptr;
    return m;
}

MovieData* GetGraphMovie(int graphHandle, bool* graphValid) {
    const GraphData* g = GetGraphData(graphHandle);
    *graphValid = g != nullptr;
    if (!g || g->MovieHandle == -1) return nullptr;
    // A stale movie handle also gives NULL here with *graphValid true; callers tell it from no
    // movie by MovieHandle not being -1.
    return GetMovieData(g->MovieHandle);
}

int AddMovieHandle(std::unique_ptr<MovieData> movie) {
    MovieTable& t = Table();
    for (int slot = 0; slot < kMovieTableSize; ++slot) {
        auto& entry = t.slots[static_cast<size_t>(slot)];
        if (entry) continue;
        movie->check = t.nextCheck;
        t.nextCheck = NextHandleCheck(t.nextCheck);
        entry = std::move(movie);
        ++t.count;
        return MakeHandle(kHandleMovie, entry->check, slot);
    }
    return -1;
}

std::unique_ptr<MovieData> RemoveMovieHandle(int movieHandle) {
    if (!GetMovieData(movieHandle)) return nullptr;
    MovieTable& t = Table();
    --t.count;
    // Moving the pointer out leaves the slot null, which marks it free for AddMovieHandle.
    return std::move(t.slots[static_cast<size_t>(HandleSlotOf(movieHandle))]);
}

int GetMovieCount() {
    return Table().count;
}

int MovieHandleOfSlot(int slot) {
    if (slot < 0 || slot >= kMovieTableSize) return -1;
    const MovieData* m = Table().slots[static_cast<size_t>(slot)].get();
    return m ? MakeHandle(kHandleMovie, m->check, slot) : -1;
}

}  // namespace vorn
