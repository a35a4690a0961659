// The unit list: its column table, the sort keys, the saved sort and page,
// the view after the status screen, and the screen driven by keys in its
// modes (heading row, scrolling, the battle display cycle, deployment).
#include "screens/unit_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/sound/music_player.h"
#include "engine/text/font.h"
#include "engine/ui/decorations.h"
#include "engine/ui/help_box.h"
#include "engine/ui/window.h"
#include "link/link_arena.h"
#include "port/core/io_registers.h"
#include "port/video/ppu.h"
#include "rules/item_text.h"
#include "rules/items.h"
#include "rules/mapview/map_sprites.h"
#include "rules/unit_states.h"
#include "rules/unit_table.h"
#include "screens/menu_scroll_bar.h"
#include "screens/status_screen.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/map/ascii_chapter.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/map_sprite_rom.h"
#include "tests/harness/picture_text.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/rom_builder.h"
#include "tests/harness/screen_driver.h"
#include "tests/harness/ui/interface_test_support.h"
#include "tests/harness/ui/list_figures.h"

namespace {

class UnitListTest : public ConsoleTest {};

TEST_F(UnitListTest, ColumnPositionsTakeTheLanguagesAdjustment) {
  // Pages of 45 bytes: nine columns for each of the five languages.
  RomBuilder rom;
  rom.Put8(0x0841132C + 45 * 2 + 9 * 3 + 4, 0xF6);
  rom.Install();
  struct Case {
    const char* name;
    int language, page, column, x;
  };
  const Case cases[] = {
      {"adjusted by -10", 3, 2, 4, 136 - 10},
      {"another language", 0, 2, 4, 136},
      {"another column", 3, 2, 3, 113},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetLanguage(c.language);
    EXPECT_EQ(GetLanguageTableByte(c.page, c.column), c.x);
  }
}

// A column's heading and help are the status screen's messages for the
// same figure, never a message another screen shows as something else: the
// forecast's damage and speed labels (1253, 1254), a weapon kind's or a
// status's name, the forecast's weapon help (1357-1361), the preparations'
// descriptions (1372, 1377-1379), the Items screen's header and use
// prompt (1381-1383) or a preparations feature's name (1384-1386). Table:
// a figure's heading and help as the status screen has them, the supports'
// help standing 30 on from the status screen's, as every other help does.
TEST(UnitListColumnsTest, EachColumnReadsTheStatusScreensWordsForItsFigure) {
  std::set<uint32_t> othersWords = {1253, 1254, 1357, 1358, 1359, 1360, 1361, 1372, 1377,
                                    1378, 1379, 1381, 1382, 1383, 1384, 1385, 1386};
  for (int type = 0; type <= 10; ++type) othersWords.insert(static_cast<uint32_t>(WeaponTypeNameText(type)));
  for (int kind = 1; kind <= 13; ++kind)
    if (kind != kStatusPetrify) othersWords.insert(static_cast<uint32_t>(StatusNameTextId(kind)));
  othersWords.erase(0);  // a kind without a name; an icon's heading
  for (int page = 0; page < kUnitListPages; ++page) {
    for (int column = 0; column < kUnitListPageColumns; ++column) {
      const UnitListPageColumn& c = kUnitListColumns[page][column];
      if (c.sortKey == 0) continue;
      SCOPED_TRACE(testing::Message() << "page " << page << " column " << column);
      EXPECT_EQ(othersWords.count(c.headingTextId), 0u) << c.headingTextId;
      EXPECT_EQ(othersWords.count(c.helpTextId), 0u) << c.helpTextId;
    }
  }
  struct Figure {
    const char* name;
    uint32_t sortKey, heading, help;
  };
  const Figure figures[] = {
      {"level", 3, 1225, 1316},         {"hit points", 5, 1227, 1318}, {"skill", 8, 1230, 1322},
      {"speed", 9, 1231, 1323},         {"luck", 10, 1232, 1324},      {"defence", 11, 1233, 1325},
      {"resistance", 12, 1234, 1326},   {"affinity", 13, 1235, 1331},  {"attack", 15, 1237, 1342},
      {"hit", 16, 1238, 1343},          {"avoid", 17, 1239, 1346},     {"movement", 18, 1240, 1327},
      {"constitution", 19, 1241, 1328}, {"aid", 20, 1242, 1329},       {"status", 21, 1244, 1772},
      {"carried unit", 22, 1243, 1330}, {"sword rank", 23, 0, 1347},   {"staff rank", 27, 0, 1354},
      {"anima rank", 28, 0, 1351},      {"supports", 31, 1245, 1356},
  };
  for (const Figure& f : figures) {
    SCOPED_TRACE(f.name);
    const UnitListPageColumn* found = nullptr;
    for (const auto& page : kUnitListColumns)
      for (const UnitListPageColumn& c : page)
        if (c.sortKey == f.sortKey) found = &c;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->headingTextId, f.heading);
    EXPECT_EQ(found->helpTextId, f.help);
  }
}

TEST(UnitListTeamTest, MembersAppendToTheFirstFreePlaceAndCloseUpWhenOneLeaves) {
  ClearArenaTeamMemberList();
  for (int character : {4, 7, 9, 2, 5, 8}) AppendArenaTeamMember(character);
  EXPECT_EQ(std::vector<int>(gArenaTeamMemberList, gArenaTeamMemberList + 5),
            (std::vector<int>{4, 7, 9, 2, 5}))
      << "a sixth is not taken";
  RemoveArenaTeamMember(7);
  EXPECT_EQ(std::vector<int>(gArenaTeamMemberList, gArenaTeamMemberList + 5),
            (std::vector<int>{4, 9, 2, 5, 0}));
  RemoveArenaTeamMember(3);  // not a member
  AppendArenaTeamMember(6);
  EXPECT_EQ(std::vector<int>(gArenaTeamMemberList, gArenaTeamMemberList + 5),
            (std::vector<int>{4, 9, 2, 5, 6}));
  ClearArenaTeamMemberList();
}

constexpr int kUnitListChapter = 1;
constexpr int kUnitListWeapon = 3;
constexpr int kUnitListFixedClass = 2;  // a lord's class: its units keep their battle display
constexpr uint32_t kUnitListForcedList = 0x090A7760;

class UnitListScreenTest : public AsciiChapterTest {
 protected:
  // Player units 1..n of characters 1..n on a plain map, character n's order
  // byte `orderBytes[n - 1]`; the sounds of the list are watched.
  void Army(const std::vector<int>& orderBytes, const std::function<void()>& beforeInstall = nullptr) {
    PutWalkingClass(1, 5, FootCosts());
    ClassSheet fixed = Class(kUnitListFixedClass);
    fixed.abilities = kAbilityLord;
    rom_.PutClass(kUnitListFixedClass, fixed);
    for (size_t n = 0; n < orderBytes.size(); ++n) {
      CharacterSheet sheet = Character(static_cast<int>(n + 1), 1);
      sheet.orderByte = static_cast<uint8_t>(orderBytes[n]);
      sheet.affinity = static_cast<uint8_t>(1 + (n * 2) % 7);
      rom_.PutCharacter(static_cast<int>(n + 1), sheet);
    }
    rom_.PutItem(kUnitListWeapon, Item(kUnitListWeapon, kItemWeapon, 0, 40, 10));
    rom_.PutBytes(kUnitListForcedList, std::vector<uint8_t>{0xFF, 0xFF, 0, 0});  // nobody is fixed
    AddSilentSongs(rom_.Builder(), {102, 103, 106, 107, 108, 111});
    PutHelpBoxGraphics(rom_.Builder());
    PutTestFont(rom_.Builder());
    if (beforeInstall) beforeInstall();
    MapPlan plan;
    plan.width = 12;
    plan.height = 10;
    plan.numbers.assign(120, ascii_terrain::kPlain);
    AddChapterMap(kUnitListChapter, plan);
    LoadMap(kUnitListChapter);
    SoundInit();
    ProcSystemInit();
    InitKeyState(gKeyState);
    WipeAllUnitRecords();
    for (size_t n = 0; n < orderBytes.size(); ++n) {
      MapUnit* unit = UnitBySlot(static_cast<int>(n + 1));
      WipeUnitRecord(unit);
      unit->character = CharacterSheetOf(static_cast<int>(n + 1));
      unit->unitClass = ClassSheetOf(1);
      unit->level = 1;
      unit->maxHp = unit->hp = 20;
      unit->x = static_cast<uint8_t>(n % 12);
      unit->y = static_cast<uint8_t>(n / 12);
    }
    gPlayState.unitListState[0] = gPlayState.unitListState[1] = 0;
  }

  // The list built as the map mode builds it.
  static void Build(uint8_t mode = kUnitListModeMap) {
    UnitListState state{};
    state.listMode = mode;
    state.listPageCount = 6;
    BuildUnitList(&state);
  }

  static std::vector<int> Order() {
    std::vector<int> ids;
    for (int i = 0; i < UnitListCount(); ++i) ids.push_back(UnitListAt(i)->unit->id);
    return ids;
  }

  // The list process once its input routine runs.
  Proc* Open(const std::function<void()>& start) {
    driver_.WatchSounds({102, 103, 106, 107, 108, 111});
    start();
    Proc* list = nullptr;
    EXPECT_GE(driver_.RunUntil(
                  [&] {
                    for (const ProcCommand* script :
                         {kUnitListMapScript, kUnitListAnimationScript, kUnitListPrepScript})
                      if (Proc* p = ProcFindByScript(script)) list = p;
                    return list && list->routine != nullptr && list->holdCount == 0;
                  },
                  200),
              0);
    driver_.Frame();
    driver_.Start();
    return list;
  }

  // Taps one key and lets the frames after it run.
  void Tap(uint16_t keys, int after = 6) { driver_.Play(KeyScript().Tap(keys, after)); }
  std::vector<int> Sounds() {
    std::vector<int> sounds = driver_.Values(ScreenEvent::kSound);
    driver_.Clear();
    return sounds;
  }

  ScreenDriver driver_;
};

