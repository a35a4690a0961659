// The convoy screen driven by keys: give and take with their ends, the
// convoy's order after a take, the tab slide, an item of a type no tab
// lists, the battle-map mode's pause of game logic, and the discard starter.
#include "screens/convoy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/core/ram_layout.h"
#include "engine/display/icons.h"
#include "engine/display/palette.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/sound/music_player.h"
#include "engine/text/font.h"
#include "engine/ui/decorations.h"
#include "engine/ui/help_box.h"
#include "events/text/face_portraits.h"
#include "flow/world_map.h"
#include "flow/world_map_base_menu.h"
#include "link/link_arena.h"
#include "port/core/io_registers.h"
#include "port/video/ppu.h"
#include "rules/action_data.h"
#include "rules/active_unit.h"
#include "rules/convoy.h"
#include "rules/unit_actions.h"
#include "screens/convoy_discard.h"
#include "screens/kit/item_tab_list.h"
#include "screens/party_item_list.h"
#include "screens/prep_main_menu.h"
#include "screens/prep_windows.h"
#include "tests/harness/encoders.h"
#include "tests/harness/map/map_fixture.h"
#include "tests/harness/map_interface_rom.h"
#include "tests/harness/map_play_keys.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/picture_sources.h"
#include "tests/harness/picture_text.h"
#include "tests/harness/prep_item_screens_rom.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/screen_driver.h"
#include "tests/harness/ui/interface_test_support.h"
#include "tests/harness/ui/item_tab_arrows.h"

namespace {

// Kinds 1..5 are swords (type 0, tab 0); 10 a lance (tab 1); 11 has weapon
// type 8, which no tab lists; 12 a tome (type 9, tab 8).
constexpr int kConvoyLance = 10;
constexpr int kConvoyType8 = 11;
constexpr int kConvoyTome = 12;
constexpr int kConvoyChapter = 1;
constexpr int kConvoyNames = 0xA00;  // item k's name is this text plus k, when named

constexpr ProcCommand kConvoyTestParentScript[] = {
    ProcCmdHalt(),
    ProcCmdEnd(),
};

uint16_t ConvoyHeld(int kind, int uses = 10) { return static_cast<uint16_t>(kind | uses << 8); }

// The ROM's 16 colours of highlighted text, of the tests' own choosing.
constexpr uint32_t kConvoyTestColorCycle = 0x087B1584;
uint16_t ConvoyTestCycleColor(int i) { return static_cast<uint16_t>(Rgb(31, 2 * i, 0)); }
constexpr uint32_t kConvoyTestTabSheet = 0x08ADF030;
constexpr size_t kConvoyTestTabSheetBytes = 0x200;
constexpr uint32_t kConvoyTestTabColors = 0x08ADF3E8;
uint16_t ConvoyTestTabColor(int i) { return static_cast<uint16_t>(Rgb(i, 0, 31 - i)); }

class ConvoyScreenTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    rom_.PutCharacter(1, Character(1, 1));
    rom_.PutClass(1, Class(1));
    for (int kind = 1; kind <= 5; ++kind) {
      ItemSheet sword = Item(kind, kItemWeapon, 0, 40, 10);
      if (readable_) {
        sword.nameTextId = static_cast<uint16_t>(kConvoyNames + kind);
        rom_.SetText(sword.nameTextId, "Sword " + std::string(1, static_cast<char>('A' + kind - 1)));
      }
      rom_.PutItem(kind, sword);
    }
    rom_.PutItem(kConvoyLance, Item(kConvoyLance, kItemWeapon, 1, 40, 10));
    rom_.PutItem(kConvoyType8, Item(kConvoyType8, kItemWeapon, 8, 40, 10));
    rom_.PutItem(kConvoyTome, Item(kConvoyTome, kItemWeapon, 9, 40, 10));
    PutHelpBoxGraphics(rom_.Builder());
    if (readable_) {
      PutReadableFont(rom_.Builder());
      rom_.SetText(1402, "Convoy");
      rom_.SetText(1410, "Held");
    } else {
      PutTestFont(rom_.Builder());
      PutTestFontColours(rom_.Builder());
    }
    AddSilentSongs(rom_.Builder(), {102, 103, 106, 107, 108});
    if (pictures_) {
      map_interface_rom::PutMapInterfaceSheet(rom_.Builder());
      prep_item_screens_rom::PutPrepItemScreenPictures(rom_.Builder());
      prep_item_screens_rom::PutWindowColourRamps(rom_.Builder());
      for (int i = 0; i < 16; ++i)
        rom_.Builder().Put16(kPrepFrameSpritePalette + 2u * static_cast<uint32_t>(i),
                             static_cast<uint16_t>(i == 0 ? 0 : Rgb(i, 31 - i, 2 * i)));
      for (int i = 0; i < 16; ++i)
        rom_.Builder().Put16(kConvoyTestColorCycle + 2u * static_cast<uint32_t>(i), ConvoyTestCycleColor(i));
      // The item lists' tab sheet and its colours.
      PutCompressed(rom_.Builder(), kConvoyTestTabSheet,
                    std::vector<uint8_t>(kConvoyTestTabSheetBytes, 0x3C));
      for (int i = 0; i < 16; ++i)
        rom_.Builder().Put16(kConvoyTestTabColors + 2u * static_cast<uint32_t>(i), ConvoyTestTabColor(i));
    }
    // Long ticker texts: the screen takes keys while they type.
    rom_.SetText(1415, "Choose whether to give or to take an item");
    rom_.SetText(1416, "Choose the item to give to the convoy");
    rom_.SetText(1417, "Choose the item to take from the convoy");
    rom_.SetText(1408, "Give");
    rom_.SetText(1409, "Take");
    // A plain chapter: the battle-map mode reloads its graphics on leaving.
    AddChapterMap(kConvoyChapter, MapPlan{});
    LoadMap(kConvoyChapter);
    SoundInit();
    ProcSystemInit();
    ResetSpriteLists();
    InitKeyState(gKeyState);
    InitDefaultFont();
    GameOptions() = 0;
    gActionData = {};
    ClearConvoy();
    logicLock = 0;
    SetActiveUnitPointer(nullptr);
    unit_ = PlainUnit(1);
    driver_.WatchSounds({102, 103, 106, 107, 108});
  }

  void Give(std::initializer_list<uint16_t> items) {
    int slot = 0;
    for (uint16_t item : items) unit_->items[slot++] = item;
  }
  std::vector<uint16_t> Items() const {
    std::vector<uint16_t> items;
    for (uint16_t item : unit_->items) {
      if (item) items.push_back(item);
    }
    return items;
  }
  static std::vector<uint16_t> Convoy() {
    return std::vector<uint16_t>(GetConvoyItems(), GetConvoyItems() + CountConvoyItems());
  }

  // The last label the screen's script passed: its state.
  static int Label(const Proc* proc) {
    for (const ProcCommand* c = proc->currentCommand; c >= proc->scriptStart; --c) {
      if (c->opcode == PROC_LABEL) return c->argument;
    }
    return -1;
  }
  ConvoyProc* State() const { return ProcUserArea<ConvoyProc>(screen_); }

  // The screen from the preparations, once its menu takes keys.
  void OpenFromPrep() {
    parent_ = ProcSpawn(kConvoyTestParentScript, 3);
    screen_ = StartConvoyFromPrep(unit_, parent_);
    ASSERT_NE(screen_, nullptr);
    WaitForMenu();
  }
  void WaitForMenu() {
    driver_.Start();
    ASSERT_GE(
        driver_.RunUntil(
            [&] { return Label(screen_) == kConvoyLabelMenuInput && !IsBrightnessFadeInRunning(); }, 100),
        0);
    driver_.Clear();
  }
  void Press(uint16_t keys) {
    driver_.Frame(keys);
    driver_.Frame(0);
  }
  std::vector<int> Sounds() const { return driver_.Values(ScreenEvent::kSound); }

  // The readable font and the swords' names, so that the screen's text
  // reads back; else every glyph is one dot.
  bool readable_ = false;
  // The map interface's sheet with its hand, the window pictures and the
  // highlight colours.
  bool pictures_ = false;
  MapUnit* unit_ = nullptr;
  Proc* parent_ = nullptr;
  Proc* screen_ = nullptr;
  ScreenDriver driver_;
};

