// The world map's entry effects: the node entry with its sparkle and sound,
// the light beam's per-line tables and plays, and the sparkle with its
// palette cycle, on the world map and under the region map.
#include "flow/world_map_entry_effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "flow/world_map.h"
#include "flow/world_map_screen.h"
#include "flow/world_map_units.h"
#include "port/core/memory_map.h"
#include "tests/harness/ui/interface_test_support.h"
#include "tests/harness/world_map_effects_rom.h"

namespace {

namespace fx = world_map_effects_rom;

constexpr int kEntryNode = 20;  // a 32 by 32 icon anchored at (16, 24), at (216, 152)
// A sparkle's quarters are queued in this layer on the world map and in the next one while
// kWorldMapRegionMapShown is set. The tests recognise a drawn sparkle by four entries in its
// layer.
constexpr int kEntryLayer = 13;
constexpr int kEntryRegionLayer = 12;

// Points into the live palette buffer, counting banks from the first sprite palette, so a test
// reads the colours the palette cycler wrote last.
uint16_t* EntrySpriteBank(int bank) {
  return &gPaletteBuffer[(kFirstSpritePalette + bank) * kColorsPerPalette];
}

// SetUp only builds the ROM; a test that starts an effect calls Install first. The helpers look
// their process up again on each call, because the effect may have ended in the frame just run.
class WorldMapEntryEffectsTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    // Zeroing, unlike a reset to a new game, leaves every node hidden and unmarked and the camera
    // at (0, 0), so node states hold just what the test and the effect wrote.
    std::memset(&GetWorldMapState(), 0, sizeof(WorldMapState));
    gPlayState.gameOptions = 0;
    fx::PutSparkleGraphics(rom_);
    fx::PutBeamGraphics(rom_);
    ExtendRomPastTables(rom_);
  }
  // Must run before the first Start call: the effects take their graphics from the installed ROM,
  // and the beam writes the line tables initialised last.
  void Install() {
    rom_.Install();
    sounds_.Boot();
    InitGmapLineTables();
  }
  static WorldMapState& State() { return GetWorldMapState(); }
  static size_t Drawn(int layer) { return QueuedInLayer(layer).size(); }
  static bool SparkleRuns() { return ProcFindByScript(kGmapEffectScript) != nullptr; }
  // Null when no beam runs. The pointer leads into the process's own user area, so it must not be
  // kept past EndGmapMuEntry, and a state to compare with later has to be copied out.
  static const GmapBeam* Beam() {
    Proc* proc = ProcFindByScript(kGmapMuEntryScript);
    return proc ? ProcUserArea<GmapBeam>(proc) : nullptr;
  }

  // Has to stay declared before sounds_: members are built in declaration order, and sounds_ is
  // initialised with rom_.
  RomBuilder rom_;
  fx::SoundProbe sounds_{rom_};
};

// --- Node entry ---------------------------------------------------------------

