// The record of the action in progress: who acts on what, where, with which
// item, and where a resumed game continues. Suspend saves keep it verbatim.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/random.h"

struct ActionData {
  RandomState savedRandom;  // parked across a suspend save
  // The arena's parked state. Its words double as the item being discarded
  // (s0, also the item named by message code 0x80 0x22) and that item's
  // slot (s1: 0..4, 5 for the incoming item).
  RandomState secondRandom;
  uint8_t subject;  // unit id of the acting unit
  uint8_t target;   // unit id of the target, 0 when it is not a unit
  uint8_t destinationX;
  uint8_t destinationY;
  uint8_t movementSpent;
  uint8_t actionId;
  uint8_t itemSlot;  // 0..4; 8: the ballista the unit rides
  uint8_t targetX;   // tile of a target that is not a unit
  uint8_t targetY;
  uint8_t targetDetail;  // HP of an attacked wall or snag; the arena opponent's HP when non-zero
  uint8_t suspendPoint;  // 4: an arena duel
  uint8_t unused17;
  const uint8_t* scriptedStrikes;  // event-supplied strike list for the next battle, null none
  uint8_t unused20[32];
};
static_assert(sizeof(ActionData) == 64);
static_assert(offsetof(ActionData, secondRandom) == 0x06);
static_assert(offsetof(ActionData, subject) == 0x0C);
static_assert(offsetof(ActionData, actionId) == 0x11);
static_assert(offsetof(ActionData, targetX) == 0x13);
static_assert(offsetof(ActionData, targetDetail) == 0x15);
static_assert(offsetof(ActionData, suspendPoint) == 0x16);
static_assert(offsetof(ActionData, scriptedStrikes) == 0x18);

// Where a resumed suspend save continues.
constexpr int kSuspendPointPlayerIdle = 0;
constexpr int kSuspendPointAfterAction = 1;  // also after a trap step
constexpr int kSuspendPointComputerAction = 2;
constexpr int kSuspendPointComputerForPlayer = 3;
constexpr int kSuspendPointArena = 4;
constexpr int kSuspendPointPhaseChange = 9;

extern ActionData gActionData;

// The item being discarded and its slot share their words with the arena's
// parked state; the two are never needed at once.
inline uint16_t& ActionDiscardItem() { return gActionData.secondRandom.s0; }
inline uint16_t& ActionDiscardSlot() { return gActionData.secondRandom.s1; }

// The main random state into the record's first saved state, or back, so
// that a resumed suspend save rolls the same future.
void CaptureActionRandomState();
void RestoreActionRandomState();
