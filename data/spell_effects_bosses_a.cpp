/*
 * Describes three boss effects, efxIvaldi, efxMaohFlash and efxDarkGrado, as constant data. A
 * starter row points to a timeline, whose rows start sounds, layers, flashes, the hit and
 * callbacks on given frames. A background layer points to a frame table, and each value in that
 * table picks the map and, where the layer has such lists, the tiles and palette. Lists indexed by
 * the same value must therefore keep the same length and order. Some tables are not tied to a
 * layer row here and are exported under their own names. The last table states the length of each
 * frame table.
 */
#include "data/spell_effects_bosses_a.h"

#include <array>

#include "battleanim/effects/boss_effects_darkgrado.h"
#include "battleanim/effects/boss_effects_ivaldi.h"
#include "battleanim/effects/boss_effects_maohflash.h"
#include "battleanim/effects/tome_effects.h"
#include "data/efx_timeline_rows.h"

// --- "efxIvaldi" ---------------------------------------------------------------

const uint32_t kIvaldiPairs[kIvaldiPairCount][2] = {
    {0x088D3CE8, 0x088D36A0},  // A
    {0x088D3D14, 0x088D36CC},  // B
    {0x088D3D40, 0x088D36F8},  // C
    {0x088D3D84, 0x088D373C},  // D
    {0x088D3D84, 0x088D373C},  // D
    {0x088D3D84, 0x088D373C},  // D
};

namespace {

// Indices into kIvaldiPairs, used as the third field of the drops that stay still. Rows 3 to 5 of
// that table hold the same addresses, so only the first of them needs a name.
constexpr uint8_t kPairA = 0, kPairB = 1, kPairC = 2, kPairD = 3;
// Third field of the uprise drops: the first eight in the list carry 1 and the last ten carry 2.
constexpr uint8_t kRiseFirst = 1, kRiseLast = 2;

// Eight drops, one for each emitting step of the side wash: from step 3, every 3 steps, the last
// at 24 within a lifetime of 26. A change to the list needs matching times in kIvaldiShowers.
constexpr IvaldiDrop kIvaldiSideWashDrops[] = {
    {104, 95, kPairB}, {120, 36, kPairB},  {100, 10, kPairB}, {94, 54, kPairA},
    {100, 48, kPairB}, {104, 102, kPairA}, {96, 16, kPairB},  {128, 80, kPairB},
};
// Eleven drops for steps 7, 13 and so on to 67, within a lifetime of 70.
constexpr IvaldiDrop kIvaldiFallDrops[] = {
    {152, 84, kPairD}, {48, 84, kPairD},  {188, 106, kPairD}, {104, 103, kPairC},
    {36, 102, kPairC}, {176, 97, kPairD}, {56, 100, kPairD},  {158, 103, kPairC},
    {66, 92, kPairD},  {230, 92, kPairD}, {104, 108, kPairD},
};
// One of them at x 368, off the screen, as the attack always had it.
constexpr IvaldiDrop kIvaldiUpriseDrops[] = {
    {200, 112, kRiseFirst}, {67, 91, kRiseFirst},  {13, 89, kRiseFirst},   {203, 76, kRiseFirst},
    {223, 2, kRiseFirst},   {14, 111, kRiseFirst}, {224, 108, kRiseFirst}, {368, 112, kRiseFirst},
    {58, 45, kRiseLast},    {127, 66, kRiseLast},  {163, 20, kRiseLast},   {167, 62, kRiseLast},
    {56, 96, kRiseLast},    {128, 66, kRiseLast},  {56, 112, kRiseLast},   {168, 112, kRiseLast},
    {164, 112, kRiseLast},  {65, 120, kRiseLast},
};

template <size_t N>
constexpr uint8_t CountOf(const IvaldiDrop (&)[N]) {
  // The length comes from the array type, so a plain pointer will not compile. The result is 8
  // bits wide: a list may have at most 255 drops, and 256 would give 0.
  return static_cast<uint8_t>(N);
}

}  // namespace

// Each a drop on the steps first, first + interval, ... up to its lifetime.
constexpr IvaldiShowerLayer Shower(const char* name, int16_t lifetime, uint16_t first, uint16_t interval,
                                   const IvaldiDrop* drops, uint16_t count, IvaldiDropKind kind,
                                   int16_t dropLifetime) {
  // Only the header is named here; the other members take their defaults, and the lines below then
  // set those a shower needs.
  EfxEmitterLayer emitter = {.header = EfxHeader(name, kEfxLayerEmitter)};
  emitter.interval = interval;
  emitter.count = count;
  emitter.firstStep = first;
  emitter.lifetime = lifetime;
  // The same callback serves all three showers; what sets them apart is the data stored beside the
  // emitter.
  emitter.emit = IvaldiShowerDrop;
  // Filled by position, so this order must match the members of IvaldiShowerLayer: the general
  // emitter first, then the drops, their kind and their lifetime.
  return {emitter, drops, kind, dropLifetime};
}

// The order is that of IvaldiShowerNumber below: side wash 0, fall 1, uprise 2. The uprise has 18
// drops for steps 5, 10 and so on to 90, within its lifetime of 92.
const IvaldiShowerLayer kIvaldiShowers[] = {
    Shower("efxIvaldiOBJSideWash", 26, 3, 3, kIvaldiSideWashDrops, CountOf(kIvaldiSideWashDrops),
           kIvaldiDropStill, 26),
    Shower("efxIvaldiOBJFall", 70, 7, 6, kIvaldiFallDrops, CountOf(kIvaldiFallDrops), kIvaldiDropStill, 64),
    Shower("efxIvaldiOBJUprise", 92, 5, 5, kIvaldiUpriseDrops, CountOf(kIvaldiUpriseDrops), kIvaldiDropRising,
           64),
};
static_assert(std::size(kIvaldiShowers) == kIvaldiShowerCount);

