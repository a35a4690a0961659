/*
 * Paints a bar into the shared work buffer at one byte per pixel, then converts it straight into
 * 4-bit tiles in video memory. The calls that take a map also write the matching tile numbers
 * there. Drawing overwrites the shared buffer, so a caller must not keep data in it across a call.
 * Later strokes cover earlier ones, so the order of painting matters.
 */
#include "engine/graphics/gauge.h"

#include <cstring>

#include "engine/core/ram_layout.h"
#include "engine/graphics/copy.h"
#include "engine/graphics/tilemaps.h"
#include "port/core/memory_map.h"
#include "port/core/video_writes.h"

void DrawGaugeBitmap(int firstTile, int xOffset, int width, int length, int filled, int extra) {
  DrawGaugeBitmapRows(firstTile, xOffset, 0, width, 1, length, filled, extra);
}

void DrawGaugeBitmapRows(int firstTile, int xOffset, int yOffset, int width, int tileRows, int length,
                         int filled, int extra) {
  VideoWriterScope writer("gauge", static_cast<uintptr_t>(firstTile));
  uint8_t* bitmap = SharedWorkBuffer();
  const int rowBytes = 8 * width;
  const int pixelRows = 8 * tileRows;
  // A bitmap larger than the work buffer is not painted or converted at all.
  if (pixelRows * rowBytes > kSharedWorkBufferSize) return;
  std::memset(bitmap, 0, static_cast<size_t>(pixelRows * rowBytes));
  // Columns past the bitmap (callers keep filled + extra within the length)
  // are dropped rather than spilling into the next row, and so are rows
  // below it.
  auto paint = [&](int column, int row, uint8_t colour) {
    const int y = yOffset + row;
    if (column >= 0 && column < rowBytes && y >= 0 && y < pixelRows) bitmap[y * rowBytes + column] = colour;
  };
  // The empty bar comes first. With xOffset 2 and length 10 it covers columns 4 to 13, the left
  // edge is column 3 and the right edge columns 14 and 15, so two tiles just hold it.
  for (int i = 1; i <= length; ++i) {
    const int column = xOffset + 1 + i;
    paint(column, 0, 4);
    paint(column, 1, 14);
    paint(column, 2, 3);
    paint(column, 3, 4);
    paint(column, 4, 4);
  }
  for (int row = 0; row <= 3; ++row) paint(xOffset + 1, row, 4);
  for (int row = 0; row <= 4; ++row) paint(xOffset + length + 2, row, 4);
  for (int row = 1; row <= 4; ++row) paint(xOffset + length + 3, row, 4);
  // Covers the middle two rows of the empty bar from its first column: at xOffset 2, a fill of 6
  // takes columns 4 to 9.
  for (int i = 0; i < filled; ++i) {
    paint(xOffset + 2 + i, 1, 1);
    paint(xOffset + 2 + i, 2, 5);
  }
  // Continues where the filled part ends: after that fill of 6, an extra of 2 takes columns 10 and
  // 11.
  for (int i = 0; i < extra; ++i) {
    paint(xOffset + filled + 2 + i, 1, 13);
    paint(xOffset + filled + 2 + i, 2, 12);
  }
  ConvertBitmapToTiles(bitmap, ConsoleAddress<uint8_t>(kVramBase + 32 * firstTile), width, tileRows);
}

void DrawGaugeTiles(int firstTile, int width, uint16_t* map, int tileBase, int length, int filled,
                    int extra) {
  DrawGaugeBitmap(firstTile, 2, width, length, filled, extra);
  // A map entry has ten bits for the tile number, so tile 1030 is entered as 6 and tileBase
  // supplies the rest.
  PutTileIndexRect(map, tileBase + firstTile % 1024, width, 1);
}

void DrawGaugeTilesRows(int firstTile, int width, int tileRows, int yOffset, uint16_t* map, int tileBase,
                        int length, int filled, int extra) {
  DrawGaugeBitmapRows(firstTile, 2, yOffset, width, tileRows, length, filled, extra);
  PutTileIndexRect(map, tileBase + firstTile % 1024, width, tileRows);
}
