/*
 * Plays the program headless from power-on and moves it from screen to screen by key taps,
 * checking each arrival against the picture's words or the game's own state. Every key goes
 * through Frame, which runs one game frame; Tap, Until and TapUntil are built on it, and the
 * routes are built on those. The routes chain: ToTheTitle leads into ToThePreparations or
 * ToTheBase, and these into the slot picker or the base's unit picker, so each counts on the
 * screen where the one before it stopped. A fatal gtest assertion leaves only the function it
 * stands in, so the helpers wrap their calls to one another in ASSERT_NO_FATAL_FAILURE to end the
 * whole walk at the first failure.
 */
#include "tests/harness/road_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "data/world_map_menu_data.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/proc.h"
#include "engine/display/screen_effects.h"
#include "engine/text/font.h"
#include "engine/ui/menu.h"
#include "flow/opening.h"
#include "flow/title_screen.h"
#include "flow/world_map_base_menu.h"
#include "flow/world_map_cursor.h"
#include "flow/world_map_main.h"
#include "mapplay/battle_map_main.h"
#include "mapplay/camera_glide.h"
#include "mapplay/player_phase.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "port/video/ppu.h"
#include "rules/convoy.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/unit_table.h"
#include "screens/extras_menu.h"
#include "screens/kit/item_tab_list.h"
#include "screens/language_select.h"
#include "screens/prep_items.h"
#include "screens/prep_main_menu.h"
#include "screens/prep_menu_list.h"
#include "screens/prep_unit_list.h"
#include "screens/save_menu.h"
#include "tests/harness/boot_prompt_wait.h"
#include "tests/harness/full_road_data.h"
#include "tests/harness/full_road_rom.h"
#include "tests/harness/known_screen_faults.h"
#include "tests/harness/main_road_rom.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/picture_text.h"
#include "tests/harness/road_base_save.h"
#include "tests/harness/road_battle_rom.h"
#include "tests/harness/road_cleared_save.h"
#include "tests/harness/road_preparations_rom.h"
#include "tests/harness/save_image_builder.h"

// The road's content goes into rom_ before Install, and fullRoad_ is read only here and by later
// helpers, so changing it after this point would mix the two roads.
void RoadWalkTest::SetUp() {
  ConsoleTest::SetUp();
  if (fullRoad_)
    full_road::PutFullRoadContent(rom_);
  else
    main_road::PutMainRoadContent(rom_);
  rom_.Install();
  stepper_.SetPaced(false);
  // The last argument overwrites a value inherited from the shell, so that the walk does not
  // depend on the caller's environment.
  setenv("KVD_WARP", "2", 1);
}

// Takes the variable out again, so that a later test in the same process does not inherit it.
void RoadWalkTest::TearDown() {
  unsetenv("KVD_WARP");
  ConsoleTest::TearDown();
}

void RoadWalkTest::Frame(uint16_t keys) {
  if (beforeEachFrame_) {
    ASSERT_NO_FATAL_FAILURE(beforeEachFrame_());
  }
  // The keys are set anew for each frame, so a call without keys releases whatever the frame
  // before held.
  stepper_.Host().boundKeys = keys;
  ASSERT_TRUE(stepper_.RunGameFrames(1));
  // Nothing follows this hook, so it needs no wrapper of its own: a fatal failure inside it still
  // reaches the wrapper around the call of Frame.
  if (afterEachFrame_) afterEachFrame_();
}

void RoadWalkTest::Frames(int count) {
  for (int n = 0; n < count; ++n) ASSERT_NO_FATAL_FAILURE(Frame());
}

void RoadWalkTest::Tap(uint16_t keys) {
  // The four empty frames keep two taps of the same key apart; without them they would run
  // together into one long hold.
  for (int n = 0; n < 6; ++n) ASSERT_NO_FATAL_FAILURE(Frame(n < 2 ? keys : 0));
}

// `done` is asked before the first frame, so a condition that already holds costs no frame and
// presses nothing. Exactly `limit` frames may run before the failure, and the picture is read for
// the message only then.
void RoadWalkTest::Until(const std::function<bool()>& done, const std::string& what, int limit) {
  for (int frame = 0; !done(); ++frame) {
    ASSERT_LT(frame, limit) << "still waiting for " << what << "; the picture reads:\n" << Text();
    ASSERT_NO_FATAL_FAILURE(Frame());
  }
}

