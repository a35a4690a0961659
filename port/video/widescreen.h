// The widescreen view: more of the battle map beside the 240-pixel picture,
// and the sprite tags that tell map sprites from interface sprites.
//
// The view reads the live display registers and VRAM through the renderer's
// memory binding; what it needs of the game's own state (map size, grids,
// camera, tile configuration) the game hands over through a map source that
// it registers once at start-up.
#pragma once

#include <cstdint>

#include "port/video/ppu.h"

// Sprite tags, one per sprite-table entry.
constexpr int kSpriteTagInterface = 0;  // kept inside the 240-pixel picture
constexpr int kSpriteTagMap = 1;        // may be drawn in the side columns
constexpr int kSpriteTagWrapping = 2;   // repeated every 256 columns
constexpr int kWideSpriteEntries = 128;
// The game's shadow sprite table, whose entries the tags follow.
constexpr uint32_t kWideSpriteTableAddress = 0x03003150;

// One background's whole tile map in memory, or none.
using WidescreenBgSource = PpuWideSource;

struct WidescreenDescriptor {
  uint8_t spriteTag[kWideSpriteEntries];  // presented tag of each entry
  WidescreenBgSource source[4];
  int32_t viewLeft;      // map pixel x of the picture's column 0
  int32_t contentLeft;   // map pixel x of the map's left edge
  int32_t contentRight;  // map pixel x of the map's right edge
};

// What the view reads of the battle map, filled by the game on request.
// Grids are addressed grid[y][x] through row-pointer tables, as the game
// keeps them.
struct WidescreenMapFacts {
  bool battleMapRunning;            // the battle map's main loop process runs
  int width;                        // in cells
  int height;                       // in cells
  const uint8_t* tileConfig;        // the entries of metatile value v start at byte v x 2
  uint32_t tileConfigBytes;         // its size
  const uint16_t* const* metatile;  // metatile values
  const uint8_t* const* fog;        // visibility counts: 0 under fog
  const uint8_t* const* movement;   // movement costs: below 0x80 reachable
  const uint8_t* const* range;      // non-zero inside the shown range
  uint8_t mapScreenFlags;           // bit 0: the range squares are shown on background 2
  int cameraX;                      // map pixels
  int cameraY;
  int drawOriginX;  // the camera's metatile column and row when the terrain was drawn
  int drawOriginY;
};
constexpr uint8_t kMapFlagRangeShown = 0x01;

// Fills `facts`; false when there is no battle map to show. Null (the
// default): never.
using WidescreenMapSource = bool (*)(WidescreenMapFacts* facts);
void SetWidescreenMapSource(WidescreenMapSource source);

// Renders the visible lines at the frame width; reports the width (240..320).
uint32_t* ComposeWideFrame(int* width);
// Frame width: clamped to 240..320 and rounded down to even.
void SetFrameWidth(int width);
int FrameWidth();
// Columns left and right of the 240-pixel picture in the last frame; 0 when
// the picture was not placed in a wide frame.
int WidescreenLeftExtra();
int WidescreenRightExtra();

// Current sprite tag: 0 interface sprite, 1 map sprite, 2 screen-wrapping sprite.
int CurrentSpriteTag();
void SetCurrentSpriteTag(int tag);
// Sprite-table entries about to be written (console address of the first, count).
void TagSpriteEntries(uint32_t firstEntry, int count);
// Sprite-table entries just uploaded.
void CommitSpriteTags(uint32_t firstEntry, int count);
int PresentedSpriteTag(int entry);

// Builds the descriptor of this frame and submits it when the battle map is
// on screen.
void LocateMapLayerForWidescreen();
void SubmitWidescreenDescriptor(const WidescreenDescriptor& descriptor);
// The descriptor submitted since the last frame began, or null.
const WidescreenDescriptor* SubmittedWidescreenDescriptor();
// Whether background `bg` shows `expected` (width x height entries); fills
// `source` when it does.
bool MatchMapLayer(WidescreenBgSource* source, int bg, const uint16_t* expected, int width, int height);
