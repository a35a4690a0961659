#include "tests/harness/road_battle_scene_rom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "battleanim/battle_anim_setup.h"
#include "battleanim/battle_platforms.h"
#include "data/battle_platform_table.h"
#include "rules/unit_table.h"
#include "tests/harness/anim_set_writer.h"
#include "tests/harness/attract_screen_rom.h"
#include "tests/harness/choice_screens_rom.h"
#include "tests/harness/encoders.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/road_battle_marks_rom.h"
#include "tests/harness/road_battle_pieces_rom.h"
#include "tests/harness/road_battle_rom.h"
#include "tests/harness/road_faces_rom.h"
#include "tests/harness/rules_rom.h"

namespace road_battle_scene {
namespace {

using choice_screens_rom::TileSheet;
using namespace road_battle_pieces;

// --- The figures -------------------------------------------------------------

// A figure's colours (palette indexes).
enum FigureInk : uint8_t {
  kOutline = 1,
  kSkin = 2,
  kCoat = 3,
  kCoatDark = 4,
  kMetal = 5,
  kWood = 6,
  kGlow = 7,
  kGem = 8,
};

// The poses, each 32 x 48 pixels in its own four tile columns of the sheet
// (eight tile rows of 32 tiles: every sprite row is one 32 x 8 sprite, the
// same tiles whichever way the sprite tiles are mapped).
enum Pose { kStandby, kWindUp, kStrike, kDodge, kCriticalWindUp, kPoseCount };
constexpr int kFigureWidth = 32;
constexpr int kFigureHeight = 48;
constexpr int kSheetTilesWide = 32;
constexpr int kSheetTileRows = 8;

enum class Weapon { kSword, kLance, kAxe, kStaff, kNone };

// Draws on one pose's cell of the sheet, facing left.
class FigureCanvas {
 public:
  FigureCanvas(TileSheet& sheet, int pose) : sheet_(sheet), left_(kFigureWidth * pose) {}

  void Dot(int x, int y, int ink) {
    if (x < 0 || x >= kFigureWidth || y < 0 || y >= kFigureHeight) return;
    sheet_.Pixel(left_ + x, y, ink);
  }
  // A filled rectangle with an outline.
  void Block(int x, int y, int width, int height, int ink) {
    for (int dy = 0; dy < height; ++dy)
      for (int dx = 0; dx < width; ++dx) {
        const bool edge = dx == 0 || dy == 0 || dx == width - 1 || dy == height - 1;
        Dot(x + dx, y + dy, edge ? kOutline : ink);
      }
  }
  void Disc(int cx, int cy, int radius, int ink) {
    for (int y = -radius; y <= radius; ++y)
      for (int x = -radius; x <= radius; ++x) {
        const int d = x * x + y * y;
        if (d > radius * radius + radius) continue;
        Dot(cx + x, cy + y, d >= (radius - 1) * (radius - 1) + radius - 1 ? kOutline : ink);
      }
  }
  // A line two pixels thick from (x0, y0) to (x1, y1).
  void Bar(int x0, int y0, int x1, int y1, int ink) {
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int n = 0; n <= steps; ++n) {
      const int x = x0 + (steps ? (x1 - x0) * n / steps : 0);
      const int y = y0 + (steps ? (y1 - y0) * n / steps : 0);
      Dot(x, y, ink);
      Dot(x, y + 1, ink);
    }
  }

