#include "flow/world_map.h"

#include <cstring>

#include "port/core/memory_map.h"
#include "rules/save_memory.h"

namespace {

uint8_t* WorldMapRecord() { return reinterpret_cast<uint8_t*>(&GetWorldMapState()); }

}  // namespace

// NOT BUILT YET: the world map.
void ResetWorldMapState() {}
// NOT BUILT YET: world-map nodes; there is no current node, and every
// chapter is a story chapter.
int GetChapterOfCurrentNode() { return -1; }
int GetChapterNodeKind() { return 0; }
// NOT BUILT YET: the world map's main process never runs.
bool IsWorldMapMainActive() { return false; }
void RedrawWorldMapRoutes() {}

// NOT BUILT YET: the packed world map; until the world map exists its
// packed form is the record's first 34 bytes as they are.
void WriteEmptyWorldMapState(uint32_t destination) {
  uint8_t packed[kPackedWorldMapBytes] = {};
  WriteSaveRamVerified(packed, destination, kPackedWorldMapBytes);
}

void PackWorldMapState(uint32_t destination) {
  WriteSaveRamVerified(WorldMapRecord(), destination, kPackedWorldMapBytes);
}

void UnpackSaveFlagsAndUnit(uint32_t source) { ReadSaveRam(source, WorldMapRecord(), kPackedWorldMapBytes); }

void SaveWorldMapRandomState(uint8_t out[6]) { std::memcpy(out, &GetWorldMapState().savedRandom, 6); }

void LoadWorldMapRandomState(const uint8_t state[6]) {
  std::memcpy(&GetWorldMapState().savedRandom, state, 6);
}
