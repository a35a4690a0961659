// The units' standing sprites on the battle map: the sprite table of the
// user's ROM, a cache that decompresses each sprite once into three idle
// frames laid out like a block of sprite VRAM, the idle frame upload, one
// handle per unit and map object sorted by row, and the per-frame drawing
// with status icons and marks. Other screens use the same cache through the
// put routines at screen coordinates.
#pragma once

#include <cstdint>

#include "port/core/memory_map.h"

struct MapUnit;

// The ROM's sprite table: 107 records of 8 bytes {value, size kind, address}.
constexpr int kMapSpriteTableCount = 107;
constexpr int kMapSpriteRecordSize = 8;
constexpr int kMapSpriteCacheSize = 208;  // cache entries, by the whole sprite id
constexpr int kMapSpriteTileNone = 510;   // what a load that cannot happen returns

// Size kinds.
constexpr int kMapSprite16x16 = 0;
constexpr int kMapSprite16x32 = 1;
constexpr int kMapSprite32x32 = 2;

// Native copy of one record, built at start-up from the ROM's table.
struct MapSpriteRecord {
  uint16_t value;
  uint16_t sizeKind;     // 0 16x16, 1 16x32, 2 32x32; anything else is never loaded
  const void* pictures;  // compressed, three frames; null: none
};
extern MapSpriteRecord gMapSpriteTable[kMapSpriteTableCount];
extern uint8_t gMapSpriteTableFound;  // 0 when the ROM held no single match

// The finder's row: fingerprint and destination.
// Sprite 0's size kind: every copy of the table agrees on it, and the
// table's search starts with it.
constexpr uint8_t kMapSpriteZeroKind = 1;
bool MapSpriteTableFingerprint(const uint8_t* records, uint32_t address);
void BuildMapSpriteTable(const uint8_t* records);  // null: no table

// Frame buffers: three blocks of 256 tiles (8 rows of 32) for frames A, B, C.
constexpr int kMapSpriteFrameBytes = 0x2000;
constexpr int kMapSpriteRowBytes = 1024;
constexpr uint32_t kMapSpriteVram = ObjTileAddress(0x80);  // sprite tile 128
// The ROM colours of map sprite palettes 12-15: one per side, then the greyed.
constexpr uint32_t kMapSpritePalettesRom = 0x087B13E4;
constexpr int kMapSpriteVramTile = 128;
extern uint8_t gMapSpriteFrames[3][kMapSpriteFrameBytes];

struct MapSpriteCache {
  uint8_t tileHalf[kMapSpriteCacheSize];  // first tile / 2, 0xFF not loaded
  int8_t smallCounter;                    // next 16x16 slot, counting down from 63
  int8_t largeCounter;                    // next 16x32 or 32x32 slot, counting up from 0
  uint8_t loadCount;                      // cache misses since the last upload
};
extern MapSpriteCache gMapSpriteCache;

int MapSpriteSlotTile(int slot);  // first frame-buffer tile of a 16x16 cell
int MapSpriteSizeKind(int id);    // the record's size kind; -1 without a record

// The box a figure of a size kind takes on the screen, its 16 x 16 foot
// cell's top left corner at (x, y); a kind without a record: the foot cell.
struct MapFigureBox {
  int x;
  int y;
  int width;
  int height;
};
MapFigureBox MapSpriteFigureBox(int sizeKind, int x, int y);
int MapSpriteIdlePhase();           // play frames mod 72
int MapSpriteIdleFrame(int phase);  // 0 A, 1 B, 2 C

// Palettes and cache.
void ApplyMapSpritePalettes();
void ResetMapSpriteCache();
int GetMapSpriteTile(int id);
int LoadClassMapSpriteAt(int id, int cacheIndex, int slot);
int LoadMoveSlotSprite(int id, int moveSlot);
void CopyMapSpriteFrames16x16(int slot, int id);
void CopyMapSpriteFrames16x32(int slot, int id);
void CopyMapSpriteFrames32x32(int slot, int id);

// Idle frame upload.
void SyncMapSpriteAnimFrame();
void UpdateMapSpriteAnimFrame();
void CopyMapSpriteAnimFrame(int tile, void* destination);
void CopyMoveSlotFrame(int moveSlot, void* destination);
void QueueMoveSlotFrame(int moveSlot, void* destination);

