// The console's four DMA channels, modelled as plain memory copies that run
// when started (immediate) or when the frame driver reaches a blanking period.
// Addresses are host addresses: game pointers into the program's own data are
// not console addresses.
#pragma once

#include <cstdint>

struct DmaChannelState {
  uint8_t armed;
  uintptr_t source;
  uintptr_t destination;
  uintptr_t destinationReload;
  uint32_t unitCount;
  uint16_t control;  // upper half of the control word
};

constexpr int kDmaChannelCount = 4;

// Timing codes, already in bits 12-13 of the control half.
constexpr uint16_t kDmaTimingImmediate = 0x0000;
constexpr uint16_t kDmaTimingVBlank = 0x1000;
constexpr uint16_t kDmaTimingHBlank = 0x2000;
constexpr uint16_t kDmaTimingNever = 0x3000;

void ResetDmaChannels();
void StartDmaTransfer(unsigned channel, const void* source, void* destination, uint32_t control);
void RunVBlankDmas();
void RunHBlankDmas();
void RunTimedDmas(uint16_t timing);

DmaChannelState& DmaChannel(unsigned channel);
