// The world map's open routes, the graph built from them, the path search
// over it and the node and chapter queries, against the program tables.
#include "flow/world_map_graph.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/fast_routines.h"
#include "engine/core/play_state.h"
#include "engine/core/random.h"
#include "events/event_flags.h"
#include "flow/world_map.h"
#include "rules/save/world_map_save.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/rules_rom.h"

namespace {

// Each test starts from the new game's map, with no route open. The graph and the path found last
// are shared globals, so the helpers copy them out before the next change or search.
class WorldMapGraphTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    ResetWorldMapState();
  }

  static WorldMapState& State() { return GetWorldMapState(); }

  // Adds the routes in the order given, which decides the neighbour order. False means success. A
  // failed ASSERT leaves only this helper, and the test goes on.
  static void Open(const std::vector<int>& routes) {
    for (const int route : routes) ASSERT_FALSE(AddOpenRouteAndRebuildGraph(&State(), route)) << route;
  }

  // Copies the used entries only; those past count are not part of the row.
  static std::vector<int> Row(int node) {
    const WorldMapGraphRow& row = gWorldMapGraph.rows[node];
    return std::vector<int>(row.neighbours, row.neighbours + row.count);
  }

  static std::vector<int> OpenList() {
    return std::vector<int>(State().openRoutes, State().openRoutes + State().openRouteCount);
  }

  // Reads the result of the last search, so call it before the next one and only after
  // FindShortestNodePath returned true.
  static std::vector<int> FoundPath() {
    std::vector<int> path;
    for (int i = 0; i < GetNodePathLength(); ++i) path.push_back(GetNodePathEntry(i));
    return path;
  }
};

TEST_F(WorldMapGraphTest, NeighboursFollowTheOpeningOrderAndAfterALoadTheRouteOrder) {
  // Each route adds its far node to the rows of both its ends. Routes 0, 8, 9 and 23 join node 0
  // to nodes 1, 9, 26 and 20, in that order.
  Open({0, 8, 9, 23});
  EXPECT_EQ(Row(0), (std::vector<int>{1, 9, 26, 20}));
  EXPECT_EQ(Row(9), (std::vector<int>{0}));
  EXPECT_EQ(Row(20), (std::vector<int>{0}));

  EXPECT_FALSE(RemoveOpenRoute(&State(), 8));
  EXPECT_EQ(Row(0), (std::vector<int>{1, 26, 20}));
  EXPECT_EQ(Row(9), std::vector<int>{});
  EXPECT_EQ(OpenList(), (std::vector<int>{0, 9, 23}));
  // The later routes move up to close the gap, and the slot freed at the end is set back to the
  // no-route value.
  EXPECT_EQ(State().openRoutes[3], kWorldMapNoRoute);

  // A load rebuilds the list from the route set, in route order.
  ResetWorldMapState();
  // Opened backwards on purpose: the packed form keeps which routes are open but not their order,
  // so the row of node 0 turns round after loading.
  Open({23, 9, 0});
  EXPECT_EQ(Row(0), (std::vector<int>{20, 26, 1}));
  uint8_t packed[kPackedWorldMapBytes];
  PackWorldMapState(&State(), packed);
  // Clears the list first, so that what is checked below can come only from the packed bytes.
  ResetWorldMapState();
  UnpackWorldMapBytes(packed, &State());
  EXPECT_EQ(OpenList(), (std::vector<int>{0, 9, 23}));
  EXPECT_EQ(Row(0), (std::vector<int>{1, 26, 20}));
  EXPECT_EQ(Row(26), (std::vector<int>{0}));
}

