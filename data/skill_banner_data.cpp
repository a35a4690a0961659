/*
 * Supplies the picture data for the skill banner and for the two variants of the triangle attack.
 * A frame table gives pairs of value and length, and the value picks the entry in the layer's map
 * list and, for the banner, in its tile and palette lists too, so lists used together must keep
 * the same order. The pegasus layers carry maps only; their tiles depend on the partner and come
 * from TriPegasusGfxFor. TriArmorGfxFor does the same job for the armor variant with a small
 * table.
 */
#include "data/skill_banner_data.h"

#include <array>

const EfxFrame kSkillBannerFrames[kSkillBannerPictures + 1] = {
    {0, 2},
    {1, 2},
    {2, 2},
    {3, 2},
    {4, 2},
    {5, 2},
    {6, 2},
    {7, 2},
    {8, 2},
    {9, 2},
    {10, 2},
    {11, 2},
    {12, 2},
    {13, 2},
    {14, 2},
    {15, 2},
    {EFX_FRAME_END, 0},
};
static_assert(std::size(kSkillBannerFrames) == 17);

const uint32_t kSkillBannerMaps[kSkillBannerPictures] = {
    0x0880F468, 0x0880F500, 0x0880F5A0, 0x0880F640, 0x0880F6E4, 0x0880F79C, 0x0880F860, 0x0880F938,
    0x0880FA3C, 0x0880FB40, 0x0880FC44, 0x0880FD4C, 0x0880FE38, 0x0880FF18, 0x0880FFF0, 0x088100BC,
};
static_assert(std::size(kSkillBannerMaps) == 16);

const uint32_t kSkillBannerTiles[kSkillBannerPictures] = {
    0x08809958, 0x08809D3C, 0x0880A134, 0x0880A544, 0x0880A97C, 0x0880ADF8, 0x0880B2F0, 0x0880B8C8,
    0x0880BFA8, 0x0880C6E4, 0x0880CE1C, 0x0880D510, 0x0880DB9C, 0x0880E1FC, 0x0880E7FC, 0x0880EDC0,
};
static_assert(std::size(kSkillBannerTiles) == 16);

// Plain 32-byte banks, one after the other.
constexpr uint32_t kSkillBannerPaletteBase = 0x0880F268;
// Entry v is the base plus 32 * v, so picture 15 uses 0x0880F448.
const uint32_t kSkillBannerPalettes[kSkillBannerPictures] = {
    kSkillBannerPaletteBase + 0x000, kSkillBannerPaletteBase + 0x020, kSkillBannerPaletteBase + 0x040,
    kSkillBannerPaletteBase + 0x060, kSkillBannerPaletteBase + 0x080, kSkillBannerPaletteBase + 0x0A0,
    kSkillBannerPaletteBase + 0x0C0, kSkillBannerPaletteBase + 0x0E0, kSkillBannerPaletteBase + 0x100,
    kSkillBannerPaletteBase + 0x120, kSkillBannerPaletteBase + 0x140, kSkillBannerPaletteBase + 0x160,
    kSkillBannerPaletteBase + 0x180, kSkillBannerPaletteBase + 0x1A0, kSkillBannerPaletteBase + 0x1C0,
    kSkillBannerPaletteBase + 0x1E0,
};
static_assert(std::size(kSkillBannerPalettes) == 16);

// Tiles and palette change with each picture through frameGfx and framePalettes, so the single
// gfx, gfxSize and palette stay 0.
const EfxBgLayer kSkillBannerLayer = {
    .header = EfxHeader("efxSkillBannerBG", kEfxLayerBg),
    .frames = kSkillBannerFrames,
    .nearMaps = kSkillBannerMaps,
    .farMaps = nullptr,
    .frameGfx = kSkillBannerTiles,
    .framePalettes = kSkillBannerPalettes,
    .gfx = 0,
    .gfxSize = 0,
    .palette = 0,
    .copy = kEfxMapCompressed,
    .width = 0,
    .height = 0,
    .scroll = kEfxScrollSide,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
    .fill = {},
};

const uint32_t kTriPegasusSpriteScripts[2] = {0x0899A368, 0x0899A69C};
const int16_t kTriPegasusSpriteLife[2] = {18, 17};

const uint32_t kTriPegasusBgMaps[kTriPegasusBgMapCount] = {
    0x080E429C, 0x080E43B0, 0x080E44D4, 0x080E45AC, 0x080E46C8, 0x080E47EC,
};
static_assert(std::size(kTriPegasusBgMaps) == 6);

