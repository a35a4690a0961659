// The shapes of the battle map's cursor and markers, in the sprite-list
// format. The console took them from its own data; these are the port's own
// drawings of the same sizes, so only their placement, frame choice and tile
// bases follow the game.
#pragma once

#include <cstdint>

constexpr int kMapCursorFrames = 16;
constexpr int kMapMarkerFrames = 3;

// The cursor: a still shape and a 16-frame animation (a one-pixel pulse).
const uint16_t* MapCursorStillShape();
const uint16_t* MapCursorFrame(int frame);  // frame mod 16
// Two three-frame marker animations (alternate 0 or 1).
const uint16_t* MapMarkerFrame(int alternate, int frame);  // frame mod 3
// The pulsing tile marker of the event cursor: one 16 x 16 square.
const uint16_t* PulsingMarkerShape();