// One try is the 6 frames of Tap and up to 24 more, and 20 tries make at most 600 frames. If
// `done` holds at the start, no key is tapped. It is not asked during the tap itself, so it must
// be a state that lasts; and a change slower than 30 frames gets a second tap, which the next
// screen may receive.
void RoadWalkTest::TapUntil(uint16_t keys, const std::function<bool()>& done, const std::string& what) {
  for (int tries = 0; !done(); ++tries) {
    ASSERT_LT(tries, 20) << "still waiting for " << what << "; the picture reads:\n" << Text();
    ASSERT_NO_FATAL_FAILURE(Tap(keys));
    for (int frame = 0; frame < 24 && !done(); ++frame) ASSERT_NO_FATAL_FAILURE(Frame());
  }
}

void RoadWalkTest::TapUntilShows(uint16_t keys, const std::string& words) {
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      keys, [&] { return Shows(words); }, "\"" + words + "\""));
}

void RoadWalkTest::UntilShows(const std::string& words, int limit) {
  ASSERT_NO_FATAL_FAILURE(Until([&] { return Shows(words); }, "\"" + words + "\"", limit));
}

std::vector<std::string> RoadWalkTest::Lines() {
  std::vector<std::string> lines;
  // Without a picture there are no lines, so Shows is false and a wait for words simply runs on.
  if (Picture())
    for (const PictureTextLine& line : ReadPictureText(Picture(), 240, 160)) lines.push_back(line.text);
  return lines;
}

std::string RoadWalkTest::Text() {
  std::string text;
  for (const std::string& line : Lines()) text += "  " + line + "\n";
  return text;
}

// The words must stand within one line read from the picture: a phrase broken over two lines is
// not found, while a part of a longer word is, as "Item" in "Items".
bool RoadWalkTest::Shows(const std::string& words) {
  for (const std::string& line : Lines())
    if (line.find(words) != std::string::npos) return true;
  return false;
}

void RoadWalkTest::ToTheTitle() {
  stepper_.StartGame();
  ASSERT_NO_FATAL_FAILURE(
      Until([] { return ProcFindByScript(LanguageSelectScript) != nullptr; }, "the language choice"));
  // One Down per language from the first: language_ 2 takes two taps, 0 none. The check of
  // TextLanguage below catches a tap that went astray.
  for (int step = 0; step < language_; ++step) {
    ASSERT_NO_FATAL_FAILURE(Frames(10));
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
  }
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
  ASSERT_NO_FATAL_FAILURE(Until(BootPromptTakesKeys, "the boot prompt"));
  ASSERT_EQ(TextLanguage(), language_) << "the language chosen";
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
  ASSERT_NO_FATAL_FAILURE(Until([] { return ProcFindByScript(kOpeningScript) != nullptr; }, "the opening"));
  ASSERT_NO_FATAL_FAILURE(Frames(60));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyB));
  ASSERT_NO_FATAL_FAILURE(Until(
      [] {
        // The title's process alone is not enough: its wait counter must have started to count as
        // well.
        Proc* title = ProcFindByScript(kTitleScreenScript);
        return title && ProcUserArea<TitleScreenState>(title)->waitCounter > 0;
      },
      "the title"));
}

void RoadWalkTest::ToThePreparations() {
  // Fills the save memory with 0xFF, as erased flash reads. It has to come before ToTheTitle,
  // which starts the game, or a save left by an earlier step would change the way from the title.
  std::memset(ConsoleAddress<uint8_t>(kSaveRamBase), 0xFF, kSaveRamSize);
  ASSERT_NO_FATAL_FAILURE(ToTheTitle());
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyStart));
  // Three blind confirmations, 96 frames each with the tap. Nothing is checked between them; the
  // wait below is what shows whether they led to the preparations.
  for (int n = 0; n < 3; ++n) {
    ASSERT_NO_FATAL_FAILURE(Frames(90));
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
  }
  ASSERT_NO_FATAL_FAILURE(Until(
      [] {
        // The process is looked for first, since its label can be asked only once it exists. The
        // label, the open menu and the finished fade must all hold together before a key is sure
        // to count.
        return FindAtMenu() && ProcScriptLabel(FindAtMenu()) == kAtMenuLabelInput && IsPrepMenuOpen() &&
               !IsBrightnessFadeInRunning();
      },
      "the preparations"));
  // The checker's screen begins only here, so the title and the scenes on the way are not counted
  // to it.
  if (checker_) checker_->BeginScreen(screen_);
}

