#include "screens/support_viewer.h"

#include "port/core/not_built.h"

// NOT BUILT YET: the support viewer; it ends at once.
void StartSupportViewerFromSave(Proc*) { NotBuilt("support viewer", "StartSupportViewerFromSave"); }

// NOT BUILT YET: the support viewer of the running game; it ends at once.
void StartSupportViewerFromPrep(Proc*) { NotBuilt("support viewer", "StartSupportViewerFromPrep"); }
