// The computer players' chapter, played headless by injected keys: a
// 20 x 15 map with four player units, seven enemies that attack, stay,
// steal, heal, lead, follow and patrol (each by the scripts its unit record
// in the ROM names) and one unit of the other army. The player plays four
// turns: in the first, unit 1 walks up to an enemy and attacks it and unit
// 3 waits; later, units 2 and 4 wait; every turn ends through the map menu.
// Every computer decision (turn, phase, unit, stages, kind, destination,
// target, slot, tile) and the state the chapter ends in equal the pinned
// log in golden/. A resume from the suspend save written after the
// second enemy of turn 2 acted makes the remaining decisions again, the
// same, and ends in the same state.
//
// To write the log anew after a deliberate change, run the test with
// KVD_UPDATE_GOLDEN=1 and read the difference before committing it.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/bit_field.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/core/random.h"
#include "engine/ui/menu.h"
#include "events/event_interpreter.h"
#include "events/event_triggers.h"
#include "flow/chapter_start.h"
#include "mapplay/camera_glide.h"
#include "mapplay/player_phase.h"
#include "port/core/fresh_state.h"
#include "port/core/memory_map.h"
#include "rules/items.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/save/save_memory.h"
#include "rules/save/suspend_save.h"
#include "rules/unit_create.h"
#include "rules/unit_table.h"
#include "tests/harness/ai_decision.h"
#include "tests/harness/event_script.h"
#include "tests/harness/golden.h"
#include "tests/harness/map/ascii_chapter.h"
#include "tests/harness/map_play_keys.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/ui/interface_test_support.h"
#include "tests/mapplay/map_play_chapter.h"

