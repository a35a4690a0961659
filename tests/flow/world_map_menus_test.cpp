// The world-map menu and the node menu: which items the lord's node offers,
// the side the node menu opens on, its remembered choice and the labels the
// items send the main process to; the guide item's drawing.
#include "flow/world_map_menus.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "data/world_map_menu_data.h"
#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/text/font.h"
#include "engine/text/line.h"
#include "engine/ui/menu.h"
#include "events/event_flags.h"
#include "flow/world_map.h"
#include "flow/world_map_main.h"
#include "mapplay/menus/map_menu.h"
#include "port/core/io_registers.h"
#include "screens/guide.h"
#include "tests/harness/idle_world_map_main.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

class WorldMapMenusTest : public InterfaceTest {
 protected:
  // The builder is filled before rom.Install(), and the default font is set up only after it. The
  // world-map state, play state and options are globals, so they are put back to known values
  // here, before the idle main process is started.
  void SetUp() override {
    InterfaceTest::SetUp();
    PutTestFont(rom);
    PutHelpBoxGraphics(rom);
    ExtendRomPastTables(rom);
    rom.Install();
    InitKeyState(gKeyState);
    InitDefaultFont();
    ResetMenuOverrides();
    std::memset(&GetWorldMapState(), 0, sizeof(WorldMapState));
    GameOptions() = kOptionSoundEffectsOff;
    gPlayState.flags = 0;
    main = StartIdleWorldMapMain();
  }

  static WorldMapState& State() { return GetWorldMapState(); }
  // The keys are fed before the processes run, so a key given here acts within this same frame.
  // The default of 0 feeds a frame with nothing held.
  void Frame(uint16_t held = 0) {
    FeedKeyState(gKeyState, held);
    RunFrame();
  }
  // The second, keyless frame releases the key, so calling this repeatedly gives separate presses
  // and not one long hold.
  void Press(uint16_t key) {
    Frame(key);
    Frame();
  }
  // The shown items' name texts.
  static std::vector<int> Shown() {
    // With no menu open the list stays empty, so a comparison fails instead of reading through a
    // null menu.
    std::vector<int> names;
    const MenuProc* menu = FindMenu();
    for (int i = 0; menu != nullptr && i < menu->itemCount; ++i)
      names.push_back(menu->items[i]->definition->nameId);
    return names;
  }
  // An idle main process again; one sent to a label would run the real
  // script from there.
  void FreshMain() {
    // Must follow a choice that set a label, before another frame runs or another menu is opened
    // on the process.
    ProcTerminate(main);
    main = StartIdleWorldMapMain();
  }
  void OpenNodeMenuAt(int node) {
    // Slot 0 is the lord's and its second field is the node, which decides the shops on offer. The
    // two frames below run before a test looks at the menu.
    State().units[0] = {0, static_cast<uint8_t>(node), 1};
    OpenWorldMapNodeMenu(main);
    Frame();
    Frame();
  }

  RomBuilder rom;
  Proc* main = nullptr;
};

