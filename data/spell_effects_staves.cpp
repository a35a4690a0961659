/*
 * Describes the staff animations as constant tables: frame tables, the layers built on them, the
 * timeline rows that start those layers, and the starters that lead to a timeline. The four
 * healing staves share one row table and are told apart by the variant in their starter, Reserve
 * does the same with two variants, and the six status staves have a table each. Rows marked kAtD
 * count from the distance's offset d, those marked kAt do not. Frame durations, layer lifetimes
 * and row frames are tuned to one another, so a change to one means checking the others.
 */
#include "data/spell_effects_staves.h"

#include <array>

#include "battleanim/effects/staff_effects.h"
#include "battleanim/effects/weapon_effects.h"
#include "data/efx_timeline_rows.h"
#include "engine/display/shadows.h"

using namespace efx_rows;

namespace {

constexpr uint16_t kStaffBgGfxBytes = 8192;
constexpr uint16_t kStaffObjGfxBytes = 4096;
constexpr uint16_t kStaffSmallObjGfxBytes = 2048;

// Frame tables.

constexpr EfxFrame kRampUpFrames[] = {
    {0, 3},
    {1, 3},
    {2, 3},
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
    {15, 5},
    {EFX_FRAME_END, 0},
};

// The ramp-up table mirrored, values and durations alike, so it also lasts 5 + 12 * 4 + 3 * 3 = 62
// frames, the length of the background it colours.
constexpr EfxFrame kRampDownFrames[] = {
    {15, 5},
    {14, 4},
    {13, 4},
    {12, 4},
    {11, 4},
    {10, 4},
    {9, 4},
    {8, 4},
    {7, 4},
    {6, 4},
    {5, 4},
    {4, 4},
    {3, 4},
    {2, 3},
    {1, 3},
    {0, 3},
    {EFX_FRAME_END, 0},
};

// Stops at value 11 after 3 * 3 + 9 * 4 = 45 frames. The background it colours stays for 62, so
// this table is through 17 frames before that layer.
constexpr EfxFrame kShortFrames[] = {
    {0, 3},
    {1, 3},
    {2, 3},
    {3, 4},
    {4, 4},
    {5, 4},
    {6, 4},
    {7, 4},
    {8, 4},
    {9, 4},
    {10, 4},
    {11, 4},
    {EFX_FRAME_END, 0},
};

// The value picks the map: 0 here and 1 in the second table, which is how two layers with the same
// map list show different pictures.
constexpr EfxFrame kLiveBgFirstFrames[] = {
    {0, 62},
    {EFX_FRAME_END, 0},
};

constexpr EfxFrame kLiveBgSecondFrames[] = {
    {1, 62},
    {EFX_FRAME_END, 0},
};

constexpr EfxFrame kReserveBgFrames[] = {
    {0, 32}, {1, 32}, {2, 32}, {3, 32}, {EFX_FRAME_END, 0},
};

// Four passes through the values 0 to 15 at 2 frames each, 4 * 32 = 128 frames. That equals the
// four 32-frame steps of kReserveBgFrames, so each map gets one full pass of colours.
constexpr EfxFrame kReserveBgColFrames[] = {
    {0, 2},  {1, 2},  {2, 2},  {3, 2},  {4, 2},
    {5, 2},  {6, 2},  {7, 2},  {8, 2},  {9, 2},
    {10, 2}, {11, 2}, {12, 2}, {13, 2}, {14, 2},
    {15, 2}, {0, 2},  {1, 2},  {2, 2},  {3, 2},
    {4, 2},  {5, 2},  {6, 2},  {7, 2},  {8, 2},
    {9, 2},  {10, 2}, {11, 2}, {12, 2}, {13, 2},
    {14, 2}, {15, 2}, {0, 2},  {1, 2},  {2, 2},
    {3, 2},  {4, 2},  {5, 2},  {6, 2},  {7, 2},
    {8, 2},  {9, 2},  {10, 2}, {11, 2}, {12, 2},
    {13, 2}, {14, 2}, {15, 2}, {0, 2},  {1, 2},
    {2, 2},  {3, 2},  {4, 2},  {5, 2},  {6, 2},
    {7, 2},  {8, 2},  {9, 2},  {10, 2}, {11, 2},
    {12, 2}, {13, 2}, {14, 2}, {15, 2}, {EFX_FRAME_END, 0},
};

// A pass here ends at 14, not 15. Three full passes of 15 values and a fourth that stops at 9 make
// 55 entries of 4 frames, 220 in all, the same as the single entry of kReserveBg2Frames.
constexpr EfxFrame kReserveBgCol2Frames[] = {
    {0, 4},  {1, 4},  {2, 4},  {3, 4},  {4, 4},  {5, 4},  {6, 4},  {7, 4},
    {8, 4},  {9, 4},  {10, 4}, {11, 4}, {12, 4}, {13, 4}, {14, 4}, {0, 4},
    {1, 4},  {2, 4},  {3, 4},  {4, 4},  {5, 4},  {6, 4},  {7, 4},  {8, 4},
    {9, 4},  {10, 4}, {11, 4}, {12, 4}, {13, 4}, {14, 4}, {0, 4},  {1, 4},
    {2, 4},  {3, 4},  {4, 4},  {5, 4},  {6, 4},  {7, 4},  {8, 4},  {9, 4},
    {10, 4}, {11, 4}, {12, 4}, {13, 4}, {14, 4}, {0, 4},  {1, 4},  {2, 4},
    {3, 4},  {4, 4},  {5, 4},  {6, 4},  {7, 4},  {8, 4},  {9, 4},  {EFX_FRAME_END, 0},
};

// Shared by efxRestBG and efxHammarneBG. The opening takes 37 frames and value 12 is then held for
// 250, 287 in all. Started at d + 1 it lasts to d + 288, shortly before the end row at d + 300.
constexpr EfxFrame kRestBgFrames[] = {
    {0, 4}, {1, 4}, {2, 4}, {3, 4},  {4, 3},  {5, 3},    {6, 3},
    {7, 3}, {8, 3}, {9, 2}, {10, 2}, {11, 2}, {12, 250}, {EFX_FRAME_END, 0},
};

constexpr EfxFrame kSilenceBgFrames[] = {
    {0, 2},
    {1, 1},
    {2, 1},
    {3, 1},
    {4, 1},
    {5, 1},
    {6, 4},
    {7, 1},
    {8, 5},
    {9, 2},
    {10, 2},
    {11, 2},
    {12, 2},
    {13, 2},
    {14, 2},
    {15, 1},
    {16, 5},
    {17, 50},
    {EFX_FRAME_END, 0},
};

// Sixteen values of 4 frames each, played four times: 4 * 64 = 256. Each value from 0 to 15 needs
// its entry in kSleepMaps.
constexpr EfxFrame kSleepBgFrames[] = {
    {0, 4},  {1, 4},  {2, 4},  {3, 4},  {4, 4},
    {5, 4},  {6, 4},  {7, 4},  {8, 4},  {9, 4},
    {10, 4}, {11, 4}, {12, 4}, {13, 4}, {14, 4},
    {15, 4}, {0, 4},  {1, 4},  {2, 4},  {3, 4},
    {4, 4},  {5, 4},  {6, 4},  {7, 4},  {8, 4},
    {9, 4},  {10, 4}, {11, 4}, {12, 4}, {13, 4},
    {14, 4}, {15, 4}, {0, 4},  {1, 4},  {2, 4},
    {3, 4},  {4, 4},  {5, 4},  {6, 4},  {7, 4},
    {8, 4},  {9, 4},  {10, 4}, {11, 4}, {12, 4},
    {13, 4}, {14, 4}, {15, 4}, {0, 4},  {1, 4},
    {2, 4},  {3, 4},  {4, 4},  {5, 4},  {6, 4},
    {7, 4},  {8, 4},  {9, 4},  {10, 4}, {11, 4},
    {12, 4}, {13, 4}, {14, 4}, {15, 4}, {EFX_FRAME_END, 0},
};

// Values 0 to 2 open in 6 frames, then 3 and 4 alternate 22 times for 3 + 5 frames, 176 in all,
// and 2, 1, 0 close in 7: 6 + 176 + 7 = 189.
constexpr EfxFrame kMshieldBgFrames[] = {
    {0, 2}, {1, 2}, {2, 2},
    {3, 3}, {4, 5}, {3, 3},
    {4, 5}, {3, 3}, {4, 5},
    {3, 3}, {4, 5}, {3, 3},
    {4, 5}, {3, 3}, {4, 5},
    {3, 3}, {4, 5}, {3, 3},
    {4, 5}, {3, 3}, {4, 5},
    {3, 3}, {4, 5}, {3, 3},
    {4, 5}, {3, 3}, {4, 5},
    {3, 3}, {4, 5}, {3, 3},
    {4, 5}, {3, 3}, {4, 5},
    {3, 3}, {4, 5}, {3, 3},
    {4, 5}, {3, 3}, {4, 5},
    {3, 3}, {4, 5}, {3, 3},
    {4, 5}, {3, 3}, {4, 5},
    {3, 3}, {4, 5}, {2, 3},
    {1, 2}, {0, 2}, {EFX_FRAME_END, 0},
};

// --- The healing staves' layers ----------------------------------------------

const EfxObjLayer kLiveObjLayer = {
    .header = Header("efxLiveOBJ", kEfxLayerObj),
    .scripts = {kHealSprite, kHealSprite, kHealSprite, kHealSprite},
    .palette = kHealSpritePalette,
    .gfx = kHealSpriteGfx,
    .gfxSize = kStaffObjGfxBytes,
    .lifetime = 51,
};

// Full-screen maps, the one at base + 1200 v for frame value v.
constexpr uint32_t kLiveMapBytes = 1200;
constexpr uint32_t kLiveSetAMaps[] = {kHealSmallMap, kHealSmallMap + kLiveMapBytes};
constexpr uint32_t kLiveSetBNearMaps[] = {0x088B1364, 0x088B1364 + kLiveMapBytes};
constexpr uint32_t kLiveSetBFarMaps[] = {0x088B1CC4, 0x088B1CC4 + kLiveMapBytes};

// The first background keeps the blend for the second, which ends it.
constexpr EfxBgLayer LiveBg(bool second, bool setB) {
  // Sets no palette: the colours come from the efxLiveBGCOL layer that the rows start on the same
  // frame. Set B has separate near and far maps and keeps the scroll; set A has one list for both
  // and a side scroll, reversed for the second background. The casts are needed because a choice
  // made on a parameter is not a constant, and braces refuse to narrow an int to the smaller
  // fields.
  EfxBgLayer layer = {
      .header = Header("efxLiveBG", kEfxLayerBg),
      .frames = second ? kLiveBgSecondFrames : kLiveBgFirstFrames,
      .nearMaps = setB ? kLiveSetBNearMaps : kLiveSetAMaps,
      .farMaps = setB ? kLiveSetBFarMaps : kLiveSetAMaps,
      .gfx = setB ? kHealLargeBgGfx : kHealSmallBgGfx,
      .gfxSize = static_cast<uint16_t>(setB ? 5376 : 1024),
      .copy = kEfxMapFullScreen,
      .scroll = setB     ? kEfxScrollKeep
                : second ? kEfxScrollSideReversed
                         : kEfxScrollSide,
      .blend = 1,
      .end = static_cast<uint8_t>(second ? kEfxEndClearMap | kEfxEndRestoreBlend | kEfxEndResetOffset
                                         : kEfxEndResetOffset),
  };
  return layer;
}
const EfxBgLayer kLiveBgA1 = LiveBg(false, false);
const EfxBgLayer kLiveBgA2 = LiveBg(true, false);
const EfxBgLayer kLiveBgB1 = LiveBg(false, true);
const EfxBgLayer kLiveBgB2 = LiveBg(true, true);

// The values go in by position, so their order has to match the fields of EfxBgColLayer. The frame
// table decides the timing and the strip the colours, which lets Live and Recover use one ramp
// over different strips.
constexpr EfxBgColLayer LiveBgCol(const EfxFrame* frames, uint32_t strip) {
  return {Header("efxLiveBGCOL", kEfxLayerBgCol, kPaletteTag), frames, strip, kEfxColorsAsStored, 0, 0};
}
const EfxBgColLayer kLiveColUp = LiveBgCol(kRampUpFrames, kHealStrip);
const EfxBgColLayer kLiveColDown = LiveBgCol(kRampDownFrames, kHealStrip);
const EfxBgColLayer kReliveCol = LiveBgCol(kShortFrames, 0x088B2844);
const EfxBgColLayer kRecoverCol = LiveBgCol(kRampUpFrames, 0x088B2624);

}  // namespace

