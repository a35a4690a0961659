// The skill banners and the triangle attack on a synthetic battle: the
// banners' pictures, steps, freezing and status colour, and the triangle
// attack's variant, partner values and the frame it lets the battle go on.
#include "battleanim/effects/skill_banners.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "battleanim/anim_commands.h"
#include "battleanim/anim_instance.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/efx_display.h"
#include "battleanim/efx_framework.h"
#include "data/skill_banner_data.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/graphics/tilemaps.h"
#include "engine/sound/music_player.h"
#include "rules/battle_unit.h"
#include "rules/unit_table.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/effect_runner.h"
#include "tests/harness/not_built_recorder.h"

namespace skill_banners_test {

constexpr int kBannersSound = 977;
constexpr int kSkillBannersPaletteColors = 16;

class SkillBannersTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    // Picture v's palette has colour 0 = v + 1, so the palette buffer tells
    // which picture is up.
    for (int v = 0; v < kSkillBannerPictures; ++v) {
      runner.Rom().Put16(kSkillBannerPalettes[v], static_cast<uint16_t>(v + 1));
    }
    runner.Install();
    soundHeader = SongHeaderAddress(kBannersSound);
  }

  // A battle with both sides standing in the distance mode.
  void SetUpBattle(int mode) {
    ProcSystemInit();
    ClearAllAnims();
    std::memset(&gEfxFlags, 0, sizeof gEfxFlags);
    std::memset(&gBattleAnimSetup, 0, sizeof gBattleAnimSetup);
    EffectRunner::PlaceBattleSides(mode);
    // Standing units are not frozen by the banner's test: the banner does it.
    for (AnimInstance* anim : gBattleAnimSlots) anim->state = kAnimStateInUse;
    gPaletteBuffer[kEfxBgPalette * kSkillBannersPaletteColors] = 0;
  }

  // The picture shown (colour 0 of the effect BG palette - 1), -1 none.
  static int Picture() { return gPaletteBuffer[kEfxBgPalette * kSkillBannersPaletteColors] - 1; }

  bool SoundStarted() {
    bool started = false;
    for (int p = 0; p < kMusicPlayerCount; ++p) {
      MusicPlayer* player = GetMusicPlayer(p);
      if (player->song == soundHeader) {
        started = true;
        player->song = 0;
      }
    }
    return started;
  }

  static bool AllFrozen() {
    for (AnimInstance* anim : gBattleAnimSlots) {
      if (!(anim->state & kAnimStateFrozen) || !(anim->roundState & kRoundStateActionStarted)) return false;
    }
    return true;
  }
  static bool AllReleased() {
    for (AnimInstance* anim : gBattleAnimSlots) {
      if ((anim->state & kAnimStateFrozen) || !(anim->roundState & kRoundStateActionDone)) return false;
    }
    return true;
  }

  EffectRunner runner{{kBannersSound}};
  NotBuiltRecorder recorder;  // after the runner's: its hook is the one installed
  uint32_t soundHeader = 0;
};

TEST_F(SkillBannersTest, Type01BannerShowsSixteenPicturesOverThirtyThreeFrames) {
  for (int mode : {0, 1, 2}) {
    for (int side : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " side " << side);
      SetUpBattle(mode);
      uint16_t* map = CurrentEfxResources().bgMap;
      map[30] = map[31] = 0x1234;
      BeginSkillType01Banner(gBattleAnimSlots[2 * side]);
      EXPECT_TRUE(SoundStarted()) << "its sound starts with it";
      EXPECT_TRUE(AllFrozen());
      int endFrame = -1;
      std::vector<int> shown;
      for (int frame = 1; frame <= 40 && endFrame < 0; ++frame) {
        EffectRunner::BattleFrame();
        if (frame == 1) {
          // The two columns past the 30-column maps repeat the corner entry.
          for (int row : {0, 19}) {
            EXPECT_EQ(map[row * kMapBufferWidth + 30], map[0]);
            EXPECT_EQ(map[row * kMapBufferWidth + 31], map[0]);
          }
          EXPECT_EQ(map[20 * kMapBufferWidth + 30], 0) << "rows past 19 are left alone";
        }
        if (AllReleased()) {
          endFrame = frame;
        } else {
          EXPECT_TRUE(AllFrozen());
          shown.push_back(Picture());
        }
      }
      EXPECT_EQ(endFrame, 33);
      ASSERT_EQ(shown.size(), 32u);
      for (int i = 0; i < 32; ++i) EXPECT_EQ(shown[static_cast<size_t>(i)], i / 2) << "frame " << i + 1;
      EXPECT_EQ(map[30], 0) << "the map is cleared at the end";
    }
  }
}

