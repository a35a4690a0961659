// One battle of the road in a real window, read from the window's pixels:
// KVD_WARP=2 takes a new game straight to chapter 2, where Ardan walks up
// to Corvo (the cursor, on its way, going from him onto Brisa and back)
// and attacks him through the action menu, the forecast beside
// him. The battle scene shows both fighters in their armies' coats on their
// ground, their names and weapons, the HP figures, the blows told in
// advance (a hit, Corvo's miss, the critical that defeats him), then the
// experience bar and the level-up box. In Deutsch, Pick Units' count reads
// in the road's words at its row's end while units are picked.
#include <chrono>

#include "tests/e2e/road_window.h"
#include "tests/harness/prep_header_rom.h"
#include "tests/harness/road_battle_rom.h"
#include "tests/harness/road_battle_scene_rom.h"

namespace {

constexpr uint32_t kPlayerCoat = Shown(road_battle_scene::kPlayerCoat);
constexpr uint32_t kEnemyCoat = Shown(road_battle_scene::kEnemyCoat);

// The chapter's units: where Ardan stands and where he attacks Corvo from.
constexpr Cell kArdan = {main_road::kNextChapterUnits[0].x, main_road::kNextChapterUnits[0].y};
constexpr Cell kBesideCorvo = {main_road::kNextChapterUnits[2].x - 1, main_road::kNextChapterUnits[2].y};

class RoadBattleEndToEndTest : public RoadWindowTest {
 protected:
  // From the language choice to chapter 2's map, taking every first entry
  // (the language the `language`th): the warp skips the intro and the world
  // map, and Start begins the chapter from its preparations.
  bool ToChapterTwo(int language = 0) { return ToChapterTwosPreparations(language) && StartTheChapter(); }
  bool StartTheChapter() {
    const auto map = [](const Picture& p) {
      return p.Count(kMapColor) > p.width * p.height / 2 && UnitPixels(p) > 0;
    };
    return TapOnceUntil(XK_Return, map, kLongWait);
  }

  // Brief presses of `key` until the cursor stands on `cell`, each sent
  // again only while the cursor has not moved. A press that a stalled
  // machine held into the key's repeat carries the cursor past `cell`: the
  // next press goes back towards it.
  bool CursorTo(KeySym key, const Cell& cell) {
    for (int taps = 0; taps < 6; ++taps) {
      const Cells before = CursorCells(Capture());
      if (before.count(cell)) return true;
      KeySym toward = key;
      if (before.size() == 1) {
        const Cell at = *before.begin();
        if (at.x != cell.x)
          toward = at.x < cell.x ? XK_Right : XK_Left;
        else
          toward = at.y < cell.y ? XK_Down : XK_Up;
      }
      BriefTap(toward);
      WaitForProgram([&] { return CursorCells(Capture()) != before; }, 4);
    }
    return CursorCells(Capture()).count(cell) > 0;
  }

