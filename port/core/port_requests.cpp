#include "port/core/port_requests.h"

#include <cstdio>
#include <cstdlib>

#include "port/core/frame_driver.h"
#include "port/core/host_hooks.h"
#include "port/core/lifecycle.h"

namespace {

int gStateRequest = 0;
bool gMenuRequested = false;
bool gMenuAvailable = false;

constexpr size_t kStateMessageSize = 128;
// Room for "State <any int>: " and a whole reason; the message line shortens
// what it cannot show.
constexpr size_t kStateTextSize = kStateMessageSize + 32;

void ShowMessage(const char* text) {
  if (PortHost().showOsdMessage) PortHost().showOsdMessage(text);
}

void ServeStateRequest(int request) {
  const PortHostHooks& host = PortHost();
  const bool load = request < 0;
  const int slot = std::abs(request);
  bool (*operation)(int, char*, size_t) = load ? host.loadStateSlot : host.saveStateSlot;
  if (!operation) return;
  char reason[kStateMessageSize] = "";
  char text[kStateTextSize];
  if (operation(slot, reason, sizeof reason)) {
    std::snprintf(text, sizeof text, load ? "State %d loaded" : "State %d saved", slot);
  } else {
    std::snprintf(text, sizeof text, "State %d: %s", slot, reason);
  }
  ShowMessage(text);
}

void RunOptionsMenu() {
  const PortHostHooks& host = PortHost();
  if (!host.openOptionsMenu || !host.isOptionsMenuOpen || !host.runOptionsMenuPass ||
      !host.closeOptionsMenu) {
    return;
  }
  // No console frame runs meanwhile: the game is frozen under the overlay.
  host.openOptionsMenu();
  while (host.isOptionsMenuOpen() && !IsQuitRequested()) host.runOptionsMenuPass();
  host.closeOptionsMenu();
  // The time spent in the menu is not caught up.
  ResetPacingDeadline();
}

}  // namespace

void RequestStateSlot(int request) { gStateRequest = request; }
void RequestOptionsMenu() { gMenuRequested = true; }
void SetOptionsMenuAvailable(bool available) { gMenuAvailable = available; }

void ClearPortRequests() {
  gStateRequest = 0;
  gMenuRequested = false;
}

void ServicePortRequests() {
  if (gStateRequest != 0) {
    const int request = gStateRequest;
    gStateRequest = 0;
    ServeStateRequest(request);
  }
  if (!gMenuRequested) return;
  gMenuRequested = false;
  if (!gMenuAvailable) return;
  RunOptionsMenu();
}
