// The team list: the action rows' availability, swaps and deletes written
// to the arena block at once, the team column's scrolling, and the practice
// entries with their slides and Start.
#include "link/team_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "data/link_arena_tables.h"
#include "engine/core/key_state.h"
#include "engine/core/play_clock.h"
#include "engine/display/shadows.h"
#include "engine/sound/music_player.h"
#include "engine/ui/window.h"
#include "link/arena_modes.h"
#include "link/arena_widgets.h"
#include "link/link_arena.h"
#include "link/link_arena_state.h"
#include "link/link_lobby.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/chapter_data.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_sprites.h"
#include "rules/save/link_arena_save.h"
#include "rules/save/save_memory.h"
#include "rules/unit_table.h"
#include "screens/unit_list.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/picture_sources.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/save_image_builder.h"
#include "tests/harness/screen_driver.h"
#include "tests/harness/ui/list_figures.h"

namespace {

constexpr ProcCommand kTeamListTestParent[] = {ProcCmdName("PARENT"), ProcCmdHalt(), ProcCmdEnd()};
constexpr int kTeamListTestEmptyName = 242;

class TeamListTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    AddSilentSongs(rom_.Builder(), {102, 106, 107, 108});
    rom_.SetText(kTeamListTestEmptyName, "----");
    rom_.PutCharacter(1, Character(1, 1));
    rom_.PutClass(1, Class(1));
    // The arena's map, as the arena's entry loads it: the unit list reads it.
    const std::vector<uint16_t> metatiles(15 * 10, 0);
    rom_.AddPlainChapter(kLinkArenaChapter, 15, 10, metatiles);
    if (readableFont_ || !deleteWord_.empty()) PutReadableFont(rom_.Builder());
    if (!deleteWord_.empty()) {
      rom_.SetText(290, deleteWord_);
      rom_.SetText(291, "No");
    }
    rom_.Install();
    LoadChapterTable();
    InitChapterMap(kLinkArenaChapter);
    SoundInit();
    ProcSystemInit();
    InitKeyState(gKeyState);
    WritePlayFrameCounter(1000);
    std::memset(&gLinkArena, 0, sizeof gLinkArena);
    SetUpLinkArenaFont();
  }

  // Teams named by slot; the block is defaulted first.
  static void Teams(const std::vector<std::pair<int, std::string>>& teams) {
    SaveImageBuilder image;
    FormatSaveRam();
    InitLinkArenaSave();
    for (const auto& [slot, name] : teams) image.ArenaTeam(slot, name, {1});
  }

  static std::string SavedName(int slot) {
    char name[kLinkArenaNameBytes] = {};
    return ReadLinkArenaTeamName(slot, name) ? std::string(name) : std::string();
  }

  void Open(int mode, int opponents = 0, bool progress = true) {
    gLinkArena.mode = static_cast<uint8_t>(mode);
    gLinkArena.practiceOpponents = static_cast<uint8_t>(opponents);
    gLinkArena.anyGameProgress = progress ? 1 : 0;
    gLinkArena.chosenTeamSlot = 77;
    parent = ProcSpawn(kTeamListTestParent, ProcTree(3));
    StartTeamList(parent);
    driver.WatchSounds({102, 106, 107, 108});
    driver.WatchScript(kTeamListScript, "list");
    driver.Start();
    ASSERT_TRUE(Settle(kTeamListAtActions));
  }

  static Proc* ListProc() { return ProcFindByScript(kTeamListScript); }
  // The unit panel the list panel started beside its scroll bar.
  static const TeamUnitPanelState* UnitPanel() {
    Proc* panel = ProcUserArea<TeamListState>(ListProc())->panel;
    for (Proc* child = ProcFindNextChildOf(nullptr, panel); child;
         child = ProcFindNextChildOf(child, panel)) {
      if (ProcUserArea<ArenaScrollBarState>(child) != FindArenaScrollBar())
        return ProcUserArea<TeamUnitPanelState>(child);
    }
    return nullptr;
  }
  static TeamListState* List() { return ProcUserArea<TeamListState>(ListProc()); }
  std::string deleteWord_;  // with the readable font, the delete question's first word
  bool readableFont_ = false;
  static bool AtRest(int label) {
    Proc* proc = ListProc();
    return proc && proc->holdCount == 0 && proc->routine && ProcScriptLabel(proc) == label &&
           List()->scrollAnimation == 0;
  }
  // Frames until the list rests on the label's routine.
  bool Settle(int label) {
    return driver.RunUntil([label] { return AtRest(label); }, 200) >= 0;
  }
  // One press, then frames until the list rests on `label`.
  void Press(uint16_t key, int label) {
    driver.Play(KeyScript().Tap(key));
    ASSERT_TRUE(Settle(label)) << "key " << key << " to label " << label;
  }
  // From the action column to the team column through action row `row`.
  void ChooseAction(int row) {
    for (int i = List()->actionCursor; i < row; ++i) Press(kKeyDown, kTeamListAtActions);
    Press(kKeyA, kTeamListAtTeams);
  }

  Proc* parent = nullptr;
  ScreenDriver driver;
};

