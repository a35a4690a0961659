// The opening's framework (start, skip watcher, end), its prologue, the two
// wipe scenes with their window and line hooks, and the column streaming
// that the montage shares.
#include "flow/opening.h"

#include <algorithm>
#include <cstring>

#include "data/opening_data.h"
#include "engine/core/curves.h"
#include "engine/core/interrupts.h"
#include "engine/core/key_state.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/copy.h"
#include "engine/sound/music_control.h"
#include "engine/text/font.h"
#include "flow/game_controller.h"
#include "flow/palette_blend.h"
#include "flow/screen_display.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"

// The opening's layer masks are mixed freely with display-control bits such as kDisplaySprites, so
// they have to be the same bits; the build stops if they drift apart.
static_assert(kOpeningBg0 == kDisplayBg0 && kOpeningBg2 == kDisplayBg2 && kOpeningBg3 == kDisplayBg0 << 3);

namespace {

// InitOpeningSequence sets the first as the default result, and the skip watcher replaces it with
// the second.
constexpr int kActionPlayed = 3;
constexpr int kActionSkipped = 2;
constexpr int kSongPrologue = 1;

constexpr int kPictureRows = 20;
constexpr int kPageColumns = 32;
constexpr int kPictureColumns = 64;
constexpr uint16_t kPalette15 = 0xF000;

// The sprites every scene uses.
constexpr uint32_t kSpriteTilesA = 0x08B65E84;
constexpr uint32_t kSpriteTilesB = 0x08B65ED4;
constexpr uint32_t kNamePlateTilesTable = 0x08B17E64;  // one address per language
constexpr uint32_t kStarTiles = 0x08B68334;
constexpr uint32_t kSpriteColors[] = {0x08B65EB4, 0x08B6634C, 0x08B68314, 0x08B68DEC};
constexpr uint32_t kSolidSpriteTilesVram = kObjVramBase + 0x7800;
constexpr int kSolidSpriteTileBytes = 0x800;

// The prologue.
constexpr uint32_t kPrologueBg2Tiles = 0x08B26574;
constexpr uint32_t kPrologueBg2Map = 0x08B2A12C;
constexpr uint32_t kPrologueBg1Tiles = 0x08B2A6C8;
constexpr uint32_t kPrologueBg1Colors = 0x08B2C14C;
constexpr uint32_t kPrologueBg1Map = 0x08B2BE5C;
constexpr uint32_t kPrologueBank0Colors = 0x08B2A6A8;

// The wipe scenes.
constexpr uint32_t kWipeBg3Tiles = 0x08B2C16C;
constexpr uint32_t kWipeBg3Map = 0x08B2CB7C;
constexpr uint32_t kWhiteningColors = 0x08B2D048;
// These two pages are sources for column streaming, not maps on display: WriteColumn copies from
// them into the map buffers. They are refilled in turn while the other one is being read.
constexpr uint32_t kMapPageLow = kVramBase + 0xC000;
constexpr uint32_t kMapPageHigh = kVramBase + 0xC800;

// Holds what differs between the two scenes, so that one set of step functions can play both.
// `mirrored` also swaps the directions in which the two pictures travel.
struct WipeScene {
  bool mirrored;  // scene B: the window opens from the right
  uint32_t bg0TilesLow, pageA, bg0TilesHigh, pageB;
  uint32_t bg2Tiles, bg2Page, colors;
  uint32_t tiles8000, mapC000;
  uint32_t tilesA000, mapC800;
  uint32_t tilesAt13, mapAt14;  // pictures swapped in while the first picture streams
  int firstDistance;            // the first picture's travel (BG2)
  int secondDistance;           // the second picture's (BG1)
  int secondWidth;
  int closeFirst, closeSecond;  // where the closing step streams them to
  const uint16_t* plate;
  int plateX;
  uint16_t plateTile, plateHoldTile;
};

// Index 1 must be the mirrored scene, since SceneOf turns the flag straight into an index.
const WipeScene kWipeScenes[2] = {
    {false,      0x08B33504, 0x08B35C14, 0x08B34F74,         0x08B35F34, 0x08B2F4E8, 0x08B30410, 0x08B36028,
     0x08B326A0, 0x08B3330C, 0x08B316E4, 0x08B324BC,         0x08B305C8, 0x08B31510, 128,        144,
     200,        368,        384,        kOpeningNamePlateA, 152,        0x2046,     0x205A},
    {true,       0x08B399B0, 0x08B3D178, 0x08B3B710,         0x08B3D594, 0x08B36188, 0x08B36EC0, 0x08B3D6D8,
     0x08B38CC4, 0x08B397BC, 0x08B37F64, 0x08B38AFC,         0x08B37050, 0x08B37DC8, 104,        204,
     192,        344,        444,        kOpeningNamePlateB, 8,          0x206E,     0x207C},
};
// Scene B's first picture enters from the right edge of one page; its
// width mirrors scene A's scroll of position + 16.
constexpr int kMirroredFirstWidth = 240;

constexpr int kDarkBandTop = 120;
constexpr int kBarsX = 232;
constexpr int kBarsY = 136;
constexpr int kMirroredBarsX = 8;
constexpr int kFrameBarTile = 0x1000;

// Layers of the split-screen hook: BG2's map above and below the split line,
// and the blend control of each half.
constexpr uint16_t kSplitBlendAbove = 0x0C46;  // alpha, first BG1 and BG2, second BG2 and BG3
constexpr uint16_t kSplitBlendBelow = 0x0C42;  // first BG1 only
constexpr uint16_t kDarkBandBlend = 0x0CCF;    // darken BG0-BG3
// Both are maps for BG2: the one at 0xF000 is the copy in palette 15 made by LoadWipeSceneStep,
// the one at 0xE800 is BG2's ordinary map.
constexpr int kHookMapAbove = 0xF000;
constexpr int kHookMapBelow = 0xE800;

// Window contents: bits 0-3 backgrounds, 4 sprites, 5 blending.
constexpr uint16_t kWindowEverything = 0x3F;
constexpr uint16_t kWindow1Contents = 0x1B;
// 0x3E is everything but bit 0, so BG0 can appear only inside window 0.
constexpr uint16_t kOutsideContents = 0x3E;

// Children count in their own process, so a fade can run beside the scene without disturbing the
// stepCounter of OpeningState.
struct OpeningChildState {
  uint16_t stepCounter;
};

OpeningChildState* ChildOf(Proc* proc) { return ProcUserArea<OpeningChildState>(proc); }

bool FinishChildStepAt(Proc* proc, int last) {
  return FinishOpeningCounterAt(proc, ChildOf(proc)->stepCounter, last);
}

void StartChildCounter(Proc* proc) { ChildOf(proc)->stepCounter = 0; }

// Clears the window bits along with the layers, so a window stays on only if `bits` names it
// again.
void SetLayersAndWindows(uint16_t bits) {
  uint16_t& control = gDisplayRegisterShadow.displayControl;
  control = static_cast<uint16_t>((control & ~(kDisplayAllLayers | kDisplayWindowBits)) | bits);
}

// The four backgrounds' bases, screen size 0, scrolls 0, priorities 0-3.
void SetOpeningBgLayout(const int (&tileBases)[kBgCount], const int (&mapBases)[kBgCount]) {
  SetDisplayMode(0);
  for (int bg = 0; bg < kBgCount; ++bg) {
    SetBgTileBase(bg, tileBases[bg]);
    SetBgMapBase(bg, mapBases[bg]);
    SetBgScreenSize(bg, 0);
    SetBgScroll(bg, 0, 0);
    SetBgPriority(bg, bg);
  }
}

// The sum wraps at 16 bits, which lets one number change palette and tile together. Adding -0x1F00
// to 0x0005 gives 0xE105: palette 14, tile 0x105.
void AddToEntries(uint16_t* entries, int count, int added) {
  for (int i = 0; i < count; ++i) entries[i] = static_cast<uint16_t>(entries[i] + added);
}

// `last` is included. The scenes start at 1 when only the visible colours should change, because
// colour 0 of a bank is transparent.
void SetColors(int bank, int first, int last, uint16_t color) {
  for (int i = first; i <= last; ++i) gPaletteBuffer[bank * kColorsPerPalette + i] = color;
  RequestPaletteUpload();
}

void DrawWipeFrameBars(int x, int y) { QueueSprite(1, x, y, kOpeningFrameBars, kFrameBarTile); }

// BG1 over BG2 and BG3, half and half; the backdrop takes no part.
void SetWipeSceneBlend() {
  SetBlendBackdropFirst(0);
  SetBlendBackdropSecond(0);
  SetBlendEffect(kBlendAlpha, 8, 8, 8);
  SetBlendFirstTargets(0, 1, 0, 0, 0);
  SetBlendSecondTargets(0, 0, 1, 1, 0);
}

// Columns outside the picture, or on a second page that was not given, come out as empty entries,
// so a picture can slide past its own edge. Column 40 is read from column 8 of `pageB`. Setting
// all four palette bits gives palette 15 whatever the entry had.
uint16_t ColumnEntry(int column, int row, uint32_t pageA, uint32_t pageB, bool palette15) {
  if (column < 0 || column >= kPictureColumns || (column >= kPageColumns && pageB == 0)) return 0;
  const uint32_t page = column < kPageColumns ? pageA : pageB;
  const uint16_t entry = ConsoleAddress<const uint16_t>(page)[row * kPageColumns + column % kPageColumns];
  return palette15 ? static_cast<uint16_t>(entry | kPalette15) : entry;
}

// The map is used as a ring of 32 columns: column 40 overwrites map column 8, and column -1 lands
// in 31. Only the buffer changes, so the caller has to request the upload.
void WriteColumn(int bg, int column, uint32_t pageA, uint32_t pageB, bool palette15) {
  uint16_t* map = BgMapBuffer(bg);
  const int at = column & (kPageColumns - 1);
  for (int row = 0; row < kPictureRows; ++row)
    map[row * kPageColumns + at] = ColumnEntry(column, row, pageA, pageB, palette15);
}

const WipeScene& SceneOf(bool mirrored) { return kWipeScenes[mirrored ? 1 : 0]; }

// ---- Wipe scene steps shared by both scenes ----

void LoadWipeSceneStep(Proc* proc, bool mirrored) {
  // Spreads the loading over seven calls, one group of data in each, so that no single frame
  // carries it all. The counter picks the group and the last case sets up the display and ends the
  // routine.
  OpeningState* s = OpeningStateOf(proc);
  const WipeScene& scene = SceneOf(mirrored);
  switch (s->stepCounter) {
    case 0:
      if (!mirrored) {
        DecompressRomData(kWipeBg3Tiles, OpeningBgTiles(3) + 0x2000);
        LoadRomBgMap(kWipeBg3Map, 3);
        SetColors(14, 1, 15, kOpeningWhite);
        // Moves the entries to palette 14, which was just made white, and forward by 0x100 tiles,
        // matching the 0x2000 bytes by which the tiles were loaded higher.
        AddToEntries(BgMapBuffer(3), kOpeningPictureMapEntries, -0x1F00);
        RequestBgMapUpload(1 << 3);
      } else {
        // Scene B keeps the BG3 picture of scene A on screen and clears the other three maps
        // behind it. BG2 goes back to its ordinary map, since the window step of scene A had moved
        // it to 0xF000.
        ShowOnlyLayers(kOpeningBg3 | kDisplaySprites);
        SetBgMapBase(2, 0xE800);
        for (int bg = 0; bg < 3; ++bg) {
          SetBgScroll(bg, 0, 0);
          FillBgMap(BgMapBuffer(bg), 0);
        }
        RequestBgMapUpload(7);
        SetWipeSceneBlend();
      }
      break;
    case 1:
      DecompressRomData(scene.bg0TilesLow, OpeningBgTiles(0));
      LoadOpeningData(scene.pageA, OpeningPage(0), kOpeningPageBytes);
      break;
    case 2:
      DecompressRomData(scene.bg0TilesHigh, OpeningBgTiles(0) + 0x2000);
      LoadOpeningData(scene.pageB, OpeningPage(1), kOpeningPageBytes);
      break;
    case 3:
      DecompressRomData(scene.bg2Tiles, OpeningBgTiles(2));
      LoadOpeningData(scene.bg2Page, OpeningPage(2), kOpeningPageBytes);
      LoadPaletteKeepBackdrop(scene.colors, 0, 11 * kPaletteBytes);
      break;
    case 4:
      DecompressRomData(scene.tiles8000, kVramBase + 0x8000);
      DecompressRomData(scene.mapC000, kMapPageLow);
      break;
    case 5:
      DecompressRomData(scene.tilesA000, kVramBase + 0xA000);
      DecompressRomData(scene.mapC800, kMapPageHigh);
      // This map's tiles were unpacked 0x2000 bytes above 0x8000, which is 0x100 tiles of 32
      // bytes, while BG2 counts from 0x8000.
      AddToEntries(ConsoleAddress<uint16_t>(kMapPageHigh), kOpeningPictureMapEntries, 0x100);
      break;
    default: {
      if (!mirrored) SetColors(15, 1, 15, 0);
      const uint16_t* page = ConsoleAddress<const uint16_t>(OpeningPage(2));
      uint16_t* copy = ConsoleAddress<uint16_t>(OpeningPage(3));
      // The copy forces palette 15 and goes to 0xF000 as well, where the split-screen hook finds
      // the map for the part above the line.
      for (int i = 0; i < kOpeningPageBytes / 2; ++i) copy[i] = static_cast<uint16_t>(page[i] | kPalette15);
      std::memcpy(ConsoleAddress<void>(kVramBase + 0xF000), copy, kOpeningPageBytes);
      ShowOnlyLayers(kOpeningBg1 | kOpeningBg2 | kOpeningBg3 | kDisplaySprites);
      s->streamFirst = 0;
      s->streamSecond = 0;
      // The edge starts where the window has no width: at the right border for scene B, at the
      // left one for scene A. The dark line is parked at 160, below the last visible line.
      OpeningWindowRightEdge() = static_cast<int16_t>(mirrored ? kScreenWidth : 0);
      OpeningSplitLineRequested() = 0;
      OpeningDarkLineRequested() = kScreenHeight;
      if (!mirrored) OpeningBackdropColor() = 0;
      SetBgTileBase(2, 0x8000);
      // Passing the counter as its own limit makes this call finish and reset it at once.
      FinishOpeningStepAt(proc, s->stepCounter);
      return;
    }
  }
  ++s->stepCounter;
}

// The first picture on BG2 (forward in scene A, backward in B).
void StreamFirstPicture(OpeningState* s, bool mirrored, int position, int previous, uint32_t page,
                        bool palette15) {
  if (mirrored) {
    StreamBgColumnsBackward(position, previous, kMirroredFirstWidth, 2, page, 0, palette15);
  } else {
    StreamBgColumnsForward(position, previous, 0, 2, page, 0, palette15);
  }
  // Kept as the next call's `previous`, so only columns that have newly come into reach are
  // written.
  s->streamFirst = static_cast<int16_t>(position);
}

// The second picture (backward in scene A, forward in B) on a background.
void StreamSecondPicture(OpeningState* s, bool mirrored, int bg, int position, int previous, bool palette15) {
  const WipeScene& scene = SceneOf(mirrored);
  if (mirrored) {
    StreamBgColumnsForward(position, previous, scene.secondWidth, bg, OpeningPage(0), OpeningPage(1),
                           palette15);
  } else {
    StreamBgColumnsBackward(position, previous, scene.secondWidth, bg, OpeningPage(0), OpeningPage(1),
                            palette15);
  }
  s->streamSecond = static_cast<int16_t>(position);
}

void StreamWipeSceneStep(Proc* proc, bool mirrored) {
  constexpr int kFirstFrames = 16;
  constexpr int kSecondFrom = 5;
  constexpr int kLast = 21;
  OpeningState* s = OpeningStateOf(proc);
  const WipeScene& scene = SceneOf(mirrored);
  // Steps 0 to 16 move the first picture and steps 5 to 21 the second, so both are under way from
  // 5 to 16. Each follows the same easing curve over 16 frames.
  const int t = s->stepCounter;
  RequestBgMapUpload(7);
  if (t <= kFirstFrames) {
    const int position = Interpolate(kOpeningCurveEaseOut, 0, scene.firstDistance, t, kFirstFrames);
    uint32_t page = kMapPageLow;
    int previous = s->streamFirst;
    // The moving layer changes its picture at steps 12, 14 and 16. A `previous` of 0 makes the
    // streamer rewrite all columns up to the current position, because those in the map belong to
    // the picture before.
    if (t == 12) {
      page = kMapPageHigh;
      previous = 0;
    } else if (t == 13) {
      // The tiles at 0x8000 may be replaced now, as the picture shown since step 12 takes its
      // tiles from 0xA000. The new map follows a step later, when the layer switches to it.
      DecompressRomData(scene.tilesAt13, kVramBase + 0x8000);
      page = kMapPageHigh;
    } else if (t == 14) {
      DecompressRomData(scene.mapAt14, kMapPageLow);
      previous = 0;
    } else if (t == kFirstFrames) {
      page = OpeningPage(2);
      previous = 0;
      // The final picture's tiles were loaded at 0x4000 beforehand, so the tile base must change
      // in the same step as the map page.
      SetBgTileBase(2, 0x4000);
      if (!mirrored) ProcSpawn(kOpeningWhiteningScript, proc);
    }
    StreamFirstPicture(s, mirrored, position, previous, page, false);
  }
  if (t >= kSecondFrom) {
    const int position =
        Interpolate(kOpeningCurveEaseOut, 0, scene.secondDistance, t - kSecondFrom, kFirstFrames);
    // Until the last step the columns are written in palette 15. Step 21 passes 0 as `previous` so
    // that all of them are written again in their own palettes.
    StreamSecondPicture(s, mirrored, 1, position, t == kLast ? 0 : s->streamSecond, t != kLast);
  }
  FinishOpeningStepAt(proc, kLast);
}

void SetWipeWindow(bool mirrored, int edge) {
  // Each edge has one byte in the register, left in the high and right in the low one, so the
  // value is clamped to 0 to 240. With the edge at 200 the mirrored scene gets 0xC8F0, a window
  // from 200 to 240; the other scene gets 200, a window from 0 to 200.
  const int clamped = std::clamp(edge, 0, kScreenWidth);
  gDisplayRegisterShadow.windowH[0] = static_cast<uint16_t>(mirrored ? clamped << 8 | kScreenWidth : clamped);
  gDisplayRegisterShadow.windowV[0] = kScreenHeight;
}

void OpenWipeWindow(Proc* proc, bool mirrored) {
  // The hook changes BG2's map and the blend control by scanline. The map base and first targets
  // set below match its values for the part above the line, so the shadows and the hook agree.
  SetHBlankHookA(SplitScreenLineHook);
  SetLayersAndWindows(kDisplayAllLayers | kDisplayWindow0);
  gDisplayRegisterShadow.windowIn = kWindowEverything | kWindow1Contents << 8;
  gDisplayRegisterShadow.windowOut = kOutsideContents;
  SetWipeWindow(mirrored, OpeningWindowRightEdge());
  SetBgMapBase(2, 0xF000);
  SetBlendFirstTargets(0, 1, 1, 0, 0);
  FinishOpeningStepAt(proc, 0);
}

void GrowWipeWindow(Proc* proc, bool mirrored) {
  constexpr int kFrames = 16;
  const int t = OpeningStateOf(proc)->stepCounter;
  // The window grows sideways while the split line moves down from 0 to 160, both on the same
  // curve. At the last step the line has left the screen and the split is no longer needed, so the
  // dark-band hook takes over.
  const int edge = mirrored ? Interpolate(kOpeningCurveEaseOut, kScreenWidth, 0, t, kFrames)
                            : Interpolate(kOpeningCurveEaseOut, 0, kScreenWidth, t, kFrames);
  const int line = Interpolate(kOpeningCurveEaseOut, 0, kScreenHeight, t, kFrames);
  OpeningWindowRightEdge() = static_cast<int16_t>(edge);
  OpeningSplitLineRequested() = static_cast<int16_t>(line);
  SetWipeWindow(mirrored, edge);
  DrawWipeFrameBars(mirrored ? std::max(edge, kMirroredBarsX) : std::min(edge, kBarsX),
                    std::min(line, kBarsY));
  if (t == kFrames) SetHBlankHookA(DarkBandLineHook);
  FinishOpeningStepAt(proc, kFrames);
}

void DrawNamePlate(bool mirrored, uint16_t tile) {
  const WipeScene& scene = SceneOf(mirrored);
  QueueSprite(1, scene.plateX, kBarsY, scene.plate, tile);
}

void LowerDarkLine(Proc* proc, bool mirrored) {
  constexpr int kFrames = 16;
  const int t = OpeningStateOf(proc)->stepCounter;
  // The requested line moves up from 160 to 120, which opens the dark band from the bottom. The
  // name plate joins in for the last two steps.
  OpeningDarkLineRequested() =
      static_cast<int16_t>(Interpolate(kOpeningCurveEaseOut, kScreenHeight, kDarkBandTop, t, kFrames));
  DrawWipeFrameBars(mirrored ? kMirroredBarsX : kBarsX, kBarsY);
  if (t >= 15) DrawNamePlate(mirrored, SceneOf(mirrored).plateTile);
  FinishOpeningStepAt(proc, kFrames);
}

void HoldWipeScene(Proc* proc, bool mirrored) {
  constexpr int kLast = 56;
  OpeningState* s = OpeningStateOf(proc);
  const int t = s->stepCounter;
  DrawWipeFrameBars(mirrored ? kMirroredBarsX : kBarsX, kBarsY);
  DrawNamePlate(mirrored, SceneOf(mirrored).plateHoldTile);
  if (mirrored) {
    // The backdrop's top rows, ready before the montage shows them.
    constexpr int kRowBands[3][2] = {{92, 99}, {84, 91}, {78, 83}};
    if (t <= 2)
      for (int row = kRowBands[t][0]; row <= kRowBands[t][1]; ++row) LoadOpeningBackdropRow(row);
  }
  if (t == kLast) {
    // Both positions go into one word for CloseWipeScene, the first in the low half. In scene A
    // 128 and 144 give 0x00900080. The cast to 16 bits first keeps the sign of a negative position
    // out of the other half.
    s->storedStream = static_cast<uint16_t>(s->streamFirst) |
                      static_cast<uint32_t>(static_cast<uint16_t>(s->streamSecond)) << 16;
    ShowOnlyLayers(kOpeningBg0 | kOpeningBg2 | kOpeningBg3 | kDisplaySprites);
    uint16_t* map = BgMapBuffer(2);
    for (int i = 0; i < kBgMapEntries; ++i) map[i] |= kPalette15;
  }
  FinishOpeningStepAt(proc, kLast);
}

void CloseWipeScene(Proc* proc, bool mirrored) {
  constexpr int kLast = 35;
  constexpr int kLineFrames = 16;
  constexpr int kStreamFrames = 24;
  constexpr int kFirstFrom = 4;
  constexpr int kSecondFrom = 11;
  constexpr int kFadeFrom = 28;
  OpeningState* s = OpeningStateOf(proc);
  const WipeScene& scene = SceneOf(mirrored);
  const int t = s->stepCounter;
  // Overlapping phases share one counter: the band closes in steps 0 to 16, the first picture
  // leaves in 4 to 28, the second in 11 to 35, and the blend weights change from 28 on.
  RequestBgMapUpload(1 | 1 << 2);
  if (t < 2) DrawNamePlate(mirrored, scene.plateTile);
  if (t <= kLineFrames) {
    const int line = Interpolate(kOpeningCurveQuadratic, kDarkBandTop, kScreenHeight, t, kLineFrames);
    OpeningDarkLineRequested() = static_cast<int16_t>(line);
    const int x = mirrored ? Interpolate(kOpeningCurveQuadratic, kMirroredBarsX, 0, t, kLineFrames)
                           : Interpolate(kOpeningCurveQuadratic, kBarsX, 256, t, kLineFrames);
    // The 16 lines added keep the bars where the hold left them: 120 + 16 is 136, kBarsY. In scene
    // A they then run off the right side, from 232 to 256.
    DrawWipeFrameBars(x, line + 16);
  }
  // The dark line has reached 160 by now, so the hook has nothing left to do, and the blend
  // settings made from step 28 on must not be overwritten by it.
  if (t == kLineFrames) ClearHBlankHook();
  if (t >= kFirstFrom && t <= kFirstFrom + kStreamFrames) {
    // The starting point comes from the stored word because streamFirst changes on every step;
    // interpolating from that would bend the path. The cast brings back the sign.
    const int from = static_cast<int16_t>(s->storedStream & 0xFFFF);
    const int position =
        Interpolate(kOpeningCurveQuadratic, from, scene.closeFirst, t - kFirstFrom, kStreamFrames);
    StreamFirstPicture(s, mirrored, position, s->streamFirst, OpeningPage(2), true);
  }
  if (t == kFadeFrom) {
    SetBlendFirstTargets(1, 0, 0, 0, 0);
    SetBlendSecondTargets(0, 0, 0, 1, 0);
  }
  if (t > kFadeFrom - 1) {
    // The end of this curve is not reached: at the last step, 35, seven of eight frames have
    // passed and the weights are 2 and 14.
    const int first = Interpolate(kCurveLinear, 16, 0, t - kFadeFrom, 8);
    SetBlendEffect(kBlendAlpha, first, 16 - first, 8);
  }
  if (t >= kSecondFrom) {
    const int from = static_cast<int16_t>(s->storedStream >> 16);
    const int position =
        Interpolate(kOpeningCurveQuadratic, from, scene.closeSecond, t - kSecondFrom, kStreamFrames);
    StreamSecondPicture(s, mirrored, 0, position, s->streamSecond, false);
  }
  if (t == kLast && mirrored) ClearHBlankHook();
  FinishOpeningStepAt(proc, kLast);
}

// ---- Children ----

void WatchOpeningSkipKeys(Proc* proc) {
  // Watches for new presses as a child of the sequence and jumps the parent, not itself, to the
  // end label. The backdrop colour is made black first, since EndOpeningSequence copies it into
  // the palette.
  if (!(gKeyState->newPresses & (kKeyA | kKeyB | kKeyStart))) return;
  SetGameCtrlNextAction(kActionSkipped);
  OpeningBackdropColor() = 0;
  ProcGotoLabel(proc->parent, kOpeningLabelEnd);
}

void StepPrologueFadeToWhite(Proc* proc) {
  constexpr int kFrames = 62;
  const int t = ChildOf(proc)->stepCounter;
  // One level from 0 to 31 in all three channels gives a grey that ends at 31 | 31 << 5 | 31 << 10
  // = 0x7FFF, white.
  const int level = Interpolate(kCurveLinear, 0, 31, t, kFrames);
  SetColors(0, 0, kColorsPerPalette - 1, static_cast<uint16_t>(level | level << 5 | level << 10));
  if (t == kFrames) {
    // Without this, the next LoadPaletteKeepBackdrop would put the old backdrop colour back into
    // entry 0.
    OpeningBackdropColor() = kOpeningWhite;
    SetBlendFirstTargets(0, 0, 0, 0, 1);
  }
  FinishChildStepAt(proc, kFrames);
}

void StepPrologueCrossFade(Proc* proc) {
  constexpr int kFrames = 16;
  const int first = Interpolate(kCurveLinear, 16, 0, ChildOf(proc)->stepCounter, kFrames);
  SetOpeningAlpha(first, 16 - first);
  FinishChildStepAt(proc, kFrames);
}

void StartOpeningBrighten(Proc* proc) {
  StartChildCounter(proc);
  const DisplayRegisterShadow& shadow = gDisplayRegisterShadow;
  // Passes the present alpha weights through unchanged, so switching the effect alters only the
  // brightness, which starts at 0.
  SetBlendEffect(kBlendBrighten, shadow.blendAlpha[0], shadow.blendAlpha[1], 0);
  SetBlendFirstTargets(1, 1, 1, 1, 1);
}

void StepOpeningBrighten(Proc* proc) {
  constexpr int kFrames = 32;
  gDisplayRegisterShadow.blendBrightness =
      static_cast<uint8_t>(Interpolate(kCurveLinear, 0, 16, ChildOf(proc)->stepCounter, kFrames));
  FinishChildStepAt(proc, kFrames);
}

void StepOpeningWhitening(Proc* proc) {
  constexpr int kFrames = 32;
  constexpr int kBank = 14;
  // The colours are loaded anew on each step, because the blend works in place and would otherwise
  // build on its own result. The weight falls from 16 to 0, which leads from white to the real
  // colours.
  LoadPaletteKeepBackdrop(kWhiteningColors, kBank * kPaletteBytes, kPaletteBytes);
  BlendPaletteTowardColor(gPaletteBuffer + kBank * kColorsPerPalette, kOpeningWhite,
                          Interpolate(kCurveLinear, 16, 0, ChildOf(proc)->stepCounter, kFrames));
  RequestPaletteUpload();
  FinishChildStepAt(proc, kFrames);
}

}  // namespace

