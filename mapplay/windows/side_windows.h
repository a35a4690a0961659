// The small windows in the screen corners that describe what lies under the
// player phase's cursor: the terrain window, the unit window (or the burst
// window beside the hovered unit), the goal window and, during the
// preparations, the banner in the goal window's place. Each takes a corner by
// the cursor's quadrant, keeps out of the corners the others hold, slides in
// and out and follows the cursor.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"
#include "engine/text/font.h"

struct MapUnit;

// Language-dependent legend graphics (a pointer per language): the
// preparations banner, and the preparations map menu's key legend.
constexpr uint32_t kBannerGraphicsTable = 0x087AEEE4;
// The windows' tiles (a compressed set per language), which go to the
// background tiles from 0x100: labels, digits and the HP gauge's tiles from
// 0x140.
constexpr uint32_t kWindowGraphicsTable = 0x08A90EF8;
// The unit windows' HP digits 0 to 9: compressed 8 x 8 sprite tiles, shown
// in the colours of the text.
constexpr uint32_t kHpDigitGraphics = 0x08ADA06C;

// User area shared by the window processes; each uses the fields it needs.
struct SideWindowProc {
  TextLine lines[2];         // name or terrain line; the goal window's second line
  uint8_t burst[4];          // burst window: tile x, tile y, width (8 drawn, 0 cleared), height
  uint16_t* statusPosition;  // map cell of the HP label or the status name
  int16_t counter;           // goal: 0 one line, 1 two lines; unit windows: frames since drawn
  int16_t spriteX;           // unit windows: tile of the HP digit sprites; banner: pixels
  int16_t spriteY;
  uint8_t unitIds[2];  // burst window: previous and current unit under the cursor
  uint8_t previousCursorX;
  uint8_t previousCursorY;
  uint8_t cursorX;
  uint8_t cursorY;
  uint8_t quadrant;   // 0 upper-left, 1 upper-right, 2 lower-left, 3 lower-right
  uint8_t digits[4];  // tens and units of HP and of maximum HP; kBlankDigit: not drawn
  uint8_t sliding;    // 1 while the window slides or is about to
  uint8_t leaving;    // 1 once the window decided to slide out
  int8_t corner;      // bit 0 bottom, bit 1 right; -1 none
  int32_t step;       // slide step; the banner's offset
};

constexpr uint8_t kBlankDigit = 240;
constexpr uint8_t kPlaceholderDigit = 10;  // both digits of a value of 100 or more

// Corner codes.
constexpr int kCornerBottom = 1;
constexpr int kCornerRight = 2;

// By quadrant: terrain x, y, unit x, y, goal (and banner) x, y; -1 left or
// top, +1 right or bottom.
enum SideWindowColumn { kSideTerrainX, kSideTerrainY, kSideUnitX, kSideUnitY, kSideGoalX, kSideGoalY };
extern const int8_t SideWindowCornerTable[4][6];
// Columns copied per frame: unit in 0-3, unit out 4-6, terrain in 7-9 (one
// column more than the entry), terrain out 10-12.
extern const uint8_t SideWindowSlideWidths[13];
// Rows copied per frame: in 0-4, out 5-7.
extern const uint8_t GoalWindowSlideHeights[8];

extern const ProcCommand kSideWindowStarterScript[];
extern const ProcCommand kTerrainWindowScript[];     // "TI"
extern const ProcCommand kUnitWindowScript[];        // "UI1"
extern const ProcCommand kUnitBurstWindowScript[];   // "UI2"
extern const ProcCommand kGoalWindowScript[];        // "PI"
extern const ProcCommand kPrepBannerWindowScript[];  // the preparations banner

void StartMapSideWindows();  // once no map fade runs, InitMapSideWindows
void EndMapSideWindows();    // every window gone, the blend removed, BG0 and BG1 cleared
void InitMapSideWindows();   // display set-up, graphics, and the windows the options ask for

int SideWindowCursorQuadrant();                      // of the map cursor on screen
int SideWindowCornerCode(int quadrant, int column);  // column: kSideTerrainX, kSideUnitX or kSideGoalX

// Seven tile entries of the unit window's HP gauge.
void BuildHpGaugeTiles(uint16_t* entries, int hp, int maxHp);
// The unit window's HP and status entries and the HP digit sprites.
void UpdateUnitHpDisplay(SideWindowProc* window, const MapUnit* unit);
// Background palette 3 := the palette of the unit's side.
void LoadSideWindowFactionPalette(int unitId);
uint32_t SideWindowFactionPalette(int unitId);  // the palette's ROM address

void DrawTerrainWindow(SideWindowProc* window);
void DrawUnitWindow(SideWindowProc* window, const MapUnit* unit);
void DrawUnitBurstWindow(SideWindowProc* window, const MapUnit* unit);
void DrawGoalWindow(SideWindowProc* window);
void CopyGoalWindowStrip(int quadrant, int rows, int lineCount);
