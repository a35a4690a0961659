/*
 * Drives menus and target selections through whole frames, feeding held keys before each one, then
 * checks what they did. Callbacks and game hooks append short strings to the shared gLog, so one
 * comparison proves both which of them ran and in what order. Sounds, scroll registers, background
 * maps and queued sprites are read back the same way. The fixture clears the log, the override
 * table and logicLock before a test. Cases that share a test clean up between themselves, because
 * menus and overrides outlive a loop pass.
 */
#include "engine/ui/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/fast_routines.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/display/shadows.h"
#include "engine/text/font.h"
#include "engine/ui/window.h"
#include "port/core/io_registers.h"
#include "tests/harness/message_encoder.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

// The order of entries is what the tests compare. Those interested in a single key clear the log
// after the opening frame, which has already added "init" and "in:1".
std::vector<std::string> gLog;

// A null item logs the bare event without a number.
void Log(const std::string& event, const MenuItemProc* item) {
  gLog.push_back(item ? event + ":" + std::to_string(item->definition->itemId) : event);
}

void LogInit(MenuProc*) { gLog.push_back("init"); }
void LogEnd(MenuProc*) { gLog.push_back("end"); }
void LogSwitchIn(MenuProc*, MenuItemProc* item) { Log("in", item); }
void LogSwitchOut(MenuProc*, MenuItemProc* item) { Log("out", item); }
void LogHelpItem(MenuProc*, MenuItemProc* item) { Log("help", item); }
// The four bits ask for separate things: Handled ends the search for an answer, Close ends the
// menu, SoundConfirm plays sound 106 and ClearLayers wipes the menu's drawing.
MenuAction SelectAndClose(MenuProc*, MenuItemProc* item) {
  Log("select", item);
  return kMenuActionHandled | kMenuActionClose | kMenuActionSoundConfirm | kMenuActionClearLayers;
}
// None counts as undecided, so the item's own onSelect is still asked. The log then shows
// "override:1" followed by "select:1".
MenuAction OverrideNone(MenuProc*, MenuItemProc* item) {
  Log("override", item);
  return kMenuActionNone;
}
// There is no sound bit here, so the menu closes silently and the case using it expects an empty
// sound list.
MenuAction OverrideClose(MenuProc*, MenuItemProc* item) {
  Log("override", item);
  return kMenuActionHandled | kMenuActionClose;
}
// The logged index counts hidden items too: in kMixedItems, item 4 is asked about with index 3.
// Colour 3 merely marks the item that this function is to hide.
uint8_t LogAvailability(const MenuItemDef* item, int index) {
  gLog.push_back("avail:" + std::to_string(item->itemId) + "@" + std::to_string(index));
  return item->color == 3 ? kMenuItemHidden : kMenuItemUsable;
}
// Returning 0 is no decision, so the item's own availability function is asked next.
uint8_t OverrideUndecided(const MenuItemDef*, int) { return 0; }

// An item that logs what happens to it.
constexpr MenuItemDef Item(uint8_t id, MenuItemAvailability available = MenuItemAlwaysUsable,
                           MenuItemAction select = SelectAndClose) {
  // The values are positional: the fourth is the colour that LogAvailability tests, the fifth the
  // item id. The message text stays empty because the tests tell items apart by id.
  return {"", 0, 0, 0, id, available, nullptr, select, nullptr, LogSwitchIn, LogSwitchOut};
}
// Item arrays carry no count, so each list must finish with this all-zero entry.
constexpr MenuItemDef kEndOfItems = {};

constexpr MenuItemDef kThreeItems[] = {Item(1), Item(2), Item(3), kEndOfItems};
constexpr MenuDef kThreeItemMenu = {2,       4,      8,       0,       0,       kThreeItems,
                                    LogInit, LogEnd, nullptr, nullptr, nullptr, nullptr};
// The same items as kThreeItemMenu, but B closes the menu, R enters help mode, and help mode
// reports the item it shows through LogHelpItem.
constexpr MenuDef kCancelMenu = {
    2, 4, 8, 0, 1, kThreeItems, LogInit, LogEnd, nullptr, MenuCancelClose, StartMenuHelpMode, LogHelpItem};

