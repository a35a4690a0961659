// The full road, headless: the main road's game with its content at its
// limits (tests/harness/full_road_data.h), played from power-on by the
// main road's walk through its key stages (the title, the file menu,
// chapter 0's map, the preparations' Pick Units and unit list, chapter 2's
// map under fog and its end by its commander's fall, chapter 3, and the
// extras of a cleared game), with the limits read
// off the presented picture where a reading is simple. What the screens
// make of the wide names is the screen checks' to judge: here the walk
// only has to get through, and the long lists to run past their windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/screen_effects.h"
#include "engine/text/font.h"
#include "engine/text/messages.h"
#include "engine/ui/menu.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/chapter_data.h"
#include "rules/convoy.h"
#include "rules/items.h"
#include "rules/unit_table.h"
#include "screens/bonus_items.h"
#include "screens/chapter_status.h"
#include "screens/extras_menu.h"
#include "screens/pick_units.h"
#include "screens/prep_main_menu.h"
#include "screens/prep_menu_list.h"
#include "screens/save_menu.h"
#include "screens/sound_room.h"
#include "screens/support_viewer.h"
#include "screens/unit_list.h"
#include "tests/harness/full_road_data.h"
#include "tests/harness/full_road_rom.h"
#include "tests/harness/main_road_rom.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/picture_text.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/road_battle_rom.h"
#include "tests/harness/road_preparations_rom.h"
#include "tests/harness/road_walk.h"
#include "tests/harness/save_image_builder.h"
#include "tests/harness/status_screens_rom.h"

namespace {

using full_road::kJoinerCount;
using full_road::kJoinerNames;

int PlayerUnits() {
  int count = 0;
  for (int slot = 1; slot < 0x40; ++slot) {
    const MapUnit* unit = UnitBySlot(slot);
    count += unit && unit->character && !(unit->state & (kUnitDead | kUnitGone));
  }
  return count;
}

// The save picker's or the file menu's slot list, taking keys.
bool PickerSlotsTakeKeys() {
  Proc* menu = FindTitleSaveMenu();
  if (!menu || !menu->routine || IsBrightnessFadeInRunning()) return false;
  const SaveMenuState* s = SaveMenuStateOf(menu);
  return s->screenState == kSaveMenuLabelSlotList && s->animCounter == 0;
}

// The name text of the sheet at `address` in `rom`'s image.
std::string SheetName(const RulesRom& rom, const std::vector<uint8_t>& image, uint32_t address) {
  uint16_t id = 0;
  std::memcpy(&id, &image[address - kRomBase], 2);
  return rom.Texts().count(id) ? rom.Texts().at(id) : std::string();
}

// The full road's names against the main road's: each keeps the road's as
// its start and is widened to its field's room in the readable font (the
// few wider ones to a translation's), and the fifth language reads them
// too; the guide's first entry runs to twelve lines of the pane's width.
TEST(FullRoadData, NamesFillTheirFieldsAndKeepTheRoadsNamesAsTheirStart) {
  RulesRom road;
  RulesRom full;
  main_road::PutMainRoadContent(road);
  full_road::PutFullRoadContent(full);
  const std::vector<uint8_t> roadImage = road.Builder().Bytes();
  const std::vector<uint8_t> fullImage = full.Builder().Bytes();
  const struct {
    const char* what;
    uint32_t address;
    int pixels;
  } names[] = {
      {"Ardan", rules_rom::kCharacterSheets, 40},
      {"Brisa", rules_rom::kCharacterSheets + sizeof(CharacterSheet), 48},
      {"Delia", rules_rom::kCharacterSheets + sizeof(CharacterSheet) * (road_preparations_rom::kRecruit - 1),
       40},
      {"the foot soldiers", rules_rom::kClassSheets, 56},
      {"the captains",
       rules_rom::kClassSheets + sizeof(ClassSheet) * (road_preparations_rom::kPromotedClass - 1), 64},
      {"the sword", rules_rom::kItemSheets + sizeof(ItemSheet) * road_battle::kSword, 56},
      {"the vulnerary", rules_rom::kItemSheets + sizeof(ItemSheet) * road_battle::kVulnerary, 64},
  };
  for (const auto& name : names) {
    const std::string before = SheetName(road, roadImage, name.address);
    const std::string after = SheetName(full, fullImage, name.address);
    ASSERT_FALSE(before.empty()) << name.what;
    EXPECT_EQ(after.rfind(before, 0), 0u) << name.what << ": " << after;
    EXPECT_LE(ReadableTextWidth(after), name.pixels) << name.what << ": " << after;
    EXPECT_GT(ReadableTextWidth(after), name.pixels - 2) << name.what << ": " << after;
    uint16_t id = 0;
    std::memcpy(&id, &fullImage[name.address - kRomBase], 2);
    const int last = id + (kLanguageCount - 1) * kMessagesPerLanguage;
    ASSERT_TRUE(full.HasText(last)) << name.what << " in the last language";
    EXPECT_EQ(full.Texts().at(last), after) << name.what << " in the last language";
  }
  for (int n = 0; n < kJoinerCount; ++n) {
    const std::string joiner =
        SheetName(full, fullImage,
                  rules_rom::kCharacterSheets + sizeof(CharacterSheet) * (full_road::kFirstJoiner + n - 1));
    EXPECT_EQ(joiner.rfind(kJoinerNames[n], 0), 0u) << joiner;
    EXPECT_EQ(ReadableTextWidth(joiner), full_road::kFirstJoiner + n == full_road::kWidestJoiner ? 56 : 40)
        << joiner;
  }
  constexpr int kFirstGuideBody = 1549;
  ASSERT_TRUE(full.HasText(kFirstGuideBody));
  const std::string body = full.Texts().at(kFirstGuideBody);
  int lines = 0;
  for (size_t from = 0; from <= body.size(); ++lines) {
    const size_t end = std::min(body.find('\x01', from), body.size());
    EXPECT_LE(ReadableTextWidth(body.substr(from, end - from)), 18 * 8) << body.substr(from, end - from);
    from = end + 1;
  }
  EXPECT_EQ(lines, 12);
}

// The warnings logged while a test keeps them, a line each.
std::string gFullRoadWarnings;
void KeepFullRoadWarning(const char* line) { gFullRoadWarnings += std::string(line) + "\n"; }

class FullRoadTest : public RoadWalkTest {
 protected:
  void TearDown() override {
    SetLogSink(nullptr);
    RoadWalkTest::TearDown();
  }

