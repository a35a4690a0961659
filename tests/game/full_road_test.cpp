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
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/icons.h"
#include "engine/display/palette.h"
#include "engine/display/screen_effects.h"
#include "engine/text/font.h"
#include "engine/text/messages.h"
#include "engine/ui/menu.h"
#include "events/event_interpreter.h"
#include "events/text/dialogue_box.h"
#include "events/text/dialogue_text.h"
#include "events/text/face_slots.h"
#include "link/arena_battle.h"
#include "link/arena_battle_steps.h"
#include "link/arena_effects.h"
#include "link/arena_phase_banner.h"
#include "link/link_arena_state.h"
#include "link/link_lobby.h"
#include "mapplay/anims/map_battle.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "port/video/ppu.h"
#include "rules/chapter_data.h"
#include "rules/convoy.h"
#include "rules/items.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/supports.h"
#include "rules/traps.h"
#include "rules/unit_table.h"
#include "screens/bonus_items.h"
#include "screens/chapter_status.h"
#include "screens/extras_menu.h"
#include "screens/pick_units.h"
#include "screens/prep_main_menu.h"
#include "screens/prep_menu_list.h"
#include "screens/prep_unit_list.h"
#include "screens/save_menu.h"
#include "screens/sound_room.h"
#include "screens/support_viewer.h"
#include "screens/unit_list.h"
#include "tests/harness/attract_screen_rom.h"
#include "tests/harness/full_road_data.h"
#include "tests/harness/full_road_pictures.h"
#include "tests/harness/full_road_rom.h"
#include "tests/harness/known_screen_faults.h"
#include "tests/harness/main_road_rom.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/picture_text.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/road_battle_map_rom.h"
#include "tests/harness/road_battle_rom.h"
#include "tests/harness/road_preparations_rom.h"
#include "tests/harness/road_walk.h"
#include "tests/harness/save_image_builder.h"
#include "tests/harness/screen_explorer.h"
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
    // By ink: the last glyph's blank column may pass the field's end.
    EXPECT_LE(ReadableTextWidth(after) - 1, name.pixels) << name.what << ": " << after;
    EXPECT_GT(ReadableTextWidth(after) - 1, name.pixels - 2) << name.what << ": " << after;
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
    if (full_road::kFirstJoiner + n == full_road::kWidestJoiner) {
      // Widened to a translation's 56 pixels of ink.
      EXPECT_LE(ReadableTextWidth(joiner) - 1, 56) << joiner;
      EXPECT_GT(ReadableTextWidth(joiner) - 1, 54) << joiner;
    } else {
      EXPECT_EQ(ReadableTextWidth(joiner), 40) << joiner;
    }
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

// The words and pictures the full road adds past the names: the words the
// road chose short to fit widened to their narrowest place's room (and no
// further), the guide's topics to the topic pane's nine tiles, the wait
// screen's four words to their line; the two promoted classes drawn as the
// larger map figures, and the status pages' three title rows apart.
TEST(FullRoadData, WordsChosenShortFillTheirRoomAndTheFiguresAndTitleRowsDiffer) {
  RulesRom road;
  RulesRom full;
  main_road::PutMainRoadContent(road);
  full_road::PutFullRoadContent(full);
  const struct {
    int id;
    int pixels;  // the room; the guide's topics' by ink (their field of 9 tiles)
  } words[] = {
      // The file menu's prompt words (290, the arena's delete question's too,
      // as wide as its widest slot, past the file menu's room), the ailment
      // label, the guide's topics and the wait screen's words.
      {290, 38},  {292, 15},  {293, 29},  {294, 29},  {295, 29},  {1244, 23}, {1442, 72},
      {1443, 72}, {1451, 72}, {1452, 72}, {1872, 80}, {1873, 80}, {1874, 80}, {1875, 80},
  };
  for (const auto& word : words) {
    ASSERT_TRUE(full.HasText(word.id)) << word.id;
    const std::string text = full.Texts().at(word.id);
    if (road.HasText(word.id)) {
      EXPECT_EQ(text.rfind(road.Texts().at(word.id), 0), 0u) << text;
    }
    const bool topic = word.id >= 1442 && word.id <= 1452;
    const int width = ReadableTextWidth(text) - (topic ? 1 : 0);
    EXPECT_LE(width, word.pixels) << word.id << ": " << text;
    EXPECT_GT(width, word.pixels - 6) << word.id << ": " << text;
  }
  const std::vector<uint8_t> image = full.Builder().Bytes();
  const auto byte = [&](uint32_t address) { return image[address - kRomBase]; };
  const struct {
    int klass;
    int sizeKind;
  } figures[] = {{road_preparations_rom::kPromotedClass, 1},
                 {road_preparations_rom::kSecondPromotedClass, 2}};
  for (const auto& figure : figures) {
    const int sprite = byte(rules_rom::kClassSheets + sizeof(ClassSheet) * (figure.klass - 1) +
                            offsetof(ClassSheet, mapSprite));
    EXPECT_EQ(byte(main_road::kMapSpriteTable + 8u * static_cast<uint32_t>(sprite) + 2), figure.sizeKind)
        << "class " << figure.klass;
  }
  constexpr uint32_t kTitleRows = 0x08A93870;
  const auto row = [&](uint32_t page) {
    return std::vector<uint8_t>(image.begin() + (kTitleRows + 32 * page - kRomBase),
                                image.begin() + (kTitleRows + 32 * page + 32 - kRomBase));
  };
  EXPECT_NE(row(0), row(1));
  EXPECT_NE(row(1), row(2));
  EXPECT_NE(row(0), row(2));
}

