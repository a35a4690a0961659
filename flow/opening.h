// The opening sequence: its scene steps, which ROM scripts name by console address.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/proc.h"
#include "engine/core/ram_layout.h"

// The whole opening, the controller's blocking child: it tells the
// controller 3 when it starts and 2 when the player skips it.
extern const ProcCommand kOpeningScript[];
constexpr int kOpeningLabelEnd = 99;  // where a skip jumps

// The opening process's own fields.
struct OpeningState {
  uint16_t stepCounter;  // frames of the current multi-frame step
  uint16_t bg1ScrollX;
  uint16_t bg1ScrollY;
  int16_t streamFirst;  // previous column position of each streamed picture
  int16_t streamSecond;
  uint32_t storedStream;  // both positions (first in the low half) for the closing step
  int16_t backdropPosition;
  int16_t backdropPrevious;
  uint16_t backdropFrame;
  uint16_t blinkCounter;  // never reset during the text scenes
  uint8_t backdropRowsFlag;
  uint8_t slideBackward;  // the portrait's direction
  int16_t slideWidth;
  uint32_t slidePageA;
  uint32_t slidePageB;
  int16_t slideNear;
  int16_t slideFar;
};
static_assert(offsetof(OpeningState, storedStream) == 12);

// The opening's children, started by its script or its steps.
extern const ProcCommand kOpeningSkipWatcherScript[];
extern const ProcCommand kOpeningPrologueFadeScript[];
extern const ProcCommand kOpeningBrightenScript[];
extern const ProcCommand kOpeningWhiteningScript[];
extern const ProcCommand kWipeLineCopierScript[];  // in tree 0
extern const ProcCommand kBackdropDarkenOutScript[];
extern const ProcCommand kBackdropDarkenInScript[];
extern const ProcCommand kOpeningCloudScript[];

// The backdrop's rows in the ROM, indexed by 99 - row: compressed tiles and
// 30 map entries. Found at start-up; 0 where nothing was found.
constexpr int kOpeningBackdropRows = 100;
constexpr int kOpeningBackdropRowMapEntries = 30;
extern uint32_t OpeningBackdropRowTiles[kOpeningBackdropRows];
extern uint32_t OpeningBackdropRowMaps[kOpeningBackdropRows];
bool OpeningBackdropRowTilesFingerprint(const uint8_t* records, uint32_t address);
void BuildOpeningBackdropRowTiles(const uint8_t* records);
bool OpeningBackdropRowMapsFingerprint(const uint8_t* records, uint32_t address);
void BuildOpeningBackdropRowMaps(const uint8_t* records);

// Shared steps of the opening's scenes.
constexpr int kOpeningCurveQuadratic = 1;  // the curves of Interpolate the scenes use
constexpr int kOpeningCurveEaseOut = 4;
constexpr uint16_t kOpeningWhite = 0x7FFF;
// The console address of work page n (0..3) of the decompression area.
constexpr uint32_t OpeningPage(int n) {
  return kOpeningPageAddress + static_cast<uint32_t>(n * kOpeningPageBytes);
}
constexpr int kOpeningPictureMapEntries = 640;  // 20 rows of 32
constexpr uint16_t kOpeningBg0 = 0x0100;        // display-control bits of the backgrounds
constexpr uint16_t kOpeningBg1 = 0x0200;
constexpr uint16_t kOpeningBg2 = 0x0400;
constexpr uint16_t kOpeningBg3 = 0x0800;
OpeningState* OpeningStateOf(Proc* proc);
// Counts a multi-frame step's frame; after frame `last` the counter goes
// back to 0 and the process's routine is cleared (true then).
bool FinishOpeningCounterAt(Proc* proc, uint16_t& counter, int last);
void SetOpeningAlpha(int first, int second);  // the two blend weights
uint32_t OpeningBgTiles(int bg);              // console address of a background's tiles
// Compressed data from the ROM into a buffer of `capacity` bytes; a
// missing address is logged once.
void LoadOpeningData(uint32_t address, uint32_t destination, int capacity);
// Colours from the ROM (byte offset and count into the palette buffer),
// palette entry 0 then set back to the saved backdrop colour.
void LoadPaletteKeepBackdrop(uint32_t address, int byteOffset, int byteCount);
// Columns of a picture 64 columns wide, in two 32 x 20 pages (page B may be
// 0: none), streamed into a background's map buffer; with `palette15`
// every entry shows in palette 15. Sets the background's scroll.
void StreamBgColumnsForward(int position, int previous, int width, int bg, uint32_t pageA, uint32_t pageB,
                            bool palette15);
void StreamBgColumnsBackward(int position, int previous, int width, int bg, uint32_t pageA, uint32_t pageB,
                             bool palette15);
