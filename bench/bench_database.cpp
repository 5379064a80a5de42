// Loading a large database: unscrambling its ".dat" and reading its tables,
// next to a plain copy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/support/ratio.h"
#include "game/data/data_file.h"
#include "game/data/database.h"
#include "game/data/database_files.h"
#include "game/data/database_writer.h"

namespace {

// 20 types of 2,000 data, each data 8 integers and 4 short strings: about 4 MB.
const std::vector<uint8_t>& LargeDat() {
    // Runs once, on the first call, so the three benchmarks work on identical bytes and building
    // the database stays outside their loops.
    static const std::vector<uint8_t> file = [] {
        vorn::Database db;
        db.types.resize(20);
        for (vorn::DbTypeData& type : db.types) {
            type.columns.clear();
            // The eight codes from 1000 and the four from 2000 stand for the eight integers and
            // four strings given to each row below. Change the counts in both places together.
            for (int32_t i = 0; i < 8; ++i) type.columns.push_back(1000 + i);
            for (int32_t i = 0; i < 4; ++i) type.columns.push_back(2000 + i);
            type.rows.resize(2000);
            // Starts again for each type and reaches 16,000 after 2,000 rows of eight. The largest
            // integer stored is 15,999 * 7,919 = 126,696,081, well inside int32_t.
            int32_t n = 0;
            for (vorn::DbDataRow& row : type.rows) {
                for (int32_t i = 0; i < 8; ++i) row.integers.push_back(n++ * 7919);
                // n has already moved past this row's integers, so the first row is "Name 8" and
                // the last "Name 16000".
                row.strings = {"Name " + std::to_string(n), "SE\\Cursor.wav", "", "a longer text of a cell"};
            }
        }
        vorn::FixedSeedSource seeds({{0x4D, 0x9E, 0x21}});
        return vorn::WriteDbDatFile(db, seeds);
    }();
    return file;
}

void BM_CopyDatabaseFile(benchmark::State& state) {
    const std::vector<uint8_t>& file = LargeDat();
    std::vector<uint8_t> copy(file.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), file.data(), file.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
BENCHMARK(BM_CopyDatabaseFile);

void BM_LoadDatabaseDat(benchmark::State& state) {
    const std::vector<uint8_t>& file = LargeDat();
    for (auto _ : state) {
        vorn::DataFileCursor cursor(file, vorn::kDatabaseLayout, "bench");
        // A fresh database for each pass, so its vectors grow from nothing. It is destroyed inside
        // the loop, and freeing the tables is part of the measured time.
        vorn::Database db;
        // CheckMatches is reached only after ReadDbDat returned Ok, as || stops at the first true
        // operand.
        if (vorn::ReadDbDat(cursor, db.types, db.formatVersion) != vorn::DbDatStatus::Ok || !cursor.CheckMatches())
            state.SkipWithError("the database did not read");
        benchmark::DoNotOptimize(db.types.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
BENCHMARK(BM_LoadDatabaseDat);

void BM_ReadDatabaseTables(benchmark::State& state) {
    vorn::DataFileCursor plain(LargeDat(), vorn::kDatabaseLayout, "bench");
    // Copied out once, before the loop, so unscrambling is not timed. The copy still holds the
    // header, which is why each pass skips headerLength.
    const std::vector<uint8_t> body = plain.bytes();
    for (auto _ : state) {
        vorn::RecordReader reader(body);
        reader.Skip(vorn::kDatabaseLayout.headerLength);
        vorn::Database db;
        if (vorn::ReadDbDat(reader, db.types, db.formatVersion) != vorn::DbDatStatus::Ok)
            state.SkipWithError("the database did not read");
        benchmark::DoNotOptimize(db.types.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
}
BENCHMARK(BM_ReadDatabaseTables);

}  // namespace

// Both ratios divide by the same copy, so the gap between them is roughly what the cursor's
// unscrambling and CheckMatches cost.
VORN_BENCH_RATIO("BM_LoadDatabaseDat", "BM_CopyDatabaseFile", "load a 4 MB database .dat / memcpy 4 MB");
VORN_BENCH_RATIO("BM_ReadDatabaseTables", "BM_CopyDatabaseFile", "read the tables of 4 MB (unscrambled) / memcpy 4 MB");