const ProcCommand kOpeningSkipWatcherScript[] = {
    ProcCmdSetRoutine(WatchOpeningSkipKeys),
    ProcCmdEnd(),
};

// The counter is set to 0 just once: the first fade resets it when it finishes, so the cross-fade
// starts from 0 as well.
const ProcCommand kOpeningPrologueFadeScript[] = {
    ProcCmdCall(StartChildCounter),
    ProcCmdSetRoutine(StepPrologueFadeToWhite),
    ProcCmdSleep(9),
    ProcCmdSetRoutine(StepPrologueCrossFade),
    ProcCmdEnd(),
};

const ProcCommand kOpeningBrightenScript[] = {
    ProcCmdCall(StartOpeningBrighten),
    ProcCmdSetRoutine(StepOpeningBrighten),
    ProcCmdEnd(),
};

const ProcCommand kOpeningWhiteningScript[] = {
    ProcCmdCall(StartChildCounter),
    ProcCmdSetRoutine(StepOpeningWhitening),
    ProcCmdEnd(),
};

const ProcCommand kWipeLineCopierScript[] = {
    ProcCmdSetRoutine(CopyWipeLineValues),
    ProcCmdEnd(),
};

// ---- Shared helpers ----

OpeningState* OpeningStateOf(Proc* proc) { return ProcUserArea<OpeningState>(proc); }

