/*
 * Holds the data for three boss spells, which the engine plays from a starter row through a
 * timeline to layers. Each starter names one timeline, whose rows give a frame and either start a
 * layer or call a row routine. Background layers step through a frame table of value and duration
 * pairs, and the value picks the tile map and, in some layers, the graphics and colours. Many row
 * frames are the sum of an earlier start and a table's duration, so a change to a duration usually
 * means moving the rows after it. The check table near the end records those totals, and static
 * asserts guard the array sizes and the computed ring.
 */
#include "data/spell_effects_bosses_b.h"

#include <array>

#include "battleanim/effects/boss_effects_crimson_eye.h"
#include "battleanim/effects/tome_effects.h"
#include "battleanim/effects/weapon_effects.h"
#include "data/efx_timeline_rows.h"
#include "data/hit_spark_tables.h"
#include "data/spell_effects_tomes.h"

using namespace efx_rows;

namespace {

// A script with no name: the skeleton's on-end callback and routine.
constexpr EfxLayerHeader Unnamed(uint8_t tree, uint8_t uncounted) {
  // Unlike Header(), this puts no name command in the script. The end callback is set before the
  // routine, as the script's first command.
  return {{{ProcCmdSetOnEnd(EfxLayerOnEnd), ProcCmdSetRoutine(EfxLayerStep), ProcCmdEnd(), ProcCmdEnd()}},
          kEfxLayerRoutine,
          tree,
          0,
          uncounted};
}

}  // namespace

// --- Palette-bank fades -------------------------------------------------------

namespace {

// The third and fourth numbers of a step are its levels' start and goal and the length of the
// change. This fade ends held at 16 with no step back to 0; the way back is the last step of
// kGorgonFade2.
constexpr BankFadeStep kGorgonFade1[] = {
    {kBankFadeDarken, 0, 16, 12, 0, 12, kKeepGauge},
    {kBankFadeDarken, 16, 16, 1, 0, 16, kKeepGaugeAndObj},
};
// The opening white step is the only one in these fade tables that passes no keep flag. The last
// two numbers before the flags are the first and last count, both included: 9 + 19 + 19 = 47
// counts, so a start at frame 122 runs up to the End row at 169.
constexpr BankFadeStep kGorgonFade2[] = {
    {kBankFadeWhite, 0, 0, 1, 0, 8, 0},
    {kBankFadeDarken, 16, 16, 1, 0, 18, kKeepGaugeAndBg},
    {kBankFadeDarken, 16, 0, 18, 0, 18, kKeepGaugeAndBg},
};
// One routine of 33 frames: in, held from c 13 to 20, out from c 21.
constexpr BankFadeStep kDarkLongMonsFade[] = {
    {kBankFadeDarken, 0, 16, 12, 0, 12, kKeepGauge},
    {kBankFadeDarken, 16, 16, 1, 13, 20, kKeepGauge},
    {kBankFadeDarken, 16, 0, 12, 1, 12, kKeepGauge},
};
// The middle step has equal start and goal levels, so its length of 1 changes nothing and the hold
// lasts as long as its counts, 0 to 18. In total 9 + 19 + 19 = 47 counts, from frame 257 to 304,
// inside the timeline's 311.
constexpr BankFadeStep kCrimsonEyeFade[] = {
    {kBankFadeDarken, 0, 16, 8, 0, 8, kKeepGaugeAndBg},
    {kBankFadeDarken, 16, 16, 1, 0, 18, kKeepGaugeAndBg},
    {kBankFadeDarken, 16, 0, 18, 0, 18, kKeepGaugeAndBg},
};

}  // namespace

// The step tables are local to this file, so each is published as a pointer with its count, and
// std::size keeps the count right when a step is added.
const BankFadeSteps kGorgonFade1Steps = {kGorgonFade1, std::size(kGorgonFade1)};
const BankFadeSteps kGorgonFade2Steps = {kGorgonFade2, std::size(kGorgonFade2)};
const BankFadeSteps kDarkLongMonsFadeSteps = {kDarkLongMonsFade, std::size(kDarkLongMonsFade)};
const BankFadeSteps kCrimsonEyeFadeSteps = {kCrimsonEyeFade, std::size(kCrimsonEyeFade)};