// Every unit of the full road, the road's own characters, the joiners and
// the foes, has an affinity, and every affinity its icon in the road's
// pictures: the status screen's, the unit list's affinity column and the
// support viewer's partner rows show it (a unit of affinity 0 shows none,
// and a blank icon would show the full road's marks of an unused picture
// instead). The road's own characters take different ones.
TEST(FullRoadData, EveryUnitHasAnAffinityWhoseIconIsInked) {
  RulesRom road;
  RulesRom full;
  main_road::PutMainRoadContent(road);
  full_road::PutFullRoadContent(full);
  const std::vector<uint8_t> roadImage = road.Builder().Bytes();
  const std::vector<uint8_t> fullImage = full.Builder().Bytes();
  std::set<int> roadsOwn;
  int units = 0;
  for (int character = 1; character < full_road::kFirstFoe + full_road::kFoeCount; ++character) {
    CharacterSheet sheet{};
    std::memcpy(&sheet,
                &fullImage[rules_rom::kCharacterSheets - kRomBase +
                           sizeof(CharacterSheet) * static_cast<size_t>(character - 1)],
                sizeof sheet);
    if (sheet.number == 0) continue;  // no character of the road
    ++units;
    ASSERT_NE(sheet.affinity, 0) << "character " << character;
    if (character < full_road::kFirstJoiner) roadsOwn.insert(sheet.affinity);
    const size_t icon = full_road::kFullRoadIcons - kRomBase +
                        full_road::kFullRoadIconBytes * static_cast<size_t>(GetAffinityIcon(&sheet));
    ASSERT_LE(icon + full_road::kFullRoadIconBytes, roadImage.size());
    EXPECT_TRUE(
        std::any_of(roadImage.begin() + static_cast<std::ptrdiff_t>(icon),
                    roadImage.begin() + static_cast<std::ptrdiff_t>(icon + full_road::kFullRoadIconBytes),
                    [](uint8_t b) { return b != 0; }))
        << "character " << character << "'s affinity " << int{sheet.affinity};
  }
  EXPECT_GE(units, kJoinerCount + full_road::kFoeCount + 3);
  EXPECT_GE(roadsOwn.size(), 3u) << "the road's own characters' affinities differ";
}

// On the full road every item draws an icon of its own, one of the items'
// icons; the party's items (the road's two's kits and the joiners') carry
// more distinct icons than the 32 the screens' icon cache holds, and so do
// the swords alone, which fill the convoy's first tab.
TEST(FullRoadData, EveryItemHasAnIconOfItsOwnAndThePartyCarriesMoreThanTheCacheHolds) {
  RulesRom full;
  full_road::PutFullRoadContent(full);
  const std::vector<uint8_t> image = full.Builder().Bytes();
  const auto sheetOf = [&](int kind) {
    ItemSheet sheet{};
    std::memcpy(&sheet,
                &image[rules_rom::kItemSheets - kRomBase + sizeof(ItemSheet) * static_cast<size_t>(kind)],
                sizeof sheet);
    return sheet;
  };
  constexpr int kItemIcons = 112;  // icons 0 to 111 show items
  std::map<int, int> kindOfIcon;
  for (int kind = 1; kind < rules_rom::kItemCount; ++kind) {
    const ItemSheet sheet = sheetOf(kind);
    if (sheet.number == 0) continue;
    EXPECT_LT(sheet.iconId, kItemIcons) << "item " << kind;
    const auto [first, fresh] = kindOfIcon.emplace(sheet.iconId, kind);
    EXPECT_TRUE(fresh) << "items " << first->second << " and " << kind << " share icon " << int{sheet.iconId};
  }
  std::set<int> carried;
  for (const int character : {road_battle::kArdan, road_battle::kBrisa})
    for (const int kind : road_battle::Kit(character)) carried.insert(sheetOf(kind).iconId);
  for (int n = 0; n < kJoinerCount; ++n)
    for (const int kind : full_road::JoinerItems(n).items)
      if (kind != 0) {
        ASSERT_NE(sheetOf(kind).number, 0) << "joiner " << n << "'s item " << kind;
        carried.insert(sheetOf(kind).iconId);
      }
  EXPECT_GT(static_cast<int>(carried.size()), kIconSlotCount);
  std::set<int> swords = {sheetOf(road_battle::kSword).iconId};
  for (const int kind : full_road::kMoreSwords) {
    EXPECT_EQ(sheetOf(kind).weaponType, sheetOf(road_battle::kSword).weaponType) << "item " << kind;
    swords.insert(sheetOf(kind).iconId);
  }
  EXPECT_GT(static_cast<int>(swords.size()), kIconSlotCount);
}

// The help box types a description onto at most three boxed sprite lines,
// and its frame grows to 192 pixels at most: a line wider than the frame
// goes on on the next line, and what passes the last line is never shown.
// Every character's, class's and item's description on both roads keeps
// within three lines of 192 pixels as written, so that each reads as its
// road means it and none loses its end. Every class
// has one: the status screen's help on the class reads it, and an empty box
// there would show nothing to judge. A class's keeps to two lines as well:
// the class choice prints it whole at the screen's foot on two lines, and
// a third would scroll the first away before it could be read.
TEST(FullRoadData, DescriptionsKeepWithinTheHelpBoxsLines) {
  constexpr int kHelpLinePixels = 192;
  constexpr int kHelpLines = 3;
  constexpr int kClassChoiceLines = 2;
  RulesRom road;
  RulesRom full;
  main_road::PutMainRoadContent(road);
  full_road::PutFullRoadContent(full);
  for (RulesRom* rom : {&road, &full}) {
    const std::vector<uint8_t> image = rom->Builder().Bytes();
    const auto check = [&](uint32_t sheetAddress, const char* what, int number, int maxLines,
                           bool required = false) {
      uint16_t id = 0;
      std::memcpy(&id, &image[sheetAddress - kRomBase], 2);
      if (required) {
        EXPECT_TRUE(id != 0 && rom->HasText(id)) << what << " " << number << " has no description";
      }
      if (id == 0 || !rom->HasText(id)) return;
      const std::string text = rom->Texts().at(id);
      int lines = 0;
      for (size_t from = 0; from <= text.size(); ++lines) {
        const size_t end = std::min(text.find('\x01', from), text.size());
        EXPECT_LE(ReadableTextWidth(text.substr(from, end - from)), kHelpLinePixels)
            << what << " " << number << ": " << text.substr(from, end - from);
        from = end + 1;
      }
      EXPECT_LE(lines, maxLines) << what << " " << number << ": " << text;
    };
    for (int character = 1; character <= rules_rom::kCharacterCount; ++character)
      check(rules_rom::kCharacterSheets + sizeof(CharacterSheet) * static_cast<uint32_t>(character - 1) +
                offsetof(CharacterSheet, descriptionTextId),
            "character", character, kHelpLines);
    for (int klass = 1; klass <= rules_rom::kClassCount; ++klass)
      check(rules_rom::kClassSheets + sizeof(ClassSheet) * static_cast<uint32_t>(klass - 1) +
                offsetof(ClassSheet, descriptionTextId),
            "class", klass, kClassChoiceLines, true);
    for (int kind = 0; kind < rules_rom::kItemCount; ++kind)
      check(rules_rom::kItemSheets + sizeof(ItemSheet) * static_cast<uint32_t>(kind) +
                offsetof(ItemSheet, descriptionTextId),
            "item", kind, kHelpLines);
  }
}

