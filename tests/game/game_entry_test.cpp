/*
 * Checks how the game starts, runs frames and restarts, headless and without a player. The
 * fixture's tests drive a FrameStepper over the whole game loop: set up console memory, registers
 * or held keys, call StartGame, step frames, then read back registers, hooks, the proc pool and
 * the frame counter. What a start should react to has to be in place before StartGame. The last
 * test instead runs GameMain itself in a child process and leaves it by a long jump.
 */
#include "game/game_entry.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/fast_routines.h"
#include "engine/core/interrupts.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/proc.h"
#include "engine/core/save_header.h"
#include "engine/display/shadows.h"
#include "engine/text/messages.h"
#include "engine/ui/common.h"
#include "engine/ui/help_box.h"
#include "flow/game_controller.h"
#include "port/core/firmware.h"
#include "port/core/frame_driver.h"
#include "port/core/fresh_state.h"
#include "port/core/host_hooks.h"
#include "port/core/io_registers.h"
#include "port/core/lifecycle.h"
#include "port/core/memory_map.h"
#include "rules/mapview/map_sprites.h"
#include "screens/language_select.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/frame_stepper.h"
#include "tests/harness/game_loop.h"
#include "tests/harness/map_sprite_rom.h"
#include "tests/harness/rom_builder.h"

