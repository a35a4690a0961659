/*
 * Describes the class change animation: a timeline of events, a timeline of sounds, three light
 * sprites and two background animations. Both backgrounds draw on the same 37 numbered frames, and
 * their frame tables choose which to show and for how long. The palettes of those frames are
 * constants, but the map and graphics addresses sit in two arrays that start as zeros and are the
 * targets of the address lists at the end. These must be filled before a background is played.
 */
#include "data/class_change_data.h"

#include <array>

#include "data/efx_timeline_rows.h"

// Each row is a time and the event due then, in rising order. The two backgrounds start at 39 and
// 255.
const ClassChangeEventRow kClassChangeEvents[] = {
    {0, kClassChangeOpen},       {39, kClassChangeFirstBg},       {134, kClassChangeOldFadeOut},
    {135, kClassChangeOldWhite}, {139, kClassChangeFlash},        {145, kClassChangeOldDiffusion},
    {147, kClassChangeHideOld},  {185, kClassChangeOldPriority},  {215, kClassChangeDropOnNew},
    {255, kClassChangeSecondBg}, {285, kClassChangeShowNew},      {313, kClassChangeNewPriority},
    {323, kClassChangeFinish},   {331, kClassChangeNewDiffusion}, {571, kClassChangeEnd},
};
static_assert(std::size(kClassChangeEvents) == kClassChangeEventCount);

// The sounds are timed to the background frames, one tick behind them. The first background starts
// at 39 and reaches frame 2 after 42 ticks, at 81, and its sound is at 82. If a frame length or a
// background's start changes, these times have to move with it.
const ClassChangeSoundRow kClassChangeSounds[] = {
    {40, 318},  {82, 318},  {104, 318}, {114, 318}, {116, 318}, {118, 318}, {120, 315}, {256, 997},
    {286, 318}, {288, 318}, {290, 318}, {294, 318}, {298, 318}, {302, 318}, {306, 318}, {308, 998},
};
static_assert(std::size(kClassChangeSounds) == kClassChangeSoundCount);

namespace {

using efx_rows::Header;

constexpr int kLightLifetime = 100;
constexpr uint16_t kLightGfxBytes = 0x1000;

// The three lights differ in name and script alone. Fields not set here stay zero from the empty
// braces.
constexpr EfxObjLayer LightSprite(const char* name, uint32_t script) {
  EfxObjLayer layer = {};
  layer.header = Header(name, kEfxLayerObj);
  layer.header.uncounted = 1;
  // With one script in every slot, the sprite looks the same whichever slot is used.
  for (uint32_t& s : layer.scripts) s = script;
  layer.palette = kClasschgObjPalette;
  layer.gfx = kClasschgObjGfx;
  layer.gfxSize = kLightGfxBytes;
  layer.lifetime = kLightLifetime;
  return layer;
}

}  // namespace

const EfxObjLayer kClasschgObjGain = LightSprite("efxClasschgOBJGain", 0x089D315C);
const EfxObjLayer kClasschgObjDrop = LightSprite("efxClasschgOBJDrop", 0x089D318C);
const EfxObjLayer kClasschgObjDiffusion = LightSprite("efxClasschgOBJDiffusion", 0x089D31BC);

// Each row is a frame number and its length. The lengths add up to 100, so a start at 39 ends at
// 139, the time of the flash event.
const EfxFrame kClasschgBgFirstFrames[] = {
    {1, 2}, {0, 40}, {2, 2},  {0, 20}, {3, 2},  {0, 8},  {2, 2},  {0, 2},  {1, 2},  {7, 2},
    {8, 2}, {9, 2},  {10, 2}, {11, 2}, {12, 2}, {13, 2}, {14, 2}, {15, 2}, {16, 2}, {EFX_FRAME_END, 0},
};
static_assert(std::size(kClasschgBgFirstFrames) == 20);

// Thirty-one frames of 2 ticks last 62. Frame 4 comes after 30, at 285 for a start at 255, which
// is when the new unit's show event is due.
const EfxFrame kClasschgBgSecondFrames[] = {
    {17, 2}, {18, 2}, {19, 2}, {20, 2}, {21, 2}, {22, 2}, {23, 2}, {24, 2},
    {25, 2}, {26, 2}, {27, 2}, {28, 2}, {29, 2}, {30, 2}, {31, 2}, {4, 2},
    {5, 2},  {6, 2},  {0, 2},  {5, 2},  {0, 2},  {4, 2},  {0, 2},  {5, 2},
    {0, 2},  {6, 2},  {32, 2}, {33, 2}, {34, 2}, {35, 2}, {36, 2}, {EFX_FRAME_END, 0},
};
static_assert(std::size(kClasschgBgSecondFrames) == 32);

