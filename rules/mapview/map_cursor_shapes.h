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

// The dialogue's key-wait arrow: one 8 x 8 sprite at tile 0 of its base.
const uint16_t* DialogueKeyArrowShape();
// The chapter intro's banner: a band of 32 x 16 pieces across the screen
// (tiles 0-15 of two tile rows, repeated).
constexpr int kIntroBannerPieces = 8;
const uint16_t* IntroBannerShape();
// The pulsing tile marker of the event cursor: one 16 x 16 square.
const uint16_t* PulsingMarkerShape();