// The layer carries no step list, so nothing in it ties it to one of the four fades above.
const EfxRoutineLayer kBankFadeLayer = {Unnamed(0, 1), nullptr, StepBankFade};

// --- Gorgon --------------------------------------------------------------------

const int8_t kTwisterDriftSteps[kTwisterDirections] = {-2, -3, -4, 2, 3, 4};
// Paired by index with kTwisterDriftSteps, and each pair has the same sign: slot 2 has -36 with
// -4, slot 5 has 36 with 4. Reorder both arrays together, or a piece would drift back across the
// middle.
const int8_t kTwisterStartOffsets[kTwisterDirections] = {-12, -24, -36, 12, 24, 36};
// In each row the first and last numbers add up to 12: 0 + 12, 4 + 8 and 8 + 4.
const TwisterPieceRow kTwisterPieces[kTwisterPieceCount] = {{0, 0, 0, 12}, {4, 1, 5, 8}, {8, 0, 6, 4}};

namespace {

// Eleven values of 5 frames make 55. Started at frame 37, the table is done at 92, before the next
// sprite layer at 96.
constexpr EfxFrame kGorgonDirtFrames[] = {
    {0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5},  {5, 5},
    {6, 5}, {7, 5}, {8, 5}, {9, 5}, {10, 5}, {EFX_FRAME_END, 0},
};
constexpr uint32_t kGorgonDirtMaps[] = {0x08930968, 0x08930A10, 0x08930ADC, 0x08930BC4,
                                        0x08930CC0, 0x08930DC0, 0x08930EDC, 0x08931004,
                                        0x08931150, 0x089312AC, 0x0893141C};
constexpr uint32_t kGorgonDirtGfx[] = {0x0892BED8, 0x0892C368, 0x0892C888, 0x0892CDF8, 0x0892D3FC, 0x0892DA48,
                                       0x0892E11C, 0x0892E880, 0x0892F01C, 0x0892F800, 0x0892FFEC};
constexpr uint32_t kGorgonDirtPalettes[] = {0x08930808, 0x08930828, 0x08930848, 0x08930868,
                                            0x08930888, 0x089308A8, 0x089308C8, 0x089308E8,
                                            0x08930908, 0x08930928, 0x08930948};
// The frame values 0 to 10 index all three arrays, so each needs 11 entries. The assert checks the
// sizes only; a new value in the frame table needs a new entry in each array.
static_assert(std::size(kGorgonDirtMaps) == 11 && std::size(kGorgonDirtGfx) == 11 &&
              std::size(kGorgonDirtPalettes) == 11);

// The three pictures are written out twice instead of looped, so the table ends by itself after 6
// x 2 = 12 frames. That takes it from frame 111 to 123, where the finishing background starts.
constexpr EfxFrame kGorgonTwisterFrames[] = {
    {0, 2}, {1, 2}, {2, 2}, {0, 2}, {1, 2}, {2, 2}, {EFX_FRAME_END, 0},
};
constexpr uint32_t kGorgonTwisterMaps[] = {0x089350BC, 0x089352F0, 0x089354FC};
constexpr uint32_t kGorgonTwisterGfx[] = {0x08931590, 0x08932AEC, 0x08933E54};
constexpr uint32_t kGorgonTwisterPalettes[] = {0x0893505C, 0x0893507C, 0x0893509C};

// The first picture holds for 10 frames and the other eight for 2 each, 26 in all. Started at 123,
// it ends on the hit at frame 149.
constexpr EfxFrame kGorgonFinishFrames[] = {
    {0, 10}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}, {8, 2}, {EFX_FRAME_END, 0},
};
constexpr uint32_t kGorgonFinishMaps[] = {0x0893E088, 0x0893E12C, 0x0893E304, 0x0893E4E8, 0x0893E6F8,
                                          0x0893E944, 0x0893EB04, 0x0893ECA4, 0x0893EE40};
constexpr uint32_t kGorgonFinishGfx[] = {0x089356F8, 0x08936888, 0x08937774, 0x089386DC, 0x08939780,
                                         0x0893A974, 0x0893B6A0, 0x0893C30C, 0x0893D37C};
static_assert(std::size(kGorgonFinishMaps) == 9 && std::size(kGorgonFinishGfx) == 9);

}  // namespace

