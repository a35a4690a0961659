// Transfers into video RAM queued during a frame and run in the vertical blank
// after the frame is finished.
#pragma once

#include <cstdint>

constexpr int kVramQueueCapacity = 32;

// Transfer modes.
constexpr uint16_t kVramCopyHalfwords = 0;
constexpr uint16_t kVramCopyWords = 1;
constexpr uint16_t kVramFillWords = 2;

struct VramTransfer {
  uint64_t source;  // a fill keeps its value in the low 32 bits
  uint64_t destination;
  uint16_t size;  // bytes
  uint16_t mode;
};

struct VramTransferQueue {
  uint32_t count;
  VramTransfer entries[kVramQueueCapacity];
};

extern VramTransferQueue gVramTransferQueue;

void QueueVramCopy(const void* source, void* destination, int size);  // word copy for multiples of 32
void QueueVramFill(uint32_t value, void* destination, int size);
void QueueTileClear(int tile);  // 32 zero bytes at tile x 32
void RunVramTransferQueue();    // all transfers, then empty
void ClearVramTransferQueue();  // empty without running
