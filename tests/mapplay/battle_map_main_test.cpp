// The battle map's turn loop on a small synthetic chapter: the order of the
// phases and turns, the steps of a phase start as the units, the saves, the
// music and the traps show them, the labels a resumed suspend save enters,
// the chapter intro's skips and the move into another chapter.
#include "mapplay/battle_map_main.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/sound/music_control.h"
#include "engine/text/font.h"
#include "events/chapter_intro.h"
#include "events/event_flags.h"
#include "events/event_interpreter.h"
#include "events/event_triggers.h"
#include "flow/chapter_start.h"
#include "flow/world_map.h"
#include "mapplay/ai/ai_phase.h"
#include "rules/action_data.h"
#include "rules/active_unit.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/move_unit.h"
#include "rules/save/save_memory.h"
#include "rules/save/suspend_save.h"
#include "rules/traps.h"
#include "rules/unit_table.h"
#include "tests/harness/event_script.h"
#include "tests/harness/map/map_fixture.h"
#include "tests/harness/save/faulty_save_ram.h"

namespace {

constexpr int kBattleMapMainPlayerSong = 11;
constexpr int kBattleMapMainEnemySong = 12;
constexpr int kBattleMapMainOtherSong = 13;
constexpr int kResumeScreenSong = 14;  // what plays before a suspend save is resumed
constexpr int kRecoverySound = 170;
constexpr uint32_t kHealTable = 0x08F089E0;
constexpr int kHealTerrain = 3;
constexpr int kSleep = 2;
constexpr int kBattleMapMainPoison = 1;
constexpr uint32_t kOptionNoAutoEndPhase = 1u << 14;

// What the loop leaves behind after a frame.
struct Snapshot {
  int phase = 0;
  int turn = 0;
  int saves = 0;  // suspend saves written so far
  int savePoint = 0;
  int songs = 0;  // songs asked for so far
  int sleeperStatus = 0;
  int healedHp = 0;
  int poisonedHp = 0;
  int lightTurns = 0;
  int turnEvents = 0;
  bool playerPhase = false;
  bool computerPhase = false;
};

class BattleMapMainTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    rom_.PutClass(1, Class(1));
    for (int character = 1; character <= 4; ++character)
      rom_.PutCharacter(character, Character(character, 1));
    rom_.Builder().Put8(kHealTable + kHealTerrain, 5);
    MapPlan plan;
    plan.eventData.assign(kChapterEventDataBytes, 0);  // no events
    for (int chapter : {6, 56, 7}) AddChapterMap(chapter, plan);
    // Chapter 0 has a turn event for every player phase; it marks event
    // slot 4.
    const uint32_t script = EventScript().SetSlot(4, 1).End().Place(rom_.Builder());
    const uint32_t turnList = rom_.Builder().Add(Words({2, script, 1 | 255 << 8, 0}));
    for (int i = 0; i < 4; ++i)
      plan.eventData[static_cast<size_t>(i)] = static_cast<uint8_t>(turnList >> 8 * i);
    AddChapterMap(0, plan);
    AddSilentSounds({kBattleMapMainPlayerSong, kBattleMapMainEnemySong, kBattleMapMainOtherSong,
                     kResumeScreenSong, kRecoverySound});
    LoadMap(0);
    for (int chapter : {0, 6, 56, 7}) {
      ChapterInfo* info = const_cast<ChapterInfo*>(GetChapterInfo(chapter));
      info->playerSong = kBattleMapMainPlayerSong;
      info->enemySong = kBattleMapMainEnemySong;
      info->otherSong = kBattleMapMainOtherSong;
      info->introSong = 0xFFFF;
    }
    ProcSystemInit();
    InitDefaultFont();  // the player phase's hover windows draw text
    FaultySaveRam::Install();
    InitSaveRamFirstTime();
    GameOptions() = 0;
    gActionData = {};
    gPlayState.phase = kSideOther;
    gPlayState.turn = 0;
  }

  static std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> bytes;
    for (uint32_t w : words)
      for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(w >> 8 * i));
    return bytes;
  }

  static MapUnit* Place(int id, int x, int y, int hp, int status = 0, int turns = 0) {
    MapUnit* unit = UnitBySlot(id);
    WipeUnitRecord(unit);
    unit->character = CharacterSheetOf(id);
    unit->unitClass = ClassSheetOf(1);
    unit->x = static_cast<uint8_t>(x);
    unit->y = static_cast<uint8_t>(y);
    unit->maxHp = 30;
    unit->hp = static_cast<int8_t>(hp);
    if (status) SetUnitStatus(unit, status, turns);
    return unit;
  }

  // A sleeper whose sleep ends at the next player phase, a wounded unit on
  // healing ground, a poisoned unit, and a light that burns for 5 turns.
  void PlaceParty() {
    sleeper_ = Place(1, 2, 2, 30, kSleep, 1);
    healed_ = Place(2, 4, 2, 10);
    gBattleMapGrids.TerrainMap[2][4] = kHealTerrain;
    poisoned_ = Place(3, 6, 2, 30, kBattleMapMainPoison, 5);
    RefreshUnitAndFogMaps();
    AddTrap(10, 8, kTrapLight, 5);
  }

  // One game frame: the trees as the main loop walks them.
  static void RunFrame() {
    ProcRunTree(gProcTreeRoots[1]);
    if (LogicPauseDepth() == 0) ProcRunTree(gProcTreeRoots[2]);
    for (int tree : {3, 5, 4, 0}) ProcRunTree(gProcTreeRoots[tree]);
  }

  Snapshot Take() {
    Snapshot s;
    s.phase = gPlayState.phase;
    s.turn = gPlayState.turn;
    const bool newerB = IsNewerSuspendInBlockB();
    if (IsSuspendSaveValid(3) && (!anySave_ || newerB != lastNewerB_)) ++saves_;
    anySave_ = IsSuspendSaveValid(3);
    lastNewerB_ = newerB;
    s.saves = saves_;
    s.savePoint = gActionData.suspendPoint;
    // A song asked for while another plays waits for a cross-fade; the
    // wait is cut short so that every request shows on its own frame.
    bool requested = false;
    if (ProcFindByScript(kDelayedSongStartScript)) {
      requested = true;
      CancelDelayedSongStart();
    }
    if (GetPlayingSongId() != lastSong_) {
      requested = requested || GetPlayingSongId() != 0;
      lastSong_ = GetPlayingSongId();
    }
    songs_ += requested ? 1 : 0;
    s.songs = songs_;
    s.sleeperStatus = sleeper_ ? sleeper_->status & 0xFF : 0;
    s.healedHp = healed_ ? healed_->hp : 0;
    s.poisonedHp = poisoned_ ? poisoned_->hp : 0;
    s.lightTurns = gTrapList[0].kind == kTrapLight ? gTrapList[0].data[0] : 0;
    if (GetEventSlot(4) != 0) {
      ++turnEvents_;
      SetEventSlot(4, 0);
    }
    s.turnEvents = turnEvents_;
    s.playerPhase = ProcFindByScript(kPlayerPhaseScript) != nullptr;
    s.computerPhase = ProcFindByScript(kComputerPhaseScript) != nullptr;
    return s;
  }

  // The steps a frame shows, in the order a phase takes them. The player
  // phase saves and asks for its song in the frame it starts, after every
  // step of the loop, so its mark comes before those.
  static void Diff(const Snapshot& a, const Snapshot& b, std::vector<std::string>* marks) {
    if (a.phase != b.phase || a.turn != b.turn) {
      char text[32];
      snprintf(text, sizeof text, "phase %02X turn %d", b.phase, b.turn);
      marks->push_back(text);
    }
    if (b.turnEvents != a.turnEvents) marks->push_back("turn event");
    if (b.playerPhase && !a.playerPhase) marks->push_back("player phase");
    if (b.saves != a.saves) marks->push_back("save " + std::to_string(b.savePoint));
    if (b.songs != a.songs) marks->push_back("song");
    if ((a.sleeperStatus & 0xF0) != (b.sleeperStatus & 0xF0)) marks->push_back("tick");
    if ((a.sleeperStatus & 0x0F) != 0 && (b.sleeperStatus & 0x0F) == 0) marks->push_back("expiry");
    if (b.healedHp > a.healedHp) marks->push_back("heal");
    if (b.poisonedHp < a.poisonedHp) marks->push_back("poison");
    if (b.lightTurns != a.lightTurns) marks->push_back("traps");
  }

  // Runs frames until the player phase waits (the phase's stand-in holds),
  // recording the marks; false when it never does.
  bool RunToPlayerPhase(std::vector<std::string>* marks, int limit = 600) {
    Snapshot before = Take();
    for (int frame = 0; frame < limit; ++frame) {
      RunFrame();
      const Snapshot now = Take();
      Diff(before, now, marks);
      before = now;
      if (now.playerPhase) return true;
    }
    return false;
  }

  // The player ends the phase.
  static void EndPlayerPhase() { ProcTerminateAllByScript(kPlayerPhaseScript); }

  // -1: from the script's first command.
  static Proc* StartLoopAt(int label) {
    Proc* loop = ProcSpawn(kBattleMapMainScript, 2);
    if (label >= 0) ProcGotoLabel(loop, static_cast<int16_t>(label));
    return loop;
  }

  // The label whose commands the loop will run next.
  static int LabelAhead(const Proc* loop) {
    const ProcCommand* command = loop->currentCommand;
    return command->opcode == PROC_LABEL ? command->argument : -1;
  }

  MapUnit* sleeper_ = nullptr;
  MapUnit* healed_ = nullptr;
  MapUnit* poisoned_ = nullptr;
  int saves_ = 0;
  int songs_ = 0;
  int lastSong_ = 0;
  int turnEvents_ = 0;
  bool anySave_ = false;
  bool lastNewerB_ = false;
};

