// The title's file menu end to end, headless, by injected keys: three runs
// on one save image (slot 0 used, a suspend owned by slot 0):
//   1. copy slot 0 to slot 1; erase slot 0, so the resume entry and its
//      marker shrink away; B: action 5;
//   2. a new game in mode 1 into slot 0: action 0;
//   3. continue slot 1 (a load): action 2.
// After every step the log shows the entries offered, the panels, the
// resume state, the action handed to the controller and each save block's
// validity; it equals the pinned log in golden/.
//
// To write the log anew after a deliberate change, run the test with
// KVD_UPDATE_GOLDEN=1 and read the difference before committing it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/display/screen_effects.h"
#include "engine/sound/music_player.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/chapter_data.h"
#include "rules/save/game_slots.h"
#include "rules/save/save_memory.h"
#include "rules/save/suspend_save.h"
#include "screens/new_game_mode.h"
#include "screens/save_menu.h"
#include "tests/harness/choice_screens_rom.h"
#include "tests/harness/golden.h"
#include "tests/harness/held_game_ctrl.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/menu_texts.h"
#include "tests/harness/picture_text.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/save_image_builder.h"
#include "tests/harness/screen_driver.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

constexpr int kE2eFrameLimit = 600;
constexpr int kSaveMenuEmptyTitle = 255;

class SaveMenuE2eTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    for (int character = 1; character <= 4; ++character) rom.PutCharacter(character, Character(character, 1));
    rom.PutClass(1, Class(1));
    const uint16_t metatile[1] = {0};
    // Chapter c shows title c + 1, "Chapter c"; an empty slot the title its
    // panel names, 255.
    std::vector<std::pair<int, std::string>> titles = {{kSaveMenuEmptyTitle, "Empty"}};
    for (int chapter = 0; chapter <= 12; ++chapter) {
      rom.AddPlainChapter(chapter, 1, 1, metatile, chapter + 1);
      titles.push_back({chapter + 1, "Chapter " + std::to_string(chapter)});
    }
    choice_screens_rom::PutSlotTitleImages(rom.Builder(), titles);
    AddSilentSongs(rom.Builder(), {96, 102, 103, 106, 107, 108});
    PutReadableMenuTexts(rom);
    PutReadableFont(rom.Builder());
    PutReadableWindowSkins(rom.Builder());
    PutReadableFileMenuLabels(rom.Builder());
    choice_screens_rom::PutFileMenuPictures(rom);
    PutHelpBoxGraphics(rom.Builder());
    rom.Install();
    LoadChapterTable();
    SoundInit();
    ProcSystemInit();
    InitKeyState(gKeyState);
  }

  static bool TakesKeys(int state) {
    Proc* menu = FindTitleSaveMenu();
    if (!menu || !menu->routine || IsBrightnessFadeInRunning()) return false;
    const SaveMenuState* s = SaveMenuStateOf(menu);
    return s->screenState == state && s->animCounter == 0 && s->infoPopup == 0;
  }

  void StartRun(const std::string& title) {
    log_ += "# " + title + "\n";
    ProcSystemInit();
    InitKeyState(gKeyState);
    controller_ = StartHeldGameCtrl();
    StartTitleSaveMenu(controller_);
    driver_.WatchText();
    driver_.Start();
  }

  void WaitFor(int state, const std::string& what) {
    ASSERT_GE(driver_.RunUntil([&] { return TakesKeys(state); }, kE2eFrameLimit), 0) << what << "\n" << log_;
  }
  void WaitForModes() {
    auto ready = [] {
      Proc* modes = ProcFindByScript(kNewGameModeScript);
      return modes && modes->routine == NewGameModeInput && !IsBrightnessFadeInRunning() &&
             !(ProcUserArea<ModeCursorState>(ProcUserArea<ModeChoiceState>(modes)->cursorProc)->moveFlags);
    };
    ASSERT_GE(driver_.RunUntil(ready, kE2eFrameLimit), 0) << "the mode choice\n" << log_;
  }
  void WaitForEnd() {
    ASSERT_GE(driver_.RunUntil([] { return FindTitleSaveMenu() == nullptr; }, kE2eFrameLimit), 0)
        << "the menu's end\n"
        << log_;
  }

  // Keys, each pressed for a frame and released for one.
  void Keys(const std::string& note, std::initializer_list<uint16_t> keys) {
    for (const uint16_t key : keys) {
      driver_.Frame(key);
      driver_.Frame(0);
    }
    Log(note);
  }

  void Log(const std::string& note) {
    std::ostringstream line;
    line << "> " << note << "\n  ";
    if (Proc* menu = FindTitleSaveMenu()) {
      const SaveMenuState* s = SaveMenuStateOf(menu);
      line << "state " << int{s->screenState} << " entries 0x" << std::hex << int{s->entryBits} << std::dec
           << " (" << int{s->entryCount} << ") extras 0x" << std::hex << int{s->extrasBits} << std::dec
           << " cursor " << int{s->cursor} << " slot " << int{s->slot} << " source " << int{s->copySource}
           << " prompt " << int{s->prompt} << " panels";
      for (int slot = 0; slot < 3; ++slot)
        line << " " << int{s->slotTitle[slot]} << "/" << int{s->slotMarks[slot]};
      line << " resume " << s->resumeState << " suspend slot " << int{s->suspendSlot};
    } else {
      line << "menu ended";
    }
    line << "\n  action " << int{GameCtrlStateOf(controller_)->nextAction} << " blocks";
    for (int block = 0; block < 4; ++block) line << " " << (IsSaveBlockValid(block) ? "valid" : "-");
    line << " suspend " << (IsSuspendSaveValid(kSuspendBlockA) ? "valid" : "-");
    for (int slot = 0; slot < 3; ++slot) {
      PlayState saved{};
      if (!IsSaveBlockValid(slot) || !ReadSavedPlayState(slot, &saved)) continue;
      line << "\n  slot " << slot << ": chapter " << int{saved.chapter} << " clock " << saved.savedPlayFrames
           << " hard " << ((saved.flags & kPlayStateHard) != 0) << " mode bit "
           << ((saved.gameOptions & kOptionDifficulty) != 0);
    }
    line << "\n";
    // What the backgrounds came to read since the last note.
    const std::vector<ScreenLogEntry>& entries = driver_.Entries();
    for (; textRead_ < entries.size(); ++textRead_) {
      if (entries[textRead_].kind == ScreenEvent::kText) line << "  " << entries[textRead_].text << "\n";
    }
    log_ += line.str();
  }

  RulesRom rom;
  ScreenDriver driver_;
  Proc* controller_ = nullptr;
  std::string log_;
  size_t textRead_ = 0;
};

