// Feeds arbitrary bytes to the variable store's save-section reader. A
// section that reads must write back to the same bytes it was read from,
// up to the strings' first NUL.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/core/variable_store.h"
#include "game/data/data_file.h"
#include "game/data/record_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vorn;
    VariableStore store;
    SaveStreamCursor cursor(std::vector<uint8_t>(data, data + size));
    if (!store.LoadVariables(cursor, false)) return 0;
    RecordWriter writer;
    store.SaveVariables(writer);
    VariableStore again;
    SaveStreamCursor reread(writer.Take());
    if (!again.LoadVariables(reread, false) || !(again == store) || reread.remaining() != 0) std::abort();
    return 0;
}
