// The ending's logo sequence (bands, zoom, flash, pictures) and credits
// (roll, sections, illustrations, skip, end card) on synthetic pictures.
#include "flow/ending_credits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "battleanim/efx_palette.h"
#include "data/ending_credits_data.h"
#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_buffer.h"
#include "engine/sound/music_control.h"
#include "engine/text/font.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/save/play_records.h"
#include "rules/save/save_memory.h"
#include "tests/harness/ending_credits_rom.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/ui/interface_test_support.h"

namespace ending_credits_test {

// The script halts at once, so a proc spawned from it stays alive as the parent that the logo
// sequence or the credits hold. The tests read its holdCount to see when they have let go.
constexpr ProcCommand kHeldEventScript[] = {ProcCmdHalt(), ProcCmdEnd()};
constexpr int kLanguage = 2;
constexpr int kLogoPaletteFirstColor = 16 * (16 + 2);

uint8_t VramByte(uint32_t address) { return *ConsoleAddress<uint8_t>(address); }

// Shared set-up for both halves of the ending: one ROM image with all the synthetic pictures, and
// one held event proc to start them from.
class EndingCreditsTest : public InterfaceTest {
 protected:
  // The pictures and songs have to be in rom_ before Install, and SoundInit comes after it. Tests
  // that loop over variants call this again to start the next pass afresh.
  void SetUp() override {
    InterfaceTest::SetUp();
    InitKeyState(gKeyState);
    SetLanguage(kLanguage);
    PutEndingLogoPictures(rom_);
    PutCreditsPictures(rom_);
    AddSilentSongs(rom_, {60, 61});
    rom_.Put32(0x09200000, 0);  // every table and picture lies below
    rom_.Install();
    SoundInit();
    event_ = ProcSpawn(kHeldEventScript, 3);
  }

  // One frame: the keys, fresh sprite layers, trees 3 and 4 (the fades).
  void Frame(uint16_t held = 0) {
    // The keys go in before the trees run, so the procs see them in the same frame. A call without
    // an argument releases them, which makes Frame(key) followed by Frame() a one-frame press.
    FeedKeyState(gKeyState, held);
    RunFrame();
    RunTree(4);
  }

  static void MarkGameCompleted() {
    ProbeSaveRam();
    FormatSaveRam();
    SetHeaderCompletionBit();
    // A failing ASSERT returns from this helper alone; the calling test goes on.
    ASSERT_TRUE(HasCompletedGameMark());
  }

  RomBuilder rom_;
  Proc* event_ = nullptr;
};

// ---- The logo sequence ----

class EndingLogoTest : public EndingCreditsTest {
 protected:
  // Variant 1 takes sequence A and any other value sequence B; the tests pass 0 for B.
  Proc* Start(int variant) {
    if (variant == 1) {
      StartEndingLogoSequenceA(event_);
    } else {
      StartEndingLogoSequenceB(event_);
    }
    return ProcFindByScript(kEndingLogoSequenceScript);
  }
  // The proc is looked up again on every call, so this is for use while the sequence runs; after
  // its end the lookup gives null.
  static EndingLogoSequenceState* Sequence() {
    return ProcUserArea<EndingLogoSequenceState>(ProcFindByScript(kEndingLogoSequenceScript));
  }
  // Null before the logo starts and after it ends, which the tests use as their signal for both
  // moments.
  static Proc* Logo() { return ProcFindByScript(kEndingLogoScript); }

