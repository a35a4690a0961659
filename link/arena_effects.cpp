/*
 * Supplies placeholder bodies for the arena's visual effects, so that the battle can run through
 * its phases without them. Each reports its name through the not-built helpers, and the results it
 * hands back leave the caller nothing to wait for.
 */
#include "link/arena_effects.h"

#include "engine/core/proc.h"
#include "port/core/not_built.h"

// NOT BUILT YET: the warps, score panels, pop-ups and standings. The warp
// and the pop-ups end at once; the standings screen ends at once.
Proc* StartArenaWarp(MapUnit*, MoveUnit*, int x, int y, int, bool, Proc*) {
  // The null result means that no proc was started, so the parent is not blocked.
  NotBuilt("arena effects", "StartArenaWarp", {x, y});
  return nullptr;
}

Proc* StartArenaWarpIn(MapUnit*, MoveUnit*, int x, int y, int, bool, Proc*) {
  NotBuilt("arena effects", "StartArenaWarpIn", {x, y});
  return nullptr;
}

bool IsArenaWarpRunning() { return NotBuiltAnswer("arena effects", "IsArenaWarpRunning", 0) != 0; }

void StartArenaScorePanels() { NotBuilt("arena effects", "StartArenaScorePanels"); }

void EndArenaScorePanels() { NotBuilt("arena effects", "EndArenaScorePanels"); }

int ShowArenaScoreGains(int x, int y, const char*, bool withBanner, Proc*) {
  return NotBuiltAnswer("arena effects", "ShowArenaScoreGains", 0, {x, y, withBanner});
}

int ShowScoreGainsWithBanner(Proc*) { return NotBuiltAnswer("arena effects", "ShowScoreGainsWithBanner", 0); }

int ShowScoreGainsQuiet(Proc*) { return NotBuiltAnswer("arena effects", "ShowScoreGainsQuiet", 0); }

void SortArenaStandings(ArenaStandings* list) {
  NotBuilt("arena effects", "SortArenaStandings");
  // An empty count keeps a caller from reading entries that were not filled in.
  if (list) list->count = 0;
}

const ProcCommand kArenaStandingsScript[] = {
    ProcCmdCall([](Proc*) { NotBuilt("arena effects", "ArenaStandings"); }),
    ProcCmdEnd(),
};

// Blocks the parent only until the script's single call has run.
Proc* StartArenaStandings(Proc* parent) { return ProcSpawnBlocking(kArenaStandingsScript, parent); }
