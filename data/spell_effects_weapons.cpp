/*
 * Describes in constant data how thrown weapons, arrows, a ballista bolt, the song and dance, and
 * the breath attacks play out in battle. A starter row names a timeline and a variant; the
 * timeline's rows say at which frame a layer, a sound, the hit or the end comes, and the layers
 * point to frame tables, graphics and colours. Rows and starters hold addresses, so what they name
 * needs static storage. The two functions near the end do the choosing that fixed rows cannot: one
 * turns a class number into a spear look, the other turns that look into its sprite layer.
 */
#include "data/spell_effects_weapons.h"

#include <array>

#include "battleanim/effects/weapon_effects.h"
#include "data/efx_address_lists.h"
#include "data/efx_timeline_rows.h"
#include "data/spell_effect_starters.h"

using namespace efx_rows;

namespace {

// Byte counts shared by the layers that load tiles from one address. The arrow gives its own
// smaller count, and the song's background gives none because it lists a tile address for each
// frame number.
constexpr uint16_t kWeaponBgGfxBytes = 8192;
constexpr uint16_t kWeaponObjGfxBytes = 4096;

// --- "efxDummymagic" -----------------------------------------------------------

constexpr EfxTimelineRow kDummymagicRows[] = {
    Hit(kAt, 1, kEfxHitMarkOnly),
    End(kAt, 10, kEfxEndTurnMark),
};

// --- "efxTeono": the hand axe flies out and, from afar, comes back --------------

constexpr EfxTimelineRow kTeonoRows[] = {
    Pan(kAt, 1),
    Layer(kAt, 1, kEfxAtCaster, &kTeonoFlightLayer.header),
    Hit(kAt, 1, kEfxHitWeapon),
    End(kAt, 80, 0),
};

// --- "efxArrow" ----------------------------------------------------------------

const EfxObjLayer kArrowObjLayer = {
    .header = Header("efxArrowOBJ", kEfxLayerObj),
    .scripts = {0x0881AF04, 0x0881AE78, 0x0881AF14, 0x0881AE88},
    .palette = kFlyingWeaponPalette,
    .gfx = 0x0881ADD0,
    .gfxSize = 96,
    .lifetime = 4,
};

// The sprite lives 4 frames from frame 1. The end row is timed by kAtD while the rows before it
// use kAt.
constexpr EfxTimelineRow kArrowRows[] = {
    Pan(kAt, 1),
    Layer(kAt, 1, kEfxAtCaster, &kArrowObjLayer.header),
    Sound(kAt, 1, kEfxAtCaster, 204),
    Hit(kAt, 1, kEfxHitWeapon),
    End(kAtD, 10, 0),
};

// --- "efxTeyari": the thrown spear in eleven looks ------------------------------

constexpr uint32_t kSpearPairA[4] = {0x0881CABC, 0x0881C868, 0x0881CABC, 0x0881C868};
constexpr uint32_t kSpearPairB[4] = {0x0881CF7C, 0x0881CD1C, 0x0881CF7C, 0x0881CD1C};

// The looks differ only in colours, tiles and script pair. The pair is written twice, so script
// slots 2 and 3 repeat 0 and 1. This must stay constexpr, as must kThrownLooks, or
// kTeyariLookLayers could not be built at compile time.
constexpr EfxObjLayer SpearSprite(const ThrownLook& look) {
  const uint32_t* pair = look.pairB ? kSpearPairB : kSpearPairA;
  EfxObjLayer layer = {
      .header = Header("efxTeyariOBJ", kEfxLayerObj),
      .scripts = {pair[0], pair[1], pair[2], pair[3]},
      .palette = look.palette,
      .gfx = look.gfx,
      .gfxSize = kWeaponObjGfxBytes,
      .dx = -56,  // in front of the caster
      .lifetime = 12,
  };
  return layer;
}

// No row starts the spear's sprite, because the look depends on the class while these rows are
// fixed. TeyariLookLayer hands out the layer for the chosen look, whose lifetime of 12 fits before
// the end row at 16.
constexpr EfxTimelineRow kTeyariRows[] = {
    Pan(kAt, 1),
    Sound(kAt, 1, kEfxAtCaster, 202),
    Hit(kAt, 1, kEfxHitWeapon),
    End(kAt, 16, 0),
};

}  // namespace

