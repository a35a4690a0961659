// The preparations before a chapter, played headless by injected keys: six
// player units (character 3 fixed in the formation by the ROM's list) and a
// chapter that deploys four, whose opening event issues command 0x3E. In
// Pick Units the player withdraws one unit and deploys another; a fifth and
// the fixed unit are refused. On the map, in formation mode, two swaps go
// through and one onto the fixed unit is refused; the map menu saves into
// slot 1; Start begins the chapter and the event goes on into the first
// turn. The labels of "SALLYCURSOR", "AtMenu" and Pick Units, the sounds,
// the save writes and the units' states and tiles equal the pinned log;
// loading slot 1 and running the preparations again keeps the formation.
//
// To write the log anew after a deliberate change, run the test with
// KVD_UPDATE_GOLDEN=1 and read the difference before committing it.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/display/palette.h"
#include "flow/chapter_start.h"
#include "mapplay/battle_map_main.h"
#include "mapplay/camera_glide.h"
#include "mapplay/player_phase.h"
#include "rules/deployment.h"
#include "rules/save/game_slots.h"
#include "rules/save/save_memory.h"
#include "rules/unit_states.h"
#include "screens/pick_units.h"
#include "screens/prep_main_menu.h"
#include "screens/prep_menu_list.h"
#include "screens/prep_unit_list.h"
#include "screens/preparations.h"
#include "screens/save_menu.h"
#include "tests/harness/golden.h"
#include "tests/harness/screen_driver.h"
#include "tests/harness/ui/interface_test_support.h"
#include "tests/mapplay/map_play_chapter.h"

namespace {

constexpr int kChapter = 5;
constexpr int kPlayerSong = 30;
constexpr int kEnemySong = 31;
constexpr int kOtherSong = 32;
constexpr int kFixedCharacter = 3;
constexpr int kWeapon = 3;
constexpr uint32_t kForcedList = 0x090A7760;
constexpr int kFrameLimit = 2000;
constexpr int kSounds[] = {52, 97, 101, 102, 103, 104, 105, 106, 107, 108};

const ProcCommand kControllerScript[] = {ProcCmdName("CONTROLLER"), ProcCmdHalt(), ProcCmdEnd()};

const std::vector<std::string> kMap = {
    "...............",  //
    "...............",  //
    "...............",  //
    "...............",  //
    "...............",  //
    "...............",  //
    "...............",  //
    "...............",  //
    "...............",  //
    "...............",  //
};

class PreparationsEndToEndTest : public MapPlayChapterTest {
 protected:
  void SetUp() override {
    MapPlayChapterTest::SetUp();
    PutWalkingClass(1, 5, FootCosts());
    for (int c = 1; c <= 6; ++c) rom_.PutCharacter(c, Character(c, 1));
    rom_.PutItem(kWeapon, Item(kWeapon, kItemWeapon, 0, 40, 10));
    rom_.PutBytes(kForcedList, std::vector<uint8_t>{kFixedCharacter, 0, 255, 255, 0xFF, 0xFF, 0, 0});
    std::vector<uint8_t> army;
    for (int c = 1; c <= 6; ++c) AppendUnitDefinition(army, c, 1, 0, c, 8, {kWeapon});
    std::vector<uint8_t> deployment;
    for (int i = 0; i < 4; ++i) AppendUnitDefinition(deployment, 1, 1, 0, 2 + i, 2);
    const uint32_t opening = LoadUnitsAndWait(PlaceUnitList(army)).Op(0x3E, 0).End().Place(rom_.Builder());
    BuildChapter(opening, PlaceUnitList(deployment));
    AddSilentSongs(rom_.Builder(), std::vector<int>(std::begin(kSounds), std::end(kSounds)));
    PutHelpBoxGraphics(rom_.Builder());
    PutTestFont(rom_.Builder());
    range_square_rom::PutSquares(rom_.Builder());
    rom_.Install();
    BootMapPlayGame();
    driver_.WatchSounds({52, 97, 101, 102, 103, 104, 105, 106, 107, 108});
    driver_.WatchScript(kSallyCursorScript, "SALLYCURSOR");
    driver_.WatchScript(kAtMenuScript, "AtMenu");
    driver_.WatchScript(kPickUnitsScript, "PickUnits");
    driver_.WatchScript(kSaveSlotPickerScript, "picker");
  }

