// A linked battle end to end on three consoles, headless, each console a
// whole game of its own on the link rig (tests/harness/link_consoles.h):
//   each console: the lobby's linked-battle entry, its team (one unit) from
//   team slot 0 ("RED", "BLUE", "GREEN"), the wait screen; the master's
//   saved rules are "show units" and "own items", the others' "by
//   survival"; the master starts once everyone has joined;
//   then the parameters, the roulette, the rules display, the team exchange
//   and the battle, every console's turn played by keys on that console and
//   replayed from the actions it sends on the others, every fight shown as
//   a battle scene in link mode (the class has an animation for the
//   weapons):
//   - nine fights with a weapon that does no harm; in the second the player
//     takes the target back from the weapon menu and then the unit, and
//     picks both again;
//   - the tenth turn offers the draw after the stalemate; it is refused and
//     the same team gives up;
//   - then a weapon that kills in one blow ends the battle;
//   the standings and, where the own result enters the rankings, the result
//   screen, each closed with A, and every console is back in the lobby.
// Each console logs every turn, every action it sends or replays with the
// units' tiles at that moment, and the HP and points after every fight; the
// logs must be the same on every console, and so must the placings, the
// points, the master's rules, the team names and leaders' portraits, and the
// result each console entered into its own rankings.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "battleanim/battle_anim.h"
#include "battleanim/battle_anim_data.h"
#include "battleanim/battle_anim_setup.h"
#include "data/arena_battle_tables.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_clock.h"
#include "events/text/dialogue_text.h"
#include "link/arena_battle.h"
#include "link/arena_battle_steps.h"
#include "link/arena_effects.h"
#include "link/arena_linked.h"
#include "link/arena_modes.h"
#include "link/arena_practice.h"
#include "link/arena_results.h"
#include "link/link_arena.h"
#include "link/link_arena_state.h"
#include "link/link_lobby.h"
#include "link/team_list.h"
#include "rules/save/link_arena_save.h"
#include "rules/save/save_memory.h"
#include "rules/unit_table.h"
#include "tests/harness/anim_set_writer.h"
#include "tests/harness/battle/striking_animation.h"
#include "tests/harness/event_script.h"
#include "tests/harness/golden.h"
#include "tests/harness/held_game_ctrl.h"
#include "tests/harness/link_arena_waits.h"
#include "tests/harness/link_consoles.h"
#include "tests/harness/map_play_keys.h"
#include "tests/harness/picture_text.h"
#include "tests/harness/prep_screens_fixture.h"
#include "tests/harness/save_image_builder.h"

