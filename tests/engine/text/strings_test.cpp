/*
 * Checks string comparison, copying and appending on small buffers filled with a marker letter,
 * which shows where writing stopped.
 */
#include "engine/text/strings.h"

#include <cstring>
#include <string>
#include <vector>

#include "port/core/memory_map.h"
#include "tests/harness/console_fixture.h"

namespace {

using StringsBytes = std::vector<uint8_t>;

class StringsTest : public ConsoleTest {};

TEST_F(StringsTest, StringsCompareAndCopyWithTheirTerminator) {
  EXPECT_TRUE(CompareStrings("abc", "abc"));
  EXPECT_FALSE(CompareStrings("abc", "abcd"));
  EXPECT_FALSE(CompareStrings("abd", "abc"));
  char copy[8] = "xxxxxxx";
  StringCopy(copy, "hi");
  EXPECT_STREQ(copy, "hi");
  EXPECT_EQ(copy[3], 'x');
}

TEST_F(StringsTest, StringBuildingReturnsTheEnd) {
  char buffer[16] = "zzzzzzzzzzzzzzz";
  char* end = StringCopyReturnEnd("abc", buffer);
  EXPECT_EQ(end, buffer + 3);
  EXPECT_EQ(*end, '\0');
  // The character replaces the old terminator at 3 and a new one follows at 4, so each returned
  // end can start the next append.
  end = AppendChar('!', end);
  EXPECT_EQ(end, buffer + 4);
  EXPECT_STREQ(buffer, "abc!");
  EXPECT_EQ(StringCopyReturnEnd("", buffer), buffer);
}

}  // namespace
