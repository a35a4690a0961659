// Item and staff map animations: each item script runs to its end on blank
// data and leaves the display clean, the effects' frame tables, the teleport,
// the item-140 colours, the circle reveal's hiding, and the frame-map lists
// found in the ROM.
#include "mapplay/anims/item_effect_anims.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "data/rom_table_finder.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/palette.h"
#include "engine/display/palette_cycle.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "mapplay/anims/map_battle.h"
#include "port/core/memory_map.h"
#include "rules/action_data.h"
#include "rules/battle_unit.h"
#include "rules/chapter_data.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/move_unit.h"
#include "rules/unit_table.h"
#include "tests/harness/encoders.h"
#include "tests/harness/map/battle_map_fixture.h"

namespace {

constexpr uint32_t kItemEffectAnimsSoundOffOption = 1u << 9;
constexpr uint16_t kItemEffectAnimsWindowBits = 0xE000;
constexpr uint16_t kItemEffectAnimsBlendEffectBits = 0x00C0;

class ItemEffectAnimsTest : public BattleMapTest {
 protected:
  void SetUp() override {
    BattleMapTest::SetUp();
    // The reveal asks the chapter's events about a door at its tile.
    const std::vector<uint16_t> metatiles(15 * 10, 0);
    rom_.AddPlainChapter(0, 15, 10, metatiles);
    rom_.Install();
    LoadChapterTable();
    ProcSystemInit();
    ResetSpriteAnimPool();
    ResetSpriteLists();
    MoveUnitClearSlots();
    MakeMap(15, 10);
    gMapScreenState.cameraX = 0;
    gMapScreenState.cameraY = 0;
    GameOptions() = kItemEffectAnimsSoundOffOption;
    logicLock = 0;
    std::memset(&gMapAnimState, 0, sizeof gMapAnimState);
    std::memset(&gBattleActor, 0, sizeof gBattleActor);
    std::memset(&gBattleTarget, 0, sizeof gBattleTarget);
    std::memset(&gActionData, 0, sizeof gActionData);
    BuildMapEfxFrameSeqMaps(nullptr);
    BuildMapEfxFrames10Maps(nullptr);
    WipeAllUnitRecords();
    striker_ = PlainUnit(1);
    striker_->x = 3;
    striker_->y = 4;
    struck_ = PlainUnit(2);
    struck_->x = 5;
    struck_->y = 4;
    gBattleActor.unit = *striker_;
    gBattleTarget.unit = *struck_;
    gMapAnimState.actors[0] = {&gBattleActor.unit, &gBattleActor, nullptr, 20, 20, 0, 0, 0};
    gMapAnimState.actors[1] = {&gBattleTarget.unit, &gBattleTarget, nullptr, 20, 20, 0, 0, 0};
    gMapAnimState.actorCount = 2;
    gMapAnimState.striker = 0;
    gMapAnimState.struck = 1;
    // The HUD does not run here: strikes change no HP bar to wait for.
    services_ = kMapAnimDefaultServices;
    services_.weaponHpFlag = [](int) { return 0; };
    gMapAnimServices = &services_;
  }

  void TearDown() override {
    gMapAnimServices = nullptr;
    BattleMapTest::TearDown();
  }

  static void Frame() {
    ResetSpriteLists();
    ProcRunTree(gProcTreeRoots[kMoveUnitProcTree]);
    ProcRunTree(gProcTreeRoots[3]);
  }

  // Frames until no proc of `script` is left (at most `limit`); -1 when one
  // still runs.
  static int RunWhile(const ProcCommand* script, int limit = 1000) {
    for (int frame = 1; frame <= limit; ++frame) {
      Frame();
      if (!ProcFindByScript(script)) return frame;
    }
    return -1;
  }

  // Frames until every process has ended.
  static int RunUntilIdle(int limit = 1000) {
    for (int frame = 0; frame <= limit; ++frame) {
      if (ProcCountByScript(nullptr) == 0) return frame;
      Frame();
    }
    return -1;
  }

  // The script of the palette cycles, from one started and ended at once.
  static const ProcCommand* PaletteCycleScript() {
    static const uint16_t kColors[16] = {};
    const ProcCommand* script = StartPaletteCycle(kColors, 0, 32, 1, ProcTree(3))->scriptStart;
    EndPaletteCycles();
    return script;
  }

  static bool EffectMapClear() {
    const uint16_t* map = BgMapBuffer(2);
    for (int n = 0; n < kBgMapEntries; ++n) {
      if (map[n] != 0) return false;
    }
    return true;
  }

