// The small menu spell effects' program data: each kind's parts (their
// frame tables, ROM graphics, palettes, maps and sprite scripts) and the
// Mistyrain timeline's sprites.
#pragma once

#include <cstdint>

#include "battleanim/mini_efx.h"
#include "data/efx_frame_table_index.h"

constexpr int kMiniEfxFrameTableCheckCount = 4;
extern const EfxFrameTableCheck kMiniEfxFrameTableChecks[];  // no bound: see efx_frame_table_index.h

// Rows 1-8 of the effects (row 0 is none).
extern const MiniEfxKindRow kMiniEfxKindRows[kMiniEfxKinds];

// Mistyrain: its two backgrounds, the sprite whose script is switched three
// times and the one whose script restarts every 40 frames.
extern const MiniEfxBgPart kMiniMistyrainBg1;
extern const MiniEfxBgPart kMiniMistyrainBg2;
constexpr int kMiniMistyrainBg2Frame = 94;
constexpr int kMiniMistyrainObjFrame = 16;
constexpr int kMiniMistyrainObj2Frame = 75;
constexpr int kMiniMistyrainStopFrame = 114;

// The sprite is made on the placeholder and takes the battle sprite's three
// looks at these frames of its own count (its first step the frame it
// starts): 32, 11 and 22 frames; it is deleted at the end frame.
constexpr int kMiniMistyrainObjLooks = 3;
extern const int16_t kMiniMistyrainObjLookFrames[kMiniMistyrainObjLooks];
constexpr int kMiniMistyrainObjEnd = 66;
constexpr int kMiniMistyrainObj2First = 15;  // frames before the first restart
constexpr int kMiniMistyrainObj2Period = 40;
constexpr int kMiniMistyrainObj2X = -56;
constexpr int kMiniMistyrainObj2Y = -4;
constexpr int kMiniMistyrainObj2Priority = 20;

// Myrrh: the second palette of battle animation 196 into sprite banks 2 and 3.
constexpr int kMiniMyrrhAnim = 196;
constexpr int kMiniMyrrhPaletteIndex = 1;
constexpr int kMiniMyrrhBanks[2] = {2, 3};

// The sleeps of the main scripts.
constexpr int kMiniEfxShortLife = 50;
constexpr int kMiniEfxLiveLife = 70;
constexpr int kMiniEfxMistyrainTail = 170;
constexpr int kMiniEfxKind7Wait = 24;
constexpr int kMiniEfxKind7Tail = 72;
constexpr int kMiniEfxKind8Wait = 62;
constexpr int kMiniEfxKind8Tail = 138;
