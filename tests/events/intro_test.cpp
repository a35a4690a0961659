// The chapter intro on a small synthetic chapter: its length on the plain,
// hurried and skipped paths, the skirmish path, when the chapter's music
// starts, and the tiny flag routines.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/sound/music_control.h"
#include "engine/ui/common.h"
#include "events/chapter_intro.h"
#include "events/event_flags.h"
#include "flow/world_map.h"
#include "rules/chapter_data.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_screen_state.h"
#include "tests/harness/map/map_fixture.h"
#include "tests/harness/world_map_nodes.h"

namespace {

// The flying pair's 16 segments last 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 6, 6,
// 6, 6 and 7 frames.
constexpr int kFlight = 74;
// Setup's 60 frames, the flight, the title card's frame, 70 sparkle steps,
// 24 frames of picture fade, the 160-frame hold, 124 frames to black, 31 of
// map fade, 30 of sleep and the last frame.
constexpr int kFullPath = 60 + kFlight + 1 + 70 + 24 + 160 + 124 + 31 + 30 + 1;
// Hurried: the picture fades in 8 frames and the hold takes one.
constexpr int kHurriedPath = kFullPath - 16 - 159;
// From the frame of the second press: 16 frames to black, 60 of sleep, 15
// of map fade-in (one for a skirmish), the last frame.
constexpr int kSkipTail = 16 + 60 + 15 + 1;
constexpr int kSkirmishSkipTail = 16 + 60 + 1 + 1;
// The map fade's sixth frame: its counter becomes 24.
constexpr int kMusicFrame = 60 + kFlight + 1 + 70 + 24 + 160 + 124 + 6;

class IntroTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    // Chapter 4 can be a story chapter or a skirmish; 36 is a special node's.
    AddChapterMap(kSpecialChapter, {});
    AddChapterMap(kChapter, {});
    LoadMap(kChapter);
    ProcSystemInit();
    InitKeyState(gKeyState);
    GameOptions() = kOptionSoundEffectsOff;
    Chapter()->introSong = 33;
    Chapter()->skipIntroFade = 0;
  }

  static ChapterInfo* Chapter() { return const_cast<ChapterInfo*>(GetChapterInfo(kChapter)); }
  static constexpr int kChapter = 4;
  static constexpr int kSpecialChapter = 36;

  struct Run {
    int frames = -1;       // to the end
    bool skipped = false;  // the skip path ran
    int musicFrame = -1;   // the first frame the chapter's song plays
    int mostLocks = 0;     // map-animation locks while it ran
  };

  // Runs the intro with one-frame presses of A at `presses`.
  static Run RunIntro(const std::vector<int>& presses) {
    Run run;
    EndMusicNow();
    StartChapterIntro(nullptr);
    const int songBefore = GetPlayingSongId();
    for (int frame = 1; frame <= 2000; ++frame) {
      uint16_t held = 0;
      for (int at : presses) held = at == frame ? kKeyA : held;
      FeedKeyState(gKeyState, held);
      ProcRunTree(gProcTreeRoots[3]);
      // Only the skip path turns every layer off while the intro runs.
      const bool running = ProcFindByScript(kChapterIntroScript) != nullptr;
      if (running && (gDisplayRegisterShadow.displayControl & 0x1F00) == 0) run.skipped = true;
      run.mostLocks = std::max<int>(run.mostLocks, gMapScreenState.animationLockCount);
      // A song change starts at once, or after a cross-fade while music plays.
      const bool requested = GetPlayingSongId() != songBefore || ProcFindByScript(kDelayedSongStartScript);
      if (run.musicFrame < 0 && requested) run.musicFrame = frame;
      if (!ProcFindByScript(kChapterIntroScript)) {
        run.frames = frame;
        return run;
      }
    }
    return run;
  }
};

