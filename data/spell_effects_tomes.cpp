/*
 * Supplies the constant data behind sixteen attack spells' battle animations, plus a few
 * background and sprite layers for the bosses. The data is chained: a starter row points at a
 * timeline, its rows name the frame on which a layer, sound, flash or hit happens, and a layer
 * points at its frame table, maps, graphics and palettes. A frame table lists pairs of a value and
 * a duration, and the value is the index into the layer's parallel tables. Tables come before the
 * layers that use them, then rows, timelines and starters, because each step takes the address of
 * the one before. The last table restates how long the frame tables should run.
 */
#include "data/spell_effects_tomes.h"

#include <array>

#include "battleanim/effects/tome_effects.h"
#include "data/efx_address_lists.h"
#include "data/efx_timeline_rows.h"
#include "data/hit_spark_tables.h"
#include "data/spell_effect_starters.h"
#include "data/spell_effects_fire.h"
#include "data/spell_effects_weapons.h"
#include "data/weapon_skill_efx_rows.h"

namespace {

// The size given for a background layer's tiles. At 32 bytes for a 16-colour tile it is room for
// 256 tiles. Layers that switch graphics by frame either repeat it beside a zero gfx or leave it
// out.
constexpr uint16_t kTomeBgGfxBytes = 8192;
// The matching size for sprite tiles, 128 tiles of 16 colours. The sprite layers below that name
// their own graphics use it, while those that take them from swaps leave the size out.
constexpr uint16_t kTomeObjGfxBytes = 4096;

// Fills the header that the layers below share, so that name, kind and tree are set in one place.
// Only the palette layers pass a tag, kSpellPaletteLayerTag; the others keep the default 0. Since
// the timelines take the address of this header rather than of the layer, the kind given here has
// to match the struct it sits in.
constexpr EfxLayerHeader Header(const char* name, EfxLayerKind kind, uint8_t tag = 0) {
  return {EfxLayerScript(name), kind, kSpellEffectTree, tag, 0};
}

// --- "efxThunder" ------------------------------------------------------------

constexpr EfxFrame kThunderBgFrames[] = {
    {0, 4},
    {1, 40},
    {EFX_FRAME_END, 0},
};
// Indexed by the values of kThunderBgFrames: map 0 stays for 4 frames and map 1 for 40, 44 in all.
// A new value in the frame table needs a new map here and a new edge entry below.
constexpr uint32_t kThunderBgMaps[] = {0x08833EA0, 0x08833F6C};
// The 30-column maps leave columns 30 and 31 to these entries (bank 1).
constexpr uint16_t kThunderBgEdgeEntries[] = {0x1000 | 0x11F, 0x1000 | 0x150};
// The edge entry is chosen by the same frame value as the map, so the two tables must stay equally
// long. Adding a map alone stops the build here.
static_assert(std::size(kThunderBgEdgeEntries) == std::size(kThunderBgMaps));
// Palette numbers within the layer's strip. The durations add up to 4 + 4 + 2 + 2 + 20 + 2 + 10 =
// 44, the same as kThunderBgFrames, so colours and picture run out together when both layers start
// on the same frame.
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
// Graphics by frame value, not by playing order. Playback begins with values 25 to 32, goes on
// with 16 to 24 and only then reaches 0 to 15, the entries taken from kLightningBoltGfx. The
// lead-in lasts 8 x 2 + 9 x 1 = 25 frames, so a layer started at d + 1 comes to value 0 at d + 26,
// where the timeline has its flash and hit.
constexpr uint32_t kLightningBgGfx[] = {
    kLightningBoltGfx[0], kLightningBoltGfx[0], kLightningBoltGfx[0], kLightningBoltGfx[1],
    kLightningBoltGfx[1], kLightningBoltGfx[1], kLightningBoltGfx[2], kLightningBoltGfx[2],
    kLightningBoltGfx[2], kLightningBoltGfx[2], kLightningBoltGfx[3], kLightningBoltGfx[3],
    kLightningBoltGfx[3], kLightningBoltGfx[4], kLightningBoltGfx[4], kLightningBoltGfx[4],
    0x0885E3F0,           0x0885E3F0,           0x0885E3F0,           0x0885E3F0,
    0x0885E3F0,           0x0885E3F0,           0x0885E3F0,           0x0885E3F0,
    0x0885E3F0,           0x0885E708,           0x0885E708,           0x0885E708,
    0x0885F3B8,           0x0885F3B8,           0x0885F3B8,           0x0885F3B8,
    0x0885F3B8,
};
// Values 0 to 24 share one palette and 25 to 32 use a second one. As the frame table opens with 25
// to 32, the second palette is the one seen first.
constexpr uint32_t kLightningBgPalettes[] = {
    0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8,
    0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8,
    0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8,
    0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDD8, 0x0885FDF8, 0x0885FDF8, 0x0885FDF8,
    0x0885FDF8, 0x0885FDF8, 0x0885FDF8, 0x0885FDF8, 0x0885FDF8,
};
// Maps, graphics and palettes are all looked up with the same frame value, so one missing entry
// would let a valid value read past the end of a table. The lists have no written size, which lets
// this check see a short one.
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
// Values 0 to 47 use the first palette, 48 to 57 the second and 63 to 77 the third. The entries
// for 58 to 62 are zero, and kPurgeBgFrames jumps from 57 to 63, so it does not select them. They
// have to stay as fillers, because removing them would shift the palettes of all later values.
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
// Keeps the palettes in step with the maps and graphics declared elsewhere, the five filler
// entries included: 48 + 10 + 5 + 15 = 78.
static_assert(std::size(kPurgeBgPalettes) == kPurgeBgMapCount);

// --- "efxDevine" -------------------------------------------------------------

constexpr EfxFrame kDevineBgFrames[] = {
    {0, 2},  {1, 2},  {2, 2},  {3, 2},  {4, 2},  {5, 2},  {7, 1},
    {5, 1},  {7, 1},  {5, 1},  {7, 1},  {5, 1},  {7, 1},  {6, 2},
    {7, 2},  {8, 2},  {9, 2},  {10, 2}, {11, 2}, {12, 2}, {13, 2},
    {14, 2}, {15, 2}, {16, 2}, {17, 2}, {18, 2}, {19, 2}, {EFX_FRAME_END, 0},
};
// Three values of one frame each. Started at d + 70, the layer is through at d + 73, the frame of
// the timeline's flash.
constexpr EfxFrame kDevineBg2Frames[] = {
    {0, 1},
    {1, 1},
    {2, 1},
    {EFX_FRAME_END, 0},
};
// One map for each of the three values. They are separate from gDevineBgMaps, so value 0 here is a
// different picture from value 0 of the first layer, although both draw on the same graphics.
constexpr uint32_t kDevineBg2Maps[] = {0x08886224, 0x088862C0, 0x0888635C};
// Values 0 to 20 at two frames each, 42 in all. Both gDevineBg3Maps and gDevineBg3Gfx are indexed
// with them, so both need an entry up to 20.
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
// Value 0 is shown for 2 frames and value 1 for 9. The layer copies these maps with an explicit
// size of 32 by 20, so a replacement has to have that shape.
constexpr uint32_t kAlacaliburBgMaps[] = {0x08863610, 0x08863798};
// The palettes do not run in number order: 2 to 5 flicker by at one frame each, then 0 holds for 5
// and 1 for 2. The sum is 11, equal to kAlacaliburBgFrames, which starts on the same timeline
// frame.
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
// The frame table reaches value 18, so 19 palettes are needed, one for each map. A new value needs
// a palette entry even if it repeats the common one.
static_assert(std::size(kStoneBgPalettes) == kStoneBgMapCount);

}  // namespace

// --- "efxExcalibur" ------------------------------------------------------------

