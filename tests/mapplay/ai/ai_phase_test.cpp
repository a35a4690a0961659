// The computer players' phase on a small synthetic map: the order keys and
// the acting order, the decision loop's frames and saves, the stage loop
// and the chapters' AI flags.
#include "mapplay/ai/ai_phase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "events/event_triggers.h"
#include "rules/action_data.h"
#include "rules/active_unit.h"
#include "rules/items.h"
#include "rules/map_grids.h"
#include "rules/save/save_memory.h"
#include "rules/save/suspend_save.h"
#include "rules/unit_table.h"
#include "tests/harness/ai_decision.h"
#include "tests/harness/map/map_fixture.h"
#include "tests/harness/map_play_keys.h"
#include "tests/harness/save/faulty_save_ram.h"

namespace {

constexpr int kChapter = 5;
constexpr int kAiPhaseSword = 1;      // range 1
constexpr int kAiPhaseBow = 2;        // range 2
constexpr int kAiPhaseStaff = 3;      // a staff anyone may use
constexpr int kLockedAxe = 4;         // rank above anyone's
constexpr int kAiPhaseVulnerary = 5;  // neither weapon nor staff
constexpr int kAiPhaseSideEnemy = 0x80;
// Written to the suspend point before a step so that any other value afterwards proves a save ran;
// the saves tested here leave 2 or 3.
constexpr uint8_t kNoSave = 0xEE;
// Bounds the loop test, so a perform that never ends fails the trail size check instead of
// hanging.
constexpr int kPerformFrameLimit = 2000;

// Order keys are compared as unsigned 32-bit values, so a negative key sorts behind the ordinary
// ones: 6 - 149 = -143 becomes 4294967153.
constexpr uint32_t Wrapped(int key) { return static_cast<uint32_t>(key); }

class AiPhaseTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    ClassSheet plain = Class(1);
    plain.movement = 5;
    rom_.PutClass(1, plain);
    ClassSheet late = Class(2);
    late.movement = 6;
    late.abilities = 0x10;
    rom_.PutClass(2, late);
    for (int character = 1; character <= 12; ++character)
      rom_.PutCharacter(character, Character(character, 1));
    ItemSheet sword = Item(kAiPhaseSword, kItemWeapon, 0, 40, 1);
    // The range byte keeps the nearest reach in its high four bits and the farthest in its low
    // four: 0x11 is adjacent only, 0x22 exactly two tiles, 0x12 one to two.
    sword.range = 0x11;
    rom_.PutItem(kAiPhaseSword, sword);
    ItemSheet bow = Item(kAiPhaseBow, kItemWeapon, 4, 40, 1);
    bow.range = 0x22;
    rom_.PutItem(kAiPhaseBow, bow);
    ItemSheet staff = Item(kAiPhaseStaff, kItemStaff, 5, 20, 1);
    staff.range = 0x11;
    rom_.PutItem(kAiPhaseStaff, staff);
    ItemSheet axe = Item(kLockedAxe, kItemWeapon, 2, 40, 1);
    axe.range = 0x12;
    // With range 0x12 the axe would count as a two-tile weapon if rank were ignored, so the key
    // test can see the rank check.
    axe.requiredRank = 200;
    rom_.PutItem(kLockedAxe, axe);
    rom_.PutItem(kAiPhaseVulnerary, Item(kAiPhaseVulnerary, 0, 9, 3, 1));
    MapPlan plan;
    plan.eventData.assign(kChapterEventDataBytes, 0);
    AddChapterMap(kChapter, plan);
    ProcSystemInit();
    LoadMap(kChapter);
    FaultySaveRam::Install();
    InitSaveRamFirstTime();
    gPlayState.phase = kAiPhaseSideEnemy;
    gAiDecisionObserver = nullptr;
  }

  // The observer is a global that outlives the test, and NoteDecision writes through a pointer to
  // a test's local vector. Detaching it here also covers a test that an ASSERT ends early.
  void TearDown() override {
    gAiDecisionObserver = nullptr;
    MapTest::TearDown();
  }

  // Fills any slot, not just enemy ones: tests pass 0x05, 0x33 and 0x45 too. Wiping first keeps
  // items, status and flags of an earlier table case from leaking into the next.
  static MapUnit* Enemy(int id, int character, int x, int y) {
    MapUnit* unit = UnitBySlot(id);
    WipeUnitRecord(unit);
    unit->character = CharacterSheetOf(character);
    unit->unitClass = ClassSheetOf(1);
    unit->x = static_cast<uint8_t>(x);
    unit->y = static_cast<uint8_t>(y);
    unit->maxHp = unit->hp = 20;
    return unit;
  }

  static void RunFrame() { ProcRunTree(gProcTreeRoots[3]); }

  // The order is a zero-terminated id list, so this reads up to the first 0.
  static std::vector<int> OrderedIds() {
    std::vector<int> ids;
    for (int i = 0; gAiUnitOrder.ids[i]; ++i) ids.push_back(gAiUnitOrder.ids[i]);
    return ids;
  }
};

