// The preparations' item-use screen: what its page reads, the booster's
// notice and its markers, the level reduction, leaving once the last item
// is used, the return from a class change, and gauges against a cap of 0.
#include "screens/prep_item_use.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_clock.h"
#include "engine/core/play_state.h"
#include "engine/core/random.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/icons.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/display/vram_queue.h"
#include "engine/sound/music_control.h"
#include "engine/text/font.h"
#include "engine/text/glyph_cache.h"
#include "engine/text/line.h"
#include "engine/ui/help_box.h"
#include "engine/ui/window.h"
#include "events/text/face_portraits.h"
#include "events/text/face_slots.h"
#include "flow/world_map.h"
#include "flow/world_map_main.h"
#include "link/link_arena.h"
#include "port/core/io_registers.h"
#include "rules/item_effects.h"
#include "rules/items.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/map_sprites.h"
#include "screens/help_fillers.h"
#include "screens/prep_unit_list.h"
#include "screens/prep_windows.h"
#include "tests/harness/encoders.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/map_sprite_rom.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/road_battle_marks_rom.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/ui/face_places.h"
#include "tests/harness/ui/interface_test_support.h"
#include "tests/harness/ui/list_figures.h"

namespace {

constexpr ProcCommand kPrepItemUseTestHolderScript[] = {
    ProcCmdHalt(),
    ProcCmdEnd(),
};

constexpr int kPrepItemUseTestPlain = 201;
constexpr int kPrepItemUseTestCaplessClass = 2;
constexpr int kPrepItemUseTestClass = 1;

uint16_t PrepItemUseTestHeld(int kind, int uses = 1) { return static_cast<uint16_t>(kind | uses << 8); }

class PrepItemUseTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    ProcSystemInit();
    ResetSpriteLists();
    rom_.PutCharacter(1, Character(1, 1));
    ClassSheet sheet = Class(1);
    sheet.maxHp = 60;
    rom_.PutClass(1, sheet);
    ClassSheet capless{};
    capless.number = kPrepItemUseTestCaplessClass;
    rom_.PutClass(kPrepItemUseTestCaplessClass, capless);
    for (int kind = 91; kind <= 99; ++kind) rom_.PutItem(kind, Item(kind, 0, 9, 1, 10));
    rom_.PutItem(kItemDarkBooster, Item(kItemDarkBooster, 0, 9, 1, 10));
    rom_.PutItem(kItemLevelReduction, Item(kItemLevelReduction, 0, 9, 1, 10));
    rom_.PutItem(kPrepItemUseTestPlain, Item(kPrepItemUseTestPlain, 0, 9, 1, 10));
    for (int id = 19; id <= 29; ++id) rom_.SetText(id, "notice");
    rom_.SetText(61, "levels");
  }

  // The stat page as the road gives it: the readable font, its labels, and
  // class 1 with caps that let every value reach two digits.
  void PutStatPage() {
    PutReadableFont(rom_.Builder());
    const char* labels[] = {"HP", "Str", "Skl", "Spd", "Lck", "Def", "Res", "Con"};
    const int labelIds[] = {1227, 1248, 1230, 1231, 1232, 1233, 1234, 1241};
    for (int i = 0; i < 8; ++i) rom_.SetText(labelIds[i], labels[i]);
    ClassSheet sheet = Class(1);
    sheet.maxHp = 60;
    sheet.maxPower = sheet.maxSkill = sheet.maxSpeed = sheet.maxDefense = sheet.maxResistance = 30;
    sheet.maxConstitution = 30;
    sheet.constitution = 14;
    rom_.PutClass(1, sheet);
  }

  // Hit points (kept full), strength, skill, speed, luck, defence and
  // resistance.
  static void GiveStats(MapUnit* unit, const std::array<int, 7>& stats) {
    unit->maxHp = unit->hp = static_cast<int8_t>(stats[0]);
    unit->power = static_cast<int8_t>(stats[1]);
    unit->skill = static_cast<int8_t>(stats[2]);
    unit->speed = static_cast<int8_t>(stats[3]);
    unit->luck = static_cast<int8_t>(stats[4]);
    unit->defense = static_cast<int8_t>(stats[5]);
    unit->resistance = static_cast<int8_t>(stats[6]);
  }
  MapUnit* Boot(int klass = 1) {
    rom_.Install();
    InitKeyState(gKeyState);
    InitDefaultFont();
    ResetSpriteAnimPool();
    GameOptions() = 0;
    MapUnit* unit = PlainUnit(1);
    unit->unitClass = ClassSheetOf(klass);
    unit->level = 10;
    unit->maxHp = unit->hp = 20;
    holder_ = ProcSpawn(kPrepItemUseTestHolderScript, 3);
    screen_ = StartPrepItemUse(unit, holder_);
    return unit;
  }

  void Frame(uint16_t held = 0) {
    FeedKeyState(gKeyState, held);
    TickPlayFrameCounter();
    ResetSpriteLists();
    for (int tree = 0; tree < 6; ++tree) ProcRunTree(gProcTreeRoots[tree]);
  }

  PrepItemUseProc* Screen() {
    Proc* proc = ProcFindByScript(kPrepItemUseScript);
    return proc ? ProcUserArea<PrepItemUseProc>(proc) : nullptr;
  }

  // The screen open on a unit holding an item, its class drawn by map
  // sprite `mapSprite` of the example table and named by text `nameText`.
  void OpenWithClassFigure(int mapSprite, uint16_t nameText = 0) {
    ClassSheet sheet = Class(kPrepItemUseTestClass);
    sheet.maxHp = 60;
    sheet.mapSprite = static_cast<uint8_t>(mapSprite);
    if (nameText) sheet.nameTextId = nameText;
    rom_.PutClass(kPrepItemUseTestClass, sheet);
    constexpr uint32_t kSpriteTable = 0x08200000;
    map_sprite_rom::PutFullTable(rom_.Builder(), kSpriteTable);
    MapUnit* unit = Boot(kPrepItemUseTestClass);
    BuildMapSpriteTable(ConsoleAddress<const uint8_t>(kSpriteTable));
    unit->items[0] = PrepItemUseTestHeld(kPrepItemUseTestPlain);
    for (int n = 0; n < 40; ++n) Frame();
    ASSERT_NE(Screen(), nullptr);
  }

  Proc* holder_ = nullptr;
  Proc* screen_ = nullptr;
};

// The page as the player reads it, over backgrounds that the Items screen
// left written: the class, the unit's name and level, each label with its
// value whole (the gauges sit under the digits), the items, and nothing
// else.
TEST_F(PrepItemUseTest, ThePageReadsTheUnitWholeOverNothingLeftBehind) {
  PutReadableFont(rom_.Builder());
  const char* labels[] = {"HP", "Str", "Skl", "Spd", "Lck", "Def", "Res", "Con"};
  const int labelIds[] = {1227, 1248, 1230, 1231, 1232, 1233, 1234, 1241};
  for (int i = 0; i < 8; ++i) rom_.SetText(labelIds[i], labels[i]);
  CharacterSheet character = Character(1, 1);
  character.nameTextId = 0x600;
  rom_.PutCharacter(1, character);
  rom_.SetText(0x600, "Bram");
  ClassSheet sheet = Class(1);
  sheet.maxHp = 60;
  sheet.maxPower = sheet.maxSkill = sheet.maxSpeed = sheet.maxDefense = sheet.maxResistance = 20;
  sheet.maxConstitution = 20;
  sheet.constitution = 6;
  sheet.nameTextId = 0x601;
  rom_.PutClass(1, sheet);
  rom_.SetText(0x601, "Recruit");
  ItemSheet item = Item(kPrepItemUseTestPlain, 0, 9, 1, 10);
  item.nameTextId = 0x602;
  rom_.PutItem(kPrepItemUseTestPlain, item);
  rom_.SetText(0x602, "Blade");
  MapUnit* unit = Boot();
  unit->power = 7;
  unit->skill = 12;
  unit->speed = 9;
  unit->luck = 5;
  unit->defense = 4;
  unit->resistance = 13;
  unit->items[0] = PrepItemUseTestHeld(kPrepItemUseTestPlain, 40);
  // What the Items screen leaves: its own lines on backgrounds 0 and 2.
  PutStringAt(nullptr, BgMapBuffer(0) + 17 * 32 + 20, 0, 0, 6, "Gold");
  PutStringAt(nullptr, BgMapBuffer(2) + 4 * 32 + 2, 0, 0, 6, "Names");
  for (int n = 0; n < 40; ++n) Frame();
  ASSERT_NE(Screen(), nullptr);
  const auto read = [](int bg) {
    std::string text;
    for (const ReadTextLine& line : ReadBgText(bg))
      text += std::to_string(line.row) + ": " + line.text + "\n";
    return text;
  };
  EXPECT_EQ(read(0),
            "1: Recruit\n"
            "3: Bram  LV 10\n"
            "5: HP 20  Lck\n"
            "7: Str  7  Def\n"
            "9: Blade  40 Skl 12  Res\n"
            "11: Spd 9  Con\n");
  // The right column's values, on a background of their own beside their
  // labels.
  EXPECT_EQ(read(1), "5: 5\n7: 4\n9: 13\n11: 6\n");
  EXPECT_EQ(read(2), "");
}

