#include "flow/boot_screens.h"

#include <array>

#include "engine/core/interrupts.h"
#include "engine/core/key_state.h"
#include "engine/core/play_clock.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/graphics/copy.h"
#include "engine/sound/music_control.h"
#include "engine/text/font.h"
#include "flow/palette_blend.h"
#include "flow/screen_display.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"

namespace {

// The first screen: per-language tiles (one address per language) and two
// maps (BG1, then BG0, per language), all under the same 16 colours.
constexpr uint32_t kLocalizedTilesTable = 0x08B1891C;
constexpr uint32_t kLocalizedMapsTable = 0x08B18930;
constexpr uint32_t kLocalizedColors = 0x08B8B7F8;

// The second screen: one picture on each of BG0 and BG1.
constexpr uint32_t kLogoFirstTiles = 0x08B86310;
constexpr uint32_t kLogoFirstMap = 0x08B861B8;
constexpr uint32_t kLogoSecondTiles = 0x08B86984;
constexpr uint32_t kLogoSecondMap = 0x08B867BC;
constexpr uint32_t kLogoSecondTilesVram = kVramBase + 0x2000;
constexpr int kLogoSecondMapBase = 0x1100;
constexpr uint32_t kLogoFirstColors = 0x08B8679C;
constexpr uint32_t kLogoSecondColors = 0x08B87544;

// The skip fade works from a copy of the whole palette at the start of
// external work RAM.
constexpr uint32_t kSkipFadePaletteCopy = kEwramBase;
constexpr int kBootSkipFadeSteps = 4;

constexpr uint16_t kAllTenKeys = 0x3FF;
constexpr uint16_t kSkipKeys = kKeyB | kKeyStart;
constexpr int kPromptGiveUpFrames = 3600;
constexpr int kPromptPeriodFrames = 64;
constexpr int kBootMusicFadeSpeed = 1;

constexpr int kBootLabelSkip = 0;
constexpr int kBootLabelEnd = 1;
constexpr int kBootLabelLogoScreen = 999;

BootScreensState* StateOf(Proc* proc) { return ProcUserArea<BootScreensState>(proc); }

// One fade of some ROM colours into the palette buffer: t / frames going in,
// (frames - 1 - s) / frames going out (s the step counter before it moves),
// then a hold. The four fades of the second screen are skippable.
struct BootFade {
  uint32_t colors;
  int firstColor;
  int colorCount;
  int frames;
  bool fadesIn;
  int holdFrames;
  uint16_t firstFrameLayers;  // shown alone on the first frame; 0: unchanged
  bool skippable;
};

enum BootFadeIndex {
  kFadeInLocalized,
  kFadeOutLocalized,
  kFadeInLogoFirst,
  kFadeOutLogoFirst,
  kFadeInLogoSecond,
  kFadeOutLogoSecond,
  kBootFadeCount,
};

constexpr BootFade kBootFades[] = {
    {kLocalizedColors, 0, 16, 30, true, 90, 0, false},                  // kFadeInLocalized
    {kLocalizedColors, 0, 16, 30, false, 40, 0, false},                 // kFadeOutLocalized
    {kLogoFirstColors, 0, 16, 30, true, 60, kDisplayBg0, true},         // kFadeInLogoFirst
    {kLogoFirstColors, 0, 16, 30, false, 40, 0, true},                  // kFadeOutLogoFirst
    {kLogoSecondColors, 16, 48, 30, true, 60, kDisplayBg0 << 1, true},  // kFadeInLogoSecond
    {kLogoSecondColors, 16, 48, 40, false, 60, 0, true},                // kFadeOutLogoSecond
};
static_assert(std::size(kBootFades) == kBootFadeCount);

// B or Start leaves the second screen once it may be skipped: from its
// second picture on, or at once after a soft reset. Kept: every start of this
// port clears the registers that tell a soft reset, so WasSoftReset is 0 here
// and the after-reset branch does not run.
void CheckBootSkip(Proc* proc) {
  if (StateOf(proc)->mode != kBootScreenModeSkippable && !WasSoftReset()) return;
  if (gKeyState->newPresses & kSkipKeys) ProcGotoLabel(proc, kBootLabelSkip);
}

void StepBootFade(Proc* proc, BootFadeIndex index) {
  const BootFade& fade = kBootFades[index];
  BootScreensState* s = StateOf(proc);
  if (fade.firstFrameLayers && s->stepCounter == 0) ShowOnlyLayers(fade.firstFrameLayers);
  const uint16_t* colors = RomColors(fade.colors, fade.colorCount);
  int numerator;
  bool done;
  if (fade.fadesIn) {
    numerator = ++s->stepCounter;
    done = numerator >= fade.frames;
  } else {
    numerator = fade.frames - 1 - s->stepCounter++;
    done = s->stepCounter == fade.frames;
  }
  for (int i = 0; i < fade.colorCount; ++i) {
    const uint16_t color = colors ? colors[i] : 0;
    gPaletteBuffer[fade.firstColor + i] =
        fade.fadesIn && done ? color : ScaleColor(color, numerator, fade.frames);
  }
  RequestPaletteUpload();
  if (done) {
    s->waitTimer = fade.holdFrames;
    ProcStopRoutine(proc);
  }
  if (fade.skippable) CheckBootSkip(proc);
}

void ResetBootScreenMode(Proc* proc) { StateOf(proc)->mode = kBootScreenModeFirst; }
void SetBootScreenModeLogo(Proc* proc) { StateOf(proc)->mode = kBootScreenModeLogo; }
void SetBootScreenModeSkippable(Proc* proc) { StateOf(proc)->mode = kBootScreenModeSkippable; }
void EnableSoftResetStep(Proc*) { EnableSoftReset(); }

// What both screens start from: music fading, the default layout, no line
// hook, nothing shown, every colour black.
void ClearBootDisplay() {
  FadeOutMusic(kBootMusicFadeSpeed);
  ConfigureBackgrounds(nullptr);
  SetHBlankHookA(nullptr);
  ShowOnlyLayers(0);
}

void ShowLocalizedBootScreen(Proc* proc) {
  // After a soft reset the player has seen this screen already. Kept,
  // though unreachable on this port: no start reads as a soft reset, so the
  // screen shows again after one.
  if (WasSoftReset()) {
    ProcGotoLabel(proc, kBootLabelLogoScreen);
    return;
  }
  const int language = TextLanguage();
  const uint32_t l = static_cast<uint32_t>(language >= 0 && language < kLanguageCount ? language : 0);
  ClearBootDisplay();
  SetBlendEffect(kBlendBrighten, 0, 0, 0);
  if (const uint32_t tiles = RomAddressAt(kLocalizedTilesTable + 4 * l)) DecompressRomData(tiles, kVramBase);
  if (const uint32_t map = RomAddressAt(kLocalizedMapsTable + 8 * l)) LoadRomTileBlock(map, 1, 0);
  if (const uint32_t map = RomAddressAt(kLocalizedMapsTable + 8 * l + 4)) LoadRomTileBlock(map, 0, 0);
  SetAllPalettesBlack();
  RequestPaletteUpload();
  RequestBgMapUpload(0x3);
  ShowOnlyLayers(kDisplayBg0 << 1);
  StateOf(proc)->stepCounter = 0;
  SetIgnoredKeys(kAllTenKeys);
}

void FadeInBootScreen(Proc* proc) { StepBootFade(proc, kFadeInLocalized); }
void FadeOutBootPrompt(Proc* proc) { StepBootFade(proc, kFadeOutLocalized); }
void FadeInBootLogoFirst(Proc* proc) { StepBootFade(proc, kFadeInLogoFirst); }
void FadeOutBootLogoFirst(Proc* proc) { StepBootFade(proc, kFadeOutLogoFirst); }
void FadeInBootLogoSecond(Proc* proc) { StepBootFade(proc, kFadeInLogoSecond); }
void FadeOutBootLogoSecond(Proc* proc) { StepBootFade(proc, kFadeOutLogoSecond); }

void WaitBootScreenOrSkip(Proc* proc) {
  BootScreensState* s = StateOf(proc);
  if (--s->waitTimer <= 0) {
    s->stepCounter = 0;
    ProcStopRoutine(proc);
  }
  CheckBootSkip(proc);
}

// BG0 (the prompt) pulses white and back every 64 frames until any key,
// or until the player has left the screen alone for a minute.
void BlinkBootPrompt(Proc* proc) {
  BootScreensState* s = StateOf(proc);
  if (s->stepCounter == 0) {
    ShowOnlyLayers(kDisplayBg0 | kDisplayBg0 << 1);
    SetBlendFirstTargets(1, 0, 0, 0, 0);
    SetIgnoredKeys(0);
  }
  const int c = ++s->stepCounter;
  const int b = (c % kPromptPeriodFrames) / 2;
  SetBlendEffect(kBlendBrighten, 0, 0, b <= 16 ? 16 - b : b - 16);
  if (c < kPromptGiveUpFrames && !(gKeyState->newPresses & kAllTenKeys)) return;
  s->stepCounter = 0;
  ShowOnlyLayers(kDisplayBg0 << 1);
  SetBlendFirstTargets(0, 0, 0, 0, 0);
  SetBlendSecondTargets(0, 0, 0, 0, 0);
  SetBlendEffect(kBlendNone, 0, 0, 0);
  ProcStopRoutine(proc);
}

void ShowBootLogoScreen(Proc* proc) {
  ClearBootDisplay();
  DecompressRomData(kLogoFirstTiles, kVramBase);
  LoadRomTileBlock(kLogoFirstMap, 0, 0);
  DecompressRomData(kLogoSecondTiles, kLogoSecondTilesVram);
  LoadRomTileBlock(kLogoSecondMap, 1, kLogoSecondMapBase);
  SetAllPalettesBlack();
  RequestPaletteUpload();
  RequestBgMapUpload(0x3);
  ShowOnlyLayers(kDisplayBg0);
  StateOf(proc)->stepCounter = 0;
}

uint16_t* SkipFadePaletteCopy() { return ConsoleAddress<uint16_t>(kSkipFadePaletteCopy); }

void StartBootScreensFadeOut(Proc* proc) {
  CopyData(gPaletteBuffer, SkipFadePaletteCopy(), sizeof gPaletteBuffer);
  StateOf(proc)->fadeOutCounter = kBootSkipFadeSteps;
}

void StepBootScreensFadeOut(Proc* proc) {
  const int k = --StateOf(proc)->fadeOutCounter;
  if (k > 0) {
    const uint16_t* saved = SkipFadePaletteCopy();
    for (int i = 0; i < kPaletteBufferColors; ++i)
      gPaletteBuffer[i] = ScaleColor(saved[i], k, kBootSkipFadeSteps);
  } else {
    SetAllPalettesBlack();
    ProcStopRoutine(proc);
  }
  RequestPaletteUpload();
}

}  // namespace

