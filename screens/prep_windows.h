// Window graphics shared by the preparation screens and the sprite-drawn
// window box their prompts and headers use.
#pragma once

#include <cstdint>

#include "engine/ui/window.h"

constexpr uint32_t kPrepWindowTiles = 0x08AE91F0;
constexpr uint32_t kPrepFrameSpriteTiles = 0x08AE90FC;
constexpr uint32_t kPrepFrameSpritePalette = kWindowColorPalettes[3];

void LoadPrepWindowGraphics(int vramOffset, int paletteBank);  // tiles and the window colour's palette
void LoadPrepFrameSprites(int objVramOffset, int paletteBank);

// A box of (w + 1) x (h + 1) tiles drawn as sprites this frame, its top left
// at (x, y); tile attributes give the base tile and palette. Nothing for
// w or h of 0 or less.
void DrawSpriteWindowBox(int x, int y, int w, int h, int tileAttributes);

struct Proc;
// The party's gold as a sprite indicator at (x, y) in the sprite palette,
// drawn by a child of the parent until it is ended.
void StartPrepGoldIndicator(Proc* parent, int x, int y, int palette);
void EndPrepGoldIndicator();