  void SetUp() override {
    ConsoleTest::SetUp();
    full_road::PutFullRoadContent(rom_);
    rom_.Install();
    stepper_.SetPaced(false);
    setenv("KVD_WARP", "2", 1);
  }

  // The map menu, opened with A at cell (6, 1) and let settle.
  void OpenMapMenu() {
    ASSERT_NO_FATAL_FAILURE(MapCursorTo(6, 1));
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
    ASSERT_NO_FATAL_FAILURE(Until([] { return FindMenu() != nullptr; }, "the map menu"));
    ASSERT_NO_FATAL_FAILURE(Frames(20));
  }

  // With KVD_FULL_ROAD_PICTURES naming a folder, the picture as it stands
  // is written there as NAME.ppm, for a person to look at what the limits
  // do to a screen.
  void Picture(const std::string& name) {
    const char* folder = std::getenv("KVD_FULL_ROAD_PICTURES");
    if (!folder || !RoadWalkTest::Picture()) return;
    if (FILE* file = std::fopen((std::string(folder) + "/" + name + ".ppm").c_str(), "wb")) {
      std::fprintf(file, "P6\n240 160\n255\n");
      for (int n = 0; n < 240 * 160; ++n) {
        const uint32_t pixel = RoadWalkTest::Picture()[n];
        const uint8_t rgb[3] = {static_cast<uint8_t>(pixel), static_cast<uint8_t>(pixel >> 8),
                                static_cast<uint8_t>(pixel >> 16)};
        std::fwrite(rgb, 1, 3, file);
      }
      std::fclose(file);
    }
  }

  // How many of the joiners' names the picture shows.
  int JoinersShown() {
    int shown = 0;
    for (const char* name : kJoinerNames) shown += Shows(name);
    return shown;
  }

