// One console frame of sound-chip synthesis with every channel playing.
// Goal: under 50 microseconds a frame.
#include <benchmark/benchmark.h>

#include "port/audio/sound_chip.h"
#include "port/core/memory_map.h"
#include "tests/harness/console_fixture.h"

namespace {

void Write16(uint32_t address, uint16_t value) { *ConsoleAddress<uint16_t>(address) = value; }

void StartEveryChannel() {
  Write16(0x04000084, 0x80);
  Write16(0x04000080, 0xFF77);
  Write16(0x04000082, 0x330E);
  Write16(0x04000062, 0xF780);
  Write16(0x04000068, 0xF740);
  Write16(0x04000070, 0x80);
  Write16(0x04000072, 0x2000);
  Write16(0x04000078, 0xF700);
  for (uint32_t i = 0; i < 16; i += 2) Write16(0x04000090 + i, 0x37BF);
  Write16(0x04000100, 0xFB1E);  // 13,379 Hz direct sound
  Write16(0x04000102, 0x80);
  Write16(0x040000C6, 0x8000);
  Write16(0x040000D2, 0x8000);
}

void BM_MixSoundChipFrame(benchmark::State& state) {
  EnsureConsoleReady();
  ResetSoundChipState();
  StartEveryChannel();
  for (auto _ : state) {
    // Restarting each frame keeps the envelopes and lengths from running out.
    Write16(0x04000064, 0x8600);
    Write16(0x0400006C, 0x8500);
    Write16(0x04000074, 0x8400);
    Write16(0x0400007C, 0x8021);
    MixSoundChipFrame();
  }
}
BENCHMARK(BM_MixSoundChipFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
