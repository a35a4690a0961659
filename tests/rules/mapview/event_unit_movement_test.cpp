// Path-driven unit movement: controllers walking event units along point
// lists, their waits, reservations and hurried ends, and the instant forms.
#include "rules/mapview/event_unit_movement.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/core/ram_layout.h"
#include "engine/core/random.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/sprite_layers.h"
#include "port/core/lifecycle.h"
#include "rules/mapview/move_unit.h"
#include "rules/unit_create.h"
#include "tests/harness/map/ascii_chapter.h"

namespace {

// Written as the whole option word in SetUp, so every other option bit is 0 in these tests.
constexpr uint32_t kSoundOffOption = 1u << 9;

class EventUnitMovementTest : public AsciiChapterTest {
 protected:
  // Procs, sprite animations, move-unit slots, the path mask, the options and the keys are globals
  // that outlive a test, so each one starts from a known value. The held keys matter because
  // holding A shortens a wait.
  void SetUp() override {
    AsciiChapterTest::SetUp();
    for (int character = 1; character <= 4; ++character) {
      rom_.PutCharacter(character, Character(character, kFootClass));
    }
    ProcSystemInit();
    ResetSpriteAnimPool();
    ResetSpriteLists();
    MoveUnitClearSlots();
    EventMovePathBusyMask() = 0;
    GameOptions() = kSoundOffOption;
    gKeyState->held = 0;
  }

  // The map with units A (id 1, character 1), B (id 2, character 2) and
  // E (enemy id 0x81, character 3) where the rows put them.
  void Build(const std::vector<std::string>& rows) {
    BuildChapter(rows, {{'A', 1}, {'B', 2}, {'E', 0x81}});
    // A set unitClass marks a slot that the rows filled, so maps without B or E leave those slots
    // alone. B and E then get sheets 2 and 3.
    if (UnitBySlot(2)->unitClass) UnitBySlot(2)->character = CharacterSheetOf(2);
    if (UnitBySlot(0x81)->unitClass) UnitBySlot(0x81)->character = CharacterSheetOf(3);
    // Cases that build the map again in a loop start with a zeroed grid instead of what the
    // previous case left in it.
    FillMapGrid(gBattleMapGrids.AuxMap, 0);
  }

  // One game frame. The move-unit tree runs before tree 3, so procs in tree 3 see the move units
  // as they are after this frame's step.
  static void Frame() {
    ResetSpriteLists();
    ProcRunTree(gProcTreeRoots[kMoveUnitProcTree]);
    ProcRunTree(gProcTreeRoots[3]);
  }

  // Returns the 1-based frame on which no controller was left, or -1 at the limit, which is why
  // callers test for a result above 0. The check follows the frame, so at least one frame runs
  // even if nothing was moving.
  static int RunUntilDone(int limit = 600) {
    for (int frame = 1; frame <= limit; ++frame) {
      Frame();
      if (!IsEventUnitMovementRunning()) return frame;
    }
    return -1;
  }

  // Plain points: the zeros mean no flags, no awaited unit and no delay, so the legs follow each
  // other without a wait.
  static std::vector<EventMovePoint> Points(std::initializer_list<std::pair<int, int>> tiles) {
    std::vector<EventMovePoint> points;
    for (const auto& [x, y] : tiles) points.push_back(MakeEventMovePoint(x, y, 0, 0, 0, 0));
    return points;
  }

  // The control block lives inside the proc, so the pointer may be read only while that proc is
  // still running its movement.
  static EventMoveControl* Control(Proc* proc) { return ProcUserArea<EventMoveControl>(proc); }

