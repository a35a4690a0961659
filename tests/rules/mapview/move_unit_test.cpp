// Moving units: scripts played frame by frame, speeds, footsteps, drawing,
// slots and the effects started on them.
#include "rules/mapview/move_unit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/core/save_header.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "rules/mapview/map_sprites.h"
#include "rules/save/save_memory.h"
#include "rules/traps.h"
#include "tests/harness/map/battle_map_fixture.h"
#include "tests/harness/map_sprite_rom.h"
#include "tests/harness/move_unit_rom.h"

namespace {

// Where the tests place the walking-graphics table in the synthetic ROM. It has to stay clear of
// the 0x08500000 used for the map sprite table, since two tests install both.
constexpr uint32_t kMoveUnitTableAddress = 0x08300000;
constexpr uint32_t kFastOption = 1u << 7;
constexpr uint32_t kMoveUnitSoundOffOption = 1u << 9;
constexpr uint32_t kOptionBit12 = 1u << 12;
// One tile in the units of a moving unit's position: 16 pixels of 16 steps each, so a speed of 32
// crosses a tile in 256 / 32 = 8 frames.
constexpr int kTile = 256;

// Fixture for moving units on an empty 30 x 20 map with the camera at the origin. A test changes
// class sheets or graphics first, calls Install, then spawns, because spawning reads what the
// installed ROM holds.
class MoveUnitTest : public BattleMapTest {
 protected:
  // Processes, sprite pool, sprite lists and unit slots are globals, so all are cleared before a
  // test spawns anything. A slot left in use would shift the slot numbers, tile bases and first
  // step counters the tests compare.
  void SetUp() override {
    BattleMapTest::SetUp();
    ProcSystemInit();
    ResetSpriteAnimPool();
    ResetSpriteLists();
    MoveUnitClearSlots();
    MakeMap(30, 20);
    gMapScreenState.cameraX = 0;
    gMapScreenState.cameraY = 0;
    GameOptions() = kMoveUnitSoundOffOption;
    gKeyState->held = 0;
    ClassSheet walker = Class(1);
    walker.walkSpeed = 0;  // 32 per frame
    rom_.PutClass(1, walker);
    ClassSheet slow = Class(2);
    slow.walkSpeed = 1;  // 16 per frame
    rom_.PutClass(2, slow);
    // Class 31 has ability bit 0 set, which changes both its footstep cycle and the facing
    // MoveUnitSetFacingByClass picks.
    ClassSheet mounted = Class(31);
    mounted.abilities = 1;
    rom_.PutClass(31, mounted);
    rom_.PutClass(80, Class(80));
  }

  // Installs the ROM, with the walking-graphics table when asked.
  void Install(bool withGraphics = false) {
    // The order is fixed: the table goes into the builder, the builder's contents are installed,
    // and just then can the sprite table be built from the console address.
    if (withGraphics) move_unit_rom::PutFullTable(rom_.Builder(), kMoveUnitTableAddress);
    rom_.Install();
    BuildMoveUnitSpriteTable(withGraphics ? ConsoleAddress<const uint8_t>(kMoveUnitTableAddress) : nullptr);
  }

  // Plays one frame. Emptying the lists first means Queued sees what this frame drew and nothing
  // older. The units' tree runs before tree 3, and the blocked marker test depends on that order
  // for its frame count.
  static void Frame() {
    ResetSpriteLists();
    ProcRunTree(gProcTreeRoots[kMoveUnitProcTree]);
    ProcRunTree(gProcTreeRoots[3]);
  }

  // Pads the bytes with stop codes to the full script length, so a short script ends cleanly. The
  // list must not be longer than kMovementScriptBytes. Callers pass data() of the temporary, so
  // that pointer is valid until the calling statement ends and no longer.
  static std::vector<uint8_t> Script(std::initializer_list<int> bytes) {
    std::vector<uint8_t> script(kMovementScriptBytes, kMoveStop);
    size_t n = 0;
    for (int b : bytes) script[n++] = static_cast<uint8_t>(b);
    return script;
  }

  // Frames until the unit is Idle again (at most `limit`).
  static int RunUntilIdle(const MoveUnit* mu, int limit = 400) {
    // Counting starts at 1, so the result includes the frame that reads the stop code: a tile at
    // speed 32 takes 8 frames and gives 9. A unit whose process has ended counts as done too.
    for (int frame = 1; frame <= limit; ++frame) {
      Frame();
      if (!ProcIsLive(mu->proc) || mu->state == kMoveUnitIdle) return frame;
    }
    // A script that never finishes gives -1, which matches no expected frame count, so the test
    // fails instead of hanging.
    return -1;
  }

  // Leaves a formatted save whose header says the game was completed once, the condition for the A
  // button to speed up units that walk at their class speed.
  static void CompleteTheGame() {
    ProbeSaveRam();
    FormatSaveRam();
    SaveHeader header;
    ASSERT_TRUE(ReadSaveHeader(&header));
    header.completionMarks = 1;
    WriteSaveHeader(&header);
  }

