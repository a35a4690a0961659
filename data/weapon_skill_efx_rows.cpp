/*
 * Describes effect layers as constant data: which pictures to show, for how long, and where their
 * tiles, palettes and maps lie in the ROM. A background layer points to a frame list whose records
 * pair a picture number with a duration, and that number indexes the layer's map list. A sprite
 * layer has no frame list here; it gives four script slots and a lifetime instead. Small constexpr
 * builders fill layers that differ in a few fields. The frame lists are also entered in a check
 * table with their expected totals, so a changed duration has to be changed there too.
 */
#include "data/weapon_skill_efx_rows.h"

#include <array>

namespace {

constexpr uint16_t kUnitEfxBgGfxBytes = 8192;
constexpr uint16_t kUnitEfxObjGfxBytes = 4096;
// Every background layer below ends with both flags, even the two whose blend field is 0.
constexpr uint8_t kClearAndRestore = kEfxEndClearMap | kEfxEndRestoreBlend;

// --- "efxSRankWeaponEffectBG" --------------------------------------------------

constexpr EfxFrame kSpecialWeaponBgFrames[] = {{0, 60}, {EFX_FRAME_END, 0}};
constexpr uint32_t kSpecialWeaponBgMaps[] = {0x08829308};

// --- "efxMagfcastBG" -------------------------------------------------------------

constexpr EfxFrame kMagfcastFrames0[] = {{0, 2}, {1, 3}, {2, 7}, {3, 3}, {4, 2}, {EFX_FRAME_END, 0}};
// Starts at picture 5 because it shares the first map list with variant 0, which uses pictures 0
// to 4.
constexpr EfxFrame kMagfcastFrames1[] = {{5, 3}, {EFX_FRAME_END, 0}};
constexpr EfxFrame kMagfcastFrames2[] = {{0, 7}, {1, 7}, {2, 8}, {3, 11},           {4, 2},
                                         {5, 2}, {6, 2}, {7, 2}, {EFX_FRAME_END, 0}};
constexpr EfxFrame kMagfcastFrames3[] = {{8, 3},   {9, 23}, {10, 4}, {11, 23},          {12, 4},
                                         {13, 26}, {14, 4}, {15, 4}, {EFX_FRAME_END, 0}};
constexpr uint32_t kMagfcastMapsA[] = {0x0882F890, 0x0882F92C, 0x0882F9C8,
                                       0x0882FA68, 0x0882FB0C, 0x0882FBC0};
constexpr uint32_t kMagfcastMapsBase = 0x0882FC68;
// The steps between maps are uneven because each map is compressed to its own length, so an
// address cannot be computed from the picture number. Variant 2 shows entries 0 to 7 and variant 3
// entries 8 to 15.
constexpr uint32_t kMagfcastMapsB[] = {
    kMagfcastMapsBase + 0x0,   kMagfcastMapsBase + 0xB0,  kMagfcastMapsBase + 0x160,
    kMagfcastMapsBase + 0x218, kMagfcastMapsBase + 0x2D0, kMagfcastMapsBase + 0x384,
    kMagfcastMapsBase + 0x424, kMagfcastMapsBase + 0x4D8, kMagfcastMapsBase + 0x58C,
    kMagfcastMapsBase + 0x640, kMagfcastMapsBase + 0x6E0, kMagfcastMapsBase + 0x79C,
    kMagfcastMapsBase + 0x84C, kMagfcastMapsBase + 0x91C, kMagfcastMapsBase + 0x9D4,
    kMagfcastMapsBase + 0xAA4,
};
static_assert(std::size(kMagfcastMapsA) == 6 && std::size(kMagfcastMapsB) == 16);

// The variants share tiles and palette, so only the frame list and its maps are passed in. The
// maps must reach the highest picture number in the frames: variant 3 goes up to 15 and needs all
// 16 entries.
constexpr EfxBgLayer MagfcastLayer(const EfxFrame* frames, const uint32_t* maps) {
  return {.header = EfxHeader("efxMagfcastBG", kEfxLayerBg),
          .frames = frames,
          .nearMaps = maps,
          .farMaps = nullptr,
          .frameGfx = nullptr,
          .framePalettes = nullptr,
          .gfx = 0x0882EB1C,
          .gfxSize = kUnitEfxBgGfxBytes,
          .palette = 0x0882F870,
          .copy = kEfxMapCompressed,
          .width = 0,
          .height = 0,
          .scroll = kEfxScrollSideEveryStep,
          .blend = 1,
          .end = kClearAndRestore,
          .fill = {}};
}

// --- "efxChillEffectBG" and its palette frames -------------------------------------

constexpr EfxFrame kChillBgFrames[] = {{0, 11}, {1, 11}, {2, 11}, {EFX_FRAME_END, 0}};
constexpr uint32_t kChillBgMaps[] = {0x08985DCC, 0x08986198, 0x089865F4};

// --- "efxMagdhisEffectBG" --------------------------------------------------------

constexpr EfxFrame kMagdhisBgFrames[] = {{0, 2}, {1, 2}, {2, 2}, {3, 2},
                                         {2, 2}, {1, 2}, {0, 2}, {EFX_FRAME_RESTART, 0}};
// The frame list climbs to picture 3 and back, then restarts. As it both ends and begins with
// picture 0 for 2 frames, that picture stays up for 4 frames across the restart.
constexpr uint32_t kMagdhisBgMaps[] = {0x08831448, 0x08831548, 0x0883163C, 0x08831710};

// --- the song's and the dance's sprites ------------------------------------------

constexpr EfxTimedSound kSongObjSounds[] = {{24, 238, kEfxAtCaster}};

// One script fills all four slots, so the sprite is the same whichever slot is used. The sounds
// pointer and its count must agree; the dance passes null with 0.
constexpr EfxObjLayer SongDanceLayer(const char* name, uint32_t script, int16_t lifetime,
                                     const EfxTimedSound* sounds, uint8_t soundCount) {
  return {.header = EfxHeader(name, kEfxLayerObj, 3, 0, 1),
          .scripts = {script, script, script, script},
          .palette = 0x0881D2A8,
          .gfx = 0x0881D134,
          .gfxSize = kUnitEfxObjGfxBytes,
          .dx = 0,
          .dy = 0,
          .lifetime = lifetime,
          .follow = 0,
          .priority = 0,
          .gfxFrom = kEfxObjEffectSet,
          .attrAdd = 0,
          .swaps = nullptr,
          .swapCount = 0,
          .sounds = sounds,
          .soundCount = soundCount};
}

// --- "efxSunakemuriOBJ" and "efxLokmsunaOBJ" ----------------------------------------

constexpr EfxObjLayer DustLayer(uint32_t left, uint32_t right) {
  // The two scripts alternate over the four slots: the first argument goes to slots 0 and 2, the
  // second to slots 1 and 3. Swapping the arguments would exchange the two sides.
  return {.header = EfxHeader("efxSunakemuriOBJ", kEfxLayerObj),
          .scripts = {left, right, left, right},
          .palette = 0,  // by the terrain, loaded by the starter
          .gfx = 0x088317D4,
          .gfxSize = kUnitEfxObjGfxBytes,
          .dx = 0,
          .dy = 0,
          .lifetime = 9,
          .follow = 0,
          .priority = 0,
          .gfxFrom = kEfxObjEffectSet,
          .attrAdd = 0,
          .swaps = nullptr,
          .swapCount = 0,
          .sounds = nullptr,
          .soundCount = 0};
}

}  // namespace

