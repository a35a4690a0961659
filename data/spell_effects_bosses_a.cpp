#include "data/spell_effects_bosses_a.h"

#include <iterator>

#include "battleanim/effects/boss_effects_darkgrado.h"
#include "battleanim/effects/tome_effects.h"
#include "data/efx_timeline_rows.h"

// --- "efxDarkGrado" -----------------------------------------------------------

// Value 2 is never shown.
const EfxFrame kDarkGradoBg01Frames[] = {
    {0, 24}, {1, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}, {7, 4}, {8, 4}, {9, 4}, {10, 4}, {EFX_FRAME_END, 0},
};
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
const EfxFrame kDarkGradoBg02DriftFrames[] = {{0, 96}, {EFX_FRAME_END, 0}};
const uint32_t kDarkGradoBg02DriftMaps[] = {0x088F5910};
const uint32_t kDarkGradoBg02DriftGfx[] = {0x088F4740};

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

const DarkGradoShiftSpeed kDarkGradoPieceACycle[] = {
    {-64, 2688}, {-128, 1920}, {0, 2304}, {-64, 2304}, {-128, 2688}, {0, 1920},
};
static_assert(std::size(kDarkGradoPieceACycle) == kDarkGradoPieceCycle);
const DarkGradoShiftSpeed kDarkGradoPieceBCycle[] = {
    {-24, 1344}, {-56, 960}, {-88, 1152}, {-24, 1152}, {-56, 1344}, {-88, 960},
};
static_assert(std::size(kDarkGradoPieceBCycle) == kDarkGradoPieceCycle);

namespace {

using namespace efx_rows;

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

const EfxTimeline kDarkGradoTimeline = {TimelineHeader("efxDarkGrado"), kDarkGradoRows,
                                        static_cast<uint16_t>(std::size(kDarkGradoRows))};

}  // namespace

// {timeline, glow, miss flag, variant, variant number}: the glow starts on
// the hit frame.
const EfxStarterRow kDarkGradoStarter = {&kDarkGradoTimeline, 0, 1, 0, 0};

const EfxFrameTableCheck kBossAFrameTableChecks[] = {
    {"efxDarkGradoBG01", kDarkGradoBg01Frames, 60, static_cast<int32_t>(std::size(kDarkGradoBg01Frames))},
    {"efxDarkGradoBG02", kDarkGradoBg02Frames, 78, static_cast<int32_t>(std::size(kDarkGradoBg02Frames))},
    {"efxDarkGradoBG02 drift", kDarkGradoBg02DriftFrames, 96,
     static_cast<int32_t>(std::size(kDarkGradoBg02DriftFrames))},
};
static_assert(std::size(kBossAFrameTableChecks) == kBossAFrameTableCheckCount);
