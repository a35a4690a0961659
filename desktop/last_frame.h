// The last presented console picture, kept for re-centring when the frame
// width changes and for quick-save thumbnails. Pixels are 32-bit, bytes R, G,
// B, A in memory; rows of the frame's width, 160 rows.
#pragma once

#include <cstdint>

constexpr int kFrameHeight = 160;
constexpr int kConsoleFrameWidth = 240;
constexpr int kMaxFrameWidth = 320;
constexpr uint32_t kOpaqueBlack = 0xFF000000;

void StoreLastFrame(const uint32_t* pixels, int width);
const uint32_t* LastFramePixels();
int LastFrameWidth();
// Re-centres the kept frame at a new width (240..320).
void RecenterLastFrame(int width);
// Column j of `to` shows column j - (toWidth - fromWidth) / 2 of `from`,
// opaque black where that column does not exist.
void RecenterFrame(const uint32_t* from, int fromWidth, uint32_t* to, int toWidth);
