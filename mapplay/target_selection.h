// Map target selections: the cursor walks a ring of target candidates.
#pragma once

#include "engine/ui/menu.h"

struct Proc;

Proc* StartTargetSelection(const TargetSelectionTemplate* definition);
Proc* StartTargetSelectionEx(const TargetSelectionTemplate* definition, TargetAction selectOverride);
Proc* CloseTargetSelection(Proc* proc);  // the parent