  // The picture's lines of words, each run of blanks in them one blank:
  // the level-up box's label and figure stand columns apart.
  static std::vector<std::string> SpacedLines(const Picture& p) {
    std::vector<std::string> lines;
    for (const PictureTextLine& line : p.Text()) {
      std::string text;
      for (const char c : line.text)
        if (c != ' ' || text.empty() || text.back() != ' ') text += c;
      lines.push_back(text);
    }
    return lines;
  }
};

TEST_F(RoadBattleEndToEndTest, AnAttackPlaysItsBattleSceneWithItsBlowsAndTheLevelUp) {
  const std::string rom = WriteSyntheticRom();
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(StartRoad(rom, {"KVD_WARP=2"}, true)) << Log();
  ASSERT_TRUE(ToChapterTwo()) << "no chapter 2; " << Capture().TextShown() << Log();

  // The free cursor on Ardan, drawn walking on the spot; Corvo stands three
  // cells to his right.
  const bool ready = WaitForProgram(
      [&] {
        const Picture p = Capture();
        return WalkingUnitCells(p) == Cells{kArdan} && CursorCells(p).count(kArdan) > 0;
      },
      kLongWait);
  Keep(Capture(), "battle_map");
  ASSERT_TRUE(ready) << "the free cursor on Ardan; cursor at " << Describe(CursorCells(Capture())) << Log();

  // The cursor goes straight from Ardan onto Brisa below him: she is drawn
  // walking, he stands on his cell; on the empty cell beside her both
  // stand; back on Ardan he walks again.
  const Cell brisa = {main_road::kNextChapterUnits[1].x, main_road::kNextChapterUnits[1].y};
  const Cells both = {kArdan, brisa};
  const auto standing = [&](const Cells& walking) {
    return [&, walking] {
      const Picture p = Capture();
      return WalkingUnitCells(p) == walking && ArmyCells(p, kPlayerColor) == both;
    };
  };
  ASSERT_TRUE(CursorTo(XK_Down, brisa)) << "the cursor is on " << Describe(CursorCells(Capture()));
  const bool onBrisa = WaitForProgram(standing({brisa}), 4);
  Keep(Capture(), "unit_to_unit");
  EXPECT_TRUE(onBrisa) << "walking " << Describe(WalkingUnitCells(Capture())) << ", units at "
                       << Describe(ArmyCells(Capture(), kPlayerColor));
  ASSERT_TRUE(CursorTo(XK_Right, {brisa.x + 1, brisa.y}))
      << "the cursor is on " << Describe(CursorCells(Capture()));
  const bool besideBrisa = WaitForProgram(standing({}), 4);
  Keep(Capture(), "unit_to_empty_cell");
  EXPECT_TRUE(besideBrisa) << "walking " << Describe(WalkingUnitCells(Capture())) << ", units at "
                           << Describe(ArmyCells(Capture(), kPlayerColor));
  ASSERT_TRUE(CursorTo(XK_Left, brisa));
  ASSERT_TRUE(CursorTo(XK_Up, kArdan));
  ASSERT_TRUE(WaitForProgram(standing({kArdan}), 4)) << "Ardan does not walk again; " << Log();

  // A shows his reach; two cells right, A again: he walks beside Corvo and
  // the action menu offers Attack first.
  const auto rangeShown = [](const Picture& p) { return p.Count(kMapColor) < p.width * p.height * 17 / 20; };
  ASSERT_TRUE(TapOnceUntil(XK_x, rangeShown)) << "no range after A; " << Log();
  ASSERT_TRUE(CursorTo(XK_Right, {kArdan.x + 1, kArdan.y}))
      << "the cursor is on " << Describe(CursorCells(Capture()));
  ASSERT_TRUE(CursorTo(XK_Right, kBesideCorvo)) << "the cursor is on " << Describe(CursorCells(Capture()));
  const bool attack = TapOnceUntil(
      XK_x, [](const Picture& p) { return p.Shows("Attack"); }, kLongWait / 2);
  Keep(Capture(), "action_menu");
  ASSERT_TRUE(attack) << "the action menu reads " << Capture().TextShown() << Log();

  // Attack lists the sword; A on it opens the target selection with the
  // forecast, which names Corvo.
  ASSERT_TRUE(TapOnceUntil(XK_x, [](const Picture& p) { return p.Shows("Sword"); }))
      << "the weapon list reads " << Capture().TextShown() << Log();
  Keep(Capture(), "weapon_list");
  const bool forecast =
      TapOnceUntil(XK_x, [](const Picture& p) { return p.Shows(status_screens_rom::kCharacterNames[2]); });
  Keep(Capture(), "forecast");
  ASSERT_TRUE(forecast) << "the forecast reads " << Capture().TextShown() << Log();
  // The weapons' triangle arrows (sword against axe) stand beside the
  // weapons they tell of as they bob: Ardan's beside his icon (lines 8-23,
  // whole on the screen), Corvo's beside his weapon (lines 88-103), neither
  // a row higher, off the screen's top or on the Crit row. The forecast's
  // window holds the columns from 160, clear of the map cursor.
  {
    WaitForProgramFrames(0.05);
    int actor = 0, target = 0, astray = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (std::chrono::steady_clock::now() < until) {
      const Picture p = Capture();
      for (int y = 0; y < p.height; ++y)
        for (int x = 160 * p.width / 240; x < p.width; ++x) {
          if (!Near(p.pixels[static_cast<size_t>(y) * p.width + x], kCursorColor)) continue;
          const double line = y * 160.0 / p.height;
          if (line >= 6 && line < 24)
            ++actor;
          else if (line >= 86 && line < 104)
            ++target;
          else
            ++astray;
        }
    }
    Keep(Capture(), "forecast_arrows");
    EXPECT_GT(actor, 0) << "Ardan's arrow beside his icon";
    EXPECT_GT(target, 0) << "Corvo's arrow beside his weapon";
    EXPECT_EQ(astray, 0) << "arrow pixels off their weapons' rows";
  }

  // A starts the battle: the plates name both fighters and their weapons
  // (they stay the whole scene, so that a slow look still finds them), and
  // each fighter stands in his army's coat.
  const auto plates = [](const Picture& p) {
    return p.Shows(status_screens_rom::kCharacterNames[0]) &&
           p.Shows(status_screens_rom::kCharacterNames[2]) && p.Shows("Axe") && p.Shows("Sword");
  };
  const bool scene = TapOnceUntil(XK_x, plates, kLongWait);
  Keep(Capture(), "battle_scene");
  ASSERT_TRUE(scene) << "the battle scene reads " << Capture().TextShown() << Log();
  Picture start;
  const bool figures = WaitForProgram(
      [&] {
        start = Capture();
        return start.Count(kPlayerCoat) > 0 && start.Count(kEnemyCoat) > 0;
      },
      2);
  EXPECT_TRUE(figures) << "Ardan's figure: " << start.Count(kPlayerCoat)
                       << " pixels, Corvo's: " << start.Count(kEnemyCoat);
  EXPECT_GT(start.ColumnOf(kPlayerCoat), start.ColumnOf(kEnemyCoat))
      << "the player's unit stands on the right";

  // The panels show the HP, Corvo's 12 beside Ardan's 18; the hit takes
  // Corvo's to 9; Ardan dodges Corvo's blow ("Miss"), his 18 shown beside
  // it; the critical takes three times the hit, Corvo's last 9. Defeating
  // him fills the experience bar and lifts Ardan a level: the box shows
  // his new level, and each statistic that rises its arrow and its gain,
  // the HP first. Then the map comes back, Corvo gone.
  // The scene plays on by itself: one watch over it notes the first look
  // that reads each of these, in their order, and ends when the map is
  // back. A look that comes too late for a short-lived text fails the run
  // at once, not after a wait of its own for each text left.
  struct Told {
    const char* words;
    const char* name;
    const char* beside;  // what the same look shows too, or null
    int look = -1;
    bool besideShown = false;
  };
  Told told[] = {{"HP 12", "battle_start", "HP 18"},
                 {"HP 9", "battle_hit", nullptr},
                 {"Miss", "battle_miss", "HP 18"},
                 {"HP 0", "battle_critical", nullptr},
                 {"EXP", "battle_exp", nullptr},
                 {"LV 2", "battle_level_up", nullptr},
                 {"HP 19 +1", "battle_level_up_gains", nullptr}};
  int looks = 0;
  const bool back = WaitForProgram(
      [&] {
        const Picture p = Capture();
        if (p.Count(kMapColor) > p.width * p.height / 2 &&
            !ArmyCells(p, kEnemyColor).count({kBesideCorvo.x + 1, kBesideCorvo.y}))
          return true;
        ++looks;
        const std::vector<std::string> lines = SpacedLines(p);
        const auto shows = [&](const char* words) {
          return std::any_of(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.find(words) != std::string::npos; });
        };
        for (Told& t : told) {
          if (t.look >= 0 || !shows(t.words)) continue;
          t.look = looks;
          t.besideShown = t.beside && shows(t.beside);
          Keep(p, t.name);
        }
        return false;
      },
      3 * kLongWait);
  Keep(Capture(), "after_battle");
  EXPECT_TRUE(back) << "the map after the battle; enemies at " << Describe(ArmyCells(Capture(), kEnemyColor))
                    << "; " << Capture().TextShown() << Log();
  int last = 0;
  for (const Told& t : told) {
    EXPECT_GE(t.look, 0) << "no look over " << looks << " read " << t.words;
    EXPECT_TRUE(!t.beside || t.look < 0 || t.besideShown) << t.beside << " beside " << t.words;
    if (t.look < 0) continue;
    EXPECT_GE(t.look, last) << t.words << " read before the text told before it";
    last = t.look;
  }

