// The threat map painted a run of reachable tiles at a time, against the
// plain reading (the weapon's ring around every reachable tile, each unit's
// marks summed and saturated) on random maps: terrain that bends the
// reach, both sides mixed, and weapons whose rings have holes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "mapplay/ai/ai_attack.h"
#include "mapplay/ai/ai_goals.h"
#include "mapplay/ai/ai_phase.h"
#include "rules/active_unit.h"
#include "rules/allegiance.h"
#include "rules/items.h"
#include "rules/map_grids.h"
#include "rules/movement_ranges.h"
#include "rules/unit_table.h"
#include "tests/harness/map/ascii_chapter.h"

namespace {

// Weapons by their [minimum, maximum] range: one tile, near, a ring with a
// hole, a far ring, and a long reach.
struct Weapon {
  int kind;
  int range;
  int might;
};
constexpr Weapon kWeapons[] = {{1, 0x11, 5}, {2, 0x12, 4}, {3, 0x22, 7}, {4, 0x33, 6}, {5, 0x3A, 3}};

// The plain reading, into `threat`; `marks` ends as the last unit's area.
void ReferenceThreatMap(std::vector<std::vector<int>>& threat, std::vector<std::vector<int>>& marks) {
  const BattleMapGrids& g = gBattleMapGrids;
  threat.assign(g.height, std::vector<int>(g.width, 0));
  const MapUnit* decider = ActiveUnit();
  for (int id = 1; id <= 191; ++id) {
    const MapUnit* unit = UnitBySlot(id);
    if (!unit || !unit->character || (unit->state & 0x1000D) || AreUnitsAllied(unit->id, decider->id))
      continue;
    int weapon = 0;
    for (int slot = 0; slot < kUnitItemSlots && unit->items[slot]; ++slot) {
      const int item = unit->items[slot];
      if (UnitMayWieldWeapon(unit, item) && (!weapon || ItemMight(item) > ItemMight(weapon))) weapon = item;
    }
    if (!weapon || !AiUnitsCanMeetWith(decider, unit, weapon)) continue;
    GenerateUnitMovementMap(unit);
    marks.assign(g.height, std::vector<int>(g.width, 0));
    for (int y = 0; y < g.height; ++y) {
      for (int x = 0; x < g.width; ++x) {
        if (g.MovementMap[y][x] > kReachableCost) continue;
        for (int ty = 0; ty < g.height; ++ty) {
          for (int tx = 0; tx < g.width; ++tx) {
            const int d = std::abs(tx - x) + std::abs(ty - y);
            if (d >= ItemMinRange(weapon) && d <= ItemMaxRange(weapon)) marks[ty][tx] = 1;
          }
        }
      }
    }
    const int add = (UnitPower(unit) + ItemMight(weapon)) / 2;
    for (int y = 0; y < g.height; ++y)
      for (int x = 0; x < g.width; ++x)
        if (marks[y][x]) threat[y][x] = std::clamp(threat[y][x] + add, 0, 255);
  }
}

class AiThreatMapTest : public AsciiChapterTest {
 protected:
  void PutWeapons() {
    for (const Weapon& w : kWeapons) {
      ItemSheet sheet = Item(w.kind, kItemWeapon, 0, 40, 0);
      sheet.range = static_cast<uint8_t>(w.range);
      sheet.might = static_cast<uint8_t>(w.might);
      rom_.PutItem(w.kind, sheet);
    }
  }

  // A width x height map of random terrain with `count` units of random
  // sides, weapons and power; returns the id of an enemy to decide for.
  int BuildRandomMap(std::mt19937& random, int width, int height, int count) {
    const char kTerrains[] = "......ffm~#";
    std::vector<std::string> rows(height, std::string(width, '.'));
    for (std::string& row : rows)
      for (char& c : row) c = kTerrains[random() % (sizeof kTerrains - 1)];
    std::vector<AsciiUnit> units;
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabceghijklnopqrtuvwxyz";
    int nextPlayer = 1;
    int nextEnemy = 0x81;
    for (int n = 0; n < count && n < static_cast<int>(letters.size()); ++n) {
      const int x = static_cast<int>(random() % width);
      const int y = static_cast<int>(random() % height);
      if (rows[y][x] != '.') continue;
      const bool enemy = random() % 3 == 0;
      const int id = enemy ? nextEnemy++ : nextPlayer++;
      std::vector<uint16_t> items;
      for (int i = 0; i < 2; ++i)
        items.push_back(static_cast<uint16_t>(0x2800 | kWeapons[random() % std::size(kWeapons)].kind));
      rows[y][x] = letters[n];
      units.push_back({letters[n], id, kFootClass, 1, items});
    }
    BuildChapter(rows, units);
    for (const AsciiUnit& u : units) UnitBySlot(u.id)->power = static_cast<int8_t>(random() % 40);
    return nextEnemy > 0x81 ? 0x81 : 0;
  }
};

TEST_F(AiThreatMapTest, RandomMapsMatchThePlainReading) {
  PutWeapons();
  struct Case {
    unsigned seed;
    int width, height, units;
  };
  const Case cases[] = {{1, 12, 9, 10}, {2, 20, 15, 30}, {3, 31, 17, 45}, {4, 9, 30, 25}, {5, 40, 40, 48}};
  for (const Case& c : cases) {
    SCOPED_TRACE("seed " + std::to_string(c.seed));
    std::mt19937 random(c.seed);
    const int decider = BuildRandomMap(random, c.width, c.height, c.units);
    ASSERT_NE(decider, 0);
    SetActiveUnitPointer(UnitBySlot(decider));
    std::vector<std::vector<int>> threat;
    std::vector<std::vector<int>> marks;
    ReferenceThreatMap(threat, marks);
    BuildAiThreatMap();
    const BattleMapGrids& g = gBattleMapGrids;
    int differing = 0;
    for (int y = 0; y < g.height; ++y) {
      for (int x = 0; x < g.width; ++x) {
        if (g.AuxMap[y][x] != threat[y][x]) ++differing;
        // The range map is left as the last threatening unit's area.
        if (!marks.empty() && g.RangeMap[y][x] != marks[y][x]) ++differing;
      }
    }
    EXPECT_EQ(differing, 0) << GridText(g.AuxMap);
  }
}

}  // namespace
