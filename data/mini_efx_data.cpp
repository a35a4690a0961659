#include "data/mini_efx_data.h"

#include <iterator>

#include "battleanim/efx_framework.h"
#include "data/spell_bg_lists.h"

namespace {

constexpr uint8_t kUnderMain = 1;
constexpr uint8_t kInTree = 0;
constexpr uint8_t kColourTag = 10;
constexpr int kSpriteLife = 51;

// --- Fire ---------------------------------------------------------------------------

constexpr EfxFrame kFireFrames[] = {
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
static_assert(std::size(kFireFrames) == 13);
constexpr uint32_t kFireMaps[] = {
    0x08836874, 0x0883691C, 0x088369C4, 0x08836A7C, 0x08836B44, 0x08836C14,
    0x08836D14, 0x08836E1C, 0x08836F30, 0x08837068, 0x0883716C, 0x08837240,
};
static_assert(std::size(kFireMaps) == 12);

constexpr MiniEfxBgPart kFireBg = {
    .header = MiniEfxPart("efxopFireBG", kMiniEfxBgPart, kUnderMain),
    .frames = kFireFrames,
    .maps = kFireMaps,
    .gfx = 0x08835C5C,
    .palette = 0x08836854,
};
constexpr MiniEfxSpritePart kFireObj = {
    .header = MiniEfxPart("efxopFireOBJ", kMiniEfxSpritePart, kUnderMain),
    .script = 0x088386D8,
    .palette = 0x08838388,
    .gfx = 0x08837D8C,
    .dxLeft = -8,
    .dxRight = 8,
    .dy = 8,
    .addObjOffset = 1,
    .lifetime = kSpriteLife,
};

// --- Thunder ------------------------------------------------------------------------

constexpr EfxFrame kThunderFrames[] = {{0, 4}, {1, 40}, {EFX_FRAME_END, 0}};
constexpr uint32_t kThunderMaps[] = {0x08833EA0, 0x08833F6C};
constexpr uint32_t kThunderPalettes = 0x08833CA0;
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
static_assert(std::size(kThunderColourFrames) == 17);

constexpr MiniEfxBgPart kThunderBg = {
    .header = MiniEfxPart("efxopThunderBG", kMiniEfxBgPart, kInTree),
    .frames = kThunderFrames,
    .maps = kThunderMaps,
    .gfx = 0x088333E4,
    .palette = kThunderPalettes,
    .mirrored = 1,
    .thunderColumns = 1,
};
constexpr MiniEfxColourPart kThunderColour = {
    .header = MiniEfxPart("efxopThunderBGCOL", kMiniEfxColourPart, kInTree, kColourTag),
    .frames = kThunderColourFrames,
    .strip = kThunderPalettes,
};
constexpr MiniEfxSpritePart kThunderObj = {
    .header = MiniEfxPart("efxopThunderOBJ", kMiniEfxSpritePart, kInTree),
    .script = 0x08835048,
    .palette = 0x08834564,
    .gfx = 0x088340CC,
    .dxLeft = 56,
    .dxRight = -56,
    .addObjOffset = 1,
    .lifetime = kSpriteLife,
};

// --- Live ---------------------------------------------------------------------------

constexpr EfxFrame kLiveFrames[] = {{0, 62}, {EFX_FRAME_END, 0}};
constexpr uint32_t kLiveMaps[] = {0x088AFD98};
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
static_assert(std::size(kLiveColourFrames) == 17);

constexpr MiniEfxSpritePart kLiveObj = {
    .header = MiniEfxPart("efxopLiveOBJ", kMiniEfxSpritePart, kInTree),
    .script = 0x088B5738,
    .palette = 0x088B0B4C,
    .gfx = 0x088B08F8,
    .addObjOffset = 1,
    .lifetime = kSpriteLife,
};
constexpr MiniEfxBgPart kLiveBg = {
    .header = MiniEfxPart("efxopLiveBG", kMiniEfxBgPart, kInTree),
    .frames = kLiveFrames,
    .maps = kLiveMaps,
    .gfx = 0x088AFC08,
    .recordAsMain = 1,
};
constexpr MiniEfxColourPart kLiveColour = {
    .header = MiniEfxPart("efxopLiveBGCOL", kMiniEfxColourPart, kInTree, kColourTag),
    .frames = kLiveColourFrames,
    .strip = 0x088B06F8,
};
constexpr MiniEfxAlphaPart kLiveAlphaIn = {
    .header = MiniEfxPart("efxopLiveALPHA", kMiniEfxAlphaPart, kInTree),
    .delay = 1,
    .steps = 12,
    .from = 0,
    .to = 16,
};
constexpr MiniEfxAlphaPart kLiveAlphaOut = {
    .header = MiniEfxPart("efxopLiveALPHA", kMiniEfxAlphaPart, kInTree),
    .delay = 35,
    .steps = 25,
    .from = 16,
    .to = 0,
};

// --- Lightning ----------------------------------------------------------------------

constexpr EfxFrame kLightningFrames[] = {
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
static_assert(std::size(kLightningFrames) == 34);

constexpr MiniEfxBgPart kLightningBg = {
    .header = MiniEfxPart("efxopLightningBG", kMiniEfxBgPart, kUnderMain),
    .frames = kLightningFrames,
    .maps = kSpellLightningMaps,
    .frameGfx = kSpellLightningGfx,
    .framePalettes = kSpellLightningPalettes,
    .mirrored = 1,
};

// --- Mistyrain ----------------------------------------------------------------------

constexpr EfxFrame kMistyrainFrames1[] = {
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
static_assert(std::size(kMistyrainFrames1) == 13);
constexpr EfxFrame kMistyrainFrames2[] = {
    {12, 6}, {13, 2}, {14, 2}, {15, 2}, {16, 2}, {17, 2}, {18, 2}, {19, 2}, {20, 2}, {21, 2},
    {22, 2}, {23, 2}, {24, 2}, {25, 2}, {26, 2}, {27, 2}, {28, 2}, {29, 2}, {30, 2}, {31, 2},
    {32, 2}, {33, 2}, {34, 2}, {35, 2}, {36, 2}, {37, 2}, {38, 2}, {39, 2}, {40, 2}, {EFX_FRAME_END, 0},
};
static_assert(std::size(kMistyrainFrames2) == 30);

// --- Myrrh: no parts; its palette is set by its starter -----------------------------

// --- Kind 7 -------------------------------------------------------------------------

constexpr EfxFrame kKind7Frames[] = {
    {0, 3},  {1, 3},  {2, 3},  {3, 3},  {4, 3},  {5, 3},  {6, 3},  {7, 3},  {8, 3},
    {9, 3},  {10, 3}, {11, 3}, {12, 3}, {13, 3}, {14, 3}, {15, 3}, {16, 3}, {17, 3},
    {18, 3}, {19, 3}, {20, 2}, {21, 2}, {22, 2}, {23, 2}, {24, 2}, {25, 2}, {EFX_FRAME_END, 0},
};
static_assert(std::size(kKind7Frames) == 27);

constexpr MiniEfxSpritePart kKind7Obj = {
    .header = MiniEfxPart(nullptr, kMiniEfxSpritePart, kUnderMain),
    .script = 0x08909BE4,
    .palette = 0x08909A20,
    .gfx = 0x089096C8,
    .dxLeft = -56,
    .dxRight = -56,
    .dy = 24,
    .lifetime = 61,
};
constexpr MiniEfxBgPart kKind7Bg = {
    .header = MiniEfxPart(nullptr, kMiniEfxBgPart, kUnderMain),
    .frames = kKind7Frames,
    .maps = kSpellGazeMaps,
    .frameGfx = kSpellGazeGfx,
    .framePalettes = kSpellGazePalettes,
};

// --- Kind 8 -------------------------------------------------------------------------

constexpr EfxFrame kKind8Frames[] = {
    {0, 4},  {1, 4},  {2, 4},  {3, 4},  {4, 4},  {5, 4},  {6, 4},  {7, 4},  {8, 4},  {9, 4},
    {10, 4}, {11, 4}, {12, 4}, {13, 4}, {14, 4}, {15, 4}, {16, 4}, {17, 4}, {18, 4}, {EFX_FRAME_END, 0},
};
static_assert(std::size(kKind8Frames) == 20);
constexpr MiniEfxValuePalette kKind8ValuePalettes[] = {{17, 0x08907F50}, {18, 0x08907F70}};

constexpr MiniEfxSpritePart kKind8Obj = {
    .header = MiniEfxPart(nullptr, kMiniEfxSpritePart, kUnderMain),
    .script = 0x088FE080,
    .palette = 0x088FDD90,
    .gfx = 0x088FD884,
    .dxLeft = -56,
    .dxRight = -56,
    .dy = 12,
    .priority = 20,
    .attrPriority = 4,
    .lifetime = 201,
};
constexpr MiniEfxBgPart kKind8Bg = {
    .header = MiniEfxPart(nullptr, kMiniEfxBgPart, kUnderMain),
    .frames = kKind8Frames,
    .maps = kSpellStoneMaps,
    .frameGfx = kSpellStoneGfx,
    .palette = 0x08907F30,
    .valuePalettes = kKind8ValuePalettes,
    .valuePaletteCount = static_cast<uint8_t>(std::size(kKind8ValuePalettes)),
};

}  // namespace

const MiniEfxBgPart kMiniMistyrainBg1 = {
    .header = MiniEfxPart("efxopMistyrainBG", kMiniEfxBgPart, kUnderMain),
    .frames = kMistyrainFrames1,
    .maps = kSpellMistyrainMaps,
    .frameGfx = kSpellMistyrainGfx,
    .palette = 0x0886A8F4,
    .mirrored = 1,
    .sideShift = 1,
};
const MiniEfxBgPart kMiniMistyrainBg2 = {
    .header = MiniEfxPart("efxopMistyrainBG", kMiniEfxBgPart, kUnderMain),
    .frames = kMistyrainFrames2,
    .maps = kSpellMistyrainMaps,
    .frameGfx = kSpellMistyrainGfx,
    .palette = 0x0886A914,
    .blend = 1,
    .blendFirst = 10,
    .blendSecond = 7,
};

const MiniEfxScriptSwap kMiniMistyrainObjSwapRows[] = {
    {0, 0x0886DCCC, 0x0886CE50},
    {32, 0x0886DE50, 0x0886D250},
    {43, 0x0886E304, 0x0886D690},
    {65, 0, 0},
};
static_assert(std::size(kMiniMistyrainObjSwapRows) == kMiniMistyrainObjSwaps);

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