// The second place holds a start routine, here none, and the third the step routine. No row in
// these tables points at this layer or the next; the rows go through EfxCallLiveAlpha and
// EfxCallReblowObj. Both stand outside the unnamed namespace, which would keep their names private
// to this source file.
const EfxRoutineLayer kLiveAlphaLayer = {Header("efxLiveALPHA", kEfxLayerRoutine), nullptr, StepLiveAlpha};
const EfxRoutineLayer kReblowObjLayer = {Header("efxReblowOBJ", kEfxLayerRoutine), nullptr, StepReblowObj};

namespace {

// --- The healing staves: one table of rows ------------------------------------
// Variant 0 Live, 1 Relive, 2 Recover, 3 Reblow.

constexpr uint8_t kLive = 1 << 0, kRelive = 1 << 1, kRecover = 1 << 2, kReblow = 1 << 3;
// Bit n is variant n, the fourth value of a starter row: kReblowStarter carries 3 and so takes the
// rows whose mask holds 1 << 3 = 8.
constexpr uint8_t kAllHeals = kLive | kRelive | kRecover | kReblow;
constexpr uint8_t kReliveRecover = kRelive | kRecover;
constexpr uint8_t kLiveReblow = kLive | kReblow;

// Direction 0 is used just after a light starts and direction 1 towards its close. In the first
// light the second call waits 35 frames and takes 25, so from frame 52 it is done at 52 + 60 =
// 112, just ahead of Live's second light at 113.
constexpr EfxTimelineRow LiveAlpha(EfxDistanceRule rule, uint16_t frame, int16_t delay, int16_t duration,
                                   int16_t direction) {
  return Call(rule, frame, kEfxAtCaster, EfxCallLiveAlpha, delay, duration, direction);
}

// Each variant's own rows stand in rising frame order, though the table as a whole does not:
// Reblow's d + 211 comes before Live's 181. Keep that order when adding a row. The sprite starts
// at 1 and lives 51 frames, so its time is up at 52, when the first light begins. Live sets no
// blend for its second light; the other three set it again.
constexpr EfxTimelineRow kHealRows[] = {
    For(kAllHeals, Layer(kAt, 1, kEfxAtCaster, &kLiveObjLayer.header)),
    For(kAllHeals, Sound(kAt, 1, kEfxAtCaster, 716)),
    For(kReblow, Call(kAt, 1, kEfxAtCaster, EfxCallReblowObj, 0)),
    // Frame 52: the first light.
    For(kLiveReblow, Layer(kAt, 52, kEfxAtCaster, &kLiveBgA1.header)),
    For(kLiveReblow, Layer(kAt, 52, kEfxAtCaster, &kLiveColUp.header)),
    For(kReliveRecover, Layer(kAt, 52, kEfxAtCaster, &kLiveBgB1.header)),
    For(kRelive, Layer(kAt, 52, kEfxAtCaster, &kReliveCol.header)),
    For(kRecover, Layer(kAt, 52, kEfxAtCaster, &kRecoverCol.header)),
    For(kAllHeals, Blend(kAt, 52, kBlendAlpha, 0, 16, 0)),
    For(kAllHeals, LiveAlpha(kAt, 52, 1, 12, 0)),
    For(kAllHeals, LiveAlpha(kAt, 52, 35, 25, 1)),
    For(kLiveReblow, Sound(kAt, 52, kEfxAtCaster, 270)),
    For(kRelive, Sound(kAt, 52, kEfxAtCaster, 272)),
    For(kRecover, Sound(kAt, 52, kEfxAtCaster, 274)),
    For(kAllHeals, Hit(kAt, 55, kEfxHitMarkOnly)),
    // The second light: Live at 113, Relive and Recover pan at 113 and
    // shine at d + 114, Reblow's second sprite and pan at 151, light at d + 161.
    For(kLive, Layer(kAt, 113, kEfxAtCaster, &kLiveBgA2.header)),
    For(kLive, Layer(kAt, 113, kEfxAtCaster, &kLiveColDown.header)),
    For(kLive, LiveAlpha(kAt, 113, 1, 12, 0)),
    For(kLive, LiveAlpha(kAt, 113, 29, 25, 1)),
    For(kLive, Sound(kAt, 113, kEfxAtOpponent, 271)),
    For(kReliveRecover, Pan(kAt, 113)),
    For(kReliveRecover, Layer(kAtD, 114, kEfxAtCaster, &kLiveBgB2.header)),
    For(kRelive, Layer(kAtD, 114, kEfxAtCaster, &kReliveCol.header)),
    For(kRecover, Layer(kAtD, 114, kEfxAtCaster, &kRecoverCol.header)),
    For(kReliveRecover, Blend(kAtD, 114, kBlendAlpha, 0, 16, 0)),
    For(kReliveRecover, LiveAlpha(kAtD, 114, 1, 12, 0)),
    For(kReliveRecover, LiveAlpha(kAtD, 114, 29, 25, 1)),
    For(kRelive, Sound(kAtD, 114, kEfxAtOpponent, 273)),
    For(kRecover, Sound(kAtD, 114, kEfxAtOpponent, 275)),
    For(kReblow, Call(kAt, 151, kEfxAtCaster, EfxCallReblowObj, 1)),
    For(kReblow, Pan(kAt, 151)),
    For(kReblow, Layer(kAtD, 161, kEfxAtCaster, &kLiveBgA2.header)),
    For(kReblow, Layer(kAtD, 161, kEfxAtCaster, &kLiveColDown.header)),
    For(kReblow, Blend(kAtD, 161, kBlendAlpha, 0, 16, 0)),
    For(kReblow, LiveAlpha(kAtD, 161, 1, 12, 0)),
    For(kReblow, LiveAlpha(kAtD, 161, 29, 25, 1)),
    For(kReblow, Sound(kAtD, 161, kEfxAtOpponent, 271)),
    // The heal bar, then the end.
    For(kLive, Call(kAt, 166, kEfxAtOpponent, EfxCallHpBarLive)),
    For(kReliveRecover, Call(kAtD, 166, kEfxAtOpponent, EfxCallHpBarLive)),
    For(kReblow, Call(kAtD, 211, kEfxAtOpponent, EfxCallHpBarLive)),
    For(kLive, End(kAt, 181, kEfxEndGlow | kEfxEndTurnMark)),
    For(kReliveRecover, End(kAtD, 181, kEfxEndGlow | kEfxEndTurnMark)),
    For(kReblow, End(kAtD, 221, kEfxEndGlow | kEfxEndTurnMark)),
};

// --- The area heal -------------------------------------------------------------

constexpr uint32_t kReserveBgMaps[] = {0x088B84A4, 0x088B85B0, 0x088B86B0, 0x088B87BC};

}  // namespace

