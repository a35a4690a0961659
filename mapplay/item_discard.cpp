#include "mapplay/item_discard.h"

// NOT BUILT YET: the item sparkle; nothing is shown.
void StartItemSparkle(Proc*, int, int) {}

// NOT BUILT YET: the item stat window; nothing is shown.
void StartItemStatWindow(Proc*, MapUnit*, int, int) {}
void DrawDiscardItemStats(int) {}
void EndItemStatWindow() {}
