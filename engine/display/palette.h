// The palette buffer (512 colours: palettes 0-15 backgrounds, 16-31 sprites)
// that the vertical-blank routine copies to palette RAM on request, and the
// four kinds of palette fade: per palette, per bank with signed steps, by
// channel levels, and by the display's brightness effect.
#pragma once

#include <cstdint>

struct Proc;

constexpr int kPaletteBufferColors = 512;
constexpr int kPaletteCount = 32;
constexpr int kFirstSpritePalette = 16;  // sprite palettes follow the 16 background ones
constexpr int kColorsPerPalette = 16;
constexpr int kPaletteBytes = kColorsPerPalette * 2;
constexpr uint8_t kPaletteFadeTag = 10;

extern uint16_t gPaletteBuffer[kPaletteBufferColors];

// Work entry of one palette's fade.
struct PaletteFadeEntry {
  uint16_t captured[kColorsPerPalette];  // the start colours; also the channel-level fade's source
  const uint16_t* target;
  uint16_t* destination;
  uint16_t step;
  uint16_t duration;
  uint16_t stopStep;
};
extern PaletteFadeEntry gPaletteFadeEntries[kPaletteCount];

using PaletteFadeCallback = void (*)();

// Palette buffer.
void LoadPaletteData(const void* source, int byteOffset, int size);  // copies and requests the upload
void LoadPaletteScaled(const uint16_t* source, int byteOffset, int count,
                       int factor);  // channels x factor / 64
void SetPaletteBlack(int palette);
void SetPaletteWhite(int palette);
void SetAllPalettesBlack();
void SetAllPalettesBlackAlt();

// Per-palette fades over a number of frames.
void StartPaletteFadeToBlack(int palette, int duration, Proc* parent);
void StartPaletteFadeToWhite(int palette, int duration, Proc* parent);
PaletteFadeEntry* StartPaletteFade(const uint16_t* target, int palette, int duration, Proc* parent);
void SetPaletteFadeStopStep(PaletteFadeEntry* entry, int step);
void EndAllPaletteFades();
void StepPaletteFadeEntry(Proc* proc);  // the per-palette fade's routine

// Channel levels: 256 unchanged, 0 black, 512 white.
void SnapshotPalettesForFade();  // all 32 palettes; levels 256
void SnapshotPaletteForFade(int palette);
void ApplyPaletteFade(int red, int green, int blue, uint32_t paletteMask);
void StartPaletteChannelFade(int redStart, int greenStart, int blueStart, int redEnd, int greenEnd,
                             int blueEnd, uint32_t paletteMask, int speed, Proc* parent);
bool IsChannelFadeRunning();
int GetFadeChannelLevelA();  // red
int GetFadeChannelLevelB();  // green
int GetFadeChannelLevelC();  // blue

// Palette-bank fades: signed steps per palette over a working copy of the colours.
void ClearPaletteFadeSteps();
void SetPaletteFadeSteps(int firstPalette, int count, int value);
void BeginPaletteBankFade(int step);  // from the current colours
void BeginPaletteBankFadeAlt(int step);
void BeginPaletteBankFadeFromBlack(int step);
void BeginPaletteBankFadeFromWhite(int step);
void LoadPaletteFadeColors(const uint16_t* source, int firstPalette, int count, int32_t value);
void CapturePaletteFadeColors(int firstPalette, int count, int base, int step);
void StepPaletteBankFades();
void ExcludePaletteBanksFromFade(int firstPalette, int count);
void ExcludeSpritePalettesFromFade();
void ClearPaletteBankFadeCallback();
void EndPaletteBankFades();
void ClearScreenFade();     // end callback of fades to black: only a black backdrop shows
void HoldWhiteWithBlend();  // end callback: everything brightened to white

// A bank fade process is live and steps the palette (0-31); a palette it
// leaves out keeps its colours.
bool IsPaletteBankFading(int palette);
int RunningBankFadeSpeed();  // the progress per frame of the bank fade under way (512 ends it); 0: none

// Bank fade starters; parents are procs or ProcTree(n), blocking starters take a proc.
void StartBankFadeToBlackSpeed4(Proc* parent);
void StartBankFadeToBlackSpeed8(Proc* parent);
void StartBankFadeToBlackSpeed16(Proc* parent);
void StartBankFadeToBlackSpeed32(Proc* parent);
void StartBankFadeToBlackSpeed64(Proc* parent);
void StartBankFadeFromBlackSpeed8(Proc* parent);
void StartBankFadeFromBlackSpeed16(Proc* parent);
void StartBankFadeFromBlackSpeed32(Proc* parent);
void StartBankFadeFromBlackSpeed64(Proc* parent);
void StartChildBankFadeToBlackSpeed4(Proc* parent);
void StartChildBankFadeToBlackSpeed8(Proc* parent);
void StartChildBankFadeToBlackSpeed16(Proc* parent);
void StartChildBankFadeToBlackSpeed32(Proc* parent);
void StartChildBankFadeToBlackSpeed64(Proc* parent);
void StartChildBankFadeFromBlackSpeed4(Proc* parent);
void StartChildBankFadeFromBlackSpeed8(Proc* parent);
void StartChildBankFadeFromBlackSpeed16(Proc* parent);
void StartChildBankFadeFromBlackSpeed32(Proc* parent);
void StartChildBankFadeFromBlackSpeed64(Proc* parent);
void StartChildBankFadeFromBlackBgOnly(Proc* parent);
void StartChildBankFadeFromWhiteSpeed16(Proc* parent);
void StartChildBankFadeFromWhiteSpeed8(Proc* parent);
void StartBankFadeFromWhiteSpeed4(Proc* parent);
void StartBankFadeFromWhiteSpeed8(Proc* parent);
void StartChildBankFadeToWhiteSpeed16(Proc* parent);
void StartChildBankFadeToWhiteThenHold(Proc* parent);
void StartChildBankFadeToBlackFast(Proc* parent, PaletteFadeCallback endCallback);

// Screen blend fades through the brightness effect.
void StartFadeToBlackAtSpeed(int speed);  // tree 3
void StartFadeFromBlackAtSpeed(int speed);
void StartChildFadeToBlack(int speed, Proc* parent);
void StartChildFadeFromBlack(int speed, Proc* parent);
void StartChildFadeToWhite(int speed, Proc* parent);
void StartChildFadeFromWhite(int speed, Proc* parent);
void StartFadeToBlack();      // speed 16
void StartSlowFadeToBlack();  // speed 4
void StartFastFadeToBlack();  // speed 64
void StartFadeFromBlack();
void StartSlowFadeFromBlack();
void StartFastFadeFromBlack();
void StartChildFadeToBlackNormal(Proc* parent);
void StartChildSlowFadeToBlack(Proc* parent);
void StartChildFastFadeToBlack(Proc* parent);
void StartChildFadeFromBlackNormal(Proc* parent);
void StartChildSlowFadeFromBlack(Proc* parent);
void StartChildFastFadeFromBlack(Proc* parent);
void StartChildSlowFadeToWhite(Proc* parent);
void StartChildSlowFadeFromWhite(Proc* parent);
bool IsScreenFadeRunning();
int RunningScreenFadeSpeed();        // the level per frame of the blend fade under way (256 ends it); 0: none
void EndFadesFromBlack();            // every fade from black ends where it is
void WaitForScreenFade(Proc* proc);  // a routine: clears itself once no screen fade runs
