/*
 * Loads the left and right battle platforms and shows them either as two sprites or as part of a
 * background. LoadBattlePlatforms finds both table rows, unpacks their tiles into a buffer and
 * goes on by the descriptor's kind. The sprite path starts one player per side and keeps the
 * handles in the descriptor, where EndBattlePlatformProcs and SetBattlePlatformPositions find
 * them. The background path has DrawBattlePlatformLayout put the maps together in gBattleBgBuffer
 * and copy the visible part to BG2.
 */
#include "battleanim/battle_platforms.h"

#include <initializer_list>

#include "battleanim/battle_anim_setup.h"
#include "battleanim/efx_display.h"
#include "battleanim/efx_framework.h"
#include "data/battle_platform_table.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/vram_queue.h"
#include "port/core/firmware.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"

namespace {

constexpr int kLayoutCount = kBattlePlatformLayoutCount;
constexpr int kSides = 2;
constexpr uint32_t kRightBufferOffset = 0x1000;
constexpr uint32_t kShownPartOffset = 0x800;  // layouts 1-3 show the second half of each platform
constexpr int kUploadBytes = 0x800;
constexpr uint32_t kBgLeftVram = kVramBase + 0x800;
constexpr uint32_t kBgRightVram = kVramBase;
constexpr uint16_t kSpritePriorityThree = 0xC00;
constexpr int kHoldLastFrame = 2;
constexpr int kSpriteTree = 4;
constexpr int kBattleBg = 2;
constexpr int kMapEntries = kBattlePlatformMapColumns * kBattlePlatformMapRows;
// The part of the battle buffer BG2 shows: 32 by 20 entries from row 2,
// column 33 plus the window's shift.
constexpr int kShownColumns = 32;
constexpr int kShownRows = 20;
constexpr int kShownFirstRow = 2;
constexpr int kShownBaseColumn = 33;
constexpr int kBg2MapColumns = 32;

// The platforms' own buffer, for a descriptor that brings none.
uint8_t gBattlePlatformBuffer[kBattlePlatformBufferBytes];

enum class PlatformGuard { kNoTable, kLayout, kVram, kMap, kCount };
bool gPlatformGuardLogged[static_cast<int>(PlatformGuard::kCount)];

// True once per guard, so a condition that comes back with each load is logged a single time.
bool FirstTime(PlatformGuard guard) {
  bool& logged = gPlatformGuardLogged[static_cast<int>(guard)];
  if (logged) return false;
  logged = true;
  return true;
}

struct Side {
  int16_t index;
  int16_t palette;
  int16_t tile;
};

// Gives both sides one shape, so the loops below can treat them alike; any side other than 0 is
// the right one.
Side SideOf(const BattlePlatformDescriptor* platforms, int side) {
  return side ? Side{platforms->rightIndex, platforms->rightPalette, platforms->rightTile}
              : Side{platforms->leftIndex, platforms->leftPalette, platforms->leftTile};
}

bool IsKnownLayout(int layout) { return layout >= 0 && layout < kLayoutCount; }

// Descriptors without a buffer share gBattlePlatformBuffer, so loading one of them overwrites the
// tiles of another.
uint8_t* BufferOf(const BattlePlatformDescriptor* platforms) {
  return platforms->buffer ? platforms->buffer : gBattlePlatformBuffer;
}

// The part of a side's tiles the layout shows.
const uint8_t* UploadSource(const BattlePlatformDescriptor* platforms, int side) {
  // Layouts 0 and 4 upload from the start of a side's tiles. For the right side of layout 2 the
  // source is 0x1000 + 0x800 = 0x1800 bytes into the buffer.
  const bool whole = platforms->layout == 0 || platforms->layout == 4;
  return BufferOf(platforms) + (side ? kRightBufferOffset : 0) + (whole ? 0 : kShownPartOffset);
}

void QueueUpload(const void* source, uint32_t destination) {
  // The whole block must lie inside video RAM at a multiple of 4. A block that only partly fits is
  // dropped, not shortened.
  if (destination < kVramBase || destination + kUploadBytes > kVramBase + kVramSize || destination % 4 != 0) {
    if (FirstTime(PlatformGuard::kVram)) {
      LogWarning("battle platform: tiles for video RAM 0x%08X would lie outside it; not loaded", destination);
    }
    return;
  }
  QueueVramCopy(source, ConsoleAddress<void>(destination), kUploadBytes);
}

void LoadPalette(const uint8_t* colours, int byteOffset) {
  if (colours) LoadPaletteData(colours, byteOffset, kPaletteBytes);
}

uint32_t TileOffset(int tile) { return kObjTileBytes * static_cast<uint32_t>(tile); }

void StartSprite(const Side& side, int x, uint32_t frames, Proc** slot) {
  // Palette 4 and tile 0x140 give 0x4000 + 0x140 + 0xC00 = 0x4D40.
  const uint32_t attr2 =
      static_cast<uint32_t>(side.palette << 12 | side.tile | kSpritePriorityThree) & 0xFFFF;
  *slot = StartSubAnimPlayer(x, kBattlePlatformSpriteY, ConsoleAddress<const uint32_t>(frames),
                             kHoldLastFrame, attr2, 0, ProcTree(kSpriteTree));
}

// Takes vramBase as a full video RAM address, unlike ShowAsBackground. Tiles and palettes are
// requested for both sides before the sprite players start.
void ShowAsSprites(BattlePlatformDescriptor* platforms, const BattlePlatformEntry* rows[kSides]) {
  for (int side = 0; side < kSides; ++side) {
    if (!rows[side]) continue;
    const Side s = SideOf(platforms, side);
    QueueUpload(UploadSource(platforms, side), platforms->vramBase + TileOffset(s.tile));
    // The remainder brings a palette number past the last sprite bank back into range.
    LoadPalette(rows[side]->palette, (kFirstSpritePalette + s.palette % kColorsPerPalette) * kPaletteBytes);
  }
  RequestPaletteUpload();
  // A side without a table row keeps a null handle, which the functions below skip. Older handles
  // are lost here, so end the sprites of a descriptor before loading it again.
  platforms->leftSprite = nullptr;
  platforms->rightSprite = nullptr;
  const BattlePlatformLayout& at = kBattlePlatformLayouts[platforms->layout];
  if (rows[1]) StartSprite(SideOf(platforms, 1), at.rightX, at.rightFrames, &platforms->rightSprite);
  if (rows[0]) StartSprite(SideOf(platforms, 0), at.leftX, at.leftFrames, &platforms->leftSprite);
}

void ShowAsBackground(BattlePlatformDescriptor* platforms, const BattlePlatformEntry* rows[kSides]) {
  const uint32_t vram[kSides] = {kBgLeftVram, kBgRightVram};
  for (int side = 0; side < kSides; ++side) {
    if (!rows[side]) continue;
    const Side s = SideOf(platforms, side);
    // Here vramBase is an offset, since the start of video RAM is already part of vram[side]. The
    // right side's tiles come first and the left side's 0x800 bytes later, each moved on by its
    // own tile number.
    QueueUpload(UploadSource(platforms, side), platforms->vramBase + vram[side] + TileOffset(s.tile));
    LoadPalette(rows[side]->palette, (s.palette % kColorsPerPalette) * kPaletteBytes);
  }
  RequestPaletteUpload();
  DrawBattlePlatformLayout(platforms);
  // The platforms are drawn into BG2 whatever the kind; this asks for the upload of the map that
  // the kind names.
  RequestBgMapUpload(1 << platforms->kind);
}

// A layout's 15 x 5 map of the ROM, or null (logged once) when the ROM
// does not hold it.
const uint16_t* RomMap(uint32_t address) {
  const uint16_t* map = RomData<uint16_t>(address, 2 * kMapEntries);
  if (!map && FirstTime(PlatformGuard::kMap)) {
    LogWarning("battle platform: the tile map at 0x%08X is outside the ROM; that piece is not drawn",
               address);
  }
  return map;
}

// Adds the same value to all 15 x 5 entries, which moves their tile numbers and sets the palette.
// A null map, as RomMap returns on failure, leaves the buffer alone.
void CopyMapIntoBuffer(const uint16_t* map, int column, uint16_t added) {
  if (!map) return;
  for (int row = 0; row < kBattlePlatformMapRows; ++row) {
    for (int n = 0; n < kBattlePlatformMapColumns; ++n) {
      const int at = (kBattlePlatformBufferRow + row) * kBattleBgBufferColumns + column + n;
      gBattleBgBuffer[at] = static_cast<uint16_t>(map[row * kBattlePlatformMapColumns + n] + added);
    }
  }
}

bool HasPlatform(int16_t index) { return BattlePlatformRow(index) != nullptr; }

// Layout 3 places its pieces by which platforms exist. The right one decides first: if it is
// there, the columns for both are used even without a left one.
BattlePlatformColumns ColumnsOf(const BattlePlatformDescriptor* platforms) {
  const BattlePlatformLayout& at = kBattlePlatformLayouts[platforms->layout];
  if (platforms->layout != 3) return {at.leftColumn, at.rightColumn};
  if (HasPlatform(platforms->rightIndex)) return kLayout3BothColumns;
  return HasPlatform(platforms->leftIndex) ? kLayout3LeftOnlyColumns : kLayout3NoneColumns;
}

}  // namespace

