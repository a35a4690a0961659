#include "rules/flood_fill.h"

#include <algorithm>

#include "engine/core/ram_layout.h"

MoveFillParams gMoveFillParams;

namespace {

// Queue entries hold signed-byte coordinates, so no map cell lies beyond 127.
constexpr int kFillSide = 128;
constexpr int kFillCells = kFillSide * kFillSide;
// Each queue keeps its last entry for the terminator.
constexpr int kQueueRoom = kMoveFillQueueEntries - 1;

// Mended: the console's queues had no capacity test, and a wide open map
// overran them into the cost table and the active-unit pointer. Each queue
// now holds 127 entries and its terminator; a wave that fills its queue goes
// on in the queue's spill list, read after the queue by the next wave. A
// spill entry is a cell index (y x 128 + x) shifted left by 2 with the
// direction in the low bits. A cell is spilled at most once per wave: a
// second improvement only takes over the direction, as the entry reads the
// cell's cost from the grid when it is processed and the queue only ever
// relies on skipping the cell of the latest improvement. So a spill list
// never holds more than one entry per map cell.
struct MoveFillSpill {
  int count;
  uint16_t entries[kFillCells];
};
MoveFillSpill gMoveFillSpills[2];
// Where each cell was last spilled; valid only when that entry names the cell.
uint16_t gMoveFillSpillSlot[kFillCells];

struct FillContext {
  uint8_t** cost;
  uint8_t** terrain;
  uint8_t** units;
  int width;
  int height;
  int reachBound;  // limit + 1: a stored cost stays below both it and the cell's cost
  uint8_t blocker;
  MoveFillQueueEntry* write;
  MoveFillQueueEntry* writeEnd;
  MoveFillSpill* spill;
  int spillCount;
};

MoveFillQueueEntry* Queue(int index) { return index == 0 ? MoveFillQueueA() : MoveFillQueueB(); }

FillContext BeginFill() {
  FillContext f;
  f.cost = WorkingMap();
  f.terrain = gBattleMapGrids.TerrainMap;
  f.units = gBattleMapGrids.UnitMap;
  f.width = std::clamp<int>(gBattleMapGrids.width, 0, kFillSide);
  f.height = std::clamp<int>(gBattleMapGrids.height, 0, kFillSide);
  f.reachBound = gMoveFillParams.limit + 1;
  f.blocker = gMoveFillParams.blockerId;
  return f;
}

void BeginWrites(FillContext& f, int queue, MoveFillQueueEntry* position) {
  f.write = position;
  f.writeEnd = Queue(queue) + kQueueRoom;
  f.spill = &gMoveFillSpills[queue];
  f.spillCount = f.spill->count;
}

void EndWrites(FillContext& f) { f.spill->count = f.spillCount; }

[[gnu::always_inline]] inline void SpillCell(FillContext& f, int x, int y, uint8_t direction) {
  const int cell = y * kFillSide + x;
  const uint16_t code = static_cast<uint16_t>(cell << 2 | direction);
  const int slot = gMoveFillSpillSlot[cell];
  if (slot < f.spillCount && f.spill->entries[slot] >> 2 == cell) {
    f.spill->entries[slot] = code;
    return;
  }
  gMoveFillSpillSlot[cell] = static_cast<uint16_t>(f.spillCount);
  f.spill->entries[f.spillCount++] = code;
}

// Neighbour x of the given rows, already known to lie in the map, entered
// from a cell of cost `base`. Ties never replace a cost.
template <bool Block>
[[gnu::always_inline]] inline void Relax(FillContext& f, uint8_t* costRow, const uint8_t* terrainRow, int x,
                                         int y, int base, uint8_t direction) {
  const int reached = base + MoveCostTable()[terrainRow[x]];
  if (reached >= std::min<int>(costRow[x], f.reachBound)) return;
  if constexpr (Block) {
    const uint8_t unit = f.units[y][x];
    if (unit != 0 && ((unit ^ f.blocker) & 0x80)) return;
  }
  costRow[x] = static_cast<uint8_t>(reached);
  if (f.write < f.writeEnd) [[likely]] {
    *f.write++ = {static_cast<int8_t>(x), static_cast<int8_t>(y), direction, static_cast<uint8_t>(reached)};
  } else {
    SpillCell(f, x, y, direction);
  }
}

// Relaxes the neighbours of one entry in the order up, down, left, right,
// never the cell it came from. Entries outside the map (a faulty start) relax
// nothing: the grids have no cells for them.
template <bool Block>
[[gnu::always_inline]] inline void ProcessEntry(FillContext& f, int x, int y, uint8_t direction) {
  if (static_cast<unsigned>(x) >= static_cast<unsigned>(f.width) ||
      static_cast<unsigned>(y) >= static_cast<unsigned>(f.height)) {
    return;
  }
  uint8_t* costRow = f.cost[y];
  const uint8_t* terrainRow = f.terrain[y];
  const int base = costRow[x];
  if (direction != kMoveFillDown && y > 0) {
    Relax<Block>(f, f.cost[y - 1], f.terrain[y - 1], x, y - 1, base, kMoveFillUp);
  }
  if (direction != kMoveFillUp && y + 1 < f.height) {
    Relax<Block>(f, f.cost[y + 1], f.terrain[y + 1], x, y + 1, base, kMoveFillDown);
  }
  if (direction != kMoveFillRight && x > 0)
    Relax<Block>(f, costRow, terrainRow, x - 1, y, base, kMoveFillLeft);
  if (direction != kMoveFillLeft && x + 1 < f.width) {
    Relax<Block>(f, costRow, terrainRow, x + 1, y, base, kMoveFillRight);
  }
}

int QueuedEntries(const MoveFillQueueEntry* queue) {
  int count = 0;
  while (count < kQueueRoom && queue[count].direction != kMoveFillQueueEnd) ++count;
  return count;
}

template <bool Block>
void RunFill(FillContext& f) {
  int readQueue = 0;
  int readCount = QueuedEntries(Queue(0));
  while (readCount != 0 || gMoveFillSpills[readQueue].count != 0) {
    const int writeQueue = readQueue ^ 1;
    BeginWrites(f, writeQueue, Queue(writeQueue));
    const MoveFillQueueEntry* read = Queue(readQueue);
    for (int i = 0; i < readCount; ++i) ProcessEntry<Block>(f, read[i].x, read[i].y, read[i].direction);
    MoveFillSpill& spill = gMoveFillSpills[readQueue];
    for (int i = 0; i < spill.count; ++i) {
      const int code = spill.entries[i];
      ProcessEntry<Block>(f, (code >> 2) % kFillSide, (code >> 2) / kFillSide,
                          static_cast<uint8_t>(code & 3));
    }
    spill.count = 0;
    EndWrites(f);
    // Every queue being written ends in a terminator.
    f.write->direction = kMoveFillQueueEnd;
    readCount = static_cast<int>(f.write - Queue(writeQueue));
    readQueue = writeQueue;
  }
  gMoveFillParams.readPosition = Queue(readQueue);
  gMoveFillParams.writePosition = Queue(readQueue ^ 1);
}

}  // namespace

