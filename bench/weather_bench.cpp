// The weather's per-line and per-frame work: the two line hooks (the
// backdrop gradient and the glow rows) over the 228 lines of a frame (goal:
// under 4 us), and one frame of the falling particles of kind 1 with its
// 32 sprites (goal: under 10 us).
#include <benchmark/benchmark.h>

#include "engine/core/fast_routines.h"
#include "engine/core/interrupts.h"
#include "engine/core/play_clock.h"
#include "engine/core/play_state.h"
#include "engine/display/palette.h"
#include "engine/display/sprite_buffer.h"
#include "port/core/io_registers.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/weather.h"
#include "tests/harness/console_fixture.h"

namespace {

constexpr int kLinesPerFrame = 228;

void WeatherLineHooks(benchmark::State& state) {
  EnsureConsoleReady();
  gPlayState.weather = 3;
  StartWeatherEffect();  // the gradient table
  for (int i = 0; i < kPaletteBufferColors; ++i) gPaletteBuffer[i] = static_cast<uint16_t>(i * 37 & 0x7FFF);
  BuildWeatherPalettes();  // the glow rows
  SetHBlankHookB(nullptr);
  gMapScreenState.cameraY = 64;
  for (auto _ : state) {
    for (int line = 0; line < kLinesPerFrame; ++line) {
      Reg16(kRegLineCounter) = static_cast<uint16_t>(line);
      WeatherBackdropGradientLine();
      WeatherGlowLine();
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(WeatherLineHooks)->Unit(benchmark::kNanosecond);

void FallingParticleFrame(benchmark::State& state) {
  EnsureConsoleReady();
  InstallFastRoutines();
  SetWeather(1);
  gMapScreenState.cameraX = 48;
  gMapScreenState.cameraY = 32;
  uint32_t frame = 0;
  for (auto _ : state) {
    kSecondSpriteWritePosition.Set(ShadowSpriteTable());
    WritePlayFrameCounter(frame++);
    WeatherParticleTask();
    benchmark::ClobberMemory();
  }
  SetWeather(0);
}
BENCHMARK(FallingParticleFrame)->Unit(benchmark::kNanosecond);

}  // namespace
