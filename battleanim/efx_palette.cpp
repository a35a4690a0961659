/*
 * Does colour arithmetic on 15-bit palettes, five bits each of red, green and blue, in banks of 16
 * colours. A colour is split into channels, changed in integer steps and packed again, either in
 * place over a range of banks or by way of byte arrays holding three channels per colour. A ramp
 * first gets its steps from ComputeColorSteps, then PackPaletteChannels turns a level into
 * colours. The flash functions derive gFlashPalette from gPaletteBuffer, and
 * WriteFlashPaletteToHardware then puts it into palette RAM.
 */
#include "battleanim/efx_palette.h"

#include "engine/core/curves.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "port/core/memory_map.h"
#include "rules/map_grids.h"

uint16_t gFlashPalette[kFlashPaletteColors];

namespace {

constexpr int kBankColors = 16;
constexpr int kFirstBattleBgBank = 6;
constexpr int kBattleBgBankCount = 10;

int Red(uint16_t color) { return color & 31; }
int Green(uint16_t color) { return color >> 5 & 31; }
int Blue(uint16_t color) { return color >> 10 & 31; }
// The masks wrap an out-of-range channel instead of clamping it: 32 would become 0. Callers have
// to keep channels within 0 to 31.
uint16_t Pack(int r, int g, int b) {
  return static_cast<uint16_t>((r & 31) | (g & 31) << 5 | (b & 31) << 10);
}

// Factor 32 takes the whole channel away and 0 leaves it alone. Channel 31 at factor 16 loses 496
// >> 5 = 15 and becomes 16.
int Darken(int channel, int factor) { return channel - ((channel * factor) >> 5); }
// Scales the distance left to 31, so the result cannot pass 31 for factors up to 32. Channel 10 at
// factor 16 gains 336 >> 5 = 10 and becomes 20.
int Lighten(int channel, int factor) { return channel + (((31 - channel) * factor) >> 5); }
int LevelFactor(int level) { return level * 32 / 16; }

template <typename Change>
void ForEachColor(uint16_t* colors, int firstBank, int bankCount, Change change) {
  for (int i = firstBank * kBankColors; i < (firstBank + bankCount) * kBankColors; ++i)
    colors[i] = change(colors[i]);
}

// The weights 3, 6 and 1 add up to 10, so the result stays within 0 to 31.
int Grey(uint16_t color) { return (3 * Red(color) + 6 * Green(color) + Blue(color)) / 10; }

}  // namespace

void FadePaletteToBlack(uint16_t* colors, int firstBank, int bankCount, int level) {
  const int f = LevelFactor(level);
  ForEachColor(colors, firstBank, bankCount,
               [f](uint16_t c) { return Pack(Darken(Red(c), f), Darken(Green(c), f), Darken(Blue(c), f)); });
}

void FadePaletteToWhite(uint16_t* colors, int firstBank, int bankCount, int level) {
  LightenPaletteBanks(colors, firstBank, bankCount, level, level, level);
}

void LightenPaletteBanks(uint16_t* colors, int firstBank, int bankCount, int red, int green, int blue) {
  const int fr = LevelFactor(red), fg = LevelFactor(green), fb = LevelFactor(blue);
  ForEachColor(colors, firstBank, bankCount, [=](uint16_t c) {
    return Pack(Lighten(Red(c), fr), Lighten(Green(c), fg), Lighten(Blue(c), fb));
  });
}

void GrayscalePaletteBanks(uint16_t* colors, int firstBank, int bankCount) {
  ForEachColor(colors, firstBank, bankCount, [](uint16_t c) {
    const int g = Grey(c);
    return Pack(g, g, g);
  });
}

void DarkenBattleBgPalettes(int level) {
  ApplyChapterMapPalette();
  FadePaletteToBlack(gPaletteBuffer, kFirstBattleBgBank, kBattleBgBankCount, level);
  RequestPaletteUpload();
}

