// The team terminal: the save-slot choice's cursor over the selectable game
// saves, storing a team from the picked units, and the way back from the
// name entry and the preparations.
#include "link/team_terminal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/key_state.h"
#include "engine/core/play_clock.h"
#include "link/link_arena.h"
#include "link/link_arena_state.h"
#include "link/team_list.h"
#include "link/team_name_entry.h"
#include "port/core/io_registers.h"
#include "port/video/ppu.h"
#include "rules/save/game_slots.h"
#include "rules/save/link_arena_save.h"
#include "rules/save/save_memory.h"
#include "rules/save/suspend_save.h"
#include "rules/unit_table.h"
#include "screens/pick_units.h"
#include "screens/prep_main_menu.h"
#include "screens/unit_list.h"
#include "tests/harness/link_arena_texts.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/picture_sources.h"
#include "tests/harness/picture_text.h"
#include "tests/harness/prep_screens_fixture.h"
#include "tests/harness/save_image_builder.h"

namespace {

constexpr ProcCommand kTeamTerminalTestParent[] = {ProcCmdName("PARENT"), ProcCmdHalt(), ProcCmdEnd()};
constexpr int kTeamTerminalTestChapter = 58;

TEST(TeamTerminalCursorTest, SkipsUnusableSlotsAndWrapsOnlyOnAFreshPress) {
  constexpr int16_t kTwoSlots[3] = {5, -1, 9};  // slots 0 and 2
  constexpr int16_t kOneSlot[3] = {-1, 7, -1};
  struct Case {
    const char* name;
    const int16_t* values;
    int lower;
    int upper;
    int cursor;
    uint16_t held;
    bool fresh;
    int expected;
  };
  const Case cases[] = {
      {"down skips 1", kTwoSlots, 0, 2, 0, kKeyDown, false, 2},
      {"held down stops on 2", kTwoSlots, 0, 2, 2, kKeyDown, false, 2},
      {"fresh down wraps to 0", kTwoSlots, 0, 2, 2, kKeyDown, true, 0},
      {"up skips 1", kTwoSlots, 0, 2, 2, kKeyUp, false, 0},
      {"held up stops on 0", kTwoSlots, 0, 2, 0, kKeyUp, false, 0},
      {"fresh up wraps to 2", kTwoSlots, 0, 2, 0, kKeyUp, true, 2},
      {"one slot: fresh down", kOneSlot, -1, 1, 1, kKeyDown, true, 1},
      {"one slot: held up", kOneSlot, -1, 1, 1, kKeyUp, false, 1},
      {"one slot: fresh up", kOneSlot, -1, 1, 1, kKeyUp, true, 1},
  };
  KeyState keys{};
  KeyState* saved = gKeyState;
  gKeyState = &keys;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    keys.repeated = c.held;
    keys.newPresses = c.fresh ? c.held : 0;
    EXPECT_EQ(MoveCursorSkippingEmpty(c.cursor, c.lower, c.upper, c.values, 3), c.expected);
  }
  gKeyState = saved;
}

class TeamTerminalTest : public PrepScreensTest {
 protected:
  void SetUp() override {
    PrepScreensTest::SetUp();
    MapPlan plan;
    plan.width = 12;
    plan.height = 10;
    plan.numbers.assign(120, ascii_terrain::kPlain);
    rom_.AddChapter(kTeamTerminalTestChapter, AddChapterMap(kTeamTerminalTestChapter, plan));
    rom_.SetText(1838, "Choose");
    rom_.SetText(1839, "a save");
    rom_.SetText(242, "----");
    // The saves' chapters (3 + slot), each with its title for the panels.
    for (int chapter = 3; chapter <= 5; ++chapter) {
      ChapterInfo info = AddChapterMap(chapter, plan);
      info.titleId = static_cast<uint8_t>(chapter);
      rom_.AddChapter(chapter, info);
      titles_.push_back({chapter, "Chapter " + std::to_string(chapter)});
    }
    PutLinkArenaSlotPanels(rom_.Builder(), titles_, inkedEnds_);
    PutLinkArenaTitleStrip(rom_.Builder());
    PrepChapter(5);
  }