namespace {

// A single still picture; its movement comes from the layer's motion. From d + 1 it lasts until d
// + 61, shortly before the lens call at d + 63 opens the next phase.
constexpr EfxFrame kExcaliburBg0Frames[] = {
    {0, 60},
    {EFX_FRAME_END, 0},
};
// A one-entry table, because the layer takes a list of maps even when value 0 is the only one in
// use.
constexpr uint32_t kExcaliburBg0Maps[] = {0x08964A68};
// Palette 5 is held for 20 frames and palette 9 for 6, the rest for 2 each: 11 x 2 + 20 + 6 = 48.
// Started at d + 64 it finishes at d + 112, one frame before the next palette layer begins at d +
// 113.
constexpr EfxFrame kExcaliburBgColFrames[] = {
    {0, 2}, {1, 2}, {2, 2}, {3, 2},  {4, 2},  {5, 20}, {6, 2},
    {7, 2}, {8, 2}, {9, 6}, {10, 2}, {11, 2}, {12, 2}, {EFX_FRAME_END, 0},
};
// Used by both the second and the third palette layer, each with its own strip, so a change of
// timing here affects both. The 6 + 2 + 2 + 2 = 12 frames fit the lifetime of 13 given to the
// static backgrounds they colour.
constexpr EfxFrame kExcaliburBgCol2Frames[] = {
    {0, 6}, {1, 2}, {2, 2}, {3, 2}, {EFX_FRAME_END, 0},
};

// --- "efxResire" ---------------------------------------------------------------

constexpr EfxFrame kResireBg2Frames[] = {
    {0, 45},
    {EFX_FRAME_END, 0},
};

// --- "efxShine" ----------------------------------------------------------------

constexpr EfxFrame kShineBg2Frames[] = {
    {0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {EFX_FRAME_END, 0},
};
// Nine maps for values 0 to 8, a new one on each frame, all drawing on the layer's single set of
// graphics.
constexpr uint32_t kShineBg2Maps[] = {
    0x0896828C, 0x0896833C, 0x08968444, 0x08968580, 0x089686F4,
    0x0896888C, 0x08968A00, 0x08968B0C, 0x08968BE0,
};
// One picture for 12 frames, as long as the six palettes of two frames each in kShineBgColFrames.
// Lengthening one without the other would leave the picture and its colours out of step.
constexpr EfxFrame kShineBgFrames[] = {
    {0, 12},
    {EFX_FRAME_END, 0},
};
// This layer has a separate map for the far distance, so near and far each get a table. Both are
// indexed by the same frame value and therefore need the same number of entries, here one.
constexpr uint32_t kShineNearMap[] = {0x089676D8};
// The counterpart of kShineNearMap, reached with value 0 as well.
constexpr uint32_t kShineFarMap[] = {0x08967B34};
// Six palettes at two frames each make the 12 frames for which kShineBgFrames holds its map.
constexpr EfxFrame kShineBgColFrames[] = {
    {0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {EFX_FRAME_END, 0},
};

// --- "efxFenrir" ---------------------------------------------------------------

// The palette loops; 100 steps end it.
constexpr EfxFrame kFenrirBgColFrames[] = {
    {0, 4},  {1, 4},
    {2, 4},  {3, 4},
    {4, 4},  {5, 4},
    {6, 4},  {7, 4},
    {8, 4},  {9, 4},
    {10, 4}, {11, 4},
    {12, 4}, {13, 4},
    {14, 4}, {0, 4},
    {1, 4},  {2, 4},
    {3, 4},  {4, 4},
    {5, 4},  {6, 4},
    {7, 4},  {8, 4},
    {9, 4},  {EFX_FRAME_END, 0},
};
// Built from groups of seven entries, 14 frames each: 0 1 2 3 4 5 3, then 6 7 8 9 10 11 9, and so
// on, the last entry stepping back to the fourth. Eight groups take 112 frames, and the tail, five
// entries of 2 frames and three of 1, adds 13 for a total of 125. The eight sounds in kFenrirRows
// are spaced 14 frames apart to match the groups, so the two must be changed together.
constexpr EfxFrame kFenrirBg2Frames[] = {
    {0, 2},  {1, 2},  {2, 2},  {3, 2},  {4, 2},
    {5, 2},  {3, 2},  {6, 2},  {7, 2},  {8, 2},
    {9, 2},  {10, 2}, {11, 2}, {9, 2},  {12, 2},
    {13, 2}, {14, 2}, {15, 2}, {16, 2}, {17, 2},
    {15, 2}, {18, 2}, {19, 2}, {20, 2}, {21, 2},
    {22, 2}, {23, 2}, {21, 2}, {24, 2}, {25, 2},
    {26, 2}, {27, 2}, {28, 2}, {29, 2}, {27, 2},
    {30, 2}, {31, 2}, {32, 2}, {33, 2}, {34, 2},
    {35, 2}, {33, 2}, {36, 2}, {37, 2}, {38, 2},
    {39, 2}, {40, 2}, {41, 2}, {39, 2}, {42, 2},
    {43, 2}, {44, 2}, {45, 2}, {46, 2}, {47, 2},
    {45, 2}, {46, 2}, {47, 2}, {45, 2}, {46, 2},
    {47, 2}, {48, 1}, {49, 1}, {50, 1}, {EFX_FRAME_END, 0},
};
// Values 0 to 47 share one set of graphics, while 48, 49 and 50 each bring their own. These three
// are the last in the frame table and are shown for a single frame, so the graphics change on each
// frame at the end.
constexpr uint32_t kFenrirBg2Gfx[] = {
    0x08892F6C, 0x08892F6C, 0x08892F6C, 0x08892F6C, 0x08892F6C, 0x08892F6C, 0x08892F6C, 0x08892F6C,
    0x08892F6C, 0x08892F6C, 0x08892F6C, 0x08892F6C, 0x08892F6C, 0x08892F6C, 0x08892F6C, 0x08892F6C,
    0x08892F6C, 0x08892F6C, 0x08892F6C, 0x08892F6C, 0x08892F6C, 0x08892F6C, 0x08892F6C, 0x08892F6C,
    0x08892F6C, 0x08892F6C, 0x08892F6C, 0x08892F6C, 0x08892F6C, 0x08892F6C, 0x08892F6C, 0x08892F6C,
    0x08892F6C, 0x08892F6C, 0x08892F6C, 0x08892F6C, 0x08892F6C, 0x08892F6C, 0x08892F6C, 0x08892F6C,
    0x08892F6C, 0x08892F6C, 0x08892F6C, 0x08892F6C, 0x08892F6C, 0x08892F6C, 0x08892F6C, 0x08892F6C,
    0x08894184, 0x088954D4, 0x08896350,
};
// 48 shared entries and 3 single ones make 51, which must equal the number of maps, since value 50
// indexes both tables.
static_assert(std::size(kFenrirBg2Gfx) == kFenrirBg2MapCount);

}  // namespace

// The first part of the Resire pictures, values 1 to 27: 3 + 5 x 2 + 21 x 1 = 34 frames. Value 0
// is left out because kResireBg2Frames shows it on its own beforehand. It stands outside the
// anonymous namespace, unlike the frame tables above it, because no layer in this table of layers
// uses it.
const EfxFrame kResireFirstFrames[] = {
    {1, 3},  {2, 2},  {3, 2},  {4, 2},  {5, 2},  {6, 2},  {7, 1},
    {8, 1},  {9, 1},  {10, 1}, {11, 1}, {12, 1}, {13, 1}, {14, 1},
    {15, 1}, {16, 1}, {17, 1}, {18, 1}, {19, 1}, {20, 1}, {21, 1},
    {22, 1}, {23, 1}, {24, 1}, {25, 1}, {26, 1}, {27, 1}, {EFX_FRAME_END, 0},
};
// The second part, values 28 to 50 at one frame each, 23 frames. Together with value 0 and the
// first part it covers all 51 entries of kResireBgGfx without a gap, so the numbering must go on
// where kResireFirstFrames stops.
const EfxFrame kResireReturnFrames[] = {
    {28, 1}, {29, 1}, {30, 1}, {31, 1}, {32, 1}, {33, 1}, {34, 1}, {35, 1},
    {36, 1}, {37, 1}, {38, 1}, {39, 1}, {40, 1}, {41, 1}, {42, 1}, {43, 1},
    {44, 1}, {45, 1}, {46, 1}, {47, 1}, {48, 1}, {49, 1}, {50, 1}, {EFX_FRAME_END, 0},
};
// Shared by three frame tables, so an inserted entry would shift the pictures of each.
// Neighbouring values mostly use the same graphics: 0 to 7 one set, 8 to 10 the next, up to 46 to
// 50. Here the size is written out, so the compiler rejects too many entries but fills missing
// ones with zero instead of reporting them.
const uint32_t kResireBgGfx[kResireBgMapCount] = {
    0x0886E330, 0x0886E330, 0x0886E330, 0x0886E330, 0x0886E330, 0x0886E330, 0x0886E330, 0x0886E330,
    0x0886EE00, 0x0886EE00, 0x0886EE00, 0x0886F9A8, 0x0886F9A8, 0x08870500, 0x08870500, 0x08870FB4,
    0x08870FB4, 0x08871A84, 0x08871A84, 0x08871A84, 0x08872748, 0x08872748, 0x08872748, 0x0887304C,
    0x0887304C, 0x0887304C, 0x0887304C, 0x0887304C, 0x088735A0, 0x088735A0, 0x088735A0, 0x088735A0,
    0x088735A0, 0x088735A0, 0x088735A0, 0x088735A0, 0x08873EB8, 0x08873EB8, 0x08873EB8, 0x08873EB8,
    0x08874AEC, 0x08874AEC, 0x08874AEC, 0x08875790, 0x08875790, 0x08875790, 0x08876384, 0x08876384,
    0x08876384, 0x08876384, 0x08876384,
};

// --- "efxMistyrain" ------------------------------------------------------------

namespace {

// Values 0 to 11 at two frames each, 24 in all. The second layer continues with 12 in the same
// maps and graphics, so the two frame tables divide one numbering between them.
constexpr EfxFrame kMistyrainBgFrames[] = {
    {0, 2},
    {1, 2},
    {2, 2},
    {3, 2},
    {4, 2},
    {5, 2},
    {6, 2},
    {7, 2},
    {8, 2},
    {9, 2},
    {10, 2},
    {11, 2},
    {EFX_FRAME_END, 0},
};
// Continues the numbering at 12, which is held for 6 frames, and then runs 13 to 40 at 2 each: 6 +
// 28 x 2 = 62. Started at d + 94 it ends at d + 156, before the timeline's end at d + 164.
constexpr EfxFrame kMistyrainBg2Frames[] = {
    {12, 6}, {13, 2}, {14, 2}, {15, 2}, {16, 2}, {17, 2}, {18, 2}, {19, 2}, {20, 2}, {21, 2},
    {22, 2}, {23, 2}, {24, 2}, {25, 2}, {26, 2}, {27, 2}, {28, 2}, {29, 2}, {30, 2}, {31, 2},
    {32, 2}, {33, 2}, {34, 2}, {35, 2}, {36, 2}, {37, 2}, {38, 2}, {39, 2}, {40, 2}, {EFX_FRAME_END, 0},
};
// Graphics for both Mistyrain layers. Values 0 to 11 belong to the first, 12 to 40 to the second.
// The last twelve entries, 29 to 40, name the sets of 0 to 11 in reverse order, so the second
// layer closes with the graphics the first one opened with.
constexpr uint32_t kMistyrainBgGfx[] = {
    0x08866F68, 0x08866F68, 0x08866F68, 0x08867B38, 0x08867B38, 0x08867B38, 0x08868848,
    0x08868848, 0x08868848, 0x08868848, 0x08868848, 0x08868848, 0x08869AA4, 0x08869AA4,
    0x08869AA4, 0x08869AA4, 0x08869AA4, 0x08869AA4, 0x0886A128, 0x0886A128, 0x0886A128,
    0x0886A128, 0x0886A684, 0x0886A684, 0x0886A684, 0x0886A684, 0x0886A684, 0x0886A684,
    0x0886A684, 0x08868848, 0x08868848, 0x08868848, 0x08868848, 0x08868848, 0x08868848,
    0x08867B38, 0x08867B38, 0x08867B38, 0x08866F68, 0x08866F68, 0x08866F68,
};
// The 41 entries must match the maps, because the second layer's last value is 40.
static_assert(std::size(kMistyrainBgGfx) == kMistyrainBgMapCount);
constexpr uint32_t kMistyrainObjPalette = 0x0886DA48;
// Its script shows the first look on its first step, sleeps 32 frames,
// shows the second, sleeps 11, shows the third, sleeps 22 and ends.
constexpr int16_t kMistyrainObjFirstLook = 1;
// 1 + 32 = 33. Each step is derived from the one before, so changing one sleep moves the later
// looks and the end with it.
constexpr int16_t kMistyrainObjSecondLook = kMistyrainObjFirstLook + 32;
// 33 + 11 = 44.
constexpr int16_t kMistyrainObjThirdLook = kMistyrainObjSecondLook + 11;
// 44 + 22 = 66, which the layer uses as its lifetime. If the two drifted apart, the third look
// would be cut short or would outstay its script.
constexpr int16_t kMistyrainObjEnd = kMistyrainObjThirdLook + 22;
// Each entry gives the step, four script addresses, the palette and the graphics. The four scripts
// are equal, so the look is the same whichever slot is picked. The palette is the same in all
// three looks and only script and graphics change, which is why both have to be swapped as a pair.
// The entries stand in order of step: 1, 33, 44.
constexpr EfxScriptSwap kMistyrainObjSwaps[] = {
    {kMistyrainObjFirstLook,
     {0x0886DCCC, 0x0886DCCC, 0x0886DCCC, 0x0886DCCC},
     kMistyrainObjPalette,
     0x0886CE50},
    {kMistyrainObjSecondLook,
     {0x0886DE50, 0x0886DE50, 0x0886DE50, 0x0886DE50},
     kMistyrainObjPalette,
     0x0886D250},
    {kMistyrainObjThirdLook,
     {0x0886E304, 0x0886E304, 0x0886E304, 0x0886E304},
     kMistyrainObjPalette,
     0x0886D690},
};

// --- "efxHazymoon" -------------------------------------------------------------

constexpr EfxFrame kHazymoonBgFrames[] = {
    {0, 100},
    {EFX_FRAME_END, 0},
};
// Opens with 1 to 13, then swings back to 10 and up to 13 three times, and closes with 9 down to 1
// at one frame each. The opening takes 31 frames, each swing 4 + 3 + 3 + 3 + 4 + 5 = 22 and the
// closing 9, so 31 + 66 + 9 = 106. From d + 120 this ends at d + 226, the frame of the hit; adding
// or dropping a swing would separate them.
constexpr EfxFrame kHazymoonBg2Frames[] = {
    {1, 1},
    {2, 1},
    {3, 1},
    {4, 1},
    {5, 2},
    {6, 2},
    {7, 2},
    {8, 3},
    {9, 3},
    {10, 3},
    {11, 3},
    {12, 4},
    {13, 5},
    {12, 4},
    {11, 3},
    {10, 3},
    {11, 3},
    {12, 4},
    {13, 5},
    {12, 4},
    {11, 3},
    {10, 3},
    {11, 3},
    {12, 4},
    {13, 5},
    {12, 4},
    {11, 3},
    {10, 3},
    {11, 3},
    {12, 4},
    {13, 5},
    {9, 1},
    {8, 1},
    {7, 1},
    {6, 1},
    {5, 1},
    {4, 1},
    {3, 1},
    {2, 1},
    {1, 1},
    {EFX_FRAME_END, 0},
};
// Values 14 to 26 of the maps shared by the three layers: 5 x 3 + 8 x 2 = 31 frames. From d + 236
// that is d + 267, just inside the timeline's end at d + 270.
constexpr EfxFrame kHazymoonBg3Frames[] = {
    {14, 3}, {15, 3}, {16, 3}, {17, 3}, {18, 3}, {19, 2}, {20, 2},
    {21, 2}, {22, 2}, {23, 2}, {24, 2}, {25, 2}, {26, 2}, {EFX_FRAME_END, 0},
};
// One palette for all six swaps, so the looks differ only in script and graphics.
constexpr uint32_t kHazymoonObj2Palette = 0x08891C60;
// A new look every ten steps, beginning at step 1 because there is no earlier one to show. Steps
// 31, 41 and 51 repeat the entries of 1, 11 and 21. The last look begins at 51 and gets its ten
// steps within the layer's lifetime of 60.
constexpr EfxScriptSwap kHazymoonObj2Swaps[] = {
    {1, {0x08891E00, 0x08891E00, 0x08891E00, 0x08891E00}, kHazymoonObj2Palette, 0x08890F00},
    {11, {0x08892108, 0x08892108, 0x08892108, 0x08892108}, kHazymoonObj2Palette, 0x088913CC},
    {21, {0x08892404, 0x08892404, 0x08892404, 0x08892404}, kHazymoonObj2Palette, 0x08891864},
    {31, {0x08891E00, 0x08891E00, 0x08891E00, 0x08891E00}, kHazymoonObj2Palette, 0x08890F00},
    {41, {0x08892108, 0x08892108, 0x08892108, 0x08892108}, kHazymoonObj2Palette, 0x088913CC},
    {51, {0x08892404, 0x08892404, 0x08892404, 0x08892404}, kHazymoonObj2Palette, 0x08891864},
};

// --- "efxLuna" -----------------------------------------------------------------

constexpr EfxFrame kLunaBgFrames[] = {
    {0, 60},
    {EFX_FRAME_END, 0},
};
// The only map, reached with value 0 for the whole 60 frames. The layer keeps its scroll, so what
// moves on the screen comes from the raster row in the timeline.
constexpr uint32_t kLunaBgMaps[] = {0x08969D70};
// The palette loops; 65 steps end it.
constexpr EfxFrame kLunaBgColFrames[] = {
    {0, 4}, {1, 4},  {2, 4},  {3, 4},  {4, 4},  {5, 4},  {6, 4}, {7, 4}, {8, 4},
    {9, 4}, {10, 4}, {11, 4}, {12, 4}, {13, 4}, {14, 4}, {0, 4}, {1, 1}, {EFX_FRAME_END, 0},
};
// The first three values and the last stay for 2 frames, the eight between them for 3: 8 + 24 =
// 32. From d + 140 the layer is over at d + 172, well before the end at d + 190.
constexpr EfxFrame kLunaBg3Frames[] = {
    {0, 2},
    {1, 2},
    {2, 2},
    {3, 3},
    {4, 3},
    {5, 3},
    {6, 3},
    {7, 3},
    {8, 3},
    {9, 3},
    {10, 3},
    {11, 2},
    {EFX_FRAME_END, 0},
};
// Twelve maps for values 0 to 11, parallel to kLunaBg3Gfx. A map is only right together with the
// graphics in the same place of that table.
constexpr uint32_t kLunaBg3Maps[] = {
    0x0896D4A4, 0x0896D558, 0x0896D614, 0x0896D6F0, 0x0896D7D8, 0x0896D8FC,
    0x0896DA1C, 0x0896DB28, 0x0896DC34, 0x0896DD30, 0x0896DE30, 0x0896DF2C,
};
// Three sets of graphics over twelve values: 0 to 5, 6 to 8 and 9 to 11. The table repeats an
// address rather than storing ranges, so that the frame value can index it directly.
constexpr uint32_t kLunaBg3Gfx[] = {
    0x0896A984, 0x0896A984, 0x0896A984, 0x0896A984, 0x0896A984, 0x0896A984,
    0x0896BBE0, 0x0896BBE0, 0x0896BBE0, 0x0896C8B4, 0x0896C8B4, 0x0896C8B4,
};

// --- "efxOura" -----------------------------------------------------------------

constexpr EfxFrame kOuraBgFrames[] = {
    {0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1},  {5, 1},
    {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}, {EFX_FRAME_END, 0},
};
// Continues the shared Oura maps at 11, which holds for 30 frames, and stops at 16 for 20 more.
// The sum is 30 + 12 + 20 + 3 + 5 = 70. Started at the fixed frame 14 it lasts until 84, and the
// flash at 83 covers the change.
constexpr EfxFrame kOuraBg2Frames[] = {
    {11, 30}, {12, 3}, {13, 3}, {14, 3}, {15, 3}, {16, 20},           {17, 3},
    {18, 1},  {19, 1}, {20, 1}, {21, 1}, {22, 1}, {EFX_FRAME_END, 0},
};
// Begins with value 11 again, the picture the second layer also opened with, and goes on with 23
// to 27. The 10 + 12 + 20 = 42 frames from d + 93 end at d + 135, before the bright background at
// d + 137.
constexpr EfxFrame kOuraBg3Frames[] = {
    {11, 10}, {23, 3}, {24, 3}, {25, 3}, {26, 3}, {27, 20}, {EFX_FRAME_END, 0},
};
// Runs the palettes backwards from 3 to 0. The layer's loadFirst has to name the same palette this
// table starts with; if the first entry changes, that field must follow.
constexpr EfxFrame kOuraBgColFrames[] = {
    {3, 2}, {2, 1}, {1, 1}, {0, 1}, {EFX_FRAME_END, 0},
};
// Plays 0 to 11 once and then repeats the last four values, 8 to 11, four more times: 12 + 16 = 28
// entries of 2 frames, 56 in all. To hold the scene longer, add whole groups of 8 to 11, otherwise
// the loop jumps.
constexpr EfxFrame kOuraBg4Frames[] = {
    {0, 2},
    {1, 2},
    {2, 2},
    {3, 2},
    {4, 2},
    {5, 2},
    {6, 2},
    {7, 2},
    {8, 2},
    {9, 2},
    {10, 2},
    {11, 2},
    {8, 2},
    {9, 2},
    {10, 2},
    {11, 2},
    {8, 2},
    {9, 2},
    {10, 2},
    {11, 2},
    {8, 2},
    {9, 2},
    {10, 2},
    {11, 2},
    {8, 2},
    {9, 2},
    {10, 2},
    {11, 2},
    {EFX_FRAME_END, 0},
};
// One map for each of the values 0 to 11. The repeats in the frame table reuse entries 8 to 11, so
// they need no entries of their own.
constexpr uint32_t kOuraBg4Maps[] = {
    0x08983F90, 0x08984208, 0x08984480, 0x089846F8, 0x08984970, 0x08984BE0,
    0x08984E3C, 0x089850B4, 0x0898532C, 0x089855A4, 0x0898581C, 0x08985A94,
};
// Here each value has its own graphics, so a new set is due on every change of frame, also within
// the repeated group. It must stay parallel to kOuraBg4Maps.
constexpr uint32_t kOuraBg4Gfx[] = {
    0x08974DB0, 0x089761C4, 0x089776F0, 0x08978C6C, 0x0897A1F4, 0x0897B5E4,
    0x0897C8F0, 0x0897DC64, 0x0897F150, 0x089804FC, 0x089818AC, 0x08982BC8,
};

// --- "efxFimbulvetr" -----------------------------------------------------------

constexpr EfxFrame kFimbulvetrBgTrFrames[] = {
    {0, 3}, {1, 3}, {2, 3}, {0, 3}, {1, 3}, {2, 3}, {0, 3},
    {1, 3}, {2, 3}, {0, 3}, {1, 3}, {2, 3}, {0, 3}, {1, 3},
    {2, 3}, {0, 3}, {1, 3}, {2, 3}, {0, 3}, {1, 3}, {2, 3},
    {0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {EFX_FRAME_END, 0},
};
// Values 0 to 2 are looped eight times, 24 entries or 72 frames, and 3 to 5 follow once for 9
// more. That gives 81 frames, so a start at d + 1 leads to d + 82, where the timeline flashes.
constexpr uint32_t kFimbulvetrBgTrMaps[] = {
    0x08858548, 0x08858734, 0x0885890C, 0x08858AD4, 0x08858D08, 0x08858F50,
};
// Each of the six maps has its own graphics, so even the loop over 0, 1 and 2 changes them every
// third frame.
constexpr uint32_t kFimbulvetrBgTrGfx[] = {
    0x08851704, 0x0885290C, 0x08853A68, 0x08854AEC, 0x08855F2C, 0x088572E4,
};
// Ten quick frames build up the picture and value 10 then holds it for 30, together 40. From d +
// 85 the held picture begins at d + 95, seven frames after the hit at d + 88.
constexpr EfxFrame kFimbulvetrBgFrames[] = {
    {0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1},   {5, 1},
    {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 30}, {EFX_FRAME_END, 0},
};
// Eleven maps for values 0 to 10; the last one stays on the screen for the 30 frames of the hold.
constexpr uint32_t kFimbulvetrBgMaps[] = {
    0x08850820, 0x088508C4, 0x0885096C, 0x08850A28, 0x08850AFC, 0x08850BF8,
    0x08850D38, 0x08850ED0, 0x088510A4, 0x088512B4, 0x088514D4,
};
// Four sets of graphics: values 0 to 5, 6 and 7, 8 alone, and 9 and 10. The held value 10 shares
// its graphics with 9, so nothing has to be loaded at the start of the hold.
constexpr uint32_t kFimbulvetrBgGfx[] = {
    0x0884AD88, 0x0884AD88, 0x0884AD88, 0x0884AD88, 0x0884AD88, 0x0884AD88,
    0x0884C058, 0x0884C058, 0x0884D908, 0x0884ED4C, 0x0884ED4C,
};

// --- "efxThunderstorm" ---------------------------------------------------------

constexpr EfxFrame kThunderstormBgFrames[] = {
    {0, 2}, {1, 2}, {2, 2}, {3, 2}, {7, 8}, {4, 3}, {9, 8},  {7, 1},   {9, 8},
    {5, 2}, {9, 8}, {8, 1}, {9, 8}, {6, 2}, {9, 6}, {9, 38}, {10, 38}, {EFX_FRAME_END, 0},
};
// Eleven maps, shown out of order: after 0 to 3 the table keeps coming back to value 9 between
// short showings of 4, 7, 5, 8 and 6. Value 9 then holds for 6 + 38 frames, and value 10 follows
// 101 frames after the start for the last 38. The whole is 139 frames.
constexpr uint32_t kThunderstormBgMaps[] = {
    0x08848EBC, 0x08849050, 0x08849258, 0x088493BC, 0x0884949C, 0x088495B4,
    0x08849760, 0x08849880, 0x0884996C, 0x08849A54, 0x08849AEC,
};
// Three sets of graphics: values 0 to 3, 4 to 9, and 10. The quick changes around value 9 all stay
// within the second set, so the graphics change only twice in the whole run.
constexpr uint32_t kThunderstormBgGfx[] = {
    0x08846494, 0x08846494, 0x08846494, 0x08846494, 0x08847064, 0x08847064,
    0x08847064, 0x08847064, 0x08847064, 0x08847064, 0x088480D0,
};

// --- The bosses' layers --------------------------------------------------------

// Its blank edge columns are drawn at the middle distance only.
constexpr EfxColumnFill kSuperdruidBgEdgeColumns = {0, 3, 0, 20, kEfxFillBlankSide, 0x02, nullptr};
// Values 0 to 8 for one frame each and 9 for three, 12 in all. They index gSuperdruidBgMaps and
// gSuperdruidBgGfx, so both must reach at least value 9.
constexpr EfxFrame kSuperdruidBg3Frames[] = {
    {0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 3}, {EFX_FRAME_END, 0},
};
// The same ten palettes twice, first at one frame each and then at two, so the second pass runs at
// half the speed: 10 + 20 = 30 frames.
constexpr EfxFrame kGespenstBgCol2Frames[] = {
    {0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1},
    {7, 1}, {8, 1}, {9, 1}, {0, 2}, {1, 2}, {2, 2}, {3, 2},
    {4, 2}, {5, 2}, {6, 2}, {7, 2}, {8, 2}, {9, 2}, {EFX_FRAME_END, 0},
};

// Entry i of an n-line lens: 256 (i - (h - 1)) / (h - 1) over the first half
// h = n / 2 and 256 (i - h) / (h - 1) over the second, truncated toward 0.
constexpr EfxLensTable MakeLensTable(int lines) {
  // Starting from zeros means that entries beyond the given number of lines, if the array has
  // more, hold 0 and not a leftover value. The line count must not exceed the size of the array.
  EfxLensTable table = {};
  // The table is meant for an even number of lines of at least 4: with 2 or 3 lines half is 1, and
  // the division by half - 1 below would be by zero.
  const int half = lines / 2;
  for (int i = 0; i < lines; ++i) {
    // Each half counts from its own inner end, entry half - 1 above the middle and entry half
    // below it. Both inner entries therefore come out as 0, and the table is symmetric with
    // opposite signs. With 96 lines these are entries 47 and 48.
    const int from = i < half ? half - 1 : half;
    // Multiplying before dividing keeps the fraction's precision in whole numbers. With 96 lines
    // entry 1 is 256 x (1 - 47) / 47 = -250 and entry 94 is 256 x (94 - 48) / 47 = 250, both cut
    // toward zero. For an even line count the result stays between -256 and 256, so the cast to 16
    // bits loses nothing.
    table.values[i] = static_cast<int16_t>(256 * (i - from) / (half - 1));
  }
  return table;
}

}  // namespace

// The finished table for Luna's lens. The length constant has to be the same one the lens uses
// when it walks the table, as the table carries no count of its own in this function.
const EfxLensTable kLunaLensTable = MakeLensTable(kLunaLensLines);
// The same curve stretched over Excalibur's number of lines. The check below covers only Luna's
// length, so this one relies on the same rules: an even count above 2 that fits the array.
const EfxLensTable kExcaliburLensTable = MakeLensTable(kExcaliburLensLines);
// Checks both outer ends and both middle entries. Together they hold only if half is 48, so a
// changed Luna line count stops the build here and has to be thought through with these figures.
static_assert(MakeLensTable(kLunaLensLines).values[0] == -256 &&
              MakeLensTable(kLunaLensLines).values[47] == 0 &&
              MakeLensTable(kLunaLensLines).values[48] == 0 &&
              MakeLensTable(kLunaLensLines).values[95] == 256);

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
    .fill = {30, 2, 0, 20, kEfxFillEntry, 0, kThunderBgEdgeEntries},
};

// The background layer of the same spell names no palette, so its colours come from this strip.
// Both start on the same timeline frame, last 44 frames and restore the blend at their end.
const EfxBgColLayer kThunderBgColLayer = {
    .header = Header("efxThunderBGCOL", kEfxLayerBgCol, kSpellPaletteLayerTag),
    .frames = kThunderBgColFrames,
    .strip = 0x08833CA0,
    .transform = kEfxColorsAsStored,
    .end = kEfxEndRestoreBlend,
};

// The four script slots hold two scripts in turn, so slots 0 and 2 look alike, as do 1 and 3.
// Palette and graphics are also used by kThunderstormObjLayer, so replacing them changes both
// spells. From d + 1 the lifetime of 51 ends long before the timeline does at d + 96.
const EfxObjLayer kThunderObjLayer = {
    .header = Header("efxThunderOBJ", kEfxLayerObj),
    .scripts = {0x08835B74, 0x08835048, 0x08835B74, 0x08835048},
    .palette = 0x08834564,
    .gfx = 0x088340CC,
    .gfxSize = kTomeObjGfxBytes,
    .lifetime = 51,
};

// It has neither a fixed gfx nor a fixed palette: each frame value picks a map, graphics and a
// palette together. The side columns are filled with blanks, since no edge entries of its own are
// given as in Thunder.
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
    .fill = kEfxBlankSideColumns,
};

// Maps, graphics and palettes all follow the frame value. The first 60 frames are three runs of
// 20, so from d + 1 a new run begins at d + 21 and d + 41 and the next part at d + 61, each with a
// flash row. That part takes 33 frames and the last begins at d + 94, with the hit.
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
    .gfxSize = kTomeObjGfxBytes,
    .lifetime = 69,
};