void RoadWalkTest::ToTheSlotPicker() {
  ASSERT_NO_FATAL_FAILURE(ToThePreparations());
  // The hand's place is not read back: this counts on the hand starting on the first entry and on
  // Save being the fourth below it.
  for (int entry = 0; entry < 4; ++entry) ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));  // Save
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyA, [] { return ProcFindByScript(kSaveSlotPickerScript) != nullptr; }, "the slot picker"));
  ASSERT_NO_FATAL_FAILURE(Until(
      [] {
        // Used without a null check because the wait before it ended with this process found.
        const SaveMenuState* picker = SaveMenuStateOf(ProcFindByScript(kSaveSlotPickerScript));
        return picker->animCounter == 0 && !IsBrightnessFadeInRunning();
      },
      "the slot picker's slide"));
  ASSERT_NO_FATAL_FAILURE(Frames(30));
}

void RoadWalkTest::ToTheRecruitsCommands() {
  // Counts on the hand standing on the entry just above Items.
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
  ASSERT_NO_FATAL_FAILURE(FromTheGridToTheRecruitsCommands());
}

void RoadWalkTest::FromTheGridToTheRecruitsCommands() {
  ASSERT_NO_FATAL_FAILURE(UntilShows(road_preparations_rom::kRecruitName));
  const auto hers = [&] { return ShowsTheRecruitsItems(); };
  // The panel is read again 16 frames after each Right (6 of the tap, 10 to settle), and four taps
  // are the most. If they are not enough, the Until below fails with the picture's words instead
  // of tapping on.
  for (int taps = 0; taps < 4 && !hers(); ++taps) {
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyRight));
    ASSERT_NO_FATAL_FAILURE(Frames(10));
  }
  ASSERT_NO_FATAL_FAILURE(Until(hers, "the recruit's items"));
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyA, [&] { return Shows(road_preparations_rom::kItemsCommandWords[0]) && Shows("Arms"); },
      "the commands"));
}

void RoadWalkTest::ItemsHandOn(int character) {
  const MapUnit* unit = FindUnitByCharacter(character);
  ASSERT_NE(unit, nullptr);
  int target = -1;
  // The hand counts places in the preparations' list, not characters, so the unit is searched for
  // there by its address. The loop stops at the first match; a unit not listed leaves -1, which
  // the assertion below reports.
  for (int index = 0; index < CountPrepListUnits() && target < 0; ++index)
    if (GetPrepListUnit(index) == unit) target = index;
  ASSERT_GE(target, 0) << "character " << character << " in the preparations' list";
  ASSERT_NO_FATAL_FAILURE(
      GridHandTo([] { return ProcUserArea<PrepItemsProc>(ProcFindByScript(kPrepItemsScript))->cursor; },
                 target, kPrepItemsColumns, "the Items screen's hand"));
}

// Goes to the target's row first, then along it. With 3 columns, from 1 to 8: row 0 is above row
// 2, so Down to 4 and Down to 7, then Right to 8. The cursor is read afresh before each tap, so a
// tap that did nothing is just tried again, up to 64 taps.
void RoadWalkTest::GridHandTo(const std::function<int()>& cursor, int target, int columns,
                              const std::string& what) {
  for (int taps = 0; taps < 64 && cursor() != target; ++taps) {
    const int at = cursor();
    const uint16_t key = target / columns > at / columns   ? kKeyDown
                         : target / columns < at / columns ? kKeyUp
                         : target > at                     ? kKeyRight
                                                           : kKeyLeft;
    ASSERT_NO_FATAL_FAILURE(Tap(key));
    ASSERT_NO_FATAL_FAILURE(Frames(10));
  }
  ASSERT_EQ(cursor(), target) << what;
}

bool RoadWalkTest::ShowsTheRecruitsItems() {
  return Shows(road_preparations_rom::kPromotionName) || Shows(road_preparations_rom::kBoosterName);
}

