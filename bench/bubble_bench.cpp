// The speech bubble's line hook over the 228 lines of a frame (goal: under
// 3 us).
#include <benchmark/benchmark.h>

#include "engine/display/shadows.h"
#include "events/text/speech_bubble.h"
#include "port/core/io_registers.h"
#include "tests/harness/console_fixture.h"

namespace {

// Sets the bubble's fields and the blend shadow once, then in each iteration steps the line
// counter from 0 to 227 and calls the hook at every step.
constexpr int kLinesPerFrame = 228;

void BubbleHBlankFrame(benchmark::State& state) {
  EnsureConsoleReady();
  gBubble.flags = 13 | 19 << kBubbleBlendEndShift;
  gBubble.blendControl = BubbleBlendControl(1);
  gBubble.blendWeights = BubbleFadeWeights(8);
  gDisplayRegisterShadow.blendControl = 0x00C4;
  for (auto _ : state) {
    for (int line = 0; line < kLinesPerFrame; ++line) {
      // The hook is called directly, so the line number is written by hand before each call.
      Reg16(kRegLineCounter) = static_cast<uint16_t>(line);
      BubbleHBlank();
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BubbleHBlankFrame)->Name("BubbleHBlank")->Unit(benchmark::kNanosecond);

}  // namespace