// Taken in order, one for each particle: step 8 uses {208, 48}, step 16 {160, 144}, and step 56
// the seventh and last. The x also serves the sound, so moving a point moves what is heard. The
// count constant sizes this array and both counters of the emitter, so a new point needs a larger
// constant.
const EfxPoint kPurgeParticlePositions[kPurgeParticleCount] = {
    {208, 48}, {160, 144}, {64, 64}, {192, 96}, {128, 48}, {32, 96}, {80, 128},
};

// A particle every eighth step at the next screen position, each with the
// next Purge sound at its x.
const EfxEmitterLayer kPurgeEmitterLayer = {
    .header = Header("efxPurgeOBJRND", kEfxLayerEmitter),
    .interval = 8,
    .count = kPurgeParticleCount,
    .positions = kPurgeParticlePositions,
    .positionCount = kPurgeParticleCount,
    .place = kEfxEmitOnScreen,
    .particle = &kPurgeParticleLayer,
    .firstStep = 8,
    .emit = PurgeParticleSound,
};

// The first layer scrolls the other way from the later two.
const EfxBgLayer kDevineBgLayer = {
    .header = Header("efxDevineBG", kEfxLayerBg),
    .frames = kDevineBgFrames,
    .nearMaps = gDevineBgMaps,
    .gfx = 0x08881C18,
    .gfxSize = kTomeBgGfxBytes,
    .palette = 0x088823A8,
    .copy = kEfxMapCompressed,
    .scroll = kEfxScrollSideReversed,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
    .fill = kEfxBlankSideColumns,
};

