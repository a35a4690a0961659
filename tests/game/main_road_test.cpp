// The main road, headless, from power-on: the language choice, the boot
// screens, the opening skipped with B, the title, a new game from the file
// menu (mode 0, slot 0), the intro, the world map (whose story scene leaves
// at once for chapter 0), two turns of chapter 0 whose second turn's event
// ends it, the save in the slot picker, chapter 2 started
// at once, an action that writes a suspend save, a soft reset, the way back
// through the language choice, boot screens, opening and title to the file
// menu's resume, and
// the keys that remain. The whole game runs as the program runs it, its
// keys read from the key register. What the log shows (frame, controller
// label, its blocking child, next action, chapter, phase, turn, game saves,
// suspend saves, the song last started and the map sprites queued) equals
// the pinned log in golden/; the end state equals that of the same keys
// played without the reset.
//
// To write the log anew after a deliberate change, run the test with
// KVD_UPDATE_GOLDEN=1 and read the difference before committing it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "battleanim/battle_scene.h"
#include "battleanim/level_up_screen.h"
#include "data/world_map_tables.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/ui/menu.h"
#include "events/event_flags.h"
#include "flow/boot_screens.h"
#include "flow/game_controller.h"
#include "flow/new_game_intro.h"
#include "flow/opening.h"
#include "flow/title_screen.h"
#include "flow/world_map_main.h"
#include "game/game_entry.h"
#include "mapplay/camera_glide.h"
#include "port/core/fresh_state.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "port/video/ppu.h"
#include "port/video/widescreen.h"
#include "rules/active_unit.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/move_unit.h"
#include "rules/save/game_slots.h"
#include "rules/save/save_memory.h"
#include "rules/unit_table.h"
#include "screens/chapter_status.h"
#include "screens/guide.h"
#include "screens/language_select.h"
#include "screens/new_game_mode.h"
#include "screens/prep_main_menu.h"
#include "screens/prep_menu_list.h"
#include "screens/save_menu.h"
#include "screens/status_screen.h"
#include "screens/unit_list.h"
#include "tests/harness/attract_screen_rom.h"
#include "tests/harness/boot_prompt_wait.h"
#include "tests/harness/choice_screens_rom.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/frame_stepper.h"
#include "tests/harness/game_loop.h"
#include "tests/harness/golden.h"
#include "tests/harness/known_screen_faults.h"
#include "tests/harness/main_road_rom.h"
#include "tests/harness/map_interface_rom.h"
#include "tests/harness/map_play_keys.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/picture_text.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/road_battle_scene_rom.h"
#include "tests/harness/road_preparations_rom.h"
#include "tests/harness/road_world_map_rom.h"
#include "tests/harness/screen_checker.h"
#include "tests/harness/status_screens_rom.h"

namespace {

constexpr int kFrameLimit = 4000;
constexpr int kOpeningFramesBeforeSkip = 60;  // for any one wait; a stuck road fails instead of hanging
constexpr uint16_t kResetKeys = kKeyA | kKeyB | kKeySelect | kKeyStart;
constexpr int kSpriteEntries = 128;
constexpr int kUnitIds[] = {0x01, 0x02, 0x81};

// What a step waits for before its keys.
enum class Wait {
  kLanguage,    // the language choice
  kBootPrompt,  // the first boot screen's prompt, taking keys
  kOpening,     // the opening, 60 frames into it
  kTitle,       // the title, waiting for a key
  kIdle,        // the player phase's free cursor, settled, the camera still
  kDestination,
  kMenu,
  kTarget,     // a target selection, its forecast open
  kFileList,   // the file menu's main list, taking keys
  kModes,      // the new-game mode choice, taking keys
  kFileSlots,  // the file menu's or the picker's slot list, taking keys
  kPrepMenu,   // the preparations' main menu, taking keys
};

// One step of play: a note for the log, a wait, the map cursor walked to a
// tile (x < 0: where it is), then keys.
struct Step {
  const char* note;
  Wait wait;
  int x, y;
  KeyScript keys;
};

KeyScript Tap(uint16_t keys) { return KeyScript{}.Tap(keys); }
// Wait and End are the last entries of their menus: Up wraps the hand there.
KeyScript MainRoadLastEntry() { return KeyScript{}.Tap(kKeyUp).Tap(kKeyA); }

std::vector<Step> ToTheTitle() {
  return {
      {"A at the language choice", Wait::kLanguage, -1, -1, Tap(kKeyA)},
      {"a key at the boot prompt", Wait::kBootPrompt, -1, -1, Tap(kKeyA)},
      {"B skips the opening", Wait::kOpening, -1, -1, Tap(kKeyB)},
      {"Start at the title", Wait::kTitle, -1, -1, Tap(kKeyStart)},
  };
}

// The file menu on a blank save memory: new game, mode 0, slot 0.
std::vector<Step> NewGameFromTheFileMenu() {
  return {
      {"A on new game", Wait::kFileList, -1, -1, Tap(kKeyA)},
      {"A on mode 0", Wait::kModes, -1, -1, Tap(kKeyA)},
      {"A on slot 0", Wait::kFileSlots, -1, -1, Tap(kKeyA)},
  };
}

// The file menu after the reset: resume is its first entry.
std::vector<Step> ResumeFromTheFileMenu() {
  return {
      {"A on resume", Wait::kFileList, -1, -1, Tap(kKeyA)},
      {"A on the suspended game's slot", Wait::kFileSlots, -1, -1, Tap(kKeyA)},
  };
}

// The picker after chapter 0: A opens the prompt on the last slot, A saves.
std::vector<Step> SaveInThePicker() {
  return {
      {"the picker: A on slot 0", Wait::kFileSlots, -1, -1, Tap(kKeyA)},
      {"A on yes saves", Wait::kFileSlots, -1, -1, Tap(kKeyA)},
  };
}

// Chapter 0: both units move and wait; turn 2 ends the chapter.
std::vector<Step> ChapterZero() {
  return {
      {"chapter 0: select unit 1", Wait::kIdle, 2, 3, Tap(kKeyA)},
      {"move it two tiles right", Wait::kDestination, 4, 3, Tap(kKeyA)},
      {"Wait", Wait::kMenu, -1, -1, MainRoadLastEntry()},
      {"select unit 2", Wait::kIdle, 3, 6, Tap(kKeyA)},
      {"move it down and right", Wait::kDestination, 5, 7, Tap(kKeyA)},
      {"Wait; the phase ends, turn 2 ends the chapter", Wait::kMenu, -1, -1, MainRoadLastEntry()},
  };
}

// Chapter 2 opens with the preparations: Start begins the chapter.
std::vector<Step> ChapterTwoPreparations() {
  return {{"chapter 2's preparations: Start begins the chapter", Wait::kPrepMenu, -1, -1, Tap(kKeyStart)}};
}

// Chapter 2's first battle: Ardan walks up to Corvo and attacks him with
// his sword; the battle scene plays the strikes told in advance.
std::vector<Step> ChapterTwoFight() {
  return {
      {"chapter 2: select Ardan", Wait::kIdle, 4, 4, Tap(kKeyA)},
      {"beside Corvo", Wait::kDestination, 6, 4, Tap(kKeyA)},
      {"Attack, the first command", Wait::kMenu, -1, -1, Tap(kKeyA)},
      {"the sword", Wait::kMenu, -1, -1, Tap(kKeyA)},
      {"Corvo: the battle writes a suspend save", Wait::kTarget, -1, -1, Tap(kKeyA)},
  };
}

// From the title's Start to the suspend save in chapter 2.
std::vector<Step> ToTheSuspend() {
  std::vector<Step> steps = NewGameFromTheFileMenu();
  for (const std::vector<Step>& part :
       {ChapterZero(), SaveInThePicker(), ChapterTwoPreparations(), ChapterTwoFight()})
    steps.insert(steps.end(), part.begin(), part.end());
  return steps;
}

std::vector<Step> TheRest() {
  return {
      {"select unit 2", Wait::kIdle, 4, 5, Tap(kKeyA)},
      {"move it down and right", Wait::kDestination, 6, 6, Tap(kKeyA)},
      {"Wait; the phase ends", Wait::kMenu, -1, -1, MainRoadLastEntry()},
  };
}

Proc* BlockingChild(const Proc* parent) {
  if (!parent) return nullptr;
  for (Proc& proc : gProcPool)
    if (ProcIsLive(&proc) && proc.parent == parent && (proc.flags & kProcFlagBlockingChild)) return &proc;
  return nullptr;
}

// A blocking child by its script: the name its script gives itself, or
// what it is; a proc's own name field may be left from an earlier one in
// the same entry of the pool.
std::string ScriptName(const Proc* proc) {
  if (!proc) return "none";
  if (proc->scriptStart->opcode == PROC_NAME) return proc->scriptStart->pointer.name;
  const std::pair<const ProcCommand*, const char*> known[] = {
      {kBootScreensScript, "boot screens"},
      {kTitleScreenScript, "title"},
      {kOpeningScript, "opening"},
  };
  for (const auto& [script, name] : known)
    if (proc->scriptStart == script) return name;
  return "unnamed";
}

bool MainRoadSelectionRunning() {
  for (const Proc& proc : gProcPool)
    if (ProcIsLive(&proc) && proc.routine == TargetSelectionLoop) return true;
  return false;
}

bool MainRoadMapCursorSettled() {
  return gMapScreenState.cursorShownX % 16 == 0 && gMapScreenState.cursorShownY % 16 == 0 &&
         gMapScreenState.cursorShownX == gMapScreenState.cursorTargetX &&
         gMapScreenState.cursorShownY == gMapScreenState.cursorTargetY;
}

// A short hash of save memory bytes: a change tells a write.
uint32_t Hash(uint32_t address, uint32_t size) {
  const uint8_t* bytes = ConsoleAddress<const uint8_t>(address);
  uint32_t h = 2166136261u;
  for (uint32_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 16777619u;
  return h;
}

int QueuedMapSprites() {
  int count = 0;
  for (int i = 0; i < kSpriteEntries; ++i) count += PresentedSpriteTag(i) == kSpriteTagMap;
  return count;
}

// What a save holds of the game's course: the chapter, the gold, the play
// flags, how the chapter loop goes on, and the permanent and chapter event
// flags.
std::string HeldCourse() {
  std::ostringstream text;
  text << "chapter " << int{gPlayState.chapter} << " gold " << gPlayState.gold << std::hex << " flags 0x"
       << int{gPlayState.flags} << " loop 0x" << int{gPlayState.eventPending[0]} << "\npermanent flags";
  for (int i = 0; i < PermanentEventFlagsSize(); ++i) text << ' ' << int{PermanentEventFlagsBase()[i]};
  text << "\nchapter flags";
  for (int i = 0; i < ChapterEventFlagsSize(); ++i) text << ' ' << int{ChapterEventFlagsBase()[i]};
  return text.str() + "\n";
}

// Where the play stands: the chapter, phase, turn and units, and the
// course the game has taken (above). (The
// controller's label differs by the way into the chapter: a resume or a
// start. A slot without a character is free: a defeated foe's keeps its
// last place until a save leaves it out.)
std::string EndState() {
  std::ostringstream text;
  text << "chapter " << int{gPlayState.chapter} << " phase " << int{gPlayState.phase} << " turn "
       << gPlayState.turn << "\n";
  for (const int id : kUnitIds) {
    const MapUnit* unit = UnitBySlot(id);
    if (!unit->character) {
      text << "unit " << id << " free\n";
      continue;
    }
    text << "unit " << id << " character " << int{unit->character->number} << " at " << int{unit->x} << ","
         << int{unit->y} << " state 0x" << std::hex << unit->state << std::dec << " hp " << int{unit->hp}
         << "\n";
  }
  return text.str() + HeldCourse();
}

// The whole game's loop on the road's ROM. The program prepares the game
// data it finds in the ROM once, before the snapshot every start (soft
// resets included) begins from; the tests' snapshot holds an empty ROM's,
// so every start here prepares them first.
GameLoop RoadLoop() {
  GameLoop loop = WholeGameLoop();
  static void (*start)() = loop.start;
  loop.start = [] {
    PrepareGameData();
    start();
  };
  return loop;
}

class MainRoadTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    main_road::PutMainRoadContent(rom_);
    rom_.Install();
    stepper_.SetPaced(false);
    // The screen checker follows every run, checking every fourth frame.
    checker_ = std::make_unique<ScreenChecker>();
    checker_->FollowPresentedFrames();
    checker_->SampleEvery(4);
  }
  void TearDown() override {
    // Every finding of the checker is a known fault. With
    // KVD_SCREEN_SWEEP_REPORT naming a file every finding is added to it.
    ExpectOnlyKnownScreenFaults(*checker_);
    if (const char* path = std::getenv("KVD_SCREEN_SWEEP_REPORT")) {
      if (FILE* file = std::fopen(path, "a")) {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::fputs(("main road (" + name + "), every fourth frame:\n" + checker_->Report()).c_str(), file);
        std::fclose(file);
      }
    }
    checker_.reset();
    ConsoleTest::TearDown();
  }

