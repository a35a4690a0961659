// A chapter played headless by injected keys: a 15 x 10 map with two player
// units and three enemies, from its opening event through three turns (a
// selection, moves, Wait, a cancel, an L cycle, the map menu's End), the
// enemies' phase starts showing each of their effects. The log of phases,
// turns, suspend saves, sounds, unit tiles, the range squares, the drawn
// path and the units' HP, status and class (named by the phase-start effect
// that changed them) equals the pinned log in golden/; a resume from the
// last idle suspend save, given the keys that followed it, ends in the same
// state as the run that wrote it.
//
// To write the log anew after a deliberate change, run the test with
// KVD_UPDATE_GOLDEN=1 and read the difference before committing it.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/bit_field.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/sprite_layers.h"
#include "engine/sound/music_player.h"
#include "engine/ui/menu.h"
#include "events/event_interpreter.h"
#include "events/event_triggers.h"
#include "flow/chapter_start.h"
#include "mapplay/battle_map_main.h"
#include "mapplay/camera_glide.h"
#include "mapplay/player_phase.h"
#include "port/core/fresh_state.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/action_data.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/move_unit.h"
#include "rules/phase_start_effects.h"
#include "rules/save/save_memory.h"
#include "rules/save/suspend_save.h"
#include "rules/traps.h"
#include "rules/unit_create.h"
#include "rules/unit_table.h"
#include "tests/harness/event_script.h"
#include "tests/harness/golden.h"
#include "tests/harness/main_road_rom.h"
#include "tests/harness/map/ascii_chapter.h"
#include "tests/harness/map_play_keys.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/save/faulty_save_ram.h"
#include "tests/mapplay/map_play_chapter.h"

