/*
 * Draws the lower windows of a battle from the numbers in gBattleAnimSetup.gauge, through a proc
 * whose routine is DrawEkrGauge. StartEkrGauge spawns that proc and does the work needed once per
 * gauge: palettes, labels, stat digits and weapon icons. Each draw writes the BG0 windows unless
 * they are frozen, places the sprites, and rebuilds HP digits and bar rows when either HP differs
 * from the last one noticed. Digits and bars are put together in work buffers and then queued for
 * sprite tiles. The short setters at the end change flags and offsets in the proc's user area,
 * which the next draw reads.
 */
#include "battleanim/battle_gauge.h"

#include <algorithm>
#include <cstring>

#include "battleanim/anim_instance.h"
#include "battleanim/anim_script.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/battle_scene.h"
#include "battleanim/effects/hit_reactions.h"
#include "battleanim/effects/hp_bar_colours.h"
#include "battleanim/efx_display.h"
#include "engine/core/play_clock.h"
#include "engine/core/proc.h"
#include "engine/core/ram_layout.h"
#include "engine/display/icons.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/vram_queue.h"
#include "engine/text/font.h"
#include "port/core/firmware.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/battle_unit.h"
#include "rules/items.h"
#include "rules/mapview/map_camera.h"

Proc* gEkrGaugeProc;