namespace {

constexpr int kChapter = 5;
constexpr int kPlayerSong = 30;
constexpr int kEnemySong = 31;
constexpr int kOtherSong = 32;
constexpr int kSuspendEntry = 3;
constexpr int kComputerActionPoint = 2;  // the suspend point a computer unit's action saves
constexpr int kPlayerSide = 0;
constexpr int kOtherSide = 1;
constexpr int kEnemySide = 2;
constexpr int kLastTurn = 4;
// Frames any one wait may take, so that a stuck chapter fails instead of
// hanging: a step of the player's, and the computer phases between two
// player phases (each computer unit may walk and fight in them).
constexpr int kFrameLimit = 3000;
constexpr int kPhasesFrameLimit = 30000;
constexpr uint32_t kSeed = 29;
constexpr uint32_t kDecidedThisPhase = 0x400;

// The sounds and jingles of the map, the map battle, its HUD and popups.
constexpr int kSounds[] = {90,  91,  92,  101, 103, 104, 105, 106, 107, 108, 115, 116, 117, 118, 160,
                           171, 175, 176, 183, 200, 210, 213, 216, 717, 718, 725, 726, 727, 969, 970};

constexpr int kFootClass = 1;
constexpr int kThiefClass = 2;
constexpr int kClericClass = 3;
constexpr uint32_t kAbilitySteals = 0x4;
constexpr int kStaffType = 4;

constexpr int kSword = 1;
constexpr int kLance = 2;
constexpr int kHealStaff = 75;   // heals an adjacent ally
constexpr int kStealable = 114;  // first in the thieves' list
constexpr int kAttack = 0x4F;

// Action and movement scripts of the program's tables.
constexpr int kActAttack = 0;
constexpr int kActInPlace = 3;
constexpr int kActFollowLeader = 13;
constexpr int kActStaffOrAttack = 14;
constexpr int kActThief = 16;
constexpr int kMoveChase = 0;
constexpr int kMoveStay = 3;
constexpr int kMovePatrol = 8;

struct Placement {
  int id;  // the slot the loading gives it
  int character;
  int unitClass;
  int side;
  int x, y;
  std::vector<int> items;
  int actionScript = kActAttack;
  int movementScript = kMoveChase;
  int leader = 0;  // character number
};
const Placement kUnits[] = {
    {0x01, 1, kFootClass, kPlayerSide, 3, 7, {kSword}},
    {0x02, 2, kFootClass, kPlayerSide, 2, 9, {kLance, kStealable}},
    {0x03, 3, kFootClass, kPlayerSide, 4, 11, {kSword}},
    {0x04, 4, kFootClass, kPlayerSide, 1, 5, {kLance}},
    // Patrols route 0 of the program's routes, (3, 1) (3, 5) (7, 5) (7, 1).
    {0x81, 5, kFootClass, kEnemySide, 9, 2, {kLance}, kActAttack, kMovePatrol, 0},             // patrols
    {0x82, 6, kFootClass, kEnemySide, 8, 7, {kLance}, kActAttack, kMoveChase, 0},              // attacks
    {0x83, 7, kFootClass, kEnemySide, 12, 10, {kLance}, kActInPlace, kMoveStay, 0},            // stays
    {0x84, 8, kThiefClass, kEnemySide, 7, 11, {}, kActThief, kMoveChase, 0},                   // steals
    {0x85, 9, kClericClass, kEnemySide, 8, 9, {kHealStaff}, kActStaffOrAttack, kMoveStay, 0},  // heals 0x82
    {0x86, 10, kFootClass, kEnemySide, 15, 4, {kLance}, kActAttack, kMoveChase, 0},            // leads
    {0x87, 11, kFootClass, kEnemySide, 16, 5, {kLance}, kActFollowLeader, kMoveChase, 10},     // follows
    {0x41, 12, kFootClass, kOtherSide, 18, 1, {kSword}, kActAttack, kMoveChase, 0},            // other army
};

// The corner tile (19, 14) is walled in: no unit ever stands there, so the
// map menu always opens on it.
constexpr int kMenuTileX = 19;
constexpr int kMenuTileY = 14;
const std::vector<std::string> kMap = {
    "....................",  //
    "..........f.........",  //
    "....................",  //
    "......f.........f...",  //
    "....................",  //
    "....................",  //
    "..........ff........",  //
    "....................",  //
    "....................",  //
    "......f.............",  //
    "....................",  //
    "..............f.....",  //
    "....................",  //
    "...................#",  //
    "..................#.",  //
};

// Appends a unit's record, with its scripts and leader, to a unit list.
void AppendUnit(std::vector<uint8_t>& list, const Placement& p) {
  UnitDefinition definition{};
  definition.character = static_cast<uint8_t>(p.character);
  definition.unitClass = static_cast<uint8_t>(p.unitClass);
  definition.leader = static_cast<uint8_t>(p.leader);
  // Auto-levelled at level 1: no growth, but the leader byte is taken.
  WriteBitField(definition.word, 0, 1, 1);
  WriteBitField(definition.word, 1, 2, static_cast<uint32_t>(p.side));
  WriteBitField(definition.word, 3, 5, 1);
  WriteBitField(definition.word, 8, 6, static_cast<uint32_t>(p.x));
  WriteBitField(definition.word, 14, 6, static_cast<uint32_t>(p.y));
  for (size_t i = 0; i < p.items.size(); ++i) definition.items[i] = static_cast<uint8_t>(p.items[i]);
  definition.ai1Script = static_cast<uint8_t>(p.actionScript);
  definition.ai2Script = static_cast<uint8_t>(p.movementScript);
  const auto* raw = reinterpret_cast<const uint8_t*>(&definition);
  list.insert(list.end(), raw, raw + sizeof definition);
}

// What one step of the player does.
enum class Act {
  kAttack,  // the unit walks to (x, y) and attacks the first target offered
  kWait,    // the unit waits where it stands
  kEnd,     // the map menu's End
};
struct PlayerStep {
  int turn;
  Act act;
  int unit;
  int x, y;
};
const PlayerStep kPlayerSteps[] = {
    {1, Act::kAttack, 0x01, 7, 7}, {1, Act::kWait, 0x03, 0, 0}, {1, Act::kEnd, 0, 0, 0},
    {2, Act::kWait, 0x02, 0, 0},   {2, Act::kWait, 0x04, 0, 0}, {2, Act::kEnd, 0, 0, 0},
    {3, Act::kWait, 0x02, 0, 0},   {3, Act::kWait, 0x04, 0, 0}, {3, Act::kEnd, 0, 0, 0},
    {4, Act::kWait, 0x02, 0, 0},   {4, Act::kWait, 0x04, 0, 0}, {4, Act::kEnd, 0, 0, 0},
};

bool UnitMayStillAct(int id) {
  const MapUnit* unit = UnitBySlot(id);
  return unit && unit->character && unit->hp > 0 && !(unit->state & (kUnitDead | kUnitActed));
}

// Every unit on the map: slot, character, tile, HP, state and items.
std::string FinalState() {
  std::ostringstream text;
  text << "end: phase " << int{gPlayState.phase} << " turn " << gPlayState.turn << "\n";
  for (int id = 1; id < 0xC0; ++id) {
    const MapUnit* unit = UnitBySlot(id);
    if (!unit || !unit->character) continue;
    text << "unit " << id << " character " << int{unit->character->number} << " at " << int{unit->x} << ","
         << int{unit->y} << " hp " << int{unit->hp} << " state 0x" << std::hex << unit->state << std::dec
         << " items";
    for (int slot = 0; slot < kUnitItemSlots && unit->items[slot]; ++slot)
      text << " 0x" << std::hex << unit->items[slot] << std::dec;
    text << "\n";
  }
  return text.str();
}

// The lines of a log from line `first` on.
std::string LinesFrom(const std::string& log, size_t first) {
  size_t at = 0;
  for (size_t line = 0; line < first && at != std::string::npos; ++line) {
    at = log.find('\n', at);
    if (at != std::string::npos) ++at;
  }
  return at == std::string::npos ? std::string() : log.substr(at);
}

size_t FindLine(const std::string& log, const std::string& start) {
  std::istringstream lines(log);
  std::string line;
  for (size_t n = 0; std::getline(lines, line); ++n)
    if (line.rfind(start, 0) == 0) return n;
  return std::string::npos;
}

const ProcCommand kControllerScript[] = {ProcCmdName("CONTROLLER"), ProcCmdHalt(), ProcCmdEnd()};

class AiChapterEndToEndTest : public MapPlayChapterTest {
 protected:
  void SetUp() override {
    MapPlayChapterTest::SetUp();
    PutClasses();
    for (const Placement& p : kUnits) {
      CharacterSheet sheet = Character(p.character, p.unitClass);
      sheet.baseHp = 20;
      // Unit 1 hits the attacking enemy for 7 of its 20 HP, surely and
      // without a critical, so that it lives through the counter of its
      // own attack and the healer beside it has a wounded ally.
      if (p.id == 0x01) sheet.basePower = 2;
      rom_.PutCharacter(p.character, sheet);
    }
    PutItems();
    PutHelpBoxGraphics(rom_.Builder());
    BuildRom();
    range_square_rom::PutSquares(rom_.Builder());
    rom_.Install();
    BootMapPlayGame();
    SeedRandom(kSeed);
    for (int id : kSounds) recorder_.WatchSongs({id});
    recorder_.WatchSongs({kPlayerSong, kEnemySong, kOtherSong});
  }

