/*
 * Holds the screen's colours in gPaletteBuffer and fades them in four ways, driven by processes
 * that the Start functions spawn. Per-palette and channel-level fades recompute each colour from
 * the captured array in gPaletteFadeEntries, so rounding errors do not build up, and they share
 * that array. Bank fades instead move a working copy, gPaletteFadeWork, by a signed step per
 * palette and write the clamped result to the buffer. Blend fades leave the palettes alone and
 * change the brightness in the display register shadow. A channel-level fade needs a snapshot
 * first, and a bank fade from black or white needs the final colours already in the buffer.
 */
#include "engine/display/palette.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/core/curves.h"
#include "engine/core/proc.h"
#include "engine/display/shadows.h"
#include "engine/graphics/copy.h"
#include "port/core/firmware.h"
#include "port/core/log.h"

uint16_t gPaletteBuffer[kPaletteBufferColors];
PaletteFadeEntry gPaletteFadeEntries[kPaletteCount];

namespace {

constexpr int kChannels = 3;
constexpr uint16_t kChannelMasks[kChannels] = {0x001F, 0x03E0, 0x7C00};  // red, green, blue in place
constexpr int kChannelShifts[kChannels] = {0, 5, 10};
constexpr int kLevelUnchanged = 256;

constexpr uint16_t kBlackPalette[kColorsPerPalette] = {};
constexpr uint16_t kWhitePalette[kColorsPerPalette] = {0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF,
                                                       0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF,
                                                       0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF};

// Mended: on the console the three levels shared their storage with the
// duration fields of the fade entries of palettes 0-2, so a channel-level
// fade and a per-palette fade of those palettes disturbed each other.
uint16_t gFadeChannelLevels[kChannels];

// Bank fades: a signed step per palette and a working copy of every colour,
// each channel held 32 above the value it shows.
struct FadeWorkColor {
  uint8_t channel[kChannels];
};
// Zero leaves a palette out of the bank fade. The values stay set after a fade ends, so a nonzero
// step alone does not mean that a fade is running.
int8_t gPaletteFadeSteps[kPaletteCount];
FadeWorkColor gPaletteFadeWork[kPaletteBufferColors];
constexpr int kWorkShown = 32;  // a working value shows as value - 32, clamped to 0..31
// Starting 32 away from kWorkShown makes 32 unit steps land on the real colour. A channel of 20
// starts at 20 from black and rises to 52, shown as 20; from white it starts at 84 and falls to
// the same 52.
constexpr int kWorkFromBlack = 0;
constexpr int kWorkFromWhite = 64;

uint16_t* PaletteAt(int palette) { return gPaletteBuffer + palette * kColorsPerPalette; }

int ChannelOf(uint16_t color, int channel) { return (color >> kChannelShifts[channel]) & 0x1F; }

// Each channel is cut to 5 bits, so a value above 31 wraps within its own channel and cannot spill
// into the next one.
uint16_t ColorOf(const int (&channels)[kChannels]) {
  return static_cast<uint16_t>((channels[0] & 0x1F) | (channels[1] & 0x1F) << 5 | (channels[2] & 0x1F) << 10);
}

// Palettes first..first+count-1 that exist.
template <typename Visit>
void ForPalettes(int first, int count, Visit visit) {
  // Both ends are clipped to the table: first 30 with count 4 visits only 30 and 31, and first -2
  // with count 4 visits only 0 and 1.
  for (int palette = std::max(first, 0); palette < std::min(first + count, kPaletteCount); ++palette) {
    visit(palette);
  }
}

// ---- Per-palette fades ----

struct PaletteFadeProc {
  PaletteFadeEntry* entry;
};

constexpr ProcCommand kPaletteFadeScript[] = {
    ProcCmdSetTag(kPaletteFadeTag),
    ProcCmdSetRoutine(StepPaletteFadeEntry),
    ProcCmdEnd(),
};

// ---- Channel-level fades ----

struct ChannelFadeProc {
  int32_t start[kChannels];
  int32_t end[kChannels];
  // Runs from 0 to 256 and is the weight of the end levels against the start levels.
  int32_t progress;
  int32_t speed;
  uint32_t paletteMask;
};

void ResetChannelFadeProgress(Proc* proc) { ProcUserArea<ChannelFadeProc>(proc)->progress = 0; }

// Blends linearly between the start and end levels, then lets ApplyPaletteFade recolour the
// palettes from their snapshot. From level 256 to 0 at speed 16, the first call gives 256 * 240 /
// 256 = 240 and the 16th gives 0. The speed must be positive, or progress never reaches 256.
void StepChannelFade(Proc* proc) {
  ChannelFadeProc* fade = ProcUserArea<ChannelFadeProc>(proc);
  // Mended: a speed that does not divide 256 ran past the end level and
  // never ended; the progress now stops at 256.
  fade->progress = std::min(fade->progress + fade->speed, 256);
  int levels[kChannels];
  for (int c = 0; c < kChannels; ++c) {
    levels[c] = (fade->start[c] * (256 - fade->progress) + fade->end[c] * fade->progress) / 256;
  }
  ApplyPaletteFade(levels[0], levels[1], levels[2], fade->paletteMask);
  if (fade->progress == 256) ProcStopRoutine(proc);
}

constexpr ProcCommand kChannelFadeScript[] = {
    ProcCmdYield(),
    ProcCmdCall(ResetChannelFadeProgress),
    ProcCmdSetRoutine(StepChannelFade),
    ProcCmdEnd(),
};

// ---- Palette-bank fades ----

struct BankFadeProc {
  // Collects speed between bank steps; 16 units pay for one step.
  int32_t accumulator;
  int32_t progress;
  int32_t speed;
  PaletteFadeCallback endCallback;
};

// Leaves speed unset, because StartBankFade fills it in. It also clears endCallback, so it has to
// run before StartBankFade stores the caller's callback.
void InitPaletteBankFadeProc(Proc* proc) {
  BankFadeProc* fade = ProcUserArea<BankFadeProc>(proc);
  fade->accumulator = 0;
  fade->progress = 0;
  fade->endCallback = nullptr;
}

// One call: at most one bank step, the very first call always stepping. After
// 512 units of progress the end callback runs and the routine clears itself.
void AdvancePaletteBankFade(Proc* proc) {
  BankFadeProc* fade = ProcUserArea<BankFadeProc>(proc);
  // Zero here marks the first call, which steps even when the accumulator has not yet reached 16.
  const int32_t before = fade->progress;
  fade->accumulator += fade->speed;
  fade->progress += fade->speed;
  // Only one step is paid for per call, however large the speed. At speed 64 the accumulator keeps
  // growing and every call steps once, so faster fades need a larger colour step instead.
  if (fade->accumulator > 15) {
    fade->accumulator -= 16;
  } else if (before != 0) {
    return;
  }
  StepPaletteBankFades();
  // Colour 0 of palette 0 is the backdrop. It is forced to black after every step, so it stays
  // black even while the other colours fade to or from white.
  gPaletteBuffer[0] = 0;
  RequestPaletteUpload();
  // Reached only on calls that stepped, so the fade always finishes right after a fresh set of
  // colours. At speed 4 that is the 128th call, when the accumulator is back at 16.
  if (fade->progress < 512) return;
  if (fade->endCallback) fade->endCallback();
  ProcStopRoutine(proc);
}

// The script calls this one once and then installs the B routine for the remaining calls. Both
// advance the same state, so this call is the one that always steps.
void StepPaletteBankFadeProc(Proc* proc) { AdvancePaletteBankFade(proc); }
void StepPaletteBankFadeProcB(Proc* proc) { AdvancePaletteBankFade(proc); }

constexpr ProcCommand kPaletteBankFadeScript[] = {
    ProcCmdSetTag(kPaletteFadeTag),       ProcCmdCall(InitPaletteBankFadeProc),        ProcCmdYield(),
    ProcCmdCall(StepPaletteBankFadeProc), ProcCmdSetRoutine(StepPaletteBankFadeProcB), ProcCmdEnd(),
};

using BankFadeBegin = void (*)(int step);

// Speed and step must be chosen together so that the steps add up to 32, the distance between the
// working bases. Speed 16 gives 512 / 16 = 32 calls of step 1; speed 64 gives 8 calls of step 4.
// Below speed 16 the step stays at 1 and the calls between steps are skipped.
void StartBankFade(Proc* parent, bool blocking, int speed, BankFadeBegin begin, int step,
                   PaletteFadeCallback endCallback) {
  Proc* proc = blocking ? ProcSpawnBlocking(kPaletteBankFadeScript, parent)
                        : ProcSpawn(kPaletteBankFadeScript, parent);
  if (proc != nullptr) {
    BankFadeProc* fade = ProcUserArea<BankFadeProc>(proc);
    fade->speed = speed;
    fade->endCallback = endCallback;
  }
  // Runs even if no process was spawned; the working colours are then prepared, but the buffer
  // keeps its present colours.
  begin(step);
}

void SetWorkColors(int firstColor, const uint16_t* colors, int count, int base) {
  for (int i = 0; i < count; ++i) {
    FadeWorkColor& work = gPaletteFadeWork[firstColor + i];
    for (int c = 0; c < kChannels; ++c)
      work.channel[c] = static_cast<uint8_t>(ChannelOf(colors[i], c) + base);
  }
}

// Overwrites the steps of all 32 palettes and takes the working colours from the buffer as it is
// now. Palettes can therefore be left out only after the fade has been started.
void BeginAllBanks(int step, int base) {
  std::fill(std::begin(gPaletteFadeSteps), std::end(gPaletteFadeSteps), static_cast<int8_t>(step));
  SetWorkColors(0, gPaletteBuffer, kPaletteBufferColors, base);
}

// ---- Screen blend fades ----

struct BlendFadeProc {
  int16_t speed;
  int16_t level;  // 0..256, shown as brightness 0..16
};

// Without these bits the regions governed by the hardware windows would ignore the brightness
// effect and stay unfaded.
constexpr uint16_t kWindowEffectBits = 0x2020;  // the colour-effect bit of both layer bytes

void InitBlendFade(Proc* proc, bool fromFaded, bool white) {
  DisplayRegisterShadow& shadow = gDisplayRegisterShadow;
  shadow.windowIn |= kWindowEffectBits;
  shadow.windowOut |= kWindowEffectBits;
  // A fade that starts faded begins at full effect at once, so the picture is hidden before the
  // first step.
  const int brightness = fromFaded ? 16 : 0;
  SetBlendEffect(white ? kBlendBrighten : kBlendDarken, 0, 0, brightness);
  SetBlendFirstTargets(1, 1, 1, 1, 1);
  SetBlendBackdropFirst(1);
  if (fromFaded) SetBlendSecondTargets(1, 1, 1, 1, 1);
  BlendFadeProc* fade = ProcUserArea<BlendFadeProc>(proc);
  // A default that StartBlendFade replaces with the requested speed once the process exists.
  fade->speed = 16;
  fade->level = static_cast<int16_t>(fromFaded ? 256 : 0);
}

void InitBlendFadeToBlack(Proc* proc) { InitBlendFade(proc, false, false); }
void InitBlendFadeFromBlack(Proc* proc) { InitBlendFade(proc, true, false); }
void InitBlendFadeToWhite(Proc* proc) { InitBlendFade(proc, false, true); }
void InitBlendFadeFromWhite(Proc* proc) { InitBlendFade(proc, true, true); }

// Tests for the end before stepping, so the process lives one call longer than the change itself.
// At speed 16 the brightness gains 1 per call, reaches 16 on the 16th call, and the 17th ends the
// process. At speed 4 it changes only on every fourth call.
void StepBlendFadeUp(Proc* proc) {
  if (gDisplayRegisterShadow.blendBrightness == 16) {
    ProcTerminate(proc);
    return;
  }
  BlendFadeProc* fade = ProcUserArea<BlendFadeProc>(proc);
  fade->level = static_cast<int16_t>(std::min(fade->level + fade->speed, 256));
  gDisplayRegisterShadow.blendBrightness = static_cast<uint8_t>(fade->level / 16);
}

// The end test looks at the shown brightness, not at level, so the fade may end before level is 0.
// At speed 4 the 61st call leaves level 12, which shows as 0, and the next call ends the process.
void StepBlendFadeDown(Proc* proc) {
  if (gDisplayRegisterShadow.blendBrightness == 0) {
    ProcTerminate(proc);
    return;
  }
  BlendFadeProc* fade = ProcUserArea<BlendFadeProc>(proc);
  fade->level = static_cast<int16_t>(std::max(fade->level - fade->speed, 0));
  gDisplayRegisterShadow.blendBrightness = static_cast<uint8_t>(fade->level / 16);
}

constexpr ProcCommand kFadeToBlackScript[] = {
    ProcCmdCall(InitBlendFadeToBlack),
    ProcCmdYield(),
    ProcCmdSetRoutine(StepBlendFadeUp),
    ProcCmdHalt(),
    ProcCmdEnd(),
};
constexpr ProcCommand kFadeFromBlackScript[] = {
    ProcCmdCall(InitBlendFadeFromBlack),
    ProcCmdYield(),
    ProcCmdSetRoutine(StepBlendFadeDown),
    ProcCmdHalt(),
    ProcCmdEnd(),
};
constexpr ProcCommand kFadeToWhiteScript[] = {
    ProcCmdCall(InitBlendFadeToWhite),
    ProcCmdYield(),
    ProcCmdSetRoutine(StepBlendFadeUp),
    ProcCmdHalt(),
    ProcCmdEnd(),
};
constexpr ProcCommand kFadeFromWhiteScript[] = {
    ProcCmdCall(InitBlendFadeFromWhite),
    ProcCmdYield(),
    ProcCmdSetRoutine(StepBlendFadeDown),
    ProcCmdHalt(),
    ProcCmdEnd(),
};

// The speed is stored after the spawn because the init routine sets its own value of 16; run in
// the other order, the request would be lost. It must be positive for the fade to finish. When no
// process is spawned, nothing is stored.
void StartBlendFade(const ProcCommand* script, int speed, Proc* parent, bool blocking) {
  Proc* proc = blocking ? ProcSpawnBlocking(script, parent) : ProcSpawn(script, parent);
  if (proc != nullptr) ProcUserArea<BlendFadeProc>(proc)->speed = static_cast<int16_t>(speed);
}

}  // namespace