  // The game from power-on on a fresh save memory; the log starts empty.
  void PowerOn() {
    std::memset(ConsoleAddress<uint8_t>(kSaveRamBase), 0xFF, kSaveRamSize);
    log_.clear();
    last_.clear();
    frame_ = 0;
    saves_ = suspends_ = 0;
    suspendPoint_ = -1;
    song_ = -1;
    stepper_.StartGame();
    checker_->BeginScreen("main road");
    recorder_ = std::make_unique<MapPlayRecorder>();
    for (const int id : main_road::Songs()) recorder_->WatchSongs({id});
    recorder_->Start();
    slotHash_ = Hash(GetSaveBlockAddress(0), kGameSlotBytes);
  }

  void Frame(uint16_t keys = 0) {
    stepper_.Host().boundKeys = keys;
    ASSERT_TRUE(stepper_.RunGameFrames(1));
    ++frame_;
    recorder_->Poll();
    for (const MapPlayEntry& entry : recorder_->Entries()) {
      if (entry.kind == MapPlayEvent::kSound) song_ = entry.value;
      if (entry.kind == MapPlayEvent::kSuspend) {
        ++suspends_;
        suspendPoint_ = entry.value;
      }
    }
    recorder_->Clear();
    openingFrames_ = ProcFindByScript(kOpeningScript) ? openingFrames_ + 1 : 0;
    const uint32_t slot = Hash(GetSaveBlockAddress(0), kGameSlotBytes);
    if (slot != slotHash_) ++saves_;
    slotHash_ = slot;
    LogLine();
  }

  void LogLine() {
    Proc* controller = FindGameCtrl();
    const Proc* child = BlockingChild(controller);
    std::ostringstream line;
    line << "label " << (controller ? GetGameCtrlLabel(controller) : -1) << " child " << ScriptName(child)
         << " next " << (controller ? int{GameCtrlStateOf(controller)->nextAction} : -1) << " chapter "
         << int{gPlayState.chapter} << " phase " << int{gPlayState.phase} << " turn " << gPlayState.turn
         << " saves " << saves_ << " suspends " << suspends_ << " (point " << suspendPoint_ << ") song "
         << song_ << " sprites " << QueuedMapSprites();
    if (line.str() == last_) return;
    last_ = line.str();
    log_ += std::to_string(frame_) + ": " + last_ + "\n";
  }

  void Note(const std::string& text) { log_ += std::to_string(frame_) + ": > " + text + "\n"; }

