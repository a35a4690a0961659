#include "mapplay/unit_action_menu.h"

// NOT BUILT YET: the action menu; nothing opens.
void OpenActionMenu() {}
