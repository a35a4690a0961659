// Small processes of the preparation screens: the notice that shows a
// message at the pointing hand until a key closes it, a counter that keeps
// the display layers off for a while, and a camera pan across the map.
#pragma once

#include <cstdint>

struct Proc;

// Why a unit's deployment stays as it is, shown in the notice.
constexpr int kNoticeLocked = 3132;
constexpr int kNoticeNotEligible = 2157;  // a character the link arena keeps out
constexpr int kNoticeCannotFight = 2156;  // no weapon to keep in the link arena

// Opens the help box with the message at (x, y), or at the pointing hand
// when both are negative, and blocks the parent until A, B or a direction
// key is pressed.
Proc* StartPrepNotice(int x, int y, int messageId, Proc* parent);

struct ViewCounterState {
  uint16_t counter;
  uint16_t target;
};
// All display layers off for `frames` frames, then on again.
Proc* StartViewCounter(int frames, Proc* parent);

struct CameraPanState {
  int32_t x, y;
  int32_t dx, dy;
  uint16_t framesLeft;
  uint8_t stopRequested;
};
// A pan across the whole map at 2 pixels a frame; A, B or Start stops it at
// the next tile-aligned place.
Proc* StartCameraPanRight(Proc* parent);
Proc* StartCameraPanDown(Proc* parent);
Proc* StartCameraPanLeft(Proc* parent);
Proc* StartCameraPanUp(Proc* parent);

int CountConvoyItemsForPrep();
int PrepHelperAnswerZeroA();
int PrepHelperAnswerZeroB();