  // Game saves in the given slots, each with player units of characters
  // 1-4 (the slot's number added to the chapter), a suspended game when
  // one is given, and an empty arena block.
  static void Saves(const std::vector<int>& slots, const SaveSlotPlan* suspended = nullptr) {
    SaveImageBuilder image;
    for (int slot : slots) {
      SaveSlotPlan plan;
      plan.slot = slot;
      plan.chapter = 3 + slot;
      plan.characters = {1, 2, 3, 4};
      image.Slot(plan);
    }
    if (suspended) image.Suspend(*suspended);
    InitLinkArenaSave();
  }

  void Open() {
    WritePlayFrameCounter(1000);
    std::memset(&gLinkArena, 0, sizeof gLinkArena);
    SetUpLinkArenaFont();
    EnterLinkArenaMode();
    gLinkArena.mode = kArenaModeTerminal;
    gLinkArena.anyGameProgress = 1;
    parent_ = ProcSpawn(kTeamTerminalTestParent, ProcTree(3));
    ProcSpawnBlocking(kTeamTerminalScript, parent_);
    driver_.Start();
    // The list: new team, then its first empty row.
    ASSERT_GE(driver_.RunUntil([] { return ListAt(kTeamListAtActions); }, 200), 0);
    Tap(kKeyA);
    ASSERT_GE(driver_.RunUntil([] { return ListAt(kTeamListAtTeams); }, 200), 0);
    Tap(kKeyA);
    ASSERT_TRUE(SettleOnSlots());
    Sounds();
  }

  static Proc* Terminal() { return ProcFindByScript(kTeamTerminalScript); }
  static TeamTerminalState* State() { return ProcUserArea<TeamTerminalState>(Terminal()); }
  static bool ListAt(int label) {
    Proc* list = ProcFindByScript(kTeamListScript);
    return list && list->holdCount == 0 && list->routine && ProcScriptLabel(list) == label;
  }
  static bool AtSlots() {
    Proc* t = Terminal();
    return t && t->holdCount == 0 && t->routine && ProcScriptLabel(t) == kTeamTerminalAtSlots;
  }
  bool SettleOnSlots() { return driver_.RunUntil(AtSlots, 300) >= 0; }
  static bool AtMenuWaiting() {
    Proc* menu = FindAtMenu();
    return menu && menu->holdCount == 0 && ProcScriptLabel(menu) == kAtMenuLabelInput;
  }
  bool SettleOnAtMenu() { return driver_.RunUntil(AtMenuWaiting, 400) >= 0; }
  static bool NameEntryWaiting() {
    Proc* entry = ProcFindByScript(kTeamNameEntryScript);
    return entry && entry->holdCount == 0 && ProcScriptLabel(entry) == kNameEntryLabelInput;
  }

  Proc* parent_ = nullptr;
  std::vector<std::pair<int, std::string>> titles_;  // the saves' chapters' titles
  bool inkedEnds_ = false;                           // the panels' sheets inked past what a panel shows
};

TEST_F(TeamTerminalTest, SlotChoiceStartsOnTheLowestSaveAndPassesOverEmptySlots) {
  Saves({0, 2});
  Open();
  EXPECT_EQ(State()->cursor, 0);
  EXPECT_EQ((std::vector<int>{State()->titleId[0] >= 0, State()->titleId[1] >= 0, State()->titleId[2] >= 0}),
            (std::vector<int>{1, 0, 1}));
  // Held Down: 0 → 2, then it stays; a fresh press wraps to 0.
  driver_.Play(KeyScript().Hold(60, kKeyDown).Idle(2));
  EXPECT_EQ(State()->cursor, 2);
  Tap(kKeyDown);
  EXPECT_EQ(State()->cursor, 0);
  Tap(kKeyUp);
  EXPECT_EQ(State()->cursor, 2) << "Up wraps and skips slot 1";
  EXPECT_EQ(Sounds(), (std::vector<int>{102, 102, 102}));
}

