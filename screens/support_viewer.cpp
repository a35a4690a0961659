#include "screens/support_viewer.h"

#include "port/core/not_built.h"

// NOT BUILT YET: the support viewer; it ends at once.
void StartSupportViewerFromSave(Proc*) { NotBuilt("support viewer", "StartSupportViewerFromSave"); }
