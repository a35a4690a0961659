// The level-up screen's tables: where each of the eight statistic rows is
// drawn with which label, the banner's layers and the schedule that starts
// them, and the per-language lists of the banner's pictures, filled from
// the ROM when a banner starts.
#pragma once

#include <cstdint>

#include "battleanim/efx_layers.h"

// The level-up window's pictures in the ROM, which the map's level-up box
// shows too.
constexpr uint32_t kLevelupWindowTilesRom = 0x08A44E70;
constexpr uint32_t kLevelupWindowMapRom = 0x08A452A8;
constexpr uint32_t kLevelupWindowPaletteRom = 0x08A453D0;
constexpr uint32_t kLevelupArrowTilesRom = 0x08A52EFC;
constexpr uint32_t kLevelupArrowPalettesRom = 0x08A52E9C;  // two banks
constexpr uint32_t kLevelupArrowRampRomA = 0x08A52148;     // colour ramps the arrows cycle through
constexpr uint32_t kLevelupArrowRampRomB = 0x08A52188;
constexpr uint32_t kLevelupSmallDigitsRom = 0x08A5318C;  // 32 bytes a digit; the lower halves 0x400 on

constexpr int kLevelupStatRowCount = 8;

// One statistic row: its label (the second for units that use magic), the
// BG2 map entry of the label (row x 32 + column; the number stands three
// columns to the right) and the battle unit's gain that raises it.
struct LevelupStatRow {
  uint16_t label;
  uint16_t magicLabel;
  uint16_t mapEntry;
  uint8_t gain;  // BattleGain
};
extern const LevelupStatRow kLevelupStatRows[kLevelupStatRowCount];

// The banner's pictures by frame value, for the current language.
constexpr int kLvupBgFrameCount = 11;
constexpr int kLvupBg2FrameCount = 6;
extern uint32_t gLvupBgMaps[kLvupBgFrameCount];
extern uint32_t gLvupBgGfx[kLvupBgFrameCount];
extern uint32_t gLvupBg2Maps[kLvupBg2FrameCount];
extern uint32_t gLvupBg2Gfx[kLvupBg2FrameCount];  // one picture, named for each frame

// ROM words naming the lists by language.
constexpr uint32_t kLvupBgMapListsRom = 0x08999B9C;
constexpr uint32_t kLvupBgGfxListsRom = 0x08999C8C;
constexpr uint32_t kLvupBg2MapListsRom = 0x08999D30;
constexpr uint32_t kLvupBg2GfxRom = 0x08999D44;

// The banner's layers.
extern const EfxBgLayer kLvupBgLayer;          // "efxLvupBG"
extern const EfxBgLayer kLvupBg2Layer;         // "efxLvupBG2"
extern const EfxRoutineLayer kLvupObj2Layer;   // "efxLvupOBJ2"
extern const EfxRoutineLayer kLvupBgColLayer;  // "efxLvupBGCOL"

// The banner's schedule by the level-up's own frame counter: layers at the
// levelling animation, and calls (the cast glow, the placed sprite).
extern const EfxTimelineRow kLevelupBannerRows[6];
constexpr int kLevelupBannerFrames = 82;
