// The screen checker over the road's screens: the program on the main road's
// ROM, started as a player starts it, walks each screen of the table below
// through its boxes, prompts and sub-screens with the checker on, and every
// finding must be one of the known faults listed under it. With
// KVD_SCREEN_SWEEP_REPORT naming a file, the whole report is written there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "data/world_map_menu_data.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/icons.h"
#include "engine/display/screen_effects.h"
#include "engine/sound/music_control.h"
#include "engine/ui/menu.h"
#include "events/event_interpreter.h"
#include "events/text/dialogue_box.h"
#include "events/text/dialogue_text.h"
#include "events/text/face_slots.h"
#include "flow/world_map_base_menu.h"
#include "flow/world_map_cursor.h"
#include "flow/world_map_main.h"
#include "link/arena_battle.h"
#include "link/arena_battle_steps.h"
#include "link/arena_effects.h"
#include "link/arena_linked.h"
#include "link/arena_modes.h"
#include "link/arena_results.h"
#include "link/link_arena_state.h"
#include "link/link_error_screen.h"
#include "link/link_lobby.h"
#include "link/serial_link.h"
#include "link/team_list.h"
#include "mapplay/anims/map_battle.h"
#include "mapplay/battle_map_main.h"
#include "mapplay/camera_glide.h"
#include "mapplay/player_phase.h"
#include "mapplay/windows/target_info_windows.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "port/core/video_writes.h"
#include "rules/arena.h"
#include "rules/convoy.h"
#include "rules/items.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/map_sprites.h"
#include "rules/save/game_slots.h"
#include "rules/save/link_arena_save.h"
#include "rules/save/save_memory.h"
#include "rules/unit_states.h"
#include "rules/unit_table.h"
#include "screens/arena.h"
#include "screens/bonus_items.h"
#include "screens/convoy.h"
#include "screens/extras_menu.h"
#include "screens/language_select.h"
#include "screens/party_item_list.h"
#include "screens/pick_units.h"
#include "screens/prep_item_use.h"
#include "screens/prep_items.h"
#include "screens/prep_trade.h"
#include "screens/prep_unit_list.h"
#include "screens/save_menu.h"
#include "screens/sell_screen.h"
#include "screens/shops.h"
#include "screens/sound_room.h"
#include "screens/status_screen.h"
#include "screens/support_viewer.h"
#include "screens/unit_list.h"
#include "tests/harness/arena_records.h"
#include "tests/harness/expected_screen_elements.h"
#include "tests/harness/full_road_data.h"
#include "tests/harness/link_consoles.h"
#include "tests/harness/main_road_rom.h"
#include "tests/harness/road_arena_rom.h"
#include "tests/harness/road_base_save.h"
#include "tests/harness/road_battle_rom.h"
#include "tests/harness/road_cleared_save.h"
#include "tests/harness/road_extras_rom.h"
#include "tests/harness/road_preparations_rom.h"
#include "tests/harness/road_unit_icons.h"
#include "tests/harness/road_walk.h"
#include "tests/harness/save_image_builder.h"
#include "tests/harness/screen_checker.h"
#include "tests/harness/status_screens_rom.h"

namespace {

class ScreenSweepTest;

// The screens swept and the states walked; a row without a walk says why
// the screen is left out.
struct SweepRow {
  const char* screen;
  const char* walked;
  void (ScreenSweepTest::*walk)();
  const char* leftOut;
  // The walk hands the checker the frames to check itself (a second
  // console presents its frames too), instead of every frame presented.
  bool checksItsFrames = false;
};

std::string gSweepWarnings;
void KeepSweepWarning(const char* line) { gSweepWarnings += std::string(line) + "\n"; }

class ScreenSweepTest : public RoadWalkTest, public ::testing::WithParamInterface<SweepRow> {
 public:
  void Sweep();

 protected:
  // The state the next frames show, in the findings.
  void State(const std::string& state) { checker_->SetState(state); }
  // The state `keys` lead to: tapped, then `frames` frames for it to show.
  void Step(const std::string& state, uint16_t keys, int frames) {
    State(state);
    ASSERT_NO_FATAL_FAILURE(Tap(keys));
    ASSERT_NO_FATAL_FAILURE(Frames(frames));
  }

  // A finished game in the save, so that the title's file menu offers the
  // extras.
  void PutClearedSave() const {
    SaveImageBuilder image;
    PutTheClearedGame(image);
  }

  // From power-on with the cleared save to the file menu's extras list.
  // B until the extra run by `script` has ended and the extras list shows
  // again; then the trip must have given back the space it took.
  void BackToTheExtras(const ProcCommand* script, const char* end, const ScreenSpace& before,
                       const char* trip) {
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyB, [&] { return ProcFindByScript(script) == nullptr; }, end));
    ASSERT_NO_FATAL_FAILURE(UntilShows("Bonds"));
    ASSERT_NO_FATAL_FAILURE(Frames(40));
    checker_->CheckSpace(before, trip);
  }

  // The cleared save with a second game whose records let it take bonus
  // items, and an item waiting among the bonuses.
  void PutBonusSave() const {
    SaveImageBuilder image;
    PutTheClearedGame(image);
    SaveSlotPlan game{
        .slot = 1, .chapter = main_road::kNextChapter, .characters = {1, 2}, .permanentFlags = {138}};
    // On the full road the second lord, a joiner, takes gifts too, in a
    // class of a larger figure: the recipients' list shows it under the
    // first's.
    if (fullRoad_) {
      game.characters.push_back(full_road::kSecondLord);
      game.classes = {1, 1, secondLordClass_};
    }
    image.Slot(game);
    BonusEntryBytes item{1, kBonusKindItem, road_extras_rom::kArenaSword};
    std::memcpy(&item[3], "A GIFT", 6);
    image.Bonus(0, item);
  }

  void ToTheExtras(void (ScreenSweepTest::*putSave)() const = &ScreenSweepTest::PutClearedSave) {
    (this->*putSave)();
    ASSERT_NO_FATAL_FAILURE(ToTheTitle());
    const auto menu = [] {
      Proc* proc = ProcFindByScript(kTitleSaveMenuScript);
      return proc ? SaveMenuStateOf(proc) : nullptr;
    };
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyStart, [&] { return menu() != nullptr && Shows("Extra"); }, "the file menu"));
    ASSERT_NO_FATAL_FAILURE(Frames(30));
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyUp, [&] { return NthEntryBit(menu()->entryBits, menu()->cursor) == kEntryExtras; },
        "Extras chosen"));
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyA, [&] { return FindExtrasMenu() != nullptr && Shows("Sound") && Shows("Bonds"); },
        "the extras"));
    ASSERT_NO_FATAL_FAILURE(Frames(30));
    if (checker_) checker_->BeginScreen(screen_);
  }
  // From power-on with the cleared save to the file menu's list.
  void ToTheFileMenu() {
    PutClearedSave();
    ASSERT_NO_FATAL_FAILURE(ToTheTitle());
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyStart, [] { return FileMenuTakesKeys(kSaveMenuLabelMainList); }, "the file menu"));
    ASSERT_NO_FATAL_FAILURE(Frames(30));
    if (checker_) checker_->BeginScreen(screen_);
  }
  // B until the file menu's list takes keys again; then the trip must have
  // given back the space it took.
  void BackToTheFileMenu(const ScreenSpace& before, const std::string& trip) {
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyB, [] { return FileMenuTakesKeys(kSaveMenuLabelMainList); }, "the file menu after " + trip));
    ASSERT_NO_FATAL_FAILURE(Frames(40));
    checker_->CheckSpace(before, trip);
  }

  // The arena's records as a practice leaves them, written while the
  // extras wait: a team kept and the rules entry unlocked.
  static void PutArenaRecords() {
    if (!IsSaveBlockValid(kLinkArenaBlock)) InitLinkArenaSave();
    arena_records::PutPracticeRecords(1, main_road::kFootClass);
  }
  // A team kept in the arena's first slot, "KEPT": the road's first
  // character as the cleared save keeps him, armed with the arena's sword.
  static void PutPracticeTeam() {
    arena_records::PutPracticeTeam(1, main_road::kFootClass, road_extras_rom::kArenaSword);
  }
  static ArenaLobbyState* ArenaLobby() {
    Proc* lobby = ProcFindByScript(kArenaLobbyScript);
    return lobby && IsArenaLobbyTakingInput(lobby) ? ProcUserArea<ArenaLobbyState>(lobby) : nullptr;
  }
  // The arena's mode run by `script` takes keys: faded in, its routine
  // running.
  static bool ArenaModeWaits(const ProcCommand* script) {
    Proc* proc = ProcFindByScript(script);
    return proc && proc->holdCount == 0 && proc->routine && proc->routine != ProcSleepRoutine;
  }
  // B until the lobby takes keys again; then the trip must have given back
  // the space it took.
  void BackToTheLobby(const ScreenSpace& before, const char* trip) {
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyB, [] { return ArenaLobby() != nullptr; }, "the lobby after " + std::string(trip)));
    ASSERT_NO_FATAL_FAILURE(Frames(40));
    checker_->CheckSpace(before, trip);
  }
  // Down until the lobby's hand is on `entry`, and A until its mode takes
  // keys.
  void OpenArenaMode(int entry, const ProcCommand* script, const std::string& what) {
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyDown, [&] { return ArenaLobby() && ArenaLobby()->cursor == entry; }, what + "'s entry"));
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyA, [&] { return ArenaModeWaits(script); }, what));
  }

  // With KVD_SCREEN_SWEEP_PICTURES naming a folder, the last picture is
  // written there (PPM) as `name`, to be looked at.
  void Snap(const std::string& name) {
    const char* folder = std::getenv("KVD_SCREEN_SWEEP_PICTURES");
    if (!folder || !Picture()) return;
    if (FILE* file = std::fopen((std::string(folder) + "/" + name + ".ppm").c_str(), "wb")) {
      std::fprintf(file, "P6\n240 160\n255\n");
      for (int n = 0; n < 240 * 160; ++n) {
        const uint32_t pixel = Picture()[n];
        const uint8_t rgb[3] = {static_cast<uint8_t>(pixel), static_cast<uint8_t>(pixel >> 8),
                                static_cast<uint8_t>(pixel >> 16)};
        std::fwrite(rgb, 1, 3, file);
      }
      std::fclose(file);
    }
  }

  // R: the unit's status, faded in.
  void OpenTheStatusWithR() {
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyR, [] { return ProcFindByScript(kStatusScreenScript) != nullptr; }, "the unit's status"));
    ASSERT_NO_FATAL_FAILURE(Until([] { return !IsBrightnessFadeInRunning(); }, "the fade-in"));
    ASSERT_NO_FATAL_FAILURE(Frames(40));
  }
  // From pick units, Select: the unit list, faded in; B back.
  void OpenTheUnitListWithSelect() {
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeySelect, [] { return ProcFindByScript(kUnitListPrepScript) != nullptr; }, "the unit list"));
    ASSERT_NO_FATAL_FAILURE(Until([] { return !IsBrightnessFadeInRunning(); }, "the fade-in"));
    ASSERT_NO_FATAL_FAILURE(Frames(60));
  }
  void CloseTheUnitList() {
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyB, [] { return ProcFindByScript(kUnitListPrepScript) == nullptr; }, "the unit list's end"));
    ASSERT_NO_FATAL_FAILURE(Until([] { return !IsBrightnessFadeInRunning(); }, "the fade-in"));
    ASSERT_NO_FATAL_FAILURE(Frames(40));
  }

  // A dialogue's yes/no choice takes keys only once its opening wait is
  // over and its step runs.
  static bool DialogueChoiceTakesKeys() {
    const Proc* choice = ProcFindByScript(kDialogueChoiceScript);
    return choice != nullptr && choice->currentCommand > kDialogueChoiceScript + 1 &&
           choice->routine != nullptr;
  }

  // Opens R's help, lets it grow and type, and closes it with B.
  void HelpRoundTrip(const std::string& where) {
    const ScreenSpace before = ScreenChecker::TakeSpace();
    ASSERT_NO_FATAL_FAILURE(Step(where + ": R's help", kKeyR, 40));
    ASSERT_NO_FATAL_FAILURE(Step(where + ": help closed", kKeyB, 30));
    checker_->CheckSpace(before, where + ": R's help opened and closed");
  }

  // A second console on the link, in this program: from the state live
  // now, both consoles are copies of it; from here on every frame of the
  // walk's console (console 0, the master) is preceded by a frame of the
  // second, played by `secondKeys`, and by the transfers between frames.
  // The checker follows console 0 alone: the second's video writes and
  // frames are not its.
  void LinkASecondConsole() {
    link_ = std::make_unique<LinkConsoles>(2);
    link_->Enter(0);
    beforeEachFrame_ = [this] {
      link_->Leave();
      link_->Enter(1);
      const VideoWriteObserver observer = gVideoWriteObserver;
      gVideoWriteObserver = nullptr;
      stepper_.Host().boundKeys = secondPlays_ ? ArenaPlayerKeys(second_) : 0;
      const int presented = stepper_.Host().presentedFrames;
      const bool ran = stepper_.RunGameFrames(1);
      // The second console's frame is not one of the walk's frames.
      stepper_.Host().presentedFrames = presented;
      gVideoWriteObserver = observer;
      link_->Leave();
      link_->Transfer();
      link_->Enter(0);
      ASSERT_TRUE(ran) << "the second console's frame";
    };
  }
  // The link gone again, before the fixture's end: the live state is
  // console 0's.
  void UnlinkTheSecondConsole() {
    beforeEachFrame_ = nullptr;
    link_.reset();
  }

  // What a player who plays along presses on the console in: the lobby's
  // linked battle (the third entry), the first team, the master's Start
  // on the wait screen, A in its own phase and on every question, A on the
  // standings and the result; a tap every twelve frames.
  struct ArenaPlayer {
    int tick = 0;
    bool joins = true;  // from the lobby into the linked battle
  };
  static Proc* LinkedMode() { return ProcFindByScript(kLinkedModeScript); }
  static bool AtTheWaitScreen() {
    Proc* linked = LinkedMode();
    return linked && linked->holdCount == 0 && linked->routine == LinkWaitLoop;
  }
  static bool TeamListAt(int label) {
    Proc* list = ProcFindByScript(kTeamListScript);
    return list && list->holdCount == 0 && list->routine && list->routine != ProcSleepRoutine &&
           ProcScriptLabel(list) == label && ProcUserArea<TeamListState>(list)->scrollAnimation == 0;
  }
  static uint16_t ArenaPlayerKeys(ArenaPlayer& player) {
    if (++player.tick % 12 != 0) return 0;
    if (const ArenaLobbyState* lobby = ArenaLobby()) {
      if (!player.joins) return 0;
      return lobby->cursor < kLinkedBattleEntry   ? kKeyDown
             : lobby->cursor > kLinkedBattleEntry ? kKeyUp
                                                  : kKeyA;
    }
    if (TeamListAt(kTeamListAtActions) || TeamListAt(kTeamListAtTeams)) return kKeyA;
    if (AtTheWaitScreen()) {
      const bool master = gLinkDriver->masterFlag == 0;
      return master && ProcUserArea<LinkedBattleState>(LinkedMode())->shownMessage == kLinkedMsgMasterStart
                 ? kKeyStart
                 : 0;
    }
    if (const Proc* choice = ProcFindByScript(kDialogueChoiceScript))
      return choice->routine == ProcSleepRoutine ? 0 : kKeyA;
    if (ProcFindByScript(kArenaOwnPhaseScript)) return kKeyA;
    if (IsArenaStandingsTakingInput() || ProcFindByScript(kBattleResultScript)) return kKeyA;
    return 0;
  }
  // The state console 0 shows, for the findings.
  static std::string LinkedState() {
    if (mainLoopRoutine == LinkErrorScreenFirstFrame || mainLoopRoutine == LinkErrorScreenKeys)
      return "link arena: the communication-error screen";
    if (ProcFindByScript(kBattleResultScript)) return "link arena: the battle result";
    if (ProcFindByScript(kArenaStandingsScript)) return "link arena: the standings";
    if (IsArenaBattleRunning()) return "link arena: the linked battle";
    if (AtTheWaitScreen()) return "link arena: the wait screen";
    if (LinkedMode()) return "link arena: the parameters, the roulette, the rules and the team exchange";
    if (ProcFindByScript(kTeamListScript)) return "link arena: the linked battle's team list";
    return "link arena: the lobby";
  }
  // Both consoles from the lobby to the wait screen, console 0 by the
  // walk's taps and the second by its player.
  void BothToTheWaitScreen() {
    ASSERT_NO_FATAL_FAILURE(Until([] { return ArenaLobby() != nullptr; }, "the lobby"));
    ASSERT_NO_FATAL_FAILURE(Frames(20));
    State("link arena: the linked battle's team list");
    ASSERT_NO_FATAL_FAILURE(OpenArenaEntry(
        kLinkedBattleEntry, [] { return TeamListAt(kTeamListAtActions); }, "the linked battle's team list"));
    ASSERT_NO_FATAL_FAILURE(Frames(20));
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyA, [] { return TeamListAt(kTeamListAtTeams); }, "the teams"));
    ASSERT_NO_FATAL_FAILURE(Frames(20));
    State("link arena: the wait screen");
    ASSERT_NO_FATAL_FAILURE(TapUntil(kKeyA, AtTheWaitScreen, "the wait screen"));
    ASSERT_NO_FATAL_FAILURE(Frames(60));
  }
  // Down or Up until the lobby's hand is on `entry`, and A until `open`.
  void OpenArenaEntry(int entry, const std::function<bool()>& open, const std::string& what) {
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        ArenaLobby() && ArenaLobby()->cursor > entry ? kKeyUp : kKeyDown,
        [&] { return ArenaLobby() && ArenaLobby()->cursor == entry; }, what + "'s entry"));
    ASSERT_NO_FATAL_FAILURE(TapUntil(kKeyA, open, what));
  }

  // From the base menu's picker: B until the world map is set up again
  // under the node menu, then B to the free cursor; the whole trip must
  // have given back the space it took.
  void BackToTheFreeCursor(const ScreenSpace& before, const std::string& trip) {
    State("the world map after " + trip);
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyB, [] { return ProcFindByScript(kGmapBaseMenuScript) == nullptr && NodeMenu() != nullptr; },
        "the node menu after " + trip));
    ASSERT_NO_FATAL_FAILURE(Until([] { return !IsBrightnessFadeInRunning(); }, "the fade-in"));
    ASSERT_NO_FATAL_FAILURE(Frames(30));
    ASSERT_NO_FATAL_FAILURE(TapUntil(kKeyB, AtTheFreeCursor, "the free cursor after " + trip));
    ASSERT_NO_FATAL_FAILURE(Frames(40));
    ASSERT_TRUE(Shows(road_base_save::kBaseName)) << Text();
    checker_->CheckSpace(before, trip);
  }

  static bool ItemsCommandsTakeKeys() {
    Proc* items = ProcFindByScript(kPrepItemsScript);
    return items && ProcScriptLabel(items) == kPrepItemsLabelCommands;
  }

  // The second lord's class in the bonus items' save on the full road.
  int secondLordClass_ = road_preparations_rom::kPromotedClass;

  static constexpr int kLinkedBattleEntry = 2;
  static constexpr int kLinkedBattleFrameLimit = 20000;
  std::unique_ptr<LinkConsoles> link_;
  ArenaPlayer master_{0, false};  // console 0's, once on the wait screen
  ArenaPlayer second_;            // the second console's player
  bool secondPlays_ = true;

 public:
  void WalkItemsPartnerChoice();
  void WalkTradeAfterTheFade();
  void WalkItemUse();
  void WalkArmorySell();
  // From "Buy or sell?": the sell list, R's help, two prompts answered no.
  void SellList(const std::string& shop);
  void WalkSupports();
  void WalkStore();
  // From a unit's Items commands: Stow, Store, its take list, R's help, the
  // last tab, an item taken.
  void StoreFromTheCommands(const std::string& where);
  void WalkMapStatus();
  // From power-on to pick units, faded in.
  void ToPickUnits();
  void WalkPickUnits();
  void WalkArmoryBuy();
  // From "Buy or sell?": the buy list, R's help, scrolled to the end, the
  // prompt answered no, B back.
  void BuyList(const std::string& shop);
  void ToTheBasesShop(int kind, const std::string& shop);
  void LeaveTheBasesShop(const ScreenSpace& before, const std::string& shop);
  void WalkBaseArmory();
  void WalkBaseVendor();
  void WalkBaseStore();
  void WalkPickUnitsPages();
  void WalkEveryIconPlace();
  // On the chapter's map: the player phase's free cursor, settled.
  // The unit on an arena cell: selected, staying, the action menu's Arena.
  void EnterTheArena(MapUnit* unit, const std::string& who);
  // From power-on to chapter 2's map with the arena's patch on the road.
  void ToTheArenasMap(road_arena::Duel duel);
  // From the free cursor: the first character's Arena, yes to the bet, the
  // combatants, the duel's start.
  void TheFirstCharacterTakesTheBet();
  void BackOnTheMapAfterTheArena();
  void WalkArenaOnTheMap();
  void WalkArenaPayOut();
  // The same walks with the text language chosen at power-on.
  template <int language, void (ScreenSweepTest::*walk)()>
  void InLanguage() {
    language_ = language;
    (this->*walk)();
  }
  void WalkClassChange();
  void WalkSoundRoom();
  void WalkSupportViewer();
  void WalkLinkArena();
  void WalkArenaRankingsAndRules();
  void WalkFileMenu();
  void WalkPartyItemList();
  // The full road's item screens for the joiner whose name is the widest,
  // wider than their name rooms: from a unit's commands, B back to the grid,
  // the hand on him, A: his commands; A on `command` until `script` runs,
  // faded in.
  void OpenTheWidestNamesScreen(int command, const ProcCommand* script, const std::string& state);
  void WalkBonusItems();
  // The same with the second lord in the class drawn 32 x 32.
  void WalkBonusItemsWithTheWidestLord() {
    secondLordClass_ = road_preparations_rom::kSecondPromotedClass;
    WalkBonusItems();
  }
  void WalkNoticeBox();
  void ToThePracticeBattle();
  void WalkPracticeBattle();
  void WalkGivingUp();
  void ToTheLinkedBattle();
  // Both consoles' players play along until `done`.
  void PlayLinked(const std::function<bool()>& done, const std::string& what);
  void WalkSellScreen();
  void WalkLinkedBattle();
  void WalkLinkError();
  // The full road's own walks.
  void WalkEveryUnitsPanel();
  void WalkThePartyListsTabs();
  void WalkTheStoresTabs();
  void WalkTheCarriersStatus();
  void WalkTheTargetWindowsFigures();
  void WalkEveryTeamsUnits();
  void WalkPickUnitsToTheEnd();

 private:
  // From power-on to chapter 2's map, its state at its limits
  // (full_road::FillFullMap), the player's phase idle.
  void ToTheFullMap();
  // Down held until the hand of a list stays on its row: the list scrolled
  // to its end. `cursor` answers the hand's row.
  void ScrollToTheEnd(const std::function<int()>& cursor, const std::string& what);
  // Every tab of the item list whose hand `cursor` answers, each scrolled to
  // its end, then the next tab.
  void EveryTabScrolled(const std::function<int()>& cursor, const std::string& list);
};

