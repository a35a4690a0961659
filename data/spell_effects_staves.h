// The staff members of the spell effect family: the four healing staves
// (38-41) on one table of rows, the area heal in two colourings (42, 43),
// and the six status staves (44-49).
#pragma once

#include "battleanim/efx_layers.h"
#include "data/efx_frame_table_index.h"

// The healing sprites' colours, which the snowfall of the ice tome shares.
constexpr uint32_t kHealSpritePalette = 0x088B0B4C;
// The healing staves' colour strip, sprite script and tiles, and the small
// background's tiles and first plain 30 x 20 map.
constexpr uint32_t kHealStrip = 0x088B06F8;
constexpr uint32_t kHealSprite = 0x088B5738;
constexpr uint32_t kHealSpriteGfx = 0x088B08F8;
constexpr uint32_t kHealSmallBgGfx = 0x088AFC08;
constexpr uint32_t kHealSmallMap = 0x088AFD98;

extern const EfxStarterRow kLiveStarter;         // 38
extern const EfxStarterRow kReliveStarter;       // 39
extern const EfxStarterRow kRecoverStarter;      // 40
extern const EfxStarterRow kReblowStarter;       // 41
extern const EfxStarterRow kReserveStarters[2];  // 42, 43
extern const EfxStarterRow kRestStarter;         // 44
extern const EfxStarterRow kSilenceStarter;      // 45
extern const EfxStarterRow kSleepStarter;        // 46
extern const EfxStarterRow kHammarneStarter;     // 47
extern const EfxStarterRow kBerserkStarter;      // 48
extern const EfxStarterRow kMshieldStarter;      // 49

// Staff graphics the map's item animations show too.
constexpr uint32_t kHealLargeBgGfx = 0x088B0B6C;
constexpr uint32_t kRestBgPalette = 0x088BBBC8;
constexpr uint32_t kHammarneBgPalette = 0x088C16DC;
constexpr uint32_t kStatusSmallSpriteGfx = 0x088C75A8;
constexpr uint32_t kRestSpritePalette = 0x088C7790;
constexpr uint32_t kMshieldBgPalette = 0x088CE580;

extern const EfxRoutineLayer kLiveAlphaLayer;
extern const EfxRoutineLayer kReblowObjLayer;

// The area heal's foreground: one map for 220 frames.
extern const EfxFrame kReserveBg2Frames[2];
constexpr uint32_t kReserveBg2Map = 0x088B88C8;

// The area heal's four sounds, by the frame value of its first background.
extern const EfxPlacedSound kReserveSounds[4];

// The family's frame tables with the frames each is meant to last.
constexpr int kStaffFrameTableCheckCount = 13;
extern const EfxFrameTableCheck kStaffFrameTableChecks[];  // no bound: see efx_frame_table_index.h
