// The opening's second half: the tall backdrop that scrolls behind it, the
// six portrait scenes, the star field, the twelve text scenes and the fade
// to white.
#include <algorithm>
#include <cstring>

#include "data/opening_data.h"
#include "engine/core/curves.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/copy.h"
#include "flow/opening.h"
#include "flow/palette_blend.h"
#include "flow/screen_display.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"

// Runs the second half of the opening as steps that its process calls frame by frame: a
// multi-frame step reads stepCounter from the shared OpeningState, draws that frame and lets
// FinishOpeningStepAt end it. The numbered public steps are thin entries into shared workers,
// which take pictures, lengths and places from tables. Order matters: a portrait's Load step fills
// the tiles and map pages that its slides stream, and one slide starts where the last one stopped.
// The backdrop scrolls underneath through backdropPosition and backdropPrevious. The darkening
// children keep their own counters but share the blend registers, so steps terminate them before
// setting a blend of their own.
uint32_t OpeningBackdropRowTiles[kOpeningBackdropRows];
uint32_t OpeningBackdropRowMaps[kOpeningBackdropRows];

namespace {

// The backdrop.
constexpr uint32_t kFirstRowTiles = 0x08B6A550;
constexpr uint32_t kLastRowTiles = 0x08B85C4C;
constexpr uint32_t kFirstRowMap = 0x08B6A97C;
constexpr uint32_t kLastRowMap = 0x08B8607C;
// Slots fill 0x8000 up to 0xD800, just below the maps that LoadPortraitStep clears. A screen of
// 160 lines touches at most 21 rows, so 22 slots leave one for the row loaded ahead.
constexpr int kRowTileSlots = 22;
constexpr int kRowSlotBytes = 0x400;  // 32 tiles
constexpr uint32_t kRowTilesVram = kVramBase + 0x8000;
constexpr uint32_t kBackdropMapVram = kVramBase + 0xE800;
constexpr int kBackdropEnd = 624;
constexpr int kBackdropFrames = 1072;
constexpr uint32_t kOpeningBackdropColors = 0x08B860B8;  // palettes 0-7
constexpr int kOpeningBackdropColorBytes = 8 * kPaletteBytes;
constexpr uint32_t kOpeningCloudColors = 0x08B6A4D0;  // palettes 8-11

// The portrait scenes.
constexpr uint32_t kPortrait1Bg3Tiles = 0x08B2D068;
constexpr uint32_t kPortrait1Bg3Map = 0x08B2D7C8;
constexpr uint32_t kPortrait1CloudTiles = 0x08B68E0C;
constexpr uint32_t kPortrait1CloudMap = 0x08B69D2C;
constexpr uint32_t kFinalCloudMap = 0x08B6A010;
constexpr int kPortraitSlideFrames = 30;

// The text scenes.
constexpr uint32_t kPlateFrameLayout = 0x08B18258;
constexpr uint32_t kWindowShapeLayouts[kOpeningWindowShapeCount] = {0x08B18278, 0x08B182A6, 0x08B182E6,
                                                                    0x08B18318, 0x08B18350};
constexpr uint32_t kShadowColors = 0x08B50214;
// Sprite palettes take the second half of the palette buffer, after the background ones.
constexpr int kSpritePaletteOffset = kPaletteCount / 2 * kPaletteBytes;
constexpr int kMaxLayoutPieces = 32;
constexpr uint16_t kPlateModeMask = 0x0C00;
constexpr uint16_t kPlateShadowMode = 0x0400;
constexpr uint16_t kPlateWindowMode = 0x0800;
constexpr int kSheetTiles = kOpeningPortraitSheetBytes / 32;
// A portrait slot holds two sheets in a row: the plate's picture, then the one its shadow uses.
constexpr int kSlotTiles = 2 * kSheetTiles;

void SetPriorities(int bg0, int bg1, int bg2, int bg3) {
  SetBgPriority(0, bg0);
  SetBgPriority(1, bg1);
  SetBgPriority(2, bg2);
  SetBgPriority(3, bg3);
}

// The subtraction wraps in 16 bits. The callers' 0x8000 therefore flips the top bit of the palette
// number and leaves tile and flip bits alone: palette 2 becomes 10, and 10 becomes 2.
void LowerEntries(uint32_t map, int count, int amount) {
  uint16_t* entries = ConsoleAddress<uint16_t>(map);
  for (int i = 0; i < count; ++i) entries[i] = static_cast<uint16_t>(entries[i] - amount);
}

// Palettes 0-7 from the ROM, then blended toward a colour.
void LoadBackdropColorsBlended(uint16_t target, int weight) {
  // Reloads the plain colours on each call, because blending changes the buffer in place; without
  // this, a fade called frame after frame would blend colours that were already blended.
  LoadPaletteKeepBackdrop(kOpeningBackdropColors, 0, kOpeningBackdropColorBytes);
  for (int bank = 0; bank < 8; ++bank)
    BlendPaletteTowardColor(gPaletteBuffer + bank * kColorsPerPalette, target, weight);
  RequestPaletteUpload();
}

// A row's tiles must unpack to at most one slot of 0x400 bytes, or they would spill into the
// neighbouring row's slot. Size 0 means there is no usable compressed header.
bool IsRowTilesHeader(uint32_t address) {
  if (address % 4 != 0) return false;
  const uint32_t size = RomCompressedSizeAt(address);
  return size != 0 && size <= static_cast<uint32_t>(kRowSlotBytes);
}

// Compares only the first and last of the 100 words, which rejects a wrong candidate before the
// test of each record. The records may lie at an odd address, hence the unaligned reads.
bool RowTableEnds(const uint8_t* records, uint32_t first, uint32_t last) {
  return ReadUnaligned32(records) == first &&
         ReadUnaligned32(records + 4 * (kOpeningBackdropRows - 1)) == last;
}

// Null records clear the whole table, and LoadOpeningBackdropRow then leaves out what has no
// address.
void BuildRowTable(uint32_t* table, const uint8_t* records) {
  for (int n = 0; n < kOpeningBackdropRows; ++n) table[n] = records ? ReadUnaligned32(records + 4 * n) : 0;
}

// ---- Portrait scenes ----

// Streams the portrait's picture on BG0, or its silhouette (palette 15, the
// other way) on BG1.
void StreamPortrait(OpeningState* s, bool silhouette, int position, int previous) {
  // The silhouette reverses the portrait's direction: with slideBackward 0 the picture streams
  // forward and the silhouette backward, with 1 the other way round. The position is stored at the
  // end, so that the next call can pass it as `previous`.
  const bool backward = (s->slideBackward != 0) != silhouette;
  const int bg = silhouette ? 1 : 0;
  if (backward) {
    StreamBgColumnsBackward(position, previous, s->slideWidth, bg, s->slidePageA, s->slidePageB, silhouette);
  } else {
    StreamBgColumnsForward(position, previous, s->slideWidth, bg, s->slidePageA, s->slidePageB, silhouette);
  }
  (silhouette ? s->streamSecond : s->streamFirst) = static_cast<int16_t>(position);
}

// The silhouette and the weights of the slide's middle part at frame t (0..40).
void SlideSilhouetteOn(OpeningState* s, int t) {
  // Frames 0 to 30 come from SlidePortraitOn and 30 to 40 from SlidePortraitOut. The weights go
  // from 8 and 8 to 0 and 16, so the silhouette has faded out at frame 40.
  const int first = Interpolate(kOpeningCurveQuadratic, 8, 0, t, 40);
  SetBlendEffect(kBlendAlpha, first, 16 - first, 8);
  // Both curves are measured over 60 frames but stop at 40, so the silhouette is still moving when
  // it vanishes. The linear part has then covered 64 of its 96 pixels.
  const int position = s->slideFar - s->slideNear + kScreenWidth + Interpolate(kCurveLinear, 0, 96, t, 60) +
                       Interpolate(kOpeningCurveQuadratic, 0, 96, t, 60);
  StreamPortrait(s, true, position, s->streamSecond);
  RequestBgMapUpload(1 << 1);
}

// Spreads the loading over separate frames while the backdrop keeps scrolling, and holds the step
// until frame 40. For portrait 1 the counter runs: BG3 at 1, pictures at 2 and 3, clearing at 4,
// cloud tiles at 5, cloud map at 6.
void LoadPortraitStep(Proc* proc, int k) {
  constexpr int kLast = 40;
  OpeningState* s = OpeningStateOf(proc);
  StepOpeningBackdropScroll(proc);
  const OpeningPortraitPictures& pictures = kOpeningPortraitPictures[k - 1];
  // Portrait 1 loads the clouds first, so its pictures come a frame later.
  const int t = s->stepCounter - (k == 1 ? 1 : 0);
  if (k == 1 && s->stepCounter == 1) {
    DecompressRomData(kPortrait1Bg3Tiles, OpeningBgTiles(3) + 0x2000);
    LoadRomBgMap(kPortrait1Bg3Map, 3);
    uint16_t* map = BgMapBuffer(3);
    // Subtracting 0x1F00 is the same as adding 0x100 to the tile number and taking 2 from the
    // palette: 0x2005 becomes 0x0105. The 0x100 tiles match the 0x2000 bytes by which the tiles
    // were loaded past the base.
    for (int i = 0; i < kOpeningPictureMapEntries; ++i) map[i] = static_cast<uint16_t>(map[i] - 0x1F00);
    RequestBgMapUpload(1 << 3);
  }
  switch (t) {
    case 1:
      DecompressRomData(pictures.tilesA, OpeningBgTiles(0));
      LoadOpeningData(pictures.pageA, OpeningPage(0), kOpeningPageBytes);
      break;
    case 2:
      DecompressRomData(pictures.tilesB, OpeningBgTiles(0) + 0x2000);
      LoadOpeningData(pictures.pageB, OpeningPage(1), kOpeningPageBytes);
      break;
    case 3:
      FillBgMap(BgMapBuffer(0), 0);
      FillBgMap(BgMapBuffer(1), 0);
      // Clears video memory directly as well as the buffers. The range covers BG1's coming map at
      // 0xE000 and stops at 0xE800, where the backdrop's map begins and must survive.
      std::memset(ConsoleAddress<void>(kVramBase + 0xD800), 0, 0x1000);
      break;
    default: break;
  }
  if (k == 1 && s->stepCounter == 5) DecompressRomData(kPortrait1CloudTiles, kVramBase + 0x4000);
  if (k == 1 && s->stepCounter == 6 && DecompressRomData(kPortrait1CloudMap, kVramBase + 0xF000))
    LowerEntries(kVramBase + 0xF000, kOpeningPictureMapEntries, 0x8000);
  // The darkening children halt after their curve and hold their blend until terminated. Their end
  // callback clears the blend effect, so this has to happen before the next step sets one.
  if (s->stepCounter == kLast) {
    if (k == 1) ProcTerminateAllByScript(kBackdropDarkenInScript);
    if (k <= 2) ProcTerminateAllByScript(kBackdropDarkenOutScript);
  }
  FinishOpeningStepAt(proc, kLast);
}

// Needs the two pages filled by LoadPortraitStep for the same portrait, and must run before the
// slides, which read the direction, width and distances stored here.
void SetupPortrait(int k, Proc* proc) {
  const OpeningPortraitSlide& slide = kOpeningPortraitSlides[k - 1];
  SetPriorities(0, 1, 2, 3);
  SetBlendEffect(kBlendAlpha, 16, 0, 8);
  SetBlendFirstTargets(0, 1, 0, 0, 0);
  SetBlendSecondTargets(0, 0, 0, 1, 0);
  ShowOnlyLayers(kOpeningBg0 | kOpeningBg1 | kOpeningBg3 | kDisplaySprites);
  // The silhouette is streamed from the same map pages as the picture, so its entries name the
  // same tile numbers. SetupOpeningBackdropLayers(true) points BG1 back at the clouds.
  SetBgTileBase(1, 0);
  SetBgMapBase(1, 0xE000);
  // Overwrites palettes 0 to 10, the backdrop's 0 to 7 among them. BG2 is not shown at this point,
  // and BeginPortraitFadeOut loads the backdrop's colours again before showing it.
  LoadPaletteKeepBackdrop(slide.colors, 0, 11 * kPaletteBytes);
  OpeningState* s = OpeningStateOf(proc);
  s->slideBackward = slide.backward;
  s->slideWidth = slide.width;
  s->slidePageA = OpeningPage(0);
  s->slidePageB = OpeningPage(1);
  s->slideNear = slide.nearDistance;
  s->slideFar = slide.farDistance;
  s->streamFirst = 0;
  s->streamSecond = 0;
}

// ---- Children ----

struct DarkenState {
  // Lies in the child's own user area, so the child does not touch the opening's stepCounter.
  uint16_t stepCounter;
};

// Must run before StepDarken, which changes only the brightness and relies on the mode and the BG2
// target set here.
void InitDarken(Proc* proc, int brightness) {
  ProcUserArea<DarkenState>(proc)->stepCounter = 0;
  SetBlendEffect(kBlendDarken, 8, 8, brightness);
  SetBlendFirstTargets(0, 0, 1, 0, 0);
}

void StepDarken(Proc* proc, int from, int to) {
  constexpr int kFrames = 40;
  DarkenState* d = ProcUserArea<DarkenState>(proc);
  gDisplayRegisterShadow.blendBrightness =
      static_cast<uint8_t>(Interpolate(kCurveLinear, from, to, d->stepCounter, kFrames));
  // The child has no OpeningState, so it passes its own counter instead of calling
  // FinishOpeningStepAt. Frames 0 to 40 make 41 calls, the last of them at exactly `to`.
  FinishOpeningCounterAt(proc, d->stepCounter, kFrames);
}

// ---- Text scenes ----

// A layout of the ROM with each piece's mode replaced; the copy outlives the
// frame's sprite queue. False (logged once) when the ROM has none.
bool CopyLayoutWithMode(uint32_t address, uint16_t mode, uint16_t (&copy)[1 + 3 * kMaxLayoutPieces]) {
  // One flag serves all layouts, so only the first missing one is logged.
  static bool sLogged;
  // A layout is a piece count followed by three halfwords per piece. The count is read and limited
  // to 32 first, then the full length is requested: 2 pieces need 2 * (1 + 6) = 14 bytes. The
  // limit also keeps the copy inside its array.
  const uint16_t* count = RomData<uint16_t>(address, 2);
  const uint16_t* layout = count && *count <= kMaxLayoutPieces
                               ? RomData<uint16_t>(address, 2 * (1 + 3 * static_cast<size_t>(*count)))
                               : nullptr;
  if (!layout) {
    if (!sLogged) LogWarning("opening: no plate layout at 0x%08X; the plates are left out", address);
    sLogged = true;
    return false;
  }
  std::memcpy(copy, layout, 2 * (1 + 3 * static_cast<size_t>(layout[0])));
  // Changes only the two mode bits in the first halfword of each piece; its position, shape and
  // tile stay as in the ROM.
  for (int piece = 0; piece < layout[0]; ++piece)
    copy[1 + 3 * piece] = static_cast<uint16_t>((copy[1 + 3 * piece] & ~kPlateModeMask) | mode);
  return true;
}

void DrawPlate(int slot, int x, int y, int shape) {
  static uint16_t sShadow[1 + 3 * kMaxLayoutPieces];
  // One buffer per shape, because plates of different shapes can be queued in the same frame and
  // the queue still points at these copies afterwards. Two plates sharing a buffer write the same
  // contents.
  static uint16_t sWindows[kOpeningWindowShapeCount][1 + 3 * kMaxLayoutPieces];
  const uint16_t* frame = RomData<uint16_t>(kPlateFrameLayout, 2);
  // All three layouts are checked before the first QueueSprite, so a plate is drawn whole or not
  // at all.
  if (!frame || !CopyLayoutWithMode(kPlateFrameLayout, kPlateShadowMode, sShadow) ||
      !CopyLayoutWithMode(kWindowShapeLayouts[shape], kPlateWindowMode, sWindows[shape]))
    return;
  const int palette = kOpeningPortraitSlots[slot].palette;
  const int tile = palette << 12 | kSlotTiles * slot;
  QueueSprite(1, x, y, frame, tile);
  // The shadow takes the slot's second sheet and the next palette up. Semi-transparent sprites
  // blend even when no first target is selected, which is why SetupOpeningTextScene can leave
  // those targets empty.
  QueueSprite(2, x, y, sShadow, ((palette + 1) << 12 | kSlotTiles * slot) + kSheetTiles);
  QueueSprite(0, x, y, sWindows[shape], tile);
}

void LoadTextScenePortrait(int slot, const OpeningPortraitLoad& load) {
  const OpeningPortraitSlot& place = kOpeningPortraitSlots[slot];
  LoadOpeningData(load.sheet1, place.sheet1, kOpeningPortraitSheetBytes);
  LoadPaletteKeepBackdrop(load.colors, kSpritePaletteOffset + place.palette * kPaletteBytes, kPaletteBytes);
  LoadOpeningData(load.sheet2, place.sheet2, kOpeningPortraitSheetBytes);
}

void LoadTextSceneStep(Proc* proc, int n) {
  const OpeningTextScene& scene = kOpeningTextScenes[n - 1];
  OpeningState* s = OpeningStateOf(proc);
  const int t = s->stepCounter;
  ++s->blinkCounter;
  // Folds a ramp of 0 to 25 into a rise and fall from 0 to 12 and back: w 12 and 13 both give 12,
  // and w 25 gives 0. The period must not be 0.
  const int w = Interpolate(kCurveLinear, 0, 26, s->blinkCounter % scene.period, scene.period);
  SetBlendEffect(kBlendAlpha, w < 13 ? w : 25 - w, 16, 8);
  // Scene 1 spends frame 2 on the shadow palettes, so its portraits start at frame 3. One portrait
  // loads per frame, and a scene must be long enough for all its plates.
  const int firstLoad = n == 1 ? 3 : 1;
  if (n == 1) {
    // Starts at weight 12, where LoadOpeningBackdropRows left the backdrop, so its brightness does
    // not jump between the steps.
    LoadBackdropColorsBlended(0, Interpolate(kCurveLinear, 12, 0, t, 38));
    if (t == 2)
      for (int palette = 1; palette < 8; palette += 2)
        LoadPaletteKeepBackdrop(kShadowColors, kSpritePaletteOffset + palette * kPaletteBytes, kPaletteBytes);
  }
  const int slot = t - firstLoad;
  if (slot >= 0 && slot < scene.plates) LoadTextScenePortrait(slot, scene.portraits[slot]);
  FinishOpeningStepAt(proc, scene.length - 1);
}

void SlidePlatesStep(Proc* proc, int n) {
  const OpeningTextScene& scene = kOpeningTextScenes[n - 1];
  OpeningState* s = OpeningStateOf(proc);
  const int t = s->stepCounter;
  // The tables of places begin with the one for two plates, so a scene needs at least two.
  const OpeningPlatePlace* places = kOpeningPlatePlaces[scene.plates - 2];
  for (int plate = 0; plate < scene.plates; ++plate) {
    const int start = plate * kOpeningPlateStagger;
    if (t < start) continue;
    const OpeningPlatePlace& place = places[plate];
    // Each plate starts kOpeningPlateStagger frames after the one before. The clamp keeps a plate
    // that has arrived at endX while later ones still move; it is queued again on each frame to
    // stay visible.
    const int step = std::min(t - start, kOpeningPlateSlideFrames);
    const int x = Interpolate(kOpeningCurveEaseOut, place.startX, place.endX, step, kOpeningPlateSlideFrames);
    DrawPlate(plate, x, place.y, place.shape);
  }
  // Replaces the cloud map at 0xF000 during the last text scene, in time for
  // FadeInOpeningFinalLayers to show BG1.
  if (n == kOpeningTextSceneCount && t == 1 && DecompressRomData(kFinalCloudMap, kVramBase + 0xF000))
    LowerEntries(kVramBase + 0xF000, kOpeningPictureMapEntries, 0x8000);
  FinishOpeningStepAt(proc, scene.plateFrames - 1);
}

}  // namespace

