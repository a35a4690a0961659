// The battle-scene end-to-end chapter, shared by its test and its
// benchmark. A battle chosen by keys on the 15 x 10 map-play chapter,
// played as a battle scene from two synthetic animations and back to the map:
//   - unit 1 walks up to an enemy and attacks it through the action menu;
//     the chapter's opening event has queued the strikes the battle replays
//     (a hit, the enemy's miss, a critical that kills);
//   - the class's animation list gives the sword and the lance an animation
//     each; their attack, critical, dodge and standby sections run the
//     strike, hit, critical, next-round, wait and mode-change commands and
//     sound commands of their own;
//   - the same battle with the scene turned off plays on the map: both
//     leave the same hit points, experience and map behind.
// Every frame in which it changed, the log holds the main-loop routine, the
// running state of "ekrBattle", both shown HPs and both HP indexes, each
// side's animation mode and round, the scene's activity and the logic lock; the sounds started and the pans
// set come between; the test compares it with the pinned log in golden/.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "battleanim/anim_instance.h"
#include "battleanim/anim_script.h"
#include "battleanim/battle_anim.h"
#include "battleanim/battle_anim_data.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/battle_scene.h"
#include "engine/core/interrupts.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/shadows.h"
#include "engine/ui/menu.h"
#include "events/event_interpreter.h"
#include "flow/chapter_start.h"
#include "mapplay/player_phase.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/battle_strikes.h"
#include "rules/battle_unit.h"
#include "rules/items.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/unit_table.h"
#include "tests/harness/anim_set_writer.h"
#include "tests/harness/event_script.h"
#include "tests/harness/golden.h"
#include "tests/harness/map/ascii_chapter.h"
#include "tests/harness/map_play_keys.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/ui/interface_test_support.h"
#include "tests/mapplay/map_play_chapter.h"

