// The class change: the flow around the promotion display per requester
// mode, the trainees' messages, the class choice screen (third class,
// sliding preview, cancel, ballista) and the class-name sprite font.
#include "screens/class_change.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "battleanim/mini_unit_anim.h"
#include "data/class_change_tables.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/proc.h"
#include "engine/core/save_header.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/ui/menu.h"
#include "events/text/face_slots.h"
#include "events/text/speech_bubble.h"
#include "mapplay/anims/promotion_start.h"
#include "rules/action_data.h"
#include "rules/battle_unit.h"
#include "rules/chapter_data.h"
#include "rules/save/save_memory.h"
#include "rules/unit_table.h"
#include "screens/class_change_menu.h"
#include "screens/prep_menu_list.h"
#include "tests/harness/encoders.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/save/faulty_save_ram.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

const ProcCommand kClassChangeTestCaller[] = {
    ProcCmdHalt(),
    ProcCmdLabel(2),
    ProcCmdHalt(),
    ProcCmdEnd(),
};
const ProcCommand kClassChangeTestRequester[] = {
    ProcCmdName("requester"),
    ProcCmdHalt(),
    ProcCmdEnd(),
};

constexpr int kClassChangeTestCharacter = 1;

class ClassChangeTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    ProcSystemInit();
    for (int klass : {1, 3, 5, 7, 15, 17, 29, 53, 61, 63, 66, 126, 62, 37, 45, 127, 71, 10, 6, 55})
      rom_.PutClass(klass, Class(klass));
    for (int character : {1, 7, 18, 24}) rom_.PutCharacter(character, Character(character, 1));
    rom_.PutItem(100, ItemSheet{});
    // The promotion display asks for the chapter's record.
    const std::vector<uint16_t> metatiles(4 * 4, 0);
    rom_.AddPlainChapter(0, 4, 4, metatiles);
    rom_.Install();
    LoadChapterTable();
    FaultySaveRam::Install();
    InitSaveRamFirstTime();
    WipeAllUnitRecords();
    gBattleConfig = 0;
    caller_ = ProcSpawn(kClassChangeTestCaller, 3);
  }

  static MapUnit* Unit(int slot, int character, int klass) {
    MapUnit* unit = UnitBySlot(slot);
    WipeUnitRecord(unit);
    unit->character = CharacterSheetOf(character);
    unit->unitClass = ClassSheetOf(klass);
    unit->level = 10;
    unit->x = unit->y = 1;
    return unit;
  }

  static void SetCompletion(int marks) {
    SaveHeader header{};
    ReadSaveHeader(&header);
    header.completionMarks = static_cast<uint8_t>(marks);
    WriteSaveHeader(&header);
  }

  // A requester under the caller that has already decided, and its flow.
  Proc* StartFlow(int mode, int choice, int forced, MapUnit* unit, int slot, int character) {
    Proc* requester = ProcSpawnBlocking(kClassChangeTestRequester, caller_);
    *ProcUserArea<PromotionStartProc>(requester) = {kPromotionRunning,
                                                    static_cast<uint8_t>(mode),
                                                    static_cast<uint8_t>(character),
                                                    static_cast<uint8_t>(choice),
                                                    static_cast<uint8_t>(forced),
                                                    unit,
                                                    slot};
    StartPromotionFromItem(requester, character, 1);
    return requester;
  }

  // The trees in the main loop's order: the promotion display runs in the
  // logic-paused map trees and ends through the unit sprites' tree.
  static void Frame() {
    ProcRunTree(gProcTreeRoots[1]);
    if (LogicPauseDepth() == 0) ProcRunTree(gProcTreeRoots[2]);
    ProcRunTree(gProcTreeRoots[3]);
    ProcRunTree(gProcTreeRoots[5]);
    ProcRunTree(gProcTreeRoots[4]);
  }
  static void RunFrames(int frames) {
    for (int i = 0; i < frames; ++i) Frame();
  }

  static Proc* Flow() { return ProcFindByScript(kClassChangeFlowScript); }
  static Proc* Screen() { return ProcFindByScript(kClassChoiceScreenScript); }
  static ClassChoiceProc* ScreenState() { return ProcUserArea<ClassChoiceProc>(Screen()); }

  // Runs until the choice screen has set itself up (after its fade).
  static void RunUntilChoiceSetUp() {
    for (int frame = 0; frame < 200 && !(Flow() && ProcUserArea<ClassChangeFlowProc>(Flow())->state ==
                                                       kClassChangeChoiceSetUp);
         ++frame)
      Frame();
    ASSERT_NE(Screen(), nullptr) << "the choice screen runs";
  }

  // Runs until the flow has ended; answers the requester's state then.
  static int RunFlowToEnd(Proc* requester) {
    for (int frame = 0; frame < 2000 && Flow(); ++frame) Frame();
    EXPECT_EQ(Flow(), nullptr) << "the flow ends";
    return ProcUserArea<PromotionStartProc>(requester)->state;
  }

  // Menu callbacks called as the menu system would, on a stand-in menu.
  MenuAction CallItem(const MenuDef& def, int index, bool select) {
    menuItem_ = {};
    menuItem_.definition = &def.items[index];
    menuProc_.proc = caller_;
    if (select) return def.items[index].onSelect(&menuProc_, &menuItem_);
    def.items[index].onSwitchIn(&menuProc_, &menuItem_);
    return 0;
  }

  Proc* caller_ = nullptr;
  MenuProc menuProc_{};
  MenuItemProc menuItem_{};
};

