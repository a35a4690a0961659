/*
 * Describes one spell animation in two strengths as constant data. Frame tables list pairs of
 * frame value and duration, and a background layer joins such a table to its maps, graphics and
 * palette, with the value as index into the maps. The rows of kFireTimeline point at the layers'
 * headers and say on which frame each one starts. Both starters name that one timeline and differ
 * in the variant, which picks the impact rows by mask bit. Layers have to be defined before the
 * rows that take their addresses.
 */
#include "data/spell_effects_fire.h"

#include <array>

#include "data/spell_effect_starters.h"

namespace {

// Bit n of a row's mask stands for variant n. kElfireStarter carries variant 1, so it takes the
// rows marked 1 << 1; rows left at mask 0 are the ones both spells share.
constexpr uint8_t kFire = 1 << 0;
constexpr uint8_t kElfire = 1 << 1;
constexpr uint16_t kEfxBgGfxBytes = 8192;
constexpr uint16_t kEfxObjGfxBytes = 4096;
constexpr uint16_t kElfireObjGfxBytes = 2048;
constexpr uint16_t kSemiTransparentSprite = 0x400;

constexpr EfxLayerHeader Header(const char* name, EfxLayerKind kind, uint8_t tag = 0) {
  return {EfxLayerScript(name), kind, kSpellEffectTree, tag, 0};
}

// --- "efxFireBG": the flames rising around the caster -------------------------

constexpr EfxFrame kFireBgFrames[] = {
    {0, 3},
    {1, 2},
    {2, 2},
    {3, 2},
    {4, 2},
    {5, 2},
    {6, 2},
    {7, 2},
    {8, 2},
    {9, 3},
    {10, 3},
    {11, 3},
    {EFX_FRAME_END, 0},
};
constexpr uint32_t kFireBgNearMaps[] = {
    0x08836874, 0x0883691C, 0x088369C4, 0x08836A7C, 0x08836B44, 0x08836C14,
    0x08836D14, 0x08836E1C, 0x08836F30, 0x08837068, 0x0883716C, 0x08837240,
};
// Runs parallel to the near maps: the same frame value indexes either list, so a frame added to
// kFireBgFrames needs an entry in both, at the same place.
constexpr uint32_t kFireBgFarMaps[] = {
    0x08837300, 0x088373A8, 0x08837450, 0x08837508, 0x088375D0, 0x088376A0,
    0x088377A0, 0x088378A8, 0x088379BC, 0x08837AF4, 0x08837BF8, 0x08837CCC,
};
static_assert(std::size(kFireBgNearMaps) == 12 && std::size(kFireBgFarMaps) == 12);

// --- "efxFireHITBG": the blast on the opponent, new graphics by frame --------

constexpr EfxFrame kFireHitBgFrames[] = {
    {0, 1},  {1, 1},
    {2, 1},  {3, 1},
    {4, 1},  {5, 1},
    {6, 1},  {7, 1},
    {8, 1},  {9, 1},
    {10, 1}, {11, 1},
    {12, 1}, {13, 1},
    {14, 1}, {15, 1},
    {16, 1}, {17, 1},
    {18, 2}, {19, 2},
    {20, 4}, {EFX_FRAME_END, 0},
};
constexpr uint32_t kFireHitBgMaps[] = {
    0x088416D0, 0x0884177C, 0x08841834, 0x08841900, 0x088419E0, 0x08841AD4, 0x08841BEC,
    0x08841D18, 0x08841E50, 0x08841F94, 0x088420E8, 0x08842240, 0x088423A8, 0x08842514,
    0x08842690, 0x08842824, 0x088429C4, 0x08842B64, 0x08842D04, 0x08842EA4, 0x08843034,
};
// Indexed by the same frame value as the maps, so an address is repeated for as long as the
// graphics stay the same. Values 0 to 5 share one set, value 6 brings the next, and from 15 on
// each value has its own.
constexpr uint32_t kFireHitBgGfx[] = {
    0x08838AB8, 0x08838AB8, 0x08838AB8, 0x08838AB8, 0x08838AB8, 0x08838AB8,  // 0-5
    0x088397F4, 0x088397F4, 0x088397F4,                                      // 6-8
    0x0883A4D0, 0x0883A4D0,                                                  // 9-10
    0x0883B2F8, 0x0883B2F8,                                                  // 11-12
    0x0883C2EC, 0x0883C2EC,                                                  // 13-14
    0x0883D588, 0x0883E154, 0x0883ED4C, 0x0883F8A4, 0x088403A0, 0x08840DA8,  // 15-20
};
static_assert(std::size(kFireHitBgMaps) == 21 && std::size(kFireHitBgGfx) == 21);

// --- "efxElfireBGCOL": the opponent's blaze flickering -------------------------

constexpr EfxFrame kElfireBgColFrames[] = {
    {0, 2}, {1, 2}, {2, 2}, {3, 2},  {4, 2},  {5, 2},  {6, 2},  {4, 2},  {6, 2},  {4, 2}, {6, 2},
    {7, 2}, {8, 1}, {9, 1}, {10, 1}, {11, 1}, {12, 1}, {13, 2}, {14, 2}, {15, 3}, {0, 2}, {EFX_FRAME_END, 0},
};

constexpr EfxTimedSound kFireObjSounds[] = {{37, 242, kEfxAtCaster}};

}  // namespace

