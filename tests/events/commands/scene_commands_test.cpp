// Scene commands (songs, sounds, fades, tints, pictures, hiding the map),
// each run on an event process that is skipping, has its text skipped, or
// neither.
#include "events/commands/scene_commands.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/play_state.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/sound/music_control.h"
#include "engine/sound/music_player.h"
#include "engine/sound/records.h"
#include "engine/ui/common.h"
#include "rules/mapview/map_animations.h"
#include "rules/mapview/map_screen_state.h"
#include "tests/events/event_fixture.h"
#include "tests/harness/song_writer.h"

namespace {

// Checks both the result code and the visible effect of each scene command, since one does not
// imply the other. The fixture writes three one-note songs to the ROM, each on its own player, so
// a player's record shows whether its song was started. Start brings up the sound driver and the
// event, and Step hands over one command at a time. The skip table pairs a preparation, a script
// and a check that one parameterised test runs; the later tests follow tints frame by frame and
// count the map's animation locks.
constexpr int kFieldSong = 10;           // music, player 1
constexpr int kJingle = 30;              // music, player 0
constexpr int kSceneCommandsSound = 40;  // a sound effect, player 3
constexpr int kSoundPlayer = 3;
// The sleep that Start adds doubles as the end mark of a case's commands, so no case may contain a
// sleep of its own.
constexpr int kSleepOpcode = 0x0E;

// The event proc runs one command at a time, handed to the bank directly so
// that the result code is seen as the handler gave it.
class SceneCommandsTest : public EventTest {
 protected:
  void SetUp() override {
    EventTest::SetUp();
    SongWriter songs(Rom());
    songs.SetAllPlayers();
    const uint32_t wave = songs.AddWave(std::vector<int8_t>(500, 20), 13379, true);
    const VoiceRecord table[] = {SampleVoice(wave)};
    const uint32_t voices = songs.AddVoices(table);
    const struct {
      int id, player;
    } songTable[] = {{kFieldSong, 1}, {kJingle, 0}, {kSceneCommandsSound, kSoundPlayer}};
    for (const auto& entry : songTable) {
      // The long wait after the note keeps the song playing for as long as a test needs it.
      const TrackWriter track[] = {TrackWriter()
                                       .Command(song::kVoice, {0})
                                       .Command(song::kVolume, {100})
                                       .Note(0, 60, 100)
                                       .Wait(2000)
                                       .End()};
      headers_[entry.id] = songs.AddSong(track, voices);
      songs.SetSong(entry.id, headers_[entry.id], entry.player);
    }
  }

  // Places the commands and starts a system event on them, with the sound
  // driver set up on the installed ROM. A long sleep follows the commands,
  // so that frames run the children they start while the event waits.
  Proc* Start(const EventScript& commands, uint16_t flags = 0) {
    // Works on a copy, because the script passed in belongs to the shared case table.
    EventScript script = commands;
    script.Sleep(0, 1000).End();
    const uint8_t* at = Place(script);
    SoundInit();
    UseSevenSoundChannels();
    StartEvent(at, kEventKindSystem);
    Proc* proc = FindMainEventProc();
    EventOf(proc)->flags |= flags;
    return proc;
  }
  // Runs the command at pc through the bank and steps pc over it.
  static int Step(Proc* proc) {
    EventProc* event = EventOf(proc);
    const uint16_t word = ReadEventHalf(event->pc);
    const int result = DispatchEventCommand(proc, word);
    // The pc moves only after the call, since the handler reads its arguments from the command the
    // pc still points at.
    event->pc += 2 * EventCommandLength(word);
    return result;
  }
  bool Holds(int player, int song) { return MusicPlayerRecord(player)->song == headers_[song]; }

