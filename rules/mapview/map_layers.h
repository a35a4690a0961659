// The battle map on background layers 3 and 2: a 16 x 16-metatile window of
// the layer map filled around the camera, redrawn a column or row at a time
// as the camera crosses 16-pixel boundaries, darkened under fog, with the
// range squares on BG2.
#pragma once

#include <cstdint>

// Palette banks added to a cell's tile entries.
// The map tiles one screen shows.
constexpr int kViewColumns = 15;
constexpr int kViewRows = 10;
constexpr uint16_t kMapVisiblePalette = 0x6000;
constexpr uint16_t kMapFoggedPalette = 0xB000;

void RenderMapBg3();
void RenderMapBg2();
void MapScrollTask();
void RedrawMapColumn(int dx);
void RedrawMapRow(int dy);
void DrawRangeSquareTiles(uint16_t* buffer, int x, int y, int column, int row);
void RestoreMapBgAfterHelp();
void EmptyMapCallback();