  // The four entries of band `band`'s block k.
  static std::array<uint16_t, 4> Block(int band, int k) {
    // The map is 32 entries wide. Band 0 lies on rows 7-8, band 1 on 9-10 and band 2 on 11-12.
    // Block 0 covers columns 28-29 and block 14 columns 0-1, so k counts from the right edge to
    // the left.
    const uint16_t* top = BgMapBuffer(1) + (7 + 2 * band) * 32 + 28 - 2 * k;
    return {top[0], top[1], top[32], top[33]};
  }
  // Palette 5 with tile 0x100 + level, the lower pair 32 tiles further on. Level 16, for example,
  // gives 0x5110, 0x5111, 0x5130 and 0x5131.
  static std::array<uint16_t, 4> WipingIn(int level) {
    return {static_cast<uint16_t>(0x5100 + level), static_cast<uint16_t>(0x5101 + level),
            static_cast<uint16_t>(0x5120 + level), static_cast<uint16_t>(0x5121 + level)};
  }
  // Bit 0x400 mirrors a tile horizontally, so the left and right tiles of the block also trade
  // places to mirror it as a whole.
  static std::array<uint16_t, 4> WipingOut(int level) {
    return {static_cast<uint16_t>(0x5501 + level), static_cast<uint16_t>(0x5500 + level),
            static_cast<uint16_t>(0x5521 + level), static_cast<uint16_t>(0x5520 + level)};
  }
};

// One block's expected level at one step. For t 5, band 0, k 14 wiping in: 28 - 14 - 5 = 9, 16 - 9
// = 7, rounded down to 6. Band 1's offset is one less, which gives 8.
struct BandCase {
  int t;
  int band;  // offsets 28, 27, 26
  int k;
  int level;
};

TEST_F(EndingLogoTest, BandsWipeInAndOutBlockByBlock) {
  // Wiping in, level = (16 - clamp(offset - k - t, 0, 16)) rounded down to even.
  const std::vector<BandCase> in = {
      {0, 0, 0, 0},    {5, 0, 14, 6},  {5, 1, 14, 8},  {5, 2, 14, 8},  {10, 2, 14, 14},
      {13, 2, 14, 16}, {20, 1, 3, 12}, {27, 0, 0, 14}, {27, 1, 0, 16}, {27, 2, 0, 16},
  };
  // Wiping out, level = clamp(offset - k - t, 0, 16) rounded down to even.
  const std::vector<BandCase> out = {
      {0, 0, 0, 16}, {0, 2, 14, 12}, {5, 1, 14, 8}, {14, 0, 5, 8}, {14, 2, 5, 6}, {27, 0, 0, 0},
  };
  Start(1);
  Frame();  // the first frame sleeps
  for (int t = 0; t < 28; ++t) {
    // The counter is read before the frame runs, so it names the step that the next Frame draws
    // and that the cases are compared with.
    ASSERT_EQ(Sequence()->frameCounter, t);
    // Cleared first, so that a set bit 1 afterwards can come from this frame alone.
    BgMapUploadFlags() = 0;
    Frame();
    EXPECT_TRUE(BgMapUploadFlags() & 2) << "BG1 uploaded every frame";
    for (const BandCase& c : in) {
      if (c.t == t) {
        EXPECT_EQ(Block(c.band, c.k), WipingIn(c.level)) << "t " << t << " band " << c.band;
      }
    }
  }
  ASSERT_NE(Logo(), nullptr) << "the logo starts after 28 frames";
  // The wipe-out begins once the logo has been held.
  int frames = 0;
  while (Sequence()->frameCounter == 0 && frames++ < 200) Frame();
  // The wait ends with the counter already at 1, so step 0 is on the map before the first pass.
  // The checks therefore come ahead of Frame, with t - 1 as the step, and 27 more frames reach
  // step 27.
  for (int t = 1; t <= 28; ++t) {
    for (const BandCase& c : out) {
      if (c.t == t - 1) {
        EXPECT_EQ(Block(c.band, c.k), WipingOut(c.level)) << "t " << c.t << " band " << c.band;
      }
    }
    if (t < 28) Frame();
  }
  EXPECT_EQ(Logo(), nullptr) << "the wipe-out's end ends the logo";
  const DisplayRegisterShadow& shadow = gDisplayRegisterShadow;
  // The mask drops the register's two unused top bits.
  EXPECT_EQ(shadow.blendControl & 0x3FFF, 0x1E41) << "alpha, BG0 over BG1-BG3 and sprites";
  EXPECT_EQ(shadow.blendAlpha[0], 16);
  EXPECT_EQ(shadow.blendAlpha[1], 16);
}

// What the logo showed in one of its frames.
struct LogoFrame {
  // One sample of the logo: its sprite's x, the fourth parameter of affine group 0 in 8.8 fixed
  // point, and the first colour of its palette.
  int x;
  int16_t verticalParameter;
  uint16_t color;
};

TEST_F(EndingLogoTest, TheLogoZoomsFlashesAndHolds) {
  Start(1);
  std::vector<LogoFrame> shown;
  int frames = 0;
  while (!Logo() && frames++ < 100) Frame();
  // The logo's frames until the wipe-out begins.
  while (Sequence()->frameCounter == 0 && frames++ < 300) {
    // Sampled before Frame, because the frame that made the logo appear has already queued its
    // first image.
    const std::vector<QueuedSprite> queued = QueuedInLayer(0);
    ASSERT_EQ(queued.size(), 1u) << "logo frame " << shown.size();
    EXPECT_EQ(queued[0].y, 64);
    EXPECT_EQ(queued[0].list, kEndingLogoSprites);
    // The hardware spreads an affine group's four parameters over the last halfword of four
    // successive sprite entries. Entries 1 and 2 hold the shear terms, and both being 0 means no
    // rotation.
    const SpriteEntry* group0 = ShadowSpriteTable();
    EXPECT_EQ(group0[0].affine, 256) << "horizontal scale 1";
    EXPECT_EQ(group0[1].affine | group0[2].affine, 0);
    shown.push_back(
        {queued[0].x, static_cast<int16_t>(group0[3].affine), gPaletteBuffer[kLogoPaletteFirstColor]});
    Frame();
  }
  // 17 frames of zoom (t 0 to 16), 9 of flash in, 9 of flash out and 32 of hold make 67. It is an
  // ASSERT because the checks below index by these boundaries.
  ASSERT_EQ(shown.size(), 17u + 9 + 9 + 32) << "the wipe-out waits for 32 frames of hold";
  // Zoom: height b = 2 + 254 t / 16 drawn through a vertical parameter 65536 / b.
  struct Zoom {
    int t, x;
    int16_t parameter;
  };
  // Both divisions truncate. At t 4, b = 2 + 63 = 65 and 65536 / 65 = 1008. At t 0, b = 2 gives
  // 32768, which wraps to -32768 in 16 bits. The x values follow 24 t / 16, so t 15 gives 22.
  for (const Zoom& z : {Zoom{0, 0, -32768}, Zoom{1, 1, 3855}, Zoom{4, 6, 1008}, Zoom{8, 12, 508},
                        Zoom{15, 22, 273}, Zoom{16, 24, 256}}) {
    EXPECT_EQ(shown[z.t].x, z.x) << "t " << z.t;
    EXPECT_EQ(shown[z.t].verticalParameter, z.parameter) << "t " << z.t;
  }
  // Flash: the colours lightened by 0, 2 .. 16, then back down.
  const auto lightened = [](int level) {
    uint16_t palette[16 * 19] = {};
    palette[kLogoPaletteFirstColor] = EndingLogoColor(1);
    FadePaletteToWhite(palette, 18, 1, level);
    return palette[kLogoPaletteFirstColor];
  };
  for (int t = 0; t <= 8; ++t) {
    // Both runs include their end points, so full white shows in two successive frames, 25 and 26.
    EXPECT_EQ(shown[17 + t].color, lightened(2 * t)) << "in, t " << t;
    EXPECT_EQ(shown[26 + t].color, lightened(16 - 2 * t)) << "out, t " << t;
  }
  EXPECT_EQ(lightened(16), 0x7FFF);
  // From the end of the zoom on, the size and position must stay put while the colours change.
  for (size_t i = 17; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i].x, 24);
    EXPECT_EQ(shown[i].verticalParameter, 256);
  }
  EXPECT_EQ(shown.back().color, EndingLogoColor(1));
}

