// The options screen and the per-unit battle display played headless by
// injected keys on the map-play chapter of two player units and two
// enemies: the map menu opens the options; text speed goes to 3, sound
// effects off and on again, window colour to 2, the battle display to per
// unit; A opens the unit list, where unit 1 is cycled to scenes (229) and
// unit 2 to scenes with terrain (230); B leaves the list and B the options.
// After every key the log holds the options word, the sounds started and
// both units' state bits 14-15; then each unit's next battle against an
// enemy asks GetBattleAnimationMode for its display. The log equals the
// pinned log in golden/; a suspend save and a resume keep the word and the
// units' bits.
//
// To write the log anew after a deliberate change, run the test with
// KVD_UPDATE_GOLDEN=1 and read the difference before committing it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "flow/chapter_start.h"
#include "mapplay/camera_glide.h"
#include "mapplay/player_phase.h"
#include "port/core/fresh_state.h"
#include "rules/battle_setup.h"
#include "rules/battle_strikes.h"
#include "rules/items.h"
#include "rules/save/suspend_save.h"
#include "screens/options_screen.h"
#include "screens/unit_list.h"
#include "tests/harness/golden.h"
#include "tests/harness/map_menu_lists_rom.h"
#include "tests/harness/menu_texts.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/ui/interface_test_support.h"
#include "tests/harness/world_map_nodes.h"
#include "tests/mapplay/map_play_chapter.h"

namespace {

constexpr int kOptionsE2eChapter = 6;
constexpr int kOptionsE2eFrameLimit = 3000;  // for any one wait
constexpr int kOptionsE2eNames = 0xA00;      // character c's name is this text plus c
constexpr int kOptionsE2eSuspendEntry = 3;
constexpr int kOptionsE2eMenuOptions = 0x71;
constexpr int kOptionsE2eEnemy = 0x81;
constexpr int kOptionsE2eSounds[] = {101, 102, 103, 104, 105, 106, 107, 108};
// The corner tile no unit stands on: A there opens the map menu.
constexpr int kOptionsE2eMenuX = 14;
constexpr int kOptionsE2eMenuY = 9;

const ProcCommand kOptionsE2eControllerScript[] = {ProcCmdName("CONTROLLER"), ProcCmdHalt(), ProcCmdEnd()};

class OptionsEndToEndTest : public MapPlayChapterTest {
 protected:
  void SetUp() override {
    MapPlayChapterTest::SetUp();
    PutWalkingClass(kFootClass, 5, FootCosts());
    // Named, so that the unit list's rows read.
    static const char* const kNames[] = {"Ash", "Bram", "Cole", "Dara"};
    for (const BattleChapterPlacement& p : kBattleChapterUnits) {
      CharacterSheet sheet = Character(p.character, kFootClass);
      sheet.baseHp = 18;
      sheet.nameTextId = static_cast<uint16_t>(kOptionsE2eNames + p.character);
      rom_.SetText(sheet.nameTextId, kNames[(p.character - 1) % 4]);
      rom_.PutCharacter(p.character, sheet);
    }
    ItemSheet sword = Item(kBattleChapterSword, kItemWeapon, 0, 40, 10);
    sword.range = 0x11;
    rom_.PutItem(kBattleChapterSword, sword);
    ItemSheet lance = Item(kBattleChapterLance, kItemWeapon, 1, 40, 10);
    lance.range = 0x11;
    rom_.PutItem(kBattleChapterLance, lance);
    PutHelpBoxGraphics(rom_.Builder());
    // The unit list's and the options' own pictures and explanations, before
    // the menus' stand-in words.
    map_menu_lists_rom::PutUnitListAndOptionsPictures(rom_, 0, kFootClass);
    PutReadableMenuTexts(rom_);
    PutReadableFont(rom_.Builder());
    PutReadableWindowSkins(rom_.Builder());
    std::vector<uint8_t> list;
    for (const BattleChapterPlacement& p : kBattleChapterUnits) {
      AppendUnitDefinition(list, p.character, kFootClass, p.side, p.x, p.y, p.items);
    }
    const uint32_t opening = LoadUnitsAndWait(PlaceUnitList(list)).End().Place(rom_.Builder());
    AddMapPlayChapter(kOptionsE2eChapter, kBattleChapterMap, opening, {30, 31, 32});
    AddSilentSongs(rom_.Builder(),
                   std::vector<int>(std::begin(kOptionsE2eSounds), std::end(kOptionsE2eSounds)));
    range_square_rom::PutSquares(rom_.Builder());
    rom_.Install();
    BootMapPlayGame();
    GameOptions() = 0x20;  // a new game's: text speed 1
    recorder_.WatchSongs({101, 102, 103, 104, 105, 106, 107, 108});
    recorder_.WatchText();
  }

  void Frame(uint16_t keys = 0) {
    RunMapPlayFrame(keys);
    recorder_.Poll();
  }

  void WaitUntil(const std::function<bool()>& done, const char* what) {
    for (int frame = 0; !done(); ++frame) {
      ASSERT_LT(frame, kOptionsE2eFrameLimit) << "still waiting: " << what << "\n" << recorder_.Text();
      Frame();
    }
  }

  void Play(const KeyScript& keys) {
    for (const KeyRow& row : keys.Rows())
      for (int n = 0; n < row.frames; ++n) Frame(row.keys);
  }

  static std::string StateLine() {
    char text[96];
    std::snprintf(text, sizeof text, "options 0x%08X unit 1 bits %u unit 2 bits %u", GameOptions(),
                  (UnitBySlot(1)->state >> 14) & 3, (UnitBySlot(2)->state >> 14) & 3);
    return text;
  }