  MapUnit* striker_ = nullptr;
  MapUnit* struck_ = nullptr;
  MapAnimServices services_{};
};

// Every script runs to its end on blank data with the sum of its waits, and
// once its effects are over nothing is left on background 2, in the blending,
// the windows or the palette cycles.
TEST_F(ItemEffectAnimsTest, ItemScriptsRunToTheirEndAndLeaveTheDisplayClean) {
  struct Case {
    const char* name;
    const ProcCommand* script;
    int waits;  // the sum of the script's waits
    int extra;  // the frame that ends it, the HP-bar wait, darkening
  };
  const Case cases[] = {
      {"166 frame sequence", kMapItemAnim166, 351, 2},
      {"79 squares", kMapItemAnim79, 305, 2},
      {"111 sheet", kMapItemAnim111, 142, 1},
      {"110 sheet", kMapItemAnim110, 142, 1},
      {"109 pulse", kMapItemAnim109, 130, 2},
      {"108 pulse", kMapItemAnim108, 130, 2},
      {"75 pulse", kMapItemAnim75, 132, 2},
      {"76 pulse", kMapItemAnim76, 132, 2},
      {"77 pulse", kMapItemAnim77, 132, 2},
      {"78 pulse", kMapItemAnim78, 132, 2},
      {"86 circle flash", kMapItemAnim86, 172, 1},
      {"88 circle reveal", kMapItemAnim88, 247, 2},
      {"83 sprite burst", kMapItemAnim83, 187, 3},
      {"82 triple sprite", kMapItemAnim82, 277, 3},
      {"181 ten frames", kMapItemAnim181, 197, 3},
      {"81 sprite and tiles", kMapItemAnim81, 201, 3},
      {"80 pillar", kMapItemAnim80, 187, 2},
      {"87 pillar", kMapItemAnim87, 187, 2},
      {"89 tall sheet", kMapItemAnim89, 167, 2},
      {"84 teleport", kMapItemAnim84, 212, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    gDisplayRegisterShadow.displayControl = 0;
    const ProcCommand* cycles = PaletteCycleScript();
    ProcSpawn(c.script, 3);
    EXPECT_EQ(RunWhile(c.script), c.waits + c.extra);
    EXPECT_EQ(ProcFindByScript(cycles), nullptr) << "no palette cycle outlives the script";
    // Blank animation data never ends; real sprite animations end by
    // themselves.
    SpriteAnimEndAllProcs();
    EXPECT_GE(RunUntilIdle(), 0) << "the effects end by themselves";
    EXPECT_TRUE(EffectMapClear());
    EXPECT_EQ(gDisplayRegisterShadow.blendControl & kItemEffectAnimsBlendEffectBits, 0);
    EXPECT_EQ(gDisplayRegisterShadow.displayControl & kItemEffectAnimsWindowBits, 0);
    EXPECT_EQ(logicLock, 0) << "the star burst resumes the logic";
  }
}

TEST_F(ItemEffectAnimsTest, FrameTablesHaveTheirLengths) {
  struct Case {
    const char* name;
    const uint8_t* table;
    int length;
  };
  const Case cases[] = {
      {"sheet", kMapEfxSheetFrames20, 20},   {"column", kMapEfxColumnFrames, 21},
      {"pillar", kMapEfxPillarFrames, 14},   {"pillar blend", kMapEfxPillarBlend, 18},
      {"tall sheet", kMapEfxTallFrames, 46},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int length = 0;
    while (c.table[length] != 255) ++length;
    EXPECT_EQ(length, c.length);
  }
  int total = 0;
  for (const MapEfxSeqStep& step : kMapEfxFrameSeqSteps) total += step.duration;
  EXPECT_EQ(sizeof kMapEfxFrameSeqSteps / sizeof kMapEfxFrameSeqSteps[0], 34u);
  EXPECT_EQ(total, 11 * 4 + 30 + 22 * 6);
  EXPECT_EQ(kMapEfxFrameSeqSteps[11].frame, -1) << "the step that clears background 2";
  EXPECT_EQ(kMapEfxFrameSeqSteps[26].frame, 32);
}

// The teleport moves the struck sprite and the battle unit's copy of the
// position to the chosen tile; the unit's own record stays where it is.
TEST_F(ItemEffectAnimsTest, TeleportMovesOnlyTheSpriteAndTheBattleCopy) {
  MoveUnit* sprite = MoveUnitSpawn(struck_->x * 16, struck_->y * 16, 1, 0);
  ASSERT_NE(sprite, nullptr);
  gMapAnimState.actors[1].sprite = sprite;
  gBattleTarget.gains[0] = 9;
  gBattleTarget.gains[1] = 7;
  ProcSpawn(kMapItemAnim84, 3);
  EXPECT_GT(RunWhile(kMapItemAnim84), 0);
  EXPECT_EQ(gBattleTarget.unit.x, 9);
  EXPECT_EQ(gBattleTarget.unit.y, 7);
  EXPECT_EQ(sprite->x, 9 * 16 * 16);
  EXPECT_EQ(sprite->y, 7 * 16 * 16);
  EXPECT_EQ(struck_->x, 5);
  EXPECT_EQ(struck_->y, 4);
  EXPECT_EQ(gBattleActor.unit.x, 3) << "the striker stays";
}

// Item 140 shares item 79's script; its cycle takes the other colours.
TEST_F(ItemEffectAnimsTest, Item140CyclesItsOwnColours) {
  struct Case {
    const char* name;
    int weapon;
    uint32_t colors;
  };
  const Case cases[] = {{"item 79", 79, kMapEfxSquaresColors}, {"item 140", 140, kMapEfxSquaresColors140}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // Two distinct colour rows in the ROM; the first cycle step shows one
    // of them in palette 4.
    for (int n = 0; n < 16; ++n) {
      rom_.Builder().Put16(kMapEfxSquaresColors + 2 * static_cast<uint32_t>(n),
                           static_cast<uint16_t>(0x100 + n));
      rom_.Builder().Put16(kMapEfxSquaresColors140 + 2 * static_cast<uint32_t>(n),
                           static_cast<uint16_t>(0x200 + n));
    }
    rom_.Install();
    gBattleActor.weaponBefore = static_cast<uint16_t>(c.weapon);
    std::memset(gPaletteBuffer + 4 * 16, 0, 32);
    ProcSpawn(kMapItemAnim79, 3);
    // Darkening (16), the pose (30), then the effect's wait and set-up.
    for (int frame = 0; frame < 16 + 30 + 6; ++frame) Frame();
    const uint16_t* palette = gPaletteBuffer + 4 * 16;
    int fromColors = 0;
    for (int n = 0; n < 16; ++n)
      fromColors += (palette[n] & 0xFF00) == (c.colors == kMapEfxSquaresColors ? 0x100 : 0x200);
    EXPECT_EQ(fromColors, 16);
    RunUntilIdle();
  }
}

// The reveal hides the action's subject, then shows it again.
TEST_F(ItemEffectAnimsTest, CircleRevealHidesAndShowsTheSubject) {
  MapUnit* subject = PlainUnit(3);
  gActionData.subject = 3;
  gActionData.targetX = 6;
  gActionData.targetY = 5;
  gBattleTarget.gains[0] = 6;
  gBattleTarget.gains[1] = 5;
  ProcSpawn(kMapItemAnim88, 3);
  bool hidden = false;
  for (int frame = 0; frame < 600 && ProcCountByScript(nullptr) != 0; ++frame) {
    Frame();
    hidden = hidden || (subject->state & 1) != 0;
  }
  EXPECT_EQ(ProcFindByScript(kMapEfxCircleRevealScript), nullptr);
  EXPECT_TRUE(hidden);
  EXPECT_EQ(subject->state & 1, 0u);
}

// --- The frame maps in the ROM -------------------------------------------------

constexpr uint32_t kListAddress = 0x08001000;
constexpr uint32_t kMapsAddress = 0x08004000;

// `count` small compressed tile maps and the list of their addresses.
std::vector<uint32_t> PutFrameList(RomBuilder& rom, uint32_t list, uint32_t maps, int count) {
  std::vector<uint32_t> frames;
  for (int n = 0; n < count; ++n) {
    const uint32_t at = maps + 16 * static_cast<uint32_t>(n);
    // A 1 x 1 map: a flag byte of plain bytes, then sizes 0 and 0.
    rom.Put32(at, 4u << 8 | 0x10);
    rom.Put32(at + 4, 0);
    rom.Put32(list + 4 * static_cast<uint32_t>(n), at);
    frames.push_back(at);
  }
  return frames;
}

const RomTableRow& ItemEffectAnimsRowNamed(const char* name) {
  for (int n = 0; n < kRomTableRowCount; ++n) {
    if (std::strcmp(kRomTableRows[n].name, name) == 0) return kRomTableRows[n];
  }
  return kRomTableRows[0];
}

TEST_F(ItemEffectAnimsTest, FrameMapListsAreFoundOnlyWhenSingle) {
  struct Table {
    const char* row;
    int count;
    const uint32_t* built;
  };
  const Table tables[] = {
      {"frame-sequence effect frames", kMapEfxFrameSeqMapCount, gMapEfxFrameSeqMaps},
      {"ten-frame effect frames", kMapEfxFrames10Count, gMapEfxFrames10Maps},
  };
  struct Case {
    const char* name;
    std::function<void(RomBuilder&, const std::vector<uint32_t>&, int)> change;
    int matches;
  };
  const Case cases[] = {
      {"placed", [](RomBuilder&, const std::vector<uint32_t>&, int) {}, 1},
      {"a second copy",
       [](RomBuilder& rom, const std::vector<uint32_t>& frames, int count) {
         for (int n = 0; n < count; ++n)
           rom.Put32(kListAddress + 0x800 + 4 * static_cast<uint32_t>(n), frames[static_cast<size_t>(n)]);
       },
       2},
      {"one more frame after the list",
       [](RomBuilder& rom, const std::vector<uint32_t>& frames, int count) {
         rom.Put32(kListAddress + 4 * static_cast<uint32_t>(count), frames[0]);
       },
       0},
      {"a frame outside the ROM",
       [](RomBuilder& rom, const std::vector<uint32_t>&, int) { rom.Put32(kListAddress + 8, 0x02000000); },
       0},
      {"a frame not word-aligned",
       [](RomBuilder& rom, const std::vector<uint32_t>& frames, int) {
         rom.Put32(kListAddress + 4, frames[1] + 2);
       },
       0},
      {"a Huffman header",
       [](RomBuilder& rom, const std::vector<uint32_t>& frames, int) {
         rom.Put32(frames[3], 14u << 8 | 0x28);
       },
       0},
      {"a size that does not fit the map",
       [](RomBuilder& rom, const std::vector<uint32_t>& frames, int) {
         rom.Put32(frames[4], 8u << 8 | 0x10);
       },
       0},
      {"an odd size",
       [](RomBuilder& rom, const std::vector<uint32_t>& frames, int) {
         rom.Put32(frames[2], 15u << 8 | 0x10);
       },
       0},
  };
  for (const Table& t : tables) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(t.row) + ": " + c.name);
      RomBuilder rom;
      const std::vector<uint32_t> frames = PutFrameList(rom, kListAddress, kMapsAddress, t.count);
      c.change(rom, frames, t.count);
      rom.Install();
      const RomTableRow& row = ItemEffectAnimsRowNamed(t.row);
      ASSERT_STREQ(row.name, t.row);
      const RomTableResult result = FindRomTable(row);
      EXPECT_EQ(result.matches, c.matches);
      if (c.matches == 1) {
        EXPECT_EQ(result.address, kListAddress);
      }
      row.build(c.matches == 1 ? ConsoleAddress<const uint8_t>(result.address) : nullptr);
      for (int n = 0; n < t.count; ++n)
        EXPECT_EQ(t.built[n], c.matches == 1 ? frames[static_cast<size_t>(n)] : 0u) << "frame " << n;
    }
  }
}