TEST_F(UnitListScreenTest, EachKeyHasItsNaturalOrderAndDirectionOneReversesIt) {
  struct Case {
    const char* name;
    int key;
    std::function<void(MapUnit* unit, int n)> set;  // n: 0, 1, 2 for units 1, 2, 3
    std::vector<int> natural;
    std::vector<int> reversed = {};  // empty: the natural order backwards
  };
  const Case cases[] = {
      {"1 character byte, ascending", 1, [](MapUnit*, int) {}, {2, 3, 1}},
      {"3 level, descending",
       3,
       [](MapUnit* u, int n) { u->level = static_cast<int8_t>(5 + 4 * (n == 1) + 2 * (n == 2)); },
       {2, 3, 1}},
      {"4 experience",
       4,
       [](MapUnit* u, int n) { u->exp = static_cast<uint8_t>(n == 0 ? 90 : n * 10); },
       {1, 3, 2}},
      {"5 hit points", 5, [](MapUnit* u, int n) { u->hp = static_cast<int8_t>(3 + n); }, {3, 2, 1}},
      {"7 power", 7, [](MapUnit* u, int n) { u->power = static_cast<int8_t>(n == 1 ? 9 : n); }, {2, 3, 1}},
      {"13 affinity, ascending", 13, [](MapUnit*, int) {}, {1, 2, 3}},
      {"18 movement", 18, [](MapUnit* u, int n) { u->moveBonus = static_cast<int8_t>(2 - n); }, {1, 2, 3}},
      {"21 status kind",
       21,
       [](MapUnit* u, int n) { u->status = static_cast<uint16_t>(n == 1 ? 4 : n); },
       {2, 3, 1}},
      {"22 carrying first",
       22,
       [](MapUnit* u, int n) { u->state |= n == 2 ? kUnitCarrying : 0; },
       {3, 1, 2},
       {1, 2, 3}},  // ties keep their order
      {"26 weapon experience of kind 3",
       26,
       [](MapUnit* u, int n) { u->weaponExp[3] = static_cast<uint8_t>(n * 40); },
       {3, 2, 1}},
      {"32 battle display",
       32,
       [](MapUnit* u, int n) { u->state |= static_cast<uint32_t>((n + 1) % 3) << 14; },
       {2, 1, 3}},
  };
  Army({30, 10, 20});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int n = 0; n < 3; ++n) {
      MapUnit* unit = UnitBySlot(n + 1);
      unit->level = 1;
      unit->exp = 0;
      unit->hp = 20;
      unit->power = unit->moveBonus = 0;
      unit->status = 0;
      unit->state = 0;
      std::memset(unit->weaponExp, 0, sizeof unit->weaponExp);
      c.set(unit, n);
    }
    Build();
    SortUnitListByKey(c.key, 0);
    EXPECT_EQ(Order(), c.natural);
    Build();
    SortUnitListByKey(c.key, 1);
    EXPECT_EQ(Order(),
              c.reversed.empty() ? std::vector<int>(c.natural.rbegin(), c.natural.rend()) : c.reversed);
  }
}

TEST_F(UnitListScreenTest, NamesPutActedUnitsLastWeaponsPutMoreUsesFirstAndTiesKeepTheirOrder) {
  Army({10, 30, 20, 40});
  UnitBySlot(1)->state |= kUnitActed;
  Build();
  EXPECT_EQ(SortUnitListByKey(1, 0), 1);
  EXPECT_EQ(Order(), (std::vector<int>{3, 2, 4, 1})) << "not acted by the character byte, then the acted";
  Build();
  SortUnitListByKey(1, 1);
  EXPECT_EQ(Order(), (std::vector<int>{1, 4, 2, 3})) << "the acted first, the character byte descending";

  // Key 14: the same weapon with 5, 30 and 30 uses; unit 4 has none.
  for (int id = 1; id <= 4; ++id) UnitBySlot(id)->weaponExp[0] = 200;
  UnitBySlot(1)->items[0] = kUnitListWeapon | 5 << 8;
  UnitBySlot(2)->items[0] = kUnitListWeapon | 30 << 8;
  UnitBySlot(3)->items[0] = kUnitListWeapon | 30 << 8;
  Build();
  SortUnitListByKey(14, 0);
  EXPECT_EQ(Order(), (std::vector<int>{2, 3, 1, 4}));
  Build();
  SortUnitListByKey(14, 1);
  EXPECT_EQ(Order(), (std::vector<int>{4, 1, 2, 3})) << "equal values keep the table's order both ways";

  Build();
  EXPECT_EQ(SortUnitListByKey(0, 0), 0);
  EXPECT_EQ(SortUnitListByKey(33, 0), 0);
  EXPECT_EQ(Order(), (std::vector<int>{1, 2, 3, 4})) << "keys outside 1..32 do nothing";
  WipeUnitRecord(UnitBySlot(2));
  WipeUnitRecord(UnitBySlot(3));
  WipeUnitRecord(UnitBySlot(4));
  Build();
  EXPECT_EQ(SortUnitListByKey(3, 0), 0) << "one unit cannot be reordered";
}

TEST_F(UnitListScreenTest, SavedSortAndPageBytesFromSavesReadAsTheFirstKeyAndAReachablePage) {
  struct SortCase {
    uint8_t saved;
    int key, direction;
  };
  const SortCase sorts[] = {
      {0x00, 9, 1},  // kept as it was
      {0x05, 5, 0}, {0x83, 3, 1}, {0xA0, 32, 1}, {0xA1, 1, 0}, {200, 1, 0}, {0x80, 1, 0}, {0xFF, 1, 0},
  };
  for (const SortCase& c : sorts) {
    SCOPED_TRACE(c.saved);
    gPlayState.unitListState[1] = c.saved;
    uint8_t key = 9, direction = 1;
    ReadSavedUnitListSort(&key, &direction);
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(direction, c.direction);
  }
  struct PageCase {
    uint8_t saved;
    int page;
  };
  const PageCase pages[] = {{0x00, 0}, {0x0F, 0}, {0x10, 1}, {0x35, 3},
                            {0x6F, 6}, {112, 6},  {0x80, 6}, {255, 6}};
  for (const PageCase& c : pages) {
    SCOPED_TRACE(c.saved);
    gPlayState.unitListState[0] = c.saved;
    EXPECT_EQ(ReadSavedUnitListPage(), c.page);
  }
}

TEST_F(UnitListScreenTest, TheViewShowsTheEntryComingBackFromTheStatusScreen) {
  struct Case {
    const char* name;
    int count, scrollY, index;
    int cursorRow, scrolled;
  };
  const Case cases[] = {
      {"the first", 10, 32, 0, 0, 0},
      {"the last", 10, 0, 9, 5, 64},
      {"the last of six or fewer", 5, 0, 4, 4, 0},
      {"on a middle line: stays", 10, 16, 3, 2, 16},
      {"above the view: line 1", 10, 64, 2, 1, 16},
      {"on line 0: line 1", 10, 32, 2, 1, 16},
      {"on line 5: line 4", 10, 0, 5, 4, 16},
      {"below the view: line 4", 10, 0, 8, 4, 64},
  };
  std::vector<int> bytes(10, 1);
  Army(bytes);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int id = 1; id <= 10; ++id) UnitBySlot(id)->state = id <= c.count ? 0 : kUnitDead;
    Build();
    UnitListState state{};
    state.scrollY = static_cast<uint16_t>(c.scrollY);
    ShowUnitListEntry(&state, c.index);
    EXPECT_EQ(state.selectedIndex, c.index);
    EXPECT_EQ(state.cursorRow, c.cursorRow);
    EXPECT_EQ(state.scrollY, c.scrolled);
  }
}

TEST_F(UnitListScreenTest, ThePageCountGrowsWithSupportsAndStopsAtTheLastPage) {
  // Character 1 has four partners that grow; character 2 a list that claims
  // 200 partners, more than a unit has bytes for.
  Army({1, 2, 3, 4, 5, 6, 7, 8}, [this] {
    CharacterSupports supports{};
    for (int n = 0; n < kSupportSlots; ++n) {
      supports.partners[n] = static_cast<uint8_t>(n + 2);
      supports.growth[n] = 2;
    }
    supports.partnerCount = 4;
    CharacterSheet four = Character(1, 1);
    four.orderByte = 1;
    four.supportList = rom_.AddSupportList(supports);
    rom_.PutCharacter(1, four);
    supports.partners[0] = 1;
    supports.partnerCount = 200;
    CharacterSheet many = Character(2, 1);
    many.orderByte = 2;
    many.supportList = rom_.AddSupportList(supports);
    rom_.PutCharacter(2, many);
  });
  UnitListState state{};
  state.listPageCount = 6;
  BuildUnitList(&state);
  EXPECT_EQ(UnitListAt(0)->supportCount, 4);
  EXPECT_EQ(UnitListAt(1)->supportCount, kSupportSlots);
  EXPECT_EQ(state.listPageCount, (kSupportSlots - 1) / 3 + 6);
  EXPECT_LE(state.listPageCount, kUnitListLastPage);
  gPlayState.flags |= 0x80;  // supports off
  state.listPageCount = 6;
  BuildUnitList(&state);
  EXPECT_EQ(UnitListAt(0)->supportCount, 0);
  EXPECT_EQ(state.listPageCount, 6);
  gPlayState.flags = 0;
}