  // Gives the first node drawn on a layer. A following node without a sprite list is no drawing,
  // so an empty layer gives nullptr.
  static const SpriteLayerNode* Queued(int layer) {
    const SpriteLayerNode* node = gSpriteLayers.heads[layer].next;
    return node && node->list ? node : nullptr;
  }
};

// Each row runs one script to its end and compares frames, distance, state and facing. Frames are
// the moving and waiting frames plus one for the stop code: at speed 8 a tile takes 256 / 8 = 32
// frames, so two tiles and the stop take 65.
TEST_F(MoveUnitTest, ScriptsPlayFrameByFrame) {
  struct Case {
    const char* name;
    std::vector<uint8_t> script;
    uint32_t options;
    bool hurry;
    int frames;  // until Idle, or until the process ended
    int dx, dy;  // in 1/16 pixel
    uint8_t state;
    uint8_t facing;
    uint16_t keys = 0;
  };
  std::vector<uint8_t> noEnd(kMovementScriptBytes, kMoveNothing);
  // Built by hand because Script would pad with stop codes. After the step the bytes do nothing,
  // so the unit can stop only by running off the end of the script.
  noEnd[0] = kMoveStepRight;
  // Speed 12 with the fast option becomes 48, and 256 / 48 needs 6 frames; the sixth would reach
  // 288, so the unit is set back to 256, and the stop makes 7. After a wait, a step in the facing
  // the unit already has is dropped: 8 frames of walking, 2 of waiting, 1 for the lost step and 1
  // for the stop give 12. With a new facing the step is walked, so 8 + 2 + 8 + 1 = 19.
  const Case cases[] = {
      {"follow on, speed 8, two steps down, stop", Script({13, 12, 8, 2, 2, 4}), 0, false, 65, 0, 2 * kTile,
       kMoveUnitIdle, 2},
      {"speed 48 overshoots and is pulled back", Script({12, 12, 1, 4}), kFastOption, false, 7, kTile, 0,
       kMoveUnitIdle, 1},
      {"a wait of 5 frames", Script({9, 5, 4}), 0, false, 6, 0, 0, kMoveUnitIdle, kFacingAfterSpawn},
      {"the class speed: 8 frames a tile", Script({3, 4}), 0, false, 9, 0, -kTile, kMoveUnitIdle, 3},
      {"faces without moving", Script({6, 5, 4}), 0, false, 1, 0, 0, kMoveUnitIdle, 0},
      {"the same facing after a wait loses its step", Script({1, 9, 2, 1, 4}), 0, false, 12, kTile, 0,
       kMoveUnitIdle, 1},
      {"a new facing after a wait steps", Script({1, 9, 2, 2, 4}), 0, false, 19, kTile, kTile, kMoveUnitIdle,
       2},
      {"a script without an end stops past its 64 bytes", noEnd, 0, false, 9, kTile, 0, kMoveUnitIdle, 1},
      {"hurry: a tile a frame", Script({1, 1, 1, 4}), 0, true, 4, 3 * kTile, 0, kMoveUnitIdle, 1},
      {"A held: speed 8 four times", Script({12, 8, 1, 4}), 0, false, 9, kTile, 0, kMoveUnitIdle, 1, 1},
      {"A held: the default speed unchanged before the game is completed", Script({1, 4}), 0, false, 9, kTile,
       0, kMoveUnitIdle, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Install();
    // Frees the slot of the previous row. There are four slots and more rows than that, so without
    // this a later spawn would return nullptr.
    MoveUnitEndAll();
    GameOptions() = kMoveUnitSoundOffOption | c.options;
    MoveUnit* mu = MoveUnitSpawn(5, 5, 1, 12);
    ASSERT_NE(mu, nullptr);
    mu->hurry = c.hurry;
    gKeyState->held = c.keys;
    MoveUnitRunScript(mu, c.script.data());
    EXPECT_EQ(RunUntilIdle(mu), c.frames);
    EXPECT_EQ(mu->x, 5 * kTile + c.dx);
    EXPECT_EQ(mu->y, 5 * kTile + c.dy);
    EXPECT_EQ(mu->state, c.state);
    EXPECT_EQ(mu->facing, c.facing);
  }
}

TEST_F(MoveUnitTest, TheFollowScriptKeepsTheCameraOnTheUnit) {
  Install();
  MoveUnit* mu = MoveUnitSpawn(5, 8, 1, 12);
  // Cleared by hand so that the 1 expected below can come only from code 13 in the script.
  mu->cameraFollow = 0;
  MoveUnitRunScript(mu, Script({13, 12, 8, 2, 2, 4}).data());
  RunUntilIdle(mu);
  EXPECT_EQ(mu->cameraFollow, 1);
  // The unit walks from row 8 to row 10, pixel row 160, and the camera ends at 160 - 112 = 48.
  EXPECT_EQ(gMapScreenState.cameraY, 10 * 16 - 112) << "the unit's pixel row less the lower margin";
}

// Code 0xFF ends the unit itself, where the stop code leaves it idle in its slot. The step uses
// frames 1 to 8 and the ninth reads the code, so process and slot are still there after eight.
TEST_F(MoveUnitTest, EndCodeEndsTheProcessAndFreesTheSlot) {
  Install();
  MoveUnit* mu = MoveUnitSpawn(5, 5, 1, 12);
  // Kept apart from the unit so that the process can still be asked about once the unit has ended.
  Proc* proc = mu->proc;
  MoveUnitRunScript(mu, Script({1, 0xFF}).data());
  for (int frame = 0; frame < 8; ++frame) Frame();
  EXPECT_TRUE(ProcIsLive(proc));
  EXPECT_EQ(gMoveUnitSlots[0].inUse, 1);
  Frame();
  EXPECT_FALSE(ProcIsLive(proc));
  EXPECT_EQ(gMoveUnitSlots[0].inUse, 0);
  EXPECT_FALSE(IsAnyMoveUnitActive());
}

// Covers how the speed setting, the class walk speed, the fast option, the A button and hurry
// combine into distance per frame.
TEST_F(MoveUnitTest, SpeedFollowsSettingOptionsAndKeys) {
  struct Case {
    int setting;
    bool fast;
    bool aHeld;
    bool completed;  // the game completed once, option bit 12 clear: A speeds up
    int klass;
    bool hurry;
    int speed;
  };
  // The low six bits of the setting are a speed, and zero there means the class speed. Bit 6 shuts
  // out the speed-ups: 0x4E is 0x40 + 14 and stays 14 with fast and A. Bit 7 does not: 0x8E with
  // fast gives 14 x 4 = 56. A set speed is multiplied by 4 and held to 128, so 40 gives 128 and
  // not 160, while fast takes the class speed 32 only to 64. Hurry overrides the setting and gives
  // a whole tile, 256.
  const Case cases[] = {
      {0, false, false, false, 1, false, 32},    {0, false, false, false, 2, false, 16},
      {0, true, false, false, 1, false, 64},     {0, false, true, false, 1, false, 32},
      {0, false, true, true, 1, false, 128},     {0, true, true, true, 2, false, 128},
      {64, true, true, true, 2, false, 16},      {0x4E, true, true, true, 1, false, 14},
      {0x4E, false, false, false, 1, false, 14}, {0x8E, false, false, false, 1, false, 14},
      {0x8E, true, false, false, 1, false, 56},  {12, false, true, false, 1, false, 48},
      {40, true, false, false, 1, false, 128},   {0x7F, false, false, false, 1, false, 63},
      {0, false, false, false, 200, false, 32},  // past the class table: the first walk speed
      {8, false, false, false, 1, true, 256},    {0, false, false, false, 2, true, 256},
  };
  ProbeSaveRam();
  FormatSaveRam();
  Install();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "setting " << c.setting << " fast " << c.fast << " A " << c.aHeld
                                    << " completed " << c.completed << " class " << c.klass);
    // The header is read, changed and written back for each row, so completion switches both on
    // and off without formatting the save again.
    SaveHeader header;
    ASSERT_TRUE(ReadSaveHeader(&header));
    header.completionMarks = c.completed ? 1 : 0;
    WriteSaveHeader(&header);
    GameOptions() = kMoveUnitSoundOffOption | (c.fast ? kFastOption : 0);
    gKeyState->held = c.aHeld ? 1 : 0;
    // A zeroed unit without slot or process is enough here: the speed is worked out from its
    // fields and the global options, keys and save.
    MoveUnit mu{};
    mu.klass = static_cast<uint8_t>(c.klass);
    mu.speed = static_cast<int16_t>(c.setting);
    mu.hurry = c.hurry;
    EXPECT_EQ(MoveUnitGetSpeed(&mu), c.speed);
  }
}