// Call it at the end of a step. `last` is included, so 16 gives 17 steps, 0 to 16. The counter is
// back at 0 afterwards, which is what the next routine in the script relies on.
bool FinishOpeningCounterAt(Proc* proc, uint16_t& counter, int last) {
  if (counter >= last) {
    counter = 0;
    ProcStopRoutine(proc);
    return true;
  }
  ++counter;
  return false;
}

bool FinishOpeningStepAt(Proc* proc, int last) {
  return FinishOpeningCounterAt(proc, OpeningStateOf(proc)->stepCounter, last);
}

void SetOpeningAlpha(int first, int second) {
  gDisplayRegisterShadow.blendAlpha[0] = static_cast<uint8_t>(first);
  gDisplayRegisterShadow.blendAlpha[1] = static_cast<uint8_t>(second);
}

uint32_t OpeningBgTiles(int bg) { return kVramBase + static_cast<uint32_t>(BgTileBaseOffset(bg)); }

// `capacity` bounds the unpacked data, so a picture larger than its page cannot run into the page
// behind it.
void LoadOpeningData(uint32_t address, uint32_t destination, int capacity) {
  if (const uint8_t* data = RomData(address, 4)) {
    DecompressBounded(data, ConsoleAddress<void>(destination), static_cast<size_t>(capacity));
  } else {
    DecompressRomData(address, destination);  // only logs the missing data, once
  }
}

