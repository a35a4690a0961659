// The party item list screen driven by keys: the cursor's clamp, the tab
// slides (wrapping 0 <-> 8, the help box suspended on an empty tab, the keys
// read again once a slide ends), the slot choice, the exchange with a convoy
// entry (built again, or the former item left on the row), the trade with an
// owner at its slot, and the tab kept by the main menu and the world map's
// base menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "engine/display/icons.h"
#include "engine/display/palette.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/ui/decorations.h"
#include "engine/ui/help_box.h"
#include "engine/ui/window.h"
#include "flow/world_map_base_menu.h"
#include "port/core/memory_map.h"
#include "port/video/ppu.h"
#include "rules/convoy.h"
#include "rules/mapview/map_camera.h"
#include "rules/unit_inventory.h"
#include "screens/help_fillers.h"
#include "screens/kit/item_tab_list.h"
#include "screens/menu_scroll_bar.h"
#include "screens/party_item_list.h"
#include "screens/prep_main_menu.h"
#include "screens/prep_trade.h"
#include "tests/events/face_fixture.h"
#include "tests/harness/picture_sources.h"
#include "tests/harness/picture_text.h"
#include "tests/harness/prep_item_screens_rom.h"
#include "tests/harness/prep_screens_fixture.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/ui/face_places.h"
#include "tests/harness/ui/item_tab_arrows.h"

namespace {

constexpr int kPartyListScreenLance = 4;      // weapon type 1
constexpr int kPartyListScreenSwordKind = 3;  // the fixture's weapon, type 0

void PartyListScreenIdle(Proc*) {}
constexpr ProcCommand kPartyListScreenParentScript[] = {ProcCmdSetRoutine(PartyListScreenIdle), ProcCmdEnd()};

uint16_t PartyListScreenSword(int uses) {
  return static_cast<uint16_t>(kPartyListScreenSwordKind | uses << 8);
}

class PartyItemListScreenTest : public PrepScreensTest {
 protected:
  void SetUp() override {
    PrepScreensTest::SetUp();
    rom_.PutItem(kPartyListScreenLance, Item(kPartyListScreenLance, kItemWeapon, 1, 40, 10));
    // The interface's sprite colours, which the hand and R's help box's
    // label take.
    for (int i = 1; i < 32; ++i)
      rom_.Builder().Put16(kMapUiPalettesAddress + 2u * i, static_cast<uint16_t>(0x1100 + i));
    PrepChapter(8);
    unit_ = PrepUnit(1);
    PrepUnit(2);
    ClearConvoy();
  }

  static bool Ready(Proc* proc) {
    return proc && ProcIsLive(proc) && proc->holdCount == 0 && proc->routine != nullptr &&
           proc->routine != ProcSleepRoutine && !IsBrightnessFadeInRunning() && !IsBrightnessFadeOutRunning();
  }
  void Open(Proc* parent = nullptr) {
    parent_ = parent ? parent : ProcSpawn(kPartyListScreenParentScript, 3);
    list_ = StartPartyItemList(unit_, parent_);
    ASSERT_NE(list_, nullptr);
    ASSERT_GE(driver_.RunUntil([this] { return Ready(list_); }, 120), 0);
    driver_.Frame();
    driver_.Start();
    driver_.Clear();
  }
  void Press(uint16_t keys) { Tap(keys, 3); }
  void RunUntilSettled() {
    driver_.RunUntil([this] { return Ready(list_); }, 60);
  }
  PartyItemListProc* State() const { return ProcUserArea<PartyItemListProc>(list_); }