  // The chapter as the map-play chapters are built, with the player-unit
  // list beside the trigger lists.
  void BuildChapter(uint32_t opening, uint32_t playerUnits) {
    const uint32_t ending = EventScript().End().Place(rom_.Builder());
    const uint32_t emptyList = rom_.Builder().Add(std::vector<uint8_t>(16, 0));
    std::vector<uint8_t> eventData(kChapterEventDataBytes, 0);
    for (int list = 0; list < 10; ++list) std::memcpy(&eventData[4 * list], &emptyList, 4);
    std::memcpy(&eventData[kChapterPlayerGroupOffset], &playerUnits, 4);
    std::memcpy(&eventData[kChapterEventOpeningOffset], &opening, 4);
    std::memcpy(&eventData[kChapterEventEndingOffset], &ending, 4);
    MapPlan plan;
    plan.width = static_cast<int>(kMap[0].size());
    plan.height = static_cast<int>(kMap.size());
    for (const std::string& row : kMap)
      for (char c : row) plan.numbers.push_back(TerrainOf(c));
    plan.eventData = eventData;
    ChapterInfo info = AddChapterMap(kChapter, plan);
    info.playerSong = kPlayerSong;
    info.enemySong = kEnemySong;
    info.otherSong = kOtherSong;
    info.introSong = 0xFFFF;
    rom_.AddChapter(kChapter, info);
    AddSilentSongs(rom_.Builder(), {kPlayerSong, kEnemySong, kOtherSong});
    EventScript().End().PlaceAt(rom_.Builder(), kEventEpilogueScript);
  }

  void WaitUntil(const std::function<bool()>& done, const char* what) {
    ASSERT_GE(driver_.RunUntil(done, kFrameLimit), 0) << "still waiting: " << what << "\n" << driver_.Text();
  }
  void Tap(uint16_t keys, int after = 6) { driver_.Play(KeyScript().Tap(keys, after)); }
  void Idle(int frames) { driver_.Play(KeyScript().Idle(frames)); }

  // Each player unit: character, tile and whether it is deployed.
  static std::string Units() {
    std::ostringstream out;
    for (int id = 1; id <= 6; ++id) {
      const MapUnit* unit = UnitBySlot(id);
      if (!unit->character) continue;
      out << " " << UnitCharacterNumber(unit) << "@" << int{unit->x} << "," << int{unit->y}
          << ((unit->state & kUnitUndeployed) ? "-" : "+");
    }
    return out.str();
  }
  void LogUnits(const std::string& when) { driver_.State(when + ":" + Units()); }

  // A frame's save writes as one line with their count.
  static std::string FoldSaveWrites(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    std::string out;
    std::string frame;
    int writes = 0;
    auto flush = [&] {
      if (writes) out += frame + ": save writes " + std::to_string(writes) + "\n";
      writes = 0;
    };
    while (std::getline(in, line)) {
      const size_t colon = line.find(':');
      if (line.find(": save write ") != std::string::npos) {
        if (writes && line.substr(0, colon) != frame) flush();
        frame = line.substr(0, colon);
        ++writes;
        continue;
      }
      flush();
      out += line + "\n";
    }
    flush();
    return out;
  }

  static bool MenuTakesKeys() {
    return IsPrepMenuOpen() && !IsScreenFadeRunning() && !IsChannelFadeRunning();
  }
  static bool CursorTakesKeys() {
    Proc* sally = FindSallyCursor();
    return sally && sally->routine == PrepMapCursorInput && MapCursorSettled();
  }

  // The cursor from its tile to (x, y), then A.
  void PickTile(int x, int y) {
    driver_.Play(CursorPath(gMapScreenState.cursorX, gMapScreenState.cursorY, x, y));
    Tap(kKeyA, 8);
  }

