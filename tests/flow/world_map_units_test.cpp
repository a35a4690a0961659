/*
 * Drives the world map's unit sprites, their palette fades and the per-line register tables one
 * frame at a time over a synthetic ROM. The base fixture starts a unit container in process tree
 * 3, and its tests go through that container by slot number. Each frame empties the sprite lists
 * and the transfer queue before the process tree runs, so a test reads one frame's output from
 * those two shared places. Two derived fixtures add known palettes for the fades and a hand-driven
 * line interrupt for the tables. The tests check pixels' worth of state rather than pictures:
 * queued positions, attribute bits, upload counts, palette entries and registers.
 */
#include "flow/world_map_units.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/core/proc.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/display/vram_queue.h"
#include "flow/world_map.h"
#include "flow/world_map_movement.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/rules_rom.h"
#include "tests/harness/ui/interface_test_support.h"
#include "tests/harness/world_map_units_rom.h"

namespace {

constexpr int kTileBase = 640;
// These two classes carry the graphics that do not fit a slot: an animation of the first reads
// beyond the slot's buffer, while the second's graphics are refused as a whole.
constexpr int kFarClass = 4;
constexpr int kOversizedClass = 5;
constexpr uint32_t kBrightness = kIoBase + kRegBlendBrightness;
constexpr uint32_t kMosaic = kIoBase + 0x04C;

// Sprite palettes follow the 16 background palettes in the buffer, hence the 16 added to the bank.
uint16_t* SpriteBank(int bank) { return &gPaletteBuffer[(16 + bank) * kColorsPerPalette]; }
// Five bits per component with red lowest; components must stay within 0 to 31, or they spill into
// the next one.
uint16_t Color(int r, int g, int b) { return static_cast<uint16_t>(r | g << 5 | b << 10); }

// Holds a fresh process system, sprite pool and ROM for each test, with the container already
// running. Slots are handed out from 0 upward, which the tests rely on when they name a slot by
// number.
class WorldMapUnitsTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    ProcSystemInit();
    ResetSpriteLists();
    ResetSpriteAnimPool();
    ClearVramTransferQueue();
    // The ROM's tables must be in place before the container and its units read class graphics
    // from them.
    world_map_units_rom::Install(rom_, {1, 2, 3, kFarClass, kOversizedClass}, kFarClass, kOversizedClass);
    // Tiles start at 640 and palettes at bank 12, so palette types 0, 1 and 2 land in banks 12, 13
    // and 14.
    container_ = StartGmapUnitContainer(ProcTree(3), kTileBase, 12);
  }

  // Clears last frame's sprites and transfers first; otherwise the counts the tests read would add
  // up over frames. Just tree 3 runs, the one the container was started in.
  void RunFrame() {
    ResetSpriteLists();
    ClearVramTransferQueue();
    ProcRunTree(gProcTreeRoots[3]);
  }

  int Create(int classId, int paletteType = 0) { return GmapUnitCreate(container_, classId, paletteType); }
  // Gives null for a slot that holds no unit, which the tests use to tell a free slot from a taken
  // one.
  GmapUnitSprite* Unit(int slot) { return GmapUnitOf(container_, slot); }
  // Compositions queued for the units this frame.
  static size_t Drawn() { return QueuedInLayer(kGmapUnitLayer).size(); }

  RulesRom rom_;
  Proc* container_ = nullptr;
};

// Fills the slots with differing classes, palettes and positions, then compares raw copies, so
// that even a single field changed by the refused creation shows. The free process count catches a
// process started for the eighth unit and not ended.
TEST_F(WorldMapUnitsTest, AnEighthUnitFindsNoSlotAndLeavesTheSevenAlone) {
  const int classes[kGmapUnitSlotCount] = {1, 2, 3, 1, 2, 3, 1};
  for (int k = 0; k < kGmapUnitSlotCount; ++k) {
    ASSERT_EQ(Create(classes[k], k % 3), k);
    GmapUnitSetPosition(container_, k, 10 * k, 20 + k);
  }
  GmapUnitSprite before[kGmapUnitSlotCount];
  for (int k = 0; k < kGmapUnitSlotCount; ++k) before[k] = *Unit(k);
  const int freeProcs = ProcFreeCount();

  EXPECT_EQ(Create(2), kGmapUnitNoSlot);

  EXPECT_EQ(ProcFreeCount(), freeProcs);
  for (int k = 0; k < kGmapUnitSlotCount; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(std::memcmp(Unit(k), &before[k], sizeof before[k]), 0);
  }
  // A freed slot is the one the next unit takes.
  GmapUnitRemove(container_, 3);
  EXPECT_EQ(Unit(3), nullptr);
  EXPECT_EQ(Create(3), 3);
}

