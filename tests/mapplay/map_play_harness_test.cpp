// The map-play harness on a small fixture process: key scripts reach the key
// state frame by frame, and the recorder logs songs, suspend saves, phases,
// the watched process's label and routine, and unit tiles.
#include <gtest/gtest.h>

#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/sound/music_player.h"
#include "engine/ui/common.h"
#include "port/core/io_registers.h"
#include "rules/action_data.h"
#include "rules/save/suspend_save.h"
#include "rules/unit_table.h"
#include "tests/harness/map_play_keys.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/save/save_game_fixture.h"

namespace {

// Drives a small scripted process with injected keys and compares what the recorder logged with an
// exact text. The fixture builds silent songs, resets the engine state and sets up the recorder's
// watches; each test then spawns the process it needs and plays a key script. Two tests use a
// second process that only stores the new presses of each frame, which shows how held and ignored
// keys reach the game. Frame numbers in the expected log depend on the script's yields and on the
// idle frames between taps.
constexpr int kSelectSound = 106;
constexpr int kBackSound = 107;
constexpr int kPhaseSong = 20;
constexpr int kMapPlayHarnessSuspendEntry = 3;

// The point has to be set before the save, since the log tells saves apart by it.
void SaveWithPoint(int point) {
  gActionData.suspendPoint = static_cast<uint8_t>(point);
  SaveSuspendedGame(kMapPlayHarnessSuspendEntry);
}

// A phase process in miniature: label 0 writes a point-0 save; at label 9
// the cursor routine waits for A; at label 1 the destination routine walks
// unit 1 right with each Right press and goes back to label 0 on B. Start
// begins a new phase with two saves in one frame.
void SaveIdle(Proc*) { SaveWithPoint(0); }

// A stops the routine, so the script moves on to label 1. Start leaves it running, so the process
// stays at label 9 after the phase change. With both pressed in one frame, A wins.
void FakeIdle(Proc* proc) {
  if (gKeyState->newPresses & kKeyA) {
    PlayInterfaceSound(kSelectSound);
    ProcStopRoutine(proc);
  } else if (gKeyState->newPresses & kKeyStart) {
    gPlayState.phase = 0x80;
    StartSong(kPhaseSong);
    // Two different points in one frame show that the recorder keeps both saves, in order, and not
    // just the last one.
    SaveWithPoint(9);
    SaveWithPoint(0);
  }
}

void FakeDestination(Proc* proc) {
  if (gKeyState->newPresses & kKeyRight) ++UnitBySlot(1)->x;
  if (gKeyState->newPresses & kKeyB) {
    PlayInterfaceSound(kBackSound);
    ProcStopRoutine(proc);
  }
}

// The script waits at each routine until that routine stops itself. Leaving the cursor routine
// falls through to label 1, and leaving the destination routine loops to label 0, which saves
// again before the cursor routine returns.
const ProcCommand kFakePhaseScript[] = {
    ProcCmdName("FAKEPHASE"),
    ProcCmdYield(),
    ProcCmdLabel(0),
    ProcCmdCall(SaveIdle),
    ProcCmdYield(),
    ProcCmdLabel(9),
    ProcCmdSetRoutine(FakeIdle),
    ProcCmdLabel(1),
    ProcCmdSetRoutine(FakeDestination),
    ProcCmdGoto(0),
    ProcCmdEnd(),
};

// Every frame's new presses, as the game saw them.
uint16_t gPressLog[16];
// Each test that reads the log sets this to zero first; presses after the sixteenth frame are
// dropped.
int gPressFrames;
void LogPresses(Proc*) {
  if (gPressFrames < 16) gPressLog[gPressFrames++] = gKeyState->newPresses;
}
const ProcCommand kPressLogScript[] = {
    ProcCmdName("PRESSLOG"),
    ProcCmdSetRoutine(LogPresses),
    ProcCmdEnd(),
};

class MapPlayHarnessTest : public SaveGameTest {
 protected:
  // The songs go into the ROM before it is installed, and the recorder gets its watches before it
  // starts. Unit 1 begins at x = 2, so the first Right press logs 3,0.
  void SetUp() override {
    SaveGameTest::SetUp();
    AddSilentSongs(rom_.Builder(), {kSelectSound, kBackSound, kPhaseSong});
    rom_.Install();
    SoundInit();
    ProcSystemInit();
    InitKeyState(gKeyState);
    GameOptions() = 0;
    logicLock = 0;
    gPlayState.phase = 0;
    gPlayState.turn = 1;
    PlainUnit(1)->x = 2;
    recorder_.WatchPhaseScript(kFakePhaseScript);
    recorder_.NameRoutine(FakeIdle, "idle");
    recorder_.NameRoutine(FakeDestination, "destination");
    recorder_.WatchSongs({kSelectSound, kBackSound, kPhaseSong});
    recorder_.WatchUnits({1});
    recorder_.Start();
  }

