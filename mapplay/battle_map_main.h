// The battle map's main process and the phase processes it runs.
#pragma once

#include "engine/core/proc.h"

extern const ProcCommand kBattleMapMainScript[];  // "E_BMAPMAIN"
extern const ProcCommand kPlayerPhaseScript[];    // "E_PLAYERPHASE"
extern const ProcCommand kComputerPhaseScript[];  // "E_CPPHASE"
extern const ProcCommand kBerserkPhaseScript[];   // "E_BSKPHASE"

// Cross-fades to the current phase's song.
void PlayPhaseMusic();

// Label of the main process where play moves on to another chapter map.
constexpr int kBattleMapMainChapterChange = 2;
