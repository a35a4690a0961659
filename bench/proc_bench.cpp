#include <benchmark/benchmark.h>

#include "engine/core/proc.h"

namespace {

void Tick(Proc* proc) { ++proc->sleepCounter; }

constexpr ProcCommand kBusy[] = {ProcCmdLabel(0), ProcCmdCall(Tick), ProcCmdYield(), ProcCmdGoto(0),
                                 ProcCmdEnd()};
constexpr ProcCommand kRoutine[] = {ProcCmdSetRoutine(Tick), ProcCmdEnd()};

// A full pool: eight top procs in tree 3 with seven children each, half of
// them stepping their script and half a routine, walked once per iteration.
void BM_WalkFullPool(benchmark::State& state) {
  ProcSystemInit();
  for (int top = 0; top < 8; ++top) {
    Proc* parent = ProcSpawn(kBusy, 3);
    for (int child = 0; child < 7; ++child) ProcSpawn(child % 2 ? kBusy : kRoutine, parent);
  }
  for (auto _ : state) ProcRunTree(gProcTreeRoots[3]);
  state.SetItemsProcessed(state.iterations() * kMaxProcs);
}
BENCHMARK(BM_WalkFullPool);

void BM_SpawnAndTerminate(benchmark::State& state) {
  ProcSystemInit();
  for (auto _ : state) ProcTerminate(ProcSpawn(kRoutine, 3));
}
BENCHMARK(BM_SpawnAndTerminate);

}  // namespace
