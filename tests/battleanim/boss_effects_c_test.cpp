// The dragon lord's breath, the evil eye and the rock gyre on synthetic
// battles: their key frames at every distance, hit or miss; the gyre's
// rocks, its black-out of the battle background and the far layers it
// hides; the eye's and the breath's placement by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "battleanim/anim_instance.h"
#include "battleanim/effects/boss_effects_naglfar.h"
#include "battleanim/efx_framework.h"
#include "data/spell_effects_bosses_c.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/effect_runner.h"

namespace boss_effects_c_test {

class BossEffectsCTest : public ConsoleTest {
 protected:
  EffectRunner runner;
};

int BossCDistance(int mode) { return mode == 1 ? 16 : mode == 2 ? 24 : 0; }

// A layer or sound of a member: its frame (+ d when `plusD`), and whether
// only a landed strike has it.
struct BossCEvent {
  int frame;
  bool plusD;
  const char* text;  // "start efxEvilEyeBG", "sound 966"
  bool hitOnly;
};

struct BossCMember {
  int index;
  const char* prefix;  // the member's sub-process names begin with it
  int hit;             // + d
  int end;             // + d; a miss of the gyre ends 12 frames sooner
  bool glow;
  std::vector<BossCEvent> events;
};

const BossCMember kBossCMembers[] = {
    {71,
     "efxDrzDrakbreath",
     15,
     130,
     false,
     {{1, false, "start efxDrzDrakbreathOBJ", false}, {1, false, "sound 285", false}}},
    {67,
     "efxEvilEye",
     90,
     116,
     true,
     {{2, true, "sound 966", false},
      {2, true, "start efxEvilEyeOBJ", false},
      {26, true, "start efxEvilEyeBG", false},
      {88, true, "start efxEvilEyeBG2", false}}},
    {70,
     "efxNaglfar",
     302,
     384,
     true,
     {{26, true, "sound 943", false},
      {26, true, "start efxNaglfarBG", false},
      {26, true, "start efxNaglfarOBJ2", false},
      {55, true, "start efxNaglfarOBJ2", false},
      {70, true, "start efxNaglfarOBJ2", false},
      {70, true, "start efxNaglfarBlack", false},
      {110, true, "start efxNaglfarBG2", false},
      {226, true, "start efxNaglfarBG3", false},
      {226, true, "start efxNaglfarOBJRockGyre", false},
      {302, true, "start efxNaglfarBG4", true},
      {302, true, "sound 944", true},
      {314, true, "start efxNaglfarOBJ2", true}}},
};

// The member's own layers and sounds in trace order, the rocks and the
// hit reactions' blows left out.
std::vector<std::string> BossCEventsOf(const EffectResult& result, const std::string& prefix) {
  std::vector<std::string> events;
  for (const EffectTraceEntry& entry : result.trace) {
    const bool own = entry.text.rfind("start " + prefix, 0) == 0 && entry.text != "start " + prefix &&
                     entry.text != "start efxNaglfarOBJ";
    const bool sound = entry.text.rfind("sound ", 0) == 0 && entry.text != "sound 212" &&
                       entry.text != "sound 213" && entry.text != "sound 215";
    if (own || sound) events.push_back(std::to_string(entry.frame) + ": " + entry.text);
  }
  return events;
}

// Every member at the three distances, hit or miss, from either side: the
// hit, the end, the glow, each layer and sound on its frame, no turn mark.
// The breath keeps its frames at every distance and never glows; a missed
// gyre jumps its timer from d + 302 to d + 314, so it skips that frame's
// sprite and reaches d + 384 twelve frames sooner.
TEST_F(BossEffectsCTest, KeyFramesOfEachMember) {
  runner.Install();
  for (const BossCMember& m : kBossCMembers) {
    for (int mode : {0, 1, 2}) {
      for (bool miss : {false, true}) {
        for (int side : {0, 1}) {
          SCOPED_TRACE(testing::Message()
                       << "index " << m.index << " mode " << mode << " miss " << miss << " side " << side);
          const int d = m.index == 71 ? 0 : BossCDistance(mode);
          const EffectResult r =
              runner.Run({.index = m.index, .distanceMode = mode, .miss = miss, .casterSide = side});
          ASSERT_TRUE(r.ended) << r.Text();
          EXPECT_EQ(r.hitFrame, m.hit + d);
          EXPECT_EQ(r.hitMarks, 1);
          EXPECT_EQ(r.turnFrame, -1) << "no boss puts the turn mark";
          const int end = m.end + d - (m.index == 70 && miss ? 12 : 0);
          EXPECT_EQ(r.inactiveFrame, end);
          EXPECT_EQ(r.FramesOf("StartSpellCastFx"), m.glow ? std::vector<int>{0} : std::vector<int>{});
          EXPECT_EQ(r.FramesOf("EndSpellCastFx"), m.glow ? std::vector<int>{end} : std::vector<int>{});
          std::vector<std::string> expected;
          for (const BossCEvent& e : m.events) {
            if (e.hitOnly && miss) continue;
            expected.push_back(std::to_string(e.frame + (e.plusD ? d : 0)) + ": " + e.text);
          }
          std::vector<std::string> got = BossCEventsOf(r, m.prefix);
          std::sort(expected.begin(), expected.end());
          std::sort(got.begin(), got.end());
          EXPECT_EQ(got, expected) << r.Text();
          EXPECT_EQ(r.finalLiveSubProcs, 0u);
          if (m.index == 70) {
            // The rocks: on the gyre's runs, the gyre started at d + 226.
            std::vector<int> rocks;
            for (const NaglfarRockRow& row : kNaglfarRockGyre) rocks.push_back(226 + d + row.run);
            EXPECT_EQ(r.FramesOf("start efxNaglfarOBJ"), rocks);
          }
        }
      }
    }
  }
}

// The first live proc named `name`, or null.
Proc* BossCFindProc(const char* name, int skip = 0) {
  for (Proc& proc : gProcPool) {
    if (ProcIsLive(&proc) && proc.name && std::string(proc.name) == name && skip-- == 0) return &proc;
  }
  return nullptr;
}

// The gyre's rock k shows script S((k mod 5) + 1) at its table position on
// its run; a single rock takes script c and its set's offset c, or stays
// where it was made for a set other than 0 and 1.
TEST_F(BossEffectsCTest, TheGyreThrowsEachRockWithItsScriptAtItsPlace) {
  for (int k = 0; k < kNaglfarRockRowCount; ++k) {
    EXPECT_EQ(kNaglfarRockGyre[k].script, kNaglfarRockScripts + 8u * static_cast<uint32_t>(k % 5)) << k;
  }
  runner.Install();
  runner.Begin({.index = 17});  // an empty effect: the battle only
  AnimInstance* caster = runner.Caster();
  ASSERT_NE(StartNaglfarRockGyre(caster, kNaglfarRockGyreRuns), nullptr);
  EXPECT_EQ(gEfxFlags.efxLiveSubProcs, 1u);
  int thrown = 0;
  for (int run = 1; run <= kNaglfarRockGyreRuns + 2; ++run) {
    ProcRunTree(gProcTreeRoots[3]);
    // A rock started in this walk has not stepped yet.
    std::vector<Proc*> fresh;
    for (int skip = 0;; ++skip) {
      Proc* rock = BossCFindProc("efxNaglfarOBJ", skip);
      if (!rock) break;
      if (EfxProcOf(rock)->timer == 0) fresh.push_back(rock);
    }
    const bool due = thrown < kNaglfarRockRowCount && kNaglfarRockGyre[thrown].run == run;
    ASSERT_EQ(fresh.size(), due ? 1u : 0u) << "run " << run;
    if (!due) continue;
    const NaglfarRockRow& row = kNaglfarRockGyre[thrown++];
    const EffectProc* e = EfxProcOf(fresh[0]);
    ASSERT_NE(e->anim, nullptr);
    EXPECT_EQ(e->anim->pc, RomData<uint32_t>(row.script, 4)) << "run " << run;
    EXPECT_EQ(e->anim->x, row.x);
    EXPECT_EQ(e->anim->y, row.y);
    EXPECT_EQ(e->owner, runner.Opponent());
  }
  EXPECT_EQ(thrown, kNaglfarRockRowCount);
  EXPECT_EQ(BossCFindProc("efxNaglfarOBJRockGyre"), nullptr);
  EXPECT_EQ(gEfxFlags.efxLiveSubProcs, 0u) << "the gyre and every rock gave their counts back";

  struct Case {
    int set, index;
    int x, y;  // -1: left where it was made
  };
  const Case cases[] = {{0, 0, 10 + 64, 20 + 128},
                        {0, 4, 10 + 144, 20 + 32},
                        {1, 2, 10 + 208, 20 + 104},
                        {1, 5, 10, 20},
                        {2, 3, -1, -1},
                        {-1, 1, -1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "set " << c.set << " index " << c.index);
    Proc* rock = StartNaglfarRock(caster, 3, 10, 20, c.set, c.index);
    ASSERT_NE(rock, nullptr);
    const AnimInstance* sprite = EfxProcOf(rock)->anim;
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->pc, RomData<uint32_t>(kNaglfarRockScripts + 8u * static_cast<uint32_t>(c.index), 4));
    EXPECT_EQ(sprite->x, c.x < 0 ? caster->x : c.x);
    EXPECT_EQ(sprite->y, c.y < 0 ? caster->y : c.y);
    ProcTerminate(rock);
  }
  EXPECT_EQ(StartNaglfarRock(caster, 3, 0, 0, 0, 6), nullptr);
  EXPECT_EQ(StartNaglfarRock(caster, 3, 0, 0, 1, -1), nullptr);
  EXPECT_EQ(gEfxFlags.efxLiveSubProcs, 0u);
}

