/*
 * Exercises the map view's camera, cursor and cursor-sprite routines through the globals they
 * share. A test sizes a map with MakeMap, writes camera, cursor and flag values into
 * gMapScreenState, calls a routine and reads the same structure, the process lists or the sprite
 * layers back. Drawing tests also set the play frame counter, from which animation frames are
 * derived, and empty the sprite lists so that the first node of layer 4 is the one just drawn. Pan
 * tests run process tree 3 by hand until the glide ends. The last test uses the face fixture
 * instead and inspects sprite memory after a reset of the map's interface graphics.
 */
#include "rules/mapview/map_camera.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/core/key_state.h"
#include "engine/core/play_clock.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "events/event_flags.h"
#include "mapplay/ai/ai_phase.h"
#include "mapplay/battle_map_main.h"
#include "mapplay/camera_glide.h"
#include "rules/chapter_data.h"
#include "rules/mapview/map_cursor_shapes.h"
#include "tests/events/face_fixture.h"
#include "tests/harness/map/battle_map_fixture.h"

namespace {

// Bits of the console's key register, so a diagonal is the OR of two of them: up and left is 0x60.
constexpr uint16_t kRight = 0x10;
constexpr uint16_t kLeft = 0x20;
constexpr uint16_t kUp = 0x40;
constexpr uint16_t kDown = 0x80;

class MapCameraTest : public BattleMapTest {
 protected:
  void SetUp() override {
    BattleMapTest::SetUp();
    // The process pool and the sprite layers are globals that outlive a test. They are emptied
    // here so that counts by script and the heads of the layers show what the test itself made.
    ProcSystemInit();
    ResetSpriteLists();
  }

