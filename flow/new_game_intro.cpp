/*
 * Plays a sequence of full-screen pages from a process script, whose routines run once a frame
 * until they stop themselves or jump to a label. The process keeps three values: the page number,
 * the frames left of a hold and the frame of a fade. Each wait counts down a hold that an earlier
 * step has set. Early pages fade through their palette; later ones fade through the blend weights
 * against a picture in front. Start during a wait or fade jumps to the skip steps, which join the
 * normal ending at the close label.
 */
#include "flow/new_game_intro.h"

#include <cstring>

#include "engine/core/key_state.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/scanline_effects.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/graphics/copy.h"
#include "engine/graphics/tilemaps.h"
#include "engine/sound/music_control.h"
#include "engine/text/font.h"
#include "flow/crest_spin.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"

namespace {

// The 256 background colours, kept while they fade out before the last page.
constexpr uint32_t kSavedColorsAddress = 0x0201CDD4;
// Room for 256 halfwords at a fixed address. The contents count only from SaveNewGameIntroPalette
// to the end of FadeOutNewGameIntroAll.
uint16_t* SavedColors() { return ConsoleAddress<uint16_t>(kSavedColorsAddress); }

// The second of the scrolling backdrop's two palettes colours the shade.
constexpr uint32_t kShadeColorsRom = kBackdropPalettesRom + kPaletteBytes;

constexpr int kIntroSong = 3;
constexpr int kFadeInSpeed = 2;
constexpr int kFirstHold = 60;
constexpr int kBetweenPagesHold = 80;
constexpr int kShadeHold = 22;
constexpr int kSecondPartHold = 120;
constexpr int kBeforeLastPageHold = 60;
constexpr int kAfterLastPageHold = 90;
constexpr int kPageFadeFrames = 80;
constexpr int kShadeFadeFrames = 46;
constexpr int kCrossFadeFrames = 80;
constexpr int kAllFadeFrames = 60;
constexpr int kPageTwoDelay = 36;
constexpr int kEndSleep = 30;
constexpr int kSkipSleep = 10;
constexpr int kMusicEndSpeed = 4;
constexpr int kMusicSkipSpeed = 1;

// Script labels.
constexpr int kLabelPage = 0;
constexpr int kLabelCrest = 1;
constexpr int kLabelCrossFadedPage = 2;
constexpr int kLabelLastPage = 4;
constexpr int kLabelEnd = 5;
constexpr int kLabelSkip = 6;
constexpr int kLabelClose = 7;

// Pages by their place in the sequence.
constexpr int kCrestPage = 2;
constexpr int kLastCrossFadedPage = 5;

// Where the pages go: tiles and the map entries' base (palette | first tile).
constexpr int kPagePalette = 3;
constexpr int kShadowPalette = 14;  // the drop shadow's one colour
constexpr int kShadePalette = 15;
constexpr uint16_t kShadowColor = 0x08A7;
// Pages sit 0x1000 bytes in, which is tile 0x80 at 32 bytes each, the low part of kPageBase; the 3
// on top is the palette. The crest page at 0x5000 is tile 0x280, just behind the shade's 640
// tiles. Change an address and its base together.
constexpr uint32_t kPageTilesVram = kVramBase + 0x1000;
constexpr uint32_t kCrestPageTilesVram = kVramBase + 0x5000;
constexpr uint32_t kCrestPageTilesBytes = 0x1000;
constexpr uint16_t kPageBase = 0x3080;
constexpr uint16_t kCrestPageBase = 0x3280;
constexpr uint16_t kShadowBase = 0xE080;
constexpr int kShadeTiles = 640;               // 20 rows of 32 tiles
constexpr uint16_t kBlankEntry = kShadeTiles;  // the first tile after the shade, zeroed
// A scroll of -3 on both axes moves the picture three pixels right and down, so the shadow shows
// from behind the page.
constexpr int kShadowScroll = -3;

constexpr int kFadeScale = 4096;
constexpr int kBackgroundColors = 256;

// Background 2 takes the crest's tiles from 0x8000, while the pages and the shade on backgrounds 0
// and 1 both count their tiles from 0.
constexpr BgLayoutEntry kCrestLayout[kBgCount] = {
    {0, 0x6000, 0}, {0, 0x6800, 0}, {0x8000, 0x7000, 1}, {0x8000, 0x7800, 0}};
// Here the shade is background 3 with its tiles at 0x8000, which leaves the lower tile area to the
// pages.
constexpr BgLayoutEntry kPagesLayout[kBgCount] = {
    {0, 0x6000, 0}, {0, 0x6800, 0}, {0, 0x7000, 0}, {0x8000, 0x7800, 0}};

// Lives in the process's user area. One `step` serves the fades in turn, so it must be back at 0
// before the next one begins; FadeFinished sees to that.
struct NewGameIntroProc {
  uint8_t page;
  int16_t hold;  // frames left of the current hold
  int16_t step;  // frame of the current fade
};

NewGameIntroProc* IntroOf(Proc* proc) { return ProcUserArea<NewGameIntroProc>(proc); }

// ---- ROM data ----

bool sMissingDataLogged;

// Reports the first missing address and stays silent afterwards, so one warning can stand for
// several gaps. Fades ask for their colours every frame and would otherwise flood the log.
void LogMissingData(uint32_t address) {
  if (sMissingDataLogged) return;
  sMissingDataLogged = true;
  LogWarning("new-game intro: no data at 0x%08X; what needs it stays empty", address);
}

// Callers must cope with null: they skip the copy or go on with zeros, so the script still runs to
// its end.
const uint8_t* IntroRomData(uint32_t address, size_t size) {
  const uint8_t* data = RomData(address, size);
  if (!data) LogMissingData(address);
  return data;
}

// The page of the current language; all zero when the ROM has none.
NewGameIntroPage ReadPage(int page) {
  // Two lookups: the language picks the address of a list, and the page picks a 12-byte record in
  // it, so page 3 starts 36 bytes in. `page` must stay below kNewGameIntroPages.
  NewGameIntroPage record = {};
  const uint8_t* list =
      IntroRomData(kNewGameIntroPageListsRom + 4u * static_cast<uint32_t>(TextLanguage()), 4);
  if (!list) return record;
  const uint32_t address = ReadUnaligned32(list) + sizeof record * static_cast<uint32_t>(page);
  if (const uint8_t* at = IntroRomData(address, sizeof record)) std::memcpy(&record, at, sizeof record);
  return record;
}

// A page that cannot be read gives 0, which WaitNewGameIntro turns into a hold of one frame.
int PageHold(int page) { return ReadPage(page).holdFrames; }

void LoadPageTiles(const NewGameIntroPage& page, uint32_t vram) {
  if (const uint8_t* tiles = IntroRomData(page.tiles, 4)) Decompress(tiles, ConsoleAddress<void>(vram));
}

// The page's tile block, unpacked into the shared work buffer; null when it
// is missing or does not fit there.
const uint8_t* UnpackPageBlock(const NewGameIntroPage& page) {
  const uint8_t* packed = IntroRomData(page.tileBlock, 4);
  if (!packed) return nullptr;
  // The block's own header tells how large it must be, so the size is tested twice: against the
  // buffer before unpacking, against the header after. A block of 30 by 20 tiles starts with 29
  // and 19 and needs 2 + 2 * 30 * 20 = 1202 bytes. The result lasts only until the shared buffer
  // is used again.
  const uint32_t size = CompressedDataSize(packed);
  if (size < 2 || size > kSharedWorkBufferSize) {
    LogMissingData(page.tileBlock);
    return nullptr;
  }
  uint8_t* block = SharedWorkBuffer();
  Decompress(packed, block);
  if (size < 2u + 2u * (block[0] + 1u) * (block[1] + 1u)) {
    LogMissingData(page.tileBlock);
    return nullptr;
  }
  return block;
}

// Without a block the map buffer keeps what it held. The upload is left to the caller.
void StampPageBlock(const uint8_t* block, int bg, uint16_t base) {
  if (block) StampTilemapBlock(BgMapBuffer(bg), block, 0, 0, base);
}

// ---- Colours ----

uint16_t FadedColor(uint16_t color, int value) {
  // Each 5-bit channel is scaled alone, and none spills into its neighbour while `value` stays
  // within 0 to 4096. At 2048 a full channel of 31 becomes 31 * 2048 / 4096 = 15.
  const int red = (color & 0x1F) * value / kFadeScale;
  const int green = ((color >> 5) & 0x1F) * value / kFadeScale;
  const int blue = ((color >> 10) & 0x1F) * value / kFadeScale;
  return static_cast<uint16_t>(red | green << 5 | blue << 10);
}

// `count` colours from `source` (little-endian halfwords; null: black) at
// `value` of 4096 into the palette buffer from `first`.
void PutFadedColors(const uint8_t* source, int first, int count, int value) {
  for (int i = 0; i < count; ++i) {
    const uint16_t color = source ? static_cast<uint16_t>(source[2 * i] | source[2 * i + 1] << 8) : 0;
    gPaletteBuffer[first + i] = FadedColor(color, value);
  }
  RequestPaletteUpload();
}

// Starts from the ROM colours on each call, so rounding does not add up over a fade.
void PutPageColors(int value) {
  const uint8_t* colors = IntroRomData(kNewGameIntroPageColorsRom, kPaletteBytes);
  PutFadedColors(colors, kPagePalette * kColorsPerPalette, kColorsPerPalette, value);
}

// Over 80 frames step 40 gives 2048, but the last step, 79, gives 4044 and not 4096. That is why
// the fades write their end value themselves once FadeFinished returns true.
int FadeInValue(int step, int frames) { return step * kFadeScale / frames; }
int FadeOutValue(int step, int frames) { return kFadeScale - FadeInValue(step, frames); }

// Counts a fade's frame; true (and the count back at 0) after its last.
bool FadeFinished(NewGameIntroProc* intro, int frames) {
  // Counting comes before the test, so a fade of 80 frames draws steps 0 to 79 and ends in its
  // 80th call.
  if (++intro->step < frames) return false;
  intro->step = 0;
  return true;
}

// ---- Display ----

void SetDisplayMode(int mode) {
  uint16_t& control = gDisplayRegisterShadow.displayControl;
  control = static_cast<uint16_t>((control & ~kDisplayModeMask) | mode);
}

void ShowLayers(uint16_t layers) { gDisplayRegisterShadow.displayControl |= layers; }

// Replaces the layer bits and leaves the mode and the rest of the control word alone, while
// ShowLayers can only add layers.
void ShowOnlyLayers(uint16_t layers) {
  uint16_t& control = gDisplayRegisterShadow.displayControl;
  control = static_cast<uint16_t>((control & ~kDisplayAllLayers) | layers);
}

constexpr uint16_t Bg(int bg) { return static_cast<uint16_t>(kDisplayBg0 << bg); }

// Changes the weights alone; the effect and its targets stay as last set. The cross-fades keep the
// sum at kBlendWeightMax.
void SetBlendWeights(int first, int second) {
  gDisplayRegisterShadow.blendAlpha[0] = static_cast<uint8_t>(first);
  gDisplayRegisterShadow.blendAlpha[1] = static_cast<uint8_t>(second);
}

void SetBgPriorities(int bg0, int bg1, int bg2, int bg3) {
  SetBgPriority(0, bg0);
  SetBgPriority(1, bg1);
  SetBgPriority(2, bg2);
  SetBgPriority(3, bg3);
}

// The shade: the scrolling backdrop's picture on `bg`, its map entries in
// palette 15, the drop-shadow palette of one colour beside it.
void LoadShade(int bg) {
  if (const uint8_t* tiles = IntroRomData(kBackdropTilesRom, 4)) {
    Decompress(tiles, ConsoleAddress<void>(kVramBase + static_cast<uint32_t>(BgTileBaseOffset(bg))));
  }
  // One colour in all entries turns a page drawn with this palette into a flat silhouette,
  // whatever colours its tiles use.
  FillU16(&gPaletteBuffer[kShadowPalette * kColorsPerPalette], kColorsPerPalette, kShadowColor);
  uint16_t* map = BgMapBuffer(bg);
  // A map row has 32 entries, so 640 of them fill 20 rows and entry i can simply name tile i.
  // Entry 33, second row and second column, becomes 0xF021.
  for (int i = 0; i < kShadeTiles; ++i) map[i] = static_cast<uint16_t>(kShadePalette << 12 | i);
  RequestPaletteUpload();
}

// ---- Skip ----

// Start pressed: the music fades out and the script goes to its skip label.
bool SkipOnStart(Proc* proc) {
  // A key held from before does not count. After true the caller must return at once, since the
  // script already stands at the skip label and another jump or stop would move it again.
  if (!(gKeyState->newPresses & kKeyStart)) return false;
  FadeOutMusic(kMusicSkipSpeed);
  ProcGotoLabel(proc, kLabelSkip);
  return true;
}

// ---- Steps ----

void InitNewGameIntro(Proc* proc) {
  // Mode 1 lets background 2 rotate and scale. It lies in front with priority 0, but its blend
  // weight starts at 0 and its map is cleared, so it stays unseen until the crest child stamps the
  // picture.
  ConfigureBackgrounds(kCrestLayout);
  SetBgPriorities(3, 3, 0, 3);
  SetDisplayMode(1);
  ShowOnlyLayers(Bg(0) | kDisplaySprites);
  SetBlendEffect(kBlendAlpha, 0, kBlendWeightMax, 0);
  SetBlendFirstTargets(0, 0, 1, 0, 0);
  SetBlendSecondTargets(1, 1, 0, 0, 1);
  LoadCrestPicture();
  FillBgMap(BgMapBuffer(2), 0);
  RequestOneBgMapUpload(2);
  ChangeMusic(kIntroSong, nullptr);
  NewGameIntroProc* intro = IntroOf(proc);
  intro->page = 0;
  intro->hold = kFirstHold;
  intro->step = 0;
}

void StartNewGameIntroFadeIn(Proc*) { StartBrightnessFadeIn(kFadeInSpeed); }

int IsNewGameIntroFadeInRunning(Proc*) { return IsBrightnessFadeInRunning(); }

// A hold: its frames, at least one.
void WaitNewGameIntro(Proc* proc) {
  if (SkipOnStart(proc)) return;
  NewGameIntroProc* intro = IntroOf(proc);
  // Counting down before the test makes a hold of 60 last exactly 60 calls.
  const int left = intro->hold - 1;
  intro->hold = static_cast<int16_t>(left);
  if (left <= 0) ProcStopRoutine(proc);
}

void LoadNewGameIntroPage(Proc* proc) {
  // Serves pages 0, 1 and 6. For the latter two the fade before has left palette 3 black, so the
  // text stays dark until StepNewGameIntroFade raises it.
  const NewGameIntroPage page = ReadPage(IntroOf(proc)->page);
  LoadPageTiles(page, kPageTilesVram);
  StampPageBlock(UnpackPageBlock(page), 0, kPageBase);
  ShowLayers(Bg(0));
  RequestOneBgMapUpload(0);
}

void StepNewGameIntroFade(Proc* proc) {
  if (SkipOnStart(proc)) return;
  NewGameIntroProc* intro = IntroOf(proc);
  PutPageColors(FadeInValue(intro->step, kPageFadeFrames));
  if (!FadeFinished(intro, kPageFadeFrames)) return;
  PutPageColors(kFadeScale);
  intro->hold = static_cast<int16_t>(PageHold(intro->page));
  ProcStopRoutine(proc);
}

// One frame of a page's fade-out; true once it is black and the next page is due.
bool PageFadedOut(Proc* proc) {
  // False stands for a skip as well as for a fade still under way. The callers do nothing in
  // either case, so they need no test for the skip.
  if (SkipOnStart(proc)) return false;
  NewGameIntroProc* intro = IntroOf(proc);
  PutPageColors(FadeOutValue(intro->step, kPageFadeFrames));
  if (!FadeFinished(intro, kPageFadeFrames)) return false;
  PutPageColors(0);
  ++intro->page;
  return true;
}

void FadeOutNewGameIntroPage(Proc* proc) {
  if (!PageFadedOut(proc)) return;
  NewGameIntroProc* intro = IntroOf(proc);
  // The number has already moved on, so 2 here means that page 1 has just gone. The layers go off
  // because the next steps overwrite the tiles and map it used. The jump replaces ProcStopRoutine
  // and is the way out of the page loop.
  if (intro->page == kCrestPage) {
    HideAllLayers();
    ProcGotoLabel(proc, kLabelCrest);
    return;
  }
  intro->hold = kBetweenPagesHold;
  ProcStopRoutine(proc);
}

// The crest child: the crest spins in behind the shade, then leaves.
void StartNewGameIntroCrest(Proc* proc) {
  StampCrestMap();
  RequestOneBgMapUpload(2);
  ShowLayers(Bg(0) | Bg(2));
  BeginCrestSpin(proc);
}

void HideNewGameIntroCrest(Proc*) { gDisplayRegisterShadow.displayControl &= ~Bg(2); }

constexpr ProcCommand kNewGameIntroCrestScript[] = {
    ProcCmdName("newgameintrocrest"),
    ProcCmdCall(StartNewGameIntroCrest),
    ProcCmdSetRoutine(StepCrestSpin),
    ProcCmdCall(HideNewGameIntroCrest),
    ProcCmdEnd(),
};

// The third page's child: its page comes up under the shade while the crest turns.
void LoadNewGameIntroCrestPage(Proc*) {
  // The sleep before this call lets the parent clear the same tile area first; a page loaded
  // earlier would be wiped by SetupNewGameIntroShade.
  const NewGameIntroPage page = ReadPage(kCrestPage);
  LoadPageTiles(page, kCrestPageTilesVram);
  StampPageBlock(UnpackPageBlock(page), 0, kCrestPageBase);
  RequestOneBgMapUpload(0);
  PutPageColors(kFadeScale);
}

constexpr ProcCommand kNewGameIntroCrestPageScript[] = {
    ProcCmdName("newgameintropage"),
    ProcCmdSleep(kPageTwoDelay),
    ProcCmdCall(LoadNewGameIntroCrestPage),
    ProcCmdEnd(),
};

void StartNewGameIntroChildren(Proc* proc) {
  // Both run beside the parent's own steps. As its children they are removed by EndChildProcs on a
  // skip.
  ProcSpawn(kNewGameIntroCrestScript, proc);
  ProcSpawn(kNewGameIntroCrestPageScript, proc);
}

void SetupNewGameIntroShade(Proc* proc) {
  LoadShade(1);
  std::memset(ConsoleAddress<void>(kVramBase + BgTileBaseOffset(1) + kShadeTiles * kTileBytes), 0,
              kTileBytes);
  SetPaletteBlack(kShadePalette);
  std::memset(ConsoleAddress<void>(kCrestPageTilesVram), 0, kCrestPageTilesBytes);
  // Backgrounds 0 and 1 share their tiles, and LoadShade has just filled tiles 0 to 639. A map of
  // zeros would show a piece of the shade all over, so the empty map points at tile 640, cleared
  // above.
  FillBgMap(BgMapBuffer(0), kBlankEntry);
  RequestBgMapUpload(1 << 0 | 1 << 1);
  IntroOf(proc)->hold = kShadeHold;
}

void FadeInNewGameIntroShade(Proc* proc) {
  if (SkipOnStart(proc)) return;
  NewGameIntroProc* intro = IntroOf(proc);
  // Done on the first step only: the crest child switches background 2 off when it ends, and
  // repeating this would bring it back.
  if (intro->step == 0) ShowLayers(Bg(0) | Bg(1) | Bg(2));
  const uint8_t* colors = IntroRomData(kShadeColorsRom, kPaletteBytes);
  const int first = kShadePalette * kColorsPerPalette;
  PutFadedColors(colors, first, kColorsPerPalette, FadeInValue(intro->step, kShadeFadeFrames));
  if (!FadeFinished(intro, kShadeFadeFrames)) return;
  PutFadedColors(colors, first, kColorsPerPalette, kFadeScale);
  intro->hold = static_cast<int16_t>(PageHold(kCrestPage));
  ProcStopRoutine(proc);
}

// From here the shade lies over the pages on background 3 and blends them out and in.
void StartNewGameIntroSecondPart(Proc* proc) {
  ConfigureBackgrounds(kPagesLayout);
  SetDisplayMode(0);
  SetBgPriorities(1, 2, 3, 0);
  // The shade now lies in front but has weight 0, so the page behind still shows in full.
  // CrossFadeOutNewGameIntro then exchanges the weights.
  SetBlendEffect(kBlendAlpha, 0, kBlendWeightMax, 0);
  SetBlendFirstTargets(0, 0, 0, 1, 0);
  SetBlendSecondTargets(1, 1, 0, 0, 0);
  SetBlendBackdropFirst(0);
  SetBlendBackdropSecond(0);
  SetBgScroll(1, kShadowScroll, kShadowScroll);
  LoadShade(3);
  FillBgMap(BgMapBuffer(1), 0);
  FillBgMap(BgMapBuffer(2), 0);
  // The page's tiles at 0x5000 lie clear of the shade's new place, so only the map is stamped
  // again, still with the crest page's base.
  StampPageBlock(UnpackPageBlock(ReadPage(kCrestPage)), 0, kCrestPageBase);
  ShowOnlyLayers(Bg(0) | Bg(3));
  RequestBgMapUpload(0xF);
  NewGameIntroProc* intro = IntroOf(proc);
  intro->page = kCrestPage;
  intro->hold = kSecondPartHold;
}

// The weight moves once every five frames: step 40 gives 8 and step 79 gives 15, so the
// cross-fades set the full weight themselves.
int CrossFadeWeight(int step) { return step * kBlendWeightMax / kCrossFadeFrames; }

void CrossFadeOutNewGameIntro(Proc* proc) {
  if (SkipOnStart(proc)) return;
  NewGameIntroProc* intro = IntroOf(proc);
  const int c = CrossFadeWeight(intro->step);
  SetBlendWeights(c, kBlendWeightMax - c);
  if (!FadeFinished(intro, kCrossFadeFrames)) return;
  // The shade now covers the pages completely, so the loop can load the next one without it being
  // seen.
  SetBlendWeights(kBlendWeightMax, 0);
  ++intro->page;
  intro->hold = kBetweenPagesHold;
  ProcStopRoutine(proc);
}

// The pages after the shade's first cross-fade carry a drop shadow on background 1.
void ShowNewGameIntroShadowLayer(Proc*) {
  // Background 1's map is all zeros, and tile 0 still holds a piece of the shade from the crest
  // part. It must be blank before the layer is shown.
  std::memset(ConsoleAddress<void>(kVramBase), 0, kTileBytes);
  RequestOneBgMapUpload(1);
  ShowLayers(Bg(0) | Bg(1) | Bg(3));
}

void LoadNewGameIntroPageTwoLayers(Proc* proc) {
  const NewGameIntroPage page = ReadPage(IntroOf(proc)->page);
  // Each page brings its own tiles, which its drop shadow reads too.
  LoadPageTiles(page, kPageTilesVram);
  // Unpacked once and stamped twice, in palette 3 for the page and in the one-colour palette 14
  // for its shadow. Nothing may use the shared buffer between the two stamps.
  const uint8_t* block = UnpackPageBlock(page);
  StampPageBlock(block, 0, kPageBase);
  StampPageBlock(block, 1, kShadowBase);
  ShowLayers(Bg(0));
  RequestBgMapUpload(1 << 0 | 1 << 1);
}

void CrossFadeInNewGameIntro(Proc* proc) {
  if (SkipOnStart(proc)) return;
  NewGameIntroProc* intro = IntroOf(proc);
  const int c = CrossFadeWeight(intro->step);
  SetBlendWeights(kBlendWeightMax - c, c);
  if (!FadeFinished(intro, kCrossFadeFrames)) return;
  SetBlendWeights(0, kBlendWeightMax);
  intro->hold = static_cast<int16_t>(PageHold(intro->page));
  // The last page of the loop leaves it here. Its hold is already set and is counted down by the
  // first wait after kLabelLastPage; the number moves on for the load that follows.
  if (intro->page >= kLastCrossFadedPage) {
    ++intro->page;
    ProcGotoLabel(proc, kLabelLastPage);
    return;
  }
  ProcStopRoutine(proc);
}

void SaveNewGameIntroPalette(Proc*) {
  // Copies the background half of the palette; the sprite colours take no part in this fade.
  std::memcpy(SavedColors(), gPaletteBuffer, kBackgroundColors * sizeof gPaletteBuffer[0]);
}

void FadeOutNewGameIntroAll(Proc* proc) {
  if (SkipOnStart(proc)) return;
  NewGameIntroProc* intro = IntroOf(proc);
  const int value = FadeOutValue(intro->step, kAllFadeFrames);
  // Scales the saved colours, because scaling the buffer would darken again what the frame before
  // had darkened.
  for (int i = 0; i < kBackgroundColors; ++i) gPaletteBuffer[i] = FadedColor(SavedColors()[i], value);
  RequestPaletteUpload();
  if (!FadeFinished(intro, kAllFadeFrames)) return;
  // With all background palettes black, page 6 can light palette 3 alone while the shade and the
  // shadow stay invisible.
  FillU16(gPaletteBuffer, kBackgroundColors, 0);
  intro->hold = kBeforeLastPageHold;
  ProcStopRoutine(proc);
}

void FadeOutNewGameIntroLast(Proc* proc) {
  if (!PageFadedOut(proc)) return;
  IntroOf(proc)->hold = kAfterLastPageHold;
  // Background 2 has had an empty map since the second part, so the last hold shows just the black
  // backdrop.
  ShowOnlyLayers(Bg(2));
  ProcStopRoutine(proc);
}

void EndNewGameIntro(Proc* proc) {
  EndChildProcs(proc);
  FadeOutMusic(kMusicEndSpeed);
  StartSlowFadeToBlack();
}

// There is no music call here because SkipOnStart has already begun that fade.
void SkipNewGameIntro(Proc* proc) {
  EndChildProcs(proc);
  StartFastFadeToBlack();
}

// Takes back the shadow's scroll of -3. Both the normal and the skipped ending pass through here.
void CloseNewGameIntro(Proc*) { SetBgScroll(1, 0, 0); }

}  // namespace