// Look 13 shares look 6's colours and tiles; look 12 has no class.
constexpr ThrownLook kThrownLooks[kThrownLookCount] = {
    {3, 0, 0x0881B154, 0x0881AF24, {0, 0}},    {4, 1, 0x0881B390, 0x0881B174, {5, 6}},
    {5, 0, 0x0881B5C8, 0x0881B3B0, {78, 0}},   {6, 1, 0x0881B804, 0x0881B5E8, {7, 0}},
    {7, 1, 0x0881BA50, 0x0881B824, {72, 0}},   {8, 1, 0x0881BCB8, 0x0881BA70, {73, 0}},
    {9, 1, 0x0881BF10, 0x0881BCD8, {31, 32}},  {10, 1, 0x0881C194, 0x0881BF30, {33, 34}},
    {11, 1, 0x0881C424, 0x0881C1B4, {11, 12}}, {12, 1, 0x0881C674, 0x0881C444, {0, 0}},
    {13, 1, 0x0881B804, 0x0881B5E8, {8, 0}},
};

namespace {

// One layer for each entry of kThrownLooks, in the same order. TeyariLookLayer finds a layer by
// its position, so a look added or moved there must be added or moved here too.
constexpr EfxObjLayer kTeyariLookLayers[kThrownLookCount] = {
    SpearSprite(kThrownLooks[0]), SpearSprite(kThrownLooks[1]),  SpearSprite(kThrownLooks[2]),
    SpearSprite(kThrownLooks[3]), SpearSprite(kThrownLooks[4]),  SpearSprite(kThrownLooks[5]),
    SpearSprite(kThrownLooks[6]), SpearSprite(kThrownLooks[7]),  SpearSprite(kThrownLooks[8]),
    SpearSprite(kThrownLooks[9]), SpearSprite(kThrownLooks[10]),
};

// --- "efxSong", "efxDance" and "efxDancepara": one member ----------------------
// Variant 0 is the song, 1 the dance, 2-5 the dance's four colourings
// (palette numbers 1-4). The song and the dance refresh the unit; the
// colourings only release it and hand it its turn.

constexpr uint8_t kSong = 1 << 0;
constexpr uint8_t kDance = 1 << 1;
// Variant v has the bit 1 << v, so one row can serve several variants. These are bits 2 to 5: 4 +
// 8 + 16 + 32 = 0x3C. With the dance's bit added, kLaterDances is 0x3E.
constexpr uint8_t kColourings = 0x3C;
constexpr uint8_t kLaterDances = kDance | kColourings;
constexpr uint8_t kRefreshes = kSong | kDance;
// The song and the dance share palette number 0, so six variants need only five palettes.
constexpr int kSongPalettes = 5;

// Twenty-six steps of 2 frames and a last one held for 48 make 100 frames. For the song that runs
// from 39 to 139, the frame of its hit row, so a change of length here moves the picture away from
// the rows timed to it.
constexpr EfxFrame kSongBgFrames[] = {
    {0, 2},  {1, 2},  {2, 2},  {3, 2},  {4, 2},  {5, 2},   {6, 2},
    {7, 2},  {8, 2},  {9, 2},  {10, 2}, {11, 2}, {12, 2},  {13, 2},
    {14, 2}, {15, 2}, {16, 2}, {17, 2}, {18, 2}, {19, 2},  {20, 2},
    {21, 2}, {22, 2}, {23, 2}, {24, 2}, {25, 2}, {26, 48}, {EFX_FRAME_END, 0},
};
// One tile address for each frame number of kSongBgFrames, repeated while neighbours share tiles:
// frame number 12 uses the second set, 0x08993234. The assertion below holds the table at 27
// entries, for numbers 0 to 26, so a new frame number needs an entry here.
constexpr uint32_t kSongBgGfx[] = {
    0x08992668, 0x08992668, 0x08992668, 0x08992668, 0x08992668, 0x08992668, 0x08992668,
    0x08992668, 0x08992668, 0x08992668,                                                  // 0-9
    0x08993234, 0x08993234, 0x08993234, 0x08993234, 0x08993234,                          // 10-14
    0x08993E70, 0x08993E70, 0x08993E70, 0x08993E70, 0x08993E70, 0x08993E70, 0x08993E70,  // 15-21
    0x08994940, 0x08994940, 0x08994940, 0x08994940, 0x08994940,                          // 22-26
};
static_assert(std::size(kSongBgGfx) == 27);

// The palettes lie 32 bytes apart: p = 3 gives 0x08994E94 + 96 = 0x08994EF4. Keep p below
// kSongPalettes.
constexpr uint32_t SongPalette(int p) { return 0x08994E94 + 32 * static_cast<uint32_t>(p); }

// The maps are the ROM's list that start-up finds; without it the layer
// keeps its frames and end and draws no map.
constexpr EfxBgLayer SongBg(int p) {
  // Only the address of the map list is stored, which is how a compile-time layer can refer to a
  // list found at start-up. The five layers built from this differ in palette alone.
  EfxBgLayer layer = {
      .header = Header("efxSongBG", kEfxLayerBg),
      .frames = kSongBgFrames,
      .nearMaps = gSongBgMaps,
      .farMaps = nullptr,
      .frameGfx = kSongBgGfx,
      .palette = SongPalette(p),
      .copy = kEfxMapCompressed,
      .scroll = kEfxScrollKeep,
      .blend = 1,
      .end = kEfxEndClearMap | kEfxEndRestoreBlend,
  };
  return layer;
}

// Takes its colours from SongPalette just as SongBg does, so the sprite and the background of one
// palette number match.
constexpr EfxObjLayer SongObj(int p) {
  EfxObjLayer layer = {
      .header = Header("efxSongOBJ", kEfxLayerObj),
      .scripts = {0x08998758, 0x08998758, 0x08998758, 0x08998758},
      .palette = SongPalette(p),
      .gfx = 0x089965F8,
      .gfxSize = kWeaponObjGfxBytes,
      .lifetime = 57,  // past its 56 frames
  };
  return layer;
}

// Indexed by palette number and not by variant: variant 5 uses entry 4, and the song and the dance
// both use entry 0.
constexpr EfxBgLayer kSongBgLayers[kSongPalettes] = {SongBg(0), SongBg(1), SongBg(2), SongBg(3), SongBg(4)};
constexpr EfxObjLayer kSongObjLayers[kSongPalettes] = {SongObj(0), SongObj(1), SongObj(2), SongObj(3),
                                                       SongObj(4)};

// The song's frames; the dances come 14 frames sooner.
constexpr EfxTimelineRow SongRow(uint8_t variants, uint16_t songFrame, EfxTimelineRow row) {
  // Both frame fields are overwritten, so the 0 passed to the row builders below is a placeholder.
  // The test is for exactly kSong: a mask joining the song with a dance would get the dance's
  // time, which is why the song has rows of its own. A songFrame of 39 becomes 25 for the dances;
  // one below 14 would wrap round in uint16_t.
  row.frame = row.nearFrame = static_cast<uint16_t>(variants == kSong ? songFrame : songFrame - 14);
  row.variants = variants;
  return row;
}

// Expands to two rows with no comma after the second, so the place of use supplies it. One p picks
// both layers, which keeps their colours together.
#define KVD_SONG_LAYERS(variants, p)                                              \
  SongRow(variants, 39, Layer(kAt, 0, kEfxAtOpponent, &kSongBgLayers[p].header)), \
      SongRow(variants, 39, Layer(kAt, 0, kEfxAtOpponent, &kSongObjLayers[p].header))

// Uses the same base frame, 39, as the layer rows, so these begin together with the picture. The
// second Alpha's 60 and 40 add up to the 100 frames of kSongBgFrames; change them together.
#define KVD_SONG_START(variants)                                           \
  SongRow(variants, 39, RestWin(kAt, 0, kEfxAtOpponent, 130, 1, 100)),     \
      SongRow(variants, 39, Blend(kAt, 0, 1, 0, 16, 0)),                   \
      SongRow(variants, 39, Alpha(kAt, 0, kEfxAtOpponent, 0, 8, 0, 16)),   \
      SongRow(variants, 39, Alpha(kAt, 0, kEfxAtOpponent, 60, 40, 16, 0)), \
      SongRow(variants, 39, Sound(kAt, 0, kEfxAtOpponent, 239))

// The table as a whole is not in frame order, but the rows of any one variant are. Variant 3, for
// example, takes the layers of palette 2 and the start rows at 25, the mark-only hit at 125 and
// the end at 165, while the song takes its own at 39, 139 and 179. A new variant needs its own
// layer rows and a place in the masks of the start, hit and end rows.
constexpr EfxTimelineRow kSongRows[] = {
    KVD_SONG_LAYERS(kSong, 0),
    KVD_SONG_LAYERS(kDance, 0),
    KVD_SONG_LAYERS(1 << 2, 1),
    KVD_SONG_LAYERS(1 << 3, 2),
    KVD_SONG_LAYERS(1 << 4, 3),
    KVD_SONG_LAYERS(1 << 5, 4),
    KVD_SONG_START(kSong),
    KVD_SONG_START(kLaterDances),
    // The refreshes start the status change (the dodge on a miss) and give
    // the unit its colours back either way; the colourings only mark.
    SongRow(kSong, 139, Hit(kAt, 0, kEfxHitStatus)),
    SongRow(kDance, 139, Hit(kAt, 0, kEfxHitStatus)),
    SongRow(kColourings, 139, Hit(kAt, 0, kEfxHitMarkOnly)),
    SongRow(kSong, 139, Call(kAt, 0, kEfxAtOpponent, EfxCallRestoreSongPalette)),
    SongRow(kDance, 139, Call(kAt, 0, kEfxAtOpponent, EfxCallRestoreSongPalette)),
    SongRow(kSong, 179, End(kAt, 0, kEfxEndTurnMarkAlways)),
    SongRow(kLaterDances, 179, End(kAt, 0, kEfxEndTurnMarkAlways)),
};
static_assert(kRefreshes == 3);

#undef KVD_SONG_LAYERS
#undef KVD_SONG_START

// --- "efxShooter": the ballista bolt -------------------------------------------

// Drawn from the caster side's own tiles and colours.
const EfxObjLayer kShooterObjLayer = {
    .header = Header("efxShooterOBJ", kEfxLayerObj),
    .scripts = {0x0881D080, 0x0881D11C, 0x0881D080, 0x0881D11C},
    .dy = 16,
    .lifetime = 11,
    .gfxFrom = kEfxObjFacingTiles,
};

// The sprite comes 8 frames after the sound and lives 11 frames, from 42 to 53, so the hit at 45
// falls while the bolt is still shown.
constexpr EfxTimelineRow kShooterRows[] = {
    Pan(kAt, 2),
    Sound(kAt, 34, kEfxAtCaster, 311),
    Layer(kAt, 42, kEfxAtOpponent, &kShooterObjLayer.header),
    Hit(kAt, 45, kEfxHitWeapon),
    End(kAt, 64, 0),
};

// --- "efxHurtmut" --------------------------------------------------------------

const EfxObjLayer kHurtmutObjLayer = {
    .header = Header("efxHurtmutOBJ", kEfxLayerObj),
    .scripts = {0x08820CA0, 0x08821900, 0x08820CA0, 0x08821900},
    .palette = 0x0881EF88,
    .gfx = kBreathSpriteGfx,
    .gfxSize = kWeaponObjGfxBytes,
    .lifetime = 53,  // past its 52 frames
};

// The sprite and the end row are both timed by kAtD, which keeps their spacing: 53 frames from
// frame 1 are over at 54, one before the end at 55. The glow flag on the end row goes with the
// glow value 1 in kHurtmutStarter. Icebreath has the same pair and the other members here have
// neither, so change both halves together.
constexpr EfxTimelineRow kHurtmutRows[] = {
    Pan(kAt, 1),
    Sound(kAtD, 1, kEfxAtOpponent, 269),
    Layer(kAtD, 1, kEfxAtOpponent, &kHurtmutObjLayer.header),
    FlashWhite(kAtD, 1, kEfxAtCaster, 6),
    Hit(kAtD, 1, kEfxHitStandard),
    MissBranch(kAtD, 1),
    HitSound(kAtD, 1),
    Alpha(kAtD, 28, kEfxAtOpponent, 0, 14, 16, 0),
    End(kAtD, 55, kEfxEndGlow),
};

// --- "efxFirebreath" -----------------------------------------------------------

// Near, 16 pixels toward the caster's side of the opponent; far, 72 and
// kept there.
constexpr EfxObjLayer FirebreathObj(int16_t dx, uint8_t follow) {
  // The near and far sprites differ only in dx and follow, so the rest is written once. Tiles and
  // colours are the same as those of kHurtmutObjLayer.
  EfxObjLayer layer = {
      .header = Header("efxFirebreathOBJ", kEfxLayerObj),
      .scripts = {kFirebreathLeftScript, kFirebreathRightScript, kFirebreathLeftScript,
                  kFirebreathRightScript},
      .palette = 0x0881EF88,
      .gfx = kBreathSpriteGfx,
      .gfxSize = kWeaponObjGfxBytes,
      .dx = dx,
      .lifetime = 53,
      .follow = follow,
  };
  return layer;
}
const EfxObjLayer kFirebreathNearObjLayer = FirebreathObj(-16, 0);
const EfxObjLayer kFirebreathFarObjLayer = FirebreathObj(-72, 1);

// A static background has no frame table, so its length is given as a lifetime: 112, equal to the
// total of kFirebreathWhiteFrames, which starts on the same frame. Both map fields hold the same
// map.
const EfxStaticBgLayer kFirebreathBgLayer = {
    .header = Header("efxFirebreathBG", kEfxLayerStaticBg),
    .gfx = kFirebreathBgGfx,
    .gfxSize = kWeaponBgGfxBytes,
    .nearMap = kFirebreathBgMap,
    .farMap = kFirebreathBgMap,
    .copy = kEfxMapCompressed,
    .scroll = kEfxScrollReset,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
    .lifetime = 112,
};

// The numbers move by one at a time, but for one drop from 6 to 4, and reach 8 twice: 16 frames
// in, close after the hit row at 15, and again 90 frames in. Fifty-three steps of 2 and a last of
// 6 make 112, which must stay equal to the lifetime of kFirebreathBgLayer if the two are to end
// together.
constexpr EfxFrame kFirebreathWhiteFrames[] = {
    {0, 2},
    {1, 2},
    {2, 2},
    {3, 2},
    {4, 2},
    {5, 2},
    {6, 2},
    {7, 2},
    {8, 2},  // 0-8
    {7, 2},
    {6, 2},
    {5, 2},
    {4, 2},
    {3, 2},
    {4, 2},
    {5, 2},
    {6, 2},  // 7..4, 3-6
    {5, 2},
    {4, 2},
    {3, 2},
    {2, 2},
    {1, 2},  // 5..1
    {0, 2},
    {1, 2},
    {2, 2},
    {3, 2},
    {4, 2},
    {5, 2},
    {6, 2},
    {5, 2},
    {6, 2},  // 0-6, 5-6
    {4, 2},
    {3, 2},
    {2, 2},
    {1, 2},
    {0, 2},
    {1, 2},
    {2, 2},  // 4..1, 0-2
    {1, 2},
    {2, 2},
    {3, 2},
    {4, 2},
    {5, 2},
    {6, 2},
    {7, 2},
    {8, 2},  // 1-8
    {7, 2},
    {6, 2},
    {5, 2},
    {4, 2},
    {3, 2},
    {2, 2},
    {1, 2},
    {0, 6},  // 7..0
    {EFX_FRAME_END, 0},
};

}  // namespace

