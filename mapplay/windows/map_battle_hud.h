// The map battle's HP windows, the experience bar and the level-up box, and
// the stat-gain arrow sprites that a screen reuses.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

// A gauge: cells of {width, first tile} ended by width 0.
struct MapGaugeCell {
  uint8_t width;
  uint16_t firstTile;
};

// The gauges' cells; a gauge spans 1 + the sum of (width - 1) steps.
extern const MapGaugeCell MapHpGauge[];
extern const MapGaugeCell MapExpGauge[];
constexpr int kMapHpGaugeCells = 7;
constexpr int kMapExpGaugeCells = 13;
constexpr int kMapGaugePalette = 5;

// User areas of the processes.
struct MapBattleHudProc {
  uint8_t baseColumn;  // always 15
  uint8_t row;
  Proc* parent;
  int16_t opening;  // half height of the reveal curtain
};

struct MapExpBarProc {
  int16_t shown;
  int16_t target;  // experience before the battle plus the gain
  int16_t actor;
  int16_t opening;
};

struct MapLevelUpBoxProc {
  int16_t actor;
  uint8_t nextStat;
  uint8_t delay;
  int16_t scroll;
};

struct StatGainArrowsProc {
  uint16_t tileBase;
  uint16_t palette;
  uint16_t priority;
};

struct StatGainArrowCycleProc {
  uint32_t counter;
  int16_t palette;
};

// One line of the level-up box: where its label and value go, and the
// label's text for units without and with magic.
struct LevelUpStatLine {
  uint8_t column;
  uint8_t row;
  uint16_t label;
  uint16_t magicLabel;
};
constexpr int kLevelUpStatLines = 9;  // level, then the eight stats
extern const LevelUpStatLine LevelUpStatLayout[kLevelUpStatLines];

extern const ProcCommand kMapBattleHudScript[];
extern const ProcCommand kMapExpBarScript[];
extern const ProcCommand kMapLevelUpBoxScript[];
extern const ProcCommand kStatGainArrowsScript[];
extern const ProcCommand kStatGainArrowCycleScript[];

// Set once graphics the windows need were missing from the ROM and that was
// logged; further misses stay quiet.
extern uint8_t gMapHudMissingDataLogged;
// Set once an experience bar that could not end was refused and logged.
extern uint8_t gMapExpBarRangeLogged;

void StartMapBattleHud(Proc* parent);
int MapBattleHudRow();  // the row rule for the present actors, camera and count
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