 private:
  TileSheet& sheet_;
  int left_;
};

// The figure in one pose, facing left: `lean` moves head and body
// (negative: towards the foe); the weapon hand goes forward and up when
// standing, back over the shoulder winding up, straight at the foe in the
// strike, and down when dodging.
void DrawFigure(TileSheet& sheet, int pose, Weapon weapon) {
  FigureCanvas c(sheet, pose);
  const bool windUp = pose == kWindUp || pose == kCriticalWindUp;
  const int lean = pose == kStrike ? -3 : pose == kDodge ? 3 : windUp ? 1 : 0;
  // Legs, body, head.
  c.Block(15, 31, 5, 16, kCoatDark);
  c.Block(21, 31, 5, 16, kCoatDark);
  c.Block(14 + lean, 14, 12, 18, kCoat);
  c.Disc(20 + lean, 8, 6, kSkin);
  c.Dot(16 + lean, 7, kOutline);  // the eye, looking at the foe
  // The weapon hand and the weapon's direction (in sixteenths per pixel).
  int hx = 0, hy = 0, dx = 0, dy = 0;
  switch (pose) {
    case kStandby: hx = 10, hy = 24, dx = -8, dy = -14; break;
    case kWindUp:
    case kCriticalWindUp: hx = 26, hy = 14, dx = 6, dy = -15; break;
    case kStrike: hx = 9, hy = 21, dx = -16, dy = 0; break;
    case kDodge: hx = 17 + lean, hy = 27, dx = -4, dy = 15; break;
  }
  c.Bar(16 + lean, 17, hx, hy, kOutline);  // the arm
  const int length = weapon == Weapon::kLance ? 22 : weapon == Weapon::kStaff ? 18 : 13;
  const int tipX = hx + dx * length / 16;
  const int tipY = hy + dy * length / 16;
  const int backX = hx - dx * 4 / 16, backY = hy - dy * 4 / 16;
  switch (weapon) {
    case Weapon::kSword:
      c.Bar(hx - dy * 3 / 16, hy + dx * 3 / 16, hx + dy * 3 / 16, hy - dx * 3 / 16, kWood);  // the guard
      c.Bar(hx, hy, tipX, tipY, kMetal);
      c.Bar(backX, backY, hx, hy, kWood);
      break;
    case Weapon::kLance:
      c.Bar(backX, backY, tipX, tipY, kWood);
      c.Bar(tipX - dx * 5 / 16, tipY - dy * 5 / 16, tipX, tipY, kMetal);
      break;
    case Weapon::kAxe:
      c.Bar(backX, backY, tipX, tipY, kWood);
      // The head: a block across the handle's end.
      for (int n = -4; n <= 4; ++n) {
        const int x = tipX - dx * 3 / 16 + n * dy / 16, y = tipY - dy * 3 / 16 - n * dx / 16;
        c.Bar(x, y, x + dx * 4 / 16, y + dy * 4 / 16, kMetal);
      }
      break;
    case Weapon::kStaff:
      c.Bar(backX, backY, tipX, tipY, kWood);
      c.Disc(tipX, tipY, 3, kGem);
      break;
    case Weapon::kNone: break;
  }
  c.Disc(hx, hy, 1, kSkin);
  if (pose == kCriticalWindUp) {
    // A ring of light around the raised weapon: the critical blow to come.
    for (int a = 0; a < 16; ++a) {
      static constexpr int kRing[16][2] = {{5, 0},  {5, 2},  {4, 4},  {2, 5},   {0, 5},   {-2, 5},
                                           {-4, 4}, {-5, 2}, {-5, 0}, {-5, -2}, {-4, -4}, {-2, -5},
                                           {0, -5}, {2, -5}, {4, -4}, {5, -2}};
      c.Dot(tipX + kRing[a][0], tipY + kRing[a][1], kGlow);
    }
  }
}

// Five banks: the player's, the enemy's, the other army's, the fourth
// army's and the alternative of the first.
std::array<uint16_t, animset::kPaletteColors> FigureColours() {
  const uint16_t coats[animset::kPaletteBanks] = {kPlayerCoat, kEnemyCoat, Rgb(6, 24, 6), Rgb(26, 24, 4),
                                                  kPlayerCoat};
  std::array<uint16_t, animset::kPaletteColors> colours{};
  for (int bank = 0; bank < animset::kPaletteBanks; ++bank) {
    uint16_t* c = &colours[static_cast<size_t>(16 * bank)];
    const uint16_t coat = coats[bank];
    c[kOutline] = Rgb(2, 2, 4);
    c[kSkin] = kSkinColour;
    c[kCoat] = coat;
    c[kCoatDark] = static_cast<uint16_t>((coat >> 1) & 0x3DEF);
    c[kMetal] = Rgb(24, 26, 28);
    c[kWood] = Rgb(18, 11, 4);
    c[kGlow] = Rgb(31, 31, 20);
    c[kGem] = Rgb(31, 28, 6);
  }
  return colours;
}

// A pose as a sprite list: six 32 x 8 sprites, the figure's feet on the
// animation's base line, shifted by `dx` (towards the foe when negative).
// The left side's figures face right: flipped.
AnimSpriteListWriter PoseSprites(int pose, int dx, bool flipped) {
  constexpr uint32_t kWideShape = 1u << 14;  // attribute 0: 32 x 8 with size 1
  constexpr uint32_t kSizeOne = 1u << 30;    // attribute 1 in the high half
  constexpr uint32_t kFlipBit = 1u << 28;    // attribute 1's horizontal flip
  AnimSpriteListWriter list;
  for (int row = 0; row < kFigureHeight / 8; ++row) {
    const uint16_t tile = static_cast<uint16_t>(kSheetTilesWide * row + 4 * pose);
    const int x = flipped ? -dx - kFigureWidth / 2 : dx - kFigureWidth / 2;
    list.Sprite(kWideShape | kSizeOne | (flipped ? kFlipBit : 0), tile, static_cast<int16_t>(x),
                static_cast<int16_t>(-kFigureHeight + 8 * row));
  }
  return list;
}

// Where each pose's sprite list lies in a side's sprite area; the list
// after them is empty (the second layer's).
constexpr uint32_t kPoseListBytes = 0x80;
constexpr uint32_t PoseOffset(int pose, int dxIndex) {
  return kPoseListBytes * static_cast<uint32_t>(pose * 3 + dxIndex);
}
// A pose drawn where it stands, stepped towards the foe, or stepped back.
enum Step { kInPlace, kForward, kBack };
constexpr int kStepDx[] = {0, -12, 8};

// One animation: the attack winds up, steps in and strikes (the blow
// lands: 4, the hit shows: 26), waits for the HP bars (1), gives the round
// on (6) and goes back to standing (13); the critical winds up glowing and
// lands a critical blow (8); the missing attack strikes without a hit; the
// dodge steps back, waits for the blow and changes mode; the standby
// stands. The script has no jumps: it plays from either side's buffer.
AnimSetWriter FighterAnimation(uint32_t sheet) {
  AnimSetWriter set;
  AnimScriptWriter& s = set.Script();
  auto frame = [&](int frames, int pose, Step step) -> AnimScriptWriter& {
    return s.FrameWithSheet(frames, pose, sheet, PoseOffset(pose, step));
  };
  auto closing = [&] {
    s.Command(1);
    frame(6, kStrike, kForward).Command(6);
    frame(1, kStandby, kInPlace).Command(13).End();
  };
  const AnimScriptWriter::Label attack = s.Here();
  frame(10, kWindUp, kInPlace);
  frame(4, kStrike, kForward).Command(4);
  frame(2, kStrike, kForward).Command(26);
  frame(12, kStrike, kForward);
  closing();
  const AnimScriptWriter::Label critical = s.Here();
  frame(24, kCriticalWindUp, kInPlace);
  frame(4, kStrike, kForward).Command(4).Command(8);
  frame(12, kStrike, kForward);
  closing();
  const AnimScriptWriter::Label missing = s.Here();
  frame(10, kWindUp, kInPlace);
  frame(4, kStrike, kForward).Command(4);
  frame(12, kStrike, kForward);
  closing();
  const AnimScriptWriter::Label dodge = s.Here();
  frame(4, kDodge, kBack).Command(1).Command(13).End();
  const AnimScriptWriter::Label standby = s.Here();
  frame(1, kStandby, kInPlace);
  frame(1, kStandby, kInPlace).End();
  const AnimScriptWriter::Label second = s.Here();
  s.FrameWithSheet(1, 0, 0, PoseOffset(kPoseCount, kInPlace)).End();
  const AnimScriptWriter::Label sections[animset::kSections] = {
      attack, second, critical, second, attack, critical, dodge, dodge, standby, standby, standby, missing};
  for (int k = 0; k < animset::kSections; ++k) set.Section(k, sections[k]);
  for (int side = 0; side < 2; ++side) {
    for (int pose = 0; pose < kPoseCount; ++pose)
      for (int step = kInPlace; step <= kBack; ++step)
        set.SpriteList(side, PoseOffset(pose, step), PoseSprites(pose, kStepDx[step], side == 0));
    set.SpriteList(side, PoseOffset(kPoseCount, kInPlace), AnimSpriteListWriter());
  }
  set.Palettes(FigureColours());
  return set;
}

// The catalogue rows the road's animations take (rows the program names
// for its own purposes are avoided), by weapon; the last, under weapon type
// 9, the figure holding none (the class choice previews a unit without a
// weapon by it).
constexpr int kFirstRoadAnimRow = 10;
constexpr int kNoWeaponType = 9;
constexpr Weapon kWeapons[] = {Weapon::kSword, Weapon::kLance, Weapon::kAxe, Weapon::kStaff, Weapon::kNone};
constexpr int kWeaponTypes[] = {road_battle::kSwordType, road_battle::kLanceType, road_battle::kAxeType,
                                road_battle::kStaffType, kNoWeaponType};
constexpr const char* kRoadAnimLabels[] = {"road_sw1", "road_lc1", "road_ax1", "road_st1", "road_no1"};

void PutFigureAnimations(RulesRom& rom, int footClass) {
  RomBuilder& builder = rom.Builder();
  AnimSetWriter filler;
  filler.Script().FrameWithSheet(1, 0, 0, 0).End();
  filler.Palettes(FigureColours());
  std::vector<AnimCatalogueRow> rows = StandardAnimCatalogue(builder, filler.Place(builder, 0));
  std::vector<std::pair<int, int>> list;
  for (size_t n = 0; n < std::size(kWeapons); ++n) {
    TileSheet sheet(kSheetTilesWide, kSheetTileRows);
    for (int pose = 0; pose < kPoseCount; ++pose) DrawFigure(sheet, pose, kWeapons[n]);
    const uint32_t sheetAt = builder.Add(EncodeLz77(sheet.Bytes()));
    const int row = kFirstRoadAnimRow + static_cast<int>(n);
    rows[static_cast<size_t>(row)] = {kRoadAnimLabels[n], FighterAnimation(sheetAt).Place(builder, 0)};
    list.emplace_back(kAnimListTypeKey + kWeaponTypes[n], row + 1);
  }
  const uint32_t catalogue = builder.Allocate(32 * rows.size());
  PutAnimCatalogue(builder, catalogue, rows, 12, 32);
  const uint32_t paletteSets = builder.Allocate(20 * animset::kPaletteSets);
  PutAnimPaletteTable(builder, paletteSets,
                      StandardAnimPaletteTable(PlaceAnimPalettes(builder, FigureColours())), 16);
  PutCharacterPaletteTable(builder, builder.Allocate(2 * 256 * 7, 1), StandardCharacterPaletteRows());
  builder.Put32(rules_rom::kClassSheets + sizeof(ClassSheet) * static_cast<uint32_t>(footClass - 1) +
                    offsetof(ClassSheet, battleAnims),
                PlaceAnimList(builder, list));
}

// --- The ground under the fighters --------------------------------------------

// Every platform row shows the same ground: a band of earth with a lighter
// rim, in the row's own colours (plains light, forest darker).
constexpr int kPlainTerrain = 1;
constexpr int kForestTerrain = 12;
constexpr int kPlainsRow = 0;                                         // "heichi1"
constexpr int kForestRow = 19;                                        // "mori1"
constexpr uint32_t kPlatformRowBytes = kBattlePlatformNameBytes + 8;  // name, tiles, palette
constexpr int kBattlePlatformLeftTiles = 64;  // the left platform's tiles follow the right one's

// The platforms' tiles: 0 empty, 1-3 the rim (left end, middle, right
// end), 4-6 the earth, 7-9 the bottom edge; the same 64 tiles twice, for
// the layouts that show the first half and those that show the second.
enum PlatformTile {
  kNoGround,
  kRimLeft,
  kRim,
  kRimRight,
  kEarthLeft,
  kEarth,
  kEarthRight,
  kEdgeLeft,
  kEdge,
  kEdgeRight
};
enum PlatformInk : uint8_t { kRimInk = 1, kEarthInk = 2, kEarthDarkInk = 3, kEdgeInk = 4 };

std::vector<uint8_t> PlatformTiles() {
  TileSheet sheet(16, 8);
  auto tile = [&](int t, auto ink) {
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const int c = ink(x, y);
        if (c) {
          sheet.Pixel(8 * (t % 16) + x, 8 * (t / 16) + y, c);
          sheet.Pixel(8 * ((t + 64) % 16) + x, 8 * ((t + 64) / 16) + y, c);
        }
      }
  };
  // Rounded ends: the rim and the edge start a few pixels in.
  tile(kRimLeft, [](int x, int y) { return y < 8 - x ? 0 : y < 10 - x ? kRimInk : kEarthInk; });
  tile(kRim, [](int, int y) { return y < 2 ? kRimInk : kEarthInk; });
  tile(kRimRight, [](int x, int y) { return y < x + 1 ? 0 : y < x + 3 ? kRimInk : kEarthInk; });
  tile(kEarthLeft, [](int x, int) { return x == 0 ? kEdgeInk : x < 3 ? kEarthDarkInk : kEarthInk; });
  tile(kEarth, [](int x, int y) { return (x + 3 * y) % 7 == 0 ? kEarthDarkInk : kEarthInk; });
  tile(kEarthRight, [](int x, int) { return x == 7 ? kEdgeInk : x > 4 ? kEarthDarkInk : kEarthInk; });
  tile(kEdgeLeft, [](int x, int y) { return y > 7 - x ? 0 : y > 5 - x ? kEdgeInk : kEarthDarkInk; });
  tile(kEdge, [](int, int y) { return y < 5 ? kEarthDarkInk : y < 7 ? kEdgeInk : 0; });
  tile(kEdgeRight, [](int x, int y) { return y > x ? 0 : y > x - 2 ? kEdgeInk : kEarthDarkInk; });
  return sheet.Bytes();
}