TEST_F(TeamListTest, NewTeamIsOfferedWhileASlotIsFreeAndAGameHasProgress) {
  struct Case {
    const char* name;
    int stored;
    bool progress;
    int available;
  };
  for (const Case& c : {Case{"all ten stored", 10, true, 0}, Case{"nine stored", 9, true, 1},
                        Case{"no game progress", 0, false, 0}, Case{"empty", 0, true, 1}}) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    driver = ScreenDriver{};
    std::vector<std::pair<int, std::string>> teams;
    for (int slot = 0; slot < c.stored; ++slot) teams.push_back({slot, "T" + std::to_string(slot)});
    Teams(teams);
    Open(kArenaModeTerminal, 0, c.progress);
    EXPECT_EQ(List()->available[0], c.available);
    EXPECT_EQ(List()->available[1], c.stored > 0 ? 1 : 0) << "view";
    EXPECT_EQ(List()->available[3], c.stored > 0 ? 1 : 0) << "delete";
    EXPECT_EQ(List()->teamRows, 10);
  }
}

TEST_F(TeamListTest, AFullListRefusesNewTeamsUntilADelete) {
  std::vector<std::pair<int, std::string>> teams;
  for (int slot = 0; slot < 10; ++slot) teams.push_back({slot, "T" + std::to_string(slot)});
  Teams(teams);
  Open(kArenaModeTerminal);
  driver.Clear();
  Press(kKeyA, kTeamListAtActions);
  EXPECT_EQ(driver.Values(ScreenEvent::kSound), std::vector<int>{108});

  ChooseAction(3);  // delete
  Press(kKeyA, kTeamListAtDelete);
  EXPECT_EQ(List()->dialogCursor, 1) << "no is chosen first";
  Press(kKeyLeft, kTeamListAtDelete);
  driver.Clear();
  Press(kKeyA, kTeamListAtTeams);
  EXPECT_EQ(driver.Values(ScreenEvent::kSound), std::vector<int>{106});
  EXPECT_EQ(SavedName(0), "");
  EXPECT_EQ(SavedName(1), "T1");
  EXPECT_EQ(gArenaWork.teamRows[0].status, 0x80);
  EXPECT_STREQ(gArenaWork.teamRows[0].name, "----");
  EXPECT_EQ(List()->available[0], 1) << "the action column was redrawn";
}

// The delete question's first word at its limits. It stands from x 120,
// 8 pixels past the first hand (drawn at x 112), on a line of 12 columns.
// The second hand keeps its place 40 pixels on while the word ends before
// its box (from x 138); a wider word moves it on to just past the word's
// end, and the second word follows its hand as the first follows its own.
// Only a word so wide that the second would pass the line's end is cut, on
// a whole letter before the second hand's box. Neither word has ink under
// a hand's box, nor within the 6 columns past its finger.
class TeamListDeleteWordTest : public TeamListTest, public testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    deleteWord_ = ReadableWidened("D", GetParam());
    TeamListTest::SetUp();
  }
};