void LoadPaletteKeepBackdrop(uint32_t address, int byteOffset, int byteCount) {
  // The load may cover entry 0, which is the screen's backdrop, so the scene's own colour is put
  // back after it. Offset and count are in bytes, two to a colour.
  LoadRomColors(address, byteOffset, byteCount / 2);
  gPaletteBuffer[0] = OpeningBackdropColor();
  RequestPaletteUpload();
}

void StreamBgColumnsForward(int position, int previous, int, int bg, uint32_t pageA, uint32_t pageB,
                            bool palette15) {
  // Going from position 20 to 36 writes columns 3 and 4, those reached since the last call; 0 as
  // `previous` means a fresh start from column 0. With a scroll of position + 16 the right screen
  // border lies at position + 255, which wraps to position - 1, so the newest column enters there.
  const int first = previous == 0 ? 0 : previous / 8 + 1;
  for (int column = first; column <= position / 8; ++column) WriteColumn(bg, column, pageA, pageB, palette15);
  SetBgScroll(bg, position + 16, 0);
}

void StreamBgColumnsBackward(int position, int previous, int width, int bg, uint32_t pageA, uint32_t pageB,
                             bool palette15) {
  // The picture runs the other way, so columns are added downwards. With two pages and a width of
  // 384 the scroll is 128 - position: going from 16 to 32 writes columns 13 and 12. A `previous`
  // of 0 counts as -8, so that the first call includes column 16.
  const int base = pageB != 0 ? 2 * kPageColumns * 8 : kPageColumns * 8;
  const int scroll = base - width - position;
  const int from = (base - width - (previous == 0 ? -8 : previous)) / 8 - 1;
  for (int column = from; column >= scroll / 8; --column) WriteColumn(bg, column, pageA, pageB, palette15);
  SetBgScroll(bg, scroll, 0);
}