// Below the two acts-last abilities (movement - 149) and the retreat flag (movement alone), a key
// is movement + 256 * leader + a weapon part. The part is 60 for ability 4, 87 for a unit that
// leads itself, has ability 0x2000 or has nothing usable, 72 with a staff, 40 with a two-tile
// weapon, 20 with a one-tile weapon. Leading itself as character 7 gives 5 + 1792 + 87 = 1884.
TEST_F(AiPhaseTest, OrderKeyFollowsAbilitiesLeaderAndWeapons) {
  struct Case {
    const char* name;
    int unitClass;
    uint32_t characterAbilities;
    int retreating;
    int leader;  // character number of the leader byte
    std::vector<int> items;
    uint32_t key;
  };
  // Several rows set two conditions at once to pin which check wins. The ability 0x2000 row
  // carries a staff yet expects 87, not 72, so that ability is tested before the items.
  const Case cases[] = {
      {"acts last by class ability 0x10, even retreating", 2, 0, 1, 3, {kAiPhaseSword}, Wrapped(6 - 149)},
      {"acts last by character ability 0x20", 1, 0x20, 0, 0, {}, Wrapped(5 - 149)},
      {"retreating: movement alone", 1, 0, 1, 3, {kAiPhaseStaff}, 5},
      {"ability 4 before the leader's own check", 1, 0x4, 0, 7, {kAiPhaseSword}, 5 + 256 * 7 + 60},
      {"leads itself", 1, 0, 0, 7, {kAiPhaseSword}, 5 + 256 * 7 + 87},
      {"ability 0x2000", 1, 0x2000, 0, 2, {kAiPhaseStaff}, 5 + 256 * 2 + 87},
      {"staff after a sword still counts first", 1, 0, 0, 0, {kAiPhaseSword, kAiPhaseStaff}, 5 + 72},
      {"a bow reaches two tiles", 1, 0, 0, 0, {kAiPhaseSword, kAiPhaseBow}, 5 + 40},
      {"a sword only", 1, 0, 0, 0, {kAiPhaseVulnerary, kAiPhaseSword}, 5 + 20},
      {"a weapon out of rank does not count", 1, 0, 0, 0, {kLockedAxe}, 5 + 87},
      {"empty first slot hides the rest", 1, 0, 0, 0, {0, kAiPhaseBow}, 5 + 87},
      {"no items", 1, 0, 0, 0, {}, 5 + 87},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Abilities sit in the character sheet, so character 7 is rewritten and installed for each
    // case before Enemy looks the sheet up.
    CharacterSheet sheet = Character(7, 1);
    sheet.abilities = c.characterAbilities;
    rom_.PutCharacter(7, sheet);
    rom_.Install();
    MapUnit* unit = Enemy(0x81, 7, 1, 1);
    unit->unitClass = ClassSheetOf(c.unitClass);
    unit->aiFlags = static_cast<uint8_t>(c.retreating);
    // The last support slot holds the leader's character number. The unit is character 7, so a 7
    // here means it leads itself.
    unit->supports[kSupportSlots - 1] = static_cast<uint8_t>(c.leader);
    for (size_t slot = 0; slot < c.items.size(); ++slot)
      unit->items[slot] = static_cast<uint16_t>(c.items[slot]);
    EXPECT_EQ(AiOrderKey(unit), c.key);
  }
}