namespace {

constexpr int kSceneE2eChapter = 5;
constexpr int kSceneE2ePlayerSong = 30;
constexpr int kSceneE2eEnemySong = 31;
constexpr int kSceneE2eOtherSong = 32;
constexpr int kSceneE2ePlayerSide = 0;
constexpr int kSceneE2eEnemySide = 2;
constexpr int kSceneE2eFrameLimit = 3000;  // for any one wait; a stuck battle fails instead of hanging

// The map's sounds, the battle songs and the animations' sounds.
constexpr int kSceneE2eSounds[] = {25,  26,  33,  34,  90,  91,  92,  101, 103, 104, 105, 106, 107,
                                   108, 115, 116, 117, 118, 160, 171, 175, 176, 183, 200, 201, 209,
                                   210, 211, 212, 213, 216, 717, 718, 725, 726, 727, 969, 970};

constexpr int kSceneE2eSword = kBattleChapterSword;
constexpr int kSceneE2eLance = kBattleChapterLance;
constexpr int kSceneE2eAttack = 0x4F;
constexpr int kSceneE2eExpBefore = 50;  // the kill brings 30: no level
constexpr int kSceneE2eDamage = 9;      // the enemy's 18 HP go in two strikes

// The two animations' catalogue rows, and where the catalogue and the
// palette sets are found.
constexpr int kSwordAnim = 20;
constexpr int kLanceAnim = 21;
constexpr uint32_t kSceneE2eCatalogueAt = 0x08600000;
constexpr uint32_t kSceneE2ePaletteSetsAt = 0x08680000;

// Sound commands of the animations: a fixed swing sound each (209, 201) and
// a hit sound each, played on the side struck (210, 211).
struct SceneE2eSounds {
  int swing;
  int hit;
};
constexpr SceneE2eSounds kSwordSounds = {25, 31};
constexpr SceneE2eSounds kLanceSounds = {34, 32};

// One animation: the attack strikes (4), hits (26) and sounds, waits for
// the HP bars (1), gives the round on (6) and changes mode (13) before the
// other side's blow can land; the critical the same with the critical hit
// (8); the missing attack strikes without a hit; the dodge waits for the
// blow and changes mode; the standby stands.
AnimSetWriter SceneE2eAnimation(RomBuilder& rom, uint8_t seed, const SceneE2eSounds& sounds) {
  const uint32_t attackSheet = PlaceAnimSheet(rom, seed);
  const uint32_t standbySheet = PlaceAnimSheet(rom, static_cast<uint8_t>(seed + 0x40));
  AnimSetWriter set;
  AnimScriptWriter& s = set.Script();
  auto closing = [&] {
    s.Command(1)
        .FrameWithSheet(2, 1, attackSheet, 0)
        .Command(6)
        .FrameWithSheet(1, 0, attackSheet, 0)
        .Command(13)
        .End();
  };
  const AnimScriptWriter::Label attack = s.Here();
  s.FrameWithSheet(3, 1, attackSheet, 0)
      .Command(sounds.swing)
      .FrameWithSheet(2, 2, attackSheet, 0)
      .Command(4)
      .FrameWithSheet(2, 3, attackSheet, 0)
      .Command(26)
      .Command(sounds.hit)
      .FrameWithSheet(4, 4, attackSheet, 0);
  closing();
  const AnimScriptWriter::Label critical = s.Here();
  s.FrameWithSheet(6, 1, attackSheet, 0)
      .Command(sounds.swing)
      .FrameWithSheet(2, 5, attackSheet, 0)
      .Command(4)
      .Command(8)
      .Command(sounds.hit)
      .FrameWithSheet(4, 4, attackSheet, 0);
  closing();
  const AnimScriptWriter::Label missing = s.Here();
  s.FrameWithSheet(3, 1, attackSheet, 0).Command(4).FrameWithSheet(2, 2, attackSheet, 0);
  closing();
  const AnimScriptWriter::Label dodge = s.Here();
  s.FrameWithSheet(2, 6, standbySheet, 0).Command(1).Command(13).End();
  const AnimScriptWriter::Label standby = s.Here();
  s.FrameWithSheet(1, 0, standbySheet, 0).FrameWithSheet(1, 0, standbySheet, 0).End();
  const AnimScriptWriter::Label second = s.Here();
  s.FrameWithSheet(1, 0, 0, 0).End();
  const AnimScriptWriter::Label sections[animset::kSections] = {
      attack, second, critical, second, attack, critical, dodge, dodge, standby, standby, standby, missing};
  for (int k = 0; k < animset::kSections; ++k) set.Section(k, sections[k]);
  for (int side = 0; side < 2; ++side) {
    set.SpriteList(side, 0, AnimSpriteListWriter().Square(2, 0, -16, -32));
    set.SpriteList(side, kAnimEmptySpriteOffset, AnimSpriteListWriter());
  }
  set.Palettes(AnimPaletteBanks(static_cast<uint16_t>(seed << 4)));
  return set;
}

// Where the battle left the chapter.
struct SceneE2eOutcome {
  int actorHp;
  int actorExp;
  int actorLevel;
  int enemyHp;
  uint32_t mapHash;  // the four background maps
  uint16_t displayControl;
  uint32_t actorState;  // its map sprite's hidden and acted bits among them
  bool operator==(const SceneE2eOutcome&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const SceneE2eOutcome& o) {
  return out << "hp " << o.actorHp << " exp " << o.actorExp << " level " << o.actorLevel << " enemy hp "
             << o.enemyHp << " maps " << std::hex << o.mapHash << " display " << o.displayControl << std::dec
             << " state " << std::hex << o.actorState << std::dec;
}

// The strike list the battle replayed: a hit, the enemy's miss, the
// killing critical.
inline void ExpectSceneE2eStrikes() {
  constexpr uint32_t kDamage = static_cast<uint32_t>(kSceneE2eDamage) << kStrikeDamageShift;
  const std::vector<uint32_t> expected = {
      kStrikeOpening | kDamage,
      kStrikeByTarget | kStrikeMiss,
      kStrikeCritical | kDamage | kStrikeBattleEnds | kStrikeTargetDied,
      kStrikeListEnd,
  };
  EXPECT_EQ(std::vector<uint32_t>(gStrikeList.entries, gStrikeList.entries + expected.size()), expected);
}

enum class SceneE2eWait { kIdle, kDestination, kMenu, kSelection };

struct SceneE2eStep {
  const char* note;
  SceneE2eWait wait;
  int x, y;
  std::function<KeyScript()> keys;
};

const char* SceneE2eRoutineName() {
  if (mainLoopRoutine == MainLoopFrame) return "MainLoopFrame";
  if (mainLoopRoutine == EkrBattleMainCallbackIntro) return "EkrBattleMainCallbackIntro";
  if (mainLoopRoutine == EkrBattleMainCallback) return "EkrBattleMainCallback";
  return mainLoopRoutine ? "other" : "none";
}

class BattleSceneE2eChapter : public MapPlayChapterTest {
 protected:
  void SetUp() override {
    MapPlayChapterTest::SetUp();
    ClassSheet sheet = Class(kFootClass);
    sheet.maxHp = 60;
    sheet.expFactor = 3;
    sheet.battleAnims = PlaceAnimList(
        rom_.Builder(), {{kAnimListTypeKey + 0, kSwordAnim + 1}, {kAnimListTypeKey + 1, kLanceAnim + 1}});
    rom_.AddClassMoveCosts(sheet, FootCosts(), FootCosts(), FootCosts());
    rom_.PutClass(kFootClass, sheet);
    for (int character = 1; character <= 4; ++character) {
      CharacterSheet person = Character(character, kFootClass);
      person.baseHp = 18;
      person.baseSkill = 5;
      rom_.PutCharacter(character, person);
    }
    ItemSheet sword = Item(kSceneE2eSword, kItemWeapon, 0, 30, 10);
    sword.range = 0x11;
    sword.might = 3;
    sword.hit = 80;
    rom_.PutItem(kSceneE2eSword, sword);
    ItemSheet lance = Item(kSceneE2eLance, kItemWeapon, 1, 30, 10);
    lance.range = 0x11;
    lance.might = 2;
    lance.hit = 70;
    rom_.PutItem(kSceneE2eLance, lance);
    PutHelpBoxGraphics(rom_.Builder());
    BuildChapter();
    BuildAnimations();
    range_square_rom::PutSquares(rom_.Builder());
    rom_.Install();
    BuildBattleAnimEntries(ConsoleAddress<const uint8_t>(kSceneE2eCatalogueAt));
    BuildBattleAnimPaletteTable(ConsoleAddress<const uint8_t>(kSceneE2ePaletteSetsAt));
    ASSERT_TRUE(AreBattleAnimTablesFound());
    BootMapPlayGame();
    // The scene's frames end on the console frame, which raises the
    // vertical blank; the map's frames are run by the harness.
    ResetInterruptHandlers();
    Reg16(kRegDisplayStatus) = kStatusVBlankEnable;
    Reg16(kRegInterruptMasterEnable) = 1;
    InstallVBlankHandler(VBlankInterruptHandler);
    Reg16(kRegKeyInput) = 0x3FF;  // no key held
    InstallMainLoopRoutine(MainLoopFrame);
    for (int id : kSceneE2eSounds) recorder_.WatchSongs({id});
    recorder_.WatchSongs({kSceneE2ePlayerSong, kSceneE2eEnemySong, kSceneE2eOtherSong});
    recorder_.WatchPans();
  }

