#include "mapplay/range_display.h"

// NOT BUILT YET: the range display; its processes only name themselves.
const ProcCommand kRangeDisplayScript[] = {ProcCmdName("E_MOVELIMITVIEW"), ProcCmdEnd()};
const ProcCommand kRangeSquaresAppearScript[] = {ProcCmdName("MLVCHC"), ProcCmdEnd()};
void ShowUnitRanges(MapUnit*) {}
void ShowRangesInMode(uint16_t) {}
void DrawRangeDisplay() {}
void EndRangeDisplay() {}