void ScreenSweepTest::WalkItemsPartnerChoice() {
  ASSERT_NO_FATAL_FAILURE(ToThePreparations());
  State("grid");
  ASSERT_NO_FATAL_FAILURE(ToTheRecruitsCommands());
  State("commands");
  ASSERT_NO_FATAL_FAILURE(Frames(20));
  ASSERT_NO_FATAL_FAILURE(HelpRoundTrip("commands"));
  const ScreenSpace before = ScreenChecker::TakeSpace();
  State("partner choice");
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));  // Trade
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  ASSERT_NO_FATAL_FAILURE(Step("commands after the partner choice", kKeyB, 40));
  checker_->CheckSpace(before, "the partner choice and back");
  ASSERT_NO_FATAL_FAILURE(Step("partner choice again", kKeyA, 40));
  ASSERT_NO_FATAL_FAILURE(Step("partner choice: the partner's status", kKeyR, 90));
  ASSERT_NO_FATAL_FAILURE(Step("partner choice: the status's next page", kKeyRight, 40));
  ASSERT_NO_FATAL_FAILURE(Step("partner choice after the status", kKeyB, 90));
  ASSERT_NO_FATAL_FAILURE(Step("commands after the status", kKeyB, 40));
}

void ScreenSweepTest::WalkTradeAfterTheFade() {
  ASSERT_NO_FATAL_FAILURE(ToThePreparations());
  ASSERT_NO_FATAL_FAILURE(ToTheRecruitsCommands());
  State("partner choice");
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));  // Trade
  ASSERT_NO_FATAL_FAILURE(Frames(30));
  State("trade after the fade");
  // On the full road the partner is the joiner whose name is the widest.
  if (fullRoad_) {
    ASSERT_NO_FATAL_FAILURE(ItemsHandOn(full_road::kWidestJoiner));
  }
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyA, [] { return ProcFindByScript(kPrepTradeScript) != nullptr; }, "the trade"));
  ASSERT_NO_FATAL_FAILURE(Until([] { return !IsBrightnessFadeInRunning(); }, "the fade-in"));
  ASSERT_NO_FATAL_FAILURE(Frames(30));
  ASSERT_NO_FATAL_FAILURE(HelpRoundTrip("trade"));
  State("trade: the pick and a swap");
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyRight));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
  ASSERT_NO_FATAL_FAILURE(Frames(20));
  ASSERT_NO_FATAL_FAILURE(Step("items after the trade", kKeyB, 60));
}

void ScreenSweepTest::WalkItemUse() {
  ASSERT_NO_FATAL_FAILURE(ToThePreparations());
  ASSERT_NO_FATAL_FAILURE(ToTheRecruitsCommands());
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));  // Use, below Trade
  State("item list");
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyA, [] { return ProcFindByScript(kPrepItemUseScript) != nullptr; }, "Use"));
  ASSERT_NO_FATAL_FAILURE(Until([] { return !IsBrightnessFadeInRunning(); }, "the fade-in"));
  ASSERT_NO_FATAL_FAILURE(Frames(30));
  for (int prompt = 1; prompt <= 3; ++prompt) {
    // The help box opens between the first prompt and the second.
    if (prompt == 2) {
      ASSERT_NO_FATAL_FAILURE(HelpRoundTrip("item list"));
    }
    const ScreenSpace before = ScreenChecker::TakeSpace();
    State("prompt " + std::to_string(prompt));
    ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "Use it?"));
    ASSERT_NO_FATAL_FAILURE(Frames(20));
    ASSERT_NO_FATAL_FAILURE(Step("prompt " + std::to_string(prompt) + " answered no", kKeyB, 20));
    checker_->CheckSpace(before, "prompt " + std::to_string(prompt) + " answered");
  }
  if (!fullRoad_) return;
  // On the full road, the joiner whose name is the widest, given the
  // recruit's booster with his power a point below its cap, so that he has
  // an item to use: his Use, the screen with his name and class.
  State("commands after the item list");
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyB, [] { return ProcFindByScript(kPrepItemUseScript) == nullptr; }, "the item list's end"));
  ASSERT_NO_FATAL_FAILURE(Until([] { return !IsBrightnessFadeInRunning(); }, "the fade-in"));
  ASSERT_NO_FATAL_FAILURE(Frames(20));
  MapUnit* widest = FindUnitByCharacter(full_road::kWidestJoiner);
  ASSERT_NE(widest, nullptr);
  widest->items[kUnitItemSlots - 1] = static_cast<uint16_t>(
      road_preparations_rom::kBooster | (ItemMaxUses(road_preparations_rom::kBooster) & 0xFF) << 8);
  widest->power = static_cast<int8_t>(widest->power - 1);
  ASSERT_NO_FATAL_FAILURE(
      OpenTheWidestNamesScreen(kPrepItemsUse, kPrepItemUseScript, "the widest name's item list"));
}

