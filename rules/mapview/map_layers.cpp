#include "rules/mapview/map_layers.h"

#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/vram_queue.h"
#include "events/event_flags.h"
#include "port/core/io_registers.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_screen_state.h"

namespace {

constexpr int kBg2 = 2;
constexpr int kBg3 = 3;
constexpr int kMapTileBase = 0x8000;  // the chapter's tile graphics
constexpr int kWindowMetatiles = 16;  // the layer map holds 16 x 16 metatiles
constexpr int kMapTilesVramTile = 0x400;
constexpr uint16_t kBlueSquare = 0x4280;
constexpr uint16_t kRedSquare = 0x5280;
constexpr uint16_t kRedSquareOverEntry = 0x5284;
constexpr int kUnreachedCost = 128;

MapScreenState& Screen() { return gMapScreenState; }

bool OnMap(int x, int y) {
  return x >= 0 && y >= 0 && x < gBattleMapGrids.width && y < gBattleMapGrids.height;
}

int Wrap(int n) { return ((n % kWindowMetatiles) + kWindowMetatiles) % kWindowMetatiles; }

// The four entries of metatile position (column, row) of a layer map.
uint16_t* EntryAt(uint16_t* buffer, int column, int row, int corner) {
  return buffer + (2 * row + (corner >> 1)) * 32 + 2 * column + (corner & 1);
}

// Terrain tiles of map cell (x, y), in the palettes of a visible or fogged
// cell; cells outside the map show metatile 0.
void DrawTerrainTiles(uint16_t* buffer, int x, int y, int column, int row) {
  int value = 0;
  uint16_t palette = kMapVisiblePalette;
  if (OnMap(x, y)) {
    value = gMetatileMap[y][x];
    if (gBattleMapGrids.FogMap[y][x] == 0) palette = kMapFoggedPalette;
  }
  for (int corner = 0; corner < 4; ++corner)
    *EntryAt(buffer, column, row, corner) = static_cast<uint16_t>(TileConfigEntry(value, corner) + palette);
}

// The 15 x 10 view from the camera's metatile, which becomes the draw origin.
void DrawView(uint16_t* buffer) {
  MapScreenState& s = Screen();
  s.drawOriginX = static_cast<int16_t>(s.cameraX >> 4);
  s.drawOriginY = static_cast<int16_t>(s.cameraY >> 4);
  for (int row = 0; row < kViewRows; ++row)
    for (int column = 0; column < kViewColumns; ++column)
      DrawTerrainTiles(buffer, s.drawOriginX + column, s.drawOriginY + row, column, row);
}

void RedrawCell(int x, int y, bool ranges) {
  const MapScreenState& s = Screen();
  const int column = Wrap(x - s.drawOriginX);
  const int row = Wrap(y - s.drawOriginY);
  DrawTerrainTiles(BgMapBuffer(kBg3), x, y, column, row);
  if (ranges) DrawRangeSquareTiles(BgMapBuffer(kBg2), x, y, column, row);
}

void RequestRedrawUploads(bool ranges) { RequestBgMapUpload(ranges ? (1 << kBg2) | (1 << kBg3) : 1 << kBg3); }

bool RangesShown() { return (Screen().flags & kMapFlagRangeSquares) != 0; }

// The last tile a view of `tiles` tiles from camera pixel `camera` shows.
int FarTile(int camera, int tiles) { return (camera + 16 * tiles - 1) >> 4; }

}  // namespace

void RenderMapBg3() {
  DrawView(BgMapBuffer(kBg3));
  RequestOneBgMapUpload(kBg3);
  SetBgScroll(kBg3, 0, 0);
  gDisplayRegisterShadow.displayControl |= (kDisplayBg0 * 0xF) | kDisplaySprites;
}

void RenderMapBg2() {
  SetBgTileBase(kBg2, kMapTileBase);
  DrawView(BgMapBuffer(kBg2));
  RequestOneBgMapUpload(kBg2);
  SetBgScroll(kBg2, 0, 0);
}

void RedrawMapColumn(int dx) {
  const bool ranges = RangesShown();
  const int x = (Screen().cameraX >> 4) + dx;
  const int top = Screen().cameraY >> 4;
  for (int i = 0; i <= kViewRows; ++i) RedrawCell(x, top + i, ranges);
  RequestRedrawUploads(ranges);
}

void RedrawMapRow(int dy) {
  const bool ranges = RangesShown();
  const int y = (Screen().cameraY >> 4) + dy;
  const int left = Screen().cameraX >> 4;
  for (int i = 0; i <= kViewColumns; ++i) RedrawCell(left + i, y, ranges);
  RequestRedrawUploads(ranges);
}

void MapScrollTask() {
  MapScreenState& s = Screen();
  // Moving right or down, every column or row between the last view's far
  // edge and the new one's comes into view. A step of less than a tile
  // uncovers the one past the camera's 15 x 10 tiles; a whole tile in one
  // frame onto a tile boundary (the camera put at the map's edge at once)
  // uncovers the last of them instead, which a test of the far edge alone
  // would leave undrawn.
  const int left = s.cameraX >> 4;
  const int top = s.cameraY >> 4;
  if (s.cameraX > s.lastDrawnX) {
    for (int x = FarTile(s.lastDrawnX, kViewColumns) + 1; x <= FarTile(s.cameraX, kViewColumns); ++x)
      RedrawMapColumn(x - left);
  }
  if (s.cameraX < s.lastDrawnX && (s.cameraX ^ s.lastDrawnX) & 0x10) RedrawMapColumn(0);
  if (s.cameraY > s.lastDrawnY) {
    for (int y = FarTile(s.lastDrawnY, kViewRows) + 1; y <= FarTile(s.cameraY, kViewRows); ++y)
      RedrawMapRow(y - top);
  }
  if (s.cameraY < s.lastDrawnY && (s.cameraY ^ s.lastDrawnY) & 0x10) RedrawMapRow(0);
  s.lastDrawnX = s.cameraX;
  s.lastDrawnY = s.cameraY;
  const int scrollX = s.cameraX - s.drawOriginX * 16;
  const int scrollY = s.cameraY - s.drawOriginY * 16;
  SetBgScroll(kBg3, scrollX, scrollY);
  if (RangesShown()) SetBgScroll(kBg2, scrollX, scrollY);
}

void DrawRangeSquareTiles(uint16_t* buffer, int x, int y, int column, int row) {
  const bool onMap = OnMap(x, y);
  const bool reachable = onMap && gBattleMapGrids.MovementMap[y][x] < kUnreachedCost;
  const bool inRange = onMap && gBattleMapGrids.RangeMap[y][x] != 0;
  for (int corner = 0; corner < 4; ++corner) {
    uint16_t* entry = EntryAt(buffer, column, row, corner);
    if (reachable)
      *entry = static_cast<uint16_t>(kBlueSquare + corner);
    else if (inRange)
      *entry = static_cast<uint16_t>((*entry ? kRedSquareOverEntry : kRedSquare) + corner);
    else
      *entry = 0;
  }
}

void RestoreMapBgAfterHelp() {
  if (!(IsRunningEventFlagged() && !(Screen().flags & kMapFlagPreparations))) {
    for (int corner = 0; corner < 4; ++corner)
      QueueTileClear((TileConfigEntry(0, corner) & 0x3FF) + kMapTilesVramTile);
  }
  gPaletteBuffer[0] = 0;
  RequestPaletteUpload();
}

void EmptyMapCallback() {}