const EfxFrame kIvaldiBg4Frames[] = {{0, 120}, {EFX_FRAME_END, 0}};

namespace {

// Given as the tile size of all three layers built by IvaldiBg, also of the third, whose single
// tile address is 0.
constexpr uint16_t kIvaldiLayerGfxBytes = 8192;
// BG1 at (0, 0) at every step.
constexpr EfxScrollMotion kIvaldiOffsetEachFrame = {0, 0, 0, 0, 1, 0, 0, 0};

// Runs through the twelve maps backwards, from 11 to 0, at 2 frames each, 24 in all. The map list
// itself is in rising order.
constexpr EfxFrame kIvaldiBg1Frames[] = {
    {11, 2},
    {10, 2},
    {9, 2},
    {8, 2},
    {7, 2},
    {6, 2},
    {5, 2},
    {4, 2},
    {3, 2},
    {2, 2},
    {1, 2},
    {0, 2},
    {EFX_FRAME_END, 0},
};
constexpr uint32_t kIvaldiBg1Maps[] = {
    0x088D4C08, 0x088D4CC4, 0x088D4DE8, 0x088D4F80, 0x088D517C, 0x088D53F4,
    0x088D566C, 0x088D58E4, 0x088D5B54, 0x088D5D68, 0x088D5F14, 0x088D6058,
};
// Map 0 comes back between the others for 20, 10 and then 5 frames, while maps 1 to 4 show for 2
// frames each. That makes 43 frames.
constexpr EfxFrame kIvaldiBg2Frames[] = {
    {1, 2}, {0, 20}, {2, 2}, {0, 10}, {3, 2}, {0, 5}, {4, 2}, {EFX_FRAME_END, 0},
};
constexpr uint32_t kIvaldiBg2Maps[] = {0x088D6E84, 0x088D6F1C, 0x088D70B0, 0x088D724C, 0x088D73E8};
// Six values of 5 frames, one of 55, then 4, 2, 2 and 2 add up to 95.
constexpr EfxFrame kIvaldiBg3Frames[] = {
    {0, 5},  {1, 5}, {2, 5}, {3, 5}, {4, 5},  {5, 5},
    {6, 55}, {7, 4}, {8, 2}, {9, 2}, {10, 2}, {EFX_FRAME_END, 0},
};
constexpr uint32_t kIvaldiBg3Maps[] = {
    0x088DEF94, 0x088DF1D8, 0x088DF450, 0x088DF6B4, 0x088DF928, 0x088DFBE4,
    0x088DFEAC, 0x088E0170, 0x088E0420, 0x088E06D4, 0x088E09AC,
};
constexpr uint32_t kIvaldiBg3Gfx[] = {
    0x088D7588, 0x088D7C34, 0x088D833C, 0x088D8BA8, 0x088D959C, 0x088DA110,
    0x088DAD30, 0x088DBA94, 0x088DC754, 0x088DD440, 0x088DE1B4,
};
constexpr uint32_t kIvaldiBg3Palettes[] = {
    0x088DEE34, 0x088DEE54, 0x088DEE74, 0x088DEE94, 0x088DEEB4, 0x088DEED4,
    0x088DEEF4, 0x088DEF14, 0x088DEF34, 0x088DEF54, 0x088DEF74,
};
// Value v picks entry v in the maps, tiles and palettes together. A list one entry short would be
// read past its end at value 10.
static_assert(std::size(kIvaldiBg3Maps) == std::size(kIvaldiBg3Gfx));
static_assert(std::size(kIvaldiBg3Maps) == std::size(kIvaldiBg3Palettes));

// Serves two kinds of layer. With one tile set and palette for the whole run, gfx and palette are
// given and the two lists are null; with tiles and palette that change by value, the lists are
// given and the two addresses are 0. Members not named here, such as width and height, take their
// defaults.
constexpr EfxBgLayer IvaldiBg(const char* name, const EfxFrame* frames, const uint32_t* maps,
                              const uint32_t* gfxByValue, const uint32_t* palettesByValue, uint32_t gfx,
                              uint32_t palette) {
  return {
      .header = EfxHeader(name, kEfxLayerBg),
      .frames = frames,
      .nearMaps = maps,
      .farMaps = nullptr,
      .frameGfx = gfxByValue,
      .framePalettes = palettesByValue,
      .gfx = gfx,
      .gfxSize = kIvaldiLayerGfxBytes,
      .palette = palette,
      .copy = kEfxMapCompressed,
      .scroll = kEfxScrollReset,
      .blend = 1,
      .end = kEfxEndClearMap | kEfxEndRestoreBlend,
      .motion = kIvaldiOffsetEachFrame,
  };
}

// Started on frame 20 of the timeline, its 24 frames end at 44, well before the second background
// at 73.
constexpr EfxBgLayer kIvaldiBg1Layer =
    IvaldiBg("efxIvaldiBG1", kIvaldiBg1Frames, kIvaldiBg1Maps, nullptr, nullptr, 0x088D3DE4, 0x088D4BE8);
// From frame 73 its 43 frames reach 116, two before the backgrounds are cleared and the third one
// starts at 118. A longer table would run into that.
constexpr EfxBgLayer kIvaldiBg2Layer =
    IvaldiBg("efxIvaldiBG2", kIvaldiBg2Frames, kIvaldiBg2Maps, nullptr, nullptr, 0x088D6134, 0x088D6E64);
// Its tiles and palettes come from the lists, hence the two zeros. From frame 118 it lasts until
// 213.
constexpr EfxBgLayer kIvaldiBg3Layer =
    IvaldiBg("efxIvaldiBG3", kIvaldiBg3Frames, kIvaldiBg3Maps, kIvaldiBg3Gfx, kIvaldiBg3Palettes, 0, 0);

using namespace efx_rows;

// Passed as the argument of IvaldiShowerRow in the timeline. The numbers follow the order of
// kIvaldiShowers, so reorder both together.
enum IvaldiShowerNumber : int16_t { kSideWash, kFall, kUprise };

// A miss still plays every layer; no turn mark.
constexpr EfxTimelineRow kIvaldiRows[] = {
    Pan(kAt, 1),
    Call(kAtD, 1, kEfxAtCaster, IvaldiObjGfxRow),
    Call(kAtD, 11, kEfxAtCaster, IvaldiShowerRow, kSideWash),
    Sound(kAtD, 20, kEfxAtCaster, 979),
    Layer(kAtD, 20, kEfxAtOpponent, &kIvaldiBg1Layer.header),
    Sound(kAtD, 73, kEfxAtCaster, 980),
    Layer(kAtD, 73, kEfxAtCaster, &kIvaldiBg2Layer.header),
    Call(kAtD, 118, kEfxAtCaster, IvaldiClearBgRow),
    Layer(kAtD, 118, kEfxAtOpponent, &kIvaldiBg3Layer.header),
    Call(kAtD, 124, kEfxAtCaster, IvaldiShowerRow, kFall),
    Call(kAtD, 198, kEfxAtOpponent, IvaldiWoutRow, 60, 30),
    Call(kAtD, 258, kEfxAtOpponent, IvaldiBg4Row),
    Call(kAtD, 263, kEfxAtCaster, IvaldiShowerRow, kUprise),
    Hit(kAtD, 263, kEfxHitStandard),
    MissBranch(kAtD, 263),
    HitSound(kAtD, 263),
    FlashWhite(kAtD, 278, kEfxAtOpponent, 2),
    FlashWhite(kAtD, 340, kEfxAtOpponent, 2),
    FlashWhite(kAtD, 352, kEfxAtOpponent, 2),
    End(kAtD, 358, kEfxEndGlow),
};

// The count is taken from the array, so a new row needs no other edit. The uprise started at 263
// lives 92 steps, to 355, and the End row follows at 358; a longer shower needs a later end.
const EfxTimeline kIvaldiTimeline = {TimelineHeader("efxIvaldi"), kIvaldiRows,
                                     static_cast<uint16_t>(std::size(kIvaldiRows))};

}  // namespace