void ScreenSweepTest::OpenTheWidestNamesScreen(int command, const ProcCommand* script,
                                               const std::string& state) {
  State("the grid");
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyB, [] { return ProcScriptLabel(ProcFindByScript(kPrepItemsScript)) == kPrepItemsLabelGrid; },
      "the grid"));
  ASSERT_NO_FATAL_FAILURE(Frames(20));
  State("the grid: the widest name");
  ASSERT_NO_FATAL_FAILURE(ItemsHandOn(full_road::kWidestJoiner));
  State("the widest name's commands");
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyA, [&] { return Shows(road_preparations_rom::kItemsCommandWords[0]) && Shows("Arms"); },
      "his commands"));
  ASSERT_NO_FATAL_FAILURE(Frames(20));
  ASSERT_NO_FATAL_FAILURE(
      GridHandTo([] { return ProcUserArea<PrepItemsProc>(ProcFindByScript(kPrepItemsScript))->command; },
                 command, 2, "the command's hand"));
  State(state);
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyA, [&] { return ProcFindByScript(script) != nullptr; }, state));
  ASSERT_NO_FATAL_FAILURE(Until([] { return !IsBrightnessFadeInRunning(); }, "the fade-in"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
}

void ScreenSweepTest::WalkArmorySell() {
  ASSERT_NO_FATAL_FAILURE(ToThePreparations());
  ASSERT_NO_FATAL_FAILURE(ToTheRecruitsCommands());
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyRight));
  State("armory: buy or sell");
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "Buy or sell?"));
  ASSERT_NO_FATAL_FAILURE(SellList(""));
}

void ScreenSweepTest::SellList(const std::string& shop) {
  State(shop + "armory: buy or sell");
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyRight, road_preparations_rom::kRopeName));
  State(shop + "sell list");
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "What to sell?"));
  ASSERT_NO_FATAL_FAILURE(Frames(30));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
  for (int prompt = 1; prompt <= 2; ++prompt) {
    // The help box opens between the first prompt and the second.
    if (prompt == 2) {
      ASSERT_NO_FATAL_FAILURE(HelpRoundTrip(shop + "sell list"));
    }
    const ScreenSpace before = ScreenChecker::TakeSpace();
    State(shop + "sell prompt " + std::to_string(prompt));
    ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "For "));
    ASSERT_NO_FATAL_FAILURE(Until(DialogueChoiceTakesKeys, "the sale's yes/no choice"));
    State(shop + "sell prompt " + std::to_string(prompt) + " answered no");
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyB));
    // The shopkeeper asks again, as before the prompt.
    ASSERT_NO_FATAL_FAILURE(UntilShows("What to sell?"));
    ASSERT_NO_FATAL_FAILURE(Frames(30));
    checker_->CheckSpace(before, shop + "sell prompt " + std::to_string(prompt) + " answered");
  }
}

void ScreenSweepTest::WalkSupports() {
  ASSERT_NO_FATAL_FAILURE(ToThePreparations());
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
  ASSERT_NO_FATAL_FAILURE(UntilShows("Read the supports"));
  State("supports: units");
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "Supports seen"));
  ASSERT_NO_FATAL_FAILURE(Frames(30));
  State("supports: pairs");
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "Pairs"));
  ASSERT_NO_FATAL_FAILURE(Frames(30));
  ASSERT_NO_FATAL_FAILURE(Step("supports: back to the units", kKeyB, 40));
}

void ScreenSweepTest::WalkStore() {
  ASSERT_NO_FATAL_FAILURE(ToThePreparations());
  ASSERT_NO_FATAL_FAILURE(ToTheRecruitsCommands());
  ASSERT_NO_FATAL_FAILURE(StoreFromTheCommands(""));
}

void ScreenSweepTest::StoreFromTheCommands(const std::string& where) {
  using namespace road_preparations_rom;
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyRight));  // Stow
  State(where + "commands: Stow");
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyA, [&] { return !ShowsTheRecruitsItems(); }, "her items stowed"));
  ASSERT_NO_FATAL_FAILURE(Frames(30));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyLeft));  // Store
  State(where + "store: give or take");
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "Give or take?"));
  ASSERT_NO_FATAL_FAILURE(Frames(30));
  State(where + "store: take list");
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "What to take?"));
  ASSERT_NO_FATAL_FAILURE(HelpRoundTrip(where + "store: take list"));
  State(where + "store: the last tab");
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyLeft, kPromotionName));
  State(where + "store: an item taken");
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "3/100"));
  ASSERT_NO_FATAL_FAILURE(Frames(20));
}

void ScreenSweepTest::WalkMapStatus() {
  ASSERT_NO_FATAL_FAILURE(ToThePreparations());
  for (int entry = 0; entry < 3; ++entry) ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));  // Map
  State("map menu");
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "Formation"));
  ASSERT_NO_FATAL_FAILURE(Frames(60));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
  State("formation: the map");
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyA, [&] { return !Shows("Formation"); }, "the map"));
  ASSERT_NO_FATAL_FAILURE(Frames(30));
  State("unit status");
  ASSERT_NO_FATAL_FAILURE(OpenTheStatusWithR());
  for (int page = 2; page <= 3; ++page) {
    ASSERT_NO_FATAL_FAILURE(Step("unit status: page " + std::to_string(page), kKeyRight, 40));
  }
  ASSERT_NO_FATAL_FAILURE(Step("unit status: the next unit", kKeyDown, 60));
  ASSERT_NO_FATAL_FAILURE(HelpRoundTrip("unit status"));
  ASSERT_NO_FATAL_FAILURE(Step("the map after the status", kKeyB, 60));
}

void ScreenSweepTest::WalkClassChange() {
  using namespace road_preparations_rom;
  ASSERT_NO_FATAL_FAILURE(ToThePreparations());
  ASSERT_NO_FATAL_FAILURE(ToTheRecruitsCommands());
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));  // Use
  State("item use");
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "a soldier"));
  State("the Crest's prompt");
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "Use it?"));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyLeft));
  State("class choice");
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
  ASSERT_NO_FATAL_FAILURE(Until([&] { return Shows(kPromotedClassName) && Shows(kSecondPromotedClassName); },
                                "the class choice"));
  ASSERT_NO_FATAL_FAILURE(Frames(30));
  ASSERT_NO_FATAL_FAILURE(Step("class choice: the second class", kKeyDown, 40));
  State("class choice: the confirmation");
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyA, [&] { return Shows("Yes") && Shows("No"); }, "the confirmation"));
  ASSERT_NO_FATAL_FAILURE(Step("class choice: the confirmation cancelled", kKeyB, 40));
  State("class choice: confirmed");
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyA, [&] { return Shows("Yes") && Shows("No"); }, "the confirmation"));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
  State("the promotion");
  ASSERT_NO_FATAL_FAILURE(
      Until([&] { return Shows(kSecondPromotedClassName) && Shows("LV"); }, "the level-up box"));
  State("the level-up box after the promotion");
  ASSERT_NO_FATAL_FAILURE(Until([&] { return Shows(kSecondPromotedClassName) && Shows(kBoosterName); },
                                "the item-use screen again"));
  State("item use after the promotion");
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  ASSERT_NO_FATAL_FAILURE(Step("the commands after the promotion", kKeyB, 90));
}

void ScreenSweepTest::ToPickUnits() {
  ASSERT_NO_FATAL_FAILURE(ToThePreparations());
  State("pick units");
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyA, [] { return ProcFindByScript(kPickUnitsScript) != nullptr; }, "Pick Units"));
  ASSERT_NO_FATAL_FAILURE(Until([] { return !IsBrightnessFadeInRunning(); }, "the fade-in"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
}

void ScreenSweepTest::WalkPickUnits() {
  ASSERT_NO_FATAL_FAILURE(ToPickUnits());
  State("pick units: a unit left out and picked again");
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
  ASSERT_NO_FATAL_FAILURE(Frames(20));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
  ASSERT_NO_FATAL_FAILURE(Frames(20));
  ASSERT_NO_FATAL_FAILURE(HelpRoundTrip("pick units"));
  ASSERT_NO_FATAL_FAILURE(Step("pick units: the unit's status", kKeyR, 90));
  ASSERT_NO_FATAL_FAILURE(Step("pick units after the status", kKeyB, 90));
  ASSERT_NO_FATAL_FAILURE(Step("the main menu after pick units", kKeyB, 60));
}

void ScreenSweepTest::WalkPickUnitsPages() {
  ASSERT_NO_FATAL_FAILURE(ToPickUnits());
  State("pick units: Select's unit list");
  ASSERT_NO_FATAL_FAILURE(OpenTheUnitListWithSelect());
  const std::string first = Text();
  // The road's first character has three support partners; the supports
  // page names those with a unit on his row: the second character and the
  // recruit (the third character has no unit in the preparations). The
  // recruit is known from her name's second letter: the full road's second
  // character, a translation's width past her place, runs over the first
  // (a known fault: a name wider than its line).
  const auto partnersShown = [&] {
    for (const std::string& line : Lines())
      if (line.rfind(status_screens_rom::kCharacterNames[0], 0) == 0 &&
          line.find(status_screens_rom::kCharacterNames[1]) != std::string::npos &&
          line.find(std::string(road_preparations_rom::kRecruitName).substr(1, 3)) != std::string::npos)
        return true;
    return false;
  };
  for (int page = 1; page < 8 && !partnersShown(); ++page) {
    ASSERT_NO_FATAL_FAILURE(Step("pick units: page " + std::to_string(page), kKeyRight, 30));
  }
  ASSERT_TRUE(partnersShown()) << Text();
  ASSERT_NO_FATAL_FAILURE(HelpRoundTrip("pick units' supports page"));
  State("pick units: back to the first page");
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyLeft, [&] { return Text() == first; }, "the first page"));
  ASSERT_NO_FATAL_FAILURE(Frames(30));
  State("pick units after the unit list");
  ASSERT_NO_FATAL_FAILURE(CloseTheUnitList());
  ASSERT_NO_FATAL_FAILURE(Step("the main menu after pick units", kKeyB, 60));
}

void ScreenSweepTest::WalkEveryIconPlace() {
  ASSERT_NO_FATAL_FAILURE(road_unit_icons::PutEveryIconPlace(rom_));
  rom_.Install();
  ASSERT_NO_FATAL_FAILURE(ToPickUnits());
  MapUnit* unit = FindUnitByCharacter(road_unit_icons::kCharacter);
  ASSERT_NE(unit, nullptr);
  road_unit_icons::FillEveryIconPlace(*unit);
  // On the full road he carries Brisa, as on the full road's map: her name,
  // a translation's width, in the status's rescue line.
  if (fullRoad_) {
    MapUnit* carried = FindUnitByCharacter(road_battle::kBrisa);
    ASSERT_NE(carried, nullptr);
    RescueUnit(unit, carried);
  }
  const char* const name = status_screens_rom::kCharacterNames[road_unit_icons::kCharacter - 1];
  State("pick units: the status of the unit with every icon");
  ASSERT_NO_FATAL_FAILURE(OpenTheStatusWithR());
  ASSERT_TRUE(Shows(name)) << Text();
  Snap("icons-status-1");
  ASSERT_NO_FATAL_FAILURE(Step("the status: the items page", kKeyRight, 40));
  Snap("icons-status-2");
  ASSERT_NO_FATAL_FAILURE(Step("the status: the ranks page", kKeyRight, 40));
  Snap("icons-status-3");
  for (const char* partner : road_unit_icons::kShownPartners) ASSERT_TRUE(Shows(partner)) << Text();
  for (const char* partner : road_unit_icons::kSkippedPartners) ASSERT_FALSE(Shows(partner)) << Text();
  ASSERT_NO_FATAL_FAILURE(HelpRoundTrip("the status's ranks page"));
  ASSERT_NO_FATAL_FAILURE(Step("the status: the first page again", kKeyRight, 40));
  ASSERT_NO_FATAL_FAILURE(Step("the status: back to the ranks page", kKeyLeft, 40));
  State("pick units after the status");
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyB, [] { return ProcFindByScript(kStatusScreenScript) == nullptr; }, "the status's end"));
  ASSERT_NO_FATAL_FAILURE(Until([] { return !IsBrightnessFadeInRunning(); }, "the fade-in"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  State("pick units: Select's unit list");
  ASSERT_NO_FATAL_FAILURE(OpenTheUnitListWithSelect());
  // Every page (the supports page names only the partners with a unit, as
  // the unit list's pages row shows).
  for (int page = 2; page <= 6; ++page) {
    ASSERT_NO_FATAL_FAILURE(Step("the unit list: page " + std::to_string(page), kKeyRight, 30));
    Snap("icons-list-" + std::to_string(page));
  }
  State("the unit list: back to the first page");
  for (int page = 5; page >= 1; --page) ASSERT_NO_FATAL_FAILURE(Tap(kKeyLeft));
  ASSERT_NO_FATAL_FAILURE(Frames(30));
  State("pick units after the unit list");
  ASSERT_NO_FATAL_FAILURE(CloseTheUnitList());
}

void ScreenSweepTest::EnterTheArena(MapUnit* unit, const std::string& who) {
  gBattleMapGrids.TerrainMap[unit->y][unit->x] = road_arena::kArenaTerrain;
  State("the map: " + who + " on an arena cell");
  ASSERT_NO_FATAL_FAILURE(MapCursorTo(unit->x, unit->y));
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyA,
      [] {
        const Proc* phase = ProcFindByScript(kPlayerPhaseScript);
        return phase && phase->routine == PlayerPhaseChooseDestination;
      },
      who + "'s move"));
  ASSERT_NO_FATAL_FAILURE(Frames(10));
  State("the map: " + who + "'s action menu");
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyA, [] { return FindMenu() != nullptr; }, who + "'s action menu"));
  ASSERT_NO_FATAL_FAILURE(Frames(20));
  ASSERT_TRUE(Shows("Arena")) << Text();
  int arena = -1;
  for (int i = 0; i < FindMenu()->itemCount; ++i)
    if (FindMenu()->items[i]->definition->itemId == road_arena::kArenaCommand) arena = i;
  ASSERT_GE(arena, 0) << Text();
  while (FindMenu()->current != arena) ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
  State("the arena: the keeper's greeting (" + who + ")");
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
  ASSERT_NO_FATAL_FAILURE(UntilShows(road_arena::kGreeting));
  ASSERT_NO_FATAL_FAILURE(Frames(20));
  Snap("arena-greeting");
  State("the arena: the bet question (" + who + ")");
  ASSERT_NO_FATAL_FAILURE(TapUntil(kKeyA, DialogueChoiceTakesKeys, "the bet's yes/no choice"));
  ASSERT_NO_FATAL_FAILURE(Frames(20));
  ASSERT_TRUE(Shows(road_arena::kBetQuestion)) << Text();
  Snap("arena-question");
}