// The warnings logged while a test keeps them, a line each.
std::string gFullRoadWarnings;
void KeepFullRoadWarning(const char* line) { gFullRoadWarnings += std::string(line) + "\n"; }

constexpr int kListNameRoom = 36;
constexpr int kPickUnitsNameField = 40;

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

  // The practice battle's own phase waiting for a unit to be picked.
  static bool OwnPhaseTakesKeys() {
    const Proc* own = ProcFindByScript(kArenaOwnPhaseScript);
    return own && own->holdCount == 0 && ProcScriptLabel(own) == 1 &&
           !ProcFindByScript(kDialogueChoiceScript);
  }

  // The own fighter (the practice's first unit, where the phase's cursor
  // starts) strikes `target` down: A on him, the target cursor moved onto
  // `target`, then A on it, on the weapon and on the forecast until the
  // fight runs, and frames until it has ended.
  void OwnFighterStrikes(const MapUnit* target) {
    ASSERT_NO_FATAL_FAILURE(Until(OwnPhaseTakesKeys, "the own team's phase"));
    ASSERT_NO_FATAL_FAILURE(Frames(20));
    ASSERT_NE(ArenaEntryUnit(gLinkArena.cursor), nullptr);
    ASSERT_EQ(ArenaEntryUnit(gLinkArena.cursor)->id, 1);
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
    ASSERT_NO_FATAL_FAILURE(Frames(20));
    for (int n = 0; n < 8 && ArenaEntryUnit(gLinkArena.cursor) != target; ++n) {
      ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
      ASSERT_NO_FATAL_FAILURE(Frames(10));
    }
    ASSERT_EQ(ArenaEntryUnit(gLinkArena.cursor), target) << "the target under the cursor";
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyA, [] { return ProcFindByScript(kArenaFightScript) != nullptr; }, "the fight"));
    ASSERT_NO_FATAL_FAILURE(
        Until([] { return ProcFindByScript(kArenaFightScript) == nullptr; }, "the fight's end"));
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

  // Whether the picture shows a joiner's name, or the first letters of it
  // that a list's name place holds: the lists' names end a gap before the
  // figure or the column after them, 36 pixels from their start.
  bool ShowsJoiner(const char* name) { return Shows(ReadableTextWithin(name, kListNameRoom)); }

  // How many of the joiners' names the picture shows as their lists place
  // them, or (with `letters`) by their first letters at least.
  int JoinersShown(size_t letters = 0) {
    int shown = 0;
    for (const char* name : kJoinerNames)
      shown += letters ? Shows(std::string(name).substr(0, letters)) : ShowsJoiner(name);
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

  // Frames until the marker whose animation file stands at `animation`
  // plays, then a frame of it read off the picture: every ink pixel of its
  // sprites' tiles (from the sheet at `sheet`) shows at the marker's place
  // (`x`, `y`, from the camera as it stands) plus the sprite's offset, in
  // its colour of the bank at `colours`. `firstTile`: the frame's first
  // tile, which tells the animation playing.
  void ReadMarker(uint32_t animation, uint32_t sheet, uint32_t colours, int x, int y, int& firstTile) {
    const void* file = ConsoleAddress<const void>(animation);
    ASSERT_NO_FATAL_FAILURE(
        Until([&] { return FindSpriteAnimHandle(file) != nullptr; }, "the marker", 12000));
    // The same frame before and after two frames: the picture shows it.
    const uint16_t* list = nullptr;
    for (int stable = 0; stable < 2;) {
      const SpriteAnimHandle* handle = FindSpriteAnimHandle(file);
      ASSERT_NE(handle, nullptr) << "the marker ended before a frame of it stood still";
      stable = handle->spriteList == list ? stable + 1 : 0;
      list = handle->spriteList;
      if (stable < 2) {
        ASSERT_NO_FATAL_FAILURE(Frame());
      }
    }
    const std::vector<uint8_t> tiles = full_road::UnpackRomPicture(rom_.Builder(), sheet);
    uint16_t bank[16];
    rom_.Builder().Read(colours, bank, sizeof bank);
    int ink = 0, wrong = 0;
    std::string first;
    for (int sprite = 0; sprite < list[0]; ++sprite) {
      const uint16_t* attributes = list + 1 + 3 * sprite;
      const int left = x + (static_cast<int16_t>(attributes[1] << 7) >> 7);
      const int top = y + static_cast<int8_t>(attributes[0] & 0xFF);
      const size_t tile = attributes[2] & 0x3FF;
      ASSERT_LE((tile + 1) * full_road::kTileBytes, tiles.size());
      for (int py = 0; py < 8; ++py) {
        for (int px = 0; px < 8; ++px) {
          const uint8_t byte = tiles[tile * full_road::kTileBytes + static_cast<size_t>(py * 4 + px / 2)];
          const int colour = px % 2 ? byte >> 4 : byte & 0xF;
          if (colour == 0) continue;
          ++ink;
          const int at = (top + py) * 240 + left + px;
          ASSERT_TRUE(top + py >= 0 && top + py < 160 && left + px >= 0 && left + px < 240)
              << "the marker's ink off the screen at (" << left + px << ", " << top + py << ")";
          if (((RoadWalkTest::Picture()[at] ^ BgrToAbgr(bank[colour])) & 0xF8F8F8) == 0) continue;
          if (wrong++ == 0)
            first = "(" + std::to_string(left + px) + ", " + std::to_string(top + py) + ") of tile " +
                    std::to_string(tile);
        }
      }
    }
    EXPECT_GT(ink, 0) << "the frame's tiles carry ink";
    EXPECT_EQ(wrong, 0) << "of " << ink << " ink pixels, the first at " << first;
    firstTile = list[3] & 0x3FF;
  }

  // Ardan, at the cell below the wall, strikes it: Attack, the sword, the
  // wall (the only target in reach).
  void ArdanStrikesTheWall() {
    const MapUnit* ardan = FindUnitByCharacter(road_battle::kArdan);
    ASSERT_NE(ardan, nullptr);
    ASSERT_NO_FATAL_FAILURE(MoveUnit(ardan->x, ardan->y, full_road::kWallX, full_road::kWallY + 1, "Ardan"));
    for (int n = 0; n < 2; ++n) {
      ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
      ASSERT_NO_FATAL_FAILURE(Frames(30));
    }
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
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
  // The title reads its name and the subtitle under it: the sprites that
  // stand over them leave their blank room see-through.
  for (const char* words : kTitleWords) ASSERT_NO_FATAL_FAILURE(UntilShows(words, 60));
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
  EXPECT_TRUE(ShowsJoiner(kJoinerNames[0])) << Text();
  EXPECT_FALSE(ShowsJoiner(kJoinerNames[kJoinerCount - 1])) << "the list runs past its window\n" << Text();
  // Six rows of two, the road's three characters first: nine joiners, each
  // name beside its figure, however wide.
  EXPECT_GE(JoinersShown(), 9) << Text();

  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeySelect, [] { return ProcFindByScript(kUnitListPrepScript) != nullptr; }, "the unit list"));
  ASSERT_NO_FATAL_FAILURE(Until([] { return !IsBrightnessFadeInRunning(); }, "the unit list's fade-in"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  EXPECT_TRUE(ShowsJoiner(kJoinerNames[0])) << Text();
  EXPECT_FALSE(ShowsJoiner(kJoinerNames[kJoinerCount - 1])) << "the list runs past its page\n" << Text();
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
  // The counts' labels show their words and nothing right of them: the
  // room past a short word in its 32 x 8 sprite is see-through, over the
  // count beside it, which reads whole.
  {
    const std::string text = Text();
    const size_t at = text.find("Units");
    ASSERT_NE(at, std::string::npos) << text;
    const std::string line = text.substr(at, text.find('\n', at) - at);
    EXPECT_NE(line.find("Foes"), std::string::npos) << text;
    EXPECT_EQ(line.find('?'), std::string::npos) << "a scrap beside a label\n" << text;
  }
  const std::vector<std::string> lines = Lines();
  // The gold at six digits starts the top line; the turn at three starts
  // its own line, before the level's label.
  const auto gold = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find("999999") != std::string::npos;
  });
  ASSERT_NE(gold, lines.end()) << "the gold at six digits\n" << Text();
  EXPECT_EQ(gold->rfind("999999", 0), 0u) << *gold;
  const auto turn = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.rfind(std::to_string(kMostTurns) + " ", 0) == 0 && line.find("LV") != std::string::npos;
  });
  EXPECT_NE(turn, lines.end()) << "the turn at three digits before the level\n" << Text();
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

