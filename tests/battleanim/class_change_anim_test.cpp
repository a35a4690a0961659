// The class change show on a battle of two standing sides: its timeline of
// layers and sounds against the recorded trace, the done flag and its end,
// the OBJ-window finish with the clone of the new class, and the level-up
// fanfare's half volume and sound.
#include "battleanim/class_change_anim.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "battleanim/anim_instance.h"
#include "battleanim/anim_script.h"
#include "battleanim/battle_anim_data.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/effects/status_quakes.h"
#include "battleanim/efx_framework.h"
#include "battleanim/spell_cast_fx.h"
#include "data/battle_anim_modes.h"
#include "engine/core/proc.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_buffer.h"
#include "engine/display/vram_queue.h"
#include "engine/sound/music_control.h"
#include "engine/sound/music_player.h"
#include "engine/sound/records.h"
#include "port/core/memory_map.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/effect_runner.h"
#include "tests/harness/song_writer.h"

namespace class_change_test {

constexpr int kClassChangeMusic = 40;
constexpr uint16_t kClassChangeSpriteTile = 5;

class ClassChangeAnimTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    // A song on the first music player whose track lasts: the volume the
    // fanfare sets shows on it.
    SongWriter songs(runner.Rom());
    songs.SetAllPlayers();
    const TrackWriter track = TrackWriter().Wait(20000).End();
    songs.SetSong(kClassChangeMusic, songs.AddSong({&track, 1}, 0), 0);
    // One sprite both classes show: attribute 2 tile 5.
    spriteList = runner.Rom().Allocate(24);
    for (uint32_t offset = 0; offset < 24; offset += 4) runner.Rom().Put32(spriteList + offset, 0);
    runner.Rom().Put16(spriteList + 4, kClassChangeSpriteTile);
    runner.Rom().Put32(spriteList + 12, kAnimSpriteListEnd);
    runner.Install();
    ProcSystemInit();
    gSpellCastFxProc = nullptr;
    gClassChangeAnimProc = nullptr;
    ClearAllAnims();
    ClearVramTransferQueue();
    SplitSpriteBuffer(0);
    UploadSpriteTail();
    std::memset(&gEfxFlags, 0, sizeof gEfxFlags);
    std::memset(&gBattleAnimSetup, 0, sizeof gBattleAnimSetup);
    EffectRunner::PlaceBattleSides(4);
    Old()->spriteList = New()->spriteList = ConsoleAddress<const uint8_t>(spriteList);
    runner.TakeSounds();
  }

  static AnimInstance* Old() { return gBattleAnimSlots[2]; }
  static AnimInstance* New() { return gBattleAnimSlots[0]; }

  static std::set<std::string> LiveNames() {
    std::set<std::string> names;
    for (const Proc& proc : gProcPool) {
      if (ProcIsLive(&proc) && proc.name) names.insert(proc.name);
    }
    return names;
  }

  // Sprites of the test list in the sprite memory: {window-shaped, plain}.
  static std::pair<int, int> SpritesShown() {
    const uint16_t* oam = ConsoleAddress<uint16_t>(kOamBase);
    int window = 0, plain = 0;
    for (int i = 0; i < 128; ++i) {
      const uint16_t attr0 = oam[4 * i], attr2 = oam[4 * i + 2];
      const bool placed = (attr0 & 0xFF) == kBattleAnimBaseY;  // the others wait off the screen
      if ((attr2 & 0x3FF) != ((kLeftAnimOamBase & 0x3FF) + kClassChangeSpriteTile) || !placed) continue;
      if ((attr0 & 0xC00) == 0x800) {
        ++window;
        EXPECT_EQ(attr2 & 0xC00, 0x400) << "the window sprites at priority 1";
      } else {
        ++plain;
        EXPECT_EQ(attr2 & 0xC00, 0x800) << "the seen sprites at priority 2";
      }
    }
    return {window, plain};
  }

  static constexpr uint32_t kOamBase = 0x07000000;
  EffectRunner runner{{91, 315, 317, 318, 997, 998}};
  uint32_t spriteList = 0;
};

