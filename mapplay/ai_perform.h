// "E_CPPERFORM": a computer player's decision played out on the map.
#pragma once

#include "engine/core/proc.h"

extern const ProcCommand kAiPerformScript[];  // "E_CPPERFORM"

void StartAiTargetCursor(int x, int y, int style, Proc* parent);
