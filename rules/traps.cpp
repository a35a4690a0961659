#include "rules/traps.h"

// NOT BUILT YET: the trap list; no entry holds an item.
int BallistaEntryDataByte(int) { return 0; }
