// Creating units from 20-byte unit definitions, and the clamps that keep a
// unit's stats within its class.
#pragma once

#include <cstdint>

#include "engine/core/bit_field.h"

struct MapUnit;

// A definition as chapters, events and the link arena hold it: bytes only,
// the 32-bit fields little-endian and unaligned.
struct UnitDefinition {
  uint8_t character;  // 0 ends a list
  uint8_t unitClass;  // 0: the character's default class
  uint8_t leader;     // character number
  uint8_t word[4];    // auto-level, side, level, x, y, generic, drop, path flag
  uint8_t pathCount;  // 0: the unit starts at x, y
  uint8_t path[4];    // ROM address of 8-byte path points
  uint8_t items[4];   // item kinds; 0 ends them
  uint8_t ai1Script;
  uint8_t ai2Script;
  uint8_t aiByte;  // bits 0-2 AI level
  uint8_t aiExtra;
};
static_assert(sizeof(UnitDefinition) == 20);

// Bits of the definition word.
constexpr uint32_t kDefinitionAutoLevel = 0x1;
constexpr uint32_t kDefinitionGeneric = 1u << 20;
constexpr uint32_t kDefinitionDrop = 1u << 21;
constexpr uint32_t kDefinitionPathFlag = 1u << 22;

inline uint32_t UnitDefinitionWord(const UnitDefinition* definition) {
  return ReadBitField(definition->word, 0, 32);
}
inline uint32_t UnitDefinitionPath(const UnitDefinition* definition) {
  return ReadBitField(definition->path, 0, 32);
}
inline int UnitDefinitionSide(const UnitDefinition* definition) { return definition->word[0] >> 1 & 3; }
inline int UnitDefinitionLevel(const UnitDefinition* definition) { return definition->word[0] >> 3; }

int LoadUnitDefinitions(const UnitDefinition* list);            // until character 0; the count
MapUnit* LoadUnitDefinition(const UnitDefinition* definition);  // null: side 3 or no free record
void InitUnitFromDefinition(MapUnit* unit, const UnitDefinition* definition);
void SetUnitBaseStats(MapUnit* unit);
void ClampUnitStats(MapUnit* unit);

// Levelling without battles: class growth added or removed level by level.
void RaiseWeaponExpForItems(MapUnit* unit, const UnitDefinition* definition);
void AddAverageGrowth(MapUnit* unit, int levels);
void RemoveAverageGrowth(MapUnit* unit, int levels);
void ApplyAverageLevelGrowth(MapUnit* unit);
void ChangeUnitMaxHpBy(MapUnit* unit, int levels);
