#include "link/link_error_screen.h"

#include "link/link_packets.h"
#include "port/core/not_built.h"

// NOT BUILT YET: the communication-error screen; until then the link only
// stops, so that the watchdog's checks end with it.
void ShowLinkErrorScreen() {
  NotBuilt("link error screen", "ShowLinkErrorScreen");
  gLinkState->transferMode = kLinkModeOff;
}
