// The world map's location window: while the free cursor rests on a node a
// small window slides down from the top edge with the node's name, its shop
// icons and, when a unit stands there, the unit's face, name and level in a
// frame coloured by the unit's side. It is built in the two scratch images
// and copied row by row into backgrounds 1 (frame) and 0 (text).
#pragma once

#include <cstdint>

#include "engine/text/font.h"

struct Proc;
struct ProcCommand;

// The window inside the scratch images: 13 columns from column 20, rows
// from row 10 on.
constexpr int kLocationImageColumn = 20;
constexpr int kLocationImageRow = 10;
constexpr int kLocationWindowWidth = 13;
constexpr int kLocationWindowSmallHeight = 4;
constexpr int kLocationWindowBigHeight = 9;
constexpr int kLocationWindowRightColumn = 17;  // the screen column of a right-side window

constexpr uint8_t kLocationCornerNone = 0xFF;
constexpr uint8_t kLocationCornerRight = 0x1;
constexpr uint8_t kLocationCornerBottom = 0x2;

// ROM data of the window.
constexpr uint32_t kLocationFrameTilesTable = 0x090BF620;  // one compressed set per language
constexpr uint32_t kLocationFrameTilesVram = 0x06004660;
constexpr uint32_t kLocationLabelPalette = 0x0911CB14;
constexpr uint32_t kLocationIconTiles = 0x09119C58;
constexpr uint32_t kLocationIconTilesVram = 0x06004620;
constexpr uint32_t kLocationIconPalette = 0x09119C38;  // also the minimap marks'
constexpr uint32_t kLocationSmallFrame = 0x0911C47C;
constexpr uint32_t kLocationBigFrame = 0x0911C500;
constexpr uint32_t kLocationEmptyFramePalette = 0x0911C45C;
constexpr uint32_t kLocationArmyFramePalette = 0x0911C3FC;
constexpr uint32_t kLocationEnemyFramePalette = 0x0911C41C;
constexpr uint32_t kLocationThirdFramePalette = 0x0911C43C;

// Map entries of the window's pieces.
constexpr uint16_t kLocationFrameBase = 0x8000;  // background bank 8
constexpr uint16_t kLocationArmoryIcon = 0x3231;
constexpr uint16_t kLocationVendorIcon = 0x3232;
constexpr uint16_t kLocationLevelLabelTop = 0x5233;
constexpr uint16_t kLocationLevelLabelBottom = 0x5253;
constexpr uint16_t kLocationDigitTop = 0x5235;
constexpr uint16_t kLocationDigitBottom = 0x5255;
constexpr uint16_t kLocationDashTop = 0x523F;
constexpr uint16_t kLocationDashBottom = 0x525F;
constexpr int kLocationFaceTile = 0x220;
constexpr int kLocationFacePalette = 4;
constexpr int kLocationClassUnitPortrait = 0x7F04;

// User area of the location window process.
struct WorldMapLocationWindow {
  TextLine nodeName;  // 8 tiles
  TextLine unitName;  // 8 tiles
  uint8_t previousX;  // cursor pixels, low bytes
  uint8_t previousY;
  uint8_t currentX;
  uint8_t currentY;
  uint8_t quadrant;
  uint8_t sliding;
  uint8_t closing;
  uint8_t corner;  // kLocationCorner* bits; kLocationCornerNone
  uint8_t step;    // 0..2
  int8_t shownNode;
  uint8_t big;  // a unit stands at the node
  int16_t character;
  int16_t classId;
};

extern const ProcCommand kLocationWindowStartScript[];
extern const ProcCommand kLocationWindowScript[];

void StartLocationWindow(Proc* parent);
void EndLocationWindow();

// The cursor's quarter of the screen 0..3, or 4 within the central band
// that the four widths mark out; all zeros: no band.
int ScreenQuadrantOfCursor(int a, int b, int c, int d);

// Both scratch images emptied.
void ClearLocationImageBuffers();
// Both overlays' layers: no windows, BG0-2 unscrolled, BG1 blended at 14/3
// over BG2, BG3 and the sprites.
void SetUpWorldMapOverlayLayers();
void SetUpLocationWindowGraphics();
// The window's record filled for the node and its image built.
void FillLocationWindow(WorldMapLocationWindow* window, int node);
void BuildLocationWindowImage(WorldMapLocationWindow* window);
// The last `rows` rows of the images at the quadrant's corner of the screen.
void DrawLocationWindowRows(int quadrant, int rows, bool big);
void EraseLocationWindow(uint8_t corner, bool big);
