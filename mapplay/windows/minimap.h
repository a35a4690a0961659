// The map overview: the whole battle map at 4 pixels per tile grows out of
// the centre of the darkened map while turning a quarter turn, with flashing
// unit dots and a pulsing frame around the camera's view. The D-pad scrolls
// the camera, L or R makes the terrain picture half-transparent, and B or
// Start (with the camera on the 16-pixel grid) shrinks it away again.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"
#include "engine/display/scanline_effects.h"

// The user area of the minimap proc.
struct MinimapProc {
  int32_t stepX;  // camera step per frame: -8, 0 or 8
  int32_t stepY;
  int16_t halfWidth;  // 2 x map width: half the picture's width in pixels
  int16_t halfHeight;
  int32_t left;  // the picture's top-left corner on screen
  int32_t top;
  uint8_t cameraMoved;
  int16_t animStep;  // 0..16 while zooming
};
static_assert(sizeof(MinimapProc) <= kProcUserAreaSize);

// Window 0's per-line bounds while the picture zooms: one table is built
// while the horizontal-blank hook reads another.
struct MinimapWindowLines {
  WindowLineSpan tables[2][kScanlineLines];
  WindowLineSpan* building;
  WindowLineSpan* finished;
  WindowLineSpan* inUse;  // read by the hook during the frame
};
extern MinimapWindowLines gMinimapWindowLines;

constexpr int kMinimapZoomSteps = 16;  // the zoom runs steps 0..16
constexpr int kMinimapFlashVariants = 8;
constexpr int kMinimapTallMap = 37;  // maps this high scroll with the camera

extern const ProcCommand kMinimapScript[];
extern const uint8_t MinimapDotFlashTable[16];
extern const uint8_t MinimapFramePulse[32];

void StartMinimap();
void StartMinimapBlocking(Proc* parent);

// The piece of the minimap tile set that shows map tile (x, y).
int ClassifyMinimapTile(int x, int y);

// Draws the whole map into minimap tiles and the BG0 (unit dots) and BG1
// (terrain) map buffers. vramAddress 0: tile 1 of character block 0;
// palette -1: bank 3 for terrain (the dots use the bank after it).
void RenderMinimap(uint32_t vramAddress, int palette);

// The largest tile number the minimap's layers can use, plus one.
int MinimapTileLimit();

// The steps of the proc, exposed for tests.
void OpenMinimap(Proc* proc);
void PlaceMinimap(Proc* proc);
void SetupMinimapWindow(Proc* proc);
void ZoomInMinimap(Proc* proc);
void BuildMinimapFlashPalettes(Proc* proc);
void UpdateMinimap(Proc* proc);
void BeginMinimapZoomOut(Proc* proc);
void ZoomOutMinimap(Proc* proc);
void CloseMinimap(Proc* proc);
void MinimapHBlankHook();

// The flash variants of the unit palette, in the shared work buffer.
uint16_t* MinimapFlashPalettes();