  void TearDown() override {
    StopAiDecisionLog();
    AsciiChapterTest::TearDown();
  }

  void PutClasses() {
    for (int number : {kFootClass, kThiefClass, kClericClass}) {
      ClassSheet sheet = Class(number);
      sheet.maxHp = 60;
      sheet.expFactor = 3;
      if (number == kThiefClass) {
        sheet.movement = 6;
        sheet.baseSpeed = 10;
        sheet.abilities = kAbilitySteals;
      }
      rom_.AddClassMoveCosts(sheet, FootCosts(), FootCosts(), FootCosts());
      rom_.PutClass(number, sheet);
    }
  }

  void PutItems() {
    ItemSheet sword = Item(kSword, kItemWeapon, 0, 40, 10);
    sword.range = 0x11;
    sword.might = 5;
    sword.hit = 100;
    rom_.PutItem(kSword, sword);
    ItemSheet lance = Item(kLance, kItemWeapon, 1, 40, 10);
    lance.range = 0x11;
    lance.might = 2;
    lance.hit = 70;
    rom_.PutItem(kLance, lance);
    rom_.PutItem(kHealStaff, Item(kHealStaff, kItemStaff, kStaffType, 20, 10));
    rom_.PutItem(kStealable, Item(kStealable, 0, 0, 3, 10));
  }

  // The chapter: its map, the phase songs, and event data whose opening
  // event loads every unit with its scripts.
  void BuildRom() {
    std::vector<uint8_t> list;
    for (const Placement& p : kUnits) AppendUnit(list, p);
    const uint32_t opening = LoadUnitsAndWait(PlaceUnitList(list)).End().Place(rom_.Builder());
    AddMapPlayChapter(kChapter, kMap, opening, {kPlayerSong, kEnemySong, kOtherSong});
    AddSilentSongs(rom_.Builder(), std::vector<int>(std::begin(kSounds), std::end(kSounds)));
    rom_.SetText(0x65D, "Attack");
    rom_.SetText(0x677, "Wait");
    rom_.SetText(0x682, "End");
  }

