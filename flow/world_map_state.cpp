// The world-map record's own operations: the new-game form, the open-route
// list and the copies that travel in saves.
#include <cstring>

#include "engine/core/random.h"
#include "flow/world_map.h"
#include "flow/world_map_graph.h"
#include "port/core/log.h"

namespace {

constexpr int16_t kFirstLordCharacter = 1;

bool ListHolds(const WorldMapState* state, int route) {
  for (int i = 0; i < state->openRouteCount && i < kWorldMapOpenRouteCapacity; ++i) {
    if (state->openRoutes[i] == route) return true;
  }
  return false;
}

// Refused additions are logged once each kind: the game's own scripts never
// open a route twice, and a row of the graph holds only seven neighbours.
bool RefuseRoute(int route, bool outsideTable) {
  static bool loggedOutside;
  static bool loggedRepeat;
  bool& logged = outsideTable ? loggedOutside : loggedRepeat;
  if (!logged) {
    logged = true;
    if (outsideTable) {
      LogWarning("world map: route %d outside 0..31 not opened; further cases are not logged", route);
    } else {
      LogWarning("world map: route %d is already open; opened once only; further cases are not logged",
                 route);
    }
  }
  return true;
}

}  // namespace

void ResetWorldMapState() {
  WorldMapState& state = GetWorldMapState();
  std::memset(&state, 0, sizeof state);
  std::memset(state.openRoutes, kWorldMapNoRoute, sizeof state.openRoutes);
  state.openRouteCount = 0;
  state.units[0].id = kFirstLordCharacter;
  state.units[0].node = 0;
  state.units[0].flags = 0;
  state.nodeStates[0] = kWorldMapNodeMarked;
  state.flags = kWorldMapNewGameFlags;
  state.nodeMenuChoice = 0;
  CaptureRandomState(&state.savedRandom);
  // The graph follows the record, so a path asked for before the world map
  // starts sees no routes rather than the last game's.
  RebuildNodeGraphFromState(&state);
}

bool AddOpenRouteAndRebuildGraph(WorldMapState* state, int route) {
  if (state->openRouteCount >= kWorldMapOpenRouteCapacity) return true;
  if (route < 0 || route >= kWorldMapRouteCount) return RefuseRoute(route, true);
  if (ListHolds(state, route)) return RefuseRoute(route, false);
  state->openRoutes[state->openRouteCount++] = static_cast<uint8_t>(route);
  RebuildNodeGraphFromState(state);
  return false;
}

bool RemoveOpenRoute(WorldMapState* state, int route) {
  const int count =
      state->openRouteCount < kWorldMapOpenRouteCapacity ? state->openRouteCount : kWorldMapOpenRouteCapacity;
  if (count == 0) return true;
  int at = count - 1;
  if (route >= 0) {
    for (at = 0; at < count && state->openRoutes[at] != route; ++at) {
    }
    if (at == count) return true;
    std::memmove(&state->openRoutes[at], &state->openRoutes[at + 1], static_cast<size_t>(count - 1 - at));
  }
  state->openRoutes[count - 1] = kWorldMapNoRoute;
  state->openRouteCount = static_cast<uint8_t>(count - 1);
  RebuildNodeGraphFromState(state);
  return false;
}

void CopyWorldMapRandomCaptureOut(const WorldMapState* state, uint8_t out[kWorldMapRandomCaptureBytes]) {
  static_assert(sizeof state->savedRandom == kWorldMapRandomCaptureBytes);
  std::memcpy(out, &state->savedRandom, kWorldMapRandomCaptureBytes);
}

void CopyWorldMapRandomCaptureIn(WorldMapState* state, const uint8_t in[kWorldMapRandomCaptureBytes]) {
  std::memcpy(&state->savedRandom, in, kWorldMapRandomCaptureBytes);
}

void ReadWorldMapUnitBytes(WorldMapState* state, const uint8_t* area) {
  std::memcpy(state->monsterVariants, area, kWorldMapUnitByteCount);
}

void WriteWorldMapUnitBytes(const WorldMapState* state, uint8_t* area) {
  std::memcpy(area, state->monsterVariants, kWorldMapUnitByteCount);
}