TEST_F(EndingLogoTest, SixPicturesPlayTwoFramesEachFromAlternateTileHalves) {
  Start(0);
  EXPECT_EQ(VramByte(0x06002800), EndingPictureTileByte(0))
      << "the first picture's tiles come with the set-up";
  // The scroll register has nine bits, so -44 is compared as 468.
  EXPECT_EQ(GetBgScrollY(0) & 0x1FF, -44 & 0x1FF);
  int frames = 0;
  while (!Logo() && frames++ < 100) Frame();
  while (Logo() && frames++ < 300) Frame();
  const uint16_t* bg0 = BgMapBuffer(0);
  for (int k = 0; k < 6; ++k) {
    // A picture takes two frames. The first points the map at the tiles already loaded, and the
    // second loads the next picture into the half that is not on show.
    BgMapUploadFlags() = 0;
    Frame();  // the map
    // Tile numbers count 32-byte tiles: 0x140 is the half at 0x06002800 and 0x200 the one at
    // 0x06004000. The offset is added to the entries of the picture's own map.
    const int tile = k % 2 == 0 ? 0x140 : 0x200;
    EXPECT_EQ(bg0[0], EndingPictureMapEntry(k) + tile) << "picture " << k;
    EXPECT_EQ(bg0[351], EndingPictureMapEntry(k) + tile) << "11 rows get the offset";
    EXPECT_EQ(bg0[352], EndingPictureMapEntry(k)) << "the rest does not";
    EXPECT_TRUE(BgMapUploadFlags() & 1);
    Frame();  // the next picture's tiles
    // The sixth picture has no successor to load.
    if (k < 5) {
      const uint32_t half = (k + 1) % 2 == 0 ? 0x06002800 : 0x06004000;
      EXPECT_EQ(VramByte(half), EndingPictureTileByte(k + 1)) << "picture " << k + 1;
      EXPECT_EQ(VramByte(k % 2 == 0 ? 0x06002800 : 0x06004000), EndingPictureTileByte(k))
          << "the shown one stays";
    }
  }
  Frame();  // the end step
  EXPECT_EQ(bg0[0], 0);
  // This entry is the corner of band 0's block 0, so the bands' map is cleared too.
  EXPECT_EQ(BgMapBuffer(1)[7 * 32 + 28], 0);
  EXPECT_EQ(GetBgScrollY(0), 0);
  EXPECT_EQ(gDisplayRegisterShadow.blendControl & 0xC0, 0) << "no blending";
}

