// The preparations main menu: its entries and header texts by mode and
// chapter, the way out when nobody can take part, Start and B, the entry
// that stays highlighted across every screen it starts, and the link
// arena's variant that strips the forbidden items.
#include "screens/prep_main_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/main_loop.h"
#include "engine/display/screen_effects.h"
#include "engine/text/font.h"
#include "engine/ui/help_box.h"
#include "events/commands/control_commands.h"
#include "link/link_arena.h"
#include "link/link_arena_state.h"
#include "mapplay/battle_map_main.h"
#include "screens/prep_menu_list.h"
#include "screens/prep_unit_list.h"
#include "screens/unit_list.h"
#include "tests/harness/prep_screens_fixture.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

constexpr int kAtMenuOutClass = 2;  // ability 0x200: never in preparations

const ProcCommand kAtMenuTestIdleScript[] = {ProcCmdName("idle"), ProcCmdHalt(), ProcCmdEnd()};

class PrepMainMenuTest : public PrepScreensTest {
 protected:
  void Chapter(int limit) {
    ClassSheet out = Class(kAtMenuOutClass);
    out.abilities = kAbilityLord;
    rom_.PutClass(kAtMenuOutClass, out);
    PrepChapter(limit);
  }

  static bool InInput(Proc* menu) {
    return menu && IsPrepMenuOpen() && menu->holdCount == 0 && menu->routine != nullptr &&
           menu->routine != ProcSleepRoutine && !IsBrightnessFadeInRunning() && !IsBrightnessFadeOutRunning();
  }

  // The menu once it takes keys.
  Proc* Open(Proc* menu) {
    EXPECT_GE(driver_.RunUntil([menu] { return InInput(menu); }, 120), 0);
    driver_.Frame();
    driver_.Start();
    driver_.Clear();
    return menu;
  }

  static std::vector<int> Entries(std::vector<int>* greyed) {
    std::vector<int> ids;
    bool grey = false;
    for (int i = 0; GetPrepMenuEntryAt(i, &grey) >= 0; ++i) {
      ids.push_back(GetPrepMenuEntryAt(i, &grey));
      if (grey) greyed->push_back(ids.back());
    }
    return ids;
  }

  // The end of the preparations, as the chapter loop sees it.
  static bool PreparationsFinished() { return (gPlayState.eventPending[0] & kPlayPreparationsFinished) != 0; }

  // The screen a choice started ends as if the player left it.
  static void EndBlockingChildren(Proc* menu) {
    for (Proc& proc : gProcPool) {
      if (ProcIsLive(&proc) && proc.parent == menu && (proc.flags & kProcFlagBlockingChild))
        ProcTerminate(&proc);
    }
  }
};

TEST_F(PrepMainMenuTest, EntriesGreyingAndHeaderTextsFollowModeAndChapter) {
  struct Case {
    const char* name;
    bool linkArena;
    bool extraMap;
    int chapter;
    bool worldMap;
    std::vector<int> entries;
    std::vector<int> greyed;
    int saveHeader;  // entry 2's description
    int supportHeader;
  };
  const Case cases[] = {
      {"a plain chapter", false, false, 10, false, {0, 1, 4, 7, 2}, {}, 1379, 1377},
      {"chapter 125 keeps the player in", false, false, 125, false, {0, 1, 4, 7, 2}, {7}, 1379, 1377},
      {"chapter 36 off the world map", false, false, 36, false, {0, 1, 4, 7, 2}, {2}, 1375, 1377},
      {"chapter 55 off the world map", false, false, 55, false, {0, 1, 4, 7, 2}, {2}, 1375, 1377},
      {"chapter 45 on the world map saves", false, false, 45, true, {0, 1, 4, 7, 2}, {}, 1379, 1377},
      {"chapter 35 saves", false, false, 35, false, {0, 1, 4, 7, 2}, {}, 1379, 1377},
      {"chapter 56 saves", false, false, 56, false, {0, 1, 4, 7, 2}, {}, 1379, 1377},
      {"the extra map has no support entry", false, true, 10, false, {0, 1, 7, 2}, {}, 1379, 1377},
      {"the extra map in chapter 40", false, true, 40, false, {0, 1, 7, 2}, {2}, 1375, 1377},
      {"the link arena", true, false, 40, false, {0, 1, 3}, {}, 0, 0},
      {"the link arena ignores the extra map and chapter 125", true, true, 125, true, {0, 1, 3}, {}, 0, 0},
  };
  Chapter(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.linkArena)
      EnterLinkArenaMode();
    else
      LeaveLinkArenaMode();
    gPlayState.flags = c.extraMap ? kPlayStateOnExtraMap : 0;
    gPlayState.chapter = static_cast<uint8_t>(c.chapter);
    GetWorldMapState().flags = c.worldMap ? kWorldMapActive : 0;
    ProcSystemInit();
    InitDefaultFont();
    Proc* menu = ProcSpawn(kAtMenuTestIdleScript, 3);
    *AtMenuStateOf(menu) = {};
    BuildAtMenuEntries(menu);
    std::vector<int> greyed;
    EXPECT_EQ(Entries(&greyed), c.entries);
    EXPECT_EQ(greyed, c.greyed);
    EXPECT_EQ(AtMenuHeaderMessage(kAtMenuEntrySave, c.linkArena), c.saveHeader);
    EXPECT_EQ(AtMenuHeaderMessage(kAtMenuEntrySupport, c.linkArena), c.supportHeader);
    EXPECT_EQ(AtMenuHeaderMessage(kAtMenuEntryPickUnits, c.linkArena), c.linkArena ? 1856 : 1372);
    EXPECT_EQ(AtMenuHeaderMessage(kAtMenuEntryLeaveArena, c.linkArena), c.linkArena ? 1858 : 0);
  }
}