TEST_F(BattleMapMainTest, PhasesRunPlayerEnemyOtherAndTheTurnCountsAfterTheOtherArmy) {
  gPlayState.chapter = 56;  // no intro
  Place(1, 2, 2, 30);
  StartLoopAt(-1);
  std::vector<std::pair<int, int>> seen{{gPlayState.phase, gPlayState.turn}};
  for (int frame = 0; frame < 600 && seen.size() < 5; ++frame) {
    RunFrame();
    if (seen.back() != std::make_pair<int, int>(gPlayState.phase, gPlayState.turn))
      seen.emplace_back(gPlayState.phase, gPlayState.turn);
    if (ProcFindByScript(kPlayerPhaseScript)) EndPlayerPhase();
  }
  const std::vector<std::pair<int, int>> expected = {{0x40, 0}, {0x00, 1}, {0x80, 1}, {0x40, 1}, {0x00, 2}};
  EXPECT_EQ(seen, expected);
  EXPECT_FALSE(EventFlagIsSet(kFlagHideUnitSprites)) << "lowered once the opening is over";
}

TEST_F(BattleMapMainTest, TurnStopsAt999WhileTheSupportsStillGrow) {
  CharacterSupports first{};
  first.partners[0] = 2;
  first.growth[0] = 3;
  first.partnerCount = 1;
  CharacterSheet sheet = Character(1, 1);
  sheet.supportList = rom_.AddSupportList(first);
  rom_.PutCharacter(1, sheet);
  rom_.Install();
  MapUnit* unit = Place(1, 3, 3, 30);
  Place(2, 4, 3, 30);
  gPlayState.turn = 999;
  StartLoopAt(kBattleMapMainNextPhase);
  std::vector<std::string> marks;
  ASSERT_TRUE(RunToPlayerPhase(&marks));
  EXPECT_EQ(gPlayState.phase, kSidePlayer);
  EXPECT_EQ(gPlayState.turn, 999);
  EXPECT_EQ(unit->supports[0], 3);
  EXPECT_EQ(gPlayState.supportGrowth, 3);
}