namespace {

constexpr int kGaugeTileBytes = 32;

// Graphics and palettes of the ROM.
constexpr uint32_t kGaugeDigitGlyphs = 0x08A431A4;         // + 32 x glyph
constexpr uint32_t kBarSegmentTiles = 0x08A433C4;          // + 32 x code
constexpr uint32_t kGaugeLabelGraphicsTable = 0x087DBC58;  // by text language
constexpr uint32_t kArrowGraphics = 0x08A43134;
constexpr uint32_t kGaugeExtraGraphics = 0x08A43158;
constexpr uint32_t kSidePalettes = 0x08A43344;  // + 32 x faction
constexpr uint32_t kLeftWindowMap = 0x08A42AA8;
constexpr uint32_t kRightWindowMap = 0x08A42B7C;
constexpr uint32_t kRightWindowMapAlone = 0x08A42C5C;

// Sprite lists of the ROM.
constexpr uint32_t kHpNumberList = 0x087DBCA8;
constexpr uint32_t kBarRowList = 0x087DBC6C;
constexpr uint32_t kStatNumberList = 0x087DBCC0;
constexpr uint32_t kLeftLabelList = 0x087DBD38;
constexpr uint32_t kRightLabelList = 0x087DBD8C;
constexpr uint32_t kWeaponIconList = 0x087DBDE0;
constexpr uint32_t kArrowLists[2][3] = {{0x087DBDF8, 0x087DBE10, 0x087DBE28},   // advantage
                                        {0x087DBE40, 0x087DBE58, 0x087DBE70}};  // disadvantage

// Sprite tiles (OBJ video RAM).
constexpr int kBarRowTile = 384;
// The four bar rows of 16 tiles fill tiles 384 to 447, so the labels start right behind them.
constexpr int kLabelTile = 448;
constexpr int kGaugeArrowTile = 458;
constexpr int kHpDigitTiles[2] = {462, 494};
// A side's stat block is 12 tiles long. Side 0 fills 464 to 475 and ends just before the first
// weapon icon at 476, so a longer block would overwrite that icon.
constexpr int kStatDigitTiles[2] = {464, 496};
constexpr int kWeaponIconTiles[2] = {476, 478};
constexpr int kExtraTile = 490;

// Sprite palettes.
constexpr int kBarPaletteBanks[2] = {11, 12};
constexpr int kSidePaletteBanks[2] = {5, 6};
constexpr int kIconPaletteBanks[2] = {13, 14};
constexpr int kArrowPaletteBank = 0;

// BG0 windows.
constexpr int kGaugeWindowRows = 7;
constexpr int kWindowFirstRow = 13;
constexpr int kWindowClearedRows = 8;
constexpr int kGaugeWindowColumns = 30;
constexpr uint16_t kWindowTileBase = 128;
constexpr int kLeftWindowColumns = 15;
constexpr int kRightWindowColumns = 16;
constexpr int kLeftWindowPalette = 2;
constexpr int kRightWindowPalette = 3;
constexpr int kGaugeMapColumns = 32;
constexpr int kMapRows = 32;

// Seven tiles of 8 pixels: in a one-sided layout the right window starts at column 8 instead of
// 15, and its sprites have to move left by the same distance.
constexpr int kOneSidedShift = 56;
constexpr int kBarSplit = 40;  // HP points a row holds
constexpr int kStatRows = 3;   // hit, damage, critical
constexpr int kStatTilesPerRow = 4;
// 3 rows x 4 tiles x 32 bytes = 384 bytes a side, so both sides take 768 of the 1024 bytes in
// gStatDigitBuffer.
constexpr int kStatSideBytes = kStatRows * kStatTilesPerRow * kGaugeTileBytes;
constexpr int kBarRowTiles = 16;
constexpr int kBarRowBytes = kBarRowTiles * kGaugeTileBytes;
constexpr int kBarClearedTile = 12;
constexpr int kGlyphCount = 13;
constexpr int kSegmentCodes = 16;

// The gauge's work buffers: the HP digits (left tens, units, right tens,
// units), the stat digits of both sides, and the bar rows in the order left
// upper, right upper, left lower, right lower.
uint8_t gHpDigitBuffer[4 * kGaugeTileBytes];
uint8_t gStatDigitBuffer[1024];  // both sides, then unused
uint8_t gBarRowBuffers[4][kBarRowBytes];

enum class GaugeGuard { kNegativeHp, kCount };
bool gGaugeGuardLogged[static_cast<int>(GaugeGuard::kCount)];

// True the first time a guard is met and false from then on. The flags are not reset when a gauge
// ends, so a condition that holds on every frame still logs one line.
bool FirstTime(GaugeGuard guard) {
  bool& logged = gGaugeGuardLogged[static_cast<int>(guard)];
  if (logged) return false;
  logged = true;
  return true;
}

// The running gauge's state, or null while none runs. The setters below test for null, so they may
// be called before StartEkrGauge or after EndEkrGauge.
EkrGaugeProc* Gauge() { return gEkrGaugeProc ? ProcUserArea<EkrGaugeProc>(gEkrGaugeProc) : nullptr; }

// Keeps the low byte, so the palette offset worked out from it cannot be negative.
int Faction(int side) { return gBattleAnimSetup.factionPalette[side] & 0xFF; }

// Colours that cannot be read from the ROM leave the bank with what it held before.
void LoadRomPalette(uint32_t address, int objBank) {
  const uint8_t* colours = RomData(address, kPaletteBytes);
  if (colours) LoadPaletteData(colours, (kFirstSpritePalette + objBank) * kPaletteBytes, kPaletteBytes);
}

// A glyph outside 0 to 12, or one the ROM cannot supply, clears the tile. The destination is
// therefore written in full on either path and never keeps an older digit.
void CopyGlyph(int glyph, uint8_t* destination) {
  const uint8_t* tile =
      glyph >= 0 && glyph < kGlyphCount
          ? RomData(kGaugeDigitGlyphs + static_cast<uint32_t>(kGaugeTileBytes * glyph), kGaugeTileBytes)
          : nullptr;
  if (tile) {
    std::memcpy(destination, tile, kGaugeTileBytes);
  } else {
    std::memset(destination, 0, kGaugeTileBytes);
  }
}

void DecompressToObjTile(uint32_t source, int tile) {
  const uint8_t* data = RomData(source, 4);
  if (!data) return;
  // The tile is turned into a host pointer, and the room from there to the end of its memory
  // region is handed over with it as the limit for the unpacked data.
  void* destination = ConsoleAddress<void>(ObjTileAddress(static_cast<uint32_t>(tile)));
  Lz77DecompressToVram(data, destination, ConsoleBytesToRegionEnd(destination));
}

void QueueToObjTile(const void* source, int tile, int size) {
  QueueVramCopy(source, ConsoleAddress<void>(ObjTileAddress(static_cast<uint32_t>(tile))), size);
}

// Lays out one block per side with hit, damage and critical below each other. It runs from
// StartEkrGauge and not from the draw, so a stat that changes while the gauge runs does not alter
// the digits.
void BuildStatDigits() {
  const GaugeNumbers& numbers = gBattleAnimSetup.gauge;
  std::memset(gStatDigitBuffer, 0, sizeof gStatDigitBuffer);
  for (int side = 0; side < kBattleSides; ++side) {
    const int values[kStatRows] = {numbers.hitChance[side], numbers.damageValue[side],
                                   numbers.critChance[side]};
    uint8_t* rows = gStatDigitBuffer + side * kStatSideBytes;
    for (int row = 0; row < kStatRows; ++row) {
      uint8_t glyphs[3];
      SplitGaugeStatGlyphs(values[row], glyphs);
      // Each row has four tiles but only three glyphs, and the fourth stays clear from the memset
      // above. The units of the damage row, for example, go to tile 1 x 4 + 2 = 6 of the side's
      // block.
      for (int n = 0; n < 3; ++n) CopyGlyph(glyphs[n], rows + (row * kStatTilesPerRow + n) * kGaugeTileBytes);
    }
  }
  QueueToObjTile(gStatDigitBuffer, kStatDigitTiles[0], kStatSideBytes);
  QueueToObjTile(gStatDigitBuffer + kStatSideBytes, kStatDigitTiles[1], kStatSideBytes);
}

void LoadWeaponIcons() {
  ResetIconSlots();
  LoadIconPalette(0, kFirstSpritePalette + kIconPaletteBanks[0]);
  LoadIconPalette(0, kFirstSpritePalette + kIconPaletteBanks[1]);
  for (int side = 0; side < kBattleSides; ++side) {
    const BattleUnit* unit = BattleAnimUnit(side);
    // A side without a unit asks for icon -1.
    LoadIconToObjVram(unit ? ItemIconId(unit->weaponBefore) : -1, kWeaponIconTiles[side]);
  }
}

bool OneSidedLayout() {
  const int mode = BattleAnimDistanceMode();
  return mode == kDistanceOneAnimated || mode == kDistanceOneSided;
}

// A ROM window map of `columns` x 7 entries, rows from `firstRow`, into BG0
// from map row `mapRow`, clipped to the map.
void PutWindow(uint32_t address, int columns, int column, int palette, int firstRow, int mapRow, int rows) {
  const uint16_t* map = RomData<uint16_t>(address, static_cast<size_t>(2 * columns * kGaugeWindowRows));
  if (!map) return;
  uint16_t* bg0 = BgMapBuffer(0);
  // Added to each map entry, not put in its place, so the map keeps its own tile order from tile
  // 128 on. Entry 5 in the left window becomes 0x2000 + 0x80 + 5 = 0x2085.
  const uint16_t added = static_cast<uint16_t>(palette << 12 | kWindowTileBase);
  for (int r = 0; r < rows; ++r) {
    const int destinationRow = mapRow + r;
    if (destinationRow >= kMapRows) break;
    for (int c = 0; c < columns && column + c < kGaugeMapColumns; ++c) {
      bg0[destinationRow * kGaugeMapColumns + column + c] =
          static_cast<uint16_t>(map[(firstRow + r) * columns + c] + added);
    }
  }
}

void DrawWindows(const EkrGaugeProc& gauge) {
  // The windows can move only in whole tiles. The shift rounds down, so y = 13 gives 1 row, and
  // DrawEkrGauge rounds the sprites' y the same way to keep both together.
  const int a = gauge.y >> 3;
  uint16_t* bg0 = BgMapBuffer(0);
  // The area is cleared before anything is drawn, which removes a window that has since been
  // hidden and the rows a window leaves when it slides down. With y = 16 the windows start at row
  // 15, and rows 13 and 14 are left clear.
  for (int row = kWindowFirstRow; row < kWindowFirstRow + kWindowClearedRows; ++row) {
    for (int column = 0; column < kGaugeWindowColumns; ++column)
      bg0[row * kGaugeMapColumns + column] = kWindowTileBase;
  }
  // A shift upwards takes rows off the window. At 7 rows or more nothing is left to draw, and only
  // the clearing above takes effect.
  const int rows = kGaugeWindowRows + std::min(a, 0);
  if (rows > 0) {
    const int mapRow = std::max(kWindowFirstRow + a, 0);
    const int firstRow = -std::min(a, 0);
    const bool oneSided = OneSidedLayout();
    if (!gauge.leftHidden) {
      PutWindow(kLeftWindowMap, kLeftWindowColumns, oneSided ? 8 : 0, kLeftWindowPalette, firstRow, mapRow,
                rows);
    }
    if (!gauge.rightHidden) {
      // Without the left window beside it, the right one uses a map of its own.
      PutWindow(gauge.leftHidden ? kRightWindowMapAlone : kRightWindowMap, kRightWindowColumns,
                oneSided ? 8 : 15, kRightWindowPalette, firstRow, mapRow, rows);
    }
  }
  RequestBgMapUpload(1);
}

// Fills two tiles per side, tens then units, and queues each pair for its own place in sprite
// memory. Both sides are redone even if one HP changed.
void BuildHpDigits() {
  const GaugeNumbers& numbers = gBattleAnimSetup.gauge;
  std::memset(gHpDigitBuffer, 0, sizeof gHpDigitBuffer);
  for (int side = 0; side < kBattleSides; ++side) {
    uint8_t glyphs[2];
    SplitGaugeHpGlyphs(numbers.currentHp[side], glyphs);
    CopyGlyph(glyphs[0], gHpDigitBuffer + (2 * side) * kGaugeTileBytes);
    CopyGlyph(glyphs[1], gHpDigitBuffer + (2 * side + 1) * kGaugeTileBytes);
  }
  QueueToObjTile(gHpDigitBuffer, kHpDigitTiles[0], 2 * kGaugeTileBytes);
  QueueToObjTile(gHpDigitBuffer + 2 * kGaugeTileBytes, kHpDigitTiles[1], 2 * kGaugeTileBytes);
}

// The 11 segment tiles of a row into its buffer; the tile after them is
// cleared.
void BuildGaugeBarTiles(const uint8_t* codes, uint8_t* row) {
  for (int k = 0; k < kBattleHpGaugeCells; ++k) {
    // The marker for an empty cell is turned into code 15, the last segment tile. Any other code
    // past 15 gets a cleared tile instead of a read beyond the segment graphics.
    const int code = codes[k] == kGaugeNoTile ? kSegmentCodes - 1 : codes[k];
    const uint8_t* tile =
        code < kSegmentCodes
            ? RomData(kBarSegmentTiles + static_cast<uint32_t>(kGaugeTileBytes * code), kGaugeTileBytes)
            : nullptr;
    if (tile) {
      std::memcpy(row + k * kGaugeTileBytes, tile, kGaugeTileBytes);
    } else {
      std::memset(row + k * kGaugeTileBytes, 0, kGaugeTileBytes);
    }
  }
  std::memset(row + kBarClearedTile * kGaugeTileBytes, 0, kGaugeTileBytes);
}

// A maximum of 0 or below builds nothing: the row stays empty. A shown HP
// above the maximum (a scripted heal) fills the row.
void BuildBarRow(int current, int maximum, uint8_t* row) {
  uint8_t codes[kBattleHpGaugeCells];
  std::memset(codes, kGaugeNoTile, sizeof codes);
  if (maximum > 0) BuildBattleHpGaugeTiles(codes, std::min(current, maximum), maximum);
  BuildGaugeBarTiles(codes, row);
}

// Splits each side's HP over two rows of up to 40 points, the lower one filling first. HP 55 of 60
// gives 15 of 20 above and 40 of 40 below; HP 30 of 60 gives 0 of 20 above and 30 of 40 below. A
// maximum of 35 makes the upper maximum -5, for which BuildBarRow leaves the row empty.
void RebuildBars(const EkrGaugeProc& gauge) {
  const GaugeNumbers& numbers = gBattleAnimSetup.gauge;
  const uint32_t hidden[2] = {gauge.leftHidden, gauge.rightHidden};
  for (int side = 0; side < kBattleSides; ++side) {
    if (hidden[side]) continue;
    const int hp = numbers.currentHp[side];
    const int max = numbers.maxHp[side];
    BuildBarRow(std::max(std::min(hp - kBarSplit, kBarSplit), 0), std::min(max - kBarSplit, kBarSplit),
                gBarRowBuffers[side]);
    BuildBarRow(std::min(hp, kBarSplit), std::min(max, kBarSplit), gBarRowBuffers[2 + side]);
  }
  // The four buffers lie next to each other and go out as one copy, so their order also fixes the
  // tile order that DrawSprites counts on.
  QueueToObjTile(gBarRowBuffers, kBarRowTile, sizeof gBarRowBuffers);
}

// Where one sprite list goes and which palette bank and tile its entries start from; DrawList
// turns this into an AnimInstance.
struct GaugeSprite {
  uint32_t list;
  int palette;
  int tile;
  int x;
  int y;
};

// Draws through a temporary AnimInstance, so no animation object has to exist for the gauge. The
// list is a separate argument because DrawDraining passes a buffer in place of the ROM list that
// the sprite names.
void DrawList(const EkrGaugeProc& gauge, const GaugeSprite& sprite, const uint8_t* list) {
  AnimInstance anim = {};
  anim.x = static_cast<int16_t>(sprite.x);
  anim.y = static_cast<int16_t>(sprite.y);
  // Attribute 2 has the tile in bits 0 to 9, the priority in 10 and 11 and the palette above them.
  // Palette 11, tile 462 and priority 2 give 0xB000 + 0x800 + 0x1CE = 0xB9CE.
  anim.oamBase = static_cast<uint16_t>(gauge.attrBase | static_cast<uint32_t>(sprite.palette << 12) |
                                       static_cast<uint32_t>(sprite.tile));
  anim.spriteList = list;
  DrawAnimSpritesNow(&anim);
}

void Draw(const EkrGaugeProc& gauge, const GaugeSprite& sprite) {
  DrawList(gauge, sprite, RomData(sprite.list, 4));
}

// The HP number of a side whose HP drains: twice as tall, from a scaled
// copy of its list.
void DrawDraining(const EkrGaugeProc& gauge, GaugeSprite sprite) {
  const uint8_t* source = RomData(sprite.list, 4);
  if (!source) return;
  // Both sides use the same slot, so the scaled list is built anew on each call.
  uint8_t* scaled = BattleScaledSpriteList(2);
  BuildScaledSpriteList(source, scaled, 0x100, 0x80);
  constexpr int kGroups = 4;
  // The sprite entries follow the four affine groups, which must not be altered by the loop below.
  uint8_t* at = scaled + kGroups * kAnimAffineGroupBytes;
  // The last position where a whole entry still fits. It ends the loop even if no end marker turns
  // up, so nothing is read or written past the buffer.
  const uint8_t* end = scaled + kBattleScaledSpriteListBytes - kAnimSpriteEntryBytes;
  for (; at <= end; at += kAnimSpriteEntryBytes) {
    uint32_t word;
    // Copied through memcpy because the list is a plain byte buffer, with no promise that a 32-bit
    // access to it is aligned.
    std::memcpy(&word, at, 4);
    if (word == kAnimSpriteListEnd) break;
    word += 0x200;
    std::memcpy(at, &word, 4);
  }
  // The sprite came in by value, so this shift does not reach the caller's table.
  sprite.x -= 8;
  sprite.y -= 8;
  DrawList(gauge, sprite, scaled);
}

// Places the sprites of each side that is not hidden. X and Y are the displacement already
// corrected by DrawEkrGauge, and phase, 0 to 2, picks the arrow's frame.
void DrawSprites(const EkrGaugeProc& gauge, int X, int Y, int phase) {
  const GaugeNumbers& numbers = gBattleAnimSetup.gauge;
  const bool shown[2] = {gauge.leftHidden == 0, gauge.rightHidden == 0};
  // A maximum of 40 still fits one row; from 41 on the side gets a second one.
  const bool tall[2] = {numbers.maxHp[0] > kBarSplit, numbers.maxHp[1] > kBarSplit};
  const GaugeSprite hp[2] = {{kHpNumberList, kBarPaletteBanks[0], kHpDigitTiles[0], X + 9, Y + 145},
                             {kHpNumberList, kBarPaletteBanks[1], kHpDigitTiles[1], X + 129, Y + 145}};
  for (int side = 0; side < kBattleSides; ++side) {
    if (!shown[side]) continue;
    // A bar value of 1 marks a side whose HP is draining, and its number is drawn tall for as long
    // as that lasts.
    if (GetHpBarValue(side) == 1) {
      DrawDraining(gauge, hp[side]);
    } else {
      Draw(gauge, hp[side]);
    }
  }
  const int barX[2] = {X + 29, X + 149};
  for (int side = 0; side < kBattleSides; ++side) {
    if (!shown[side]) continue;
    const int palette = kBarPaletteBanks[side];
    if (tall[side]) Draw(gauge, {kBarRowList, palette, 0x10 * side, barX[side], Y + 142});
    // The offsets 0, 0x10, 0x20 and 0x30 follow the order of gBarRowBuffers: both upper rows, then
    // both lower rows, 16 tiles each. A lone row sits at Y + 145, between the two places used for
    // a pair.
    Draw(gauge, {kBarRowList, palette, 0x20 + 0x10 * side, barX[side], tall[side] ? Y + 149 : Y + 145});
  }
  if (shown[0]) {
    Draw(gauge, {kStatNumberList, kBarPaletteBanks[0], kStatDigitTiles[0], X + 18, Y + 112});
    Draw(gauge, {kLeftLabelList, kBarPaletteBanks[0], kLabelTile, X + 101, Y + 120});
  }
  if (shown[1]) {
    Draw(gauge, {kStatNumberList, kBarPaletteBanks[1], kStatDigitTiles[1], X + 216, Y + 112});
    Draw(gauge, {kRightLabelList, kBarPaletteBanks[1], kLabelTile, X + 135, Y + 120});
  }
  const int arrowX[2] = {X + 54, X + 133};
  const int iconX[2] = {X + 44, X + 123};
  for (int side = 0; side < kBattleSides; ++side) {
    if (!shown[side]) continue;
    const int value = numbers.triangleValue[side];
    // Zero means neither advantage nor disadvantage, and no arrow is drawn. The value is read on
    // every draw, unlike the stat digits.
    if (value != 0) {
      Draw(gauge, {kArrowLists[value > 0 ? 0 : 1][phase], kArrowPaletteBank, kGaugeArrowTile, arrowX[side],
                   Y + 121});
    }
    Draw(gauge, {kWeaponIconList, kIconPaletteBanks[side], kWeaponIconTiles[side], iconX[side], Y + 121});
  }
}

void DrawEkrGauge(Proc* proc) {
  EkrGaugeProc& gauge = *ProcUserArea<EkrGaugeProc>(proc);
  // Moves on every 8 frames and repeats after 24.
  const int phase = static_cast<int>((ReadPlayFrameCounter() >> 3) % 3);
  // Leaves before the HP values are compared. A change made while the gauge is disabled is
  // therefore still found by the first draw after EnableEkrGauge.
  if (gauge.disabled) return;
  if (!gauge.spritesOnly) DrawWindows(gauge);
  GaugeNumbers& numbers = gBattleAnimSetup.gauge;
  const bool changed =
      numbers.currentHp[0] != numbers.gaugeOwned[0] || numbers.currentHp[1] != numbers.gaugeOwned[1];
  // Remembered before the rebuild, so one change causes one rebuild and later frames reuse the
  // tiles.
  numbers.gaugeOwned[0] = numbers.currentHp[0];
  numbers.gaugeOwned[1] = numbers.currentHp[1];
  int X = gauge.x;
  // In the one-sided modes the sprites move 56 pixels towards the middle, to the right if side 0
  // is the animated one and otherwise to the left.
  switch (BattleAnimDistanceMode()) {
    case kDistanceOneAnimated:
      X = gBattleAnimSetup.sideAnimated[0] ? X + kOneSidedShift : X - kOneSidedShift;
      break;
    case kDistanceOneSided: X -= kOneSidedShift; break;
    default: break;
  }
  // With windows drawn, y is rounded down to a whole tile to match them: 13 becomes 8 and -3
  // becomes -8. With sprites only, the exact value is used.
  const int Y = gauge.spritesOnly ? gauge.y : gauge.y & ~7;
  if (changed) BuildHpDigits();
  DrawSprites(gauge, X, Y, phase);
  if (changed) RebuildBars(gauge);
}

void EndedEkrGauge(Proc* proc) {
  // The test keeps the end of an older gauge from clearing the pointer to a newer one.
  if (gEkrGaugeProc == proc) gEkrGaugeProc = nullptr;
}

constexpr ProcCommand kEkrGaugeScript[] = {
    ProcCmdName("ekrGauge"),
    ProcCmdSetOnEnd(EndedEkrGauge),
    ProcCmdSetRoutine(DrawEkrGauge),
    ProcCmdEnd(),
};

constexpr int kGaugeTree = 1;

}  // namespace