// Unit 0x82 has the wrapped key and must come last; a signed comparison would put it first. Equal
// keys keep slot order, which is why 0x81 stays ahead of 0x84.
TEST_F(AiPhaseTest, OrderSortsUnsignedKeysStablyAndSkipsUnitsThatCannotAct) {
  Enemy(0x81, 1, 1, 1)->items[0] = kAiPhaseSword;     // 25
  Enemy(0x82, 2, 2, 1)->unitClass = ClassSheetOf(2);  // acts last
  Enemy(0x83, 3, 3, 1);                               // 92
  Enemy(0x84, 4, 4, 1)->items[0] = kAiPhaseSword;     // 25, after 0x81
  Enemy(0x85, 5, 5, 1)->state = kUnitDead;
  Enemy(0x86, 6, 6, 1)->status = 2;
  Enemy(0x87, 7, 7, 1)->status = 4;              // berserk
  Enemy(0x88, 8, 8, 1)->items[0] = kAiPhaseBow;  // 45
  Enemy(0x89, 9, 9, 1)->state = 0x400;           // decided already
  Enemy(0x8A, 10, 10, 1)->state = kUnitHidden;
  Enemy(0x8B, 11, 11, 1)->moveBonus = -6;  // key 86: a negative movement adds in
  Enemy(0x33, 12, 12, 1);                  // a player unit
  ASSERT_TRUE(BuildAiUnitOrder(false));
  EXPECT_EQ(OrderedIds(), (std::vector<int>{0x81, 0x84, 0x88, 0x8B, 0x83, 0x82}));
  // The same units with the flag set yield only the berserk one, so a unit is in one of the two
  // lists, not both.
  ASSERT_TRUE(BuildAiUnitOrder(true));
  EXPECT_EQ(OrderedIds(), (std::vector<int>{0x87}));
  // No unit stands in the 0x40 slots, so the build reports false and must also clear the list left
  // by the previous call.
  gPlayState.phase = 0x40;
  EXPECT_FALSE(BuildAiUnitOrder(false));
  EXPECT_EQ(gAiUnitOrder.ids[0], 0);
}

TEST_F(AiPhaseTest, OrderWalksOnlyTheFactionsSlotCount) {
  struct Case {
    const char* name;
    int phase;
    int lastId;  // the last slot the phase looks at
  };
  const Case cases[] = {
      {"enemy: 50 slots", 0x80, 0x80 + 50},
      {"other army: 20 slots", 0x40, 0x40 + 20},
      {"player (berserk): 62 slots", 0x00, 62},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WipeAllUnitRecords();
    gPlayState.phase = static_cast<uint8_t>(c.phase);
    Enemy(c.lastId, 1, 1, 1)->status = 4;
    // A second berserk unit just past the limit would appear in the list if the walk went one slot
    // too far. Where UnitBySlot gives null there is no such slot to fill.
    if (UnitBySlot(c.lastId + 1)) Enemy(c.lastId + 1, 2, 2, 1)->status = 4;
    ASSERT_TRUE(BuildAiUnitOrder(true));
    EXPECT_EQ(OrderedIds(), (std::vector<int>{c.lastId}));
  }
}

// Decisions the loop test hands out, by unit id.
struct PlannedDecision {
  int id;
  int kind;  // -1: none
  int x, y;
  int killId;  // a unit this decision leaves dead
};
// The decision routine takes no arguments, so its plan and the trail reach it through these
// globals, which point at locals of the running test.
const PlannedDecision* gPlans = nullptr;
int gPlanCount = 0;
std::vector<std::string>* gTrail = nullptr;
int gFrame = 0;

// Plays the row whose id matches the unit now deciding; kind -1 records nothing. A killId marks
// its victim dead while the loop is under way, after the order list was built, so the loop must
// recheck each unit on its turn.
void PlannedRoutine() {
  for (int i = 0; i < gPlanCount; ++i) {
    const PlannedDecision& plan = gPlans[i];
    if (plan.id != gAiCurrentUnitId) continue;
    if (plan.kind >= 0) RecordAiDecision(plan.x, plan.y, plan.kind, 0, 0, 0, 0);
    if (plan.killId) UnitBySlot(plan.killId)->state |= kUnitDead;
  }
}

void NoteDecision(const MapUnit* unit, const AiDecision& decision, const AiStageTrail&) {
  gTrail->push_back("frame " + std::to_string(gFrame) + " unit " + std::to_string(unit->id) +
                    (decision.decided ? " decided" : " none"));
}