// Every layer start, sound and side change by the frame of the show (0: its
// first step), as the timeline has them: the sounds fall a frame after the
// events they follow (318 at 40 after the first background at 39).
TEST_F(ClassChangeAnimTest, TimelineMatchesTheRecordedTrace) {
  StartEfxStatusUnit(Old());
  StartEfxStatusUnit(New());
  HideSideAnims(0);  // the new class waits out of sight
  BeginClassChangeAnim(Old());
  EXPECT_TRUE(LiveNames().count("efxSpellCast")) << "the glow starts with the show";
  std::vector<std::string> trace;
  std::set<std::string> before = LiveNames();
  bool oldHidden = false, newHidden = (New()->state & kAnimStateHidden) != 0;
  int doneAt = -1;
  for (int frame = 0; frame < 600 && doneAt < 0; ++frame) {
    EffectRunner::BattleFrame();
    const std::set<std::string> now = LiveNames();
    for (const std::string& name : now) {
      if (!before.count(name) && name != "efxSoundSE") trace.push_back(std::to_string(frame) + " " + name);
    }
    before = now;
    for (int sound : runner.TakeSounds())
      trace.push_back(std::to_string(frame) + " sound " + std::to_string(sound));
    const bool hidden = (Old()->state & kAnimStateHidden) != 0;
    if (hidden != oldHidden) trace.push_back(std::to_string(frame) + (hidden ? " old hidden" : " old shown"));
    oldHidden = hidden;
    const bool newNowHidden = (New()->state & kAnimStateHidden) != 0;
    if (newNowHidden != newHidden)
      trace.push_back(std::to_string(frame) + (newNowHidden ? " new hidden" : " new shown"));
    newHidden = newNowHidden;
    if (IsClassChangeAnimDone()) doneAt = frame;
  }
  // The trace as the show's table gives it.
  const std::string expected =
      "0 efxClasschgBGSE00\n0 efxClasschgOBJGain\n39 efxClasschgBG\n40 sound 318\n82 sound 318\n"
      "104 sound 318\n114 sound 318\n116 sound 318\n118 sound 318\n120 sound 315\n134 efxALPHA\n"
      "135 efxWhiteInOutUnit\n139 efxFlashBG\n145 efxClasschgOBJDiffusion\n147 old hidden\n"
      "215 efxClasschgOBJDrop\n255 efxALPHA\n255 efxClasschgBG\n256 sound 997\n285 efxFlashBG\n"
      "285 efxFlashUnit\n285 new shown\n286 sound 318\n288 sound 318\n290 sound 318\n294 sound 318\n"
      "298 sound 318\n302 sound 318\n306 sound 318\n308 sound 998\n313 efxWhiteIN\n323 efxALPHA\n"
      "323 efxClasschgCLONE\n323 efxClasschgFIN\n323 sound 317\n331 efxClasschgOBJDiffusion\n";
  // Only the names the show starts itself, and the side changes; what its
  // helpers start beside them is theirs.
  std::string shown;
  for (const std::string& line : trace) {
    const std::string what = line.substr(line.find(' ') + 1);
    if (what.rfind("efxClasschg", 0) == 0 || what.rfind("sound", 0) == 0 || what.rfind("old", 0) == 0 ||
        what.rfind("new", 0) == 0 || what == "efxWhiteInOutUnit" || what == "efxALPHA" ||
        what == "efxFlashBG" || what == "efxFlashUnit" || what == "efxWhiteIN")
      shown += line + "\n";
  }
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(doneAt, 572) << "572 frames of show, then the done flag";
  EXPECT_FALSE(LiveNames().count("efxSpellCast")) << "the glow ended at 313";
  EXPECT_EQ(gStatusEfxProcs[0]->hold, 1) << "status colours held from the start";
  EndClassChangeAnim();
  EXPECT_FALSE(IsClassChangeAnimDone());
  EXPECT_FALSE(LiveNames().count("ekrClasschg"));
  EXPECT_FALSE(LiveNames().count("efxStatusUnit")) << "its end ends the status colours";
  EXPECT_EQ(gStatusEfxProcs[0], nullptr);
}

// From 323 to 452 the new class's own sprites shape the OBJ window (priority
// 1) while its clone shows it (priority 2); the finish scrolls BG1 up a line
// a frame and then gives the unit back as it was.
TEST_F(ClassChangeAnimTest, FinishShapesTheWindowWithTheNewClassAndShowsItsClone) {
  BeginClassChangeAnim(Old());
  std::vector<int> windowFrames;
  int bg1YAt400 = 0, bg1YAt401 = 0;
  for (int frame = 0; frame <= 460; ++frame) {
    EffectRunner::BattleFrame();
    if (New()->oamAttrAdd & 0x800) windowFrames.push_back(frame);
    if (frame == 300) {
      EXPECT_EQ(SpritesShown(), std::make_pair(0, 1)) << "the new class shows itself only";
    }
    if (frame == 400) {
      EXPECT_EQ(SpritesShown(), std::make_pair(1, 1)) << "window and clone";
      EXPECT_EQ(gDisplayRegisterShadow.displayControl & 0xE000, 0x8000) << "only the OBJ window on";
      EXPECT_EQ(gDisplayRegisterShadow.windowOut >> 8, 0x3E);
      bg1YAt400 = gDisplayRegisterShadow.bgOffset[1].y;
    }
    if (frame == 401) bg1YAt401 = gDisplayRegisterShadow.bgOffset[1].y;
  }
  ASSERT_FALSE(windowFrames.empty());
  EXPECT_EQ(windowFrames.front(), 323);
  EXPECT_EQ(windowFrames.back(), 452);
  EXPECT_EQ(windowFrames.size(), 130u);
  EXPECT_EQ(static_cast<uint16_t>(bg1YAt401 - bg1YAt400), 0xFFFF) << "one line up each frame";
  EXPECT_EQ(SpritesShown(), std::make_pair(0, 1)) << "the unit itself again";
  EXPECT_EQ(New()->oamBase & 0xC00, 0x800);
  EXPECT_FALSE(LiveNames().count("efxClasschgCLONE"));
  EXPECT_FALSE(LiveNames().count("efxClasschgFIN"));
}

// The fanfare: the music at half volume for 115 frames, sound 91 in the
// frame its counter reaches 15, then full volume again.
TEST_F(ClassChangeAnimTest, FanfareHalvesTheMusicFor115Frames) {
  StartSongOnPlayer(kClassChangeMusic, GetMusicPlayer(0));
  const auto volume = [] { return MusicPlayerTrackRecords(0)[0].volumeAdjust; };
  ASSERT_NE(MusicPlayerTrackRecords(0)[0].flags & 0x80, 0) << "the song plays";
  BeginLevelUpFanfare();
  std::vector<int> halfFrames, soundFrames;
  for (int frame = 0; frame < 130; ++frame) {
    EffectRunner::BattleFrame();
    if (volume() == 32) halfFrames.push_back(frame);
    for (int sound : runner.TakeSounds()) {
      if (sound == 91) soundFrames.push_back(frame);
    }
  }
  EXPECT_EQ(halfFrames.size(), 115u);
  EXPECT_EQ(halfFrames.front(), 0);
  EXPECT_EQ(volume(), 64) << "full volume again";
  EXPECT_EQ(soundFrames, std::vector<int>{15});
  EXPECT_FALSE(LiveNames().count("ekrLvupFan"));
}

}  // namespace class_change_test
