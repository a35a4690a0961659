// A unit's battle animation in a menu: loading its layers and palette, the
// small command executor (blocking commands wait for a release, 3 and 4 go
// on, 5 and 14 start the menu effect, 13 shows the standby frame and loads
// a changed sheet only), the end signal, pausing, ending, and records whose
// buffers, ids or sections are out of reach.
#include "battleanim/mini_unit_anim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "battleanim/anim_instance.h"
#include "battleanim/anim_script.h"
#include "battleanim/battle_anim_data.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/vram_queue.h"
#include "port/core/memory_map.h"
#include "tests/harness/anim_set_writer.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/rom_builder.h"

namespace {

constexpr int kMiniTestAnimId = 5;
constexpr int kMiniTestPaletteSet = 3;
constexpr uint16_t kMiniTestTileBase = 0x180;
constexpr uint16_t kMiniTestObjPalette = 2;
constexpr int kMiniTestSide = 1;
constexpr uint32_t kMiniTestListA = 0x000;
constexpr uint32_t kMiniTestListB = 0x100;
constexpr uint32_t kMiniTestListStandby = 0x200;

class MiniUnitAnimTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    ProcSystemInit();
    ClearAllAnims();
    sheetA_ = PlaceAnimSheet(rom_, 0x10);
    sheetB_ = PlaceAnimSheet(rom_, 0x20);
    sheetStandby_ = PlaceAnimSheet(rom_, 0x30);
  }

  // The animation: section 0 (mode 0's main layer) runs through the
  // commands under test; section 1 (its second layer) waits once; section
  // 8 (the standby mode's main layer) starts on the standby sheet.
  void PlaceAnimation(bool sheetAAgainAt13 = false) {
    AnimSetWriter set;
    AnimScriptWriter& s = set.Script();
    const auto main = s.Here();
    s.FrameWithSheet(2, 0, sheetA_, kMiniTestListA)
        .Command(3)
        .Command(4)
        .Command(1)
        .FrameWithSheet(2, 1, sheetB_, kMiniTestListB)
        .Command(2)
        .Command(24)
        .Command(5)
        .Command(14)
        .Command(13)
        .Wait(3)
        .End();
    const auto waitTwo = s.Here();
    s.FrameWithSheet(2, 0, sheetA_, kMiniTestListA).Command(2).Wait(3).End();
    const auto waitTwentyFour = s.Here();
    s.FrameWithSheet(2, 0, sheetA_, kMiniTestListA).Command(24).Wait(3).End();
    const auto second = s.Here();
    s.Frame(0, 2).Command(1).Command(5).Command(14).End();
    const auto standby = s.Here();
    s.FrameWithSheet(4, 0, sheetAAgainAt13 ? sheetB_ : sheetStandby_, kMiniTestListStandby).Wait(10).Loop();
    set.Section(0, main)
        .Section(1, second)
        .Section(2, waitTwo)
        .Section(4, waitTwentyFour)
        .Section(8, standby);
    for (int n : {3, 5, 6, 7, 9, 10, 11}) set.Section(n, standby);
    AnimSpriteListWriter list;
    list.Square(1, 0, 0, 0);
    set.SpriteList(kMiniTestSide, kMiniTestListA, list)
        .SpriteList(kMiniTestSide, kMiniTestListB, list)
        .SpriteList(kMiniTestSide, kMiniTestListStandby, list);
    set.Palettes(AnimPaletteBanks(0x100));
    const AnimSetAddresses at = set.Place(rom_, Address(BattleScriptBuffer(kMiniTestSide)));
    ownPalettes_ = PlaceAnimPalettes(rom_, AnimPaletteBanks(0x400));
    rom_.Install();
    for (BattleAnimEntry& entry : gBattleAnimEntries) {
      entry = {};
      entry.sectionOffsets = ConsoleAddress<const uint32_t>(at.sections);
      entry.script = ConsoleAddress<const uint8_t>(at.script);
      entry.rightSprites = ConsoleAddress<const uint8_t>(at.rightSprites);
      entry.leftSprites = ConsoleAddress<const uint8_t>(at.leftSprites);
      entry.palettes = ConsoleAddress<const uint8_t>(at.palettes);
    }
    gBattleAnimPaletteTable[kMiniTestPaletteSet].palettes = ConsoleAddress<const uint8_t>(ownPalettes_);
  }

  static uint32_t Address(const void* at) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(at)); }

  MiniUnitAnim Record(int animId = kMiniTestAnimId, int mode = 0) {
    MiniUnitAnim mini = {};
    mini.paletteIndex = 1;
    mini.x = 120;
    mini.y = 88;
    mini.animId = static_cast<int16_t>(animId);
    mini.characterPalette = -1;
    mini.mode = static_cast<uint16_t>(mode);
    mini.side = kMiniTestSide;
    mini.tileBase = kMiniTestTileBase;
    mini.objPalette = kMiniTestObjPalette;
    mini.sheetBuffer = BattleSheetBuffer(kMiniTestSide);
    mini.paletteBuffer = reinterpret_cast<uint8_t*>(BattlePaletteBuffer(kMiniTestSide));
    mini.frameBuffer = BattleSpriteBuffer(kMiniTestSide);
    mini.scriptBuffer = BattleScriptBuffer(kMiniTestSide);
    mini.efxConfig.kind = 4;
    return mini;
  }

  // One menu frame: tree 4 holds the driver and the executor.
  void Frame() {
    gVramTransferQueue.count = 0;
    ProcRunTree(gProcTreeRoots[4]);
    ProcRunTree(gProcTreeRoots[3]);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Frames until the condition holds, at most `limit`; how many ran, or -1.
  template <typename Condition>
  int FramesUntil(Condition done, int limit = 60) {
    for (int i = 1; i <= limit; ++i) {
      Frame();
      if (done()) return i;
    }
    return -1;
  }

  static bool SheetQueuedTo(uint16_t tile) {
    for (uint32_t n = 0; n < gVramTransferQueue.count; ++n) {
      if (gVramTransferQueue.entries[n].destination == ObjTileAddress(tile)) return true;
    }
    return false;
  }

  static int LiveByName(const char* name) {
    int count = 0;
    for (Proc& proc : gProcPool) count += ProcIsLive(&proc) && proc.name && std::strcmp(proc.name, name) == 0;
    return count;
  }

  RomBuilder rom_;
  uint32_t sheetA_ = 0, sheetB_ = 0, sheetStandby_ = 0, ownPalettes_ = 0;
};

