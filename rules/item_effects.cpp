#include "rules/item_effects.h"

// NOT BUILT YET: item and staff effects; using an item does nothing.
void ExecuteItemEffect(Proc*) {}
void UnlockAtTargetTile() {}