TEST_F(WorldMapGraphTest, TheRouteListRefusesWhatItCannotChange) {
  StderrCapture log;
  Open({0, 14});
  // As with adding, true means refused. None of these calls may change the list or the graph,
  // which is checked afterwards.
  EXPECT_TRUE(RemoveOpenRoute(&State(), 5)) << "not open";
  EXPECT_TRUE(AddOpenRouteAndRebuildGraph(&State(), 0)) << "already open";
  EXPECT_TRUE(AddOpenRouteAndRebuildGraph(&State(), 14));
  EXPECT_TRUE(AddOpenRouteAndRebuildGraph(&State(), 32)) << "outside the table";
  EXPECT_TRUE(AddOpenRouteAndRebuildGraph(&State(), -1));
  EXPECT_EQ(OpenList(), (std::vector<int>{0, 14}));
  EXPECT_EQ(Row(1), (std::vector<int>{0, 14}));
  const std::string text = log.Take();
  EXPECT_NE(text.find("route 0 is already open"), std::string::npos) << text;
  EXPECT_EQ(text.find("route 14"), std::string::npos) << "logged once";

  // The last route, then the list runs empty.
  EXPECT_FALSE(RemoveOpenRoute(&State(), -1));
  // Index -1 stands for the last open route, so {0, 14} loses 14 first and then 0. On the empty
  // list it is refused like a route that is not open.
  EXPECT_EQ(OpenList(), (std::vector<int>{0}));
  EXPECT_FALSE(RemoveOpenRoute(&State(), -1));
  EXPECT_TRUE(RemoveOpenRoute(&State(), -1));
  EXPECT_TRUE(RemoveOpenRoute(&State(), 0));
  EXPECT_EQ(Row(0), std::vector<int>{});

  // A full list takes no more.
  for (int route = 0; route < kWorldMapRouteCount; ++route) Open({route});
  State().openRouteCount = kWorldMapOpenRouteCapacity;
  EXPECT_TRUE(AddOpenRouteAndRebuildGraph(&State(), 3));
  EXPECT_EQ(State().openRouteCount, kWorldMapOpenRouteCapacity);
  // The table's routes were all opened above, so the rows are as full as they can get.
  for (int node = 0; node < kWorldMapNodeCount; ++node) EXPECT_LE(Row(node).size(), 4u) << node;
}

// The nodes of the monster slots 4, 5 and 6; fewer: those slots are empty.
struct PathCase {
  const char* name;
  std::vector<int> routes;
  std::vector<int> monsters;
  int from;
  int to;
  // Mode 0 treats a monster's node as closed unless it is the destination. Mode 1 may cross
  // monsters but prefers a path free of them.
  int mode;
  std::vector<int> path;  // empty: none found
};

TEST_F(WorldMapGraphTest, PathsGoAroundOrCrossTheMonstersWithinFifteenSteps) {
  // A ring of eleven nodes: 0-1-2-3-4-5-6-8-18-19-20-0, opened so that node
  // 0 tries node 20 first.
  const std::vector<int> ring = {23, 21, 19, 20, 7, 5, 4, 3, 2, 1, 0};
  // A chain of sixteen routes from node 26 to node 23.
  const std::vector<int> chain = {9, 0, 1, 2, 3, 4, 5, 7, 20, 19, 22, 12, 11, 10, 30, 29};
  // The other way round the ring from node 0 to node 4, seven steps against four. Opening route 23
  // first makes the search try this side first, so the short way has to win by length, not by
  // order.
  const std::vector<int> longWay = {0, 20, 19, 18, 8, 6, 5, 4};
  // In mode 1 with monsters on 1 and 5, the short way meets its monster three steps before node 4
  // and the long way one step before it, so the long way wins. With monsters on 3 and 5 both are
  // one step away, and length decides.
  const PathCase cases[] = {
      {"two routes", {0, 1, 14}, {}, 0, 14, 0, {0, 1, 14}},
      {"a monster on the destination does not block", {0, 1, 14}, {14}, 0, 14, 0, {0, 1, 14}},
      {"a monster on the only way blocks mode 0", {0, 1, 14}, {1}, 0, 14, 0, {}},
      {"mode 1 crosses it", {0, 1, 14}, {1}, 0, 14, 1, {0, 1, 14}},
      {"no route", {0, 1}, {}, 0, 14, 0, {}},
      {"a direct neighbour", {0, 8, 23}, {}, 0, 20, 0, {0, 20}},
      {"the shorter way round the ring", ring, {}, 0, 4, 0, {0, 1, 2, 3, 4}},
      {"round the monster the long way", ring, {2}, 0, 4, 0, longWay},
      {"both ways blocked", ring, {2, 6}, 0, 4, 0, {}},
      {"mode 1: the monster nearest the end wins over the shorter path", ring, {1, 5}, 0, 4, 1, longWay},
      {"mode 1: the same monster distance, the shorter path", ring, {3, 5}, 0, 4, 1, {0, 1, 2, 3, 4}},
      {"mode 1: a free path needs to be shorter", ring, {6}, 0, 4, 1, {0, 1, 2, 3, 4}},
      {"fifteen steps", chain, {}, 26, 28, 0, {26, 0, 1, 2, 3, 4, 5, 6, 8, 18, 19, 12, 11, 10, 9, 28}},
      {"sixteen steps are too many", chain, {}, 26, 23, 0, {}},
      {"sixteen steps are too many in mode 1", chain, {}, 26, 23, 1, {}},
      {"a start outside the table", {0}, {}, 40, 1, 0, {}},
      {"an end outside the table", {0}, {}, 0, 40, 1, {}},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetWorldMapState();
    Open(c.routes);
    for (size_t i = 0; i < c.monsters.size(); ++i) {
      // A nonzero id is what makes a slot occupied. The reset at the top of the loop empties the
      // slots that the case before filled.
      State().units[kWorldMapMonsterSlot + i].id = 1;
      State().units[kWorldMapMonsterSlot + i].node = static_cast<uint8_t>(c.monsters[i]);
    }
    const bool found = FindShortestNodePath(c.from, c.to, c.mode);
    EXPECT_EQ(found, !c.path.empty());
    if (found) {
      EXPECT_EQ(FoundPath(), c.path);
    }
  }
}