namespace {

constexpr int kChapterE2eChapter = 5;
constexpr int kChapterE2ePlayerSong = 30;
constexpr int kChapterE2eEnemySong = 31;
constexpr int kChapterE2eOtherSong = 32;
constexpr int kChapterE2eSounds[] = {101, 103, 104, 105, 106, 107, 108, 115};
constexpr int kSuspendEntry = 3;
constexpr int kChapterE2ePlayerSide = 0;
constexpr int kChapterE2eEnemySide = 2;
constexpr int kChapterE2eFrameLimit = 3000;  // for any one wait; a stuck chapter fails instead of hanging

struct ChapterE2ePlacement {
  int id;  // the slot the loading gives it, watched by the recorder
  int character;
  int side;
  int x, y;
};
constexpr ChapterE2ePlacement kUnits[] = {
    {0x01, 1, kChapterE2ePlayerSide, 2, 3},  //
    {0x02, 2, kChapterE2ePlayerSide, 3, 6},  //
    {0x81, 3, kChapterE2eEnemySide, 12, 2},  // on a forest
    {0x82, 4, kChapterE2eEnemySide, 12, 7},  //
    {0x83, 5, kChapterE2eEnemySide, 14, 0},  // on the timed-object tile
};

// The enemies' first phase start has one effect of each kind, in the order
// the phase start runs them: enemy 0x81 wakes up and heals on its forest
// (forests heal here), 0x82 takes poison, 0x83 stands transformed on a
// timed-object tile that fires every second phase of its side, the first
// time at once (and, its scripts changed, stays there).
constexpr int kForestHealPercent = 20;
constexpr int kSleepTurns = 1;
constexpr int kPoisonTurns = 2;  // expires at the second enemy phase start
constexpr int kHurtHp = 10;
constexpr int kTransformedClass = 52;
constexpr int kTransformedStatus = 10;
constexpr int kTransformedHp = 12;
constexpr int kActInPlace = 3;  // action and movement scripts of the program's tables
constexpr int kMoveStay = 3;

const std::vector<std::string>& kMap = main_road::MapRows();

// What a step waits for before its keys.
enum class Wait {
  kIdle,         // the player phase's free cursor, settled, the camera still
  kDestination,  // the destination choice
  kMenu,         // a menu open
};

// One step of play: a note for the log, a wait, the cursor walked to a
// tile (x < 0: where it is), then keys.
struct Step {
  const char* note;
  Wait wait;
  int x, y;
  KeyScript keys;
  void (*setUp)() = nullptr;  // run before the keys
};

void SetUpPhaseStartEffects() {
  MapUnit* sleeper = UnitBySlot(0x81);
  SetUnitStatus(sleeper, kStatusSleep, kSleepTurns);
  sleeper->hp = kHurtHp;
  SetUnitStatus(UnitBySlot(0x82), kStatusPoison, kPoisonTurns);
  MapUnit* transformed = UnitBySlot(0x83);
  SetUnitStatus(transformed, kTransformedStatus, 0);
  transformed->unitClass = ClassSheetOf(kTransformedClass);
  transformed->hp = kTransformedHp;
  transformed->ai1Script = kActInPlace;
  transformed->ai2Script = kMoveStay;
  TrapEntry* tile = AddTrap(transformed->x, transformed->y, kTrapTimedObject, 0);
  tile->data[1] = 0;  // no delay
  tile->data[2] = 2;  // every second phase of its side
  tile->data[3] = 1;  // the first at once
}

std::vector<Step> ThreeTurns() {
  return {
      // Turn 1.
      {"the enemies' phase-start effects are set", Wait::kIdle, -1, -1, KeyScript{}.Idle(1),
       SetUpPhaseStartEffects},
      {"select unit 1", Wait::kIdle, 2, 3, TapA()},
      {"move it two tiles right", Wait::kDestination, 4, 3, TapA()},
      {"Wait", Wait::kMenu, -1, -1, LastEntry()},
      {"L cycles to unit 2", Wait::kIdle, -1, -1, KeyScript{}.Tap(kKeyL)},
      {"select unit 2", Wait::kIdle, -1, -1, TapA()},
      {"cancel the selection", Wait::kDestination, -1, -1, KeyScript{}.Tap(kKeyB)},
      {"select unit 2 again", Wait::kIdle, -1, -1, TapA()},
      {"move it down and right", Wait::kDestination, 5, 7, TapA()},
      {"Wait; the phase ends itself", Wait::kMenu, -1, -1, LastEntry()},
      // Turn 2.
      {"select unit 1", Wait::kIdle, 4, 3, TapA()},
      {"move it three tiles right", Wait::kDestination, 7, 3, TapA()},
      {"Wait", Wait::kMenu, -1, -1, LastEntry()},
      {"select unit 2", Wait::kIdle, 5, 7, TapA()},
      {"move it up and right", Wait::kDestination, 8, 5, TapA()},
      {"Wait; the phase ends itself", Wait::kMenu, -1, -1, LastEntry()},
      // Turn 3.
      {"select unit 1", Wait::kIdle, 7, 3, TapA()},
      {"move it right and down", Wait::kDestination, 9, 4, TapA()},
      {"Wait", Wait::kMenu, -1, -1, LastEntry()},
      {"open the map menu on an empty tile", Wait::kIdle, 10, 9, TapA()},
      {"End", Wait::kMenu, -1, -1, LastEntry()},
  };
}

// The game controller that a chapter holds while it runs.
const ProcCommand kControllerScript[] = {ProcCmdName("CONTROLLER"), ProcCmdHalt(), ProcCmdEnd()};

// The state a run ends in, as text for a readable difference.
std::string EndState(const MapPlayRecorder& recorder) {
  std::ostringstream text;
  text << "phase " << int{gPlayState.phase} << " turn " << gPlayState.turn << "\n";
  text << "player phase label " << recorder.PhaseLabel() << " " << recorder.PhaseRoutineName() << "\n";
  for (const ChapterE2ePlacement& p : kUnits) {
    const MapUnit* unit = UnitBySlot(p.id);
    text << "unit " << p.id << " character " << (unit->character ? int{unit->character->number} : 0) << " at "
         << int{unit->x} << "," << int{unit->y} << " state 0x" << std::hex << unit->state << std::dec
         << " hp " << int{unit->hp} << "\n";
  }
  return text.str();
}

class ChapterEndToEndTest : public MapPlayChapterTest {
 protected:
  void SetUp() override {
    MapPlayChapterTest::SetUp();
    PutWalkingClass(kFootClass, 5, FootCosts());
    PutWalkingClass(kTransformedClass, 5, FootCosts());
    std::array<int8_t, rules_rom::kTerrainCount> heal{};
    heal[ascii_terrain::kForest] = kForestHealPercent;
    const std::array<uint8_t, rules_rom::kTerrainCount> cure{};
    rom_.PutTerrainTables({}, heal, cure);
    for (int character = 1; character <= 5; ++character) {
      CharacterSheet sheet = Character(character, kFootClass);
      sheet.baseHp = 18;
      rom_.PutCharacter(character, sheet);
    }
    BuildRom();
    range_square_rom::PutSquares(rom_.Builder());
    rom_.Install();
    BootMapPlayGame();
    recorder_.WatchRangesAndPath();
    recorder_.WatchSongs({kChapterE2ePlayerSong, kChapterE2eEnemySong, kChapterE2eOtherSong});
    for (int id : kChapterE2eSounds) recorder_.WatchSongs({id});
    for (const ChapterE2ePlacement& p : kUnits) recorder_.WatchUnits({p.id});
  }

