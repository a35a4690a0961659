// The chapter status and the play records, opened from the map menu and
// played headless by injected keys on the map-play chapter of two player
// units and two enemies, one of them a boss, on a special node: the status
// shows the leader, then Right the boss and Left the leader again, and B
// closes it; the records show the current and best values, and B closes
// them. The log holds what the picture reads as it settles, the sounds and
// the screens' labels; it equals the pinned log in golden/.
//
// To write the log anew after a deliberate change, run the test with
// KVD_UPDATE_GOLDEN=1 and read the difference before committing it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/display/screen_effects.h"
#include "flow/chapter_start.h"
#include "mapplay/battle_map_main.h"
#include "mapplay/camera_glide.h"
#include "mapplay/player_phase.h"
#include "screens/chapter_status.h"
#include "screens/play_record_screens.h"
#include "tests/harness/golden.h"
#include "tests/harness/menu_texts.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/screen_driver.h"
#include "tests/harness/ui/interface_test_support.h"
#include "tests/harness/world_map_nodes.h"
#include "tests/mapplay/map_play_chapter.h"

namespace {

constexpr int kStatusRecordsChapter = 50;  // a special node's chapter: the records are offered
constexpr int kStatusRecordsFrameLimit = 3000;
constexpr int kStatusRecordsNames = 0xB40;  // character c's name is this text plus c
constexpr int kStatusRecordsGoal = 0xB50;
constexpr int kStatusRecordsLabels = 0xB60;  // the records' labels, in order
constexpr uint32_t kStatusRecordsLabelList = 0x080D8C98;
constexpr int kStatusRecordsMenuStatus = 0x6F;
constexpr int kStatusRecordsMenuRecords = 0x70;
constexpr int kStatusRecordsBoss = 4;
// The corner tile no unit stands on: A there opens the map menu.
constexpr int kStatusRecordsMenuX = 14;
constexpr int kStatusRecordsMenuY = 9;

const ProcCommand kStatusRecordsControllerScript[] = {ProcCmdName("CONTROLLER"), ProcCmdHalt(), ProcCmdEnd()};

class StatusRecordsEndToEndTest : public MapPlayChapterTest {
 protected:
  void SetUp() override {
    MapPlayChapterTest::SetUp();
    PutWalkingClass(kFootClass, 5, FootCosts());
    static const char* const kNames[] = {"Ash", "Bram", "Cole", "Dara"};
    for (const BattleChapterPlacement& p : kBattleChapterUnits) {
      CharacterSheet sheet = Character(p.character, kFootClass);
      // The boss's own HP, so that its panel reads apart from the leader's.
      sheet.baseHp = p.character == kStatusRecordsBoss ? 25 : 18;
      sheet.nameTextId = static_cast<uint16_t>(kStatusRecordsNames + p.character);
      if (p.character == kStatusRecordsBoss) sheet.abilities |= 0x8000;
      rom_.SetText(sheet.nameTextId, kNames[(p.character - 1) % 4]);
      rom_.PutCharacter(p.character, sheet);
    }
    ItemSheet sword = Item(kBattleChapterSword, kItemWeapon, 0, 40, 10);
    sword.range = 0x11;
    rom_.PutItem(kBattleChapterSword, sword);
    ItemSheet lance = Item(kBattleChapterLance, kItemWeapon, 1, 40, 10);
    lance.range = 0x11;
    rom_.PutItem(kBattleChapterLance, lance);
    // Short enough for the map's goal window, whose line is 64 pixels.
    rom_.SetText(kStatusRecordsGoal, "Rout foes");
    // The records' labels: a message id, then a column and a row for each
    // of five languages, the same for all.
    struct RecordsLabel {
      const char* text;
      int column, row;
    };
    const RecordsLabel labels[] = {{"Now", 12, 5},    {"Best", 22, 5},  {"Clears", 2, 7}, {"Defeated", 2, 9},
                                   {"Points", 2, 11}, {"Units", 2, 13}, {"Turns", 2, 15}, {"Time", 2, 17}};
    std::vector<uint8_t> list;
    int n = 0;
    for (const RecordsLabel& label : labels) {
      const int id = kStatusRecordsLabels + n++;
      rom_.SetText(id, label.text);
      std::vector<uint8_t> entry(24, 0);
      std::memcpy(&entry[0], &id, 4);
      for (int language = 0; language < 5; ++language) {
        const int16_t place[2] = {static_cast<int16_t>(label.column), static_cast<int16_t>(label.row)};
        std::memcpy(&entry[4 + 4 * language], place, 4);
      }
      list.insert(list.end(), entry.begin(), entry.end());
    }
    list.resize(list.size() + 24, 0);
    rom_.PutBytes(kStatusRecordsLabelList, list);
    rom_.SetText(1307, "/");  // between the unit's HP and its maximum
    PutHelpBoxGraphics(rom_.Builder());
    PutReadableMenuTexts(rom_);
    PutReadableFont(rom_.Builder());
    PutReadableWindowSkins(rom_.Builder());
    PutReadableChapterStatusLabels(rom_.Builder());
    std::vector<uint8_t> units;
    for (const BattleChapterPlacement& p : kBattleChapterUnits) {
      AppendUnitDefinition(units, p.character, kFootClass, p.side, p.x, p.y, p.items);
    }
    const uint32_t opening = LoadUnitsAndWait(PlaceUnitList(units)).End().Place(rom_.Builder());
    AddMapPlayChapter(kStatusRecordsChapter, kBattleChapterMap, opening, {30, 31, 32},
                      [](ChapterInfo& info) { info.textField140 = kStatusRecordsGoal; });
    AddSilentSongs(rom_.Builder(), {102, 106, 107});
    range_square_rom::PutSquares(rom_.Builder());
    rom_.Install();
    BootMapPlayGame();
    driver_.WatchSounds({102, 106, 107});
    driver_.WatchScript(kChapterStatusScript, "status");
    driver_.WatchScript(kPlayRecordMenuScreen, "records");
    driver_.WatchText();
  }

