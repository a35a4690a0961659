// The screen explorer over the road's screens: the program on the main
// road's ROM is walked to each start state below, and from there the
// explorer drives every key breadth first and along seeded random walks,
// checking each frame with the screen checker and each step for a picture
// that does not come back or differs from the same state reached fresh.
// CI runs the fixed depths and seeds of the table; every finding must be
// one of the known findings listed under it. tools/explore.sh runs the
// same start states for as long as it is given, with seeds of its own
// (KVD_EXPLORE_SECONDS, KVD_EXPLORE_SEED), and replays one finding's keys
// (KVD_EXPLORE_KEYS).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/item_menu_data.h"
#include "data/unit_action_menu_data.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/screen_effects.h"
#include "engine/ui/menu.h"
#include "events/event_flags.h"
#include "events/text/dialogue_text.h"
#include "flow/world_map_base_menu.h"
#include "flow/world_map_main.h"
#include "link/arena_battle.h"
#include "link/arena_battle_steps.h"
#include "link/arena_effects.h"
#include "link/arena_linked.h"
#include "link/arena_modes.h"
#include "link/link_lobby.h"
#include "link/team_list.h"
#include "link/team_name_entry.h"
#include "link/team_terminal.h"
#include "mapplay/battle_map_main.h"
#include "mapplay/camera_glide.h"
#include "mapplay/menus/map_menu.h"
#include "mapplay/path_arrow.h"
#include "mapplay/player_phase.h"
#include "port/core/io_registers.h"
#include "port/core/video_writes.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/save/link_arena_save.h"
#include "rules/save/save_memory.h"
#include "rules/unit_table.h"
#include "screens/arena.h"
#include "screens/bonus_items.h"
#include "screens/chapter_status.h"
#include "screens/class_change_menu.h"
#include "screens/convoy.h"
#include "screens/extras_menu.h"
#include "screens/guide.h"
#include "screens/new_game_mode.h"
#include "screens/options_screen.h"
#include "screens/party_item_list.h"
#include "screens/pick_units.h"
#include "screens/prep_item_use.h"
#include "screens/prep_items.h"
#include "screens/prep_main_menu.h"
#include "screens/prep_trade.h"
#include "screens/save_menu.h"
#include "screens/sound_room.h"
#include "screens/status_screen.h"
#include "screens/support_viewer.h"
#include "screens/unit_list.h"
#include "tests/harness/arena_records.h"
#include "tests/harness/full_road_data.h"
#include "tests/harness/known_screen_faults.h"
#include "tests/harness/link_consoles.h"
#include "tests/harness/main_road_rom.h"
#include "tests/harness/road_arena_rom.h"
#include "tests/harness/road_cleared_save.h"
#include "tests/harness/road_extras_rom.h"
#include "tests/harness/road_map_lists.h"
#include "tests/harness/road_preparations_rom.h"
#include "tests/harness/road_walk.h"
#include "tests/harness/save_image_builder.h"
#include "tests/harness/screen_explorer.h"
#include "tests/harness/status_screens_rom.h"

