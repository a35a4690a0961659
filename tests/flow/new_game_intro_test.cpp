// The new-game intro on a small synthetic ROM: the seven pages of each
// language in order and where they land, the length of the whole intro from
// the pages' hold times, Start in any hold or fade, the crest behind the
// third page, the music, and a ROM without the intro's data.
#include "flow/new_game_intro.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "engine/core/key_state.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/scanline_effects.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/sound/music_control.h"
#include "engine/sound/music_player.h"
#include "engine/text/font.h"
#include "flow/crest_spin.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/main_road_rom.h"
#include "tests/harness/rom_builder.h"
#include "tests/harness/song_writer.h"

namespace {

using Holds = main_road::IntroHolds;

constexpr int kIntroSong = 3;
constexpr uint16_t kWhite = 0x7FFF;
constexpr uint16_t kPageBase = 0x3080;
constexpr uint16_t kCrestPageBase = 0x3280;
constexpr uint16_t kShadowBase = 0xE080;
constexpr uint32_t kPageTiles = kVramBase + 0x1000;
constexpr uint32_t kCrestPageTiles = kVramBase + 0x5000;
// The crest's 2 x 2 byte map {1, 2} over {3, 4} is stored bottom row first.
constexpr uint16_t kCrestFirstBytes = 3 | 4 << 8;

// The tile block entry (and tile byte) that marks page p of language l.
uint16_t Marker(int language, int page) { return static_cast<uint16_t>(0x10 * language + page + 1); }

// One stretch of the intro's timeline: its name, its frames and whether
// Start ends it.
struct Segment {
  std::string name;
  int frames;
  bool skippable;
};

// The intro up to its closing fade, frame by frame. Fades of pages and of
// the shade take 80 frames (the shade's own fade-in 46, the fade of every
// colour 60); holds between them are fixed or the pages' own, at least one
// frame each.
std::vector<Segment> Timeline(const Holds& holds) {
  auto hold = [&](int page) { return std::max(holds[page], 1); };
  return {
      {"set-up and the screen's fade-in", 1 + 64, false},
      {"first hold", 60, true},
      {"page 0 fade-in", 80, true},
      {"page 0 hold", hold(0), true},
      {"page 0 fade-out", 80, true},
      {"hold after page 0", 80, true},
      {"page 1 fade-in", 80, true},
      {"page 1 hold", hold(1), true},
      {"page 1 fade-out", 80, true},
      {"crest and shade hold", 22, true},
      {"shade fade-in", 46, true},
      {"page 2 hold", hold(2), true},
      {"hold after the layout change", 120, true},
      {"page 2 cross-fade out", 80, true},
      {"hold after page 2", 80, true},
      {"page 3 cross-fade in", 80, true},
      {"page 3 hold", hold(3), true},
      {"page 3 cross-fade out", 80, true},
      {"hold after page 3", 80, true},
      {"page 4 cross-fade in", 80, true},
      {"page 4 hold", hold(4), true},
      {"page 4 cross-fade out", 80, true},
      {"hold after page 4", 80, true},
      {"page 5 cross-fade in", 80, true},
      {"page 5 hold", hold(5), true},
      {"fade-out of every colour", 60, true},
      {"hold before page 6", 60, true},
      {"page 6 fade-in", 80, true},
      {"page 6 hold", hold(6), true},
      {"page 6 fade-out", 80, true},
      {"last hold", 90, true},
  };
}

int TimelineFrames(const Holds& holds) {
  int frames = 0;
  for (const Segment& segment : Timeline(holds)) frames += segment.frames;
  return frames;
}

// Frames a screen fade started alone runs until it is no longer running.
int ScreenFadeFrames(void (*start)()) {
  start();
  int frames = 0;
  while (IsScreenFadeRunning() && frames < 1000) {
    ProcRunTree(gProcTreeRoots[3]);
    ++frames;
  }
  return frames;
}

// The close after the last hold or a skip: the frame the fade to black
// starts in, the fade's own frames, the frame its wait sees it gone, the
// sleep, the scroll reset's frame of sleep and the frame the script ends in.
int ClosingFrames(int fadeFrames, int sleep) { return 1 + fadeFrames + 1 + sleep + 1 + 1; }

const ProcCommand kNewGameIntroControllerScript[] = {ProcCmdHalt(), ProcCmdEnd()};

class NewGameIntroTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    ProcSystemInit();
    InitKeyState(gKeyState);
  }

  // Every language's seven pages with their hold times, the page, crest and
  // shade pictures and colours, and the intro's song.
  void BuildRom(const std::array<Holds, kLanguageCount>& holds) {
    main_road::PutNewGameIntroPictures(rom_, holds);
    InstallWithSong();
  }

  // The intro's song, silent, on the first music player.
  void InstallWithSong() {
    SongWriter songs(rom_);
    songs.SetAllPlayers();
    const TrackWriter track = TrackWriter().End();
    songs.SetSong(kIntroSong, songs.AddSong({&track, 1}, 0), 0);
    rom_.Install();
    SoundInit();
  }

  void BuildRom(const Holds& holds) {
    std::array<Holds, kLanguageCount> all;
    all.fill(holds);
    BuildRom(all);
  }

  struct Page {
    int language, page;
    uint16_t base;
    uint8_t tileByte;  // the first byte of the page's tiles when it appeared
    bool operator==(const Page&) const = default;
  };

  struct Run {
    int frames = -1;                  // until the intro has ended
    std::vector<Page> bg0;            // pages as they appeared on background 0
    std::vector<Page> bg1;            // and as drop shadows on background 1
    int crestFrame = -1;              // the first frame with the crest's map
    std::vector<AffineShadow> crest;  // background 2's rotation from that frame on
    std::vector<bool> crestShown;     // background 2 on, from that frame on
    bool controllerHeld = false;
  };

  // A page in a map entry, or none for blank and shade entries.
  static bool DecodePage(uint16_t entry, Page* page) {
    for (uint16_t base : {kCrestPageBase, kPageBase, kShadowBase}) {
      const int marker = static_cast<uint16_t>(entry - base);
      if (marker < 1 || marker > 0x4F || (marker & 0xF) > kNewGameIntroPages) continue;
      page->language = (marker - 1) / 0x10;
      page->page = (marker - 1) % 0x10;
      page->base = base;
      const uint32_t tiles = base == kCrestPageBase ? kCrestPageTiles : kPageTiles;
      page->tileByte = *ConsoleAddress<uint8_t>(tiles);
      return true;
    }
    return false;
  }

  static void Note(uint16_t entry, std::vector<Page>* pages) {
    Page page;
    if (!DecodePage(entry, &page)) return;
    if (pages->empty() || !(pages->back().page == page.page && pages->back().base == page.base))
      pages->push_back(page);
  }

  // Runs the intro under a controller with Start pressed on `startAt`
  // (0: never); frames count from the start.
  Run RunIntro(int startAt = 0) {
    Run run;
    Proc* controller = ProcSpawn(kNewGameIntroControllerScript, 3);
    StartNewGameIntro(controller);
    run.controllerHeld = controller->holdCount == 1;
    for (int frame = 1; frame <= 40000; ++frame) {
      FeedKeyState(gKeyState, frame == startAt ? kKeyStart : 0);
      ProcRunTree(gProcTreeRoots[3]);
      ProcRunTree(gProcTreeRoots[4]);
      Note(BgMapBuffer(0)[0], &run.bg0);
      Note(BgMapBuffer(1)[0], &run.bg1);
      if (run.crestFrame < 0 && BgMapBuffer(2)[0] == kCrestFirstBytes) run.crestFrame = frame;
      if (run.crestFrame > 0 && static_cast<int>(run.crest.size()) < kCrestSpinFrames)
        run.crest.push_back(gDisplayRegisterShadow.bg2Affine);
      if (run.crestFrame > 0 && static_cast<int>(run.crestShown.size()) <= kCrestSpinFrames)
        run.crestShown.push_back(gDisplayRegisterShadow.displayControl & kDisplayBg2);
      if (!ProcFindByScript(kNewGameIntroScript)) {
        run.frames = frame;
        EXPECT_EQ(controller->holdCount, 0);
        return run;
      }
    }
    return run;
  }

  RomBuilder rom_;
};

