// The extras of the file menu: what is offered, the slot chooser's
// conditions and refusals, the suspend question, the bonus-song notice and
// what the file menu is told when the extras end.
#include "screens/extras_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/display/screen_effects.h"
#include "engine/sound/music_player.h"
#include "engine/ui/common.h"
#include "engine/ui/help_box.h"
#include "port/core/io_registers.h"
#include "rules/chapter_data.h"
#include "rules/save/game_slots.h"
#include "rules/save/save_memory.h"
#include "rules/save/suspend_save.h"
#include "screens/bonus_items.h"
#include "screens/save_menu.h"
#include "screens/save_menu_drawing.h"
#include "screens/sound_room.h"
#include "tests/harness/held_game_ctrl.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/picture_text.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/save/faulty_save_ram.h"
#include "tests/harness/save_image_builder.h"
#include "tests/harness/screen_driver.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

// A parent that only halts, so the song notice can be started and run without a file menu or a
// chooser around it.
constexpr ProcCommand kSongNoticeTestParent[] = {ProcCmdHalt(), ProcCmdEnd()};
// ChooseExtra writes this mask into the running list together with the count 6; an extra added
// here needs that count raised too.
constexpr uint8_t kExtrasAllBits = kExtraLinkArena | kExtraSoundRoom | kExtraSupportViewer |
                                   kExtraPostGameMap | kExtraBonusItems | kExtraMap;

// Only the first two bytes are set and the rest stay zero. The tests use status 1 in the low bits
// for a new record and 2 for a seen one, with 0x40 as an unrelated bit that has to survive.
BonusEntryBytes ExtrasSongBonus(int status, int kind) {
  BonusEntryBytes entry{};
  entry[0] = static_cast<uint8_t>(status);
  entry[1] = static_cast<uint8_t>(kind);
  return entry;
}

