// The save-file menu and the slot picker: entries, slot cursor, hand-back,
// the slot action, the prompt's warning, the leader information and the
// picker's chapter fix, on small save images.
#include "screens/save_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/display/palette.h"
#include "engine/display/screen_effects.h"
#include "engine/display/sprite_buffer.h"
#include "engine/display/sprite_layers.h"
#include "engine/sound/music_player.h"
#include "engine/ui/help_box.h"
#include "events/event_flags.h"
#include "flow/world_map.h"
#include "port/core/io_registers.h"
#include "port/core/video_writes.h"
#include "rules/chapter_data.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/save/game_slots.h"
#include "rules/save/save_memory.h"
#include "rules/save/suspend_save.h"
#include "screens/extras_menu.h"
#include "screens/new_game_mode.h"
#include "screens/save_menu_drawing.h"
#include "tests/harness/held_game_ctrl.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/save_image_builder.h"
#include "tests/harness/screen_driver.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

// Upper bound for the waits on the menu, so a state that is never reached fails the test instead
// of hanging it.
constexpr int kSaveMenuFrameLimit = 400;
// A proc running this script halts at once and stays alive. Tests use it as a parent for the
// picker, or as a carrier for a hand-filled SaveMenuState that no menu routine changes between the
// test's steps.
constexpr ProcCommand kSaveMenuTestIdleScript[] = {ProcCmdHalt(), ProcCmdEnd()};

// Fixture for both kinds of test here: those that call menu functions on a local SaveMenuState,
// and those that run the real menu frame by frame. For the second kind the order is save image,
// StartMenu or StartSaveSlotPicker, driver.Start, then WaitFor before the first key.
class SaveMenuTest : public RulesTest {
 protected:
  // All test data goes into the builder before rom.Install(), and the chapter table is loaded
  // after it. A test that puts in more data later has to install again, as the palette test does.
  void SetUp() override {
    RulesTest::SetUp();
    // Covers the character ids the save images below use: 1, 4 and 15.
    for (int character = 1; character <= 20; ++character)
      rom.PutCharacter(character, Character(character, 1));
    rom.PutClass(1, Class(1));
    const uint16_t metatile[1] = {0};
    for (int chapter = 0; chapter <= 12; ++chapter) rom.AddPlainChapter(chapter, 1, 1, metatile);
    AddSilentSongs(rom.Builder(), {96, 102, 103, 106, 107, 108});
    PutTestFont(rom.Builder());
    PutTestFontColours(rom.Builder());
    PutHelpBoxGraphics(rom.Builder());
    PutReadableFileMenuLabels(rom.Builder());
    rom.Install();
    LoadChapterTable();
    SoundInit();
    ProcSystemInit();
    InitKeyState(gKeyState);
  }

  // The controller is created first because the menu is started on it and leaves its next action
  // there. No frame runs here; the caller still has to start the driver.
  Proc* StartMenu() {
    controller = StartHeldGameCtrl();
    StartTitleSaveMenu(controller);
    return FindTitleSaveMenu();
  }

  // A matching screenState is not enough to press a key: the menu must also have a routine, have
  // no animation counter running and have finished fading in. A key sent earlier could be lost and
  // the test would go on from the wrong place.
  static bool SaveMenuTakesKeys(int state) {
    Proc* menu = FindTitleSaveMenu();
    if (!menu || !menu->routine || IsBrightnessFadeInRunning()) return false;
    const SaveMenuState* s = SaveMenuStateOf(menu);
    return s->screenState == state && s->animCounter == 0;
  }

  // A failed ASSERT returns from this helper only, not from the test, which is why callers wrap it
  // in ASSERT_NO_FATAL_FAILURE.
  void WaitFor(int state) {
    ASSERT_GE(driver.RunUntil([&] { return SaveMenuTakesKeys(state); }, kSaveMenuFrameLimit), 0)
        << "state " << state;
  }
  // The released frame makes the next Tap a fresh press rather than a held key. Two frames pass in
  // all, so tests that check the state right after a press call driver.Frame themselves.
  void Tap(uint16_t key) {
    driver.Frame(key);
    driver.Frame(0);
  }
  // Looks the menu proc up again at each call, so it is for use while the menu runs. Tests that
  // wait for the end check FindTitleSaveMenu() for null instead.
  SaveMenuState* Menu() { return SaveMenuStateOf(FindTitleSaveMenu()); }
  // Reads the held controller, not the menu, so it still works once the menu has ended. It needs
  // StartMenu to have set the controller.
  int Action() { return GameCtrlStateOf(controller)->nextAction; }

  RulesRom rom;
  ScreenDriver driver;
  Proc* controller = nullptr;
};

// ---- Entries ----

TEST_F(SaveMenuTest, EntriesFollowTheUsedSlotsAndTheResume) {
  struct Case {
    int used;
    bool resume;
    int bits;
    int count;
  };
  // Bits 2, 4 and 8 need a used slot, 4 and 16 need an empty one, and 32 is there in each case.
  // With one slot used and no resume that gives 2 + 4 + 8 + 16 + 32, five entries; with three
  // used, 4 and 16 drop out and 2 + 8 + 32 remain.
  const Case cases[] = {
      {0, false, 16 | 32, 2},
      {0, true, 1 | 16 | 32, 3},
      {1, false, 2 | 4 | 8 | 16 | 32, 5},
      {2, true, 1 | 2 | 4 | 8 | 16 | 32, 6},
      {3, false, 2 | 8 | 32, 3},
      {3, true, 1 | 2 | 8 | 32, 4},
  };
  // The slots and the resume are faked in the menu's fields below, but the extras are worked out
  // from save memory, so that has to be blank for the extras check to hold.
  SaveImageBuilder blank;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.used);
    SaveMenuState menu{};
    // The first `used` slots get a title other than the empty mark. For used = 2, slots 0 and 1
    // count as taken and slot 2 as empty.
    for (int slot = 0; slot < 3; ++slot) menu.slotTitle[slot] = slot < c.used ? 1 : kSlotEmptyTitle;
    menu.resumeState = c.resume ? kResumeOffered : kResumeDropped;
    BuildTitleMenuEntries(&menu);
    EXPECT_EQ(menu.entryBits, c.bits);
    EXPECT_EQ(menu.entryCount, c.count);
    EXPECT_EQ(menu.extrasBits, kExtraSoundRoom) << "blank save memory: only the sound room";
  }
}