struct CommonBannerCase {
  int mode;
  int step;  // frames of the pan there, the gap before the first picture and the pan back
};
constexpr CommonBannerCase kCommonBannerCases[] = {{0, 10}, {1, 26}, {2, 34}, {3, 10}, {4, 10}};

// Steps: freeze (frame 1), pan there (step frames), sound, an empty gap of
// step frames, 16 pictures of 2 frames, the end of the pictures, the pan
// back (step frames), release. The step is 10 plus the distance offset.
TEST_F(SkillBannersTest, CommonBannerPansThereWaitsShowsAndPansBack) {
  for (const CommonBannerCase& c : kCommonBannerCases) {
    for (int side : {0, 1}) {
      for (int statusOnEnd : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message()
                     << "mode " << c.mode << " side " << side << " status " << statusOnEnd);
        SetUpBattle(c.mode);
        AnimInstance* anim = gBattleAnimSlots[2 * side];
        AnimInstance* opponent = gBattleAnimSlots[2 * (1 - side)];
        recorder.ClearCalls();
        BeginSkillCommonBanner(anim, statusOnEnd);
        EXPECT_FALSE(SoundStarted());
        int soundFrame = -1, firstPicture = -1, lastPicture = -1, opponentDone = -1, released = -1;
        std::vector<int> panFrames, statusFrames;
        for (int frame = 1; frame <= 200 && released < 0; ++frame) {
          recorder.ClearCalls();
          EffectRunner::BattleFrame();
          for (const NotBuiltRecorder::Call& call : recorder.Calls()) {
            if (call.routine == "StartFarAttackPan") {
              panFrames.push_back(frame);
              EXPECT_EQ(call.arguments, (std::vector<int32_t>{panFrames.size() == 1 ? side : 1 - side, -1}));
            }
            if (call.routine == "SetStatusEfxState") {
              statusFrames.push_back(frame);
              EXPECT_EQ(call.arguments, (std::vector<int32_t>{1 - side, 12}));
            }
          }
          if (SoundStarted()) soundFrame = frame;
          if (Picture() >= 0) {
            if (firstPicture < 0) firstPicture = frame;
            lastPicture = frame;
            gPaletteBuffer[kEfxBgPalette * kSkillBannersPaletteColors] = 0;
          }
          if (opponentDone < 0 && (opponent->roundState & kRoundStateActionDone)) opponentDone = frame;
          if (frame == 1) {
            EXPECT_TRUE(AllFrozen());
          }
          if (AllReleased()) released = frame;
        }
        // Each step hands over to the next in the following frame.
        const int panThere = 2;
        const int picturesEnd = panThere + c.step + c.step + 1 + 32;
        EXPECT_EQ(soundFrame, panThere + c.step);
        EXPECT_EQ(firstPicture, soundFrame + c.step + 1) << "an empty gap of the step's frames";
        EXPECT_EQ(lastPicture, firstPicture + 30) << "the sixteenth picture is loaded 15 x 2 frames later";
        EXPECT_EQ(panFrames, (std::vector<int>{panThere, picturesEnd + 1}));
        EXPECT_EQ(opponentDone, picturesEnd + c.step);
        EXPECT_EQ(released, opponentDone + 1);
        EXPECT_EQ(statusFrames, statusOnEnd == 1 ? std::vector<int>{picturesEnd} : std::vector<int>{})
            << "the status colour only with 1";
      }
    }
  }
}

}  // namespace skill_banners_test