namespace {

class GameEntryTest : public ConsoleTest {
 protected:
  FrameStepper stepper{WholeGameLoop()};
};

// Liveness is tested first because a pool entry can keep a name from an earlier proc, and the null
// check keeps an unnamed proc away from strcmp.
bool GameControllerRuns() {
  for (const Proc& proc : gProcPool) {
    if (ProcIsLive(&proc) && proc.name && std::strcmp(proc.name, "GAMECTRL") == 0) return true;
  }
  return false;
}

TEST_F(GameEntryTest, RunsThousandsOfHeadlessFrames) {
  stepper.SetPaced(false);
  // Read before StartGame, so a frame counted by the start itself would make the difference 3001
  // and fail.
  const uint64_t before = FrameCounter();
  stepper.StartGame();
  ASSERT_TRUE(stepper.RunGameFrames(3000));
  EXPECT_EQ(FrameCounter() - before, 3000u);
  EXPECT_EQ(stepper.Host().presentedFrames, 3000);
  EXPECT_TRUE(GameControllerRuns());
  EXPECT_EQ(mainLoopRoutine, MainLoopFrame);
  EXPECT_EQ(kInterruptTableCell.Get(), &gInterruptHandlerTable);
  EXPECT_EQ(gInterruptHandlerTable.slots[kInterruptSlotVBlank], VBlankInterruptHandler);
  EXPECT_EQ(gInterruptHandlerTable.slots[kInterruptSlotHBlank], NoInterruptHandler);
  EXPECT_EQ(Reg16(kRegInterruptEnable) & kIrqVBlank, kIrqVBlank);
  EXPECT_EQ(Reg16(kRegInterruptMasterEnable), 1);
  // The start value with the save-memory wait bits that its first access sets.
  EXPECT_EQ(Reg16(kRegWaitControl), 0x45B4 | 0x3);
  EXPECT_EQ(WasSoftReset(), 0);
  EXPECT_EQ(frameDone, 0);
}

TEST_F(GameEntryTest, StartClearsWorkRamButTheTopOfInternalRam) {
  // A non-zero fill tells cleared bytes from untouched ones. The offsets checked below are
  // neighbours: 0x7F7F is the last byte the start clears, 0x7F80 the first it keeps.
  std::memset(ConsoleAddress(kIwramBase), 0x5A, kIwramUsedSize);
  std::memset(ConsoleAddress(kEwramBase), 0x5A, kEwramSize);
  stepper.StartGame();
  EXPECT_EQ(*ConsoleAddress(kIwramBase + 0x7F7F), 0);
  EXPECT_EQ(*ConsoleAddress(kIwramBase + 0x7F80), 0x5A);
  EXPECT_EQ(*ConsoleAddress(kEwramBase + kEwramSize - 1), 0);
}

TEST_F(GameEntryTest, ANonZeroWaitControlMarksASoftResetAndResetsTheOtherRegions) {
  // Has to be written before StartGame, which judges the kind of start by what it finds here.
  Reg16(kRegWaitControl) = 0x45B4;
  *ConsoleAddress<uint16_t>(kPaletteBase) = 0x7FFF;
  stepper.StartGame();
  EXPECT_EQ(WasSoftReset(), 1);
  EXPECT_EQ(*ConsoleAddress<uint16_t>(kPaletteBase), 0);
}

TEST_F(GameEntryTest, ResetKeysRestartTheGameFresh) {
  stepper.StartGame();
  ASSERT_TRUE(stepper.RunGameFrames(2));
  // Set by hand so that the held keys count. They stay bound for all three frames, yet just one
  // reset is expected, with this flag back at 0 afterwards.
  SoftResetEnableFlag() = 1;
  stepper.Host().boundKeys = kKeyA | kKeyB | kKeySelect | kKeyStart;
  const uint64_t before = FrameCounter();
  ASSERT_TRUE(stepper.RunGameFrames(3));
  EXPECT_EQ(stepper.SoftResets(), 1);
  EXPECT_EQ(FrameCounter() - before, 3u);  // the frame counter runs on across the reset
  EXPECT_EQ(SoftResetEnableFlag(), 0);
  EXPECT_EQ(WasSoftReset(), 0);  // every start clears the registers first
  // One controller, back at the language choice that only a start shows.
  EXPECT_EQ(ProcCountByScript(kGameCtrlScript), 1);
  EXPECT_EQ(ProcCountByScript(LanguageSelectScript), 1);
  EXPECT_TRUE(GameControllerRuns());
}

// Lets a test cause a reset from inside a proc's routine, without the reset keys or their enable
// flag.
void ResetFromTheVerticalBlank(Proc*) { BiosSoftReset(); }
constexpr ProcCommand kResetScript[] = {ProcCmdSetRoutine(ResetFromTheVerticalBlank), ProcCmdEnd()};

// L + Right + Select held from before a start, as a person holds them: the
// controller's first step sees them and opens the erase-save screen before
// the language choice, at power-on and after a soft reset.
TEST_F(GameEntryTest, TheEraseKeysHeldFromBeforeAStartOpenTheEraseScreenFirst) {
  constexpr int kEraseLabel = 18;
  const uint16_t eraseKeys = kKeyL | kKeyRight | kKeySelect;
  // Bound ahead of the start; no frame runs before the label is checked, so the choice must
  // already be made within StartGame.
  stepper.Host().boundKeys = eraseKeys;
  ResetGameState();  // as the program starts the game
  stepper.StartGame();
  EXPECT_EQ(GetGameCtrlLabel(FindGameCtrl()), kEraseLabel);
  EXPECT_EQ(ProcCountByScript(LanguageSelectScript), 0);

  // This start without keys, and the ASSERT_NE after it, prove that the erase label seen at the
  // end comes from the reset and not from the first half.
  stepper.Host().boundKeys = 0;
  ResetGameState();
  stepper.StartGame();
  ASSERT_TRUE(stepper.RunGameFrames(2));
  ASSERT_NE(GetGameCtrlLabel(FindGameCtrl()), kEraseLabel);
  stepper.Host().boundKeys = eraseKeys;
  ProcSpawn(kResetScript, 0);  // a reset the keys themselves do not ask for
  ASSERT_TRUE(stepper.RunGameFrames(1));
  EXPECT_EQ(stepper.SoftResets(), 1);
  EXPECT_EQ(GetGameCtrlLabel(FindGameCtrl()), kEraseLabel);
  EXPECT_EQ(ProcCountByScript(LanguageSelectScript), 0);
}

// The hooks of a record that holds only pointers, each as a pointer-sized word.
template <typename Hooks>
std::vector<uintptr_t> HookWords(const Hooks& hooks) {
  // A size that is no multiple of a word would lose its tail in the division below. With 8-byte
  // pointers, a 24-byte record gives 3 words.
  static_assert(sizeof(Hooks) % sizeof(uintptr_t) == 0);
  std::vector<uintptr_t> words(sizeof(Hooks) / sizeof(uintptr_t));
  std::memcpy(words.data(), &hooks, sizeof(Hooks));
  return words;
}

TEST_F(GameEntryTest, EveryEngineHookIsFilledAndSurvivesTheClearOfWorkRam) {
  // StartGame clears this memory, so a hook kept in it must be written after the clear or it reads
  // as 0 below.
  std::memset(ConsoleAddress(kIwramBase), 0x5A, kIwramUsedSize);
  stepper.StartGame();
  struct Case {
    const char* name;
    std::vector<uintptr_t> words;
  };
  const Case cases[] = {
      {"fast routines", HookWords(gFastRoutineSlots)},
      {"cell relaxation", {reinterpret_cast<uintptr_t>(kRelaxMoveMapCellSlot.Get())}},
      {"save memory", HookWords(gSaveMemoryHooks)},
      {"message names", {reinterpret_cast<uintptr_t>(gMessageNameHook)}},
      {"map priorities", {reinterpret_cast<uintptr_t>(gMapBgPrioritiesHook)}},
      {"interface", HookWords(gInterfaceHooks)},
      {"help boxes", HookWords(gHelpBoxHooks)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (size_t i = 0; i < c.words.size(); ++i) EXPECT_NE(c.words[i], 0u) << "hook " << i;
  }
}

TEST_F(GameEntryTest, SoftResetInsideAFrameLeavesNoFrameHalfOpen) {
  stepper.StartGame();
  ProcSpawn(kResetScript, 0);  // tree 0 runs inside the console frame
  // The frame the reset breaks off must be neither lost nor counted twice: five frames asked for,
  // five counted.
  const uint64_t before = FrameCounter();
  ASSERT_TRUE(stepper.RunGameFrames(5));
  EXPECT_EQ(stepper.SoftResets(), 1);
  EXPECT_EQ(FrameCounter() - before, 5u);
}

TEST_F(GameEntryTest, PreparingTheGameDataFindsTheRomTables) {
  RomBuilder rom;
  // Only the builder is told the address; PrepareGameData takes no argument and must find the
  // table in the installed ROM.
  map_sprite_rom::PutFullTable(rom, 0x08300000);
  rom.Install();
  StderrCapture capture;
  PrepareGameData();
  capture.Take();
  EXPECT_EQ(gMapSpriteTableFound, 1);
  EXPECT_EQ(gMapSpriteTable[11].sizeKind, 2);
}

int gFramesBeforeQuit;
// Decrements before comparing: from 3000, call 2999 leaves 1 and goes on, call 3000 leaves 0 and
// asks to quit.
bool PresentUntilQuit(const uint32_t*, int, int) { return --gFramesBeforeQuit > 0; }

// Does its own console set-up, as the death test has no fixture. The result is an exit code: 0
// only if exactly 3000 frames were counted and the controller is live.
int RunGameMainUntilQuit() {
  EnsureConsoleReady();
  ResetGameState();
  PortHostHooks hooks{};
  hooks.pumpEventsAndPresent = PresentUntilQuit;
  SetPortHostHooks(hooks);
  gFramesBeforeQuit = 3000;
  const uint64_t before = FrameCounter();
  // Quitting jumps back here with a non-zero value, which skips GameMain and falls through to the
  // return. The local above keeps its value across the jump because it is not changed after
  // setjmp.
  if (setjmp(QuitPoint()) == 0) {
    MarkRestartPointsRecorded(true);
    GameMain();
  }
  return FrameCounter() - before == 3000 && GameControllerRuns() ? 0 : 1;
}

TEST(GameEntryDeathTest, GameMainRunsUntilThePresentationAsksToQuit) {
  // The threadsafe style starts the test binary anew for the child instead of continuing from a
  // plain fork, and the exit keeps GameMain's state out of the other tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(RunGameMainUntilQuit()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