  bool Waited(Wait wait) const {
    switch (wait) {
      case Wait::kLanguage: return ProcFindByScript(LanguageSelectScript) != nullptr;
      case Wait::kBootPrompt: return BootPromptTakesKeys();
      case Wait::kOpening: return openingFrames_ >= kOpeningFramesBeforeSkip;
      case Wait::kTitle: {
        Proc* title = ProcFindByScript(kTitleScreenScript);
        return title && ProcUserArea<TitleScreenState>(title)->waitCounter > 0;
      }
      case Wait::kIdle:
        return recorder_->PhaseRoutineName() == "idle" && logicLock == 0 && MainRoadMapCursorSettled() &&
               !ProcFindByScript(kCameraGlideScript);
      case Wait::kDestination:
        return recorder_->PhaseRoutineName() == "destination" && MainRoadMapCursorSettled();
      case Wait::kMenu: return FindMenu() != nullptr;
      case Wait::kTarget: return MainRoadSelectionRunning();
      case Wait::kFileList: return FileMenuTakesKeys(kSaveMenuLabelMainList);
      case Wait::kFileSlots: return FileMenuTakesKeys(kSaveMenuLabelSlotList);
      case Wait::kModes: {
        Proc* modes = ProcFindByScript(kNewGameModeScript);
        return modes && modes->routine == NewGameModeInput;
      }
      case Wait::kPrepMenu:
        return FindAtMenu() && ProcScriptLabel(FindAtMenu()) == kAtMenuLabelInput && IsPrepMenuOpen() &&
               !IsBrightnessFadeInRunning();
    }
    return false;
  }

  static bool FileMenuTakesKeys(int state) {
    Proc* menu = FindTitleSaveMenu();
    if (!menu || !menu->routine || IsBrightnessFadeInRunning()) return false;
    const SaveMenuState* s = SaveMenuStateOf(menu);
    return s->screenState == state && s->animCounter == 0;
  }

  // Frames until `done`; fails the test on the limit.
  void WaitUntil(const std::function<bool()>& done, const std::string& what) {
    for (int frame = 0; !done(); ++frame) {
      ASSERT_LT(frame, kFrameLimit) << "still waiting: " << what << "\n" << log_ << EndState();
      ASSERT_NO_FATAL_FAILURE(Frame());
    }
  }

  void Play(const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      ASSERT_NO_FATAL_FAILURE(WaitUntil([&] { return Waited(step.wait); }, step.note));
      if (look_) {
        ASSERT_NO_FATAL_FAILURE(look_(step));
      }
      Note(step.note);
      KeyScript keys;
      if (step.x >= 0) keys = CursorPath(gMapScreenState.cursorX, gMapScreenState.cursorY, step.x, step.y);
      keys.Then(step.keys);
      for (const KeyRow& row : keys.Rows())
        for (int n = 0; n < row.frames; ++n) ASSERT_NO_FATAL_FAILURE(Frame(row.keys));
    }
  }

  // The reset keys held until the game starts again.
  void SoftReset() {
    Note("soft reset");
    const int before = stepper_.SoftResets();
    for (int frame = 0; stepper_.SoftResets() == before; ++frame) {
      ASSERT_LT(frame, kFrameLimit) << "no soft reset";
      ASSERT_NO_FATAL_FAILURE(Frame(kResetKeys));
    }
  }

  // The lines of text the last frame's picture shows, top to bottom.
  std::vector<std::string> ShownLines() {
    std::vector<std::string> lines;
    if (const uint32_t* pixels = stepper_.Host().lastPixels)
      for (const PictureTextLine& line : ReadPictureText(pixels, 240, 160)) lines.push_back(line.text);
    return lines;
  }

  // Frames (at most `limit`) until the picture shows `lines` exactly; what
  // it showed last.
  std::vector<std::string> FramesUntilShown(const std::vector<std::string>& lines, int limit) {
    std::vector<std::string> shown = ShownLines();
    for (int frame = 0; frame < limit && shown != lines; ++frame) {
      Frame();
      if (HasFatalFailure()) break;
      shown = ShownLines();
    }
    return shown;
  }

  // The end of a run: the second turn's player phase of chapter 2 at its free cursor.
  void RunToTheNextTurn() {
    WaitUntil([&] { return gPlayState.turn == 2 && Waited(Wait::kIdle); }, "chapter 2's second turn");
  }

  RulesRom rom_;
  std::function<void(const Step&)> look_;  // run at each step's wait, before its keys
  FrameStepper stepper_{RoadLoop()};
  std::unique_ptr<ScreenChecker> checker_;
  std::unique_ptr<MapPlayRecorder> recorder_;
  std::string log_;
  std::string last_;
  int frame_ = 0;
  int openingFrames_ = 0;  // frames of the opening running now
  int saves_ = 0;
  int suspends_ = 0;
  int suspendPoint_ = -1;
  int song_ = -1;
  uint32_t slotHash_ = 0;
};

TEST_F(MainRoadTest, FromPowerOnThroughAResumeMatchesThePinnedLogAndEndsAsWithoutTheReset) {
  PowerOn();
  ASSERT_NO_FATAL_FAILURE(Play(ToTheTitle()));
  Note("the file menu starts a new game in mode 0 in slot 0; the intro plays");
  ASSERT_NO_FATAL_FAILURE(Play(ToTheSuspend()));
  ASSERT_NO_FATAL_FAILURE(WaitUntil([&] { return Waited(Wait::kIdle); }, "the free cursor after the save"));
  ASSERT_NO_FATAL_FAILURE(SoftReset());
  ASSERT_NO_FATAL_FAILURE(Play(ToTheTitle()));
  Note("the file menu resumes the suspended chapter");
  ASSERT_NO_FATAL_FAILURE(Play(ResumeFromTheFileMenu()));
  ASSERT_NO_FATAL_FAILURE(Play(TheRest()));
  ASSERT_NO_FATAL_FAILURE(RunToTheNextTurn());
  const std::string log = log_;
  const std::string resumed = EndState();

  EXPECT_EQ(stepper_.SoftResets(), 1);
  ASSERT_NO_FATAL_FAILURE(ExpectMatchesGolden("game", "main_road.log", log));

  // The same keys without the reset and the way back to the resume.
  ResetGameState();
  Reg16(kRegWaitControl) = 0;
  PowerOn();
  ASSERT_NO_FATAL_FAILURE(Play(ToTheTitle()));
  ASSERT_NO_FATAL_FAILURE(Play(ToTheSuspend()));
  ASSERT_NO_FATAL_FAILURE(Play(TheRest()));
  ASSERT_NO_FATAL_FAILURE(RunToTheNextTurn());
  EXPECT_EQ(EndState(), resumed);
}

// Suspend from the map menu after a move: the suspend save is written, the
// title comes back without a reset, and the file menu's resume puts the
// chapter back as it was, the moved unit's turn done.
// The boot screen says what the ROM is and asks for A, its prompt pulsing
// (read at its plain shade, once a pulse); the opening says what plays; the
// title says its name and asks for Start. Coming back to the title after Suspend, its picture
// covers the screen: nothing of the map or its windows is left to read.
TEST_F(MainRoadTest, SuspendFromTheMapMenuGoesBackToTheTitleAndTheResumeRestoresTheChapter) {
  const std::vector<std::string> boot = {kBootScreenWords[0], kBootScreenWords[1], kBootScreenWords[2],
                                         kBootScreenWords[3], kBootPromptWords};
  const std::vector<std::string> title = {kTitleWords[0], kTitleWords[1], kTitlePromptWords};
  PowerOn();
  const std::vector<Step> toTheTitle = ToTheTitle();
  ASSERT_NO_FATAL_FAILURE(Play({toTheTitle[0]}));
  ASSERT_NO_FATAL_FAILURE(WaitUntil([&] { return Waited(Wait::kBootPrompt); }, "the boot prompt"));
  EXPECT_EQ(FramesUntilShown(boot, 64), boot);
  ASSERT_NO_FATAL_FAILURE(Play({toTheTitle[1]}));
  // The opening's first picture says what plays and how to skip it.
  const std::vector<std::string> opening(std::begin(kOpeningWords), std::end(kOpeningWords));
  ASSERT_NO_FATAL_FAILURE(
      WaitUntil([&] { return ProcFindByScript(kOpeningScript) != nullptr; }, "the opening"));
  EXPECT_EQ(FramesUntilShown(opening, 120), opening);
  ASSERT_NO_FATAL_FAILURE(Play({toTheTitle[2]}));
  ASSERT_NO_FATAL_FAILURE(WaitUntil([&] { return Waited(Wait::kTitle); }, "the title"));
  EXPECT_EQ(FramesUntilShown(title, 40), title);
  ASSERT_NO_FATAL_FAILURE(Play({toTheTitle.back()}));
  ASSERT_NO_FATAL_FAILURE(Play(NewGameFromTheFileMenu()));
  ASSERT_NO_FATAL_FAILURE(Play({
      {"chapter 0: select unit 1", Wait::kIdle, 2, 3, Tap(kKeyA)},
      {"move it two tiles right", Wait::kDestination, 4, 3, Tap(kKeyA)},
      {"Wait", Wait::kMenu, -1, -1, MainRoadLastEntry()},
      {"the map menu on an empty tile", Wait::kIdle, 6, 1, Tap(kKeyA)},
  }));
  const std::string suspended = EndState();
  const int suspendsBefore = suspends_;
  // Suspend is the entry above End, the last.
  ASSERT_NO_FATAL_FAILURE(
      Play({{"Suspend", Wait::kMenu, -1, -1, KeyScript{}.Tap(kKeyUp).Then(MainRoadLastEntry())}}));
  ASSERT_NO_FATAL_FAILURE(WaitUntil([&] { return Waited(Wait::kTitle); }, "the title after Suspend"));
  EXPECT_EQ(suspends_, suspendsBefore + 1) << log_;
  EXPECT_EQ(suspendPoint_, 0) << "the player's free cursor";
  EXPECT_EQ(stepper_.SoftResets(), 0);
  EXPECT_EQ(FramesUntilShown(title, 40), title);

  ASSERT_NO_FATAL_FAILURE(Play({{"Start at the title", Wait::kTitle, -1, -1, Tap(kKeyStart)}}));
  ASSERT_NO_FATAL_FAILURE(Play(ResumeFromTheFileMenu()));
  ASSERT_NO_FATAL_FAILURE(WaitUntil([&] { return Waited(Wait::kIdle); }, "the free cursor after the resume"));
  EXPECT_EQ(EndState(), suspended) << log_;
}