TEST_F(EndingLogoTest, EachVariantHasItsSongLogoAndColours) {
  for (int variant : {1, 0}) {
    SCOPED_TRACE(variant);
    SetUp();
    Start(variant);
    const DisplayRegisterShadow& shadow = gDisplayRegisterShadow;
    // No frame has run yet, so everything up to the backdrop check is the work of the start call
    // itself.
    EXPECT_EQ(shadow.displayControl & kDisplayAllLayers, 0x1C00) << "BG2, BG3 and sprites";
    EXPECT_EQ(Reg16(kRegDisplayControl) & kDisplayAllLayers, 0x1C00) << "flushed at once";
    EXPECT_EQ(shadow.blendControl & 0x3FFF, 0x1C42) << "alpha, BG1 over BG2, BG3 and sprites";
    EXPECT_EQ(shadow.blendAlpha[0], 4);
    EXPECT_EQ(shadow.blendAlpha[1], 12);
    EXPECT_EQ(VramByte(0x06014000), EndingLogoTileByte(variant, kLanguage));
    EXPECT_EQ(gPaletteBuffer[kLogoPaletteFirstColor], EndingLogoColor(variant));
    EXPECT_EQ(VramByte(0x06002000), kEndingBandTileByte);
    EXPECT_EQ(gPaletteBuffer[16 * 5], kEndingBandColor);
    EXPECT_EQ(gPaletteBuffer[1], kEndingPictureColor);
    EXPECT_EQ(gPaletteBuffer[0], 0) << "black backdrop";
    // The first frame is the script's sleep; the song and the full set of layers are checked after
    // the second.
    Frame();
    Frame();
    EXPECT_EQ(GetPlayingSongId(), variant == 1 ? 60 : 61);
    EXPECT_EQ(shadow.displayControl & kDisplayAllLayers, kDisplayAllLayers);
  }
}

TEST_F(EndingLogoTest, TheSequenceBlocksItsEventUntilItEnds) {
  Start(1);
  EXPECT_NE(event_->holdCount, 0);
  int frames = 0;
  while (event_->holdCount != 0 && frames < 1000) {
    Frame();
    ++frames;
  }
  // Sleep 1, 28 frames of bands, the logo's 17 + 9 + 9 + 32, 28 frames of
  // bands, 12 of pictures, then the end step and its sleep of 8.
  EXPECT_EQ(frames, 1 + 28 + 67 + 28 + 12 + 8);
  EXPECT_EQ(ProcFindByScript(kEndingLogoSequenceScript), nullptr);
}

// ---- The credits ----