namespace {

constexpr int kLinkedE2eConsoles = 3;
constexpr int kLinkedE2eFrameLimit = 20000;
constexpr int kLinkedE2eWaitLimit = 600;
constexpr int kLinkedE2eFeather = 1;  // does no harm
constexpr int kLinkedE2eAxe = 2;      // kills in one blow
constexpr int kLinkedE2eClass = 2;
constexpr int kLinkedE2eFirstCharacter = 51;
constexpr int kLinkedE2eFirstPortrait = 20;
constexpr int kLinkedE2eQuestionText = 1900;
constexpr uint8_t kLinkedE2eMasterRules = kArenaRuleShowUnits | kArenaRuleOwnItems;
constexpr uint8_t kLinkedE2eOtherRules = kArenaRuleBySurvival;
constexpr int kLinkedE2eUnpickTurn = 2;
constexpr int kLinkedE2eGiveUpTurn = 10;  // after nine unhurt fights with three teams
constexpr int kLinkedE2eTapFrames = 12;
// The weapons' animation, and where the catalogue and palette sets are.
constexpr int kLinkedE2eAnim = 20;
constexpr uint32_t kLinkedE2eCatalogueAt = 0x08600000;
constexpr uint32_t kLinkedE2ePaletteSetsAt = 0x08680000;
const char* const kLinkedE2eNames[kLinkedE2eConsoles] = {"RED", "BLUE", "GREEN"};

class ArenaLinkedE2eTest : public PrepScreensTest {
 protected:
  void SetUp() override {
    for (int i = 0; i < kLinkedE2eConsoles; ++i) {
      CharacterSheet person = Character(kLinkedE2eFirstCharacter + i, kLinkedE2eClass);
      person.portraitId = static_cast<uint16_t>(kLinkedE2eFirstPortrait + i);
      rom_.PutCharacter(kLinkedE2eFirstCharacter + i, person);
    }
    PrepScreensTest::SetUp();
    ItemSheet feather = Item(kLinkedE2eFeather, kItemWeapon, 0, 40, 10);
    feather.hit = 100;
    feather.range = 0x11;
    rom_.PutItem(kLinkedE2eFeather, feather);
    ItemSheet axe = Item(kLinkedE2eAxe, kItemWeapon, 0, 40, 10);
    axe.might = 40;
    axe.hit = 100;
    axe.range = 0x11;
    rom_.PutItem(kLinkedE2eAxe, axe);
    PrepLinkArenaBattle(kLinkedE2eClass,
                        PlaceAnimList(rom_.Builder(), {{kAnimListTypeKey + 0, kLinkedE2eAnim + 1}}));
    std::vector<AnimCatalogueRow> rows = SceneAnimCatalogue(rom_.Builder());
    const uint32_t unpackedAt = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(BattleScriptBuffer(0)));
    rows[kLinkedE2eAnim].at =
        StrikingAnimation(rom_.Builder(), 0x10, {25, 31}).Place(rom_.Builder(), unpackedAt);
    PutSceneAnimTables(rom_.Builder(), rows, kLinkedE2eCatalogueAt, kLinkedE2ePaletteSetsAt);
    AddSilentSongs(rom_.Builder(), {25, 31, 56, 57, 96, 214});
    // Both questions: a yes/no choice, the first option preselected.
    rom_.SetText(kLinkedE2eQuestionText, "Sure?\x18");
    for (uint32_t event : {kArenaGiveUpEvent, kArenaDrawEvent}) {
      EventScript().Op(0x1B, 0, {kLinkedE2eQuestionText}).Op(0x1D, 0).End().PlaceAt(rom_.Builder(), event);
    }
    // The screens' title pictures: the lobby loads its own again after the
    // battle, over the tiles the phase banner took.
    PutLinkArenaTitleStrip(rom_.Builder());
    ReadScreens();
    PrepChapter(5);
    FindSceneAnimTables(kLinkedE2eCatalogueAt, kLinkedE2ePaletteSetsAt);
    ASSERT_TRUE(AreBattleAnimTablesFound());
    PrepareSceneFrames();
  }

  void TearDown() override {
    BuildBattleAnimEntries(nullptr);
    BuildBattleAnimPaletteTable(nullptr);
    PrepScreensTest::TearDown();
  }

  // Console i's save memory: its team in slot 0, one unit with the feather
  // and the axe; its rules; rankings that any score beats.
  static void SaveImage(int i) {
    SaveImageBuilder image;
    InitLinkArenaSave();
    uint8_t settings[2] = {};
    ReadLinkArenaSettings(settings);
    settings[0] = static_cast<uint8_t>((settings[0] & ~kArenaRuleBits) |
                                       (i == 0 ? kLinkedE2eMasterRules : kLinkedE2eOtherRules));
    WriteLinkArenaSettings(settings);
    MapUnit units[kLinkArenaTeamUnits] = {};
    MapUnit& u = units[0];
    u.character = CharacterSheetOf(kLinkedE2eFirstCharacter + i);
    u.unitClass = ClassSheetOf(kLinkedE2eClass);
    u.level = 1;
    u.maxHp = static_cast<int8_t>(20 + i);
    u.skill = 10;
    u.weaponExp[0] = 200;
    u.items[0] = kLinkedE2eFeather | 30 << 8;
    u.items[1] = kLinkedE2eAxe | 30 << 8;
    char name[kLinkArenaNameBytes] = {};
    std::snprintf(name, sizeof name, "%s", kLinkedE2eNames[i]);
    WriteLinkArenaTeam(0, units, name);
    ArenaRankingRow rows[kLinkArenaRankingRows] = {};
    for (ArenaRankingRow& row : rows) std::snprintf(row.name, sizeof row.name, "-");
    WriteLinkArenaRanking(rows);
    WipeAllUnitRecords();
  }