TEST_F(SaveMenuTest, ExtrasFollowTheirConditionsInBitOrder) {
  BonusEntryBytes bonus{};
  bonus[0] = 1;  // new
  SaveImageBuilder()
      .Slot({.slot = 1, .flags = kPlayStateCompleted, .characters = {1}})
      .Bonus(0, bonus)
      .Header([](SaveHeader& h) { h.completionMarks |= 1; });
  SaveMenuState menu{};
  // The headers are read first because the entry list is built from the slot titles they leave in
  // the menu.
  for (int slot = 0; slot < 3; ++slot) ReadSaveSlotHeader(slot, &menu);
  BuildTitleMenuEntries(&menu);
  EXPECT_EQ(menu.extrasBits & (kExtraLinkArena | kExtraSoundRoom | kExtraPostGameMap | kExtraBonusItems),
            kExtraLinkArena | kExtraSoundRoom | kExtraPostGameMap | kExtraBonusItems);
  EXPECT_EQ(menu.extrasBits & (8 | kExtraMap), 0) << "never offered";
  // NthEntryBit counts set bits from the lowest up, skipping the clear ones, so it turns a cursor
  // row into an entry.
  EXPECT_EQ(NthEntryBit(menu.extrasBits, 0), kExtraLinkArena);
  EXPECT_EQ(NthEntryBit(menu.extrasBits, 1), kExtraSoundRoom);
  EXPECT_EQ(menu.entryBits & kEntryExtras, kEntryExtras);
  // The reverse direction, from an entry to its row: with one used slot and no suspend, bits 2, 4,
  // 8 and 16 lie below the extras, which puts them on row 4.
  EXPECT_EQ(CountEntryBitsBelow(kEntryExtras, &menu), 4);
}

TEST_F(SaveMenuTest, SlotSearchAndCursorMovePerEntry) {
  SaveImageBuilder().Slot({.slot = 0, .characters = {1}}).Slot({.slot = 2, .characters = {1}});
  // The start slot itself is tested first: from 0, looking for a used slot, the answer is 0 and
  // not 2. From 1, which is empty, the search goes on in the given direction.
  EXPECT_EQ(FindSaveSlotWithState(0, true, 1), 0);
  EXPECT_EQ(FindSaveSlotWithState(1, true, 1), 2);
  EXPECT_EQ(FindSaveSlotWithState(1, true, -1), 0);
  EXPECT_EQ(FindSaveSlotWithState(0, false, 1), 1);
  EXPECT_EQ(FindSaveSlotWithState(2, false, -1), 1);

  struct Case {
    const char* name;
    uint16_t entry;
    uint8_t copySource;
    uint8_t from;
    int direction;
    uint8_t to;
  };
  // Slots 0 and 2 are used and 1 is empty. The cursor steps once and then searches on with
  // wrapping: continue from 0 downwards passes 1 and reaches 2. For new game, 1 is the one empty
  // slot, so the search comes round to where it began.
  const Case cases[] = {
      {"continue skips the empty slot", kEntryContinue, kNoSlot, 0, 1, 2},
      {"continue up wraps", kEntryContinue, kNoSlot, 0, -1, 2},
      {"copy before a source: used slots", kEntryCopy, kNoSlot, 2, 1, 0},
      {"copy after a source: empty slots", kEntryCopy, 0, 0, 1, 1},
      {"erase", kEntryErase, kNoSlot, 2, 1, 0},
      {"new game: empty slots", kEntryNewGame, kNoSlot, 1, 1, 1},
      {"save steps over every slot", kEntrySave, kNoSlot, 0, 1, 1},
      {"save wraps", kEntrySave, kNoSlot, 0, -1, 2},
      {"resume never moves", kEntryResume, kNoSlot, 2, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SaveMenuState menu{};
    menu.chosenEntry = c.entry;
    menu.copySource = c.copySource;
    menu.slot = c.from;
    MoveSlotCursor(&menu, c.direction);
    EXPECT_EQ(menu.slot, c.to);
  }
  SaveImageBuilder().Slot({.slot = 0}).Slot({.slot = 1}).Slot({.slot = 2});
  SaveMenuState full{};
  full.chosenEntry = kEntryNewGame;
  full.slot = 0;
  // When no slot qualifies the cursor does not stay on 0 but becomes kNoSlot, so code that indexes
  // by the slot has to allow for that value.
  MoveSlotCursor(&full, 1);
  EXPECT_EQ(full.slot, kNoSlot) << "no empty slot";
  EXPECT_EQ(FindSaveSlotWithState(0, false, 1), kNoSlot);
}

// ---- Hand-back ----

TEST_F(SaveMenuTest, TheMenuHandsTheControllerItsAction) {
  struct Case {
    const char* name;
    uint16_t chosen;
    uint8_t extra;
    int action;  // kUntouchedCtrlByte: none
  };
  // The third column matters for the rows with entry 32, the extras, where the action depends on
  // which extra was chosen. kUntouchedCtrlByte means EndSaveMenu must leave the controller's byte
  // as it found it.
  const Case cases[] = {
      {"back", 0x100, 0, 5},
      {"backed-out load picker", 0x180, 0, 10},
      {"backed-out save picker", 0x140, 0, kUntouchedCtrlByte},
      {"saved in the picker", 0x40, 0, kUntouchedCtrlByte},
      {"resume", 1, 0, 4},
      {"continue", 2, 0, 2},
      {"new game", 16, 0, 0},
      {"link arena", 32, kExtraLinkArena, 6},
      {"post-game map", 32, kExtraPostGameMap, 12},
      {"sound room", 32, kExtraSoundRoom, kUntouchedCtrlByte},
  };
  // The slot and the suspend hold different chapters, 5 and 7, so gPlayState.chapter shows below
  // which of the two was loaded.
  SaveImageBuilder()
      .Slot({.slot = 1, .chapter = 5, .characters = {1}})
      .Suspend({.slot = 1, .chapter = 7, .turn = 3, .characters = {1}});
  const std::vector<uint8_t> image = SaveImageBuilder::Image();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Ending the menu may change the saves, so each case starts again from the same image.
    std::memcpy(ConsoleAddress<uint8_t>(kSaveRamBase), image.data(), image.size());
    ProcSystemInit();
    gPlayState = {};
    Proc* held = StartHeldGameCtrl();
    // EndSaveMenu works on the proc's state and its parent controller, so a halted proc with a
    // filled-in state is enough and no frame has to run.
    Proc* menu = ProcSpawn(kSaveMenuTestIdleScript, held);
    SaveMenuState* state = SaveMenuStateOf(menu);
    *state = {};
    state->chosenEntry = c.chosen;
    state->extrasChoice = c.extra;
    state->slot = 1;
    IsSuspendSaveValid(kSuspendBlockA);  // as the menu's reading of the suspend does
    EndSaveMenu(menu);
    EXPECT_EQ(GameCtrlStateOf(held)->nextAction, c.action);
    if (c.chosen == 1) {
      EXPECT_EQ(gPlayState.chapter, 7) << "the suspend loaded";
    }
    if (c.chosen == 2) {
      EXPECT_EQ(gPlayState.chapter, 5) << "the slot loaded";
    }
    if (c.extra == kExtraPostGameMap) {
      EXPECT_TRUE(gPlayState.flags & kPlayStatePostGame);
    }
  }
}

