// The R-key help box over a list: R opens it on the entry under the cursor,
// B or R closes it, A is ignored while it is open, it follows the cursor,
// and an empty list suspends it (state 255) until there is an entry again.
#pragma once

#include <cstdint>

constexpr uint16_t kHelpOverlayClosed = 0;
constexpr uint16_t kHelpOverlayOpen = 1;
constexpr uint16_t kHelpOverlaySuspended = 255;

enum HelpOverlayAnswer : uint8_t {
  kHelpOverlayPass,      // the screen handles the keys
  kHelpOverlayConsumed,  // the frame ends here
  kHelpOverlayRefused,   // R on an empty list: SE 108 played
};

// The keys of one frame; item 0 is an empty list.
HelpOverlayAnswer HelpOverlayInput(uint16_t* state, uint16_t pressed, int x, int y, int item);
// The cursor moved: an open box follows.
void HelpOverlayFollow(const uint16_t* state, int x, int y, int item);
// The list changed under the box (a new tab): shows the entry, or suspends.
void HelpOverlayListChanged(uint16_t* state, int x, int y, int item);