namespace {

class ScreenExploreTest;

// A start state: how the road reaches it, what the explorer keeps to, and
// the depth and seeds CI runs.
struct ExploreRow {
  const char* screen;
  void (ScreenExploreTest::*reach)();
  bool (*shows)();
  int depth;
  int pairDepth;
  std::vector<uint32_t> seeds;
  int walkSteps;
  // Keys the longer explorations found faults on, replayed every run.
  std::vector<std::vector<std::string>> paths = {};
  // The text language chosen at power-on: the screens whose words or their
  // places differ by language run in each.
  int language = 0;
};

// Findings on today's code, each traced to its fault; the test fails on any
// other. An entry whose fault is mended matches nothing: remove it with the
// mend.
struct KnownFinding {
  const char* screen;
  const char* check;
  const char* mentions;  // words the finding's line holds
  const char* fault;
};
constexpr const char* kLocationNameGlyph =
    "a glyph drawn at column 6 puts pixels past the line's columns 0..7";
constexpr const char* kLocationNameGlyphFault =
    "kept as written: the location window sets up its node-name and unit-name lines side by side, eight "
    "tiles each, and centres the node's name in 64 pixels; a name reaching the seventh tile (the road's "
    "\"Old Fort\") has its last glyph written three tiles wide, into the unit-name line's first tile. That "
    "tile shows only in a window with a unit, which draws its unit-name line afresh after the node's name";
const std::vector<KnownFinding> kKnownFindings = {
    {"world map", "checker", kLocationNameGlyph, kLocationNameGlyphFault},
    // The base's start states reach the world map's location window when B
    // leaves the base and the cursor moves to a node (L, A, B).
    {"base items", "checker", kLocationNameGlyph, kLocationNameGlyphFault},
    {"base armory", "checker", kLocationNameGlyph, kLocationNameGlyphFault},
    {"item use result", "checker", "sprite palette bank 11; colours 9-15 cycle",
     "kept as written: the gain arrows' colour cycle moves colours 9-15 of both arrow palettes, the rising "
     "arrow's (bank 10) and the falling arrow's (bank 11), for as long as the result shows; a booster only "
     "raises, so nothing in bank 11 shows while its colours move"},
};

// The fault a finding is known as: the explorer's own table, or, for the
// checker's findings, the faults the sweep and the screen tests know.
const char* KnownFindingOf(const ScreenExplorer::Finding& finding) {
  for (const KnownFinding& known : kKnownFindings) {
    if (finding.screen == known.screen && (!*known.check || finding.check == known.check) &&
        finding.what.find(known.mentions) != std::string::npos)
      return known.fault;
  }
  if (finding.checkerKind < 0) return nullptr;
  ScreenChecker::Finding asChecker{};
  asChecker.screen = finding.screen;
  asChecker.kind = static_cast<ScreenChecker::Kind>(finding.checkerKind);
  const KnownScreenFault* known = KnownScreenFaultOf(asChecker, finding.what);
  return known ? known->fault : nullptr;
}

// What an exploration runs beyond CI's depths and seeds.
struct ExploreRun {
  double seconds = 0;  // all told, the reach included; 0: CI's depths and seeds
  uint32_t firstSeed = 0;
  std::vector<std::vector<std::string>> replay;  // key paths played, nothing else
};

// The start state's name in the test's name: the screen's letters and digits.
std::string ExploreParamName(const char* screen) {
  std::string name;
  for (const char* c = screen; *c; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  return name;
}

// KVD_EXPLORE_KEYS's paths: the keys of a path apart by commas, as the
// report writes them, the paths apart by semicolons.
std::vector<std::vector<std::string>> ReplayPaths(const char* text) {
  std::vector<std::vector<std::string>> paths(1);
  std::string name;
  const auto endName = [&] {
    const size_t first = name.find_first_not_of(' ');
    if (first != std::string::npos)
      paths.back().push_back(name.substr(first, name.find_last_not_of(' ') + 1 - first));
    name.clear();
  };
  for (const char* c = text; *c; ++c) {
    if (*c == ',' || *c == ';') {
      endName();
      if (*c == ';') paths.emplace_back();
    } else {
      name += *c;
    }
  }
  endName();
  return paths;
}

// The command that replays one finding alone from its start state: the
// first picture's keys before a walked state's.
std::string ReplayCommand(const char* screen, const ScreenExplorer::Finding& finding, bool fullRoad) {
  std::string keys;
  if (!finding.freshKeys.empty()) keys = ScreenExplorer::KeysText(finding.freshKeys) + "; ";
  keys += finding.keys.empty() ? "" : ScreenExplorer::KeysText(finding.keys);
  return "KVD_EXPLORE_KEYS='" + keys + "' tools/explore.sh " + (fullRoad ? "--full " : "") + "replay " +
         ExploreParamName(screen);
}

// What screens the start states open keep outside their processes: the
// guide's and the options' cursors and views, the options' values in the
// play state's options word (every start state may reach those screens:
// the world map's menu opens both), the map's cursor and camera, the move
// arrow's path (a cursor out of the unit's reach leaves the path as it
// was, so one cursor cell shows the path of the way the cursor came) and
// the link arena's rules and the practice battle's teams (a practice
// entry given a team names it, one left as it was names nobody): two
// places of the cursor, two paths, two rules or two entries' teams are two
// states.
const std::vector<ExploreScreen::Held> kHeldOutsideProcesses = {
    {&gGuideScreen, sizeof gGuideScreen},
    {&gOptionsScreen, sizeof gOptionsScreen},
    {&gPlayState.gameOptions, sizeof gPlayState.gameOptions},
    {&gMapScreenState.cameraX, sizeof gMapScreenState.cameraX},
    {&gMapScreenState.cameraY, sizeof gMapScreenState.cameraY},
    {&gMapScreenState.cursorX, sizeof gMapScreenState.cursorX},
    {&gMapScreenState.cursorY, sizeof gMapScreenState.cursorY},
    {&gMoveArrowPath, sizeof gMoveArrowPath},
    {&gLinkArena.rulesByte, sizeof gLinkArena.rulesByte},
    {&gLinkArena.practiceTeamSlots, sizeof gLinkArena.practiceTeamSlots},
};

bool PreparationsRun() { return FindAtMenu() != nullptr; }
bool FileMenuRuns() { return FindTitleSaveMenu() != nullptr; }
bool StatusScreenRuns() { return ProcFindByScript(kStatusScreenScript) != nullptr; }
bool ArenaBattleRuns() { return ProcFindByScript(kArenaBattleScript) != nullptr; }
bool WorldMapRuns() { return FindWorldMapMainProc() != nullptr; }
bool SoundRoomRuns() { return ProcFindByScript(kSoundRoomScript) != nullptr; }
bool SupportViewerRuns() {
  return ProcFindByScript(kSupportListScript) != nullptr || ProcFindByScript(kSupportPairScript) != nullptr;
}
// The chapter's map in play: its menus, lists and selections come and go
// over the player phase, which runs throughout.
bool MapPlayRuns() { return ProcFindByScript(kPlayerPhaseScript) != nullptr; }
bool ArenaBetRuns() { return ProcFindByScript(kArenaBetScript) != nullptr; }
// The link arena's screens: the lobby and the modes it opens, the team
// terminal's list and name entry, and the standings a practice battle ends
// with.
bool LinkArenaRuns() {
  for (const ProcCommand* script :
       {kArenaLobbyScript, kTeamTerminalScript, kTeamListScript, kTeamNameEntryScript, kResultsScript,
        kRulesScreenScript, kArenaStandingsScript})
    if (ProcFindByScript(script)) return true;
  return false;
}
// The linked battle's mode, from its wait screen to the battle's end.
bool LinkedModeRuns() { return ProcFindByScript(kLinkedModeScript) != nullptr; }

bool ConvoyRuns() { return ProcFindByScript(kConvoyPrepScript) != nullptr; }
bool TradeRuns() { return ProcFindByScript(kPrepTradeScript) != nullptr; }
bool ItemUseRuns() { return ProcFindByScript(kPrepItemUseScript) != nullptr; }
bool PrepUnitListRuns() { return ProcFindByScript(kUnitListPrepScript) != nullptr; }
bool MapUnitListRuns() { return ProcFindByScript(kUnitListMapScript) != nullptr; }
bool MapChapterStatusRuns() { return ProcFindByScript(kChapterStatusScript) != nullptr; }
bool PrepChapterStatusRuns() { return ProcFindByScript(kChapterStatusPrepScript) != nullptr; }
bool GuideRuns() { return ProcFindByScript(kGuideMapScript) != nullptr; }
bool OptionsRun() { return ProcFindByScript(kOptionsMapScript) != nullptr; }
bool ClassChoiceRuns() { return ProcFindByScript(kClassChoiceScreenScript) != nullptr; }
bool BonusItemsRun() { return ProcFindByScript(kBonusClaimScript) != nullptr; }
bool SlotPickerRuns() { return ProcFindByScript(kSaveSlotPickerScript) != nullptr; }
bool ModeChoiceRuns() { return ProcFindByScript(kNewGameModeScript) != nullptr; }

class ScreenExploreTest : public RoadWalkTest, public ::testing::WithParamInterface<ExploreRow> {
 protected:
  // CI's run and a given run (tools/explore.sh) are tests of their own; the
  // one not asked for skips before the road is written, which costs more
  // than the rest of a skipped test, in every one of their processes.
  void SetUp() override {
    const bool given = std::getenv("KVD_EXPLORE_SECONDS") || std::getenv("KVD_EXPLORE_KEYS");
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    if (test.rfind("ForAsLongAsGiven", 0) == 0 && !given)
      GTEST_SKIP() << "KVD_EXPLORE_SECONDS gives the time, KVD_EXPLORE_KEYS the paths";
    if (test.rfind("FindsOnlyTheKnownFindings", 0) == 0 && given)
      GTEST_SKIP() << "a timed exploration or a replay runs instead";
    RoadWalkTest::SetUp();
  }

  ExploreRig Rig() {
    if (link_) return LinkedRig();
    return {[this](uint16_t keys) {
              stepper_.Host().boundKeys = keys;
              return stepper_.RunGameFrames(1);
            },
            true};
  }

  static SaveMenuState* FileMenu() {
    Proc* proc = ProcFindByScript(kTitleSaveMenuScript);
    return proc ? SaveMenuStateOf(proc) : nullptr;
  }
  void ToTheFileMenu() {
    {
      SaveImageBuilder image;
      PutTheClearedGame(image);
    }
    ASSERT_NO_FATAL_FAILURE(ToTheTitle());
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyStart,
        [] {
          const SaveMenuState* menu = FileMenu();
          return menu && menu->screenState == kSaveMenuLabelMainList && menu->animCounter == 0 &&
                 !IsBrightnessFadeInRunning();
        },
        "the file menu"));
    ASSERT_NO_FATAL_FAILURE(Frames(30));
  }
  void ToTheExtras() {
    ASSERT_NO_FATAL_FAILURE(ToTheFileMenu());
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyUp, [&] { return NthEntryBit(FileMenu()->entryBits, FileMenu()->cursor) == kEntryExtras; },
        "Extras chosen"));
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyA, [&] { return FindExtrasMenu() != nullptr && Shows("Sound") && Shows("Bonds"); },
        "the extras"));
    ASSERT_NO_FATAL_FAILURE(Frames(30));
  }

  static bool ChoosingDestination() {
    const Proc* phase = ProcFindByScript(kPlayerPhaseScript);
    return phase && phase->routine == PlayerPhaseChooseDestination && MapCursorSettled();
  }
  static bool MenuOpenIs(const MenuDef* definition) {
    const MenuProc* menu = FindMenu();
    return menu && menu->definition == definition;
  }
  // From power-on to chapter 2's map, its units given what the action
  // menu's lists need (tests/harness/road_map_lists.h).
  // `withLists`: the road's patch for the map's lists (a dancer with a
  // ring, a thief beside a foe with a vulnerary) put in first.
  void ToTheChaptersMap(bool withLists = false) {
    if (withLists) {
      ASSERT_NO_FATAL_FAILURE(road_map_lists::PutMapLists(rom_));
      rom_.Install();
    }
    ASSERT_NO_FATAL_FAILURE(ToThePreparations());
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyStart));
    ASSERT_NO_FATAL_FAILURE(Until(MapIdle, "the chapter's map"));
    if (withLists) {
      ASSERT_NO_FATAL_FAILURE(road_map_lists::FillMapLists());
    }
    // The full road's map: a unit carrying another, experience at its most
    // (not with the lists' units, whose places and partners the lists need).
    if (fullRoad_ && !withLists) full_road::FillFullMap();
    ASSERT_NO_FATAL_FAILURE(Frames(30));
  }
  // The character's unit selected and moved to (x, y): its action menu.
  void MoveAndOpenTheActionMenu(int character, int x, int y) {
    ASSERT_NO_FATAL_FAILURE(ToTheChaptersMap(true));
    const MapUnit* unit = FindUnitByCharacter(character);
    ASSERT_NE(unit, nullptr);
    ASSERT_NO_FATAL_FAILURE(MapCursorTo(unit->x, unit->y, MapIdle));
    ASSERT_NO_FATAL_FAILURE(TapUntil(kKeyA, ChoosingDestination, "the unit's move"));
    ASSERT_NO_FATAL_FAILURE(MapCursorTo(x, y, ChoosingDestination));
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyA, [] { return MenuOpenIs(&kUnitActionMenu); }, "the action menu"));
    ASSERT_NO_FATAL_FAILURE(Frames(20));
  }
  // The action menu's hand on the command `id` (its item id), then A until
  // `opened`.
  void ChooseCommand(int id, const std::function<bool()>& opened, const std::string& what) {
    int at = -1;
    for (int i = 0; i < FindMenu()->itemCount; ++i)
      if (FindMenu()->items[i]->definition->itemId == id) at = i;
    ASSERT_GE(at, 0) << what << "'s command; the picture reads:\n" << Text();
    while (FindMenu()->current != at) ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
    ASSERT_NO_FATAL_FAILURE(TapUntil(kKeyA, opened, what));
    ASSERT_NO_FATAL_FAILURE(Frames(20));
  }
  // The thief next to the foe he may steal from (and attack), the dancer
  // next to the wounded thief.
  void ToTheThiefsMenu() {
    ASSERT_NO_FATAL_FAILURE(MoveAndOpenTheActionMenu(road_map_lists::kThief, kThiefX, kThiefY));
  }
  void ToTheDancersMenu() {
    ASSERT_NO_FATAL_FAILURE(MoveAndOpenTheActionMenu(road_map_lists::kDancer, kDancerX, kDancerY));
  }
  static ArenaLobbyState* ExploreArenaLobby() {
    Proc* lobby = ProcFindByScript(kArenaLobbyScript);
    return lobby && IsArenaLobbyTakingInput(lobby) ? ProcUserArea<ArenaLobbyState>(lobby) : nullptr;
  }
  // From the extras, with a team kept and the rules entry unlocked: the
  // lobby's entry `entry`, A until the mode run by `script` takes keys.
  void ToTheArenasMode(int entry, const ProcCommand* script, const std::string& what) {
    ASSERT_NO_FATAL_FAILURE(ToTheExtras());
    if (!IsSaveBlockValid(kLinkArenaBlock)) InitLinkArenaSave();
    // The full road's arena: every team slot filled, more than the
    // rankings show (the road's other arena states make a team of their
    // own, which needs a free slot).
    if (fullRoad_) full_road::PutFullArenaTeams();
    arena_records::PutPracticeRecords(1, main_road::kFootClass);
    ASSERT_NO_FATAL_FAILURE(OpenExtra(kExtraLinkArena));
    ASSERT_NO_FATAL_FAILURE(Until([] { return ExploreArenaLobby() != nullptr; }, "the lobby"));
    ASSERT_NO_FATAL_FAILURE(Frames(40));
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyDown, [&] { return ExploreArenaLobby() && ExploreArenaLobby()->cursor == entry; },
        what + "'s entry"));
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyA,
        [&] {
          Proc* proc = ProcFindByScript(script);
          return proc && proc->holdCount == 0 && proc->routine && proc->routine != ProcSleepRoutine;
        },
        what));
    ASSERT_NO_FATAL_FAILURE(Frames(40));
  }
  static constexpr int kThiefX = 6, kThiefY = 4;    // beside the foe at (7, 4)
  static constexpr int kDancerX = 5, kDancerY = 4;  // beside the thief at (4, 4)
  static constexpr int kAttackCommand = 0x4F;
  static constexpr int kStaffCommand = 0x51;
  static constexpr int kDanceCommand = 0x55;
  static constexpr int kStealCommand = 0x56;
  static constexpr int kItemsCommand = 0x67;

  // Two consoles linked in this program (tests/harness/link_consoles.h):
  // each frame of console 0, the one explored, follows a frame of the
  // second, which presses nothing, and the transfers between them. The
  // checker follows console 0 alone and is handed its frames; every copy
  // of the console keeps the second console and both link records with it.
  ExploreRig LinkedRig() {
    return {[this](uint16_t keys) {
              if (!RunTheSecondConsole(false)) return false;
              stepper_.Host().boundKeys = keys;
              return stepper_.RunGameFrames(1);
            },
            false, [this] { return link_->KeepOthers(); },
            [this](const std::vector<uint8_t>& kept) { link_->PutOthers(kept); }};
  }
  // One frame of the second console, its player pressing keys when
  // `plays`, its video writes and its presented frame none of console 0's;
  // console 0 in again.
  bool RunTheSecondConsole(bool plays) {
    link_->Leave();
    link_->Enter(1);
    const VideoWriteObserver observer = gVideoWriteObserver;
    gVideoWriteObserver = nullptr;
    stepper_.Host().boundKeys = plays ? SecondPlayerKeys() : 0;
    const int presented = stepper_.Host().presentedFrames;
    const bool ran = stepper_.RunGameFrames(1);
    stepper_.Host().presentedFrames = presented;
    gVideoWriteObserver = observer;
    link_->Leave();
    link_->Transfer();
    link_->Enter(0);
    return ran;
  }
  static Proc* LinkedMode() { return ProcFindByScript(kLinkedModeScript); }
  static const LinkedBattleState* Linked() {
    Proc* linked = LinkedMode();
    return linked ? ProcUserArea<LinkedBattleState>(linked) : nullptr;
  }
  static bool LinkedTeamListAt(int label) {
    Proc* list = ProcFindByScript(kTeamListScript);
    return list && list->holdCount == 0 && list->routine && list->routine != ProcSleepRoutine &&
           ProcScriptLabel(list) == label && ProcUserArea<TeamListState>(list)->scrollAnimation == 0;
  }
  static bool AtTheLinkedWaitScreen() {
    Proc* linked = LinkedMode();
    return linked && linked->holdCount == 0 && linked->routine == LinkWaitLoop;
  }
  // What the second console's player presses on the way to the wait
  // screen: the lobby's linked battle, A on the team list's action and on
  // the first team; a tap every twelve frames.
  uint16_t SecondPlayerKeys() {
    if (++secondTick_ % 12 != 0) return 0;
    if (const ArenaLobbyState* lobby = ExploreArenaLobby()) {
      return lobby->cursor < kLinkedBattleEntry   ? kKeyDown
             : lobby->cursor > kLinkedBattleEntry ? kKeyUp
                                                  : kKeyA;
    }
    if (LinkedTeamListAt(kTeamListAtActions) || LinkedTeamListAt(kTeamListAtTeams)) return kKeyA;
    return 0;
  }
  // From the extras with a team kept, both consoles in the lobby, then on
  // the linked battle's wait screen, the master's Start offered.
  void ToTheLinkedWaitScreen() {
    ASSERT_NO_FATAL_FAILURE(ToTheExtras());
    arena_records::PutPracticeTeam(1, main_road::kFootClass, road_extras_rom::kArenaSword);
    ASSERT_NO_FATAL_FAILURE(OpenExtra(kExtraLinkArena));
    ASSERT_NO_FATAL_FAILURE(Until([] { return ExploreArenaLobby() != nullptr; }, "the lobby"));
    link_ = std::make_unique<LinkConsoles>(2);
    link_->Enter(0);
    beforeEachFrame_ = [this] { ASSERT_TRUE(RunTheSecondConsole(true)) << "the second console"; };
    ASSERT_NO_FATAL_FAILURE(Frames(20));
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyDown, [] { return ExploreArenaLobby() && ExploreArenaLobby()->cursor == kLinkedBattleEntry; },
        "the linked battle's entry"));
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyA, [] { return LinkedTeamListAt(kTeamListAtActions); }, "the linked battle's team list"));
    ASSERT_NO_FATAL_FAILURE(Frames(20));
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyA, [] { return LinkedTeamListAt(kTeamListAtTeams); }, "the teams"));
    ASSERT_NO_FATAL_FAILURE(Frames(20));
    ASSERT_NO_FATAL_FAILURE(TapUntil(kKeyA, AtTheLinkedWaitScreen, "the wait screen"));
    ASSERT_NO_FATAL_FAILURE(
        Until([] { return AtTheLinkedWaitScreen() && Linked()->shownMessage == kLinkedMsgMasterStart; },
              "the master's Start offered"));
    ASSERT_NO_FATAL_FAILURE(Frames(40));
  }
  // From the wait screen, Start: the parameters and the roulette run, then
  // the rules display, then the team exchange.
  void ToTheLinkedRulesDisplay() {
    ASSERT_NO_FATAL_FAILURE(ToTheLinkedWaitScreen());
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyStart));
    ASSERT_NO_FATAL_FAILURE(Until(
        [] {
          const Proc* linked = LinkedMode();
          return linked && linked->holdCount == 0 && Linked()->shownMessage == kLinkedMsgRules &&
                 linked->routine == ProcSleepRoutine;
        },
        "the rules display"));
    ASSERT_NO_FATAL_FAILURE(Frames(20));
  }
  // Its first frame: the own units go out one a frame.
  void ToTheLinkedExchange() {
    ASSERT_NO_FATAL_FAILURE(ToTheLinkedRulesDisplay());
    ASSERT_NO_FATAL_FAILURE(Until([] { return LinkedMode() && LinkedMode()->routine == RunLinkedExchange; },
                                  "the team exchange"));
  }
  static constexpr int kLinkedBattleEntry = 2;  // the lobby's third entry
  static constexpr int kPracticeFrameLimit = 30000;
  std::unique_ptr<LinkConsoles> link_;
  int secondTick_ = 0;

 public:
  // The map: the thief's action menu after his move, and the lists its
  // commands open; the dancer's after hers.
  void ReachActionMenu() { ASSERT_NO_FATAL_FAILURE(ToTheThiefsMenu()); }
  void ReachAttackList() {
    ASSERT_NO_FATAL_FAILURE(ToTheThiefsMenu());
    ASSERT_NO_FATAL_FAILURE(ChooseCommand(
        kAttackCommand, [] { return MenuOpenIs(&kWeaponListMenu); }, "the weapon list"));
  }
  void ReachStealList() {
    ASSERT_NO_FATAL_FAILURE(ToTheThiefsMenu());
    ASSERT_NO_FATAL_FAILURE(ChooseCommand(
        kStealCommand, [] { return FindMenu() == nullptr; }, "the steal's target selection"));
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyA, [] { return MenuOpenIs(&kStealListMenu); }, "the steal list"));
    ASSERT_NO_FATAL_FAILURE(Frames(20));
  }
  void ReachItemList() {
    ASSERT_NO_FATAL_FAILURE(ToTheDancersMenu());
    ASSERT_NO_FATAL_FAILURE(ChooseCommand(
        kItemsCommand, [] { return MenuOpenIs(&kItemListMenu); }, "the item list"));
  }
  void ReachStaffList() {
    ASSERT_NO_FATAL_FAILURE(ToTheDancersMenu());
    ASSERT_NO_FATAL_FAILURE(ChooseCommand(
        kStaffCommand, [] { return MenuOpenIs(&kStaffListMenu); }, "the staff list"));
  }
  void ReachRingList() {
    ASSERT_NO_FATAL_FAILURE(ToTheDancersMenu());
    ASSERT_NO_FATAL_FAILURE(ChooseCommand(
        kDanceCommand, [] { return MenuOpenIs(&kRingListMenu); }, "the ring list"));
  }
  // A on a cell without a unit: the map menu.
  void ReachMapMenu() {
    ASSERT_NO_FATAL_FAILURE(ToTheChaptersMap(true));
    ASSERT_NO_FATAL_FAILURE(MapCursorTo(2, 2, MapIdle));
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyA, [] { return MenuOpenIs(&kMapMenu); }, "the map menu"));
    ASSERT_NO_FATAL_FAILURE(Frames(20));
  }
  // R on the thief: his status, from the map.
  void ReachMapStatus() {
    ASSERT_NO_FATAL_FAILURE(ToTheChaptersMap(true));
    // The full road's lists' units under statuses with turns left, which
    // their status pages count.
    if (fullRoad_) full_road::PutStatusesWithTurnsLeft();
    const MapUnit* unit = FindUnitByCharacter(road_map_lists::kThief);
    ASSERT_NE(unit, nullptr);
    ASSERT_NO_FATAL_FAILURE(MapCursorTo(unit->x, unit->y, MapIdle));
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyR, [] { return ProcFindByScript(kStatusScreenScript) != nullptr; }, "the unit's status"));
    ASSERT_NO_FATAL_FAILURE(Until([] { return !IsBrightnessFadeInRunning(); }, "the fade-in"));
    ASSERT_NO_FATAL_FAILURE(Frames(60));
  }
  // The link arena's team list, from the lobby's Teams.
  void ReachArenaTeamList() {
    ASSERT_NO_FATAL_FAILURE(ReachArenaLobby());
    ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "Make a new team"));
    ASSERT_NO_FATAL_FAILURE(Frames(40));
  }
  // A new team's name entry: a place, the save, a unit picked, Start.
  void ReachArenaNameEntry() {
    ASSERT_NO_FATAL_FAILURE(ReachArenaTeamList());
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
    ASSERT_NO_FATAL_FAILURE(Frames(20));
    ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "Choose the save"));
    ASSERT_NO_FATAL_FAILURE(Frames(30));
    ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "Pick Units"));
    ASSERT_NO_FATAL_FAILURE(Frames(40));
    ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "A Pick"));
    ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, OneUnitPicked()));
    ASSERT_NO_FATAL_FAILURE(Frames(20));
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyB, [&] { return Shows("Pick Units") && !Shows("A Pick"); }, "the team's preparations"));
    ASSERT_NO_FATAL_FAILURE(Frames(30));
    ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyStart, "A B C D E F G"));
    ASSERT_NO_FATAL_FAILURE(Frames(30));
  }
  // The lobby's rankings and rules, with a team kept and the rules entry
  // unlocked.
  void ReachArenaResults() { ASSERT_NO_FATAL_FAILURE(ToTheArenasMode(3, kResultsScript, "the rankings")); }
  void ReachArenaRules() { ASSERT_NO_FATAL_FAILURE(ToTheArenasMode(4, kRulesScreenScript, "the rules")); }
  // The arena on chapter 2's map (the arena's words and backdrop for this
  // row only): the first character on a cell turned into an arena, staying,
  // Arena, the keeper's greeting: his bet question.
  void ReachArenaOnTheMap() {
    road_arena::PutArena(rom_, road_arena::Duel::kOnTheMap);
    rom_.Install();
    ASSERT_NO_FATAL_FAILURE(ToThePreparations());
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyStart));
    ASSERT_NO_FATAL_FAILURE(Until(MapIdle, "the chapter's map"));
    ASSERT_NO_FATAL_FAILURE(Frames(30));
    MapUnit* unit = FindUnitByCharacter(1);
    ASSERT_NE(unit, nullptr);
    gBattleMapGrids.TerrainMap[unit->y][unit->x] = road_arena::kArenaTerrain;
    ASSERT_NO_FATAL_FAILURE(MapCursorTo(unit->x, unit->y, MapIdle));
    ASSERT_NO_FATAL_FAILURE(TapUntil(kKeyA, ChoosingDestination, "the unit's move"));
    ASSERT_NO_FATAL_FAILURE(Frames(10));
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyA, [] { return MenuOpenIs(&kUnitActionMenu); }, "the action menu"));
    ASSERT_NO_FATAL_FAILURE(Frames(20));
    ASSERT_NO_FATAL_FAILURE(ChooseCommand(
        road_arena::kArenaCommand, [] { return ProcFindByScript(kArenaBetScript) != nullptr; }, "the arena"));
    ASSERT_NO_FATAL_FAILURE(UntilShows(road_arena::kGreeting));
    ASSERT_NO_FATAL_FAILURE(Frames(20));
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyA,
        [] {
          const Proc* choice = ProcFindByScript(kDialogueChoiceScript);
          return choice != nullptr && choice->currentCommand > kDialogueChoiceScript + 1 &&
                 choice->routine != nullptr;
        },
        "the bet's yes/no choice"));
    ASSERT_NO_FATAL_FAILURE(Frames(20));
  }
  // The standings after a practice battle played to its end: A on every
  // question and in the own team's phase, a tap every twelve frames.
  void ReachArenaStandings() {
    ASSERT_NO_FATAL_FAILURE(ToThePracticeBattle(false));
    for (int frame = 0; !IsArenaStandingsTakingInput(); ++frame) {
      ASSERT_LT(frame, kPracticeFrameLimit) << "still waiting for the standings; the picture reads:\n"
                                            << Text();
      const Proc* choice = ProcFindByScript(kDialogueChoiceScript);
      const bool asks =
          choice ? choice->routine != ProcSleepRoutine : ProcFindByScript(kArenaOwnPhaseScript) != nullptr;
      ASSERT_NO_FATAL_FAILURE(Frame(frame % 12 == 0 && asks ? kKeyA : 0));
    }
    ASSERT_NO_FATAL_FAILURE(Frames(30));
  }
  // The linked battle with two consoles: the wait screen, the rules
  // display and the team exchange.
  void ReachLinkedWaitScreen() { ASSERT_NO_FATAL_FAILURE(ToTheLinkedWaitScreen()); }
  void ReachLinkedRules() { ASSERT_NO_FATAL_FAILURE(ToTheLinkedRulesDisplay()); }
  void ReachLinkedExchange() { ASSERT_NO_FATAL_FAILURE(ToTheLinkedExchange()); }
  void ReachPreparations() { ASSERT_NO_FATAL_FAILURE(ToThePreparations()); }
  void ReachItemCommands() {
    ASSERT_NO_FATAL_FAILURE(ToThePreparations());
    ASSERT_NO_FATAL_FAILURE(ToTheRecruitsCommands());
    ASSERT_NO_FATAL_FAILURE(Frames(20));
  }
  void ReachPickUnits() {
    ASSERT_NO_FATAL_FAILURE(ToThePreparations());
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyA, [] { return ProcFindByScript(kPickUnitsScript) != nullptr; }, "Pick Units"));
    ASSERT_NO_FATAL_FAILURE(Until([] { return !IsBrightnessFadeInRunning(); }, "the fade-in"));
    ASSERT_NO_FATAL_FAILURE(Frames(40));
  }
  void ReachPartyItemList() {
    ASSERT_NO_FATAL_FAILURE(ReachItemCommands());
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyRight));  // List, beside Trade
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyA, [] { return ProcFindByScript(kPartyItemListScript) != nullptr; }, "the party item list"));
    ASSERT_NO_FATAL_FAILURE(Until([] { return !IsBrightnessFadeInRunning(); }, "the fade-in"));
    ASSERT_NO_FATAL_FAILURE(Frames(30));
  }
  void ReachUnitStatus() {
    ASSERT_NO_FATAL_FAILURE(ToThePreparations());
    for (int entry = 0; entry < 3; ++entry) ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));  // Map
    ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "Formation"));
    ASSERT_NO_FATAL_FAILURE(Frames(60));
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyA, [&] { return !Shows("Formation"); }, "the map"));
    ASSERT_NO_FATAL_FAILURE(Frames(30));
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyR, [] { return ProcFindByScript(kStatusScreenScript) != nullptr; }, "the unit's status"));
    ASSERT_NO_FATAL_FAILURE(Until([] { return !IsBrightnessFadeInRunning(); }, "the fade-in"));
    ASSERT_NO_FATAL_FAILURE(Frames(90));
  }
  void ReachStore() {
    ASSERT_NO_FATAL_FAILURE(ReachItemCommands());
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyRight));  // Stow
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyA, [&] { return !ShowsTheRecruitsItems(); }, "her items stowed"));
    ASSERT_NO_FATAL_FAILURE(Frames(30));
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyLeft));  // Store
    ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "Give or take?"));
    ASSERT_NO_FATAL_FAILURE(Frames(30));
    ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "What to take?"));
    ASSERT_NO_FATAL_FAILURE(Frames(30));
  }
  void ReachArmory() {
    ASSERT_NO_FATAL_FAILURE(ReachItemCommands());
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyRight));
    ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "Buy or sell?"));
    ASSERT_NO_FATAL_FAILURE(Frames(30));
  }
  void ReachFileMenu() { ASSERT_NO_FATAL_FAILURE(ToTheFileMenu()); }
  void ReachExtras() { ASSERT_NO_FATAL_FAILURE(ToTheExtras()); }
  void ReachSoundRoom() {
    ASSERT_NO_FATAL_FAILURE(ToTheExtras());
    ASSERT_NO_FATAL_FAILURE(OpenExtra(kExtraSoundRoom));
    ASSERT_NO_FATAL_FAILURE(UntilShows("Done"));
    ASSERT_NO_FATAL_FAILURE(Frames(60));
  }
  void ReachSupportViewer() {
    ASSERT_NO_FATAL_FAILURE(ToTheExtras());
    ASSERT_NO_FATAL_FAILURE(OpenExtra(kExtraSupportViewer));
    ASSERT_NO_FATAL_FAILURE(UntilShows("Supports seen"));
    ASSERT_NO_FATAL_FAILURE(Frames(40));
  }
  void ReachSupportPair() {
    ASSERT_NO_FATAL_FAILURE(ReachSupportViewer());
    ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "Pairs"));
    ASSERT_NO_FATAL_FAILURE(Frames(40));
  }
  // From the extras with a team kept: the practice with its three entries
  // filled, Start, the battle's map and score panels once the banner ends.
  // `withHealer`: on the full road, the kept team's healer with it (the
  // battle to its end is played without him: a team left with a healer
  // alone cannot end it).
  void ReachPracticeBattle() { ASSERT_NO_FATAL_FAILURE(ToThePracticeBattle(true)); }
  void ToThePracticeBattle(bool withHealer) {
    ASSERT_NO_FATAL_FAILURE(ToTheExtras());
    arena_records::PutPracticeTeam(1, main_road::kFootClass, road_extras_rom::kArenaSword);
    if (fullRoad_) full_road::PutFullPracticeTeam(withHealer);
    ASSERT_NO_FATAL_FAILURE(OpenExtra(kExtraLinkArena));
    ASSERT_NO_FATAL_FAILURE(Until(
        [] {
          Proc* lobby = ProcFindByScript(kArenaLobbyScript);
          return lobby && IsArenaLobbyTakingInput(lobby);
        },
        "the lobby"));
    ASSERT_NO_FATAL_FAILURE(Frames(40));
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
    ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "Pick all teams, then Start"));
    ASSERT_NO_FATAL_FAILURE(Frames(40));
    ASSERT_NO_FATAL_FAILURE(FillPracticeEntries());
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyStart, [] { return ProcFindByScript(kArenaBattleScript) != nullptr; }, "the practice battle"));
    ASSERT_NO_FATAL_FAILURE(UntilShows("Team 1"));
    ASSERT_NO_FATAL_FAILURE(Until([&] { return !Shows("Team 1"); }, "the banner's end"));
    ASSERT_NO_FATAL_FAILURE(Frames(60));
  }
  // The world map's free cursor on the base, from a game saved there.
  void ReachWorldMap() { ASSERT_NO_FATAL_FAILURE(ToTheBase()); }
  // The base's armory for the lord, asking to buy or sell.
  void ReachBaseArmory() {
    ASSERT_NO_FATAL_FAILURE(ToTheBase());
    ASSERT_NO_FATAL_FAILURE(ToThePicker(kGmapBaseArmory, "the armory"));
    ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "Buy or sell?"));
    ASSERT_NO_FATAL_FAILURE(Frames(30));
  }
  // The base's item management: the lord's commands, where the sixth opens
  // the sell screen.
  void ReachBaseItemCommands() {
    ASSERT_NO_FATAL_FAILURE(ToTheBase());
    ASSERT_NO_FATAL_FAILURE(ToThePicker(kGmapBaseItems, "item management"));
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyA,
        [] {
          Proc* items = ProcFindByScript(kPrepItemsScript);
          return items && ProcScriptLabel(items) == kPrepItemsLabelCommands;
        },
        "the commands"));
    ASSERT_NO_FATAL_FAILURE(Frames(20));
  }
  void ReachArenaLobby() {
    ASSERT_NO_FATAL_FAILURE(ToTheExtras());
    ASSERT_NO_FATAL_FAILURE(OpenExtra(kExtraLinkArena));
    ASSERT_NO_FATAL_FAILURE(UntilShows("Make a team first"));
    ASSERT_NO_FATAL_FAILURE(Frames(40));
  }

  // A screen's process runs its input: not held by a child, not asleep.
  static bool ScriptTakesKeys(const ProcCommand* script) {
    const Proc* proc = ProcFindByScript(script);
    return proc && proc->holdCount == 0 && proc->routine && proc->routine != ProcSleepRoutine;
  }
  // From a unit's item commands, the hand on the first: Store (below Use),
  // then Take (the unit carries items: the hand starts on Give): the
  // convoy's list of what to take.
  void ToTheConvoysTakeList() {
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
    ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "Give or take?"));
    ASSERT_NO_FATAL_FAILURE(Frames(30));
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));  // Take, under Give
    ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "What to take?"));
    ASSERT_NO_FATAL_FAILURE(Frames(30));
  }

  // The convoy from the recruit's commands, the convoy full: Store, then
  // the list of what to take, its first tab more than a page.
  void ReachConvoy() {
    ASSERT_NO_FATAL_FAILURE(ToThePreparations());
    FillTheConvoy();
    ASSERT_NO_FATAL_FAILURE(ToTheRecruitsCommands());
    ASSERT_NO_FATAL_FAILURE(Frames(20));
    ASSERT_NO_FATAL_FAILURE(ToTheConvoysTakeList());
  }
  // The same from the base's item management, the lord's commands.
  void ReachBaseConvoy() {
    ASSERT_NO_FATAL_FAILURE(ToTheBase());
    FillTheConvoy();
    ASSERT_NO_FATAL_FAILURE(ToThePicker(kGmapBaseItems, "item management"));
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyA,
        [] {
          Proc* items = ProcFindByScript(kPrepItemsScript);
          return items && ProcScriptLabel(items) == kPrepItemsLabelCommands;
        },
        "the commands"));
    ASSERT_NO_FATAL_FAILURE(Frames(20));
    ASSERT_NO_FATAL_FAILURE(ToTheConvoysTakeList());
  }
  // The recruit's Trade with the next unit, faded in.
  void ReachTrade() {
    ASSERT_NO_FATAL_FAILURE(ReachItemCommands());
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));  // Trade: the partner's choice
    ASSERT_NO_FATAL_FAILURE(Frames(30));
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyA, [] { return ProcFindByScript(kPrepTradeScript) != nullptr; }, "the trade"));
    ASSERT_NO_FATAL_FAILURE(Until([] { return !IsBrightnessFadeInRunning(); }, "the fade-in"));
    ASSERT_NO_FATAL_FAILURE(Frames(30));
  }
  // The recruit's Use: the booster used, its result shown over the page.
  void ReachItemUseResult() {
    ASSERT_NO_FATAL_FAILURE(ReachItemCommands());
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));  // Use
    ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "a soldier"));
    ASSERT_NO_FATAL_FAILURE(Frames(20));
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));  // the booster
    ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "Use it?"));
    ASSERT_NO_FATAL_FAILURE(Frames(10));
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyLeft));  // Yes
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
    ASSERT_NO_FATAL_FAILURE(
        Until([] { return ProcFindByScript(kPrepItemResultScript) != nullptr; }, "the booster's result"));
    ASSERT_NO_FATAL_FAILURE(Frames(10));
  }
  // Pick Units' Select: the unit list on its first page.
  void ReachPrepUnitList() {
    ASSERT_NO_FATAL_FAILURE(ReachPickUnits());
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeySelect, [] { return ProcFindByScript(kUnitListPrepScript) != nullptr; }, "the unit list"));
    ASSERT_NO_FATAL_FAILURE(Until([] { return !IsBrightnessFadeInRunning(); }, "the fade-in"));
    ASSERT_NO_FATAL_FAILURE(Frames(60));
  }
  // The class choice the Crest opens for the recruit, its first class shown.
  void ReachClassChoice() {
    using namespace road_preparations_rom;
    ASSERT_NO_FATAL_FAILURE(ReachItemCommands());
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));  // Use
    ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "a soldier"));
    ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "Use it?"));
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyLeft));
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
    ASSERT_NO_FATAL_FAILURE(Until(
        [&] {
          return Shows(kPromotedClassName) && Shows(kSecondPromotedClassName) && Shows(kPromotedClassAbout);
        },
        "the class choice"));
    ASSERT_NO_FATAL_FAILURE(Frames(40));
  }
  // The class choice's confirmation for its first class.
  void ReachClassConfirmation() {
    ASSERT_NO_FATAL_FAILURE(ReachClassChoice());
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyA, [&] { return Shows("Yes") && Shows("No"); }, "the confirmation"));
    ASSERT_NO_FATAL_FAILURE(Frames(30));
  }
  void ReachSlotPicker() { ASSERT_NO_FATAL_FAILURE(ToTheSlotPicker()); }
  // The file menu's New: the mode choice.
  void ReachModeChoice() {
    ASSERT_NO_FATAL_FAILURE(ToTheFileMenu());
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyDown, [&] { return NthEntryBit(FileMenu()->entryBits, FileMenu()->cursor) == kEntryNewGame; },
        "New chosen"));
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyA, [] { return ProcFindByScript(kNewGameModeScript) != nullptr; }, "the mode choice"));
    ASSERT_NO_FATAL_FAILURE(Until([] { return !IsBrightnessFadeInRunning(); }, "the fade-in"));
    ASSERT_NO_FATAL_FAILURE(Frames(40));
  }
  // The extras' bonus items for the second game, a list longer than its
  // window.
  void ReachBonusItems() {
    {
      SaveImageBuilder image;
      PutTheClearedGame(image, true);
    }
    ASSERT_NO_FATAL_FAILURE(ToTheTitle());
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyStart, [] { return FileMenuTakesKeys(kSaveMenuLabelMainList); }, "the file menu"));
    ASSERT_NO_FATAL_FAILURE(Frames(30));
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyUp, [&] { return NthEntryBit(FileMenu()->entryBits, FileMenu()->cursor) == kEntryExtras; },
        "Extras chosen"));
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyA, [&] { return FindExtrasMenu() != nullptr && Shows("Bonus"); }, "the extras"));
    ASSERT_NO_FATAL_FAILURE(Frames(30));
    ASSERT_NO_FATAL_FAILURE(OpenExtra(kExtraBonusItems));
    ASSERT_NO_FATAL_FAILURE(Frames(60));
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyA, [] { return ProcFindByScript(kBonusClaimScript) != nullptr; }, "bonus items"));
    ASSERT_NO_FATAL_FAILURE(Until([] { return !IsBrightnessFadeInRunning(); }, "the fade-in"));
    ASSERT_NO_FATAL_FAILURE(Frames(40));
    ASSERT_TRUE(Shows("GIFT 1")) << Text();
  }
  // The first bonus's recipients.
  void ReachBonusRecipients() {
    ASSERT_NO_FATAL_FAILURE(ReachBonusItems());
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
    ASSERT_NO_FATAL_FAILURE(UntilShows(status_screens_rom::kCharacterNames[0]));
    ASSERT_NO_FATAL_FAILURE(Frames(30));
  }
  // The chapter status as the preparations open it. No entry of the main
  // menu chooses it: its choice is dispatched as an entry's would be.
  void ReachPrepChapterStatus() {
    ASSERT_NO_FATAL_FAILURE(ToThePreparations());
    Proc* menu = FindAtMenu();
    AtMenuStateOf(menu)->choice = kAtMenuChoiceChapterStatus;
    ProcGotoLabel(menu, kAtMenuLabelDispatch);
    ASSERT_NO_FATAL_FAILURE(
        Until([] { return ScriptTakesKeys(kChapterStatusPrepScript) && !IsBrightnessFadeInRunning(); },
              "the chapter status"));
    ASSERT_NO_FATAL_FAILURE(Frames(40));
  }
  // Chapter 2's map: Start on the preparations, the player's phase idle.
  // On the chapter's map, idle: the cursor moved to a tile no unit stands on, A:
  // the map menu; Down to the entry `onSelect` answers, A until `script`
  // runs and takes keys.
  void OpenMapMenuEntry(MenuItemAction onSelect, const ProcCommand* script, const std::string& what) {
    for (int step = 0; step < 8 && gBattleMapGrids.UnitMap[gMapScreenState.cursorY][gMapScreenState.cursorX];
         ++step) {
      ASSERT_NO_FATAL_FAILURE(Tap(step < 4 ? kKeyRight : kKeyDown));
      ASSERT_NO_FATAL_FAILURE(Until(MapIdle, "the cursor settled"));
    }
    const auto entry = [&]() -> int {
      const MenuProc* menu = FindMenu();
      if (!menu) return -1;
      for (int i = 0; i < menu->itemCount; ++i)
        if (menu->items[i]->definition->onSelect == onSelect) return i;
      return -1;
    };
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyA, [&] { return entry() >= 0; }, "the map menu"));
    ASSERT_NO_FATAL_FAILURE(Frames(20));
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyDown, [&] { return FindMenu()->current == entry(); }, what + " in the map menu"));
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyA,
        [&] { return ScriptTakesKeys(script) && !IsBrightnessFadeInRunning() && !IsScreenFadeRunning(); },
        what));
    ASSERT_NO_FATAL_FAILURE(Frames(40));
  }
  void ReachMapUnitList() {
    ASSERT_NO_FATAL_FAILURE(ToTheChaptersMap());
    ASSERT_NO_FATAL_FAILURE(OpenMapMenuEntry(MapMenuUnitList, kUnitListMapScript, "the unit list"));
  }
  void ReachMapChapterStatus() {
    ASSERT_NO_FATAL_FAILURE(ToTheChaptersMap());
    ASSERT_NO_FATAL_FAILURE(OpenMapMenuEntry(MapMenuStatus, kChapterStatusScript, "the chapter status"));
  }
  // The map menu offers the guide once chapter 0's end has unlocked its
  // first entries; the walk to the preparations passes that chapter by.
  void ReachGuide() {
    ASSERT_NO_FATAL_FAILURE(ToTheChaptersMap());
    for (const int flag : road_extras_rom::kGuideUnlockFlags) RaiseEventFlag(flag);
    ASSERT_NO_FATAL_FAILURE(OpenMapMenuEntry(MapMenuGuide, kGuideMapScript, "the guide"));
  }
  void ReachOptions() {
    ASSERT_NO_FATAL_FAILURE(ToTheChaptersMap());
    ASSERT_NO_FATAL_FAILURE(OpenMapMenuEntry(MapMenuOptions, kOptionsMapScript, "the options"));
  }

  // Reaches the row's start state and explores it: CI's depth and seeds
  // (`run.seconds` 0); or, given seconds, for that long all told (the reach
  // included): the breadth one step deeper when the time allows, random
  // walks with seeds from `run.firstSeed` on, and the findings cut down
  // while time is left; or only the paths of `run.replay`, one after the
  // other. The report of every finding, each with its fault when known and
  // the command that replays it.
  void ExploreAsCi();
  void ExploreAsGiven();
  std::string Explore(const ExploreRow& row, const ExploreRun& run) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point begun = Clock::now();
    const auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - begun).count(); };
    language_ = row.language;
    (this->*row.reach)();
    if (::testing::Test::HasFatalFailure()) return "";
    const double reached = elapsed();
    ScreenExplorer explorer(
        Rig(), {row.screen,
                {},
                row.shows,
                std::getenv("KVD_EXPLORE_SETTLE") ? std::atoi(std::getenv("KVD_EXPLORE_SETTLE")) : 30,
                {},
                kHeldOutsideProcesses});
    explorer.TakeStart();
    std::string runs;
    if (!run.replay.empty()) {
      for (const std::vector<std::string>& path : run.replay) explorer.Path(path);
      runs = "replayed";
      explorer.ReduceAll([](const ScreenExplorer::Finding&) { return false; });
    } else if (run.seconds <= 0) {
      explorer.Breadth(row.depth, row.pairDepth);
      for (const std::vector<std::string>& path : row.paths) explorer.Path(path);
      runs = "depth " + std::to_string(row.depth) + ", pairs to depth " + std::to_string(row.pairDepth);
      for (uint32_t seed : row.seeds) {
        explorer.Walk(seed, row.walkSteps);
        runs += ", seed " + std::to_string(seed);
      }
      runs += " x " + std::to_string(row.walkSteps) + " steps";
      // CI cuts down only the findings it fails on.
      explorer.ReduceAll(
          [](const ScreenExplorer::Finding& finding) { return KnownFindingOf(finding) == nullptr; });
    } else {
      // The search and the walks stop at 85 % of the time, the cutting down
      // at its end.
      const auto at = [&](double fraction) {
        return begun + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(fraction * run.seconds));
      };
      explorer.StopBy(at(0.85));
      // CI's breadth first; one step deeper only when that, about as many
      // times longer as there are keys, still leaves time for the walks.
      const double breadthBegun = elapsed();
      explorer.Breadth(row.depth, row.pairDepth);
      const double breadthTook = elapsed() - breadthBegun;
      int depth = row.depth;
      if (elapsed() + breadthTook * static_cast<double>(ExploreKeys().size()) < 0.6 * run.seconds) {
        explorer.Breadth(row.depth + 1, row.pairDepth + 1);
        depth = row.depth + 1;
      }
      const bool searchCut = explorer.TimeIsUp();
      for (const std::vector<std::string>& path : row.paths) explorer.Path(path);
      const double searched = elapsed();
      uint32_t seed = run.firstSeed;
      for (; !explorer.TimeIsUp(); ++seed) explorer.Walk(seed, row.walkSteps * 4);
      const double walked = elapsed();
      // The new findings first, then the known ones, while time is left.
      explorer.StopBy(at(1));
      for (const bool known : {false, true}) {
        explorer.ReduceAll([&](const ScreenExplorer::Finding& finding) {
          if ((KnownFindingOf(finding) != nullptr) != known || explorer.TimeIsUp()) return false;
          reduced_.push_back(&finding);
          return true;
        });
      }
      const auto seconds = [](double s) { return std::to_string(static_cast<int>(s + 0.5)) + " s"; };
      runs = "reached in " + seconds(reached) + ", depth " + std::to_string(depth) +
             (searchCut ? " cut short" : "") + " in " + seconds(searched - reached) +
             (seed == run.firstSeed ? ", no walk"
                                    : ", seeds " + std::to_string(run.firstSeed) + "-" +
                                          std::to_string(seed - 1) + " in " + seconds(walked - searched)) +
             ", cut down in " + seconds(elapsed() - walked);
    }
    int fresh = 0;
    for (const ScreenExplorer::Finding& finding : explorer.Findings())
      fresh += KnownFindingOf(finding) == nullptr;
    std::string report = std::string(fullRoad_ ? "full road: " : "") + row.screen + " (" + runs +
                         "): " + std::to_string(explorer.Steps()) + " steps, " +
                         std::to_string(explorer.States()) + " states, " +
                         std::to_string(explorer.Findings().size()) + " findings, " + std::to_string(fresh) +
                         " new\n";
    for (const ScreenExplorer::Finding& finding : explorer.Findings()) {
      const char* known = KnownFindingOf(finding);
      report +=
          std::string(known ? "  [known] " : "  [new] ") + finding.check + ": " + finding.what + "\n    ";
      if (run.replay.empty()) report += "seed " + std::to_string(finding.seed) + ", ";
      report += "keys " + ScreenExplorer::KeysText(finding.keys);
      if (run.seconds > 0 && run.replay.empty() &&
          std::find(reduced_.begin(), reduced_.end(), &finding) == reduced_.end())
        report += " (not cut down: the time was up)";
      report += "\n";
      if (known) report += "    known: " + std::string(known) + "\n";
      if (run.replay.empty()) report += "    replay: " + ReplayCommand(row.screen, finding, fullRoad_) + "\n";
      if (run.seconds <= 0 && run.replay.empty()) {
        EXPECT_NE(known, nullptr) << row.screen << ": " << finding.check << ": " << finding.what << "; seed "
                                  << finding.seed << ", keys " << ScreenExplorer::KeysText(finding.keys);
      }
    }
    return report;
  }

 private:
  std::vector<const ScreenExplorer::Finding*> reduced_;
};

