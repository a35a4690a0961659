// The target-candidate list that target selections and the trap phase fill.
#pragma once

#include "engine/ui/menu.h"

constexpr int kTargetCandidateCapacity = 64;

void BeginTargetCandidates(int x, int y);                      // empties the list, (x, y) its origin
void AddTargetCandidate(int x, int y, int unitId, int extra);  // dropped when full
int GetTargetCandidateCount();
TargetCandidate* GetTargetCandidate(int n);
