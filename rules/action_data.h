// The record of the action in progress.
#pragma once

#include <cstddef>
#include <cstdint>

struct ActionData {
  uint16_t savedRandomState[2][3];  // the second state's first word names the item of code 0x80 0x22
  uint8_t subject;                  // 0x0C: id of the acting unit
  uint8_t unread0D[3];
  uint8_t movementSpent;  // 0x10: squares moved this turn
  uint8_t actionId;       // 0x11: 0 none
  uint8_t unread12[6];
  // 0x18: an event-supplied strike list of 7 entries for the next battle,
  // null when none. Suspend saves keep the record verbatim, so this is the
  // one native pointer in suspend data.
  const uint8_t* scriptedStrikes;
  uint8_t rest[32];
};
static_assert(sizeof(ActionData) == 64);
static_assert(offsetof(ActionData, subject) == 0x0C);
static_assert(offsetof(ActionData, movementSpent) == 0x10);
static_assert(offsetof(ActionData, actionId) == 0x11);
static_assert(offsetof(ActionData, scriptedStrikes) == 0x18);

extern ActionData gActionData;

// The main random state into the record's first saved state, or back, so
// that a resumed suspend save rolls the same future.
void CaptureActionRandomState();
void RestoreActionRandomState();