// ---- Palette buffer ----

void LoadPaletteData(const void* source, int byteOffset, int size) {
  // An odd offset is rounded down to the start of its colour, since the buffer is addressed in
  // 16-bit units below.
  const int start = byteOffset & ~1;
  if (start < 0 || size < 0) return;
  // Copies never leave the buffer: a size past its end is cut there.
  const int room = static_cast<int>(sizeof gPaletteBuffer) - start;
  // With 1024 bytes in the buffer, 64 bytes at offset 992 are cut to 32. An offset at or past the
  // end leaves no room, and the function returns without requesting an upload.
  if (size > room) {
    LogWarning("LoadPaletteData: %d bytes at offset %d pass the palette buffer", size, start);
    size = std::max(room, 0);
    if (size == 0) return;
  }
  CopyData(source, gPaletteBuffer + start / 2, size);
  RequestPaletteUpload();
}

// Scales each channel on its own and rounds down: factor 64 keeps the colour, and factor 32 turns
// 31 into 15. The byte offset is halved to index colours, and colours past the end of the buffer
// are dropped without a log message.
void LoadPaletteScaled(const uint16_t* source, int byteOffset, int count, int factor) {
  uint16_t* destination = gPaletteBuffer + byteOffset / 2;
  const int room = kPaletteBufferColors - byteOffset / 2;
  for (int i = 0; i < std::min(count, room); ++i) {
    int channels[kChannels];
    // Factors above 64 wrap within each channel.
    for (int c = 0; c < kChannels; ++c) channels[c] = ChannelOf(source[i], c) * factor / 64;
    destination[i] = ColorOf(channels);
  }
  RequestPaletteUpload();
}

