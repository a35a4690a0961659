/*
 * Holds the level-up display's data: where each stat is written, the layers of the word plate, and
 * the timeline that starts them. The timeline points at the layers, and the two background layers
 * point at frame tables and at address arrays that are filled at run time.
 */
#include "data/level_up_tables.h"

#include <array>

#include "battleanim/level_up_screen.h"
#include "data/efx_timeline_rows.h"
#include "rules/battle_unit.h"

// These four arrays start as zeros and have to be filled before a layer reads them. The layers are
// const but keep pointers to the arrays, so they see whatever is stored later.
uint32_t gLvupBgMaps[kLvupBgFrameCount];
uint32_t gLvupBgGfx[kLvupBgFrameCount];
uint32_t gLvupBg2Maps[kLvupBg2FrameCount];
uint32_t gLvupBg2Gfx[kLvupBg2FrameCount];

// The third value is a cell in a map 32 tiles wide: 11 * 32 + 2 = 354 is row 11, column 2. Only
// the power or magic row needs two different text ids.
const LevelupStatRow kLevelupStatRows[kLevelupStatRowCount] = {
    {1227, 1227, 11 * 32 + 2, kGainHp},           // maximum HP
    {1248, 1249, 13 * 32 + 2, kGainPower},        // power, or magic
    {1230, 1230, 15 * 32 + 2, kGainSkill},        // skill
    {1231, 1231, 17 * 32 + 2, kGainSpeed},        // speed
    {1232, 1232, 11 * 32 + 10, kGainLuck},        // luck
    {1233, 1233, 13 * 32 + 10, kGainDefense},     // defence
    {1234, 1234, 15 * 32 + 10, kGainResistance},  // resistance
    {1241, 1241, 17 * 32 + 10, kGainCon},         // constitution
};
static_assert(std::size(kLevelupStatRows) == kLevelupStatRowCount);

namespace {

using namespace efx_rows;

constexpr uint16_t kLvupBgGfxBytes = 0x2000;

constexpr EfxFrame kLvupBgFrames[] = {
    {0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1},  {5, 1},
    {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}, {EFX_FRAME_END, 0},
};
static_assert(std::size(kLvupBgFrames) == kLvupBgFrameCount + 1);

// Five maps of 1 frame and one of 28 make 33 frames. Started at 24, the opening lasts to about 57,
// just before the plate starts at 58.
constexpr EfxFrame kLvupBg2Frames[] = {
    {0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 28}, {EFX_FRAME_END, 0},
};
static_assert(std::size(kLvupBg2Frames) == kLvupBg2FrameCount + 1);

}  // namespace

// The word plate: eleven pictures, each with its own tiles, over a blend.
const EfxBgLayer kLvupBgLayer = {
    .header = Header("efxLvupBG", kEfxLayerBg),
    .frames = kLvupBgFrames,
    .nearMaps = gLvupBgMaps,
    .farMaps = nullptr,
    .frameGfx = gLvupBgGfx,
    .framePalettes = nullptr,
    .gfx = 0,
    .gfxSize = kLvupBgGfxBytes,
    .palette = 0x087F9D1C,
    .copy = kEfxMapCompressed,
    .width = 0,
    .height = 0,
    .scroll = kEfxScrollKeep,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
    .fill = {},
    .valueSounds = nullptr,
    .motion = {},
    .windowsOff = 0,
};

// The plate's opening: six maps over one picture, the last held.
const EfxBgLayer kLvupBg2Layer = {
    .header = Header("efxLvupBG2", kEfxLayerBg),
    .frames = kLvupBg2Frames,
    .nearMaps = gLvupBg2Maps,
    .farMaps = nullptr,
    .frameGfx = gLvupBg2Gfx,
    .framePalettes = nullptr,
    .gfx = 0,
    .gfxSize = kLvupBgGfxBytes,
    .palette = kLvupBannerPalette,
    .copy = kEfxMapCompressed,
    .width = 0,
    .height = 0,
    .scroll = kEfxScrollKeep,
    .blend = 0,
    .end = 0,
    .fill = {},
    .valueSounds = nullptr,
    .motion = {},
    .windowsOff = 0,
};

const EfxRoutineLayer kLvupObj2Layer = {Header("efxLvupOBJ2", kEfxLayerRoutine), StartLvupObj2Layer,
                                        StepLvupObj2Layer};
// The start routine is null, so all of this layer's work is done in its step routine.
const EfxRoutineLayer kLvupBgColLayer = {Header("efxLvupBGCOL", kEfxLayerRoutine), nullptr,
                                         StepLvupBgColLayer};

// A Layer row keeps only the header's address, so the kind in that header must match the struct
// around it. The plate's eleven frames from 58 run out at about 69, before the glow ends at 72.
const EfxTimelineRow kLevelupBannerRows[] = {
    Call(kAt, 0, kEfxAtCaster, StartLevelupBannerGlow),
    Call(kAt, 0, kEfxAtCaster, StartLevelupBannerSprite, 120, 88),
    Layer(kAt, 24, kEfxAtCaster, &kLvupBg2Layer.header),
    Layer(kAt, 24, kEfxAtCaster, &kLvupBgColLayer.header),
    Layer(kAt, 58, kEfxAtCaster, &kLvupBgLayer.header),
    Call(kAt, 72, kEfxAtCaster, EndLevelupBannerGlow),
};
static_assert(std::size(kLevelupBannerRows) == 6);