// Stands outside the unnamed namespace, where a header declaration can give it external linkage.
// It sets no end flags; kFirebreathBgLayer, of the same length, clears the map and restores the
// blend.
const EfxBgColLayer kFirebreathBgColLayer = {
    .header = Header("efxFirebreathBGCOL", kEfxLayerBgCol, kPaletteTag),
    .frames = kFirebreathWhiteFrames,
    .strip = 0x089660F4,
    .transform = kEfxColorsWhitened,
};

namespace {

// The two sprite rows share frame 1, and their NearOnly and FarOnly wrappers let just one of them
// play. The hit, the miss branch and the hit sound share frame 15 and should move together. The
// background and its colours, started at 1 for 112 frames, are done before the end at 130.
constexpr EfxTimelineRow kFirebreathRows[] = {
    Pan(kAt, 1),
    MagicQuake(kAt, 1, kEfxAtCaster, 90, 10),
    NearOnly(Layer(kAt, 1, kEfxAtOpponent, &kFirebreathNearObjLayer.header)),
    FarOnly(Layer(kAt, 1, kEfxAtOpponent, &kFirebreathFarObjLayer.header)),
    Layer(kAt, 1, kEfxAtOpponent, &kFirebreathBgLayer.header),
    Layer(kAt, 1, kEfxAtOpponent, &kFirebreathBgColLayer.header),
    Alpha(kAt, 1, kEfxAtOpponent, 40, 15, 16, 0),
    Sound(kAt, 1, kEfxAtOpponent, 285),
    Hit(kAt, 15, kEfxHitStandard),
    MissBranch(kAt, 15),
    HitSound(kAt, 15),
    End(kAt, 130, 0),
};

// --- "efxIcebreath" ------------------------------------------------------------

const EfxObjLayer kIcebreathObjLayer = {
    .header = Header("efxIcebreathOBJ", kEfxLayerObj),
    .scripts = {0x08825460, 0x08824830, 0x08825460, 0x08824830},
    .palette = 0x0882004C,
    .gfx = kBreathSpriteGfx,
    .gfxSize = kWeaponObjGfxBytes,
    .dx = -32,
    .lifetime = 52,
};

// The hit trio comes at 4 here, against 15 for the fire breath. The sprite, 52 frames from frame
// 1, is over at 53, ahead of the end at 60.
constexpr EfxTimelineRow kIcebreathRows[] = {
    MagicQuake(kAt, 1, kEfxAtCaster, 90, 10),
    Layer(kAt, 1, kEfxAtCaster, &kIcebreathObjLayer.header),
    Sound(kAt, 1, kEfxAtOpponent, 286),
    Hit(kAt, 4, kEfxHitStandard),
    MissBranch(kAt, 4),
    HitSound(kAt, 4),
    End(kAt, 60, kEfxEndGlow),
};

// --- "efxDarkbreath" -----------------------------------------------------------

constexpr EfxFrame kDarkbreathBgFrames[] = {
    {11, 12}, {0, 2}, {1, 2}, {2, 2},  {1, 2}, {3, 2},  {4, 2}, {5, 2},   {6, 2},
    {11, 2},  {7, 2}, {8, 2}, {11, 2}, {9, 2}, {10, 2}, {8, 2}, {11, 10}, {EFX_FRAME_END, 0},
};
// One map for each frame number 0 to 11. kDarkbreathBgFrames opens and closes on number 11 and
// returns to it twice between, for 12 + 15 steps of 2 + 10 = 52 frames.
constexpr uint32_t kDarkbreathBgMaps[] = {
    0x08826AFC, 0x08826BE4, 0x08826CA0, 0x08826D9C, 0x08826E84, 0x08826F6C,
    0x08827068, 0x08827194, 0x088272C8, 0x0882738C, 0x088274B8, 0x088275B4,
};
static_assert(std::size(kDarkbreathBgMaps) == 12);

// No palette is set here; kDarkbreathBgColLayer, which carries a colour strip, is started on the
// same frame.
const EfxBgLayer kDarkbreathBgLayer = {
    .header = Header("efxDarkbreathBG", kEfxLayerBg),
    .frames = kDarkbreathBgFrames,
    .nearMaps = kDarkbreathBgMaps,
    .gfx = 0x08826108,
    .gfxSize = kWeaponBgGfxBytes,
    .copy = kEfxMapCompressed,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
};

// Ten rounds of 0, 1, 2, 1 at 2 frames a step: 8 frames a round and 80 in all.
constexpr EfxFrame kDarkbreathColFrames[] = {
    {0, 2},
    {1, 2},
    {2, 2},
    {1, 2},
    {0, 2},
    {1, 2},
    {2, 2},
    {1, 2},
    {0, 2},
    {1, 2},
    {2, 2},
    {1, 2},
    {0, 2},
    {1, 2},
    {2, 2},
    {1, 2},
    {0, 2},
    {1, 2},
    {2, 2},
    {1, 2},
    {0, 2},
    {1, 2},
    {2, 2},
    {1, 2},
    {0, 2},
    {1, 2},
    {2, 2},
    {1, 2},
    {0, 2},
    {1, 2},
    {2, 2},
    {1, 2},
    {0, 2},
    {1, 2},
    {2, 2},
    {1, 2},
    {0, 2},
    {1, 2},
    {2, 2},
    {1, 2},
    {EFX_FRAME_END, 0},
};

// The strip's colours are used as stored, where the fire breath has them whitened. At 80 frames
// this runs longer than the 52 of kDarkbreathBgLayer, and both carry the flag that restores the
// blend.
const EfxBgColLayer kDarkbreathBgColLayer = {
    .header = Header("efxDarkbreathBGCOL", kEfxLayerBgCol, kPaletteTag),
    .frames = kDarkbreathColFrames,
    .strip = kDarkbreathColorStrip,
    .transform = kEfxColorsAsStored,
    .end = kEfxEndRestoreBlend,
};

// Here script slots 0 and 1 hold one script and slots 2 and 3 another, whereas the fire breath
// alternates its two scripts from slot to slot. Keep that in mind before copying an order from one
// to the other.
constexpr EfxObjLayer DarkbreathObj(int16_t dx, uint8_t follow) {
  EfxObjLayer layer = {
      .header = Header("efxDarkbreathOBJ", kEfxLayerObj),
      .scripts = {0x0882609C, 0x0882609C, 0x0896382C, 0x0896382C},
      .palette = 0x0882006C,
      .gfx = kBreathSpriteGfx,
      .gfxSize = kWeaponObjGfxBytes,
      .dx = dx,
      .dy = -4,
      .lifetime = 55,
      .follow = follow,
  };
  return layer;
}
const EfxObjLayer kDarkbreathNearObjLayer = DarkbreathObj(-20, 0);
const EfxObjLayer kDarkbreathFarObjLayer = DarkbreathObj(-44, 1);

// The end row at 48 comes before the layers started at 1 have run their lengths: 52 frames for the
// background, 55 for the sprite and 80 for the colours.
constexpr EfxTimelineRow kDarkbreathRows[] = {
    Pan(kAt, 1),
    MagicQuake(kAt, 1, kEfxAtCaster, 90, 10),
    Layer(kAt, 1, kEfxAtCaster, &kDarkbreathBgLayer.header),
    Layer(kAt, 1, kEfxAtCaster, &kDarkbreathBgColLayer.header),
    NearOnly(Layer(kAt, 1, kEfxAtCaster, &kDarkbreathNearObjLayer.header)),
    FarOnly(Layer(kAt, 1, kEfxAtCaster, &kDarkbreathFarObjLayer.header)),
    Sound(kAt, 1, kEfxAtOpponent, 287),
    Hit(kAt, 4, kEfxHitStandard),
    MissBranch(kAt, 4),
    HitSound(kAt, 4),
    End(kAt, 48, 0),
};

template <size_t N>
constexpr EfxTimeline Timeline(const char* name, const EfxTimelineRow (&rows)[N]) {
  // N comes from the array's type, so rows can be added with no count to update. Only the address
  // of the rows is kept, so they must be a table that outlives the timeline, and the count must
  // fit in 16 bits.
  return {TimelineHeader(name), rows, static_cast<uint16_t>(N)};
}

const EfxTimeline kTeonoTimeline = Timeline("efxTeono", kTeonoRows);
const EfxTimeline kArrowTimeline = Timeline("efxArrow", kArrowRows);
const EfxTimeline kTeyariTimeline = Timeline("efxTeyari", kTeyariRows);
// This and the next two timelines share one row table and differ only in name. The variant in the
// starter row decides which of the rows apply.
const EfxTimeline kSongTimeline = Timeline("efxSong", kSongRows);
const EfxTimeline kDanceTimeline = Timeline("efxDance", kSongRows);
const EfxTimeline kDanceparaTimeline = Timeline("efxDancepara", kSongRows);
const EfxTimeline kShooterTimeline = Timeline("efxShooter", kShooterRows);
const EfxTimeline kHurtmutTimeline = Timeline("efxHurtmut", kHurtmutRows);
const EfxTimeline kFirebreathTimeline = Timeline("efxFirebreath", kFirebreathRows);
const EfxTimeline kIcebreathTimeline = Timeline("efxIcebreath", kIcebreathRows);
const EfxTimeline kDarkbreathTimeline = Timeline("efxDarkbreath", kDarkbreathRows);

}  // namespace