void RoadWalkTest::ExpectTheTabStripReadsOnEveryTab() {
  // The strip's tabs stand on the rows above the list (which begins at y 40,
  // its hand beside it), the chosen tab's box from x 124 + 12 x tab. Its
  // letters are read in the tabs' part of the picture alone, from the row
  // above the box (a title above it is left out). The convoy's ticker runs
  // from x 48 on rows 16-31: neither its words nor anything else on its
  // rows and the strip's comes within 2 pixels of the first tab's box.
  constexpr int kFirstBoxLeft = 124;
  constexpr int kStripTop = 23, kListTop = 40;
  constexpr int kTickerTop = 16;
  constexpr int kGap = 2;
  constexpr int kLeftArrowX = kItemTabArrowLeftX, kRightArrowX = kItemTabArrowRightX,
                kArrowTop = kItemTabArrowY;
  constexpr int kArrowFillColour = 3;
  for (int tab = 0; tab < 9; ++tab) {
    // The checks below are EXPECTs, so one bad tab does not hide the others; the trace names the
    // tab in each message.
    SCOPED_TRACE("tab " + std::to_string(tab));
    ASSERT_NO_FATAL_FAILURE(Frames(30));
    // A copy of the strip alone, 116 x 17 pixels (x 124 to 239, y 23 to 39), so that the reader
    // cannot join the ticker's words to the tabs' letters.
    std::vector<uint32_t> strip;
    for (int y = kStripTop; y < kListTop; ++y)
      strip.insert(strip.end(), Picture() + 240 * y + kFirstBoxLeft, Picture() + 240 * y + 240);
    // The lines are joined, so the letters compare as one string even if the reader splits the
    // strip into several lines.
    std::string letters;
    for (const PictureTextLine& line :
         ReadPictureText(strip.data(), 240 - kFirstBoxLeft, kListTop - kStripTop))
      letters += line.text;
    EXPECT_EQ(letters, road_preparations_rom::kItemTabStrip) << Text();
    // Stays -1 when there is no ink left of the strip, which passes. Otherwise the rightmost ink
    // may stand at x 121 at most, leaving 122 and 123 clear.
    int lastInk = -1;
    for (int y = kTickerTop; y < kListTop; ++y)
      for (int x = 0; x < kFirstBoxLeft; ++x)
        if (IsPictureInk(Picture()[240 * y + x])) lastInk = std::max(lastInk, x);
    EXPECT_LT(lastInk, kFirstBoxLeft - kGap) << "words run up to the strip\n" << Text();
    // The tab arrows at either end (8 x 16 from x 112 and 232, y 32; a
    // nudge moves the left one out by 4, the right one stays at the
    // picture's edge) show their picture, filled in their bank's colour 3,
    // and no block of ink.
    const uint32_t fill = BgrToAbgr(
        ConsoleAddress<const uint16_t>(kPaletteBase)[(16 + kItemTabArrowsPalette) * 16 + kArrowFillColour]);
    // Twelve columns hold the 8-pixel arrow whether nudged or not: x 108 to 119 on the left. On
    // the right 232 + 12 would be 244, so the inner loop stops at 240; beyond it the index would
    // run into the next row of the picture.
    for (const int left : {kLeftArrowX - 4, kRightArrowX}) {
      int gold = 0, ink = 0;
      for (int y = kArrowTop; y < kArrowTop + 16; ++y)
        for (int x = left; x < std::min(240, left + 12); ++x) {
          const uint32_t pixel = Picture()[240 * y + x];
          gold += pixel == fill;
          // Ink counts only above the list: the arrow's lower half, from y 40, lies on the list's
          // rows, where words may rightly stand. The fill colour is counted over all 16 rows.
          ink += y < kListTop && IsPictureInk(pixel);
        }
      EXPECT_GT(gold, 8) << "the arrow from x " << left;
      EXPECT_EQ(ink, 0) << "the arrow from x " << left;
    }
    // A Right follows the last check too, so a caller cannot count on the ninth tab still being
    // the chosen one.
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyRight));
  }
}

