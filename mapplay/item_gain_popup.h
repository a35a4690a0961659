// The popup a unit gets an item or gold through.
#pragma once

struct MapUnit;
struct Proc;

// Gold items become gold (for a player unit), other items go to the unit.
void StartItemGainPopup(MapUnit* unit, int item, Proc* parent);
bool IsGoldItemKind(int kind);  // kinds 154..160, 184 and 185

// The popups events give an item or gold through.
void StartItemReceivedPopup(Proc* parent, MapUnit* unit, int item);
void StartGoldReceivedPopup(Proc* parent, MapUnit* unit, int amount);  // gold only for a player unit