// The picture the console shows now: 240 x 160 pixels, red in the low byte.
using MainRoadPicture = std::vector<uint32_t>;

bool MainRoadShows(uint32_t pixel, uint16_t colour) {
  return (pixel >> 3 & 31) == (colour & 31) && (pixel >> 11 & 31) == (colour >> 5 & 31) &&
         (pixel >> 19 & 31) == (colour >> 10 & 31);
}

// A screen's entries as the rectangles they are drawn in, and the colour
// that marks an entry not chosen (none for the language labels, whose
// pixels are compared instead).
struct MainRoadEntryBoxes {
  const char* screen;
  Wait wait;
  int x, y, width, height, step, count;
  uint16_t otherColour;  // 0: compare pixels
};

constexpr MainRoadEntryBoxes kMainRoadEntryBoxes[] = {
    {"language choice", Wait::kLanguage, 152, 24, 80, 16, 24, 2, 0},
    {"file menu's list", Wait::kFileList, 48, 43, 32, 16, 25, 2, choice_screens_rom::kOtherEntryColour},
    {"mode choice", Wait::kModes, 8, 48, 32, 16, 32, 3, choice_screens_rom::kOtherPanelFill},
    {"slot choice", Wait::kFileSlots, 28, 32, 64, 32, 32, 3, choice_screens_rom::kOtherPanelFill},
};

TEST_F(MainRoadTest, EachScreenThatWaitsForAChoiceShowsItsEntriesAndDownAndUpMoveTheMark) {
  auto picture = [&] {
    const uint32_t* pixels = stepper_.Host().lastPixels;
    return pixels ? MainRoadPicture(pixels, pixels + 240 * 160) : MainRoadPicture{};
  };
  auto frames = [&](int count, uint16_t keys = 0) {
    for (int n = 0; n < count; ++n) ASSERT_NO_FATAL_FAILURE(Frame(n == 0 ? keys : 0));
  };
  auto box = [](const MainRoadPicture& p, const MainRoadEntryBoxes& b, int entry) {
    std::vector<uint32_t> pixels;
    for (int y = b.y + b.step * entry; y < b.y + b.step * entry + b.height; ++y)
      for (int x = b.x; x < b.x + b.width; ++x) pixels.push_back(p[static_cast<size_t>(y) * 240 + x]);
    return pixels;
  };
  // The entry drawn without the colour of those not chosen, when exactly
  // one is; -1 otherwise.
  auto marked = [&](const MainRoadPicture& p, const MainRoadEntryBoxes& b) {
    int found = -1;
    for (int entry = 0; entry < b.count; ++entry) {
      const std::vector<uint32_t> pixels = box(p, b, entry);
      const bool other = std::any_of(pixels.begin(), pixels.end(),
                                     [&](uint32_t pixel) { return MainRoadShows(pixel, b.otherColour); });
      if (other) continue;
      if (found >= 0) return -1;
      found = entry;
    }
    return found;
  };
  std::vector<std::string> looked;
  look_ = [&](const Step& step) {
    const Proc* menu = FindTitleSaveMenu();
    if (menu && SaveMenuStateOf(const_cast<Proc*>(menu))->prompt) return;  // the prompt is another question
    for (const MainRoadEntryBoxes& b : kMainRoadEntryBoxes) {
      if (b.wait != step.wait) continue;
      const std::string where = std::string(b.screen) + (gPlayState.chapter ? " after the chapter" : "");
      SCOPED_TRACE(where);
      looked.push_back(where);
      ASSERT_NO_FATAL_FAILURE(frames(20));
      const MainRoadPicture first = picture();
      ASSERT_FALSE(first.empty());
      EXPECT_GT(std::set<uint32_t>(first.begin(), first.end()).size(), 4u) << "a screen of a few colours";
      ASSERT_NO_FATAL_FAILURE(frames(16, kKeyDown));
      const MainRoadPicture down = picture();
      ASSERT_NO_FATAL_FAILURE(frames(16, kKeyUp));
      const MainRoadPicture up = picture();
      if (b.otherColour) {
        EXPECT_EQ(marked(first, b), 0);
        EXPECT_EQ(marked(down, b), 1);
        EXPECT_EQ(marked(up, b), 0);
      } else {
        for (int entry = 0; entry < 2; ++entry) {
          EXPECT_NE(box(first, b, entry), box(down, b, entry)) << "entry " << entry;
          EXPECT_EQ(box(first, b, entry), box(up, b, entry)) << "entry " << entry;
        }
      }
      // What the mode choice wrote on the text layers leaves with it.
      if (step.wait == Wait::kFileSlots) {
        EXPECT_TRUE(ReadBgText(0).empty()) << ReadBgText(0)[0].text;
      }
    }
  };
  PowerOn();
  ASSERT_NO_FATAL_FAILURE(Play(ToTheTitle()));
  std::vector<Step> steps = NewGameFromTheFileMenu();
  ASSERT_NO_FATAL_FAILURE(Play(steps));
  // Chapter 0's map, at its free cursor, shows nothing of the title
  // sequence's picture on the layers above it: their maps in video memory
  // are empty. The foe in the lower right corner stands under the terrain
  // window: his colour shows nowhere.
  const uint32_t foe = BgrToAbgr(map_interface_rom::kEnemyUnitColor);
  look_ = [&](const Step& step) {
    if (step.wait != Wait::kIdle || gPlayState.turn != 1) return;
    for (int bg = 0; bg < 3; ++bg) {
      const uint32_t map = kVramBase + (gDisplayRegisterShadow.bgControl[bg] >> 8 & 31) * 0x800u;
      const uint16_t* entries = ConsoleAddress<const uint16_t>(map);
      EXPECT_TRUE(std::all_of(entries, entries + 32 * 20, [](uint16_t e) { return e == 0; })) << "BG" << bg;
    }
    if (gMapScreenState.cursorX >= 7) return;  // the terrain window stands at the left
    auto terrainWindow = [&] {
      const std::vector<std::string> lines = ShownLines();
      return std::any_of(lines.begin(), lines.end(),
                         [](const std::string& line) { return line.find("Plain") != std::string::npos; });
    };
    for (int frame = 0; frame < 60 && !terrainWindow(); ++frame) ASSERT_NO_FATAL_FAILURE(Frame());
    ASSERT_NO_FATAL_FAILURE(frames(30));
    ASSERT_TRUE(terrainWindow());
    const MainRoadPicture shown = picture();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), foe), 0) << "the foe over the terrain window";
  };
  ASSERT_NO_FATAL_FAILURE(Play(ChapterZero()));
  // The picker after chapter 0, whose top bar names its entry by its label,
  // which the picker itself loads with its pictures.
  ASSERT_NO_FATAL_FAILURE(WaitUntil([&] { return Waited(Wait::kFileSlots); }, "the picker"));
  const MainRoadEntryBoxes& slots = kMainRoadEntryBoxes[3];
  ASSERT_NO_FATAL_FAILURE(frames(20));
  const std::vector<std::string> lines = ShownLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front().find(ReadableFileMenuEntryLabel(EntryBitIndex(kEntrySave))), 0u) << lines.front();
  EXPECT_EQ(marked(picture(), slots), 0) << "the picker";
  ASSERT_NO_FATAL_FAILURE(frames(16, kKeyDown));
  EXPECT_EQ(marked(picture(), slots), 1) << "the picker";
  EXPECT_EQ(looked,
            (std::vector<std::string>{"language choice", "file menu's list", "mode choice", "slot choice"}));
}