// ---- Line hooks ----

void SplitScreenLineHook() {
  const int line = Reg16(kRegLineCounter);
  uint16_t& bg2 = Reg16(kRegBgControl + 4);
  if (line == 0 || line > kScreenHeight) {
    bg2 = static_cast<uint16_t>((bg2 & ~kBgMapBaseMask) | (kHookMapAbove / 0x800) << 8);
    Reg16(kRegBlendControl) = kSplitBlendAbove;
  }
  const int split = OpeningSplitLine();
  if (split == 0 || split == line) {
    bg2 = static_cast<uint16_t>((bg2 & ~kBgMapBaseMask) | (kHookMapBelow / 0x800) << 8);
    Reg16(kRegBlendControl) = kSplitBlendBelow;
  }
}

void DarkBandLineHook() {
  const int line = Reg16(kRegLineCounter);
  if (line == 0 || line > kScreenHeight) Reg16(kRegBlendControl) = kSplitBlendAbove;
  // A dark line of 160 matches only below the visible picture and is undone on the next line, so
  // no band appears.
  if (line == OpeningDarkLine()) Reg16(kRegBlendControl) = kDarkBandBlend;
}

void CopyWipeLineValues(Proc*) {
  // The scene steps write the requested values and the hooks read these copies, so a line moves
  // only when this process runs and not whenever a step happens to change it.
  OpeningSplitLine() = OpeningSplitLineRequested();
  OpeningDarkLine() = OpeningDarkLineRequested();
}