const EfxTimeline kDummymagicTimeline = Timeline("efxDummymagic", kDummymagicRows);

// A routine layer names a start function and a step function in place of frames or scripts.
// kTeonoRows starts this layer only; the return and the whirr appear in no row of that table.
const EfxRoutineLayer kTeonoFlightLayer = {Header("efxTeonoOBJ", kEfxLayerRoutine), StartTeonoFlight,
                                           StepTeonoFlight};
const EfxRoutineLayer kTeonoReturnLayer = {Header("efxTeonoOBJ2", kEfxLayerRoutine), StartTeonoReturn,
                                           StepTeonoReturn};
// The hand axe's whirr every 8 frames, panned with the axe.
const EfxSoundFollower kTeonoWhirrLayer = {Header("efxTeonoSE", kEfxLayerSoundFollower), 205, 8};

// {timeline, glow, miss flag, variant, variant number}
const EfxStarterRow kDummymagicStarter = {&kDummymagicTimeline, 0, 0, 0, 0};
const EfxStarterRow kTeonoStarter = {&kTeonoTimeline, 0, 1, 0, 0};
const EfxStarterRow kArrowStarter = {&kArrowTimeline, 0, 1, 0, 0};
const EfxStarterRow kTeyariStarter = {&kTeyariTimeline, 0, 1, 0, 0};
const EfxStarterRow kSongStarter = {&kSongTimeline, 0, 1, 0, 0};
// Variant 1 selects the rows marked kDance, so the same table begins at frame 25 instead of 39.
const EfxStarterRow kDanceStarter = {&kDanceTimeline, 0, 1, 1, 0};
const EfxStarterRow kShooterStarter = {&kShooterTimeline, 0, 1, 0, 0};
const EfxStarterRow kHurtmutStarter = {&kHurtmutTimeline, 1, 1, 0, 0};
const EfxStarterRow kFirebreathStarter = {&kFirebreathTimeline, 0, 1, 0, 0};
const EfxStarterRow kIcebreathStarter = {&kIcebreathTimeline, 1, 1, 0, 0};
const EfxStarterRow kDarkbreathStarter = {&kDarkbreathTimeline, 0, 1, 0, 0};
// Variant and palette number rise together, from 2 with 1 up to 5 with 4. kSongRows writes the
// same pairs, such as 1 << 2 with p = 1, so the two must agree.
const EfxStarterRow kDanceparaStarters[4] = {
    {&kDanceparaTimeline, 0, 1, 2, 1},
    {&kDanceparaTimeline, 0, 1, 3, 2},
    {&kDanceparaTimeline, 0, 1, 4, 3},
    {&kDanceparaTimeline, 0, 1, 5, 4},
};

