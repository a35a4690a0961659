// Unit states: rescue, the active unit and its move, the per-phase resets and
// status countdown, sealing and vision, movement costs, side counts.
#pragma once

#include <cstdint>

struct MapUnit;

// State bits of this family (the rest are with the unit table).
constexpr uint32_t kUnitPhaseBits = 0x442;          // cleared when the unit's side starts a phase
constexpr uint32_t kUnitJustRevealed = 0x100;       // just left terrain 34 or came out of the fog
constexpr uint32_t kUnitKeptUndeployed = 0x200000;  // copy of 0x8 over the preparations screen
constexpr uint32_t kUnitRemovedAfterDeployment = 0x400000;
constexpr uint32_t kUnitKeptGone = 0x4000000;  // copy of 0x10000 over the preparations screen
constexpr uint32_t kUnitsAbsentMask = 0x1000C;
constexpr uint32_t kUnitsNotTickedMask = 0x1002C;

// Ability bits read here.
constexpr uint32_t kAbilityLord = 0x200;
constexpr uint32_t kAbilitySealsMagic = 0x4000000;

// PlayState flags bit 4: the chapter's opening formation has been made.
constexpr uint8_t kPlayFlagFormationMade = 0x10;

// Fixed cost tables of the ROM, 65 signed costs each.
constexpr uint32_t kBallistaMoveCosts = 0x08F07EB4;
constexpr uint32_t kDropSearchMoveCosts = 0x08F07E32;

constexpr int kSealRange = 10;
constexpr int kNoRescueIcon = -1;

// Rescue: the two rescue-partner fields always name each other.
void RescueUnit(MapUnit* unit, MapUnit* target);
MapUnit* DropRescuedUnitAt(MapUnit* unit, int x, int y);   // the dropped unit; null when none
bool TransferRescuedUnit(MapUnit* giver, MapUnit* taker);  // whether the taker could carry it
char* RescuePartnerName(const MapUnit* unit);
void SyncRescuedPosition(MapUnit* unit);
void PlaceRescuedUnitNearby(MapUnit* unit, int* x, int* y);  // outputs untouched when no cell is free

// The active unit and its move.
void SetActiveUnit(MapUnit* unit);
void LiftUnitForMove(MapUnit* unit);
void MoveActiveUnitTo(int x, int y);
MapUnit* CopyUnitToFreeSlot(MapUnit* unit, int base);  // the new record; null when the side is full

// Terrain and movement.
const int8_t* UnitMoveCostTable(const MapUnit* unit);  // null without a table
bool CanUnitEnterTerrain(const MapUnit* unit, int terrain);
bool CanActiveUnitStillMove();

// Phase bookkeeping.
void MarkDeployedCharactersForRecords();
bool TickUnitStatuses();  // whether a torch burned down and the map was redrawn
void ClearAllUnitsHiddenBit();
void ResetPlayerUnitStates();

// What TickUnitStatuses runs, in order, when a torch burned down: the old
// picture into BG2, the grids, the new picture into BG3, the locked fade and
// the sprites.
constexpr int kTorchRedrawStepCount = 5;
extern void (*const kTorchRedrawSteps[kTorchRedrawStepCount])();
void StartLockedMapFade();

// Rules.
bool IsUnitSealed(const MapUnit* unit);    // may not use magic
int UnitVisionRange(const MapUnit* unit);  // fog vision, + 5 with ability 0x8, + the torch nibble
// Answer bits of UnitWeaponStaffUsability and EnemyWeaponStaffUsability.
constexpr int kUsableWeapon = 0x2;
constexpr int kUsableStaff = 0x4;
constexpr int kUsableWeaponAndStaff = kUsableWeapon | kUsableStaff;

int UnitWeaponStaffUsability(const MapUnit* unit);  // kUsableWeapon and kUsableStaff bits
int EnemyWeaponStaffUsability();
int FindUnlockItemSlot(const MapUnit* unit, int terrain);  // -1 when none
int RescueStateIconId(uint32_t abilities);

// Counts.
int CountAvailablePlayerUnits();
int CountLivingEnemyUnits();
int CountLivingOtherUnits();
bool HasFreeUnitSlotAfter(int base);