class ConvoyScreenTextTest : public ConvoyScreenTest {
 protected:
  ConvoyScreenTextTest() { readable_ = true; }
};

// The count window and the unit's first item each read whole: neither is
// drawn over the other, whichever is drawn last.
TEST_F(ConvoyScreenTextTest, TheCountAndTheFirstItemRowReadApart) {
  for (int i = 0; i < 97; ++i) AddToConvoy(ConvoyHeld(kConvoyLance));
  Give({ConvoyHeld(1, 46), ConvoyHeld(2, 30)});
  OpenFromPrep();
  std::vector<std::string> shown;
  for (const ReadTextLine& line : ReadBgText(0)) shown.push_back(std::to_string(line.row) + ": " + line.text);
  EXPECT_EQ(shown, (std::vector<std::string>{"2: Convoy", "4: Held", "6: 97/100", "9: Sword A  46",
                                             "11: Sword B  30"}));
}

// The convoy's rows show through the list window whole, the uses' last
// digit inside its right edge: read from the rendered picture.
// The count reads what the convoy holds after a take from a full convoy
// and after a give that fills it: no digit of the count before stays.
TEST_F(ConvoyScreenTextTest, TheCountReadsTheConvoyAfterATakeAndAGive) {
  for (int i = 0; i < kConvoySize; ++i) AddToConvoy(ConvoyHeld(1));
  OpenFromPrep();
  const auto count = [] {
    for (const ReadTextLine& line : ReadBgText(0))
      if (line.row == 6) return line.text;
    return std::string();
  };
  EXPECT_EQ(count(), "100/100");
  Press(kKeyA);  // Take
  Press(kKeyA);
  driver_.Frame();
  ASSERT_EQ(CountConvoyItems(), kConvoySize - 1);
  EXPECT_EQ(count(), "99/100");
  Press(kKeyB);
  Press(kKeyUp);  // Give
  Press(kKeyA);
  Press(kKeyA);
  driver_.Frame();
  ASSERT_EQ(CountConvoyItems(), kConvoySize);
  EXPECT_EQ(count(), "100/100");
}

TEST_F(ConvoyScreenTextTest, TheListRowsReadWholeInsideTheirWindow) {
  for (const uint16_t item : {ConvoyHeld(1, 46), ConvoyHeld(2, 7)}) AddToConvoy(item);
  Give({ConvoyHeld(3, 30)});
  OpenFromPrep();
  Press(kKeyDown);
  Press(kKeyA);
  ASSERT_EQ(Label(screen_), kConvoyLabelTake);
  std::vector<std::string> rows;
  for (const PictureTextLine& line : ReadShownText()) {
    if (line.y == 40 || line.y == 56) rows.push_back(line.text);
  }
  // The unit's panel shares the first row's line on the left.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].substr(rows[0].size() - 11), "Sword A  46");
  EXPECT_EQ(rows[1].substr(rows[1].size() - 10), "Sword B  7");
}

TEST_F(ConvoyScreenTest, GivingUntilTheConvoyHoldsAHundredReturnsToTheMenu) {
  for (int i = 0; i < 97; ++i) AddToConvoy(ConvoyHeld(kConvoyLance));
  Give({ConvoyHeld(1), ConvoyHeld(2), ConvoyHeld(3), ConvoyHeld(kConvoyTome)});
  OpenFromPrep();
  EXPECT_EQ(State()->menuCursor, kConvoyMenuGive);
  Press(kKeyA);
  EXPECT_EQ(Label(screen_), kConvoyLabelGive);
  for (int i = 0; i < 3; ++i) Press(kKeyDown);
  Press(kKeyA);
  EXPECT_EQ(Items(), (std::vector<uint16_t>{ConvoyHeld(1), ConvoyHeld(2), ConvoyHeld(3)}));
  EXPECT_EQ(State()->giveCursor, 2) << "the cursor clamps to the last item";
  EXPECT_EQ(State()->tab, 8) << "the tab follows the item given";
  EXPECT_EQ(gActionData.actionId, kUnitActionSupplyDone);
  Press(kKeyA);
  EXPECT_EQ(State()->giveCursor, 1);
  EXPECT_EQ(State()->tab, 0);
  EXPECT_EQ(Label(screen_), kConvoyLabelGive);
  Press(kKeyA);
  EXPECT_EQ(CountConvoyItems(), kConvoySize);
  EXPECT_EQ(Items(), (std::vector<uint16_t>{ConvoyHeld(1)}));
  EXPECT_EQ(Label(screen_), kConvoyLabelMenuInput) << "a full convoy ends the give list";
  Press(kKeyA);  // Give is greyed now
  EXPECT_EQ(Label(screen_), kConvoyLabelMenuInput);
  EXPECT_EQ(Sounds(), (std::vector<int>{106, 102, 102, 102, 106, 106, 107, 108}));
}

TEST_F(ConvoyScreenTest, TakingTheFifthItemReturnsToTheMenu) {
  for (int kind : {1, 2, 3}) AddToConvoy(ConvoyHeld(kind));
  Give({ConvoyHeld(kConvoyLance), ConvoyHeld(kConvoyLance), ConvoyHeld(kConvoyTome), ConvoyHeld(4)});
  OpenFromPrep();
  Press(kKeyDown);
  Press(kKeyA);
  EXPECT_EQ(Label(screen_), kConvoyLabelTake);
  Press(kKeyA);
  EXPECT_EQ(Items().size(), 5u);
  EXPECT_EQ(Items()[4], ConvoyHeld(1));
  EXPECT_EQ(Convoy(), (std::vector<uint16_t>{ConvoyHeld(2), ConvoyHeld(3)}));
  EXPECT_EQ(gActionData.actionId, kUnitActionSupplyDone);
  EXPECT_EQ(Label(screen_), kConvoyLabelMenuInput);
  Press(kKeyA);  // Take is greyed with five items
  EXPECT_EQ(Label(screen_), kConvoyLabelMenuInput);
  EXPECT_EQ(Sounds(), (std::vector<int>{102, 106, 107, 108}));
}

