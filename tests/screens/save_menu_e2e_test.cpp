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

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>

#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/display/palette.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/sound/music_player.h"
#include "engine/ui/help_box.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "port/video/ppu.h"
#include "rules/chapter_data.h"
#include "rules/mapview/map_camera.h"
#include "rules/save/game_slots.h"
#include "rules/save/save_memory.h"
#include "rules/save/suspend_save.h"
#include "screens/help_fillers.h"
#include "screens/new_game_mode.h"
#include "screens/save_menu.h"
#include "tests/harness/choice_screens_rom.h"
#include "tests/harness/golden.h"
#include "tests/harness/held_game_ctrl.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/menu_texts.h"
#include "tests/harness/picture_sources.h"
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
    rom.SetText(2148, "Yes ends the kept chapter");  // the suspend warning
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
    // The layers' priorities, which the game's seam installs: the menu's
    // words on background 0 in front, its backdrop's backgrounds behind.
    gMapBgPrioritiesHook = SetMapBgPriorities;
  }
  void TearDown() override {
    gMapBgPrioritiesHook = nullptr;
    RulesTest::TearDown();
  }

  static bool TakesKeys(int state) {
    Proc* menu = FindTitleSaveMenu();
    if (!menu || !menu->routine || IsBrightnessFadeInRunning()) return false;
    const SaveMenuState* s = SaveMenuStateOf(menu);
    return s->screenState == state && s->animCounter == 0 && s->infoPopup == 0;
  }

  // A saved game in slot 0, Erase, the slot: its prompt, the second word
  // under the hand.
  void ToTheErasePrompt() {
    SaveImageBuilder().Slot({.slot = 0, .chapter = 3, .route = 1, .characters = {1}});
    StartRun("erase");
    ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelMainList, "the main list"));
    Keys("Down, Down: erase; A", {kKeyDown, kKeyDown, kKeyA});
    ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelSlotList, "the slots"));
    Keys("A: the prompt, its second word under the hand", {kKeyA});
  }
  // Slot 0 saved in chapter 3, and a suspend of it.
  static void SlotZeroAndItsSuspend() {
    SaveImageBuilder()
        .Slot({.slot = 0, .chapter = 3, .route = 1, .characters = {1}})
        .Suspend({.slot = 0, .chapter = 3, .turn = 4, .route = 1, .characters = {1}});
  }
  // On that save memory, Erase chosen: its slot list taking keys.
  void ToEraseOverASuspend(const std::string& title) {
    SlotZeroAndItsSuspend();
    StartRun(title);
    ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelMainList, "the main list"));
    Keys("Down x3: erase; A", {kKeyDown, kKeyDown, kKeyDown, kKeyA});
    ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelSlotList, "erase's slots"));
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
      {0, {"3: Load a saved game", "37: Chapter 3", "69: Empty", "101: Chapter 11", "140: 0:00:09"}},
      {kKeyDown, {"3: Load a saved game", "37: Chapter 3", "69: Empty", "101: Chapter 11", "140: 1:05:07"}},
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