TEST_P(TeamListDeleteWordTest, BothWordsReadWholeClearOfTheHands) {
  constexpr int kLineX = 120;
  constexpr int kLineEnd = kLineX + 8 * 12;
  constexpr int kWordPastHand = 8;
  const int widest = kLineEnd - ReadableTextWidth("No") - kWordPastHand - 14 - kLineX;
  Teams({{0, "AA"}});
  Open(kArenaModeTerminal);
  ChooseAction(3);  // delete
  Press(kKeyA, kTeamListAtDelete);
  const int row = List()->dialogRow + 4;
  std::string words;
  for (const ReadTextLine& line : ReadBgText(0))
    if (line.row == row) words = line.text;
  const std::string first = ReadableTextWithin(deleteWord_, widest);
  EXPECT_EQ(OneSpaced(words), first + " No");
  if (GetParam() <= widest) {
    EXPECT_EQ(first, deleteWord_) << "whole";
  }
  const int secondHand = std::clamp(kLineX + ReadableTextWidth(deleteWord_) + 14, 152, kLineX + widest + 14);
  EXPECT_EQ(List()->dialogHandX[0], 112);
  EXPECT_EQ(List()->dialogHandX[1], secondHand);
  for (const int hand : {112, secondHand})
    EXPECT_EQ(BgInkColumns(0, row, hand - 14, hand + kWordPastHand), std::vector<int>{})
        << "hand at " << hand;
}

INSTANTIATE_TEST_SUITE_P(AtThePlacesAndWider, TeamListDeleteWordTest, testing::Values(18, 29, 40, 70));

TEST_F(TeamListTest, NoOnTheDeleteDialogKeepsTheTeam) {
  Teams({{0, "AA"}});
  Open(kArenaModeTerminal);
  ChooseAction(3);
  Press(kKeyA, kTeamListAtDelete);
  driver.Clear();
  Press(kKeyA, kTeamListAtTeams);
  EXPECT_EQ(driver.Values(ScreenEvent::kSound), std::vector<int>{107});
  EXPECT_EQ(SavedName(0), "AA");
}

TEST_F(TeamListTest, DeletingTheLastTeamGreysViewAndDelete) {
  Teams({{3, "CC"}});
  Open(kArenaModeTerminal);
  EXPECT_EQ(List()->available[1], 1);
  ChooseAction(3);
  for (int i = 0; i < 3; ++i) Press(kKeyDown, kTeamListAtTeams);
  ASSERT_EQ(List()->teamCursor, 3);
  Press(kKeyA, kTeamListAtDelete);
  Press(kKeyLeft, kTeamListAtDelete);
  Press(kKeyA, kTeamListAtActions);
  EXPECT_EQ(SavedName(3), "");
  EXPECT_EQ(List()->available[1], 0);
  EXPECT_EQ(List()->available[3], 0);
  driver.Clear();
  Press(kKeyA, kTeamListAtActions);  // delete again: refused
  EXPECT_EQ(driver.Values(ScreenEvent::kSound), std::vector<int>{108});
}

TEST_F(TeamListTest, ASwapIsWrittenAtOnceAndSurvivesLeavingWithB) {
  Teams({{0, "AA"}, {1, "BB"}});
  Open(kArenaModeTerminal);
  ChooseAction(2);
  Press(kKeyDown, kTeamListAtTeams);
  Press(kKeyDown, kTeamListAtTeams);
  Press(kKeyDown, kTeamListAtTeams);
  Press(kKeyA, kTeamListAtTeams);
  EXPECT_EQ(List()->teamCursor, 4) << "the cursor steps off the picked row";
  EXPECT_EQ(List()->action, kTeamActionSwapSecond);
  EXPECT_NE(ProcFindByScript(kHoldPointerScript), nullptr);
  Press(kKeyB, kTeamListAtTeams);
  EXPECT_EQ(List()->action, kTeamActionSwapFirst) << "B cancels the first pick";
  EXPECT_EQ(ProcFindByScript(kHoldPointerScript), nullptr);

  for (int i = 0; i < 4; ++i) Press(kKeyUp, kTeamListAtTeams);
  ASSERT_EQ(List()->teamCursor, 0);
  Press(kKeyA, kTeamListAtTeams);
  EXPECT_EQ(List()->teamCursor, 1);
  Press(kKeyA, kTeamListAtTeams);
  EXPECT_EQ(SavedName(0), "BB");
  EXPECT_EQ(SavedName(1), "AA");
  EXPECT_STREQ(gArenaWork.teamRows[0].name, "BB");
  EXPECT_EQ(List()->action, kTeamActionSwapFirst);

  // A swap with an empty slot moves the team there.
  ASSERT_EQ(List()->teamCursor, 1);
  Press(kKeyA, kTeamListAtTeams);
  EXPECT_EQ(List()->teamCursor, 2);
  Press(kKeyA, kTeamListAtTeams);
  EXPECT_EQ(SavedName(1), "");
  EXPECT_EQ(SavedName(2), "AA");
  EXPECT_EQ(gArenaWork.teamRows[1].status, 1 | 0x80);
  EXPECT_EQ(gArenaWork.teamRows[2].status, 2);

  Press(kKeyB, kTeamListAtActions);
  driver.Play(KeyScript().Tap(kKeyB));
  ASSERT_GE(driver.RunUntil([] { return ListProc() == nullptr; }, 100), 0);
  EXPECT_EQ(gLinkArena.chosenTeamSlot, kArenaNoSlot);
  EXPECT_EQ(SavedName(0), "BB");
  EXPECT_EQ(SavedName(2), "AA");
  EXPECT_EQ(parent->holdCount, 0);
}