  // From power-on with the full road's cleared game to the extras list.
  void ToTheExtras() {
    {
      SaveImageBuilder image;
      full_road::PutFullClearedGame(image);
      full_road::PutFullBonusItems(image);
    }
    ASSERT_NO_FATAL_FAILURE(ToTheTitle());
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyStart, [&] { return FileMenu() != nullptr && Shows("Extra"); }, "the file menu"));
    ASSERT_NO_FATAL_FAILURE(Frames(30));
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyUp, [&] { return NthEntryBit(FileMenu()->entryBits, FileMenu()->cursor) == kEntryExtras; },
        "Extras chosen"));
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyA, [&] { return FindExtrasMenu() != nullptr && Shows("Sound") && Shows("Bonds"); },
        "the extras"));
    ASSERT_NO_FATAL_FAILURE(Frames(30));
    // The arena's teams: its save block takes the game's words.
    full_road::PutFullArenaTeams();
  }
  static bool Occupied(int x, int y) {
    for (int slot = 1; slot < 0xC0; ++slot) {
      const MapUnit* unit = UnitBySlot(slot);
      if (unit && unit->character && !(unit->state & (kUnitDead | kUnitUndeployed)) && unit->x == x &&
          unit->y == y)
        return true;
    }
    return false;
  }

  static bool Fallen(int character) {
    const MapUnit* unit = FindUnitByCharacter(character);
    return unit == nullptr || unit->hp <= 0 || (unit->state & kUnitDead);
  }

  // The unit at (x, y) moved to (toX, toY), its commands opened.
  void MoveUnit(int x, int y, int toX, int toY, const std::string& who) {
    ASSERT_NO_FATAL_FAILURE(Until(MapIdle, "the free cursor"));
    ASSERT_NO_FATAL_FAILURE(MapCursorTo(x, y));
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
    ASSERT_NO_FATAL_FAILURE(Frames(20));
    ASSERT_NO_FATAL_FAILURE(MapCursorTo(toX, toY, MapCursorSettled));
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
    ASSERT_NO_FATAL_FAILURE(Until([] { return FindMenu() != nullptr; }, who + "'s commands"));
    ASSERT_NO_FATAL_FAILURE(Frames(20));
  }

  // Ardan attacks the foe beside him with his sword: Attack, the sword, the
  // foe (the first and only one in reach), until the free cursor is back.
  void ArdanAttacks(int foe) {
    for (int n = 0; n < 3; ++n) {
      ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
      ASSERT_NO_FATAL_FAILURE(Frames(30));
    }
    ASSERT_NO_FATAL_FAILURE(Until([&] { return MapIdle() || Fallen(foe); }, "the battle's end", 6000));
  }

  // The road's first battle under the fog: Ardan walks up to Corvo and
  // strikes him with his sword; the strikes told in advance defeat him.
  void ArdanDefeatsCorvo() {
    ASSERT_FALSE(Fallen(road_battle::kCorvo)) << "Corvo on the map before the battle";
    ASSERT_NO_FATAL_FAILURE(MoveUnit(4, 4, 6, 4, "Ardan"));
    ASSERT_NO_FATAL_FAILURE(ArdanAttacks(road_battle::kCorvo));
    ASSERT_NO_FATAL_FAILURE(Until([] { return Fallen(road_battle::kCorvo) && MapIdle(); },
                                  "Corvo defeated and the free cursor back", 6000));
  }

  // B until the extra run by `script` has ended and the extras list shows.
  void BackToTheExtras(const ProcCommand* script) {
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyB, [&] { return ProcFindByScript(script) == nullptr; }, "the extra's end"));
    ASSERT_NO_FATAL_FAILURE(UntilShows("Bonds"));
    ASSERT_NO_FATAL_FAILURE(Frames(40));
  }
};