  static bool LobbyWaits() { return ArenaLobbyWaits(); }
  static bool ListAt(int label) {
    Proc* list = ProcFindByScript(kTeamListScript);
    return ArenaProcRests(list, label) && ProcUserArea<TeamListState>(list)->scrollAnimation == 0;
  }
  static Proc* Linked() { return ProcFindByScript(kLinkedModeScript); }
  static bool AtWaitLoop() {
    Proc* linked = Linked();
    return linked && linked->holdCount == 0 && linked->routine == LinkWaitLoop;
  }

  // The live console alone, until `ready` or the limit.
  void Run(const std::function<bool()>& ready, const std::string& what) {
    for (int frame = 0; !ready(); ++frame) {
      ASSERT_LT(frame, kLinkedE2eWaitLimit) << what;
      Frame(0);
    }
  }
  void Tap(uint16_t key) {
    Frame(key);
    for (int i = 0; i < 8; ++i) Frame(0);
  }
  // A frame of the live console, then what its screen reads anew.
  void Frame(uint16_t keys) {
    // A battle scene runs its own frames.
    if (mainLoopRoutine && mainLoopRoutine != MainLoopFrame) {
      RunMainLoopRoutine();
    } else {
      RunMapPlayFrame(keys);
    }
    ReadScreen();
  }
  // What console 0's picture reads outside the battle map, whose own texts
  // the battle's tests read; console 0's state is the live one here. A look
  // is most of a frame's cost: none while the battle runs, and none in a
  // run that pins no picture.
  void ReadScreen() {
    if (live_ != 0 || !readScreen_ || IsArenaBattleRunning()) return;
    for (const std::string& row : screen_.Poll()) screenLog_ += row + "\n";
  }

  // Console i from its start to the wait screen, on its own.
  void ToWaitScreen(int i) {
    live_ = i;
    SaveImage(i);
    EnterLinkArenaForTest();
    ASSERT_NO_FATAL_FAILURE(Run(LobbyWaits, "the lobby"));
    for (int step = 0; step < 2; ++step) {
      Tap(kKeyDown);
      ASSERT_NO_FATAL_FAILURE(Run(LobbyWaits, "the lobby's next entry"));
    }
    Tap(kKeyA);
    ASSERT_NO_FATAL_FAILURE(Run([] { return ListAt(kTeamListAtActions); }, "the team list"));
    Tap(kKeyA);
    ASSERT_NO_FATAL_FAILURE(Run([] { return ListAt(kTeamListAtTeams); }, "the teams"));
    Tap(kKeyA);
    ASSERT_NO_FATAL_FAILURE(Run(AtWaitLoop, "the wait screen"));
  }

  // What console i's player presses this frame (console i is in).
  uint16_t Keys(int i) {
    Player& p = players_[i];
    Proc* own = ProcFindByScript(kArenaOwnPhaseScript);
    if (own && !p.inOwnPhase) {
      p = Player{};
      p.turn = ++turns_;
      p.inOwnPhase = true;
      Play(i, "own turn " + std::to_string(p.turn));
    }
    if (!own) p.inOwnPhase = false;
    if (++p.tick % kLinkedE2eTapFrames != 0) return 0;
    if (own) return OwnPhaseKeys(i, own);
    if (i == 0 && AtWaitLoop() &&
        ProcUserArea<LinkedBattleState>(Linked())->shownMessage == kLinkedMsgMasterStart)
      return kKeyStart;
    if (IsArenaStandingsTakingInput() || ProcFindByScript(kBattleResultScript)) return kKeyA;
    return 0;
  }