// The row counts include the closing EFX_FRAME_END row, so they are 20 and 32.
const EfxFrameTableCheck kClasschgFrameTableChecks[] = {
    {"efxClasschgBG first", kClasschgBgFirstFrames, kClasschgBgFirstLength,
     static_cast<int32_t>(std::size(kClasschgBgFirstFrames))},
    {"efxClasschgBG second", kClasschgBgSecondFrames, kClasschgBgSecondLength,
     static_cast<int32_t>(std::size(kClasschgBgSecondFrames))},
};
static_assert(std::size(kClasschgFrameTableChecks) == kClasschgFrameTableCheckCount);

uint32_t gClasschgBgMaps[kClasschgBgFrameCount];
uint32_t gClasschgBgGfx[kClasschgBgFrameCount];

namespace {

constexpr uint32_t kFirstPalette = 0x089D3B00;   // frames 0-6
constexpr uint32_t kSecondPalette = 0x089DA02C;  // 7-16
constexpr uint32_t kThirdPalette = 0x089E2104;   // 17-31
constexpr uint32_t kFourthPalette = 0x089E529C;  // 32-36

}  // namespace

// Indexed by frame number and not by position in a frame table, so the colours stay right when a
// sequence jumps, as the second one does from frame 31 to frame 4.
const uint32_t kClasschgBgPalettes[] = {
    kFirstPalette,  kFirstPalette,  kFirstPalette,  kFirstPalette,  kFirstPalette,  kFirstPalette,
    kFirstPalette,  kSecondPalette, kSecondPalette, kSecondPalette, kSecondPalette, kSecondPalette,
    kSecondPalette, kSecondPalette, kSecondPalette, kSecondPalette, kSecondPalette, kThirdPalette,
    kThirdPalette,  kThirdPalette,  kThirdPalette,  kThirdPalette,  kThirdPalette,  kThirdPalette,
    kThirdPalette,  kThirdPalette,  kThirdPalette,  kThirdPalette,  kThirdPalette,  kThirdPalette,
    kThirdPalette,  kThirdPalette,  kFourthPalette, kFourthPalette, kFourthPalette, kFourthPalette,
    kFourthPalette,
};
static_assert(std::size(kClasschgBgPalettes) == kClasschgBgFrameCount);

namespace {

constexpr EfxBgLayer ClasschgBg(const EfxFrame* frames) {
  EfxBgLayer layer = {};
  layer.header = Header("efxClasschgBG", kEfxLayerBg);
  layer.header.uncounted = 1;
  layer.frames = frames;
  // Only the arrays' addresses are stored here, so the layer can be built at compile time and
  // still see the entries filled in later.
  layer.nearMaps = gClasschgBgMaps;
  layer.frameGfx = gClasschgBgGfx;
  layer.framePalettes = kClasschgBgPalettes;
  layer.copy = kEfxMapCompressed;
  // When the animation ends, its map is cleared and the blend settings are put back.
  layer.end = kEfxEndClearMap | kEfxEndRestoreBlend;
  return layer;
}

// Pins frame 0 alone; its map lies 0x20 bytes, one 16-colour palette, after kFirstPalette.
constexpr RomAddressPin kClasschgBgMapPins[] = {{0, 0x089D3B20}};
constexpr uint32_t kFirstGfx = 0x089D31EC;  // frames 0-6, one picture
// Frames 0 to 6 are pinned one by one because they share a picture. The other pins, 7, 17 and 32,
// are the frames where the palette changes.
constexpr RomAddressPin kClasschgBgGfxPins[] = {
    {0, kFirstGfx}, {1, kFirstGfx}, {2, kFirstGfx},  {3, kFirstGfx},   {4, kFirstGfx},
    {5, kFirstGfx}, {6, kFirstGfx}, {7, 0x089D4230}, {17, 0x089DB43C}, {32, 0x089E36D4},
};

}  // namespace

const EfxBgLayer kClasschgBgFirst = ClasschgBg(kClasschgBgFirstFrames);
const EfxBgLayer kClasschgBgSecond = ClasschgBg(kClasschgBgSecondFrames);

// The last field is the array that receives the addresses, the same one the layers point at; its
// size and the count given here must agree.
const RomAddressList kClasschgBgMapList = {"class change maps",
                                           kClasschgBgFrameCount,
                                           kRomAddressMap,
                                           kClasschgBgMapPins,
                                           static_cast<uint8_t>(std::size(kClasschgBgMapPins)),
                                           nullptr,
                                           0,
                                           0,
                                           0,
                                           gClasschgBgMaps};
const RomAddressList kClasschgBgGfxList = {"class change graphics",
                                           kClasschgBgFrameCount,
                                           kRomAddressGfx,
                                           kClasschgBgGfxPins,
                                           static_cast<uint8_t>(std::size(kClasschgBgGfxPins)),
                                           nullptr,
                                           0,
                                           0,
                                           0,
                                           gClasschgBgGfx};
