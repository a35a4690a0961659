// The four clipped menu cursor sprites and the menu pointer (the hand with
// its highlight bar and marker).
#include <cstdint>

#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/copy.h"
#include "engine/ui/common.h"
#include "engine/ui/decorations.h"
#include "engine/ui/window.h"
#include "port/core/memory_map.h"
#include "port/core/video_writes.h"

namespace {

// Runs two processes that draw sprites: a set of clipped cursors, and a pointing hand with an
// optional highlight bar and marker. The setters find the running process by its script and write
// into its user area, which the draw routine then reads; with no such process they do nothing.
// Showing and hiding are jumps between script labels, and the numbers are opposite: label 1 halts
// the cursors but draws the pointer.
constexpr int kCursorLayer = 3;
constexpr uint32_t kAltCursorTop = 0x087B1374;
constexpr uint32_t kAltCursorBottom = 0x087B13B0;
constexpr int kAltCursorTile = 6;
constexpr int kObjTilesPerRow = 32;
constexpr uint8_t kCursorShown = 0x01;
constexpr uint8_t kCursorAltGraphics = 0x02;

constexpr uint32_t kPointerGraphics = 0x08AE83CC;
constexpr int kPointerBarLayer = 4;
constexpr int kBarColorIndex = 14;

void* ObjVram(int offset) { return ConsoleAddress<void>(kObjVramBase + static_cast<uint32_t>(offset)); }

// x0 and y0 lie inside the box, x1 and y1 just outside it.
struct ClipBox {
  uint8_t x0, y0, x1, y1;
};

struct MenuCursorSpritesState {
  ClipBox clip[kMenuCursorSpriteCount];
  uint8_t flags[kMenuCursorSpriteCount];
  int16_t x[kMenuCursorSpriteCount];
  int16_t y[kMenuCursorSpriteCount];
};

void MenuCursorSpritesInit(Proc* proc) {
  MenuCursorSpritesState* s = ProcUserArea<MenuCursorSpritesState>(proc);
  *s = {};
  // A box left at zero would let no position through, so each starts as the whole 240 by 160
  // screen. The cleared flags keep the cursors unseen until they are given a position.
  for (ClipBox& box : s->clip) box = {0, 0, 240, 160};
}

void MenuCursorSpritesDraw(Proc* proc) {
  KVD_SPRITE_DRAWER();
  const MenuCursorSpritesState* s = ProcUserArea<MenuCursorSpritesState>(proc);
  for (int n = 0; n < kMenuCursorSpriteCount; ++n) {
    if (!(s->flags[n] & kCursorShown)) continue;
    const ClipBox& box = s->clip[n];
    // The test looks at the stored position, not at the sprite's edges: x 0 passes and is drawn
    // from -12, while x 240 is dropped under the starting box.
    if (s->x[n] < box.x0 || s->x[n] >= box.x1 || s->y[n] < box.y0 || s->y[n] >= box.y1) continue;
    const int tile = s->flags[n] & kCursorAltGraphics ? kAltCursorTile : 0;
    QueueSprite(kCursorLayer, s->x[n] - 12, s->y[n] + 2, SpritePieceList(kPiece16x16, kFlipNone), tile);
  }
}

// Drawing starts at once. Pausing and resuming jump past the init call, so positions, flags and
// clip boxes survive a pause.
constexpr ProcCommand kMenuCursorSpritesScript[] = {
    ProcCmdCall(MenuCursorSpritesInit),
    ProcCmdLabel(0),
    ProcCmdSetRoutine(MenuCursorSpritesDraw),
    ProcCmdLabel(1),
    ProcCmdHalt(),
    ProcCmdEnd(),
};

struct MenuPointerState {
  int32_t x;
  int32_t y;
  uint8_t marker;
  uint8_t bar;
  uint16_t tileBase;
  uint16_t barLength;
  uint16_t paletteBank;
  uint16_t barTile;
};

// The marker is cleared too: a process's user area keeps what its pool
// entry's last process left there, and a screen that starts the pointer
// without loading its graphics (which clears the marker) would otherwise
// show a blinking arrow nobody asked for beside its hand.
void MenuPointerInit(Proc* proc) {
  MenuPointerState* s = ProcUserArea<MenuPointerState>(proc);
  s->bar = 0;
  s->marker = 0;
}

void DrawPointerBar(const MenuPointerState* s) {
  const uint16_t* colors = ConsoleAddress<const uint16_t>(kPointerBarColors);
  // The object palettes follow the 16 background ones, so bank 2 changes entry (16 + 2) * 16 + 14
  // = 302. The colour option picks a row of 16 colours, and the frame counter steps through it
  // every 4 frames, repeating after 64.
  gPaletteBuffer[(16 + s->paletteBank) * 16 + kBarColorIndex] =
      colors[WindowColorOption() * 16 + PlayFrameCounter() / 4 % 16];
  RequestPaletteUpload();
  const uint16_t* piece = SpritePieceList(kPiece8x8, kFlipNone);
  // The palette bank goes into bits 12 to 15 of the sprite's tile word, so bank 2 adds 0x2000.
  const int tile = s->tileBase + s->paletteBank * 4096 + s->barTile;
  const int y = s->y + 8;
  QueueSprite(kPointerBarLayer, s->x, y, piece, tile);
  // barLength counts 8-pixel steps up to the closing piece, so the bar has one piece more: length
  // 3 puts the first tile at x, middle tiles at x + 8 and x + 16, and the last at x + 24, 32
  // pixels in all.
  for (int i = 1; i < s->barLength; ++i) QueueSprite(kPointerBarLayer, s->x + 8 * i, y, piece, tile + 1);
  QueueSprite(kPointerBarLayer, s->x + 8 * s->barLength, y, piece, tile + 2);
}

void MenuPointerDraw(Proc* proc) {
  const MenuPointerState* s = ProcUserArea<MenuPointerState>(proc);
  DrawPointingHand(s->x, s->y);
  if (s->bar) DrawPointerBar(s);
  if (s->marker && gInterfaceHooks.drawBlinkingMapArrow) gInterfaceHooks.drawBlinkingMapArrow(s->x, s->y + 2);
}

// Unlike the cursors, the pointer starts halted and stays unseen until PlaceMenuPointer jumps to
// label 1.
constexpr ProcCommand kMenuPointerScript[] = {
    ProcCmdCall(MenuPointerInit),       ProcCmdLabel(0), ProcCmdHalt(), ProcCmdLabel(1),
    ProcCmdSetRoutine(MenuPointerDraw), ProcCmdEnd(),
};

void GotoLabelOf(const ProcCommand* script, int label) {
  if (Proc* proc = ProcFindByScript(script)) ProcGotoLabel(proc, static_cast<int16_t>(label));
}

}  // namespace