// Fields in order: timeline, glow, miss flag, variant and variant number. The glow is set here,
// unlike in kDarkGradoStarter, where it waits for the hit frame.
const EfxStarterRow kIvaldiStarter = {&kIvaldiTimeline, 1, 1, 0, 0};

// --- "efxMaohFlash" -------------------------------------------------------------

const MaohFlashBolt kMaohFlashBolts[] = {
    {10, 208, 108}, {14, 226, 104}, {24, 142, 98},  {34, 192, 110}, {44, 216, 108},
    {48, 234, 104}, {52, 134, 98},  {56, 152, 110}, {60, 224, 108}, {64, 242, 104},
};
// Ten bolts, listed with their first number rising from 10 to 64.
static_assert(std::size(kMaohFlashBolts) == kMaohFlashBoltCount);

// Two short pictures of 2 frames, then value 2 held for 120, which makes 124. The three lists
// below each have one entry for each value.
const EfxFrame kMaohFlashBg2Frames[] = {{0, 2}, {1, 2}, {2, 120}, {EFX_FRAME_END, 0}};
const uint32_t kMaohFlashBg2Maps[] = {0x08A344A8, 0x08A34594, 0x08A346BC};
const uint32_t kMaohFlashBg2Gfx[] = {0x08A324C8, 0x08A32C98, 0x08A33674};
// The last is also the pulse's colours.
const uint32_t kMaohFlashBg2Palettes[] = {0x08A34448, 0x08A34468, kMaohFlashPulseColors};
// Climbs from 0 to 15 and back to 0 twice, one frame a step. The turning values 15 and 0 are not
// doubled, so the length is 16 + 15 + 15 + 15 = 61 frames. Values stay within 0-15.
const EfxFrame kMaohFlashBgColFrames[] = {
    {0, 1},  {1, 1},
    {2, 1},  {3, 1},
    {4, 1},  {5, 1},
    {6, 1},  {7, 1},
    {8, 1},  {9, 1},
    {10, 1}, {11, 1},
    {12, 1}, {13, 1},
    {14, 1}, {15, 1},
    {14, 1}, {13, 1},
    {12, 1}, {11, 1},
    {10, 1}, {9, 1},
    {8, 1},  {7, 1},
    {6, 1},  {5, 1},
    {4, 1},  {3, 1},
    {2, 1},  {1, 1},
    {0, 1},  {1, 1},
    {2, 1},  {3, 1},
    {4, 1},  {5, 1},
    {6, 1},  {7, 1},
    {8, 1},  {9, 1},
    {10, 1}, {11, 1},
    {12, 1}, {13, 1},
    {14, 1}, {15, 1},
    {14, 1}, {13, 1},
    {12, 1}, {11, 1},
    {10, 1}, {9, 1},
    {8, 1},  {7, 1},
    {6, 1},  {5, 1},
    {4, 1},  {3, 1},
    {2, 1},  {1, 1},
    {0, 1},  {EFX_FRAME_END, 0},
};