TEST_F(WorldMapUnitsTest, CreationSetsTheSlotsTilesPaletteAndStandingPose) {
  ASSERT_EQ(Create(2), 0);
  ASSERT_EQ(Create(3, 2), 1);
  const GmapUnitSprite* unit = Unit(1);
  EXPECT_EQ(unit->animation, kGmapUnitStanding);
  EXPECT_EQ(unit->paletteBank, 14);
  EXPECT_EQ(unit->layer, kGmapUnitLayer);
  EXPECT_EQ(unit->tileBase, kTileBase);
  // The sprite attribute packs the palette bank in bits 12 to 15, the priority in bits 10 and 11
  // (0x800 is priority 2) and the tile below them. Slot 1 starts four tiles after the base: 640 +
  // 4 = 644.
  EXPECT_EQ(unit->handle->tileBase, (14 << 12) + kTileBase + 4 + 0x800);
  EXPECT_EQ(unit->handle->tileSource, GmapUnitGfxBuffer(1));
  // Byte 160 opens the buffer's sixth tile, so the check reaches past the first frame's four
  // tiles.
  EXPECT_EQ(GmapUnitGfxBuffer(1)[32 * 5], world_map_units_rom::GraphicsByte(3, 5));
  // The units live beside the container, not under it.
  EXPECT_EQ(gProcPool[0].parent, ProcTree(3));
  for (const Proc& proc : gProcPool) {
    if (ProcIsLive(&proc)) {
      EXPECT_NE(proc.parent, container_);
    }
  }
  EXPECT_EQ(GmapUnitPaletteBankOfType(0), 12);
  EXPECT_EQ(GmapUnitPaletteBankOfType(1), 13);
  // A type beyond the known ones falls back to the first bank.
  EXPECT_EQ(GmapUnitPaletteBankOfType(7), 12);
}

// The two kinds of drawing have different edges. A standing unit needs both coordinates on or
// right of zero, because a masked negative turns into a large number: -1 in nine bits is 511. A
// walking unit may hang over the left edge by 16 pixels and the top by 32. At the right and bottom
// both stop alike, at 256 and 192.
TEST_F(WorldMapUnitsTest, TheStandingPoseIsClippedOnTheMaskedPosition) {
  struct Case {
    int sx;
    int sy;
    bool standing;  // drawn in the standing pose
    bool walking;   // drawn in a walking animation
  };
  const Case cases[] = {
      {0, 0, true, true},      {-1, 50, false, true},  {-16, 50, false, true},  {-17, 50, false, false},
      {50, -1, false, true},   {50, -32, false, true}, {50, -33, false, false}, {255, 50, true, true},
      {256, 50, false, false}, {50, 191, true, true},  {50, 192, false, false},
  };
  ASSERT_EQ(Create(1), 0);
  GmapUnitSetVisible(container_, 0, true);
  WorldMapState& state = GetWorldMapState();
  // A camera away from the origin makes the cases test screen positions, not map positions.
  state.cameraX = 100;
  state.cameraY = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "screen " << c.sx << ", " << c.sy);
    GmapUnitSetPosition(container_, 0, 100 + c.sx, 40 + c.sy);
    GmapUnitSetAnim(container_, 0, kGmapUnitStanding);
    RunFrame();
    EXPECT_EQ(Drawn(), c.standing ? 1u : 0u);
    // Switching animation on the same unit lets each position be tried in both drawings.
    GmapUnitSetAnim(container_, 0, 2);
    RunFrame();
    ASSERT_EQ(Drawn(), c.walking ? 1u : 0u);
    if (c.walking) {
      // Queued x is the nine-bit sprite coordinate, so -16 is expected as 496.
      EXPECT_EQ(QueuedInLayer(kGmapUnitLayer)[0].x, c.sx & 0x1FF);
    }
  }
}

