// Battles replayed on the battle map, played headless by injected keys on
// the 15 x 10 chapter of two player units and two enemies:
//   - unit 1 walks up to an enemy and attacks it through the action menu;
//     the chapter's opening event has queued the strikes the battle replays
//     (a critical, the enemy's miss, a kill), the actor stands 20 short of
//     a level and its two-use sword breaks on the kill: the experience bar,
//     the level-up box and the broken-weapon popup follow;
//   - the same strikes from an event's battle command while it runs;
//   - a timed-object tile hitting its transformed unit at its phase start,
//     the unit hurt, and unhurt (when it is replaced).
// Every frame in which it changed, the log holds the map animation record
// (mode, actor HP and shown HP, the HP-bars-busy flag), the hit points of
// the units, the sounds started, the map animation, strike and popup
// processes alive and the depth of the logic pause; it equals the pinned
// log of each case in golden/.
//
// To write the logs anew after a deliberate change, run the tests with
// KVD_UPDATE_GOLDEN=1 and read the difference before committing it.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/ui/menu.h"
#include "events/event_interpreter.h"
#include "events/event_triggers.h"
#include "flow/chapter_start.h"
#include "mapplay/anims/map_action_anims.h"
#include "mapplay/anims/map_battle.h"
#include "mapplay/camera_glide.h"
#include "mapplay/player_phase.h"
#include "mapplay/windows/map_popups.h"
#include "mapplay/windows/side_windows.h"
#include "port/core/memory_map.h"
#include "rules/battle_strikes.h"
#include "rules/battle_unit.h"
#include "rules/items.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/move_unit.h"
#include "rules/traps.h"
#include "rules/unit_table.h"
#include "tests/harness/event_script.h"
#include "tests/harness/golden.h"
#include "tests/harness/map/ascii_chapter.h"
#include "tests/harness/map_play_keys.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/menu_texts.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/ui/interface_test_support.h"
#include "tests/mapplay/map_play_chapter.h"