namespace {

// The palettes of a list: `count` in a row from `first`, 32 bytes apart,
// then the rest from `second`.
struct MaohFlashAddresses {
  // A function cannot return a plain array, so the list is wrapped in a struct; the layers point
  // at its values. Slots past the filled ones stay 0.
  uint32_t values[32];
};
// Leaving out total gives one run of count palettes. With both runs, as in the near palettes of
// the first background, v = 15 gives 0x089F2A64 + 480 = 0x089F2C44 and v = 16 starts again at
// 0x08A03568. Total covers both runs together and may not pass 32: in a constant expression a
// write past the array stops the build.
constexpr MaohFlashAddresses PaletteRun(uint32_t first, int count, uint32_t second = 0, int total = 0) {
  MaohFlashAddresses out = {};
  const int n = total ? total : count;
  for (int v = 0; v < n; ++v) out.values[v] = v < count ? first + 32u * v : second + 32u * (v - count);
  return out;
}

// Values 0-15 last 4 frames each, 16-19 last 6, 20-23 last 5, 24-27 last 4 and 28-31 last 3: 64 +
// 24 + 20 + 16 + 12 = 136.
constexpr EfxFrame kMaohFlashBg1Frames[] = {
    {0, 4},  {1, 4},  {2, 4},
    {3, 4},  {4, 4},  {5, 4},
    {6, 4},  {7, 4},  {8, 4},
    {9, 4},  {10, 4}, {11, 4},
    {12, 4}, {13, 4}, {14, 4},
    {15, 4}, {16, 6}, {17, 6},
    {18, 6}, {19, 6}, {20, 5},
    {21, 5}, {22, 5}, {23, 5},
    {24, 4}, {25, 4}, {26, 4},
    {27, 4}, {28, 3}, {29, 3},
    {30, 3}, {31, 3}, {EFX_FRAME_END, 0},
};
// The addresses jump between values 15 and 16, as they do in the tile and palette lists, because
// the pictures lie in two separate blocks.
constexpr uint32_t kMaohFlashBg1NearMaps[] = {
    0x089F2C64, 0x089F2ED8, 0x089F3150, 0x089F33C4, 0x089F3638, 0x089F38B0, 0x089F3B24, 0x089F3D9C,
    0x089F4010, 0x089F4288, 0x089F44FC, 0x089F4774, 0x089F49E8, 0x089F4C5C, 0x089F4ED4, 0x089F5148,
    0x08A03768, 0x08A039D8, 0x08A03C50, 0x08A03EC8, 0x08A04124, 0x08A0436C, 0x08A045A8, 0x08A047DC,
    0x08A04A14, 0x08A04C54, 0x08A04E94, 0x08A050E0, 0x08A05324, 0x08A054D4, 0x08A05698, 0x08A05868,
};
constexpr uint32_t kMaohFlashBg1NearGfx[] = {
    0x089E7C28, 0x089E876C, 0x089E92A8, 0x089E9DCC, 0x089EA860, 0x089EB2DC, 0x089EBD8C, 0x089EC824,
    0x089ED2FC, 0x089EDD80, 0x089EE820, 0x089EF2A8, 0x089EFD4C, 0x089F08A4, 0x089F1434, 0x089F1F5C,
    0x089F53BC, 0x089F5EAC, 0x089F69CC, 0x089F7588, 0x089F8320, 0x089F919C, 0x089FA130, 0x089FB144,
    0x089FC2D8, 0x089FD50C, 0x089FE740, 0x089FF890, 0x08A00728, 0x08A0124C, 0x08A01E18, 0x08A02B3C,
};
constexpr MaohFlashAddresses kMaohFlashBg1NearPalettes = PaletteRun(0x089F2A64, 16, 0x08A03568, 32);
constexpr uint32_t kMaohFlashBg1FarMaps[] = {
    0x08A1841C, 0x08A18690, 0x08A18908, 0x08A18B7C, 0x08A18DF0, 0x08A19068, 0x08A192DC, 0x08A19554,
    0x08A197C8, 0x08A19A40, 0x08A19CB4, 0x08A19F2C, 0x08A1A1A0, 0x08A1A414, 0x08A1A68C, 0x08A1A900,
    0x08A28D00, 0x08A28F70, 0x08A291E8, 0x08A29460, 0x08A296BC, 0x08A29904, 0x08A29B48, 0x08A29D88,
    0x08A29FCC, 0x08A2A214, 0x08A2A45C, 0x08A2A6AC, 0x08A2A8F4, 0x08A2AA9C, 0x08A2AC50, 0x08A2AE04,
};
constexpr uint32_t kMaohFlashBg1FarGfx[] = {
    0x08A0D42C, 0x08A0DF6C, 0x08A0EAA8, 0x08A0F5CC, 0x08A10058, 0x08A10ACC, 0x08A11570, 0x08A11FF4,
    0x08A12AC8, 0x08A1354C, 0x08A13FEC, 0x08A14A6C, 0x08A15518, 0x08A16068, 0x08A16BF0, 0x08A17718,
    0x08A1AB74, 0x08A1B674, 0x08A1C194, 0x08A1CD4C, 0x08A1DABC, 0x08A1E8FC, 0x08A1F864, 0x08A20860,
    0x08A219C4, 0x08A22BC0, 0x08A23DC0, 0x08A24EA0, 0x08A25CE8, 0x08A26808, 0x08A273C4, 0x08A280D4,
};
constexpr MaohFlashAddresses kMaohFlashBg1FarPalettes = PaletteRun(0x08A1821C, 16, 0x08A28B00, 32);
// The palette lists need no such check, as their type always has 32 values. For them it is the
// arguments of PaletteRun that must cover all the values shown.
static_assert(std::size(kMaohFlashBg1NearMaps) == 32 && std::size(kMaohFlashBg1NearGfx) == 32);
static_assert(std::size(kMaohFlashBg1FarMaps) == 32 && std::size(kMaohFlashBg1FarGfx) == 32);

// Goes up to value 4 and back down, 6 frames a step: nine steps make 54 frames from only five
// pictures.
constexpr EfxFrame kMaohFlashBg3Frames[] = {
    {0, 6}, {1, 6}, {2, 6}, {3, 6}, {4, 6}, {3, 6}, {2, 6}, {1, 6}, {0, 6}, {EFX_FRAME_END, 0},
};
constexpr uint32_t kMaohFlashBg3NearMaps[] = {0x08A0CE30, 0x08A0CF68, 0x08A0D0AC, 0x08A0D1EC, 0x08A0D30C};
constexpr uint32_t kMaohFlashBg3NearGfx[] = {0x08A0A74C, 0x08A0AEC0, 0x08A0B694, 0x08A0BE64, 0x08A0C628};
// Only values 0-4 are filled. The frame table must not use a higher one without a larger count
// here, or it would pick an address of 0.
constexpr MaohFlashAddresses kMaohFlashBg3NearPalettes = PaletteRun(0x08A0CD90, 5);
constexpr uint32_t kMaohFlashBg3FarMaps[] = {0x08A31ED4, 0x08A3200C, 0x08A32150, 0x08A32288, 0x08A323A8};
constexpr uint32_t kMaohFlashBg3FarGfx[] = {0x08A2F7F0, 0x08A2FF64, 0x08A30738, 0x08A30F08, 0x08A316CC};
constexpr MaohFlashAddresses kMaohFlashBg3FarPalettes = PaletteRun(0x08A31E34, 5);

// Six values of 2 frames, then 3 and 4, make 19 frames for eight pictures.
constexpr EfxFrame kMaohFlashBg4Frames[] = {
    {0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 3}, {7, 4}, {EFX_FRAME_END, 0},
};
constexpr uint32_t kMaohFlashBg4NearMaps[] = {0x08A09BC4, 0x08A09C98, 0x08A09E34, 0x08A0A04C,
                                              0x08A0A260, 0x08A0A420, 0x08A0A528, 0x08A0A638};
constexpr uint32_t kMaohFlashBg4NearGfx[] = {0x08A059C4, 0x08A05F18, 0x08A069D0, 0x08A07528,
                                             0x08A07EAC, 0x08A08940, 0x08A08EF0, 0x08A094B4};
constexpr MaohFlashAddresses kMaohFlashBg4NearPalettes = PaletteRun(0x08A09AC4, 8);
constexpr uint32_t kMaohFlashBg4FarMaps[] = {0x08A2ECD4, 0x08A2EDAC, 0x08A2EF44, 0x08A2F12C,
                                             0x08A2F328, 0x08A2F4DC, 0x08A2F5E0, 0x08A2F6E4};
constexpr uint32_t kMaohFlashBg4FarGfx[] = {0x08A2AF60, 0x08A2B4B4, 0x08A2BF38, 0x08A2C888,
                                            0x08A2D178, 0x08A2DAE4, 0x08A2E05C, 0x08A2E5F4};
constexpr MaohFlashAddresses kMaohFlashBg4FarPalettes = PaletteRun(0x08A2EBD4, 8);

// BG1 at (0, 0) at every step (the third background leaves it alone).
constexpr EfxScrollMotion kMaohFlashOffsetEachFrame = {0, 0, 0, 0, 1, 0, 0, 0};
constexpr EfxScrollMotion kMaohFlashOffsetKept = {};

// Near and far views differ in tiles and palettes as well as in maps, so each view is a full layer
// of its own and farMaps stays null. All of these layers change tiles and palette with the value,
// which is why the single addresses are 0.
constexpr EfxBgLayer MaohFlashBg(const char* name, const EfxFrame* frames, const uint32_t* maps,
                                 const uint32_t* gfx, const uint32_t* palettes, EfxScrollMotion motion) {
  return {
      .header = EfxHeader(name, kEfxLayerBg),
      .frames = frames,
      .nearMaps = maps,
      .farMaps = nullptr,
      .frameGfx = gfx,
      .framePalettes = palettes,
      .gfx = 0,
      .gfxSize = 0,
      .palette = 0,
      .copy = kEfxMapCompressed,
      .scroll = kEfxScrollReset,
      .blend = 1,
      .end = kEfxEndClearMap | kEfxEndRestoreBlend,
      .motion = motion,
  };
}

// Each chooses its lists when it starts: the near ones in distance mode 0.
constexpr EfxBgLayer kMaohFlashBg1Near =
    MaohFlashBg("efxMaohFlashBG1", kMaohFlashBg1Frames, kMaohFlashBg1NearMaps, kMaohFlashBg1NearGfx,
                kMaohFlashBg1NearPalettes.values, kMaohFlashOffsetEachFrame);
// Shares its name and frame table with the near layer, so both views last 136 frames and the rest
// of the timeline fits either one. Keep that true when changing a frame table.
constexpr EfxBgLayer kMaohFlashBg1Far =
    MaohFlashBg("efxMaohFlashBG1", kMaohFlashBg1Frames, kMaohFlashBg1FarMaps, kMaohFlashBg1FarGfx,
                kMaohFlashBg1FarPalettes.values, kMaohFlashOffsetEachFrame);
constexpr EfxBgLayer kMaohFlashBg3Near =
    MaohFlashBg("efxMaohFlashBG3", kMaohFlashBg3Frames, kMaohFlashBg3NearMaps, kMaohFlashBg3NearGfx,
                kMaohFlashBg3NearPalettes.values, kMaohFlashOffsetKept);
constexpr EfxBgLayer kMaohFlashBg3Far =
    MaohFlashBg("efxMaohFlashBG3", kMaohFlashBg3Frames, kMaohFlashBg3FarMaps, kMaohFlashBg3FarGfx,
                kMaohFlashBg3FarPalettes.values, kMaohFlashOffsetKept);
constexpr EfxBgLayer kMaohFlashBg4Near =
    MaohFlashBg("efxMaohFlashBG4", kMaohFlashBg4Frames, kMaohFlashBg4NearMaps, kMaohFlashBg4NearGfx,
                kMaohFlashBg4NearPalettes.values, kMaohFlashOffsetEachFrame);
constexpr EfxBgLayer kMaohFlashBg4Far =
    MaohFlashBg("efxMaohFlashBG4", kMaohFlashBg4Frames, kMaohFlashBg4FarMaps, kMaohFlashBg4FarGfx,
                kMaohFlashBg4FarPalettes.values, kMaohFlashOffsetEachFrame);

using namespace efx_rows;

// The fixed frames up to 301 take no distance offset. No turn mark.
constexpr EfxTimelineRow kMaohFlashRows[] = {
    Blend(kAt, 11, 1, 0, 16, 0),
    Alpha(kAt, 11, kEfxAtOpponent, 0, 32, 0, 16),
    RestWin(kAt, 11, kEfxAtOpponent, 166, 1, 166),
    NearOnly(Layer(kAt, 11, kEfxAtOpponent, &kMaohFlashBg1Near.header)),
    FarOnly(Layer(kAt, 11, kEfxAtOpponent, &kMaohFlashBg1Far.header)),
    Sound(kAt, 11, kEfxAtOpponent, 946),
    NearOnly(Layer(kAt, 177, kEfxAtOpponent, &kMaohFlashBg3Near.header)),
    FarOnly(Layer(kAt, 177, kEfxAtOpponent, &kMaohFlashBg3Far.header)),
    Call(kAt, 255, kEfxAtCaster, MaohFlashEyesRow),
    RestWin(kAt, 265, kEfxAtOpponent, 34, 1, 34),
    NearOnly(Layer(kAt, 265, kEfxAtOpponent, &kMaohFlashBg4Near.header)),
    FarOnly(Layer(kAt, 265, kEfxAtOpponent, &kMaohFlashBg4Far.header)),
    FlashWhite(kAt, 301, kEfxAtOpponent, 4),
    Pan(kAt, 301),
    Hit(kAtD, 307, kEfxHitStandard),
    Call(kAtD, 307, kEfxAtOpponent, MaohFlashStrikeRow),
    End(kAtD, 457, kEfxEndGlow),
};

// The three backgrounds follow each other without overlap: 11 + 136 = 147, then 177 + 54 = 231,
// then 265 + 19 = 284. The hit and the end both take the distance offset, so they stay 150 frames
// apart at any distance.
const EfxTimeline kMaohFlashTimeline = {TimelineHeader("efxMaohFlash"), kMaohFlashRows,
                                        static_cast<uint16_t>(std::size(kMaohFlashRows))};

}  // namespace

