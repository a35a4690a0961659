/*
 * Builds the constant layer descriptions for hit sparks and screen fades, and the frame tables
 * that time the sparks and the HP-bar colours. Small builder functions fill in what the variants
 * of a layer have in common, so each table row gives only names, addresses and timing. A frame
 * table's values are indexes, so its highest value limits how short the list it selects from may
 * be.
 */
#include "data/hit_spark_tables.h"

#include <array>

namespace {

constexpr uint8_t kSparkTree = 3;
constexpr uint8_t kVBlankTree = 0;
constexpr uint8_t kPaletteLayerTag = 10;
constexpr uint8_t kUncounted = 1;
constexpr uint16_t kSparkTilesBytes = 8192;
constexpr int16_t kCriticalSparkFrames = 17;
constexpr uint8_t kEndClearAndRestore = kEfxEndClearMap | kEfxEndRestoreBlend;

// {value, duration}; 0xFFFF ends a table, 0xFFFE starts it again.
constexpr EfxFrame kCriticalPaletteFrames[] = {
    {0, 1},
    {1, 1},
    {2, 1},
    {3, 1},
    {4, 1},
    {5, 1},
    {6, 1},
    {7, 1},
    {8, 1},
    {9, 1},
    {10, 1},
    {11, 1},
    {12, 1},
    {13, 1},
    {14, 1},
    {15, 1},
    {EFX_FRAME_END, 0},
};
static_assert(std::size(kCriticalPaletteFrames) == 17);

// Early palettes pass quickly and late ones linger: 2 + 7 * 1 + 4 * 2 + 2 * 3 + 2 * 4 = 31 frames.
// The piercing picture's lifetime is 17 frames, which values 0 to 11 already fill.
constexpr EfxFrame kPiercingCriticalPaletteFrames[] = {
    {0, 2},
    {1, 1},
    {2, 1},
    {3, 1},
    {4, 1},
    {5, 1},
    {6, 1},
    {7, 1},
    {8, 2},
    {9, 2},
    {10, 2},
    {11, 2},
    {12, 3},
    {13, 3},
    {14, 4},
    {15, 4},
    {EFX_FRAME_END, 0},
};
static_assert(std::size(kPiercingCriticalPaletteFrames) == 17);

// Both variants use these values as indexes into their own map list, so each list needs ten
// addresses. Six maps of 2 frames and four of 1 make 16 frames.
constexpr EfxFrame kNormalSparkMapFrames[] = {
    {0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {EFX_FRAME_END, 0},
};
static_assert(std::size(kNormalSparkMapFrames) == 11);

constexpr uint32_t kNormalSparkMaps[] = {
    0x08829794, 0x08829860, 0x08829960, 0x08829A70, 0x08829B7C,
    0x08829C80, 0x08829D6C, 0x08829E40, 0x08829EFC, 0x08829FA4,
};
static_assert(std::size(kNormalSparkMaps) == 10);

constexpr uint32_t kPiercingNormalSparkMaps[] = {
    0x08811A8C, 0x08811B58, 0x08811C64, 0x08811D8C, 0x08811EB0,
    0x08811FD8, 0x088120F8, 0x088121F8, 0x088122D8, 0x0881239C,
};
static_assert(std::size(kPiercingNormalSparkMaps) == 10);

// This layer has no frame table to time it, so it carries a lifetime, one frame more than the 16
// of the plain palette table. Because it turns blending on, its end flags restore the blend as
// well as clear the map.
constexpr EfxStaticBgLayer CriticalSparkBg(const char* name, uint32_t tiles, uint32_t palette,
                                           uint32_t nearMap, uint32_t farMap) {
  return {.header = EfxHeader(name, kEfxLayerStaticBg, kSparkTree, 0, kUncounted),
          .gfx = tiles,
          .gfxSize = kSparkTilesBytes,
          .palette = palette,
          .nearMap = nearMap,
          .farMap = farMap,
          .copy = kEfxMapCompressed,
          .width = 0,
          .height = 0,
          .scroll = kEfxScrollKeep,
          .blend = 1,
          .end = kEndClearAndRestore,
          .fill = {},
          .lifetime = kCriticalSparkFrames};
}

// The strip starts at the picture's own palette, so value 0 stands for the colours the picture
// came with. The plain strip runs from 0x0882872C up to the near map at 0x0882892C: 512 bytes, or
// 16 palettes of 32.
constexpr EfxBgColLayer CriticalSparkPalette(const char* name, const EfxFrame* frames, uint32_t palettes) {
  return {.header = EfxHeader(name, kEfxLayerBgCol, kSparkTree, kPaletteLayerTag, kUncounted),
          .frames = frames,
          .strip = palettes,
          .transform = kEfxColorsAsStored,
          .loadFirst = 0};
}

// Only the map changes from frame to frame, so tiles and palette are given once and the per-frame
// lists for them stay null.
constexpr EfxBgLayer NormalSparkBg(const char* name, const uint32_t* maps, uint32_t tiles, uint32_t palette) {
  return {.header = EfxHeader(name, kEfxLayerBg, kSparkTree),
          .frames = kNormalSparkMapFrames,
          .nearMaps = maps,
          .farMaps = nullptr,
          .frameGfx = nullptr,
          .framePalettes = nullptr,
          .gfx = tiles,
          .gfxSize = kSparkTilesBytes,
          .palette = palette,
          .copy = kEfxMapCompressed,
          .width = 0,
          .height = 0,
          .scroll = kEfxScrollSide,
          .blend = 1,
          .end = kEndClearAndRestore,
          .fill = {}};
}

constexpr EfxFadeLayer ScreenFade(const char* name, EfxFadeKind kind, uint16_t colour, uint8_t noFill) {
  return {.header = EfxHeader(name, kEfxLayerFade, kVBlankTree, 0, kUncounted),
          .fadeKind = kind,
          .noFill = noFill,
          .color = colour,
          .keptBanks = 0};
}

}  // namespace

// The rows of this and the next two layer arrays must keep the order of SparkVariant.
const EfxStaticBgLayer kCriticalSparkBgLayers[kSparkVariantCount] = {
    CriticalSparkBg("efxCriticalEffectBG", 0x0882764C, 0x0882872C, 0x0882892C, 0x08828DCC),  // kSparkPlain
    CriticalSparkBg("efxPierceCriticalEffectBG", 0x0881016C, 0x08810E1C, 0x0881101C,
                    0x088112DC),  // kSparkPiercing
};
static_assert(std::size(kCriticalSparkBgLayers) == kSparkVariantCount);

const EfxBgColLayer kCriticalSparkPaletteLayers[kSparkVariantCount] = {
    CriticalSparkPalette("efxCriticalEffectBGCOL", kCriticalPaletteFrames, 0x0882872C),  // kSparkPlain
    CriticalSparkPalette("efxPierceCriticalEffectBGCOL", kPiercingCriticalPaletteFrames,
                         0x08810E1C),  // kSparkPiercing
};
static_assert(std::size(kCriticalSparkPaletteLayers) == kSparkVariantCount);

const EfxBgLayer kNormalSparkBgLayers[kSparkVariantCount] = {
    NormalSparkBg("efxNormalEffectBG", kNormalSparkMaps, 0x088293AC, 0x08829774),  // kSparkPlain
    NormalSparkBg("efxPierceNormalEffectBG", kPiercingNormalSparkMaps, 0x088115CC,
                  0x08811A6C),  // kSparkPiercing
};
static_assert(std::size(kNormalSparkBgLayers) == kSparkVariantCount);

const EfxFadeLayer kFlashBgWhiteLayer = ScreenFade("efxFlashBG", kEfxFadeFlash, 0xFFFF, 0);
const EfxFadeLayer kFlashBgRedLayer = ScreenFade("efxFlashBG", kEfxFadeFlash, 0x001F, 0);
const EfxFadeLayer kFlashBgBlackLayer = ScreenFade("efxFlashBG", kEfxFadeFlash, 0x0000, 0);
// Only noFill tells this layer from the black flash, as the colour is 0 in both. All four flashes
// share one name, so the name cannot tell them apart.
const EfxFadeLayer kFlashBgLayer = ScreenFade("efxFlashBG", kEfxFadeFlash, 0, 1);
// These four differ only in name and fade kind. The colour is 0 even for the white ones, so white
// or black has to come from the kind.
const EfxFadeLayer kWhiteOutLayer = ScreenFade("efxWhiteOUT", kEfxFadeWhiteOut, 0, 0);
const EfxFadeLayer kWhiteInLayer = ScreenFade("efxWhiteIN", kEfxFadeWhiteIn, 0, 0);
const EfxFadeLayer kBlackOutLayer = ScreenFade("efxBlackOUT", kEfxFadeBlackOut, 0, 0);
const EfxFadeLayer kBlackInLayer = ScreenFade("efxBlackIN", kEfxFadeBlackIn, 0, 0);

// The pulse starts at level 1, not 0, and rests 10 frames at each extreme: 4 * 2 + 10 + 4 * 2 + 10
// = 36 frames a pass.
const EfxFrame kHpBarColourLevelFrames[] = {
    {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 10}, {4, 2}, {3, 2}, {2, 2}, {1, 2}, {0, 10}, {EFX_FRAME_RESTART, 0},
};
static_assert(std::size(kHpBarColourLevelFrames) == 11);

// The restart leads straight back to 0, so 0 is not listed again at the close; a second one would
// hold it for 20 frames.
const EfxFrame kHpBarHighHpFrames[] = {
    {0, 10}, {1, 10}, {2, 10}, {3, 10}, {4, 10}, {3, 10}, {2, 10}, {1, 10}, {EFX_FRAME_RESTART, 0},
};
static_assert(std::size(kHpBarHighHpFrames) == 9);

// Frames each table lasts (a looping one: one pass).
const EfxFrameTableCheck kHitSparkFrameTableChecks[] = {
    {"critical palette", kCriticalPaletteFrames, 16, 17},
    {"piercing critical palette", kPiercingCriticalPaletteFrames, 31, 17},
    {"normal spark maps", kNormalSparkMapFrames, 16, 11},
    {"HP-bar colour level", kHpBarColourLevelFrames, 36, 11},
    {"HP-bar high-HP frame", kHpBarHighHpFrames, 80, 9},
};
// The header gives the array no bound, so the row count has to agree with the constant. In each
// row the third number is the sum of the durations and the fourth counts the entries, end or
// restart entry included: 8 * 10 = 80 and 9 for the high-HP table.
static_assert(std::size(kHitSparkFrameTableChecks) == kHitSparkFrameTableCheckCount);