const EfxBgLayer kFireBgLayer = {
    .header = Header("efxFireBG", kEfxLayerBg),
    .frames = kFireBgFrames,
    .nearMaps = kFireBgNearMaps,
    .farMaps = kFireBgFarMaps,
    .gfx = 0x08835C5C,
    .gfxSize = kEfxBgGfxBytes,
    .palette = 0x08836854,
    .copy = kEfxMapCompressed,
    .scroll = kEfxScrollKeep,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
};

// The fire ball in the caster's hand, 8 pixels before it and 8 below.
const EfxObjLayer kFireObjLayer = {
    .header = Header("efxFireOBJ", kEfxLayerObj),
    .scripts = {0x08838A60, 0x088386D8, 0x08838A8C, 0x08838704},
    .palette = 0x08838388,
    .gfx = 0x08837D8C,
    .gfxSize = kEfxObjGfxBytes,
    .dx = 8,
    .dy = 8,
    .lifetime = 51,
    .sounds = kFireObjSounds,
    .soundCount = static_cast<uint8_t>(std::size(kFireObjSounds)),
};

// The graphics come from frameGfx, so no single gfx address or size is set. The table's 26 frames
// start at 60 and are over at 86, before the end row at 96; at close range 52 + 26 = 78 comes
// before 85.
const EfxBgLayer kFireHitBgLayer = {
    .header = Header("efxFireHITBG", kEfxLayerBg),
    .frames = kFireHitBgFrames,
    .nearMaps = kFireHitBgMaps,
    .farMaps = nullptr,
    .frameGfx = kFireHitBgGfx,
    .palette = 0x088416B0,
    .copy = kEfxMapCompressed,
    .scroll = kEfxScrollSide,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
};

// One map for both distances; the two columns right of it get the effect
// set's bank and tiles so the far view shows no stray tiles.
const EfxStaticBgLayer kElfireBgLayer = {
    .header = Header("efxElfireBG", kEfxLayerStaticBg),
    .gfx = 0x088431B8,
    .gfxSize = kEfxBgGfxBytes,
    .nearMap = 0x08844374,
    .farMap = 0x08844374,
    .copy = kEfxMapCompressed,
    .scroll = kEfxScrollResetThenSide,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
    .fill = {30, 2, 0, 20},
    .lifetime = 40,
};

// Supplies the colours for kElfireBgLayer, which names no palette, so both start on the same
// frame. The table swings between values 4 and 6, climbs to 15 and returns to 0 for its last 2
// frames, 38 in all against the background's 40.
const EfxBgColLayer kElfireBgColLayer = {
    .header = Header("efxElfireBGCOL", kEfxLayerBgCol, kSpellPaletteLayerTag),
    .frames = kElfireBgColFrames,
    .strip = kElfireColorStrip,
    .transform = kEfxColorsAsStored,
    .loadFirst = 1,
};

const EfxObjLayer kElfireObjLayer = {
    .header = Header("efxElfireOBJ", kEfxLayerObj),
    .scripts = {0x08846418, 0x088455F8, 0x08846418, 0x088455F8},
    .palette = 0x08844834,
    .gfx = 0x088445BC,
    .gfxSize = kElfireObjGfxBytes,
    .dx = 8,
    .lifetime = 41,
    .attrAdd = kSemiTransparentSprite,
};

