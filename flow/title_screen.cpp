#include "flow/title_screen.h"

#include "port/core/not_built.h"

// NOT BUILT YET: the title screen; nothing is shown.
void StartTitleScreen(Proc*) { NotBuilt("title screen", "StartTitleScreen"); }
// NOT BUILT YET: the animated title screen; nothing is shown.
void StartTitleScreenAnimated(Proc*) { NotBuilt("title screen", "StartTitleScreenAnimated"); }
// NOT BUILT YET: the quiet title screen; nothing is shown.
void StartTitleScreenQuiet(Proc*) { NotBuilt("title screen", "StartTitleScreenQuiet"); }