// Changes only the buffer. Unlike the loaders above, neither this nor the white variant requests
// an upload, so the caller has to.
void SetPaletteBlack(int palette) { std::memcpy(PaletteAt(palette), kBlackPalette, sizeof kBlackPalette); }
void SetPaletteWhite(int palette) { std::memcpy(PaletteAt(palette), kWhitePalette, sizeof kWhitePalette); }

void SetAllPalettesBlack() {
  for (int palette = 0; palette < kPaletteCount; ++palette) SetPaletteBlack(palette);
}
void SetAllPalettesBlackAlt() { SetAllPalettesBlack(); }

// ---- Per-palette fades ----

PaletteFadeEntry* StartPaletteFade(const uint16_t* target, int palette, int duration, Proc* parent) {
  Proc* proc = ProcSpawn(kPaletteFadeScript, parent);
  // There is one entry per palette, and its captured colours also serve the channel-level fade.
  // Starting a fade here therefore replaces that palette's snapshot.
  PaletteFadeEntry& entry = gPaletteFadeEntries[palette];
  std::memcpy(entry.captured, PaletteAt(palette), sizeof entry.captured);
  // Only the pointer is kept and it is read again on every step, so the target colours must stay
  // valid until the fade ends.
  entry.target = target;
  entry.destination = PaletteAt(palette);
  entry.step = 0;
  entry.duration = static_cast<uint16_t>(duration);
  // One past the last step, so by default the fade runs to its full duration.
  // SetPaletteFadeStopStep can lower it to leave the palette part of the way to its target.
  entry.stopStep = static_cast<uint16_t>(duration + 1);
  ProcUserArea<PaletteFadeProc>(proc)->entry = &entry;
  return &entry;
}

