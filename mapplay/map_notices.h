// Notices, promotions, sparkles and tile effects that item uses show on the
// map. Each returns or runs as a blocking child of the parent.
#pragma once

struct Proc;

Proc* StartMapNoticeWithIcon(Proc* parent, int icon, const char* text);
Proc* ShowValueNoticeWindow(Proc* parent, int icon, const char* prefix, int number, const char* suffix);
void StartPromotionItemMapProc(Proc* parent);
void StartItemSparkle(Proc* parent, int x, int y);
void StartItemTileEffectA(Proc* parent, int column, int row);
void StartItemTileEffectB(Proc* parent, int column, int row);