// Unit 129 moves to the tile it already stands on, so nothing is performed and 130 decides in the
// same frame. Unit 130 really moves, so the loop waits for its perform before going on.
TEST_F(AiPhaseTest, LoopChainsUnitsThatDoNothingAndSavesAfterEachPerformedUnit) {
  const PlannedDecision plans[] = {
      {0x81, kAiDecisionMove, 1, 1, 0},  // stays on its own tile
      {0x82, kAiDecisionMove, 4, 4, 0x83},
      {0x83, kAiDecisionAttack, 5, 5, 0},  // dead before its turn
      {0x84, -1, 0, 0, 0},
      {0x85, kAiDecisionAttack, 6, 6, 0},
  };
  // Every unit has the same sword and so the same key, which keeps the acting order equal to the
  // id order that the trail expects.
  for (int id = 0x81; id <= 0x85; ++id) Enemy(id, id - 0x80, id - 0x80, 1)->items[0] = kAiPhaseSword;
  gPlans = plans;
  gPlanCount = 5;
  std::vector<std::string> trail;
  gTrail = &trail;
  gAiDecisionObserver = NoteDecision;
  ASSERT_TRUE(BuildAiUnitOrder(false));
  gAiDecisionRoutine = PlannedRoutine;
  gFrame = 0;
  gActionData.suspendPoint = kNoSave;
  // Spawning runs the script up to its first wait, which is why the first two decisions carry
  // frame 0.
  ProcSpawn(kAiDecideScript, ProcTree(3));
  // Each performed unit plays out over many frames, with every tree
  // stepped as the main loop steps them.
  for (gFrame = 1; gFrame <= kPerformFrameLimit && ProcFindByScript(kAiDecideScript); ++gFrame) {
    // Reset on each frame, because both saves leave the same value 2 and the second would
    // otherwise go unnoticed.
    gActionData.suspendPoint = kNoSave;
    RunMapPlayFrame(0);
    if (gActionData.suspendPoint != kNoSave)
      trail.push_back("frame " + std::to_string(gFrame) + " save " +
                      std::to_string(gActionData.suspendPoint));
  }
  // Unit 130's perform ends; the frame after it saves, skips the dead unit
  // and decides the next two; unit 133's perform saves once it has ended.
  ASSERT_EQ(trail.size(), 6u) << ::testing::PrintToString(trail);
  // Skips the six characters of the word and its space; stoi then stops at the next space, so a
  // line starting with frame 57 gives 57.
  const auto frameOf = [](const std::string& line) { return std::stoi(line.substr(6)); };
  // The length of a perform is not fixed here, so the two frame numbers are read from the trail
  // and only their order and spacing are checked.
  const int resumed = frameOf(trail[2]);
  const int last = frameOf(trail[5]);
  EXPECT_GT(resumed, 1);
  EXPECT_GT(last, resumed + 1);
  const std::string at = "frame " + std::to_string(resumed);
  EXPECT_EQ(trail, (std::vector<std::string>{
                       "frame 0 unit 129 decided",
                       "frame 0 unit 130 decided",
                       at + " unit 132 none",
                       at + " unit 133 decided",
                       at + " save 2",
                       "frame " + std::to_string(last) + " save 2",
                   }));
  EXPECT_FALSE(ProcFindByScript(kAiDecideScript));
  EXPECT_TRUE(IsSuspendSaveValid(3));
  for (int id = 0x81; id <= 0x85; ++id) {
    SCOPED_TRACE(id);
    // Bit 0x400 marks a unit as having had its turn. Unit 0x84 gets it although it decided
    // nothing; 0x83 was skipped as dead and stays unmarked.
    EXPECT_EQ((UnitBySlot(id)->state & 0x400) != 0, id != 0x83);
  }
  // The vector it points to is about to go out of scope.
  gTrail = nullptr;
}

