#include "engine/scanline_tables.h"

// NOT BUILT YET: the scanline tables.
void ClearScanlineHook() {}
void EnableScanlineWindow() {}
