/*
 * Describes, as constant data, the parts from which each small menu effect is built. Most parts
 * point at a battle layer and add only offsets, lifetime or blending; Live and kind 7 assemble
 * layers of their own from ROM pictures. The kind table at the end gathers pointers to the parts'
 * headers, while Mistyrain's two backgrounds are exported by name and its row stays empty. The
 * frame tables defined here are also listed with their expected lengths, so a changed duration has
 * to be changed there too.
 */
#include "data/mini_efx_data.h"

#include <array>

#include "battleanim/efx_framework.h"
#include "battleanim/efx_layers.h"
#include "data/spell_bg_lists.h"
#include "data/spell_effects_bosses_c.h"
#include "data/spell_effects_fire.h"
#include "data/spell_effects_staves.h"
#include "data/spell_effects_tomes.h"

namespace {

// Third argument of MiniEfxPart: Thunder and Live pass kInTree, the other effects here kUnderMain.
constexpr uint8_t kUnderMain = 1;
constexpr uint8_t kInTree = 0;
// Passed by the two colour parts alone; the other parts leave this argument at its default.
constexpr uint8_t kColourTag = 10;
// Shared by the Fire, Thunder and Live sprites, and one more than kMiniEfxShortLife. Kinds 7 and 8
// set lifetimes of their own.
constexpr int kSpriteLife = 51;
constexpr uint8_t kNearRightScript = 1;  // the battle sprites' script for the right side, near

// --- Fire: the battle's background and sprite -----------------------------------------

constexpr MiniEfxBgPart kFireBg = {
    .header = MiniEfxPart("efxopFireBG", kMiniEfxBgPart, kUnderMain),
    .source = &kFireBgLayer,
};
// The two dx values are opposite, so the sprite is shifted 8 to one side or the other depending on
// the side it is made for.
constexpr MiniEfxSpritePart kFireObj = {
    .header = MiniEfxPart("efxopFireOBJ", kMiniEfxSpritePart, kUnderMain),
    .source = &kFireObjLayer,
    .scriptIndex = kNearRightScript,
    .dxLeft = -8,
    .dxRight = 8,
    .dy = 8,
    .addObjOffset = 1,
    .lifetime = kSpriteLife,
};

// --- Thunder ------------------------------------------------------------------------

constexpr EfxFrame kThunderColourFrames[] = {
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
// Sixteen steps and the end row. The durations add up to 4 + 4 + 2 + 2 + 20 + 2 + 10 x 1 = 44, the
// total that kMiniEfxFrameTableChecks states.
static_assert(std::size(kThunderColourFrames) == 17);

// Its palette comes from the same colour layer that kThunderColour uses as its source, so the two
// parts must go on naming one layer.
constexpr MiniEfxBgPart kThunderBg = {
    .header = MiniEfxPart("efxopThunderBG", kMiniEfxBgPart, kInTree),
    .source = &kThunderBgLayer,
    .paletteFrom = &kThunderBgColLayer,
    .mirrored = 1,
    .thunderColumns = 1,
};
constexpr MiniEfxColourPart kThunderColour = {
    .header = MiniEfxPart("efxopThunderBGCOL", kMiniEfxColourPart, kInTree, kColourTag),
    .frames = kThunderColourFrames,
    .source = &kThunderBgColLayer,
};
constexpr MiniEfxSpritePart kThunderObj = {
    .header = MiniEfxPart("efxopThunderOBJ", kMiniEfxSpritePart, kInTree),
    .source = &kThunderObjLayer,
    .scriptIndex = kNearRightScript,
    .dxLeft = 56,
    .dxRight = -56,
    .addObjOffset = 1,
    .lifetime = kSpriteLife,
};

// --- Live ---------------------------------------------------------------------------

constexpr EfxFrame kLiveColourFrames[] = {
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
// 3 x 3 + 12 x 4 + 5 = 62, the same length as Live's single background frame, so colours and
// picture run out together.
static_assert(std::size(kLiveColourFrames) == 17);

// What Live draws: the healing staves' sprite, small background and strip.
constexpr uint32_t kLiveMaps[] = {kHealSmallMap};
// Value 0 is the only index kLiveMaps has; a further frame with another value would need a further
// map.
constexpr EfxFrame kLiveFrames[] = {{0, 62}, {EFX_FRAME_END, 0}};
// The four slots hold one and the same script, which is why kLiveObj can leave scriptIndex out.
constexpr EfxObjLayer kLiveObjSource = {
    .scripts = {kHealSprite, kHealSprite, kHealSprite, kHealSprite},
    .palette = kHealSpritePalette,
    .gfx = kHealSpriteGfx,
};
constexpr EfxBgLayer kLiveBgSource = {.frames = kLiveFrames, .nearMaps = kLiveMaps, .gfx = kHealSmallBgGfx};
constexpr EfxBgColLayer kLiveColourSource = {.strip = kHealStrip};

constexpr MiniEfxSpritePart kLiveObj = {
    .header = MiniEfxPart("efxopLiveOBJ", kMiniEfxSpritePart, kInTree),
    .source = &kLiveObjSource,
    .addObjOffset = 1,
    .lifetime = kSpriteLife,
};
// Its one map is stored as a plain 30 x 20 map.
constexpr MiniEfxBgPart kLiveBg = {
    .header = MiniEfxPart("efxopLiveBG", kMiniEfxBgPart, kInTree),
    .source = &kLiveBgSource,
    .fullScreen = 1,
    .recordAsMain = 1,
};
constexpr MiniEfxColourPart kLiveColour = {
    .header = MiniEfxPart("efxopLiveBGCOL", kMiniEfxColourPart, kInTree, kColourTag),
    .frames = kLiveColourFrames,
    .source = &kLiveColourSource,
};
// Rises from 0 to 16, the GBA's full blend coefficient. Its 1 + 12 = 13 is over well before the
// delay of 35 in kLiveAlphaOut, so the two parts don't work on the blend at once.
constexpr MiniEfxAlphaPart kLiveAlphaIn = {
    .header = MiniEfxPart("efxopLiveALPHA", kMiniEfxAlphaPart, kInTree),
    .delay = 1,
    .steps = 12,
    .from = 0,
    .to = 16,
};
// Starts from the 16 that kLiveAlphaIn ends on, so there is no jump. 35 + 25 = 60 brings it to 0
// just inside the background's 62 frames.
constexpr MiniEfxAlphaPart kLiveAlphaOut = {
    .header = MiniEfxPart("efxopLiveALPHA", kMiniEfxAlphaPart, kInTree),
    .delay = 35,
    .steps = 25,
    .from = 16,
    .to = 0,
};

// --- Lightning: the battle's table, maps, graphics and palettes -----------------------

constexpr MiniEfxBgPart kLightningBg = {
    .header = MiniEfxPart("efxopLightningBG", kMiniEfxBgPart, kUnderMain),
    .source = &kLightningBgLayer,
    .mirrored = 1,
    .palettesByValue = 1,
};

// --- Kind 7: the gaze background and its sprite ---------------------------------------

constexpr EfxFrame kKind7Frames[] = {
    {0, 3},  {1, 3},  {2, 3},  {3, 3},  {4, 3},  {5, 3},  {6, 3},  {7, 3},  {8, 3},
    {9, 3},  {10, 3}, {11, 3}, {12, 3}, {13, 3}, {14, 3}, {15, 3}, {16, 3}, {17, 3},
    {18, 3}, {19, 3}, {20, 2}, {21, 2}, {22, 2}, {23, 2}, {24, 2}, {25, 2}, {EFX_FRAME_END, 0},
};
// 20 x 3 + 6 x 2 = 72, which equals kMiniEfxKind7Tail. The values run from 0 to 25, so the gaze
// maps, graphics and palettes each need an entry 25.
static_assert(std::size(kKind7Frames) == 27);

// What kind 7 draws, in the battle layers' form.
constexpr EfxBgLayer kGazeBgSource = {
    .frames = kKind7Frames,
    .nearMaps = kSpellGazeMaps,
    .frameGfx = kSpellGazeGfx,
    .framePalettes = kSpellGazePalettes,
};
constexpr EfxObjLayer kGazeObjSource = {
    .scripts = {kEvilEyeObjScript, kEvilEyeObjScript, kEvilEyeObjScript, kEvilEyeObjScript},
    .palette = kEvilEyeObjPalette,
    .gfx = kEvilEyeObjGfx,
};

// Both dx values are -56, so unlike Fire and Thunder the sprite stands at the same offset
// whichever side is used.
constexpr MiniEfxSpritePart kKind7Obj = {
    .header = MiniEfxPart(nullptr, kMiniEfxSpritePart, kUnderMain),
    .source = &kGazeObjSource,
    .dxLeft = -56,
    .dxRight = -56,
    .dy = 24,
    .lifetime = 61,
};
// palettesByValue goes with the per-frame palette list in kGazeBgSource; Lightning sets it as
// well.
constexpr MiniEfxBgPart kKind7Bg = {
    .header = MiniEfxPart(nullptr, kMiniEfxBgPart, kUnderMain),
    .source = &kGazeBgSource,
    .palettesByValue = 1,
};

// --- Kind 8: the stone background and sprite ------------------------------------------

constexpr uint16_t kStoneBankOneValues[2] = {17, 18};

// The lifetime is one more than kMiniEfxKind8Wait + kMiniEfxKind8Tail = 62 + 138 = 200.
constexpr MiniEfxSpritePart kKind8Obj = {
    .header = MiniEfxPart(nullptr, kMiniEfxSpritePart, kUnderMain),
    .source = &kStoneObjLayer,
    .dxLeft = -56,
    .dxRight = -56,
    .dy = 12,
    .priority = 20,
    .attrPriority = 4,
    .lifetime = 201,
};
// The two values are copied one at a time because a C++ array can't serve as the initialiser of an
// array member.
constexpr MiniEfxBgPart kKind8Bg = {
    .header = MiniEfxPart(nullptr, kMiniEfxBgPart, kUnderMain),
    .source = &kStoneBgLayer,
    .bankOneValues = {kStoneBankOneValues[0], kStoneBankOneValues[1]},
};

}  // namespace

// --- Mistyrain: the battle's two backgrounds -------------------------------------------

const MiniEfxBgPart kMiniMistyrainBg1 = {
    .header = MiniEfxPart("efxopMistyrainBG", kMiniEfxBgPart, kUnderMain),
    .source = &kMistyrainBgLayer,
    .mirrored = 1,
    .sideShift = 1,
};
// Carries the same name as the first background, so the name can't tell them apart. Both are const
// at namespace scope and would be private to this file without the header's extern declarations.
const MiniEfxBgPart kMiniMistyrainBg2 = {
    .header = MiniEfxPart("efxopMistyrainBG", kMiniEfxBgPart, kUnderMain),
    .source = &kMistyrainBg2Layer,
    .blend = 1,
    .blendFirst = 10,
    .blendSecond = 7,
};

// The third column is the sum of a table's durations, the fourth its row count including the end
// row. Kind 7's parts have no name, hence the descriptive label.
const EfxFrameTableCheck kMiniEfxFrameTableChecks[] = {
    {"efxopThunderBGCOL", kThunderColourFrames, 44, static_cast<int32_t>(std::size(kThunderColourFrames))},
    {"efxopLiveBG", kLiveFrames, 62, static_cast<int32_t>(std::size(kLiveFrames))},
    {"efxopLiveBGCOL", kLiveColourFrames, 62, static_cast<int32_t>(std::size(kLiveColourFrames))},
    {"kind 7 background", kKind7Frames, 72, static_cast<int32_t>(std::size(kKind7Frames))},
};
static_assert(std::size(kMiniEfxFrameTableChecks) == kMiniEfxFrameTableCheckCount);

// The parts differ in type, so a row points at their common headers; the part kind stored in a
// header has to match the struct around it. Shorter lists end at nullptr, while Live writes out
// five parts. Kinds 7 and 8 keep their background in the second field, apart from the list.
const MiniEfxKindRow kMiniEfxKindRows[] = {
    {{nullptr}, nullptr, 0, 0},                                                                   // 0 none
    {{&kFireBg.header, &kFireObj.header, nullptr}, nullptr, 1, 0},                                // 1 Fire
    {{&kThunderBg.header, &kThunderColour.header, &kThunderObj.header, nullptr}, nullptr, 1, 0},  // 2
    {{&kLiveObj.header, &kLiveBg.header, &kLiveColour.header, &kLiveAlphaIn.header, &kLiveAlphaOut.header},
     nullptr,
     0,
     1},                                                     // 3 Live
    {{&kLightningBg.header, nullptr}, nullptr, 1, 0},        // 4 Lightning
    {{nullptr}, nullptr, 1, 0},                              // 5 Mistyrain
    {{nullptr}, nullptr, 1, 0},                              // 6 Myrrh
    {{&kKind7Obj.header, nullptr}, &kKind7Bg.header, 1, 0},  // 7
    {{&kKind8Obj.header, nullptr}, &kKind8Bg.header, 1, 0},  // 8
};
static_assert(std::size(kMiniEfxKindRows) == kMiniEfxKinds);

// The looks' lengths are the gaps: 33 - 1 = 32, 44 - 33 = 11 and kMiniMistyrainObjEnd - 44 = 22.
// Moving one start therefore changes two lengths.
const int16_t kMiniMistyrainObjLookFrames[kMiniMistyrainObjLooks] = {1, 33, 44};