const EfxBgLayer kSpecialWeaponBgLayer = {
    .header = EfxHeader("efxSRankWeaponEffectBG", kEfxLayerBg, 3, 0, 1),
    .frames = kSpecialWeaponBgFrames,
    .nearMaps = kSpecialWeaponBgMaps,
    .farMaps = nullptr,
    .frameGfx = nullptr,
    .framePalettes = nullptr,
    .gfx = 0x08829228,
    .gfxSize = kUnitEfxBgGfxBytes,
    .palette = 0x088292E8,
    .copy = kEfxMapCompressed,
    .width = 0,
    .height = 0,
    .scroll = kEfxScrollKeep,
    .blend = 1,
    .end = kClearAndRestore,
    .fill = {},
};

const EfxBgLayer kMagfcastBgLayers[kMagfcastVariantCount] = {
    MagfcastLayer(kMagfcastFrames0, kMagfcastMapsA),
    MagfcastLayer(kMagfcastFrames1, kMagfcastMapsA),
    MagfcastLayer(kMagfcastFrames2, kMagfcastMapsB),
    MagfcastLayer(kMagfcastFrames3, kMagfcastMapsB),
};

// The palette is 0 because the colours come from kChillPaletteStrip, one set per record of
// kChillBgColFrames. The layer and that list have to run side by side.
const EfxBgLayer kChillBgLayer = {
    .header = EfxHeader("efxChillEffectBG", kEfxLayerBg),
    .frames = kChillBgFrames,
    .nearMaps = kChillBgMaps,
    .farMaps = nullptr,
    .frameGfx = nullptr,
    .framePalettes = nullptr,
    .gfx = kChillBgGfx,
    .gfxSize = kUnitEfxBgGfxBytes,
    .palette = 0,
    .copy = kEfxMapCompressed,
    .width = 0,
    .height = 0,
    .scroll = kEfxScrollReset,
    .blend = 0,
    .end = kClearAndRestore,
    .fill = {},
};

// Three passes through palettes 0 to 5, each lasting 1 + 5 x 2 = 11 frames. That is as long as one
// picture of the chill's background, so a new picture and palette 0 arrive together and both lists
// total 33 frames. Palette 5 is the last in the strip: six sets of 32 bytes end where the first
// map begins.
const EfxFrame kChillBgColFrames[] = {
    {0, 1},
    {1, 2},
    {2, 2},
    {3, 2},
    {4, 2},
    {5, 2},  //
    {0, 1},
    {1, 2},
    {2, 2},
    {3, 2},
    {4, 2},
    {5, 2},  //
    {0, 1},
    {1, 2},
    {2, 2},
    {3, 2},
    {4, 2},
    {5, 2},  //
    {EFX_FRAME_END, 0},
};

