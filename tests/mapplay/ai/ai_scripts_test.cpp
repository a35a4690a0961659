/*
 * Checks the interpreter that steps a unit through its action script and its movement script, one
 * entry at a time, and the script tables of the game. Most of the interpreter's state is global:
 * the tables in use, the current unit and entry, the phase with its result bytes, and the
 * decision; the position in each script is kept on the unit. A test builds a map, often swaps in
 * short scripts of its own, runs one step or a whole stage, and then reads position, stage index,
 * step value and decision. The planner records a move or an attack only once the decider is the
 * active unit, so tests that expect a decision set that pointer first. The last two tests need no
 * map and read the shipped tables directly.
 */
#include "mapplay/ai/ai_scripts.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "data/ai_script_data.h"
#include "engine/core/random.h"
#include "mapplay/ai/ai_phase.h"
#include "mapplay/ai/ai_script_routines.h"
#include "rules/active_unit.h"
#include "rules/items.h"
#include "rules/traps.h"
#include "rules/unit_table.h"
#include "tests/harness/map/ascii_chapter.h"

namespace {

constexpr int kAiScriptsDecider = 0x81;
constexpr int kAiScriptsPartner = 1;
constexpr int kAiScriptsSword = 1;    // range 1
constexpr int kTalkCharacter = 2;     // the partner's character in the talk cases
constexpr int kSparedCharacter = 13;  // listed by action script 7
constexpr int kOtherCharacter = 3;
constexpr int kSpareScript = 7;    // attack, sparing character 13
// The list is of 16-bit numbers, so it can hold 256, which matches no character and so spares
// nobody.
constexpr int kNobodyScript = 19;  // attack with the list {256}

// Builds an entry without a pointer. The default of 255 in b stands for no limit or, in a change
// of scripts, for keeping the movement script. Entries that need a list, a result byte or a
// routine are written out in full where they are used.
AiScriptEntry ScriptOp(uint8_t opcode, uint8_t a = 0, uint8_t b = 255, uint8_t c = 0, uint32_t value = 0) {
  return {opcode, a, b, c, value, {nullptr}, nullptr};
}

// Fixture with one decider and one partner on the other side. It keeps the scripts of a test alive
// as members, because the interpreter's global tables only point at them.
class AiScriptsTest : public AsciiChapterTest {
 protected:
  void SetUp() override {
    AsciiChapterTest::SetUp();
    for (int c : {kTalkCharacter, kOtherCharacter, kSparedCharacter})
      rom_.PutCharacter(c, Character(c, kFootClass));
    // Units of these two classes are placed on maps below, so they get a sheet with a move of 5
    // and foot costs like an ordinary walker.
    for (int klass : {kObjectClassA, kObjectClassB}) PutWalkingClass(klass, 5, FootCosts());
    ItemSheet sword = Item(kAiScriptsSword, kItemWeapon, 0, 40, 0);
    sword.range = 0x11;
    sword.might = 5;
    sword.hit = 80;
    rom_.PutItem(kAiScriptsSword, sword);
    // Taken before a test can replace the tables, so that TearDown has the shipped ones to put
    // back.
    saved_ = gAiScriptTables;
    Build({"a.....", "......", "......", ".....b"}, {{'a', kAiScriptsDecider}, {'b', kAiScriptsPartner}});
  }

  // A chapter of its own with nothing recorded; the decider is not yet the
  // active unit, so the move planner records nothing until a test says so.
  void Build(const std::vector<std::string>& rows, const std::vector<AsciiUnit>& units) {
    BuildChapter(rows, units);
    for (const AsciiUnit& u : units) {
      MapUnit* unit = UnitBySlot(u.id);
      unit->power = unit->skill = unit->speed = 5;
    }
    FillMapGrid(gBattleMapGrids.AuxMap, 0);
    gAiPhase = {};
    gAiPhase.stageIndex = 1;
    ClearAiDecision();
    // Faults are gathered per unit and stay until cleared, so each new chapter has to start with
    // an empty log.
    ClearAiScriptFaultLog();
    gAiCurrentUnitId = kAiScriptsDecider;
  }
  void TearDown() override {
    // UseScripts leaves the global tables pointing into this fixture, which is destroyed after the
    // test. Without this line the next test would read freed entries.
    gAiScriptTables = saved_;
    AsciiChapterTest::TearDown();
  }

  static MapUnit* Decider() { return UnitBySlot(kAiScriptsDecider); }

  // Runs the interpreter over the test's own scripts: action script 0 and
  // movement script 0.
  void UseScripts(const std::vector<AiScriptEntry>& action, const std::vector<AiScriptEntry>& movement) {
    // Callers pass temporary lists, so the entries are copied into members first. The pointers
    // below are taken after the copy, since assigning to a vector may move its storage.
    action_ = action;
    movement_ = movement;
    scripts_[0] = {action_.data(), static_cast<uint8_t>(action_.size())};
    scripts_[1] = {movement_.data(), static_cast<uint8_t>(movement_.size())};
    // Both counts are 1, so index 0 is the only valid script while these tables are in use.
    gAiScriptTables = {&scripts_[0], &scripts_[1], 1, 1};
  }

