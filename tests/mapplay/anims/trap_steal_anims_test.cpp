// Trap, steal and one-sided map animations: the unit a trap leaves unhurt is
// replaced, the dance pose's sound, the target tile flash, the start
// routines, and the replace effect's frame table found in the ROM.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>

#include "data/rom_table_finder.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/core/random.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/sound/music_player.h"
#include "mapplay/anims/map_action_anims.h"
#include "mapplay/anims/map_battle.h"
#include "mapplay/anims/trap_damage_anims.h"
#include "mapplay/windows/map_battle_hud.h"
#include "rules/action_data.h"
#include "rules/battle_unit.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/move_unit.h"
#include "rules/traps.h"
#include "rules/unit_create.h"
#include "tests/harness/encoders.h"
#include "tests/harness/map/battle_map_fixture.h"
#include "tests/harness/map_play_recorder.h"

namespace {

// The sound-off bit is set for the whole fixture in SetUp. The pose sound test sets the options
// back to 0, because it has to hear which song is asked for.
constexpr uint32_t kTrapStealAnimsSoundOffOption = 1u << 9;
// The kind of the trap put under the unit in the replacement test. The step finds it at the unit's
// tile and takes the new unit's level from it; without such a trap the level is 1.
constexpr int kTransformTileKind = 12;
constexpr uint32_t kFlashSheetRom = 0x087BDC58;

// A test puts units in place, fills the actor with ShowAsActor0, spawns a script or calls a start
// routine, and then drives the procs with Frame or RunWhile. The globals it reads outlive a test,
// so SetUp resets them, and the tests with several cases reset the proc system again for each
// case.
class TrapStealAnimsTest : public BattleMapTest {
 protected:
  void SetUp() override {
    BattleMapTest::SetUp();
    ProcSystemInit();
    ResetSpriteAnimPool();
    ResetSpriteLists();
    MoveUnitClearSlots();
    ClearTrapList();
    MakeMap(15, 10);
    // The map's background redraw after a replacement reads the metatiles.
    metatiles_.assign(15 * 10, 0);
    // The row pointers lead into the storage of metatiles_, so the vector must not be resized
    // after this loop while gMetatileMap is in use.
    for (int row = 0; row < 10; ++row) metatileRows_[static_cast<size_t>(row)] = metatiles_.data() + row * 15;
    gMetatileMap = metatileRows_.data();
    gMapScreenState.cameraX = 0;
    gMapScreenState.cameraY = 0;
    GameOptions() = kTrapStealAnimsSoundOffOption;
    logicLock = 0;
    std::memset(&gMapAnimState, 0, sizeof gMapAnimState);
    std::memset(&gBattleActor, 0, sizeof gBattleActor);
    std::memset(&gBattleTarget, 0, sizeof gBattleTarget);
    // These only fill the ROM builder. A test that makes units calls rom_.Install() itself, after
    // adding whatever else it needs. Class 77 is there for the pose sound test.
    rom_.PutCharacter(1, Character(1, 1));
    rom_.PutClass(1, Class(1));
    rom_.PutCharacter(kUnitReplaceCharacter, Character(kUnitReplaceCharacter, kUnitReplaceClass));
    rom_.PutClass(kUnitReplaceClass, Class(kUnitReplaceClass));
    rom_.PutClass(77, Class(77));
  }

  // Only two trees run here: the moving units' tree and tree 3, in which the tests spawn their
  // steps. A proc in another tree would stand still. The sprite lists are emptied first so that
  // sprites don't pile up from frame to frame.
  static void Frame() {
    ResetSpriteLists();
    ProcRunTree(gProcTreeRoots[kMoveUnitProcTree]);
    ProcRunTree(gProcTreeRoots[3]);
  }

  // Frames until no proc of `script` is left (at most `limit`); -1 when one
  // still runs.
  static int RunWhile(const ProcCommand* script, int limit = 400) {
    // A frame runs before the look-up, so the result counts the frame in which the proc went away.
    // A script that is already gone gives 1, not 0.
    for (int frame = 1; frame <= limit; ++frame) {
      Frame();
      if (!ProcFindByScript(script)) return frame;
    }
    return -1;
  }