// The gotos back to a page label form endless loops; the way out is a jump from inside a routine,
// FadeOutNewGameIntroPage to kLabelCrest and CrossFadeInNewGameIntro to kLabelLastPage. Start is
// seen by the waits and fades that call SkipOnStart, so a press during the first brightness
// fade-in is ignored.
constexpr ProcCommand kNewGameIntroScript[] = {
    ProcCmdName("newgameintro"),
    ProcCmdYield(),
    ProcCmdCall(InitNewGameIntro),
    ProcCmdSleep(1),
    ProcCmdCall(StartNewGameIntroFadeIn),
    ProcCmdRepeatWhile(IsNewGameIntroFadeInRunning),
    ProcCmdSetRoutine(WaitNewGameIntro),

    // Pages 0 and 1: faded in and out on background 0.
    ProcCmdLabel(kLabelPage),
    ProcCmdCall(LoadNewGameIntroPage),
    ProcCmdSetRoutine(StepNewGameIntroFade),
    ProcCmdSetRoutine(WaitNewGameIntro),
    ProcCmdSetRoutine(FadeOutNewGameIntroPage),
    ProcCmdSetRoutine(WaitNewGameIntro),
    ProcCmdGoto(kLabelPage),

    // Page 2: the crest turns while the shade comes up.
    ProcCmdLabel(kLabelCrest),
    ProcCmdCall(StartNewGameIntroChildren),
    ProcCmdCall(SetupNewGameIntroShade),
    ProcCmdSetRoutine(WaitNewGameIntro),
    ProcCmdSetRoutine(FadeInNewGameIntroShade),
    ProcCmdSetRoutine(WaitNewGameIntro),
    ProcCmdCall(StartNewGameIntroSecondPart),
    ProcCmdSetRoutine(WaitNewGameIntro),
    ProcCmdSetRoutine(CrossFadeOutNewGameIntro),
    ProcCmdSetRoutine(WaitNewGameIntro),
    ProcCmdCall(ShowNewGameIntroShadowLayer),

    // Pages 3 to 5: cross-faded with the shade.
    ProcCmdLabel(kLabelCrossFadedPage),
    ProcCmdCall(LoadNewGameIntroPageTwoLayers),
    ProcCmdSetRoutine(CrossFadeInNewGameIntro),
    ProcCmdSetRoutine(WaitNewGameIntro),
    ProcCmdSetRoutine(CrossFadeOutNewGameIntro),
    ProcCmdSetRoutine(WaitNewGameIntro),
    ProcCmdGoto(kLabelCrossFadedPage),

    // Page 6 after everything has faded out.
    ProcCmdLabel(kLabelLastPage),
    ProcCmdSetRoutine(WaitNewGameIntro),
    ProcCmdCall(SaveNewGameIntroPalette),
    ProcCmdSetRoutine(FadeOutNewGameIntroAll),
    ProcCmdSetRoutine(WaitNewGameIntro),
    ProcCmdCall(LoadNewGameIntroPage),
    ProcCmdSetRoutine(StepNewGameIntroFade),
    ProcCmdSetRoutine(WaitNewGameIntro),
    ProcCmdSetRoutine(FadeOutNewGameIntroLast),
    ProcCmdSetRoutine(WaitNewGameIntro),

    ProcCmdLabel(kLabelEnd),
    ProcCmdCall(EndNewGameIntro),
    ProcCmdSetRoutine(WaitForScreenFade),
    ProcCmdSleep(kEndSleep),
    ProcCmdGoto(kLabelClose),

    ProcCmdLabel(kLabelSkip),
    ProcCmdCall(SkipNewGameIntro),
    ProcCmdSetRoutine(WaitForScreenFade),
    ProcCmdSleep(kSkipSleep),

    ProcCmdLabel(kLabelClose),
    ProcCmdCall(CloseNewGameIntro),
    ProcCmdSleep(1),
    ProcCmdEnd(),
};

// Without a controller (tests, tools) the intro runs on its own in tree 3.
void StartNewGameIntro(Proc* controller) { ProcSpawnBlockingOrTree3(kNewGameIntroScript, controller); }