// Graphics and colours change with the picture, so the per-frame lists are set and the single gfx
// and palette members stay zero. Nothing follows on this background until frame 111, so the end
// restores the blend as well as clearing the map.
const EfxBgLayer kGorgonBgDirtLayer = {
    .header = Header("efxGorgonBGDirt", kEfxLayerBg),
    .frames = kGorgonDirtFrames,
    .nearMaps = kGorgonDirtMaps,
    .frameGfx = kGorgonDirtGfx,
    .framePalettes = kGorgonDirtPalettes,
    .copy = kEfxMapCompressed,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
};

// The blend stays for the finishing background.
const EfxBgLayer kGorgonBgTwisterLayer = {
    .header = Header("efxGorgonBGTwister", kEfxLayerBg),
    .frames = kGorgonTwisterFrames,
    .nearMaps = kGorgonTwisterMaps,
    .frameGfx = kGorgonTwisterGfx,
    .framePalettes = kGorgonTwisterPalettes,
    .copy = kEfxMapSized,
    .width = 32,
    .height = 20,
    .blend = 1,
    .end = kEfxEndClearMap,
};

const EfxRoutineLayer kGorgonEyeLayer = {Unnamed(kTree, 0), nullptr, StepGorgonEye};
const EfxRoutineLayer kGorgonObjTwisterLayer = {Header("efxGorgonOBJTwister", kEfxLayerRoutine), nullptr,
                                                StepGorgonObjTwister};
const EfxRoutineLayer kGorgonTwisterPieceLayer = {Header("efxGorgonOBJTwisterPiece", kEfxLayerRoutine),
                                                  nullptr, StepGorgonTwisterPiece};
// StepHookedBg also drives the DarkLongMons and CrimsonEye backgrounds of this kind; what differs
// between them is in their HookedBgLayerData.
const EfxRoutineLayer kGorgonBgFinishLayer = {Header("efxGorgonBGFinish", kEfxLayerRoutine), nullptr,
                                              StepHookedBg};
// There is no colour list, hence the null pointer. The sixth value is 0 because the frame table
// has its own end marker; the looping CrimsonEye table needs a run count there.
const HookedBgLayerData kGorgonBgFinishData = {
    kGorgonFinishFrames, kGorgonFinishMaps, kGorgonFinishGfx, nullptr, 1, 0, 1, 0,
};

// --- DarkLongMons --------------------------------------------------------------

namespace {

// Values 0 to 8 play once, then 6, 7, 8 repeat twice: 15 entries of 8 frames, 120 in all. From
// frame 43 that lasts to 163, just before the second background at 167.
constexpr EfxFrame kDarkLongMonsBg02Frames[] = {
    {0, 8}, {1, 8}, {2, 8}, {3, 8}, {4, 8}, {5, 8}, {6, 8}, {7, 8},
    {8, 8}, {6, 8}, {7, 8}, {8, 8}, {6, 8}, {7, 8}, {8, 8}, {EFX_FRAME_END, 0},
};
// These nine maps share the one graphics block and palette set in the layer, so only the map
// changes from picture to picture.
constexpr uint32_t kDarkLongMonsBg02Maps[] = {0x089297FC, 0x089298A0, 0x0892997C, 0x08929A98, 0x08929BF8,
                                              0x08929D7C, 0x08929F08, 0x0892A088, 0x0892A1F8};
static_assert(std::size(kDarkLongMonsBg02Maps) == 9);

// Sixteen values of 4 frames make 64, which takes the background from frame 167 to 231, just short
// of the hit at 235.
constexpr EfxFrame kDarkLongMonsBg01Frames[] = {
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
    {15, 4},
    {EFX_FRAME_END, 0},
};
constexpr uint32_t kDarkLongMonsBg01Maps[] = {
    0x08926B04, 0x08926C10, 0x08926D40, 0x08926E84, 0x08926FEC, 0x0892715C, 0x089272E8, 0x08927484,
    0x08927630, 0x089277E0, 0x089279A4, 0x08927B74, 0x08927D54, 0x08927F38, 0x08928120, 0x089282FC,
};
constexpr uint32_t kDarkLongMonsBg01Gfx[] = {
    0x0891B558, 0x0891BD84, 0x0891C688, 0x0891D088, 0x0891DBBC, 0x0891E78C, 0x0891F3B4, 0x0892001C,
    0x08920C14, 0x089218B8, 0x08922578, 0x0892320C, 0x08923E4C, 0x08924A44, 0x089255B4, 0x08926054,
};
// One entry for each frame value, with repeats: values 0 to 10 share the first palette, 11 and 12
// the second, and 13, 14 and 15 have one each. The repeats must stay, since the value is the
// index.
constexpr uint32_t kDarkLongMonsBg01Palettes[] = {
    0x08926A64, 0x08926A64, 0x08926A64, 0x08926A64, 0x08926A64, 0x08926A64, 0x08926A64, 0x08926A64,
    0x08926A64, 0x08926A64, 0x08926A64, 0x08926A84, 0x08926A84, 0x08926AA4, 0x08926AC4, 0x08926AE4,
};
static_assert(std::size(kDarkLongMonsBg01Maps) == 16 && std::size(kDarkLongMonsBg01Gfx) == 16 &&
              std::size(kDarkLongMonsBg01Palettes) == 16);

}  // namespace

