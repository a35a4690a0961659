// The world map's roaming monsters: the roll from the world map's capture,
// the chapters without monsters, the appearance with its puffs, the clash
// with the lord and the encounter mark, with their sounds.
#include "flow/world_map_monsters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "data/world_map_tables.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/core/random.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/sprite_buffer.h"
#include "engine/display/vram_queue.h"
#include "flow/world_map.h"
#include "flow/world_map_movement.h"
#include "flow/world_map_units.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/ui/interface_test_support.h"
#include "tests/harness/world_map_effects_rom.h"
#include "tests/harness/world_map_units_rom.h"

namespace {

namespace fx = world_map_effects_rom;

// Runs the monster code one frame at a time against a small set of test tables. The fixture starts
// the sprite container and the unit movers under one parent process, and the tests then set up
// nodes, units and the capture in the shared world map state. A roll is judged by the groups it
// returns and by how far it moved the two random generators. The animated parts are stepped with
// RunFrame and judged by the unit slots, the sprites queued for that frame and the sounds taken
// from the probe.
constexpr int kMonstersFirstAsset = 40;
// The puffs, the clash result and the encounter mark are all looked for in this sprite layer.
constexpr int kMonstersAnimLayer = 7;
// Longer than the 60 frames the appearance holds by itself, so that its test can tell waiting for
// the puffs from merely counting down.
constexpr int kMonstersPuffFrames = 100;
constexpr int kMonstersResultFrames = 12;

// Does no work of its own; the parent serves only to have the sprite container and the movers
// started under it.
void MonstersParentIdle(Proc*) {}
constexpr ProcCommand kMonstersParentScript[] = {
    ProcCmdName("monsters test parent"),
    ProcCmdSetRoutine(MonstersParentIdle),
    ProcCmdEnd(),
};

// The place of a node in the monster list; -1 for the others.
int MonstersLocationOf(int node) {
  // The index found here is also the column of the weight table and the location passed to
  // fx::MonsterClass, so -1 must not be used as either.
  const uint8_t* at = std::find(kTimeMonsNodeList, kTimeMonsNodeList + kTimeMonsNodeCount, node);
  return at == kTimeMonsNodeList + kTimeMonsNodeCount ? -1 : static_cast<int>(at - kTimeMonsNodeList);
}

// Advances a copy of a state by borrowing the game's generator: the current state is saved, the
// copy loaded, stepped and read back, and the saved one restored. Without the restore, working out
// an expected value would itself move the generator under test.
RandomState MonstersStepped(RandomState state, int draws) {
  RandomState saved;
  CaptureRandomState(&saved);
  RestoreRandomState(&state);
  for (int i = 0; i < draws; ++i) NextRandom();
  CaptureRandomState(&state);
  RestoreRandomState(&saved);
  return state;
}

bool MonstersSame(const RandomState& a, const RandomState& b) {
  return a.s0 == b.s0 && a.s1 == b.s1 && a.s2 == b.s2;
}

class WorldMapMonstersTest : public RulesTest {
 protected:
  // Also called by tests at the start of each loop pass, so it has to undo what a pass leaves
  // behind: the world map state is zeroed, and clearing gameOptions turns the sound effects on
  // again after a silent pass.
  void SetUp() override {
    RulesTest::SetUp();
    ProcSystemInit();
    ResetSpriteLists();
    ResetSpriteAnimPool();
    ClearVramTransferQueue();
    std::memset(&GetWorldMapState(), 0, sizeof(WorldMapState));
    gPlayState.gameOptions = 0;
    gPlayState.route = 1;
    fx::PutMonsterChapters(rom_, kMonstersFirstAsset);
    fx::PutMonsterAnimations(rom_.Builder(), kMonstersPuffFrames, kMonstersResultFrames);
    ExtendRomPastTables(rom_.Builder());
    world_map_units_rom::Install(rom_, {1, 2, 3});
    sounds_.Boot();
    // The 3 matches the tree that RunFrame runs; the container and the movers hang below this
    // parent and advance with it.
    parent_ = ProcSpawn(kMonstersParentScript, 3);
    sprites_ = StartGmapUnitContainer(parent_, 640, 12);
    units_ = StartGmapMu(parent_);
  }

