#include "events/event_flags.h"

#include <cstdint>

namespace {

constexpr int kFlagCount = 256;

// NOT BUILT YET: the flags in their saved places; until then plain bits.
uint8_t gEventFlagBits[kFlagCount / 8];

bool Settable(int flag) { return flag > 0 && flag != 100 && flag < kFlagCount; }

}  // namespace

bool EventFlagIsSet(int flag) { return Settable(flag) && (gEventFlagBits[flag / 8] >> (flag % 8)) & 1; }
void RaiseEventFlag(int flag) {
  if (Settable(flag)) gEventFlagBits[flag / 8] |= static_cast<uint8_t>(1 << (flag % 8));
}
void ClearEventFlag(int flag) {
  if (Settable(flag)) gEventFlagBits[flag / 8] &= static_cast<uint8_t>(~(1 << (flag % 8)));
}
// NOT BUILT YET: the event engine; the fixed event does not start.
void StartFixedEventDirect() {}
// NOT BUILT YET: the event engine; no event runs.
bool IsRunningEventFlagged() { return false; }
