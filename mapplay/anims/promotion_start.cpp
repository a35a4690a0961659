/*
 * Decides whether a class change can happen and hands it to the class-change flow. The Start
 * functions prepare the battle units or the map and spawn one blocking process whose user area
 * carries the request. After a short sleep, PromotionStartStep calls ChoosePromotion while the
 * state is undecided, and the result becomes the new state: running leaves the process waiting,
 * done lets its script end. The choice and the forced class are taken from PromotionTable and
 * written before StartPromotionFromItem is called.
 */
#include "mapplay/anims/promotion_start.h"

#include "engine/core/play_state.h"
#include "flow/game_controller.h"
#include "rules/action_data.h"
#include "rules/battle_unit.h"
#include "rules/items.h"
#include "rules/mapview/map_animations.h"
#include "rules/mapview/move_unit.h"
#include "rules/unit_table.h"
#include "screens/class_change.h"

// Indexed by class number; one entry in a row means a forced change, two mean a choice. Class 1
// can only become 3, while class 5 may become 7 or 53. Since zero means none, no row can lead to
// class 0.
const uint8_t PromotionTable[kPromotionClassCount][2] = {
    {0, 0},   {3, 0},   {4, 0},   {0, 0},   {0, 0},   {7, 53},  {8, 54},  {0, 0},    // 0-7
    {0, 0},   {11, 53}, {12, 54}, {0, 0},   {0, 0},   {23, 51}, {0, 0},   {17, 29},  // 8-15
    {18, 30}, {0, 0},   {0, 0},   {23, 21}, {24, 22}, {0, 0},   {0, 0},   {0, 0},    // 16-23
    {0, 0},   {27, 29}, {28, 30}, {0, 0},   {0, 0},   {0, 0},   {0, 0},   {33, 35},  // 24-31
    {34, 36}, {0, 0},   {0, 0},   {0, 0},   {0, 0},   {39, 41}, {40, 42}, {0, 0},    // 32-39
    {0, 0},   {0, 0},   {0, 0},   {0, 0},   {0, 0},   {47, 49}, {47, 49}, {0, 0},    // 40-47
    {0, 0},   {0, 0},   {0, 0},   {0, 0},   {97, 0},  {0, 0},   {0, 0},   {8, 58},   // 48-55
    {0, 0},   {0, 0},   {0, 0},   {0, 0},   {0, 0},   {63, 66}, {37, 45}, {17, 64},  // 56-63
    {0, 0},   {64, 67}, {64, 67}, {0, 0},   {43, 39}, {43, 39}, {0, 0},   {10, 6},   // 64-71
    {73, 36}, {0, 0},   {44, 76}, {76, 42}, {0, 0},   {0, 0},   {0, 0},   {0, 0},    // 72-79
    {0, 0},   {0, 0},   {83, 0},  {0, 0},   {86, 0},  {87, 0},  {0, 0},   {0, 0},    // 80-87
    {89, 0},  {0, 0},   {0, 0},   {92, 0},  {0, 0},   {94, 0},  {0, 0},   {96, 0},   // 88-95
    {0, 0},   {0, 0},   {97, 0},  {100, 0}, {0, 0},   {0, 0},   {0, 0},   {0, 0},    // 96-103
    {0, 0},   {0, 0},   {0, 0},   {0, 0},   {0, 0},   {0, 0},   {0, 0},   {0, 0},    // 104-111
    {0, 0},   {0, 0},   {0, 0},   {0, 0},   {0, 0},   {0, 0},   {0, 0},   {0, 0},    // 112-119
    {0, 0},   {0, 0},   {0, 0},   {0, 0},   {0, 0},   {0, 0},   {17, 56}, {39, 57},  // 120-127
};
static_assert(sizeof(PromotionTable) == 256);

