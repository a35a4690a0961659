// The screen-quake offset and the one routine every quake uses to move the
// scene by it. A quake proc publishes its offset with SetQuakeOffset; its
// follower applies the published pair each frame to the parts its mask
// names and, at its end, puts those parts back at rest.
#pragma once

#include <cstdint>

void SetQuakeOffset(int x, int y);  // stores the published pair

// What a follower moves.
enum QuakeFollowBits : uint32_t {
  kQuakeMoveWindows = 0x01,             // BG0 at the window offset + q; gauge and upper window at -(that)
  kQuakeMoveBg2 = 0x02,                 // BG2 scroll = q
  kQuakeMoveBg3 = 0x04,                 // BG3 scroll = q
  kQuakeMoveBg3InSequence = 0x08,       // BG3 scroll = q while a side sequence runs
  kQuakeMoveLeft = 0x10,                // the left animations
  kQuakeMoveRight = 0x20,               // the right animations
  kQuakeLeftMirrored = 0x40,            // the left side moves by -qx
  kQuakeLeftMirroredInSequence = 0x80,  // ... while a side sequence runs
};

// The sides a quake that follows the distance mode moves: both at near
// distance, only `side` at middle and far, none in modes 3 and 4.
uint32_t QuakeSidesForDistance(int side);

// Moves the named parts by the published offset; left animations go to
// (home x ± qx - scroll, home y - qy), right ones to (home x + qx - scroll,
// home y - qy). Returns the left pair's x and y through `leftX`, `leftY`
// when they are given.
void FollowQuakeOffset(uint32_t mask, int16_t* leftX = nullptr, int16_t* leftY = nullptr);

// The rest position: BG2 and BG3 (as the mask names them) at 0, the windows
// at rest, and both sides' animations at home minus scroll.
void RestQuakeFollower(uint32_t mask, int16_t* leftX = nullptr, int16_t* leftY = nullptr);
