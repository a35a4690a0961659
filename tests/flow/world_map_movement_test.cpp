// World-map unit movement: route keys through the bend points, straight
// moves, walking direction, footsteps, hurry, the sea crossing, camera
// follow, the slot operations and the scripted walks of the events.
#include "flow/world_map_movement.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/curves.h"
#include "engine/core/key_state.h"
#include "engine/core/proc.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/sprite_layers.h"
#include "engine/display/vram_queue.h"
#include "flow/world_map.h"
#include "flow/world_map_screen.h"
#include "flow/world_map_units.h"
#include "port/core/firmware.h"
#include "port/core/io_registers.h"
#include "rules/mapview/move_unit.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/world_map_units_rom.h"

namespace {

// Runs world-map units frame by frame on a small synthetic ROM and compares their sprites, movers
// and saved slot records with worked-out values. The fixture starts a sprite container and a mover
// container under one parent process; a test places a unit, starts a move and then steps the
// process tree with Frame or WalkToEnd. Positions come from the sprites, timing and step counts
// from the movers, and the slot's node, id and flags from the global world-map state. That state
// outlives the containers, so it is cleared before each test and can still be read after they have
// ended.
constexpr int kMovementLord = 1;   // pattern A
constexpr int kMovementHeavy = 9;  // pattern B
constexpr int kMovementSea = 80;   // pattern C
constexpr int kMovementStanding = kGmapUnitStanding;

// Node positions used below: 0 at (152, 88), 1 at (88, 72).
constexpr int kMovementNode0X = 152;
constexpr int kMovementNode0Y = 88;
constexpr int kMovementNode1X = 88;
constexpr int kMovementNode1Y = 72;

// Does nothing on purpose: the process it belongs to is there to be a parent, to be held by a
// scripted walk, or to take over a freed pool entry.
void MovementTestParentIdle(Proc*) {}
constexpr ProcCommand kMovementTestParentScript[] = {
    ProcCmdName("movement test parent"),
    ProcCmdSetRoutine(MovementTestParentIdle),
    ProcCmdEnd(),
};

// Fixture that owns the parent process and both containers. Tests reach movers and sprites through
// it, so a test that replaces a container must also update the member, as the one with the ended
// container does with units_.
class WorldMapMovementTest : public RulesTest {
 protected:
  // The process system comes first because the containers are processes, and the ROM tables must
  // be installed before a class is looked up. The parent goes under root 3, the one tree that
  // Frame runs, so whatever hangs below it advances with each frame.
  void SetUp() override {
    RulesTest::SetUp();
    ProcSystemInit();
    ResetSpriteLists();
    ResetSpriteAnimPool();
    ClearVramTransferQueue();
    InitKeyState(gKeyState);
    std::memset(&GetWorldMapState(), 0, sizeof(WorldMapState));
    world_map_units_rom::Install(rom_, {kMovementLord, 2, kMovementHeavy, kMovementSea});
    parent_ = ProcSpawn(kMovementTestParentScript, 3);
    sprites_ = StartGmapUnitContainer(parent_, 640, 12);
    units_ = StartGmapMu(parent_);
  }

  // One frame with `held` keys; the footsteps queued in it are kept.
  void Frame(uint16_t held = 0) {
    FeedKeyState(gKeyState, held);
    ResetSpriteLists();
    ClearVramTransferQueue();
    ProcTerminateAllByScript(kMoveStepSoundScript);
    ProcRunTree(gProcTreeRoots[3]);
    Proc* steps = ProcFindByScript(kMoveStepSoundScript);
    const MoveStepSoundState queued = steps ? *ProcUserArea<MoveStepSoundState>(steps) : MoveStepSoundState{};
    footsteps_.push_back({queued.first, queued.second});
  }
  // Frames until the slot stops moving; the number of frames, or -1.
  int WalkToEnd(int slot, int limit = 2000, uint16_t held = 0) {
    for (int frame = 1; frame <= limit; ++frame) {
      Frame(held);
      if (!IsWorldMapUnitMoving(units_, slot)) return frame;
    }
    return -1;
  }

  // Puts a unit on a node and shows it. Both steps are needed since placing leaves the unit
  // hidden. The -1 asks for the slot's default palette.
  void Place(int slot, int classId, int node) {
    PlaceWorldMapUnitByClass(units_, slot, classId, -1, node);
    ShowWorldMapUnitSlot(units_, slot);
  }
  WorldMapUnitMover* Mover(int slot) { return WorldMapUnitMoverOf(units_, slot); }
  // Looked up anew on each call, because placing a unit again replaces its sprite and a kept
  // pointer would go stale.
  const GmapUnitSprite* Sprite(int slot) { return GmapUnitOf(sprites_, Mover(slot)->sprite); }
  // Takes sprite coordinates, so callers add kWorldMapUnitYOffset to the y of a node or a target
  // point. The assertion stops before a missing sprite is read.
  void ExpectSpriteAt(int slot, int x, int y) {
    ASSERT_NE(Sprite(slot), nullptr);
    EXPECT_EQ(Sprite(slot)->x, x);
    EXPECT_EQ(Sprite(slot)->y, y);
  }