TEST_F(SaveMenuTest, AHeldUpStopsAtTheFirstEntryAndAFreshPressWraps) {
  SaveImageBuilder().Slot({.slot = 0, .characters = {1}});
  StartMenu();
  driver.Start();
  ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelMainList));
  // Moves off the first row so that the held Up has one step to make before it meets the top.
  Tap(kKeyDown);
  ASSERT_EQ(Menu()->cursor, 1);
  // The first frame moves the cursor from 1 to 0; the repeats that follow must leave it there.
  for (int frame = 0; frame < 30; ++frame) driver.Frame(kKeyUp);  // repeats from frame 12
  EXPECT_EQ(Menu()->cursor, 0) << "the repeat does not wrap";
  // Without this released frame the next Up would still count as held.
  driver.Frame(0);
  driver.Frame(kKeyUp);
  // With one used slot and no suspend there are five entries, so the cursor goes from 0 to 4.
  EXPECT_EQ(Menu()->cursor, Menu()->entryCount - 1) << "a fresh press wraps";
}

// ---- Slot action ----

TEST_F(SaveMenuTest, ErasingTheSuspendsSlotDropsResumeAndTheListStaysOnTheNextSlot) {
  // Slot 0 is written after slot 2, which makes it the last saved, so the slot list opens on it.
  // It is also the slot the suspend names, so erasing it has to take the suspend too.
  SaveImageBuilder()
      .Slot({.slot = 2, .characters = {1}})
      .Slot({.slot = 0, .characters = {1}})
      .Suspend({.slot = 0, .chapter = 3, .characters = {1}});
  StartMenu();
  driver.Start();
  ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelMainList));
  EXPECT_EQ(Menu()->entryBits, 1 | 2 | 4 | 8 | 16 | 32);
  EXPECT_EQ(Menu()->suspendSlot, 0);
  // Resume is on row 0, so three steps pass continue and copy and stop on row 3.
  Tap(kKeyDown);
  Tap(kKeyDown);
  Tap(kKeyDown);  // erase
  Tap(kKeyA);
  ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelSlotList));
  EXPECT_EQ(Menu()->slot, 0) << "the last saved slot";
  Tap(kKeyA);
  EXPECT_EQ(Menu()->prompt, 2) << "no is highlighted";
  // An open prompt holds 1 for yes and 2 for no, and 0 means none is open. Erase opens on no, so
  // Left is needed before A confirms.
  Tap(kKeyLeft);
  Tap(kKeyA);
  // The flip: the slot's affine group squashes the panel to (256 - 32t)/256
  // of its height, is read again edge-on at frame 8 and opens again.
  std::map<int, int> heights;  // by frame of the action, the last value it left
  // Waits for the action to begin, since the loop below ends as soon as it sees the slot list
  // state and would otherwise stop before the first frame.
  ASSERT_GE(driver.RunUntil([&] { return Menu()->screenState == kSaveMenuLabelSlotAction; }, 10), 0);
  for (int frame = 0; frame < 80 && Menu()->screenState != kSaveMenuLabelSlotList; ++frame) {
    const bool acting = Menu()->screenState == kSaveMenuLabelSlotAction;
    // Read before the frame runs, because the frame advances the counter and the recorded value
    // has to belong to the step that produced it.
    const int t = Menu()->animCounter;
    driver.Frame(0);
    // Entry 3 carries the fourth parameter of affine group 0, the vertical one. Step 8, where the
    // panel is edge-on, is left out.
    if (acting && t <= 16 && t != 8) heights[t] = ShadowSpriteTable()[3].affine;
  }
  std::vector<int> seen;
  for (const auto& [t, value] : heights) seen.push_back(value);
  // The parameter is the inverse of the scale, 65536 / height. At t = 1 the height is 256 - 32 =
  // 224 and the value 292; at t = 7 it is 32 and 2048. From t = 9 the height is 32 * (t - 7), so
  // 64 first and the full 256 again at t = 15 and 16.
  const std::vector<int> expected = {
      256,        65536 / 224, 65536 / 192, 65536 / 160, 65536 / 128, 65536 / 96,  65536 / 64, 65536 / 32,
      65536 / 64, 65536 / 96,  65536 / 128, 65536 / 160, 65536 / 192, 65536 / 224, 256,        256};
  EXPECT_EQ(seen, expected);
  EXPECT_FALSE(IsSaveBlockValid(0));
  EXPECT_FALSE(IsSuspendSaveValid(kSuspendBlockA));
  EXPECT_NE(Menu()->resumeState, kResumeOffered);
  // The entries must be built again after the erase, or the main list would still offer a resume
  // whose save is gone.
  EXPECT_EQ(Menu()->entryBits & kEntryResume, 0) << "rebuilt at frame 32";
  EXPECT_EQ(Menu()->slot, 2) << "on the next used slot";
  EXPECT_EQ(Menu()->screenState, kSaveMenuLabelSlotList);
}

