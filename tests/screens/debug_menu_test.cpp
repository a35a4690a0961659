// The debug menu: the chapter select's wrap and routes, the completed-game
// count kept in the save header, the rows greyed by the suspend blocks, and
// the new game it starts.
#include "screens/debug_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "data/debug_menu_tables.h"
#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/core/save_header.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/text/debug_text.h"
#include "engine/text/font.h"
#include "engine/text/line.h"
#include "engine/ui/menu.h"
#include "events/event_flags.h"
#include "link/team_name_entry.h"
#include "mapplay/map_fade.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/chapter_data.h"
#include "rules/convoy.h"
#include "rules/map_grids.h"
#include "rules/save/game_slots.h"
#include "rules/save/play_records.h"
#include "rules/save/save_memory.h"
#include "screens/save_menu.h"
#include "screens/sound_room.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/save_image_builder.h"

namespace {

class DebugMenuTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    gDebugMenu = DebugMenuState{};
  }
};

TEST_F(DebugMenuTest, ChapterSelectStepsThroughTheListAndWrapsAtBothEnds) {
  DebugChapterSelectStep(kKeyLeft, 0);
  EXPECT_EQ(gDebugMenu.chapterIndex, 59);
  EXPECT_EQ(kDebugChapterList[gDebugMenu.chapterIndex], 60);
  DebugChapterSelectStep(kKeyRight, 0);
  EXPECT_EQ(gDebugMenu.chapterIndex, 0);

  std::vector<int> visited;
  for (int n = 0; n < kDebugChapterListCount; ++n) {
    DebugChapterSelectStep(kKeyRight, 0);
    visited.push_back(kDebugChapterList[gDebugMenu.chapterIndex]);
  }
  EXPECT_EQ(gDebugMenu.chapterIndex, 0) << "sixty steps come round";
  EXPECT_EQ(visited.front(), 1);
  EXPECT_EQ(visited[4], 6) << "list order, not chapter order";
  EXPECT_EQ(visited[11], 61);
  EXPECT_EQ(visited.back(), 0);
}

TEST_F(DebugMenuTest, RouteComesFromTheTableOrFromTheRKey) {
  struct Case {
    int chapter;
    bool r;
    int route;
  };
  const Case cases[] = {
      {0, false, 1},  {9, true, 1},   {10, false, 2}, {22, false, 2}, {23, false, 3}, {35, true, 3},
      {61, false, 2}, {62, false, 3}, {40, false, 2}, {40, true, 3},  {60, true, 3},  {36, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chapter);
    EXPECT_EQ(DebugChapterRoute(c.chapter, c.r), c.route) << "R " << c.r;
  }
  // Through the select: chapter 40 sits at place 42 of the list.
  gDebugMenu.chapterIndex = 41;
  DebugChapterSelectStep(kKeyRight, kKeyR);
  ASSERT_EQ(kDebugChapterList[gDebugMenu.chapterIndex], 40);
  EXPECT_EQ(gDebugMenu.route, 3);
  DebugChapterSelectStep(0, 0);
  EXPECT_EQ(gDebugMenu.route, 2);
}

TEST_F(DebugMenuTest, CompletedGameCountStaysWithinZeroAndTwelveWithTheHeaderBitInStep) {
  SaveImageBuilder image;
  struct Step {
    uint16_t key;
    int count;
  };
  std::vector<Step> steps = {{kKeyLeft, 0}, {kKeyRight, 1}, {kKeyRight, 2}, {kKeyLeft, 1}, {kKeyLeft, 0}};
  for (int n = 1; n <= 13; ++n) steps.push_back({kKeyRight, n > 12 ? 12 : n});
  steps.push_back({kKeyLeft, 11});
  for (const Step& s : steps) {
    EXPECT_EQ(DebugChangeClearCount(s.key), s.count);
    EXPECT_EQ(CountHeaderClearMarks(), s.count);
    SaveHeader header{};
    ASSERT_TRUE(ReadSaveHeader(&header)) << "written with a valid checksum";
    EXPECT_EQ(header.completionMarks & 1, s.count > 0 ? 1 : 0);
    for (int k = 0; k < 12; ++k) EXPECT_EQ(header.clearMarks[k], k < s.count ? k + 1 : 0) << k;
  }
}

TEST_F(DebugMenuTest, ResumeRowsAreGreyedWithoutAValidSuspend) {
  SaveImageBuilder image;
  EXPECT_EQ(DebugResumeAvailability(nullptr, 1), kMenuItemGreyed) << "no suspend";
  EXPECT_EQ(DebugManualResumeAvailability(nullptr, 2), kMenuItemGreyed);
  image.Suspend(SaveSlotPlan{});
  EXPECT_EQ(DebugResumeAvailability(nullptr, 1), kMenuItemUsable) << "a suspend";
  EXPECT_EQ(DebugManualResumeAvailability(nullptr, 2), kMenuItemGreyed) << "always";
  MenuItemProc greyed{};
  greyed.availability = kMenuItemGreyed;
  EXPECT_EQ(DebugResumeSelect(nullptr, &greyed), 8) << "refused, sound 107";
  EXPECT_EQ(DebugGreyedSelect(nullptr, &greyed), 8);
}