// The lord carried when the player's phase starts: the last player unit
// on chapter 2's map takes him up and the map menu's End passes the turn;
// as the player's next phase begins, the camera and the cursor come to the
// carrier's tile, where he stands inside it, not to the first player unit
// on the map in slot order, and the screen checker following every frame
// finds only the known faults.
TEST_F(FullRoadTest, ThePlayersPhaseStartsOnTheCarriedLordsCarrier) {
  ScreenChecker checker;
  checker.FollowPresentedFrames();
  checker.Allow(kAllowedScreenOverlaps);
  checker_ = &checker;
  screen_ = "chapter map";
  ASSERT_NO_FATAL_FAILURE(ToThePreparations());
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyStart));
  ASSERT_NO_FATAL_FAILURE(Until([] { return gPlayState.chapter == 2 && MapIdle(); }, "chapter 2's map"));
  checker.BeginScreen("chapter map");
  full_road::CarryTheLord();
  const MapUnit* lord = FindUnitByCharacter(road_battle::kArdan);
  ASSERT_TRUE(lord);
  ASSERT_TRUE(lord->state & kUnitCarried) << "the lord carried";
  const MapUnit* carrier = UnitBySlot(lord->rescue);
  ASSERT_TRUE(carrier->state & kUnitCarrying);
  const MapUnit* firstOnMap = UnitBySlot(2);
  ASSERT_TRUE(firstOnMap->character && !(firstOnMap->state & kUnitUndeployed));
  ASSERT_TRUE(firstOnMap->x != carrier->x || firstOnMap->y != carrier->y)
      << "another player unit stands before the carrier, elsewhere";
  ASSERT_NO_FATAL_FAILURE(Frames(30));
  ASSERT_NO_FATAL_FAILURE(OpenMapMenu());
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyUp));  // End, the last entry
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
  ASSERT_NO_FATAL_FAILURE(Until([] { return gPlayState.turn > 1; }, "the foes' phase", 12000));
  ASSERT_NO_FATAL_FAILURE(Until(MapIdle, "the player's phase", 12000));
  Picture("lord-carried-phase-start");
  EXPECT_TRUE(lord->state & kUnitCarried) << "still carried";
  EXPECT_EQ(gMapScreenState.cursorX, carrier->x);
  EXPECT_EQ(gMapScreenState.cursorY, carrier->y);
  checker_ = nullptr;
  ExpectOnlyKnownScreenFaults(checker);
}

