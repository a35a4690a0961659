// What each pixel of the 240 x 160 picture shows, worked out from the
// display registers, video RAM and the sprite table as the console composes
// them: the text-mode layers, the sprites (regular and affine, read by the
// renderer's own rule), the three windows, the layers' offsets and the rest of
// their registers (line by line, as the line events the renderer plays
// before each line set them) and blending. For each pixel: the
// layer or sprite on top, the one that blends through it, and what every
// layer and sprite would put there. Affine layers are left out: here they
// neither show nor cover; the sprites' mosaic is left out too.
#pragma once

#include <cstdint>
#include <vector>

#include "port/core/io_registers.h"
#include "port/video/ppu.h"

constexpr int kPicturePixels = kScreenWidth * kScreenHeight;
constexpr int kPictureSprites = 128;
// Sources of a pixel: 0-3 the layers, then the sprites and the backdrop.
constexpr uint8_t kSourceSprite = 4;
constexpr uint8_t kSourceBackdrop = 5;

// A text-mode layer as its registers set it.
struct TextLayer {
  uint32_t charBase;  // offset of its tiles in video RAM
  bool bpp8;
  uint32_t screenBase;  // offset of its map
  int size;             // 0-3: 32 x 32, 64 x 32, 32 x 64, 64 x 64 cells
  int scrollX, scrollY;
  int priority;
  // Where the picture shows each map row (by its row in the layer, up to
  // 64), when its offsets may change from line to line: the line its top
  // pixel row lands on (above the picture for a row cut at its top) and
  // that line's horizontal offset; kRowNotShown for a row no line shows.
  bool rowsKnown = false;
  int16_t rowY[64];
  int16_t rowScrollX[64];
};
constexpr int16_t kRowNotShown = -1000;
TextLayer ReadTextLayer(int layer);
// The offset in video RAM of the layer's map entry for cell (mx, my), each
// within the layer's width and height in cells.
uint32_t TextLayerCell(const TextLayer& layer, int mx, int my);

// A sprite as the sprite table places it.
struct PictureSprite {
  bool drawn;         // not hidden, not a window shape
  bool window;        // a shape of the sprite window
  int x, y;           // its box's corner, with the table's wrap-around
  int width, height;  // its box: twice its size when affine and double-size
  int bank;
  int priority;
  bool semiTransparent;
  int pixels;  // its opaque pixels on the picture
};

struct PictureSources {
  bool layerDrawn[4];  // a text-mode layer switched on
  // Each layer as the registers set it now, with where its lines showed
  // its rows.
  TextLayer layers[4];
  // Per layer and pixel: the 32-byte unit of video RAM the layer's opaque
  // pixel comes from (its offset / 32), and the map entry's offset; -1 where
  // the layer is transparent.
  std::vector<int32_t> layerGranule[4];
  std::vector<int32_t> layerCell[4];
  // The palette colour (0-511, sprites from 256) of each layer's opaque
  // pixel and of the front sprite's.
  std::vector<int16_t> layerColour[4];
  std::vector<int16_t> spriteColour;
  std::vector<int16_t> sprite;   // the front sprite opaque at the pixel; -1: none
  std::vector<uint8_t> top;      // the source shown
  std::vector<uint8_t> through;  // the source blended through it; kSourceBackdrop: none
  std::vector<uint8_t> allowed;  // the windows' set: bits 0-3 layers, 4 sprites, 5 effects
  // The layer on top is the alpha blend's first target: what lies under it
  // shows or hides by the blend's weights, which the screen sets on purpose
  // (a shade cross-fading pages), so it is no opaque cover.
  std::vector<uint8_t> translucent;
  PictureSprite sprites[kPictureSprites];

  PictureSources();
};

// Works out the picture as the registers and memories stand, each line with
// the registers it is drawn with: `drawnLines` (kScreenHeight blocks, the
// renderer's of the frame just drawn), or with none those the frame's line
// events give each line when played from the registers as they stand (the
// state the first line starts from).
void ComposePictureSources(PictureSources* out, const uint8_t (*drawnLines)[kPpuRegisterBytes] = nullptr);
// The part of drawn sprite n's box in which its picture can show: its box,
// but for an affine sprite whose group scales it down (or squashes it) the
// box of the places that sample inside its picture.
PictureSprite ShownSpriteBox(int n, const PictureSprite& sprite);

// The opaque pixels of sprite `n` on the picture, as y * 240 + x.
std::vector<int> SpritePicturePixels(int n);
// Whether sprite `n`'s tiles hold any opaque pixel at all.
bool SpriteHasPixels(int n);
