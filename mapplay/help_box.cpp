#include "mapplay/help_box.h"

// NOT BUILT YET: the help message box; nothing is shown.
void ShowHelpMessageBox(Proc*, int) {}
void EndHelpMessageBox() {}