// One sound for each frame value 0 to 3 of kReserveBgFrames; the background layer takes them
// through valueSounds. The list and the frame table have to grow together.
const EfxPlacedSound kReserveSounds[4] = {{270, 160, 0}, {271, 56, 0}, {270, 128, 0}, {271, 40, 0}};
// Held for 220 frames from 183 on, so to 403. The second LiveAlpha row of kReserveRows reaches the
// same frame: 183 + 180 + 40 = 403.
const EfxFrame kReserveBg2Frames[2] = {{0, 220}, {EFX_FRAME_END, 0}};

namespace {

// The second sprite script takes over after 51 frames; 52 more and it ends.
constexpr uint32_t kReserveSpriteLater = 0x088B57C8;
constexpr EfxScriptSwap kReserveObjSwaps[] = {
    {51, {kReserveSpriteLater, kReserveSpriteLater, kReserveSpriteLater, kReserveSpriteLater}}};

const EfxObjLayer kReserveObjLayer = {
    .header = Header("efxReserveOBJ", kEfxLayerObj),
    .scripts = {kHealSprite, kHealSprite, kHealSprite, kHealSprite},
    .palette = kHealSpritePalette,
    .gfx = kHealSpriteGfx,
    .gfxSize = kStaffObjGfxBytes,
    .lifetime = 51 + 52,
    .swaps = kReserveObjSwaps,
    .swapCount = 1,
};

// Placed by the side of the caster's opponent.
const EfxBgLayer kReserveBgLayer = {
    .header = Header("efxReserveBG", kEfxLayerBg),
    .frames = kReserveBgFrames,
    .nearMaps = kReserveBgMaps,
    .gfx = kHealSmallBgGfx,
    .gfxSize = 1024,
    .copy = kEfxMapCompressed,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
    .valueSounds = kReserveSounds,
};

constexpr EfxBgColLayer ReserveCol(const char* name, const EfxFrame* frames, uint32_t strip) {
  return {Header(name, kEfxLayerBgCol, kPaletteTag), frames, strip, kEfxColorsAsStored, 0, 0};
}
// Element 0 goes with kFirst and element 1 with kSecond, in kReserveCol2 too. Both variants share
// the frame tables, so they keep the same timing and differ in colours. kReserveBgLayer names no
// palette and gets its colours from here.
const EfxBgColLayer kReserveCol[2] = {ReserveCol("efxReserveBGCOL", kReserveBgColFrames, 0x088B8D44),
                                      ReserveCol("efxReserveBGCOL", kReserveBgColFrames, 0x088B8F44)};
const EfxBgColLayer kReserveCol2[2] = {ReserveCol("efxReserveBGCOL2", kReserveBgCol2Frames, kHealStrip),
                                       ReserveCol("efxReserveBGCOL2", kReserveBgCol2Frames, 0x088B9144)};

const EfxRoutineLayer kReserveBg2Layer = {Header("efxReserveBG2", kEfxLayerRoutine), StartReserveBg2,
                                          StepReserveBg2};

constexpr uint8_t kFirst = 1 << 0, kSecond = 1 << 1;

// No hit, no heal bar and no mark: the healing is the map's.
constexpr EfxTimelineRow kReserveRows[] = {
    Layer(kAt, 1, kEfxAtCaster, &kReserveObjLayer.header),
    Sound(kAt, 1, kEfxAtCaster, 716),
    Layer(kAt, 52, kEfxAtOpponent, &kReserveBgLayer.header),
    For(kFirst, Layer(kAt, 52, kEfxAtCaster, &kReserveCol[0].header)),
    For(kSecond, Layer(kAt, 52, kEfxAtCaster, &kReserveCol[1].header)),
    Call(kAt, 183, kEfxAtCaster, EfxCallFixedSound, 276, 120, 0),
    Layer(kAt, 183, kEfxAtCaster, &kReserveBg2Layer.header),
    For(kFirst, Layer(kAt, 183, kEfxAtCaster, &kReserveCol2[0].header)),
    For(kSecond, Layer(kAt, 183, kEfxAtCaster, &kReserveCol2[1].header)),
    Blend(kAt, 183, kBlendAlpha, 0, 16, 0),
    LiveAlpha(kAt, 183, 1, 20, 0),
    LiveAlpha(kAt, 183, 180, 40, 1),
    End(kAt, 453, kEfxEndGlow),
};

// --- The status staves ---------------------------------------------------------

constexpr uint32_t kRestGfx[] = {
    0x088BA128, 0x088BA128, 0x088BA128, 0x088BA128, 0x088BA128, 0x088BA128,  // 0-5
    0x088BA754, 0x088BA754, 0x088BA754,                                      // 6-8
    0x088BAE4C, 0x088BAE4C,                                                  // 9-10
    0x088BB46C, 0x088BB46C,                                                  // 11-12
};
constexpr uint32_t kRestMaps[] = {
    0x088BBBE8, 0x088BBC94, 0x088BBD48, 0x088BBE08, 0x088BBED0, 0x088BBFAC, 0x088BC08C,
    0x088BC174, 0x088BC264, 0x088BC364, 0x088BC470, 0x088BC590, 0x088BC6C0,
};
// Hammarne has maps of its own but borrows kRestGfx and kRestBgFrames, so a change to either shows
// in both staves.
constexpr uint32_t kHammarneMaps[] = {
    0x088C16FC, 0x088C17A8, 0x088C1858, 0x088C1918, 0x088C19E0, 0x088C1AB8, 0x088C1B94,
    0x088C1C7C, 0x088C1D6C, 0x088C1E6C, 0x088C1F78, 0x088C2098, 0x088C21C8,
};
static_assert(std::size(kRestGfx) == 13 && std::size(kRestMaps) == 13 && std::size(kHammarneMaps) == 13);
constexpr uint32_t kSilenceMaps[] = {
    0x088BFFA0, 0x088C009C, 0x088C0184, 0x088C026C, 0x088C0354, 0x088C0450,
    0x088C0538, 0x088C05D0, 0x088C06B8, 0x088C0750, 0x088C0838, 0x088C0934,
    0x088C09CC, 0x088C0AB4, 0x088C0B4C, 0x088C0C48, 0x088C0CE0, 0x088C0DF0,
};
static_assert(std::size(kSilenceMaps) == 18);
// The maps lie 0xDC = 220 bytes apart, so the address can be worked out: SleepMap(15) is
// 0x088C67E8 + 3300 = 0x088C74CC.
constexpr uint32_t SleepMap(uint32_t v) { return 0x088C67E8 + 0xDC * v; }
constexpr uint32_t kSleepMaps[] = {
    SleepMap(0),  SleepMap(1),  SleepMap(2),  SleepMap(3),  SleepMap(4),  SleepMap(5),
    SleepMap(6),  SleepMap(7),  SleepMap(8),  SleepMap(9),  SleepMap(10), SleepMap(11),
    SleepMap(12), SleepMap(13), SleepMap(14), SleepMap(15),
};
constexpr uint32_t kMshieldMaps[] = {0x088CE5C0, 0x088CE678, 0x088CE73C, 0x088CE82C, 0x088CE95C};

// A caller gives either frameGfx with gfx 0, as Rest and Hammarne do, or one gfx address with a
// null frameGfx. With gfx 0 the size becomes 0 too, otherwise 8192. The cast is there because a
// choice between a uint16_t and an int has type int.
constexpr EfxBgLayer StatusBg(const char* name, const EfxFrame* frames, const uint32_t* maps,
                              const uint32_t* frameGfx, uint32_t gfx, uint32_t palette,
                              EfxScrollRule scroll) {
  EfxBgLayer layer = {
      .header = Header(name, kEfxLayerBg),
      .frames = frames,
      .nearMaps = maps,
      .frameGfx = frameGfx,
      .gfx = gfx,
      .gfxSize = static_cast<uint16_t>(gfx ? kStaffBgGfxBytes : 0),
      .palette = palette,
      .copy = kEfxMapCompressed,
      .scroll = scroll,
      .blend = 1,
      .end = kEfxEndClearMap | kEfxEndRestoreBlend,
  };
  return layer;
}
const EfxBgLayer kRestBgLayer =
    StatusBg("efxRestBG", kRestBgFrames, kRestMaps, kRestGfx, 0, kRestBgPalette, kEfxScrollKeep);
const EfxBgLayer kHammarneBgLayer =
    StatusBg("efxHammarneBG", kRestBgFrames, kHammarneMaps, kRestGfx, 0, kHammarneBgPalette, kEfxScrollKeep);
const EfxBgLayer kSilenceBgLayer = StatusBg("efxSilenceBG", kSilenceBgFrames, kSilenceMaps, nullptr,
                                            0x088BF4D8, 0x088C13E4, kEfxScrollSideReversed);
const EfxBgLayer kSleepBgLayer = StatusBg("efxSleepBG", kSleepBgFrames, kSleepMaps, nullptr, 0x088C58FC,
                                          0x088C67C8, kEfxScrollSideReversed);
const EfxBgLayer kMshieldBgLayer = StatusBg("efxMshieldBG", kMshieldBgFrames, kMshieldMaps, nullptr,
                                            0x088CDCF4, kMshieldBgPalette, kEfxScrollKeep);

// A status sprite lives `life` frames; some leave the sprite to run out
// its own script.
constexpr EfxObjLayer StatusObj(const char* name, uint32_t script, uint32_t palette, uint32_t gfx,
                                uint16_t gfxSize, int16_t dx, int16_t dy, int16_t life, uint8_t keep) {
  EfxObjLayer layer = {
      .header = Header(name, kEfxLayerObj),
      .scripts = {script, script, script, script},
      .palette = palette,
      .gfx = gfx,
      .gfxSize = gfxSize,
      .dx = dx,
      .dy = dy,
      .lifetime = life,
      .keepSprite = keep,
  };
  return layer;
}
// 8 pixels outward of the target and 8 up.
const EfxObjLayer kRestObj = StatusObj("efxRestOBJ", 0x088BF428, kRestSpritePalette, kStatusSmallSpriteGfx,
                                       kStaffSmallObjGfxBytes, 8, -8, 80, 1);
const EfxObjLayer kHammarneObj = StatusObj("efxHammarneOBJ", 0x088C4F2C, 0x088C77B0, kStatusSmallSpriteGfx,
                                           kStaffSmallObjGfxBytes, 0, 0, 80, 1);
const EfxObjLayer kSilenceObj =
    StatusObj("efxSilenceOBJ", 0x088C1620, 0x088C13E4, 0x088C0EC4, kStaffObjGfxBytes, 0, 0, 40, 0);
const EfxObjLayer kSleepObj = StatusObj("efxSleepOBJ", 0x088CC90C, kRestSpritePalette, kStatusSmallSpriteGfx,
                                        kStaffSmallObjGfxBytes, 0, 0, 80, 1);
// Palette, graphics and size are all 0: this sprite brings its script, while kSleepObj, started
// earlier in the same rows, names a palette and graphics. Its 200 frames run from d + 130 to d +
// 330, the frame of the hit.
const EfxObjLayer kSleepObj2 = StatusObj("efxSleepOBJ2", 0x088CC78C, 0, 0, 0, 0, -8, 200, 1);
const EfxObjLayer kMshieldObj = StatusObj("efxMshieldOBJ", 0x088D2B48, 0x088CEA90, kStatusSmallSpriteGfx,
                                          kStaffSmallObjGfxBytes, 0, 0, 220, 0);
// Names no palette or graphics either; kMshieldObj does, and stands before it in the rows. It is
// started at d + 1, d + 40 and d + 80 for 110 frames each, so three overlap between d + 80 and d +
// 111. The last is done at d + 190, along with the background.
const EfxObjLayer kMshieldObj2 = StatusObj("efxMshieldOBJ2", 0x088D2C98, 0, 0, 0, 0, 0, 110, 0);

const EfxRoutineLayer kSleepSeLayer = {Header("efxSleepSE", kEfxLayerRoutine), nullptr, StepSleepSe};
const EfxRoutineLayer kBerserkObjLayer = {Header("efxBerserkOBJ", kEfxLayerRoutine), StartBerserkObj,
                                          StepBerserkObj};
const EfxRoutineLayer kBerserkBgLayer = {Header("efxBerserkBG", kEfxLayerRoutine), StartBerserkBg,
                                         StepBerserkBg};
const EfxRoutineLayer kBerserkCloneLayer = {Header("efxBerserkCLONE", kEfxLayerRoutine, 0, 4), nullptr,
                                            StepBerserkClone};

// All six status tables end with this. The heals use kEfxEndTurnMark instead, and Reserve ends
// with the glow flag alone. kEfxEndGlow is on every End row here, just as every starter sets glow
// to 1.
constexpr int16_t kStatusEnd = kEfxEndGlow | kEfxEndTurnMarkAlways;

// Used on the same frame as the hit row: 134 for Silence, 330 for Sleep, 74 for Berserk. Move the
// hit and this row has to move too.
constexpr EfxTimelineRow Colour(uint16_t frame, int16_t colour) {
  return Call(kAtD, frame, kEfxAtOpponent, EfxCallStatusColour, colour);
}

// The five Alpha rows form a chain counted from d + 1, each starting one frame after the last is
// done: 40 + 30 = 70, then 71, and so on. Their last two numbers run 16, 8, 16, 8, 16, 0, every
// row taking up where the previous one left off. The hit at d + 200 falls inside the final fade,
// which runs from d + 165 to d + 225.
constexpr EfxTimelineRow kRestRows[] = {
    Pan(kAt, 1),
    Layer(kAtD, 1, kEfxAtOpponent, &kRestBgLayer.header),
    Alpha(kAtD, 1, kEfxAtOpponent, 40, 30, 16, 8),
    Alpha(kAtD, 1, kEfxAtOpponent, 71, 30, 8, 16),
    Alpha(kAtD, 1, kEfxAtOpponent, 102, 30, 16, 8),
    Alpha(kAtD, 1, kEfxAtOpponent, 133, 30, 8, 16),
    Alpha(kAtD, 1, kEfxAtOpponent, 164, 60, 16, 0),
    Sound(kAtD, 1, kEfxAtOpponent, 253),
    Layer(kAtD, 80, kEfxAtOpponent, &kRestObj.header),
    Call(kAtD, 164, kEfxAtOpponent, EfxCallFlashUnit, 1, 5, 0),
    Hit(kAtD, 200, kEfxHitStatus),
    Call(kAtD, 200, kEfxAtOpponent, EfxCallRestWake),
    End(kAtD, 300, kStatusEnd),
};

// Matches kRestRows frame by frame apart from the background, the sprite and the sound, and has no
// EfxCallRestWake.
constexpr EfxTimelineRow kHammarneRows[] = {
    Pan(kAt, 1),
    Layer(kAtD, 1, kEfxAtOpponent, &kHammarneBgLayer.header),
    Alpha(kAtD, 1, kEfxAtOpponent, 40, 30, 16, 8),
    Alpha(kAtD, 1, kEfxAtOpponent, 71, 30, 8, 16),
    Alpha(kAtD, 1, kEfxAtOpponent, 102, 30, 16, 8),
    Alpha(kAtD, 1, kEfxAtOpponent, 133, 30, 8, 16),
    Alpha(kAtD, 1, kEfxAtOpponent, 164, 60, 16, 0),
    Sound(kAtD, 1, kEfxAtOpponent, 259),
    Layer(kAtD, 80, kEfxAtOpponent, &kHammarneObj.header),
    Call(kAtD, 164, kEfxAtOpponent, EfxCallFlashUnit, 1, 5, 0),
    Hit(kAtD, 200, kEfxHitStatus),
    End(kAtD, 300, kStatusEnd),
};

// The fade waits 66 frames from d + 68, which makes it begin on d + 134 together with the hit, the
// flash, sound 252 and the stop of the music. Moving the background's start with its fade does not
// move those rows.
constexpr EfxTimelineRow kSilenceRows[] = {
    Layer(kAt, 1, kEfxAtCaster, &kSilenceObj.header),
    Sound(kAt, 1, kEfxAtCaster, 250),
    Pan(kAt, 41),
    Layer(kAtD, 68, kEfxAtCaster, &kSilenceBgLayer.header),
    Sound(kAtD, 68, kEfxAtOpponent, 251),
    Alpha(kAtD, 68, kEfxAtCaster, 66, 20, 16, 0),
    Sound(kAtD, 134, kEfxAtOpponent, 252),
    Call(kAtD, 134, kEfxAtCaster, EfxCallStopMusic),
    Hit(kAtD, 134, kEfxHitStatus),
    FlashWhite(kAtD, 134, kEfxAtCaster, 10),
    Colour(134, 3),
    End(kAtD, 158, kStatusEnd),
};

constexpr EfxTimelineRow kSleepRows[] = {
    Layer(kAt, 1, kEfxAtCaster, &kSleepObj.header),
    Sound(kAt, 1, kEfxAtCaster, 283),
    Pan(kAt, 100),
    Layer(kAtD, 130, kEfxAtOpponent, &kSleepObj2.header),
    Layer(kAtD, 130, kEfxAtOpponent, &kSleepSeLayer.header),
    Layer(kAtD, 130, kEfxAtCaster, &kSleepBgLayer.header),
    Alpha(kAtD, 130, kEfxAtOpponent, 0, 20, 0, 16),
    Alpha(kAtD, 130, kEfxAtOpponent, 230, 20, 16, 0),
    Hit(kAtD, 330, kEfxHitStatus),
    Colour(330, 2),
    End(kAtD, 370, kStatusEnd),
};

// Three routine layers take the place of frame tables, so their motion is in the step functions.
// The number 74 appears in the raster row, in the RestWin row and as the frame of the flash, the
// hit and the colour; treat it as one number.
constexpr EfxTimelineRow kBerserkRows[] = {
    Pan(kAt, 1),
    Layer(kAtD, 1, kEfxAtOpponent, &kBerserkObjLayer.header),
    Layer(kAtD, 1, kEfxAtOpponent, &kBerserkBgLayer.header),
    Layer(kAtD, 1, kEfxAtOpponent, &kBerserkCloneLayer.header),
    Row(kAtD, 1, kEfxActRaster, kEfxAtOpponent, nullptr, 74, 10, 256, 1),
    RestWin(kAtD, 1, kEfxAtOpponent, 74, 0),
    Sound(kAtD, 1, kEfxAtOpponent, 249),
    FlashWhite(kAtD, 74, kEfxAtOpponent, 5),
    Hit(kAtD, 74, kEfxHitStatus),
    Colour(74, 4),
    End(kAtD, 90, kStatusEnd),
};

constexpr EfxTimelineRow kMshieldRows[] = {
    Pan(kAt, 1),
    Layer(kAtD, 1, kEfxAtCaster, &kMshieldBgLayer.header),
    Layer(kAtD, 1, kEfxAtOpponent, &kMshieldObj.header),
    Layer(kAtD, 1, kEfxAtOpponent, &kMshieldObj2.header),
    Sound(kAtD, 1, kEfxAtOpponent, 258),
    Layer(kAtD, 40, kEfxAtOpponent, &kMshieldObj2.header),
    Layer(kAtD, 80, kEfxAtOpponent, &kMshieldObj2.header),
    Call(kAtD, 176, kEfxAtOpponent, EfxCallFlashUnit, 1, 5, 0),
    Hit(kAtD, 225, kEfxHitStatus),
    End(kAtD, 230, kStatusEnd),
};

// N comes from the array itself, so the row count cannot fall out of step with the table; a bare
// pointer would not compile here.
template <size_t N>
constexpr EfxTimeline Timeline(const char* name, const EfxTimelineRow (&rows)[N]) {
  return {TimelineHeader(name), rows, static_cast<uint16_t>(N)};
}

const EfxTimeline kLiveTimeline = Timeline("efxLive", kHealRows);
const EfxTimeline kReliveTimeline = Timeline("efxRelive", kHealRows);
const EfxTimeline kRecoverTimeline = Timeline("efxRecover", kHealRows);
const EfxTimeline kReblowTimeline = Timeline("efxReblow", kHealRows);
const EfxTimeline kReserveTimeline = Timeline("efxReserve", kReserveRows);
const EfxTimeline kRestTimeline = Timeline("efxRest", kRestRows);
const EfxTimeline kSilenceTimeline = Timeline("efxSilence", kSilenceRows);
const EfxTimeline kSleepTimeline = Timeline("efxSleep", kSleepRows);
const EfxTimeline kHammarneTimeline = Timeline("efxHammarne", kHammarneRows);
const EfxTimeline kBerserkTimeline = Timeline("efxBerserk", kBerserkRows);
const EfxTimeline kMshieldTimeline = Timeline("efxMshield", kMshieldRows);

}  // namespace