// The play clock at one, two and three hour digits: it reads "h:mm:ss",
// and each colon stands midway between the digits either side of it.
TEST_F(SaveMenuE2eTest, TheClocksColonsStandMidwayAtEveryHourDigitCount) {
  struct Case {
    uint32_t frames;
    const char* reads;
  };
  constexpr uint32_t kHour = 216000;
  const Case cases[] = {
      {kHour * 5 + 3600 * 7 + 60 * 9, "5:07:09"},
      {kHour * 12 + 3600 * 5 + 60 * 7, "12:05:07"},
      {kHour * 999 + 3600 * 58, "999:58:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reads);
    SaveImageBuilder().Slot({.slot = 0, .chapter = 3, .route = 1, .clock = c.frames, .characters = {1}});
    StartRun(c.reads);
    ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelMainList, "the main list"));
    Keys("A: continue", {kKeyA});
    ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelSlotList, "the slots"));
    for (int frame = 0; frame < 8; ++frame) driver_.Frame(0);
    std::string clock;
    for (const PictureTextLine& line : ReadShownText())
      if (line.y >= 136) clock = line.text;
    EXPECT_EQ(clock, c.reads);
    // The ink's runs across the clock's rows, left to right: each colon (a
    // run one pixel wide) has as many blank columns before it as after it.
    const std::vector<uint32_t> picture = RenderShownPicture();
    const std::vector<uint16_t> inks = ReadableInkColors();
    std::vector<bool> inked(240, false);
    for (int y = 136; y < 160; ++y)
      for (int x = 144; x < 240; ++x) {
        const uint32_t pixel = picture[static_cast<size_t>(240 * y + x)];
        for (const uint16_t ink : inks)
          if (pixel == BgrToAbgr(ink)) inked[static_cast<size_t>(x)] = true;
      }
    std::vector<std::pair<int, int>> runs;  // first column, width
    for (int x = 144; x < 240; ++x) {
      if (!inked[static_cast<size_t>(x)]) continue;
      if (!runs.empty() && runs.back().first + runs.back().second == x) {
        ++runs.back().second;
      } else {
        runs.push_back({x, 1});
      }
    }
    int colons = 0;
    for (size_t i = 1; i + 1 < runs.size(); ++i) {
      if (runs[i].second != 1) continue;
      ++colons;
      const int before = runs[i].first - (runs[i - 1].first + runs[i - 1].second);
      const int after = runs[i + 1].first - (runs[i].first + 1);
      EXPECT_EQ(before, after) << "the colon at x " << runs[i].first;
    }
    EXPECT_EQ(colons, 2);
  }
}

// The prompt's line (its words on map row 16, a line above the clock) as it
// reads.
std::vector<std::string> PromptLineText() {
  std::vector<std::string> shown;
  for (const PictureTextLine& line : ReadShownText())
    if (line.y >= 120 && line.y < 136) shown.push_back(line.text);
  return shown;
}

// The prompt reads its own two words whatever stood on its line before:
// another entry's word, or the mode choice's description.
TEST_F(SaveMenuE2eTest, ThePromptReadsItsOwnWordsAfterAnotherPromptAndAfterTheModeChoice) {
  ASSERT_NO_FATAL_FAILURE(ToEraseOverASuspend("erase's prompt, then continue's"));
  Keys("A: erase's prompt", {kKeyA});
  for (int frame = 0; frame < 4; ++frame) driver_.Frame(0);
  EXPECT_EQ(PromptLineText(), std::vector<std::string>{"Erase  No"});
  Keys("B, B: the prompt closed, back to the list", {kKeyB, kKeyB});
  ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelMainList, "the main list again"));
  Keys("Up x2: continue; A", {kKeyUp, kKeyUp, kKeyA});
  ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelSlotList, "continue's slots"));
  Keys("A: continue's prompt", {kKeyA});
  for (int frame = 0; frame < 4; ++frame) driver_.Frame(0);
  EXPECT_EQ(PromptLineText(), std::vector<std::string>{"Yes  No"});

  StartRun("a new game over the suspend, after the mode choice");
  ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelMainList, "the main list"));
  Keys("Down x4: new game; A", {kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyA});
  ASSERT_NO_FATAL_FAILURE(WaitForModes());
  Keys("A: mode 0", {kKeyA});
  ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelSlotList, "the empty slots"));
  Keys("A: the prompt", {kKeyA});
  for (int frame = 0; frame < 4; ++frame) driver_.Frame(0);
  EXPECT_EQ(PromptLineText(), std::vector<std::string>{"Yes  No"});
}