  // The camera x (or y) after each frame of ScrollCameraToCursor until it
  // stays put, at most 64 frames.
  static std::vector<int> ScrollUntilRest(int step, bool vertical) {
    // The frame on which the chosen axis stands still ends the loop and is not recorded, so a map
    // that cannot scroll gives an empty list. A camera that never settled would give 64 entries
    // and fail the comparison instead of hanging.
    std::vector<int> positions;
    for (int frame = 0; frame < 64; ++frame) {
      const int before = vertical ? gMapScreenState.cameraY : gMapScreenState.cameraX;
      ScrollCameraToCursor(step);
      const int after = vertical ? gMapScreenState.cameraY : gMapScreenState.cameraX;
      if (after == before) break;
      positions.push_back(after);
    }
    return positions;
  }
};

// The camera does not stop as soon as the cursor is back inside the margin: it runs on to the next
// multiple of 16, so that the map rests on whole tiles.
TEST_F(MapCameraTest, ScrollsKeepTheCursorInsideTheMarginsAndRestOnSixteenPixels) {
  struct Case {
    const char* name;
    bool vertical;
    int width, height;  // map cells
    // The camera and the shown cursor are pixels on the axis that `vertical` picks; the other axis
    // is held still by the loop below.
    int camera, shown, step;
    std::vector<int> positions;
  };
  // With the camera at 0 the right margin is 176, so a cursor at 179 is 3 pixels past it; one step
  // of 4 would do, yet the camera goes on through 8 and 12 to 16. The maxima follow from the 240 x
  // 160 view: 25 cells give 25 * 16 - 240 = 160, and 16 rows give 16 * 16 - 160 = 96. Near an edge
  // the camera jumps to the limit in one frame, whatever the step.
  const Case cases[] = {
      {"3 pixels past the right margin", false, 40, 20, 0, 179, 4, {4, 8, 12, 16}},
      {"left of the left margin", false, 40, 20, 32, 60, 4, {28, 24, 20, 16, 12, 8, 4, 0}},
      {"near the left edge the camera goes to 0", false, 40, 20, 32, 40, 4, {0}},
      {"past the last position the camera goes to the maximum", false, 25, 20, 0, 384, 4, {160}},
      {"a 15-cell map never scrolls", false, 15, 20, 0, 224, 4, {}},
      {"down with step 8", true, 20, 16, 0, 120, 8, {8, 16}},
      {"up with step 16", true, 20, 30, 64, 48, 16, {48, 32, 16}},
      {"below the last position the camera goes to the maximum", true, 20, 16, 0, 240, 4, {96}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeMap(c.width, c.height);
    gMapScreenState.cameraX = gMapScreenState.cameraY = 0;
    // A remainder left by the previous case would carry its unfinished scroll into this one.
    gMapScreenState.scrollRemainderX = gMapScreenState.scrollRemainderY = 0;
    // At camera 0 the pixel 64 lies inside the margins of both axes (48 to 176 across, 32 to 112
    // down), so the axis that is not under test does not scroll.
    gMapScreenState.cursorShownX = gMapScreenState.cursorShownY = 64;
    (c.vertical ? gMapScreenState.cameraY : gMapScreenState.cameraX) = static_cast<int16_t>(c.camera);
    (c.vertical ? gMapScreenState.cursorShownY : gMapScreenState.cursorShownX) =
        static_cast<int16_t>(c.shown);
    EXPECT_EQ(ScrollUntilRest(c.step, c.vertical), c.positions);
  }
}

TEST_F(MapCameraTest, AnyCursorWalkEndsWithTheCameraOnSixteenPixelsInsideTheMap) {
  // The fixed seed makes the walks the same on each run, so the trial number in a failure message
  // is enough to find the case again.
  std::mt19937 random(18);
  for (int trial = 0; trial < 200; ++trial) {
    // Widths run from 15 to 44 and heights from 10 to 39. The view is 15 x 10 cells, so the
    // camera's maximum is 0 at the least and never negative.
    const int width = 15 + static_cast<int>(random() % 30);
    const int height = 10 + static_cast<int>(random() % 30);
    // Each step divides 16, so a scroll of one tile takes a whole number of frames and can end
    // exactly on a tile boundary.
    const int step = std::array{2, 4, 8, 16}[random() % 4];
    SCOPED_TRACE(testing::Message() << "trial " << trial << ": " << width << " x " << height << ", step "
                                    << step);
    MakeMap(width, height);
    SetCursorTile(static_cast<int>(random() % width), static_cast<int>(random() % height));
    // The centring routines round down to a multiple of 16, so the walk starts with an aligned
    // camera, which is what the zero remainders set below stand for.
    gMapScreenState.cameraX = static_cast<int16_t>(CameraCentreOnX(gMapScreenState.cursorShownX));
    gMapScreenState.cameraY = static_cast<int16_t>(CameraCentreOnY(gMapScreenState.cursorShownY));
    gMapScreenState.scrollRemainderX = gMapScreenState.scrollRemainderY = 0;
    // The player moves the cursor a few cells at a time, the camera follows
    // on every frame while the shown cursor glides.
    for (int move = 0; move < 6; ++move) {
      const int x = static_cast<int>(random() % width);
      const int y = static_cast<int>(random() % height);
      gMapScreenState.cursorTargetX = static_cast<int16_t>(16 * x);
      gMapScreenState.cursorTargetY = static_cast<int16_t>(16 * y);
      // The longest glide is 43 cells, 688 pixels or 172 frames at 4 pixels each. The slowest
      // camera, at 2 pixels a frame, needs at most 232 frames for the 464 pixels of a 44-cell map,
      // and it starts moving while the cursor still glides.
      for (int frame = 0; frame < 400; ++frame) {
        // The cursor steps before the camera, so the camera reacts to the place shown on this same
        // frame.
        StepCursorTowardTarget(4);
        ScrollCameraToCursor(step);
      }
      const MapScreenState& s = gMapScreenState;
      ASSERT_EQ(s.cameraX % 16, 0);
      ASSERT_EQ(s.cameraY % 16, 0);
      ASSERT_GE(s.cameraX, 0);
      ASSERT_LE(s.cameraX, s.cameraMaxX);
      ASSERT_GE(s.cameraY, 0);
      ASSERT_LE(s.cameraY, s.cameraMaxY);
      // Targets are multiples of 16 and the cursor moves by 4, so it lands exactly on the target
      // with no overshoot to take back.
      ASSERT_EQ(s.cursorShownX, 16 * x);
      ASSERT_EQ(s.cursorShownY, 16 * y);
    }
  }
}

// The targets 38 and 26 are not a multiple of 4 away from the start at 32, which real tile targets
// always are; that is what brings the overshoot out. Rightward, 36 is the last step that does not
// pass 38. Toward smaller values the step from 28 to 24 passes 26 and is kept.
TEST_F(MapCameraTest, StepTowardTheTargetTakesBackAnOvershootOnlyUpward) {
  MakeMap(20, 20);
  SetCursorTile(2, 2);
  gMapScreenState.cursorTargetX = 38;
  gMapScreenState.cursorTargetY = 26;
  StepCursorTowardTarget(4);
  EXPECT_EQ(gMapScreenState.cursorShownX, 36);
  EXPECT_EQ(gMapScreenState.cursorShownY, 28);
  StepCursorTowardTarget(4);
  EXPECT_EQ(gMapScreenState.cursorShownX, 36) << "40 would pass 38";
  EXPECT_EQ(gMapScreenState.cursorShownY, 24) << "downward steps may pass the target";
}

TEST_F(MapCameraTest, KeysMoveTheCursorByTheDirectionTableAndStopAtTheEdges) {
  InstallWithCursorSound();
  MakeMap(10, 8);
  struct Case {
    const char* name;
    int x, y;
    uint16_t keys;
    int wantX, wantY;
    bool sound;
  };
  // The map is 10 x 8, so column 9 and row 7 are the last. The two axes are limited separately:
  // down and right from (4, 7) loses the downward half and still moves to (5, 7), with a sound
  // because something moved.
  const Case cases[] = {
      {"right", 4, 4, kRight, 5, 4, true},
      {"up and left", 4, 4, kUp | kLeft, 3, 3, true},
      {"down and right", 4, 4, kDown | kRight, 5, 5, true},
      {"left and right cancel", 4, 4, kLeft | kRight, 4, 4, false},
      {"up and down cancel", 4, 4, kUp | kDown, 4, 4, false},
      {"left at column 0", 0, 4, kLeft, 0, 4, false},
      {"up at row 0", 4, 0, kUp, 4, 0, false},
      {"right at the last column", 9, 4, kRight, 9, 4, false},
      {"down at the last row", 4, 7, kDown, 4, 7, false},
      {"up-left in the corner", 0, 0, kUp | kLeft, 0, 0, false},
      {"down-right at the bottom edge moves along it", 4, 7, kDown | kRight, 5, 7, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetCursorTile(c.x, c.y);
    // Clears the sound alternation as well as the range lock. Without this, a case that follows a
    // sounding move would find the flag set and stay silent.
    gMapScreenState.flags = 0;
    // An earlier move left another previous tile behind.
    gMapScreenState.previousCursorX = static_cast<int16_t>(c.x + 1);
    gMapScreenState.previousCursorY = static_cast<int16_t>(c.y + 1);
    // Takes away a sound still pending from the case before, so that the check at the end of the
    // loop sees this move alone.
    TakeCursorSound();
    MoveMapCursorByKeys(c.keys);
    EXPECT_EQ(gMapScreenState.cursorX, c.wantX);
    EXPECT_EQ(gMapScreenState.cursorY, c.wantY);
    EXPECT_EQ(gMapScreenState.cursorTargetX, 16 * c.wantX);
    EXPECT_EQ(gMapScreenState.cursorTargetY, 16 * c.wantY);
    // Selects the cases where exactly one horizontal key is down and the column stays. For left at
    // column 0 the previous column was set to 1 and must still be 1, because a blocked axis writes
    // nothing. Left and right together are left out of the check.
    if (c.wantX == c.x && c.keys & (kLeft | kRight) && (c.keys & (kLeft | kRight)) != (kLeft | kRight)) {
      EXPECT_EQ(gMapScreenState.previousCursorX, c.x + 1) << "an axis that cannot move keeps its previous";
    }
    EXPECT_EQ(TakeCursorSound(), c.sound);
  }
}

TEST_F(MapCameraTest, APlacedCursorStaysOnTheMap) {
  MakeMap(10, 8);
  struct Case {
    int x, y;
    int wantX, wantY;
  };
  // Coordinates are clamped per axis: (24, 34) becomes the last cell (9, 7), (255, 2) keeps its
  // row, and negatives become 0. The target and the shown place are both set to 16 times the
  // clamped cell, so a placed cursor is there at once and does not glide.
  const Case cases[] = {{3, 4, 3, 4}, {9, 7, 9, 7}, {24, 34, 9, 7}, {255, 2, 9, 2}, {-1, -5, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    SetCursorTile(c.x, c.y);
    EXPECT_EQ(gMapScreenState.cursorX, c.wantX);
    EXPECT_EQ(gMapScreenState.cursorY, c.wantY);
    EXPECT_EQ(gMapScreenState.cursorTargetX, 16 * c.wantX);
    EXPECT_EQ(gMapScreenState.cursorShownY, 16 * c.wantY);
  }
}

TEST_F(MapCameraTest, AHeldKeySoundsOnEveryOtherStepAndNeverWithSoundEffectsOff) {
  InstallWithCursorSound();
  MakeMap(30, 10);
  SetCursorTile(0, 3);
  std::vector<bool> sounds;
  for (int step = 0; step < 6; ++step) {
    MoveMapCursorByKeys(kRight);
    sounds.push_back(TakeCursorSound());
  }
  // kMapFlagCursorSound flips on each step and the sound plays on the steps that set it, so six
  // steps give three sounds while the cursor moves all six cells.
  EXPECT_EQ(sounds, (std::vector<bool>{true, false, true, false, true, false}));
  EXPECT_EQ(gMapScreenState.cursorX, 6);

  // Bit 9 of the options turns the sound effects off. The flags are cleared with it so that the
  // next step is one that would sound; its silence is then due to the option and not to the
  // alternation.
  GameOptions() |= 1u << 9;
  gMapScreenState.flags = 0;
  MoveMapCursorByKeys(kRight);
  EXPECT_FALSE(TakeCursorSound());
  EXPECT_EQ(gMapScreenState.cursorX, 7);
  EXPECT_TRUE(gMapScreenState.flags & kMapFlagCursorSound) << "the alternation goes on silently";
}

// The lock blocks one kind of step: from a movement value below 120 to one of 120 or more, while
// the key is held. A new press passes, and so does a step between two cells on the same side of
// the limit, such as 120 to 121.
TEST_F(MapCameraTest, TheRangeLockHoldsAHeldKeyAt119Against120) {
  MakeMap(10, 10);
  struct Case {
    const char* name;
    int here, there;
    bool newlyPressed;
    bool moves;
  };
  const Case cases[] = {
      {"held from 119 to 120", 119, 120, false, false},
      {"pressed anew from 119 to 120", 119, 120, true, true},
      {"held from 119 to 119", 119, 119, false, true},
      {"held from 120 to 121", 120, 121, false, true},
      {"held from 0 to 255", 0, 255, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case also runs with the lock off, where the cursor must reach column 5 whatever the two
    // values are.
    for (const bool locked : {true, false}) {
      SCOPED_TRACE(locked ? "lock on" : "lock off");
      SetCursorTile(4, 4);
      gMapScreenState.flags = locked ? kMapFlagCursorInRange : 0;
      // The grids are indexed row first, so [4][4] and [4][5] are the cell under the cursor and
      // its right-hand neighbour.
      gBattleMapGrids.MovementMap[4][4] = static_cast<uint8_t>(c.here);
      gBattleMapGrids.MovementMap[4][5] = static_cast<uint8_t>(c.there);
      // The key passed to the move is the same in both situations; what tells a fresh press from a
      // held key is this field of the key state.
      gKeyState->newPresses = c.newlyPressed ? kRight : 0;
      MoveMapCursorByKeys(kRight);
      EXPECT_EQ(gMapScreenState.cursorX, locked && !c.moves ? 4 : 5);
    }
  }
}

TEST_F(MapCameraTest, CameraTargetsAndCentres) {
  MakeMap(40, 30);  // maxima 400 and 320
  gMapScreenState.cameraX = 100;
  gMapScreenState.cameraY = 100;
  struct Case {
    int pixel;
    int targetX, targetY;
  };
  // With the camera at 100 a pixel from 148 to 276 needs no horizontal move and one from 132 to
  // 212 no vertical one. Outside that the camera moves just far enough: 147 - 48 = 99, 277 - 176 =
  // 101, 213 - 112 = 101. The result is then limited to the map: 700 - 176 = 524 becomes 400, and
  // 20 - 48 becomes 0.
  const Case cases[] = {
      {100, 52, 68},   {148, 100, 100}, {147, 99, 100},  {276, 100, 164}, {277, 101, 165},
      {212, 100, 100}, {213, 100, 101}, {700, 400, 320}, {20, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pixel " << c.pixel);
    EXPECT_EQ(CameraTargetX(c.pixel), c.targetX);
    EXPECT_EQ(CameraTargetY(c.pixel), c.targetY);
  }
  // Centring subtracts half the view, 120 or 80, and rounds down to a tile: 300 - 120 = 180 gives
  // 176, 130 - 80 = 50 gives 48.
  EXPECT_EQ(CameraCentreOnX(130), 0);
  EXPECT_EQ(CameraCentreOnX(300), 176);
  EXPECT_EQ(CameraCentreOnX(1000), 400);
  EXPECT_EQ(CameraCentreOnY(130), 48);
  EXPECT_EQ(CameraCentreOnY(1000), 320);
  MakeMap(40, 21);  // maximum y 176
  EXPECT_EQ(CameraCentreOnY(1000), 176);
  MakeMap(41, 21);  // maximum x 416
  EXPECT_EQ(CameraCentreOnX(1000), 416);

  gMapScreenState.cameraX = 100;
  gMapScreenState.cameraY = 100;
  int x = -1;
  int y = -1;
  // Tile (10, 10) is at pixel 160, which is 60 from the camera and inside both margins, so nothing
  // has to move. The outputs are written even so: y is 100 and no longer -1.
  EXPECT_FALSE(CameraPositionForTile(10, 10, &x, &y));
  EXPECT_EQ(y, 100);
  // Row 15 is pixel 240, and 240 - 112 = 128. One axis that has to move is enough for a true
  // result.
  EXPECT_TRUE(CameraPositionForTile(10, 15, &x, &y));
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 128);
}

TEST_F(MapCameraTest, TheViewOriginOfATileStaysInsideA20ColumnMap) {
  MakeMap(20, 12);
  struct Case {
    int x, y, ox, oy;
  };
  // The origin is the tile minus (7, 5), held between 0 and the map size minus the 15 x 10 view.
  // Tile (10, 6) gives (3, 1); tile (12, 7) gives (5, 2), exactly the maximum 20 - 15 and 12 - 10.
  const Case cases[] = {{19, 11, 5, 2}, {0, 0, 0, 0}, {10, 6, 3, 1}, {7, 5, 0, 0}, {12, 7, 5, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "tile " << c.x << "," << c.y);
    int ox = -1;
    int oy = -1;
    ClampCameraOriginForTile(c.x, c.y, &ox, &oy);
    EXPECT_EQ(ox, c.ox);
    EXPECT_EQ(oy, c.oy);
  }
  // The upper limits would be -3 and -2 here, so the lower limit of 0 has to win.
  MakeMap(12, 8);  // smaller than the view
  int ox = -1;
  int oy = -1;
  ClampCameraOriginForTile(11, 7, &ox, &oy);
  EXPECT_EQ(ox, 0);
  EXPECT_EQ(oy, 0);
}

TEST_F(MapCameraTest, PansStartTheGlideOnceAndOnlyWhenTheCameraMoves) {
  MakeMap(30, 20);
  Proc* parent = ProcSpawn(kBattleMapMainScript, 3);
  ASSERT_NE(parent, nullptr);

  EXPECT_FALSE(StartCameraPanToTile(parent, 3, 3)) << "origin (0, 0) is where the camera is";
  EXPECT_EQ(ProcCountByScript(kCameraGlideScript), 0);

  // The origin for tile (19, 11) is (19 - 7, 11 - 5) = (12, 6) in cells, which is the pixel target
  // (192, 96). The glide's state keeps the target in pixels and the tile in cells.
  EXPECT_TRUE(StartCameraPanToTile(parent, 19, 11));
  Proc* glide = ProcFindByScript(kCameraGlideScript);
  ASSERT_NE(glide, nullptr);
  EXPECT_EQ(glide->parent, parent);
  const CameraGlideState* state = ProcUserArea<CameraGlideState>(glide);
  EXPECT_EQ(state->startX, 0);
  EXPECT_EQ(state->targetX, 16 * 12);
  EXPECT_EQ(state->targetY, 16 * 6);
  EXPECT_EQ(state->tileX, 19);
  EXPECT_EQ(state->tileY, 11);
  EXPECT_FALSE(StartCameraScrollTo(nullptr, 29, 19)) << "one glide at a time";

  // The glide takes a frame per step, at most 8 pixels each.
  auto finishGlide = [] {
    // Stops by itself after 200 frames, so a glide that never ended would fail the count check and
    // not hang the test. Running tree 3 also drives the glides started below with a null parent.
    for (int frame = 0; frame < 200 && ProcCountByScript(kCameraGlideScript) > 0; ++frame) {
      ProcRunTree(gProcTreeRoots[3]);
    }
  };
  finishGlide();
  EXPECT_EQ(ProcCountByScript(kCameraGlideScript), 0);
  EXPECT_EQ(gMapScreenState.cameraX, 192);
  EXPECT_EQ(gMapScreenState.cameraY, 96);

  EXPECT_TRUE(StartCameraScrollTo(nullptr, 29, 19));
  // The state has to be looked up again: the first glide's process has ended, so the old pointer
  // no longer belongs to a running glide.
  state = ProcUserArea<CameraGlideState>(ProcFindByScript(kCameraGlideScript));
  EXPECT_EQ(state->targetX, 240) << "the maximum x, short of 29 * 16 - 176";
  EXPECT_EQ(state->targetY, 160) << "the maximum y, short of 19 * 16 - 112";
  finishGlide();

  EXPECT_FALSE(StartCameraScrollDownIfNeeded(nullptr));
  // A camera beyond its maximum is the case this routine corrects; it brings the camera back to
  // the maximum.
  gMapScreenState.cameraY = static_cast<int16_t>(gMapScreenState.cameraMaxY + 32);
  EXPECT_TRUE(StartCameraScrollDownIfNeeded(nullptr));
  finishGlide();
  EXPECT_EQ(gMapScreenState.cameraY, gMapScreenState.cameraMaxY);
}

TEST_F(MapCameraTest, PhaseSongByPhaseFlagAndEnemiesLeft) {
  ChapterInfo chapter{};
  chapter.playerSong = 26;
  chapter.enemySong = 28;
  chapter.otherSong = 30;
  chapter.playerSongFlag4 = 38;
  chapter.enemySongFlag4 = 40;
  struct Case {
    const char* name;
    int phase;
    bool flag4;
    int threshold;
    int enemies;  // living enemies; two more are dead and undeployed
    int song;
  };
  // Flag 4 goes before the enemy count: with threshold 3 and one enemy left the player still gets
  // song 38. The other army has no song of its own for flag 4 and shares the player's. Song 16 is
  // not in the chapter record; it replaces the player's song when the living enemies are at or
  // below a nonzero threshold, so 3 of 3 switches and 4 does not.
  const Case cases[] = {
      {"player", 0x00, false, 0, 1, 26},
      {"player after flag 4", 0x00, true, 3, 1, 38},
      {"other army", 0x40, false, 0, 0, 30},
      {"other army after flag 4", 0x40, true, 0, 0, 38},
      {"enemy", 0x80, false, 0, 0, 28},
      {"enemy after flag 4", 0x80, true, 0, 0, 40},
      {"fourth side", 0xC0, false, 0, 0, 0},
      {"player, threshold 3 with 3 left", 0x00, false, 3, 3, 16},
      {"player, threshold 3 with 4 left", 0x00, false, 3, 4, 26},
      {"player, threshold 3 with none left", 0x00, false, 3, 0, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WipeAllUnitRecords();
    // Two more units than the row asks for are made, then marked dead and undeployed. If either
    // were counted, the row with exactly 3 left would see more than its threshold and give 26.
    for (int n = 0; n < c.enemies + 2; ++n) {
      MapUnit* unit = PlainUnit(0x81 + 2 * n);
      if (n == c.enemies) unit->state = kUnitDead;
      if (n == c.enemies + 1) unit->state = kUnitUndeployed | kUnitGone;
    }
    gPlayState.phase = static_cast<uint8_t>(c.phase);
    chapter.enemySongThreshold = static_cast<uint8_t>(c.threshold);
    // The flag is written both ways because it would otherwise stay raised from an earlier row.
    if (c.flag4) {
      RaiseEventFlag(4);
    } else {
      LowerEventFlag(4);
    }
    EXPECT_EQ(PhaseMusicIdOf(&chapter), c.song);
  }
}

// Weather 7 puts layer 3 on the same priority as layer 2. On equal priorities the hardware shows
// the lower-numbered layer in front, so layer 2 still covers layer 3.
TEST_F(MapCameraTest, MapPrioritiesFollowTheWeather) {
  for (const int weather : {0, 7}) {
    SCOPED_TRACE(testing::Message() << "weather " << weather);
    gPlayState.weather = static_cast<uint8_t>(weather);
    EXPECT_EQ(SetMapBgPriorities(), weather);
    EXPECT_EQ(GetBgPriority(0), 0);
    EXPECT_EQ(GetBgPriority(1), 1);
    EXPECT_EQ(GetBgPriority(2), 2);
    EXPECT_EQ(GetBgPriority(3), weather == 7 ? 2 : 3);
  }
}

TEST_F(MapCameraTest, EndingThePhasesMovesTheMainProcessOn) {
  Proc* main = ProcSpawn(kBattleMapMainScript, 3);
  ProcSpawn(kPlayerPhaseScript, 3);
  ProcSpawn(kComputerPhaseScript, 3);
  ProcSpawn(kBerserkPhaseScript, 3);
  EndPhaseProcsForType(12);
  EXPECT_EQ(gPlayState.chapter, 12);
  EXPECT_EQ(ProcCountByScript(kPlayerPhaseScript) + ProcCountByScript(kComputerPhaseScript) +
                ProcCountByScript(kBerserkPhaseScript),
            0);
  // The main process must be the same one, moved on to another place in its script, and not a
  // newly started copy.
  ASSERT_EQ(ProcFindByScript(kBattleMapMainScript), main);
  // Walks back from the command about to run to the nearest label before it, which tells the
  // section the process was sent to. The loop also stops at the start of the script.
  const ProcCommand* label = main->currentCommand;
  while (label > kBattleMapMainScript && label->opcode != PROC_LABEL) --label;
  EXPECT_EQ(label->opcode, PROC_LABEL);
  EXPECT_EQ(label->argument, kBattleMapMainChapterChange);
}

// The cursor styles: (frame counter, style, position) -> queued place, shape and tile base.
TEST_F(MapCameraTest, CursorStylesChooseShapeFrameAndTileBase) {
  MakeMap(30, 20);
  gMapScreenState.cameraX = 32;
  gMapScreenState.cameraY = 16;
  struct Case {
    const char* name;
    uint32_t frame;
    int style;
    const uint16_t* shape;
    int tileBase;
  };
  // A cursor frame lasts two counts and there are 16 of them: counter 17 shows frame 8, and 33 / 2
  // = 16 wraps to frame 0. The map position (96, 64) less the camera (32, 16) gives the screen
  // place (64, 48) checked for each style.
  const Case cases[] = {
      {"style 0 at frame 0", 0, 0, MapCursorFrame(0), 2},
      {"style 1 at counter 17 shows frame 8", 17, 1, MapCursorFrame(8), 2},
      {"style 3 is still", 17, 3, MapCursorStillShape(), 2},
      {"style 4 is the first frame", 17, 4, MapCursorFrame(0), 36},
      {"counter 33 wraps to frame 0", 33, 0, MapCursorFrame(0), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSpriteLists();
    WritePlayFrameCounter(c.frame);
    DrawMapCursorSprite(96, 64, c.style);
    const SpriteLayerNode* node = gSpriteLayers.heads[4].next;
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->x, 64);
    EXPECT_EQ(node->y, 48);
    EXPECT_EQ(node->list, c.shape);
    EXPECT_EQ(node->tileBase, c.tileBase);
  }
}

TEST_F(MapCameraTest, StyleTwoTrailsHalfWayWhenDrawnOnConsecutiveFrames) {
  MakeMap(30, 20);
  struct Step {
    uint32_t frame;
    int x, y;
    int drawnX, drawnY;
  };
  // The place last drawn is remembered with its frame and outlives the reset of the sprite lists.
  // Each new place is half-way from there: (64 + 96) / 2 = 80, then (80 + 96) / 2 = 88 across and
  // (64 + 80) / 2 = 72 down. The jump from frame 102 to 110 breaks the chain, so the old place is
  // ignored.
  const Step steps[] = {
      {100, 64, 64, 64, 64},      // first draw: where asked
      {101, 96, 64, 80, 64},      // half-way from the last drawn place
      {102, 96, 80, 88, 72},      //
      {110, 160, 160, 160, 160},  // a gap of frames: where asked
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "frame " << s.frame);
    ResetSpriteLists();
    WritePlayFrameCounter(s.frame);
    DrawMapCursorSprite(s.x, s.y, 2);
    const SpriteLayerNode* node = gSpriteLayers.heads[4].next;
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->x, s.drawnX);
    EXPECT_EQ(node->y, s.drawnY);
    EXPECT_EQ(node->tileBase, 36);
  }
}

// The markers share the interface sheet with the pointing hand (a 16 x 16
// sprite at tile 0: tiles 0, 1, 32 and 33) and the cursor's corner (tile 2,
// and 36 for the trailing cursor): they show a picture of their own, the
// falling one the rising one turned upside down.
TEST_F(MapCameraTest, MarkersShowATileOfTheirOwnTheFallingOneUpsideDown) {
  constexpr uint16_t kTileBits = 0x3FF;
  constexpr uint16_t kVerticalFlip = 0x2000;  // in the sprite's second word
  for (int frame = 0; frame < kMapMarkerFrames; ++frame) {
    for (const int alternate : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "frame " << frame << " alternate " << alternate);
      // The list is a count followed by three attribute words for each sprite, so list[2] is
      // attribute 1 with the flip bit and list[3] is attribute 2 with the tile number in its low
      // ten bits.
      const uint16_t* list = MapMarkerFrame(alternate, frame);
      ASSERT_EQ(list[0], 1);
      const int tile = list[3] & kTileBits;
      for (const int taken : {0, 1, 32, 33, 2, 36}) EXPECT_NE(tile, taken);
      EXPECT_EQ((list[2] & kVerticalFlip) != 0, alternate == 1);
    }
  }
}

TEST_F(MapCameraTest, MarkersAndTheArrowUseTheirFramesAtScreenPositions) {
  // The three marker frames last 8 counts each: 24 is back at frame 0, and 47 / 8 = 5 gives frame
  // 2.
  for (const uint32_t counter : {0u, 8u, 16u, 24u, 47u}) {
    for (const int alternate : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "counter " << counter << " alternate " << alternate);
      ResetSpriteLists();
      WritePlayFrameCounter(counter);
      DrawMapMarkerSprite(50, 60, alternate);
      const SpriteLayerNode* node = gSpriteLayers.heads[4].next;
      ASSERT_NE(node, nullptr);
      EXPECT_EQ(node->x, 50);
      EXPECT_EQ(node->y, 60);
      EXPECT_EQ(node->list, MapMarkerFrame(alternate, static_cast<int>(counter / 8 % 3)));
      EXPECT_EQ(node->tileBase, 0);
    }
  }
  ResetSpriteLists();
  // The arrow runs at the cursor's pace of two counts a frame, so counter 20 gives frame 10.
  WritePlayFrameCounter(20);
  gMapScreenState.cameraX = 300;
  DrawBlinkingMapArrow(10, 20);
  const SpriteLayerNode* node = gSpriteLayers.heads[4].next;
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->x, 10) << "screen position, whatever the camera";
  EXPECT_EQ(node->list, MapCursorFrame(10));
  EXPECT_EQ(node->tileBase, 2);
}

// A screen that put face slot 0 over the start of sprite tiles (as the
// level-up window does) leaves the map: the reset of the map's interface
// graphics gives the faces their own places back, so a face the map opens
// later (the weapon list's) leaves the map's interface sprites whole.
class MapUiResetTest : public FaceTest {};

TEST_F(MapUiResetTest, AFaceOpenedAfterTheResetLeavesTheMapsSpriteTilesWhole) {
  constexpr FaceSlotPlace kSlotZeroAtTheStart[kFaceSlotCount] = {
      {0, 15}, {0x5000, 7}, {0x4000, 8}, {0x7000, 9}};
  constexpr uint32_t kMapSpriteTilesBytes = 0x1000;
  constexpr uint8_t kMapSpritePixels = 0x5A;
  const struct {
    const char* name;
    void (*reset)();
  } kResets[] = {{"style A", ResetMapUiGraphics}, {"style B", ResetMapUiGraphicsAlt}};
  for (const auto& row : kResets) {
    SCOPED_TRACE(row.name);
    // Done anew for each reset routine, because the one before has already put the default layout
    // back.
    SetFaceSlotLayout(kSlotZeroAtTheStart);
    row.reset();
    uint8_t* spriteTiles = ConsoleAddress<uint8_t>(kObjVramBase);
    // The fill comes after the reset, which may write sprite tiles of its own; bytes that differ
    // later are then the face's doing.
    std::memset(spriteTiles, kMapSpritePixels, kMapSpriteTilesBytes);
    StartFace(0, 2, 176, 8, 0);
    Frames(2);
    int overwritten = 0;
    for (uint32_t n = 0; n < kMapSpriteTilesBytes; ++n) overwritten += spriteTiles[n] != kMapSpritePixels;
    EXPECT_EQ(overwritten, 0);
    // Without this check a face that was never loaded would pass too, since it also leaves the
    // map's tiles whole.
    EXPECT_EQ(spriteTiles[kDefaultFaceSlotLayout[0].vramOffset], 2);  // the face's own place
    // Slot 0 is given up so that the second pass opens its face in a free slot.
    EndFaceSlot(0);
  }
}

}  // namespace
