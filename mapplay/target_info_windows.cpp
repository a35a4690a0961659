#include "mapplay/target_info_windows.h"

// NOT BUILT YET: the acting unit keeps its facing.
void FaceActorTowardTarget(int, int) {}

// NOT BUILT YET: the target info windows; none show.
void StartTargetItemsWindow(Proc*) {}
void StartTargetLineWindow(Proc*) {}
void StartTargetStatWindow(Proc*) {}
void StartTargetTwoLineWindow(Proc*) {}
void StartTargetStatTwoLineWindow(Proc*) {}
void StartTargetCompareWindows(Proc*) {}
void StartTargetCompareWindowsAlt(Proc*) {}
void ShowTargetItemsWindow(MapUnit*) {}
void ShowTargetItemsWindowAlt(MapUnit*) {}
void ShowTargetItemsWindowWide(MapUnit*) {}
void ShowTargetHpWindow(MapUnit*) {}
void ShowTargetHpAndStatWindow(MapUnit*) {}
void ShowTargetStatWindow(MapUnit*) {}
void ShowTargetStatGainWindow(MapUnit*, int) {}
void ShowRescueCompareWindows(MapUnit*) {}
void ShowTakeCompareWindows(MapUnit*) {}
void ShowCompareWindowsAlt(MapUnit*) {}