// Started on the caster: its maps face the target's opponent.
const EfxBgLayer kDarkLongMonsBg02Layer = {
    .header = Header("efxDarkLongMonsBG02", kEfxLayerBg),
    .frames = kDarkLongMonsBg02Frames,
    .nearMaps = kDarkLongMonsBg02Maps,
    .gfx = 0x089284D4,
    .gfxSize = kBossBgGfxBytes,
    .palette = 0x089297DC,
    .copy = kEfxMapCompressed,
    .scroll = kEfxScrollReset,
    .blend = 1,
    .end = kEfxEndClearMap,
};

const EfxRoutineLayer kDarkLongMonsObjLayer = {Header("efxDarkLongMonsOBJ", kEfxLayerRoutine), nullptr,
                                               StepDarkLongMonsObj};
const EfxRoutineLayer kDarkLongMonsBg01Layer = {Header("efxDarkLongMonsBG01", kEfxLayerRoutine), nullptr,
                                                StepHookedBg};
const HookedBgLayerData kDarkLongMonsBg01Data = {
    kDarkLongMonsBg01Frames,
    kDarkLongMonsBg01Maps,
    kDarkLongMonsBg01Gfx,
    kDarkLongMonsBg01Palettes,
    0,
    0,
    1,
    0,
};

// --- CrimsonEye ----------------------------------------------------------------