// The new-game routine starts from a fresh game, not from the one that runs:
// gold, convoy and permanent flags go, and chapter 1 lands in slot 0.
TEST_F(DebugMenuTest, NewGameForChapter1StartsFromAFreshGame) {
  SaveImageBuilder image;
  gPlayState.gold = 5000;
  gPlayState.chapter = 7;
  gConvoy[0] = 0x0A05;
  RaiseEventFlag(150);

  EXPECT_EQ(DebugNewGameChapter1(), 2);
  EXPECT_EQ(gPlayState.gold, 0u);
  EXPECT_EQ(gConvoy[0], 0);
  EXPECT_FALSE(EventFlagIsSet(150));
  PlayState saved;
  ASSERT_TRUE(ReadSavedPlayState(0, &saved));
  EXPECT_EQ(saved.chapter, 1);
  EXPECT_EQ(saved.slot, 0);
  EXPECT_EQ(saved.gold, 0u);
  uint8_t convoy[kPackedConvoyBytes];
  ASSERT_TRUE(ReadSaveRam(GetSaveBlockAddress(0) + kSlotConvoyOffset, convoy, sizeof convoy));
  EXPECT_EQ(convoy[0], 0) << "the saved convoy is empty";
  uint8_t flags[kPermanentEventFlagsSize];
  ASSERT_TRUE(ReadSaveRam(GetSaveBlockAddress(0) + kSlotPermanentFlagsOffset, flags, sizeof flags));
  EXPECT_FALSE(IsPermanentFlagSetInBuffer(150, flags));
}

// The selected chapter's new game: with L held a hard-mode game in mode 0,
// without L a normal one, also in mode 0.
TEST_F(DebugMenuTest, TheSelectedChaptersNewGameTakesLAsHardMode) {
  struct Case {
    const char* name;
    uint16_t held;
    bool hard;
  };
  for (const Case& c : {Case{"without L", 0, false}, Case{"with L held", kKeyL, true}}) {
    SCOPED_TRACE(c.name);
    SaveImageBuilder image;
    gDebugMenu = DebugMenuState{};
    InitKeyState(gKeyState);
    FeedKeyState(gKeyState, c.held);
    GameOptions() = 0xFFFFFFFFu;
    ASSERT_EQ(DebugNewGameSelectedChapter(), 2);
    EXPECT_EQ((gPlayState.flags & kPlayStateHard) != 0, c.hard);
    EXPECT_EQ(GetGameOption(OptionField::kDifficulty), 0u) << "mode 0";
    PlayState saved;
    ASSERT_TRUE(ReadSavedPlayState(0, &saved));
    EXPECT_EQ((saved.flags & kPlayStateHard) != 0, c.hard);
  }
}

// The map menu opened for real: the default font, chapters 0 and 1.
class DebugMapMenuTest : public DebugMenuTest {
 protected:
  void SetUp() override {
    DebugMenuTest::SetUp();
    for (int chapter : {0, 1}) rom_.AddPlainChapter(chapter, 15, 10, std::vector<uint16_t>(150, 0));
    rom_.Install();
    LoadChapterTable();
    ProcSystemInit();
    InitDefaultFont();
    ResetMenuOverrides();
    std::fill(BgMapBuffer(0), BgMapBuffer(0) + 32 * 32, 0);
  }
  // `rows` rows of `columns` map entries from (column, row) of background 0.
  static std::vector<uint16_t> Bg0(int column, int row, int columns, int rows) {
    std::vector<uint16_t> entries;
    for (int r = row; r < row + rows; ++r)
      entries.insert(entries.end(), BgMapBuffer(0) + r * 32 + column,
                     BgMapBuffer(0) + r * 32 + column + columns);
    return entries;
  }
  // The chapter line as the debug font writes it: the chapter's name over
  // the route's label, 20 places each.
  static std::vector<uint16_t> ChapterLine(int chapter, const char* route) {
    uint16_t map[2 * 32] = {};
    FormatDebugChars(map, "                    ");
    FormatDebugChars(map + 32, "                    ");
    FormatDebugChars(map, GetChapterInfo(chapter)->name);
    FormatDebugChars(map + 32, route);
    std::vector<uint16_t> entries(map, map + 20);
    entries.insert(entries.end(), map + 32, map + 52);
    return entries;
  }
};

