#include "mapplay/help_box.h"

// NOT BUILT YET: the help message box; nothing is shown, nothing to end.
void EndHelpMessageBox() {}