TEST_F(ConvoyScreenTest, FiveItemsAndAFullConvoyRefuseBothCommands) {
  for (int i = 0; i < kConvoySize; ++i) AddToConvoy(ConvoyHeld(kConvoyLance));
  Give({ConvoyHeld(1), ConvoyHeld(2), ConvoyHeld(3), ConvoyHeld(4), ConvoyHeld(5)});
  OpenFromPrep();
  Press(kKeyA);
  Press(kKeyDown);
  Press(kKeyA);
  Press(kKeyDown);  // back to Give on a fresh press
  EXPECT_EQ(State()->menuCursor, kConvoyMenuGive);
  EXPECT_EQ(Label(screen_), kConvoyLabelMenuInput);
  EXPECT_EQ(Sounds(), (std::vector<int>{108, 102, 108, 102}));
  EXPECT_EQ(CountConvoyItems(), kConvoySize);
  EXPECT_EQ(Items().size(), 5u);
}

// The list entry is emptied and the convoy rewritten from the list: the
// tab's items first, sorted by kind then uses, the others as they were.
TEST_F(ConvoyScreenTest, ATakeFromATabsMiddleReordersTheConvoy) {
  for (uint16_t item : {ConvoyHeld(kConvoyLance), ConvoyHeld(3), ConvoyHeld(kConvoyTome), ConvoyHeld(1, 5),
                        ConvoyHeld(1), ConvoyHeld(2)}) {
    AddToConvoy(item);
  }
  OpenFromPrep();
  EXPECT_EQ(State()->menuCursor, kConvoyMenuTake) << "a unit with nothing starts on Take";
  Press(kKeyA);
  Press(kKeyDown);
  Press(kKeyA);
  EXPECT_EQ(Items(), (std::vector<uint16_t>{ConvoyHeld(1)}));
  EXPECT_EQ(Convoy(), (std::vector<uint16_t>{ConvoyHeld(1, 5), ConvoyHeld(2), ConvoyHeld(3),
                                             ConvoyHeld(kConvoyLance), ConvoyHeld(kConvoyTome)}));
  EXPECT_EQ(State()->tabCursors[0], 1);
  EXPECT_EQ(Label(screen_), kConvoyLabelTake) << "room for more: the list stays";
  EXPECT_EQ(Sounds(), (std::vector<int>{106, 102, 106}));
}

TEST_F(ConvoyScreenTest, TheTabSlideFollowsItsOffsetsNegatedForTheNextTab) {
  const int previous[] = {-42, -72, -90, 96, 54, 24, 6, 0};
  for (int c = 1; c <= kConvoySlideFrames; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(ConvoySlideOffset(c, false), previous[c - 1]);
    EXPECT_EQ(ConvoySlideOffset(c, true), -previous[c - 1]);
  }

  AddToConvoy(ConvoyHeld(1));
  OpenFromPrep();
  Press(kKeyA);
  struct Case {
    uint16_t key;
    bool next;
    int tabBefore, tabAfter;
  };
  const Case cases[] = {{kKeyLeft, false, 0, 8}, {kKeyRight, true, 8, 0}, {kKeyRight, true, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tabAfter);
    ASSERT_EQ(State()->tab, c.tabBefore);
    driver_.Clear();
    for (int frame = 1; frame <= kConvoySlideFrames; ++frame) {
      driver_.Frame(frame == 1 ? c.key : 0);
      EXPECT_EQ(gDisplayRegisterShadow.bgOffset[2].x, ConvoySlideOffset(frame, c.next) & 0xFF) << frame;
      EXPECT_EQ(State()->tab, frame < 4 ? c.tabBefore : c.tabAfter) << frame;
    }
    driver_.Frame(0);
    EXPECT_EQ(Label(screen_), kConvoyLabelTake);
    EXPECT_EQ(Sounds(), (std::vector<int>{103}));
  }
}

// Keys are ignored while the list glides between rows; L doubles the glide.
TEST_F(ConvoyScreenTest, TheListScrollsFromTheEdgeRowAndIgnoresKeysMeanwhile) {
  for (int kind = 1; kind <= 5; ++kind) {
    AddToConvoy(ConvoyHeld(kind, 1));
    AddToConvoy(ConvoyHeld(kind, 2));
  }
  OpenFromPrep();
  Press(kKeyA);
  for (int i = 0; i < 5; ++i) Press(kKeyDown);
  EXPECT_EQ(State()->tabCursors[0], 5);
  EXPECT_EQ(State()->tabScrolls[0], 0) << "row 5 is inside the window";
  driver_.Frame(kKeyDown);
  EXPECT_EQ(State()->tabCursors[0], 6);
  EXPECT_EQ(State()->tabScrolls[0], 4);
  driver_.Frame(0);
  driver_.Frame(kKeyDown);  // ignored: the list is still moving
  driver_.Frame(0);
  EXPECT_EQ(State()->tabScrolls[0], 16);
  EXPECT_EQ(State()->tabCursors[0], 6);
  EXPECT_EQ(gDisplayRegisterShadow.bgOffset[2].y, (16 - 40) & 0xFFFF);
  driver_.Frame(kKeyDown | kKeyL);
  EXPECT_EQ(State()->tabCursors[0], 7);
  EXPECT_EQ(State()->tabScrolls[0], 24);
  driver_.Frame(kKeyL);
  EXPECT_EQ(State()->tabScrolls[0], 32);
}

