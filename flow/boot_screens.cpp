#include "flow/boot_screens.h"

#include "port/core/not_built.h"

namespace {

// NOT BUILT YET: the boot screens; the stand-in ends at once.
void SkipBootScreens(Proc*) { NotBuilt("boot screens", "kBootScreensScript"); }

}  // namespace

const ProcCommand kBootScreensScript[] = {
    ProcCmdCall(SkipBootScreens),
    ProcCmdEnd(),
};