// The end callback is set first, so the blend is cleared whenever the process is terminated. The
// halt keeps the process, and with it the final brightness, after the routine has finished.
const ProcCommand kBackdropDarkenOutScript[] = {
    ProcCmdSetOnEnd(EndBackdropDarken),
    ProcCmdCall(InitBackdropDarkenOut),
    ProcCmdSetRoutine(StepBackdropDarkenOut),
    ProcCmdHalt(),
    ProcCmdEnd(),
};

const ProcCommand kBackdropDarkenInScript[] = {
    ProcCmdSetOnEnd(EndBackdropDarkenIn),
    ProcCmdCall(InitBackdropDarkenIn),
    ProcCmdSetRoutine(StepBackdropDarkenIn),
    ProcCmdHalt(),
    ProcCmdEnd(),
};

// DriftOpeningCloudLayer does not clear its own routine, so the drift has no last frame of its
// own.
const ProcCommand kOpeningCloudScript[] = {
    ProcCmdSetRoutine(DriftOpeningCloudLayer),
    ProcCmdEnd(),
};

// ---- The backdrop ----

bool OpeningBackdropRowTilesFingerprint(const uint8_t* records, uint32_t) {
  if (!RowTableEnds(records, kFirstRowTiles, kLastRowTiles)) return false;
  for (int n = 0; n < kOpeningBackdropRows; ++n)
    if (!IsRowTilesHeader(ReadUnaligned32(records + 4 * n))) return false;
  return true;
}