  // The chapter: its map, the phase songs, and event data whose opening
  // event loads the four units where they stand.
  void BuildRom() {
    std::vector<uint8_t> list;
    for (const ChapterE2ePlacement& p : kUnits) {
      AppendUnitDefinition(list, p.character, kFootClass, p.side, p.x, p.y);
    }
    const uint32_t units = PlaceUnitList(list);
    const uint32_t opening = LoadUnitsAndWait(units).End().Place(rom_.Builder());
    AddMapPlayChapter(kChapterE2eChapter, kMap, opening,
                      {kChapterE2ePlayerSong, kChapterE2eEnemySong, kChapterE2eOtherSong});
    AddSilentSongs(rom_.Builder(), {101, 103, 104, 105, 106, 107, 108, 115});
    // The menus' commands.
    rom_.SetText(0x677, "Wait");
    rom_.SetText(0x682, "End");
  }

  void Frame(uint16_t keys = 0) {
    RunMapPlayFrame(keys);
    recorder_.Poll();
    LogUnitChanges();
    AfterPoll();
  }

  // HP, status and class of every unit, each when it changes, named by the
  // phase-start effect running then.
  void LogUnitChanges() {
    static const std::pair<const ProcCommand*, const char*> kEffects[] = {
        {kStatusExpiryProcScript, "status expiry"},
        {kTerrainRecoveryProcScript, "terrain recovery"},
        {kPoisonDamageProcScript, "poison"},
        {kTransformTileProcScript, "transformation"},
    };
    // An effect may end in the frame that changes its last unit: changes
    // seen while none runs are named by the effect that ran the frame before.
    std::string running;
    for (const auto& [script, name] : kEffects)
      if (ProcFindByScript(script)) running = std::string(name) + ": ";
    const std::string effect = running.empty() ? effectBefore_ : running;
    effectBefore_ = running;
    for (const ChapterE2ePlacement& p : kUnits) {
      const std::string now = UnitLine(p.id);
      std::string& last = unitLines_[p.id];
      if (now == last) continue;
      last = now;
      recorder_.State(effect + now);
    }
  }

  static std::string UnitLine(int id) {
    const MapUnit* unit = UnitBySlot(id);
    return "unit " + std::to_string(id) + " hp " + std::to_string(unit->hp) + " status " +
           std::to_string(UnitStatusKind(unit)) + " class " + std::to_string(UnitClassNumber(unit));
  }

  // The recorder and the unit lines start from the present state.
  void StartRecording() {
    recorder_.Start();
    for (const ChapterE2ePlacement& p : kUnits) unitLines_[p.id] = UnitLine(p.id);
    effectBefore_.clear();
  }

  // Frames until `done`; fails the test on the limit.
  void WaitUntil(const std::function<bool()>& done, const char* what) {
    for (int frame = 0; !done(); ++frame) {
      ASSERT_LT(frame, kChapterE2eFrameLimit) << "still waiting: " << what << "\n"
                                              << recorder_.Text() << EndState(recorder_);
      Frame();
    }
  }

  bool Waited(Wait wait) const {
    switch (wait) {
      case Wait::kIdle:
        return recorder_.PhaseRoutineName() == "idle" && logicLock == 0 && MapCursorSettled() &&
               !ProcFindByScript(kCameraGlideScript);
      case Wait::kDestination: return recorder_.PhaseRoutineName() == "destination" && MapCursorSettled();
      case Wait::kMenu: return FindMenu() != nullptr;
    }
    return false;
  }

  void PlaySteps(const std::vector<Step>& steps, size_t first) {
    stepEntries_.resize(steps.size());
    for (size_t i = first; i < steps.size(); ++i) {
      const Step& step = steps[i];
      WaitUntil([&] { return Waited(step.wait); }, step.note);
      if (HasFatalFailure()) return;
      stepEntries_[i] = recorder_.Entries().size();
      recorder_.Note(step.note);
      if (step.setUp) step.setUp();
      KeyScript keys;
      if (step.x >= 0) keys = CursorPath(gMapScreenState.cursorX, gMapScreenState.cursorY, step.x, step.y);
      keys.Then(step.keys);
      stepsStarted_ = i + 1;
      for (const KeyRow& row : keys.Rows())
        for (int n = 0; n < row.frames; ++n) Frame(row.keys);
    }
  }