std::vector<uint8_t> PlatformColours(uint16_t earth) {
  std::vector<uint8_t> bytes(32, 0);
  const uint16_t colours[] = {0, Rgb(24, 28, 14), earth, static_cast<uint16_t>((earth >> 1) & 0x3DEF),
                              Rgb(4, 4, 2)};
  for (size_t i = 0; i < std::size(colours); ++i) {
    bytes[2 * i] = static_cast<uint8_t>(colours[i]);
    bytes[2 * i + 1] = static_cast<uint8_t>(colours[i] >> 8);
  }
  return bytes;
}

// A layout map, 15 x 5: the rim, two rows of earth, the bottom edge and an
// empty row; a left map's entries name the left platform's tiles, which lie
// 64 tiles on.
std::vector<uint8_t> PlatformMap(int firstTile) {
  std::vector<uint8_t> bytes;
  auto put = [&](int t) {
    const int entry = t == kNoGround ? firstTile : firstTile + t;
    bytes.push_back(static_cast<uint8_t>(entry));
    bytes.push_back(static_cast<uint8_t>(entry >> 8));
  };
  for (int row = 0; row < kBattlePlatformMapRows; ++row) {
    for (int column = 0; column < kBattlePlatformMapColumns; ++column) {
      const bool first = column == 0, last = column == kBattlePlatformMapColumns - 1;
      switch (row) {
        case 0: put(first ? kRimLeft : last ? kRimRight : kRim); break;
        case 1:
        case 2: put(first ? kEarthLeft : last ? kEarthRight : kEarth); break;
        case 3: put(first ? kEdgeLeft : last ? kEdgeRight : kEdge); break;
        default: put(kNoGround); break;
      }
    }
  }
  return bytes;
}

