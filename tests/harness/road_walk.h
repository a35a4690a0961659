// A walk of the whole program on the main road's ROM (or the full road's), headless, led by the
// words read off the presented picture: keys tapped, frames run until a
// state or words show, and the road's way from power-on to the title and to
// the preparations before chapter 2. With a screen checker following the
// frames, its findings are held against the known faults.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/harness/console_fixture.h"
#include "tests/harness/frame_stepper.h"
#include "tests/harness/game_loop.h"
#include "tests/harness/rules_rom.h"
#include "tests/harness/screen_checker.h"

constexpr int kRoadWalkFrameLimit = 3000;

// Why a walk of the road does not get through on the full road yet (the
// sweep's and the explorer's rows left out there).
namespace road_unreached {
constexpr const char* kTeamOfTwo =
    "the walk builds an arena team of two, the main road's party, and waits for \"1/ 2\"; the full road's "
    "party makes teams of five (\"1/ 5\")";
}  // namespace road_unreached

class SaveImageBuilder;
struct MenuProc;
struct SaveMenuState;

class RoadWalkTest : public ConsoleTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  void Frame(uint16_t keys = 0);
  void Frames(int count);
  // `keys` held two frames, then four frames without keys.
  void Tap(uint16_t keys);
  // Frames until `done`; a failure with the picture's words past `limit`.
  void Until(const std::function<bool()>& done, const std::string& what, int limit = kRoadWalkFrameLimit);
  // `keys` tapped, again every 30 frames, until `done`.
  void TapUntil(uint16_t keys, const std::function<bool()>& done, const std::string& what);
  void TapUntilShows(uint16_t keys, const std::string& words);
  void UntilShows(const std::string& words, int limit = kRoadWalkFrameLimit);

  // The battle map's free cursor on its cell, the camera still; the player
  // phase waiting for a unit to be picked, the cursor so.
  static bool MapCursorSettled();
  static bool MapIdle();
  // The map's cursor moved a cell at a time to (x, y), each step `settled`.
  void MapCursorTo(int x, int y, bool (*settled)() = MapIdle);

  const uint32_t* Picture() { return stepper_.Host().lastPixels; }
  // The lines of text the last frame's picture reads, top to bottom.
  std::vector<std::string> Lines();
  std::string Text();
  bool Shows(const std::string& words);

  // From power-on (the save as it stands) to the title taking keys.
  void ToTheTitle();
  // From power-on on a fresh save memory to the preparations' main menu
  // taking keys; the checker, if any, starts the screen `screen_` there.
  void ToThePreparations();
  // From power-on on a fresh save memory to the preparations' Save: the
  // slot picker, slid in and taking keys.
  void ToTheSlotPicker();
  // From the main menu: Items, Right until the panel shows the recruit's
  // items, A: her commands.
  void ToTheRecruitsCommands();
  // The same from the Items screen's grid, as it opens.
  void FromTheGridToTheRecruitsCommands();
  // On the Items screen's grid or its partner choice: the direction keys
  // until the hand is on `character`'s unit.
  void ItemsHandOn(int character);
  // On a grid of `columns` (the Items screen's units, the support viewer's
  // characters): the direction keys until `cursor` reads `target`.
  void GridHandTo(const std::function<int()>& cursor, int target, int columns, const std::string& what);
  // The recruit's panel reads one of her items (her Crest or her booster,
  // whichever shows: with a party of more rows than the grid shows, the
  // full road's grid stands over the panel's first item); after Stow, none.
  bool ShowsTheRecruitsItems();
  // In the store's take list, from its first tab: each of the nine tabs in
  // turn (Right): the strip's letters read whole around the chosen tab's
  // box, and the ticker's words end clear of the strip.
  void ExpectTheTabStripReadsOnEveryTab();
  // On the extras list: Down until the hand is on `extra` (an extras bit),
  // then A.
  void OpenExtra(int extra);
  // On the link arena's practice setup: each of its three entries given
  // the kept team (A on the entry, A on the team).
  void FillPracticeEntries();

  // The title's file menu, null when it does not run.
  static SaveMenuState* FileMenu();
  // The file menu in `state` (one of its labels), its slide over.
  static bool FileMenuTakesKeys(int state);
  // Moves the file menu's hand to `entry` and opens its slot list.
  void OpenFileEntry(int entry, const std::string& what);

  // The world map's base (tests/harness/road_base_save.h). The free cursor
  // takes keys: its loop runs, no glide or fade is under way.
  static bool AtTheFreeCursor();
  // From power-on with a game saved at the base: the file menu's Continue,
  // the saved game chosen, the world map faded in with the cursor on the
  // lord, who stands on the base's node; the checker, if any, starts the
  // screen `screen_` there.
  void ToTheBase();
  static MenuProc* NodeMenu();  // the world map's node menu, null when it is not open
  // The node menu's hand on the item that starts the base menu of `kind`.
  static bool NodeMenuOn(int kind);
  // The base menu's unit picker, faded in and taking keys.
  static bool PickerTakesKeys();
  // From the free cursor on the base: A, the node menu; Down to the item
  // of `kind` (a base menu's kind); A: the world map fades out and the base
  // menu's picker opens.
  void ToThePicker(int kind, const std::string& what);

  // The convoy full: a hundred of the road's items, the swords alone more
  // than a page of their tab, so that its screens have items to scroll; on
  // the full road every tab full.
  void FillTheConvoy() const;
  // A finished game in the save, so that the title's file menu offers the
  // extras (on the full road, its game at its limits); with `bonusItems`, a
  // second game whose records take bonus items, every bonus waiting.
  void PutTheClearedGame(SaveImageBuilder& image, bool bonusItems = false) const;
  // What an arena team's Pick Units counts once its first unit is picked:
  // one of the team's room, the main road's party of two or a full team of
  // five from the full road's longer party.
  const char* OneUnitPicked() const { return fullRoad_ ? "1/ 5" : "1/ 2"; }

  // The road walked: the main road, or the full road (its content at the
  // limits, tests/harness/full_road_rom.h) when a fixture sets this before
  // SetUp (in its constructor).
  bool fullRoad_ = false;
  RulesRom rom_;
  FrameStepper stepper_{PreparedGameLoop()};
  ScreenChecker* checker_ = nullptr;  // the checker following the walk, if any
  std::string screen_;                // the screen the preparations begin for the checker
  int language_ = 0;                  // the text language chosen at power-on
  // Run around every frame of the walk when set: before it, the other
  // consoles of a link in one program; after it, a checker that checks
  // the frames it is given instead of every one presented.
  std::function<void()> beforeEachFrame_;
  std::function<void()> afterEachFrame_;
};