TEST_F(WorldMapUnitsTest, TranslucentUnitsWalkInTheSemiTransparentMode) {
  ASSERT_EQ(Create(1), 0);
  GmapUnitSetVisible(container_, 0, true);
  GmapUnitSetAnim(container_, 0, 1);
  GmapUnitSetPosition(container_, 0, 30, 60);
  GmapUnitSetTranslucent(container_, 0, true);
  EXPECT_TRUE(GmapUnitIsTranslucent(container_, 0));
  RunFrame();
  ASSERT_EQ(Drawn(), 1u);
  // Bit 10 of the vertical attribute selects the semi-transparent object mode; y is 60 and leaves
  // that bit free.
  EXPECT_EQ(QueuedInLayer(kGmapUnitLayer)[0].y, 60 | 0x400);
}

TEST_F(WorldMapUnitsTest, WhileTheRegionMapIsShownUnitsFollowItsCamera) {
  ASSERT_EQ(Create(1), 0);
  GmapUnitSetVisible(container_, 0, true);
  GmapUnitSetAnim(container_, 0, 1);
  GmapUnitSetPosition(container_, 0, 100, 90);
  WorldMapState& state = GetWorldMapState();
  state.cameraX = 10;
  state.cameraY = 20;
  StartGmapRm(30, 40, 0, nullptr);
  struct Case {
    bool shown;
    int x;
    int y;
  };
  // Position (100, 90) less the world camera (10, 20) gives (90, 70); less the region map's start
  // (30, 40) it gives (70, 50).
  for (const Case c : {Case{false, 90, 70}, Case{true, 70, 50}}) {
    SCOPED_TRACE(c.shown);
    RunFrame();  // the region map's own frame sets its flag; the case sets it again
    state.flags = c.shown ? kWorldMapRegionMapShown : 0;
    RunFrame();
    state.flags = c.shown ? kWorldMapRegionMapShown : 0;
    ASSERT_EQ(Drawn(), 1u);
    EXPECT_EQ(QueuedInLayer(kGmapUnitLayer)[0].x, c.x);
    EXPECT_EQ(QueuedInLayer(kGmapUnitLayer)[0].y, c.y);
  }
  EndGmapRm();
}

// Blinking shows a unit for eight frames and hides it for eight, so 20 frames cover one full
// period of 16 and the start of the next.
TEST_F(WorldMapUnitsTest, HiddenOrBlinkingUnitsSkipFrames) {
  ASSERT_EQ(Create(1), 0);
  GmapUnitSetPosition(container_, 0, 50, 50);
  GmapUnitSetAnim(container_, 0, 0);
  RunFrame();
  EXPECT_EQ(Drawn(), 0u);  // not shown yet
  GmapUnitSetVisible(container_, 0, true);
  GmapUnitSetBlink(container_, 0, true);
  std::vector<int> shown;
  for (int frame = 0; frame < 20; ++frame) {
    RunFrame();
    shown.push_back(static_cast<int>(Drawn()));
  }
  EXPECT_EQ(shown, (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1}));
  GmapUnitSetBlink(container_, 0, false);
  for (int frame = 0; frame < 10; ++frame) {
    RunFrame();
    EXPECT_EQ(Drawn(), 1u);
  }
}