TEST_F(SaveMenuTest, ACopyThatFillsTheLastSlotGoesBackToTheListAtFrame48) {
  // Slot 1 is written last and so is offered first as the source, which leaves slot 2 as the one
  // place to copy to.
  SaveImageBuilder().Slot({.slot = 0, .characters = {1}}).Slot({.slot = 1, .characters = {1}});
  StartMenu();
  driver.Start();
  ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelMainList));
  Tap(kKeyDown);  // copy
  Tap(kKeyA);
  ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelSlotList));
  Tap(kKeyA);  // source
  EXPECT_EQ(Menu()->copySource, 1) << "the last saved slot";
  EXPECT_EQ(Menu()->slot, 2) << "the next empty slot";
  Tap(kKeyA);  // copies
  int frames = 0;
  // The count of 80 keeps the loop from running on for ever if the menu never slides back.
  while (Menu()->screenState != kSaveMenuLabelSlideBack && frames < 80) {
    driver.Frame(0);
    ++frames;
  }
  EXPECT_TRUE(IsSaveBlockValid(2));
  // All three slots are used now, so neither another copy nor a new game is possible. The chosen
  // entry has vanished from the list, and the menu goes back to the main list on row 0 instead of
  // staying in the slot list.
  EXPECT_EQ(Menu()->screenState, kSaveMenuLabelSlideBack);
  EXPECT_EQ(Menu()->cursor, 0);
  EXPECT_EQ(Menu()->copySource, kNoSlot);
  EXPECT_EQ(Menu()->chosenEntry, kEntryContinue) << "the first entry now offered";
  EXPECT_EQ(Menu()->entryBits & (kEntryCopy | kEntryNewGame), 0);
}

// After a slot action that changes the main list (the resume entry gone,
// copy and new game back) the hand stands on the chosen entry's new row,
// so that B and A take the same entry again.
class SaveMenuHandAfterActionTest : public SaveMenuTest {
 protected:
  // `downs` is the number of steps to the erase entry, which depends on what the save image
  // offers; the ASSERT after the loop catches a wrong count before anything is erased.
  void EraseAndGoBack(int downs) {
    StartMenu();
    driver.Start();
    ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelMainList));
    for (int i = 0; i < downs; ++i) Tap(kKeyDown);
    ASSERT_EQ(NthEntryBit(Menu()->entryBits, Menu()->cursor), kEntryErase);
    Tap(kKeyA);
    ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelSlotList));
    erased = Menu()->slot;
    Tap(kKeyA);
    Tap(kKeyLeft);
    Tap(kKeyA);
    // The start of the action has to be seen first: the prompt stands over the slot list, so
    // waiting for that state alone could succeed before the erase has begun.
    ASSERT_GE(driver.RunUntil([&] { return Menu()->screenState == kSaveMenuLabelSlotAction; }, 10), 0);
    ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelSlotList));
    EXPECT_EQ(Menu()->chosenEntry, kEntryErase);
    // Erasing changes the rows. With three used slots erase moves from row 1 to row 2 as copy
    // comes back above it; with the suspend gone it moves from row 3 to row 2. A cursor left on
    // its old row would point at another entry.
    EXPECT_EQ(NthEntryBit(Menu()->entryBits, Menu()->cursor), kEntryErase) << "the hand's entry";
    Tap(kKeyB);
    ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelMainList));
    Tap(kKeyA);
    EXPECT_EQ(Menu()->chosenEntry, kEntryErase) << "A takes the entry the hand is on";
  }
  // The slot the erase was confirmed on, or -1 until EraseAndGoBack gets that far.
  int erased = -1;
};

TEST_F(SaveMenuHandAfterActionTest, ThreeSlotsUsedOneErased) {
  SaveImageBuilder()
      .Slot({.slot = 0, .characters = {1}})
      .Slot({.slot = 1, .characters = {1}})
      .Slot({.slot = 2, .characters = {1}});
  EraseAndGoBack(1);  // continue, erase: copy and new game come back
}

TEST_F(SaveMenuHandAfterActionTest, TheSuspendedGamesSlotErased) {
  SaveImageBuilder()
      .Slot({.slot = 2, .characters = {1}})
      .Slot({.slot = 0, .characters = {1}})  // the last saved: the slot list starts on it
      .Suspend({.slot = 0, .chapter = 3, .characters = {1}});
  EraseAndGoBack(3);  // resume, continue, copy, erase: the resume goes
  EXPECT_EQ(erased, 0);
  EXPECT_EQ(Menu()->entryBits & kEntryResume, 0);
}

// Kept: yes on continue with a suspend present loses the suspended game.
TEST_F(SaveMenuTest, ContinuingOverASuspendAsksAndThenLosesIt) {
  // Chapter 4 in the slot and 5 in the suspend show which game was loaded.
  SaveImageBuilder()
      .Slot({.slot = 0, .chapter = 4, .characters = {1}})
      .Suspend({.slot = 0, .chapter = 5, .characters = {1}});
  StartMenu();
  driver.Start();
  ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelMainList));
  Tap(kKeyDown);  // continue
  Tap(kKeyA);
  ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelSlotList));
  Tap(kKeyA);
  EXPECT_EQ(Menu()->prompt, 2) << "no is highlighted";
  EXPECT_EQ(Menu()->warningShown, 1);
  Tap(kKeyLeft);
  Tap(kKeyA);
  // Confirming ends the menu, so the checks after this use the controller, gPlayState and save
  // memory and no longer Menu().
  ASSERT_GE(driver.RunUntil([] { return FindTitleSaveMenu() == nullptr; }, kSaveMenuFrameLimit), 0);
  EXPECT_EQ(Action(), 1);
  EXPECT_EQ(gPlayState.chapter, 4);
  // Both suspend blocks have to go; with one left valid the suspended game could still be offered.
  EXPECT_FALSE(IsSaveBlockValid(kSuspendBlockA));
  EXPECT_FALSE(IsSaveBlockValid(kSuspendBlockB));
}

// ---- Warning ----