// Tests write a save image first, then call Open and perhaps ReachChooser, and press keys through
// the driver. Tests that loop over cases call SetUp again for each case, so whatever one case
// leaves in globals, procs or the key state has to be reset there.
class ExtrasMenuTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    for (int character = 1; character <= 20; ++character)
      rom.PutCharacter(character, Character(character, 1));
    rom.PutClass(1, Class(1));
    // Open watches this same list of songs; a song a test wants to count has to stand in both.
    AddSilentSongs(rom.Builder(), {91, 102, 103, 106, 107, 108, 112, 113});
    PutHelpBoxGraphics(rom.Builder());
    PutTestFont(rom.Builder());
    PutTestFontColours(rom.Builder());
    // Read once, while the ROM is being built, so a derived fixture has to set the flag before it
    // calls this SetUp.
    if (readableLabels_) PutReadableFileMenuLabels(rom.Builder());
    const uint16_t metatile[1] = {0};
    // The save images below name chapters from 0 to 4, so each of those has a chapter here, a
    // plain one with a map of one metatile.
    for (int chapter = 0; chapter <= 4; ++chapter) rom.AddPlainChapter(chapter, 1, 1, metatile);
    // Whatever is put into the ROM above goes in before Install; the chapter table and the systems
    // below start from the installed image.
    rom.Install();
    LoadChapterTable();
    SoundInit();
    ProcSystemInit();
    InitKeyState(gKeyState);
    // A global that outlives the menu: without the reset a case could read the outcome of the case
    // before it.
    gExtrasMenuResult = {};
  }

  // The title's file menu, and its extras entry chosen: the extras list.
  void Open() {
    // The save image has to be written before this point, as the menus build their entries from
    // save memory.
    StartTitleSaveMenu(StartHeldGameCtrl());
    driver.WatchSounds({91, 102, 103, 106, 107, 108, 112, 113});
    driver.WatchScript(kExtrasMenuScript, "extras");
    driver.Start();
    // RunUntil gives a negative number when the condition is not met within its frames. A failed
    // ASSERT leaves only this helper, not the test that called it.
    ASSERT_GE(
        driver.RunUntil([] { return FileMenu() && FileMenu()->screenState == kSaveMenuLabelMainList; }, 200),
        0);
    driver.Play(KeyScript().Idle(40));  // the menu fades in
    // Extras is the last entry: Up from the first wraps to it.
    driver.Play(KeyScript().Tap(kKeyUp).Tap(kKeyA));
    // State 10 is the extras list taking keys, and state 5, awaited in ReachChooser, is the slot
    // chooser.
    ASSERT_GE(driver.RunUntil([] { return Menu() && Menu()->screenState == 10; }, 60), 0);
    // Forgets the sounds and script events of the way here, so a test counts only what its own
    // keys cause.
    driver.Clear();
  }

  static ExtrasMenuState* Menu() { return FindExtrasMenu(); }
  // Null while no title file menu runs, which is why the waiting conditions test it before reading
  // its state.
  static SaveMenuState* FileMenu() {
    Proc* menu = FindTitleSaveMenu();
    return menu ? SaveMenuStateOf(menu) : nullptr;
  }
  static bool Running(const ProcCommand* script) { return ProcFindByScript(script) != nullptr; }
  // With no box open, or no item shown in it, the answer is -1, which equals none of the text ids
  // compared here.
  static int HelpText() { return FindHelpBox() && LastHelpItemShown() ? LastHelpItemShown()->textId : -1; }

  // From the list to the chooser of the extra, with every extra offered.
  void ChooseExtra(uint8_t extra) {
    // Replaces what save memory offered, so an extra can be chosen whose own condition the image
    // does not meet.
    Menu()->extrasBits = kExtrasAllBits;
    Menu()->extrasCount = 6;
    int position = 0;
    // The cursor counts offered entries, not bits: it is the number of offered bits below the
    // wanted one. For bit 8 with bits 1, 2 and 4 offered, the loop adds three ones and gives
    // position 3. The extra has to be a single bit.
    for (int bit = 1; bit < extra; bit <<= 1) position += (kExtrasAllBits & bit) != 0;
    Menu()->extrasCursor = static_cast<uint8_t>(position);
    driver.Play(KeyScript().Tap(kKeyA));
  }
  void ReachChooser(uint8_t extra) {
    ChooseExtra(extra);
    // A song notice waits for a key that is not pressed here, so an image with a new song bonus
    // would run out the 200 frames. Such a test uses ChooseExtra and closes the notice itself.
    ASSERT_GE(
        driver.RunUntil([] { return Menu()->screenState == 5 && !Running(kBonusSongNoticeScript); }, 200), 0);
    driver.Play(KeyScript().Idle(2));
  }

  RulesRom rom;
  ScreenDriver driver;
  bool readableLabels_ = false;  // the file menu's labels drawn as words
};

TEST_F(ExtrasMenuTest, OffersExtrasBySaveMemory) {
  struct Case {
    const char* name;
    bool slot;
    bool cleared;
    bool bonus;
    uint8_t bits;
  };
  // The last row follows the cleared one and expects no post-game map, so the new image also has
  // to replace the slot that SaveGame wrote.
  const Case cases[] = {
      {"blank: the sound room alone", false, false, false, kExtraSoundRoom},
      {"a slot: the link arena too", true, false, false, kExtraLinkArena | kExtraSoundRoom},
      {"a cleared slot: the post-game map", true, true, false,
       kExtraLinkArena | kExtraSoundRoom | kExtraPostGameMap},
      {"a bonus block: bonus items", true, false, true, kExtraLinkArena | kExtraSoundRoom | kExtraBonusItems},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SaveImageBuilder image;
    if (c.slot) image.Slot({.slot = 1, .chapter = 2, .characters = {1}});
    if (c.bonus) image.Bonus(0, ExtrasSongBonus(2, 0));
    // The completed flag is put in by loading the slot, raising the flag and saving again, so a
    // cleared row needs its slot as well.
    if (c.cleared) {
      LoadGame(1);
      gPlayState.flags |= kPlayStateCompleted;
      SaveGame(1);
    }
    int count = 0;
    EXPECT_EQ(BuildExtrasBits(&count), c.bits);
    // The count has to agree with the mask: three offered extras are three set bits and a count of
    // 3.
    EXPECT_EQ(count, __builtin_popcount(c.bits));
    EXPECT_EQ(AnySlotHasClearedGame(), c.cleared);
  }
  // The index counts set bits from 0, lowest first: index 1 of these two is the second one,
  // whatever unset bits lie between them.
  EXPECT_EQ(NthEntryBit(kExtraSoundRoom | kExtraBonusItems, 1), kExtraBonusItems);
  // An index past the last set bit gives 255 and not a bit.
  EXPECT_EQ(NthEntryBit(kExtraSoundRoom, 1), 255);
}