void BuildOpeningBackdropRowTiles(const uint8_t* records) { BuildRowTable(OpeningBackdropRowTiles, records); }

bool OpeningBackdropRowMapsFingerprint(const uint8_t* records, uint32_t) {
  if (!RowTableEnds(records, kFirstRowMap, kLastRowMap)) return false;
  for (int n = 0; n < kOpeningBackdropRows; ++n) {
    const uint32_t address = ReadUnaligned32(records + 4 * n);
    // Map entries are halfwords, so the address must be even, and all 60 bytes of a row must lie
    // inside the ROM.
    if (address % 2 != 0 || !IsInstalledRomRange(address, 2 * kOpeningBackdropRowMapEntries)) return false;
  }
  return true;
}

void BuildOpeningBackdropRowMaps(const uint8_t* records) { BuildRowTable(OpeningBackdropRowMaps, records); }

// Puts a row in place without keeping a record of it. Rows 22 apart share a tile slot and rows 32
// apart share a map line, so loading a row replaces the older one. Out-of-range rows are ignored.
void LoadOpeningBackdropRow(int row) {
  if (row < 0 || row >= kOpeningBackdropRows) return;
  // Row 0 has index 99 and slot 99 % 22 = 11, so its tiles go to 0xAC00 and its map line is 31,
  // the lowest. Higher rows go upwards from there.
  const int index = kOpeningBackdropRows - 1 - row;
  const int slot = index % kRowTileSlots;
  if (const uint32_t tiles = OpeningBackdropRowTiles[index])
    LoadOpeningData(tiles, kRowTilesVram + static_cast<uint32_t>(slot * kRowSlotBytes), kRowSlotBytes);
  const uint16_t* entries =
      RomData<uint16_t>(OpeningBackdropRowMaps[index], 2 * kOpeningBackdropRowMapEntries);
  if (!entries) return;
  uint16_t* map = ConsoleAddress<uint16_t>(kBackdropMapVram) + (31 - row % 32) * 32;
  // Keeps palette and flip bits and replaces the tile number by the column's place in the slot:
  // slot 11, column 3 gives tile 355. The last two columns of the 32 are left as they are.
  for (int column = 0; column < kOpeningBackdropRowMapEntries; ++column)
    map[column] = static_cast<uint16_t>((entries[column] & 0xFC00) | (slot * 32 + column));
}

