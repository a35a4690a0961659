// The bar gauge of the status screens: an outline, a filled part and an
// extra part painted as a bitmap and turned into 4-bit tiles.
#pragma once

#include <cstdint>

// Gauge bitmap (length, filled, extra) converted to `width` 4-bit tiles from `firstTile`.
void DrawGaugeBitmap(int firstTile, int xOffset, int width, int length, int filled, int extra);
// The same bar `yOffset` pixel rows down a bitmap of `tileRows` rows of tiles (laid out row by row).
void DrawGaugeBitmapRows(int firstTile, int xOffset, int yOffset, int width, int tileRows, int length,
                         int filled, int extra);
// The gauge drawn at x offset 2, its tiles put at `map` as width entries from base + firstTile.
void DrawGaugeTiles(int firstTile, int width, uint16_t* map, int tileBase, int length, int filled, int extra);
// The gauge drawn at x offset 2 and `yOffset`, its width x tileRows tiles put at `map`.
void DrawGaugeTilesRows(int firstTile, int width, int tileRows, int yOffset, uint16_t* map, int tileBase,
                        int length, int filled, int extra);
