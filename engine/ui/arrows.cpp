// Scroll arrows and page arrows.
#include <algorithm>
#include <array>
#include <cstdint>

#include "engine/display/palette.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/copy.h"
#include "engine/ui/common.h"
#include "engine/ui/decorations.h"
#include "port/core/memory_map.h"
#include "port/core/video_writes.h"

namespace {

constexpr uint32_t kScrollArrowTiles[] = {kSmallArrowTiles, kMenuSpriteSheet};  // by style
constexpr int kScrollArrowLayer = 13;
constexpr int kScrollArrowCycle = 48;  // animation counter values; six frames of 8
constexpr int kScrollArrowPictureWidth = 240;
constexpr int kSideArrowWidth = 8;

constexpr uint32_t kPageArrowTiles = 0x08AE3430;

void* ObjVram(int offset) { return ConsoleAddress<void>(kObjVramBase + static_cast<uint32_t>(offset)); }

void LoadObjPalette(uint32_t source, int palette) {
  LoadPaletteData(ConsoleAddress<const void>(source), (16 + palette) * kPaletteBytes, kPaletteBytes);
}

struct ScrollArrowsState {
  uint8_t style;
  uint8_t shown;
  int16_t x1, x2, y1, y2;
  uint16_t animation[2];
  uint16_t nudge[2];
  uint16_t tileBase;
};

// Compositions by style, then first or second arrow (mirrored).
constexpr uint16_t kSideArrow[] = {2, 0, 0, 0, 8, 0, 6};
constexpr uint16_t kSideArrowMirrored[] = {2, 0, kSpriteHFlip, 0, 8, kSpriteHFlip, 6};
constexpr uint16_t kStackedArrow[] = {1, kSpriteShapeWide, 0, 0};
constexpr uint16_t kStackedArrowMirrored[] = {1, kSpriteShapeWide, kSpriteVFlip, 0};
constexpr const uint16_t* kScrollArrowSprites[2][2] = {
    {kSideArrow, kSideArrowMirrored},
    {kStackedArrow, kStackedArrowMirrored},
};

// Zeroes the whole state, so neither arrow shows until SetScrollArrowsShown runs. Settings made
// before this step would be lost.
void ScrollArrowsInit(Proc* proc) { *ProcUserArea<ScrollArrowsState>(proc) = {}; }

// Advances arrow n's animation and returns how far it stands out from its place.
int AdvanceScrollArrow(ScrollArrowsState* s, int n) {
  // A nudged arrow runs its animation at four times the speed: a frame of 8 counter values passes
  // in 2 draws instead of 8.
  if (s->nudge[n] != 0) {
    s->animation[n] = static_cast<uint16_t>(s->animation[n] + 4);
    ++s->nudge[n];
  } else {
    ++s->animation[n];
  }
  if (s->animation[n] >= kScrollArrowCycle) s->animation[n] = 0;
  if (s->nudge[n] == 0) return 0;
  // The nudge counter runs from 1 to 32 and the shift falls with it: 4 pixels while it is 2 to 7,
  // then 3, 2 and 1 for 8 draws each. At 32 the shift is 0 and the counter returns to 0, which
  // ends the nudge.
  const int shift = 4 - s->nudge[n] / 8;
  if (s->nudge[n] / 8 == 4) s->nudge[n] = 0;
  return shift;
}

void ScrollArrowsDraw(Proc* proc) {
  KVD_SPRITE_DRAWER();
  ScrollArrowsState* s = ProcUserArea<ScrollArrowsState>(proc);
  const int style = s->style & 1;
  for (int n = 0; n < 2; ++n) {
    // The first arrow moves towards smaller coordinates and the second towards larger ones. This
    // runs before the shown test, so a hidden arrow's animation and nudge keep counting.
    const int shift = (n == 0 ? -1 : 1) * AdvanceScrollArrow(s, n);
    if (!(s->shown >> n & 1)) continue;
    int x = n == 0 ? s->x1 : s->x2;
    int y = n == 0 ? s->y1 : s->y2;
    (style == 0 ? x : y) += shift;
    // A side arrow nudged outward stops at the picture's edge: an arrow
    // beside the screen's edge jumps no further than its last pixels.
    if (style == 0) x = std::clamp(x, 0, kScrollArrowPictureWidth - kSideArrowWidth);
    const int frame = s->animation[n] / 8;
    // A side arrow stacks two 8 x 8 sprites, the lower one 6 tiles on: frame 3 uses tiles 3 and 9
    // from the base. A stacked arrow is one 16 x 8 sprite, so its frames lie 2 tiles apart and
    // frame 3 starts at tile 6.
    const int tile = s->tileBase + (style == 0 ? frame : 2 * frame);
    QueueSpriteUnclipped(kScrollArrowLayer, x & 0x1FF, y, kScrollArrowSprites[style][n], tile);
  }
}

constexpr ProcCommand kScrollArrowsScript[] = {
    ProcCmdCall(ScrollArrowsInit),
    ProcCmdYield(),
    ProcCmdSetRoutine(ScrollArrowsDraw),
    ProcCmdEnd(),
};

// Page arrow compositions: nine 32 x 8 sprites in three rows of three
// columns, each named by a tile with flips in the high byte.
struct PageArrowFrame {
  uint8_t rowY[3];
  uint16_t tiles[3][3];
};

constexpr uint16_t H = kFlipH << 8;
constexpr uint16_t V = kFlipV << 8;

constexpr PageArrowFrame kPageArrowFrames[] = {
    {{0, 4, 12}, {{0, 1, 1}, {5, 6, 6}, {10, 11, 11}}},                                      // 0
    {{0, 4, 12}, {{1, 1, 0 | H}, {6, 6, 5 | H}, {11, 11, 10 | H}}},                          // 1
    {{0, 8, 12}, {{10 | V, 11 | V, 11 | V}, {5, 6, 6}, {0 | V, 1 | V, 1 | V}}},              // 2
    {{0, 8, 12}, {{11 | V, 11 | V, 10 | H | V}, {6, 6, 5 | H}, {1 | V, 1 | V, 0 | H | V}}},  // 3
};
constexpr int kPageArrowFrameCount = static_cast<int>(std::size(kPageArrowFrames));

struct PageArrowLists {
  uint16_t lists[kPageArrowFrameCount][1 + 9 * 3];
};

// Packs each frame into a sprite count and three attribute words per sprite. The flips in a tile's
// high byte move to bits 12 and 13 of attribute 1: frame 1, top row, last column holds 0 | H and
// becomes 0x4000 | 0x1000 | 64 = 0x5040, with tile 0.
constexpr PageArrowLists BuildPageArrowLists() {
  PageArrowLists table{};
  for (int f = 0; f < kPageArrowFrameCount; ++f) {
    uint16_t* list = table.lists[f];
    *list++ = 9;
    for (int row = 0; row < 3; ++row) {
      for (int column = 0; column < 3; ++column) {
        const uint16_t tile = kPageArrowFrames[f].tiles[row][column];
        *list++ = static_cast<uint16_t>(kSpriteShapeWide | kPageArrowFrames[f].rowY[row]);
        *list++ = static_cast<uint16_t>(1 << kSpriteSizeShift | (tile >> 8) << 12 | 32 * column);
        *list++ = static_cast<uint16_t>(tile & 0xFF);
      }
    }
  }
  return table;
}

constexpr PageArrowLists kPageArrowLists = BuildPageArrowLists();

struct PageArrowEntry {
  uint8_t shown;
  uint8_t frame;
  uint16_t x;  // 9 bits
  uint16_t y;  // 8 bits
};

struct PageArrowsState {
  PageArrowEntry entries[kPageArrowCount];
  uint16_t tileAttribute;
  uint16_t attr0Addend;
  uint8_t drawLayer;
};

// Hides the four entries and touches nothing else; the tile, addend and layer come from
// StartPageArrows.
void PageArrowsInit(Proc* proc) {
  for (PageArrowEntry& entry : ProcUserArea<PageArrowsState>(proc)->entries) entry.shown = 0;
}

void PageArrowsDraw(Proc* proc) {
  KVD_SPRITE_DRAWER();
  const PageArrowsState* s = ProcUserArea<PageArrowsState>(proc);
  // The frame is taken modulo the number of compositions, so a frame of 5 draws as frame 1.
  for (const PageArrowEntry& entry : s->entries) {
    if (!entry.shown) continue;
    // The addend's bits land in attribute 0 above the 8-bit y position.
    QueueSpriteUnclipped(s->drawLayer, entry.x, entry.y + s->attr0Addend,
                         kPageArrowLists.lists[entry.frame % kPageArrowFrameCount], s->tileAttribute);
  }
}

constexpr ProcCommand kPageArrowsScript[] = {
    ProcCmdCall(PageArrowsInit),
    ProcCmdYield(),
    ProcCmdSetRoutine(PageArrowsDraw),
    ProcCmdEnd(),
};

}  // namespace

