/*
 * Checks the DMA channels through StartDmaTransfer, whose control word carries the unit count in
 * its low half and the mode bits in its high half. A transfer without a timing bit copies during
 * the call; one with V-blank or H-blank timing is only armed and copies when RunVBlankDmas or
 * RunHBlankDmas is called. Besides the memory, the tests read DmaChannel to see the addresses a
 * channel has reached and whether it is still armed.
 */
#include "port/core/dma.h"

#include <cstring>

#include "port/core/memory_map.h"
#include "tests/harness/console_fixture.h"

namespace {

constexpr uint32_t kEnable = 0x80000000;
constexpr uint32_t kWords = 0x04000000;
constexpr uint32_t kDmaRepeat = 0x02000000;
constexpr uint32_t kSourceFixed = 0x01000000;
constexpr uint32_t kSourceDecrement = 0x00800000;
constexpr uint32_t kDestDecrement = 0x00200000;
constexpr uint32_t kDestReload = 0x00600000;
constexpr uint32_t kAtVBlank = 0x10000000;
constexpr uint32_t kAtHBlank = 0x20000000;
constexpr uint32_t kNever = 0x30000000;

class DmaTest : public ConsoleTest {
 protected:
  uint16_t* Ewram16(uint32_t offset) { return ConsoleAddress<uint16_t>(kEwramBase + offset); }
};

TEST_F(DmaTest, ClearsInternalRamWithAFixedZeroWord) {
  static const uint32_t zero = 0;
  std::memset(ConsoleAddress(kIwramBase), 0xEE, 0x8000);
  // The control is enable, words and fixed source with a count of 0x1FE0 = 8160 words, or 32640
  // bytes. The last 128 bytes of the 32 KB lie outside the count and must keep their 0xEE.
  StartDmaTransfer(3, &zero, ConsoleAddress(kIwramBase), 0x85001FE0);
  const uint8_t* iwram = ConsoleAddress(kIwramBase);
  for (int i = 0; i < 32640; ++i) ASSERT_EQ(iwram[i], 0) << i;
  EXPECT_EQ(iwram[32640], 0xEE);
  EXPECT_EQ(DmaChannel(3).destination, uintptr_t{kIwramBase} + 32640);
  EXPECT_EQ(DmaChannel(3).armed, 0);
}

TEST_F(DmaTest, CountZeroMeansTheChannelMaximum) {
  static const uint16_t one = 1;
  StartDmaTransfer(0, &one, Ewram16(0), kEnable | kSourceFixed);
  // Channel 0 takes a zero count as 0x4000 units, channel 3 as 0x10000. The offsets are in bytes,
  // so the last halfword written is at 0x4000 x 2 - 2.
  EXPECT_EQ(*Ewram16(0x4000 * 2 - 2), 1);
  EXPECT_EQ(*Ewram16(0x4000 * 2), 0);
  StartDmaTransfer(3, &one, Ewram16(0), kEnable | kSourceFixed);
  EXPECT_EQ(*Ewram16(0x10000 * 2 - 2), 1);
  EXPECT_EQ(DmaChannel(3).unitCount, 0x10000u);
}

TEST_F(DmaTest, RepeatingHBlankTransferReloadsItsDestination) {
  uint16_t* source = Ewram16(0x1000);
  for (int i = 0; i < 8; ++i) source[i] = static_cast<uint16_t>(100 + i);
  uint16_t* destination = Ewram16(0x2000);
  // Only the destination is reloaded for each run; the source goes on from where it stopped, so
  // the second run brings 102 and 103 to the same two halfwords.
  StartDmaTransfer(0, source, destination, kEnable | kAtHBlank | kDmaRepeat | kDestReload | 2);
  EXPECT_EQ(destination[0], 0);  // armed, nothing copied yet
  RunVBlankDmas();
  EXPECT_EQ(destination[0], 0);  // wrong timing
  RunHBlankDmas();
  EXPECT_EQ(destination[0], 100);
  EXPECT_EQ(destination[1], 101);
  RunHBlankDmas();
  EXPECT_EQ(destination[0], 102);
  EXPECT_EQ(destination[1], 103);
  EXPECT_EQ(destination[2], 0);
  EXPECT_EQ(DmaChannel(0).armed, 1);
}

TEST_F(DmaTest, TimedTransferWithoutRepeatRunsOnce) {
  uint32_t* source = ConsoleAddress<uint32_t>(kEwramBase);
  source[0] = 0x11111111;
  uint32_t* destination = source + 16;
  StartDmaTransfer(2, source, destination, kEnable | kAtVBlank | kWords | 1);
  RunVBlankDmas();
  EXPECT_EQ(destination[0], 0x11111111u);
  EXPECT_EQ(DmaChannel(2).armed, 0);
  // Written after the first run, so it would show up in destination[1] if the channel were still
  // armed.
  source[1] = 0x22222222;
  RunVBlankDmas();
  EXPECT_EQ(destination[1], 0u);
}

TEST_F(DmaTest, DisableKeepsAddressesAndTimingNeverCopiesNothing) {
  uint16_t* source = Ewram16(0);
  source[0] = 5;
  StartDmaTransfer(1, source, Ewram16(0x100), kEnable | kAtVBlank | 1);
  // A control without the enable bit disarms the channel and ignores the address arguments, so the
  // null pointers must not replace the stored source.
  StartDmaTransfer(1, nullptr, nullptr, 0);
  EXPECT_EQ(DmaChannel(1).armed, 0);
  EXPECT_EQ(DmaChannel(1).source, reinterpret_cast<uintptr_t>(source));
  StartDmaTransfer(1, source, Ewram16(0x100), kEnable | kNever | 1);
  EXPECT_EQ(DmaChannel(1).armed, 0);
  EXPECT_EQ(*Ewram16(0x100), 0);
  StartDmaTransfer(7, source, Ewram16(0x100), kEnable | 1);  // no such channel
  EXPECT_EQ(*Ewram16(0x100), 0);
}

TEST_F(DmaTest, DecrementingStepsCopyUnitByUnitDownwards) {
  uint16_t* source = Ewram16(0x10);
  for (int i = 0; i < 4; ++i) source[i] = static_cast<uint16_t>(i + 1);
  // Source walks down from element 3, destination walks down from element 3.
  uint16_t* destination = Ewram16(0x100);
  StartDmaTransfer(0, source + 3, destination + 3, kEnable | kSourceDecrement | kDestDecrement | 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(destination[i], i + 1);
  // Four steps down from element 3 leave the source one unit below element 0.
  EXPECT_EQ(DmaChannel(0).source, reinterpret_cast<uintptr_t>(source - 1));
}

TEST_F(DmaTest, OverlappingIncrementingBlockIsMovedSafely) {
  uint8_t* bytes = ConsoleAddress(kEwramBase);
  for (int i = 0; i < 16; ++i) bytes[i] = static_cast<uint8_t>(i);
  StartDmaTransfer(3, bytes, bytes + 2, kEnable | 6);  // 12 bytes, overlapping
  // The block arrives as it was before the transfer. Copying halfword by halfword upwards would
  // read bytes already overwritten and repeat 0, 1 throughout.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(bytes[i + 2], i);
}

// With a null source the run is skipped as a whole: the destination does not advance, and the
// repeating channel stays armed for the next blank.
TEST_F(DmaTest, NullAddressCopiesNothing) {
  StartDmaTransfer(0, nullptr, Ewram16(0), kEnable | kAtVBlank | kDmaRepeat | 1);
  RunVBlankDmas();
  EXPECT_EQ(DmaChannel(0).destination, reinterpret_cast<uintptr_t>(Ewram16(0)));
  EXPECT_EQ(DmaChannel(0).armed, 1);
}

}  // namespace
