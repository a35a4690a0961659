/*
 * Checks small helpers for digit counting, a triangle test, string building, background scroll and
 * the horizontal blank hook, mostly at their edge cases.
 */
#include "engine/utilities.h"

#include <climits>

#include "engine/display.h"
#include "engine/interrupts.h"
#include "tests/harness/console_fixture.h"

namespace {

class UtilitiesTest : public ConsoleTest {};

TEST_F(UtilitiesTest, DecimalDigitsIgnoreTheSign) {
  // INT_MIN has no positive counterpart in an int, yet its ten digits must still be counted.
  const int cases[][2] = {{0, 1},    {9, 1},     {-9, 1},       {10, 2},
                          {-100, 3}, {99999, 5}, {INT_MAX, 10}, {INT_MIN, 10}};
  for (const auto& c : cases) EXPECT_EQ(CountDecimalDigits(c[0]), c[1]) << c[0];
}

TEST_F(UtilitiesTest, PointInTriangleDependsOnTheWinding) {
  // Clockwise on screen (y down): (0, 0), (10, 0), (0, 10).
  EXPECT_TRUE(IsPointInTriangle(2, 2, 0, 0, 10, 0, 0, 10));
  // Points on the boundary count as inside: (5, 5) lies exactly on x + y = 10, while (8, 8) is
  // beyond it.
  EXPECT_TRUE(IsPointInTriangle(0, 0, 0, 0, 10, 0, 0, 10));  // a vertex
  EXPECT_TRUE(IsPointInTriangle(5, 5, 0, 0, 10, 0, 0, 10));  // the long edge
  EXPECT_FALSE(IsPointInTriangle(8, 8, 0, 0, 10, 0, 0, 10));
  EXPECT_FALSE(IsPointInTriangle(2, 2, 0, 0, 0, 10, 10, 0));  // the other winding
}

TEST_F(UtilitiesTest, StringBuildingReturnsTheEnd) {
  char buffer[16] = "zzzzzzzzzzzzzzz";
  char* end = StringCopyReturnEnd("abc", buffer);
  EXPECT_EQ(end, buffer + 3);
  EXPECT_EQ(*end, '\0');
  // Appending at the returned end overwrites the terminator and writes a new one after it, so
  // calls can be chained.
  end = AppendChar('!', end);
  EXPECT_EQ(end, buffer + 4);
  EXPECT_STREQ(buffer, "abc!");
  EXPECT_EQ(StringCopyReturnEnd("", buffer), buffer);
}

void Hook() {}

TEST_F(UtilitiesTest, ScrollGettersReadTheShadowAndTheHookGoes) {
  SetBgScroll(2, 17, 300);
  EXPECT_EQ(GetBgScrollWord(2), 17);
  EXPECT_EQ(GetBgScrollY(2), 300);
  // Backgrounds run from 0 to 3; an index outside that range reads as 0.
  EXPECT_EQ(GetBgScrollWord(4), 0);
  EXPECT_EQ(GetBgScrollY(-1), 0);
  SetHBlankHookA(Hook);
  ClearHBlankHook();
  EXPECT_EQ(kHBlankHookA.Get(), nullptr);
}

}  // namespace
