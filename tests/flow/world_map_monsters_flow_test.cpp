// Monsters through the world map's main process, headless: after the story
// step the roll brings three groups (nodes 4, 6 and 10 from a zero capture,
// the destination being node 21, stage 7), which appear once released; a
// walk from node 3 towards node 5 stops before the monster on node 4 with
// the encounter mark; choosing node 4 walks there, the two clash, and the
// world map leaves for node 4's chapter with that group's variant.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/sprite_layers.h"
#include "engine/display/vram_queue.h"
#include "flow/world_map.h"
#include "flow/world_map_graph.h"
#include "flow/world_map_main.h"
#include "flow/world_map_monsters.h"
#include "flow/world_map_screen.h"
#include "rules/chapter_data.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/ui/interface_test_support.h"
#include "tests/harness/world_map_effects_rom.h"
#include "tests/harness/world_map_rom.h"
#include "tests/harness/world_map_units_rom.h"

namespace {

namespace fx = world_map_effects_rom;

constexpr int kMonstersFlowLordClass = 4;
constexpr int kMonstersFlowLimit = 2000;

class WorldMapMonstersFlowTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    ProcSystemInit();
    ResetSpriteLists();
    ResetSpriteAnimPool();
    ClearVramTransferQueue();
    InitKeyState(gKeyState);
    RomBuilder& builder = rom_.Builder();
    PutWorldMapPicture(builder);
    fx::PutMonsterChapters(rom_, 40);
    fx::PutMonsterAnimations(builder, 20, 20);
    ExtendRomPastTables(builder);
    world_map_units_rom::Install(rom_, {1, 2, 3, kMonstersFlowLordClass});
    sounds_.Boot();
    WorldMapState& state = GetWorldMapState();
    std::memset(&state, 0, sizeof state);
    gPlayState.route = 1;
    gPlayState.flags = 0;
    state.units[0] = {kWorldMapUnitClassId, 3, kMonstersFlowLordClass};
    for (const int node : {3, 4, 5, 6, 10}) state.nodeStates[node] = kWorldMapNodeShown;
    state.nodeStates[21] = kWorldMapNodeShown | kWorldMapNodeMarked;
    for (const int route : {3, 4}) state.openRoutes[state.openRouteCount++] = static_cast<uint8_t>(route);
  }

  void Frame(uint16_t keys = 0) {
    FeedKeyState(gKeyState, keys);
    ResetSpriteLists();
    for (const int tree : {1, 2, 3, 5, 4, 0}) ProcRunTree(gProcTreeRoots[tree]);
    RunVramTransferQueue();
    for (const int sound : sounds_.Take()) {
      if (sound == kTimeMonsAppearSound) appeared_ = true;
      if (sound == kTimeMonsMarkSound) marked_ = true;
      if (sound == kTimeMonsResultSound) clashed_ = true;
    }
  }
  template <typename Done>
  bool Until(Done done) {
    for (int n = 0; n < kMonstersFlowLimit; ++n) {
      if (done()) return true;
      Frame();
    }
    return done();
  }
  static bool AtFreeCursor() {
    Proc* main = FindWorldMapMainProc();
    return main != nullptr && main->routine == WorldMapFreeCursorLoop;
  }
  // The cursor on a node and A pressed.
  void Choose(int node) {
    WorldMapState& state = GetWorldMapState();
    state.cursorX = kWorldMapNodeTable[node].x << 8;
    state.cursorY = kWorldMapNodeTable[node].y << 8;
    Frame(kKeyA);
    Frame();
  }

  fx::SoundProbe sounds_{rom_.Builder()};
  bool appeared_ = false;
  bool marked_ = false;
  bool clashed_ = false;
};

TEST_F(WorldMapMonstersFlowTest, MonstersAppearStopAWalkAndClashWithTheLord) {
  const WorldMapState& state = GetWorldMapState();
  StartWorldMapFromGameCtrl(nullptr);
  ASSERT_TRUE(Until(IsGmapTimeMonsActive)) << "rolled after the story step";
  ASSERT_TRUE(Until(AtFreeCursor));
  EXPECT_TRUE(appeared_);
  EXPECT_FALSE(IsGmapTimeMonsActive());
  EXPECT_TRUE(state.flags & kWorldMapFreeRoam);
  const int nodes[] = {4, 6, 10};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(state.units[4 + i].id, fx::MonsterClass(i, 0));
    EXPECT_EQ(state.units[4 + i].node, nodes[i]);
  }

  // Node 5 lies beyond the monster on node 4: the walk stops before it.
  Choose(5);
  ASSERT_TRUE(Until(IsGmapSoguActive));
  ASSERT_TRUE(Until(AtFreeCursor));
  EXPECT_TRUE(marked_);
  EXPECT_EQ(state.units[0].node, 3);
  EXPECT_EQ(state.units[4].id, 1) << "the monster stays";

  // Choosing the monster's node walks there and fights.
  Choose(4);
  ASSERT_TRUE(Until(IsGmapTmConfrontActive));
  ASSERT_TRUE(Until([] { return !IsWorldMapMainActive(); }));
  EXPECT_TRUE(clashed_);
  EXPECT_EQ(state.units[0].node, 4);
  EXPECT_EQ(gPlayState.chapter, GetNodeChapter(4));
  EXPECT_EQ(state.activeVariantSlot, 0);
  EXPECT_EQ(state.units[4].id, 0) << "the beaten group is gone";
  EXPECT_EQ(state.units[5].id, 2) << "the others stay";
}

// The fight on the lord's node starts the skirmish of the group it beat:
// the variant slot names that group's monster slot, the last when several
// stand there.
TEST_F(WorldMapMonstersFlowTest, AFightTakesTheVariantOfTheLastGroupOnTheLordsNode) {
  struct Case {
    const char* name;
    std::vector<int> onLordsNode;  // monster slots; the others stand on node 6
    int variant;
  };
  const Case cases[] = {
      {"slot 5", {5}, 1},
      {"slot 6", {6}, 2},
      {"slots 4 and 6: the last", {4, 6}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    WorldMapState& state = GetWorldMapState();
    state.flags |= kWorldMapFreeRoam;  // no story step; with groups on the map, no roll
    const auto onLordsNode = [&](int slot) {
      return std::find(c.onLordsNode.begin(), c.onLordsNode.end(), slot) != c.onLordsNode.end();
    };
    for (int slot = 4; slot <= 6; ++slot) {
      state.units[slot] = {kWorldMapUnitClassId, static_cast<uint8_t>(onLordsNode(slot) ? 3 : 6),
                           static_cast<uint8_t>(fx::MonsterClass(slot - 4, 0))};
    }
    StartWorldMapFromGameCtrl(nullptr);
    ASSERT_TRUE(Until(AtFreeCursor));
    ProcGotoLabel(FindWorldMapMainProc(), kWorldMapLabelFight);
    ASSERT_TRUE(Until([] { return !IsWorldMapMainActive(); }));
    EXPECT_EQ(state.activeVariantSlot, c.variant);
    for (int slot = 4; slot <= 6; ++slot)
      EXPECT_EQ(state.units[slot].id == 0, onLordsNode(slot)) << "slot " << slot;
  }
}

}  // namespace