TEST_F(WorldMapGraphTest, MonsterSlotsAreFoundByNodeInSlotOrder) {
  // The second value is the node and the third the id. Slot 4 stands on node 7 too but has id 0,
  // so the search passes over it and returns slot 5, ahead of slot 6.
  State().units[5] = {0, 7, 3};
  State().units[6] = {0, 7, 4};
  State().units[4] = {0, 7, 0};  // empty
  EXPECT_EQ(FindMonsterSlotAtNode(7), 5);
  EXPECT_EQ(FindMonsterSlotAtNode(8), -1);
  EXPECT_EQ(FindMonsterSlotAtNode(40), -1);
  State().units[0] = {0, 8, 1};  // the lord is no monster
  EXPECT_EQ(FindMonsterSlotAtNode(8), -1);
}

TEST_F(WorldMapGraphTest, ResetGivesTheNewGameWorldMap) {
  // A filler pattern that is not zero, so a field the reset left alone would fail the checks
  // below.
  std::memset(&State(), 0x5A, sizeof(WorldMapState));
  RandomState random;
  // Taken before the reset, so the comparison further down shows that the reset stored the
  // generator's state as it was at the call.
  CaptureRandomState(&random);
  ResetWorldMapState();
  EXPECT_EQ(State().flags, 0x34);
  EXPECT_EQ(FindCurrentWorldMapNode(&State()), -1) << "node 0 is marked but not shown";
  EXPECT_EQ(State().nodeStates[0], kWorldMapNodeMarked);
  for (int node = 1; node < kWorldMapNodeCount; ++node) EXPECT_EQ(State().nodeStates[node], 0);
  EXPECT_EQ(GetNextChapterFromNode(&State()), 0);
  EXPECT_EQ(State().openRouteCount, 0);
  for (const uint8_t route : State().openRoutes) EXPECT_EQ(route, kWorldMapNoRoute);
  EXPECT_EQ(State().units[0].id, 1);
  EXPECT_EQ(State().units[0].node, 0);
  EXPECT_EQ(State().units[0].flags, 0);
  for (int slot = 1; slot < kWorldMapUnitSlotCount; ++slot) EXPECT_EQ(State().units[slot].id, 0);
  EXPECT_EQ(State().nodeMenuChoice, 0);
  uint8_t saved[kWorldMapRandomCaptureBytes];
  CopyWorldMapRandomCaptureOut(&State(), saved);
  EXPECT_EQ(std::memcmp(saved, &random, sizeof saved), 0);
  // The OR of the three is zero only if each one is, so a single check covers them.
  EXPECT_EQ(State().cursorX | State().cameraX | State().monsterVariants[0], 0);
}