void RoadWalkTest::OpenExtra(int extra) {
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyDown,
      [&] {
        // The cursor is a place among the entries listed, which NthEntryBit turns into the entry
        // itself, so the same extra is found however many others are listed. Until the menu exists
        // this is false and Down is tapped again.
        const ExtrasMenuState* extras = FindExtrasMenu();
        return extras && NthEntryBit(extras->extrasBits, extras->extrasCursor) == extra;
      },
      "the extra chosen"));
  // Returns right after the tap; the caller has to wait for the extra's own screen.
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
}

void RoadWalkTest::FillPracticeEntries() {
  for (int entry = 0; entry < 3; ++entry) {
    // The hand is taken to start on the first entry, so only the later two need a Down.
    if (entry > 0) {
      ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
    }
    ASSERT_NO_FATAL_FAILURE(Frames(10));
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
    ASSERT_NO_FATAL_FAILURE(Frames(20));
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
    ASSERT_NO_FATAL_FAILURE(Frames(30));
  }
}

SaveMenuState* RoadWalkTest::FileMenu() {
  Proc* proc = ProcFindByScript(kTitleSaveMenuScript);
  return proc ? SaveMenuStateOf(proc) : nullptr;
}

bool RoadWalkTest::FileMenuTakesKeys(int state) {
  const SaveMenuState* menu = FileMenu();
  return menu && menu->screenState == state && menu->animCounter == 0 && !IsBrightnessFadeInRunning();
}

void RoadWalkTest::OpenFileEntry(int entry, const std::string& what) {
  // FileMenu() is read here without a null check, so the file menu must already be running when
  // this is called.
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyDown, [&] { return NthEntryBit(FileMenu()->entryBits, FileMenu()->cursor) == entry; },
      what + " chosen"));
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyA, [] { return FileMenuTakesKeys(kSaveMenuLabelSlotList); }, what + "'s slots"));
  ASSERT_NO_FATAL_FAILURE(Frames(30));
}

bool RoadWalkTest::AtTheFreeCursor() {
  Proc* main = FindWorldMapMainProc();
  return main != nullptr && main->routine == WorldMapFreeCursorLoop && !IsWorldMapCursorGliding() &&
         !IsBrightnessFadeInRunning();
}

void RoadWalkTest::ToTheBase() {
  {
    // The save is written, and the builder gone, before ToTheTitle starts the game that is to find
    // it.
    SaveImageBuilder image;
    // The full road's gold: its prices of five digits are more than the
    // main road's.
    road_base_save::PutGameAtTheBase(image, fullRoad_ ? full_road::kFullGold : 0);
  }
  ASSERT_NO_FATAL_FAILURE(ToTheTitle());
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyStart, [] { return FileMenuTakesKeys(kSaveMenuLabelMainList); }, "the file menu"));
  ASSERT_NO_FATAL_FAILURE(Frames(30));
  ASSERT_NO_FATAL_FAILURE(OpenFileEntry(kEntryContinue, "Continue"));
  ASSERT_NO_FATAL_FAILURE(TapUntil(kKeyA, AtTheFreeCursor, "the world map"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  if (checker_) checker_->BeginScreen(screen_);
  ASSERT_TRUE(Shows(road_base_save::kBaseName)) << "the location window names the base\n" << Text();
}

MenuProc* RoadWalkTest::NodeMenu() {
  MenuProc* menu = FindMenu();
  // FindMenu may give another menu, so its definition tells whether it is the node menu.
  return menu && menu->definition == &kWorldMapNodeMenu ? menu : nullptr;
}

bool RoadWalkTest::NodeMenuOn(int kind) {
  const MenuProc* menu = NodeMenu();
  // Compares the item's own index, not the hand's row, which depends on the items the node offers.
  return menu && menu->items[menu->current]->index == kind;
}

bool RoadWalkTest::PickerTakesKeys() {
  Proc* items = ProcFindByScript(kPrepItemsScript);
  return items && ProcScriptLabel(items) == kPrepItemsLabelGrid && !IsBrightnessFadeInRunning();
}

void RoadWalkTest::ToThePicker(int kind, const std::string& what) {
  // The checker's state is set before the taps that lead to the new screen, so the frames of the
  // change already count to it.
  if (checker_) checker_->SetState("the world map: the node menu");
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyA, [] { return NodeMenu() != nullptr; }, "the node menu"));
  ASSERT_NO_FATAL_FAILURE(Frames(20));
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyDown, [&] { return NodeMenuOn(kind); }, what + " in the node menu"));
  if (checker_) checker_->SetState("the base's picker for " + what);
  ASSERT_NO_FATAL_FAILURE(TapUntil(kKeyA, PickerTakesKeys, "the picker"));
  ASSERT_NO_FATAL_FAILURE(Frames(20));
  // The picker may look alike for different kinds, so the game's own record of the choice is
  // checked too.
  ASSERT_EQ(GetGmapBaseMenuChoice(), kind);
}

