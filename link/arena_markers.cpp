/*
 * Draws the arena's small marker and writes blocks of ranking tiles into background map buffers.
 * The marker can be drawn once by a direct call, or kept up by a proc whose routine reads the
 * position from its user area and queues the sprite again on each run. Starting a marker ends the
 * running one first, so the proc's position has a single owner at a time. The tile writers and the
 * bob calculation keep no state.
 */
#include "link/arena_markers.h"

#include "data/arena_frame_tables.h"
#include "engine/core/proc.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/tilemaps.h"
#include "link/arena_shapes.h"
#include "port/core/video_writes.h"

namespace {

constexpr uint16_t kRankingPalette = 0x6000;  // bank 6
constexpr int kRankNumeralTile = 0x80;
constexpr int kRankNumeralLowerRow = 0x20;
constexpr int kRuleIconOffTile = 0x78;
constexpr int kRuleIconOnTile = 0x7C;

struct ArenaMarkerState {
  int16_t x;
  int16_t y;
};

void DrawArenaMarkerProc(Proc* proc) {
  const ArenaMarkerState* marker = ProcUserArea<ArenaMarkerState>(proc);
  DrawArenaMarker(marker->x, marker->y);
}

constexpr ProcCommand kArenaMarkerScript[] = {
    ProcCmdSetRoutine(DrawArenaMarkerProc),
    ProcCmdEnd(),
};

}  // namespace

void DrawArenaMarker(int x, int y) {
  KVD_SPRITE_DRAWER();
  QueueSprite(kArenaMarkerLayer, x, y, ArenaShapeList(kArenaShapeMarker), kArenaMarkerAttribute);
}

Proc* StartArenaMarker(int x, int y, Proc* parent) {
  EndArenaMarker();
  Proc* proc = ProcSpawn(kArenaMarkerScript, parent);
  ArenaMarkerState* marker = ProcUserArea<ArenaMarkerState>(proc);
  marker->x = static_cast<int16_t>(x);
  marker->y = static_cast<int16_t>(y);
  return proc;
}

void EndArenaMarker() { EndProcsOfScript(kArenaMarkerScript); }

void PutRankNumeralBlock(uint16_t* map, int rank) {
  // An unknown rank leaves the map as it was, so old tiles stay visible.
  if (!map || rank < 0 || rank >= kRankNumeralCount) return;
  for (int column = 0; column < 3; ++column) {
    // Rank 2, column 1 gives 0x80 + 6 + 1 = 0x87, with 0xA7 below.
    const int tile = kRankNumeralTile + 3 * rank + column;
    map[column] = static_cast<uint16_t>(kRankingPalette | tile);
    map[kMapBufferWidth + column] = static_cast<uint16_t>(kRankingPalette | (tile + kRankNumeralLowerRow));
  }
}

void PutRuleIconBlock(uint16_t* map, bool on) {
  if (!map) return;
  const int first = on ? kRuleIconOnTile : kRuleIconOffTile;
  map[0] = static_cast<uint16_t>(kRankingPalette | first);
  map[1] = static_cast<uint16_t>(kRankingPalette | (first + 1));
  map[kMapBufferWidth] = static_cast<uint16_t>(kRankingPalette | (first + 2));
  map[kMapBufferWidth + 1] = static_cast<uint16_t>(kRankingPalette | (first + 3));
}

ArenaCoveredBob ArenaCoveredMarkerBob(uint32_t clock) {
  // Up and down sum to 8: a table value of 2 gives 3 up, 5 down.
  const int up = (kArenaCoveredMarkerBob[clock % kArenaCoveredMarkerSteps] + 4) / 2;
  return {up, 8 - up};
}