  // Standing on the map takes both halves: the hidden bit clear and the unit's id in the grid cell
  // at its own x and y. Either one alone could be left over from before a move.
  static bool Visible(const MapUnit* unit) {
    return !(unit->state & kUnitHidden) && gBattleMapGrids.UnitMap[unit->y][unit->x] == unit->id;
  }
};

TEST_F(EventUnitMovementTest, AUnitWalksItsPointsAndStandsOnTheLast) {
  Build({"A.......", "........", "........"});
  MapUnit* a = UnitBySlot(1);
  const std::vector<EventMovePoint> points = Points({{4, 0}, {4, 2}, {6, 2}});
  Proc* proc = StartEventUnitMovement(a, points.data(), 3, 0);
  ASSERT_NE(proc, nullptr);
  EXPECT_EQ(EventMovePathBusyMask(), 1) << "the first path buffer";
  EXPECT_TRUE(IsEventUnitMovementRunning());
  EXPECT_GT(RunUntilDone(), 0);
  EXPECT_EQ(a->x, 6);
  EXPECT_EQ(a->y, 2);
  EXPECT_TRUE(Visible(a));
  EXPECT_EQ(gBattleMapGrids.UnitMap[0][0], 0) << "the start tile is left";
  EXPECT_FALSE(IsAnyMoveUnitActive());
  // The mask has one bit per path buffer. The bit taken at the start must be given back at the
  // end, or later paths would run out of buffers.
  EXPECT_EQ(EventMovePathBusyMask(), 0);
}

// A count of 0 starts nothing, and a count above 16 is cut to the first 16 points.
TEST_F(EventUnitMovementTest, CountsAreBounded) {
  struct Case {
    int count;
    bool starts;
    int kept;
  };
  const Case cases[] = {{0, false, 0}, {1, true, 1}, {16, true, 16}, {17, true, 16}};
  std::vector<EventMovePoint> points;
  // The points cycle through (1,1), (2,1), (1,2), (2,2). Index 15 is (2,2) and index 16 is (1,1),
  // so with 17 points the end tile tells whether the last one was dropped.
  for (int n = 0; n < 17; ++n) points.push_back(MakeEventMovePoint(1 + n % 2, 1 + n / 2 % 2, 0, 0, 0, 0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    Build({"A...", "....", "...."});
    ProcSystemInit();
    MoveUnitClearSlots();
    EventMovePathBusyMask() = 0;
    Proc* proc = StartEventUnitMovement(UnitBySlot(1), points.data(), c.count, 0);
    ASSERT_EQ(proc != nullptr, c.starts);
    if (!proc) {
      EXPECT_FALSE(IsEventUnitMovementRunning());
      EXPECT_EQ(UnitBySlot(1)->x, 0) << "nothing moved";
      continue;
    }
    // Read before the run, because the control block belongs to a proc that ends with the
    // movement.
    EXPECT_EQ(Control(proc)->count, c.kept);
    // Sixteen legs get a higher limit than the default 600 frames.
    EXPECT_GT(RunUntilDone(3000), 0);
    const EventMovePoint& last = points[static_cast<size_t>(c.kept - 1)];
    EXPECT_EQ(UnitBySlot(1)->x, EventMovePointX(&last));
    EXPECT_EQ(UnitBySlot(1)->y, EventMovePointY(&last));
  }
}

TEST_F(EventUnitMovementTest, WithoutAFreePathBufferTheUnitIsPlacedAtOnce) {
  Build({"A.....", "......"});
  // All four buffer bits are set, so a path of several points finds none free.
  EventMovePathBusyMask() = 0xF;
  const std::vector<EventMovePoint> points = Points({{3, 0}, {5, 1}});
  // Null here does not mean that the unit stayed put: it already stands on the last point, (5,1),
  // without passing through (3,0) over time.
  EXPECT_EQ(StartEventUnitMovement(UnitBySlot(1), points.data(), 2, 0), nullptr);
  EXPECT_FALSE(IsEventUnitMovementRunning());
  EXPECT_EQ(UnitBySlot(1)->x, 5);
  EXPECT_EQ(UnitBySlot(1)->y, 1);
  EXPECT_NE(StartEventUnitMoveToTile(UnitBySlot(1), 2, 0, 0, 0), nullptr) << "one point needs no buffer";
}

// The same 60-frame delay runs twice. With A held it passes four times as fast: 60 / 4 = 15
// frames. The path mask needs no reset between the runs, since a single point takes no buffer.
TEST_F(EventUnitMovementTest, ADelayWaitsItsFramesOrAQuarterWithA) {
  for (bool aHeld : {false, true}) {
    SCOPED_TRACE(aHeld ? "A held" : "no key");
    Build({"A.....", "......"});
    ProcSystemInit();
    MoveUnitClearSlots();
    gKeyState->held = aHeld ? 1 : 0;
    const EventMovePoint point = MakeEventMovePoint(4, 0, 0, 0, 0, 60);
    Proc* proc = StartEventUnitMovement(UnitBySlot(1), &point, 1, 0);
    const MoveUnit* mu = Control(proc)->mu;
    // Checked before any frame has run: starting the controller already takes the unit off the
    // map, and its move unit stays hidden too until the delay is over.
    EXPECT_TRUE(UnitBySlot(1)->state & kUnitHidden) << "hidden before the first leg";
    EXPECT_EQ(mu->hidden, 1);
    EXPECT_EQ(gBattleMapGrids.UnitMap[0][0], 0);
    int frames = 0;
    // The cap turns a wait that never ends into a failed count instead of a hang.
    while (mu->hidden && frames < 100) {
      Frame();
      ++frames;
    }
    EXPECT_EQ(frames, aHeld ? 15 : 60);
    EXPECT_EQ(mu->state, kMoveUnitMoving);
  }
}

TEST_F(EventUnitMovementTest, AnAwaitedUnitHoldsTheLegUntilItsEndOrItsPoint) {
  struct Case {
    const char* name;
    int awaitedPoint;
    bool afterEnd;  // B leaves only once A's controller ended
  };
  const Case cases[] = {{"until the end", kAwaitMovementEnd, true}, {"until point 0", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build({"A.......", "........", "B......."});
    ProcSystemInit();
    MoveUnitClearSlots();
    EventMovePathBusyMask() = 0;
    const std::vector<EventMovePoint> walkA = Points({{3, 0}, {6, 0}});
    // The 1 names A as the unit to wait for, and the next argument says how far A must get: one of
    // its point indexes, or kAwaitMovementEnd for its whole movement.
    const EventMovePoint walkB = MakeEventMovePoint(5, 2, 0, 1, c.awaitedPoint, 0);
    Proc* procA = StartEventUnitMovement(UnitBySlot(1), walkA.data(), 2, 0);
    Proc* procB = StartEventUnitMovement(UnitBySlot(2), &walkB, 1, 0);
    const MoveUnit* muB = Control(procB)->mu;
    int frame = 0;
    int aIndexWhenBLeft = -1;
    bool aRunningWhenBLeft = false;
    while (muB->hidden && frame < 400) {
      Frame();
      ++frame;
      if (!muB->hidden) {
        // A's proc may have ended by now, so it must be live and still on the movement script
        // before its control block is read. Otherwise the index stays -1.
        aRunningWhenBLeft = ProcIsLive(procA) && procA->scriptStart == kEventMoveScript;
        aIndexWhenBLeft = aRunningWhenBLeft ? Control(procA)->index : -1;
      }
    }
    ASSERT_FALSE(muB->hidden);
    EXPECT_EQ(aRunningWhenBLeft, !c.afterEnd);
    if (!c.afterEnd) {
      // Index 1 means that A has finished with point 0 and is on its way to point 1, which is the
      // moment B was waiting for.
      EXPECT_EQ(aIndexWhenBLeft, 1);
    }
    EXPECT_GT(RunUntilDone(), 0);
    EXPECT_EQ(UnitBySlot(2)->x, 5);
  }
}

// Both units get the same target before any frame runs, so neither has arrived when the other is
// started, yet they must not end on one tile. Several seeds are tried so that the result does not
// hang on one random sequence.
TEST_F(EventUnitMovementTest, TwoUnitsEndingNextToOneTileTakeDifferentNeighbours) {
  for (int seed = 0; seed < 6; ++seed) {
    SCOPED_TRACE(seed);
    Build({"A.......", "........", "........", "B......."});
    ProcSystemInit();
    MoveUnitClearSlots();
    SeedRandom(seed);
    ASSERT_NE(StartEventUnitMoveToTile(UnitBySlot(1), 5, 2, 0, kMoveEndNextToTile), nullptr);
    ASSERT_NE(StartEventUnitMoveToTile(UnitBySlot(2), 5, 2, 0, kMoveEndNextToTile), nullptr);
    EXPECT_GT(RunUntilDone(), 0);
    const MapUnit* a = UnitBySlot(1);
    const MapUnit* b = UnitBySlot(2);
    EXPECT_FALSE(a->x == b->x && a->y == b->y);
    for (const MapUnit* unit : {a, b}) {
      // At most one tile off on each axis, so diagonal neighbours pass as well; the target itself,
      // (5,2), is ruled out below.
      EXPECT_LE(std::abs(unit->x - 5), 1);
      EXPECT_LE(std::abs(unit->y - 2), 1);
      EXPECT_FALSE(unit->x == 5 && unit->y == 2);
      EXPECT_TRUE(Visible(unit));
    }
  }
}

// A is caught in a 100-frame wait and B in a 50-frame wait with a second leg still ahead. After
// the hurry, one frame must bring both to their last points, with B skipping the stop at (3,2).
TEST_F(EventUnitMovementTest, HurryEndsEveryControllerOnItsNextFrame) {
  Build({"A.......", "........", "B......."});
  const EventMovePoint pointA = MakeEventMovePoint(6, 0, 0, 0, 0, 100);
  const std::vector<EventMovePoint> pathB = {MakeEventMovePoint(3, 2, 0, 0, 0, 50),
                                             MakeEventMovePoint(6, 2, 0, 0, 0, 0)};
  StartEventUnitMovement(UnitBySlot(1), &pointA, 1, 0);
  StartEventUnitMovement(UnitBySlot(2), pathB.data(), 2, 0);
  // One frame starts both waits without finishing either, so neither unit has left its tile when
  // the hurry comes.
  Frame();
  WaitAllMoveUnits();
  Frame();
  EXPECT_FALSE(IsEventUnitMovementRunning());
  EXPECT_FALSE(IsAnyMoveUnitActive());
  EXPECT_EQ(EventMovePathBusyMask(), 0);
  EXPECT_EQ(UnitBySlot(1)->x, 6);
  EXPECT_EQ(UnitBySlot(2)->x, 6);
  EXPECT_EQ(UnitBySlot(2)->y, 2);
  EXPECT_TRUE(Visible(UnitBySlot(1)));
  EXPECT_TRUE(Visible(UnitBySlot(2)));
}

TEST_F(EventUnitMovementTest, AStandingUnitShowsBetweenLegs) {
  Build({"A.......", "........"});
  // A point's delay is served before the walk to it, so the 30 frames of point 1 are spent
  // standing on point 0's tile, (2,0).
  const std::vector<EventMovePoint> path = {MakeEventMovePoint(2, 0, 0, 0, 0, 0),
                                            MakeEventMovePoint(5, 0, 0, 0, 0, 30)};
  Proc* proc = StartEventUnitMovement(UnitBySlot(1), path.data(), 2, 0);
  const MoveUnit* mu = Control(proc)->mu;
  while (Control(proc)->index == 0) Frame();
  // The index moves on when the first leg ends; one more frame brings the controller into the wait
  // for point 1.
  Frame();
  EXPECT_TRUE(Visible(UnitBySlot(1))) << "waiting at point 1";
  EXPECT_EQ(UnitBySlot(1)->x, 2);
  // The map unit and its move unit take turns: while one is shown, the other is hidden.
  EXPECT_EQ(mu->hidden, 1);
  EXPECT_GT(RunUntilDone(), 0);
  EXPECT_EQ(UnitBySlot(1)->x, 5);
}

TEST_F(EventUnitMovementTest, InstantFormsPlaceAtOnce) {
  Build({"A..E....", "........"});
  MapUnit* a = UnitBySlot(1);
  // 6 | 0x40 is 70 and 1 | 0x80 is 129; keeping the low 6 bits gives 6 and 1 again.
  MoveEventUnitTo(a, 6 | 0x40, 1 | 0x80, 0);
  EXPECT_EQ(a->x, 6) << "x and y taken to 6 bits";
  EXPECT_EQ(a->y, 1);
  EXPECT_TRUE(Visible(a));

  MoveEventUnitTo(a, 3, 0, kMoveEndOnFreeTile);
  EXPECT_FALSE(a->x == 3 && a->y == 0) << "the enemy's tile is taken";
  EXPECT_TRUE(Visible(a));

  // Placing a unit normally shows it, as the two moves above did. Bit 0x80 is the exception, and
  // the position still changes.
  a->state |= kUnitHidden | 0x80;
  const std::vector<EventMovePoint> path = Points({{1, 1}, {2, 1}});
  MoveEventUnitAlongPath(a, path.data(), 2, 0);
  EXPECT_EQ(a->x, 2);
  EXPECT_TRUE(a->state & kUnitHidden) << "state bit 0x80 keeps it hidden";
}

TEST_F(EventUnitMovementTest, DefinitionDestinations) {
  Build({"........", "........", "...E...."});
  const std::pair<int, int> tiles[] = {{1, 1}, {3, 1}};
  // The path has to be added before Install, because the cases below read it through its ROM
  // address.
  const uint32_t path = rom_.AddPath(tiles);
  rom_.Install();
  struct Case {
    const char* name;
    int character;
    uint32_t address;
    int count;
    bool nextTo;
    int x, y;
  };
  // The path near the ROM's end starts inside it with only 8 bytes left, too few for two points,
  // so a check of the start address alone would let it through.
  const Case cases[] = {
      {"no path: its own tile", 1, path, 0, false, 6, 2},
      {"a path: its last point", 0x81, path, 2, false, 3, 1},
      {"a path outside the ROM: its own tile", 5, 0x02000000, 2, false, 6, 2},
      {"a path running past the ROM's end", 5, 0x08000000 + static_cast<uint32_t>(InstalledRomSize()) - 8, 2,
       false, 6, 2},
      {"an empty slot keeps the last point's tile", 5, path, 2, true, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UnitDefinition definition{};
    definition.character = static_cast<uint8_t>(c.character);
    // x sits at bit 8 and y at bit 14, so tile (6,2) is 0x600 + 0x8000 = 0x8600. The word is then
    // stored byte by byte, lowest first.
    const uint32_t word = 6u << 8 | 2u << 14 | (c.nextTo ? kDefinitionPathFlag : 0);
    for (int n = 0; n < 4; ++n) definition.word[n] = static_cast<uint8_t>(word >> (8 * n));
    definition.pathCount = static_cast<uint8_t>(c.count);
    for (int n = 0; n < 4; ++n) definition.path[n] = static_cast<uint8_t>(c.address >> (8 * n));
    // No case expects -1, so an output left unwritten fails.
    int x = -1;
    int y = -1;
    GetUnitDefinitionDestination(&definition, &x, &y, 0);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }

  // With the slot's unit, the path flag ends next to the last point.
  UnitDefinition definition{};
  definition.character = 0x81;
  // The position bits are 0 here, so a result near (3,1) can only have come from the path.
  const uint32_t word = kDefinitionPathFlag;
  for (int n = 0; n < 4; ++n) definition.word[n] = static_cast<uint8_t>(word >> (8 * n));
  definition.pathCount = 2;
  for (int n = 0; n < 4; ++n) definition.path[n] = static_cast<uint8_t>(path >> (8 * n));
  int x = -1;
  int y = -1;
  GetUnitDefinitionDestination(&definition, &x, &y, 0);
  EXPECT_LE(std::abs(x - 3), 1);
  EXPECT_LE(std::abs(y - 1), 1);
  EXPECT_FALSE(x == 3 && y == 1);
}

}  // namespace
