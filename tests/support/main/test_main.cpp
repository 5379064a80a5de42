// The main of every test program. The program's own service slots start
// empty and the player refuses to start that way; a test that installs no
// service of its own meets the do-nothing doubles instead, filled in before
// each test. A test about empty slots empties them itself.
#include <gtest/gtest.h>

#include "tests/support/quiet_services.h"

namespace {

class FillQuietServices : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { vorn::test::FillEmptyServicesQuietly(); }
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FillQuietServices);
    return RUN_ALL_TESTS();
}
