/*
 * Round-trips values through WriteBitField and ReadBitField, first on a plain byte array and then
 * on the packed word inside PlayState, checking that what lies outside the written bits stays as
 * it was.
 */
#include "engine/core/bit_field.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "engine/core/play_state.h"

namespace {

TEST(BitFieldTest, FieldsReadAndWriteWithoutTouchingTheirNeighbours) {
  struct Case {
    int first;
    int count;
    uint32_t value;
  };
  const Case cases[] = {
      {0, 1, 1},           {7, 1, 1},           {3, 10, 0x3FF}, {6, 4, 0xA},   {12, 20, 0xABCDE},
      {5, 32, 0x89ABCDEF}, {0, 32, 0xFFFFFFFF}, {8, 8, 0x5A},   {35, 5, 0x15}, {1, 31, 0x12345678},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "bits " << c.first << " + " << c.count);
    for (uint8_t background : {uint8_t{0x00}, uint8_t{0xFF}}) {
      uint8_t bytes[6];
      std::memset(bytes, background, sizeof bytes);
      // Bits above the field's width are set on purpose, so the writer has to drop them; a count
      // of 32 leaves none, and shifting by 32 would be undefined.
      WriteBitField(bytes, c.first, c.count, c.value | (c.count < 32 ? 0xFFFFFFFFu << c.count : 0));
      const uint32_t mask = c.count == 32 ? 0xFFFFFFFFu : (1u << c.count) - 1;
      EXPECT_EQ(ReadBitField(bytes, c.first, c.count), c.value & mask);
      // Bit 0 is the lowest bit of byte 0, and bit 8 the lowest of byte 1.
      for (int bit = 0; bit < 48; ++bit) {
        if (bit >= c.first && bit < c.first + c.count) continue;
        EXPECT_EQ(bytes[bit / 8] >> (bit % 8) & 1, background & 1) << "bit " << bit;
      }
    }
  }
}

TEST(BitFieldTest, ReachesThePlayStatesUnalignedWord) {
  static_assert(offsetof(PlayState, packedWord) == 0x2B);
  PlayState state{};
  std::memset(state.playerName, 0x77, sizeof state.playerName);
  std::memset(state.playRankHistory, 0x66, sizeof state.playRankHistory);
  WriteBitField(state.packedWord, 0, 8, 0x12);
  // The bytes become 12 98 BA DC FE, so twelve bits from bit 4 take the 1 of 0x12 and then 0x98,
  // giving 0x981.
  WriteBitField(state.packedWord, 8, 32, 0xFEDCBA98);
  EXPECT_EQ(ReadBitField(state.packedWord, 4, 12), 0x981u);
  EXPECT_EQ(ReadBitField(state.packedWord, 36, 4), 0xFu);
  EXPECT_EQ(state.packedWord[4], 0xFE);
  EXPECT_EQ(static_cast<uint8_t>(state.playerName[kPlayerNameBytes - 1]), 0x77);
  EXPECT_EQ(state.playRankHistory[0], 0x66);
}

}  // namespace
