/*
 * Mixes 15-bit colours channel by channel in integers; both functions unpack through Channel,
 * divide with truncation and repack, which leaves bit 15 clear.
 */
#include "flow/palette_blend.h"

namespace {

constexpr int kChannelBits = 5;
constexpr int kChannelMask = 0x1F;
constexpr int kChannelCount = 3;
constexpr int kFullWeight = 16;
constexpr int kBlendedColors = 16;

int Channel(uint16_t color, int channel) { return color >> (kChannelBits * channel) & kChannelMask; }

}  // namespace

void BlendPaletteTowardColor(uint16_t* colors, uint16_t target, int weight) {
  for (int i = 0; i < kBlendedColors; ++i) {
    int blended = 0;
    for (int c = 0; c < kChannelCount; ++c) {
      // Channel 31 toward 0 at weight 4 gives 31 x 12 / 16 = 23.
      const int mixed =
          (Channel(colors[i], c) * (kFullWeight - weight) + Channel(target, c) * weight) / kFullWeight;
      blended |= (mixed & kChannelMask) << (kChannelBits * c);
    }
    colors[i] = static_cast<uint16_t>(blended);
  }
}

uint16_t ScaleColor(uint16_t color, int numerator, int denominator) {
  int scaled = 0;
  // The denominator must not be 0; a numerator up to it keeps channels within 31.
  for (int c = 0; c < kChannelCount; ++c)
    scaled |= (Channel(color, c) * numerator / denominator & kChannelMask) << (kChannelBits * c);
  return static_cast<uint16_t>(scaled);
}