class CreditsRollTest : public EndingCreditsTest {
 protected:
  void Start() {
    BeginEndingCredits(event_);
    ASSERT_NE(Credits(), nullptr);
  }
  static Proc* Credits() { return ProcFindByScript(kEndingCreditsScript); }
  // Reads the live proc's state, so it is for use while the credits run; the last test checks that
  // the proc is gone afterwards.
  static CreditsState* State() { return ProcUserArea<CreditsState>(Credits()); }
  // Null whenever no illustration is on screen.
  static Proc* Shown() { return ProcFindByScript(kCreditsIllustrationScript); }

  // Frames while the roll runs: until its scroll step ends.
  template <typename Check>
  int Roll(Check check, uint16_t held = 0, int limit = 20000) {
    // The end card's timer becomes non-zero when the scroll step ends, and check also runs after
    // that last frame. Even at 128 a frame throughout, 21 sections of 65536 take 10752 frames,
    // well inside the default limit.
    int frames = 0;
    while (State()->endCardTimer == 0 && frames < limit) {
      Frame(held);
      ++frames;
      check(frames);
    }
    return frames;
  }
};

TEST_F(CreditsRollTest, EightFastFramesThenHalfAPixelEach) {
  Start();
  for (int frame = 1; frame <= 40; ++frame) {
    Frame();
    // Positions count 256 to a pixel, so >> 12 gives 16-pixel rows and >> 16 gives 256-pixel
    // sections. The fast step of 1920 is 7.5 pixels. After 40 frames the position is 15360 + 32 x
    // 128 = 19456: pixel 76, row 4, section 0.
    const int position = std::min(frame, 8) * 1920 + std::max(frame - 8, 0) * 128;
    EXPECT_EQ(State()->position, position) << "frame " << frame;
    EXPECT_EQ(State()->section, position >> 16);
    EXPECT_EQ(State()->row, position >> 12);
    EXPECT_EQ(GetBgScrollY(0), (position >> 8) & 0xFF);
  }
  const DisplayRegisterShadow& shadow = gDisplayRegisterShadow;
  EXPECT_EQ(shadow.displayControl & kDisplayAllLayers, 0x0900) << "BG0 and BG3";
  EXPECT_EQ(gPaletteBuffer[16 * 7], kCreditsTextColor);
  EXPECT_EQ(gPaletteBuffer[16 * 8], 0) << "the rest cleared";
}

TEST_F(CreditsRollTest, SectionsLoadSixteenPixelsInAndRowsStreamAhead) {
  Start();
  std::vector<int> loaded;
  Roll([&](int frame) {
    CreditsState* s = State();
    const int y = s->position >> 8;
    // While paused an illustration may move the roll after it has streamed.
    const bool paused = s->flags & kCreditsRollPaused;
    if (!paused) {
      EXPECT_EQ(GetBgScrollY(0), y & 0xFF);
    }
    // 255 stands for no section loaded yet. A change against the last one noted marks the frame of
    // a load, so the block below runs once for each load.
    if (s->lastSection != (loaded.empty() ? 255 : loaded.back())) {
      const int section = s->lastSection;
      loaded.push_back(section);
      EXPECT_EQ(section, s->position >> 16) << "frame " << frame;
      EXPECT_GE(s->position & 0xFFFF, 4096) << "not in a section's first 16 pixels";
      // (While paused the roll stood still for this frame's step.)
      if (!paused) {
        // The frame before must have been in another section or still within the first 16 pixels,
        // otherwise the load came late.
        EXPECT_TRUE((s->previousPosition >> 16) != section || (s->previousPosition & 0xFFFF) < 4096)
            << "loaded at the first frame it could";
      }
      // Sections alternate between two tile areas, so a newly loaded one leaves its predecessor's
      // tiles alone while they are still on screen. Offset 0x3400 is tile 0x1A0 and 0x400 is tile
      // 0x20, which with palette 7 gives bases 0x71A0 and 0x7020.
      const uint32_t offset = section % 2 == 0 ? 0x3400 : 0x400;
      const uint16_t base = static_cast<uint16_t>(0x7000 | offset / 32);
      // Bit n set means section n has no picture: 1, 3, 5, 7, 10, 12, 14 and 16 among those
      // loaded. Their tiles are filled with 0xFF and their map entries all point at the base tile.
      const bool blank = (0x2154AA >> section & 1) != 0;
      EXPECT_EQ(blank, CreditsSectionTable[section].picture == nullptr) << section;
      EXPECT_EQ(VramByte(kVramBase + offset), blank ? 0xFF : CreditsSectionTileByte(section)) << section;
      EXPECT_EQ(VramByte(kVramBase + offset + 31), blank ? 0xFF : CreditsSectionTileByte(section)) << section;
      for (int row : {0, 17, 31}) {
        EXPECT_EQ(CreditsSectionMap()[row * 32 + 5], blank ? base : base + CreditsMapValue(section, row))
            << "section " << section << " row " << row;
      }
    }
    // The two tile rows 240 pixels below the top edge follow the section map.
    if (!paused && s->row != (s->previousPosition >> 12)) {
      // The background's map is 256 pixels tall and wraps. At y 22, 22 + 240 = 262 wraps to 6, so
      // tile rows 0 and 1 are the ones refreshed, well below the 160-pixel screen.
      const int tileRow = ((y + 240) & 0xFF) / 8;
      EXPECT_EQ(0, std::memcmp(BgMapBuffer(0) + tileRow * 32, CreditsSectionMap() + tileRow * 32, 2 * 64))
          << "frame " << frame << " tile row " << tileRow;
    }
  });
  std::vector<int> all(21);
  for (int i = 0; i < 21; ++i) all[i] = i;
  EXPECT_EQ(loaded, all) << "each section once; 21 ends the roll before it loads";
  EXPECT_EQ(State()->section, 21);
  EXPECT_EQ(State()->endCardTimer, 240);
}

