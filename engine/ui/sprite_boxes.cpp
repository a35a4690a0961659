// Boxes drawn with sprites: the menu-frame sprites and the sprite boxes.
#include <cstdint>

#include "engine/display/palette.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/copy.h"
#include "engine/ui/common.h"
#include "engine/ui/decorations.h"
#include "port/core/memory_map.h"
#include "port/core/video_writes.h"

namespace {

// Draws tile-built boxes out of sprites, in two independent sets that each belong to a proc. The
// box records live in the proc's user area; the show, set and hide functions only edit those
// records, and the draw routine queues the sprites from them whenever it runs. Callers reach a set
// by looking its proc up by script, so edits made while no such proc exists are dropped. The
// menu-frame set is started first, then given its tiles, then its boxes, and can be paused; the
// other set receives tiles and palette as it starts.
constexpr uint32_t kMenuFrameSpriteTiles = 0x08B0B76C;
constexpr int kMenuFrameSpriteLayer = 13;
constexpr uint32_t kSpriteBoxTiles = 0x087DBB38;

// The offset counts bytes from the start of object VRAM, where one 8 x 8 tile takes 32.
void* ObjVram(int offset) { return ConsoleAddress<void>(kObjVramBase + static_cast<uint32_t>(offset)); }

// A run of `tiles` 8-pixel columns in 32 x 8, then 16 x 8, then 8 x 8 pieces.
void DrawTileRun(int layer, int x, int y, int tiles, int tile, int flips) {
  // Seven tiles from x = 0 give a 32-pixel piece at 0, a 16-pixel one at 32 and an 8-pixel one at
  // 48. Each piece starts again at the same tile, so the graphic has to repeat every four tiles. A
  // count of zero or less draws nothing.
  for (; tiles >= 4; tiles -= 4, x += 32) QueueSprite(layer, x, y, SpritePieceList(kPiece32x8, flips), tile);
  if (tiles >= 2) {
    QueueSprite(layer, x, y, SpritePieceList(kPiece16x8, flips), tile);
    tiles -= 2;
    x += 16;
  }
  if (tiles >= 1) QueueSprite(layer, x, y, SpritePieceList(kPiece8x8, flips), tile);
}

void DrawCorner(int layer, int x, int y, int tile, int flips) {
  QueueSprite(layer, x, y, SpritePieceList(kPiece8x8, flips), tile);
}

struct MenuFrameSprite {
  int16_t x;
  int16_t y;
  uint8_t width;   // tiles
  uint8_t height;  // tiles
  uint16_t tileOffset;
  uint8_t enabled;
};

// The init routine clears only the enabled flags; tileBase comes from SetMenuFrameSpritesVram.
struct MenuFrameSpritesState {
  MenuFrameSprite boxes[kMenuFrameSpriteCount];
  uint16_t tileBase;
};

void MenuFrameSpritesInit(Proc* proc) {
  for (MenuFrameSprite& box : ProcUserArea<MenuFrameSpritesState>(proc)->boxes) box.enabled = 0;
}

void MenuFrameSpritesDraw(Proc* proc) {
  KVD_SPRITE_DRAWER();
  const MenuFrameSpritesState* s = ProcUserArea<MenuFrameSpritesState>(proc);
  constexpr int layer = kMenuFrameSpriteLayer;
  for (const MenuFrameSprite& box : s->boxes) {
    // Below two tiles a side, opposite corners would fall on each other or change places, so such
    // a box is skipped whole.
    if (!box.enabled || box.width <= 1 || box.height <= 1) continue;
    const int tile = s->tileBase + box.tileOffset;
    // Left edge of the last column: x = 16 and width = 5 give 48, and the box ends at pixel 55.
    const int right = box.x + 8 * (box.width - 1);
    const int bottom = box.y + 8 * (box.height - 1);
    // The corner graphic is a top-right corner.
    DrawCorner(layer, box.x, box.y, tile + 4, kFlipH);
    DrawCorner(layer, right, box.y, tile + 4, kFlipNone);
    DrawCorner(layer, box.x, bottom, tile + 4, kFlipHV);
    DrawCorner(layer, right, bottom, tile + 4, kFlipV);
    DrawTileRun(layer, box.x + 8, box.y, box.width - 2, tile, kFlipNone);
    DrawTileRun(layer, box.x + 8, bottom, box.width - 2, tile, kFlipNone);
    // Inner rows run the full width, side columns included, because this frame has no side pieces.
    // They use the same four tiles as the top and bottom runs. A height of 2 has no inner rows.
    for (int row = 1; row < box.height - 1; ++row) {
      DrawTileRun(layer, box.x, box.y + 8 * row, box.width, tile, kFlipNone);
    }
  }
}

// Label 0 is the drawing state and label 1 the paused one. Init stands before label 0, so going
// back there to resume keeps the boxes that were shown.
constexpr ProcCommand kMenuFrameSpritesScript[] = {
    ProcCmdCall(MenuFrameSpritesInit),
    ProcCmdLabel(0),
    ProcCmdSetRoutine(MenuFrameSpritesDraw),
    ProcCmdLabel(1),
    ProcCmdHalt(),
    ProcCmdEnd(),
};

void LoadMenuFrameSpriteTiles(int tileBase) {
  Decompress(ConsoleAddress<const void>(kMenuFrameSpriteTiles), ObjVram(tileBase * 32));
}

struct SpriteBox {
  uint8_t enabled;
  uint8_t drawLayer;
  int16_t x;
  int16_t y;
  uint8_t width;   // tiles
  uint8_t height;  // tiles
  uint16_t tileOffset;
};

// Unlike the menu frames, one palette bank serves the whole set and is stored beside the tile
// base.
struct SpriteBoxesState {
  SpriteBox boxes[kSpriteBoxCount];
  uint16_t tileBase;
  uint16_t palette;
};

void SpriteBoxesDraw(Proc* proc) {
  KVD_SPRITE_DRAWER();
  const SpriteBoxesState* s = ProcUserArea<SpriteBoxesState>(proc);
  for (const SpriteBox& box : s->boxes) {
    if (!box.enabled) continue;
    const int layer = box.drawLayer;
    // The palette bank sits above the twelve low bits: bank 3 with tile base 0x40 and offset 0
    // gives 0x3040.
    const int tile = s->tileBase + s->palette * 4096 + box.tileOffset;
    const int right = box.x + 8 * (box.width - 1);
    const int bottom = box.y + 8 * (box.height - 1);
    // The corner graphic is a top-left corner, the edge graphics the top and left edges.
    DrawCorner(layer, box.x, box.y, tile, kFlipNone);
    DrawCorner(layer, right, box.y, tile, kFlipH);
    DrawCorner(layer, box.x, bottom, tile, kFlipV);
    DrawCorner(layer, right, bottom, tile, kFlipHV);
    // From the box's first tile, the graphics are one corner, four edge tiles (+1), four fill
    // tiles (+5) and one side tile (+9). The bottom edge and right side are flips of the top and
    // left. At width 2 the run is empty and the corners meet.
    DrawTileRun(layer, box.x + 8, box.y, box.width - 2, tile + 1, kFlipNone);
    DrawTileRun(layer, box.x + 8, bottom, box.width - 2, tile + 1, kFlipV);
    for (int row = 1; row < box.height - 1; ++row) {
      const int y = box.y + 8 * row;
      DrawCorner(layer, box.x, y, tile + 9, kFlipNone);
      DrawCorner(layer, right, y, tile + 9, kFlipH);
      DrawTileRun(layer, box.x + 8, y, box.width - 2, tile + 5, kFlipNone);
    }
  }
}

// There is no init step here, since StartSpriteBoxes clears the state itself.
constexpr ProcCommand kSpriteBoxesScript[] = {
    ProcCmdSetRoutine(SpriteBoxesDraw),
    ProcCmdEnd(),
};

}  // namespace

