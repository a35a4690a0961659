// The menu scroll bar.
#include "screens/menu_scroll_bar.h"

#include <initializer_list>

#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/copy.h"
#include "engine/ui/common.h"
#include "port/core/memory_map.h"

namespace {

// Draws a vertical scroll bar from 8 x 8 sprites in a process of its own. Setters look the process
// up by script and write position and range into its state; the draw step turns that state into a
// list of pieces, queues them, then advances the arrow animation. A fresh state has no rows, so
// nothing shows until MenuScrollBarSetRange gives a total above the visible count.
constexpr int kDefaultTileBase = 0x390;
constexpr int kDefaultPaletteBank = 1;
constexpr int kScrollBarObjVramCapacity = 0x8000;
constexpr uint32_t kRowFixed = 0x80000;  // one tile of track, in 1/65536 pixel, per list row

void MenuScrollBarInit(Proc* proc) {
  MenuScrollBarState* bar = ProcUserArea<MenuScrollBarState>(proc);
  *bar = {};
  bar->tileBase = kDefaultTileBase;
  bar->paletteBits = kDefaultPaletteBank << 12;
}

// Each arrow's counter gains 1 per draw, and 4 on a draw where the list moved its way, so
// scrolling runs that arrow faster. Past 47 a counter restarts at 0, which keeps counter / 8
// within the six arrow frames.
void AdvanceScrollBarCounters(MenuScrollBarState* bar) {
  if (bar->offset != bar->previousOffset) {
    if (bar->offset < bar->previousOffset) {
      bar->upCounter = static_cast<uint8_t>(bar->upCounter + 3);
    } else {
      bar->downCounter = static_cast<uint8_t>(bar->downCounter + 3);
    }
    bar->previousOffset = bar->offset;
  }
  for (uint8_t* counter : {&bar->upCounter, &bar->downCounter}) {
    ++*counter;
    if (*counter >= kMenuScrollBarArrowCycle) *counter = 0;
  }
}

void MenuScrollBarDraw(Proc* proc) {
  MenuScrollBarState* bar = ProcUserArea<MenuScrollBarState>(proc);
  ScrollBarPiece pieces[kMaxScrollBarPieces];
  const int count = LayoutMenuScrollBar(bar, pieces);
  for (int i = 0; i < count; ++i) {
    const uint16_t* list = SpritePieceList(kPiece8x8, pieces[i].vflip ? kFlipV : kFlipNone);
    // Sprite x has 9 bits and y has 8, so the masks wrap places off the screen: a bar at y 3 has
    // its up arrow at -5, sent as 251.
    QueueSpriteUnclipped(kMenuScrollBarLayer, (bar->x + 1) & 0x1FF, pieces[i].y & 0xFF, list,
                         bar->tileBase + pieces[i].tile + bar->paletteBits);
  }
  AdvanceScrollBarCounters(bar);
}

constexpr ProcCommand kMenuScrollBarScript[] = {
    ProcCmdName("menu_scroll"),
    ProcCmdCall(MenuScrollBarInit),
    ProcCmdLabel(0),
    ProcCmdSetRoutine(MenuScrollBarDraw),
    ProcCmdLabel(1),
    ProcCmdHalt(),
    ProcCmdEnd(),
};

Proc* FindBarProc() { return ProcFindByScript(kMenuScrollBarScript); }

}  // namespace

