// The small windows that describe the candidate under the cursor while a
// target other than an attack is picked, and the acting unit turning to
// face each candidate.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"
#include "engine/text/font.h"

struct MapUnit;

constexpr int kTargetWindowMaxLines = 5;
constexpr int kTargetWindowNameColumns = 6;
constexpr int kTargetWindowSpriteLayer = 2;
constexpr uint32_t kNameTabBlock = 0x08ADBD6C;  // tile block, base 0x1000
constexpr int kNameTabWidePatternColumns = 4;

// User area of a target info window.
struct TargetInfoWindowProc {
  MapUnit* unit;
  TextLine nameLine;  // double-buffered
  TextLine lines[kTargetWindowMaxLines];
  uint8_t lineCount;
  uint8_t column;  // the name tab's top-left tile
  uint8_t row;
  int8_t spriteOffset;  // pixels
  int8_t nameOffset;    // pixels within the name line
};

extern const ProcCommand kTargetInfoWindowScript[];

// The three rows of the name tab's middle when the window is wider than 10
// columns.
extern const uint16_t NameTabWidePattern[3][kNameTabWidePatternColumns];

// The two windows of the carrying actions.
extern Proc* CompareWindowA;
extern Proc* CompareWindowB;

void FaceActorTowardTarget(int x, int y);  // the acting unit turns towards tile (x, y)

// Start operations: the window process(es) under the target selection.
void StartTargetItemsWindow(Proc* parent);
void StartTargetLineWindow(Proc* parent);
void StartTargetStatWindow(Proc* parent);
void StartTargetTwoLineWindow(Proc* parent);
void StartTargetStatTwoLineWindow(Proc* parent);
void StartTargetCompareWindows(Proc* parent);     // the arrow between them flipped
void StartTargetCompareWindowsAlt(Proc* parent);  // the arrow unflipped

// Show operations: the window filled for the candidate unit, on the side of
// the screen away from it.
void ShowTargetItemsWindow(MapUnit* unit);
void ShowTargetItemsWindowAlt(MapUnit* unit);   // stealable items stand out
void ShowTargetItemsWindowWide(MapUnit* unit);  // uses left and maximum uses
void ShowTargetHpWindow(MapUnit* unit);
void ShowTargetHpAndStatWindow(MapUnit* unit);
void ShowTargetStatWindow(MapUnit* unit);
void ShowTargetStatGainWindow(MapUnit* unit, int chance);
void ShowRescueCompareWindows(MapUnit* unit);
void ShowTakeCompareWindows(MapUnit* unit);
void ShowCompareWindowsAlt(MapUnit* unit);

// Frames the window for the unit at (column, row) and fills its name tab;
// a null proc takes the running window after clearing BG0 and BG1.
Proc* CreateTargetInfoWindow(Proc* proc, MapUnit* unit, int column, int row, int width, int lines);
