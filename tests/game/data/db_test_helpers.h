// Databases made from builder descriptions for the database tests.
#pragma once

#include <gtest/gtest.h>

#include "game/data/database.h"
#include "game/data/database_files.h"
#include "tests/support/db_fixture.h"

namespace vorn::test {

// The fixture's two files read in memory by the game's readers.
inline Database ParseDbFixture(const DbFixture& fixture) {
    Database db;
    std::vector<uint8_t> dat = fixture.PlainDat();
    RecordReader reader(std::move(dat));
    reader.Skip(10);
    EXPECT_EQ(ReadDbDat(reader, db.types, db.formatVersion), DbDatStatus::Ok);
    RecordReader project(fixture.Project());
    EXPECT_TRUE(ReadDbProject(project, db.formatVersion, db.definitions));
    EXPECT_EQ(project.remaining(), 0u);
    return db;
}

}  // namespace vorn::test
