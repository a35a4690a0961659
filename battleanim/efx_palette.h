// Palette helpers of the effects: fades of whole banks towards black or
// white, grey, the channel arrays colour ramps step through, and the
// 512-colour work buffer the screen flashes write into palette RAM.
#pragma once

#include <cstdint>

// Levels run from 0 (unchanged) to 16 (black or white).
constexpr int kEfxFadeFullLevel = 16;
void FadePaletteToBlack(uint16_t* colors, int firstBank, int bankCount, int level);
void FadePaletteToWhite(uint16_t* colors, int firstBank, int bankCount, int level);
void LightenPaletteBanks(uint16_t* colors, int firstBank, int bankCount, int red, int green, int blue);
void GrayscalePaletteBanks(uint16_t* colors, int firstBank, int bankCount);
void DarkenBattleBgPalettes(int level);

// Channel arrays: three bytes r, g, b per colour.
void UnpackPaletteChannels(const uint16_t* colors, uint8_t* bytes, int count);
void PaletteToGrayscale(const uint16_t* colors, uint8_t* bytes, int count);
void ComputeColorSteps(const uint8_t* start, const uint8_t* target, int16_t* steps, int count, int stepCount);
void PackPaletteChannels(uint16_t* out, const uint8_t* start, const uint8_t* target, const int16_t* steps,
                         int count, int level, int lastLevel);
bool BlendPaletteColors(const uint16_t* from, const uint16_t* to, uint16_t* out, int count, int step,
                        int total);

// The screen flashes' whole palette (BG banks, then sprite banks). A flash or
// fade writes it into palette RAM each vertical blank it runs; all of them
// share it, and the last writer of a frame wins.
constexpr int kFlashPaletteColors = 512;
extern uint16_t gFlashPalette[kFlashPaletteColors];
// Copies the flash palette into palette RAM, the banks set in keptBanks (bit
// n: palette bank n, 16-31 the sprite banks) from the palette buffer, and
// cancels the palette upload so the buffer does not overwrite it.
void WriteFlashPaletteToHardware(uint32_t keptBanks);
// The flash palette: the palette buffer's colours faded towards white or
// black by `level`.
void WhitenFlashPaletteFromBuffer(int level);
void DarkenFlashPaletteFromBuffer(int level);