// ---- The framework ----

void InitOpeningSequence(Proc* proc) {
  *OpeningStateOf(proc) = {};
  FadeOutMusic(1);
  ConfigureBackgrounds(nullptr);
  ClearHBlankHook();
  OpeningBackdropColor() = 0;
  ShowOnlyLayers(0);
  gDisplayRegisterShadow.displayControl |= kDisplayOneDimensionalSprites;
  DecompressRomData(kSpriteTilesA, kObjVramBase);
  DecompressRomData(kSpriteTilesB, kObjVramBase + 0x100);
  const uint32_t language = static_cast<uint32_t>(TextLanguage());
  // A zero address means that this language has no name plate to load, and the step is left out.
  if (const uint32_t tiles = RomAddressAt(kNamePlateTilesTable + 4 * language))
    DecompressRomData(tiles, kObjVramBase + 0x8C0);
  DecompressRomData(kStarTiles, kObjVramBase + 0x1140);
  // Sprite palettes make up the second half of the palette memory, so these four banks start at
  // kPaletteCount / 2.
  for (int n = 0; n < 4; ++n)
    LoadPaletteKeepBackdrop(kSpriteColors[n], (kPaletteCount / 2 + n) * kPaletteBytes, kPaletteBytes);
  // With all bits set, each pixel of these tiles has colour 15, which gives solid blocks.
  std::memset(ConsoleAddress<void>(kSolidSpriteTilesVram), 0xFF, kSolidSpriteTileBytes);
  SetGameCtrlNextAction(kActionPlayed);
  ProcSpawn(kOpeningSkipWatcherScript, proc);
}