TEST_F(ExtrasMenuTest, SlotMarksAndTheSuspendsOwner) {
  SaveImageBuilder()
      .Slot({.slot = 0, .chapter = 0, .characters = {1}})
      .Slot({.slot = 1, .chapter = 4, .characters = {1}, .permanentFlags = {138}})
      .Suspend({.slot = 1, .chapter = 4, .characters = {1}});
  // Chapter 0 without flag 138 earns no mark, though the slot is used; slot 1 earns two marks, one
  // by its chapter and one by its flag.
  EXPECT_EQ(ReadSlotMarks(0), 0);
  EXPECT_EQ(ReadSlotMarks(1), kSlotMarkProgress | kSlotMarkFlag138);
  EXPECT_EQ(ReadSlotMarks(2), 0) << "empty";
  EXPECT_EQ(ReadSuspendOwnerSlot(), 1);

  // A suspended play state naming no game slot counts as no suspend.
  SaveImageBuilder()
      .Slot({.slot = 0, .chapter = 2, .characters = {1}})
      .Suspend({.slot = 200, .characters = {1}});
  // The block itself has to be valid, or the kNoSlot below would come from a failed check and not
  // from the slot number 200.
  ASSERT_TRUE(IsSuspendSaveValid(kSuspendBlockA));
  EXPECT_EQ(ReadSuspendOwnerSlot(), kNoSlot);
}