TEST_F(UnitListScreenTest, AOnAHeadingSortsAndASecondPressReversesUntilTheHandMoves) {
  Army({30, 10, 20});
  Proc* list = Open([] { StartUnitListScreen(); });
  ASSERT_NE(list, nullptr);
  UnitListState* s = ProcUserArea<UnitListState>(list);
  EXPECT_EQ(s->currentPage, 1);
  EXPECT_EQ(Order(), (std::vector<int>{2, 3, 1})) << "no saved sort: by the first key";
  Tap(kKeyUp);
  EXPECT_EQ(s->inputState, kUnitListHeading);
  Tap(kKeyA);
  EXPECT_EQ(Order(), (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(s->sortDirection, 0);
  Tap(kKeyA);
  EXPECT_EQ(Order(), (std::vector<int>{1, 3, 2})) << "reversed";
  EXPECT_EQ(s->sortDirection, 1);
  Tap(kKeyRight);
  Tap(kKeyLeft);
  Tap(kKeyA);
  EXPECT_EQ(Order(), (std::vector<int>{2, 3, 1})) << "after a move the first press sorts naturally again";
  EXPECT_EQ(Sounds(), (std::vector<int>{102, 106, 106, 103, 103, 106}));
  Tap(kKeyRight);
  Tap(kKeyRight);
  Tap(kKeyA);
  EXPECT_EQ(s->sortKey, 3) << "page 1's third column: level";
  Tap(kKeyB, 40);
  EXPECT_EQ(ProcFindByScript(kUnitListMapScript), nullptr);
  EXPECT_EQ(gPlayState.unitListState[1], 3) << "the sort kept in the play state";
  EXPECT_EQ(gPlayState.unitListState[0] >> 4, 1) << "and the page";
}

// A sort by a new key redraws the title beside the page number: the
// number stays whole.
TEST_F(UnitListScreenTest, ASortByANewKeyKeepsThePageNumber) {
  Army({30, 10, 20});
  Proc* list = Open([] { StartUnitListScreen(); });
  ASSERT_NE(list, nullptr);
  UnitListState* s = ProcUserArea<UnitListState>(list);
  auto pageNumber = [] {
    const uint16_t* row = BgMapBuffer(2) + 2 * 32;
    return std::vector<uint16_t>(row + 20, row + 30);
  };
  const std::vector<uint16_t> before = pageNumber();
  Tap(kKeyUp);
  Tap(kKeyRight);
  const int key = s->sortKey;
  Tap(kKeyA);
  ASSERT_NE(s->sortKey, key) << "a new key: the title is redrawn";
  const std::vector<uint16_t> after = pageNumber();
  EXPECT_TRUE(std::equal(before.begin() + 6, before.end(), after.begin() + 6)) << "columns 26-29";
}

TEST_F(UnitListScreenTest, BPressedWhileTheRowsScrollLeavesTheList) {
  Army({1, 2, 3, 4, 5, 6, 7});
  Proc* list = Open([] { StartUnitListScreen(); });
  ASSERT_NE(list, nullptr);
  UnitListState* s = ProcUserArea<UnitListState>(list);
  for (int n = 0; n < 4; ++n) Tap(kKeyDown, 2);
  driver_.Frame(kKeyDown);
  ASSERT_EQ(s->inputState, kUnitListScrollingDown);
  Sounds();
  driver_.Frame(kKeyB);
  EXPECT_EQ(Sounds(), std::vector<int>{107});
  EXPECT_EQ(list->routine, nullptr) << "the list goes on to leave";
}

TEST_F(UnitListScreenTest, DownScrollsFromLineFourUnlessTheLastUnitComesAndLDoublesTheSpeed) {
  Army({1, 2, 3, 4, 5, 6, 7});
  Proc* list = Open([] { StartUnitListScreen(); });
  ASSERT_NE(list, nullptr);
  UnitListState* s = ProcUserArea<UnitListState>(list);
  for (int n = 0; n < 4; ++n) Tap(kKeyDown, 2);
  EXPECT_EQ(s->cursorRow, 4);
  EXPECT_EQ(s->scrollY, 0);
  driver_.Frame(kKeyDown);
  EXPECT_EQ(s->selectedIndex, 5);
  EXPECT_EQ(s->inputState, kUnitListScrollingDown);
  int frames = 0;
  while (s->inputState != kUnitListRows && frames < 10) {
    driver_.Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 4) << "4 pixels a frame";
  EXPECT_EQ(s->scrollY, 16);
  EXPECT_EQ(s->cursorRow, 4);
  Tap(kKeyDown, 2);
  EXPECT_EQ(s->selectedIndex, 6);
  EXPECT_EQ(s->cursorRow, 5) << "the last unit: no scroll";
  EXPECT_EQ(s->scrollY, 16);
  Tap(kKeyDown, 2);
  EXPECT_EQ(s->selectedIndex, 6);

  // Up with L held: 8 pixels a frame.
  for (int n = 0; n < 3; ++n) Tap(kKeyUp, 2);
  EXPECT_EQ(s->cursorRow, 2);
  Tap(kKeyUp, 2);
  driver_.Frame(kKeyUp | kKeyL);
  EXPECT_EQ(s->inputState, kUnitListScrollingUp);
  frames = 0;
  while (s->inputState != kUnitListRows && frames < 10) {
    driver_.Frame(kKeyL);
    ++frames;
  }
  EXPECT_EQ(frames, 2);
  EXPECT_EQ(s->scrollY, 0);
  // The cache holds the weapon icons of the rows around the view, and no more.
  int cached = 0;
  for (int16_t icon : s->iconCache) cached += icon >= 0;
  EXPECT_LE(cached, kUnitListIconCacheSlots);
}

// L taken or let go while the rows move: the scroll still ends on the next
// row, with the selected entry on the cursor's line.
TEST_F(UnitListScreenTest, LPressedMidScrollStillStopsOnTheNextRow) {
  Army({1, 2, 3, 4, 5, 6, 7, 8});
  Proc* list = Open([] { StartUnitListScreen(); });
  ASSERT_NE(list, nullptr);
  UnitListState* s = ProcUserArea<UnitListState>(list);
  struct Case {
    const char* name;
    uint16_t key;
    int presses;  // before the one that scrolls
    uint8_t scrolling;
    int restsAt;
  };
  const Case cases[] = {
      {"down", kKeyDown, 4, kUnitListScrollingDown, 16},
      {"up", kKeyUp, 3, kUnitListScrollingUp, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int n = 0; n < c.presses; ++n) Tap(c.key, 2);
    driver_.Frame(c.key);
    ASSERT_EQ(s->inputState, c.scrolling);
    driver_.Frame();  // one step at the slow speed
    ASSERT_NE(s->scrollY % 16, 0);
    int frames = 0;
    while (s->inputState != kUnitListRows && frames < 8) {
      driver_.Frame(kKeyL);
      ++frames;
    }
    EXPECT_EQ(s->inputState, kUnitListRows) << "at rest";
    EXPECT_LE(frames, 3);
    EXPECT_EQ(s->scrollY, c.restsAt);
    EXPECT_EQ(s->selectedIndex - s->scrollY / 16, s->cursorRow) << "the selected entry on the cursor's line";
  }
}

TEST_F(UnitListScreenTest, TheAnimationModeCyclesThreeDisplaysAndRefusesAFixedUnit) {
  Army({1, 2});
  UnitBySlot(2)->unitClass = ClassSheetOf(kUnitListFixedClass);
  Proc* list = Open([] { StartUnitListForAnimations(nullptr); });
  ASSERT_NE(list, nullptr);
  UnitListState* s = ProcUserArea<UnitListState>(list);
  EXPECT_EQ(s->currentPage, 0);
  MapUnit* unit = UnitBySlot(1);
  auto display = [&] { return (unit->state >> 14) & 3; };
  struct Step {
    uint16_t key;
    uint32_t before, after;
  };
  const Step steps[] = {
      {kKeyA, 0, 1},    {kKeyA, 1, 2},    {kKeyA, 2, 0},     {kKeyRight, 0, 1},
      {kKeyLeft, 1, 0}, {kKeyLeft, 0, 2}, {kKeyRight, 3, 1}, {kKeyLeft, 3, 2},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.before);
    unit->state = (unit->state & ~kUnitBattleDisplayMask) | step.before << 14;
    Tap(step.key);
    EXPECT_EQ(display(), step.after);
  }
  EXPECT_EQ(s->currentPage, 0) << "no page turns";
  EXPECT_EQ(Sounds(), std::vector<int>(8, 106));
  Tap(kKeyDown);
  UnitBySlot(2)->state |= 1u << 15;
  Tap(kKeyA);
  EXPECT_EQ(UnitBySlot(2)->state >> 14 & 3, 2u) << "the fixed unit is left";
  EXPECT_EQ(Sounds(), (std::vector<int>{102, 108}));
}

TEST_F(UnitListScreenTest, PrepModeWithdrawsAndDeploysUpToTheLimitKeepingTheTeamList) {
  Army({1, 2, 3});
  UnitBySlot(3)->state |= kUnitUndeployed | kUnitActed;
  ClearArenaTeamMemberList();
  AppendArenaTeamMember(1);
  AppendArenaTeamMember(2);
  Proc* list = Open([] { StartUnitListFromPrep(nullptr); });
  ASSERT_NE(list, nullptr);
  UnitListState* s = ProcUserArea<UnitListState>(list);
  s->deployLimit = 2;
  EXPECT_EQ(s->deployedCount, 2);
  Tap(kKeyDown, 2);
  Tap(kKeyDown, 2);
  Tap(kKeyA);
  EXPECT_TRUE(UnitBySlot(3)->state & kUnitUndeployed) << "at the limit";
  Tap(kKeyUp, 2);
  Tap(kKeyA);
  EXPECT_TRUE(UnitBySlot(2)->state & kUnitUndeployed);
  EXPECT_EQ(s->deployedCount, 1);
  EXPECT_EQ(gArenaTeamMemberList[0], 1);
  EXPECT_EQ(gArenaTeamMemberList[1], 0);
  Tap(kKeyDown, 2);
  Tap(kKeyA);
  EXPECT_FALSE(UnitBySlot(3)->state & (kUnitUndeployed | kUnitActed));
  EXPECT_EQ(gArenaTeamMemberList[1], 3) << "appended";
  EXPECT_EQ(s->deployedCount, 2);
  EXPECT_EQ(Sounds(), (std::vector<int>{102, 102, 108, 102, 107, 102, 106}));
  ClearArenaTeamMemberList();
}

}  // namespace

namespace {

// "bmview" marks the highlighted row with its cursor bar (a left end, 13
// middle pieces 16 pixels apart, a right end, under the text), shows the
// page's heading and the sort arrow, and the page arrows that lead on.
TEST_F(UnitListScreenTest, TheViewMarksTheRowThePageAndTheSortWithSprites) {
  Army({1, 2, 3});
  Proc* list = Open([] { StartUnitListScreen(); });
  ASSERT_NE(list, nullptr);
  UnitListState* s = ProcUserArea<UnitListState>(list);
  struct Seen {
    int x, y, tile;
    uint16_t flips;
  };
  const auto frame = [this] {
    driver_.Frame();
    std::vector<Seen> seen;
    for (const SpriteLayerNode* node = gSpriteLayers.heads[4].next; node && node->list; node = node->next)
      seen.push_back({node->x, node->y, node->tileBase, static_cast<uint16_t>(node->list[2] & 0x3000)});
    return seen;
  };
  const auto at = [](const std::vector<Seen>& seen, int x, int y, int tile) {
    return std::count_if(seen.begin(), seen.end(),
                         [&](const Seen& v) { return v.x == x && v.y == y && v.tile == tile; });
  };
  const auto barAt = [&at](const std::vector<Seen>& seen, int row) {
    const int y = 64 + 16 * row;
    int middle = 0;
    for (int i = 1; i <= 13; ++i) middle += at(seen, 4 + 16 * i, y, 0x9642);
    return at(seen, 4, y, 0x9640) == 1 && middle == 13 && at(seen, 228, y, 0x9644) == 1;
  };
  const auto arrowsShown = [](const std::vector<Seen>& seen) {
    int bits = 0;
    for (const Seen& v : seen)
      if (v.y == 40 && (v.tile & 0xFFF) >= 0x248 && (v.tile & 0xFFF) < 0x248 + 12) bits |= v.x < 120 ? 1 : 2;
    return bits;
  };
  std::vector<Seen> seen = frame();
  EXPECT_TRUE(barAt(seen, 0)) << "the bar on the first row";
  EXPECT_EQ(at(seen, 16, 8, 0xA2C4), 1) << "page 1's heading";
  EXPECT_EQ(arrowsShown(seen), 2) << "page 1: only the right arrow";
  bool sortArrow = false;
  for (const Seen& v : seen)
    sortArrow |= v.x == 226 && v.y >= 7 && v.y <= 9 && v.tile == 0xA246 && v.flips == 0;
  EXPECT_TRUE(sortArrow) << "direction 0: the arrow as drawn";

  Tap(kKeyDown);
  seen = frame();
  EXPECT_TRUE(barAt(seen, 1)) << "the bar follows the highlighted row";
  EXPECT_FALSE(barAt(seen, 0));

  Tap(kKeyRight, 30);
  ASSERT_EQ(s->currentPage, 2);
  seen = frame();
  EXPECT_EQ(at(seen, 16, 8, 0xA2C8), 1) << "page 2's heading";
  EXPECT_EQ(arrowsShown(seen), 3) << "a page on either side";

  Tap(kKeyUp);
  Tap(kKeyUp);
  ASSERT_EQ(s->inputState, kUnitListHeading);
  Tap(kKeyA);
  Tap(kKeyA);  // the second press reverses the order
  seen = frame();
  EXPECT_FALSE(barAt(seen, 0)) << "the hand, not the bar, in the heading row";
  sortArrow = false;
  for (const Seen& v : seen) sortArrow |= v.x == 226 && v.tile == 0xA246 && v.flips == 0x2000;
  EXPECT_EQ(s->sortDirection, 1);
  EXPECT_TRUE(sortArrow) << "direction 1: the arrow turned over";
}

// A new left or right press kicks its page arrow outward, a page turned or
// a heading column chosen alike; the arrow walks back home.
TEST_F(UnitListScreenTest, TheMapSpritesWalkThroughTheirIdleFramesWhileTheListShows) {
  struct Case {
    const char* mode;
    void (*start)();
  };
  const Case cases[] = {{"map", [] { StartUnitListScreen(); }},
                        {"preparations", [] { StartUnitListFromPrep(nullptr); }},
                        {"animations", [] { StartUnitListForAnimations(nullptr); }}};
  Army({1, 2});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ProcSystemInit();
    ASSERT_NE(Open(c.start), nullptr);
    // Each idle frame set marked with its own byte: the sprites' tiles
    // show each mark in turn over one 72-frame cycle.
    for (int frame = 0; frame < 3; ++frame)
      std::memset(gMapSpriteFrames[frame], 0x10 + frame, kMapSpriteFrameBytes);
    const uint8_t* tiles = ConsoleAddress<uint8_t>(kMapSpriteVram);
    std::set<int> seen;
    for (int frame = 0; frame < 80; ++frame) {
      driver_.Frame();
      seen.insert(tiles[0]);
    }
    for (int mark = 0x10; mark <= 0x12; ++mark) EXPECT_EQ(seen.count(mark), 1u) << "mark " << mark;
  }
}