std::string gMainRoadWarnings;
void KeepMainRoadWarning(const char* line) { gMainRoadWarnings += std::string(line) + "\n"; }

// The new game's pass over the world map before chapter 0: the country
// fills the picture for a while, the lord shows on it in his army's colour
// all along, walking in from the left to his node, and every picture the
// world map loads for him is in the ROM.
TEST_F(MainRoadTest, TheNewGamesWorldMapPassShowsTheCountryAndTheLordWalking) {
  gMainRoadWarnings.clear();
  SetLogSink(KeepMainRoadWarning);
  PowerOn();
  ASSERT_NO_FATAL_FAILURE(Play(ToTheTitle()));
  ASSERT_NO_FATAL_FAILURE(Play(NewGameFromTheFileMenu()));
  const uint32_t grass = BgrToAbgr(road_world_map::kGrass);
  const uint32_t lord = BgrToAbgr(map_interface_rom::kPlayerUnitColor);
  // The node's column on the screen (the camera stays at the map's corner).
  const int node = kWorldMapNodeTable[0].x;
  int countryFrames = 0, lordFrames = 0, walkFrames = 0;
  ASSERT_NO_FATAL_FAILURE(WaitUntil(
      [&] {
        const uint32_t* pixels = stepper_.Host().lastPixels;
        if (pixels && ProcFindByScript(kWorldMapMainScript)) {
          const int green = static_cast<int>(std::count(pixels, pixels + 240 * 160, grass));
          int blue = 0, right = 0;
          for (int i = 0; i < 240 * 160; ++i)
            if (pixels[i] == lord) ++blue, right = std::max(right, i % 240);
          countryFrames += green > 240 * 160 / 2;
          lordFrames += green > 240 * 160 / 2 && blue > 40;
          walkFrames += green > 240 * 160 / 2 && blue > 40 && right < node - road_world_map::kLordWalk / 4;
        }
        return Waited(Wait::kIdle);
      },
      "chapter 0's free cursor"));
  SetLogSink(nullptr);
  EXPECT_GE(countryFrames, 60) << "a second of the country at least";
  EXPECT_EQ(lordFrames, countryFrames) << "the lord on it";
  EXPECT_GE(walkFrames, road_world_map::kLordWalkFrames / 2) << "walking to his node";
  EXPECT_EQ(gMainRoadWarnings.find("LZ77"), std::string::npos) << gMainRoadWarnings;
}

// The map menu's Status and R on a unit: each screen reads its words and
// figures in the presented picture. The chapter status's words all stand on
// its panels: no letter touches the bare scrolling backdrop.
TEST_F(MainRoadTest, TheChapterStatusAndAUnitsStatusReadTheirWords) {
  auto shown = [&] {
    std::string text;
    for (const PictureTextLine& line : ReadPictureText(stepper_.Host().lastPixels, 240, 160))
      text += std::to_string(line.y) + ": " + line.text + "\n";
    return text;
  };
  auto frames = [&](int count, uint16_t keys = 0) {
    for (int n = 0; n < count; ++n) ASSERT_NO_FATAL_FAILURE(Frame(n == 0 ? keys : 0));
  };
  PowerOn();
  ASSERT_NO_FATAL_FAILURE(Play(ToTheTitle()));
  ASSERT_NO_FATAL_FAILURE(Play(NewGameFromTheFileMenu()));
  // Status is the map menu's second entry.
  ASSERT_NO_FATAL_FAILURE(Play({{"the map menu on an empty tile", Wait::kIdle, 6, 1, Tap(kKeyA)},
                                {"Status", Wait::kMenu, -1, -1, KeyScript{}.Tap(kKeyDown).Tap(kKeyA)}}));
  ASSERT_NO_FATAL_FAILURE(
      WaitUntil([] { return ProcFindByScript(kChapterStatusScript) != nullptr; }, "the chapter status"));
  ASSERT_NO_FATAL_FAILURE(frames(60));
  const std::string status = shown();
  for (const std::string& words :
       {std::string(status_screens_rom::kGoal), std::string(status_screens_rom::kCharacterNames[0]),
        std::string("LV 1 HP 18/18"), std::string("Units  2"), std::string("Foes  1")})
    EXPECT_NE(status.find(words), std::string::npos) << words << " in\n" << status;
  {
    // The backdrop's own colours (its two palette banks) show only where no
    // panel covers it: the panels blend it in.
    std::set<uint32_t> backdrop;
    for (int i = 14 * 16 + 1; i < 16 * 16; ++i) backdrop.insert(BgrToAbgr(gPaletteBuffer[i]));
    std::set<uint32_t> ink;
    for (const uint16_t c : ReadableInkColors()) ink.insert(BgrToAbgr(c));
    const uint32_t* pixels = stepper_.Host().lastPixels;
    auto bare = [&](int x, int y) {
      return x >= 0 && x < 240 && y >= 0 && y < 160 && backdrop.count(pixels[240 * y + x]) > 0;
    };
    for (const PictureTextLine& line : ReadPictureText(pixels, 240, 160)) {
      std::string touching;
      for (int y = line.y + kReadableGlyphTop; y < line.y + kReadableGlyphTop + 9; ++y)
        for (int x = 0; x < 240; ++x)
          if (y >= 0 && y < 160 && ink.count(pixels[240 * y + x]) &&
              (bare(x - 1, y) || bare(x + 1, y) || bare(x, y - 1) || bare(x, y + 1)) && touching.empty())
            touching = std::to_string(x) + "," + std::to_string(y);
      EXPECT_EQ(touching, "") << "\"" << line.text << "\" on the bare backdrop";
    }
  }
  ASSERT_NO_FATAL_FAILURE(frames(4, kKeyB));
  ASSERT_NO_FATAL_FAILURE(Play({{"R on the first unit", Wait::kIdle, 2, 3, Tap(kKeyR)}}));
  ASSERT_NO_FATAL_FAILURE(
      WaitUntil([] { return ProcFindByScript(kStatusScreenScript) != nullptr; }, "the unit's status"));
  ASSERT_NO_FATAL_FAILURE(frames(60));
  const std::string unit = shown();
  for (const std::string& words :
       {std::string(status_screens_rom::kCharacterNames[0]), std::string(status_screens_rom::kClassName),
        std::string("HP 18/18"), std::string("Str"), std::string("Mov 5"), std::string("LV 1"),
        std::string("E  0")})
    EXPECT_NE(unit.find(words), std::string::npos) << words << " in\n" << unit;
}

// The forecast's middle row names the damage it shows, in its own word, not
// in the unit list's heading of its name column.
TEST_F(MainRoadTest, TheForecastLabelsItsDamageRow) {
  PowerOn();
  ASSERT_NO_FATAL_FAILURE(Play(ToTheTitle()));
  std::vector<Step> steps = NewGameFromTheFileMenu();
  for (const std::vector<Step>& part : {ChapterZero(), SaveInThePicker(), ChapterTwoPreparations()})
    steps.insert(steps.end(), part.begin(), part.end());
  const std::vector<Step> fight = ChapterTwoFight();
  steps.insert(steps.end(), fight.begin(), fight.end() - 1);
  ASSERT_NO_FATAL_FAILURE(Play(steps));
  ASSERT_NO_FATAL_FAILURE(WaitUntil([&] { return Waited(Wait::kTarget); }, "the forecast"));
  for (int n = 0; n < 30; ++n) ASSERT_NO_FATAL_FAILURE(Frame());
  std::string text;
  for (const PictureTextLine& line : ReadPictureText(stepper_.Host().lastPixels, 240, 160))
    text += line.text + "\n";
  EXPECT_NE(text.find(" Dmg "), std::string::npos) << text;
  EXPECT_EQ(text.find("Name"), std::string::npos) << text;
}