const EfxStarterRow kMaohFlashStarter = {&kMaohFlashTimeline, 1, 1, 0, 0};

// --- "efxDarkGrado" -----------------------------------------------------------

// Value 2 is never shown.
const EfxFrame kDarkGradoBg01Frames[] = {
    {0, 24}, {1, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}, {7, 4}, {8, 4}, {9, 4}, {10, 4}, {EFX_FRAME_END, 0},
};
// Eleven entries for values 0 to 10. The entry for the unused value 2 has to stay, or values 3 to
// 10 would each pick the next picture.
const uint32_t kDarkGradoBg01Maps[] = {
    0x088E6D1C, 0x088E6EC4, 0x088E7038, 0x088E71AC, 0x088E72F4, 0x088E7400,
    0x088E74E0, 0x088E75B8, 0x088E767C, 0x088E7738, 0x088E77DC,
};
static_assert(std::size(kDarkGradoBg01Maps) == kDarkGradoBg01Values);
const uint32_t kDarkGradoBg01Gfx[] = {
    0x088E34E4, 0x088E3AF4, 0x088E41C4, 0x088E4894, 0x088E4EFC, 0x088E54C0,
    0x088E59B0, 0x088E5D90, 0x088E6170, 0x088E6550, 0x088E6928,
};
static_assert(std::size(kDarkGradoBg01Gfx) == kDarkGradoBg01Values);