TEST_F(MiniUnitAnimTest, StartCreatesBothLayersAndShowsTheChosenPalette) {
  struct Case {
    int animId;
    int characterPalette;
    bool second;
    uint16_t firstColour;  // colour 0 of the shown bank
  };
  const Case cases[] = {
      {kMiniTestAnimId, -1, true, 0x100 + 16},
      {kMiniTestAnimId, kMiniTestPaletteSet, true, 0x400 + 16},
      {kMiniAnimWithoutSecondLayer, -1, false, 0x100 + 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.animId);
    SetUp();
    PlaceAnimation();
    StartAnimDriver();
    MiniUnitAnim mini = Record(c.animId);
    mini.characterPalette = static_cast<int16_t>(c.characterPalette);
    StartMiniUnitAnim(&mini);
    EXPECT_EQ(mini.state, 1);
    ASSERT_NE(mini.main, nullptr);
    EXPECT_EQ(mini.second != nullptr, c.second);
    EXPECT_EQ(mini.main->oamBase, kMiniTestObjPalette << 12 | kMiniTestTileBase | 0x800);
    EXPECT_EQ(mini.main->control, 0x400 | kMiniTestSide << 9);
    EXPECT_EQ(mini.main->priority, 100);
    EXPECT_EQ(mini.main->spriteBase, Address(BattleSpriteBuffer(kMiniTestSide)));
    EXPECT_EQ(MiniUnitAnimOf(mini.main), &mini);
    if (c.second) {
      EXPECT_EQ(mini.second->control, 0x500 | kMiniTestSide << 9);
      EXPECT_EQ(mini.second->priority, 60);
    }
    EXPECT_EQ(gPaletteBuffer[(16 + kMiniTestObjPalette) * 16], c.firstColour) << "palette index 1";
    EXPECT_EQ(ReadUnaligned32(BattleSpriteBuffer(kMiniTestSide) + kAnimEmptySpriteOffset), 1u);
    EXPECT_EQ(LiveByName("ekrUnitMainMini"), 1);
    EXPECT_EQ(LiveByName("ekrAnimeDrvProc"), 1);

    EndMiniUnitAnim(&mini);
    EndAnimDriver();
    EXPECT_EQ(mini.main, nullptr);
    EXPECT_EQ(mini.second, nullptr);
    EXPECT_EQ(gAnimListHead, nullptr) << "both instances deleted";
    EXPECT_EQ(LiveByName("ekrUnitMainMini") + LiveByName("ekrAnimeDrvProc"), 0);
  }
}

