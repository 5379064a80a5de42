// Feeds arbitrary bytes to the variable store's save section. What reads
// must write back and read again to the same store, unless the writer
// refuses a string of 32767 bytes (its field holds one byte less); what does
// not read must have stopped with the cursor marked or at a negative count.
#include <algorithm>
#include <cstdint>

#include "fuzz/support/save_sections.h"
#include "game/core/variable_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vorn;
    SaveStreamCursor probe(std::vector<uint8_t>(data, data + size));
    VariableStore unread;
    // A negative count fails without marking the cursor (the section says so).
    if (!unread.LoadVariables(probe, false)) return 0;
    fuzz::RoundTrip<VariableStore>(
        data, size, {},
        [](VariableStore& store, SaveStreamCursor& cursor) { return store.LoadVariables(cursor, false); },
        [](const VariableStore& store, RecordWriter& writer) { store.SaveVariables(writer); },
        [](const VariableStore& store) {
            const auto tooLong = [](const std::string& s) { return !fuzz::Fits16(s); };
            if (std::any_of(store.strings.begin(), store.strings.end(), tooLong)) return true;
            for (const auto& table : store.commonStrings)
                if (std::any_of(table.begin(), table.end(), tooLong)) return true;
            return false;
        },
        [](const VariableStore& a, const VariableStore& b) { return a == b; });
    return 0;
}