// Items 2 and 4 end up hidden, one by the stock function and one by LogAvailability, which leaves
// items 1, 3 and 5 as rows while their indices stay 0, 2 and 4.
constexpr MenuItemDef kMixedItems[] = {
    Item(1, MenuItemAlwaysUsable),     Item(2, MenuItemHidden),           Item(3, MenuItemGreyed),
    {"", 0, 0, 3, 4, LogAvailability}, {"", 0, 0, 0, 5, LogAvailability}, kEndOfItems,
};
constexpr MenuDef kMixedMenu = {0,       4,       10,      0,       0,       kMixedItems,
                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// One item more than a menu can hold: the item with index 11 is dropped with a message on stderr.
constexpr MenuItemDef kTwelveItems[] = {Item(1), Item(2), Item(3),  Item(4),  Item(5),  Item(6),    Item(7),
                                        Item(8), Item(9), Item(10), Item(11), Item(12), kEndOfItems};
constexpr MenuDef kLongMenu = {0,       0,       10,      0,       0,       kTwelveItems,
                               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// Ten items of two tile rows plus two frame rows make 22 rows, more than the screen's 20, so this
// menu has to scroll.
constexpr MenuItemDef kTenItems[] = {Item(1), Item(2), Item(3), Item(4),  Item(5),    Item(6),
                                     Item(7), Item(8), Item(9), Item(10), kEndOfItems};
constexpr MenuDef kTenItemMenu = {0,       0,       10,      0,       0,       kTenItems,
                                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// With neither onSelect nor an override, this item shows what A does when nothing answers it.
constexpr MenuItemDef kBareItems[] = {{"", 0, 0, 0, 60, MenuItemAlwaysUsable}, kEndOfItems};
constexpr MenuDef kBareMenu = {1,       1,       6,       0,       0,       kBareItems,
                               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

class MenuTest : public InterfaceTest {
 protected:
  // The tables are placed in rom before Install, and the sound and font set-up follows it. The
  // override table, gLog and logicLock are globals, so they are reset here; otherwise a test that
  // stopped early could pass its overrides or its lock on to the next.
  void SetUp() override {
    InterfaceTest::SetUp();
    InstallFastRoutines();
    PlaceMessageTable(rom, {{1, "A"}});
    PutHelpBoxGraphics(rom);
    ExtendRomPastTables(rom);
    rom.Install();
    sounds.Boot();
    InitKeyState(gKeyState);
    InitDefaultFont();
    ResetMenuOverrides();
    gLog.clear();
    logicLock = 0;
  }

  // One frame with these keys held.
  void Frame(uint16_t held) {
    // Keys go in before the frame runs, so the menu sees them in this same frame. A key already
    // held in the frame before is not a new press.
    FeedKeyState(gKeyState, held);
    RunFrame();
  }
  // Takes two frames. The second lets the key go, so that pressing the same key again counts as
  // fresh.
  void Press(uint16_t key) {
    Frame(key);
    Frame(0);
  }

  // Must stay declared before sounds: members are built in declaration order, and the probe is
  // built from rom.
  RomBuilder rom;
  InterfaceSoundProbe sounds{rom};
};

TEST_F(MenuTest, CallbacksRunInOrderFromOpeningToClosing) {
  MenuProc* menu = OpenMenuDefault(&kThreeItemMenu);
  EXPECT_EQ(sounds.Take(), (std::vector<int>{104}));
  // The lock is taken by the opening call itself, before any frame has run, and is given back when
  // the menu closes.
  EXPECT_EQ(logicLock, 1);
  Frame(0);
  EXPECT_EQ(gLog, (std::vector<std::string>{"init", "in:1"}));
  Press(kKeyDown);
  EXPECT_EQ(sounds.Take(), (std::vector<int>{102}));
  Frame(kKeyA);
  // A move tells the item being left before the item being entered. A selection runs onSelect
  // first, then switches the item out, then ends the menu, all within the one frame that sees A.
  EXPECT_EQ(gLog, (std::vector<std::string>{"init", "in:1", "out:1", "in:2", "select:2", "out:2", "end"}));
  EXPECT_EQ(sounds.Take(), (std::vector<int>{106}));
  EXPECT_EQ(FindMenu(), nullptr);
  EXPECT_EQ(logicLock, 0);
  // A map row has 32 entries, so this is row 5, column 2: the left edge of a window placed at
  // column 2, row 4, one row below its top.
  EXPECT_EQ(BgMapBuffer(1)[5 * 32 + 2], 0) << "the frame layer was cleared";
  EXPECT_EQ(ProcCountByScript(nullptr), 0) << "items and colour cycle ended with it";
  (void)menu;
}

TEST_F(MenuTest, TheCursorWrapsOnlyOnFreshPresses) {
  OpenMenuDefault(&kThreeItemMenu);
  Frame(0);
  // Drops the opening sound, which would otherwise be counted in the first step.
  sounds.Take();
  struct Step {
    uint16_t held;
    int frames;
    int current;
    std::vector<int> sounds;
  };
  // The steps form one continuous sequence, so each starts from the cursor and key state the last
  // one left. A held key first repeats 12 frames after its press, hence the pairs of 11 silent
  // frames and 1 moving frame. Later repeats come every 4 frames, so the 20-frame steps cover
  // several repeats that must neither move the cursor nor play a sound.
  const Step steps[] = {
      {kKeyUp, 1, 2, {102}},                             // a fresh press at the top wraps
      {0, 1, 2, {}},           {kKeyDown, 1, 0, {102}},  // and at the bottom
      {kKeyDown, 11, 0, {}},                             // held: no repeat yet
      {kKeyDown, 1, 1, {102}},                           // the first repeat
      {kKeyDown, 4, 2, {102}},                           // the next one, four frames later
      {kKeyDown, 20, 2, {}},                             // repeats stop at the bottom
      {0, 1, 2, {}},           {kKeyUp, 1, 1, {102}},
      {kKeyUp, 11, 1, {}},     {kKeyUp, 1, 0, {102}},  // the first repeat up
      {kKeyUp, 20, 0, {}},                             // repeats stop at the top
      {0, 1, 0, {}},
  };
  int n = 0;
  for (const Step& step : steps) {
    for (int i = 0; i < step.frames; ++i) Frame(step.held);
    EXPECT_EQ(FindMenu()->current, step.current) << "step " << n;
    EXPECT_EQ(sounds.Take(), step.sounds) << "step " << n;
    ++n;
  }
}

TEST_F(MenuTest, AvailabilityShapesTheRowsAndOverridesComeFirst) {
  // Item 5's override gives no decision, so its own function still runs and logs. Item 1's
  // override does decide, and greys an item that would be usable by itself.
  SetMenuOverride(5, kMenuOverrideAvailability, {.availability = OverrideUndecided});
  SetMenuOverride(1, kMenuOverrideAvailability, {.availability = MenuItemGreyed});
  MenuProc* menu = OpenMenuDefault(&kMixedMenu);
  // Hidden items leave no row but count in the indices.
  EXPECT_EQ(gLog, (std::vector<std::string>{"avail:4@3", "avail:5@4"}));
  ASSERT_EQ(menu->itemCount, 3);
  // Three visible items of two rows each, plus two rows of frame: 3 * 2 + 2 = 8.
  EXPECT_EQ(menu->height, 8);
  // The window starts at row 4 and its frame takes one row, so the first item is on row 5 and the
  // others follow two rows apart, with no gap for the hidden ones.
  const int rows[] = {5, 7, 9};
  const int ids[] = {1, 3, 5};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(menu->items[i]->row, rows[i]);
    EXPECT_EQ(menu->items[i]->column, kMenuFirstColumn + 1) << "asked for at column 0, moved in";
    EXPECT_EQ(menu->items[i]->definition->itemId, ids[i]);
  }
  EXPECT_EQ(menu->items[0]->availability, kMenuItemGreyed);
  // The position in menu->items and the index differ once something is hidden: the third row is
  // the fifth definition.
  EXPECT_EQ(menu->items[2]->index, 4);
  Frame(0);
  EXPECT_EQ(menu->items[0]->textLine.color, 1) << "greyed items draw in colour 1";
  EXPECT_EQ(menu->items[2]->textLine.color, 0);
  // The text line is on the text layer at the item's place, the bar under the first row.
  constexpr int kColumn = kMenuFirstColumn + 1;
  // A text column occupies two tiles, so the tile at the item's first row is the font's base plus
  // twice the line's first column.
  EXPECT_EQ(BgMapBuffer(0)[5 * 32 + kColumn],
            gDefaultFont.tileBase + 2 * menu->items[0]->textLine.firstColumn);
  EXPECT_EQ(BgMapBuffer(1)[6 * 32 + kColumn], 0x107A);
}

TEST_F(MenuTest, KeysAnswerWithOverridesCallbacksAndDefaults) {
  struct Case {
    const char* name;
    const MenuDef* menu;
    MenuItemAction selectOverride;  // for item 1, or null
    uint16_t key;
    std::vector<std::string> log;
    std::vector<int> sounds;
    bool open;
  };
  // A is offered to the override, then to onSelect, then to a default that closes the menu with
  // both sounds 106 and 107. When A and B are pressed together, A is answered and B has no effect.
  const Case cases[] = {
      {"A: the override answers",
       &kThreeItemMenu,
       OverrideClose,
       kKeyA,
       {"override:1", "out:1", "end"},
       {},
       false},
      {"A: an undecided override leaves it to onSelect",
       &kThreeItemMenu,
       OverrideNone,
       kKeyA,
       {"override:1", "select:1", "out:1", "end"},
       {106},
       false},
      {"B without onCancel: nothing", &kThreeItemMenu, nullptr, kKeyB, {}, {}, true},
      {"B with MenuCancelClose", &kCancelMenu, nullptr, kKeyB, {"out:1", "end"}, {107}, false},
      {"A over B", &kCancelMenu, nullptr, kKeyA | kKeyB, {"select:1", "out:1", "end"}, {106}, false},
      {"A with nothing to answer", &kBareMenu, nullptr, kKeyA, {}, {106, 107}, false},
  };
  for (const Case& c : cases) {
    // Overrides stay in the table after a menu closes, so without this the first case's override
    // would answer for the later ones.
    ResetMenuOverrides();
    if (c.selectOverride) SetMenuOverride(1, kMenuOverrideSelect, {.select = c.selectOverride});
    OpenMenuDefault(c.menu);
    Frame(0);
    gLog.clear();
    sounds.Take();
    Frame(c.key);
    EXPECT_EQ(gLog, c.log) << c.name;
    EXPECT_EQ(sounds.Take(), c.sounds) << c.name;
    EXPECT_EQ(FindMenu() != nullptr, c.open) << c.name;
    // Ends the menu in the case where B does nothing, so that the next case finds none open. The
    // empty frame also releases the key.
    CloseAllMenus();
    Frame(0);
  }
}

TEST_F(MenuTest, TheKeyThatOpensAMenuDoesNotActOnIt) {
  Frame(kKeyA);
  OpenMenuDefault(&kThreeItemMenu);
  // Opening a menu discards the pending new presses at once. Without that, the A from the frame
  // before would select item 1 in the menu's first frame.
  EXPECT_EQ(gKeyState->newPresses, 0);
  Frame(kKeyA);  // still held: not a new press
  EXPECT_NE(FindMenu(), nullptr);
  EXPECT_EQ(gLog, (std::vector<std::string>{"init", "in:1"}));
}

TEST_F(MenuTest, LongMenusScrollBothLayersAndShowElevenItems) {
  struct Case {
    const char* name;
    const MenuDef* definition;
    int items;
    int height;
  };
  const Case cases[] = {
      {"ten items: the first that scroll", &kTenItemMenu, 10, 22},
      {"twelve items: eleven shown", &kLongMenu, 11, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StderrCapture capture;
    MenuProc* menu = OpenMenuDefault(c.definition);
    // The message must appear for twelve items and must be absent for ten, where nothing is left
    // out.
    EXPECT_EQ(capture.Take().find("item 11 is left out") != std::string::npos, c.items == kMenuMaxItems);
    ASSERT_EQ(menu->itemCount, c.items);
    EXPECT_EQ(menu->height, c.height);
    Frame(0);
    for (int i = 0; i < 9; ++i) Press(kKeyDown);
    // Empties the sprite queues before one more frame is run at the final cursor position.
    ResetSpriteLists();
    Frame(0);
    EXPECT_EQ(menu->current, 9);
    // Items are 16 pixels high and 144 pixels of them are visible. The whole overflow has been
    // scrolled by item index 9: 160 - 144 = 16 for ten items, 176 - 144 = 32 for eleven.
    const int scroll = (c.items * 16 - 144) * 9 / 9;
    EXPECT_EQ(gDisplayRegisterShadow.bgOffset[0].y, scroll);
    EXPECT_EQ(gDisplayRegisterShadow.bgOffset[1].y, scroll);
    // The menu's top is row 0, so item 9 is at row 19, pixel 152. Less the scroll, the hand is at
    // 136 with ten items and at 120 with eleven.
    EXPECT_EQ(GetPointingHandY(), (1 + 2 * 9) * 8 - scroll);
    CloseAllMenus();
    Frame(0);
  }
}

// Callbacks are plain function pointers and cannot capture a case, so the answer is passed to
// OverrideWithResult through this global.
MenuAction gOverrideResult = 0;
MenuAction OverrideWithResult(MenuProc*, MenuItemProc*) { return gOverrideResult; }

TEST_F(MenuTest, AClosingAnswerWithoutHandledStillPointsTheHand) {
  struct Case {
    const char* name;
    const MenuDef* definition;
    int downs;  // the item the answer comes on
    MenuAction result;
    int scroll;  // both layers' vertical scroll afterwards
  };
  // 0x06 and 0x07 differ in the Handled bit alone. Without it the closing frame still draws the
  // hand and leaves the scroll in place, 10 * 16 - 144 = 16 for the last of ten items. With it no
  // hand is queued and the scroll is back at 0.
  const Case cases[] = {
      {"close and sound, three items", &kThreeItemMenu, 0, 0x06, 0},
      {"close, sound and end face, three items", &kThreeItemMenu, 0, 0x26, 0},
      {"handled close, three items", &kThreeItemMenu, 0, 0x07, 0},
      {"close and sound, ten items at the last", &kTenItemMenu, 9, 0x06, 16},
      {"handled close, ten items at the last", &kTenItemMenu, 9, 0x07, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetMenuOverrides();
    // Item ids start at 1 while the cursor starts at 0, so nine presses of Down reach item 10.
    const uint8_t itemId = static_cast<uint8_t>(c.downs + 1);
    SetMenuOverride(itemId, kMenuOverrideSelect, {.select = OverrideWithResult});
    gOverrideResult = c.result;
    OpenMenuDefault(c.definition);
    Frame(0);
    for (int i = 0; i < c.downs; ++i) Press(kKeyDown);
    Frame(kKeyA);
    EXPECT_EQ(FindMenu(), nullptr);
    // Read straight after the frame that saw A, because that frame's hand is what is being tested.
    // Another frame would run without the menu.
    const std::vector<QueuedSprite> hand = QueuedInLayer(kPointingHandLayer);
    const bool handled = c.result & kMenuActionHandled;
    EXPECT_EQ(hand.size(), handled ? 0u : 1u);
    if (!handled) {
      EXPECT_EQ(GetPointingHandY(), (c.definition->y + 1 + 2 * c.downs) * 8 - c.scroll);
    }
    EXPECT_EQ(gDisplayRegisterShadow.bgOffset[0].y, c.scroll);
    EXPECT_EQ(gDisplayRegisterShadow.bgOffset[1].y, c.scroll);
    Frame(0);
  }
}

// An item's words start at its column. The hand pointing at it, plain
// menu or framed, moving through every phase of its wobble or still, ends
// its 16-pixel box before them and stays on the screen, for a window asked
// for at the screen's left edge or a column in (it is moved in) as much as
// for one further in, and for one at the right edge.
TEST_F(MenuTest, TheHandEndsBeforeItsItemsWordsOnTheScreenAtEveryPhase) {
  // Column 23 plus a width of 7 is 30 columns, or 240 pixels, so the window ends exactly at the
  // screen's right edge.
  constexpr MenuDef kRightEdgeMenu = {23,      2,       7,       0,       0,       kThreeItems,
                                      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  for (const MenuDef* definition :
       {&kThreeItemMenu, &kCancelMenu, &kBareMenu, &kMixedMenu, &kRightEdgeMenu}) {
    SCOPED_TRACE(testing::Message() << "window at column " << int{definition->x} << ", frame style "
                                    << int{definition->frameStyle});
    OpenMenuDefault(definition);
    Frame(0);
    ASSERT_NE(FindMenu(), nullptr);
    const int wordsX = FindMenu()->items[0]->column * 8;
    EXPECT_GE(FindMenu()->x, kMenuFirstColumn);
    EXPECT_EQ(FindMenu()->items[0]->column, FindMenu()->x + 1);
    for (int phase = 0; phase < 32; ++phase) {
      Frame(0);
      const std::vector<QueuedSprite> hand = QueuedInLayer(kPointingHandLayer);
      ASSERT_EQ(hand.size(), 1u);
      // The hand is 16 pixels wide, so x + 15 is its last pixel and has to lie left of the first
      // pixel of the words.
      EXPECT_LT(hand[0].x + 15, wordsX) << "phase " << phase;
      EXPECT_GE(hand[0].x, 0) << "phase " << phase;
      EXPECT_LE(hand[0].x + 16, 240) << "phase " << phase;
    }
    // A frozen menu queues its hand in a different sprite layer, so the still hand is looked up
    // separately.
    FreezeMenu();
    Frame(0);
    const std::vector<QueuedSprite> still = QueuedInLayer(kStaticPointingHandLayer);
    ASSERT_EQ(still.size(), 1u);
    EXPECT_LT(still[0].x + 15, wordsX) << "still";
    EXPECT_GE(still[0].x, 0) << "still";
    CloseAllMenus();
    Frame(0);
  }
}

TEST_F(MenuTest, FrozenMenusShowAStillHandAndIgnoreKeys) {
  OpenMenuDefault(&kThreeItemMenu);
  Frame(0);
  FreezeMenu();
  Frame(kKeyDown);
  Frame(kKeyA);
  EXPECT_EQ(FindMenu()->current, 0);
  const std::vector<QueuedSprite> hand = QueuedInLayer(kStaticPointingHandLayer);
  ASSERT_EQ(hand.size(), 1u);
  // The window is at column 2 and its items start one column in, so the words begin at pixel 3 * 8
  // = 24 and the hand is placed back from there.
  EXPECT_EQ(hand[0].x, 3 * 8 - kPointingHandClearance - 12);
  UnfreezeMenu();
  Press(kKeyDown);
  // The cursor moves from 0 to 1, not to 2: the Down pressed while frozen was dropped, not kept
  // for later.
  EXPECT_EQ(FindMenu()->current, 1);
}

TEST_F(MenuTest, HelpModeFollowsTheCursorUntilBOrR) {
  OpenMenuDefault(&kCancelMenu);
  Frame(0);
  gLog.clear();
  Press(kKeyR);
  Press(kKeyDown);
  Frame(kKeyA);  // help mode has no selection
  Frame(0);
  // Entering help mode reports the current item at once. A move then switches items as usual and
  // reports the new one last. The A leaves no "select" entry.
  EXPECT_EQ(gLog, (std::vector<std::string>{"help:1", "out:1", "in:2", "help:2"}));
  Press(kKeyB);  // leaves help mode only
  EXPECT_NE(FindMenu(), nullptr);
  Press(kKeyDown);
  EXPECT_EQ(FindMenu()->current, 2);
  // While paused the menu does not follow Down. The B that ends the pause must be used up by it,
  // because this menu's onCancel would otherwise close the menu.
  PauseMenuUntilConfirm(FindMenu());
  Press(kKeyDown);
  EXPECT_EQ(FindMenu()->current, 2);
  Press(kKeyB);  // back to input; the B is not seen by the menu
  EXPECT_NE(FindMenu(), nullptr);
}

TEST_F(MenuTest, HiddenItemOverridesSurviveASaveAndLoad) {
  SetMenuOverride(70, kMenuOverrideAvailability, {.availability = MenuItemHidden});
  SetMenuOverride(71, kMenuOverrideAvailability, {.availability = MenuItemGreyed});
  SetMenuOverride(72, kMenuOverrideSelect, {.select = OverrideClose});
  // Item 70 already has an availability entry, which is reused. Item 73 therefore takes the fourth
  // entry, not the fifth.
  SetMenuOverride(70, kMenuOverrideAvailability, {.availability = MenuItemHidden});  // rewrites
  SetMenuOverride(73, kMenuOverrideAvailability, {.availability = MenuItemHidden});
  uint8_t field[16];
  SaveHiddenMenuItems(field);
  // The saved field follows the table entry by entry and holds the item id where an override hides
  // the item, otherwise 0. Entries 1 and 2, a greyed item and a select override, are therefore
  // saved as 0.
  EXPECT_EQ(field[0], 70);
  EXPECT_EQ(field[1] | field[2], 0);
  EXPECT_EQ(field[3], 73);
  // Empties the table, so that what is found afterwards can come only from the saved field.
  ResetMenuOverrides();
  LoadHiddenMenuItems(field);
  const MenuItemDef item70 = Item(70);
  const MenuItemDef item71 = Item(71);
  EXPECT_EQ(CallMenuAvailabilityOverride(&item70, 0), kMenuItemHidden);
  EXPECT_EQ(CallMenuAvailabilityOverride(&item71, 0), 0);
  // Loading skips the zero bytes and packs what remains: item 73 was in entry 3 and comes back in
  // entry 1.
  EXPECT_EQ(gMenuOverrides[1].itemId, 73);
}

TEST_F(MenuTest, TheOverrideTableKeepsItsEnd) {
  // Fills all entries but the last, which is kept for the end mark, with ids 0 to 14.
  for (int id = 0; id < kMenuOverrideCount - 1; ++id) {
    SetMenuOverride(id, kMenuOverrideAvailability, {.availability = MenuItemGreyed});
  }
  StderrCapture capture;
  SetMenuOverride(99, kMenuOverrideAvailability, {.availability = MenuItemGreyed});
  EXPECT_NE(capture.Take().find("all 15 entries are in use"), std::string::npos);
  EXPECT_EQ(gMenuOverrides[kMenuOverrideCount - 1].kind, kMenuOverrideEnd);
  // A full table refuses new items, but an entry with the same item and kind can still be changed,
  // because that needs no free place.
  SetMenuOverride(3, kMenuOverrideAvailability, {.availability = MenuItemHidden});  // a match still rewrites
  const MenuItemDef item3 = Item(3);
  EXPECT_EQ(CallMenuAvailabilityOverride(&item3, 0), kMenuItemHidden);
}

// Target selection over a ring of three candidates.
TargetCandidate gTargets[3];
// Closes without the Handled bit, which shows that a selection ends and plays its sound on these
// two bits alone.
MenuAction TargetSelect(Proc*, TargetCandidate* entry) {
  gLog.push_back("select:" + std::to_string(entry->unitId));
  return kMenuActionClose | kMenuActionSoundConfirm;
}
// Handled without Close uses up the A press: onSelect is not called and the selection goes on.
MenuAction TargetOverride(Proc*, TargetCandidate* entry) {
  gLog.push_back("override:" + std::to_string(entry->unitId));
  return kMenuActionHandled;
}
void TargetIn(Proc*, TargetCandidate* entry) { gLog.push_back("in:" + std::to_string(entry->unitId)); }
void TargetOut(Proc*, TargetCandidate* entry) { gLog.push_back("out:" + std::to_string(entry->unitId)); }
void TargetEnd(Proc*) { gLog.push_back("end"); }
constexpr TargetSelectionTemplate kTargetTemplate = {nullptr,   nullptr,      nullptr, TargetIn,
                                                     TargetOut, TargetSelect, nullptr, nullptr};
constexpr ProcCommand kTargetScript[] = {ProcCmdSetRoutine(TargetSelectionLoop), ProcCmdEnd()};

TEST_F(MenuTest, TargetSelectionWalksItsRingAndAnswersLikeAMenu) {
  // The links are left open at both ends: entry 0 has no previous and entry 2 no next. Left at the
  // start and Down at the end therefore have nowhere to go and add nothing to the log.
  for (int i = 0; i < 3; ++i) {
    gTargets[i] = {static_cast<int8_t>(i),
                   2,
                   static_cast<uint8_t>(10 + i),
                   0,
                   i > 0 ? &gTargets[i - 1] : nullptr,
                   i < 2 ? &gTargets[i + 1] : nullptr};
  }
  TargetSelectionTemplate withEnd = kTargetTemplate;
  withEnd.onEnd = TargetEnd;
  Proc* proc = ProcSpawn(kTargetScript, 3);
  *ProcUserArea<TargetSelectionState>(proc) = {&withEnd, &gTargets[0], kTargetFlagPausedLogic,
                                               TargetOverride};
  // The state is filled in by hand with the flag that says logic was paused for it, so the pause
  // is made by hand too. Ending the selection must undo it, which the final logicLock check
  // confirms.
  PauseLogicProcs();
  Press(kKeyLeft);  // no previous entry
  Press(kKeyRight);
  Press(kKeyDown);
  Press(kKeyDown);  // no next entry
  EXPECT_EQ(sounds.Take(), (std::vector<int>{103}));
  Frame(kKeyA);
  // With the override gone, the next A reaches the template's onSelect. The empty frame that
  // follows makes that A a fresh press.
  ProcUserArea<TargetSelectionState>(proc)->selectOverride = nullptr;
  Frame(0);
  Frame(kKeyA | kKeyB);
  // A is taken over B here as well. Unlike a menu, a selection that ends does not switch its entry
  // out: "select:12" is followed directly by "end".
  EXPECT_EQ(gLog, (std::vector<std::string>{"out:10", "in:11", "out:11", "in:12", "override:12", "select:12",
                                            "end"}));
  EXPECT_EQ(sounds.Take(), (std::vector<int>{106}));
  EXPECT_FALSE(ProcIsLive(proc));
  EXPECT_EQ(logicLock, 0);
}

// What the interface reaches of the game, as a test plays it: a halted
// camera glide, a camera that scrolls to column 1, and a log of the rest.
constexpr ProcCommand kGlideScript[] = {ProcCmdHalt(), ProcCmdEnd()};
void LogMapCursor(int x, int y, int style) {
  gLog.push_back("cursor:" + std::to_string(x) + "," + std::to_string(y) + "/" + std::to_string(style));
}
// True means the camera is still moving, and the target cursor is not drawn in that frame.
// Returning it for column 1 alone lets a test choose by moving the selection.
bool ScrollToColumnOne(Proc*, int x, int y) {
  gLog.push_back("scroll:" + std::to_string(x) + "," + std::to_string(y));
  return x == 1;
}
void LogEndFace(int slot) { gLog.push_back("face:" + std::to_string(slot)); }
MenuAction EndFaceAndClose(Proc*, TargetCandidate*) { return kMenuActionClose | kMenuActionEndFace; }
// Asks for the face to end without closing the menu or marking the key as handled, so that bit is
// tested by itself.
MenuAction EndFaceOnly(MenuProc*, MenuItemProc*) { return kMenuActionEndFace; }

TEST_F(MenuTest, AMenuOpensOnceTheGamesCameraGlideHasEnded) {
  gInterfaceHooks.cameraGlideScript = kGlideScript;
  // The halted script keeps this proc alive until it is terminated, so the test decides when the
  // glide is over.
  Proc* glide = ProcSpawn(kGlideScript, 3);
  OpenMenuDefault(&kThreeItemMenu);
  Frame(0);
  Frame(0);
  EXPECT_EQ(gLog, std::vector<std::string>{}) << "the menu waits for the glide";
  ProcTerminate(glide);
  Frame(0);
  EXPECT_EQ(gLog, (std::vector<std::string>{"init", "in:1"}));
}

TEST_F(MenuTest, MenusAndTargetsEndTheGamesFaceWhenAsked) {
  gInterfaceHooks.endFaceSlot = LogEndFace;
  constexpr static MenuItemDef kFaceItems[] = {Item(1, MenuItemAlwaysUsable, EndFaceOnly), kEndOfItems};
  constexpr static MenuDef kFaceMenu = {2,       4,       8,       0,       0,       kFaceItems,
                                        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  OpenMenuDefault(&kFaceMenu);
  Frame(0);
  // Removes the "in:1" logged by the opening frame, leaving just what the A press causes.
  gLog.clear();
  Frame(kKeyA);
  EXPECT_EQ(gLog, std::vector<std::string>{"face:0"});
}

TEST_F(MenuTest, TheTargetCursorIsTheGamesAndWaitsForTheCameraScroll) {
  gInterfaceHooks = {LogMapCursor, nullptr, ScrollToColumnOne, nullptr, LogEndFace};
  for (int i = 0; i < 2; ++i) {
    gTargets[i] = {static_cast<int8_t>(i),         3,
                   static_cast<uint8_t>(10 + i),   0,
                   i > 0 ? &gTargets[0] : nullptr, i < 1 ? &gTargets[1] : nullptr};
  }
  TargetSelectionTemplate faces = {};
  faces.onSelect = EndFaceAndClose;
  Proc* proc = ProcSpawn(kTargetScript, 3);
  *ProcUserArea<TargetSelectionState>(proc) = {&faces, &gTargets[0], 0, nullptr};
  Frame(0);
  // The scroll hook receives map columns and rows, the cursor hook pixels: row 3 becomes 3 * 16 =
  // 48. The scroll is asked first, since its answer decides whether the cursor is drawn.
  EXPECT_EQ(gLog, (std::vector<std::string>{"scroll:0,3", "cursor:0,48/2"}));
  gLog.clear();
  Frame(kKeyRight);
  EXPECT_EQ(gLog, std::vector<std::string>{"scroll:1,3"}) << "no cursor while the camera scrolls";
  gLog.clear();
  // Freezing also skips the scroll request. The cursor is therefore drawn at column 1, pixel 16,
  // although the hook would still report a moving camera there.
  ProcUserArea<TargetSelectionState>(proc)->flags = kTargetFlagFrozen;
  Frame(0);
  EXPECT_EQ(gLog, std::vector<std::string>{"cursor:16,48/4"}) << "a frozen selection shows a still cursor";
  gLog.clear();
  ProcUserArea<TargetSelectionState>(proc)->flags = 0;
  Frame(kKeyA);
  EXPECT_EQ(gLog, std::vector<std::string>{"face:0"}) << "an ended selection neither scrolls nor draws";
  EXPECT_FALSE(ProcIsLive(proc));
}

}  // namespace
