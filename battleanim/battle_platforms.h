// The battle platforms, the ground pieces the units stand on: loaded from
// the platform table as two sprite groups or drawn as background tiles
// into the battle background's buffer.
#pragma once

#include <cstdint>

struct Proc;

// Kinds: sprites, or the background (0-3) the tiles are drawn into.
constexpr int16_t kBattlePlatformSprites = -1;

struct BattlePlatformDescriptor {
  int16_t leftIndex;  // platform table row, -1: none
  int16_t leftPalette;
  int16_t leftTile;
  int16_t rightIndex;
  int16_t rightPalette;
  int16_t rightTile;
  int16_t layout;  // 0-4, the distance mode
  int16_t kind;    // -1: sprites; 0-3: background tiles
  uint16_t flag;   // the battle screen's weather tint; kept for the callers
  Proc* leftSprite;
  Proc* rightSprite;
  uint32_t vramBase;  // added to every video-RAM destination
  uint8_t* buffer;    // 8 KB; none: the platforms' own
};

constexpr uint32_t kBattlePlatformBufferBytes = 0x2000;
constexpr int kBattlePlatformMapColumns = 15;
constexpr int kBattlePlatformMapRows = 5;
constexpr int kBattlePlatformBufferRow = 13;  // the battle background buffer's row of the platforms
constexpr int kBattlePlatformSpriteY = 104;

void LoadBattlePlatforms(BattlePlatformDescriptor* platforms);
void DrawBattlePlatformLayout(const BattlePlatformDescriptor* platforms);  // BG2 from the battle buffer
void EndBattlePlatformProcs(BattlePlatformDescriptor* platforms);          // kind -1 only
void SetBattlePlatformPositions(BattlePlatformDescriptor* platforms, int leftX, int leftY, int rightX,
                                int rightY);
// The 2 KB of a side's decompressed tiles its layout shows (0 left, 1 right).
const uint8_t* BattlePlatformShownTiles(const BattlePlatformDescriptor* platforms, int side);
// A quake's redraw of one platform piece into the battle buffer's row.
void DrawPlatformTilemapPiece(int index, int flag);