TEST_F(BattleMapMainTest, APhaseStartTakesItsStepsInOrder) {
  PlaceParty();
  gPlayState.phase = kSideEnemy;
  gPlayState.turn = 1;
  StartLoopAt(kBattleMapMainNextPhase);
  std::vector<std::string> marks;
  ASSERT_TRUE(RunToPlayerPhase(&marks));
  // The other army has no unit at all; its phase still passes, without a
  // banner or a song, and the timed traps act once, after it.
  // The player phase then writes its own idle save; its song already plays
  // from the end of the banner.
  const std::vector<std::string> expected = {
      "phase 40 turn 1", "save 9", "traps",  "phase 00 turn 2", "turn event", "save 9", "song", "tick",
      "expiry",          "heal",   "poison", "player phase",    "save 0"};
  EXPECT_EQ(marks, expected);
  PlayState saved{};
  ASSERT_TRUE(ReadSuspendPlayState(3, &saved));
  EXPECT_EQ(saved.phase, kSidePlayer);
  EXPECT_EQ(saved.turn, 2);
}

TEST_F(BattleMapMainTest, TrapsActOnlyAfterTheOtherArmyOncePerTurn) {
  AddTrap(10, 8, kTrapLight, 9);
  Place(1, 2, 2, 30);
  gPlayState.phase = kSidePlayer;
  gPlayState.turn = 1;
  StartLoopAt(kBattleMapMainNextPhase);
  std::vector<std::pair<int, int>> tickedIn;  // phase and turn when the light burned down a turn
  int turns = gTrapList[0].data[0];
  for (int frame = 0; frame < 1500 && gPlayState.turn < 4; ++frame) {
    const int phase = gPlayState.phase;
    const int turn = gPlayState.turn;
    RunFrame();
    if (gTrapList[0].data[0] != turns) tickedIn.emplace_back(phase, turn);
    turns = gTrapList[0].data[0];
    if (ProcFindByScript(kPlayerPhaseScript)) EndPlayerPhase();
  }
  const std::vector<std::pair<int, int>> expected = {{0x40, 1}, {0x40, 2}, {0x40, 3}};
  EXPECT_EQ(tickedIn, expected);
}

