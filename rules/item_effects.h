// Item and staff effects: what using an item or staff does to its user, its
// target or the target tile, the two battle records that show it as a
// battle, and the follow-up processes that finish it.
#pragma once

#include <cstdint>

struct MapUnit;
struct Proc;
struct ProcCommand;

// Item indices with a rule of their own outside the dispatch.
constexpr int kItemDarkBooster = 137;      // sets the state bit below instead of raising stats
constexpr int kItemLevelReduction = 183;   // takes levels away
constexpr int kItemSelfHealShown = 108;    // the self-heal the display shows for 162 too
constexpr uint32_t kUnitBoosted = 0x2000;  // the state bit item 137 sets

// Message ids of the notices.
constexpr int kMessageDarkBooster = 29;
constexpr int kMessageLevelsLost = 60;

// The item in the action's slot, used by the action's subject on the
// action's target or tile. The display and any pending status block the
// caller.
void ExecuteItemEffect(Proc* caller);
// The door or chest at the action's target tile opens (a lock pick).
void UnlockAtTargetTile();

bool IsPromotionItem(int kind);  // promotes the unit that uses it

// A stat booster in the slot: the bonuses, one use; the notice's message id
// (0 for an item without one).
int ApplyStatBooster(MapUnit* unit, int slot);
// The level reduction in the slot without a notice; the levels lost.
int ApplyLevelReductionItem(MapUnit* unit, int slot);
// Where a rescue staff puts the target: the nearest free tile to the user
// that the target can enter; the target's own tile when there is none.
void FindRescueLandingTile(MapUnit* user, const MapUnit* target, int* x, int* y);

// Both battle records for an item used on the unit itself outside the map:
// before as the target, after as the actor. Slot -1: no item is spent.
void SetupItemUseBattleUnits(MapUnit* unit, int slot, bool hide);
void SetupItemEffectBattle(MapUnit* unit, int klass, int slot, bool hide);
void SetupPromotionBattleUnits(MapUnit* unit, int item);

// The follow-up scripts, blocking the acting process.
extern const ProcCommand kItemEffectApplyStatusScript[];
extern const ProcCommand kItemEffectWarpFinishScript[];
extern const ProcCommand kItemEffectAreaStatusScript[];
