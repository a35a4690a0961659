// The arena's battle, results and rules modes, each a script the lobby runs
// as its blocking child. Each is defined with its screen: "SIOPRA" in
// link/arena_practice.cpp, "SIOBAT" in link/arena_linked.cpp, "SIORESULT" in
// link/arena_results.cpp and the rules screen in link/arena_rules.cpp.
#pragma once

#include "engine/core/proc.h"

extern const ProcCommand kPracticeModeScript[];  // "SIOPRA"
extern const ProcCommand kLinkedModeScript[];    // "SIOBAT"
extern const ProcCommand kResultsScript[];       // "SIORESULT"
extern const ProcCommand kRulesScreenScript[];   // the rules screen