  void TearDown() override {
    BuildBattleAnimEntries(nullptr);
    BuildBattleAnimPaletteTable(nullptr);
    MapPlayChapterTest::TearDown();
  }

  // The chapter's map and units; its opening event queues a hit, the
  // enemy's miss and a killing critical for the next battle.
  void BuildChapter() {
    std::vector<uint8_t> list;
    for (const BattleChapterPlacement& p : kBattleChapterUnits) {
      AppendUnitDefinition(list, p.character, kFootClass, p.side, p.x, p.y, p.items);
    }
    EventScript opening = LoadUnitsAndWait(PlaceUnitList(list));
    const uint32_t strikes[] = {
        QueuedBattleStrike(0, kSceneE2eDamage, 0), QueuedBattleStrike(1, 0, kQueuedStrikeMiss),
        QueuedBattleStrike(0, kSceneE2eDamage, kQueuedStrikeCritical), kQueuedStrikeEnd};
    for (uint32_t strike : strikes) opening.SetSlot(1, strike).Push(1);
    opening.Op(0x3F, 2, {0, 0, 0}).End();
    AddMapPlayChapter(kSceneE2eChapter, kBattleChapterMap, opening.Place(rom_.Builder()),
                      {kSceneE2ePlayerSong, kSceneE2eEnemySong, kSceneE2eOtherSong});
    AddSilentSongs(rom_.Builder(), std::vector<int>(std::begin(kSceneE2eSounds), std::end(kSceneE2eSounds)));
    rom_.SetText(0x65D, "Attack");
    rom_.SetText(0x677, "Wait");
    rom_.SetText(0x682, "End");
  }

