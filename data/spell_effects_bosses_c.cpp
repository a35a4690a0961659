/*
 * Describes three boss spell effects as constant data, with no code that runs them here. Each
 * effect has a starter row pointing to a timeline, whose rows name a frame, a side and an action,
 * often the start of a layer. A background layer in turn points to a frame list of {picture
 * number, duration} pairs, and the picture number indexes the layer's map and graphics arrays, and
 * its palette array where it has one. So a change to a frame list can reach two ways: its numbers
 * must stay inside those arrays, and its total length must still fit the timeline rows around it.
 * The check table at the end records the intended totals.
 */
#include "data/spell_effects_bosses_c.h"

#include <array>

#include "battleanim/effects/boss_effects_naglfar.h"
#include "battleanim/effects/tome_effects.h"
#include "battleanim/effects/weapon_effects.h"
#include "data/efx_timeline_rows.h"
#include "data/spell_bg_lists.h"
#include "data/spell_effects_weapons.h"

using namespace efx_rows;

namespace {

// Holds 256 tiles at 32 bytes each; only the breath's static background uses it. The sprite layers
// use the 4096 below, which is 128 tiles.
constexpr uint16_t kBossBgGfxBytes = 8192;
constexpr uint16_t kBossObjGfxBytes = 4096;

// Taking the rows by array reference lets the compiler deduce N, so the stored count follows when
// a row is added or removed. Only a pointer to the rows is kept, so they must have static storage.
template <size_t N>
constexpr EfxTimeline Timeline(const char* name, const EfxTimelineRow (&rows)[N]) {
  return {TimelineHeader(name), rows, static_cast<uint16_t>(N)};
}

// --- "efxDrzDrakbreath": one sprite, a quake and an alpha fade ---------------

// Near, 16 pixels toward the caster's side of the target; far, 72 and kept
// there as the target moves.
constexpr EfxObjLayer DrzDrakbreathObj(int16_t dx, uint8_t follow) {
  // The second script pair repeats the first, so the near and far sprites differ only in dx and
  // follow.
  EfxObjLayer layer = {
      .header = Header("efxDrzDrakbreathOBJ", kEfxLayerObj),
      .scripts = {kFirebreathLeftScript, kFirebreathRightScript, kFirebreathLeftScript,
                  kFirebreathRightScript},
      .palette = 0x0882008C,
      .gfx = kBreathSpriteGfx,
      .gfxSize = kBossObjGfxBytes,
      .dx = dx,
      .lifetime = 53,  // deleted when its timer passes 52
      .follow = follow,
  };
  return layer;
}
// The near and far sprites are both named for frame 1 of the timeline, and the NearOnly and
// FarOnly wrappers let just one of them start.
const EfxObjLayer kDrzDrakbreathNearObj = DrzDrakbreathObj(-16, 0);
const EfxObjLayer kDrzDrakbreathFarObj = DrzDrakbreathObj(-72, 1);

// The whitening levels of the unused colour layer (112 frames).
constexpr EfxFrame kDrzDrakbreathWhiteFrames[] = {
    {0, 2}, {1, 2},
    {2, 2}, {3, 2},
    {4, 2}, {5, 2},
    {6, 2}, {7, 2},
    {8, 2},  // 0-8
    {7, 2}, {6, 2},
    {5, 2}, {4, 2},
    {3, 2},  // 7..3
    {4, 2}, {5, 2},
    {6, 2},  // 4-6
    {5, 2}, {4, 2},
    {3, 2}, {2, 2},
    {1, 2}, {0, 2},  // 5..0
    {1, 2}, {2, 2},
    {3, 2}, {4, 2},
    {5, 2}, {6, 2},  // 1-6
    {5, 2}, {6, 2},  // 5, 6
    {4, 2}, {3, 2},
    {2, 2}, {1, 2},
    {0, 2},          // 4..0
    {1, 2}, {2, 2},  // 1, 2
    {1, 2}, {2, 2},
    {3, 2}, {4, 2},
    {5, 2}, {6, 2},
    {7, 2}, {8, 2},  // 1-8
    {7, 2}, {6, 2},
    {5, 2}, {4, 2},
    {3, 2}, {2, 2},
    {1, 2},  // 7..1
    {0, 6}, {EFX_FRAME_END, 0},
};

// These rows use kAt throughout, so they are not shifted by d as most rows of the other two
// effects are. The blow falls on frame 15 while the sprite is still showing, and the end at 130
// leaves room for its 53 frames.
constexpr EfxTimelineRow kDrzDrakbreathRows[] = {
    Pan(kAt, 1),
    MagicQuake(kAt, 1, kEfxAtCaster, 90, 10),
    NearOnly(Layer(kAt, 1, kEfxAtOpponent, &kDrzDrakbreathNearObj.header)),
    FarOnly(Layer(kAt, 1, kEfxAtOpponent, &kDrzDrakbreathFarObj.header)),
    Alpha(kAt, 1, kEfxAtOpponent, 40, 15, 16, 0),
    Sound(kAt, 1, kEfxAtOpponent, 285),
    Hit(kAt, 15, kEfxHitStandard),
    MissBranch(kAt, 15),
    HitSound(kAt, 15),
    End(kAt, 130, 0),  // its starter started no glow
};

// --- "efxEvilEye": the eye and two backgrounds of their own frames ------------

constexpr EfxFrame kEvilEyeBgFrames[] = {
    {0, 3},  {1, 3},  {2, 3},  {3, 3},  {4, 3},  {5, 3},  {6, 3},
    {7, 3},  {8, 3},  {9, 3},  {10, 3}, {11, 3}, {12, 3}, {13, 3},
    {14, 3}, {15, 3}, {16, 3}, {17, 3}, {18, 3}, {19, 3}, {EFX_FRAME_END, 0},
};
// The eye shows the first 20 frames of the shared gaze lists.
static_assert(kSpellGazeFrames >= 20);

// Picture numbers count from the start of the offset arrays below, so 0 here is gaze frame 20 and
// 5 is gaze frame 25. Six pictures of 2 steps last 12 frames.
constexpr EfxFrame kEvilEyeBg2Frames[] = {
    {0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {EFX_FRAME_END, 0},
};
// The second background shows the gaze lists' last six frames; from afar
// its maps from the third on are its own.
constexpr int kEvilEyeBg2First = 20;
// An exact match, not a minimum: 20 + 6 = 26. If the shared lists grew, six pictures from index 20
// would no longer be their last six, and the build stops here.
static_assert(kSpellGazeFrames == kEvilEyeBg2First + 6);
// Points into the shared list without copying it: picture 0 reads entry 20 and picture 5 reads
// entry 25.
const uint32_t* const kEvilEyeBg2NearMaps = kSpellGazeMaps + kEvilEyeBg2First;
// The picture number needs six maps in one array, so the two shared ones are copied in beside the
// four that differ. Picture 1 is gaze map 21 near or far; picture 2 is gaze map 22 near but the
// third entry here from afar.
const uint32_t kEvilEyeBg2FarMaps[] = {
    kSpellGazeMaps[kEvilEyeBg2First],
    kSpellGazeMaps[kEvilEyeBg2First + 1],
    0x08919B60,
    0x08919D14,
    0x08919ECC,
    0x0891A098,
};
// The frame list goes up to picture 5, so a shorter array would be read past its end.
static_assert(std::size(kEvilEyeBg2FarMaps) == 6);
// Graphics and palettes have no far variant: only the maps change with distance, so the far maps
// must suit these same tiles.
const uint32_t* const kEvilEyeBg2Gfx = kSpellGazeGfx + kEvilEyeBg2First;
const uint32_t* const kEvilEyeBg2Palettes = kSpellGazePalettes + kEvilEyeBg2First;

// Both backgrounds belong to the caster and, from afar, sit toward the
// caster: x 232 for a caster on the left, 24 on the right.
const EfxBgLayer kEvilEyeBgLayer = {
    .header = Header("efxEvilEyeBG", kEfxLayerBg),
    .frames = kEvilEyeBgFrames,
    .nearMaps = kSpellGazeMaps,
    .farMaps = nullptr,
    .frameGfx = kSpellGazeGfx,
    .framePalettes = kSpellGazePalettes,
    .copy = kEfxMapCompressed,
    .scroll = kEfxScrollSideReversed,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
};

// The fixed palette is the first of the frame palettes, gaze palette 20, so both fields agree on
// the colours of picture 0. The palette pointer has to be defined above for this to be read.
const EfxBgLayer kEvilEyeBg2Layer = {
    .header = Header("efxEvilEyeBG2", kEfxLayerBg),
    .frames = kEvilEyeBg2Frames,
    .nearMaps = kEvilEyeBg2NearMaps,
    .farMaps = kEvilEyeBg2FarMaps,
    .frameGfx = kEvilEyeBg2Gfx,
    .framePalettes = kEvilEyeBg2Palettes,
    .palette = kEvilEyeBg2Palettes[0],
    .copy = kEfxMapCompressed,
    .scroll = kEfxScrollSideReversed,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
};

// The two backgrounds do not overlap: the first starts at d + 26 and lasts 60 frames, to d + 86,
// and the second starts at d + 88. That one lasts 12 frames, to d + 100, so the blow at d + 90
// falls while it shows. Lengthening the first list by more than 2 frames would run it into the
// second.
constexpr EfxTimelineRow kEvilEyeRows[] = {
    Pan(kAt, 1),
    Sound(kAtD, 2, kEfxAtOpponent, 966),
    Layer(kAtD, 2, kEfxAtOpponent, &kEvilEyeObjLayer.header),
    Layer(kAtD, 26, kEfxAtCaster, &kEvilEyeBgLayer.header),
    Layer(kAtD, 88, kEfxAtCaster, &kEvilEyeBg2Layer.header),
    Hit(kAtD, 90, kEfxHitStandard),
    MissBranch(kAtD, 90),
    HitSound(kAtD, 90),
    End(kAtD, 116, kEfxEndGlow),
};

// --- "efxNaglfar": four backgrounds, a black-out and the rock gyre ------------

// The gyre's main rows that run only when the strike lands (variant 0).
constexpr uint8_t kNaglfarStruck = 1 << 0;
// A mask with one bit per variant, not a variant number. A struck gyre stays at variant 0, whose
// bit is 1 << 0; a missed one becomes variant 1, whose bit 1 << 1 is not in the mask, so the row
// is skipped. The assertion keeps the two apart.
static_assert(kNaglfarMissedVariant == 1);

// The sprite pairs by the target's side, left then right.
constexpr EfxObjLayer NaglfarObj2(uint32_t left, uint32_t right, int16_t lifetime) {
  // Left and right scripts are given twice, so distance does not change the picture. Pairs A and B
  // share tiles, palette and height and differ only in scripts and lifetime.
  EfxObjLayer layer = {
      .header = Header("efxNaglfarOBJ2", kEfxLayerObj),
      .scripts = {left, right, left, right},
      .palette = 0x08940360,
      .gfx = 0x0893FC10,
      .gfxSize = kBossObjGfxBytes,
      .dy = 24,
      .lifetime = lifetime,
  };
  return layer;
}
// Shown twice: at d + 26, and again at d + 314 if the strike lands. Pair B is shown at d + 55 and
// d + 70.
const EfxObjLayer kNaglfarObj2PairA = NaglfarObj2(0x089406BC, 0x08940A10, 5);
const EfxObjLayer kNaglfarObj2PairB = NaglfarObj2(0x089406C8, 0x08940A1C, 4);

// Each background holds BG1 at (0, 0) every step but the first, which
// scrolls 4 pixels a step and wraps after 240.
constexpr EfxScrollMotion kNaglfarHeldAtOrigin = {.wrapX = 1};

// One picture held for 60 steps. At 4 pixels a step that is 240 pixels, exactly one wrap of the
// layer's scroll, so a new duration or step needs the other checked.
constexpr EfxFrame kNaglfarBgFrames[] = {{0, 60}, {EFX_FRAME_END, 0}};
constexpr uint32_t kNaglfarBgMaps[] = {0x089419E4};
constexpr uint32_t kNaglfarBgGfx[] = {0x08940A28};

// The only background here whose map is copied by size, so it must give its width and height: 32
// by 20 tiles, or 256 by 160 pixels. The others use compressed maps and give none.
const EfxBgLayer kNaglfarBgLayer = {
    .header = Header("efxNaglfarBG", kEfxLayerBg),
    .frames = kNaglfarBgFrames,
    .nearMaps = kNaglfarBgMaps,
    .farMaps = nullptr,
    .frameGfx = kNaglfarBgGfx,
    .palette = 0x089419C4,
    .copy = kEfxMapSized,
    .width = 32,
    .height = 20,
    .scroll = kEfxScrollKeep,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
    .motion = {.stepDx = 4, .wrapX = 240},
};

// Fifteen pictures of 4 steps and a last one held for 26 make 60 + 26 = 86 frames. Started at d +
// 110, the list ends at d + 196, the frame on which the timeline turns the layers back on.
constexpr EfxFrame kNaglfarBg2Frames[] = {
    {0, 4},
    {1, 4},
    {2, 4},
    {3, 4},
    {4, 4},
    {5, 4},
    {6, 4},
    {7, 4},
    {8, 4},
    {9, 4},
    {10, 4},
    {11, 4},
    {12, 4},
    {13, 4},
    {14, 4},
    {15, 26},
    {EFX_FRAME_END, 0},
};
// Maps, graphics and palettes are parallel arrays: picture 7 takes entry 7 of each, so an
// insertion must be made in all three.
constexpr uint32_t kNaglfarBg2Maps[] = {
    0x089515DC, 0x08951804, 0x08951A5C, 0x08951CC8, 0x08951F20, 0x08952190, 0x089523FC, 0x08952660,
    0x089528C8, 0x08952B30, 0x08952D90, 0x08952FE4, 0x08953238, 0x08953490, 0x089536D8, 0x08953934,
};
constexpr uint32_t kNaglfarBg2Gfx[] = {
    0x08941C84, 0x089426F0, 0x089433BC, 0x089441F0, 0x089454B4, 0x089469AC, 0x08948010, 0x089493C4,
    0x0894A5CC, 0x0894B684, 0x0894C638, 0x0894D414, 0x0894E1F0, 0x0894EEB8, 0x0894FB48, 0x0895083C,
};
// The palettes lie 32 bytes apart, one bank of 16 two-byte colours for each picture.
constexpr uint32_t kNaglfarBg2Palettes[] = {
    0x089513DC, 0x089513FC, 0x0895141C, 0x0895143C, 0x0895145C, 0x0895147C, 0x0895149C, 0x089514BC,
    0x089514DC, 0x089514FC, 0x0895151C, 0x0895153C, 0x0895155C, 0x0895157C, 0x0895159C, 0x089515BC,
};
// The highest picture number in the frame list is 15, so each array needs 16 entries.
static_assert(std::size(kNaglfarBg2Maps) == 16 && std::size(kNaglfarBg2Gfx) == 16);
static_assert(std::size(kNaglfarBg2Palettes) == 16);

const EfxBgLayer kNaglfarBg2Layer = {
    .header = Header("efxNaglfarBG2", kEfxLayerBg),
    .frames = kNaglfarBg2Frames,
    .nearMaps = kNaglfarBg2Maps,
    .farMaps = nullptr,
    .frameGfx = kNaglfarBg2Gfx,
    .framePalettes = kNaglfarBg2Palettes,
    .copy = kEfxMapCompressed,
    .scroll = kEfxScrollKeep,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
    .motion = kNaglfarHeldAtOrigin,
};

// 0-3 three steps each, six times over (72 frames).
constexpr EfxFrame kNaglfarBg3Frames[] = {
    {0, 3}, {1, 3}, {2, 3}, {3, 3}, {0, 3},
    {1, 3}, {2, 3}, {3, 3}, {0, 3}, {1, 3},
    {2, 3}, {3, 3}, {0, 3}, {1, 3}, {2, 3},
    {3, 3}, {0, 3}, {1, 3}, {2, 3}, {3, 3},
    {0, 3}, {1, 3}, {2, 3}, {3, 3}, {EFX_FRAME_END, 0},
};
constexpr uint32_t kNaglfarBg3Maps[] = {0x08959E28, 0x0895A2C8, 0x0895A758, 0x0895ABF4};
constexpr uint32_t kNaglfarBg3Gfx[] = {0x08953B7C, 0x08955488, 0x08956D34, 0x0895849C};

// A single palette serves the four pictures, unlike the background before it. From d + 226 its 72
// frames end at d + 298, shortly before the strike at d + 302.
const EfxBgLayer kNaglfarBg3Layer = {
    .header = Header("efxNaglfarBG3", kEfxLayerBg),
    .frames = kNaglfarBg3Frames,
    .nearMaps = kNaglfarBg3Maps,
    .farMaps = nullptr,
    .frameGfx = kNaglfarBg3Gfx,
    .palette = 0x08959E08,
    .copy = kEfxMapCompressed,
    .scroll = kEfxScrollKeep,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
    .motion = kNaglfarHeldAtOrigin,
};

// The pictures swing up and down without doubling at the turns: 4 is followed by 3, and 0 by 1.
// Nineteen entries of 2 steps last 38 frames, from d + 302 to d + 340.
constexpr EfxFrame kNaglfarBg4Frames[] = {
    {0, 2},
    {1, 2},
    {2, 2},
    {3, 2},
    {4, 2},  // 0-4
    {3, 2},
    {2, 2},
    {1, 2},
    {0, 2},  // 3..0
    {1, 2},
    {2, 2},
    {3, 2},
    {4, 2},  // 1-4
    {3, 2},
    {2, 2},
    {1, 2},
    {0, 2},  // 3..0
    {1, 2},
    {2, 2},  // 1, 2
    {EFX_FRAME_END, 0},
};
// Five entries for pictures 0 to 4; a higher number in the frame list needs a new entry both here
// and in the graphics below.
constexpr uint32_t kNaglfarBg4Maps[] = {0x089613C8, 0x08961640, 0x089618B8, 0x08961B30, 0x08961DA8};
constexpr uint32_t kNaglfarBg4Gfx[] = {0x0895B09C, 0x0895C588, 0x0895D934, 0x0895ECE4, 0x08960000};

const EfxBgLayer kNaglfarBg4Layer = {
    .header = Header("efxNaglfarBG4", kEfxLayerBg),
    .frames = kNaglfarBg4Frames,
    .nearMaps = kNaglfarBg4Maps,
    .farMaps = nullptr,
    .frameGfx = kNaglfarBg4Gfx,
    .palette = 0x089613A8,
    .copy = kEfxMapCompressed,
    .scroll = kEfxScrollKeep,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
    .motion = kNaglfarHeldAtOrigin,
};

// Several rows are timed to meet. The first alpha row's 30 frames from d + 26 end where the second
// begins, at d + 56; the white-out's 30 from d + 166 end at d + 196; the gyre's 76 runs from d +
// 226 lead up to the strike at d + 302. Row order matters at d + 302: the miss jump stands after
// the hit but before the last background, its fade and its sound, so a miss skips those. The end
// row lies beyond the jump's target, so both outcomes reach it, a miss 12 frames sooner.
constexpr EfxTimelineRow kNaglfarRows[] = {
    Pan(kAt, 1),
    RestWin(kAtD, 26, kEfxAtOpponent, 62, 1, 62),
    Layer(kAtD, 26, kEfxAtOpponent, &kNaglfarBgLayer.header),
    Alpha(kAtD, 26, kEfxAtOpponent, 0, 30, 0, 16),
    Layer(kAtD, 26, kEfxAtOpponent, &kNaglfarObj2PairA.header),
    Sound(kAtD, 26, kEfxAtOpponent, 943),
    FlashWhite(kAtD, 50, kEfxAtOpponent, 2),
    Layer(kAtD, 55, kEfxAtOpponent, &kNaglfarObj2PairB.header),
    Alpha(kAtD, 56, kEfxAtOpponent, 0, 30, 16, 0),
    FlashWhite(kAtD, 66, kEfxAtOpponent, 2),
    Call(kAtD, 70, kEfxAtOpponent, NaglfarBlackRow),
    Layer(kAtD, 70, kEfxAtOpponent, &kNaglfarObj2PairB.header),
    RestWin(kAtD, 110, kEfxAtOpponent, 104, 1, 104),
    Layer(kAtD, 110, kEfxAtOpponent, &kNaglfarBg2Layer.header),
    Call(kAtD, 166, kEfxAtOpponent, NaglfarWhiteOutRow, 0, 30),
    Call(kAtD, 196, kEfxAtOpponent, NaglfarLayersOnRow),
    Call(kAtD, 196, kEfxAtOpponent, NaglfarWhiteInRow, 30, 0),
    MagicQuake(kAtD, 226, kEfxAtOpponent, 76, 10),
    Layer(kAtD, 226, kEfxAtOpponent, &kNaglfarBg3Layer.header),
    Call(kAtD, 226, kEfxAtOpponent, NaglfarWhiteInRow, 0, 20),
    Call(kAtD, 226, kEfxAtCaster, NaglfarRockGyreRow, kNaglfarRockGyreRuns),
    Hit(kAtD, 302, kEfxHitStandard),
    // On a miss the timer jumps to d + 314 and nothing more runs this frame.
    Call(kAtD, 302, kEfxAtCaster, NaglfarMissJumpRow),
    MissBranch(kAtD, 302),
    RestWin(kAtD, 302, kEfxAtOpponent, 66, 1, 66),
    Layer(kAtD, 302, kEfxAtOpponent, &kNaglfarBg4Layer.header),
    Alpha(kAtD, 302, kEfxAtOpponent, 14, 32, 16, 0),
    Sound(kAtD, 302, kEfxAtOpponent, 944),  // and no hit sound
    For(kNaglfarStruck, Layer(kAtD, kNaglfarMissJumpFrame, kEfxAtOpponent, &kNaglfarObj2PairA.header)),
    End(kAtD, 384, kEfxEndGlow),
};

// The starters at the end of the code take the addresses of these three, so they can stay private
// to it.
const EfxTimeline kDrzDrakbreathTimeline = Timeline("efxDrzDrakbreath", kDrzDrakbreathRows);
const EfxTimeline kEvilEyeTimeline = Timeline("efxEvilEye", kEvilEyeRows);
const EfxTimeline kNaglfarTimeline = Timeline("efxNaglfar", kNaglfarRows);

}  // namespace

// Defined outside the unnamed namespace because the header declares it. The eye's timeline above
// can already take its address through that declaration.
const EfxObjLayer kEvilEyeObjLayer = {
    .header = Header("efxEvilEyeOBJ", kEfxLayerObj),
    .scripts = {kEvilEyeObjScript, 0x08909DB0, kEvilEyeObjScript, 0x08909DB0},
    .palette = kEvilEyeObjPalette,
    .gfx = kEvilEyeObjGfx,
    .gfxSize = kBossObjGfxBytes,
    .dy = 24,
    .lifetime = 60,
    .priority = 20,
};

// Its lifetime of 112 equals the total of the whitening list used by the colour layer below, so
// the two lengths should change together.
const EfxStaticBgLayer kDrzDrakbreathBgLayer = {
    .header = Header("efxDrzDrakbreathBG", kEfxLayerStaticBg),
    .gfx = kFirebreathBgGfx,
    .gfxSize = kBossBgGfxBytes,
    .nearMap = kFirebreathBgMap,
    .farMap = kFirebreathBgMap,
    .copy = kEfxMapCompressed,
    .scroll = kEfxScrollReset,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
    .lifetime = 112,
};

// The first number of each frame entry is a whitening level here, not a picture number: the layer
// has no arrays to index, just one colour strip and the transform applied to it.
const EfxBgColLayer kDrzDrakbreathBgColLayer = {
    .header = Header("efxDrzDrakbreathBGCOL", kEfxLayerBgCol, kPaletteTag),
    .frames = kDrzDrakbreathWhiteFrames,
    .strip = 0x089663D0,
    .transform = kEfxColorsWhitened,
};

// Built with EfxHeader rather than the Header helper used by its neighbours, because it runs in
// tree 0 and is not counted.
const EfxRoutineLayer kNaglfarBlackLayer = {EfxHeader("efxNaglfarBlack", kEfxLayerRoutine, 0, 0, 1), nullptr,
                                            StepNaglfarBlack};
const EfxRoutineLayer kNaglfarRockGyreLayer = {Header("efxNaglfarOBJRockGyre", kEfxLayerRoutine), nullptr,
                                               StepNaglfarRockGyre};
const EfxRoutineLayer kNaglfarRockLayer = {Header("efxNaglfarOBJ", kEfxLayerRoutine), nullptr,
                                           StepNaglfarRock};

// Five scripts in turn, S1..S5; seven rounds of five positions.
namespace {
// Scripts are found by stride, so k = 0 gives S1 and k = 4 gives the address 32 bytes further on,
// S5. The header names six scripts, so k must stay within 0 to 5.
constexpr uint32_t RockScript(int k) { return kNaglfarRockScripts + kNaglfarRockScriptStride * k; }
constexpr uint32_t kS1 = RockScript(0), kS2 = RockScript(1), kS3 = RockScript(2), kS4 = RockScript(3),
                   kS5 = RockScript(4);
}  // namespace

// Rounds 1 and 2 are the base positions and the later ones are shifted copies. Rounds 3, 5 and 7
// move round 1 by (8, 8), (18, 18) and (12, 12); rounds 4 and 6 move round 2 by (-16, -8) and
// (-24, 0). For example (64, 128) becomes (72, 136) in round 3. After the first row the runs are 2
// apart from 5 to 71, inside the gyre's 76.
const NaglfarRockRow kNaglfarRockGyre[] = {
    {2, kS1, 64, 128},  {5, kS2, 32, 72},   {7, kS3, 72, 24},    {9, kS4, 112, 16},   {11, kS5, 144, 32},
    {13, kS1, 176, 16}, {15, kS2, 216, 64}, {17, kS3, 208, 104}, {19, kS4, 136, 120}, {21, kS5, 96, 112},
    {23, kS1, 72, 136}, {25, kS2, 40, 80},  {27, kS3, 80, 32},   {29, kS4, 120, 24},  {31, kS5, 152, 40},
    {33, kS1, 160, 8},  {35, kS2, 200, 56}, {37, kS3, 192, 96},  {39, kS4, 120, 112}, {41, kS5, 80, 104},
    {43, kS1, 82, 146}, {45, kS2, 50, 90},  {47, kS3, 90, 42},   {49, kS4, 130, 34},  {51, kS5, 162, 50},
    {53, kS1, 152, 16}, {55, kS2, 192, 64}, {57, kS3, 184, 104}, {59, kS4, 112, 120}, {61, kS5, 72, 112},
    {63, kS1, 76, 140}, {65, kS2, 44, 84},  {67, kS3, 84, 36},   {69, kS4, 124, 28},  {71, kS5, 156, 44},
};
// Leaving the bound off the definition makes the compiler count the rows, so a lost row fails here
// instead of being filled with zeros.
static_assert(std::size(kNaglfarRockGyre) == kNaglfarRockRowCount);

// The first five points of each set are rounds 1 and 2 of the gyre above. The sixth, for script
// number 5, adds no offset.
const EfxPoint kNaglfarRockSets[2][kNaglfarRockSetSize] = {
    {{64, 128}, {32, 72}, {72, 24}, {112, 16}, {144, 32}, {0, 0}},
    {{176, 16}, {216, 64}, {208, 104}, {136, 120}, {96, 112}, {0, 0}},
};

// {timeline, glow, miss flag, variant, variant number}: the breath glows not.
const EfxStarterRow kDrzDrakbreathStarter = {&kDrzDrakbreathTimeline, 0, 1, 0, 0};
// The glow flag of 1 goes with kEfxEndGlow in the timeline's end row; the breath has 0 in both
// places. Change them as a pair.
const EfxStarterRow kEvilEyeStarter = {&kEvilEyeTimeline, 1, 1, 0, 0};
// Starting at variant 0 is what lets the struck-only row at d + 314 run, since only the miss jump
// selects variant 1.
const EfxStarterRow kNaglfarStarter = {&kNaglfarTimeline, 1, 1, 0, 0};

// The third field is the sum of the durations and must be updated by hand with its list; the last
// counts entries, end marker included. The whitening list has 53 entries of 2 and one of 6, so 112
// frames, and 55 entries with the marker.
const EfxFrameTableCheck kBossCFrameTableChecks[] = {
    {"efxDrzDrakbreathBGCOL", kDrzDrakbreathWhiteFrames, 112,
     static_cast<int32_t>(std::size(kDrzDrakbreathWhiteFrames))},
    {"efxEvilEyeBG", kEvilEyeBgFrames, 60, static_cast<int32_t>(std::size(kEvilEyeBgFrames))},
    {"efxEvilEyeBG2", kEvilEyeBg2Frames, 12, static_cast<int32_t>(std::size(kEvilEyeBg2Frames))},
    {"efxNaglfarBG", kNaglfarBgFrames, 60, static_cast<int32_t>(std::size(kNaglfarBgFrames))},
    {"efxNaglfarBG2", kNaglfarBg2Frames, 86, static_cast<int32_t>(std::size(kNaglfarBg2Frames))},
    {"efxNaglfarBG3", kNaglfarBg3Frames, 72, static_cast<int32_t>(std::size(kNaglfarBg3Frames))},
    {"efxNaglfarBG4", kNaglfarBg4Frames, 38, static_cast<int32_t>(std::size(kNaglfarBg4Frames))},
};
// The header declares the table without a bound, so readers depend on the separate count, and this
// keeps the two equal.
static_assert(std::size(kBossCFrameTableChecks) == kBossCFrameTableCheckCount);