TEST_F(ExtrasMenuTest, ChooserRefusesASlotWithoutTheMarkAndStays) {
  struct Case {
    const char* name;
    uint8_t extra;
    uint8_t marks;
    int refusal;  // -1: accepted
  };
  // A refused row lacks the mark its extra needs but holds another one, and an accepted row holds
  // the needed mark alone. So neither a wrong mark nor a missing extra one can decide the result.
  const Case cases[] = {
      {"post-game map on an uncleared game", kExtraPostGameMap, kSlotMarkProgress | kSlotMarkFlag138, 2168},
      {"post-game map on a cleared game", kExtraPostGameMap, kSlotMarkCleared, -1},
      {"bonus items without flag 138", kExtraBonusItems, kSlotMarkProgress | kSlotMarkCleared, 2164},
      {"bonus items with flag 138", kExtraBonusItems, kSlotMarkFlag138, -1},
      {"extra map without progress", kExtraMap, kSlotMarkFlag138, 2165},
      {"extra map with progress", kExtraMap, kSlotMarkProgress, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    SaveImageBuilder().Slot({.slot = 0, .chapter = 3, .gold = 77, .characters = {1}});
    // Gold tells whether the slot was loaded: 77 can come only from the save, and 0 means that
    // nothing was read.
    gPlayState.gold = 0;
    Open();
    ReachChooser(c.extra);
    // Set only once the chooser is open, in place of the marks it has for this slot, so one plain
    // image serves all the rows.
    Menu()->slotMarks[0] = c.marks;
    driver.Play(KeyScript().Tap(kKeyA, 12));
    if (c.refusal >= 0) {
      EXPECT_EQ(HelpText(), c.refusal);
      EXPECT_TRUE(Running(kExtrasMessageBoxScript));
      // This B belongs to the message box alone: it closes the box, and the chooser under it has
      // to stay in state 5.
      driver.Play(KeyScript().Tap(kKeyB, 12));
      EXPECT_FALSE(Running(kExtrasMessageBoxScript));
      EXPECT_EQ(Menu()->screenState, 5) << "the chooser stays";
      EXPECT_EQ(gPlayState.gold, 0u) << "nothing is loaded";
    } else {
      EXPECT_EQ(gPlayState.gold, 77u) << "the slot is loaded";
      EXPECT_FALSE(Running(kExtrasMessageBoxScript));
    }
    // Drops the procs of this case before the next SetUp installs the ROM again.
    ProcSystemInit();
  }
}

// Closed prompt: Up steps to the previous slot and Down to the next, over
// all three with wrap, whatever they hold.
TEST_F(ExtrasMenuTest, ChooserStepsOverEverySlotWithWrap) {
  // Only the middle slot is used. The chooser starts on it, and the steps then also have to reach
  // the two empty ones.
  SaveImageBuilder().Slot({.slot = 1, .chapter = 3, .characters = {1}});
  Open();
  ReachChooser(kExtraBonusItems);
  ASSERT_EQ(Menu()->slot, 1);
  struct Step {
    uint16_t key;
    int slot;
  };
  // Traced from slot 1: up to 0, up again wraps to 2, down wraps to 0, then down to 1 and 2.
  const Step steps[] = {{kKeyUp, 0}, {kKeyUp, 2}, {kKeyDown, 0}, {kKeyDown, 1}, {kKeyDown, 2}};
  for (const Step& step : steps) {
    driver.Play(KeyScript().Tap(step.key, 2));
    EXPECT_EQ(Menu()->slot, step.slot) << (step.key == kKeyUp ? "up" : "down");
  }
}

TEST_F(ExtrasMenuTest, ChooserAsksFirstWhileASuspendExists) {
  // Slot 0 has flag 138 in the image itself, so the chooser accepts it with no marks written by
  // the test. The bonus record is already seen, so no notice stands in the way.
  SaveImageBuilder()
      .Slot({.slot = 0, .chapter = 3, .gold = 77, .characters = {1}, .permanentFlags = {138}})
      .Suspend({.slot = 0, .chapter = 3, .characters = {1}})
      .Bonus(0, ExtrasSongBonus(2, 0));
  Open();
  ReachChooser(kExtraBonusItems);
  // The file menu's prompt row shows the two words while the prompt is open.
  const auto wordsShown = [] {
    // Map rows are 32 cells wide, so this is tile row 16; one cell from each of the two words, at
    // columns 9 and 14, tells whether they are drawn.
    const uint16_t* row = BgMapBuffer(0) + 16 * 32;
    return row[9] != 0 && row[14] != 0;
  };
  EXPECT_FALSE(wordsShown());
  // The first A only opens the prompt. Its value is 0 when closed and 2 on no, so a second A
  // without moving declines.
  driver.Play(KeyScript().Tap(kKeyA, 12));
  EXPECT_EQ(Menu()->prompt, 2) << "no is highlighted";
  EXPECT_EQ(FileMenu()->prompt, 2) << "the file menu draws the prompt";
  EXPECT_TRUE(wordsShown());
  EXPECT_EQ(HelpText(), 2148) << "the suspend warning";
  driver.Play(KeyScript().Tap(kKeyA, 12));
  EXPECT_EQ(Menu()->prompt, 0);
  EXPECT_FALSE(wordsShown()) << "no closes the prompt and its words";
  EXPECT_EQ(gPlayState.gold, 0u) << "no loads nothing";
  EXPECT_TRUE(IsSuspendSaveValid(kSuspendBlockA));

  // Opens the prompt again, moves left from no to yes and accepts; only now is the slot loaded and
  // the suspend given up.
  driver.Play(KeyScript().Tap(kKeyA, 4).Tap(kKeyLeft, 4).Tap(kKeyA, 4));
  EXPECT_EQ(gPlayState.gold, 77u);
  EXPECT_FALSE(IsSuspendSaveValid(kSuspendBlockA)) << "the suspended game is lost";
  ASSERT_GE(driver.RunUntil([] { return Running(kBonusClaimScript); }, 100), 0);
}

TEST_F(ExtrasMenuTest, NewSongBonusGivesTheNoticeOnceAndMarksItsSong) {
  // Two song bonuses that differ in status: record 2 is new (0x41) and record 3 already seen (2),
  // so only the song of the first may be unlocked.
  SaveImageBuilder()
      .Slot({.slot = 0, .chapter = 3, .characters = {1}, .permanentFlags = {138}})
      .Bonus(2, ExtrasSongBonus(0x41, kBonusKindSongA))
      .Bonus(3, ExtrasSongBonus(2, kBonusKindSongB));
  Open();
  ChooseExtra(kExtraBonusItems);
  ASSERT_GE(driver.RunUntil([] { return HelpText() == 2166; }, 60), 0);
  EXPECT_TRUE(IsUnlockRecordBitSet(nullptr, 117));
  EXPECT_FALSE(IsUnlockRecordBitSet(nullptr, 118)) << "a seen record gives nothing";
  // This A comes too early and has to be ignored; the 30 idle frames below take the notice past
  // its wait, and the next A closes it.
  driver.Play(KeyScript().Tap(kKeyA, 2));
  EXPECT_TRUE(Running(kBonusSongNoticeScript)) << "the notice waits its 31 frames";
  driver.Play(KeyScript().Idle(30).Tap(kKeyA, 20));
  EXPECT_FALSE(Running(kBonusSongNoticeScript));
  uint8_t block[kBonusRecordBytes + 2] = {};
  ASSERT_TRUE(VerifySaveAuxRecord(block));
  // The first byte of record 2 is its status: the low part goes from 1 to 2 while 0x40 stays, so
  // 0x41 becomes 0x42.
  EXPECT_EQ(block[2 * kBonusRecordSize], 0x42) << "seen, other status bits kept";
  const std::vector<int> sounds = driver.Values(ScreenEvent::kSound);
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 91), 1);

  // Back to the list and into the chooser again: nothing more.
  driver.Play(KeyScript().Idle(4).Tap(kKeyB, 20));
  ASSERT_EQ(Menu()->screenState, 10);
  // Drops the sounds of the first visit; otherwise its one song 91 would still be counted below.
  driver.Clear();
  ChooseExtra(kExtraBonusItems);
  driver.Play(KeyScript().Idle(30));
  EXPECT_EQ(Menu()->screenState, 5);
  EXPECT_FALSE(Running(kBonusSongNoticeScript));
  const std::vector<int> later = driver.Values(ScreenEvent::kSound);
  EXPECT_EQ(std::count(later.begin(), later.end(), 91), 0);
}