TEST_F(WorldMapMenusTest, TheNodeMenuOffersTheShopsOfTheLordsNode) {
  struct Case {
    const char* name;
    int node;
    bool marked;
    bool postGame;
    std::vector<int> items;
  };
  // The name texts run in menu order: 1616 armory, 1617 vendor, 1618 secret shop, 1619 item
  // management. Node 23 has all three shops, so its rows separate the two rules: being marked
  // removes the shops, even in post-game, while being outside post-game removes only the secret
  // shop.
  const Case cases[] = {
      {"no shop: item management only", 0, false, false, {1619}},
      {"an armory", 2, false, false, {1616, 1619}},
      {"the armory of a marked node is hidden", 2, true, false, {1619}},
      {"armory and vendor", 5, false, false, {1616, 1617, 1619}},
      {"a vendor only", 11, false, false, {1617, 1619}},
      {"a secret shop outside post-game is hidden", 18, false, false, {1619}},
      {"a secret shop in post-game", 18, false, true, {1618, 1619}},
      {"all three in post-game", 23, false, true, {1616, 1617, 1618, 1619}},
      {"all three before it", 23, false, false, {1616, 1617, 1619}},
      {"a marked node in post-game", 23, true, true, {1619}},
      {"a node outside the table", 40, false, true, {1619}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each row so that a mark set by an earlier one can't hide shops in a later one.
    std::memset(State().nodeStates, 0, sizeof State().nodeStates);
    if (c.marked) State().nodeStates[c.node] = kWorldMapNodeShown | kWorldMapNodeMarked;
    gPlayState.flags = c.postGame ? kPlayStatePostGame : 0;
    OpenNodeMenuAt(c.node);
    EXPECT_EQ(Shown(), c.items);
    // One main process serves all the rows, so a count of 1 also shows that CloseAllMenus released
    // the previous row's hold; otherwise it would grow row by row.
    EXPECT_EQ(main->holdCount, 1) << "a blocking child of the main process";
    CloseAllMenus();
  }
}

TEST_F(WorldMapMenusTest, TheNodeMenuStandsAwayFromTheCursor) {
  struct Case {
    int cursorX;
    int cameraX;
    int column;
  };
  // What counts is the cursor's place on the screen, cursorX less cameraX: 300 - 150 = 150 still
  // opens at column 19, while 302 - 150 = 152 opens at column 2. The pair 151 and 152 pins the
  // exact switch.
  const Case cases[] = {
      {0, 0, 19}, {151, 0, 19}, {152, 0, 2}, {239, 0, 2}, {300, 150, 19}, {302, 150, 2}, {479, 240, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cursorX);
    // The cursor is kept in 1/256 pixels and the camera in whole pixels, so only the cursor is
    // shifted.
    State().cursorX = c.cursorX << 8;
    State().cameraX = static_cast<int16_t>(c.cameraX);
    EXPECT_EQ(WorldMapNodeMenuColumn(), c.column);
    OpenNodeMenuAt(0);
    ASSERT_NE(FindMenu(), nullptr);
    // Its words at the side's column; its frame reaches two columns
    // further left, holding its hand, as the battle map's menus do.
    EXPECT_EQ(FindMenu()->items[0]->column, c.column + 1);
    // With two hand columns, column 2 gives a frame from 0 and column 19 one from 17. At 12
    // columns wide the latter ends at column 28, inside the 30-column screen.
    EXPECT_EQ(FindMenu()->x, c.column - kHandColumns);
    EXPECT_EQ(FindMenu()->width, 10 + kHandColumns);
    CloseAllMenus();
  }
}

TEST_F(WorldMapMenusTest, TheNodeMenuRemembersItsChoiceAndBForgetsIt) {
  // Node 5 shows the armory, the vendor and item management.
  struct Case {
    int remembered;
    int current;
  };
  // Three items are shown, so 2 is the last valid position; 3 and 200 both come down to it.
  const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {200, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remembered);
    State().nodeMenuChoice = static_cast<uint8_t>(c.remembered);
    OpenNodeMenuAt(5);
    ASSERT_NE(FindMenu(), nullptr);
    EXPECT_EQ(FindMenu()->current, c.current) << "beyond the shown items: the last one";
    CloseAllMenus();
  }

  State().nodeMenuChoice = 1;
  OpenNodeMenuAt(5);
  // Down moves from the vendor at 1 to item management at 2. The stored 2 counts shown items only:
  // the hidden secret shop takes no position.
  Press(kKeyDown);
  // A single frame, not Press: a further one could let the main process run on from the label it
  // was just sent to.
  Frame(kKeyA);
  EXPECT_EQ(FindMenu(), nullptr) << "closed";
  EXPECT_EQ(State().nodeMenuChoice, 2) << "the shown position";
  EXPECT_EQ(WorldMapMainLabelAt(main), kWorldMapLabelItems);
  EXPECT_EQ(main->holdCount, 0);

  // The choice lives in the world-map state, not in the process, so it outlasts the replaced main
  // process and the menu reopens at 2.
  FreshMain();
  OpenNodeMenuAt(5);
  EXPECT_EQ(FindMenu()->current, 2);
  Frame(kKeyB);
  EXPECT_EQ(FindMenu(), nullptr);
  EXPECT_EQ(State().nodeMenuChoice, 0) << "B resets it";
  EXPECT_EQ(WorldMapMainLabelAt(main), kWorldMapLabelFreeCursor);
}

