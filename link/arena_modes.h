// The arena's battle, results and rules modes, each a script the lobby runs
// as its blocking child.
#pragma once

#include "engine/core/proc.h"

extern const ProcCommand kPracticeModeScript[];  // "SIOPRA"
extern const ProcCommand kLinkedModeScript[];    // "SIOBAT"
extern const ProcCommand kResultsScript[];       // "SIORESULT"
extern const ProcCommand kRulesScreenScript[];   // the rules screen