void StartPaletteFadeToBlack(int palette, int duration, Proc* parent) {
  StartPaletteFade(kBlackPalette, palette, duration, parent);
}

void StartPaletteFadeToWhite(int palette, int duration, Proc* parent) {
  StartPaletteFade(kWhitePalette, palette, duration, parent);
}

void SetPaletteFadeStopStep(PaletteFadeEntry* entry, int step) {
  entry->stopStep = static_cast<uint16_t>(step);
}

void EndAllPaletteFades() { ProcTerminateAllByScript(kPaletteFadeScript); }

// Draws steps 0 to duration inclusive: step 0 repeats the captured colours and the last step gives
// the target exactly. The process ends on the call after that. With stopStep n, the last step
// drawn is n - 1.
void StepPaletteFadeEntry(Proc* proc) {
  PaletteFadeEntry* entry = ProcUserArea<PaletteFadeProc>(proc)->entry;
  if (entry->step == entry->stopStep || entry->step > entry->duration) {
    ProcTerminate(proc);
    return;
  }
  for (int i = 0; i < kColorsPerPalette; ++i) {
    uint16_t color = 0;
    // Each channel on its own bits in place, so green and blue truncate
    // differently from red.
    for (uint16_t mask : kChannelMasks) {
      // For a channel going from 31 to 0 at step 1 of 4, red gives 31 - 7 = 24, while green gives
      // 992 - 248 = 744, which the mask cuts to 736, or 23.
      const int32_t start = entry->captured[i] & mask;
      const int32_t end = entry->target[i] & mask;
      // A duration of 0 jumps straight to the target on the first call and avoids dividing by
      // zero.
      const int32_t value =
          entry->duration == 0 ? end : start + WrapMul(end - start, entry->step) / entry->duration;
      color = static_cast<uint16_t>(color | (value & mask));
    }
    entry->destination[i] = color;
  }
  RequestPaletteUpload();
  ++entry->step;
}