  // The next RandomPercent draws `percent`.
  static void NextPercentIs(int percent) {
    // Tries generator states until one gives the wanted percentage. The first word repeats after
    // 65536 steps, but the second, taken from the higher bits, has moved on by then, so the states
    // keep differing.
    for (int i = 0; i < 1 << 20; ++i) {
      const RandomState state = {static_cast<uint16_t>(i), static_cast<uint16_t>(i >> 8), 0x5678};
      RestoreRandomState(&state);
      if (RandomPercent() == percent) {
        // The trial draw has already advanced the generator. Restoring the same state makes the
        // next draw, the one in the interpreter, repeat it.
        RestoreRandomState(&state);
        return;
      }
    }
    // This ends only the helper and marks the test as failed; the calling test still runs on.
    FAIL() << "no state draws " << percent;
  }

  std::vector<AiScriptEntry> action_;
  std::vector<AiScriptEntry> movement_;
  AiScript scripts_[2] = {};
  AiScriptTables saved_ = {};
};

// Runs a single entry and compares where the script stands afterwards. A stage index of 1 is
// unchanged, 4 ends the stages and 0 runs them again from the start. In these rows a step of 0
// goes with entries the script merely passes, such as jumps and labels, and 1 with entries that
// finish the stage.
TEST_F(AiScriptsTest, OneStepOfEachEntryMovesThePositionAndStages) {
  struct Case {
    const char* name;
    std::vector<AiScriptEntry> script;
    int movement;  // 1: the entry runs as the movement script
    int position;
    int percent;  // -1: no draw set up
    int wantPosition;
    int wantStage;
    int wantStep;
    int wantAction = 0;  // scripts afterwards
    int wantMovement = 0;
    int wantFaults = 0;
  };
  // A chance passes when the draw is not above it, so 80 passes at 80 and fails at 81; the
  // position advances in both cases. A jump lands behind its label: label 2 is entry 2, so the
  // position becomes 3. Label 0 is the start of the script and needs no label entry.
  const std::vector<Case> cases = {
      {"chance 80 at 80 passes", {ScriptOp(kAiOpAttack, 80), ScriptOp(kAiOpJump)}, 0, 0, 80, 1, 1, 1},
      {"chance 80 at 81 ends the stages",
       {ScriptOp(kAiOpAttack, 80), ScriptOp(kAiOpJump)},
       0,
       0,
       81,
       1,
       4,
       1},
      {"in place at 81 ends the stages",
       {ScriptOp(kAiOpAttackInPlace, 80), ScriptOp(kAiOpJump)},
       0,
       0,
       81,
       1,
       4,
       1},
      {"change 255 255 keeps, advances, reruns", {ScriptOp(kAiOpChangeScripts, 255, 255)}, 0, 0, -1, 1, 0, 1},
      {"change of the other script advances",
       {ScriptOp(kAiOpChangeScripts, 255, 0), ScriptOp(6)},
       0,
       0,
       -1,
       1,
       0,
       1},
      {"opcode 29 attacks in place of it", {ScriptOp(29), ScriptOp(kAiOpJump)}, 0, 0, 99, 0, 1, 1},
      {"opcode 29 of a movement script", {ScriptOp(6), ScriptOp(29)}, 1, 1, -1, 1, 1, 1},
      {"jump to label 2",
       {ScriptOp(kAiOpJump, 0, 255, 2), ScriptOp(kAiOpLabel, 0, 255, 1), ScriptOp(kAiOpLabel, 0, 255, 2)},
       0,
       0,
       -1,
       3,
       1,
       0},
      {"jump to label 0", {ScriptOp(6), ScriptOp(kAiOpJump)}, 0, 1, -1, 0, 1, 0},
      {"a label stepped onto steps on",
       {ScriptOp(kAiOpLabel, 0, 255, 1), ScriptOp(6)},
       0,
       0,
       -1,
       1,
       1,
       0,
       0,
       0,
       kAiFaultLabelStepped},
      {"a missing label runs the default from 0",
       {ScriptOp(6), ScriptOp(kAiOpJump, 0, 255, 7)},
       1,
       1,
       -1,
       0,
       1,
       1,
       0,
       0,
       kAiFaultMissingLabel},
      {"a position past the end runs the default",
       {ScriptOp(6), ScriptOp(kAiOpJump)},
       0,
       9,
       50,
       0,
       1,
       1,
       0,
       0,
       kAiFaultPastEnd},
      {"opcode 27 steps on", {ScriptOp(kAiOpNothing), ScriptOp(6)}, 0, 0, -1, 1, 1, 0},
      {"wait ends the stage", {ScriptOp(kAiOpWait), ScriptOp(6)}, 0, 0, -1, 1, 1, 1},
      {"move to a tile not reached stays", {ScriptOp(kAiOpMoveToTile, 3, 255, 2)}, 1, 0, -1, 0, 1, 1},
      {"raid without a raid tile steps on", {ScriptOp(kAiOpRaid), ScriptOp(6)}, 1, 0, -1, 1, 1, 0},
      {"object attack without an object tile", {ScriptOp(kAiOpObjectAttack), ScriptOp(6)}, 1, 0, -1, 1, 1, 0},
      {"terrain list without such a tile",
       {ScriptOp(kAiOpTerrainInEntry, 0, 255, 63), ScriptOp(6)},
       1,
       0,
       -1,
       1,
       1,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.movement) {
      UseScripts({ScriptOp(6)}, c.script);
    } else {
      UseScripts(c.script, {ScriptOp(6)});
    }
    // All cases share the map from SetUp, so scripts, positions, stage and fault log are put back
    // by hand before each step.
    MapUnit* unit = Decider();
    unit->ai1Script = unit->ai2Script = 0;
    unit->ai1Position = unit->ai2Position = 0;
    (c.movement ? unit->ai2Position : unit->ai1Position) = static_cast<uint8_t>(c.position);
    gAiPhase.stageIndex = 1;
    ClearAiScriptFaultLog();
    // Set up last, right before the step, so that no other draw can use up the prepared one.
    if (c.percent >= 0) NextPercentIs(c.percent);
    const int step = c.movement ? AiRunMovementScript() : AiRunActionScript();
    EXPECT_EQ(c.movement ? unit->ai2Position : unit->ai1Position, c.wantPosition);
    EXPECT_EQ(gAiPhase.stageIndex, c.wantStage);
    EXPECT_EQ(step, c.wantStep);
    EXPECT_EQ(unit->ai1Script, c.wantAction);
    EXPECT_EQ(unit->ai2Script, c.wantMovement);
    // Compared with the exact value, so a row without an expected fault also proves that nothing
    // was logged.
    EXPECT_EQ(AiScriptFaultsLogged(kAiScriptsDecider), c.wantFaults);
  }
}

// Naming a script restarts it even when it is the one already running: both positions go from 1 to
// 0. The movement script is reset too, although the action script made the change. The stage index
// of 0 makes the new scripts run in the same turn.
TEST_F(AiScriptsTest, ChangeSetsBothScriptsAtTheirStart) {
  UseScripts({ScriptOp(6), ScriptOp(kAiOpChangeScripts, 0, 0)}, {ScriptOp(6), ScriptOp(6)});
  MapUnit* unit = Decider();
  unit->ai1Position = 1;
  unit->ai2Position = 1;
  AiRunActionScript();
  EXPECT_EQ(unit->ai1Position, 0);
  EXPECT_EQ(unit->ai2Position, 0);
  EXPECT_EQ(gAiPhase.stageIndex, 0);
}

// The result byte is the left side and the entry's value, 5, the right side. Kinds 0 to 5 are
// greater, greater or equal, equal, less or equal, less, and not equal. Kind 6 jumps neither at 5
// nor at 6, so an unknown kind simply steps on.
TEST_F(AiScriptsTest, CompareKindsOfTheTestEntry) {
  struct Case {
    int kind;
    int byte;
    bool jumps;
  };
  const Case cases[] = {{0, 6, true},  {0, 5, false}, {1, 5, true},  {1, 4, false}, {2, 5, true},
                        {2, 6, false}, {3, 5, true},  {3, 6, false}, {4, 4, true},  {4, 5, false},
                        {5, 6, true},  {5, 5, false}, {6, 5, false}, {6, 6, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " byte " + std::to_string(c.byte));
    AiScriptEntry test = {kAiOpTest, static_cast<uint8_t>(c.kind),  255,    1,
                          5,         {.byte = &gAiPhase.result[2]}, nullptr};
    // The label is entry 2, so a jump leaves the position at 3 and a failed test at 1. No outcome
    // shares a position with another.
    UseScripts({test, ScriptOp(6), ScriptOp(kAiOpLabel, 0, 255, 1), ScriptOp(6)}, {ScriptOp(6)});
    Decider()->ai1Position = 0;
    gAiPhase.result[2] = static_cast<uint8_t>(c.byte);
    EXPECT_EQ(AiRunActionScript(), 0);
    EXPECT_EQ(Decider()->ai1Position, c.jumps ? 3 : 1);
  }
}

// When the character is missing the script jumps back without ever deciding, so the stage function
// has to limit its steps or the turn would never end. The stage index stays at 1, so the cut loop
// does not skip or repeat stages.
TEST_F(AiScriptsTest, AJumpLoopIsCutAndTheDefaultAttackRuns) {
  // Shipped action script 10: the character it seeks is never present.
  MapUnit* unit = Decider();
  unit->ai1Script = 10;
  unit->ai1Position = 0;
  AiStageFirstScript();
  EXPECT_EQ(gAiPhase.result[0], 1);
  EXPECT_EQ(gAiCurrentEntry, &kDefaultActionEntry);
  EXPECT_EQ(unit->ai1Position, 1);  // the default entry advanced from 0
  EXPECT_EQ(gAiPhase.stageIndex, 1);
}

TEST_F(AiScriptsTest, PositionsPersistFromTurnToTurn) {
  {
    SCOPED_TRACE("action script 15 alternates its two actions");
    MapUnit* unit = Decider();
    unit->ai1Script = 15;
    unit->ai1Position = 0;
    // Each turn takes up where the last one stopped. From position 2 the script jumps back and
    // runs its first action again, which leaves it at 1.
    const int want[] = {1, 2, 1, 2};
    for (int turn = 0; turn < 4; ++turn) {
      // The stay flag is raised by the second action only. It has to be cleared for each turn, or
      // the flag of turn 1 would still be seen in turn 2.
      gAiPhase.phaseFlags = 0;
      AiStageFirstScript();
      EXPECT_EQ(unit->ai1Position, want[turn]) << "turn " << turn;
      EXPECT_EQ((gAiPhase.phaseFlags & kAiStayInPlace) != 0, turn % 2 == 1) << "turn " << turn;
    }
  }
  {
    SCOPED_TRACE("opcode 12 keeps its place until the tile is the destination");
    UseScripts({ScriptOp(6)}, {ScriptOp(kAiOpMoveToTile, 4, 255, 2), ScriptOp(kAiOpStay)});
    MapUnit* unit = Decider();
    unit->ai2Script = 0;
    unit->ai2Position = 0;
    ClearAiDecision();
    AiRunMovementScript();
    EXPECT_EQ(unit->ai2Position, 0);
    // The decider is not the active unit here, so the planner records nothing and the test
    // supplies the decision itself. The goal is (4, 2): a move to (3, 2) is only part of the way
    // and keeps the entry, and a move to (4, 2) lets the script go on.
    RecordAiDecision(3, 2, kAiDecisionMove, 0, 0, 0, 0);
    AiRunMovementScript();
    EXPECT_EQ(unit->ai2Position, 0);
    RecordAiDecision(4, 2, kAiDecisionMove, 0, 0, 0, 0);
    AiRunMovementScript();
    EXPECT_EQ(unit->ai2Position, 1);
  }
  {
    SCOPED_TRACE("opcode 16 counts its decisions against c; c 0 never advances");
    struct Case {
      int c;
      int counter;
      int wantPosition;
      int wantCounter;
      int wantStep;
    };
    // With c at 2 the first decision raises the counter to 1 and the entry stays. The second
    // raises it to 2, which meets the limit, so the script moves on with step 0. With c at 0 the
    // counter isn't touched, even when it already stands at 7.
    const Case cases[] = {{0, 0, 0, 0, 1}, {0, 7, 0, 7, 1}, {2, 0, 0, 1, 1}, {2, 1, 1, 2, 0}};
    for (const Case& c : cases) {
      UseScripts({ScriptOp(6)},
                 {ScriptOp(kAiOpRaid, 0, 255, static_cast<uint8_t>(c.c)), ScriptOp(kAiOpStay)});
      MapUnit* unit = Decider();
      unit->ai2Position = 0;
      unit->aiCounter = static_cast<uint8_t>(c.counter);
      // A special item decided this turn.
      RecordAiDecision(1, 1, kAiDecisionUseItem, 0, 0, 0, 0);
      EXPECT_EQ(AiRunMovementScript(), c.wantStep) << "c " << c.c << " counter " << c.counter;
      EXPECT_EQ(unit->ai2Position, c.wantPosition) << "c " << c.c << " counter " << c.counter;
      EXPECT_EQ(unit->aiCounter, c.wantCounter) << "c " << c.c << " counter " << c.counter;
    }
  }
}

TEST_F(AiScriptsTest, BadScriptIndicesRunTheDefaultEntryAndLogOnce) {
  MapUnit* unit = Decider();
  // The count itself is the first index past the table, the smallest one that has to be refused.
  unit->ai1Script = kAiActionScriptCount;
  unit->ai2Script = 200;
  AiStageFirstScript();
  EXPECT_EQ(gAiCurrentEntry, &kDefaultActionEntry);
  EXPECT_EQ(AiScriptFaultsLogged(kAiScriptsDecider), kAiFaultBadIndex);
  AiStageSecondScript();
  EXPECT_EQ(gAiCurrentEntry, &kDefaultMovementEntry);
  // The action and the movement script were both refused, yet they share one fault bit, so the
  // value is the same as after the first.
  EXPECT_EQ(AiScriptFaultsLogged(kAiScriptsDecider), kAiFaultBadIndex);
  // The log is kept per unit: the faults of the decider must not show up under its partner.
  EXPECT_EQ(AiScriptFaultsLogged(kAiScriptsPartner), 0);

  SCOPED_TRACE("movement script 13 jumps to a label it lacks");
  unit->ai2Script = 13;
  unit->ai2Position = 1;
  // 4 is what a terrain search leaves when it finds nothing, and script 13 opens with such a
  // search. Setting it by hand and starting at entry 1 leads straight to the jump.
  gAiPhase.result[0] = 4;
  EXPECT_EQ(AiRunMovementScript(), 1);
  EXPECT_EQ(gAiCurrentEntry, &kDefaultMovementEntry);
  EXPECT_EQ(unit->ai2Position, 0);
  EXPECT_EQ(AiScriptFaultsLogged(kAiScriptsDecider), kAiFaultBadIndex | kAiFaultMissingLabel);

  SCOPED_TRACE("movement script 8 runs past its end");
  unit->ai2Script = 8;
  unit->ai2Position = 5;
  EXPECT_EQ(AiRunMovementScript(), 1);
  EXPECT_EQ(unit->ai2Position, 0);
  // Earlier faults of this unit are still in the log, so only the one bit is looked at.
  EXPECT_NE(AiScriptFaultsLogged(kAiScriptsDecider) & kAiFaultPastEnd, 0);
}

// The entry plans a move towards the partner and then looks at where it ends. If that is beside
// the partner, the decided flag is taken back but the tile stays, and the partner's id is added to
// it; step 0 lets the script go on. If the partner is too far away, the move stands as an ordinary
// decision. The first result byte tells the cases apart, and a dead partner gives the same answer
// as a missing one.
TEST_F(AiScriptsTest, TalkApproachesThePartnerAndAnswersWhereItStands) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    uint32_t partnerState;
    bool partnerPresent;
    int wantStep;
    int wantResult;  // AiResult[0]; 9 untouched
    bool wantDecided;
    int wantTileY;  // the partner's id on the amended decision
  };
  const Case cases[] = {
      {"beside the partner: the talk is noted, not decided",
       {"a..b..", "......"},
       0,
       true,
       0,
       2,
       false,
       kAiScriptsPartner},
      {"too far: the move stands", {"a.....", "......", "......", ".....b"}, 0, true, 1, 9, true, 0},
      {"a carried partner: the move stands", {"a..b..", "......"}, kUnitCarried, true, 1, 3, true, 0},
      {"a dead partner", {"a..b..", "......"}, kUnitDead, true, 0, 1, false, 0},
      {"nobody of that character", {"a..b..", "......"}, 0, false, 0, 1, false, 0},
      {"walled off: no tile", {"a..#b#", "....#."}, 0, true, 0, 4, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build(c.rows, {{'a', kAiScriptsDecider}, {'b', kAiScriptsPartner}});
    // Without an active unit the planner would record no move, and the cases that expect one would
    // fail.
    SetActiveUnitPointer(Decider());
    MapUnit* partner = UnitBySlot(kAiScriptsPartner);
    if (c.partnerPresent) partner->character = CharacterSheetOf(kTalkCharacter);
    partner->state |= c.partnerState;
    UseScripts({ScriptOp(6)}, {ScriptOp(kAiOpTalk, 0, 255, 0, kTalkCharacter), ScriptOp(kAiOpStay)});
    MapUnit* unit = Decider();
    unit->ai2Script = 0;
    unit->ai2Position = 0;
    gAiPhase.result[0] = 9;
    EXPECT_EQ(AiRunMovementScript(), c.wantStep);
    // The script advances in all six cases, so a partner who can't be reached does not hold it on
    // this entry.
    EXPECT_EQ(unit->ai2Position, 1);
    EXPECT_EQ(gAiPhase.result[0], c.wantResult);
    EXPECT_EQ(gAiDecision.decided, c.wantDecided);
    EXPECT_EQ(gAiDecision.tileY, c.wantTileY);
    if (c.wantTileY) {
      EXPECT_EQ(gAiDecision.kind, kAiDecisionMove);
      // The decided flag is off here, so these fields are what is left of the planned move. They
      // must still name a tile next to the partner.
      EXPECT_LE(std::abs(gAiDecision.x - partner->x) + std::abs(gAiDecision.y - partner->y), 1);
    }
  }
}

