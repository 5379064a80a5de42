// Writers of the database files, for the tools that make games and for round
// trips. The game itself writes databases only into saves, through
// WriteDbTypeData.
#pragma once

#include <cstdint>
#include <vector>

#include "game/data/data_file.h"
#include "game/data/database.h"
#include "game/data/record_io.h"

namespace vorn {

// One type-data record in the form its marker names: -1 gives lead -1 and the
// column count; -2 and below give the marker, the data-name mode and the
// column count; a marker of 0 or more gives the bare column count (the
// reader then keeps the defaults -2 and 0). Each row is written with exactly
// as many integers and strings as the descriptors call for, missing values as
// 0 or "".
void WriteDbTypeData(RecordWriter& writer, const DbTypeData& type);

// The ".dat" file of a database in the database's formatVersion (0xC0 or
// 0xC1), scrambled with seeds from `seeds`.
std::vector<uint8_t> WriteDbDatFile(const Database& database, SeedSource& seeds = CurrentSeedSource());
// The ".project" file in the same format. Only as many per-content entries as
// there are contents (and at most 100 setting bytes) are written.
std::vector<uint8_t> WriteDbProjectFile(const Database& database);

}  // namespace vorn