// The cursor rests on Ardan, who stands up, then goes straight down onto
// Brisa, who is picked and sent two cells right: the figure that walks
// there and stands by the action menu is hers, on her new cell, and Ardan
// sits on his own.
TEST_F(MainRoadTest, AUnitPickedStraightAfterAnotherWalksToItsOwnCell) {
  PowerOn();
  ASSERT_NO_FATAL_FAILURE(Play(ToTheTitle()));
  std::vector<Step> steps = NewGameFromTheFileMenu();
  for (const std::vector<Step>& part : {ChapterZero(), SaveInThePicker(), ChapterTwoPreparations()})
    steps.insert(steps.end(), part.begin(), part.end());
  ASSERT_NO_FATAL_FAILURE(Play(steps));
  ASSERT_NO_FATAL_FAILURE(Play({
      {"rest on Ardan, then down onto Brisa and pick her", Wait::kIdle, 4, 4,
       KeyScript{}.Idle(10).Tap(kKeyDown, 4).Tap(kKeyA)},
      {"two cells right", Wait::kDestination, 6, 5, Tap(kKeyA)},
  }));
  ASSERT_NO_FATAL_FAILURE(WaitUntil([] { return FindMenu() != nullptr; }, "the action menu"));
  const MapUnit* brisa = UnitBySlot(2);
  ASSERT_EQ(ActiveUnit(), brisa);
  ASSERT_EQ(std::pair(int{brisa->x}, int{brisa->y}), std::pair(6, 5));
  const MoveUnit* walker = MoveUnitFindForUnit(brisa);
  ASSERT_NE(walker, nullptr) << "her figure";
  EXPECT_EQ(std::pair(walker->x / 16, walker->y / 16), std::pair(16 * 6, 16 * 5)) << "on her cell";
  EXPECT_EQ(MoveUnitFindForUnit(UnitBySlot(1)), nullptr) << "Ardan's figure left standing";
}

// The chapter's map with the screen checker on every frame: the unit and
// terrain windows, the map menu with R's help, its Units list turned a page,
// Status and Options, each opened and closed; a unit's action menu; and, in
// chapter 2, the guide (a group, an entry's text, Select's listing by
// category and back) and the battle forecast. Every finding on these screens must be a
// known fault.
TEST_F(MainRoadTest, TheMapsWindowsMenusAndForecastShowOnlyTheKnownScreenFaults) {
  auto frames = [&](int count, uint16_t keys = 0) {
    for (int n = 0; n < count; ++n) ASSERT_NO_FATAL_FAILURE(Frame(n < 2 ? keys : 0));
  };
  auto backToTheMap = [&] {
    for (int tries = 0; tries < 6 && !Waited(Wait::kIdle); ++tries) {
      ASSERT_NO_FATAL_FAILURE(frames(6, kKeyB));
      for (int n = 0; n < 60 && !Waited(Wait::kIdle); ++n) ASSERT_NO_FATAL_FAILURE(Frame());
    }
    ASSERT_NO_FATAL_FAILURE(WaitUntil([&] { return Waited(Wait::kIdle); }, "the map again"));
  };
  auto mapMenuEntry = [&](int downs) {
    ASSERT_NO_FATAL_FAILURE(Play({{"the map menu on an empty tile", Wait::kIdle, 6, 1, Tap(kKeyA)}}));
    ASSERT_NO_FATAL_FAILURE(WaitUntil([&] { return Waited(Wait::kMenu); }, "the map menu"));
    ASSERT_NO_FATAL_FAILURE(frames(20));
    for (int n = 0; n < downs; ++n) ASSERT_NO_FATAL_FAILURE(frames(6, kKeyDown));
    ASSERT_NO_FATAL_FAILURE(frames(6, kKeyA));
  };
  const auto state = [&](const std::string& text) { checker_->SetState(text); };
  PowerOn();
  ASSERT_NO_FATAL_FAILURE(Play(ToTheTitle()));
  ASSERT_NO_FATAL_FAILURE(Play(NewGameFromTheFileMenu()));
  ASSERT_NO_FATAL_FAILURE(WaitUntil([&] { return Waited(Wait::kIdle); }, "chapter 0's map"));
  checker_->BeginScreen("chapter map");
  checker_->SampleEvery(1);

  state("the unit window: the cursor on a unit");
  ASSERT_NO_FATAL_FAILURE(Play({{"the cursor on unit 1", Wait::kIdle, 2, 3, KeyScript{}.Idle(60)}}));
  state("the terrain window: the cursor on an empty tile");
  ASSERT_NO_FATAL_FAILURE(Play({{"the cursor on an empty tile", Wait::kIdle, 6, 1, KeyScript{}.Idle(60)}}));

  const ScreenSpace before = ScreenChecker::TakeSpace();
  state("map menu");
  ASSERT_NO_FATAL_FAILURE(Play({{"the map menu", Wait::kIdle, -1, -1, Tap(kKeyA)}}));
  ASSERT_NO_FATAL_FAILURE(WaitUntil([&] { return Waited(Wait::kMenu); }, "the map menu"));
  ASSERT_NO_FATAL_FAILURE(frames(30));
  state("map menu: R's help");
  ASSERT_NO_FATAL_FAILURE(frames(40, kKeyR));
  state("map menu: the help closed");
  ASSERT_NO_FATAL_FAILURE(frames(30, kKeyB));
  state("map menu: Units");
  ASSERT_NO_FATAL_FAILURE(frames(6, kKeyA));
  ASSERT_NO_FATAL_FAILURE(
      WaitUntil([] { return ProcFindByScript(kUnitListMapScript) != nullptr; }, "the Units list"));
  ASSERT_NO_FATAL_FAILURE(frames(60));
  state("map menu: Units, a page turned");
  ASSERT_NO_FATAL_FAILURE(frames(40, kKeyRight));
  state("map menu: Units, R's help");
  ASSERT_NO_FATAL_FAILURE(frames(40, kKeyR));
  ASSERT_NO_FATAL_FAILURE(frames(20, kKeyB));
  state("the map after Units");
  ASSERT_NO_FATAL_FAILURE(backToTheMap());
  ASSERT_NO_FATAL_FAILURE(frames(30));
  checker_->CheckSpace(before, "the map menu's Units and back");

  state("map menu: Status");
  ASSERT_NO_FATAL_FAILURE(mapMenuEntry(1));
  ASSERT_NO_FATAL_FAILURE(
      WaitUntil([] { return ProcFindByScript(kChapterStatusScript) != nullptr; }, "the chapter status"));
  ASSERT_NO_FATAL_FAILURE(frames(60));
  state("the map after Status");
  ASSERT_NO_FATAL_FAILURE(backToTheMap());
  state("map menu: Options");
  ASSERT_NO_FATAL_FAILURE(mapMenuEntry(2));
  ASSERT_NO_FATAL_FAILURE(frames(90));
  ASSERT_NO_FATAL_FAILURE(frames(40, kKeyDown));
  state("the map after Options");
  ASSERT_NO_FATAL_FAILURE(backToTheMap());

  state("the action menu");
  ASSERT_NO_FATAL_FAILURE(Play({{"select unit 1", Wait::kIdle, 2, 3, Tap(kKeyA)},
                                {"move it two tiles right", Wait::kDestination, 4, 3, Tap(kKeyA)}}));
  ASSERT_NO_FATAL_FAILURE(WaitUntil([&] { return Waited(Wait::kMenu); }, "the action menu"));
  ASSERT_NO_FATAL_FAILURE(frames(40));
  state("the map after the action menu");
  ASSERT_NO_FATAL_FAILURE(backToTheMap());

  // On to chapter 2, whose map menu offers the guide (chapter 0's end
  // unlocked its entries), then its first fight, its forecast open.
  checker_->BeginScreen("main road");
  ASSERT_NO_FATAL_FAILURE(Play(ChapterZero()));
  ASSERT_NO_FATAL_FAILURE(Play(SaveInThePicker()));
  ASSERT_NO_FATAL_FAILURE(Play(ChapterTwoPreparations()));
  ASSERT_NO_FATAL_FAILURE(WaitUntil([&] { return Waited(Wait::kIdle); }, "chapter 2's map"));
  checker_->BeginScreen("guide");
  const auto shows = [&](const std::string& words) {
    for (const std::string& line : ShownLines())
      if (line.find(words) != std::string::npos) return true;
    return false;
  };
  const auto guideKey = [&](uint16_t keys, const std::string& what) {
    ASSERT_NO_FATAL_FAILURE(frames(2, keys));
    ASSERT_NO_FATAL_FAILURE(WaitUntil(
        [] {
          const Proc* guide = ProcFindByScript(kGuideMapScript);
          return guide && guide->routine == GuideScreenInput && guide->holdCount == 0 &&
                 !IsScreenFadeRunning();
        },
        what));
    ASSERT_NO_FATAL_FAILURE(frames(30));
  };
  const ScreenSpace beforeGuide = ScreenChecker::TakeSpace();
  state("map menu: Guide");
  ASSERT_NO_FATAL_FAILURE(mapMenuEntry(2));
  ASSERT_NO_FATAL_FAILURE(guideKey(0, "the guide"));
  EXPECT_TRUE(shows("The map")) << "the first group";
  // The road's own permanent flags leave the guide's unlock flags alone:
  // each entry the guide lists is one the road gave its title and its
  // topics' names, so that no listed row stands blank.
  // (Decoded into a buffer of the test's own, leaving the screen's alone.)
  std::vector<char> words(kDecodedMessageBytes);
  const auto width = [&](int id) { return TextWidth(GetMessageTextInto(id, words.data())); };
  for (const GuideEntry* e = GuideEntryTable(); e->group != kGuideTableEnd; ++e) {
    if (!EventFlagIsSet(e->unlockFlag)) continue;
    const long entry = e - GuideEntryTable();
    EXPECT_GT(width(e->titleId), 0) << "entry " << entry << "'s title";
    EXPECT_GT(width(kGuideGroupNames[e->group]), 0) << "entry " << entry << "'s group";
    EXPECT_GT(width(kGuideCategoryNames[e->category]), 0) << "entry " << entry << "'s category";
  }
  state("guide: the group's entries");
  ASSERT_NO_FATAL_FAILURE(guideKey(kKeyA, "the group's entries"));
  state("guide: an entry's text");
  ASSERT_NO_FATAL_FAILURE(guideKey(kKeyA, "the entry's text"));
  EXPECT_TRUE(shows("A picks a unit")) << "the first entry's text";
  state("guide: back to the entries");
  ASSERT_NO_FATAL_FAILURE(guideKey(kKeyB, "the entries again"));
  state("guide: back to the groups");
  ASSERT_NO_FATAL_FAILURE(guideKey(kKeyB, "the groups again"));
  state("guide: Select, listed by category");
  ASSERT_NO_FATAL_FAILURE(guideKey(kKeySelect, "the categories"));
  EXPECT_TRUE(shows("Playing")) << "the first category";
  state("guide: Select, listed by group again");
  ASSERT_NO_FATAL_FAILURE(guideKey(kKeySelect, "the groups"));
  state("the map after the guide");
  ASSERT_NO_FATAL_FAILURE(backToTheMap());
  ASSERT_NO_FATAL_FAILURE(frames(30));
  checker_->CheckSpace(beforeGuide, "the guide and back");
  checker_->BeginScreen("main road");
  std::vector<Step> fight = ChapterTwoFight();
  fight.pop_back();
  ASSERT_NO_FATAL_FAILURE(Play(fight));
  ASSERT_NO_FATAL_FAILURE(WaitUntil([&] { return Waited(Wait::kTarget); }, "the forecast"));
  checker_->BeginScreen("chapter map");
  state("the forecast");
  ASSERT_NO_FATAL_FAILURE(frames(60));
  state("the weapon menu after the forecast");
  ASSERT_NO_FATAL_FAILURE(frames(40, kKeyB));
  checker_->BeginScreen("main road");
  // The findings are held against the known faults as the run ends.
}