int LayoutMenuScrollBar(const MenuScrollBarState* bar, ScrollBarPiece* pieces) {
  int n = 0;
  auto put = [&](int tile, int y, bool vflip) {
    if (n < kMaxScrollBarPieces) pieces[n++] = {static_cast<int16_t>(tile), static_cast<int16_t>(y), vflip};
  };
  const int total = bar->totalRows;
  const int visible = bar->visibleRows;
  // Also keeps total above 0 for the divisions below.
  if (total <= visible) return 0;
  const int y = bar->y;
  const int height = bar->height;
  const int trackPixels = height * 8;

  for (int i = 0; i < height; ++i) put(kScrollBarTileTrack, y + 1 + 8 * i, false);
  if (bar->offset != 0) put(kScrollBarTileArrow + bar->upCounter / 8, y - 8, true);

  // Offsets count 16 to a row, so the shift by 20 drops 16 fraction bits and divides by 16. With
  // height 10, total 20, visible 5 and offset 80, perRow is 4 pixels, length 20 and top 20: two
  // full tiles and a piece of 4. The 32-bit product for length holds only while height * visible
  // stays below 8192.
  const uint32_t perRow = static_cast<uint32_t>(height) * kRowFixed / static_cast<uint32_t>(total);
  const uint32_t length = static_cast<uint32_t>(height) * kRowFixed * static_cast<uint32_t>(visible) /
                          static_cast<uint32_t>(total);
  const int top = static_cast<int>((perRow * bar->offset) >> 20);
  int full = 0;
  if (length >= (8u << 16)) {
    full = static_cast<int>(length >> 19);
    if (full < 1) full = 1;
    for (int j = 0; j < full; ++j) put(kScrollBarTileFullThumb, y + top + 1 + 8 * j, false);
  }
  // With the last row in view, the closing piece is measured back from the track's end. Height 10,
  // total 22, visible 6 and offset 256 give top 58 and two full tiles: the length alone would
  // leave a piece of 5, ending at 79, while this one is 6 and ends at 80.
  if (bar->offset / 16 + visible == total) {
    // Truncation can leave the finishing piece 8 or 9 pixels long, and tile
    // 9 is the end cap: a piece of 8 is a full piece and nothing past it fits.
    const int used = top + 8 * full;
    int piece = trackPixels - used;
    if (piece > 8) piece = 8;
    if (piece > 0) put(piece, y + used + 1, false);
  } else {
    const int rest = static_cast<int>(length >> 16) % 8;
    if (rest != 0) put(rest, y + top + 8 * full + 1, false);
    put(kScrollBarTileArrow + bar->downCounter / 8, y + trackPixels + 2, false);
  }
  put(kScrollBarTileEndCap, y - 7, false);
  put(kScrollBarTileEndCap, y + trackPixels + 1, true);
  return n;
}

Proc* StartMenuScrollBar(Proc* parent) { return ProcSpawn(kMenuScrollBarScript, parent); }

Proc* StartMenuScrollBarAt(Proc* parent, int x, int y, int vramOffset, int paletteBank) {
  Proc* proc = StartMenuScrollBar(parent);
  MenuScrollBarState* bar = ProcUserArea<MenuScrollBarState>(proc);
  // MenuScrollBarInit clears the whole state, so these writes must come after it has run.
  bar->x = static_cast<int16_t>(x);
  bar->y = static_cast<uint8_t>(y);
  MenuScrollBarLoadGraphics(vramOffset, paletteBank);
  return proc;
}

// Loads the graphics even when no bar runs, but only a running bar learns where they are; one
// started later keeps the defaults of MenuScrollBarInit. Offset 0x7200 gives tile 0x7200 / 32 =
// 0x390.
void MenuScrollBarLoadGraphics(int vramOffset, int paletteBank) {
  const uint8_t* tiles = RomData(kMenuScrollBarTiles, 4);
  if (tiles && vramOffset >= 0 && vramOffset < kScrollBarObjVramCapacity) {
    DecompressBounded(tiles, ConsoleAddress<void>(kObjVramBase + static_cast<uint32_t>(vramOffset)),
                      kScrollBarObjVramCapacity - static_cast<size_t>(vramOffset));
  }
  if (const void* palette = RomData(kMenuScrollBarPalette, kPaletteBytes)) {
    LoadPaletteData(palette, (16 + paletteBank) * kPaletteBytes, kPaletteBytes);
  }
  if (MenuScrollBarState* bar = FindMenuScrollBar()) {
    bar->tileBase = static_cast<uint16_t>(vramOffset / 32);
    bar->paletteBits = static_cast<uint16_t>((paletteBank & 15) << 12);
  }
}

MenuScrollBarState* FindMenuScrollBar() {
  Proc* proc = FindBarProc();
  return proc ? ProcUserArea<MenuScrollBarState>(proc) : nullptr;
}

void MenuScrollBarMove(int x, int y) {
  if (MenuScrollBarState* bar = FindMenuScrollBar()) {
    bar->x = static_cast<int16_t>(x);
    bar->y = static_cast<uint8_t>(y);
  }
}

void MenuScrollBarSetRange(int height, int offset, int totalRows, int visibleRows) {
  if (MenuScrollBarState* bar = FindMenuScrollBar()) {
    bar->height = static_cast<uint8_t>(height);
    bar->offset = static_cast<uint16_t>(offset);
    bar->totalRows = static_cast<uint16_t>(totalRows);
    bar->visibleRows = static_cast<uint8_t>(visibleRows);
  }
}

// Label 0 lies past the call to MenuScrollBarInit, so position, range and tile base survive.
void MenuScrollBarRestart() {
  if (Proc* proc = FindBarProc()) ProcGotoLabel(proc, 0);
}

void MenuScrollBarHide() {
  if (Proc* proc = FindBarProc()) ProcGotoLabel(proc, 1);
}

void EndMenuScrollBar() { EndProcsOfScript(kMenuScrollBarScript); }