// Rows: the entry shown (1-4); columns: its countdown 0-3.
const InterruptHandler kDarkGradoStretchHooks[4][4] = {
    {StretchBg1Hook<8>, StretchBg1Hook<10>, StretchBg1HookFlat, StretchBg1Hook<7>},
    {StretchBg1Hook<6>, StretchBg1Hook<8>, StretchBg1HookFlat, StretchBg1Hook<6>},
    {StretchBg1Hook<4>, StretchBg1Hook<5>, StretchBg1HookFlat, StretchBg1Hook<4>},
    {StretchBg1Hook<2>, StretchBg1Hook<3>, StretchBg1HookFlat, StretchBg1Hook<3>},
};

// Thirteen values of 6 frames, 78 in all, run up to the stop entry; values 13 to 15 after it take
// 18 more. The stop is a control entry with no length, not a picture.
const EfxFrame kDarkGradoBg02Frames[] = {
    {0, 6},  {1, 6},
    {2, 6},  {3, 6},
    {4, 6},  {5, 6},
    {6, 6},  {7, 6},
    {8, 6},  {9, 6},
    {10, 6}, {11, 6},
    {12, 6}, {kEfxFrameStopA, 0},
    {13, 6}, {14, 6},
    {15, 6}, {EFX_FRAME_END, 0},
};
const uint32_t kDarkGradoBg02Maps[] = {
    0x088F309C, 0x088F3154, 0x088F3218, 0x088F32F0, 0x088F33DC, 0x088F34E0, 0x088F35FC, 0x088F3738,
    0x088F3890, 0x088F3A04, 0x088F3B9C, 0x088F3D58, 0x088F3F20, 0x088F4110, 0x088F430C, 0x088F4524,
};
static_assert(std::size(kDarkGradoBg02Maps) == kDarkGradoBg02Values);
const uint32_t kDarkGradoBg02Gfx[] = {
    0x088E787C, 0x088E7CE4, 0x088E81E8, 0x088E87A0, 0x088E8E10, 0x088E956C, 0x088E9DCC, 0x088EA760,
    0x088EB204, 0x088EBDB4, 0x088ECAD4, 0x088ED8DC, 0x088EE844, 0x088EF890, 0x088F09BC, 0x088F1BE8,
};
static_assert(std::size(kDarkGradoBg02Gfx) == kDarkGradoBg02Values);
// One picture held for 96 frames, as long as both parts of the table above together (78 + 18).
const EfxFrame kDarkGradoBg02DriftFrames[] = {{0, 96}, {EFX_FRAME_END, 0}};
const uint32_t kDarkGradoBg02DriftMaps[] = {0x088F5910};
const uint32_t kDarkGradoBg02DriftGfx[] = {0x088F4740};

