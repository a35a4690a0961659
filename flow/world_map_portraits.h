// The world map's two portrait windows: while characters talk on the world
// map their portraits slide into a window at the top of the screen and fade
// in by alpha blending, then slide out and fade away when they stop.
#pragma once

#include <cstdint>

struct Proc;
struct ProcCommand;

constexpr int kGmapPortraitSlotCount = 2;

// GmapPortraitSlot::animation.
constexpr uint16_t kPortraitStepMask = 0x00FF;  // 0..16
constexpr uint16_t kPortraitFromRight = 0x0100;
constexpr uint16_t kPortraitFromLeft = 0x0200;
constexpr uint16_t kPortraitDirectionMask = 0x0300;
constexpr uint16_t kPortraitLarge = 0x0400;
constexpr uint16_t kPortraitSlidingIn = 0x0800;
constexpr uint16_t kPortraitSlidingOut = 0x1000;

// GmapPortraitSlot::state.
constexpr uint8_t kPortraitSteady = 0;
constexpr uint8_t kPortraitFadingIn = 1;
constexpr uint8_t kPortraitLeaving = 255;

constexpr uint16_t kPortraitNone = 0xFFFF;
constexpr int kPortraitFaceY = 28;
constexpr int kPortraitFacePalette = 4;  // BG palette of the window frames
constexpr int kPortraitLevelFull = 32;
constexpr int kPortraitFadeStep = 2;
constexpr int kPortraitSlideSteps = 16;
constexpr int kPortraitFrameRow = 3;

struct GmapPortraitSlot {
  int16_t baseX;
  uint16_t animation;
  Proc* face;  // null: empty
  uint16_t portrait;
  uint8_t state;
};

// User area of the slot holder, a child of the window process.
struct GmapPortraitHolder {
  GmapPortraitSlot slots[kGmapPortraitSlotCount];
};

// User area of the portrait window process.
struct GmapPortraitWindow {
  Proc* holder;
  int8_t fadeStep;  // +2 fading in, -2 fading out, 0 idle
  uint8_t level;    // 0..32, shared by both windows
  uint8_t counter;  // 0..53, not read
};

extern const ProcCommand kGmapPortraitsScript[];
extern const ProcCommand kGmapPortraitHolderScript[];

Proc* StartGmapPortraits(Proc* parent);  // null parent: tree 3
void EndGmapPortraits();
// The window proc's level / 2, or 16 without one.
int GetGmapPortraitBlendLevel();
// The running window proc's slot, or null without one or outside 0..1.
GmapPortraitSlot* GetGmapPortraitSlot(int slot);
GmapPortraitWindow* GetGmapPortraitWindow();

// Flags: bits 0-7 base x, 8-9 slide direction, 10 large window, 13-14 the
// face's sprite layer, 15 the face starts black.
void ShowWorldMapPortrait(int slot, int portrait, int flags);
// Direction bits 8-9: 0x100 out to the left, 0x200 out to the right.
void HideWorldMapPortrait(int slot, int direction);
void HideAllGmapPortraits();

// The window frames' background and tiles: BG2 and tile 640 while the
// region map is shown, BG1 and tile 192 otherwise.
int GmapPortraitBg();
int GmapPortraitFaceTile();
int GmapPortraitFrameBase();
// The face x of a slide at step t (0..15) from a base x.
int GmapPortraitSlideX(uint16_t animation, int baseX, int t);