TEST_F(WorldMapEntryEffectsTest, ANodeEntrySparklesThenFadesItsMarkerIn) {
  struct Case {
    const char* name;
    int mode;
    bool regionMap;
    bool soundOff;
    int fadeFrames;
    // The levels fit 16 * k / fadeFrames, rounded down, in frame k of the fade counted from 1.
    // Slow: k = 1 gives 16 / 32 = 0, and half-way k = 17 gives 8. Fast: k = 1 gives 2 and k = 5
    // gives 10.
    int firstLevel;  // in the fade's first frame
    int midLevel;    // half-way
  };
  const Case cases[] = {
      {"slow", kGmapBaseEntrySlow, false, false, 32, 0, 8},
      {"fast", kGmapBaseEntryFast, false, false, 8, 2, 10},
      {"under the region map the sparkle is ended after one cycle", kGmapBaseEntrySlow, true, false, 32, 0,
       8},
      {"sound effects off", kGmapBaseEntryFast, false, true, 8, 2, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one test body, so each one clears the state and builds the ROM again;
    // otherwise the node shown by the case before would count as shown in frame 1.
    SetUp();
    Install();
    Proc* icons = StartWorldMapNodeIcons(5, 0, 3, 10, nullptr);
    const WorldMapNodeIcons* marker = ProcUserArea<WorldMapNodeIcons>(icons);
    // Marked but not yet shown. The entry has to add the shown bit and keep the mark, which the
    // state check after the loop confirms.
    State().nodeStates[kEntryNode] = kWorldMapNodeMarked;
    if (c.regionMap) State().flags |= kWorldMapRegionMapShown;
    if (c.soundOff) gPlayState.gameOptions |= kOptionSoundEffectsOff;
    // Recognisable values for the entry to put back. Its own control value is in place as soon as
    // StartGmapBaseEntry returns, before a frame has run, so the checks after the loop can tell a
    // restore from a leftover.
    gDisplayRegisterShadow.blendControl = 0x3F41;
    gDisplayRegisterShadow.blendAlpha[0] = 7;
    gDisplayRegisterShadow.blendAlpha[1] = 9;
    gDisplayRegisterShadow.blendBrightness = 3;
    ASSERT_NE(StartGmapBaseEntry(kEntryNode, c.mode, nullptr), nullptr);
    EXPECT_TRUE(IsGmapBaseEntryActive());
    EXPECT_EQ(gDisplayRegisterShadow.blendControl, 0x0F40) << "sprites blend over the four backgrounds";

    int sparkleFrames = 0;
    int shownAt = 0;
    int endedAt = 0;
    std::vector<int> soundFrames;
    // Frames count from 1. A slow entry ends in frame 66 + 32 - 1 = 97 and a fast one in 73, so
    // the limit of 200 is reached only by an entry that never ends.
    for (int frame = 1; frame <= 200 && !endedAt; ++frame) {
      RunFrame();
      // Take must hand over each sound once. If it kept them, the single sound of frame 1 would be
      // counted again in the frames after it.
      if (!sounds_.Take().empty()) soundFrames.push_back(frame);
      const int layer = c.regionMap ? kEntryRegionLayer : kEntryLayer;
      if (Drawn(layer) != 0) {
        ++sparkleFrames;
        EXPECT_EQ(Drawn(layer), 4u);
        // The word holds the palette, 6, in its top four bits, the priority in bits 10 and 11 and
        // tile 0x180 below. The two values differ by 0x400, one priority step: 2 on the world map,
        // 3 under the region map.
        EXPECT_EQ(QueuedInLayer(layer)[0].tileBase, c.regionMap ? 0x6D80 : 0x6980) << "the large quarter";
      }
      // shownAt latches, so this block runs once, in the fade's first frame. The shown bit is set
      // when the fade starts, not when it is done.
      if (!shownAt && (State().nodeStates[kEntryNode] & kWorldMapNodeShown)) {
        shownAt = frame;
        EXPECT_FALSE(SparkleRuns());
        EXPECT_EQ(marker->translucentNodes, 1u << kEntryNode) << "the marker fades in";
        EXPECT_EQ(marker->markedNode, kEntryNode);
        EXPECT_TRUE(marker->flags & kNodeIconsDrawMarker) << "the destination takes the marker";
        EXPECT_EQ(gDisplayRegisterShadow.blendAlpha[0], c.firstLevel);
        EXPECT_EQ(gDisplayRegisterShadow.blendAlpha[1], 16 - c.firstLevel);
      }
      if (shownAt && frame == shownAt + c.fadeFrames / 2) {
        EXPECT_EQ(gDisplayRegisterShadow.blendAlpha[0], c.midLevel);
        EXPECT_EQ(gDisplayRegisterShadow.blendAlpha[1], 16 - c.midLevel);
      }
      if (!IsGmapBaseEntryActive()) endedAt = frame;
    }
    EXPECT_EQ(sparkleFrames, kGmapEffectCycleFrames);
    EXPECT_EQ(shownAt, kGmapEffectCycleFrames + 2) << "the sparkle ends in frame 65, the fade starts in 66";
    // Both ends count: a slow fade covers frames 66 to 97, which is 32.
    EXPECT_EQ(endedAt - shownAt + 1, c.fadeFrames);
    EXPECT_EQ(soundFrames, c.soundOff ? std::vector<int>{} : std::vector<int>{1});
    EXPECT_EQ(marker->translucentNodes, 0u);
    EXPECT_EQ(State().nodeStates[kEntryNode], kWorldMapNodeShown | kWorldMapNodeMarked);
    EXPECT_EQ(gDisplayRegisterShadow.blendControl, 0x3F41) << "the blend registers given back";
    EXPECT_EQ(gDisplayRegisterShadow.blendAlpha[0], 7);
    EXPECT_EQ(gDisplayRegisterShadow.blendAlpha[1], 9);
    EXPECT_EQ(gDisplayRegisterShadow.blendBrightness, 3);
    EXPECT_FALSE(SparkleRuns());
    EXPECT_EQ(ProcFindByScript(kGmapEffectPaScript), nullptr);
  }
}

TEST_F(WorldMapEntryEffectsTest, EndingAnEntryShowsItsNodeAtOnceAndEndsEverySparkle) {
  Install();
  // This sparkle does not belong to the entry. Ten frames later both are still inside their
  // 64-frame cycle, hence the count of two, and ending the entry takes this one down as well.
  Proc* other = StartGmapEffect(nullptr, kGmapEffectSmall);
  StartGmapBaseEntry(4, kGmapBaseEntrySlow, nullptr);
  for (int frame = 0; frame < 10; ++frame) RunFrame();
  EXPECT_EQ(ProcCountByScript(kGmapEffectScript), 2);
  EndGmapBaseEntry();
  EXPECT_FALSE(IsGmapBaseEntryActive());
  EXPECT_EQ(State().nodeStates[4], kWorldMapNodeShown);
  EXPECT_FALSE(ProcIsLive(other));
  EXPECT_FALSE(SparkleRuns());
  EXPECT_EQ(StartGmapBaseEntry(kWorldMapNodeCount, 0, nullptr), nullptr) << "a node outside the table";
}

TEST_F(WorldMapEntryEffectsTest, WithNoProcessFreeTheNodeShowsWithoutItsSparkle) {
  // The script halts for good, so each filler keeps its process and the pool stays used up for the
  // whole test.
  static constexpr ProcCommand kFiller[] = {ProcCmdName("filler"), ProcCmdHalt(), ProcCmdEnd()};
  Install();
  while (ProcFreeCount() > 1) ProcSpawn(kFiller, 3);
  // The single free process goes to the entry itself, which leaves none for its sparkle.
  ASSERT_NE(StartGmapBaseEntry(kEntryNode, kGmapBaseEntryFast, nullptr), nullptr);
  // Forty frames are plenty for the 8-frame fade but fewer than the 64 of a sparkle cycle, so an
  // entry that waited out a cycle here would fail.
  for (int frame = 0; frame < 40 && IsGmapBaseEntryActive(); ++frame) RunFrame();
  EXPECT_FALSE(IsGmapBaseEntryActive());
  EXPECT_EQ(ProcCountByScript(kGmapEffectScript), 0);
  EXPECT_TRUE(State().nodeStates[kEntryNode] & kWorldMapNodeShown);
}

// --- Light beam ----------------------------------------------------------------

TEST_F(WorldMapEntryEffectsTest, BeamTablesShowTheShaftAndTheDarkeningCaps) {
  struct Case {
    int top;
    int bottom;
    int line;
    int scroll;
    int color;
  };
  const Case cases[] = {
      // Closed: every line shows picture row 64, colour 10 black.
      {0, 0, 0, 64, 0},
      {0, 0, 100, (64 - 100) & 0x1FF, 0},
      {0, 0, 159, (64 - 159) & 0x1FF, 0},
      // Open: the top cap shows rows 0..15 darkening upwards, the bottom
      // cap rows 360 + j darkening downwards.
      {16, 56, 0, 0, 0x40E7},
      {16, 56, 15, 0, 0x5E2D},
      {16, 56, 16, 48, 0},
      {16, 56, 103, (64 - 103) & 0x1FF, 0},
      {16, 56, 104, 256, 0x5E2D},
      {16, 56, 159, 256, 0x4508},
      // Half open.
      {8, 28, 0, 8, 0x40E7},
      {8, 28, 4, 8, 0x518A},
      {8, 28, 8, 56, 0},
      {8, 28, 131, (64 - 131) & 0x1FF, 0},
      {8, 28, 132, 228, 0x5E2D},
      {8, 28, 146, 228, 0x518A},
  };
  uint16_t scroll[kGmapLineVisibleLines];
  uint16_t color[kGmapLineVisibleLines];
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "top " << c.top << ", bottom " << c.bottom << ", line " << c.line);
    BuildGmapBeamTables(scroll, color, c.top, c.bottom);
    EXPECT_EQ(scroll[c.line], c.scroll);
    EXPECT_EQ(color[c.line], c.color);
  }
}

