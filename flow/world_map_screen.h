// The world map's background screen: the 480 by 320 world picture streamed
// from the ROM into a 32 by 32 tile window on background 3 as the camera
// moves, the camera glides, and the node icons with the story-destination
// marker drawn over it.
#pragma once

#include <cstdint>

#include "engine/core/ram_layout.h"

struct Proc;
struct ProcCommand;
struct SpriteAnimHandle;

// The world picture in the ROM: 4-bit tiles stored row by row, uncompressed.
constexpr int kWorldPictureColumns = 60;
constexpr int kWorldPictureRows = 40;
constexpr int kWorldTileBytes = 32;
constexpr uint32_t kWorldPictureTilesAddress = 0x0910553C;
constexpr uint32_t kWorldPicturePaletteAddress = 0x091181BC;     // 64 colours
constexpr uint32_t kWorldPicturePaletteMapAddress = 0x0911823C;  // compressed
constexpr int kWorldPictureFirstBank = 9;                        // banks 9 to 12
constexpr int kWorldPictureColors = 64;

// The palette map: one 4-bit entry per picture tile, 64 entries to a row
// (the low nibble for the even column); a tile's bank is 9 + its entry.
constexpr int kWorldPaletteMapRowBytes = 32;
constexpr int kWorldPaletteMapBytes = kWorldPaletteMapRowBytes * kWorldPictureRows;
static_assert(kWorldPaletteMapBytes == kWorldMapPaletteMapSize);  // WorldMapPaletteMap()

// The window in video memory: world tile (tx, ty) is kept in slot
// (ty mod 32) * 32 + (tx mod 32); background 3's map shows slot r * 32 + c
// in cell (r, c).
constexpr int kWorldMapWindowTiles = 32;
constexpr uint32_t kWorldMapWindowAddress = 0x06008000;
constexpr int kWorldMapScreenBg = 3;
constexpr int kWorldMapWindowRows = 22;  // rows queued for a whole window

// The camera's range on the picture.
constexpr int kWorldMapCameraMaxX = 240;
constexpr int kWorldMapCameraMaxY = 160;

// Support processes of the world map carry this tag.
constexpr uint8_t kWorldMapProcTag = 8;

// WorldMapScreen::active and ::redraw.
constexpr uint8_t kWorldMapScreenWorks = 0x1;
constexpr uint8_t kWorldMapRedrawMap = 0x1;      // fill the map and its palette bits again
constexpr uint8_t kWorldMapRedrawWindow = 0x2;   // copy the whole window again
constexpr uint8_t kWorldMapRedrawPalette = 0x4;  // load the picture's palette again

// User area of "GmapScreen".
struct WorldMapScreen {
  uint8_t active;
  uint8_t redraw;
  int8_t previousTileX;
  int8_t previousTileY;
  int8_t tileX;  // camera / 8
  int8_t tileY;
  int16_t cameraX;  // the drawing camera of this frame
  int16_t cameraY;
  int32_t camera32X;
  int32_t camera32Y;
  uint32_t picture;  // ROM address of the tiles
  uint16_t* map;     // background 3's map buffer
  const uint8_t* paletteMap;
  Proc* copyProc;
  Proc* routeProc;
};

// A copy of picture tiles into the window, done in the vertical blank: for
// each row j, width tiles from picture (sourceRow + j, sourceColumn) to
// window row (windowRow + j) mod 32 from column windowColumn mod 32.
struct WorldMapTileCopyJob {
  int8_t sourceColumn;
  int8_t sourceRow;
  uint8_t windowColumn;
  uint8_t windowRow;
  int8_t width;
  int8_t rows;
};
static_assert(sizeof(WorldMapTileCopyJob) == 6);

constexpr int kWorldMapTileCopyJobCapacity = 8;

// User area of "GMapScreenVSync".
struct WorldMapScreenCopier {
  uint32_t picture;
  uint16_t* map;
  const uint8_t* paletteMap;
  uint16_t count;
  WorldMapTileCopyJob jobs[kWorldMapTileCopyJobCapacity];
};

extern const ProcCommand kGmapScreenScript[];
extern const ProcCommand kGmapScreenVSyncScript[];
extern const ProcCommand kWorldMapNodeIconsScript[];
extern const ProcCommand kGmapScrollManageScript[];

// (x - 120, y - 80) kept within the camera's range.
void CenterCameraOnWorldPoint(int x, int y, int* cameraX, int* cameraY);

// Starts "GmapScreen" in the tree (0..7) and, as its child, the route layer.
Proc* StartGmapScreen(int tree);
WorldMapScreen* WorldMapScreenOf(Proc* screen);
// The camera the background screen took for this frame; the state's camera
// while no screen runs.
void GetWorldMapDrawCamera(int* x, int* y);

// The streaming steps, each for the screen's own record.
void StreamWorldMapScreen(Proc* screen);  // the picture's first 32 by 32 tiles at once
void FillWorldMapScreenMap(Proc* screen);
void ApplyWorldMapTilePalettes(Proc* screen, int tileX, int tileY);
void QueueWorldMapScreenWindow(Proc* screen, int tileX, int tileY);
void QueueWorldMapScreenEdges(Proc* screen);
void StepWorldMapScreen(Proc* screen);
// Adds a job to the copier's queue; false when the queue is full and the
// job was dropped.
bool QueueWorldMapTileCopy(Proc* copier, const WorldMapTileCopyJob& job);
void CopyWorldMapScreenTiles(Proc* copier);  // every queued job, then empty

// User area of the node-icon process.
struct WorldMapNodeIcons {
  int32_t tileValue;  // its 32nd part is added to the icon tiles
  uint8_t palette;
  uint8_t secondParameter;  // not read
  uint8_t flags;
  uint8_t markedNode;
  SpriteAnimHandle* marker;
  uint32_t translucentNodes;  // bit n: node n is drawn semi-transparent
  Proc* screen;
};
constexpr uint8_t kNodeIconsDraw = 0x1;
constexpr uint8_t kNodeIconsDrawMarker = 0x2;

constexpr uint32_t kWorldMapMarkerAnimationAddress = 0x09119CC4;
constexpr int kWorldMapIconLayer = 12;
constexpr int kWorldMapMarkerLayer = 11;

Proc* StartWorldMapNodeIcons(int tree, int tileValue, int palette, int secondParameter, Proc* screen);
void StartWorldMapNodeIconsDrawing(Proc* icons);
void StopWorldMapNodeIconsDrawing(Proc* icons);
void DrawWorldMapNodeIcons(Proc* icons);
// The marker takes the node; with `show` it is drawn from now on.
void SetWorldMapNodeMarker(int node, bool show);

// Camera glides ("Gmap Scroll Manage"). A negative start coordinate starts
// from the camera, a negative target x keeps the start x.
struct WorldMapScroll {
  uint8_t* doneFlags;
  uint8_t doneBit;
  uint8_t power;
  int16_t fromX;
  int16_t fromY;
  int16_t toX;
  int16_t toY;
  int32_t duration;  // frames * 4096
  int32_t elapsed;
  int16_t delay;  // frames
};
constexpr uint8_t kWorldMapScrollDone = 0x1;

// The scroll state the glides report to (bit 0: the last glide ended): the
// main process's while it runs.
uint8_t& WorldMapScrollState();
void StartWorldMapScroll(int fromX, int fromY, int toX, int toY, int frames, int delay);
Proc* FindGmapScrollManage();
bool IsWorldMapScrollRunning();
void EndWorldMapScroll();