Proc* StartScrollArrows(Proc* parent) { return ProcSpawn(kScrollArrowsScript, parent); }

void SetScrollArrowsGfx(int style, int objVramOffset, int palette) {
  ScrollArrowsState* s = FirstProcState<ScrollArrowsState>(kScrollArrowsScript);
  if (!s) return;
  LoadObjPalette(kInterfaceSpritePalette, palette);
  Decompress(ConsoleAddress<const void>(kScrollArrowTiles[style & 1]), ObjVram(objVramOffset));
  // Tile number in the low bits, palette from bit 12: offset 0x2000 with palette 3 gives 0x100 +
  // 0x3000 = 0x3100. The draw adds the animation frame to this value.
  s->tileBase = static_cast<uint16_t>(objVramOffset / 32 + palette * 4096);
  s->style = static_cast<uint8_t>(style);
}

void SetScrollArrowsShown(int bits) {
  if (ScrollArrowsState* s = FirstProcState<ScrollArrowsState>(kScrollArrowsScript)) {
    s->shown = static_cast<uint8_t>(bits);
  }
}

void SetScrollArrowsPosition(int x1, int y1, int x2, int y2) {
  if (ScrollArrowsState* s = FirstProcState<ScrollArrowsState>(kScrollArrowsScript)) {
    s->x1 = static_cast<int16_t>(x1);
    s->y1 = static_cast<int16_t>(y1);
    s->x2 = static_cast<int16_t>(x2);
    s->y2 = static_cast<int16_t>(y2);
  }
}