// The same, with the readable font and the texts and pictures of the
// screens, read from the rendered picture.
class TeamTerminalPictureTest : public TeamTerminalTest {
 protected:
  TeamTerminalPictureTest() { ReadScreens(); }
};

TEST_F(TeamTerminalPictureTest, ThePanelsShowTheSavesTitlesAndTheHelpLinesStayWhole) {
  Saves({0, 2});
  Open();
  std::vector<std::string> shown;
  for (const PictureTextLine& line : ReadShownText()) shown.push_back(line.text);
  // The screen's title in the colours the list's fade-out left black, unless
  // they are loaded again; slot 1 has no save: its panel shows no title.
  EXPECT_EQ(shown, (std::vector<std::string>{"Teams", "Chapter 3", "Chapter 5", "Choose", "a save"}));
}

// Each panel's title lies over its plate: around the title's words the
// plate shows, lit on the save the hand points at and grey on every other
// (a save that cannot be chosen, and one that can but is not): two lit
// plates would read as two chosen saves. The light follows the hand.
TEST_F(TeamTerminalPictureTest, OnlyTheHandsPlateIsLitAndEachShowsWholeAroundItsTitle) {
  Saves({0, 2});
  Open();
  constexpr int kFirstPanelTop = 32;
  constexpr int kPanelHeight = 32;
  const auto check = [&](int chosen) {
    const std::vector<uint32_t> picture = RenderShownPicture();
    for (int slot = 0; slot < kTeamTerminalGameSlots; ++slot) {
      SCOPED_TRACE(testing::Message() << "hand on " << chosen << ", slot " << slot);
      const bool lit = slot == chosen;
      const uint32_t plate = BgrToAbgr(lit ? kLinkArenaBlockBody : kLinkArenaGreyPlateBody);
      const uint32_t words = BgrToAbgr(lit ? kLinkArenaTitleWords : kLinkArenaGreyTitleWords);
      int plated = 0;
      int other = 0;
      // Inside the plate's frame, across the title's rows and past its ends.
      const int top = kFirstPanelTop + kPanelHeight * slot;
      for (int y = top + 2; y < top + kPanelHeight - 2; ++y) {
        for (int x = 48; x < 208; ++x) {
          const uint32_t pixel = picture[static_cast<size_t>(y * 240 + x)];
          if (pixel == plate) {
            ++plated;
          } else if (pixel != words) {
            ++other;
          }
        }
      }
      EXPECT_EQ(other, 0) << "what is neither the plate nor the title";
      EXPECT_GT(plated, 0);
    }
  };
  check(0);
  Tap(kKeyDown);
  ASSERT_EQ(State()->cursor, 2);
  check(2);
  Tap(kKeyDown);
  check(0);
}

// A plate or title sheet's tiles past what a panel shows need not be blank:
// the panels' runs of map entries wrap them onto the next map row's start,
// where the hand stands and, below the last panel, the help lines read.
// Nothing of the panels' layers shows there.
class TeamTerminalInkedSheetsTest : public TeamTerminalPictureTest {
 protected:
  TeamTerminalInkedSheetsTest() { inkedEnds_ = true; }
};

