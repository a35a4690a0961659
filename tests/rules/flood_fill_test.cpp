/*
 * Checks the movement fill, which spreads from a start cell through two work queues and writes the
 * cheapest cost of each reached cell, leaving 0xFF elsewhere. RunFill sets the shared map grids,
 * cost table, fill parameters and first queue as the fill expects them. Small maps have answers
 * worked out by hand; larger and random ones are compared with an independent shortest-path
 * search, margins included. The last test calls the single-cell step directly.
 */
#include "rules/flood_fill.h"

#include <cstring>
#include <queue>
#include <random>
#include <vector>

#include "engine/core/ram_layout.h"
#include "tests/harness/console_fixture.h"

namespace {

// A byte grid in the battle map's layout: height + 8 rows of width + 2 bytes,
// the handle pointing at the fifth row pointer.
struct TestGrid {
  // The row pointers point into `bytes`, so a copied grid would still refer to the original's
  // cells. Grids are therefore handed on by reference.
  TestGrid(int width, int height, uint8_t value)
      : stride(width + 2), bytes((height + 8) * (width + 2), value), rows(height + 8) {
    for (int r = 0; r < height + 8; ++r) rows[r] = &bytes[r * stride];
  }
  uint8_t** Handle() { return rows.data() + 4; }
  // Valid for y from -4 to height + 3 and x up to width + 1, which lets tests look at the margins
  // around the map.
  uint8_t& At(int x, int y) { return rows[y + 4][x]; }

  int stride;
  std::vector<uint8_t> bytes;
  std::vector<uint8_t*> rows;
};

// Starts with terrain 0 everywhere, no units, and every cost at 0xFF, the mark for a cell not
// reached. A test fills in the costs of the terrains it uses.
struct FillMap {
  FillMap(int w, int h) : width(w), height(h), terrain(w, h, 0), units(w, h, 0), cost(w, h, 0xFF) {}
  int width;
  int height;
  TestGrid terrain;
  TestGrid units;
  TestGrid cost;
  uint8_t table[kTerrainKinds] = {};
};

class FloodFillTest : public ConsoleTest {
 protected:
  // The drivers' set-up, then the fill.
  void RunFill(FillMap& map, int x, int y, int limit, uint8_t blockerId) {
    gBattleMapGrids.width = static_cast<int16_t>(map.width);
    gBattleMapGrids.height = static_cast<int16_t>(map.height);
    gBattleMapGrids.TerrainMap = map.terrain.Handle();
    gBattleMapGrids.UnitMap = map.units.Handle();
    std::memcpy(MoveCostTable(), map.table, kTerrainKinds);
    WorkingMap() = map.cost.Handle();
    // Clears the margins as well as the map, so a write outside the map is visible afterwards.
    std::fill(map.cost.bytes.begin(), map.cost.bytes.end(), 0xFF);
    gMoveFillParams.limit = static_cast<uint8_t>(limit);
    // An id of 0 turns blocking off altogether.
    gMoveFillParams.blockFlag = blockerId != 0;
    gMoveFillParams.blockerId = blockerId;
    MoveFillQueueEntry* queue = MoveFillQueueA();
    queue[0] = {static_cast<int8_t>(x), static_cast<int8_t>(y), kMoveFillStart, 0};
    // The fill reads entries until an end marker, so the single start entry needs one behind it.
    // The start cell's cost of 0 is also set here, before the fill runs.
    queue[1].direction = kMoveFillQueueEnd;
    map.cost.At(x, y) = 0;
    FillMoveMapFromQueue();
  }

  // Independent reference: Dijkstra over the same rules.
  static std::vector<int> ShortestCosts(FillMap& map, int sx, int sy, int limit, uint8_t blockerId) {
    std::vector<int> best(map.width * map.height, 0xFF);
    using Item = std::pair<int, int>;  // cost, cell
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    best[sy * map.width + sx] = 0;
    open.push({0, sy * map.width + sx});
    while (!open.empty()) {
      const auto [d, cell] = open.top();
      open.pop();
      // A cell is queued again whenever a cheaper way is found; entries with an outdated cost are
      // dropped here.
      if (d != best[cell]) continue;
      const int x = cell % map.width;
      const int y = cell / map.width;
      const int steps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
      for (const auto& step : steps) {
        const int nx = x + step[0];
        const int ny = y + step[1];
        if (nx < 0 || ny < 0 || nx >= map.width || ny >= map.height) continue;
        const uint8_t unit = map.units.At(nx, ny);
        // Bit 7 tells the sides apart: 0x01 ^ 0x81 has it set and blocks, while 0x01 ^ 0x41 = 0x40
        // does not.
        if (blockerId != 0 && unit != 0 && ((unit ^ blockerId) & 0x80)) continue;
        const int next = d + map.table[map.terrain.At(nx, ny)];
        // A total of 255 is refused even when the limit is 255, since it could not be told from
        // the mark for an unreached cell.
        if (next > limit || next >= 0xFF || next >= best[ny * map.width + nx]) continue;
        best[ny * map.width + nx] = next;
        open.push({next, ny * map.width + nx});
      }
    }
    return best;
  }

