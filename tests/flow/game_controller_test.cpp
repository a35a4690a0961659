// The game controller: its dispatch steps, the attract loop, the boot-time
// erase check, the development warp, the class reel's tier, the chapter loop
// from a chapter's end to the next chapter or the ending, and the calls that
// find no controller.
#include "flow/game_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/epilogue_data.h"
#include "engine/core/bit_field.h"
#include "engine/core/play_state.h"
#include "engine/core/random.h"
#include "engine/display/scanline_effects.h"
#include "engine/display/sprite_layers.h"
#include "events/commands/control_commands.h"
#include "events/event_flags.h"
#include "events/text/face_portraits.h"
#include "events/text/face_slots.h"
#include "flow/class_reel.h"
#include "flow/ending_credits.h"
#include "flow/ending_record_roll.h"
#include "flow/epilogue.h"
#include "flow/opening.h"
#include "flow/world_map.h"
#include "flow/world_map_main.h"
#include "link/link_arena.h"
#include "link/link_lobby.h"
#include "mapplay/battle_map_main.h"
#include "port/core/fresh_state.h"
#include "port/core/io_registers.h"
#include "rules/save/game_slots.h"
#include "rules/save/play_records.h"
#include "rules/save/save_memory.h"
#include "screens/language_select.h"
#include "screens/save_menu.h"
#include "tests/events/event_fixture.h"
#include "tests/events/face_fixture.h"
#include "tests/harness/ending_credits_rom.h"
#include "tests/harness/golden.h"
#include "tests/harness/save/faulty_save_ram.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

constexpr uint32_t kRoute2EndingEvent = 0x090BA508;
constexpr ProcCommand kIdleScript[] = {ProcCmdHalt(), ProcCmdEnd()};

class GameCtrlTest : public EventTest {
 protected:
  void SetUp() override {
    EventTest::SetUp();
    for (int chapter : {2, 56, kLinkArenaChapter}) AddChapterMap(chapter, {});
    LoadMap(0);
    FaultySaveRam::Install();
    InitSaveRamFirstTime();
    ProcSystemInit();
    gPlayState.chapter = 0;
    pickers = 0;
    fileMenuChoice = {};
  }

  void TearDown() override {
    unsetenv("KVD_WARP");
    EventTest::TearDown();
  }

  // A controller as the game starts it, moved to `label`.
  Proc* ControllerAt(int label) {
    StartGameCtrl();
    Proc* controller = FindGameCtrl();
    ProcGotoLabel(controller, static_cast<int16_t>(label));
    return controller;
  }

  GameCtrlState* State() { return GameCtrlStateOf(FindGameCtrl()); }
  int Label() { return GetGameCtrlLabel(FindGameCtrl()); }

  // Frames until `done` holds, at most `limit`; the chapter ends as its
  // events end. The number of frames run, or nullopt.
  template <typename Done>
  std::optional<int> FramesUntil(Done done, int limit = 400) {
    for (int frame = 1; frame <= limit; ++frame) {
      Frame();
      ServeFileScreens();
      if (done()) return frame;
    }
    return std::nullopt;
  }

  // The file screens answered in place of the player: a save-slot picker
  // saves into the game's own slot; the title's file menu does what the
  // test set and hands its action back.
  void ServeFileScreens() {
    if (Proc* picker = ProcFindByScript(kSaveSlotPickerScript)) {
      ++pickers;
      SaveGame(gPlayState.slot);
      ProcTerminate(picker);
    }
    Proc* menu = ProcFindByScript(kTitleSaveMenuScript);
    if (menu && fileMenuChoice) {
      fileMenuChoice();
      ProcTerminate(menu);
    }
  }
  void ChooseInFileMenu(int action, std::function<void()> effect = {}) {
    fileMenuChoice = [action, effect] {
      if (effect) effect();
      SetGameCtrlNextAction(action);
    };
  }

  int pickers = 0;
  std::function<void()> fileMenuChoice;
};

// ---- Dispatch ----

