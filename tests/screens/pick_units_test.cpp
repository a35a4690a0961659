// Pick Units: what A does to the highlighted unit, the link arena's team
// list, the cursor's edges and scroll, the status screen as a child and
// Start, which begins the chapter without the main menu's list.
#include "screens/pick_units.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "engine/display/palette.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/graphics/copy.h"
#include "engine/text/glyph_cache.h"
#include "engine/text/messages.h"
#include "engine/ui/help_box.h"
#include "engine/ui/window.h"
#include "events/text/face_slots.h"
#include "link/link_arena.h"
#include "mapplay/battle_map_main.h"
#include "port/core/memory_map.h"
#include "port/core/video_writes.h"
#include "screens/prep_main_menu.h"
#include "screens/prep_menu_list.h"
#include "screens/prep_unit_list.h"
#include "screens/prep_windows.h"
#include "screens/status_screen.h"
#include "screens/unit_list.h"
#include "tests/events/face_fixture.h"
#include "tests/harness/encoders.h"
#include "tests/harness/map_sprite_rom.h"
#include "tests/harness/menu_texts.h"
#include "tests/harness/picture_text.h"
#include "tests/harness/prep_screens_fixture.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/ui/list_figures.h"

namespace {

class PickUnitsTest : public PrepScreensTest {
 protected:
  static bool PickUnitsReady(Proc* screen) {
    return screen && ProcIsLive(screen) && screen->holdCount == 0 && screen->routine != nullptr &&
           screen->routine != ProcSleepRoutine && !IsBrightnessFadeInRunning() &&
           !IsBrightnessFadeOutRunning();
  }

  static bool AtMenuReady(Proc* menu) {
    return menu && IsPrepMenuOpen() && menu->holdCount == 0 && menu->routine != nullptr &&
           menu->routine != ProcSleepRoutine && !IsBrightnessFadeInRunning();
  }

  // The main menu started, and Pick Units chosen from it.
  Proc* OpenPickUnits(bool linkArena = false) {
    menu_ = linkArena ? StartLinkArenaAtMenu() : StartAtMenu();
    EXPECT_GE(driver_.RunUntil([this] { return AtMenuReady(menu_); }, 120), 0);
    Tap(kKeyA, 1);
    Proc* screen = nullptr;
    EXPECT_GE(driver_.RunUntil(
                  [&screen] {
                    screen = ProcFindByScript(kPickUnitsScript);
                    return PickUnitsReady(screen);
                  },
                  120),
              0);
    driver_.Frame();
    driver_.Start();
    driver_.Clear();
    return screen;
  }

  static PickUnitsState* State(Proc* screen) { return ProcUserArea<PickUnitsState>(screen); }

  // With the readable font: unit 1, "Ash", carrying the items named, each
  // with `uses` uses, and unit 2 beside it.
  MapUnit* PutAsh(std::span<const char* const> items, int uses) {
    ReadScreens();
    PrepChapter(2);
    for (size_t k = 0; k < items.size(); ++k) {
      const int item = 20 + static_cast<int>(k);
      ItemSheet sheet = Item(item, 0, 9, 10, 10);
      sheet.nameTextId = static_cast<uint16_t>(0xB10 + k);
      rom_.PutItem(item, sheet);
      rom_.SetText(sheet.nameTextId, items[k]);
    }
    CharacterSheet sheet = Character(1, 1);
    sheet.nameTextId = 0xB01;
    rom_.PutCharacter(1, sheet);
    rom_.SetText(sheet.nameTextId, "Ash");
    rom_.Install();
    MapUnit* unit = PrepUnit(1);
    for (size_t k = 0; k < items.size(); ++k) unit->items[k] = static_cast<uint16_t>((20 + k) | uses << 8);
    PrepUnit(2);
    return unit;
  }

  // Ink for the hand's first tile, which the test ROM leaves blank, in a
  // colour of its palette: a name ends before the hand only where it shows.
  static void InkTheHand() {
    VideoWriterScope writer("hand", 0);
    const std::vector<uint8_t> ink(32, 0x11);
    CopyData(ink.data(), ConsoleAddress<void>(kObjVramBase), ink.size());
    const uint16_t white[2] = {0, 0x7FFF};
    LoadPaletteData(white, 16 * 32, sizeof white);
  }

  std::vector<int> Team() const {
    return std::vector<int>(gArenaTeamMemberList, gArenaTeamMemberList + kArenaTeamSize);
  }