void PutPlatforms(RulesRom& rom) {
  RomBuilder& builder = rom.Builder();
  // The table: every row the same ground, the plains light and every other
  // row (the forest's among them) a darker green.
  const std::vector<uint8_t> tiles = EncodeLz77(PlatformTiles());
  const std::vector<uint8_t> plains = PlatformColours(Rgb(14, 22, 6));
  const std::vector<uint8_t> other = PlatformColours(Rgb(6, 14, 4));
  const uint32_t sharedTiles = builder.Add(tiles);
  const uint32_t sharedOther = builder.Add(other);
  const uint32_t table = builder.Allocate(kPlatformRowBytes * kBattlePlatformCount);
  for (int row = 0; row < kBattlePlatformCount; ++row) {
    uint32_t tilesAt = sharedTiles;
    uint32_t paletteAt = row == kPlainsRow ? builder.Add(plains) : sharedOther;
    for (const BattlePlatformKnownRow& known : kBattlePlatformKnownRows) {
      if (known.row != row) continue;
      tilesAt = known.tiles;
      paletteAt = known.palette;
      builder.PutBytes(tilesAt, tiles);
      builder.PutBytes(paletteAt, row == kPlainsRow ? plains : other);
    }
    const uint32_t at = table + kPlatformRowBytes * static_cast<uint32_t>(row);
    builder.PutText(at, kBattlePlatformNames[row]);
    builder.Put32(at + kBattlePlatformNameBytes, tilesAt);
    builder.Put32(at + kBattlePlatformNameBytes + 4, paletteAt);
  }
  for (const BattlePlatformLayout& layout : kBattlePlatformLayouts) {
    builder.PutBytes(layout.leftMap, PlatformMap(kBattlePlatformLeftTiles));
    builder.PutBytes(layout.rightMap, PlatformMap(0));
  }
  builder.PutBytes(kBattlePlatformQuakePieceMap, PlatformMap(0));
  // Which platform each terrain of the road stands on (the row + 1).
  builder.Put8(kDefaultTerrainPlatforms + kPlainTerrain, kPlainsRow + 1);
  builder.Put8(kDefaultTerrainPlatforms + kForestTerrain, kForestRow + 1);
}

// --- The scene's windows ----------------------------------------------------------
//
// The layout is the road's own: the name plates at the top, each side's
// name over its weapon; below, each side's panel with its hit, damage and
// critical figures in three rows beside their labels (mirrored: the left
// panel's figures on its left, the right panel's on its right) and a line
// "HP 18" with the bar after the figures; the experience window a bar
// between "EXP" and its figures; the level-up box a framed panel.

// --- Name plates and gauge windows (BG0) ---

constexpr uint32_t kPlateFrameGraphics = 0x08A42448;
constexpr uint32_t kPlateLineTiles[4] = {0x08A427B0, 0x08A42828, 0x08A42878, 0x08A428F0};
constexpr int kPlateLineColumns[4] = {7, 8, 7, 8};
constexpr uint32_t kUpperLeftMap = 0x08A42940;
constexpr uint32_t kUpperRightMap = 0x08A429F4;
constexpr uint32_t kGaugeLeftMap = 0x08A42AA8;
constexpr uint32_t kGaugeRightMap = 0x08A42B7C;
constexpr uint32_t kGaugeRightAloneMap = 0x08A42C5C;
constexpr uint32_t kPlateEdgeMap = 0x08A42D3C;
constexpr uint32_t kPlateArmyColours = 0x08A42D8C;
constexpr uint32_t kArrowGraphics = 0x08A43134;
constexpr uint32_t kGaugeExtraGraphics = 0x08A43158;
constexpr uint32_t kGaugeDigits = 0x08A431A4;
constexpr uint32_t kSideColours = 0x08A43344;
constexpr uint32_t kBarSegments = 0x08A433C4;
constexpr uint32_t kBarOwnColours = 0x08A435C4;
constexpr uint32_t kHighHpColours = 0x08A43744;
constexpr uint32_t kSequenceFlash = 0x08A437E4;
// The plates' text lines take BG0's tiles from 0xC4 on: each column two
// tiles, the lines one after another (the first window tile is 0x80).
constexpr int kPlateTextFirst = 0x44;
constexpr int kPlateLineFirstColumn[4] = {0, 7, 15, 22};
constexpr int kUpperColumns = 15;
constexpr int kUpperRows = 6;
constexpr int kGaugeRows = 7;