// A frame's tiles are uploaded when the animation moves to it, not on every frame drawn. A refresh
// asks for one more upload, which the following frame no longer repeats.
TEST_F(WorldMapUnitsTest, ARefreshUploadsTheCurrentFrameAgain) {
  ASSERT_EQ(Create(1), 0);
  GmapUnitSetVisible(container_, 0, true);
  GmapUnitSetPosition(container_, 0, 50, 50);
  GmapUnitSetAnim(container_, 0, 3);
  RunFrame();
  EXPECT_GT(gVramTransferQueue.count, 0u);  // the new animation's first frame
  RunFrame();
  EXPECT_EQ(gVramTransferQueue.count, 0u);
  // Slot -1 reaches the unit in slot 0 here, so it is a valid argument for this call, unlike for
  // the other slot functions.
  GmapUnitRefreshGfx(container_, -1);
  RunFrame();
  ASSERT_GT(gVramTransferQueue.count, 0u);
  // Animation 3's first frame starts at byte 32 * 4 * 3 = 384 of the slot's buffer, after twelve
  // tiles.
  EXPECT_EQ(gVramTransferQueue.entries[0].source,
            reinterpret_cast<uintptr_t>(GmapUnitGfxBuffer(0) + 32 * 4 * 3));
  RunFrame();
  EXPECT_EQ(gVramTransferQueue.count, 0u);
}

// A slot keeps its base class apart from the class it shows. Asking for the class already shown
// succeeds without making a new handle, and class 0 brings the base class back.
TEST_F(WorldMapUnitsTest, ChangingTheClassSwapsTheWalkingGraphicsOnly) {
  ASSERT_EQ(Create(1), 0);
  const SpriteAnimHandle* first = Unit(0)->handle;
  EXPECT_EQ(GmapUnitChangeClass(container_, 0, 1), 1);
  EXPECT_EQ(Unit(0)->handle, first);  // untouched
  EXPECT_EQ(GmapUnitChangeClass(container_, 0, 3), 1);
  EXPECT_EQ(GmapUnitGetShownClass(container_, 0), 3);
  EXPECT_EQ(GmapUnitGetBaseClass(container_, 0), 1);
  EXPECT_EQ(GmapUnitGfxBuffer(0)[0], world_map_units_rom::GraphicsByte(3, 0));
  EXPECT_EQ(GmapUnitChangeClass(container_, 0, 0), 1);
  EXPECT_EQ(GmapUnitGetShownClass(container_, 0), 1);
  EXPECT_EQ(GmapUnitGfxBuffer(0)[0], world_map_units_rom::GraphicsByte(1, 0));
}

TEST_F(WorldMapUnitsTest, WithoutAFreeAnimationHandleNothingIsLeftBehind) {
  ASSERT_EQ(Create(1), 0);
  std::vector<SpriteAnimHandle*> taken;
  // Each handle found must be given a file at once, since a handle without one counts as free and
  // the search would return it forever.
  while (SpriteAnimHandle* handle = FindSpriteAnimHandle(nullptr)) {
    SpriteAnimInitAt(handle, Unit(0)->handle->file, 0);
    taken.push_back(handle);
  }
  const int freeProcs = ProcFreeCount();
  EXPECT_EQ(Create(2), kGmapUnitNoHandle);
  EXPECT_EQ(ProcFreeCount(), freeProcs);
  EXPECT_EQ(Unit(1), nullptr);
  // A change of class gives its own handle back first, so it finds one.
  EXPECT_EQ(GmapUnitChangeClass(container_, 0, 2), 1);
  SpriteAnimFree(taken.back());
  // One freed handle is enough, and the unit gets slot 1, which the failed creation therefore did
  // not keep.
  EXPECT_EQ(Create(3), 1);
}