TEST_F(ClassChangeTest, NamesAdvanceByTheGlyphEdgesAndSkipWhatHasNoGlyph) {
  struct Case {
    const char* name;
    int advance;
  };
  const Case cases[] = {
      {"Sniper", 23 + 9 + 6 + 8 + 8 + 7},  // right - left of each letter
      {"a b", 8 + 4 + 9},                  // a space moves 4
      {"OQUXY", 0},                        // glyphs that draw nothing and do not advance
      {"XaY", 8},
      {"aaaaaaaaaaaaaaaaaaaaaaaa", 20 * 8},  // cut after 20
      {"g.", 10 + 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DrawClassNameGlyphs(c.name, 100, 6, 0x4080), 100 + c.advance);
  }
  for (int code : {int{' '}, int{'8'}, int{'-'}, 0, 200})
    EXPECT_EQ(FindClassNameGlyph(code), nullptr) << code;
  for (int code : {'O', 'Q', 'U', 'X', 'Y'}) {
    ASSERT_NE(FindClassNameGlyph(code), nullptr);
    EXPECT_EQ(FindClassNameGlyph(code)->sprites, nullptr);
  }
  const ClassNameGlyph* w = FindClassNameGlyph('W');
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->sprites[0], 4);
  EXPECT_EQ(w->sprites[12], 0x0c6c);
}

TEST(ClassChangeMessagesTest, SevenHasFourMessagesEighteenAndTwentyFourFive) {
  struct Case {
    int character;
    int count;
    int first;
  };
  const Case cases[] = {{7, 4, 3118}, {18, 5, 3122}, {24, 5, 3127}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.character);
    const int row = ClassChangeTraineeRow(c.character);
    int count = 0;
    for (int step = 0; step < kClassChangeMessageSteps; ++step)
      count += ClassChangeMessageTable[row + kClassChangeTrainees * step] >= 0 ? 1 : 0;
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(ClassChangeMessageTable[row], c.first);
  }
}

TEST_F(ClassChangeTest, TheTraineesHearTheirMessagesBeforeTheDisplay) {
  struct Case {
    int character;
    int bubbles;
  };
  const Case cases[] = {{7, 4}, {18, 5}, {24, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.character);
    MapUnit* unit = Unit(2, c.character, 1);
    Proc* requester = StartFlow(kPromotionTraineeCheck, 0, 3, unit, -1, c.character);
    int bubbles = 0;
    bool shown = false;
    for (int frame = 0; frame < 2000 && LogicPauseDepth() == 0; ++frame) {
      Frame();
      const bool now = ProcFindByScript(kBubbleMainScript) != nullptr;
      bubbles += now && !shown ? 1 : 0;
      if (now) {
        EXPECT_EQ(gBubble.flags >> 10, 10u) << "each bubble takes attribute 10";
      }
      shown = now;
    }
    EXPECT_EQ(bubbles, c.bubbles);
    EXPECT_EQ(RunFlowToEnd(requester), kPromotionDone);
    EXPECT_EQ(UnitClassNumber(unit), 3);
    ProcTerminate(requester);
    WipeUnitRecord(unit);
  }
}

TEST_F(ClassChangeTest, TheThirdClassNeedsBothRoutesCompletedInAValidHeader) {
  struct Case {
    int klass;
    int marks;
    int third;  // 0 not offered
  };
  const Case cases[] = {
      {61, 0x04 | 0x20, 126}, {71, 0x08 | 0x40, 55}, {62, 0x10 | 0x80, 127}, {61, 0x1C, 0},
      {61, 0xE0, 0},          {62, 0x03, 0},         {5, 0xFC, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.klass << " marks " << c.marks);
    SetCompletion(c.marks);
    EXPECT_EQ(ClassChoiceThirdClassOffered(c.klass) ? ClassChoiceThirdClass(c.klass) : 0, c.third);
  }
  // An invalid header offers no third class and formats nothing.
  SetCompletion(0xFC);
  uint8_t* image = ConsoleAddress<uint8_t>(SaveRamAddress(0));
  image[0] ^= 0xFF;
  uint8_t before[sizeof(SaveHeader)];
  std::memcpy(before, image, sizeof before);
  EXPECT_FALSE(ClassChoiceThirdClassOffered(61));
  EXPECT_EQ(std::memcmp(before, image, sizeof before), 0) << "save memory untouched";
}