uint16_t BossCBuffer(int bank, int color) { return gPaletteBuffer[bank * kColorsPerPalette + color]; }

uint16_t BossCPaletteRam(int bank, int color) {
  return ConsoleAddress<uint16_t>(kPaletteBase)[bank * kColorsPerPalette + color];
}

// The black-out: started at d + 70 in the vertical blank, it copies the
// colours once, darkens BG banks 4-15 and sprite banks 7 and 9 over 31
// blanks and then hides BG2 and BG3, brings the two battle animations back
// over 31 more, and hands the palette back to the buffer. The far layers
// stay hidden until frame d + 196 shows every layer again.
TEST_F(BossEffectsCTest, TheBlackOutHidesTheFarLayersUntilFrameDPlus196) {
  runner.Install();
  for (int mode : {0, 2}) {
    SCOPED_TRACE(testing::Message() << "mode " << mode);
    const int d = BossCDistance(mode);
    runner.Begin({.index = 70, .distanceMode = mode});
    gDisplayRegisterShadow.displayControl |= kDisplayAllLayers;
    // White everywhere; the pan's battle background takes banks 6-15.
    for (int i = 0; i < kPaletteCount * kColorsPerPalette; ++i) gPaletteBuffer[i] = 0x7FFF;
    const int start = 70 + d;
    const int hidden = start + 31;  // the last darkening blank
    for (int frame = 1; frame <= 200 + d; ++frame) {
      EffectRunner::BattleFrame();
      const uint16_t control = gDisplayRegisterShadow.displayControl;
      const bool farShown = (control & (kDisplayBg2 | kDisplayBg2 << 1)) == (kDisplayBg2 | kDisplayBg2 << 1);
      const bool expectShown = frame < hidden || frame >= 196 + d;
      ASSERT_EQ(farShown, expectShown) << "frame " << frame;
      ASSERT_EQ(control & (kDisplayBg0 | kDisplayBg0 << 1 | kDisplaySprites),
                kDisplayBg0 | kDisplayBg0 << 1 | kDisplaySprites)
          << "frame " << frame;
      if (frame == hidden) {
        for (int bank : {4, 5, 16 + 7, 16 + 9}) EXPECT_EQ(BossCPaletteRam(bank, 3), 0) << bank;
        for (int bank : {0, 3, 16 + 8, 31}) EXPECT_EQ(BossCPaletteRam(bank, 3), BossCBuffer(bank, 3)) << bank;
      }
      if (frame == hidden + 31) {
        for (int bank : {4, 5}) EXPECT_EQ(BossCPaletteRam(bank, 3), 0) << bank;
        for (int bank : {16 + 7, 16 + 9}) EXPECT_EQ(BossCPaletteRam(bank, 3), BossCBuffer(bank, 3)) << bank;
      }
      if (frame == hidden + 32) {
        EXPECT_EQ(BossCFindProc("efxNaglfarBlack"), nullptr);
        for (int bank : {4, 5}) {
          EXPECT_EQ(BossCPaletteRam(bank, 3), BossCBuffer(bank, 3)) << "the buffer's colours are back";
          EXPECT_EQ(BossCBuffer(bank, 3), 0x7FFF) << bank;
        }
      }
    }
    EXPECT_EQ(BossCFindProc("efxNaglfarBlack"), nullptr);
  }
}