TEST_F(WorldMapUnitsTest, SlotsAndClassesOutsideTheTablesDoNothing) {
  ASSERT_EQ(Create(1), 0);
  const GmapUnitSprite before = *Unit(0);
  EXPECT_EQ(Create(200), kGmapUnitNoProc);
  EXPECT_EQ(Create(0), kGmapUnitNoProc);
  EXPECT_EQ(Create(-5), kGmapUnitNoProc);
  EXPECT_EQ(GmapUnitChangeClass(container_, 0, 200), 0);
  // Slots 9, -1 and 127 lie outside the seven; slot 6 lies inside but holds no unit, and has to be
  // ignored just the same.
  for (int slot : {9, -1, 6, 127}) {
    SCOPED_TRACE(slot);
    GmapUnitSetPosition(container_, slot, 1, 2);
    GmapUnitMoveBy(container_, slot, 1, 2);
    GmapUnitSetAnim(container_, slot, 1);
    GmapUnitSetVisible(container_, slot, true);
    GmapUnitSetPaletteType(container_, slot, 2);
    GmapUnitSetLayer(container_, slot, 3);
    // Left out for -1, which the refresh accepts as more than a bad slot and which would touch the
    // unit in slot 0.
    if (slot >= 0) GmapUnitRefreshGfx(container_, slot);
    GmapUnitSetBlink(container_, slot, true);
    EXPECT_EQ(GmapUnitChangeClass(container_, slot, 2), 0);
    FadeInGmapUnit(slot, 10, nullptr);
    EXPECT_EQ(FindGmapUnitFade(), nullptr);
    GmapUnitRemove(container_, slot);
  }
  EXPECT_EQ(std::memcmp(Unit(0), &before, sizeof before), 0);
  EXPECT_EQ(GmapUnitSpriteGfx(200), 0u);
  EXPECT_EQ(GmapUnitSpriteAnim(-1), 0u);
}

// In the last slot, whose buffer ends the area, so that a read or write
// past it would leave the area.
TEST_F(WorldMapUnitsTest, GraphicsStayInsideTheSlotsBuffer) {
  // Occupies slots 0 to 5 so that the next unit gets the last one.
  for (int k = 0; k < kGmapUnitSlotCount - 1; ++k) ASSERT_EQ(Create(1), k);
  // The marker byte shows whether the oversized graphics wrote even their first byte.
  std::memset(GmapUnitGfxBuffer(6), 0xEE, kGmapUnitGfxBufferBytes);
  ASSERT_EQ(Create(kOversizedClass), 6);
  EXPECT_EQ(GmapUnitGfxBuffer(6)[0], 0xEE);  // refused whole
  EXPECT_EQ(GmapUnitChangeClass(container_, 6, kFarClass), 1);
  EXPECT_EQ(GmapUnitGfxBuffer(6)[0], world_map_units_rom::GraphicsByte(kFarClass, 0));
  GmapUnitSetVisible(container_, 6, true);
  GmapUnitSetPosition(container_, 6, 40, 40);
  GmapUnitSetAnim(container_, 6, 0);  // its frame reads past the buffer
  RunFrame();
  EXPECT_EQ(Drawn(), 1u);
  // The unit is still drawn, but its upload is dropped, as the source would run past the buffer.
  EXPECT_EQ(gVramTransferQueue.count, 0u);
  GmapUnitSetAnim(container_, 6, 1);
  RunFrame();
  EXPECT_GT(gVramTransferQueue.count, 0u);
}

// Units are not children of the container, so ending its process does not take them along through
// the tree; they and their animation handles have to be released explicitly.
TEST_F(WorldMapUnitsTest, EndingTheContainerEndsItsUnitsAndFreesTheirHandles) {
  ASSERT_EQ(Create(1), 0);
  ASSERT_EQ(Create(2), 1);
  ProcTerminate(container_);
  EXPECT_EQ(FindGmapUnitContainer(), nullptr);
  EXPECT_EQ(ProcCountByScript(nullptr), 0);
  for (const SpriteAnimHandle& handle : gSpriteAnimPool) EXPECT_EQ(handle.file, nullptr);
}