// {timeline, glow, miss flag, variant, variant number}: every staff glows;
// the status staves answer a miss.
const EfxStarterRow kLiveStarter = {&kLiveTimeline, 1, 0, 0, 0};
const EfxStarterRow kReliveStarter = {&kReliveTimeline, 1, 0, 1, 0};
const EfxStarterRow kRecoverStarter = {&kRecoverTimeline, 1, 0, 2, 0};
const EfxStarterRow kReblowStarter = {&kReblowTimeline, 1, 0, 3, 0};
const EfxStarterRow kReserveStarters[2] = {{&kReserveTimeline, 1, 0, 0, 0}, {&kReserveTimeline, 1, 0, 1, 0}};
const EfxStarterRow kRestStarter = {&kRestTimeline, 1, 1, 0, 0};
const EfxStarterRow kSilenceStarter = {&kSilenceTimeline, 1, 1, 0, 0};
const EfxStarterRow kSleepStarter = {&kSleepTimeline, 1, 1, 0, 0};
const EfxStarterRow kHammarneStarter = {&kHammarneTimeline, 1, 1, 0, 0};
const EfxStarterRow kBerserkStarter = {&kBerserkTimeline, 1, 1, 0, 0};
const EfxStarterRow kMshieldStarter = {&kMshieldTimeline, 1, 1, 0, 0};

