// Which nodes the open routes join, and the shortest walk between two nodes
// over them. Both records are scratch: the graph is rebuilt from the world
// map's open routes on every change, the search area by every search.
#pragma once

#include <cstdint>

#include "flow/world_map.h"

// One row per node: its neighbours in the order the routes were opened.
constexpr int kWorldMapGraphRowCapacity = 7;
struct WorldMapGraphRow {
  uint8_t count;
  uint8_t neighbours[kWorldMapGraphRowCapacity];
};
struct WorldMapGraph {
  WorldMapGraphRow rows[kWorldMapNodeCount];
};
static_assert(sizeof(WorldMapGraph) == 29 * 8);

constexpr int kNodePathCapacity = 16;     // nodes of a path, the start included
constexpr int kNodePathNone = 16;         // best length while none is found
constexpr int kWorldMapMonsterSlot = 4;   // the first of the roaming monsters' slots
constexpr int kWorldMapMonsterCount = 3;  // slots 4, 5 and 6
struct NodePathSearch {
  uint8_t bestPath[kNodePathCapacity];  // entry 0 the start
  uint8_t currentPath[kNodePathCapacity];
  int32_t bestLength;  // steps of the best path
  int32_t bestCrossing;
  uint8_t blockedCount;
  uint8_t blocked[kWorldMapMonsterCount];  // the live monsters' nodes
};

extern WorldMapGraph gWorldMapGraph;
extern NodePathSearch gNodePathSearch;

void RebuildNodeGraphFromState(const WorldMapState* state);

// Search modes: the walk goes around the live monsters, or may cross them,
// preferring the path whose first monster lies closest to its end.
constexpr int kNodePathAvoidMonsters = 0;
constexpr int kNodePathCrossMonsters = 1;
bool FindShortestNodePath(int from, int to, int mode);  // the result stays in the search area
int GetNodePathLength();                                // nodes of the found path, both ends included
int GetNodePathEntry(int index);                        // -1 outside the path area
int FindMonsterSlotAtNode(int node);                    // 4, 5, 6 or -1