const ExploreRow kExploreRows[] = {
    // The chapter's map (tests/harness/road_map_lists.h): the action menu
    // after a move and the lists its commands open, the map menu, the
    // status from the map. The link arena's screens, its arena on the map,
    // and the linked battle with two consoles, the second pressing nothing.
    // Back to the destination, the cursor onto the foe's cell (out of
    // reach), up a cell and down again: the arrow keeps the way it came.
    {"map action menu",
     &ScreenExploreTest::ReachActionMenu,
     MapPlayRuns,
     1,
     1,
     {60},
     24,
     {{"B", "Right", "Up", "Down"}}},
    // An item's sub-menu closed and opened again on the item below: the
    // tiles it puts back under itself are the list's, not a fault.
    {"map item list",
     &ScreenExploreTest::ReachItemList,
     MapPlayRuns,
     1,
     1,
     {61},
     24,
     {{"A", "B", "Down", "A"}}},
    {"map staff list", &ScreenExploreTest::ReachStaffList, MapPlayRuns, 1, 1, {62}, 24},
    {"map ring list", &ScreenExploreTest::ReachRingList, MapPlayRuns, 1, 1, {63}, 24},
    {"map attack list", &ScreenExploreTest::ReachAttackList, MapPlayRuns, 1, 1, {64}, 24},
    {"map steal list", &ScreenExploreTest::ReachStealList, MapPlayRuns, 1, 1, {65}, 24},
    // The minimap over the map it darkens, held still: the map's sprites
    // and their cycling colour are seen through it.
    {"map menu", &ScreenExploreTest::ReachMapMenu, MapPlayRuns, 1, 1, {66}, 24, {{"B", "Start", "Up", "B"}}},
    {"map status", &ScreenExploreTest::ReachMapStatus, StatusScreenRuns, 1, 1, {67}, 24},
    {"arena team list", &ScreenExploreTest::ReachArenaTeamList, LinkArenaRuns, 1, 1, {68}, 24},
    {"arena name entry",
     &ScreenExploreTest::ReachArenaNameEntry,
     LinkArenaRuns,
     1,
     1,
     {69},
     24,
     // The name emptied and B: the quit dialog's window over the keys. The
     // name typed to its limit: the caret after each letter, under the next
     // letter's place.
     {{"Right", "Start", "Left", "L", "Right", "Right", "Left held", "A", "Right", "A", "A", "B"},
      {"A", "A", "A", "A", "A", "A", "A", "A", "A"}}},
    {"arena results", &ScreenExploreTest::ReachArenaResults, LinkArenaRuns, 1, 1, {70}, 24},
    {"arena rules", &ScreenExploreTest::ReachArenaRules, LinkArenaRuns, 1, 1, {71}, 24},
    {"arena on the map", &ScreenExploreTest::ReachArenaOnTheMap, ArenaBetRuns, 1, 1, {73}, 24},
    // The practice setup after the standings: its first entry left as it
    // was, and given the kept team, the hand on it.
    {"arena standings",
     &ScreenExploreTest::ReachArenaStandings,
     LinkArenaRuns,
     1,
     1,
     {72},
     24,
     {{"B", "A", "Up held", "A", "Down held", "Select", "Start", "Down held", "Down held", "Down", "A",
       "Right held", "Right held", "Start", "Left held", "Start", "R", "Down held", "B"},
      {"B", "A", "Up held", "A", "Down held", "Select", "Start", "Down held", "Down held", "Down", "A",
       "Right held", "Right held", "Start", "Left held", "A"}}},
    {"linked wait screen", &ScreenExploreTest::ReachLinkedWaitScreen, LinkedModeRuns, 1, 1, {74}, 24},
    {"linked exchange", &ScreenExploreTest::ReachLinkedExchange, LinkedModeRuns, 1, 1, {75}, 24},
    {"linked rules display", &ScreenExploreTest::ReachLinkedRules, LinkedModeRuns, 1, 1, {76}, 24},
    {"preparations",
     &ScreenExploreTest::ReachPreparations,
     PreparationsRun,
     1,
     1,
     {1},
     24,
     {{"Down held", "A", "R"}}},
    {"items", &ScreenExploreTest::ReachItemCommands, PreparationsRun, 1, 1, {2}, 24},
    {"pick units", &ScreenExploreTest::ReachPickUnits, PreparationsRun, 1, 1, {3}, 24, {{"Select", "Up"}}},
    {"party item list", &ScreenExploreTest::ReachPartyItemList, PreparationsRun, 1, 1, {4}, 24},
    {"unit status", &ScreenExploreTest::ReachUnitStatus, StatusScreenRuns, 1, 1, {10}, 24},
    {"store", &ScreenExploreTest::ReachStore, PreparationsRun, 1, 1, {11}, 24},
    {"armory", &ScreenExploreTest::ReachArmory, PreparationsRun, 1, 1, {12}, 24},
    {"file menu",
     &ScreenExploreTest::ReachFileMenu,
     FileMenuRuns,
     1,
     1,
     {5},
     24,
     {{"A", "R", "Up", "B"}, {"A", "R", "Right held", "B"}}},
    {"extras",
     &ScreenExploreTest::ReachExtras,
     FileMenuRuns,
     1,
     1,
     {6},
     24,
     // Back to the main list, New's mode choice opened and left.
     {{"B", "Up held", "Up", "Down held", "A", "B", "Up held"}}},
    {"sound room", &ScreenExploreTest::ReachSoundRoom, SoundRoomRuns, 1, 1, {7}, 24},
    {"support viewer",
     &ScreenExploreTest::ReachSupportViewer,
     SupportViewerRuns,
     1,
     1,
     {8},
     24,
     {{"R", "Right held", "R", "A"}}},
    {"support pair", &ScreenExploreTest::ReachSupportPair, SupportViewerRuns, 1, 1, {13}, 24},
    {"link arena",
     &ScreenExploreTest::ReachArenaLobby,
     FileMenuRuns,
     1,
     1,
     {9},
     24,
     // Back to the file menu, slot 0 copied into the last slot: the
     // written panel turns and loads its new title at its thinnest frame.
     {{"B", "Down", "A", "A", "Up held", "A"}}},
    {"practice battle",
     &ScreenExploreTest::ReachPracticeBattle,
     ArenaBattleRuns,
     1,
     1,
     {14},
     24,
     // The give-up question answered No and then Start pressed on the
     // question: both must come back to the battle as drawn. A unit and a
     // target picked, the target's status seen, then the weapon menu
     // opened and cancelled.
     {{"Start", "B", "B"},
      {"Start", "Start"},
      {"A", "R", "B", "A", "B"},
      // A unit's status opened on its items page, turned to the ranks
      // page and back: the items page's frame as when it opened.
      {"R", "Right", "B", "R", "Select", "Right", "Left"}}},
    {"world map",
     &ScreenExploreTest::ReachWorldMap,
     WorldMapRuns,
     1,
     1,
     {15},
     24,
     // The field menu's options opened and left, then the lord's status:
     // its frame pieces and window colours over what the options left.
     {{"Right", "A", "Down", "Down", "A", "B", "A", "Down", "A"}}},
    {"base armory", &ScreenExploreTest::ReachBaseArmory, WorldMapRuns, 1, 1, {16}, 24},
    {"base items", &ScreenExploreTest::ReachBaseItemCommands, WorldMapRuns, 1, 1, {17}, 24},
    // Pick Units places its remaining number by the language; the unit's
    // status lays its pages' words out by it.
    {"pick units in language 1", &ScreenExploreTest::ReachPickUnits, PreparationsRun, 1, 1, {18}, 24, {}, 1},
    {"pick units in language 2", &ScreenExploreTest::ReachPickUnits, PreparationsRun, 1, 1, {19}, 24, {}, 2},
    {"pick units in language 3", &ScreenExploreTest::ReachPickUnits, PreparationsRun, 1, 1, {20}, 24, {}, 3},
    {"unit status in language 2",
     &ScreenExploreTest::ReachUnitStatus,
     StatusScreenRuns,
     1,
     1,
     {21},
     24,
     {},
     2},
    // The convoy full, from the recruit's commands and from the base's item
    // management: its tabs, the take list scrolled past its page.
    // The help opened and the list scrolled, and the list scrolled and the
    // help opened: the same state, the box by the same item.
    {"convoy",
     &ScreenExploreTest::ReachConvoy,
     ConvoyRuns,
     1,
     1,
     {22},
     24,
     {{"Down held", "Down held", "R"}, {"R", "Down held", "Down held"}}},
    {"base convoy",
     &ScreenExploreTest::ReachBaseConvoy,
     ConvoyRuns,
     1,
     1,
     {23},
     24,
     // The help of an item on the take list's last row, the list scrolled.
     {{"Right held", "Right", "Right", "Right", "Left held", "Left", "Left held", "Down held", "Down held",
       "R"}}},
    // A partner's item's help on the list's last row; the help closed and
    // opened again with Select on the page scrolled by a held Right.
    {"trade",
     &ScreenExploreTest::ReachTrade,
     TradeRuns,
     1,
     1,
     {24},
     24,
     {{"Down held", "A", "Left", "Down", "A", "R"},
      {"Down held", "R", "Right held", "Up", "Select", "Select"}}},
    {"item use result", &ScreenExploreTest::ReachItemUseResult, ItemUseRuns, 1, 1, {25}, 24},
    // Every page turned, each page's help opened and closed.
    {"unit list from pick units",
     &ScreenExploreTest::ReachPrepUnitList,
     PrepUnitListRuns,
     1,
     1,
     {26},
     24,
     {{"Right", "R", "B", "Right", "R", "B", "Right", "R", "B", "Right", "R", "B", "Right", "R", "B", "Right",
       "Left"}}},
    {"unit list from the map",
     &ScreenExploreTest::ReachMapUnitList,
     MapUnitListRuns,
     1,
     1,
     {27},
     24,
     {{"Right", "R", "B", "Right", "R", "B", "Right", "R", "B", "Right", "R", "B", "Right", "R", "B", "Right",
       "Left"}}},
    {"chapter status from the map",
     &ScreenExploreTest::ReachMapChapterStatus,
     MapChapterStatusRuns,
     1,
     1,
     {28},
     24,
     // The help opened, closed with R and opened again.
     {{"R", "R", "R"}}},
    {"chapter status from the preparations",
     &ScreenExploreTest::ReachPrepChapterStatus,
     PrepChapterStatusRuns,
     1,
     1,
     {29},
     24,
     // The help opened, closed with R and opened again.
     {{"R", "R", "R"}}},
    {"guide", &ScreenExploreTest::ReachGuide, GuideRuns, 1, 1, {30}, 24},
    {"options", &ScreenExploreTest::ReachOptions, OptionsRun, 1, 1, {31}, 24},
    {"class choice", &ScreenExploreTest::ReachClassChoice, ClassChoiceRuns, 1, 1, {32}, 24},
    {"class confirmation", &ScreenExploreTest::ReachClassConfirmation, ClassChoiceRuns, 1, 1, {33}, 24},
    {"bonus items", &ScreenExploreTest::ReachBonusItems, BonusItemsRun, 1, 1, {34}, 24},
    {"bonus recipients", &ScreenExploreTest::ReachBonusRecipients, BonusItemsRun, 1, 1, {35}, 24},
    {"slot picker", &ScreenExploreTest::ReachSlotPicker, SlotPickerRuns, 1, 1, {36}, 24},
    {"mode choice", &ScreenExploreTest::ReachModeChoice, ModeChoiceRuns, 1, 1, {37}, 24},
};

