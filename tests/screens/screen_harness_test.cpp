/*
 * Tests two helpers that other tests lean on. The first fixture's test composes a save image with
 * slots, a suspend, header marks, a bonus record, a song unlock and an arena team, then reads each
 * back through the save readers rather than the builder. The second runs a two-step proc script
 * under scripted key input and checks that the driver logs its sound, label change, map and
 * palette writes and ending.
 */
#include <gtest/gtest.h>

#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/sound/music_control.h"
#include "engine/sound/music_player.h"
#include "engine/ui/common.h"
#include "events/event_flags.h"
#include "port/core/io_registers.h"
#include "rules/save/game_slots.h"
#include "rules/save/link_arena_save.h"
#include "rules/save/save_memory.h"
#include "rules/save/suspend_save.h"
#include "rules/unit_table.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/save_image_builder.h"
#include "tests/harness/screen_driver.h"

namespace {

class SaveImageBuilderTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    // Characters 1 to 50 cover every number the test puts in a slot, suspend or arena team; a
    // higher number there needs this range raised.
    for (int character = 1; character <= 50; ++character)
      rom.PutCharacter(character, Character(character, 1));
    rom.PutClass(1, Class(1));
    rom.Install();
  }
  RulesRom rom;
};

TEST_F(SaveImageBuilderTest, SlotsSuspendHeaderRecordsAndTeamsReadBackThroughTheGamesReaders) {
  BonusEntryBytes bonus{};
  bonus[0] = 7;
  // Chapter numbers differ between records (4, 8 and 9), so a read from the wrong one shows up as
  // a mismatch.
  SaveImageBuilder()
      .Slot({.slot = 1,
             .chapter = 4,
             .gold = 1234,
             .options = 0x200,
             .characters = {3, 9},
             .permanentFlags = {120}})
      .Slot({.slot = 2, .chapter = 8, .characters = {5}})
      .Suspend({.slot = 2, .chapter = 9, .turn = 6, .characters = {5, 6}})
      .Header([](SaveHeader& h) { h.completionMarks = 0x05; })
      .Bonus(3, bonus)
      .UnlockSong(17)
      .ArenaTeam(2, "TEAM", {3, 4});
  EXPECT_EQ(gPlayState.chapter, 0);  // the records are left wiped

  ASSERT_TRUE(IsSuspendSaveValid(kSuspendBlockA));
  PlayState suspended{};
  ASSERT_TRUE(ReadSuspendPlayState(kSuspendBlockA, &suspended));
  EXPECT_EQ(suspended.slot, 2);
  EXPECT_EQ(suspended.turn, 6);

  // Loading a slot drops the suspend, as in the game: read it first.
  LoadGame(1);
  EXPECT_EQ(gPlayState.chapter, 4);
  EXPECT_EQ(gPlayState.gold, 1234u);
  EXPECT_EQ(gPlayState.gameOptions, 0x200u);
  // Unit slots count from 1, so slot 2 holds the second entry of {3, 9}.
  EXPECT_EQ(UnitCharacterNumber(UnitBySlot(2)), 9);
  EXPECT_TRUE(IsPermanentEventFlagSet(120));

  SaveHeader header{};
  ASSERT_TRUE(ReadSaveHeader(&header));
  EXPECT_EQ(header.completionMarks, 0x05);
  EXPECT_TRUE(IsBonusRecordValid());
  EXPECT_TRUE(IsUnlockRecordBitSet(nullptr, 17));
  char name[kLinkArenaNameBytes] = {};
  ASSERT_TRUE(ReadLinkArenaTeamName(2, name));
  EXPECT_STREQ(name, "TEAM");
  EXPECT_EQ(SaveImageBuilder::Image().size(), 0x10000u);
}

// A small screen: A plays sound 106, paints BG0, writes a palette colour
// and goes to label 2, where it ends on B.
void ScreenHarnessTestWait(Proc* proc) {
  // Tests new presses, so holding A does not count again. The jump to label 2 replaces this
  // routine, which is why the writes happen once.
  if (gKeyState->newPresses & kKeyA) {
    PlayInterfaceSound(kSoundConfirm);
    BgMapBuffer(0)[5] = 0x1234;
    gPaletteBuffer[3] = 0x7FFF;
    ProcGotoLabel(proc, 2);
  }
}
void ScreenHarnessTestEnd(Proc* proc) {
  // Stopping the routine lets the script move on to its end command, which finishes the proc.
  if (gKeyState->newPresses & kKeyB) ProcStopRoutine(proc);
}
constexpr ProcCommand kScreenHarnessTestScript[] = {
    ProcCmdLabel(1), ProcCmdSetRoutine(ScreenHarnessTestWait),
    ProcCmdLabel(2), ProcCmdSetRoutine(ScreenHarnessTestEnd),
    ProcCmdEnd(),
};

class ScreenDriverTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    // Songs go into the builder before Install, so the installed image includes song 106.
    AddSilentSongs(rom.Builder(), {106});
    rom.Install();
    SoundInit();
    ProcSystemInit();
    InitKeyState(gKeyState);
  }
  RulesRom rom;
};

TEST_F(ScreenDriverTest, LogsSoundsLabelsMapsAndPalettesFrameByFrame) {
  ScreenDriver driver;
  driver.WatchSounds({106});
  driver.WatchBgMaps(1);
  driver.WatchPalettes();
  ProcSpawn(kScreenHarnessTestScript, ProcTree(3));
  driver.WatchScript(kScreenHarnessTestScript, "screen");
  driver.Start();
  // The two idle frames are 0 and 1, so A lands on frame 2, the number the log checks expect.
  driver.Play(KeyScript().Idle(2).Tap(kKeyA, 2).Tap(kKeyB));
  const std::string log = driver.Text(true);
  EXPECT_NE(log.find("2: sound 106\n"), std::string::npos) << log;
  EXPECT_NE(log.find("2: screen label 2\n"), std::string::npos) << log;
  EXPECT_NE(log.find("2: BG0 map "), std::string::npos) << log;
  EXPECT_NE(log.find("2: palettes "), std::string::npos) << log;
  EXPECT_NE(log.find("screen ended"), std::string::npos) << log;
  // Comparing the whole list also proves that the sound was logged just once.
  EXPECT_EQ(driver.Values(ScreenEvent::kSound), std::vector<int>{106});
  // Idle gives 2 frames, the A tap with its argument of 2 gives 3, and the default B tap gives 2,
  // 7 in total.
  EXPECT_EQ(driver.Frames(), 2 + 3 + 2);
}

}  // namespace
