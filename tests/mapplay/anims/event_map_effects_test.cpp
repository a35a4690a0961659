// The warp effects, the item tile effect, the four event effect sequences
// with the shake, and their frame tables found in the ROM.
#include "mapplay/anims/event_map_effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "data/rom_table_finder.h"
#include "engine/core/interrupts.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/move_unit.h"
#include "rules/unit_table.h"
#include "tests/harness/encoders.h"
#include "tests/harness/map/battle_map_fixture.h"
#include "tests/harness/rom_builder.h"

namespace {

constexpr uint32_t kSoundOffOption = 1u << 9;
constexpr uint16_t kWindowBits = 0xE000;
constexpr uint16_t kBlendEffectBits = 0x00C0;
constexpr uint16_t kEffectBase = 0x4160;

class EventMapEffectsTest : public BattleMapTest {
 protected:
  void SetUp() override {
    BattleMapTest::SetUp();
    rom_.Install();
    ProcSystemInit();
    ResetSpriteAnimPool();
    ResetSpriteLists();
    MoveUnitClearSlots();
    MakeMap(15, 10);
    gMapScreenState.cameraX = 0;
    gMapScreenState.cameraY = 0;
    GameOptions() = kSoundOffOption;
    logicLock = 0;
    BuildWarpFrameMaps(nullptr);
    BuildEventEfxFrames(nullptr);
    WipeAllUnitRecords();
    FillBgMap(BgMapBuffer(0), 0);
    FillBgMap(BgMapBuffer(2), 0);
    gDisplayRegisterShadow = {};
  }

  void TearDown() override {
    SetHBlankHookB(nullptr);
    BattleMapTest::TearDown();
  }

  // The trees in the main loop's order.
  static void Frame() {
    ResetSpriteLists();
    ProcRunTree(gProcTreeRoots[1]);
    if (logicLock == 0) ProcRunTree(gProcTreeRoots[2]);
    ProcRunTree(gProcTreeRoots[3]);
    ProcRunTree(gProcTreeRoots[5]);
    ProcRunTree(gProcTreeRoots[4]);
    ProcRunTree(gProcTreeRoots[0]);
  }

  // Frames until no proc of `script` is left (at most `limit`); -1 when one
  // still runs. `each` sees every frame.
  static int RunWhile(const ProcCommand* script, const std::function<void(int)>& each = {},
                      int limit = 2000) {
    for (int frame = 1; frame <= limit; ++frame) {
      Frame();
      if (each) each(frame);
      if (!ProcFindByScript(script)) return frame;
    }
    return -1;
  }

  static bool MapClear(int bg) {
    const uint16_t* map = BgMapBuffer(bg);
    return std::all_of(map, map + kBgMapEntries, [](uint16_t entry) { return entry == 0; });
  }

  static void ExpectClean() {
    EXPECT_TRUE(MapClear(2)) << "background 2";
    EXPECT_EQ(gDisplayRegisterShadow.blendControl & kBlendEffectBits, 0) << "blending";
    EXPECT_EQ(gDisplayRegisterShadow.displayControl & kWindowBits, 0) << "windows";
  }