namespace {

constexpr int kMapBattleE2eChapter = 5;
constexpr int kMapBattleE2ePlayerSong = 30;
constexpr int kMapBattleE2eEnemySong = 31;
constexpr int kMapBattleE2eOtherSong = 32;
constexpr int kMapBattleE2ePlayerSide = 0;
constexpr int kMapBattleE2eEnemySide = 2;
constexpr int kMapBattleE2eFrameLimit = 3000;  // for any one wait; a stuck chapter fails instead of hanging

// The sounds and jingles of the map, the map battle, its HUD and popups.
constexpr int kMapBattleE2eSounds[] = {90,  91,  92,  101, 103, 104, 105, 106, 107, 108,
                                       115, 116, 117, 118, 160, 171, 175, 176, 183, 200,
                                       210, 213, 216, 717, 718, 725, 726, 727, 969, 970};

constexpr int kMapBattleE2eSword = kBattleChapterSword;
constexpr int kMapBattleE2eLance = kBattleChapterLance;
constexpr int kMapBattleE2eNames = 0xA00;  // character c's name is this text plus c
constexpr int kMapBattleE2eSwordName = 0xA10;
constexpr int kMapBattleE2eLanceName = 0xA11;
constexpr int kMapBattleE2eClassName = 0xA12;
constexpr int kMapBattleE2eTransformedClass = 52;  // the class a timed-object tile turns its unit into
constexpr int kMapBattleE2eTransformedStatus = 10;
constexpr int kReplacement = 186;      // the character, and class, a timed-object tile's
constexpr int kReplacementClass = 97;  // unhurt victim is replaced by
constexpr int kReplacementLevel = 3;
constexpr int kAttack = 0x4F;
constexpr int kExpBefore = 80;  // the kill brings 30
constexpr int kStrikeDamage = 9;

// Queues a critical of unit 1, a miss of the enemy and unit 1's killing
// strike.
EventScript& QueueStrikes(EventScript& script) {
  const uint32_t strikes[] = {QueuedBattleStrike(0, kStrikeDamage, kQueuedStrikeCritical),
                              QueuedBattleStrike(1, 0, kQueuedStrikeMiss),
                              QueuedBattleStrike(0, kStrikeDamage, 0), kQueuedStrikeEnd};
  for (uint32_t strike : strikes) script.SetSlot(1, strike).Push(1);
  return script;
}

enum class MapBattleE2eWait {
  kIdle,         // the player phase's free cursor, settled, the camera still
  kDestination,  // the destination choice
  kMenu,         // a menu open
  kSelection,    // a target selection running
};

// One step of play: a note for the log, a wait, the cursor walked to a
// tile (x < 0: where it is), then keys made when the wait is over.
struct MapBattleE2eStep {
  const char* note;
  MapBattleE2eWait wait;
  int x, y;
  std::function<KeyScript()> keys;
};

// The strike list of the battle that replayed the queued strikes.
void ExpectTheQueuedStrikes() {
  constexpr uint32_t kDamage = static_cast<uint32_t>(kStrikeDamage) << kStrikeDamageShift;
  const std::vector<uint32_t> expected = {
      kStrikeOpening | kStrikeCritical | kDamage,
      kStrikeByTarget | kStrikeMiss,
      kDamage | kStrikeBattleEnds | kStrikeTargetDied,
      kStrikeListEnd,
  };
  const std::vector<uint32_t> list(gStrikeList.entries, gStrikeList.entries + expected.size());
  EXPECT_EQ(list, expected);
}

// The sounds of the strikes and the popups, in the order they played.
std::vector<int> StrikeAndPopupSounds(const MapPlayRecorder& recorder) {
  std::vector<int> sounds;
  for (int id : recorder.Values(MapPlayEvent::kSound))
    if (id == 90 || id == 92 || id == 200 || id == 210 || id == 213 || id == 216) sounds.push_back(id);
  return sounds;
}

const ProcCommand kMapBattleE2eControllerScript[] = {ProcCmdName("CONTROLLER"), ProcCmdHalt(), ProcCmdEnd()};

// The commands of `script` up to its end command.
int ScriptLength(const ProcCommand* script) {
  int n = 0;
  while (script[n].opcode != PROC_END) ++n;
  return n + 1;
}

class MapBattleE2eTest : public MapPlayChapterTest {
 protected:
  void SetUp() override {
    MapPlayChapterTest::SetUp();
    for (int number : {kFootClass, kMapBattleE2eTransformedClass, kReplacementClass}) {
      ClassSheet sheet = Class(number);
      sheet.maxHp = 60;
      sheet.expFactor = 3;
      sheet.nameTextId = kMapBattleE2eClassName;
      rom_.AddClassMoveCosts(sheet, FootCosts(), FootCosts(), FootCosts());
      rom_.PutClass(number, sheet);
    }
    rom_.SetText(kMapBattleE2eClassName, "Soldier");
    // Named, so that the windows, the level-up box and the popups read.
    static const char* const kUnitNames[] = {"Ash", "Bram", "Orm", "Vex"};
    for (int character = 1; character <= 4; ++character) {
      CharacterSheet sheet = Character(character, kFootClass);
      sheet.nameTextId = static_cast<uint16_t>(kMapBattleE2eNames + character);
      rom_.SetText(sheet.nameTextId, kUnitNames[character - 1]);
      sheet.baseHp = 18;
      sheet.baseSkill = 5;
      for (uint8_t& growth : sheet.growths) growth = 100;
      rom_.PutCharacter(character, sheet);
    }
    CharacterSheet replacement = Character(kReplacement, kReplacementClass);
    replacement.baseHp = 20;
    rom_.PutCharacter(kReplacement, replacement);
    ItemSheet sword = Item(kMapBattleE2eSword, kItemWeapon, 0, 2, 10);  // breaks on its second hit
    sword.range = 0x11;
    sword.might = 3;
    sword.hit = 80;
    sword.nameTextId = kMapBattleE2eSwordName;
    rom_.SetText(sword.nameTextId, "Blade");
    rom_.PutItem(kMapBattleE2eSword, sword);
    ItemSheet lance = Item(kMapBattleE2eLance, kItemWeapon, 1, 30, 10);
    lance.range = 0x11;
    lance.might = 2;
    lance.hit = 70;
    lance.nameTextId = kMapBattleE2eLanceName;
    rom_.SetText(lance.nameTextId, "Pike");
    rom_.PutItem(kMapBattleE2eLance, lance);
    PutHelpBoxGraphics(rom_.Builder());
    PutReadableMenuTexts(rom_);
    PutReadableMapWindowTexts(rom_);
    PutReadableFont(rom_.Builder());
    PutReadableWindowSkins(rom_.Builder());
    BuildRom();
    range_square_rom::PutSquares(rom_.Builder());
    rom_.Install();
    BootMapPlayGame();
    recorder_.WatchRangesAndPath();
    recorder_.WatchText();
    FindPopupScript();
    for (int id : kMapBattleE2eSounds) recorder_.WatchSongs({id});
    recorder_.WatchSongs({kMapBattleE2ePlayerSong, kMapBattleE2eEnemySong, kMapBattleE2eOtherSong});
    for (const BattleChapterPlacement& p : kBattleChapterUnits) recorder_.WatchUnits({p.id});
    watched_ = {{kMapAnimBattleScript, "map battle"},
                {kMapAnimEventBattleScript, "map battle under an event"},
                {kMapAnimSpecialScript, "one-sided display"},
                {kMapAnimEndScript, "map animation ending"},
                {kMapAnimDefaultStrikeScript, "strike"},
                {kMoveUnitFadeOutScript, "death fade"}};
    if (popupScript_) watched_.push_back({popupScript_, "popup"});
  }