// Ending the running set first leaves a single proc for the lookups by script to find.
Proc* StartMenuFrameSprites(Proc* parent) {
  EndMenuFrameSprites();
  return ProcSpawn(kMenuFrameSpritesScript, parent);
}

void SetMenuFrameSpritesVram(int objVramOffset) {
  MenuFrameSpritesState* s = FirstProcState<MenuFrameSpritesState>(kMenuFrameSpritesScript);
  if (!s) return;
  // Rounds down to a whole tile and keeps the base within twelve bits, so palette bits can come in
  // through a box's tileOffset. The loader works from this stored base: offset 0x1210 becomes tile
  // 144, and the tiles go to 0x1200, where drawing looks for them.
  s->tileBase = static_cast<uint16_t>(objVramOffset / 32 % 4096);
  LoadMenuFrameSpriteTiles(s->tileBase);
}

// n must be a valid index into boxes, as it is not checked. Sizes are kept as bytes, so a width of
// 256 would be stored as 0 and the box not drawn.
void ShowMenuFrameSprite(int n, int x, int y, int width, int height, int tileOffset) {
  if (MenuFrameSpritesState* s = FirstProcState<MenuFrameSpritesState>(kMenuFrameSpritesScript)) {
    s->boxes[n] = {static_cast<int16_t>(x),           static_cast<int16_t>(y),
                   static_cast<uint8_t>(width),       static_cast<uint8_t>(height),
                   static_cast<uint16_t>(tileOffset), 1};
  }
}