// The three checks build on each other. A raises 32 to 128 on a completed save, option bit 12
// brings it back to 32, and play state flag 0x80 restores 128 although bit 12 is still set.
TEST_F(MoveUnitTest, OptionBit12AndThePlayStateFlagTurnTheSpeedUpOff) {
  CompleteTheGame();
  Install();
  gKeyState->held = 1;
  MoveUnit mu{};
  mu.klass = 1;
  EXPECT_EQ(MoveUnitGetSpeed(&mu), 128);
  GameOptions() |= kOptionBit12;
  EXPECT_EQ(MoveUnitGetSpeed(&mu), 32);
  gPlayState.flags |= 0x80;
  EXPECT_EQ(MoveUnitGetSpeed(&mu), 128) << "the flag reads as bit 12 clear";
}

// Ability bit 0 is looked at along with the class number: class 1 has period 16 and sound 150 on
// foot but 21 and 154 with the bit set, while classes 31, 36, 72 and 95 keep cycles of their own
// with it.
TEST_F(MoveUnitTest, FootstepCyclesFollowTheClass) {
  struct Case {
    int klass;
    bool mounted;  // ability bit 0
    int period;
    int firstSound;
  };
  const Case cases[] = {
      {1, false, 16, 150},   {8, false, 16, 150},   {9, false, 32, 164},  {59, false, 32, 164},
      {90, false, 32, 164},  {105, false, 32, 164}, {60, false, 16, 955}, {80, false, 24, 783},
      {82, false, 15, 770},  {86, false, 15, 772},  {89, false, 10, 776}, {91, false, 21, 778},
      {94, false, 21, 154},  {96, false, 20, 774},  {97, false, 15, 780}, {100, false, 20, 160},
      {121, false, 16, 150}, {124, false, 16, 150}, {31, true, 20, 160},  {36, true, 20, 160},
      {72, true, 20, 166},   {95, true, 20, 774},   {1, true, 21, 154},   {60, true, 21, 154},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "class " << c.klass << (c.mounted ? " mounted" : ""));
    ClassSheet sheet = Class(c.klass);
    sheet.abilities = c.mounted ? 1 : 0;
    rom_.PutClass(c.klass, sheet);
    // The changed class sheet reaches the lookup through the ROM, so the ROM is installed again
    // for each row.
    rom_.Install();
    const MoveStepSoundCycle* cycle = MoveStepSoundCycleOfClass(c.klass);
    ASSERT_NE(cycle, nullptr);
    EXPECT_EQ(cycle->period, c.period);
    EXPECT_EQ(cycle->sounds[0], c.firstSound);
  }
  // Classes 120 and 123 have no cycle at all, though their neighbours 121 and 124 do. Code that
  // uses the result has to allow for nullptr.
  for (int klass : {120, 123}) {
    rom_.PutClass(klass, Class(klass));
    rom_.Install();
    EXPECT_EQ(MoveStepSoundCycleOfClass(klass), nullptr) << klass;
  }
}