void LoadBattlePlatforms(BattlePlatformDescriptor* platforms) {
  const BattlePlatformEntry* rows[kSides] = {BattlePlatformRow(platforms->leftIndex),
                                             BattlePlatformRow(platforms->rightIndex)};
  const bool wanted = platforms->leftIndex != kNoPlatform || platforms->rightIndex != kNoPlatform;
  // Row 0 serves as the test for the table itself. An index that is merely unknown thus gives no
  // message, and its side is skipped.
  if (wanted && !BattlePlatformRow(0) && FirstTime(PlatformGuard::kNoTable)) {
    LogWarning("battle platforms: the platform table was not found in the ROM; no platform is drawn");
  }
  uint8_t* buffer = BufferOf(platforms);
  for (int side = 0; side < kSides; ++side) {
    if (!rows[side]) continue;
    const size_t readable = ConsoleBytesToRegionEnd(rows[side]->tiles);
    // Limited on both ends: reading stops at the end of the source's memory region, and writing at
    // kBattlePlatformTileBytes.
    DecompressWithin(rows[side]->tiles, readable, buffer + (side ? kRightBufferOffset : 0),
                     kBattlePlatformTileBytes);
  }
  // The layout indexes kBattlePlatformLayouts further on, so an unknown one has to stop here. The
  // tiles are already in the buffer by then, but no upload is queued.
  if (!IsKnownLayout(platforms->layout)) {
    if (FirstTime(PlatformGuard::kLayout)) {
      LogWarning("battle platforms: layout %d is none of 0-4; they are loaded but not shown",
                 platforms->layout);
    }
    return;
  }
  if (platforms->kind == kBattlePlatformSprites) {
    ShowAsSprites(platforms, rows);
  } else if (platforms->kind >= 0 && platforms->kind <= 3) {
    ShowAsBackground(platforms, rows);
  }
}