  // The popup script is not published: a popup started and dropped at once
  // shows which one it is. The process engine starts afresh behind it.
  void FindPopupScript() {
    static const PopupCommand kEmpty[] = {{0, 0}};
    const Proc* popup = StartMapPopup(kEmpty, 1, 0, ProcTree(3));
    popupScript_ = popup ? popup->scriptStart : nullptr;
    ProcSystemInit();
  }

  // The chapter: its map, the phase songs, and event data whose opening
  // event loads the four units and queues the strikes of the next battle.
  void BuildRom() {
    std::vector<uint8_t> list;
    for (const BattleChapterPlacement& p : kBattleChapterUnits) {
      AppendUnitDefinition(list, p.character, kFootClass, p.side, p.x, p.y, p.items);
    }
    const uint32_t units = PlaceUnitList(list);
    EventScript opening = LoadUnitsAndWait(units);
    QueueStrikes(opening).Op(0x3F, 2, {0, 0, 0}).End();
    const uint32_t openingAt = opening.Place(rom_.Builder());

    // The event battle: unit 1 against the enemy, shown on the map.
    EventScript battle;
    QueueStrikes(battle).Op(0x3F, 0, {1, 3, 0}).End();
    eventBattle_ = battle.Place(rom_.Builder());

    AddMapPlayChapter(kMapBattleE2eChapter, kBattleChapterMap, openingAt,
                      {kMapBattleE2ePlayerSong, kMapBattleE2eEnemySong, kMapBattleE2eOtherSong});
    // Spread over the sound players, so that sounds of one frame all show.
    AddSilentSongs(rom_.Builder(),
                   std::vector<int>(std::begin(kMapBattleE2eSounds), std::end(kMapBattleE2eSounds)));
  }

  // What the log watches beyond the recorder's own lines.
  std::string StateText() const {
    std::ostringstream text;
    const MapAnimState& anim = gMapAnimState;
    text << "anim mode " << int{anim.mode} << " busy " << int{anim.hpBarsBusy};
    for (int i = 0; i < anim.actorCount && i < 2; ++i) {
      text << " | actor " << i << " hp " << int{anim.actors[i].hp} << " shown "
           << anim.actors[i].shownHp / 16;
    }
    // Every unit on the map: slot, character and HP (a unit may be
    // replaced by another).
    text << "\nunits";
    for (int id = 1; id < 0xC0; ++id) {
      const MapUnit* unit = UnitBySlot(id);
      if (unit && unit->character)
        text << " " << id << ":c" << int{unit->character->number} << ":" << int{unit->hp};
    }
    // Each live process once, by the watched script it is in (a map
    // animation goes on in its common ending), else the one it started.
    text << "\nlogic paused " << int{LogicPauseDepth()} << "; running:";
    for (const Proc& proc : gProcPool) {
      if (!ProcIsLive(&proc)) continue;
      const char* started = nullptr;
      const char* inside = nullptr;
      for (const auto& [script, name] : watched_) {
        if (proc.scriptStart == script) started = name;
        if (proc.currentCommand >= script && proc.currentCommand < script + ScriptLength(script))
          inside = name;
      }
      if (inside || started) text << " [" << (inside ? inside : started) << "]";
    }
    return text.str();
  }