// Each slot's panel reads its name and its chapter's title, whatever the
// slot's route, mode and difficulty; the clock reads the play time of the
// slot under the hand, first the slot saved last.
TEST_F(SaveMenuE2eTest, TheSlotPanelsReadTheirChaptersAndTheClockItsSlot) {
  SaveImageBuilder()
      .Slot({.slot = 0, .chapter = 3, .route = 1, .clock = 216000 + 3600 * 5 + 60 * 7, .characters = {1}})
      .Slot({.slot = 2,
             .chapter = 11,
             .options = kOptionDifficulty,
             .route = 2,
             .flags = kPlayStateHard,
             .clock = 60 * 9,
             .characters = {1}});
  StartRun("continue");
  ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelMainList, "the main list"));
  Keys("A: continue", {kKeyA});
  ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelSlotList, "the slots"));
  struct Step {
    uint16_t key;
    std::vector<std::string> shown;
  };
  const Step steps[] = {
      {0,
       {"2: Load", "37: Chapter 3  Slot 1", "69: Empty  Slot 2", "101: Chapter 11  Slot 3",
        "140: 0  00 :09"}},
      {kKeyDown,
       {"2: Load", "37: Chapter 3  Slot 1", "69: Empty  Slot 2", "101: Chapter 11  Slot 3",
        "140: 1  05 :07"}},
  };
  for (const Step& step : steps) {
    if (step.key) Keys("a key", {step.key});
    for (int frame = 0; frame < 8; ++frame) driver_.Frame(0);
    std::vector<std::string> shown;
    for (const PictureTextLine& line : ReadShownText())
      shown.push_back(std::to_string(line.y) + ": " + line.text);
    EXPECT_EQ(shown, step.shown);
  }
}