// Leading zeros become blanks, but a zero after a hundreds digit stays: 7 gives 11, 11, 7, while
// 45 gives 11, 4, 5 and 105 gives 1, 0, 5. A missing value gives a blank and two kGaugeGlyphNone
// glyphs.
void SplitGaugeStatGlyphs(int value, uint8_t out[3]) {
  if (value == kNoShownNumber) {
    out[0] = kGaugeGlyphBlank;
    out[1] = kGaugeGlyphNone;
    out[2] = kGaugeGlyphNone;
    return;
  }
  int hundreds = BiosDivide(value, 100);
  int tens = BiosDivide(BiosModulo(value, 100), 10);
  const int units = BiosModulo(value, 10);
  // This must come before the hundreds are blanked, since the test needs their real value of 0.
  if (hundreds == 0 && tens == 0) tens = kGaugeGlyphBlank;
  if (hundreds == 0) hundreds = kGaugeGlyphBlank;
  out[0] = static_cast<uint8_t>(hundreds);
  out[1] = static_cast<uint8_t>(tens);
  out[2] = static_cast<uint8_t>(units);
}

// 7 gives a blank and 7, 45 gives 4 and 5, and 0 gives a blank and 0. Above kHighHpThreshold both
// places are replaced, so a tens value of 10 or more is never handed out as a digit.
void SplitGaugeHpGlyphs(int hp, uint8_t out[2]) {
  if (hp < 0) {
    // Kept on screen as 0: a glyph below 0 would read tiles before the digits.
    if (FirstTime(GaugeGuard::kNegativeHp))
      LogWarning("battle gauge: shown HP %d is below 0; 0 is shown", hp);
    hp = 0;
  }
  const int tens = hp / 10;
  out[0] = static_cast<uint8_t>(tens == 0 ? kGaugeGlyphBlank : tens);
  out[1] = static_cast<uint8_t>(hp - 10 * tens);
  if (hp > kHighHpThreshold) {
    out[0] = kGaugeGlyphOverflow;
    out[1] = kGaugeGlyphOverflow;
  }
}