  EXPECT_EQ(CloseAndWait(window_), 0) << Log();
}

// In Deutsch, whose Pick Units splits its count round the remaining
// number: the count reads in the road's words on two rows at the foot, the
// deployed units and the cap at the count row's end, as a unit leaves and
// comes back.
// Ardan walks up to Corvo as above; R on the action menu's Attack shows its
// help in words. Items lists his sword with its icon in its colours, and R
// there shows the sword's help. B back to the commands, Wait: the red
// squares Attack showed around him are gone once he has acted, and stay
// gone while the cursor moves on.
TEST_F(RoadBattleEndToEndTest, HelpIconsAndNoSquaresLeftAfterWait) {
  const std::string rom = WriteSyntheticRom();
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(StartRoad(rom, {"KVD_WARP=2"}, true)) << Log();
  const prep_header_rom::CountWords& deutsch = prep_header_rom::kSplitCountWords[0];
  ASSERT_TRUE(ToChapterTwosPreparations(deutsch.language))
      << "no preparations; " << Capture().TextShown() << Log();

  // Pick Units, the main menu's first entry, the hand on Ardan: the top
  // row ends with the deployed units out of the cap, and no other line
  // shows them; at the foot the words before the remaining number read on
  // a row of their own and the number leads the words after it on the row
  // under it. A takes him out and puts him back.
  ASSERT_TRUE(WaitForProgram([&] { return Capture().LineOf(kHandColor) >= 0; }, kLongWait)) << "the hand";
  const auto countRow = [&](const Picture& p, int deployed) {
    const std::string remaining = std::to_string(2 - deployed) + deutsch.after;
    const std::string counts = std::to_string(deployed) + "/ 2";
    constexpr int kFoot = 120;
    int rows = 0, elsewhere = 0, beforeY = -1, afterY = -1;
    for (const PictureTextLine& line : p.Text()) {
      const bool ends = line.text.size() >= counts.size() &&
                        line.text.compare(line.text.size() - counts.size(), counts.size(), counts) == 0;
      if (line.y < 8 && ends)
        ++rows;
      else if (line.text.find("/ 2") != std::string::npos)
        ++elsewhere;
      if (line.y >= kFoot && line.text.find(deutsch.before) != std::string::npos) beforeY = line.y;
      if (line.y >= kFoot && line.text.find(remaining) != std::string::npos) afterY = line.y;
    }
    return rows == 1 && elsewhere == 0 && beforeY >= 0 && afterY > beforeY;
  };
  for (const int deployed : {2, 1, 2}) {
    const bool read = TapOnceUntil(
        XK_x, [&](const Picture& p) { return countRow(p, deployed); }, kLongWait / 4);
    Keep(Capture(), "pick_units_count_" + std::to_string(deployed));
    ASSERT_TRUE(read) << deployed << " of 2 picked: " << Capture().TextShown() << Log();
  }
  ASSERT_TRUE(TapOnceUntil(XK_z, [&](const Picture& p) { return !countRow(p, 2) && p.Shows("Pick Units"); }))
      << "B did not leave Pick Units; " << Capture().TextShown() << Log();
  ASSERT_TRUE(StartTheChapter()) << "no chapter 2; " << Capture().TextShown() << Log();
  ASSERT_TRUE(WaitForProgram([&] { return CursorCells(Capture()).count(kArdan) > 0; }, kLongWait))
      << "the free cursor on Ardan; " << Log();
  const auto rangeShown = [](const Picture& p) { return p.Count(kMapColor) < p.width * p.height * 17 / 20; };
  ASSERT_TRUE(TapOnceUntil(XK_x, rangeShown)) << "no range after A; " << Log();
  ASSERT_TRUE(CursorTo(XK_Right, {kArdan.x + 1, kArdan.y}))
      << "the cursor is on " << Describe(CursorCells(Capture()));
  ASSERT_TRUE(CursorTo(XK_Right, kBesideCorvo)) << "the cursor is on " << Describe(CursorCells(Capture()));
  ASSERT_TRUE(TapOnceUntil(
      XK_x, [](const Picture& p) { return p.Shows("Attack"); }, kLongWait / 2))
      << "the action menu reads " << Capture().TextShown() << Log();

  // R: the help box of the command under the hand; R again closes it.
  ASSERT_TRUE(HelpReads("Attack a foe in range", "action_menu_help"))
      << "R did not close the help; " << Log();

  // Down to Items; A lists the sword, its icon's gem in its colour.
  const double attackLine = SettledPlace(kMenuBarColor, &Picture::LineOf);
  ASSERT_GT(MoveMark(XK_Down, kMenuBarColor, &Picture::LineOf, "action_menu"), attackLine);
  ASSERT_TRUE(Capture().Shows("Items")) << Capture().TextShown();
  const uint32_t gem = Shown(status_screens_rom::kItemIconGem);
  const bool listed =
      TapOnceUntil(XK_x, [&](const Picture& p) { return p.Shows("Sword") && p.Count(gem) > 0; });
  Keep(Capture(), "item_list");
  EXPECT_TRUE(listed) << "the item list reads " << Capture().TextShown() << ", its icon's gem "
                      << Capture().ConsolePixels(gem) << " pixels" << Log();
  ASSERT_TRUE(HelpReads("A plain sword.", "item_list_help")) << "R did not close the help; " << Log();

  // B back to the commands, Up (the bar wraps) to Wait, A.
  ASSERT_TRUE(TapOnceUntil(XK_z, [](const Picture& p) { return p.Shows("Attack") && !p.Shows("Sword"); }))
      << "B did not go back to the commands; " << Capture().TextShown() << Log();
  const double firstCommand = SettledPlace(kMenuBarColor, &Picture::LineOf);
  ASSERT_GT(MoveMark(XK_Up, kMenuBarColor, &Picture::LineOf, "action_menu"), firstCommand)
      << "Up did not wrap the bar to Wait; " << Capture().TextShown();
  ASSERT_TRUE(Capture().Shows("Wait")) << Capture().TextShown();
  const bool acted =
      TapOnceUntil(XK_x, [&](const Picture& p) { return ArmyCells(p, kActedColor).count(kBesideCorvo); });
  ASSERT_TRUE(acted) << "Ardan did not wait; " << Log();
  // The cells around him show the map's ground again (the cursor's
  // corners reach a little into them), now and after the cursor moves.
  const Cells around = {{kBesideCorvo.x, kBesideCorvo.y - 1},
                        {kBesideCorvo.x, kBesideCorvo.y + 1},
                        {kBesideCorvo.x - 1, kBesideCorvo.y}};
  const auto clear = [&](const Picture& p) {
    for (const Cell& c : around)
      if (p.CellShare(c, kMapColor) < 0.7) return false;
    return true;
  };
  const bool cleared = WaitForProgram([&] { return clear(Capture()); }, 4);
  Keep(Capture(), "after_wait");
  EXPECT_TRUE(cleared) << "squares stay around Ardan after Wait; " << Log();
  ASSERT_TRUE(CursorTo(XK_Left, {kBesideCorvo.x - 2, kBesideCorvo.y}));
  WaitForProgramFrames(0.3);
  Keep(Capture(), "after_wait_cursor_moved");
  EXPECT_TRUE(clear(Capture())) << "squares show around Ardan once the cursor moved";

  EXPECT_EQ(CloseAndWait(window_), 0) << Log();
}

}  // namespace
