// The map battle's HP windows, the experience bar and the level-up box, and
// the stat-gain arrow sprites that a screen reuses.
#pragma once

#include <cstdint>

struct Proc;

// A gauge: cells of {width, first tile} ended by width 0.
struct MapGaugeCell {
  uint8_t width;
  uint16_t firstTile;
};

void StartMapBattleHud(Proc* parent);
void EndMapBattleHud();
void RedrawMapHpLine(int actor);
void StartMapExpBar(Proc* parent);                 // blocking child
void StartMapLevelUpBox(int actor, Proc* parent);  // blocking child
void StartStatGainArrows(int tileBase, int palette, int priority, Proc* parent);
void EndStatGainArrows();
void DrawStatGainMarker(int x, int y, int value);
void DrawLevelUpStatMarker(int x, int y, int line, int gain);
// Fills one tile entry per cell for value of maximum; a maximum of 0 or
// below gives an empty gauge.
void DrawMapGauge(uint16_t* entries, const MapGaugeCell* gauge, int palette, int value, int maximum);