// The new game on a fresh save, without the warp: chapter 0's map with the
// road's two units, each moved and waiting as the main road's walk does;
// the second turn ends the chapter, the save picker saves in slot 0, and
// chapter 2's preparations follow with the whole party and its gold.
TEST_F(FullRoadTest, ChapterZeroPlaysAsOnTheMainRoadAndLeadsToThePreparations) {
  unsetenv("KVD_WARP");
  std::memset(ConsoleAddress<uint8_t>(kSaveRamBase), 0xFF, kSaveRamSize);
  ASSERT_NO_FATAL_FAILURE(ToTheTitle());
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyStart, [] { return FileMenuTakesKeys(kSaveMenuLabelMainList); }, "the file menu"));
  for (int n = 0; n < 3; ++n) {
    ASSERT_NO_FATAL_FAILURE(Frames(90));
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
  }
  ASSERT_NO_FATAL_FAILURE(Until([] { return gPlayState.chapter == 0 && MapIdle(); }, "chapter 0's map"));
  EXPECT_EQ(PlayerUnits(), 2);
  const struct { int fromX, fromY, toX, toY; } moves[] = {{2, 3, 4, 3}, {3, 6, 5, 7}};
  for (const auto& move : moves) {
    ASSERT_NO_FATAL_FAILURE(Until(MapIdle, "the free cursor"));
    ASSERT_NO_FATAL_FAILURE(MapCursorTo(move.fromX, move.fromY));
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
    ASSERT_NO_FATAL_FAILURE(Frames(20));
    ASSERT_NO_FATAL_FAILURE(MapCursorTo(move.toX, move.toY, MapCursorSettled));
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
    ASSERT_NO_FATAL_FAILURE(Until([] { return FindMenu() != nullptr; }, "the unit's commands"));
    ASSERT_NO_FATAL_FAILURE(Frames(20));
    // Wait is the last command: Up wraps the hand there.
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyUp));
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
    ASSERT_NO_FATAL_FAILURE(Frames(30));
  }
  // The save picker: A on slot 0, A on yes.
  for (int n = 0; n < 2; ++n) {
    ASSERT_NO_FATAL_FAILURE(Until([] { return PickerSlotsTakeKeys(); }, "the save picker"));
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
  }
  ASSERT_NO_FATAL_FAILURE(Until(
      [] {
        return FindAtMenu() && ProcScriptLabel(FindAtMenu()) == kAtMenuLabelInput && IsPrepMenuOpen() &&
               !IsBrightnessFadeInRunning();
      },
      "chapter 2's preparations"));
  EXPECT_EQ(gPlayState.chapter, 2);
  EXPECT_EQ(PlayerUnits(), 3 + kJoinerCount);
  EXPECT_EQ(GetPartyGold(), full_road::kFullGold);
}

