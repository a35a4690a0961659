#include "mapplay/battle_map_main.h"

#include "engine/sound/music_control.h"
#include "rules/map_camera.h"

void PlayPhaseMusic() { CrossFadeToSong(PhaseMusicId(), 3, nullptr); }

// NOT BUILT YET: the battle map's main loop; the process only has to exist
// (the widescreen view looks for it), and it waits at its labels.
const ProcCommand kBattleMapMainScript[] = {
    ProcCmdName("E_BMAPMAIN"),
    ProcCmdHalt(),
    ProcCmdLabel(kBattleMapMainChapterChange),
    ProcCmdHalt(),
    ProcCmdEnd(),
};

// NOT BUILT YET: the phases; only their scripts' names exist.
const ProcCommand kComputerPhaseScript[] = {ProcCmdName("E_CPPHASE"), ProcCmdHalt(), ProcCmdEnd()};
const ProcCommand kBerserkPhaseScript[] = {ProcCmdName("E_BSKPHASE"), ProcCmdHalt(), ProcCmdEnd()};
