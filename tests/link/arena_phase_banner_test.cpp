// The arena's phase banner: each team's band and badge colours by the phase
// byte, the phase byte shown as the player's while the banner runs and given
// back after it, and the arena song and plain display left behind.
#include "link/arena_phase_banner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/key_state.h"
#include "engine/core/play_clock.h"
#include "engine/core/play_state.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/sound/music_player.h"
#include "link/link_arena.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/chapter_data.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/encoders.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/screen_driver.h"

namespace {

// Runs the arena phase banner to its end under a halted parent proc, on a ROM built with its own
// colours, pictures and songs. The parent's hold count links test and banner: it is 1 once the
// banner starts and 0 when it is done, so checks made before the wait see the banner's loaded
// graphics and those after it see what it leaves behind. The phase byte in gPlayState is both the
// input that picks the team and a value the banner changes meanwhile.
constexpr ProcCommand kArenaBannerTestParent[] = {ProcCmdName("PARENT"), ProcCmdHalt(), ProcCmdEnd()};
// Indexed by phase byte, not by address: team 1's colours lie 0x40 past team 0's and team 2's only
// 0x20 past. The badge table below has the same order, so sorting either would swap teams 1 and 2.
constexpr uint32_t kArenaBannerTestBandColors[] = {0x087D1964, 0x087D19A4, 0x087D1984, 0x087D19C4};
constexpr uint32_t kArenaBannerTestBadgeColors[] = {0x087B69AC, 0x087B69EC, 0x087B69CC, 0x087B6A0C};
constexpr uint32_t kArenaBannerTestPictures = 0x080DAF00;  // the first language's row
// Tile 5 of the sheet at 0x06002800, at 32 bytes a tile: 0x060028A0.
constexpr uint32_t kArenaBannerTestPictureVram = 0x06002800 + 5 * 32;

// A colour no other team's tables hold.
uint16_t ArenaBannerTestColor(int team, bool badge, int i) {
  // Team 2's badge colour 3 is 0x3103, so a wrong team, table or index shows in the failing value.
  return static_cast<uint16_t>(0x1000 * (team + 1) + (badge ? 0x100 : 0) + i);
}

class ArenaPhaseBannerTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    AddSilentSongs(rom_.Builder(), {52, 115});
    for (int team = 0; team < 4; ++team) {
      for (int i = 0; i < 16; ++i) {
        rom_.Builder().Put16(kArenaBannerTestBandColors[team] + 2 * i, ArenaBannerTestColor(team, false, i));
        rom_.Builder().Put16(kArenaBannerTestBadgeColors[team] + 2 * i, ArenaBannerTestColor(team, true, i));
      }
    }
    // Each team's 3 x 3-tile picture, to tile 5 of the banner text's sheet
    // (the offset's top bits are not part of it).
    for (int team = 0; team < 4; ++team) {
      std::vector<uint8_t> picture(9 * 32);
      // All 32 bytes of a tile hold one value, the team in the top two bits and the tile's number
      // from 1 below: team 2's second tile is filled with 0x82.
      for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint8_t>(0x40 * team + i / 32 + 1);
      rom_.Builder().Put32(kArenaBannerTestPictures + 4 * team, rom_.Builder().Add(EncodeLz77(picture)));
    }
    // The offset follows the four 4-byte picture pointers. Its low bits give tile 5, matching the
    // video memory address above.
    rom_.Builder().Put16(kArenaBannerTestPictures + 16, 0xFC05);
    const std::vector<uint16_t> metatiles(15 * 10, 0);
    rom_.AddPlainChapter(kLinkArenaChapter, 15, 10, metatiles);
    // Installed after the last builder write and before the chapter table is loaded; a test that
    // changes the ROM later has to install it again.
    rom_.Install();
    LoadChapterTable();
    SoundInit();
    WritePlayFrameCounter(1000);
    gPlayState.chapter = kLinkArenaChapter;
  }
};

TEST_F(ArenaPhaseBannerTest, EachTeamsColoursAndThePhaseByteGivenBack) {
  for (int team = 0; team < 4; ++team) {
    SCOPED_TRACE(team);
    // Procs and keys start afresh for each team, so the previous round's halted parent is gone.
    ProcSystemInit();
    InitKeyState(gKeyState);
    ScreenDriver driver;
    driver.WatchSounds({52, 115});
    gPlayState.phase = static_cast<uint8_t>(team);
    Proc* parent = ProcSpawn(kArenaBannerTestParent, ProcTree(3));
    ASSERT_NE(StartArenaPhaseBanner(parent), nullptr);
    EXPECT_EQ(parent->holdCount, 1);
    EXPECT_EQ(gPlayState.phase, 0) << "shown as the player's phase";
    for (int i = 0; i < 16; ++i) {
      EXPECT_EQ(gPaletteBuffer[5 * 16 + i], ArenaBannerTestColor(team, false, i)) << i;
      // Object palettes follow the 16 background ones in the buffer, so this is object palette 2,
      // while the band uses background palette 5.
      EXPECT_EQ(gPaletteBuffer[(16 + 2) * 16 + i], ArenaBannerTestColor(team, true, i)) << i;
    }
    // The picture's rows of three tiles land 32 tiles apart.
    const uint8_t* vram = ConsoleAddress<uint8_t>(kArenaBannerTestPictureVram);
    for (int r = 0; r < 3; ++r) {
      for (int t = 0; t < 3; ++t)
        EXPECT_EQ(vram[1024 * r + 32 * t], 0x40 * team + 3 * r + t + 1) << r << " " << t;
    }
    // The limit of 400 frames turns a banner that never releases its parent into a failure instead
    // of an endless loop.
    ASSERT_GE(driver.RunUntil([&] { return parent->holdCount == 0; }, 400), 0);
    EXPECT_EQ(gPlayState.phase, team);
    // Order matters here: 115 plays first, then 52.
    EXPECT_EQ(driver.Values(ScreenEvent::kSound), (std::vector<int>{115, 52}));
    EXPECT_EQ(gDisplayRegisterShadow.displayControl & kDisplayWindowBits, 0);
    EXPECT_EQ(gDisplayRegisterShadow.blendControl & 0xC0, 0) << "no blend effect";
    // Background n must be back at priority n.
    for (int bg = 0; bg < 4; ++bg) EXPECT_EQ(gDisplayRegisterShadow.bgControl[bg] & kBgPriorityMask, bg);
  }
}

TEST_F(ArenaPhaseBannerTest, AMissingPictureIsLoggedOnceAndLeftOut) {
  // Clears team 3's picture pointer only, the entry that phase 3 selects below.
  rom_.Builder().Put32(kArenaBannerTestPictures + 4 * 3, 0);
  rom_.Install();
  // One capture spans all three banners, so a message repeated by a later one would be counted.
  StderrCapture log;
  for (int banner = 0; banner < 3; ++banner) {
    ProcSystemInit();
    InitKeyState(gKeyState);
    ScreenDriver driver;
    gPlayState.phase = 3;
    Proc* parent = ProcSpawn(kArenaBannerTestParent, ProcTree(3));
    ASSERT_NE(StartArenaPhaseBanner(parent), nullptr);
    // Even without its picture the banner has to run through and release its parent.
    ASSERT_GE(driver.RunUntil([&] { return parent->holdCount == 0; }, 400), 0);
  }
  const std::string text = log.Take();
  size_t count = 0;
  for (size_t at = text.find("arena phase banner"); at != std::string::npos;
       at = text.find("arena phase banner", at + 1))
    ++count;
  EXPECT_EQ(count, 1u) << text;
}

}  // namespace
