// One-tile slides: the sprite's script and class, what each mode leaves
// behind, the parent's hold and the game-logic lock of the detached slide.
#include "mapplay/anims/koido.h"

#include <gtest/gtest.h>

#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/sprite_layers.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_screen_state.h"
#include "tests/harness/map/battle_map_fixture.h"

namespace {

constexpr int kTile = 256;
// Bit 9 is 0x200. SetUp assigns this value to the whole option word, so the other option bits are
// clear while a slide runs.
constexpr uint32_t kKoidoSoundOffOption = 1u << 9;

// The script halts at once, so a proc running it lives until a test terminates it. That lets a
// test read the proc's hold count both during the slide and after it.
const ProcCommand kHoldingParentScript[] = {
    ProcCmdName("PARENT"),
    ProcCmdHalt(),
    ProcCmdEnd(),
};

class KoidoTest : public BattleMapTest {
 protected:
  // The mode test calls this again for each case, so everything a slide can change has to be put
  // back here. The class records go in before Install, and the sprite table is built after it.
  void SetUp() override {
    BattleMapTest::SetUp();
    ProcSystemInit();
    ResetSpriteAnimPool();
    ResetSpriteLists();
    MoveUnitClearSlots();
    MakeMap(15, 10);
    gMapScreenState.cameraX = 0;
    gMapScreenState.cameraY = 0;
    GameOptions() = kKoidoSoundOffOption;
    logicLock = 0;
    gPlayState.phase = 0;
    rom_.PutClass(1, Class(1));
    ClassSheet mounted = Class(31);
    mounted.abilities = 0x1;
    rom_.PutClass(31, mounted);
    ClassSheet lightMounted = Class(32);
    // 0x4001 is 0x4000 and 0x1 together, so class 32 differs from class 31 by the 0x4000 bit
    // alone.
    lightMounted.abilities = 0x4001;
    rom_.PutClass(32, lightMounted);
    rom_.Install();
    BuildMoveUnitSpriteTable(nullptr);
  }

  // The moving units' tree runs before tree 3, where the mode test spawns its parent. The sprite
  // lists are emptied first, so they hold one frame's sprites.
  static void Frame() {
    ResetSpriteLists();
    ProcRunTree(gProcTreeRoots[kMoveUnitProcTree]);
    ProcRunTree(gProcTreeRoots[3]);
  }

  // Frames until no slide is left (at most `limit`); -1 when one still runs.
  static int RunUntilSlidesEnd(int limit = 100) {
    // Frames count from 1 and the check follows the run, so a result above 1 means the slide was
    // still there after its first frame. Both scripts are looked for because a detached slide has
    // its own.
    for (int frame = 1; frame <= limit; ++frame) {
      Frame();
      if (!ProcFindByScript(kKoidoScript) && !ProcFindByScript(kKoidoDetachedScript)) return frame;
    }
    return -1;
  }
};

TEST_F(KoidoTest, ModesDecideWhatTheSlideLeavesBehind) {
  struct Case {
    const char* name;
    int mode;
    bool detached;
    bool spriteKept;
    bool mapsRefreshed;
  };
  const Case cases[] = {
      {"mode 0 ends the sprite", kKoidoEndSprite, false, false, false},
      {"mode 1 also refreshes the maps", kKoidoRefreshMaps, false, false, true},
      {"mode 2 leaves the sprite to the caller", kKoidoKeepSprite, false, true, false},
      {"detached: mode 0 with game logic held", kKoidoEndSprite, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    MapUnit* unit = PlainUnit(1);
    unit->x = 5;
    unit->y = 4;
    Proc* parent = ProcSpawn(kHoldingParentScript, 3);
    if (c.detached) {
      StartKoidoDetached(unit, kMoveStepRight);
    } else {
      StartKoido(unit, kMoveStepRight, c.mode, parent);
    }
    MoveUnit* sprite = MoveUnitFindForUnit(unit);
    ASSERT_NE(sprite, nullptr);
    const uint8_t* script = gMoveUnitSlots[sprite->slotNumber].script;
    EXPECT_EQ(script[0], kMoveCameraOff);
    EXPECT_EQ(script[1], kMoveStepRight);
    EXPECT_EQ(script[2], kMoveStop);
    // A slide with a parent holds it once and leaves the logic running. A detached one has no
    // parent to hold, so it pauses the logic instead; exactly one of the two counters is 1.
    EXPECT_EQ(parent->holdCount, c.detached ? 0 : 1);
    EXPECT_EQ(LogicPauseDepth(), c.detached ? 1 : 0);
    const int startX = sprite->x;
    // The caller moves the unit's record to its new tile at once.
    unit->x = 6;

    EXPECT_GT(RunUntilSlidesEnd(), 1);
    EXPECT_EQ(parent->holdCount, 0);
    EXPECT_EQ(LogicPauseDepth(), 0);
    MoveUnit* left = MoveUnitFindForUnit(unit);
    EXPECT_EQ(left != nullptr, c.spriteKept);
    if (left) {
      // The slide is measured from the sprite's place before the first frame: one tile to the
      // right is 256 units. The row is checked as an absolute place, 4 * 256 = 1024.
      EXPECT_EQ(left->x - startX, kTile) << "one tile to the right";
      EXPECT_EQ(left->y, 4 * kTile);
    }
    // The grid is indexed row first, so [4][6] is the tile (6, 4) that the record was moved to. It
    // holds 1 only if the slide's end rebuilt the maps from the changed record.
    EXPECT_EQ(gBattleMapGrids.UnitMap[4][6] == 1, c.mapsRefreshed);
    // The halted parent would not end by itself, and mode 2 leaves a sprite in its slot, so both
    // are removed before the next case.
    ProcTerminate(parent);
    MoveUnitEndAll();
  }
}

TEST_F(KoidoTest, MountedUnitsSlideAsTheirMountInPaletteBank12) {
  struct Case {
    const char* name;
    int unitClass;
    int slideClass;
    int paletteBank;
  };
  const Case cases[] = {
      {"plain: its own sprite and side", 1, 1, 13},
      {"ability 0x1", 31, kKoidoMountedClass, kKoidoMountedPaletteBank},
      {"abilities 0x1 and 0x4000", 32, kKoidoLightMountedClass, kKoidoMountedPaletteBank},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapUnit* enemy = PlainUnit(0x81);
    enemy->unitClass = ClassSheetOf(c.unitClass);
    enemy->x = 3;
    enemy->y = 3;
    StartKoidoDetached(enemy, kMoveStepDown);
    MoveUnit* sprite = MoveUnitFindForUnit(enemy);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->klass, c.slideClass);
    EXPECT_EQ(gMoveUnitSlots[sprite->slotNumber].paletteBank, c.paletteBank);
    EXPECT_GT(RunUntilSlidesEnd(), 1);
    // SetUp is not repeated between these cases. The sprite has to be gone here, or the next
    // lookup could find this case's sprite and read its old class and palette bank.
    EXPECT_EQ(MoveUnitFindForUnit(enemy), nullptr);
  }
}

}  // namespace
