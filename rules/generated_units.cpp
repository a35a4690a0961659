/*
 * Draws the class, level and items of generated units from weighted tables. PickWeightedPosition
 * is the shared step: it turns one percent roll into a position of a five-entry row.
 * PickGeneratedClass applies it to a class set, while PickGeneratedItems applies it twice per
 * item, first to choose an item list and then to choose an entry in that list.
 * GenerateDefinitionItems writes the result into a definition whose class is already set. The
 * functions share the main random generator, so the number and order of the draws affect the rolls
 * that come after them.
 */
#include "rules/generated_units.h"

#include "engine/core/random.h"
#include "port/core/log.h"
#include "rules/items.h"
#include "rules/level_ups.h"
#include "rules/unit_create.h"

// clang-format off
const GeneratedClassSet kGeneratedClassSets[kGeneratedClassSetCount + 1] = {
    {{82, 83, 84, 85, 0}, {82, 3, 10, 5, 0}},
    {{82, 83, 84, 85, 0}, {60, 30, 5, 5, 0}},
    {{84, 85, 82, 83, 0}, {75, 10, 10, 5, 0}},
    {{86, 87, 0, 0, 0}, {80, 20, 0, 0, 0}},
    {{85, 84, 82, 0, 0}, {80, 15, 5, 0, 0}},
    {{87, 86, 0, 0, 0}, {80, 20, 0, 0, 0}},
    {{88, 91, 93, 0, 0}, {70, 20, 10, 0, 0}},
    {{89, 92, 94, 0, 0}, {70, 20, 10, 0, 0}},
    {{90, 83, 0, 0, 0}, {95, 5, 0, 0, 0}},
    {{91, 93, 88, 0, 0}, {70, 20, 10, 0, 0}},
    {{92, 94, 89, 0, 0}, {70, 20, 10, 0, 0}},
    {{93, 88, 91, 0, 0}, {70, 20, 10, 0, 0}},
    {{94, 89, 92, 0, 0}, {70, 20, 10, 0, 0}},
    {{95, 88, 99, 91, 0}, {75, 10, 10, 5, 0}},
    {{95, 88, 0, 0, 0}, {80, 20, 0, 0, 0}},
    {{95, 99, 0, 0, 0}, {80, 20, 0, 0, 0}},
    {{96, 89, 100, 92, 0}, {75, 10, 10, 5, 0}},
    {{96, 89, 0, 0, 0}, {80, 20, 0, 0, 0}},
    {{96, 100, 0, 0, 0}, {80, 20, 0, 0, 0}},
    {{99, 95, 88, 0, 0}, {80, 10, 10, 0, 0}},
    {{99, 95, 0, 0, 0}, {80, 20, 0, 0, 0}},
    {{100, 96, 89, 0, 0}, {80, 10, 10, 0, 0}},
    {{100, 96, 0, 0, 0}, {80, 20, 0, 0, 0}},
    {{97, 0, 0, 0, 0}, {100, 0, 0, 0, 0}},
    {{101, 0, 0, 0, 0}, {100, 0, 0, 0, 0}},
    {{82, 83, 91, 88, 95}, {60, 10, 10, 10, 10}},
    {{88, 95, 0, 0, 0}, {80, 20, 0, 0, 0}},
    {{124, 0, 0, 0, 0}, {100, 0, 0, 0, 0}},
    {{125, 0, 0, 0, 0}, {100, 0, 0, 0, 0}},
    {{255, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
};
// Each row holds the class, the first and second item lists, the weights for choosing among those
// lists, and the weight row to use inside the chosen list. For class 82 the first item comes from
// list 21 with weight row 1, which gives item 173 at 95 percent and 174 at 5. Its second item has
// a 10 percent chance to come from list 31 with weight row 2; the other 90 percent lead to list 0,
// no second item.
const GeneratedItemEntry kGeneratedItemTable[kGeneratedItemEntryCount + 1] = {
    {82, {21, 0, 0, 0, 0}, {31, 0, 0, 0, 0}, {100, 0, 0, 0, 0}, {10, 90, 0, 0, 0}, {1, 0, 0, 0, 0}, {2, 0, 0, 0, 0}},
    {83, {22, 0, 0, 0, 0}, {34, 32, 0, 0, 0}, {100, 0, 0, 0, 0}, {5, 7, 88, 0, 0}, {3, 0, 0, 0, 0}, {4, 5, 0, 0, 0}},
    {84, {1, 3, 6, 8, 7}, {31, 3, 8, 7, 0}, {35, 10, 35, 10, 10}, {5, 2, 2, 3, 88}, {6, 7, 6, 8, 9}, {2, 10, 10, 11, 0}},
    {85, {16, 17, 18, 0, 0}, {31, 32, 19, 34, 0}, {90, 5, 5, 0, 0}, {3, 3, 3, 1, 90}, {12, 13, 14, 0, 0}, {2, 5, 15, 16, 0}},
    {86, {4, 3, 9, 8, 7}, {32, 47, 5, 10, 0}, {33, 12, 33, 12, 10}, {5, 1, 3, 3, 88}, {17, 7, 18, 8, 19}, {5, 20, 21, 22, 0}},
    {87, {16, 17, 18, 0, 0}, {32, 36, 33, 20, 0}, {88, 6, 6, 0, 0}, {4, 1, 1, 4, 90}, {12, 13, 14, 0, 0}, {5, 23, 24, 25, 0}},
    {88, {23, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {100, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {26, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
    {89, {24, 0, 0, 0, 0}, {38, 33, 34, 0, 0}, {100, 0, 0, 0, 0}, {2, 1, 2, 95, 0}, {27, 0, 0, 0, 0}, {19, 28, 29, 0, 0}},
    {90, {14, 13, 12, 15, 0}, {33, 34, 43, 15, 0}, {65, 20, 10, 5, 0}, {1, 3, 1, 5, 90}, {30, 10, 31, 32, 0}, {28, 33, 34, 35, 0}},
    {91, {27, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {100, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {13, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
    {92, {28, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {100, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {13, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
    {93, {11, 13, 12, 0, 0}, {31, 34, 12, 13, 0}, {70, 20, 10, 0, 0}, {3, 1, 3, 3, 90}, {36, 37, 38, 0, 0}, {39, 33, 40, 10, 0}},
    {94, {14, 13, 12, 19, 0}, {44, 15, 13, 20, 0}, {55, 20, 10, 15, 0}, {1, 2, 2, 3, 92}, {30, 37, 41, 42, 0}, {43, 44, 10, 19, 0}},
    {95, {25, 0, 0, 0, 0}, {34, 31, 0, 0, 0}, {100, 0, 0, 0, 0}, {2, 4, 94, 0, 0}, {45, 0, 0, 0, 0}, {46, 39, 0, 0, 0}},
    {96, {26, 0, 0, 0, 0}, {42, 34, 32, 0, 0}, {100, 0, 0, 0, 0}, {1, 1, 4, 94, 0}, {47, 0, 0, 0, 0}, {48, 46, 5, 0, 0}},
    {97, {29, 0, 0, 0, 0}, {32, 33, 45, 34, 0}, {100, 0, 0, 0, 0}, {5, 1, 1, 1, 92}, {49, 0, 0, 0, 0}, {5, 28, 48, 50, 0}},
    {99, {6, 8, 7, 0, 0}, {34, 7, 8, 31, 0}, {70, 20, 10, 0, 0}, {2, 3, 3, 4, 88}, {51, 10, 52, 0, 0}, {33, 52, 10, 39, 0}},
    {100, {9, 8, 7, 10, 0}, {46, 8, 10, 33, 0}, {65, 20, 10, 5, 0}, {1, 3, 3, 1, 92}, {53, 10, 54, 55, 0}, {56, 10, 57, 28, 0}},
    {101, {30, 0, 0, 0, 0}, {38, 33, 37, 0, 0}, {100, 0, 0, 0, 0}, {2, 1, 1, 96, 0}, {13, 0, 0, 0, 0}, {58, 59, 60, 0, 0}},
    {124, {39, 13, 12, 15, 0}, {49, 35, 36, 15, 38}, {77, 10, 3, 10, 0}, {3, 28, 11, 8, 50}, {61, 62, 63, 64, 0}, {65, 66, 67, 68, 69}},
    {125, {24, 0, 0, 0, 0}, {35, 37, 38, 48, 36}, {100, 0, 0, 0, 0}, {20, 25, 30, 5, 20}, {70, 0, 0, 0, 0}, {66, 71, 71, 72, 73}},
    {255, {}, {}, {}, {}, {}, {}},
};
// Rows are addressed by index from kGeneratedItemTable, so inserting or removing one shifts the
// references after it. A 0 pads a short list and means no item if it is drawn.
const uint8_t kGeneratedItemLists[kGeneratedItemListCount][kGeneratedPositions] = {
    {0, 0, 0, 0, 0},
    {1, 2, 3, 8, 0},
    {5, 6, 8, 17, 0},
    {13, 14, 15, 18, 19},
    {1, 3, 5, 6, 8},
    {11, 12, 13, 17, 0},
    {20, 21, 22, 24, 28},
    {17, 28, 29, 150, 0},
    {26, 27, 30, 141, 149},
    {20, 22, 24, 0, 0},
    {25, 26, 28, 29, 150},
    {31, 32, 34, 40, 0},
    {39, 40, 41, 43, 134},
    {36, 37, 38, 42, 90},
    {31, 32, 34, 39, 134},
    {35, 36, 41, 43, 0},
    {45, 46, 48, 0, 0},
    {52, 0, 0, 0, 0},
    {49, 51, 0, 0, 0},
    {45, 46, 49, 51, 52},
    {49, 50, 51, 52, 0},
    {173, 174, 0, 0, 0},
    {173, 174, 175, 176, 0},
    {139, 175, 176, 0, 0},
    {139, 175, 176, 0, 0},
    {172, 179, 180, 0, 0},
    {172, 179, 180, 0, 0},
    {177, 0, 0, 0, 0},
    {178, 0, 0, 0, 0},
    {171, 172, 181, 0, 0},
    {144, 0, 0, 0, 0},
    {154, 155, 156, 157, 158},
    {157, 158, 159, 184, 185},
    {109, 116, 117, 118, 0},
    {108, 109, 110, 111, 112},
    {100, 101, 103, 104, 151},
    {93, 102, 109, 136, 0},
    {93, 94, 95, 97, 98},
    {91, 92, 95, 96, 99},
    {32, 35, 36, 39, 134},
    {0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0},
    {94, 95, 97, 104, 0},
    {41, 91, 92, 99, 151},
    {41, 49, 91, 96, 101},
    {92, 95, 97, 104, 0},
    {29, 93, 94, 103, 0},
    {17, 29, 93, 98, 100},
    {98, 99, 109, 116, 117},
    {98, 99, 116, 117, 161},
};
// Weights belong to positions and not to items: the same row can serve several lists, so a change
// here reaches each class that names the row. Row 0 has no weight at all and never gives a
// position. The closing row of 255s lies past kGeneratedWeightRowCount and is refused by
// DrawListItem.
const uint8_t kGeneratedPositionWeights[kGeneratedWeightRowCount + 1][kGeneratedPositions] = {
    {0, 0, 0, 0, 0},
    {95, 5, 0, 0, 0},
    {5, 10, 30, 40, 15},
    {25, 70, 3, 2, 0},
    {30, 20, 0, 30, 20},
    {30, 40, 0, 20, 10},
    {55, 12, 25, 8, 0},
    {25, 25, 15, 15, 20},
    {20, 20, 20, 15, 25},
    {1, 70, 0, 29, 0},
    {20, 20, 20, 20, 20},
    {65, 0, 35, 0, 0},
    {62, 30, 8, 0, 0},
    {100, 0, 0, 0, 0},
    {70, 30, 0, 0, 0},
    {12, 13, 25, 25, 25},
    {40, 30, 10, 10, 10},
    {10, 52, 20, 10, 8},
    {10, 82, 8, 0, 0},
    {25, 25, 25, 25, 0},
    {20, 20, 30, 1, 29},
    {25, 25, 30, 20, 0},
    {5, 50, 10, 20, 15},
    {70, 29, 0, 1, 0},
    {50, 0, 0, 50, 0},
    {25, 30, 20, 25, 0},
    {70, 20, 10, 0, 0},
    {50, 30, 20, 0, 0},
    {50, 2, 3, 45, 0},
    {30, 10, 20, 20, 20},
    {10, 55, 5, 10, 20},
    {10, 0, 35, 40, 15},
    {5, 10, 65, 20, 0},
    {30, 40, 10, 10, 10},
    {40, 15, 15, 1, 29},
    {25, 25, 35, 15, 0},
    {75, 20, 5, 0, 0},
    {20, 25, 20, 20, 15},
    {5, 40, 10, 40, 5},
    {10, 10, 30, 40, 10},
    {5, 70, 0, 20, 5},
    {5, 10, 40, 40, 5},
    {0, 40, 20, 20, 20},
    {20, 20, 15, 15, 30},
    {25, 20, 35, 20, 0},
    {3, 80, 17, 0, 0},
    {20, 40, 20, 20, 0},
    {5, 10, 85, 0, 0},
    {30, 20, 30, 20, 0},
    {60, 3, 37, 0, 0},
    {20, 40, 20, 10, 10},
    {50, 12, 25, 8, 5},
    {0, 70, 0, 30, 0},
    {20, 70, 10, 0, 0},
    {0, 30, 30, 40, 0},
    {10, 20, 20, 10, 40},
    {40, 15, 15, 30, 0},
    {25, 25, 10, 20, 20},
    {20, 20, 10, 49, 1},
    {50, 5, 15, 30, 0},
    {26, 26, 21, 26, 1},
    {5, 5, 25, 20, 45},
    {0, 25, 25, 25, 25},
    {0, 0, 0, 100, 0},
    {0, 0, 100, 0, 0},
    {5, 5, 1, 4, 85},
    {15, 30, 15, 30, 10},
    {0, 28, 22, 50, 0},
    {5, 25, 55, 15, 0},
    {30, 30, 10, 30, 0},
    {90, 0, 10, 0, 0},
    {29, 29, 13, 29, 0},
    {1, 1, 95, 1, 2},
    {0, 10, 60, 30, 0},
    {255, 255, 255, 255, 255},
};
// clang-format on

namespace {

constexpr uint8_t kEndClass = 255;
// Level offsets by percent roll: the roll stays in the first band whose
// bound it does not pass (the first band includes its bound).
constexpr int kLevelBandInclusive = 4;
// With the inclusive first band, the rolls give these changes to the level: 0 to 4 is -2, 5 to 14
// is -1, 15 to 63 is 0, 64 to 83 is +1, 84 to 93 is +2, 94 to 98 is +3 and 99 is +4.
constexpr int kLevelBands[] = {15, 64, 84, 94, 99};
// Offsets are counted from 0 upwards and shifted down by this, so offset 2 leaves the level as it
// was.
constexpr int kLevelOffsetBase = 2;
// A first item of these kinds comes with a second copy of the second item,
// and the classes below swap their second item for a weapon of their own.
constexpr int kPairedKindA = 181;
constexpr int kPairedKindB = 172;
struct ClassWeapon {
  uint8_t klass;
  uint8_t kind;
};
// In the item table, only these three classes have first-item lists that contain 172 or 181, so
// each class that reaches the pairing has its own weapon here.
constexpr ClassWeapon kPairedClassWeapons[] = {{95, 179}, {96, 180}, {97, 171}};
constexpr int kDropEffectNone = 1;  // weapon effect of items that never drop with the second item

// The search stops at the row of class 255, which must stay last. A class without a row, such as
// 98, gives null.
const GeneratedItemEntry* ItemEntryOf(int klass) {
  for (const GeneratedItemEntry* entry = kGeneratedItemTable; entry->klass != kEndClass; ++entry) {
    if (entry->klass == klass) return entry;
  }
  return nullptr;
}

// The item at the position drawn by position-weight row `row` in item list
// `list`; 0 when the row or list does not exist or no position is drawn.
int DrawListItem(int list, int row) {
  // Only the upper bounds are tested because both numbers come from uint8_t table fields and
  // cannot be negative.
  if (row >= kGeneratedWeightRowCount || list >= kGeneratedItemListCount) {
    LogWarning("generated items: list %d or weight row %d does not exist; no item", list, row);
    return 0;
  }
  const int position = PickWeightedPosition(kGeneratedPositionWeights[row]);
  if (position == kGeneratedNoPick) {
    LogWarning("generated items: weight row %d gave no position; no item", row);
    return 0;
  }
  // The result can still be 0 where the drawn position is padding, and callers treat that as no
  // item.
  return kGeneratedItemLists[list][position];
}

}  // namespace

// Weights {10, 90, 0, 0, 0} give position 0 for rolls 0 to 9 and position 1 for 10 to 99. A
// position of weight 0 adds nothing to the total and so cannot be picked. Exactly one roll is
// taken, even when no position results.
int PickWeightedPosition(const uint8_t* weights) {
  const int roll = RandomPercent();
  int total = 0;
  for (int position = 0; position < kGeneratedPositions; ++position) {
    total += weights[position];
    if (roll < total) return position;
  }
  return kGeneratedNoPick;
}

int PickGeneratedClass(int set) {
  // The end mark sits at index kGeneratedClassSetCount and is refused here, so its 255 is never
  // returned as a class. A refused set takes no roll.
  if (set < 0 || set >= kGeneratedClassSetCount) {
    LogWarning("generated class: set %d is past the last set; no unit", set);
    return kGeneratedNoClass;
  }
  const GeneratedClassSet& classes = kGeneratedClassSets[set];
  const int position = PickWeightedPosition(classes.weights);
  if (position == kGeneratedNoPick) {
    LogWarning("generated class: set %d gave no class; no unit", set);
    return kGeneratedNoClass;
  }
  return classes.classes[position];
}

int RandomLevelBonus(int level) {
  const int roll = RandomPercent();
  int offset = 0;
  if (roll > kLevelBandInclusive) {
    offset = 1;
    // Each bound the roll has reached adds one. A roll of 70 passes 15 and 64 and stops at 84 with
    // offset 3, one level up.
    for (int bound : kLevelBands) {
      if (roll < bound) break;
      ++offset;
    }
  }
  const int result = level + offset - kLevelOffsetBase;
  // The result is held between 1 and kMaxLevel: level 1 with a roll of 3 works out at -1 and
  // becomes 1.
  return result < 1 ? 1 : result > kMaxLevel ? kMaxLevel : result;
}

// A class with an entry takes two to four rolls. The first item is drawn completely before the
// second, and changing that order would change the items that a given random state produces.
uint32_t PickGeneratedItems(int klass) {
  const GeneratedItemEntry* entry = ItemEntryOf(klass);
  if (!entry) return 0;
  int first = 0;
  const int firstPosition = PickWeightedPosition(entry->firstWeights);
  if (firstPosition == kGeneratedNoPick) {
    LogWarning("generated items: class %d drew no first item", klass);
  } else {
    first = DrawListItem(entry->firstLists[firstPosition], entry->firstRows[firstPosition]);
  }
  int second = 0;
  const int secondPosition = PickWeightedPosition(entry->secondWeights);
  // Having no second item is a normal outcome, so it is not logged. Class 88, for instance, has
  // only zero weights here. List 0 is tested before the draw, which saves the roll inside the
  // list.
  if (secondPosition != kGeneratedNoPick && entry->secondLists[secondPosition]) {
    second = DrawListItem(entry->secondLists[secondPosition], entry->secondRows[secondPosition]);
  }
  // The two kinds are packed as high and low halves: 173 and 154 give 0x00AD009A.
  return static_cast<uint32_t>(first) << 16 | static_cast<uint32_t>(second);
}

void GenerateDefinitionItems(UnitDefinition* definition) {
  const uint32_t pair = PickGeneratedItems(definition->unitClass);
  const int first = static_cast<int>(pair >> 16);
  const int second = static_cast<int>(pair & 0xFFFF);
  // All slots are emptied first, so nothing from the source definition remains when fewer items
  // are drawn.
  for (uint8_t& item : definition->items) item = 0;
  definition->items[0] = static_cast<uint8_t>(first);
  definition->items[1] = static_cast<uint8_t>(second);
  // If class 95 draws 172 first and 154 second, the slots become 172, 179 and 154. The second item
  // is copied to slot 2 before slot 1 is overwritten, so it is kept.
  if (first == kPairedKindA || first == kPairedKindB) {
    definition->items[2] = static_cast<uint8_t>(second);
    for (const ClassWeapon& weapon : kPairedClassWeapons) {
      if (weapon.klass == definition->unitClass) definition->items[1] = weapon.kind;
    }
  }
  // The test uses the drawn second item, not whatever slot 1 holds after the swap. With no second
  // item the weapon effect is not looked up.
  const bool drops = second != 0 && ItemWeaponEffect(first) != kDropEffectNone;
  uint32_t word = UnitDefinitionWord(definition);
  // The bit is cleared as well as set, so a drop bit already present in the definition does not
  // survive a draw that should not drop.
  word = drops ? word | kDefinitionDrop : word & ~kDefinitionDrop;
  WriteBitField(definition->word, 0, 32, word);
}
