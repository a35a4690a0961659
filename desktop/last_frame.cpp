/*
 * Keeps a copy of the last picture, packed at its own width: row r starts at r * width, so the
 * pixels mean nothing without the width stored beside them. Re-centring first copies the picture
 * aside, since old and new rows overlap in the one buffer.
 */
#include "desktop/last_frame.h"

#include <algorithm>
#include <cstring>

namespace {
uint32_t gLastFrame[kMaxFrameWidth * kFrameHeight];
int gLastFrameWidth = kConsoleFrameWidth;

int ClampWidth(int width) { return std::clamp(width, 1, kMaxFrameWidth); }
}  // namespace

void StoreLastFrame(const uint32_t* pixels, int width) {
  gLastFrameWidth = ClampWidth(width);
  std::memcpy(gLastFrame, pixels, sizeof(uint32_t) * gLastFrameWidth * kFrameHeight);
}

const uint32_t* LastFramePixels() { return gLastFrame; }
int LastFrameWidth() { return gLastFrameWidth; }

void RecenterLastFrame(int width) {
  static uint32_t old[kMaxFrameWidth * kFrameHeight];
  std::memcpy(old, gLastFrame, sizeof old);
  const int oldWidth = gLastFrameWidth;
  gLastFrameWidth = ClampWidth(width);
  RecenterFrame(old, oldWidth, gLastFrame, gLastFrameWidth);
}

// From 240 to 320 the shift is 40, so columns 0..39 and 280..319 turn black; from 320 to 240 it is
// -40 and 40 columns are lost on each side. `from` and `to` must not overlap.
void RecenterFrame(const uint32_t* from, int fromWidth, uint32_t* to, int toWidth) {
  // Kept: the shift truncates toward zero, as the picture always has.
  const int shift = (toWidth - fromWidth) / 2;
  for (int row = 0; row < kFrameHeight; ++row) {
    for (int j = 0; j < toWidth; ++j) {
      const int source = j - shift;
      to[row * toWidth + j] =
          (source >= 0 && source < fromWidth) ? from[row * fromWidth + source] : kOpaqueBlack;
    }
  }
}