// A factor of 4096 is the whole way to the destination. The difference is scaled and truncated
// toward zero before it is added: 31 to 0 at 2048 moves by -15.5, cut to -15, and gives 16, while
// 0 to 31 gives 15. Rounding down instead would make the first 15.
TEST_F(WorldMapUnitsTest, ColoursMixPerComponentTruncatingTowardZero) {
  struct Case {
    uint16_t source;
    uint16_t destination;
    int factor;
    uint16_t mixed;
  };
  const Case cases[] = {
      {Color(31, 31, 31), 0, 0, Color(31, 31, 31)},
      {Color(31, 31, 31), 0, 2048, Color(16, 16, 16)},  // 31 - 15.5 keeps 16
      {Color(31, 31, 31), 0, 4096, 0},
      {0, Color(31, 10, 3), 0, 0},
      {0, Color(31, 10, 3), 2048, Color(15, 5, 1)},
      {0, Color(31, 10, 3), 4096, Color(31, 10, 3)},
      {Color(4, 20, 9), Color(9, 2, 9), 2048, Color(6, 11, 9)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MixGmapUnitColor(c.source, c.destination, c.factor), c.mixed)
        << std::hex << c.source << " " << c.destination << " " << std::dec << c.factor;
  }
}

// Fills banks 12 and 13 with colours that differ per entry and per bank, so a fade reading the
// wrong bank or entry shows. Units 0 and 2 share bank 12 and unit 1 has bank 13. While fading, a
// unit draws from the separate fade bank and leaves its own untouched for others.
class WorldMapUnitFadeTest : public WorldMapUnitsTest {
 protected:
  void SetUp() override {
    WorldMapUnitsTest::SetUp();
    for (int i = 0; i < kColorsPerPalette; ++i) {
      SpriteBank(12)[i] = Color(31, i, 0);
      SpriteBank(13)[i] = Color(i, 31, 8);
    }
    ASSERT_EQ(Create(1, 0), 0);
    ASSERT_EQ(Create(2, 1), 1);
    ASSERT_EQ(Create(3, 0), 2);
  }
  // Looked up anew on each call, because the state lives in the fade's process and is gone once
  // that ends.
  GmapUnitFadeState* Fade() {
    Proc* proc = FindGmapUnitFade();
    return proc ? ProcUserArea<GmapUnitFadeState>(proc) : nullptr;
  }
  // Stops at 20 frames, so a fade that stands still fails the test instead of hanging it.
  void RunUntilTimer(int timer) {
    for (int frame = 0; frame < 20 && Fade() && Fade()->timer < timer; ++frame) RunFrame();
    ASSERT_NE(Fade(), nullptr);
    ASSERT_EQ(Fade()->timer, timer);
  }
  void RunUntilEnded() {
    for (int frame = 0; frame < 40 && Fade(); ++frame) RunFrame();
    ASSERT_EQ(Fade(), nullptr);
  }
};

// The unit turns visible at once, but in a black bank, so its own colours do not flash first. At
// timer 2 of 4 the factor is 2 * 4096 / 4 = 2048, half way.
TEST_F(WorldMapUnitFadeTest, AFadeInRisesFromBlackToTheUnitsOwnBank) {
  FadeInGmapUnit(1, 4, nullptr);
  EXPECT_TRUE(IsWorldMapUnitFading());
  EXPECT_EQ(Unit(1)->paletteBank, kGmapUnitFadeBank);
  EXPECT_EQ(Unit(1)->handle->tileBase >> 12, kGmapUnitFadeBank);
  EXPECT_TRUE(Unit(1)->flags & kGmapUnitVisible);
  EXPECT_EQ(SpriteBank(kGmapUnitFadeBank)[5], 0);
  RunUntilTimer(2);
  for (int i = 0; i < kColorsPerPalette; ++i) {
    EXPECT_EQ(SpriteBank(kGmapUnitFadeBank)[i], MixGmapUnitColor(0, Color(i, 31, 8), 2048)) << i;
  }
  RunUntilEnded();
  EXPECT_EQ(std::memcmp(SpriteBank(kGmapUnitFadeBank), SpriteBank(13), kPaletteBytes), 0);
  EXPECT_EQ(Unit(1)->paletteBank, 13);
  EXPECT_EQ(Unit(1)->handle->tileBase >> 12, 13);
  EXPECT_TRUE(Unit(1)->flags & kGmapUnitVisible);
  EXPECT_FALSE(IsWorldMapUnitFading());
}

