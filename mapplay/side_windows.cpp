#include "mapplay/side_windows.h"

// NOT BUILT YET: the side windows; none show.
void StartMapSideWindows() {}
void EndMapSideWindows() {}