// Chapter 2 from its first battle to its end: Ardan defeats Corvo (the
// battle told in advance: a hit, Corvo's miss, the critical) and gains a
// level (his HP stays: one short of the new most); Brisa heals him with her
// staff; in the enemy phase Dorn comes and attacks her; in turn 2 she heals
// herself with her vulnerary and Ardan defeats Dorn. The foes routed, the
// chapter's ending follows his fall: the save picker, then chapter 3.
// A game saved between chapters and one saved in the next chapter's
// preparations each load into those preparations as they were saved. The
// chapter's opening leads into the preparations again, and gives its gold
// only the first time.
TEST_F(MainRoadTest, SavesBetweenChaptersAndInThePreparationsLoadAsTheyWereSaved) {
  PowerOn();
  ASSERT_NO_FATAL_FAILURE(Play(ToTheTitle()));
  ASSERT_NO_FATAL_FAILURE(Play(NewGameFromTheFileMenu()));
  ASSERT_NO_FATAL_FAILURE(Play(ChapterZero()));
  ASSERT_NO_FATAL_FAILURE(Play(SaveInThePicker()));
  ASSERT_NO_FATAL_FAILURE(WaitUntil([&] { return Waited(Wait::kPrepMenu); }, "chapter 2's preparations"));
  ASSERT_EQ(gPlayState.gold, static_cast<uint32_t>(road_preparations_rom::kGold));
  const std::string opened = HeldCourse();
  // Save is the main menu's last entry, after Pick Units, Items, Supports and Map.
  KeyScript toSave;
  for (int n = 0; n < 4; ++n) toSave.Tap(kKeyDown);
  ASSERT_NO_FATAL_FAILURE(Play({
      {"Save in the preparations", Wait::kPrepMenu, -1, -1, toSave.Tap(kKeyA)},
      {"the picker: slot 1", Wait::kFileSlots, -1, -1, KeyScript{}.Tap(kKeyDown).Tap(kKeyA)},
      {"A on yes saves", Wait::kFileSlots, -1, -1, Tap(kKeyA)},
  }));
  ASSERT_NO_FATAL_FAILURE(
      WaitUntil([&] { return Waited(Wait::kPrepMenu); }, "the preparations after the save"));
  ASSERT_TRUE(IsSaveBlockValid(1));
  const std::string saved = HeldCourse();

  struct Case {
    const char* name;
    int slot;
    const std::string& held;
  };
  const Case cases[] = {
      {"saved in the preparations", 1, saved},
      {"saved between chapters", 0, opened},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(SoftReset());
    ASSERT_NO_FATAL_FAILURE(Play(ToTheTitle()));
    ASSERT_NO_FATAL_FAILURE(Play({{"Start at the title", Wait::kTitle, -1, -1, Tap(kKeyStart)},
                                  {"A on continue", Wait::kFileList, -1, -1, Tap(kKeyA)}}));
    ASSERT_NO_FATAL_FAILURE(WaitUntil([&] { return Waited(Wait::kFileSlots); }, "the slots"));
    ASSERT_EQ(SaveMenuStateOf(FindTitleSaveMenu())->chosenEntry & 0xFF, kEntryContinue);
    if (SaveMenuStateOf(FindTitleSaveMenu())->slot != c.slot) {
      ASSERT_NO_FATAL_FAILURE(Play({{"the other slot", Wait::kFileSlots, -1, -1, Tap(kKeyDown)}}));
    }
    ASSERT_EQ(SaveMenuStateOf(FindTitleSaveMenu())->slot, c.slot);
    ASSERT_NO_FATAL_FAILURE(Play({{"A loads the slot", Wait::kFileSlots, -1, -1, Tap(kKeyA)}}));
    ASSERT_NO_FATAL_FAILURE(WaitUntil([&] { return Waited(Wait::kPrepMenu); }, "the loaded preparations"));
    EXPECT_EQ(HeldCourse(), c.held);
    EXPECT_EQ(gPlayState.gold, static_cast<uint32_t>(road_preparations_rom::kGold));
  }
}