// The class centred in its 64 pixels and the unit's name in its 48: the
// widest each allows reads whole, the name apart from the level's glyphs
// after it; one wider (the widest joiner's name, a translation's class)
// starts at its room's start and reads its first letters, its last whole
// letter within the room.
TEST_F(PrepItemUseTest, ANameOrClassWiderThanItsRoomReadsItsFirstLetters) {
  struct Case {
    const char* what;
    int namePixels;
    int classPixels;
  };
  const Case cases[] = {{"as wide as their rooms", 48, 64}, {"wider than their rooms", 56, 72}};
  PutReadableFont(rom_.Builder());
  CharacterSheet character = Character(1, 1);
  character.nameTextId = 0x600;
  rom_.PutCharacter(1, character);
  ClassSheet sheet = Class(1);
  sheet.nameTextId = 0x601;
  rom_.PutClass(1, sheet);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProcSystemInit();
    const std::string name = ReadableWidened("Mawbeln", c.namePixels);
    const std::string klass = ReadableWidened("Captain", c.classPixels);
    rom_.SetText(0x600, name);
    rom_.SetText(0x601, klass);
    Boot();
    for (int n = 0; n < 40; ++n) Frame();
    ASSERT_NE(Screen(), nullptr);
    std::map<int, std::string> rows;
    for (const ReadTextLine& line : ReadBgText(0)) rows[line.row] = line.text;
    EXPECT_EQ(rows[1], ReadableTextWithin(klass, 64));
    EXPECT_EQ(rows[3], ReadableTextWithin(name, 48) + " LV 10");
  }
}

// The left column's gain markers stand at x 176 on each stat's row: no
// label of the right column lies under an arrow (8 x 16 from there).
TEST_F(PrepItemUseTest, TheLeftColumnsMarkersStandOverNoLabel) {
  PutReadableFont(rom_.Builder());
  const int labelIds[] = {1227, 1248, 1230, 1231, 1232, 1233, 1234, 1241};
  for (const int id : labelIds) rom_.SetText(id, "Lck");
  Boot();
  for (int n = 0; n < 40; ++n) Frame();
  ASSERT_NE(Screen(), nullptr);
  for (const int markerY : {42, 58, 74, 90}) {
    for (int y = markerY; y < markerY + 16; ++y)
      EXPECT_EQ(BgMapBuffer(0)[y / 8 * 32 + 176 / 8], 0) << "the marker at y " << markerY << ", line " << y;
  }
}