// ---- Channel-level fades ----

void SnapshotPaletteForFade(int palette) {
  std::memcpy(gPaletteFadeEntries[palette].captured, PaletteAt(palette), sizeof(PaletteFadeEntry::captured));
}

void SnapshotPalettesForFade() {
  for (int palette = 0; palette < kPaletteCount; ++palette) SnapshotPaletteForFade(palette);
  std::fill(std::begin(gFadeChannelLevels), std::end(gFadeChannelLevels), kLevelUnchanged);
}

// Always starts from the snapshot, so repeated calls do not add up and level 256 restores the
// captured colours. Levels are expected to be 0 to 512; above that a channel passes 31 and wraps.
// The levels are recorded for the getters even if the mask selects no palette.
void ApplyPaletteFade(int red, int green, int blue, uint32_t paletteMask) {
  const int levels[kChannels] = {red, green, blue};
  for (int c = 0; c < kChannels; ++c) gFadeChannelLevels[c] = static_cast<uint16_t>(levels[c]);
  for (int palette = 0; palette < kPaletteCount; ++palette) {
    // Bit n of the mask selects palette n, so the low 16 bits are backgrounds and the high 16 are
    // sprites.
    if (!(paletteMask >> palette & 1)) continue;
    const uint16_t* captured = gPaletteFadeEntries[palette].captured;
    uint16_t* destination = PaletteAt(palette);
    for (int i = 0; i < kColorsPerPalette; ++i) {
      int channels[kChannels];
      for (int c = 0; c < kChannels; ++c) {
        const int value = ChannelOf(captured[i], c);
        const int level = levels[c];
        // Up to 256 the channel is scaled towards 0, above it the gap to 31 is closed. For a
        // channel of 20, level 128 gives 10 and level 384 gives 20 + 11 * 128 / 256 = 25.
        channels[c] =
            level <= kLevelUnchanged ? value * level / 256 : value + (31 - value) * (level - 256) / 256;
      }
      destination[i] = ColorOf(channels);
    }
  }
  RequestPaletteUpload();
}

// Does not capture any colours itself: the palettes in the mask must have been snapshotted before
// the first step, or older captured colours are shown.
void StartPaletteChannelFade(int redStart, int greenStart, int blueStart, int redEnd, int greenEnd,
                             int blueEnd, uint32_t paletteMask, int speed, Proc* parent) {
  Proc* proc = ProcSpawn(kChannelFadeScript, parent);
  ChannelFadeProc* fade = ProcUserArea<ChannelFadeProc>(proc);
  fade->start[0] = redStart;
  fade->start[1] = greenStart;
  fade->start[2] = blueStart;
  fade->end[0] = redEnd;
  fade->end[1] = greenEnd;
  fade->end[2] = blueEnd;
  fade->paletteMask = paletteMask;
  fade->speed = speed;
  fade->progress = 0;
}

bool IsChannelFadeRunning() { return ProcFindByScript(kChannelFadeScript) != nullptr; }
int GetFadeChannelLevelA() { return gFadeChannelLevels[0]; }
int GetFadeChannelLevelB() { return gFadeChannelLevels[1]; }
int GetFadeChannelLevelC() { return gFadeChannelLevels[2]; }

// ---- Palette-bank fades ----

void ClearPaletteFadeSteps() { std::fill(std::begin(gPaletteFadeSteps), std::end(gPaletteFadeSteps), 0); }

void SetPaletteFadeSteps(int firstPalette, int count, int value) {
  ForPalettes(firstPalette, count,
              [&](int palette) { gPaletteFadeSteps[palette] = static_cast<int8_t>(value); });
}