void HideMenuFrameSprite(int n) {
  if (MenuFrameSpritesState* s = FirstProcState<MenuFrameSpritesState>(kMenuFrameSpritesScript)) {
    s->boxes[n].enabled = 0;
  }
}

void PauseMenuFrameSprites() {
  if (Proc* proc = ProcFindByScript(kMenuFrameSpritesScript)) ProcGotoLabel(proc, 1);
}

void ResumeMenuFrameSprites() {
  Proc* proc = ProcFindByScript(kMenuFrameSpritesScript);
  if (!proc) return;
  ProcGotoLabel(proc, 0);
  // Whatever the pause let into the tiles is overwritten again.
  LoadMenuFrameSpriteTiles(ProcUserArea<MenuFrameSpritesState>(proc)->tileBase);
}

void EndMenuFrameSprites() { EndProcsOfScript(kMenuFrameSpritesScript); }

// objVramOffset must be a multiple of 32: the tiles are unpacked at the exact offset, while the
// stored base is rounded down. Object palettes follow the 16 background ones, so bank 3 is written
// at byte (16 + 3) * 32 = 608.
Proc* StartSpriteBoxes(int objVramOffset, int paletteBank, Proc* parent) {
  Proc* proc = ProcSpawn(kSpriteBoxesScript, parent);
  SpriteBoxesState* s = ProcUserArea<SpriteBoxesState>(proc);
  *s = {};
  s->tileBase = static_cast<uint16_t>(objVramOffset / 32);
  s->palette = static_cast<uint16_t>(paletteBank);
  Decompress(ConsoleAddress<const void>(kSpriteBoxTiles), ObjVram(objVramOffset));
  // The boxes take the window skin's colours of background palette 1.
  LoadPaletteData(&gPaletteBuffer[1 * 16], (16 + paletteBank) * 32, 32);
  return proc;
}

void SetSpriteBox(int n, int drawLayer, int x, int y, int width, int height, int tileOffset) {
  if (SpriteBoxesState* s = FirstProcState<SpriteBoxesState>(kSpriteBoxesScript)) {
    s->boxes[n] = {1,
                   static_cast<uint8_t>(drawLayer),
                   static_cast<int16_t>(x),
                   static_cast<int16_t>(y),
                   static_cast<uint8_t>(width),
                   static_cast<uint8_t>(height),
                   static_cast<uint16_t>(tileOffset)};
  }
}

void HideSpriteBox(int n) {
  if (SpriteBoxesState* s = FirstProcState<SpriteBoxesState>(kSpriteBoxesScript)) s->boxes[n].enabled = 0;
}

void EndSpriteBoxes() { EndProcsOfScript(kSpriteBoxesScript); }