TEST_F(TeamListTest, TheTeamColumnScrollsToKeepTheCursorInView) {
  Teams({});
  Open(kArenaModeTerminal);
  ChooseAction(2);
  struct Step {
    uint16_t key;
    int cursor;
    int top;
  };
  const Step steps[] = {
      {kKeyDown, 1, 0}, {kKeyDown, 2, 0}, {kKeyDown, 3, 0}, {kKeyDown, 4, 0}, {kKeyDown, 5, 1},
      {kKeyDown, 6, 2}, {kKeyDown, 7, 3}, {kKeyDown, 8, 4}, {kKeyDown, 9, 4}, {kKeyDown, 9, 4},
      {kKeyUp, 8, 4},   {kKeyUp, 7, 4},   {kKeyUp, 6, 4},   {kKeyUp, 5, 4},   {kKeyUp, 4, 3},
      {kKeyUp, 3, 2},   {kKeyUp, 2, 1},   {kKeyUp, 1, 0},   {kKeyUp, 0, 0},   {kKeyUp, 0, 0},
  };
  // Units stand on their rows, from the first row at y 40; the bar is for
  // the ten rows, its position the pixels scrolled past.
  ASSERT_NE(UnitPanel(), nullptr);
  EXPECT_EQ(UnitPanel()->firstRowY, 40);
  EXPECT_EQ(FindArenaScrollBar()->rows, 10);
  EXPECT_EQ(FindArenaScrollBar()->position, 0);
  for (const Step& s : steps) {
    Press(s.key, kTeamListAtTeams);
    EXPECT_EQ(List()->teamCursor, s.cursor);
    EXPECT_EQ(List()->top, s.top) << "cursor " << s.cursor;
    EXPECT_EQ(GetBgScrollY(1), (kTeamListBg1ScrollBase + 16 * s.top) & 0x1FF);
    EXPECT_EQ(UnitPanel()->firstRowY, 40 - 16 * s.top);
    EXPECT_EQ(FindArenaScrollBar()->position, 16 * s.top);
  }
}