// A tab longer than its window whose items carry 40 distinct icons, more
// than the 32 icon slots, and the unit's items four more: scrolled to the
// tab's end and back, every row shown and every item of the unit's panel
// has its icon loaded and its tiles named on its map.
TEST_F(ConvoyScreenTest, EveryIconShowsWhileATabOfMoreIconsThanSlotsScrolls) {
  constexpr int kFirst = 60, kKinds = 40, kHeld = 4;
  for (int kind = kFirst; kind < kFirst + kKinds + kHeld; ++kind) {
    ItemSheet sheet = Item(kind, kItemWeapon, kind < kFirst + kKinds ? 0 : 1, 40, 10);
    sheet.iconId = static_cast<uint8_t>(kind);
    rom_.PutItem(kind, sheet);
  }
  rom_.Install();
  for (int kind = kFirst; kind < kFirst + kKinds; ++kind) AddToConvoy(ConvoyHeld(kind));
  Give({ConvoyHeld(kFirst + kKinds), ConvoyHeld(kFirst + kKinds + 1), ConvoyHeld(kFirst + kKinds + 2),
        ConvoyHeld(kFirst + kKinds + 3)});
  const auto named = [](int icon, int bg) {
    const int slot = gIconCache.slotOfIcon[icon];
    const uint16_t entry = static_cast<uint16_t>(4 << 12 | IconSlotTile(slot));
    return slot != 0 && std::find(BgMapBuffer(bg), BgMapBuffer(bg) + kBgMapEntries, entry) !=
                            BgMapBuffer(bg) + kBgMapEntries;
  };
  const auto expectIcons = [&](const std::string& where) {
    const int first = State()->tabScrolls[State()->tab] / 16;
    for (int row = first; row < first + 7 && row < gPartyItemList.tabCount; ++row)
      EXPECT_TRUE(named(ItemIconId(gPartyItemList.entries[row].item), 2)) << where << ", row " << row;
    for (const uint16_t item : Items()) EXPECT_TRUE(named(ItemIconId(item), 0)) << where << ", held " << item;
  };
  OpenFromPrep();
  Press(kKeyDown);
  Press(kKeyA);
  ASSERT_EQ(Label(screen_), kConvoyLabelTake);
  ASSERT_EQ(gPartyItemList.tabCount, kKinds);
  for (const uint16_t key : {kKeyDown, kKeyUp}) {
    for (int i = 0; i < kKinds - 1; ++i) {
      Press(key);
      driver_.RunUntil([&] { return State()->tabScrolls[State()->tab] % 16 == 0; }, 20);
      expectIcons(std::string(key == kKeyDown ? "down" : "up") + ", cursor " +
                  std::to_string(State()->tabCursors[State()->tab]));
    }
  }
  EXPECT_EQ(State()->tabCursors[State()->tab], 0);
}

// The tab is read from the menu that started the screen and written back
// when it ends: the preparations' main menu, or on the world map its base
// menu (tab 0 when none runs); the battle map's supply keeps none.
TEST_F(ConvoyScreenTest, TheTabIsRememberedByThePreparationsAndTheBaseMenu) {
  enum Where { kPrepMenu, kBattleMap, kWorldMapNoBase, kWorldMapBase };
  struct Case {
    const char* name;
    Where where;
    int opensOn;
    int prepWrites;  // -1: nothing written
    int baseAfter;
  };
  const Case cases[] = {
      {"preparations", kPrepMenu, 3, 2, -1},
      {"battle map", kBattleMap, 0, -1, -1},
      {"world map without a base menu", kWorldMapNoBase, 0, -1, -1},
      {"world map base menu", kWorldMapBase, 5, -1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    logicLock = 0;
    Proc* menu = nullptr;
    if (c.where == kPrepMenu) {
      menu = ProcSpawn(kAtMenuScript, 3);
      ++menu->holdCount;  // kept still: only its remembered tab matters here
      AtMenuStateOf(menu)->convoyTab = 3;
    }
    AddToConvoy(ConvoyHeld(kConvoyLance));
    const bool worldMap = c.where == kWorldMapNoBase || c.where == kWorldMapBase;
    if (worldMap) GetWorldMapState().flags |= kWorldMapActive;
    Proc* base = nullptr;
    if (c.where == kWorldMapBase) {
      base = StartGmapBaseMenu(kGmapBaseItems, nullptr);
      ++base->holdCount;  // kept still: only its remembered tab matters here
      GmapBaseMenuOf(base)->itemListTab = 5;
    }
    if (c.where == kBattleMap) {
      screen_ = StartConvoyScreen(unit_);
      WaitForMenu();
    } else {
      OpenFromPrep();
    }
    EXPECT_EQ(State()->tab, c.opensOn);
    Press(kKeyA);
    driver_.Frame(kKeyLeft);
    for (int i = 0; i < 8; ++i) driver_.Frame(0);
    Press(kKeyB);
    Press(kKeyB);
    ASSERT_GE(driver_.RunUntil([&] { return !ProcIsLive(screen_); }, 200), 0);
    if (menu) {
      EXPECT_EQ(AtMenuStateOf(menu)->convoyTab, c.prepWrites);
    }
    if (base) {
      EXPECT_EQ(GmapBaseMenuOf(base)->itemListTab, c.baseAfter);
    }
    GetWorldMapState().flags &= static_cast<uint8_t>(~kWorldMapActive);
  }
}

TEST_F(ConvoyScreenTest, TheHelpBoxFollowsTheTabAndWaitsOutAnEmptyOne) {
  AddToConvoy(ConvoyHeld(1));
  AddToConvoy(ConvoyHeld(kConvoyTome));
  OpenFromPrep();
  Press(kKeyA);
  Press(kKeyR);
  EXPECT_EQ(State()->helpState, kItemHelpOpen);
  struct Step {
    uint16_t key;
    int tab;
    uint16_t help;
  };
  const Step steps[] = {
      {kKeyRight, 1, kItemHelpSuspended}, {kKeyLeft, 0, kItemHelpOpen}, {kKeyLeft, 8, kItemHelpOpen}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.tab);
    driver_.Frame(step.key);
    for (int i = 0; i < 8; ++i) driver_.Frame(0);
    EXPECT_EQ(State()->tab, step.tab);
    EXPECT_EQ(State()->helpState, step.help);
  }
  Press(kKeyA);
  EXPECT_EQ(Items(), std::vector<uint16_t>{}) << "A does nothing while the help box is open";
  Press(kKeyB);
  EXPECT_EQ(State()->helpState, kItemHelpClosed);
  EXPECT_EQ(Label(screen_), kConvoyLabelTake) << "B closed the help box only";
}

TEST_F(ConvoyScreenTest, AnItemTheLinkArenaKeepsIsNotGiven) {
  EnterLinkArenaMode();
  Give({ConvoyHeld(1)});  // the only weapon of a unit taking part
  OpenFromPrep();
  Press(kKeyA);
  driver_.Frame(kKeyA);
  EXPECT_EQ(Items(), (std::vector<uint16_t>{ConvoyHeld(1)}));
  EXPECT_EQ(CountConvoyItems(), 0);
  ASSERT_NE(FindHelpBox(), nullptr);
  EXPECT_EQ(FindHelpBox()->textId, kItemKeepsArmedNotice);
  EXPECT_EQ(gActionData.actionId, 0);
}

TEST_F(ConvoyScreenTest, WeaponType8GoesToTab8AndNoTabListsIt) {
  Give({ConvoyHeld(kConvoyType8)});
  OpenFromPrep();
  Press(kKeyA);
  Press(kKeyA);
  EXPECT_EQ(Convoy(), (std::vector<uint16_t>{ConvoyHeld(kConvoyType8)}));
  EXPECT_EQ(State()->tab, 8);
  EXPECT_EQ(Label(screen_), kConvoyLabelMenuInput) << "the unit's last item went";
  EXPECT_EQ(Sounds(), (std::vector<int>{106, 107}));
  for (int tab = 0; tab < kItemTabCount; ++tab) {
    SCOPED_TRACE(tab);
    BuildPartyItemList(nullptr, tab, kItemSourceConvoy);
    EXPECT_EQ(gPartyItemList.tabCount, 0);
  }
}