// Presses against the skip label: the first press hurries the picture and
// the hold, a second one while the label is set jumps to the map; presses
// before the watcher starts or a second press after the label is cleared do
// nothing more.
TEST_F(IntroTest, SkipWatcher) {
  struct Case {
    const char* name;
    std::vector<int> presses;
    bool skirmish;
    int frames;
    bool skipped;
  };
  const Case cases[] = {
      {"no press", {}, false, kFullPath, false},
      {"a press before the watcher", {30}, false, kFullPath, false},
      {"one press hurries", {100}, false, kHurriedPath, false},
      {"two presses skip", {100, 110}, false, 110 + kSkipTail, true},
      {"first press on the watcher's first frame", {61, 63}, false, 63 + kSkipTail, true},
      {"a second press after the label is cleared", {100, kHurriedPath - 40}, false, kHurriedPath, false},
      {"a first press after the label is cleared", {kFullPath - 50, kFullPath - 40}, false, kFullPath, false},
      {"skirmish: the map shows at once", {}, true, kFullPath - 30, false},
      {"skirmish: the skip path", {100, 110}, true, 110 + kSkirmishSkipTail, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    ASSERT_TRUE(ArrangeChapterNodeKind(c.skirmish ? 2 : 0));
    const Run run = RunIntro(c.presses);
    EXPECT_EQ(run.frames, c.frames);
    EXPECT_EQ(run.skipped, c.skipped);
  }
}

// However the intro reaches the map, the map's colours end as they were
// loaded: the fade from black is taken to its end.
TEST_F(IntroTest, TheMapEndsAtItsLoadedColours) {
  struct Case {
    const char* name;
    std::vector<int> presses;
  };
  const Case cases[] = {{"the plain path", {}}, {"the skip path", {100, 110}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    ASSERT_TRUE(ArrangeChapterNodeKind(0));
    ASSERT_GT(RunIntro(c.presses).frames, 0);
    std::vector<uint16_t> shown(gPaletteBuffer + 6 * 16, gPaletteBuffer + 16 * 16);
    LoadChapterTileset(gPlayState.chapter);
    const std::vector<uint16_t> loaded(gPaletteBuffer + 6 * 16, gPaletteBuffer + 16 * 16);
    ASSERT_NE(std::count(loaded.begin(), loaded.end(), 0), static_cast<long>(loaded.size()))
        << "the chapter's colours are not all black";
    EXPECT_EQ(shown, loaded);
  }
}

// Whenever the presses take the intro to the map, the map stands on the
// layers the plain path leaves: display mode 0 with every layer a text layer
// of one screen, the windows' layer above the units' sprites, BG3 lowest,
// and no window. A skip taken before the banner leaves the title's rotating
// layer otherwise, and the map's ground unseen.
TEST_F(IntroTest, TheMapsLayersAreSetAlikeOnEveryPath) {
  constexpr int kTitleCard = 60 + kFlight + 1;
  struct Case {
    const char* name;
    std::vector<int> presses;
  };
  const Case cases[] = {
      {"the plain path", {}},
      {"a skip during the flight", {100, 110}},
      {"a skip during the title card", {kTitleCard + 2, kTitleCard + 60}},
      {"a skip as the picture fades in", {kTitleCard + 2, kTitleCard + 90}},
      {"a skip during the fade to black", {kTitleCard + 2, kTitleCard + 150}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    ASSERT_TRUE(ArrangeChapterNodeKind(0));
    ASSERT_GT(RunIntro(c.presses).frames, 0);
    const DisplayRegisterShadow& s = gDisplayRegisterShadow;
    EXPECT_EQ(s.displayControl & 7, 0) << "display mode";
    EXPECT_EQ(s.displayControl & 0x1F00, 0x1F00) << "layers shown";
    EXPECT_EQ(s.displayControl & 0xE000, 0) << "windows";
    EXPECT_EQ(s.bgControl[2] & kBgScreenSizeMask, 0) << "BG2 size";
    EXPECT_EQ(s.bgControl[1] & 3, 1) << "the windows' layer above the units";
    EXPECT_EQ(s.bgControl[3] & 3, 3) << "BG3 priority";
  }
}

// The chapter's byte 139 takes the skirmish path; the map graphics are
// reloaded at the end.
TEST_F(IntroTest, Byte139LikeASkirmish) {
  Chapter()->skipIntroFade = 1;
  EXPECT_TRUE(IntroSkipsMapFade());
  EXPECT_EQ(RunIntro({}).frames, kFullPath - 30);
  Chapter()->skipIntroFade = 0;
  gPlayState.chapter = kSpecialChapter;
  ASSERT_TRUE(ArrangeChapterNodeKind(kSpecialNode));
  EXPECT_FALSE(IntroSkipsMapFade());
}

// The chapter's music starts when the map fade's counter reaches 24, on the
// skip path as the fade begins, on the skirmish path at once; 0xFFFF keeps
// what plays.
TEST_F(IntroTest, ChapterMusic) {
  struct Case {
    const char* name;
    uint16_t song;
    bool skirmish;
    std::vector<int> presses;
    int musicFrame;
  };
  const Case cases[] = {
      {"counter 24", 33, false, {}, kMusicFrame},
      {"skirmish", 34, true, {}, kMusicFrame - 5},
      {"skip path", 35, false, {100, 110}, 110 + 16 + 60 + 1},
      {"0xFFFF keeps the music", 0xFFFF, false, {}, -1},
      {"0xFFFF on the skip path", 0xFFFF, false, {100, 110}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    Chapter()->introSong = c.song;
    ASSERT_TRUE(ArrangeChapterNodeKind(c.skirmish ? 2 : 0));
    const Run run = RunIntro(c.presses);
    EXPECT_GT(run.frames, 0);
    EXPECT_EQ(run.musicFrame, c.musicFrame);
  }
}

// The title card stands at (3, 9) on a field of entry 0x1280: 64 entries of
// palette 5 from tile 640. Thirty frames after the banner starts, the window
// opens from the screen's middle over 41 steps, sprites hidden outside it.
TEST_F(IntroTest, TitleCardAndWindowWipe) {
  StartChapterIntro(nullptr);
  struct Case {
    int frame;
    uint16_t windowH;
  };
  constexpr int kBannerStart = 60 + kFlight + 1 + 70 + 1;
  const Case cases[] = {
      {kBannerStart + 30, 120 << 8 | 120},
      {kBannerStart + 50, 15 << 8 | 225},
      {kBannerStart + 70, 0 << 8 | 240},
  };
  int frame = 0;
  auto runTo = [&frame](int target) {
    for (; frame < target; ++frame) {
      FeedKeyState(gKeyState, 0);
      ProcRunTree(gProcTreeRoots[3]);
    }
  };
  runTo(60 + kFlight + 1);
  const uint16_t* bg0 = BgMapBuffer(0);
  EXPECT_EQ(bg0[0], 0x1280);
  EXPECT_EQ(bg0[32 * 9 + 2], 0x1280);
  EXPECT_EQ(bg0[32 * 9 + 3], 0x5000 | 640);
  EXPECT_EQ(bg0[32 * 9 + 3 + 63], 0x5000 | 703);
  EXPECT_EQ(bg0[32 * 9 + 3 + 64], 0x1280);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    runTo(c.frame);
    EXPECT_EQ(gDisplayRegisterShadow.windowH[0], c.windowH);
    EXPECT_EQ(gDisplayRegisterShadow.windowV[0], 160);
    EXPECT_EQ(gDisplayRegisterShadow.windowOut & 0x3F, 0x0F);
    EXPECT_TRUE(gDisplayRegisterShadow.displayControl & 0x2000);
  }
}

// The map animations are locked through the title and unlocked for the map.
TEST_F(IntroTest, MapAnimationLock) {
  for (const std::vector<int>& presses : {std::vector<int>{}, std::vector<int>{100, 110}}) {
    SCOPED_TRACE(presses.size());
    ProcSystemInit();
    gMapScreenState.animationLockCount = 0;
    const Run run = RunIntro(presses);
    EXPECT_EQ(run.mostLocks, 1);
    EXPECT_EQ(gMapScreenState.animationLockCount, 0);
  }
}

TEST_F(IntroTest, Flag132Routines) {
  LowerEventFlag(132);
  RaiseFlag132(nullptr);
  EXPECT_TRUE(EventFlagIsSet(132));
  LowerFlag132(nullptr);
  EXPECT_FALSE(EventFlagIsSet(132));
  EmptyScriptStep(nullptr);
}

}  // namespace
