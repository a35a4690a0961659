#include "mapplay/menus/target_candidates.h"

#include <array>
#include <cstdlib>

#include "engine/core/ewram_data.h"
#include "port/core/log.h"

EWRAM_DATA TargetCandidateList gTargetCandidates;

namespace {

// From this largest distance on, the list is walked in the order it was
// built instead of around the origin.
constexpr int kSpreadDistance = 3;

struct TileOffset {
  int8_t dx;
  int8_t dy;
};

// Every tile within two steps of the origin, clockwise from the origin
// itself and the tiles above it.
constexpr TileOffset kCloseRingOrder[] = {
    {0, 0},    // 1
    {0, -2},   // 2
    {0, -1},   // 3
    {1, -1},   // 4
    {1, 0},    // 5
    {2, 0},    // 6
    {1, 1},    // 7
    {0, 1},    // 8
    {0, 2},    // 9
    {-1, 1},   // 10
    {-1, 0},   // 11
    {-2, 0},   // 12
    {-1, -1},  // 13
};
static_assert(std::size(kCloseRingOrder) == 13);

int DistanceFromOrigin(const TargetCandidate& c) {
  return std::abs(c.x - gTargetCandidates.originX) + std::abs(c.y - gTargetCandidates.originY);
}

// Left (and Up) walks forward in the order of addition, Right (and Down)
// backward.
TargetCandidate* LinkInAdditionOrder() {
  const int count = gTargetCandidates.count;
  TargetCandidate* entries = gTargetCandidates.entries;
  for (int i = 0; i < count; ++i) {
    entries[i].previous = &entries[(i + 1) % count];
    entries[i].next = &entries[(i + count - 1) % count];
  }
  return &entries[0];
}

// Right (and Down) walks clockwise around the origin, Left (and Up) the
// other way.
TargetCandidate* LinkAroundOrigin() {
  TargetCandidate* first = nullptr;
  TargetCandidate* last = nullptr;
  for (const TileOffset& offset : kCloseRingOrder) {
    const int x = gTargetCandidates.originX + offset.dx;
    const int y = gTargetCandidates.originY + offset.dy;
    for (int i = 0; i < gTargetCandidates.count; ++i) {
      TargetCandidate* c = &gTargetCandidates.entries[i];
      if (c->x != x || c->y != y) continue;
      if (last) {
        c->previous = last;
        last->next = c;
      } else {
        first = c;
      }
      last = c;
    }
  }
  if (first) {
    first->previous = last;
    last->next = first;
  }
  return first;
}

}  // namespace

void BeginTargetCandidates(int x, int y) {
  gTargetCandidates.originX = static_cast<int16_t>(x);
  gTargetCandidates.originY = static_cast<int16_t>(y);
  gTargetCandidates.count = 0;
}

void AddTargetCandidate(int x, int y, int unitId, int extra) {
  // The console wrote past the list here; a long staff range over many
  // allies, or many walls, can get there.
  if (gTargetCandidates.count >= kTargetCandidateCapacity) {
    LogWarning("target candidates: the list holds %d; (%d, %d) is left out", kTargetCandidateCapacity, x, y);
    return;
  }
  TargetCandidate& c = gTargetCandidates.entries[gTargetCandidates.count++];
  c = {};
  c.x = static_cast<int8_t>(x);
  c.y = static_cast<int8_t>(y);
  c.unitId = static_cast<uint8_t>(unitId);
  c.extra = static_cast<uint8_t>(extra);
}

int CountTargetCandidates() { return gTargetCandidates.count; }

TargetCandidate* GetTargetCandidate(int n) {
  return n >= 0 && n < gTargetCandidates.count ? &gTargetCandidates.entries[n] : nullptr;
}

TargetCandidate* LinkTargetCandidates() {
  if (gTargetCandidates.count == 0) return nullptr;
  int largest = 0;
  for (int i = 0; i < gTargetCandidates.count; ++i) {
    const int distance = DistanceFromOrigin(gTargetCandidates.entries[i]);
    if (distance > largest) largest = distance;
  }
  return largest >= kSpreadDistance ? LinkInAdditionOrder() : LinkAroundOrigin();
}