  // Starts a move along the route between two nodes, without delay and with the standing animation
  // at the end. A negative duration stands for that many default lengths.
  void Walk(int slot, int from, int to, int duration, bool hurry = false, bool footsteps = false) {
    const WorldMapRouteMove move{
        static_cast<uint8_t>(slot), hurry, footsteps, -1, kMovementStanding, static_cast<int16_t>(from),
        static_cast<int16_t>(to),   0,     duration};
    StartWorldMapUnitRouteMove(units_, &move);
  }
  // Starts a move between two points that need not be nodes. Hurry is fixed at 0 here, so the
  // hurry test fills in its own request.
  void Line(int slot, int fromX, int fromY, int toX, int toY, int duration, int power = 0,
            bool footsteps = false, int delay = 0) {
    // A straight move starts where the sprite stands; callers put it there.
    SetWorldMapUnitPosition(units_, slot, fromX, fromY);
    const WorldMapPointMove move{static_cast<uint8_t>(slot),
                                 static_cast<uint8_t>(power),
                                 0,
                                 footsteps,
                                 -1,
                                 kMovementStanding,
                                 static_cast<int16_t>(fromX),
                                 static_cast<int16_t>(fromY),
                                 static_cast<int16_t>(toX),
                                 static_cast<int16_t>(toY),
                                 static_cast<int16_t>(delay),
                                 duration};
    StartWorldMapUnitPointMove(units_, &move);
  }

  // The first sounds queued in each frame.
  std::vector<int> FirstSounds() const {
    std::vector<int> sounds;
    for (const auto& frame : footsteps_) sounds.push_back(frame.first);
    return sounds;
  }