void ScreenSweepTest::ToTheArenasMap(road_arena::Duel duel) {
  road_arena::PutArena(rom_, duel);
  rom_.Install();
  ASSERT_NO_FATAL_FAILURE(ToThePreparations());
  State("the chapter's map");
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyStart));
  ASSERT_NO_FATAL_FAILURE(Until(MapIdle, "the chapter's map"));
  ASSERT_NO_FATAL_FAILURE(Frames(30));
}

void ScreenSweepTest::TheFirstCharacterTakesTheBet() {
  const int gold = GetPartyGold();
  MapUnit* first = FindUnitByCharacter(1);
  ASSERT_NE(first, nullptr);
  ASSERT_NO_FATAL_FAILURE(EnterTheArena(first, "the first character"));
  State("the arena: the bet paid and the combatants");
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
  ASSERT_NO_FATAL_FAILURE(UntilShows(road_arena::kBetPaid));
  ASSERT_NO_FATAL_FAILURE(Frames(20));
  ASSERT_EQ(GetPartyGold(), gold - GetArenaValue());
  ASSERT_TRUE(Shows(road_arena::kOpponentName)) << Text();
  Snap("arena-combatants");
  State("the arena: the duel's start");
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, road_arena::kDuelStart));
  ASSERT_NO_FATAL_FAILURE(Frames(20));
}

void ScreenSweepTest::BackOnTheMapAfterTheArena() {
  State("the map after the arena");
  ASSERT_NO_FATAL_FAILURE(
      Until([] { return !ProcFindByScript(kArenaBetScript) && MapIdle(); }, "the map after the duel"));
  ASSERT_NO_FATAL_FAILURE(Frames(30));
  Snap("arena-after");
}

void ScreenSweepTest::WalkArenaOnTheMap() {
  ASSERT_NO_FATAL_FAILURE(ToTheArenasMap(road_arena::Duel::kOnTheMap));
  const int gold = GetPartyGold();
  // The second character turns the bet down.
  MapUnit* second = FindUnitByCharacter(2);
  ASSERT_NE(second, nullptr);
  ASSERT_NO_FATAL_FAILURE(EnterTheArena(second, "the second character"));
  State("the arena: the bet turned down");
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyB));
  ASSERT_NO_FATAL_FAILURE(UntilShows(road_arena::kDeclined));
  ASSERT_NO_FATAL_FAILURE(Frames(20));
  State("the map after the arena turned down");
  ASSERT_NO_FATAL_FAILURE(Until([] { return !ProcFindByScript(kArenaBetScript); }, "the arena's end"));
  // Turned down, the arena leaves the unit where it chose its place, still
  // to act: B takes the move back.
  ASSERT_NO_FATAL_FAILURE(TapUntil(kKeyB, MapIdle, "the map after the arena"));
  ASSERT_NO_FATAL_FAILURE(Frames(30));
  ASSERT_EQ(GetPartyGold(), gold);
  // The first takes it: the duel on the map, the aftermath on the keeper's
  // screen again.
  ASSERT_NO_FATAL_FAILURE(TheFirstCharacterTakesTheBet());
  State("the arena: the duel on the map");
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyA, [] { return ProcFindByScript(kMapAnimBattleScript) != nullptr; }, "the duel on the map"));
  ASSERT_NO_FATAL_FAILURE(Frames(60));
  Snap("arena-duel");
  State("the arena: the aftermath");
  ASSERT_NO_FATAL_FAILURE(
      Until([] { return ProcFindByScript(kMapAnimBattleScript) == nullptr; }, "the duel's end"));
  // The keeper's screen again (the arena's one process goes on in its
  // aftermath): a duel on the map records no result, so the keeper pays
  // nothing and says nothing.
  ASSERT_NO_FATAL_FAILURE(
      Until([&] { return Shows(std::to_string(GetPartyGold()) + "G"); }, "the keeper's screen again"));
  Snap("arena-aftermath");
  ASSERT_NO_FATAL_FAILURE(Frames(20));
  ASSERT_NO_FATAL_FAILURE(BackOnTheMapAfterTheArena());
}

void ScreenSweepTest::WalkArenaPayOut() {
  ASSERT_NO_FATAL_FAILURE(ToTheArenasMap(road_arena::Duel::kInTheBattleScene));
  ASSERT_NO_FATAL_FAILURE(TheFirstCharacterTakesTheBet());
  const int goldAfterTheBet = GetPartyGold();
  State("the arena: the duel in the battle scene");
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyA, [] { return mainLoopRoutine != MainLoopFrame; }, "the battle scene"));
  ASSERT_NO_FATAL_FAILURE(Until([] { return mainLoopRoutine == MainLoopFrame; }, "the duel's end"));
  State("the arena: the pay-out");
  ASSERT_NO_FATAL_FAILURE(UntilShows(road_arena::kWon));
  ASSERT_NO_FATAL_FAILURE(Frames(30));
  Snap("arena-payout-said");
  // The keeper's words read, the gold window shows the winnings; gold at
  // its most (the full road's) stays there.
  const std::string paid =
      std::to_string(std::min(goldAfterTheBet + 2 * GetArenaValue(), kMaxPartyGold)) + "G";
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyA, [&] { return Shows(paid); }, "the pay-out"));
  ASSERT_NO_FATAL_FAILURE(Frames(20));
  Snap("arena-payout");
  ASSERT_NO_FATAL_FAILURE(BackOnTheMapAfterTheArena());
}

void ScreenSweepTest::WalkArmoryBuy() {
  ASSERT_NO_FATAL_FAILURE(ToThePreparations());
  ASSERT_NO_FATAL_FAILURE(ToTheRecruitsCommands());
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyRight));
  State("armory: buy or sell");
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "Buy or sell?"));
  ASSERT_NO_FATAL_FAILURE(BuyList(""));
}

void ScreenSweepTest::BuyList(const std::string& shop) {
  ASSERT_NO_FATAL_FAILURE(Frames(30));
  // The list takes keys once the shopkeeper has said his line.
  State(shop + "buy list");
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "What to buy?"));
  ASSERT_NO_FATAL_FAILURE(Frames(20));
  ASSERT_NO_FATAL_FAILURE(HelpRoundTrip(shop + "buy list"));
  ASSERT_TRUE(Shows("What to buy?")) << "the help closed, the list stays\n" << Text();
  State(shop + "buy list: scrolled to the end");
  for (int row = 0; row < 12; ++row) ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
  ASSERT_NO_FATAL_FAILURE(Frames(20));
  const ScreenSpace before = ScreenChecker::TakeSpace();
  State(shop + "buy prompt");
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "For "));
  ASSERT_NO_FATAL_FAILURE(Until(DialogueChoiceTakesKeys, "the price's yes/no choice"));
  State(shop + "buy prompt answered no");
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyB));
  ASSERT_NO_FATAL_FAILURE(UntilShows("What to buy?"));
  ASSERT_NO_FATAL_FAILURE(Frames(30));
  checker_->CheckSpace(before, shop + "the buy prompt answered");
  State(shop + "buy or sell again");
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyB, "Anything else?"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
}

// The base's shops: the node menu's item of `kind`, the picker, A on the
// first unit (the lord, carrying goods to sell): the shop asks to buy or
// sell.
void ScreenSweepTest::ToTheBasesShop(int kind, const std::string& shop) {
  ASSERT_NO_FATAL_FAILURE(ToThePicker(kind, "the " + shop));
  State("the " + shop + " at the base: buy or sell");
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "Buy or sell?"));
}

// Leaves the shop (B until the picker takes keys again) and goes back
// through the world map to the free cursor.
void ScreenSweepTest::LeaveTheBasesShop(const ScreenSpace& before, const std::string& shop) {
  State("the picker after the " + shop);
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyB, [] { return ProcFindByScript(kShopScript) == nullptr && PickerTakesKeys(); },
      "the picker after the " + shop));
  ASSERT_NO_FATAL_FAILURE(Frames(30));
  ASSERT_NO_FATAL_FAILURE(BackToTheFreeCursor(before, "the " + shop + " and back"));
}

void ScreenSweepTest::WalkBaseArmory() {
  ASSERT_NO_FATAL_FAILURE(ToTheBase());
  const ScreenSpace before = ScreenChecker::TakeSpace();
  ASSERT_NO_FATAL_FAILURE(ToTheBasesShop(kGmapBaseArmory, "armory"));
  ASSERT_NO_FATAL_FAILURE(BuyList("the base's "));
  ASSERT_NO_FATAL_FAILURE(SellList("the base's "));
  ASSERT_NO_FATAL_FAILURE(LeaveTheBasesShop(before, "armory"));
}

void ScreenSweepTest::WalkBaseVendor() {
  ASSERT_NO_FATAL_FAILURE(ToTheBase());
  const ScreenSpace before = ScreenChecker::TakeSpace();
  ASSERT_NO_FATAL_FAILURE(ToTheBasesShop(kGmapBaseVendor, "vendor"));
  ASSERT_NO_FATAL_FAILURE(BuyList("the vendor's "));
  ASSERT_NO_FATAL_FAILURE(LeaveTheBasesShop(before, "vendor"));
}

void ScreenSweepTest::WalkBaseStore() {
  using namespace road_preparations_rom;
  ASSERT_NO_FATAL_FAILURE(ToTheBase());
  const ScreenSpace before = ScreenChecker::TakeSpace();
  ASSERT_NO_FATAL_FAILURE(ToThePicker(kGmapBaseItems, "item management"));
  // The recruit, who carries the promotion item, and her commands: on the
  // world map the sixth is the sell screen's.
  for (int taps = 0; taps < 4 && !Shows(kPromotionName); ++taps) {
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyRight));
    ASSERT_NO_FATAL_FAILURE(Frames(10));
  }
  ASSERT_TRUE(Shows(kPromotionName)) << Text();
  State("the base's item management: the recruit's commands");
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyA, [&] { return ItemsCommandsTakeKeys() && Shows(kItemsCommandWords[0]) && Shows("Sell"); },
      "the commands"));
  ASSERT_NO_FATAL_FAILURE(StoreFromTheCommands("the base's "));
  State("the base's item management after the store");
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyB, [] { return ProcFindByScript(kConvoyPrepScript) == nullptr && PickerTakesKeys(); },
      "the picker"));
  ASSERT_NO_FATAL_FAILURE(Frames(30));
  ASSERT_NO_FATAL_FAILURE(BackToTheFreeCursor(before, "item management and back"));
}

void ScreenSweepTest::WalkSoundRoom() {
  ASSERT_NO_FATAL_FAILURE(ToTheExtras());
  const ScreenSpace before = ScreenChecker::TakeSpace();
  State("sound room");
  ASSERT_NO_FATAL_FAILURE(OpenExtra(kExtraSoundRoom));
  ASSERT_NO_FATAL_FAILURE(UntilShows("Done"));
  ASSERT_NO_FATAL_FAILURE(Frames(60));
  State("sound room: a song");
  for (int step = 0; step < 2; ++step) ASSERT_NO_FATAL_FAILURE(Tap(kKeyRight));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
  ASSERT_NO_FATAL_FAILURE(Frames(60));
  // Random play takes Select again only once its first song has started
  // (the song before fades out for two seconds first): each round opens the
  // panel with its player bar and closes them again.
  const auto room = [] {
    Proc* proc = ProcFindByScript(kSoundRoomScript);
    return proc ? ProcUserArea<SoundRoomState>(proc) : nullptr;
  };
  for (int round = 1; round <= 2; ++round) {
    State("sound room: random play " + std::to_string(round));
    ASSERT_NO_FATAL_FAILURE(Tap(kKeySelect));
    ASSERT_NO_FATAL_FAILURE(Until(
        [&] {
          return room() && room()->randomPlay && !room()->waitingNext &&
                 ProcFindByScript(kSoundRoomNextSongScript) == nullptr && !IsMusicSwitchRunning();
        },
        "random play's first song"));
    ASSERT_NO_FATAL_FAILURE(Frames(30));
    State("sound room: random play " + std::to_string(round) + " ended");
    ASSERT_NO_FATAL_FAILURE(Tap(kKeySelect));
    ASSERT_NO_FATAL_FAILURE(Until([&] { return room() && !room()->randomPlay; }, "random play's end"));
    ASSERT_NO_FATAL_FAILURE(Frames(40));
  }
  State("extras after the sound room");
  ASSERT_NO_FATAL_FAILURE(
      BackToTheExtras(kSoundRoomScript, "the sound room's end", before, "the sound room and back"));
}

void ScreenSweepTest::WalkSupportViewer() {
  ASSERT_NO_FATAL_FAILURE(ToTheExtras());
  const ScreenSpace before = ScreenChecker::TakeSpace();
  State("extras: the support viewer chosen");
  ASSERT_NO_FATAL_FAILURE(OpenExtra(kExtraSupportViewer));
  State("support viewer: the list");
  ASSERT_NO_FATAL_FAILURE(UntilShows("Supports seen"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  State("support viewer: a pair");
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "Pairs"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  // The conversation seen plays again: both faces, the first line in the
  // talk box, which waits for A however long it is left.
  State("support viewer: a conversation");
  // Every picture the conversation unpacks (the talk box's unfolding
  // frames too) unpacks whole.
  gSweepWarnings.clear();
  SetLogSink(KeepSweepWarning);
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyA, [] { return IsEventRunning(); }, "the conversation"));
  ASSERT_NO_FATAL_FAILURE(UntilShows("We march together."));
  ASSERT_NO_FATAL_FAILURE(Frames(120));
  SetLogSink(nullptr);
  EXPECT_EQ(gSweepWarnings.find("ecompress"), std::string::npos) << gSweepWarnings;
  EXPECT_EQ(gSweepWarnings.find("LZ77"), std::string::npos) << gSweepWarnings;
  EXPECT_TRUE(IsEventRunning()) << "the conversation ended by itself";
  EXPECT_TRUE(Shows("We march together.")) << Text();
  EXPECT_EQ(ProcCountByScript(kFaceScript), 2) << "the pair's faces";
  EXPECT_GT(gDialogue.boxWidth, 0) << "the talk box";
  // The box's frame draws in background bank 3: its inside is a colour.
  EXPECT_NE(ConsoleAddress<const uint16_t>(kPaletteBase)[3 * 16 + 2], 0) << "the talk box's inside";
  Snap("support_conversation");
  ASSERT_NO_FATAL_FAILURE(Step("support viewer: the conversation's second line", kKeyA, 60));
  EXPECT_TRUE(Shows("Then keep up")) << Text();
  State("support viewer: the pair after the conversation");
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyA, [] { return !IsEventRunning(); }, "the end"));
  EXPECT_EQ(ProcCountByScript(kFaceScript), 0) << "the talk's faces outlive it";
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "Pairs"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  State("support viewer: back to the list");
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyB, "Supports seen"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  if (fullRoad_) {
    // On the full road, the pair of the joiner whose name is the widest,
    // his name in the header.
    int widest = -1;
    for (int index = 0; index < gSupportListCount && widest < 0; ++index)
      if (gSupportList[index].character == full_road::kWidestJoiner) widest = index;
    ASSERT_GE(widest, 0);
    State("support viewer: the list's widest name");
    ASSERT_NO_FATAL_FAILURE(GridHandTo(
        [] { return ProcUserArea<SupportListState>(ProcFindByScript(kSupportListScript))->cursor; }, widest,
        kSupportListColumns, "the support list's hand"));
    State("support viewer: the widest name's pair");
    ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "Pairs"));
    ASSERT_NO_FATAL_FAILURE(Frames(40));
    State("support viewer: back to the list");
    ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyB, "Supports seen"));
    ASSERT_NO_FATAL_FAILURE(Frames(40));
  }
  State("extras after the support viewer");
  ASSERT_NO_FATAL_FAILURE(
      BackToTheExtras(kSupportListScript, "the support viewer's end", before, "the support viewer and back"));
}