// A plate: a framed box of four rows, the name and the weapon side by side
// on its text line; its last two rows empty, so that the fighters' heads
// show below it.
constexpr int kPlateRows = 4;
std::vector<uint16_t> UpperHalf(int side) {
  std::vector<uint16_t> entries = BoxEntries(kUpperColumns, kPlateRows);
  entries.resize(kUpperColumns * kUpperRows, kClear);
  const int columns[2] = {0, 7};  // the name's and the weapon's first column
  for (int line = 0; line < 2; ++line) {
    const int n = 2 * side + line;
    const int first = kPlateTextFirst + 2 * kPlateLineFirstColumn[n];
    for (int c = 0; c < kPlateLineColumns[n] && columns[line] + c < kUpperColumns; ++c) {
      entries[static_cast<size_t>(1 * kUpperColumns + columns[line] + c)] =
          static_cast<uint16_t>(first + 2 * c);
      entries[static_cast<size_t>(2 * kUpperColumns + columns[line] + c)] =
          static_cast<uint16_t>(first + 2 * c + 1);
    }
  }
  return entries;
}

// A gauge panel: the box with "HP" on its HP line (the label starts in
// the second column; the figures and the bar are sprites after it).
std::vector<uint16_t> GaugePanel(int columns) {
  std::vector<uint16_t> entries = BoxEntries(columns, kGaugeRows);
  constexpr int kHpRow = 5;
  entries[static_cast<size_t>(kHpRow * columns + 1)] = kHpLabel;
  entries[static_cast<size_t>(kHpRow * columns + 2)] = kHpLabel + 1;
  return entries;
}

void PutNamePlatesAndPanels(RomBuilder& rom) {
  TileSheet sheet(16, 1);
  FramedTiles(sheet, 0, kBodyInk, kFrameInk);
  {
    std::vector<uint8_t>& bytes = sheet.Bytes();
    std::vector<uint8_t> label(2 * 32, 0);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x) {
        const size_t at = static_cast<size_t>(32 * (x / 8) + 4 * y + x % 8 / 2);
        label[at] = static_cast<uint8_t>(label[at] | kBodyInk << 4 * (x % 2));
      }
    // The label's glyphs in rows 1 to 7, on the line the HP figures stand.
    DrawReadableText(label, 2, 2, -5, "HP", kWhiteInk);
    std::copy(label.begin(), label.end(), bytes.begin() + 32 * kHpLabel);
  }
  PutFixed(rom, kPlateFrameGraphics, EncodeLz77(sheet.Bytes()), kPlateLineTiles[0]);
  for (int n = 0; n < 4; ++n) {
    // The text lines' tiles under the letters: the body colour.
    const uint8_t body = static_cast<uint8_t>(kBodyInk | kBodyInk << 4);
    const uint32_t next = n < 3 ? kPlateLineTiles[n + 1] : kUpperLeftMap;
    PutFixed(rom, kPlateLineTiles[n], EncodeLz77(std::vector<uint8_t>(64 * kPlateLineColumns[n], body)),
             next);
  }
  PutFixed(rom, kUpperLeftMap, EntryBytes(UpperHalf(0)), kUpperRightMap);
  PutFixed(rom, kUpperRightMap, EntryBytes(UpperHalf(1)), kGaugeLeftMap);
  PutFixed(rom, kGaugeLeftMap, EntryBytes(GaugePanel(15)), kGaugeRightMap);
  PutFixed(rom, kGaugeRightMap, EntryBytes(GaugePanel(16)), kGaugeRightAloneMap);
  PutFixed(rom, kGaugeRightAloneMap, EntryBytes(GaugePanel(16)), kPlateEdgeMap);
  PutFixed(rom, kPlateEdgeMap, std::vector<uint8_t>(2 * 2 * 20, 0), kPlateArmyColours);
  for (int army = 0; army < kArmies; ++army)
    rom.PutBytes(kPlateArmyColours + 32u * static_cast<uint32_t>(army),
                 FontColoursWith(kArmyBodies[army], kArmyFrames[army]));
}

// --- The gauge's sprites ---

constexpr uint32_t kGaugeLabelTable = 0x087DBC58;  // by language
constexpr uint32_t kBarRowList = 0x087DBC6C;
constexpr uint32_t kHpNumberList = 0x087DBCA8;
constexpr uint32_t kStatNumberList = 0x087DBCC0;
constexpr uint32_t kLeftLabelList = 0x087DBD38;
constexpr uint32_t kRightLabelList = 0x087DBD8C;
constexpr uint32_t kWeaponIconList = 0x087DBDE0;
constexpr uint32_t kArrowLists = 0x087DBDF8;  // six of 24 bytes
constexpr uint32_t kArrowListsEnd = 0x087DBE88;
constexpr int kLanguages = 5;
constexpr int kBarRowTile = 384;            // the bar rows' sprite tiles
constexpr uint32_t kWideSprite = 1u << 14;  // attribute 0's shape: wide
constexpr uint32_t SizeBits(int size) { return static_cast<uint32_t>(size) << 30; }