void NudgeScrollArrow(int n) {
  ScrollArrowsState* s = FirstProcState<ScrollArrowsState>(kScrollArrowsScript);
  if (!s || n < 0 || n > 3) return;
  // Writing 1 starts the count that AdvanceScrollArrow carries on; during a running nudge it
  // begins again from the full 4 pixels.
  s->nudge[n & 1] = 1;
}

void EndScrollArrows() { EndProcsOfScript(kScrollArrowsScript); }

Proc* StartPageArrows(int drawLayer, int objVramOffset, int paletteBank, int tileAdd, int attr0Addend,
                      Proc* parent) {
  // Ends a running set first, since the setters look up a single process by its script and could
  // otherwise reach the old one.
  EndPageArrows();
  Proc* proc = ProcSpawn(kPageArrowsScript, parent);
  Decompress(ConsoleAddress<const void>(kPageArrowTiles), ObjVram(objVramOffset));
  LoadObjPalette(kPageArrowPalette, paletteBank);
  PageArrowsState* s = ProcUserArea<PageArrowsState>(proc);
  // The tile number is cut to 12 bits so that a large offset cannot spill into the palette bits;
  // tileAdd goes in uncut.
  s->tileAttribute = static_cast<uint16_t>(tileAdd + paletteBank * 4096 + objVramOffset / 32 % 4096);
  s->attr0Addend = static_cast<uint16_t>(attr0Addend);
  s->drawLayer = static_cast<uint8_t>(drawLayer);
  return proc;
}

void SetPageArrow(int n, int x, int y, int frame) {
  if (PageArrowsState* s = FirstProcState<PageArrowsState>(kPageArrowsScript)) {
    // x wraps to 9 bits and y to 8, the widths of the sprite position fields: -4 becomes 508 and
    // 252. Cutting y also leaves the upper bits of attribute 0 free for the addend. n must lie
    // from 0 to kPageArrowCount - 1.
    s->entries[n] = {1, static_cast<uint8_t>(frame), static_cast<uint16_t>(x & 0x1FF),
                     static_cast<uint16_t>(y & 0xFF)};
  }
}

void HidePageArrow(int n) {
  if (PageArrowsState* s = FirstProcState<PageArrowsState>(kPageArrowsScript)) s->entries[n].shown = 0;
}

void EndPageArrows() { EndProcsOfScript(kPageArrowsScript); }
