// The trade screen: two units' inventories side by side, an item chosen on
// one side and a destination on the other, until B leaves. A tutorial mode,
// driven by the tutorial chapter's events, limits the keys and points hands.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"
#include "engine/text/font.h"

struct MapUnit;

constexpr int kTradeSides = 2;
constexpr int kTradeSlots = 5;
constexpr int kTradeActionId = 27;       // ActionData's action id after an exchange
constexpr uint8_t kNoTradePreset = 255;  // TradePresetSlot: no item chosen before the trade

// The trade proc's user area.
struct TradeScreenProc {
  MapUnit* units[kTradeSides];                     // side 0 the acting unit (left), side 1 the other
  uint8_t presence[kTradeSides][kTradeSlots + 1];  // slots 0-4 hold an item (1/0), then a 0 sentinel
  uint8_t traded;                                  // 1 once any exchange happened
  uint8_t side;                                    // cursor
  uint8_t slot;
  uint8_t firstSide;  // the item chosen in the first step
  uint8_t firstSlot;
  uint8_t choosingSecond;  // 1 while the destination side has a free slot marked as choosable
  uint8_t markedSide;      // that free slot
  uint8_t markedSlot;
  uint8_t tutorialStep;  // 0 none; 1-8 the tutorial's steps
  // The ignored keys found at opening, given back when the screen ends, so
  // that leaving the tutorial early does not leave keys dead on the map.
  uint16_t ignoredKeysAtOpening;
};

extern Proc* TradeScreenActive;  // the running trade proc, or null
extern const ProcCommand kTradeScreenScript[];

// The trade proc in root tree 3 for the acting unit and the other one.
Proc* OpenTradeScreen(MapUnit* unit, MapUnit* other);

// Its cursor step on the repeated keys; true when the cursor moved.
bool MoveTradeCursor(TradeScreenProc* trade);

// Tutorial routines the tutorial's event scripts call.
void StartTradeHand(Proc* proc);    // the one-hand proc
int TradeTutorialWait(Proc* proc);  // the tutorial step at 3, 5 or 8, else a 20-frame wait
void SetTradeTutorialStep2(Proc* proc);
void SetTradeTutorialStep3(Proc* proc);
void SetTradeTutorialStep5(Proc* proc);
void SetTradeTutorialStep7(Proc* proc);
void SetTradeTutorialStep8(Proc* proc);