const EfxBgLayer kMagdhisBgLayer = {
    .header = EfxHeader("efxMagdhisEffectBG", kEfxLayerBg),
    .frames = kMagdhisBgFrames,
    .nearMaps = kMagdhisBgMaps,
    .farMaps = nullptr,
    .frameGfx = nullptr,
    .framePalettes = nullptr,
    .gfx = 0x088307B4,
    .gfxSize = kUnitEfxBgGfxBytes,
    .palette = 0x08831428,
    .copy = kEfxMapCompressed,
    .width = 0,
    .height = 0,
    .scroll = kEfxScrollKeep,
    .blend = 0,
    .end = kClearAndRestore,
    .fill = {},
};

const EfxObjLayer kSongObjLayer =
    SongDanceLayer("efxSongObj", 0x0881DAD8, 40, kSongObjSounds, std::size(kSongObjSounds));
const EfxObjLayer kDanceObjLayer = SongDanceLayer("efxDanceObj", 0x0881DAA8, 25, nullptr, 0);

// The variants differ only in their scripts; tiles and the 9-frame lifetime are common to them.
const EfxObjLayer kSunakemuriObjLayers[kSunakemuriVariantCount] = {
    DustLayer(0x08831DD8, 0x08831D34),
    DustLayer(0x08831F20, 0x08831E7C),
    DustLayer(0x08832068, 0x08831FC4),
};

// Uses the same alternating slots as DustLayer but takes its colours from the unit's palette,
// hence the palette of 0.
const EfxObjLayer kLokmsunaObjLayer = {
    .header = EfxHeader("efxLokmsunaOBJ", kEfxLayerObj),
    .scripts = {0x08998C00, 0x08998ADC, 0x08998C00, 0x08998ADC},
    .palette = 0,
    .gfx = 0x0899883C,
    .gfxSize = kUnitEfxObjGfxBytes,
    .dx = 0,
    .dy = 0,
    .lifetime = 15,
    .follow = 0,
    .priority = 0,
    .gfxFrom = kEfxObjUnitPalette,
    .attrAdd = 0,
    .swaps = nullptr,
    .swapCount = 0,
    .sounds = nullptr,
    .soundCount = 0,
};

namespace {

constexpr SRankStretchProfile BuildStretchProfile() {
  SRankStretchProfile profile{};
  for (int j = 0; j < kSRankStretchLines; ++j) {
    profile.lines[j] = static_cast<int16_t>(256 * (j < 60 ? j - 59 : j - 60) / 59);
  }
  return profile;
}
constexpr SRankStretchProfile kStretchProfile = BuildStretchProfile();
static_assert(kStretchProfile.lines[0] == -256 && kStretchProfile.lines[59] == 0);
static_assert(kStretchProfile.lines[60] == 0 && kStretchProfile.lines[119] == 256);
static_assert(kStretchProfile.lines[1] == -251 && kStretchProfile.lines[61] == 4);

}  // namespace

const SRankStretchProfile kSRankStretchTable = kStretchProfile;

const uint32_t kEfxPlaceholderScript[2] = {0x085D4F85, 0x80000000};

// Each row gives a name, the frame list, its total frames and its record count with the closing
// record included. For variant 2 of the cast glow the total is 7 + 7 + 8 + 11 + 4 x 2 = 41. For
// the looping list, 14 is one pass.
const EfxFrameTableCheck kSpecialWeaponFrameTableChecks[] = {
    {"efxSRankWeaponEffectBG", kSpecialWeaponBgFrames, 60,
     static_cast<int32_t>(std::size(kSpecialWeaponBgFrames))},
    {"efxMagfcastBG 0", kMagfcastFrames0, 17, static_cast<int32_t>(std::size(kMagfcastFrames0))},
    {"efxMagfcastBG 1", kMagfcastFrames1, 3, static_cast<int32_t>(std::size(kMagfcastFrames1))},
    {"efxMagfcastBG 2", kMagfcastFrames2, 41, static_cast<int32_t>(std::size(kMagfcastFrames2))},
    {"efxMagfcastBG 3", kMagfcastFrames3, 91, static_cast<int32_t>(std::size(kMagfcastFrames3))},
    {"efxChillEffectBG", kChillBgFrames, 33, static_cast<int32_t>(std::size(kChillBgFrames))},
    {"efxMagdhisEffectBG", kMagdhisBgFrames, 14, static_cast<int32_t>(std::size(kMagdhisBgFrames))},
    {"efxChillEffectBGCOL", kChillBgColFrames, 33, static_cast<int32_t>(std::size(kChillBgColFrames))},
};
// The header declares the table without a bound, so this line is what ties the published count to
// the rows.
static_assert(std::size(kSpecialWeaponFrameTableChecks) == kSpecialWeaponFrameTableCheckCount);
