/*
 * Checks a queue that collects copies and fills for video memory and carries them out later in one
 * run. A queue call only records an entry, whose copy mode follows from the size, and the run then
 * works through the entries in order and empties the queue. A call that finds the queue full or
 * would reach past video memory adds no entry.
 */
#include "engine/display/vram_queue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "port/core/memory_map.h"
#include "tests/harness/console_fixture.h"

namespace {

class VramQueueTest : public ConsoleTest {
 protected:
  uint8_t* Vram(uint32_t offset) { return ConsoleAddress(kVramBase + offset); }
};

TEST_F(VramQueueTest, SizesPickTheCopyModeAndTheQueueRunsInOrder) {
  uint8_t source[64];
  // Values start at 1, so copied bytes differ from the zeros of untouched memory.
  for (int i = 0; i < 64; ++i) source[i] = static_cast<uint8_t>(i + 1);
  // 40 is not a multiple of 32 and goes by halfwords; 64 is two whole blocks and goes by words.
  QueueVramCopy(source, Vram(0x100), 40);
  QueueVramCopy(source, Vram(0x200), 64);
  QueueVramFill(0xA5A5A5A5, Vram(0x110), 32);  // over the end of the first copy
  // Tile 0x10 starts at 0x10 * 32 = 0x200, so this wipes the first half of the 64-byte copy,
  // provided that it runs after it.
  QueueTileClear(0x10);                        // 0x200..0x21F
  QueueVramCopy(source, Vram(0x300), 48);      // whole 16 bytes, not whole 32: halfwords
  EXPECT_EQ(gVramTransferQueue.entries[0].mode, kVramCopyHalfwords);
  EXPECT_EQ(gVramTransferQueue.entries[1].mode, kVramCopyWords);
  EXPECT_EQ(gVramTransferQueue.entries[4].mode, kVramCopyHalfwords);
  RunVramTransferQueue();
  EXPECT_EQ(std::memcmp(Vram(0x100), source, 16), 0);
  EXPECT_EQ(*Vram(0x110), 0xA5);
  EXPECT_EQ(*Vram(0x12F), 0xA5);
  EXPECT_EQ(*Vram(0x130), 0);
  EXPECT_EQ(*Vram(0x21F), 0);
  EXPECT_EQ(*Vram(0x220), 33);
  EXPECT_EQ(std::memcmp(Vram(0x300), source, 48), 0);
  EXPECT_EQ(*Vram(0x330), 0) << "nothing past the 48 bytes";
  EXPECT_EQ(gVramTransferQueue.count, 0u);
  EXPECT_EQ(gVramTransferQueue.entries[1].size, 0);
}

TEST_F(VramQueueTest, AFullQueueDropsFurtherTransfers) {
  StderrCapture capture;
  // The loop makes one call too many and the next line another, so two drops must give a single
  // message.
  for (int i = 0; i <= kVramQueueCapacity; ++i) QueueVramFill(static_cast<uint32_t>(i + 1), Vram(32 * i), 32);
  QueueVramFill(0, Vram(0), 32);
  EXPECT_EQ(gVramTransferQueue.count, static_cast<uint32_t>(kVramQueueCapacity));
  const std::string log = capture.Take();
  const size_t line = log.find("transfer queue is full");
  EXPECT_NE(line, std::string::npos) << log;
  EXPECT_EQ(log.find("transfer queue is full", line + 1), std::string::npos) << "said once: " << log;
  RunVramTransferQueue();
  // Fill i writes i + 1, so the last accepted fill leaves the capacity itself as its byte.
  EXPECT_EQ(*Vram(32 * (kVramQueueCapacity - 1)), kVramQueueCapacity);
  EXPECT_EQ(*Vram(32 * kVramQueueCapacity), 0);
}

TEST_F(VramQueueTest, ATransferReachingPastVideoMemoryIsDropped) {
  const uint8_t source[64] = {7};
  // The transfer is dropped whole, not cut at the end of memory.
  QueueVramCopy(source, Vram(kVramSize - 32), 64);  // half of it past the end
  QueueVramFill(0x11111111, Vram(kVramSize), 32);   // wholly past the end
  QueueVramCopy(source, Vram(kVramSize - 32), 32);  // the last 32 bytes: fine
  EXPECT_EQ(gVramTransferQueue.count, 1u);
  RunVramTransferQueue();
  EXPECT_EQ(*Vram(kVramSize - 32), 7);
}

TEST_F(VramQueueTest, ClearingEmptiesWithoutRunning) {
  QueueVramFill(0xFFFFFFFF, Vram(0), 32);
  ClearVramTransferQueue();
  RunVramTransferQueue();
  EXPECT_EQ(*Vram(0), 0);
}

}  // namespace
