// The sell screen of the world map's bases: the chosen unit sells its items
// for half their worth, one confirmed sale at a time.
#pragma once

#include <cstdint>

#include "screens/kit/line_hook.h"

struct MapUnit;
struct Proc;
struct ProcCommand;

struct SellScreenProc {
  MapUnit* unit;
  uint8_t slot;    // the item under the hand, 0..4
  uint8_t choice;  // at the prompt: 0 sell, 1 cancel
  uint8_t help;    // 1 while the item help box is open
};

extern const ProcCommand kSellScreenScript[];
// The blend control over the frame: the title band differs from the rest.
extern const LineHookTable kSellScreenLineHook;

// A blocking child of the parent (the Items screen).
Proc* StartSellScreen(MapUnit* unit, Proc* parent);

// The price line for an item at map: nothing for no item, dashes and the
// gold sign for an item that cannot be sold, else the offer.
void DrawSellPrice(uint16_t* map, int item);
