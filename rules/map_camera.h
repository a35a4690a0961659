// The battle map's camera and cursor.
#pragma once

#include <cstdint>

struct Proc;

// The map screen's state: camera, cursor and a few flags of the battle map.
// Cleared at chapter start except for its second byte.
struct MapScreenState {
  uint8_t mapPlayByte;
  uint8_t keptByte;
  uint8_t flags;  // see kMapScreen* below
  uint8_t unused3;
  int16_t cameraX;
  int16_t cameraY;
  int16_t lastDrawnCameraX;
  int16_t lastDrawnCameraY;
  int16_t cursorX;
  int16_t cursorY;
  int16_t previousCursorX;
  int16_t previousCursorY;
  int16_t cursorTargetX;
  int16_t cursorTargetY;
  int16_t cursorShownX;
  int16_t cursorShownY;
  int16_t drawOriginX;
  int16_t drawOriginY;
  int16_t cameraMaxX;
  int16_t cameraMaxY;
  uint16_t convoyOverflowItem;  // the item the last AddToConvoy found no room for
  uint16_t scrollRemainderX;
  uint16_t scrollRemainderY;
  int8_t scrollStepX;
  int8_t scrollStepY;
  uint8_t resumed;  // 1: the chapter was resumed from a suspend save
  uint8_t activeUnitBytes[2];
  uint8_t mapPlayBytes[17];
};
static_assert(sizeof(MapScreenState) == 64);

constexpr uint8_t kMapScreenMapPlayFlag = 0x20;
constexpr uint8_t kMapScreenLinkArena = 0x40;

extern MapScreenState gMapScreen;

int SetMapBgPriorities();                              // BG0..BG3 priorities for the map; returns the weather
void DrawBlinkingMapArrow(int x, int y);               // screen pixels
void DrawMapCursorSprite(int x, int y, int style);     // map pixels
bool StartCameraScrollTo(Proc* parent, int x, int y);  // true when a scroll starts
void LoadMapSpriteGraphics();