void ScrollOpeningBackdrop(int position, int previous) {
  // Loads one row ahead of the view. Going from 7 to 8 loads row 21 while row 20 is the topmost
  // one in view. Rows 0 to 20 must already be there, and a move backward loads nothing.
  const int last = std::min(position / 8 + 20, kOpeningBackdropRows - 1);
  for (int row = previous / 8 + 21; row <= last; ++row) LoadOpeningBackdropRow(row);
  SetBgScroll(2, 0, 96 - position);
}

void StepOpeningBackdropScroll(Proc* proc) {
  OpeningState* s = OpeningStateOf(proc);
  // Draws with the position worked out on the last call, then computes the next one. Frame 536 of
  // 1072, for example, gives 312 of 624 pixels.
  ScrollOpeningBackdrop(s->backdropPosition, s->backdropPrevious);
  s->backdropPrevious = s->backdropPosition;
  // Kept at the end: the linear curve would run on past its last frame.
  s->backdropPosition = static_cast<int16_t>(
      s->backdropFrame >= kBackdropFrames
          ? kBackdropEnd
          : Interpolate(kCurveLinear, 0, kBackdropEnd, s->backdropFrame, kBackdropFrames));
  // Stops at the largest value instead of wrapping to 0, which would send the backdrop back to its
  // start.
  if (s->backdropFrame < UINT16_MAX) ++s->backdropFrame;
}