TEST_F(PrepMainMenuTest, WithNobodyToTakePartNoMenuIsShownAndThePreparationsEnd) {
  Chapter(2);
  PrepUnit(1, kUnitDead);
  PrepUnit(2, kUnitGone);
  PrepUnit(3, kUnitActed)->unitClass = ClassSheetOf(kAtMenuOutClass);
  gPlayState.eventPending[0] = 0;
  StartAtMenu();
  bool shown = false;
  EXPECT_GE(driver_.RunUntil(
                [&] {
                  shown = shown || IsPrepMenuOpen();
                  return FindAtMenu() == nullptr;
                },
                30),
            0);
  EXPECT_FALSE(shown);
  EXPECT_TRUE(PreparationsFinished());
  EXPECT_EQ(UnitBySlot(3)->state & ~kUnitHidden, kUnitUndeployed)
      << "left out whole, then hidden as undeployed";
  EXPECT_EQ(LogicPauseDepth(), 0) << "the pause is undone";
}

TEST_F(PrepMainMenuTest, StartNeedsSomeoneDeployedAndBLeavesUnlessInChapter125) {
  struct Case {
    const char* name;
    bool anyoneDeployed;
    int chapterAtTheKey;
    uint16_t key;
    std::vector<int> sounds;
    bool ends;
    bool finishes;  // the preparations end
  };
  const Case cases[] = {
      {"Start with nobody deployed", false, 1, kKeyStart, {108}, false, false},
      {"Start begins the chapter", true, 1, kKeyStart, {106}, true, true},
      {"B back to the map", true, 1, kKeyB, {107}, true, false},
      {"B in chapter 125", true, 125, kKeyB, {108}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Chapter(2);
    const uint32_t state = c.anyoneDeployed ? kUnitActed : kUnitUndeployed | kUnitActed;
    PrepUnit(1, state);
    PrepUnit(2, kUnitUndeployed);
    gPlayState.eventPending[0] = 0;
    const int paused = LogicPauseDepth();
    Proc* menu = Open(StartAtMenu());
    gPlayState.chapter = static_cast<uint8_t>(c.chapterAtTheKey);
    Tap(c.key, 1);
    EXPECT_EQ(Sounds(), c.sounds);
    driver_.RunUntil([] { return FindAtMenu() == nullptr; }, 60);
    EXPECT_EQ(FindAtMenu() == nullptr, c.ends);
    EXPECT_EQ(PreparationsFinished(), c.finishes);
    if (c.finishes) {
      EXPECT_FALSE(UnitBySlot(1)->state & kUnitActed) << "no unit stays greyed";
    }
    if (c.ends) {
      EXPECT_EQ(LogicPauseDepth(), paused) << "the pause is undone";
    } else {
      ProcTerminate(menu);
    }
    gPlayState.chapter = kPrepChapter;
  }
}

TEST_F(PrepMainMenuTest, TheHighlightedEntryIsTheSameAfterEveryScreenItStarts) {
  Chapter(2);
  PrepUnit(1);
  PrepUnit(2, kUnitUndeployed);
  Proc* menu = Open(StartAtMenu());
  struct Case {
    const char* name;
    int downs;  // from the entry before
    int id;
    bool blocks;  // the started screen holds the menu
  };
  const Case cases[] = {
      {"Pick Units", 0, kAtMenuEntryPickUnits, true},
      // The items screen and the support viewer may end within the frame
      // they start in.
      {"Items", 1, kAtMenuEntryItems, false},
      {"support viewer", 1, kAtMenuEntrySupport, false},
      {"save", 2, kAtMenuEntrySave, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int n = 0; n < c.downs; ++n) Tap(kKeyDown, 1);
    ASSERT_EQ(GetPrepMenuEntry(), c.id);
    Tap(kKeyA, 1);
    EXPECT_GE(driver_.RunUntil([] { return !IsPrepMenuOpen(); }, 60), 0) << "the menu closed for the screen";
    if (c.blocks) {
      EXPECT_GT(menu->holdCount, 0);
    }
    driver_.Frame();
    ASSERT_GE(driver_.RunUntil(NoFadeUnderWay, 120), 0) << "the screen's fade-in ends";
    EndBlockingChildren(menu);
    ASSERT_GE(driver_.RunUntil([menu] { return InInput(menu); }, 200), 0);
    EXPECT_EQ(GetPrepMenuEntry(), c.id);
    EXPECT_EQ(AtMenuStateOf(menu)->headerEntryId, c.id) << "and so is its description";
  }
  ProcTerminate(menu);
}

// The map entry is no screen the menu starts: it leaves the menu, and the
// preparations map starts the menu anew when its own menu is left with B.
// A menu started anew begins on its first entry, as the first one did, with
// no remembered unit either (the Items grid starts on the first unit); it
// does not come back to the map entry.
TEST_F(PrepMainMenuTest, TheMapEntryLeavesAndTheMenuStartedAgainBeginsOnPickUnits) {
  Chapter(2);
  PrepUnit(1);
  PrepUnit(2, kUnitUndeployed);
  Proc* menu = Open(StartAtMenu());
  SetRememberedPrepCharacter(2);
  for (int n = 0; n < 3; ++n) Tap(kKeyDown, 1);  // past Items and the support viewer
  ASSERT_EQ(GetPrepMenuEntry(), kAtMenuEntryMap);
  Tap(kKeyA, 1);
  ASSERT_GE(driver_.RunUntil([menu] { return !ProcIsLive(menu); }, 120), 0)
      << "the map entry leaves the menu";
  EXPECT_FALSE(PreparationsFinished());
  Proc* again = Open(StartAtMenu());
  EXPECT_EQ(GetPrepMenuEntry(), kAtMenuEntryPickUnits);
  EXPECT_EQ(AtMenuStateOf(again)->headerEntryId, kAtMenuEntryPickUnits);
  EXPECT_EQ(GetRememberedPrepCharacter(), 0);
  ProcTerminate(again);
}

TEST_F(PrepMainMenuTest, TheLinkArenaStripsTheForbiddenItemsCapsAtFiveAndBacksOut) {
  Chapter(2);
  for (int id = 1; id <= 7; ++id) PrepUnit(id, id <= 2 ? 0 : kUnitUndeployed);
  const uint16_t before[][kUnitItemSlots] = {
      {kPrepWeapon | 30 << 8, 129 | 1 << 8, 5 | 2 << 8, 204 | 1 << 8, 7 | 3 << 8},
      {183 | 1 << 8, 0, 0, 0, 0},
      {130, 131, 132, 9 | 4 << 8, 0},
      {kPrepWeapon | 30 << 8, 6 | 1 << 8, 0, 0, 0},
  };
  const uint16_t after[][kUnitItemSlots] = {
      {kPrepWeapon | 30 << 8, 5 | 2 << 8, 7 | 3 << 8, 0, 0},
      {0, 0, 0, 0, 0},
      {9 | 4 << 8, 0, 0, 0, 0},
      {kPrepWeapon | 30 << 8, 6 | 1 << 8, 0, 0, 0},
  };
  for (int n = 0; n < 4; ++n) std::copy(before[n], before[n] + kUnitItemSlots, UnitBySlot(n + 1)->items);
  gArenaTeamMemberList[0] = 4;
  gArenaTeamMemberList[1] = 5;
  gLinkArena.teamSourceSlot = 1;
  gPlayState.eventPending[0] = 0;
  EnterLinkArenaMode();
  Proc* menu = StartLinkArenaAtMenu();
  for (int n = 0; n < 4; ++n) {
    SCOPED_TRACE(n + 1);
    EXPECT_EQ(std::vector<uint16_t>(UnitBySlot(n + 1)->items, UnitBySlot(n + 1)->items + kUnitItemSlots),
              std::vector<uint16_t>(after[n], after[n] + kUnitItemSlots));
  }
  EXPECT_EQ(std::vector<int>(gArenaTeamMemberList, gArenaTeamMemberList + kArenaTeamSize),
            (std::vector<int>{0, 0, 0, 0, 0}));
  Open(menu);
  EXPECT_EQ(AtMenuStateOf(menu)->cap, 5);
  EXPECT_EQ(AtMenuStateOf(menu)->deployedCount, 2);
  Tap(kKeyB, 1);
  EXPECT_EQ(Sounds(), std::vector<int>{107});
  EXPECT_GE(driver_.RunUntil([] { return FindAtMenu() == nullptr; }, 60), 0);
  EXPECT_EQ(gLinkArena.teamSourceSlot, kArenaNoSlot) << "the team terminal forgets its source slot";
  EXPECT_EQ(gPlayState.eventPending[0] & kPlayPreparationsFinished, 0) << "no preparations end";
}

// In link-arena mode the header shows the Start legend (from the shared
// legend sheet at sprite tile 768, palette 4) only while the menu counts
// someone deployed, and the rule (label sheet, tile 896 + 80, palette 6)
// eight pixels higher than in a chapter.
TEST_F(PrepMainMenuTest, TheLinkArenaHeaderShowsStartWhileTheMenuCountsSomeoneDeployed) {
  Chapter(2);
  PrepUnit(1);
  PrepUnit(2, kUnitUndeployed);
  EnterLinkArenaMode();
  Proc* menu = Open(StartLinkArenaAtMenu());
  const auto shownAt = [](int x, int y) {
    const uint16_t* oam = ConsoleAddress<const uint16_t>(kOamBase);
    for (size_t entry = 0; entry < kOamSize / 8; ++entry) {
      const uint16_t* a = oam + 4 * entry;
      if ((a[0] & 0x0300) != 0x0200 && (a[0] & 0xFF) == y && (a[1] & 0x1FF) == x) return int{a[2]};
    }
    return -1;
  };
  ASSERT_EQ(AtMenuStateOf(menu)->deployedCount, 1);
  EXPECT_EQ(shownAt(20, 140), 4 << 12 | (768 + 16));
  EXPECT_EQ(shownAt(116, 32), 6 << 12 | (896 + 80));
  AtMenuStateOf(menu)->deployedCount = 0;
  driver_.Frame();
  EXPECT_EQ(shownAt(20, 140), -1);
  EXPECT_EQ(shownAt(116, 32), 6 << 12 | (896 + 80));
  ProcTerminate(menu);
  LeaveLinkArenaMode();
}

// No entry opens the feature submenu; it is reached here by its label.
TEST_F(PrepMainMenuTest, TheFeatureSubmenuStepsThroughTheShownFeaturesAndBReturns) {
  Chapter(2);
  PrepUnit(1);
  Proc* menu = Open(StartAtMenu());
  AtMenuState* s = AtMenuStateOf(menu);
  EXPECT_EQ(s->featureFlags, 0x5) << "features 0 and 2; 1 needs the chapter's word, 3 is never offered";
  ProcGotoLabel(menu, kAtMenuLabelFeatures);
  driver_.Frame();
  EXPECT_FALSE(IsPrepMenuOpen());
  // The still hand ends its box before the feature's words (from x 24).
  const std::vector<QueuedSprite> hand = QueuedInLayer(kStaticPointingHandLayer);
  ASSERT_EQ(hand.size(), 1u);
  EXPECT_LT(hand[0].x + 15, 24);
  Tap(kKeyDown, 1);
  EXPECT_EQ(s->featureCursor, 1);
  Tap(kKeyDown, 1);
  EXPECT_EQ(s->featureCursor, 0) << "wraps";
  Tap(kKeyDown, 1);
  Tap(kKeyR, 1);
  const HelpBoxProc* box = FindHelpBox();
  EXPECT_EQ(box ? box->textId : 0, 1436) << "feature 2's description";
  Tap(kKeyB, 1);
  EXPECT_EQ(s->featureHelpOpen, 0) << "B closes the description first";
  Tap(kKeyB, 1);
  EXPECT_EQ(Sounds(), (std::vector<int>{102, 102, 102, 107}));
  ASSERT_GE(driver_.RunUntil([menu] { return InInput(menu); }, 120), 0);
  EXPECT_EQ(GetPrepMenuEntry(), kAtMenuEntryPickUnits);
  ProcTerminate(menu);
}

}  // namespace