TEST_F(MainRoadTest, ChapterTwoIsWonByRoutingItsFoesAndChapterThreeFollows) {
  PowerOn();
  ASSERT_NO_FATAL_FAILURE(Play(ToTheTitle()));
  ASSERT_NO_FATAL_FAILURE(Play(ToTheSuspend()));
  const MapUnit* ardan = UnitBySlot(1);
  const MapUnit* corvo = UnitBySlot(0x81);
  const MapUnit* dorn = UnitBySlot(0x82);
  // While the level-up box shows, the lines it reads, each once. While
  // the battle scene plays, the frames whose fighters' band (below the name
  // plates, above the panels) shows white: all of it in the flash of a
  // hit; in the spark of a critical blow, the middle of Corvo's figure and
  // little else.
  // The miss word and the level-up banner stand clear of the fighters'
  // heads (read every other frame).
  std::vector<std::string> levelUp, overHeads;
  std::set<std::string> wordsSeen;
  const uint32_t skin = BgrToAbgr(road_battle_scene::kSkinColour);
  int flashFrames = 0, sparkFrames = 0;
  ASSERT_NO_FATAL_FAILURE(WaitUntil(
      [&] {
        if (const uint32_t* pixels = stepper_.Host().lastPixels;
            pixels && gEkrBattleProc && frame_ % 2 == 0) {
          int heads = 160;
          for (int i = 240 * 20; i < 240 * 100 && heads == 160; ++i)
            if (pixels[i] == skin) heads = i / 240;
          for (const PictureTextLine& line : ReadPictureText(pixels, 240, 160))
            for (const char* word : {"Miss", "LEVEL UP"})
              if (line.text.find(word) != std::string::npos) {
                wordsSeen.insert(word);
                if (line.y + 8 > heads)
                  overHeads.push_back(std::string(word) + " at line " + std::to_string(line.y) +
                                      ", heads from " + std::to_string(heads));
              }
        }
        if (const uint32_t* pixels = stepper_.Host().lastPixels; pixels && gEkrBattleProc) {
          int white = 0, core = 0;
          for (int y = 32; y < 100; ++y)
            for (int x = 0; x < 240; ++x) {
              const bool w = (pixels[240 * y + x] & 0xF8F8F8) == 0xF8F8F8;
              white += w;
              core += w && x >= 90 && x < 102 && y >= 58 && y < 70;
            }
          flashFrames += white == 240 * 68;
          sparkFrames += core > 100 && white < 240 * 68 / 8;
        }
        if (gEkrLevelupProc && ProcIsLive(gEkrLevelupProc))
          for (const std::string& line : ShownLines())
            if (std::find(levelUp.begin(), levelUp.end(), line) == levelUp.end()) levelUp.push_back(line);
        return Waited(Wait::kIdle);
      },
      "the free cursor after the battle"));
  std::string levelUpText;
  for (const std::string& line : levelUp) levelUpText += line + "\n";
  // The HP rises with its arrow and its gain beside the new figure.
  EXPECT_NE(levelUpText.find("HP 19 +1"), std::string::npos) << levelUpText;
  EXPECT_EQ(wordsSeen, (std::set<std::string>{"Miss", "LEVEL UP"}));
  EXPECT_TRUE(overHeads.empty()) << overHeads.front();
  EXPECT_GT(flashFrames, 0) << "the hit's flash";
  EXPECT_GT(sparkFrames, 0) << "the critical's spark";
  EXPECT_EQ(corvo->hp, 0) << "the hit and the critical";
  EXPECT_EQ(ardan->hp, 18) << "Corvo missed";
  EXPECT_EQ(ardan->level, 2) << "defeating Corvo is worth a level";
  EXPECT_EQ(ardan->maxHp, 19);
  // A struck fighter flashes in the flash colours, not as a black shape:
  // the fighters' sprite banks (7 on the left, 9 on the right) are never
  // drawn all black.
  for (const ScreenChecker::Finding& finding : checker_->Findings()) {
    const bool fighterBank = finding.firstTile == 16 + 7 || finding.firstTile == 16 + 9;
    EXPECT_FALSE(finding.kind == ScreenChecker::kBlack && fighterBank)
        << "frame " << finding.frame << ": " << finding.element;
  }

  const MapUnit* brisa = UnitBySlot(2);
  ASSERT_NO_FATAL_FAILURE(Play({
      {"Brisa below Ardan", Wait::kIdle, 4, 5, Tap(kKeyA)},
      {"two tiles right", Wait::kDestination, 6, 5, Tap(kKeyA)},
      {"Staff, the first command", Wait::kMenu, -1, -1, Tap(kKeyA)},
      {"Heal", Wait::kMenu, -1, -1, Tap(kKeyA)},
      {"on Ardan; the enemy phase follows", Wait::kTarget, -1, -1, Tap(kKeyA)},
  }));
  ASSERT_NO_FATAL_FAILURE(WaitUntil([&] { return gPlayState.turn == 2 && Waited(Wait::kIdle); }, "turn 2"));
  EXPECT_EQ(ardan->hp, ardan->maxHp) << "the staff healed him";
  EXPECT_LT(brisa->hp, brisa->maxHp) << "Dorn attacked Brisa";
  EXPECT_LT(dorn->hp, 14) << "Brisa's counter";
  ASSERT_GT(dorn->hp, 0);
  ASSERT_EQ(std::pair(int{dorn->x}, int{dorn->y}), std::pair(7, 5)) << "Dorn beside Brisa";

  const int brisaHp = brisa->hp;
  ASSERT_NO_FATAL_FAILURE(Play({
      {"turn 2: Brisa", Wait::kIdle, 6, 5, Tap(kKeyA)},
      {"stays", Wait::kDestination, 6, 5, Tap(kKeyA)},
      {"Item, after Attack", Wait::kMenu, -1, -1, KeyScript{}.Tap(kKeyDown).Tap(kKeyA)},
      {"the vulnerary, her third item", Wait::kMenu, -1, -1,
       KeyScript{}.Tap(kKeyDown).Tap(kKeyDown).Tap(kKeyA)},
      {"Use", Wait::kMenu, -1, -1, Tap(kKeyA)},
  }));
  ASSERT_NO_FATAL_FAILURE(
      WaitUntil([&] { return Waited(Wait::kIdle); }, "the free cursor after the vulnerary"));
  EXPECT_EQ(brisa->hp, std::min(brisaHp + 10, int{brisa->maxHp})) << "the vulnerary healed her";
  const int savesBefore = saves_;
  ASSERT_NO_FATAL_FAILURE(Play({
      {"Ardan attacks Dorn", Wait::kIdle, 6, 4, Tap(kKeyA)},
      {"from above him", Wait::kDestination, 7, 4, Tap(kKeyA)},
      {"Attack", Wait::kMenu, -1, -1, Tap(kKeyA)},
      {"the sword", Wait::kMenu, -1, -1, Tap(kKeyA)},
      {"Dorn: the last foe falls", Wait::kTarget, -1, -1, Tap(kKeyA)},
  }));
  // His fall ends the chapter at once: no other phase comes before the picker.
  ASSERT_NO_FATAL_FAILURE(WaitUntil([&] { return Waited(Wait::kFileSlots); }, "the picker"));
  EXPECT_EQ(gPlayState.turn, 2);
  EXPECT_EQ(gPlayState.phase, 0);
  ASSERT_NO_FATAL_FAILURE(Play(SaveInThePicker()));
  ASSERT_NO_FATAL_FAILURE(
      WaitUntil([&] { return gPlayState.chapter == main_road::kLastChapter && Waited(Wait::kIdle); },
                "chapter 3's free cursor"));
  EXPECT_EQ(saves_, savesBefore + 1) << "the save picker wrote the game";
  EXPECT_EQ(UnitBySlot(1)->level, 2) << "Ardan comes into chapter 3 as he left chapter 2";
}

}  // namespace