// The prompt's words at their limits. The hands (16 wide, their fingers in
// their last column) stand at x 52 and 100; each word stands two blank
// columns past its hand's finger: the first from x 70 up to two blank
// columns before the second hand, the second from x 118 to the prompt
// window's right border (the window from x 44, 96 wide, its frame's tile
// 8). Each as wide as its room reads whole (the first as wide as the
// road's "Erase"), one wider ends on its last whole letter there. The
// rooms count the last letter's blank column, which may lie on the border.
TEST_F(SaveMenuE2eTest, ThePromptsWordsKeepClearOfTheHandsAndInsideTheWindow) {
  constexpr int kFirstRoom = 100 - 2 - 70 + 1;
  constexpr int kSecondRoom = 44 + 96 - 8 - 118 + 1;
  static_assert(kFirstRoom == 29);
  ASSERT_EQ(ReadableTextWidth("Erase"), kFirstRoom);
  struct Case {
    const char* what;
    int firstPixels;
    int secondPixels;
  };
  const Case cases[] = {
      {"both as wide as their rooms", kFirstRoom, kSecondRoom},
      {"both wider", kFirstRoom + 24, kSecondRoom + 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string first = ReadableWidened("E", c.firstPixels);
    const std::string second = ReadableWidened("No", c.secondPixels);
    rom.SetText(290, first);
    rom.SetText(292, second);
    rom.Install();
    ASSERT_NO_FATAL_FAILURE(ToTheErasePrompt());
    for (int frame = 0; frame < 4; ++frame) driver_.Frame(0);
    std::vector<std::string> words;
    for (const ReadTextLine& line : ReadBgText(0))
      if (line.row == 16) words.push_back(OneSpaced(line.text));
    EXPECT_EQ(words, std::vector<std::string>{ReadableTextWithin(first, kFirstRoom) + " " +
                                              ReadableTextWithin(second, kSecondRoom)});
    // By the words' ink on the map: none under a hand's box or within two
    // columns of it, none on or past the window's border.
    EXPECT_EQ(BgInkColumns(0, 16, 52, 52 + 16 + 2), std::vector<int>{}) << "by the first hand";
    EXPECT_EQ(BgInkColumns(0, 16, 100 - 2, 100 + 16 + 2), std::vector<int>{}) << "by the second hand";
    EXPECT_EQ(BgInkColumns(0, 16, 44 + 96 - 8, 240), std::vector<int>{}) << "on or past the window's border";
  }
}

// The top bar's line (its label 8 into the bar at the screen's top edge).
std::string TopBarText() {
  for (const PictureTextLine& line : ReadShownText())
    if (line.y < 8) return line.text;
  return "";
}

// The help boxes of the slot list (the suspend warning, the leader's
// information, in the title's menu and in the picker) leave the top bar its
// label while they show and after they close, and the main list its labels
// as it slides back in; the leader's box reads the slot's lord: where he
// stands and his level.
TEST_F(SaveMenuE2eTest, TheTopBarKeepsItsLabelWhileAHelpBoxShowsAndAfter) {
  gHelpBoxHooks = {HelpItemFromItemValue, HelpBoxItemKind, DrawHelpBoxHeaders, DrawHelpBoxValues, nullptr};
  struct Unhook {
    ~Unhook() { gHelpBoxHooks = {}; }
  } unhook;
  struct Case {
    const char* what;
    bool picker;
    uint16_t key;  // opens the box on the slot list
    std::string bar;
    std::string box;  // what a line of the box reads, when it reads words
  };
  const Case cases[] = {
      {"continue over a suspend: the warning", false, kKeyA, "Load a saved game", "Yes ends the kept"},
      {"continue: the leader's information", false, kKeyR, "Load a saved game", "Old Fort  LV 1"},
      {"the picker: the leader's information", true, kKeyR, "Save the game here", "Old Fort  LV 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SlotZeroAndItsSuspend();
    if (c.picker) {
      log_ += "# the picker\n";
      ProcSystemInit();
      InitKeyState(gKeyState);
      controller_ = StartHeldGameCtrl();
      StartSaveSlotPicker(controller_);
      driver_.Start();
    } else {
      StartRun(c.what);
      ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelMainList, "the main list"));
      Keys("Down: continue; A", {kKeyDown, kKeyA});
    }
    ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelSlotList, "the slots"));
    for (int frame = 0; frame < 4; ++frame) driver_.Frame(0);
    EXPECT_EQ(TopBarText(), c.bar) << "before";
    Keys("the box", {c.key});
    for (int frame = 0; frame < 16; ++frame) driver_.Frame(0);
    EXPECT_EQ(TopBarText(), c.bar) << "while the box shows";
    if (!c.box.empty()) {
      std::vector<std::string> shown;
      for (const PictureTextLine& line : ReadShownText()) shown.push_back(line.text);
      EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const std::string& line) {
        return line.find(c.box) != std::string::npos;
      })) << testing::PrintToString(shown);
    }
    Keys("B: the box closes", {kKeyB});
    for (int frame = 0; frame < 16; ++frame) driver_.Frame(0);
    EXPECT_EQ(TopBarText(), c.bar) << "after";
    if (c.picker) continue;
    // Back to the main list: its labels read while it slides in.
    Keys("B: back to the list", {kKeyB});
    ASSERT_GE(driver_.RunUntil([] { return SaveMenuStateOf(FindTitleSaveMenu())->viewSlide < 16; }, 30), 0);
    std::vector<std::string> shown;
    for (const PictureTextLine& line : ReadShownText()) shown.push_back(line.text);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Clone a saved game"), shown.end())
        << testing::PrintToString(shown);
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
  ASSERT_NO_FATAL_FAILURE(ToTheErasePrompt());
  driver_.Frame(0);
  int hands = 0;
  for (const SaveMenuShownSprite& sprite : SaveMenuShownSprites()) {
    if (sprite.x != 100 || sprite.y != 136) continue;
    ++hands;
    EXPECT_EQ(sprite.palette, 3);
  }
  EXPECT_EQ(hands, 1) << "the prompt's hand at (100, 136)";
}

