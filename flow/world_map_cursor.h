// The world map's cursor: one 16 by 16 sprite whose colour cycles through
// sixteen colours from the ROM, drawn where the world-map record puts the
// cursor, and the glide that moves the cursor over a few frames.
#pragma once

#include <cstdint>

struct Proc;
struct ProcCommand;

constexpr uint32_t kWorldMapCursorColorsAddress = 0x09119CA4;  // 16 colours
constexpr int kWorldMapCursorColorCount = 16;
constexpr int kWorldMapCursorColorIndex = 14;  // of its sprite palette bank
constexpr int kWorldMapCursorColorFrames = 4;
constexpr int kWorldMapCursorLayer = 4;
constexpr int kWorldMapCursorTree = 5;
constexpr int kWorldMapCursorTileValue = 4800;  // tile 150 times 32
constexpr int kWorldMapCursorPalette = 4;

// User area of "GmapCursor".
struct WorldMapCursor {
  int8_t shown;  // copy of the record's cursor-shown byte
  uint8_t colorStep;
  uint8_t colorTimer;
  uint8_t palette;
  int32_t x;  // copies of the record's cursor, pixels times 256
  int32_t y;
  int32_t previousX;
  int32_t previousY;
  int32_t tileValue;  // its 32nd part is the sprite's first tile
  Proc* screen;       // the background screen whose camera the cursor is drawn against
};

// User area of "Gmap Move Cursor".
struct WorldMapCursorGlide {
  int32_t duration;
  int32_t elapsed;
  int32_t fromX;  // pixels times 256
  int32_t fromY;
  int32_t toX;
  int32_t toY;
  int32_t power;
  int32_t deltaX;
  int32_t deltaY;
};

extern const ProcCommand kGmapCursorScript[];
extern const ProcCommand kGmapMoveCursorScript[];

// A world point in pixels.
struct WorldMapPoint {
  int16_t x;
  int16_t y;
};

Proc* StartGmapCursor(int tree, int tileValue, int palette, Proc* screen);
void WorldMapCursorInit(Proc* cursor);
void DrawWorldMapCursor(Proc* cursor);

// Glides the record's cursor from `from` (null: where it is) to `to` in
// `duration` frames on an ease-out curve of the power (0: linear). Ending
// the glide early puts the cursor on the target. Null parent: tree 3.
Proc* StartWorldMapCursorGlide(const WorldMapPoint* from, WorldMapPoint to, int duration, int power,
                               Proc* parent);
bool IsWorldMapCursorGliding();
void EndWorldMapCursorGlide();