TEST_F(GameCtrlTest, DispatchStepsTurnCodesIntoLabels) {
  struct Case {
    const char* step;
    ProcRoutine routine;
    int from;  // the label the controller stands at: "continue" stays there
    int code;
    int label;
  };
  const Case cases[] = {
      {"after title", DispatchAfterTitle, 26, 0, 5},
      {"after title", DispatchAfterTitle, 26, 2, 4},
      {"after title", DispatchAfterTitle, 26, 3, 24},
      {"after title", DispatchAfterTitle, 26, 4, 26},
      {"after title", DispatchAfterTitle, 26, 255, 26},
      {"after class reel", DispatchAfterClassReel, 2, 0, 4},
      {"after class reel", DispatchAfterClassReel, 2, 1, 1},
      {"after class reel", DispatchAfterClassReel, 2, 2, 2},
      {"file menu", DispatchMainMenuChoice, 5, 0, 7},
      {"file menu", DispatchMainMenuChoice, 5, 1, 7},
      {"file menu", DispatchMainMenuChoice, 5, 2, 7},
      {"file menu", DispatchMainMenuChoice, 5, 3, 7},
      {"file menu", DispatchMainMenuChoice, 5, 4, 8},
      {"file menu", DispatchMainMenuChoice, 5, 5, 25},
      {"file menu", DispatchMainMenuChoice, 5, 6, 12},
      {"file menu", DispatchMainMenuChoice, 5, 7, 14},
      {"file menu", DispatchMainMenuChoice, 5, 8, 5},
      {"file menu", DispatchMainMenuChoice, 5, 9, 5},
      {"file menu", DispatchMainMenuChoice, 5, 10, 5},
      {"file menu", DispatchMainMenuChoice, 5, 11, 5},
      {"file menu", DispatchMainMenuChoice, 5, 12, 15},
      {"file menu", DispatchMainMenuChoice, 5, 13, 5},
      {"file menu", DispatchMainMenuChoice, 5, 200, 5},
      {"after chapter", DispatchAfterChapter, 9, 0, 4},
      {"after chapter", DispatchAfterChapter, 9, 1, 9},
      {"after chapter", DispatchAfterChapter, 9, 2, 9},
      {"after chapter", DispatchAfterChapter, 9, 3, 16},
  };
  Proc* controller = ControllerAt(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.step << ", code " << c.code);
    std::memset(&GetWorldMapState(), 0xAA, sizeof(WorldMapState));
    ProcGotoLabel(controller, static_cast<int16_t>(c.from));
    State()->nextAction = static_cast<uint8_t>(c.code);
    c.routine(controller);
    EXPECT_EQ(Label(), c.label);
    if (c.routine == DispatchMainMenuChoice) {
      const bool reset = GetWorldMapState().flags == kWorldMapNewGameFlags;
      EXPECT_EQ(reset, c.code == 0) << "a new game's world map";
    }
  }
}

TEST_F(GameCtrlTest, AfterAResumeTheExtraMapGoesBackToTheTitle) {
  Proc* controller = ControllerAt(8);
  for (const uint8_t flags : {uint8_t{0}, kPlayStateOnExtraMap}) {
    gPlayState.flags = flags;
    DispatchAfterResume(controller);
    EXPECT_EQ(Label(), flags ? 10 : 9);
  }
}

TEST_F(GameCtrlTest, APreparationsSaveStartsItsChapterDirectly) {
  struct Case {
    int endKind;
    int label;
  };
  const Case cases[] = {{0, 7}, {1, 7}, {2, 6}, {3, 7}, {4, 6}};
  Proc* controller = ControllerAt(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.endKind);
    gPlayState.chapter = 5;
    SetChapterEndKind(c.endKind);
    ProcGotoLabel(controller, 7);
    ApplyWarpOrSkipWorldMap(controller);
    EXPECT_EQ(Label(), c.label);
  }
}

// Kept as the game has it: a cleared game loaded from the file menu plays
// the ending again, unless it has gone on into the post-game.
TEST_F(GameCtrlTest, ALoadedClearedGameReplaysTheEnding) {
  struct Case {
    uint8_t flags;
    int label;
  };
  const Case cases[] = {{0, 7}, {kPlayStateCompleted, 17}, {kPlayStateCompleted | kPlayStatePostGame, 7}};
  Proc* controller = ControllerAt(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    gPlayState.flags = c.flags;
    ProcGotoLabel(controller, 7);
    CheckEndingPending(controller);
    EXPECT_EQ(Label(), c.label);
  }
}

TEST_F(GameCtrlTest, FileMenuCodesWithoutAJumpLeadIntoTheChapterLoop) {
  for (const int code : {8, 9, 10, 11, 13, 255}) {
    SCOPED_TRACE(code);
    ProcSystemInit();
    gPlayState = {};
    ChooseInFileMenu(code);
    ControllerAt(5);
    ASSERT_TRUE(FramesUntil([&] { return Label() == 7; }, 4));
    EXPECT_EQ(State()->nextAction, code);
    EXPECT_EQ(GameOptions() >> kOptionTextSpeedFirst & 3, 2u) << "the file menu's text speed";
  }
}