TEST_F(WorldMapUnitFadeTest, AFadeOutEndsBlackAndHidden) {
  GmapUnitSetVisible(container_, 0, true);
  FadeOutGmapUnit(0, 4, nullptr);
  EXPECT_EQ(std::memcmp(SpriteBank(kGmapUnitFadeBank), SpriteBank(12), kPaletteBytes), 0);
  RunUntilTimer(2);
  // Entry 7 goes from (31, 7, 0) to (16, 4, 0) half way, each part losing its truncated half.
  EXPECT_EQ(SpriteBank(kGmapUnitFadeBank)[7], MixGmapUnitColor(Color(31, 7, 0), 0, 2048));
  RunUntilEnded();
  // The fade bank stays black after the end; the unit is hidden and points to its own bank 12
  // again.
  EXPECT_EQ(SpriteBank(kGmapUnitFadeBank)[7], 0);
  EXPECT_FALSE(Unit(0)->flags & kGmapUnitVisible);
  EXPECT_EQ(Unit(0)->paletteBank, 12);
}

// Pinned: the running fade's direction holds for a unit that joins it.
TEST_F(WorldMapUnitFadeTest, AFadeInJoiningAFadeOutFadesOutAndHides) {
  GmapUnitSetVisible(container_, 0, true);
  FadeOutGmapUnit(0, 6, nullptr);
  RunFrame();
  // The second call for slot 2 and the later one for slot 0 must not add a slot twice, and their
  // length of 30 must not replace the running 6.
  FadeInGmapUnit(2, 30, nullptr);
  FadeInGmapUnit(2, 30, nullptr);
  FadeOutGmapUnit(0, 30, nullptr);
  ASSERT_NE(Fade(), nullptr);
  EXPECT_EQ(Fade()->slotCount, 2);  // each slot once
  EXPECT_EQ(Fade()->duration, 6);
  EXPECT_EQ(Unit(2)->paletteBank, kGmapUnitFadeBank);
  RunUntilEnded();
  EXPECT_FALSE(Unit(0)->flags & kGmapUnitVisible);
  EXPECT_FALSE(Unit(2)->flags & kGmapUnitVisible);
  EXPECT_EQ(Unit(2)->paletteBank, 12);
}

// Cut short after one of 30 frames, the fade must still return bank 13, or the unit would go on
// drawing from the shared fade bank.
TEST_F(WorldMapUnitFadeTest, EndingTheFadeEarlyGivesTheBanksBack) {
  FadeOutGmapUnit(1, 30, nullptr);
  RunFrame();
  EndGmapUnitFade();
  EXPECT_FALSE(IsWorldMapUnitFading());
  EXPECT_EQ(Unit(1)->paletteBank, 13);
  EXPECT_FALSE(Unit(1)->flags & kGmapUnitVisible);
}

class GmapLineTablesTest : public WorldMapUnitsTest {
 protected:
  void SetUp() override {
    WorldMapUnitsTest::SetUp();
    InitGmapLineTables();
  }
  void TearDown() override { EndGmapLineTables(); }
  static void RunLine(int line) {
    Reg16(kRegLineCounter) = static_cast<uint16_t>(line);
    GmapLineTableHBlank();
  }
  static void Fill(int buffer, int channel, uint16_t value) {
    for (uint16_t& entry : GmapLineTablesArea().lines[buffer][channel]) entry = value;
  }
  static uint16_t Register(uint32_t address) { return *ConsoleAddress<uint16_t>(address); }
};

TEST_F(GmapLineTablesTest, AFlipDuringAFrameTakesEffectAtTheNextFramesLineZero) {
  Fill(0, 0, 5);
  Fill(1, 0, 9);
  GmapLineTablesArea().lines[0][0][0] = 4;
  GmapLineTablesArea().lines[1][0][0] = 8;
  SetGmapLineTableTarget(0, kBrightness);
  GmapLineTablesArea().enable |= kGmapLineTablesEnabled;
  RunLine(159);  // latches the front buffer
  RunLine(227);
  EXPECT_EQ(Register(kBrightness), 4);
  for (int line = 0; line < 50; ++line) RunLine(line);
  EXPECT_EQ(Register(kBrightness), 5);
  FlipGmapLineTables();
  // Passing false gives the front buffer, which after the flip is buffer 1.
  EXPECT_EQ(GmapLineTableBuffer(0, false), GmapLineTablesArea().lines[1][0]);
  for (int line = 50; line < 159; ++line) {
    RunLine(line);
    ASSERT_EQ(Register(kBrightness), 5) << line;
  }
  RunLine(159);
  for (int line = 160; line < 227; ++line) RunLine(line);
  EXPECT_EQ(Register(kBrightness), 5);
  RunLine(227);
  EXPECT_EQ(Register(kBrightness), 8);
  RunLine(0);
  EXPECT_EQ(Register(kBrightness), 9);
}

