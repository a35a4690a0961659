// The arena and the guide played headless by injected keys on the battle
// chapter of the map-play tests (two player units, two enemies, the battle
// scene's two synthetic animations), in a chapter that keeps its gold.
//   - The arena: unit 1 stands on an arena tile; its action menu offers the
//     arena, A through the keeper's lines answers yes to the bet, the gold
//     goes, the duel plays in the battle scene against a generated opponent
//     of the sword classes until the opponent falls, and the keeper pays
//     twice the bet on the gold left after it.
//   - The guide: two entries of the first group unlocked; the map menu shows
//     its guide command in the unread colour; one entry read, the command
//     stays unread; the other read, it turns to the plain colour.
// The log holds the arena's script labels, the keeper's lines, the gold,
// the bet and the result, unit 1's HP, arena count and fought bit, the
// songs and sounds, the suspend saves, the guide's panes and cursors and
// the read and listing flags; it equals the pinned log in golden/.
//
// To write the logs anew after a deliberate change, run the test with
// KVD_UPDATE_GOLDEN=1 and read the difference before committing it.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "events/event_flags.h"
#include "mapplay/anims/map_battle.h"
#include "port/core/memory_map.h"
#include "rules/action_data.h"
#include "rules/arena.h"
#include "rules/convoy.h"
#include "rules/map_grids.h"
#include "screens/arena.h"
#include "screens/guide.h"
#include "screens/shop_helpers.h"
#include "tests/battleanim/battle_scene_e2e_chapter.h"
#include "tests/harness/map_menu_lists_rom.h"
#include "tests/harness/menu_texts.h"
#include "tests/harness/ui/interface_test_support.h"
#include "tests/harness/world_map_nodes.h"

namespace {

constexpr int kArenaE2eChapter = 6;  // chapter 5 shows no gold
constexpr int kArenaE2eGold = 3000;
constexpr int kArenaE2eTerrain = 8;
constexpr int kArenaE2eCommand = 0x62;
constexpr int kArenaE2eFrameLimit = 6000;
constexpr int kArenaE2eOpponentCharacter = 253;
constexpr int kArenaE2eCombatantsLabel = 1225;
constexpr int kArenaE2eClassName = 0xC00;
constexpr int kArenaE2eOpponentName = 0xC01;
constexpr int kArenaE2eSwordName = 0xC02;

// The gold label's picture: two rows of three 16 x 8 sprites, open where
// the amount shows, with a dark line along its top (the window skin's dark
// colour); the amount's letters fill the lower rows. Without a picture of
// its own the label would show whatever the battle scene left in its sprite
// tiles.
std::vector<uint8_t> ArenaE2eGoldLabel() {
  constexpr uint8_t kDark = 13;
  std::vector<uint8_t> tiles(12 * 32, 0);
  for (int tile = 0; tile < 6; ++tile) {
    for (int x = 0; x < 4; ++x) tiles[static_cast<size_t>(tile * 32 + x)] = kDark << 4 | kDark;
  }
  return tiles;
}
// The arena's songs and gold sound, the guide's cursor, confirm and cancel
// sounds.
constexpr int kArenaE2eSounds[] = {56, 58, 185, 102};
constexpr int kArenaE2eWatched[] = {56, 58, 185, 102, 106, 107};

constexpr int kGuideE2eCommand = 0x74;
constexpr int kGuideE2eFirstUnlockFlag = 180;
constexpr int kGuideE2eFirstReadFlag = 240;
// The corner tile no unit stands on: A there opens the map menu.
constexpr int kGuideE2eMenuX = 14;
constexpr int kGuideE2eMenuY = 9;

class ArenaGuideE2eTest : public BattleSceneE2eChapter {
 protected:
  ArenaGuideE2eTest() { chapter_ = kArenaE2eChapter; }

  void SetUp() override {
    BattleSceneE2eChapter::SetUp();
    if (HasFatalFailure()) return;
    for (int id : kArenaE2eWatched) log_.WatchSongs({id});
    log_.NameRoutine(GuideScreenInput, "guide input");
    log_.WatchText();
  }

