// Shared set-up of the event tests: a synthetic ROM holding the scripts
// under test and a plain epilogue, an empty process engine and key state,
// and a frame that walks the event tree.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/proc.h"
#include "events/event_interpreter.h"
#include "port/core/memory_map.h"
#include "tests/harness/event_script.h"
#include "tests/harness/map/map_fixture.h"

// A chapter map is loaded because a map event's end routine reapplies the
// chapter's palette.
class EventTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    AddChapterMap(0, {});
    // The epilogue marks slot 15 so a test can see it ran.
    EventScript().SetSlot(15, 0xE9).End().PlaceAt(Rom(), kEventEpilogueScript);
    LoadMap(0);
    ProcSystemInit();
    InitKeyState(gKeyState);
  }

  RomBuilder& Rom() { return rom_.Builder(); }

  // Places the script in the ROM and installs the image.
  const uint8_t* Place(const EventScript& script) {
    const uint32_t address = script.Place(Rom());
    rom_.Install();
    return ConsoleAddress<const uint8_t>(address);
  }

  // One game frame of the event tree, with `held` keys.
  void Frame(uint16_t held = 0) {
    FeedKeyState(gKeyState, held);
    ProcRunTree(gProcTreeRoots[3]);
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }
  // Frames until no event runs; false when one still runs after `limit`.
  bool RunToEnd(int limit = 64) {
    for (int i = 0; i < limit; ++i) {
      if (!IsEventRunning() && !IsParallelEventRunning()) return true;
      Frame();
    }
    return !IsEventRunning() && !IsParallelEventRunning();
  }
  // Runs a script as a system event to its end.
  void Run(const EventScript& script, int kind = kEventKindSystem) {
    const uint8_t* at = Place(script);
    StartEvent(at, kind);
    ASSERT_TRUE(RunToEnd()) << DisassembleEventScript(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(at)));
  }
  static uint32_t Slot(int n) { return GetEventSlot(n); }
  static EventProc* Main() {
    Proc* proc = FindMainEventProc();
    return proc ? EventOf(proc) : nullptr;
  }
};