  Proc* menu_ = nullptr;
};

TEST_F(PickUnitsTest, ATogglesTheHighlightedUnitWithinTheRules) {
  constexpr uint32_t kOut = kUnitUndeployed | kUnitActed;
  struct Case {
    const char* name;
    bool linkArena;
    int deployedBefore;  // the count before A; unit 2 is deployed
    std::vector<int> fixed;
    int character;   // of the highlighted unit, slot 1
    uint32_t state;  // its state
    bool unarmed;    // it carries nothing
    int answer;      // sound or notice
    uint32_t stateAfter;
    int deployedAfter;
    std::vector<int> team;
  };
  const Case cases[] = {
      {"locked", false, 2, {}, 1, kUnitDeployLocked, false, 3132, kUnitDeployLocked, 2, {2, 0, 0, 0, 0}},
      {"fixed", false, 2, {1}, 1, 0, false, 108, 0, 2, {2, 1, 0, 0, 0}},
      {"withdrawn", false, 2, {}, 1, 0, false, 107, kOut, 1, {2, 0, 0, 0, 0}},
      {"deployed", false, 1, {}, 1, kOut, false, 106, 0, 2, {2, 1, 0, 0, 0}},
      {"the cap", false, 3, {}, 1, kOut, false, 108, kOut, 3, {2, 0, 0, 0, 0}},
      {"link arena: character 30", true, 1, {}, 30, kOut, false, 2157, kOut, 1, {2, 0, 0, 0, 0}},
      {"link arena: character 35", true, 1, {}, 35, kOut, false, 2157, kOut, 1, {2, 0, 0, 0, 0}},
      {"link arena: character 44", true, 1, {}, 44, kOut, false, 2157, kOut, 1, {2, 0, 0, 0, 0}},
      {"link arena: character 31", true, 1, {}, 31, kOut, false, 106, 0, 2, {2, 31, 0, 0, 0}},
      {"link arena: no weapon to keep", true, 1, {}, 1, kOut, true, 2156, kOut, 1, {2, 0, 0, 0, 0}},
      {"link arena: nobody is fixed", true, 2, {1}, 1, 0, false, 107, kOut, 1, {2, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrepChapter(3, c.fixed);
    PrepUnit(1, c.state, c.character);
    if (c.unarmed) UnitBySlot(1)->items[0] = 0;
    PrepUnit(2);
    if (c.linkArena)
      EnterLinkArenaMode();
    else
      LeaveLinkArenaMode();
    ClearArenaTeamMemberList();
    Proc* screen = OpenPickUnits(c.linkArena);
    ASSERT_NE(screen, nullptr);
    // The main menu puts the deployed first.
    const int index = FindPrepListIndexByCharacter(c.character);
    MapUnit* unit = GetPrepListUnit(index);
    ASSERT_EQ(UnitCharacterNumber(unit), c.character);
    State(screen)->cursor = State(screen)->previousCursor = static_cast<uint16_t>(index);
    ClearArenaTeamMemberList();
    AppendArenaTeamMember(2);
    State(screen)->deployedCount = static_cast<uint8_t>(c.deployedBefore);
    if (!(c.state & (kUnitUndeployed | kUnitDeployLocked))) AppendArenaTeamMember(c.character);
    Sounds();
    EXPECT_EQ(TogglePickUnitsEntry(screen), c.answer);
    driver_.Poll();
    const HelpBoxProc* box = FindHelpBox();
    EXPECT_EQ(box ? box->textId : 0, c.answer > 1000 ? c.answer : 0) << "a notice for a reason";
    EXPECT_EQ(Sounds(), c.answer < 1000 ? std::vector<int>{c.answer} : std::vector<int>{});
    EXPECT_EQ(unit->state, c.stateAfter);
    EXPECT_EQ(State(screen)->deployedCount, c.deployedAfter);
    EXPECT_EQ(Team(), c.team);
    ProcTerminate(menu_);
    ClearArenaTeamMemberList();
  }
}

TEST_F(PickUnitsTest, TheTeamListClosesUpWhenAMemberIsWithdrawn) {
  PrepChapter(5);
  for (int id = 1; id <= 5; ++id) PrepUnit(id, kUnitUndeployed | kUnitActed);
  ClearArenaTeamMemberList();
  Proc* screen = OpenPickUnits();
  ASSERT_NE(screen, nullptr);
  auto toggle = [screen](int index) {
    State(screen)->cursor = State(screen)->previousCursor = static_cast<uint16_t>(index);
    return TogglePickUnitsEntry(screen);
  };
  for (int index : {0, 3, 1, 4}) EXPECT_EQ(toggle(index), 106);
  EXPECT_EQ(Team(), (std::vector<int>{1, 4, 2, 5, 0}));
  EXPECT_EQ(toggle(3), 107);
  EXPECT_EQ(Team(), (std::vector<int>{1, 2, 5, 0, 0}));
  EXPECT_EQ(toggle(2), 106);
  EXPECT_EQ(toggle(3), 106);
  EXPECT_EQ(Team(), (std::vector<int>{1, 2, 5, 3, 4}));
  EXPECT_EQ(State(screen)->deployedCount, 5);
  ProcTerminate(menu_);
  ClearArenaTeamMemberList();
}

// The count panel: deployed count, separator 22 and cap in colour 4 when
// full, else 2; the portrait follows the highlighted unit.
TEST_F(PickUnitsTest, TheCountPanelAndThePortraitShowWhatIsHighlighted) {
  PrepChapter(3);
  face_rom::PutTable(rom_.Builder());
  for (int character = 1; character <= 3; ++character) {
    CharacterSheet sheet = Character(character, 1);
    sheet.portraitId = static_cast<uint16_t>(character);
    rom_.PutCharacter(character, sheet);
  }
  rom_.Install();
  BuildFaceTable(ConsoleAddress<const uint8_t>(face_rom::kTableAddress));
  for (int id = 1; id <= 3; ++id) PrepUnit(id);
  Proc* screen = OpenPickUnits();
  ASSERT_NE(screen, nullptr);
  const auto expectCounts = [](int deployed, int cap, int color) {
    uint16_t expected[64] = {};
    PrintNumberOrDashes(expected + 2, color, deployed);
    PutSpecialGlyph(expected + 3, color, 22);
    PrintNumberOrDashes(expected + 5, color, cap);
    const uint16_t* row = BgMapBuffer(0) + 23;  // the count row's right end
    for (int line = 0; line < 2; ++line)
      for (int x = 2; x <= 5; ++x)
        EXPECT_EQ(row[32 * line + x], expected[32 * line + x]) << "column " << x << ", tile row " << line;
  };
  const auto face = [] { return gFaceSlots[0] ? static_cast<int>(FaceOf(gFaceSlots[0])->faceId) : -1; };
  {
    SCOPED_TRACE("full: colour 4");
    expectCounts(3, 3, 4);
  }
  EXPECT_EQ(face(), UnitPortraitId(GetPrepListUnit(0)));
  Tap(kKeyA, 2);
  {
    SCOPED_TRACE("one withdrawn: colour 2");
    expectCounts(2, 3, 2);
  }
  Tap(kKeyRight, 2);
  ASSERT_EQ(State(screen)->cursor, 1);
  EXPECT_EQ(face(), UnitPortraitId(GetPrepListUnit(1))) << "the portrait follows the cursor";
  EXPECT_NE(UnitPortraitId(GetPrepListUnit(0)), UnitPortraitId(GetPrepListUnit(1)));
  Tap(kKeyB, 2);
  ASSERT_GE(driver_.RunUntil([this] { return AtMenuReady(menu_); }, 120), 0);
  EXPECT_EQ(gFaceSlots[0], nullptr) << "the portrait leaves with the screen";
  ProcTerminate(menu_);
}

TEST(PickUnitsCursorTest, MovesStayInTheListWithoutWrapping) {
  struct Case {
    int count, cursor;
    uint16_t key;
    int after;
  };
  const Case cases[] = {
      {5, 4, kKeyRight, 4},  // the last unit of an odd list has no right neighbour
      {5, 3, kKeyDown, 3},   // the row below holds only a left unit
      {5, 2, kKeyDown, 4},  {5, 1, kKeyUp, 1},    {5, 3, kKeyUp, 1},    {5, 0, kKeyLeft, 0},
      {5, 1, kKeyLeft, 0},  {5, 0, kKeyRight, 1}, {5, 1, kKeyRight, 1}, {1, 0, kKeyRight, 0},
      {1, 0, kKeyDown, 0},  {6, 3, kKeyDown, 5},  {6, 4, kKeyRight, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " units, " << c.cursor << " key " << c.key);
    EXPECT_EQ(PickUnitsMoveCursor(c.cursor, c.count, c.key), c.after);
  }
}

TEST(PickUnitsScrollTest, TheScrollIsAdjustedSoThatTheCursorRowShows) {
  struct Case {
    int cursor, scroll, count, after;
  };
  const Case cases[] = {
      {0, 32, 20, 0},    // above the view, the first row: to the top
      {1, 32, 20, 0},    // the first row's right unit
      {5, 48, 20, 16},   // above the view: one row above the cursor's
      {4, 32, 20, 16},   // on the top row while scrolled: one row up
      {6, 32, 20, 32},   // in the view
      {8, 0, 20, 0},     // row 4: in the view
      {10, 0, 20, 16},   // row 5, more rows below: row 5 fourth from the top
      {14, 0, 20, 48},   // row 7
      {19, 0, 20, 64},   // the last row: five rows above it
      {0, 0, 20, 0},     // at the top already
      {10, 0, 12, 0},    // row 5 of six: nothing below
      {12, 0, 13, 16},   // row 6, the last
      {11, 16, 13, 16},  // row 5 with one row below, the view one row down already
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "cursor " << c.cursor << " scroll " << c.scroll << " of " << c.count);
    EXPECT_EQ(PickUnitsAdjustScroll(c.cursor, c.scroll, c.count), c.after);
  }
}

TEST_F(PickUnitsTest, MovingPastTheFifthRowScrollsOneRowFourPixelsAFrame) {
  PrepChapter(16);
  for (int id = 1; id <= 16; ++id) PrepUnit(id);
  Proc* screen = OpenPickUnits();
  ASSERT_NE(screen, nullptr);
  PickUnitsState* s = State(screen);
  for (int n = 0; n < 4; ++n) Tap(kKeyDown, 1);
  EXPECT_EQ(s->cursor, 8);
  EXPECT_EQ(s->scroll, 0);
  driver_.Frame(kKeyDown);
  EXPECT_EQ(s->cursor, 10);
  EXPECT_NE(s->previousCursor, s->cursor) << "the list scrolls";
  EXPECT_NE(gDisplayRegisterShadow.displayControl & 0x6000, 0)
      << "the row below is drawn before the list moves: the band hides it under the frame already";
  std::vector<int> scrolls;
  bool windowedMidScroll = false;  // the sprite band hides units half out of the list
  for (int n = 0; n < 4; ++n) {
    driver_.Frame();
    scrolls.push_back(s->scroll);
    windowedMidScroll |= (gDisplayRegisterShadow.displayControl & 0x6000) != 0;
  }
  EXPECT_EQ(scrolls, (std::vector<int>{4, 8, 12, 16}));
  EXPECT_TRUE(windowedMidScroll);
  driver_.Frame();
  EXPECT_EQ(gDisplayRegisterShadow.displayControl & 0x6000, 0) << "a whole row: no band";
  EXPECT_EQ(s->previousCursor, s->cursor);
  EXPECT_EQ(Sounds(), std::vector<int>(5, 101));
  ProcTerminate(menu_);
}

TEST_F(PickUnitsTest, AfterTheStatusScreenTheCursorAndTheRememberedUnitAreTheOneLastShown) {
  PrepChapter(8);
  for (int id = 1; id <= 8; ++id) PrepUnit(id);
  Proc* screen = OpenPickUnits();
  ASSERT_NE(screen, nullptr);
  Tap(kKeyRight, 1);
  Tap(kKeyDown, 1);
  ASSERT_EQ(State(screen)->cursor, 3);
  Tap(kKeyR, 1);
  ASSERT_GE(driver_.RunUntil([] { return ProcFindByScript(kStatusScreenScript) != nullptr; }, 30), 0);
  EXPECT_EQ(gStatusUnitFilter, kStatusFilterPickUnits);
  SetStatusScreenLastUnit(6);  // the player paged to unit 6
  ProcTerminateAllByScript(kStatusScreenScript);
  ASSERT_GE(driver_.RunUntil([screen] { return PickUnitsReady(screen); }, 30), 0);
  EXPECT_EQ(State(screen)->cursor, 5);
  Tap(kKeyB, 1);
  ASSERT_GE(driver_.RunUntil([this] { return AtMenuReady(menu_); }, 120), 0);
  EXPECT_EQ(GetRememberedPrepCharacter(), 6);
  EXPECT_EQ(AtMenuStateOf(menu_)->deployedCount, 8);
  ProcTerminate(menu_);
}

TEST_F(PickUnitsTest, StartBeginsTheChapterWithoutTheMainMenuOnceSomeoneIsDeployed) {
  struct Case {
    const char* name;
    bool anyoneDeployed;
    std::vector<int> sounds;
    bool finishes;
  };
  const Case cases[] = {
      {"nobody deployed", false, {108}, false},
      {"one deployed", true, {106}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrepChapter(2);
    PrepUnit(1, c.anyoneDeployed ? 0 : kUnitUndeployed);
    PrepUnit(2, kUnitUndeployed);
    gPlayState.eventPending[0] = 0;
    Proc* screen = OpenPickUnits();
    ASSERT_NE(screen, nullptr);
    Tap(kKeyStart, 1);
    EXPECT_EQ(Sounds(), c.sounds);
    bool listShown = false;
    driver_.RunUntil(
        [&listShown] {
          listShown = listShown || IsPrepMenuOpen();
          return FindAtMenu() == nullptr;
        },
        120);
    EXPECT_FALSE(listShown);
    EXPECT_EQ(FindAtMenu() == nullptr, c.finishes);
    EXPECT_EQ((gPlayState.eventPending[0] & kPlayPreparationsFinished) != 0, c.finishes);
    if (FindAtMenu()) ProcTerminate(FindAtMenu());
  }
}

}  // namespace

namespace {

// What a player reads: every name on the first visit, which follows the
// main menu's fade-out, and the same text, without stray ink, once the
// status screen has drawn its own and handed back.
TEST_F(PickUnitsTest, TheTextReadsOnTheFirstVisitAndAfterTheStatusScreen) {
  PrepChapter(4);
  const char* const names[] = {"Ash", "Bram", "Cole", "Dara"};
  for (int character = 1; character <= 4; ++character) {
    CharacterSheet sheet = Character(character, 1);
    sheet.nameTextId = static_cast<uint16_t>(0xB00 + character);
    rom_.PutCharacter(character, sheet);
    rom_.SetText(sheet.nameTextId, names[character - 1]);
  }
  PutReadableMenuTexts(rom_);
  PutReadableFont(rom_.Builder());
  rom_.Install();
  for (int id = 1; id <= 4; ++id) PrepUnit(id);
  Proc* screen = OpenPickUnits();
  ASSERT_NE(screen, nullptr);
  const auto text = [] {
    std::string all;
    for (const PictureTextLine& line : ReadShownText())
      all += std::to_string(line.y) + ": " + line.text + "\n";
    return all;
  };
  const std::string first = text();
  for (const char* name : names) EXPECT_NE(first.find(name), std::string::npos) << name << " in\n" << first;
  EXPECT_EQ(first.find('?'), std::string::npos) << first;

  Tap(kKeyR, 1);
  ASSERT_GE(driver_.RunUntil([] { return ProcFindByScript(kStatusScreenScript) != nullptr; }, 30), 0);
  for (int frame = 0; frame < 30; ++frame) driver_.Frame();
  ProcTerminateAllByScript(kStatusScreenScript);
  ASSERT_GE(driver_.RunUntil([screen] { return PickUnitsReady(screen); }, 60), 0);
  driver_.Frame();
  EXPECT_EQ(text(), first);
  ProcTerminate(menu_);
}

// Units drawn 32 x 32 and 16 x 32 in both columns, every name as wide as
// its line: each figure shows whole at half its size in its 16 x 16 cell,
// off the row above, the window's frame and the left panel; every name has
// its whole line beside every figure size, and no figure stands over a
// name's cell.
TEST_F(PickUnitsTest, LargeFiguresStandInTheirCellsBesideWholeNames) {
  constexpr int kTallClass = 2;
  constexpr int kWideClass = 3;
  constexpr uint32_t kSpriteTable = 0x08200000;
  PrepChapter(4);
  const std::string names[] = {"Wolfgangwilhelm", "Bramwellington", "Coleridgeshire", "Darabellamina"};
  for (int character = 1; character <= 4; ++character) {
    CharacterSheet sheet = Character(character, 1);
    sheet.nameTextId = static_cast<uint16_t>(0xB00 + character);
    rom_.PutCharacter(character, sheet);
    rom_.SetText(sheet.nameTextId, names[character - 1]);
  }
  PutReadableMenuTexts(rom_);
  PutReadableFont(rom_.Builder());
  list_figures::InstallLargeFigureClasses(rom_, Class(kTallClass), Class(kWideClass), kSpriteTable);
  // Row 0: a tall figure, then a wide one; row 1: a wide one, then a tall one.
  const int classes[] = {kTallClass, kWideClass, kWideClass, kTallClass};
  for (int id = 1; id <= 4; ++id) PrepUnit(id)->unitClass = ClassSheetOf(classes[id - 1]);
  Proc* screen = OpenPickUnits();
  ASSERT_NE(screen, nullptr);
  for (int frame = 0; frame < 8; ++frame) driver_.Frame();
  std::string shown;
  for (const PictureTextLine& line : ReadShownText()) shown += line.text + "\n";
  // Each name's line ends where the next column's figure or the scroll bar begins.
  constexpr int kRoom = 40;
  const std::string rows[] = {
      ReadableTextInField(names[0], kRoom) + "  " + ReadableTextInField(names[1], kRoom),
      ReadableTextInField(names[2], kRoom) + "  " + ReadableTextInField(names[3], kRoom),
  };
  for (const std::string& row : rows)
    EXPECT_NE(shown.find(row), std::string::npos) << row << " in\n" << shown;
  EXPECT_EQ(list_figures::FiguresOverInk(2), "");
  // The cells: x 112 and 168, from y 24 a row each 16 pixels.
  int figures = 0;
  EXPECT_EQ(list_figures::FiguresOutOfTheirCells(112, 168 - 112, 24, &figures), "");
  EXPECT_EQ(figures, 4);
  BuildMapSpriteTable(nullptr);
  ProcTerminate(menu_);
}

// The count's words as wide as their lines hold them and its numbers at
// their most digits (ten of twenty deployed), in each text language, with
// the top visible row's figures as tall as they come in both columns (a 16
// x 32 one in one place and a 32 x 32 one in the other, both ways round):
// no figure stands over a cell of the count's words, at rest, where a tall
// figure rises 16 pixels above its row, nor on any frame of the list
// scrolling a row down and back, when the row that leaves and the row that
// comes in pass through the count's row.
TEST_F(PickUnitsTest, TheCountsWordsStandClearOfTheTopRowsFigures) {
  constexpr int kTallClass = 2;
  constexpr int kWideClass = 3;
  constexpr int kTallSprite = 91;  // an example record of the 16 x 32 kind
  constexpr uint32_t kSpriteTable = 0x08200000;
  constexpr int kUnits = 20;
  ReadScreens();  // a font whose letters have widths
  PrepChapter(kUnits);
  ClassSheet tall = Class(kTallClass);
  tall.mapSprite = kTallSprite;
  rom_.PutClass(kTallClass, tall);
  ClassSheet wide = Class(kWideClass);
  wide.mapSprite = list_figures::kWideSprite;
  rom_.PutClass(kWideClass, wide);
  map_sprite_rom::PutFullTable(rom_.Builder(), kSpriteTable);
  // Language 0's words before the number end where its two digits start
  // (the line's fourth column), the words after it fill the rest of the line
  // from 41 pixels in; languages 1-3's words before the number fill their
  // nine tiles, the words after it the eight tiles after two digits.
  for (int language = 0; language <= 3; ++language) {
    const int base = language * kMessagesPerLanguage;
    if (language == 0) {
      rom_.SetText(1411 + base, ReadableWidened("Add", 8 * 3 - 6));
      rom_.SetText(1412 + base, ReadableWidened("more", 8 * 12 - 41));
    } else {
      rom_.SetText(1441 + base, ReadableWidened("Add", 8 * 9));
      rom_.SetText(1442 + base, ReadableWidened("more", 8 * 8 - 19));
    }
  }
  rom_.Install();
  BuildMapSpriteTable(ConsoleAddress<const uint8_t>(kSpriteTable));
  for (int language = 0; language <= 3; ++language) {
    for (const bool wideOnTheRight : {true, false}) {
      SCOPED_TRACE(testing::Message() << "language " << language << ", the 32 x 32 figure on the "
                                      << (wideOnTheRight ? "right" : "left"));
      SetLanguage(language);
      for (int id = 1; id <= kUnits; ++id) PrepUnit(id, id <= kUnits / 2 ? 0 : kUnitUndeployed | 2);
      PrepUnit(1)->unitClass = ClassSheetOf(wideOnTheRight ? kTallClass : kWideClass);
      PrepUnit(2)->unitClass = ClassSheetOf(wideOnTheRight ? kWideClass : kTallClass);
      Proc* screen = OpenPickUnits();
      ASSERT_NE(screen, nullptr);
      const PickUnitsState* s = State(screen);
      ASSERT_EQ(s->cap - s->deployedCount, 10);
      EXPECT_EQ(list_figures::FiguresOverInk(0), "") << "at rest";
      // Down to the fifth row, then to the sixth: the list scrolls a row
      // down; then up to the third row, then to the second: it scrolls back.
      for (const uint16_t key : {kKeyDown, kKeyUp}) {
        for (int n = 0; n < (key == kKeyDown ? 4 : 3); ++n) Tap(key, 1);
        driver_.Frame(key);
        std::vector<int> scrolls;
        for (int frame = 0; frame < 6; ++frame) {
          driver_.Frame();
          scrolls.push_back(s->scroll);
          SCOPED_TRACE(testing::Message() << "scroll " << s->scroll);
          EXPECT_EQ(list_figures::FiguresOverInk(0), "");
        }
        const std::vector<int> expected =
            key == kKeyDown ? std::vector<int>{4, 8, 12, 16, 16, 16} : std::vector<int>{12, 8, 4, 0, 0, 0};
        EXPECT_EQ(scrolls, expected) << "a row down, then back";
      }
      EXPECT_EQ(s->cursor, 2);
      EXPECT_EQ(s->scroll, 0) << "the list is back at its top";
      ProcTerminate(menu_);
    }
  }
  SetLanguage(0);
  BuildMapSpriteTable(nullptr);
}

// Fourteen units, names as wide as their lines, the last one drawn 32
// pixels wide in the seventh row's right place: its figure, held to its
// cell, leaves the sixth row's left name its whole line whether that row
// scrolls into the band or not, and while the list scrolls back.
TEST_F(PickUnitsTest, ALeftNameKeepsItsLineAboveAWideFigureDrawnOrNot) {
  constexpr int kWideClass = 2;
  constexpr uint32_t kSpriteTable = 0x08200000;
  constexpr int kUnits = 14;
  PrepChapter(kUnits);
  const std::string name = "Coleridgeshire";
  for (int character = 1; character <= kUnits; ++character) {
    CharacterSheet sheet = Character(character, 1);
    sheet.nameTextId = static_cast<uint16_t>(0xB00 + character);
    rom_.PutCharacter(character, sheet);
    // The right column's short: the cursor walks down it, and the panel
    // shows only its names.
    rom_.SetText(sheet.nameTextId, character % 2 ? name : "Bram");
  }
  ClassSheet wide = Class(kWideClass);
  wide.mapSprite = list_figures::kWideSprite;
  rom_.PutClass(kWideClass, wide);
  map_sprite_rom::PutFullTable(rom_.Builder(), kSpriteTable);
  PutReadableMenuTexts(rom_);
  PutReadableFont(rom_.Builder());
  rom_.Install();
  BuildMapSpriteTable(ConsoleAddress<const uint8_t>(kSpriteTable));
  for (int id = 1; id <= kUnits; ++id) PrepUnit(id)->unitClass = ClassSheetOf(id == kUnits ? kWideClass : 1);
  Proc* screen = OpenPickUnits();
  ASSERT_NE(screen, nullptr);
  InkTheHand();
  constexpr int kRoom = 40;
  // A wide figure growing left from the right place would take 16 pixels of the line.
  ASSERT_NE(ReadableTextInField(name, kRoom), list_figures::TextWithin(name, kRoom - 16));
  Tap(kKeyRight, 1);
  struct Case {
    const char* state;
    int scroll;
  };
  const Case cases[] = {{"the seventh row out of the band", 0}, {"the seventh row in the band", 16}};
  for (const Case& c : cases) {
    for (int step = 0; step < 12 && State(screen)->scroll < c.scroll; ++step) {
      Tap(kKeyDown, 1);
      for (int frame = 0; frame < 8; ++frame) driver_.Frame();
    }
    ASSERT_EQ(State(screen)->scroll, c.scroll) << c.state;
    for (int frame = 0; frame < 4; ++frame) driver_.Frame();
    // Every visible row's names (row 5's among them) read whole, but for the
    // row the hand points in, where the reader takes the hand for a glyph.
    const std::string row = ReadableTextInField(name, kRoom) + "  Bram";
    std::string shown;
    int whole = 0;
    for (const PictureTextLine& line : ReadShownText()) {
      shown += line.text + "\n";
      whole += line.text.size() >= row.size() &&
               line.text.compare(line.text.size() - row.size(), row.size(), row) == 0;
    }
    EXPECT_EQ(whole, kPickUnitsVisibleRows - 1) << c.state << ": " << row << " in\n" << shown;
  }
  EXPECT_EQ(list_figures::FiguresOverInk(2), "");
  // Back up until the list scrolls: the seventh row leaves the band at once,
  // its figure undrawn, and the sixth row's left name keeps its line while
  // the list moves.
  for (int step = 0; step < 12 && State(screen)->scroll == 16; ++step) {
    Tap(kKeyUp, 0);
    for (int frame = 0; frame < 3 && State(screen)->scroll == 16; ++frame) driver_.Frame();
  }
  ASSERT_NE(State(screen)->scroll % kPickUnitsRowHeight, 0) << "the list scrolls";
  driver_.Frame();
  ASSERT_NE(State(screen)->scroll % kPickUnitsRowHeight, 0) << "the list still scrolls";
  // Row 5's left name: tile rows 10 and 11 of background 2, five tiles
  // from column 16.
  int rightmost = -1;
  for (int tileRow = 10; tileRow < 12; ++tileRow)
    for (int cell = 16; cell < 21; ++cell) {
      const uint16_t entry = BgMapBuffer(2)[tileRow * 32 + cell];
      const uint8_t* tile = ConsoleAddress<const uint8_t>(kVramBase + 32u * (entry & 0x3FF));
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
          if (tile[4 * y + x / 2] >> (4 * (x & 1)) & 0xF)
            rightmost = std::max(rightmost, 8 * (cell - 16) + x);
    }
  EXPECT_GE(rightmost, kRoom - 8) << "the sixth row's left name while the list scrolls up";
  BuildMapSpriteTable(nullptr);
  ProcTerminate(menu_);
}

// An odd count leaves the last row's right place empty: the left name
// there has its whole line, as has a left name with a figure after it
// (its line ends where the figure begins) and a right name (its line ends
// at the scroll bar's place).
TEST_F(PickUnitsTest, EveryNameHasItsWholeLineWithOrWithoutAFigureAfterIt) {
  PrepChapter(3);
  const std::string names[] = {"Coleridgeshire", "Bramwellington", "Wolfgangwilhelm"};
  for (int character = 1; character <= 3; ++character) {
    CharacterSheet sheet = Character(character, 1);
    sheet.nameTextId = static_cast<uint16_t>(0xB00 + character);
    rom_.PutCharacter(character, sheet);
    rom_.SetText(sheet.nameTextId, names[character - 1]);
  }
  PutReadableMenuTexts(rom_);
  PutReadableFont(rom_.Builder());
  rom_.Install();
  for (int id = 1; id <= 3; ++id) PrepUnit(id);
  Proc* screen = OpenPickUnits();
  ASSERT_NE(screen, nullptr);
  for (int frame = 0; frame < 8; ++frame) driver_.Frame();
  std::vector<std::string> shown;
  for (const PictureTextLine& line : ReadShownText()) shown.push_back(line.text);
  constexpr int kRoom = 40;
  const std::string rows[] = {
      ReadableTextInField(names[0], kRoom) + "  " + ReadableTextInField(names[1], kRoom),
      ReadableTextInField(names[2], kRoom),
  };
  for (const std::string& row : rows)
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                            [&row](const std::string& line) {
                              return line.size() >= row.size() &&
                                     line.compare(line.size() - row.size(), row.size(), row) == 0;
                            }))
        << row << " ending a line in " << testing::PrintToString(shown);
  ProcTerminate(menu_);
}

// The highlighted unit's name, wider than the panel's row, ends on a whole
// letter inside the panel (56 pixels up to its border at column 12), drawn
// again as the cursor moves, and its line holds no cell past the border.
// (The list's last row, with nothing after its left name, gives that name
// its whole line.)
TEST_F(PickUnitsTest, TheHighlightedNameEndsInsideThePanel) {
  PrepChapter(3);
  const std::string names[] = {"Ash", "Bo", "Bramwellington"};
  for (int character = 1; character <= 3; ++character) {
    CharacterSheet sheet = Character(character, 1);
    sheet.nameTextId = static_cast<uint16_t>(0xB00 + character);
    rom_.PutCharacter(character, sheet);
    rom_.SetText(sheet.nameTextId, names[character - 1]);
  }
  PutReadableMenuTexts(rom_);
  PutReadableFont(rom_.Builder());
  rom_.Install();
  for (int id = 1; id <= 3; ++id) PrepUnit(id);
  ASSERT_NE(OpenPickUnits(), nullptr);
  Tap(kKeyDown, 1);
  for (int frame = 0; frame < 12; ++frame) driver_.Frame();
  constexpr int kPanelRoom = 8 * (12 - 5);
  ASSERT_NE(list_figures::TextWithin(names[2], kPanelRoom), names[2]);
  std::string shown;
  for (const PictureTextLine& line : ReadShownText()) shown += line.text + "\n";
  EXPECT_NE(shown.find("\n" + list_figures::TextWithin(names[2], kPanelRoom) + "\n"), std::string::npos)
      << shown;
  // The name's row from the border on: none of the line's tiles.
  const uint16_t* row = BgMapBuffer(0) + 2 * 32;
  for (int line = 0; line < 2; ++line)
    for (int column = 12; column < 16; ++column)
      EXPECT_EQ(row[32 * line + column] & 0x3FF, 0) << "column " << column << ", tile row " << line;
  ProcTerminate(menu_);
}

// Names as wide as their lines: a left name has its whole line, up to the
// right figure (x 168), wherever the hand rests; it does not change length
// as the hand comes to the right column and goes. (The names are read off
// the list's layer: the hand resting on the right column stands over the
// last letters' place of a left name that fills its line.)
TEST_F(PickUnitsTest, ALeftNameReadsWholeWhereverTheHandRests) {
  PrepChapter(4);
  const std::string names[] = {"Coleridgeshire", "Bram", "Wolfgangwilhelm", "Dara"};
  for (int character = 1; character <= 4; ++character) {
    CharacterSheet sheet = Character(character, 1);
    sheet.nameTextId = static_cast<uint16_t>(0xB00 + character);
    rom_.PutCharacter(character, sheet);
    rom_.SetText(sheet.nameTextId, names[character - 1]);
  }
  constexpr uint32_t kSpriteTable = 0x08200000;
  map_sprite_rom::PutFullTable(rom_.Builder(), kSpriteTable);
  PutReadableMenuTexts(rom_);
  PutReadableFont(rom_.Builder());
  rom_.Install();
  BuildMapSpriteTable(ConsoleAddress<const uint8_t>(kSpriteTable));
  for (int id = 1; id <= 4; ++id) PrepUnit(id);
  Proc* screen = OpenPickUnits();
  ASSERT_NE(screen, nullptr);
  InkTheHand();
  std::string rows[2];
  for (int row = 0; row < 2; ++row)
    rows[row] = ReadableTextInField(names[2 * row], 40) + "  " + names[2 * row + 1];
  ASSERT_EQ(rows[0], "Colerid  Bram");  // as wide as the line
  const struct {
    const char* state;
    uint16_t key;  // pressed from the state before
  } cases[] = {
      {"the hand on row 0's left", 0},
      {"the hand on row 0's right", kKeyRight},
      {"the hand on row 1's right", kKeyDown},
      {"the hand back on row 1's left", kKeyLeft},
  };
  for (const auto& c : cases) {
    if (c.key) Tap(c.key, 1);
    for (int frame = 0; frame < 12; ++frame) driver_.Frame();
    std::string shown;
    for (const ReadTextLine& line : ReadBgText(2)) shown += line.text + "\n";
    for (const std::string& row : rows)
      EXPECT_NE(shown.find(row + "\n"), std::string::npos) << c.state << ": " << row << " in\n" << shown;
  }
  BuildMapSpriteTable(nullptr);
  ProcTerminate(menu_);
}

// The highlight bar runs from the hand's place under the highlighted
// unit's figure and name and ends with its cell: where the right column's
// figure begins, or before the scroll bar's place; the figures stand in
// front of it, and it reaches no other unit's figure. The hand pointing at
// the right column stands 10 pixels into the figure's place, its box (from
// 14 pixels before it) off the left name's line but its last 4 pixels.
TEST_F(PickUnitsTest, TheHighlightBarEndsWithItsCellBehindTheFigures) {
  PrepChapter(4);
  constexpr uint32_t kSpriteTable = 0x08200000;
  map_sprite_rom::PutFullTable(rom_.Builder(), kSpriteTable);
  rom_.Install();
  BuildMapSpriteTable(ConsoleAddress<const uint8_t>(kSpriteTable));
  for (int id = 1; id <= 4; ++id) PrepUnit(id);
  Proc* screen = OpenPickUnits();
  ASSERT_NE(screen, nullptr);
  const struct {
    const char* state;
    uint16_t key;  // pressed from the state before
    int row, from, to;
  } cases[] = {
      {"row 0's left", 0, 0, 112, 168},
      {"row 0's right", kKeyRight, 0, 178, 218},
      {"row 1's right", kKeyDown, 1, 178, 218},
      {"row 1's left", kKeyLeft, 1, 112, 168},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    if (c.key) Tap(c.key, 1);
    for (int frame = 0; frame < 12; ++frame) driver_.Frame();
    const uint16_t* oam = ConsoleAddress<const uint16_t>(kOamBase);
    const int barY = 24 + kPickUnitsRowHeight * c.row + 8;  // the list's first row at y 24
    int from = 240, to = 0, firstBar = -1, lastFigure = -1;
    for (int entry = 0; entry < static_cast<int>(kOamSize / 8); ++entry) {
      const uint16_t* a = oam + 4 * entry;
      if ((a[0] & 0x0300) == 0x0200) continue;
      const int x = a[1] & 0x1FF, y = a[0] & 0xFF, shape = a[0] >> 14, size = a[1] >> 14;
      if (shape == 0 && size == 0 && y == barY && x >= 104 && x < 232) {
        from = std::min(from, x);
        to = std::max(to, x + 8);
        if (firstBar < 0) firstBar = entry;
      }
      if ((shape | size) != 0 && (x == 112 || x == 168) && y < 56)
        lastFigure = entry;  // the two rows' figures
    }
    EXPECT_EQ(from, c.from);
    EXPECT_EQ(to, c.to);
    EXPECT_NEAR(GetPointingHandX(), c.from, 1)
        << "the hand at rest where the bar starts (its glide may stop a pixel short)";
    ASSERT_GE(lastFigure, 0) << "the figures";
    EXPECT_LT(lastFigure, firstBar) << "every figure before the bar in the sprite table: in front of it";
  }
  BuildMapSpriteTable(nullptr);
  ProcTerminate(menu_);
}

// The highlighted unit's panel (its name, level and five items) reads
// whole above the key legends, which stand from line 129 of the picture:
// the items are not drawn under them.
TEST_F(PickUnitsTest, TheUnitsPanelReadsWholeAboveTheKeyLegends) {
  const char* const items[] = {"Axe", "Bow", "Cord", "Drum", "Edge"};
  MapUnit* unit = PutAsh(items, 10);
  unit->level = 7;
  Proc* screen = OpenPickUnits();
  ASSERT_NE(screen, nullptr);
  std::vector<std::string> left;  // the lines of the panel, left of the list
  for (const PictureTextLine& line : ReadShownText()) {
    if (line.y < 129) left.push_back(line.text);
  }
  std::string all;
  for (const std::string& line : left) all += line + "\n";
  for (const char* item : items) {
    EXPECT_TRUE(
        std::any_of(left.begin(), left.end(),
                    [&](const std::string& line) { return line.rfind(std::string(item) + " ", 0) == 0; }))
        << item << " above the legends in\n"
        << all;
  }
  EXPECT_NE(all.find("Ash"), std::string::npos) << all;
  EXPECT_NE(all.find("LV 7"), std::string::npos) << all;
  ProcTerminate(menu_);
}

// The panel's figures (the level, the experience and each item's uses)
// end inside its frame, whose right border stands at column 12 beside the
// list: with the picture from x 96 on left out, every figure reads whole.
TEST_F(PickUnitsTest, ThePanelsFiguresEndInsideItsFrame) {
  const char* const items[] = {"Axe"};
  MapUnit* unit = PutAsh(items, 40);
  unit->level = 17;
  unit->exp = 42;
  Proc* screen = OpenPickUnits();
  ASSERT_NE(screen, nullptr);
  std::vector<uint32_t> picture = RenderShownPicture();
  for (int y = 0; y < 160; ++y)
    for (int x = 96; x < 240; ++x) picture[static_cast<size_t>(y * 240 + x)] = 0;
  std::vector<std::string> lines;
  for (const PictureTextLine& line : ReadPictureText(picture.data(), 240, 160)) lines.push_back(line.text);
  const auto reads = [&lines](const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&text](const std::string& line) { return line.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(reads("LV 17 E42")) << testing::PrintToString(lines);
  EXPECT_TRUE(reads("Axe  40")) << testing::PrintToString(lines);
  ProcTerminate(menu_);
}

// An item's name in the panel, one column narrower than the other item
// screens', has its row up to its uses' first place: as wide as its line,
// it reads whole beside uses of one place and of two.
TEST_F(PickUnitsTest, AnItemsNameAsWideAsItsLineReadsWholeBesideItsUses) {
  const std::string name = "Might Drop";
  ASSERT_EQ(ReadableTextWidth(name), 56) << "as wide as the name's line";
  struct Case {
    int uses;
    std::string shown;
  };
  const Case cases[] = {{1, name}, {40, name}};
  const char* const items[] = {name.c_str()};
  MapUnit* unit = PutAsh(items, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uses);
    unit->items[0] = static_cast<uint16_t>((unit->items[0] & 0xFF) | c.uses << 8);
    Proc* screen = OpenPickUnits();
    ASSERT_NE(screen, nullptr);
    std::string row;
    for (const PictureTextLine& line : ReadShownText())
      if (line.y == 48) row = line.text;
    // The uses stand right after the name's line: a name that fills it
    // may read joined to them.
    ASSERT_EQ(row.rfind(c.shown, 0), 0u) << row;
    std::string uses = row.substr(c.shown.size());
    uses.erase(0, uses.find_first_not_of(' '));
    EXPECT_EQ(uses, std::to_string(c.uses)) << row;
    ProcTerminate(menu_);
    driver_.Frame();
  }
}

// The remaining number stands between its words in every text language:
// after 1411 and ending in the count line's fifth column (one digit) or
// sixth (two), 1412 a space after it, in languages 0 and 4, on the count's
// row from the panel's left edge; in languages 1-3 after
// 1441 on a row of its own at the foot right of the legends, leading 1442
// on the row under it (the words 11 or 19 pixels into their line). In
// language 0 the line reads so, the number a space from each word, over
// none of the letters, and neither the remaining number nor the deployed
// count that loses a digit leaves one behind.
TEST_F(PickUnitsTest, TheRemainingNumberStandsBetweenItsWordsInEveryLanguage) {
  ReadScreens();
  PrepChapter(12);
  for (const int id : {1411, 1441}) rom_.SetText(id, "Add");
  for (const int id : {1412, 1442}) rom_.SetText(id, "more");
  rom_.Install();
  // The one-digit number's cell, by language.
  static constexpr int kNumberEnds[] = {4, 32 * 18 + 21, 32 * 18 + 21, 32 * 18 + 21, 4};
  const auto expectCount = [](int language, int remaining, int deployed) {
    SCOPED_TRACE(testing::Message() << remaining << " remaining");
    uint16_t expected[32 * 20] = {};
    const int last = kNumberEnds[language] + (remaining >= 10 ? 1 : 0);
    PrintNumberOrDashes(expected + last, 2, remaining);
    for (int x = last - (remaining >= 10 ? 1 : 0); x <= last; ++x)
      for (int row = 0; row < 2; ++row)
        EXPECT_EQ(BgMapBuffer(0)[32 * row + x], expected[32 * row + x])
            << "cell " << x << ", tile row " << row;
    if (language != 0) return;
    std::string line;
    for (const PictureTextLine& read : ReadShownText())
      if (read.y == 0) line = read.text;
    const std::string counts = " " + std::to_string(deployed) + "/12";
    EXPECT_EQ(line, "Add " + std::to_string(remaining) + " more " + counts);
  };
  for (int language = 0; language < 5; ++language) {
    SCOPED_TRACE(testing::Message() << "language " << language);
    SetLanguage(language);
    for (int id = 1; id <= 12; ++id) PrepUnit(id, id <= 10 ? 0 : kUnitUndeployed | 2);
    Proc* screen = OpenPickUnits();
    ASSERT_NE(screen, nullptr);
    expectCount(language, 2, 10);
    // Units 0 to 7 withdrawn, the cursor walking right and down the rows.
    for (const uint16_t key : {kKeyRight, kKeyLeft, kKeyDown, kKeyRight, kKeyLeft, kKeyDown, kKeyRight,
                               kKeyLeft, kKeyDown, kKeyRight, kKeyLeft, kKeyDown}) {
      if (key != kKeyDown) Tap(kKeyA, 2);
      Tap(key, 2);
    }
    expectCount(language, 10, 2);
    Tap(kKeyUp, 2);
    Tap(kKeyA, 2);  // unit 6 back
    expectCount(language, 9, 3);
    ProcTerminate(menu_);
  }
  SetLanguage(0);
}

// The panel's level and experience drawn for the next unit highlighted
// leave no digit of the unit before: a one-digit level after a two-digit one
// reads alone.
TEST_F(PickUnitsTest, ThePanelsFiguresKeepNoDigitOfTheUnitBefore) {
  ReadScreens();
  PrepChapter(2);
  rom_.Install();
  MapUnit* first = PrepUnit(1);
  first->level = 12;
  first->exp = 34;
  MapUnit* second = PrepUnit(2);
  second->level = 7;
  second->exp = 5;
  Proc* screen = OpenPickUnits();
  ASSERT_NE(screen, nullptr);
  const auto panel = [] {
    std::string all;
    for (const PictureTextLine& line : ReadShownText())
      if (line.y < 129) all += line.text + "\n";
    return all;
  };
  ASSERT_NE(panel().find("LV 12"), std::string::npos) << panel();
  Tap(kKeyRight, 1);
  driver_.Taps({}, 20);
  for (int n = 0; n < 20; ++n) driver_.Frame();
  const std::string shown = panel();
  EXPECT_NE(shown.find("LV 7"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("LV 17"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("E35"), std::string::npos) << shown;
  ProcTerminate(menu_);
}

}  // namespace

namespace {

// The sprites on the picture at (x, y): their first tile and palette.
struct PickUnitsShownSprite {
  int x, y, tile, palette;
  bool operator==(const PickUnitsShownSprite&) const = default;
};
std::vector<PickUnitsShownSprite> PickUnitsSpritesShown() {
  std::vector<PickUnitsShownSprite> shown;
  const uint16_t* oam = ConsoleAddress<const uint16_t>(kOamBase);
  for (size_t entry = 0; entry < kOamSize / 8; ++entry) {
    const uint16_t* a = oam + 4 * entry;
    if ((a[0] & 0x0300) == 0x0200 || (a[0] & 0xFF) >= 160) continue;
    shown.push_back({a[1] & 0x1FF, a[0] & 0xFF, a[2] & 0x3FF, a[2] >> 12});
  }
  return shown;
}

// The key legends stand under the panel in the legend sheet's palette (9),
// from the sheet loaded at sprite tile 64: the key row's three pieces, the
// list key, and the Start legend while someone is deployed, off on the
// blink counter's bit 2 once Start is accepted, and another picture in
// link-arena mode.
TEST_F(PickUnitsTest, TheKeyLegendsStandUnderThePanelAndTheStartLegendBlinks) {
  struct Case {
    const char* name;
    bool linkArena;
    int deployed;   // the screen's count
    int blink;      // the counter before the frame
    int startTile;  // -1: no Start legend
  };
  const Case cases[] = {
      {"someone deployed", false, 1, 0, 64 + 16},
      {"nobody deployed", false, 0, 0, -1},
      {"Start accepted, bit 2 clear", false, 1, 2, 64 + 16},
      {"Start accepted, bit 2 set", false, 1, 3, -1},
      {"link arena", true, 1, 0, 64 + 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrepChapter(2);
    PrepUnit(1);
    PrepUnit(2, kUnitUndeployed);
    if (c.linkArena)
      EnterLinkArenaMode();
    else
      LeaveLinkArenaMode();
    Proc* screen = OpenPickUnits(c.linkArena);
    ASSERT_NE(screen, nullptr);
    State(screen)->deployedCount = static_cast<uint8_t>(c.deployed);
    State(screen)->blink = static_cast<uint8_t>(c.blink);
    driver_.Frame();
    const std::vector<PickUnitsShownSprite> shown = PickUnitsSpritesShown();
    const auto has = [&shown](const PickUnitsShownSprite& sprite) {
      return std::find(shown.begin(), shown.end(), sprite) != shown.end();
    };
    for (const PickUnitsShownSprite& legend :
         {PickUnitsShownSprite{4, 129, 64, 9}, {36, 129, 68, 9}, {68, 129, 72, 9}, {128, 143, 76, 9}})
      EXPECT_TRUE(has(legend)) << "a legend at x " << legend.x << ", y " << legend.y;
    const bool start = std::any_of(shown.begin(), shown.end(), [](const PickUnitsShownSprite& sprite) {
      return sprite.x == 128 && sprite.y == 130;
    });
    EXPECT_EQ(start, c.startTile >= 0);
    if (c.startTile >= 0) {
      EXPECT_TRUE(has({128, 130, c.startTile, 9}));
    }
    ProcTerminate(menu_);
    LeaveLinkArenaMode();
  }
}

// With more units than the six visible rows show, nothing stands at the
// picture's top left: no arrow process runs without graphics or a place,
// neither on opening nor after the list scrolls a row.
TEST_F(PickUnitsTest, NoSpriteStandsAtTheTopLeftWithALongList) {
  PrepChapter(14);
  for (int id = 1; id <= 14; ++id) PrepUnit(id);
  Proc* screen = OpenPickUnits();
  ASSERT_NE(screen, nullptr);
  const auto atOrigin = [] {
    const std::vector<PickUnitsShownSprite> shown = PickUnitsSpritesShown();
    return std::count_if(shown.begin(), shown.end(),
                         [](const PickUnitsShownSprite& sprite) { return sprite.x == 0 && sprite.y == 0; });
  };
  driver_.Frame();
  EXPECT_EQ(atOrigin(), 0) << "on opening";
  for (int n = 0; n < 6; ++n) Tap(kKeyDown, 2);
  for (int n = 0; n < 10; ++n) driver_.Frame();
  ASSERT_GT(State(screen)->scroll, 0);
  EXPECT_EQ(atOrigin(), 0) << "after a scroll";
  ProcTerminate(menu_);
}

// The window-coloured tiles stay where the screen loads them while the
// maps are uploaded over the following frames.
TEST_F(PickUnitsTest, TheWindowTilesOutliveTheMapUploads) {
  PrepChapter(2);
  std::vector<uint8_t> marked(256);
  for (size_t i = 0; i < marked.size(); ++i) marked[i] = static_cast<uint8_t>(0x5A ^ i);
  rom_.Builder().PutBytes(kPrepWindowTiles, EncodeLz77(marked));
  rom_.Install();
  PrepUnit(1);
  PrepUnit(2);
  Proc* screen = OpenPickUnits();
  ASSERT_NE(screen, nullptr);
  for (int n = 0; n < 3; ++n) driver_.Frame();
  const uint8_t* vram = ConsoleAddress<const uint8_t>(kVramBase + 0x6000);
  EXPECT_TRUE(std::equal(marked.begin(), marked.end(), vram));
  ProcTerminate(menu_);
}

// Text languages 1-3 with words that end before the counts' place: the
// deployed count and the cap stand at the count row's end, where every
// language shows them, and not under the list.
TEST_F(PickUnitsTest, ShortSplitWordsLeaveTheCountsWhereEveryLanguageShowsThem) {
  ReadScreens();  // a font whose letters have widths
  PrepChapter(12);
  struct Case {
    int language;
    const char* before;
    const char* after;
  };
  const Case cases[] = {{1, "Einheiten", "frei"}, {2, "Encore", "libre"}, {3, "Unita", "libere"}};
  for (const Case& c : cases) {
    rom_.SetText(1441 + c.language * kMessagesPerLanguage, c.before);
    rom_.SetText(1442 + c.language * kMessagesPerLanguage, c.after);
  }
  rom_.Install();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "language " << c.language);
    SetLanguage(c.language);
    for (int id = 1; id <= 12; ++id) PrepUnit(id, id <= 10 ? 0 : kUnitUndeployed | 2);
    Proc* screen = OpenPickUnits();
    ASSERT_NE(screen, nullptr);
    uint16_t glyphs[64] = {};
    PrintNumberOrDashes(glyphs + 1, 2, 10);
    PutSpecialGlyph(glyphs + 2, 2, 22);
    PrintNumberOrDashes(glyphs + 4, 2, 12);
    const uint16_t* map = BgMapBuffer(0);
    EXPECT_TRUE(std::equal(glyphs, glyphs + 5, map + 24)) << "the counts 10/12 end the count row";
    for (int cell = 32 * 2; cell < 32 * 20 - 4; ++cell)
      EXPECT_FALSE(std::equal(glyphs, glyphs + 5, map + cell)) << "a second count at cell " << cell;
    ProcTerminate(menu_);
  }
  SetLanguage(0);
}

// Text languages 1-3: message 1442's line keeps its own tiles past the
// remaining number's columns, and the deployed count and the cap stand
// clear of it.
TEST_F(PickUnitsTest, TheSplitCountLineReadsWholeBesideTheCounts) {
  ReadScreens();  // a font whose letters have widths
  PrepChapter(12);
  for (int language = 1; language <= 3; ++language) {
    rom_.SetText(1441 + language * kMessagesPerLanguage, "Add");
    rom_.SetText(1442 + language * kMessagesPerLanguage, "moremoremoremore");
  }
  rom_.Install();
  constexpr int kLineRow = 18;  // message 1442's line, from column 21
  constexpr int kLineColumn = 21;
  for (int language = 1; language <= 3; ++language) {
    SCOPED_TRACE(testing::Message() << "language " << language);
    SetLanguage(language);
    for (int id = 1; id <= 12; ++id) PrepUnit(id, id <= 10 ? 0 : kUnitUndeployed | 2);
    Proc* screen = OpenPickUnits();
    ASSERT_NE(screen, nullptr);
    const uint16_t* map = BgMapBuffer(0) + 32 * kLineRow;
    const int first = kLineColumn;
    // The remaining number (2) takes the line's first column.
    for (int column = first + 2; column < first + 8; ++column)
      for (int row = 0; row < 2; ++row)
        EXPECT_EQ(map[32 * row + column], map[first + 1] + 2 * (column - first - 1) + row)
            << "column " << column << ", tile row " << row;
    uint16_t glyphs[64] = {};
    PrintNumberOrDashes(glyphs + 1, 2, 10);
    PutSpecialGlyph(glyphs + 2, 2, 22);
    PrintNumberOrDashes(glyphs + 4, 2, 12);
    int found = -1;
    for (int cell = 0; cell < 32 * 20 - 4 && found < 0; ++cell)
      if (std::equal(glyphs, glyphs + 5, BgMapBuffer(0) + cell)) found = cell;
    ASSERT_GE(found, 0) << "the counts 10/12";
    const bool onLineRow = found / 32 == kLineRow || found / 32 == kLineRow + 1;
    const int column = found % 32;
    EXPECT_FALSE(onLineRow && column + 4 >= first && column < first + 8) << "the counts at cell " << found;
    ProcTerminate(menu_);
  }
  SetLanguage(0);
}

// Text languages 1-3: message 1442's words start 11 pixels into their
// 64-pixel line after a one-digit remaining number and 19 after two. The
// widest words the line holds after two digits read whole after one digit
// and after two, after the number, and the deployed count and the cap read
// beside none of them.
TEST_F(PickUnitsTest, TheWidestSplitWordsReadWholeAfterOneDigitAndAfterTwo) {
  ReadScreens();  // a font whose letters have widths
  PrepChapter(12);
  constexpr int kLineWidth = 64;
  std::string words[4];
  const std::string before = ReadableWidened("Add", 8 * 9);
  for (int language = 1; language <= 3; ++language) {
    words[language] = ReadableWidened("more", kLineWidth - 19);
    rom_.SetText(1441 + language * kMessagesPerLanguage, before);
    rom_.SetText(1442 + language * kMessagesPerLanguage, words[language]);
  }
  rom_.Install();
  for (int language = 1; language <= 3; ++language) {
    for (const int remaining : {9, 10}) {
      SCOPED_TRACE(testing::Message() << "language " << language << ", " << remaining << " remaining");
      SetLanguage(language);
      const int deployed = 12 - remaining;
      for (int id = 1; id <= 12; ++id) PrepUnit(id, id <= deployed ? 0 : kUnitUndeployed | 2);
      Proc* screen = OpenPickUnits();
      ASSERT_NE(screen, nullptr);
      std::string all;
      std::vector<std::string> read;
      for (const PictureTextLine& line : ReadShownText()) {
        all += line.text + "\n";
        std::istringstream shown(line.text);
        for (std::string word; shown >> word;) read.push_back(word);
      }
      const auto reads = [&read](const std::string& word) {
        return std::find(read.begin(), read.end(), word) != read.end();
      };
      EXPECT_TRUE(reads(before)) << all;
      EXPECT_TRUE(reads(std::to_string(remaining) + words[language])) << all;
      EXPECT_TRUE(reads(std::to_string(deployed) + "/12")) << all;
      ProcTerminate(menu_);
    }
  }
  SetLanguage(0);
}

}  // namespace