TEST_F(ConvoyScreenTest, TheBattleMapModePausesAndResumesLogicOnce) {
  Give({ConvoyHeld(1)});
  screen_ = StartConvoyScreen(unit_);
  ASSERT_NE(screen_, nullptr);
  EXPECT_EQ(State()->mode, kConvoyModeUnitMenu);
  EXPECT_EQ(logicLock, 1);
  WaitForMenu();
  EXPECT_EQ(logicLock, 1);
  int most = 0;
  driver_.Frame(kKeyB);
  ASSERT_GE(driver_.RunUntil(
                [&] {
                  most = std::max<int>(most, logicLock);
                  return !ProcIsLive(screen_) || screen_->scriptStart != kConvoyMapScript;
                },
                200),
            0);
  EXPECT_EQ(most, 1);
  EXPECT_EQ(logicLock, 0);
  EXPECT_EQ(gActionData.actionId, 0) << "nothing moved";
}

TEST_F(ConvoyScreenTest, TheDiscardStarterTakesTheActiveUnitAndWithoutOneOpensNothing) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(StartConvoyFromDiscard(nullptr), nullptr);
  EXPECT_EQ(StartConvoyFromDiscard(nullptr), nullptr);
  const std::string log = testing::internal::GetCapturedStderr();
  int logged = 0;
  for (size_t at = log.find("StartConvoyFromDiscard"); at != std::string::npos;
       at = log.find("StartConvoyFromDiscard", at + 1)) {
    ++logged;
  }
  EXPECT_EQ(logged, 1);
  EXPECT_EQ(ProcFindByScript(kConvoyMapScript), nullptr);
  EXPECT_EQ(logicLock, 0);

  SetActiveUnitPointer(unit_);
  screen_ = StartConvoyFromDiscard(nullptr);
  ASSERT_NE(screen_, nullptr);
  EXPECT_EQ(State()->unit, unit_);
  EXPECT_EQ(State()->mode, kConvoyModeDiscard);
  ProcTerminate(screen_);
}

}  // namespace

namespace {

class ConvoyScreenPictureTest : public ConvoyScreenTest {
 protected:
  ConvoyScreenPictureTest() { pictures_ = true; }
};

// The menu's hand is drawn from the map interface's sheet, which the screen
// loads itself, the labels' box from the frame sprites, and highlighted text
// cycles through the ROM's colours.
TEST_F(ConvoyScreenPictureTest, TheHandAndTheBoxShowAndTheHighlightColourCycles) {
  Give({ConvoyHeld(1)});
  OpenFromPrep();
  driver_.Frame();
  const std::vector<uint32_t> picture = RenderShownPicture();
  const uint32_t hand = BgrToAbgr(map_interface_rom::kHandColor);
  int handPixels = 0;
  // The hand points at (68, 36) from its left.
  for (int y = 36; y < 36 + 16; ++y)
    for (int x = 68 - 16; x < 68; ++x) handPixels += picture[static_cast<size_t>(240 * y + x)] == hand;
  EXPECT_GT(handPixels, 8) << "the hand at the menu's first entry";
  // The labels' box, from the frame sprites in their own palette.
  const uint16_t* frameColors = ConsoleAddress<const uint16_t>(kPrepFrameSpritePalette);
  EXPECT_EQ(picture[240 * 34 + 65], BgrToAbgr(frameColors[prep_item_screens_rom::kEdgeColor]))
      << "the box's top left corner";

  for (int frame = 0; frame < 8; ++frame) {
    driver_.Frame();
    // The counter has moved on since the frame's processes ran.
    const int step = static_cast<int>((PlayFrameCounter() - 1) >> 2) & 15;
    EXPECT_EQ(gPaletteBuffer[14], ConvoyTestCycleColor(step)) << frame;
  }
}

}  // namespace

namespace {

// The tab marker's tiles and colours are the item lists' tab sheet, which
// the screen loads itself: whatever screen ran before left other pictures
// there.
TEST_F(ConvoyScreenPictureTest, TheTabMarkerShowsTheTabSheetInItsColours) {
  // What the Items screen leaves in the marker's place: its frame sprites.
  std::fill_n(ConsoleAddress<uint8_t>(0x06015000), kConvoyTestTabSheetBytes, 0x11);
  Give({ConvoyHeld(1)});
  OpenFromPrep();
  const uint8_t* tiles = ConsoleAddress<const uint8_t>(0x06015000);
  EXPECT_EQ(std::vector<uint8_t>(tiles, tiles + kConvoyTestTabSheetBytes),
            std::vector<uint8_t>(kConvoyTestTabSheetBytes, 0x3C))
      << "sprite tiles from 0x280";
  for (int i = 1; i < 16; ++i) {
    if (i == 13) continue;  // the highlight, cycled
    EXPECT_EQ(gPaletteBuffer[(16 + 4) * 16 + i], ConvoyTestTabColor(i)) << "colour " << i;
  }
}

class ConvoyScreenLabelTest : public ConvoyScreenTest {
 protected:
  ConvoyScreenLabelTest() {
    readable_ = true;
    pictures_ = true;
  }
};

// The Give and Take labels are sprite text: their tiles, top and bottom
// halves, are cleared before the words are drawn, so nothing that video
// memory held there before shows under or after them.
TEST_F(ConvoyScreenLabelTest, TheLabelsShowTheirWordsAloneOverWhatTheirTilesHeldBefore) {
  std::memset(ConsoleAddress<uint8_t>(kObjVramBase + 0x6800), 0x22, 0x1000);
  Give({ConvoyHeld(1)});
  OpenFromPrep();
  driver_.Frame();
  const std::vector<uint32_t> picture = RenderShownPicture();
  const uint32_t ink = BgrToAbgr(Rgb(31, 31, 31));
  // Each label is a 32 x 16 sprite at x 74; its letters take rows 6 to 12.
  for (const int top : {37, 53}) {
    SCOPED_TRACE(top);
    int stray = 0;
    for (int y = top; y < top + 16; ++y) {
      for (int x = 74; x < 106; ++x) {
        const bool letters = y >= top + 6 && y <= top + 12 && x < 74 + 24;
        if (!letters) stray += picture[static_cast<size_t>(240 * y + x)] == ink;
      }
    }
    EXPECT_EQ(stray, 0) << "ink outside the label's word";
  }
}

}  // namespace