namespace {

// Both tables index the one list of six maps: partner 0 shows maps 3 to 5 and partner 1 maps 0 to
// 2. Each lasts 2 + 2 + 1 = 5 frames.
constexpr EfxFrame kTriPegasusBgFrames1[] = {{3, 2}, {4, 2}, {5, 1}, {EFX_FRAME_END, 0}};
constexpr EfxFrame kTriPegasusBgFrames2[] = {{0, 2}, {1, 2}, {2, 1}, {EFX_FRAME_END, 0}};
static_assert(std::size(kTriPegasusBgFrames1) == 4 && std::size(kTriPegasusBgFrames2) == 4);

// Builds the row for one partner; the two differ only in their frame table.
constexpr EfxBgLayer TriPegasusBgLayer(const EfxFrame* frames) {
  return {
      .header = EfxHeader("efxTriPegasusKnightBG", kEfxLayerBg, 3, 0, 1),
      .frames = frames,
      .nearMaps = kTriPegasusBgMaps,
      .farMaps = nullptr,
      .frameGfx = nullptr,
      .framePalettes = nullptr,
      .gfx = 0,
      .gfxSize = 0,
      .palette = 0,
      .copy = kEfxMapCompressed,
      .width = 0,
      .height = 0,
      .scroll = kEfxScrollKeep,
      .blend = 0,
      .end = kEfxEndClearMap,
      .fill = {},
  };
}

struct TriArmorGfxRow {
  uint8_t partnerClass;
  uint8_t partnerWeapon;
  TriArmorGfx gfx;
};
constexpr TriArmorGfxRow kTriArmorGfxRows[] = {
    {0, 0, {0x0899A734, 0x080E65EC, 0x0899A9D0, 0x080E74D4}},
    {1, 0, {0x0899A7C4, 0x080E690C, 0x0899AB48, 0x080E7A0C}},
    {1, 1, {0x0899A854, 0x080E6CE0, 0x0899AC9C, 0x080E8148}},
    {1, 2, {0x0899A8E0, 0x080E7114, 0x0899AF64, 0x080E88D4}},
};
static_assert(std::size(kTriArmorGfxRows) == 4);

}  // namespace

const EfxBgLayer kTriPegasusBgLayers[2] = {TriPegasusBgLayer(kTriPegasusBgFrames1),
                                           TriPegasusBgLayer(kTriPegasusBgFrames2)};

// Takes any values: a class other than 0 counts as the same case, and a weapon other than 0 gets
// the third set, so (1, 2) and (1, 1) draw alike.
TriPegasusGfx TriPegasusGfxFor(int partnerClass, int partnerWeapon) {
  if (partnerClass == 0) return {0x080E48C0, 0x080E2508};
  if (partnerWeapon == 0) return {0x080E5278, 0x080E2EAC};
  return {0x080E5C44, 0x080E389C};
}

TriArmorGfx TriArmorGfxFor(int partnerClass, int partnerWeapon) {
  // A partner of another class draws the same whatever its weapon.
  if (partnerClass == 0) return kTriArmorGfxRows[0].gfx;
  // Class 0 has to be answered before this loop. Otherwise (0, 2) would match no row and end in
  // the fallback, which belongs to class 1.
  for (const TriArmorGfxRow& row : kTriArmorGfxRows) {
    if (row.partnerClass == partnerClass && row.partnerWeapon == partnerWeapon) return row.gfx;
  }
  // A pair without a row, such as (1, 5), gets the set of class 1 and weapon 0. This relies on
  // that row staying at index 1.
  return kTriArmorGfxRows[1].gfx;
}

// Each row gives a name, the table, the sum of its durations and its number of entries with the
// end included: sixteen pictures of 2 make 32 frames in 17 entries. Both numbers are typed by hand
// and must follow a change to a table.
const EfxFrameTableCheck kSkillBannerFrameTableChecks[] = {
    {"SkillBannerFrames", kSkillBannerFrames, 32, 17},
    {"TriPegasusBgFrames1", kTriPegasusBgFrames1, 5, 4},
    {"TriPegasusBgFrames2", kTriPegasusBgFrames2, 5, 4},
};
static_assert(std::size(kSkillBannerFrameTableChecks) == kSkillBannerFrameTableCheckCount);
