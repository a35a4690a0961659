// How a strike or use of each item is shown: on the battle map (actors, the
// strike script, HP display, facing, flash) and in the battle scene (the
// effect index). Keyed by item index, searched from the first record; an
// item missing from the table takes the end record's values.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/proc.h"

struct WeaponMapAnimEntry {
  uint16_t item;  // 0xFFFF ends the table
  uint8_t actorCount;
  uint8_t reserved0;
  uint16_t effect;  // 0xFFFF none, 0xFFFE handled by the item's own path
  uint16_t reserved1;
  const ProcCommand* mapScript;  // null: the default strike
  uint8_t hpFlag;
  uint8_t facingMode;
  uint8_t flash;
  uint8_t reserved2;
  uint32_t reserved3;
};
// The host pointer is twice the console's, and the two words after it fill
// the rest, so the record keeps its 24 bytes with the script at 8.
static_assert(sizeof(WeaponMapAnimEntry) == 24);
static_assert(offsetof(WeaponMapAnimEntry, effect) == 4);
static_assert(offsetof(WeaponMapAnimEntry, mapScript) == 8);
static_assert(offsetof(WeaponMapAnimEntry, hpFlag) == 16);
static_assert(offsetof(WeaponMapAnimEntry, flash) == 18);

constexpr uint16_t kItemAnimationEndKey = 0xFFFF;
constexpr uint16_t kItemAnimationNoEffect = 0xFFFF;
constexpr uint16_t kItemAnimationOwnPath = 0xFFFE;
constexpr int kItemAnimationRecordCount = 161;

// The records in table order, then the end record (the default).
extern const WeaponMapAnimEntry kItemAnimationTable[kItemAnimationRecordCount + 1];

// Each takes an item value; only its item index is read.
const WeaponMapAnimEntry* FindWeaponMapAnimEntry(int item);  // the end record when missing
int GetWeaponMapAnimKind(int item);                          // actor count
const ProcCommand* GetWeaponMapAnimScript(int item);
int GetWeaponMapAnimHpFlag(int item);
int GetWeaponMapAnimParamB(int item);  // facing mode
int GetWeaponMapAnimFlash(int item);
int GetWeaponMapAnimEffect(int item);  // for the battle scene
