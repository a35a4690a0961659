#include "link/arena_battle.h"

#include "link/link_arena_state.h"
#include "port/core/not_built.h"

ArenaAction gArenaAction;
uint8_t gArenaRoster[kArenaRosterSize];

// NOT BUILT YET: the arena battle; it ends at once as a stopped battle.
const ProcCommand kArenaBattleScript[] = {
    ProcCmdName("SIOMAIN"),
    ProcCmdCall([](Proc*) {
      NotBuilt("arena battle", "SIOMAIN");
      gLinkArena.battleEnd = kArenaBattleStopped;
    }),
    ProcCmdEnd(),
};

Proc* StartArenaBattle() { return ProcSpawn(kArenaBattleScript, 2); }

bool IsArenaBattleRunning() { return false; }

uint8_t GetNextArenaTeam(uint8_t team) { return NotBuiltAnswer("arena battle", "GetNextArenaTeam", team); }

uint8_t ArenaSlotTeam(int, int slot) { return static_cast<uint8_t>(slot); }
int ArenaTeamSlot(int, uint8_t team) { return team; }

int ComputeOwnArenaPlacing() { return NotBuiltAnswer("arena battle", "ComputeOwnArenaPlacing", 0); }

void SendArenaAction(uint8_t kind, uint8_t a, uint8_t b, uint8_t c) { gArenaAction = {kind, a, b, c}; }