void ScreenSweepTest::WalkLinkArena() {
  ASSERT_NO_FATAL_FAILURE(ToTheExtras());
  State("link arena: the lobby");
  ASSERT_NO_FATAL_FAILURE(OpenExtra(kExtraLinkArena));
  ASSERT_NO_FATAL_FAILURE(UntilShows("Make a team first"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  State("link arena: the team list");
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "Make a new team"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  ASSERT_NO_FATAL_FAILURE(Step("link arena: the places", kKeyA, 20));
  State("link arena: the save's choice");
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "Choose the save"));
  ASSERT_NO_FATAL_FAILURE(Frames(30));
  State("link arena: the team's preparations");
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "Pick Units"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  State("link arena: pick units");
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "A Pick"));
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "1/ 2"));
  ASSERT_NO_FATAL_FAILURE(Frames(20));
  State("link arena: back to the team's preparations");
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyB, [&] { return Shows("Pick Units") && !Shows("A Pick"); }, "the team's preparations"));
  ASSERT_NO_FATAL_FAILURE(Frames(30));
  State("link arena: the name entry");
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyStart, "A B C D E F G"));
  ASSERT_NO_FATAL_FAILURE(Frames(30));
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyA, [&] { return Shows("A"); }, "a letter typed"));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyRight));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
  ASSERT_NO_FATAL_FAILURE(Frames(20));
  State("link arena: the team kept");
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyStart));
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "Make a new team"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  State("link arena: the lobby again");
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyB, "Build and keep teams"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  State("link arena: the practice setup");
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "Pick all teams, then Start"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  ASSERT_NO_FATAL_FAILURE(Step("link arena: the practice's entry filled", kKeyA, 20));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
  ASSERT_NO_FATAL_FAILURE(Frames(30));
  State("link arena: the lobby after the practice setup");
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyB));
  ASSERT_NO_FATAL_FAILURE(UntilShows("Fight computer teams"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
}

void ScreenSweepTest::WalkArenaRankingsAndRules() {
  ASSERT_NO_FATAL_FAILURE(ToTheExtras());
  // The full road's arena: every team slot filled, more than the rankings
  // show (the other arena walks make a team, which needs a free slot).
  if (fullRoad_) full_road::PutFullArenaTeams();
  PutArenaRecords();
  // The walk's findings are the link arena's, whose known faults they share.
  checker_->BeginScreen("link arena");
  State("link arena: the lobby with a team kept and the rules");
  ASSERT_NO_FATAL_FAILURE(OpenExtra(kExtraLinkArena));
  ASSERT_NO_FATAL_FAILURE(Until([] { return ArenaLobby() != nullptr; }, "the lobby"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  ScreenSpace before = ScreenChecker::TakeSpace();
  State("link arena: the rankings");
  ASSERT_NO_FATAL_FAILURE(OpenArenaMode(3, kResultsScript, "the rankings"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  State("link arena: the rankings' last page");
  for (int step = 0; step < 6; ++step) ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
  ASSERT_NO_FATAL_FAILURE(Frames(20));
  State("link arena: the lobby after the rankings");
  ASSERT_NO_FATAL_FAILURE(BackToTheLobby(before, "the rankings and back"));
  before = ScreenChecker::TakeSpace();
  State("link arena: the rules");
  ASSERT_NO_FATAL_FAILURE(OpenArenaMode(4, kRulesScreenScript, "the rules"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  State("link arena: each rule toggled");
  for (int rule = 0; rule < 3; ++rule) {
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyLeft));
    ASSERT_NO_FATAL_FAILURE(Frames(10));
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
  }
  ASSERT_NO_FATAL_FAILURE(Frames(20));
  State("link arena: the lobby after the rules");
  ASSERT_NO_FATAL_FAILURE(BackToTheLobby(before, "the rules and back"));
}

void ScreenSweepTest::WalkFileMenu() {
  ASSERT_NO_FATAL_FAILURE(ToTheFileMenu());
  State("file menu");
  ASSERT_NO_FATAL_FAILURE(Frames(20));
  ASSERT_TRUE(Shows("Extra")) << Text();
  ScreenSpace before = ScreenChecker::TakeSpace();
  State("file menu: Continue's slots");
  ASSERT_NO_FATAL_FAILURE(OpenFileEntry(kEntryContinue, "Continue"));
  ASSERT_TRUE(Shows("Load") && Shows("Chapter")) << Text();
  State("file menu after Continue");
  ASSERT_NO_FATAL_FAILURE(BackToTheFileMenu(before, "Continue's slots and back"));
  before = ScreenChecker::TakeSpace();
  State("file menu: Copy's slots");
  ASSERT_NO_FATAL_FAILURE(OpenFileEntry(kEntryCopy, "Copy"));
  ASSERT_TRUE(Shows("Clone") && Shows("Empty")) << Text();
  ASSERT_NO_FATAL_FAILURE(Step("file menu: A on the saved game to copy", kKeyA, 40));
  State("file menu after Copy");
  ASSERT_NO_FATAL_FAILURE(BackToTheFileMenu(before, "Copy's slots and back"));
  before = ScreenChecker::TakeSpace();
  State("file menu: Erase's slots");
  ASSERT_NO_FATAL_FAILURE(OpenFileEntry(kEntryErase, "Erase"));
  ASSERT_TRUE(Shows("Erase") && Shows("Chapter")) << Text();
  State("file menu: Erase's prompt");
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyA, [] { return FileMenu()->prompt != 0; }, "Erase's prompt"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  ASSERT_TRUE(Shows("No")) << Text();
  State("file menu: Erase's prompt answered no");
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyB, [] { return FileMenu()->prompt == 0; }, "Erase's prompt closed"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  ASSERT_FALSE(Shows("No")) << Text();
  State("file menu after Erase");
  ASSERT_NO_FATAL_FAILURE(BackToTheFileMenu(before, "Erase's slots and back"));
}

void ScreenSweepTest::WalkPartyItemList() {
  ASSERT_NO_FATAL_FAILURE(ToThePreparations());
  ASSERT_NO_FATAL_FAILURE(ToTheRecruitsCommands());
  const ScreenSpace before = ScreenChecker::TakeSpace();
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyRight));  // List, beside Trade
  State("party item list");
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyA, [] { return ProcFindByScript(kPartyItemListScript) != nullptr; }, "the list"));
  ASSERT_NO_FATAL_FAILURE(Until([] { return !IsBrightnessFadeInRunning(); }, "the fade-in"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  ASSERT_TRUE(Shows("All items") && Shows("Sword")) << Text();
  ASSERT_NO_FATAL_FAILURE(HelpRoundTrip("party item list"));
  ASSERT_NO_FATAL_FAILURE(Step("party item list: the next tab", kKeyRight, 40));
  ASSERT_TRUE(Shows("Lance")) << Text();
  ASSERT_NO_FATAL_FAILURE(Step("party item list: the tab before", kKeyLeft, 40));
  State("commands after the party item list");
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyB, [] { return ProcFindByScript(kPartyItemListScript) == nullptr; }, "the list's end"));
  ASSERT_NO_FATAL_FAILURE(Until([] { return !IsBrightnessFadeInRunning(); }, "the fade-in"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  ASSERT_TRUE(Shows("Arms") && !Shows("All items")) << Text();
  checker_->CheckSpace(before, "the party item list and back");
  if (!fullRoad_) return;
  // On the full road, the list of the joiner whose name is the widest, his
  // name over it.
  ASSERT_NO_FATAL_FAILURE(
      OpenTheWidestNamesScreen(kPrepItemsList, kPartyItemListScript, "the widest name's party item list"));
}

void ScreenSweepTest::WalkBonusItems() {
  ASSERT_NO_FATAL_FAILURE(ToTheExtras(&ScreenSweepTest::PutBonusSave));
  ASSERT_TRUE(Shows("Bonus")) << Text();
  const ScreenSpace before = ScreenChecker::TakeSpace();
  State("extras: bonus items chosen");
  ASSERT_NO_FATAL_FAILURE(OpenExtra(kExtraBonusItems));
  State("bonus items: the slots");
  ASSERT_NO_FATAL_FAILURE(Frames(60));
  ASSERT_TRUE(Shows("Bonus") && Shows("Chapter")) << Text();
  // A on the empty slot, which cannot take gifts, says why in a box.
  const auto slot = [] { return SaveMenuStateOf(ProcFindByScript(kTitleSaveMenuScript))->slot; };
  const int giftSlot = slot();
  State("bonus items: the empty slot");
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyDown, [&] { return slot() == 2; }, "the empty slot"));
  ASSERT_NO_FATAL_FAILURE(Frames(20));
  ASSERT_NO_FATAL_FAILURE(Step("bonus items: the empty slot refused", kKeyA, 30));
  EXPECT_TRUE(Shows(road_extras_rom::kNoGiftsWords)) << Text();
  Snap("bonus_slot_refused");
  ASSERT_NO_FATAL_FAILURE(Step("bonus items: the refusal closed", kKeyA, 30));
  EXPECT_FALSE(Shows(road_extras_rom::kNoGiftsWords)) << Text();
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyUp, [&] { return slot() == giftSlot; }, "the slot with gifts"));
  ASSERT_NO_FATAL_FAILURE(Frames(20));
  State("bonus items: the list");
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyA, [] { return ProcFindByScript(kBonusClaimScript) != nullptr; }, "bonus items"));
  ASSERT_NO_FATAL_FAILURE(Until([] { return !IsBrightnessFadeInRunning(); }, "the fade-in"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  ASSERT_TRUE(Shows("A GIFT")) << Text();
  // The backdrop's picture fills the screen behind the list, every cell of
  // it in the backdrop's colours.
  for (int row = 0; row < 20; ++row)
    for (int column = 0; column < 30; ++column)
      ASSERT_EQ(BgMapBuffer(3)[32 * row + column] >> 12, 12) << "backdrop cell " << column << ", " << row;
  ASSERT_NO_FATAL_FAILURE(Step("bonus items: the item's recipients", kKeyA, 30));
  ASSERT_TRUE(Shows(status_screens_rom::kCharacterNames[0])) << Text();
  EXPECT_TRUE(Shows("Convoy")) << "the convoy's row is named; " << Text();
  Snap("bonus_recipients");
  ASSERT_NO_FATAL_FAILURE(Step("bonus items: given", kKeyA, 60));
  ASSERT_FALSE(Shows("A GIFT")) << Text();
  ASSERT_NO_FATAL_FAILURE(Step("bonus items: the notice closed", kKeyA, 30));
  ASSERT_TRUE(Shows("A GIFT")) << Text();
  // A on the gift taken says so.
  ASSERT_NO_FATAL_FAILURE(Step("bonus items: the gift taken", kKeyA, 60));
  EXPECT_TRUE(Shows("Already taken")) << Text();
  Snap("bonus_taken");
  ASSERT_NO_FATAL_FAILURE(Step("bonus items: the gift taken, closed", kKeyB, 30));
  State("bonus items: the slots again");
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyB, [] { return ProcFindByScript(kBonusClaimScript) == nullptr; }, "bonus items' end"));
  ASSERT_NO_FATAL_FAILURE(Frames(60));
  ASSERT_TRUE(Shows("Bonus") && Shows("Chapter")) << Text();
  State("extras after bonus items");
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyB, "Bonds"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  checker_->CheckSpace(before, "bonus items and back");
}

void ScreenSweepTest::WalkNoticeBox() {
  ASSERT_NO_FATAL_FAILURE(ToTheExtras());
  State("link arena: the lobby");
  ASSERT_NO_FATAL_FAILURE(OpenExtra(kExtraLinkArena));
  ASSERT_NO_FATAL_FAILURE(UntilShows("Make a team first"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  State("link arena: the team list");
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "Make a new team"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
  ASSERT_NO_FATAL_FAILURE(Frames(20));
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "Choose the save"));
  ASSERT_NO_FATAL_FAILURE(Frames(30));
  State("link arena: the team's preparations");
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "Pick Units"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  State("link arena: the first unit picked");
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "A Pick"));
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "1/ 2"));
  ASSERT_NO_FATAL_FAILURE(Frames(20));
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyB, [&] { return Shows("Pick Units") && !Shows("A Pick"); }, "the team's preparations"));
  ASSERT_NO_FATAL_FAILURE(Frames(30));
  State("link arena: Items");
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
  ASSERT_NO_FATAL_FAILURE(Frames(60));
  ASSERT_TRUE(Shows("then a task.")) << Text();
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
  ASSERT_NO_FATAL_FAILURE(Frames(30));
  ASSERT_TRUE(Shows("Stow")) << Text();
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyRight));
  const ScreenSpace before = ScreenChecker::TakeSpace();
  // A unit on the team keeps its items: Stow is refused with a notice.
  ASSERT_NO_FATAL_FAILURE(Step("link arena: Stow refused, the notice", kKeyA, 30));
  ASSERT_TRUE(Shows("annot give")) << Text();
  ASSERT_NO_FATAL_FAILURE(Step("link arena: the notice closed", kKeyA, 30));
  ASSERT_TRUE(Shows("Stow") && !Shows("annot give")) << Text();
  checker_->CheckSpace(before, "the notice opened and closed");
}