TEST_F(SaveMenuTest, TheSuspendWarningOpensOnlyForContinueNewGameAndExtras) {
  struct Case {
    uint16_t entry;
    bool suspend;
    uint8_t prompt;
    int word;
    bool shown;
  };
  // The warning needs three things at once: one of the three entries, a suspend and an open
  // prompt. The last two continue rows each take one of them away. The prompt's word depends on
  // the entry alone, so continue has 293 in all its rows.
  const Case cases[] = {
      {kEntryContinue, true, 2, 293, true},  {kEntryNewGame, true, 1, 293, true},
      {kEntryExtras, true, 2, 293, true},    {kEntryErase, true, 2, 290, false},
      {kEntrySave, true, 1, 295, false},     {kEntryContinue, false, 2, 293, false},
      {kEntryContinue, true, 0, 293, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    SaveMenuState menu{};
    menu.chosenEntry = c.entry;
    menu.suspendSlot = c.suspend ? 0 : kNoSlot;
    menu.prompt = c.prompt;
    ShowSuspendWarningIfNeeded(&menu);
    EXPECT_EQ(SlotPromptWord(c.entry), c.word);
    EXPECT_EQ(menu.warningShown, c.shown);
    // The help box is not part of the local menu state and would otherwise still be open when the
    // next case starts.
    RemoveHelpBox();
  }
  // Resume and load have no prompt, which the function reports as 0.
  EXPECT_EQ(SlotPromptWord(kEntryResume), 0);
  EXPECT_EQ(SlotPromptWord(kEntryLoad), 0);
}

// The leader box takes the one help box; the warning comes back when it
// closes, as long as the prompt that needs it is open.
TEST_F(SaveMenuTest, TheWarningComesBackAfterTheLeaderBox) {
  SaveImageBuilder()
      .Slot({.slot = 0, .characters = {1}})
      .Suspend({.slot = 0, .chapter = 3, .characters = {1}});
  StartMenu();
  driver.Start();
  ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelMainList));
  Tap(kKeyDown);  // continue
  Tap(kKeyA);
  ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelSlotList));
  Tap(kKeyA);
  ASSERT_EQ(Menu()->prompt, 2);
  ASSERT_NE(FindHelpBox(), nullptr);
  EXPECT_EQ(FindHelpBox()->textId, 2148);
  Tap(kKeyR);
  ASSERT_EQ(Menu()->infoPopup, 8) << "the leader box";
  Tap(kKeyB);
  // Time for the leader box to close and the warning to open again.
  for (int frame = 0; frame < 30; ++frame) driver.Frame(0);
  EXPECT_EQ(Menu()->prompt, 2) << "the prompt is still open";
  ASSERT_NE(FindHelpBox(), nullptr) << "no warning over the open prompt";
  EXPECT_EQ(FindHelpBox()->textId, 2148);
  EXPECT_EQ(Menu()->warningShown, 1);
}

// B, B two frames apart: the warning shrinks away before the main list's
// labels are loaded again into the tiles it draws from.
std::vector<bool> gLabelLoadsUnderABox;
// The observer that was installed before the test put in its own. NoteLabelLoad passes each write
// on to it, so its checks go on while the labels are watched.
VideoWriteObserver gCheckersObserver;
// Notes, for each write tagged as the file menu's labels, whether a help box existed at that
// moment. writer.kind can be null, so it is tested before the comparison.
void NoteLabelLoad(uintptr_t destination, uint32_t bytes, VideoWriter writer) {
  if (writer.kind && std::strcmp(writer.kind, "file menu labels") == 0)
    gLabelLoadsUnderABox.push_back(FindHelpBox() != nullptr);
  if (gCheckersObserver) gCheckersObserver(destination, bytes, writer);
}

TEST_F(SaveMenuTest, TheLabelsComeBackAfterTheWarningHasShrunkAway) {
  SaveImageBuilder()
      .Slot({.slot = 0, .characters = {1}})
      .Suspend({.slot = 0, .chapter = 3, .characters = {1}});
  StartMenu();
  driver.Start();
  ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelMainList));
  Tap(kKeyDown);  // continue
  Tap(kKeyA);
  ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelSlotList));
  Tap(kKeyA);
  for (int frame = 0; frame < 30; ++frame) driver.Frame(0);  // the warning fully open
  ASSERT_EQ(Menu()->warningShown, 1);
  // The extras test below fills the same vector, so entries from an earlier test are dropped
  // before recording.
  gLabelLoadsUnderABox.clear();
  gCheckersObserver = gVideoWriteObserver;
  gVideoWriteObserver = NoteLabelLoad;
  // Each Tap takes two frames, so the second B arrives while the box is still shrinking, which is
  // the case under test.
  Tap(kKeyB);  // the prompt closes, the warning shrinks
  Tap(kKeyB);  // back to the list
  ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelMainList));
  gVideoWriteObserver = gCheckersObserver;
  // Without this check a menu that never loaded the labels would also pass, since the count of bad
  // loads would be zero.
  ASSERT_FALSE(gLabelLoadsUnderABox.empty()) << "the labels are loaded again";
  EXPECT_EQ(std::count(gLabelLoadsUnderABox.begin(), gLabelLoadsUnderABox.end(), true), 0);
}

// The extras' slot chooser likewise: B, B with the warning open, and the
// labels wait for it to shrink away.
TEST_F(SaveMenuTest, TheExtrasChooserReloadsTheLabelsAfterTheWarningHasShrunkAway) {
  // The completed flag on the slot is what makes the post-game map one of the extras; the suspend
  // makes its prompt show the warning.
  SaveImageBuilder()
      .Slot({.slot = 0, .flags = kPlayStateCompleted, .characters = {1}})
      .Suspend({.slot = 0, .chapter = 3, .characters = {1}});
  StartMenu();
  driver.Start();
  ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelMainList));
  while (NthEntryBit(Menu()->entryBits, Menu()->cursor) != kEntryExtras) Tap(kKeyDown);
  Tap(kKeyA);
  // The extras menu's counterpart of SaveMenuTakesKeys. State 10 is the extras list and state 5
  // the slot chooser.
  auto extrasAt = [](int state) {
    const ExtrasMenuState* extras = FindExtrasMenu();
    return extras != nullptr && extras->screenState == state && extras->animCounter == 0;
  };
  ASSERT_GE(driver.RunUntil([&] { return extrasAt(10); }, kSaveMenuFrameLimit), 0);
  // Goes by the entry under the cursor and not by a fixed number of steps, so other extras above
  // the post-game map do not matter.
  while (NthEntryBit(FindExtrasMenu()->extrasBits, FindExtrasMenu()->extrasCursor) != kExtraPostGameMap) {
    Tap(kKeyDown);
    for (int frame = 0; frame < 4; ++frame) driver.Frame(0);
  }
  Tap(kKeyA);
  ASSERT_GE(driver.RunUntil([&] { return extrasAt(5); }, kSaveMenuFrameLimit), 0);
  for (int frame = 0; frame < 10; ++frame) driver.Frame(0);
  Tap(kKeyA);
  for (int frame = 0; frame < 30; ++frame) driver.Frame(0);  // the warning fully open
  ASSERT_EQ(FindExtrasMenu()->warningShown, 1);
  gLabelLoadsUnderABox.clear();
  gCheckersObserver = gVideoWriteObserver;
  gVideoWriteObserver = NoteLabelLoad;
  Tap(kKeyB);  // the prompt closes, the warning shrinks
  Tap(kKeyB);  // back to the extras list
  ASSERT_GE(driver.RunUntil([&] { return extrasAt(10); }, kSaveMenuFrameLimit), 0);
  gVideoWriteObserver = gCheckersObserver;
  ASSERT_FALSE(gLabelLoadsUnderABox.empty()) << "the labels are loaded again";
  EXPECT_EQ(std::count(gLabelLoadsUnderABox.begin(), gLabelLoadsUnderABox.end(), true), 0);
}