  // A 1 x 1 compressed tile map holding `entry`, at `at`.
  static void PutFrameMap(RomBuilder& rom, uint32_t at, int entry) {
    rom.Put32(at, 4u << 8 | 0x10);
    rom.Put32(at + 4, static_cast<uint32_t>(entry) << 24);
    rom.Put32(at + 8, 0);
  }
};

// --- Warps ---------------------------------------------------------------------

constexpr uint32_t kWarpList = 0x08A00000;
constexpr uint32_t kWarpMaps = 0x08A10000;

// The warp's frames: frame k a 1 x 1 map of entry k + 1; frame 0 at its
// known place.
std::vector<uint32_t> PutWarpFrames(RomBuilder& rom, uint32_t list) {
  std::vector<uint32_t> frames;
  for (int n = 0; n < kWarpFrameMapCount; ++n) {
    const uint32_t at = n == 0 ? kWarpFirstFrameMap : kWarpMaps + 16 * static_cast<uint32_t>(n);
    rom.Put32(at, 4u << 8 | 0x10);
    rom.Put32(at + 4, static_cast<uint32_t>(n + 1) << 24);
    rom.Put32(at + 8, 0);
    rom.Put32(list + 4 * static_cast<uint32_t>(n), at);
    frames.push_back(at);
  }
  return frames;
}

// A unit created before a warp-in has no sprite while frames 0..11 show and
// has one from frame 12 on; the event effect shows its hidden unit the same
// way. Both leave the display clean.
TEST_F(EventMapEffectsTest, WarpShowsItsUnitFromFrame12) {
  struct Case {
    const char* name;
    bool event;
  };
  const Case cases[] = {{"warp-in", false}, {"event unit effect", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    PutWarpFrames(rom_.Builder(), kWarpList);
    rom_.Install();
    BuildWarpFrameMaps(ConsoleAddress<const uint8_t>(kWarpList));
    MapUnit* unit = PlainUnit(1);
    unit->x = 5;
    unit->y = 4;
    if (c.event) unit->state |= kUnitHidden;
    gMapScreenState.cameraX = 16;  // the tile's centre (72, 72): cell (9 - 4, 9 - 6)
    const int cell = 3 * 32 + 5;
    if (c.event) {
      StartEventUnitEffect(nullptr, unit);
    } else {
      StartWarpInEffect(nullptr, 5, 4);
    }
    const ProcCommand* script = c.event ? kEventUnitEffectScript : kWarpInEffectScript;
    std::vector<int> framesWithoutSprite;
    std::vector<int> framesWithSprite;
    int lastShown = -1;
    const int frames = RunWhile(script, [&](int) {
      const int shown = BgMapBuffer(2)[cell] - kEffectBase - 1;
      if (shown < 0 || shown == lastShown) return;
      lastShown = shown;
      (unit->mapSprite ? framesWithSprite : framesWithoutSprite).push_back(shown);
    });
    // The wait, 18 frames of 4, the call that sees the last one out, the
    // clean-up.
    EXPECT_EQ(frames, 1 + 18 * 4 + 1 + 1);
    ASSERT_EQ(framesWithoutSprite.size(), 12u);
    EXPECT_EQ(framesWithoutSprite.back(), 11);
    ASSERT_EQ(framesWithSprite.size(), 6u);
    EXPECT_EQ(framesWithSprite.front(), 12);
    EXPECT_EQ(framesWithSprite.back(), 17);
    EXPECT_EQ(unit->state & kUnitHidden, 0u);
    ExpectClean();
  }
}

// The unit warp shows ten frames and leaves the tenth on background 2; the
// wait fades it out over its frames and clears it; a parent waits for it.
TEST_F(EventMapEffectsTest, UnitWarpLeavesItsLastFrameForTheWait) {
  PutWarpFrames(rom_.Builder(), kWarpList);
  rom_.Install();
  BuildWarpFrameMaps(ConsoleAddress<const uint8_t>(kWarpList));
  MapUnit* unit = PlainUnit(1);
  unit->x = 5;
  unit->y = 4;
  const int cell = 3 * 32 + 7;
  static constexpr ProcCommand kParent[] = {ProcCmdHalt(), ProcCmdEnd()};
  Proc* parent = ProcSpawn(kParent, 3);
  StartUnitWarpEffect(parent, unit);
  EXPECT_EQ(parent->holdCount, 0) << "not a blocking child";
  EXPECT_EQ(RunWhile(kUnitWarpEffectScript), 1 + 10 * 4 + 1 + 1);
  EXPECT_EQ(BgMapBuffer(2)[cell], kEffectBase + 10);

  StartWarpEffectWait(parent, 120);
  EXPECT_EQ(parent->holdCount, 1);
  std::vector<int> weights;
  EXPECT_EQ(
      RunWhile(kWarpEffectWaitScript, [&](int) { weights.push_back(gDisplayRegisterShadow.blendAlpha[0]); }),
      120 + 1);
  ASSERT_GE(weights.size(), 60u);
  EXPECT_EQ(weights[0], 16 - 16 / 120);
  EXPECT_EQ(weights[59], 16 - 60 * 16 / 120);
  EXPECT_EQ(parent->holdCount, 0);
  ExpectClean();

  SCOPED_TRACE("ended early");
  StartUnitWarpEffect(nullptr, unit);
  Frame();
  EndUnitWarpEffect();
  EXPECT_EQ(ProcFindByScript(kUnitWarpEffectScript), nullptr);
}

// Without the found list only the first frame shows; the timing stays.
TEST_F(EventMapEffectsTest, WarpWithoutItsListKeepsItsTiming) {
  rom_.Builder().Put32(kWarpFirstFrameMap, 4u << 8 | 0x10);
  rom_.Builder().Put32(kWarpFirstFrameMap + 4, 1u << 24);
  rom_.Install();
  BuildWarpFrameMaps(nullptr);
  EXPECT_EQ(gWarpFrameMaps[0], kWarpFirstFrameMap);
  const int cell = 3 * 32 + 7;
  int shown = 0;
  StartWarpInEffect(nullptr, 5, 4);
  EXPECT_EQ(RunWhile(kWarpInEffectScript, [&](int) { shown += BgMapBuffer(2)[cell] != 0; }),
            1 + 18 * 4 + 1 + 1);
  EXPECT_EQ(shown, 4);
  ExpectClean();
}

// --- The item tile effect -------------------------------------------------------

// Twelve blocks of 8 x 9 over background 0, three frames each, with the map
// scrolled to the tile; afterwards background 0 is clear and in place again.
TEST_F(EventMapEffectsTest, ItemTileEffectPlaysItsBlocksAndCleansUp) {
  // The sheet: entry value = its index, uncompressed through LZ77 literals.
  std::vector<uint8_t> sheet;
  for (int n = 0; n < 864; ++n) {
    sheet.push_back(static_cast<uint8_t>(n & 0xFF));
    sheet.push_back(static_cast<uint8_t>(n >> 8));
  }
  rom_.Builder().PutBytes(0x087BB974, EncodeLz77(sheet));
  rom_.Install();
  for (bool b : {false, true}) {
    SCOPED_TRACE(b ? "B" : "A");
    static constexpr ProcCommand kParent[] = {ProcCmdHalt(), ProcCmdEnd()};
    Proc* parent = ProcSpawn(kParent, 3);
    gMapScreenState.cameraX = 32;
    gMapScreenState.cameraY = 16;
    (b ? StartItemTileEffectB : StartItemTileEffectA)(parent, 6, 5);
    EXPECT_EQ(parent->holdCount, 1);
    EXPECT_EQ(GetBgScrollWord(0) & 0x1FF, (32 - 96 + 24) & 0x1FF);
    EXPECT_EQ(GetBgScrollY(0) & 0x1FF, (16 - 80 + 40) & 0x1FF);
    std::vector<uint16_t> corners;
    const ProcCommand* script = b ? kItemTileEffectBScript : kItemTileEffectAScript;
    const int frames = RunWhile(script, [&](int) {
      const uint16_t corner = BgMapBuffer(0)[0];
      if (corners.empty() || corners.back() != corner) corners.push_back(corner);
    });
    // Block f shows while counter / 3 = f (block 0 for counters 1 and 2);
    // counter 36 ends the steps, the next frame cleans up.
    EXPECT_EQ(frames, 12 * 3 + 1);
    // The blocks' top-left entries: sheet index row x 32 + column, plus 0x2100.
    std::vector<uint16_t> want;
    for (const ItemTileEffectFrame& f : kItemTileEffectFrames)
      want.push_back(static_cast<uint16_t>(f.row * 32 + f.column + 0x2100));
    ASSERT_GE(corners.size(), 2u);
    EXPECT_EQ(std::vector<uint16_t>(corners.begin(), corners.end() - 1), want);
    EXPECT_TRUE(MapClear(0));
    EXPECT_EQ(GetBgScrollWord(0), 0);
    EXPECT_EQ(gDisplayRegisterShadow.blendControl & kBlendEffectBits, 0);
    EXPECT_EQ(parent->holdCount, 0);
    ProcTerminate(parent);
  }
}

// --- The shake -------------------------------------------------------------------

// Every `period` frames the camera and background 2 take the next offset of
// the mode; mode 3 triples mode 1's; off, both stay put.
TEST_F(EventMapEffectsTest, MapShakeFollowsItsModeAndPeriod) {
  struct Case {
    const char* name;
    int mode;
    int period;
    int times;
    int table;
  };
  const Case cases[] = {
      {"mode 0 period 2", 0, 2, 1, 0},
      {"mode 1 period 3", 1, 3, 1, 1},
      {"mode 2 period 4", 2, 4, 1, 2},
      {"mode 3 period 3", 3, 3, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    gMapScreenState.cameraX = 32;
    gMapScreenState.cameraY = 48;
    Proc* shake = StartMapShake(nullptr);
    Frame();
    EXPECT_EQ(gMapScreenState.cameraX, 32);
    EXPECT_EQ(GetBgScrollWord(2), 8);
    EXPECT_EQ(GetBgScrollY(2), 8);
    SetMapShake(shake, c.mode, c.period);
    for (int step = 0; step < 10; ++step) {
      SCOPED_TRACE(step);
      for (int f = 0; f < c.period; ++f) Frame();
      const int8_t* pair = kMapShakeOffsets[c.table][step % 8];
      EXPECT_EQ(gMapScreenState.cameraX, 32 + pair[0] * c.times);
      EXPECT_EQ(gMapScreenState.cameraY, 48 + pair[1] * c.times);
      EXPECT_EQ(GetBgScrollWord(2), (8 + pair[0] * c.times) & 0x1FF);
      EXPECT_EQ(GetBgScrollY(2), (8 + pair[1] * c.times) & 0x1FF);
    }
    StopMapShake(shake);
    Frame();
    EXPECT_EQ(gMapScreenState.cameraX, 32);
    EXPECT_EQ(gMapScreenState.cameraY, 48);
    ProcTerminate(shake);
  }
}

// --- The event sequences -------------------------------------------------------

constexpr uint32_t kKnownPalette = 0x08300000;
// Colour 0 grey 5, colour 1 grey 10, colour 2 grey 29, colour 3 grey 2, the
// rest grey 31.
const int kKnownLevels[16] = {5, 10, 29, 2, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31};

uint16_t GreyOf(int level) { return static_cast<uint16_t>(level | level << 5 | level << 10); }
int RedOf(uint16_t color) { return color & 31; }

// Every frame of the sequences takes the known palette (no tiles or maps).
void UseKnownPalette(RomBuilder& rom) {
  for (int n = 0; n < 16; ++n)
    rom.Put16(kKnownPalette + 2 * static_cast<uint32_t>(n), GreyOf(kKnownLevels[n]));
}

void PointFramesAtKnownPalette() {
  for (EventEfxFrame& frame : gEventEfxFrames) frame = {0, kKnownPalette, 0};
}

// Colour `color`'s red level in palettes 4 and 5 each frame, as long as the
// sequence runs.
struct PaletteTrace {
  std::vector<int> levels[2];
  std::vector<int> stretch;
};

PaletteTrace RunSequence(void (*start)(Proc*), const ProcCommand* script, int color, int* frames) {
  PaletteTrace trace;
  start(nullptr);
  *frames = 0;
  for (int frame = 1; frame <= 2000; ++frame) {
    ResetSpriteLists();
    ProcRunTree(gProcTreeRoots[3]);
    ProcRunTree(gProcTreeRoots[0]);
    for (int bank = 0; bank < 2; ++bank)
      trace.levels[bank].push_back(RedOf(gPaletteBuffer[(4 + bank) * 16 + color]));
    trace.stretch.push_back(EventEfxStretchFlag());
    if (!ProcFindByScript(script)) {
      *frames = frame;
      break;
    }
  }
  return trace;
}

std::vector<int> Distinct(const std::vector<int>& values) {
  std::vector<int> out;
  for (int v : values)
    if (out.empty() || out.back() != v) out.push_back(v);
  return out;
}

// Sequence B brightens each newly shown frame's colours 1..15 by b x 2 / 15
// (b from 30 down), capped at 31, and leaves colour 0 alone.
TEST_F(EventMapEffectsTest, SequenceBBrightensItsFramesUpTo31) {
  UseKnownPalette(rom_.Builder());
  rom_.Install();
  PointFramesAtKnownPalette();
  struct Case {
    const char* name;
    int color;
    std::vector<int> levels;
  };
  const Case cases[] = {
      {"colour 1 (10)", 1, {0, 14, 13, 12, 11, 10}},
      {"colour 2 (29): capped", 2, {0, 31, 30, 29}},
      {"colour 0 unchanged", 0, {0, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    PointFramesAtKnownPalette();
    std::memset(gPaletteBuffer + 4 * 16, 0, 64);
    int frames = 0;
    const PaletteTrace trace = RunSequence(EventEfxSequenceB, kEventEfxSequenceBScript, c.color, &frames);
    // The wait, 89 dimming frames, 12 frames of 4 and the call that sees the
    // last out, the clear with its 60, the end.
    EXPECT_EQ(frames, 1 + 89 + 48 + 1 + 60 + 1);
    EXPECT_EQ(Distinct(trace.levels[0]), c.levels);
    EXPECT_EQ(RedOf(gPaletteBuffer[3 * 16 + 15]), 8) << "colour 15 of palette 3 dimmed to (31 x 4) / 15";
    ExpectClean();
  }
}

// Sequence C stretches background 2 at its sixth and seventh steps, then
// brightens the shown frame by 4k up to 31 and fades in from white; the line
// hook and the controller are gone at the end.
TEST_F(EventMapEffectsTest, SequenceCStretchesAndBrightens) {
  UseKnownPalette(rom_.Builder());
  rom_.Install();
  PointFramesAtKnownPalette();
  int frames = 0;
  std::vector<int> brightness;
  const PaletteTrace trace = RunSequence(EventEfxSequenceC, kEventEfxSequenceCScript, 3, &frames);
  // The wait; the steps, the brightening and the fade each with the call
  // that stops them; 30 and 60 of waiting; the end.
  EXPECT_EQ(frames, 1 + 24 + 1 + 8 + 1 + 30 + 130 + 1 + 60 + 1);
  EXPECT_EQ(std::count(trace.stretch.begin(), trace.stretch.end(), 1), 4) << "steps 6 and 7, two frames each";
  EXPECT_EQ(trace.stretch.back(), 0);
  // The last step shows bank 1 (palette 5): colour 3 (grey 2) rises by 4k.
  EXPECT_EQ(Distinct(trace.levels[1]), (std::vector<int>{0, 2, 6, 10, 14, 18, 22, 26, 30}));
  EXPECT_EQ(kHBlankHookB.Get(), nullptr);
  EXPECT_EQ(ProcFindByScript(kEventEfxStretchCtlScript), nullptr);
  ExpectClean();
}

// The stretch hook: line L shows line L / 2 of background 2.
TEST_F(EventMapEffectsTest, StretchHookHalvesTheLines) {
  struct Case {
    int counter;
    int flag;
    int offset;
  };
  const Case cases[] = {
      {9, 1, (5 - 10) & 0x1FF}, {10, 1, (5 - 11) & 0x1FF}, {159, 1, 0}, {227, 1, 0}, {9, 0, 0x123}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.counter << " flag " << c.flag);
    EventEfxStretchFlag() = static_cast<uint8_t>(c.flag);
    Reg16(kRegLineCounter) = static_cast<uint16_t>(c.counter);
    Reg16(kRegBgOffset + 4 * 2 + 2) = 0x123;
    EventEfxStretchHBlankHook();
    EXPECT_EQ(Reg16(kRegBgOffset + 4 * 2 + 2), c.offset);
  }
  EventEfxStretchFlag() = 0;
}

// Sequence D fades its frames in from white: every colour, colour 0 too,
// starts at 31 and falls to its own level, never rising on the way.
TEST_F(EventMapEffectsTest, SequenceDFadesFromWhite) {
  UseKnownPalette(rom_.Builder());
  rom_.Install();
  struct Case {
    const char* name;
    int color;
    int level;
  };
  const Case cases[] = {{"colour 0 (5)", 0, 5}, {"colour 1 (10)", 1, 10}, {"colour 3 (2)", 3, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    PointFramesAtKnownPalette();
    std::memset(gPaletteBuffer + 4 * 16, 0, 64);
    gMapScreenState.cameraX = 16;
    gMapScreenState.cameraY = 32;
    int frames = 0;
    const PaletteTrace trace = RunSequence(EventEfxSequenceD, kEventEfxSequenceDScript, c.color, &frames);
    // The wait; D0, the pairs, D2, the brightening, the twelve groups and D4,
    // each with the call that stops it; 60 of waiting; the end.
    EXPECT_EQ(frames, 1 + (20 + 1) + (23 * 8 + 1) + (36 + 1) + (8 + 1) + (192 + 1) + (20 + 1) + 60 + 1);
    for (int bank = 0; bank < 2; ++bank) {
      SCOPED_TRACE(bank);
      const std::vector<int>& levels = trace.levels[bank];
      // The fade's values: c + w x (31 - c) / 32, w = 32 - e x 32 / 150.
      std::vector<int> fade;
      for (int e = 0; e <= 150; ++e) {
        const int w = 32 - e * 32 / 150;
        const int v = c.level + w * (31 - c.level) / 32;
        if (fade.empty() || fade.back() != v) fade.push_back(v);
      }
      const auto white = std::find(levels.begin(), levels.end(), 31);
      ASSERT_NE(white, levels.end());
      // From the first white on, only the fade's values, falling.
      std::vector<int> after = Distinct(std::vector<int>(white, levels.end()));
      EXPECT_TRUE(std::is_sorted(after.rbegin(), after.rend()));
      for (int v : after) EXPECT_NE(std::find(fade.begin(), fade.end(), v), fade.end()) << v;
      EXPECT_EQ(levels.back(), c.level);
    }
    EXPECT_EQ(gMapScreenState.cameraX, 16) << "the shake puts the camera back";
    EXPECT_EQ(gMapScreenState.cameraY, 32);
    EXPECT_EQ(GetBgScrollWord(2), 0);
    EXPECT_EQ(ProcFindByScript(kMapShakeScript), nullptr);
    ExpectClean();
  }
}

// Without frames sequence A keeps its timing and ends on white.
TEST_F(EventMapEffectsTest, SequenceAEndsOnWhite) {
  int frames = 0;
  RunSequence(EventEfxSequenceA, kEventEfxSequenceAScript, 0, &frames);
  int second = 0;
  for (uint8_t d : kEventEfxADurations) second += d;
  EXPECT_EQ(second, 107);
  // The wait, 20 frames of 3, 30 with nothing shown, the second part, eight
  // grey steps and white, each part with the call that stops it; the end.
  EXPECT_EQ(frames, 1 + (60 + 1) + 30 + (second + 1) + (8 + 1) + 1);
  EXPECT_EQ(gPaletteBuffer[3 * 16 + 15], 0x7FFF);
  EXPECT_EQ(BgMapBuffer(0)[20 * 32 + 30], 0x32FF);
  EXPECT_EQ(BgMapBuffer(0)[21 * 32 + 30], 0);
  EXPECT_TRUE(MapClear(2));
}

// --- The frame tables in the ROM ------------------------------------------------

const RomTableRow& RowNamed(const char* name) {
  for (int n = 0; n < kRomTableRowCount; ++n) {
    if (std::strcmp(kRomTableRows[n].name, name) == 0) return kRomTableRows[n];
  }
  ADD_FAILURE() << "no row " << name;
  return kRomTableRows[0];
}

TEST_F(EventMapEffectsTest, WarpFramesAreFoundOnlyWhenSingle) {
  struct Case {
    const char* name;
    std::function<void(RomBuilder&, const std::vector<uint32_t>&)> change;
    int matches;
  };
  const Case cases[] = {
      {"placed", [](RomBuilder&, const std::vector<uint32_t>&) {}, 1},
      {"a second copy",
       [](RomBuilder& rom, const std::vector<uint32_t>& frames) {
         for (int n = 0; n < kWarpFrameMapCount; ++n)
           rom.Put32(kWarpList + 0x800 + 4 * static_cast<uint32_t>(n), frames[static_cast<size_t>(n)]);
       },
       2},
      {"another first frame",
       [](RomBuilder& rom, const std::vector<uint32_t>& frames) { rom.Put32(kWarpList, frames[1]); }, 0},
      {"a frame outside the ROM",
       [](RomBuilder& rom, const std::vector<uint32_t>&) { rom.Put32(kWarpList + 8, 0x02000000); }, 0},
      {"the last frame not a tile map",
       [](RomBuilder& rom, const std::vector<uint32_t>& frames) { rom.Put32(frames[17], 14u << 8 | 0x28); },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RomBuilder rom;
    const std::vector<uint32_t> frames = PutWarpFrames(rom, kWarpList);
    c.change(rom, frames);
    rom.Install();
    const RomTableRow& row = RowNamed("warp frames");
    const RomTableResult result = FindRomTable(row);
    EXPECT_EQ(result.matches, c.matches);
    if (c.matches == 1) {
      EXPECT_EQ(result.address, kWarpList);
    }
    row.build(c.matches == 1 ? ConsoleAddress<const uint8_t>(result.address) : nullptr);
    EXPECT_EQ(gWarpFrameMaps[0], kWarpFirstFrameMap) << "known without the list";
    for (int n = 1; n < kWarpFrameMapCount; ++n)
      EXPECT_EQ(gWarpFrameMaps[n], c.matches == 1 ? frames[static_cast<size_t>(n)] : 0u) << "frame " << n;
  }
}

constexpr uint32_t kTripleList = 0x08100000;
constexpr uint32_t kTripleData = 0x08110000;

// 90 triples of (tiles, palette, map), each its own data.
std::vector<EventEfxFrame> PutTriples(RomBuilder& rom, uint32_t list) {
  std::vector<EventEfxFrame> frames;
  for (int n = 0; n < kEventEfxFrameCount; ++n) {
    const uint32_t at = kTripleData + 0x80 * static_cast<uint32_t>(n);
    rom.Put32(at, 32u << 8 | 0x10);  // one tile
    for (uint32_t b = 4; b < 0x40; b += 4) rom.Put32(at + b, 0);
    rom.Put32(at + 0x40, 4u << 8 | 0x10);  // a 1 x 1 map
    rom.Put32(at + 0x44, 0);
    rom.Put32(at + 0x48, 0);
    const EventEfxFrame frame{at, at + 0x50, at + 0x40};
    for (uint32_t b = 0; b < 32; b += 4) rom.Put32(frame.palette + b, 0);
    rom.Put32(list + 12 * static_cast<uint32_t>(n), frame.tiles);
    rom.Put32(list + 12 * static_cast<uint32_t>(n) + 4, frame.palette);
    rom.Put32(list + 12 * static_cast<uint32_t>(n) + 8, frame.map);
    frames.push_back(frame);
  }
  return frames;
}

TEST_F(EventMapEffectsTest, EventEfxFramesAreFoundOnlyWhenSingle) {
  using Frames = std::vector<EventEfxFrame>;
  struct Case {
    const char* name;
    std::function<void(RomBuilder&, const Frames&)> change;
    int matches;
  };
  const auto putTriple = [](RomBuilder& rom, uint32_t at, const EventEfxFrame& f) {
    rom.Put32(at, f.tiles);
    rom.Put32(at + 4, f.palette);
    rom.Put32(at + 8, f.map);
  };
  const Case cases[] = {
      {"placed", [](RomBuilder&, const Frames&) {}, 1},
      {"a second copy",
       [&](RomBuilder& rom, const Frames& frames) {
         for (int n = 0; n < kEventEfxFrameCount; ++n)
           putTriple(rom, kTripleList + 0x1000 + 12 * static_cast<uint32_t>(n),
                     frames[static_cast<size_t>(n)]);
       },
       2},
      {"one more triple after the list",
       [&](RomBuilder& rom, const Frames& frames) { putTriple(rom, kTripleList + 12 * 90, frames[0]); }, 0},
      {"a palette outside the ROM",
       [](RomBuilder& rom, const Frames&) { rom.Put32(kTripleList + 12 * 7 + 4, 0x02000000); }, 0},
      {"tiles of a size no tile has",
       [](RomBuilder& rom, const Frames& frames) { rom.Put32(frames[40].tiles, 33u << 8 | 0x10); }, 0},
      {"a map where the tiles go",
       [](RomBuilder& rom, const Frames& frames) { rom.Put32(kTripleList + 12 * 3, frames[3].map); }, 0},
      {"tiles where the map goes",
       [](RomBuilder& rom, const Frames& frames) { rom.Put32(kTripleList + 12 * 89 + 8, frames[89].tiles); },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RomBuilder rom;
    const Frames frames = PutTriples(rom, kTripleList);
    c.change(rom, frames);
    rom.Install();
    const RomTableRow& row = RowNamed("event effect frames");
    const RomTableResult result = FindRomTable(row);
    EXPECT_EQ(result.matches, c.matches);
    if (c.matches == 1) {
      EXPECT_EQ(result.address, kTripleList);
    }
    row.build(c.matches == 1 ? ConsoleAddress<const uint8_t>(result.address) : nullptr);
    for (int n = 0; n < kEventEfxFrameCount; ++n) {
      const EventEfxFrame want = c.matches == 1 ? frames[static_cast<size_t>(n)] : EventEfxFrame{0, 0, 0};
      EXPECT_EQ(gEventEfxFrames[n].tiles, want.tiles) << n;
      EXPECT_EQ(gEventEfxFrames[n].palette, want.palette) << n;
      EXPECT_EQ(gEventEfxFrames[n].map, want.map) << n;
    }
  }
}

}  // namespace