TEST_F(TeamTerminalInkedSheetsTest, ThePanelsKeepOffTheHandsColumnAndTheHelpLines) {
  Saves({0, 2});
  Open();
  std::vector<std::string> shown;
  for (const PictureTextLine& line : ReadShownText()) shown.push_back(line.text);
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Choose"), shown.end()) << testing::PrintToString(shown);
  EXPECT_NE(std::find(shown.begin(), shown.end(), "a save"), shown.end()) << testing::PrintToString(shown);
  PictureSources sources;
  ComposePictureSources(&sources);
  constexpr int kPlatesLeft = 40;        // the hand's column lies left of it
  constexpr int kLastPanelBottom = 128;  // the help lines lie below it
  for (int layer : {0, 1}) {
    int left = 0;
    int below = 0;
    for (int p = 0; p < kPicturePixels; ++p) {
      if (sources.layerGranule[layer][static_cast<size_t>(p)] < 0) continue;
      left += p % kScreenWidth < kPlatesLeft;
      below += p / kScreenWidth >= kLastPanelBottom;
    }
    EXPECT_EQ(left, 0) << "background " << layer << " pixels left of the plates";
    EXPECT_EQ(below, 0) << "background " << layer << " pixels below the last panel";
  }
}

TEST_F(TeamTerminalTest, ASingleSelectableSlotKeepsTheCursor) {
  Saves({1});
  Open();
  EXPECT_EQ(State()->cursor, 1);
  EXPECT_EQ(State()->lowest, -1);
  for (uint16_t key : {kKeyUp, kKeyDown}) {
    Tap(key);
    driver_.Play(KeyScript().Hold(40, key).Idle(2));
    EXPECT_EQ(State()->cursor, 1);
  }
  EXPECT_EQ(Sounds(), std::vector<int>{});
}

TEST_F(TeamTerminalTest, BackingOutOfThePreparationsAndQuittingTheNameEntry) {
  // Slot 2's units carry the items the arena forbids beside a weapon.
  SaveImageBuilder image;
  WipeAllUnitRecords();
  for (int id = 1; id <= 4; ++id) PrepUnit(id, id == 4 ? 0 : kUnitUndeployed);
  UnitBySlot(1)->items[1] = 129 | 1 << 8;
  UnitBySlot(2)->items[0] = 204 | 1 << 8;
  UnitBySlot(2)->items[1] = kPrepWeapon | 30 << 8;
  UnitBySlot(3)->items[1] = 183 | 1 << 8;
  UnitBySlot(3)->items[2] = 132 | 1 << 8;
  gPlayState.chapter = 4;
  SaveGame(2);
  SaveGame(0);
  InitLinkArenaSave();
  WipeAllUnitRecords();
  Open();
  Tap(kKeyUp);  // slot 2
  Tap(kKeyA);
  ASSERT_TRUE(SettleOnAtMenu());
  EXPECT_EQ(gLinkArena.teamSourceSlot, 2);
  EXPECT_EQ(gPlayState.chapter, kTeamTerminalTestChapter);
  for (int id = 1; id <= 4; ++id) {
    SCOPED_TRACE(id);
    const MapUnit* unit = UnitBySlot(id);
    EXPECT_TRUE(unit->state & kUnitUndeployed) << "nobody starts on the team";
    EXPECT_EQ(unit->items[0], kPrepWeapon | 30 << 8) << "forbidden items leave, the rest closes up";
    EXPECT_EQ(unit->items[1], 0);
  }

  // B in the preparations: back to the save-slot choice.
  Tap(kKeyB);
  ASSERT_TRUE(SettleOnSlots());
  EXPECT_EQ(gLinkArena.teamSourceSlot, kArenaNoSlot);

  // Slot 2 again; a unit picked, Start, then the name entry quit.
  EXPECT_EQ(State()->cursor, 0) << "the choice starts over";
  Tap(kKeyUp);
  Tap(kKeyA);
  ASSERT_TRUE(SettleOnAtMenu());
  Tap(kKeyA);  // Pick Units
  ASSERT_GE(driver_.RunUntil(
                [] {
                  Proc* pick = ProcFindByScript(kPickUnitsScript);
                  return pick && pick->holdCount == 0 && ProcScriptLabel(pick) == kPickUnitsLabelInput;
                },
                300),
            0);
  Tap(kKeyA, 10);
  EXPECT_EQ(gArenaTeamMemberList[0], 1);
  Tap(kKeyStart);
  ASSERT_GE(driver_.RunUntil(NameEntryWaiting, 400), 0);
  Tap(kKeyB, 10);
  Tap(kKeyLeft, 4);
  Tap(kKeyA, 4);
  ASSERT_TRUE(SettleOnAtMenu()) << "the same save's preparations come back";
  EXPECT_EQ(gLinkArena.teamSourceSlot, 2);
  EXPECT_EQ(gArenaTeamMemberList[0], 1) << "the pick is kept";
  EXPECT_FALSE(UnitBySlot(1)->state & kUnitUndeployed);
  char name[kLinkArenaNameBytes];
  EXPECT_FALSE(ReadLinkArenaTeamName(0, name)) << "nothing is stored";
}

