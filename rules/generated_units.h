// Generated units: a definition with the generated bit draws its class from
// a class set, varies its level and draws up to two items for its class.
// Every draw takes one percent roll of the main generator; the class and
// item draws are weighted picks over at most five positions.
#pragma once

#include <cstdint>

struct UnitDefinition;

constexpr int kGeneratedPositions = 5;
constexpr int kGeneratedNoPick = 255;  // weights below 100 that no roll reaches
constexpr int kGeneratedNoClass = -1;  // no set or no class drawn

struct GeneratedClassSet {
  uint8_t classes[kGeneratedPositions];  // 255 first: the end of the list
  uint8_t weights[kGeneratedPositions];
};
static_assert(sizeof(GeneratedClassSet) == 10);

// One class's item draws: list rows, position weights and position-weight
// rows for the first and the second item. Class 255 ends the table.
struct GeneratedItemEntry {
  uint8_t klass;
  uint8_t firstLists[kGeneratedPositions];
  uint8_t secondLists[kGeneratedPositions];  // row 0: no second item
  uint8_t firstWeights[kGeneratedPositions];
  uint8_t secondWeights[kGeneratedPositions];
  uint8_t firstRows[kGeneratedPositions];
  uint8_t secondRows[kGeneratedPositions];
};
static_assert(sizeof(GeneratedItemEntry) == 31);

// The program's tables, each followed by its end mark.
constexpr int kGeneratedClassSetCount = 29;
constexpr int kGeneratedItemEntryCount = 21;
constexpr int kGeneratedItemListCount = 50;
constexpr int kGeneratedWeightRowCount = 74;
extern const GeneratedClassSet kGeneratedClassSets[kGeneratedClassSetCount + 1];
extern const GeneratedItemEntry kGeneratedItemTable[kGeneratedItemEntryCount + 1];
extern const uint8_t kGeneratedItemLists[kGeneratedItemListCount][kGeneratedPositions];
extern const uint8_t kGeneratedPositionWeights[kGeneratedWeightRowCount + 1][kGeneratedPositions];

// One roll: the first position whose running weight total exceeds it, or
// kGeneratedNoPick.
int PickWeightedPosition(const uint8_t* weights);

int PickGeneratedClass(int set);         // kGeneratedNoClass: no such set, or no class drawn
int RandomLevelBonus(int level);         // the level with a random offset, 1..20
uint32_t PickGeneratedItems(int klass);  // (first kind << 16) | second kind; 0 without an entry

// The items of a generated definition (a working copy) for its class, with
// the definition's drop bit (21) following them.
void GenerateDefinitionItems(UnitDefinition* definition);