TEST_F(WorldMapEntryEffectsTest, TheBeamOpensOverItsFramesAndABusyBeamRefuses) {
  Install();
  // True means refused, for Appear and Vanish alike, both when there is no beam process and when a
  // play is still running.
  EXPECT_TRUE(PlayGmapMuEntryAppear(20, 1)) << "no beam runs";
  EXPECT_FALSE(IsGmapMuEntryBusy());
  StartGmapMuEntry(nullptr);
  RunFrame();
  ASSERT_NE(Beam(), nullptr);
  EXPECT_FALSE(IsGmapMuEntryBusy());

  EXPECT_FALSE(PlayGmapMuEntryAppear(20, 1));
  EXPECT_TRUE(IsGmapMuEntryBusy());
  const GmapBeam first = *Beam();
  EXPECT_TRUE(PlayGmapMuEntryAppear(5, 2)) << "refused while busy";
  EXPECT_TRUE(PlayGmapMuEntryVanish(5, 2));
  EXPECT_EQ(std::memcmp(Beam(), &first, sizeof first), 0) << "the first play untouched";

  for (int frame = 1; frame <= 20; ++frame) {
    SCOPED_TRACE(frame);
    RunFrame();
    if (frame == 1) {
      EXPECT_EQ(gDisplayRegisterShadow.blendControl & 0x3FFF, 0x1E41) << "BG0 over BG1-BG3 and the sprites";
      EXPECT_EQ(gPaletteBuffer[2 * kColorsPerPalette + 3], 0x203)
          << "the beam's colours in background palette 2";
      EXPECT_EQ(GmapLineTablesArea().targets[0], kGmapBeamScrollRegister);
      EXPECT_EQ(GmapLineTablesArea().targets[1], kGmapBeamColorAddress);
      EXPECT_TRUE(GmapLineTablesArea().enable & kGmapLineTablesEnabled);
      uint16_t* map = BgMapBuffer(0);
      // The picture's first cells, two wide and three high in a map 32 cells wide. Each holds
      // palette 2 in its top four bits and one of the tiles 0x261 to 0x266; sorting leaves their
      // arrangement out of the check.
      std::vector<uint16_t> block = {map[0], map[1], map[32], map[33], map[64], map[65]};
      std::sort(block.begin(), block.end());
      EXPECT_EQ(block, (std::vector<uint16_t>{0x2261, 0x2262, 0x2263, 0x2264, 0x2265, 0x2266}));
    }
    // Frame 20 is left out because the play finishes in it: the beam is no longer busy and
    // blending is off, as checked after the loop.
    if (frame < 20) {
      // A quadratic ease-out in 1/4096 units. In frame 10, e is 4096 - 100 * 4096 / 400 = 3072, so
      // top is 12 and bottom 42. The tolerance of 1 allows for rounding.
      const int e = 4096 - (20 - frame) * (20 - frame) * 4096 / 400;
      EXPECT_NEAR(Beam()->top, 16 * e / 4096, 1);
      EXPECT_NEAR(Beam()->bottom, 56 * e / 4096, 1);
      EXPECT_TRUE(IsGmapMuEntryBusy());
      EXPECT_EQ(gDisplayRegisterShadow.blendAlpha[0] + gDisplayRegisterShadow.blendAlpha[1], 16);
    }
  }
  EXPECT_EQ(Beam()->top, kGmapBeamTop);
  EXPECT_EQ(Beam()->bottom, kGmapBeamBottom);
  EXPECT_FALSE(IsGmapMuEntryBusy());
  EXPECT_EQ(gDisplayRegisterShadow.blendControl & 0xC0, 0) << "BG0 drawn without blending";
  EXPECT_EQ(gDisplayRegisterShadow.blendAlpha[0], 0);
  EXPECT_EQ(gDisplayRegisterShadow.blendAlpha[1], 16);
  EXPECT_EQ(GmapLineTablesArea().targets[0], 0u) << "no more per-line scroll";
  const uint16_t* front = GmapLineTableBuffer(1, false);
  EXPECT_EQ(front[0], 0x40E7) << "the open tables flipped to the front";
  EXPECT_EQ(front[159], 0x4508);

  // A vanish closes the beam but does not end its process: top and bottom can still be read as 0
  // until EndGmapMuEntry removes it.
  EXPECT_FALSE(PlayGmapMuEntryVanish(10, 1));
  for (int frame = 0; frame < 10; ++frame) RunFrame();
  EXPECT_EQ(Beam()->top, 0);
  EXPECT_EQ(Beam()->bottom, 0);
  EXPECT_FALSE(IsGmapMuEntryBusy());
  EndGmapMuEntry();
  EXPECT_EQ(Beam(), nullptr);
}