namespace {

constexpr int kRouteWithTraineeValue = 3;
constexpr int kTraineeValue = 1;
constexpr int kRouteTraineeValue = 15;
constexpr int kTraineeLevel = 10;

// Tried in this order; each after the first only when the one before it
// has a unit.
struct Trainee {
  uint8_t character;
  uint8_t traineeClass;
};
constexpr Trainee kTrainees[] = {{7, 61}, {18, 71}, {24, 62}};

PromotionStartProc* StartOf(Proc* proc) { return ProcUserArea<PromotionStartProc>(proc); }

// Out-of-range numbers read row 0, which is {0, 0}, so they count as a class without promotions
// instead of indexing past the table.
const uint8_t* PromotionsOf(int klass) {
  return PromotionTable[klass >= 0 && klass < kPromotionClassCount ? klass : 0];
}

// One promotion only: no choice is offered.
void SetPromotionChoice(PromotionStartProc* start, const uint8_t* promotions) {
  start->choice = 1;
  // Row {3, 0} gives forcedClass 3 and choice 0; row {7, 53} keeps choice 1 and leaves forcedClass
  // alone. Both callers have already turned away rows without a promotion.
  if (!promotions[0] || !promotions[1]) {
    start->forcedClass = promotions[0] ? promotions[0] : promotions[1];
    start->choice = 0;
  }
}

// The class must still be the trainee class, so a unit that has already changed class is passed
// over at the next check.
bool TraineeEligible(const MapUnit* unit, int traineeClass) {
  if (!unit || (unit->state & (kUnitDead | kUnitGone))) return false;
  if (unit->level < kTraineeLevel || UnitClassNumber(unit) != traineeClass) return false;
  const uint8_t* promotions = PromotionsOf(traineeClass);
  return promotions[0] || promotions[1];
}

int ChooseTraineePromotion(Proc* proc) {
  PromotionStartProc* start = StartOf(proc);
  start->choice = 1;
  const int value = gPlayState.route == kRouteWithTraineeValue ? kRouteTraineeValue : kTraineeValue;
  for (const Trainee& trainee : kTrainees) {
    const MapUnit* unit = FindUnitByCharacter(trainee.character);
    if (TraineeEligible(unit, trainee.traineeClass)) {
      SetPromotionChoice(start, PromotionsOf(trainee.traineeClass));
      // At most one trainee starts per call; another is looked for only if the state returns to
      // undecided and PromotionStartStep calls again.
      StartPromotionFromItem(proc, trainee.character, value);
      return kPromotionRunning;
    }
    if (!unit) break;
  }
  return kPromotionDone;
}

void ClearStartState(Proc* proc) { StartOf(proc)->state = kPromotionUndecided; }

// The running state matches neither branch, so the process idles until its state is set to done,
// or to undecided, which makes it choose again.
void PromotionStartStep(Proc* proc) {
  PromotionStartProc* start = StartOf(proc);
  if (start->state == kPromotionDone) {
    ProcStopRoutine(proc);
  } else if (start->state == kPromotionUndecided) {
    // The result is stored after the call returns, so it overwrites any state written while the
    // flow was being started.
    start->state = static_cast<uint8_t>(ChoosePromotion(proc));
  }
}

void SpawnPromotionStart(Proc* parent, int mode, MapUnit* unit, int slot) {
  Proc* proc = ProcSpawnBlocking(kPromotionStartScript, parent);
  if (!proc) return;
  // The fields are filled after the spawn; the script sleeps before its first call, so they are in
  // place when the steps read them.
  PromotionStartProc* start = StartOf(proc);
  start->state = kPromotionUndecided;
  start->mode = static_cast<uint8_t>(mode);
  start->character = static_cast<uint8_t>(UnitCharacterNumber(unit));
  start->choice = 0;
  start->forcedClass = 0;
  start->unit = unit;
  start->itemSlot = slot;
}

void ClearBattleWeapons(BattleUnit* battleUnit) {
  battleUnit->weapon = 0;
  battleUnit->weaponBefore = 0;
}

}  // namespace

const ProcCommand kPromotionStartScript[] = {
    ProcCmdName("PromotionStart"),         ProcCmdSleep(3), ProcCmdCall(ClearStartState),
    ProcCmdSetRoutine(PromotionStartStep), ProcCmdEnd(),
};

int ChoosePromotion(Proc* proc) {
  PromotionStartProc* start = StartOf(proc);
  if (start->mode == kPromotionTraineeCheck) return ChooseTraineePromotion(proc);
  start->choice = 1;
  const uint8_t* promotions = PromotionsOf(UnitClassNumber(FindUnitByCharacter(start->character)));
  if (!promotions[0] && !promotions[1]) {
    // Only StartPromotionItemMapProc locks the map animations, so only its mode unlocks them when
    // there is nothing to promote to; without this the lock would stay.
    if (start->mode == kPromotionOnMap) {
      UnlockMapAnimations();
      ReloadMapGraphics();
    }
    return kPromotionDone;
  }
  SetPromotionChoice(start, promotions);
  StartPromotionFromItem(proc, start->character, kTraineeValue);
  return kPromotionRunning;
}

void StartPromotionItemMapProc(Proc* parent) {
  SpawnPromotionStart(parent, kPromotionOnMap, UnitBySlot(gActionData.subject), gActionData.itemSlot);
  LockMapAnimations();
  MoveUnitEndAll();
}

void StartPromotionFromItemMenu(Proc* menu, MapUnit* unit, int slot) {
  // A slot of -1 skips the array read and leaves weaponBefore as it was.
  if (slot >= 0 && slot < kUnitItemSlots) {
    gBattleActor.weaponBefore = gBattleTarget.weaponBefore = unit->items[slot];
  }
  gBattleActor.weapon = gBattleTarget.weapon = static_cast<uint16_t>(UnitActiveWeapon(unit));
  gBattleTarget.statusInflicted = kNoStatusInflicted;
  SpawnPromotionStart(menu, kPromotionFromMenu, unit, slot);
}

void StartTraineePromotionCheck(Proc* screen) {
  ClearBattleWeapons(&gBattleActor);
  ClearBattleWeapons(&gBattleTarget);
  gBattleTarget.statusInflicted = kNoStatusInflicted;
  SpawnPromotionStart(screen, kPromotionTraineeCheck, nullptr, -1);
}
