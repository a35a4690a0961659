#include "mapplay/map_menu.h"

// NOT BUILT YET: the map menu; nothing opens.
void OpenMapMenu(int) {}