// Two units share one sound process with two places per frame. The second unit's counter starts
// two steps back from the wrap, so its footfalls do not land on the same calls as the first
// unit's.
TEST_F(MoveUnitTest, FootstepsQueueTwoSoundsAndASecondUnitStartsAt254) {
  Install();
  MoveUnit* first = MoveUnitSpawn(2, 2, 1, 12);
  MoveUnit* second = MoveUnitSpawn(3, 2, 1, 12);
  EXPECT_EQ(first->stepCounter, 0);
  EXPECT_EQ(second->stepCounter, 254);

  // Copies the state out of the sound process. Without a process it gives a zeroed state, so a
  // first sound of 0 covers both cases.
  auto queued = []() {
    Proc* proc = ProcFindByScript(kMoveStepSoundScript);
    return proc ? *ProcUserArea<MoveStepSoundState>(proc) : MoveStepSoundState{};
  };
  PlayMoveStepSound(second);
  PlayMoveStepSound(second);
  EXPECT_EQ(queued().first, 0) << "two silent steps";
  // The counter went 254, 255 and wrapped to 0, the step that sounds, and now stands at 1. The
  // sound's position is the middle of the unit's tile: 3 x 16 + 8 = 56.
  PlayMoveStepSound(second);
  EXPECT_EQ(queued().first, 150);
  EXPECT_EQ(queued().firstX, 3 * 16 + 8);
  EXPECT_EQ(second->stepCounter, 1);
  PlayMoveStepSound(first);  // step 0 of cycle A: 150 in the second place, + 2
  EXPECT_EQ(queued().second, 152);
  EXPECT_EQ(queued().secondX, 2 * 16 + 8);
  PlayMoveStepSound(second);  // step 1: silent
  // Takes the first unit through steps 1 to 7, up to step 8, its next sounding step.
  for (int n = 1; n < 8; ++n) PlayMoveStepSound(first);
  PlayMoveStepSound(first);  // step 8 (151): nowhere left this frame
  EXPECT_EQ(queued().first, 150);
  EXPECT_EQ(queued().second, 152);
  Frame();
  Frame();
  Frame();
  EXPECT_EQ(ProcFindByScript(kMoveStepSoundScript), nullptr) << "the process ends after two frames";
}

// Setting 0x88 is bit 7 plus speed 8: the unit moves at 8 per frame, but its step counter stands
// still.
TEST_F(MoveUnitTest, SilentSpeedsTakeNoFootsteps) {
  Install();
  MoveUnit* mu = MoveUnitSpawn(2, 2, 1, 12);
  MoveUnitRunScript(mu, Script({12, 0x88, 1, 4}).data());
  const int before = mu->stepCounter;
  RunUntilIdle(mu);
  EXPECT_EQ(mu->stepCounter, before) << "bit 7 of the setting";
  MoveUnitRunScript(mu, Script({12, 8, 1, 4}).data());
  RunUntilIdle(mu);
  // Without bit 7 the same tile takes 256 / 8 = 32 moving frames, each counted, and the run adds
  // one count more.
  EXPECT_EQ(mu->stepCounter, before + 1 + 32);
}