  struct FrameSteps {
    int first;
    int second;
  };
  // Grows by one entry per Frame call for the whole test; a test that compares the complete list
  // has to clear it before its walk.
  std::vector<FrameSteps> footsteps_;
  Proc* parent_ = nullptr;
  Proc* sprites_ = nullptr;
  Proc* units_ = nullptr;
};

// Checks times and points of the keys for both directions. Forward, the bends fall at 300 * 1351 /
// 4096 = 98 and 300 * 2703 / 4096 = 197. Backward, the fractions are taken from the far end,
// giving 102 and 201 rather than 300 minus the rounded forward times, which would be 103 and 202.
TEST_F(WorldMapMovementTest, RouteKeysRunThroughTheBendPointsBothWays) {
  struct KeysCase {
    int from;
    int to;
    std::vector<int> times;
    std::vector<int> points;  // x, y per key
  };
  // Route 0 joins nodes 0 and 1 through (128, 88) at 1351/4096 and
  // (112, 72) at 2703/4096 of its length.
  const KeysCase cases[] = {
      {0, 1, {0, 300 * 1351 / 4096, 300 * 2703 / 4096, 300}, {152, 88, 128, 88, 112, 72, 88, 72}},
      {1,
       0,
       {0, 300 * (4096 - 2703) / 4096, 300 * (4096 - 1351) / 4096, 300},
       {88, 72, 112, 72, 128, 88, 152, 88}},
      {2, 3, {0, 300}, {}},  // a straight route: the two nodes
      {0, 5, {}, {}},        // no route joins them
  };
  for (const KeysCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    int16_t times[kWorldMapMaxRouteKeys] = {};
    int32_t points[kWorldMapMaxRouteKeys * 2] = {};
    // The shift of 4 makes the points sixteenths of a pixel: x 152 is returned as 152 * 16 = 2432.
    // The returned count is 0 when no route joins the nodes.
    const int count = RouteKeyframes(c.from, c.to, 300, 4, times, points);
    ASSERT_EQ(count, static_cast<int>(c.times.size()));
    std::vector<int> expected = c.points;
    // An empty point list with two keys marks a straight route, whose expected ends are read from
    // the node table. With no route the count is 0 and the loop below checks nothing more.
    if (expected.empty() && count == 2) {
      expected = {kWorldMapNodeTable[c.from].x, kWorldMapNodeTable[c.from].y, kWorldMapNodeTable[c.to].x,
                  kWorldMapNodeTable[c.to].y};
    }
    for (int k = 0; k < count; ++k) {
      EXPECT_EQ(times[k], c.times[static_cast<size_t>(k)]) << "key " << k;
      EXPECT_EQ(points[2 * k], expected[static_cast<size_t>(2 * k)] << 4) << "key " << k;
      EXPECT_EQ(points[2 * k + 1], expected[static_cast<size_t>(2 * k + 1)] << 4) << "key " << k;
    }
  }
}

// Stops at the frames where the keys lie, 98 and 197 forward or 102 and 201 backward, since there
// the sprite must stand exactly on the bend. At the end the slot record must name the new node,
// not just the sprite have its position.
TEST_F(WorldMapMovementTest, AWalkAlongARoutePassesItsBendsAndStandsOnTheNode) {
  struct WalkCase {
    int from;
    int to;
    std::vector<std::vector<int>> passes;  // frame, x, y
  };
  const WalkCase cases[] = {
      {0, 1, {{300 * 1351 / 4096, 128, 88}, {300 * 2703 / 4096, 112, 72}}},
      {1, 0, {{300 * (4096 - 2703) / 4096, 112, 72}, {300 * (4096 - 1351) / 4096, 128, 88}}},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    Place(0, kMovementLord, c.from);
    Walk(0, c.from, c.to, 300);
    for (const std::vector<int>& pass : c.passes) {
      while (Mover(0)->elapsed < pass[0]) Frame();
      // The loop above steps until the mover has reached the key's time, so the sprite is compared
      // on the exact frame of the bend.
      ExpectSpriteAt(0, pass[1], pass[2] + kWorldMapUnitYOffset);
    }
    ASSERT_GT(WalkToEnd(0), 0);
    // The elapsed time stays readable after the move and equals the full duration, so no frame was
    // skipped or added.
    EXPECT_EQ(Mover(0)->elapsed, 300);
    const WorldMapNodeDef* to = GetWorldMapNodeDef(c.to);
    ExpectSpriteAt(0, to->x, to->y + kWorldMapUnitYOffset);
    EXPECT_EQ(GetWorldMapState().units[0].node, c.to);
    EXPECT_EQ(Sprite(0)->animation, kMovementStanding) << "the end animation";
  }
}

TEST_F(WorldMapMovementTest, ARouteMoveOfDefaultLengthTakesFourFifthsOfAFramePerPixel) {
  // Nodes 0 and 1 lie sqrt(64^2 + 16^2) = 65.97 pixels apart: shift 4 gives
  // 263, so one default length is 52 frames.
  Place(0, kMovementLord, 0);
  // 263 / 5 is rounded down to 52 before it is multiplied, so a duration of -2 gives 2 * 52 = 104;
  // multiplying first would give 526 / 5 = 105.
  Walk(0, 0, 1, -1);
  EXPECT_EQ(Mover(0)->total, 52);
  // Starting a second move while the first has not run a frame replaces it, and the total is
  // worked out again.
  Walk(0, 0, 1, -2);
  EXPECT_EQ(Mover(0)->total, 104);
  EXPECT_EQ(WalkToEnd(0), 104);
}

// The way is 30 across and 40 down, so 50 pixels. Four units per pixel make 200, and a fifth of
// that is the 40 frames expected.
TEST_F(WorldMapMovementTest, AStraightMoveWithANegativeDurationTakesTheDefaultLength) {
  Place(0, kMovementLord, 0);
  // 50 pixels: distance 200 at shift 4, 40 frames.
  Line(0, 10, 20, 40, 60, -1, 2);
  ASSERT_EQ(WalkToEnd(0), 40);
  EXPECT_EQ(Mover(0)->total, 40);
  ExpectSpriteAt(0, 40, 60 + kWorldMapUnitYOffset);
  EXPECT_EQ(GetWorldMapState().units[0].node, 0) << "a straight move keeps the slot's node";
}

// Compares each position with the easing curve, which runs from 0 to 4096 over the duration. Only
// 19 of the 20 frames are sampled; the last one ends the move and is checked separately for the
// exact target.
TEST_F(WorldMapMovementTest, AStraightMoveEasesInAndOut) {
  Place(0, kMovementLord, 0);
  Line(0, 0, 0, 100, 0, 20, 1);
  std::vector<int> xs;
  for (int frame = 0; frame < 19; ++frame) {
    Frame();
    xs.push_back(Sprite(0)->x);
  }
  for (size_t i = 0; i < xs.size(); ++i)
    EXPECT_EQ(xs[i], 100 * PowerEaseInOut12(static_cast<int32_t>(i + 1), 20, 1) / 4096) << "frame " << i + 1;
  // Compares the step from frame 1 to 2 with the one from frame 10 to 11, in the middle of the
  // move.
  EXPECT_LT(xs[1] - xs[0], xs[10] - xs[9]) << "slow at the start";
  Frame();
  EXPECT_FALSE(IsWorldMapUnitMoving(units_, 0));
  ExpectSpriteAt(0, 100, kWorldMapUnitYOffset);
}

// A full turn is 0x10000 and y grows downward, so 0x4000 points down. Each border is tested on
// both sides. Left and right are each 0x6600 wide, about 143 degrees, while up and down get
// 0x1A00, about 37 degrees, so a slanted walk mostly shows a sideways animation. Right wraps
// through zero, from 0xCD00 to 0x32FF.
TEST_F(WorldMapMovementTest, DirectionsSplitTheTurnAtTheirBorders) {
  struct AngleCase {
    uint16_t angle;
    int direction;
  };
  const AngleCase cases[] = {
      {0x0000, kWorldMapWalkRight}, {0x32FF, kWorldMapWalkRight}, {0x3300, kWorldMapWalkDown},
      {0x4000, kWorldMapWalkDown},  {0x4CFF, kWorldMapWalkDown},  {0x4D00, kWorldMapWalkLeft},
      {0x8000, kWorldMapWalkLeft},  {0xB2FF, kWorldMapWalkLeft},  {0xB300, kWorldMapWalkUp},
      {0xC000, kWorldMapWalkUp},    {0xCCFF, kWorldMapWalkUp},    {0xCD00, kWorldMapWalkRight},
      {0xFFFF, kWorldMapWalkRight},
  };
  for (const AngleCase& c : cases)
    EXPECT_EQ(WorldMapDirectionOfAngle(c.angle), c.direction) << std::hex << c.angle;
  // Ties the table to the arctangent the angles come from: no x and a negative y is straight up,
  // 0xC000, which lies in the range for walking up.
  EXPECT_EQ(BiosArcTan2(0, -5), 0xC000);
}

// After two frames the unit has gone 2 pixels, less than 2.25, so the standing animation must
// remain; the third pixel passes the limit.
TEST_F(WorldMapMovementTest, AWalkingUnitTurnsOnceItHasGoneTwoAndAQuarterPixels) {
  Place(0, kMovementLord, 0);
  // One pixel a frame upward (64 pixels in 64 frames): the turn comes on
  // the third moving frame.
  Line(0, 50, 70, 50, 6, 64);
  Frame();
  Frame();
  EXPECT_EQ(Sprite(0)->y, 68 + kWorldMapUnitYOffset);
  EXPECT_EQ(Sprite(0)->animation, kMovementStanding) << "two pixels are not enough";
  Frame();
  EXPECT_EQ(Sprite(0)->animation, kWorldMapWalkUp);
  // A new move starts with an empty history: turning left again takes
  // three frames.
  Line(0, 50, 67, -14, 67, 64);
  Frame();
  Frame();
  EXPECT_EQ(Sprite(0)->animation, kWorldMapWalkUp);
  Frame();
  EXPECT_EQ(Sprite(0)->animation, kWorldMapWalkLeft);
}

// The whole way of 2 pixels is below the 2.25 needed for a turn, so the animation must stay the
// same throughout. Frames that leave x unchanged may neither advance the step counter nor queue a
// sound.
TEST_F(WorldMapMovementTest, AFrameWithoutMovementPlaysNoFootstepAndKeepsTheAnimation) {
  Place(0, kMovementLord, 0);
  // Two pixels right over 40 frames: the sprite moves on two frames only.
  Line(0, 100, 100, 102, 100, 40, 0, true);
  Frame();
  const int animation = Sprite(0)->animation;
  int moved = 0;
  int lastX = Sprite(0)->x;
  // One frame ran before the loop, so it covers frames 2 to 39 and stops short of the 40th, which
  // ends the move.
  for (int frame = 0; frame < 38; ++frame) {
    const uint8_t counter = Mover(0)->footstepCounter;
    Frame();
    if (Sprite(0)->x == lastX) {
      EXPECT_EQ(Mover(0)->footstepCounter, counter) << "frame " << frame;
      EXPECT_EQ(footsteps_.back().first, 0) << "frame " << frame;
    } else {
      ++moved;
    }
    EXPECT_EQ(Sprite(0)->animation, animation) << "too short a way to turn";
    lastX = Sprite(0)->x;
  }
  // The second of the two pixels may only be reached on the last frame, outside the loop, so one
  // seen movement is enough.
  EXPECT_GE(moved, 1);
  EXPECT_LE(moved, 2);
}

// Checks the choice of pattern by address, so a case fails even if two patterns held the same
// sounds. Index 0 to 5 stands for A to F. The mounted bit alone does not settle the pattern: 33,
// 72 and 10 all have it and get three different ones.
TEST_F(WorldMapMovementTest, FootstepPatternsFollowTheShownClass) {
  // Mounted classes (ability bit 0) take D, E or F; the rest A, B or C.
  for (int klass : {33, 72, 73, 10, 50}) {
    ClassSheet sheet = Class(klass);
    sheet.abilities = kAbilityMounted;
    rom_.PutClass(klass, sheet);
  }
  for (int klass : {31, 12, 59, 60, 101, 103, 105, 104}) rom_.PutClass(klass, Class(klass));
  // The classes added above reach the tables through this second install, so it has to come before
  // the first lookup.
  rom_.Install();
  struct PatternCase {
    int klass;
    int pattern;
  };
  const PatternCase cases[] = {
      {kMovementLord, 0}, {31, 0},  {kMovementHeavy, 1}, {12, 1}, {59, 1}, {60, 1}, {101, 1}, {103, 1},
      {104, 1},           {105, 1}, {kMovementSea, 2},   {33, 3}, {72, 4}, {73, 4}, {10, 5},  {50, 5},
  };
  for (const PatternCase& c : cases) {
    EXPECT_EQ(WorldMapFootstepPatternOfClass(c.klass), &kWorldMapFootstepPatterns[c.pattern]) << c.klass;
  }
  EXPECT_EQ(kWorldMapFootstepPatterns[0].length, 16);
  EXPECT_EQ(kWorldMapFootstepPatterns[5].sounds[10], 156);
}

// At two pixels a frame each frame moves, so frame n plays entry n - 1 of the pattern. Pattern A
// is 16 entries long: after 150 and 151 the 17th frame is back at 150. Pattern B still has a new
// sound, 165, at that point, so it must be longer.
TEST_F(WorldMapMovementTest, AWalkSoundsItsPatternOneStepPerMovingFrame) {
  struct StepCase {
    int klass;
    std::vector<int> expected;  // first sounds of frames 1..n
  };
  std::vector<int> a(24, 0);
  a[0] = 150;
  a[8] = 151;
  a[16] = 150;
  std::vector<int> b(24, 0);
  b[0] = 164;
  b[16] = 165;
  const StepCase cases[] = {{kMovementLord, a}, {kMovementHeavy, b}};
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.klass);
    Place(0, c.klass, 0);
    // Frames of the case before would otherwise stand in front of the expected list.
    footsteps_.clear();
    Line(0, 0, 100, 200, 100, 100, 0, true);  // two pixels a frame
    for (size_t frame = 0; frame < c.expected.size(); ++frame) Frame();
    EXPECT_EQ(FirstSounds(), c.expected);
    // Only 24 of the 100 frames have run, so the walk is cut off here to let the next case start
    // with a slot at rest.
    FinishWorldMapUnitMoves(units_, 0);
  }
}