// A suspend naming a slot past the three counts as none: its marker and its
// clock would index past the slots' records.
TEST_F(SaveMenuTest, ASuspendOfNoSlotOffersNoResume) {
  SaveImageBuilder()
      .Slot({.slot = 0, .characters = {1}})
      .Suspend({.slot = 200, .chapter = 3, .characters = {1}});
  SaveMenuState menu{};
  // Starts as offered, so the dropped state expected below must come from the reading and not from
  // the initial value.
  menu.resumeState = kResumeOffered;
  menu.suspendSlot = kNoSlot;
  // The last index, 3, lies past the three slots and is where the suspend's header is read.
  for (int slot = 0; slot <= 3; ++slot) ReadSaveSlotHeader(slot, &menu);
  EXPECT_EQ(menu.suspendSlot, kNoSlot);
  EXPECT_EQ(menu.resumeState, kResumeDropped);
  BuildTitleMenuEntries(&menu);
  EXPECT_EQ(menu.entryBits & kEntryResume, 0);
}

// The clock's hours end with their last digit at x 169, one step of the
// 8-pixel chain before the colon (177) and the minutes (185, 193), however
// many digits they have.
TEST_F(SaveMenuTest, TheClocksHoursEndAtTheColonsStep) {
  struct Case {
    int hours;
    std::vector<int> xs;  // the hour digits' x, left to right
  };
  const Case cases[] = {{5, {169}}, {12, {161, 169}}, {123, {153, 161, 169}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hours);
    SaveMenuState menu{};
    menu.slot = 0;
    menu.chosenEntry = kEntryContinue;
    // The clock counts 60 to the second, so an hour is 3600 * 60 = 216000. For 5 hours and 7
    // minutes the value is 1080000 + 25200 = 1105200.
    menu.slotClock[0] = static_cast<uint32_t>(c.hours) * 3600 * 60 + 7 * 60 * 60;
    // Sprites queued by the previous case would be found by the walk below and counted as digits.
    ResetSpriteLists();
    DrawSavePlayTime(&menu);
    const int y = 178 - 8;  // the clock's large digits, the view at rest
    std::vector<int> xs;
    int colon = -1;
    // Walks the linked sprites of layer 4, starting after its head. The low ten bits of tileBase
    // are the tile number; x below 177 keeps the minutes out, and the colon is recognised by
    // standing one pixel lower than the digits.
    for (const SpriteLayerNode* node = gSpriteLayers.heads[4].next; node && node->list; node = node->next) {
      const int tile = node->tileBase & 0x3FF;
      if (node->y == y && tile < 10 && node->x < 177) xs.push_back(node->x);  // the large digits' tiles
      if (node->y == y + 1 && node->x == 177) colon = node->x;
    }
    // The order in the list need not be left to right, so the positions are sorted before the
    // comparison.
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, c.xs);
    EXPECT_EQ(colon, 177);
  }
  ResetSpriteLists();
}

// With no slot under the cursor no clock and no slot highlight are drawn;
// both would read or write past their records.
TEST_F(SaveMenuTest, NoSlotUnderTheCursorDrawsNoClockAndLightsNoPanel) {
  SaveMenuState menu{};
  menu.slot = kNoSlot;
  menu.chosenEntry = kEntryNewGame;
  menu.viewSlide = kSlideWidth;
  DrawSavePlayTime(&menu);  // under the sanitizers: nothing read past the clocks
  // The whole palette is copied, not just the slots' colours, so a write that lands anywhere in
  // the buffer shows up.
  const std::vector<uint16_t> before(gPaletteBuffer, gPaletteBuffer + kPaletteBufferColors);
  CycleHighlightColour(0, kNoSlot);
  int changed = 0;
  for (int i = 0; i < kPaletteBufferColors; ++i)
    changed += gPaletteBuffer[i] != before[static_cast<size_t>(i)];
  EXPECT_LE(changed, 1) << "only the list frame's colour";
}

// The menu's own sprites in banks 0 and 1 show colours the menu loads,
// whatever the screen before it left there: the leader box's label (bank 0,
// as on the map's screens: the map interface's first sprite palette) and the
// chosen row's frame (bank 1: the other rows' frame colours, its colour 1
// the turning highlight).
TEST_F(SaveMenuTest, TheLeaderLabelAndTheChosenFrameShowColoursTheMenuLoads) {
  // Sprite colours follow the 256 background colours in the palette buffer, 16 to a bank.
  constexpr int kObjBank = 256;
  // Each colour names its source: 0x0100 + c for the first map interface palette and 0x0200 + c
  // for the second. Colour 5 of bank 0 must therefore come out as 0x0105.
  for (int c = 0; c < 16; ++c) {
    rom.Builder().Put16(kMapUiPalettesAddress + 2 * c, static_cast<uint16_t>(0x0100 + c));
    rom.Builder().Put16(kMapUiPalettesAddress + 32 + 2 * c, static_cast<uint16_t>(0x0200 + c));
  }
  rom.Install();
  SaveImageBuilder().Slot({.slot = 0, .characters = {1}});
  // Runs once over black and once over white leftovers, so a colour the menu fails to load cannot
  // pass by happening to match both times.
  for (const uint16_t left : {uint16_t{0x0000}, uint16_t{0x7FFF}}) {
    SCOPED_TRACE(left);
    ProcSystemInit();
    for (int c = 0; c < 32; ++c) gPaletteBuffer[kObjBank + c] = left;
    StartMenu();
    driver.Start();
    ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelMainList));
    // Colour 0 of a sprite palette is transparent, so what it holds does not matter.
    for (int c = 1; c < 16; ++c) EXPECT_EQ(gPaletteBuffer[kObjBank + c], 0x0100 + c) << "label colour " << c;
    // Bank 6 holds the other rows' frame colours. Colour 1 is left out because the highlight keeps
    // changing it.
    for (int c = 2; c < 16; ++c)
      EXPECT_EQ(gPaletteBuffer[kObjBank + 16 + c], gPaletteBuffer[kObjBank + 6 * 16 + c])
          << "frame colour " << c;
    Tap(kKeyA);  // continue: the slot list, where R opens the leader box
    ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelSlotList));
    driver.Frame(kKeyR);
    driver.Frame(0);
    EXPECT_EQ(Menu()->infoPopup, 8);
    for (int c = 1; c < 16; ++c) EXPECT_EQ(gPaletteBuffer[kObjBank + c], 0x0100 + c) << "label colour " << c;
  }
}

