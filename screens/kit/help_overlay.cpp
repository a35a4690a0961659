// The R-key help box over a list.
#include "screens/kit/help_overlay.h"

#include "engine/ui/common.h"
#include "engine/ui/help_box.h"
#include "port/core/io_registers.h"

HelpOverlayAnswer HelpOverlayInput(uint16_t* state, uint16_t pressed, int x, int y, int item) {
  if (*state == kHelpOverlayOpen) {
    // Tested before A, so pressing A and B in the same frame still closes the box.
    if (pressed & (kKeyB | kKeyR)) {
      DismissHelpBox();
      *state = kHelpOverlayClosed;
      return kHelpOverlayConsumed;
    }
    // A does nothing while the box is open; the direction keys pass.
    return (pressed & kKeyA) ? kHelpOverlayConsumed : kHelpOverlayPass;
  }
  // Reached when suspended as well as when closed: R on an entry opens the box, while R on an
  // empty list leaves the state unchanged.
  if (pressed & kKeyR) {
    if (item == 0) {
      PlayInterfaceSound(kSoundRefused);
      return kHelpOverlayRefused;
    }
    PopUpItemHelpBox(x, y, item);
    *state = kHelpOverlayOpen;
    return kHelpOverlayConsumed;
  }
  return kHelpOverlayPass;
}

void HelpOverlayFollow(const uint16_t* state, int x, int y, int item) {
  if (*state == kHelpOverlayOpen && item != 0) PopUpItemHelpBox(x, y, item);
}

// A suspended box is handled like an open one, so it comes back with the first list that has an
// entry, whereas a closed box stays closed.
void HelpOverlayListChanged(uint16_t* state, int x, int y, int item) {
  if (*state == kHelpOverlayClosed) return;
  if (item != 0) {
    PopUpItemHelpBox(x, y, item);
    *state = kHelpOverlayOpen;
  } else {
    DismissHelpBox();
    *state = kHelpOverlaySuspended;
  }
}
