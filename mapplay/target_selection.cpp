#include "mapplay/target_selection.h"

// NOT BUILT YET: the selection process; nothing starts.
Proc* StartTargetSelection(const TargetSelectionTemplate*) { return nullptr; }

// NOT BUILT YET: the selection process; nothing starts.
Proc* StartTargetSelectionEx(const TargetSelectionTemplate*, TargetAction) { return nullptr; }

// NOT BUILT YET: the selection process; nothing to close.
Proc* CloseTargetSelection(Proc*) { return nullptr; }