  // Indexed by song id, so its size has to stay above the highest id, 40; ids without a song keep
  // 0.
  uint32_t headers_[64] = {};
};

// --- What skipping passes over and what it still does ----------------------

struct SkipCase {
  const char* name;
  uint16_t flags;
  // Must follow Start, which initialises the sound driver and starts the event; songs or slots set
  // earlier would not be sure to last.
  std::function<void()> before;  // runs once the sound driver is up
  EventScript command;
  // The result of the last command only; the ones before it are preparation.
  int result;
  std::function<void(Proc*)> check;
};

constexpr uint16_t kSkip = kEventFlagSkipping;
constexpr uint16_t kTextSkip = kEventFlagTextSkipped;

void Nothing() {}

// A pushed song does not start at once; the process that will start it is the sign that it is
// pending.
bool DelayedSongWaits() { return ProcFindByScript(kDelayedSongStartScript) != nullptr; }

// googletest calls this while registering tests, before any fixture exists. Whatever touches the
// game's state therefore sits in a lambda that runs later, inside the test.
std::vector<SkipCase> SkipCases() {
  auto playField = [] { PlaySongNow(kFieldSong, nullptr); };
  // Leaves a pushed song pending on top of the field song, so that the suspend command has
  // something to cancel and something to return to.
  auto pushJingle = [] {
    PlaySongNow(kFieldSong, nullptr);
    PushMusicAndPlay(kJingle);
  };
  // The result does not say whether anything happened: a sound returns 0 both played and skipped,
  // and the skipped volume return gives 0 although it acts. The checks therefore look at players,
  // processes and flags.
  return {
      {"song change", 0, Nothing, EventScript().Op(0x12, 0, {kFieldSong}), 2,
       [](Proc*) { EXPECT_EQ(GetPlayingSongId(), kFieldSong); }},
      {"song change skipped", kSkip, Nothing, EventScript().Op(0x12, 0, {kFieldSong}), 0,
       [](Proc*) { EXPECT_EQ(GetPlayingSongId(), 0); }},
      {"song fade-in", 0, Nothing, EventScript().Op(0x13, 2, {kFieldSong}), 2,
       [](Proc*) {
         EXPECT_EQ(GetPlayingSongId(), kFieldSong);
         EXPECT_TRUE(IsMusicPlaying());
       }},
      {"song fade-in skipped", kSkip, Nothing, EventScript().Op(0x13, 2, {kFieldSong}), 0,
       [](Proc*) { EXPECT_FALSE(IsMusicPlaying()); }},
      {"music fade-out", 0, playField, EventScript().Op(0x13, 4, {0x7FFF}), 2,
       [](Proc*) {
         EXPECT_FALSE(IsMusicPlaying());
         // The field song is on player 1, and its fade interval is the command's variant, 4; when
         // skipping it is 1 instead, the quickest fade.
         EXPECT_EQ(MusicPlayerRecord(1)->fadeInterval, 4);
       }},
      {"music fade-out skipped is fast", kSkip, playField, EventScript().Op(0x13, 4, {0x7FFF}), 2,
       [](Proc*) {
         EXPECT_FALSE(IsMusicPlaying());
         EXPECT_EQ(MusicPlayerRecord(1)->fadeInterval, 1);
       }},
      {"music push", 0, playField, EventScript().Op(0x14, 0, {kJingle}), 2,
       [](Proc*) {
         // The field song has already stopped while the jingle still waits for its delayed start.
         EXPECT_FALSE(IsMusicPlaying());
         EXPECT_TRUE(DelayedSongWaits());
       }},
      {"music push skipped", kSkip, playField, EventScript().Op(0x14, 0, {kJingle}), 0,
       [](Proc*) { EXPECT_TRUE(IsMusicPlaying()); }},
      {"music push with text skipped", kTextSkip, playField, EventScript().Op(0x14, 0, {kJingle}), 0,
       [](Proc*) { EXPECT_TRUE(IsMusicPlaying()); }},
      {"music suspend", 0, pushJingle, EventScript().Op(0x14, 1, {4}), 2,
       [](Proc*) {
         EXPECT_EQ(GetPlayingSongId(), kFieldSong);
         EXPECT_TRUE(IsMusicPlaying());
         // The pending jingle must be gone, or it would start over the field song a little later.
         EXPECT_FALSE(DelayedSongWaits());
       }},
      {"music suspend skipped", kSkip, pushJingle, EventScript().Op(0x14, 1, {4}), 2,
       [](Proc*) {
         EXPECT_EQ(GetPlayingSongId(), kFieldSong);
         EXPECT_FALSE(DelayedSongWaits());
       }},
      {"volume dip", 0, playField, EventScript().Op(0x15, 0), 2,
       [](Proc*) { EXPECT_TRUE(IsMusicVolumeFadeRunning()); }},
      {"volume dip skipped", kSkip, playField, EventScript().Op(0x15, 0), 0,
       [](Proc*) { EXPECT_FALSE(IsMusicVolumeFadeRunning()); }},
      {"volume back", 0, playField, EventScript().Op(0x15, 1), 2,
       [](Proc*) {
         EXPECT_TRUE(IsMusicVolumeFadeRunning());
         // Tracks hold a quarter of the player volume, so the way back starts from 144 >> 2 = 36
         // and full volume is 256 >> 2 = 64.
         EXPECT_EQ(MusicPlayerTrackRecords(1)[0].volumeAdjust, 144 >> 2);
       }},
      {"volume back skipped is at once", kSkip,
       [] {
         PlaySongNow(kFieldSong, nullptr);
         // Lowers the volume first, so that the jump back to full can be seen.
         SetMusicPlayersVolume(144);
       },
       EventScript().Op(0x15, 1), 0,
       [](Proc*) {
         EXPECT_FALSE(IsMusicVolumeFadeRunning());
         EXPECT_EQ(MusicPlayerTrackRecords(1)[0].volumeAdjust, 256 >> 2);
       }},
      {"sound", 0, Nothing, EventScript().Op(0x16, 0, {kSceneCommandsSound}), 0,
       [](Proc*) { EXPECT_NE(MusicPlayerRecord(kSoundPlayer)->song, 0u); }},
      {"sound from slot 2", 0, [] { SetEventSlot(kEventSlotArgument, kSceneCommandsSound); },
       EventScript().Op(0x16, 0, {0x8000}), 0,
       [](Proc*) { EXPECT_NE(MusicPlayerRecord(kSoundPlayer)->song, 0u); }},
      {"sound skipped", kSkip, Nothing, EventScript().Op(0x16, 0, {kSceneCommandsSound}), 0,
       [](Proc*) { EXPECT_EQ(MusicPlayerRecord(kSoundPlayer)->song, 0u); }},
      {"sound with text skipped", kTextSkip, Nothing, EventScript().Op(0x16, 0, {kSceneCommandsSound}), 0,
       [](Proc*) { EXPECT_EQ(MusicPlayerRecord(kSoundPlayer)->song, 0u); }},
      {"sound with sound effects off", 0, [] { GameOptions() |= kOptionSoundEffectsOff; },
       EventScript().Op(0x16, 0, {kSceneCommandsSound}), 0,
       [](Proc*) { EXPECT_EQ(MusicPlayerRecord(kSoundPlayer)->song, 0u); }},
      {"fade to black", 0, Nothing, EventScript().Op(0x17, 1, {16}), 2,
       [](Proc* proc) {
         EXPECT_TRUE(IsScreenFadeRunning());
         // The flag is set as soon as the fade starts, while it is still running; a skipped fade
         // must not set it.
         EXPECT_TRUE(EventOf(proc)->flags & kEventFlagScreenFaded);
       }},
      {"fade skipped", kSkip, Nothing, EventScript().Op(0x17, 1, {16}), 0,
       [](Proc* proc) {
         EXPECT_FALSE(IsScreenFadeRunning());
         EXPECT_FALSE(EventOf(proc)->flags & kEventFlagScreenFaded);
       }},
      {"tint skipped completes on its first frame", kSkip, Nothing,
       EventScript().Op(0x18, 0).Op(0x18, 2, {0x0100, 64, 0, 0, 0}), 2,
       [](Proc*) {
         // At speed 64 the level would need four frames from 256 to 0. Skipping gets there on the
         // first frame, and the process ends on the second.
         ProcRunTree(gProcTreeRoots[3]);
         EXPECT_EQ(gPaletteTintLevels[0].red, 0);
         ProcRunTree(gProcTreeRoots[3]);
         EXPECT_EQ(ProcFindByScript(kEventTintScript), nullptr);
       }},
      {"hide map", 0, Nothing, EventScript().Op(0x23, 0), 2,
       [](Proc* proc) {
         EXPECT_TRUE(EventOf(proc)->flags & kEventFlagMapHidden);
         EXPECT_EQ(gMapScreenState.animationLockCount, 1);
       }},
      {"hide map skipped", kSkip, Nothing, EventScript().Op(0x23, 0), 2,
       [](Proc* proc) {
         EXPECT_TRUE(EventOf(proc)->flags & kEventFlagMapHidden);
         // Hiding still happens when skipped, because a later show command releases the lock taken
         // here.
         EXPECT_EQ(gMapScreenState.animationLockCount, 1);
       }},
      {"show map skipped", kSkip | kEventFlagMapHidden, [] { LockMapAnimations(); },
       EventScript().Op(0x24, 0), 2,
       [](Proc* proc) {
         EXPECT_FALSE(EventOf(proc)->flags & kEventFlagMapHidden);
         // The case starts with the flag set and takes one lock to match, so showing the map has
         // to bring the count back to 0.
         EXPECT_EQ(gMapScreenState.animationLockCount, 0);
       }},
  };
}

class SceneSkipTest : public SceneCommandsTest, public testing::WithParamInterface<SkipCase> {};

TEST_P(SceneSkipTest, EffectAndResult) {
  const SkipCase& c = GetParam();
  Proc* proc = Start(c.command, c.flags);
  // Runs before any Step, so the command finds the songs, slots and options it is meant to act on.
  c.before();
  // Commands before the last one prepare it.
  int result = Step(proc);
  while (EventOpcode(ReadEventHalf(EventOf(proc)->pc)) != kSleepOpcode) result = Step(proc);
  EXPECT_EQ(result, c.result);
  c.check(proc);
}

INSTANTIATE_TEST_SUITE_P(Commands, SceneSkipTest, testing::ValuesIn(SkipCases()),
                         [](const testing::TestParamInfo<SkipCase>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             // googletest accepts only letters, digits and underscores here, so
                             // "song fade-in" becomes "song_fade_in". Case names must still differ
                             // after this.
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

}  // namespace

namespace {

// --- Tints ------------------------------------------------------------------

TEST_F(SceneCommandsTest, TintsStepTowardTheirTargetAtTheirSpeed) {
  struct Case {
    const char* name;
    int speed;
    std::vector<int> reds;  // bank 1's red level after each frame of the tint
  };
  // Red falls from 256 to 0 by the speed. At 48 it passes 208, 160, 112, 64 and 16 and then stops
  // at 0 instead of going to -32; speed 0 goes straight there.
  const Case cases[] = {
      {"speed 64", 64, {192, 128, 64, 0}},
      {"speed 0 completes at once", 0, {0}},
      {"speed 48 stops at the target", 48, {208, 160, 112, 64, 16, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Placed before the first Step, so the white colour is there when variant 0 prepares the tint.
    gPaletteBuffer[16 + 1] = 0x7FFF;
    Proc* proc =
        Start(EventScript().Op(0x18, 0).Op(0x18, 2, {0x0101, static_cast<uint16_t>(c.speed), 0, 256, 512}));
    EXPECT_EQ(Step(proc), 2);
    EXPECT_EQ(Step(proc), 2);
    std::vector<int> reds;
    for (int frame = 0; frame < 16 && ProcFindByScript(kEventTintScript); ++frame) {
      const int before = gPaletteTintLevels[1].red;
      ProcRunTree(gProcTreeRoots[3]);
      // Frames that leave the level as it was are dropped, such as the last one, on which the
      // process only ends.
      if (gPaletteTintLevels[1].red != before) reds.push_back(gPaletteTintLevels[1].red);
    }
    EXPECT_EQ(reds, c.reds);
    EXPECT_EQ(gPaletteTintLevels[1].green, 256);
    EXPECT_EQ(gPaletteTintLevels[1].blue, 512);
    EXPECT_EQ(gPaletteTintLevels[0].red, 256) << "bank 0 is outside the range";
    // Levels run from 0 (none) over 256 (unchanged) to 512 (white). Red's bits 0 to 4 are cleared,
    // and blue is already full, so 0x7FFF becomes 0x7FE0.
    EXPECT_EQ(gPaletteBuffer[16 + 1], 0x7FE0) << "no red, green kept, blue white";
    EndAllEvents();
  }
}

TEST_F(SceneCommandsTest, ASecondTintStartsFromTheLevelsTheFirstLeft) {
  gPaletteBuffer[16 * 2] = 0x7FFF;
  Proc* proc = Start(
      EventScript().Op(0x18, 0).Op(0x18, 2, {0x0102, 0, 0, 0, 0}).Op(0x18, 2, {0x0102, 128, 256, 256, 256}));
  Step(proc);
  Step(proc);
  // A speed 0 tint reaches its target on the first frame, and its process is gone after the
  // second.
  ProcRunTree(gProcTreeRoots[3]);
  ProcRunTree(gProcTreeRoots[3]);
  ASSERT_EQ(ProcFindByScript(kEventTintScript), nullptr);
  EXPECT_EQ(Step(proc), 2);
  while (ProcFindByScript(kEventTintScript)) ProcRunTree(gProcTreeRoots[3]);
  // Had the levels been reset between the tints, this would be 256 and the second tint would have
  // nothing to do.
  EXPECT_EQ(gPaletteTintLevels[2].startRed, 0);
  EXPECT_EQ(gPaletteTintLevels[2].red, 256);
  // Black returns to white, so the tint must work from the colours kept at the start and not from
  // those on screen.
  EXPECT_EQ(gPaletteBuffer[16 * 2], 0x7FFF);
}

TEST_F(SceneCommandsTest, RestoringPalettesUndoesATintAndResetsTheLevels) {
  gPaletteBuffer[16 * 3 + 5] = 0x1234;
  Proc* proc = Start(EventScript().Op(0x18, 0).Op(0x18, 2, {0x0103, 0, 0, 0, 0}).Op(0x18, 1));
  Step(proc);
  Step(proc);
  while (ProcFindByScript(kEventTintScript)) ProcRunTree(gProcTreeRoots[3]);
  // Makes sure the tint really changed the colour, so that the restore below has something to
  // undo.
  EXPECT_EQ(gPaletteBuffer[16 * 3 + 5], 0);
  EXPECT_EQ(Step(proc), 2);
  EXPECT_EQ(gPaletteBuffer[16 * 3 + 5], 0x1234);
  EXPECT_EQ(gPaletteTintLevels[3].red, 256);
}

TEST(TintBanks, RangesAreClippedToTheBanks) {
  struct Case {
    uint16_t range;
    uint32_t mask;
  };
  // The high byte is the number of banks and the low byte the first one: 0x0205 covers banks 5 and
  // 6, mask 0x60. Ten banks from 30 keep only 30 and 31. A count of 0, or a first bank of 32 or
  // more, gives an empty mask.
  const Case cases[] = {
      {0x0000, 0},          {0x0005, 0},          {0x0300, 0x7}, {0x0205, 0x60},
      {0x2000, 0xFFFFFFFF}, {0x0A1E, 0xC0000000}, {0x0120, 0},   {0xFFFF, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.range);
    EXPECT_EQ(TintBankMask(c.range), c.mask);
  }
}

TEST_F(SceneCommandsTest, UnknownFadeAndPaletteVariantsAreMalformed) {
  // Both commands are refused with 6, and Step still moves past the first by its length, so the
  // second is read correctly.
  Proc* proc = Start(EventScript().Op(0x17, 4, {16}).Op(0x18, 3));
  EXPECT_EQ(Step(proc), 6);
  EXPECT_EQ(Step(proc), 6);
}

// --- Hiding the map ----------------------------------------------------------

TEST_F(SceneCommandsTest, HidingTheMapTwiceLocksOnce) {
  gMapScreenState.animationLockCount = 1;  // another lock held outside the event
  Proc* proc = Start(EventScript().Op(0x23, 0).Op(0x23, 0).Op(0x24, 0).Op(0x24, 0));
  // Starting from the other holder's 1, the first hide adds a lock and the second finds the map
  // already hidden. The first show takes that lock back, and the second must not release the one
  // held elsewhere.
  const int counts[] = {2, 2, 1, 1};
  for (int count : counts) {
    EXPECT_EQ(Step(proc), 2);
    EXPECT_EQ(gMapScreenState.animationLockCount, count);
  }
}

}  // namespace
