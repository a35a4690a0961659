// Pick Units: the preparations screen on which the player chooses who is
// deployed (or, in the link arena, the five members of the team), shown as
// a two-column list of the preparations' unit list.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

// Labels of the script.
enum PickUnitsLabel : uint16_t {
  kPickUnitsLabelStart = 0,
  kPickUnitsLabelInput = 1,
  kPickUnitsLabelPeek = 2,
  kPickUnitsLabelUnitList = 3,
  kPickUnitsLabelStatus = 4,
  kPickUnitsLabelBack = 10,
  kPickUnitsLabelBegin = 99,
  kPickUnitsLabelEnd = 100,
};

constexpr int kPickUnitsVisibleRows = 6;
constexpr int kPickUnitsRowHeight = 16;

struct PickUnitsState {
  uint8_t deployedCount;
  uint8_t cap;
  uint16_t previousCursor;  // differs from the cursor while the list scrolls
  uint16_t cursor;          // index in the preparations' unit list
  uint16_t scroll;          // pixels
  uint8_t scrollSpeed;      // pixels a frame
  uint8_t peekFrames;
  uint8_t blink;          // 0 until Start is accepted, then counts up
  uint8_t lastRemaining;  // the count panel's last remaining-count, 255 before the first draw
};

extern const ProcCommand kPickUnitsScript[];

// A blocking child of the preparations main menu, which it writes its
// scroll, deployed count and highlighted character back to when it ends.
Proc* StartPickUnits(Proc* atMenu);

// The scroll that shows the cursor's row, for a list of `count` units.
int PickUnitsAdjustScroll(int cursor, int scroll, int count);
// The cursor after the direction keys: no wrapping, sideways within a row.
int PickUnitsMoveCursor(int cursor, int count, uint16_t keys);

// What A on the highlighted unit did: the sound it played (106 deployed,
// 107 withdrawn, 108 refused) or the notice it showed (3132 locked, 2157 a
// character the link arena keeps out, 2156 a unit that cannot fight there).
int TogglePickUnitsEntry(Proc* screen);

void OpenUnitListFromPickUnits(Proc* screen);
void OpenStatusFromPickUnits(Proc* screen);
