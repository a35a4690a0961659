// The popup a unit gets an item or gold through.
#pragma once

struct MapUnit;
struct Proc;

// Gold items become gold (for a player unit), other items go to the unit.
void StartItemGainPopup(MapUnit* unit, int item, Proc* parent);
bool IsGoldItemKind(int kind);  // kinds 154..160, 184 and 185
