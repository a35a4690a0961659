// The small spell effects that a unit's battle animation starts when it
// plays inside a menu, drawn into a background and sprites the screen lends.
#pragma once

#include <cstdint>

// The screen's loan to the effect: where it may draw and with what.
struct MiniEfxConfig {
  uint16_t kind;  // which effect, 0 (none) to 8
  int16_t bgX, bgY;
  int16_t objX, objY;
  uint16_t bgTile;
  uint16_t bgPalette;
  uint16_t objTile;
  uint16_t objPalette;
  uint16_t bg;
  uint16_t* bgMap;     // that background's 2 KB map buffer
  uint8_t* bgGfx;      // 8 KB work buffer
  uint8_t* mapBuffer;  // tile-map work buffer
  uint8_t* objGfx;     // 4 KB work buffer
  void (*hook)();      // after the effect's background tiles are loaded
};

struct AnimInstance;

// The small effect of the screen's loan to the animation (its kind).
void StartMiniEfxByIndex(AnimInstance* anim);
void ClearMiniEfxPointers();  // forgets the running effect and its colour process
void EndMiniEfx();            // ends the colour process
