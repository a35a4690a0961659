// A trigger scan over a long list: 64 entries of mixed kinds, only the
// last of which matches, so the walk tests every one of them.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/play_state.h"
#include "events/event_flags.h"
#include "events/event_triggers.h"
#include "port/core/memory_map.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/rom_builder.h"

namespace {

constexpr int kEntries = 64;
constexpr uint32_t kScript = 0x08123450;

void FindFirstTriggeredEventOver64Entries(benchmark::State& state) {
  EnsureConsoleReady();
  ClearChapterEventFlags();
  ClearPermanentEventFlags();
  gPlayState.turn = 5;
  gPlayState.phase = 0;
  std::vector<uint32_t> words;
  for (int i = 0; i < kEntries - 1; ++i) {
    const uint32_t flag = static_cast<uint32_t>(1 + i % 99) << 16;
    switch (i % 4) {
      case 0:
        words.insert(words.end(), {2 | flag, kScript, 1u | 255u << 8 | 0x80u << 16});
        break;                                                                         // enemy phase
      case 1: words.insert(words.end(), {1 | flag, kScript, 250}); break;              // condition flag clear
      case 2: words.insert(words.end(), {3 | flag, kScript, 7u | 9u << 8, 0}); break;  // another pair
      default:
        words.insert(words.end(), {5 | flag, kScript, 3u | 4u << 8 | 17u << 16});
        break;  // another tile
    }
  }
  words.insert(words.end(), {2, kScript, 1u | 255u << 8});  // turn 1.., player phase
  words.push_back(0);
  std::vector<uint8_t> bytes;
  for (uint32_t w : words)
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(w >> 8 * i));
  RomBuilder rom;
  const uint32_t list = rom.Add(bytes);
  rom.Install();
  EventCheck check{};
  for (auto _ : state) {
    check.entry = ConsoleAddress<const uint8_t>(list);
    check.x = check.y = -1;
    benchmark::DoNotOptimize(FindFirstTriggeredEvent(&check));
  }
  if (check.script != kScript) state.SkipWithError("the last entry did not match");
}
BENCHMARK(FindFirstTriggeredEventOver64Entries)->Unit(benchmark::kMicrosecond);

}  // namespace
