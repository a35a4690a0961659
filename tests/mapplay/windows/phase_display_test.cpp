// What every phase opens with: where its camera goes, the banner's wipe,
// slide, window and band blend, and that a side with nobody able to act
// shows and moves nothing; and the title between two chapters with its skip.
#include "mapplay/windows/phase_display.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/curves.h"
#include "engine/core/interrupts.h"
#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/core/ram_layout.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_buffer.h"
#include "engine/display/sprite_layers.h"
#include "events/chapter_intro.h"
#include "mapplay/camera_glide.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/chapter_data.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/unit_states.h"
#include "tests/harness/encoders.h"
#include "tests/harness/map/ascii_chapter.h"
#include "tests/harness/map_play_keys.h"
#include "tests/harness/picture_text.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

constexpr int kBossCharacter = 2;
constexpr uint32_t kRememberCursor = 0x10;
constexpr uint32_t kStateBit9 = 0x200;
constexpr int kPhaseDisplayBannerSound = 0x73;
constexpr uint16_t kWipePalette = 0x5000;
constexpr uint16_t kFlipX = 0x400;
constexpr int kPhaseDisplayBadgeLayer = 2;

class PhaseDisplayTest : public AsciiChapterTest {
 protected:
  void SetUp() override {
    AsciiChapterTest::SetUp();
    ProcSystemInit();
  }

  // Player 1 (the lord) at 'L', players 2 and 3 at 'P' and 'Q'; other-army
  // 0x41 at 'O'; enemies 0x81..0x83 at 'a', 'b', 'c' on a map wider than
  // the screen.
  void Build() {
    if (!soundsAdded_) AddSilentSounds({kPhaseDisplayBannerSound});
    soundsAdded_ = true;
    CharacterSheet boss = Character(kBossCharacter, 1);
    boss.abilities = 0x8000;
    rom_.PutCharacter(kBossCharacter, boss);
    BuildChapter(
        {
            "..............................",
            "...L..........................",
            "..........P...................",
            "..............................",
            "..........................a...",
            "...................b..........",
            "..............................",
            "....................c...O.....",
            "..............................",
            "..............................",
            "......Q.......................",
            "..............................",
        },
        {{'L', 1}, {'P', 2}, {'Q', 3}, {'O', 0x41}, {'a', 0x81}, {'b', 0x82}, {'c', 0x83}});
    gPlayState.turn = 2;
    gPlayState.cursorX = 12;
    gPlayState.cursorY = 9;
    GameOptions() = 0;
    SetCursorTile(0, 0);
  }

  static void RunFrame() { ProcRunTree(gProcTreeRoots[3]); }

  // What the banner leaves on each frame, from its start to its end.
  struct BannerFrame {
    std::vector<uint16_t> wipe;  // BG1's rows 0 to 19
    int scroll;                  // BG0's horizontal scroll
    uint16_t windowV;
    uint8_t blend[4];
  };
  std::vector<BannerFrame> RunBanner() {
    std::fill_n(BgMapBuffer(1), kBgMapEntries, 0);
    ProcSpawn(kPhaseBannerScript, 3);
    std::vector<BannerFrame> frames;
    for (int frame = 0; frame < 300 && ProcFindByScript(kPhaseBannerScript); ++frame) {
      RunFrame();
      BannerFrame f{};
      f.wipe.assign(BgMapBuffer(1), BgMapBuffer(1) + 32 * 20);
      f.scroll = static_cast<int16_t>(gDisplayRegisterShadow.bgOffset[0].x);
      f.windowV = gDisplayRegisterShadow.windowV[0];
      for (int i = 0; i < 4; ++i) f.blend[i] = gMapScreenState.blend[i];
      frames.push_back(f);
    }
    return frames;
  }

  bool soundsAdded_ = false;
};