// One illustration as it was armed and shown.
struct Armed {
  int section;
  int illustration;
  int32_t start;
  int32_t end;
};

TEST_F(CreditsRollTest, EachIllustrationIsArmedTheSectionBeforeAndShownFromItsStart) {
  for (int route : {2, 1}) {
    SCOPED_TRACE(route);
    SetUp();
    gPlayState.route = static_cast<uint8_t>(route);
    Start();
    std::vector<Armed> armed;
    int streamedAt = -1;
    bool wasShown = false;
    Roll([&](int frame) {
      CreditsState* s = State();
      // The flag stays set until the illustration is over, so the index is compared as well to
      // note each one once.
      if ((s->flags & kCreditsIllustrationArmed) &&
          (armed.empty() || armed.back().illustration != CreditsIllustrationIndex(s->illustration))) {
        armed.push_back({s->section, CreditsIllustrationIndex(s->illustration), s->illustrationStart,
                         s->illustrationEnd});
        // Counting the arming frame, streaming takes eleven frames: the flag must still be set
        // nine frames after arming and clear after ten.
        streamedAt = frame + 10;
      }
      if (frame == streamedAt) {
        // Ten tile chunks, then the map and the colours, one a frame.
        const int i = armed.back().illustration;
        EXPECT_FALSE(s->flags & kCreditsStreamingGfx);
        // Ten chunks of 0x800 bytes fill 0x06008000 up to 0x0600D000.
        for (int n = 0; n < 10; ++n) EXPECT_EQ(VramByte(0x06008000 + 0x800 * n), CreditsChunkByte(i, n));
        EXPECT_EQ(BgMapBuffer(3)[0], CreditsIllustrationMap(i));
        EXPECT_EQ(gPaletteBuffer[0], CreditsIllustrationColor(i));
        // Entry 95 is the last of six palettes of 16 colours.
        EXPECT_EQ(gPaletteBuffer[95], CreditsIllustrationColor(i));
      }
      if (frame == streamedAt - 1) {
        EXPECT_TRUE(s->flags & kCreditsStreamingGfx);
      }
      const bool shown = Shown() != nullptr;
      if (shown && !wasShown) {
        EXPECT_GE(s->position, s->illustrationStart);
        EXPECT_LT(s->previousPosition, s->illustrationStart) << "shown from its start";
      }
      wasShown = shown;
    });
    // Route 2 gets illustration 0 first and route 1 gets illustration 1; the rest is the same for
    // both. 90112 is 65536 + 24576, so the first starts 96 pixels into section 1 though armed in
    // section 0, while the second is armed and starts in section 3.
    const std::vector<Armed> expected = {
        {0, route == 2 ? 0 : 1, 90112, 159744},
        {3, 2, 212992, 290816},
        {5, 3, 348160, 421888},
        {7, 4, 475136, 552960},
        {9, 5, 649216, 749568},
        {12, 6, 794624, 880640},
        {14, 7, 933888, 1011712},
        {16, 8, 1060864, 1142784},
    };
    ASSERT_EQ(armed.size(), expected.size());
    for (size_t n = 0; n < expected.size(); ++n) {
      EXPECT_EQ(armed[n].section, expected[n].section) << n;
      EXPECT_EQ(armed[n].illustration, expected[n].illustration) << n;
      EXPECT_EQ(armed[n].start, expected[n].start) << n;
      EXPECT_EQ(armed[n].end, expected[n].end) << n;
    }
  }
}