// Eased in 1/4096 frames, a beam of 128 frames or more would overflow the
// curve's 12-bit product half-way.
TEST_F(WorldMapEntryEffectsTest, ALongBeamOpensSteadily) {
  Install();
  StartGmapMuEntry(nullptr);
  RunFrame();
  ASSERT_FALSE(PlayGmapMuEntryAppear(300, 1));
  int top = 0;
  int bottom = 0;
  for (int frame = 1; frame <= 300; ++frame) {
    RunFrame();
    // Equal values are allowed, since 300 frames share only 16 steps of top and 56 of bottom. An
    // overflow in the curve would show as a step back or as a bottom past its limit.
    ASSERT_GE(Beam()->top, top) << frame;
    ASSERT_GE(Beam()->bottom, bottom) << frame;
    ASSERT_LE(Beam()->bottom, kGmapBeamBottom) << frame;
    top = Beam()->top;
    bottom = Beam()->bottom;
  }
  EXPECT_EQ(top, kGmapBeamTop);
  EXPECT_EQ(bottom, kGmapBeamBottom);
}

// --- Sparkle ----------------------------------------------------------------------

TEST_F(WorldMapEntryEffectsTest, ASparkleCyclesItsColoursForSixtyFourFramesAndEnds) {
  Install();
  Proc* sparkle = StartGmapEffect(nullptr, kGmapEffectMedium);
  GmapEffect* effect = GmapEffectOf(sparkle);
  EXPECT_EQ(effect->size, kGmapEffectMedium);
  effect->x = 100;
  effect->y = 80;
  effect->flags |= kGmapEffectVisible;
  // Its graphics: palette 6 and 6 by 4 tiles from tile 0x180.
  EXPECT_EQ(EntrySpriteBank(6)[5], 0x105);
  // Sprite tiles start at 0x06010000 with 32 bytes each, so tile 0x180 lies at 0x06013000, and a
  // row of 32 tiles takes 0x400 bytes. The first bytes run from 1 to 24, so a misplaced tile
  // shows.
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 6; ++column) {
      EXPECT_EQ(*ConsoleAddress<uint8_t>(0x06013000 + row * 0x400 + column * 32), row * 6 + column + 1);
    }
  }
  int frames = 0;
  for (int frame = 1; frame <= 100 && ProcIsLive(sparkle); ++frame) {
    RunFrame();
    if (Drawn(kEntryLayer) == 4) ++frames;
    if (frame == 4) {
      EXPECT_EQ(EntrySpriteBank(6)[0], fx::RingColor(0));
      EXPECT_EQ(gDisplayRegisterShadow.blendAlpha[0], 15);
    }
    // One step later each entry shows the ring colour before its own: entry 0 wraps to 31 and
    // entry 5 takes 4. The sparkle's weight drops from 15 to 14 while the background's is 16, so
    // the two do not add up to 16 as in the marker's fade.
    if (frame == 8) {
      EXPECT_EQ(EntrySpriteBank(6)[0], fx::RingColor(31)) << "the ring turned by one";
      EXPECT_EQ(EntrySpriteBank(6)[5], fx::RingColor(4));
      EXPECT_EQ(gDisplayRegisterShadow.blendAlpha[0], 14);
      EXPECT_EQ(gDisplayRegisterShadow.blendAlpha[1], 16);
    }
  }
  EXPECT_EQ(frames, kGmapEffectCycleFrames);
  EXPECT_FALSE(ProcIsLive(sparkle));
  EXPECT_EQ(ProcFindByScript(kGmapEffectPaScript), nullptr);
}

