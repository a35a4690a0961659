// The preparations Items screen driven by keys: greying and refusing the
// commands in preparations and on the world map, the picker modes of the
// base menu's choices, where the partner cursor starts, B out of the
// commands, give-all against the convoy's room and the link arena, and the
// item list's tab slides when the commands open it.
#include "screens/prep_items.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/interrupts.h"
#include "engine/core/play_state.h"
#include "engine/display/icons.h"
#include "engine/display/palette.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_buffer.h"
#include "engine/sound/music_control.h"
#include "engine/text/glyph_cache.h"
#include "engine/ui/help_box.h"
#include "engine/ui/window.h"
#include "events/text/face_slots.h"
#include "flow/world_map.h"
#include "flow/world_map_base_menu.h"
#include "flow/world_map_main.h"
#include "link/link_arena.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "port/video/ppu.h"
#include "rules/convoy.h"
#include "rules/items.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_sprites.h"
#include "rules/unit_inventory.h"
#include "screens/convoy.h"
#include "screens/party_item_list.h"
#include "screens/prep_item_use.h"
#include "screens/prep_trade.h"
#include "screens/prep_unit_list.h"
#include "screens/prep_windows.h"
#include "screens/sell_screen.h"
#include "screens/status_screen.h"
#include "tests/events/face_fixture.h"
#include "tests/harness/map_interface_rom.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/map_sprite_rom.h"
#include "tests/harness/menu_texts.h"
#include "tests/harness/picture_text.h"
#include "tests/harness/prep_item_screens_rom.h"
#include "tests/harness/prep_screens_fixture.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/road_preparations_rom.h"
#include "tests/harness/ui/list_figures.h"

namespace {

constexpr int kPrepItemsTestSecretKey = 114;
constexpr int kPrepItemsTestBooster = 93;   // +2 skill
constexpr int kPrepItemsTestWideClass = 2;  // drawn by a 32 x 32 figure
constexpr int kPrepItemsTestTallClass = 3;  // drawn by a 16 x 32 figure
const std::string kWideFigureNames[] = {"Wolfgangwilhelm", "Bramwellington", "Coleridgeshire"};
constexpr int kPrepItemsTestBoxPalette = 10;               // the frame sprites' sprite palette
constexpr uint32_t kPrepItemsTestHelpColors = 0x087B1504;  // the help box's, into sprite palette 5

// The sprites on the picture (neither hidden nor parked below it) whose
// three attribute words `match` accepts.
int PrepItemsTestSpritesShown(const std::function<bool(const uint16_t*)>& match) {
  const uint16_t* oam = ConsoleAddress<const uint16_t>(kOamBase);
  int count = 0;
  for (size_t entry = 0; entry < kOamSize / 8; ++entry) {
    const uint16_t* attributes = oam + 4 * entry;
    if ((attributes[0] & 0x0300) == 0x0200 || (attributes[0] & 0xFF) >= 160) continue;
    count += match(attributes) ? 1 : 0;
  }
  return count;
}

// The tiles of the shown sprites in sprite palette `palette`, in the order
// of the sprite list.
std::vector<uint16_t> SpriteTilesOf(int palette) {
  std::vector<uint16_t> tiles;
  PrepItemsTestSpritesShown([&](const uint16_t* attributes) {
    if (attributes[2] >> 12 == palette) tiles.push_back(attributes[2] & 0x3FF);
    return false;
  });
  return tiles;
}

void PrepItemsTestIdle(Proc*) {}
constexpr ProcCommand kPrepItemsTestParentScript[] = {ProcCmdSetRoutine(PrepItemsTestIdle), ProcCmdEnd()};

class PrepItemsTest : public PrepScreensTest {
 protected:
  void SetUp() override {
    PrepScreensTest::SetUp();
    rom_.PutItem(kPrepItemsTestSecretKey, Item(kPrepItemsTestSecretKey, 0, 9, 1, 10));
    ItemSheet booster = Item(kPrepItemsTestBooster, 0, 9, 1, 10);
    booster.statBonuses = rom_.AddStatBonuses({0, 0, 2, 0, 0, 0, 0, 0, 0});
    rom_.PutItem(kPrepItemsTestBooster, booster);
    PrepChapter(8);
  }

  static bool Ready(Proc* screen) {
    return screen && ProcIsLive(screen) && screen->holdCount == 0 && screen->routine != nullptr &&
           screen->routine != ProcSleepRoutine && !IsBrightnessFadeInRunning() &&
           !IsBrightnessFadeOutRunning();
  }

  // The screen once its grid reads keys.
  Proc* Open(int units) {
    for (int id = 1; id <= units; ++id)
      PrepUnit(id)->unitClass = ClassSheetOf(id == wideUnit_   ? kPrepItemsTestWideClass
                                             : id == tallUnit_ ? kPrepItemsTestTallClass
                                                               : 1);
    parent_ = ProcSpawn(kPrepItemsTestParentScript, 3);
    screen_ = StartPrepItems(parent_);
    EXPECT_NE(screen_, nullptr);
    EXPECT_GE(driver_.RunUntil([this] { return Ready(screen_); }, 120), 0);
    driver_.Frame();
    driver_.Start();
    driver_.Clear();
    return screen_;
  }
  // The screen of a running base menu, on the world map.
  Proc* OpenFromBaseMenu(int kind, int units) {
    for (int id = 1; id <= units; ++id) PrepUnit(id);
    GetWorldMapState().flags |= kWorldMapActive;
    parent_ = ProcSpawn(kPrepItemsTestParentScript, 3);
    StartGmapBaseMenu(kind, parent_);
    EXPECT_GE(driver_.RunUntil(
                  [this] {
                    screen_ = ProcFindByScript(kPrepItemsScript);
                    return Ready(screen_);
                  },
                  120),
              0);
    driver_.Frame();
    driver_.Start();
    driver_.Clear();
    return screen_;
  }
  void Press(uint16_t keys) { Tap(keys, 3); }
  // Units 1 and 2, "Ash" and "Bram", with faces 2 and 3, in a ROM whose font
  // reads back from the picture and whose hand shows; installs the ROM.
  void ReadableUnits() {
    PrepChapter(8);
    face_rom::PutTable(rom_.Builder());
    for (int character = 1; character <= 2; ++character) {
      CharacterSheet sheet = Character(character, 1);
      sheet.portraitId = static_cast<uint16_t>(character + 1);
      sheet.nameTextId = static_cast<uint16_t>(0xB00 + character);
      rom_.PutCharacter(character, sheet);
      rom_.SetText(sheet.nameTextId, character == 1 ? "Ash" : "Bram");
    }
    PutReadableMenuTexts(rom_);
    PutReadableFont(rom_.Builder());
    // The hand inked, as the names beside it are judged by where it stands.
    map_interface_rom::PutMapInterfaceSheet(rom_.Builder());
    rom_.Install();
    BuildFaceTable(ConsoleAddress<const uint8_t>(face_rom::kTableAddress));
  }
  // Units 1 to count named as wide as their rooms in turn; installs the ROM.
  void PutWideNames(int count) {
    for (int character = 1; character <= count; ++character) {
      CharacterSheet sheet = Character(character, 1);
      sheet.nameTextId = static_cast<uint16_t>(0xB00 + character);
      rom_.PutCharacter(character, sheet);
      rom_.SetText(sheet.nameTextId, kWideFigureNames[(character - 1) % 3]);
    }
    rom_.Install();
  }
  // The readable units, and units 1 to count named as wide as their rooms
  // in turn, the wide class's figure 32 pixels wide, the tall class's 32
  // pixels tall, their sprite table built.
  void PutWideFigureUnits(int count) {
    ReadableUnits();
    constexpr uint32_t kSpriteTable = 0x08200000;
    map_sprite_rom::PutFullTable(rom_.Builder(), kSpriteTable);
    map_interface_rom::PutArmyColors(rom_.Builder());
    ClassSheet wide = Class(kPrepItemsTestWideClass);
    wide.mapSprite = list_figures::kWideSprite;
    rom_.PutClass(kPrepItemsTestWideClass, wide);
    ClassSheet tall = Class(kPrepItemsTestTallClass);
    tall.mapSprite = list_figures::kTallSprite;
    rom_.PutClass(kPrepItemsTestTallClass, tall);
    PutWideNames(count);
    BuildMapSpriteTable(ConsoleAddress<const uint8_t>(kSpriteTable));
  }
  // The readable units' first chosen, with the level and experience given,
  // its commands open. The interrupts are on, as the game's start leaves
  // them, so that the screen's line scroll runs while the picture is drawn,
  // and background 0 has the offset the scroll gives it from the blank lines
  // on, where a picture starts.
  void ChooseWithTheLineScroll(int level, int exp) {
    ReadableUnits();
    ResetInterruptHandlers();
    Reg16(kRegInterruptMasterEnable) = 1;
    Open(2);
    MapUnit* unit = UnitBySlot(1);
    unit->level = static_cast<int8_t>(level);
    unit->exp = static_cast<uint8_t>(exp);
    Press(kKeyA);
    ASSERT_GE(driver_.RunUntil([this] { return AtLabelCommands(); }, 60), 0);
    driver_.Frame();
    Reg16(kRegBgOffset + 2) = 248;
  }
  PrepItemsProc* State() const { return ProcUserArea<PrepItemsProc>(screen_); }
  bool AtLabelCommands() const { return Ready(screen_) && State()->chosen != kPrepItemsNone; }