// The prompt's hand points at the word it stands before, inside the
// prompt's window: its finger level with the word's letters, the hand off
// the window's lower border.
TEST_F(SaveMenuE2eTest, ThePromptsHandPointsAtItsWordInsideTheWindow) {
  ASSERT_NO_FATAL_FAILURE(ToTheErasePrompt());
  for (int frame = 0; frame < 4; ++frame) driver_.Frame(0);
  const std::vector<uint32_t> picture = RenderShownPicture();
  const uint32_t hand = BgrToAbgr(choice_screens_rom::kHandColour);
  // The hand at (100, 136), 16 x 16: the rows its body takes, and the rows
  // of its finger (its rightmost columns).
  int top = 160, bottom = -1, fingerTop = 160, fingerBottom = -1;
  for (int y = 136; y < 152; ++y)
    for (int x = 100; x < 116; ++x) {
      if (picture[static_cast<size_t>(y) * 240 + static_cast<size_t>(x)] != hand) continue;
      top = std::min(top, y), bottom = std::max(bottom, y);
      if (x >= 110) fingerTop = std::min(fingerTop, y), fingerBottom = std::max(fingerBottom, y);
    }
  ASSERT_GE(bottom, 0) << "no hand";
  // The window, 128 to 152, ends in a 2-row border; one row apart from it.
  EXPECT_LE(bottom, 147) << "the hand's body from " << top;
  int wordTop = -1;
  for (const PictureTextLine& line : ReadPictureText(picture.data(), 240, 160))
    if (line.text.find("No") != std::string::npos) wordTop = line.y + 6;  // the capitals' top row
  ASSERT_GE(wordTop, 0);
  EXPECT_GE(fingerTop, wordTop) << "the finger's rows " << fingerTop << " to " << fingerBottom;
  EXPECT_LE(fingerBottom, wordTop + 7) << "the finger's rows " << fingerTop << " to " << fingerBottom;
}

// The prompt's window stands behind its words: a window picture filled to
// its edges leaves both words read.
TEST_F(SaveMenuE2eTest, AFilledPromptWindowLeavesBothWordsRead) {
  ASSERT_NO_FATAL_FAILURE(ToTheErasePrompt());
  for (int frame = 0; frame < 4; ++frame) driver_.Frame(0);
  // The window's 96 x 24 in the sprite sheet (32 tiles to its rows): three
  // 32 x 16 pieces from tile 0xC0 over three 32 x 8 from tile 0x1E0 (its
  // last row in the sheet's last row), all in its colour 1.
  for (const uint32_t row : {0xC0u, 0xE0u, 0x1E0u})
    std::memset(ConsoleAddress<uint8_t>(ObjTileAddress(row)), 0x11, 12 * kObjTileBytes);
  driver_.Frame(0);
  const std::vector<uint32_t> picture = RenderShownPicture();
  std::string words;
  for (const PictureTextLine& line : ReadPictureText(picture.data(), 240, 160))
    if (line.y >= 128 && line.y < 152) words += line.text + "|";
  EXPECT_NE(words.find("Erase"), std::string::npos) << words;
  EXPECT_NE(words.find("No"), std::string::npos) << words;
  // Behind the words, still in front of the menu's backdrop: the fill shows
  // about the words.
  const uint32_t fill = BgrToAbgr(gPaletteBuffer[256 + 16 * 2 + 1]);
  int filled = 0;
  for (int y = 128; y < 152; ++y)
    for (int x = 44; x < 140; ++x)
      filled += picture[static_cast<size_t>(y) * 240 + static_cast<size_t>(x)] == fill;
  EXPECT_GT(filled, 96 * 24 / 2);
}