void BeginPaletteBankFade(int step) { BeginAllBanks(step, kWorkShown); }
void BeginPaletteBankFadeAlt(int step) { BeginAllBanks(step, kWorkShown); }
void BeginPaletteBankFadeFromBlack(int step) { BeginAllBanks(step, kWorkFromBlack); }
void BeginPaletteBankFadeFromWhite(int step) { BeginAllBanks(step, kWorkFromWhite); }

// The sign picks the direction: a negative value starts at the source colours and steps down to
// black, a positive one starts at black and rises to them. The buffer itself does not change until
// the next bank step.
void LoadPaletteFadeColors(const uint16_t* source, int firstPalette, int count, int32_t value) {
  const int base = value < 0 ? kWorkShown : kWorkFromBlack;
  ForPalettes(firstPalette, count, [&](int palette) {
    gPaletteFadeSteps[palette] = static_cast<int8_t>(value & 0xFF);
    // Source data is counted from the requested first palette, not the clipped one. With
    // firstPalette -1, palette 0 still reads the second group of 16 colours.
    SetWorkColors(palette * kColorsPerPalette, source + (palette - firstPalette) * kColorsPerPalette,
                  kColorsPerPalette, base);
  });
}

// Lets some palettes fade differently from the rest. The base decides how the present colours
// first show: 32 as they are, 0 as black, 64 as white.
void CapturePaletteFadeColors(int firstPalette, int count, int base, int step) {
  ForPalettes(firstPalette, count, [&](int palette) {
    gPaletteFadeSteps[palette] = static_cast<int8_t>(step);
    SetWorkColors(palette * kColorsPerPalette, PaletteAt(palette), kColorsPerPalette, base);
  });
}

// Applies one step but does not request the upload; AdvancePaletteBankFade does that after
// resetting the backdrop.
void StepPaletteBankFades() {
  for (int palette = kPaletteCount - 1; palette >= 0; --palette) {
    const int8_t step = gPaletteFadeSteps[palette];
    // A skipped palette is not written at all, so colours that other code loads into it survive
    // the fade.
    if (step == 0) continue;
    for (int i = 0; i < kColorsPerPalette; ++i) {
      FadeWorkColor& work = gPaletteFadeWork[palette * kColorsPerPalette + i];
      int channels[kChannels];
      for (int c = 0; c < kChannels; ++c) {
        work.channel[c] = static_cast<uint8_t>(work.channel[c] + step);
        // The working value keeps moving while the shown one is held at 0 or 31, so channels start
        // to change at different times. From black in unit steps, a channel of 20 stays at 0 for
        // 12 steps, shows 1 on the 13th and 20 on the 32nd.
        channels[c] = std::clamp(work.channel[c] - kWorkShown, 0, 31);
      }
      PaletteAt(palette)[i] = ColorOf(channels);
    }
  }
}

// Call this after starting the fade, since starting one sets every step again. The end callback is
// dropped too: ClearScreenFade would otherwise black out the whole screen at the end, including
// the palettes kept out.
void ExcludePaletteBanksFromFade(int firstPalette, int count) {
  SetPaletteFadeSteps(firstPalette, count, 0);
  ClearPaletteBankFadeCallback();
}

void ExcludeSpritePalettesFromFade() { ExcludePaletteBanksFromFade(16, 16); }

void ClearPaletteBankFadeCallback() {
  if (Proc* proc = ProcFindByScript(kPaletteBankFadeScript))
    ProcUserArea<BankFadeProc>(proc)->endCallback = nullptr;
}

// The colours stay as the last step left them. The end callback is run only by
// AdvancePaletteBankFade, so stopping a fade here skips it.
void EndPaletteBankFades() { ProcTerminateAllByScript(kPaletteBankFadeScript); }

// Full darkening keeps the screen black whatever the palettes hold, so new colours can be loaded
// unseen. A later fade has to undo this, and the layers must be switched on again.
void ClearScreenFade() {
  SetBlendEffect(kBlendDarken, 0, 0, 16);
  SetBlendFirstTargets(1, 1, 1, 1, 1);
  SetBlendBackdropFirst(1);
  gPaletteBuffer[0] = 0;
  RequestPaletteUpload();
  // These bits enable the four background layers and the sprites, which leaves just the backdrop.
  gDisplayRegisterShadow.displayControl &= static_cast<uint16_t>(~0x1F00);
}

// The bank fade holds the backdrop at black even on the way to white; brightening it along with
// every layer makes the whole screen white.
void HoldWhiteWithBlend() {
  SetBlendEffect(kBlendBrighten, 0, 0, 16);
  SetBlendFirstTargets(1, 1, 1, 1, 1);
  SetBlendBackdropFirst(1);
}

