// The chapter status screen, opened from the map menu, and the unit count it
// shares with the battle map's goal window.
#pragma once

struct Proc;

void StartChapterStatus();
// The preparations' variant, a blocking child of the parent.
void StartChapterStatusFromPrep(Proc* parent);
// Living units on the map in the 64-id group that starts at `base` (0x00,
// 0x40 or 0x80).
int CountUnitsOfGroup(int base);