void PutGaugeSprites(RomBuilder& rom) {
  // The figures 0-9, the mark of a missing value, a blank, and the mark of
  // an HP above 80.
  std::vector<uint8_t> digits;
  for (const char* glyph : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "-", "", "+"}) {
    const std::vector<uint8_t> tile = GlyphTile(glyph, kWhiteInk);
    digits.insert(digits.end(), tile.begin(), tile.end());
  }
  PutFixed(rom, kGaugeDigits, digits, kSideColours);
  // The three labels, three tiles each.
  std::vector<uint8_t> labels(32 * 10, 0);
  int at = 0;
  for (const char* word : {"HIT", "DMG", "CRT"}) {
    std::vector<uint8_t> tiles(32 * 3, 0);
    DrawReadableText(tiles, 3, 1, -6, word, kWhiteInk);
    std::copy(tiles.begin(), tiles.end(), labels.begin() + at);
    at += 32 * 3;
  }
  const uint32_t labelsAt = rom.Add(EncodeLz77(labels));
  for (int language = 0; language < kLanguages; ++language)
    rom.Put32(kGaugeLabelTable + 4u * static_cast<uint32_t>(language), labelsAt);
  // The bar's cells: a cell of p points (4, 3, 2 or 1) with f filled shows
  // p two-pixel columns, the first f lit; then the end cap and nothing.
  std::vector<uint8_t> segments;
  auto cell = [&](int points, int filled) {
    TileSheet t(1, 1);
    for (int x = 0; x < 2 * points; ++x)
      for (int y = 1; y < 6; ++y) t.Pixel(x, y, y == 1 || y == 5 ? 3 : x / 2 < filled ? 1 : 2);
    return t.Bytes();
  };
  for (int code = 0; code < 16; ++code) {
    std::vector<uint8_t> tile(32, 0);
    if (code <= 4)
      tile = cell(4, 4 - code);
    else if (code <= 8)
      tile = cell(3, 8 - code);
    else if (code <= 11)
      tile = cell(2, 11 - code);
    else if (code <= 13)
      tile = cell(1, 13 - code);
    else if (code == 14)
      tile = cell(1, 0);
    segments.insert(segments.end(), tile.begin(), tile.end());
  }
  PutFixed(rom, kBarSegments, segments, kBarOwnColours);
  // The bar's colours by army (lit, spent, rim) with the figures' white:
  // its own, the flash of a struck bar, the pulse's target, and the five of
  // a bar above 80.
  for (int n = 0; n < static_cast<int>((kHighHpColours + 5 * 32 - kBarOwnColours) / 32); ++n) {
    const int army = n % kArmies;
    const uint16_t lit = n >= 8 && n < 12 ? Rgb(31, 31, 12) : Rgb(8, 28, 8);
    rom.PutBytes(kBarOwnColours + 32u * static_cast<uint32_t>(n),
                 Colours({{1, lit}, {2, Rgb(4, 6, 4)}, {3, kArmyFrames[army]}, {kWhiteInk, kWhite}}));
  }
  // The side colours (also the miss word's) and the arrows and extra
  // pieces, which the road does not draw.
  for (int army = 0; army < kArmies; ++army)
    rom.PutBytes(kSideColours + 32u * static_cast<uint32_t>(army),
                 Colours({{kWhiteInk, kWhite}, {1, kArmyBodies[army]}}));
  // A struck or promoted fighter's flash: every colour of its bank white.
  for (int colour = 1; colour < 16; ++colour)
    rom.Put16(kSequenceFlash + 2u * static_cast<uint32_t>(colour), kWhite);
  PutFixed(rom, kArrowGraphics, EncodeLz77(std::vector<uint8_t>(32, 0)), kGaugeExtraGraphics);
  PutFixed(rom, kGaugeExtraGraphics, EncodeLz77(std::vector<uint8_t>(32, 0)), kGaugeDigits);
  // The sprite lists.
  auto place = [&](uint32_t address, const AnimSpriteListWriter& list, uint32_t next) {
    PutFixed(rom, address, list.Bytes(), next);
  };
  AnimSpriteListWriter bar;
  // The gauge adds each row's place to these tiles.
  for (int n = 0; n < 3; ++n)
    bar.Sprite(kWideSprite | SizeBits(1), static_cast<uint16_t>(kBarRowTile + 4 * n),
               static_cast<int16_t>(17 + 32 * n), 0);
  place(kBarRowList, bar, kHpNumberList);
  // "HP" ends at x 20 of the left panel: the figures six pixels on.
  place(kHpNumberList, AnimSpriteListWriter().Sprite(kWideSprite, 0, 19, 0), kStatNumberList);
  AnimSpriteListWriter stats, leftLabels, rightLabels;
  for (int row = 0; row < 3; ++row) {
    stats.Sprite(kWideSprite | SizeBits(1), static_cast<uint16_t>(4 * row), -16,
                 static_cast<int16_t>(8 * row));
    // A label is three tiles: a 16 x 8 sprite and an 8 x 8 one.
    for (AnimSpriteListWriter* list : {&leftLabels, &rightLabels}) {
      const int16_t x = list == &leftLabels ? -71 : 41;
      const int16_t y = static_cast<int16_t>(8 * row - 8);
      list->Sprite(kWideSprite, static_cast<uint16_t>(3 * row), x, y);
      list->Sprite(0, static_cast<uint16_t>(3 * row + 2), static_cast<int16_t>(x + 16), y);
    }
  }
  place(kStatNumberList, stats, kLeftLabelList);
  place(kLeftLabelList, leftLabels, kRightLabelList);
  place(kRightLabelList, rightLabels, kWeaponIconList);
  place(kWeaponIconList, AnimSpriteListWriter(), kArrowLists);
  for (uint32_t list = kArrowLists; list < kArrowListsEnd; list += 24)
    place(list, AnimSpriteListWriter(), list + 24);
}

// --- The miss and no-damage words ---

constexpr uint32_t kDamageWordTiles = 0x087DC95C;  // to sprite tile 256
constexpr uint32_t kDamageWordLists = 0x08819370;  // language x 2 + word
constexpr int kDamageWordFrames = 30;              // a frame word holds at most 31

void PutDamageWords(RomBuilder& rom) {
  // One row of sixteen tiles: "NO DAMAGE" on the first eight, "Miss" on the
  // next four; each shown as 32 x 8 sprites (the same tiles whichever way
  // sprite tiles are mapped).
  std::vector<uint8_t> tiles(32 * 16, 0);
  DrawReadableText(tiles, 16, 1, -6, "NO DAMAGE", kWhiteInk);
  DrawReadableText(tiles, 16, 64 + 7, -6, "Miss", kWhiteInk);
  PutFixed(rom, kDamageWordTiles, EncodeLz77(tiles), 0x087DCD24);
  const struct { int firstTile, pieces; } words[2] = {{0, 2}, {8, 1}};
  // The words stand a little higher than the program puts them: clear of
  // the fighters' heads, below the name plates.
  constexpr int16_t kWordLift = -12;
  for (int n = 0; n < 2; ++n) {
    AnimSpriteListWriter list;
    const int width = 32 * words[n].pieces;
    for (int piece = 0; piece < words[n].pieces; ++piece)
      list.Sprite(kWideSprite | SizeBits(1), static_cast<uint16_t>(words[n].firstTile + 4 * piece),
                  static_cast<int16_t>(-width / 2 + 32 * piece), kWordLift);
    const uint32_t listAt = list.Place(rom);
    std::vector<uint8_t> frames;
    for (const uint32_t w : {animword::Frame(listAt, kDamageWordFrames), 0x80000000u}) {
      for (int b = 0; b < 4; ++b) frames.push_back(static_cast<uint8_t>(w >> (8 * b)));
    }
    const uint32_t framesAt = rom.Add(frames);
    for (int language = 0; language < kLanguages; ++language)
      rom.Put32(kDamageWordLists + 4u * static_cast<uint32_t>(2 * language + n), framesAt);
  }
}

