// The descriptor skeleton: layers run as procs of their tree, give their
// count back exactly once, keep their time without an instance, start
// nothing without a free proc; the whole-screen fades over the flash
// palette; member timelines with their distance rules, miss branch and end.
#include "battleanim/efx_layers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "battleanim/anim_commands.h"
#include "battleanim/anim_instance.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/battle_sound.h"
#include "battleanim/effects/hit_reactions.h"
#include "battleanim/efx_display.h"
#include "battleanim/efx_palette.h"
#include "battleanim/spell_cast_fx.h"
#include "engine/core/proc.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/sound/music_player.h"
#include "port/core/memory_map.h"
#include "tests/harness/anim_set_writer.h"
#include "tests/harness/battle/effect_slots.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/encoders.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/rom_builder.h"

namespace efx_layers_test {

// Each entry is a value and the steps it lasts, closed by EFX_FRAME_END. With a background layer
// the value picks a map: map 0 for two steps, map 1 for one, and the end is reached on the fourth
// step.
constexpr EfxFrame kLayersTestFrames[] = {{0, 2}, {1, 1}, {EFX_FRAME_END, 0}};
// Not constant, because a map's ROM address is known only once PlaceMap has added it. The
// constexpr layer below stores just the address of this array, so a test can fill the entries
// afterwards, as long as it does so before it starts the layer.
uint32_t gLayersTestMaps[2];

// The blend and both end flags are set so that a test can see the layer tidy up: the map entry
// goes back to 0 and the blend mode bits go back to 0 when the frames run out.
constexpr EfxBgLayer kLayersTestBg = {
    .header = EfxHeader("efxTestBG", kEfxLayerBg),
    .frames = kLayersTestFrames,
    .nearMaps = gLayersTestMaps,
    .blend = 1,
    .end = kEfxEndClearMap | kEfxEndRestoreBlend,
};

constexpr EfxFrame kLayersTestPaletteFrames[] = {{1, 1}, {EFX_FRAME_END, 0}};
// The last header number, 10, is the proc tag, which lets ProcTerminateAllWithTag(10) reach this
// layer and leave an untagged one alone. The strip address is fixed, so a test that checks colours
// has to put its bytes at 0x08200000 itself.
constexpr EfxBgColLayer kLayersTestBgCol = {
    .header = EfxHeader("efxTestBGCOL", kEfxLayerBgCol, 3, 10),
    .frames = kLayersTestPaletteFrames,
    .strip = 0x08200000,
    .loadFirst = 1,
};

// The sound is due on step 3 of a five-step lifetime, so a layer that stopped early for want of a
// sprite would be noticed either by the missing sound or by the short life.
constexpr EfxTimedSound kLayersTestSounds[] = {{3, 242, kEfxAtCaster}};
constexpr EfxObjLayer kLayersTestUnplaced = {
    .header = EfxHeader("efxTestOBJ", kEfxLayerObj),
    .scripts = {0x01000000, 0x01000000, 0x01000000, 0x01000000},  // no script of the ROM: no instance
    .lifetime = 5,
    .sounds = kLayersTestSounds,
    .soundCount = 1,
};

// keptBanks is a mask with one bit per 16-colour bank. Bit 2 keeps colours 32 to 47 out of the
// flash, and the flash test looks at colour 2 * 16 + 3 = 35 for that reason.
constexpr EfxFadeLayer kLayersTestFlash = {
    .header = EfxHeader("efxFlashBG", kEfxLayerFade, 0, 0, 1),
    .fadeKind = kEfxFadeFlash,
    .color = 0x7FFF,
    .keptBanks = 1u << 2,
};
constexpr EfxFadeLayer kLayersTestWhiteIn = {
    .header = EfxHeader("efxWhiteIN", kEfxLayerFade, 0, 0, 1),
    .fadeKind = kEfxFadeWhiteIn,
};

// SetUp readies the procs, the effect buffers and the battle sprites, but leaves the ROM open. A
// test adds its maps, scripts and palettes to `rom` first, then calls Install, and only then
// starts layers, since these read the ROM by address.
class EfxLayersTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    ProcSystemInit();
    // Zeroing also puts the distance mode at 0, so a test that depends on another distance must
    // set it before it starts its layer.
    std::memset(&gBattleAnimSetup, 0, sizeof gBattleAnimSetup);
    UseBattleEfxResources();
    EffectSlots::Install();
    // The live-layer count lives here. The tests compare it with absolute numbers, so it has to
    // begin at 0 and not at whatever an earlier test left.
    gEfxFlags = {};
  }

  // Installs the ROM with the sounds the layers play.
  void Install() {
    // The songs have to be in the builder before rom.Install, and SoundInit follows once the ROM
    // is in place. A test that adds a layer with another sound must extend this list.
    AddSilentSongs(rom, {242, 250, 212, 213, 216});
    rom.Install();
    SoundInit();
    ClearSoundPlayedFlag();
  }

  // Builds a map whose entries all hold `fill`, low byte first as the console stores halfwords,
  // and returns the ROM address of the packed result. One distinct fill per map lets a test tell
  // from a single entry which map is on screen.
  uint32_t PlaceMap(uint16_t fill) {
    std::vector<uint8_t> raw(kEfxMapWidth * kEfxMapHeight * 2);
    for (size_t i = 0; i < raw.size(); i += 2) {
      raw[i] = static_cast<uint8_t>(fill);
      raw[i + 1] = static_cast<uint8_t>(fill >> 8);
    }
    return rom.Add(EncodeLz77(raw));
  }

  // One call is one step of the layers in tree 3. Fades do not move with it; they run in tree 0
  // and need VBlank.
  static void Frame() { ProcRunTree(gProcTreeRoots[3]); }
  static void VBlank() { ProcRunTree(gProcTreeRoots[0]); }
  // Reads palette memory itself and not gPaletteBuffer. The fades write there directly, so the
  // buffer would not show them.
  static uint16_t Hardware(int color) { return ConsoleAddress<uint16_t>(kPaletteBase)[color]; }

  RomBuilder rom;
};

