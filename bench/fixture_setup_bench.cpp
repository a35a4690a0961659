// What a test pays before its first check: the console fixture's fresh state
// with a small synthetic ROM installed, the battle tests' rules ROM with its
// chapter map loaded, and a chapter drawn as text with its units placed.
// Every game-suite test starts with one of these, in a process of its own
// or after hundreds of others in one.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "port/core/lifecycle.h"
#include "port/core/memory_map.h"
#include "tests/harness/battle/battle_fixture.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/map/ascii_chapter.h"
#include "tests/harness/rom_builder.h"

namespace {

// The fixtures' set-up and tear-down made callable outside a test run.
template <typename Fixture>
class Opened : public Fixture {
 public:
  void Open() { Fixture::SetUp(); }
  void Close() { Fixture::TearDown(); }
  void TestBody() override {}
};

void ConsoleFixtureWithSyntheticRom(benchmark::State& state) {
  for (auto _ : state) {
    Opened<ConsoleTest> test;
    test.Open();
    RomBuilder rom;
    rom.Put32(0x08000200, 0x12345678);
    rom.Add(std::vector<uint8_t>(0x800, 0x5A));
    rom.PutText(0x08A00000, "TABLE");
    rom.Install();
    test.Close();
  }
  if (*ConsoleAddress<uint32_t>(0x08000200) != 0x12345678u) state.SkipWithError("the ROM is not installed");
}
BENCHMARK(ConsoleFixtureWithSyntheticRom)->Unit(benchmark::kMillisecond);

void BattleRulesRom(benchmark::State& state) {
  for (auto _ : state) {
    Opened<battle_test::BattleTest> test;
    test.Open();
    test.Close();
  }
  if (InstalledRomSize() == 0) state.SkipWithError("the rules ROM is not installed");
}
BENCHMARK(BattleRulesRom)->Unit(benchmark::kMillisecond);

class TextChapter : public AsciiChapterTest {
 public:
  void Build() {
    BuildChapter(
        {
            "...f....~~....m",
            ".A.f....~~...m.",
            "...ff...dd.....",
            "........~~..B..",
            "####....~~.....",
            "...............",
        },
        {{'A', 1}, {'B', 0x81}});
  }
};

void SyntheticChapter(benchmark::State& state) {
  for (auto _ : state) {
    Opened<TextChapter> test;
    test.Open();
    test.Build();
    test.Close();
  }
  if (gBattleMapGrids.width != 15) state.SkipWithError("the chapter is not loaded");
}
BENCHMARK(SyntheticChapter)->Unit(benchmark::kMillisecond);

}  // namespace