namespace {

constexpr EfxTimelineRow Row(uint16_t frame, uint16_t nearFrame, EfxAction action, EfxTarget at,
                             uint8_t variants = 0, const EfxLayerHeader* layer = nullptr, int16_t arg = 0) {
  return {frame, nearFrame, kEfxFrameNearColumn, action, at, variants, layer, {arg}};
}

// Frames in distance modes 1-4, then in mode 0.
constexpr uint16_t kFireHitFrame = 60, kFireNearHitFrame = 52;
// The hit lands 8 frames sooner at close range, 52 instead of 60, and the pan moves by the same 8,
// from 40 to 32. On the hit frame the order is hit, miss branch, impact rows; the impact sounds
// and layers carry a variant bit, the other rows none.
constexpr EfxTimelineRow kFireRows[] = {
    Row(1, 1, kEfxActLayer, kEfxAtCaster, 0, &kFireBgLayer.header),
    Row(1, 1, kEfxActLayer, kEfxAtCaster, 0, &kFireObjLayer.header),
    Row(1, 1, kEfxActSound, kEfxAtCaster, 0, nullptr, 241),
    Row(40, 32, kEfxActPan, kEfxAtCaster, 0, nullptr, -1),
    Row(kFireHitFrame, kFireNearHitFrame, kEfxActHit, kEfxAtOpponent, 0, nullptr, kEfxHitStandard),
    Row(kFireHitFrame, kFireNearHitFrame, kEfxActMissBranch, kEfxAtOpponent),
    Row(kFireHitFrame, kFireNearHitFrame, kEfxActSound, kEfxAtOpponent, kFire, nullptr, 247),
    Row(kFireHitFrame, kFireNearHitFrame, kEfxActLayer, kEfxAtOpponent, kFire, &kFireHitBgLayer.header),
    Row(kFireHitFrame, kFireNearHitFrame, kEfxActSound, kEfxAtOpponent, kElfire, nullptr, 248),
    Row(kFireHitFrame, kFireNearHitFrame, kEfxActLayer, kEfxAtOpponent, kElfire, &kElfireBgLayer.header),
    Row(kFireHitFrame, kFireNearHitFrame, kEfxActLayer, kEfxAtOpponent, kElfire, &kElfireBgColLayer.header),
    Row(kFireHitFrame, kFireNearHitFrame, kEfxActLayer, kEfxAtOpponent, kElfire, &kElfireObjLayer.header),
    Row(kFireHitFrame, kFireNearHitFrame, kEfxActHitSound, kEfxAtOpponent),
    Row(96, 85, kEfxActEnd, kEfxAtCaster, 0, nullptr, kEfxEndGlow),
};

}  // namespace

const EfxTimeline kFireTimeline = {
    .header = {EfxTimelineScript("efxFire"), kEfxLayerTimeline, kSpellEffectTree, 0, 1},
    .rows = kFireRows,
    .rowCount = static_cast<uint16_t>(std::size(kFireRows)),
};

const EfxStarterRow kFireStarter = {&kFireTimeline, 1, 1, 0, 0};
const EfxStarterRow kElfireStarter = {&kFireTimeline, 1, 1, 1, 0};

// Each entry gives the sum of the durations and the table's length with its end mark: efxFireBG
// adds up to 3 + 8 * 2 + 3 * 3 = 28 frames in 13 entries. Change a duration and the total must
// follow.
const EfxFrameTableCheck kFireFrameTableChecks[] = {
    {"efxFireBG", kFireBgFrames, 28, static_cast<int32_t>(std::size(kFireBgFrames))},
    {"efxFireHITBG", kFireHitBgFrames, 26, static_cast<int32_t>(std::size(kFireHitBgFrames))},
    {"efxElfireBGCOL", kElfireBgColFrames, 38, static_cast<int32_t>(std::size(kElfireBgColFrames))},
};
// The header declares the array without a bound, so users of the header need the constant for its
// length; this ties the two together.
static_assert(std::size(kFireFrameTableChecks) == kFireFrameTableCheckCount);