  void Frame(uint16_t keys = 0) {
    RunMapPlayFrame(keys);
    recorder_.Poll();
    const std::string state = StateText();
    if (state == lastState_) return;
    // Only the lines that changed.
    std::istringstream now(state);
    std::istringstream before(lastState_);
    std::string line;
    std::string old;
    while (std::getline(now, line)) {
      if (!std::getline(before, old)) old.clear();
      if (line != old) recorder_.State(line);
    }
    lastState_ = state;
  }

  void WaitUntil(const std::function<bool()>& done, const char* what) {
    for (int frame = 0; !done(); ++frame) {
      ASSERT_LT(frame, kMapBattleE2eFrameLimit) << "still waiting: " << what << "\n" << recorder_.Text(true);
      Frame();
    }
  }

  bool Waited(MapBattleE2eWait wait) const {
    switch (wait) {
      case MapBattleE2eWait::kIdle:
        return recorder_.PhaseRoutineName() == "idle" && logicLock == 0 && MapCursorSettled() &&
               !ProcFindByScript(kCameraGlideScript) && !IsEventRunning();
      case MapBattleE2eWait::kDestination:
        return recorder_.PhaseRoutineName() == "destination" && MapCursorSettled();
      case MapBattleE2eWait::kMenu: return FindMenu() != nullptr;
      case MapBattleE2eWait::kSelection: return SelectionRunning();
    }
    return false;
  }

  void PlaySteps(const std::vector<MapBattleE2eStep>& steps) {
    for (const MapBattleE2eStep& step : steps) {
      WaitUntil([&] { return Waited(step.wait); }, step.note);
      if (HasFatalFailure()) return;
      recorder_.Note(step.note);
      KeyScript keys;
      if (step.x >= 0) keys = CursorPath(gMapScreenState.cursorX, gMapScreenState.cursorY, step.x, step.y);
      keys.Then(step.keys());
      for (const KeyRow& row : keys.Rows())
        for (int n = 0; n < row.frames; ++n) Frame(row.keys);
    }
  }

  // Starts the chapter, plays `steps`, waits for the free cursor of turn
  // `lastTurn` and compares the log with the pinned one.
  void PlayAndCompare(const std::vector<MapBattleE2eStep>& steps, int lastTurn, const char* golden) {
    Proc* controller = ProcSpawn(kMapBattleE2eControllerScript, 1);
    gPlayState.chapter = kMapBattleE2eChapter;
    recorder_.Start();
    lastState_ = StateText();
    StartChapter(controller);
    PlaySteps(steps);
    ASSERT_FALSE(HasFatalFailure());
    WaitUntil([&] { return gPlayState.turn == lastTurn && Waited(MapBattleE2eWait::kIdle); },
              "the free cursor at the end");
    ASSERT_FALSE(HasFatalFailure());
    const std::string log = recorder_.Text(true);
    ExpectMatchesGolden("mapplay", golden, log);
  }

