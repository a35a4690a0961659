// The frame every link arena screen shares: the background layout, the blend
// settings, the screen-title picture, the colour cycles that hold while a
// screen fades, the arena's window sprite and the item-uses operation.
#pragma once

#include <cstdint>

#include "data/arena_frame_tables.h"
#include "engine/ui/window.h"
#include "port/core/memory_map.h"

struct TextLine;

// The window picture (by language) and its colours; the support viewer's
// title sprites are the same picture.
constexpr uint32_t kArenaWindowGraphicsTable = 0x08ADE28C;
constexpr uint32_t kArenaWindowPalette = 0x08AEA8A8;
constexpr uint32_t kArenaWindowObjVram = kObjVramBase + 0x3000;  // where the picture is unpacked

struct Proc;
struct MapUnit;

// Screen-title pictures.
constexpr int kArenaTitlePictureCount = 7;
constexpr int kArenaTitlePictureBytes = 320;  // one tile row of a 10 x 2-tile picture
constexpr uint32_t kArenaTitleObjVram = kObjVramBase + 0x4000;
constexpr uint32_t kArenaTitleSecondRowObjVram = kArenaTitleObjVram + 0x400;
constexpr int kArenaTitleDefaultTileOffset = 0x5C00;
constexpr int kArenaTitleX = 20;
constexpr int kArenaTitleY = 8;
constexpr int kArenaTitleLayer = 4;
constexpr uint16_t kArenaTitleAttribute = 0x3200;  // palette 3, the tiles at 0x06014000

// Where picture p's first tile row starts in the language's title strip.
int ArenaTitlePictureOffset(int picture);

// A list window that shows "all layers": the four backgrounds and the
// sprites, and not the colour effects. Neither the other window nor the
// outside has the effects either, so with the windows on the arena blend
// shows nowhere: were it on inside the list window alone, the title frame
// and backdrop would change brightness at the window's edge. (Where a
// window is meant to carry the effects too, it is said so.)
constexpr uint16_t kArenaWindowAllLayers = 0x1F;

void ResetLinkArenaDisplay();  // backgrounds, priorities, map window graphics, object banks 8-9
void SetArenaBlend();
void SetArenaBlendNoWindows();
void SetArenaBlendSoft();  // weights 8 and 12 over backgrounds 1-3
void ClearArenaBlend();

Proc* StartArenaTitlePicture(Proc* parent, int picture, int tileOffset);  // offset 0: 0x5C00
void EndArenaTitlePicture();
bool IsArenaTitlePictureShown();  // its proc runs

// One step of a colour cycle at the current play clock (`step` for the
// cycles that take it); nothing while fade-busy or when the ROM lacks the
// colours.
void StepArenaColorCycle(ArenaColorCycle cycle, int step = 0);
// The sprite bank holding a cycle's colours, shifted into a tile attribute:
// the piece that pulses is drawn in it.
uint16_t ArenaColorCycleAttribute(ArenaColorCycle cycle);
// Object colour 305 as the highlighted lobby button's grey pulse.
void PulseArenaButtonGrey(int counter);
constexpr int kArenaButtonGreyColor = 305;

void LoadArenaWindowGraphics();
void DrawArenaWindow(int x, int y);
// A two-answer dialog's words (messages `first` and `second`) in `line`,
// which stands at x `lineX`, `lineX - firstHandX` pixels past the first
// answer's hand, and where the hand stands at each answer. The first word
// stands at the line's start; the second hand kArenaDialogHandStep past the
// first, or, where the first word is wider than the 18 pixels that leaves
// it, just past that word's end (the hand's box starts after its blank
// column); the second word stands as far past its hand as the first does
// past its own, so that neither finger touches the word after it. Only
// where the two would pass the line's end does the first word end on its
// last whole letter before the second hand's box. (A design choice: at the
// hands' own places, 40 pixels apart, a first word of five letters would
// run under the second hand, and the second word would start where the
// hand's finger ends.)
constexpr int kArenaDialogHandStep = 40;
struct ArenaDialogHands {
  int16_t x[2];  // the hand's x at the first and the second answer
};
ArenaDialogHands DrawArenaDialogWords(TextLine* line, int lineX, int firstHandX, int first, int second);
// A design choice: the window stands on the layer after the pointing
// hand's, so that the hand that points at its words is drawn in front of
// it; on the layer before, the window's body hid the hand.
constexpr int kArenaWindowLayer = kPointingHandLayer + 1;
constexpr uint16_t kArenaWindowAttribute = 0x2740;

// Every item the unit holds gets 255 uses; empty slots stay empty.
void SetUnitItemsFullUses(MapUnit* unit);
void SetUnitItemFullUses(MapUnit* unit, int slot);
