#include "mapplay/map_battle_hud.h"

// NOT BUILT YET: the HP windows, experience bar and level-up box; nothing
// is shown and the HP bars are never busy.
void StartMapBattleHud(Proc*) {}
void EndMapBattleHud() {}
void RedrawMapHpLine(int) {}
void StartMapExpBar(Proc*) {}
void StartMapLevelUpBox(int, Proc*) {}
void StartStatGainArrows(int, int, int, Proc*) {}
void EndStatGainArrows() {}
void DrawStatGainMarker(int, int, int) {}
void DrawLevelUpStatMarker(int, int, int, int) {}
void DrawMapGauge(uint16_t*, const MapGaugeCell*, int, int, int) {}