// The file menu's choices as the controller takes them up.
constexpr int kFileMenuNewGame = 0;
constexpr int kFileMenuContinue = 1;
constexpr int kFileMenuCode = 2;

TEST_F(GameCtrlTest, FileMenuChoicesLeadOn) {
  struct Case {
    const char* name;
    int kind;
    int slot;  // or the code
    int nextAction;
    int label;  // where the controller first rests after the choice
  };
  const Case cases[] = {
      {"new game in slot 1", kFileMenuNewGame, 1, 0, 7},
      {"continue slot 0", kFileMenuContinue, 0, 1, 7},
      {"continue slot 2", kFileMenuContinue, 2, 3, 7},
      {"resume", kFileMenuCode, 4, 4, 8},
      {"back", kFileMenuCode, 5, 5, 26},
      {"extra map: label 14 yields before 10", kFileMenuCode, 7, 7, 10},
      {"post-game map", kFileMenuCode, 12, 12, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    gPlayState = {};
    switch (c.kind) {
      case kFileMenuNewGame: ChooseInFileMenu(0, [&] { InitNewGameSave(c.slot, false, 0, -1); }); break;
      case kFileMenuContinue: ChooseInFileMenu(c.slot + 1, [&] { LoadGame(c.slot); }); break;
      default: ChooseInFileMenu(c.nextAction); break;
    }
    ControllerAt(5);
    ASSERT_TRUE(FramesUntil([&] { return Label() != 5; }, 4));
    EXPECT_EQ(State()->nextAction, c.nextAction);
    EXPECT_EQ(Label(), c.label);
    if (c.kind == kFileMenuNewGame) {
      EXPECT_EQ(gPlayState.slot, c.slot);
    }
  }
}

TEST_F(GameCtrlTest, TheLinkArenaReturnsToTheFileMenu) {
  ChooseInFileMenu(6);
  ControllerAt(5);
  ASSERT_TRUE(FramesUntil([&] { return ProcFindByScript(kArenaLobbyScript) != nullptr; }, 8));
  EXPECT_TRUE(IsLinkArenaMode());
  // B leaves the lobby once it takes keys; the controller goes on.
  for (int frame = 0; frame < 200 && ProcFindByScript(kArenaLobbyScript); ++frame) {
    Frame(frame % 2 ? kKeyB : 0);
    ServeFileScreens();
  }
  ASSERT_TRUE(FramesUntil([&] { return Label() == 5; }, 40));
  EXPECT_FALSE(IsLinkArenaMode());
}

// ---- Attract loop ----

TEST_F(GameCtrlTest, TitleTimeOutsAlternateClassReelAndOpening) {
  Proc* controller = ControllerAt(26);
  State()->attractCounter = 0;
  const int expected[] = {2, 1, 2, 1};
  for (int timeOut = 0; timeOut < 4; ++timeOut) {
    ProcGotoLabel(controller, 26);
    State()->nextAction = 1;
    DispatchAfterTitle(controller);
    EXPECT_EQ(Label(), expected[timeOut]);
    EXPECT_EQ(State()->attractCounter, timeOut + 1);
  }
}

// Frame by frame: the title's time-outs lead to the class reel, the opening,
// then the class reel again; the class reel's own end always leads on to the
// opening. The reel's classes take minutes; here its list runs out as soon
// as it has started.
TEST_F(GameCtrlTest, ATitleThatAlwaysTimesOutShowsReelOpeningReel) {
  ControllerAt(26);
  State()->nextAction = 1;
  State()->attractCounter = 0;
  std::vector<std::string> afterTimeOuts;
  std::vector<int> reelTiers;
  int reels = 0;
  bool openingLive = false;
  for (int frame = 0; frame < 3000 && reels < 2; ++frame) {
    // B, newly pressed every other frame, skips the opening.
    Frame(openingLive && frame % 2 ? kKeyB : 0);
    std::string started;
    if (Proc* reel = FindClassReel()) {
      ++reels;
      started = "class reel";
      reelTiers.push_back(ProcUserArea<ClassReelState>(reel)->tier);
      SetGameCtrlNextAction(1);
      ProcTerminate(reel);
    }
    const bool live = ProcFindByScript(kOpeningScript) != nullptr;
    if (live && !openingLive) started = "opening";
    openingLive = live;
    if (!started.empty() && afterTimeOuts.size() < State()->attractCounter) afterTimeOuts.push_back(started);
    // The title ends with a time-out whenever it has let the controller go.
    if (Label() == 26 && FindGameCtrl()->holdCount == 0) State()->nextAction = 1;
  }
  EXPECT_EQ(afterTimeOuts, (std::vector<std::string>{"class reel", "opening", "class reel"}));
  EXPECT_EQ(State()->attractCounter, 3);
  EXPECT_EQ(reelTiers, (std::vector<int>{0, 0})) << "no save: tier 0";
}

TEST_F(GameCtrlTest, TheOpeningsCodeChoosesTheTitle) {
  struct Case {
    const char* name;
    int skipAt;  // the frame B is pressed on; -1: never
    int opening;
    int label;
  };
  // Skipped: the title with its song; played to the end: the animated title.
  const Case cases[] = {{"skipped", 10, 2, 4}, {"played to the end", -1, 3, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    Proc* controller = ControllerAt(1);
    bool back = false;
    for (int frame = 0; frame < 4000 && !back; ++frame) {
      Frame(frame == c.skipAt ? kKeyB : 0);
      back = controller->holdCount == 0 && Label() == 1 && !ProcFindByScript(kOpeningScript);
    }
    ASSERT_TRUE(back);
    EXPECT_EQ(State()->nextAction, c.opening);
    DispatchAfterTitle(controller);
    EXPECT_EQ(Label(), c.label);
  }
}

// ---- Boot ----

TEST_F(GameCtrlTest, TheEraseKeysAtPowerOnLeadToTheEraseScreenThenTheBootScreens) {
  struct Case {
    uint16_t held;
    int label;
  };
  const uint16_t eraseKeys = kKeyL | kKeyRight | kKeySelect;
  const Case cases[] = {{eraseKeys, 18}, {eraseKeys | kKeyA, -1}, {kKeyL | kKeySelect, -1}, {0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held);
    ProcSystemInit();
    FeedKeyState(gKeyState, c.held);
    StartGameCtrl();
    EXPECT_EQ(Label(), c.label);
  }
  // The erase screen fades in over its backdrop, then the boot screens
  // follow without the language choice.
  ProcSystemInit();
  FeedKeyState(gKeyState, eraseKeys);
  StartGameCtrl();
  FeedKeyState(gKeyState, 0);
  Frame();
  EXPECT_EQ(GameOptions() >> kOptionTextSpeedFirst & 3, 1u);
  EXPECT_TRUE(FramesUntil([&] {
    EXPECT_EQ(ProcFindByScript(LanguageSelectScript), nullptr);
    return Label() != 18;
  }));
  EXPECT_LE(Label(), 1) << "the boot screens, or the attract loop behind them";
}

// ---- The development warp ----

TEST_F(GameCtrlTest, TheWarpIsReadOnceAndOnlyForANewGame) {
  struct Case {
    const char* value;  // null: unset
    int chapter;        // the new game's chapter after the step
    int route;
    std::vector<int> marked;  // nodes
    bool warpsToChapter0 = false;
  };
  constexpr int kRouteBefore = 1;
  const Case cases[] = {
      {nullptr, 0, kRouteBefore, {}},      {"23", 23, 3, {14}},          {"23abc", 23, 3, {14}},
      {"abc", 0, kRouteBefore, {}},        {"0", 0, kRouteBefore, {}},   {"300", 44, kRouteBefore, {}},
      {"200", 0, kRouteBefore, {}},        {"127", 0, kRouteBefore, {}}, {"12", 12, 2, {}},
      {"256", 0, kRouteBefore, {0}, true},
  };
  for (const Case& c : cases) {
    for (const int startChapter : {0, 5}) {
      SCOPED_TRACE(testing::Message() << (c.value ? c.value : "unset") << ", at chapter " << startChapter);
      ResetGameState();  // the warp's once-per-run mark with the rest of the game's data
      ProcSystemInit();
      if (c.value)
        setenv("KVD_WARP", c.value, 1);
      else
        unsetenv("KVD_WARP");
      gPlayState.chapter = static_cast<uint8_t>(startChapter);
      gPlayState.route = kRouteBefore;
      Proc* controller = ControllerAt(7);
      StderrCapture capture;
      ApplyWarpOrSkipWorldMap(controller);
      const std::string log = capture.Take();
      const bool warped = startChapter == 0 && (c.chapter != 0 || c.warpsToChapter0);
      EXPECT_EQ(gPlayState.chapter, warped ? c.chapter : startChapter);
      EXPECT_EQ(gPlayState.route, warped ? c.route : kRouteBefore);
      EXPECT_EQ(Label(), warped ? 6 : 7) << "6: the chapter at once; 7: on to the world map";
      for (int node = 0; node < kWorldMapNodeCount; ++node) {
        const bool marked = warped && std::find(c.marked.begin(), c.marked.end(), node) != c.marked.end();
        EXPECT_EQ((GetWorldMapState().nodeStates[node] & kWorldMapNodeMarked) != 0, marked)
            << "node " << node;
      }
      const bool ignored =
          startChapter == 0 && c.value && (std::string(c.value) == "200" || std::string(c.value) == "127");
      EXPECT_EQ(log.find("KVD_WARP") != std::string::npos, ignored) << log;

      // A second pass of the chapter loop ignores the variable.
      gPlayState.chapter = 0;
      ProcGotoLabel(controller, 7);
      ApplyWarpOrSkipWorldMap(controller);
      EXPECT_EQ(gPlayState.chapter, 0);
      EXPECT_EQ(Label(), 7);
    }
  }
}

// ---- Save-progress tier ----

TEST(ChapterProgressTest, ValuesFollowTheStory) {
  struct Case {
    int chapter;
    int value;
  };
  const Case cases[] = {{-1, 0},  {0, 0},   {1, 0},  {2, 1},   {5, 4},   {6, 4},  {7, 5},
                        {21, 19}, {22, 19}, {23, 8}, {34, 19}, {35, 19}, {36, 0}, {55, 0},
                        {56, 7},  {57, 0},  {60, 0}, {61, 10}, {62, 10}, {63, 0}, {127, 0}};
  for (const Case& c : cases) EXPECT_EQ(GetChapterProgressValue(c.chapter), c.value) << c.chapter;
}

TEST_F(GameCtrlTest, TheTierFollowsTheFurthestSlotOrAnyClearMark) {
  struct Slot {
    int slot;
    int chapter;
    int clearCount;
  };
  struct Case {
    const char* name;
    std::vector<Slot> slots;
    bool headerMark;
    int tier;
  };
  const Case cases[] = {
      {"no slot", {}, false, 0},
      {"chapter 22", {{1, 22, 0}}, false, 8},
      {"chapter 56", {{0, 56, 0}}, false, 2},
      {"chapter 36", {{2, 36, 0}}, false, 0},
      {"the furthest of three", {{0, 4, 0}, {1, 10, 0}, {2, 6, 0}}, false, 3},
      {"a slot begun after a clear", {{2, 3, 9}}, false, 9},
      {"a clear mark in the header", {}, true, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormatSaveRam();
    for (const Slot& s : c.slots) {
      gPlayState = {};
      gPlayState.chapter = static_cast<uint8_t>(s.chapter);
      WriteBitField(gPlayState.packedWord, 31, 5, static_cast<uint32_t>(s.clearCount));
      gPlayState.slot = static_cast<uint8_t>(s.slot);
      SaveGame(s.slot);
    }
    if (c.headerMark) {
      gPlayState = {};
      gPlayState.playThroughId = 5;
      RecordGameClearInHeader();
    }
    EXPECT_EQ(GetSaveProgressTier(), c.tier);
  }
}

// ---- The chapter loop ----

class ChapterLoopTest : public GameCtrlTest {
 protected:
  // The controller starts chapter 0 directly and holds until an event with
  // game control `variant` (argument `argument`) has run to its end.
  Proc* PlayChapterEndingWith(int variant, int argument) {
    Proc* controller = ControllerAt(6);
    EXPECT_TRUE(FramesUntil([&] { return controller->holdCount != 0; }, 3));
    EXPECT_NE(ProcFindByScript(kBattleMapMainScript), nullptr);
    Run(EventScript().Op(0x2A, variant, {static_cast<uint16_t>(argument)}).End(), kEventKindMap);
    ServeFileScreens();
    return controller;
  }

  bool Saved(int chapter) {
    PlayState saved;
    return ReadSavedPlayState(0, &saved) && saved.chapter == chapter;
  }
};

TEST_F(ChapterLoopTest, BackToTheTitle) {
  PlayChapterEndingWith(0, 0);
  EXPECT_TRUE(FramesUntil([&] { return Label() == 26; }, 4)) << "the title";
  EXPECT_EQ(pickers, 0);
  EXPECT_EQ(gPlayState.chapter, 0);
}

TEST_F(ChapterLoopTest, OnToChapter56ThroughTheWorldMapWithoutASave) {
  const RandomState seed = {0x1234, 0x5678, 0x9ABC};
  RestoreRandomState(&seed);
  for (int draw = 0; draw < 3; ++draw) NextRandom();
  RandomState afterThree;
  CaptureRandomState(&afterThree);
  GetWorldMapState().flags |= kWorldMapFreeRoam;  // no story step: the chapter stays
  Proc* controller = PlayChapterEndingWith(1, 56);
  RestoreRandomState(&seed);
  ASSERT_TRUE(FramesUntil([&] { return gPlayState.chapter == 56; }, 4));
  const RandomState& captured = GetWorldMapState().monsterRandom;
  EXPECT_EQ(std::vector<uint16_t>({captured.s0, captured.s1, captured.s2}),
            std::vector<uint16_t>({afterThree.s0, afterThree.s1, afterThree.s2}))
      << "three draws, then the capture";
  ASSERT_TRUE(FramesUntil([&] { return IsWorldMapMainActive(); }));
  EndWorldMapAndEvents();  // as world-map event 0x82 leaves it
  ASSERT_TRUE(
      FramesUntil([&] { return controller->holdCount != 0 && ProcFindByScript(kBattleMapMainScript); }));
  EXPECT_EQ(Label(), 9) << "held before the chapter's end";
  EXPECT_EQ(gPlayState.chapter, 56);
  EXPECT_EQ(pickers, 0);
  EXPECT_FALSE(Saved(56));
}

TEST_F(ChapterLoopTest, ADirectNextChapterIsSavedAndStartsAtOnce) {
  Proc* controller = PlayChapterEndingWith(2, 2);
  // The save picker keeps the chapter while the play stands on the world
  // map's phase; elsewhere it takes the chapter of the world map's next node.
  gPlayState.eventPending[0] = 4 << 1;
  ASSERT_TRUE(
      FramesUntil([&] { return controller->holdCount != 0 && ProcFindByScript(kBattleMapMainScript); }));
  EXPECT_EQ(Label(), 6);
  EXPECT_EQ(gPlayState.chapter, 2);
  EXPECT_EQ(pickers, 1);
  EXPECT_TRUE(Saved(2));
  EXPECT_FALSE(IsWorldMapMainActive());
}

TEST_F(ChapterLoopTest, OnlyAChapterWhoseGoalWasMetAddsItsClearRecord) {
  for (const bool goalMet : {false, true}) {
    SCOPED_TRACE(goalMet);
    ProcSystemInit();
    StartGameCtrl();
    if (goalMet) {
      RaiseEventFlag(3);
    } else {
      LowerEventFlag(3);
    }
    for (uint32_t& record : gChapterClearRecords) record = 0;
    gPlayState.turn = 5;
    AdvanceToNextChapter(FindGameCtrl());
    EXPECT_EQ(CountChapterClearRecords(), goalMet ? 1 : 0);
  }
}

TEST_F(ChapterLoopTest, AChapterMoveKeepsTheControllerHeld) {
  Proc* controller = ControllerAt(6);
  ASSERT_TRUE(FramesUntil([&] { return controller->holdCount != 0; }, 3));
  Run(EventScript().Op(0x2A, 3, {2}).End(), kEventKindMap);
  for (int frame = 0; frame < 10; ++frame) Frame();
  EXPECT_EQ(controller->holdCount, 1);
  EXPECT_NE(ProcFindByScript(kBattleMapMainScript), nullptr);
  EXPECT_EQ(Label(), 6);
}

TEST_F(ChapterLoopTest, TheGameEndSavesThePlayThroughAndPlaysTheEnding) {
  struct Case {
    int route;
    bool endingEvent;
  };
  const Case cases[] = {{2, true}, {1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.route);
    SetUp();
    // The route's ending event ends the final chapter.
    EventScript().Op(0x2A, 0, {0}).End().PlaceAt(Rom(), kRoute2EndingEvent);
    rom_.Install();
    gPlayState.route = static_cast<uint8_t>(c.route);
    gPlayState.playThroughId = 7;
    StderrCapture capture;
    PlayChapterEndingWith(4, 0);
    ASSERT_TRUE(FramesUntil([&] { return ProcFindByScript(kEndingFinalScreenScript) != nullptr; }));
    EXPECT_EQ(pickers, 1);
    EXPECT_TRUE(gPlayState.flags & kPlayStateCompleted);
    EXPECT_TRUE(Saved(0)) << "the cleared game";
    EXPECT_GT(CountHeaderClearMarks(), 0);
    EXPECT_TRUE(IsHeaderCompletionBitSet());
    EXPECT_TRUE(HasCompletedGameMark());
    EXPECT_TRUE(EventFlagIsSet(132));
    // The final screen (its fades run in tree 4) waits for a key; the
    // title follows once it has darkened.
    const auto frameWithFades = [&](uint16_t held) {
      Frame(held);
      ProcRunTree(gProcTreeRoots[4]);
    };
    for (int frame = 0; frame < 300; ++frame) frameWithFades(0);
    EXPECT_NE(ProcFindByScript(kEndingFinalScreenScript), nullptr);
    EXPECT_EQ(Label(), 17) << "held at the ending";
    frameWithFades(kKeyA);
    int toTitle = 1;
    for (; Label() != 26 && toTitle < 400; ++toTitle) frameWithFades(0);
    EXPECT_EQ(toTitle, 124) << "the fade-out of 32 frames, 60 more, then the controller's 30";
    EXPECT_EQ(capture.Take().find("no ending event") != std::string::npos, !c.endingEvent);
  }
}

// ---- The whole ending ----

// A route-2 game's last chapter ends; its ending event stages the epilogue,
// the logo, the credits and the record roll, and ends the chapter; the
// final screen waits for A and the title follows.
class EndingRunTest : public ChapterLoopTest {
 protected:
  static constexpr uint32_t kEpilogueEntry = 0x080B7638;       // native entry 36
  static constexpr uint32_t kLogoSequenceAEntry = 0x08085F7C;  // 28
  static constexpr uint32_t kCreditsEntry = 0x080C516C;        // 38
  static constexpr uint32_t kRecordRollEntry = 0x080B8B28;     // 37
  static constexpr int kFramesBeforeA = 100;
  static constexpr int kCreditsFramesBeforeStart = 60;
  static constexpr int kFrameLimit = 40000;
  static constexpr int kArmy[] = {6, 15};

  void SetUp() override {
    ChapterLoopTest::SetUp();
    EventScript()
        .OpWord(0x0D, 0, {0}, kEpilogueEntry)
        .OpWord(0x0D, 0, {0}, kLogoSequenceAEntry)
        .OpWord(0x0D, 0, {0}, kCreditsEntry)
        .OpWord(0x0D, 0, {0}, kRecordRollEntry)
        .Op(0x2A, 0, {0})
        .End()
        .PlaceAt(Rom(), kRoute2EndingEvent);
    PutEndingLogoPictures(Rom());
    PutCreditsPictures(Rom());
    Rom().Put32(0x09200000, 0);  // the ending's pictures lie below
    // Two of the army get epilogue pages of their own.
    rom_.PutClass(1, Class(1));
    for (int character : kArmy) {
      CharacterSheet sheet = Character(character, 1);
      sheet.portraitId = static_cast<uint16_t>(1 + character % 4);
      rom_.PutCharacter(character, sheet);
    }
    for (const EpilogueEntry& entry : EpilogueListA) rom_.SetText(static_cast<int>(entry.message), "Ab");
    for (const EpilogueTitle& title : EpilogueTitleTable) rom_.SetText(static_cast<int>(title.message), "Tt");
    face_rom::PutTable(Rom());
    PutTestFont(Rom());
    rom_.Install();
    BuildFaceTable(ConsoleAddress<const uint8_t>(face_rom::kTableAddress));
    for (Proc*& slot : gFaceSlots) slot = nullptr;
    for (size_t i = 0; i < std::size(kArmy); ++i)
      PlainUnit(static_cast<int>(i) + 1)->character = CharacterSheetOf(kArmy[i]);
    gPlayState.route = 2;
    gPlayState.playThroughId = 7;
  }

  // The screen of the ending that runs now; the epilogue while it types.
  static const char* Screen() {
    if (ProcFindByScript(kEpilogueTextScript)) return "epilogue text";
    struct Named {
      const ProcCommand* script;
      const char* name;
    };
    const Named screens[] = {
        {kEpilogueScript, "epilogue"},
        {kEndingLogoSequenceScript, "logo"},
        {kEndingCreditsScript, "credits"},
        {kEndingRecordRollScript, "record roll"},
        {kEndingFinalScreenScript, "final screen"},
    };
    for (const Named& screen : screens)
      if (ProcFindByScript(screen.script)) return screen.name;
    return IsEventRunning() ? "event" : "none";
  }

  // Adds a line whenever the label, the screen or a flag changes.
  void Observe() {
    // Cleared: the play-through's mark; then the header's cleared bit (byte
    // 14) and completed mark (byte 15); then the ending's permanent flag.
    char line[160];
    std::snprintf(line, sizeof line, "label %d screen %s cleared %d header %d%d flag132 %d", Label(),
                  Screen(), (gPlayState.flags & kPlayStateCompleted) ? 1 : 0,
                  IsHeaderCompletionBitSet() ? 1 : 0, HasCompletedGameMark() ? 1 : 0,
                  EventFlagIsSet(132) ? 1 : 0);
    if (line == last_) return;
    last_ = line;
    log_ += std::to_string(frame_) + ": " + line + "\n";
    screenFrames_ = 0;
  }

  void Note(const char* note) { log_ += std::to_string(frame_) + ": > " + note + "\n"; }

  // From the last chapter's end to the title. Start is pressed while the
  // epilogue's first text is typed and 60 frames into the credits.
  std::string PlayTheEnding() {
    log_.clear();
    last_.clear();
    frame_ = 0;
    PlayChapterEndingWith(4, 0);
    Observe();
    bool pressedA = false;
    bool pressedInEpilogue = false;
    while (Label() != 26 && frame_ < kFrameLimit) {
      ++frame_;
      ++screenFrames_;
      uint16_t keys = 0;
      const std::string screen = Screen();
      if (screen == "final screen" && screenFrames_ == kFramesBeforeA && !pressedA) {
        Note("A at the final screen");
        keys = kKeyA;
        pressedA = true;
      } else if (screen == "epilogue text" && !pressedInEpilogue) {
        Note("Start while the epilogue types");
        keys = kKeyStart;
        pressedInEpilogue = true;
      } else if (screen == "credits" && screenFrames_ == kCreditsFramesBeforeStart) {
        Note("Start in the credits");
        keys = kKeyStart;
      }
      ResetSpriteLists();
      Frame(keys);
      for (int tree : {4, 5})
        if (gProcTreeRoots[tree]) ProcRunTree(gProcTreeRoots[tree]);
      ServeFileScreens();
      Observe();
    }
    return log_;
  }

  std::string log_;
  std::string last_;
  int frame_ = 0;
  int screenFrames_ = 0;
};

TEST_F(EndingRunTest, TheEndingPlaysThroughAndWithTheCompletedMarkItsSkipsMatchThePinnedLog) {
  const std::string firstTime = PlayTheEnding();
  ASSERT_EQ(Label(), 26) << firstTime;
  EXPECT_TRUE(HasCompletedGameMark());
  EXPECT_TRUE(EventFlagIsSet(132));
  EXPECT_EQ(pickers, 1);
  // A second play-through ends with the game completed once already.
  SetUp();
  SetHeaderCompletionBit();
  ASSERT_TRUE(HasCompletedGameMark());
  const std::string again = PlayTheEnding();
  ASSERT_EQ(Label(), 26) << again;
  ExpectMatchesGolden("flow", "ending_e2e.log",
                      "# The first time: Start does nothing\n" + firstTime +
                          "# With the completed mark Start skips\n" + again);
}

// ---- Without a controller ----

TEST_F(GameCtrlTest, CallsWithoutAControllerOnlyLog) {
  gPlayState.chapter = 3;
  StderrCapture capture;
  SetGameCtrlNextAction(3);
  SetGameCtrlNextChapter(9);
  EndAllProcsButGameCtrl();
  const std::string log = capture.Take();
  EXPECT_NE(log.find("next action 3"), std::string::npos);
  EXPECT_NE(log.find("next chapter 9"), std::string::npos);
  EXPECT_EQ(gPlayState.chapter, 3);
  EXPECT_EQ(ProcCountByScript(nullptr), 0);
}

TEST_F(GameCtrlTest, EndingAllButTheControllerSparesItsTag) {
  Proc* controller = ControllerAt(0);
  ProcSpawn(kIdleScript, controller);
  ProcSpawn(kIdleScript, 4);
  EndAllProcsButGameCtrl();
  EXPECT_EQ(ProcCountByScript(nullptr), 1);
  EXPECT_TRUE(ProcIsLive(controller));
  EXPECT_EQ(controller->tag, kGameCtrlTag);
}

TEST_F(GameCtrlTest, RestartsReplaceTheControllerAtTheirLabel) {
  struct Case {
    void (*restart)();
    int label;
  };
  const Case cases[] = {{RestartGameCtrlAtLabel8, 8}, {RestartGameCtrlAtLabel18, 18}};
  for (const Case& c : cases) {
    ProcSystemInit();
    StartGameCtrl();
    c.restart();
    EXPECT_EQ(ProcCountByScript(kGameCtrlScript), 1);
    EXPECT_EQ(Label(), c.label);
  }
}

}  // namespace