// The five steps read map 0, map 0, map 1, then the cleared entry twice. The fourth step meets the
// end marker, clears the map and ends the proc; the fifth runs with the proc gone and shows that
// neither the map nor the count moves again.
TEST_F(EfxLayersTest, BgLayerShowsItsFramesFromTheNextStepAndGivesItsCountBackOnce) {
  gLayersTestMaps[0] = PlaceMap(5);
  gLayersTestMaps[1] = PlaceMap(6);
  Install();
  Proc* proc = StartEfxBgLayer(kLayersTestBg, EffectSlots::RightMain());
  ASSERT_NE(proc, nullptr);
  EXPECT_STREQ(proc->name, "efxTestBG");
  EXPECT_EQ(gEfxFlags.efxLiveSubProcs, 1u);
  // Bits 6 and 7 of the blend register select the effect, and 0x40 is alpha blending. It is
  // checked before the first step, so the start call itself must have set it.
  EXPECT_EQ(gDisplayRegisterShadow.blendControl & 0xC0, 0x40) << "the blend is set up at the start";
  const uint16_t* bg1 = BgMapBuffer(1);
  // A screen entry keeps its palette bank in bits 12 to 15 and its tile number in the low bits.
  // The ROM map holds plain tile numbers, and the layer adds its own bank and tile base to each
  // entry it copies.
  const uint16_t shown5 = 5 + (kEfxBgPalette << 12) + kEfxBgTileBase;
  const uint16_t shown6 = 6 + (kEfxBgPalette << 12) + kEfxBgTileBase;
  std::vector<int> firstEntries;
  for (int frame = 0; frame < 5; ++frame) {
    Frame();
    firstEntries.push_back(bg1[0]);
  }
  EXPECT_EQ(firstEntries, (std::vector<int>{shown5, shown5, shown6, 0, 0}));
  EXPECT_FALSE(ProcIsLive(proc));
  EXPECT_EQ(gEfxFlags.efxLiveSubProcs, 0u);
  EXPECT_EQ(gDisplayRegisterShadow.blendControl & 0xC0, 0) << "the blend is restored";
}

// The count goes 2, 1, 1, 0, 0. Ending the first layer twice takes off only one, the tag reaches
// the palette layer alone, and ending that one again by hand changes nothing. The count is given
// back by the proc's end, whichever way the end comes.
TEST_F(EfxLayersTest, LayerEndedEarlyGivesItsCountBackExactlyOnce) {
  Install();
  Proc* first = StartEfxBgLayer(kLayersTestBg, EffectSlots::RightMain());
  Proc* second = StartEfxBgColLayer(kLayersTestBgCol, EffectSlots::LeftMain());
  EXPECT_EQ(second->tag, 10);
  EXPECT_EQ(gEfxFlags.efxLiveSubProcs, 2u);
  ProcTerminate(first);
  ProcTerminate(first);
  EXPECT_EQ(gEfxFlags.efxLiveSubProcs, 1u);
  ProcTerminateAllWithTag(10);
  EXPECT_EQ(gEfxFlags.efxLiveSubProcs, 0u);
  ProcTerminate(second);
  EXPECT_EQ(gEfxFlags.efxLiveSubProcs, 0u) << "never below 0";
}

// After each new map a fill blanks the three columns at its owner's screen
// edge (in the modes it names) or sets columns to the entry of the frame
// value; rows below the fill keep what they held.
TEST_F(EfxLayersTest, ColumnFillsBlankTheOwnersEdgeOrSetTheEntryOfTheValue) {
  gLayersTestMaps[0] = PlaceMap(5);
  gLayersTestMaps[1] = PlaceMap(6);
  Install();
  // Static, because kThunderLike is constexpr and may only hold the address of an object with
  // static storage.
  static constexpr uint16_t kEdgeEntries[] = {0x111F, 0x1150};
  // Starts at column 30 and covers two columns over rows 0 to 19. The frame value indexes
  // kEdgeEntries, so value 0 writes 0x111F and value 1 writes 0x1150. With its mode mask at 0 it
  // still fills in the near and farther cases below.
  constexpr EfxColumnFill kThunderLike = {30, 2, 0, 20, kEfxFillEntry, 0, kEdgeEntries};
  // The mode mask has one bit per distance mode, so 0x02 allows mode 1 only. The same fill is
  // tried at mode 2 to see that it then does nothing.
  constexpr EfxColumnFill kMiddleOnly = {0, 3, 0, 20, kEfxFillBlankSide, 0x02, nullptr};
  struct Case {
    const char* name;
    EfxColumnFill fill;
    int mode;
    bool right;
    int frames;  // steps run before looking
    uint16_t entry;
    std::vector<int> columns;  // of rows 0 and 19 holding `entry`
  };
  // A run of one step shows frame value 0. The last case needs three steps, because value 0 lasts
  // two and value 1 comes up on the third. An empty column list means that no cell of the row may
  // hold the entry.
  const std::vector<Case> cases = {
      {"blank, right, far", kEfxBlankSideColumns, 1, true, 1, 0, {29, 30, 31}},
      {"blank, left, farther", kEfxBlankSideColumns, 2, false, 1, 0, {0, 1, 2}},
      {"blank, near", kEfxBlankSideColumns, 0, true, 1, 0, {}},
      {"middle only, at the middle", kMiddleOnly, 1, false, 1, 0, {0, 1, 2}},
      {"middle only, far", kMiddleOnly, 2, false, 1, 0, {}},
      {"entry of value 0", kThunderLike, 0, true, 1, 0x111F, {30, 31}},
      {"entry of value 1", kThunderLike, 2, false, 3, 0x1150, {30, 31}},
  };
  // Differs from each entry looked for (0, 0x111F and 0x1150), so a cell that nothing wrote cannot
  // pass for a filled one.
  constexpr uint16_t kSentinel = 0x7777;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gBattleAnimSetup.state.distanceMode = static_cast<int16_t>(c.mode);
    uint16_t* bg1 = BgMapBuffer(1);
    for (int i = 0; i < 32 * 32; ++i) bg1[i] = kSentinel;
    // A copy, so that a case can set its own fill while the shared constant stays as the other
    // tests expect it.
    EfxBgLayer layer = kLayersTestBg;
    layer.fill = c.fill;
    Proc* proc = StartEfxBgLayer(layer, c.right ? EffectSlots::RightMain() : EffectSlots::LeftMain());
    for (int frame = 0; frame < c.frames; ++frame) Frame();
    for (int row : {0, 19}) {
      std::vector<int> columns;
      for (int column = 0; column < 32; ++column) {
        if (bg1[row * 32 + column] == c.entry) columns.push_back(column);
      }
      EXPECT_EQ(columns, c.columns) << "row " << row;
    }
    // Row 20 is the first one past a fill of 20 rows from row 0, so a fill that ran one row too
    // far would show here.
    for (int column = 0; column < 32; ++column) EXPECT_EQ(bg1[20 * 32 + column], kSentinel) << column;
    // Ends the layer before the next case refills the buffer, so that two layers never write BG1
    // together, and before the local `layer` goes out of scope.
    ProcTerminate(proc);
  }
}

