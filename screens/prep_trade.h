// The preparations trade screen: two units' five slots side by side; the
// player picks an item and a destination slot on either side, the two slots
// are exchanged and both inventories close their gaps.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

struct MapUnit;

constexpr uint8_t kPrepTradeNone = 255;     // picked and help: none
constexpr uint8_t kPrepTradeRightSide = 8;  // bit 3 of a position
constexpr int kPrepTradeNoStartSlot = -1;

// The trade process's user area.
struct PrepTradeProc {
  MapUnit* units[2];  // left, right
  uint8_t cursor;     // position: side bit 3, row in bits 0-2
  uint8_t picked;     // position of the picked item
  uint8_t help;       // position whose help box is open
  int8_t startSlot;   // the right unit's slot to start on
};
static_assert(sizeof(PrepTradeProc) <= kProcUserAreaSize, "the trade screen fits its proc");

extern const ProcCommand kPrepTradeScript[];

// Blocking children of the parent.
Proc* StartPrepTrade(MapUnit* left, MapUnit* right, Proc* parent);
Proc* StartPrepTradeAtSlot(MapUnit* left, MapUnit* right, int slot, Proc* parent);

// Exchanges the two slots and closes the gaps in both inventories.
void SwapUnitItemSlots(MapUnit* a, int slotA, MapUnit* b, int slotB);