  Proc* parent_ = nullptr;
  Proc* screen_ = nullptr;
  int wideUnit_ = 0;  // the unit Open gives the class drawn 32 pixels wide
  int tallUnit_ = 0;  // and the one it gives the class drawn 32 pixels tall
};

TEST_F(PrepItemsTest, CommandsGreyAndRefuseFromTheSameConditions) {
  struct Case {
    const char* name;
    int units;
    bool usable;     // the chosen unit carries a booster it can use
    bool reachable;  // the convoy
    bool linkArena;
    bool worldMap;  // through the base menu's item management
    bool emptyHanded;
    int command;
    bool greyed;
    std::vector<int> sounds;  // after A on the command
  };
  const Case cases[] = {
      {"one unit: trade", 1, false, true, false, false, false, kPrepItemsTrade, true, {108}},
      {"one unit: list", 1, false, true, false, false, false, kPrepItemsList, true, {108}},
      {"two units: list", 2, false, true, false, false, false, kPrepItemsList, false, {106}},
      {"nothing usable", 2, false, true, false, false, false, kPrepItemsUse, true, {108}},
      {"a usable booster", 2, true, true, false, false, false, kPrepItemsUse, false, {106}},
      {"no convoy: supply", 2, false, false, false, false, false, kPrepItemsSupply, true, {108}},
      {"no convoy: give all", 2, false, false, false, false, false, kPrepItemsGiveAll, true, {108}},
      {"link arena: armory", 2, false, true, true, false, false, kPrepItemsShop, true, {108}},
      {"armory", 2, false, true, false, false, false, kPrepItemsShop, false, {106}},
      {"armory without items or convoy", 2, false, false, false, false, true, kPrepItemsShop, false, {106}},
      {"world map: sell", 2, false, true, false, true, false, kPrepItemsShop, false, {106}},
      {"world map: sell, no convoy", 2, false, false, false, true, false, kPrepItemsShop, true, {108}},
      {"world map: sell, no items", 2, false, true, false, true, true, kPrepItemsShop, true, {108}},
      {"world map: sell, link arena", 2, false, true, true, true, false, kPrepItemsShop, true, {108}},
      {"world map: one unit: trade", 1, false, true, false, true, false, kPrepItemsTrade, true, {108}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrepChapter(8);
    if (c.linkArena)
      EnterLinkArenaMode();
    else
      LeaveLinkArenaMode();
    if (c.worldMap)
      OpenFromBaseMenu(kGmapBaseItems, c.units);
    else
      Open(c.units);
    ASSERT_NE(screen_, nullptr);
    if (c.usable) UnitBySlot(1)->items[1] = kPrepItemsTestBooster | 1 << 8;
    if (c.emptyHanded) UnitBySlot(1)->items[0] = 0;
    Press(kKeyA);
    ASSERT_GE(driver_.RunUntil([this] { return AtLabelCommands(); }, 60), 0);
    State()->convoyReachable = c.reachable;
    EXPECT_EQ(State()->cursor, c.units == 1 ? 0 : 1) << "the cursor stays on a lone unit";
    EXPECT_EQ(IsPrepItemsCommandGreyed(screen_, c.command), c.greyed);
    Sounds();
    RunPrepItemsCommand(screen_, c.command);
    driver_.Frame();
    EXPECT_EQ(Sounds(), c.sounds);
    if (c.greyed) {
      EXPECT_EQ(State()->chosen, 0) << "a refusal keeps the chosen unit";
      EXPECT_EQ(ProcScriptLabel(screen_), kPrepItemsLabelCommands) << "and the command menu";
    }
  }
}

// A on a unit by the base menu's choice: the shops take the unit at once
// (the secret shop only a unit with its key), item management opens the
// commands.
TEST_F(PrepItemsTest, ThePickerModesFollowTheBaseMenusChoice) {
  struct Case {
    const char* name;
    int kind;
    bool key;  // unit 1 carries the secret shop's key
    std::vector<int> sounds;
    bool picked;  // the screen ends with unit 1's character
  };
  const Case cases[] = {
      {"armory", kGmapBaseArmory, false, {106}, true},
      {"vendor", kGmapBaseVendor, false, {106}, true},
      {"secret shop without the key", kGmapBaseSecretShop, false, {108}, false},
      {"secret shop with the key", kGmapBaseSecretShop, true, {106}, true},
      {"item management", kGmapBaseItems, false, {106}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrepChapter(8);
    Proc* screen = OpenFromBaseMenu(c.kind, 2);
    ASSERT_NE(screen, nullptr);
    if (c.key) UnitBySlot(1)->items[1] = kPrepItemsTestSecretKey | 1 << 8;
    Sounds();
    Press(kKeyA);
    EXPECT_EQ(Sounds(), c.sounds);
    if (c.picked) {
      EXPECT_EQ(ProcScriptLabel(screen), kPrepItemsLabelLeave);
      EXPECT_GE(driver_.RunUntil([screen] { return !ProcIsLive(screen); }, 100), 0);
      EXPECT_EQ(GetGmapBaseMenuCharacter(), 1);
    } else {
      EXPECT_TRUE(ProcIsLive(screen));
      EXPECT_EQ(State()->chosen, c.kind == kGmapBaseItems ? 0 : kPrepItemsNone);
    }
  }
}

TEST_F(PrepItemsTest, ThePartnerCursorStartsBesideTheChosenUnitAndBRestoresIt) {
  struct Case {
    const char* name;
    int units;
    uint16_t keys;  // to reach the unit before A
    int chosen;
    int partner;
  };
  const Case cases[] = {
      {"column 0", 5, 0, 0, 1},
      {"column 2: its left", 5, kKeyRight, 2, 1},
      {"the last unit in column 1: its left", 5, kKeyDown, 4, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrepChapter(8);
    Open(c.units);
    if (c.keys == kKeyRight) {
      Press(kKeyRight);
      Press(kKeyRight);
    } else if (c.keys) {
      Press(c.keys);
      Press(kKeyRight);
    }
    EXPECT_EQ(State()->cursor, c.chosen);
    Sounds();
    Press(kKeyA);
    ASSERT_GE(driver_.RunUntil([this] { return AtLabelCommands(); }, 60), 0);
    EXPECT_EQ(State()->chosen, c.chosen);
    EXPECT_EQ(State()->cursor, c.partner);
    Press(kKeyB);
    EXPECT_EQ(State()->chosen, kPrepItemsNone);
    EXPECT_EQ(State()->cursor, c.chosen) << "back on the chosen unit, not the candidate";
    EXPECT_EQ(Sounds(), (std::vector<int>{106, 107}));
  }
}

// The partner choice never rests on the chosen unit, and no other unit is
// cut off behind it: from the first candidate every other unit of the list
// is reached by the direction keys, for every unit chosen, up to a list as
// long as the grid's five text rows and past it. A step onto the chosen
// unit changes the row by one at most, so that the view scrolls by one row.
TEST(PrepItemsPartnerMove, NeverLandsOnTheChosenUnitAndReachesEveryOther) {
  const uint16_t keys[] = {kKeyUp, kKeyDown, kKeyLeft, kKeyRight};
  for (int count = 2; count <= 17; ++count) {
    for (int chosen = 0; chosen < count; ++chosen) {
      SCOPED_TRACE("count " + std::to_string(count) + ", chosen " + std::to_string(chosen));
      const int first = PrepItemsPartnerCandidate(chosen, count);
      ASSERT_NE(first, chosen);
      std::vector<bool> reached(static_cast<size_t>(count), false);
      std::vector<int> queue = {first};
      reached[static_cast<size_t>(first)] = true;
      while (!queue.empty()) {
        const int from = queue.back();
        queue.pop_back();
        for (const uint16_t key : keys) {
          const int to = MovePrepItemsPartnerIndex(from, chosen, count, key);
          ASSERT_GE(to, 0);
          ASSERT_LT(to, count);
          ASSERT_NE(to, chosen) << "from " << from << " by key " << key;
          const int rows = to / kPrepItemsColumns - from / kPrepItemsColumns;
          EXPECT_LE(rows < 0 ? -rows : rows, 1) << "from " << from << " to " << to;
          if (!reached[static_cast<size_t>(to)]) {
            reached[static_cast<size_t>(to)] = true;
            queue.push_back(to);
          }
        }
      }
      for (int unit = 0; unit < count; ++unit)
        EXPECT_EQ(reached[static_cast<size_t>(unit)], unit != chosen) << unit;
    }
  }
}

// Away from the chosen unit the partner cursor moves as the grid's; onto it,
// on to the unit beyond in the row, else beside it across the move.
TEST(PrepItemsPartnerMove, StepsOverTheChosenUnit) {
  struct Case {
    const char* name;
    int count, chosen, from;
    uint16_t key;
    int to;
  };
  const Case cases[] = {
      {"as the grid's", 9, 4, 0, kKeyRight, 1},
      {"Right over it to the unit beyond", 3, 1, 0, kKeyRight, 2},
      {"Left over it to the unit beyond", 3, 1, 2, kKeyLeft, 0},
      {"Left onto it at the row's start: the unit below it", 4, 0, 1, kKeyLeft, 3},
      {"Right onto it at the row's end: the unit above it", 6, 5, 4, kKeyRight, 2},
      {"Up onto it: the unit after it in its row", 4, 0, 3, kKeyUp, 1},
      {"Down onto it in the last column: the unit before it", 6, 5, 2, kKeyDown, 4},
      {"nowhere else to go: it stays", 2, 1, 0, kKeyRight, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MovePrepItemsPartnerIndex(c.from, c.chosen, c.count, c.key), c.to) << c.name;
}

// The partner choice's hand passes over the chosen unit (the first of
// four: Left from the second goes below it, Up from there beside it). Its
// status screen may be left on the chosen unit (Up and Down there show the
// other units): back from it, the hand goes to the first candidate.
TEST_F(PrepItemsTest, ThePartnerChoicesHandNeverRestsOnTheChosenUnit) {
  Open(4);
  Press(kKeyA);
  ASSERT_GE(driver_.RunUntil([this] { return AtLabelCommands(); }, 60), 0);
  Press(kKeyA);  // trade: the partner choice
  ASSERT_GE(driver_.RunUntil([this] { return Ready(screen_) && State()->commandWindow == 0; }, 60), 0);
  ASSERT_EQ(State()->cursor, 1);
  Press(kKeyLeft);
  EXPECT_EQ(State()->cursor, 3);
  Press(kKeyUp);
  EXPECT_EQ(State()->cursor, 1);
  driver_.Frame(kKeyR);
  Proc* status = nullptr;
  ASSERT_GE(
      driver_.RunUntil([&status] { return (status = ProcFindByScript(kStatusScreenScript)) != nullptr; }, 60),
      0);
  // Left as if the player had turned to the chosen unit there.
  SetStatusScreenLastUnit(GetPrepListUnit(0)->id);
  ProcTerminate(status);
  ASSERT_GE(driver_.RunUntil([this] { return Ready(screen_); }, 200), 0);
  EXPECT_EQ(State()->chosen, 0);
  EXPECT_EQ(State()->cursor, 1) << "not on the chosen unit";
}

TEST_F(PrepItemsTest, GiveAllStopsAtAHundredAndTheLinkArenaKeepsATakingPartUnitArmed) {
  struct Case {
    const char* name;
    int convoy;
    bool linkArena;
    uint32_t state;
    int moved;
    std::vector<int> sounds;
    int notices;
  };
  const Case cases[] = {
      {"98 + 5: two move", 98, false, 0, 2, {106}, 0},
      {"a full convoy", 100, false, 0, 0, {108}, 0},
      {"link arena: taking part", 0, true, 0, 0, {}, 1},
      {"link arena: left out", 0, true, kUnitUndeployed, 5, {106}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrepChapter(8);
    if (c.linkArena)
      EnterLinkArenaMode();
    else
      LeaveLinkArenaMode();
    ClearConvoy();
    for (int i = 0; i < c.convoy; ++i) AddToConvoy(kPrepWeapon | 1 << 8);
    Open(2);
    MapUnit* unit = UnitBySlot(1);
    unit->state |= c.state;
    for (int slot = 0; slot < kUnitItemSlots; ++slot)
      unit->items[slot] = static_cast<uint16_t>(kPrepWeapon | (slot + 1) << 8);
    Press(kKeyA);
    ASSERT_GE(driver_.RunUntil([this] { return AtLabelCommands(); }, 60), 0);
    State()->convoyReachable = 1;
    Sounds();
    RunPrepItemsCommand(screen_, kPrepItemsGiveAll);
    driver_.Frame();
    EXPECT_EQ(Sounds(), c.sounds);
    EXPECT_EQ(UnitItemCount(unit), kUnitItemSlots - c.moved);
    EXPECT_EQ(CountConvoyItems(), c.convoy + c.moved);
    if (c.moved == 2) {
      EXPECT_EQ(GetConvoyItems()[98] >> 8, 1) << "slot 0 first";
      EXPECT_EQ(GetConvoyItems()[99] >> 8, 2);
      EXPECT_EQ(unit->items[0] >> 8, 3);
    }
    EXPECT_EQ(screen_->holdCount, c.notices) << "the notice blocks the screen";
    if (c.notices) {
      const HelpBoxProc* notice = FindHelpBox();
      ASSERT_NE(notice, nullptr);
      EXPECT_EQ(notice->textId, kItemKeepsArmedNotice);
    }
  }
}

TEST_F(PrepItemsTest, TheSecretShopPickerWantsItsKeyAndBLeavesWithCharacter0) {
  Proc* screen = OpenFromBaseMenu(kGmapBaseSecretShop, 2);
  ASSERT_NE(screen, nullptr);
  Press(kKeyA);
  EXPECT_EQ(Sounds(), std::vector<int>{108}) << "unit 1 lacks the key";
  EXPECT_TRUE(ProcIsLive(screen));
  Press(kKeyB);
  EXPECT_GE(driver_.RunUntil([] { return !IsGmapBaseMenuActive(); }, 200), 0);
  EXPECT_EQ(GetGmapBaseMenuCharacter(), 0);

  PrepChapter(8);
  screen = OpenFromBaseMenu(kGmapBaseSecretShop, 2);
  UnitBySlot(2)->items[1] = kPrepItemsTestSecretKey | 1 << 8;
  Press(kKeyRight);
  Press(kKeyA);
  EXPECT_EQ(Sounds(), (std::vector<int>{101, 106}));
  EXPECT_GE(driver_.RunUntil([screen] { return !ProcIsLive(screen); }, 100), 0);
}

TEST_F(PrepItemsTest, TheArmoryListHoldsEightKinds) {
  std::vector<int> kinds;
  for (const uint16_t* kind = PrepItemsArmoryList; *kind; ++kind) kinds.push_back(*kind);
  EXPECT_EQ(kinds, (std::vector<int>{1, 20, 31, 45, 56, 69, 63, 75}));
}

// The chosen unit's panel: the party's gold (digits, even at 255) and its
// icon, the unit's level and experience (dashes at 255), its name, and the
// decoration over the panel's corner; B back to the grid takes them away.
TEST_F(PrepItemsTest, TheChosenUnitsPanelShowsGoldLevelAndExperience) {
  struct Case {
    const char* name;
    uint32_t gold;
    uint8_t level;
    uint8_t exp;
  };
  const Case cases[] = {
      {"gold 255 is a number; experience 255 is dashes", 255, 1, 255},
      {"six digits of gold; a level and experience", 999999, 12, 42},
      {"four digits of gold", 9999, 3, 7},
  };
  const auto at = [](int row, int column) { return BgMapBuffer(0) + row * 32 + column; };
  // The frame sheet's sprites (sprite palette 10) outside the command box
  // ((136,81), 13 x 7 tiles): the panel's decoration, a 32 x 16 sprite at
  // (0,31) from the sheet's picture of its own (tile 16, past the boxes'
  // pieces), and no box piece anywhere else.
  const auto frameSpritesBesideTheBox = [] {
    std::vector<std::string> found;
    PrepItemsTestSpritesShown([&](const uint16_t* a) {
      const int x = a[1] & 0x1FF, y = a[0] & 0xFF;
      if (a[2] >> 12 != 10 || !(x < 136 || x >= 240 || y < 81 || y >= 137)) return false;
      const int shapeSize = (a[0] >> 14) << 2 | a[1] >> 14;
      const int sheetTile = (a[2] & 0x3FF) - 0x4800 / 32;
      found.push_back(std::to_string(x) + "," + std::to_string(y) + " tile " + std::to_string(sheetTile) +
                      (shapeSize == (1 << 2 | 2) ? " 32x16" : " other"));
      return true;
    });
    return found;
  };
  const std::vector<std::string> decoration = {"0,31 tile 16 32x16"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrepChapter(8);
    Open(2);
    MapUnit* unit = UnitBySlot(1);
    unit->level = c.level;
    unit->exp = c.exp;
    gPlayState.gold = c.gold;
    EXPECT_TRUE(frameSpritesBesideTheBox().empty()) << "no decoration over the grid";
    Press(kKeyA);
    ASSERT_GE(driver_.RunUntil([this] { return AtLabelCommands(); }, 60), 0);
    driver_.Frame();

    // The gold ends in column 27, its icon in the panel's last column, 28.
    uint16_t gold[64] = {};
    PrintNumber(gold + 27, 2, static_cast<int>(c.gold));
    PutIcon(gold + 28, 3, 30);
    const int first = 28 - static_cast<int>(std::to_string(c.gold).size());
    for (int row = 0; row < 2; ++row)
      EXPECT_EQ(std::memcmp(at(17 + row, first), gold + 32 * row + first, (30 - first) * sizeof(uint16_t)), 0)
          << "the gold and its icon, tile row " << row;

    uint16_t figures[64] = {};
    PrintSpecialGlyphPair(figures + 1, 3, 36, 37);
    PrintNumber(figures + 4, 2, c.level);
    // The experience's mark right after the level's digits, its last digit
    // in column 16 (x 128-135).
    PutIcon(figures + 5, 3, 29);
    PrintNumberOrDashes(figures + 7, 2, c.exp);
    for (int row = 0; row < 2; ++row)
      EXPECT_EQ(std::memcmp(at(4 + row, 10), figures + 32 * row + 1, 7 * sizeof(uint16_t)), 0)
          << "level and experience, tile row " << row;
    // The name in the panel's last five columns, right of the decoration
    // over the panel's corner.
    int nameTiles = 0;
    for (int x = 4; x < 9; ++x) nameTiles += *at(4, x) != 0;
    EXPECT_GT(nameTiles, 0) << "the name";
    for (int x = 0; x < 4; ++x) EXPECT_EQ(*at(4, x), 0) << "left of the name, column " << x;
    EXPECT_EQ(*at(4, 9), 0) << "a column between the name and the level";
    // Nothing of background 0 under the decoration (lines 31-46, which the
    // line scroll shows from map rows 2 to 4).
    for (int row = 2; row <= 4; ++row)
      for (int x = 0; x < 4; ++x)
        EXPECT_EQ(*at(row, x), 0) << "under the decoration, row " << row << ", column " << x;
    EXPECT_EQ(frameSpritesBesideTheBox(), decoration);

    Press(kKeyB);
    driver_.Frame();
    for (int row = 17; row <= 18; ++row)
      for (int column = first; column < 30; ++column)
        EXPECT_EQ(*at(row, column), 0) << "the gold goes: tile row " << row << ", column " << column;
    EXPECT_EQ(*at(4, 16), 0) << "the panel goes";
    EXPECT_TRUE(frameSpritesBesideTheBox().empty()) << "the decoration goes with the panel";
  }
}

}  // namespace

namespace {

// The chosen unit's name and its level and experience read whole in the
// picture: the line scroll that moves the panel's lower part 4 pixels from
// line 72 on cuts none of them.
TEST_F(PrepItemsTest, TheChosenUnitsNameAndLevelReadWholeAboveTheLineScroll) {
  ASSERT_NO_FATAL_FAILURE(ChooseWithTheLineScroll(12, 42));
  std::string shown;
  for (const PictureTextLine& line : ReadShownText())
    shown += std::to_string(line.y) + ": " + line.text + "\n";
  // One line: the name, then the level and experience.
  EXPECT_NE(shown.find(": Ash  LV 12 E42\n"), std::string::npos) << shown;
}

// The chosen unit's name and level line stands inside the grid's frame,
// none of its letters on the frame's lower edge (the road's frame ends its
// inside at y 63): every pixel the panel's words ink, at the line scroll's
// offset, shows the frame's inside behind it. A two-digit level and
// experience.
TEST_F(PrepItemsTest, TheChosenUnitsLevelLineStandsInsideTheGridsFrame) {
  prep_item_screens_rom::PutPrepItemScreenPictures(rom_.Builder());
  prep_item_screens_rom::PutWindowColourRamps(rom_.Builder());
  ASSERT_NO_FATAL_FAILURE(ChooseWithTheLineScroll(20, 99));
  const std::vector<uint32_t> shown = RenderShownPicture();
  const uint16_t control = Reg16(kRegDisplayControl);
  Reg16(kRegDisplayControl) = static_cast<uint16_t>(control & ~0x0100);  // background 0 off
  const std::vector<uint32_t> frames = RenderShownPicture();
  Reg16(kRegDisplayControl) = control;
  const uint32_t edge =
      BgrToAbgr(ConsoleAddress<const uint16_t>(kWindowColorPalettes[0])[prep_item_screens_rom::kEdgeColor]);
  int ink = 0;
  for (int y = 36; y < 76; ++y) {
    for (int x = 0; x < 152; ++x) {
      const size_t at = static_cast<size_t>(240 * y + x);
      if (shown[at] == frames[at]) continue;
      ++ink;
      EXPECT_NE(frames[at], edge) << "the panel's ink at (" << x << "," << y << ") on the frame's edge";
    }
  }
  EXPECT_GT(ink, 0) << "the level line shows";
}

TEST_F(PrepItemsTest, TheListOpenedFromTheCommandsSlidesItsTabs) {
  Open(2);
  Press(kKeyA);
  ASSERT_GE(driver_.RunUntil([this] { return AtLabelCommands(); }, 60), 0);
  RunPrepItemsCommand(screen_, kPrepItemsList);
  Proc* list = nullptr;
  ASSERT_GE(driver_.RunUntil(
                [&list] {
                  list = ProcFindByScript(kPartyItemListScript);
                  return Ready(list);
                },
                120),
            0);
  for (uint16_t key : {kKeyLeft, kKeyRight, kKeyRight}) {
    Press(key);
    const int frames = driver_.RunUntil(
        [list] { return ProcUserArea<PartyItemListProc>(list)->slideFrame == 0 && Ready(list); }, 30);
    ASSERT_GE(frames, 0) << "slide frame " << int(ProcUserArea<PartyItemListProc>(list)->slideFrame);
  }
  EXPECT_EQ(ProcUserArea<PartyItemListProc>(list)->tab, 1);
}

}  // namespace

namespace {

// The window box behind the grid's header and the one behind the commands
// follow the Items screen's own state, whatever its parent's record holds;
// the partner choice, whose second item panel lies there, has neither.
TEST_F(PrepItemsTest, TheSpriteBoxesFollowTheScreensOwnState) {
  struct Case {
    const char* name;
    uint8_t parentFill;  // every byte of the parent's record
    bool commands;       // a unit chosen, its commands open
    bool partner;        // then the trade: the partner choice
    uint16_t box;        // the tile attributes drawn; 0 none
  };
  const Case cases[] = {
      {"the grid: the header box", 0x00, false, false, 0xA640},
      {"the commands: the command box", 0xFF, true, false, 0xAA40},
      {"the partner choice: no box", 0x00, true, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrepChapter(8);
    Open(2);
    if (c.commands) {
      Press(kKeyA);
      ASSERT_GE(driver_.RunUntil([this] { return AtLabelCommands(); }, 60), 0);
    }
    if (c.partner) {
      RunPrepItemsCommand(screen_, kPrepItemsTrade);
      ASSERT_GE(driver_.RunUntil([this] { return ProcScriptLabel(screen_) == kPrepItemsLabelPartner; }, 60),
                0);
    }
    std::memset(parent_->userArea, c.parentFill, sizeof parent_->userArea);
    driver_.Frame();
    const int header = PrepItemsTestSpritesShown([](const uint16_t* a) { return (a[2] & 0xFFF0) == 0xA640; });
    const int command =
        PrepItemsTestSpritesShown([](const uint16_t* a) { return (a[2] & 0xFFF0) == 0xAA40; });
    EXPECT_EQ(header > 0, c.box == 0xA640);
    EXPECT_EQ(command > 0, c.box == 0xAA40);
  }
}

}  // namespace

namespace {

// With the command window open, the chosen unit's panel covers the grid's
// lower left: the chosen unit's marker stays drawn in column 2 and in the
// view's top two rows, and hides under the panel elsewhere.
TEST_F(PrepItemsTest, TheChosenUnitsMarkerHidesUnderThePanel) {
  struct Case {
    const char* name;
    int units;
    int before;  // the cursor first goes here, and the view with it
    int chosen;
    bool shown;
  };
  const Case cases[] = {
      {"row 0", 9, 0, 0, true},
      {"row 1, column 1", 9, 4, 4, true},
      {"row 2, column 0", 9, 6, 6, false},
      {"row 2, column 1", 9, 7, 7, false},
      {"row 2, column 2", 9, 8, 8, true},
      {"row 2 in a view scrolled a row down", 15, 13, 7, true},
      {"row 3 in a view scrolled a row down", 15, 13, 10, false},
  };
  const auto markerAt = [](int x, int y) {
    return PrepItemsTestSpritesShown([x, y](const uint16_t* a) {
             return (a[2] & 0x3FF) == 6 && (a[1] & 0x1FF) == (x & 0x1FF) && (a[0] & 0xFF) == (y & 0xFF);
           }) > 0;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrepChapter(16);
    Open(c.units);
    for (const int index : {c.before, c.chosen}) {
      State()->cursor = static_cast<uint8_t>(index);
      driver_.Play(KeyScript().Idle(12));
    }
    Press(kKeyA);
    ASSERT_GE(driver_.RunUntil([this] { return AtLabelCommands(); }, 60), 0);
    driver_.Frame();
    const int scroll = State()->scroll;
    EXPECT_EQ(scroll, c.units > 12 ? 16 : 0);
    const int x = 64 * (c.chosen % 3) + 24 + 7 - 12;  // where the hand stands over the figure
    const int y = 16 * (c.chosen / 3) - scroll + 4 + 2;
    EXPECT_EQ(markerAt(x, y), c.shown);
  }
}

}  // namespace

namespace {

// The chosen and the highlighted units' faces stand in the lower half of the
// screen, behind their units' item panels, in every state of the screen:
// the grid, the commands and the partner choice. Each face shows there, and
// every word of the rows (five to a unit, the widest names) reads over it as
// it reads without it.
TEST_F(PrepItemsTest, TheFacesShowBehindTheItemRowsThatReadOverThem) {
  // The gold indicator's colours, for the commands' gold.
  rom_.Builder().PutBytes(0x08AE4A8C, std::vector<uint8_t>(32, 0x5A));
  constexpr int kWideNamedWeapon = 4;
  ItemSheet weapon = Item(kWideNamedWeapon, kItemWeapon, 0, 40, 10);
  weapon.nameTextId = 0xB10;
  rom_.PutItem(kWideNamedWeapon, weapon);
  rom_.SetText(weapon.nameTextId, "WWWWWWW");
  ReadableUnits();
  Open(2);
  for (int id = 1; id <= 2; ++id)
    for (int slot = 0; slot < kUnitItemSlots; ++slot)
      UnitBySlot(id)->items[slot] = kWideNamedWeapon | 40 << 8;
  // Back to the first unit, so that its panel shows its five rows.
  Press(kKeyRight);
  Press(kKeyLeft);
  ASSERT_EQ(State()->cursor, 0);
  // The backdrop's tiles made opaque, as the game's own are.
  for (int row = 0; row < 20; ++row)
    for (int x = 0; x < 30; ++x) {
      const uint16_t entry = BgMapBuffer(3)[row * 32 + x];
      std::memset(ConsoleAddress<uint8_t>(kVramBase + BgTileBaseOffset(3) + 32u * (entry & 0x3FFu)), 0x11,
                  32);
      gPaletteBuffer[16 * (entry >> 12) + 1] = 0x5000;
    }
  RequestPaletteUpload();
  const auto pictureWithout = [this](std::initializer_list<int> slots) {
    std::vector<uint32_t> bits;
    for (int slot : slots) {
      bits.push_back(GetFaceSlotDisplayBits(slot));
      SetFaceSlotDisplayBits(slot, bits.back() | kFaceHidden);
    }
    driver_.Frame();
    std::vector<uint32_t> picture = RenderShownPicture();
    size_t n = 0;
    for (int slot : slots) SetFaceSlotDisplayBits(slot, bits[n++]);
    driver_.Frame();
    return picture;
  };
  // The text's ink: the font's ink colours as the picture shows them.
  std::vector<uint32_t> inks;
  for (const uint16_t colour : ReadableInkColors()) inks.push_back(BgrToAbgr(colour));
  const auto isInk = [&inks](uint32_t pixel) {
    return std::find(inks.begin(), inks.end(), pixel) != inks.end();
  };
  // The face's pixels seen in its box, the text's ink there and the ink the
  // face changed.
  struct Seen {
    int pixels = 0;
    int inkUnderText = 0;
    int inkChanged = 0;
  };
  const auto faceSeen = [&](int slot, const std::vector<uint32_t>& shown,
                            const std::vector<uint32_t>& hidden) {
    Seen seen;
    const FaceProc* face = FaceOf(gFaceSlots[slot]);
    for (int y = face->y; y < face->y + 80 && y < 160; ++y)
      for (int x = face->x - 32; x < face->x + 32; ++x) {
        const size_t at = static_cast<size_t>(y * 240 + x);
        const bool ink = isInk(hidden[at]);
        seen.inkUnderText += ink;
        if (shown[at] == hidden[at]) continue;
        ++seen.pixels;
        seen.inkChanged += ink;
      }
    return seen;
  };
  struct Step {
    const char* name;
    uint16_t keys;  // pressed to reach the state
    std::initializer_list<int> slots;
  };
  const Step steps[] = {
      {"the grid", 0, {0}},
      {"the commands", kKeyA, {0}},
      {"the partner choice", kKeyA, {0, 1}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.keys) Press(step.keys);
    driver_.Frame();
    const std::vector<uint32_t> shown = RenderShownPicture();
    const std::vector<uint32_t> hidden = pictureWithout(step.slots);
    for (const int slot : step.slots) {
      SCOPED_TRACE(slot);
      ASSERT_NE(gFaceSlots[slot], nullptr);
      ASSERT_EQ(UnitItemCount(UnitBySlot(slot + 1)), kUnitItemSlots);
      const Seen seen = faceSeen(slot, shown, hidden);
      EXPECT_GT(seen.pixels, 64 * 80 / 4) << "the face shows behind its unit's rows";
      EXPECT_GT(seen.inkUnderText, 0) << "the rows lie over the face's place";
      EXPECT_EQ(seen.inkChanged, 0) << "the rows' words stand in front of the face";
    }
    const std::vector<PictureTextLine> withFaces = ReadPictureText(shown.data(), 240, 160);
    const std::vector<PictureTextLine> withoutFaces = ReadPictureText(hidden.data(), 240, 160);
    ASSERT_EQ(withFaces.size(), withoutFaces.size());
    for (size_t n = 0; n < withFaces.size(); ++n) EXPECT_EQ(withFaces[n].text, withoutFaces[n].text);
  }
}

}  // namespace

namespace {

// The item rows stand within the panel's frame: the line scroll draws
// them from line 76, and no pixel of the frame's outline that shows
// without the text layer is covered by a row's icon or words, with five
// rows to a panel, in the commands and in the partner choice.
TEST_F(PrepItemsTest, TheItemRowsStandWithinThePanelsFrame) {
  prep_item_screens_rom::PutPrepItemScreenPictures(rom_.Builder());
  prep_item_screens_rom::PutWindowColourRamps(rom_.Builder());
  ReadableUnits();
  ResetInterruptHandlers();
  Reg16(kRegInterruptMasterEnable) = 1;
  Open(2);
  for (int id = 1; id <= 2; ++id)
    for (int slot = 0; slot < kUnitItemSlots; ++slot) UnitBySlot(id)->items[slot] = kPrepWeapon | 30 << 8;
  const auto outlineCovered = [this](const char* state) {
    SCOPED_TRACE(state);
    driver_.Frame();
    Reg16(kRegBgOffset + 2) = 248;  // the line scroll's offset from the blank lines on
    const std::vector<uint32_t> shown = RenderShownPicture();
    gDisplayRegisterShadow.displayControl &= static_cast<uint16_t>(~kDisplayBg0);
    driver_.Frame();
    Reg16(kRegBgOffset + 2) = 248;
    const std::vector<uint32_t> bare = RenderShownPicture();
    gDisplayRegisterShadow.displayControl |= kDisplayBg0;
    driver_.Frame();
    const int bank = BgMapBuffer(1)[12 * 32] >> 12;
    const uint32_t outline = BgrToAbgr(gPaletteBuffer[16 * bank + prep_item_screens_rom::kEdgeColor]);
    int outlinePixels = 0;
    int covered = 0;
    for (size_t at = 72 * 240; at < bare.size(); ++at) {
      if (bare[at] != outline) continue;
      ++outlinePixels;
      covered += shown[at] != bare[at];
    }
    EXPECT_GT(outlinePixels, 0) << "the frame shows";
    return covered;
  };
  Press(kKeyA);
  ASSERT_GE(driver_.RunUntil([this] { return AtLabelCommands(); }, 60), 0);
  EXPECT_EQ(outlineCovered("the commands"), 0);
  Press(kKeyA);
  EXPECT_EQ(outlineCovered("the partner choice"), 0);
}

// The sell screen's face stands faded behind the unit's item rows: where it
// shows, what shows is the face blended with what lies behind it, neither
// the face drawn opaque nor the ground alone. Opened from the base menu's
// item management, as a player sells there; the blend's lines run while
// the picture is drawn.
TEST_F(PrepItemsTest, TheSellScreensFaceShowsBlendedWithWhatLiesBehindIt) {
  constexpr int kSellFaceX = 68, kSellFaceY = 72;  // the face's place (its pieces from x - 32)
  prep_item_screens_rom::PutPrepItemScreenPictures(rom_.Builder());
  prep_item_screens_rom::PutWindowColourRamps(rom_.Builder());
  ReadableUnits();
  ResetInterruptHandlers();
  Reg16(kRegInterruptMasterEnable) = 1;
  ASSERT_NE(OpenFromBaseMenu(kGmapBaseItems, 2), nullptr);
  Press(kKeyA);
  ASSERT_GE(driver_.RunUntil([this] { return AtLabelCommands(); }, 60), 0);
  State()->convoyReachable = true;
  RunPrepItemsCommand(screen_, kPrepItemsShop);
  ASSERT_GE(driver_.RunUntil([] { return ProcFindByScript(kSellScreenScript) != nullptr; }, 120), 0);
  for (int frame = 0; frame < 60; ++frame) driver_.Frame();
  ASSERT_NE(gFaceSlots[0], nullptr);
  const uint32_t bits = GetFaceSlotDisplayBits(0);
  ASSERT_NE(bits & kFaceTranslucent, 0u) << "the sell screen's face, said translucent";
  const auto picture = [this](uint32_t with) {
    SetFaceSlotDisplayBits(0, with);
    driver_.Frame();
    return RenderShownPicture();
  };
  const std::vector<uint32_t> shown = picture(bits);
  const std::vector<uint32_t> hidden = picture(bits | kFaceHidden);
  const std::vector<uint32_t> opaque = picture(bits & ~kFaceTranslucent);
  SetFaceSlotDisplayBits(0, bits);
  int seen = 0, blended = 0;
  for (int y = kSellFaceY; y < kSellFaceY + 80 && y < 160; ++y)
    for (int x = kSellFaceX - 32; x < kSellFaceX + 32; ++x) {
      const size_t at = static_cast<size_t>(y * 240 + x);
      if (opaque[at] == hidden[at]) continue;  // no face pixel here
      ++seen;
      blended += shown[at] != opaque[at] && shown[at] != hidden[at];
    }
  EXPECT_GT(seen, 64 * 80 / 4) << "the face shows";
  EXPECT_GT(blended, seen / 2) << "blended with what lies behind it, not drawn opaque";
}

// The faces stand within the item panels' frame, as the rows do: no pixel of
// the frame's outline that shows without them is covered by a face, in the
// partner choice, which shows both.
TEST_F(PrepItemsTest, TheFacesStandWithinTheItemPanelsFrame) {
  prep_item_screens_rom::PutPrepItemScreenPictures(rom_.Builder());
  prep_item_screens_rom::PutWindowColourRamps(rom_.Builder());
  ReadableUnits();
  Open(2);
  Press(kKeyA);
  Press(kKeyA);
  driver_.Frame();
  ASSERT_NE(gFaceSlots[0], nullptr);
  ASSERT_NE(gFaceSlots[1], nullptr);
  const std::vector<uint32_t> shown = RenderShownPicture();
  for (int slot = 0; slot < 2; ++slot)
    SetFaceSlotDisplayBits(slot, GetFaceSlotDisplayBits(slot) | kFaceHidden);
  driver_.Frame();
  const std::vector<uint32_t> hidden = RenderShownPicture();
  // The outline's colour, in the bank of the frame's left edge.
  const int bank = BgMapBuffer(1)[12 * 32] >> 12;
  const uint32_t outline = BgrToAbgr(gPaletteBuffer[16 * bank + prep_item_screens_rom::kEdgeColor]);
  int outlinePixels = 0;
  int covered = 0;
  for (size_t at = 0; at < hidden.size(); ++at) {
    if (hidden[at] != outline) continue;
    ++outlinePixels;
    covered += shown[at] != hidden[at];
  }
  EXPECT_GT(outlinePixels, 0) << "the frame shows";
  EXPECT_EQ(covered, 0) << "a face over the frame's outline";
}

// Each face shows in front of its panel's ground (the frames' layer, here
// with its inside filled in the window's body colour) and behind the rows:
// most of its box changes when it is hidden, in the grid, the commands and
// the partner choice.
TEST_F(PrepItemsTest, TheFacesShowOverTheirPanelsGround) {
  prep_item_screens_rom::PutPrepItemScreenPictures(rom_.Builder());
  prep_item_screens_rom::PutWindowColourRamps(rom_.Builder());
  ReadableUnits();
  Open(2);
  // The panels' inside (tile rows 10 to 18, columns 1 to 28), blank in the
  // frame's picture, given the body tile that follows the outline's.
  const auto fillGround = [] {
    const uint16_t edge = BgMapBuffer(1)[12 * 32];
    ASSERT_NE(edge & 0x3FF, 0) << "the panel frame's left edge";
    for (int row = 10; row <= 18; ++row)
      for (int column = 1; column <= 28; ++column) {
        uint16_t& entry = BgMapBuffer(1)[row * 32 + column];
        if ((entry & 0x3FF) == (edge & 0x3FF) - 1) entry = static_cast<uint16_t>(edge + 1);
      }
    RequestBgMapUpload(2);
  };
  struct Step {
    const char* name;
    uint16_t keys;
    std::initializer_list<int> slots;
  };
  const Step steps[] = {
      {"the grid", 0, {0}},
      {"the commands", kKeyA, {0}},
      {"the partner choice", kKeyA, {0, 1}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.keys) Press(step.keys);
    fillGround();
    driver_.Frame();
    const std::vector<uint32_t> shown = RenderShownPicture();
    std::vector<uint32_t> bits;
    for (const int slot : step.slots) {
      ASSERT_NE(gFaceSlots[slot], nullptr);
      bits.push_back(GetFaceSlotDisplayBits(slot));
      SetFaceSlotDisplayBits(slot, bits.back() | kFaceHidden);
    }
    driver_.Frame();
    const std::vector<uint32_t> hidden = RenderShownPicture();
    size_t n = 0;
    for (const int slot : step.slots) SetFaceSlotDisplayBits(slot, bits[n++]);
    driver_.Frame();
    for (const int slot : step.slots) {
      SCOPED_TRACE(slot);
      const FaceProc* face = FaceOf(gFaceSlots[slot]);
      int seen = 0;
      for (int y = face->y; y < face->y + 80 && y < 160; ++y)
        for (int x = face->x - 32; x < face->x + 32; ++x) {
          const size_t at = static_cast<size_t>(y * 240 + x);
          seen += shown[at] != hidden[at];
        }
      EXPECT_GT(seen, 64 * 80 / 4) << "the face shows over its panel's ground";
    }
  }
}

}  // namespace

namespace {

// The screen fades by its palettes; whatever ran before it and left the
// picture darkened to black (the armory's fade does) must not keep it dark.
TEST_F(PrepItemsTest, TheGridShowsAfterAScreenThatLeftThePictureDarkened) {
  ReadableUnits();
  ClearScreenFade();
  Open(2);
  const std::vector<PictureTextLine> read = ReadShownText();
  ASSERT_FALSE(read.empty());
  EXPECT_EQ(read[0].text, "Ash  Bram");
}

}  // namespace

namespace {

// Back from a child screen on the world map, the Items screen brings the
// world map's song back, as it brings the preparations' song back in the
// preparations.
TEST_F(PrepItemsTest, OnTheWorldMapTheMapsSongReturnsAfterAChildScreen) {
  constexpr int kOtherSong = 60;
  const int mapSong = WorldMapSong();
  AddSilentSongs(rom_.Builder(), {mapSong, kOtherSong});
  PrepChapter(8);
  OpenFromBaseMenu(kGmapBaseItems, 2);
  Press(kKeyA);
  ASSERT_GE(driver_.RunUntil([this] { return AtLabelCommands(); }, 60), 0);
  RunPrepItemsCommand(screen_, kPrepItemsList);
  ASSERT_GE(driver_.RunUntil([] { return ProcFindByScript(kPartyItemListScript) != nullptr; }, 60), 0);
  driver_.Play(KeyScript().Idle(30));
  PlaySongNow(kOtherSong, nullptr);
  ASSERT_EQ(GetPlayingSongId(), kOtherSong);
  Press(kKeyB);
  ASSERT_GE(driver_.RunUntil(
                [this] {
                  return !ProcFindByScript(kPartyItemListScript) &&
                         ProcScriptLabel(screen_) == kPrepItemsLabelCommands && Ready(screen_);
                },
                120),
            0);
  EXPECT_GE(driver_.RunUntil([mapSong] { return GetPlayingSongId() == mapSong; }, 120), 0);
}

}  // namespace

namespace {

// The secret shop's picker greys the units that could not enter it, their
// names and their map sprites alike; the others keep their army's colours.
TEST_F(PrepItemsTest, TheSecretShopPickerGreysTheSpritesOfUnitsWithoutTheKey) {
  constexpr uint32_t kSpriteTable = 0x08200000;
  map_sprite_rom::PutFullTable(rom_.Builder(), kSpriteTable);
  PrepChapter(8);
  BuildMapSpriteTable(ConsoleAddress<const uint8_t>(kSpriteTable));
  OpenFromBaseMenu(kGmapBaseSecretShop, 2);
  UnitBySlot(1)->items[1] = kPrepItemsTestSecretKey | 1 << 8;
  driver_.Frame();
  // The fixture's class stands 32 pixels tall: its sprite's top lies above
  // the picture, in the attribute's wrapped-around rows.
  const auto paletteAt = [](int x) {
    const uint16_t* oam = ConsoleAddress<const uint16_t>(kOamBase);
    for (size_t entry = 0; entry < kOamSize / 8; ++entry) {
      const uint16_t* a = oam + 4 * entry;
      if ((a[0] & 0x0300) == 0x0200 || std::abs((a[1] & 0x1FF) - x) > 8) continue;
      if ((a[2] >> 12) == 12 || (a[2] >> 12) == 15) return a[2] >> 12;
    }
    return -1;
  };
  EXPECT_EQ(paletteAt(24), 12) << "unit 1 carries the key";
  EXPECT_EQ(paletteAt(88), 15) << "unit 2 does not";
}

}  // namespace

namespace {

// In a chapter of weather 7 the default layout gives the backdrop the
// battle map's priority 2, in front of priority-3 sprites: each screen the
// commands open keeps it behind everything, its faces and ticker before it.
TEST_F(PrepItemsTest, TheScreensTheCommandsOpenKeepTheBackdropBehindAllInWeather7) {
  prep_item_screens_rom::PutWindowColourRamps(rom_.Builder());
  PrepChapter(8);
  const MapBgPrioritiesHook hook = gMapBgPrioritiesHook;
  gMapBgPrioritiesHook = SetMapBgPriorities;
  gPlayState.weather = 7;
  struct Case {
    const char* name;
    int command;
    const ProcCommand* script;
  };
  const Case cases[] = {
      {"trade", kPrepItemsTrade, kPrepTradeScript},
      {"item list", kPrepItemsList, kPartyItemListScript},
      {"use", kPrepItemsUse, kPrepItemUseScript},
      {"supply", kPrepItemsSupply, kConvoyPrepScript},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(2);
    UnitBySlot(1)->items[1] = kPrepItemsTestBooster | 1 << 8;
    Press(kKeyA);
    ASSERT_GE(driver_.RunUntil([this] { return AtLabelCommands(); }, 60), 0);
    State()->convoyReachable = 1;
    RunPrepItemsCommand(screen_, c.command);
    if (c.command == kPrepItemsTrade) {
      for (int n = 0; n < 8; ++n) driver_.Frame();
      Press(kKeyA);
    }
    ASSERT_GE(driver_.RunUntil(
                  [&c] {
                    Proc* child = ProcFindByScript(c.script);
                    return child && child->routine != nullptr && !IsBrightnessFadeInRunning() &&
                           !IsBrightnessFadeOutRunning();
                  },
                  120),
              0);
    driver_.Frame();
    EXPECT_EQ(GetBgPriority(3), 3);
    ProcSystemInit();
  }
  gPlayState.weather = 0;
  gMapBgPrioritiesHook = hook;
}

// The panel's decoration over its corner reads as an ornament, not as a
// window that lost its words: its 32 x 16 picture has no frame, none of its
// four outer lines one colour from end to end.
TEST_F(PrepItemsTest, ThePanelsDecorationIsNoEmptyWindow) {
  prep_item_screens_rom::PutPrepItemScreenPictures(rom_.Builder());
  prep_item_screens_rom::PutWindowColourRamps(rom_.Builder());
  PrepChapter(8);
  Open(2);
  Press(kKeyA);
  ASSERT_GE(driver_.RunUntil([this] { return AtLabelCommands(); }, 60), 0);
  driver_.Frame();
  std::vector<std::string> decoration;
  int tile = -1;
  PrepItemsTestSpritesShown([&](const uint16_t* attributes) {
    if ((attributes[0] & 0xFF) == 31 && (attributes[1] & 0x1FF) == 0 && attributes[2] >> 12 == 10)
      tile = attributes[2] & 0x3FF;
    return false;
  });
  ASSERT_GE(tile, 0) << "the decoration at (0, 31)";
  const auto pixel = [tile](int x, int y) {
    const uint8_t* bytes = ConsoleAddress<const uint8_t>(
        kObjVramBase + 32u * static_cast<uint32_t>(tile + (y / 8) * 32 + x / 8));
    const uint8_t pair = bytes[(y % 8) * 4 + (x % 8) / 2];
    return x % 2 ? pair >> 4 : pair & 15;
  };
  int ink = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) ink += pixel(x, y) != 0;
  EXPECT_GE(ink, 32 * 16 / 2) << "a picture";
  const auto solid = [&pixel](int x0, int y0, int dx, int dy, int length) {
    for (int n = 1; n < length; ++n)
      if (pixel(x0 + n * dx, y0 + n * dy) != pixel(x0, y0)) return false;
    return true;
  };
  EXPECT_FALSE(solid(0, 0, 1, 0, 32)) << "its top line";
  EXPECT_FALSE(solid(0, 15, 1, 0, 32)) << "its bottom line";
  EXPECT_FALSE(solid(0, 0, 0, 1, 16)) << "its left line";
  EXPECT_FALSE(solid(31, 0, 0, 1, 16)) << "its right line";
}

// A party whose items carry 40 distinct icons, more than the 32 icon slots:
// the cursor walked over every unit in the grid, then in the partner choice,
// and the Use screen opened after the walk. Every panel shown draws each of
// its items' icons (the tiles its map names hold that icon's picture), and
// the frames' window tiles, loaded below the icon slots, stay as the set-up
// loaded them.
TEST_F(PrepItemsTest, EveryPanelShowsItsIconsAfterAWalkPastMoreIconsThanSlots) {
  constexpr uint32_t kIconPictures = 0x087A39C0;
  constexpr int kFirstKind = 10, kUnits = 8;
  prep_item_screens_rom::PutPrepItemScreenPictures(rom_.Builder());
  prep_item_screens_rom::PutWindowColourRamps(rom_.Builder());
  // The icons' two palettes.
  std::vector<uint8_t> iconColours(64);
  for (size_t i = 2; i < iconColours.size(); ++i) iconColours[i] = static_cast<uint8_t>(0x40 + i);
  rom_.Builder().PutBytes(0x087AA9C0, iconColours);
  for (int kind = kFirstKind; kind < kFirstKind + 5 * kUnits; ++kind) {
    ItemSheet sheet = Item(kind, kItemWeapon, 0, 30, 10);
    sheet.iconId = static_cast<uint8_t>(kind);
    rom_.PutItem(kind, sheet);
  }
  // The last unit's last item is the booster, so that it may use an item.
  ItemSheet booster = Item(kPrepItemsTestBooster, 0, 9, 1, 10);
  booster.statBonuses = rom_.AddStatBonuses({0, 0, 2, 0, 0, 0, 0, 0, 0});
  booster.iconId = kFirstKind + 5 * kUnits - 1;
  rom_.PutItem(kPrepItemsTestBooster, booster);
  for (int icon = kFirstKind; icon < kFirstKind + 5 * kUnits; ++icon)
    rom_.Builder().PutBytes(kIconPictures + 128u * static_cast<uint32_t>(icon),
                            std::vector<uint8_t>(128, static_cast<uint8_t>(icon)));
  PrepChapter(8);
  Open(kUnits);
  for (int id = 1; id <= kUnits; ++id)
    for (int slot = 0; slot < 5; ++slot)
      UnitBySlot(id)->items[slot] = static_cast<uint16_t>((kFirstKind + 5 * (id - 1) + slot) | 30 << 8);
  UnitBySlot(kUnits)->items[4] = kPrepItemsTestBooster | 1 << 8;
  const uint8_t* frameTiles = ConsoleAddress<const uint8_t>(kVramBase + 0x5000);
  const std::vector<uint8_t> frames(frameTiles, frameTiles + 6 * 32);

  const auto iconsShown = [&](const uint16_t* map, const MapUnit* unit, const std::string& where) {
    ASSERT_NE(unit, nullptr) << where;
    for (int slot = 0; slot < 5; ++slot) {
      const int icon = ItemIconId(unit->items[slot]);
      const int tile = map[2 * 32 * slot] & 0x3FF;
      const uint8_t* shown = ConsoleAddress<const uint8_t>(kVramBase + 32u * static_cast<uint32_t>(tile));
      EXPECT_TRUE(tile != 0 && std::all_of(shown, shown + 128, [icon](uint8_t b) { return b == icon; }))
          << where << ", slot " << slot << ": icon " << icon << " at tile " << tile;
    }
  };
  const auto panel = [](int side) { return BgMapBuffer(0) + 9 * 32 + (side ? 16 : 1); };
  const auto step = [&](uint16_t key) {
    Press(key);
    for (int n = 0; n < 8; ++n) driver_.Frame();
  };
  // The grid: 0 (its panel drawn again), 1, 2, 5, 4, 3, 6, 7.
  step(kKeyRight);
  for (const uint16_t key :
       {kKeyLeft, kKeyRight, kKeyRight, kKeyDown, kKeyLeft, kKeyLeft, kKeyDown, kKeyRight}) {
    step(key);
    const std::string where = "grid, unit " + std::to_string(State()->cursor);
    iconsShown(panel(0), GetPrepListUnit(State()->cursor), where);
    EXPECT_EQ(std::vector<uint8_t>(frameTiles, frameTiles + frames.size()), frames) << where;
  }
  ASSERT_EQ(State()->cursor, kUnits - 1);
  // The partner choice for the last unit: 6, 3, 4, 5, 2, 1, 0.
  Press(kKeyA);
  ASSERT_GE(driver_.RunUntil([this] { return AtLabelCommands(); }, 60), 0);
  step(kKeyA);
  for (const uint16_t key : {uint16_t{0}, kKeyUp, kKeyRight, kKeyRight, kKeyUp, kKeyLeft, kKeyLeft}) {
    if (key) step(key);
    const std::string where = "partner choice, unit " + std::to_string(State()->cursor);
    iconsShown(panel(0), UnitBySlot(kUnits), where + ", the chosen unit's panel");
    iconsShown(panel(1), GetPrepListUnit(State()->cursor), where + ", the partner's panel");
    EXPECT_EQ(std::vector<uint8_t>(frameTiles, frameTiles + frames.size()), frames) << where;
  }
  // Back to the commands, and Use.
  step(kKeyB);
  step(kKeyDown);
  Press(kKeyA);
  ASSERT_GE(driver_.RunUntil(
                [] {
                  Proc* use = ProcFindByScript(kPrepItemUseScript);
                  return use && use->routine != nullptr && !IsBrightnessFadeInRunning();
                },
                120),
            0);
  driver_.Frame();
  iconsShown(BgMapBuffer(0) + 9 * 32 + 2, UnitBySlot(kUnits), "the Use screen");
}

// The window graphics the screen reads show in the picture: the header's
// box from the frame sprites, the two frames on background 1 from the
// window tiles, and the window palette the screen keeps in background
// palette 2.
TEST_F(PrepItemsTest, TheBoxesAndFramesShowTheirPictures) {
  prep_item_screens_rom::PutPrepItemScreenPictures(rom_.Builder());
  prep_item_screens_rom::PutWindowColourRamps(rom_.Builder());
  PrepChapter(8);
  Open(2);
  driver_.Frame();
  const std::vector<uint32_t> picture = RenderShownPicture();
  const auto shows = [&picture](int x, int y, uint16_t color) {
    return picture[static_cast<size_t>(240 * y + x)] == BgrToAbgr(color);
  };
  const uint16_t* frameColors = ConsoleAddress<const uint16_t>(kPrepFrameSpritePalette);
  const uint16_t* windowColors = ConsoleAddress<const uint16_t>(kWindowColorPalettes[0]);
  const int light = prep_item_screens_rom::kEdgeColor;
  EXPECT_TRUE(shows(137, 90, frameColors[light])) << "the header box's top left corner";
  EXPECT_TRUE(shows(136 + 8 * 9 + 6, 89 + 8 * 5 + 6, frameColors[light])) << "its bottom right corner";
  EXPECT_TRUE(shows(1, 1, windowColors[light])) << "the grid's frame";
  EXPECT_TRUE(shows(1, 8 * 19 + 1, windowColors[light])) << "the panels' frame";
  for (int i = 0; i < 16; ++i) EXPECT_EQ(gPaletteBuffer[2 * 16 + i], windowColors[i]) << i;
}

}  // namespace

namespace {

// The header window and the command box share a place on background 0:
// each reads its own words and nothing of the other's, in preparations and
// with the world map's third header line.
TEST_F(PrepItemsTest, TheCommandBoxAndTheHeaderWindowReadOnlyTheirOwnWords) {
  struct Case {
    const char* name;
    bool worldMap;
    std::vector<std::string> header;
    std::vector<std::string> commands;
  };
  const Case cases[] = {
      {"preparations", false, {"Pick", "whose", "items"}, {"Swap", "List", "Use", "Give", "Take", "Arms"}},
      {"world map",
       true,
       {"Manage", "Pick", "whose", "items"},
       {"Swap", "List", "Use", "Give", "Take", "Sell"}},
  };
  // The words inside the window's place, x 136..231 and y 80..143: the line
  // scroll shows the text layer 4 lines below its map rows there.
  const auto words = [] {
    const std::vector<uint32_t> picture = RenderShownPicture();
    constexpr int kLeft = 136, kTop = 80, kWidth = 96, kHeight = 64;
    std::vector<uint32_t> crop;
    for (int y = kTop; y < kTop + kHeight; ++y)
      crop.insert(crop.end(), picture.begin() + 240 * y + kLeft, picture.begin() + 240 * y + kLeft + kWidth);
    std::vector<std::string> read;
    for (const PictureTextLine& line : ReadPictureText(crop.data(), kWidth, kHeight)) {
      std::istringstream split(line.text);
      for (std::string word; split >> word;) read.push_back(word);
    }
    return read;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int ids[] = {1398, 1399, 1400, 1404, 1402, c.worldMap ? 1401 : 1403};
    for (size_t i = 0; i < c.commands.size(); ++i) rom_.SetText(ids[i], c.commands[i]);
    rom_.SetText(1381, "Pick whose");
    rom_.SetText(1382, "items");
    rom_.SetText(1620 + kGmapBaseItems, "Manage");
    ReadableUnits();
    if (c.worldMap)
      OpenFromBaseMenu(kGmapBaseItems, 2);
    else
      Open(2);
    EXPECT_EQ(words(), c.header) << "the grid's header";
    Press(kKeyA);
    ASSERT_GE(driver_.RunUntil([this] { return AtLabelCommands(); }, 60), 0);
    driver_.Frame();
    EXPECT_EQ(words(), c.commands) << "the command box";
    Press(kKeyB);
    driver_.Frame();
    EXPECT_EQ(words(), c.header) << "the header again";
    GetWorldMapState().flags &= static_cast<uint8_t>(~kWorldMapActive);
    ProcSystemInit();
  }
}

// The header's lines stand inside their box: each line's letters (its
// cell's rows 6 to 15) below the box's top row and above its bottom row,
// the preparations' two lines and the world map's three.
TEST_F(PrepItemsTest, TheHeadersLinesStandInsideItsBox) {
  for (const bool worldMap : {false, true}) {
    SCOPED_TRACE(worldMap ? "world map" : "preparations");
    rom_.SetText(1381, "Pick whose");
    rom_.SetText(1382, "items");
    rom_.SetText(1620 + kGmapBaseItems, "Manage");
    ReadableUnits();
    if (worldMap)
      OpenFromBaseMenu(kGmapBaseItems, 2);
    else
      Open(2);
    driver_.Frame();
    int top = 160, bottom = 0;
    PrepItemsTestSpritesShown([&](const uint16_t* attributes) {
      if (attributes[2] >> 12 != kPrepItemsTestBoxPalette) return false;
      top = std::min(top, attributes[0] & 0xFF);
      bottom = std::max(bottom, (attributes[0] & 0xFF) + 8);
      return true;
    });
    ASSERT_LT(top, bottom) << "the header's box";
    // The box's inside, x 144-215, from y 72 down.
    const std::vector<uint32_t> picture = RenderShownPicture();
    constexpr int kLeft = 144, kTop = 72, kWidth = 72, kHeight = 88;
    std::vector<uint32_t> crop;
    for (int y = kTop; y < kTop + kHeight; ++y)
      crop.insert(crop.end(), picture.begin() + 240 * y + kLeft, picture.begin() + 240 * y + kLeft + kWidth);
    const std::vector<PictureTextLine> lines = ReadPictureText(crop.data(), kWidth, kHeight);
    EXPECT_EQ(lines.size(), worldMap ? 3u : 2u);
    for (const PictureTextLine& line : lines) {
      EXPECT_GE(kTop + line.y + 6, top + 8) << line.text << " under the box's top row";
      EXPECT_LE(kTop + line.y + 16, bottom - 8) << line.text << " above the box's bottom row";
    }
    GetWorldMapState().flags &= static_cast<uint8_t>(~kWorldMapActive);
    ProcSystemInit();
  }
}

// The commands' hand stands beside the words at every phase of its wobble,
// on each of the six commands, each word as wide as its four tiles: neither
// the command's own words nor the other column's lie under its box, and
// every word reads whole in the box.
TEST_F(PrepItemsTest, TheCommandsHandStandsBesideEveryCommandsWords) {
  const int ids[] = {1398, 1399, 1400, 1404, 1402, 1403};
  std::vector<std::string> commands;
  for (const char* base : {"Swap", "List", "Use", "Give", "Take", "Arms"}) {
    commands.push_back(ReadableWidened(base, 32));
    rom_.SetText(ids[commands.size() - 1], commands.back());
  }
  ReadableUnits();
  Open(2);
  Press(kKeyA);
  ASSERT_GE(driver_.RunUntil([this] { return AtLabelCommands(); }, 60), 0);
  driver_.Frame();
  // The words of the box's place, x 136..239 and y 80..143.
  const std::vector<uint32_t> picture = RenderShownPicture();
  constexpr int kLeft = 136, kTop = 80, kWidth = 104, kHeight = 64;
  std::vector<uint32_t> crop;
  for (int y = kTop; y < kTop + kHeight; ++y)
    crop.insert(crop.end(), picture.begin() + 240 * y + kLeft, picture.begin() + 240 * y + kLeft + kWidth);
  std::vector<std::string> read;
  for (const PictureTextLine& line : ReadPictureText(crop.data(), kWidth, kHeight)) {
    std::istringstream split(line.text);
    for (std::string word; split >> word;) read.push_back(word);
  }
  EXPECT_EQ(read, commands) << "every command whole";
  // Through the commands in the order 0, 1, 3, 2, 4, 5.
  for (const uint16_t key : {uint16_t{0}, kKeyRight, kKeyDown, kKeyLeft, kKeyDown, kKeyRight}) {
    if (key) Press(key);
    for (int n = 0; n < 8; ++n) driver_.Frame();  // the glide
    const int command = State()->command;
    for (int phase = 0; phase < 32; ++phase) {
      driver_.Frame();
      const std::vector<QueuedSprite> hands = QueuedInLayer(kPointingHandLayer);
      ASSERT_EQ(hands.size(), 1u);
      EXPECT_EQ(BgInkColumns(0, 10 + 2 * (command / 2), hands[0].x, hands[0].x + 16), std::vector<int>{})
          << "command " << command << ", phase " << phase;
    }
  }
}

}  // namespace

namespace {

// The partner choice sets itself up, the command box's words leaving with
// the box, and its two item panels follow one frame later.
TEST_F(PrepItemsTest, ThePartnerChoiceDrawsTheItemPanelsAFrameAfterItsSetUp) {
  Open(2);
  Press(kKeyA);
  ASSERT_GE(driver_.RunUntil([this] { return AtLabelCommands(); }, 60), 0);
  driver_.Frame();
  const auto partnerPanel = [] {
    std::vector<uint16_t> tiles;
    for (int row = 9; row < 9 + 2 * kUnitItemSlots; ++row)
      tiles.insert(tiles.end(), BgMapBuffer(0) + row * 32 + 16, BgMapBuffer(0) + row * 32 + 30);
    return tiles;
  };
  driver_.Frame(kKeyA);  // trade
  int frames = 0;
  while (State()->commandWindow && frames < 10) {
    driver_.Frame();
    ++frames;
  }
  ASSERT_EQ(State()->commandWindow, 0) << "the partner choice set up";
  // The command box is gone from this frame on, and its words with it
  // (rows 10-16, columns 18-27 of background 0).
  for (int row = 10; row <= 16; ++row)
    for (int column = 18; column < 28; ++column)
      EXPECT_EQ(BgMapBuffer(0)[row * 32 + column], 0) << "row " << row << " column " << column;
  const std::vector<uint16_t> atSetUp = partnerPanel();
  driver_.Frame();
  const std::vector<uint16_t> next = partnerPanel();
  driver_.Frame();
  EXPECT_NE(atSetUp, next) << "not yet drawn in the set-up's frame";
  EXPECT_EQ(next, partnerPanel()) << "drawn in the next";
  EXPECT_NE(next, std::vector<uint16_t>(next.size(), 0));
}

}  // namespace

namespace {

// The partner choice shows the partner's face beside the command box's
// frame sprites: back from it with B, the frame's tiles are whole and the
// command box's corner shows in the picture.
TEST_F(PrepItemsTest, ThePartnersFaceLeavesTheFrameSpritesWhole) {
  prep_item_screens_rom::PutPrepItemScreenPictures(rom_.Builder());
  prep_item_screens_rom::PutWindowColourRamps(rom_.Builder());
  road_preparations_rom::PutGoldIndicator(rom_.Builder());
  ReadableUnits();
  Open(2);
  // The box's top left corner is the sheet's first tile.
  const std::vector<uint16_t> box = SpriteTilesOf(kPrepItemsTestBoxPalette);
  ASSERT_FALSE(box.empty());
  const uint8_t* sheet =
      ConsoleAddress<const uint8_t>(kObjVramBase + 32u * *std::min_element(box.begin(), box.end()));
  const auto frameTiles = [sheet] { return std::vector<uint8_t>(sheet, sheet + 16 * 32); };
  const std::vector<uint8_t> before = frameTiles();
  Press(kKeyA);
  ASSERT_GE(driver_.RunUntil([this] { return AtLabelCommands(); }, 60), 0);
  driver_.Frame(kKeyA);  // trade: the partner choice
  ASSERT_GE(driver_.RunUntil([this] { return Ready(screen_) && !State()->commandWindow; }, 60), 0);
  ASSERT_NE(gFaceSlots[1], nullptr) << "the partner's face shows";
  Press(kKeyB);
  ASSERT_GE(driver_.RunUntil([this] { return AtLabelCommands() && State()->commandWindow; }, 60), 0);
  driver_.Frame();
  EXPECT_EQ(frameTiles(), before);
  const uint16_t* frameColors = ConsoleAddress<const uint16_t>(kPrepFrameSpritePalette);
  const std::vector<uint32_t> picture = RenderShownPicture();
  for (int x = 136; x < 140; ++x)
    EXPECT_EQ(picture[240 * 82 + x], BgrToAbgr(frameColors[prep_item_screens_rom::kEdgeColor]))
        << "the command box's top left corner, x " << x;
}

// The screen that starts the Items screen fades the picture out through its
// palettes: the help box's colours are loaded again with the screen.
TEST_F(PrepItemsTest, TheHelpBoxHasItsColoursAfterTheStartersFade) {
  for (int i = 1; i < 16; ++i)
    rom_.Builder().Put16(kPrepItemsTestHelpColors + 2u * i, static_cast<uint16_t>(0x3300 + i));
  rom_.Install();
  std::fill(std::begin(gPaletteBuffer), std::end(gPaletteBuffer), 0);
  Open(2);
  const uint16_t* help = ConsoleAddress<const uint16_t>(kPrepItemsTestHelpColors);
  for (int i = 1; i < 16; ++i) EXPECT_EQ(gPaletteBuffer[(16 + 5) * 16 + i], help[i]) << "colour " << i;
}

}  // namespace

namespace {

// A screen before this one (the level-up box of a promotion) may leave the
// face slots placed over the hand's and the help hint's sprite tiles: the
// Items screen shows its faces at their own places, and the hand's tiles
// read as after a start from the default places.
TEST_F(PrepItemsTest, TheFacesShowAtTheirOwnPlacesWhateverLayoutWasLeft) {
  const FaceSlotPlace leftOver[kFaceSlotCount] = {{0, 15}, {0x5000, 7}, {0x4000, 8}, {0x7000, 9}};
  std::vector<uint8_t> handRows[2];
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "the default places" : "the level-up's places left");
    ReadableUnits();
    SetFaceSlotLayout(run == 0 ? nullptr : leftOver);
    Open(2);
    Press(kKeyA);
    ASSERT_GE(driver_.RunUntil([this] { return AtLabelCommands(); }, 60), 0);
    driver_.Frame();
    ASSERT_NE(gFaceSlots[0], nullptr);
    const uint8_t* rows = ConsoleAddress<const uint8_t>(kObjVramBase);
    handRows[run].assign(rows, rows + 2 * 32 * 32);  // sprite tile rows 0 and 1
    ProcSystemInit();
    for (Proc*& face : gFaceSlots) face = nullptr;
  }
  EXPECT_EQ(handRows[1], handRows[0]);
}

}  // namespace

namespace {

// Each unit's map sprite stands at x = 64 x column + 24, in the grid, while
// the command menu is open and in the partner choice; where the hand
// chooses a unit it stands over the figure's left part, its box from the
// end of the name line before the figure (8 pixels before it).
TEST_F(PrepItemsTest, TheMapSpritesStandAtTheirColumnsWithTheHandOverTheirLeftPart) {
  enum Mode { kGrid, kCommands, kPartner };
  struct Case {
    const char* name;
    Mode mode;
    int column;
  };
  const Case cases[] = {
      {"grid, column 0", kGrid, 0},       {"grid, column 1", kGrid, 1},
      {"grid, column 2", kGrid, 2},       {"commands", kCommands, 0},
      {"partner, column 0", kPartner, 0}, {"partner, column 1", kPartner, 1},
      {"partner, column 2", kPartner, 2},
  };
  // The fixture's class stands 32 pixels tall: row 0's sprites start above
  // the picture, in the attribute's wrapped-around rows. An entry the
  // sprite buffer hid (y 160, x 0) keeps the tile and palette it had.
  const auto spritesX = [] {
    std::vector<int> xs;
    const uint16_t* oam = ConsoleAddress<const uint16_t>(kOamBase);
    for (size_t entry = 0; entry < kOamSize / 8; ++entry) {
      const uint16_t* a = oam + 4 * entry;
      if (a[0] == kHiddenSpriteY && a[1] == 0) continue;
      if ((a[0] & 0x0300) != 0x0200 && a[2] >> 12 == 12) xs.push_back(a[1] & 0x1FF);
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    return xs;
  };
  constexpr uint32_t kSpriteTable = 0x08200000;
  map_sprite_rom::PutFullTable(rom_.Builder(), kSpriteTable);
  map_interface_rom::PutArmyColors(rom_.Builder());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrepChapter(8);
    BuildMapSpriteTable(ConsoleAddress<const uint8_t>(kSpriteTable));
    // The partner choice's hand never rests on the chosen unit: a fourth
    // unit, below the first row, is the one chosen there.
    Open(c.mode == kPartner ? 4 : 3);
    if (c.mode == kPartner) Press(kKeyDown);
    if (c.mode != kGrid) {
      Press(kKeyA);
      ASSERT_GE(driver_.RunUntil([this] { return AtLabelCommands(); }, 60), 0);
    }
    if (c.mode == kPartner) {
      Press(kKeyA);  // trade
      ASSERT_GE(driver_.RunUntil([this] { return ProcScriptLabel(screen_) == kPrepItemsLabelPartner; }, 60),
                0);
      for (int n = 0; n < 3; ++n) Press(kKeyLeft);
    }
    if (c.mode != kCommands)
      for (int n = 0; n < c.column; ++n) Press(kKeyRight);
    for (int n = 0; n < 8; ++n) driver_.Frame();
    EXPECT_EQ(spritesX(), (std::vector<int>{24, 88, 152}));
    if (c.mode == kCommands) continue;
    ASSERT_EQ(State()->cursor, c.column);
    // The hand's 16 pixels, at rest (a pixel short of its place when it
    // glided in from the left): from the name line's end before the figure
    // at the most, into the figure.
    const int handLeft = GetPointingHandX() - 14;
    const int sprite = 64 * c.column + 24;
    EXPECT_GE(handLeft, sprite - 8);
    EXPECT_LE(handLeft, sprite - 7);
  }
}

}  // namespace

namespace {

struct PrepItemsTestBox {
  int x, y, width, height;
};
bool PrepItemsTestBoxesMeet(const PrepItemsTestBox& a, const PrepItemsTestBox& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The shown sprites' boxes in sprite palette `palette`.
std::vector<PrepItemsTestBox> PrepItemsTestSpriteBoxes(int palette) {
  static constexpr int kSizes[3][4][2] = {{{8, 8}, {16, 16}, {32, 32}, {64, 64}},
                                          {{16, 8}, {32, 8}, {32, 16}, {64, 32}},
                                          {{8, 16}, {8, 32}, {16, 32}, {32, 64}}};
  std::vector<PrepItemsTestBox> boxes;
  PrepItemsTestSpritesShown([&](const uint16_t* a) {
    const int shape = a[0] >> 14;
    if (a[2] >> 12 == palette && shape < 3)
      boxes.push_back(
          {a[1] & 0x1FF, a[0] & 0xFF, kSizes[shape][a[1] >> 14][0], kSizes[shape][a[1] >> 14][1]});
    return false;
  });
  return boxes;
}

// Gold of one to six digits: the gold indicator, the digits with their icon
// and the help hint stand apart in the band under the command box, and the
// icon ends in the panel's last column (x 231).
TEST_F(PrepItemsTest, GoldOfUpToSixDigitsStandsApartFromItsIndicatorAndTheHint) {
  for (const int amount : {9, 9999, 10000, 999999}) {
    SCOPED_TRACE(amount);
    PrepChapter(8);
    Open(2);
    gPlayState.gold = static_cast<uint32_t>(amount);
    Press(kKeyA);
    ASSERT_GE(driver_.RunUntil([this] { return AtLabelCommands(); }, 60), 0);
    driver_.Frame();
    const std::vector<PrepItemsTestBox> indicator = PrepItemsTestSpriteBoxes(11);
    ASSERT_EQ(indicator.size(), 1u);
    const std::vector<PrepItemsTestBox> hint = PrepItemsTestSpriteBoxes(9);
    ASSERT_FALSE(hint.empty());
    int cells = 0;
    for (int row = 17; row <= 18; ++row)
      for (int column = 18; column < 32; ++column) {
        if (BgMapBuffer(0)[row * 32 + column] == 0) continue;
        ++cells;
        EXPECT_LE(column, 28) << "inside the panel";
        const PrepItemsTestBox cell{8 * column, 8 * row, 8, 8};
        EXPECT_FALSE(PrepItemsTestBoxesMeet(cell, indicator[0])) << "the indicator over column " << column;
        for (const PrepItemsTestBox& piece : hint)
          EXPECT_FALSE(PrepItemsTestBoxesMeet(cell, piece)) << "the hint over column " << column;
      }
    EXPECT_GE(cells, 2 * (static_cast<int>(std::to_string(amount).size()) + 1)) << "the digits and the icon";
    for (const PrepItemsTestBox& piece : hint) EXPECT_FALSE(PrepItemsTestBoxesMeet(piece, indicator[0]));
  }
}

}  // namespace

namespace {

// A name wider than its line, with the hand on the unit to its right, is
// cut before the glyph that would pass its line (and, chosen, within its
// panel's line): no ink of a column-0 name at x 80 or beyond, and none
// under the hand's box, which starts there.
TEST_F(PrepItemsTest, ALongNameInTheGridEndsAtItsLineClearOfTheNextColumnsHand) {
  ReadableUnits();
  rom_.SetText(0xB01, "Wolfgangwilhelm");
  rom_.Install();
  Open(2);
  Press(kKeyRight);
  for (int frame = 0; frame < 12; ++frame) driver_.Frame();
  // Grid row 0: tile rows 0 and 1 of background 2; column 0's name from
  // tile column 5 (x 40).
  int rightmost = -1;
  int inked = 0;
  for (int tileRow = 0; tileRow < 2; ++tileRow)
    for (int column = 5; column < 10; ++column) {
      const uint16_t entry = BgMapBuffer(2)[tileRow * 32 + column];
      const uint8_t* tile = ConsoleAddress<const uint8_t>(kVramBase + 32u * (entry & 0x3FF));
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
          const int pixel = tile[4 * y + x / 2] >> (4 * (x & 1)) & 0xF;
          if (pixel == 0) continue;
          ++inked;
          rightmost = std::max(rightmost, 8 * column + x);
        }
    }
  EXPECT_GT(inked, 0) << "the name shows";
  EXPECT_GE(rightmost, 70) << "the name takes its line";
  EXPECT_LT(rightmost, 80);
  EXPECT_GE(GetPointingHandX() - 14, 80) << "the hand's box after the name's line";
  // Chosen, the name heads the unit's panel within its 40 pixels: the
  // screen checker finds no glyph written past its line.
  Press(kKeyA);
  ASSERT_GE(driver_.RunUntil([this] { return AtLabelCommands(); }, 60), 0);
  driver_.Frame();
}

// Names as wide as their lines, three to a row: each reads whole whatever
// the hand or the chosen marker does, the same length as the cursor moves.
TEST_F(PrepItemsTest, AGridNameAsWideAsItsLineReadsWholeWhereverTheHandStands) {
  ReadableUnits();
  PutWideNames(3);
  const std::string* names = kWideFigureNames;
  Open(3);
  struct Case {
    const char* state;
    uint16_t key;  // pressed from the state before
    int rooms[3];
  };
  const Case cases[] = {
      {"the hand on the first column", 0, {40, 40, 40}},
      {"the hand on the second column", kKeyRight, {40, 40, 40}},
      {"the hand on the third column", kKeyRight, {40, 40, 40}},
      {"the hand back on the second column", kKeyLeft, {40, 40, 40}},
      {"the third column chosen, its marker there", kKeyRight | kKeyA, {40, 40, 40}},
  };
  ASSERT_NE(list_figures::TextWithin(names[0], 30), list_figures::TextWithin(names[0], 40));
  for (const Case& c : cases) {
    if (c.key & ~kKeyA) Press(static_cast<uint16_t>(c.key & ~kKeyA));
    for (int frame = 0; frame < 12; ++frame) driver_.Frame();
    if (c.key & kKeyA) {
      Press(kKeyA);
      ASSERT_GE(driver_.RunUntil([this] { return AtLabelCommands(); }, 60), 0) << c.state;
      for (int frame = 0; frame < 4; ++frame) driver_.Frame();
    }
    std::string shown;
    for (const PictureTextLine& line : ReadShownText()) shown += line.text + "\n";
    const std::string row = list_figures::TextWithin(names[0], c.rooms[0]) + "  " +
                            list_figures::TextWithin(names[1], c.rooms[1]) + "  " +
                            list_figures::TextWithin(names[2], c.rooms[2]);
    EXPECT_NE(shown.find(row), std::string::npos) << c.state << ": " << row << " in\n" << shown;
  }
}

}  // namespace

namespace {

// Figures larger than their places beside names as wide as their lines: a
// 32 x 32 one in the grid's middle column (its name before it) and a 16 x
// 32 one in the last column of the row below it, where at full size it
// would rise into the first row. Each figure stands whole in its 16 x 16
// cell, on no other figure or name, and every name reads whole, in the grid
// and with the unit chosen, its panel and commands shown.
TEST_F(PrepItemsTest, FiguresLargerThanTheirPlacesStandInTheirCellsBesideWholeNames) {
  PutWideFigureUnits(6);
  const std::string* names = kWideFigureNames;
  wideUnit_ = 2;
  tallUnit_ = 6;
  Open(6);
  std::string shown;
  for (const PictureTextLine& line : ReadShownText()) shown += line.text + "\n";
  const std::string row = list_figures::TextWithin(names[0], 40) + "  " +
                          list_figures::TextWithin(names[1], 40) + "  " +
                          list_figures::TextWithin(names[2], 40);
  ASSERT_NE(list_figures::TextWithin(names[0], 40), list_figures::TextWithin(names[0], 32 - kNameFigureGap));
  EXPECT_NE(shown.find(row + "\n" + row + "\n"), std::string::npos) << row << " twice in\n" << shown;
  EXPECT_EQ(list_figures::FiguresOverInk(2), "");
  // The cells: x 24, 88 and 152, from y 4 a row each 16 pixels.
  int figures = 0;
  EXPECT_EQ(list_figures::FiguresOutOfTheirCells(24, 64, 4, &figures), "");
  EXPECT_EQ(figures, 6);
  Press(kKeyRight);
  Press(kKeyA);
  ASSERT_GE(driver_.RunUntil([this] { return AtLabelCommands(); }, 60), 0);
  driver_.Frame();
  for (int bg = 0; bg < 3; ++bg) EXPECT_EQ(list_figures::FiguresOverInk(bg), "") << "BG" << bg;
  EXPECT_EQ(list_figures::FiguresOutOfTheirCells(24, 64, 4, &figures), "");
}

// A unit drawn 32 pixels wide in the last column of the rows the chosen
// unit's panel stands across (the view's third and fourth rows), whose
// figure grows left from x 136: the panel's level and experience, at their
// widest, end before it, with the commands open.
TEST_F(PrepItemsTest, AWideFigureInTheLastColumnStandsClearOfTheChosenUnitsFigures) {
  PutWideFigureUnits(12);
  wideUnit_ = 9;  // row 2, column 2
  Open(12);
  PrepUnit(12)->unitClass = ClassSheetOf(kPrepItemsTestWideClass);  // row 3, column 2
  MapUnit* unit = UnitBySlot(1);
  unit->level = 20;
  unit->exp = 99;
  Press(kKeyA);
  ASSERT_GE(driver_.RunUntil([this] { return AtLabelCommands(); }, 60), 0);
  driver_.Frame();
  EXPECT_EQ(list_figures::FiguresOverInk(0), "");
}

// The rightmost inked pixel of a grid name's cells (its row's two tile rows
// of background 2, its five tiles after the sprite), -1 where none is.
int NameInkRight(int row, int column) {
  int rightmost = -1;
  for (int tileRow = 2 * row; tileRow < 2 * row + 2; ++tileRow)
    for (int cell = 5 + 8 * column; cell < 10 + 8 * column; ++cell) {
      const uint16_t entry = BgMapBuffer(2)[tileRow % 32 * 32 + cell];
      const uint8_t* tile = ConsoleAddress<const uint8_t>(kVramBase + 32u * (entry & 0x3FF));
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
          if (tile[4 * y + x / 2] >> (4 * (x & 1)) & 0xF) rightmost = std::max(rightmost, 8 * cell + x);
    }
  return rightmost;
}

// Five rows of names as wide as their lines, a unit drawn 32 pixels wide in
// the last row's middle column: the name before it has its whole line at
// rest with that row in the band, its figure drawn, and on every frame of
// the list scrolling back up, as the row leaves the band and its figures
// stop being drawn: the name keeps its length as the figures come and go.
TEST_F(PrepItemsTest, ANameBesideAWideFigureKeepsItsWholeLineAsTheListScrolls) {
  constexpr int kUnits = 15;
  PutWideFigureUnits(kUnits);
  wideUnit_ = 14;  // row 4, column 1
  Open(kUnits);
  const PrepItemsProc* s = ProcUserArea<PrepItemsProc>(screen_);
  // Down to the last row, the list scrolled a row.
  for (int step = 0; step < 4; ++step) {
    Press(kKeyDown);
    for (int frame = 0; frame < 12; ++frame) driver_.Frame();
  }
  ASSERT_EQ(s->scroll, 16);
  const int nameX = 40;
  const int wholeRight = NameInkRight(4, 0);
  EXPECT_GE(wholeRight, nameX + 32 - kNameFigureGap) << "at rest, beside the figure, the whole name";
  // Up to the second row, where the list scrolls back.
  for (int step = 0; step < 2; ++step) {
    Press(kKeyUp);
    for (int frame = 0; frame < 12; ++frame) driver_.Frame();
  }
  ASSERT_EQ(s->scroll, 16);
  driver_.Play(KeyScript().Tap(kKeyUp, 0));
  int frames = 0;
  for (int frame = 0; frame < 24 && (frames == 0 || s->scroll % kPrepItemsRowHeight != 0); ++frame) {
    driver_.Frame();
    if (s->scroll % kPrepItemsRowHeight == 0) continue;
    ++frames;
    EXPECT_EQ(NameInkRight(4, 0), wholeRight) << "scrolling, frame " << frames;
  }
  EXPECT_GT(frames, 1) << "the list scrolls";
}

// The grid shows four rows in its window (y 4-67); the row drawn below them
// for the scroll, and a row of a longer list, must not stand over the unit
// panel under the window, nor the row scrolled out above them over the
// frame above it, and while the chosen unit's panel covers the
// grid's lower left (columns 0 and 1 from the view's third row), the
// names there must not run under the panel's name and level.
TEST_F(PrepItemsTest, TheGridShowsOnlyInItsWindow) {
  constexpr int kUnits = 14;  // five rows
  constexpr uint32_t kSpriteTable = 0x08200000;
  map_sprite_rom::PutFullTable(rom_.Builder(), kSpriteTable);
  PrepChapter(8);
  for (int character = 1; character <= kUnits; ++character) {
    CharacterSheet sheet = Character(character, 1);
    sheet.nameTextId = static_cast<uint16_t>(0xB00 + character);
    rom_.PutCharacter(character, sheet);
    rom_.SetText(sheet.nameTextId, "WWWWWWW");
  }
  // The army's sprite colours, so that the map sprites show.
  for (int i = 1; i < 16; ++i) rom_.Builder().Put16(kMapSpritePalettesRom + 2 * i, 0x2000 + i);
  map_interface_rom::PutMapInterfaceSheet(rom_.Builder());  // the hand shows
  rom_.Install();
  BuildMapSpriteTable(ConsoleAddress<const uint8_t>(kSpriteTable));
  Open(kUnits);
  constexpr int kBandTop = 4, kBandBottom = 68;
  // The pixels where background 2 (the grid's names) shows: the picture
  // with and without it.
  const auto gridPixels = [] {
    const std::vector<uint32_t> shown = RenderShownPicture();
    const uint16_t control = Reg16(kRegDisplayControl);
    Reg16(kRegDisplayControl) = static_cast<uint16_t>(control & ~kDisplayBg2);
    const std::vector<uint32_t> without = RenderShownPicture();
    Reg16(kRegDisplayControl) = control;
    std::vector<std::pair<int, int>> at;
    for (int y = 0; y < 160; ++y)
      for (int x = 0; x < 240; ++x)
        if (shown[static_cast<size_t>(y * 240 + x)] != without[static_cast<size_t>(y * 240 + x)])
          at.emplace_back(x, y);
    return at;
  };
  // The highest and lowest lines of the units' map sprites (sprite palette
  // 12), by the part of its box a sprite shows (a scaled figure fills only
  // part of it).
  const auto spritesSpan = [] {
    PictureSources sources;
    ComposePictureSources(&sources);
    const uint16_t* oam = ConsoleAddress<const uint16_t>(kOamBase);
    std::pair<int, int> span = {kScreenHeight, 0};
    for (int n = 0; n < kPictureSprites; ++n) {
      const uint16_t* a = oam + 4 * n;
      const int tile = a[2] & 0x3FF;
      if (!sources.sprites[n].drawn || a[2] >> 12 != 12 || tile < kMapSpriteVramTile ||
          tile >= kMapSpriteVramTile + 0x80)
        continue;
      const PictureSprite shown = ShownSpriteBox(n, sources.sprites[n]);
      if (shown.y >= kScreenHeight || shown.y + shown.height <= 0) continue;
      span.first = std::min(span.first, shown.y);
      span.second = std::max(span.second, shown.y + shown.height);
    }
    return span;
  };
  struct Step {
    const char* name;
    uint16_t keys;
    bool panel;  // the chosen unit's panel covers the grid's lower left
  };
  const Step steps[] = {
      {"the grid", 0, false},
      {"the commands", kKeyA, true},
      {"the partner choice", kKeyA, false},
      {"back to the grid", kKeyB, false},
      {"the grid scrolled to its last row", kKeyDown, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.keys == kKeyB) {
      Press(kKeyB);
      driver_.Play(KeyScript().Idle(10));
      Press(kKeyB);
    } else if (step.keys == kKeyDown) {
      for (int n = 0; n < 4; ++n) Press(kKeyDown);
    } else if (step.keys) {
      Press(step.keys);
    }
    driver_.Play(KeyScript().Idle(20));
    if (step.keys == kKeyDown) {
      ASSERT_GT(State()->scroll, 0);
    }
    const std::vector<std::pair<int, int>> at = gridPixels();
    ASSERT_FALSE(at.empty());
    int below = 0, underPanel = 0;
    for (const auto& [x, y] : at) {
      below += y < kBandTop || y >= kBandBottom;
      underPanel += step.panel && x < 152 && y >= 36;
    }
    EXPECT_EQ(below, 0) << "grid pixels outside its window";
    EXPECT_EQ(underPanel, 0) << "grid pixels under the chosen unit's panel";
    EXPECT_LE(spritesSpan().second, kBandBottom) << "a map sprite below the window";
    EXPECT_GE(spritesSpan().first, kBandTop) << "a map sprite above the window";
  }
}

}  // namespace
