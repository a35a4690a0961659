// Window graphics of the preparation screens and the sprite window box.
#include "screens/prep_windows.h"

#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/copy.h"
#include "engine/text/font.h"
#include "engine/ui/common.h"
#include "engine/ui/window.h"
#include "port/core/memory_map.h"
#include "port/core/video_writes.h"
#include "screens/kit/rom_address_table.h"

namespace {

constexpr int kSpriteBoxLayer = 5;

// Tile offsets of a box's pieces from its base tile.
constexpr int kBoxTopLeft = 0;
// Offsets 2, 6 to 8 and 12 are not drawn: each edge and the fill repeat a single tile.
constexpr int kBoxTop = 1;
constexpr int kBoxTopRight = 3;
constexpr int kBoxLeft = 4;
constexpr int kBoxFill = 5;
constexpr int kBoxRight = 9;
constexpr int kBoxBottomLeft = 10;
constexpr int kBoxBottom = 11;
constexpr int kBoxBottomRight = 13;

// regionEnd is exclusive and caps the output. The early return also keeps the unsigned subtraction
// below from wrapping to a huge size. Without source data, the destination keeps its old contents.
void DecompressRomTo(uint32_t source, uint32_t destination, uint32_t regionEnd) {
  const void* data = RomData(source, 4);
  if (data == nullptr || destination >= regionEnd) return;
  DecompressBounded(data, ConsoleAddress<void>(destination), regionEnd - destination);
}

// Palettes 0 to 15 are the background banks and 16 to 31 the sprite banks; the mask keeps the byte
// offset inside those 32. If the data is not there, the old colours stay.
void LoadRomPalette(uint32_t source, int palette) {
  if (const void* data = RomData(source, kPaletteBytes)) {
    LoadPaletteData(data, (palette & 31) * kPaletteBytes, kPaletteBytes);
  }
}

}  // namespace

void LoadPrepWindowGraphics(int vramOffset, int paletteBank) {
  DecompressRomTo(kPrepWindowTiles, kVramBase + static_cast<uint32_t>(vramOffset), kBgVramEnd);
  // The mask holds the option within the colour table's range, whatever value was stored.
  LoadRomPalette(kWindowColorPalettes[WindowColorOption() & (kWindowColorCount - 1)], paletteBank & 15);
}

// The bank is a sprite bank, 0 to 15, and 16 is added to reach it: bank 2 loads palette 18.
void LoadPrepFrameSprites(int objVramOffset, int paletteBank) {
  DecompressRomTo(kPrepFrameSpriteTiles, kObjVramBase + static_cast<uint32_t>(objVramOffset),
                  kVramBase + kVramSize);
  LoadRomPalette(kPrepFrameSpritePalette, 16 + (paletteBank & 15));
}

// Every piece is one 8 x 8 sprite: an edge repeats a single tile, which a
// wider sprite could not show.
void DrawSpriteWindowBox(int x, int y, int w, int h, int tileAttributes) {
  // w and h are the indices of the last column and row, not counts, and both loops include them.
  // So w 3 and h 2 give 4 by 3 pieces: 12 sprites covering 32 x 24 pixels.
  if (w <= 0 || h <= 0) return;
  KVD_SPRITE_DRAWER();
  const uint16_t* piece = SpritePieceList(kPiece8x8, kFlipNone);
  // The piece's offset is added to the whole attribute word, so the base tile plus 13 must still
  // fit the tile number's bits or it would carry into the bits above.
  auto put = [&](int column, int row, int tile) {
    QueueSprite(kSpriteBoxLayer, x + 8 * column, y + 8 * row, piece, tileAttributes + tile);
  };
  for (int row = 0; row <= h; ++row) {
    const bool top = row == 0;
    const bool bottom = row == h;
    for (int column = 0; column <= w; ++column) {
      const bool left = column == 0;
      const bool right = column == w;
      // Top and bottom are tested before the sides, so the corners get their own pieces; the fill
      // is left for cells on no edge.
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

// --- Gold indicator ------------------------------------------------------------------

namespace {

constexpr uint32_t kGoldIndicatorGfxTable = 0x08ADD328;  // by text language
constexpr uint32_t kGoldIndicatorPalette = 0x08AE4A8C;
constexpr int kGoldIndicatorObjOffset = 0x5800;
// A 32 x 16 sprite: its lower half lies a row of 32 tiles below its upper
// one, so its sheet takes two rows.
constexpr size_t kGoldIndicatorGfxCapacity = 0x800;
constexpr int kGoldIndicatorLayer = 4;

// Kept in the process and read again each frame, so StartPrepGoldIndicator can move a running
// sprite by writing here.
struct GoldIndicatorProc {
  int16_t x;
  int16_t y;
  uint8_t palette;
};
static_assert(sizeof(GoldIndicatorProc) <= kProcUserAreaSize);

// Builds the tile word from the palette in bits 12 to 15 and the tile number, 0x5800 / 32 = 704,
// which must match where the sheet was unpacked.
void GoldIndicatorFrame(Proc* proc) {
  KVD_SPRITE_DRAWER();
  const GoldIndicatorProc* s = ProcUserArea<GoldIndicatorProc>(proc);
  QueueSprite(kGoldIndicatorLayer, s->x, s->y, SpritePieceList(kPiece32x16, kFlipNone),
              (s->palette & 15) << 12 | kGoldIndicatorObjOffset / 32);
}

constexpr ProcCommand kGoldIndicatorScript[] = {
    ProcCmdName("GoldIndicatorSprite"),
    ProcCmdSetRoutine(GoldIndicatorFrame),
    ProcCmdEnd(),
};

}  // namespace

// Tiles and colours are loaded just when no indicator runs. Otherwise the running one keeps its
// parent and merely takes the new position and palette number.
void StartPrepGoldIndicator(Proc* parent, int x, int y, int palette) {
  Proc* proc = ProcFindByScript(kGoldIndicatorScript);
  if (proc == nullptr) {
    if (const void* data = RomAddressTableData(kGoldIndicatorGfxTable, TextLanguage(), 4, "gold indicator"))
      DecompressBounded(data, ConsoleAddress<uint8_t>(kObjVramBase + kGoldIndicatorObjOffset),
                        kGoldIndicatorGfxCapacity);
    LoadRomPalette(kGoldIndicatorPalette, 16 + (palette & 15));
    proc = ProcSpawn(kGoldIndicatorScript, parent);
  }
  GoldIndicatorProc* s = ProcUserArea<GoldIndicatorProc>(proc);
  s->x = static_cast<int16_t>(x);
  s->y = static_cast<int16_t>(y);
  s->palette = static_cast<uint8_t>(palette);
}

// Once it has ended, the next start finds no process and loads the graphics again, which matters
// if other sprites have used that memory since.
void EndPrepGoldIndicator() { ProcTerminateAllByScript(kGoldIndicatorScript); }