TEST_F(ExtrasMenuTest, SongNoticeWritesNothingOnABadBlock) {
  // The record is a new song bonus that would give the notice in a good block, so only the block's
  // check can hold it back.
  SaveImageBuilder().Bonus(0, ExtrasSongBonus(1, kBonusKindSongA));
  const uint8_t junk = 0x99;
  // Changes one byte after the builder has finished the block, so its contents no longer match its
  // check.
  WriteSaveRam(&junk, SaveRamAddress(kBonusRecordsOffset + 40), 1);
  // The test's own write of the junk byte would stand in the log, so the log is emptied before the
  // notice starts.
  FaultySaveRam::ResetLog();
  Proc* parent = ProcSpawn(kSongNoticeTestParent, ProcTree(3));
  StartBonusSongNotice(parent);
  driver.Start();
  driver.Play(KeyScript().Idle(5));
  EXPECT_FALSE(Running(kBonusSongNoticeScript));
  EXPECT_TRUE(FaultySaveRam::Faults().writes.empty());
  EXPECT_FALSE(IsUnlockRecordBitSet(nullptr, 117));
}

TEST_F(ExtrasMenuTest, ListHandsBackItsOutcome) {
  struct Case {
    const char* name;
    KeyScript keys;
    uint8_t outcome;
    uint8_t choice;
    int fadeOuts;  // brightness fade-outs started until the file menu ends or takes its list back
  };
  // With a cleared game the list runs link arena, sound room, post-game map, so two Downs reach
  // the last. That extra goes through the chooser, hence its second A; the link arena ends the
  // menu straight from the list.
  const Case cases[] = {
      {"B goes back to the main list", KeyScript().Tap(kKeyB, 30), kExtrasBack, 0, 0},
      {"the link arena ends the menu", KeyScript().Tap(kKeyA), kExtrasEndMenu, kExtraLinkArena, 1},
      {"the post-game map ends the menu", KeyScript().Tap(kKeyDown).Tap(kKeyDown).Tap(kKeyA, 30).Tap(kKeyA),
       kExtrasEndMenu, kExtraPostGameMap, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    SaveImageBuilder().Slot({.slot = 0, .chapter = 3, .characters = {1}});
    LoadGame(0);
    gPlayState.flags |= kPlayStateCompleted;
    SaveGame(0);
    Open();
    driver.Play(c.keys);
    int fadeOuts = 0;
    // Holds the answer of the frame before, so a fade is counted when it starts and not on each of
    // its frames: not running, running, running, not running adds 1. A fade already running when
    // the loop begins counts once as well.
    bool fading = false;
    for (int frame = 0; frame < 300 && (Running(kExtrasMenuScript) || FindTitleSaveMenu()); ++frame) {
      // After B the file menu lives on, so the loop's own condition would hold to the 300th frame;
      // the end of the extras is the end of this case.
      if (c.outcome == kExtrasBack && !Running(kExtrasMenuScript)) break;
      driver.Frame();
      fadeOuts += IsBrightnessFadeOutRunning() && !fading;
      fading = IsBrightnessFadeOutRunning();
    }
    EXPECT_FALSE(Running(kExtrasMenuScript));
    EXPECT_EQ(gExtrasMenuResult.outcome, c.outcome);
    EXPECT_EQ(gExtrasMenuResult.choice, c.choice);
    EXPECT_EQ(fadeOuts, c.fadeOuts);
    ProcSystemInit();
  }
}

TEST_F(ExtrasMenuTest, SoundRoomRunsAndTheListComesBack) {
  SaveImageBuilder().Slot({.slot = 0, .chapter = 3, .characters = {1}});
  Open();
  ChooseExtra(kExtraSoundRoom);
  ASSERT_GE(driver.RunUntil([] { return Running(kSoundRoomScript); }, 200), 0);
  driver.Play(KeyScript().Idle(60).Tap(kKeyB));
  ASSERT_GE(driver.RunUntil([] { return !Running(kSoundRoomScript); }, 300), 0);
  driver.Play(KeyScript().Idle(60));  // the list fades back in
  EXPECT_EQ(Menu()->screenState, 10);
  // ChooseExtra had forced all six bits. Finding just these two again shows that the list was
  // rebuilt from save memory when the sound room closed.
  EXPECT_EQ(Menu()->extrasBits, kExtraLinkArena | kExtraSoundRoom) << "offered again from save memory";
  EXPECT_EQ(Menu()->extrasCursor, 1);
  driver.Play(KeyScript().Tap(kKeyDown));
  EXPECT_EQ(Menu()->extrasCursor, 0) << "the list takes keys again; a fresh press wraps";
}

// Under the title's file menu: the menu's drawing follows the extras, and
// after a screen of their own the menu sets itself up again.
using ExtrasUnderFileMenuTest = ExtrasMenuTest;

TEST_F(ExtrasUnderFileMenuTest, MenuShowsTheExtrasAndComesBackAfterTheSoundRoom) {
  SaveImageBuilder().Slot({.slot = 0, .chapter = 3, .characters = {1}});
  Open();
  EXPECT_EQ(FileMenu()->screenState, kSaveMenuLabelExtrasList);
  EXPECT_EQ(FileMenu()->extrasListOffset, 220) << "the menu draws the extras list in place";

  // The real way to the sound room, by the cursor: the bits are left alone here, so that the file
  // menu and the extras can be compared as they keep each other up to date.
  driver.Play(KeyScript().Tap(kKeyDown).Tap(kKeyA));
  EXPECT_EQ(FileMenu()->extrasChoice, kExtraSoundRoom);
  ASSERT_GE(driver.RunUntil([] { return Running(kSoundRoomScript); }, 200), 0);
  EXPECT_FALSE(Running(kSaveDrawScript)) << "the menu's drawing rests while the room shows";
  driver.Play(KeyScript().Idle(40).Tap(kKeyB));
  ASSERT_GE(driver.RunUntil([] { return !Running(kSoundRoomScript); }, 300), 0);
  driver.Play(KeyScript().Idle(60));
  EXPECT_TRUE(Running(kSaveDrawScript)) << "the menu set itself up again";
  EXPECT_EQ(FileMenu()->screenState, kSaveMenuLabelExtrasList);
  EXPECT_EQ(FileMenu()->extrasCursor, 1);

  // B slides the list out and the main list comes back on the extras entry.
  driver.Play(KeyScript().Tap(kKeyB, 30));
  EXPECT_FALSE(Running(kExtrasMenuScript));
  EXPECT_EQ(FileMenu()->screenState, kSaveMenuLabelMainList);
  EXPECT_EQ(FileMenu()->extrasListOffset, 0);
  // The extras entry is the last one, so its index is one less than the count.
  EXPECT_EQ(FileMenu()->cursor, FileMenu()->entryCount - 1);
}

// With the file menu's labels drawn as words: the chooser's top bar names
// the extra chosen.
class ExtrasChooserLabelTest : public ExtrasMenuTest {
 protected:
  void SetUp() override {
    // Has to come before the base SetUp, which reads the flag while it builds the ROM.
    readableLabels_ = true;
    ExtrasMenuTest::SetUp();
  }
};

TEST_F(ExtrasChooserLabelTest, TopBarNamesTheChosenExtra) {
  for (const uint8_t extra : {kExtraBonusItems, kExtraPostGameMap}) {
    const std::string words = ReadableFileMenuExtraLabel(EntryBitIndex(extra));
    SCOPED_TRACE(words);
    // Virtual, so the repeated call runs this fixture's SetUp and keeps the readable labels.
    SetUp();
    SaveImageBuilder().Slot({.slot = 0, .chapter = 3, .characters = {1}});
    Open();
    ReachChooser(extra);
    driver.Play(KeyScript().Idle(20));
    std::string top;
    // The bar is the top 16 pixels. All its lines are joined and compared whole, so a leftover
    // word from another label would fail the test too.
    for (const PictureTextLine& line : ReadShownText())
      if (line.y < 16) top += line.text;
    EXPECT_EQ(top, words);
    ProcSystemInit();
  }
}

}  // namespace