// The way between nodes 15 and 16 changes the shown class for the length of the move, in both
// directions. The base class must come back whether the walk runs out or is finished early, or the
// unit would keep its sea form on land.
TEST_F(WorldMapMovementTest, TheSeaCrossingShowsClass80AndItsStepsThenTheBaseClass) {
  Place(0, kMovementLord, 15);
  Walk(0, 15, 16, 120, false, true);
  Frame();
  EXPECT_EQ(GmapUnitGetShownClass(sprites_, Mover(0)->sprite), kMovementSea);
  // Brings the count to 119 frames, one less than the duration, so the sea form's steps are
  // collected while the move still runs.
  for (int frame = 1; frame < 119; ++frame) Frame();
  std::vector<int> sounds;
  // Silent frames are dropped, so this checks the order of the sounds and not their spacing.
  for (int sound : FirstSounds()) {
    if (sound) sounds.push_back(sound);
  }
  ASSERT_GE(sounds.size(), 3u);
  EXPECT_EQ(sounds[0], 783);
  EXPECT_EQ(sounds[1], 782);
  EXPECT_EQ(sounds[2], 783) << "pattern C";
  ASSERT_GT(WalkToEnd(0), 0);
  EXPECT_EQ(GmapUnitGetShownClass(sprites_, Mover(0)->sprite), kMovementLord);
  EXPECT_EQ(GetWorldMapState().units[0].node, 16);
  // And back the other way.
  Walk(0, 16, 15, 120);
  Frame();
  EXPECT_EQ(GmapUnitGetShownClass(sprites_, Mover(0)->sprite), kMovementSea);
  FinishWorldMapUnitMoves(units_, 0);
  EXPECT_EQ(GmapUnitGetShownClass(sprites_, Mover(0)->sprite), kMovementLord) << "finishing early too";
  EXPECT_EQ(GetWorldMapState().units[0].node, 15);
}