// Uses the graphics and palette of the first Devine layer but maps of its own, so replacing those
// graphics affects both. It also passes the same name to Header as the other two, so the name does
// not tell the three apart.
const EfxBgLayer kDevineBg2Layer = {
    .header = Header("efxDevineBG", kEfxLayerBg),
    .frames = kDevineBg2Frames,
    .nearMaps = kDevineBg2Maps,
    .gfx = 0x08881C18,
    .gfxSize = kTomeBgGfxBytes,
    .palette = 0x088823A8,
    .copy = kEfxMapCompressed,
    .scroll = kEfxScrollSide,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
    .fill = kEfxBlankSideColumns,
};

// Unlike the first two it changes its graphics with each frame value and has a different palette.
// It starts at d + 75 together with the hit and runs for 42 frames.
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
    .fill = kEfxBlankSideColumns,
};

// Six pixels behind the caster.
const EfxObjLayer kDevineObjLayer = {
    .header = Header("efxDevineOBJ", kEfxLayerObj),
    .scripts = {0x08886B34, 0x08886B34, 0x08886B34, 0x08886B34},
    .palette = 0x08886568,
    .gfx = 0x088863FC,
    .gfxSize = kTomeObjGfxBytes,
    .dx = 6,
    .lifetime = 44,
};

// 72 pixels in front of the caster; the sprite outlives the layer.
const EfxObjLayer kAlacaliburObjLayer = {
    .header = Header("efxAlacaliburOBJ", kEfxLayerObj),
    .scripts = {0x08866DFC, 0x088656B8, 0x08866EB0, 0x0886576C},
    .palette = 0x088640C0,
    .gfx = 0x08863AFC,
    .gfxSize = kTomeObjGfxBytes,
    .dx = -72,
    .lifetime = 96,
    .keepSprite = 1,
};

// The maps are copied by explicit size, 32 columns by 20 rows, so there are no side columns to
// fill. No palette is given because kAlacaliburBgColLayer, started on the same frame, supplies the
// colours.
const EfxBgLayer kAlacaliburBgLayer = {
    .header = Header("efxAlacaliburBG", kEfxLayerBg),
    .frames = kAlacaliburBgFrames,
    .nearMaps = kAlacaliburBgMaps,
    .gfx = 0x08861F84,
    .gfxSize = kTomeBgGfxBytes,
    .copy = kEfxMapSized,
    .width = 32,
    .height = 20,
    .scroll = kEfxScrollSideAlways,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
};

// loadFirst holds a palette number plus one, as kOuraBgColLayer shows, so 1 loads palette 0 at the
// start. The frame table itself begins with palette 2.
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
    .gfxSize = kTomeObjGfxBytes,
    .dy = 12,
    .lifetime = 200,
    .priority = 20,
};

// Not listed in kStoneRows, because it appears only on a hit. The fixed palette is the same as the
// first 17 entries of kStoneBgPalettes, so the layer begins in the right colours, and values 17
// and 18 then replace them. With 19 values of 4 frames it lasts 76.
const EfxBgLayer kStoneBgLayer = {
    .header = Header("efxStoneBG", kEfxLayerBg),
    .frames = kStoneBgFrames,
    .nearMaps = gStoneBgMaps,
    .frameGfx = gStoneBgGfx,
    .framePalettes = kStoneBgPalettes,
    .palette = 0x08907F30,
    .copy = kEfxMapCompressed,
    .scroll = kEfxScrollSideReversed,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
};

// The picture moves 16 pixels a step and wraps at 240, so it is back at its start every 15 steps,
// four times within the 60 frames. If the step changes, it should still divide the wrap width for
// the motion to repeat evenly.
const EfxBgLayer kExcaliburBg0Layer = {
    .header = Header("efxExcaliburBG0", kEfxLayerBg),
    .frames = kExcaliburBg0Frames,
    .nearMaps = kExcaliburBg0Maps,
    .gfx = 0x08963898,
    .gfxSize = kTomeBgGfxBytes,
    .palette = 0x08964A48,
    .copy = kEfxMapSized,
    .width = 32,
    .height = 20,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
    .motion = {.stepDx = 16, .wrapX = 240},
};

// The wind over the opponent: its map copied anew each of 41 frames (from
// the step after the start), then BG1 swept 128 pixels toward the
// opponent's far side in 7 and a wait of 13.
const EfxStaticBgLayer kExcaliburBgLayer = {
    .header = Header("efxExcaliburBG", kEfxLayerStaticBg),
    .gfx = 0x0896E880,
    .gfxSize = kTomeBgGfxBytes,
    .nearMap = 0x0896EE10,
    .farMap = 0x0896EE10,
    .copy = kEfxMapSized,
    .width = 32,
    .height = 32,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
    .lifetime = 41 + 7 + 13,
    .motion = {.sweepFrom = 42, .sweepSteps = 7, .sweepTo = 128},
    .windowsOff = 1,
    .copySteps = 41,
};

// Supplies the colours of the wind layer, which names no palette. Its 48 frames cover the 41 steps
// of map copying and the 7 of the sweep exactly, so a change to either of those numbers needs a
// matching change in the frame table.
const EfxBgColLayer kExcaliburBgColLayer = {
    .header = Header("efxExcaliburBGCOL", kEfxLayerBgCol, kSpellPaletteLayerTag),
    .frames = kExcaliburBgColFrames,
    .strip = 0x0896EC70,
    .transform = kEfxColorsAsStored,
    .loadFirst = 1,
};

// The layer is done after 40 steps, at d + 153, but its sprite is kept. The step count is
// therefore not the length of the sprite's script.
const EfxObjLayer kExcaliburObjLayer = {
    .header = Header("efxExcaliburOBJ", kEfxLayerObj),
    .scripts = {0x089718E0, 0x089718E0, 0x089718E0, 0x089718E0},
    .palette = 0x08970DA4,
    .gfx = 0x08970948,
    .gfxSize = kTomeObjGfxBytes,
    .lifetime = 40,
    .keepSprite = 1,
};

// Borrows its graphics from another effect through kChillBgGfx and brings only its own near and
// far maps. The lifetime of 13 is one more than the 12 frames of the palette layer that colours
// it.
const EfxStaticBgLayer kExcaliburBg2Layer = {
    .header = Header("efxExcaliburBG2", kEfxLayerStaticBg),
    .gfx = kChillBgGfx,
    .gfxSize = kTomeBgGfxBytes,
    .nearMap = 0x089700A8,
    .farMap = 0x089704DC,
    .copy = kEfxMapCompressed,
    .scroll = kEfxScrollReset,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
    .lifetime = 13,
    .windowsOff = 1,
};

// Runs over kExcaliburBg2Layer, which has no palette of its own; both start at d + 113. Palette 0
// is loaded first and is also the first entry in the frame table.
const EfxBgColLayer kExcaliburBgCol2Layer = {
    .header = Header("efxExcaliburBGCOL2", kEfxLayerBgCol, kSpellPaletteLayerTag),
    .frames = kExcaliburBgCol2Frames,
    .strip = 0x08970028,
    .transform = kEfxColorsAsStored,
    .loadFirst = 1,
};

// The graphics and maps of "efxShineBG".
const EfxStaticBgLayer kExcaliburBg3Layer = {
    .header = Header("efxExcaliburBG3", kEfxLayerStaticBg),
    .gfx = 0x089663F0,
    .gfxSize = kTomeBgGfxBytes,
    .nearMap = 0x089676D8,
    .farMap = 0x08967B34,
    .copy = kEfxMapCompressed,
    .scroll = kEfxScrollReset,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
    .lifetime = 13,
    .windowsOff = 1,
};

// The same 12 frames as the second palette layer but a different strip. It starts at d + 152 with
// kExcaliburBg3Layer and colours borrowed Shine graphics, which is why the strip is not the one
// Shine uses.
const EfxBgColLayer kExcaliburBgCol3Layer = {
    .header = Header("efxExcaliburBGCOL3", kEfxLayerBgCol, kSpellPaletteLayerTag),
    .frames = kExcaliburBgCol2Frames,
    .strip = 0x089708C8,
    .transform = kEfxColorsAsStored,
    .loadFirst = 1,
};

// Shows only value 0 of the shared Resire maps and graphics, for 45 frames. The layer started by
// ResireBgRow at d + 60 belongs to the later values, and this one is over by d + 46, so they do
// not compete for the background. Its palette is used by the first Hazymoon layer too.
const EfxBgLayer kResireBg2Layer = {
    .header = Header("efxResireBG2", kEfxLayerBg),
    .frames = kResireBg2Frames,
    .nearMaps = gResireBgMaps,
    .frameGfx = kResireBgGfx,
    .palette = kResireBgPalette,
    .copy = kEfxMapCompressed,
    .scroll = kEfxScrollSide,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
    .windowsOff = 1,
};

// A single set of graphics and palette under nine maps, one each frame. From d + 11 it ends at d +
// 20, three frames before the next flash.
const EfxBgLayer kShineBg2Layer = {
    .header = Header("efxShineBG2", kEfxLayerBg),
    .frames = kShineBg2Frames,
    .nearMaps = kShineBg2Maps,
    .gfx = 0x08967F90,
    .gfxSize = kTomeBgGfxBytes,
    .palette = 0x0896826C,
    .copy = kEfxMapCompressed,
    .scroll = kEfxScrollSide,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
    .fill = kEfxBlankSideColumns,
};

// The one layer here driven by a frame table that also gives a table of far maps, since its
// picture differs with the distance; the scroll is reset rather than shifted to a side. The
// palette is left to kShineBgColLayer.
const EfxBgLayer kShineBgLayer = {
    .header = Header("efxShineBG", kEfxLayerBg),
    .frames = kShineBgFrames,
    .nearMaps = kShineNearMap,
    .farMaps = kShineFarMap,
    .gfx = 0x089663F0,
    .gfxSize = kTomeBgGfxBytes,
    .copy = kEfxMapCompressed,
    .scroll = kEfxScrollReset,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
};

// The strip is shared with kOuraBgColLayer, which runs the first four of these palettes backwards.
// Changing the colours here therefore changes Oura's bright background as well.
const EfxBgColLayer kShineBgColLayer = {
    .header = Header("efxShineBGCOL", kEfxLayerBgCol, kSpellPaletteLayerTag),
    .frames = kShineBgColFrames,
    .strip = 0x08967618,
    .transform = kEfxColorsAsStored,
    .loadFirst = 1,
};

// The emitter places it; its sprite outlives it.
const EfxObjLayer kShineParticleLayer = {
    .header = Header("efxShineOBJ", kEfxLayerObj),
    .scripts = {0x08969228, 0x08969228, 0x08969228, 0x08969228},
    .palette = 0x08968F44,
    .gfx = 0x08968C80,
    .gfxSize = kTomeObjGfxBytes,
    .lifetime = 70,
    .keepSprite = 1,
};

// Offsets from the opponent rather than screen positions, taken in order at steps 2, 4, 6 and 8.
// The count constant sizes the array and both counters of the emitter, so it has to grow with the
// list.
const EfxPoint kShineParticleOffsets[kShineParticleCount] = {{-4, -54}, {-40, -24}, {4, 4}, {20, -20}};

// A particle every second step at the next offset from the opponent.
const EfxEmitterLayer kShineEmitterLayer = {
    .header = Header("efxShineOBJRND", kEfxLayerEmitter),
    .interval = 2,
    .count = kShineParticleCount,
    .positions = kShineParticleOffsets,
    .positionCount = kShineParticleCount,
    .place = kEfxEmitFromOwnerFacing,
    .particle = &kShineParticleLayer,
    .firstStep = 2,
};

// The 32-by-32 map for 100 frames.
const EfxStaticBgLayer kFenrirBgLayer = {
    .header = Header("efxFenrirBG", kEfxLayerStaticBg),
    .gfx = 0x08892418,
    .gfxSize = kTomeBgGfxBytes,
    .nearMap = 0x08892D58,
    .farMap = 0x08892D58,
    .copy = kEfxMapSizedPlain,
    .width = 32,
    .height = 32,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
    .lifetime = 101,
    .motion = {.stepDx = -1, .stepDy = 1},
    .windowsOff = 1,
};

// The frame table has 25 entries of 4 frames, 100 in all: palettes 0 to 14 once and then 0 to 9
// again. This fits kFenrirBgLayer, whose lifetime is 101 and which has no palette of its own.
const EfxBgColLayer kFenrirBgColLayer = {
    .header = Header("efxFenrirBGCOL", kEfxLayerBgCol, kSpellPaletteLayerTag),
    .frames = kFenrirBgColFrames,
    .strip = 0x08892B78,
    .transform = kEfxColorsAsStored,
    .loadFirst = 1,
};

// Takes its graphics from kFenrirScatterGfx, the constant named after the later scattering
// particles, but has its own palette. From d + 40 it lasts until d + 115, so it overlaps the first
// frames of the background that starts at d + 110.
const EfxObjLayer kFenrirObjLayer = {
    .header = Header("efxFenrirOBJ", kEfxLayerObj),
    .scripts = {0x0889CDF8, 0x0889CDF8, 0x0889CDF8, 0x0889CDF8},
    .palette = 0x0889C0DC,
    .gfx = kFenrirScatterGfx,
    .gfxSize = kTomeObjGfxBytes,
    .lifetime = 75,
};