  // Actor 0 shows the battle copy of `unit` with the HP given.
  static void ShowAsActor0(MapUnit* unit, int hp, int maxHp) {
    // The record is copied by value. Set the unit's fields before calling this, because later
    // changes to *unit don't reach the copy that the animation reads.
    gBattleActor.unit = *unit;
    MapAnimActor& actor = gMapAnimState.actors[0];
    actor.unit = &gBattleActor.unit;
    actor.battleUnit = &gBattleActor;
    actor.sprite = nullptr;
    actor.hp = static_cast<uint8_t>(hp);
    actor.maxHp = static_cast<uint8_t>(maxHp);
    gMapAnimState.actorCount = 1;
    // With a single actor, both the striker and the struck side are index 0, so a step that looks
    // up either one finds this unit.
    gMapAnimState.striker = 0;
    gMapAnimState.struck = 0;
  }

  // Backing store of the map's metatile rows. It is a member so that the pointers in metatileRows_
  // stay good for the whole test.
  std::vector<uint16_t> metatiles_;
  std::array<uint16_t*, 10> metatileRows_{};
};

TEST_F(TrapStealAnimsTest, AnUnhurtVictimOfTheListTrapIsReplaced) {
  struct Case {
    const char* name;
    int id;
    bool onTrap;
    int trapLevel;
    bool drops;
    uint16_t items[kUnitItemSlots];
    int side;  // of the definition
    int level;
    uint8_t wantItems[4];
  };
  // An item's low byte is its number, and the first slot is not handed on: 0x1E02, 0x0503, 0x0104
  // and 0x2805 become 2, 3, 4 and 5, while 0x1E01 is left out. The side is the id's top two bits:
  // 0x83 gives 2, 0x42 gives 1 and 0x05 gives 0.
  const Case cases[] = {
      {"enemy on a trap, dropping",
       0x83,
       true,
       7,
       true,
       {0x1E01, 0x1E02, 0x0503, 0x0104, 0x2805},
       2,
       7,
       {2, 3, 4, 5}},
      {"other army without a trap", 0x42, false, 0, false, {0x0A0B, 0x0C0D, 0, 0, 0}, 1, 1, {13, 0, 0, 0}},
      {"player on a trap of level 12", 0x05, true, 12, false, {0x0101, 0, 0, 0, 0}, 0, 12, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rom_.Install();
    WipeAllUnitRecords();
    ClearTrapList();
    ProcSystemInit();
    MapUnit* old = PlainUnit(c.id);
    old->x = 4;
    old->y = 3;
    // Full HP is what makes the victim count as unhurt; the next test shows that one missing point
    // is enough to stop the replacement.
    old->hp = old->maxHp = 20;
    if (c.drops) old->state |= kUnitDefinitionFlag;
    std::memcpy(old->items, c.items, sizeof old->items);
    old->ai1Script = 0x21;
    old->ai1Position = 0x33;
    old->ai2Script = 0x44;
    old->ai2Position = 0x55;
    if (c.onTrap) AddTrapFull(4, 3, kTransformTileKind, 0, 0, 2, c.trapLevel);
    ShowAsActor0(old, 20, 20);
    // The second number after this seed is noted and the seed is set again. If the next number
    // after the effect is that same one, the step has drawn exactly once.
    SeedSecondaryRandom(0x1357);
    NextSecondaryRandom();
    const uint32_t afterOneDraw = NextSecondaryRandom();
    SeedSecondaryRandom(0x1357);

    ProcSpawn(kMapAnimTrapReplaceStep, 3);
    // The step ends first and the effect it started goes on as a proc of its own, so the two are
    // waited for one after the other.
    EXPECT_GT(RunWhile(kMapAnimTrapReplaceStep), 0);
    EXPECT_GT(RunWhile(kMapAnimUnitReplaceScript), 0);

    EXPECT_EQ(NextSecondaryRandom(), afterOneDraw) << "one unused draw";
    // The pointer stays usable because wiping clears the record in place. As it is still empty
    // after the new unit was made, the replacement stands in a different record.
    EXPECT_EQ(old->character, nullptr) << "the old record is wiped";
    const UnitDefinition& d = gUnitReplaceDefinition;
    EXPECT_EQ(d.character, kUnitReplaceCharacter);
    EXPECT_EQ(d.unitClass, kUnitReplaceClass);
    EXPECT_EQ(d.leader, 0);
    const uint32_t word = UnitDefinitionWord(&d);
    EXPECT_EQ(word & kDefinitionAutoLevel, kDefinitionAutoLevel);
    EXPECT_EQ(UnitDefinitionSide(&d), c.side);
    EXPECT_EQ(UnitDefinitionLevel(&d), c.level);
    // The word packs the position in two fields of six bits, x from bit 8 and y from bit 14. For
    // tile (4, 3) they read 4 and 3.
    EXPECT_EQ(word >> 8 & 0x3F, 4u);
    EXPECT_EQ(word >> 14 & 0x3F, 3u);
    EXPECT_EQ((word & kDefinitionDrop) != 0, c.drops);
    EXPECT_EQ(d.pathCount, 0);
    for (int n = 0; n < 4; ++n) EXPECT_EQ(d.items[n], c.wantItems[n]) << "item " << n;
    EXPECT_EQ(d.ai1Script, 0x21);
    EXPECT_EQ(d.ai2Script, 0x44);
    // The four AI values are distinct so that a mix-up shows. 0x33 lands in aiByte, while the
    // second position, 0x55, is not carried into aiExtra, which stays 0.
    EXPECT_EQ(d.aiByte, 0x33) << "kept: the first script's position in the AI level byte";
    EXPECT_EQ(d.aiExtra, 0);

    const MapUnit* made = FindUnitByCharacter(kUnitReplaceCharacter);
    ASSERT_NE(made, nullptr);
    // Only the side bits are compared, since the new unit has its own slot number within the same
    // army.
    EXPECT_EQ(made->id & kSideMask, c.id & kSideMask);
    EXPECT_EQ(UnitClassNumber(made), kUnitReplaceClass);
    EXPECT_EQ(made->x, 4);
    EXPECT_EQ(made->y, 3);
  }
}

TEST_F(TrapStealAnimsTest, AHurtVictimStaysAndTheStepEndsAtOnce) {
  rom_.Install();
  MapUnit* old = PlainUnit(0x83);
  old->x = 2;
  old->y = 2;
  // One point below the maximum is the closest case to an unhurt unit, so this pins the condition
  // to full HP and not to some larger loss.
  old->hp = 19;
  old->maxHp = 20;
  ShowAsActor0(old, 19, 20);
  SeedSecondaryRandom(0x1357);
  const uint32_t firstDraw = NextSecondaryRandom();
  SeedSecondaryRandom(0x1357);

  ProcSpawn(kMapAnimTrapReplaceStep, 3);
  const int frames = RunWhile(kMapAnimTrapReplaceStep);
  EXPECT_GT(frames, 0);
  // A proc needs some frames to pass through its script, so the test only sets a bound well below
  // the 50 frames of the replacing path.
  EXPECT_LT(frames, 10) << "no 50-frame wait";
  EXPECT_EQ(ProcFindByScript(kMapAnimUnitReplaceScript), nullptr);
  EXPECT_NE(old->character, nullptr);
  EXPECT_EQ(FindUnitByCharacter(kUnitReplaceCharacter), nullptr);
  EXPECT_EQ(NextSecondaryRandom(), firstDraw) << "no draw";
}

TEST_F(TrapStealAnimsTest, TrapStartsShowItem108WithOneActorInTree3) {
  struct Case {
    const char* name;
    void (*begin)();
    const ProcCommand* script;
  };
  const Case cases[] = {
      {"one unit", BeginTrapDamageAnimForUnit, kMapAnimTrapScriptA},
      {"from the list", BeginTrapDamageAnimFromList, kMapAnimTrapScriptB},
      {"with a status", BeginTrapDamageAnimWithStatus, kMapAnimTrapScriptC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    // The state starts with values that differ from the expected ones: another mode, busy bars and
    // two actors. The checks below can then pass only if the start routine writes these fields
    // itself.
    gMapAnimState.mode = kMapAnimSteal;
    gMapAnimState.hpBarsBusy = 1;
    gMapAnimState.actorCount = 2;
    c.begin();
    EXPECT_EQ(gBattleActor.weaponBefore, 108);
    EXPECT_EQ(gMapAnimState.mode, kMapAnimBattle);
    EXPECT_EQ(gMapAnimState.actorCount, 1);
    EXPECT_EQ(gMapAnimState.hpBarsBusy, 0);
    const Proc* proc = ProcFindByScript(c.script);
    ASSERT_NE(proc, nullptr);
    // The script hangs directly under the root of tree 3, so no other proc is held while it runs.
    EXPECT_EQ(proc->parent, ProcTree(3));
  }
}

TEST_F(TrapStealAnimsTest, StealAndSummonStartsSetTheirModeAndSides) {
  struct Case {
    const char* name;
    void (*begin)();
    const ProcCommand* script;
    int item;
    int mode;
    int actors;
  };
  const Case cases[] = {
      {"steal", BeginStealMapAnim, kMapAnimStealScript, 1, kMapAnimSteal, 2},
      {"summon", BeginSummonMapAnim, kMapAnimSummonScript, 79, kMapAnimOneSided, 1},
      {"second summon", BeginSecondSummonMapAnim, kMapAnimSecondSummonScript, 79, kMapAnimOneSided, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    // The sides start swapped, so the checks for striker 0 and struck 1 show that the start
    // routine sets both.
    gMapAnimState.striker = 1;
    gMapAnimState.struck = 0;
    gMapAnimState.hpBarsBusy = 1;
    // The steal script raises the lock and is cut off by ProcSystemInit in the next round, so the
    // lock has to be lowered by hand or the pause would carry over.
    logicLock = 0;
    c.begin();
    EXPECT_EQ(gBattleActor.weaponBefore, c.item);
    EXPECT_EQ(gMapAnimState.mode, c.mode);
    EXPECT_EQ(gMapAnimState.actorCount, c.actors);
    EXPECT_EQ(gMapAnimState.striker, 0);
    EXPECT_EQ(gMapAnimState.struck, 1);
    EXPECT_EQ(gMapAnimState.hpBarsBusy, 0);
    // The steal waits in tree 3 with the logic paused; the summons' own
    // steps are tested with the summoning.
    if (c.mode == kMapAnimSteal) {
      EXPECT_EQ(logicLock, 1) << "the script started and paused the game logic";
      const Proc* proc = ProcFindByScript(c.script);
      ASSERT_NE(proc, nullptr);
      EXPECT_EQ(proc->parent, ProcTree(3));
    }
  }
}

// Whether a script calls `routine`, and whether it ends by jumping to
// `target`.
bool ScriptCalls(const ProcCommand* script, ProcRoutine routine) {
  // Only the script's own commands are searched; jumps and sub-scripts are not followed. The
  // script must have a PROC_END, which is what stops the loop.
  for (const ProcCommand* command = script; command->opcode != PROC_END; ++command) {
    if (command->opcode == PROC_CALL && command->pointer.routine == routine) return true;
  }
  return false;
}

// The first jump decides: if it leads elsewhere the answer is false, even if a later one would
// match. A script without a jump also gives false.
bool ScriptJumpsTo(const ProcCommand* script, const ProcCommand* target) {
  for (const ProcCommand* command = script; command->opcode != PROC_END; ++command) {
    if (command->opcode == PROC_JUMP) return command->pointer.script == target;
  }
  return false;
}

TEST_F(TrapStealAnimsTest, EveryScriptEndsThroughTheCommonEndingAndOnlyTrapsShowTheHud) {
  struct Case {
    const char* name;
    const ProcCommand* script;
    bool hud;
  };
  const Case cases[] = {
      {"trap A", kMapAnimTrapScriptA, true},
      {"trap B", kMapAnimTrapScriptB, true},
      {"trap C", kMapAnimTrapScriptC, true},
      {"steal", kMapAnimStealScript, false},
      {"one-sided", kMapAnimSpecialScript, false},
      {"summon", kMapAnimSummonScript, false},
      {"second summon", kMapAnimSecondSummonScript, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The comparison works both ways: the three trap scripts must start the HUD, and the four
    // others must not.
    EXPECT_EQ(ScriptCalls(c.script, StartMapBattleHud), c.hud);
    EXPECT_FALSE(ScriptCalls(c.script, MapAnimStrikeImpact)) << "strikes land in the sub-scripts";
    EXPECT_TRUE(ScriptJumpsTo(c.script, kMapAnimEndScript));
  }
  EXPECT_FALSE(ScriptCalls(kMapAnimStealScript, RunStrikeScript)) << "a steal has no strike";
}

TEST_F(TrapStealAnimsTest, ThePoseSoundDependsOnTheStrikersClass) {
  struct Case {
    const char* name;
    int klass;
    int sound;
    int delay;
  };
  const Case cases[] = {
      {"class 77", 77, 725, 9},
      {"any other class", 1, 726, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AddSilentSongs(rom_.Builder(), {725, 726});
    rom_.Install();
    SoundInit();
    GameOptions() = 0;
    ProcSystemInit();
    MapUnit* dancer = PlainUnit(0x01);
    // The sheet is replaced after PlainUnit has made the unit, and before ShowAsActor0 copies it,
    // so that the pose sees the class under test.
    dancer->unitClass = ClassSheetOf(c.klass);
    dancer->x = 3;
    dancer->y = 2;
    ShowAsActor0(dancer, 20, 20);
    MapPlayRecorder recorder;
    // Both songs are watched, so playing the wrong one, or both, fails the comparison with the
    // single expected number.
    recorder.WatchSongs({725, 726});
    recorder.Start();

    MapAnimSpecialPose(nullptr);
    int heard = 0;
    // The loop stops at the first sound, and 20 frames leave room for the longer delay. A delay of
    // 9 is heard on frame 10 and one of 12 on frame 13.
    for (int frame = 1; frame <= 20 && heard == 0; ++frame) {
      Frame();
      recorder.Poll();
      if (!recorder.Values(MapPlayEvent::kSound).empty()) heard = frame;
    }
    EXPECT_EQ(recorder.Values(MapPlayEvent::kSound), std::vector<int>{c.sound});
    EXPECT_EQ(heard, c.delay + 1) << "after " << c.delay << " frames";
  }
}

TEST_F(TrapStealAnimsTest, OnlyConfig0x200FlashesTheTargetsTile) {
  struct Case {
    const char* name;
    uint16_t config;
    bool flash;
  };
  const Case cases[] = {
      {"dance", kBattleItemEffect, false},
      {"status item", kBattleNoRealBattle, true},
      {"both bits", kBattleItemEffect | kBattleNoRealBattle, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The flash's sheet: 32 x 18 entries, each its own index.
    std::vector<uint8_t> sheet;
    // Entries are 16 bits wide, low byte first. The 576 indices run up to 0x23F, so the high byte
    // is needed to tell the later ones apart.
    for (int n = 0; n < 32 * 18; ++n) {
      sheet.push_back(static_cast<uint8_t>(n));
      sheet.push_back(static_cast<uint8_t>(n >> 8));
    }
    rom_.Builder().PutBytes(kFlashSheetRom, EncodeLz77(sheet));
    rom_.Install();
    ProcSystemInit();
    MapUnit* target = PlainUnit(0x82);
    target->x = 6;
    target->y = 4;
    gActionData.target = 0x82;
    gMapScreenState.cameraX = 32;
    gMapScreenState.cameraY = 16;
    gBattleConfig = c.config;
    // The flash holds its parent while it runs, so holdCount goes to 1 and must be back at 0 at
    // the end; without a flash it never leaves 0.
    Proc* parent = ProcSpawn(kMapAnimSpecialScript, 3);
    SetBgScroll(0, 0, 0);
    StartMapAnimTargetTileFlash(parent);
    EXPECT_EQ(ProcFindByScript(kMapAnimTargetTileFlash) != nullptr, c.flash);
    EXPECT_EQ(parent->holdCount, c.flash ? 1 : 0);
    if (!c.flash) continue;
    // The block is 6 x 6 cells, or 3 x 3 map tiles, and the extra 16 pixels put the target in its
    // middle. For x, 32 - 96 + 16 = -48, which the mask turns into 0xFFD0: the block starts at
    // screen x 48 and the target is at 64. For y, 16 - 64 + 16 = -32, or 0xFFE0.
    EXPECT_EQ(GetBgScrollWord(0), (32 - 6 * 16 + 16) & 0xFFFF);
    EXPECT_EQ(GetBgScrollY(0), (16 - 4 * 16 + 16) & 0xFFFF);
    // Frame k shows from the 2k-th frame on: frame 7 is the block at sheet
    // column 12, row 6.
    for (int frame = 1; frame <= 14; ++frame) Frame();
    // Blocks are numbered row by row, five to a row, so frame 7 is the third block of the second
    // row. Its first entry has index 6 * 32 + 12 = 204, which gives 0x21CC: palette 2 and tile
    // base 0x100 are added to the index. The next check takes the block's opposite corner.
    EXPECT_EQ(BgMapBuffer(0)[0], 0x2100 + 6 * 32 + 12);
    EXPECT_EQ(BgMapBuffer(0)[5 * 32 + 5], 0x2100 + 11 * 32 + 17);
    EXPECT_EQ(BgMapBuffer(0)[6], 0x100) << "the rest of the map keeps its fill";
    // The 14 frames already run are added, so the total of 69 covers the flash from its first
    // frame.
    const int frames = 14 + RunWhile(kMapAnimTargetTileFlash);
    EXPECT_EQ(frames, 26 + 25 + 18) << "13 frames of 2, a wait of 25, 17 fading steps and the end";
    EXPECT_EQ(BgMapBuffer(0)[0], 0) << "cleared at the end";
    EXPECT_EQ(parent->holdCount, 0);
  }
}

// --- The replace effect's frames in the ROM --------------------------------------

const RomTableRow& ReplaceFramesRow() {
  // The row is looked up by name, so the test doesn't depend on the table's order. After a failed
  // search row 0 is returned only because a reference has to be.
  for (int n = 0; n < kRomTableRowCount; ++n) {
    if (std::string(kRomTableRows[n].name) == "replace-effect frames") return kRomTableRows[n];
  }
  ADD_FAILURE() << "no row";
  return kRomTableRows[0];
}

// A compressed 3 x 2 tile map whose entries start at `first`.
std::vector<uint8_t> FrameMap(int first) {
  // The two leading bytes are the width and height less one, 2 and 1 for 3 x 2. With six entries
  // of two bytes the map has 14 bytes before compression.
  std::vector<uint8_t> bytes = {2, 1};
  for (int n = 0; n < 6; ++n) {
    bytes.push_back(static_cast<uint8_t>(first + n));
    bytes.push_back(0);
  }
  return EncodeLz77(bytes);
}

constexpr uint32_t kFramesTable = 0x08300000;

// The seven frames placed and the table of their addresses at `table`.
std::vector<uint32_t> PutFrames(RomBuilder& rom, uint32_t table) {
  // Frame n's entries start at 16 * n, so an entry found on the background tells which frame put
  // it there. The highest, 96 + 5 = 101, still fits the low byte.
  std::vector<uint32_t> frames;
  for (int n = 0; n < kUnitReplaceFrameCount; ++n) frames.push_back(rom.Add(FrameMap(16 * n)));
  for (int n = 0; n < kUnitReplaceFrameCount; ++n) rom.Put32(table + 4 * static_cast<uint32_t>(n), frames[n]);
  return frames;
}

TEST_F(TrapStealAnimsTest, TheFrameTableIsFoundOnlyAsOneCopy) {
  struct Case {
    const char* name;
    std::function<void(RomBuilder&, const std::vector<uint32_t>&)> change;
    int matches;
  };
  // The later cases overwrite one frame's header word, which holds the type in its low byte (0x10
  // for LZ77, 0x28 for Huffman) and the unpacked size above it. A full 32 x 32 map takes 2 + 2048
  // = 2050 bytes, so 2052 is the next even size that is too large and fails for its size alone.
  const Case cases[] = {
      {"placed", [](RomBuilder&, const std::vector<uint32_t>&) {}, 1},
      {"two copies",
       [](RomBuilder& rom, const std::vector<uint32_t>& frames) {
         // The same seven addresses are written a second time 0x1000 bytes further on. With two
         // matches the search can't tell which is meant, so the table is not used.
         for (int n = 0; n < kUnitReplaceFrameCount; ++n)
           rom.Put32(kFramesTable + 0x1000 + 4 * static_cast<uint32_t>(n), frames[static_cast<size_t>(n)]);
       },
       2},
      {"a frame outside the ROM",
       [](RomBuilder& rom, const std::vector<uint32_t>&) { rom.Put32(kFramesTable + 8, 0x02000000); }, 0},
      // Seven frames of a longer list (another effect's) are not the table.
      {"the start of a longer list",
       [](RomBuilder& rom, const std::vector<uint32_t>& frames) {
         // Three more valid frame addresses directly after the seventh make the list ten long.
         for (int n = 0; n < 3; ++n)
           rom.Put32(kFramesTable + 4 * static_cast<uint32_t>(kUnitReplaceFrameCount + n),
                     frames[static_cast<size_t>(n)]);
       },
       0},
      {"a frame not word-aligned",
       [](RomBuilder& rom, const std::vector<uint32_t>& frames) {
         // Offset 24 is entry 6, the last one. Two bytes more keep the address inside the ROM but
         // no longer divisible by four.
         rom.Put32(kFramesTable + 24, frames[6] + 2);
       },
       0},
      {"a Huffman header",
       [](RomBuilder& rom, const std::vector<uint32_t>& frames) { rom.Put32(frames[3], 14u << 8 | 0x28); },
       0},
      {"an empty tile map",
       [](RomBuilder& rom, const std::vector<uint32_t>& frames) { rom.Put32(frames[0], 0u << 8 | 0x10); }, 0},
      {"larger than a background map",
       [](RomBuilder& rom, const std::vector<uint32_t>& frames) { rom.Put32(frames[5], 2052u << 8 | 0x10); },
       0},
      {"an odd size",
       [](RomBuilder& rom, const std::vector<uint32_t>& frames) { rom.Put32(frames[1], 15u << 8 | 0x10); },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case builds an image of its own instead of using the fixture's, so that a changed word
    // can't reach the next case.
    RomBuilder rom;
    const std::vector<uint32_t> frames = PutFrames(rom, kFramesTable);
    c.change(rom, frames);
    rom.Install();
    const RomTableResult result = FindRomTable(ReplaceFramesRow());
    EXPECT_EQ(result.matches, c.matches);
    if (c.matches == 1) {
      EXPECT_EQ(result.address, kFramesTable);
    }

    // Anything but a single match is passed on as null, which must set the entries to 0. The first
    // case has filled them, so the second also shows that old addresses are cleared.
    ReplaceFramesRow().build(c.matches == 1 ? ConsoleAddress<const uint8_t>(result.address) : nullptr);
    for (int n = 0; n < kUnitReplaceFrameCount; ++n)
      EXPECT_EQ(gUnitReplaceFrames[n], c.matches == 1 ? frames[static_cast<size_t>(n)] : 0u) << "frame " << n;
  }
}

// With the table the frames are stamped at the unit's tile; without it the
// effect keeps its timing and the unit is replaced all the same.
TEST_F(TrapStealAnimsTest, TheReplaceEffectStampsItsFramesWithTheSameTiming) {
  for (const bool placed : {true, false}) {
    SCOPED_TRACE(placed ? "table found" : "no table");
    rom_.Install();
    // The frame addresses are global and may be left from an earlier test or round. Clearing them
    // makes the round without a table really start without one.
    BuildUnitReplaceFrameTable(nullptr);
    std::vector<uint32_t> frames;
    if (placed) {
      frames = PutFrames(rom_.Builder(), kFramesTable);
      rom_.Install();
      BuildUnitReplaceFrameTable(ConsoleAddress<const uint8_t>(kFramesTable));
    }
    WipeAllUnitRecords();
    ProcSystemInit();
    // The loop below takes a nonzero cell as a stamped frame, so the map has to start out empty.
    FillBgMap(BgMapBuffer(2), 0);
    MapUnit* old = PlainUnit(0x83);
    old->x = 12;
    old->y = 9;
    gMapScreenState.cameraX = 0;
    gMapScreenState.cameraY = 0;

    StartUnitReplaceEffect(old);
    // Tile (12, 9): x = 200, y = 152, so the frames go to cell (17, 12).
    uint16_t lastFirstEntry = 0;
    int frame = 0;
    for (; frame < 200 && ProcFindByScript(kMapAnimUnitReplaceScript); ++frame) {
      Frame();
      // The cell is in row 13, the lower of the frame's two rows, because the first stored entry
      // belongs to the bottom row. The last nonzero value is kept, as the effect clears the cell
      // before the loop ends. Frame 0 counts too, since 0x4160 is added to its entry 0.
      if (placed && BgMapBuffer(2)[13 * 32 + 17] != 0) lastFirstEntry = BgMapBuffer(2)[13 * 32 + 17];
    }
    // The sum is 51, and it is checked in both rounds: missing frames must not shorten the effect.
    EXPECT_EQ(frame, 1 + 1 + 28 + 20 + 1) << "a wait, the set-up, 7 frames of 4, 20 frames, the end";
    if (placed) {
      EXPECT_EQ(lastFirstEntry, 0x4160 + 16 * 6) << "the last frame's first stored entry";
    }
    EXPECT_EQ(BgMapBuffer(2)[13 * 32 + 17], 0) << "cleared at the end";
    // These two checks also run without the table, so the replacement itself must not depend on
    // the frames being found.
    EXPECT_EQ(old->character, nullptr);
    EXPECT_NE(FindUnitByCharacter(kUnitReplaceCharacter), nullptr);
  }
}

}  // namespace