const ProcCommand kBootScreensScript[] = {
    ProcCmdYield(),
    ProcCmdCall(ResetBootScreenMode),
    ProcCmdCall(ShowLocalizedBootScreen),
    ProcCmdSetRoutine(FadeInBootScreen),
    ProcCmdSetRoutine(WaitBootScreenOrSkip),
    ProcCmdSetRoutine(BlinkBootPrompt),
    ProcCmdSetRoutine(FadeOutBootPrompt),
    ProcCmdSetRoutine(WaitBootScreenOrSkip),

    ProcCmdLabel(kBootLabelLogoScreen),
    ProcCmdCall(ShowBootLogoScreen),
    ProcCmdCall(SetBootScreenModeLogo),
    ProcCmdSetRoutine(FadeInBootLogoFirst),
    ProcCmdSetRoutine(WaitBootScreenOrSkip),
    ProcCmdSetRoutine(FadeOutBootLogoFirst),
    ProcCmdSetRoutine(WaitBootScreenOrSkip),
    ProcCmdCall(EnableSoftResetStep),
    ProcCmdCall(SetBootScreenModeSkippable),
    ProcCmdSetRoutine(FadeInBootLogoSecond),
    ProcCmdSetRoutine(WaitBootScreenOrSkip),
    ProcCmdSetRoutine(FadeOutBootLogoSecond),
    ProcCmdSetRoutine(WaitBootScreenOrSkip),
    ProcCmdGoto(kBootLabelEnd),

    // A skip: the soft reset is enabled even when the skip came before the
    // second picture (after a soft reset).
    ProcCmdLabel(kBootLabelSkip),
    ProcCmdCall(EnableSoftResetStep),
    ProcCmdCall(StartBootScreensFadeOut),
    ProcCmdSetRoutine(StepBootScreensFadeOut),

    ProcCmdLabel(kBootLabelEnd),
    ProcCmdEnd(),
};
