/*
 * Defines the computer players' scripts as constant arrays of AiScriptEntry, gathered into one
 * table for actions and one for movement. Small constexpr builders fill the entries, and Script
 * pairs each array with its length. Within a script, Test and Jump name a label id in field c, and
 * a Label entry with the same id marks the place to go. Between scripts, Change names table
 * positions, so the order of both tables is part of the scripts' meaning. Calls and tests
 * communicate through the result bytes of gAiPhase, so a Test has to follow the step whose result
 * it reads.
 */
#include "data/ai_script_data.h"

#include "mapplay/ai/ai_phase.h"
#include "mapplay/ai/ai_script_routines.h"

namespace {

// Goes in field b, the threat limit, where 255 means that threat is ignored.
constexpr uint8_t kNoLimit = 255;
// Goes in field a of a Change entry when only the movement script is to be replaced. It lies
// beyond the 21 action scripts, so it cannot collide with a real number.
constexpr uint8_t kKeep = 255;

// Sets the pointer union through its first member, so entries that need a list, byte or routine
// pointer build the aggregate themselves with a designated initializer.
constexpr AiScriptEntry Op(uint8_t opcode, uint8_t a, uint8_t b, uint8_t c, uint32_t value) {
  return {opcode, a, b, c, value, {nullptr}, nullptr};
}
constexpr AiScriptEntry Attack(uint8_t chance) { return Op(kAiOpAttack, chance, kNoLimit, 0, 0); }
constexpr AiScriptEntry AttackSparing(const uint16_t* list) {
  return {kAiOpAttack, 100, kNoLimit, 0, 0, {.list = list}, nullptr};
}
constexpr AiScriptEntry AttackInPlace(uint8_t chance) {
  return Op(kAiOpAttackInPlace, chance, kNoLimit, 0, 0);
}
constexpr AiScriptEntry Jump(uint8_t label) { return Op(kAiOpJump, 0, kNoLimit, label, 0); }
constexpr AiScriptEntry Label(uint8_t label) { return Op(kAiOpLabel, 0, kNoLimit, label, 0); }
// Both arguments are positions in the tables below: Change(6, 12) selects kActWait and kMoveExits,
// and Change(0, 0) selects kActAttack and kMoveChase.
constexpr AiScriptEntry Change(uint8_t action, uint8_t movement) {
  return Op(kAiOpChangeScripts, action, movement, 0, 0);
}
constexpr AiScriptEntry Stay() { return Op(kAiOpStay, 0, kNoLimit, 0, 0); }
constexpr AiScriptEntry Chase(const uint16_t* list) {
  return {kAiOpChase, 0, kNoLimit, 0, 0, {.list = list}, nullptr};
}
// Only the address of the argument block is stored, not its length, so each block must have the
// layout its routine reads and must outlive the script.
constexpr AiScriptEntry Call(AiScriptRoutine routine, const uint8_t* args) {
  return {kAiOpCall, 0, kNoLimit, 0, 0, {.routine = routine}, args};
}
// Tests an AiResult byte; jumps to `label` when it holds.
constexpr AiScriptEntry Test(uint8_t index, uint8_t kind, uint32_t value, uint8_t label) {
  // The entry stores the address of the result byte, not its value, so the comparison sees
  // whatever the preceding steps left there at run time.
  return {kAiOpTest, kind, kNoLimit, label, value, {.byte = &gAiPhase.result[index]}, nullptr};
}

constexpr uint16_t kSpare13[] = {13, 0};
constexpr uint16_t kSpare252[] = {252, 0};
// Non-null but ended at once, which keeps it distinct from the null list of Chase(nullptr).
constexpr uint16_t kEmptyList[] = {0};
constexpr uint16_t kNobodyTwice[] = {256, 256, 0};
constexpr uint16_t kNobody[] = {256, 0};
constexpr uint8_t kWaterTerrains[] = {11, 31, 0};

constexpr uint8_t kCountNearArgs[] = {8, 1, 0};
constexpr uint8_t kCountFarArgs[] = {32, 1, 0};
// Shared by kActStaffOrAttack and kActStaffThenInPlace; a change here alters both.
constexpr uint8_t kStaffOrAttackArgs[] = {100, 50};
constexpr uint8_t kSpecialItemsArgs[] = {100, 100};
constexpr uint8_t kAreaItemArgs[] = {5, 4, 80};
constexpr uint8_t kSummonArgs[] = {5, 3};
constexpr uint8_t kRectangleArgs[] = {13, 15, 18, 19};
constexpr uint8_t kTileArgs[] = {15, 17};

const AiScriptEntry kActAttack[] = {Attack(100), Jump(0)};
const AiScriptEntry kActAttack80[] = {Attack(80), Jump(0)};
const AiScriptEntry kActAttack50[] = {Attack(50), Jump(0)};
const AiScriptEntry kActInPlace100[] = {AttackInPlace(100), Jump(0)};
const AiScriptEntry kActInPlace80[] = {AttackInPlace(80), Jump(0)};
const AiScriptEntry kActInPlace50[] = {AttackInPlace(50), Jump(0)};
const AiScriptEntry kActWait[] = {Op(kAiOpWait, 0, kNoLimit, 0, 0), Jump(0)};
const AiScriptEntry kActSpare13[] = {AttackSparing(kSpare13), Jump(0)};
const AiScriptEntry kActSpare252[] = {AttackSparing(kSpare252), Jump(0)};
const AiScriptEntry kActEmptyList[] = {AttackSparing(kEmptyList), Jump(0)};
const AiScriptEntry kActCharacter256[] = {
    Op(kAiOpAttackCharacter, 100, kNoLimit, 0, 256),
    Test(0, kAiCompareNotEqual, 3, 0),
    Jump(0),
};
// If result byte 0 is 0 after the count, the test fails and the attack in place is tried; with 2
// it jumps to label 1 and uses the ordinary attack.
const AiScriptEntry kActCautious[] = {
    Call(AiCountEnemiesInReach, kCountNearArgs),
    Test(0, kAiCompareGreater, 0, 1),
    AttackInPlace(100),
    Jump(0),
    Label(1),
    Attack(100),
    Jump(0),
};
// The query's answer is read from result byte 1, not byte 0. A 1 there gives up following and
// turns the unit to plain attack and chase.
const AiScriptEntry kActFollowLeader[] = {
    Call(AiQueryLeaderTarget, nullptr),
    Test(1, kAiCompareEqual, 1, 1),
    Call(AiAttackLeaderTarget, nullptr),
    Jump(0),
    Label(1),
    Change(0, 0),
    Jump(0),
};
const AiScriptEntry kActStaffOrAttack[] = {Call(AiStaffOrAttack, kStaffOrAttackArgs), Jump(0)};
const AiScriptEntry kActStaffThenInPlace[] = {
    Call(AiStaffOrAttack, kStaffOrAttackArgs),
    AttackInPlace(100),
    Jump(0),
};
// Result 5 moves the unit to kActWait and kMoveExits; any other result leaves its scripts as they
// are.
const AiScriptEntry kActThief[] = {
    Call(AiSpecialItemsOrAttack, kSpecialItemsArgs),
    Test(0, kAiCompareEqual, 5, 1),
    Jump(0),
    Label(1),
    Change(6, 12),
    Jump(0),
};
const AiScriptEntry kActSpecialItems[] = {Call(AiSpecialItemsOrAttack, kSpecialItemsArgs), Jump(0)};
const AiScriptEntry kActNobodyTwice[] = {AttackSparing(kNobodyTwice), Jump(0)};
const AiScriptEntry kActNobody[] = {AttackSparing(kNobody), Jump(0)};
// A chain of fallbacks: the area item first, then the summon, then a plain attack. Each recording
// call is reached only when the check just before it left a non-zero result, so a check and its
// recording call must stay together.
const AiScriptEntry kActSummoner[] = {
    Call(AiAreaItemBestTile, kAreaItemArgs),
    Test(0, kAiCompareEqual, 0, 1),
    Call(AiRecordAreaItemAttack, nullptr),
    Jump(0),
    Label(1),
    Call(AiSummonCheck, kSummonArgs),
    Test(0, kAiCompareEqual, 0, 2),
    Call(AiRecordSummon, nullptr),
    Jump(0),
    Label(2),
    Attack(100),
    Jump(0),
};

const AiScriptEntry kMoveChase[] = {Chase(nullptr), Jump(0)};
const AiScriptEntry kMoveChaseEmptyList[] = {Chase(kEmptyList), Jump(0)};
const AiScriptEntry kMoveStay[] = {Stay(), Jump(0)};
const AiScriptEntry kMoveRaidThenChase[] = {Op(kAiOpRaid, 0, kNoLimit, 0, 0), Change(0, 0), Jump(0)};
const AiScriptEntry kMoveRaidThenLeave[] = {Op(kAiOpRaid, 0, kNoLimit, 0, 0), Change(6, 12), Jump(0)};
// Stays while the count is 0. Once it is above 0 the action script is kept and movement becomes
// script 0; the closing jump returns to label 1, not to the count, so this script does not go back
// to waiting.
const AiScriptEntry kMoveWaitThenChase[] = {
    Call(AiCountEnemiesInReach, kCountFarArgs),
    Test(0, kAiCompareGreater, 0, 1),
    Stay(),
    Jump(0),
    Label(1),
    Change(kKeep, 0),
    Jump(1),
};
const AiScriptEntry kMoveWaitThenChaseEmpty[] = {
    Call(AiCountEnemiesInReach, kCountFarArgs),
    Test(0, kAiCompareGreater, 0, 1),
    Stay(),
    Jump(0),
    Label(1),
    Change(kKeep, 1),
    Jump(1),
};
// As shipped: nothing follows the restart at label 1.
const AiScriptEntry kMovePatrol[] = {
    Call(AiPatrol, nullptr),        Test(0, kAiCompareGreater, 0, 1), Jump(0), Label(1),
    Call(AiRestartStages, nullptr),
};
const AiScriptEntry kMoveWander[] = {Op(kAiOpWander, 0, kNoLimit, 0, 0), Jump(0)};
// Results 4 and 2 share label 1, which chases and then takes the common ending. Result 1 goes to
// label 2, where the jump back to the same label keeps the unit chasing. kMoveTalk15 has the same
// steps for value 15.
const AiScriptEntry kMoveTalk1[] = {
    Op(kAiOpTalk, 0, kNoLimit, 0, 1),
    Test(0, kAiCompareEqual, 4, 1),
    Test(0, kAiCompareEqual, 1, 2),
    Test(0, kAiCompareEqual, 2, 1),
    Jump(0),
    Label(1),
    Chase(nullptr),
    Jump(0),
    Label(2),
    Chase(nullptr),
    Jump(2),
};
const AiScriptEntry kMoveTalk15[] = {
    Op(kAiOpTalk, 0, kNoLimit, 0, 15),
    Test(0, kAiCompareEqual, 4, 1),
    Test(0, kAiCompareEqual, 1, 2),
    Test(0, kAiCompareEqual, 2, 1),
    Jump(0),
    Label(1),
    Chase(nullptr),
    Jump(0),
    Label(2),
    Chase(nullptr),
    Jump(2),
};
const AiScriptEntry kMoveExits[] = {Op(kAiOpExitPoints, 0, kNoLimit, 0, 0), Jump(0)};
// As shipped: the jump to label 1 finds no label.
const AiScriptEntry kMoveWater[] = {
    {kAiOpTerrainList, 0, kNoLimit, 0, 0, {.byte = kWaterTerrains}, nullptr},
    Test(0, kAiCompareEqual, 4, 1),
    Jump(0),
};
// Result 4 ends the interest in objects and hands the unit over to plain attack and chase.
const AiScriptEntry kMoveObjects[] = {
    Op(kAiOpObjectAttack, 0, kNoLimit, 0, 0),
    Test(0, kAiCompareEqual, 4, 1),
    Jump(0),
    Label(1),
    Change(0, 0),
    Jump(0),
};
const AiScriptEntry kMoveChaseOverAll[] = {Op(kAiOpChaseOverAll, 0, kNoLimit, 0, 0), Jump(0)};
// Result 1 from the rectangle test releases the unit to attack and chase; otherwise it heads for
// the tile in kTileArgs.
const AiScriptEntry kMoveGuardRectangle[] = {
    Call(AiTestInRectangle, kRectangleArgs),
    Test(0, kAiCompareEqual, 1, 1),
    Call(AiMoveTowardsTileRoutine, kTileArgs),
    Jump(0),
    Label(1),
    Change(0, 0),
    Jump(0),
};
// Leads through two scripts: movement 4 is kMoveRaidThenChase, whose own Change(0, 0) later
// replaces the action script that kKeep preserved here.
const AiScriptEntry kMoveStayThenRaid[] = {Stay(), Change(kKeep, 4), Jump(0)};
const AiScriptEntry kMoveStayThenChase[] = {Stay(), Change(kKeep, 0), Jump(0)};

// The array reference lets the compiler deduce the length. It must stay below 256 because the
// length field is a byte, in which 256 would become 0.
template <size_t N>
constexpr AiScript Script(const AiScriptEntry (&entries)[N]) {
  static_assert(N < 256);
  return {entries, static_cast<uint8_t>(N)};
}

}  // namespace

