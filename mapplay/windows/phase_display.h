// What every phase opens with: the camera placed where the phase begins, the
// phase banner, and the title shown when play runs straight into another
// chapter; also the camera step after the status screen.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"
#include "port/core/memory_map.h"

// The soft-edged band tiles that wipe over the map, and the player phase's
// band colours; the ending's logo bands use them as well.
constexpr uint32_t kWipeBandTilesRom = 0x087B684C;
constexpr uint32_t kWipeBandColorsRom = 0x087B69AC;
constexpr uint32_t kWipeBandTilesVram = kVramBase + 0x2000;
// The badge's tiles, and where they and the banner's text go.
constexpr uint32_t kPhaseBadgeTilesRom = 0x087B15E4;
constexpr uint32_t kPhaseBadgeTilesVram = ObjTileAddress(0x200);
constexpr uint32_t kPhaseBannerTextVram = kVramBase + 0x2800;
// The banner's sprite colours by phase: the player's, the other army's, the
// enemy's, and a fourth that only the link arena's fourth team shows.
constexpr uint32_t kPhaseBannerObjColors[4] = {kWipeBandColorsRom, 0x087B69EC, 0x087B69CC, 0x087B6A0C};
// The banner's text images (a table of compressed images by language) of
// the player's, the other army's and the enemy's phase.
constexpr uint32_t kPhaseBannerTextTables[3] = {0x087AC260, 0x087AC288, 0x087AC274};

extern const ProcCommand kPhaseStartCameraScript[];
extern const ProcCommand kPhaseBannerScript[];  // plays the phase's music at its end
extern const ProcCommand kChapterChangeTitleScript[];
extern const ProcCommand kAdjustCameraFromStatusScript[];  // "ADJUSTSFROMXI"

// The banner's pieces, which the link arena's banner shares: the text, wipe
// and window processes started under a parent; the window and blend they
// animate with their line hook; the wait that clears up once all three end.
void StartPhaseBannerPieces(Proc* parent);
void SetUpPhaseBanner(Proc* proc);
void WaitForBannerParts(Proc* proc);