void EndOpeningSequence(Proc* proc) {
  // The line copier was started outside this process and is not among its children, so it has to
  // be ended by its script. A skip can arrive in the middle of a wipe, hence the hook is cleared
  // here too.
  EndChildProcs(proc);
  ProcTerminateAllByScript(kWipeLineCopierScript);
  ClearHBlankHook();
  ProcTerminateAllByScript(kOpeningSkipWatcherScript);
  uint16_t& control = gDisplayRegisterShadow.displayControl;
  // Windows off too: the title after a skip must not inherit the wipe
  // window or the text scenes' sprite window.
  control = static_cast<uint16_t>(control & ~(kDisplayOneDimensionalSprites | kDisplayWindowBits));
  gPaletteBuffer[0] = OpeningBackdropColor();
  RequestPaletteUpload();
  ShowOnlyLayers(0);
}

// ---- The prologue ----

void SetupOpeningScene(Proc*) {
  SetOpeningBgLayout({0, 0x4000, 0x8000, 0}, {0xD800, 0xE800, 0xF000, 0xF800});
  SetLayersAndWindows(gDisplayRegisterShadow.displayControl & kDisplayAllLayers);
  DecompressRomData(kPrologueBg2Tiles, OpeningBgTiles(2));
  DecompressRomData(kPrologueBg2Map, kVramBase + 0xF000);
  // Black is the starting point for the prologue fade, which raises this bank to white.
  SetPaletteBlack(0);
  FillBgMap(BgMapBuffer(0), 0);
  RequestBgMapUpload(1);
  DecompressRomData(kPrologueBg1Tiles, OpeningBgTiles(1));
  LoadPaletteKeepBackdrop(kPrologueBg1Colors, 2 * kPaletteBytes, kPaletteBytes);
  DecompressRomData(kPrologueBg1Map, kVramBase + 0xE800);
  // Adds 2 to the palette number of each entry, to match the colours loaded into bank 2 above.
  AddToEntries(ConsoleAddress<uint16_t>(kVramBase + 0xE800), kBgMapEntries, 0x2000);
  RequestPaletteUpload();
  // The backdrop starts with weight 0 against 16 for the layers; StepPrologueCrossFade later runs
  // the weights from 16 and 0 back to this state.
  SetBlendEffect(kBlendAlpha, 0, 16, 8);
  SetBlendFirstTargets(0, 0, 0, 0, 1);
  SetBlendSecondTargets(1, 1, 1, 1, 0);
  ShowOnlyLayers(kOpeningBg2 | kDisplaySprites);
  ChangeMusicWithFade(kSongPrologue, 0, nullptr);
}

int IsPrologueFadeRunning(Proc*) { return ProcFindByScript(kOpeningPrologueFadeScript) ? 1 : 0; }

