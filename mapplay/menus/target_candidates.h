// The target-candidate list: the units or tiles an action may aim at, built
// before a target selection starts and linked into the ring its cursor
// walks. Effects that act on several units in turn use it as a plain work
// list too.
#pragma once

#include <cstdint>

#include "engine/ui/menu.h"

constexpr int kTargetCandidateCapacity = 64;

struct TargetCandidateList {
  int16_t originX;  // the tile distances are measured from
  int16_t originY;
  int32_t count;
  TargetCandidate entries[kTargetCandidateCapacity];  // in the order they were added
};

extern TargetCandidateList gTargetCandidates;

void BeginTargetCandidates(int x, int y);                      // empties the list, (x, y) its origin
void AddTargetCandidate(int x, int y, int unitId, int extra);  // dropped, with a log line, when full
int CountTargetCandidates();
TargetCandidate* GetTargetCandidate(int n);  // null outside the count
TargetCandidate* LinkTargetCandidates();     // the ring's links; its first candidate, null when empty

// The older name of CountTargetCandidates, for callers written before it.
inline int GetTargetCandidateCount() { return CountTargetCandidates(); }