void ScreenSweepTest::ToThePracticeBattle() {
  ASSERT_NO_FATAL_FAILURE(ToTheExtras());
  PutPracticeTeam();
  if (fullRoad_) full_road::PutFullPracticeTeam(true);
  State("link arena: the lobby");
  ASSERT_NO_FATAL_FAILURE(OpenExtra(kExtraLinkArena));
  ASSERT_NO_FATAL_FAILURE(Until([] { return ArenaLobby() != nullptr; }, "the lobby"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  State("link arena: the practice setup");
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "Pick all teams, then Start"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  State("link arena: the practice's entries filled");
  ASSERT_NO_FATAL_FAILURE(FillPracticeEntries());
  ASSERT_TRUE(Shows("Start!")) << Text();
  State("link arena: the practice battle's phase banner");
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyStart, [] { return ProcFindByScript(kArenaBattleScript) != nullptr; }, "the practice battle"));
  ASSERT_NO_FATAL_FAILURE(UntilShows("Team 1"));
  State("link arena: the arena's map and score panels");
  ASSERT_NO_FATAL_FAILURE(Until([&] { return !Shows("Team 1"); }, "the banner's end"));
  ASSERT_NO_FATAL_FAILURE(Frames(60));
}

void ScreenSweepTest::WalkPracticeBattle() {
  ASSERT_NO_FATAL_FAILURE(ToThePracticeBattle());
  State("link arena: a fighter's status");
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyR, "HP 18/18"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  State("link arena: the arena's map after the status");
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyB, [&] { return !Shows("HP 18/18"); }, "the arena's map"));
  ASSERT_NO_FATAL_FAILURE(Frames(60));
}

void ScreenSweepTest::WalkGivingUp() {
  ASSERT_NO_FATAL_FAILURE(ToThePracticeBattle());
  const auto ownPhaseTakesKeys = [] {
    const Proc* own = ProcFindByScript(kArenaOwnPhaseScript);
    return own && own->holdCount == 0 && ProcScriptLabel(own) == 1 &&
           !ProcFindByScript(kDialogueChoiceScript);
  };
  ASSERT_NO_FATAL_FAILURE(Until(ownPhaseTakesKeys, "the own team's phase"));
  ASSERT_NO_FATAL_FAILURE(Frames(20));
  // One Start: the question's box unfolds and its words type in (a second
  // Start would hurry them on).
  State("link arena: the give-up question");
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyStart));
  ASSERT_NO_FATAL_FAILURE(UntilShows("Give up this battle?"));
  ASSERT_NO_FATAL_FAILURE(Frames(30));
  // The hand starts on no: a hurried A keeps the battle going.
  State("link arena: the question answered no");
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
  ASSERT_NO_FATAL_FAILURE(Until(ownPhaseTakesKeys, "the own team's phase again"));
  ASSERT_NO_FATAL_FAILURE(Frames(30));
  State("link arena: the give-up question again");
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyStart));
  ASSERT_NO_FATAL_FAILURE(UntilShows("Give up this battle?"));
  ASSERT_NO_FATAL_FAILURE(Frames(30));
  State("link arena: given up");
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyLeft));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
  // A practice given up stops at once, without the standings (the linked
  // battle's row walks them).
  ASSERT_NO_FATAL_FAILURE(PlayLinked([] { return ArenaLobby() != nullptr; }, "the lobby after giving up"));
  State("link arena: the lobby after giving up");
  ASSERT_NO_FATAL_FAILURE(Frames(40));
}

void ScreenSweepTest::WalkSellScreen() {
  ASSERT_NO_FATAL_FAILURE(ToTheBase());
  const ScreenSpace atTheBase = ScreenChecker::TakeSpace();
  // The node menu's item management; the chapter of the story destination
  // is past the first two, so the convoy is at hand and the sixth command
  // is the sell screen's.
  ASSERT_NO_FATAL_FAILURE(ToThePicker(kGmapBaseItems, "item management"));
  State("the base's item management: the first unit's commands");
  ASSERT_NO_FATAL_FAILURE(TapUntil(kKeyA, ItemsCommandsTakeKeys, "the commands"));
  ASSERT_NO_FATAL_FAILURE(Frames(20));
  // The first command, and the sixth: on the world map the sell screen's.
  ASSERT_TRUE(Shows(road_preparations_rom::kItemsCommandWords[0]) && Shows("Sell")) << Text();
  const auto sellList = [] {
    Proc* sell = ProcFindByScript(kSellScreenScript);
    return sell && sell->holdCount == 0 && sell->routine && sell->routine != ProcSleepRoutine &&
           !IsBrightnessFadeInRunning();
  };
  ScreenSpace before = ScreenChecker::TakeSpace();
  State("the sell screen");
  const auto command = [] {
    return ProcUserArea<PrepItemsProc>(ProcFindByScript(kPrepItemsScript))->command;
  };
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyDown, [&] { return command() / 2 == kPrepItemsShop / 2; }, "the shop command's row"));
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyRight, [&] { return command() == kPrepItemsShop; }, "the shop command"));
  ASSERT_NO_FATAL_FAILURE(TapUntil(kKeyA, sellList, "the sell screen"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  ASSERT_NO_FATAL_FAILURE(HelpRoundTrip("sell screen"));
  State("the sell screen: the next item");
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
  ASSERT_NO_FATAL_FAILURE(Frames(10));
  ASSERT_NO_FATAL_FAILURE(Step("the sell screen: the prompt", kKeyA, 30));
  ASSERT_NO_FATAL_FAILURE(Step("the sell screen: the prompt cancelled", kKeyB, 30));
  State("the commands after the sell screen");
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyB, [] { return ProcFindByScript(kSellScreenScript) == nullptr; }, "the sell screen's end"));
  ASSERT_NO_FATAL_FAILURE(Until([] { return !IsBrightnessFadeInRunning(); }, "the fade-in"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  ASSERT_TRUE(ItemsCommandsTakeKeys()) << Text();
  checker_->CheckSpace(before, "the sell screen and back");
  State("the base's item management: the picker again");
  ASSERT_NO_FATAL_FAILURE(TapUntil(kKeyB, PickerTakesKeys, "the picker"));
  ASSERT_NO_FATAL_FAILURE(Frames(30));
  ASSERT_NO_FATAL_FAILURE(BackToTheFreeCursor(atTheBase, "item management and back"));
}

void ScreenSweepTest::ToTheLinkedBattle() {
  ASSERT_NO_FATAL_FAILURE(ToTheExtras());
  PutPracticeTeam();
  // The full road's team bears a name as wide as its field: the wait
  // screen, the exchange and the standings show it at its limit.
  if (fullRoad_) full_road::PutFullPracticeTeam(false);
  checker_->BeginScreen("link arena");
  State("link arena: the lobby");
  ASSERT_NO_FATAL_FAILURE(OpenExtra(kExtraLinkArena));
  ASSERT_NO_FATAL_FAILURE(Until([] { return ArenaLobby() != nullptr; }, "the lobby"));
  LinkASecondConsole();
  ASSERT_NO_FATAL_FAILURE(BothToTheWaitScreen());
}

void ScreenSweepTest::PlayLinked(const std::function<bool()>& done, const std::string& what) {
  for (int frame = 0; !done(); ++frame) {
    ASSERT_LT(frame, kLinkedBattleFrameLimit) << "still waiting for " << what << "; the picture reads:\n"
                                              << Text();
    State(LinkedState());
    ASSERT_NO_FATAL_FAILURE(Frame(ArenaPlayerKeys(master_)));
  }
}

void ScreenSweepTest::WalkLinkedBattle() {
  ASSERT_NO_FATAL_FAILURE(ToTheLinkedBattle());
  // Console 0 plays along as the second does, until it is back in the lobby
  // after its battle.
  bool battled = false, standings = false, result = false;
  ASSERT_NO_FATAL_FAILURE(PlayLinked(
      [&] {
        battled = battled || IsArenaBattleRunning();
        standings = standings || ProcFindByScript(kArenaStandingsScript) != nullptr;
        result = result || ProcFindByScript(kBattleResultScript) != nullptr;
        return battled && ArenaLobby() != nullptr;
      },
      "the lobby after the linked battle"));
  EXPECT_TRUE(standings) << "the standings after the battle";
  EXPECT_TRUE(result) << "the result screen: the battle's result enters the rankings";
  State("link arena: the lobby after the linked battle");
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  UnlinkTheSecondConsole();
}

void ScreenSweepTest::WalkLinkError() {
  ASSERT_NO_FATAL_FAILURE(ToTheLinkedBattle());
  ASSERT_NO_FATAL_FAILURE(PlayLinked(IsArenaBattleRunning, "the linked battle"));
  ASSERT_NO_FATAL_FAILURE(Frames(60));
  // The cable pulled: the second console's serial port takes part no more.
  link_->Leave();
  link_->Enter(1);
  Reg16(kRegInterruptEnable) = static_cast<uint16_t>(Reg16(kRegInterruptEnable) & ~kIrqSerial);
  link_->Leave();
  link_->Enter(0);
  secondPlays_ = false;
  ASSERT_NO_FATAL_FAILURE(
      PlayLinked([] { return mainLoopRoutine == LinkErrorScreenKeys; }, "the communication-error screen"));
  State("link arena: the communication-error screen");
  ASSERT_NO_FATAL_FAILURE(Frames(60));
  // The reader takes the first of the three lines whole (the others lie
  // on odd tile rows, off its grid).
  ASSERT_TRUE(Shows("link was lost")) << Text();
  UnlinkTheSecondConsole();
  State("the error screen's A: the game starts again");
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
  ASSERT_NO_FATAL_FAILURE(Until([] { return ProcFindByScript(LanguageSelectScript) != nullptr; },
                                "the language choice after the restart"));
  ASSERT_NO_FATAL_FAILURE(Frames(20));
}

void ScreenSweepTest::ScrollToTheEnd(const std::function<int()>& cursor, const std::string& what) {
  int still = 0;
  for (int frame = 0; still < 24; ++frame) {
    ASSERT_LT(frame, 2000) << what << ": the hand never came to rest";
    const int before = cursor();
    ASSERT_NO_FATAL_FAILURE(Frame(kKeyDown));
    still = cursor() == before ? still + 1 : 0;
  }
  ASSERT_NO_FATAL_FAILURE(Frames(20));
}

void ScreenSweepTest::EveryTabScrolled(const std::function<int()>& cursor, const std::string& list) {
  for (int tab = 0; tab < kItemTabCount; ++tab) {
    State(list + ": tab " + std::to_string(tab + 1) + " scrolled to its end");
    ASSERT_NO_FATAL_FAILURE(ScrollToTheEnd(cursor, list + "'s tab " + std::to_string(tab + 1)));
    Snap(list + "-tab-" + std::to_string(tab + 1));
    ASSERT_NO_FATAL_FAILURE(Step(list + ": the next tab", kKeyRight, 40));
  }
}

// The party's items at their limits: more distinct icons than the icon
// cache's 32 slots, each drawn where the screens show the party's items.
// The Items screen's hand over every unit of the party, its panel showing
// each one's items.
void ScreenSweepTest::WalkEveryUnitsPanel() {
  ASSERT_NO_FATAL_FAILURE(ToThePreparations());
  State("grid");
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
  ASSERT_NO_FATAL_FAILURE(TapUntil(kKeyA, PickerTakesKeys, "the Items screen"));
  ASSERT_NO_FATAL_FAILURE(Frames(30));
  const auto cursor = [] { return ProcUserArea<PrepItemsProc>(ProcFindByScript(kPrepItemsScript))->cursor; };
  std::set<int> icons;
  for (int index = 0; index < CountPrepListUnits(); ++index) {
    State("grid: the hand on unit " + std::to_string(index + 1));
    ASSERT_NO_FATAL_FAILURE(GridHandTo(cursor, index, kPrepItemsColumns, "the grid's hand"));
    ASSERT_NO_FATAL_FAILURE(Frames(6));
    Snap("grid-unit-" + std::to_string(index + 1));
    for (const uint16_t item : GetPrepListUnit(index)->items)
      if (item) icons.insert(ItemIconId(item));
  }
  EXPECT_GT(static_cast<int>(icons.size()), kIconSlotCount) << "distinct icons in the units' panels";
  ASSERT_NO_FATAL_FAILURE(Step("the main menu after the grid", kKeyB, 60));
}

// The recruit's List: the party's items and the convoy's, every tab
// scrolled to its end.
void ScreenSweepTest::WalkThePartyListsTabs() {
  ASSERT_NO_FATAL_FAILURE(ToThePreparations());
  FillTheConvoy();
  ASSERT_NO_FATAL_FAILURE(ToTheRecruitsCommands());
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyRight));  // List, beside Trade
  State("the list");
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyA, [] { return ProcFindByScript(kPartyItemListScript) != nullptr; }, "the list"));
  ASSERT_NO_FATAL_FAILURE(Until([] { return !IsBrightnessFadeInRunning(); }, "the fade-in"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  std::set<int> icons;
  for (int n = 0; n < gPartyItemList.count; ++n) icons.insert(ItemIconId(gPartyItemList.entries[n].item));
  EXPECT_GT(static_cast<int>(icons.size()), kIconSlotCount) << "distinct icons in the list";
  ASSERT_NO_FATAL_FAILURE(EveryTabScrolled(
      [] {
        const auto* list = ProcUserArea<PartyItemListProc>(ProcFindByScript(kPartyItemListScript));
        return static_cast<int>(list->cursor[list->tab]);
      },
      "the list"));
  State("commands after the list");
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyB, [] { return ProcFindByScript(kPartyItemListScript) == nullptr; }, "the list's end"));
  ASSERT_NO_FATAL_FAILURE(Until([] { return !IsBrightnessFadeInRunning(); }, "the fade-in"));
  ASSERT_NO_FATAL_FAILURE(Frames(30));
}