// Ten teams whose units are figures of the larger kinds (16 x 32 and
// 32 x 32, the widest inking their whole box), scrolled to the list's end
// and back: every figure stays in its own row's 16 pixels, never above the
// list's top (y 40), and between the names' column (x 152) and the scroll
// bar (x 225), at rest and on every frame of the scrolling.
TEST_F(TeamListTest, LargeFiguresKeepToTheirRowsCellsAndTheListsWindow) {
  constexpr int kTallClass = 2;
  constexpr int kWideClass = 3;
  list_figures::InstallLargeFigureClasses(rom_, Class(kTallClass), Class(kWideClass), 0x08200000);
  Teams({});
  for (int slot = 0; slot < kTeamListTeamRows; ++slot) {
    MapUnit units[kLinkArenaTeamUnits] = {};
    for (int k = 0; k < kLinkArenaTeamUnits; ++k) {
      units[k].character = CharacterSheetOf(1);
      units[k].unitClass = ClassSheetOf((slot + k) % 2 ? kTallClass : kWideClass);
      units[k].level = 1;
      units[k].maxHp = units[k].hp = 20;
    }
    WriteLinkArenaTeam(slot, units, "T");
  }
  Open(kArenaModeTerminal);
  ChooseAction(2);
  const auto check = [&] {
    // The figures' idle frame in video RAM, as the map's animations upload it.
    std::memcpy(ConsoleAddress<void>(kMapSpriteVram), gMapSpriteFrames[0], kMapSpriteFrameBytes);
    const int first = UnitPanel()->firstRowY;
    const uint16_t* oam = ConsoleAddress<const uint16_t>(kOamBase);
    int figures = 0;
    for (int n = 0; n < kPictureSprites; ++n) {
      const int tile = oam[4 * n + 2] & 0x3FF;
      if (tile < kMapSpriteVramTile || tile >= kMapSpriteVramTile + 256) continue;
      const std::vector<int> pixels = SpritePicturePixels(n);
      if (pixels.empty()) continue;
      ++figures;
      int top = kScreenHeight, bottom = -1, left = kScreenWidth, right = -1;
      for (const int p : pixels) {
        top = std::min(top, p / kScreenWidth);
        bottom = std::max(bottom, p / kScreenWidth);
        left = std::min(left, p % kScreenWidth);
        right = std::max(right, p % kScreenWidth);
      }
      SCOPED_TRACE(testing::Message() << "figure " << n << " inks (" << left << ", " << top << ") to ("
                                      << right << ", " << bottom << "), rows from y " << first);
      EXPECT_GE(top, 40);
      EXPECT_EQ((top - first) / 16, (bottom - first) / 16) << "in one row";
      EXPECT_GE(left, kTeamUnitPanelX);
      EXPECT_LT(right, 225);
    }
    EXPECT_GE(figures, 5 * 5) << "five rows of five";
  };
  check();
  for (const uint16_t key : {kKeyDown, kKeyUp}) {
    for (int n = 0; n < 9; ++n) {
      driver.Play(KeyScript().Tap(key));
      for (int frame = 0; frame < 4; ++frame) {
        check();
        driver.Frame();
      }
      ASSERT_TRUE(Settle(kTeamListAtTeams));
      check();
    }
  }
  EXPECT_EQ(List()->top, 0);
  BuildMapSpriteTable(nullptr);
}

// A row's name and its five unit sprites share the row: the name keeps to
// the cells left of the unit panel, however wide a stored name's letters
// run (the widest of every byte a slot holds here), in every mode that
// lists teams.
TEST_F(TeamListTest, ARowsNameKeepsLeftOfItsUnitSprites) {
  std::string widest = "WM10";
  while (widest.size() < kLinkArenaNameBytes - 1) widest += widest.size() % 2 ? 'M' : 'W';
  for (const int mode : {kArenaModeTerminal, kArenaModePractice, kArenaModeLinked}) {
    SCOPED_TRACE(mode);
    ProcSystemInit();
    driver = ScreenDriver{};
    Teams({{0, widest}, {1, "T"}});
    Open(mode);
    ASSERT_NE(UnitPanel(), nullptr);
    const int panelColumn = UnitPanel()->x / 8;
    for (int row = 0; row < 2; ++row) {
      const uint16_t* line = BgMapBuffer(1) + 2 * row * 32;
      EXPECT_NE(line[11], 0) << "row " << row << ": its name from column 11";
      for (int half = 0; half < 2; ++half) {
        for (int column = panelColumn; column < 32; ++column)
          EXPECT_EQ(line[32 * half + column], 0) << "row " << row << ", column " << column;
      }
    }
  }
}