  MapUnit* unit_ = nullptr;
  Proc* parent_ = nullptr;
  Proc* list_ = nullptr;
};

// The convoy's swords carry 40 distinct icons, more than the 32 icon slots:
// the sword tab scrolled to its end and back, every row shown and every
// item of the unit's panel has its icon loaded and its tiles named on its
// map.
TEST_F(PartyItemListScreenTest, EveryIconShowsWhileATabOfMoreIconsThanSlotsScrolls) {
  constexpr int kFirst = 60, kKinds = 40;
  for (int kind = kFirst; kind < kFirst + kKinds; ++kind) {
    ItemSheet sheet = Item(kind, kItemWeapon, 0, 40, 10);
    sheet.iconId = static_cast<uint8_t>(kind);
    rom_.PutItem(kind, sheet);
  }
  rom_.Install();
  for (int kind = kFirst; kind < kFirst + kKinds; ++kind) AddToConvoy(static_cast<uint16_t>(kind | 10 << 8));
  const auto named = [](int icon, int bg) {
    const int slot = gIconCache.slotOfIcon[icon];
    const uint16_t entry = static_cast<uint16_t>(4 << 12 | IconSlotTile(slot));
    return slot != 0 && std::find(BgMapBuffer(bg), BgMapBuffer(bg) + kBgMapEntries, entry) !=
                            BgMapBuffer(bg) + kBgMapEntries;
  };
  Open();
  ASSERT_EQ(State()->tab, 0);
  const int count = gPartyItemList.tabCount;
  ASSERT_GE(count, kKinds);
  const auto expectIcons = [&](const std::string& where) {
    const int first = State()->scroll[0] / 16;
    for (int row = first; row < first + 7 && row < count; ++row)
      EXPECT_TRUE(named(ItemIconId(gPartyItemList.entries[row].item), 2)) << where << ", row " << row;
    for (const uint16_t item : unit_->items)
      if (item) {
        EXPECT_TRUE(named(ItemIconId(item), 0)) << where << ", held " << item;
      }
  };
  for (const uint16_t key : {kKeyDown, kKeyUp}) {
    for (int i = 0; i < count - 1; ++i) {
      Press(key);
      driver_.RunUntil([&] { return State()->scroll[0] % 16 == 0; }, 30);
      expectIcons(std::string(key == kKeyDown ? "down" : "up") + ", step " + std::to_string(i));
    }
  }
  EXPECT_EQ(State()->scroll[0], 0);
}

// The screen before it faded the picture to black through its palettes:
// the list loads the hand's colours again.
TEST_F(PartyItemListScreenTest, AfterAFadeToBlackTheHandHasItsColours) {
  for (int i = 1; i < 32; ++i)
    rom_.Builder().Put16(kMapUiPalettesAddress + 2u * i, static_cast<uint16_t>(0x1100 + i));
  PrepChapter(8);
  unit_ = PrepUnit(1);
  PrepUnit(2);
  std::fill(std::begin(gPaletteBuffer), std::end(gPaletteBuffer), 0);
  Open();
  const uint16_t* ui = ConsoleAddress<const uint16_t>(kMapUiPalettesAddress);
  for (int i = 1; i < kColorsPerPalette; ++i)
    EXPECT_EQ(gPaletteBuffer[16 * kColorsPerPalette + i], ui[i]) << "the hand's colour " << i;
}

TEST_F(PartyItemListScreenTest, PlacingTheCursorClampsItIntoTheTabAndTheView) {
  struct Case {
    const char* name;
    int entries;  // of tab 0, the convoy's swords and unit 2's
    int cursor;
    int scroll;
    int cursorAfter;
    int scrollAfter;
  };
  const Case cases[] = {
      {"an empty tab", 0, 3, 32, 0, 0},
      {"past the end", 4, 7, 0, 3, 0},
      {"the top row steps down", 10, 4, 64, 5, 48},
      {"the bottom row steps up", 10, 6, 0, 5, 0},
      {"no empty rows below the last", 10, 9, 64, 9, 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrepChapter(8);
    unit_ = PrepUnit(1);
    MapUnit* other = PrepUnit(2);
    ClearConvoy();
    other->items[0] = 0;
    for (int i = 0; i < c.entries; ++i) AddToConvoy(PartyListScreenSword(i + 1));
    Open();
    State()->cursor[0] = static_cast<int16_t>(c.cursor);
    State()->scroll[0] = static_cast<int16_t>(c.scroll);
    PlacePartyItemListCursor(list_);
    EXPECT_EQ(State()->cursor[0], c.cursorAfter);
    EXPECT_EQ(State()->scroll[0], c.scrollAfter);
  }
}

TEST_F(PartyItemListScreenTest, TheSlotChoiceStartsOnTheFirstEmptySlotAndStopsAtTheHighest) {
  struct Case {
    int items;
    int startSlot;
    int highest;
  };
  const Case cases[] = {{0, 0, 0}, {3, 3, 3}, {5, 4, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    PrepChapter(8);
    unit_ = PrepUnit(1);
    PrepUnit(2)->items[0] = 0;
    for (int slot = 0; slot < kUnitItemSlots; ++slot)
      unit_->items[slot] = slot < c.items ? static_cast<uint16_t>(kPartyListScreenLance | 10 << 8) : 0;
    ClearConvoy();
    AddToConvoy(PartyListScreenSword(7));
    Open();
    Press(kKeyA);
    EXPECT_EQ(State()->slot, c.startSlot);
    EXPECT_EQ(PartyItemSlotLimit(c.items, false), c.highest);
    Press(kKeyUp);
    EXPECT_EQ(State()->slot, c.items == 0       ? 0
                             : c.startSlot == 0 ? c.highest
                                                : c.startSlot - 1)
        << "a unit without items cannot move the cursor";
    Press(kKeyB);
  }
}

TEST_F(PartyItemListScreenTest, AnExchangeBuildsTheListAgainOnlyForAnEmptySlot) {
  struct Case {
    const char* name;
    bool filled;   // the chosen slot holds a lance
    int rowAfter;  // the item on the cursor's row
    int tabCount;
  };
  const Case cases[] = {
      {"an empty slot: built again", false, PartyListScreenSword(2), 1},
      {"a filled slot: the lance stays on the row", true, kPartyListScreenLance | 10 << 8, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrepChapter(8);
    unit_ = PrepUnit(1);
    unit_->items[0] = c.filled ? static_cast<uint16_t>(kPartyListScreenLance | 10 << 8) : 0;
    PrepUnit(2)->items[0] = 0;
    ClearConvoy();
    AddToConvoy(PartyListScreenSword(2));
    AddToConvoy(PartyListScreenSword(1));
    Open();
    ASSERT_EQ(gPartyItemList.entries[0].item, PartyListScreenSword(1)) << "sorted by uses";
    Press(kKeyA);
    if (c.filled) Press(kKeyUp);  // from the empty slot 1 to the lance
    Sounds();
    Press(kKeyA);
    EXPECT_EQ(unit_->items[0], PartyListScreenSword(1));
    EXPECT_EQ(gPartyItemList.entries[0].item, c.rowAfter);
    EXPECT_EQ(gPartyItemList.tabCount, c.tabCount);
    std::vector<int> convoy(GetConvoyItems(), GetConvoyItems() + CountConvoyItems());
    if (c.filled) {
      EXPECT_EQ(convoy, (std::vector<int>{kPartyListScreenLance | 10 << 8, PartyListScreenSword(2)}))
          << "the tab's entries first, in list order";
    } else {
      EXPECT_EQ(convoy, (std::vector<int>{PartyListScreenSword(2)}));
    }
    EXPECT_EQ(Sounds(), std::vector<int>{106});
  }
}

TEST_F(PartyItemListScreenTest, AnOwnersItemOpensTheTradeOnItsSlot) {
  MapUnit* owner = UnitBySlot(2);
  owner->items[0] = static_cast<uint16_t>(kPartyListScreenLance | 10 << 8);
  owner->items[1] = PartyListScreenSword(3);
  Open();
  Press(kKeyA);
  Proc* trade = nullptr;
  ASSERT_GE(
      driver_.RunUntil([&trade] { return (trade = ProcFindByScript(kPrepTradeScript)) != nullptr; }, 60), 0);
  const PrepTradeProc* t = ProcUserArea<PrepTradeProc>(trade);
  EXPECT_EQ(t->units[0], unit_);
  EXPECT_EQ(t->units[1], owner);
  EXPECT_EQ(t->startSlot, 1);
}

TEST_F(PartyItemListScreenTest, TheTabIsKeptByTheMainMenuAndByTheBaseMenu) {
  for (const bool worldMap : {false, true}) {
    SCOPED_TRACE(worldMap);
    PrepChapter(8);
    unit_ = PrepUnit(1);
    PrepUnit(2);
    Proc* keeper = nullptr;
    if (worldMap) {
      GetWorldMapState().flags |= kWorldMapActive;
      Proc* idle = ProcSpawn(kPartyListScreenParentScript, 3);
      keeper = StartGmapBaseMenu(kGmapBaseItems, idle);
      ASSERT_NE(keeper, nullptr);
      GmapBaseMenuOf(keeper)->itemListTab = 5;
    } else {
      keeper = StartAtMenu();
      ASSERT_NE(keeper, nullptr);
      SetPrepMenuItemListTab(5);
    }
    Open();
    EXPECT_EQ(State()->tab, 5);
    State()->tab = 6;  // as a slide to the next tab leaves it
    Press(kKeyB);
    driver_.RunUntil([this] { return !ProcIsLive(list_); }, 60);
    EXPECT_FALSE(ProcIsLive(list_));
    EXPECT_EQ(worldMap ? GmapBaseMenuOf(keeper)->itemListTab : GetPrepMenuItemListTab(), 6);
  }
}

}  // namespace

namespace {

TEST_F(PartyItemListScreenTest, ASlideEndsOnTheNextTabAndTheListTakesKeysAgain) {
  struct Step {
    uint16_t key;
    int tab;
    int help;
  };
  // Tab 0 holds twelve convoy swords and unit 2's weapon; tabs 1 and 8 are
  // empty. Down scrolls tab 0 by a row from its ninth entry on.
  const Step steps[] = {
      {kKeyR, 0, kItemHelpOpen},       {kKeyLeft, 8, kItemHelpSuspended},
      {kKeyRight, 0, kItemHelpOpen},   {kKeyB, 0, kItemHelpClosed},
      {kKeyRight, 1, kItemHelpClosed}, {kKeyLeft, 0, kItemHelpClosed},
      {kKeyLeft, 8, kItemHelpClosed},  {kKeyRight, 0, kItemHelpClosed},
      {kKeyDown, 0, kItemHelpClosed},  {kKeyDown, 0, kItemHelpClosed},
      {kKeyDown, 0, kItemHelpClosed},  {kKeyDown, 0, kItemHelpClosed},
      {kKeyDown, 0, kItemHelpClosed},  {kKeyDown, 0, kItemHelpClosed},
      {kKeyDown, 0, kItemHelpClosed},  {kKeyDown, 0, kItemHelpClosed},
      {kKeyLeft, 8, kItemHelpClosed},  {kKeyRight, 0, kItemHelpClosed},
      {kKeyDown, 0, kItemHelpClosed},  {kKeyLeft | kKeyUp, 8, kItemHelpClosed},
  };
  for (const bool worldMap : {false, true}) {
    SCOPED_TRACE(worldMap);
    PrepChapter(8);
    unit_ = PrepUnit(1);
    PrepUnit(2);
    ClearConvoy();
    for (int uses = 1; uses <= 12; ++uses) AddToConvoy(PartyListScreenSword(uses));
    Proc* parent = nullptr;
    if (worldMap) {
      GetWorldMapState().flags |= kWorldMapActive;
      parent = StartGmapBaseMenu(kGmapBaseItems, ProcSpawn(kPartyListScreenParentScript, 3));
    }
    gHelpBoxHooks = {HelpItemFromItemValue, HelpBoxItemKind, DrawHelpBoxHeaders, DrawHelpBoxValues, nullptr};
    Open(parent);
    ASSERT_EQ(State()->tab, 0);
    int at = 0;
    for (const Step& step : steps) {
      SCOPED_TRACE(at++);
      Press(step.key);
      ASSERT_GE(driver_.RunUntil(
                    [this] {
                      return State()->slideFrame == 0 && State()->scroll[State()->tab] % 16 == 0 &&
                             Ready(list_);
                    },
                    30),
                0);
      driver_.Frame();
      EXPECT_EQ(State()->slideFrame, 0) << "the slide ran to its end";
      EXPECT_EQ(State()->tab, step.tab);
      EXPECT_EQ(State()->help, step.help);
    }
    EXPECT_EQ(State()->cursor[0], 9);
    EXPECT_EQ(State()->scroll[0], 64);
    gHelpBoxHooks = {};
  }
}

// While the rows glide by a row, down at the view's last row or up at its
// first, slowly or with L held, the hand stays where it points: the row
// that comes under it is the new entry. Twelve convoy swords and unit 2's
// weapon on tab 0.
TEST_F(PartyItemListScreenTest, TheHandStaysStillWhileTheRowsGlide) {
  for (int uses = 1; uses <= 12; ++uses) AddToConvoy(PartyListScreenSword(uses));
  Open();
  struct Glide {
    const char* name;
    uint16_t key;
    uint16_t held;
    int presses;  // the last one glides
  };
  const Glide glides[] = {
      {"down", kKeyDown, 0, 6},
      {"down with L held", kKeyDown, kKeyL, 1},
      {"up", kKeyUp, 0, 5},
      {"up with L held", kKeyUp, kKeyL, 1},
  };
  for (const Glide& g : glides) {
    SCOPED_TRACE(g.name);
    for (int n = 1; n < g.presses; ++n) Press(g.key);
    RunUntilSettled();
    for (int n = 0; n < 4; ++n) driver_.Frame(g.held);
    const int scroll = State()->scroll[0];
    const int handY = GetPointingHandY();
    driver_.Frame(g.key | g.held);
    ASSERT_NE(State()->scroll[0], scroll) << "the rows glide";
    int frames = 0;
    for (; State()->scroll[0] % 16 != 0 && frames < 8; ++frames) {
      EXPECT_EQ(GetPointingHandY(), handY) << "frame " << frames;
      driver_.Frame(g.held);
    }
    for (int n = 0; n < 4; ++n) {
      EXPECT_EQ(GetPointingHandY(), handY) << "at rest";
      driver_.Frame(g.held);
    }
  }
}

}  // namespace

namespace {

// The owner line drawn a couple of frames after a slide names the list's own
// entry, whatever the list's parent holds in its record.
TEST_F(PartyItemListScreenTest, TheOwnerLineAfterASlideNamesTheListsEntry) {
  rom_.SetText(1402, "Convoy");
  rom_.SetText(1304, "None");
  PrepChapter(8);
  unit_ = PrepUnit(1);
  PrepUnit(2);
  ClearConvoy();
  AddToConvoy(PartyListScreenSword(1));  // tab 0's first entry
  Open();
  auto ownerLine = [] {
    std::vector<uint8_t> pixels;
    const uint16_t* map = BgMapBuffer(0) + 3 * 32 + 1;  // the owner line's place
    for (int column = 0; column < 6; ++column) {
      const uint8_t* tile =
          ConsoleAddress<const uint8_t>(kVramBase + BgTileBaseOffset(0) + 32 * (map[column] & 0x3FF));
      pixels.insert(pixels.end(), tile, tile + 32);
    }
    return pixels;
  };
  const std::vector<uint8_t> convoy = ownerLine();
  std::memset(parent_->userArea, 0x7F, sizeof parent_->userArea);
  for (uint16_t key : {kKeyRight, kKeyLeft}) {
    Press(key);
    ASSERT_GE(driver_.RunUntil([this] { return State()->slideFrame == 0 && Ready(list_); }, 30), 0);
    for (int frame = 0; frame < 3; ++frame) driver_.Frame();
    EXPECT_EQ(ownerLine() == convoy, State()->tab == 0) << "tab " << int(State()->tab);
  }
}

}  // namespace

namespace {

// The tab marker sits over the current tab and moves with a slide; the
// arrows and the hint icon go when the list leaves.
TEST_F(PartyItemListScreenTest, TheTabMarkerFollowsTheTab) {
  Open();
  auto markerX = [] {
    const uint16_t* oam = ConsoleAddress<const uint16_t>(kOamBase);
    for (size_t entry = 0; entry < kOamSize / 8; ++entry) {
      const uint16_t* sprite = oam + 4 * entry;
      if ((sprite[0] & 0x0300) == 0x0200) continue;  // hidden
      if ((sprite[0] & 0xFF) == 24 && sprite[2] == (4 << 12 | 0x280)) return sprite[1] & 0x1FF;
    }
    return -1;
  };
  struct Step {
    uint16_t key;
    int x;
  };
  const Step steps[] = {{0, 124}, {kKeyRight, 136}, {kKeyLeft, 124}, {kKeyLeft, 124 + 12 * 8}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.x);
    if (step.key) Press(step.key);
    ASSERT_GE(driver_.RunUntil([this] { return State()->slideFrame == 0 && Ready(list_); }, 30), 0);
    driver_.Frame();
    EXPECT_EQ(markerX(), step.x);
  }
  Press(kKeyB);
  ASSERT_GE(driver_.RunUntil([this] { return !ProcIsLive(list_); }, 60), 0);
  driver_.Frame();
  EXPECT_EQ(markerX(), -1);
}

}  // namespace

namespace {

// Right slides the old list out to the left and brings the next tab's in
// from the right; Left the mirror image. The background's horizontal offset
// moves its picture the other way: a list that leaves to the left has a
// growing positive offset.
TEST_F(PartyItemListScreenTest, RightSlidesTheOldListOutToTheLeft) {
  AddToConvoy(PartyListScreenSword(1));
  Open();
  const int towardsNext[] = {42, 72, 90, -96, -54, -24, -6, 0};
  struct Case {
    uint16_t key;
    int sign;  // of the offsets above
  };
  for (const Case& c : {Case{kKeyRight, 1}, Case{kKeyLeft, -1}}) {
    SCOPED_TRACE(c.key == kKeyRight ? "Right" : "Left");
    driver_.Frame(c.key);
    for (int frame = 1; frame <= kItemTabSlideFrames; ++frame) {
      EXPECT_EQ(gDisplayRegisterShadow.bgOffset[2].x, (c.sign * towardsNext[frame - 1]) & 0x1FF) << frame;
      driver_.Frame();
    }
    ASSERT_GE(driver_.RunUntil([this] { return State()->slideFrame == 0 && Ready(list_); }, 30), 0);
  }
}

// While the rows slide, they show only inside the list's window (x 128-223,
// y 40-151): none passes over the face or the unit's items at the left.
class PartyItemListReadScreenTest : public PartyItemListScreenTest {
 protected:
  PartyItemListReadScreenTest() { readScreens_ = true; }
};

TEST_F(PartyItemListReadScreenTest, TheSlidingRowsShowOnlyInsideTheListsWindow) {
  for (int uses = 1; uses <= 9; ++uses) AddToConvoy(PartyListScreenSword(uses));
  unit_->items[0] = PartyListScreenSword(3);
  Open();
  for (const uint16_t key : {kKeyRight, kKeyLeft}) {
    SCOPED_TRACE(key == kKeyRight ? "Right" : "Left");
    driver_.Frame(key);
    int shown = 0;
    for (int frame = 1; frame <= kItemTabSlideFrames; ++frame) {
      PictureSources sources;
      ComposePictureSources(&sources);
      int inside = 0;
      int outside = 0;
      for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 240; ++x) {
          if (sources.top[static_cast<size_t>(240 * y + x)] != 2) continue;
          (x >= 128 && x < 224 && y >= 40 && y < 152 ? inside : outside) += 1;
        }
      EXPECT_EQ(outside, 0) << "frame " << frame;
      shown += inside;
      driver_.Frame();
    }
    EXPECT_GT(shown, 0) << "the rows show";
    ASSERT_GE(driver_.RunUntil([this] { return State()->slideFrame == 0 && Ready(list_); }, 30), 0);
  }
}

// The unit's name centred in its 48 pixels above the panel: one as wide
// reads whole; the widest joiner's (56 pixels) starts at its room's start
// and reads its first letters, its last whole letter within the room. The
// name and the owner line above it (a unit's name as wide as its line)
// stand a tile in from the screen's left edge.
TEST_F(PartyItemListReadScreenTest, ANameWiderThanItsRoomReadsItsFirstLetters) {
  for (const int id : {1, 2}) {
    CharacterSheet character = Character(id, 1);
    character.nameTextId = 0x700;
    rom_.PutCharacter(id, character);
  }
  for (const int pixels : {48, 56}) {
    SCOPED_TRACE(pixels);
    const std::string name = ReadableWidened("Mawbeln", pixels);
    rom_.SetText(0x700, name);
    rom_.Install();
    ProcSystemInit();
    InitDefaultFont();
    unit_ = PrepUnit(1);
    // The item under the hand is the second unit's, named as the first.
    PrepUnit(2)->items[0] = PartyListScreenSword(3);
    Open();
    std::string row;
    for (const ReadTextLine& line : ReadBgText(0))
      if (line.row == 6) row = line.text;
    EXPECT_EQ(row.substr(0, row.find("  ")), ReadableTextWithin(name, 48));
    EXPECT_EQ(BgInkColumns(0, 3, 0, 8), std::vector<int>{}) << "the owner from the screen's edge";
    EXPECT_NE(BgInkColumns(0, 3, 8, 16), std::vector<int>{}) << "the owner's first letter";
    EXPECT_EQ(BgInkColumns(0, 6, 0, 8), std::vector<int>{}) << "the name from the screen's edge";
    EXPECT_NE(BgInkColumns(0, 6, 8, 16), std::vector<int>{}) << "the name's first letter";
  }
}

// The list's seven rows fill its window down to y 151, the seventh as much
// a row as the others: freshly opened and after a slide away and back, it
// shows its entry, and nothing of the text layer (the owner line) stands
// among the rows.
TEST_F(PartyItemListReadScreenTest, TheSeventhRowShowsClearOfTheOwnerLine) {
  rom_.SetText(1402, "Convoy");
  PrepChapter(8);
  unit_ = PrepUnit(1);
  PrepUnit(2)->items[0] = 0;
  ClearConvoy();
  for (int uses = 1; uses <= 9; ++uses) AddToConvoy(PartyListScreenSword(uses));
  Open();
  const uint16_t paths[][2] = {{0, 0}, {kKeyRight, kKeyLeft}, {kKeyLeft, kKeyRight}};
  for (const auto& path : paths) {
    SCOPED_TRACE(path[0] == 0 ? "opened" : path[0] == kKeyRight ? "Right, Left" : "Left, Right");
    for (uint16_t key : path) {
      if (!key) continue;
      Press(key);
      ASSERT_GE(driver_.RunUntil([this] { return State()->slideFrame == 0 && Ready(list_); }, 30), 0);
    }
    for (int frame = 0; frame < 3; ++frame) driver_.Frame();
    PictureSources sources;
    ComposePictureSources(&sources);
    int seventh = 0;
    int text = 0;
    for (int y = 40; y < 152; ++y)
      for (int x = 128; x < 224; ++x) {
        const size_t at = static_cast<size_t>(240 * y + x);
        if (y >= 136 && sources.layerGranule[2][at] >= 0) ++seventh;
        if (sources.layerGranule[0][at] >= 0) ++text;
      }
    EXPECT_GT(seventh, 0) << "the seventh row shows";
    EXPECT_EQ(text, 0) << "pixels of the text layer among the rows";
  }
}

}  // namespace

namespace {

// The list's frame and the supply panel's strip show in the picture: the
// frame's outline on background 1 over the window tiles, the strip on
// background 0 in the panel's own colours.
TEST_F(PartyItemListScreenTest, TheListsFrameAndTheSupplyStripShow) {
  prep_item_screens_rom::PutPrepItemScreenPictures(rom_.Builder());
  prep_item_screens_rom::PutWindowColourRamps(rom_.Builder());
  PrepChapter(8);
  unit_ = PrepUnit(1);
  PrepUnit(2);
  Open();
  driver_.Frame();
  const std::vector<uint32_t> picture = RenderShownPicture();
  const auto at = [&picture](int x, int y) { return picture[static_cast<size_t>(240 * y + x)]; };
  const uint16_t* windowColors = ConsoleAddress<const uint16_t>(kWindowColorPalettes[0]);
  EXPECT_EQ(at(121, 100), BgrToAbgr(windowColors[prep_item_screens_rom::kEdgeColor])) << "the frame's left";
  EXPECT_EQ(at(218, 28), BgrToAbgr(gPaletteBuffer[3 * 16 + 1])) << "the strip's thirteenth tile";
  EXPECT_NE(gPaletteBuffer[3 * 16 + 1], 0);
}

}  // namespace

namespace {

struct PartyListOamSprite {
  int y;
  int height;
  int tile;
  int palette;
};

// The sprites shown from tiles [first, first + count).
std::vector<PartyListOamSprite> ShownSpritesOfTiles(int first, int count) {
  static constexpr int kHeights[3][4] = {{8, 16, 32, 64}, {8, 8, 16, 32}, {16, 32, 32, 64}};
  std::vector<PartyListOamSprite> shown;
  const uint16_t* oam = ConsoleAddress<const uint16_t>(kOamBase);
  for (int n = 0; n < 128; ++n) {
    const uint16_t a0 = oam[4 * n];
    const uint16_t a1 = oam[4 * n + 1];
    const uint16_t a2 = oam[4 * n + 2];
    if ((a0 & 0x300) == 0x200) continue;  // hidden
    const int tile = a2 & 0x3FF;
    if (tile < first || tile >= first + count) continue;
    const int shape = a0 >> 14;
    if (shape > 2) continue;
    int y = a0 & 0xFF;
    if (y >= 160) y -= 256;
    shown.push_back({y, kHeights[shape][a1 >> 14], tile, a2 >> 12});
  }
  return shown;
}

// With more entries than rows the scroll bar shows beside the 7 rows, 12
// tiles high as the convoy's, every piece within the picture, in colours of
// its own: the help hint's bank keeps the hint's.
TEST_F(PartyItemListScreenTest, TheScrollBarEndsAboveTheFrameInItsOwnColours) {
  std::vector<uint8_t> barTiles(16 * 32);
  for (size_t i = 0; i < barTiles.size(); ++i) barTiles[i] = static_cast<uint8_t>(0x11 * (1 + i / 32 % 15));
  PutCompressed(rom_.Builder(), kMenuScrollBarTiles, barTiles);
  for (int i = 1; i < 16; ++i) {
    rom_.Builder().Put16(kMenuScrollBarPalette + 2u * i, static_cast<uint16_t>(Rgb(i, 31, 0)));
    rom_.Builder().Put16(kInterfaceSpritePalette + 2u * i, static_cast<uint16_t>(Rgb(0, i, 31)));
  }
  PrepChapter(8);
  unit_ = PrepUnit(1);
  PrepUnit(2)->items[0] = 0;
  ClearConvoy();
  for (int i = 0; i < 10; ++i) AddToConvoy(PartyListScreenSword(i + 1));
  Open();
  driver_.Frame();
  const std::vector<PartyListOamSprite> bar = ShownSpritesOfTiles(512 / 32, 16);
  ASSERT_FALSE(bar.empty()) << "the bar shows";
  for (const PartyListOamSprite& piece : bar) {
    EXPECT_LE(piece.y + piece.height, 160) << "tile " << piece.tile << " at y " << piece.y;
    for (int i = 1; i < 16; ++i)
      ASSERT_EQ(gPaletteBuffer[(16 + piece.palette) * 16 + i], Rgb(i, 31, 0))
          << "the bar's colour " << i << " in sprite palette " << piece.palette;
  }
  for (const PartyListOamSprite& other : ShownSpritesOfTiles(0, 1024)) {
    if (other.tile >= 512 / 32 && other.tile < 512 / 32 + 16) continue;
    EXPECT_NE(other.palette, bar[0].palette) << "tile " << other.tile << " shares the bar's colours";
  }
}

// The tab arrows show their own picture, also after a tab slide.
TEST_F(PartyItemListScreenTest, TheTabArrowsShowTheirOwnPicture) {
  const std::vector<uint8_t> tiles = PutItemTabArrowPicture(rom_.Builder());
  rom_.Install();
  unit_->items[0] = PartyListScreenSword(3);
  Open();
  for (const uint16_t key : {uint16_t{0}, kKeyRight}) {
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
TEST_F(PartyItemListScreenTest, TheHelpHintStandsOutsideTheListsWindow) {
  AddToConvoy(PartyListScreenSword(1));
  Open();
  for (const uint16_t key : {uint16_t{0}, kKeyRight}) {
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

// The unit's face stands where the screen puts it (mirrored, the narrow
// variant that ends 8 lines higher, priority 3) and shows there; the unit's name and the owner line (six
// glyphs that fill their 48 pixels), the five rows of its item panel, the list, the tab arrows, the hand and
// R's hint read as they read without the face: no pixel of a text cell or of another sprite changes when it
// is shown.
TEST_F(PartyItemListScreenTest, TheFaceShowsAtItsPlaceAndChangesNoWordOrSprite) {
  ReadScreens();
  prep_item_screens_rom::PutPrepItemScreenPictures(rom_.Builder());
  prep_item_screens_rom::PutWindowColourRamps(rom_.Builder());
  face_rom::PutTable(rom_.Builder());  // opaque over the whole sheet
  PrepChapter(8);
  for (int id = 1; id <= 2; ++id) {
    CharacterSheet character = Character(id, 1);
    character.portraitId = static_cast<uint16_t>(id);
    character.nameTextId = static_cast<uint16_t>(0x6FF + id);
    rom_.PutCharacter(id, character);
  }
  rom_.SetText(0x700, "WWWWWW");
  rom_.SetText(0x701, "MMMMMM");
  ItemSheet sword = Item(kPartyListScreenSwordKind, kItemWeapon, 0, 40, 10);
  sword.nameTextId = 0x702;
  rom_.PutItem(kPartyListScreenSwordKind, sword);
  rom_.SetText(0x702, "WWWWWWW");
  rom_.Install();
  BuildFaceTable(ConsoleAddress<const uint8_t>(face_rom::kTableAddress));
  unit_ = PrepUnit(1);
  PrepUnit(2);
  for (int slot = 0; slot < 5; ++slot) unit_->items[slot] = PartyListScreenSword(30);
  Open();
  for (int frame = 0; frame < 4; ++frame) driver_.Frame();
  ASSERT_NE(gFaceSlots[0], nullptr);
  const FaceProc* face = FaceOf(gFaceSlots[0]);
  EXPECT_EQ(face->x, 64);
  EXPECT_EQ(face->y, -4);
  EXPECT_EQ(face->bits, 0x205u);
  const std::vector<PictureBox> faceBoxes = FaceSlotBoxes(0);
  std::vector<PictureBox> cells = InkedCells(0, 0, 19);
  const std::vector<PictureBox> sprites = SpriteBoxesBesideFaces({0});
  ASSERT_GT(cells.size(), 6u + 6u + 5u * 7u);
  ASSERT_FALSE(sprites.empty());
  const std::vector<uint32_t> shown = RenderShownPicture();
  SetFaceSlotDisplayBits(0, face->bits | kFaceHidden);
  driver_.Frame();
  const std::vector<uint32_t> hidden = RenderShownPicture();
  EXPECT_GT(PixelsDifferingIn(shown, hidden, faceBoxes), 64 * 80 / 3) << "the face shows";
  EXPECT_EQ(PixelsDifferingIn(shown, hidden, cells), 0) << "the face shows in a word's cell";
  EXPECT_EQ(PixelsDifferingIn(shown, hidden, sprites), 0) << "the face shows in another sprite's box";
}

}  // namespace