// Hurry needs both the request's flag and the held key. Then the 300 frames shrink to 300 / 3 =
// 100, while the step counter rises by 2 a frame, to 20 after ten frames rather than 30. The way
// of 3000 pixels is long enough to move the sprite in each frame.
TEST_F(WorldMapMovementTest, HoldingAHurriesAHurriedMoveThreeTimesWithTwoStepsAFrame) {
  struct HurryCase {
    bool hurry;
    uint16_t held;
    int frames;
    int steps;  // footstep calls over the first 10 frames
  };
  const HurryCase cases[] = {
      {false, kKeyA, 300, 10},
      {true, 0, 300, 10},
      {true, kKeyA, 100, 20},
  };
  for (const HurryCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "hurry " << c.hurry << " held " << c.held);
    Place(0, kMovementLord, 0);
    SetWorldMapUnitPosition(units_, 0, 0, 0);
    const WorldMapPointMove move{0, 0, c.hurry, 1, -1, kMovementStanding, 0, 0, 3000, 0, 0, 300};
    StartWorldMapUnitPointMove(units_, &move);
    for (int frame = 0; frame < 10; ++frame) Frame(c.held);
    // Expects the count to start from zero in each case, although the slot has just walked through
    // the previous one.
    EXPECT_EQ(Mover(0)->footstepCounter, c.steps);
    // Ten frames have already run, so they are added to the rest to get the full length.
    EXPECT_EQ(WalkToEnd(0, 1000, c.held) + 10, c.frames);
  }
}

// The camera puts the followed point in the middle of the 240 by 160 screen, hence 120 and 80 are
// subtracted. The unit's end at x 320 gives a camera x of 200.
TEST_F(WorldMapMovementTest, TheCameraFollowsAUnitFourteenPixelsAboveItsSprite) {
  Place(0, kMovementLord, 0);
  SetWorldMapUnitCameraFollow(units_, 0, true);
  Line(0, 300, 200, 320, 220, 20);
  for (int frame = 0; frame < 5; ++frame) Frame();
  int x;
  int y;
  // Reads the sprite in mid-move instead of working out its position, so the check holds for
  // whatever way the unit has covered by frame 5.
  CenterCameraOnWorldPoint(Sprite(0)->x, Sprite(0)->y - 14, &x, &y);
  EXPECT_EQ(GetWorldMapState().cameraX, x);
  EXPECT_EQ(GetWorldMapState().cameraY, y);
  // With -1 the moves of all slots are finished. The camera has to jump along to the end point,
  // although no further frame runs.
  FinishWorldMapUnitMoves(units_, -1);
  EXPECT_EQ(GetWorldMapState().cameraX, 320 - 120);
  EXPECT_EQ(GetWorldMapState().cameraY, 220 + kWorldMapUnitYOffset - 14 - 80);
  SetWorldMapUnitCameraFollow(units_, 0, false);
  Line(0, 0, 0, 20, 20, 20);
  WalkToEnd(0);
  // The unit now walks near the origin, so a camera that still followed it could not stay at 200.
  EXPECT_EQ(GetWorldMapState().cameraX, 200) << "no longer followed";
}

// A delay of 3 uses up three frames without counting as elapsed time. The pause after it adds
// nothing, so the walk still needs its full 10 frames once resumed.
TEST_F(WorldMapMovementTest, PausedAndDelayedMovesWait) {
  Place(0, kMovementLord, 0);
  Line(0, 0, 0, 100, 0, 10, 0, false, 3);
  for (int frame = 0; frame < 3; ++frame) Frame();
  EXPECT_EQ(Mover(0)->elapsed, 0) << "the delay";
  PauseWorldMapUnit(units_, 0);
  for (int frame = 0; frame < 5; ++frame) Frame();
  EXPECT_EQ(Mover(0)->elapsed, 0) << "paused";
  ResumeWorldMapUnit(units_, 0);
  EXPECT_EQ(WalkToEnd(0), 10);
}

