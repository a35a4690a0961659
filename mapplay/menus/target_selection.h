// The map target selection: the cursor steps through the linked candidate
// list only, and the definition's callbacks answer each step and key. Game
// logic stays locked while a selection runs.
#pragma once

#include "engine/ui/menu.h"

struct Proc;

// Starts the selection over the current candidate list (never empty) in
// tree 3; returns its process.
Proc* StartTargetSelection(const TargetSelectionTemplate* definition);
// The same, with A answered by selectOverride instead of onSelect.
Proc* StartTargetSelectionEx(const TargetSelectionTemplate* definition, TargetAction selectOverride);
// onEnd, the lock lowered when the selection raised it, the process ended;
// returns its parent.
Proc* CloseTargetSelection(Proc* proc);
TargetSelectionState* TargetSelectionOf(Proc* proc);  // the state in a selection's user area