// The full road's CI walk: one seed, shorter than the main road's, so that
// its 54 start states stay within the test command's time.
constexpr int kFullRoadWalkSteps = 12;

void WriteReport(const std::string& report) {
  if (const char* path = std::getenv("KVD_EXPLORE_REPORT")) {
    if (FILE* file = std::fopen(path, "a")) {
      std::fputs(report.c_str(), file);
      std::fclose(file);
    }
  }
}

// CI's depths and seeds find only the known findings.
void ScreenExploreTest::ExploreAsCi() { WriteReport(Explore(GetParam(), {})); }

// tools/explore.sh: for as long as it is given (KVD_EXPLORE_SECONDS, this
// start state's share, its reach included), every finding reported; or, with
// KVD_EXPLORE_KEYS, the paths given replayed and what they find reported.
void ScreenExploreTest::ExploreAsGiven() {
  const char* seconds = std::getenv("KVD_EXPLORE_SECONDS");
  const char* keys = std::getenv("KVD_EXPLORE_KEYS");
  ExploreRun run;
  if (keys) {
    run.replay = ReplayPaths(keys);
    for (const std::vector<std::string>& path : run.replay)
      for (const std::string& name : path) ASSERT_GE(ExploreKeyIndex(name.c_str()), 0) << "no key " << name;
  } else {
    const char* seed = std::getenv("KVD_EXPLORE_SEED");
    run.seconds = std::atof(seconds);
    run.firstSeed = seed ? static_cast<uint32_t>(std::strtoul(seed, nullptr, 10)) : 1000u;
  }
  const std::string report = Explore(GetParam(), run);
  std::fputs(report.c_str(), stdout);
  WriteReport(report);
}

