#include "rules/generated_units.h"

// NOT BUILT YET: the class groups, level offsets and item pairs. Until they
// exist a generic unit keeps its definition's class, level and items.
int RandomClassOfGroup(int group) { return group; }
int RandomLevelBonus(int level) { return level; }
uint32_t RandomItemsOfClass(int) { return 0; }
void GenerateDefinitionItems(UnitDefinition*) {}
