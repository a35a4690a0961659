// The widescreen view: more of the battle map beside the 240-pixel picture,
// and the sprite tags that tell map sprites from interface sprites.
#pragma once

#include <cstdint>

// Renders the visible lines at the frame width; reports the width (240..320).
uint32_t* ComposeWideFrame(int* width);
// Frame width: clamped to 240..320 and rounded down to even.
void SetFrameWidth(int width);
int FrameWidth();

// Current sprite tag: 0 interface sprite, 1 map sprite, 2 screen-wrapping sprite.
int CurrentSpriteTag();
void SetCurrentSpriteTag(int tag);
// Sprite-table entries about to be written (console address of the first, count).
void TagSpriteEntries(uint32_t firstEntry, int count);
// Sprite-table entries just uploaded.
void CommitSpriteTags(uint32_t firstEntry, int count);