// Dropped, the resume marker shrinks by affine group 3 to nothing, then
// goes; each slot's panel stands on the chapter title plate.
TEST_F(SaveMenuE2eTest, TheDroppedResumeMarkerShrinksAndThePanelsStandOnThePlate) {
  ASSERT_NO_FATAL_FAILURE(ToEraseOverASuspend("erase the suspended game's slot"));
  // The plate, loaded at tile 2752 (sprite tile 704), under each panel's
  // title in the panel's first palette.
  std::vector<int> plates;
  const uint16_t* oam = ConsoleAddress<const uint16_t>(kOamBase);
  for (int n = 0; n < 128; ++n)
    if ((oam[4 * n + 2] & 0x3FF) == 704) plates.push_back((oam[4 * n] & 0xFF) << 8 | oam[4 * n + 2] >> 12);
  std::sort(plates.begin(), plates.end());
  EXPECT_EQ(plates, (std::vector<int>{32 << 8 | 10, 64 << 8 | 12, 96 << 8 | 14}));
  // The plate and the title show the title picture's first 160 pixels, the
  // part of it the chapter status shows over its three lines, from the
  // panel's x 28 to 188, short of the pause mark at 202.
  PictureSources sources;
  ComposePictureSources(&sources);
  for (int bank = 10; bank < 16; ++bank) {
    int left = 240, right = 0;
    for (const PictureSprite& sprite : sources.sprites) {
      if (!sprite.drawn || sprite.bank != bank) continue;
      left = std::min(left, sprite.x);
      right = std::max(right, sprite.x + sprite.width);
    }
    EXPECT_EQ(left, 28) << "sprite bank " << bank;
    EXPECT_EQ(right, 28 + 160) << "sprite bank " << bank;
  }
  Keys("A, Left, A: yes erases slot 0 and its suspend", {kKeyA, kKeyLeft, kKeyA});
  // Until the slot is read again the marker stands as it was; from then on
  // it shrinks.
  std::vector<int> scales;
  for (int frame = 0; frame < 40; ++frame) {
    driver_.Frame(0);
    for (const SaveMenuShownSprite& sprite : SaveMenuShownSprites()) {
      if (sprite.x != 202 || sprite.y != 30 || (scales.empty() && !sprite.affine)) continue;
      EXPECT_TRUE(sprite.affine);
      EXPECT_EQ(sprite.group, 3);
      scales.push_back(ConsoleAddress<const int16_t>(kOamBase)[4 * 12 + 3]);
    }
  }
  ASSERT_GE(scales.size(), 10u) << "the marker shows while it shrinks";
  EXPECT_GT(scales.back(), scales.front()) << "and ever smaller";
  EXPECT_GT(scales.back(), 256 * 10);
  for (int frame = 0; frame < 8; ++frame) driver_.Frame(0);
  for (const SaveMenuShownSprite& sprite : SaveMenuShownSprites())
    EXPECT_FALSE(sprite.x == 202 && sprite.y == 30) << "then it is gone";
}