// Without rows, BG2 appears at once. With rows, only BG0 is shown, while BG1 is set up for the
// clouds and made the blend's first target over BG2 for later steps.
void SetupOpeningBackdropLayers(bool withRows) {
  ClearBlendEffect();
  if (withRows) {
    SetPriorities(0, 1, 2, 3);
    ShowOnlyLayers(kOpeningBg0);
    SetBgTileBase(1, 0x4000);
    SetBgMapBase(1, 0xF000);
    SetBlendFirstTargets(0, 1, 0, 0, 0);
    SetBlendSecondTargets(0, 0, 1, 0, 0);
    LoadPaletteKeepBackdrop(kOpeningCloudColors, 8 * kPaletteBytes, 4 * kPaletteBytes);
    SetBgScroll(1, 0, 0);
    gDisplayRegisterShadow.displayControl &= static_cast<uint16_t>(~kDisplayWindowBits);
  } else {
    ShowOnlyLayers(kOpeningBg2);
  }
  SetBgTileBase(2, 0x8000);
  SetBgMapBase(2, 0xE800);
  LoadPaletteKeepBackdrop(kOpeningBackdropColors, 0, kOpeningBackdropColorBytes);
}

// Sets the layers up again and applies the current scroll without advancing it.
// EndOpeningStarField sets the flag that selects the second setup.
void ApplyOpeningScroll(Proc* proc) {
  OpeningState* s = OpeningStateOf(proc);
  SetupOpeningBackdropLayers(s->backdropRowsFlag != 0);
  ScrollOpeningBackdrop(s->backdropPosition, s->backdropPrevious);
}