void FillMoveMapFromQueue() {
  FillContext f = BeginFill();
  if (gMoveFillParams.blockFlag != 0) {
    RunFill<true>(f);
  } else {
    RunFill<false>(f);
  }
}

void RelaxMoveMapCell(int direction, int dx, int dy) {
  FillContext f = BeginFill();
  MoveFillQueueEntry* write = gMoveFillParams.writePosition;
  const bool inQueueA = write >= MoveFillQueueA() && write < MoveFillQueueA() + kMoveFillQueueEntries;
  BeginWrites(f, inQueueA ? 0 : 1, write);
  const MoveFillQueueEntry& entry = *gMoveFillParams.readPosition;
  const int x = entry.x + dx;
  const int y = entry.y + dy;
  if (static_cast<unsigned>(entry.x) < static_cast<unsigned>(f.width) &&
      static_cast<unsigned>(entry.y) < static_cast<unsigned>(f.height) &&
      static_cast<unsigned>(x) < static_cast<unsigned>(f.width) &&
      static_cast<unsigned>(y) < static_cast<unsigned>(f.height)) {
    const int base = f.cost[entry.y][entry.x];
    const uint8_t code = static_cast<uint8_t>(direction & 3);
    if (gMoveFillParams.blockFlag != 0) {
      Relax<true>(f, f.cost[y], f.terrain[y], x, y, base, code);
    } else {
      Relax<false>(f, f.cost[y], f.terrain[y], x, y, base, code);
    }
  }
  EndWrites(f);
  gMoveFillParams.writePosition = f.write;
}