namespace {

// The standard sine is not constexpr before C++26, so the ring's sine is computed by the functions
// below while compiling.
constexpr double kPi = 3.14159265358979323846;

// sin of x in [-pi, pi] by its series.
constexpr double SeriesSine(double x) {
  double term = x;
  double sum = x;
  for (int n = 1; n < 24; ++n) {
    // Each term comes from the one before, which avoids separate powers and factorials: n = 1
    // turns x into -x^3/6. At x = pi the last term, n = 23, is far below the precision of a
    // double.
    term *= -x * x / ((2.0 * n) * (2.0 * n + 1));
    sum += term;
  }
  return sum;
}
constexpr double SineDegrees(int degrees) {
  // The series needs an angle within half a turn, so 270 becomes -90 and 446 becomes 86. Only the
  // high side is folded, and % keeps the sign, so pass no negative angle; BuildRing passes 0 to
  // 446.
  degrees %= 360;
  if (degrees > 180) degrees -= 360;
  return SeriesSine(degrees * kPi / 180);
}
constexpr int RoundHalfAway(double v) {
  // The cast cuts towards zero, so half is added to the magnitude first and the sign put back:
  // 29.93 gives 30 and -29.93 gives -30.
  return v >= 0 ? static_cast<int>(v + 0.5) : -static_cast<int>(-v + 0.5);
}

constexpr CrimsonEyeRingTable BuildRing() {
  CrimsonEyeRingTable t{};
  for (int h = 0; h < kCrimsonRingPhases; ++h) {
    // Each phase is 4 degrees, so phase 89 stands at 356, one step before phase 0. The minus sign
    // sends the ring towards negative x first: phase 1 is 30 x sin 4 = 2.09, stored as -2. A
    // radius of 30 fits easily in int8_t.
    t.points[h].x = static_cast<int8_t>(-RoundHalfAway(30 * SineDegrees(4 * h)));
    // Adding 90 degrees turns the sine into a cosine, so phase 0 starts at y = 30 and phase 45, at
    // 270 degrees, gives -30.
    t.points[h].y = static_cast<int8_t>(RoundHalfAway(30 * SineDegrees(4 * h + 90)));
  }
  return t;
}
// A constexpr copy, so that the asserts below can read the points; the table other files use is
// copied from it.
constexpr CrimsonEyeRingTable kRing = BuildRing();

constexpr bool RingAt(int h, int x, int y) { return kRing.points[h].x == x && kRing.points[h].y == y; }
// Checks the start, both neighbours of the start, and points at or near each quarter turn. A wrong
// sign, direction or rounding rule stops the build.
static_assert(RingAt(0, 0, 30) && RingAt(1, -2, 30) && RingAt(22, -30, 1) && RingAt(45, 0, -30) &&
              RingAt(67, 30, -1) && RingAt(89, 2, 30));

// Seven pictures of 4 frames and a last one held for 36 make 64, so the background runs from frame
// 145 to the white flash at 209.
constexpr EfxFrame kCrimsonEyeBgFrames[] = {
    {0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}, {7, 36}, {EFX_FRAME_END, 0},
};
constexpr uint32_t kCrimsonEyeBgMaps[] = {0x088F64F0, 0x088F659C, 0x088F6660, 0x088F6724,
                                          0x088F67E8, 0x088F68AC, 0x088F6970, 0x088F6A34};
// The restart marker makes the table loop, one pass being 4 x 2 = 8 frames. It has no end of its
// own, so the 48 in kCrimsonEyeBgFinish1Data stops it after six passes.
constexpr EfxFrame kCrimsonEyeFinish1Frames[] = {
    {0, 2}, {1, 2}, {2, 2}, {3, 2}, {EFX_FRAME_RESTART, 0},
};
constexpr uint32_t kCrimsonEyeFinish1Maps[] = {0x088FCEA8, 0x088FD11C, 0x088FD394, 0x088FD60C};
constexpr uint32_t kCrimsonEyeFinish1Gfx[] = {0x088F6AE0, 0x088F83CC, 0x088F9C44, 0x088FB538};

}  // namespace

const CrimsonEyeRingTable kCrimsonEyeRing = kRing;

// The points lie on a circle of radius about 136 around (120, 64), starting at the screen's top
// left corner and going right along the top. Many lie off the 240 x 160 screen, with negative or
// large coordinates, so the type must be signed and wider than a byte.
const EfxPoint kCrimsonEyeSparkRing[kSparkRingPoints] = {
    {0, 0},     {15, -22},  {34, -41},  {56, -56},  {80, -66},  {107, -71}, {133, -71}, {159, -66},
    {184, -56}, {206, -41}, {225, -22}, {240, 0},   {250, 24},  {255, 51},  {255, 77},  {250, 103},
    {240, 128}, {225, 150}, {206, 169}, {184, 184}, {160, 194}, {133, 199}, {107, 199}, {81, 194},
    {56, 184},  {34, 169},  {15, 150},  {0, 128},   {-10, 104}, {-15, 77},  {-15, 51},  {-10, 25},
};

// One graphics block serves all eight maps. The end clears the map but leaves the blend set.
const EfxBgLayer kCrimsonEyeBgLayer = {
    .header = Header("efxCrimsonEyeBG", kEfxLayerBg),
    .frames = kCrimsonEyeBgFrames,
    .nearMaps = kCrimsonEyeBgMaps,
    .gfx = 0x088F6070,
    .gfxSize = kBossBgGfxBytes,
    .palette = 0x088F64D0,
    .copy = kEfxMapCompressed,
    .blend = 1,
    .end = kEfxEndClearMap,
};

const EfxRoutineLayer kCrimsonEyeObjLayer = {Header("efxCrimsonEyeOBJ", kEfxLayerRoutine), nullptr,
                                             StepCrimsonEyeObj};
// A spark at every step of the first 44; the burst lasts 48.
const EfxEmitterLayer kCrimsonEyeObjFinishLayer = {
    .header = Header("efxCrimsonEyeOBJFinish", kEfxLayerEmitter),
    .interval = 1,
    .count = 44,
    .lifetime = 48,
    .emit = StartCrimsonEyeSpark,
};
const EfxRoutineLayer kCrimsonEyeFinishPieceLayer = {Header("efxCrimsonEyeOBJFinishPiece", kEfxLayerRoutine),
                                                     nullptr, StepCrimsonEyeFinishPiece};