TEST_F(CreditsRollTest, AnIllustrationPausesTheRollAndJumpsItToItsEnd) {
  Start();
  int frames = 0;
  int before = 0;
  while (!Shown() && frames++ < 2000) {
    // Kept from before the frame that brings the illustration, because the first pass of the fade
    // loop measures that frame's step.
    before = State()->position;
    Frame();
  }
  ASSERT_NE(Shown(), nullptr);
  // Eight fast frames reach 15360, and 584 steps of 128 more land on 90112 exactly, with no
  // overshoot.
  EXPECT_EQ(State()->position, 90112) << "the first illustration starts at its start";
  const DisplayRegisterShadow& shadow = gDisplayRegisterShadow;
  // Fade in: the illustration's share b of 16 after f frames.
  struct Share {
    int f, b;
  };
  // The share rises slowly at both ends: 2 by frame 30, 6 more in each of the next two spans of
  // 30, and the last 2 by frame 119.
  const std::vector<Share> shares = {{1, 0}, {30, 2}, {60, 8}, {90, 14}, {119, 16}};
  // Its first frame of fading comes with its start.
  for (int f = 1; f <= 120; ++f) {
    // The waiting loop has already run frame 1.
    if (f > 1) {
      before = State()->position;
      Frame();
    }
    EXPECT_EQ(State()->position - before, 128) << "the roll creeps while it fades in, f " << f;
    for (const Share& s : shares) {
      if (s.f != f) continue;
      EXPECT_EQ(shadow.blendAlpha[0], 16 - s.b) << "f " << f;
      EXPECT_EQ(shadow.blendAlpha[1], s.b) << "f " << f;
      EXPECT_EQ(shadow.blendControl & 0xC0, 0x40) << "alpha";
    }
  }
  EXPECT_EQ(shadow.blendAlpha[0], 0);
  EXPECT_EQ(shadow.blendAlpha[1], 16);
  ASSERT_TRUE(State()->flags & kCreditsRollPaused);
  // Paused for 120 frames: first the jump, 8 pixels a frame, then the hold.
  const int32_t end = State()->illustrationEnd;
  int paused = 0;
  int jumps = 0;
  while (State()->flags & kCreditsRollPaused) {
    const int before = State()->position;
    Frame();
    ++paused;
    const int moved = State()->position - before;
    if (State()->position < end) {
      EXPECT_EQ(moved, 2048);
      ++jumps;
    } else {
      EXPECT_EQ(State()->position, end) << "stops at the end, frame " << paused;
    }
  }
  EXPECT_EQ(paused, 120);
  // Fading in moved the roll by 119 x 128 past the start, to 105344. The remaining 54400 hold 26
  // whole jumps of 2048; the 27th covers only the last 1152, so it lands on the end and is not
  // counted. The other 93 frames hold still.
  EXPECT_EQ(jumps, (end - 90112 - 119 * 128) / 2048);
  // Fade out while the roll creeps on again.
  for (int f = 1; f <= 120; ++f) {
    before = State()->position;
    Frame();
    EXPECT_EQ(State()->position - before, 128);
    for (const Share& s : shares) {
      if (s.f != f) continue;
      // The same shares as in the fade in, with the two weights exchanged.
      EXPECT_EQ(shadow.blendAlpha[0], s.b) << "f " << f;
      EXPECT_EQ(shadow.blendAlpha[1], 16 - s.b) << "f " << f;
    }
  }
  EXPECT_EQ(shadow.blendAlpha[0], 16);
  EXPECT_EQ(shadow.blendAlpha[1], 0);
  // The fade's last frame leaves the illustration's proc in place; one more frame ends it and
  // frees the slot for arming.
  Frame();
  EXPECT_EQ(Shown(), nullptr);
  EXPECT_FALSE(State()->flags & kCreditsIllustrationArmed) << "the next one can be armed";
}