// Each language shows its own seven pages in order: pages 0, 1 and 6 with
// their tiles at 0x06001000, page 2 at 0x06005000 under the crest, pages 3
// to 5 with a drop shadow of the same tiles on background 1.
TEST_F(NewGameIntroTest, SevenPagesOfTheLanguage) {
  Holds ones;
  ones.fill(1);
  BuildRom(ones);
  for (int language = 0; language < kLanguageCount; ++language) {
    SCOPED_TRACE(language);
    ProcSystemInit();
    SetLanguage(language);
    const Run run = RunIntro();
    std::vector<Page> shown, shadows;
    for (int page = 0; page < kNewGameIntroPages; ++page) {
      const uint16_t base = page == 2 ? kCrestPageBase : kPageBase;
      shown.push_back({language, page, base, static_cast<uint8_t>(Marker(language, page))});
      if (page >= 3 && page <= 5) shadows.push_back({language, page, kShadowBase, shown.back().tileByte});
    }
    EXPECT_EQ(run.bg0, shown);
    EXPECT_EQ(run.bg1, shadows);
    EXPECT_TRUE(run.controllerHeld);
  }
}

// The whole intro lasts the fixed stretches plus every page's hold, where a
// hold of 0 or less lasts one frame; the holds come from the language's own
// list.
TEST_F(NewGameIntroTest, LengthFromTheHolds) {
  SetLanguage(0);
  const int closing = ScreenFadeFrames(StartSlowFadeToBlack);
  struct Case {
    const char* name;
    int language;
    Holds holds;
  };
  const Case cases[] = {
      {"one frame each", 0, {1, 1, 1, 1, 1, 1, 1}},
      {"varied holds", 2, {10, 20, 30, 40, 50, 60, 70}},
      {"zero and negative holds last a frame", 4, {0, -5, 0, -32768, 1, 0, -1}},
      {"long holds", 1, {300, 250, 32767, 180, 120, 90, 400}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    std::array<Holds, kLanguageCount> holds;
    holds.fill(Holds{500, 500, 500, 500, 500, 500, 500});
    holds[c.language] = c.holds;
    rom_ = RomBuilder();
    BuildRom(holds);
    SetLanguage(c.language);
    EXPECT_EQ(RunIntro().frames, TimelineFrames(c.holds) + ClosingFrames(closing, 30));
  }
}

// Start in any hold or fade fades the music out at speed 1 and ends the
// intro through the quick fade to black; during the screen's first fade-in
// it does nothing.
TEST_F(NewGameIntroTest, StartSkipsFromEveryHoldAndFade) {
  const Holds holds = {5, 6, 7, 8, 9, 10, 11};
  BuildRom(holds);
  SetLanguage(0);
  const int quick = ScreenFadeFrames(StartFastFadeToBlack);
  ProcSystemInit();
  const int full = RunIntro().frames;
  int first = 1;
  for (const Segment& segment : Timeline(holds)) {
    for (int at : {first, first + segment.frames - 1}) {
      SCOPED_TRACE(segment.name + " at frame " + std::to_string(at));
      ProcSystemInit();
      const Run run = RunIntro(at);
      if (!segment.skippable) {
        EXPECT_EQ(run.frames, full);
        continue;
      }
      // The press's frame jumps to the quick fade.
      EXPECT_EQ(run.frames, at + ClosingFrames(quick, 10));
      EXPECT_EQ(GetMusicPlayer(0)->fadeInterval, 1);
      EXPECT_FALSE(IsMusicPlaying());
      EXPECT_EQ(ProcCountByScript(nullptr), 1) << "only the controller is left";
    }
    first += segment.frames;
  }
}

// The intro's song plays from its set-up; the end fades it out at speed 4.
TEST_F(NewGameIntroTest, MusicOfTheIntro) {
  Holds ones;
  ones.fill(1);
  BuildRom(ones);
  Proc* controller = ProcSpawn(kNewGameIntroControllerScript, 3);
  StartNewGameIntro(controller);
  ProcRunTree(gProcTreeRoots[3]);
  EXPECT_EQ(GetPlayingSongId(), kIntroSong);
  EXPECT_TRUE(IsMusicPlaying());
  ProcSystemInit();
  RunIntro();
  EXPECT_EQ(GetMusicPlayer(0)->fadeInterval, 4);
  EXPECT_FALSE(IsMusicPlaying());
}

// Without a controller the intro runs on its own and ends as it would
// under one.
TEST_F(NewGameIntroTest, WithoutAController) {
  Holds ones;
  ones.fill(1);
  BuildRom(ones);
  const int underController = RunIntro().frames;
  ProcSystemInit();
  StartNewGameIntro(nullptr);
  int frames = 0;
  while (ProcFindByScript(kNewGameIntroScript) && frames < 5000) {
    FeedKeyState(gKeyState, 0);
    ProcRunTree(gProcTreeRoots[3]);
    ProcRunTree(gProcTreeRoots[4]);
    ++frames;
  }
  EXPECT_EQ(frames, underController);
}

// A page fades in over 80 frames from black to its colours, each channel
// scaled by t / 80, the last frame showing the colours exactly.
TEST_F(NewGameIntroTest, PageColoursFadeIn) {
  Holds ones;
  ones.fill(1);
  BuildRom(ones);
  Proc* controller = ProcSpawn(kNewGameIntroControllerScript, 3);
  StartNewGameIntro(controller);
  // The first page's fade-in starts after the set-up, the screen's fade-in
  // and the first hold.
  const int fadeStart = 1 + 64 + 60 + 1;
  std::vector<uint16_t> white;
  for (int frame = 1; frame < fadeStart + 80; ++frame) {
    FeedKeyState(gKeyState, 0);
    ProcRunTree(gProcTreeRoots[3]);
    ProcRunTree(gProcTreeRoots[4]);
    if (frame >= fadeStart) white.push_back(gPaletteBuffer[3 * kColorsPerPalette + 1]);
  }
  ASSERT_EQ(white.size(), 80u);
  EXPECT_EQ(white[0], 0);
  EXPECT_EQ(white[40], 15 | 15 << 5 | 15 << 10);  // 31 x 2048 / 4096
  EXPECT_EQ(white[79], kWhite);
}

// The crest turns behind the third page as its spin gives it, then leaves
// background 2 hidden.
TEST_F(NewGameIntroTest, CrestSpinsBehindTheThirdPage) {
  Holds ones;
  ones.fill(1);
  BuildRom(ones);
  const Run run = RunIntro();
  // The crest starts as page 1's fade-out ends.
  int crestStart = 1;
  for (const Segment& segment : Timeline(ones)) {
    if (segment.name == "crest and shade hold") break;
    crestStart += segment.frames;
  }
  EXPECT_EQ(run.crestFrame, crestStart);
  ASSERT_EQ(static_cast<int>(run.crest.size()), kCrestSpinFrames);
  for (int t = 0; t < kCrestSpinFrames; ++t) {
    ApplyCrestSpinFrame(t);
    const AffineShadow& want = gDisplayRegisterShadow.bg2Affine;
    const AffineShadow& got = run.crest[t];
    EXPECT_TRUE(want.pa == got.pa && want.pb == got.pb && want.pc == got.pc && want.pd == got.pd &&
                want.x == got.x && want.y == got.y)
        << "frame " << t;
  }
  ASSERT_EQ(static_cast<int>(run.crestShown.size()), kCrestSpinFrames + 1);
  EXPECT_TRUE(run.crestShown[0]);
  EXPECT_TRUE(run.crestShown[kCrestSpinFrames - 1]);
  EXPECT_FALSE(run.crestShown[kCrestSpinFrames]) << "hidden once the spin is over";
}

// Without any of the intro's data in the ROM (its song aside) the intro
// still runs, every hold a frame long, and says so once.
TEST_F(NewGameIntroTest, NoDataInTheRom) {
  InstallWithSong();
  StderrCapture log;
  Holds none = {0, 0, 0, 0, 0, 0, 0};
  const int closing = ScreenFadeFrames(StartSlowFadeToBlack);
  ProcSystemInit();
  EXPECT_EQ(RunIntro().frames, TimelineFrames(none) + ClosingFrames(closing, 30));
  const std::string text = log.Take();
  EXPECT_NE(text.find("new-game intro"), std::string::npos);
  EXPECT_EQ(text.find("new-game intro"), text.rfind("new-game intro")) << text;
}

}  // namespace