TEST_F(WorldMapEntryEffectsTest, UnderTheRegionMapASparkleRepeatsUntilItIsEnded) {
  Install();
  State().flags |= kWorldMapRegionMapShown;
  gDisplayRegisterShadow.blendControl = 0x0201;
  Proc* sparkle = StartGmapEffect(nullptr, kGmapEffectSmall);
  GmapEffect* effect = GmapEffectOf(sparkle);
  effect->x = 50;
  effect->y = 60;
  effect->flags |= kGmapEffectVisible;
  // Placed against the region map's camera.
  StartGmapRm(0, 0, 0, nullptr);
  SetGmapRmCamera(30, 20);
  // More than four cycles of 64 frames, so a sparkle that ended after its first would be long
  // gone.
  for (int frame = 1; frame <= 300; ++frame) RunFrame();
  ASSERT_TRUE(ProcIsLive(sparkle));
  ASSERT_EQ(Drawn(kEntryRegionLayer), 4u) << "drawn below the region map's own sprites";
  // Offset 68 is two rows of 32 tiles plus four, so the small quarter starts at row 2, column 4 of
  // the sparkle's tile block.
  EXPECT_EQ(QueuedInLayer(kEntryRegionLayer)[0].tileBase, 0x6980 + 0x400 + 68)
      << "priority 3, the small quarter";
  // The quarter is 8 pixels wide and ends at the centre: 50 - 8 - 30 = 12 across and 60 - 8 - 20 =
  // 32 down.
  EXPECT_EQ(QueuedInLayer(kEntryRegionLayer)[0].x, 50 - 8 - 30);
  EXPECT_EQ(QueuedInLayer(kEntryRegionLayer)[0].y, 60 - 8 - 20);
  EXPECT_EQ(Drawn(kEntryLayer), 0u);
  EndGmapEffect(sparkle);
  EXPECT_FALSE(ProcIsLive(sparkle));
  EXPECT_EQ(ProcFindByScript(kGmapEffectPaScript), nullptr) << "the last sparkle takes the cycler along";
  EXPECT_EQ(gDisplayRegisterShadow.blendControl, 0x0201) << "the cycler gave the blend back";
}

