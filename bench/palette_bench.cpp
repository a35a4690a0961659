// One full palette fade step over all 32 palettes: a channel-level fade and a
// palette-bank step.
#include <benchmark/benchmark.h>

#include "engine/display/palette.h"
#include "tests/harness/console_fixture.h"

namespace {

// Neighbouring entries differ by 37 and the top bit stays clear, so the fades work on varied
// 15-bit colours.
void FillPalettes() {
  for (int i = 0; i < kPaletteBufferColors; ++i) gPaletteBuffer[i] = static_cast<uint16_t>(i * 37 & 0x7FFF);
}

void ChannelFadeStep(benchmark::State& state) {
  EnsureConsoleReady();
  FillPalettes();
  SnapshotPalettesForFade();
  int level = 0;
  for (auto _ : state) {
    // The mask takes level through 0, 8, up to 504 and back to 0, so the second argument runs from
    // 512 down to 8 and the two always add up to 512.
    ApplyPaletteFade(level, 512 - level, 256, 0xFFFFFFFF);
    level = (level + 8) & 511;
    benchmark::DoNotOptimize(gPaletteBuffer);
  }
}
BENCHMARK(ChannelFadeStep);

void BankFadeStep(benchmark::State& state) {
  EnsureConsoleReady();
  FillPalettes();
  BeginPaletteBankFade(-1);
  for (auto _ : state) {
    StepPaletteBankFades();
    benchmark::DoNotOptimize(gPaletteBuffer);
  }
}
BENCHMARK(BankFadeStep);

}  // namespace