// Seven paths of twenty points. Each starts more than 50 units away from (0, 0) and curves in to
// end within 22 of it, as the first goes from (-65, -93) to (15, 14). Both sizes are fixed by
// constants, so a path with a point left out would still compile and end in a zero point; count
// the points after an edit.
const EfxPoint kDarkGradoPiecePaths[kDarkGradoPaths][kDarkGradoPathPoints] = {
    {{-65, -93}, {-50, -92}, {-38, -90}, {-25, -86}, {-15, -83}, {-5, -77}, {2, -72},
     {9, -66},   {14, -60},  {19, -53},  {24, -45},  {28, -37},  {29, -28}, {30, -19},
     {30, -10},  {29, -3},   {27, 3},    {23, 8},    {19, 11},   {15, 14}},
    {{28, 53},  {13, 51},  {1, 48},    {-13, 44},  {-24, 36},  {-33, 25},  {-39, 16},
     {-43, 5},  {-44, -4}, {-43, -13}, {-39, -20}, {-31, -25}, {-23, -25}, {-14, -24},
     {-7, -23}, {-1, -20}, {6, -15},   {10, -10},  {12, -4},   {13, 1}},
    {{150, 18}, {133, 29}, {118, 35}, {102, 39}, {89, 41},  {78, 42},  {68, 42},
     {59, 42},  {48, 40},  {37, 37},  {26, 33},  {18, 29},  {11, 24},  {5, 19},
     {0, 15},   {-5, 11},  {-9, 5},   {-12, -1}, {-14, -9}, {-15, -16}},
    {{-91, -5},  {-86, -17}, {-80, -28}, {-75, -38}, {-68, -47}, {-59, -55}, {-48, -58},
     {-37, -59}, {-26, -58}, {-17, -56}, {-8, -52},  {-1, -48},  {6, -43},   {11, -37},
     {14, -29},  {16, -23},  {17, -16},  {17, -10},  {16, -3},   {14, 3}},
    {{25, 55},   {15, 53},   {5, 50},    {-5, 46},  {-15, 40},  {-23, 35},  {-30, 28},
     {-36, 19},  {-40, 10},  {-43, 1},   {-44, -8}, {-44, -16}, {-42, -24}, {-35, -29},
     {-28, -30}, {-21, -30}, {-15, -29}, {-9, -26}, {-4, -23},  {1, -18}},
    {{145, -73}, {146, -46}, {143, -22}, {130, 2}, {112, 17}, {97, 24},  {82, 29},
     {68, 32},   {54, 35},   {43, 34},   {32, 32}, {22, 30},  {12, 28},  {4, 25},
     {-3, 21},   {-9, 16},   {-14, 10},  {-17, 2}, {-18, -5}, {-18, -11}},
    {{14, -82}, {28, -78}, {38, -71}, {46, -62}, {52, -52}, {55, -42}, {57, -32},
     {57, -23}, {56, -13}, {53, -5},  {50, 2},   {45, 7},   {39, 12},  {34, 15},
     {28, 18},  {22, 19},  {17, 19},  {12, 18},  {6, 17},   {0, 14}},
};
const uint32_t kDarkGradoPieceScriptRom[] = {0x088E2D48, 0x088E2E68, 0x088E2D60, 0x088E2E80};
static_assert(std::size(kDarkGradoPieceScriptRom) == kDarkGradoPieceScripts);

