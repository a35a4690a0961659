// The map screen's state: camera, cursor, drawing positions of the map
// layers and the small per-screen bytes of the battle map. Suspend saves and
// quick saves keep it byte for byte, so its 64-byte layout is fixed.
#pragma once

#include <cstddef>
#include <cstdint>

// flags bits.
constexpr uint8_t kMapFlagRangeSquares = 0x01;   // range squares shown on BG2
constexpr uint8_t kMapFlagCursorInRange = 0x02;  // the cursor stays inside the movement range
constexpr uint8_t kMapFlagCursorSound = 0x04;    // alternates the cursor sound
constexpr uint8_t kMapFlagPlayerPhase = 0x08;
constexpr uint8_t kMapFlagPreparations = 0x10;
constexpr uint8_t kMapFlagBit5 = 0x20;
constexpr uint8_t kMapFlagLinkArena = 0x40;

// Bits of doneThisTurn: what the active unit has done already.
constexpr uint8_t kDoneTakeOrGive = 0x1;
constexpr uint8_t kDoneTrade = 0x2;
constexpr uint8_t kDoneBallista = 0x8;

struct MapScreenState {
  uint8_t mode;                 // 0: the battle map's own
  uint8_t persistent;           // 1: kept across the clear at chapter start
  uint8_t flags;                // 2
  uint8_t animationLockCount;   // 3: nested map-animation locks
  int16_t cameraX;              // 4: pixel position of the view's top-left corner
  int16_t cameraY;              // 6
  int16_t lastDrawnX;           // 8: camera when the layers were last scrolled
  int16_t lastDrawnY;           // 10
  int16_t cursorX;              // 12: cursor tile
  int16_t cursorY;              // 14
  int16_t previousCursorX;      // 16
  int16_t previousCursorY;      // 18
  int16_t cursorTargetX;        // 20: cursor tile * 16
  int16_t cursorTargetY;        // 22
  int16_t cursorShownX;         // 24: pixel position where the cursor is drawn
  int16_t cursorShownY;         // 26
  int16_t drawOriginX;          // 28: metatile of the camera at the last full redraw
  int16_t drawOriginY;          // 30
  int16_t cameraMaxX;           // 32: map width * 16 - 240
  int16_t cameraMaxY;           // 34: map height * 16 - 160
  uint16_t ConvoyOverflowItem;  // 36: the item the convoy had no room for
  uint16_t scrollRemainderX;    // 38: camera mod 16 while a scroll is unfinished
  uint16_t scrollRemainderY;    // 40
  int8_t scrollStepX;           // 42
  int8_t scrollStepY;           // 43
  uint8_t resumed;              // 44: 1 when the chapter was resumed from a suspend save
  uint8_t unused45;             // 45
  int16_t cameraMinY;           // 46: camera lower limit
  uint8_t doneThisTurn;         // 48: kDone bits, 0 when a unit becomes active
  uint8_t rangeViewCounter;     // 49
  uint16_t PendingNewItem;      // 50
  uint8_t blend[4];             // 52..55
  uint8_t unused56[7];          // 56..62
  uint8_t TradePresetSlot;      // 63: 255 when a unit becomes active
};
static_assert(sizeof(MapScreenState) == 64);
static_assert(offsetof(MapScreenState, flags) == 2);
static_assert(offsetof(MapScreenState, cameraX) == 4);
static_assert(offsetof(MapScreenState, lastDrawnX) == 8);
static_assert(offsetof(MapScreenState, cursorX) == 12);
static_assert(offsetof(MapScreenState, previousCursorX) == 16);
static_assert(offsetof(MapScreenState, cursorTargetX) == 20);
static_assert(offsetof(MapScreenState, cursorShownX) == 24);
static_assert(offsetof(MapScreenState, drawOriginX) == 28);
static_assert(offsetof(MapScreenState, cameraMaxX) == 32);
static_assert(offsetof(MapScreenState, ConvoyOverflowItem) == 36);
static_assert(offsetof(MapScreenState, scrollRemainderX) == 38);
static_assert(offsetof(MapScreenState, scrollStepX) == 42);
static_assert(offsetof(MapScreenState, resumed) == 44);
static_assert(offsetof(MapScreenState, cameraMinY) == 46);
static_assert(offsetof(MapScreenState, doneThisTurn) == 48);
static_assert(offsetof(MapScreenState, rangeViewCounter) == 49);
static_assert(offsetof(MapScreenState, PendingNewItem) == 50);
static_assert(offsetof(MapScreenState, blend) == 52);
static_assert(offsetof(MapScreenState, TradePresetSlot) == 63);

extern MapScreenState gMapScreenState;

// The camera limits of a map of the given size in tiles.
void SetCameraLimitsForMap(int width, int height);