TEST_F(AiPhaseTest, SavePointFollowsTheActingSide) {
  struct Case {
    const char* name;
    int id;
    int point;
  };
  const Case cases[] = {
      {"a player unit (berserk)", 0x05, 3}, {"an enemy", 0x85, 2}, {"an other-army unit", 0x45, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The phase stays on the enemy side for all cases, so the point can only come from the active
    // unit's id.
    SetActiveUnitPointer(Enemy(c.id, 1, 2, 2));
    gActionData.suspendPoint = kNoSave;
    SaveAfterAiAction(nullptr);
    EXPECT_EQ(gActionData.suspendPoint, c.point);
    EXPECT_TRUE(IsSuspendSaveValid(3));
  }
}

TEST_F(AiPhaseTest, EmptyFactionEndsTheOrderAFrameAfterItStarts) {
  Enemy(0x81, 1, 1, 1)->state = kUnitDead;
  Proc* phase = ProcSpawn(kComputerPhaseScript, ProcTree(3));
  ASSERT_NE(phase, nullptr);
  EXPECT_EQ(gAiPhase.phaseFlags, kAiPhaseRunning);
  EXPECT_TRUE(ProcFindByScript(kAiOrderScript));
  // The frame after AiOrderUnits finds nobody, EndAiOrder stops the order's
  // routine; the stopped script then runs out at its next step.
  std::vector<int> orderLive;
  std::vector<int> orderSteps;
  for (int frame = 0; frame < 4; ++frame) {
    RunFrame();
    EXPECT_FALSE(ProcFindByScript(kAiDecideScript));
    orderLive.push_back(ProcFindByScript(kAiOrderScript) != nullptr);
    orderSteps.push_back(gAiPhase.orderStep);
  }
  // Step 1 comes from the first frame and step 2 from the next; after that the order is gone and
  // the step stays where it was.
  EXPECT_EQ(orderSteps, (std::vector<int>{1, 2, 2, 2}));
  EXPECT_EQ(orderLive, (std::vector<int>{1, 1, 0, 0}));
  EXPECT_FALSE(ProcFindByScript(kComputerPhaseScript));
  EXPECT_EQ(gAiPhase.phaseFlags, 0);
}

TEST_F(AiPhaseTest, PhaseStartSetsTheSharedState) {
  struct Case {
    const char* name;
    const ProcCommand* script;
    int chapter;
    uint8_t flags;
    uint32_t chapterFlags;
    int orderStep;  // the berserk phase keeps it
  };
  const Case cases[] = {
      {"enemy phase, chapter 9", kComputerPhaseScript, 9, kAiPhaseRunning, 6, 0},
      {"enemy phase, chapter 70 past the table", kComputerPhaseScript, 70, kAiPhaseRunning, 7, 0},
      {"berserk phase, chapter 23", kBerserkPhaseScript, 23, kAiBerserkPhase, 3, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    gPlayState.chapter = static_cast<uint8_t>(c.chapter);
    // Deliberately unlike the starting values, so each reset shows: the limit goes from 3 to 255
    // and the result bytes from 0x5A to 0, while the step either returns to 0 or is left at 9.
    gAiPhase.orderStep = 9;
    gAiPhase.entryThreatLimit = 3;
    for (uint8_t& byte : gAiPhase.result) byte = 0x5A;
    ProcSpawn(c.script, ProcTree(3));
    EXPECT_EQ(gAiPhase.phaseFlags, c.flags);
    EXPECT_EQ(gAiPhase.chapterAiFlags, c.chapterFlags);
    EXPECT_EQ(gAiPhase.orderStep, c.orderStep);
    EXPECT_EQ(gAiPhase.entryThreatLimit, 255);
    for (uint8_t byte : gAiPhase.result) EXPECT_EQ(byte, 0);
  }
}

// Checks every number from 0 to 80, so the run goes past the end of the table, where the default 7
// applies as it does to unlisted chapters.
TEST_F(AiPhaseTest, ChapterFlagsTable) {
  const int twos[] = {3, 14, 16, 21, 27, 29, 34};
  for (int chapter = 0; chapter <= 80; ++chapter) {
    SCOPED_TRACE(chapter);
    uint32_t expected = 7;
    for (int two : twos)
      if (chapter == two) expected = 2;
    if (chapter == 9) expected = 6;
    if (chapter == 23) expected = 3;
    EXPECT_EQ(ChapterAiFlagsOf(chapter), expected);
  }
}

// Stage handlers for the stage loop test, steered by a script of the
// StageIndex values each call leaves and whether it records.
struct StageStep {
  int setIndex;  // -1: leave it
  bool record;
};
const StageStep* gStageSteps = nullptr;
int gStageStepCount = 0;
int gStageCalls = 0;

// All four stages share this handler, so a step is picked by call count, not by stage number.
// Calls beyond the script do nothing, which lets the loop run on to its end.
void ScriptedStage() {
  if (gStageCalls < gStageStepCount) {
    const StageStep& step = gStageSteps[gStageCalls];
    if (step.setIndex >= 0) gAiPhase.stageIndex = static_cast<uint8_t>(step.setIndex);
    if (step.record) RecordAiDecision(3, 3, kAiDecisionMove, 0, 0, 0, 0);
  }
  ++gStageCalls;
}

// In the last case the third call, stage 2, sets the index to 0 and the next stage run is 0, not
// 1. The loop therefore must not advance the index after a handler returns.
TEST_F(AiPhaseTest, StageLoopStopsAtFourOrADecisionAndRestartsFromZero) {
  struct Case {
    const char* name;
    std::vector<StageStep> steps;
    std::vector<int> trail;
  };
  const Case cases[] = {
      {"all four when nothing is recorded", {}, {0, 1, 2, 3}},
      {"a record stops the loop", {{-1, false}, {-1, true}}, {0, 1}},
      {"StageIndex 4 stops at once", {{4, false}}, {0}},
      {"StageIndex 0 runs every stage again", {{-1, false}, {-1, false}, {0, false}}, {0, 1, 2, 0, 1, 2, 3}},
  };
  const AiStageFn stages[kAiNoFurtherStage] = {ScriptedStage, ScriptedStage, ScriptedStage, ScriptedStage};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gStageSteps = c.steps.data();
    gStageStepCount = static_cast<int>(c.steps.size());
    gStageCalls = 0;
    // A decision left from the previous case would stop the loop early, and old trail entries
    // would mix with the new ones.
    ClearAiDecision();
    gAiStageTrail.count = 0;
    gAiPhase.stageIndex = 0;
    RunAiStages(stages);
    EXPECT_EQ(std::vector<int>(gAiStageTrail.stages, gAiStageTrail.stages + gAiStageTrail.count), c.trail);
  }
}

}  // namespace