TEST_F(WorldMapGraphTest, ChaptersAndNodesFollowTheRoute) {
  struct Case {
    int route;
    int node;
    // 0xFF means the node has no chapter on this route, and looking up 0xFF in turn finds no node.
    int chapter;  // of the node
    int nodeOfChapter;
  };
  const Case cases[] = {{3, 19, 28, 19},   {0, 19, 15, 19}, {2, 19, 15, 19},
                        {3, 24, 0xFF, -1}, {0, 1, 56, 1},   {0, 40, 0xFF, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "route " << c.route << ", node " << c.node);
    gPlayState.route = static_cast<uint8_t>(c.route);
    EXPECT_EQ(GetNodeChapter(c.node), c.chapter);
    EXPECT_EQ(FindNodeOfChapter(c.chapter), c.nodeOfChapter);
  }
  gPlayState.route = 3;
  EXPECT_EQ(FindNodeOfChapter(15), -1) << "route 3 plays chapter 28 there";
  // The jump order also depends on the route: entry 10 is node 14 on route 3 and node 9 on route
  // 2. Past the end of the order the result is -1.
  EXPECT_EQ(GetNodeJumpOrderEntry(10), 14);
  gPlayState.route = 2;
  EXPECT_EQ(GetNodeJumpOrderEntry(10), 9);
  EXPECT_EQ(GetNodeJumpOrderEntry(29), -1);
  // Chapters 40 and 50 are looked up as 36 and 46, four lower, before a node is searched for.
  EXPECT_EQ(FindNodeOfChapter(40), 26) << "folded to 36";
  EXPECT_EQ(FindNodeOfChapter(50), 27) << "folded to 46";
  EXPECT_EQ(FindNodeOfChapter(56), 1);
  EXPECT_EQ(FindNodeOfChapter(72), -1);
}

TEST_F(WorldMapGraphTest, TheChapterKindFollowsTheNodeAndItsMark) {
  struct Case {
    const char* name;
    int chapter;
    // Only decisive for story nodes: chapter 4 counts as story while its own node is marked and as
    // a skirmish otherwise, whereas nodes 26 and 27 are special even without the mark.
    int markedNode;  // shown and marked; -1 none
    int kind;
  };
  const Case cases[] = {
      {"chapter 56 at node 1 is a story chapter", 56, -1, kStoryNode},
      {"chapter 0", 0, -1, kStoryNode},
      {"chapter 59 on no node is a story chapter", 59, -1, kStoryNode},
      {"a story node's chapter with the mark", 4, 4, kStoryNode},
      {"without the mark: a skirmish", 4, -1, kSkirmishNode},
      {"the mark elsewhere", 4, 5, kSkirmishNode},
      {"chapter 40 folds to node 26", 40, -1, kSpecialNode},
      {"chapter 50 folds to node 27", 50, -1, kSpecialNode},
      {"node 26 marked", 36, 26, kSpecialNode},
      {"chapter 72 has no node", 72, -1, kSkirmishNode},
      {"node 28 marked", 57, 28, kStoryNode},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Takes away the mark set by the case before; otherwise a case with no marked node would still
    // find a destination.
    ClearStoryDestinationMarks();
    if (c.markedNode >= 0) State().nodeStates[c.markedNode] = kWorldMapNodeShown | kWorldMapNodeMarked;
    gPlayState.chapter = static_cast<uint8_t>(c.chapter);
    EXPECT_EQ(GetChapterNodeKind(), c.kind);
  }
}

TEST_F(WorldMapGraphTest, TheStoryGoesOnByTheNodesFlag) {
  ClearPermanentEventFlags();
  gPlayState.route = 0;
  EXPECT_EQ(GetNextStoryNode(1), 2);
  EXPECT_EQ(GetNextStoryNode(24), -1);
  EXPECT_EQ(GetNextStoryNode(40), -1);
  // One flag redirects several nodes: node 1 leads to 2 while it is clear and to 9 once it is
  // raised.
  RaiseEventFlag(136);
  EXPECT_EQ(GetNextStoryNode(1), 9);
  EXPECT_EQ(GetNextStoryNode(5), 1) << "the same flag switches node 5";
  gPlayState.route = 3;
  // The flag is still raised here, yet node 1 now leads to 14 instead of 9, because the route
  // picks its own entries.
  EXPECT_EQ(GetNextStoryNode(1), 14);
  EXPECT_EQ(GetNextStoryNode(2), 3) << "no flag: the flag-clear column";

  // With the lord on the destination the save goes on with the next node's
  // chapter; elsewhere with the destination's.
  State().nodeStates[1] = kWorldMapNodeShown | kWorldMapNodeMarked;
  State().units[0].node = 1;
  EXPECT_EQ(GetNextChapterFromNode(&State()), 23) << "node 14's";
  State().units[0].node = 0;
  EXPECT_EQ(GetNextChapterFromNode(&State()), 56);
  EXPECT_EQ(GetChapterOfCurrentNode(), 56);
  // Without the mark the node is merely shown, so there is no current node and hence no chapter.
  State().nodeStates[1] = kWorldMapNodeShown;
  EXPECT_EQ(GetChapterOfCurrentNode(), -1);
}