TEST_F(AiScriptsTest, ListFiltersSpareCharacterThirteenAndNobodyFor256) {
  struct Case {
    const char* name;
    int script;
    int leftCharacter, rightCharacter;  // of the enemies at (0, 1) and (2, 1)
    int wantTarget;                     // 0: no attack
  };
  // Both enemies are 3 tiles from the decider and carry the same sword. The last row shows that
  // the right one, id 2, is taken when nobody is spared, so the second row, where id 1 must be
  // chosen, is the one that proves the list is obeyed.
  const Case cases[] = {
      {"{13} spares 13 and attacks the other", kSpareScript, kSparedCharacter, kOtherCharacter, 2},
      {"{13} spares 13 on either side", kSpareScript, kOtherCharacter, kSparedCharacter, 1},
      {"{13} with only 13 in reach attacks nobody", kSpareScript, kSparedCharacter, kSparedCharacter, 0},
      {"{256} lists nobody", kNobodyScript, kSparedCharacter, kSparedCharacter, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build({"..a..", "l.#.r"}, {{'a', kAiScriptsDecider, kFootClass, 1, {kAiScriptsSword}},
                               {'l', 1, kFootClass, 1, {kAiScriptsSword}},
                               {'r', 2, kFootClass, 1, {kAiScriptsSword}}});
    SetActiveUnitPointer(Decider());
    UnitBySlot(1)->character = CharacterSheetOf(c.leftCharacter);
    UnitBySlot(2)->character = CharacterSheetOf(c.rightCharacter);
    MapUnit* unit = Decider();
    unit->ai1Script = static_cast<uint8_t>(c.script);
    unit->ai1Position = 0;
    // The step is 1 even when every enemy in reach is spared; only the decision shows that there
    // was no attack.
    EXPECT_EQ(AiRunActionScript(), 1);
    EXPECT_EQ(gAiDecision.decided, c.wantTarget != 0);
    EXPECT_EQ(gAiDecision.target, c.wantTarget);
  }

  SCOPED_TRACE("the filters one by one");
  // A list ends with 0, so 0 can't be listed as a character.
  const uint16_t spare13[] = {kSparedCharacter, 0};
  const uint16_t nobody[] = {256, 0};
  struct FilterCase {
    const char* name;
    const uint16_t* list;
    int id;
    int character;
    // The first filter accepts units of the other side that are not listed and serves attacks. The
    // second accepts units of the other side and, in addition, anyone listed, which is how an ally
    // can become a staff target.
    bool enemyNotListed, listedOrEnemy;
  };
  const FilterCase filterCases[] = {
      {"{13}: an enemy of 13", spare13, 1, kSparedCharacter, false, true},
      {"{13}: another enemy", spare13, 1, kOtherCharacter, true, true},
      {"{13}: an ally of 13 is a staff target", spare13, 0x82, kSparedCharacter, false, true},
      {"{13}: another ally", spare13, 0x82, kOtherCharacter, false, false},
      {"{256}: an enemy", nobody, 1, kSparedCharacter, true, true},
      {"{256}: an ally", nobody, 0x82, kSparedCharacter, false, false},
  };
  for (const FilterCase& f : filterCases) {
    SCOPED_TRACE(f.name);
    MapUnit* other = UnitBySlot(f.id);
    other->character = CharacterSheetOf(f.character);
    // The last map has no unit in slot 0x82, so its id is written by hand; the rows about allies
    // depend on it.
    other->id = static_cast<uint8_t>(f.id);
    const AiScriptEntry entry = {kAiOpAttack, 100, 255, 0, 0, {.list = f.list}, nullptr};
    // The filters receive only the unit. They find the list through the current entry, so it has
    // to be set before they are called.
    gAiCurrentEntry = &entry;
    EXPECT_EQ(AiFilterEnemyNotListed(other), f.enemyNotListed);
    EXPECT_EQ(AiFilterListedOrEnemy(other), f.listedOrEnemy);
  }
}

// For the two object classes the first stage must leave no trace: no decision, and a script
// position still at 0. The foot unit on the same map attacks and moves on to 1, which shows that
// the class makes the difference.
TEST_F(AiScriptsTest, ObjectClassesSkipTheActionScript) {
  struct Case {
    int klass;
    bool attacks;
  };
  const Case cases[] = {{kFootClass, true}, {kObjectClassA, false}, {kObjectClassB, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("class " + std::to_string(c.klass));
    Build({"a.b"}, {{'a', kAiScriptsDecider, c.klass, 1, {kAiScriptsSword}},
                    {'b', kAiScriptsPartner, kFootClass, 1, {kAiScriptsSword}}});
    SetActiveUnitPointer(Decider());
    MapUnit* unit = Decider();
    unit->ai1Script = 0;
    unit->ai1Position = 0;
    AiStageFirstScript();
    EXPECT_EQ(gAiDecision.decided, c.attacks);
    EXPECT_EQ(unit->ai1Position, c.attacks ? 1 : 0);
  }
}

// The tile recorded is the one nearest the goal that the unit can reach with its move of 5. The
// class goal at (4, 2) is 6 steps from (0, 0), so it stops at (4, 1); the forest at (6, 0) is also
// 6 steps away and gives (5, 0); the one at (4, 0) is in reach and is entered.
TEST_F(AiScriptsTest, GoalOpcodesPlanTowardsTheirGoal) {
  static const uint8_t kForestList[] = {ascii_terrain::kForest, 0};
  // Opcode 25's list fills c and all four value bytes; the forest is last.
  const uint32_t forestLast = 40 | 41 << 8 | 42 << 16 | static_cast<uint32_t>(ascii_terrain::kForest) << 24;
  struct Case {
    const char* name;
    AiScriptEntry entry;
    std::vector<std::string> rows;
    int wantX, wantY;  // -1: nothing recorded
    int wantResult;
  };
  const Case cases[] = {
      {"the nearest unit of a class",
       ScriptOp(kAiOpMoveToClass, 0, 255, 0, kObjectClassA),
       {"a....", ".....", "....c"},
       4,
       1,
       9},
      {"a class nobody has",
       ScriptOp(kAiOpMoveToClass, 0, 255, 0, kObjectClassB),
       {"a....", ".....", "....c"},
       -1,
       -1,
       9},
      {"a terrain listed in the entry's last byte",
       ScriptOp(kAiOpTerrainInEntry, 0, 255, 31, forestLast),
       {"a.....f", "......."},
       5,
       0,
       9},
      {"a terrain listed at the pointer",
       {kAiOpTerrainList, 0, 255, 0, 0, {.byte = kForestList}, nullptr},
       {"a...f..", "......f"},
       4,
       0,
       9},
      {"no listed terrain",
       {kAiOpTerrainList, 0, 255, 0, 0, {.byte = kForestList}, nullptr},
       {"a......", "......."},
       -1,
       -1,
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build(c.rows, {{'a', kAiScriptsDecider}, {'c', 2, kObjectClassA}});
    SetActiveUnitPointer(Decider());
    UseScripts({ScriptOp(6)}, {c.entry, ScriptOp(kAiOpStay)});
    MapUnit* unit = Decider();
    unit->ai2Script = 0;
    unit->ai2Position = 0;
    // 9 marks the byte as untouched. A terrain search without a match changes it to 4, while a
    // class that nobody has leaves it alone.
    gAiPhase.result[0] = 9;
    AiRunMovementScript();
    // The position moves on whether or not a goal was found, so a map without the terrain or the
    // class can't hold the script on this entry.
    EXPECT_EQ(unit->ai2Position, 1);
    EXPECT_EQ(gAiPhase.result[0], c.wantResult);
    if (c.wantX < 0) {
      EXPECT_EQ(gAiDecision.decided, 0);
      continue;
    }
    ASSERT_EQ(gAiDecision.decided, 1);
    EXPECT_EQ(gAiDecision.x, c.wantX);
    EXPECT_EQ(gAiDecision.y, c.wantY);
  }
}

TEST_F(AiScriptsTest, ObjectAttackTakesTheFirstObjectInScanOrder) {
  // Two walls 4 steps away on either side: the right one comes first
  // scanning rows from the bottom and columns from the right. Without its
  // trap entry the wall is no object: nothing is recorded and the script
  // stays on the entry.
  for (bool withTrap : {true, false}) {
    SCOPED_TRACE(withTrap ? "with the entry" : "without");
    Build({"#...a...#"}, {{'a', kAiScriptsDecider, kFootClass, 1, {kAiScriptsSword}}});
    SetActiveUnitPointer(Decider());
    ClearTrapList();
    // The left wall has its entry in both rounds. In the round without the right entry still
    // nothing is recorded, so the search does not fall back from the first tile it meets to the
    // next one.
    AddTrap(0, 0, kTrapWall, 0);
    if (withTrap) AddTrap(8, 0, kTrapWall, 0);
    UseScripts({ScriptOp(6)}, {ScriptOp(kAiOpObjectAttack), ScriptOp(kAiOpStay)});
    MapUnit* unit = Decider();
    unit->ai2Script = 0;
    unit->ai2Position = 0;
    gAiDecision = {};
    const int result = AiRunMovementScript();
    EXPECT_EQ(unit->ai2Position, withTrap ? 1 : 0);
    if (!withTrap) {
      EXPECT_EQ(gAiDecision.decided, 0);
      continue;
    }
    EXPECT_EQ(result, 1);
    ASSERT_EQ(gAiDecision.decided, 1);
    EXPECT_EQ(gAiDecision.kind, kAiDecisionAttack);
    // An attack on an object carries the object's tile, (8, 0), apart from the tile the unit
    // attacks from, (7, 0), which is 3 steps from its start.
    EXPECT_EQ(gAiDecision.tileX, 8);
    EXPECT_EQ(gAiDecision.tileY, 0);
    EXPECT_EQ(gAiDecision.x, 7);
  }
}

// The game's own tables: every jump lands inside its script, every change
// names a script, every call names a routine and every test an AiResult byte.
TEST(AiScriptData, TablesHoldTogether) {
  struct Table {
    const char* name;
    const AiScript* scripts;
    int count;
  };
  const Table tables[] = {{"action", kAiActionScripts, kAiActionScriptCount},
                          {"movement", kAiMovementScripts, kAiMovementScriptCount}};
  for (const Table& t : tables) {
    for (int s = 0; s < t.count; ++s) {
      SCOPED_TRACE(std::string(t.name) + " script " + std::to_string(s));
      const AiScript& script = t.scripts[s];
      ASSERT_NE(script.entries, nullptr);
      ASSERT_GT(script.length, 0);
      // Movement scripts 8 and 13 are the exceptions the game really has: one runs past its end
      // and the other jumps to a label it lacks. They are excused here because the interpreter
      // answers both with the default entry, as tested above.
      const bool shippedGap = t.scripts == kAiMovementScripts && (s == 8 || s == 13);
      const AiScriptEntry& last = script.entries[script.length - 1];
      if (!shippedGap) {
        // A script has to end in a jump, or its position would run past the last entry after
        // enough turns.
        EXPECT_EQ(last.opcode, kAiOpJump);
      }
      for (int i = 0; i < script.length; ++i) {
        const AiScriptEntry& e = script.entries[i];
        SCOPED_TRACE("entry " + std::to_string(i));
        EXPECT_LE(e.opcode, kAiOpLabel);
        if (e.opcode == kAiOpJump || e.opcode == kAiOpTest) {
          // Label 0 means the start of the script and counts as found without an entry of its own.
          bool found = e.c == 0;
          for (int j = 0; j < script.length; ++j)
            found |= script.entries[j].opcode == kAiOpLabel && script.entries[j].c == e.c;
          EXPECT_TRUE(found || shippedGap);
        }
        if (e.opcode == kAiOpTest) {
          // The entry holds a raw pointer into the phase, so a wrong one would compare some other
          // memory without any error.
          EXPECT_GE(e.p.byte, &gAiPhase.result[0]);
          EXPECT_LT(e.p.byte, &gAiPhase.result[8]);
        }
        if (e.opcode == kAiOpCall) {
          EXPECT_NE(e.p.routine, nullptr);
        }
        if (e.opcode == kAiOpChangeScripts) {
          // 255 keeps the script in use and is the only value allowed outside the table.
          EXPECT_TRUE(e.a == 255 || e.a < kAiActionScriptCount);
          EXPECT_TRUE(e.b == 255 || e.b < kAiMovementScriptCount);
        } else if (e.opcode != kAiOpMoveToTile) {
          EXPECT_EQ(e.b, 255);  // no shipped entry names a threat limit
        }
      }
    }
  }
  EXPECT_EQ(kDefaultActionEntry.opcode, kAiOpAttack);
  // The default entries replace broken scripts, so they must work for any unit: the attack chance
  // of 100 lets every draw pass, and the chase has no list to narrow its targets.
  EXPECT_EQ(kDefaultActionEntry.a, 100);
  EXPECT_EQ(kDefaultActionEntry.b, 255);
  EXPECT_EQ(kDefaultMovementEntry.opcode, kAiOpChase);
  EXPECT_EQ(kDefaultMovementEntry.b, 255);
  EXPECT_EQ(kDefaultMovementEntry.p.list, nullptr);

  struct First {
    bool movement;
    int script;
    uint8_t opcode;
    uint8_t a;
    uint32_t value;
  };
  // Spot checks of opening entries. They catch a table whose scripts have been shifted or swapped,
  // which the structural checks above would let through.
  const First firsts[] = {
      {false, 1, kAiOpAttack, 80, 0},
      {false, 2, kAiOpAttack, 50, 0},
      {false, 4, kAiOpAttackInPlace, 80, 0},
      {false, 6, kAiOpWait, 0, 0},
      {false, 10, kAiOpAttackCharacter, 100, 256},
      {false, 13, kAiOpCall, 0, 0},
      {true, 3, kAiOpStay, 0, 0},
      {true, 4, kAiOpRaid, 0, 0},
      {true, 9, kAiOpWander, 0, 0},
      {true, 11, kAiOpTalk, 0, 15},
      {true, 12, kAiOpExitPoints, 0, 0},
      {true, 13, kAiOpTerrainList, 0, 0},
      {true, 14, kAiOpObjectAttack, 0, 0},
      {true, 15, kAiOpChaseOverAll, 0, 0},
      {true, 17, kAiOpStay, 0, 0},
  };
  for (const First& f : firsts) {
    SCOPED_TRACE(std::string(f.movement ? "movement " : "action ") + std::to_string(f.script));
    const AiScriptEntry& e = (f.movement ? kAiMovementScripts : kAiActionScripts)[f.script].entries[0];
    EXPECT_EQ(e.opcode, f.opcode);
    EXPECT_EQ(e.a, f.a);
    EXPECT_EQ(e.value, f.value);
  }
  EXPECT_EQ(kAiActionScripts[7].entries[0].p.list[0], 13);
  EXPECT_EQ(kAiActionScripts[8].entries[0].p.list[0], 252);
  EXPECT_EQ(kAiActionScripts[16].entries[4].opcode, kAiOpChangeScripts);
  EXPECT_EQ(kAiActionScripts[16].entries[4].a, 6);
  EXPECT_EQ(kAiActionScripts[16].entries[4].b, 12);
}

// The two patrol routes, point by point, each ended by a column of -1.
TEST(AiScriptData, PatrolRoutes) {
  const std::vector<std::vector<std::pair<int, int>>> routes = {{{3, 1}, {3, 5}, {7, 5}, {7, 1}},
                                                                {{9, 9}, {13, 15}, {3, 18}}};
  // An assertion that stops the test, because the loop below uses the count as an index into the
  // expected routes.
  ASSERT_EQ(static_cast<int>(routes.size()), kAiPatrolRouteCount);
  for (int r = 0; r < kAiPatrolRouteCount; ++r) {
    SCOPED_TRACE("route " + std::to_string(r));
    const AiPatrolPoint* route = kAiPatrolRoutes[r];
    for (size_t i = 0; i < routes[r].size(); ++i) {
      EXPECT_EQ(route[i].x, routes[r][i].first) << "point " << i;
      EXPECT_EQ(route[i].y, routes[r][i].second) << "point " << i;
    }
    // The entry after the last point must be the end marker, since a route carries no length and
    // the patrol starts again on meeting it.
    EXPECT_EQ(route[routes[r].size()].x, kAiPatrolEnd);
  }
}

}  // namespace