namespace {

// The layers stay off from the reset to the fade-in: on the frame between
// them nothing is shown at full brightness.
TEST_F(ConvoyScreenTest, NoLayerShowsBetweenTheResetAndTheFadeIn) {
  parent_ = ProcSpawn(kConvoyTestParentScript, 3);
  screen_ = StartConvoyFromPrep(unit_, parent_);
  ASSERT_NE(screen_, nullptr);
  driver_.Start();
  ASSERT_GE(driver_.RunUntil([&] { return Label(screen_) == kConvoyLabelSetup; }, 10), 0);
  driver_.Frame();  // the reset
  EXPECT_EQ(gDisplayRegisterShadow.displayControl & kDisplayAllLayers, 0)
      << "the frame after the reset shows no layer";
}

// Gliding back up to the top draws no row above row 0: every map but the
// list's own is left as it was.
TEST_F(ConvoyScreenTest, ScrollingBackToTheTopWritesOnlyTheListsMap) {
  for (int n = 0; n < 12; ++n) AddToConvoy(ConvoyHeld(1 + n % 5, n + 1));
  OpenFromPrep();
  Press(kKeyA);  // Take: the unit carries nothing
  for (int i = 0; i < 9; ++i) Press(kKeyDown);
  driver_.RunUntil([&] { return State()->tabScrolls[0] % 16 == 0; }, 20);
  ASSERT_GT(State()->tabScrolls[0], 0);
  // Marks at the end of the map before the list's, which a row above row 0
  // would wipe.
  std::fill(BgMapBuffer(1) + kBgMapEntries - 64, BgMapBuffer(1) + kBgMapEntries, 0x5A5A);
  std::vector<uint16_t> others[3];
  for (int bg : {0, 1, 3}) others[bg == 3 ? 2 : bg].assign(BgMapBuffer(bg), BgMapBuffer(bg) + kBgMapEntries);
  for (int i = 0; i < 9; ++i) {
    Press(kKeyUp);
    driver_.RunUntil([&] { return State()->tabScrolls[0] % 16 == 0; }, 20);
  }
  EXPECT_EQ(State()->tabScrolls[0], 0);
  EXPECT_EQ(State()->tabCursors[0], 0);
  for (int bg : {0, 1, 3}) {
    const std::vector<uint16_t> now(BgMapBuffer(bg), BgMapBuffer(bg) + kBgMapEntries);
    EXPECT_EQ(now, others[bg == 3 ? 2 : bg]) << "background " << bg << "'s map";
  }
}

}  // namespace

namespace {

// The count window shows image 171, the small portrait, beside its title:
// its sixteen tiles on background 0 in the portrait's own colours, on
// opening and after a tab slide hands the icon slots to the new tab's items;
// the item icons keep theirs in the bank they are drawn in.
TEST_F(ConvoyScreenTest, TheCountWindowShowsImage171AfterEveryTabSlide) {
  constexpr uint32_t kIconColours = 0x087AA9C0;
  for (uint32_t i = 1; i < 16; ++i)
    rom_.Builder().Put16(kIconColours + 2 * i, static_cast<uint16_t>(Rgb(static_cast<int>(i), 31, 3)));
  const auto iconColoursKept = [] {
    for (int i = 1; i < 16; ++i) {
      if (gPaletteBuffer[4 * 16 + i] != Rgb(i, 31, 3)) return false;
    }
    return true;
  };
  std::vector<uint8_t> tiles(512);
  for (size_t i = 0; i < tiles.size(); ++i) tiles[i] = static_cast<uint8_t>(i / 32 + 1);
  const uint32_t faceTiles = rom_.Builder().Add(EncodeLz77(tiles));
  const uint32_t faceColours = rom_.Builder().Allocate(32);
  for (uint32_t i = 1; i < 16; ++i)
    rom_.Builder().Put16(faceColours + 2 * i, static_cast<uint16_t>(0x7C00 + i));
  rom_.Install();
  const int tableFound = gFaceTableFound;
  gFaceTableFound = 1;
  gFaceTable[171] = {};
  gFaceTable[171].smallPortrait = RomData<uint8_t>(faceTiles);
  gFaceTable[171].palette = RomData<uint8_t>(faceColours);
  for (int kind = 1; kind <= 5; ++kind) AddToConvoy(ConvoyHeld(kind));
  AddToConvoy(ConvoyHeld(kConvoyLance));
  AddToConvoy(ConvoyHeld(kConvoyType8));
  Give({ConvoyHeld(1)});
  // The portrait's tiles shown on background 0 in its colours: 16 when whole.
  const auto portraitTiles = [&tiles] {
    std::vector<bool> seen(16, false);
    for (int at = 0; at < kBgMapEntries; ++at) {
      const uint16_t entry = BgMapBuffer(0)[at];
      const uint8_t* vram = ConsoleAddress<const uint8_t>(kVramBase + 32u * (entry & 0x3FF));
      if (gPaletteBuffer[(entry >> 12) * 16 + 1] != 0x7C01) continue;
      for (int k = 0; k < 16; ++k)
        if (std::equal(vram, vram + 32, tiles.begin() + 32 * k)) seen[static_cast<size_t>(k)] = true;
    }
    return static_cast<int>(std::count(seen.begin(), seen.end(), true));
  };
  OpenFromPrep();
  EXPECT_EQ(portraitTiles(), 16) << "on opening";
  EXPECT_TRUE(iconColoursKept()) << "on opening";
  Press(kKeyA);
  for (const uint16_t key : {kKeyLeft, kKeyRight, kKeyRight}) {
    SCOPED_TRACE(key == kKeyLeft ? "Left" : "Right");
    driver_.Frame(key);
    for (int frame = 0; frame < 12; ++frame) driver_.Frame(0);
    EXPECT_EQ(portraitTiles(), 16);
    EXPECT_TRUE(iconColoursKept());
  }
  gFaceTable[171] = {};
  gFaceTableFound = tableFound;
}

class ConvoyScreenReadPictureTest : public ConvoyScreenTest {
 protected:
  ConvoyScreenReadPictureTest() {
    readable_ = true;
    pictures_ = true;
  }
};

// The menu's hand, on Give and on Take, leaves the count window whole on
// the picture: no pixel of the hand's colour lies in a tile of its words or
// digits, and the count reads.
TEST_F(ConvoyScreenReadPictureTest, TheMenusHandLeavesTheCountWhole) {
  for (int i = 0; i < 97; ++i) AddToConvoy(ConvoyHeld(kConvoyLance));
  Give({ConvoyHeld(1, 46)});
  OpenFromPrep();
  const uint32_t hand = BgrToAbgr(map_interface_rom::kHandColor);
  for (const bool take : {false, true}) {
    SCOPED_TRACE(take ? "Take" : "Give");
    if (take) Press(kKeyDown);
    for (int frame = 0; frame < 40; ++frame) driver_.Frame(0);
    ASSERT_EQ(State()->menuCursor, take ? 1 : 0);
    const std::vector<uint32_t> picture = RenderShownPicture();
    int covered = 0;
    int handPixels = 0;
    for (int y = 0; y < 72; ++y)
      for (int x = 0; x < 120; ++x) {
        if (picture[static_cast<size_t>(240 * y + x)] != hand) continue;
        ++handPixels;
        covered += BgMapBuffer(0)[y / 8 * 32 + x / 8] != 0;
      }
    EXPECT_GT(handPixels, 8) << "the hand shows";
    EXPECT_EQ(covered, 0);
    bool whole = false;
    for (const PictureTextLine& line : ReadPictureText(picture.data(), 240, 160))
      whole = whole || line.text.find("97/100") != std::string::npos;
    EXPECT_TRUE(whole);
  }
}

}  // namespace

