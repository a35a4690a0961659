// Carrying out the action a unit's turn ends in: battles, item and staff
// uses, dances, steals, summons, rescues and drops, talks, supports, visits
// and the rest, with the processes that follow a battle on the map.
#pragma once

#include <cstdint>

struct MapUnit;
struct Proc;
struct ProcCommand;

// Action ids (ActionData::actionId).
enum UnitActionId : uint8_t {
  kUnitActionNone = 0,
  kUnitActionWait = 1,
  kUnitActionAttack = 2,
  kUnitActionUseItem = 3,
  kUnitActionDance = 4,
  kUnitActionSteal = 6,
  kUnitActionSummon = 7,
  kUnitActionSecondSummon = 8,
  kUnitActionRescue = 9,
  kUnitActionDrop = 10,
  kUnitActionTake = 11,
  kUnitActionGive = 12,
  kUnitActionTalk = 14,
  kUnitActionSupport = 15,
  kUnitActionVisit = 16,
  kUnitActionSeize = 17,
  kUnitActionDoorKey = 18,
  kUnitActionChestKey = 20,
  kUnitActionPickLock = 21,
  kUnitActionShop = 23,
  kUnitActionArena = 25,
  kUnitActionUseItemNoTarget = 26,
  kUnitActionTradeDone = 27,
  kUnitActionSupplyDone = 28,
  kUnitActionTradeOpened = 29,
  kUnitActionMoveInterrupted = 30,
  kUnitActionNoCommand = 31,
  kUnitActionMountBallista = 33,
  kUnitActionDismountBallista = 34,
};

// The item slot that stands for the ballista the unit rides.
constexpr int kActionBallistaSlot = 8;
// The one weapon kind whose attack is an item effect.
constexpr int kItemEffectWeaponKind = 0xA6;
// State bit 0x40: the unit is done for the turn, or moving again after its action.
constexpr uint32_t kUnitDoneForTurn = 0x40;
// State bit 0x1000: the unit drops its last item when defeated.
constexpr uint32_t kUnitDropsLastItem = 0x1000;

// Makes the action's subject the active unit and carries the action out.
// 0: a blocking child of the caller was started, the caller waits; 1:
// nothing is left to run. A saved action whose subject has no unit, or
// which lacks a target unit or tile it needs, does nothing and gives 1.
int ApplyUnitAction(Proc* caller);

// The processes that follow actions.
extern const ProcCommand kActionBattleFollowUpScript[];
extern const ProcCommand kArenaActionFollowUpScript[];
extern const ProcCommand kThrowCarriedUnitScript[];
extern const ProcCommand kDropFollowUpScript[];

constexpr int kThrowFrames = 11;

// Throws the unit a fallen carrier held onto the nearest free tile: the
// unit lands there at once, its sprite flies an 11-frame arc.
void StartThrowCarriedUnit(MapUnit* carrier, Proc* parent);

// The item in the action subject's slot: none for slots outside 0..4.
int ActionSlotItem(const MapUnit* subject);
