#include "mapplay/map_notices.h"

// NOT BUILT YET: notice windows, the promotion start, the item sparkle and
// the tile effects; nothing is shown and nobody waits.
Proc* StartMapNoticeWithIcon(Proc*, int, const char*) { return nullptr; }
Proc* ShowValueNoticeWindow(Proc*, int, const char*, int, const char*) { return nullptr; }
void StartPromotionItemMapProc(Proc*) {}
void StartItemSparkle(Proc*, int, int) {}
void StartItemTileEffectA(Proc*, int, int) {}
void StartItemTileEffectB(Proc*, int, int) {}