  // The keeper's lines with a yes/no choice on the bet question; the
  // opponent's classes (every class the sword fighters meet, each with the
  // sword's rank and animation); the opponent's character; the guide's
  // names and texts; the font and the sounds.
  void BuildMore() override {
    for (int id = kArenaLineGreeting; id <= kArenaLineShortOfGold; ++id) rom_.SetText(id, "L");
    rom_.SetText(kArenaLineBetQuestion, "Q\x18");
    rom_.SetText(0x67E, "Guide");
    const uint32_t anims = PlaceAnimList(rom_.Builder(), {{kAnimListTypeKey + 0, kSwordAnim + 1}});
    // The combatants window's words: its label, the opponent's class,
    // name and sword.
    rom_.SetText(kArenaE2eCombatantsLabel, "Lv");
    rom_.SetText(kArenaE2eClassName, "Fencer");
    rom_.SetText(kArenaE2eOpponentName, "Rival");
    rom_.SetText(kArenaE2eSwordName, "Sword");
    rom_.Builder().Put16(
        rules_rom::kItemSheets + sizeof(ItemSheet) * kSceneE2eSword + offsetof(ItemSheet, nameTextId),
        kArenaE2eSwordName);
    for (const uint8_t* klass = kArenaClassLists[0]; *klass; ++klass) {
      if (*klass == kFootClass) continue;
      ClassSheet sheet = Class(*klass);
      sheet.nameTextId = kArenaE2eClassName;
      sheet.maxHp = 60;
      sheet.weaponExp[0] = 1;
      sheet.battleAnims = mapDuel_ ? 0 : anims;
      rom_.PutClass(*klass, sheet);
    }
    CharacterSheet opponent = Character(kArenaE2eOpponentCharacter, kArenaClassLists[0][0]);
    opponent.nameTextId = kArenaE2eOpponentName;
    rom_.PutCharacter(kArenaE2eOpponentCharacter, opponent);
    for (int entry = 0; entry < 2; ++entry) {
      rom_.SetText(1493 + entry, "Title");
      rom_.SetText(1549 + entry, "Body");
    }
    rom_.SetText(1451, "Group");
    rom_.SetText(1462, "Of");
    PutReadableMenuTexts(rom_);
    PutReadableFont(rom_.Builder());
    PutReadableWindowSkins(rom_.Builder());
    map_menu_lists_rom::PutGuidePictures(rom_.Builder());
    PutCompressed(rom_.Builder(), kGoldLabelTiles, ArenaE2eGoldLabel());
    AddSilentSongs(rom_.Builder(), std::vector<int>(std::begin(kArenaE2eSounds), std::end(kArenaE2eSounds)));
  }

  // One frame as the chapter runs it, then the log's poll and the state line.
  void Step(uint16_t keys = 0) {
    if (mainLoopRoutine == MainLoopFrame) {
      RunMapPlayFrame(keys);
    } else {
      RunMainLoopRoutine();
    }
    log_.Poll();
    if (gArenaSpeech.said != said_) {
      said_ = gArenaSpeech.said;
      log_.State("keeper says " + std::to_string(gArenaSpeech.messageId));
    }
    const std::string state = StateLine();
    if (state != lastLine_) log_.State(state);
    lastLine_ = state;
  }

  void Play(const KeyScript& keys) {
    for (const KeyRow& row : keys.Rows())
      for (int n = 0; n < row.frames; ++n) Step(row.keys);
  }

  void WaitFor(const std::function<bool()>& done, const char* what) {
    for (int frame = 0; !done(); ++frame) {
      ASSERT_LT(frame, kArenaE2eFrameLimit) << "still waiting: " << what << "\n" << log_.Text(true);
      Step();
    }
  }

  bool Idle() const {
    return mainLoopRoutine == MainLoopFrame && log_.PhaseRoutineName() == "idle" && logicLock == 0 &&
           MapCursorSettled() && !IsEventRunning() && !ArenaProc() && !ProcFindByScript(kGuideMapScript);
  }

  // The arena's one proc: it starts on the bet script and goes on in the
  // aftermath script, keeping the bet script as its start.
  static Proc* ArenaProc() {
    if (Proc* bet = ProcFindByScript(kArenaBetScript)) return bet;
    return ProcFindByScript(kArenaAftermathScript);
  }

  // Which of the arena's scripts the proc is in, and the last label passed.
  static std::string ArenaScriptAndLabel(const Proc* proc) {
    const std::pair<const char*, const ProcCommand*> scripts[] = {{"bet", kArenaBetScript},
                                                                  {"aftermath", kArenaAftermathScript}};
    const ProcCommand* end = proc->routine ? proc->currentCommand : proc->currentCommand + 1;
    for (const auto& [name, script] : scripts) {
      int label = -1;
      for (const ProcCommand* command = script;; ++command) {
        if (command + 1 == end || (command == script && end == script)) {
          if (command->opcode == PROC_LABEL && command + 1 == end) label = command->argument;
          return std::string(name) + " script label " + std::to_string(label);
        }
        if (command->opcode == PROC_LABEL) label = command->argument;
        if (command->opcode == PROC_END) break;
      }
    }
    return "arena elsewhere";
  }