// The third value is the sum of the durations, the fourth the entry count with the end mark. For
// the short ramp that is 9 + 36 = 45 frames and 13 entries. kReserveBg2Frames has its count
// written out as 2, its declared bound.
const EfxFrameTableCheck kStaffFrameTableChecks[] = {
    {"efxLiveBGCOL ramp-up", kRampUpFrames, 62, static_cast<int32_t>(std::size(kRampUpFrames))},
    {"efxLiveBGCOL ramp-down", kRampDownFrames, 62, static_cast<int32_t>(std::size(kRampDownFrames))},
    {"efxLiveBGCOL short", kShortFrames, 45, static_cast<int32_t>(std::size(kShortFrames))},
    {"efxLiveBG first", kLiveBgFirstFrames, 62, static_cast<int32_t>(std::size(kLiveBgFirstFrames))},
    {"efxLiveBG second", kLiveBgSecondFrames, 62, static_cast<int32_t>(std::size(kLiveBgSecondFrames))},
    {"efxReserveBG", kReserveBgFrames, 128, static_cast<int32_t>(std::size(kReserveBgFrames))},
    {"efxReserveBGCOL", kReserveBgColFrames, 128, static_cast<int32_t>(std::size(kReserveBgColFrames))},
    {"efxReserveBGCOL2", kReserveBgCol2Frames, 220, static_cast<int32_t>(std::size(kReserveBgCol2Frames))},
    {"efxRestBG", kRestBgFrames, 287, static_cast<int32_t>(std::size(kRestBgFrames))},
    {"efxSilenceBG", kSilenceBgFrames, 85, static_cast<int32_t>(std::size(kSilenceBgFrames))},
    {"efxSleepBG", kSleepBgFrames, 256, static_cast<int32_t>(std::size(kSleepBgFrames))},
    {"efxMshieldBG", kMshieldBgFrames, 189, static_cast<int32_t>(std::size(kMshieldBgFrames))},
    {"efxReserveBG2", kReserveBg2Frames, 220, 2},
};
static_assert(std::size(kStaffFrameTableChecks) == kStaffFrameTableCheckCount);