  void WaitUntil(const std::function<bool()>& done, const char* what) {
    ASSERT_GE(driver_.RunUntil(done, kStatusRecordsFrameLimit), 0) << "still waiting: " << what << "\n"
                                                                   << driver_.Text();
  }
  void Key(const char* note, uint16_t key, int after = 12) {
    driver_.Note(note);
    driver_.Play(KeyScript().Tap(key, after));
  }

  bool Idle() const {
    const Proc* phase = ProcFindByScript(kPlayerPhaseScript);
    return phase && logicLock == 0 && MapCursorSettled() && !ProcFindByScript(kCameraGlideScript) &&
           !ProcFindByScript(kChapterStatusScript) && !ProcFindByScript(kPlayRecordMenuScreen) &&
           !IsScreenFadeRunning();
  }
  static bool StatusTakesKeys() {
    const Proc* status = ProcFindByScript(kChapterStatusScript);
    return status && status->holdCount == 0 && status->routine && status->routine != ProcSleepRoutine &&
           !IsScreenFadeRunning();
  }

  // The map menu on the empty corner, and the command `item` in it.
  void OpenFromMapMenu(int item) {
    driver_.Play(
        CursorPath(gMapScreenState.cursorX, gMapScreenState.cursorY, kStatusRecordsMenuX, kStatusRecordsMenuY)
            .Then(TapA()));
    ASSERT_NO_FATAL_FAILURE(WaitUntil([] { return FindMenu() != nullptr; }, "the map menu"));
    driver_.Play(Pick(item));
  }

  ScreenDriver driver_;
};

TEST_F(StatusRecordsEndToEndTest, ChapterStatusAndRecordsFromTheMapMenuMatchThePinnedLog) {
  Proc* controller = ProcSpawn(kStatusRecordsControllerScript, 1);
  gPlayState.chapter = kStatusRecordsChapter;
  ASSERT_TRUE(ArrangeChapterNodeKind(kSpecialNode));
  driver_.Start();
  StartChapter(controller);
  ASSERT_NO_FATAL_FAILURE(WaitUntil([&] { return Idle(); }, "the free cursor"));
  driver_.Clear();

  driver_.Note("the map menu: Status");
  ASSERT_NO_FATAL_FAILURE(OpenFromMapMenu(kStatusRecordsMenuStatus));
  ASSERT_NO_FATAL_FAILURE(WaitUntil(StatusTakesKeys, "the chapter status"));
  driver_.Play(KeyScript().Idle(20));
  Key("Right: the boss", kKeyRight);
  Key("Left: the leader", kKeyLeft);
  Key("B: back to the map", kKeyB);
  ASSERT_NO_FATAL_FAILURE(WaitUntil([&] { return Idle(); }, "the map after the status"));

  driver_.Note("the map menu: Records");
  ASSERT_NO_FATAL_FAILURE(OpenFromMapMenu(kStatusRecordsMenuRecords));
  ASSERT_NO_FATAL_FAILURE(WaitUntil(
      [] { return ProcFindByScript(kPlayRecordMenuScreen) && !IsBrightnessFadeInRunning(); }, "the records"));
  driver_.Play(KeyScript().Idle(100));  // the time runs, its colons blinking
  Key("B: back to the map", kKeyB);
  ASSERT_NO_FATAL_FAILURE(WaitUntil([&] { return Idle(); }, "the map after the records"));

  ExpectMatchesGolden("screens", "status_records_e2e.log", driver_.Text());
}

}  // namespace
