// Feeds a database's ".dat" and ".project" pair to the readers: the input is
// a 16-bit little-endian length, that many bytes of ".dat" file, and the rest
// as the ".project". What reads must write back and read again to the same
// database, and every accessor must answer for numbers around its tables.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/core/error_box.h"
#include "game/data/data_file.h"
#include "game/data/database.h"
#include "game/data/database_files.h"
#include "game/data/database_writer.h"

namespace {

using namespace vorn;

// Numbers just around a table's size, and a few of its first entries.
std::vector<int32_t> Around(int32_t count) {
    std::vector<int32_t> numbers = {-1, 0, 1, count - 1, count, count + 1, INT32_MAX, INT32_MIN};
    return numbers;
}

void Access(Database& db) {
    for (int32_t t : Around(db.GetDbTypeCount())) {
        const int32_t data = std::max(db.GetDbDataCount(t), 0);
        const int32_t contents = std::max(db.GetDbContentCount(t), 0);
        for (int32_t d : Around(data))
            for (int32_t c : Around(contents)) {
                std::string s;
                int32_t v = 0;
                db.GetDbIntValue(t, d, c, &v);
                db.GetDbStringValue(t, d, c, &s);
                db.GetDbColumnKind(t, c);
                db.GetDbContentName(t, c);
                db.GetDbDataName(t, d);
                if (db.SetDbIntValue(t, d, c, 7) && db.GetDbIntValue(t, d, c) != 7) std::abort();
                if (db.SetDbStringValue(t, d, c, "x") && db.GetDbStringValue(t, d, c) != "x") std::abort();
            }
        db.GetDbTypeName(t);
        db.InitDbData(t, 0);
        db.SetDbDataCount(t, std::min(data + 2, 64));
        if (t >= 0 && t < db.GetDbTypeCount() && db.GetDbDataCount(t) != std::min(data + 2, 64)) std::abort();
        db.SetDbDataCount(t, data / 2);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        SetErrorBoxSink([](const std::string&, const std::string&, const std::string&) {});
        return true;
    }();
    (void)quiet;
    if (size < 2) return 0;
    const size_t datSize = std::min<size_t>(size - 2, size_t{data[0]} | size_t{data[1]} << 8);
    const std::vector<uint8_t> dat(data + 2, data + 2 + datSize);
    const std::vector<uint8_t> project(data + 2 + datSize, data + size);

    Database db;
    DataFileCursor cursor(dat, kDatabaseLayout, "fuzz");
    const DbDatStatus status = ReadDbDat(cursor, db.types, db.formatVersion);
    cursor.CheckMatches();  // the game would end the program on a mismatch; only the sum is taken here
    RecordReader projectReader(project);
    const bool projectRead = ReadDbProject(projectReader, db.formatVersion, db.definitions);
    {
        // The other format over the same bytes.
        RecordReader other(project);
        std::vector<DbTypeDef> defs;
        ReadDbProject(other, db.formatVersion == kDbFormatC1 ? kDbFormatC0 : kDbFormatC1, defs);
    }
    {
        // The same bytes as a save's section, read in place over what was read.
        std::vector<DbTypeData> types = db.types;
        SaveStreamCursor save(dat);
        ReadDbTypeList(save, types);
    }

    if (status == DbDatStatus::Ok) {
        FixedSeedSource seeds({{9, 8, 7}});
        DataFileCursor again(WriteDbDatFile(db, seeds), kDatabaseLayout, "again");
        Database reread;
        if (ReadDbDat(again, reread.types, reread.formatVersion) != DbDatStatus::Ok || !again.CheckMatches() ||
            again.remaining() != 0 || reread.types != db.types || reread.formatVersion != db.formatVersion)
            std::abort();
    }
    if (projectRead) {
        RecordReader again(WriteDbProjectFile(db));
        std::vector<DbTypeDef> defs;
        if (!ReadDbProject(again, db.formatVersion, defs) || again.remaining() != 0 || defs != db.definitions)
            std::abort();
    }
    Access(db);
    return 0;
}