  static void ExpectMatchesReference(FillMap& map, int x, int y, int limit, uint8_t blockerId) {
    const std::vector<int> expected = ShortestCosts(map, x, y, limit, blockerId);
    // Runs over the four margin rows above and below and the two extra columns, where the fill
    // must have left 0xFF.
    for (int cy = -4; cy < map.height + 4; ++cy) {
      for (int cx = 0; cx < map.width + 2; ++cx) {
        const bool inMap = cx < map.width && cy >= 0 && cy < map.height;
        const int want = inMap ? expected[cy * map.width + cx] : 0xFF;
        ASSERT_EQ(map.cost.At(cx, cy), want)
            << "cell " << cx << "," << cy << " map " << map.width << "x" << map.height << " start " << x
            << "," << y << " limit " << limit;
      }
    }
  }
};

TEST_F(FloodFillTest, UniformTerrainGivesADiamondOfManhattanDistances) {
  FillMap map(9, 9);
  map.table[0] = 1;
  RunFill(map, 4, 4, 3, 0);
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 9; ++x) {
      const int distance = std::abs(x - 4) + std::abs(y - 4);
      EXPECT_EQ(map.cost.At(x, y), distance <= 3 ? distance : 0xFF) << x << "," << y;
    }
  }
}

TEST_F(FloodFillTest, LimitZeroReachesOnlyTheStart) {
  FillMap map(5, 5);
  map.table[0] = 1;
  RunFill(map, 2, 2, 0, 0);
  int reached = 0;
  // Counts over the raw bytes, so a stray write in the margins would be counted too.
  for (uint8_t value : map.cost.bytes) reached += value != 0xFF;
  EXPECT_EQ(reached, 1);
  EXPECT_EQ(map.cost.At(2, 2), 0);
}

TEST_F(FloodFillTest, HostileUnitsBlockAndAlliesAreWalkedThrough) {
  // A corridor 1 cell high: start at x 0, a unit at x 2.
  struct Case {
    uint8_t mover;
    uint8_t standing;
    bool passes;
  };
  const Case cases[] = {
      {0x01, 0x81, false},  // enemy blocks a player unit
      {0x81, 0x01, false},  // and the other way round
      {0x01, 0x41, true},   // the other army is on the player's side of bit 7
      {0x81, 0xC2, true},   // the fourth side is on the enemy's
      {0x00, 0x81, true},   // no id: blocking off
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mover " << int{c.mover} << ", standing " << int{c.standing});
    FillMap map(5, 1);
    map.table[0] = 1;
    map.units.At(2, 0) = c.standing;
    // On a map one cell high there is no way round the unit at x 2, so a block there also leaves x
    // 4 unreached.
    RunFill(map, 0, 0, 10, c.mover);
    EXPECT_EQ(map.cost.At(2, 0), c.passes ? 2 : 0xFF) << int{c.mover} << " " << int{c.standing};
    EXPECT_EQ(map.cost.At(4, 0), c.passes ? 4 : 0xFF);
  }
}

TEST_F(FloodFillTest, ImpassableTerrainIsNeverEnteredEvenAtTheHighestLimit) {
  FillMap map(3, 1);
  map.terrain.At(1, 0) = 7;
  // The cost equals the limit used here, so the limit alone would not keep the mover out.
  map.table[7] = 255;
  RunFill(map, 0, 0, 255, 0);
  EXPECT_EQ(map.cost.At(1, 0), 0xFF);
  EXPECT_EQ(map.cost.At(2, 0), 0xFF);
}