Proc* MenuCursorSpritesStart(Proc* parent) { return ProcSpawn(kMenuCursorSpritesScript, parent); }

void MenuCursorSpritesSetPosition(int n, int x, int y, int flags) {
  MenuCursorSpritesState* s = FirstProcState<MenuCursorSpritesState>(kMenuCursorSpritesScript);
  if (!s) return;
  s->x[n] = static_cast<int16_t>(x);
  s->y[n] = static_cast<int16_t>(y);
  // The shown bit is added here, so even flags of 0 make the cursor visible.
  s->flags[n] = static_cast<uint8_t>(flags | kCursorShown);
  if (flags & kCursorAltGraphics) {
    // Object tiles lie 32 to a row, so the lower half of a 16x16 sprite starts 32 tiles after the
    // upper: tiles 6 and 38, byte offsets 192 and 1216. Both halves are unpacked again on each
    // call with this flag.
    Decompress(ConsoleAddress<const void>(kAltCursorTop), ObjVram(kAltCursorTile * 32));
    Decompress(ConsoleAddress<const void>(kAltCursorBottom),
               ObjVram((kAltCursorTile + kObjTilesPerRow) * 32));
  }
}

void SetMenuCursorSpriteClip(int n, int x0, int y0, int x1, int y1) {
  if (MenuCursorSpritesState* s = FirstProcState<MenuCursorSpritesState>(kMenuCursorSpritesScript)) {
    s->clip[n] = {static_cast<uint8_t>(x0), static_cast<uint8_t>(y0), static_cast<uint8_t>(x1),
                  static_cast<uint8_t>(y1)};
  }
}