void SetOpeningPrologueBlend(Proc* proc) {
  // Adds BG1 at half weight to BG2 at full weight, so the lower picture is not dimmed.
  SetBlendEffect(kBlendAlpha, 8, 16, 8);
  SetBlendFirstTargets(0, 1, 0, 0, 0);
  SetBlendSecondTargets(0, 0, 1, 0, 0);
  ShowOnlyLayers(kOpeningBg1 | kOpeningBg2 | kDisplaySprites);
  OpeningState* s = OpeningStateOf(proc);
  s->bg1ScrollX = 0;
  s->bg1ScrollY = 0;
  SetBgScroll(1, 0, 0);
}

void StepOpeningPrologueDrift(Proc* proc) {
  constexpr int kLast = 272;
  constexpr int kWhiteFrames = 96;
  constexpr int kFadeFrom = 128;
  constexpr int kBrightenAt = 239;
  OpeningState* s = OpeningStateOf(proc);
  const int t = s->stepCounter;
  // BG1 moves one pixel right every second step and one down every fourth in its scroll. Over
  // steps 0 to 272 that makes 137 and 69 pixels.
  if (t % 2 == 0) ++s->bg1ScrollX;
  if (t % 4 == 0) ++s->bg1ScrollY;
  SetBgScroll(1, s->bg1ScrollX, s->bg1ScrollY);
  if (t <= kWhiteFrames) {
    // As with the whitening, the colours are reloaded before each blend so that it starts from the
    // originals.
    LoadPaletteKeepBackdrop(kPrologueBank0Colors, 0, kPaletteBytes);
    BlendPaletteTowardColor(gPaletteBuffer, kOpeningWhite, Interpolate(kCurveLinear, 16, 0, t, kWhiteFrames));
    RequestPaletteUpload();
  }
  if (t >= kFadeFrom && t <= kFadeFrom + kWhiteFrames)
    gDisplayRegisterShadow.blendAlpha[0] =
        static_cast<uint8_t>(Interpolate(kCurveLinear, 8, 0, t - kFadeFrom, kWhiteFrames));
  if (t == kBrightenAt) {
    // BG1 has had weight 0 since step 224, so taking it away is not seen. The brightening child
    // needs 33 steps, which is the time left between 239 and 272.
    ShowOnlyLayers(kOpeningBg2 | kDisplaySprites);
    ProcSpawn(kOpeningBrightenScript, proc);
  }
  FinishOpeningStepAt(proc, kLast);
}

// ---- The wipe scenes ----

void SetupOpeningWipeScenes(Proc* proc) {
  // BG0 and BG1 read the same tiles, which lets the second picture be streamed to BG1 first and to
  // BG0 in the closing step. BG2 and BG3 share theirs too, with BG3's placed 0x2000 bytes higher.
  SetOpeningBgLayout({0, 0, 0x4000, 0x4000}, {0xD800, 0xE000, 0xE800, 0xF800});
  SetLayersAndWindows(0);
  for (int bg = 0; bg < kBgCount; ++bg) FillBgMap(BgMapBuffer(bg), 0);
  RequestBgMapUpload(0xF);
  SetWipeSceneBlend();
  OpeningState* s = OpeningStateOf(proc);
  s->stepCounter = 0;
  s->backdropRowsFlag = 0;
  s->storedStream = 0;
}

// Started in a process tree of its own, so ending the opening's children does not stop it;
// EndOpeningSequence does that by script.
void StartWipeLineCopier(Proc*) { ProcSpawn(kWipeLineCopierScript, 0); }

// Script routines receive nothing but the process, so each scene has its own entry that fixes the
// direction. The steps build on each other: streaming needs the loaded pages, the window steps the
// edge set by loading, and closing the positions stored by the hold.
void LoadOpeningWipeSceneA(Proc* proc) { LoadWipeSceneStep(proc, false); }
void StreamOpeningWipeSceneA(Proc* proc) { StreamWipeSceneStep(proc, false); }
void OpenWipeWindowA(Proc* proc) { OpenWipeWindow(proc, false); }
void GrowWipeWindowA(Proc* proc) { GrowWipeWindow(proc, false); }
void LowerDarkLineA(Proc* proc) { LowerDarkLine(proc, false); }
void HoldWipeSceneA(Proc* proc) { HoldWipeScene(proc, false); }
void CloseWipeSceneA(Proc* proc) { CloseWipeScene(proc, false); }
void LoadOpeningWipeSceneB(Proc* proc) { LoadWipeSceneStep(proc, true); }
void StreamOpeningWipeSceneB(Proc* proc) { StreamWipeSceneStep(proc, true); }
void OpenWipeWindowB(Proc* proc) { OpenWipeWindow(proc, true); }
void GrowWipeWindowB(Proc* proc) { GrowWipeWindow(proc, true); }
void LowerDarkLineB(Proc* proc) { LowerDarkLine(proc, true); }
void HoldWipeSceneB(Proc* proc) { HoldWipeScene(proc, true); }
void CloseWipeSceneB(Proc* proc) { CloseWipeScene(proc, true); }

void DarkenAfterWipeScenes(Proc* proc) {
  constexpr int kFrames = 8;
  const int t = OpeningStateOf(proc)->stepCounter;
  // The effect and targets are set once, at step 0. Brightness then goes from 0 to 16 over nine
  // steps, and with darkening 16 means fully black.
  if (t == 0) {
    ShowOnlyLayers(kOpeningBg3 | kDisplaySprites);
    SetBlendEffect(kBlendDarken, 0, 0, 0);
    SetBlendFirstTargets(1, 1, 1, 1, 1);
  }
  gDisplayRegisterShadow.blendBrightness = static_cast<uint8_t>(Interpolate(kCurveLinear, 0, 16, t, kFrames));
  FinishOpeningStepAt(proc, kFrames);
}