void UnpackPaletteChannels(const uint16_t* colors, uint8_t* bytes, int count) {
  for (int i = 0; i < count; ++i) {
    bytes[3 * i] = static_cast<uint8_t>(Red(colors[i]));
    bytes[3 * i + 1] = static_cast<uint8_t>(Green(colors[i]));
    bytes[3 * i + 2] = static_cast<uint8_t>(Blue(colors[i]));
  }
}

void PaletteToGrayscale(const uint16_t* colors, uint8_t* bytes, int count) {
  for (int i = 0; i < count; ++i) {
    const uint8_t g = static_cast<uint8_t>(Grey(colors[i]));
    bytes[3 * i] = bytes[3 * i + 1] = bytes[3 * i + 2] = g;
  }
}

void ComputeColorSteps(const uint8_t* start, const uint8_t* target, int16_t* steps, int count,
                       int stepCount) {
  for (int i = 0; i < 3 * count; ++i) {
    // Steps are fixed point with 8 fraction bits. Going from 10 to 20 in 4 steps gives 2560 / 4 =
    // 640, and level 2 then adds 1280 >> 8 = 5. A stepCount of 0 counts as 1 to avoid dividing by
    // zero.
    steps[i] = static_cast<int16_t>(((target[i] - start[i]) << 8) / (stepCount == 0 ? 1 : stepCount));
  }
}

void PackPaletteChannels(uint16_t* out, const uint8_t* start, const uint8_t* target, const int16_t* steps,
                         int count, int level, int lastLevel) {
  for (int i = 0; i < count; ++i) {
    // The last level copies the target, because truncated steps can fall short: 0 to 10 in 3 steps
    // has a step of 853, and 3 * 853 >> 8 is 9.
    if (level == lastLevel) {
      out[i] = Pack(target[3 * i], target[3 * i + 1], target[3 * i + 2]);
      continue;
    }
    int channel[3];
    for (int k = 0; k < 3; ++k) channel[k] = start[3 * i + k] + ((level * steps[3 * i + k]) >> 8);
    out[i] = Pack(channel[0], channel[1], channel[2]);
  }
}

bool BlendPaletteColors(const uint16_t* from, const uint16_t* to, uint16_t* out, int count, int step,
                        int total) {
  for (int i = 0; i < count; ++i) {
    out[i] = Pack(Interpolate(kCurveLinear, Red(from[i]), Red(to[i]), step, total),
                  Interpolate(kCurveLinear, Green(from[i]), Green(to[i]), step, total),
                  Interpolate(kCurveLinear, Blue(from[i]), Blue(to[i]), step, total));
  }
  // Tells the caller that this step was the final one.
  return step == total;
}

void WriteFlashPaletteToHardware(uint32_t keptBanks) {
  uint16_t* hardware = ConsoleAddress<uint16_t>(kPaletteBase);
  for (int bank = 0; bank < kPaletteCount; ++bank) {
    const uint16_t* source = (keptBanks >> bank & 1) ? gPaletteBuffer : gFlashPalette;
    for (int i = bank * kBankColors; i < (bank + 1) * kBankColors; ++i) hardware[i] = source[i];
  }
  CancelPaletteUpload();
}

void WhitenFlashPaletteFromBuffer(int level) {
  // Starting from a fresh copy keeps levels from adding up between calls and leaves gPaletteBuffer
  // itself unfaded.
  for (int i = 0; i < kFlashPaletteColors; ++i) gFlashPalette[i] = gPaletteBuffer[i];
  FadePaletteToWhite(gFlashPalette, 0, kPaletteCount, level);
}

void DarkenFlashPaletteFromBuffer(int level) {
  for (int i = 0; i < kFlashPaletteColors; ++i) gFlashPalette[i] = gPaletteBuffer[i];
  FadePaletteToBlack(gFlashPalette, 0, kPaletteCount, level);
}