void RoadWalkTest::PutTheClearedGame(SaveImageBuilder& image, bool bonusItems) const {
  if (fullRoad_) {
    full_road::PutFullClearedGame(image);
    if (bonusItems) full_road::PutFullBonusItems(image);
    return;
  }
  road_cleared_save::PutClearedGame(image);
  if (bonusItems) road_cleared_save::PutBonusItems(image, kBonusRecordCount);
}

void RoadWalkTest::FillTheConvoy() const {
  if (fullRoad_) {
    full_road::FillFullConvoy();
    return;
  }
  using namespace road_preparations_rom;
  struct Kept {
    int kind;
    int uses;
    int count;
  };
  // The counts add up to 30 + 15 + 15 + 10 + 20 + 5 + 5 = 100; to raise one, lower another.
  const Kept kept[] = {{road_battle::kSword, road_battle::kWeaponUses, 30},
                       {road_battle::kLance, road_battle::kWeaponUses, 15},
                       {road_battle::kAxe, road_battle::kWeaponUses, 15},
                       {road_battle::kHealStaff, 20, 10},
                       {road_battle::kVulnerary, 3, 20},
                       {kRope, kRopeUses, 5},
                       {kLamp, 1, 5}};
  // Emptied first, so that the counts above are exactly what the convoy holds.
  ClearConvoy();
  // An item is one 16-bit word, its kind in the low byte and its uses in the high one: 3 uses add
  // 3 << 8 = 0x300 to the kind. A kind above 255 would spill into the uses.
  for (const Kept& item : kept)
    for (int n = 0; n < item.count; ++n) AddToConvoy(static_cast<uint16_t>(item.kind | item.uses << 8));
}

// Shown and target places are in pixels and a cell is 16 wide: 48 is on cell 3, 52 between two
// cells. Both tests are needed, since a cursor that has reached its target must also stand on a
// whole cell.
bool RoadWalkTest::MapCursorSettled() {
  const MapScreenState& map = gMapScreenState;
  return map.cursorShownX == map.cursorTargetX && map.cursorShownY == map.cursorTargetY &&
         map.cursorShownX % 16 == 0 && map.cursorShownY % 16 == 0 && !ProcFindByScript(kCameraGlideScript);
}

bool RoadWalkTest::MapIdle() {
  const Proc* phase = ProcFindByScript(kPlayerPhaseScript);
  // The idle routine alone is not enough: the logic lock must be free and the cursor at rest as
  // well.
  return phase && phase->routine == PlayerPhaseIdleRoutine && logicLock == 0 && MapCursorSettled();
}

// Goes along x first, then y: from (2, 5) to (4, 4) it taps Right, Right, Up. The cursor is read
// again for each of at most 40 steps. If it is already on the cell, nothing is tapped and
// `settled` is not waited for.
void RoadWalkTest::MapCursorTo(int x, int y, bool (*settled)()) {
  for (int step = 0; step < 40 && (gMapScreenState.cursorX != x || gMapScreenState.cursorY != y); ++step) {
    const MapScreenState& map = gMapScreenState;
    ASSERT_NO_FATAL_FAILURE(Tap(map.cursorX < x   ? kKeyRight
                                : map.cursorX > x ? kKeyLeft
                                : map.cursorY < y ? kKeyDown
                                                  : kKeyUp));
    // Waits out the cursor's slide and the camera before the next step, so that the next tap is
    // not made while the map is still moving.
    ASSERT_NO_FATAL_FAILURE(Until(settled, "the cursor settled"));
  }
  ASSERT_TRUE(gMapScreenState.cursorX == x && gMapScreenState.cursorY == y)
      << "the cursor at " << x << ", " << y;
}