// Blocking commands 1, 2 and 24 hold the layer until a release, and the
// record reads done while one holds; 3 and 4 go on at once.
TEST_F(MiniUnitAnimTest, BlockingCommandsWaitForTheReleaseAndThreeAndFourNever) {
  struct Case {
    int mode;  // whose main section waits at `command`
    int command;
    int doneAt;  // frames after the start
  };
  const Case cases[] = {{0, 1, 5}, {1, 2, 3}, {2, 24, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    SetUp();
    PlaceAnimation();
    StartAnimDriver();
    MiniUnitAnim mini = Record(kMiniTestAnimId, c.mode);
    StartMiniUnitAnim(&mini);
    AnimInstance* main = mini.main;
    // Mode 0's second layer waits at its own command 1 at frame 3.
    if (c.mode == 0) {
      ASSERT_EQ(FramesUntil([&] { return IsMiniAnimDone(&mini); }), 3);
    }
    ASSERT_EQ(FramesUntil([&] { return main->round == kMiniAnimWaiting; }) + (c.mode == 0 ? 3 : 0), c.doneAt)
        << "3 and 4 never wait";
    EXPECT_TRUE(IsMiniAnimDone(&mini));
    const uint32_t* waitingAt = main->pc;
    Frames(20);
    EXPECT_EQ(main->pc, waitingAt) << "no release, no progress";
    EXPECT_TRUE(IsMiniAnimDone(&mini));

    ReleaseMiniAnim(&mini);
    Frame();
    EXPECT_EQ(main->roundState, 8);
    EXPECT_EQ(main->round, 0);
    EXPECT_EQ(main->pc, waitingAt + 1);
    EXPECT_FALSE(IsMiniAnimDone(&mini)) << "both layers moved on";
    EndMiniUnitAnim(&mini);
    EndAnimDriver();
  }
}

// Kept: a release leaves the handshake bit set, so the action's later
// waits pass at once until a mode change starts the layers over.
TEST_F(MiniUnitAnimTest, AfterAReleaseLaterWaitsOfTheActionPassAtOnce) {
  PlaceAnimation();
  StartAnimDriver();
  MiniUnitAnim mini = Record();
  StartMiniUnitAnim(&mini);
  ASSERT_GT(FramesUntil([&] { return mini.main->round == kMiniAnimWaiting; }), 0);
  ReleaseMiniAnim(&mini);
  for (int i = 0; i < 30; ++i) {
    Frame();
    EXPECT_FALSE(IsMiniAnimDone(&mini)) << i;
  }
  EXPECT_EQ(mini.main->round, kMiniAnimEnded) << "it ran through 2 and 24 to its end";
  LoadMiniAnimModeSheets(&mini);
  EXPECT_EQ(FramesUntil([&] { return IsMiniAnimDone(&mini); }), 3) << "waiting again";
  EndMiniUnitAnim(&mini);
  EndAnimDriver();
}

TEST_F(MiniUnitAnimTest, MenuEffectsStartFromFiveOnTheMainLayerAndFourteenOnBoth) {
  // Kind 4 is "efxopLightning"; kind 0 starts nothing and the script goes on all the same.
  for (int kind : {4, 0}) {
    SCOPED_TRACE(kind);
    SetUp();
    PlaceAnimation();
    StartAnimDriver();
    MiniUnitAnim mini = Record();
    mini.efxConfig.kind = static_cast<uint16_t>(kind);
    StartMiniUnitAnim(&mini);
    ASSERT_GT(FramesUntil([&] { return mini.main->round == kMiniAnimWaiting; }), 0);
    ReleaseMiniAnim(&mini);
    int effects = 0;
    std::vector<const Proc*> seen;
    for (int i = 0; i < 40; ++i) {
      Frame();
      for (const Proc& proc : gProcPool) {
        if (!ProcIsLive(&proc) || !proc.name || std::string(proc.name) != "efxopLightning") continue;
        if (std::find(seen.begin(), seen.end(), &proc) == seen.end()) {
          seen.push_back(&proc);
          ++effects;
        }
      }
    }
    // 5 on the main layer, 14 on both; the second layer's 5 starts nothing.
    EXPECT_EQ(effects, kind == 4 ? 3 : 0);
    EXPECT_EQ(mini.main->round, kMiniAnimEnded) << "the end word sets round -1";
    EXPECT_EQ(mini.second->round, kMiniAnimEnded);
    EndMiniUnitAnim(&mini);
    EndAnimDriver();
  }
}

// A frame with a sheet loads it into the record's tiles only when it
// differs from the last one; command 13 puts the standby frame up and loads
// its sheet one frame later, again only when it changed.
TEST_F(MiniUnitAnimTest, SheetsLoadOnlyWhenChanged) {
  for (bool sameAt13 : {false, true}) {
    SCOPED_TRACE(sameAt13);
    SetUp();
    PlaceAnimation(sameAt13);
    StartAnimDriver();
    MiniUnitAnim mini = Record();
    StartMiniUnitAnim(&mini);
    EXPECT_EQ(mini.lastSheet, 0u);
    Frame();
    EXPECT_TRUE(SheetQueuedTo(kMiniTestTileBase)) << "the first sheet";
    EXPECT_EQ(mini.lastSheet, sheetA_);
    EXPECT_EQ(*ConsoleAddress<uint8_t>(Address(BattleSheetBuffer(kMiniTestSide)) + 5), 0x15);
    int loads = 0;
    ReleaseMiniAnim(&mini);  // no wait at all
    for (int i = 0; i < 40; ++i) {
      Frame();
      loads += SheetQueuedTo(kMiniTestTileBase);
    }
    // Sheet B once; the standby sheet once more unless it is B again.
    EXPECT_EQ(loads, sameAt13 ? 1 : 2);
    EXPECT_EQ(*ConsoleAddress<uint8_t>(Address(BattleSheetBuffer(kMiniTestSide)) + 5), sameAt13 ? 0x25 : 0x35)
        << "the last sheet unpacked";
    EXPECT_EQ(mini.main->sheet, sameAt13 ? sheetB_ : sheetStandby_);
    EXPECT_EQ(mini.main->spriteList, BattleSpriteBuffer(kMiniTestSide) + kMiniTestListStandby);
    EXPECT_EQ(mini.second->spriteList, BattleSpriteBuffer(kMiniTestSide) + kAnimEmptySpriteOffset);
    EndMiniUnitAnim(&mini);
    EndAnimDriver();
  }
}

TEST_F(MiniUnitAnimTest, ModeChangesRestartTheLayersAndPauseFreezesBoth) {
  PlaceAnimation();
  StartAnimDriver();
  MiniUnitAnim mini = Record(kMiniTestAnimId, 0);
  StartMiniUnitAnim(&mini);
  Frames(4);
  ASSERT_TRUE(IsMiniAnimDone(&mini));
  mini.mode = 6;
  LoadMiniAnimModeSheets(&mini);
  EXPECT_FALSE(IsMiniAnimDone(&mini));
  EXPECT_EQ(mini.main->roundState, 0);
  EXPECT_EQ(mini.main->commandCount, 0);
  EXPECT_EQ(mini.main->priority, 100) << "priorities stay";
  EXPECT_EQ(mini.main->control & 0xF000, 0);
  EXPECT_EQ(mini.second->pc, kAnimEmptyScript) << "the standby mode has no second layer";
  EXPECT_EQ(mini.lastSheet, 0u);
  Frame();
  EXPECT_EQ(mini.main->sheet, sheetStandby_);

  SetMiniAnimPosition(&mini, 30, 40);
  EXPECT_EQ(mini.main->x, 30);
  EXPECT_EQ(mini.second->y, 40);

  Frames(3);
  PauseMiniAnim(&mini);
  const uint32_t* mainAt = mini.main->pc;
  const uint16_t timer = mini.main->timer;
  Frames(30);
  EXPECT_EQ(mini.main->pc, mainAt);
  EXPECT_EQ(mini.main->timer, timer);
  EXPECT_TRUE(mini.second->state & kAnimStateFrozen);
  EndMiniUnitAnim(&mini);
  EndAnimDriver();
}

// Records the loader cannot trust: no buffers, an id past the catalogue, a
// palette index past the five banks, a section past the script. Nothing is
// read or written outside (the sanitizer build checks), and what can be
// shown is.
TEST_F(MiniUnitAnimTest, HostileRecordsLoadNothingOutsideTheirData) {
  PlaceAnimation();
  StartAnimDriver();
  StderrCapture capture;
  MiniUnitAnim noBuffers = Record();
  noBuffers.scriptBuffer = nullptr;
  StartMiniUnitAnim(&noBuffers);
  EXPECT_EQ(noBuffers.main, nullptr);
  EXPECT_FALSE(IsMiniAnimDone(&noBuffers));
  ReleaseMiniAnim(&noBuffers);
  PauseMiniAnim(&noBuffers);
  Frames(3);
  EndMiniUnitAnim(&noBuffers);

  for (int animId : {-1, kBattleAnimEntryCount, 0x7FFF}) {
    MiniUnitAnim far = Record(animId, 0);
    StartMiniUnitAnim(&far);
    ASSERT_NE(far.main, nullptr);
    EXPECT_EQ(far.main->pc, kAnimEmptyScript);
    Frames(3);
    EndMiniUnitAnim(&far);
  }

  MiniUnitAnim palette = Record();
  palette.paletteIndex = 200;
  palette.mode = 200;
  StartMiniUnitAnim(&palette);
  EXPECT_EQ(gPaletteBuffer[(16 + kMiniTestObjPalette) * 16], 0x100) << "the first bank";
  EXPECT_EQ(palette.main->pc, kAnimEmptyScript) << "no mode row";
  EndMiniUnitAnim(&palette);

  rom_.Put32(Address(gBattleAnimEntries[kMiniTestAnimId].sectionOffsets) + 4 * 0, 0x100000);
  rom_.Install();
  MiniUnitAnim section = Record();
  StartMiniUnitAnim(&section);
  EXPECT_EQ(section.main->pc, kAnimEmptyScript);
  EXPECT_NE(section.second->pc, kAnimEmptyScript);
  Frames(3);
  EndMiniUnitAnim(&section);

  // Pieces named at the ROM's end, past it, and in no console region.
  rom_.Put32(0x08FFFFFC, 0x00200010);  // LZ77 of 8 KB, cut short by the ROM's end
  rom_.Install();
  BattleAnimEntry& entry = gBattleAnimEntries[kMiniTestAnimId];
  entry.script = ConsoleAddress<const uint8_t>(0x08FFFFFC);
  entry.rightSprites = ConsoleAddress<const uint8_t>(0x09FFFFF0);
  entry.palettes = ConsoleAddress<const uint8_t>(0x08FFFFFE);
  entry.sectionOffsets = ConsoleAddress<const uint32_t>(0x01000000);
  MiniUnitAnim hostile = Record();
  StartMiniUnitAnim(&hostile);
  ASSERT_NE(hostile.main, nullptr);
  EXPECT_EQ(hostile.main->pc, kAnimEmptyScript);
  Frames(5);
  hostile.mode = 0;
  LoadMiniAnimModeSheets(&hostile);
  EndMiniUnitAnim(&hostile);
  EndAnimDriver();
  const std::string log = capture.Take();
  EXPECT_NE(log.find("buffers"), std::string::npos) << log;
  EXPECT_NE(log.find("past its script"), std::string::npos) << log;
}

}  // namespace