TEST_F(BattleMapMainTest, ChapterIntroIsSkippedFor56AndFor6OnceSeen) {
  struct Case {
    const char* name;
    int chapter;
    bool seenFlag;
    bool intro;
  };
  const Case cases[] = {
      {"an ordinary chapter", 0, false, true},
      {"chapter 56", 56, false, false},
      {"chapter 56 with the flag", 56, true, false},
      {"chapter 6 unseen", 6, false, true},
      {"chapter 6 seen", 6, true, false},
      {"chapter 7 with the flag", 7, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    while (LogicPauseDepth() != 0) ResumeLogicProcs();  // the last case's intro paused it
    gPlayState.chapter = static_cast<uint8_t>(c.chapter);
    if (c.seenFlag) {
      RaiseEventFlag(136);
    } else {
      LowerEventFlag(136);
    }
    StartLoopAt(-1);
    bool intro = false;
    for (int frame = 0; frame < 4; ++frame) {
      RunFrame();
      intro = intro || ProcFindByScript(kChapterIntroScript) != nullptr;
    }
    EXPECT_EQ(intro, c.intro);
  }
}

TEST_F(BattleMapMainTest, ResumedSavesEnterTheLabelOfTheirPoint) {
  struct Case {
    int point;
    int label;
  };
  const Case cases[] = {{0, 4}, {1, 6}, {2, 4}, {3, 7}, {4, 10}, {9, 8}, {5, -1}, {7, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.point);
    EXPECT_EQ(BattleMapMainResumeLabel(c.point), c.label);
  }
}

TEST_F(BattleMapMainTest, ResumingReplaysWhatTheSuspendPointLeftOpen) {
  struct Case {
    const char* name;
    int point;
    int phase;
    int label;
    std::vector<std::string> marks;  // up to the player phase
  };
  const std::vector<Case> cases = {
      {"0: the idle player phase goes on", 0, 0x00, 4, {"song", "player phase", "save 0", "song"}},
      {"2: the computer player's phase ends, then the next starts",
       2,
       0x80,
       4,
       {"song", "phase 40 turn 1", "save 9", "traps", "phase 00 turn 2", "turn event", "save 9", "song",
        "tick", "expiry", "heal", "poison", "player phase", "save 0"}},
      {"1: the chosen action is carried out, no second save", 1, 0x00, 6, {"song", "player phase"}},
      {"3: the berserk phase, then the next phase",
       3,
       0x00,
       7,
       {"song", "phase 80 turn 1", "save 9", "phase 40 turn 1", "save 9"}},
      {"9: the phase start again without its turn events",
       9,
       0x00,
       8,
       {"song", "song", "tick", "expiry", "heal", "poison", "player phase", "save 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    LoadMap(0);
    PlaceParty();
    saves_ = 0;
    songs_ = 0;
    anySave_ = false;
    FaultySaveRam::Install();
    InitSaveRamFirstTime();
    // The screen the save is resumed from plays a song of its own, so that
    // every later request of a phase song shows.
    EndMusicNow();
    PlaySongNow(kResumeScreenSong, nullptr);
    lastSong_ = kResumeScreenSong;
    gPlayState.phase = static_cast<uint8_t>(c.phase);
    gPlayState.turn = 1;
    gPlayState.cursorX = 4;
    gPlayState.cursorY = 2;
    gActionData = {};
    gActionData.suspendPoint = static_cast<uint8_t>(c.point);
    gActionData.subject = 2;
    const ProcCommand kController[] = {ProcCmdHalt(), ProcCmdEnd()};
    Proc* controller = ProcSpawn(kController, 3);
    ResumeChapterFromSuspend(controller);
    gBattleMapGrids.TerrainMap[2][4] = kHealTerrain;  // the map was loaded again
    Proc* loop = ProcFindByScript(kBattleMapMainScript);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(LabelAhead(loop), c.label);
    EXPECT_EQ(ProcUserArea<BattleMapMainState>(loop)->controller, controller);
    EXPECT_EQ(controller->holdCount, 1);
    EXPECT_EQ(gMapScreenState.resumed, 1);
    std::vector<std::string> marks;
    if (c.point == 3) {
      // The enemy phase then runs on; stop once its start is saved.
      Snapshot before = Take();
      for (int frame = 0; frame < 200 && marks.size() < c.marks.size(); ++frame) {
        RunFrame();
        const Snapshot now = Take();
        Diff(before, now, &marks);
        before = now;
      }
    } else {
      ASSERT_TRUE(RunToPlayerPhase(&marks));
    }
    EXPECT_EQ(marks, c.marks);
    if (c.point == 1) {
      EXPECT_EQ(ActiveUnit(), healed_);
      EXPECT_EQ(gBattleMapGrids.UnitMap[2][4], 0) << "the subject stands as a moving sprite";
      EXPECT_NE(MoveUnitFindForUnit(healed_), nullptr);
    }
  }
}

// The acting unit's place comes from save memory: one the 15 x 10 map does
// not hold is lifted as a sprite without touching the grids.
TEST_F(BattleMapMainTest, AResumedSubjectOffTheMapTouchesNoGrid) {
  struct Case {
    const char* name;
    int x;
    int y;
  };
  const Case cases[] = {
      {"below the last row", 4, 40}, {"past the last column", 60, 2}, {"no place", 255, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    LoadMap(0);
    PlaceParty();
    healed_->x = static_cast<uint8_t>(c.x);
    healed_->y = static_cast<uint8_t>(c.y);
    gPlayState.phase = 0;
    gPlayState.turn = 1;
    gActionData = {};
    gActionData.suspendPoint = 1;
    gActionData.subject = 2;
    const ProcCommand kController[] = {ProcCmdHalt(), ProcCmdEnd()};
    ResumeChapterFromSuspend(ProcSpawn(kController, 3));
    EXPECT_EQ(ActiveUnit(), healed_);
    EXPECT_EQ(gBattleMapGrids.UnitMap[2][2], 1) << "the others stand where they were";
    EXPECT_EQ(gBattleMapGrids.UnitMap[2][6], 3);
  }
}

TEST_F(BattleMapMainTest, ChapterChangeContinuesIntoTheNextChapterOnTheSameMap) {
  gPlayState.chapter = 0;
  gPlayState.turn = 7;
  gPlayState.phase = kSideOther;
  gPlayState.eventPending[0] = kPlayPreparationsFinished;
  RaiseEventFlag(kFlagChapterGoalReached);
  MapUnit* stranger = Place(0x81, 5, 5, 20);
  // No player unit is on the map, nor is one after the move; the player
  // phase waits for the player instead of ending itself.
  GameOptions() = kOptionNoAutoEndPhase;
  Proc* loop = StartLoopAt(kBattleMapMainNextPhase);
  for (int frame = 0; frame < 100 && !ProcFindByScript(kPlayerPhaseScript); ++frame) RunFrame();
  ASSERT_NE(ProcFindByScript(kPlayerPhaseScript), nullptr);

  // An event moves play on to chapter 56, which has no intro.
  EndPhaseProcsForType(56);
  std::vector<std::string> marks;
  ASSERT_TRUE(RunToPlayerPhase(&marks));
  EXPECT_EQ(ProcFindByScript(kBattleMapMainScript), loop) << "the same loop goes on";
  EXPECT_EQ(gPlayState.chapter, 56);
  EXPECT_EQ(gPlayState.phase, kSidePlayer);
  EXPECT_EQ(gPlayState.turn, 1);
  EXPECT_EQ(stranger->character, nullptr) << "the last chapter's enemies are gone";
  EXPECT_EQ(gPlayState.eventPending[0] & kPlayPreparationsFinished, kPlayPreparationsFinished);
  EXPECT_FALSE(EventFlagIsSet(kFlagChapterGoalReached));
}

}  // namespace
