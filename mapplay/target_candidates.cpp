#include "mapplay/target_candidates.h"

namespace {

// NOT BUILT YET: the list's origin and the ring that target selections
// link; only plain storage.
TargetCandidate gCandidates[kTargetCandidateCapacity];
int gCandidateCount;

}  // namespace

void BeginTargetCandidates(int, int) { gCandidateCount = 0; }

void AddTargetCandidate(int x, int y, int unitId, int extra) {
  if (gCandidateCount >= kTargetCandidateCapacity) return;
  TargetCandidate& c = gCandidates[gCandidateCount++];
  c = {};
  c.x = static_cast<int8_t>(x);
  c.y = static_cast<int8_t>(y);
  c.unitId = static_cast<uint8_t>(unitId);
  c.extra = static_cast<uint8_t>(extra);
}

int GetTargetCandidateCount() { return gCandidateCount; }

TargetCandidate* GetTargetCandidate(int n) {
  return n >= 0 && n < gCandidateCount ? &gCandidates[n] : nullptr;
}