// Follows one slot through its whole life: placed, moved, hidden, shown, made translucent, placed
// again and removed. The saved record and the sprite are checked side by side, since each
// operation has to keep the two in step.
TEST_F(WorldMapMovementTest, SlotOperationsPlaceShowHideAndRemove) {
  Place(2, 2, 1);
  // A reference into the global state, so the later checks see each change without fetching the
  // record again.
  const WorldMapUnitSlot& record = GetWorldMapState().units[2];
  EXPECT_EQ(record.id, 2);
  EXPECT_EQ(record.node, 1);
  EXPECT_EQ(record.flags, kWorldMapUnitClassId | kWorldMapUnitShown);
  ExpectSpriteAt(2, kMovementNode1X, kMovementNode1Y + kWorldMapUnitYOffset);
  EXPECT_EQ(GmapUnitGetPaletteType(sprites_, Mover(2)->sprite), 2) << "slot 2's default";
  EXPECT_EQ(GmapUnitGetLayer(sprites_, Mover(2)->sprite), 9);
  int x;
  int y;
  // The position getter answers in map coordinates, without the sprite's y offset, so it returns
  // the node's own point.
  GetWorldMapUnitPosition(units_, 2, &x, &y);
  EXPECT_EQ(x, kMovementNode1X);
  EXPECT_EQ(y, kMovementNode1Y);
  PlaceWorldMapUnitAtNode(units_, 2, 0);
  ExpectSpriteAt(2, kMovementNode0X, kMovementNode0Y + kWorldMapUnitYOffset);
  EXPECT_EQ(record.node, 1) << "placing at a node keeps the slot's node";
  // Given -1, hiding applies to all slots; the class flag must survive, as it tells how to read
  // the id.
  HideWorldMapUnit(-1);
  EXPECT_EQ(record.flags, kWorldMapUnitClassId);
  EXPECT_FALSE(Sprite(2)->flags & kGmapUnitVisible);
  ShowWorldMapUnit(2);
  EXPECT_TRUE(Sprite(2)->flags & kGmapUnitVisible);
  SetWorldMapUnitTranslucent(units_, 2, true);
  EXPECT_TRUE(GmapUnitIsTranslucent(sprites_, Mover(2)->sprite));
  // Placing again replaces the sprite and leaves the unit hidden.
  PlaceWorldMapUnitByClass(units_, 2, kMovementHeavy, 1, 0);
  EXPECT_EQ(record.id, kMovementHeavy);
  EXPECT_EQ(record.flags, kWorldMapUnitClassId);
  EXPECT_EQ(GmapUnitGetPaletteType(sprites_, Mover(2)->sprite), 1);
  EXPECT_EQ(GmapUnitGetBaseClass(sprites_, Mover(2)->sprite), kMovementHeavy);
  RemoveWorldMapUnit(2);
  EXPECT_EQ(record.id, 0);
  EXPECT_EQ(Mover(2)->sprite, -1);
  EXPECT_EQ(Mover(2)->slot, kMoverNoSlot);
  // Entry 0 held the slot's sprite, also after the replacement, so an empty entry shows that
  // neither sprite was left behind.
  EXPECT_EQ(GmapUnitOf(sprites_, 0), nullptr) << "the sprite is gone";
  EXPECT_FALSE(IsWorldMapUnitMoving(units_, 2));
}

// Character 5 has no unit and falls back on its sheet's class 9. Character 6 has default class 2,
// but its unit is of class 1, and the unit wins.
TEST_F(WorldMapMovementTest, ACharacterTakesTheClassOfItsUnitOrItsDefaultClass) {
  rom_.PutCharacter(5, Character(5, kMovementHeavy));
  rom_.PutCharacter(6, Character(6, 2));
  rom_.Install();
  MapUnit* unit = UnitBySlot(3);
  unit->character = CharacterSheetOf(6);
  unit->unitClass = ClassSheetOf(kMovementLord);
  PlaceWorldMapUnitByCharacter(units_, 1, 5, -1, 0);
  PlaceWorldMapUnitByCharacter(units_, 2, 6, -1, 0);
  EXPECT_EQ(GmapUnitGetBaseClass(sprites_, Mover(1)->sprite), kMovementHeavy) << "no unit: the default class";
  EXPECT_EQ(GmapUnitGetBaseClass(sprites_, Mover(2)->sprite), kMovementLord) << "its unit's class";
  EXPECT_EQ(GetWorldMapState().units[2].id, 6);
  // Without the class flag the id 6 is a character number, not a class.
  EXPECT_EQ(GetWorldMapState().units[2].flags & kWorldMapUnitClassId, 0);
}

// Scripted walks.

TEST_F(WorldMapMovementTest, AScriptedWalkFadesInWalksAndFadesOut) {
  Place(3, kMovementLord, 0);
  HideWorldMapUnitSlot(units_, 3);
  const GmapAutoMuRouteRequest walk{3, 0, 0, 1, 2, 60};
  StartGmapAutoMuAlongRoute(&walk, kGmapAutoMuFadeIn | kGmapAutoMuFadeOutAndHide | kGmapAutoMuFootsteps,
                            nullptr);
  EXPECT_TRUE(IsGmapAutoMuActive(3));
  EXPECT_TRUE(IsGmapAutoMuActive(-1));
  EXPECT_FALSE(IsGmapAutoMuActive(2));
  int frames = 0;
  bool faded = false;
  bool walked = false;
  // The cap of 400 frames ends the loop if the script hangs; the checks below then fail.
  while (IsGmapAutoMuActive(3) && frames < 400) {
    Frame();
    ++frames;
    faded |= IsWorldMapUnitFading() && !IsWorldMapUnitMoving(units_, 3);
    walked |= IsWorldMapUnitMoving(units_, 3);
  }
  EXPECT_TRUE(faded);
  EXPECT_TRUE(walked);
  EXPECT_GT(frames, 30 + 60 + 30);
  EXPECT_EQ(GetWorldMapState().units[3].node, 1);
  ExpectSpriteAt(3, kMovementNode1X, kMovementNode1Y + kWorldMapUnitYOffset);
  EXPECT_EQ(GetWorldMapState().units[3].flags & kWorldMapUnitShown, 0);
  EXPECT_FALSE(Sprite(3)->flags & kGmapUnitVisible);
}

