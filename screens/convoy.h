// The convoy (supply) screen: one unit gives items to the party's convoy or
// takes them from it, the convoy shown one weapon-type tab at a time. It
// opens from the preparations Items screen, from the unit menu's supply
// command and from the inventory-full screen of the battle map.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"
#include "screens/kit/item_tab_list.h"
#include "screens/kit/line_hook.h"

struct MapUnit;
struct TextLine;

constexpr uint8_t kConvoyModePrep = 0;
constexpr uint8_t kConvoyModeUnitMenu = 1;
constexpr uint8_t kConvoyModeDiscard = 2;

// The screen's states are its script's labels.
constexpr uint16_t kConvoyLabelSetup = 0;
constexpr uint16_t kConvoyLabelMenu = 1;
constexpr uint16_t kConvoyLabelMenuInput = 2;
constexpr uint16_t kConvoyLabelGive = 3;
constexpr uint16_t kConvoyLabelTake = 4;
constexpr uint16_t kConvoyLabelSlidePrev = 5;
constexpr uint16_t kConvoyLabelSlideNext = 6;
constexpr uint16_t kConvoyLabelLeave = 8;
constexpr uint16_t kConvoyLabelExit = 9;

constexpr int kConvoyMenuGive = 0;
constexpr int kConvoyMenuTake = 1;

// The screen proc's user area.
struct ConvoyProc {
  MapUnit* unit;
  uint8_t mode;  // kConvoyMode*
  uint8_t giveCursor;
  uint8_t scrollStep;  // 4, or 8 while L is held
  uint8_t menuCursor;  // kConvoyMenu*
  uint8_t slideCounter;
  uint8_t tab;
  uint16_t helpState;  // kItemHelp*
  int16_t tabCursors[kItemTabCount];
  int16_t tabScrolls[kItemTabCount];  // pixels: row r is at y 40 + 16 r - scroll
};
static_assert(sizeof(ConvoyProc) <= kProcUserAreaSize, "the convoy screen fits its proc");

extern const ProcCommand kConvoyMapScript[];   // modes 1 and 2
extern const ProcCommand kConvoyPrepScript[];  // mode 0

// From the preparations Items screen: a blocking child of the parent.
Proc* StartConvoyFromPrep(MapUnit* unit, Proc* parent);
// From the unit menu's supply command, in tree 3.
Proc* StartConvoyScreen(MapUnit* unit);
// The battle-map screen in tree 3 in the given mode.
Proc* StartConvoyOnMap(MapUnit* unit, uint8_t mode);

// Tab slide: background 2's horizontal offset at slide frame 1..8, the
// item lists' shared slide.
constexpr int kConvoySlideFrames = 8;
int ConvoySlideOffset(int frame, bool toNextTab);

// The horizontal-blank routine: background 3 darkened by 8/16 on lines 12
// to 51 behind the ticker and the tab strip.
extern LineHookTable gConvoyLineHook;
void BuildConvoyLineHook(LineHookTable* table);
void ConvoyScanlineDarken();

void DrawConvoyCountWindow();