namespace {

// The shown sprites drawn from sprite tiles [first, first + count): their
// OAM index, box and tile.
struct ConvoyOamSprite {
  int index, x, y, width, height, tile, bank;
};
std::vector<ConvoyOamSprite> ConvoySpritesOfTiles(int first, int count) {
  static constexpr int kSizes[3][4][2] = {{{8, 8}, {16, 16}, {32, 32}, {64, 64}},
                                          {{16, 8}, {32, 8}, {32, 16}, {64, 32}},
                                          {{8, 16}, {8, 32}, {16, 32}, {32, 64}}};
  std::vector<ConvoyOamSprite> shown;
  const uint16_t* oam = ConsoleAddress<const uint16_t>(kOamBase);
  for (int n = 0; n < 128; ++n) {
    const uint16_t a0 = oam[4 * n];
    const uint16_t a1 = oam[4 * n + 1];
    const uint16_t a2 = oam[4 * n + 2];
    if ((a0 & 0x300) == 0x200) continue;  // hidden
    const int tile = a2 & 0x3FF;
    const int shape = a0 >> 14;
    if (tile < first || tile >= first + count || shape > 2) continue;
    int y = a0 & 0xFF;
    if (y >= 160) y -= 256;
    int x = a1 & 0x1FF;
    if (x >= 240) x -= 512;
    const int width = kSizes[shape][a1 >> 14][0];
    const int height = kSizes[shape][a1 >> 14][1];
    if (y + height <= 0 || x + width <= 0) continue;  // off the picture
    shown.push_back({n, x, y, width, height, tile, a2 >> 12});
  }
  return shown;
}

// The Give/Take box ends above the unit's first item row (y 72 on, where
// the hand points at slot 0) in the menu, the give list and the convoy
// list: no pixel of its frame sprites lies on that row's name or uses.
TEST_F(ConvoyScreenPictureTest, TheGiveTakeBoxEndsAboveTheFirstItemRow) {
  AddToConvoy(ConvoyHeld(2));
  Give({ConvoyHeld(1, 40)});
  OpenFromPrep();
  struct Case {
    const char* state;
    uint16_t key;  // from the menu
    int label;
  };
  const Case cases[] = {{"menu", 0, kConvoyLabelMenuInput},
                        {"give list", kKeyA, kConvoyLabelGive},
                        {"convoy list", kKeyA, kConvoyLabelTake}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    if (c.label == kConvoyLabelTake) Press(kKeyDown);
    if (c.key) Press(c.key);
    driver_.Frame();
    ASSERT_EQ(Label(screen_), c.label);
    std::vector<ConvoyOamSprite> frame = ConvoySpritesOfTiles(0x800 / 32, 14);
    // The frame sprites' own bank: the box's, not another picture's tiles.
    std::erase_if(frame, [](const ConvoyOamSprite& sprite) { return sprite.bank != 10; });
    ASSERT_FALSE(frame.empty()) << "the box shows";
    int top = 160;
    for (const ConvoyOamSprite& sprite : frame) {
      top = std::min(top, sprite.y);
      for (const int at : SpritePicturePixels(sprite.index))
        EXPECT_LT(at / 240, 72) << "frame sprite at (" << sprite.x << "," << sprite.y << ") tile "
                                << sprite.tile;
    }
    EXPECT_EQ(top, c.label == kConvoyLabelTake ? 48 : 32);
    if (c.label == kConvoyLabelMenuInput) continue;
    Press(kKeyB);
    ASSERT_GE(driver_.RunUntil([&] { return Label(screen_) == kConvoyLabelMenuInput; }, 10), 0);
  }
}

// The menu's hand stands beside the Give and Take labels at every phase of
// its wobble, on either entry, and the labels stay inside their box (x 64 to
// 111): the hand's 16 x 16 box never meets a label's 32 x 16 one.
TEST_F(ConvoyScreenPictureTest, TheMenusHandStandsClearOfTheLabelsAtEveryPhase) {
  Give({ConvoyHeld(1)});
  OpenFromPrep();
  for (const bool take : {false, true}) {
    SCOPED_TRACE(take ? "Take" : "Give");
    if (take) Press(kKeyDown);
    for (int frame = 0; frame < 8; ++frame) driver_.Frame(0);  // the hand's glide ends
    for (int phase = 0; phase < 32; ++phase) {
      driver_.Frame(0);
      const std::vector<ConvoyOamSprite> hands = ConvoySpritesOfTiles(0, 1);
      const std::vector<ConvoyOamSprite> labels = ConvoySpritesOfTiles(0x6800 / 32, 8);
      ASSERT_EQ(hands.size(), 1u) << phase;
      ASSERT_EQ(labels.size(), 2u) << phase;
      const ConvoyOamSprite& hand = hands[0];
      for (const ConvoyOamSprite& label : labels) {
        const bool meet = hand.x < label.x + label.width && label.x < hand.x + hand.width &&
                          hand.y < label.y + label.height && label.y < hand.y + hand.height;
        EXPECT_FALSE(meet) << "phase " << phase << ": hand from x " << hand.x << ", label from x " << label.x;
        EXPECT_GE(label.x, 64) << phase;
        EXPECT_LE(label.x + label.width, 64 + 48) << phase;
      }
    }
  }
}

// The ticker's words (its four pieces from sprite tile 0x3C0) stand clear of
// every cell background 0 draws, the tab strip and the count window, and of
// the tab marker over the chosen tab, on every tab, in the menu and in the
// convoy's list.
TEST_F(ConvoyScreenPictureTest, TheTickerStandsClearOfTheTabsAndTheCountWindow) {
  for (int kind = 1; kind <= 5; ++kind) AddToConvoy(ConvoyHeld(kind));
  Give({ConvoyHeld(1)});
  OpenFromPrep();
  const auto clear = [](const char* state) {
    SCOPED_TRACE(state);
    const std::vector<ConvoyOamSprite> ticker = ConvoySpritesOfTiles(0x3C0, 16);
    const std::vector<ConvoyOamSprite> marker = ConvoySpritesOfTiles(0x280, 4);
    ASSERT_EQ(ticker.size(), 4u);
    ASSERT_EQ(marker.size(), 1u);
    for (const ConvoyOamSprite& piece : ticker) {
      for (int y = std::max(piece.y, 0); y < piece.y + piece.height; y += 8)
        for (int x = piece.x; x < piece.x + piece.width; x += 8)
          EXPECT_EQ(BgMapBuffer(0)[y / 8 * 32 + x / 8], 0) << "cell (" << x << "," << y << ")";
      const ConvoyOamSprite& m = marker[0];
      EXPECT_FALSE(piece.x < m.x + m.width && m.x < piece.x + piece.width && piece.y < m.y + m.height &&
                   m.y < piece.y + piece.height)
          << "the marker at (" << m.x << "," << m.y << ") on the piece at (" << piece.x << "," << piece.y
          << ")";
    }
  };
  for (int frame = 0; frame < 12; ++frame) driver_.Frame();
  clear("menu");
  Press(kKeyDown);
  Press(kKeyA);
  for (int tab = 0; tab < kItemTabCount; ++tab) {
    for (int frame = 0; frame < 16; ++frame) driver_.Frame();
    clear(("convoy list, tab " + std::to_string(State()->tab)).c_str());
    Press(kKeyRight);
  }
}

// An item help box opened by R follows the hand: after a move that
// scrolls the list it stands where the hand comes to rest, a row off the
// glide's first step, with L held or not and either way.
int sConvoyHelpAnchorY = -1;
void RecordConvoyHelpAnchor(HelpBoxProc* box) { sConvoyHelpAnchorY = box->helpItem->y; }

TEST_F(ConvoyScreenPictureTest, AnOpenHelpBoxStandsOnTheHandsRestAfterAScroll) {
  const HelpBoxHooks hooks = gHelpBoxHooks;
  gHelpBoxHooks.itemValue = RecordConvoyHelpAnchor;
  for (int n = 0; n < 14; ++n) AddToConvoy(ConvoyHeld(1 + n % 5, n + 1));
  OpenFromPrep();
  Press(kKeyA);  // Take: the unit carries nothing
  Press(kKeyR);
  ASSERT_EQ(State()->helpState, kItemHelpOpen);
  const auto atRest = [&] { return State()->tabScrolls[0] % 16 == 0; };
  struct Case {
    uint16_t key;
    bool fast;
  };
  const Case cases[] = {{kKeyDown, false}, {kKeyDown, true}, {kKeyUp, false}, {kKeyUp, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key == kKeyDown ? "Down" : "Up") + (c.fast ? " with L" : ""));
    const uint16_t held = c.fast ? kKeyL : 0;
    bool scrolled = false;
    for (int press = 0; press < 14 && !scrolled; ++press) {
      const int scroll = State()->tabScrolls[0];
      driver_.Frame(c.key | held);
      scrolled = State()->tabScrolls[0] != scroll;
      driver_.Frame(held);
      ASSERT_GE(driver_.RunUntil(atRest, 10), 0);
    }
    ASSERT_TRUE(scrolled);
    ASSERT_EQ(State()->helpState, kItemHelpOpen);
    EXPECT_EQ(sConvoyHelpAnchorY, 40 + 16 * State()->tabCursors[0] - State()->tabScrolls[0]);
  }
  gHelpBoxHooks = hooks;
}