  // The arena's script and label, the gold, the bet and the result, unit
  // 1's HP, arena count and fought bit, the action; in a duel both
  // fighters' HP; in the guide its pane and cursors; the guide's flags.
  static std::string StateLine() {
    char text[256];
    const MapUnit* unit = UnitBySlot(1);
    std::string line;
    if (const Proc* arena = ArenaProc()) line += ArenaScriptAndLabel(arena) + " | ";
    std::snprintf(text, sizeof text,
                  "gold %d bet %d result %d | unit 1 hp %d/%d arena %u fought %d | action %d", GetPartyGold(),
                  GetArenaValue(), GetArenaMatchState(), unit->hp, unit->maxHp, (unit->state >> 17) & 7,
                  (unit->state & 0x40) ? 1 : 0, gActionData.actionId);
    line += text;
    if (mainLoopRoutine != MainLoopFrame) {
      std::snprintf(text, sizeof text, " | scene: unit %d opponent %d", gBattleActor.unit.hp,
                    gBattleTarget.unit.hp);
      line += text;
    }
    if (ProcFindByScript(kGuideMapScript)) {
      const GuideScreenState& g = gGuideScreen;
      std::snprintf(text, sizeof text, " | guide pane %d topic %d entry %d of %d", g.pane, g.topicCursor,
                    g.entryCursor, g.entryCount);
      line += text;
    }
    std::snprintf(text, sizeof text, " | read %d%d listing %d all read %d",
                  EventFlagIsSet(kGuideE2eFirstReadFlag), EventFlagIsSet(kGuideE2eFirstReadFlag + 1),
                  EventFlagIsSet(kGuideListingFlag), AreAllGuideEntriesRead());
    line += text;
    return line;
  }

  void Start() {
    static const ProcCommand kController[] = {ProcCmdName("CONTROLLER"), ProcCmdHalt(), ProcCmdEnd()};
    Proc* controller = ProcSpawn(kController, 1);
    gPlayState.chapter = static_cast<uint8_t>(chapter_);
    ASSERT_TRUE(ArrangeChapterNodeKind(kStoryNode));
    log_.Start();
    lastLine_ = StateLine();
    StartChapter(controller);
    WaitFor([&] { return Idle(); }, "the free cursor");
  }

  // The guide command's colour in the open map menu.
  static int GuideCommandColour() {
    const MenuProc* menu = FindMenu();
    if (!menu) return -1;
    for (int i = 0; i < menu->itemCount; ++i)
      if (menu->items[i]->definition->itemId == kGuideE2eCommand) return menu->items[i]->textLine.color;
    return -1;
  }

  void OpenMapMenu() {
    log_.Note("the map menu on an empty tile");
    Play(CursorPath(gMapScreenState.cursorX, gMapScreenState.cursorY, kGuideE2eMenuX, kGuideE2eMenuY)
             .Then(TapA()));
    WaitFor([] { return FindMenu() != nullptr; }, "the map menu");
    Play(KeyScript{}.Idle(2));
    log_.State("guide command colour " + std::to_string(GuideCommandColour()));
  }

  static bool GuideReadsKeys() {
    const Proc* guide = ProcFindByScript(kGuideMapScript);
    return guide && guide->routine == GuideScreenInput && guide->holdCount == 0 && !IsScreenFadeRunning();
  }

  void GuideKey(const char* note, uint16_t keys) {
    log_.Note(note);
    Play(KeyScript().Tap(keys, 8));
    WaitFor([] { return GuideReadsKeys() || !ProcFindByScript(kGuideMapScript); }, note);
  }