  // Hands the recorder's Poll to the player as its frame callback; tests that read only gPressLog
  // call PlayKeyScript directly.
  void Play(const KeyScript& script) {
    PlayKeyScript(script, [this](int) { recorder_.Poll(); });
  }

  MapPlayRecorder recorder_;
};

TEST_F(MapPlayHarnessTest, ScriptRowsExpandFrameByFrame) {
  // Nine frames: two of A, one empty, one of B with two idle after it, and three of Right.
  const KeyScript script = KeyScript{{2, kKeyA}, {1, 0}}.Tap(kKeyB, 2).Hold(3, kKeyRight);
  EXPECT_EQ(script.Frames(), 9);
  const uint16_t expected[] = {kKeyA, kKeyA, 0, kKeyB, 0, 0, kKeyRight, kKeyRight, kKeyRight, 0};
  // Frame 9 lies past the end of the script and reads as no keys.
  for (int frame = 0; frame < 10; ++frame) {
    SCOPED_TRACE(frame);
    EXPECT_EQ(script.KeysAt(frame), expected[frame]);
  }

  gPressFrames = 0;
  ProcSpawn(kPressLogScript, 1);
  PlayKeyScript(script);
  // A key counts as a new press only in the first frame it is down: A held for two frames gives
  // one press, Right held for three gives one.
  const uint16_t presses[] = {kKeyA, 0, 0, kKeyB, 0, 0, kKeyRight, 0, 0};
  ASSERT_EQ(gPressFrames, 9);
  for (int frame = 0; frame < 9; ++frame) {
    SCOPED_TRACE(frame);
    EXPECT_EQ(gPressLog[frame], presses[frame]);
  }
}

TEST_F(MapPlayHarnessTest, CursorPathsGoAcrossThenDownOrUp) {
  struct Case {
    const char* name;
    int fromX, fromY, toX, toY;
    std::vector<uint16_t> taps;
  };
  const Case cases[] = {
      {"same tile", 3, 3, 3, 3, {}},
      {"left and down", 2, 3, 0, 4, {kKeyLeft, kKeyLeft, kKeyDown}},
      {"right and up", 1, 5, 2, 3, {kKeyRight, kKeyUp, kKeyUp}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const KeyScript path = CursorPath(c.fromX, c.fromY, c.toX, c.toY, 3);
    // Each tap takes one pressed frame and three idle ones, so the path from 2,3 to 0,4 with its
    // three taps takes 12 frames.
    ASSERT_EQ(path.Frames(), 4 * static_cast<int>(c.taps.size()));
    for (size_t i = 0; i < c.taps.size(); ++i) {
      EXPECT_EQ(path.KeysAt(static_cast<int>(4 * i)), c.taps[i]);
      EXPECT_EQ(path.KeysAt(static_cast<int>(4 * i + 1)), 0);
    }
  }
}

TEST_F(MapPlayHarnessTest, IgnoredKeysStayUnpressedAsFromTheRegister) {
  gPressFrames = 0;
  ProcSpawn(kPressLogScript, 1);
  SetIgnoredKeys(kKeyA);
  // The first tap falls in frame 0 and the second in frame 2, after one idle frame.
  PlayKeyScript(KeyScript{}.Tap(kKeyA | kKeyB).Tap(kKeyA | kKeyB | kKeySelect | kKeyStart));
  // Put back at once so that the ignored key does not carry over into other tests.
  SetIgnoredKeys(0);
  EXPECT_EQ(gPressLog[0], kKeyB);
  // A is still ignored here, yet the four keys together come through whole.
  EXPECT_EQ(gPressLog[2], kKeyA | kKeyB | kKeySelect | kKeyStart);
}

TEST_F(MapPlayHarnessTest, LogsSoundsSavesLabelsRoutinesAndTiles) {
  ProcSpawn(kFakePhaseScript, 2);
  // After B the script needs frame 11 to save and frame 12 to set the cursor routine again; the
  // two idle frames let Start arrive in frame 13, when that routine is running.
  Play(KeyScript{}.Idle(3).Tap(kKeyA).Tap(kKeyRight).Tap(kKeyRight).Tap(kKeyB, 2).Tap(kKeyStart));
  EXPECT_EQ(recorder_.Text(true),
            // Spawning runs the script up to its first yield; a routine that
            // clears itself lets the script go on only in the next frame.
            "1: suspend 0 (phase 0x00 turn 1)\n"
            "1: player phase label 9 none\n"
            "2: player phase label 9 idle\n"
            "4: sound 106\n"
            "4: player phase label 1 none\n"
            "5: player phase label 1 destination\n"
            "6: unit 1 at 3,0\n"
            "8: unit 1 at 4,0\n"
            "10: sound 107\n"
            "10: player phase label 1 none\n"
            "11: suspend 0 (phase 0x00 turn 1)\n"
            "11: player phase label 9 none\n"
            "12: player phase label 9 idle\n"
            "13: phase 0x80 turn 1\n"
            "13: sound 20\n"
            "13: suspend 9 (phase 0x80 turn 1)\n"
            "13: suspend 0 (phase 0x80 turn 1)\n");
  EXPECT_EQ(recorder_.Values(MapPlayEvent::kSound), (std::vector<int>{kSelectSound, kBackSound, kPhaseSong}));
  // One save from spawning, one from the return to label 0 after B, and the pair made by Start.
  EXPECT_EQ(recorder_.Values(MapPlayEvent::kSuspend), (std::vector<int>{0, 0, 9, 0}));
  EXPECT_EQ(recorder_.PhaseLabel(), 9);
  EXPECT_EQ(recorder_.PhaseRoutineName(), "idle");

  ProcTerminate(ProcFindByScript(kFakePhaseScript));
  recorder_.Clear();
  recorder_.Note("after the end");
  // The process is gone by now, so this poll logs its end; Clear has already dropped the earlier
  // lines.
  recorder_.Poll();
  EXPECT_EQ(recorder_.Text(), "> after the end\nplayer phase ended\n");
}

TEST_F(MapPlayHarnessTest, SoundsAreLoggedOnlyWhenPlayed) {
  GameOptions() = 1u << 9;  // sound effects off
  ProcSpawn(kFakePhaseScript, 2);
  // The same opening keys give "4: sound 106" in the test above, so an empty list here comes from
  // the option alone.
  Play(KeyScript{}.Idle(3).Tap(kKeyA));
  EXPECT_TRUE(recorder_.Values(MapPlayEvent::kSound).empty());
}

TEST_F(MapPlayHarnessTest, RunFramesUntilStopsOnTheConditionOrTheLimit) {
  ProcSpawn(kFakePhaseScript, 2);
  // The result is the number of frames run: the cursor routine is set in the second frame.
  EXPECT_EQ(RunFramesUntil([this] { return recorder_.PhaseRoutineName() == "idle"; }, 10), 2);
  // Without an A press the process stays at label 9, so the limit of five frames runs out and
  // gives -1.
  EXPECT_EQ(RunFramesUntil([this] { return recorder_.PhaseLabel() == 1; }, 5), -1);
}

}  // namespace