// The warp's way to the preparations: the party of 27 runs past Pick Units'
// window and the unit list's page; the unit list reads the joiners' level
// and HP at their limits; Start leads to chapter 2's map under fog.
TEST_F(FullRoadTest, ThePartyRunsPastPickUnitsAndTheUnitListAndChapterTwoLiesUnderFog) {
  ASSERT_NO_FATAL_FAILURE(ToThePreparations());
  EXPECT_EQ(PlayerUnits(), 3 + kJoinerCount);
  EXPECT_EQ(GetPartyGold(), full_road::kFullGold);

  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyA, [] { return ProcFindByScript(kPickUnitsScript) != nullptr; }, "Pick Units"));
  ASSERT_NO_FATAL_FAILURE(Until([] { return !IsBrightnessFadeInRunning(); }, "the fade-in"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  Picture("pick-units");
  EXPECT_TRUE(Shows(kJoinerNames[0])) << Text();
  EXPECT_FALSE(Shows(kJoinerNames[kJoinerCount - 1])) << "the list runs past its window\n" << Text();
  EXPECT_GT(JoinersShown(), 4) << Text();

  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeySelect, [] { return ProcFindByScript(kUnitListPrepScript) != nullptr; }, "the unit list"));
  ASSERT_NO_FATAL_FAILURE(Until([] { return !IsBrightnessFadeInRunning(); }, "the unit list's fade-in"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  EXPECT_TRUE(Shows(kJoinerNames[0])) << Text();
  EXPECT_FALSE(Shows(kJoinerNames[kJoinerCount - 1])) << "the list runs past its page\n" << Text();
  EXPECT_TRUE(Shows("60/60")) << "a joiner's HP at the class's cap\n" << Text();
  Picture("unit-list");
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyB, [] { return ProcFindByScript(kUnitListPrepScript) == nullptr; }, "the unit list's end"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyB, [] { return ProcFindByScript(kPickUnitsScript) == nullptr; }, "Pick Units' end"));
  ASSERT_NO_FATAL_FAILURE(Frames(60));

  ASSERT_NO_FATAL_FAILURE(Tap(kKeyStart));
  ASSERT_NO_FATAL_FAILURE(Until([] { return gPlayState.chapter == 2 && MapIdle(); }, "chapter 2's map"));
  Picture("chapter-2-map");
  EXPECT_EQ(gPlayState.fogVision, full_road::kFogVision);
  // A cell beside the deployed units shows lit, one far from them fogged.
  const auto cell = [&](int x, int y) { return RoadWalkTest::Picture()[(16 * y + 4) * 240 + 16 * x + 4]; };
  EXPECT_NE(cell(3, 3), cell(13, 8)) << "the fog drawn";
  const MapUnit* ardan = FindUnitByCharacter(road_battle::kArdan);
  ASSERT_NE(ardan, nullptr);
  EXPECT_EQ(ardan->x, 4);
  EXPECT_EQ(ardan->y, 4);
  int deployed = 0;
  for (int slot = 1; slot < 0x40; ++slot) {
    const MapUnit* unit = UnitBySlot(slot);
    deployed += unit && unit->character && !(unit->state & (kUnitUndeployed | kUnitDead | kUnitGone));
  }
  EXPECT_EQ(deployed, full_road::kDeployed);

  ASSERT_NO_FATAL_FAILURE(ArdanDefeatsCorvo());

  // The map's state at its limits: Ardan carries Brisa, the turn and the
  // play clock at their most.
  full_road::FillFullMap();
  EXPECT_TRUE(FindUnitByCharacter(road_battle::kArdan)->state & kUnitCarrying);
  EXPECT_TRUE(FindUnitByCharacter(road_battle::kBrisa)->state & kUnitCarried);
  ASSERT_NO_FATAL_FAILURE(Frames(60));
  Picture("chapter-2-map-carrying");

  // The map menu's Status (its second entry) counts the units and the foes
  // in two digits, the turns and the hours played in three.
  ASSERT_NO_FATAL_FAILURE(OpenMapMenu());
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
  ASSERT_NO_FATAL_FAILURE(
      Until([] { return ProcFindByScript(kChapterStatusScript) != nullptr; }, "the chapter status"));
  ASSERT_NO_FATAL_FAILURE(Frames(60));
  Picture("chapter-status");
  EXPECT_TRUE(Shows("Units 12")) << Text();
  const std::vector<std::string> lines = Lines();
  const auto turnAndGold = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find("999999") != std::string::npos;
  });
  ASSERT_NE(turnAndGold, lines.end()) << "the gold at six digits\n" << Text();
  EXPECT_EQ(turnAndGold->rfind(std::to_string(kMostTurns) + " ", 0), 0u) << *turnAndGold;
  // The play time, on the bottom panel's last line, in its hours' three
  // digits.
  const std::vector<PictureTextLine> shown = ReadPictureText(RoadWalkTest::Picture(), 240, 160);
  ASSERT_FALSE(shown.empty());
  EXPECT_GE(shown.back().y, 132) << Text();
  EXPECT_EQ(shown.back().text.rfind(std::to_string(full_road::kFullPlayHours), 0), 0u) << Text();
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyB, [] { return ProcFindByScript(kChapterStatusScript) == nullptr; }, "the chapter status's end"));
  ASSERT_NO_FATAL_FAILURE(Until(MapIdle, "the free cursor"));
}