// The palette cycler hangs under the first sparkle and ends with it; a
// sparkle left without one starts its own instead of never ending.
TEST_F(WorldMapEntryEffectsTest, ASparkleWhoseCyclerEndedWithAnotherStartsItsOwn) {
  Install();
  Proc* first = StartGmapEffect(nullptr, kGmapEffectSmall);
  RunFrame();
  Proc* second = StartGmapEffect(nullptr, kGmapEffectSmall);
  // Twenty frames take the second sparkle well into the shared cycle. The full count it then needs
  // shows that its own cycler starts from the beginning.
  for (int frame = 0; frame < 20; ++frame) RunFrame();
  EndGmapEffect(first);
  EXPECT_EQ(ProcFindByScript(kGmapEffectPaScript), nullptr) << "ended with its sparkle";
  int frames = 0;
  while (ProcIsLive(second) && frames < 200) {
    RunFrame();
    ++frames;
  }
  EXPECT_EQ(frames, kGmapEffectCycleFrames + 1) << "a whole cycle of its own cycler";
  EXPECT_EQ(ProcFindByScript(kGmapEffectPaScript), nullptr);
}

TEST_F(WorldMapEntryEffectsTest, SparkleQuartersAreMirroredAroundTheCentreAndCulledOffScreen) {
  struct Case {
    int size;
    int x;
    int y;
    // In queue order: top left, top right, bottom left, bottom right. The comparison depends on
    // it.
    std::vector<std::pair<int, int>> drawn;  // screen positions of the quarters drawn
  };
  const Case cases[] = {
      {kGmapEffectLarge, 100, 80, {{68, 48}, {100, 48}, {68, 80}, {100, 80}}},
      {kGmapEffectMedium, 100, 80, {{84, 64}, {100, 64}, {84, 80}, {100, 80}}},
      {kGmapEffectSmall, 100, 80, {{92, 72}, {100, 72}, {92, 80}, {100, 80}}},
      // The right quarters at 241 are left out, the left ones at 240 kept.
      {kGmapEffectSmall, 248, 80, {{240, 72}, {240, 80}}},
      {kGmapEffectSmall, 241, 80, {{233, 72}, {233, 80}}},
      // -32 is drawn, -33 is not.
      {kGmapEffectLarge, 0, 0, {{-32, -32}, {0, -32}, {-32, 0}, {0, 0}}},
      {kGmapEffectLarge, -1, 100, {{-1, 68}, {-1, 100}}},
  };
  Install();
  // Sparkle positions are map coordinates. The cases give screen positions, so the camera is added
  // below and has to be subtracted again when drawing.
  State().cameraX = 20;
  State().cameraY = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size << " at " << c.x << ", " << c.y);
    // The sparkle of the case before would otherwise still queue its quarters in the same layer.
    EndAllGmapEffects();
    Proc* sparkle = StartGmapEffect(nullptr, c.size);
    GmapEffect* effect = GmapEffectOf(sparkle);
    effect->x = static_cast<int16_t>(c.x + 20);
    effect->y = static_cast<int16_t>(c.y + 10);
    effect->flags |= kGmapEffectVisible;
    RunFrame();
    std::vector<std::pair<int, int>> drawn;
    for (const QueuedSprite& q : QueuedInLayer(kEntryLayer)) {
      // The queued x has 9 bits and y has 8, so both are sign-extended: -32 is stored as 480, and
      // 480 << 7 read as a signed 16-bit value is -4096, which shifted back gives -32.
      drawn.push_back({static_cast<int16_t>(q.x << 7) >> 7, static_cast<int8_t>(q.y)});
      EXPECT_EQ(q.list[1], 0x400) << "semi-transparent";
    }
    EXPECT_EQ(drawn, c.drawn);
  }
}

}  // namespace