// Spawning takes the lowest free slot and returns nullptr when all four are in use. Ending the
// unit in slot 2 makes that slot, and no other, available to the next spawn.
TEST_F(MoveUnitTest, AFifthUnitIsRefusedUntilOneEnds) {
  Install();
  // Tile bases by slot number. They do not rise in slot order, so the base has to be looked up and
  // cannot be computed from the number.
  constexpr int kTileBases[4] = {0x380, 0x390, 0x388, 0x398};
  MoveUnit* units[4];
  for (int n = 0; n < 4; ++n) {
    units[n] = MoveUnitSpawn(n, 0, 1, 12);
    ASSERT_NE(units[n], nullptr);
    EXPECT_EQ(units[n]->slotNumber, n);
    EXPECT_EQ(gMoveUnitSlots[n].tileBase, kTileBases[n]);
  }
  EXPECT_FALSE(MoveUnitHasFreeSlot());
  EXPECT_EQ(MoveUnitSpawn(9, 9, 1, 12), nullptr);
  MoveUnitEnd(units[2]);
  EXPECT_TRUE(MoveUnitHasFreeSlot());
  MoveUnit* again = MoveUnitSpawn(9, 9, 1, 12);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->slotNumber, 2);
  MoveUnitEndAll();
  EXPECT_FALSE(IsAnyMoveUnitActive());
  for (const MoveUnitSlot& slot : gMoveUnitSlots) EXPECT_EQ(slot.inUse, 0);
}

// The palette bank follows the faction in the unit number: 1 gives 12, 0x81 gives 13 and 0xC1
// gives 11. Units spawn in slots 0, 1 and 2 in that order, which the slot checks rely on.
TEST_F(MoveUnitTest, UnitsAreFoundBySlotAndSpawnWithTheirFactionAndBallista) {
  Install();
  MapUnit* player = PlainUnit(1);
  player->x = 4;
  player->y = 6;
  MapUnit* enemy = PlainUnit(0x81);
  MapUnit* gunner = PlainUnit(0xC1);
  gunner->state |= kUnitOnBallista;
  // Points at entry 3 of the trap list, filled in next. Through it the unit on the ballista
  // appears as class 104 instead of its own class, so class 104 must be in the ROM before the
  // spawn.
  gunner->ballistaEntry = 3;
  gTrapList[3] = {1, 1, 1, {54, 0, 0, 0, 0}};
  rom_.PutClass(104, Class(104));
  rom_.Install();

  MoveUnit* a = MoveUnitSpawnForUnit(player);
  MoveUnit* b = MoveUnitSpawnForUnit(enemy);
  MoveUnit* c = MoveUnitSpawnForUnit(gunner);
  EXPECT_EQ(a->x, 4 * kTile);
  EXPECT_EQ(a->y, 6 * kTile);
  EXPECT_EQ(a->cameraFollow, 1);
  EXPECT_EQ(gMoveUnitSlots[0].paletteBank, 12);
  EXPECT_EQ(gMoveUnitSlots[1].paletteBank, 13);
  EXPECT_EQ(gMoveUnitSlots[2].paletteBank, 11);
  EXPECT_EQ(c->klass, 104) << "the ballista's class";
  EXPECT_EQ(MoveUnitFindForUnit(enemy), b);
  MoveUnitEnd(a);
  EXPECT_EQ(MoveUnitFindForUnit(player), nullptr);
}

