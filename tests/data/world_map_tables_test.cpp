/*
 * Checks that the world map's node, route, jump order and icon tables agree with one another.
 * Values that refer to a node or an icon are held below that table's count, and lists that end in
 * a marker are walked up to it. The getters are also asked for indexes just outside their tables,
 * where they must return null.
 */
#include "data/world_map_tables.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Counts the entries before the terminating 0, which is not counted itself. The list must not be
// null; an empty one starts with 0 and gives 0.
int ListLength(const uint16_t* list) {
  int n = 0;
  while (list[n] != 0) ++n;
  return n;
}

// The stock lists the node menu offers; every other list is empty.
TEST(WorldMapTablesTest, NodesCarryTheirShopsAndValidReferences) {
  struct Shops {
    int node;
    int armory;
    int vendor;
    int secret;
  };
  const Shops kShops[] = {{2, 8, 0, 0},   {5, 10, 6, 0},  {9, 12, 13, 0},  {11, 0, 11, 0},  {15, 12, 13, 0},
                          {16, 0, 11, 0}, {18, 0, 0, 20}, {19, 0, 14, 20}, {21, 13, 11, 0}, {23, 14, 13, 20}};
  std::set<int> withShops;
  for (const Shops& s : kShops) {
    SCOPED_TRACE(testing::Message() << "node " << s.node);
    const WorldMapNodeDef* def = GetWorldMapNodeDef(s.node);
    // An ASSERT, because the lines below read through the pointer.
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(ListLength(def->armory), s.armory);
    EXPECT_EQ(ListLength(def->vendor), s.vendor);
    EXPECT_EQ(ListLength(def->secretShop), s.secret);
    withShops.insert(s.node);
  }
  for (int node = 0; node < kWorldMapNodeCount; ++node) {
    SCOPED_TRACE(testing::Message() << "node " << node);
    const WorldMapNodeDef& def = kWorldMapNodeTable[node];
    if (!withShops.count(node)) {
      // No length is negative, so the sum is 0 only when all three lists are empty.
      EXPECT_EQ(ListLength(def.armory) + ListLength(def.vendor) + ListLength(def.secretShop), 0);
    }
    for (int column = 0; column < 2; ++column) {
      EXPECT_LT(def.iconKind[column], kWorldMapNodeIconCount);
      EXPECT_LT(def.nextStory[column], kWorldMapNodeCount);
      EXPECT_LT(def.nextStoryFlagSet[column], kWorldMapNodeCount);
    }
    EXPECT_GE(def.x, 0);
    EXPECT_LT(def.x, 480);
    EXPECT_GE(def.y, 0);
    EXPECT_LT(def.y, 320);
    // Node 0 has name 1586 and node 23 has 1609, so a node inserted or moved without its name
    // fails here.
    EXPECT_EQ(def.name, 1586 + node) << "names run in node order";
    EXPECT_EQ(def.zero0C[0] | def.zero0C[1] | def.zero0C[2] | def.zero0C[3], 0);
  }
  EXPECT_EQ(GetWorldMapNodeDef(-1), nullptr);
  EXPECT_EQ(GetWorldMapNodeDef(kWorldMapNodeCount), nullptr);
}

// Every route joins two nodes, no node has more than four routes, and the
// bend points lie in order along the route.
TEST(WorldMapTablesTest, RoutesJoinNodesAndBendInOrder) {
  int routesAtNode[kWorldMapNodeCount] = {};
  uint32_t previousAddress = 0;
  for (int route = 0; route < kWorldMapRouteCount; ++route) {
    SCOPED_TRACE(testing::Message() << "route " << route);
    const WorldMapRouteDef* def = GetWorldMapRouteDef(route);
    ASSERT_NE(def, nullptr);
    // These two are ASSERTs because the node numbers index routesAtNode below.
    ASSERT_LT(def->nodeA, kWorldMapNodeCount);
    ASSERT_LT(def->nodeB, kWorldMapNodeCount);
    EXPECT_NE(def->nodeA, def->nodeB);
    ++routesAtNode[def->nodeA];
    ++routesAtNode[def->nodeB];
    EXPECT_GT(def->lineData, previousAddress) << "the line data follow one another in the ROM";
    EXPECT_GE(def->lineData, 0x08000000u);
    previousAddress = def->lineData;
    EXPECT_EQ(def->zero04, 0u);
    // A route without bends has a null list, not an empty one; a list that is present must hold at
    // least one point. The checks that apply to every route stand above this line.
    if (def->bends == nullptr) continue;
    // Starting at 0 with a strict comparison keeps the first bend off the route's start and
    // forbids two bends at one position.
    int32_t previous = 0;
    int count = 0;
    for (const WorldMapRoutePoint* p = def->bends; p->position != kWorldMapRoutePointEnd; ++p) {
      EXPECT_GT(p->position, previous);
      EXPECT_LT(p->position, kWorldMapRouteLength);
      previous = p->position;
      // Ends the walk if the end marker is missing; at most seven bends pass, since the eighth
      // makes count 8.
      ASSERT_LT(++count, 8);
    }
    EXPECT_GT(count, 0);
  }
  for (int node = 0; node < kWorldMapNodeCount; ++node) EXPECT_LE(routesAtNode[node], 4) << "node " << node;
  EXPECT_EQ(GetWorldMapRouteDef(kWorldMapRouteCount), nullptr);
}

TEST(WorldMapTablesTest, JumpOrdersVisitEveryNodeOnce) {
  for (const auto& order : kNodeJumpOrder) {
    std::set<int> seen(std::begin(order), std::end(order));
    // Repeats collapse in the set, so the size and the highest entry together show a gap: with
    // three nodes, 0 2 1 passes, while 0 1 1 leaves only two entries.
    EXPECT_EQ(seen.size(), static_cast<size_t>(kWorldMapNodeCount));
    EXPECT_EQ(*seen.rbegin(), kWorldMapNodeCount - 1);
  }
}

TEST(WorldMapTablesTest, IconsFollowTheMark) {
  // Node 0 shows the same icon either way; icon kinds past the table have none.
  EXPECT_EQ(GetWorldMapNodeIcon(0, true), &kWorldMapNodeIconTable[11]);
  EXPECT_EQ(GetWorldMapNodeIcon(26, false), &kWorldMapNodeIconTable[13]);
  EXPECT_EQ(GetWorldMapNodeIcon(29, false), nullptr);
  EXPECT_EQ(GetWorldMapNodeIconDef(kWorldMapNodeIconCount), nullptr);
  for (const WorldMapNodeIconDef& icon : kWorldMapNodeIconTable) {
    // The anchor may lie on the far edge, so equality with the width or height passes.
    EXPECT_LE(icon.anchorX, icon.width);
    EXPECT_LE(icon.anchorY, icon.height);
    EXPECT_EQ(icon.sprite[0], 1) << "one sprite";
  }
}

}  // namespace
