// The computer players' staves and special items: which ally to heal,
// restore or warp, which enemy to silence or put to sleep, and when to use a
// door key, a lockpick, an antidote or the chest-opening skill.
#pragma once

#include <cstdint>

#include "mapplay/ai/ai_scripts.h"

struct MapUnit;

bool AiFindTargetWithFilter(AiUnitFilter filter);  // the staff step; true when recorded
bool AiTrySpecialItems();
void AiStageSpecialItems();  // decision stage 3

// The staff handlers, each called with the staff's slot and the filter.
using AiStaffHandler = void (*)(int slot, AiUnitFilter filter);
AiStaffHandler AiStaffHandlerFor(int kind);  // null for kinds without one
void AiStaffHealAdjacent(int slot, AiUnitFilter filter);
void AiStaffHealAtRange(int slot, AiUnitFilter filter);
void AiStaffHealArea(int slot, AiUnitFilter filter);
void AiStaffWarp(int slot, AiUnitFilter filter);
void AiStaffRestore(int slot, AiUnitFilter filter);
void AiStaffSilence(int slot, AiUnitFilter filter);
void AiStaffSleepOrRage(int slot, AiUnitFilter filter);
void AiStaffNone(int slot, AiUnitFilter filter);

// Helpers.
void AiStaffMovementMap();
bool AiStaffStandTile(int x, int y, int* outX, int* outY);
bool AiBestStaffStandTile(int* outX, int* outY);
int AiCountRetreatingInFaction();
int AiCountRetreatingAllies(int x, int y);
bool AiUnitUsesMagicItem(const MapUnit* unit);
bool AiUnitCanUseAnItem(const MapUnit* unit);
bool AiWarpDestination(int* outX, int* outY);

// The special items.
bool AiFindDoorStand(const uint8_t* terrains, int flags, int* outX, int* outY);
bool AiDoorKeyGoal(const MapUnit* unit, int* outX, int* outY);
bool AiFindThiefGoal(int flags, int* standX, int* standY, int* goalX, int* goalY);
bool AiThiefGoalTwoPass(const MapUnit* unit, int flags, int* standX, int* standY, int* goalX, int* goalY);
void AiUseDoorKey(int slot);
void AiUseLockpick(int slot);
void AiUseAntidote(int slot);
bool AiClassChestSkill();