  void Frame(uint16_t keys = 0) {
    RunMapPlayFrame(keys);
    recorder_.Poll();
    KeepSaveAfterSecondEnemy();
  }

  void WaitUntil(const std::function<bool()>& done, const char* what, int limit = kFrameLimit) {
    for (int frame = 0; !done(); ++frame) {
      ASSERT_LT(frame, limit) << "still waiting: " << what << "\n" << log_ << FinalState();
      Frame();
    }
  }

  void Play(const KeyScript& keys) {
    for (const KeyRow& row : keys.Rows())
      for (int n = 0; n < row.frames; ++n) Frame(row.keys);
  }

  bool PlayerIdle() const {
    return gPlayState.phase == kSidePlayer && recorder_.PhaseRoutineName() == "idle" && logicLock == 0 &&
           MapCursorSettled() && !ProcFindByScript(kCameraGlideScript) && !IsEventRunning();
  }

  // The free cursor of the player phase of `turn`, or false once that
  // phase is over (every unit having acted ends it by itself).
  bool WaitForPlayer(int turn) {
    WaitUntil([&] { return gPlayState.turn > turn || (gPlayState.turn == turn && PlayerIdle()); },
              "the player's free cursor", kPhasesFrameLimit);
    return !HasFatalFailure() && gPlayState.turn == turn;
  }

  // Walks the cursor to (x, y) and plays `keys` there.
  void At(int x, int y, const KeyScript& keys) {
    KeyScript path = CursorPath(gMapScreenState.cursorX, gMapScreenState.cursorY, x, y);
    Play(path.Then(keys));
  }

  // Waits for `done`; false when the wait failed the test.
  bool Await(const std::function<bool()>& done, const char* what) {
    WaitUntil(done, what);
    return !HasFatalFailure();
  }

  bool AtDestination() const { return recorder_.PhaseRoutineName() == "destination" && MapCursorSettled(); }

  // Plays one step; a unit that can no longer act skips its step, and
  // the log says which steps were played.
  void PlayStep(const PlayerStep& step) {
    if (!WaitForPlayer(step.turn)) return;
    const std::string who =
        "player turn " + std::to_string(step.turn) + ": unit " + std::to_string(step.unit);
    if (step.unit && !UnitMayStillAct(step.unit)) {
      log_ += who + " cannot act\n";
      return;
    }
    const MapUnit* unit = step.unit ? UnitBySlot(step.unit) : nullptr;
    const auto menuOpen = [] { return FindMenu() != nullptr; };
    switch (step.act) {
      case Act::kAttack:
        log_ += who + " attacks from " + std::to_string(step.x) + "," + std::to_string(step.y) + "\n";
        At(unit->x, unit->y, TapA());
        if (!Await([this] { return AtDestination(); }, "the destination")) return;
        At(step.x, step.y, TapA());
        if (!Await(menuOpen, "the action menu")) return;
        Play(Pick(kAttack));
        if (!Await(menuOpen, "the weapon menu")) return;
        Play(TapA());
        if (!Await(SelectionRunning, "the target selection")) return;
        Play(TapA());
        break;
      case Act::kWait:
        log_ += who + " waits\n";
        At(unit->x, unit->y, TapA());
        if (!Await([this] { return AtDestination(); }, "the destination")) return;
        Play(TapA());
        if (!Await(menuOpen, "the action menu")) return;
        Play(LastEntry());
        break;
      case Act::kEnd:
        log_ += "player turn " + std::to_string(step.turn) + ": End\n";
        At(kMenuTileX, kMenuTileY, TapA());
        if (!Await(menuOpen, "the map menu")) return;
        Play(LastEntry());
        break;
    }
  }

  // Plays the player's steps of turns `firstTurn` to the last, then waits
  // for the chapter to come back to the player after the last turn.
  void PlayTurns(int firstTurn) {
    for (const PlayerStep& step : kPlayerSteps) {
      if (step.turn < firstTurn) continue;
      PlayStep(step);
      if (HasFatalFailure()) return;
    }
    WaitUntil([] { return gPlayState.turn > kLastTurn; }, "the turn after the last", kPhasesFrameLimit);
  }