TEST_F(PhaseDisplayTest, PhaseStartCameraGoesWhereThePhaseBegins) {
  struct Case {
    const char* name;
    int phase;
    int turn;
    uint32_t options;
    int bossId;  // unit given the boss character; 0: none
    int hiddenId, bit9Id, actedFaction;
    int cursorX, cursorY;  // -1: no move
    int rememberedX, rememberedY;
  };
  const Case cases[] = {
      {"turn 1: the lord", 0, 1, 0, 0, 0, 0, -1, 3, 1, 3, 1},
      {"turn 1 remembering: the lord all the same", 0, 1, kRememberCursor, 0, 0, 0, -1, 3, 1, 3, 1},
      {"turn 2 remembering: the remembered cursor", 0, 2, kRememberCursor, 0, 0, 0, -1, 12, 9, 12, 9},
      {"turn 2: the lord, the remembered cursor kept", 0, 2, 0, 0, 0, 0, -1, 3, 1, 12, 9},
      {"enemy without a boss: the last considered", 0x80, 2, 0, 0, 0, 0, -1, 20, 7, 12, 9},
      {"enemy with a boss: the first flagged", 0x80, 2, 0, 0x82, 0, 0, -1, 19, 5, 12, 9},
      {"enemy: the boss with bit 9 set is skipped", 0x80, 2, 0, 0x81, 0, 0x81, -1, 20, 7, 12, 9},
      {"enemy: a hidden last unit is skipped", 0x80, 2, 0, 0, 0x83, 0, -1, 19, 5, 12, 9},
      {"other army", 0x40, 2, 0, 0, 0, 0, -1, 24, 7, 12, 9},
      {"enemy with nobody able", 0x80, 2, 0, 0, 0, 0, 0x80, -1, -1, 12, 9},
      {"player with nobody able", 0, 1, 0, 0, 0, 0, 0, -1, -1, 12, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build();
    ProcSystemInit();
    gPlayState.phase = static_cast<uint8_t>(c.phase);
    gPlayState.turn = static_cast<uint16_t>(c.turn);
    GameOptions() = c.options;
    if (c.bossId) UnitBySlot(c.bossId)->character = CharacterSheetOf(kBossCharacter);
    if (c.hiddenId) UnitBySlot(c.hiddenId)->state |= kUnitHidden;
    if (c.bit9Id) UnitBySlot(c.bit9Id)->state |= kStateBit9;
    if (c.actedFaction >= 0)
      for (int id = c.actedFaction + 1; id < c.actedFaction + 64; ++id)
        if (MapUnit* unit = UnitBySlot(id)) unit->state |= kUnitActed;
    const int startX = c.phase == 0 ? 240 : 0;
    gMapScreenState.cameraX = static_cast<int16_t>(startX);
    gMapScreenState.cameraY = 0;
    ProcSpawn(kPhaseStartCameraScript, 3);
    const bool moves = c.cursorX >= 0;
    EXPECT_EQ(ProcFindByScript(kPhaseStartCameraScript) != nullptr, moves);
    EXPECT_EQ(ProcFindByScript(kCameraGlideScript) != nullptr, moves);  // every target is off screen
    EXPECT_EQ(gMapScreenState.cursorX, moves ? c.cursorX : 0);
    EXPECT_EQ(gMapScreenState.cursorY, moves ? c.cursorY : 0);
    EXPECT_EQ(gPlayState.cursorX, c.rememberedX);
    EXPECT_EQ(gPlayState.cursorY, c.rememberedY);
    for (int frame = 0; frame < 200 && ProcFindByScript(kPhaseStartCameraScript); ++frame) RunFrame();
    EXPECT_EQ(ProcFindByScript(kPhaseStartCameraScript), nullptr);
    if (moves) {
      SCOPED_TRACE("the camera shows the target");
      EXPECT_LE(gMapScreenState.cameraX, 16 * c.cursorX);
      EXPECT_GT(gMapScreenState.cameraX + 240, 16 * c.cursorX);
      EXPECT_LE(gMapScreenState.cameraY, 16 * c.cursorY);
      EXPECT_GT(gMapScreenState.cameraY + 160, 16 * c.cursorY);
    } else {
      EXPECT_EQ(gMapScreenState.cameraX, startX);
    }
  }
}

// A lord the player left out of the chapter (or one hidden or dead) stands
// on no tile of the map: the first turn's cursor starts on the first player
// unit on the map instead, and the camera shows it.
TEST_F(PhaseDisplayTest, TheFirstTurnsCursorStartsOnAUnitWhenTheLordIsNotOnTheMap) {
  struct Case {
    const char* name;
    uint32_t state;
    int x;
  };
  const Case cases[] = {
      {"left out in the preparations", kUnitUndeployed, 255},
      {"hidden", kUnitHidden, 3},
      {"dead", kUnitDead, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build();
    ProcSystemInit();
    gPlayState.phase = 0;
    gPlayState.turn = 1;
    MapUnit* lord = UnitBySlot(1);
    lord->state |= c.state;
    lord->x = static_cast<uint8_t>(c.x);
    gMapScreenState.cameraX = 240;
    gMapScreenState.cameraY = 0;
    ProcSpawn(kPhaseStartCameraScript, 3);
    EXPECT_EQ(gMapScreenState.cursorX, 10);
    EXPECT_EQ(gMapScreenState.cursorY, 2);
    EXPECT_EQ(gPlayState.cursorX, 10);
    EXPECT_EQ(gPlayState.cursorY, 2);
    for (int frame = 0; frame < 200 && ProcFindByScript(kPhaseStartCameraScript); ++frame) RunFrame();
    EXPECT_LE(gMapScreenState.cameraX, 16 * 10);
    EXPECT_GT(gMapScreenState.cameraX + 240, 16 * 10 + 15) << "the cursor's tile whole on the screen";
  }
}

// A carried lord stands inside his carrier, on her tile: every player
// phase's camera and cursor go there, not to the first player unit in slot
// order (player 2, whom the carrier, player 3, comes after).
TEST_F(PhaseDisplayTest, ThePlayersPhaseGoesToTheCarriedLordsCarrier) {
  struct Case {
    const char* name;
    int turn;
    int rememberedX, rememberedY;  // the remembered cursor afterwards
  };
  const Case cases[] = {
      {"turn 1: the carrier, remembered", 1, 6, 10},
      {"turn 2: the carrier, the remembered cursor kept", 2, 12, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build();
    ProcSystemInit();
    gPlayState.phase = 0;
    gPlayState.turn = static_cast<uint16_t>(c.turn);
    MapUnit* carrier = UnitBySlot(3);
    RescueUnit(carrier, UnitBySlot(1));
    gMapScreenState.cameraX = 240;
    gMapScreenState.cameraY = 0;
    ProcSpawn(kPhaseStartCameraScript, 3);
    EXPECT_EQ(gMapScreenState.cursorX, 6);
    EXPECT_EQ(gMapScreenState.cursorY, 10);
    EXPECT_EQ(gPlayState.cursorX, c.rememberedX);
    EXPECT_EQ(gPlayState.cursorY, c.rememberedY);
    for (int frame = 0; frame < 200 && ProcFindByScript(kPhaseStartCameraScript); ++frame) RunFrame();
    EXPECT_LE(gMapScreenState.cameraX, 16 * 6);
    EXPECT_GT(gMapScreenState.cameraX + 240, 16 * 6 + 15) << "the carrier's tile whole on the screen";
    EXPECT_LE(gMapScreenState.cameraY, 16 * 10);
    EXPECT_GT(gMapScreenState.cameraY + 160, 16 * 10 + 15);
  }
}

// The upper-left tile of a metatile in the wipe: palette 5, the tile by the
// level k = min(max(21 + c - r - counter, 0), 16), flipped on the way out.
TEST_F(PhaseDisplayTest, BannerWipeStepsEachMetatileAlongTheDiagonal) {
  Build();
  gPlayState.phase = 0;
  const std::vector<BannerFrame> frames = RunBanner();
  size_t first = 0;
  while (first < frames.size() && frames[first].wipe[0] == 0) ++first;
  ASSERT_LT(first + 66, frames.size() + 1) << "the wipe runs 30 frames in and 36 out";
  struct Case {
    const char* name;
    int counter;
    bool out;
    int c, r;
    uint16_t tile;
  };
  const Case cases[] = {
      {"in at 4, top left: k 16", 4, false, 0, 0, 0x100},
      {"in at 4, bottom left: k 8", 4, false, 0, 9, 0x108},
      {"in at 4, bottom right: k 16", 4, false, 14, 9, 0x100},
      {"in at 20, top left: k 1, v even", 20, false, 0, 0, 0x10E},
      {"in at 20, top right: k 15", 20, false, 14, 0, 0x100},
      {"in at 20, bottom middle: k 0", 20, false, 5, 9, 0x110},
      {"out at 20, top right: k 15", 20, true, 14, 0, 0x10F},
      {"out at 20, row 3 column 6: k 4", 20, true, 6, 3, 0x105},
      {"out at 34, top right: k 1", 34, true, 14, 0, 0x101},
      {"out at 34, bottom left: k 0", 34, true, 0, 9, 0x101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t frame = first + (c.out ? 30 + c.counter : c.counter - 4);
    ASSERT_LT(frame, frames.size());
    const uint16_t flip = c.out ? kFlipX : 0;
    // The upper row is tiles t and t + 1, the lower one t + 0x20 and t + 0x21;
    // flipped, each pair swaps.
    const uint16_t* metatile = &frames[frame].wipe[64 * c.r + 2 * c.c];
    const int t = c.tile - (c.out ? 1 : 0);
    const int right = c.out ? 0 : 1;
    EXPECT_EQ(metatile[0], (t + 1 - right) | kWipePalette | flip);
    EXPECT_EQ(metatile[1], (t + right) | kWipePalette | flip);
    EXPECT_EQ(metatile[32], (t + 0x21 - right) | kWipePalette | flip);
    EXPECT_EQ(metatile[33], (t + 0x20 + right) | kWipePalette | flip);
  }
}

// The text slides in over 16 frames and out over 16 after 30 still frames;
// the band's weights go up by one per frame in, and down again out.
TEST_F(PhaseDisplayTest, BannerTextSlidesInAndOutOnTheBand) {
  Build();
  gPlayState.phase = 0x80;
  const std::vector<BannerFrame> frames = RunBanner();
  size_t first = 0;
  while (first < frames.size() && frames[first].scroll == 0) ++first;
  ASSERT_LT(first + 62, frames.size());
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    const BannerFrame& in = frames[first + i];
    EXPECT_EQ(in.scroll, Interpolate(5, -28, -8, 15 - i, 16));
    EXPECT_EQ(in.blend[0], i + 1);
    EXPECT_EQ(in.blend[1], 15 - i);
    const BannerFrame& out = frames[first + 46 + i];
    EXPECT_EQ(out.scroll, Interpolate(2, -56, -28, 15 - i, 16));
    EXPECT_EQ(out.blend[0], 15 - i);
    EXPECT_EQ(out.blend[1], i + 1);
  }
  for (int i = 16; i < 46; ++i) EXPECT_EQ(frames[first + i].scroll, frames[first + 15].scroll) << i;
  EXPECT_TRUE(TakeSound(kPhaseDisplayBannerSound));
}

// The window narrows from counter 4 to 31, then widens from 32 to 0; the
// outside weights follow the counter.
TEST_F(PhaseDisplayTest, BannerWindowNarrowsAndWidensAroundTheBand) {
  Build();
  gPlayState.phase = 0;
  const std::vector<BannerFrame> frames = RunBanner();
  size_t first = 0;
  while (first < frames.size() && frames[first].windowV == 160) ++first;
  ASSERT_LT(first + 61, frames.size());
  for (int i = 0; i < 61; ++i) {
    SCOPED_TRACE(i);
    const bool narrowing = i < 28;
    const int counter = narrowing ? 4 + i : 32 - (i - 28);
    const int a = narrowing ? Interpolate(5, 16, 60, counter, 32) : Interpolate(5, 0, 60, counter, 32);
    const BannerFrame& f = frames[first + i];
    EXPECT_EQ(f.windowV >> 8, a + 8);
    EXPECT_EQ(f.windowV & 0xFF, 160 - a);
    const int weight = Interpolate(0, 0, 7, counter, 32);
    EXPECT_EQ(f.blend[2], weight);
    EXPECT_EQ(f.blend[3], 16 - weight);
  }
  EXPECT_EQ(frames[first + 60].windowV, 8 << 8 | 160);
}

// Lines 72 to 95 draw with the band's blend, the rest with the outside one;
// the hook sets each line up in the horizontal blank before it.
TEST_F(PhaseDisplayTest, BannerBandHookBlendsTheBandRowsApart) {
  Build();
  gPlayState.phase = 0;
  ProcSpawn(kPhaseBannerScript, 3);
  for (int frame = 0; frame < 20; ++frame) RunFrame();
  gMapScreenState.blend[0] = 9;
  gMapScreenState.blend[1] = 7;
  gMapScreenState.blend[2] = 3;
  gMapScreenState.blend[3] = 13;
  std::vector<uint16_t> control(160), alpha(160);
  for (int pass = 0; pass < 2; ++pass) {
    for (int counter = 159; counter < 228; ++counter) {
      Reg16(kRegLineCounter) = static_cast<uint16_t>(counter);
      RunHBlankHooks();
    }
    for (int line = 0; line < 160; ++line) {
      if (line > 0) {
        Reg16(kRegLineCounter) = static_cast<uint16_t>(line - 1);
        RunHBlankHooks();
      }
      control[line] = Reg16(kRegBlendControl);
      alpha[line] = Reg16(kRegBlendAlpha);
    }
  }
  for (int line : {0, 1, 71, 72, 73, 95, 96, 97, 159}) {
    SCOPED_TRACE(line);
    const bool band = line >= 72 && line < 96;
    EXPECT_EQ(control[line], band ? 0x3E41 : 0x3C42);
    EXPECT_EQ(alpha[line], band ? (9 | 7 << 8) : (3 | 13 << 8));
  }
}

// A whole banner: its parts end, the layers and the hook are cleared and
// the phase's song starts; with nobody able to act nothing shows at all.
TEST_F(PhaseDisplayTest, BannerRunsToItsEndOrNotAtAll) {
  for (bool nobody : {false, true}) {
    SCOPED_TRACE(nobody ? "nobody able" : "units able");
    Build();
    gPlayState.phase = 0x80;
    if (nobody)
      for (int id = 0x81; id < 0xC0; ++id)
        if (MapUnit* unit = UnitBySlot(id)) unit->state |= kUnitActed;
    TakeSound(kPhaseDisplayBannerSound);
    SetHBlankHookA(nullptr);
    const std::vector<BannerFrame> frames = RunBanner();
    EXPECT_EQ(ProcFindByScript(kPhaseBannerScript), nullptr);
    EXPECT_EQ(TakeSound(kPhaseDisplayBannerSound), !nobody);
    EXPECT_EQ(frames.size(), nobody ? 0u : 71u);  // the text's 6 + 16 + 30 + 16 frames and its ends
    EXPECT_EQ(kHBlankHookA.Get(), nullptr);
    EXPECT_EQ(gDisplayRegisterShadow.bgOffset[0].x, 0);
    for (int i = 0; i < kBgMapEntries; ++i) ASSERT_EQ(BgMapBuffer(0)[i] | BgMapBuffer(1)[i], 0) << i;
  }
}

// The phase's song starts as the banner ends; with nobody able to act the
// banner ends before that and the song stays as it was.
TEST_F(PhaseDisplayTest, TheBannerStartsThePhaseSongOnlyWhenSomebodyCanAct) {
  constexpr int kEnemySong = 0x21;
  AddSilentSounds({kPhaseDisplayBannerSound, kEnemySong});
  soundsAdded_ = true;
  for (bool nobody : {false, true}) {
    SCOPED_TRACE(nobody ? "nobody able" : "units able");
    Build();
    const_cast<ChapterInfo*>(GetChapterInfo(gPlayState.chapter))->enemySong = kEnemySong;
    gPlayState.phase = 0x80;
    if (nobody)
      for (int id = 0x81; id < 0xC0; ++id)
        if (MapUnit* unit = UnitBySlot(id)) unit->state |= kUnitActed;
    TakeSound(kEnemySong);
    RunBanner();
    EXPECT_EQ(TakeSound(kEnemySong), !nobody);
  }
}

// Each phase's banner unpacks its own army's text picture, for the
// language shown, to background tile 0x140 of the band.
TEST_F(PhaseDisplayTest, EachPhaseShowsItsOwnArmysTextPicture) {
  constexpr uint32_t kPhaseDisplayTextVram = 0x06002800;
  const uint32_t language = 4u * static_cast<uint32_t>(TextLanguage());
  const uint8_t marks[3] = {0x11, 0x22, 0x33};  // the player's, the other army's, the enemy's
  for (int i = 0; i < 3; ++i) {
    const std::vector<uint8_t> picture(32 * 96, marks[i]);
    rom_.Builder().Put32(kPhaseBannerTextTables[i] + language, rom_.Builder().Add(EncodeLz77(picture)));
  }
  struct Case {
    const char* name;
    int phase;
    uint8_t mark;
  };
  const Case cases[] = {{"player", 0, 0x11}, {"other army", 0x40, 0x22}, {"enemy", 0x80, 0x33}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build();
    ProcSystemInit();
    gPlayState.phase = static_cast<uint8_t>(c.phase);
    std::memset(ConsoleAddress<uint8_t>(kPhaseDisplayTextVram), 0, 32 * 96);
    ProcSpawn(kPhaseBannerScript, 3);
    const uint8_t* vram = ConsoleAddress<const uint8_t>(kPhaseDisplayTextVram);
    EXPECT_EQ(vram[0], c.mark);
    EXPECT_EQ(vram[32 * 96 - 1], c.mark);
  }
}

// The badge: one 64 x 32 sprite in the band's sprite colours over the
// tiles from 512, queued on layer 2 at (0, 68) from the frame the text
// shows until the text ends, scaled by affine group 0 vertically only:
// grown in over 16 frames, held 31, shrunk out.
TEST_F(PhaseDisplayTest, TheBadgeZoomsInHoldsAndZoomsOutOnTheBand) {
  constexpr int kPhaseDisplayBadgeAttribute = 0x2200;  // palette 2, tile 512
  constexpr int kPhaseDisplayCosine0 = 4096;           // 1.0
  rom_.Builder().Put16(kRomSineTableAddress, 0);
  rom_.Builder().Put16(kRomCosineTableAddress, kPhaseDisplayCosine0);
  Build();
  gPlayState.phase = 0;
  ProcSpawn(kPhaseBannerScript, 3);
  std::vector<int> scales;  // the vertical scale's pd entry, on each frame the badge shows
  int pa = -1;
  for (int frame = 0; frame < 300 && ProcFindByScript(kPhaseBannerScript); ++frame) {
    ResetSpriteLists();
    RunFrame();
    const std::vector<QueuedSprite> queued = QueuedInLayer(kPhaseDisplayBadgeLayer);
    if (queued.empty()) continue;
    ASSERT_EQ(queued.size(), 1u);
    const QueuedSprite& badge = queued[0];
    EXPECT_EQ(badge.x, 0);
    EXPECT_EQ(badge.y, 68);
    EXPECT_EQ(badge.tileBase, kPhaseDisplayBadgeAttribute);
    ASSERT_EQ(badge.list[0], 1);
    EXPECT_EQ(badge.list[1], 0x4100) << "wide, affine";
    EXPECT_EQ(badge.list[2], 0xC000) << "64 x 32, affine group 0";
    EXPECT_EQ(badge.list[3], 0);
    const SpriteEntry* group = ShadowSpriteTable();
    pa = group[0].affine;
    EXPECT_EQ(group[1].affine, 0);
    EXPECT_EQ(group[2].affine, 0);
    scales.push_back(static_cast<int16_t>(group[3].affine));
  }
  EXPECT_EQ(ProcFindByScript(kPhaseBannerScript), nullptr);
  EXPECT_TRUE(QueuedInLayer(kPhaseDisplayBadgeLayer).empty()) << "gone with the text";
  EXPECT_EQ(pa, 256) << "the width is kept";
  // The text runs 16 + 30 + 16 frames after the badge starts, so the badge
  // shows for 62 (16 growing, 31 held) and is ended while it shrinks.
  ASSERT_EQ(scales.size(), 62u);
  const int cosine = kPhaseDisplayCosine0;
  for (int step = 0; step < 16; ++step)
    EXPECT_EQ(scales[step], cosine * 16 / Interpolate(4, 16, 256, step, 15)) << "growing, step " << step;
  for (int i = 16; i < 47; ++i) EXPECT_EQ(scales[i], cosine * 16 / 256) << "held, frame " << i;
  for (int step = 0; step < 15; ++step)
    EXPECT_EQ(scales[47 + step], cosine * 16 / Interpolate(2, 256, 16, step, 15))
        << "shrinking, step " << step;
}

// On the screen the badge fills its 64 x 32 box on the band's left end
// while held, and a growing badge covers only the lines about the band's
// middle (line 84).
TEST_F(PhaseDisplayTest, TheBadgeShowsOnTheBandsLeftEnd) {
  constexpr uint32_t kPhaseDisplayBadgeRom = 0x087B15E4;
  constexpr uint16_t kPhaseDisplayBadgeColor = 31 | 31 << 10;  // magenta
  rom_.Builder().Put16(kRomSineTableAddress, 0);
  rom_.Builder().Put16(kRomCosineTableAddress, 4096);
  // Four rows of 32 sprite tiles; the first 8 of each drawn in colour 1.
  std::vector<uint8_t> tiles(32 * 32 * 4, 0);
  for (int row = 0; row < 4; ++row) std::fill_n(tiles.begin() + 32 * 32 * row, 32 * 8, uint8_t{0x11});
  rom_.Builder().PutBytes(kPhaseDisplayBadgeRom, EncodeLz77(tiles));
  rom_.Builder().Put16(kPhaseBannerObjColors[0] + 2, kPhaseDisplayBadgeColor);
  Build();
  gPlayState.phase = 0;
  gDisplayRegisterShadow.displayControl |= kDisplaySprites;
  SplitSpriteBuffer(0);
  UploadSpriteTail();
  // The badge's lines in column x of the picture.
  auto badgeLines = [](int x) {
    std::vector<int> lines;
    const std::vector<uint32_t> picture = RenderShownPicture();
    for (int y = 0; y < 160; ++y) {
      const uint32_t pixel = picture[static_cast<size_t>(240 * y + x)];
      const int c0 = pixel & 0xFF, c1 = pixel >> 8 & 0xFF, c2 = pixel >> 16 & 0xFF;
      if (c0 > 200 && c2 > 200 && c1 < 60) lines.push_back(y);
    }
    return lines;
  };
  ProcSpawn(kPhaseBannerScript, 3);
  for (int frame = 0; frame < 100 && QueuedInLayer(kPhaseDisplayBadgeLayer).empty(); ++frame)
    RunMapPlayFrame(0);
  RunMapPlayFrame(0);  // the badge's second step, shown after this frame's vertical blank
  const std::vector<int> growing = badgeLines(10);
  ASSERT_FALSE(growing.empty());
  EXPECT_LT(growing.size(), 32u);
  EXPECT_LE(growing.front(), 84);
  EXPECT_GE(growing.back(), 83);
  for (int i = 0; i < 24; ++i) RunMapPlayFrame(0);
  std::vector<int> box(32);
  for (int y = 0; y < 32; ++y) box[static_cast<size_t>(y)] = 68 + y;
  EXPECT_EQ(badgeLines(0), box);
  EXPECT_EQ(badgeLines(63), box);
  EXPECT_TRUE(badgeLines(64).empty());
}

class ChapterChangeTitleTest : public PhaseDisplayTest {
 protected:
  // Chapter `chapter` on a 40 x 30 map whose start tile is (20, 12).
  void LoadChapter(int chapter) {
    MapPlan plan;
    plan.width = 40;
    plan.height = 30;
    ChapterInfo info = AddChapterMap(chapter, plan);
    info.introCameraX = 20;
    info.introCameraY = 12;
    rom_.AddChapter(chapter, info);
    LoadMap(chapter);
    ProcSystemInit();
    gMapScreenState.cameraX = gMapScreenState.cameraY = 0;
  }

  // Frames until the title ends, pressing A on the frames listed; the
  // hurry flag is read just after each press.
  int Run(const std::vector<int>& presses, std::vector<int>* hurry = nullptr) {
    ProcSpawn(kChapterChangeTitleScript, 3);
    int frame = 0;
    for (; frame < 600 && ProcFindByScript(kChapterChangeTitleScript); ++frame) {
      bool press = false;
      for (int p : presses) press = press || p == frame;
      gKeyState->newPresses = press ? kKeyA : 0;
      RunFrame();
      Proc* title = ProcFindByScript(kChapterChangeTitleScript);
      if (press && hurry && title) hurry->push_back(ProcUserArea<ChapterIntroProc>(title)->hurry);
    }
    gKeyState->newPresses = 0;
    return frame;
  }
};

TEST_F(ChapterChangeTitleTest, ShowsTheTitleUnlessSkippedAndPlacesTheCameraOnTheStartTile) {
  LoadChapter(3);
  const int whole = Run({});
  EXPECT_GT(whole, 180);
  struct Case {
    const char* name;
    int chapter;
    std::vector<int> presses;
    int frames;  // -1: the whole title
    std::vector<int> hurry;
  };
  // Armed during the fade-in, the title skips its 180-frame hold whole;
  // armed on frame 70, 53 frames into the hold, it skips the rest of it.
  const int skipped = whole - 180 + 1;
  const Case cases[] = {
      {"no press", 3, {}, -1, {}},
      {"one press only hurries", 3, {60}, -1, {1}},
      {"two presses skip to the fade-out", 3, {60, 70}, skipped + 53, {1, 1}},
      {"armed during the fade-in: skipped once it ends", 3, {1, 2}, skipped, {1, 1}},
      {"chapter 22 has no title", 22, {}, 1, {}},
      {"chapter 35 has no title", 35, {}, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadChapter(c.chapter);
    std::vector<int> hurry;
    EXPECT_EQ(Run(c.presses, &hurry), c.frames < 0 ? whole : c.frames);
    EXPECT_EQ(hurry, c.hurry);
    EXPECT_EQ(gMapScreenState.cameraX, (CameraCentreOnX(16 * 20) + 15) & 0x1F0);
    EXPECT_EQ(gMapScreenState.cameraY, (CameraCentreOnY(16 * 12) + 15) & 0x3F0);
    for (int i = 0; i < kBgMapEntries; ++i) ASSERT_EQ(BgMapBuffer(0)[i], 0) << i;
    EXPECT_EQ(ProcFindByScript(kIntroSkipWatchScript), nullptr);
  }
}

TEST_F(PhaseDisplayTest, StatusScreenCameraStepIsNamedAndEndsAfterAFrame) {
  Build();
  ProcSpawn(kAdjustCameraFromStatusScript, 3);
  Proc* step = ProcFindByScript(kAdjustCameraFromStatusScript);
  ASSERT_NE(step, nullptr);
  EXPECT_STREQ(step->name, "ADJUSTSFROMXI");
  EXPECT_EQ(gMapScreenState.cursorX, 0);  // no unit was shown on the status screen
  RunFrame();
  RunFrame();
  EXPECT_EQ(ProcFindByScript(kAdjustCameraFromStatusScript), nullptr);
}

}  // namespace
