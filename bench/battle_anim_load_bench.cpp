// Loading both sides' battle animations, as the scene does at its start and
// after each arena exchange: two scripts, two sprite-list areas and the
// palettes unpacked. Goal: under 400 microseconds.
#include <benchmark/benchmark.h>

#include <vector>

#include "battleanim/battle_anim_data.h"
#include "tests/harness/anim_set_writer.h"
#include "tests/harness/battle/animated_sides.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/rom_builder.h"

namespace {

constexpr uint32_t kCatalogueAt = 0x08300000;
constexpr int kLeftAnim = 1;
constexpr int kRightAnim = 2;

// Bytes that pack about as well as a unit's sprite lists: runs of small
// numbers with a changing value every few bytes.
std::vector<uint8_t> Busy(size_t bytes, uint32_t seed) {
  std::vector<uint8_t> data(bytes);
  for (size_t i = 0; i < bytes; ++i) {
    seed = seed * 1103515245u + 12345u;
    data[i] = static_cast<uint8_t>(i % 4 == 0 ? seed >> 24 : i / 12);
  }
  return data;
}

AnimSetAddresses PlaceLargeAnim(RomBuilder& rom, uint32_t seed) {
  AnimSetWriter set;
  for (int k = 0; k < 12; ++k) {
    set.Section(k, set.Script().Here());
    for (int frame = 0; frame < 40; ++frame)
      set.Script().FrameWithSheet(4, frame, 0x08400000, 12 * frame).Command(13);
    set.Script().End();
  }
  set.Palettes(AnimPaletteBanks(static_cast<uint16_t>(seed)));
  AnimSetAddresses at = set.Place(rom, 0);
  at.leftSprites = PlaceLz77(rom, Busy(0x4000, seed));
  at.rightSprites = PlaceLz77(rom, Busy(0x4000, seed + 1));
  return at;
}

void LoadBothSides(benchmark::State& state) {
  EnsureConsoleReady();
  RomBuilder rom;
  std::vector<AnimCatalogueRow> rows = StandardAnimCatalogue(rom, PlaceLargeAnim(rom, 1));
  rows[kRightAnim].at = PlaceLargeAnim(rom, 2);
  PutAnimCatalogue(rom, kCatalogueAt, rows, 12, 32);
  rom.Install();
  BuildBattleAnimEntries(ConsoleAddress<const uint8_t>(kCatalogueAt));

  static AnimatedSides sides;
  sides.Install(kLeftAnim, kRightAnim);

  for (auto _ : state) {
    LoadBattleAnimData();
    benchmark::DoNotOptimize(BattleSpriteBuffer(1)[0x100]);
  }
  if (gBattleAnimScriptBytes[0] == 0 || gBattleAnimScriptBytes[1] == 0)
    state.SkipWithError("nothing was unpacked");
  BuildBattleAnimEntries(nullptr);
}
BENCHMARK(LoadBothSides)->Unit(benchmark::kMicrosecond);

}  // namespace