// Chapter 2 played to its end as on the main road, with the full road's
// twelve foes still in their places on the top row: Ardan defeats Corvo,
// the map menu's End passes the turn to the foes, and Ardan attacks Dorn
// turn by turn until he falls. His fall, the chapter's commander's, ends
// it at once: the save picker saves in slot 0 and chapter 3 follows.
TEST_F(FullRoadTest, ChapterTwoIsWonByDornsFallAndChapterThreeFollows) {
  ASSERT_NO_FATAL_FAILURE(ToThePreparations());
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyStart));
  ASSERT_NO_FATAL_FAILURE(Until([] { return gPlayState.chapter == 2 && MapIdle(); }, "chapter 2's map"));
  // Its goal, as the chapter status and the map's goal window read it,
  // names that win, not the main road's rout, within the window's line.
  const std::string goal = GetMessageText(GetChapterInfo(gPlayState.chapter)->textField140);
  EXPECT_NE(goal.find(road_battle::kDornName), std::string::npos) << goal;
  EXPECT_NE(goal, status_screens_rom::kGoal);
  EXPECT_LE(ReadableTextWidth(goal), 64) << goal;
  // The map's goal window names it on a line of its own, as a chapter won
  // by its commander's fall has it: no count of the foes under it (under
  // the fog, its dashes), which would tell the player to rout them.
  ASSERT_NO_FATAL_FAILURE(UntilShows(full_road::kChapterTwoGoal));
  ASSERT_NO_FATAL_FAILURE(Frames(20));
  Picture("chapter-2-goal");
  const std::vector<PictureTextLine> lines = ReadPictureText(RoadWalkTest::Picture(), 240, 160);
  const auto goalLine = std::find_if(lines.begin(), lines.end(), [](const PictureTextLine& line) {
    return line.text.find(full_road::kChapterTwoGoal) != std::string::npos;
  });
  ASSERT_NE(goalLine, lines.end()) << Text();
  // The window's second line stands two tile rows under its first.
  EXPECT_TRUE(goalLine + 1 == lines.end() || goalLine[1].y > goalLine->y + 24)
      << "a second line under the goal\n"
      << Text();
  ASSERT_NO_FATAL_FAILURE(ArdanDefeatsCorvo());
  for (int turn = 1; !Fallen(road_battle::kDorn); ++turn) {
    ASSERT_LT(turn, 8) << "Dorn still stands";
    const MapUnit* ardan = FindUnitByCharacter(road_battle::kArdan);
    const MapUnit* dorn = FindUnitByCharacter(road_battle::kDorn);
    ASSERT_TRUE(ardan && dorn);
    const int dx = dorn->x - ardan->x, dy = dorn->y - ardan->y;
    if (std::abs(dx) + std::abs(dy) == 1 && !(ardan->state & kUnitActed)) {
      ASSERT_NO_FATAL_FAILURE(MoveUnit(ardan->x, ardan->y, ardan->x, ardan->y, "Ardan"));
      ASSERT_NO_FATAL_FAILURE(ArdanAttacks(road_battle::kDorn));
      continue;
    }
    if (std::abs(dx) + std::abs(dy) <= 5 && !(ardan->state & kUnitActed)) {
      // Beside him from his left or from above, whichever is free.
      const int toX = dorn->x - 1 == ardan->x || Occupied(dorn->x - 1, dorn->y) ? dorn->x : dorn->x - 1;
      const int toY = toX == dorn->x ? dorn->y - 1 : dorn->y;
      ASSERT_NO_FATAL_FAILURE(MoveUnit(ardan->x, ardan->y, toX, toY, "Ardan"));
      ASSERT_NO_FATAL_FAILURE(ArdanAttacks(road_battle::kDorn));
      continue;
    }
    // The turn passes: the map menu's End (its last entry), the foes' phase.
    const int turnBefore = gPlayState.turn;
    ASSERT_NO_FATAL_FAILURE(Until(MapIdle, "the free cursor"));
    ASSERT_NO_FATAL_FAILURE(OpenMapMenu());
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyUp));
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
    ASSERT_NO_FATAL_FAILURE(
        Until([&] { return gPlayState.turn > turnBefore && MapIdle(); }, "the next turn", 12000));
  }
  for (int n = 0; n < 2; ++n) {  // the save picker: slot 0, yes
    ASSERT_NO_FATAL_FAILURE(Until([] { return PickerSlotsTakeKeys(); }, "the save picker", 12000));
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
  }
  ASSERT_NO_FATAL_FAILURE(Until([] { return gPlayState.chapter == main_road::kLastChapter && MapIdle(); },
                                "chapter 3's map", 6000));
  EXPECT_EQ(PlayerUnits(), 3 + kJoinerCount) << "the party comes into chapter 3 whole";
}

