// The battle forecast window shown before an attack is confirmed.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"
#include "engine/text/font.h"
#include "engine/ui/menu.h"

// The user area of a "BKSEL" proc. The second screen reads the last four
// fields each frame.
struct ForecastWindowProc {
  int32_t frameCounter;  // frames since the last (re)draw
  int8_t column;         // 20 right half, 0 left half
  int8_t row;
  uint8_t layout;  // 1 compact, 2 detailed
  uint8_t open;
  uint8_t refreshRequest;
  int8_t side;
  int8_t slideStep;
  TextLine namesLine;
  TextLine weaponLine;
  uint8_t actorMarks;  // 0 none, 1, 2 or 4 strikes
  uint8_t targetMarks;
  uint8_t actorEffective;
  uint8_t targetEffective;
};
static_assert(sizeof(ForecastWindowProc) <= kProcUserAreaSize);

extern const ProcCommand kForecastWindowScript[];  // "BKSEL"

void LoadForecastWindowPalettes();  // both sides' palettes, when the window is open

// The attack target selection's window: opened with the selection,
// refreshed when the target changes, closed at its end.
void OpenBattleForecast(Proc* selection);
void SignalForecastRefresh();
void CloseBattleForecast();
MenuAction ShowForecastHelp(Proc* parent);  // R: the window's help; 0
