// One whole frame of a battle scene at its busiest: the end-to-end chapter's
// attack (a hit, a miss, a killing critical, two synthetic animations) is
// played up to the frame of the scene with the most live processes, then
// that frame runs: the battle frame, the console frame that renders the
// lines and mixes the sound. Each iteration plays the chapter afresh up to
// there (untimed).
// Goals: the whole frame under 0.5 ms, its game part under 60 us.
#include <benchmark/benchmark.h>

#include <memory>

#include "battleanim/battle_anim.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/proc.h"
#include "tests/battleanim/battle_scene_e2e_chapter.h"

namespace {

class SceneFrame : public BattleSceneE2eChapter {
 public:
  void TestBody() override {}

  void Open(int frames) {
    SetUp();
    StopAfter(frames);
    PlayTheAttack();
  }

  void Close() { TearDown(); }

  // The frame of the scene with the most live processes (the first such),
  // counted in frames of play: found in one play of the attack, so that a
  // benchmark run alone does not replay the chapter for every frame.
  static int BusiestFrame() {
    static int busiest = -1;
    if (busiest >= 0) return busiest;
    int most = -1;
    SceneFrame probe;
    probe.WatchFrames([&] {
      if (mainLoopRoutine != EkrBattleMainCallback) return;
      int live = 0;
      for (const Proc& proc : gProcPool) live += ProcIsLive(&proc) ? 1 : 0;
      if (live > most) {
        most = live;
        busiest = probe.FramesRun();
      }
    });
    probe.Open(-1);
    probe.Close();
    return busiest;
  }
};

void BM_BattleSceneWholeFrame(benchmark::State& state) {
  const int busiest = SceneFrame::BusiestFrame();
  for (auto _ : state) {
    state.PauseTiming();
    auto fixture = std::make_unique<SceneFrame>();
    fixture->Open(busiest);
    state.ResumeTiming();
    RunMainLoopRoutine();
    state.PauseTiming();
    fixture->Close();
    fixture.reset();
    state.ResumeTiming();
  }
  state.counters["frame"] = busiest;
}
BENCHMARK(BM_BattleSceneWholeFrame)->Iterations(20)->Unit(benchmark::kMicrosecond);

void BM_BattleSceneGameFrame(benchmark::State& state) {
  const int busiest = SceneFrame::BusiestFrame();
  for (auto _ : state) {
    state.PauseTiming();
    auto fixture = std::make_unique<SceneFrame>();
    fixture->Open(busiest);
    state.ResumeTiming();
    RefreshKeyState(gKeyState);
    RunBattleAnimFrame();
    state.PauseTiming();
    fixture->Close();
    fixture.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BattleSceneGameFrame)->Iterations(20)->Unit(benchmark::kMicrosecond);

}  // namespace