  ScreenDriver driver_;
};

TEST_F(PreparationsEndToEndTest, PickUnitsFormationSaveAndStartMatchThePinnedLog) {
  Proc* controller = ProcSpawn(kControllerScript, 1);
  gPlayState.chapter = kChapter;
  driver_.Start();
  StartChapter(controller);
  ASSERT_NO_FATAL_FAILURE(WaitUntil([] { return FindAtMenu() && MenuTakesKeys(); }, "the main menu"));
  Idle(60);
  LogUnits("formed");

  driver_.Note("Pick Units");
  Tap(kKeyA);
  ASSERT_NO_FATAL_FAILURE(
      WaitUntil([] { return ProcFindByScript(kPickUnitsScript) && !IsScreenFadeRunning(); }, "Pick Units"));
  Idle(30);
  Tap(kKeyA);  // the fixed unit: refused
  Tap(kKeyRight);
  Tap(kKeyA);  // withdrawn
  Tap(kKeyDown);
  Tap(kKeyDown);
  Tap(kKeyLeft);
  Tap(kKeyA);  // deployed
  Tap(kKeyRight);
  Tap(kKeyA);  // a fifth: refused
  LogUnits("picked");
  Tap(kKeyB);
  ASSERT_NO_FATAL_FAILURE(
      WaitUntil([] { return !ProcFindByScript(kPickUnitsScript) && FindAtMenu() && MenuTakesKeys(); },
                "back in the main menu"));
  Idle(30);

  driver_.Note("to the map");
  Tap(kKeyB);
  ASSERT_NO_FATAL_FAILURE(WaitUntil([] { return !FindAtMenu() && MenuTakesKeys(); }, "the map menu"));
  LogUnits("on the map");
  Tap(kKeyDown);
  Tap(kKeyA);  // formation
  ASSERT_NO_FATAL_FAILURE(WaitUntil(CursorTakesKeys, "the formation cursor"));

  driver_.Note("swap 3,2 with 5,2");
  PickTile(3, 2);
  ASSERT_NO_FATAL_FAILURE(
      WaitUntil([] { return ProcFindByScript(kCameraGlideScript) == nullptr; }, "the target choice"));
  PickTile(5, 2);
  ASSERT_NO_FATAL_FAILURE(WaitUntil(CursorTakesKeys, "the swap"));
  driver_.Note("onto the fixed unit: refused");
  PickTile(4, 2);
  PickTile(2, 2);
  Tap(kKeyB);
  ASSERT_NO_FATAL_FAILURE(WaitUntil(CursorTakesKeys, "the cancelled swap"));
  driver_.Note("swap 4,2 with 3,2");
  PickTile(4, 2);
  PickTile(3, 2);
  ASSERT_NO_FATAL_FAILURE(WaitUntil(CursorTakesKeys, "the second swap"));
  LogUnits("swapped");

  driver_.Note("save into slot 1");
  Tap(kKeyB);
  ASSERT_NO_FATAL_FAILURE(WaitUntil(MenuTakesKeys, "the map menu again"));
  Tap(kKeyDown);
  Tap(kKeyDown);
  Tap(kKeyA);
  ASSERT_NO_FATAL_FAILURE(WaitUntil(
      [] {
        return FindTitleSaveMenu() &&
               SaveMenuStateOf(FindTitleSaveMenu())->screenState == kSaveMenuLabelSlotList;
      },
      "the save-slot picker"));
  Idle(60);
  Tap(kKeyDown);
  Tap(kKeyA);
  Tap(kKeyA);
  ASSERT_NO_FATAL_FAILURE(
      WaitUntil([] { return FindTitleSaveMenu() == nullptr && MenuTakesKeys(); }, "back on the map menu"));
  EXPECT_TRUE(IsSaveBlockValid(1));

  driver_.Note("Start");
  Tap(kKeyStart);
  ASSERT_NO_FATAL_FAILURE(
      WaitUntil([] { return ProcFindByScript(kPlayerPhaseScript) != nullptr; }, "the first turn"));
  LogUnits("first turn");
  driver_.State("turn " + std::to_string(gPlayState.turn) + " phase " + std::to_string(gPlayState.phase));
  ExpectMatchesGolden("screens", "preparations_e2e.log", FoldSaveWrites(driver_.Text(true)));

  // The save keeps the formation: loaded and prepared again, nobody moves.
  const std::string swapped = Units();
  WipeAllUnitRecords();
  gPlayState.flags = 0;
  LoadGame(1);
  EXPECT_TRUE(gPlayState.flags & kPlayFlagFormationMade);
  SaveDeploymentFlags();
  PrepMapStartFormation();
  EXPECT_EQ(Units(), swapped);
}

}  // namespace