// Every slot list of a menu with a suspend marks the suspended game's slot
// with the pause mark at the panel's right end: resume's with the moving
// marker, the others (continue, erase) with the still one.
TEST_F(SaveMenuE2eTest, EverySlotListMarksTheSuspendedGamesSlot) {
  struct Case {
    const char* entry;
    int downs;
  };
  const Case cases[] = {{"resume", 0}, {"continue", 1}, {"erase", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    SlotZeroAndItsSuspend();
    StartRun(c.entry);
    ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelMainList, "the main list"));
    for (int i = 0; i < c.downs; ++i) Keys("Down", {kKeyDown});
    Keys("A", {kKeyA});
    ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelSlotList, "the slots"));
    for (int frame = 0; frame < 4; ++frame) driver_.Frame(0);
    // The panel of slot 0 spans x 28-155 from y 32; the mark stands right of
    // its words, from y 30 (still) or 40 (moving, drawn from its middle).
    int marks = 0;
    for (const SaveMenuShownSprite& sprite : SaveMenuShownSprites())
      if (sprite.x >= 190 && sprite.x < 232 && sprite.y >= 24 && sprite.y < 48 && sprite.palette == 5)
        ++marks;
    EXPECT_GE(marks, 1) << "no pause mark on the suspended game's slot";
    Keys("B", {kKeyB});
    ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelMainList, "the main list again"));
  }
}

// The hands point at the chosen entry's frame from both of its ends, the
// first of six entries too; the mode choice's hand points at its panel;
// the slot list's hint keeps its tiles to itself; the clock's large colon
// stands beside the large digits.
TEST_F(SaveMenuE2eTest, TheHandsPointAtTheChosenEntryAndTheHintKeepsItsTiles) {
  SlotZeroAndItsSuspend();
  StartRun("hands");
  ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelMainList, "the main list"));
  constexpr int kHandTile = 0x080;
  const auto hands = [](int tile, int palette) {
    std::vector<std::vector<int>> found;
    const uint16_t* oam = ConsoleAddress<const uint16_t>(kOamBase);
    for (int n = 0; n < 128; ++n)
      if ((oam[4 * n + 2] & 0x3FF) == tile && oam[4 * n + 2] >> 12 == palette && !(oam[4 * n] & 0x200))
        found.push_back({oam[4 * n + 1] & 0x1FF, oam[4 * n] & 0xFF, (oam[4 * n + 1] & 0x1000) != 0});
    std::sort(found.begin(), found.end());
    return found;
  };
  // Six entries from y 2, 25 apart, each frame 24 high; a hand 16 high
  // bobbing by up to 3 stands inside its entry's band.
  for (int entry = 0; entry < 2; ++entry) {
    SCOPED_TRACE(entry);
    if (entry) Keys("Down", {kKeyDown});
    for (int frame = 0; frame < 4; ++frame) driver_.Frame(0);
    const std::vector<std::vector<int>> found = hands(kHandTile, 3);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0][0], 26);
    EXPECT_EQ(found[0][2], 0) << "the left hand points right";
    EXPECT_EQ(found[1][0], 182);
    EXPECT_EQ(found[1][2], 1) << "the right one left";
    for (const std::vector<int>& hand : found) {
      EXPECT_GE(hand[1], 2 + 25 * entry);
      EXPECT_LE(hand[1] + 16, 2 + 25 * entry + 24);
    }
  }
  // The frames reach from x 48 to the right hand.
  std::vector<int> frameEnds;
  const uint16_t* oam = ConsoleAddress<const uint16_t>(kOamBase);
  for (int n = 0; n < 128; ++n)
    if ((oam[4 * n] & 0xFF) == 2 && (oam[4 * n + 2] & 0x3FF) >= 0x180 && (oam[4 * n + 2] & 0x3FF) < 0x190)
      frameEnds.push_back((oam[4 * n + 1] & 0x1FF) + 32);
  ASSERT_FALSE(frameEnds.empty());
  EXPECT_EQ(*std::max_element(frameEnds.begin(), frameEnds.end()), 176);

  Keys("Down x3: new game; A", {kKeyDown, kKeyDown, kKeyDown, kKeyA});
  ASSERT_NO_FATAL_FAILURE(WaitForModes());
  for (int mode = 0; mode < 2; ++mode) {
    SCOPED_TRACE(mode);
    if (mode) {
      Keys("Down", {kKeyDown});
      ASSERT_NO_FATAL_FAILURE(WaitForModes());
    }
    const std::vector<std::vector<int>> found = hands(0x40, 3);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0][0], 0);
    EXPECT_GE(found[0][1], 48 + 32 * mode) << "beside the panel at y " << 48 + 32 * mode;
    EXPECT_LE(found[0][1], 48 + 32 * mode + 3);
  }
  // The header: its frame in palette 2 and its words over it in palette 4.
  std::vector<int> header;
  for (int n = 0; n < 128; ++n)
    if ((oam[4 * n + 1] & 0x1FF) == 56 && (oam[4 * n] & 0xFF) == 4) header.push_back(oam[4 * n + 2] >> 12);
  std::sort(header.begin(), header.end());
  EXPECT_EQ(header, (std::vector<int>{2, 4}));
  Keys("B", {kKeyB});
  ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelMainList, "the main list again"));
  Keys("Up x2: load; A", {kKeyUp, kKeyUp, kKeyA});
  ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelSlotList, "the slots"));
  for (int frame = 0; frame < 4; ++frame) driver_.Frame(0);
  int hint = 0;
  for (int n = 0; n < 128; ++n) {
    const uint16_t a0 = oam[4 * n], a1 = oam[4 * n + 1], a2 = oam[4 * n + 2];
    if (a0 & 0x200) continue;
    const int x = a1 & 0x1FF, y = a0 & 0xFF, tile = a2 & 0x3FF;
    if (x == 192 && y == 8) {
      ++hint;
      EXPECT_EQ(tile, 11);
      continue;
    }
    if (x == 224 && y == 8) continue;  // the hint's last column
    const bool hintTile = (tile >= 11 && tile <= 15) || (tile >= 43 && tile <= 47);
    EXPECT_FALSE(hintTile) << "a sprite at (" << x << ", " << y << ") takes the hint's tile " << tile;
    if (x == 177) {
      EXPECT_EQ(a0 & 0xC000, 0x8000) << "the large colon is 8 x 16, as the digits";
    }
  }
  EXPECT_EQ(hint, 1);
}