// Both tests are needed, because the steps outlast the process and a live process may leave this
// palette out.
bool IsPaletteBankFading(int palette) {
  return palette >= 0 && palette < kPaletteCount && gPaletteFadeSteps[palette] != 0 &&
         ProcFindByScript(kPaletteBankFadeScript) != nullptr;
}

int RunningBankFadeSpeed() {
  Proc* proc = ProcFindByScript(kPaletteBankFadeScript);
  return proc ? ProcUserArea<BankFadeProc>(proc)->speed : 0;
}

void StartBankFadeToBlackSpeed4(Proc* p) {
  StartBankFade(p, false, 4, BeginPaletteBankFade, -1, ClearScreenFade);
}
void StartBankFadeToBlackSpeed8(Proc* p) {
  StartBankFade(p, false, 8, BeginPaletteBankFade, -1, ClearScreenFade);
}
void StartBankFadeToBlackSpeed16(Proc* p) {
  StartBankFade(p, false, 16, BeginPaletteBankFade, -1, ClearScreenFade);
}
// Speed 32 ends after 16 calls, so each must move the channels by 2 to cover the full 32.
void StartBankFadeToBlackSpeed32(Proc* p) {
  StartBankFade(p, false, 32, BeginPaletteBankFade, -2, ClearScreenFade);
}
void StartBankFadeToBlackSpeed64(Proc* p) {
  StartBankFade(p, false, 64, BeginPaletteBankFade, -4, ClearScreenFade);
}
// The buffer must already hold the colours to arrive at. No end callback is needed, because the
// fade finishes on those colours.
void StartBankFadeFromBlackSpeed8(Proc* p) {
  StartBankFade(p, false, 8, BeginPaletteBankFadeFromBlack, 1, nullptr);
}
void StartBankFadeFromBlackSpeed16(Proc* p) {
  StartBankFade(p, false, 16, BeginPaletteBankFadeFromBlack, 1, nullptr);
}
void StartBankFadeFromBlackSpeed32(Proc* p) {
  StartBankFade(p, false, 32, BeginPaletteBankFadeFromBlack, 2, nullptr);
}
void StartBankFadeFromBlackSpeed64(Proc* p) {
  StartBankFade(p, false, 64, BeginPaletteBankFadeFromBlack, 4, nullptr);
}
void StartChildBankFadeToBlackSpeed4(Proc* p) {
  StartBankFade(p, true, 4, BeginPaletteBankFade, -1, ClearScreenFade);
}
void StartChildBankFadeToBlackSpeed8(Proc* p) {
  StartBankFade(p, true, 8, BeginPaletteBankFade, -1, ClearScreenFade);
}
void StartChildBankFadeToBlackSpeed16(Proc* p) {
  StartBankFade(p, true, 16, BeginPaletteBankFade, -1, ClearScreenFade);
}
void StartChildBankFadeToBlackSpeed32(Proc* p) {
  StartBankFade(p, true, 32, BeginPaletteBankFade, -2, ClearScreenFade);
}
void StartChildBankFadeToBlackSpeed64(Proc* p) {
  StartBankFade(p, true, 64, BeginPaletteBankFade, -4, ClearScreenFade);
}
void StartChildBankFadeFromBlackSpeed4(Proc* p) {
  StartBankFade(p, true, 4, BeginPaletteBankFadeFromBlack, 1, nullptr);
}
void StartChildBankFadeFromBlackSpeed8(Proc* p) {
  StartBankFade(p, true, 8, BeginPaletteBankFadeFromBlack, 1, nullptr);
}
void StartChildBankFadeFromBlackSpeed16(Proc* p) {
  StartBankFade(p, true, 16, BeginPaletteBankFadeFromBlack, 1, nullptr);
}
void StartChildBankFadeFromBlackSpeed32(Proc* p) {
  StartBankFade(p, true, 32, BeginPaletteBankFadeFromBlack, 2, nullptr);
}
void StartChildBankFadeFromBlackSpeed64(Proc* p) {
  StartBankFade(p, true, 64, BeginPaletteBankFadeFromBlack, 4, nullptr);
}
void StartChildBankFadeFromBlackBgOnly(Proc* p) {
  StartBankFade(p, true, 8, BeginPaletteBankFadeFromBlack, 1, nullptr);
  // Has to follow the start, which gives all 32 palettes a step. The sprite palettes then keep
  // their buffer colours throughout.
  SetPaletteFadeSteps(16, 16, 0);
}
// Starts at base 64, where every channel shows 31, and steps down to the buffer's colours.
void StartChildBankFadeFromWhiteSpeed16(Proc* p) {
  StartBankFade(p, true, 16, BeginPaletteBankFadeFromWhite, -1, nullptr);
}
void StartChildBankFadeFromWhiteSpeed8(Proc* p) {
  StartBankFade(p, true, 8, BeginPaletteBankFadeFromWhite, -1, nullptr);
}
void StartBankFadeFromWhiteSpeed4(Proc* p) {
  StartBankFade(p, false, 4, BeginPaletteBankFadeFromWhite, -1, nullptr);
}
void StartBankFadeFromWhiteSpeed8(Proc* p) {
  StartBankFade(p, false, 8, BeginPaletteBankFadeFromWhite, -1, nullptr);
}
void StartChildBankFadeToWhiteSpeed16(Proc* p) {
  StartBankFade(p, true, 16, BeginPaletteBankFadeAlt, 1, nullptr);
}
void StartChildBankFadeToWhiteThenHold(Proc* p) {
  StartBankFade(p, true, 8, BeginPaletteBankFadeAlt, 1, HoldWhiteWithBlend);
}
// The caller's callback takes the place of ClearScreenFade, so the layers stay enabled unless it
// turns them off. It may be null.
void StartChildBankFadeToBlackFast(Proc* p, PaletteFadeCallback endCallback) {
  StartBankFade(p, true, 64, BeginPaletteBankFade, -4, endCallback);
}