  uint16_t OwnPhaseKeys(int i, Proc* own) {
    Player& p = players_[i];
    const int label = ProcScriptLabel(own);
    if (Proc* choice = ProcFindByScript(kDialogueChoiceScript)) {
      if (choice->routine == ProcSleepRoutine) return 0;
      if (label == 3) {
        // The draw: the second answer, unless this run takes it.
        if (acceptDraw_) {
          Play(i, "draw offered; taken");
          return kKeyA;
        }
        if (!p.refusing) {
          p.refusing = true;
          Play(i, "draw offered; refused");
          return kKeyRight;
        }
        return kKeyA;
      }
      return kKeyA;
    }
    if (own->holdCount == 0 && label == 1 && p.turn == kLinkedE2eGiveUpTurn) {
      if (p.gaveUp) return 0;
      p.gaveUp = true;
      Play(i, "gives up");
      return kKeyStart;
    }
    if (own->holdCount == 0 && label == 5 && p.turn == kLinkedE2eUnpickTurn && p.unpick == 1) {
      p.unpick = 2;
      return kKeyB;
    }
    if (label == 7 && gLinkArena.weaponChoice == kArenaWeaponOpen) {
      if (p.turn == kLinkedE2eUnpickTurn && p.unpick == 0) {
        p.unpick = 1;
        return kKeyB;
      }
      if (p.turn > kLinkedE2eGiveUpTurn && !p.down) {
        p.down = true;
        return kKeyDown;
      }
    }
    return kKeyA;
  }

  void Note(int i, const std::string& text) { logs_[i] += text + "\n"; }
  static int Count(const std::string& text, const std::string& what) {
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
  }
  void Play(int i, const std::string& text) { plays_ += "console " + std::to_string(i) + ": " + text + "\n"; }

  // Each unit of the roster, by id: at home, one step forward from it
  // (each console sees the sides turned its own way), or at a map tile.
  static std::string Tiles() {
    std::ostringstream line;
    for (int team = 0; team < kLinkedE2eConsoles; ++team) {
      const MapUnit* unit = UnitBySlot(team * kArenaUnitIdsPerTeam + 1);
      const int entry = ArenaEntryOfUnit(unit->id);
      if (entry < 0) continue;
      const ArenaTile& home = kArenaHomeTiles[entry];
      const ArenaSideStep& step = kArenaSideSteps[entry / kArenaUnitsPerTeam];
      line << " " << int{unit->id} << "@";
      if (unit->x == home.x && unit->y == home.y) {
        line << "home";
      } else if (unit->x == home.x + step.dx && unit->y == home.y + step.dy) {
        line << "forward";
      } else {
        line << int{unit->x} << "," << int{unit->y};
      }
      if (unit->state & kUnitHidden) line << " hidden";
    }
    return line.str();
  }
  static std::string Points() {
    std::ostringstream line;
    for (int team = 0; team < kLinkedE2eConsoles; ++team) {
      const MapUnit* unit = UnitBySlot(team * kArenaUnitIdsPerTeam + 1);
      line << " " << team << ":" << int{unit->hp} << "hp/" << gLinkArena.teamScore[team] << "pt/"
           << int{gLinkArena.teamUnits[team]} << "u";
    }
    return line.str();
  }

  // After console i's frame: what changed in its battle.
  void Observe(int i) {
    Seen& s = seen_[i];
    s.standings = s.standings || ProcFindByScript(kArenaStandingsScript) != nullptr;
    s.result = s.result || ProcFindByScript(kBattleResultScript) != nullptr;
    const bool battle = IsArenaBattleRunning();
    if (s.battle && !battle) {
      std::ostringstream line;
      line << "battle over: battleEnd " << int{gLinkArena.battleEnd} << " placing";
      for (int k = 0; k < kLinkedE2eConsoles; ++k) line << " " << int{gLinkArena.placing[k]};
      line << ";" << Points();
      Note(i, line.str());
      s.outcome = gLinkArena;
    }
    s.battle = battle;
    if (!battle) return;
    if (std::memcmp(&gArenaAction, &s.action, sizeof s.action) != 0) {
      s.action = gArenaAction;
      std::ostringstream line;
      line << "action " << int{s.action.kind} << " " << int{s.action.a} << " " << int{s.action.b} << " "
           << int{s.action.c};
      if (s.action.kind <= kArenaActionUnpickTarget) line << ";" << Tiles();
      Note(i, line.str());
    }
    const bool fight = ProcFindByScript(kArenaFightScript) != nullptr;
    if (!s.fighting) s.scene = false;
    s.scene = s.scene || (IsBattleAnimActive() && GetBattleAnimLinkMode() == 1);
    if (s.fighting && !fight) {
      Note(i, std::string("after the fight, shown as ") +
                  (s.scene ? "a battle scene in link mode" : "a map battle") + ":" + Points());
    }
    s.fighting = fight;
    if (gLinkArena.currentTeam != s.team) {
      s.team = gLinkArena.currentTeam;
      Note(i, "turn: team " + std::to_string(s.team) + Points());
    }
  }