// Ending a scripted walk completes it instead of stopping it where it is, even when its delay of
// 50 has kept it from taking a step. A route walk then stores its target node, a straight one
// leaves the old node 0. A requested fade-out is replaced by hiding the unit at once.
TEST_F(WorldMapMovementTest, EndingAScriptedWalkEarlyLeavesTheUnitAtItsDestination) {
  struct EarlyCase {
    const char* name;
    bool route;
    int options;
    int frames;  // before the end
  };
  const EarlyCase cases[] = {
      {"route, walking", true, kGmapAutoMuFadeOutAndHide, 20},
      {"route, in its delay", true, 0, 1},
      {"straight, walking", false, kGmapAutoMuFadeOutAndHide, 20},
      {"straight, in its delay", false, 0, 1},
  };
  for (const EarlyCase& c : cases) {
    SCOPED_TRACE(c.name);
    Place(4, kMovementLord, 0);
    if (c.route) {
      const GmapAutoMuRouteRequest walk{4, 0, 0, 1, static_cast<int16_t>(c.frames == 1 ? 50 : 0), 100};
      StartGmapAutoMuAlongRoute(&walk, c.options, nullptr);
    } else {
      const GmapAutoMuPointRequest walk{
          4, 1, 0, 10, 10, 200, 150, static_cast<int16_t>(c.frames == 1 ? 50 : 0), 100};
      StartGmapAutoMuToPoint(&walk, c.options, nullptr);
    }
    for (int frame = 0; frame < c.frames; ++frame) Frame();
    // Cases with one frame are still in their delay, so they must not be moving yet; those with 20
    // frames are under way.
    EXPECT_EQ(IsWorldMapUnitMoving(units_, 4), c.frames > 1);
    EndGmapAutoMu(-1);
    EXPECT_FALSE(IsGmapAutoMuActive(-1));
    EXPECT_FALSE(IsWorldMapUnitMoving(units_, 4));
    if (c.route) {
      EXPECT_EQ(GetWorldMapState().units[4].node, 1);
      ExpectSpriteAt(4, kMovementNode1X, kMovementNode1Y + kWorldMapUnitYOffset);
    } else {
      EXPECT_EQ(GetWorldMapState().units[4].node, 0);
      ExpectSpriteAt(4, 200, 150 + kWorldMapUnitYOffset);
    }
    const bool hidden = c.options & kGmapAutoMuFadeOutAndHide;
    EXPECT_EQ((GetWorldMapState().units[4].flags & kWorldMapUnitShown) == 0, hidden);
    EXPECT_EQ((Sprite(4)->flags & kGmapUnitVisible) == 0, hidden);
    // One more frame shows that nothing left over from the ended walk changes the animation
    // afterwards.
    Frame();
    EXPECT_EQ(Sprite(4)->animation, kMovementStanding);
  }
}

// Both walks are the same apart from their slot, so only the slot number can tell the ended one
// from the one that goes on.
TEST_F(WorldMapMovementTest, EndingOneSlotsWalkLeavesTheOthers) {
  Place(1, kMovementLord, 0);
  Place(2, 2, 0);
  const GmapAutoMuRouteRequest one{1, 0, 0, 1, 0, 100};
  const GmapAutoMuRouteRequest two{2, 0, 0, 1, 0, 100};
  StartGmapAutoMuAlongRoute(&one, 0, nullptr);
  StartGmapAutoMuAlongRoute(&two, 0, nullptr);
  for (int frame = 0; frame < 6; ++frame) Frame();
  EXPECT_TRUE(IsWorldMapUnitMoving(units_, 1));
  EndGmapAutoMu(1);
  EXPECT_FALSE(IsGmapAutoMuActive(1));
  EXPECT_TRUE(IsGmapAutoMuActive(2));
  EXPECT_TRUE(IsWorldMapUnitMoving(units_, 2));
}

TEST_F(WorldMapMovementTest, EndingTheWorldMapsProcessesMidWalkStillCompletesIt) {
  // A sub-screen ends every world-map process in pool order, movers and
  // containers among them.
  Place(1, kMovementLord, 0);
  const GmapAutoMuRouteRequest walk{1, 0, 0, 1, 0, 100};
  StartGmapAutoMuAlongRoute(&walk, 0, nullptr);
  for (int frame = 0; frame < 8; ++frame) Frame();
  ASSERT_TRUE(IsWorldMapUnitMoving(units_, 1));
  // The containers may go before the walk does, so finishing it has to cope with either order.
  // Only the global record is left to check; it must name node 1 just as after a full walk.
  ProcTerminateAllWithTag(kWorldMapProcTag);
  EXPECT_FALSE(IsGmapAutoMuActive(-1));
  EXPECT_EQ(FindWorldMapUnitsProc(), nullptr);
  EXPECT_EQ(GetWorldMapState().units[1].node, 1);
}