TEST_F(WorldMapGraphTest, SkirmishesAtTheStoryNodesButNotTheDestination) {
  gPlayState.route = 0;
  gPlayState.flags = 0;
  EXPECT_TRUE(IsStoryNodeOfChapter(4));
  EXPECT_TRUE(IsStoryNodeOfChapter(57)) << "node 28";
  EXPECT_FALSE(IsStoryNodeOfChapter(3)) << "node 3 is no story node";
  EXPECT_FALSE(IsStoryNodeOfChapter(72));
  State().nodeStates[4] = kWorldMapNodeShown | kWorldMapNodeMarked;
  EXPECT_FALSE(IsStoryNodeOfChapter(4)) << "the story plays there";
  // In the post-game the mark no longer matters, so the destination itself counts again.
  gPlayState.flags = kPlayStatePostGame;
  EXPECT_TRUE(IsStoryNodeOfChapter(4));
}

TEST_F(WorldMapGraphTest, PointsFindTheShownNodesIconBox) {
  // Node 0's icon is 16 by 16 with its hot spot at (8, 8): x 144..159, y
  // 80..95 around (152, 88). Node 26's is 16 wide, 32 high, hot spot (8,
  // 24): x 144..159, y 32..63 around (152, 56).
  struct Case {
    // The margins widen the box on its sides. The right edge of node 0's icon is 159, so x = 160
    // misses with margin 0 and hits with 1; the bottom edge is 95, so y = 97 needs a margin of 2.
    int x, y, marginX, marginY;
    int node;
  };
  const Case cases[] = {
      {144, 80, 0, 0, 0},  {159, 95, 0, 0, 0},  {160, 88, 0, 0, -1}, {143, 88, 0, 0, -1},
      {152, 96, 0, 0, -1}, {160, 88, 1, 0, 0},  {152, 97, 0, 2, 0},  {144, 32, 0, 0, 26},
      {159, 63, 0, 0, 26}, {152, 64, 0, 0, -1}, {152, 31, 0, 0, -1}, {88, 72, 0, 0, -1},
  };
  State().nodeStates[0] = kWorldMapNodeShown | kWorldMapNodeMarked;
  State().nodeStates[26] = kWorldMapNodeShown;
  State().nodeStates[1] = kWorldMapNodeMarked;  // not shown
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ") margins " << c.marginX << ", "
                                    << c.marginY);
    EXPECT_EQ(FindNodeAtPoint(c.x, c.y, c.marginX, c.marginY), c.node);
  }
}

TEST_F(WorldMapGraphTest, NodeNamesComeFromTheTableAndEveryOtherNumberHasTheFallback) {
  InstallFastRoutines();  // the message decoder
  RulesRom rom;
  // Node names lie in a row from message 1586, so node 28 has 1586 + 28 = 1614. Message 1615 right
  // after them is the fallback for a number outside the table, negative ones included.
  rom.SetText(1586, "Harbour");
  rom.SetText(1614, "Spire");
  rom.SetText(1615, "Nowhere");
  rom.Install();
  EXPECT_STREQ(GetNodeName(0), "Harbour");
  EXPECT_STREQ(GetNodeName(28), "Spire");
  EXPECT_STREQ(GetNodeName(29), "Nowhere");
  EXPECT_STREQ(GetNodeName(40), "Nowhere");
  EXPECT_STREQ(GetNodeName(-1), "Nowhere");
}

TEST_F(WorldMapGraphTest, SlotPaletteTypesAndPathEntriesStayInTheirTables) {
  const int types[] = {0, 0, 2, 1, 1, 1, 1};
  for (int slot = 0; slot < kWorldMapUnitSlotCount; ++slot)
    EXPECT_EQ(DefaultWorldMapSlotPaletteType(slot), types[slot]);
  EXPECT_EQ(DefaultWorldMapSlotPaletteType(9), 0);
  EXPECT_EQ(DefaultWorldMapSlotPaletteType(-1), 0);
  // A path has at most fifteen steps and so sixteen nodes, at entries 0 to 15, which makes 16 the
  // first index outside it.
  EXPECT_EQ(GetNodePathEntry(16), -1);
  EXPECT_EQ(GetNodePathEntry(-1), -1);
}

}  // namespace