  // Every console to the wait screen, then all of them in step until each
  // is back in the lobby after its battle.
  void PlayToTheLobby(LinkConsoles& consoles) {
    for (int i = 0; i < kLinkedE2eConsoles; ++i) {
      consoles.Enter(i);
      ASSERT_NO_FATAL_FAILURE(ToWaitScreen(i)) << "console " << i;
      consoles.Leave();
    }
    bool done[kLinkedE2eConsoles] = {};
    for (int frame = 0; frame < kLinkedE2eFrameLimit; ++frame) {
      bool all = true;
      for (int i = 0; i < kLinkedE2eConsoles; ++i) {
        consoles.Enter(i);
        if (!done[i]) {
          live_ = i;
          Frame(Keys(i));
          Observe(i);
          done[i] = seen_[i].outcome.teamCount != 0 && !Linked() && LobbyWaits();
        }
        all = all && done[i];
        consoles.Leave();
      }
      if (all) return;
      consoles.Transfer();
    }
    FAIL() << "the battle did not end\n"
           << plays_ << "\n"
           << logs_[0] << "\n"
           << logs_[1] << "\n"
           << logs_[2];
  }

  struct Player {
    int tick = 0;
    int turn = 0;
    bool inOwnPhase = false;
    bool refusing = false;
    bool gaveUp = false;
    bool down = false;
    int unpick = 0;
  };
  struct Seen {
    ArenaAction action{};
    bool fighting = false;
    bool scene = false;
    uint8_t team = 0xEE;
    bool battle = false;
    bool standings = false;
    bool result = false;
    LinkArenaState outcome{};  // as the battle ended
  };
  Player players_[kLinkedE2eConsoles];
  Seen seen_[kLinkedE2eConsoles];
  std::string logs_[kLinkedE2eConsoles];
  std::string plays_;  // what the players did, console by console
  bool acceptDraw_ = false;
  bool readScreen_ = true;
  int turns_ = 0;
  int live_ = -1;            // the console whose frame runs
  PictureTextWatch screen_;  // what console 0's picture reads
  std::string screenLog_;
};

