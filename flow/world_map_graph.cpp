#include "flow/world_map_graph.h"

#include <cstring>

#include "data/world_map_tables.h"
#include "engine/core/ewram_data.h"
#include "port/core/log.h"

EWRAM_DATA WorldMapGraph gWorldMapGraph;
EWRAM_DATA NodePathSearch gNodePathSearch;

namespace {

void AppendNeighbour(int node, int neighbour) {
  WorldMapGraphRow& row = gWorldMapGraph.rows[node];
  if (row.count >= kWorldMapGraphRowCapacity) {
    // Only a damaged record gets here: a route is opened once, and no node
    // has more than four routes.
    static bool logged;
    if (!logged) {
      logged = true;
      LogWarning("world map: node %d has more than %d neighbours; the rest are left out", node,
                 kWorldMapGraphRowCapacity);
    }
    return;
  }
  row.neighbours[row.count++] = static_cast<uint8_t>(neighbour);
}

bool IsBlocked(int node) {
  for (int i = 0; i < gNodePathSearch.blockedCount; ++i) {
    if (gNodePathSearch.blocked[i] == node) return true;
  }
  return false;
}

// The path in the current array ends at depth d; keep it as the best one.
void TakePath(int depth) {
  std::memcpy(&gNodePathSearch.bestPath[1], &gNodePathSearch.currentPath[1], static_cast<size_t>(depth));
  gNodePathSearch.bestLength = depth;
}

// Depth-first search under the bound of the best length found so far.
// Only the node just left is excluded, so a branch may pass a node twice;
// the bound ends every branch.
void SearchAvoiding(int node, int depth, int predecessor, int to) {
  if (depth >= gNodePathSearch.bestLength) return;
  const WorldMapGraphRow& row = gWorldMapGraph.rows[node];
  for (int i = 0; i < row.count; ++i) {
    const int next = row.neighbours[i];
    if (next == predecessor) continue;
    gNodePathSearch.currentPath[depth] = static_cast<uint8_t>(next);
    if (next == to) {
      if (depth < gNodePathSearch.bestLength) TakePath(depth);
      return;
    }
    if (IsBlocked(next)) continue;
    SearchAvoiding(next, depth + 1, node, to);
  }
}

// `crossing` is -1 until the branch enters its first monster's node, 0 below
// that node, and one more for every step after it: the fewer steps between
// the first monster and the end, the better, then the shorter path.
void SearchCrossing(int node, int depth, int predecessor, int to, int crossing) {
  if (depth >= gNodePathSearch.bestLength) return;
  const WorldMapGraphRow& row = gWorldMapGraph.rows[node];
  for (int i = 0; i < row.count; ++i) {
    const int next = row.neighbours[i];
    if (next == predecessor) continue;
    gNodePathSearch.currentPath[depth] = static_cast<uint8_t>(next);
    if (next == to) {
      if (crossing < 0) {
        if (depth < gNodePathSearch.bestLength) TakePath(depth);
      } else if (crossing < gNodePathSearch.bestCrossing ||
                 (crossing == gNodePathSearch.bestCrossing && depth < gNodePathSearch.bestLength)) {
        gNodePathSearch.bestCrossing = crossing;
        TakePath(depth);
      }
      return;
    }
    int below = crossing;
    if (crossing >= 0) {
      below = crossing + 1;
    } else if (IsBlocked(next)) {
      below = 0;
    }
    SearchCrossing(next, depth + 1, node, to, below);
  }
}

}  // namespace

void RebuildNodeGraphFromState(const WorldMapState* state) {
  std::memset(&gWorldMapGraph, 0, sizeof gWorldMapGraph);
  const int count =
      state->openRouteCount < kWorldMapOpenRouteCapacity ? state->openRouteCount : kWorldMapOpenRouteCapacity;
  for (int i = 0; i < count; ++i) {
    const WorldMapRouteDef* route = GetWorldMapRouteDef(state->openRoutes[i]);
    if (route == nullptr) continue;
    AppendNeighbour(route->nodeA, route->nodeB);
    AppendNeighbour(route->nodeB, route->nodeA);
  }
}

bool FindShortestNodePath(int from, int to, int mode) {
  NodePathSearch& search = gNodePathSearch;
  const WorldMapState& state = GetWorldMapState();
  search.blockedCount = 0;
  for (int slot = kWorldMapMonsterSlot; slot < kWorldMapMonsterSlot + kWorldMapMonsterCount; ++slot) {
    if (state.units[slot].id != 0) search.blocked[search.blockedCount++] = state.units[slot].node;
  }
  search.bestLength = kNodePathNone;
  search.bestCrossing = kNodePathNone;
  std::memset(search.bestPath, 0, sizeof search.bestPath);
  std::memset(search.currentPath, 0, sizeof search.currentPath);
  if (from < 0 || from >= kWorldMapNodeCount || to < 0 || to >= kWorldMapNodeCount) return false;
  search.bestPath[0] = static_cast<uint8_t>(from);
  search.currentPath[0] = static_cast<uint8_t>(from);
  if (mode == kNodePathCrossMonsters) {
    SearchCrossing(from, 1, -1, to, -1);
  } else {
    SearchAvoiding(from, 1, -1, to);
  }
  return search.bestLength < kNodePathNone;
}

int GetNodePathLength() { return gNodePathSearch.bestLength + 1; }

int GetNodePathEntry(int index) {
  if (index < 0 || index >= kNodePathCapacity) return -1;
  return gNodePathSearch.bestPath[index];
}

int FindMonsterSlotAtNode(int node) {
  const WorldMapState& state = GetWorldMapState();
  for (int slot = kWorldMapMonsterSlot; slot < kWorldMapMonsterSlot + kWorldMapMonsterCount; ++slot) {
    if (state.units[slot].id != 0 && state.units[slot].node == node) return slot;
  }
  return -1;
}
