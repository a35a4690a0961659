#include "data/spell_effects_tomes.h"

#include <iterator>

#include "battleanim/effects/tome_effects.h"
#include "data/efx_address_lists.h"
#include "data/hit_spark_tables.h"
#include "data/spell_effect_starters.h"

namespace {

constexpr uint16_t kBgGfxBytes = 8192;
constexpr uint16_t kObjGfxBytes = 4096;

constexpr EfxLayerHeader Header(const char* name, EfxLayerKind kind, uint8_t tag = 0) {
  return {EfxLayerScript(name), kind, kSpellEffectTree, tag, 0};
}

// --- "efxThunder" ------------------------------------------------------------

constexpr EfxFrame kThunderBgFrames[] = {
    {0, 4},
    {1, 40},
    {EFX_FRAME_END, 0},
};
constexpr uint32_t kThunderBgMaps[] = {0x08833EA0, 0x08833F6C};
constexpr EfxFrame kThunderBgColFrames[] = {
    {0, 4},
    {1, 4},
    {2, 2},
    {3, 2},
    {4, 20},
    {5, 2},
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

// --- "efxLightning" ----------------------------------------------------------

constexpr EfxFrame kLightningBgFrames[] = {
    {25, 2}, {26, 2},
    {27, 2}, {28, 2},
    {29, 2}, {30, 2},
    {31, 2}, {32, 2},
    {16, 1}, {17, 1},
    {18, 1}, {19, 1},
    {20, 1}, {21, 1},
    {22, 1}, {23, 1},
    {24, 1}, {0, 7},
    {1, 1},  {2, 1},
    {3, 1},  {4, 1},
    {5, 1},  {6, 1},
    {7, 1},  {8, 1},
    {9, 1},  {10, 1},
    {11, 1}, {12, 1},
    {13, 1}, {14, 1},
    {15, 1}, {EFX_FRAME_END, 0},
};
constexpr uint32_t kLightningBgGfx[] = {
    0x0885B3B8, 0x0885B3B8, 0x0885B3B8, 0x0885BC80, 0x0885BC80, 0x0885BC80, 0x0885C3D0,
    0x0885C3D0, 0x0885C3D0, 0x0885C3D0, 0x0885CD94, 0x0885CD94, 0x0885CD94, 0x0885D8E8,
    0x0885D8E8, 0x0885D8E8, 0x0885E3F0, 0x0885E3F0, 0x0885E3F0, 0x0885E3F0, 0x0885E3F0,
    0x0885E3F0, 0x0885E3F0, 0x0885E3F0, 0x0885E3F0, 0x0885E708, 0x0885E708, 0x0885E708,
    0x0885F3B8, 0x0885F3B8, 0x0885F3B8, 0x0885F3B8, 0x0885F3B8,
};
constexpr uint32_t kLightningBgPalettes[] = {
    0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8,
    0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8,
    0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8,
    0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDF8, 0x0885FDF8, 0x0885FDF8,
    0x0885FDF8, 0x0885FDF8, 0x0885FDF8, 0x0885FDF8, 0x0885FDF8,
};
static_assert(std::size(kLightningBgGfx) == kLightningBgMapCount &&
              std::size(kLightningBgPalettes) == kLightningBgMapCount);

// --- "efxPurge" --------------------------------------------------------------

constexpr EfxFrame kPurgeBgFrames[] = {
    {0, 1},  {1, 1},
    {2, 1},  {3, 1},
    {4, 1},  {5, 1},
    {6, 1},  {7, 1},
    {8, 1},  {9, 1},
    {10, 1}, {11, 1},
    {12, 1}, {13, 1},
    {14, 1}, {15, 5},
    {16, 1}, {17, 1},
    {18, 1}, {19, 1},
    {20, 1}, {21, 1},
    {22, 1}, {23, 1},
    {24, 1}, {25, 1},
    {26, 1}, {27, 1},
    {28, 1}, {29, 1},
    {30, 1}, {31, 5},
    {32, 1}, {33, 1},
    {34, 1}, {35, 1},
    {36, 1}, {37, 1},
    {38, 1}, {39, 1},
    {40, 1}, {41, 1},
    {42, 1}, {43, 1},
    {44, 1}, {45, 1},
    {46, 1}, {47, 5},
    {48, 1}, {49, 1},
    {50, 1}, {51, 1},
    {52, 1}, {53, 1},
    {54, 1}, {55, 1},
    {56, 1}, {57, 1},
    {48, 1}, {49, 1},
    {50, 1}, {51, 1},
    {52, 1}, {53, 1},
    {54, 1}, {55, 1},
    {56, 1}, {57, 1},
    {48, 1}, {49, 1},
    {50, 1}, {51, 1},
    {52, 1}, {53, 1},
    {54, 1}, {55, 1},
    {56, 1}, {57, 4},
    {63, 2}, {64, 2},
    {65, 2}, {66, 2},
    {67, 2}, {68, 2},
    {69, 2}, {70, 2},
    {71, 2}, {72, 2},
    {73, 2}, {74, 2},
    {75, 2}, {76, 2},
    {77, 2}, {EFX_FRAME_END, 0},
};
constexpr uint32_t kPurgeBgPalettes[] = {
    0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8,
    0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8,
    0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8,
    0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8,
    0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8,
    0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8,
    0x088A8394, 0x088A8394, 0x088A8394, 0x088A8394, 0x088A8394, 0x088A8394, 0x088A8394, 0x088A8394,
    0x088A8394, 0x088A8394, 0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x088A83B4,
    0x088A83B4, 0x088A83B4, 0x088A83B4, 0x088A83B4, 0x088A83B4, 0x088A83B4, 0x088A83B4, 0x088A83B4,
    0x088A83B4, 0x088A83B4, 0x088A83B4, 0x088A83B4, 0x088A83B4, 0x088A83B4,
};
static_assert(std::size(kPurgeBgPalettes) == kPurgeBgMapCount);

// --- "efxDevine" -------------------------------------------------------------

constexpr EfxFrame kDevineBgFrames[] = {
    {0, 2},  {1, 2},  {2, 2},  {3, 2},  {4, 2},  {5, 2},  {7, 1},
    {5, 1},  {7, 1},  {5, 1},  {7, 1},  {5, 1},  {7, 1},  {6, 2},
    {7, 2},  {8, 2},  {9, 2},  {10, 2}, {11, 2}, {12, 2}, {13, 2},
    {14, 2}, {15, 2}, {16, 2}, {17, 2}, {18, 2}, {19, 2}, {EFX_FRAME_END, 0},
};
constexpr EfxFrame kDevineBg2Frames[] = {
    {0, 1},
    {1, 1},
    {2, 1},
    {EFX_FRAME_END, 0},
};
constexpr uint32_t kDevineBg2Maps[] = {0x08886224, 0x088862C0, 0x0888635C};
constexpr EfxFrame kDevineBg3Frames[] = {
    {0, 2},  {1, 2},
    {2, 2},  {3, 2},
    {4, 2},  {5, 2},
    {6, 2},  {7, 2},
    {8, 2},  {9, 2},
    {10, 2}, {11, 2},
    {12, 2}, {13, 2},
    {14, 2}, {15, 2},
    {16, 2}, {17, 2},
    {18, 2}, {19, 2},
    {20, 2}, {EFX_FRAME_END, 0},
};

// --- "efxAlacalibur" ---------------------------------------------------------

constexpr EfxFrame kAlacaliburBgFrames[] = {
    {0, 2},
    {1, 9},
    {EFX_FRAME_END, 0},
};
constexpr uint32_t kAlacaliburBgMaps[] = {0x08863610, 0x08863798};
constexpr EfxFrame kAlacaliburBgColFrames[] = {
    {2, 1}, {3, 1}, {4, 1}, {5, 1}, {0, 5}, {1, 2}, {EFX_FRAME_END, 0},
};

// --- "efxStone" --------------------------------------------------------------

constexpr EfxFrame kStoneBgFrames[] = {
    {0, 4},  {1, 4},  {2, 4},  {3, 4},  {4, 4},  {5, 4},  {6, 4},  {7, 4},  {8, 4},  {9, 4},
    {10, 4}, {11, 4}, {12, 4}, {13, 4}, {14, 4}, {15, 4}, {16, 4}, {17, 4}, {18, 4}, {EFX_FRAME_END, 0},
};
// Values 17 and 18 load palettes of their own.
constexpr uint32_t kStoneBgPalettes[] = {
    0x08907F30, 0x08907F30, 0x08907F30, 0x08907F30, 0x08907F30, 0x08907F30, 0x08907F30,
    0x08907F30, 0x08907F30, 0x08907F30, 0x08907F30, 0x08907F30, 0x08907F30, 0x08907F30,
    0x08907F30, 0x08907F30, 0x08907F30, 0x08907F50, 0x08907F70,
};
static_assert(std::size(kStoneBgPalettes) == kStoneBgMapCount);

}  // namespace

// --- Layers ---------------------------------------------------------------------

const EfxBgLayer kThunderBgLayer = {
    .header = Header("efxThunderBG", kEfxLayerBg),
    .frames = kThunderBgFrames,
    .nearMaps = kThunderBgMaps,
    .gfx = 0x088333E4,
    .gfxSize = 4288,
    .copy = kEfxMapCompressed,
    .scroll = kEfxScrollSide,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
};

const EfxBgColLayer kThunderBgColLayer = {
    .header = Header("efxThunderBGCOL", kEfxLayerBgCol, kSpellPaletteLayerTag),
    .frames = kThunderBgColFrames,
    .strip = 0x08833CA0,
    .transform = kEfxColorsAsStored,
};

const EfxObjLayer kThunderObjLayer = {
    .header = Header("efxThunderOBJ", kEfxLayerObj),
    .scripts = {0x08835B74, 0x08835048, 0x08835B74, 0x08835048},
    .palette = 0x08834564,
    .gfx = 0x088340CC,
    .gfxSize = kObjGfxBytes,
    .lifetime = 51,
};

const EfxBgLayer kLightningBgLayer = {
    .header = Header("efxLightningBG", kEfxLayerBg),
    .frames = kLightningBgFrames,
    .nearMaps = gLightningBgMaps,
    .frameGfx = kLightningBgGfx,
    .framePalettes = kLightningBgPalettes,
    .copy = kEfxMapCompressed,
    .scroll = kEfxScrollSide,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
};

const EfxBgLayer kPurgeBgLayer = {
    .header = Header("efxPurgeBG", kEfxLayerBg),
    .frames = kPurgeBgFrames,
    .nearMaps = gPurgeBgMaps,
    .frameGfx = gPurgeBgGfx,
    .framePalettes = kPurgeBgPalettes,
    .copy = kEfxMapCompressed,
    .scroll = kEfxScrollSide,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
};

// Its script sleeps 69 frames; the emitter puts it at its screen position.
const EfxObjLayer kPurgeParticleLayer = {
    .header = Header("efxPurgeOBJ", kEfxLayerObj),
    .scripts = {0x088AFBB0, 0x088AFBB0, 0x088AFBB0, 0x088AFBB0},
    .palette = 0x088AF8D8,
    .gfx = 0x088AF614,
    .gfxSize = kObjGfxBytes,
    .lifetime = 69,
};

// The first layer scrolls the other way from the later two.
const EfxBgLayer kDevineBgLayer = {
    .header = Header("efxDevineBG", kEfxLayerBg),
    .frames = kDevineBgFrames,
    .nearMaps = gDevineBgMaps,
    .gfx = 0x08881C18,
    .gfxSize = kBgGfxBytes,
    .palette = 0x088823A8,
    .copy = kEfxMapCompressed,
    .scroll = kEfxScrollOtherSide,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
};

const EfxBgLayer kDevineBg2Layer = {
    .header = Header("efxDevineBG", kEfxLayerBg),
    .frames = kDevineBg2Frames,
    .nearMaps = kDevineBg2Maps,
    .gfx = 0x08881C18,
    .gfxSize = kBgGfxBytes,
    .palette = 0x088823A8,
    .copy = kEfxMapCompressed,
    .scroll = kEfxScrollSide,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
};

const EfxBgLayer kDevineBg3Layer = {
    .header = Header("efxDevineBG", kEfxLayerBg),
    .frames = kDevineBg3Frames,
    .nearMaps = gDevineBg3Maps,
    .frameGfx = gDevineBg3Gfx,
    .palette = 0x08882388,
    .copy = kEfxMapCompressed,
    .scroll = kEfxScrollSide,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
};

// Six pixels behind the caster.
const EfxObjLayer kDevineObjLayer = {
    .header = Header("efxDevineOBJ", kEfxLayerObj),
    .scripts = {0x08886B34, 0x08886B34, 0x08886B34, 0x08886B34},
    .palette = 0x08886568,
    .gfx = 0x088863FC,
    .gfxSize = kObjGfxBytes,
    .dx = 6,
    .lifetime = 44,
};

// 72 pixels in front of the caster; the sprite outlives the layer.
const EfxObjLayer kAlacaliburObjLayer = {
    .header = Header("efxAlacaliburOBJ", kEfxLayerObj),
    .scripts = {0x08866DFC, 0x088656B8, 0x08866EB0, 0x0886576C},
    .palette = 0x088640C0,
    .gfx = 0x08863AFC,
    .gfxSize = kObjGfxBytes,
    .dx = -72,
    .lifetime = 96,
    .keepSprite = 1,
};

const EfxBgLayer kAlacaliburBgLayer = {
    .header = Header("efxAlacaliburBG", kEfxLayerBg),
    .frames = kAlacaliburBgFrames,
    .nearMaps = kAlacaliburBgMaps,
    .gfx = 0x08861F84,
    .gfxSize = kBgGfxBytes,
    .copy = kEfxMapSized,
    .width = 32,
    .height = 20,
    .scroll = kEfxScrollSideAlways,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
};

const EfxBgColLayer kAlacaliburBgColLayer = {
    .header = Header("efxAlacaliburBGCOL", kEfxLayerBgCol, kSpellPaletteLayerTag),
    .frames = kAlacaliburBgColFrames,
    .strip = 0x08863550,
    .transform = kEfxColorsAsStored,
    .loadFirst = 1,
};

// Twelve pixels below the opponent, in front of it.
const EfxObjLayer kStoneObjLayer = {
    .header = Header("efxStoneOBJ", kEfxLayerObj),
    .scripts = {0x088FE080, 0x088FE080, 0x088FE080, 0x088FE080},
    .palette = 0x088FDD90,
    .gfx = 0x088FD884,
    .gfxSize = kObjGfxBytes,
    .dy = 12,
    .lifetime = 200,
    .priority = 20,
};

const EfxBgLayer kStoneBgLayer = {
    .header = Header("efxStoneBG", kEfxLayerBg),
    .frames = kStoneBgFrames,
    .nearMaps = gStoneBgMaps,
    .frameGfx = gStoneBgGfx,
    .framePalettes = kStoneBgPalettes,
    .palette = 0x08907F30,
    .copy = kEfxMapCompressed,
    .scroll = kEfxScrollSide,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
};

// --- Timelines -----------------------------------------------------------------

namespace {

constexpr EfxTimelineRow Fixed(uint16_t frame, EfxAction action, EfxTarget at,
                               const EfxLayerHeader* layer = nullptr, int16_t a0 = 0, int16_t a1 = 0,
                               int16_t a2 = 0, int16_t a3 = 0, int16_t a4 = 0) {
  return {frame, frame, kEfxFrameFixed, action, at, 0, layer, {a0, a1, a2, a3, a4, 0}, nullptr};
}
constexpr EfxTimelineRow PlusD(uint16_t frame, EfxAction action, EfxTarget at,
                               const EfxLayerHeader* layer = nullptr, int16_t a0 = 0, int16_t a1 = 0,
                               int16_t a2 = 0, int16_t a3 = 0, int16_t a4 = 0) {
  return {frame, frame, kEfxFramePlusD, action, at, 0, layer, {a0, a1, a2, a3, a4, 0}, nullptr};
}
constexpr EfxTimelineRow Call(EfxDistanceRule rule, uint16_t frame,
                              void (*call)(Proc*, const EfxTimelineRow&), int16_t a0 = 0) {
  return {frame, frame, rule, kEfxActCall, kEfxAtCaster, 0, nullptr, {a0, 0, 0, 0, 0, 0}, call};
}
constexpr EfxTimelineRow Pan() { return Fixed(1, kEfxActPan, kEfxAtCaster, nullptr, -1); }
constexpr EfxTimelineRow Flash(EfxDistanceRule rule, uint16_t frame, EfxTarget at, int16_t frames) {
  return {frame,  frame, rule, kEfxActFlash, at, 0, &kFlashBgWhiteLayer.header, {frames, 0, 0, 0, 0, 0},
          nullptr};
}
constexpr EfxTimelineRow End(EfxDistanceRule rule, uint16_t frame) {
  return {frame, frame, rule, kEfxActEnd, kEfxAtCaster, 0, nullptr, {kEfxEndGlow, 0, 0, 0, 0, 0}, nullptr};
}
constexpr EfxTimelineRow kThunderRows[] = {
    Pan(),
    PlusD(1, kEfxActLayer, kEfxAtOpponent, &kThunderBgLayer.header),
    PlusD(1, kEfxActLayer, kEfxAtOpponent, &kThunderBgColLayer.header),
    PlusD(1, kEfxActLayer, kEfxAtOpponent, &kThunderObjLayer.header),
    PlusD(4, kEfxActHit, kEfxAtOpponent, nullptr, kEfxHitStandard),
    PlusD(4, kEfxActSound, kEfxAtOpponent, nullptr, 245),  // a miss plays it too
    PlusD(4, kEfxActMissBranch, kEfxAtOpponent),
    PlusD(4, kEfxActHitSound, kEfxAtOpponent),
    End(kEfxFramePlusD, 96),
};

constexpr EfxTimelineRow kLightningRows[] = {
    Pan(),
    PlusD(1, kEfxActSound, kEfxAtOpponent, nullptr, 288),
    PlusD(1, kEfxActLayer, kEfxAtOpponent, &kLightningBgLayer.header),
    PlusD(26, kEfxActSound, kEfxAtOpponent, nullptr, 289),
    Flash(kEfxFramePlusD, 26, kEfxAtCaster, 4),
    PlusD(26, kEfxActHit, kEfxAtOpponent, nullptr, kEfxHitStandard),
    PlusD(26, kEfxActMissBranch, kEfxAtOpponent),
    PlusD(26, kEfxActHitSound, kEfxAtOpponent),
    End(kEfxFramePlusD, 48),
};

constexpr EfxTimelineRow kPurgeRows[] = {
    Pan(),
    Flash(kEfxFramePlusD, 1, kEfxAtOpponent, 4),
    PlusD(1, kEfxActLayer, kEfxAtOpponent, &kPurgeBgLayer.header),
    Call(kEfxFramePlusD, 1, PurgeEmitterRow),
    Call(kEfxFramePlusD, 1, PurgeSoundRow, 48),
    Flash(kEfxFramePlusD, 21, kEfxAtOpponent, 4),
    Call(kEfxFramePlusD, 21, PurgeSoundRow, 160),
    Flash(kEfxFramePlusD, 41, kEfxAtOpponent, 4),
    Call(kEfxFramePlusD, 41, PurgeSoundRow, 112),
    Flash(kEfxFramePlusD, 61, kEfxAtOpponent, 4),
    PlusD(61, kEfxActAlpha, kEfxAtOpponent, nullptr, 3, 10, 0, 16, 0),
    PlusD(61, kEfxActSound, kEfxAtOpponent, nullptr, 256),
    Flash(kEfxFramePlusD, 94, kEfxAtOpponent, 4),
    PlusD(94, kEfxActHit, kEfxAtOpponent, nullptr, kEfxHitStandard),
    PlusD(94, kEfxActSound, kEfxAtOpponent, nullptr, 257),
    PlusD(94, kEfxActMissBranch, kEfxAtOpponent),
    PlusD(94, kEfxActHitSound, kEfxAtOpponent),
    PlusD(105, kEfxActAlpha, kEfxAtOpponent, nullptr, 0, 20, 8, 0, 0),
    End(kEfxFramePlusD, 113),
};

constexpr EfxTimelineRow kDevineRows[] = {
    Fixed(1, kEfxActSound, kEfxAtCaster, nullptr, 295),
    Fixed(1, kEfxActLayer, kEfxAtOpponent, &kDevineBgLayer.header),
    Fixed(1, kEfxActLayer, kEfxAtCaster, &kDevineObjLayer.header),
    Fixed(20, kEfxActSound, kEfxAtCaster, nullptr, 296),
    Fixed(50, kEfxActPan, kEfxAtCaster, nullptr, -1),
    PlusD(70, kEfxActLayer, kEfxAtOpponent, &kDevineBg2Layer.header),
    PlusD(70, kEfxActSound, kEfxAtOpponent, nullptr, 297),
    Flash(kEfxFramePlusD, 73, kEfxAtCaster, 10),
    PlusD(75, kEfxActLayer, kEfxAtOpponent, &kDevineBg3Layer.header),
    PlusD(75, kEfxActHit, kEfxAtOpponent, nullptr, kEfxHitStandard),
    PlusD(75, kEfxActMissBranch, kEfxAtOpponent),
    PlusD(75, kEfxActHitSound, kEfxAtOpponent),
    End(kEfxFrameFixed, 100),  // at d = 24 one frame after the hit
};

// Alacalibur's frames are e + n: e is d, or 8 in distance mode 0.
constexpr EfxTimelineRow AtE(uint16_t frame, EfxAction action, EfxTarget at,
                             const EfxLayerHeader* layer = nullptr, int16_t a0 = 0, int16_t a1 = 0,
                             int16_t a2 = 0, int16_t a3 = 0, int16_t a4 = 0) {
  return {frame,
          static_cast<uint16_t>(frame + 8),
          kEfxFramePlusDNearColumn,
          action,
          at,
          0,
          layer,
          {a0, a1, a2, a3, a4, 0},
          nullptr};
}

constexpr EfxTimelineRow kAlacaliburRows[] = {
    Fixed(1, kEfxActLayer, kEfxAtCaster, &kAlacaliburObjLayer.header),
    Fixed(1, kEfxActSound, kEfxAtCaster, nullptr, 264),
    Pan(),
    {50,
     58,
     kEfxFramePlusDNearColumn,
     kEfxActFlash,
     kEfxAtCaster,
     0,
     &kFlashBgWhiteLayer.header,
     {6},
     nullptr},
    AtE(56, kEfxActLayer, kEfxAtOpponent, &kAlacaliburBgLayer.header),
    AtE(56, kEfxActLayer, kEfxAtOpponent, &kAlacaliburBgColLayer.header),
    AtE(56, kEfxActAlpha, kEfxAtOpponent, nullptr, 6, 5, 16, 0, 0),
    AtE(56, kEfxActSound, kEfxAtOpponent, nullptr, 265),
    AtE(58, kEfxActHit, kEfxAtOpponent, nullptr, kEfxHitStandard),
    AtE(58, kEfxActMissBranch, kEfxAtOpponent),
    AtE(58, kEfxActHitSound, kEfxAtOpponent),
    AtE(64, kEfxActEnd, kEfxAtCaster, nullptr, kEfxEndGlow),
};

// The mark and the reaction in both cases; the Stone layer, its sound and
// the colour only on a hit; no sound of the blow.
constexpr EfxTimelineRow kStoneRows[] = {
    Pan(),
    PlusD(10, kEfxActSound, kEfxAtOpponent, nullptr, 952),
    PlusD(10, kEfxActLayer, kEfxAtOpponent, &kStoneObjLayer.header),
    Call(kEfxFramePlusD, 72, StoneHitRow),
    PlusD(72, kEfxActHit, kEfxAtOpponent, nullptr, kEfxHitStandard),
    End(kEfxFramePlusD, 236),
};

constexpr EfxLayerHeader TimelineHeader(const char* name) {
  return {EfxTimelineScript(name), kEfxLayerTimeline, kSpellEffectTree, 0, 1};
}

}  // namespace

const EfxTimeline kThunderTimeline = {TimelineHeader("efxThunder"), kThunderRows,
                                      static_cast<uint16_t>(std::size(kThunderRows))};
const EfxTimeline kLightningTimeline = {TimelineHeader("efxLightning"), kLightningRows,
                                        static_cast<uint16_t>(std::size(kLightningRows))};
const EfxTimeline kPurgeTimeline = {TimelineHeader("efxPurge"), kPurgeRows,
                                    static_cast<uint16_t>(std::size(kPurgeRows))};
const EfxTimeline kDevineTimeline = {TimelineHeader("efxDevine"), kDevineRows,
                                     static_cast<uint16_t>(std::size(kDevineRows))};
const EfxTimeline kAlacaliburTimeline = {TimelineHeader("efxAlacalibur"), kAlacaliburRows,
                                         static_cast<uint16_t>(std::size(kAlacaliburRows))};
const EfxTimeline kStoneTimeline = {TimelineHeader("efxStone"), kStoneRows,
                                    static_cast<uint16_t>(std::size(kStoneRows))};

// {timeline, glow, miss flag, variant, variant number}
const EfxStarterRow kThunderStarter = {&kThunderTimeline, 1, 1, 0, 0};
const EfxStarterRow kLightningStarter = {&kLightningTimeline, 1, 1, 0, 0};
const EfxStarterRow kPurgeStarter = {&kPurgeTimeline, 1, 1, 0, 0};
const EfxStarterRow kDevineStarter = {&kDevineTimeline, 1, 1, 0, 0};
const EfxStarterRow kAlacaliburStarter = {&kAlacaliburTimeline, 1, 1, 0, 0};
const EfxStarterRow kStoneStarter = {&kStoneTimeline, 1, 1, 0, 0};

const EfxFrameTableCheck kTomeFrameTableChecks[] = {
    {"efxThunderBG", kThunderBgFrames, 44, static_cast<int32_t>(std::size(kThunderBgFrames))},
    {"efxThunderBGCOL", kThunderBgColFrames, 44, static_cast<int32_t>(std::size(kThunderBgColFrames))},
    {"efxLightningBG", kLightningBgFrames, 47, static_cast<int32_t>(std::size(kLightningBgFrames))},
    {"efxPurgeBG", kPurgeBgFrames, 123, static_cast<int32_t>(std::size(kPurgeBgFrames))},
    {"efxDevineBG", kDevineBgFrames, 47, static_cast<int32_t>(std::size(kDevineBgFrames))},
    {"efxDevineBG second", kDevineBg2Frames, 3, static_cast<int32_t>(std::size(kDevineBg2Frames))},
    {"efxDevineBG third", kDevineBg3Frames, 42, static_cast<int32_t>(std::size(kDevineBg3Frames))},
    {"efxAlacaliburBG", kAlacaliburBgFrames, 11, static_cast<int32_t>(std::size(kAlacaliburBgFrames))},
    {"efxAlacaliburBGCOL", kAlacaliburBgColFrames, 11,
     static_cast<int32_t>(std::size(kAlacaliburBgColFrames))},
    {"efxStoneBG", kStoneBgFrames, 76, static_cast<int32_t>(std::size(kStoneBgFrames))},
};
static_assert(std::size(kTomeFrameTableChecks) == kTomeFrameTableCheckCount);