TEST_F(PrepItemUseTest, BoostersNameTheirNoticeAndMarkOnlyTheStatsTheyRaise) {
  struct Case {
    const char* name;
    int kind;
    bool magic;
    ItemStatBonuses bonus;
    int message;
    uint8_t markers;  // page order: HP, power, skill, speed, luck, defence, resistance, constitution
  };
  const Case cases[] = {
      {"91 HP", 91, false, {7, 0, 0, 0, 0, 0, 0, 0, 0}, 28, 0x01},
      {"92 power", 92, false, {0, 2, 0, 0, 0, 0, 0, 0, 0}, 19, 0x02},
      {"92 power on a magic user", 92, true, {0, 2, 0, 0, 0, 0, 0, 0, 0}, 20, 0x02},
      {"93 skill", 93, false, {0, 0, 2, 0, 0, 0, 0, 0, 0}, 21, 0x04},
      {"94 speed", 94, false, {0, 0, 0, 2, 0, 0, 0, 0, 0}, 22, 0x08},
      {"95 luck", 95, false, {0, 0, 0, 0, 0, 0, 2, 0, 0}, 23, 0x10},
      {"96 defence", 96, false, {0, 0, 0, 0, 2, 0, 0, 0, 0}, 24, 0x20},
      {"97 resistance", 97, false, {0, 0, 0, 0, 0, 2, 0, 0, 0}, 25, 0x40},
      {"98 movement: no stat on the page", 98, false, {0, 0, 0, 0, 0, 0, 0, 2, 0}, 26, 0x00},
      {"99 constitution", 99, false, {0, 0, 0, 0, 0, 0, 0, 0, 2}, 27, 0x80},
      {"137 sets the flag", kItemDarkBooster, false, {}, 29, 0x00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ItemSheet sheet = Item(c.kind, 0, 9, 1, 10);
    if (c.kind != kItemDarkBooster) sheet.statBonuses = rom_.AddStatBonuses(c.bonus);
    rom_.PutItem(c.kind, sheet);
    ProcSystemInit();
    MapUnit* unit = Boot();
    if (c.magic) unit->weaponExp[4] = 1;
    unit->items[0] = PrepItemUseTestHeld(c.kind);
    unit->items[1] = PrepItemUseTestHeld(kPrepItemUseTestPlain);
    Proc* child = StartPrepBoosterResult(screen_);
    ASSERT_NE(child, nullptr);
    const PrepItemResultProc* result = ProcUserArea<PrepItemResultProc>(child);
    EXPECT_EQ(result->message, c.message);
    EXPECT_EQ(result->markers, c.markers);
    EXPECT_EQ(unit->items[0], PrepItemUseTestHeld(kPrepItemUseTestPlain)) << "one use spent";
  }
}

TEST_F(PrepItemUseTest, TheLevelReductionTakesOneToFiveLevelsAndAllExperience) {
  for (int seed = 0; seed < 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    ProcSystemInit();
    MapUnit* unit = Boot();
    unit->exp = 55;
    unit->items[0] = PrepItemUseTestHeld(kItemLevelReduction, 2);
    for (int n = 0; n < 40; ++n) Frame();  // the page shows level 10
    SeedRandom(seed);
    Proc* child = StartPrepLevelReductionResult(screen_);
    ASSERT_NE(child, nullptr);
    const PrepItemResultProc* result = ProcUserArea<PrepItemResultProc>(child);
    const int lost = 10 - unit->level;
    EXPECT_GE(lost, 1);
    EXPECT_LE(lost, 5);
    EXPECT_EQ(unit->exp, 0);
    EXPECT_EQ(result->message, 61);
    EXPECT_EQ(result->markers, 1) << "the level's marker alone";
    EXPECT_EQ(result->newValues[0] - result->oldValues[0], -lost) << "a negative marker";
    EXPECT_EQ(unit->items[0], PrepItemUseTestHeld(kItemLevelReduction, 1));
    uint16_t level[64] = {};
    PrintNumber(level + 21, 2, unit->level);
    for (int row = 0; row < 2; ++row)
      EXPECT_EQ(
          std::memcmp(BgMapBuffer(0) + (3 + row) * 32 + 20, level + 32 * row + 20, 2 * sizeof(uint16_t)), 0)
          << "the page shows the new level alone, tile row " << row;
  }
}

TEST_F(PrepItemUseTest, UsingTheLastItemLeavesTheScreen) {
  ItemSheet sheet = Item(93, 0, 9, 1, 10);
  sheet.statBonuses = rom_.AddStatBonuses({0, 0, 2, 0, 0, 0, 0, 0, 0});
  rom_.PutItem(93, sheet);
  MapUnit* unit = Boot();
  unit->items[0] = PrepItemUseTestHeld(93);
  for (int n = 0; n < 40; ++n) Frame();
  ASSERT_NE(Screen(), nullptr);
  // A picks the booster, Left moves to "use", A uses it, B ends the notice.
  for (uint16_t key : {kKeyA, kKeyLeft, kKeyA, kKeyB}) {
    Frame(key);
    Frame();
  }
  EXPECT_EQ(unit->items[0], 0);
  EXPECT_EQ(unit->skill, 2);
  for (int n = 0; n < 60 && Screen(); ++n) Frame();
  EXPECT_EQ(Screen(), nullptr) << "the screen left by itself";
  EXPECT_EQ(holder_->holdCount, 0) << "the Items screen goes on";
}

// The result's notice (icon and text) is on the page while the result
// lasts, and gone once A, B or its countdown ends it.
TEST_F(PrepItemUseTest, TheResultsNoticeGoesWhenTheResultEnds) {
  ItemSheet sheet = Item(93, 0, 9, 2, 10);
  sheet.statBonuses = rom_.AddStatBonuses({0, 0, 2, 0, 0, 0, 0, 0, 0});
  rom_.PutItem(93, sheet);
  const auto noticeTiles = [] {
    int tiles = 0;
    for (int row = 13; row < 15; ++row)
      for (int column = 13; column < 30; ++column) tiles += BgMapBuffer(0)[row * 32 + column] != 0;
    return tiles;
  };
  for (const uint16_t key : {kKeyB, uint16_t{0}}) {
    SCOPED_TRACE(key ? "B" : "the countdown");
    ProcSystemInit();
    MapUnit* unit = Boot();
    unit->items[0] = PrepItemUseTestHeld(93, 2);
    for (int n = 0; n < 40; ++n) Frame();
    for (const uint16_t step : {kKeyA, kKeyLeft, kKeyA}) {
      Frame(step);
      Frame();
    }
    ASSERT_EQ(unit->skill, 2) << "the booster was used";
    EXPECT_GT(noticeTiles(), 0) << "the notice shows";
    Frame(key);
    for (int n = 0; n < 130 && ProcFindByScript(kPrepItemResultScript); ++n) Frame();
    ASSERT_EQ(ProcFindByScript(kPrepItemResultScript), nullptr);
    EXPECT_EQ(noticeTiles(), 0) << "the notice is gone";
  }
}

// The Items screen fades out with its layers hidden: the item-use screen's
// fade-in shows them again, and its fade-out on leaving hides them.
TEST_F(PrepItemUseTest, TheScreenShowsItsLayersWhenItFadesInAndHidesThemWhenItLeaves) {
  gDisplayRegisterShadow.displayControl &= static_cast<uint16_t>(~kDisplayAllLayers);
  MapUnit* unit = Boot();
  unit->items[0] = PrepItemUseTestHeld(kPrepItemUseTestPlain);
  for (int n = 0; n < 40; ++n) Frame();
  ASSERT_NE(Screen(), nullptr);
  EXPECT_EQ(gDisplayRegisterShadow.displayControl & kDisplayAllLayers, kDisplayAllLayers);
  Frame(kKeyB);
  for (int n = 0; n < 60 && Screen(); ++n) Frame();
  EXPECT_EQ(Screen(), nullptr);
  EXPECT_EQ(gDisplayRegisterShadow.displayControl & kDisplayAllLayers, 0);
}

TEST_F(PrepItemUseTest, AfterAPromotionThatUsedTheLastItemTheScreenEndsWithoutAFade) {
  struct Case {
    const char* name;
    int items;
    int cursor;
    bool ends;
    int cursorAfter;
  };
  const Case cases[] = {
      {"no item left", 0, 0, true, 0},
      {"the cursor past the last", 2, 2, false, 1},
      {"the cursor on an item", 3, 1, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    MapUnit* unit = Boot();
    for (int i = 0; i < c.items; ++i) unit->items[i] = PrepItemUseTestHeld(kPrepItemUseTestPlain);
    Screen()->slotCursor = c.cursor;
    SetRememberedPrepCharacter(0);
    ResumeAfterPromotionItem(screen_);
    EXPECT_EQ(GetRememberedPrepCharacter(), 1) << "the promoted unit is the one the preparations remember";
    if (c.ends) {
      Frame();
      EXPECT_EQ(Screen(), nullptr) << "ended on the next frame, with no fade";
    } else {
      EXPECT_EQ(Screen()->slotCursor, c.cursorAfter);
    }
  }
}

TEST_F(PrepItemUseTest, GaugesFillByTheirCapAndStayEmptyAtACapOf0) {
  struct Case {
    int value;
    int cap;
    int filled;
  };
  const Case cases[] = {{10, 20, 12}, {20, 20, 24}, {0, 20, 0}, {7, 30, 5}, {5, 0, 0}, {5, -1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " of " + std::to_string(c.cap));
    EXPECT_EQ(PrepStatGaugeFill(c.value, c.cap), c.filled);
  }
  // A class with every cap at 0 draws its page.
  MapUnit* unit = Boot(kPrepItemUseTestCaplessClass);
  unit->power = 3;
  EXPECT_EQ(PrepStatCap(unit, 1), 0);
  DrawPrepStatPage(unit);
}

// The sprites queued now at (x, y) in a layer; the hand is queued 14
// pixels left of its place and wobbles up to 4 to the right.
int PrepItemUseTestQueuedAt(int layer, int x, int y) {
  int found = 0;
  for (const QueuedSprite& sprite : QueuedInLayer(layer)) found += sprite.x == x && sprite.y == y;
  return found;
}
// The hand glides towards its place and may stop a pixel short.
bool PrepItemUseTestHandAt(int x, int y) {
  for (const QueuedSprite& sprite : QueuedInLayer(kPointingHandLayer))
    if (std::abs(sprite.y - y) <= 1 && sprite.x >= x - 15 && sprite.x <= x - 10) return true;
  return false;
}
// The rows of background 0 from `first` on, right of the item list, as
// they read.
std::string PrepItemUseTestRowsFrom(int first) {
  uint16_t map[32 * 32];
  std::memcpy(map, BgMapBuffer(0), sizeof map);
  for (int row = 0; row < 32; ++row)
    for (int column = 0; column < 15; ++column) map[row * 32 + column] = 0;
  const int base = BgTileBaseOffset(0);
  std::string text;
  for (const ReadTextLine& line : ReadMapText(map, 32, ConsoleAddress<const uint8_t>(kVramBase + base),
                                              0x10000 - static_cast<size_t>(base)))
    if (line.row >= first) text += std::to_string(line.row) + ": " + line.text + "\n";
  return text;
}
// The pixels of the tile at a place of background 0.
std::vector<uint8_t> PrepItemUseTestTilePixels(int column, int row) {
  const int tile = BgMapBuffer(0)[row * 32 + column] & 0x3FF;
  const auto* data = ConsoleAddress<const uint8_t>(kVramBase + static_cast<uint32_t>(BgTileBaseOffset(0)) +
                                                   static_cast<uint32_t>(tile) * 32);
  return std::vector<uint8_t>(data, data + 32);
}
// The screen place of every inked pixel of the cells [first, last] of map
// rows [top, bottom] of background `bg`, where its scroll shows them.
struct PrepItemUseTestPixel {
  int x, y;
};
std::vector<PrepItemUseTestPixel> PrepItemUseTestInk(int bg, int top, int bottom, int first, int last) {
  std::vector<PrepItemUseTestPixel> ink;
  const int base = BgTileBaseOffset(bg);
  const int scrollX = ((GetBgScrollWord(bg) & 0x1FF) ^ 0x100) - 0x100;
  const int scrollY = ((GetBgScrollY(bg) & 0x1FF) ^ 0x100) - 0x100;
  for (int r = top; r <= bottom; ++r)
    for (int column = first; column <= last; ++column) {
      const int tile = BgMapBuffer(bg)[r * 32 + column] & 0x3FF;
      if (!tile) continue;
      const auto* data = ConsoleAddress<const uint8_t>(kVramBase + static_cast<uint32_t>(base) + 32u * tile);
      for (int py = 0; py < 8; ++py)
        for (int px = 0; px < 8; ++px)
          if ((data[py * 4 + px / 2] >> (px % 2 * 4)) & 15)
            ink.push_back({8 * column + px - scrollX, 8 * r + py - scrollY});
    }
  return ink;
}
// The chosen slot's marker: menu cursor sprite 0, queued 12 pixels left
// and 2 below its place.
bool PrepItemUseTestMarkerAt(int x, int y) { return PrepItemUseTestQueuedAt(3, x - 12, y + 2) > 0; }
constexpr int kPrepItemUseTestBoxLayer = 5;
constexpr int kPrepItemUseTestPortrait = 0x33;

// What the screen sets up besides its page: the hand on the slot, the
// unit's portrait in face slot 0, the class's map sprite in sprite palette
// 12, the window skin's gauge colours in background palettes 2 and 3 and
// the item icons' in 4 and 5, whatever the screen before left there; all of
// it ends with the screen.
TEST_F(PrepItemUseTest, TheScreenShowsItsHandPortraitClassSpriteAndGaugeColours) {
  CharacterSheet character = Character(1, 1);
  character.portraitId = kPrepItemUseTestPortrait;
  rom_.PutCharacter(1, character);
  ClassSheet sheet = Class(kPrepItemUseTestClass);
  sheet.maxHp = 60;
  sheet.mapSprite = 1;
  rom_.PutClass(kPrepItemUseTestClass, sheet);
  constexpr uint32_t kGaugeColours = 0x087D9DF4;  // the first window colour's gauge palette
  constexpr uint32_t kIconColours = 0x087AA9C0;   // two palettes
  std::vector<uint8_t> colours(kPaletteBytes), icons(2 * kPaletteBytes);
  for (size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<uint8_t>((i * 7 + 1) & 0x7F);
  for (size_t i = 0; i < icons.size(); ++i) icons[i] = static_cast<uint8_t>((i * 5 + 3) & 0x7F);
  rom_.PutBytes(kGaugeColours, colours);
  rom_.PutBytes(kIconColours, icons);
  rom_.PutBytes(kWindowColorPalettes[0], std::vector<uint8_t>(3 * kPaletteBytes, 0x11));
  // The portrait in the portrait table.
  static const uint16_t kFacePalette[16] = {};
  const FaceData savedFace = gFaceTable[kPrepItemUseTestPortrait];
  const int savedFound = gFaceTableFound;
  gFaceTable[kPrepItemUseTestPortrait] = {};
  gFaceTable[kPrepItemUseTestPortrait].palette = kFacePalette;
  gFaceTableFound = 1;
  struct Restore {
    FaceData face;
    int found;
    ~Restore() {
      gFaceTable[kPrepItemUseTestPortrait] = face;
      gFaceTableFound = found;
    }
  } restore{savedFace, savedFound};
  for (Proc*& slot : gFaceSlots) slot = nullptr;
  constexpr uint32_t kSpriteTable = 0x08200000;
  map_sprite_rom::PutFullTable(rom_.Builder(), kSpriteTable);
  MapUnit* unit = Boot();
  BuildMapSpriteTable(ConsoleAddress<const uint8_t>(kSpriteTable));
  unit->items[0] = PrepItemUseTestHeld(kPrepItemUseTestPlain);
  unit->items[1] = PrepItemUseTestHeld(kPrepItemUseTestPlain);
  for (int n = 0; n < 40; ++n) Frame();
  ASSERT_NE(Screen(), nullptr);
  EXPECT_TRUE(PrepItemUseTestHandAt(16, 72)) << "the hand on slot 0";
  Frame(kKeyDown);
  for (int n = 0; n < 8; ++n) Frame();
  EXPECT_TRUE(PrepItemUseTestHandAt(16, 88)) << "the hand follows the cursor to slot 1";
  ASSERT_NE(gFaceSlots[0], nullptr);
  EXPECT_EQ(FaceOf(gFaceSlots[0])->faceId, kPrepItemUseTestPortrait);
  bool classSprite = false;
  for (const QueuedSprite& sprite : QueuedInLayer(0))
    classSprite |= sprite.x == 120 && sprite.y == 10 && (sprite.tileBase >> 12 & 15) == 12;
  EXPECT_TRUE(classSprite) << "the class's map sprite at (120, 10) in sprite palette 12";
  for (int bank = 2; bank < 4; ++bank)
    EXPECT_EQ(std::memcmp(&gPaletteBuffer[bank * kColorsPerPalette], colours.data(), colours.size()), 0)
        << "the gauges' palette " << bank;
  EXPECT_EQ(std::memcmp(&gPaletteBuffer[4 * kColorsPerPalette], icons.data(), icons.size()), 0)
      << "the icons' palettes 4 and 5";
  Frame(kKeyB);
  for (int n = 0; n < 60 && Screen(); ++n) Frame();
  ASSERT_EQ(Screen(), nullptr);
  EXPECT_EQ(gFaceSlots[0], nullptr) << "the portrait ends with the screen";
}

// The set-up runs again after a class change, whose scenes leave pictures of
// their own in the map sprites' tiles: from its first frame the class's
// sprite shows its own frames, not what the scenes left there.
TEST_F(PrepItemUseTest, TheClassSpriteShowsItsOwnFramesFromTheFirstFrame) {
  ASSERT_NO_FATAL_FAILURE(OpenWithClassFigure(1));
  MapUnit* unit = nullptr;
  for (const char* when : {"opened", "back from a class change"}) {
    SCOPED_TRACE(when);
    if (when[0] == 'b') {
      ResumeAfterPromotionItem(screen_);
      Screen()->chosenSlot = 0;  // the set-up clears it
      ProcGotoLabel(screen_, kPrepItemUseLabelStart);
    }
    RunVramTransferQueue();
    std::memset(ConsoleAddress<uint8_t>(kMapSpriteVram), 0xAB, kMapSpriteFrameBytes);
    if (when[0] == 'o') {
      ProcSystemInit();
      unit = Boot();
      unit->items[0] = PrepItemUseTestHeld(kPrepItemUseTestPlain);
    }
    bool shown = false;
    for (int n = 0; n < 40 && !shown; ++n) {
      Frame();
      RunVramTransferQueue();
      if (Screen()->chosenSlot != 255) continue;  // before the set-up
      for (const QueuedSprite& sprite : QueuedInLayer(0)) shown |= sprite.x == 120 && sprite.y == 10;
    }
    ASSERT_TRUE(shown) << "the class sprite shows";
    bool ownFrame = false;
    for (const uint8_t* frame : gMapSpriteFrames)
      ownFrame |= std::memcmp(ConsoleAddress<uint8_t>(kMapSpriteVram), frame, kMapSpriteFrameBytes) == 0;
    EXPECT_TRUE(ownFrame) << "the map sprites' tiles hold one of their idle frames";
  }
}

// The item under the cursor tells its use in up to three lines, broken at
// code 1, in the grey colour when it cannot be used here; an item without a
// use text shows nothing.
TEST_F(PrepItemUseTest, TheUseDescriptionFollowsTheCursorGreyWhenTheItemCannotBeUsed) {
  PutReadableFont(rom_.Builder());
  constexpr int kUseText = 0x640;
  rom_.SetText(kUseText,
               "Raises\x01"
               "skill\x01"
               "by two");
  ItemSheet booster = Item(93, 0, 9, 1, 10);
  booster.statBonuses = rom_.AddStatBonuses({0, 0, 2, 0, 0, 0, 0, 0, 0});
  booster.useTextId = kUseText;
  rom_.PutItem(93, booster);
  ItemSheet plain = Item(kPrepItemUseTestPlain, 0, 9, 1, 10);
  plain.useTextId = kUseText;
  rom_.PutItem(kPrepItemUseTestPlain, plain);
  rom_.PutItem(kPrepItemUseTestPlain + 1, Item(kPrepItemUseTestPlain + 1, 0, 9, 1, 10));
  MapUnit* unit = Boot();
  unit->items[0] = PrepItemUseTestHeld(93);
  unit->items[1] = PrepItemUseTestHeld(kPrepItemUseTestPlain);
  unit->items[2] = PrepItemUseTestHeld(kPrepItemUseTestPlain + 1);
  for (int n = 0; n < 40; ++n) Frame();
  // The description stands right of the list, below the stat page, in a
  // box of its own.
  const std::string lines = "14: Raises\n16: skill\n18: by two\n";
  EXPECT_EQ(PrepItemUseTestRowsFrom(13), lines);
  const std::vector<uint8_t> usable = PrepItemUseTestTilePixels(15, 14);
  Frame(kKeyDown);
  Frame();
  EXPECT_EQ(PrepItemUseTestRowsFrom(13), lines) << "the same text for the item that cannot be used here";
  EXPECT_NE(PrepItemUseTestTilePixels(15, 14), usable) << "in another colour";
  Frame(kKeyDown);
  Frame();
  EXPECT_EQ(PrepItemUseTestRowsFrom(13), "") << "no use text";
}

// The screen before leaves every icon slot taken (the Items screen's panels
// after a walk past many units): the list's icons are drawn all the same,
// each row naming the slot its icon was given.
TEST_F(PrepItemUseTest, TheListsIconsShowAfterAScreenThatTookEveryIconSlot) {
  ItemSheet sheet = Item(93, 0, 9, 2, 10);
  sheet.iconId = 7;
  rom_.PutItem(93, sheet);
  MapUnit* unit = Boot();
  unit->items[0] = PrepItemUseTestHeld(kPrepItemUseTestPlain);
  unit->items[1] = PrepItemUseTestHeld(93, 2);
  for (int icon = 100; icon < 100 + kIconSlotCount; ++icon) GetIconTileBase(icon);
  ASSERT_EQ(CountUsedIconSlots(), kIconSlotCount);
  for (int n = 0; n < 40; ++n) Frame();
  for (int slot = 0; slot < 2; ++slot) {
    const int icon = ItemIconId(unit->items[slot]);
    ASSERT_NE(gIconCache.slotOfIcon[icon], 0) << "slot " << slot << ": icon " << icon << " loaded";
    EXPECT_EQ(BgMapBuffer(0)[(9 + 2 * slot) * 32 + 2] & 0x3FF, IconSlotTile(gIconCache.slotOfIcon[icon]))
        << "slot " << slot << ": the row names its icon's tiles";
  }
}

// The prompt's hands stand beside the words at every phase of their wobble,
// on either choice: neither hand's box lies on either word's ink, with each
// word as wide as its three-tile line, and both words show whole.
TEST_F(PrepItemUseTest, ThePromptsHandsStandBesideBothWordsAtEveryPhase) {
  PutReadableFont(rom_.Builder());
  rom_.SetText(2085, "YYY");
  rom_.SetText(2086, "NNN");
  ItemSheet sheet = Item(93, 0, 9, 2, 10);
  sheet.statBonuses = rom_.AddStatBonuses({0, 0, 2, 0, 0, 0, 0, 0, 0});
  rom_.PutItem(93, sheet);
  MapUnit* unit = Boot();
  unit->items[0] = PrepItemUseTestHeld(93, 2);
  for (int n = 0; n < 40; ++n) Frame();
  Frame(kKeyA);
  for (int n = 0; n < 8; ++n) Frame();
  EXPECT_FALSE(BgInkColumns(0, 15, 152, 176).empty()) << "the first word's ink";
  EXPECT_FALSE(BgInkColumns(0, 15, 200, 224).empty()) << "the second word's ink";
  for (const uint16_t key : {kKeyLeft, kKeyRight}) {
    Frame(key);
    for (int n = 0; n < 8; ++n) Frame();  // the glide
    for (int phase = 0; phase < 32; ++phase) {
      Frame();
      const std::vector<QueuedSprite> hands = QueuedInLayer(kPointingHandLayer);
      ASSERT_EQ(hands.size(), 1u);
      EXPECT_EQ(BgInkColumns(0, 15, hands[0].x, hands[0].x + 16), std::vector<int>{})
          << (key == kKeyLeft ? "use" : "cancel") << ", phase " << phase;
    }
  }
}

// A on an item that can be used: the marker on the slot, the prompt's box
// drawn every frame with its question and two words, the hand on cancel and
// then on use; B puts everything back. The result's box shows while the
// result does.
TEST_F(PrepItemUseTest, ThePromptAndTheResultAreDrawnInTheirBoxes) {
  PutReadableFont(rom_.Builder());
  rom_.SetText(1383, "Use it?");
  rom_.SetText(2085, "Yes");
  rom_.SetText(2086, "No");
  ItemSheet sheet = Item(93, 0, 9, 2, 10);
  sheet.statBonuses = rom_.AddStatBonuses({0, 0, 2, 0, 0, 0, 0, 0, 0});
  rom_.PutItem(93, sheet);
  MapUnit* unit = Boot();
  unit->items[0] = PrepItemUseTestHeld(kPrepItemUseTestPlain);
  unit->items[1] = PrepItemUseTestHeld(93, 2);
  for (int n = 0; n < 40; ++n) Frame();
  Frame(kKeyDown);
  Frame(kKeyA);
  for (int n = 0; n < 8; ++n) Frame();
  EXPECT_EQ(PrepItemUseTestQueuedAt(kPrepItemUseTestBoxLayer, 128, 100), 1) << "the box's top left";
  EXPECT_EQ(PrepItemUseTestQueuedAt(kPrepItemUseTestBoxLayer, 128 + 8 * 12, 100 + 8 * 4), 1)
      << "its bottom right: 12 x 4 tiles";
  for (const QueuedSprite& sprite : QueuedInLayer(kPrepItemUseTestBoxLayer))
    EXPECT_EQ(sprite.tileBase >> 12 & 15, 9) << "in the frame sprites' palette";
  EXPECT_TRUE(PrepItemUseTestHandAt(194, 120)) << "the hand on cancel";
  EXPECT_TRUE(PrepItemUseTestMarkerAt(16, 88)) << "the marker on the chosen slot";
  EXPECT_EQ(PrepItemUseTestRowsFrom(13), "13: Use it?\n15: Yes  No\n");
  Frame(kKeyLeft);
  for (int n = 0; n < 8; ++n) Frame();
  EXPECT_TRUE(PrepItemUseTestHandAt(146, 120)) << "the hand on use";
  Frame(kKeyB);
  for (int n = 0; n < 8; ++n) Frame();
  EXPECT_EQ(QueuedInLayer(kPrepItemUseTestBoxLayer).size(), 0u) << "no box once cancelled";
  EXPECT_TRUE(PrepItemUseTestHandAt(16, 88)) << "the hand back on the slot";
  EXPECT_FALSE(PrepItemUseTestMarkerAt(16, 88)) << "the marker hidden";

  Frame(kKeyA);
  Frame(kKeyLeft);
  Frame(kKeyA);
  Frame();
  ASSERT_NE(ProcFindByScript(kPrepItemResultScript), nullptr);
  for (int n = 0; n < 20; ++n) {
    Frame();
    ASSERT_EQ(PrepItemUseTestQueuedAt(kPrepItemUseTestBoxLayer, 108, 108), 1)
        << "the result's box, frame " << n;
  }
  Frame(kKeyB);
  for (int n = 0; n < 4; ++n) Frame();
  EXPECT_EQ(ProcFindByScript(kPrepItemResultScript), nullptr);
  EXPECT_EQ(QueuedInLayer(kPrepItemUseTestBoxLayer).size(), 0u) << "the result's box is gone";
  EXPECT_TRUE(PrepItemUseTestHandAt(16, 88)) << "the hand back on the slot after the result";
}

// R opens the item's help box at the slot; with it open the cursor still
// moves and the box follows, A does nothing, and B or R closes it.
TEST_F(PrepItemUseTest, RShowsTheItemsHelpWhichFollowsTheCursorUntilBOrR) {
  PutHelpBoxGraphics(rom_.Builder());
  ItemSheet sheet = Item(93, 0, 9, 2, 10);
  sheet.statBonuses = rom_.AddStatBonuses({0, 0, 2, 0, 0, 0, 0, 0, 0});
  rom_.PutItem(93, sheet);
  for (const uint16_t closer : {kKeyB, kKeyR}) {
    SCOPED_TRACE(closer == kKeyB ? "B" : "R");
    ProcSystemInit();
    MapUnit* unit = Boot();
    unit->items[0] = PrepItemUseTestHeld(93, 2);
    unit->items[1] = PrepItemUseTestHeld(kPrepItemUseTestPlain);
    for (int n = 0; n < 40; ++n) Frame();
    Frame(kKeyR);
    Frame();
    EXPECT_EQ(Screen()->helpSlot, 0);
    Frame(kKeyDown);
    Frame();
    EXPECT_EQ(Screen()->slotCursor, 1);
    EXPECT_EQ(Screen()->helpSlot, 1) << "the box follows";
    Frame(kKeyUp);
    Frame(kKeyA);
    Frame();
    EXPECT_EQ(ProcScriptLabel(screen_), kPrepItemUseLabelList) << "A does nothing while the box shows";
    EXPECT_EQ(Screen()->chosenSlot, 255);
    Frame(closer);
    Frame();
    EXPECT_EQ(Screen()->helpSlot, 255);
    EXPECT_NE(ProcFindByScript(kPrepItemUseScript), nullptr) << "B closes the box, not the screen";
  }
}

// The help box, and prompt after prompt, leave the gauges' tiles and the
// boxes' frame tiles as the set-up drew them, and every prompt still asks
// its question: its words take no new font room each time.
TEST_F(PrepItemUseTest, HelpAndPromptsLeaveTheGaugesAndTheBoxFrameWhole) {
  PutReadableFont(rom_.Builder());
  PutHelpBoxGraphics(rom_.Builder());
  std::vector<uint8_t> frame(16 * 32);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(0x21 + i % 7);
  rom_.PutBytes(kPrepFrameSpriteTiles, EncodeLz77(frame));
  rom_.SetText(1383, "Use it?");
  rom_.SetText(0x650, "Raises skill");
  ItemSheet sheet = Item(93, 0, 9, 2, 10);
  sheet.statBonuses = rom_.AddStatBonuses({0, 0, 2, 0, 0, 0, 0, 0, 0});
  sheet.descriptionTextId = 0x650;
  rom_.PutItem(93, sheet);
  gHelpBoxHooks = {HelpItemFromItemValue, HelpBoxItemKind, DrawHelpBoxHeaders, DrawHelpBoxValues, nullptr};
  struct Unhook {
    ~Unhook() { gHelpBoxHooks = {}; }
  } unhook;
  MapUnit* unit = Boot();
  unit->items[0] = PrepItemUseTestHeld(93, 2);
  unit->items[1] = PrepItemUseTestHeld(kPrepItemUseTestPlain);
  for (int n = 0; n < 40; ++n) Frame();
  const auto tilesOf = [](uint32_t base, const std::vector<int>& tiles) {
    std::vector<uint8_t> bytes;
    for (const int tile : tiles) {
      const auto* at = ConsoleAddress<const uint8_t>(base + 32u * static_cast<uint32_t>(tile));
      bytes.insert(bytes.end(), at, at + 32);
    }
    return bytes;
  };
  std::vector<int> gaugeTiles;
  for (int i = 0; i < 32 * 32; ++i)
    if (BgMapBuffer(2)[i] != 0) gaugeTiles.push_back(BgMapBuffer(2)[i] & 0x3FF);
  ASSERT_FALSE(gaugeTiles.empty());
  const uint32_t bgTiles = kVramBase + static_cast<uint32_t>(BgTileBaseOffset(2));
  const std::vector<uint8_t> gauges = tilesOf(bgTiles, gaugeTiles);
  Frame(kKeyA);
  for (int n = 0; n < 4; ++n) Frame();
  std::vector<int> boxTiles;
  for (const QueuedSprite& sprite : QueuedInLayer(kPrepItemUseTestBoxLayer))
    boxTiles.push_back(sprite.tileBase & 0x3FF);
  ASSERT_FALSE(boxTiles.empty());
  const std::vector<uint8_t> box = tilesOf(kObjVramBase, boxTiles);
  ASSERT_NE(box, std::vector<uint8_t>(box.size(), 0)) << "the frame's tiles from the ROM";
  Frame(kKeyB);
  for (int n = 0; n < 4; ++n) Frame();

  Frame(kKeyR);
  for (int n = 0; n < 20; ++n) Frame();
  ASSERT_EQ(Screen()->helpSlot, 0);
  Frame(kKeyB);
  for (int n = 0; n < 20; ++n) Frame();
  EXPECT_EQ(tilesOf(kObjVramBase, boxTiles), box) << "after the help box";
  for (int prompt = 1; prompt <= 24; ++prompt) {
    SCOPED_TRACE(prompt);
    Frame(kKeyA);
    for (int n = 0; n < 4; ++n) Frame();
    if (prompt == 3 || prompt == 24) {
      EXPECT_EQ(tilesOf(bgTiles, gaugeTiles), gauges) << "the gauges' tiles";
      EXPECT_EQ(PrepItemUseTestRowsFrom(13).rfind("13: Use it?", 0), 0u) << PrepItemUseTestRowsFrom(13);
    }
    Frame(kKeyB);
    for (int n = 0; n < 4; ++n) Frame();
  }
  EXPECT_EQ(tilesOf(kObjVramBase, boxTiles), box) << "after the prompts";
}

// A class change's battle scene may leave its own face layout behind; the
// set-up after it puts the portrait, and every later face, in the default
// layout's rooms.
TEST_F(PrepItemUseTest, TheSetUpPutsFacesBackInTheirOwnRooms) {
  static const FaceSlotPlace kSceneLayout[kFaceSlotCount] = {
      {0x0000, 1}, {0x0800, 2}, {0x1000, 3}, {0x1800, 4}};
  SetFaceSlotLayout(kSceneLayout);
  MapUnit* unit = Boot();
  unit->items[0] = PrepItemUseTestHeld(kPrepItemUseTestPlain);
  for (int n = 0; n < 40; ++n) Frame();
  for (int slot = 0; slot < kFaceSlotCount; ++slot) {
    EXPECT_EQ(gFaceSlotLayout[slot].vramOffset, kDefaultFaceSlotLayout[slot].vramOffset) << slot;
    EXPECT_EQ(gFaceSlotLayout[slot].palette, kDefaultFaceSlotLayout[slot].palette) << slot;
  }
}

// After a class change the music comes back: the link arena's song, the
// world map's, or the preparations' song 52.
TEST_F(PrepItemUseTest, AfterAPromotionTheMusicFitsWhereTheScreenRuns) {
  AddSilentSongs(rom_.Builder(), {52, 56});
  MapUnit* unit = Boot();
  unit->items[0] = PrepItemUseTestHeld(kPrepItemUseTestPlain);
  const int worldMapSong = WorldMapSong();
  struct Case {
    const char* name;
    bool linkArena;
    bool worldMap;
    int song;
  };
  const Case cases[] = {
      {"the preparations", false, false, 52},
      {"the link arena", true, false, 56},
      {"the world map", false, true, worldMapSong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EndMusicNow();
    gMapScreenState.flags = c.linkArena ? kMapFlagLinkArena : 0;
    GetWorldMapState().flags = c.worldMap ? kWorldMapActive : 0;
    RestartPrepMusicAfterPromotion(screen_);
    for (int n = 0; n < 40; ++n) Frame();
    EXPECT_EQ(GetPlayingSongId(), c.song);
  }
  gMapScreenState.flags = 0;
  GetWorldMapState().flags = 0;
}

}  // namespace

namespace {

// Two uses in a row with results of different words: the second result's
// box reads its own words alone, none of the first's left under them.
TEST_F(PrepItemUseTest, ASecondResultReadsItsOwnWordsAlone) {
  PutReadableFont(rom_.Builder());
  rom_.SetText(19, "Power rose");
  rom_.SetText(21, "Skill up");
  ItemSheet power = Item(92, 0, 9, 1, 10);
  power.statBonuses = rom_.AddStatBonuses({0, 2, 0, 0, 0, 0, 0, 0, 0});
  rom_.PutItem(92, power);
  ItemSheet skill = Item(93, 0, 9, 1, 10);
  skill.statBonuses = rom_.AddStatBonuses({0, 0, 2, 0, 0, 0, 0, 0, 0});
  rom_.PutItem(93, skill);
  MapUnit* unit = Boot();
  unit->items[0] = PrepItemUseTestHeld(92);
  unit->items[1] = PrepItemUseTestHeld(93);
  unit->items[2] = PrepItemUseTestHeld(kPrepItemUseTestPlain);
  for (int n = 0; n < 40; ++n) Frame();
  const auto use = [this] {
    Frame(kKeyA);
    for (int n = 0; n < 8; ++n) Frame();
    Frame(kKeyLeft);
    Frame(kKeyA);
    for (int n = 0; n < 30; ++n) Frame();
    const std::string shown = PrepItemUseTestRowsFrom(14);
    Frame(kKeyB);
    for (int n = 0; n < 30; ++n) Frame();
    return shown;
  };
  const std::string first = use();
  EXPECT_NE(first.find("Power rose"), std::string::npos) << first;
  const std::string second = use();
  EXPECT_NE(second.find("Skill up"), std::string::npos) << second;
  EXPECT_EQ(second.find("?"), std::string::npos)
      << "the first result's glyphs under the second's: " << second;
  EXPECT_EQ(second.find("rose"), std::string::npos) << second;
}

// The road's marks (the level-up box's picture, drawn upwards from their
// place): after a booster the arrow and the gain figure stand on the
// raised stat's row, beside its value and over no digit or label of the
// page, in either column and with every value of two digits; the sparkle
// alone lies on the value it raises, and each row still reads its label
// and value apart. Likewise the level's mark after a level reduction
// stands on the level's row, past its digits.
TEST_F(PrepItemUseTest, AGainsMarkStandsOnItsStatsRowOverNoDigit) {
  PutStatPage();
  road_battle_marks::PutLevelupMarks(rom_.Builder());
  struct Case {
    const char* name;
    int kind;
    ItemStatBonuses bonus;
    int rowTop;
  };
  const Case cases[] = {
      {"power: the Str row", 92, {0, 2, 0, 0, 0, 0, 0, 0, 0}, 56},
      {"HP: the HP row", 91, {7, 0, 0, 0, 0, 0, 0, 0, 0}, 40},
      {"speed: the last row", 94, {0, 0, 0, 2, 0, 0, 0, 0, 0}, 88},
      {"luck: the right column's first row", 97, {0, 0, 0, 0, 0, 0, 3, 0, 0}, 40},
      {"defence: the right column's Def row", 96, {0, 0, 0, 0, 2, 0, 0, 0, 0}, 56},
      {"constitution: the right column's last row", 99, {0, 0, 0, 0, 0, 0, 0, 0, 2}, 88},
      {"the level: the name's row", kItemLevelReduction, {}, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.kind != kItemLevelReduction) {
      ItemSheet sheet = Item(c.kind, 0, 9, 1, 10);
      sheet.statBonuses = rom_.AddStatBonuses(c.bonus);
      rom_.PutItem(c.kind, sheet);
    }
    ProcSystemInit();
    MapUnit* unit = Boot();
    GiveStats(unit, {45, 12, 13, 14, 25, 16, 17});
    unit->items[0] = PrepItemUseTestHeld(c.kind);
    unit->items[1] = PrepItemUseTestHeld(kPrepItemUseTestPlain);
    for (int n = 0; n < 40; ++n) Frame();
    ASSERT_NE(c.kind == kItemLevelReduction ? StartPrepLevelReductionResult(screen_)
                                            : StartPrepBoosterResult(screen_),
              nullptr);
    for (int n = 0; n < 4; ++n) Frame();

    int pieces = 0;
    for (const QueuedSprite& sprite : QueuedInLayer(2)) {
      if ((sprite.tileBase & 0x3FF) < 0x380) continue;  // not a mark: the marks' tiles start at 0x380
      for (int piece = 0; piece < sprite.list[0]; ++piece) {
        const uint16_t* words = sprite.list + 1 + 3 * piece;
        const int tile = words[2] & 0x3FF;
        if (tile >= road_battle_marks::kMarkSparkleFirstTile && tile < road_battle_marks::kMarkSparkleEndTile)
          continue;  // the sparkle's
        const int x = sprite.x + static_cast<int16_t>(static_cast<uint16_t>(words[1] << 7)) / 128;
        const int y = sprite.y + static_cast<int8_t>(words[0] & 0xFF);
        ++pieces;
        EXPECT_GE(y, c.rowTop) << "piece at (" << x << "," << y << ")";
        EXPECT_LE(y + 8, c.rowTop + 16) << "piece at (" << x << "," << y << ")";
        for (int cy = y / 8; cy <= (y + 7) / 8; ++cy)
          for (int cx = x / 8; cx <= (x + 7) / 8; ++cx)
            EXPECT_EQ(PrepItemUseTestTilePixels(cx, cy), std::vector<uint8_t>(32, 0))
                << "piece at (" << x << "," << y << ") over the page's cell (" << cx << "," << cy << ")";
      }
    }
    EXPECT_GT(pieces, 0) << "the mark shows";
  }
}

// Each row of the stat page as the player sees it, every value of two
// digits and the road's labels: the label's ink ends a blank column or
// more before the tens digit's (which in the right column stands on a
// background of its own, in the label's last cell), and the units digit's
// and the gauge's bar before the column's gain arrow (x 162 and 218, the
// marks' picture from 14 pixels left of their places 176 and 232), each
// background's cells taken where its scroll shows them.
TEST_F(PrepItemUseTest, EachRowsLabelValueAndArrowStandApart) {
  PutStatPage();
  MapUnit* unit = Boot();
  GiveStats(unit, {48, 18, 28, 10, 28, 20, 18});
  for (int n = 0; n < 40; ++n) Frame();
  ASSERT_NE(Screen(), nullptr);
  // The screen x of every inked pixel column of the cells [first, last] of
  // map row `row` (and the row below) of background `bg`.
  const auto inkColumns = [](int bg, int row, int first, int last) {
    std::vector<int> xs;
    for (const PrepItemUseTestPixel& pixel : PrepItemUseTestInk(bg, row, row + 1, first, last))
      xs.push_back(pixel.x);
    std::sort(xs.begin(), xs.end());
    return xs;
  };
  struct Column {
    const char* name;
    int firstStat;
    int labelFirst, labelLast;  // the label's cells
    int arrowX;
  };
  for (const Column& c : {Column{"left", 0, 15, 17, 162}, Column{"right", 4, 23, 25, 218}}) {
    for (int n = 0; n < 4; ++n) {
      SCOPED_TRACE(std::string(c.name) + " column, row " + std::to_string(n));
      const int row = 5 + 2 * n;
      const std::vector<int> label = inkColumns(0, row, c.labelFirst, c.labelLast);
      // Background 1 holds values only: all of its ink on the row is the
      // value's, from the label's cells on.
      std::vector<int> value = inkColumns(0, row, c.labelLast + 1, c.labelLast + 4);
      const std::vector<int> ownBackground = inkColumns(1, row, c.labelFirst, c.labelLast + 4);
      value.insert(value.end(), ownBackground.begin(), ownBackground.end());
      std::sort(value.begin(), value.end());
      ASSERT_FALSE(label.empty());
      ASSERT_FALSE(value.empty());
      EXPECT_LT(label.back() + 1, value.front()) << "no blank column between the label's ink and the value's";
      EXPECT_LT(value.back(), c.arrowX) << "the value's last digit under the arrow";
      const std::vector<int> gauge = inkColumns(2, row + 1, c.labelFirst - 1, c.labelLast + 4);
      ASSERT_FALSE(gauge.empty());
      EXPECT_LT(gauge.back(), c.arrowX) << "the gauge's bar under the arrow";
    }
  }
}

// Each gauge's bar lies in the gap under its row, below every letter of its
// label and value (descenders too) and above the next row's, with a blank
// line over it where no descender comes down: no bar underlines a label's
// last letters. The last row's ends above the result's box (y 108).
TEST_F(PrepItemUseTest, EachGaugeStandsInTheGapUnderItsRow) {
  // The screen rows of every inked pixel of the cells [first, last] of map
  // rows [top, bottom] of background `bg`.
  const auto inkRows = [](int bg, int top, int bottom, int first, int last) {
    std::vector<int> ys;
    for (const PrepItemUseTestPixel& pixel : PrepItemUseTestInk(bg, top, bottom, first, last))
      ys.push_back(pixel.y);
    std::sort(ys.begin(), ys.end());
    return ys;
  };
  struct Case {
    const char* name;
    const char* power;  // the left column's second label
    const char* luck;   // the right column's first
    int blankLines;     // over the bar
  };
  for (const Case& c :
       {Case{"plain labels", "Str", "Lck", 1}, Case{"labels with descenders", "Mag", "Lgy", 0}}) {
    SCOPED_TRACE(c.name);
    PutStatPage();
    rom_.SetText(1248, c.power);
    rom_.SetText(1232, c.luck);
    ProcSystemInit();
    MapUnit* unit = Boot();
    GiveStats(unit, {48, 18, 28, 10, 28, 20, 18});
    for (int n = 0; n < 40; ++n) Frame();
    ASSERT_NE(Screen(), nullptr);
    for (const auto& [name, firstColumn, lastColumn] :
         {std::tuple{"left", 15, 19}, std::tuple{"right", 22, 26}}) {
      for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(std::string(name) + " column, row " + std::to_string(n));
        const int row = 5 + 2 * n;
        std::vector<int> letters;
        for (int bg = 0; bg < 2; ++bg) {
          const std::vector<int> ink = inkRows(bg, row, row + 1, firstColumn, lastColumn);
          letters.insert(letters.end(), ink.begin(), ink.end());
        }
        std::sort(letters.begin(), letters.end());
        const std::vector<int> bar = inkRows(2, row, row + 2, firstColumn - 1, lastColumn);
        ASSERT_FALSE(letters.empty());
        ASSERT_FALSE(bar.empty());
        EXPECT_GT(bar.front(), letters.back() + c.blankLines) << "the bar against its row's letters";
        if (n < 3) {
          const std::vector<int> next = inkRows(0, row + 2, row + 3, firstColumn, lastColumn);
          ASSERT_FALSE(next.empty());
          EXPECT_LT(bar.back() + 1, next.front()) << "the bar against the next row's letters";
        } else {
          EXPECT_LT(bar.back(), 108) << "the last bar against the result's box";
        }
      }
    }
  }
}

// The unit's portrait stands where the screen puts it (x 64, y -4, mirrored,
// the narrow variant that ends on line 67, priority 3), and every piece as
// the face queues it stands clear of the page's text: the item list's first
// row (y 72) with five items, the unit's name beside it and the rest of
// background 0.
TEST_F(PrepItemUseTest, ThePortraitStandsAtItsPlaceClearOfTheListAndTheName) {
  PutReadableFont(rom_.Builder());
  CharacterSheet character = Character(1, 1);
  character.portraitId = kPrepItemUseTestPortrait;
  character.nameTextId = 0x600;
  rom_.PutCharacter(1, character);
  rom_.SetText(0x600, "WWWWWW");
  ItemSheet item = Item(kPrepItemUseTestPlain, 0, 9, 1, 10);
  item.nameTextId = 0x602;
  rom_.PutItem(kPrepItemUseTestPlain, item);
  rom_.SetText(0x602, "WWWWWWW");
  ScopedTestPortraits portraits({kPrepItemUseTestPortrait});
  MapUnit* unit = Boot();
  for (uint16_t& held : unit->items) held = PrepItemUseTestHeld(kPrepItemUseTestPlain, 40);
  for (int n = 0; n < 40; ++n) Frame();
  ASSERT_NE(Screen(), nullptr);
  ASSERT_NE(gFaceSlots[0], nullptr);
  EXPECT_EQ(FaceOf(gFaceSlots[0])->x, 64);
  EXPECT_EQ(FaceOf(gFaceSlots[0])->y, -4);
  EXPECT_EQ(FaceOf(gFaceSlots[0])->bits, 0x205u);
  std::vector<PictureBox> face;
  for (const QueuedSprite& sprite : QueuedInLayer(5)) {
    const int tile = sprite.tileBase & 0x3FF;
    if (tile < 0x300 || tile >= 0x380) continue;  // not face slot 0's sheet
    for (const PictureBox& piece : QueuedPieceBoxes(sprite.x, sprite.y, sprite.list)) face.push_back(piece);
  }
  ASSERT_FALSE(face.empty());
  const std::vector<PictureBox> cells = InkedCells(0, 0, 19);
  ASSERT_FALSE(cells.empty());
  for (const PictureBox& piece : face)
    for (const PictureBox& cell : cells)
      EXPECT_FALSE(BoxesMeet(piece, cell))
          << "a cell at (" << cell.x0 << "," << cell.y0 << ") under the face's piece from (" << piece.x0
          << "," << piece.y0 << ") to (" << piece.x1 << "," << piece.y1 << ")";
}

// A class drawn 32 pixels wide (the promoted class the screen shows after
// a promotion), its name as wide as its 64 pixels: the figure grows left
// and up from its place beside the name, whose first letters read whole,
// and its box stands over no inked cell of the page.
TEST_F(PrepItemUseTest, AWideClassFigureStandsClearOfTheClassName) {
  PutReadableFont(rom_.Builder());
  const std::string name = list_figures::TextWithin("WardenWardenWarden", 64);
  rom_.SetText(0x601, name);
  ASSERT_NO_FATAL_FAILURE(OpenWithClassFigure(list_figures::kWideSprite, 0x601));
  std::string classRow;
  for (const ReadTextLine& line : ReadBgText(0))
    if (line.row == 1) classRow = line.text;
  EXPECT_EQ(classRow, name);
  std::vector<PictureBox> figure;
  for (const QueuedSprite& sprite : QueuedInLayer(0)) {
    const int tile = sprite.tileBase & 0x3FF;
    if (tile < kMapSpriteVramTile || tile >= kMapSpriteVramTile + 256) continue;
    for (const PictureBox& piece : QueuedPieceBoxes(sprite.x, sprite.y, sprite.list)) figure.push_back(piece);
  }
  ASSERT_EQ(figure.size(), 1u);
  EXPECT_EQ(figure[0].x1 - figure[0].x0, 32);
  for (const PictureBox& cell : InkedCells(0, 0, 19))
    EXPECT_FALSE(BoxesMeet(figure[0], cell)) << "the figure from (" << figure[0].x0 << "," << figure[0].y0
                                             << ") over the cell at (" << cell.x0 << "," << cell.y0 << ")";
}

// The description beside the list would read as the end of an item row
// ("Crest 1 Str +2"): it stands in a frame box of its own, right of every
// item row's cells and below the stat page, and the box goes with it.
TEST_F(PrepItemUseTest, TheUseDescriptionStandsInABoxOfItsOwn) {
  PutReadableFont(rom_.Builder());
  constexpr int kUseText = 0x640;
  rom_.SetText(kUseText, "Str +2");
  ItemSheet booster = Item(92, 0, 9, 1, 10);
  booster.statBonuses = rom_.AddStatBonuses({0, 2, 0, 0, 0, 0, 0, 0, 0});
  booster.useTextId = kUseText;
  rom_.PutItem(92, booster);
  MapUnit* unit = Boot();
  unit->items[0] = PrepItemUseTestHeld(kPrepItemUseTestPlain, 40);
  unit->items[1] = PrepItemUseTestHeld(kPrepItemUseTestPlain, 40);
  unit->items[2] = PrepItemUseTestHeld(92);
  for (int n = 0; n < 40; ++n) Frame();
  Frame(kKeyDown);
  Frame();
  Frame(kKeyDown);
  Frame();
  ASSERT_EQ(PrepItemUseTestRowsFrom(13), "14: Str +2\n");
  const auto boxSprites = [] {
    std::vector<QueuedSprite> box;
    for (const QueuedSprite& sprite : QueuedInLayer(kPrepItemUseTestBoxLayer))
      if (sprite.tileBase >> 12 == 9) box.push_back(sprite);
    return box;
  };
  const std::vector<QueuedSprite> box = boxSprites();
  ASSERT_FALSE(box.empty()) << "the description's box";
  int left = 240, top = 160, right = 0, bottom = 0;
  for (const QueuedSprite& sprite : box) {
    left = std::min(left, sprite.x);
    top = std::min(top, sprite.y);
    right = std::max(right, sprite.x + 8);
    bottom = std::max(bottom, sprite.y + 8);
  }
  EXPECT_LE(left, 8 * 15 - 8) << "a frame column left of the text";
  EXPECT_LE(top + 8, 8 * 14 + kReadableGlyphTop) << "a frame row above the text's letters";
  EXPECT_GE(bottom, 8 * 16 + 8) << "a frame row below the text";
  EXPECT_LE(right, 240) << "the box on the screen";
  EXPECT_GE(top, 108) << "below the stat page's last gauge (to y 107)";
  // No inked cell of the item rows (columns 0 to 14) inside the box.
  for (int row = top / 8; row < bottom / 8 && row < 20; ++row)
    for (int column = left / 8; column < 15; ++column)
      EXPECT_EQ(PrepItemUseTestTilePixels(column, row), std::vector<uint8_t>(32, 0))
          << "an item row's cell (" << column << "," << row << ") in the box";
  // The prompt takes the place: the description and its box go.
  Frame(kKeyA);
  Frame();
  EXPECT_EQ(PrepItemUseTestRowsFrom(14), "");
  for (const QueuedSprite& sprite : boxSprites())
    EXPECT_FALSE(sprite.y >= 104 && sprite.x >= 112 && sprite.x < 128) << "the description's box stays";
}

}  // namespace
