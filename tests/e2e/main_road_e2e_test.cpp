// The main road in a real window: the program on the synthetic ROM of the
// main road, driven by key presses sent to its window, read back from the
// window's pixels. The boot prompt and the title say what they are in words
// read from the picture; a new game shows the intro, Start skips it, and
// A twice through the chapter's title skips that to chapter 0's map in its
// colour, with its units and the windows that name
// the unit under the cursor and the goal; a unit given a move command shows
// its path as an arrow, walks there and stays. The map menu's screens and a
// unit's status pages read their words (the unit list's ranks page its
// weapon kinds' icons too), and so do R's help boxes in the map menu and
// on the status page. A second start shows the language
// choice again.
#include "tests/e2e/road_window.h"
#include "tests/harness/road_faces_rom.h"
#include "tests/harness/road_world_map_rom.h"

namespace {

using MainRoadEndToEndTest = RoadWindowTest;

TEST_F(MainRoadEndToEndTest, TheTitleTheIntroChapterZerosMapAndAUnitsMove) {
  const std::string rom = WriteSyntheticRom();
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(StartRoad(rom)) << Log();

  // The language choice waits first: its cards and labels show, and the
  // hand moves with Down; it goes back to the first language (the road's
  // words are English ones) by its place.
  const bool languages = WaitForProgram([&] { return Capture().Colours() >= 4; }, kLongWait);
  ASSERT_TRUE(languages) << "the language choice is one colour; " << Log();
  const auto [english, next] = CheckTheMarkMoves("language", kHandColor, &Picture::LineOf);
  ASSERT_FALSE(HasFailure());
  EXPECT_GT(next, english) << "Down moved the hand up";
  ASSERT_TRUE(BackToTheFirst(kHandColor, english))
      << "the hand did not go back to the first language; " << Log();

  // A takes it; the boot screen says what the ROM is, and its prompt, on
  // the layer that pulses, waits for A.
  const auto bootPrompt = [](const Picture& p) { return p.Reads(kBootPromptWords); };
  ASSERT_TRUE(TapOnceUntil(XK_x, bootPrompt, kLongWait))
      << "no boot prompt; " << Capture().TextShown() << Log();
  Keep(Capture(), "boot_prompt");
  for (const char* words : kBootScreenWords) EXPECT_TRUE(Capture().Reads(words)) << words;

  // A leaves it; the second boot screen and the opening follow, and A (or
  // Start) skips the opening to the title: its name on its band, and its
  // prompt blinking in shades that all read.
  const auto titleShown = [](const Picture& p) { return p.Count(kTitleFront) > p.width * p.height / 8; };
  ASSERT_TRUE(TapUntil(XK_x, titleShown)) << "no title; " << Log();
  const auto titleRead = [](const Picture& p) {
    return p.Reads(kTitleWords[0]) && p.Reads(kTitleWords[1]) && p.Reads(kTitlePromptWords);
  };
  const bool titleWords = WaitForProgram([&] { return titleRead(Capture()); }, kLongWait);
  Keep(Capture(), "title");
  EXPECT_TRUE(titleWords) << "the title reads " << Capture().TextShown() << Log();

  // Start opens the file menu; on a blank save memory A takes new game,
  // mode 0 and slot 0, each screen marking its chosen entry; then the intro
  // shows. Start again skips it, and chapter 0's map appears in its colour.
  Tap(XK_Return);
  const auto fileMenu = [](const Picture& p) { return p.LineOf(kOtherEntryColor) >= 0; };
  ASSERT_TRUE(WaitForProgram([&] { return fileMenu(Capture()); }, kLongWait)) << "no file menu; " << Log();
  const double fileFirst = CheckTheMarkMoves("file_menu", kOtherEntryColor, &Picture::LineOf).first;
  ASSERT_TRUE(BackToTheFirst(kOtherEntryColor, fileFirst))
      << "file_menu: not back on the first entry; " << Log();
  // The pair of hands beside the chosen entry both point at it: the right
  // one is the left one mirrored. A hand's palm is its widest part, so each
  // hand's ink leans to its outer side, away from the finger.
  {
    const Picture p = Capture();
    for (const bool rightHand : {false, true}) {
      int count = 0, first = 240, last = -1;
      double sum = 0;
      for (size_t i = 0; i < p.pixels.size(); ++i) {
        const int column = static_cast<int>(i % static_cast<size_t>(p.width)) * 240 / p.width;
        if ((column >= 120) != rightHand || !Near(p.pixels[i], kChoiceHandColor)) continue;
        ++count;
        sum += column;
        first = std::min(first, column);
        last = std::max(last, column);
      }
      ASSERT_GT(count, 0) << (rightHand ? "the right hand" : "the left hand");
      const double lean = sum / count - (first + last) / 2.0;
      EXPECT_GT(rightHand ? lean : -lean, 0.5)
          << (rightHand ? "the right hand" : "the left hand") << " points away from the entry";
    }
  }
  ASSERT_TRUE(TapOnceUntil(XK_x, ModeChoiceShown)) << "no mode choice; " << Log();
  const double modeFirst = CheckTheMarkMoves("mode_choice", kOtherPanelColor, &Picture::LineOf).first;
  ASSERT_TRUE(BackToTheFirst(kOtherPanelColor, modeFirst))
      << "mode_choice: not back on the first entry; " << Log();
  // Its hand, at the screen's left edge, shows whole: as the slot choice's.
  const int modeHand = Capture().Count(kChoiceHandColor);
  ASSERT_TRUE(TapOnceUntil(XK_x, SlotChoiceShown)) << "no slot choice; " << Log();
  const double slotFirst = CheckTheMarkMoves("slot_choice", kOtherPanelColor, &Picture::LineOf).first;
  ASSERT_TRUE(BackToTheFirst(kOtherPanelColor, slotFirst))
      << "slot_choice: not back on the first entry; " << Log();
  EXPECT_GT(modeHand, 0);
  EXPECT_EQ(modeHand, Capture().Count(kChoiceHandColor)) << "the mode choice's hand is cut";
  const auto introShown = [](const Picture& p) { return p.Count(kIntroShade) > p.width * p.height / 4; };
  ASSERT_TRUE(TapUntil(XK_x, introShown)) << "no intro; " << Log();
  Tap(XK_Return);
  // The pass over the world map follows; then a player in a hurry presses
  // A twice as the chapter's title card shows, the second press skipping
  // the title: the map still shows its ground.
  const uint32_t grass = Shown(road_world_map::kGrass);
  const auto countryShown = [&](const Picture& p) { return p.Count(grass) > p.width * p.height / 2; };
  ASSERT_TRUE(WaitForProgram([&] { return countryShown(Capture()); }, kLongWait))
      << "no world map; " << Log();
  ASSERT_TRUE(WaitForProgram([&] { return !countryShown(Capture()); }, kLongWait))
      << "the world map stays; " << Log();
  ASSERT_TRUE(WaitForProgram([&] { return Capture().Shows("Chapter"); }, kLongWait))
      << "no title card; " << Capture().TextShown() << Log();
  BriefTap(XK_x);
  std::this_thread::sleep_for(300ms);
  BriefTap(XK_x);
  const auto mapShown = [](const Picture& p) { return p.Count(kMapColor) > p.width * p.height / 2; };
  const bool mapped = WaitForProgram([&] { return mapShown(Capture()); }, kLongWait);
  Keep(Capture(), "chapter0");
  EXPECT_TRUE(mapped) << "chapter 0's map; " << Log();
  // Its units stand on it once the chapter's opening has brought them in.
  const auto unitsShown = [](const Picture& p) { return UnitPixels(p) > p.width * p.height / 200; };
  const bool units = WaitForProgram([&] { return unitsShown(Capture()); }, kLongWait);
  Keep(Capture(), "units");
  EXPECT_TRUE(units) << "chapter 0's units; " << Log();

  // The player phase waits at its free cursor, which starts on the first
  // unit: once it has rested there a few frames that unit is drawn walking
  // on the spot, with the cursor's corners around it. Each army shows in its
  // colour where no window covers it. Keys sent before would fall into the
  // phase's opening.
  Cells standing, players;
  for (const main_road::Placement& unit : main_road::kFirstChapterUnits) {
    standing.insert({unit.x, unit.y});
    if (unit.side != main_road::kEnemySide) players.insert({unit.x, unit.y});
  }
  const Cell first = {main_road::kFirstChapterUnits[0].x, main_road::kFirstChapterUnits[0].y};
  // The foe stands in the map's lower right corner, under the terrain
  // window: the window is drawn over him, not he over it.
  const auto idle = [&](const Picture& p) {
    return ArmyCells(p, kPlayerColor) == players && UnitsStandOn(p, standing) &&
           ArmyCells(p, kEnemyColor).empty() && WalkingUnitCells(p) == Cells{first} &&
           CursorCells(p) == Cells{first};
  };
  const bool ready = WaitForProgram([&] { return idle(Capture()); }, kLongWait);
  Keep(Capture(), "free_cursor");
  ASSERT_TRUE(ready) << "the free cursor on the first unit; players at "
                     << Describe(ArmyCells(Capture(), kPlayerColor)) << ", enemies at "
                     << Describe(ArmyCells(Capture(), kEnemyColor)) << ", cursor at "
                     << Describe(CursorCells(Capture())) << Log();
  // The unit window names the unit under the cursor and shows its HP; the
  // goal window says the chapter's goal.
  const auto windows = [](const Picture& p) {
    return p.ShowsAll({status_screens_rom::kCharacterNames[0], "HP", status_screens_rom::kGoal});
  };
  EXPECT_TRUE(WaitForProgram([&] { return windows(Capture()); }, 4))
      << "the map's windows read " << Capture().TextShown();

  // A selects it: the squares it can reach cover the map in blue.
  const auto rangeShown = [](const Picture& p) { return p.Count(kMapColor) < p.width * p.height * 17 / 20; };
  const bool selected = TapOnceUntil(XK_x, rangeShown);
  Keep(Capture(), "range");
  ASSERT_TRUE(selected) << "no range after A; " << Log();

  // Up held runs the cursor to the map's top edge, three cells above the
  // unit and within its reach: neither a missed repeat nor an extra one
  // changes where it stops. A sends the unit there; it walks, and the
  // action menu opens with it drawn walking on its new cell.
  Tap(XK_Up, 1500ms);
  // The path to the cursor shows as an arrow.
  EXPECT_TRUE(WaitForProgram([&] { return Capture().ConsolePixels(kPathArrowColor) > 6; }, 4))
      << "no path arrow";
  Keep(Capture(), "path");
  const Cell destination = {first.x, 0};
  Cells moved = standing;
  moved.erase(first);
  moved.insert(destination);
  // The unit reaches its cell a frame or more before the menu opens.
  const auto arrived = [&](const Picture& p) {
    return !rangeShown(p) && UnitCells(p) == moved && WalkingUnitCells(p) == Cells{destination} &&
           p.LineOf(kMenuBarColor) >= 0;
  };
  const bool walked = TapOnceUntil(XK_x, arrived);
  Keep(Capture(), "moved");
  ASSERT_TRUE(walked) << "the unit did not walk from " << Describe({first}) << "to "
                      << Describe({destination}) << ", or no action menu marks an entry; units at "
                      << Describe(UnitCells(Capture())) << Log();

  // Wait, the menu's last entry (Up wraps the bar there, below the first):
  // the unit stays, standing on its new cell in the colour of units that
  // have acted; the others have not moved. Up is sent again only while the
  // bar has not moved, so that the unit's items are never opened instead.
  const double firstCommand = SettledPlace(kMenuBarColor, &Picture::LineOf);
  ASSERT_GT(MoveMark(XK_Up, kMenuBarColor, &Picture::LineOf, "action_menu"), firstCommand)
      << "Up did not wrap the bar to Wait; " << Capture().TextShown();
  const auto waited = [&](const Picture& p) {
    return UnitsStandOn(p, moved) && ArmyCells(p, kActedColor) == Cells{destination} &&
           WalkingUnitCells(p).empty();
  };
  const bool stayed = TapOnceUntil(XK_x, waited);
  Keep(Capture(), "waited");
  ASSERT_TRUE(stayed) << "after Wait; units at " << Describe(UnitCells(Capture())) << ", acted "
                      << Describe(ArmyCells(Capture(), kActedColor)) << ", walking "
                      << Describe(WalkingUnitCells(Capture())) << Log();

  // A on the empty cell to its right opens the map menu, whose bar marks the
  // chosen entry and follows Down and Up. Suspend saves and brings the title
  // back once.
  Tap(XK_Right);
  const auto mapMenu = [](const Picture& p) { return p.LineOf(kMenuBarColor) >= 0; };
  const auto menuClosed = [](const Picture& p) { return p.LineOf(kMenuBarColor) < 0; };
  ASSERT_TRUE(TapOnceUntil(XK_x, mapMenu)) << "no map menu; " << Log();
  const double unitsLine = CheckTheMarkMoves("map_menu", kMenuBarColor, &Picture::LineOf).first;
  ASSERT_FALSE(HasFailure());
  // R shows the help of the entry under the hand in words, in its box; R
  // again closes it.
  ASSERT_TRUE(HelpReads("See your units", "map_menu_help"))
      << "R did not close the map menu's help; " << Log();
  // Units, Status, Options, Suspend, End, a text line (16 console lines)
  // each: Suspend is three entries down.
  constexpr int kMenuEntryLines = 16;

  // The screens the map menu opens read their words: the unit list its
  // headings and the units' rows, the chapter status the goal and the
  // leader's panel, the options their title and rows. B leaves each for the
  // map, and A on the empty cell opens the menu again.
  struct MenuScreen {
    const char* name;
    int entry;
    std::vector<std::string> words;
  };
  const MenuScreen screens[] = {
      {"units", 0, {"Name", status_screens_rom::kCharacterNames[0], status_screens_rom::kClassName, "18/18"}},
      {"status",
       1,
       {status_screens_rom::kGoal, status_screens_rom::kCharacterNames[0], "LV 1 HP 18/18", "Chapter",
        "A:Find"}},
      {"options", 2, {"Options", "Norm Fast", "Terrain  On No", "Battle scenes shown"}},
  };
  for (const MenuScreen& screen : screens) {
    ASSERT_TRUE(MoveMarkTo(kMenuBarColor, unitsLine + screen.entry * kMenuEntryLines))
        << "the bar did not reach " << screen.name << "; " << Log();
    const auto reads = [&](const Picture& p) { return p.ShowsAll(screen.words); };
    const bool opened = TapOnceUntil(XK_x, reads, kLongWait / 2);
    Keep(Capture(), screen.name);
    ASSERT_TRUE(opened) << screen.name << " reads " << Capture().TextShown() << Log();
    if (screen.entry == 0) {
      // Right turns the list's pages (each names itself at the top left)
      // to its ranks page, whose headings are the weapon kinds' icons:
      // their letters read in the colours they have on the status page,
      // not dark on their dark boxes.
      for (int taps = 0; taps < 10; ++taps) {
        const std::string before = Capture().TextShown();
        if (before.find("Ranks") != std::string::npos) break;
        BriefTap(XK_Right);
        WaitForProgram([&] { return Capture().TextShown() != before; }, 0.5);
      }
      const bool icons = WaitForProgram([&] { return Capture().ShowsAll({"Ranks", "Sw", "Ax", "Bo"}); }, 4);
      Keep(Capture(), "units_ranks");
      EXPECT_TRUE(icons) << "the list's ranks page reads " << Capture().TextShown() << Log();
    }
    if (screen.entry == 1) {
      // R's help on the chapter status leaves the leader's small portrait
      // whole beside it.
      const double face = Capture().ConsolePixels(Shown(road_faces::kFaceSkin));
      EXPECT_GT(face, 20) << "the leader's portrait";
      const bool help = TapOnceUntil(XK_s, [](const Picture& p) { return p.Shows("The turn now"); });
      Keep(Capture(), "status_help");
      EXPECT_TRUE(help) << "the status's help reads " << Capture().TextShown() << Log();
      // Its hand stands right of the turn's figure on the turn's own line
      // (lines 108-123, left of the unit panel's frame at x 99), pointing
      // back at it, clear of the word's light grey ink and the figure's
      // yellow, however it bobs.
      for (int look = 0; look < 5; ++look) {
        const Picture p = Capture();
        int handStart = 240, inkEnd = -1;
        for (int y = 108 * p.height / 160; y < 124 * p.height / 160; ++y)
          for (int x = 8 * p.width / 240; x < 98 * p.width / 240; ++x) {
            const uint32_t pixel = p.pixels[static_cast<size_t>(y) * p.width + x];
            const int red = pixel >> 16 & 0xFF, green = pixel >> 8 & 0xFF, blue = pixel & 0xFF;
            const int column = x * 240 / p.width;
            if (Near(pixel, kHandColor)) {
              handStart = std::min(handStart, column);
            } else if ((red >= 140 && std::abs(red - green) < 8 && blue >= red && blue - red < 32) ||
                       (red >= 180 && green >= 150 && blue < 100)) {
              inkEnd = std::max(inkEnd, column);
            }
          }
        EXPECT_LT(handStart, 240) << "the help's hand on the turn's line";
        EXPECT_GE(inkEnd, 0) << "the turn's word and figure";
        EXPECT_GT(handStart, inkEnd) << "the help's hand over the turn's word or figure";
        WaitForProgramFrames(0.1);
      }
      EXPECT_GT(Capture().ConsolePixels(Shown(road_faces::kFaceSkin)), face * 0.9)
          << "the portrait while the help shows; " << Log();
      ASSERT_TRUE(TapOnceUntil(XK_s, [](const Picture& p) { return !p.Shows("The turn now"); }))
          << "R did not close the status's help; " << Log();
    }
    ASSERT_TRUE(TapUntil(XK_z, [&](const Picture& p) { return mapShown(p) && menuClosed(p); }))
        << "B did not leave " << screen.name << "; " << Log();
    ASSERT_TRUE(TapOnceUntil(XK_x, mapMenu)) << "no map menu after " << screen.name << "; " << Log();
  }

  // R on the waited unit opens its status: its name, class and figures.
  // Left and Right are sent again only while the cursor has not reached its
  // cell, so that a tap the game missed cannot leave it on another one.
  const Cell besideUnit = {destination.x + 1, destination.y};
  // The cursor's corners reach into the cells around it as it breathes: the
  // cell it stands on is the one they always touch.
  const auto cursorOn = [&](const Cell& cell) {
    return [&, cell](const Picture& p) {
      return mapShown(p) && menuClosed(p) && CursorCells(p).count(cell) > 0;
    };
  };
  ASSERT_TRUE(TapUntil(XK_z, [&](const Picture& p) { return mapShown(p) && menuClosed(p); }))
      << "B did not close the map menu; " << Log();
  // Brief presses, each sent again only while the cursor has not moved:
  // one held on a busy machine could reach the key's repeat.
  const auto walkTo = [&](KeySym key, const Cell& cell) {
    const auto there = cursorOn(cell);
    for (int taps = 0; taps < 3; ++taps) {
      if (there(Capture())) return true;
      const Cells before = CursorCells(Capture());
      BriefTap(key);
      WaitForProgram([&] { return CursorCells(Capture()) != before; }, 4);
    }
    return there(Capture());
  };
  ASSERT_TRUE(walkTo(XK_Left, destination))
      << "the cursor did not reach the waited unit; it is on " << Describe(CursorCells(Capture())) << Log();
  const auto unitStatus = [](const Picture& p) {
    return p.ShowsAll({status_screens_rom::kClassName, "HP 18/18", "Str", "Mov 5", "LV 1", "E  0"});
  };
  const bool statusShown = TapOnceUntil(XK_s, unitStatus, kLongWait / 2);
  Keep(Capture(), "unit_status");
  ASSERT_TRUE(statusShown) << "the unit's status reads " << Capture().TextShown() << Log();
  // The panel shows the unit's face, not pieces of the page's words.
  EXPECT_GT(Capture().ConsolePixels(Shown(road_faces::kFaceSkin)), 200)
      << "the status panel's face; " << Log();
  // R shows the help of the field the hand points at, the first page's
  // strength, in words; R again closes it.
  ASSERT_TRUE(HelpReads("Strength: weapon damage", "unit_status_help"))
      << "R did not close the status page's help; " << Log();
  // Right turns to the items page, with its battle figures' heading, and
  // to the ranks page, each weapon kind named.
  const auto itemsPage = [](const Picture& p) { return p.ShowsAll({"Combat", "Rng"}); };
  const bool itemsShown = TapOnceUntil(XK_Right, itemsPage);
  Keep(Capture(), "unit_items");
  EXPECT_TRUE(itemsShown) << "the items page reads " << Capture().TextShown() << Log();
  const auto ranksPage = [](const Picture& p) { return p.ShowsAll({"Sw", "Ax", "Bo"}); };
  const bool ranksShown = TapOnceUntil(XK_Right, ranksPage);
  Keep(Capture(), "unit_ranks");
  EXPECT_TRUE(ranksShown) << "the ranks page reads " << Capture().TextShown() << Log();
  ASSERT_TRUE(TapUntil(XK_z, [&](const Picture& p) { return mapShown(p) && menuClosed(p); }))
      << "B did not leave the unit's status; " << Log();
  ASSERT_TRUE(walkTo(XK_Right, besideUnit))
      << "the cursor did not go back beside the unit; it is on " << Describe(CursorCells(Capture())) << Log();
  ASSERT_TRUE(TapOnceUntil(XK_x, mapMenu)) << "no map menu after the unit's status; " << Log();
  ASSERT_TRUE(MoveMarkTo(kMenuBarColor, unitsLine + 3 * kMenuEntryLines))
      << "the bar did not reach Suspend; " << Log();
  Keep(Capture(), "suspend_chosen");
  for (int taps = 0; taps < 3 && !menuClosed(Capture()); ++taps) {
    BriefTap(XK_x);
    WaitForProgram([&] { return menuClosed(Capture()); }, 4);
  }
  ASSERT_TRUE(WaitForProgram([&] { return titleShown(Capture()); }, kLongWait))
      << "Suspend did not bring the title back; " << Log();
  Keep(Capture(), "suspended");

  // Start on the title opens the file menu (should the title have moved on
  // to its attract sequence meanwhile, B brings it back).
  const bool fileMenuAgain = WaitForProgram(
      [&] {
        const Picture p = Capture();
        if (fileMenu(p)) return true;
        BriefTap(titleShown(p) ? XK_Return : XK_z);
        std::this_thread::sleep_for(300ms);
        return false;
      },
      kLongWait);
  ASSERT_TRUE(fileMenuAgain) << "no file menu after Suspend; " << Log();
  Keep(Capture(), "file_menu_resume");

  // A on its first entry (resume) and on the suspended game's slot: the
  // chapter comes back as it was, the waited unit in the acted colour on its
  // new cell, the others where they stood. A is sent only while a menu
  // shows, so that none reaches the map.
  const auto choosing = [](const Picture& p) {
    return p.LineOf(kOtherEntryColor) >= 0 || p.LineOf(kOtherPanelColor) >= 0;
  };
  const auto resumed = [&](const Picture& p) {
    return mapShown(p) && UnitsStandOn(p, moved) && ArmyCells(p, kActedColor) == Cells{destination};
  };
  const bool back = WaitForProgram(
      [&] {
        const Picture p = Capture();
        if (resumed(p)) return true;
        if (choosing(p)) BriefTap(XK_x);
        std::this_thread::sleep_for(300ms);
        return false;
      },
      kLongWait);
  ASSERT_TRUE(back) << "the resume; units at " << Describe(UnitCells(Capture())) << Log();
  Keep(Capture(), "resumed");
  EXPECT_EQ(CloseAndWait(window_), 0) << Log();

  // The next start shows the language choice again, as every start of the
  // game does, its hand on the language taken before.
  ASSERT_TRUE(StartRoad(rom)) << Log();
  ASSERT_TRUE(WaitForProgram([&] { return Capture().Colours() >= 4; }, kLongWait))
      << "no language choice at the second start; " << Log();
  Keep(Capture(), "language_again");
  EXPECT_NEAR(SettledPlace(kHandColor, &Picture::LineOf), english, 4);
  EXPECT_EQ(CloseAndWait(window_), 0) << Log();
}

}  // namespace
