/*
 * Carries out DMA as host memory copies, using the channel records in gHardwareState.
 * StartDmaTransfer stores the addresses, count and control half, then copies at once or arms the
 * channel. RunTimedDmas later serves the armed channels whose timing matches, lowest channel
 * first. Both copy through RunTransfer, which writes the advanced addresses back so that a
 * repeating channel continues where it stopped.
 */
#include "port/core/dma.h"

#include <cstring>

#include "port/core/hardware_state.h"
#include "port/core/video_writes.h"

namespace {

constexpr uint16_t kDestStepMask = 0x0060;
constexpr int kDestStepShift = 5;
constexpr uint16_t kSourceStepMask = 0x0180;
constexpr int kSourceStepShift = 7;
constexpr uint16_t kRepeat = 0x0200;
constexpr uint16_t kWordUnits = 0x0400;
constexpr uint16_t kTimingMask = 0x3000;
constexpr uint16_t kEnable = 0x8000;
constexpr int kStepIncrementReload = 3;

intptr_t StepBytes(int step, intptr_t unit) {
  switch (step) {
    case 1: return -unit;
    case 2: return 0;
    default: return unit;  // 0 increment, 3 increment (then reload, for destinations)
  }
}

void RunTransfer(DmaChannelState& dma, VideoWriter writer) {
  const intptr_t unit = (dma.control & kWordUnits) ? 4 : 2;
  const int destStep = (dma.control & kDestStepMask) >> kDestStepShift;
  const intptr_t sourceDelta = StepBytes((dma.control & kSourceStepMask) >> kSourceStepShift, unit);
  const intptr_t destDelta = StepBytes(destStep, unit);
  if (dma.source == 0 || dma.destination == 0) return;

  uintptr_t source = dma.source;
  uintptr_t destination = dma.destination;
  if (destDelta >= 0) {
    // A fixed destination rewrites one unit over and over, so only that unit's 2 or 4 bytes are
    // noted, whatever the count.
    NoteVideoWrite(reinterpret_cast<void*>(destination),
                   static_cast<uint32_t>(destDelta ? dma.unitCount * unit : unit), writer);
  }
  if (sourceDelta == unit && destDelta == unit) {
    const size_t bytes = size_t{dma.unitCount} * static_cast<size_t>(unit);
    std::memmove(reinterpret_cast<void*>(destination), reinterpret_cast<const void*>(source), bytes);
    source += bytes;
    destination += bytes;
  } else {
    for (uint32_t i = 0; i < dma.unitCount; ++i) {
      std::memcpy(reinterpret_cast<void*>(destination), reinterpret_cast<const void*>(source),
                  static_cast<size_t>(unit));
      source += sourceDelta;
      destination += destDelta;
    }
  }
  dma.source = source;
  // Step 3 rewinds the destination after each run while the source moves on, so a repeating
  // channel feeds successive source data to the same place.
  dma.destination = destStep == kStepIncrementReload ? dma.destinationReload : destination;
}

}  // namespace

DmaChannelState& DmaChannel(unsigned channel) { return gHardwareState.dma[channel]; }

void ResetDmaChannels() { std::memset(gHardwareState.dma, 0, sizeof gHardwareState.dma); }

void StartDmaTransfer(unsigned channel, const void* source, void* destination, uint32_t control) {
  if (channel >= kDmaChannelCount) return;
  DmaChannelState& dma = gHardwareState.dma[channel];
  const uint16_t controlHalf = static_cast<uint16_t>(control >> 16);
  if (!(controlHalf & kEnable)) {
    dma.armed = 0;
    return;
  }
  uint32_t count = control & 0xFFFF;
  // The 16-bit field cannot hold 0x10000, so zero stands for the largest transfer.
  if (count == 0) count = channel == 3 ? 0x10000 : 0x4000;
  dma.source = reinterpret_cast<uintptr_t>(source);
  dma.destination = reinterpret_cast<uintptr_t>(destination);
  dma.destinationReload = dma.destination;
  dma.unitCount = count;
  dma.control = controlHalf;

  // Control half 0xA260, for example, combines enable, HBlank timing, repeat and destination step
  // 3: the channel is armed here and copies nothing until RunHBlankDmas.
  switch (controlHalf & kTimingMask) {
    case kDmaTimingVBlank:
    case kDmaTimingHBlank: dma.armed = 1; break;
    case kDmaTimingNever: dma.armed = 0; break;
    default:
      RunTransfer(dma, {"DMA", KVD_CALLER_ADDRESS});
      dma.armed = 0;
      break;
  }
}

void RunTimedDmas(uint16_t timing) {
  for (DmaChannelState& dma : gHardwareState.dma) {
    if (!dma.armed || (dma.control & kTimingMask) != timing) continue;
    RunTransfer(dma, {"timed DMA", dma.destinationReload});
    // Without repeat a channel serves one blanking period. With it, the channel stays armed and
    // moves the same unitCount each time, until it is restarted otherwise or reset.
    if (!(dma.control & kRepeat)) dma.armed = 0;
  }
}

void RunVBlankDmas() { RunTimedDmas(kDmaTimingVBlank); }
void RunHBlankDmas() { RunTimedDmas(kDmaTimingHBlank); }