// Background motion: a nudge by side at the start, a drift at every step,
// a scroll of its own that wraps, and a sweep of x by side.
TEST_F(EfxLayersTest, BackgroundsNudgeDriftWrapAndSweepBg1) {
  Install();
  // One frame of 60 steps keeps the layer alive well past the four steps that are looked at.
  const EfxFrame frames[] = {{0, 60}, {EFX_FRAME_END, 0}};
  struct Case {
    const char* name;
    EfxScrollMotion motion;
    bool right;
    std::vector<std::pair<int, int>> scrolls;  // at the start, then after steps 1, 2, 3 and 4
  };
  const std::vector<Case> cases = {
      {"nudge, left",
       {.startDx = 4, .startDy = 8},
       false,
       {{14, 28}, {14, 28}, {14, 28}, {14, 28}, {14, 28}}},
      {"nudge, right", {.startDx = 4, .startDy = 8}, true, {{6, 28}, {6, 28}, {6, 28}, {6, 28}, {6, 28}}},
      {"drift", {.stepDx = -1, .stepDy = 1}, true, {{10, 20}, {9, 21}, {8, 22}, {7, 23}, {6, 24}}},
      {"wrap", {.stepDx = 96, .wrapX = 240}, false, {{10, 20}, {96, 0}, {192, 0}, {48, 0}, {144, 0}}},
      {"sweep, left",
       {.sweepFrom = 2, .sweepSteps = 3, .sweepTo = 128},
       false,
       {{10, 20}, {10, 20}, {0, 20}, {64, 20}, {128, 20}}},
      {"sweep, right",
       {.sweepFrom = 2, .sweepSteps = 3, .sweepTo = 128},
       true,
       {{10, 20}, {10, 20}, {0, 20}, {-64 & 0x1FF, 20}, {-128 & 0x1FF, 20}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetBgScroll(1, 10, 20);
    // The layer has no maps, blend or end flags, so the scroll is the one thing each case looks
    // at.
    EfxBgLayer layer = {.header = EfxHeader("efxTestBG", kEfxLayerBg), .frames = frames};
    layer.motion = c.motion;
    Proc* proc = StartEfxBgLayer(layer, c.right ? EffectSlots::RightMain() : EffectSlots::LeftMain());
    // The scroll is 9 bits wide. Masking makes the sweep to the right comparable: -64 reads as 448
    // and -128 as 384.
    std::vector<std::pair<int, int>> scrolls = {{GetBgScrollWord(1) & 0x1FF, GetBgScrollY(1) & 0x1FF}};
    for (int step = 0; step < 4; ++step) {
      Frame();
      scrolls.emplace_back(GetBgScrollWord(1) & 0x1FF, GetBgScrollY(1) & 0x1FF);
    }
    EXPECT_EQ(scrolls, c.scrolls);
    ProcTerminate(proc);
  }
}

// The blend turns window 0 on; a layer that wants no windows clears all
// three enable bits after it, whichever kind it is.
TEST_F(EfxLayersTest, LayersThatWantNoWindowsClearTheEnableBitsAfterTheBlend) {
  Install();
  for (bool off : {false, true}) {
    SCOPED_TRACE(off);
    gDisplayRegisterShadow.displayControl = 0xC000;
    EfxBgLayer moving = kLayersTestBg;
    moving.windowsOff = off;
    Proc* proc = StartEfxBgLayer(moving, EffectSlots::LeftMain());
    EXPECT_EQ(gDisplayRegisterShadow.displayControl & 0xE000, off ? 0 : 0x2000);
    ProcTerminate(proc);
    // Set again because the moving layer has already changed these bits, and the still layer has
    // to face the same start.
    gDisplayRegisterShadow.displayControl = 0xC000;
    const EfxStaticBgLayer still = {.header = EfxHeader("efxTestBG", kEfxLayerStaticBg),
                                    .nearMap = gLayersTestMaps[0],
                                    .blend = 1,
                                    .lifetime = 3,
                                    .windowsOff = off};
    proc = StartEfxStaticBgLayer(still, EffectSlots::LeftMain());
    EXPECT_EQ(gDisplayRegisterShadow.displayControl & 0xE000, off ? 0 : 0x2000);
    ProcTerminate(proc);
  }
}

// A sprite layer: dx mirrored by side unless it holds on both sides, the
// priority bits it asks for, and a swap that loads its own colours and tiles.
TEST_F(EfxLayersTest, SpriteLayersPlacePrioritiseAndSwapTheirTiles) {
  const uint32_t list = AnimSpriteListWriter().Square(0, 1, 0, 0).Place(rom);
  AnimScriptWriter script;
  script.Frame(list, 8).End();
  const uint32_t address = script.Place(rom);
  std::vector<uint8_t> colours(32, 0);
  // Low byte first, these two bytes make colour 0x1234, which the palette buffer must hold once
  // the swap has run.
  colours[0] = 0x34;
  colours[1] = 0x12;
  const uint32_t palette = rom.Add(colours);
  const uint32_t tiles = rom.Add(EncodeLz77(std::vector<uint8_t>(64, 0xAB)));
  Install();
  const EfxScriptSwap swaps[] = {{2, {address, address, address, address}, palette, tiles}};
  const uint16_t* spriteColours = &gPaletteBuffer[(kFirstSpritePalette + kEfxObjPalette) * 16];
  for (uint8_t eitherSide : {0, 1}) {
    for (bool right : {false, true}) {
      SCOPED_TRACE(testing::Message() << "either side " << int{eitherSide} << " right " << right);
      // attrPriority is stored as the priority plus one, which lets 0 mean that none was asked
      // for. Here 1 + 1 asks for priority 1, which is 0x0400 in bits 10 and 11 of the sprite
      // attribute.
      const EfxObjLayer layer = {
          .header = EfxHeader("efxTestOBJ", kEfxLayerObj),
          .scripts = {address, address, address, address},
          .dx = 24,
          .lifetime = 4,
          .swaps = swaps,
          .swapCount = 1,
          .dxEitherSide = eitherSide,
          .attrPriority = 1 + 1,
      };
      AnimInstance* owner = right ? EffectSlots::RightMain() : EffectSlots::LeftMain();
      // Cleared in each pass, like the colour at the end of the loop; otherwise the 0xAB and
      // 0x1234 of the pass before would satisfy the checks without any swap.
      CurrentEfxResources().objGfxBuffer[0] = 0;
      Proc* proc = StartEfxObjLayer(layer, owner);
      const AnimInstance* sprite = EfxProcOf(proc)->anim;
      ASSERT_NE(sprite, nullptr);
      EXPECT_EQ(sprite->x, owner->x + (right || eitherSide ? 24 : -24));
      EXPECT_EQ(sprite->oamBase & 0x0C00, 0x0400);
      Frame();
      EXPECT_NE(spriteColours[0], 0x1234);
      Frame();
      EXPECT_EQ(spriteColours[0], 0x1234) << "the swap's colours";
      EXPECT_EQ(CurrentEfxResources().objGfxBuffer[0], 0xAB) << "the swap's tiles";
      ProcTerminate(proc);
      gPaletteBuffer[(kFirstSpritePalette + kEfxObjPalette) * 16] = 0;
    }
  }
}

// loadFirst is the strip entry plus one: 1 loads entry 0 at the start and 2 + 1 loads entry 2. As
// stored, the frames 2 and 1 then pick entries 2 and 1, so red goes 1, 3, 2 and stays at 2 after
// the end, since the layer does not put the old colours back.
TEST_F(EfxLayersTest, PaletteLayersLoadStripEntriesWhitenOnePaletteOrAskTheMember) {
  std::vector<uint8_t> strip(3 * 32);
  // Only the low byte of each colour is written. Red sits in the low five bits, so the three
  // palettes are told apart by red alone.
  for (size_t i = 0; i < strip.size(); i += 2) strip[i] = static_cast<uint8_t>(i / 32 + 1);  // red 1, 2, 3
  rom.PutBytes(0x08200000, strip);
  Install();
  const EfxFrame frames[] = {{2, 1}, {1, 1}, {EFX_FRAME_END, 0}};
  const uint16_t* bank1 = &gPaletteBuffer[kEfxBgPalette * 16];
  struct Case {
    EfxColorTransform transform;
    uint8_t sleep;
    std::vector<int> reds;  // colour 0's red at the start and after each frame
  };
  // Whitened: red 1 by level 2 is 1 + (30 x 4 >> 5) = 4, by level 1 2. The
  // member's routine makes red 10 + v, and one step slept delays it.
  const auto redOfValue = [](int v, uint16_t* out) {
    for (int i = 0; i < kColorsPerPalette; ++i) out[i] = static_cast<uint16_t>(10 + v);
    return v != 1;  // a value it cannot make loads nothing
  };
  // The routine case reads 10 at the start from value 0, 10 again during the slept step, 12 from
  // value 2, then 12 twice: once for the refused value 1 and once for the end.
  for (const Case& c : {Case{kEfxColorsAsStored, 0, {1, 3, 2, 2}}, Case{kEfxColorsWhitened, 0, {1, 4, 2, 2}},
                        Case{kEfxColorsByRoutine, 1, {10, 10, 12, 12, 12}}}) {
    const EfxBgColLayer layer = {
        .header = EfxHeader("efxTestBGCOL", kEfxLayerBgCol, 3, 10),
        .frames = frames,
        .strip = 0x08200000,
        .transform = c.transform,
        .loadFirst = 1,
        .sleep = c.sleep,
        .colors = redOfValue,
    };
    Proc* proc = StartEfxBgColLayer(layer, EffectSlots::LeftMain());
    std::vector<int> reds = {bank1[0] & 31};
    // Two frames of one step each and the end marker make three steps; a slept step comes on top.
    for (int frame = 0; frame < 3 + c.sleep; ++frame) {
      Frame();
      reds.push_back(bank1[0] & 31);
    }
    EXPECT_EQ(reds, c.reds) << c.transform;
    EXPECT_FALSE(ProcIsLive(proc)) << "the palette stays, the layer ends";
    EXPECT_EQ(gEfxFlags.efxLiveSubProcs, 0u);
  }
  // A layer may start on a later strip entry than its first.
  const EfxBgColLayer third = {.header = EfxHeader("efxTestBGCOL", kEfxLayerBgCol, 3, 10),
                               .frames = frames,
                               .strip = 0x08200000,
                               .loadFirst = 2 + 1};
  // Ended without a single step, so the colour read next can only come from the load at the start.
  ProcTerminate(StartEfxBgColLayer(third, EffectSlots::LeftMain()));
  EXPECT_EQ(bank1[0] & 31, 3);
}

// The sprite is optional to the layer: its proc still counts as live, counts down its lifetime and
// plays its sounds. Whatever waits on the live count therefore takes as long as it would with a
// sprite.
TEST_F(EfxLayersTest, ObjLayerWithoutAnInstanceKeepsItsTimeAndDrawsNothing) {
  Install();
  MapPlayRecorder sounds;
  sounds.WatchSongs({242});
  sounds.Start();
  Proc* proc = StartEfxObjLayer(kLayersTestUnplaced, EffectSlots::RightMain());
  ASSERT_NE(proc, nullptr);
  EXPECT_EQ(EfxProcOf(proc)->anim, nullptr);
  int frames = 0;
  std::vector<int> soundFrames;
  while (ProcIsLive(proc) && frames < 20) {
    // Cleared before every step and the recorder emptied after it, so a sound is booked to the
    // step that played it. The limit of 20 stops the loop should the layer never end.
    ClearSoundPlayedFlag();
    Frame();
    ++frames;
    sounds.Poll();
    if (!sounds.Values(MapPlayEvent::kSound).empty()) soundFrames.push_back(frames);
    sounds.Clear();
  }
  EXPECT_EQ(frames, 5) << "the lifetime runs as with a sprite";
  EXPECT_EQ(soundFrames, std::vector<int>{3}) << "and its sounds play on time";
  EXPECT_EQ(gEfxFlags.efxLiveSubProcs, 0u);
}

// The two pools fail differently. Without a free instance the layer still starts and runs its
// three steps undrawn; without a free proc the start returns null and the count stays as it was,
// so callers must expect a null proc.
TEST_F(EfxLayersTest, ObjLayerWithAFullInstancePoolAndAFullProcPool) {
  const uint32_t list = AnimSpriteListWriter().Square(0, 1, 0, 0).Place(rom);
  AnimScriptWriter script;
  script.Frame(list, 1).End();
  const uint32_t address = script.Place(rom);
  Install();
  const EfxObjLayer placed = {
      .header = EfxHeader("efxTestOBJ", kEfxLayerObj),
      .scripts = {address, address, address, address},
      .dx = 8,
      .dy = 8,
      .lifetime = 3,
      .attrAdd = 0x400,
  };
  Proc* proc = StartEfxObjLayer(placed, EffectSlots::LeftMain());
  AnimInstance* sprite = EfxProcOf(proc)->anim;
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->x, EffectSlots::kLeftX - 8) << "the offset is mirrored on the left";
  EXPECT_EQ(sprite->y, EffectSlots::kY + 8);
  EXPECT_EQ(sprite->oamBase, kEfxOamBase);
  EXPECT_EQ(sprite->oamAttrAdd & 0xC00, 0x400u);
  ProcTerminate(proc);
  EXPECT_EQ(sprite->state, 0) << "a layer ended early takes its sprite along";

  // Takes instances until CreateAnim returns null, which leaves none for the layer that starts
  // next.
  while (CreateAnim(kAnimEmptyScript, 0)) {
  }
  proc = StartEfxObjLayer(placed, EffectSlots::LeftMain());
  ASSERT_NE(proc, nullptr);
  EXPECT_EQ(EfxProcOf(proc)->anim, nullptr);
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_FALSE(ProcIsLive(proc));
  EXPECT_EQ(gEfxFlags.efxLiveSubProcs, 0u);

  // These procs halt and so never free their slots, which keeps the pool full while the two starts
  // are tried. The script is static because the procs go on using it.
  static constexpr ProcCommand kIdle[] = {ProcCmdName("idle"), ProcCmdHalt(), ProcCmdEnd()};
  while (ProcFreeCount() > 0) ProcSpawn(kIdle, 5);
  // The capture begins only once the pool is full. The first refused start writes its layer's name
  // and the second stays silent, so a log flooded by a full pool is avoided.
  StderrCapture capture;
  EXPECT_EQ(StartEfxObjLayer(placed, EffectSlots::LeftMain()), nullptr);
  EXPECT_EQ(StartEfxBgLayer(kLayersTestBg, EffectSlots::LeftMain()), nullptr);
  EXPECT_EQ(gEfxFlags.efxLiveSubProcs, 0u) << "a failed start counts nothing";
  const std::string log = capture.Take();
  EXPECT_NE(log.find("efxTestOBJ"), std::string::npos) << log;
  EXPECT_EQ(log.find("efxTestBG"), std::string::npos) << "logged once\n" << log;
}

// The emitter counts as a live layer beside its particles. Starting at frame 1 with interval 2,
// particles come at frames 1, 3 and 5 and end at 5, 7 and 9. At frame 5 the first particle and the
// emitter leave while the third particle joins, so the count goes from 3 to 2.
TEST_F(EfxLayersTest, EmitterStartsItsParticlesInTurn) {
  const uint32_t list = AnimSpriteListWriter().Square(0, 1, 0, 0).Place(rom);
  AnimScriptWriter script;
  script.Frame(list, 1).End();
  const uint32_t address = script.Place(rom);
  Install();
  const EfxObjLayer particle = {
      .header = EfxHeader("efxTestOBJRNDParticle", kEfxLayerObj),
      .scripts = {address, address, address, address},
      .lifetime = 4,
  };
  const EfxPoint points[] = {{10, -5}, {20, 0}};
  // Static, so that the lambda given as `emit` can append to it without a capture. It outlives
  // each case and is therefore cleared at the top of the loop.
  static std::vector<int> emitted;  // the member's own part: n, a call
  struct Case {
    EfxEmitPlace place;
    bool right;  // the owner's side
    int firstX;  // the first particle's x
    int firstY;
    uint16_t firstStep;
    int16_t lifetime;
    std::vector<int> live;  // efxLiveSubProcs after frames 1-10
  };
  const int y = EffectSlots::kY;
  // Read as emitter plus particles: 1 + 1 at frame 1, 1 + 2 at frame 3, then 0 + 2 at frame 5, one
  // particle left at frame 7 and none at frame 9.
  const std::vector<int> fromFrame1 = {2, 2, 3, 3, 2, 2, 1, 1, 0, 0};
  // Particles at frames 2, 4 and 6; the emitter ends at frame 8 with the second.
  const std::vector<int> fromFrame2 = {1, 2, 2, 3, 3, 3, 3, 1, 1, 0};
  // Only the first point, (10, -5), is checked. Mirrored, its x is subtracted for a left owner;
  // facing, it is subtracted for a right owner and added for a left one; on screen, the owner's
  // place is not used at all. The y part is added unchanged in the four cases that start from the
  // owner.
  const Case cases[] = {
      {kEfxEmitFromOwnerMirrored, false, EffectSlots::kLeftX - 10, y - 5, 0, 0, fromFrame1},
      {kEfxEmitFromOwner, false, EffectSlots::kLeftX + 10, y - 5, 0, 0, fromFrame1},
      {kEfxEmitFromOwnerFacing, true, EffectSlots::kRightX - 10, y - 5, 0, 0, fromFrame1},
      {kEfxEmitFromOwnerFacing, false, EffectSlots::kLeftX + 10, y - 5, 0, 0, fromFrame1},
      {kEfxEmitOnScreen, true, 10, -5, 2, 8, fromFrame2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "place " << int{c.place} << " right " << c.right);
    // Each case rebuilds the procs, the sprites and the flags, so that its counts and its first
    // sprite owe nothing to the case before.
    ProcSystemInit();
    EffectSlots::Install();
    gEfxFlags = {};
    emitted.clear();
    const EfxEmitterLayer emitter = {
        .header = EfxHeader("efxTestOBJRND", kEfxLayerEmitter),
        .interval = 2,
        .count = 3,
        .positions = points,
        .positionCount = 2,
        .place = c.place,
        .particle = &particle,
        .sounds = {242, 250},
        .firstStep = c.firstStep,
        .lifetime = c.lifetime,
        .emit = [](const EfxEmitterLayer&, AnimInstance*, int n) { emitted.push_back(n); },
    };
    MapPlayRecorder sounds;
    sounds.WatchSongs({242, 250});
    sounds.Start();
    Proc* proc = StartEfxEmitter(emitter, c.right ? EffectSlots::RightMain() : EffectSlots::LeftMain());
    std::vector<int> live, played;
    std::vector<std::pair<int, int>> places;
    bool placed = false;
    for (int frame = 1; frame <= 10; ++frame) {
      ClearSoundPlayedFlag();
      Frame();
      live.push_back(static_cast<int>(gEfxFlags.efxLiveSubProcs));
      sounds.Poll();
      for (int sound : sounds.Values(MapPlayEvent::kSound)) played.push_back(sound);
      sounds.Clear();
      // `placed` changes only after the whole pool has been searched. The first frame with an
      // effect sprite thus records every such sprite, and a single expected place also means that
      // no second particle came out with the first.
      for (const AnimInstance& anim : gAnimInstances) {
        if (!placed && anim.state && anim.oamBase == kEfxOamBase) places.emplace_back(anim.x, anim.y);
      }
      placed = !places.empty();
    }
    // Particles take 4 steps from the frame after their start; the emitter
    // ends with its third, or at its lifetime.
    EXPECT_EQ(live, c.live);
    // Three particles share two sounds, so the third goes back to the first one.
    EXPECT_EQ(played, (std::vector<int>{242, 250, 242}));
    EXPECT_EQ(places, (std::vector<std::pair<int, int>>{{c.firstX, c.firstY}}));
    EXPECT_EQ(emitted, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(ProcIsLive(proc));
  }
}

// The first sound comes after a full interval and not at the start. With interval 8, twenty steps
// give steps 8 and 16, and the next would be 24. The follower has no end of its own, so whoever
// starts it must end it or the live count never returns to 0.
TEST_F(EfxLayersTest, SoundFollowerRepeatsItsSoundUntilEnded) {
  Install();
  const EfxSoundFollower follower = {
      .header = EfxHeader("efxTestSE", kEfxLayerSoundFollower),
      .sound = 250,
      .interval = 8,
  };
  MapPlayRecorder sounds;
  sounds.WatchSongs({250});
  sounds.Start();
  Proc* se = StartEfxSoundFollower(follower, EffectSlots::RightMain());
  EXPECT_EQ(gEfxFlags.efxLiveSubProcs, 1u);
  std::vector<int> soundFrames;
  for (int frame = 1; frame <= 20; ++frame) {
    ClearSoundPlayedFlag();
    Frame();
    sounds.Poll();
    if (!sounds.Values(MapPlayEvent::kSound).empty()) soundFrames.push_back(frame);
    sounds.Clear();
  }
  EXPECT_EQ(soundFrames, (std::vector<int>{8, 16}));
  EXPECT_TRUE(ProcIsLive(se)) << "until its owner ends it";
  ProcTerminate(se);
  EXPECT_EQ(gEfxFlags.efxLiveSubProcs, 0u);
}

// Each colour of the buffer equals its own index, so a kept colour 35 must read 35 in palette
// memory. While it holds, the flash takes back the upload request, which would otherwise put the
// normal palette over the white.
TEST_F(EfxLayersTest, FlashHoldsForItsVblanksKeepingBanksThenTheBufferReturns) {
  for (int i = 0; i < kPaletteBufferColors; ++i) gPaletteBuffer[i] = static_cast<uint16_t>(i);
  StartEfxFade(kLayersTestFlash, EffectSlots::LeftMain(), 4, 0);
  std::string seen;
  for (int vblank = 0; vblank < 6; ++vblank) {
    // The request is raised and colour 5 blanked before every vblank, so a 'W' means that this
    // very vblank wrote the white and cancelled the upload. A '-' means the request was left
    // standing for the normal upload.
    PaletteUploadRequest() = 1;
    ConsoleAddress<uint16_t>(kPaletteBase)[5] = 0;
    VBlank();
    if (PaletteUploadRequest() == 0) {
      seen += Hardware(5) == 0x7FFF && Hardware(2 * 16 + 3) == 2 * 16 + 3 ? 'W' : '?';
    } else {
      seen += '-';
    }
  }
  EXPECT_EQ(seen, "WWWW--") << "four white vblanks with bank 2 kept, then the upload";
  EXPECT_EQ(gProcTreeRoots[0], nullptr);
}

// A hold of 10 lasts 11 vblanks and a ramp of 20 takes 21, from full white to the normal colour.
// That puts the ramp at indices 11 to 31, with index 20 part of the way down, and the request for
// the buffer at index 32.
TEST_F(EfxLayersTest, WhiteInHoldsThenFadesBack) {
  // With a black buffer the normal red is 0, so the recorded reds fall from 31 to 0 and show the
  // ramp directly.
  for (int i = 0; i < kPaletteBufferColors; ++i) gPaletteBuffer[i] = 0;
  StartEfxFade(kLayersTestWhiteIn, EffectSlots::LeftMain(), 10, 20);
  std::vector<int> reds;
  for (int vblank = 0; vblank < 34; ++vblank) {
    PaletteUploadRequest() = 0;
    VBlank();
    // -1 marks a vblank in which the fade asked for the upload. It lies outside the range of a red
    // value, so it cannot be mistaken for one.
    reds.push_back(PaletteUploadRequest() ? -1 : Hardware(7) & 31);
  }
  EXPECT_EQ(std::vector<int>(reds.begin(), reds.begin() + 12), std::vector<int>(12, 31))
      << "11 held frames and the ramp's first";
  EXPECT_LT(reds[20], 31);
  EXPECT_GT(reds[20], 0);
  EXPECT_EQ(reds[31], 0) << "the ramp's 21st frame is the normal colour";
  EXPECT_EQ(reds[32], -1) << "then the palette buffer returns";
  EXPECT_EQ(gProcTreeRoots[0], nullptr);
}

// A member of rows at frames 1 (layer), near 3 / far 5 (hit), a miss branch
// and a sound, d + 2 (pan), the end.
uint32_t gLayersTestTimelineMaps[2];
// Uses the two-map frames without a blend, so in the timeline test its only visible mark is the
// map in BG1.
constexpr EfxBgLayer kLayersTestTimelineBg = {
    .header = EfxHeader("efxTestTimelineBG", kEfxLayerBg),
    .frames = kLayersTestFrames,
    .nearMaps = gLayersTestTimelineMaps,
    .end = kEfxEndClearMap,
};
// Under the near-column rule a row runs at nearFrame in mode 0 and at frame in modes 1 and 2, here
// 3 or 5. `variants` is a mask, so 1 << 1 limits a row to variant 1, and 0 leaves it open to both
// variants tried. On a miss the scroll row that shares the branch's frame does nothing, yet the
// end row still runs.
constexpr EfxTimelineRow kLayersTestRows[] = {
    {.frame = 1, .action = kEfxActLayer, .at = kEfxAtCaster, .layer = &kLayersTestTimelineBg.header},
    {.frame = 5,
     .nearFrame = 3,
     .rule = kEfxFrameNearColumn,
     .action = kEfxActHit,
     .args = {kEfxHitStandard}},
    {.frame = 5, .nearFrame = 3, .rule = kEfxFrameNearColumn, .action = kEfxActMissBranch},
    {.frame = 5, .nearFrame = 3, .rule = kEfxFrameNearColumn, .action = kEfxActHitSound},
    {.frame = 5, .nearFrame = 3, .rule = kEfxFrameNearColumn, .action = kEfxActScroll, .args = {2, 7, 0}},
    {.frame = 2, .rule = kEfxFramePlusD, .action = kEfxActPan, .args = {-1}},
    {.frame = 6, .action = kEfxActQuake, .variants = 1 << 1, .args = {3}},
    // Variant 1 also shakes: the magic quake, the window and its second raster.
    {.frame = 7, .action = kEfxActMagicQuake, .variants = 1 << 1, .args = {1, 2}},
    {.frame = 7, .action = kEfxActRestWin, .variants = 1 << 1, .args = {1, 1, 1}},
    {.frame = 8, .action = kEfxActEnd, .args = {kEfxEndGlow | kEfxEndTurnMarkAlways}},
};
constexpr EfxTimeline kLayersTestTimeline = {
    .header = EfxHeader("efxTest", kEfxLayerTimeline),
    .rows = kLayersTestRows,
    .rowCount = static_cast<uint16_t>(std::size(kLayersTestRows)),
};

// Each case plays the whole timeline and writes one line per frame in which something is first
// seen. The layer row is due at frame 1 but its map shows at frame 2, because a layer draws from
// the step after its start. The end row acts at frame 8, and the member's own proc is gone one
// step later.
TEST_F(EfxLayersTest, TimelineRowsByDistanceMissAndVariant) {
  gLayersTestTimelineMaps[0] = gLayersTestTimelineMaps[1] = PlaceMap(1);
  Install();
  struct Case {
    int distance;
    int isMiss;
    int variant;
    std::string trace;
  };
  // Mode 0's pan row starts nothing (no pan at near distance); mode 1's
  // (d + 2 = 18) and mode 2's (26) come after the end: never.
  const Case cases[] = {
      {0, 0, 0, "1: glow\n2: BG\n3: hit efxHPBar 1 efxHitQuake scroll\n8: end turn\n9: over\n"},
      {1, 1, 0, "1: glow\n2: BG\n5: hit efxAvoid 1\n8: end turn\n9: over\n"},
      {2, 0, 1,
       "1: glow\n2: BG\n5: hit efxHPBar 1 efxHitQuake scroll\n6: efxQuake\n"
       "7: efxMagicQUAKE efxRestWINH efxTwobaiRST\n8: end turn\n9: over\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    ProcSystemInit();
    EffectSlots::Install();
    gEfxFlags = {};
    gBattleAnimSetup.state.distanceMode = static_cast<int16_t>(c.distance);
    gBattleAnimSetup.roundHp[1] = 20;
    gBattleAnimSetup.roundHp[3] = 14;
    SetBgScroll(2, 0, 0);
    const EfxStarterRow starter = {&kLayersTestTimeline, 1, 0, static_cast<uint8_t>(c.variant), 0};
    Proc* main = StartEfxMember(starter, EffectSlots::LeftMain());
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(gEfxFlags.efxSpellActive, 1u);
    // Set on the running proc after the start and before the first frame, so that the miss branch
    // finds it when its row comes due.
    EfxProcOf(main)->isMiss = static_cast<uint8_t>(c.isMiss);
    // The glow is looked for before any step has run, so it has to come from the start call and
    // not from a row.
    std::string trace = gSpellCastFxProc != nullptr ? "1: glow\n" : "";
    AnimInstance* opponent = EffectSlots::RightMain();
    // These flags make each event appear once, at the first frame that shows it. Without them a
    // hit mark or a live reaction would be written again on every later frame.
    bool hitSeen = false, bgSeen = false, endSeen = false, reactionSeen = false;
    std::set<std::string> quakesSeen;
    for (int frame = 1; frame <= 30 && ProcIsLive(main); ++frame) {
      Frame();
      std::string line;
      if (!bgSeen && BgMapBuffer(1)[0] != 0) {
        line += " BG";
        bgSeen = true;
      }
      if (!hitSeen && opponent->roundState & kRoundStateHitMark) {
        line += " hit";
        hitSeen = true;
      }
      // The reaction is looked up by name over the whole pool, so the test need not know which
      // tree it runs in. The digit after the name is 1 when its bar belongs to the right side,
      // which here is the opponent of the left caster.
      for (Proc& proc : gProcPool) {
        if (reactionSeen || !ProcIsLive(&proc) || !proc.name) continue;
        const std::string name = proc.name;
        if (name != "efxHPBar" && name != "efxAvoid") continue;
        line += " " + name + " " + std::to_string(IsAnimOnRight(HitReactionOf(&proc)->barAnim));
        reactionSeen = true;
      }
      // efxFarAttack is watched although no expected trace contains it, so an unexpected start of
      // that proc would fail the comparison.
      for (const char* name :
           {"efxHitQuake", "efxQuake", "efxFarAttack", "efxMagicQUAKE", "efxRestWINH", "efxTwobaiRST"}) {
        bool live = false;
        for (const Proc& proc : gProcPool)
          live |= ProcIsLive(&proc) && proc.name && std::string(proc.name) == name;
        if (live && !quakesSeen.count(name)) line += std::string(" ") + name;
        if (live) quakesSeen.insert(name);
      }
      // Put back to 0 once seen, so the scroll is reported at the frame that set it and not on
      // each frame after.
      if (GetBgScrollWord(2) == 7) {
        line += " scroll";
        SetBgScroll(2, 0, 0);
      }
      if (gEfxFlags.efxSpellActive == 0 && !endSeen) {
        line += " end";
        endSeen = true;
      }
      // The bit is cleared after it is noted. If it were set a second time, the trace would gain
      // another "turn" and no longer match.
      if (opponent->roundState & kRoundStateNextRound) {
        line += " turn";
        opponent->roundState &= static_cast<uint16_t>(~kRoundStateNextRound);
      }
      if (!ProcIsLive(main)) line += " over";
      if (!line.empty()) trace += std::to_string(frame) + ":" + line + "\n";
    }
    EXPECT_EQ(trace, c.trace);
    // The glow runs in tree 4, which Frame does not step, so it is run on here until it has gone,
    // for at most 30 steps.
    for (int frame = 0; frame < 30 && gSpellCastFxProc != nullptr; ++frame) ProcRunTree(gProcTreeRoots[4]);
    EXPECT_EQ(gSpellCastFxProc, nullptr) << "the end row let the glow go";
    EXPECT_EQ(gEfxFlags.efxSpellActive, 0u);
    // The window shake steps in the blank.
    for (int frame = 0; frame < 3 && gEfxFlags.efxLiveSubProcs != 0; ++frame) VBlank();
    EXPECT_EQ(gEfxFlags.efxLiveSubProcs, 0u) << "the layer ended too";
  }
}

}  // namespace efx_layers_test