// With the list the ten frames are stamped at the struck unit; without it
// the effect keeps its timing: ten frames of 4, then 60 with background 2
// clear.
TEST_F(ItemEffectAnimsTest, TenFramesKeepTheirTimingWithOrWithoutTheList) {
  for (const bool placed : {true, false}) {
    SCOPED_TRACE(placed ? "list found" : "no list");
    SetUp();
    if (placed) {
      RomBuilder& rom = rom_.Builder();
      std::vector<uint32_t> frames;
      for (int n = 0; n < kMapEfxFrames10Count; ++n) {
        // A 1 x 1 frame (two size bytes, one entry): entry n + 1.
        const uint8_t frame[] = {0, 0, static_cast<uint8_t>(n + 1), 0};
        frames.push_back(rom.Add(EncodeLz77(frame)));
      }
      for (int n = 0; n < kMapEfxFrames10Count; ++n)
        rom.Put32(kListAddress + 4 * static_cast<uint32_t>(n), frames[static_cast<size_t>(n)]);
      rom_.Install();
      BuildMapEfxFrames10Maps(ConsoleAddress<const uint8_t>(kListAddress));
    }
    FillBgMap(BgMapBuffer(2), 0);
    // The struck unit (5, 4) has its tile centre at (88, 72): cell (7, 5).
    const int cell = 5 * 32 + 7;
    ProcSpawn(kMapItemAnim181, 3);
    int alive = 0;
    int shown = 0;
    uint16_t last = 0;
    for (int frame = 0; frame < 400 && ProcCountByScript(nullptr) != 0; ++frame) {
      Frame();
      if (!ProcFindByScript(kMapEfxFrames10Script)) continue;
      ++alive;
      if (BgMapBuffer(2)[cell] != 0) {
        ++shown;
        last = BgMapBuffer(2)[cell];
      }
    }
    // The start's wait, the set-up, ten frames of 4, the frame that sees the
    // last one out (still showing it), then 60 with background 2 clear.
    EXPECT_EQ(alive, 1 + 1 + 40 + 1 + 60);
    if (placed) {
      EXPECT_EQ(shown, 40 + 1);
      EXPECT_EQ(last, 0x4160 + 10);
    } else {
      EXPECT_EQ(shown, 0);
    }
  }
}

}  // namespace