// Resets the whole state, so flags, offsets and priority set for an earlier gauge do not carry
// over. The gauge numbers and the setup's faction palettes must be filled in before the call,
// because the palettes and stat digits are made from them here.
void StartEkrGauge() {
  Proc* proc = ProcSpawn(kEkrGaugeScript, kGaugeTree);
  gEkrGaugeProc = proc;
  EkrGaugeProc& gauge = *ProcUserArea<EkrGaugeProc>(proc);
  gauge = {};
  gauge.x = gLowerWindowOffsetX;
  gauge.y = gLowerWindowOffsetY;
  GaugeNumbers& numbers = gBattleAnimSetup.gauge;
  for (int side = 0; side < kBattleSides; ++side) {
    // The bar colours are chosen once, from the HP at the start: the high-HP set above the
    // threshold, otherwise the set of the side's faction.
    LoadRomPalette(numbers.currentHp[side] > kHighHpThreshold
                       ? kHighHpColours
                       : kHpBarOwnColours + static_cast<uint32_t>(kPaletteBytes * Faction(side)),
                   kBarPaletteBanks[side]);
  }
  // No HP of 0 or above equals -1, so the first draw sees a change and builds the digits and bars.
  numbers.gaugeOwned[0] = -1;
  numbers.gaugeOwned[1] = -1;
  // The table holds one 4-byte address per text language, and the labels are unpacked from the
  // address found there.
  const uint32_t* labels =
      RomData<uint32_t>(kGaugeLabelGraphicsTable + 4u * static_cast<uint32_t>(TextLanguage()), 4);
  if (labels) DecompressToObjTile(*labels, kLabelTile);
  DecompressToObjTile(kArrowGraphics, kGaugeArrowTile);
  DecompressToObjTile(kGaugeExtraGraphics, kExtraTile);
  for (int side = 0; side < kBattleSides; ++side) {
    LoadRomPalette(kSidePalettes + static_cast<uint32_t>(kPaletteBytes * Faction(side)),
                   kSidePaletteBanks[side]);
  }
  RequestPaletteUpload();
  BuildStatDigits();
  LoadWeaponIcons();
  LoadRomPalette(kMapUiPalettesAddress, kArrowPaletteBank);
}

