// The pointing hand: glides halfway towards a new position each frame it is
// drawn in a row, and wobbles sideways with the play clock.
#include <array>
#include <cstdint>

#include "engine/core/ram_layout.h"
#include "engine/display/sprite_layers.h"
#include "engine/ui/window.h"
#include "port/core/video_writes.h"

namespace {

struct PointingHandState {
  int16_t x;
  int16_t y;
  uint32_t drawnAtFrame;
};

PointingHandState gPointingHand;

constexpr int8_t kHandWobble[] = {
    0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 3, 3, 2, 2, 2, 1, 1, 1, 1,
};
static_assert(std::size(kHandWobble) == 32);

// One 16 x 16 sprite two pixels below the position, OBJ tile 0, palette 0.
constexpr uint16_t kHandSprite[] = {1, 2, 0x4000, 0};
constexpr uint16_t kMirroredHandSprite[] = {1, 2, 0x4000 | 0x1000, 0};

int HandTileOffset(int objVramOffset) { return objVramOffset / 32 % 4096; }

int Wobble(uint32_t frame) { return kHandWobble[frame % std::size(kHandWobble)]; }

// Glides halfway from where the hand was drawn the frame before; returns
// the frame.
uint32_t Glide(int* x, int* y) {
  const uint32_t now = PlayFrameCounter();
  if (gPointingHand.drawnAtFrame == now - 1) {
    *x = (*x + gPointingHand.x) >> 1;
    *y = (*y + gPointingHand.y) >> 1;
  }
  gPointingHand = {static_cast<int16_t>(*x), static_cast<int16_t>(*y), now};
  return now;
}

void DrawHand(int x, int y, int tileOffset) {
  KVD_SPRITE_DRAWER();
  const uint32_t now = Glide(&x, &y);
  QueueSprite(kPointingHandLayer, x + Wobble(now) - kPointingHandReach, y, kHandSprite, tileOffset);
}

}  // namespace

void DrawPointingHand(int x, int y) { DrawHand(x, y, 0); }

void DrawPointingHandAt(int x, int y, int objVramOffset) { DrawHand(x, y, HandTileOffset(objVramOffset)); }

void DrawWobblingHand(int x, int y) {
  KVD_SPRITE_DRAWER();
  QueueSprite(kPointingHandLayer, x + Wobble(PlayFrameCounter()) - kPointingHandReach, y, kHandSprite, 0);
}

void DrawLeftPointingHand(int x, int y) {
  KVD_SPRITE_DRAWER();
  const uint32_t now = Glide(&x, &y);
  QueueSprite(kPointingHandLayer, x - Wobble(now) - (16 - kPointingHandReach - 1), y, kMirroredHandSprite, 0);
}

void DrawStaticPointingHand(int x, int y) { DrawStaticPointingHandAt(x, y, 0); }

void DrawStaticPointingHandAt(int x, int y, int objVramOffset) {
  KVD_SPRITE_DRAWER();
  QueueSprite(kStaticPointingHandLayer, x - kStaticPointingHandReach, y, kHandSprite,
              HandTileOffset(objVramOffset));
}

void StopPointingHandGlide() {
  // Two frames back: neither this frame's draw nor the next one's glides,
  // whether the hand was drawn in this frame already or not.
  gPointingHand.drawnAtFrame = PlayFrameCounter() - 2;
}

int GetPointingHandX() { return gPointingHand.x; }

int GetPointingHandY() { return gPointingHand.y; }

uint32_t GetPointingHandFrame() { return gPointingHand.drawnAtFrame; }
