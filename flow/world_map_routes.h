// The roads of the world map: every open route drawn into a map of the whole
// picture, shown on background 2 through a window that follows the camera,
// and faded in on background 1 when a route opens. Beside it the picture's
// palette fade to a second palette and back.
#pragma once

#include <cstdint>

#include "engine/core/ram_layout.h"

struct Proc;
struct ProcCommand;
struct WorldMapState;

// One entry per picture tile, 60 by 40.
constexpr int kWorldMapRouteMapColumns = 60;
constexpr int kWorldMapRouteMapRows = 40;
constexpr int kWorldMapRouteMapEntries = kWorldMapRouteMapColumns * kWorldMapRouteMapRows;
static_assert(2 * kWorldMapRouteMapEntries == kWorldMapRouteMapSize);  // WorldMapRouteMap()

// Line data in the ROM: records {x, y, width, height, width * height map
// entries}, ended by a record whose x is this.
constexpr uint8_t kRouteLineDataEnd = 0xFF;
constexpr int kRouteRevealSound = 784;

// WorldMapRouteLayer::flags and ::animation.
constexpr uint8_t kRouteLayerCopyWindow = 0x1;
constexpr uint8_t kRouteLayerRedrawMap = 0x2;
constexpr uint8_t kRouteLayerWorks = 0x4;
constexpr uint8_t kRouteLayerRevealRuns = 0x1;

// User area of "GmapRoute".
struct WorldMapRouteLayer {
  int32_t tileValue;  // its 32nd part is the first route tile
  uint8_t palette;
  uint8_t flags;
  uint8_t animation;
  uint8_t routeBg;
  uint8_t revealBg;
  int8_t tileX;
  int8_t tileY;
  int8_t previousTileX;
  int8_t previousTileY;
  uint8_t savedPriority;  // of the reveal background
  int16_t revealLength;   // frames
  int16_t revealCounter;
  WorldMapState* state;  // its open routes are drawn
};

extern const ProcCommand kGmapRouteScript[];

Proc* StartGmapRoute(Proc* parent, WorldMapState* state, int tileValue, int palette);
WorldMapRouteLayer* WorldMapRouteLayerOf(Proc* routes);

// The route map: cleared, then every open route drawn in list order.
void DrawOpenRoutesIntoMap(const WorldMapRouteLayer* layer);
void DrawWorldMapRoute(int route, uint16_t base);  // one route's line data, each entry plus base
// The window of the route map at a tile position into a background's map.
void CopyRouteMapWindow(int tileX, int tileY, int bg);
void CopyRouteMapEdges(int tileX, int tileY, int oldTileX, int oldTileY, int bg);

// A newly opened route: faded in over `frames`, or (1 or less) drawn at the
// next frame.
void AnimateRouteOpening(Proc* routes, int frames);
void FinishRouteOpening(Proc* routes);  // a running fade-in completes at once
// Adds the route to the world map; only when it was added it is drawn over
// `frames`.
void OpenWorldMapRoute(int route, int frames);
// The route layer redraws its map and window at its next frame.
void RequestWorldMapRouteRedraw();
// After a skipped event: the music ends, a fade-in completes, all is redrawn.
void RedrawWorldMapRoutes();

// "Gmap Pal Fade": the picture's 64 colours (palette entries 144 to 207)
// toward the second palette of the ROM.
constexpr uint32_t kWorldPictureFadePaletteAddress = 0x0911813C;
constexpr int kGmapPalFadeFirstColor = 144;

struct WorldMapPalFade {
  int32_t length;  // frames
  int32_t counter;
  uint8_t colorCount;
  uint8_t firstColor;
  uint32_t source;  // ROM addresses
  uint32_t target;
  uint16_t* buffer;  // the first colour in the palette buffer
};

extern const ProcCommand kGmapPalFadeScript[];

// Frames of 0 or less: the target colours at once.
void StartGmapPalFade(Proc* parent, int frames);
bool IsGmapPalFadeActive();
void EndGmapPalFade();