void EndEkrGauge() {
  if (gEkrGaugeProc) ProcTerminate(gEkrGaugeProc);
  // Cleared here as well as in the end callback, so the setters find no gauge once this returns.
  gEkrGaugeProc = nullptr;
}

void EnableEkrGauge() {
  if (EkrGaugeProc* gauge = Gauge()) gauge->disabled = 0;
}

// Stops all drawing, but the window tiles already in the BG0 map stay there, since nothing clears
// them.
void DisableEkrGauge() {
  if (EkrGaugeProc* gauge = Gauge()) gauge->disabled = 1;
}

void ShowEkrGaugeLeftPanel() {
  if (EkrGaugeProc* gauge = Gauge()) gauge->leftHidden = 0;
}

// Only the flag changes here. The sprites go with the next draw, but the window stays in BG0 until
// a draw that is not limited to sprites clears the area.
void HideEkrGaugeLeftPanel() {
  if (EkrGaugeProc* gauge = Gauge()) gauge->leftHidden = 1;
}

void HideEkrGaugeRightPanel() {
  if (EkrGaugeProc* gauge = Gauge()) gauge->rightHidden = 1;
}

void HideEkrGaugePanels() {
  if (EkrGaugeProc* gauge = Gauge()) {
    gauge->leftHidden = 1;
    gauge->rightHidden = 1;
  }
}

