// The computer players' phases, declared with the battle map's main process.
#include "mapplay/battle_map_main.h"

// NOT BUILT YET: the computer players; each phase ends at once.
const ProcCommand kComputerPhaseScript[] = {ProcCmdName("E_CPPHASE"), ProcCmdEnd()};
const ProcCommand kBerserkPhaseScript[] = {ProcCmdName("E_BSKPHASE"), ProcCmdEnd()};