const EfxRoutineLayer kCrimsonEyeBgFinish1Layer = {Header("efxCrimsonEyeBGFinish1", kEfxLayerRoutine),
                                                   nullptr, StepHookedBg};
// Forty-eight runs over a looping table; the blend and the hook stay. Unlike
// the Gorgon's finish, its maps face its owner (the target) itself.
const HookedBgLayerData kCrimsonEyeBgFinish1Data = {
    kCrimsonEyeFinish1Frames, kCrimsonEyeFinish1Maps, kCrimsonEyeFinish1Gfx, nullptr, 0, 48, 0, 1, 1,
};

// --- Timelines -----------------------------------------------------------------

namespace {

// The frame counts from the same base as the other kAtD rows. The last argument is 1 for each
// sound placed this way.
constexpr EfxTimelineRow SoundAt(uint16_t frame, int16_t sound, int16_t x) {
  return Call(kAtD, frame, kEfxAtCaster, SoundAtRow, sound, x, 1);
}
// The row carries only the kind, not the steps, so each fade needs its own BossFadeKind value.
constexpr EfxTimelineRow Fade(uint16_t frame, BossFadeKind kind) {
  return Call(kAtD, frame, kEfxAtCaster, FadeRow, kind);
}

// Rows stand in rising frame order, and rows of one frame are grouped. The quakes join up: 12
// frames from 111 reach the finishing background at 123, and 26 from there reach the hit at 149.
// Hit, MissBranch and HitSound share a frame, in that order, in all three timelines.
constexpr EfxTimelineRow kGorgonRows[] = {
    Pan(kAt, 1),
    Call(kAtD, 11, kEfxAtOpponent, GorgonEyeRow),
    SoundAt(11, 950, 192),
    Layer(kAtD, 37, kEfxAtOpponent, &kGorgonBgDirtLayer.header),
    Call(kAtD, 37, kEfxAtOpponent, SideShiftScrollRow),
    Fade(84, kFadeGorgon1),
    Layer(kAtD, 96, kEfxAtOpponent, &kSuperdruidObj2Layer.header),
    MagicQuake(kAtD, 111, kEfxAtCaster, 12, 4),
    Layer(kAtD, 111, kEfxAtOpponent, &kGorgonBgTwisterLayer.header),
    Call(kAtD, 111, kEfxAtOpponent, GorgonTwisterScrollRow),
    Call(kAtD, 112, kEfxAtOpponent, GorgonObjTwisterRow),
    Fade(122, kFadeGorgon2),
    Call(kAtD, 123, kEfxAtOpponent, GorgonBgFinishRow),
    MagicQuake(kAtD, 123, kEfxAtCaster, 26, 2),
    Hit(kAtD, 149, kEfxHitStandard),
    MissBranch(kAtD, 149),
    HitSound(kAtD, 149),
    End(kAtD, 169, kEfxEndGlow),
};

// This spell goes on after its hit, so EndOnMissRow stands at 236, ahead of the quake, flash and
// window rows. The quake of 62 frames from 237 lasts to the End row at 299. That row passes 0
// rather than kEfxEndGlow, because EndGlowRow is already called at 272.
constexpr EfxTimelineRow kDarkLongMonsRows[] = {
    Pan(kAt, 1),
    Call(kAtD, 11, kEfxAtOpponent, DarkLongMonsObjRow, 188),
    SoundAt(11, 981, 16),
    Layer(kAtD, 43, kEfxAtCaster, &kDarkLongMonsBg02Layer.header),
    Fade(151, kFadeDarkLongMons),
    Call(kAtD, 167, kEfxAtOpponent, DarkLongMonsBg01Row),
    Hit(kAtD, 235, kEfxHitStandard),
    MissBranch(kAtD, 235),
    HitSound(kAtD, 235),
    Call(kAtD, 236, kEfxAtCaster, EndOnMissRow),
    MagicQuake(kAtD, 237, kEfxAtCaster, 62, 9),
    FlashWhite(kAtD, 237, kEfxAtCaster, 10),
    RestWin(kAtD, 247, kEfxAtCaster, 70, 1, 50),
    Layer(kAtD, 247, kEfxAtCaster, &kSuperdruidBg3Layer.header),
    Alpha(kAtD, 247, kEfxAtOpponent, 16, 10, 16, 0),
    SoundAt(247, 982, 192),
    Call(kAtD, 272, kEfxAtCaster, EndGlowRow),
    End(kAtD, 299, 0),
};

// The looping background and the spark burst both start at 217 and last 48, up to the second
// finishing background at 265. The quake starts with them and its 74 frames reach the hit at 291.
constexpr EfxTimelineRow kCrimsonEyeRows[] = {
    Pan(kAt, 1),
    Call(kAtD, 11, kEfxAtOpponent, CrimsonEyeObjRow),
    SoundAt(11, 967, 192),
    Layer(kAtD, 145, kEfxAtOpponent, &kCrimsonEyeBgLayer.header),
    Call(kAtD, 145, kEfxAtOpponent, SideShiftScrollRow),
    FlashWhite(kAtD, 209, kEfxAtOpponent, 10),
    Call(kAtD, 217, kEfxAtOpponent, CrimsonEyeBgFinish1Row),
    Layer(kAtD, 217, kEfxAtOpponent, &kCrimsonEyeObjFinishLayer.header),
    MagicQuake(kAtD, 217, kEfxAtCaster, 74, 2),
    Fade(257, kFadeCrimsonEye),
    Call(kAtD, 265, kEfxAtOpponent, CrimsonEyeBgFinishRow),
    Hit(kAtD, 291, kEfxHitStandard),
    MissBranch(kAtD, 291),
    HitSound(kAtD, 291),
    End(kAtD, 311, kEfxEndGlow),
};

constexpr EfxTimeline kGorgonTimeline = {TimelineHeader("efxGorgon"), kGorgonRows, std::size(kGorgonRows)};
constexpr EfxTimeline kDarkLongMonsTimeline = {TimelineHeader("efxDarkLongMons"), kDarkLongMonsRows,
                                               std::size(kDarkLongMonsRows)};
constexpr EfxTimeline kCrimsonEyeTimeline = {TimelineHeader("efxCrimsonEye"), kCrimsonEyeRows,
                                             std::size(kCrimsonEyeRows)};

}  // namespace