// Handles: one per drawn unit or map object, sorted by y, largest first.
constexpr int kMapSpriteHandleCount = 99;
constexpr int kMapSpriteHeadY = 1024;
constexpr uint8_t kMapSpriteKindMask = 0x0F;
// A sprite list of one 8x8 piece.
constexpr uint16_t kSprite8x8[] = {1, 0, 0, 0};
constexpr uint8_t kMapSpriteShake = 0x40;
constexpr uint8_t kMapSpriteHidden = 0x80;

struct MapSprite {
  MapSprite* next;
  int16_t x;  // map pixels
  int16_t y;
  uint16_t attributes;  // tile + 128, palette in bits 12-15
  uint8_t kind;         // draw kind 0-5 (size kind, + 3 at priority 3), shake, hidden
};
using MapSpriteHandle = MapSprite;

struct MapSpriteHandles {
  MapSprite head;
  MapSprite pool[kMapSpriteHandleCount];
  int used;
};
extern MapSpriteHandles gMapSpriteHandles;

void RefreshUnitSprites();           // rebuilds the sprite handles after units changed
void HideUnitSprite(MapUnit* unit);  // null: RefreshUnitSprites
void ShowUnitSprite(MapUnit* unit);
void MapSpriteDrawTask();
void DrawUnitStatusMarks();
void TickCursorUnitIdleAnim();
bool IsSelectableUnitAt(int x, int y);
void ResetCursorIdleCount();
int UnitMapPaletteIndex(const MapUnit* unit);
int FactionMapPaletteIndex(const MapUnit* unit);

// Put routines: screen coordinates of the sprite's 16 x 16 foot cell.
void PutUnitSpriteAt(int layer, int x, int y, const MapUnit* unit);
void PutUnitSpriteGrey(int layer, int x, int y, int addend, const MapUnit* unit);
void PutClassSpriteAt(int layer, int x, int y, int addend, int klass);
void PutMoveSlotSprite(int layer, int x, int y, int addend, int klass, int moveSlot);
void PutUnitSpriteWindowPair(int layer, int x, int y, int addend, const MapUnit* unit);
void PutClassSpriteClipped(int klass, int layer, int x, int y, int attributes, bool semiTransparent);

// A figure in a list or on a panel, with its name (or the panel's words)
// on its right, given the same foot cell as on the map. On the map a
// figure wider than its cell stands centred on it; beside a name that
// would set its right half over the name's first letters, so here its box
// keeps the foot cell's right edge and bottom: a taller figure grows up
// and a wider one left, over the place before the cell (where a list's
// hand points at it), clear of the name's column.
MapFigureBox ListFigureBox(int sizeKind, int x, int y);
int UnitListFigureKind(const MapUnit* unit);  // its size kind; 16 x 16 without a record
int ClassListFigureKind(int klass);
void PutUnitListFigure(int layer, int x, int y, const MapUnit* unit);
void PutUnitListFigureGrey(int layer, int x, int y, int addend, const MapUnit* unit);
void PutClassListFigure(int layer, int x, int y, int addend, int klass);

// A figure held to its 16 x 16 foot cell, for screens that set figures a
// cell apart (or closer), with names, other rows' figures or a window's
// frame on every side: a 16 x 16 figure as it is; a taller or wider one
// whole at half its size through the affine group kCellFigureAffineGroup
// (which the put sets), its 16 x 32 picture 8 x 16 and centred in the cell,
// its 32 x 32 one filling it. The group is the last of the sprite table's,
// which no screen that shows such figures turns.
constexpr int kCellFigureAffineGroup = 31;
MapFigureBox CellFigureBox(int sizeKind, int x, int y);                // where the picture shows
void PutUnitCellFigure(int layer, int x, int y, const MapUnit* unit);  // in its map colours
void PutUnitCellFigureGrey(int layer, int x, int y, int addend, const MapUnit* unit);
void PutClassCellFigure(int layer, int x, int y, int addend, int klass);

// The dissolve: clears one pixel position (step 0..63) in every tile of the
// unit's sprite; after step 63 its cache entry is forgotten.
void BuildMapSpriteFrame(const MapUnit* unit, int step);
extern const uint8_t kMapSpriteDissolveOrder[64];