// A scattering particle every second step, eight in all.
const EfxEmitterLayer kFenrirScatterLayer = {
    .header = Header("efxFenrirOBJ2", kEfxLayerEmitter),
    .interval = 2,
    .count = kFenrirScatterCount,
    .firstStep = 2,
    .emit = StartFenrirScatterParticle,
};

// One palette serves all 51 values although the graphics change for the last three, so these sets
// must be drawn for the same colours. From d + 110 its 125 frames end at d + 235, three before the
// flash and the hit.
const EfxBgLayer kFenrirBg2Layer = {
    .header = Header("efxFenrirBG2", kEfxLayerBg),
    .frames = kFenrirBg2Frames,
    .nearMaps = gFenrirBg2Maps,
    .frameGfx = kFenrirBg2Gfx,
    .palette = 0x08896F18,
    .copy = kEfxMapCompressed,
    .scroll = kEfxScrollResetThenSide,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
    .fill = kEfxBlankSideColumns,
};

// The fire tomes' impact in Fenrir's own palette.
const EfxBgLayer kFenrirBg2bLayer = {
    .header = Header("efxFenrirBG2", kEfxLayerBg),
    .frames = kFireHitBgLayer.frames,
    .nearMaps = kFireHitBgLayer.nearMaps,
    .frameGfx = kFireHitBgLayer.frameGfx,
    .palette = 0x08896F38,
    .copy = kEfxMapCompressed,
    .scroll = kEfxScrollSide,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
    .fill = kEfxBlankSideColumns,
};

// The first on the opponent, the second on the caster, both scrolled to the far side.
const EfxBgLayer kMistyrainBgLayer = {
    .header = Header("efxMistyrainBG", kEfxLayerBg),
    .frames = kMistyrainBgFrames,
    .nearMaps = gMistyrainBgMaps,
    .farMaps = nullptr,
    .frameGfx = kMistyrainBgGfx,
    .gfx = 0,
    .gfxSize = kTomeBgGfxBytes,
    .palette = 0x0886A8F4,
    .copy = kEfxMapCompressed,
    .scroll = kEfxScrollSideReversed,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
    .motion = {.startDx = 4, .startDy = 8},
};
// Shares maps and graphics with the first layer but has a different palette and no starting shift.
// It can use the same tables because its frame values begin at 12.
const EfxBgLayer kMistyrainBg2Layer = {
    .header = Header("efxMistyrainBG", kEfxLayerBg),
    .frames = kMistyrainBg2Frames,
    .nearMaps = gMistyrainBgMaps,
    .farMaps = nullptr,
    .frameGfx = kMistyrainBgGfx,
    .gfx = 0,
    .gfxSize = kTomeBgGfxBytes,
    .palette = 0x0886A914,
    .copy = kEfxMapCompressed,
    .scroll = kEfxScrollSideReversed,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
};
// Around the caster, made on the placeholder: three looks on a schedule.
const EfxObjLayer kMistyrainObjLayer = {
    .header = Header("efxMistyrainOBJ", kEfxLayerObj),
    .lifetime = kMistyrainObjEnd,
    .swaps = kMistyrainObjSwaps,
    .swapCount = static_cast<uint8_t>(std::size(kMistyrainObjSwaps)),
    .onPlaceholder = 1,
};
// Three layers over one set of maps and graphics, the graphics loaded when they change.
const EfxBgLayer kHazymoonBgLayer = {
    .header = Header("efxHazymoonBG", kEfxLayerBg),
    .frames = kHazymoonBgFrames,
    .nearMaps = gHazymoonBgMaps,
    .farMaps = nullptr,
    .frameGfx = gHazymoonBgGfx,
    .gfx = 0,
    .gfxSize = kTomeBgGfxBytes,
    .palette = kResireBgPalette,
    .copy = kEfxMapCompressed,
    .scroll = kEfxScrollKeep,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
    .windowsOff = 1,
};
// Differs from the first Hazymoon layer in its values and palette and in leaving the windows
// alone. The graphics come from the table the three share, so an inserted entry would renumber the
// values of all of them.
const EfxBgLayer kHazymoonBg2Layer = {
    .header = Header("efxHazymoonBG", kEfxLayerBg),
    .frames = kHazymoonBg2Frames,
    .nearMaps = gHazymoonBgMaps,
    .farMaps = nullptr,
    .frameGfx = gHazymoonBgGfx,
    .gfx = 0,
    .gfxSize = kTomeBgGfxBytes,
    .palette = 0x0888EDB4,
    .copy = kEfxMapCompressed,
    .scroll = kEfxScrollKeep,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
};
// The third palette over the same graphics, for values 14 to 26. It starts ten frames after the
// hit and is meant for the fading end of the spell.
const EfxBgLayer kHazymoonBg3Layer = {
    .header = Header("efxHazymoonBG", kEfxLayerBg),
    .frames = kHazymoonBg3Frames,
    .nearMaps = gHazymoonBgMaps,
    .farMaps = nullptr,
    .frameGfx = gHazymoonBgGfx,
    .gfx = 0,
    .gfxSize = kTomeBgGfxBytes,
    .palette = 0x0888EDD4,
    .copy = kEfxMapCompressed,
    .scroll = kEfxScrollKeep,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
};
// The emitter places it at its screen position.
const EfxObjLayer kHazymoonParticleLayer = {
    .header = Header("efxHazymoonOBJ3RND", kEfxLayerObj),
    .scripts = {0x0886DD04, 0x0886DD04, 0x0886DD04, 0x0886DD04},
    .palette = 0x0886DA48,
    .gfx = 0x0886CE50,
    .gfxSize = kTomeObjGfxBytes,
    .lifetime = 44,
};

// Taken in order at steps 8, 16 and so on to 48 for the sixth. With a lifetime of 44 the particles
// overlap, so up to six are alive at about the same time.
const EfxPoint kHazymoonParticlePositions[kHazymoonParticleCount] = {
    {96, 56}, {48, 104}, {160, 64}, {88, 136}, {160, 136}, {192, 96},
};

// A particle every eighth step at the next screen position, the same on
// both sides.
const EfxEmitterLayer kHazymoonEmitterLayer = {
    .header = Header("efxHazymoonOBJ3", kEfxLayerEmitter),
    .interval = 8,
    .count = kHazymoonParticleCount,
    .positions = kHazymoonParticlePositions,
    .positionCount = kHazymoonParticleCount,
    .place = kEfxEmitOnScreen,
    .particle = &kHazymoonParticleLayer,
    .firstStep = 8,
};

// Eight pixels behind the opponent and sixteen up, made on the
// placeholder; three looks twice, ten frames each.
const EfxObjLayer kHazymoonObj2Layer = {
    .header = Header("efxHazymoonOBJ2", kEfxLayerObj),
    .dx = 8,
    .dy = -16,
    .lifetime = 60,
    .swaps = kHazymoonObj2Swaps,
    .swapCount = static_cast<uint8_t>(std::size(kHazymoonObj2Swaps)),
    .attrPriority = 1 + 1,
    .onPlaceholder = 1,
};
// Graphics, map and palette are all fixed, so the 60 frames show one picture. From d + 1 it is
// over at d + 61, nine frames before kLunaBg2Layer takes its place at d + 70.
const EfxBgLayer kLunaBgLayer = {
    .header = Header("efxLunaBG", kEfxLayerBg),
    .frames = kLunaBgFrames,
    .nearMaps = kLunaBgMaps,
    .farMaps = nullptr,
    .frameGfx = nullptr,
    .gfx = 0x08969280,
    .gfxSize = kTomeBgGfxBytes,
    .palette = 0x08969D50,
    .copy = kEfxMapCompressed,
    .scroll = kEfxScrollKeep,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
    .windowsOff = 1,
};
// The 30-by-32 map for 65 frames.
const EfxStaticBgLayer kLunaBg2Layer = {
    .header = Header("efxLunaBG2", kEfxLayerStaticBg),
    .gfx = 0x08969EA0,
    .gfxSize = kTomeBgGfxBytes,
    .palette = 0x0896A600,
    .nearMap = 0x0896A7E0,
    .farMap = 0x0896A7E0,
    .copy = kEfxMapSized,
    .width = 30,
    .height = 32,
    .scroll = kEfxScrollSide,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
    .lifetime = 66,
    .motion = {.stepDy = 1},
    .windowsOff = 1,
};
// The strip starts at the same address as the palette of kLunaBg2Layer, so that layer begins with
// palette 0 and this one then cycles from there. Both start at d + 70, and the 65 frames end at d
// + 135 with the flash and the hit.
const EfxBgColLayer kLunaBgColLayer = {
    .header = Header("efxLunaBGCOL", kEfxLayerBgCol, kSpellPaletteLayerTag),
    .frames = kLunaBgColFrames,
    .strip = 0x0896A600,
    .transform = kEfxColorsAsStored,
    .loadFirst = 1,
};
// Started at d + 140, after a scroll row on the same frame has put the background back to zero.
// The order matters, because the layer before it was moving by one pixel a step.
const EfxBgLayer kLunaBg3Layer = {
    .header = Header("efxLunaBG3", kEfxLayerBg),
    .frames = kLunaBg3Frames,
    .nearMaps = kLunaBg3Maps,
    .farMaps = nullptr,
    .frameGfx = kLunaBg3Gfx,
    .gfx = 0,
    .gfxSize = kTomeBgGfxBytes,
    .palette = 0x0896D484,
    .copy = kEfxMapCompressed,
    .scroll = kEfxScrollSideReversed,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
};
// The second of the three scrolls the other way.
const EfxBgLayer kOuraBgLayer = {
    .header = Header("efxOuraBG", kEfxLayerBg),
    .frames = kOuraBgFrames,
    .nearMaps = gOuraBgMaps,
    .farMaps = nullptr,
    .frameGfx = nullptr,
    .gfx = 0x08972DE8,
    .gfxSize = kTomeBgGfxBytes,
    .palette = 0x08973760,
    .copy = kEfxMapCompressed,
    .scroll = kEfxScrollResetThenSide,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
};
// Fixed graphics and palette as in its two neighbours; only the frame values and the scroll
// direction differ. Its first value holds for 30 frames, so the picture stands still before it
// moves on.
const EfxBgLayer kOuraBg2Layer = {
    .header = Header("efxOuraBG", kEfxLayerBg),
    .frames = kOuraBg2Frames,
    .nearMaps = gOuraBgMaps,
    .farMaps = nullptr,
    .frameGfx = nullptr,
    .gfx = 0x08972DE8,
    .gfxSize = kTomeBgGfxBytes,
    .palette = 0x08973760,
    .copy = kEfxMapCompressed,
    .scroll = kEfxScrollResetThenSideReversed,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
};
// Uses values 11 and 23 to 27 of the shared maps, so gOuraBgMaps has to reach at least 27. The
// scroll goes back to the direction of the first layer.
const EfxBgLayer kOuraBg3Layer = {
    .header = Header("efxOuraBG", kEfxLayerBg),
    .frames = kOuraBg3Frames,
    .nearMaps = gOuraBgMaps,
    .farMaps = nullptr,
    .frameGfx = nullptr,
    .gfx = 0x08972DE8,
    .gfxSize = kTomeBgGfxBytes,
    .palette = 0x08973760,
    .copy = kEfxMapCompressed,
    .scroll = kEfxScrollResetThenSide,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
};
// The graphics and maps of "efxShineBG" for 5 frames.
const EfxStaticBgLayer kOuraFlashBgLayer = {
    .header = Header("efxOuraBG2", kEfxLayerStaticBg),
    .gfx = 0x089663F0,
    .gfxSize = kTomeBgGfxBytes,
    .nearMap = 0x089676D8,
    .farMap = 0x08967B34,
    .copy = kEfxMapCompressed,
    .scroll = kEfxScrollReset,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
    .lifetime = 6,
    .windowsOff = 1,
};
// The number is stored plus one, so 3 + 1 loads palette 3, the first entry of kOuraBgColFrames.
// The 5 frames fit the lifetime of 6 of kOuraFlashBgLayer, which starts on the same frame without
// a palette.
const EfxBgColLayer kOuraBgColLayer = {
    .header = Header("efxOuraBGCOL", kEfxLayerBgCol, kSpellPaletteLayerTag),
    .frames = kOuraBgColFrames,
    .strip = 0x08967618,
    .transform = kEfxColorsAsStored,
    .loadFirst = 3 + 1,  // its palette 3
};
// The variable counts one further than the name in the header: the flash layer is named
// efxOuraBG2, and this one efxOuraBG3. The check table at the end uses the header's name, so look
// for that one there.
const EfxBgLayer kOuraBg4Layer = {
    .header = Header("efxOuraBG3", kEfxLayerBg),
    .frames = kOuraBg4Frames,
    .nearMaps = kOuraBg4Maps,
    .farMaps = nullptr,
    .frameGfx = kOuraBg4Gfx,
    .gfx = 0,
    .gfxSize = kTomeBgGfxBytes,
    .palette = 0x08983F70,
    .copy = kEfxMapCompressed,
    .scroll = kEfxScrollReset,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
};
// Graphics and map both change every third frame under one palette. It starts together with the
// snow at d + 1 and is finished at d + 82, before the next background comes in at d + 85.
const EfxBgLayer kFimbulvetrBgTrLayer = {
    .header = Header("efxFimbulvetrBGTR", kEfxLayerBg),
    .frames = kFimbulvetrBgTrFrames,
    .nearMaps = kFimbulvetrBgTrMaps,
    .farMaps = nullptr,
    .frameGfx = kFimbulvetrBgTrGfx,
    .gfx = 0,
    .gfxSize = kTomeBgGfxBytes,
    .palette = 0x08858528,
    .copy = kEfxMapCompressed,
    .scroll = kEfxScrollSide,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
};
// Differs from the other backgrounds here in using kEfxScrollSideEveryStep, so its scroll mode
// should not be copied from a neighbour. From d + 85 its 40 frames end at d + 125.
const EfxBgLayer kFimbulvetrBgLayer = {
    .header = Header("efxFimbulvetrBG", kEfxLayerBg),
    .frames = kFimbulvetrBgFrames,
    .nearMaps = kFimbulvetrBgMaps,
    .farMaps = nullptr,
    .frameGfx = kFimbulvetrBgGfx,
    .gfx = 0,
    .gfxSize = kTomeBgGfxBytes,
    .palette = 0x08850800,
    .copy = kEfxMapCompressed,
    .scroll = kEfxScrollSideEveryStep,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
};
// 24 pixels right of the opponent on either side.
const EfxObjLayer kFimbulvetrObjLayer = {
    .header = Header("efxFimbulvetrOBJ", kEfxLayerObj),
    .scripts = {0x0885B2DC, 0x0885B2DC, 0x0885B2DC, 0x0885B2DC},
    .dx = 24,
    .lifetime = 52,
    .dxEitherSide = 1,
};
// It leaves its map and the blend to "efxThunderstormCOLOR".
const EfxBgLayer kThunderstormBgLayer = {
    .header = Header("efxThunderstormBG", kEfxLayerBg),
    .frames = kThunderstormBgFrames,
    .nearMaps = kThunderstormBgMaps,
    .farMaps = nullptr,
    .frameGfx = kThunderstormBgGfx,
    .gfx = 0,
    .gfxSize = kTomeBgGfxBytes,
    .palette = kDarkbreathColorStrip,
    .copy = kEfxMapCompressed,
    .scroll = kEfxScrollKeep,
    .blend = 1,
    .end = 0,
};
// It sleeps 100 frames after its sprite starts.
const EfxObjLayer kThunderstormObjLayer = {
    .header = Header("efxThunderstormOBJ", kEfxLayerObj),
    .scripts = {0x0884ABF8, 0x0884ABF8, 0x0884ABF8, 0x0884ABF8},
    .palette = 0x08834564,
    .gfx = 0x088340CC,
    .gfxSize = kTomeObjGfxBytes,
    .lifetime = 101,
};