  // The end of the run: the fourth turn's player phase at its free cursor.
  void RunToTurnFour() {
    WaitUntil([&] { return gPlayState.turn == 4 && Waited(Wait::kIdle); }, "the fourth turn");
  }

  // Keeps the save memory of the latest idle suspend save written while
  // keys were still to come, and the steps that had begun by then.
  void AfterPoll() {
    const std::vector<MapPlayEntry>& entries = recorder_.Entries();
    for (; seenEntries_ < entries.size(); ++seenEntries_) {
      const MapPlayEntry& entry = entries[seenEntries_];
      if (entry.kind != MapPlayEvent::kSuspend || entry.value != 0 || !keepSaves_) continue;
      const uint8_t* save = ConsoleAddress<const uint8_t>(kSaveRamBase);
      lastIdleSave_.assign(save, save + kSaveRamSize);
      lastIdleSaveStep_ = stepsStarted_;
    }
  }

  MapPlayRecorder recorder_;
  std::map<int, std::string> unitLines_;
  std::string effectBefore_;
  size_t stepsStarted_ = 0;          // steps whose keys began
  std::vector<size_t> stepEntries_;  // each step's first entry in the log
  size_t seenEntries_ = 0;
  bool keepSaves_ = true;
  std::vector<uint8_t> lastIdleSave_;
  size_t lastIdleSaveStep_ = 0;
};

TEST_F(ChapterEndToEndTest, TheOpeningEventLoadsTheFourUnits) {
  LoadMap(kChapterE2eChapter);
  StartOpeningEvent(kChapterE2eChapter);
  WaitUntil([] { return !IsEventRunning(); }, "the opening event");
  for (const ChapterE2ePlacement& p : kUnits) {
    SCOPED_TRACE(p.id);
    const MapUnit* unit = UnitBySlot(p.id);
    ASSERT_NE(unit->character, nullptr);
    EXPECT_EQ(unit->character->number, p.character);
    EXPECT_EQ(unit->x, p.x);
    EXPECT_EQ(unit->y, p.y);
    EXPECT_EQ(gBattleMapGrids.UnitMap[p.y][p.x], p.id);
  }
}

TEST_F(ChapterEndToEndTest, ThreeTurnsMatchThePinnedLogAndAResumeEndsAlike) {
  Proc* controller = ProcSpawn(kControllerScript, 1);
  gPlayState.chapter = kChapterE2eChapter;
  StartRecording();
  StartChapter(controller);
  const std::vector<Step> steps = ThreeTurns();
  PlaySteps(steps, 0);
  ASSERT_FALSE(HasFatalFailure());
  keepSaves_ = false;
  RunToTurnFour();
  ASSERT_FALSE(HasFatalFailure());
  const std::string log = recorder_.Text();
  const std::string endState = EndState(recorder_);

  ASSERT_NO_FATAL_FAILURE(ExpectMatchesGolden("mapplay", "chapter_e2e.log", log));

  // The resume: the game starts afresh (as after a reset: the ROM and the
  // save memory stay) on the save memory as the last idle save left it,
  // and the steps that followed that save are played.
  ASSERT_FALSE(lastIdleSave_.empty());
  ASSERT_LT(lastIdleSaveStep_, steps.size());
  const std::string resumedPart = recorder_.Text(false, stepEntries_[lastIdleSaveStep_]);
  ResetGameState();
  std::memcpy(ConsoleAddress<uint8_t>(kSaveRamBase), lastIdleSave_.data(), lastIdleSave_.size());
  BootMapPlayGame();
  ASSERT_TRUE(IsSuspendSaveValid(kSuspendEntry));
  LoadSuspendedGame(kSuspendEntry);
  EXPECT_EQ(gActionData.suspendPoint, 0);
  controller = ProcSpawn(kControllerScript, 1);
  recorder_.Clear();
  StartRecording();
  ResumeChapterFromSuspend(controller);
  PlaySteps(steps, lastIdleSaveStep_);
  ASSERT_FALSE(HasFatalFailure());
  RunToTurnFour();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(EndState(recorder_), endState) << "the resumed run's log:\n" << recorder_.Text();
  // From the first step on, the resumed run logs what the first run did.
  EXPECT_EQ(recorder_.Text(false, stepEntries_[lastIdleSaveStep_]), resumedPart);
}

}  // namespace