TEST_F(WorldMapMenusTest, EachItemSendsTheMainProcessToItsScreen) {
  struct Case {
    const char* name;
    bool nodeMenu;
    int node;
    bool postGame;
    int downs;
    int label;
  };
  // The guide is hidden: no guide entry is unlocked.
  const Case cases[] = {
      {"unit list", false, 0, false, 0, kWorldMapLabelUnitList},
      {"status", false, 0, false, 1, kWorldMapLabelStatus},
      {"options", false, 0, false, 2, kWorldMapLabelOptions},
      {"save", false, 0, false, 3, kWorldMapLabelSave},
      {"armory", true, 23, true, 0, kWorldMapLabelArmory},
      {"vendor", true, 23, true, 1, kWorldMapLabelVendor},
      {"secret shop", true, 23, true, 2, kWorldMapLabelSecretShop},
      {"items", true, 23, true, 3, kWorldMapLabelItems},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gPlayState.flags = c.postGame ? kPlayStatePostGame : 0;
    // The node menu would otherwise open on the previous row's choice, and downs is counted from
    // the top item.
    State().nodeMenuChoice = 0;
    // Set so that the later check for 0 proves that opening the menu cleared it.
    State().cursorShown = 1;
    if (c.nodeMenu) {
      OpenNodeMenuAt(c.node);
    } else {
      OpenWorldMapFieldMenu(main);
      Frame();
      Frame();
      EXPECT_EQ(Shown(), (std::vector<int>{1575, 1576, 1578, 1579}));
    }
    EXPECT_EQ(State().cursorShown, 0) << "the cursor is hidden";
    for (int i = 0; i < c.downs; ++i) Press(kKeyDown);
    Frame(kKeyA);
    EXPECT_EQ(FindMenu(), nullptr);
    EXPECT_EQ(WorldMapMainLabelAt(main), c.label);
    FreshMain();
  }
}

TEST_F(WorldMapMenusTest, TheGuideItemIsHiddenHighlightedOrGreyed) {
  // Has to come first, as the loop below raises the unlock flag.
  EXPECT_EQ(WorldMapMenuGuideAvailability(nullptr, 2), kMenuItemHidden) << "no entry is unlocked";

  OpenWorldMapFieldMenu(main);
  Frame();
  Frame();
  MenuProc* menu = FindMenu();
  ASSERT_NE(menu, nullptr);
  // The guide is hidden in this menu, so its first shown item is borrowed as the target, and
  // DrawGuideMenuItem is called on it directly.
  MenuItemProc* item = menu->items[0];
  struct Case {
    const char* name;
    bool allRead;
    uint8_t availability;
    bool closing;
    int color;  // -1: nothing drawn
  };
  const Case cases[] = {
      {"all read", true, kMenuItemUsable, false, 0},
      {"an unread entry: highlighted", false, kMenuItemUsable, false, 4},
      {"greyed", true, kMenuItemGreyed, false, 1},
      {"greyed wins over unread", false, kMenuItemGreyed, false, 1},
      {"closing: nothing", false, kMenuItemUsable, true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One unlocked entry, read or not.
    RaiseEventFlag(kGuideEntries[0].unlockFlag);
    // Event flags last from row to row, so an unread row must lower the flag that an earlier row
    // raised.
    if (c.allRead)
      RaiseEventFlag(kGuideEntries[0].readFlag);
    else
      LowerEventFlag(kGuideEntries[0].readFlag);
    // Colour 0 is the mark of an undrawn line. The closing row has an unread entry, which would
    // give 4 if drawn, so a remaining 0 shows that nothing was.
    SetTextColor(&item->textLine, 0);
    item->availability = c.availability;
    menu->flags =
        static_cast<uint8_t>(c.closing ? menu->flags | kMenuFlagClosing : menu->flags & ~kMenuFlagClosing);
    DrawGuideMenuItem(menu, item);
    if (c.color < 0) {
      EXPECT_EQ(GetTextColor(&item->textLine), 0);
    } else {
      EXPECT_EQ(GetTextColor(&item->textLine), c.color);
    }
  }
}

}  // namespace