// The convoy full in every tab: the store, opened from the recruit's
// commands, counts 100 of 100 beside its give-or-take choice, and its
// list's first tab holds more swords than its seven rows.
TEST_F(FullRoadTest, TheStoreTakesFromAConvoyFullInEveryTab) {
  ASSERT_NO_FATAL_FAILURE(ToThePreparations());
  full_road::FillFullConvoy();
  ASSERT_EQ(CountConvoyItems(), kConvoySize);
  ASSERT_NO_FATAL_FAILURE(ToTheRecruitsCommands());
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));  // the store, the left column's last
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "Give or take?"));
  ASSERT_NO_FATAL_FAILURE(Frames(30));
  ASSERT_NO_FATAL_FAILURE(UntilShows("100/100"));
  ASSERT_NO_FATAL_FAILURE(Frames(30));
  Picture("store-take-list");
  int rows = 0;
  for (const std::string& line : Lines()) rows += line.find("Sword") != std::string::npos;
  EXPECT_EQ(rows, 7) << "seven of the tab's eleven swords\n" << Text();
}

// Every text language the game offers reads the full road's words: the
// last one, chosen at power-on, names the party in Pick Units.
TEST_F(FullRoadTest, TheLastTextLanguageReadsThePartysNames) {
  language_ = kLanguageCount - 1;
  ASSERT_NO_FATAL_FAILURE(ToThePreparations());
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyA, [] { return ProcFindByScript(kPickUnitsScript) != nullptr; }, "Pick Units"));
  ASSERT_NO_FATAL_FAILURE(Until([] { return !IsBrightnessFadeInRunning(); }, "the fade-in"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  EXPECT_TRUE(Shows(kJoinerNames[0])) << Text();
  EXPECT_TRUE(Shows("Ardan")) << Text();
}

// The extras of the full road's cleared game: the support viewer lists
// more characters than its window (a pair opens), the sound room and the
// bonus items open.
TEST_F(FullRoadTest, TheExtrasOfTheClearedGameOpenWithTheirListsFull) {
  gFullRoadWarnings.clear();
  SetLogSink(KeepFullRoadWarning);
  ASSERT_NO_FATAL_FAILURE(ToTheExtras());
  ASSERT_NO_FATAL_FAILURE(OpenExtra(kExtraSupportViewer));
  ASSERT_NO_FATAL_FAILURE(
      Until([] { return ProcFindByScript(kSupportListScript) != nullptr; }, "the viewer"));
  ASSERT_NO_FATAL_FAILURE(UntilShows("Done"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  // Sixteen or more characters: the window shows six rows of three.
  Picture("support-viewer");
  EXPECT_GE(JoinersShown(), 14) << Text();
  EXPECT_FALSE(Shows(kJoinerNames[kJoinerCount - 1])) << "the list runs past its window\n" << Text();
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "Pairs"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  Picture("support-pairs");
  ASSERT_NO_FATAL_FAILURE(BackToTheExtras(kSupportListScript));

  ASSERT_NO_FATAL_FAILURE(OpenExtra(kExtraSoundRoom));
  ASSERT_NO_FATAL_FAILURE(UntilShows("Done"));
  ASSERT_NO_FATAL_FAILURE(Frames(60));
  Picture("sound-room");
  ASSERT_NO_FATAL_FAILURE(BackToTheExtras(kSoundRoomScript));

  ASSERT_NO_FATAL_FAILURE(OpenExtra(kExtraBonusItems));
  ASSERT_NO_FATAL_FAILURE(Frames(60));
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyA, [] { return ProcFindByScript(kBonusClaimScript) != nullptr; }, "the bonus items"));
  ASSERT_NO_FATAL_FAILURE(Until([] { return !IsBrightnessFadeInRunning(); }, "the fade-in"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  Picture("bonus-items");
  EXPECT_TRUE(Shows("GIFT 10")) << Text();
  EXPECT_FALSE(Shows("GIFT 25")) << "the list runs past its window\n" << Text();
  SetLogSink(nullptr);
  // Every picture the extras load is in the ROM (the support viewer's list
  // and pair frames too).
  EXPECT_EQ(gFullRoadWarnings.find("no ROM data"), std::string::npos) << gFullRoadWarnings;
}

}  // namespace