// ---- Screen blend fades ----

void StartFadeToBlackAtSpeed(int speed) { StartBlendFade(kFadeToBlackScript, speed, ProcTree(3), false); }
void StartFadeFromBlackAtSpeed(int speed) { StartBlendFade(kFadeFromBlackScript, speed, ProcTree(3), false); }
void StartChildFadeToBlack(int speed, Proc* parent) {
  StartBlendFade(kFadeToBlackScript, speed, parent, true);
}
void StartChildFadeFromBlack(int speed, Proc* parent) {
  StartBlendFade(kFadeFromBlackScript, speed, parent, true);
}
void StartChildFadeToWhite(int speed, Proc* parent) {
  StartBlendFade(kFadeToWhiteScript, speed, parent, true);
}
void StartChildFadeFromWhite(int speed, Proc* parent) {
  StartBlendFade(kFadeFromWhiteScript, speed, parent, true);
}
void StartFadeToBlack() { StartFadeToBlackAtSpeed(16); }
void StartSlowFadeToBlack() { StartFadeToBlackAtSpeed(4); }
void StartFastFadeToBlack() { StartFadeToBlackAtSpeed(64); }
void StartFadeFromBlack() { StartFadeFromBlackAtSpeed(16); }
void StartSlowFadeFromBlack() { StartFadeFromBlackAtSpeed(4); }
void StartFastFadeFromBlack() { StartFadeFromBlackAtSpeed(64); }
void StartChildFadeToBlackNormal(Proc* parent) { StartChildFadeToBlack(16, parent); }
void StartChildSlowFadeToBlack(Proc* parent) { StartChildFadeToBlack(4, parent); }
void StartChildFastFadeToBlack(Proc* parent) { StartChildFadeToBlack(64, parent); }
void StartChildFadeFromBlackNormal(Proc* parent) { StartChildFadeFromBlack(16, parent); }
void StartChildSlowFadeFromBlack(Proc* parent) { StartChildFadeFromBlack(4, parent); }
void StartChildFastFadeFromBlack(Proc* parent) { StartChildFadeFromBlack(64, parent); }
void StartChildSlowFadeToWhite(Proc* parent) { StartChildFadeToWhite(4, parent); }
void StartChildSlowFadeFromWhite(Proc* parent) { StartChildFadeFromWhite(4, parent); }

void EndFadesFromBlack() { ProcTerminateAllByScript(kFadeFromBlackScript); }

// Looks only for the four blend fades; a running bank, channel-level or per-palette fade does not
// count.
bool IsScreenFadeRunning() {
  for (const ProcCommand* script :
       {kFadeToBlackScript, kFadeFromBlackScript, kFadeToWhiteScript, kFadeFromWhiteScript}) {
    if (ProcFindByScript(script) != nullptr) return true;
  }
  return false;
}

// If several blend fades run at once, the first match in the order of this list gives the speed.
int RunningScreenFadeSpeed() {
  for (const ProcCommand* script :
       {kFadeToBlackScript, kFadeFromBlackScript, kFadeToWhiteScript, kFadeFromWhiteScript}) {
    if (Proc* proc = ProcFindByScript(script)) return ProcUserArea<BlendFadeProc>(proc)->speed;
  }
  return 0;
}

// Checks on each call and holds no state, so with no blend fade running it stops on its first
// call.
void WaitForScreenFade(Proc* proc) {
  if (!IsScreenFadeRunning()) ProcStopRoutine(proc);
}