TEST_F(CreditsRollTest, StartSkipsToTheEndCardOnlyOnceTheGameWasCompleted) {
  for (bool completed : {false, true}) {
    SCOPED_TRACE(completed);
    SetUp();
    if (completed) MarkGameCompleted();
    Start();
    int frames = 0;
    while (!Shown() && frames++ < 2000) Frame();
    // Start is pressed while an illustration is up, so the skip has to end that as well as the
    // roll.
    const int before = State()->position;
    Frame(kKeyStart);
    Frame();
    if (!completed) {
      EXPECT_GT(State()->position, before) << "the roll goes on";
      EXPECT_NE(Shown(), nullptr);
      continue;
    }
    EXPECT_EQ(Shown(), nullptr) << "the illustration ended";
    frames = 0;
    while (State()->endCardTimer == 0 && frames++ < 200) Frame();
    ASSERT_EQ(State()->endCardTimer, 240);
    EXPECT_EQ(GetBgScrollY(0), 0);
    // The last section's picture at the odd half, at once.
    EXPECT_EQ(VramByte(0x06000400), CreditsSectionTileByte(20));
    // During the roll an even section such as 20 uses base 0x71A0. The end card loads it at 0x400
    // instead, hence 0x7020.
    EXPECT_EQ(BgMapBuffer(0)[3 * 32], 0x7020 + CreditsMapValue(20, 3));
    EXPECT_EQ(BgMapBuffer(3)[0], 0) << "the illustration's map cleared";
    EXPECT_EQ(gPaletteBuffer[16 * 7], kCreditsTextColor);
    frames = 0;
    while (State()->endCardTimer == 240 && frames++ < 100) Frame();
    // The timer stands at 240 while the card fades in, so its first drop to 239 must find the fade
    // finished.
    EXPECT_FALSE(IsBrightnessFadeInRunning()) << "the card waits once it has faded in";
    EXPECT_EQ(State()->endCardTimer, 239);
    // Start on the end card ends it at once.
    Frame(kKeyStart);
    Frame();
    EXPECT_TRUE(IsScreenFadeRunning()) << "the slow fade to black begins";
  }
}

TEST_F(CreditsRollTest, TheEndCardStays240FramesThenEverythingIsCleared) {
  Start();
  Roll([](int) {}, kKeyStart);  // Start does nothing in a first play-through
  EXPECT_EQ(State()->section, 21);
  int frames = 0;
  while (!IsScreenFadeRunning() && frames < 1000) {
    Frame(kKeyStart);
    ++frames;
  }
  // Roll returns with the timer at 240. Start is held all the while and does not shorten the card.
  EXPECT_EQ(frames, 241) << "240 frames of the card, then the script goes on";
  frames = 0;
  // The hold on the event is released when the credits' script ends, so this loop also runs
  // through the fade to black.
  while (event_->holdCount != 0 && frames < 1000) {
    Frame();
    ++frames;
  }
  ASSERT_EQ(Credits(), nullptr);
  const uint8_t* vram = ConsoleAddress<uint8_t>(kVramBase);
  EXPECT_TRUE(std::all_of(vram, vram + kVramSize, [](uint8_t b) { return b == 0; })) << "all 96 KB";
  const DisplayRegisterShadow& shadow = gDisplayRegisterShadow;
  EXPECT_EQ(shadow.displayControl & kDisplayAllLayers, 0);
  EXPECT_EQ(shadow.blendAlpha[0], 0);
  EXPECT_EQ(shadow.blendAlpha[1], 0);
  EXPECT_EQ(BgMapBuffer(0)[100], 0);
  // Background 3's map is filled with 0xFFFF, not 0 like background 0's, and upload bit 3 shows
  // that it is due to be copied to video memory.
  EXPECT_EQ(BgMapBuffer(3)[100], 0xFFFF);
  EXPECT_TRUE(BgMapUploadFlags() & 8);
}

}  // namespace ending_credits_test
