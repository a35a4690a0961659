// The small windows that describe the candidate under the cursor while a
// target other than an attack is picked, and the acting unit turning to
// face each candidate.
#pragma once

struct MapUnit;
struct Proc;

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
