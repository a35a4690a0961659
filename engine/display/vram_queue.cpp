#include "engine/display/vram_queue.h"

#include <cstring>

#include "port/core/firmware.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "port/core/video_writes.h"

VramTransferQueue gVramTransferQueue;

namespace {

constexpr uint32_t kFill = 0x01000000;

bool sFullLogged;  // a full queue is said once a run: it can repeat every frame
// The load that queued each transfer, for a test's observer of video writes.
VideoWriter sQueuedBy[kVramQueueCapacity];

void Add(uint64_t source, void* destination, int size, uint16_t mode, uintptr_t caller) {
  VramTransferQueue& queue = gVramTransferQueue;
  // The console's queue left the count unchecked; a 33rd transfer would
  // overwrite the globals behind it, so it is dropped instead.
  if (queue.count >= kVramQueueCapacity) {
    if (!sFullLogged) LogWarning("video memory transfer queue is full: a transfer was dropped");
    sFullLogged = true;
    return;
  }
  // A transfer reaching past video memory would write into whatever the
  // host maps there (or nothing, and fault): it is dropped, with a line.
  const uintptr_t start = reinterpret_cast<uintptr_t>(destination);
  if (size < 0 || start < kVramBase || start + static_cast<uintptr_t>(size) > kVramBase + kVramSize) {
    LogWarning("video memory transfer of %d bytes to 0x%08lX is outside video memory: dropped", size,
               static_cast<unsigned long>(start));
    return;
  }
  if (gVideoWriteObserver)
    sQueuedBy[queue.count] = gVideoWriter.kind ? gVideoWriter : VideoWriter{"queued copy", caller};
  queue.entries[queue.count++] = {source, reinterpret_cast<uintptr_t>(destination),
                                  static_cast<uint16_t>(size), mode};
}

}  // namespace

void QueueVramCopy(const void* source, void* destination, int size) {
  Add(reinterpret_cast<uintptr_t>(source), destination, size,
      size % 32 == 0 ? kVramCopyWords : kVramCopyHalfwords, KVD_CALLER_ADDRESS);
}

void QueueVramFill(uint32_t value, void* destination, int size) {
  Add(value, destination, size, kVramFillWords, KVD_CALLER_ADDRESS);
}

void QueueTileClear(int tile) {
  Add(0, ConsoleAddress<void>(kVramBase + static_cast<uint32_t>(tile) * 32), 32, kVramFillWords,
      KVD_CALLER_ADDRESS);
}

void RunVramTransferQueue() {
  VramTransferQueue& queue = gVramTransferQueue;
  for (uint32_t i = 0; i < queue.count; ++i) {
    const VramTransfer& t = queue.entries[i];
    void* destination = reinterpret_cast<void*>(static_cast<uintptr_t>(t.destination));
    VideoWriterScope writer(sQueuedBy[i]);
    switch (t.mode) {
      case kVramCopyHalfwords:
        BiosBlockCopy(reinterpret_cast<const void*>(static_cast<uintptr_t>(t.source)), destination,
                      t.size / 2u);
        break;
      case kVramCopyWords:
        BiosFastBlockCopy(reinterpret_cast<const void*>(static_cast<uintptr_t>(t.source)), destination,
                          t.size / 4u);
        break;
      case kVramFillWords: {
        const uint32_t value = static_cast<uint32_t>(t.source);
        BiosFastBlockCopy(&value, destination, kFill | t.size / 4u);
        break;
      }
      default: break;
    }
  }
  ClearVramTransferQueue();
}

void ClearVramTransferQueue() { std::memset(&gVramTransferQueue, 0, sizeof gVramTransferQueue); }