  // One key, the frames after it, and the state it left.
  void Key(const char* note, uint16_t keys, int after = 8) {
    recorder_.Note(note);
    Play(KeyScript().Tap(keys, after));
    recorder_.State(StateLine());
  }

  static bool OptionsReadKeys() {
    const Proc* config = ProcFindByScript(kOptionsMapScript);
    return config && config->routine == OptionsMenuLoop && config->holdCount == 0;
  }
  static bool ListReadsKeys() {
    const Proc* list = ProcFindByScript(kUnitListAnimationScript);
    return list && list->routine != nullptr && list->holdCount == 0;
  }
  bool Idle() const {
    return recorder_.PhaseRoutineName() == "idle" && logicLock == 0 && MapCursorSettled() &&
           !ProcFindByScript(kCameraGlideScript) && !ProcFindByScript(kOptionsMapScript);
  }

  // The display mode the unit's next battle against the enemy takes.
  static int NextBattleDisplay(int id) {
    SetupBattleAtUnitPositions(UnitBySlot(id), UnitBySlot(kOptionsE2eEnemy));
    return GetBattleAnimationMode();
  }

  MapPlayRecorder recorder_;
};

TEST_F(OptionsEndToEndTest, OptionsAndThePerUnitDisplayMatchThePinnedLogAndSurviveASuspend) {
  Proc* controller = ProcSpawn(kOptionsE2eControllerScript, 1);
  gPlayState.chapter = kOptionsE2eChapter;
  ASSERT_TRUE(ArrangeChapterNodeKind(kStoryNode));
  recorder_.Start();
  StartChapter(controller);
  WaitUntil([&] { return Idle(); }, "the free cursor");
  ASSERT_FALSE(HasFatalFailure());

  recorder_.Note("the map menu on an empty tile");
  Play(CursorPath(gMapScreenState.cursorX, gMapScreenState.cursorY, kOptionsE2eMenuX, kOptionsE2eMenuY)
           .Then(TapA()));
  WaitUntil([] { return FindMenu() != nullptr; }, "the map menu");
  ASSERT_FALSE(HasFatalFailure());
  recorder_.Note("Options");
  Play(Pick(kOptionsE2eMenuOptions));
  WaitUntil(OptionsReadKeys, "the options screen");
  ASSERT_FALSE(HasFatalFailure());
  recorder_.State(StateLine());

  Key("down to game speed", kKeyDown);
  Key("down to text speed", kKeyDown);
  Key("text speed 2", kKeyRight);
  Key("text speed 3", kKeyRight);
  Key("text speed stays at 3", kKeyRight);
  for (int row = 3; row <= 11; ++row) Key("down", kKeyDown);
  Key("sound effects off: silent", kKeyRight);
  Key("sound effects on: heard", kKeyLeft);
  Key("down to window colour", kKeyDown);
  Key("window colour 1", kKeyRight);
  Key("window colour 2", kKeyRight);
  for (int row = 11; row >= 0; --row) Key("up", kKeyUp);
  Key("battle display: scenes with terrain", kKeyRight);
  Key("battle display: map", kKeyRight);
  Key("battle display: per unit", kKeyRight);
  EXPECT_EQ(gOptionsScreen.row, 0);

  recorder_.Note("A: the unit list");
  Play(KeyScript().Tap(kKeyA));
  WaitUntil(ListReadsKeys, "the unit list");
  ASSERT_FALSE(HasFatalFailure());
  recorder_.State(StateLine());
  Key("unit 1: scenes (229)", kKeyA);
  Key("down to unit 2", kKeyDown);
  Key("unit 2: scenes (229)", kKeyA);
  Key("unit 2: scenes with terrain (230)", kKeyA);
  Key("B: back to the options", kKeyB);
  WaitUntil(OptionsReadKeys, "the options again");
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(gOptionsScreen.row, 0) << "set up again on row 0";
  Key("B: back to the map", kKeyB);
  WaitUntil([&] { return Idle(); }, "the free cursor after the options");
  ASSERT_FALSE(HasFatalFailure());
  recorder_.State(StateLine());

  for (int id : {1, 2}) {
    recorder_.State("unit " + std::to_string(id) + "'s next battle: display mode " +
                    std::to_string(NextBattleDisplay(id)));
  }
  EXPECT_EQ(NextBattleDisplay(1), 0) << "the full scene";
  EXPECT_EQ(NextBattleDisplay(2), 3) << "the scene with its terrain background";

  ExpectMatchesGolden("screens", "options_e2e.log", recorder_.Text());

  // A suspend save keeps the word and the units' bits through a fresh start.
  const uint32_t word = GameOptions();
  SaveSuspendedGame(kOptionsE2eSuspendEntry);
  const std::vector<uint8_t> save(ConsoleAddress<uint8_t>(kSaveRamBase),
                                  ConsoleAddress<uint8_t>(kSaveRamBase) + 0x10000);
  ResetGameState();
  std::memcpy(ConsoleAddress<uint8_t>(kSaveRamBase), save.data(), save.size());
  BootMapPlayGame();
  EXPECT_EQ(GameOptions(), 0u) << "the fresh start";
  ASSERT_TRUE(IsSuspendSaveValid(kOptionsE2eSuspendEntry));
  LoadSuspendedGame(kOptionsE2eSuspendEntry);
  EXPECT_EQ(GameOptions(), word);
  EXPECT_EQ((UnitBySlot(1)->state >> 14) & 3, 1u);
  EXPECT_EQ((UnitBySlot(2)->state >> 14) & 3, 2u);
  EXPECT_EQ(NextBattleDisplay(1), 0);
  EXPECT_EQ(NextBattleDisplay(2), 3);
}

}  // namespace