// The practice battle's last turns, from a start state near its end: the
// full road's kept team (nine letters, a fighter and a healer who carries
// a staff alone) on both sides, the computer's team named with nine other
// letters, both teams' points near their most and the computer's fighter
// and healer at their last hit point. The own fighter strikes the
// computer's fighter down; the computer's team, left with its healer
// alone, has nothing to fight with and passes its phase; the own fighter
// strikes the healer down, the winner's bonus counts, and the standings
// show both teams' four-digit points beside their names. The screen
// checker follows every frame from the battle on.
TEST_F(FullRoadTest, AComputerTeamLeftWithItsHealerPassesAndTheStandingsShowTheTeamsAtTheirLimits) {
  ScreenChecker checker;
  checker.FollowPresentedFrames();
  checker.Allow(kAllowedScreenOverlaps);
  checker_ = &checker;
  ASSERT_NO_FATAL_FAILURE(ToTheExtras());
  full_road::PutFullPracticeTeam(true);
  ASSERT_NO_FATAL_FAILURE(OpenExtra(kExtraLinkArena));
  ASSERT_NO_FATAL_FAILURE(
      Until([] { return IsArenaLobbyTakingInput(ProcFindByScript(kArenaLobbyScript)); }, "the lobby"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "Pick all teams, then Start"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  ASSERT_NO_FATAL_FAILURE(FillPracticeEntries());
  checker.BeginScreen("practice battle");
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyStart, [] { return ProcFindByScript(kArenaBattleScript) != nullptr; }, "the practice battle"));
  ASSERT_NO_FATAL_FAILURE(Until(OwnPhaseTakesKeys, "the own team's phase"));

  // The start state near the battle's end.
  MapUnit* fighter = UnitInUse(kArenaUnitIdsPerTeam + 1);
  MapUnit* healer = UnitInUse(kArenaUnitIdsPerTeam + 2);
  ASSERT_TRUE(fighter && healer);
  ASSERT_FALSE(ArenaUnitHasWeapon(healer)) << "the healer carries a staff alone";
  fighter->hp = 1;
  healer->hp = 1;
  const char* const computersName = "MWMWMWMWM";
  std::strcpy(gLinkArena.teamNames[1], computersName);
  gLinkArena.teamScore[0] = kArenaScoreMax - 60;
  gLinkArena.teamScore[1] = kArenaScoreMax - 90;

  ASSERT_NO_FATAL_FAILURE(OwnFighterStrikes(fighter));
  ASSERT_TRUE(fighter->state & kUnitDead) << "the computer's fighter down";
  const auto bannerFor = [](int team) {
    return [team] {
      return ProcFindByScript(kArenaPhaseBannerScript) != nullptr && gLinkArena.currentTeam == team;
    };
  };
  ASSERT_NO_FATAL_FAILURE(Until(bannerFor(1), "the computer's banner"));
  EXPECT_EQ(gLinkArena.teamUnits[1], 1) << "the healer alone";
  const int ownHp = UnitInUse(1)->hp;
  // Its phase passes: the own team's banner follows, nobody struck.
  ASSERT_NO_FATAL_FAILURE(Until(bannerFor(0), "the own team's banner after the computer's phase"));
  EXPECT_EQ(healer->hp, 1);
  EXPECT_EQ(UnitInUse(1)->hp, ownHp);
  // A fault being mended: the computer's phase that passes for want of a
  // weapon leaves its score panels up: their figures stand on the map
  // under the own team's banner, without their frames. The screen checker
  // finds nothing of it; once mended the panels are down here
  // (AreArenaScorePanelsOn), as after the own team's choice of a target.

  ASSERT_NO_FATAL_FAILURE(OwnFighterStrikes(healer));
  ASSERT_NO_FATAL_FAILURE(
      Until([] { return ProcFindByScript(kArenaStandingsScript) != nullptr; }, "the standings"));
  checker.BeginScreen("arena standings");
  ASSERT_NO_FATAL_FAILURE(Until(IsArenaStandingsTakingInput, "the standings at rest"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  Picture("practice-standings");
  // The winner's points at their most, the other's four digits too, each
  // before its team's name on one line, the winner's first. A line is read
  // on its glyphs' rows alone: the row's frame piece just under the name
  // stands in the lowest rows of its cell. A fault being mended: the row's
  // emblem rests over a name's last letters, which then read as others; a
  // name may read as its first letters (two at least) and a '?'.
  EXPECT_EQ(gLinkArena.teamScore[0], static_cast<uint32_t>(kArenaScoreMax));
  EXPECT_GE(gLinkArena.teamScore[1], 1000u);
  std::vector<std::string> lines;
  for (const PictureTextLine& line : ReadPictureText(RoadWalkTest::Picture(), 240, 160)) {
    std::vector<uint32_t> glyphRows(240 * 160, 0);
    std::copy(RoadWalkTest::Picture() + line.y * 240, RoadWalkTest::Picture() + (line.y + 13) * 240,
              glyphRows.begin() + line.y * 240);
    for (const PictureTextLine& read : ReadPictureText(glyphRows.data(), 240, 160))
      lines.push_back(read.text);
  }
  const auto lineOf = [&](uint32_t points, const std::string& name) {
    const std::string start = std::to_string(points) + "  ";
    for (size_t n = 0; n < lines.size(); ++n) {
      if (lines[n].rfind(start, 0) != 0) continue;
      const std::string read = lines[n].substr(start.size());
      const size_t cut = read.find('?');
      if (cut == std::string::npos ? read == name : cut >= 2 && name.rfind(read.substr(0, cut), 0) == 0)
        return static_cast<int>(n);
    }
    return -1;
  };
  const int winner = lineOf(gLinkArena.teamScore[0], gLinkArena.teamNames[0]);
  EXPECT_GE(winner, 0) << testing::PrintToString(lines);
  EXPECT_GT(lineOf(gLinkArena.teamScore[1], computersName), winner) << testing::PrintToString(lines);
  checker_ = nullptr;
  ExpectOnlyKnownScreenFaults(checker);
}

// The chapter status's panels' picture names the turn, the gold and the
// play time. As the preparations and then the map menu open the screen,
// with the selection marker on the leader and on the boss (it frames the
// top panel's left half, then its right), each name shows whole: the
// picture over it is the same with the sprites as without them.
TEST_F(FullRoadTest, TheChapterStatusPanelsNamesShowWholeUnderTheMarker) {
  const struct {
    const char* what;
    const ProcCommand* script;
    std::function<void()> reach;
  } variants[] = {
      {"from the preparations", kChapterStatusPrepScript,
       [] {
         // No entry of the main menu chooses it: its choice is dispatched
         // as an entry's would be.
         Proc* menu = FindAtMenu();
         ASSERT_NE(menu, nullptr);
         AtMenuStateOf(menu)->choice = kAtMenuChoiceChapterStatus;
         ProcGotoLabel(menu, kAtMenuLabelDispatch);
       }},
      {"from the map menu", kChapterStatusScript,
       [this] {
         ASSERT_NO_FATAL_FAILURE(Tap(kKeyStart));
         ASSERT_NO_FATAL_FAILURE(
             Until([] { return gPlayState.chapter == 2 && MapIdle(); }, "chapter 2's map"));
         ASSERT_NO_FATAL_FAILURE(OpenMapMenu());
         ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
         ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
       }},
  };
  constexpr int kLetterRows = 10;  // the capitals' and the descenders'
  ASSERT_NO_FATAL_FAILURE(ToThePreparations());
  for (const auto& variant : variants) {
    SCOPED_TRACE(variant.what);
    ASSERT_NO_FATAL_FAILURE(variant.reach());
    const ProcCommand* script = variant.script;
    ASSERT_NO_FATAL_FAILURE(Until(
        [&] {
          const Proc* proc = ProcFindByScript(script);
          return proc && proc->routine && !IsBrightnessFadeInRunning() && !IsScreenFadeRunning();
        },
        "the chapter status"));
    for (const int selection : {kChapterStatusLeader, kChapterStatusBoss}) {
      if (selection == kChapterStatusBoss) {
        ASSERT_NO_FATAL_FAILURE(Tap(kKeyRight));
      }
      ASSERT_NO_FATAL_FAILURE(Frames(40));
      ASSERT_EQ(ProcUserArea<ChapterStatusState>(ProcFindByScript(script))->selection, selection);
      const std::vector<uint32_t> shown = PictureState::Take().Render(PictureRule{});
      PictureRule withoutSprites;
      withoutSprites.layers = 1 << 4;
      const std::vector<uint32_t> bare = PictureState::Take().Render(withoutSprites);
      for (const status_screens_rom::FrameWordPlace& word : status_screens_rom::ChapterStatusFrameWords()) {
        int covered = 0;
        std::string first;
        for (int y = word.top; y < word.top + kLetterRows; ++y) {
          for (int x = word.x; x < word.x + word.width; ++x) {
            const size_t at = static_cast<size_t>(y * 240 + x);
            if (shown[at] == bare[at]) continue;
            if (covered++ == 0) first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
          }
        }
        EXPECT_EQ(covered, 0) << "\"" << word.word << "\" covered in " << covered << " pixels, the first at "
                              << first << ", the selection " << selection;
      }
    }
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyB, [&] { return ProcFindByScript(script) == nullptr; }, "the chapter status's end"));
    ASSERT_NO_FATAL_FAILURE(Frames(60));
  }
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
  // Read in the window's half of the screen: the map's wall, left of it,
  // reads as a glyph of its own.
  constexpr int kWindowLeft = 144;
  std::vector<uint32_t> window;
  for (int y = 0; y < 160; ++y)
    window.insert(window.end(), RoadWalkTest::Picture() + 240 * y + kWindowLeft,
                  RoadWalkTest::Picture() + 240 * (y + 1));
  const std::vector<PictureTextLine> lines = ReadPictureText(window.data(), 240 - kWindowLeft, 160);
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

// The map's wall-hit and poison markers on chapter 2's map, read off the
// picture: Ardan strikes the breakable wall and it holds (the marker's
// second animation, over the wall's cell); the turn passes and the poisoned
// joiner's phase begins (the poison marker over his cell); the wall worn
// down to one hit point, his next strike breaks it (the first animation)
// and the map turns the cell to plain ground. Each marker shows its own
// sheet's tiles in its own colours.
TEST_F(FullRoadTest, TheWallHitAndPoisonMarkersShowOverTheirCellsInTheirColours) {
  ASSERT_NO_FATAL_FAILURE(ToThePreparations());
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyStart));
  ASSERT_NO_FATAL_FAILURE(Until([] { return gPlayState.chapter == 2 && MapIdle(); }, "chapter 2's map"));
  full_road::FillFullMap();
  const MapUnit* poisoned = FindUnitByCharacter(full_road::kPoisoned);
  ASSERT_TRUE(poisoned && !(poisoned->state & kUnitUndeployed)) << "the poisoned joiner on the map";
  ASSERT_EQ(UnitStatusKind(poisoned), kStatusPoison);
  const auto column = [](int x) { return x - gMapScreenState.cameraX / 16; };
  const auto row = [](int y) { return y - gMapScreenState.cameraY / 16; };
  // The wall-hit marker's place: its cell's middle; the poison marker's:
  // its cell's lower left corner.
  const auto wallAt = [&](int& x, int& y) {
    x = column(full_road::kWallX) * 16 + 8;
    y = row(full_road::kWallY) * 16 + 8;
  };
  constexpr int kHoldsFirstTile = 12;  // the wall holds: tiles 12 on; it breaks: tiles 0 to 11
  int x = 0, y = 0, tile = -1;
  // A pixel inside the cell, clear of the units' sprites: the wall's
  // bricks, then once it breaks the plain ground of the cell beside it.
  const auto ground = [&](int cx, int cy) {
    return RoadWalkTest::Picture()[(row(cy) * 16 + 2) * 240 + column(cx) * 16 + 2] & 0xF8F8F8;
  };
  EXPECT_NE(ground(full_road::kWallX, full_road::kWallY), ground(full_road::kWallX - 1, full_road::kWallY))
      << "the wall drawn on the map";

  ASSERT_NO_FATAL_FAILURE(MapCursorTo(full_road::kWallX, full_road::kWallY));
  ASSERT_NO_FATAL_FAILURE(Frames(30));
  Picture("wall-terrain");
  // The terrain window names the wall and labels its hit points beside
  // them, with no scrap of a terrain's labels on its rows.
  const std::string hp = std::to_string(full_road::kWallHp);
  EXPECT_TRUE(Shows("Wall")) << Text();
  EXPECT_TRUE(Shows("HP " + hp)) << "the wall's hit points\n" << Text();
  const std::vector<std::string> lines = Lines();
  auto line = std::find_if(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.find("Wall") != std::string::npos; });
  ASSERT_NE(line, lines.end());
  for (++line; line != lines.end(); ++line) {
    EXPECT_EQ(line->find('D'), std::string::npos) << "a terrain's label\n" << Text();
    if (line->find(hp) != std::string::npos) break;
  }

  ASSERT_NO_FATAL_FAILURE(ArdanStrikesTheWall());
  wallAt(x, y);
  ASSERT_NO_FATAL_FAILURE(ReadMarker(kWallHitAnimation, kWallHitGraphics, kWallHitPalette, x, y, tile));
  Picture("wall-hit");
  EXPECT_GE(tile, kHoldsFirstTile) << "the wall holds";
  EXPECT_TRUE(Shows("Wall")) << "the battle's window names the wall\n" << Text();
  ASSERT_NO_FATAL_FAILURE(Until(MapIdle, "the battle's end", 6000));
  const TrapEntry* wall = GetTrapAt(full_road::kWallX, full_road::kWallY);
  ASSERT_NE(wall, nullptr);
  EXPECT_LT(wall->data[0], full_road::kWallHp) << "the strike wore the wall down";

  // The turn passes: the map menu's End (its last entry).
  ASSERT_NO_FATAL_FAILURE(OpenMapMenu());
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyUp));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
  ASSERT_NO_FATAL_FAILURE(Until([] { return gPlayState.turn > 1; }, "the foes' phase", 12000));
  const int poisonX = column(poisoned->x) * 16, poisonY = row(poisoned->y) * 16 + 16;
  ASSERT_NO_FATAL_FAILURE(ReadMarker(kPoisonMarkerAnimation, kPoisonMarkerGraphics, kPoisonMarkerPalette,
                                     poisonX, poisonY, tile));
  Picture("poison");
  ASSERT_NO_FATAL_FAILURE(Until(MapIdle, "the player's phase", 12000));
  EXPECT_LT(poisoned->hp, poisoned->maxHp) << "the poison took its toll";

  GetTrapAt(full_road::kWallX, full_road::kWallY)->data[0] = 1;
  ASSERT_NO_FATAL_FAILURE(ArdanStrikesTheWall());
  wallAt(x, y);
  ASSERT_NO_FATAL_FAILURE(ReadMarker(kWallHitAnimation, kWallHitGraphics, kWallHitPalette, x, y, tile));
  Picture("wall-breaks");
  EXPECT_LT(tile, kHoldsFirstTile) << "the wall breaks";
  ASSERT_NO_FATAL_FAILURE(Until(MapIdle, "the battle's end", 6000));
  EXPECT_EQ(gBattleMapGrids.TerrainMap[full_road::kWallY][full_road::kWallX], road_battle_map::kPlainTerrain)
      << "the broken wall's cell turned to plain ground";
  ASSERT_NO_FATAL_FAILURE(Frames(30));
  Picture("wall-broken");
  EXPECT_EQ(ground(full_road::kWallX, full_road::kWallY), ground(full_road::kWallX - 1, full_road::kWallY))
      << "the broken wall's cell drawn as plain ground";
}