TEST_F(TeamListTest, PracticeStartWaitsForEveryEntryAndTakesATeamTwice) {
  Teams({{0, "AA"}, {2, "CC"}});
  Open(kArenaModePractice, 1);
  EXPECT_FALSE(IsTeamListStartPromptRunning(nullptr));
  EXPECT_EQ(List()->actionRows, 3);
  EXPECT_EQ(List()->teamRows, 2);
  EXPECT_EQ(gArenaWork.teamRows[1].status, 2) << "stored teams packed from row 0";

  // The slide out: one value a frame, after the frame that took A.
  driver.Frame(kKeyA);
  std::vector<int> offsets;
  for (int frame = 0; frame < kTeamListSlideSteps; ++frame) {
    driver.Frame();
    offsets.push_back(FindTeamListPanel()->offset[0]);
  }
  EXPECT_EQ(offsets, (std::vector<int>{-10, -14, -21, -27, -28, -28, -27, -21, -14, -10, -8}));
  ASSERT_TRUE(Settle(kTeamListAtTeams));
  EXPECT_EQ(FindTeamListPanel()->offset[4], -8);
  EXPECT_EQ(GetBgScrollWord(0), 0);

  Press(kKeyA, kTeamListAtActions);  // entry 0: row 0
  EXPECT_EQ(GetBgScrollWord(0), 0);
  EXPECT_EQ(FindTeamListPanel()->offset[0], -8);
  driver.Play(KeyScript().Tap(kKeyStart));
  ASSERT_TRUE(Settle(kTeamListAtActions)) << "Start waits while an entry is empty";
  EXPECT_EQ(gLinkArena.chosenTeamSlot, 77);

  Press(kKeyDown, kTeamListAtActions);
  Press(kKeyA, kTeamListAtTeams);
  Press(kKeyA, kTeamListAtActions);  // entry 1: row 0 again
  Press(kKeyDown, kTeamListAtActions);
  Press(kKeyA, kTeamListAtTeams);
  Press(kKeyDown, kTeamListAtTeams);
  Press(kKeyA, kTeamListAtActions);  // entry 2: row 1, slot 2
  EXPECT_EQ(List()->ready, 1);
  EXPECT_TRUE(IsTeamListStartPromptRunning(nullptr));
  EXPECT_EQ(std::vector<int>(gLinkArena.practiceTeamSlots, gLinkArena.practiceTeamSlots + 4),
            (std::vector<int>{0, 0, 2, kArenaNoSlot}));
  EXPECT_STREQ(gArenaWork.practiceNames[1], "AA");
  EXPECT_STREQ(gArenaWork.practiceNames[2], "CC");

  driver.Clear();
  driver.Play(KeyScript().Tap(kKeyStart));
  EXPECT_EQ(driver.Values(ScreenEvent::kSound), std::vector<int>{106});
  ASSERT_GE(driver.RunUntil([] { return ListProc() == nullptr; }, 100), 0);
  EXPECT_EQ(gLinkArena.chosenTeamSlot, 0);
}

// An entry's name, centred in its ten tiles from x 8, would run under the
// team column's hand (at x 80, its box from 14 before) once it is long: it
// moves left to end before the box, whole.
class TeamListReadTest : public TeamListTest {
 protected:
  void SetUp() override {
    readableFont_ = true;
    TeamListTest::SetUp();
  }
};

TEST_F(TeamListReadTest, APracticeEntrysNameEndsBeforeTheTeamColumnsHand) {
  constexpr int kRoom = 80 - kPointingHandReach - 8;
  // The name entry's nine letters, the widest.
  for (const std::string& name : {ReadableWidened("T", kRoom), std::string("WMWMWMWMW")}) {
    SCOPED_TRACE(name);
    ProcSystemInit();
    driver = ScreenDriver{};
    Teams({{0, name}});
    Open(kArenaModePractice, 1);
    Press(kKeyA, kTeamListAtTeams);
    Press(kKeyA, kTeamListAtActions);
    ASSERT_STREQ(gArenaWork.practiceNames[0], name.c_str());
    const std::vector<int> ink = BgInkColumns(0, 5, 0, 240);
    ASSERT_FALSE(ink.empty());
    EXPECT_LT(ink.back(), 8 + kRoom) << "its last letter's ink";
    std::string shown;
    for (const ReadTextLine& line : ReadBgText(0))
      if (line.row == 5) shown = line.text;
    EXPECT_EQ(shown, name) << "whole";
  }
}

// Every line the list draws needs arena font tiles below the background
// maps (tile 768, video RAM 0x06006000), or each map upload overwrites it.
TEST_F(TeamListTest, FourPracticeEntriesGetFontTilesBelowTheMaps) {
  static constexpr int kFirstMapTile = 0x6000 / 32;
  Teams({{0, "AA"}});
  Open(kArenaModePractice, 2);
  ASSERT_EQ(List()->actionRows, 4);
  for (int entry = 0; entry < 4; ++entry) {
    const int row = 5 + 3 * entry;
    int placed = 0;
    for (int column = 1; column <= 10; ++column) {
      const int tile = BgMapBuffer(0)[row * 32 + column] & 0x3FF;
      if (tile == 0) continue;
      ++placed;
      EXPECT_LT(tile, kFirstMapTile) << "entry " << entry << " column " << column;
    }
    EXPECT_EQ(placed, 10) << "entry " << entry;
  }
}