TEST_P(ScreenExploreTest, FindsOnlyTheKnownFindings) { ExploreAsCi(); }
TEST_P(ScreenExploreTest, ForAsLongAsGiven) { ExploreAsGiven(); }

INSTANTIATE_TEST_SUITE_P(Screens, ScreenExploreTest, ::testing::ValuesIn(kExploreRows),
                         [](const ::testing::TestParamInfo<ExploreRow>& info) {
                           return ExploreParamName(info.param.screen);
                         });

// Every start state again on the full road (tests/harness/full_road_rom.h):
// the same screens with names, numbers and lists at their limits and every
// picture sheet inked tile by tile. CI runs the breadth to depth 1 and one
// walk, shorter than the main road's; tools/explore.sh --full runs them for
// longer.
class FullRoadScreenExploreTest : public ScreenExploreTest {
 public:
  FullRoadScreenExploreTest() { fullRoad_ = true; }
};

// Every start state, on the full road as well.
std::vector<ExploreRow> FullRoadRows() {
  std::vector<ExploreRow> rows(std::begin(kExploreRows), std::end(kExploreRows));
  for (ExploreRow& row : rows) {
    // Breadth to depth 1 without the start state's pairs (the main road's
    // rows try them): the full road's worth is in what its frames show.
    row.depth = 1;
    row.pairDepth = 0;
    row.seeds.resize(1);
    row.walkSteps = kFullRoadWalkSteps;
  }
  return rows;
}

TEST_P(FullRoadScreenExploreTest, FindsOnlyTheKnownFindings) { ExploreAsCi(); }
TEST_P(FullRoadScreenExploreTest, ForAsLongAsGiven) { ExploreAsGiven(); }

INSTANTIATE_TEST_SUITE_P(FullRoad, FullRoadScreenExploreTest, ::testing::ValuesIn(FullRoadRows()),
                         [](const ::testing::TestParamInfo<ExploreRow>& info) {
                           return ExploreParamName(info.param.screen);
                         });

}  // namespace
