/*
 * Checks number formatting as plain and as two-byte text, the writers that turn number text into
 * map tiles, a halfword checksum and a digit counter. The tile writers take pointers to the last
 * character and the rightmost cell and walk left through both.
 */
#include "engine/graphics/numbers.h"

#include <cstring>
#include <string>
#include <vector>

#include "port/core/memory_map.h"
#include "tests/harness/console_fixture.h"

namespace {

using NumbersBytes = std::vector<uint8_t>;

class NumbersTest : public ConsoleTest {};

struct MapBuffer {
  uint16_t entries[32 * 32] = {};
  uint16_t At(int x, int y) const { return entries[y * 32 + x]; }
};

TEST_F(NumbersTest, NumbersFormatRightAlignedBySize) {
  struct Case {
    int value;
    const char* text;
    int count;
  };
  // The count leaves out the minus sign, so -45 gives 2. Only the last six digits are kept:
  // 1234567 becomes 234567.
  const Case cases[] = {{0, "0", 1},           {7, "7", 1},           {-45, "-45", 2},
                        {99999, "99999", 5},   {100000, "100000", 6}, {-999999, "-999999", 6},
                        {1234567, "234567", 6}};
  for (const Case& c : cases) {
    char buffer[16];
    // With no zero byte in the buffer beforehand, the text ends only where FormatNumber terminates
    // it.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(FormatNumber(c.value, buffer), c.count) << c.value;
    EXPECT_STREQ(buffer, c.text) << c.value;
  }
  char wide[16];
  // Unlike the plain form, this one counts the sign.
  EXPECT_EQ(FormatNumberWide(-45, wide), 3);
  EXPECT_EQ(std::string(wide), std::string("\x81\x5B\x82\x53\x82\x54"));
  EXPECT_EQ(FormatNumberWide(0, wide), 1);
  EXPECT_EQ(std::string(wide), std::string("\x82\x4F"));
}

TEST_F(NumbersTest, NumberStringsBecomeDigitTilesOrDashes) {
  MapBuffer map;
  std::fill(std::begin(map.entries), std::end(map.entries), 0x77);
  const char text[] = "   307";
  // Five characters go to cells 10 down to 6. A digit is added to the base, so 7 gives 0x207, and
  // a space clears its cell.
  PutNumberStringTiles(&map.entries[10], &text[5], 0x200, 5);
  EXPECT_EQ(map.At(10, 0), 0x207);
  EXPECT_EQ(map.At(9, 0), 0x200);
  EXPECT_EQ(map.At(8, 0), 0x203);
  EXPECT_EQ(map.At(7, 0), 0);
  EXPECT_EQ(map.At(6, 0), 0);
  EXPECT_EQ(map.At(5, 0), 0x77);
  // The dash is tile base + 10. It fills two cells, and the others are cleared even where the text
  // has a digit.
  PutNumberStringTilesOrDashes(&map.entries[10], &text[5], 0x200, 5, true);
  EXPECT_EQ(map.At(10, 0), 0x20A);
  EXPECT_EQ(map.At(9, 0), 0x20A);
  EXPECT_EQ(map.At(8, 0), 0);
}

TEST_F(NumbersTest, ChecksumSumsAndXorsHalfwords) {
  const uint8_t data[] = {0x01, 0x00, 0x02, 0x00, 0xFF, 0xFF, 0x7F};
  EXPECT_EQ(SumAndXorHalfwords(data, 4), 0x00030003u);
  // The sum is in the low half and wraps: 1 + 2 + 0xFFFF leaves 2. The high half is 1 ^ 2 ^ 0xFFFF
  // = 0xFFFC.
  EXPECT_EQ(SumAndXorHalfwords(data, 7), (0xFFFCu << 16) | 0x0002u);  // the odd byte is not read
  EXPECT_EQ(SumAndXorHalfwords(data, 0), 0x00010001u);                // one halfword still read
  EXPECT_EQ(SumAndXorHalfwords(data, 1), 0x00010001u);
  EXPECT_EQ(SumAndXorHalfwords(data + 1, 2), 0x02000200u);  // unaligned
}

TEST_F(NumbersTest, DecimalDigitsIgnoreTheSign) {
  const int cases[][2] = {{0, 1},    {9, 1},     {-9, 1},       {10, 2},
                          {-100, 3}, {99999, 5}, {INT_MAX, 10}, {INT_MIN, 10}};
  for (const auto& c : cases) EXPECT_EQ(CountDecimalDigits(c[0]), c[1]) << c[0];
}

}  // namespace
