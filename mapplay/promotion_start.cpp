#include "mapplay/promotion_start.h"

// NOT BUILT YET: promotion from the map; nothing is shown.
void StartPromotionItemMapProc(Proc*) {}
