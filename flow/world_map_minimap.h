// The world map's minimap ("Gmap Rader"): a miniature of the world in a
// screen corner away from the cursor, with marks for the cursor, the story
// destination, the lord and the monsters. Select shows and hides it; it
// slides in and out column by column on background 0.
#pragma once

#include <cstdint>

struct Proc;
struct ProcCommand;

// ROM data of the minimap.
constexpr uint32_t kMinimapTilesTable = 0x090C005C;  // one compressed set per language
constexpr uint32_t kMinimapTilesVram = 0x06003C00;
constexpr uint32_t kMinimapPalette = 0x0912F9F0;
constexpr uint32_t kMinimapImageBlock = 0x0912FA10;
constexpr uint32_t kMinimapColor9Table = 0x0912FA94;  // 16 colours by the cursor's colour step
constexpr uint32_t kMinimapColor7Table = 0x0912FAB4;
constexpr uint16_t kMinimapImageBase = 0x71E0;
constexpr int kMinimapMarkBank = 9;  // sprite palette bank

// The minimap inside scratch image A: 8 by 8 tiles from column 20 of row 0.
constexpr int kMinimapImageColumn = 20;
constexpr int kMinimapTiles = 8;

// The marks' third sprite attributes, drawn on sprite layer 0.
constexpr uint16_t kMinimapCursorMark = 0x40F6;
constexpr uint16_t kMinimapDestinationMark = 0x40F7;
constexpr uint16_t kMinimapLordMark = 0x90F4;
constexpr uint16_t kMinimapMonsterMark = 0x90F5;

// WorldMapState flags: the minimap's corner 0..3.
constexpr int kWorldMapMinimapCornerShift = 4;
constexpr uint8_t kWorldMapMinimapCornerMask = 0x30;

// User area of "Gmap Rader".
struct WorldMapMinimap {
  uint8_t closing;
  uint8_t quadrant;
  uint8_t previousX;  // cursor pixels, low bytes
  uint8_t previousY;
  uint8_t currentX;
  uint8_t currentY;
  int8_t originColumn;  // screen tile of the top-left corner; negative while sliding in from the left
  int8_t originRow;
  uint8_t step;  // 0..3
};

extern const ProcCommand kMinimapStartScript[];
extern const ProcCommand kGmapRaderScript[];

void StartWorldMapMinimap(Proc* parent);
void EndWorldMapMinimap();

void SetUpMinimapGraphics();
int MinimapCorner();  // flag bits 4-5 of the world-map record
// A world point in the miniature: (x * 63 / 480, y * 43 / 320).
int MinimapPointX(int worldX);
int MinimapPointY(int worldY);
// The first n columns of the minimap at its corner.
void DrawMinimapRows(WorldMapMinimap* minimap, int columns);
// The marks of this frame and the cursor's colours.
void DrawMinimap(const WorldMapMinimap* minimap);