TEST_F(ClassChangeTest, MenuItemsGiveTheTableTargetsAndTheThirdClass) {
  EXPECT_EQ(ClassChoiceItemClass(5, 0), 7);
  EXPECT_EQ(ClassChoiceItemClass(5, 1), 53);
  EXPECT_EQ(ClassChoiceItemClass(1, 0), 3);
  EXPECT_EQ(ClassChoiceItemClass(61, 2), 126);
  EXPECT_EQ(ClassChoiceItemClass(71, 2), 55);
  EXPECT_EQ(ClassChoiceItemClass(5, 2), 5) << "any other class keeps its own";
}

TEST_F(ClassChangeTest, TheFlowConfiguresTheDisplayByModeAndUsesUpTheItem) {
  struct Case {
    const char* name;
    int mode;
    int slot;
    uint16_t config;
    int usesLeft;
  };
  const Case cases[] = {
      {"menu, slot 1", kPromotionFromMenu, 1, 0x110, 1},
      {"menu, no slot", kPromotionFromMenu, -1, 0x110, 2},
      {"map, slot 1", kPromotionOnMap, 1, 0x10, 1},
      {"trainee, never an item", kPromotionTraineeCheck, 1, 0x110, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapUnit* unit = Unit(2, kClassChangeTestCharacter, 1);
    unit->items[0] = static_cast<uint16_t>(100 | 9 << 8);
    unit->items[1] = static_cast<uint16_t>(100 | 2 << 8);
    gBattleConfig = 0;
    // Class 1 has a single target (3): no choice screen.
    Proc* requester = StartFlow(c.mode, 0, 3, unit, c.slot, kClassChangeTestCharacter);
    EXPECT_EQ(ProcUserArea<PromotionStartProc>(requester)->state, kPromotionUndecided);
    for (int frame = 0; frame < 2000 && LogicPauseDepth() == 0; ++frame) Frame();
    ASSERT_NE(LogicPauseDepth(), 0) << "the display runs";
    EXPECT_EQ(Screen(), nullptr) << "no choice screen for a single target";
    EXPECT_EQ(gBattleConfig & ~kBattleOnMap, c.config);
    EXPECT_EQ(unit->items[1] >> 8, 2) << "the item is used once the display is over";
    EXPECT_EQ(RunFlowToEnd(requester), kPromotionDone);
    EXPECT_EQ(unit->items[1] >> 8, c.usesLeft);
    EXPECT_EQ(UnitClassNumber(unit), 3);
    ProcTerminate(requester);
  }
}

TEST_F(ClassChangeTest, WithoutAUnitTheChoiceEndsAtOnceAndTheResultIsStillTwo) {
  Proc* requester = StartFlow(kPromotionFromMenu, 1, 0, nullptr, -1, 99);
  EXPECT_EQ(RunFlowToEnd(requester), kPromotionDone);
  EXPECT_EQ(gBattleConfig, 0) << "no display ran";
}

TEST_F(ClassChangeTest, TheChoiceScreenOffersTheTargetsAndSlidesThePreview) {
  SetCompletion(0x04 | 0x20);
  Unit(3, kClassChangeTestCharacter, 61);
  StartFlow(kPromotionFromMenu, 1, 0, nullptr, -1, kClassChangeTestCharacter);
  RunUntilChoiceSetUp();
  ClassChoiceProc* screen = ScreenState();
  EXPECT_EQ(screen->candidates[0], 63);
  EXPECT_EQ(screen->candidates[1], 66);
  EXPECT_EQ(screen->candidates[2], 126);
  EXPECT_EQ(kClassChoiceMenuDef.items[2].isAvailable(&kClassChoiceMenuDef.items[2], 2), kMenuItemUsable);

  // Select is ignored while the preview slides.
  EXPECT_NE(screen->preview, kClassPreviewIdle);
  EXPECT_EQ(CallItem(kClassChoiceMenuDef, 0, true), 0);
  EXPECT_EQ(ProcUserArea<ClassChangeFlowProc>(Flow())->chosenClass, 0);
  for (int i = 0; i < 40 && screen->preview != kClassPreviewIdle; ++i) ClassChangeMenuInput(Screen());
  ASSERT_EQ(screen->preview, kClassPreviewIdle);
  EXPECT_EQ(screen->previewClass, 63);

  // A highlight change while sliding out rebuilds at 280 for the item then
  // highlighted.
  CallItem(kClassChoiceMenuDef, 1, false);
  ClassChangeMenuInput(Screen());
  ClassChangeMenuInput(Screen());
  CallItem(kClassChoiceMenuDef, 2, false);
  int rebuiltAt = -1;
  for (int i = 0; i < 40 && rebuiltAt < 0; ++i) {
    const int x = screen->platformX;
    ClassChangeMenuInput(Screen());
    if (screen->previewClass != 63) rebuiltAt = x;
  }
  EXPECT_EQ(rebuiltAt, 280);
  EXPECT_EQ(screen->previewClass, 126);
  EXPECT_EQ(gClassChoiceMiniAnim.x, 280 - 12 + 40) << "rebuilt on the platform, then slid in a step";
  EXPECT_NE(gClassChoiceMiniAnim.proc, nullptr);
}

TEST_F(ClassChangeTest, CancelEndsTheFlowExceptForTheTrainees) {
  struct Case {
    int mode;
    MenuAction action;
    bool ends;
    int actionIdAfter;  // the battle map's action is given up on the map alone
  };
  const Case cases[] = {{kPromotionTraineeCheck, 0, false, 9},
                        {kPromotionFromMenu, 11, true, 9},
                        {kPromotionOnMap, 11, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    gActionData.actionId = 9;
    Unit(3, kClassChangeTestCharacter, 5);
    Proc* requester = StartFlow(c.mode, 1, 0, nullptr, -1, kClassChangeTestCharacter);
    ProcUserArea<ClassChangeFlowProc>(Flow())->state =
        kClassChangeMessagesDone;  // the trainees' messages done
    ProcGotoLabel(Flow(), 4);
    RunUntilChoiceSetUp();
    EXPECT_EQ(kClassChoiceMenuDef.items[2].isAvailable(&kClassChoiceMenuDef.items[2], 2), kMenuItemHidden);
    EXPECT_EQ(kClassChoiceMenuDef.onCancel(&menuProc_, nullptr), c.action);
    RunFrames(60);  // the fade to black
    EXPECT_EQ(Screen() == nullptr, c.ends);
    EXPECT_EQ(Flow() == nullptr, c.ends);
    EXPECT_EQ(ProcIsLive(requester), !c.ends);
    EXPECT_EQ(gClassChoiceMiniAnim.proc == nullptr, c.ends) << "the preview ends with the screen";
    EXPECT_EQ(gActionData.actionId, c.actionIdAfter);
    if (!c.ends) ProcTerminate(requester);
    EXPECT_EQ(caller_->holdCount, 0);
  }
}

TEST_F(ClassChangeTest, ChoosingABallistaClassUnmountsEvenWhenWithdrawn) {
  MapUnit* unit = Unit(3, kClassChangeTestCharacter, 15);
  unit->state |= kUnitOnBallista;
  StartFlow(kPromotionFromMenu, 1, 0, nullptr, -1, kClassChangeTestCharacter);
  RunUntilChoiceSetUp();
  ScreenState()->preview = kClassPreviewIdle;
  CallItem(kClassChoiceMenuDef, 1, true);
  EXPECT_EQ(ProcUserArea<ClassChangeFlowProc>(Flow())->chosenClass, 29);
  EXPECT_EQ(CallItem(kClassChoiceConfirmMenuDef, 1, true), 7) << "withdrawn";
  EXPECT_EQ(unit->state & kUnitOnBallista, 0u);
  EXPECT_NE(Flow(), nullptr) << "the flow waits on";
}

// B in the confirmation gives back the class menu as it stood: its frame,
// names and the windows beside it on backgrounds 0 and 2.
TEST_F(ClassChangeTest, BInTheConfirmationGivesTheClassMenuBack) {
  Unit(3, kClassChangeTestCharacter, 5);
  StartFlow(kPromotionFromMenu, 1, 0, nullptr, -1, kClassChangeTestCharacter);
  RunUntilChoiceSetUp();
  InitKeyState(gKeyState);
  const auto hold = [](uint16_t keys, int frames) {
    for (int i = 0; i < frames; ++i) {
      FeedKeyState(gKeyState, keys);
      Frame();
    }
  };
  hold(0, 60);  // the fade from black and the preview's slide
  ASSERT_EQ(ScreenState()->preview, kClassPreviewIdle);
  ASSERT_NE(FindMenu(), nullptr);
  const std::vector<uint16_t> bg0(BgMapBuffer(0), BgMapBuffer(0) + 32 * 32);
  const std::vector<uint16_t> bg2(BgMapBuffer(2), BgMapBuffer(2) + 32 * 32);
  hold(kKeyA, 1);
  hold(0, 4);
  ASSERT_NE(std::vector<uint16_t>(BgMapBuffer(0), BgMapBuffer(0) + 32 * 32), bg0) << "the confirmation shows";
  hold(kKeyB, 1);
  hold(0, 4);
  EXPECT_EQ(std::vector<uint16_t>(BgMapBuffer(0), BgMapBuffer(0) + 32 * 32), bg0);
  EXPECT_EQ(std::vector<uint16_t>(BgMapBuffer(2), BgMapBuffer(2) + 32 * 32), bg2);
  ASSERT_NE(FindMenu(), nullptr) << "the class menu takes keys again";
  EXPECT_EQ(FindMenu()->definition, &kClassChoiceMenuDef);
}

// A on a class opens the yes/no confirmation under the class list, with two
// classes and with three: its box covers no class's name and its hand, at
// every phase of its wobble, stands beside no class, so that nothing points
// at a class not chosen; the description's lines stay as they were. B gives
// back both layers as they stood, the description window's rows the box
// stood over among them.
TEST_F(ClassChangeTest, TheConfirmationStandsUnderTheClassListItsHandBesideNoClass) {
  // The description window: a block of numbered entries over rows 13 to 19.
  constexpr int kWindowWidth = 30;
  std::vector<uint8_t> block = {kWindowWidth - 1, 19};
  for (int n = 0; n < kWindowWidth * 7; ++n)
    block.insert(block.end(), {static_cast<uint8_t>(1 + n % 200), 0});
  rom_.Builder().PutBytes(kClassWindowBlockRom, block);
  rom_.Install();
  const struct {
    int klass;
    int completion;
    int classes;
  } cases[] = {{5, 0, 2}, {61, 0x04 | 0x20, 3}};
  InitKeyState(gKeyState);
  const auto hold = [](uint16_t keys, int frames) {
    for (int i = 0; i < frames; ++i) {
      FeedKeyState(gKeyState, keys);
      ResetSpriteLists();
      Frame();
    }
  };
  const auto menuOf = [](const MenuDef* definition) -> MenuProc* {
    MenuProc* first = FindMenu();
    for (Proc* p = first ? first->proc : nullptr; p; p = ProcFindNextByScript(first->proc->scriptStart, p))
      if (MenuOfProc(p)->definition == definition) return MenuOfProc(p);
    return nullptr;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.classes);
    ProcSystemInit();
    caller_ = ProcSpawn(kClassChangeTestCaller, 3);
    SetCompletion(c.completion);
    Unit(3, kClassChangeTestCharacter, c.klass);
    StartFlow(kPromotionFromMenu, 1, 0, nullptr, -1, kClassChangeTestCharacter);
    ASSERT_NO_FATAL_FAILURE(RunUntilChoiceSetUp());
    hold(0, 60);  // the fade from black and the preview's slide
    ASSERT_EQ(ScreenState()->preview, kClassPreviewIdle);
    const MenuProc* list = menuOf(&kClassChoiceMenuDef);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->itemCount, c.classes);
    const std::vector<uint16_t> bg0(BgMapBuffer(0), BgMapBuffer(0) + 32 * 32);
    const std::vector<uint16_t> bg2(BgMapBuffer(2), BgMapBuffer(2) + 32 * 32);
    hold(kKeyA, 1);
    hold(0, 12);  // the hand's glide
    const MenuProc* confirm = menuOf(&kClassChoiceConfirmMenuDef);
    ASSERT_NE(confirm, nullptr);
    // In pixels: the class list's box, left, top, right and bottom.
    const int listBox[4] = {8 * list->x, 8 * list->y, 8 * (list->x + list->width),
                            8 * (list->y + list->height)};
    const auto meetsList = [&](int left, int top, int right, int bottom) {
      return left < listBox[2] && listBox[0] < right && top < listBox[3] && listBox[1] < bottom;
    };
    EXPECT_FALSE(meetsList(8 * confirm->x, 8 * confirm->y, 8 * (confirm->x + confirm->width),
                           8 * (confirm->y + confirm->height)))
        << "the box at (" << int{confirm->x} << ", " << int{confirm->y} << ")";
    for (int phase = 0; phase < 32; ++phase) {
      hold(0, 1);
      const std::vector<QueuedSprite> hands = QueuedInLayer(kPointingHandLayer);
      ASSERT_EQ(hands.size(), 1u);
      EXPECT_FALSE(meetsList(hands[0].x, hands[0].y, hands[0].x + 16, hands[0].y + 16))
          << "the hand at (" << hands[0].x << ", " << hands[0].y << "), phase " << phase;
    }
    for (int at = 15 * 32; at < 19 * 32; ++at)
      ASSERT_EQ(BgMapBuffer(0)[at], bg0[static_cast<size_t>(at)]) << "the description's lines, entry " << at;
    hold(kKeyB, 1);
    hold(0, 4);
    EXPECT_EQ(std::vector<uint16_t>(BgMapBuffer(0), BgMapBuffer(0) + 32 * 32), bg0);
    EXPECT_EQ(std::vector<uint16_t>(BgMapBuffer(2), BgMapBuffer(2) + 32 * 32), bg2);
    ASSERT_NE(menuOf(&kClassChoiceMenuDef), nullptr) << "the class list takes keys again";
  }
}