  // Unit 1 on an arena tile takes the arena's bet: the duel starts.
  void BetOnADuel() {
    // Unit 1 as a swordsman well above the opponents the arena makes, on an
    // arena tile.
    MapUnit* unit = UnitBySlot(1);
    unit->weaponExp[0] = 1;
    unit->maxHp = unit->hp = 40;
    unit->power = 12;
    unit->skill = 15;
    unit->speed = 15;
    unit->defense = 8;
    unit->luck = 10;
    gBattleMapGrids.TerrainMap[unit->y][unit->x] = kArenaE2eTerrain;
    SetPartyGold(kArenaE2eGold);
    log_.Note("unit 1 on the arena tile with " + std::to_string(kArenaE2eGold) + " gold");
    Step();

    log_.Note("select unit 1 and stay");
    Play(CursorPath(gMapScreenState.cursorX, gMapScreenState.cursorY, unit->x, unit->y).Then(TapA()));
    WaitFor([&] { return log_.PhaseRoutineName() == "destination" && MapCursorSettled(); },
            "the destination");
    Play(TapA());
    WaitFor([] { return FindMenu() != nullptr; }, "the action menu");
    log_.Note("the arena");
    Play(Pick(kArenaE2eCommand));
    WaitFor([] { return ArenaProc() != nullptr; }, "the arena");

    log_.Note("A through the keeper's lines: yes to the bet");
    // Until the duel starts: in the battle scene, or on the map once the
    // arena has gone on to its aftermath.
    for (int frame = 0; ArenaProc() && mainLoopRoutine == MainLoopFrame &&
                        ArenaScriptAndLabel(ArenaProc()).rfind("aftermath", 0) != 0;
         ++frame) {
      ASSERT_LT(frame, kArenaE2eFrameLimit) << "the bet\n" << log_.Text(true);
      Step(frame % 8 == 0 ? kKeyA : 0);
    }
  }

  // The opponents' classes without battle animations: the duel is shown on
  // the map.
  bool mapDuel_ = false;
  MapPlayRecorder log_;
  std::string lastLine_;
  uint16_t said_ = 0;
};

TEST_F(ArenaGuideE2eTest, TheArenaBetIsTakenAndAWonDuelPaysTwiceTheBet) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(BetOnADuel());
  MapUnit* unit = UnitBySlot(1);
  const int bet = GetArenaValue();
  const int goldAfterBet = GetPartyGold();
  EXPECT_EQ(goldAfterBet, kArenaE2eGold - bet);

  log_.Note("the duel, then A through the keeper's lines");
  for (int frame = 0; ArenaProc(); ++frame) {
    ASSERT_LT(frame, kArenaE2eFrameLimit) << "the duel\n" << log_.Text(true);
    const bool talking = mainLoopRoutine == MainLoopFrame && GetArenaMatchState() != 0;
    Step(frame % 8 == 0 && talking ? kKeyA : 0);
  }
  ASSERT_NO_FATAL_FAILURE(WaitFor([&] { return Idle(); }, "the free cursor after the arena"));

  EXPECT_EQ(GetArenaMatchState(), 1) << "the opponent fell";
  EXPECT_EQ(unit->state >> 17 & 7, 1u) << "the duel counts one visit and keeps it";
  EXPECT_EQ(GetPartyGold(), goldAfterBet + 2 * bet);
  EXPECT_TRUE(unit->state & 0x40);
  EXPECT_EQ(gActionData.actionId, 25);
  ExpectMatchesGolden("screens", "arena_e2e.log", log_.Text());
}

TEST_F(ArenaGuideE2eTest, ReadingTheGuideTurnsTheMapMenuCommandPlain) {
  ASSERT_NO_FATAL_FAILURE(Start());
  RaiseEventFlag(kGuideE2eFirstUnlockFlag);
  RaiseEventFlag(kGuideE2eFirstUnlockFlag + 1);
  log_.Note("entries 0 and 1 unlocked");
  Step();

  for (int entry = 0; entry < 2; ++entry) {
    ASSERT_NO_FATAL_FAILURE(OpenMapMenu());
    EXPECT_EQ(GuideCommandColour(), 4) << "unread";
    log_.Note("the guide");
    Play(Pick(kGuideE2eCommand));
    ASSERT_NO_FATAL_FAILURE(WaitFor(GuideReadsKeys, "the guide"));
    GuideKey("A: the first group's entries", kKeyA);
    if (entry == 1) GuideKey("down to the second entry", kKeyDown);
    GuideKey("A: the entry's text", kKeyA);
    EXPECT_TRUE(EventFlagIsSet(kGuideE2eFirstReadFlag + entry));
    GuideKey("B: the entries", kKeyB);
    GuideKey("B: the groups", kKeyB);
    GuideKey("B: the map", kKeyB);
    ASSERT_NO_FATAL_FAILURE(WaitFor([&] { return Idle(); }, "the free cursor after the guide"));
  }
  ASSERT_NO_FATAL_FAILURE(OpenMapMenu());
  EXPECT_EQ(GuideCommandColour(), 0) << "all read";
  log_.Note("B: the menu closes");
  Play(KeyScript().Tap(kKeyB, 8));
  EXPECT_FALSE(EventFlagIsSet(kGuideListingFlag)) << "still listed by group";
  ExpectMatchesGolden("screens", "guide_e2e.log", log_.Text());
}

}  // namespace