// The recruit's Supply: the take list from a convoy full in every tab,
// every tab scrolled to its end.
void ScreenSweepTest::WalkTheStoresTabs() {
  ASSERT_NO_FATAL_FAILURE(ToThePreparations());
  FillTheConvoy();
  std::set<int> icons;
  for (const uint16_t item : gConvoy)
    if (item) icons.insert(ItemIconId(item));
  EXPECT_GT(static_cast<int>(icons.size()), kIconSlotCount) << "distinct icons in the convoy";
  ASSERT_NO_FATAL_FAILURE(ToTheRecruitsCommands());
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));  // Supply, the left column's last
  State("give or take");
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "Give or take?"));
  ASSERT_NO_FATAL_FAILURE(Frames(30));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
  State("take list");
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "What to take"));
  ASSERT_NO_FATAL_FAILURE(Frames(30));
  ASSERT_NO_FATAL_FAILURE(EveryTabScrolled(
      [] {
        const auto* store = ProcUserArea<ConvoyProc>(ProcFindByScript(kConvoyPrepScript));
        return static_cast<int>(store->tabCursors[store->tab]);
      },
      "take list"));
  State("commands after the store");
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyB, [] { return ProcFindByScript(kConvoyPrepScript) == nullptr; }, "the store's end"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
}

// The carrier at his class's caps on chapter 2's map (full_road::FillFullMap):
// R on him, his status's three pages, his skill and speed halved at two
// digits on the first.
void ScreenSweepTest::ToTheFullMap() {
  ASSERT_NO_FATAL_FAILURE(ToThePreparations());
  State("chapter 2's map");
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyStart));
  ASSERT_NO_FATAL_FAILURE(Until(MapIdle, "the chapter's map"));
  full_road::FillFullMap();
  ASSERT_NO_FATAL_FAILURE(Frames(30));
}

void ScreenSweepTest::WalkTheCarriersStatus() {
  ASSERT_NO_FATAL_FAILURE(ToTheFullMap());
  const MapUnit* carrier = FindUnitByCharacter(full_road::kCarrier);
  ASSERT_NE(carrier, nullptr);
  ASSERT_TRUE(carrier->state & kUnitCarrying) << "the carrier on the map carries";
  EXPECT_GE(UnitSkill(carrier), 10);
  EXPECT_GE(UnitSpeed(carrier), 10);
  ASSERT_NO_FATAL_FAILURE(MapCursorTo(carrier->x, carrier->y));
  ASSERT_NO_FATAL_FAILURE(Frames(20));
  State("the carrier's status");
  ASSERT_NO_FATAL_FAILURE(OpenTheStatusWithR());
  Snap("carrier-status-1");
  ASSERT_NO_FATAL_FAILURE(Step("the carrier's status: the items page", kKeyRight, 40));
  Snap("carrier-status-2");
  ASSERT_NO_FATAL_FAILURE(Step("the carrier's status: the ranks page", kKeyRight, 40));
  Snap("carrier-status-3");
  ASSERT_NO_FATAL_FAILURE(Step("the carrier's status: the first page again", kKeyRight, 40));
  State("the map after the carrier's status");
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyB, [] { return ProcFindByScript(kStatusScreenScript) == nullptr; }, "the status's end"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
}

// Pick Units' hand over every unit of the party, its list scrolled page by
// page to the end: the figures of every size on every page.
void ScreenSweepTest::WalkPickUnitsToTheEnd() {
  ASSERT_NO_FATAL_FAILURE(ToPickUnits());
  const auto cursor = [] {
    return static_cast<int>(ProcUserArea<PickUnitsState>(ProcFindByScript(kPickUnitsScript))->cursor);
  };
  constexpr int kColumns = 2;
  for (int index = 0; index < CountPrepListUnits(); index += kColumns) {
    State("the hand on row " + std::to_string(index / kColumns + 1));
    ASSERT_NO_FATAL_FAILURE(GridHandTo(cursor, index, kColumns, "Pick Units' hand"));
    ASSERT_NO_FATAL_FAILURE(Frames(10));
    if (index % (kColumns * kPickUnitsVisibleRows) == 0)
      Snap("pick-units-row-" + std::to_string(index / kColumns + 1));
  }
  ASSERT_NO_FATAL_FAILURE(Step("the main menu after pick units", kKeyB, 60));
}

// The arena's ten teams at their limits (full_road::PutFullArenaTeams),
// each with a unit of every figure size: the team terminal's Units, every
// team's units in turn.
void ScreenSweepTest::WalkEveryTeamsUnits() {
  ASSERT_NO_FATAL_FAILURE(ToTheExtras());
  full_road::PutFullArenaTeams();
  State("the lobby");
  ASSERT_NO_FATAL_FAILURE(OpenExtra(kExtraLinkArena));
  ASSERT_NO_FATAL_FAILURE(Until([] { return ArenaLobby() != nullptr; }, "the lobby"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  State("the team terminal");
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyA, [] { return TeamListAt(kTeamListAtActions); }, "the team terminal"));
  ASSERT_NO_FATAL_FAILURE(Frames(30));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));  // Units, under New
  const auto unitList = [] { return ProcFindByScript(kUnitListPrepScript) != nullptr; };
  const auto teamCursor = [] {
    return static_cast<int>(ProcUserArea<TeamListState>(ProcFindByScript(kTeamListScript))->teamCursor);
  };
  for (int team = 1; team <= kLinkArenaTeamSlots; ++team) {
    State("the teams: team " + std::to_string(team));
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyA, [] { return TeamListAt(kTeamListAtTeams); }, "the teams"));
    ASSERT_NO_FATAL_FAILURE(GridHandTo(teamCursor, team - 1, 1, "the teams' hand"));
    ASSERT_NO_FATAL_FAILURE(Frames(10));
    State("team " + std::to_string(team) + "'s units");
    ASSERT_NO_FATAL_FAILURE(TapUntil(kKeyA, unitList, "the team's units"));
    ASSERT_NO_FATAL_FAILURE(Until([] { return !IsBrightnessFadeInRunning(); }, "the fade-in"));
    ASSERT_NO_FATAL_FAILURE(Frames(40));
    Snap("team-units-" + std::to_string(team));
    // The first team's list turned through its pages.
    for (int page = 2; page <= 6 && team == 1; ++page) {
      ASSERT_NO_FATAL_FAILURE(Step("team 1's units: page " + std::to_string(page), kKeyRight, 30));
      Snap("team-units-1-page-" + std::to_string(page));
    }
    State("the team terminal after team " + std::to_string(team) + "'s units");
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyB, [] { return TeamListAt(kTeamListAtActions); }, "the team terminal"));
    ASSERT_NO_FATAL_FAILURE(Frames(20));
  }
  State("the lobby after the teams");
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyB, [] { return ArenaLobby() != nullptr; }, "the lobby"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
}

// On chapter 2's map at its limits (full_road::FillFullMap), a unit with
// units of every figure size (16 x 16, 16 x 32 and 32 x 32) beside it:
// its Trade's target window on each of them in turn.
void ScreenSweepTest::WalkTheTargetWindowsFigures() {
  ASSERT_NO_FATAL_FAILURE(ToTheFullMap());
  constexpr uint32_t kOffTheMap = kUnitHidden | kUnitDead | kUnitUndeployed | kUnitCarried | kUnitGone;
  const auto onTheMap = [](const MapUnit* unit) {
    return unit && unit->character && !(unit->state & kOffTheMap);
  };
  const MapUnit* trader = nullptr;
  for (int slot = 1; slot < 0x40 && !trader; ++slot) {
    const MapUnit* unit = UnitBySlot(slot);
    if (!onTheMap(unit)) continue;
    std::set<int> sizes;
    for (int other = 1; other < 0x40; ++other) {
      const MapUnit* beside = UnitBySlot(other);
      if (onTheMap(beside) && std::abs(beside->x - unit->x) + std::abs(beside->y - unit->y) == 1)
        sizes.insert(UnitListFigureKind(beside));
    }
    if (sizes.size() == 3) trader = unit;
  }
  ASSERT_NE(trader, nullptr) << "a unit beside units of every figure size";
  ASSERT_NO_FATAL_FAILURE(MapCursorTo(trader->x, trader->y));
  State("the map: the trader's move");
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyA,
      [] {
        const Proc* phase = ProcFindByScript(kPlayerPhaseScript);
        return phase && phase->routine == PlayerPhaseChooseDestination;
      },
      "the trader's move"));
  ASSERT_NO_FATAL_FAILURE(Frames(10));
  State("the trader's action menu");
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyA, [] { return FindMenu() != nullptr; }, "the action menu"));
  ASSERT_NO_FATAL_FAILURE(Frames(20));
  constexpr int kTradeCommand = 0x68;
  int trade = -1;
  for (int i = 0; i < FindMenu()->itemCount; ++i)
    if (FindMenu()->items[i]->definition->itemId == kTradeCommand) trade = i;
  ASSERT_GE(trade, 0) << Text();
  while (FindMenu()->current != trade) ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
  State("the trade's target window");
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyA, [] { return ProcFindByScript(kTargetInfoWindowScript) != nullptr; }, "the target window"));
  ASSERT_NO_FATAL_FAILURE(Frames(30));
  Snap("target-window-1");
  for (int partner = 2; partner <= 4; ++partner) {
    ASSERT_NO_FATAL_FAILURE(Step("the trade's target window: the next partner", kKeyDown, 30));
    Snap("target-window-" + std::to_string(partner));
  }
  State("the map after the trade's target window");
  ASSERT_NO_FATAL_FAILURE(TapUntil(kKeyB, MapIdle, "the map"));
  ASSERT_NO_FATAL_FAILURE(Frames(30));
}