// Its graphics and maps come from the shared Superdruid tables, and only the palette is its own.
// No timeline in this group starts it; it is there for the boss effects to point at.
const EfxBgLayer kSuperdruidBg3Layer = {
    .header = Header("efxSuperdruidBG3", kEfxLayerBg),
    .frames = kSuperdruidBg3Frames,
    .nearMaps = gSuperdruidBgMaps,
    .frameGfx = gSuperdruidBgGfx,
    .palette = 0x0899088C,
    .copy = kEfxMapCompressed,
    .scroll = kEfxScrollReset,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
    .fill = kSuperdruidBgEdgeColumns,
};

// It sleeps 13 frames; the sprite stays.
const EfxObjLayer kSuperdruidObj2Layer = {
    .header = Header("efxSuperdruidOBJ2", kEfxLayerObj),
    .scripts = {0x08992644, 0x08992644, 0x08992644, 0x08992644},
    .palette = 0x089923D8,
    .gfx = 0x08991E2C,
    .gfxSize = kTomeObjGfxBytes,
    .lifetime = 14,
    .keepSprite = 1,
};
// Loads no palette ahead of its first frame, as loadFirst is 0, unlike most palette layers above.
// The strip is a named constant because it is shared beyond this one layer.
const EfxBgColLayer kGespenstBgCol2Layer = {
    .header = Header("efxGespenstBGCOL2", kEfxLayerBgCol, kSpellPaletteLayerTag),
    .frames = kGespenstBgCol2Frames,
    .strip = kGespenstColorStrip,
    .transform = kEfxColorsAsStored,
    .loadFirst = 0,
};

// --- Timelines -----------------------------------------------------------------