// The chapter row draws the chapter line, at its fixed place over the row,
// and no label of its own beside it.
TEST_F(DebugMapMenuTest, TheChapterRowShowsTheChapterLineAlone) {
  gDebugMenu.chapterIndex = 1;  // chapter 1, route 1
  gPlayState.route = 1;
  MenuProc* menu = OpenMenuDefault(&kDebugMapMenu);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->items[0]->row, 2);
  ProcRunTree(gProcTreeRoots[3]);
  EXPECT_EQ(Bg0(7, 2, 20, 2), ChapterLine(1, "ROUTE 1"));
  const int labelRoom = 7 - menu->items[0]->column;
  EXPECT_EQ(Bg0(menu->items[0]->column, 2, labelRoom, 2), std::vector<uint16_t>(2u * labelRoom, 0))
      << "no label";
  EXPECT_NE(Bg0(menu->items[1]->column, 4, 5, 2), std::vector<uint16_t>(10, 0)) << "the next row's label";
}

int gCallerEnds = 0;
void CountCallerEnd(MenuProc*) { ++gCallerEnds; }
constexpr MenuItemDef kOpenerItems[] = {{"Map", 0, 0, 0, 1, MenuItemAlwaysUsable, nullptr, DebugOpenMapMenu},
                                        {}};
constexpr MenuDef kOpenerMenu = {1,       1,       10,      0,      0, kOpenerItems, nullptr, CountCallerEnd,
                                 nullptr, nullptr, nullptr, nullptr};

// The opener closes its caller itself; the map menu it opens stays open.
TEST_F(DebugMapMenuTest, TheMapMenuOpenerLeavesTheMapMenuOpen) {
  gCallerEnds = 0;
  InitKeyState(gKeyState);
  OpenMenuDefault(&kOpenerMenu);
  for (const int held : {0, int{kKeyA}, 0, 0}) {
    FeedKeyState(gKeyState, static_cast<uint16_t>(held));
    ProcRunTree(gProcTreeRoots[3]);
  }
  const MenuProc* open = FindMenu();
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->definition, &kDebugMapMenu);
  EXPECT_EQ(gCallerEnds, 1);
  CloseAllMenus();
}

// The variant that nothing uses draws the same line at a menu item's place.
TEST_F(DebugMapMenuTest, TheChapterLineCanStandAtAnItem) {
  gDebugMenu.chapterIndex = 0;
  gDebugMenu.route = 2;
  MenuProc menu{};
  MenuItemProc item{};
  item.column = 3;
  item.row = 8;
  DebugChapterLineAtItem(&menu, &item);
  EXPECT_EQ(Bg0(3, 8, 20, 2), ChapterLine(0, "ROUTE 2"));
}

// The completed-game row: its name, the count + 1 with its last digit at
// x 64, and message 1690 from x 72, all in the row's own text line, which
// nothing is written over.
TEST_F(DebugMapMenuTest, TheCompletedGameCountStandsBeforeItsWord) {
  SaveImageBuilder image;
  MenuProc* menu = OpenMenuDefault(&kDebugMapMenu);
  ASSERT_NE(menu, nullptr);
  ProcRunTree(gProcTreeRoots[3]);
  MenuItemProc* item = menu->items[4];
  ASSERT_EQ(item->definition->itemId, 21);
  const int layer = menu->layers >> 2 & 3;
  uint16_t line[2 * 32] = {};
  PutTextLineOnMap(&item->textLine, line);
  const uint16_t* row = BgMapBuffer(layer) + item->row * 32 + item->column;
  for (int column = 0; column < 15; ++column) {
    EXPECT_EQ(row[column], line[column]) << "column " << column;
    EXPECT_EQ(row[32 + column], line[32 + column]) << "column " << column;
  }
}

// The fog toggle goes through the fog setting of the map's events: the map
// fades from the picture before to the new one.
TEST_F(DebugMapMenuTest, TheFogToggleFadesTheMapToTheNewVision) {
  gPlayState.chapter = 0;
  InitChapterMap(0);
  gPlayState.fogVision = 3;
  MenuProc* menu = OpenMenuDefault(&kDebugMapMenu);
  ASSERT_NE(menu, nullptr);
  InitKeyState(gKeyState);
  FeedKeyState(gKeyState, kKeyA);
  DebugFogIdle(menu, menu->items[3]);
  EXPECT_EQ(gPlayState.fogVision, 0);
  EXPECT_TRUE(IsMapFadeActive());
  ProcSystemInit();
}

