// The road's extras in a real window: the program on the synthetic road's
// ROM, driven by key presses sent to its window and read back from the
// window's pixels. Left alone, the title plays the class reel, whose
// statistics stand clear of the class's name, and nothing stands where the
// ROM's missing name font would. From the title's file menu
// the extras offer the sound
// room, the support viewer and the link arena. The sound room says its
// title, names the song under the cursor and reads its numbers, grey ones
// too, against its backdrop. The support viewer says its title, lists the
// road's pair with their classes' figures and shows the pair with its hand.
// In the link arena the team terminal builds a team from the saved game
// (Pick Units, a name typed on the keyboard), its list blended with the
// backdrop, and a practice battle against the same team (each place's
// button under its name) is played to its standings; the results show the
// rule's icons at one height; on the rules screen the hand follows an
// option to its row.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <set>
#include <thread>

#include "rules/save/save_memory.h"
#include "tests/e2e/road_window.h"
#include "tests/harness/link_arena_texts.h"
#include "tests/harness/road_cleared_save.h"
#include "tests/harness/road_extras_rom.h"
#include "tests/harness/road_faces_rom.h"

namespace {

constexpr uint32_t kRoadArenaGrey = Shown(kReadableGreyedTextColor);
constexpr uint32_t kRoadArenaWhite = Shown(Rgb(31, 31, 31));
constexpr uint32_t kRoadArenaMap = Shown(road_extras_rom::kArenaMapColour);
constexpr uint32_t kRoadTalkBoxInside = Shown(road_extras_rom::kTalkBoxInsideColour);
constexpr uint32_t kRoadFaceSkin = Shown(road_faces::kFaceSkin);
// The key highlight's colour at a step of its pulse.
constexpr uint32_t RoadArenaMarkPulse(int step) { return Shown(road_extras_rom::ArenaMarkPulse(step)); }

// The save the run starts from, written to the preference folder before the
// program starts: reaching it by play (a new game, chapter 0 and its save)
// would take long, and a part of it no road reaches. A game in slot 0 at
// chapter 2, its two units armed with the arena's sword and strong enough
// to end a fight in one blow; the road's songs heard; and a header that
// marks a cleared game (the support viewer is offered only after one) with
// the pair's first conversation viewed.
std::vector<uint8_t> RoadArenaSave() { return road_cleared_save::SaveImage(0); }

double Luminance(uint32_t colour) {
  double sum = 0;
  const double weights[3] = {0.2126, 0.7152, 0.0722};
  for (int channel = 0; channel < 3; ++channel) {
    const double c = ((colour >> (16 - 8 * channel)) & 0xFF) / 255.0;
    sum += weights[channel] * (c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
  }
  return sum;
}

class RoadArenaEndToEndTest : public RoadWindowTest {
 protected:
  static bool TitleShown(const Picture& p) { return p.Count(kTitleFront) > p.width * p.height / 8; }
  // Start on the title (B on whatever the title gave way to) until the file
  // menu shows its extras' entry.
  bool ToTheFileMenu() {
    return WaitForProgram(
        [&] {
          const Picture p = Capture();
          if (p.Shows("Extra")) return true;
          BriefTap(TitleShown(p) ? XK_Return : XK_z);
          std::this_thread::sleep_for(std::chrono::milliseconds(300));
          return false;
        },
        kLongWait);
  }
  // Pixels of `colour` in console lines [top, bottom).
  static int CountInLines(const Picture& p, uint32_t colour, int top, int bottom) {
    int count = 0;
    for (int y = top * p.height / 160; y < bottom * p.height / 160; ++y)
      for (int x = 0; x < p.width; ++x) count += Near(p.pixels[static_cast<size_t>(y) * p.width + x], colour);
    return count;
  }

  // The file menu and its extras draw the entries not chosen in a colour of
  // their own: the line that reads `words` shows none of it.
  static bool Chosen(const Picture& p, const std::string& words) {
    for (const PictureTextLine& line : p.Text()) {
      if (line.text.find(words) == std::string::npos) continue;
      return CountInLines(p, kOtherEntryColor, line.y, line.y + 16) == 0 && p.Count(kOtherEntryColor) > 0;
    }
    return false;
  }

  // Up or Down, a brief press at a time, until the entry reading `words` is
  // the chosen one.
  bool ChooseEntry(const std::string& words, KeySym key) {
    for (int taps = 0; taps < 8; ++taps) {
      if (WaitForProgram([&] { return Chosen(Capture(), words); }, 1)) return true;
      BriefTap(key);
    }
    return Chosen(Capture(), words);
  }

  // Waits until the picture shows every one of `words` somewhere.
  bool Shows(std::initializer_list<std::string> words, double cpu = kLongWait) {
    return WaitForProgram(
        [&] {
          const Picture p = Capture();
          return std::all_of(words.begin(), words.end(), [&](const std::string& w) { return p.Shows(w); });
        },
        cpu);
  }

  // Taps `key` (again only when the tap was missed) until the picture shows
  // `words`.
  bool TapUntilShown(KeySym key, const std::string& words, double each = 4) {
    return TapOnceUntil(
        key, [&](const Picture& p) { return p.Shows(words); }, each);
  }

  // The same with brief presses, for the arrows: a held one could repeat.
  bool BriefTapUntilShown(KeySym key, const std::string& words) {
    for (int taps = 0; taps < 6; ++taps) {
      if (WaitForProgram([&] { return Capture().Shows(words); }, 2)) return true;
      BriefTap(key);
    }
    return Capture().Shows(words);
  }

  // The same, each tap sent once the picture's words have changed after the
  // one before (or it was missed): a menu whose entries each say their
  // help in words.
  bool StepUntilShown(KeySym key, const std::string& words) {
    for (int taps = 0; taps < 8; ++taps) {
      const std::string before = Capture().TextShown();
      if (before.find(words) != std::string::npos) return true;
      BriefTap(key);
      WaitForProgram([&] { return Capture().TextShown() != before; }, 1);
    }
    return Capture().Shows(words);
  }

  // The team lists' places take the keys: the hand points at them.
  static bool HandOnTheTeams(const Picture& p) {
    const double x = p.ColumnOf(kHandColor);
    return x >= 60 && x < 90;
  }

  std::string Shown() const { return Capture().TextShown() + Log(); }

  // The console columns where `colour` stands on ten or more of the console
  // lines [top, bottom): a frame's upright bars.
  static std::vector<int> Bars(const Picture& p, uint32_t colour, int top, int bottom) {
    std::vector<int> bars;
    for (int x = 0; x < 240; ++x) {
      int lines = 0;
      for (int y = top; y < bottom; ++y) {
        const size_t at =
            static_cast<size_t>((2 * y + 1) * p.height / 320) * p.width + (2 * x + 1) * p.width / 480;
        lines += Near(p.pixels[at], colour);
      }
      if (lines >= 10) bars.push_back(x);
    }
    return bars;
  }

  // How many colours console lines [top, bottom) and columns [left, right)
  // show.
  static size_t ColoursIn(const Picture& p, int left, int top, int right, int bottom) {
    std::set<uint32_t> colours;
    for (int y = top * p.height / 160; y < bottom * p.height / 160; ++y)
      for (int x = left * p.width / 240; x < right * p.width / 240; ++x)
        colours.insert(p.pixels[static_cast<size_t>(y) * p.width + x]);
    return colours.size();
  }

  // The mean console line and column of the hand's pixels in console
  // columns [left, 240); -1 when none shows.
  static std::pair<double, double> HandRightOf(const Picture& p, int left) {
    double lines = 0, columns = 0;
    int count = 0;
    for (int y = 0; y < p.height; ++y)
      for (int x = left * p.width / 240; x < p.width; ++x) {
        if (!Near(p.pixels[static_cast<size_t>(y) * p.width + x], kHandColor)) continue;
        lines += y * 160.0 / p.height;
        columns += x * 240.0 / p.width;
        ++count;
      }
    if (count == 0) return {-1, -1};
    return {lines / count, columns / count};
  }

  // A picture kept for a person to look at, and the time the run has taken
  // to it on standard error.
  void Look(const std::string& name) {
    Keep(Capture(), name);
    std::fprintf(stderr, "%6.1f s: %s\n",
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count(),
                 name.c_str());
  }
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

TEST_F(RoadArenaEndToEndTest, TheExtrasShowTheirScreensAndAPracticeBattleEndsInItsStandings) {
  const std::string rom = WriteSyntheticRom();
  ASSERT_FALSE(HasFailure());
  {
    const std::vector<uint8_t> save = RoadArenaSave();
    std::ofstream out(PreferenceFile("kvd_eu.sav"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(save.data()), static_cast<std::streamsize>(save.size()));
  }
  ASSERT_TRUE(StartRoad(rom, {}, true)) << Log();

  // The language choice, the boot prompt and the opening, skipped to the
  // title; Start opens the file menu, whose last entry is the extras.
  ASSERT_TRUE(WaitForProgram([&] { return Capture().Colours() >= 4; }, kLongWait)) << Log();
  ASSERT_TRUE(TapOnceUntil(
      XK_x, [](const Picture& p) { return p.Reads(kBootPromptWords); }, kLongWait))
      << Shown();
  ASSERT_TRUE(TapUntil(XK_x, TitleShown)) << "no title; " << Log();

  // Left alone, the title plays the class reel (at twice the speed here):
  // each class's name, then its statistics, a row each, in white words on
  // black, the gauges right of the numbers (from console column 91). The
  // name in small letters stands over the other half: nothing coloured
  // shows over or around the first row's label and number.
  const auto statsRows = [](const Picture& p) {
    return p.ShowsAll({"HP", "Str", "Skl", "Spd", "Def", "Res"});
  };
  ASSERT_TRUE(WaitForProgram([&] { return statsRows(Capture()); }, kLongWait))
      << "no class reel statistics; " << Capture().TextShown() << Log();
  const auto colouredAboutTheFirstRow = [](const Picture& p) {
    int coloured = 0;
    for (int y = 0; y < 26 * p.height / 160; ++y)
      for (int x = 56 * p.width / 240; x < 88 * p.width / 240; ++x) {
        const uint32_t pixel = p.pixels[static_cast<size_t>(y) * p.width + x];
        const int channels[] = {static_cast<int>(pixel >> 16 & 0xFF), static_cast<int>(pixel >> 8 & 0xFF),
                                static_cast<int>(pixel & 0xFF)};
        coloured +=
            *std::max_element(channels, channels + 3) - *std::min_element(channels, channels + 3) > 24;
      }
    return coloured;
  };
  // The name's colours may come some frames after the rows: the whole view
  // is watched, until the rows go (or for some seconds).
  // The road holds no font for that name: nothing stands where it would,
  // right of the gauges (from x 136) above the second row, where sprite
  // tiles no font filled showed white scraps.
  const auto whiteOverTheName = [](const Picture& p) {
    int white = 0;
    for (int y = 0; y < 24 * p.height / 160; ++y)
      for (int x = 136 * p.width / 240; x < p.width; ++x)
        white += Near(p.pixels[static_cast<size_t>(y) * p.width + x], kRoadArenaWhite);
    return white;
  };
  int coloured = 0, white = 0;
  const auto watchEnd = std::chrono::steady_clock::now() + std::chrono::seconds(6);
  while (coloured == 0 && white == 0 && std::chrono::steady_clock::now() < watchEnd) {
    const Picture p = Capture();
    if (!p.Shows("HP")) break;
    coloured = colouredAboutTheFirstRow(p);
    white = whiteOverTheName(p);
    if (coloured || white) Keep(p, "class_reel_stats_covered");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  Look("class_reel_stats");
  EXPECT_EQ(coloured, 0) << "something coloured over the statistics' first row";
  EXPECT_EQ(white, 0) << "white where the class name would stand";
  // B brings the title back, where Start opens the file menu.
  ASSERT_TRUE(ToTheFileMenu()) << "no file menu; " << Shown();
  ASSERT_TRUE(ChooseEntry("Extra", XK_Up)) << Shown();
  Look("extras_entry");
  ASSERT_TRUE(TapOnceUntil(XK_x, [](const Picture& p) { return p.Shows("Sound") && p.Shows("Bonds"); }))
      << "no extras; " << Shown();
  Look("extras");
  EXPECT_TRUE(Shows({"Arena"}, 4)) << "a saved game offers the link arena; " << Shown();

  // The sound room: its title, the share of songs heard and its numbers,
  // the first row whole beside the hand; the grey numbers of the songs not
  // heard read on the backdrop at 3:1 or more. The cursor on the fourth
  // song, not heard: no name; on the third, the intro's: its name.
  ASSERT_TRUE(ChooseEntry("Sound", XK_Down)) << Shown();
  ASSERT_TRUE(TapOnceUntil(XK_x, [](const Picture& p) { return p.ShowsAll({"Done", "%"}); })) << Shown();
  const bool roomReads = Shows({"Done", "%", "01  02  03  04", "17  18  19  20"});
  // The colours are judged once the fade-in has ended: the heard songs'
  // numbers are white then.
  WaitForProgram([&] { return Capture().Count(kRoadArenaWhite) > 0; }, 4);
  Look("sound_room");
  EXPECT_TRUE(roomReads) << Shown();
  {
    const Picture p = Capture();
    double worst = 21;
    for (int y = 64 * p.height / 160; y < 144 * p.height / 160; ++y) {
      for (int x = 1; x + 1 < p.width; ++x) {
        const size_t at = static_cast<size_t>(y) * p.width + x;
        if (!Near(p.pixels[at], kRoadArenaGrey)) continue;
        for (const size_t beside : {at - 1, at + 1}) {
          const uint32_t back = p.pixels[beside];
          if (Near(back, kRoadArenaGrey) || Near(back, kRoadArenaWhite) || Near(back, kHandColor)) continue;
          worst = std::min(worst, (Luminance(kRoadArenaGrey) + 0.05) / (Luminance(back) + 0.05));
        }
      }
    }
    EXPECT_GE(worst, 3.0) << "the grey numbers against the backdrop";
    EXPECT_LT(worst, 21) << "no grey number shows";
  }
  for (int step = 0; step < 3; ++step) BriefTap(XK_Right);
  const bool unnamed = Shows({"Not heard yet"}, 4);
  BriefTap(XK_Left);
  const bool named = unnamed && Shows({"New game"}, 4);
  Look("sound_room_song");
  EXPECT_TRUE(named) << Shown();
  // Select shuffles: the grid and its heard line leave with their frame
  // and the player names the playing song on the backdrop alone; Select
  // again brings the grid back.
  BriefTap(XK_BackSpace);
  const bool playing = WaitForProgram(
      [&] {
        const Picture p = Capture();
        return !p.Text().empty() && !p.Shows("01") && !p.Shows("Done");
      },
      kLongWait / 2);
  Look("sound_room_shuffle");
  EXPECT_TRUE(playing) << "no player without the grid; " << Shown();
  // The player takes Select only once its bar has slid in: a press while it
  // still slides is not read, so it is sent again until the grid is back.
  EXPECT_TRUE(TapOnceUntil(
      XK_BackSpace, [](const Picture& p) { return p.Shows("01  02  03  04"); }, kLongWait / 4))
      << "the grid did not come back; " << Shown();
  ASSERT_TRUE(TapOnceUntil(
      XK_z, [](const Picture& p) { return p.Shows("Bonds"); }, kLongWait / 2))
      << "B did not leave the sound room; " << Shown();

  // The support viewer: its title, the road's two units in their army's
  // colour, the share of their conversations seen; A on the first shows its
  // partner and what is left, and the hand on the conversation seen.
  ASSERT_TRUE(ChooseEntry("Bonds", XK_Down)) << Shown();
  ASSERT_TRUE(TapOnceUntil(
      XK_x, [](const Picture& p) { return p.Shows("Supports seen"); }, kLongWait / 2))
      << Shown();
  const bool listed = Shows({"Ardan  Brisa"});
  Look("support_viewer");
  EXPECT_TRUE(listed) << Shown();
  EXPECT_TRUE(WaitForProgram([&] { return Capture().Reads("Supports"); }, 2)) << "the title; " << Shown();
  EXPECT_TRUE(WaitForProgram([&] { return Capture().Count(kPlayerColor) > 0; }, 2)) << "the listed classes";
  ASSERT_TRUE(TapUntilShown(XK_x, "Pairs")) << Shown();
  // The first unit has three partners, one with conversations (one of its
  // three seen): 3 x 3 - 1 levels left, the count right-aligned in the room
  // of two digits.
  const bool paired = Shows({"Brisa", "Pairs", "8  left"});
  Look("support_pair");
  EXPECT_TRUE(paired) << Shown();
  EXPECT_TRUE(WaitForProgram([&] { return Capture().Count(kHandColor) > 0; }, 2)) << "the pair view's hand";
  EXPECT_TRUE(WaitForProgram([&] { return Capture().Count(kPlayerColor) > 0; }, 2)) << "the partner's class";
  ASSERT_TRUE(TapUntilShown(XK_z, "Supports seen")) << Shown();
  ASSERT_TRUE(TapOnceUntil(
      XK_z, [](const Picture& p) { return p.Shows("Bonds"); }, kLongWait / 2))
      << "B did not leave the support viewer; " << Shown();

  // The link arena: its lobby offers the team terminal alone, no team being
  // kept yet.
  ASSERT_TRUE(ChooseEntry("Arena", XK_Up)) << Shown();
  ASSERT_TRUE(TapOnceUntil(
      XK_x, [](const Picture& p) { return p.Shows("Make a team first"); }, kLongWait))
      << "no lobby; " << Shown();
  const bool lobby = Shows({"Arena", "Teams", "Practice", "Results"});
  Look("lobby");
  EXPECT_TRUE(lobby) << Shown();

  // The team terminal: its list of ten empty places; New, an empty place,
  // the saved game (the other two slots hold none); the preparations, Pick
  // Units, the first unit picked; then the name, "AB", typed on the
  // keyboard and ended with Start's jump to its end key.
  // A on Teams: the buttons gather at Teams' place and the pile shows
  // Teams, the entry taken, until the screen fades.
  bool other = false;
  ASSERT_TRUE(TapOnceUntil(XK_x, [&](const Picture& p) {
    if (p.Shows("Make a new team")) return true;
    if ((p.Shows("Rules") || p.Shows("Results") || p.Shows("Linked")) && !p.Shows("Teams")) other = true;
    return false;
  })) << Shown();
  EXPECT_FALSE(other) << "another entry's button over Teams as they gather";
  Look("team_list");
  EXPECT_TRUE(WaitForProgram([&] { return Capture().Reads("New  ----"); }, 4)) << Shown();
  // The list's window shows every layer but not the colour effects, as
  // outside it: the panel's body is one colour on both sides of the
  // window's top edge (y 40), right of the places' words and clear of the
  // scroll bar, with no change of brightness where the window starts.
  {
    const Picture p = Capture();
    const auto at = [&](int x, int y) {
      return p.pixels[static_cast<size_t>(y * p.height / 160) * p.width + x * p.width / 240];
    };
    EXPECT_EQ(at(200, 37), at(200, 44)) << "the team list's panel changes at the window's edge";
    EXPECT_EQ(ColoursIn(p, 196, 36, 212, 48), 1u) << "the panel's body across the window's edge";
  }
  // A on New moves to the places (the hand points at them), A on the first
  // takes it.
  ASSERT_TRUE(TapOnceUntil(XK_x, HandOnTheTeams)) << "the places do not take the keys; " << Shown();
  ASSERT_TRUE(TapUntilShown(XK_x, "Choose the save")) << Shown();
  const bool saves = Shows({"Chapter", "No game"});
  Look("team_source");
  EXPECT_TRUE(saves) << Shown();
  ASSERT_TRUE(TapUntilShown(XK_x, "Pick Units", kLongWait / 2)) << Shown();
  // The team's header: the arena's heading over its gold line, and no
  // Start legend while no unit is picked.
  const bool heading = Shows({"Arena"}, 4);
  const bool startUnpicked = Capture().Shows("Start");
  Look("team_preparations");
  EXPECT_TRUE(heading) << "the arena's heading; " << Shown();
  EXPECT_FALSE(startUnpicked) << Shown();
  ASSERT_TRUE(TapUntilShown(XK_x, "A Pick")) << Shown();
  ASSERT_TRUE(TapUntilShown(XK_x, "1/ 2")) << "the first unit not picked; " << Shown();
  Look("pick_units");
  ASSERT_TRUE(TapOnceUntil(XK_z, [](const Picture& p) {
    return p.Shows("Pick Units") && !p.Shows("A Pick");
  })) << Shown();
  EXPECT_TRUE(Shows({"Arena", "Start"}, 4)) << "the Start legend once a unit is picked; " << Shown();
  ASSERT_TRUE(TapUntilShown(XK_Return, "A B C D E F G")) << "no name entry; " << Shown();
  // The key highlight frames the key the cursor starts on, A (console x 14
  // to 20 on the first key row), inside the keyboard's window (from x 8): a
  // bar on either side of the letter, in one of its pulse's colours; over
  // the frames it takes more than one.
  std::set<int> pulse;
  EXPECT_TRUE(WaitForProgram(
      [&] {
        const Picture p = Capture();
        for (int step = 0; step < road_extras_rom::kArenaMarkPulseSteps; ++step) {
          const std::vector<int> bars = Bars(p, RoadArenaMarkPulse(step), 70, 100);
          if (!bars.empty() && bars.front() >= 8 && bars.front() < 14 && bars.back() > 20 && bars.back() < 30)
            pulse.insert(step);
        }
        return pulse.size() > 1;
      },
      4))
      << "the key highlight, pulsing";
  // The word keys stand 36 pixels apart, so each highlight ends before the
  // next word.
  EXPECT_TRUE(Shows({"ABC  abc  Del  End"}, 4)) << Shown();
  ASSERT_TRUE(TapOnceUntil(XK_x, [](const Picture& p) { return p.Reads("A"); })) << Shown();
  BriefTap(XK_Right);
  ASSERT_TRUE(TapOnceUntil(XK_x, [](const Picture& p) { return p.Reads("AB"); })) << Shown();
  Look("team_name");
  BriefTap(XK_Return);
  ASSERT_TRUE(TapUntilShown(XK_x, "Make a new team", kLongWait / 2)) << "the team not kept; " << Shown();
  const bool kept = Shows({"New  AB"});
  Look("team_kept");
  EXPECT_TRUE(kept) << Shown();

  // Back in the lobby the practice is offered; against one computer team
  // (the lobby's default), both places take the team just built, and Start
  // begins the battle.
  ASSERT_TRUE(TapUntilShown(XK_z, "Build and keep teams", kLongWait / 2)) << Shown();
  ASSERT_TRUE(BriefTapUntilShown(XK_Down, "Fight computer teams")) << Shown();
  ASSERT_TRUE(TapUntilShown(XK_x, "Pick all teams, then Start", kLongWait / 2)) << Shown();
  Look("practice_list");
  // Each place's button stands under its name: the square in its team's
  // colour (the own team's blue, the computer's green) level with the
  // name's letters (rows 3-12 of its line), not above them. Where each
  // square's middle stands from the top of its name's line, once the
  // screen has faded in.
  std::vector<double> squares;
  const auto readSquares = [&](const Picture& p) {
    squares.clear();
    std::vector<int> names;
    for (const PictureTextLine& line : p.Text())
      if (line.text.find("Nobody") != std::string::npos) names.push_back(line.y);
    for (size_t place = 0; place < names.size() && place < 2; ++place) {
      const uint32_t colour = ::Shown(road_extras_rom::kArenaTeamColours[place]);
      double lines = 0;
      int count = 0;
      for (int y = std::max(names[place] - 8, 0) * p.height / 160; y < (names[place] + 16) * p.height / 160;
           ++y)
        for (int x = 0; x < 16 * p.width / 240; ++x) {
          if (!Near(p.pixels[static_cast<size_t>(y) * p.width + x], colour)) continue;
          lines += y * 160.0 / p.height;
          ++count;
        }
      if (count > 0) squares.push_back(lines / count - names[place]);
    }
    return squares.size() == 2;
  };
  EXPECT_TRUE(WaitForProgram([&] { return readSquares(Capture()); }, 4))
      << "the places' names and squares; " << Shown();
  Look("practice_squares");
  for (size_t place = 0; place < squares.size(); ++place)
    EXPECT_TRUE(squares[place] >= 5 && squares[place] <= 11)
        << "place " << place << "'s square at line " << squares[place] << " of its name's line";
  // A on an entry moves to the teams (the hand points at them), A on the
  // team fills the entry. Start waits until every entry holds a team, as
  // the help says.
  ASSERT_TRUE(TapOnceUntil(XK_x, HandOnTheTeams)) << Shown();
  ASSERT_TRUE(TapOnceUntil(XK_x, [](const Picture& p) { return p.Reads("AB  AB"); })) << Shown();
  BriefTap(XK_Return);
  EXPECT_FALSE(WaitForProgram([&] { return Capture().Shows("Team 1"); }, 2)) << "Start with a place empty";
  EXPECT_TRUE(Shows({"Pick all teams, then Start"}, 2)) << Shown();
  ASSERT_TRUE(BriefTapUntilShown(XK_Down, "Choose an opponent")) << Shown();
  ASSERT_TRUE(TapOnceUntil(XK_x, HandOnTheTeams)) << Shown();
  const bool ready = TapOnceUntil(XK_x, [](const Picture& p) { return p.Shows("Start!"); });
  Look("practice_ready");
  ASSERT_TRUE(ready) << Shown();

  // The battle: the phase banner names the team whose turn it is, then the
  // arena's map. A picks the own unit (the cursor starts on it) and the
  // enemy; the weapon menu offers the sword; A on the forecast fights, and
  // the enemy falls at the first blow.
  ASSERT_TRUE(TapUntilShown(XK_Return, "Team 1", kLongWait)) << "no phase banner; " << Shown();
  Look("phase_banner");
  const auto arena = [](const Picture& p) {
    return p.Count(kRoadArenaMap) > p.width * p.height / 2 && !p.Shows("Team 1");
  };
  ASSERT_TRUE(WaitForProgram([&] { return arena(Capture()); }, kLongWait)) << Shown();
  Look("arena_map");
  // The cursor leaves the own unit (on the bottom side) for the enemy's (on
  // the top side).
  ASSERT_TRUE(TapOnceUntil(XK_x,
                           [](const Picture& p) {
                             const double cursor = p.LineOf(kCursorColor);
                             return cursor >= 0 && cursor < 60;
                           }))
      << "the own unit not picked; " << Shown();
  ASSERT_TRUE(TapOnceUntil(XK_x, [](const Picture& p) { return p.Shows("Sword"); }))
      << "no weapon menu; " << Shown();
  Look("weapon_menu");
  // The 14-column menu's row holds the name and the uses left, inside its
  // frame: no maximum after a slash.
  EXPECT_EQ(Capture().TextShown().find('/'), std::string::npos) << Shown();
  ASSERT_TRUE(TapOnceUntil(XK_x, [](const Picture& p) { return p.Shows("HP"); }))
      << "no forecast; " << Shown();
  Look("forecast");
  BriefTap(XK_x);
  // The fighters warp to the centre and fight there on the arena's ground,
  // which keeps its colour once the warps' columns have gone.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_TRUE(WaitForProgram([&] { return arena(Capture()); }, 4))
      << "the ground after the warps; " << Shown();
  Look("after_the_warps");
  // Then, while the points count, the banner's last piece (console x
  // 176-183, lines 56-80, where no unit stands) shows nothing but the
  // ground: a stray piece there stands alone, with the ground left of it
  // (the experience window before covers both).
  {
    const auto alone = [](const Picture& p) {
      int piece = 0;
      int left = 0;
      for (int y = 56 * p.height / 160; y < 80 * p.height / 160; ++y) {
        for (int x = 168 * p.width / 240; x < 184 * p.width / 240; ++x) {
          const bool ground = Near(p.pixels[static_cast<size_t>(y) * p.width + x], kRoadArenaMap);
          (x < 176 * p.width / 240 ? left : piece) += !ground;
        }
      }
      return left == 0 ? piece : 0;
    };
    int stray = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (std::chrono::steady_clock::now() < until && stray == 0) {
      const Picture p = Capture();
      if (!arena(p)) break;
      if ((stray = alone(p)) != 0) Keep(p, "stray_piece");
    }
    EXPECT_EQ(stray, 0) << "a piece beside the banner's text";
  }

  // The standings: the own team first with the winner's points, the
  // computer's second, each team's points on its name's line ("53  AB"),
  // not on a line of their own above the row, once the rows have slid in.
  ASSERT_TRUE(Shows({"#1", "#2"}, kLongWait)) << "no standings; " << Shown();
  std::string order;
  int namesWithPoints = 0;
  const auto read = [&](const Picture& p) {
    order.clear();
    namesWithPoints = 0;
    for (const PictureTextLine& line : p.Text()) {
      const size_t name = line.text.rfind("AB");
      if (name != std::string::npos && name + 2 == line.text.size()) {
        order += "AB ";
        if (line.text.find_first_of("0123456789") < name) ++namesWithPoints;
      }
      if (line.text == "#1" || line.text == "#2") order += line.text + " ";
    }
    return namesWithPoints == 2;
  };
  WaitForProgram([&] { return read(Capture()); }, 4);
  Look("standings");
  EXPECT_EQ(order, "AB #1 AB #2 ") << Shown();
  EXPECT_EQ(namesWithPoints, 2) << Shown();
  ASSERT_TRUE(TapOnceUntil(
      XK_x, [](const Picture& p) { return p.Shows("Fight computer teams"); }, 2, 8))
      << "the lobby did not come back; " << Shown();
  Look("lobby_after");

  // The results, the entry before the rules: their ranking's rows each
  // show the rule's icon (by score or by order) in the Pos column (x
  // 156-175), both icons at one height in their rows. Where one icon's
  // frame meets the next one's, their edges make one line of the frame's
  // colour: every such line stands a whole row (16 lines) from the first,
  // once the screen has faded in.
  ASSERT_TRUE(StepUntilShown(XK_Down, "See the best results")) << Shown();
  ASSERT_TRUE(TapUntilShown(XK_x, "Up/Down: scroll", kLongWait / 2)) << "no results; " << Shown();
  std::vector<int> edges;
  const auto readEdges = [&](const Picture& p) {
    const auto frameLine = [&](int line) {
      int count = 0;
      for (int x = 156; x < 176; ++x)
        count += Near(p.pixels[static_cast<size_t>((2 * line + 1) * p.height / 320) * p.width +
                               (2 * x + 1) * p.width / 480],
                      ::Shown(kLinkArenaBlockFrame));
      return count >= 10;
    };
    edges.clear();
    for (int line = 1; line < 160; ++line)
      if (frameLine(line) && !frameLine(line - 1)) edges.push_back(line);
    return edges.size() >= 4;
  };
  EXPECT_TRUE(WaitForProgram([&] { return readEdges(Capture()); }, 4)) << "the icons' frames; " << Shown();
  Look("results");
  std::string spacing;
  for (size_t i = 1; i < edges.size(); ++i) spacing += std::to_string(edges[i] - edges[i - 1]) + " ";
  EXPECT_TRUE(
      std::all_of(edges.begin(), edges.end(), [&](int edge) { return (edge - edges.front()) % 16 == 0; }))
      << "the icons' frame edges stand apart by " << spacing;
  ASSERT_TRUE(TapUntilShown(XK_z, "See the best results", kLongWait / 2))
      << "B did not leave the results; " << Shown();

  // The rules, the lobby's last entry: on the second rule (the ranking,
  // by score or by order, both options on the rule's row), Right chooses by
  // order, and the hand stands beside it, at its icon.
  ASSERT_TRUE(StepUntilShown(XK_Down, "Set the arena rules")) << Shown();
  ASSERT_TRUE(TapUntilShown(XK_x, "Show: others", kLongWait / 2)) << "no rules; " << Shown();
  ASSERT_TRUE(StepUntilShown(XK_Down, "Rank: by points")) << Shown();
  const auto onOrder = [](const Picture& p) { return HandRightOf(p, 96).second > 124; };
  for (int taps = 0; taps < 4 && !onOrder(Capture()); ++taps) {
    BriefTap(XK_Right);
    WaitForProgram([&] { return onOrder(Capture()); }, 0.5);
  }
  WaitForProgramFrames(0.05);
  Look("rules_order");
  {
    const Picture p = Capture();
    const auto [line, column] = HandRightOf(p, 96);
    const int order = [&] {
      for (const PictureTextLine& l : p.Text())
        if (l.text.find("Order") != std::string::npos) return l.y;
      return -1;
    }();
    EXPECT_GT(column, 124) << "the hand on the second option; " << Shown();
    EXPECT_GE(order, 0) << Shown();
    // The hand is as tall as a line of words: its middle is the words'.
    EXPECT_NEAR(line, order + 8, 4) << "the hand beside Order, whose line is at " << order << "; " << Shown();
    // Both options of the rule on its row: "Order" beside "Score", not a
    // row lower over it.
    bool oneRow = false;
    for (const PictureTextLine& l : p.Text())
      oneRow =
          oneRow || (l.text.find("Score") != std::string::npos && l.text.find("Order") != std::string::npos);
    EXPECT_TRUE(oneRow) << Shown();
  }

  EXPECT_EQ(CloseAndWait(window_), 0) << Log();
}

// The extras a player reaches with the test tool's cleared save (written
// as `kvd_test_rom --cleared-save` writes it): the support viewer plays the
// pair's conversation seen in a talk box with both faces, and it waits for
// A; the bonus items give a gift, the list staying in view around the
// recipients' window, and refuse it with words once it is taken.
TEST_F(RoadArenaEndToEndTest, TheClearedSavesConversationWaitsForAAndAGiftIsGivenOnce) {
  const std::string rom = WriteSyntheticRom();
  WriteClearedSave();
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(StartRoad(rom, {}, true)) << Log();
  ASSERT_TRUE(WaitForProgram([&] { return Capture().Colours() >= 4; }, kLongWait)) << Log();
  ASSERT_TRUE(TapOnceUntil(
      XK_x, [](const Picture& p) { return p.Reads(kBootPromptWords); }, kLongWait))
      << Shown();
  ASSERT_TRUE(TapUntil(XK_x, TitleShown)) << "no title; " << Log();
  ASSERT_TRUE(ToTheFileMenu()) << "no file menu; " << Shown();
  ASSERT_TRUE(ChooseEntry("Extra", XK_Up)) << Shown();
  ASSERT_TRUE(TapOnceUntil(XK_x, [](const Picture& p) { return p.Shows("Bonds") && p.Shows("Bonus"); }))
      << "the cleared save offers the support viewer and the bonus items; " << Shown();

  // The conversation: A on the pair's level seen.
  ASSERT_TRUE(ChooseEntry("Bonds", XK_Down)) << Shown();
  ASSERT_TRUE(TapOnceUntil(
      XK_x, [](const Picture& p) { return p.Shows("Supports seen"); }, kLongWait / 2))
      << Shown();
  ASSERT_TRUE(TapUntilShown(XK_x, "Pairs")) << Shown();
  // The hand alone marks the chosen level: no blinking frame (the map
  // cursor's corners) round a level mark, where it lay over the next
  // level's letter, in any capture over its blink.
  {
    int corners = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (std::chrono::steady_clock::now() < until) corners += Capture().Count(kCursorColor);
    Look("support_pair_chosen");
    EXPECT_EQ(corners, 0) << "a frame round the chosen level's mark";
  }
  ASSERT_TRUE(TapOnceUntil(
      XK_x, [](const Picture& p) { return p.Shows("We march together."); }, kLongWait / 2))
      << "no conversation; " << Shown();
  EXPECT_TRUE(WaitForProgram([&] { return Capture().Count(kRoadTalkBoxInside) > 0; }, 2)) << "no talk box";
  EXPECT_TRUE(WaitForProgram([&] { return Capture().Count(kRoadFaceSkin) > 0; }, 2)) << "no faces";
  Look("support_conversation");
  // Left alone for a while (its last line typed long before), it stays.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  WaitForProgramFrames(0.1);
  EXPECT_TRUE(Capture().Shows("We march together.")) << "the conversation went on by itself; " << Shown();
  ASSERT_TRUE(TapOnceUntil(XK_x, [](const Picture& p) { return p.Shows("Then keep up"); })) << Shown();
  // The conversation leaves on A once its last line shows whole: the tap
  // waits for it, so that a tap taken while the line types costs no wait.
  ASSERT_TRUE(WaitForProgram([&] { return Capture().Shows("Then keep up."); }, 4)) << Shown();
  WaitForProgramFrames(0.1);
  ASSERT_TRUE(TapOnceUntil(
      XK_x, [](const Picture& p) { return p.Shows("Pairs"); }, kLongWait / 2))
      << "the pair view after the conversation; " << Shown();
  ASSERT_TRUE(TapUntilShown(XK_z, "Supports seen")) << Shown();
  ASSERT_TRUE(TapOnceUntil(
      XK_z, [](const Picture& p) { return p.Shows("Bonus"); }, kLongWait / 2))
      << "B did not leave the support viewer; " << Shown();

  // The bonus items: the second game's slot, its list of gifts.
  ASSERT_TRUE(ChooseEntry("Bonus", XK_Down)) << Shown();
  ASSERT_TRUE(TapOnceUntil(
      XK_x, [](const Picture& p) { return p.Shows("Chapter"); }, kLongWait / 2))
      << "no slots; " << Shown();
  ASSERT_TRUE(TapOnceUntil(
      XK_x, [](const Picture& p) { return p.Shows("GIFT 1"); }, kLongWait / 2))
      << "no gifts; " << Shown();
  ASSERT_TRUE(TapOnceUntil(XK_x, [](const Picture& p) { return p.Shows("Convoy"); })) << Shown();
  Look("bonus_recipients");
  EXPECT_TRUE(Capture().Shows("GIFT 4")) << "the list around the recipients' window; " << Shown();
  ASSERT_TRUE(TapOnceUntil(XK_x, [](const Picture& p) { return p.Shows("received"); })) << Shown();
  ASSERT_TRUE(TapOnceUntil(XK_x, [](const Picture& p) { return p.Shows("GIFT 1") && !p.Shows("received"); }))
      << Shown();
  ASSERT_TRUE(TapOnceUntil(XK_x, [](const Picture& p) { return p.Shows("Already taken"); })) << Shown();
  Look("bonus_taken");

  EXPECT_EQ(CloseAndWait(window_), 0) << Log();
}

}  // namespace