// ---- Children of the montage ----

void DriftOpeningCloudLayer(Proc*) {
  // The offset may overflow: 65536 is a multiple of the map's width, so the wrap cannot be seen.
  BgOffsetShadow& offset = gDisplayRegisterShadow.bgOffset[3];
  offset.x = static_cast<uint16_t>(offset.x + 2);
}

void InitBackdropDarkenOut(Proc* proc) { InitDarken(proc, 14); }
void StepBackdropDarkenOut(Proc* proc) { StepDarken(proc, 14, 0); }
void EndBackdropDarken(Proc*) { ClearBlendEffect(); }
void InitBackdropDarkenIn(Proc* proc) { InitDarken(proc, 0); }
void StepBackdropDarkenIn(Proc* proc) { StepDarken(proc, 0, 12); }
void EndBackdropDarkenIn(Proc*) { ClearBlendEffect(); }

// ---- Portrait scenes ----

void LoadOpeningPortrait1(Proc* proc) { LoadPortraitStep(proc, 1); }
void LoadOpeningPortrait2(Proc* proc) { LoadPortraitStep(proc, 2); }
void LoadOpeningPortrait3(Proc* proc) { LoadPortraitStep(proc, 3); }
void LoadOpeningPortrait4(Proc* proc) { LoadPortraitStep(proc, 4); }
void LoadOpeningPortrait5(Proc* proc) { LoadPortraitStep(proc, 5); }
void LoadOpeningPortrait6(Proc* proc) { LoadPortraitStep(proc, 6); }
void SetupOpeningPortrait1(Proc* proc) { SetupPortrait(1, proc); }
void SetupOpeningPortrait2(Proc* proc) { SetupPortrait(2, proc); }
void SetupOpeningPortrait3(Proc* proc) { SetupPortrait(3, proc); }
void SetupOpeningPortrait4(Proc* proc) { SetupPortrait(4, proc); }
void SetupOpeningPortrait5(Proc* proc) { SetupPortrait(5, proc); }
void SetupOpeningPortrait6(Proc* proc) { SetupPortrait(6, proc); }

// Puts BG2 in front at full weight with BG3 behind it at 0, so showing all layers changes nothing
// abruptly. StepPortraitFadeIn then fades the backdrop away to reveal BG3.
void BeginPortraitFadeIn(Proc*) {
  SetBlendEffect(kBlendAlpha, 16, 0, 8);
  SetBlendFirstTargets(0, 0, 1, 0, 0);
  SetBlendSecondTargets(0, 0, 0, 1, 0);
  ShowOnlyLayers(kDisplayAllLayers);
  SetPriorities(1, 2, 0, 3);
}

void StepPortraitFadeIn(Proc* proc) {
  StepOpeningBackdropScroll(proc);
  const int first = Interpolate(kCurveLinear, 16, 0, OpeningStateOf(proc)->stepCounter, 16);
  SetOpeningAlpha(first, 16 - first);
  FinishOpeningStepAt(proc, 16);
}

// Brings the picture from 0 to slideNear in 31 frames, 0 to 30, drawing it before the silhouette
// exists.
void SlidePortraitIn(Proc* proc) {
  OpeningState* s = OpeningStateOf(proc);
  const int t = s->stepCounter;
  StepOpeningBackdropScroll(proc);
  RequestBgMapUpload(1);
  StreamPortrait(s, false, Interpolate(kOpeningCurveEaseOut, 0, s->slideNear, t, kPortraitSlideFrames),
                 s->streamFirst);
  if (t == kPortraitSlideFrames) {
    // Prepares the silhouette on the last frame at the exact position SlideSilhouetteOn gives for
    // frame 0. A previous position of 0 makes the stream cover the whole distance in one go.
    RequestBgMapUpload(1 << 1);
    StreamPortrait(s, true, s->slideFar - s->slideNear + kScreenWidth, 0);
  }
  FinishOpeningStepAt(proc, kPortraitSlideFrames);
}

void SlidePortraitOn(Proc* proc) {
  OpeningState* s = OpeningStateOf(proc);
  const int t = s->stepCounter;
  StepOpeningBackdropScroll(proc);
  SlideSilhouetteOn(s, t);
  RequestBgMapUpload(1);
  // Starts at slideNear, where SlidePortraitIn stopped, and drifts 16 pixels further, which is
  // where SlidePortraitOut picks it up.
  StreamPortrait(s, false, s->slideNear + Interpolate(kCurveLinear, 0, 16, t, kPortraitSlideFrames),
                 s->streamFirst);
  FinishOpeningStepAt(proc, kPortraitSlideFrames);
}

