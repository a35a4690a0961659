// The battle scene's process scripts, the songs of the bosses and the
// arena's colour cycle.
#pragma once

#include <cstdint>

#include "battleanim/efx_framework.h"
#include "engine/core/proc.h"

extern const ProcCommand kEkrBattleDaemonScript[];    // "ekrBattleDaemon"
extern const ProcCommand kEkrBattleScript[];          // "ekrBattle"
extern const ProcCommand kEkrBattleStartingScript[];  // "ekrBattleStarting"
extern const ProcCommand kTransformSequenceScript[];
extern const ProcCommand kEkrBattleEndingScript[];  // "ekrBattleEnding"
extern const ProcCommand kEkrTogiInitScript[];      // "ekrTogiInitPROC"
extern const ProcCommand kEkrTogiColorScript[];     // "ekrTogiColor"
extern const ProcCommand kEkrTogiEndScript[];       // "ekrTogiEndPROC"
extern const ProcCommand kEkrHenseiInitScript[];    // "ekrHenseiInitPROC"
extern const ProcCommand kEkrHenseiEndScript[];     // "ekrHenseiEndPROC"

// The label of "ekrBattleEnding" where the closing motions start.
constexpr uint16_t kEkrBattleEndingMotionsLabel = 1;

// Characters with a song of their own when they stand on the left as an
// enemy; ended by {-1, -1}.
struct BossSong {
  int32_t character;
  int32_t song;
};
constexpr int kBossSongCount = 31;
extern const BossSong kBossSongTable[kBossSongCount + 1];

// The arena's three palette sets (four BG banks each) and their cycle.
constexpr int kArenaPaletteSetCount = 3;
extern const uint32_t kArenaPaletteSets[kArenaPaletteSetCount];
extern const EfxFrame kArenaColourFrames[kArenaPaletteSetCount + 1];