TEST_F(WorldMapMovementTest, AContainerThatHasEndedReachesNoMover) {
  // A reference kept across a sub-screen: the container has ended and
  // another process has taken its entry, whose data happens to name the
  // movers of the container the set-up started afresh.
  Proc* stale = units_;
  ProcTerminate(units_);
  Proc* taker = ProcSpawn(kMovementTestParentScript, 3);
  // The test depends on the pool handing out the freed entry again. If it stopped doing so, the
  // old pointer would not reach a foreign process and the test would prove nothing.
  ASSERT_EQ(taker, stale);
  units_ = StartGmapMu(parent_);
  Place(1, kMovementLord, 0);
  Walk(1, 0, 1, 100);
  Frame();
  ASSERT_TRUE(IsWorldMapUnitMoving(units_, 1));
  // Makes the foreign process look like a real container down to its mover pointers, so looking at
  // the data alone cannot tell them apart.
  std::memcpy(ProcUserArea<WorldMapMuContainer>(taker), ProcUserArea<WorldMapMuContainer>(units_),
              sizeof(WorldMapMuContainer));
  StderrCapture log;
  EXPECT_FALSE(IsWorldMapUnitMoving(stale, 1));
  EXPECT_FALSE(IsWorldMapUnitMoving(stale, -1));
  EXPECT_EQ(WorldMapUnitMoverOf(stale, 1), nullptr);
  // Start at -1 so that the zeros below must have been written by the call.
  int x = -1;
  int y = -1;
  GetWorldMapUnitSpritePosition(stale, 1, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  RemoveWorldMapUnitSlot(stale, 1);
  FinishWorldMapUnitMoves(stale, -1);
  EXPECT_EQ(GetWorldMapState().units[1].id, kMovementLord) << "the slot stays";
  EXPECT_TRUE(IsWorldMapUnitMoving(units_, 1)) << "the walk goes on";
  EXPECT_NE(log.Take().find("no map-unit container runs"), std::string::npos);
}

// The parent's hold count goes to 1 while the walk runs and back to 0 when it is done; a count
// left over would block the parent for good.
TEST_F(WorldMapMovementTest, AWalkWithAParentHoldsIt) {
  Place(1, kMovementLord, 0);
  const GmapAutoMuPointRequest walk{1, 0, 0, 0, 0, 10, 0, 0, 5};
  Proc* proc = StartGmapAutoMuToPoint(&walk, 0, parent_);
  ASSERT_NE(proc, nullptr);
  EXPECT_EQ(proc->parent, parent_);
  EXPECT_EQ(parent_->holdCount, 1);
  for (int frame = 0; frame < 20 && IsGmapAutoMuActive(1); ++frame) Frame();
  EXPECT_FALSE(IsGmapAutoMuActive(1));
  EXPECT_EQ(parent_->holdCount, 0);
}

// Wrong slots, classes, characters and nodes must be refused with a log entry and without a
// half-made unit: no sprite, no mover at work and no id in the record. The slots 1 to 3 are valid
// themselves, so there the other argument is what fails.
TEST_F(WorldMapMovementTest, SlotsOutsideTheRecordAndUnknownClassesDoNothing) {
  StderrCapture log;
  PlaceWorldMapUnitByClass(units_, 9, kMovementLord, -1, 0);
  PlaceWorldMapUnitByClass(units_, 1, 200, -1, 0);
  PlaceWorldMapUnitByCharacter(units_, 2, 300, -1, 0);
  PlaceWorldMapUnitByClass(units_, 3, kMovementLord, -1, 40);
  ShowWorldMapUnit(9);
  HideWorldMapUnit(9);
  ShowWorldMapUnit(4);  // no sprite
  SetWorldMapUnitPosition(units_, 9, 1, 2);
  FadeInWorldMapUnit(units_, 9, 30);
  const GmapAutoMuRouteRequest walk{9, 0, 0, 1, 0, 10};
  EXPECT_EQ(StartGmapAutoMuAlongRoute(&walk, 0, nullptr), nullptr);
  const WorldMapRouteMove move{9, 0, 0, -1, 4, 0, 1, 0, 10};
  StartWorldMapUnitRouteMove(units_, &move);
  Frame();
  EXPECT_EQ(GmapUnitOf(sprites_, 0), nullptr) << "no sprite was made";
  EXPECT_FALSE(IsWorldMapUnitMoving(units_, -1));
  EXPECT_FALSE(IsWorldMapUnitFading());
  EXPECT_EQ(GetWorldMapState().units[2].id, 0);
  EXPECT_EQ(GetWorldMapState().units[3].id, 0);
  const std::string text = log.Take();
  EXPECT_NE(text.find("slot 9"), std::string::npos) << text;
  EXPECT_NE(text.find("character 300"), std::string::npos) << text;
  EXPECT_NE(text.find("class 200"), std::string::npos) << text;
  EXPECT_NE(text.find("node outside 0..28, 40"), std::string::npos) << text;
}

// The shift is applied to the squared distance before the root, so each 2 added to it doubles the
// result. For 3 and 4 the square is 25: shift 2 gives the root of 100, which is 10, and shift 8
// the root of 6400, which is 80. For 1 and 1, the root of 512 is 22.6 and is cut to 22.
TEST_F(WorldMapMovementTest, DistancesGrowFinerWithTheShift) {
  EXPECT_EQ(WorldPointDistance(0, 0, 3, 4, 0), 5);
  EXPECT_EQ(WorldPointDistance(3, 4, 0, 0, 2), 10);
  EXPECT_EQ(WorldPointDistance(0, 0, 3, 4, 4), 20);
  EXPECT_EQ(WorldPointDistance(0, 0, 3, 4, 8), 80);
  EXPECT_EQ(WorldPointDistance(0, 0, 1, 1, 8), 22);  // 16 * 1.414
}

}  // namespace