// The convoy full in every tab: the store, opened from the recruit's
// commands, counts 100 of 100 beside its give-or-take choice, and its
// list's first tab holds more swords than its seven rows; the take list's
// tab strip reads on every tab beside the ticker's words.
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
  // The tab's swords: the road's and the full road's others (their own
  // kinds and names, each with its own icon).
  int rows = 0;
  for (const std::string& line : Lines())
    rows += line.find("Sword") != std::string::npos || line.find("Brand") != std::string::npos;
  EXPECT_EQ(rows, 7) << "seven of the tab's eleven swords\n" << Text();
  // Take: the ticker's words as wide as their room, the strip beside them.
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "What to take"));
  ASSERT_NO_FATAL_FAILURE(ExpectTheTabStripReadsOnEveryTab());
}

// What the picture shows at line `y` between x `from` and `to` alone.
std::string ReadSpan(const std::vector<uint32_t>& picture, int y, int from, int to) {
  std::vector<uint32_t> span;
  for (int row = 0; row < 160; ++row)
    span.insert(span.end(), picture.begin() + row * 240 + from, picture.begin() + row * 240 + to);
  for (const PictureTextLine& line : ReadPictureText(span.data(), to - from, 160))
    if (line.y == y) return line.text;
  return "";
}

// The preparations' two lists with the full road's names and figures at
// their widest, read off the picture. Pick Units: each name reads whole in
// its line, or ends on a whole letter there, up to the next column's figure
// or the scroll bar (from x 128 or 184 up to x 168 or 224). The unit list,
// page by page: a name reads whole in its 5-tile line on every page (the
// class after it on the first page stands 4 pixels on, closer than a space)
// and no word runs into the next (a name or a weapon into a figure, a
// figure into the next figure).
TEST_F(FullRoadTest, ThePreparationsListsReadTheirNamesAndFiguresApart) {
  ASSERT_NO_FATAL_FAILURE(ToThePreparations());
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyA, [] { return ProcFindByScript(kPickUnitsScript) != nullptr; }, "Pick Units"));
  ASSERT_NO_FATAL_FAILURE(Until([] { return !IsBrightnessFadeInRunning(); }, "the fade-in"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  const auto nameOf = [](const MapUnit* unit) {
    return std::string(GetMessageText(unit->character->nameTextId));
  };
  {
    const std::vector<uint32_t> picture = RenderShownPicture();
    for (int index = 0; index < 12; ++index) {
      const int x = index % 2 ? 184 : 128;
      const int y = 24 + 16 * (index / 2);
      const std::string name = nameOf(GetPrepListUnit(index));
      EXPECT_EQ(ReadSpan(picture, y, x, x + kPickUnitsNameField),
                ReadableTextInField(name, kPickUnitsNameField))
          << name;
    }
  }

  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeySelect, [] { return ProcFindByScript(kUnitListPrepScript) != nullptr; }, "the unit list"));
  ASSERT_NO_FATAL_FAILURE(Until([] { return !IsBrightnessFadeInRunning(); }, "the unit list's fade-in"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  for (int page = 1; page <= kUnitListFirstSupportsPage; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    for (int row = 0; row < kUnitListVisibleRows; ++row) {
      std::string text;
      for (const PictureTextLine& line : ReadShownText())
        if (line.y == 56 + 16 * row) text = line.text;
      const std::vector<std::string> words = SplitReadWords(text);
      ASSERT_FALSE(words.empty()) << "row " << row;
      EXPECT_EQ(text.find('?'), std::string::npos) << text;
      // Each page gives the name its whole line.
      const std::string name = ReadableTextWithin(nameOf(UnitListAt(row)->unit), 8 * 5);
      EXPECT_EQ(text.compare(text.find_first_not_of(' '), name.size(), name), 0)
          << "the name whole: " << text;
      for (const std::string& word : words) {
        const bool letters = std::any_of(word.begin(), word.end(), [](char c) { return std::isalpha(c); });
        const bool digits = std::any_of(word.begin(), word.end(), [](char c) { return std::isdigit(c); });
        EXPECT_FALSE(letters && digits) << "words run into a figure: " << text;
        int run = 0, longest = 0;
        for (const char c : word) longest = std::max(longest, run = std::isdigit(c) ? run + 1 : 0);
        EXPECT_LE(longest, 3) << "two figures run together: " << text;
      }
    }
    Picture("unit-list-" + std::to_string(page));
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyRight));
    ASSERT_NO_FATAL_FAILURE(Frames(30));
  }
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
  EXPECT_TRUE(ShowsJoiner(kJoinerNames[0])) << Text();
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
  // Sixteen or more characters: the window shows six rows of three, sixteen
  // joiners among them, each name whole in its room: the promoted classes'
  // larger figures keep to their cells, at half their size.
  Picture("support-viewer");
  EXPECT_GE(JoinersShown(4), 16) << Text();
  EXPECT_GE(JoinersShown(), 16) << Text();
  EXPECT_FALSE(ShowsJoiner(kJoinerNames[kJoinerCount - 1])) << "the list runs past its window\n" << Text();
  // R describes the character under the hand, the lord first.
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyR, status_screens_rom::kCharacterDescriptions[0]));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyB));
  ASSERT_NO_FATAL_FAILURE(Frames(20));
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