// Also unfreezes the windows, so the next draw rewrites BG0 and rounds the sprites' y to whole
// tiles.
void SetEkrGaugePosition(int x, int y) {
  if (EkrGaugeProc* gauge = Gauge()) {
    gauge->x = static_cast<int16_t>(x);
    gauge->y = static_cast<int16_t>(y);
    gauge->spritesOnly = 0;
  }
}

// Freezes the windows and lets the sprites take the exact offset, for when BG0 itself is scrolled.
// A caller goes back to drawn windows with ResumeEkrGaugeBg or SetEkrGaugePosition.
void SetGaugeOffset(int x, int y) {
  if (EkrGaugeProc* gauge = Gauge()) {
    gauge->x = static_cast<int16_t>(x);
    gauge->y = static_cast<int16_t>(y);
    gauge->spritesOnly = 1;
  }
}

void ResumeEkrGaugeBg() {
  if (EkrGaugeProc* gauge = Gauge()) gauge->spritesOnly = 0;
}

// Keeps the offset as it is, yet the sprites can still jump: at y = 13 they were drawn 8 pixels
// down and are now drawn 13 down.
void FreezeEkrGaugeBg() {
  if (EkrGaugeProc* gauge = Gauge()) gauge->spritesOnly = 1;
}

void SetEkrGaugePriority(int priority) {
  // Expects 0 to 3. A priority of 4 would set bit 12, which belongs to the palette number.
  if (EkrGaugeProc* gauge = Gauge()) gauge->attrBase = static_cast<uint32_t>(priority) << 10;
}