// The fog toggle rebuilds the fog for the vision it sets before the map
// fades to it: lifted, every cell is lit; laid, only what the unit sees.
TEST_F(DebugMapMenuTest, TheFogToggleRebuildsTheFogForTheNewVision) {
  // Chapter 0 again, its fog vision 1.
  ChapterInfo info{};
  info.tilesetAsset = 1;
  info.paletteAsset = 2;
  info.tileConfigAsset = 3;
  info.mapAsset = 4;
  info.mapChangesAsset = 5;
  info.eventDataAsset = 5;
  info.fogVision = 1;
  rom_.AddChapter(0, info);
  rom_.Install();
  LoadChapterTable();
  struct Case {
    const char* name;
    int visionBefore, visionAfter;
    int farCell;  // the fog at (13, 8), far from the unit
  } cases[] = {
      {"fog lifted", 3, 0, 1},
      {"fog laid", 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    gPlayState.chapter = 0;
    InitChapterMap(0);
    MapUnit* unit = PlainUnit(1);
    unit->x = 1;
    unit->y = 1;
    gPlayState.fogVision = static_cast<uint8_t>(c.visionBefore);
    RefreshUnitAndFogMaps();
    MenuProc* menu = OpenMenuDefault(&kDebugMapMenu);
    ASSERT_NE(menu, nullptr);
    InitKeyState(gKeyState);
    FeedKeyState(gKeyState, kKeyA);
    DebugFogIdle(menu, menu->items[3]);
    ASSERT_EQ(gPlayState.fogVision, c.visionAfter);
    EXPECT_TRUE(IsMapFadeActive());
    EXPECT_EQ(gBattleMapGrids.FogMap[1][1], 1) << "the unit's own cell";
    EXPECT_EQ(gBattleMapGrids.FogMap[8][13], c.farCell) << "a cell far from the unit";
  }
  ProcSystemInit();
}

// The start's scrolling backdrop takes its tiles at 0x600B000: its map
// names them from there.
TEST_F(DebugMapMenuTest, TheBackdropsTilesLieAt0x600B000) {
  InitChapterMap(0);
  StartDebugMenu();
  EXPECT_EQ(BgMapBuffer(3)[0] & 0x3FF, (0xB000 - BgTileBaseOffset(3)) / 32);
  ProcSystemInit();
}

// The backdrop's colours go to the default bank (14 and 15), as the other
// menus' backdrops do; banks 0 and 1 keep the debug font's colours.
TEST_F(DebugMapMenuTest, TheBackdropLeavesTheDebugFontsColours) {
  InitChapterMap(0);
  StartDebugMenu();
  EXPECT_EQ(BgMapBuffer(3)[0] >> 12, 14) << "the backdrop's bank";
  EXPECT_EQ(gPaletteBuffer[2], 0x7FFF) << "the debug font's white";
  ProcSystemInit();
}

// The save-slot picker and the team-name entry that the menu's operations
// start run on in tree 3 after the menu closes with their answer.
TEST_F(DebugMenuTest, ThePickerAndTheNameEntryOutliveTheMenuThatStartsThem) {
  static constexpr ProcCommand kDebugMenuIdle[] = {ProcCmdHalt(), ProcCmdEnd()};
  struct Case {
    const char* name;
    MenuAction (*open)(MenuProc*, MenuItemProc*);
    const ProcCommand* script;
  };
  const Case cases[] = {{"save-slot picker", DebugOpenSaveSlotPicker, kSaveSlotPickerScript},
                        {"team-name entry", DebugStartTeamNameEntry, kTeamNameEntryScript}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    MenuProc menu{};
    menu.proc = ProcSpawn(kDebugMenuIdle, 3);
    EXPECT_EQ(c.open(&menu, nullptr), 23);
    ProcTerminate(menu.proc);  // the menu closes
    const Proc* started = ProcFindByScript(c.script);
    ASSERT_NE(started, nullptr);
    EXPECT_EQ(started->parent, ProcTree(3));
  }
  ProcSystemInit();
}

TEST_F(DebugMenuTest, SongSelectorStaysWithinTheSoundRoomTable) {
  const int last = CountSoundRoomSongs() - 1;
  struct Case {
    int from;
    uint16_t key;
    int to;
  };
  const Case cases[] = {
      {0, kKeyLeft, 0}, {0, kKeyRight, 1}, {last, kKeyRight, last}, {last, kKeyLeft, last - 1}};
  for (const Case& c : cases) EXPECT_EQ(DebugSongSelectorStep(c.from, c.key), c.to) << c.from;
}

TEST_F(DebugMenuTest, TablesHoldTheirCounts) {
  EXPECT_EQ(std::size(kDebugChapterList), 60u);
  EXPECT_EQ(std::size(kDebugRouteTable), 63u);
  int rows = 0;
  for (const MenuItemDef* item = kDebugMapMenu.items; item->isAvailable != nullptr; ++item) ++rows;
  EXPECT_EQ(rows, 7);
  EXPECT_EQ(kDebugMainMenu.items[1].itemId, 11);
  EXPECT_EQ(kDebugMainMenu.items[2].itemId, 12);
  EXPECT_EQ(kDebugWeatherKinds[4], 4);
  EXPECT_EQ(kDebugWeatherKinds[6], 5);
}

}  // namespace