  static WorldMapState& State() { return GetWorldMapState(); }
  // The story destination (-1: none) and the lord's node.
  static void Put(int route, int destination, int lord) {
    gPlayState.route = static_cast<uint8_t>(route);
    // The previous case's destination is wiped first; otherwise two nodes could carry the mark
    // that names the destination.
    for (uint8_t& node : State().nodeStates) node = 0;
    if (destination >= 0) State().nodeStates[destination] = kWorldMapNodeShown | kWorldMapNodeMarked;
    State().units[0] = {0, static_cast<uint8_t>(lord), 1};
  }
  // The sprite lists are reset before the tree runs, so afterwards they hold this frame's sprites
  // alone. Queued VRAM transfers are dropped rather than carried out, so tests can check tile
  // numbers but not tile contents.
  void RunFrame() {
    ResetSpriteLists();
    ClearVramTransferQueue();
    ProcRunTree(gProcTreeRoots[3]);
  }
  // Goes from the slot to its mover and from the mover's handle to the sprite. A slot without a
  // sprite has a negative handle, and tests for that look at the handle instead of calling this.
  const GmapUnitSprite* Sprite(int slot) {
    return GmapUnitOf(sprites_, WorldMapUnitMoverOf(units_, slot)->sprite);
  }
  // Placing and showing are separate steps; the clash test needs both for each fighter.
  void PlaceUnit(int slot, int classId, int node) {
    PlaceWorldMapUnitByClass(units_, slot, classId, -1, node);
    ShowWorldMapUnitSlot(units_, slot);
  }
  int UnitX(int slot) {
    int x;
    int y;
    GetWorldMapUnitPosition(units_, slot, &x, &y);
    return x;
  }

