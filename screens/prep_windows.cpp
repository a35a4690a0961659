// Window graphics of the preparation screens and the sprite window box.
#include "screens/prep_windows.h"

#include "engine/display/palette.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/copy.h"
#include "engine/ui/common.h"
#include "engine/ui/window.h"
#include "port/core/memory_map.h"
#include "port/core/not_built.h"

namespace {

constexpr int kSpriteBoxLayer = 5;

// Tile offsets of a box's pieces from its base tile.
constexpr int kBoxTopLeft = 0;
constexpr int kBoxTop = 1;
constexpr int kBoxTopRight = 3;
constexpr int kBoxLeft = 4;
constexpr int kBoxFill = 5;
constexpr int kBoxRight = 9;
constexpr int kBoxBottomLeft = 10;
constexpr int kBoxBottom = 11;
constexpr int kBoxBottomRight = 13;

void DecompressRomTo(uint32_t source, uint32_t destination, uint32_t regionEnd) {
  const void* data = RomData(source, 4);
  if (data == nullptr || destination >= regionEnd) return;
  DecompressBounded(data, ConsoleAddress<void>(destination), regionEnd - destination);
}

void LoadRomPalette(uint32_t source, int palette) {
  if (const void* data = RomData(source, kPaletteBytes)) {
    LoadPaletteData(data, (palette & 31) * kPaletteBytes, kPaletteBytes);
  }
}

}  // namespace

void LoadPrepWindowGraphics(int vramOffset, int paletteBank) {
  DecompressRomTo(kPrepWindowTiles, kVramBase + static_cast<uint32_t>(vramOffset), kBgVramEnd);
  LoadRomPalette(kWindowColorPalettes[WindowColorOption() & (kWindowColorCount - 1)], paletteBank & 15);
}

void LoadPrepFrameSprites(int objVramOffset, int paletteBank) {
  DecompressRomTo(kPrepFrameSpriteTiles, kObjVramBase + static_cast<uint32_t>(objVramOffset),
                  kVramBase + kVramSize);
  LoadRomPalette(kPrepFrameSpritePalette, 16 + (paletteBank & 15));
}

// Every piece is one 8 x 8 sprite: an edge repeats a single tile, which a
// wider sprite could not show.
void DrawSpriteWindowBox(int x, int y, int w, int h, int tileAttributes) {
  if (w <= 0 || h <= 0) return;
  const uint16_t* piece = SpritePieceList(kPiece8x8, kFlipNone);
  auto put = [&](int column, int row, int tile) {
    QueueSprite(kSpriteBoxLayer, x + 8 * column, y + 8 * row, piece, tileAttributes + tile);
  };
  for (int row = 0; row <= h; ++row) {
    const bool top = row == 0;
    const bool bottom = row == h;
    for (int column = 0; column <= w; ++column) {
      const bool left = column == 0;
      const bool right = column == w;
      int tile = kBoxFill;
      if (top)
        tile = left ? kBoxTopLeft : right ? kBoxTopRight : kBoxTop;
      else if (bottom)
        tile = left ? kBoxBottomLeft : right ? kBoxBottomRight : kBoxBottom;
      else if (left)
        tile = kBoxLeft;
      else if (right)
        tile = kBoxRight;
      put(column, row, tile);
    }
  }
}

// NOT BUILT YET: the gold indicator of the item screens; nothing is drawn.
void StartPrepGoldIndicator(Proc*, int x, int y, int palette) {
  NotBuilt("preparations screen", "StartPrepGoldIndicator", {x, y, palette});
}
// NOT BUILT YET: the gold indicator of the item screens; there is none to end.
void EndPrepGoldIndicator() { NotBuilt("preparations screen", "EndPrepGoldIndicator"); }