// --- The experience window (BG1) ---

constexpr uint32_t kExpLabelTable = 0x087DBC14;  // by language, 768 bytes of tiles
constexpr uint32_t kExpBarTiles = 0x08A44984;    // codes 0-23
constexpr uint32_t kExpDigitTiles = 0x08A44C84;  // 0-9 and a blank
constexpr uint32_t kExpWindowMap = 0x08A44DE4;   // 18 x 3
constexpr uint32_t kExpColours = 0x08A44E50;
constexpr uint32_t kLevelupWindowTiles = 0x08A44E70;
// The window's tiles: the first 13 are the labels' (frame pieces and
// "EXP"); the bar's 13 and the figures' 2 are drawn after them.
constexpr int kExpLabelTiles = 13;
constexpr int kExpBarFirst = 13;
constexpr int kExpWordFirst = 10;  // "EXP", after the frame pieces
constexpr int kExpBarInk = 3, kExpBarEmptyInk = 4;

void PutExpWindow(RomBuilder& rom) {
  TileSheet labels(24, 1);
  FramedTiles(labels, 0, kBodyInk, kFrameInk);
  {
    std::vector<uint8_t> text(3 * 32, 0);
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<uint8_t>(kBodyInk | kBodyInk << 4);
    DrawReadableText(text, 3, 2, -5, "EXP", kWhiteInk);
    std::copy(text.begin(), text.end(), labels.Bytes().begin() + 32 * kExpWordFirst);
  }
  const uint32_t labelsAt = rom.Add(labels.Bytes());
  for (int language = 0; language < kLanguages; ++language)
    rom.Put32(kExpLabelTable + 4u * static_cast<uint32_t>(language), labelsAt);
  // The bar: a first cell of 6 points, eleven of 8, a last of 6; a code
  // tells how many are lit (first: 0-6; middle: 7 none, 8-15 one to eight,
  // 16 all; last: 17 none, 18-22 one to five, 23 all).
  std::vector<uint8_t> bar;
  auto cell = [&](int from, int to, int lit) {
    TileSheet t(1, 1);
    for (int x = 0; x < 8; ++x)
      for (int y = 0; y < 8; ++y) {
        int ink = kBodyInk;
        if (x >= from && x < to && y >= 2 && y < 6) ink = x - from < lit ? kExpBarInk : kExpBarEmptyInk;
        t.Pixel(x, y, ink);
      }
    return t.Bytes();
  };
  for (int code = 0; code < 24; ++code) {
    std::vector<uint8_t> tile;
    if (code <= 6)
      tile = cell(2, 8, code);
    else if (code <= 16)
      tile = cell(0, 8, code == 7 ? 0 : code == 16 ? 8 : code - 8 + 1);
    else
      tile = cell(0, 6, code == 17 ? 0 : code == 23 ? 6 : code - 17);
    bar.insert(bar.end(), tile.begin(), tile.end());
  }
  PutFixed(rom, kExpBarTiles, bar, kExpDigitTiles);
  std::vector<uint8_t> digits;
  for (int d = 0; d <= 10; ++d) {
    std::vector<uint8_t> tile(32, static_cast<uint8_t>(kBodyInk | kBodyInk << 4));
    if (d < 10) DrawReadableText(tile, 1, 1, -5, std::to_string(d), kWhiteInk);
    digits.insert(digits.end(), tile.begin(), tile.end());
  }
  PutFixed(rom, kExpDigitTiles, digits, kExpWindowMap);
  // Its map: a framed line "EXP", the bar, the figures.
  std::vector<uint16_t> map = BoxEntries(18, 3);
  map[18 + 0] = kLeftSide;
  for (int n = 0; n < 3; ++n) map[static_cast<size_t>(18 + n)] = static_cast<uint16_t>(kExpWordFirst + n);
  for (int n = 0; n < 15; ++n) map[static_cast<size_t>(18 + 3 + n)] = static_cast<uint16_t>(kExpBarFirst + n);
  PutFixed(rom, kExpWindowMap, EntryBytes(map), kExpColours);
  PutFixed(rom, kExpColours, FontColoursWith(kArmyBodies[0], kArmyFrames[0]), kLevelupWindowTiles);
  rom.Put16(kExpColours + 2 * kExpBarInk, Rgb(31, 28, 6));
  rom.Put16(kExpColours + 2 * kExpBarEmptyInk, Rgb(2, 2, 8));
}

// --- The level-up box (BG1, its words on BG2) ---

constexpr uint32_t kLevelupWindowMap = 0x08A452A8;
constexpr uint32_t kLevelupColours = 0x08A453D0;
constexpr uint32_t kPopupFrameTiles = 0x08A453F0;

// The banner over the battle as a level is gained: the words "LEVEL UP"
// as two 32 x 8 sprites, shown while the banner plays; the box's own
// sprites are blank (the road draws the box on the background).
constexpr uint32_t kLevelupBannerTiles = 0x088033B4;
constexpr uint32_t kLevelupBannerScript = 0x08803E68;
constexpr uint32_t kLevelupBannerScriptEnd = 0x08803F30;
constexpr uint32_t kLevelupBannerColours = 0x0880142C;
constexpr uint32_t kLevelupBoxSprites = 0x087DDB0C;
constexpr uint32_t kLevelupBoxSpriteColours = 0x087DDD20;