// A joiner's conversation, played again from the support viewer, stands as
// the road's pair's does: over the road's scene picture (a sky over the
// ground, not a black screen), both faces, the first speaker's words in the
// talk box, which waits for A.
TEST_F(FullRoadTest, AJoinersConversationShowsBothFacesAndItsTalkBox) {
  ASSERT_NO_FATAL_FAILURE(ToTheExtras());
  ASSERT_NO_FATAL_FAILURE(OpenExtra(kExtraSupportViewer));
  ASSERT_NO_FATAL_FAILURE(UntilShows("Done"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "Pairs"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  const auto shownCharacter = [] {
    Proc* proc = ProcFindByScript(kSupportPairScript);
    return proc && ProcScriptLabel(proc) == kSupportPairInputLabel
               ? gSupportList[ProcUserArea<SupportPairState>(proc)->index].character
               : 0;
  };
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyR, [&] { return shownCharacter() == full_road::kFirstJoiner; }, "the first joiner's page"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyA, [] { return IsEventRunning(); }, "the conversation"));
  ASSERT_NO_FATAL_FAILURE(UntilShows("Level 1 words"));
  ASSERT_NO_FATAL_FAILURE(Frames(120));
  Picture("joiners-conversation");
  EXPECT_TRUE(IsEventRunning()) << "the conversation ended by itself";
  uint32_t sky = 0;
  {
    const std::vector<uint32_t> shown = RenderShownPicture();
    sky = shown[4 * 240 + 4] & 0xFFFFFF;                     // the top band, clear of box and faces
    const uint32_t dusk = shown[70 * 240 + 200] & 0xFFFFFF;  // the band under it, above the right face
    EXPECT_NE(sky, 0u) << "the backdrop's sky";
    EXPECT_NE(dusk, 0u) << "the backdrop's lower sky";
    EXPECT_NE(sky, dusk) << "a picture of bands, not one colour";
  }
  EXPECT_TRUE(Shows(kJoinerNames[0])) << Text();
  EXPECT_FALSE(Shows("And mine")) << "the second speaker waits for A; " << Text();
  EXPECT_EQ(ProcCountByScript(kFaceScript), 2) << "the pair's faces";
  EXPECT_GT(gDialogue.boxWidth, 0) << "the talk box";
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
  ASSERT_NO_FATAL_FAILURE(UntilShows("And mine"));
  EXPECT_EQ(ProcCountByScript(kFaceScript), 2) << "the pair's faces";
  // Over, the pair view comes back over its own backdrop: nothing of the
  // scene's picture stays.
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "Pairs"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  Picture("joiners-conversation-over");
  const std::vector<uint32_t> back = RenderShownPicture();
  EXPECT_EQ(std::count_if(back.begin(), back.end(), [sky](uint32_t p) { return (p & 0xFFFFFF) == sky; }), 0)
      << "the scene's sky under the pair view";
}

}  // namespace