// Building a team reads a save but ends no suspended game: the suspend
// stays valid, and resuming it brings back its own chapter.
TEST_F(TeamTerminalTest, ChoosingASaveKeepsTheSuspendedGame) {
  SaveSlotPlan suspended;
  suspended.slot = 0;
  suspended.chapter = 4;
  suspended.turn = 7;
  suspended.gold = 1234;
  suspended.characters = {2, 3};
  Saves({0, 2}, &suspended);
  ASSERT_TRUE(IsSuspendSaveValid(3));
  Open();
  Tap(kKeyUp);  // slot 2
  Tap(kKeyA);
  ASSERT_TRUE(SettleOnAtMenu());
  ASSERT_EQ(gLinkArena.teamSourceSlot, 2);
  EXPECT_EQ(UnitCharacterNumber(UnitBySlot(4)), 4) << "slot 2's units";
  EXPECT_TRUE(IsSuspendSaveValid(3));
  PlayState saved;
  ASSERT_TRUE(ReadSuspendPlayState(3, &saved));
  EXPECT_EQ(saved.chapter, 4);

  LoadSuspendedGame(3);
  EXPECT_EQ(gPlayState.chapter, 4);
  EXPECT_EQ(gPlayState.turn, 7);
  EXPECT_EQ(gPlayState.gold, 1234u);
  EXPECT_EQ(gPlayState.slot, 0);
  EXPECT_EQ(UnitCharacterNumber(UnitBySlot(1)), 2);
  EXPECT_EQ(UnitBySlot(3)->character, nullptr);
}

TEST_F(TeamTerminalTest, AStoredTeamHoldsTheDeployedMembersInTheirPlaces) {
  SaveImageBuilder image;
  InitLinkArenaSave();
  WipeAllUnitRecords();
  for (int id = 1; id <= 4; ++id) PrepUnit(id);
  UnitBySlot(2)->state = kUnitActed | 0x400;
  UnitBySlot(2)->items[1] = 5 | 3 << 8;
  UnitBySlot(3)->state = kUnitUndeployed;
  UnitBySlot(0x81)->character = CharacterSheetOf(9);  // stale scratch
  const uint8_t members[kArenaTeamSize] = {2, 3, 0, 1, 0};
  std::memcpy(gArenaTeamMemberList, members, sizeof members);
  SaveArenaTeamFromMembers("TEAM", 4);

  MapUnit units[kLinkArenaTeamUnits];
  char name[kLinkArenaNameBytes + 1] = {};
  ASSERT_TRUE(ReadLinkArenaTeam(4, units, name));
  EXPECT_EQ(std::string(name), "TEAM");
  const int expected[kLinkArenaTeamUnits] = {2, 0, 0, 1, 0};
  for (int k = 0; k < kLinkArenaTeamUnits; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(units[k].character ? UnitCharacterNumber(&units[k]) : 0, expected[k]);
  }
  EXPECT_EQ(units[0].items[1], 5 | 3 << 8);
  EXPECT_EQ(UnitBySlot(2)->state, 0u) << "the member's state word is cleared";
  EXPECT_EQ(UnitBySlot(3)->state, kUnitUndeployed);
}

}  // namespace