// The backdrop: one row's tiles and map entries, and the rows that a move
// from `previous` to `position` uncovers, with BG2's scroll.
void LoadOpeningBackdropRow(int row);
void ScrollOpeningBackdrop(int position, int previous);
// One frame of the backdrop's own scroll (position, previous, frame counter).
void StepOpeningBackdropScroll(Proc* proc);
void SetupOpeningBackdropLayers(bool withRows);
// Ends a multi-frame step after frame `last`; true then.
bool FinishOpeningStepAt(Proc* proc, int last);

// The line hooks (first horizontal-blank hook) and the copier that feeds them.
void SplitScreenLineHook();
void DarkBandLineHook();
void CopyWipeLineValues(Proc* proc);

void SetupOpeningScene(Proc* proc);
int IsPrologueFadeRunning(Proc* proc);
void SetOpeningPrologueBlend(Proc* proc);
void StepOpeningPrologueDrift(Proc* proc);
void SetupOpeningWipeScenes(Proc* proc);
void StartWipeLineCopier(Proc* proc);
void LoadOpeningWipeSceneA(Proc* proc);
void StreamOpeningWipeSceneA(Proc* proc);
void OpenWipeWindowA(Proc* proc);
void GrowWipeWindowA(Proc* proc);
void LowerDarkLineA(Proc* proc);
void HoldWipeSceneA(Proc* proc);
void CloseWipeSceneA(Proc* proc);
void LoadOpeningWipeSceneB(Proc* proc);
void StreamOpeningWipeSceneB(Proc* proc);
void OpenWipeWindowB(Proc* proc);
void GrowWipeWindowB(Proc* proc);
void LowerDarkLineB(Proc* proc);
void HoldWipeSceneB(Proc* proc);
void CloseWipeSceneB(Proc* proc);
void DarkenAfterWipeScenes(Proc* proc);
void DriftOpeningCloudLayer(Proc* proc);
void ApplyOpeningScroll(Proc* proc);
void InitBackdropDarkenOut(Proc* proc);
void StepBackdropDarkenOut(Proc* proc);
void EndBackdropDarken(Proc* proc);
void InitBackdropDarkenIn(Proc* proc);
void StepBackdropDarkenIn(Proc* proc);
void EndBackdropDarkenIn(Proc* proc);
void LoadOpeningPortrait1(Proc* proc);
void LoadOpeningPortrait2(Proc* proc);
void LoadOpeningPortrait3(Proc* proc);
void LoadOpeningPortrait4(Proc* proc);
void LoadOpeningPortrait5(Proc* proc);
void LoadOpeningPortrait6(Proc* proc);
void ScrollOpeningBackdropOnly(Proc* proc);
void LoadOpeningTextScene1(Proc* proc);
void LoadOpeningTextScene2(Proc* proc);
void LoadOpeningTextScene3(Proc* proc);
void LoadOpeningTextScene4(Proc* proc);
void LoadOpeningTextScene5(Proc* proc);
void LoadOpeningTextScene6(Proc* proc);
void LoadOpeningTextScene7(Proc* proc);
void LoadOpeningTextScene8(Proc* proc);
void LoadOpeningTextScene9(Proc* proc);
void LoadOpeningTextScene10(Proc* proc);
void LoadOpeningTextScene11(Proc* proc);
void LoadOpeningTextScene12(Proc* proc);
void FadeInOpeningFinalLayers(Proc* proc);
void FadeOpeningToWhite(Proc* proc);
void SetupOpeningPortrait1(Proc* proc);
void SetupOpeningPortrait2(Proc* proc);
void SetupOpeningPortrait3(Proc* proc);
void SetupOpeningPortrait4(Proc* proc);
void SetupOpeningPortrait5(Proc* proc);
void SetupOpeningPortrait6(Proc* proc);
void BeginPortraitFadeIn(Proc* proc);
void StepPortraitFadeIn(Proc* proc);
void BeginPortraitFadeOut(Proc* proc);
void StepPortraitFadeOut(Proc* proc);
void SlidePortraitIn(Proc* proc);
void SlidePortraitOn(Proc* proc);
void SlidePortraitOut(Proc* proc);
void BeginOpeningStarField(Proc* proc);
void LoadOpeningBackdropRows(Proc* proc);
void EndOpeningStarField(Proc* proc);
void SetupOpeningTextScene(Proc* proc);
void SlideOpeningPlates1(Proc* proc);
void SlideOpeningPlates2(Proc* proc);
void SlideOpeningPlates3(Proc* proc);
void SlideOpeningPlates4(Proc* proc);
void SlideOpeningPlates5(Proc* proc);
void SlideOpeningPlates6(Proc* proc);
void SlideOpeningPlates7(Proc* proc);
void SlideOpeningPlates8(Proc* proc);
void SlideOpeningPlates9(Proc* proc);
void SlideOpeningPlates10(Proc* proc);
void SlideOpeningPlates11(Proc* proc);
void SlideOpeningPlates12(Proc* proc);
void EndOpeningSequence(Proc* proc);
void InitOpeningSequence(Proc* proc);