TEST_F(GmapLineTablesTest, OnlyChannelsWithATargetWrite) {
  Fill(0, 0, 3);
  Fill(0, 1, 7);
  Fill(0, 2, 11);
  SetGmapLineTableTarget(1, kBrightness);
  GmapLineTablesArea().enable |= kGmapLineTablesEnabled;
  *ConsoleAddress<uint16_t>(kMosaic) = 0x1234;
  for (int frame = 0; frame < 2; ++frame) {
    for (int line = 0; line < kGmapLineFrameLines; ++line) RunLine(line);
  }
  EXPECT_EQ(Register(kBrightness), 7);
  EXPECT_EQ(Register(kMosaic), 0x1234);
  // Without the enable bit the tables stop at the next frame.
  GmapLineTablesArea().enable = 0;
  for (int line = 0; line < kGmapLineFrameLines; ++line) RunLine(line);
  // Cleared by hand so that a further write of 7 would be seen.
  Reg16(kRegBlendBrightness) = 0;
  RunLine(10);
  EXPECT_EQ(Register(kBrightness), 0);
}

TEST_F(GmapLineTablesTest, TheLineFadeOpensFromTheMiddle) {
  struct Case {
    int timer;
    int duration;
    std::vector<std::pair<int, int>> lines;  // line, value
  };
  const Case cases[] = {
      {1, 50, {{0, 16}, {78, 16}, {79, 15}, {80, 15}, {81, 16}, {159, 16}}},
      {25,
       50,
       {{0, 16}, {15, 16}, {16, 16}, {17, 15}, {40, 8}, {63, 0}, {64, 0}, {79, 0}, {119, 8}, {159, 16}}},
      {49, 50, {{0, 1}, {1, 0}, {79, 0}, {159, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "timer " << c.timer);
    uint16_t lines[kGmapLineVisibleLines];
    BuildGmapLineFadeTable(lines, c.timer, c.duration);
    for (auto [line, value] : c.lines) EXPECT_EQ(lines[line], value) << "line " << line;
    for (int i = 0; i < kGmapLineVisibleLines / 2; ++i)
      ASSERT_EQ(lines[i], lines[kGmapLineVisibleLines - 1 - i]);
  }
}

TEST_F(GmapLineTablesTest, TheLineFadeRunsItsDurationByMode) {
  for (int mode : {0, 2}) {
    SCOPED_TRACE(mode);
    StartGmapLineFade(mode, nullptr);
    EXPECT_TRUE(IsGmapLineFadeActive());
    EXPECT_EQ(GmapLineTablesArea().targets[0], kBrightness);
    EXPECT_TRUE(GmapLineTablesArea().enable & kGmapLineTablesEnabled);
    // Bits 8 to 12 switch the layers: background 0 is off, backgrounds 1 to 3 and the sprites are
    // on.
    EXPECT_EQ(gDisplayRegisterShadow.displayControl & 0x1F00, 0x1E00);
    int frames = 0;
    // The cap of 200 lies above the longest run of 101 frames, so a fade that does not end fails
    // on the count.
    while (IsGmapLineFadeActive() && frames < 200) {
      RunFrame();
      ++frames;
    }
    EXPECT_EQ(frames, mode == 2 ? 101 : 51);  // a frame to start, then the duration
    EXPECT_FALSE(GmapLineTablesArea().enable & kGmapLineTablesEnabled);
  }
}

}  // namespace