  // Keeps the save memory of the second computer action saved in turn 2's
  // enemy phase.
  void KeepSaveAfterSecondEnemy() {
    const std::vector<MapPlayEntry>& entries = recorder_.Entries();
    for (; seenEntries_ < entries.size(); ++seenEntries_) {
      const MapPlayEntry& entry = entries[seenEntries_];
      if (entry.kind != MapPlayEvent::kSuspend || entry.value != kComputerActionPoint) continue;
      if (gPlayState.turn != 2 || gPlayState.phase != kSideEnemy || !keepSaves_) continue;
      if (++turnTwoEnemySaves_ != 2) continue;
      const uint8_t* save = ConsoleAddress<const uint8_t>(kSaveRamBase);
      savedAfterSecondEnemy_.assign(save, save + kSaveRamSize);
    }
  }

  MapPlayRecorder recorder_;
  std::string log_;
  size_t seenEntries_ = 0;
  bool keepSaves_ = true;
  int turnTwoEnemySaves_ = 0;
  std::vector<uint8_t> savedAfterSecondEnemy_;
};

// The units come from their records in the ROM, scripts and leader with
// them.
TEST_F(AiChapterEndToEndTest, TheOpeningEventLoadsEveryUnitWithItsScripts) {
  LoadMap(kChapter);
  StartOpeningEvent(kChapter);
  WaitUntil([] { return !IsEventRunning(); }, "the opening event");
  for (const Placement& p : kUnits) {
    SCOPED_TRACE(p.id);
    const MapUnit* unit = UnitBySlot(p.id);
    ASSERT_NE(unit->character, nullptr);
    EXPECT_EQ(unit->character->number, p.character);
    EXPECT_EQ(gBattleMapGrids.UnitMap[p.y][p.x], p.id);
    EXPECT_EQ(unit->ai1Script, p.actionScript);
    EXPECT_EQ(unit->ai2Script, p.movementScript);
    EXPECT_EQ(unit->supports[kSupportSlots - 1], p.leader);
  }
}

TEST_F(AiChapterEndToEndTest, FourTurnsMatchThePinnedLogAndAResumeDecidesAlike) {
  Proc* controller = ProcSpawn(kControllerScript, 1);
  gPlayState.chapter = kChapter;
  recorder_.Start();
  StartAiDecisionLog(&log_);
  StartChapter(controller);
  PlayTurns(1);
  ASSERT_FALSE(HasFatalFailure());
  const std::string log = log_ + FinalState();

  ASSERT_NO_FATAL_FAILURE(ExpectMatchesGolden("mapplay", "ai_e2e.log", log));

  // The resume: the game starts afresh (as after a reset: the ROM and the
  // save memory stay) on the save memory as the save after turn 2's second
  // enemy left it, and plays the player's turns that followed.
  ASSERT_FALSE(savedAfterSecondEnemy_.empty()) << "turn 2's enemies saved fewer than twice";
  const std::string firstRun = log_;
  StopAiDecisionLog();
  ResetGameState();
  std::memcpy(ConsoleAddress<uint8_t>(kSaveRamBase), savedAfterSecondEnemy_.data(),
              savedAfterSecondEnemy_.size());
  BootMapPlayGame();
  ASSERT_TRUE(IsSuspendSaveValid(kSuspendEntry));
  LoadSuspendedGame(kSuspendEntry);
  ASSERT_EQ(gPlayState.turn, 2);
  ASSERT_EQ(gPlayState.phase, kSideEnemy);
  // The enemies that had decided before the save decide no more; the
  // resumed run goes on from the next one.
  size_t decided = 0;
  for (int id = kSideEnemy + 1; id < 0xC0; ++id) {
    const MapUnit* unit = UnitBySlot(id);
    if (unit && unit->character && (unit->state & kDecidedThisPhase)) ++decided;
  }
  const size_t resumeLine = FindLine(firstRun, "turn 2 phase 128 ") + decided;
  ASSERT_NE(FindLine(firstRun, "turn 2 phase 128 "), std::string::npos);
  controller = ProcSpawn(kControllerScript, 1);
  recorder_.Clear();
  seenEntries_ = 0;
  keepSaves_ = false;
  recorder_.Start();
  log_.clear();
  StartAiDecisionLog(&log_);
  ResumeChapterFromSuspend(controller);
  PlayTurns(3);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(log_ + FinalState(), LinesFrom(log, resumeLine));
}

}  // namespace