void PutLevelupBanner(RomBuilder& rom) {
  std::vector<uint8_t> tiles(32 * 8, 0);
  DrawReadableText(tiles, 8, 4, -6, "LEVEL UP", kWhiteInk);
  tiles.resize(0x1000, 0);
  PutFixed(rom, kLevelupBannerTiles, EncodeLz77(tiles), kLevelupBannerScript);
  AnimSpriteListWriter list;
  // Above the fighters' heads, below the name plates.
  constexpr int16_t kBannerY = -52;
  list.Sprite(kWideSprite | SizeBits(1), 0, -32, kBannerY).Sprite(kWideSprite | SizeBits(1), 4, 0, kBannerY);
  const uint32_t listAt = list.Place(rom);
  std::vector<uint8_t> words;
  for (const uint32_t w : {animword::Frame(listAt, 24), animword::kEnd})
    for (int b = 0; b < 4; ++b) words.push_back(static_cast<uint8_t>(w >> (8 * b)));
  PutFixed(rom, kLevelupBannerScript, words, kLevelupBannerScriptEnd);
  // Its colours, the first of the five the banner's background steps through.
  for (int n = 0; n < 5; ++n)
    rom.PutBytes(kLevelupBannerColours + 32u * static_cast<uint32_t>(n), Colours({{kWhiteInk, kWhite}}));
  PutFixed(rom, kLevelupBoxSprites, EncodeLz77(std::vector<uint8_t>(3072, 0)), kLevelupBoxSpriteColours);
  rom.PutBytes(kLevelupBoxSpriteColours, Colours({}));
  // The rising statistics' arrows, gains and sparkles.
  road_battle_marks::PutLevelupMarks(rom);
}

void PutLevelupBox(RomBuilder& rom) {
  TileSheet tiles(70, 1);
  FramedTiles(tiles, 0, kBodyInk, kFrameInk);
  PutFixed(rom, kLevelupWindowTiles, EncodeLz77(tiles.Bytes()), kLevelupWindowMap);
  // The box, shown from BG1's row 6: the class and level on its first
  // line, the eight statistics in four lines of two below (the program
  // writes the words at those rows), wide enough for the right column's
  // arrows and gains after its figures.
  constexpr int kBoxColumns = 19;
  std::vector<uint16_t> map(32 * 20, kClear);
  const std::vector<uint16_t> box = BoxEntries(kBoxColumns, 14);
  for (int r = 0; r < 14; ++r)
    for (int c = 0; c < kBoxColumns; ++c)
      map[static_cast<size_t>(32 * r + 1 + c)] = box[static_cast<size_t>(kBoxColumns * r + c)];
  PutFixed(rom, kLevelupWindowMap, EncodeLz77(EntryBytes(map)), kLevelupColours);
  PutFixed(rom, kLevelupColours, FontColoursWith(kArmyBodies[0], kArmyFrames[0]), kPopupFrameTiles);
}

// --- The units' flight from the map to their battle places ---

// Each direction's pictures and in and out scripts (the program's table),
// and the pictures' colours: a small grey figure that shows where a unit
// comes from.
constexpr uint32_t kFlightPictures[] = {0x080DBD7C, 0x080DC280, 0x080DC70C, 0x080DCB64, 0x080DD098};
constexpr uint32_t kFlightPicturesEnd = 0x080DD5A4;  // the colours follow
constexpr uint32_t kFlightColours = 0x080DD5A4;
constexpr uint32_t kFlightScripts[] = {
    0x08812824, 0x08812848, 0x088134B4, 0x088134D4, 0x088134F8, 0x0881351C, 0x0881353C, 0x08813560,
    0x08813D64, 0x08813D88, 0x08813DAC, 0x08813DD0, 0x08814BA4, 0x08814BC8, 0x08814BEC, 0x08814C10,
    0x08814C34, 0x08814C58, 0x08814C7C, 0x08814CA0, 0x088153CC, 0x088153F0, 0x08815414, 0x08815438};

void PutFlight(RomBuilder& rom) {
  // A 16 x 16 figure as two 16 x 8 sprites on tiles 0-1 and 2-3.
  TileSheet figure(4, 1);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const int dx = x - 8, dy = y - 5;
      const bool head = dx * dx + dy * dy <= 9;
      const bool body = y >= 9 && x >= 4 && x < 12;
      if (head || body) figure.Pixel(8 * 2 * (y / 8) + x, y % 8, head ? 2 : 1);
    }
  const std::vector<uint8_t> pictures = EncodeLz77(figure.Bytes());
  for (size_t n = 0; n < std::size(kFlightPictures); ++n)
    PutFixed(rom, kFlightPictures[n], pictures,
             n + 1 < std::size(kFlightPictures) ? kFlightPictures[n + 1] : kFlightPicturesEnd);
  rom.PutBytes(kFlightColours, Colours({{1, Rgb(20, 20, 24)}, {2, Rgb(30, 24, 18)}}));
  AnimSpriteListWriter list;
  list.Sprite(kWideSprite, 0, -8, -16).Sprite(kWideSprite, 2, -8, -8);
  const uint32_t listAt = list.Place(rom);
  for (const uint32_t script : kFlightScripts) {
    std::vector<uint8_t> words;
    for (const uint32_t w : {animword::Frame(listAt, 1), animword::kEnd})
      for (int b = 0; b < 4; ++b) words.push_back(static_cast<uint8_t>(w >> (8 * b)));
    rom.PutBytes(script, words);
  }
}

}  // namespace

void PutBattleScene(RulesRom& rom, int footClass) {
  PutFigureAnimations(rom, footClass);
  PutPlatforms(rom);
  PutNamePlatesAndPanels(rom.Builder());
  PutGaugeSprites(rom.Builder());
  PutDamageWords(rom.Builder());
  road_battle_marks::PutCriticalSpark(rom.Builder());
  road_battle_marks::PutHitSpark(rom.Builder());
  PutExpWindow(rom.Builder());
  PutLevelupBox(rom.Builder());
  PutLevelupBanner(rom.Builder());
  road_faces::PutFaces(rom.Builder());
  PutFlight(rom.Builder());
}

}  // namespace road_battle_scene
