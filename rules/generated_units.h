// Generic units: the random class, level and items of a definition with
// the generic bit.
#pragma once

#include <cstdint>

struct UnitDefinition;

int RandomClassOfGroup(int group);       // one of the group's classes
int RandomLevelBonus(int level);         // the level with a random offset, 1..20
uint32_t RandomItemsOfClass(int klass);  // (first kind << 16) | second kind; 0 without an entry

// The items of a generic definition (a working copy) for its class, with the
// definition's drop bit (21) following them.
void GenerateDefinitionItems(UnitDefinition* definition);