  // Built from rom_, which is a base class member and therefore exists before this initializer
  // runs.
  fx::SoundProbe sounds_{rom_.Builder()};
  Proc* parent_ = nullptr;
  Proc* sprites_ = nullptr;
  Proc* units_ = nullptr;
};

// --- Roll ---------------------------------------------------------------------------

// The monster capture is zero until the first chapter advance, so every draw
// from it is 0: the first location with weight, the first class.
TEST_F(WorldMapMonstersTest, AZeroCaptureTakesTheFirstWeightedLocationsAndTheFirstClass) {
  struct Case {
    const char* name;
    int route;
    int destination;  // its chapter sets the stage
    int lord;
    // The expected nodes in the order they are rolled. A location that is taken, or that holds the
    // lord, gives way to the next: at stage 7 the list 4, 6, 10 becomes 6, 10, 12 with the lord on
    // node 4.
    std::vector<int> nodes;
  };
  const Case cases[] = {
      {"stage 0 with the lord on node 4: node 6", 1, 9, 4, {6}},
      {"stage 0: the first location", 1, 9, 0, {4}},
      {"stage 7: three locations in weight order", 2, 21, 0, {4, 6, 10}},
      {"stage 7: the lord's location passed over", 1, 21, 4, {6, 10, 12}},
      {"route 3, stage 5 (chapter 28)", 3, 19, 4, {6, 15}},
      {"route 3, stage 2 (chapter 62)", 3, 16, 0, {4}},
      {"stage 10 (chapter 20)", 1, 25, 28, {4, 6, 10}},
      {"no destination: three groups", 1, -1, 0, {4, 6, 10}},
      {"a destination without a chapter counts as none", 1, 24, 6, {4, 10, 12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put(c.route, c.destination, c.lord);
    State().monsterRandom = {};
    // Filled with a value no expected variant has, so that a 0 read back shows the roll wrote it.
    std::memset(State().monsterVariants, 0xEE, sizeof State().monsterVariants);
    TimeMonsGroup groups[kTimeMonsGroupMax] = {};
    const int count = RollTimeMonsters(groups);
    // Has to stop the test on a mismatch, since the loop below indexes c.nodes up to count.
    ASSERT_EQ(count, static_cast<int>(c.nodes.size()));
    for (int i = 0; i < count; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(groups[i].node, c.nodes[static_cast<size_t>(i)]);
      EXPECT_EQ(groups[i].classId, fx::MonsterClass(MonstersLocationOf(c.nodes[static_cast<size_t>(i)]), 0));
      EXPECT_EQ(State().monsterVariants[i], 0);
    }
    EXPECT_TRUE(MonstersSame(State().monsterRandom, RandomState{})) << "a zero capture stays zero";
  }
}

TEST_F(WorldMapMonstersTest, TheCaptureFixesTheRollAndOnlyThePercentagesMoveTheGamesGenerator) {
  struct Case {
    int route;
    int destination;
    int lord;
    // How many numbers the roll takes from the game's own generator; without a destination it
    // takes none.
    int percentageDraws;
  };
  const Case cases[] = {{1, 21, 0, 3}, {3, 17, 14, 3}, {1, 12, 4, 3}, {2, -1, 0, 0}};
  for (const Case& c : cases) {
    for (uint16_t seed = 1; seed <= 24; ++seed) {
      SCOPED_TRACE(testing::Message()
                   << "route " << c.route << ", destination " << c.destination << ", seed " << seed);
      Put(c.route, c.destination, c.lord);
      // The products are cut to 16 bits: seed 9 gives 71271, which becomes 5735.
      const RandomState game{static_cast<uint16_t>(seed * 7919), 0x1234, static_cast<uint16_t>(seed)};
      const RandomState capture{static_cast<uint16_t>(seed * 31), static_cast<uint16_t>(0x8000 | seed),
                                0x0F0F};
      RestoreRandomState(&game);
      State().monsterRandom = capture;
      // Zeroed because the memcmp below compares the whole array, including entries past count
      // that the roll may not fill.
      TimeMonsGroup first[kTimeMonsGroupMax] = {};
      const int count = RollTimeMonsters(first);
      ASSERT_GE(count, 1);
      RandomState after;
      CaptureRandomState(&after);
      EXPECT_TRUE(MonstersSame(after, MonstersStepped(game, c.percentageDraws)));
      // Three groups mean six draws from the capture. MonstersStepped leaves the game's generator
      // as it found it, so the order of these two checks does not matter.
      EXPECT_TRUE(MonstersSame(State().monsterRandom, MonstersStepped(capture, 2 * count)))
          << "a location and a class drawn per group";
      for (int i = 0; i < count; ++i) {
        EXPECT_EQ(first[i].classId,
                  fx::MonsterClass(MonstersLocationOf(first[i].node), State().monsterVariants[i]));
        EXPECT_NE(first[i].node, c.lord);
      }
      // A reloaded game has the same capture and rolls the same monsters,
      // whatever its own generator holds.
      RestoreRandomState(&capture);
      // The first roll moved the capture on by two draws per group, so it must be put back before
      // rolling again.
      State().monsterRandom = capture;
      TimeMonsGroup again[kTimeMonsGroupMax] = {};
      ASSERT_EQ(RollTimeMonsters(again), count);
      EXPECT_EQ(std::memcmp(first, again, sizeof first), 0);
    }
  }
}

// Goes through eight destinations, four lord nodes and sixteen captures, 512 rolls in total,
// because the promise of three groups has to hold whatever is drawn.
TEST_F(WorldMapMonstersTest, StageSevenAndUpAlwaysBringThreeGroupsOnThreeLocations) {
  struct Case {
    int route;
    int destination;
  };
  const Case cases[] = {{1, 21}, {1, 22}, {2, 23}, {1, 25}, {3, 21}, {3, 22}, {3, 23}, {3, 25}};
  for (const Case& c : cases) {
    for (const int lord : {0, 4, 10, 28}) {
      for (uint16_t seed = 0; seed < 16; ++seed) {
        SCOPED_TRACE(testing::Message() << "route " << c.route << ", destination " << c.destination
                                        << ", lord " << lord << ", seed " << seed);
        Put(c.route, c.destination, lord);
        // Seed 0 still gives 17, 0 and 0x5555, so the all-zero capture, which would repeat the
        // same draw, does not occur here.
        State().monsterRandom = {static_cast<uint16_t>(seed * 4099 + 17), static_cast<uint16_t>(seed),
                                 0x5555};
        TimeMonsGroup groups[kTimeMonsGroupMax] = {};
        ASSERT_EQ(RollTimeMonsters(groups), 3);
        // The stage is worked out again from the destination's chapter, as it picks the row of the
        // weight table. The check below also keeps a -1 from being used as an index.
        const int stage = TimeMonsStageOfChapter(GetChapterOfCurrentNode());
        ASSERT_GE(stage, 7);
        for (int i = 0; i < 3; ++i) {
          EXPECT_NE(groups[i].node, lord);
          const int location = MonstersLocationOf(groups[i].node);
          ASSERT_GE(location, 0);
          // Route 3 has its own half of the table, while routes 1 and 2 share the first. A weight
          // above 0 shows that the location may be used at this stage.
          EXPECT_GT(kTimeMonsWeightTable[c.route == 3 ? 1 : 0][stage][location], 0);
          // Comparing with the earlier groups is enough: by the third group, each pair has been
          // checked once.
          for (int j = 0; j < i; ++j) EXPECT_NE(groups[i].node, groups[j].node);
        }
      }
    }
  }
}

TEST_F(WorldMapMonstersTest, ChaptersWithoutAStageRollNothingAndKeepBothGenerators) {
  struct Case {
    const char* name;
    int route;
    int destination;
  };
  const Case cases[] = {
      {"chapter 9, below 10", 1, 8},
      {"chapter 0", 3, 0},
      {"chapter 56", 1, 1},
      {"chapter 23 on route 1", 1, 14},
      {"chapter 10 on route 3", 3, 9},
      {"chapter 14 on route 3", 3, 13},
      {"chapter 57", 2, 28},
  };
  const RandomState game{0x1111, 0x2222, 0x3333};
  const RandomState capture{0x4444, 0x5555, 0x6666};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put(c.route, c.destination, 0);
    RestoreRandomState(&game);
    State().monsterRandom = capture;
    // Starts at -1 so that the 0 expected below must have been written by the call.
    int groups = -1;
    StartGmapTimeMons(nullptr, &groups);
    EXPECT_EQ(groups, 0);
    EXPECT_FALSE(IsGmapTimeMonsActive());
    RandomState after;
    CaptureRandomState(&after);
    EXPECT_TRUE(MonstersSame(after, game));
    EXPECT_TRUE(MonstersSame(State().monsterRandom, capture));
  }
  // 12, 21 and 22 on routes 1 and 2, as any chapter that no stage lists.
  struct Stage {
    int route;
    int chapter;
    int stage;
  };
  // The route matters as much as the chapter: chapter 10 is stage 0 on route 1 but has none on
  // route 3, and chapter 23 is the other way round.
  const Stage stages[] = {{1, 10, 0},  {1, 61, 2},  {2, 20, 10}, {3, 23, 0},  {3, 62, 2},  {3, 33, 10},
                          {1, 12, -1}, {1, 21, -1}, {2, 22, -1}, {3, 12, -1}, {3, 10, -1}, {1, 23, -1}};
  for (const Stage& s : stages) {
    gPlayState.route = static_cast<uint8_t>(s.route);
    EXPECT_EQ(TimeMonsStageOfChapter(s.chapter), s.stage) << "route " << s.route << ", chapter " << s.chapter;
  }
}

// --- Appearance ---------------------------------------------------------------------

TEST_F(WorldMapMonstersTest, ReleasedMonstersAppearInPuffsAndTheProcessWaitsForThePuffs) {
  for (const bool soundOff : {false, true}) {
    SCOPED_TRACE(soundOff ? "sound effects off" : "with sounds");
    // A fresh start, or the second pass would find the monsters of the first still in their slots.
    SetUp();
    if (soundOff) gPlayState.gameOptions |= kOptionSoundEffectsOff;
    Put(1, 21, 0);  // stage 7: nodes 4, 6 and 10
    int groups = 0;
    StartGmapTimeMons(nullptr, &groups);
    ASSERT_EQ(groups, 3);
    EXPECT_TRUE(IsGmapTimeMonsActive());
    // The process is alive but must hold until released, however many frames pass.
    for (int frame = 0; frame < 5; ++frame) RunFrame();
    EXPECT_EQ(State().units[4].id, 0) << "nothing before the release";
    EXPECT_EQ(sounds_.Take(), std::vector<int>{});

    ReleaseGmapTimeMons();
    RunFrame();
    // One sound for the whole appearance, not one per group.
    EXPECT_EQ(sounds_.Take(), soundOff ? std::vector<int>{} : std::vector<int>{kTimeMonsAppearSound});
    const int nodes[] = {4, 6, 10};
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      // Monster groups take the unit slots from 4 on, in the order they were rolled.
      const WorldMapUnitSlot& slot = State().units[4 + i];
      EXPECT_EQ(slot.id, i + 1) << "the first class of each location";
      EXPECT_EQ(slot.node, nodes[i]);
      EXPECT_EQ(slot.flags, kWorldMapUnitShown | kWorldMapUnitClassId);
      ASSERT_NE(Sprite(4 + i), nullptr);
      EXPECT_EQ(Sprite(4 + i)->paletteBank, 13) << "in the enemy's colours";
      EXPECT_TRUE(Sprite(4 + i)->flags & kGmapUnitVisible);
      EXPECT_EQ(Sprite(4 + i)->x, kWorldMapNodeTable[nodes[i]].x);
    }
    RunFrame();
    // Node 6 stands at y 200 + 8, below the puffs' screen.
    std::vector<std::pair<int, int>> puffs;
    // Three groups leave just two puffs in the queue, those of nodes 4 and 10.
    for (const QueuedSprite& q : QueuedInLayer(kMonstersAnimLayer)) {
      puffs.push_back({q.x, q.y});
      EXPECT_EQ(q.tileBase, 0x3880);
    }
    EXPECT_EQ(puffs, (std::vector<std::pair<int, int>>{{152, 160}, {216, 112}}));
    // Counts from the frame of the release as 0, so the loop goes on at 2. If the process never
    // ends this stays 0 and the lower bound below fails.
    int endedAt = 0;
    for (int frame = 2; frame <= 200 && !endedAt; ++frame) {
      RunFrame();
      if (!IsGmapTimeMonsActive()) endedAt = frame;
    }
    EXPECT_GT(endedAt, 61) << "held past its 60 frames by the puffs";
    EXPECT_LE(endedAt, kMonstersPuffFrames + 2);
    EXPECT_EQ(QueuedInLayer(kMonstersAnimLayer).size(), 0u);
    // Ending by itself leaves the units in place; it takes EndGmapTimeMons to remove them.
    EXPECT_EQ(State().units[5].id, 2) << "the monsters stay";
  }
}

TEST_F(WorldMapMonstersTest, EndingTakesTheMonstersOffAndPlacingShowsTheRecordedOnes) {
  Put(1, 21, 0);
  int groups = 0;
  StartGmapTimeMons(nullptr, &groups);
  ReleaseGmapTimeMons();
  RunFrame();
  // Makes sure there is something to remove, or the checks after the ending would pass on slots
  // that were empty all along.
  ASSERT_EQ(State().units[6].id, 3);
  EndGmapTimeMons();
  EXPECT_FALSE(IsGmapTimeMonsActive());
  for (int slot = 4; slot <= 6; ++slot) {
    EXPECT_EQ(State().units[slot].id, 0);
    EXPECT_LT(WorldMapUnitMoverOf(units_, slot)->sprite, 0);
  }

  // Recorded without the shown flag; PlaceTimeMonsters is expected to add it, as the last check of
  // the loop verifies.
  State().units[5] = {kWorldMapUnitClassId, 12, 2};
  State().units[6] = {kWorldMapUnitClassId, 22, 3};
  PlaceTimeMonsters();
  EXPECT_LT(WorldMapUnitMoverOf(units_, 4)->sprite, 0) << "an empty slot stays empty";
  for (const int slot : {5, 6}) {
    SCOPED_TRACE(slot);
    const int node = State().units[slot].node;
    ASSERT_NE(Sprite(slot), nullptr);
    // Slots 5 and 6 were recorded with classes 2 and 3, hence the slot less 3.
    EXPECT_EQ(Sprite(slot)->baseClass, slot - 3);
    EXPECT_EQ(Sprite(slot)->x, kWorldMapNodeTable[node].x);
    EXPECT_EQ(Sprite(slot)->y, kWorldMapNodeTable[node].y + kWorldMapUnitYOffset);
    EXPECT_TRUE(Sprite(slot)->flags & kGmapUnitVisible);
    EXPECT_EQ(Sprite(slot)->paletteBank, 13);
    EXPECT_EQ(State().units[slot].flags, kWorldMapUnitShown | kWorldMapUnitClassId);
  }
}

// --- Clash --------------------------------------------------------------------------

TEST_F(WorldMapMonstersTest, TheClashBacksOffStrikesTwiceAndShowsItsResult) {
  // Positions are measured on the listed frames only. The moves add up: 11 back, 3 forward to 8 at
  // frame 21, 2 back to 10, 3 forward to 7 and 2 back to 9. Within a move the remaining distance
  // shrinks with the square of the remaining time: at frame 8 of 16 it is a quarter, so 11 x 3/4 =
  // 8.25 is cut to 8.
  struct Step {
    int frame;
    int monsterDx;  // from node 4's x, 152
    int lordDx;
    std::vector<int> sounds;
  };
  // Each move eases out over its frames, truncating towards zero.
  const Step steps[] = {
      {1, -1, 1, {}},                        // back off 11 over 16 frames
      {8, -8, 8, {}},                        // three quarters of the way
      {16, -11, 11, {}},                     //
      {17, -10, 10, {kTimeMonsClashSound}},  // clash 3 over 5 frames
      {21, -8, 8, {}},                       //
      {26, -10, 10, {}},                     // recoil 2
      {27, -9, 9, {kTimeMonsClashSound}},    // clash again
      {31, -7, 7, {}},                       //
      {36, -9, 9, {}},                       // recoil again
      {37, -9, 9, {kTimeMonsResultSound}},   // the result
  };
  for (const bool soundOff : {false, true}) {
    SCOPED_TRACE(soundOff ? "sound effects off" : "with sounds");
    SetUp();
    if (soundOff) gPlayState.gameOptions |= kOptionSoundEffectsOff;
    // Both stand on node 4, so they start from the same x and their offsets mirror each other.
    PlaceUnit(0, 1, 4);
    PlaceUnit(4, 2, 4);
    // A camera away from 0 tells the two coordinate systems apart: the units' positions stay in
    // map pixels, while the result is drawn relative to the camera.
    State().cameraX = 100;
    State().cameraY = 100;
    StartGmapTmConfront(0, 4, nullptr);
    EXPECT_TRUE(IsGmapTmConfrontActive());
    size_t next = 0;
    for (int frame = 1; frame <= 37; ++frame) {
      RunFrame();
      // Taken on each frame, listed or not, so that a sound counts for the frame that played it
      // and a stray one is noticed.
      const std::vector<int> played = sounds_.Take();
      // Steps are used up in order, so the table has to stay sorted by frame.
      if (next < std::size(steps) && steps[next].frame == frame) {
        const Step& s = steps[next++];
        SCOPED_TRACE(frame);
        EXPECT_EQ(UnitX(4) - 152, s.monsterDx);
        EXPECT_EQ(UnitX(0) - 152, s.lordDx);
        EXPECT_EQ(played, soundOff ? std::vector<int>{} : s.sounds);
      } else {
        EXPECT_EQ(played, std::vector<int>{}) << frame;
      }
    }
    // The result between the two, 12 above the lord, moved by the
    // language's offset (-4).
    RunFrame();
    const std::vector<QueuedSprite> result = QueuedInLayer(kMonstersAnimLayer);
    ASSERT_EQ(result.size(), 1u);
    // 143 and 161 are where the fighters end, 9 to either side of 152. Their middle is 152 again,
    // which gives 152 - 100 - 4 = 48 on screen.
    EXPECT_EQ(result[0].x, (143 + 161) / 2 - 100 - 4);
    EXPECT_EQ(result[0].y, 152 - 100 - 12);
    EXPECT_EQ(result[0].tileBase, 0x3980);
    EXPECT_TRUE(IsGmapTmConfrontActive()) << "waiting for the result";
    for (int frame = 0; frame < kMonstersResultFrames + 2; ++frame) RunFrame();
    EXPECT_FALSE(IsGmapTmConfrontActive());
  }
}

// --- Encounter mark ------------------------------------------------------------------

TEST_F(WorldMapMonstersTest, TheEncounterMarkShrinksFromDoubleSizeThenHolds) {
  struct Case {
    int x;
    int y;
    bool onScreen;
  };
  for (const Case c : {Case{100, 80, true}, Case{-40, 80, false}}) {
    SCOPED_TRACE(c.x);
    SetUp();
    StartGmapSogu(c.x, c.y);
    // The sound belongs to the start itself; no frame has run yet.
    EXPECT_EQ(sounds_.Take(), std::vector<int>{kTimeMonsMarkSound});
    EXPECT_EQ(ShadowSpriteTable()[0].affine, 128) << "double size: half steps";
    for (int frame = 1; frame <= kGmapSoguFrames; ++frame) {
      SCOPED_TRACE(frame);
      ASSERT_TRUE(IsGmapSoguActive());
      RunFrame();
      const std::vector<QueuedSprite> drawn = QueuedInLayer(kMonstersAnimLayer);
      ASSERT_EQ(drawn.size(), 1u);
      const bool zoom = frame <= kGmapSoguZoomFrames;
      // While zooming, a mark outside the screen is parked at 256, 176, beyond the 240 by 160
      // pixels of the display.
      if (!c.onScreen && zoom) {
        EXPECT_EQ(drawn[0].x, 256);
        EXPECT_EQ(drawn[0].y, 176);
      } else if (zoom) {
        // The first 8 is the mark's offset from the given point; the second makes up for the
        // doubled drawing area, which reaches further left and up. In y, 0x300 sets the affine and
        // double-size bits.
        EXPECT_EQ(drawn[0].x, c.x + 8 - 8);
        EXPECT_EQ(drawn[0].y, (c.y - 8 - 8) | 0x300);
      } else {
        // X has nine bits, so -40 + 8 = -32 is stored as 480. Only the affine bit, 0x100, remains
        // in y once the drawing area is back to normal size.
        EXPECT_EQ(drawn[0].x, (c.x + 8) & 0x1FF);
        EXPECT_EQ(drawn[0].y, (c.y - 8) | 0x100);
      }
      EXPECT_EQ(drawn[0].tileBase, 0x1180);
      if (frame == 1) {
        // The matrix holds the step through the picture, the inverse of the scale, with 256 as
        // one: a scale of 427, about 1.67 times, gives 65536 / 427 = 153.
        EXPECT_EQ(ShadowSpriteTable()[0].affine, 0x10000 / 427);
      }
      if (frame == kGmapSoguZoomFrames) {
        // Entry 3 holds the vertical scale of the first matrix, as entry 0 holds the horizontal
        // one; 256 is natural size.
        EXPECT_EQ(ShadowSpriteTable()[3].affine, 256);
      }
    }
    EXPECT_FALSE(IsGmapSoguActive());
  }
  // The loop has already taken its own sounds, so an empty result here speaks for this start
  // alone.
  gPlayState.gameOptions |= kOptionSoundEffectsOff;
  StartGmapSogu(0, 0);
  EXPECT_EQ(sounds_.Take(), std::vector<int>{});
}

}  // namespace