// Positions are script numbers used as literals in Change entries, so inserting or moving a row
// redirects those entries. Numbers 0 and 11 share kActAttack. A missing row would still compile
// and leave a null script of length 0 at the end.
const AiScript kAiActionScripts[kAiActionScriptCount] = {
    Script(kActAttack),    Script(kActAttack80),     Script(kActAttack50),      Script(kActInPlace100),
    Script(kActInPlace80), Script(kActInPlace50),    Script(kActWait),          Script(kActSpare13),
    Script(kActSpare252),  Script(kActEmptyList),    Script(kActCharacter256),  Script(kActAttack),
    Script(kActCautious),  Script(kActFollowLeader), Script(kActStaffOrAttack), Script(kActStaffThenInPlace),
    Script(kActThief),     Script(kActSpecialItems), Script(kActNobodyTwice),   Script(kActNobody),
    Script(kActSummoner),
};

// Numbered by position in the same way; numbers 1 and 2 are the same script.
const AiScript kAiMovementScripts[kAiMovementScriptCount] = {
    Script(kMoveChase),          Script(kMoveChaseEmptyList),
    Script(kMoveChaseEmptyList), Script(kMoveStay),
    Script(kMoveRaidThenChase),  Script(kMoveRaidThenLeave),
    Script(kMoveWaitThenChase),  Script(kMoveWaitThenChaseEmpty),
    Script(kMovePatrol),         Script(kMoveWander),
    Script(kMoveTalk1),          Script(kMoveTalk15),
    Script(kMoveExits),          Script(kMoveWater),
    Script(kMoveObjects),        Script(kMoveChaseOverAll),
    Script(kMoveGuardRectangle), Script(kMoveStayThenRaid),
    Script(kMoveStayThenChase),
};

// Field for field the same as Attack(100): no threat limit and no character list.
const AiScriptEntry kDefaultActionEntry = {kAiOpAttack, 100, 255, 0, 0, {nullptr}, nullptr};
// The same as Chase(nullptr).
const AiScriptEntry kDefaultMovementEntry = {kAiOpChase, 0, 255, 0, 0, {nullptr}, nullptr};

namespace {

// The routes differ in length, four points here and three in the next, so the end marker is the
// only sign of where one stops.
constexpr AiPatrolPoint kRoute0[] = {{3, 1}, {3, 5}, {7, 5}, {7, 1}, {kAiPatrolEnd, 0}};
constexpr AiPatrolPoint kRoute1[] = {{9, 9}, {13, 15}, {3, 18}, {kAiPatrolEnd, 0}};

}  // namespace

const AiPatrolPoint* const kAiPatrolRoutes[kAiPatrolRouteCount] = {kRoute0, kRoute1};