namespace {

using namespace efx_rows;

// kAt rows happen on the frame given, kAtD and kEfxFramePlusD rows on that frame plus d. With d =
// 24 the layers start on frame 25, the hit comes on 28 and the end on 120. The last layer to
// finish is the sprite, 51 steps from d + 1, so the end at d + 96 leaves a pause after it.
constexpr EfxTimelineRow kThunderRows[] = {
    Pan(kAt, 1),
    Row(kAtD, 1, kEfxActLayer, kEfxAtOpponent, &kThunderBgLayer.header),
    Row(kAtD, 1, kEfxActLayer, kEfxAtOpponent, &kThunderBgColLayer.header),
    Row(kAtD, 1, kEfxActLayer, kEfxAtOpponent, &kThunderObjLayer.header),
    Row(kAtD, 4, kEfxActHit, kEfxAtOpponent, nullptr, kEfxHitStandard),
    Row(kAtD, 4, kEfxActSound, kEfxAtOpponent, nullptr, 245),  // a miss plays it too
    Row(kAtD, 4, kEfxActMissBranch, kEfxAtOpponent),
    Row(kAtD, 4, kEfxActHitSound, kEfxAtOpponent),
    End(kEfxFramePlusD, 96, kEfxEndGlow),
};

// The second sound, the flash and the hit all wait for d + 26, when the background reaches its
// main bolt. Moving the layer's start row means moving these five rows by the same amount.
constexpr EfxTimelineRow kLightningRows[] = {
    Pan(kAt, 1),
    Row(kAtD, 1, kEfxActSound, kEfxAtOpponent, nullptr, 288),
    Row(kAtD, 1, kEfxActLayer, kEfxAtOpponent, &kLightningBgLayer.header),
    Row(kAtD, 26, kEfxActSound, kEfxAtOpponent, nullptr, 289),
    FlashWhite(kEfxFramePlusD, 26, kEfxAtCaster, 4),
    Row(kAtD, 26, kEfxActHit, kEfxAtOpponent, nullptr, kEfxHitStandard),
    Row(kAtD, 26, kEfxActMissBranch, kEfxAtOpponent),
    Row(kAtD, 26, kEfxActHitSound, kEfxAtOpponent),
    End(kEfxFramePlusD, 48, kEfxEndGlow),
};

// The flash rows at d + 21, d + 41, d + 61 and d + 94 follow the runs of kPurgeBgFrames: 1 + 20, +
// 20, + 20, + 33. The first three sounds are played through PurgeSoundRow with an x of their own,
// 48, 160 and 112. The last rows at d + 94 carry the hit.
constexpr EfxTimelineRow kPurgeRows[] = {
    Pan(kAt, 1),
    FlashWhite(kEfxFramePlusD, 1, kEfxAtOpponent, 4),
    Row(kAtD, 1, kEfxActLayer, kEfxAtOpponent, &kPurgeBgLayer.header),
    Row(kAtD, 1, kEfxActLayer, kEfxAtOpponent, &kPurgeEmitterLayer.header),
    Call(kEfxFramePlusD, 1, kEfxAtCaster, PurgeSoundRow, 48),
    FlashWhite(kEfxFramePlusD, 21, kEfxAtOpponent, 4),
    Call(kEfxFramePlusD, 21, kEfxAtCaster, PurgeSoundRow, 160),
    FlashWhite(kEfxFramePlusD, 41, kEfxAtOpponent, 4),
    Call(kEfxFramePlusD, 41, kEfxAtCaster, PurgeSoundRow, 112),
    FlashWhite(kEfxFramePlusD, 61, kEfxAtOpponent, 4),
    Row(kAtD, 61, kEfxActAlpha, kEfxAtOpponent, nullptr, 3, 10, 0, 16, 0),
    Row(kAtD, 61, kEfxActSound, kEfxAtOpponent, nullptr, 256),
    FlashWhite(kEfxFramePlusD, 94, kEfxAtOpponent, 4),
    Row(kAtD, 94, kEfxActHit, kEfxAtOpponent, nullptr, kEfxHitStandard),
    Row(kAtD, 94, kEfxActSound, kEfxAtOpponent, nullptr, 257),
    Row(kAtD, 94, kEfxActMissBranch, kEfxAtOpponent),
    Row(kAtD, 94, kEfxActHitSound, kEfxAtOpponent),
    Row(kAtD, 105, kEfxActAlpha, kEfxAtOpponent, nullptr, 0, 20, 8, 0, 0),
    End(kEfxFramePlusD, 113, kEfxEndGlow),
};

// The opening at frames 1, 20 and 50 ignores the distance; from the second layer on the frames
// depend on d. The end is fixed at 100, so the hit at d + 75 comes before it only while d is below
// 25.
constexpr EfxTimelineRow kDevineRows[] = {
    Row(kAt, 1, kEfxActSound, kEfxAtCaster, nullptr, 295),
    Row(kAt, 1, kEfxActLayer, kEfxAtOpponent, &kDevineBgLayer.header),
    Row(kAt, 1, kEfxActLayer, kEfxAtCaster, &kDevineObjLayer.header),
    Row(kAt, 20, kEfxActSound, kEfxAtCaster, nullptr, 296),
    Row(kAt, 50, kEfxActPan, kEfxAtCaster, nullptr, -1),
    Row(kAtD, 70, kEfxActLayer, kEfxAtOpponent, &kDevineBg2Layer.header),
    Row(kAtD, 70, kEfxActSound, kEfxAtOpponent, nullptr, 297),
    FlashWhite(kEfxFramePlusD, 73, kEfxAtCaster, 10),
    Row(kAtD, 75, kEfxActLayer, kEfxAtOpponent, &kDevineBg3Layer.header),
    Row(kAtD, 75, kEfxActHit, kEfxAtOpponent, nullptr, kEfxHitStandard),
    Row(kAtD, 75, kEfxActMissBranch, kEfxAtOpponent),
    Row(kAtD, 75, kEfxActHitSound, kEfxAtOpponent),
    End(kEfxFrameFixed, 100, kEfxEndGlow),  // at d = 24 one frame after the hit
};

// Alacalibur's frames are e + n: e is d, or 8 in distance mode 0.
constexpr EfxTimelineRow AtE(uint16_t frame, EfxAction action, EfxTarget at,
                             const EfxLayerHeader* layer = nullptr, int16_t a0 = 0, int16_t a1 = 0,
                             int16_t a2 = 0, int16_t a3 = 0, int16_t a4 = 0) {
  // Stores both possible frames and lets the row kind choose between them. AtE(58, ...) holds 58
  // and 66, so with d = 24 it happens on frame 82, and in distance mode 0 on frame 66. The cast is
  // needed because frame + 8 is an int, which the braces would refuse to narrow. The sixth
  // argument is fixed at 0 and there is no callback, so a row that needs either has to be written
  // out.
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

// The sprite and its sound start on frame 1, the rest waits for e. The flash row is written out in
// full and has to keep its second frame 8 above the first, 50 and 58, or it would drift from the
// AtE rows in distance mode 0.
constexpr EfxTimelineRow kAlacaliburRows[] = {
    Row(kAt, 1, kEfxActLayer, kEfxAtCaster, &kAlacaliburObjLayer.header),
    Row(kAt, 1, kEfxActSound, kEfxAtCaster, nullptr, 264),
    Pan(kAt, 1),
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
    Pan(kAt, 1),
    Row(kAtD, 10, kEfxActSound, kEfxAtOpponent, nullptr, 952),
    Row(kAtD, 10, kEfxActLayer, kEfxAtOpponent, &kStoneObjLayer.header),
    Call(kEfxFramePlusD, 72, kEfxAtCaster, StoneHitRow),
    Row(kAtD, 72, kEfxActHit, kEfxAtOpponent, nullptr, kEfxHitStandard),
    End(kEfxFramePlusD, 236, kEfxEndGlow),
};

// Three phases, each with its own background and palette: BG0 from d + 1, the wind from d + 64 and
// the blow from d + 113, with a last bright picture at d + 152. There is no kEfxActMissBranch row;
// a miss is handled by the two ExcaliburMissRow calls at d + 110 and d + 111, before the third
// phase begins. The last layer ends at 152 + 13 = 165, two frames before the end.
constexpr EfxTimelineRow kExcaliburRows[] = {
    Pan(kAt, 1),
    Row(kAtD, 1, kEfxActAlpha, kEfxAtOpponent, nullptr, 0, 20, 0, 16, 0),
    Row(kAtD, 1, kEfxActLayer, kEfxAtOpponent, &kExcaliburBg0Layer.header),
    Row(kAtD, 1, kEfxActSound, kEfxAtOpponent, nullptr, 949),
    Row(kAtD, 41, kEfxActAlpha, kEfxAtOpponent, nullptr, 0, 20, 16, 0, 0),
    Call(kAtD, 63, kEfxAtOpponent, LensRow, 1),
    RestWin(kEfxFramePlusD, 63, kEfxAtOpponent, 15, 1),
    Row(kAtD, 64, kEfxActLayer, kEfxAtOpponent, &kExcaliburBgLayer.header),
    Row(kAtD, 64, kEfxActLayer, kEfxAtOpponent, &kExcaliburBgColLayer.header),
    Row(kAtD, 64, kEfxActSound, kEfxAtOpponent, nullptr, 703),
    Row(kAtD, 108, kEfxActSound, kEfxAtCaster, nullptr, 704),
    Call(kEfxFramePlusD, 110, kEfxAtCaster, ExcaliburMissRow, 0),
    Call(kEfxFramePlusD, 111, kEfxAtCaster, ExcaliburMissRow, 1),
    Row(kAtD, 113, kEfxActLayer, kEfxAtOpponent, &kExcaliburObjLayer.header),
    Row(kAtD, 113, kEfxActLayer, kEfxAtOpponent, &kExcaliburBg2Layer.header),
    Row(kAtD, 113, kEfxActLayer, kEfxAtOpponent, &kExcaliburBgCol2Layer.header),
    FlashWhite(kEfxFramePlusD, 146, kEfxAtOpponent, 5),
    Row(kAtD, 146, kEfxActHit, kEfxAtOpponent, nullptr, kEfxHitStandard),
    Row(kAtD, 146, kEfxActHitSound, kEfxAtOpponent),
    Row(kAtD, 152, kEfxActLayer, kEfxAtOpponent, &kExcaliburBg3Layer.header),
    Row(kAtD, 152, kEfxActLayer, kEfxAtOpponent, &kExcaliburBgCol3Layer.header),
    End(kEfxFramePlusD, 167, kEfxEndGlow),
};

// The glow is ended by "efxResireBG" once the drain is over.
constexpr EfxTimelineRow kResireRows[] = {
    Pan(kAt, 1),
    Row(kAtD, 1, kEfxActBlend, kEfxAtCaster, nullptr, 1, 0, 16, 0),
    Row(kAtD, 1, kEfxActAlpha, kEfxAtOpponent, nullptr, 0, 10, 0, 16, 0),
    Row(kAtD, 1, kEfxActAlpha, kEfxAtOpponent, nullptr, 35, 20, 16, 0, 0),
    Row(kAtD, 1, kEfxActLayer, kEfxAtOpponent, &kResireBg2Layer.header),
    Row(kAtD, 1, kEfxActSound, kEfxAtOpponent, nullptr, 292),
    Call(kAtD, 15, kEfxAtOpponent, RasterRampRow, 42, 15, 0, 2, 30, 0),
    Call(kAtD, 15, kEfxAtOpponent, RestWinHRow, 43, 0),
    Call(kEfxFramePlusD, 60, kEfxAtCaster, ResireBgRow),
    Row(kAtD, 60, kEfxActSound, kEfxAtOpponent, nullptr, 293),
    Row(kAtD, 65, kEfxActHit, kEfxAtOpponent, nullptr, kEfxHitDrain),
    Row(kAtD, 65, kEfxActMissBranch, kEfxAtOpponent),
    Row(kAtD, 65, kEfxActHitSound, kEfxAtOpponent),
    {130, 130, kEfxFramePlusD, kEfxActEnd, kEfxAtCaster, 0, nullptr, {0}, nullptr},
};

// The layers are packed closely: nine frames of BG2 from d + 11, the particles at d + 23 and the
// bright background at d + 29, one frame ahead of the hit. The particles start together with the
// second flash row.
constexpr EfxTimelineRow kShineRows[] = {
    Pan(kAt, 1),
    FlashWhite(kEfxFramePlusD, 1, kEfxAtOpponent, 10),
    Row(kAtD, 11, kEfxActLayer, kEfxAtOpponent, &kShineBg2Layer.header),
    Row(kAtD, 11, kEfxActSound, kEfxAtOpponent, nullptr, 700),
    FlashWhite(kEfxFramePlusD, 23, kEfxAtOpponent, 5),
    Row(kAtD, 23, kEfxActLayer, kEfxAtOpponent, &kShineEmitterLayer.header),
    Row(kAtD, 29, kEfxActLayer, kEfxAtOpponent, &kShineBgLayer.header),
    Row(kAtD, 29, kEfxActLayer, kEfxAtOpponent, &kShineBgColLayer.header),
    Row(kAtD, 30, kEfxActHit, kEfxAtOpponent, nullptr, kEfxHitStandard),
    Row(kAtD, 30, kEfxActMissBranch, kEfxAtOpponent),
    Row(kAtD, 30, kEfxActHitSound, kEfxAtOpponent),
    End(kEfxFramePlusD, 35, kEfxEndGlow),
};

// The sound 306 is played eight times, 14 frames apart from d + 111 to d + 209, one frame after
// each group of seven entries begins in kFenrirBg2Frames. The rows at d + 238 join the hit, the
// flash and the scattering particles. The second background waits ten frames more, until d + 248.
constexpr EfxTimelineRow kFenrirRows[] = {
    Pan(kAt, 1),
    Row(kAtD, 1, kEfxActLayer, kEfxAtOpponent, &kFenrirBgLayer.header),
    Row(kAtD, 1, kEfxActLayer, kEfxAtOpponent, &kFenrirBgColLayer.header),
    Row(kAtD, 1, kEfxActRaster, kEfxAtOpponent, nullptr, 100, 2, 256, 1),
    RestWin(kEfxFramePlusD, 1, kEfxAtOpponent, 105, 0),
    Row(kAtD, 1, kEfxActBlend, kEfxAtCaster, nullptr, 1, 0, 16, 0),
    Row(kAtD, 1, kEfxActAlpha, kEfxAtOpponent, nullptr, 0, 15, 0, 16, 0),
    Row(kAtD, 1, kEfxActAlpha, kEfxAtOpponent, nullptr, 70, 15, 16, 0, 0),
    Call(kEfxFramePlusD, 1, kEfxAtCaster, SoundAtRow, 304, 120, 0),
    Row(kAtD, 40, kEfxActLayer, kEfxAtOpponent, &kFenrirObjLayer.header),
    Row(kAtD, 40, kEfxActSound, kEfxAtOpponent, nullptr, 305),
    Row(kAtD, 110, kEfxActLayer, kEfxAtOpponent, &kFenrirBg2Layer.header),
    Row(kAtD, 111, kEfxActSound, kEfxAtOpponent, nullptr, 306),
    Row(kAtD, 125, kEfxActSound, kEfxAtOpponent, nullptr, 306),
    Row(kAtD, 139, kEfxActSound, kEfxAtOpponent, nullptr, 306),
    Row(kAtD, 153, kEfxActSound, kEfxAtOpponent, nullptr, 306),
    Row(kAtD, 167, kEfxActSound, kEfxAtOpponent, nullptr, 306),
    Row(kAtD, 181, kEfxActSound, kEfxAtOpponent, nullptr, 306),
    Row(kAtD, 195, kEfxActSound, kEfxAtOpponent, nullptr, 306),
    Row(kAtD, 209, kEfxActSound, kEfxAtOpponent, nullptr, 306),
    FlashWhite(kEfxFramePlusD, 238, kEfxAtOpponent, 10),
    Call(kEfxFramePlusD, 238, kEfxAtCaster, FenrirScatterRow),
    Row(kAtD, 238, kEfxActHit, kEfxAtOpponent, nullptr, kEfxHitStandard),
    Row(kAtD, 238, kEfxActSound, kEfxAtOpponent, nullptr, 307),
    Row(kAtD, 238, kEfxActMissBranch, kEfxAtOpponent),
    Row(kAtD, 238, kEfxActHitSound, kEfxAtOpponent),
    Row(kAtD, 248, kEfxActLayer, kEfxAtOpponent, &kFenrirBg2bLayer.header),
    Row(kAtD, 248, kEfxActAlpha, kEfxAtOpponent, nullptr, 18, 8, 16, 0, 0),
    End(kEfxFramePlusD, 300, kEfxEndGlow),
};

// The first half runs on fixed frames up to 74, where the caster's sprite begins, and the rest
// depends on d. MistyrainObj2Row is called twice with 0 and 1, so the two calls are told apart by
// that argument. With d = 24 the hit falls on frame 155.
constexpr EfxTimelineRow kMistyrainRows[] = {
    Row(kAt, 1, kEfxActSound, kEfxAtCaster, nullptr, 266),
    Row(kAt, 1, kEfxActLayer, kEfxAtOpponent, &kMistyrainBgLayer.header),
    Row(kAt, 16, kEfxActPan, kEfxAtCaster, nullptr, -1),
    Row(kAt, 74, kEfxActLayer, kEfxAtCaster, &kMistyrainObjLayer.header),
    Call(kEfxFramePlusD, 75, kEfxAtCaster, MistyrainObj2Row, 0),
    Row(kAtD, 94, kEfxActSound, kEfxAtOpponent, nullptr, 737),
    Row(kAtD, 94, kEfxActLayer, kEfxAtCaster, &kMistyrainBg2Layer.header),
    Row(kAtD, 94, kEfxActBlend, kEfxAtCaster, nullptr, 1, 10, 7, 0),
    Call(kEfxFramePlusD, 114, kEfxAtCaster, MistyrainObj2Row, 1),
    FlashWhite(kEfxFramePlusD, 131, kEfxAtCaster, 6),
    Row(kAtD, 131, kEfxActHit, kEfxAtOpponent, nullptr, kEfxHitStandard),
    Row(kAtD, 131, kEfxActMissBranch, kEfxAtOpponent),
    Row(kAtD, 131, kEfxActHitSound, kEfxAtOpponent),
    End(kEfxFramePlusD, 164, kEfxEndGlow),
};

// The first background lasts 100 frames from d + 1 and is gone before the second starts at d +
// 120. That one lasts 106 frames, which is how the hit comes to stand at d + 226. The sprite from
// d + 151 ends at d + 211, so it too is over before the hit.
constexpr EfxTimelineRow kHazymoonRows[] = {
    Pan(kAt, 1),
    Row(kAtD, 1, kEfxActBlend, kEfxAtCaster, nullptr, 1, 0, 16, 0),
    Row(kAtD, 1, kEfxActAlpha, kEfxAtOpponent, nullptr, 0, 15, 0, 16, 0),
    Row(kAtD, 1, kEfxActAlpha, kEfxAtOpponent, nullptr, 80, 15, 16, 0, 0),
    Row(kAtD, 1, kEfxActLayer, kEfxAtCaster, &kHazymoonBgLayer.header),
    Row(kAtD, 1, kEfxActLayer, kEfxAtCaster, &kHazymoonEmitterLayer.header),
    Call(kEfxFramePlusD, 1, kEfxAtCaster, SoundAtRow, 312, 120, 0),
    Call(kAtD, 70, kEfxAtOpponent, RasterRampRow, 42, 15, 0, 2, 30, 0),
    RestWin(kEfxFramePlusD, 70, kEfxAtOpponent, 43, 0),
    Row(kAtD, 120, kEfxActLayer, kEfxAtOpponent, &kHazymoonBg2Layer.header),
    Row(kAtD, 120, kEfxActBlend, kEfxAtCaster, nullptr, 1, 12, 6, 0),
    Row(kAtD, 125, kEfxActSound, kEfxAtOpponent, nullptr, 313),
    Row(kAtD, 151, kEfxActLayer, kEfxAtOpponent, &kHazymoonObj2Layer.header),
    Row(kAtD, 226, kEfxActSound, kEfxAtOpponent, nullptr, 738),
    FlashWhite(kEfxFramePlusD, 226, kEfxAtOpponent, 10),
    Row(kAtD, 226, kEfxActHit, kEfxAtOpponent, nullptr, kEfxHitStandard),
    Row(kAtD, 226, kEfxActMissBranch, kEfxAtOpponent),
    Row(kAtD, 226, kEfxActHitSound, kEfxAtOpponent),
    Row(kAtD, 236, kEfxActLayer, kEfxAtOpponent, &kHazymoonBg3Layer.header),
    Row(kAtD, 236, kEfxActAlpha, kEfxAtOpponent, nullptr, 16, 10, 16, 0, 0),
    End(kEfxFramePlusD, 270, kEfxEndGlow),
};

// The lens and the orbiters take over at d + 41 while the first background is still shown. The
// second phase from d + 70 is tied to the 65 palette frames: 70 + 65 = 135, the frame of the hit.
// The scroll is put back at d + 140, in the row just before the last layer.
constexpr EfxTimelineRow kLunaRows[] = {
    Pan(kAt, 1),
    Row(kAtD, 1, kEfxActLayer, kEfxAtOpponent, &kLunaBgLayer.header),
    Row(kAtD, 1, kEfxActBlend, kEfxAtCaster, nullptr, 1, 0, 16, 0),
    Row(kAtD, 1, kEfxActAlpha, kEfxAtOpponent, nullptr, 0, 10, 0, 16, 0),
    Call(kAtD, 1, kEfxAtOpponent, RasterRampRow, 20, 15, 256, 2, 20, 1),
    Call(kAtD, 1, kEfxAtOpponent, RestWinHRow, 20, 0),
    Call(kEfxFramePlusD, 1, kEfxAtCaster, SoundAtRow, 701, 120, 1),
    Call(kAtD, 41, kEfxAtOpponent, LensRow, 0),
    RestWin(kEfxFramePlusD, 41, kEfxAtOpponent, 21, 1),
    Call(kEfxFramePlusD, 41, kEfxAtCaster, LunaOrbitersRow),
    Row(kAtD, 41, kEfxActAlpha, kEfxAtOpponent, nullptr, 0, 25, 16, 0, 0),
    Call(kEfxFramePlusD, 55, kEfxAtCaster, OpponentSoundFlatRow, 702),
    Row(kAtD, 70, kEfxActLayer, kEfxAtOpponent, &kLunaBg2Layer.header),
    Row(kAtD, 70, kEfxActLayer, kEfxAtOpponent, &kLunaBgColLayer.header),
    Row(kAtD, 70, kEfxActBlend, kEfxAtCaster, nullptr, 1, 0, 16, 0),
    Row(kAtD, 70, kEfxActAlpha, kEfxAtOpponent, nullptr, 0, 10, 0, 16, 0),
    Row(kAtD, 70, kEfxActRaster, kEfxAtOpponent, nullptr, 65, 2, 128, 1),
    RestWin(kEfxFramePlusD, 70, kEfxAtOpponent, 68, 0),
    FlashWhite(kEfxFramePlusD, 135, kEfxAtOpponent, 5),
    Row(kAtD, 135, kEfxActHit, kEfxAtOpponent, nullptr, kEfxHitStandard),
    Row(kAtD, 135, kEfxActMissBranch, kEfxAtOpponent),
    Row(kAtD, 135, kEfxActHitSound, kEfxAtOpponent),
    Row(kAtD, 140, kEfxActScroll, kEfxAtCaster, nullptr, 1, 0, 0),
    Row(kAtD, 140, kEfxActLayer, kEfxAtCaster, &kLunaBg3Layer.header),
    End(kEfxFramePlusD, 190, kEfxEndGlow),
};

// Everything up to frame 83 is fixed and independent of the distance: 11 frames of the first layer
// from 1, then 70 of the second from 14. After the flash the frames depend on d. The last
// background runs from d + 154 for 56 frames, to d + 210, and the end waits until d + 245.
constexpr EfxTimelineRow kOuraRows[] = {
    Row(kAt, 1, kEfxActLayer, kEfxAtOpponent, &kOuraBgLayer.header),
    Row(kAt, 1, kEfxActSound, kEfxAtCaster, nullptr, 705),
    Row(kAt, 14, kEfxActLayer, kEfxAtOpponent, &kOuraBg2Layer.header),
    Row(kAt, 44, kEfxActSound, kEfxAtCaster, nullptr, 706),
    Row(kAt, 83, kEfxActPan, kEfxAtCaster, nullptr, -1),
    FlashWhite(kEfxFrameFixed, 83, kEfxAtOpponent, 10),
    Row(kAtD, 93, kEfxActLayer, kEfxAtOpponent, &kOuraBg3Layer.header),
    Row(kAtD, 103, kEfxActSound, kEfxAtOpponent, nullptr, 707),
    Row(kAtD, 125, kEfxActAlpha, kEfxAtOpponent, nullptr, 0, 10, 16, 0, 0),
    Row(kAtD, 137, kEfxActLayer, kEfxAtOpponent, &kOuraFlashBgLayer.header),
    Row(kAtD, 137, kEfxActLayer, kEfxAtOpponent, &kOuraBgColLayer.header),
    FlashWhite(kEfxFramePlusD, 144, kEfxAtOpponent, 10),
    Row(kAtD, 144, kEfxActHit, kEfxAtOpponent, nullptr, kEfxHitStandard),
    Row(kAtD, 144, kEfxActMissBranch, kEfxAtOpponent),
    Row(kAtD, 144, kEfxActHitSound, kEfxAtOpponent),
    RestWin(kEfxFramePlusD, 154, kEfxAtCaster, 95, 1, 66),
    Row(kAtD, 154, kEfxActLayer, kEfxAtOpponent, &kOuraBg4Layer.header),
    Row(kAtD, 154, kEfxActAlpha, kEfxAtOpponent, nullptr, 44, 12, 16, 0, 0),
    End(kEfxFramePlusD, 245, kEfxEndGlow),
};

// The swirl of 81 frames sets the beat: it is done at d + 82, where the flash row stands, and the
// burst follows at d + 85 with the hit three frames later. The sprite has the longest run after
// that, 85 + 52 = d + 137.
constexpr EfxTimelineRow kFimbulvetrRows[] = {
    Pan(kAt, 1),
    Row(kAtD, 1, kEfxActLayer, kEfxAtOpponent, &kFimbulvetrBgTrLayer.header),
    Call(kEfxFramePlusD, 1, kEfxAtCaster, FimbulvetrSnowRow),
    Row(kAtD, 1, kEfxActBlend, kEfxAtCaster, nullptr, 1, 0, 16, 0),
    Row(kAtD, 1, kEfxActAlpha, kEfxAtOpponent, nullptr, 0, 16, 0, 16, 0),
    Row(kAtD, 1, kEfxActSound, kEfxAtOpponent, nullptr, 290),
    FlashWhite(kEfxFramePlusD, 82, kEfxAtCaster, 4),
    Row(kAtD, 85, kEfxActLayer, kEfxAtOpponent, &kFimbulvetrBgLayer.header),
    Row(kAtD, 85, kEfxActLayer, kEfxAtOpponent, &kFimbulvetrObjLayer.header),
    Row(kAtD, 85, kEfxActAlpha, kEfxAtOpponent, nullptr, 24, 16, 16, 0, 0),
    Row(kAtD, 85, kEfxActSound, kEfxAtOpponent, nullptr, 291),
    Row(kAtD, 88, kEfxActHit, kEfxAtOpponent, nullptr, kEfxHitStandard),
    Row(kAtD, 88, kEfxActMissBranch, kEfxAtOpponent),
    Row(kAtD, 88, kEfxActHitSound, kEfxAtOpponent),
    End(kEfxFramePlusD, 161, kEfxEndGlow),
};

// The background keeps its map and blend at its end, so the ThunderstormColorRow call on the same
// frame must not be dropped without giving the layer end flags of its own. The sprite starts with
// the hit at d + 94 and lasts 101 steps, to d + 195, five frames before the end.
constexpr EfxTimelineRow kThunderstormRows[] = {
    Pan(kAt, 1),
    Row(kAtD, 1, kEfxActSound, kEfxAtOpponent, nullptr, 281),
    Row(kAtD, 1, kEfxActLayer, kEfxAtOpponent, &kThunderstormBgLayer.header),
    Call(kEfxFramePlusD, 1, kEfxAtCaster, ThunderstormColorRow),
    Call(kEfxFramePlusD, 89, kEfxAtCaster, ThunderstormDarkRow),
    Row(kAtD, 94, kEfxActLayer, kEfxAtOpponent, &kThunderstormObjLayer.header),
    Row(kAtD, 94, kEfxActHit, kEfxAtOpponent, nullptr, kEfxHitStandard),
    Row(kAtD, 94, kEfxActMissBranch, kEfxAtOpponent),
    Row(kAtD, 94, kEfxActHitSound, kEfxAtOpponent),
    End(kEfxFramePlusD, 200, kEfxEndGlow),
};

}  // namespace

// The row count is taken from the array, so adding or removing a row needs no change here. Header,
// rows and count must name the same spell, as nothing else ties them together.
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
const EfxTimeline kExcaliburTimeline = {TimelineHeader("efxExcalibur"), kExcaliburRows,
                                        static_cast<uint16_t>(std::size(kExcaliburRows))};
// Its last row carries 0 instead of kEfxEndGlow, so finishing this timeline does not end the glow
// that its starter turned on.
const EfxTimeline kResireTimeline = {TimelineHeader("efxResire"), kResireRows,
                                     static_cast<uint16_t>(std::size(kResireRows))};
const EfxTimeline kShineTimeline = {TimelineHeader("efxShine"), kShineRows,
                                    static_cast<uint16_t>(std::size(kShineRows))};
const EfxTimeline kFenrirTimeline = {TimelineHeader("efxFenrir"), kFenrirRows,
                                     static_cast<uint16_t>(std::size(kFenrirRows))};

// The four numbers are the same for all sixteen starters: glow on, miss flag set and no variant. A
// spell with more than one look would use the last two.
const EfxStarterRow kExcaliburStarter = {&kExcaliburTimeline, 1, 1, 0, 0};
// The glow is turned on here as for the others, but the timeline does not end it; if the drain
// layer were left out, the glow would have nothing here to end it.
const EfxStarterRow kResireStarter = {&kResireTimeline, 1, 1, 0, 0};
const EfxStarterRow kShineStarter = {&kShineTimeline, 1, 1, 0, 0};
const EfxStarterRow kFenrirStarter = {&kFenrirTimeline, 1, 1, 0, 0};
const EfxTimeline kMistyrainTimeline = {TimelineHeader("efxMistyrain"), kMistyrainRows,
                                        static_cast<uint16_t>(std::size(kMistyrainRows))};
const EfxTimeline kHazymoonTimeline = {TimelineHeader("efxHazymoon"), kHazymoonRows,
                                       static_cast<uint16_t>(std::size(kHazymoonRows))};
const EfxTimeline kLunaTimeline = {TimelineHeader("efxLuna"), kLunaRows,
                                   static_cast<uint16_t>(std::size(kLunaRows))};
const EfxTimeline kOuraTimeline = {TimelineHeader("efxOura"), kOuraRows,
                                   static_cast<uint16_t>(std::size(kOuraRows))};
const EfxTimeline kFimbulvetrTimeline = {TimelineHeader("efxFimbulvetr"), kFimbulvetrRows,
                                         static_cast<uint16_t>(std::size(kFimbulvetrRows))};
const EfxTimeline kThunderstormTimeline = {TimelineHeader("efxThunderstorm"), kThunderstormRows,
                                           static_cast<uint16_t>(std::size(kThunderstormRows))};
const EfxStarterRow kMistyrainStarter = {&kMistyrainTimeline, 1, 1, 0, 0};
const EfxStarterRow kHazymoonStarter = {&kHazymoonTimeline, 1, 1, 0, 0};
const EfxStarterRow kLunaStarter = {&kLunaTimeline, 1, 1, 0, 0};
const EfxStarterRow kOuraStarter = {&kOuraTimeline, 1, 1, 0, 0};
const EfxStarterRow kFimbulvetrStarter = {&kFimbulvetrTimeline, 1, 1, 0, 0};
const EfxStarterRow kThunderstormStarter = {&kThunderstormTimeline, 1, 1, 0, 0};
const EfxStarterRow kThunderStarter = {&kThunderTimeline, 1, 1, 0, 0};
const EfxStarterRow kLightningStarter = {&kLightningTimeline, 1, 1, 0, 0};
const EfxStarterRow kPurgeStarter = {&kPurgeTimeline, 1, 1, 0, 0};
const EfxStarterRow kDevineStarter = {&kDevineTimeline, 1, 1, 0, 0};
const EfxStarterRow kAlacaliburStarter = {&kAlacaliburTimeline, 1, 1, 0, 0};
// The miss flag is set here too, although kStoneRows has no miss row; StoneHitRow makes the
// difference between hit and miss.
const EfxStarterRow kStoneStarter = {&kStoneTimeline, 1, 1, 0, 0};

// Each row holds a label, a frame table, the total of its durations and its number of entries with
// the end mark included. For kShineBgColFrames that is 6 x 2 = 12 frames and 7 entries. The totals
// are written by hand on purpose of comparison, so a changed duration must be changed here as
// well. Tables that share a layer name are told apart by "second" and "third". Tables with a
// single value have no row.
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
    {"efxExcaliburBGCOL", kExcaliburBgColFrames, 48, static_cast<int32_t>(std::size(kExcaliburBgColFrames))},
    {"efxExcaliburBGCOL2", kExcaliburBgCol2Frames, 12,
     static_cast<int32_t>(std::size(kExcaliburBgCol2Frames))},
    {"efxResireBG", kResireFirstFrames, 34, static_cast<int32_t>(std::size(kResireFirstFrames))},
    {"efxResireBG return", kResireReturnFrames, 23, static_cast<int32_t>(std::size(kResireReturnFrames))},
    {"efxShineBGCOL", kShineBgColFrames, 12, static_cast<int32_t>(std::size(kShineBgColFrames))},
    {"efxFenrirBGCOL", kFenrirBgColFrames, 100, static_cast<int32_t>(std::size(kFenrirBgColFrames))},
    {"efxMistyrainBG", kMistyrainBgFrames, 24, static_cast<int32_t>(std::size(kMistyrainBgFrames))},
    {"efxMistyrainBG second", kMistyrainBg2Frames, 62, static_cast<int32_t>(std::size(kMistyrainBg2Frames))},
    {"efxHazymoonBG second", kHazymoonBg2Frames, 106, static_cast<int32_t>(std::size(kHazymoonBg2Frames))},
    {"efxHazymoonBG third", kHazymoonBg3Frames, 31, static_cast<int32_t>(std::size(kHazymoonBg3Frames))},
    {"efxLunaBGCOL", kLunaBgColFrames, 65, static_cast<int32_t>(std::size(kLunaBgColFrames))},
    {"efxLunaBG3", kLunaBg3Frames, 32, static_cast<int32_t>(std::size(kLunaBg3Frames))},
    {"efxOuraBG second", kOuraBg2Frames, 70, static_cast<int32_t>(std::size(kOuraBg2Frames))},
    {"efxOuraBG third", kOuraBg3Frames, 42, static_cast<int32_t>(std::size(kOuraBg3Frames))},
    {"efxOuraBG3", kOuraBg4Frames, 56, static_cast<int32_t>(std::size(kOuraBg4Frames))},
    {"efxOuraBGCOL", kOuraBgColFrames, 5, static_cast<int32_t>(std::size(kOuraBgColFrames))},
    {"efxFimbulvetrBGTR", kFimbulvetrBgTrFrames, 81, static_cast<int32_t>(std::size(kFimbulvetrBgTrFrames))},
    {"efxFimbulvetrBG", kFimbulvetrBgFrames, 40, static_cast<int32_t>(std::size(kFimbulvetrBgFrames))},
    {"efxThunderstormBG", kThunderstormBgFrames, 139, static_cast<int32_t>(std::size(kThunderstormBgFrames))},
    {"efxSuperdruidBG3", kSuperdruidBg3Frames, 12, static_cast<int32_t>(std::size(kSuperdruidBg3Frames))},
    {"efxGespenstBGCOL2", kGespenstBgCol2Frames, 30, static_cast<int32_t>(std::size(kGespenstBgCol2Frames))},
    {"efxFenrirBG2", kFenrirBg2Frames, 125, static_cast<int32_t>(std::size(kFenrirBg2Frames))},
};
// The number of rows is a separate constant, so a row added or removed above has to be matched
// there, or the build stops here.
static_assert(std::size(kTomeFrameTableChecks) == kTomeFrameTableCheckCount);