void DrawBattlePlatformLayout(const BattlePlatformDescriptor* platforms) {
  // The buffer is cleared first because the maps cover only part of it. An unknown layout leaves
  // it empty and BG2 unchanged.
  FillBattleBgBuffer(0);
  if (!IsKnownLayout(platforms->layout)) return;
  const BattlePlatformLayout& at = kBattlePlatformLayouts[platforms->layout];
  const BattlePlatformColumns columns = ColumnsOf(platforms);
  for (int side = 0; side < kSides; ++side) {
    const Side s = SideOf(platforms, side);
    if (!HasPlatform(s.index)) continue;
    // Palette 6 and tile 0x80 add 0x6080, so map entry 3 becomes 0x6083.
    const uint16_t added = static_cast<uint16_t>(s.palette << 12) + static_cast<uint16_t>(s.tile);
    CopyMapIntoBuffer(RomMap(side ? at.rightMap : at.leftMap), side ? columns.right : columns.left, added);
  }
  // Layouts 1 and 2 show another part of the buffer unless the camera starts on side 1. The
  // platforms keep their columns, and only the window moves.
  const bool shifts = (platforms->layout == 1 || platforms->layout == 2) && GetInitialCameraSide() != 1;
  const int first = kShownBaseColumn + (shifts ? at.windowFromLeft : 0);
  uint16_t* bg2 = BgMapBuffer(kBattleBg);
  for (int row = 0; row < kShownRows; ++row) {
    for (int n = 0; n < kShownColumns; ++n) {
      // With no shift, buffer row 2 and column 33 land at the top left of BG2, and column 40 lands
      // at column 7.
      bg2[row * kBg2MapColumns + n] =
          gBattleBgBuffer[(kShownFirstRow + row) * kBattleBgBufferColumns + first + n];
    }
  }
  RequestOneBgMapUpload(kBattleBg);
}

void EndBattlePlatformProcs(BattlePlatformDescriptor* platforms) {
  if (platforms->kind != kBattlePlatformSprites) return;
  for (Proc** sprite : {&platforms->leftSprite, &platforms->rightSprite}) {
    // A player may already have ended by itself, so it is tested before it is terminated. The
    // handle is cleared in either case, and a second call then finds nothing to do.
    if (*sprite && ProcIsLive(*sprite)) ProcTerminate(*sprite);
    *sprite = nullptr;
  }
}

void SetBattlePlatformPositions(BattlePlatformDescriptor* platforms, int leftX, int leftY, int rightX,
                                int rightY) {
  const struct {
    Proc* sprite;
    int x, y;
  } places[] = {{platforms->leftSprite, leftX, leftY}, {platforms->rightSprite, rightX, rightY}};
  for (const auto& place : places) {
    // A side that never had a sprite, or whose sprite has ended, is passed over while the other
    // still moves.
    if (!place.sprite || !ProcIsLive(place.sprite)) continue;
    SubAnimPlayer* player = ProcUserArea<SubAnimPlayer>(place.sprite);
    player->baseX = static_cast<int16_t>(place.x);
    player->baseY = static_cast<int16_t>(place.y);
  }
}

// Points into the platform buffer and makes no copy, so the tiles change with the next load that
// uses the same buffer.
const uint8_t* BattlePlatformShownTiles(const BattlePlatformDescriptor* platforms, int side) {
  return UploadSource(platforms, side ? 1 : 0);
}

// Writes one piece into gBattleBgBuffer only; the caller has to bring it to a background map. The
// flag outranks the index, and an index outside the layouts falls back to
// kBattlePlatformQuakeOtherColumn.
void DrawPlatformTilemapPiece(int index, int flag) {
  int column = kBattlePlatformQuakeOtherColumn;
  if (flag) {
    column = kBattlePlatformQuakeFlaggedColumn;
  } else if (index >= 0 && index < kLayoutCount) {
    column = kBattlePlatformLayouts[index].quakePieceColumn;
  }
  // Adding 0 keeps the tile and palette numbers stored in the map.
  CopyMapIntoBuffer(RomMap(kBattlePlatformQuakePieceMap), column, 0);
}
