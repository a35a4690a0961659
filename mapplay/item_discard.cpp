#include "mapplay/item_discard.h"

// NOT BUILT YET: the item sparkle; nothing is shown.
void StartItemSparkle(Proc*, int, int) {}