// Searches the looks in table order, so a class listed twice would take the earlier look. Classes
// 5 and 6 both give look 4; class 1 is in no list and gets the first look, as does any other
// unlisted number.
int ThrownLookForClass(int classNumber) {
  for (const ThrownLook& look : kThrownLooks) {
    for (uint8_t c : look.classes) {
      // Zero fills the unused places in a class list, so without the first test class 0 would
      // match the padding of the first entry.
      if (c != 0 && c == classNumber) return look.index;
    }
  }
  return kFirstThrownLook;
}

// Looks are numbered without gaps from kFirstThrownLook, so subtracting it gives the position in
// kTeyariLookLayers. A look outside the range gives null, which the caller has to expect;
// otherwise the pointer is into a constant table and is not the caller's to free.
const EfxObjLayer* TeyariLookLayer(int look) {
  if (look < kFirstThrownLook || look >= kFirstThrownLook + kThrownLookCount) return nullptr;
  return &kTeyariLookLayers[look - kFirstThrownLook];
}

// Each entry holds a name, a table, its total in frames and its size with the end mark counted.
// For the song that is 100 frames and 28 entries, 27 steps and the mark. The totals are written by
// hand, so a changed step length needs a changed total here.
const EfxFrameTableCheck kWeaponFrameTableChecks[] = {
    {"efxSongBG", kSongBgFrames, 100, static_cast<int32_t>(std::size(kSongBgFrames))},
    {"efxFirebreathBGCOL", kFirebreathWhiteFrames, 112,
     static_cast<int32_t>(std::size(kFirebreathWhiteFrames))},
    {"efxDarkbreathBG", kDarkbreathBgFrames, 52, static_cast<int32_t>(std::size(kDarkbreathBgFrames))},
    {"efxDarkbreathBGCOL", kDarkbreathColFrames, 80, static_cast<int32_t>(std::size(kDarkbreathColFrames))},
};
// Stops the build when an entry is added or removed without changing kWeaponFrameTableCheckCount.
static_assert(std::size(kWeaponFrameTableChecks) == kWeaponFrameTableCheckCount);