namespace {

// A visit to the extras leaves the file menu's slot as the slot list left
// it: a new game afterwards searches the next empty slot from there.
TEST_F(ExtrasUnderFileMenuTest, AVisitKeepsTheSlotANewGameSearchesFrom) {
  SaveImageBuilder().Slot({.slot = 1, .chapter = 3, .characters = {1}});
  // Open would go straight to the extras, while this test has to visit the slot list first, so it
  // walks the menus itself.
  StartTitleSaveMenu(StartHeldGameCtrl());
  driver.Start();
  // Waits for the file menu to reach a state, then lets 30 more frames pass so that the next key
  // finds it settled.
  auto reach = [this](int state) {
    ASSERT_GE(driver.RunUntil([state] { return FileMenu() && FileMenu()->screenState == state; }, 200), 0);
    driver.Play(KeyScript().Idle(30));
  };
  reach(kSaveMenuLabelMainList);
  ASSERT_EQ(NthEntryBit(FileMenu()->entryBits, FileMenu()->cursor), kEntryContinue);
  driver.Play(KeyScript().Tap(kKeyA));
  reach(kSaveMenuLabelSlotList);
  ASSERT_EQ(FileMenu()->slot, 1) << "continue: the list on the used slot";
  driver.Play(KeyScript().Tap(kKeyB));
  reach(kSaveMenuLabelMainList);
  driver.Play(KeyScript().Tap(kKeyUp).Tap(kKeyA));  // the last entry: extras
  reach(kSaveMenuLabelExtrasList);
  driver.Play(KeyScript().Tap(kKeyB));
  reach(kSaveMenuLabelMainList);
  EXPECT_EQ(FileMenu()->slot, 1);
  // The main list came back on the extras entry, its last, so one Up lands on the entry before it.
  driver.Play(KeyScript().Tap(kKeyUp));
  ASSERT_EQ(NthEntryBit(FileMenu()->entryBits, FileMenu()->cursor), kEntryNewGame);
  driver.Play(KeyScript().Tap(kKeyA));
  // Slot 0 is empty as well; searching onward from slot 1, the first empty one met is 2.
  EXPECT_EQ(FileMenu()->slot, 2) << "the next empty slot after 1";
}

// The extras list comes back with the hand on the entry it left, the
// second one here, once the main list has taken it back: after B, and
// after the second entry's screen, the sound room, was opened and left.
TEST_F(ExtrasUnderFileMenuTest, TheHandComesBackToTheEntryItLeft) {
  for (const bool visit : {false, true}) {
    SCOPED_TRACE(visit ? "the sound room opened and left" : "the list left by B");
    SetUp();
    SaveImageBuilder().Slot({.slot = 0, .chapter = 3, .characters = {1}});
    Open();
    driver.Play(KeyScript().Tap(kKeyDown));
    ASSERT_EQ(NthEntryBit(Menu()->extrasBits, Menu()->extrasCursor), kExtraSoundRoom);
    if (visit) {
      driver.Play(KeyScript().Tap(kKeyA));
      ASSERT_GE(driver.RunUntil([] { return Running(kSoundRoomScript); }, 200), 0);
      driver.Play(KeyScript().Idle(40).Tap(kKeyB));
      ASSERT_GE(driver.RunUntil([] { return !Running(kSoundRoomScript); }, 300), 0);
      // The sound room's end comes before the list is back, so the test waits for state 10 before
      // it presses B; Menu() may be null on the way.
      ASSERT_GE(driver.RunUntil([] { return Menu() && Menu()->screenState == 10; }, 200), 0);
      driver.Play(KeyScript().Idle(20));
    }
    driver.Play(KeyScript().Tap(kKeyB, 30));
    ASSERT_FALSE(Running(kExtrasMenuScript));
    ASSERT_EQ(FileMenu()->screenState, kSaveMenuLabelMainList);
    driver.Play(KeyScript().Tap(kKeyA));  // the main list came back on the extras entry
    ASSERT_GE(driver.RunUntil([] { return Menu() && Menu()->screenState == 10; }, 60), 0);
    EXPECT_EQ(Menu()->extrasCursor, 1);
    ProcSystemInit();
  }
}

// A fresh file menu starts its extras list on the first entry, whatever
// entry an earlier visit left the hand on.
TEST_F(ExtrasUnderFileMenuTest, AFreshFileMenuStartsTheExtrasOnTheFirstEntry) {
  // SetUp is not called between the two visits, so globals keep what the first one left and only
  // the new menu itself can put the cursor back to 0.
  SaveImageBuilder().Slot({.slot = 0, .chapter = 3, .characters = {1}});
  Open();
  driver.Play(KeyScript().Tap(kKeyDown));
  ASSERT_EQ(Menu()->extrasCursor, 1);
  // The first B leaves the extras list and the second is pressed on the main list.
  driver.Play(KeyScript().Tap(kKeyB, 30).Tap(kKeyB, 30));
  ASSERT_FALSE(Running(kExtrasMenuScript));
  ProcSystemInit();  // the title, then the file menu anew
  Open();
  EXPECT_EQ(Menu()->extrasCursor, 0);
  EXPECT_EQ(FileMenu()->extrasCursor, 0);
}

}  // namespace