TEST_F(FloodFillTest, MatchesShortestPathsOnRandomMaps) {
  // The fixed seed gives the same maps on every run, so a failing round can be repeated.
  std::mt19937 random(20240611);
  for (int round = 0; round < 300; ++round) {
    const int width = 1 + random() % 40;
    const int height = 1 + random() % 40;
    FillMap map(width, height);
    const int terrains = 1 + random() % 12;
    // About one terrain in six is impassable and the others cost 1 to 6, never 0.
    for (int t = 0; t < terrains; ++t) map.table[t] = random() % 6 == 0 ? 255 : 1 + random() % 6;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        map.terrain.At(x, y) = static_cast<uint8_t>(random() % terrains);
        const int roll = random() % 20;
        map.units.At(x, y) = roll == 0 ? 0x81 : roll == 1 ? 0x41 : roll == 2 ? 0x05 : 0;
      }
    }
    const int x = random() % width;
    const int y = random() % height;
    const int limit = random() % 4 == 0 ? 255 : random() % 40;
    // A third of the rounds have no blocking; the others split between a mover with bit 7 clear
    // and one with it set.
    const uint8_t mover = random() % 3 == 0 ? 0 : random() % 2 ? 0x02 : 0x83;
    RunFill(map, x, y, limit, mover);
    ExpectMatchesReference(map, x, y, limit, mover);
  }
}

TEST_F(FloodFillTest, WideOpenMapsStayInsideTheQueuesAndStayExact) {
  // Waves far longer than a queue's 127 entries, on the largest grids.
  std::mt19937 random(77);
  const uint8_t sentinel[8] = {0xA5, 0x5A, 0xA5, 0x5A, 0xA5, 0x5A, 0xA5, 0x5A};
  for (int round = 0; round < 12; ++round) {
    // The first four rounds use the full 128 x 128 size. Rounds 0 and 1 are also completely open,
    // and round 1 starts in the corner, so its wave has the longest way to run.
    const int width = round < 4 ? 128 : 64 + random() % 65;
    const int height = round < 4 ? 128 : 64 + random() % 65;
    FillMap map(width, height);
    map.table[0] = 1;
    map.table[1] = round % 2 == 0 ? 1 : 2;
    map.table[2] = 255;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const int roll = random() % 50;
        map.terrain.At(x, y) = round < 2 ? 0 : roll < 3 ? 2 : roll < 10 ? 1 : 0;
      }
    }
    // Known bytes are placed at this address and compared after the fill, as is the cost table, to
    // catch queue writes that run over their end.
    std::memcpy(ConsoleAddress<uint8_t>(0x03004E60), sentinel, sizeof sentinel);
    const int x = round == 1 ? 0 : random() % width;
    const int y = round == 1 ? 0 : random() % height;
    const int limit = round % 3 == 0 ? 255 : 124;
    RunFill(map, x, y, limit, 0);
    EXPECT_EQ(std::memcmp(MoveCostTable(), map.table, kTerrainKinds), 0) << "cost table overrun";
    EXPECT_EQ(std::memcmp(ConsoleAddress<uint8_t>(0x03004E60), sentinel, sizeof sentinel), 0)
        << "active-unit pointer overrun";
    ExpectMatchesReference(map, x, y, limit, 0);
  }
}

TEST_F(FloodFillTest, RelaxingOneNeighbourAppendsItAtTheWritePosition) {
  FillMap map(4, 4);
  map.table[0] = 3;
  // The limit of 0 means that no neighbour is queued.
  RunFill(map, 1, 1, 0, 0);  // leaves the grids selected and only the start reached
  MoveFillQueueEntry* read = MoveFillQueueA();
  read[0] = {1, 1, kMoveFillStart, 0};
  // The step reads its source cell at the read position and appends at the write position, so the
  // two are set to different queues by hand.
  gMoveFillParams.readPosition = read;
  gMoveFillParams.writePosition = MoveFillQueueB();
  gMoveFillParams.limit = 10;
  // From (1, 1) one step right is (2, 1), at 0 + 3 = 3, within the limit of 10.
  RelaxMoveMapCell(kMoveFillRight, 1, 0);
  EXPECT_EQ(map.cost.At(2, 1), 3);
  EXPECT_EQ(gMoveFillParams.writePosition, MoveFillQueueB() + 1);
  const MoveFillQueueEntry& written = MoveFillQueueB()[0];
  EXPECT_EQ(written.x, 2);
  EXPECT_EQ(written.y, 1);
  EXPECT_EQ(written.direction, kMoveFillRight);
  EXPECT_EQ(written.cost, 3);
  // The same step costs 3 again, which is not cheaper than the 3 already stored, so nothing is
  // appended.
  RelaxMoveMapCell(kMoveFillRight, 1, 0);  // a tie changes nothing
  EXPECT_EQ(gMoveFillParams.writePosition, MoveFillQueueB() + 1);
}

}  // namespace
