// The cursor of a menu screen's list or grid: one step on pressed-or-repeated
// direction keys (held keys every frame while L is held, where the screen
// allows it), with a rule for the ends, and the hand placed from the
// descriptor's geometry.
#pragma once

#include <cstdint>

struct KeyState;

enum ListCursorEndRule : uint8_t {
  kCursorWrapOnPress,  // past an end to the other on a fresh press only
  kCursorStopAtEnds,   // never past an end
  kCursorSkipRefused,  // refused entries are stepped over; wraps on a fresh press
};

struct ListCursorDesc {
  uint8_t columns;    // 1 for a plain list
  uint8_t endRule;    // ListCursorEndRule
  uint8_t fastWithL;  // held keys act every frame while L is held
  int16_t handX;      // hand of entry 0
  int16_t handY;
  int16_t columnStep;                              // pixels between columns
  int16_t rowStep;                                 // pixels between rows
  bool (*isSelectable)(int index, void* context);  // kCursorSkipRefused; null: all
};

// The keys that move the cursor this frame under the descriptor's rules.
uint16_t ListCursorKeys(const ListCursorDesc* desc, const KeyState* keys);
// The cursor after this frame's direction keys; `count` entries.
int StepListCursor(const ListCursorDesc* desc, int cursor, int count, const KeyState* keys,
                   void* context = nullptr);
// The hand's place for an entry, with the list scrolled by scrollY pixels.
int ListCursorHandX(const ListCursorDesc* desc, int cursor);
int ListCursorHandY(const ListCursorDesc* desc, int cursor, int scrollY);
void PlaceListCursorHand(const ListCursorDesc* desc, int cursor, int scrollY);  // the menu pointer