// While the list glides a row in, the rows it shows keep their words: the
// bottom row's name tiles hold the same picture on every glide frame.
TEST_F(ConvoyScreenTextTest, TheListGlidesWithoutRedrawingItsRows) {
  for (int n = 0; n < 12; ++n) AddToConvoy(ConvoyHeld(1 + n % 5, n + 1));
  OpenFromPrep();
  Press(kKeyA);
  const auto atRest = [&] { return State()->tabScrolls[0] % 16 == 0; };
  for (int i = 0; i < 7; ++i) {
    Press(kKeyDown);
    ASSERT_GE(driver_.RunUntil(atRest, 10), 0);
  }
  ASSERT_EQ(State()->tabScrolls[0], 32);
  // Row 8, the bottom one shown (y 136-151): its name's tiles.
  const uint16_t* row8 = BgMapBuffer(2) + 2 * 8 * 32 + 15 + 3;
  const auto nameTiles = [row8] {
    std::vector<uint8_t> bytes;
    for (int line = 0; line < 2; ++line)
      for (int column = 0; column < 9; ++column) {
        const uint8_t* tile =
            ConsoleAddress<const uint8_t>(kVramBase + 32u * (row8[line * 32 + column] & 0x3FF));
        bytes.insert(bytes.end(), tile, tile + 32);
      }
    return bytes;
  };
  for (int i = 0; i < 4; ++i) {
    Press(kKeyUp);
    ASSERT_GE(driver_.RunUntil(atRest, 10), 0);
  }
  ASSERT_EQ(State()->tabScrolls[0], 32);
  const std::vector<uint8_t> before = nameTiles();
  driver_.Frame(kKeyUp);
  ASSERT_EQ(State()->tabScrolls[0], 28) << "the glide began";
  while (!atRest()) {
    driver_.Frame(0);
    EXPECT_EQ(nameTiles(), before) << "at scroll " << State()->tabScrolls[0];
  }
}

// The tab arrows show their own picture, through the menu, the list and a
// tab slide.
TEST_F(ConvoyScreenPictureTest, TheTabArrowsShowTheirOwnPicture) {
  const std::vector<uint8_t> tiles = PutItemTabArrowPicture(rom_.Builder());
  rom_.Install();
  AddToConvoy(ConvoyHeld(2));
  Give({ConvoyHeld(1)});
  OpenFromPrep();
  for (const uint16_t key : {uint16_t{0}, kKeyDown, kKeyA, kKeyRight}) {
    SCOPED_TRACE(key);
    if (key) Press(key);
    for (int frame = 0; frame < 12; ++frame) driver_.Frame();
    ExpectItemTabArrowsShowTheirPicture(tiles);
  }
}

}  // namespace

namespace {

// R's help hint stands outside the list's window (x 128-223, y 40-151),
// clear of every row's uses, and on the picture.
TEST_F(ConvoyScreenPictureTest, TheHelpHintStandsOutsideTheListsWindow) {
  AddToConvoy(ConvoyHeld(2));
  Give({ConvoyHeld(1)});
  OpenFromPrep();
  for (const uint16_t key : {uint16_t{0}, kKeyA}) {
    SCOPED_TRACE(key);
    if (key) Press(key);
    for (int frame = 0; frame < 12; ++frame) driver_.Frame();
    const uint16_t* oam = ConsoleAddress<const uint16_t>(kOamBase);
    int pieces = 0;
    for (int n = 0; n < 128; ++n) {
      const uint16_t* a = oam + 4 * n;
      // The hint's pieces: tiles 11 and 15 of the hand sheet in bank 2.
      if ((a[0] & 0x300) == 0x200 || (a[0] & 0xFF) >= 160 || a[2] >> 12 != 2) continue;
      if ((a[2] & 0x3FF) != 11 && (a[2] & 0x3FF) != 15) continue;
      ++pieces;
      const int x = a[1] & 0x1FF;
      const int y = a[0] & 0xFF;
      const int width = (a[2] & 0x3FF) == 11 ? 32 : 8;
      EXPECT_FALSE(x < 224 && 128 < x + width && y < 152 && 40 < y + 16)
          << "piece at (" << x << "," << y << ")";
      EXPECT_LE(x + width, 240);
    }
    EXPECT_EQ(pieces, 2);
  }
}

}  // namespace