// The eye is made on the target, 24 pixels lower, drawn before the units
// (priority 20) with the script of the target's side; the eye's
// backgrounds lean toward the caster from afar (x 232 for a caster on the
// left, 24 on the right) and stay at 0 near. The breath sits 16 pixels
// toward the caster near and 72 from afar, where it follows the target.
TEST_F(BossEffectsCTest, TheEyeAndTheBreathTakeTheirPlacesBySide) {
  runner.Install();
  for (int mode : {0, 1, 2}) {
    for (int side : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " side " << side);
      const int d = BossCDistance(mode);
      const int toCaster = side == 0 ? -1 : 1;  // the caster's direction from the target
      runner.Begin({.index = 67, .distanceMode = mode, .casterSide = side});
      for (int frame = 1; frame <= 2 + d; ++frame) EffectRunner::BattleFrame();
      Proc* eye = BossCFindProc("efxEvilEyeOBJ");
      ASSERT_NE(eye, nullptr);
      const AnimInstance* sprite = EfxProcOf(eye)->anim;
      ASSERT_NE(sprite, nullptr);
      const AnimInstance* target = runner.Opponent();
      EXPECT_EQ(sprite->x, target->x);
      EXPECT_EQ(sprite->y, target->y + 24);
      EXPECT_EQ(sprite->priority, 20);
      EXPECT_EQ(sprite->loopStart, RomData<uint32_t>(kEvilEyeObjLayer.scripts[1 - side], 4));
      for (int frame = 3 + d; frame <= 26 + d; ++frame) EffectRunner::BattleFrame();
      EXPECT_EQ(GetBgScrollWord(1), mode == 0 ? 0 : side == 0 ? 232 : 24);

      runner.Begin({.index = 71, .distanceMode = mode, .casterSide = side});
      EffectRunner::BattleFrame();
      Proc* breath = BossCFindProc("efxDrzDrakbreathOBJ");
      ASSERT_NE(breath, nullptr);
      const int reach = mode == 0 ? 16 : 72;
      AnimInstance* opponent = runner.Opponent();
      EXPECT_EQ(EfxProcOf(breath)->anim->x, opponent->x + toCaster * reach);
      const int16_t before = opponent->x;
      opponent->x = static_cast<int16_t>(opponent->x + 10);
      EffectRunner::BattleFrame();
      EXPECT_EQ(EfxProcOf(breath)->anim->x, (mode == 0 ? before : opponent->x) + toCaster * reach);
    }
  }
}

// The breath's two layers that it never starts still run as their own:
// the background 112 frames, the colours over their whitening table.
TEST_F(BossEffectsCTest, TheBreathsUnusedLayersEndOnTheirOwn) {
  runner.Install();
  runner.Begin({.index = 17});
  ASSERT_NE(StartDrzDrakbreathBg(runner.Opponent()), nullptr);
  ASSERT_NE(StartDrzDrakbreathBgCol(runner.Opponent()), nullptr);
  EXPECT_EQ(gEfxFlags.efxLiveSubProcs, 2u);
  int frames = 0;
  while (gEfxFlags.efxLiveSubProcs && frames < 200) {
    EffectRunner::BattleFrame();
    ++frames;
  }
  EXPECT_EQ(frames, 113);
}

}  // namespace boss_effects_c_test