// A unit is drawn while its pixel position lies within -24 to 248 across and -24 to 168 down. The
// sprite position is that plus 8 and plus 16, wrapped to 9 and 8 bits: -24 + 8 = -16 becomes 496,
// and -24 + 16 = -8 becomes 248. A unit fixed on screen skips the edge test and the added 8 and
// 16, so 600 becomes 600 - 512 = 88 and 300 becomes 44.
TEST_F(MoveUnitTest, DrawingCullsFogsWrapsAndBlends) {
  Install();
  MapUnit* enemy = PlainUnit(0x81);
  struct Case {
    const char* name;
    int px, py;  // pixels
    uint8_t state;
    bool enemyInFog;
    bool drawn;
    int x, y;
  };
  const Case cases[] = {
      {"left edge", -24, 40, kMoveUnitIdle, false, true, (-24 + 8) & 0x1FF, 56},
      {"past the left edge", -25, 40, kMoveUnitIdle, false, false, 0, 0},
      {"right edge", 248, 40, kMoveUnitIdle, false, true, 256, 56},
      {"past the right edge", 249, 40, kMoveUnitIdle, false, false, 0, 0},
      {"top edge", 40, -24, kMoveUnitIdle, false, true, 48, 248},
      {"bottom edge", 40, 168, kMoveUnitIdle, false, true, 48, 184},
      {"past the bottom edge", 40, 169, kMoveUnitIdle, false, false, 0, 0},
      {"fixed on screen wraps", 600, 300, kMoveUnitFixedOnScreen, false, true, 88, 44},
      {"an enemy under fog", 40, 40, kMoveUnitIdle, true, false, 0, 0},
      {"fading is semi-transparent", 40, 40, kMoveUnitFading, false, true, 48, 56 | 0x400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MoveUnit mu{};
    mu.unit = enemy;
    mu.state = c.state;
    mu.x = static_cast<int16_t>(c.px * 16);
    mu.y = static_cast<int16_t>(c.py * 16);
    gPlayState.fogVision = c.enemyInFog ? 3 : 0;
    gBattleMapGrids.FogMap[3][3] = c.enemyInFog ? 0 : 1;
    int x = -1;
    int y = -1;
    ASSERT_EQ(MoveUnitDrawPosition(&mu, &x, &y), c.drawn);
    // A unit that is not drawn has no position worth comparing.
    if (!c.drawn) continue;
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
}

// Sorting goes by map row, not by slot: rows 2, 4, 7 and 9 get layers 10, 9, 8 and 7. The unit on
// row 9 is hidden, so layer 7 must stay empty after the frame.
TEST_F(MoveUnitTest, SortedUnitsDrawOnLayersTenToSevenAndHiddenOnesNot) {
  Install(true);
  const int rows[4] = {7, 2, 9, 4};
  MoveUnit* units[4];
  for (int n = 0; n < 4; ++n) units[n] = MoveUnitSpawn(n, rows[n], 1, 12);
  MoveUnitSortPriorities();
  EXPECT_EQ(units[1]->sprite->drawList, 10);
  EXPECT_EQ(units[3]->sprite->drawList, 9);
  EXPECT_EQ(units[0]->sprite->drawList, 8);
  EXPECT_EQ(units[2]->sprite->drawList, 7);
  MoveUnitHide(units[2]);
  Frame();
  for (int layer = 7; layer <= 10; ++layer) EXPECT_EQ(Queued(layer) != nullptr, layer != 7) << layer;
  const SpriteLayerNode* node = Queued(10);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->x, 1 * 16 + 8);
  EXPECT_EQ(node->y, 2 * 16 + 16);
  // A sprite list is a count followed by three words per piece, so index 3 is the tile word of the
  // first piece. The test graphics carry the animation number there.
  EXPECT_EQ(node->list[3], 4) << "animation 4 after spawning";
  // Palette bank 12 in the top four bits, slot 1's tile base 0x390, and priority 2, which is
  // 0x800.
  EXPECT_EQ(node->tileBase, 12 * 4096 + 0x390 + 0x800);
}

// The facing set by a script step also selects the animation: a step down gives facing 2 and
// animation 2. The class facing is 2 for a plain class and 1 with ability bit 0.
TEST_F(MoveUnitTest, ASecondUnitSwitchesAnimationWithItsFacing) {
  Install(true);
  MoveUnit* mu = MoveUnitSpawn(3, 3, 1, 12);
  MoveUnitRunScript(mu, Script({2, 4}).data());
  Frame();
  ASSERT_NE(Queued(10), nullptr);
  EXPECT_EQ(Queued(10)->list[3], 2);
  MoveUnitSetFacingByClass(mu);
  EXPECT_EQ(mu->facing, 2);
  MoveUnitChangeClass(mu, 31, nullptr);
  MoveUnitSetFacingByClass(mu);
  EXPECT_EQ(mu->facing, 1) << "ability bit 0 faces right";
}

// The weight is half of a counter running from 32 down to 1, rounded down: 16, 15, 15, 14 and so
// on to 0 on the last frame, after which the unit ends itself and frees its slot.
TEST_F(MoveUnitTest, DeathFadeLowersTheWeightOver32FramesThenEnds) {
  Install(true);
  MoveUnit* mu = MoveUnitSpawn(3, 3, 1, 12);
  Proc* proc = mu->proc;
  MoveUnitStartDeathFade(mu);
  EXPECT_EQ(mu->state, kMoveUnitFading);
  EXPECT_EQ(mu->sprite->drawList, 13);
  EXPECT_EQ(mu->sprite->tileBase >> 12, kMoveUnitFlashPalette);
  EXPECT_TRUE(IsMoveUnitDeathFadeActive());
  std::vector<int> weights;
  // The limit of 40 leaves room for a fade that runs too long, which then shows as extra weights
  // in the comparison.
  for (int frame = 0; frame < 40 && ProcIsLive(proc); ++frame) {
    Frame();
    weights.push_back(gDisplayRegisterShadow.blendAlpha[0]);
  }
  std::vector<int> expected;
  for (int counter = 32; counter >= 1; --counter) expected.push_back(counter / 2);
  EXPECT_EQ(weights, expected);
  EXPECT_FALSE(ProcIsLive(proc));
  EXPECT_EQ(gMoveUnitSlots[0].inUse, 0);
  EXPECT_FALSE(IsMoveUnitDeathFadeActive());
}

// The unit fades in the flash palette at first and then in its own bank 12. The first 12 found at
// index 17 means frames 0 to 16 used another palette; if it never came back, the search would give
// 20.
TEST_F(MoveUnitTest, DeathFadeRestoresItsOwnPaletteAfter17Frames) {
  Install(true);
  MoveUnit* mu = MoveUnitSpawn(3, 3, 1, 12);
  MoveUnitStartDeathFade(mu);
  std::vector<int> banks;
  for (int frame = 0; frame < 20; ++frame) {
    Frame();
    banks.push_back(mu->sprite ? mu->sprite->tileBase >> 12 : -1);
  }
  const auto firstOwn = std::find(banks.begin(), banks.end(), 12) - banks.begin();
  EXPECT_EQ(firstOwn, 17) << "17 frames in the flash palette";
}

// The sequence has two halves of 12 frames: the palette blinks, two frames on and three off after
// a first frame off, and then the unit shakes by 2 pixels to either side.
TEST_F(MoveUnitTest, FlashSequenceBlinksThenShakes) {
  Install(true);
  MoveUnit* mu = MoveUnitSpawn(3, 3, 1, 12);
  MoveUnitStartFlashSequence(mu, 2);
  std::vector<int> on;
  std::vector<int> offsets;
  for (int frame = 0; frame < 30; ++frame) {
    Frame();
    on.push_back(mu->sprite->tileBase >> 12 == kMoveUnitFlashPalette);
    // The offset is kept in 1/16 pixel, so dividing by 16 gives pixels.
    offsets.push_back(mu->xOffset / 16);
  }
  const std::vector<int> blink = {0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1};
  EXPECT_EQ(std::vector<int>(on.begin(), on.begin() + 12), blink);
  std::vector<int> shake(12, 0);
  for (int n = 0; n < 12; ++n) shake[static_cast<size_t>(n)] = n % 2 == 0 ? 2 : -2;
  EXPECT_EQ(std::vector<int>(offsets.begin() + 12, offsets.begin() + 24), shake);
  // The shake must leave no offset behind, or the unit would stand beside its tile.
  EXPECT_EQ(offsets[24], 0);
  EXPECT_EQ(std::count(offsets.begin(), offsets.begin() + 12, 0), 12);
}

// Code 10 starts a marker process and holds the script until the marker has gone.
TEST_F(MoveUnitTest, TheBlockedMarkerRuns41FramesAndTheUnitWaitsForIt) {
  Install();
  MoveUnit* mu = MoveUnitSpawn(3, 3, 1, 12);
  MoveUnitRunScript(mu, Script({10, 4}).data());
  Frame();
  EXPECT_EQ(mu->state, kMoveUnitWaitingForMarker);
  // Starts at 1 because the frame above, which started the marker, counts as its first.
  int alive = 1;
  while (ProcFindByScript(kMoveUnitBlockedMarkerScript) && alive < 100) {
    Frame();
    ++alive;
  }
  EXPECT_EQ(alive, 41);
  EXPECT_EQ(mu->state, kMoveUnitWaitingForMarker) << "the unit's tree ran before the marker ended";
  // The unit notices the missing marker one frame late. This frame takes it to waiting and the
  // next one reads the stop code, so it is idle two frames after the marker ended.
  Frame();
  EXPECT_EQ(mu->state, kMoveUnitWaiting);
  Frame();
  EXPECT_EQ(mu->state, kMoveUnitIdle);
}

// Pausing keeps the script where it is: no distance is covered while paused, and the first frame
// after resuming moves the normal 32. Hurry is set on the idle unit as well as on the moving one.
TEST_F(MoveUnitTest, HoldingStopsMovementAndHurryReachesEveryUnit) {
  Install();
  MoveUnit* a = MoveUnitSpawn(3, 3, 1, 12);
  MoveUnit* b = MoveUnitSpawn(5, 3, 1, 12);
  MoveUnitRunScript(a, Script({1, 4}).data());
  MoveUnitPauseAll();
  Frame();
  EXPECT_EQ(a->x, 3 * kTile);
  MoveUnitResumeAll();
  Frame();
  EXPECT_EQ(a->x, 3 * kTile + 32);
  EXPECT_TRUE(MoveUnitIsAnyMoving());
  MoveUnitHurryAll();
  EXPECT_EQ(a->hurry, 1);
  EXPECT_EQ(b->hurry, 1);
}

// With no unit on the map the call does nothing. With one, the script starts at once, and its step
// and stop take the usual 8 + 1 frames.
TEST_F(MoveUnitTest, RunScriptOnActiveTakesTheFirstLiveUnit) {
  Install();
  MoveUnitRunScriptOnActive(Script({1}).data());  // none: nothing
  MoveUnit* mu = MoveUnitSpawn(3, 3, 1, 12);
  MoveUnitRunScriptOnActive(Script({1, 4}).data());
  EXPECT_EQ(mu->state, kMoveUnitMoving);
  EXPECT_EQ(RunUntilIdle(mu), 9);
  EXPECT_FALSE(MoveUnitIsAnyMoving());
}

// A standing unit is drawn with its class's map sprite from the sprite cache's cells, not with the
// walking graphics at its slot's own tile base.
TEST_F(MoveUnitTest, TheStandingPoseDrawsTheClassMapSpriteFromTheSlotsCell) {
  constexpr uint32_t kMapSpriteTable = 0x08500000;
  map_sprite_rom::PutFullTable(rom_.Builder(), kMapSpriteTable);
  ClassSheet walker = Class(1);
  walker.mapSprite = 1;  // a 16 x 16 sprite
  rom_.PutClass(1, walker);
  Install(true);
  BuildMapSpriteTable(ConsoleAddress<const uint8_t>(kMapSpriteTable));
  ResetMapSpriteCache();
  // Pushes the tested unit into slot 1. Being hidden, this one adds nothing to layer 10, so the
  // node found there belongs to the other.
  MoveUnitHide(MoveUnitSpawn(0, 0, 1, 12));  // slot 0 taken, not drawn
  MoveUnit* mu = MoveUnitSpawn(3, 3, 1, 13);
  MoveUnitSetAnimation(mu, kFacingStanding);
  EXPECT_EQ(mu->facing, kFacingStanding);
  // The second frame checks that the pose stays the same after the one that first draws it.
  for (int frame = 0; frame < 2; ++frame) {
    Frame();
    const SpriteLayerNode* node = Queued(10);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->tileBase, 13 * 4096 + 0x380 + 0x800 + MapSpriteSlotTile(8) + 1) << "slot 1's cell";
  }
}