// ---- Leader information ----

TEST_F(SaveMenuTest, TheLeaderIsCharacterOneOrOnRoute3Character15) {
  // In slots 0 and 1 the leader stands second, so the search has to go by character id and not
  // take the first unit. Slot 1 also holds character 1, which route 3 must pass over.
  SaveImageBuilder()
      .Slot({.slot = 0, .characters = {4, 1}})
      .Slot({.slot = 1, .route = 3, .characters = {1, 15}})
      .Slot({.slot = 2, .characters = {4}});
  EXPECT_EQ(ReadSaveSlotLeaderInfo(0), 2);
  EXPECT_EQ(gSaveSlotLeaderInfo.character, 1);
  EXPECT_GE(GetSaveSlotLeaderLevel(), 0);
  EXPECT_EQ(ReadSaveSlotLeaderInfo(1), 2);
  EXPECT_EQ(gSaveSlotLeaderInfo.character, 15);
  // A used slot still answers 2 when it has no leader; the missing leader shows in the level of
  // 255, which the getters turn into -1 and a null location name.
  EXPECT_EQ(ReadSaveSlotLeaderInfo(2), 2);
  EXPECT_EQ(gSaveSlotLeaderInfo.level, 255) << "no leader";
  EXPECT_EQ(GetSaveSlotLeaderLevel(), -1) << "the box shows message 1303";
  EXPECT_EQ(GetSaveSlotLocationName(), nullptr);
  EraseGameSlot(2);
  EXPECT_EQ(ReadSaveSlotLeaderInfo(2), 0) << "an empty slot: R plays 108";
  EXPECT_EQ(ReadSaveSlotLeaderInfo(kNoSlot), 0);
}

TEST_F(SaveMenuTest, RShowsTheLeaderOfAUsedSlotAndIsRefusedOnAnEmptyOne) {
  SaveImageBuilder().Slot({.slot = 0, .characters = {1}});
  driver.WatchSounds({108});
  StartMenu();
  driver.Start();
  ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelMainList));
  Tap(kKeyA);  // continue
  ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelSlotList));
  // Single frames are used here in place of Tap, because the popup value is checked on the very
  // frame of each press.
  driver.Frame(kKeyR);
  EXPECT_EQ(Menu()->infoPopup, 8);
  driver.Frame(0);
  driver.Frame(kKeyB);
  EXPECT_EQ(Menu()->infoPopup, 6) << "closed; input rests";
  EXPECT_EQ(Menu()->screenState, kSaveMenuLabelSlotList) << "the B closed only the box";
  // B is down on frames 0, 2 and 4 with releases between, so these are fresh presses, and it is
  // the rest after closing that swallows them.
  for (int frame = 0; frame < 5; ++frame) driver.Frame(frame % 2 ? 0 : kKeyB);
  // Ends on a released frame so that the next B is fresh and, with the rest over, leaves the slot
  // list.
  driver.Frame(0);
  EXPECT_EQ(Menu()->screenState, kSaveMenuLabelSlotList) << "ignored for five frames";
  driver.Frame(kKeyB);
  driver.Frame(0);
  EXPECT_EQ(Menu()->screenState, kSaveMenuLabelSlideBack);
  ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelMainList));
  Tap(kKeyDown);
  Tap(kKeyDown);
  Tap(kKeyDown);  // new game: the slot list on an empty slot
  EXPECT_EQ(driver.Values(ScreenEvent::kSound), std::vector<int>{}) << "nothing refused yet";
  Tap(kKeyA);
  // The mode choice is a proc of its own, so WaitFor cannot see it; its input routine must be in
  // place and the fade-in over before A counts.
  auto modesReady = [] {
    Proc* modes = ProcFindByScript(kNewGameModeScript);
    return modes && modes->routine == NewGameModeInput && !IsBrightnessFadeInRunning();
  };
  ASSERT_GE(driver.RunUntil(modesReady, kSaveMenuFrameLimit), 0);
  Tap(kKeyA);
  ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelSlotList));
  Tap(kKeyR);
  EXPECT_EQ(Menu()->infoPopup, 0);
  EXPECT_EQ(driver.Values(ScreenEvent::kSound), std::vector<int>{108});
}

// ---- Picker ----

TEST_F(SaveMenuTest, ThePickerSavesTheChapterItFixes) {
  struct Case {
    const char* name;
    uint8_t worldMapFlags;
    int chapter;
    bool flag136;
    int phase;
    bool preparations;
    int saved;  // -1: the node's chapter
  };
  // In free roam chapters 0, 1 and 56 are kept and any other gives way to the node's, as 9 does.
  // Outside it the chapter is kept in these cases, except that 6 becomes 56 once event flag 136 is
  // raised.
  const Case cases[] = {
      {"free roam keeps 0", kWorldMapActive | kWorldMapFreeRoam, 0, false, 0, false, 0},
      {"free roam keeps 1", kWorldMapActive | kWorldMapFreeRoam, 1, false, 0, false, 1},
      {"free roam keeps 56", kWorldMapActive | kWorldMapFreeRoam, 56, false, 0, false, 56},
      {"free roam: the node's chapter", kWorldMapActive | kWorldMapFreeRoam, 9, false, 0, false, -1},
      {"6 with flag 136 is 56", 0, 6, true, 0, false, 56},
      {"1 stays", 0, 1, false, 0, false, 1},
      {"10 stays", 0, 10, false, 0, false, 10},
      {"23 stays", 0, 23, false, 0, false, 23},
      {"on the world map's phase it stays", 0, 12, false, 4, false, 12},
      {"in preparations it stays", 0, 12, false, 0, true, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // FixSavedChapter reads global state, so each case resets all that an earlier one may have
    // set.
    GetWorldMapState() = {};
    GetWorldMapState().flags = c.worldMapFlags;
    ClearPermanentEventFlags();
    if (c.flag136) RaiseEventFlag(136);
    // The phase sits above bit 0 of this byte, so phase 4 is stored as 8.
    gPlayState.eventPending[0] = static_cast<uint8_t>(c.phase << 1);
    gMapScreenState.flags = c.preparations ? kMapFlagPreparations : 0;
    // The world map state was just zeroed, so the node meant by -1 is node 0.
    const int expected = c.saved >= 0 ? c.saved : GetNodeChapter(0);
    EXPECT_EQ(FixSavedChapter(c.chapter), expected);
  }
  // This is global state, so the last case's preparations flag is cleared for the tests that
  // follow.
  gMapScreenState.flags = 0;
}

TEST_F(SaveMenuTest, BackingOutOfThePickerLeavesSaveMemoryAsItWas) {
  SaveImageBuilder().Slot({.slot = 0, .chapter = 4, .characters = {1}});
  const std::vector<uint8_t> before = SaveImageBuilder::Image();
  // Covers both ways out: B on the slot list, and no in the prompt.
  for (const uint16_t answer : {kKeyB, kKeyA}) {
    SCOPED_TRACE(answer);
    ProcSystemInit();
    Proc* parent = ProcSpawn(kSaveMenuTestIdleScript, 3);
    gPlayState.chapter = 1;
    StartSaveSlotPicker(parent);
    driver.Start();
    ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelSlotList));
    if (answer == kKeyA) {
      Tap(kKeyA);  // the prompt, yes highlighted
      // The save prompt opens on yes, unlike those for erase and continue, so it takes Right to
      // get to no.
      Tap(kKeyRight);
      Tap(kKeyA);  // no
    } else {
      Tap(kKeyB);
    }
    ASSERT_GE(driver.RunUntil([] { return FindTitleSaveMenu() == nullptr; }, kSaveMenuFrameLimit), 0);
    // Compares the whole image byte for byte, so even a change outside the slots would be noticed.
    EXPECT_EQ(SaveImageBuilder::Image(), before);
  }
}