// The shifts repeat every three entries while the speeds come in another order, so no two of the
// six entries are the same.
const DarkGradoShiftSpeed kDarkGradoPieceACycle[] = {
    {-64, 2688}, {-128, 1920}, {0, 2304}, {-64, 2304}, {-128, 2688}, {0, 1920},
};
static_assert(std::size(kDarkGradoPieceACycle) == kDarkGradoPieceCycle);
// The speeds are exactly half of those at the same place in the A cycle, 1344 for 2688 and so on,
// while the shifts have values of their own.
const DarkGradoShiftSpeed kDarkGradoPieceBCycle[] = {
    {-24, 1344}, {-56, 960}, {-88, 1152}, {-24, 1152}, {-56, 1344}, {-88, 960},
};
static_assert(std::size(kDarkGradoPieceBCycle) == kDarkGradoPieceCycle);

namespace {

using namespace efx_rows;

// The middle of the console's 240-pixel screen. Both sounds of the effect are placed there and not
// at a fighter.
constexpr int16_t kDarkGradoCentreX = 120;
constexpr int16_t kDarkGradoSoundCurve = 1;

// No turn mark: the effect leaves it to the opponent's own round.
constexpr EfxTimelineRow kDarkGradoRows[] = {
    Pan(kAt, 1),
    Call(kAtD, 2, kEfxAtCaster, DarkGradoMapFadeRow),
    Call(kAtD, 34, kEfxAtOpponent, DarkGradoBg01Row),
    Call(kAtD, 34, kEfxAtCaster, SoundAtRow, 940, kDarkGradoCentreX, kDarkGradoSoundCurve),
    Call(kAtD, 96, kEfxAtOpponent, DarkGradoBg02Row),
    Call(kAtD, 206, kEfxAtOpponent, DarkGradoObj02Row),
    Call(kAtD, 302, kEfxAtOpponent, DarkGradoStrikeRow),
    Hit(kAtD, 302, kEfxHitStandard),
    MissBranch(kAtD, 302),
    HitSound(kAtD, 302),
    Call(kAtD, 308, kEfxAtCaster, DarkGradoMissEndRow),
    Call(kAtD, 312, kEfxAtCaster, DarkGradoQuakeRow, 15, 9),
    Call(kAtD, 312, kEfxAtOpponent, DarkGradoGespenstRow),
    Call(kAtD, 312, kEfxAtCaster, SoundAtRow, 941, kDarkGradoCentreX, kDarkGradoSoundCurve),
    Call(kAtD, 328, kEfxAtCaster, DarkGradoQuakeRow, 15, 8),
    End(kAtD, 353, kEfxEndGlow),
};

// The first background's 60 frames, counted from its call at 34, reach 94, two before the second
// is called at 96. The End row comes 51 frames after the hit at 302, so whatever the strike starts
// has that long to finish.
const EfxTimeline kDarkGradoTimeline = {TimelineHeader("efxDarkGrado"), kDarkGradoRows,
                                        static_cast<uint16_t>(std::size(kDarkGradoRows))};

}  // namespace

// {timeline, glow, miss flag, variant, variant number}: the glow starts on
// the hit frame.
const EfxStarterRow kDarkGradoStarter = {&kDarkGradoTimeline, 0, 1, 0, 0};

// Each row gives a name, a table, its length in frames and its number of entries. The entry counts
// follow the arrays, but the lengths are typed by hand and must change with any duration. For
// example, efxIvaldiBG2 is 2 + 20 + 2 + 10 + 2 + 5 + 2 = 43. For efxDarkGradoBG02 the length
// covers only the part before the stop entry: 78, not 96.
const EfxFrameTableCheck kBossAFrameTableChecks[] = {
    {"efxIvaldiBG1", kIvaldiBg1Frames, 24, static_cast<int32_t>(std::size(kIvaldiBg1Frames))},
    {"efxIvaldiBG2", kIvaldiBg2Frames, 43, static_cast<int32_t>(std::size(kIvaldiBg2Frames))},
    {"efxIvaldiBG3", kIvaldiBg3Frames, 95, static_cast<int32_t>(std::size(kIvaldiBg3Frames))},
    {"efxMaohFlashBG1", kMaohFlashBg1Frames, 136, static_cast<int32_t>(std::size(kMaohFlashBg1Frames))},
    {"efxMaohFlashBG2", kMaohFlashBg2Frames, 124, static_cast<int32_t>(std::size(kMaohFlashBg2Frames))},
    {"efxMaohFlashBG3", kMaohFlashBg3Frames, 54, static_cast<int32_t>(std::size(kMaohFlashBg3Frames))},
    {"efxMaohFlashBG4", kMaohFlashBg4Frames, 19, static_cast<int32_t>(std::size(kMaohFlashBg4Frames))},
    {"efxMaohFlashBGCOL", kMaohFlashBgColFrames, 61, static_cast<int32_t>(std::size(kMaohFlashBgColFrames))},
    {"efxIvaldiBG4", kIvaldiBg4Frames, 120, static_cast<int32_t>(std::size(kIvaldiBg4Frames))},
    {"efxDarkGradoBG01", kDarkGradoBg01Frames, 60, static_cast<int32_t>(std::size(kDarkGradoBg01Frames))},
    {"efxDarkGradoBG02", kDarkGradoBg02Frames, 78, static_cast<int32_t>(std::size(kDarkGradoBg02Frames))},
    {"efxDarkGradoBG02 drift", kDarkGradoBg02DriftFrames, 96,
     static_cast<int32_t>(std::size(kDarkGradoBg02DriftFrames))},
};
// The array has no written size, so a row added for a new frame table also needs the count
// constant raised.
static_assert(std::size(kBossAFrameTableChecks) == kBossAFrameTableCheckCount);