TEST_F(ArenaLinkedE2eTest, ThreeConsolesPlayALinkedBattleToTheSameEnd) {
  LinkConsoles consoles(kLinkedE2eConsoles);
  ASSERT_NO_FATAL_FAILURE(PlayToTheLobby(consoles));
  // The turns, actions and fights as every console saw them.
  const std::string& pinned = logs_[0];
  for (int i = 1; i < kLinkedE2eConsoles; ++i) EXPECT_EQ(logs_[i], pinned) << "console " << i;
  // Every fight, here as a battle scene in link mode on every console: nine
  // unhurt and the last.
  EXPECT_EQ(Count(pinned, "shown as a battle scene in link mode"), 10) << pinned;
  EXPECT_EQ(Count(pinned, "shown as a map battle"), 0) << pinned;
  // Console 2 moved first; in the tenth turn it refused the draw and gave
  // up; console 1, offered the draw in turn, refused and struck down team
  // 0's unit.
  EXPECT_NE(plays_.find("console 2: own turn 10\nconsole 2: draw offered; refused\nconsole 2: gives up\n"
                        "console 1: own turn 11\nconsole 1: draw offered; refused\n"),
            std::string::npos)
      << plays_;
  // Points are battle experience, which every team's fighters earn; the
  // winner's bonus of 30 goes to team 1's living unit; team 2 gave up, and
  // its points with it.
  constexpr uint8_t kPlacing[3] = {1, 0, 2};
  constexpr uint32_t kScores[3] = {9, 66, 0};
  // The result each console entered: placing by points, three teams, rule 2 off.
  const ArenaRankingRow kEntered[3] = {
      {PackArenaResult(1, 2, 0, 9), "RED", 0}, {PackArenaResult(0, 2, 0, 66), "BLUE", 0}, {}};
  for (int i = 0; i < kLinkedE2eConsoles; ++i) {
    SCOPED_TRACE("console " + std::to_string(i));
    const Seen& s = seen_[i];
    const LinkArenaState& a = s.outcome;
    EXPECT_EQ(a.battleEnd, kArenaBattleRunning);
    for (int team = 0; team < kLinkedE2eConsoles; ++team) {
      EXPECT_EQ(a.placing[team], kPlacing[team]) << "placing " << team;
      EXPECT_EQ(a.teamScore[team], kScores[team]) << "team " << team;
      EXPECT_STREQ(a.teamNames[team], kLinkedE2eNames[team]);
      EXPECT_EQ(a.leaderPortrait[team], kLinkedE2eFirstPortrait + team) << "team " << team;
    }
    EXPECT_EQ(a.rulesByte & kArenaRuleBits, kLinkedE2eMasterRules) << "the master's rules";
    EXPECT_TRUE(s.standings);
    EXPECT_EQ(s.result, kEntered[i].result != 0) << "the result screen for a new row";
    consoles.Enter(i);
    ArenaRankingRow rows[kLinkArenaRankingRows];
    ReadLinkArenaRanking(rows);
    consoles.Leave();
    EXPECT_EQ(rows[0].result, kEntered[i].result);
    EXPECT_STREQ(rows[0].name, kEntered[i].result ? kEntered[i].name : "-");
    EXPECT_EQ(rows[1].result, 0u);
  }
  // What console 0's player read from the lobby to the lobby, the battle
  // map left out.
  ExpectMatchesGolden("link", "arena_linked_e2e.txt", screenLog_);
}

}  // namespace

namespace {

// The same battle, its fights on the map (no animation tables), with the
// first offer of the draw taken: every console ends it as a draw, without
// the standings, and leaves its rankings alone.
TEST_F(ArenaLinkedE2eTest, ADrawTakenOnOneConsoleEndsTheBattleOnEvery) {
  acceptDraw_ = true;
  readScreen_ = false;
  BuildBattleAnimEntries(nullptr);  // the fights on the map this time
  LinkConsoles consoles(kLinkedE2eConsoles);
  ASSERT_NO_FATAL_FAILURE(PlayToTheLobby(consoles));
  for (int i = 1; i < kLinkedE2eConsoles; ++i) EXPECT_EQ(logs_[i], logs_[0]) << "console " << i;
  EXPECT_EQ(Count(logs_[0], "shown as a map battle"), 9) << logs_[0];
  EXPECT_NE(plays_.find("console 2: own turn 10\nconsole 2: draw offered; taken\n"), std::string::npos)
      << plays_;
  for (int i = 0; i < kLinkedE2eConsoles; ++i) {
    SCOPED_TRACE("console " + std::to_string(i));
    EXPECT_EQ(seen_[i].outcome.battleEnd, kArenaBattleDrawn);
    EXPECT_EQ(seen_[i].outcome.currentTeam, kArenaNoTeam);
    EXPECT_FALSE(seen_[i].standings);
    EXPECT_FALSE(seen_[i].result);
    consoles.Enter(i);
    ArenaRankingRow rows[kLinkArenaRankingRows];
    ReadLinkArenaRanking(rows);
    consoles.Leave();
    EXPECT_EQ(rows[0].result, 0u);
  }
}

}  // namespace