TEST_F(UnitListScreenTest, ANewLeftOrRightPressKicksItsPageArrow) {
  Army({1, 2, 3});
  Proc* list = Open([] { StartUnitListScreen(); });
  ASSERT_NE(list, nullptr);
  UnitListState* s = ProcUserArea<UnitListState>(list);
  const auto arrowXs = [] {
    std::vector<int> xs;
    for (const SpriteLayerNode* node = gSpriteLayers.heads[4].next; node && node->list; node = node->next)
      if (node->y == 40 && (node->tileBase & 0xFFF) >= 0x248 && (node->tileBase & 0xFFF) < 0x248 + 12)
        xs.push_back(node->x);
    std::sort(xs.begin(), xs.end());
    return xs;
  };
  Tap(kKeyRight, 40);
  ASSERT_EQ(s->currentPage, 2);
  EXPECT_EQ(arrowXs(), (std::vector<int>{7, 225})) << "both arrows home";
  Tap(kKeyUp);
  ASSERT_EQ(s->inputState, kUnitListHeading);
  driver_.Frame(kKeyRight);
  ASSERT_EQ(s->headerColumn, 1);
  // Kicked to 231 and 1, an arrow walks back a pixel every fourth frame.
  std::vector<int> xs = arrowXs();
  ASSERT_EQ(xs.size(), 2u);
  EXPECT_EQ(xs[0], 7);
  EXPECT_GE(xs[1], 230) << "the right arrow out";
  driver_.Frame(kKeyLeft);
  ASSERT_EQ(s->headerColumn, 0);
  xs = arrowXs();
  ASSERT_EQ(xs.size(), 2u);
  EXPECT_LE(xs[0], 2) << "the left arrow out";
  EXPECT_GT(xs[1], 225) << "the right one on its way home";
  for (int n = 0; n < 40; ++n) driver_.Frame();
  EXPECT_EQ(arrowXs(), (std::vector<int>{7, 225})) << "home again";
}

TEST_F(UnitListScreenTest, PagesSlideOneWayAtATimeAndStopAtTheEnds) {
  Army({1, 2, 3});
  Proc* list = Open([] { StartUnitListScreen(); });
  ASSERT_NE(list, nullptr);
  UnitListState* s = ProcUserArea<UnitListState>(list);
  Tap(kKeyLeft);
  EXPECT_EQ(s->currentPage, 1) << "no page before the first";
  driver_.Frame(kKeyRight);
  int frames = 0;
  while (!(list->routine != nullptr && s->currentPage == 2 && s->turnIncoming && s->turnProgress == 20) &&
         frames < 40) {
    driver_.Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 6 + 9) << "six frames out, nine in";
  driver_.Frame();
  for (int n = 0; n < 4; ++n) Tap(kKeyRight, 20);
  EXPECT_EQ(s->currentPage, s->listPageCount);
  Tap(kKeyRight, 20);
  EXPECT_EQ(s->currentPage, s->listPageCount) << "no page after the last";
  EXPECT_EQ(Sounds(), std::vector<int>(5, 111));

  // The heading row turns back to the previous page's last column.
  Tap(kKeyUp);
  Tap(kKeyLeft, 20);
  EXPECT_EQ(s->currentPage, s->listPageCount - 1);
  EXPECT_EQ(s->headerColumn, 8) << "the last weapon rank of page 5";
}

TEST_F(UnitListScreenTest, OpeningAgainRestoresThePageAndSortTheSavesHold) {
  struct Case {
    const char* name;
    bool animations;
    uint8_t pageByte, sortByte;
    int page, key, direction;
  };
  const Case cases[] = {
      {"page 3, level reversed", false, 0x35, 0x83, 3, 3, 1},
      {"a supports page past the sixth", false, 0x70, 0x00, 6, 1, 0},
      {"hostile bytes", false, 255, 200, 6, 1, 0},
      {"the animation mode keeps its own page", true, 0x35, 0x83, 0, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Army({1, 2, 3});
    gPlayState.unitListState[0] = c.pageByte;
    gPlayState.unitListState[1] = c.sortByte;
    Proc* list = Open([&] {
      if (c.animations) {
        StartUnitListForAnimations(nullptr);
      } else {
        StartUnitListScreen();
      }
    });
    ASSERT_NE(list, nullptr);
    const UnitListState* s = ProcUserArea<UnitListState>(list);
    EXPECT_EQ(s->currentPage, c.page);
    EXPECT_EQ(s->sortKey, c.key);
    EXPECT_EQ(s->sortDirection, c.direction);
    Tap(kKeyB, 40);
    EXPECT_EQ(gPlayState.unitListState[1], c.key + 128 * c.direction);
    const int kept = c.animations ? c.pageByte : (c.pageByte & 0x0F) | c.page << 4;  // page 0 is not kept
    EXPECT_EQ(gPlayState.unitListState[0], kept);
  }
}

TEST_F(UnitListScreenTest, HeadingHelpFollowsTheColumnAndBClosesItBeforeTheList) {
  Army({30, 10, 20});
  Proc* list = Open([] { StartUnitListScreen(); });
  ASSERT_NE(list, nullptr);
  UnitListState* s = ProcUserArea<UnitListState>(list);
  Tap(kKeyUp);
  Tap(kKeyR);
  EXPECT_EQ(s->helpOpen, 1);
  Tap(kKeyA);
  EXPECT_EQ(s->sortedByUser, 0) << "A does nothing under the help";
  Tap(kKeyDown);
  EXPECT_EQ(s->inputState, kUnitListHeading) << "nor down";
  Tap(kKeyRight);
  EXPECT_EQ(s->headerColumn, 1) << "the help follows the hand";
  Tap(kKeyB);
  EXPECT_EQ(s->helpOpen, 0);
  EXPECT_NE(ProcFindByScript(kUnitListMapScript), nullptr) << "B closed the help only";
  Tap(kKeyB, 40);
  EXPECT_EQ(ProcFindByScript(kUnitListMapScript), nullptr);
}

// A page turn from the heading row under the help: the help follows to the
// column the hand lands on, on the page it lands on.
TEST_F(UnitListScreenTest, HeadingHelpFollowsAPageTurn) {
  Army({30, 10, 20});
  Proc* list = Open([] { StartUnitListScreen(); });
  ASSERT_NE(list, nullptr);
  UnitListState* s = ProcUserArea<UnitListState>(list);
  Tap(kKeyRight, 20);
  ASSERT_EQ(s->currentPage, 2);
  Tap(kKeyUp);
  Tap(kKeyR);
  ASSERT_EQ(s->helpOpen, 1);
  Tap(kKeyLeft, 20);
  ASSERT_EQ(s->currentPage, 1);
  const int column = s->headerColumn;
  ASSERT_EQ(column, 5) << "page 1's last column";
  const HelpItem* shown = LastHelpItemShown();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->textId, kUnitListColumns[1][column].helpTextId);
  EXPECT_EQ(shown->x, GetLanguageTableByte(1, column));
}

TEST_F(UnitListScreenTest, ALockedUnitShowsANoticeAndKeepsItsDeployment) {
  Army({1, 2});
  UnitBySlot(1)->state |= kUnitDeployLocked;
  Proc* list = Open([] { StartUnitListFromPrep(nullptr); });
  ASSERT_NE(list, nullptr);
  Tap(kKeyA);
  EXPECT_FALSE(UnitBySlot(1)->state & kUnitUndeployed);
  EXPECT_EQ(ProcUserArea<UnitListState>(list)->deployedCount, 2);
  EXPECT_EQ(Sounds(), std::vector<int>{}) << "neither withdrawn nor refused";
}

}  // namespace

namespace {

TEST_F(UnitListScreenTest, RShowsTheStatusScreenAndTheListSelectsItsLastUnitAfterwards) {
  Army({1, 2, 3, 4, 5, 6, 7, 8});
  Proc* list = Open([] { StartUnitListScreen(); });
  ASSERT_NE(list, nullptr);
  UnitListState* s = ProcUserArea<UnitListState>(list);
  for (int n = 0; n < 2; ++n) Tap(kKeyDown, 2);
  Tap(kKeyR, 2);
  ASSERT_GE(driver_.RunUntil([] { return ProcFindByScript(kStatusScreenScript) != nullptr; }, 60), 0);
  EXPECT_EQ(gStatusUnitFilter, kStatusFilterMap);
  EXPECT_EQ(s->inputState, kUnitListBackFromStatus);
  ProcTerminateAllByScript(kStatusScreenScript);
  SetStatusScreenLastUnit(7);  // as the screen leaves it after stepping to unit 7
  ASSERT_GE(driver_.RunUntil([&] { return list->routine != nullptr && list->holdCount == 0; }, 60), 0);
  EXPECT_EQ(s->selectedIndex, 6);
  EXPECT_EQ(s->cursorRow, 4) << "below the view: on line 4";
  EXPECT_EQ(s->scrollY, 32);
  EXPECT_EQ(s->inputState, kUnitListRows);
}

}  // namespace