namespace {

TEST_F(AiPhaseTest, DecidingOneUnitNowRunsTheLoopsStepsAndLogs) {
  std::string log;
  StartAiDecisionLog(&log);
  gPlayState.turn = 2;
  MapUnit* unit = Enemy(0x81, 1, 3, 2);
  // The field starting at bit 3 selects the weight row, so 5 << 3 gives row 5; bit 0x2000 becomes
  // the stay-in-place phase flag.
  unit->aiWord = 0x2000 | (5 << 3);
  Enemy(0x82, 2, 4, 2)->state = kUnitDead;
  const AiDecisionOutcome outcome = DecideUnitNow(0x81);
  EXPECT_TRUE(outcome.ran);
  EXPECT_EQ(outcome.stages, (std::vector<int>{0, 1, 2, 3}));  // no stage records yet
  EXPECT_FALSE(outcome.decision.decided);
  EXPECT_EQ(ActiveUnit(), unit);
  EXPECT_EQ(gAiCurrentUnitId, 0x81);
  EXPECT_EQ(gAiPhase.weightRow, 5);
  EXPECT_TRUE(gAiPhase.phaseFlags & kAiStayInPlace);
  EXPECT_TRUE(unit->state & 0x400);
  // Runs while the log is still open, so the single line expected below also shows that a refused
  // unit logs nothing.
  EXPECT_FALSE(DecideUnitNow(0x82).ran);
  StopAiDecisionLog();
  EXPECT_EQ(log, "turn 2 phase 128 unit 129 stages 0,1,2,3 none\n");
  AiDecision attack{};
  attack.kind = kAiDecisionAttack;
  attack.x = 4;
  attack.y = 5;
  attack.target = 3;
  attack.slot = 255;
  attack.decided = 1;
  // Turn and phase come from the play state set above, 0x80 printing as 128; the tile is 0,0
  // because the decision was zeroed first.
  EXPECT_EQ(FormatAiDecision(0x81, attack, {1}),
            "turn 2 phase 128 unit 129 stages 1 kind 1 to 4,5 target 3 slot 255 tile 0,0");
}

TEST_F(AiPhaseTest, SeekRandomPercentMakesTheNextRollThatPercent) {
  for (int percent : {0, 1, 50, 80, 81, 99}) {
    SCOPED_TRACE(percent);
    RandomState state;
    ASSERT_TRUE(SeekRandomPercent(percent, &state));
    EXPECT_EQ(RandomPercent(), percent);
    // The saved state is the one found by the search, taken before the roll, so restoring it
    // repeats the same percentage.
    RestoreRandomState(&state);
    EXPECT_EQ(RandomPercent(), percent);
  }
}

}  // namespace