TEST_F(ClassChangeTest, AConfirmedChoicePromotesUsesTheItemAndGivesTwo) {
  MapUnit* unit = Unit(3, kClassChangeTestCharacter, 5);
  unit->items[0] = static_cast<uint16_t>(100 | 9 << 8);
  unit->items[1] = static_cast<uint16_t>(100 | 2 << 8);
  Proc* requester = StartFlow(kPromotionFromMenu, 1, 0, unit, 1, kClassChangeTestCharacter);
  RunUntilChoiceSetUp();
  RunFrames(60);  // the fade from black and the preview's slide
  ASSERT_EQ(ScreenState()->preview, kClassPreviewIdle);
  CallItem(kClassChoiceMenuDef, 1, true);
  EXPECT_EQ(CallItem(kClassChoiceConfirmMenuDef, 0, true), 7);
  EXPECT_EQ(Screen(), nullptr) << "the confirmation ends the screen";
  EXPECT_EQ(RunFlowToEnd(requester), kPromotionDone);
  EXPECT_EQ(UnitClassNumber(unit), 53);
  EXPECT_EQ(unit->items[1] >> 8, 1);
  ProcTerminate(requester);
}

TEST_F(ClassChangeTest, TheFlowSetsUpFacesAndTheMapsLayerOrderAndClearsTheItemScreenUnderneath) {
  struct Case {
    const char* name;
    int mode;
    bool faces;
    bool reset;
  };
  const Case cases[] = {
      {"trainee", kPromotionTraineeCheck, true, false},
      {"menu", kPromotionFromMenu, true, true},
      {"map: the layer order only", kPromotionOnMap, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapUnit* unit = Unit(2, 7, 1);
    for (int bg = 0; bg < 4; ++bg) SetBgPriority(bg, 3);
    gFaceSlotLayout[1].vramOffset = 0x1234;
    BgMapBuffer(3)[5] = 0x77;
    Proc* requester = StartFlow(c.mode, 0, 3, unit, -1, 7);
    Frame();
    const int map[4] = {0, 1, 2, 3};
    for (int bg = 0; bg < 4; ++bg) EXPECT_EQ(gDisplayRegisterShadow.bgControl[bg] & 3, map[bg]) << bg;
    EXPECT_EQ(gFaceSlotLayout[1].vramOffset == kDefaultFaceSlotLayout[1].vramOffset, c.faces);
    EXPECT_EQ(BgMapBuffer(3)[5] == 0, c.reset) << "the screen underneath is reset";
    ProcTerminate(requester);
    BgMapBuffer(3)[5] = 0;
    gFaceSlotLayout[1] = kDefaultFaceSlotLayout[1];
  }
}

TEST_F(ClassChangeTest, TheTraineesMessagesClearTheTextLayerAndEndTheHeaderAndAnimatedSprites) {
  // An animated sprite of one frame that loops, and the preparations' header.
  static const uint16_t kLoopingAnim[] = {4, 6, 12, 2, 5, 0, 0, 0xFFFF, 1, 0, 0, 0, 0};
  MapUnit* unit = Unit(2, 7, 5);
  StartPrepHeaderSprites(caller_);
  ASSERT_NE(SpriteAnimStartProc(kLoopingAnim, 10, 10, 0, 0, 4), nullptr);
  ASSERT_NE(GetPrepHeaderState(), nullptr);
  BgMapBuffer(0)[0] = 0x55;
  StartFlow(kPromotionTraineeCheck, 1, 0, unit, -1, 7);
  bool cleared = false;
  for (int frame = 0;
       frame < 2000 && ProcUserArea<ClassChangeFlowProc>(Flow())->state != kClassChangeMessagesDone;
       ++frame) {
    Frame();
    cleared |= ProcFindByScript(kBubbleMainScript) != nullptr && BgMapBuffer(0)[0] == 0;
  }
  EXPECT_TRUE(cleared) << "the text layer is clear under the first bubble";
  EXPECT_EQ(GetPrepHeaderState(), nullptr);
  EXPECT_FALSE(IsSpriteAnimProcRunning());
}

TEST_F(ClassChangeTest,
       TheChoiceWindowIsCopiedPlainFromItsLastRowUpAndThePreviewShowsThroughAWholeScreenWindow) {
  // Width 3, last row 15: rows 15, 14 and 13 in that order.
  std::vector<uint8_t> block = {2, 15};
  for (int row : {15, 14, 13})
    for (int c = 0; c < 3; ++c) {
      block.push_back(static_cast<uint8_t>(16 * row + c));
      block.push_back(0);
    }
  rom_.Builder().PutBytes(kClassWindowBlockRom, block);
  rom_.Install();
  Unit(3, kClassChangeTestCharacter, 5);
  StartFlow(kPromotionFromMenu, 1, 0, nullptr, -1, kClassChangeTestCharacter);
  RunUntilChoiceSetUp();
  for (int row : {15, 14, 13})
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(BgMapBuffer(2)[row * 32 + c], 16 * row + c + 0x1180) << "row " << row << " column " << c;
  EXPECT_EQ(BgMapBuffer(2)[12 * 32], 0);
  EXPECT_EQ(BgMapBuffer(2)[15 * 32 + 3], 0);

  RunFrames(60);
  EXPECT_NE(gDisplayRegisterShadow.displayControl & 0x2000, 0);
  EXPECT_EQ(gDisplayRegisterShadow.windowH[0], 240);
  EXPECT_EQ(gDisplayRegisterShadow.windowV[0], 160);
  EXPECT_EQ(gDisplayRegisterShadow.windowIn & 0x3F, 0x3F);
}

// Once the description window shows, the backdrop (background 3, opaque)
// lies behind everything: the text, the window and the platforms' (sprite
// priority 3) and the preview's (priority 2) sprites, which show over a
// background of the same priority.
TEST_F(ClassChangeTest, TheBackdropLiesBehindThePreviewAndTheWindow) {
  constexpr int kPlatformSpritePriority = 3;
  Unit(3, kClassChangeTestCharacter, 5);
  StartFlow(kPromotionFromMenu, 1, 0, nullptr, -1, kClassChangeTestCharacter);
  RunUntilChoiceSetUp();
  RunFrames(60);
  EXPECT_GE(GetBgPriority(3), kPlatformSpritePriority);
  for (int bg = 0; bg < 3; ++bg) EXPECT_LT(GetBgPriority(bg), GetBgPriority(3)) << bg;
}

// The description window sets the layer order in the shadows too: a screen
// before it that left another order there (the backdrop in front) does not
// get it back over the preview once the shadows are copied again.
TEST_F(ClassChangeTest, TheBackdropStaysBehindThePreviewWhateverOrderTheShadowsHeld) {
  constexpr int kPlatformSpritePriority = 3;
  Unit(3, kClassChangeTestCharacter, 5);
  StartFlow(kPromotionFromMenu, 1, 0, nullptr, -1, kClassChangeTestCharacter);
  RunUntilChoiceSetUp();
  for (int bg = 0; bg < 4; ++bg) SetBgPriority(bg, 3 - bg);
  RunFrames(60);
  EXPECT_GE(GetBgPriority(3), kPlatformSpritePriority);
  for (int bg = 0; bg < 3; ++bg) EXPECT_LT(GetBgPriority(bg), GetBgPriority(3)) << bg;
}

// The class-name font's 64 bytes of colours, from where the game keeps them
// (written here by number, not through the program's own constant), go to
// sprite palettes 4 and 5, which the names are drawn in.
TEST_F(ClassChangeTest, TheClassNameFontTakesItsColoursIntoSpritePalettesFourAndFive) {
  constexpr uint32_t kNameFontColours = 0x08B0E1CD;
  std::vector<uint8_t> colours;
  for (int i = 0; i < 32; ++i) {
    const uint16_t colour = static_cast<uint16_t>(0x0400 + 33 * i);
    colours.push_back(static_cast<uint8_t>(colour));
    colours.push_back(static_cast<uint8_t>(colour >> 8));
  }
  rom_.Builder().PutBytes(kNameFontColours, colours);
  rom_.Install();
  Unit(3, kClassChangeTestCharacter, 5);
  StartFlow(kPromotionFromMenu, 1, 0, nullptr, -1, kClassChangeTestCharacter);
  RunUntilChoiceSetUp();
  for (int i = 0; i < 32; ++i)
    EXPECT_EQ(gPaletteBuffer[(16 + 4) * 16 + i], 0x0400 + 33 * i)
        << "sprite palette " << 4 + i / 16 << ", colour " << i % 16;
}

// The highlighted class's name is drawn in the class-name font only when
// the ROM holds one there: without it (an empty block, or no picture at
// all) the glyphs' tiles keep what the screen before put there, and a name
// drawn from them shows as white blocks or scraps above the preview.
TEST_F(ClassChangeTest, TheNameIsDrawnOnlyFromAFontTheRomHolds) {
  constexpr uint32_t kFontTiles = 0x08B0DECD;
  constexpr int kNameTileBase = 4 << 12 | 128;  // palette 4, the font from sprite tile 128
  std::vector<uint8_t> font(64 * 32);
  for (size_t i = 0; i < font.size(); ++i) font[i] = static_cast<uint8_t>(i / 32 % 3 + 1);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool drawn;
  };
  const Case cases[] = {
      {"a compressed font", EncodeLz77(font), true},
      {"a plain block of no bytes", {0, 0, 0, 0, 0, 0, 0, 0}, false},
      {"a plain block's header alone", EncodeRaw({}), false},
      {"no picture (an unknown kind)", {0xF0, 0x10, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClassSheet warden = Class(63);
    warden.nameTextId = 3001;
    rom_.PutClass(63, warden);
    rom_.SetText(3001, "Warden");
    rom_.Builder().PutBytes(kFontTiles, c.bytes);
    rom_.Install();
    Unit(3, kClassChangeTestCharacter, 61);
    StartFlow(kPromotionFromMenu, 1, 0, nullptr, -1, kClassChangeTestCharacter);
    RunUntilChoiceSetUp();
    EXPECT_EQ(ScreenState()->nameFont, c.drawn);
    for (int i = 0; i < 40; ++i) ClassChangeMenuInput(Screen());
    ResetSpriteLists();
    ClassChangeMenuInput(Screen());
    int letters = 0;
    for (const SpriteLayerNode* node = gSpriteLayers.heads[4].next; node; node = node->next)
      letters += node->tileBase == kNameTileBase;
    EXPECT_EQ(letters, c.drawn ? 6 : 0) << "one composition a letter, or none";
    kClassChoiceMenuDef.onCancel(&menuProc_, nullptr);
    RunFrames(60);
    ASSERT_EQ(Flow(), nullptr);
  }
}

}  // namespace

namespace {

// The preview shows the unit in the highlighted class whatever it holds:
// with a weapon it may wield, the class's figure for that weapon; with no
// such weapon (nothing, or no weapon), the class's unarmed figure, its list's
// entry for weapon type 9.
TEST_F(ClassChangeTest, ThePreviewShowsTheClassFigureWithOrWithoutAWeapon) {
  constexpr int kSword = 1;
  constexpr int kTonic = 2;
  constexpr int kSwordFigure = 40;
  constexpr int kUnarmedFigure = 41;
  rom_.PutItem(kSword, Item(kSword, kItemWeapon, 0, 40, 1));
  rom_.PutItem(kTonic, Item(kTonic, 0, 9, 3, 1));
  // The list: 16-bit key (256 + weapon type) and animation id + 1, ended by
  // key 0.
  std::vector<uint8_t> list;
  for (const auto& [key, id] : {std::pair{256 + 0, kSwordFigure}, {256 + 9, kUnarmedFigure}, {0, 0}}) {
    for (const int half : {key, id == 0 ? 0 : id + 1}) {
      list.push_back(static_cast<uint8_t>(half));
      list.push_back(static_cast<uint8_t>(half >> 8));
    }
  }
  ClassSheet warden = Class(63);
  warden.battleAnims = rom_.Builder().Add(list);
  rom_.PutClass(63, warden);
  rom_.Install();
  struct Case {
    const char* holding;
    std::vector<uint16_t> items;
    int figure;
  };
  const Case cases[] = {
      {"a sword", {kSword | 40 << 8}, kSwordFigure},
      {"nothing", {}, kUnarmedFigure},
      {"a tonic, no weapon", {kTonic | 3 << 8}, kUnarmedFigure},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.holding);
    MapUnit* unit = Unit(3, kClassChangeTestCharacter, 61);
    unit->weaponExp[0] = 200;
    for (size_t slot = 0; slot < c.items.size(); ++slot) unit->items[slot] = c.items[slot];
    StartFlow(kPromotionFromMenu, 1, 0, nullptr, -1, kClassChangeTestCharacter);
    RunUntilChoiceSetUp();
    for (int i = 0; i < 40 && ScreenState()->preview != kClassPreviewIdle; ++i)
      ClassChangeMenuInput(Screen());
    ASSERT_EQ(ScreenState()->previewClass, 63);
    EXPECT_EQ(gClassChoiceMiniAnim.animId, c.figure);
    kClassChoiceMenuDef.onCancel(&menuProc_, nullptr);
    RunFrames(60);
    ASSERT_EQ(Flow(), nullptr);
  }
}

}  // namespace