// The timelines are local to this file, so other code reaches them through these three starter
// rows.
const EfxStarterRow kGorgonStarter = {&kGorgonTimeline, 1, 1, 0, 0};
const EfxStarterRow kDarkLongMonsStarter = {&kDarkLongMonsTimeline, 1, 1, 0, 0};
const EfxStarterRow kCrimsonEyeStarter = {&kCrimsonEyeTimeline, 1, 1, 0, 0};

// Each row gives the sum of the table's durations and its entry count with the closing marker: the
// dirt table has 55 frames and 11 + 1 = 12 entries. For the looping CrimsonEye table the sum is
// one pass, 8. Update the sum by hand when a duration changes; the count follows by itself.
const EfxFrameTableCheck kBossBFrameTableChecks[] = {
    {"efxGorgonBGDirt", kGorgonDirtFrames, 55, static_cast<int32_t>(std::size(kGorgonDirtFrames))},
    {"efxGorgonBGTwister", kGorgonTwisterFrames, 12, static_cast<int32_t>(std::size(kGorgonTwisterFrames))},
    {"efxGorgonBGFinish", kGorgonFinishFrames, 26, static_cast<int32_t>(std::size(kGorgonFinishFrames))},
    {"efxDarkLongMonsBG02", kDarkLongMonsBg02Frames, 120,
     static_cast<int32_t>(std::size(kDarkLongMonsBg02Frames))},
    {"efxDarkLongMonsBG01", kDarkLongMonsBg01Frames, 64,
     static_cast<int32_t>(std::size(kDarkLongMonsBg01Frames))},
    {"efxCrimsonEyeBG", kCrimsonEyeBgFrames, 64, static_cast<int32_t>(std::size(kCrimsonEyeBgFrames))},
    {"efxCrimsonEyeBGFinish1", kCrimsonEyeFinish1Frames, 8,
     static_cast<int32_t>(std::size(kCrimsonEyeFinish1Frames))},
};
// The array is declared without a bound, so users rely on the separate count constant; this keeps
// the two equal when a row is added.
static_assert(std::size(kBossBFrameTableChecks) == kBossBFrameTableCheckCount);
