// The event interpreter's inner loop: a script that counts in a slot with
// arithmetic and a backward if-goto, about 1,000 commands in one frame.
#include <benchmark/benchmark.h>

#include "engine/core/key_state.h"
#include "engine/core/proc.h"
#include "events/event_interpreter.h"
#include "port/core/memory_map.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/event_script.h"
#include "tests/harness/rom_builder.h"

namespace {

constexpr uint32_t kLoops = 500;  // two commands each

void SlotLoopOfAThousandCommands(benchmark::State& state) {
  EnsureConsoleReady();
  ProcSystemInit();
  InitKeyState(gKeyState);
  RomBuilder rom;
  // Slot 1 starts at 0 and grows by slot 3 until it reaches the limit in slot 4, so 500 passes of
  // add and jump make 1,000 commands. The long sleep then stops the run before the end command,
  // which keeps the event there for the next iteration.
  const uint32_t address = EventScript()
                               .SetSlot(3, 1)
                               .SetSlot(4, kLoops)
                               .SetSlot(1, 0)
                               .Label(1)
                               .Arith(0, 1, 1, 3)
                               .IfGoto(5, 1, 1, 4)
                               .Sleep(0, 1000)
                               .End()
                               .Place(rom);
  rom.Install();
  const uint8_t* script = ConsoleAddress<const uint8_t>(address);
  StartEvent(script, kEventKindScreen);
  Proc* proc = FindMainEventProc();
  EventProc* event = EventOf(proc);
  for (auto _ : state) {
    // The previous run stopped at the sleep, so the script is rewound and the leftover sleep count
    // cleared; the slots need no reset here because the script's first commands set them.
    event->pc = event->scriptStart = script;
    event->sleepCounter = 0;
    RunEventScript(proc);
    benchmark::DoNotOptimize(GetEventSlot(1));
  }
  // Holds 500 after any number of iterations, since each run zeroes slot 1 first.
  if (GetEventSlot(1) != kLoops) state.SkipWithError("the loop did not run to its count");
}
BENCHMARK(SlotLoopOfAThousandCommands)->Unit(benchmark::kMicrosecond);

}  // namespace
