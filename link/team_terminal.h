// The team terminal "SIOTERM": teams built from a saved game's units.
#pragma once

#include "engine/core/proc.h"

extern const ProcCommand kTeamTerminalScript[];
