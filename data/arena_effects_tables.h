// The link arena's map effects: the ROM data they read at fixed addresses and
// the program's own tables (panel places, the pop-up hop, standings rows).
#pragma once

#include <cstdint>

#include "port/core/memory_map.h"

// Score panels and pop-ups.
constexpr uint32_t kArenaPanelGraphicsTable = 0x087C0340;  // per language
constexpr uint32_t kArenaPanelGraphicsVram = 0x06002800;
constexpr uint32_t kArenaPanelGreyPalette = 0x087CE588;  // a team with no unit left
constexpr uint32_t kArenaPopupFontVram = ObjTileAddress(0x180);

// Standings screen.
constexpr uint32_t kArenaStandingsGraphicsTableA = 0x087BF9A0;  // per language
constexpr uint32_t kArenaStandingsGraphicsTableB = 0x087BF9B4;  // per language
constexpr uint32_t kArenaStandingsGraphicsVramA = ObjTileAddress(0x300);
constexpr uint32_t kArenaStandingsGraphicsVramB = ObjTileAddress(0x340);
constexpr uint32_t kArenaStandingsObjPalette = 0x087CE5A8;
constexpr uint32_t kArenaStandingsBackdropPalettes = 0x087D3090;
constexpr uint32_t kArenaStandingsBandTiles = 0x087CAE04;
constexpr uint32_t kArenaStandingsBandTilesVram = 0x06000F00;
constexpr uint32_t kArenaStandingsBackdropTiles = 0x087D19E4;
constexpr uint32_t kArenaStandingsBackdropMap = 0x087D3110;
constexpr uint32_t kArenaStandingsOwnBand = 0x087CE668;
constexpr uint32_t kArenaStandingsFontVram = ObjTileAddress(0x100);
constexpr uint32_t kArenaStandingsMusicPlayerIndex = 0x084303BC;  // 16-bit

// Panel places by screen slot: the top-left tile of the 6 x 4 panel.
struct ArenaPanelPlace {
  uint8_t column;
  uint8_t row;
};
constexpr int kArenaSlots = 4;
extern const ArenaPanelPlace kArenaPanelPlaces[kArenaSlots];

// Where a quiet pop-up starts, from the unit's pixel position, by slot.
struct ArenaPixelOffset {
  int8_t x;
  int8_t y;
};
extern const ArenaPixelOffset kArenaPopupStartOffsets[kArenaSlots];

// The pop-up's hop over its zoom frames 4..22: x added when the unit stands
// on column 8, else subtracted; y subtracted.
constexpr int kArenaHopSteps = 19;
constexpr int kArenaHopFirstFrame = 4;
constexpr int kArenaHopColumn = 8;
extern const ArenaPixelOffset kArenaHopOffsets[kArenaHopSteps];

// The map rows of background 2 where each rank's band lies, rank 0 first,
// for 2, 3 and 4 teams (unused entries 0).
constexpr int kArenaMinTeams = 2;
constexpr int kArenaMaxTeams = 4;
extern const uint8_t kArenaStandingsBandRows[kArenaMaxTeams - kArenaMinTeams + 1][kArenaMaxTeams];
// A rank is revealed when the scroll's map row reaches its band row + 4.
constexpr int kArenaRevealRowLead = 4;

// The standings rows' team badges: a tile offset per team.
extern const uint8_t kArenaTeamBadgeTiles[kArenaMaxTeams];

// The warp's tile effect: the column pictures' tiles go here (tile 0x220 of
// background 2's tile base) in background palette 3.
constexpr uint32_t kArenaWarpTilesVram = 0x06004400;