// The sprites shown: place, palette and whether an affine group shapes them.
struct SaveMenuShownSprite {
  int x, y, palette;
  bool affine;
  int group;
};
std::vector<SaveMenuShownSprite> SaveMenuShownSprites() {
  std::vector<SaveMenuShownSprite> shown;
  const uint16_t* oam = ConsoleAddress<const uint16_t>(kOamBase);
  for (int n = 0; n < 128; ++n) {
    const uint16_t a0 = oam[4 * n], a1 = oam[4 * n + 1], a2 = oam[4 * n + 2];
    const bool affine = (a0 & 0x100) != 0;
    if (!affine && (a0 & 0x200)) continue;  // hidden
    shown.push_back({a1 & 0x1FF, a0 & 0xFF, a2 >> 12, affine, affine ? (a1 >> 9 & 31) : -1});
  }
  return shown;
}

// The hands, the prompt's among them, take the sparks' colours (sprite
// palette 3), which the menu loads; palette 0 holds none of the menu's.
TEST_F(SaveMenuE2eTest, ThePromptsHandTakesTheSparksColours) {
  SaveImageBuilder().Slot({.slot = 0, .chapter = 3, .route = 1, .characters = {1}});
  StartRun("erase");
  ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelMainList, "the main list"));
  Keys("Down, Down: erase; A", {kKeyDown, kKeyDown, kKeyA});
  ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelSlotList, "the slots"));
  Keys("A: the prompt, its second word under the hand", {kKeyA});
  driver_.Frame(0);
  int hands = 0;
  for (const SaveMenuShownSprite& sprite : SaveMenuShownSprites()) {
    if (sprite.x != 96 || sprite.y != 136) continue;
    ++hands;
    EXPECT_EQ(sprite.palette, 3);
  }
  EXPECT_EQ(hands, 1) << "the prompt's hand at (96, 136)";
}

TEST_F(SaveMenuE2eTest, ThreeRunsOnOneSaveImageMatchThePinnedLog) {
  SaveImageBuilder()
      .Slot({.slot = 0, .chapter = 3, .route = 1, .clock = 216000 + 3600 * 5 + 60 * 7, .characters = {1, 2}})
      .Suspend({.slot = 0, .chapter = 3, .turn = 4, .route = 1, .characters = {1, 2}});

  StartRun("copy slot 0 to slot 1, erase slot 0, back");
  ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelMainList, "the main list"));
  Log("the main list");
  Keys("Down, Down: copy; A", {kKeyDown, kKeyDown, kKeyA});
  ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelSlotList, "the slots"));
  Keys("A: slot 0 is the source; the cursor moves to the empty slot 1", {kKeyA});
  Keys("A: copies", {kKeyA});
  ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelSlotList, "the slots after the copy"));
  Log("after the copy the cursor is on the source");
  Keys("B", {kKeyB});
  ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelMainList, "the main list again"));
  Keys("Down: erase; A", {kKeyDown, kKeyA});
  ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelSlotList, "the slots to erase"));
  Keys("A: the prompt, no highlighted", {kKeyA});
  Keys("Left, A: yes erases slot 0 and its suspend", {kKeyLeft, kKeyA});
  for (int frame = 0; frame < 20; ++frame) driver_.Frame(0);
  Log("the resume marker shrinks");
  ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelSlotList, "the slots after the erase"));
  Log("the entries are rebuilt without resume");
  Keys("B", {kKeyB});
  ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelMainList, "the main list after the erase"));
  Keys("B: back to the title", {kKeyB});
  ASSERT_NO_FATAL_FAILURE(WaitForEnd());
  Log("the menu has ended");

  StartRun("a new game in mode 1 into slot 0");
  ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelMainList, "the main list"));
  Log("the main list");
  Keys("Down x3: new game; A", {kKeyDown, kKeyDown, kKeyDown, kKeyA});
  ASSERT_NO_FATAL_FAILURE(WaitForModes());
  Keys("Down: mode 1", {kKeyDown});
  ASSERT_NO_FATAL_FAILURE(WaitForModes());
  Keys("A", {kKeyA});
  ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelSlotList, "the empty slots"));
  Log("the slots, on the empty slot 0");
  Keys("A: the new game is written", {kKeyA});
  ASSERT_NO_FATAL_FAILURE(WaitForEnd());
  Log("the menu has ended");

  StartRun("continue slot 1");
  ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelMainList, "the main list"));
  Log("the main list");
  Keys("A: continue", {kKeyA});
  ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelSlotList, "the used slots"));
  Keys("Down: slot 1", {kKeyDown});
  Keys("A: loads", {kKeyA});
  ASSERT_NO_FATAL_FAILURE(WaitForEnd());
  Log("the menu has ended");
  EXPECT_EQ(gPlayState.chapter, 3);

  ExpectMatchesGolden("screens", "save_menu_e2e.log", log_);
}

}  // namespace