TEST_F(TeamListTest, ViewingATeamShowsItsUnitsInTheUnitListAndComesBack) {
  Teams({{2, "CC"}});
  Open(kArenaModeTerminal);
  ChooseAction(1);
  Press(kKeyDown, kTeamListAtTeams);
  driver.Clear();
  Press(kKeyA, kTeamListAtTeams);
  EXPECT_EQ(driver.Values(ScreenEvent::kSound), std::vector<int>{108}) << "an empty slot has nothing to view";
  Press(kKeyDown, kTeamListAtTeams);
  driver.Play(KeyScript().Tap(kKeyA));
  ASSERT_GE(driver.RunUntil([] { return ProcFindByScript(kUnitListPrepScript) != nullptr; }, 100), 0);
  EXPECT_EQ(ProcScriptLabel(ListProc()), kTeamListAtViewUnits);
  EXPECT_FALSE(IsArenaTitlePictureShown()) << "the list's title picture is not drawn over the unit list";
  EXPECT_NE(UnitBySlot(1)->character, nullptr) << "the team's units from slot 1";
  EXPECT_EQ(UnitBySlot(6)->character, nullptr) << "no other team's";
  // The unit list ends; the team list sets itself up again where it was,
  // its text lines in the same font columns as before.
  ASSERT_GE(driver.RunUntil(NoFadeUnderWay, 60), 0) << "the unit list's fade-in ends";
  StderrCapture errors;
  ProcTerminate(ProcFindByScript(kUnitListPrepScript));
  ASSERT_TRUE(Settle(kTeamListAtActions));
  EXPECT_EQ(errors.Take().find("do not fit"), std::string::npos);
  EXPECT_EQ(List()->actionCursor, 1);
  EXPECT_EQ(List()->teamCursor, 2);
  EXPECT_STREQ(gArenaWork.teamRows[2].name, "CC");
  EXPECT_TRUE(IsArenaTitlePictureShown()) << "the list's title again";
}

TEST_F(TeamListTest, BattleModeChoosesAStoredTeamBySlot) {
  Teams({{4, "EE"}, {7, "HH"}});
  Open(kArenaModeLinked);
  EXPECT_EQ(List()->teamRows, 2);
  EXPECT_EQ(FindArenaScrollBar()->rows, 2) << "both rows fit: no bar";
  Press(kKeyA, kTeamListAtTeams);
  Press(kKeyDown, kTeamListAtTeams);
  driver.Play(KeyScript().Tap(kKeyA));
  ASSERT_GE(driver.RunUntil([] { return ListProc() == nullptr; }, 100), 0);
  EXPECT_EQ(gLinkArena.chosenTeamSlot, 7);
}

// The team list and the rankings describe their list window in the same
// words ("all layers" inside, the listed layers elsewhere): both let the
// arena blend through inside window 0 and nowhere else, so the blend each
// sets shows on its list.
// "All layers" is the four backgrounds and the sprites: with the colour
// effects in window 0 only, the arena blend would change a frame's
// brightness at the window's edge.
TEST_F(TeamListTest, TheListWindowShowsEveryLayerAndNoBlendSeamAsTheRankingsDo) {
  struct Case {
    const char* name;
    int mode;  // -1: the rankings
  };
  const Case cases[] = {
      {"team list, teams", 0}, {"team list, practice", 1}, {"team list, linked", 2}, {"rankings", -1}};
  Teams({{0, "Alpha"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    gDisplayRegisterShadow.windowIn = 0;
    gDisplayRegisterShadow.windowOut = 0;
    if (c.mode >= 0) {
      ASSERT_NO_FATAL_FAILURE(Open(c.mode));
    } else {
      parent = ProcSpawn(kTeamListTestParent, ProcTree(3));
      ProcSpawnBlocking(kResultsScript, parent);
      driver.Start();
      for (int frame = 0; frame < 40; ++frame) driver.Frame();
    }
    const DisplayRegisterShadow& d = gDisplayRegisterShadow;
    EXPECT_NE(d.displayControl & kDisplayWindow0, 0);
    EXPECT_EQ(d.windowIn & 0xFF, 0x1F) << "window 0: every layer, the effects as outside it";
    EXPECT_EQ(d.windowOut & 0xFF, 0x1D) << "outside: BG0, BG2, BG3 and sprites, unblended";
    EXPECT_EQ(d.blendControl & 0x0FFF, 0x0844) << "the arena blend of BG2 over BG3";
  }
}

}  // namespace
