#include "mapplay/help_box.h"

// NOT BUILT YET: the help message box; no help text shows.
void ShowHelpMessageBox(Proc*, int) {}
void EndHelpMessageBox() {}