namespace {

// A duel shown on the map (the opponent's class has no battle animation)
// holds the aftermath as the battle scene does: the keeper says nothing and
// pays nothing while the duel is fought. (Only the battle scene records the
// duel's result, so this one pays nothing after it either.)
class ArenaMapDuelE2eTest : public ArenaGuideE2eTest {
 protected:
  ArenaMapDuelE2eTest() { mapDuel_ = true; }

  // The colours the map shows (its tiles' first bank, the player's and the
  // enemy's unit sprites' banks) as the console holds them.
  static std::vector<uint16_t> MapColours() {
    const uint16_t* colours = ConsoleAddress<const uint16_t>(kPaletteBase);
    std::vector<uint16_t> shown;
    for (const int bank : {kMapTileBank, kPaletteBanks + kPlayerSpriteBank, kPaletteBanks + kEnemySpriteBank})
      shown.insert(shown.end(), colours + 16 * bank, colours + 16 * bank + 16);
    return shown;
  }
  static constexpr int kPaletteBanks = 16;  // the background's; the sprites' follow
  static constexpr int kMapTileBank = 6;
  static constexpr int kPlayerSpriteBank = 12;
  static constexpr int kEnemySpriteBank = 13;
};

TEST_F(ArenaMapDuelE2eTest, ADuelOnTheMapShowsTheMapInItsColours) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const std::vector<uint16_t> before = MapColours();
  ASSERT_NO_FATAL_FAILURE(BetOnADuel());
  ASSERT_EQ(mainLoopRoutine, MainLoopFrame) << "no battle scene";
  for (int frame = 0; !ProcFindByScript(kMapAnimBattleScript); ++frame) {
    ASSERT_LT(frame, kArenaE2eFrameLimit) << "the duel\n" << log_.Text(true);
    Step();
  }
  // The arena's screen faded to black before the duel: the map comes back
  // in its own colours, not in black.
  for (int frame = 0; frame < 8; ++frame) Step();
  EXPECT_EQ(MapColours(), before);
}

TEST_F(ArenaMapDuelE2eTest, ADuelOnTheMapIsOverBeforeThePayOut) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(BetOnADuel());
  ASSERT_EQ(mainLoopRoutine, MainLoopFrame) << "no battle scene";
  const int goldAfterBet = GetPartyGold();
  const uint16_t saidBefore = gArenaSpeech.said;
  // The duel on the map: from its first frame to its last the keeper says
  // nothing and the gold stays.
  const auto onTheMap = [] {
    return ProcFindByScript(kMapAnimBattleScript) || ProcFindByScript(kMapAnimEventBattleScript);
  };
  bool seen = false;
  int duelFrames = 0;
  for (int frame = 0; !seen || onTheMap(); ++frame) {
    ASSERT_LT(frame, kArenaE2eFrameLimit) << "the duel\n" << log_.Text(true);
    if (onTheMap()) {
      seen = true;
      ++duelFrames;
    }
    if (ArenaProc()) {
      ASSERT_EQ(ArenaScriptAndLabel(ArenaProc()), "aftermath script label 1")
          << "the aftermath goes on during the duel, frame " << frame << "\n"
          << log_.Text(true);
    }
    ASSERT_EQ(gArenaSpeech.said, saidBefore) << "the keeper speaks during the duel, frame " << frame;
    ASSERT_EQ(GetPartyGold(), goldAfterBet) << "paid during the duel, frame " << frame;
    Step();
  }
  EXPECT_GT(duelFrames, 30) << "the duel was shown on the map";
  for (int frame = 0; ArenaProc(); ++frame) {
    ASSERT_LT(frame, kArenaE2eFrameLimit) << "the aftermath\n" << log_.Text(true);
    Step(frame % 8 == 0 ? kKeyA : 0);
  }
  ASSERT_NO_FATAL_FAILURE(WaitFor([&] { return Idle(); }, "the free cursor after the arena"));
}

}  // namespace