  // The catalogue with the two animations, the palette sets, and the
  // chapter's terrain platforms: none on any terrain.
  void BuildAnimations() {
    RomBuilder& rom = rom_.Builder();
    AnimSetWriter filler;
    filler.Script().FrameWithSheet(1, 0, 0, 0).End();
    filler.Palettes(AnimPaletteBanks(0x6000));
    std::vector<AnimCatalogueRow> rows = StandardAnimCatalogue(rom, filler.Place(rom, 0));
    const uint32_t unpackedAt[2] = {
        static_cast<uint32_t>(reinterpret_cast<uintptr_t>(BattleScriptBuffer(0))),
        static_cast<uint32_t>(reinterpret_cast<uintptr_t>(BattleScriptBuffer(1)))};
    // The script is unpacked into the buffer of the side that shows it:
    // the lance's enemy stands left, the sword's actor right.
    rows[kSwordAnim].at = SceneE2eAnimation(rom, 0x10, kSwordSounds).Place(rom, unpackedAt[1]);
    rows[kLanceAnim].at = SceneE2eAnimation(rom, 0x20, kLanceSounds).Place(rom, unpackedAt[0]);
    PutAnimCatalogue(rom, kSceneE2eCatalogueAt, rows, 12, 32);
    PutAnimPaletteTable(rom, kSceneE2ePaletteSetsAt,
                        StandardAnimPaletteTable(PlaceAnimPalettes(rom, AnimPaletteBanks(0x7000))), 16);
    rom.PutBytes(kDefaultTerrainPlatforms, std::vector<uint8_t>(kTerrainTableStride, 0xFF));
  }

  std::string StateText() const {
    std::ostringstream text;
    const BattleAnimSetup& setup = gBattleAnimSetup;
    text << SceneE2eRoutineName() << " | ekrBattle \"" << EkrBattleStateName() << "\" | active "
         << IsBattleAnimActive() << " lock " << int{LogicPauseDepth()};
    if (IsBattleAnimActive()) {
      text << " | shown hp " << setup.gauge.currentHp[0] << "/" << setup.gauge.currentHp[1] << " hpIndex "
           << setup.hpIndex[0] << "/" << setup.hpIndex[1];
      // Each side's animation: mode and round.
      for (int slot : {0, 2}) {
        if (const AnimInstance* anim = gBattleAnimSlots[slot])
          text << (slot ? " right" : " | left") << " mode " << int{anim->mode} << " round " << anim->round;
      }
    }
    return text.str();
  }

  // After `frames` frames of play every further frame is skipped and
  // the play returns (a benchmark stops there); < 0: never.
  void StopAfter(int frames) { stopAfter_ = frames; }
  bool Stopped() const { return stopAfter_ >= 0 && framesRun_ >= stopAfter_; }
  int FramesRun() const { return framesRun_; }

