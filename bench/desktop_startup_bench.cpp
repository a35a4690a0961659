// Start-up from a ROM file to the first game frame, stage by stage, on the
// synthetic ROM the end-to-end runs use (18 MB): reading the file,
// installing it, keeping the cached copy, preparing the game's data (the
// chapter table and the ROM table finder), and the game's start with its
// first frame. Goal: the game's own part (preparing, starting and the first
// frame) under 300 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "desktop/file_io.h"
#include "desktop/file_paths.h"
#include "desktop/rom_check.h"
#include "desktop/rom_loader.h"
#include "game/game_entry.h"
#include "port/core/data_areas.h"
#include "port/core/fresh_state.h"
#include "port/core/memory_map.h"
#include "port/core/rom_image.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/frame_stepper.h"
#include "tests/harness/main_road_rom.h"
#include "tests/harness/rules_rom.h"
#include "tests/harness/temp_dir.h"

namespace {

// The ROM kvd_test_rom writes: the main road's content, zeros up to past
// the highest table read at start-up.
const std::vector<uint8_t>& SyntheticRom() {
  static const std::vector<uint8_t> bytes = [] {
    RulesRom rom;
    main_road::PutMainRoadContent(rom);
    RomBuilder& builder = rom.Finish();
    builder.Put8(0x09200000 - 1, 0);
    return builder.Bytes();
  }();
  return bytes;
}

class StartUpFiles {
 public:
  StartUpFiles() {
    const std::vector<uint8_t>& rom = SyntheticRom();
    std::ofstream(RomPath(), std::ios::binary)
        .write(reinterpret_cast<const char*>(rom.data()), static_cast<std::streamsize>(rom.size()));
    SetPreferenceDirectory(dir_.Path().c_str());
  }
  ~StartUpFiles() { SetPreferenceDirectory(""); }
  std::string RomPath() const { return dir_.File("synthetic.qvk"); }

 private:
  TempDir dir_;
};

void BM_ReadRomFile(benchmark::State& state) {
  StartUpFiles files;
  for (auto _ : state) {
    size_t size = 0;
    uint8_t* bytes = ReadWholeFile(files.RomPath().c_str(), kMaxRomSize, &size);
    benchmark::DoNotOptimize(bytes);
    std::free(bytes);
  }
}
BENCHMARK(BM_ReadRomFile)->Unit(benchmark::kMillisecond);

void BM_InstallRom(benchmark::State& state) {
  EnsureConsoleReady();
  setenv("KVD_DEV_SKIP_ROM_CHECK", "1", 1);
  const std::vector<uint8_t>& rom = SyntheticRom();
  for (auto _ : state) benchmark::DoNotOptimize(InstallRomImage(rom.data(), rom.size()));
  unsetenv("KVD_DEV_SKIP_ROM_CHECK");
}
BENCHMARK(BM_InstallRom)->Unit(benchmark::kMillisecond);

// A second start: the cached copy is there and the same.
void BM_CacheRomCopy(benchmark::State& state) {
  StartUpFiles files;
  const std::vector<uint8_t>& rom = SyntheticRom();
  CacheRomCopy(rom.data(), rom.size());
  for (auto _ : state) CacheRomCopy(rom.data(), rom.size());
}
BENCHMARK(BM_CacheRomCopy)->Unit(benchmark::kMillisecond);

void InstallSyntheticRom() {
  EnsureConsoleReady();
  const std::vector<uint8_t>& rom = SyntheticRom();
  WriteRomImage(rom.data(), rom.size());
}

void BM_PrepareGameData(benchmark::State& state) {
  InstallSyntheticRom();
  for (auto _ : state) {
    PrepareGameData();
    TakeGameDataSnapshot();
  }
}
BENCHMARK(BM_PrepareGameData)->Unit(benchmark::kMillisecond);

// The reset of the game's state, the entry routine's start and the first
// presented frame.
void BM_StartAndFirstFrame(benchmark::State& state) {
  InstallSyntheticRom();
  PrepareGameData();
  TakeGameDataSnapshot();
  for (auto _ : state) {
    FrameStepper stepper{GameLoop{StartGameServices, RunGameLoopPass}};
    stepper.SetPaced(false);
    ResetGameState();
    stepper.StartGame();
    stepper.RunGameFrames(1);
  }
}
BENCHMARK(BM_StartAndFirstFrame)->Unit(benchmark::kMillisecond);

// The game's own part whole: preparing its data, starting, the first frame.
void BM_GamesOwnStartUp(benchmark::State& state) {
  InstallSyntheticRom();
  for (auto _ : state) {
    FrameStepper stepper{GameLoop{StartGameServices, RunGameLoopPass}};
    stepper.SetPaced(false);
    PrepareGameData();
    TakeGameDataSnapshot();
    ResetGameState();
    stepper.StartGame();
    stepper.RunGameFrames(1);
  }
}
BENCHMARK(BM_GamesOwnStartUp)->Unit(benchmark::kMillisecond);

}  // namespace