namespace {

TEST_F(UnitListScreenTest, TheIconCacheKeepsTheWeaponsOfTheRowsAroundTheView) {
  // Ten units, unit n wielding weapon kind 10 + n with icon 40 + n.
  Army({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, [this] {
    for (int n = 1; n <= 10; ++n) {
      ItemSheet weapon = Item(10 + n, kItemWeapon, 0, 40, 10);
      weapon.iconId = static_cast<uint8_t>(40 + n);
      rom_.PutItem(10 + n, weapon);
    }
  });
  for (int n = 1; n <= 10; ++n) {
    UnitBySlot(n)->weaponExp[0] = 200;
    UnitBySlot(n)->items[0] = static_cast<uint16_t>((10 + n) | 30 << 8);
  }
  Proc* list = Open([] { StartUnitListScreen(); });
  ASSERT_NE(list, nullptr);
  UnitListState* s = ProcUserArea<UnitListState>(list);
  auto cached = [&] {
    std::vector<int> icons;
    for (int16_t icon : s->iconCache)
      if (icon >= 0) icons.push_back(icon);
    std::sort(icons.begin(), icons.end());
    return icons;
  };
  for (int n = 0; n < 9; ++n) Tap(kKeyDown, 6);
  ASSERT_EQ(s->selectedIndex, 9);
  ASSERT_EQ(s->scrollY, 64) << "rows 4..9 in view";
  EXPECT_EQ(cached(), (std::vector<int>{44, 45, 46, 47, 48, 49, 50}))
      << "one row above the view and the view";
  for (int n = 0; n < 9; ++n) Tap(kKeyUp, 6);
  ASSERT_EQ(s->scrollY, 0);
  EXPECT_EQ(cached(), (std::vector<int>{41, 42, 43, 44, 45, 46, 47}))
      << "the rows above the top are released";
}

}  // namespace

namespace {

TEST_F(UnitListScreenTest, TheLinkArenaTakesFiveAndOnlyUnitsThatMayFightThere) {
  constexpr int kExcludedCharacter = 30;  // not allowed in link arena teams
  Army({1, 2, 3}, [this] { rom_.PutCharacter(kExcludedCharacter, Character(kExcludedCharacter, 1)); });
  UnitBySlot(2)->character = CharacterSheetOf(kExcludedCharacter);
  for (int id = 1; id <= 3; ++id) {
    UnitBySlot(id)->state |= kUnitUndeployed | kUnitActed;
    UnitBySlot(id)->weaponExp[0] = 200;
  }
  UnitBySlot(2)->items[0] = kUnitListWeapon | 30 << 8;
  UnitBySlot(3)->items[0] = kUnitListWeapon | 30 << 8;  // unit 1 has no weapon
  EnterLinkArenaMode();
  ClearArenaTeamMemberList();
  Proc* list = Open([] { StartUnitListFromPrep(nullptr); });
  ASSERT_NE(list, nullptr);
  UnitListState* s = ProcUserArea<UnitListState>(list);
  EXPECT_EQ(s->deployLimit, 5);
  Tap(kKeyA);
  EXPECT_TRUE(UnitBySlot(1)->state & kUnitUndeployed) << "no weapon to fight with";
  Tap(kKeyB);  // closes the notice
  Tap(kKeyDown, 2);
  Tap(kKeyA);
  EXPECT_TRUE(UnitBySlot(2)->state & kUnitUndeployed) << "a character kept out of teams";
  Tap(kKeyB);
  Tap(kKeyDown, 2);
  Tap(kKeyA);
  EXPECT_FALSE(UnitBySlot(3)->state & kUnitUndeployed);
  EXPECT_EQ(gArenaTeamMemberList[0], 3);
  EXPECT_EQ(Sounds(), (std::vector<int>{102, 102, 106})) << "the refusals are notices, not sounds";
  ClearArenaTeamMemberList();
}

int UnitListTestHolderStep(Proc*) { return 1; }
const ProcCommand kUnitListTestHolder[] = {
    ProcCmdName("unit list test holder"),
    ProcCmdRepeatWhile(UnitListTestHolderStep),
    ProcCmdEnd(),
};

TEST_F(UnitListScreenTest, TheSetUpLoadsTheMarksColoursTilesAndLayerOrderAndStartsItsOwnScrollBar) {
  std::vector<uint16_t> colours(32);
  for (int i = 0; i < 32; ++i) colours[i] = static_cast<uint16_t>(0x0C00 + 5 * i);
  Army({1, 2, 3, 4, 5, 6, 7, 8}, [&] {
    for (int i = 0; i < 32; ++i) rom_.Builder().Put16(kPageArrowPalette + 2 * i, colours[i]);
    PutCompressed(rom_.Builder(), kSmallArrowTiles, std::vector<uint8_t>(64, 0x5A));
  });
  // A bar of the screen underneath, which the list must leave alone.
  Proc* holder = ProcSpawn(kUnitListTestHolder, ProcTree(3));
  StartMenuScrollBarAt(holder, 224, 32, 0x7200, 1);
  MenuScrollBarSetRange(10, 0, 20, 8);
  MenuScrollBarState* parentBar = FindMenuScrollBar();
  Proc* list = Open([holder] { StartUnitListFromPrep(holder); });
  ASSERT_NE(list, nullptr);

  // Sprite palettes 9 and 10, but for the cycling highlight (palette 9's colour 14).
  for (int i = 0; i < 32; ++i) {
    if (i == 14) continue;
    EXPECT_EQ(gPaletteBuffer[(16 + 9) * 16 + i], colours[i]) << "colour " << i;
  }
  const uint8_t* tiles = ConsoleAddress<const uint8_t>(0x06010280);
  EXPECT_EQ(std::vector<uint8_t>(tiles, tiles + 64), std::vector<uint8_t>(64, 0x5A))
      << "sprite tiles from 20";
  const uint16_t* below = BgMapBuffer(1) + 20 * 32;
  EXPECT_EQ(std::vector<uint16_t>(below, below + 32), std::vector<uint16_t>(32, 0x5A5A))
      << "the same block in background 1's map from row 20";
  const int priorities[4] = {0, 2, 1, 3};
  for (int bg = 0; bg < 4; ++bg) EXPECT_EQ(gDisplayRegisterShadow.bgControl[bg] & 3, priorities[bg]) << bg;

  // The list ranges a bar of its own over its eight units.
  UnitListState* s = ProcUserArea<UnitListState>(list);
  ASSERT_NE(s->scrollBar, nullptr);
  const MenuScrollBarState* own = ProcUserArea<MenuScrollBarState>(s->scrollBar);
  EXPECT_EQ(own->totalRows, 8);
  EXPECT_EQ(own->visibleRows, 6);
  EXPECT_EQ(own->height, 10);
  EXPECT_EQ(own->x, 224);
  for (int n = 0; n < 4; ++n) Tap(kKeyDown, 2);
  Tap(kKeyDown, 8);
  EXPECT_EQ(own->offset, 16) << "the rows' scroll";
  EXPECT_EQ(parentBar->totalRows, 20) << "the parent's bar keeps its range";
  EXPECT_EQ(parentBar->visibleRows, 8);
  Tap(kKeyB, 30);
  EXPECT_EQ(ProcFindByScript(kUnitListPrepScript), nullptr);
  EXPECT_EQ(FindMenuScrollBar(), parentBar) << "the list's own bar ends with it";
  ProcTerminate(holder);
}

TEST_F(UnitListScreenTest, TheFrameMapGoingThroughTheScratchAreaLeavesTheWindowSkinWhole) {
  Army({1, 2}, [&] {
    PutReadableWindowSkins(rom_.Builder());
    std::vector<uint8_t> frame = {29, 19};
    for (int n = 0; n < 30 * 20; ++n) frame.insert(frame.end(), {5, 0});
    PutCompressed(rom_.Builder(), 0x08AE5D08, frame);
  });
  ASSERT_NE(Open([] { StartUnitListScreen(); }), nullptr);
  std::vector<uint8_t> skin(0x2000);
  LoadWindowTilesSecondary(skin.data());
  const uint8_t* shown = ConsoleAddress<const uint8_t>(0x06000000);
  EXPECT_TRUE(std::equal(skin.begin(), skin.begin() + 0x400, shown)) << "the skin's tiles in video memory";
  EXPECT_EQ(BgMapBuffer(1)[0], 0x1005) << "the frame";
}

TEST_F(UnitListScreenTest, TheHeadingsOfTheRightmostColumnsShowInTheirOwnLine) {
  Army({1, 2}, [&] {
    rom_.SetText(1227, "HP");
    rom_.SetText(1228, "Mx");
  });
  ASSERT_NE(Open([] { StartUnitListScreen(); }), nullptr);
  // Page 1: the hit points' columns at x 176 and 196, tile columns 22 and 24.
  const uint16_t* headings = BgMapBuffer(2) + 5 * 32;
  EXPECT_NE(headings[22], 0);
  EXPECT_NE(headings[24], 0);
}

}  // namespace

namespace {

constexpr const char* kUnitListReadNames[] = {"Ana", "Bo",  "Cy",  "Di", "Ed",  "Fay",
                                              "Gus", "Hal", "Ivo", "Jo", "Kit", "Lu"};
constexpr int kUnitListNameTexts = 0xB00;  // character n's name is this text plus n

// The list in the readable font, characters 1..count named; character 1's
// partners are characters 2..partners + 1, each growing.
constexpr int kUnitListWideClassName = 0xB40;
constexpr int kUnitListWideWeaponName = 0xB41;

class UnitListPictureTest : public UnitListScreenTest {
 protected:
  void NamedArmy(int count, int partners = 0, const std::function<void()>& texts = nullptr) {
    std::vector<int> order;
    for (int n = 1; n <= count; ++n) order.push_back(n);
    Army(order, [&] {
      PutReadableFont(rom_.Builder());
      rom_.SetText(1304, "--");
      for (int n = 1; n <= count; ++n) {
        CharacterSheet sheet = Character(n, 1);
        sheet.orderByte = static_cast<uint8_t>(n);
        sheet.nameTextId = static_cast<uint16_t>(kUnitListNameTexts + n);
        rom_.SetText(sheet.nameTextId, kUnitListReadNames[n - 1]);
        if (n == 1 && partners > 0) {
          CharacterSupports supports{};
          for (int p = 0; p < partners; ++p) {
            supports.partners[p] = static_cast<uint8_t>(p + 2);
            supports.growth[p] = 2;
          }
          supports.partnerCount = static_cast<uint8_t>(partners);
          sheet.supportList = rom_.AddSupportList(supports);
        }
        rom_.PutCharacter(n, sheet);
      }
      if (texts) texts();
    });
  }
  // The map mode's list turned right to `page`; its state.
  UnitListState* OpenOnPage(int page) {
    Proc* list = Open([] { StartUnitListScreen(); });
    if (list == nullptr) return nullptr;
    UnitListState* s = ProcUserArea<UnitListState>(list);
    for (int turn = 1; turn < page; ++turn) Tap(kKeyRight, 20);
    EXPECT_EQ(s->currentPage, page);
    driver_.Frame();
    return s;
  }
  static std::string TextAt(int y) {
    for (const PictureTextLine& line : ReadShownText())
      if (line.y == y) return line.text;
    return "";
  }
};

// A unit drawn 32 pixels wide, its name as wide as its line: the figure
// stands whole in its 16 x 16 cell (x 8-23), inside the picture, before the
// name, which reads its whole line; no figure's box stands over a row's cell.
TEST_F(UnitListPictureTest, AWideFigureStandsInItsCellBeforeItsWholeName) {
  constexpr int kWideClass = 2;
  constexpr uint32_t kSpriteTable = 0x08200000;
  const std::string name = "Wolfgangwilhelm";
  NamedArmy(2, 0, [&] {
    rom_.SetText(kUnitListNameTexts + 1, name);
    ClassSheet wide = Class(kWideClass);
    wide.mapSprite = list_figures::kWideSprite;
    rom_.PutClass(kWideClass, wide);
    map_sprite_rom::PutFullTable(rom_.Builder(), kSpriteTable);
  });
  rom_.Install();
  BuildMapSpriteTable(ConsoleAddress<const uint8_t>(kSpriteTable));
  UnitBySlot(1)->unitClass = ClassSheetOf(kWideClass);
  ASSERT_NE(OpenOnPage(1), nullptr);
  EXPECT_EQ(TextAt(56).rfind(ReadableTextInField(name, 40), 0), 0u) << TextAt(56);
  EXPECT_EQ(list_figures::FiguresOverInk(0), "");
  int figures = 0;
  EXPECT_EQ(list_figures::FigureBoxesOutOfTheirCells(8, kScreenWidth, 56, &figures), "");
  EXPECT_EQ(figures, 2);
  BuildMapSpriteTable(nullptr);
}

// Figures taller or wider than their foot cells, every row's: each stands
// whole in its 16 x 16 cell, on no other row's figure and out of the
// heading row, still, while the rows scroll (when they stand 8 pixels
// higher) and on every frame of a page turn; the names' heading reads whole
// and the hand on it points at its first letter.
class UnitListLargeFigureTest : public UnitListPictureTest, public ::testing::WithParamInterface<int> {};

TEST_P(UnitListLargeFigureTest, EveryFigureStandsInItsCellStillScrollingAndAsThePageTurns) {
  constexpr int kLargeClass = 2;
  constexpr uint32_t kSpriteTable = 0x08200000;
  NamedArmy(8, 0, [&] {
    rom_.SetText(1223, "Name");
    ClassSheet large = Class(kLargeClass);
    large.mapSprite = static_cast<uint8_t>(GetParam());
    rom_.PutClass(kLargeClass, large);
    map_sprite_rom::PutFullTable(rom_.Builder(), kSpriteTable);
  });
  rom_.Install();
  BuildMapSpriteTable(ConsoleAddress<const uint8_t>(kSpriteTable));
  for (int slot = 1; slot <= 8; ++slot) UnitBySlot(slot)->unitClass = ClassSheetOf(kLargeClass);
  UnitListState* s = OpenOnPage(1);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(TextAt(40).rfind("Name", 0), 0u) << TextAt(40);
  EXPECT_EQ(list_figures::FiguresOverInk(2), "");
  // The rows' cells: x 8, from y 56 a row each 16 pixels, less the scroll.
  const auto figuresInCells = [s] {
    int figures = 0;
    const std::string found =
        list_figures::FigureBoxesOutOfTheirCells(8, kScreenWidth, 56 - s->scrollY % 16, &figures);
    return found.empty() && figures >= kUnitListVisibleRows ? "" : found + std::to_string(figures) + " shown";
  };
  EXPECT_EQ(figuresInCells(), "");
  Tap(kKeyUp, 1);
  ASSERT_EQ(s->inputState, kUnitListHeading);
  EXPECT_EQ(GetPointingHandX(), 8 * 3) << "the hand points at the heading's first letter";
  Tap(kKeyDown, 1);
  for (int n = 0; n < 4; ++n) Tap(kKeyDown, 1);
  driver_.Frame(kKeyDown);
  ASSERT_EQ(s->inputState, kUnitListScrollingDown);
  for (int frames = 0; s->inputState != kUnitListRows && frames < 10; ++frames) {
    driver_.Frame();
    EXPECT_EQ(list_figures::FiguresOverInk(2), "") << "scrolled " << s->scrollY;
    EXPECT_EQ(figuresInCells(), "") << "scrolled " << s->scrollY;
  }
  driver_.Frame(kKeyRight);
  for (int frame = 0; frame < 20; ++frame) {
    driver_.Frame();
    EXPECT_EQ(figuresInCells(), "") << "turning the page, frame " << frame;
  }
  EXPECT_EQ(s->currentPage, 2);
  BuildMapSpriteTable(nullptr);
}

// The full road's 16 x 32 figure and the widest, 32 x 32.
INSTANTIATE_TEST_SUITE_P(Kinds, UnitListLargeFigureTest, ::testing::Values(91, list_figures::kWideSprite));

// A unit with three partners: its row on the first supports page names all
// three, each in its own place.
TEST_F(UnitListPictureTest, ASupportsRowNamesAllThreePartners) {
  NamedArmy(4, 3);
  ASSERT_NE(OpenOnPage(kUnitListFirstSupportsPage), nullptr);
  EXPECT_EQ(TextAt(56), "Ana  Bo  Cy  Di");
  EXPECT_EQ(TextAt(72), "Bo  --  --  --");
}

// Each partner has its whole line of 5 tiles, the next one a tile after it:
// names whose ink is as wide as their lines (40 pixels) read whole, each
// alone in its 48-pixel span from the column's tile, with a blank gap of a
// word before the next one.
TEST_F(UnitListPictureTest, TheSupportPartnersReadWholeInTheirLinesAWordsGapApart) {
  constexpr int kNameInk = 40;
  std::vector<std::string> partners;
  for (const std::string base : {"Bo", "Cy", "Di"}) {
    std::string name;
    for (const char* tail : {"", "a", "n", "o", "ra", "ne"}) {
      name = ReadableWidened(base + tail, kNameInk + 1);
      if (ReadableTextWidth(name) == kNameInk + 1) break;
    }
    ASSERT_EQ(ReadableTextWidth(name), kNameInk + 1) << name;
    partners.push_back(name);
  }
  NamedArmy(4, 3, [&] {
    for (int p = 0; p < 3; ++p) rom_.SetText(kUnitListNameTexts + 2 + p, partners[static_cast<size_t>(p)]);
  });
  ASSERT_NE(OpenOnPage(kUnitListFirstSupportsPage), nullptr);
  const std::vector<uint32_t> picture = RenderShownPicture();
  const int first = GetLanguageTableByte(kUnitListFirstSupportsPage, 1) / 8 * 8;
  constexpr int kSpan = 48;
  for (int place = 0; place < 3; ++place) {
    const int from = first + kSpan * place;
    std::vector<uint32_t> span;
    for (int y = 0; y < kScreenHeight; ++y) {
      const uint32_t* row = picture.data() + y * kScreenWidth + from;
      span.insert(span.end(), row, row + kSpan);
    }
    std::string read;
    for (const PictureTextLine& line : ReadPictureText(span.data(), kSpan, kScreenHeight))
      if (line.y == 56) read = line.text;
    EXPECT_EQ(read, partners[static_cast<size_t>(place)]) << "place " << place << " from x " << from;
    // Its row's ink ends within its line: the rest of the span, the gap,
    // reads nothing.
    std::vector<uint32_t> gap;
    for (int y = 0; y < kScreenHeight; ++y) {
      const uint32_t* row = picture.data() + y * kScreenWidth + from + kNameInk;
      gap.insert(gap.end(), row, row + kSpan - kNameInk);
    }
    for (const PictureTextLine& line : ReadPictureText(gap.data(), kSpan - kNameInk, kScreenHeight))
      EXPECT_NE(line.y, 56) << "place " << place << ": the gap after it reads \"" << line.text << "\"";
  }
}

// Page 5's weapon icons stand at their columns' x, over the heading line.
TEST_F(UnitListPictureTest, PageFivesWeaponIconsShowAtTheirColumns) {
  NamedArmy(2);
  ASSERT_NE(OpenOnPage(5), nullptr);
  // The weapon kinds' icons take the second icon palette, in bank 5.
  const uint16_t* headings = BgMapBuffer(2) + 5 * 32;
  for (int c = 1; c <= 8; ++c) {
    const int x = GetLanguageTableByte(5, c);
    EXPECT_EQ(headings[x / 8] >> 12, 5) << "column " << c << "'s icon at tile " << x / 8;
    EXPECT_EQ(headings[x / 8 + 33] >> 12, 5) << "column " << c << "'s icon's lower right";
  }
}

// While the rows scroll, the second window over the top of the screen keeps
// the rows' layer out: no name shows above the rows area.
TEST_F(UnitListPictureTest, NoRowShowsOverTheTitleWhileTheRowsScroll) {
  NamedArmy(12);
  Proc* list = Open([] { StartUnitListScreen(); });
  ASSERT_NE(list, nullptr);
  UnitListState* s = ProcUserArea<UnitListState>(list);
  bool scrolled = false;
  for (int press = 0; press < 8; ++press) {
    driver_.Frame(kKeyDown);
    for (int frame = 0; frame < 6; ++frame) {
      if (s->inputState == 1) {
        scrolled = true;
        for (const PictureTextLine& line : ReadShownText()) {
          if (line.y >= 32) continue;
          for (const char* name : kUnitListReadNames)
            EXPECT_EQ(line.text.find(name), std::string::npos) << "y " << line.y << ": " << line.text;
        }
      }
      driver_.Frame();
    }
  }
  EXPECT_TRUE(scrolled);
}

// The top band's words stand clear of its sprites: nothing under the
// page's heading sprite (16, 8, 32 x 16) or the sort arrow's box (x 226,
// y 7 to 9 + 16) and the band below it; the page number beside the heading
// sprite and the sort title, whole at its line's width, share the band;
// the line below it is the heading row's hand's alone; the headings' line
// top at y 40, the fixed label heading its name column.
TEST_F(UnitListPictureTest, TheTopBandsWordsStandClearOfItsSprites) {
  std::string title = "Max";
  while (ReadableTextWidth(title) < 56) title += 'n';
  ASSERT_LE(ReadableTextWidth(title), 60);
  NamedArmy(2, 0, [&] {
    rom_.SetText(1223, "Name");
    rom_.SetText(1225, "Lv");
    rom_.SetText(1224, title);
  });
  gPlayState.unitListState[1] = 2;  // sorted by class, whose heading is the title
  Proc* list = Open([] { StartUnitListScreen(); });
  ASSERT_NE(list, nullptr);
  driver_.Frame();
  std::set<uint32_t> ink;
  for (const uint16_t c : ReadableInkColors()) ink.insert(BgrToAbgr(c));
  const auto inkIn = [&ink](int left, int top, int right, int bottom) {
    const std::vector<uint32_t> picture = RenderShownPicture();
    int count = 0;
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= std::min(right, 239); ++x) count += ink.count(picture[240 * y + x]) ? 1 : 0;
    return count;
  };
  EXPECT_EQ(inkIn(16, 8, 47, 23), 0) << "text under the page's heading sprite";
  EXPECT_EQ(inkIn(226, 7, 241, 24), 0) << "text under the sort arrow";
  // The page number's line (y 24-39) keeps left of the arrow's x span too:
  // a number below the arrow reads as its caption.
  EXPECT_EQ(inkIn(226, 24, 241, 39), 0) << "the page number below the sort arrow";
  EXPECT_EQ(TextAt(8), "1/6  " + title);
  EXPECT_EQ(TextAt(24), "");
  EXPECT_EQ(TextAt(32), "");
  EXPECT_EQ(TextAt(40).rfind("Name ", 0), 0u) << TextAt(40);
  EXPECT_NE(TextAt(40).find("Lv"), std::string::npos) << TextAt(40);
  Tap(kKeyUp);
  ASSERT_EQ(ProcUserArea<UnitListState>(list)->inputState, kUnitListHeading);
  EXPECT_EQ(GetPointingHandY() + 2, 24) << "the hand's box on the line above the headings";
}

// A heading in a page's last column that runs past the headings' line
// leaves the sort title whole: the title's tiles are not the next ones the
// headings' line would spill into.
TEST_F(UnitListPictureTest, ALongLastHeadingLeavesTheSortTitleWhole) {
  std::string heading = "Affinity";
  while (ReadableTextWidth(heading) < 56) heading += 'y';
  NamedArmy(2, 0, [&] {
    rom_.SetText(1224, "Class");
    rom_.SetText(1235, heading);
  });
  gPlayState.unitListState[1] = 2;  // sorted by class, whose heading is the title
  ASSERT_NE(OpenOnPage(2), nullptr);
  driver_.Frame();
  EXPECT_EQ(TextAt(8), "2/6  Class");
}

// A left turn from the heading row's first column takes the hand to the
// previous page's last column, gliding there from where it was.
TEST_F(UnitListScreenTest, ALeftTurnTakesTheHeadingHandToThePreviousPagesLastColumn) {
  Army({1, 2, 3});
  Proc* list = Open([] { StartUnitListScreen(); });
  ASSERT_NE(list, nullptr);
  UnitListState* s = ProcUserArea<UnitListState>(list);
  Tap(kKeyRight, 20);
  Tap(kKeyRight, 20);
  ASSERT_EQ(s->currentPage, 3);
  Tap(kKeyUp, 20);
  ASSERT_EQ(s->inputState, 3);
  const int start = GetPointingHandX();
  ASSERT_EQ(start, 8 * 3) << "the names' heading, over the names";
  driver_.Frame(kKeyLeft);
  int lowest = start;
  for (int frame = 0; frame < 40; ++frame) {
    driver_.Frame();
    lowest = std::min(lowest, GetPointingHandX());
  }
  ASSERT_EQ(s->currentPage, 2);
  EXPECT_EQ(s->headerColumn, 7) << "page 2's last column";
  EXPECT_GE(lowest, start) << "the hand went towards the screen's edge";
  EXPECT_NEAR(GetPointingHandX(), GetLanguageTableByte(2, 7), 2);
}

// Page 3: a weapon's name takes the room its column gives, up to a gap
// before the attack's first place; the attack's two places stand under its
// heading, from the tile nearest the column's x.
TEST_F(UnitListPictureTest, PageThreeReadsAWeaponsNameWholeWhereItsColumnGivesTheRoom) {
  NamedArmy(2, 0, [&] {
    rom_.SetText(kUnitListWideWeaponName, "Sword");
    ItemSheet sword = Item(kUnitListWeapon, kItemWeapon, 0, 40, 10);
    sword.nameTextId = kUnitListWideWeaponName;
    sword.might = 10;
    rom_.PutItem(kUnitListWeapon, sword);
  });
  UnitBySlot(1)->items[0] = static_cast<uint16_t>(kUnitListWeapon | 40 << 8);
  UnitBySlot(1)->weaponExp[0] = 200;
  ASSERT_NE(OpenOnPage(3), nullptr);
  const UnitListEntry* e = UnitListAt(0);
  ASSERT_EQ(std::to_string(e->attack).size(), 2u);
  const std::string row = TextAt(56);
  EXPECT_EQ(row.rfind("Ana  Sword " + std::to_string(e->attack) + " ", 0), 0u) << row;
}

// Page 3: a weapon's name ends a gap before the attack figure drawn beside
// it: one of a single place leaves it a place more than one of two.
TEST_F(UnitListPictureTest, PageThreesWeaponNameEndsBeforeTheAttackDrawnBesideIt) {
  constexpr int kOnePlaceRoom = 8 * 6 - kNameFigureGap;  // from column 12 to the attack's place at 18
  const std::string weapon = ReadableWidened("Lance", kOnePlaceRoom);
  NamedArmy(2, 0, [&] {
    rom_.SetText(kUnitListWideWeaponName, weapon);
    ItemSheet lance = Item(kUnitListWeapon, kItemWeapon, 0, 40, 10);
    lance.nameTextId = kUnitListWideWeaponName;
    lance.might = 1;
    rom_.PutItem(kUnitListWeapon, lance);
  });
  for (int n = 1; n <= 2; ++n) {
    UnitBySlot(n)->items[0] = static_cast<uint16_t>(kUnitListWeapon | 40 << 8);
    UnitBySlot(n)->weaponExp[0] = 200;
  }
  UnitBySlot(1)->power = 0;
  UnitBySlot(2)->power = 20;
  ASSERT_NE(OpenOnPage(3), nullptr);
  const int attacks[] = {UnitListAt(0)->attack, UnitListAt(1)->attack};
  ASSERT_EQ(std::to_string(attacks[0]).size(), 1u);
  ASSERT_EQ(std::to_string(attacks[1]).size(), 2u);
  EXPECT_EQ(SplitReadWords(TextAt(56)).at(1), weapon) << TextAt(56);
  EXPECT_EQ(SplitReadWords(TextAt(72)).at(1), ReadableTextWithin(weapon, kOnePlaceRoom - 8)) << TextAt(72);
}

// Page 4: the rescue column's words start at its heading's x, apart from the
// aid figure before them.
TEST_F(UnitListPictureTest, PageFourReadsTheAidAndTheCarriedUnitApart) {
  NamedArmy(2);
  ASSERT_NE(OpenOnPage(4), nullptr);
  const std::string row = TextAt(56);
  const std::string aid = std::to_string(UnitAid(UnitBySlot(1)));
  EXPECT_NE(row.find(" " + aid + " --"), std::string::npos) << row;
  EXPECT_EQ(row.find(aid + "--"), std::string::npos) << row;
}

// The hand in the heading row, on every page, column and language, with
// every heading as wide as the room up to the next column: at each of its
// 32 wobble phases its box stands on the line above the headings, its
// right end over the first letters of the heading it points at, clear of
// every cell a layer inks (headings, icons, title, page number) and of
// every other sprite's box.
class UnitListHeadingHandTest : public UnitListPictureTest,
                                public ::testing::WithParamInterface<std::tuple<int, bool>> {};

TEST_P(UnitListHeadingHandTest, TheHandStandsBesideItsHeadingClearOfEveryWord) {
  // Plain copies: the lambdas below capture them.
  const int language = std::get<0>(GetParam());
  const bool animations = std::get<1>(GetParam());
  constexpr int kHeadingsTop = 40;
  // Nudges of the kind a language makes, the stats page's last headings
  // drawn together.
  constexpr int kNudges[][3] = {{2, 5, -3}, {2, 6, -4}, {2, 7, -2}, {4, 3, -3}, {4, 4, 1}};
  NamedArmy(9, 7, [&] {
    if (language == 1)
      for (const auto& [page, column, pixels] : kNudges)
        rom_.PutBytes(0x0841132Cu + static_cast<uint32_t>(45 * page + 9 * language + column),
                      std::vector<uint8_t>{static_cast<uint8_t>(pixels)});
    // Each heading as wide as its narrowest room: up to two pixels before
    // the next column, the last up to the right page arrow.
    std::map<uint32_t, int> rooms;
    for (const auto& page : kUnitListColumns) {
      for (int c = 0; c < kUnitListPageColumns; ++c) {
        if (page[c].sortKey == 0 || page[c].headingTextId == 0) continue;
        int next = 224;
        for (int n = c + 1; n < kUnitListPageColumns; ++n)
          if (page[n].sortKey != 0) {
            next = static_cast<int>(page[n].x);
            break;
          }
        const int room = next - static_cast<int>(page[c].x) - 2;
        auto [at, fresh] = rooms.try_emplace(page[c].headingTextId, room);
        if (!fresh) at->second = std::min(at->second, room);
      }
    }
    for (const auto& [id, room] : rooms)
      rom_.SetText(static_cast<int>(id), list_figures::TextWithin(std::string(16, 'm'), room));
  });
  SetLanguage(language);
  Proc* list = Open([animations] {
    if (animations) {
      StartUnitListForAnimations(nullptr);
    } else {
      StartUnitListScreen();
    }
  });
  ASSERT_NE(list, nullptr);
  UnitListState* s = ProcUserArea<UnitListState>(list);
  ASSERT_EQ(s->listPageCount, 8);
  Tap(kKeyUp);
  ASSERT_EQ(s->inputState, kUnitListHeading);
  const int lastPage = animations ? 0 : s->listPageCount;
  int checked = 0;
  for (;;) {
    const int page = s->currentPage, column = s->headerColumn;
    SCOPED_TRACE("page " + std::to_string(page) + " column " + std::to_string(column));
    const int headingX =
        column == 0 ? std::max(GetLanguageTableByte(page, 0), 24) : GetLanguageTableByte(page, column);
    for (int phase = 0; phase < 32; ++phase) {
      driver_.Frame();
      PictureSources sources;
      ComposePictureSources(&sources);
      const uint16_t* oam = ConsoleAddress<const uint16_t>(kOamBase);
      // The shown sprites: drawn, their boxes on the picture.
      const auto shown = [&sources](int p) {
        const PictureSprite& t = sources.sprites[p];
        return t.drawn && t.x < kScreenWidth && t.x + t.width > 0 && t.y < kScreenHeight &&
               t.y + t.height > 0;
      };
      const PictureSprite* hand = nullptr;
      for (int p = 0; p < kPictureSprites; ++p)
        if (shown(p) && (oam[4 * p + 2] & 0x3FF) == 0) hand = &sources.sprites[p];
      ASSERT_NE(hand, nullptr);
      const int x0 = hand->x, y0 = hand->y, x1 = hand->x + 15, y1 = hand->y + 15;
      EXPECT_LT(y1, kHeadingsTop) << "phase " << phase << ": on the headings' line";
      EXPECT_GE(y0, 0);
      EXPECT_GE(x1, headingX) << "phase " << phase;  // a glide from the left rests a pixel short
      EXPECT_LE(x1, headingX + 5) << "phase " << phase;
      std::string over;
      for (int y = std::max(y0, 0); y <= y1 && y < kScreenHeight; ++y)
        for (int x = std::max(x0, 0); x <= x1 && x < kScreenWidth; ++x)
          for (int bg = 0; bg < 4; ++bg) {
            const size_t at = static_cast<size_t>(y * kScreenWidth + x);
            if (sources.layerCell[bg][at] >= 0 && (sources.allowed[at] >> bg & 1) && bg != 1 && bg != 3)
              over = "ink of BG" + std::to_string(bg) + " at (" + std::to_string(x) + "," +
                     std::to_string(y) + ")";
          }
      for (int p = 0; p < kPictureSprites; ++p) {
        const PictureSprite& other = sources.sprites[p];
        if (!shown(p) || &other == hand) continue;
        if (other.x <= x1 && x0 < other.x + other.width && other.y <= y1 && y0 < other.y + other.height)
          over = "sprite " + std::to_string(p) + " at (" + std::to_string(other.x) + "," +
                 std::to_string(other.y) + ")";
      }
      EXPECT_EQ(over, "") << "phase " << phase << ", hand at (" << x0 << "," << y0 << ")";
    }
    ++checked;
    if (page == lastPage &&
        (column + 1 >= kUnitListPageColumns || kUnitListColumns[page][column + 1].sortKey == 0))
      break;
    Tap(kKeyRight, 30);
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_EQ(checked, animations ? 4 : 6 + 8 + 5 + 6 + 9 + 3 * 2);
}

INSTANTIATE_TEST_SUITE_P(Languages, UnitListHeadingHandTest,
                         ::testing::Combine(::testing::Values(0, 1), ::testing::Bool()));

}  // namespace

namespace {

// The longest text of `stem` and W's no wider than `width` pixels.
std::string AsWideAs(std::string stem, int width) {
  while (ReadableTextWidth(stem + "W") <= width) stem += 'W';
  return stem;
}

// Texts as wide as their lines (a translation's) whose lines reach past the
// next column's start: each ends on a whole letter and a gap before what
// stands in that column, where its line's cells run on under the figure or
// words there (the weapon's on pages 0 and 3, the carried unit's on page 4,
// a partner's before the next). Each case names the row's words in order:
// a text shown as its first letters (at least three of them), or a figure
// or word shown whole. The dashes of a figure of none take two places: the
// no-weapon words before them end a place earlier than before a digit.
TEST_F(UnitListPictureTest, TextsAsWideAsTheirLinesEndClearOfTheNextColumn) {
  const std::string carried = AsWideAs("Bo", 64);
  const std::string className = AsWideAs("Fighter", 64);
  const std::string weapon = AsWideAs("Sword", 56);
  const std::string none = AsWideAs("None", 64);
  const std::string unarmed = AsWideAs("Unarmed", 56);
  NamedArmy(2, 0, [&] {
    rom_.SetText(kUnitListNameTexts + 2, carried);
    rom_.SetText(1304, none);
    rom_.SetText(1305, unarmed);
    rom_.SetText(228, "Map");
    rom_.SetText(kUnitListWideClassName, className);
    rom_.SetText(kUnitListWideWeaponName, weapon);
    ClassSheet sheet = Class(1);
    sheet.nameTextId = kUnitListWideClassName;
    rom_.AddClassMoveCosts(sheet, FootCosts(), FootCosts(), FootCosts());
    rom_.PutClass(1, sheet);
    ItemSheet sword = Item(kUnitListWeapon, kItemWeapon, 0, 40, 10);
    sword.nameTextId = kUnitListWideWeaponName;
    sword.might = 120;  // an attack of three places
    rom_.PutItem(kUnitListWeapon, sword);
  });
  MapUnit* unit = UnitBySlot(1);
  unit->items[0] = static_cast<uint16_t>(kUnitListWeapon | 40 << 8);
  unit->weaponExp[0] = 200;
  unit->state |= kUnitCarrying;
  unit->rescue = 2;
  UnitBySlot(2)->rescue = 1;
  unit->level = 20;  // two places
  struct Case {
    const char* what;
    int page;  // 0: the battle display's page, in its own mode
    std::vector<std::string> words;
    bool prefix[6];  // the word is shown as its first letters
    int y = 56;      // the row's line: the first unit's, or 72 for the unarmed second's
  };
  Build();
  const std::string attack = std::to_string(UnitListAt(0)->attack);
  ASSERT_EQ(attack.size(), 3u);
  ASSERT_LT(UnitListAt(1)->attack, 0) << "the second unit's attack is none";
  const Case cases[] = {
      {"the weapon before the battle display", 0, {"Ana", className, weapon, "Map"}, {false, true, true}},
      {"the class from its column's x before the level",
       1,
       {"Ana", className, std::to_string(unit->level)},
       {false, true, false}},
      {"the weapon before the attack", 3, {"Ana", weapon, attack}, {false, true}},
      {"no weapon before the attack's dashes", 3, {carried, unarmed, "--", "--"}, {true, true}, 72},
      {"the carried unit before the status",
       4,
       {"Ana", std::to_string(unit->unitClass->movement), std::to_string(UnitConstitution(unit)),
        std::to_string(UnitAid(unit)), carried, none},
       {false, false, false, false, true, true}},
      {"each partner's place before the next",
       kUnitListFirstSupportsPage,
       {"Ana", none, none, none},
       {false, true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gPlayState.unitListState[0] = 0;  // the page the list closed on is not kept
    if (c.page == 0) {
      ASSERT_NE(Open([] { StartUnitListForAnimations(nullptr); }), nullptr);
      driver_.Frame();
    } else {
      ASSERT_NE(OpenOnPage(c.page), nullptr);
    }
    const std::string row = TextAt(c.y);
    const std::vector<std::string> words = SplitReadWords(row);
    EXPECT_GE(words.size(), c.words.size()) << row;
    for (size_t n = 0; n < c.words.size() && n < words.size(); ++n) {
      if (c.prefix[n]) {
        EXPECT_GE(words[n].size(), 3u) << row;
        EXPECT_EQ(c.words[n].compare(0, words[n].size(), words[n]), 0) << "word " << n << " of " << row;
      } else {
        EXPECT_EQ(words[n], c.words[n]) << row;
      }
    }
    Tap(kKeyB, 30);
  }
}

// A name as wide as its 5-tile line reads whole on every page, page 0 of
// the animation mode too, and in every frame of the page turns one way and
// back: what follows it stands clear of its line (page 0's class and page
// 1's from 4 pixels into their column, the statistics page's power of two
// places a tile further right), and reads apart from it.
TEST_F(UnitListPictureTest, ANameAsWideAsItsLineReadsWholeOnEveryPageAndAsThePagesTurn) {
  const std::string name = ReadableWidened("Ardan", 40);
  NamedArmy(4, 3, [&] {
    rom_.SetText(kUnitListNameTexts + 1, name);
    rom_.SetText(kUnitListNameTexts + 2, name);
    rom_.SetText(kUnitListWideClassName, "Knight");
    ClassSheet sheet = Class(1);
    sheet.nameTextId = kUnitListWideClassName;
    rom_.AddClassMoveCosts(sheet, FootCosts(), FootCosts(), FootCosts());
    rom_.PutClass(1, sheet);
  });
  UnitBySlot(1)->power = 12;  // two places
  UnitBySlot(2)->power = 5;   // one place
  ASSERT_NE(Open([] { StartUnitListForAnimations(nullptr); }), nullptr);
  driver_.Frame();
  // The class's words 4 pixels after the name's line: closer than a space,
  // so the reading joins them.
  const auto nameThenClass = [&](const std::string& row) {
    return row.rfind(name + "Knight", 0) == 0 || row.rfind(name + " Knight", 0) == 0;
  };
  EXPECT_TRUE(nameThenClass(TextAt(56))) << "page 0: " << TextAt(56);
  Tap(kKeyB, 30);
  const UnitListState* s = OpenOnPage(1);
  ASSERT_NE(s, nullptr);
  ASSERT_GE(s->listPageCount, kUnitListFirstSupportsPage);
  const auto check = [&](const char* when) {
    SCOPED_TRACE(testing::Message() << when << " page " << static_cast<int>(s->currentPage));
    const std::vector<std::string> first = SplitReadWords(TextAt(56));
    ASSERT_FALSE(first.empty());
    if (s->currentPage == 1 && std::string(when) == "at rest") {
      EXPECT_TRUE(nameThenClass(TextAt(56))) << TextAt(56);
      EXPECT_TRUE(nameThenClass(TextAt(72))) << TextAt(72);
      return;
    }
    EXPECT_EQ(first[0].substr(0, name.size()), name) << TextAt(56);
    EXPECT_EQ(SplitReadWords(TextAt(72)).at(0).substr(0, name.size()), name) << TextAt(72);
    if (s->currentPage == 2 && std::string(when) == "at rest") {
      EXPECT_EQ(first.at(1), "12") << TextAt(56);
      EXPECT_EQ(SplitReadWords(TextAt(72)).at(1), "5") << TextAt(72);
    }
  };
  const auto turn = [&](uint16_t key) {
    Tap(key, 0);
    for (int frame = 0; frame < 20; ++frame) {
      driver_.Frame();
      check("turning");
    }
    check("at rest");
  };
  check("at rest");
  for (int page = 2; page <= kUnitListFirstSupportsPage; ++page) turn(kKeyRight);
  for (int page = kUnitListFirstSupportsPage - 1; page >= 1; --page) turn(kKeyLeft);
  EXPECT_EQ(s->currentPage, 1);
}

}  // namespace