  void Frame(uint16_t keys = 0) {
    if (Stopped()) return;
    ++framesRun_;
    if (mainLoopRoutine == MainLoopFrame) {
      RunMapPlayFrame(keys);
    } else {
      RunMainLoopRoutine();
    }
    recorder_.Poll();
    const std::string state = StateText();
    if (state != lastState_) recorder_.State(state);
    lastState_ = state;
  }

  void WaitUntil(const std::function<bool()>& done, const char* what) {
    for (int frame = 0; !done() && !Stopped(); ++frame) {
      ASSERT_LT(frame, kSceneE2eFrameLimit) << "still waiting: " << what << "\n" << recorder_.Text(true);
      Frame();
    }
  }

  bool Waited(SceneE2eWait wait) const {
    switch (wait) {
      case SceneE2eWait::kIdle:
        return mainLoopRoutine == MainLoopFrame && recorder_.PhaseRoutineName() == "idle" && logicLock == 0 &&
               MapCursorSettled() && !IsEventRunning();
      case SceneE2eWait::kDestination:
        return recorder_.PhaseRoutineName() == "destination" && MapCursorSettled();
      case SceneE2eWait::kMenu: return FindMenu() != nullptr;
      case SceneE2eWait::kSelection: return SelectionRunning();
    }
    return false;
  }

  // Starts the chapter, attacks the enemy with unit 1 through the menus and
  // waits for the free cursor after the battle.
  SceneE2eOutcome PlayTheAttack() {
    static const ProcCommand kController[] = {ProcCmdName("CONTROLLER"), ProcCmdHalt(), ProcCmdEnd()};
    Proc* controller = ProcSpawn(kController, 1);
    gPlayState.chapter = kSceneE2eChapter;
    recorder_.Start();
    lastState_ = StateText();
    StartChapter(controller);
    const std::vector<SceneE2eStep> steps = {
        {"unit 1 stands 50 short of a level", SceneE2eWait::kIdle, -1, -1,
         [] {
           UnitBySlot(1)->exp = kSceneE2eExpBefore;
           return KeyScript{}.Idle(1);
         }},
        {"select unit 1", SceneE2eWait::kIdle, 2, 3, TapA},
        {"move it beside the enemy", SceneE2eWait::kDestination, 5, 4, TapA},
        {"Attack", SceneE2eWait::kMenu, -1, -1, [] { return Pick(kSceneE2eAttack); }},
        {"the sword", SceneE2eWait::kMenu, -1, -1, TapA},
        {"attack the enemy", SceneE2eWait::kSelection, -1, -1, TapA},
    };
    for (const SceneE2eStep& step : steps) {
      WaitUntil([&] { return Waited(step.wait); }, step.note);
      if (HasFatalFailure()) return {};
      recorder_.Note(step.note);
      KeyScript keys;
      if (step.x >= 0) keys = CursorPath(gMapScreenState.cursorX, gMapScreenState.cursorY, step.x, step.y);
      keys.Then(step.keys());
      for (const KeyRow& row : keys.Rows())
        for (int n = 0; n < row.frames; ++n) Frame(row.keys);
    }
    WaitUntil([&] { return Waited(SceneE2eWait::kIdle); }, "the free cursor after the battle");
    if (HasFatalFailure() || Stopped()) return {};
    uint32_t hash = 2166136261u;
    for (int bg = 0; bg < 4; ++bg) {
      const uint16_t* map = BgMapBuffer(bg);
      for (int i = 0; i < 32 * 32; ++i) hash = (hash ^ map[i]) * 16777619u;
    }
    const MapUnit* actor = UnitBySlot(1);
    return {actor->hp,    actor->exp,
            actor->level, UnitBySlot(0x81)->hp,
            hash,         gDisplayRegisterShadow.displayControl,
            actor->state};
  }

  MapPlayRecorder recorder_;
  std::string lastState_;
  int framesRun_ = 0;
  int stopAfter_ = -1;
};

}  // namespace