  MapPlayRecorder recorder_;
  std::vector<std::pair<const ProcCommand*, const char*>> watched_;
  const ProcCommand* popupScript_ = nullptr;
  std::string lastState_;
  uint32_t eventBattle_ = 0;
};

TEST_F(MapBattleE2eTest, AnAttackThroughTheMenusReplaysItsStrikesOnTheMap) {
  const std::vector<MapBattleE2eStep> steps = {
      {"unit 1 is 20 short of a level", MapBattleE2eWait::kIdle, -1, -1,
       [] {
         UnitBySlot(1)->exp = kExpBefore;
         return KeyScript{}.Idle(1);
       }},
      {"select unit 1", MapBattleE2eWait::kIdle, 2, 3, TapA},
      {"move it beside the enemy", MapBattleE2eWait::kDestination, 5, 4, TapA},
      {"Attack", MapBattleE2eWait::kMenu, -1, -1, [] { return Pick(kAttack); }},
      {"the sword", MapBattleE2eWait::kMenu, -1, -1, TapA},
      {"attack the enemy", MapBattleE2eWait::kSelection, -1, -1, TapA},
  };
  PlayAndCompare(steps, 1, "map_battle_e2e_attack.log");
  ExpectTheQueuedStrikes();
  // A hit then the critical's own sound, the miss, the kill, and the
  // broken sword's popup.
  EXPECT_EQ(StrikeAndPopupSounds(recorder_), (std::vector<int>{210, 216, 200, 213, 92}));
  const MapUnit* actor = UnitBySlot(1);
  EXPECT_EQ(actor->hp, 18);
  EXPECT_EQ(actor->level, 2);
  EXPECT_EQ(actor->exp, kExpBefore + 30 - 100);
  EXPECT_EQ(actor->items[0], 0) << "the sword broke";
  EXPECT_EQ(UnitBySlot(0x81)->hp, 0);
}

TEST_F(MapBattleE2eTest, AnEventsBattleReplaysTheSameStrikesWhileTheEventRuns) {
  const std::vector<MapBattleE2eStep> steps = {
      {"an event makes unit 1 fight the enemy", MapBattleE2eWait::kIdle, -1, -1,
       [this] {
         // As play starts a map event: the hover windows gone first.
         EndMapSideWindows();
         StartEvent(ConsoleAddress<const uint8_t>(eventBattle_), kEventKindMap);
         return KeyScript{}.Idle(1);
       }},
  };
  PlayAndCompare(steps, 1, "map_battle_e2e_event.log");
  ExpectTheQueuedStrikes();
  EXPECT_EQ(StrikeAndPopupSounds(recorder_), (std::vector<int>{210, 216, 200, 213}))
      << "no popup under an event";
  EXPECT_EQ(UnitBySlot(1)->hp, 18);
  EXPECT_EQ(UnitBySlot(0x81)->hp, 0);
}

// Unit 2, transformed and with `hp`, stands on a timed-object tile that
// fires at its side's next phase start; the turn is ended.
std::vector<MapBattleE2eStep> TimedTileSteps(int hp) {
  return {
      {"unit 2 is transformed, on a timed-object tile", MapBattleE2eWait::kIdle, -1, -1,
       [hp] {
         MapUnit* unit = UnitBySlot(2);
         SetUnitStatus(unit, kMapBattleE2eTransformedStatus, 5);
         unit->unitClass = ClassSheetOf(kMapBattleE2eTransformedClass);
         unit->hp = static_cast<int8_t>(hp);
         // Disarmed, the enemies let their phase pass without a battle.
         for (int enemy : {0x81, 0x82}) UnitBySlot(enemy)->items[0] = 0;
         TrapEntry* tile = AddTrap(unit->x, unit->y, kTrapTimedObject, 0);
         tile->data[1] = 0;  // no delay
         tile->data[2] = 1;  // every phase of its side
         tile->data[3] = 0;
         tile->data[4] = kReplacementLevel;
         return KeyScript{}.Idle(1);
       }},
      {"open the map menu on an empty tile", MapBattleE2eWait::kIdle, 10, 9, TapA},
      {"End", MapBattleE2eWait::kMenu, -1, -1, LastEntry},
  };
}

TEST_F(MapBattleE2eTest, ATimedTileHitsItsHurtTransformedUnitAtThePhaseStart) {
  PlayAndCompare(TimedTileSteps(10), 2, "map_battle_e2e_trap.log");
}

// Left at full HP by the hit, the unit is replaced by another on its tile.
TEST_F(MapBattleE2eTest, ATimedTileHitsItsUnhurtTransformedUnitAtThePhaseStart) {
  PlayAndCompare(TimedTileSteps(18), 2, "map_battle_e2e_trap_unhurt.log");
}

}  // namespace