void MenuCursorSpritesDisable(int n) {
  if (MenuCursorSpritesState* s = FirstProcState<MenuCursorSpritesState>(kMenuCursorSpritesScript)) {
    // Drops the alternate graphics bit along with the shown bit; position and clip box stay for
    // the next use.
    s->flags[n] = 0;
  }
}

void DisableAllMenuCursorSprites() {
  for (int n = 0; n < kMenuCursorSpriteCount; ++n) MenuCursorSpritesDisable(n);
}

void PauseMenuCursorSprites() { GotoLabelOf(kMenuCursorSpritesScript, 1); }

void ResumeMenuCursorSprites() { GotoLabelOf(kMenuCursorSpritesScript, 0); }

void EndMenuCursorSprites() { EndProcsOfScript(kMenuCursorSpritesScript); }

Proc* StartMenuPointer(Proc* parent) {
  // The setters reach only the first process found, so an earlier pointer is ended before a new
  // one starts.
  EndMenuPointer();
  return ProcSpawn(kMenuPointerScript, parent);
}

void LoadMenuPointerGfx(int objVramOffset, int paletteBank) {
  MenuPointerState* s = FirstProcState<MenuPointerState>(kMenuPointerScript);
  if (!s) return;
  s->marker = 0;
  // The offset is in bytes and a tile takes 32 of them: 0x1A00 becomes tile 208. The init call
  // does not set tileBase or paletteBank, so this has to run after StartMenuPointer and before a
  // bar is shown.
  s->tileBase = static_cast<uint16_t>(objVramOffset / 32);
  s->paletteBank = static_cast<uint16_t>(paletteBank);
  Decompress(ConsoleAddress<const void>(kPointerGraphics), ObjVram(objVramOffset));
}

void PlaceMenuPointer(int x, int y, int barLength, int barTile) {
  Proc* proc = ProcFindByScript(kMenuPointerScript);
  if (!proc) return;
  MenuPointerState* s = ProcUserArea<MenuPointerState>(proc);
  s->x = x;
  s->y = y;
  // A length of 0 turns the bar off and leaves the old length and tile in place, which are not
  // read while it is off.
  s->bar = barLength != 0;
  if (barLength != 0) {
    s->barLength = static_cast<uint16_t>(barLength);
    s->barTile = static_cast<uint16_t>(barTile);
  }
  ProcGotoLabel(proc, 1);
}

// The position is kept, but SetMenuPointerX and SetMenuPointerY do not bring the hand back;
// PlaceMenuPointer does.
void HideMenuPointer() { GotoLabelOf(kMenuPointerScript, 0); }

void SetMenuPointerX(int x) {
  if (MenuPointerState* s = FirstProcState<MenuPointerState>(kMenuPointerScript)) s->x = x;
}

void SetMenuPointerY(int y) {
  if (MenuPointerState* s = FirstProcState<MenuPointerState>(kMenuPointerScript)) s->y = y;
}

// Set it after LoadMenuPointerGfx, which clears the marker; PlaceMenuPointer leaves it as it is.
void SetMenuPointerMarker(int on) {
  if (MenuPointerState* s = FirstProcState<MenuPointerState>(kMenuPointerScript)) {
    s->marker = static_cast<uint8_t>(on);
  }
}

void EndMenuPointer() { EndProcsOfScript(kMenuPointerScript); }