void SlidePortraitOut(Proc* proc) {
  OpeningState* s = OpeningStateOf(proc);
  const int t = s->stepCounter;
  StepOpeningBackdropScroll(proc);
  // Finishes the silhouette's 40 frames. Its frame 30 was already drawn by SlidePortraitOn, so the
  // first call here does not move it.
  if (t <= 10) SlideSilhouetteOn(s, t + kPortraitSlideFrames);
  // The silhouette has reached weight 0, so BG1 can be dropped and the blend handed to the
  // portrait on BG0, at full weight.
  if (t == 11) {
    ShowOnlyLayers(kOpeningBg0 | kOpeningBg3 | kDisplaySprites);
    SetBlendFirstTargets(1, 0, 0, 0, 0);
    SetBlendSecondTargets(0, 0, 0, 1, 0);
    SetBlendEffect(kBlendAlpha, 16, 0, 8);
  }
  if (t > 14) {
    // Fades over the last 16 frames: 16 at t 15, 0 at t 30.
    const int first = Interpolate(kCurveLinear, 16, 0, t - 15, 15);
    SetOpeningAlpha(first, 16 - first);
  }
  RequestBgMapUpload(1);
  const int from = s->slideNear + 16;
  StreamPortrait(s, false,
                 Interpolate(kOpeningCurveQuadratic, from, from + s->slideNear, t, kPortraitSlideFrames),
                 s->streamFirst);
  FinishOpeningStepAt(proc, kPortraitSlideFrames);
}

void BeginPortraitFadeOut(Proc*) {
  // SetupPortrait put the portrait's colours over the backdrop's, so these must be back before BG2
  // is shown. The rest reverses the fade-in, starting BG2 at weight 0.
  LoadPaletteKeepBackdrop(kOpeningBackdropColors, 0, kOpeningBackdropColorBytes);
  SetBlendEffect(kBlendAlpha, 0, 16, 8);
  SetBlendFirstTargets(0, 0, 1, 0, 0);
  SetBlendSecondTargets(0, 0, 0, 1, 0);
  ShowOnlyLayers(kOpeningBg2 | kOpeningBg3 | kDisplaySprites);
  SetPriorities(1, 2, 0, 3);
}

void StepPortraitFadeOut(Proc* proc) {
  StepOpeningBackdropScroll(proc);
  const int first = Interpolate(kCurveLinear, 0, 16, OpeningStateOf(proc)->stepCounter, 16);
  SetOpeningAlpha(first, 16 - first);
  FinishOpeningStepAt(proc, 16);
}

// ---- The star field ----

void ScrollOpeningBackdropOnly(Proc* proc) {
  StepOpeningBackdropScroll(proc);
  FinishOpeningStepAt(proc, 40);
}

void BeginOpeningStarField(Proc*) {
  // Comes before the blend is cleared and the layers change, because the child would otherwise
  // keep darkening BG2.
  ProcTerminateAllByScript(kBackdropDarkenInScript);
  ShowOnlyLayers(kDisplaySprites);
  ClearBlendEffect();
}

// Even variants use the plain layout and odd ones the flipped one. A type or variant outside its
// table is skipped.
void DrawOpeningStar(int x, int y, int type, int variant) {
  if (type < 0 || type >= kOpeningStarTypeCount) return;
  const OpeningStarType& star = kOpeningStarTypes[type];
  if (variant < 0 || variant >= star.variantCount) return;
  QueueSprite(0, x, y, variant % 2 == 0 ? star.plain : star.flipped, star.tileWords[variant]);
}

void LoadOpeningBackdropRows(Proc* proc) {
  constexpr int kLast = 209;
  constexpr int kShowAt = 82;
  constexpr int kDimFrames = 95;
  constexpr int kFadeAt = 177;
  constexpr int kRestart = 560;
  // Rows under the text scenes, loaded in three bands as the scroll jumps.
  constexpr struct { int top, bottom, scrollY; } kBands[] = {{29, 25, -336}, {24, 17, -400}, {16, 9, -464}};
  OpeningState* s = OpeningStateOf(proc);
  const int t = s->stepCounter;
  if (t >= 1 && t <= 3) {
    for (int row = kBands[t - 1].top; row >= kBands[t - 1].bottom; --row) LoadOpeningBackdropRow(row);
    SetBgScroll(2, 0, kBands[t - 1].scrollY);
  }
  // With both positions equal, the next scroll call loads nothing: it would begin at row 91 and
  // stop at row 90.
  if (t == 4) {
    s->backdropPosition = kRestart;
    s->backdropPrevious = kRestart;
  }
  // A star first appears on the frame after its own number and is queued again on each later frame
  // until the step ends.
  for (const OpeningStar& star : OpeningStarList)
    if (star.frame < t) DrawOpeningStar(star.x, star.y, star.type, star.variant);
  if (t == kShowAt) {
    ShowOnlyLayers(kOpeningBg2 | kDisplaySprites);
    SetBgTileBase(2, 0x8000);
    SetBgMapBase(2, 0xE800);
  }
  // Runs for 96 frames, from weight 16, where the backdrop is hidden in black, to 12, where it
  // shows dimly behind the stars.
  if (t >= kShowAt && t <= kFadeAt)
    LoadBackdropColorsBlended(0, Interpolate(kOpeningCurveEaseOut, 16, 12, t - kShowAt, kDimFrames));
  if (t == kFadeAt) {
    SetBlendEffect(kBlendAlpha, 16, 0, 0);
    SetBlendFirstTargets(0, 0, 0, 0, 1);
    SetBlendSecondTargets(0, 0, 1, 0, 0);
  }
  // Fades the sprites into BG2 in 32 frames, reaching 0 at frame 209, the step's last, so that the
  // stars are gone when drawing stops.
  if (t >= kFadeAt) {
    const int first = Interpolate(kCurveLinear, 16, 0, t - kFadeAt, 32);
    SetOpeningAlpha(first, 16 - first);
  }
  FinishOpeningStepAt(proc, kLast);
}

