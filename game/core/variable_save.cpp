// The store's section of a save.
#include <algorithm>

#include "game/core/game_random.h"
#include "game/core/variable_store.h"
#include "game/data/common_event.h"
#include "game/data/data_file.h"
#include "game/data/record_io.h"

namespace vorn {
namespace {

// int16 length with the NUL, then the bytes and the NUL; a text too long for
// the length is refused.
void WriteSaveString(RecordWriter& w, const std::string& text) { w.WriteString16(text); }

// A count and its entries; the count's field is one unsigned byte.
template <typename T, typename Each>
void WriteByteCounted(RecordWriter& w, const std::vector<T>& list, Each each) {
    // One byte is enough for what the store's writers build: they grow an event's list to at most
    // 10 slots, and a common event's to at most 100 integers or 5 strings.
    w.WriteCount<uint8_t>(list.size());
    for (const T& item : list) each(item);
}

// Both failures end the load. They are told apart by the cursor's overrun flag, which a negative
// count leaves clear.
enum class Read { Ok, Cut, Negative };

// A count that must be 0 or more and fit `minEach` bytes apiece.
Read ReadCount(SaveStreamCursor& c, int32_t& count, size_t minEach) {
    // The sign is tested before the fit, so that a negative count does not touch the overrun flag.
    // The fit is tested before the caller sizes its list, so a damaged count cannot ask for more
    // entries than the remaining bytes could hold.
    if (!c.ReadInt32(count)) return Read::Cut;
    if (count < 0) return Read::Negative;
    if (!c.FitsCount(count, minEach)) return Read::Cut;
    return Read::Ok;
}

bool ReadSaveString(SaveStreamCursor& c, std::string& out) { return c.ReadString16(out); }

}  // namespace

// The order and the field widths here are the format: LoadVariables reads the same sequence, so
// the two change together. mapOverride is not part of it.
void VariableStore::SaveVariables(RecordWriter& w) const {
    w.WriteInt32(int32_t(GameRandom(kGameRandomRead, 0)));
    const auto writeInt = [&w](int32_t v) { w.WriteInt32(v); };
    const auto writeString = [&w](const std::string& s) { WriteSaveString(w, s); };
    w.WriteCount<int32_t>(mapSelf.size());
    for (const auto& events : mapSelf) {
        w.WriteCount<int32_t>(events.size());
        for (const auto& slots : events) WriteByteCounted(w, slots, writeInt);
    }
    w.WriteCount<int32_t>(banks.size());
    for (const auto& bank : banks) {
        w.WriteCount<int32_t>(bank.size());
        for (int32_t v : bank) w.WriteInt32(v);
    }
    w.WriteCount<int32_t>(strings.size());
    for (const std::string& s : strings) WriteSaveString(w, s);
    w.WriteCount<int32_t>(commonInts.size());
    for (const auto& table : commonInts) WriteByteCounted(w, table, writeInt);
    w.WriteCount<int32_t>(commonStrings.size());
    for (const auto& table : commonStrings) WriteByteCounted(w, table, writeString);
}

// Each list is replaced as it is read, so after a false return the store can hold some loaded and
// some earlier lists, and the random state may already be set.
bool VariableStore::LoadVariables(SaveStreamCursor& c, bool restoreRandomState) {
    int32_t random = 0;
    if (!c.ReadInt32(random)) return false;
    // The value is read in either case, because the cursor has to move past it.
    if (restoreRandomState) GameRandom(kGameRandomSet, uint32_t(random));

    int32_t count = 0;
    // Each map takes at least the four bytes of its event count; further down an event takes at
    // least its one count byte, and a string the two bytes of its length.
    Read r = ReadCount(c, count, 4);
    if (r != Read::Ok) return false;
    mapSelf.assign(size_t(count), {});
    for (auto& events : mapSelf) {
        int32_t eventCount = 0;
        if (ReadCount(c, eventCount, 1) != Read::Ok) return false;
        events.assign(size_t(eventCount), {});
        for (auto& slots : events) {
            uint8_t n = 0;
            if (!c.ReadUint8(n) || !c.FitsCount(n, 4)) return false;
            slots.assign(n, 0);
            for (int32_t& v : slots)
                if (!c.ReadInt32(v)) return false;
        }
    }

    if (ReadCount(c, count, 4) != Read::Ok) return false;
    banks.assign(size_t(count), {});
    for (auto& bank : banks) {
        int32_t n = 0;
        if (ReadCount(c, n, 4) != Read::Ok) return false;
        bank.assign(size_t(n), 0);
        for (int32_t& v : bank)
            if (!c.ReadInt32(v)) return false;
    }

    if (ReadCount(c, count, 2) != Read::Ok) return false;
    strings.assign(size_t(count), {});
    for (std::string& s : strings)
        if (!ReadSaveString(c, s)) return false;

    // The tables cover whichever is larger, the save or the common events now loaded. With 3 saved
    // tables and 5 events, tables 3 and 4 keep 100 zeros; without them WriteVariable would drop
    // integers meant for those events.
    const size_t loaded = size_t(CommonEvents().count());
    if (ReadCount(c, count, 1) != Read::Ok) return false;
    commonInts.assign(std::max(size_t(count), loaded), std::vector<int32_t>(100, 0));
    for (size_t t = 0; t < size_t(count); ++t) {
        uint8_t n = 0;
        if (!c.ReadUint8(n) || !c.FitsCount(n, 4)) return false;
        // The saved length wins over the default 100. Reads past a shorter table give 0, and
        // writes grow it.
        commonInts[t].assign(n, 0);
        for (int32_t& v : commonInts[t])
            if (!c.ReadInt32(v)) return false;
    }

    if (ReadCount(c, count, 1) != Read::Ok) return false;
    // Five strings for slots 5 to 9, as ResetVariableStore lays them out.
    commonStrings.assign(std::max(size_t(count), loaded), std::vector<std::string>(5));
    for (size_t t = 0; t < size_t(count); ++t) {
        uint8_t n = 0;
        if (!c.ReadUint8(n) || !c.FitsCount(n, 2)) return false;
        commonStrings[t].assign(n, {});
        for (std::string& s : commonStrings[t])
            if (!ReadSaveString(c, s)) return false;
    }
    return true;
}

}  // namespace vorn