// A copy turns the written slot's panel and loads that panel's title image
// at the turn's thinnest frame; the other panels keep showing theirs, so
// their tiles are not written then (a mark left in them survives).
TEST_F(SaveMenuE2eTest, TheTurningPanelAloneLoadsItsTitleImage) {
  SaveImageBuilder().Slot({.slot = 0, .chapter = 3, .route = 1, .characters = {1}});
  StartRun("copy");
  ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelMainList, "the main list"));
  Keys("Down: copy; A", {kKeyDown, kKeyA});
  ASSERT_NO_FATAL_FAILURE(WaitFor(kSaveMenuLabelSlotList, "the slots"));
  Keys("A: slot 0 the source", {kKeyA});
  ASSERT_EQ(SaveMenuStateOf(FindTitleSaveMenu())->slot, 1) << "the next empty slot";
  Keys("A: copies into slot 1", {kKeyA});
  const SaveMenuState* menu = SaveMenuStateOf(FindTitleSaveMenu());
  ASSERT_GE(driver_.RunUntil(
                [&] { return menu->screenState == kSaveMenuLabelSlotAction && menu->animCounter == 8; },
                kE2eFrameLimit),
            0);
  // Title images at tiles 2880 (slot 0), 2944 (slot 1) and 3008 (slot 2).
  constexpr uint32_t kTitleTiles[3] = {kVramBase + 2880 * 32, kVramBase + 2944 * 32, kVramBase + 3008 * 32};
  const uint8_t kMark[4] = {0xA5, 0x5A, 0xC3, 0x3C};
  for (const uint32_t tiles : kTitleTiles) std::memcpy(ConsoleAddress<uint8_t>(tiles), kMark, sizeof kMark);
  driver_.Frame(0);  // the thinnest frame
  EXPECT_EQ(menu->slotTitle[1], 4) << "chapter 3's title read back";
  for (int slot = 0; slot < 3; ++slot) {
    const bool written = std::memcmp(ConsoleAddress<uint8_t>(kTitleTiles[slot]), kMark, sizeof kMark) != 0;
    EXPECT_EQ(written, slot == 1) << "slot " << slot << "'s title image";
  }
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