// On the link arena's map a figure larger than its cell stands at half its
// size in its foot cell; moving there it keeps that size: every piece of
// its frame through a half-size affine group, its middle halfway to the
// foot cell's bottom middle. Elsewhere, and a 16 x 16 figure anywhere, its
// frame draws as the animation gives it.
TEST_F(MoveUnitTest, OnTheArenaMapALargeFigureMovesAtTheHalfSizeItStands) {
  constexpr uint32_t kMapSpriteTable = 0x08500000;
  map_sprite_rom::PutFullTable(rom_.Builder(), kMapSpriteTable);
  ClassSheet large = Class(1);
  large.mapSprite = 11;  // 32 x 32
  rom_.PutClass(1, large);
  ClassSheet small = Class(2);
  small.mapSprite = 1;  // 16 x 16
  rom_.PutClass(2, small);
  Install(true);
  BuildMapSpriteTable(ConsoleAddress<const uint8_t>(kMapSpriteTable));
  ResetMapSpriteCache();
  const struct {
    const char* name;
    bool arena;
    int klass;
    bool halved;
  } cases[] = {
      {"arena, 32 x 32", true, 1, true},
      {"arena, 16 x 16", true, 2, false},
      {"battle map, 32 x 32", false, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row starts from empty pools and slots, so its unit does not inherit the sprite or slot
    // of the row before.
    ProcSystemInit();
    ResetSpriteAnimPool();
    MoveUnitClearSlots();
    gMapScreenState.flags = c.arena ? kMapFlagLinkArena : 0;
    MapUnit* unit = PlainUnit(1);
    unit->unitClass = ClassSheetOf(c.klass);
    unit->x = 3;
    unit->y = 4;
    MoveUnit* mu = MoveUnitSpawnForUnit(unit);
    ASSERT_NE(mu, nullptr);
    // The animation's own list, taken before the frame is drawn, is what the queued list is
    // compared with.
    const uint16_t* own = mu->sprite->spriteList;
    ASSERT_NE(own, nullptr);
    Frame();
    const SpriteLayerNode* node = Queued(mu->sprite->drawList);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->x, 3 * 16 + 8);
    EXPECT_EQ(node->y, 4 * 16 + 16);
    ASSERT_EQ(node->list[0], own[0]);
    for (int i = 0; i < own[0]; ++i) {
      // Skips the count word and i pieces of three words each: vertical, horizontal and tile.
      const uint16_t* piece = node->list + 1 + 3 * i;
      const uint16_t* frame = own + 1 + 3 * i;
      EXPECT_EQ(piece[2], frame[2]) << "the same tiles";
      if (!c.halved) {
        EXPECT_EQ(piece[0], frame[0]);
        EXPECT_EQ(piece[1], frame[1]);
        continue;
      }
      EXPECT_TRUE(piece[0] & 0x100) << "affine";
      EXPECT_EQ(piece[1] >> 9 & 31, kCellFigureAffineGroup);
      // The 8 x 8 piece at (ox, oy): its middle at half the distance.
      const int ox = (frame[1] & 0x1FF) >= 256 ? (frame[1] & 0x1FF) - 512 : frame[1] & 0x1FF;
      // Vertical offsets are 8 bits and horizontal ones 9, both signed, so 0xF0 stands for -16.
      // They are turned into plain numbers before halving.
      const int oy = (frame[0] & 0xFF) >= 128 ? (frame[0] & 0xFF) - 256 : frame[0] & 0xFF;
      const int px = (piece[1] & 0x1FF) >= 256 ? (piece[1] & 0x1FF) - 512 : piece[1] & 0x1FF;
      const int py = (piece[0] & 0xFF) >= 128 ? (piece[0] & 0xFF) - 256 : piece[0] & 0xFF;
      // The middle of an 8 x 8 piece is at ox + 4, which halves to ox / 2 + 2. The affine piece
      // keeps its 8 x 8 box around that middle, so its corner is 4 less: for ox = -16 the middle
      // goes from -12 to -6 and the corner is -10.
      EXPECT_EQ(px, ox / 2 - 2);
      EXPECT_EQ(py, oy / 2 - 2);
    }
  }
  // The map flags are global, so the arena flag must not stay set for later tests.
  gMapScreenState.flags = 0;
}

}  // namespace