void EndOpeningStarField(Proc* proc) {
  ClearBlendEffect();
  OpeningStateOf(proc)->backdropRowsFlag = 1;
}

// ---- Text scenes ----

void LoadOpeningTextScene1(Proc* proc) { LoadTextSceneStep(proc, 1); }
void LoadOpeningTextScene2(Proc* proc) { LoadTextSceneStep(proc, 2); }
void LoadOpeningTextScene3(Proc* proc) { LoadTextSceneStep(proc, 3); }
void LoadOpeningTextScene4(Proc* proc) { LoadTextSceneStep(proc, 4); }
void LoadOpeningTextScene5(Proc* proc) { LoadTextSceneStep(proc, 5); }
void LoadOpeningTextScene6(Proc* proc) { LoadTextSceneStep(proc, 6); }
void LoadOpeningTextScene7(Proc* proc) { LoadTextSceneStep(proc, 7); }
void LoadOpeningTextScene8(Proc* proc) { LoadTextSceneStep(proc, 8); }
void LoadOpeningTextScene9(Proc* proc) { LoadTextSceneStep(proc, 9); }
void LoadOpeningTextScene10(Proc* proc) { LoadTextSceneStep(proc, 10); }
void LoadOpeningTextScene11(Proc* proc) { LoadTextSceneStep(proc, 11); }
void LoadOpeningTextScene12(Proc* proc) { LoadTextSceneStep(proc, 12); }

void SetupOpeningTextScene(Proc*) {
  // Must come first: ending this child clears the blend effect and would undo the one set below.
  ProcTerminateAllByScript(kBackdropDarkenInScript);
  SetBgScroll(3, 0, 0);
  uint16_t& control = gDisplayRegisterShadow.displayControl;
  // Only BG2, sprites and the sprite window remain. The window-mode copies queued by DrawPlate
  // decide where the backdrop shows through.
  control = static_cast<uint16_t>((control & ~(kDisplayAllLayers | kDisplayWindowBits)) | kOpeningBg2 |
                                  kDisplaySprites | kDisplaySpriteWindow);
  // Outside every window nothing; inside the sprite window BG2, sprites and
  // blending.
  gDisplayRegisterShadow.windowOut = 0x34 << 8;
  SetBlendEffect(kBlendAlpha, 4, 8, 8);
  SetBlendFirstTargets(0, 0, 0, 0, 0);
}

void SlideOpeningPlates1(Proc* proc) { SlidePlatesStep(proc, 1); }
void SlideOpeningPlates2(Proc* proc) { SlidePlatesStep(proc, 2); }
void SlideOpeningPlates3(Proc* proc) { SlidePlatesStep(proc, 3); }
void SlideOpeningPlates4(Proc* proc) { SlidePlatesStep(proc, 4); }
void SlideOpeningPlates5(Proc* proc) { SlidePlatesStep(proc, 5); }
void SlideOpeningPlates6(Proc* proc) { SlidePlatesStep(proc, 6); }
void SlideOpeningPlates7(Proc* proc) { SlidePlatesStep(proc, 7); }
void SlideOpeningPlates8(Proc* proc) { SlidePlatesStep(proc, 8); }
void SlideOpeningPlates9(Proc* proc) { SlidePlatesStep(proc, 9); }
void SlideOpeningPlates10(Proc* proc) { SlidePlatesStep(proc, 10); }
void SlideOpeningPlates11(Proc* proc) { SlidePlatesStep(proc, 11); }
void SlideOpeningPlates12(Proc* proc) { SlidePlatesStep(proc, 12); }

// ---- The ending ----

void FadeInOpeningFinalLayers(Proc* proc) {
  const int t = OpeningStateOf(proc)->stepCounter;
  ShowOnlyLayers(kOpeningBg1 | kOpeningBg2);
  // Adds BG1 at a growing weight while BG2 stays at its full 16. No targets are chosen here;
  // SetupOpeningBackdropLayers(true) selects BG1 over BG2.
  SetBlendEffect(kBlendAlpha, Interpolate(kCurveLinear, 0, 13, t, 48), 16, 8);
  FinishOpeningStepAt(proc, 48);
}

void FadeOpeningToWhite(Proc* proc) {
  const int t = OpeningStateOf(proc)->stepCounter;
  // Blends the colours themselves rather than using the blend registers, from plain at t 0 to
  // weight 16 at t 48.
  LoadBackdropColorsBlended(kOpeningWhite, Interpolate(kCurveLinear, 0, 16, t, 48));
  if (t == 48) OpeningBackdropColor() = kOpeningWhite;
  FinishOpeningStepAt(proc, 48);
}