const SweepRow kSweepRows[] = {
    {"items",
     "commands, R's help, partner choice, B back; partner choice again, R: the partner's status, its next "
     "page, B back, B back to the commands",
     &ScreenSweepTest::WalkItemsPartnerChoice, nullptr},
    {"trade",
     "partner chosen (on the full road the joiner whose name is the widest), the trade after the fade, R's "
     "help, a pick and a swap, B back",
     &ScreenSweepTest::WalkTradeAfterTheFade, nullptr},
    {"item use",
     "the list, R's help, three prompts answered no; on the full road then the Use of the joiner whose name "
     "is the widest",
     &ScreenSweepTest::WalkItemUse, nullptr},
    {"armory sell", "buy or sell, the sell list, R's help, the prompt answered no",
     &ScreenSweepTest::WalkArmorySell, nullptr},
    {"supports", "the units, the pairs, B back", &ScreenSweepTest::WalkSupports, nullptr},
    {"store", "Stow, give or take, the take list, R's help, the last tab, an item taken",
     &ScreenSweepTest::WalkStore, nullptr},
    {"pick units", "the list, a unit left out and picked again, R's help, the unit's status and back, B back",
     &ScreenSweepTest::WalkPickUnits, nullptr},
    {"armory buy", "buy or sell, the buy list, R's help, scrolled to the end, the prompt answered no, B back",
     &ScreenSweepTest::WalkArmoryBuy, nullptr},
    {"sell screen",
     "a game saved on the world map continued: the free cursor on the base, A: the node menu, Items: the "
     "picker, a unit's commands, the sixth command: the sell screen, R's help, the next item, the prompt "
     "cancelled, B back to the commands, B back to the picker, B back to the node menu, B: the free cursor",
     &ScreenSweepTest::WalkSellScreen, nullptr},
    {"armory at the base",
     "a game saved on the world map continued: the free cursor on the base, A: the node menu, Armory: the "
     "picker, A on a unit: buy or sell, the buy list, R's help, scrolled to the end, the prompt answered no, "
     "B back; the sell list, R's help, two prompts answered no; B out of the shop, B back to the node menu, "
     "B: the free cursor",
     &ScreenSweepTest::WalkBaseArmory, nullptr},
    {"vendor at the base",
     "as the armory at the base with the node menu's Vendor: buy or sell, the buy list, R's help, scrolled "
     "to the end, the prompt answered no, B back; B out of the shop, B back to the node menu, B: the free "
     "cursor",
     &ScreenSweepTest::WalkBaseVendor, nullptr},
    {"store at the base",
     "as the armory at the base with the node menu's Items: the picker, the recruit's commands, Stow, "
     "give or take, the take list, R's help, the last tab, an item taken; B back to the picker, B back to "
     "the node menu, B: the free cursor",
     &ScreenSweepTest::WalkBaseStore, nullptr},
    {"unit list's pages, a unit with three support partners",
     "pick units, Select: the unit list turned page by page with Right to the supports page, where the first "
     "unit (three partners in the ROM) names the two that have units, R's help, Left back to the first page, "
     "B back to pick units, B back",
     &ScreenSweepTest::WalkPickUnitsPages, nullptr},
    {"pick units in language 1", "as the pick units row, the text language 1 chosen at power-on",
     &ScreenSweepTest::InLanguage<1, &ScreenSweepTest::WalkPickUnits>, nullptr},
    {"pick units in language 2", "as the pick units row, the text language 2 chosen at power-on",
     &ScreenSweepTest::InLanguage<2, &ScreenSweepTest::WalkPickUnits>, nullptr},
    {"pick units in language 3", "as the pick units row, the text language 3 chosen at power-on",
     &ScreenSweepTest::InLanguage<3, &ScreenSweepTest::WalkPickUnits>, nullptr},
    {"unit list's pages in language 1",
     "as the unit list's pages row, the text language 1 chosen at power-on",
     &ScreenSweepTest::InLanguage<1, &ScreenSweepTest::WalkPickUnitsPages>, nullptr},
    {"unit status in language 2", "as the unit status row, the text language 2 chosen at power-on",
     &ScreenSweepTest::InLanguage<2, &ScreenSweepTest::WalkMapStatus>, nullptr},
    {"unit status and unit list with every icon place filled",
     "the road's first character given, for this row only, a rescue state, an affinity, seven support "
     "partners with affinities, five of them at a support level (the most a unit reaches), five items and "
     "four weapon ranks (on the full road carrying Brisa, as on the full road's map): pick units, R: his "
     "status's three pages (two, five and nine icons: sixteen), R's "
     "help on the ranks page, round the pages and back, B back; Select: the unit list turned through its "
     "six pages and back, B back",
     &ScreenSweepTest::WalkEveryIconPlace, nullptr},
    {"sound room",
     "from the extras: the room, a song played, Select's random play opened and closed twice, B back",
     &ScreenSweepTest::WalkSoundRoom, nullptr},
    {"support viewer",
     "from the extras: the list, a pair, B back to the list (on the full road then the pair of the joiner "
     "whose name is the widest, B back), B back to the extras",
     &ScreenSweepTest::WalkSupportViewer, nullptr},
    {"link arena",
     "from the extras: the lobby, the team list, the places, the save's choice, the team's preparations, "
     "Pick Units and back, the name entry with a name typed, the team kept, the lobby, the practice setup "
     "with both entries filled, B back to the lobby",
     &ScreenSweepTest::WalkLinkArena, nullptr},
    {"chapter status, map menu and map windows", "", nullptr,
     "walked by the main road's own run from a new game "
     "(MainRoadTest.TheMapsWindowsMenusAndForecastShowOnlyTheKnownScreenFaults: the map's windows, menu, "
     "the unit list, Status, Options, the action menu, chapter 2's guide and the forecast), which plays to "
     "the chapter's map as these rows do not"},
    {"link arena's rankings and rules",
     "from the extras, with a team kept and the rules unlocked as a practice leaves them: the lobby, the "
     "rankings and their last page, B back, the rules with each rule toggled, B back",
     &ScreenSweepTest::WalkArenaRankingsAndRules, nullptr},
    {"link arena's linked battle, wait screen, standings and battle result",
     "from the extras, with a team kept, a second console linked in this program: both consoles' lobby, "
     "team list and wait screen, the master's Start, the parameters, the roulette, the rules and the team "
     "exchange, the battle played to its end, the standings and the battle result, back in the lobby",
     &ScreenSweepTest::WalkLinkedBattle, nullptr, true},
    {"unit status",
     "the map's formation, R on a unit: three pages (over a backdrop of a full-size backdrop's tiles), the "
     "next unit, R's help, B back to the map",
     &ScreenSweepTest::WalkMapStatus, nullptr},
    {"class change",
     "the Crest used: the class choice, the second class, the confirmation cancelled and given, "
     "the promotion, the item-use screen and the commands after it",
     &ScreenSweepTest::WalkClassChange, nullptr},
    {"file menu",
     "from the cleared save: Continue's slots, B back; Copy's slots, A on the saved game, B back; Erase's "
     "slots, its prompt answered no, B back",
     &ScreenSweepTest::WalkFileMenu, nullptr},
    {"party item list",
     "the commands' List: the list, R's help, the next tab and back, B back to the commands; on the full "
     "road then the List of the joiner whose name is the widest",
     &ScreenSweepTest::WalkPartyItemList, nullptr},
    {"bonus items",
     "from the extras, with a second game whose records may take bonuses and an item waiting: the slots, the "
     "list, the item's recipients, the item given and its notice closed, B back to the slots, B back",
     &ScreenSweepTest::WalkBonusItems, nullptr},
    {"notice box",
     "from the extras: the link arena's team preparations, a unit picked, Items, its commands, Stow refused "
     "for a unit on the team: the notice, A closes it",
     &ScreenSweepTest::WalkNoticeBox, nullptr},
    {"link arena's practice battle",
     "from the extras, with a team kept: the practice setup with its three entries filled, Start: the phase "
     "banner, the arena's map and score panels, R: a fighter's status, B back to the map",
     &ScreenSweepTest::WalkPracticeBattle, nullptr},
    {"link arena's giving up",
     "from the extras, with a team kept: the practice battle, Start in the own phase: the give-up question "
     "answered no, then yes: the battle stops, back in the lobby (the standings: the linked battle's row)",
     &ScreenSweepTest::WalkGivingUp, nullptr},
    {"unit list, options and guide", "", nullptr,
     "walked on the chapter's map by the main road's own run, as the chapter status row says"},
    {"new-game mode choice and save-slot picker", "", nullptr,
     "walked by the main road's runs from power-on with the checker on every fourth frame "
     "(MainRoadTest.FromPowerOnThroughAResumeMatchesThePinnedLogAndEndsAsWithoutTheReset and the others): "
     "the new game's mode and slot, and after chapter 0 the picker's slot, its prompt and yes; "
     "MainRoadTest.EachScreenThatWaitsForAChoiceShowsItsEntriesAndDownAndUpMoveTheMark moves their marks"},
    {"extras", "", nullptr,
     "walked by the sound room, support viewer, link arena and bonus items rows: each begins on the extras "
     "list and comes back to it, the space it took given back"},
    {"preparations main menu, its list and header", "", nullptr,
     "walked by every preparations row, which begins on it and opens its entries; the main road's runs "
     "start chapter 2 from it; RoadPreparationsTest.TheMainMenusHeaderAndLegendsReadWhole reads its header"},
    {"preparations map", "", nullptr,
     "walked by the unit status row (its menu, Formation, the map) and by "
     "RoadPreparationsTest.TheFormationSwapShowsItsMarker (a swap), whose checker asserts"},
    {"preparations unit list", "", nullptr,
     "no screen of its own: the list and deploy rules the preparation screens share, shown by the pick "
     "units, items, trade and party item list rows"},
    {"team terminal, team list, name entry and arena frame", "", nullptr,
     "walked by the link arena row: the lobby's Teams is the terminal (the team list, the save's choice, "
     "the team's preparations, the name entry, the team kept); every arena screen there and in the "
     "rankings and rules row draws the arena's frame and widgets"},
    {"arena (on the map)",
     "the road with the arena's words, opponents (without battle pictures) and backdrop for this row only, "
     "on chapter 2's map with "
     "two units' cells turned into arena cells: the second character's Arena, the greeting, the bet question "
     "answered no, back on the map; the first character's Arena, the bet paid, the combatants, the duel "
     "shown on the map, the aftermath, back on the map",
     &ScreenSweepTest::WalkArenaOnTheMap, nullptr},
    {"arena (on the map): the pay-out",
     "as the arena row with the opponents' classes given the road's battle pictures: the first character's "
     "Arena, the bet paid, the combatants, the duel in the battle scene, the keeper's pay-out of twice the "
     "bet, "
     "back on the map",
     &ScreenSweepTest::WalkArenaPayOut, nullptr},
    {"link arena's communication-error screen",
     "from the extras, a second console linked in this program: both on the wait screen, the second's "
     "cable pulled: the error screen, A: the game starts again",
     &ScreenSweepTest::WalkLinkError, nullptr, true},
    {"debug menu", "", nullptr, "nothing in the program opens it: no screen, menu or key starts it"},
    {"rotating window", "", nullptr,
     "nothing in the program starts it: the link arena's screens fade their palettes instead"},
};

// Each screen walked with the checker on shows only the known faults.
void ScreenSweepTest::Sweep() {
  const SweepRow& row = GetParam();
  std::string report;
  if (!row.walk) {
    report += std::string(fullRoad_ ? "full road: " : "") + row.screen + ": left out: " + row.leftOut + "\n";
  } else {
    ScreenChecker checker;
    if (row.checksItsFrames) {
      afterEachFrame_ = [&checker] { checker.AfterFrame(); };
    } else {
      checker.FollowPresentedFrames();
    }
    checker.Allow(kAllowedScreenOverlaps);
    checker.ExpectElements(ExpectedScreenElementsTable());
    checker_ = &checker;
    screen_ = row.screen;
    const int presentedBefore = stepper_.Host().presentedFrames;
    (this->*row.walk)();
    checker.EndCheck();
    checker_ = nullptr;
    afterEachFrame_ = nullptr;
    beforeEachFrame_ = nullptr;
    link_.reset();
    // Every frame the walk presented went through the checker.
    EXPECT_GE(checker.Frames(), stepper_.Host().presentedFrames - presentedBefore);
    EXPECT_GT(checker.Frames(), 0);
    report += std::string(fullRoad_ ? "full road: " : "") + row.screen + " (" + row.walked +
              "): " + std::to_string(checker.Frames()) + " frames\n";
    report += ExpectOnlyKnownScreenFaults(checker);
  }
  if (const char* path = std::getenv("KVD_SCREEN_SWEEP_REPORT")) {
    if (FILE* file = std::fopen(path, "a")) {
      std::fputs(report.c_str(), file);
      std::fclose(file);
    }
  }
}

TEST_P(ScreenSweepTest, ShowsOnlyTheKnownFaults) { Sweep(); }

// A known fault's row excuses its tile on the screens it names and on no
// other: a screen of the same name's start, a suite's tests by the suite.
TEST(KnownScreenFaultsTest, ARowExcusesItsTileOnlyOnTheScreensItNames) {
  const struct {
    const char* screens;
    const char* screen;
    bool named;
  } cases[] = {
      {"chapter status|convoy", "convoy", true},
      {"chapter status|convoy", "chapter status", true},
      {"chapter status|convoy", "chapter status from the map", false},
      {"chapter status|convoy", "base convoy", false},
      {"chapter status|convoy", "store", false},
      {"ChapterStatusTest", "ChapterStatusTest.ThePulseRuns", true},
      {"ChapterStatusTest", "ChapterStatusTestMore.ThePulseRuns", false},
      {"", "convoy", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.screens) + " / " + c.screen);
    EXPECT_EQ(ScreenNamedIn(c.screen, c.screens), c.named);
  }
  // A row of the table, so that the case outlives the row's own fault: its
  // words on the first screen it names are known, on a screen no row
  // names they are not, nor as a finding of another kind.
  const KnownScreenFault& row = KnownScreenFaults().front();
  const std::string line = std::string("a finding: ") + row.mentions + " and more";
  ScreenChecker::Finding finding{};
  finding.kind = row.kind;
  finding.screen = std::string(row.screens, std::strcspn(row.screens, "|"));
  EXPECT_EQ(KnownScreenFaultOf(finding, line), &row);
  finding.screen = "a screen no row names";
  EXPECT_EQ(KnownScreenFaultOf(finding, line), nullptr);
  finding.screen = std::string(row.screens, std::strcspn(row.screens, "|"));
  finding.kind = row.kind == ScreenChecker::kOverlap ? ScreenChecker::kMisread : ScreenChecker::kOverlap;
  EXPECT_EQ(KnownScreenFaultOf(finding, line), nullptr);
  // Every row names its screens; with KVD_KNOWN_FAULTS_LIST naming a file,
  // every row is written there (tools/known_faults_unused.sh).
  FILE* list =
      std::getenv("KVD_KNOWN_FAULTS_LIST") ? std::fopen(std::getenv("KVD_KNOWN_FAULTS_LIST"), "w") : nullptr;
  for (size_t row = 0; row < KnownScreenFaults().size(); ++row) {
    EXPECT_NE(*KnownScreenFaults()[row].screens, '\0') << KnownScreenFaults()[row].mentions;
    if (list) std::fprintf(list, "%zu\t%s\n", row, KnownScreenFaults()[row].mentions);
  }
  if (list) std::fclose(list);
}

std::string SweepParamName(const ::testing::TestParamInfo<SweepRow>& info) {
  std::string name;
  for (const char* c = info.param.screen; *c; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  return name;
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenSweepTest, ::testing::ValuesIn(kSweepRows), SweepParamName);

// The same walks on the full road (tests/harness/full_road_rom.h): the
// screens with names, numbers and lists at their limits and every picture
// sheet inked tile by tile.
class FullRoadScreenSweepTest : public ScreenSweepTest {
 public:
  FullRoadScreenSweepTest() { fullRoad_ = true; }
};

TEST_P(FullRoadScreenSweepTest, ShowsOnlyTheKnownFaults) { Sweep(); }

// Walks that do not get through on the full road yet, each with why.
const struct {
  const char* screen;
  const char* why;
} kSweepNotOnTheFullRoad[] = {
    {"link arena", road_unreached::kTeamOfTwo},
    {"notice box", road_unreached::kTeamOfTwo},
};

// Walks of the full road's data alone: the main road has nothing of it.
const SweepRow kFullRoadOnlySweepRows[] = {
    // The party's items carry more distinct icons than the icon cache's
    // 32 slots: each screen that shows them all.
    {"items.every unit's panel",
     "the Items screen's hand over every unit of the party, each panel showing the unit's items, B back",
     &ScreenSweepTest::WalkEveryUnitsPanel, nullptr},
    {"party item list.every tab scrolled",
     "the recruit's List with the convoy full in every tab: every tab scrolled to its end, B back",
     &ScreenSweepTest::WalkThePartyListsTabs, nullptr},
    {"store.every tab scrolled",
     "the recruit's Supply with the convoy full in every tab: the take list, every tab scrolled to its end, "
     "B "
     "back",
     &ScreenSweepTest::WalkTheStoresTabs, nullptr},
    {"the map's target window.every figure size",
     "chapter 2's map with its state at its limits: a unit with units of every figure size beside it, its "
     "Trade: the target window on each partner in turn and round to the first, B back to the map",
     &ScreenSweepTest::WalkTheTargetWindowsFigures, nullptr},
    {"bonus items.the second lord drawn 32 x 32",
     "as the bonus items row, the second lord (a joiner) in the class drawn 32 x 32",
     &ScreenSweepTest::WalkBonusItemsWithTheWidestLord, nullptr},
    {"pick units.every page",
     "Pick Units' hand down every row of the party, the list scrolled to its end, B back",
     &ScreenSweepTest::WalkPickUnitsToTheEnd, nullptr},
    {"link arena.every team's units",
     "from the extras, the arena's ten teams at their limits, each with a unit of every figure size: the "
     "lobby, the team terminal's Units, each team's units in turn, B back to the lobby",
     &ScreenSweepTest::WalkEveryTeamsUnits, nullptr},
    {"unit status.a carrier at his caps",
     "chapter 2's map with its state at its limits: R on the joiner who carries another, his skill and speed "
     "halved at two digits: the three pages and round to the first, B back to the map",
     &ScreenSweepTest::WalkTheCarriersStatus, nullptr},
};

std::vector<SweepRow> FullRoadSweepRows() {
  std::vector<SweepRow> rows;
  for (const SweepRow& row : kSweepRows) {
    bool walked = true;
    for (const auto& left : kSweepNotOnTheFullRoad) walked = walked && std::string(left.screen) != row.screen;
    if (walked) rows.push_back(row);
  }
  rows.insert(rows.end(), std::begin(kFullRoadOnlySweepRows), std::end(kFullRoadOnlySweepRows));
  return rows;
}

INSTANTIATE_TEST_SUITE_P(FullRoad, FullRoadScreenSweepTest, ::testing::ValuesIn(FullRoadSweepRows()),
                         SweepParamName);

}  // namespace