TEST_F(SaveMenuTest, APickerSaveIsReadBackAtTheFlipsEighthFrame) {
  SaveImageBuilder().Slot({.slot = 0, .chapter = 4, .characters = {1}});
  Proc* parent = ProcSpawn(kSaveMenuTestIdleScript, 3);
  gPlayState = {};
  gPlayState.chapter = 1;
  gPlayState.slot = 1;
  StartSaveSlotPicker(parent);
  driver.Start();
  ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelSlotList));
  // Saving steps over used and empty slots alike, so one Down goes from 0 to 1.
  Tap(kKeyDown);  // slot 1, empty
  EXPECT_EQ(Menu()->slotTitle[1], kSlotEmptyTitle);
  Tap(kKeyA);
  EXPECT_EQ(Menu()->prompt, 1);
  Tap(kKeyA);  // saves
  while (Menu()->screenState != kSaveMenuLabelSlotAction || Menu()->animCounter < 8) driver.Frame(0);
  // The loop above stops with the counter at 8 but before the frame that handles it, so the old
  // title must still be there. The next frame does the reading.
  EXPECT_EQ(Menu()->slotTitle[1], kSlotEmptyTitle) << "not before frame 8";
  driver.Frame(0);
  EXPECT_NE(Menu()->slotTitle[1], kSlotEmptyTitle) << "the written slot is read at frame 8";
  EXPECT_TRUE(IsSaveBlockValid(1));
  ASSERT_GE(driver.RunUntil([] { return FindTitleSaveMenu() == nullptr; }, kSaveMenuFrameLimit), 0);
}

// ---- Mode choice ----

TEST_F(SaveMenuTest, TheModeChoiceWrapsIgnoresAWhileTheHandMovesAndBWins) {
  SaveImageBuilder blank;
  StartMenu();
  driver.Start();
  ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelMainList));
  // Blank saves offer new game and extras, so new game is on row 0 and needs no cursor move.
  Tap(kKeyA);  // new game
  auto modesReady = [] {
    Proc* modes = ProcFindByScript(kNewGameModeScript);
    return modes && modes->routine == NewGameModeInput && !IsBrightnessFadeInRunning();
  };
  ASSERT_GE(driver.RunUntil(modesReady, kSaveMenuFrameLimit), 0);
  Proc* modes = ProcFindByScript(kNewGameModeScript);
  // Points into the mode proc's own data, so it is good only while that proc runs. The last check
  // reads the result from the menu for that reason.
  ModeChoiceState* choice = ProcUserArea<ModeChoiceState>(modes);
  driver.Frame(kKeyUp);
  EXPECT_EQ(choice->choice, 2) << "Up on mode 0 wraps";
  // Up is still down from the frame before, so it is not a fresh press, and the A falls while the
  // hand is on its way.
  driver.Frame(kKeyA | kKeyUp);  // held Up: no repeat yet, A during the move
  driver.Frame(0);
  EXPECT_NE(ProcFindByScript(kNewGameModeScript), nullptr);
  EXPECT_EQ(modes->routine, NewGameModeInput) << "A during the hand's move is ignored";
  // Gives the hand time to finish its move, so that the Down which follows is taken.
  for (int i = 0; i < 4; ++i) driver.Frame(0);
  driver.Frame(kKeyDown);
  EXPECT_EQ(choice->choice, 0) << "Down on mode 2 wraps";
  for (int i = 0; i < 5; ++i) driver.Frame(0);
  // With the hand at rest A would be accepted here, so this shows which key wins when both are
  // pressed.
  driver.Frame(kKeyA | kKeyB);
  EXPECT_EQ(Menu()->newGameMode, kNewGameModeCancelled) << "A with B ends as B";
  ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelMainList));
}

TEST_F(SaveMenuTest, EachModeStartsTheNewGameWithItsFlags) {
  struct Case {
    uint8_t mode;
    bool hard;
    bool modeBit;
  };
  // Mode 1 sets just the difficulty option and mode 2 sets the hard flag as well, so the two
  // settings have to be checked separately.
  const Case cases[] = {{0, false, false}, {1, false, true}, {2, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // Built anew in each pass, so slot 1 is empty again before the next game is created in it.
    SaveImageBuilder blank;
    SaveMenuState menu{};
    menu.slot = 1;
    menu.newGameMode = c.mode;
    CreateNewGameInSlot(&menu);
    PlayState saved{};
    // Reads the play state back from save memory, so the checks cover what was written to the slot
    // and not what is left in gPlayState.
    ASSERT_TRUE(ReadSavedPlayState(1, &saved));
    EXPECT_EQ((saved.flags & kPlayStateHard) != 0, c.hard);
    EXPECT_EQ((saved.gameOptions & kOptionDifficulty) != 0, c.modeBit);
    EXPECT_EQ(saved.route, 1);
  }
}

}  // namespace
