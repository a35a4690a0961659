#include "rules/save_memory.h"

#include <gtest/gtest.h>

#include "tests/harness/console_fixture.h"

namespace {

class SaveMemoryTest : public ConsoleTest {};

// Both probes read the header into a scratch record and always answer 0,
// whether save memory holds a valid header or not.
TEST_F(SaveMemoryTest, HeaderProbesAnswerZero) {
  EXPECT_EQ(ProbeSaveHeader(), 0);
  EXPECT_EQ(ProbeSaveHeaderAlt(), 0);
}

}  // namespace
