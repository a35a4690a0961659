// The reactions to a blow frame by frame on the four battle instances: the
// HP bars, the refusals, the shake, the damage word and the deaths.
#include "battleanim/effects/hit_reactions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "battleanim/anim_instance.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/battle_gauge.h"
#include "battleanim/battle_scene.h"
#include "battleanim/battle_sound.h"
#include "battleanim/battle_windows.h"
#include "battleanim/efx_display.h"
#include "battleanim/efx_framework.h"
#include "data/battle_anim_modes.h"
#include "engine/core/proc.h"
#include "engine/display/shadows.h"
#include "events/event_flags.h"
#include "events/event_quotes.h"
#include "rules/battle_unit.h"
#include "tests/harness/battle/effect_slots.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/effect_runner.h"
#include "tests/harness/rom_builder.h"

namespace hit_reactions_test {

class HitReactionsTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    std::memset(&gBattleAnimSetup, 0, sizeof gBattleAnimSetup);
    ProcSystemInit();
    EffectSlots::Install();
    gEfxFlags = {};
    gBattleAnimLinkMode = 0;
    gBattleScreenScrollX = 0;
    gSideRoundsDone[0] = gSideRoundsDone[1] = 0;
    gBattleAnimSetup.sideAnimated[0] = gBattleAnimSetup.sideAnimated[1] = 1;
    std::memset(gBattleAnimSetup.roundHp, 0xFF, sizeof gBattleAnimSetup.roundHp);
  }
  void TearDown() override {
    gBattleAnimSetup.leftUnit = gBattleAnimSetup.rightUnit = nullptr;
    ConsoleTest::TearDown();
  }
  static void SetHp(int side, int before, int after) {
    gBattleAnimSetup.roundHp[side] = static_cast<uint16_t>(before);
    gBattleAnimSetup.roundHp[side + 2] = static_cast<uint16_t>(after);
    gBattleAnimSetup.gauge.currentHp[side] = static_cast<int16_t>(before);
  }
  static AnimInstance* Main(int side) { return gBattleAnimSlots[2 * side]; }
  static AnimInstance* Second(int side) { return gBattleAnimSlots[2 * side + 1]; }
  static void Frame() { ProcRunTree(gProcTreeRoots[3]); }
  static bool Live(const char* name) {
    for (Proc& proc : gProcPool) {
      if (ProcIsLive(&proc) && proc.name && std::string(proc.name) == name) return true;
    }
    return false;
  }
  // Frames until efxHpBarBusy is back at 0 (the cap when it never is).
  static int RunUntilIdle(int cap = 400) {
    for (int frame = 1; frame <= cap; ++frame) {
      Frame();
      if (gEfxFlags.efxHpBarBusy == 0) return frame;
    }
    return cap;
  }
};

enum HitReactionsBarKind { kHitReactionsBlow, kHitReactionsDrain, kHitReactionsHeal };

struct HitReactionsBarCase {
  const char* name;
  HitReactionsBarKind kind;
  int side;                // the struck, drained or healed side
  int from, to;            // its HP entries
  int otherFrom, otherTo;  // the drainer's
  const char* trace;       // "frame: side=shown" for each point, "frame: index side" for each bar's end
  int idleFrame;           // efxHpBarBusy back at 0
};

// The falling bar moves a point every 2nd frame and ends the first frame
// its 30 frames of hold are up; the drained bar holds 84, pauses 10, then
// the drainer's rises a point every 4th frame; healing rises likewise.
// With no striker going on, each ends two frames later. Frame 1 is the
// bar's first run; its hold counts 30 runs before the check that ends it,
// so a short bar ends in its 31st.
const HitReactionsBarCase kHitReactionsBars[] = {
    {"blow 10 -> 7", kHitReactionsBlow, 1, 10, 7, 0, 0, "2: 1=9\n4: 1=8\n6: 1=7\n31: index 1\n", 33},
    {"blow to 0 on the left", kHitReactionsBlow, 0, 2, 0, 0, 0, "2: 0=1\n4: 0=0\n31: index 0\n", -1},
    {"blow for 20 holds past 30", kHitReactionsBlow, 1, 20, 0, 0, 0, nullptr, -1},
    {"drain 12 -> 9, drainer 20 -> 23", kHitReactionsDrain, 0, 12, 9, 20, 23,
     "2: 0=11\n4: 0=10\n6: 0=9\n85: index 0\n100: 1=21\n104: 1=22\n108: 1=23\n127: index 1\n", 129},
    {"drain with a full drainer", kHitReactionsDrain, 1, 12, 11, 20, 20,
     "2: 1=11\n85: index 1\n127: index 0\n", 129},
    {"healing 10 -> 13", kHitReactionsHeal, 1, 10, 13, 0, 0, "4: 1=11\n8: 1=12\n12: 1=13\n31: index 1\n", 33},
    {"healing at full HP", kHitReactionsHeal, 0, 10, 10, 0, 0, "31: index 0\n", 33},
};

TEST_F(HitReactionsTest, HpBarsByKind) {
  for (const HitReactionsBarCase& c : kHitReactionsBars) {
    SCOPED_TRACE(c.name);
    SetUp();
    std::memset(gBattleAnimSetup.rounds, 0xFF, sizeof gBattleAnimSetup.rounds);  // no striker goes on
    SetHp(c.side, c.from, c.to);
    if (c.kind == kHitReactionsDrain) SetHp(1 - c.side, c.otherFrom, c.otherTo);
    switch (c.kind) {
      case kHitReactionsBlow: StartEfxHPBar(Main(c.side)); break;
      case kHitReactionsDrain: StartEfxHPBarResire(Main(c.side)); break;
      case kHitReactionsHeal: StartHpBarLive(Main(c.side)); break;
    }
    EXPECT_EQ(gEfxFlags.efxHpBarBusy, 1u);
    EXPECT_EQ(GetHpBarValue(c.side), c.kind == kHitReactionsHeal ? 2 : 1);
    std::string trace;
    int shown[2] = {gBattleAnimSetup.gauge.currentHp[0], gBattleAnimSetup.gauge.currentHp[1]};
    int index[2] = {0, 0};
    int idle = -1;
    int drainStage = -1;
    for (int frame = 1; frame <= 200 && idle < 0; ++frame) {
      Frame();
      for (int side = 0; side < 2; ++side) {
        if (gBattleAnimSetup.gauge.currentHp[side] != shown[side]) {
          shown[side] = gBattleAnimSetup.gauge.currentHp[side];
          trace +=
              std::to_string(frame) + ": " + std::to_string(side) + "=" + std::to_string(shown[side]) + "\n";
        }
        if (gBattleAnimSetup.hpIndex[side] != index[side]) {
          index[side] = gBattleAnimSetup.hpIndex[side];
          trace += std::to_string(frame) + ": index " + std::to_string(side) + "\n";
          EXPECT_EQ(GetHpBarValue(side), 0) << "a finished bar is idle";
          if (c.kind == kHitReactionsDrain && side == c.side) {
            drainStage = static_cast<int>(gEfxFlags.efxDrainStage);
            EXPECT_EQ(GetHpBarValue(1 - side), 0) << "the drainer's bar waits for the pause";
          }
        }
      }
      if (c.kind == kHitReactionsDrain && frame == 96) {
        EXPECT_EQ(GetHpBarValue(1 - c.side), 2);
      }
      if (gEfxFlags.efxHpBarBusy == 0) idle = frame;
    }
    if (c.trace) {
      EXPECT_EQ(trace, c.trace);
    }
    if (c.idleFrame > 0) {
      EXPECT_EQ(idle, c.idleFrame);
    }
    if (c.kind == kHitReactionsDrain) {
      EXPECT_EQ(drainStage, 1);
    }
    if (c.to == 0) {
      // A death follows the bar; it holds the busy count until it ends.
      EXPECT_EQ(gBattleAnimSetup.sideAnimated[c.side], 0);
    }
    EXPECT_EQ(gEfxFlags.efxHpBarBusy, 0u);
    EXPECT_EQ(gBattleAnimSetup.gauge.currentHp[c.side], c.to);
  }
}

// A long bar: 20 points take 40 frames, so it ends the frame it reaches 0.
TEST_F(HitReactionsTest, ABarLongerThanItsHoldEndsWhenItArrives) {
  std::memset(gBattleAnimSetup.rounds, 0xFF, sizeof gBattleAnimSetup.rounds);
  SetHp(1, 30, 10);
  StartEfxHPBar(Main(1));
  int indexFrame = -1;
  for (int frame = 1; frame <= 60 && indexFrame < 0; ++frame) {
    Frame();
    if (gBattleAnimSetup.hpIndex[1] == 1) indexFrame = frame;
  }
  EXPECT_EQ(indexFrame, 40);
}

// The striker goes on: the last step waits the distance mode's pan length
// and starts the pan from the struck side back to it.
constexpr int16_t kHitReactionsUnpannedScroll = 77;

TEST_F(HitReactionsTest, TheEndStepPansBackToAStrikerThatGoesOn) {
  for (int mode : {0, 2}) {
    SCOPED_TRACE(mode);
    SetUp();
    gBattleAnimSetup.state.distanceMode = static_cast<int16_t>(mode);
    gBattleAnimSetup.rounds[0] = 0;  // the left striker's round 1 is an attack
    SetHp(1, 10, 9);
    gBattleScreenScrollX = kHitReactionsUnpannedScroll;
    StartEfxHPBar(Main(1));
    EXPECT_EQ(RunUntilIdle(), 31 + 1 + (mode == 2 ? 20 : 16));
    // The pan itself moves the camera only where the sides stand apart
    // (mode 2); it has run its course by the time the bar is idle.
    EXPECT_EQ(gBattleScreenScrollX != kHitReactionsUnpannedScroll, mode == 2);
  }
}

TEST_F(HitReactionsTest, Refusals) {
  std::memset(gBattleAnimSetup.rounds, 0xFF, sizeof gBattleAnimSetup.rounds);
  SetHp(1, 10, 7);
  // A second bar while one runs is ignored.
  StartEfxHPBar(Main(1));
  StartEfxHPBar(Main(1));
  StartHpBarLive(Main(1));
  StartEfxHPBarResire(Main(1));
  StartEfxAvoid(Main(1));
  StartEfxStatusCHG(Main(1));
  int reactions = 0;
  for (const char* name : {"efxHPBar", "efxHPBarResire", "efxHPBarLive", "efxAvoid", "efxStatusCHG"}) {
    for (Proc& proc : gProcPool)
      reactions += ProcIsLive(&proc) && proc.name && std::string(proc.name) == name;
  }
  EXPECT_EQ(reactions, 1);
  // The no-damage reaction is not refused by a running bar: it adds to it.
  StartEfxNoDamage(Main(0), Second(0), 0);
  EXPECT_EQ(gEfxFlags.efxHpBarBusy, 2u);
  EXPECT_TRUE(Live("efxNoDamage"));
  EXPECT_TRUE(Live("efxNoDamageYure"));
  EXPECT_TRUE(Live("efxDamageMojiEffect"));
  RunUntilIdle();
  EXPECT_EQ(gEfxFlags.efxHpBarBusy, 0u);

  // Flag 0x400 on the struck side's previous round stops both.
  gBattleAnimSetup.rounds[1] = 0x400;
  StartEfxHPBar(Main(1));
  StartEfxNoDamage(Main(1), Second(1), 0);
  EXPECT_EQ(gEfxFlags.efxHpBarBusy, 0u);
  EXPECT_FALSE(Live("efxHPBar"));
  gBattleAnimSetup.rounds[1] = 0xFFFF;

  // The striker's weapon of kind 181 stops the no-damage reaction only.
  BattleUnit striker = {};
  striker.weaponBefore = 0x0100 | 181;
  gBattleAnimSetup.leftUnit = &striker;
  StartEfxNoDamage(Main(1), Second(1), 0);
  EXPECT_EQ(gEfxFlags.efxHpBarBusy, 0u);
  StartEfxHPBar(Main(1));
  EXPECT_EQ(gEfxFlags.efxHpBarBusy, 1u);
  RunUntilIdle();
  gBattleAnimSetup.leftUnit = nullptr;
}

// Every reaction alone gives the busy count back, and takes the HP entries
// it owns: the no-damage one the struck side's, and the drainer's too for a
// drain; the dodge and the status pause none.
TEST_F(HitReactionsTest, EveryPathEndsIdle) {
  struct Case {
    const char* name;
    void (*start)();
    int idle;
    int leftIndex, rightIndex;
  };
  const Case cases[] = {
      {"dodge", [] { StartEfxAvoid(gBattleAnimSlots[2]); }, 32, 0, 0},
      {"status pause", [] { StartEfxStatusCHG(gBattleAnimSlots[2]); }, 19, 0, 0},
      {"no damage", [] { StartEfxNoDamage(gBattleAnimSlots[2], gBattleAnimSlots[3], 0); }, 10, 0, 1},
      {"no damage of a drain", [] { StartEfxNoDamage(gBattleAnimSlots[2], gBattleAnimSlots[3], 1); }, 10, 1,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    std::memset(gBattleAnimSetup.rounds, 0xFF, sizeof gBattleAnimSetup.rounds);
    c.start();
    EXPECT_EQ(gEfxFlags.efxHpBarBusy, 1u);
    EXPECT_EQ(RunUntilIdle(), c.idle);
    EXPECT_EQ(gBattleAnimSetup.hpIndex[0], c.leftIndex);
    EXPECT_EQ(gBattleAnimSetup.hpIndex[1], c.rightIndex);
  }
}

// The shake: 0, 1, 2, 3, 2, 1 pixels away from the striker, then home; not
// while a sequence holds the positions.
TEST_F(HitReactionsTest, NoDamageShake) {
  for (int side : {0, 1}) {
    SCOPED_TRACE(side);
    SetUp();
    std::memset(gBattleAnimSetup.rounds, 0xFF, sizeof gBattleAnimSetup.rounds);
    gBattleScreenScrollX = -32;
    const BattleAnimPosition& at = kBattleAnimPositions[0];
    const int home = (side ? at.rightX : at.leftX - at.leftShift) + 32;
    StartEfxNoDamage(Main(side), Second(side), 0);
    std::vector<int> offsets;
    for (int frame = 0; frame < 16; ++frame) {
      Frame();
      offsets.push_back(Main(side)->x - home);
      EXPECT_EQ(Second(side)->x, Main(side)->x);
    }
    const int s = side ? -1 : 1;
    EXPECT_EQ(offsets, (std::vector<int>{0, s, 2 * s, 3 * s, 2 * s, s, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(Live("efxNoDamageYure"));
  }
  SetUp();
  gSideEfxStates[0].kind = kSideEfxSpecial;
  Main(1)->x = 7;
  StartEfxNoDamage(Main(1), Second(1), 0);
  for (int frame = 0; frame < 16; ++frame) Frame();
  EXPECT_EQ(Main(1)->x, 7) << "a sequence keeps the positions";
  ClearSideEfxStates();
}

// The damage word: the language's list from the ROM table, palette 6 over
// a left unit and 5 over a right one, following the unit for 51 frames.
TEST_F(HitReactionsTest, DamageWordPalettesAndLife) {
  RomBuilder rom;
  const uint32_t frames = rom.Add(std::vector<uint8_t>(16, 0));
  for (int list = 0; list < 10; ++list) rom.Put32(0x08819370 + 4 * list, frames);
  for (int side : {0, 1}) {
    SCOPED_TRACE(side);
    SetUp();
    rom.Install();
    StartDamageWord(Main(side), kDamageWordMiss);
    Frame();
    Proc* player = nullptr;
    for (Proc& proc : gProcPool) {
      if (ProcIsLive(&proc) && proc.name && std::string(proc.name) == "ekrsubAnimeEmulator") player = &proc;
    }
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(SubAnimPlayerOf(player)->attr2Base, side ? 0x5100u : 0x6100u);
    EXPECT_EQ(SubAnimPlayerOf(player)->baseY, Main(side)->y - 40);
    Main(side)->x = 33;
    int shown = 1;  // frames the word is up at the end of the frame
    for (int frame = 2; frame <= 80; ++frame) {
      Frame();
      if (frame == 3) {
        EXPECT_EQ(SubAnimPlayerOf(player)->baseX, 33) << "the word follows the unit";
      }
      if (!Live("ekrsubAnimeEmulator")) break;
      ++shown;
    }
    EXPECT_EQ(shown, 51);
    EXPECT_FALSE(Live("efxDamageMojiEffectOBJ"));
    EXPECT_FALSE(Live("ekrsubAnimeEmulator"));
    EXPECT_FALSE(Live("efxDamageMojiEffect"));
  }
}

// A plain death: the blink (6 hidden, 1 shown, six times: 42 frames) and
// from frame 30 the fade of 60 frames; the busy count it took ends at 50.
TEST_F(HitReactionsTest, PlainDeathBlinksAndFades) {
  StartEfxDead(Main(1), Second(1));
  EXPECT_EQ(gEfxFlags.efxHpBarBusy, 1u);
  std::string hidden;
  int blinkEnd = -1, fadeEnd = -1, idle = -1;
  for (int frame = 1; frame <= 120; ++frame) {
    Frame();
    if (frame <= 14) hidden += Main(1)->state & kAnimStateHidden ? "h" : ".";
    if (blinkEnd < 0 && frame > 1 && !Live("efxDeadPika")) blinkEnd = frame;
    if (fadeEnd < 0 && frame > 31 && !Live("efxDeadAlpha")) fadeEnd = frame;
    if (idle < 0 && gEfxFlags.efxHpBarBusy == 0) idle = frame;
  }
  EXPECT_EQ(hidden, ".hhhhhh.hhhhhh");
  EXPECT_EQ(blinkEnd, 43);
  EXPECT_EQ(idle, 51);
  EXPECT_EQ(fadeEnd, 92);
  EXPECT_TRUE(Main(1)->state & kAnimStateHidden) << "the fade leaves the unit hidden";
  EXPECT_EQ(Main(1)->oamAttrAdd & kAnimOamSemiTransparent, 0u);
  EXPECT_EQ(Main(1)->priority, 10);
}

// The death event: it waits for the opponent's rounds, then windows out,
// the event, the death, windows in; the slides take their 7 frames.
TEST_F(HitReactionsTest, DeathEventWindowsOutEventWindowsIn) {
  StartEkrGauge();
  StartEkrDispUP();
  StartDeadEvent(Main(1), Second(1));
  EXPECT_EQ(gEfxFlags.efxDeathEventWait, 1u);
  for (int frame = 0; frame < 5; ++frame) Frame();
  EXPECT_TRUE(IsEkrWindowSettled()) << "the opponent still plays";
  gSideRoundsDone[0] = 1;
  // What the death shows of the windows, each time it changes.
  auto state = [] {
    const EkrGaugeProc* gauge = ProcUserArea<EkrGaugeProc>(gEkrGaugeProc);
    std::string s = IsEkrWindowSettled() ? "settled" : "sliding";
    s += gauge->disabled ? " gauge-off" : " gauge-on";
    s += gauge->leftHidden ? " left-hidden" : " left-shown";
    s += gauge->rightHidden ? " right-hidden" : " right-shown";
    return s;
  };
  std::string trace, last = state();
  for (int frame = 1; frame <= 40 && gEfxFlags.efxDeathEventWait; ++frame) {
    Frame();
    if (state() != last) trace += std::to_string(frame) + ": " + (last = state()) + "\n";
  }
  EXPECT_EQ(gEfxFlags.efxDeathEventWait, 0u);
  // Out over frames 3-9, the event once they have settled, the death and
  // the windows back over frames 12-18; the dead side's panel stays hidden.
  EXPECT_EQ(trace,
            "2: sliding gauge-on left-shown right-shown\n"
            "9: settled gauge-on left-shown right-shown\n"
            "10: settled gauge-off left-hidden right-hidden\n"
            "11: sliding gauge-on left-shown right-hidden\n"
            "18: settled gauge-on left-shown right-hidden\n");
  EXPECT_EQ(gBattleAnimSetup.sideAnimated[1], 0);
  EXPECT_TRUE(Live("efxDead"));
  EXPECT_EQ(gEfxFlags.efxHpBarBusy, 1u) << "the death holds the bar's count";
  EXPECT_EQ(RunUntilIdle(), 43);
  EndEkrGauge();
  EndEkrDispUP();
}

// A unit brought to 0 dies through its event when the character table has
// one with a text or a script for it, outside link battles; an entry with
// neither is spent by the question and the death is the plain one.
TEST_F(HitReactionsTest, DeathEventChosenFromTheCharacterTable) {
  constexpr int kWithText = 7, kWithScript = 8, kSpent = 9, kNone = 10;
  RomBuilder rom;
  std::vector<uint8_t> table;
  auto put16 = [&table](int v) {
    table.push_back(static_cast<uint8_t>(v));
    table.push_back(static_cast<uint8_t>(v >> 8));
  };
  struct Entry {
    int character, flag, text;
    uint32_t script;
  };
  for (const Entry& e :
       {Entry{kWithText, 20, 0x200, 0}, Entry{kWithScript, 21, 0, 0x08123450}, Entry{kSpent, 22, 0, 0}}) {
    put16(e.character);
    table.push_back(255);  // any route
    table.push_back(255);  // any chapter
    put16(e.flag);
    put16(e.text);
    put16(static_cast<int>(e.script & 0xFFFF));
    put16(static_cast<int>(e.script >> 16));
  }
  put16(0xFFFF);
  rom.PutBytes(kCharacterQuoteTable, table);
  struct Case {
    const char* name;
    int character;
    int linkMode;
    bool event;
  };
  const Case cases[] = {
      {"a text", kWithText, 0, true},         {"a script", kWithScript, 0, true},
      {"a spent entry", kSpent, 0, false},    {"no entry", kNone, 0, false},
      {"a link battle", kWithText, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    rom.Install();
    ClearChapterEventFlags();
    std::memset(gBattleAnimSetup.rounds, 0xFF, sizeof gBattleAnimSetup.rounds);
    gBattleAnimLinkMode = c.linkMode;
    gBattleAnimSetup.characterId[1] = static_cast<uint8_t>(c.character);
    SetHp(1, 2, 0);
    StartEfxHPBar(Main(1));
    for (int frame = 0; frame < 31; ++frame) Frame();
    ASSERT_EQ(gBattleAnimSetup.hpIndex[1], 1) << "the bar has ended";
    EXPECT_EQ(gEfxFlags.efxDeathEventWait, c.event ? 1u : 0u);
    EXPECT_EQ(Live("efxDead"), !c.event);
    EXPECT_EQ(gBattleAnimSetup.sideAnimated[1], c.event ? 1 : 0) << "an event death waits for its event";
    if (c.character == kSpent) {
      EXPECT_TRUE(EventFlagIsSet(22)) << "the empty entry is spent";
    }
  }
  gBattleAnimLinkMode = 0;
}

// A unit that dies on the left during the special sequence (its HP entry
// 0) is marked; at its death's 30th fade frame the sequence's own fade takes
// over: the unit is hidden and drawn on the sequence background, BG3 fades
// over BG2 inside a whole-screen window, and the busy count lasts to 100.
TEST_F(HitReactionsTest, DeathDuringTheSpecialSequenceFadesTheSequence) {
  gSideEfxStates[0].kind = kSideEfxSpecial;
  gSideEfxStates[0].anim = Main(0);
  gBattleAnimSetup.roundHp[0] = 0;
  gDisplayRegisterShadow.displayControl = 0xC000;
  StartEfxDead(Main(0), Second(0));
  for (int frame = 1; frame <= 30; ++frame) Frame();
  EXPECT_FALSE(Live("efxDeadPika")) << "no blink for the marked unit";
  EXPECT_TRUE(HasSideEfxFlag2000(Main(0)));
  ClearSequenceBgBuffer(0x12341234);
  FillBgMap(BgMapBuffer(3), 0);
  Frame();
  EXPECT_TRUE(Live("efxDeadDragonAlpha"));
  EXPECT_FALSE(Live("efxDeadAlpha"));
  EXPECT_EQ(BgMapBuffer(3)[31], 0x1234) << "the sequence's picture is scrolled onto BG3";
  EXPECT_TRUE(Main(0)->state & kAnimStateHidden);
  EXPECT_TRUE(Second(0)->state & kAnimStateHidden);
  const DisplayRegisterShadow& shadow = gDisplayRegisterShadow;
  EXPECT_EQ(shadow.displayControl & 0xE000, 0x2000) << "window 0 only";
  EXPECT_EQ(shadow.windowH[0], 240);
  EXPECT_EQ(shadow.windowV[0], 160);
  EXPECT_EQ(shadow.windowIn & 0xFF, 0x3F);
  int fadeEnd = -1, idle = -1;
  for (int frame = 32; frame <= 120; ++frame) {
    Frame();
    if (fadeEnd < 0 && !Live("efxDeadDragonAlpha")) fadeEnd = frame;
    if (idle < 0 && gEfxFlags.efxHpBarBusy == 0) idle = frame;
  }
  EXPECT_EQ(fadeEnd, 92) << "as the plain fade";
  EXPECT_EQ(idle, 101) << "50 frames after the plain death's";
  for (int n = 0; n < 32 * 32; ++n) ASSERT_EQ(BgMapBuffer(3)[n], 0xF000) << n;
  ClearSideEfxStates();
}

// The reactions' sounds: the dodge 215 at once, a rising bar 117 with each
// point, the death's fade 214 when its fade starts (its choice is frame 1).
TEST_F(HitReactionsTest, ReactionSounds) {
  EffectRunner runner({117, 214, 215});
  struct Case {
    const char* name;
    void (*start)();
    const char* sounds;  // "frame: id" each
  };
  const Case cases[] = {
      {"dodge", [] { StartEfxAvoid(gBattleAnimSlots[2]); }, "0: 215\n"},
      {"healing 10 -> 13", [] { StartHpBarLive(gBattleAnimSlots[0]); }, "4: 117\n8: 117\n12: 117\n"},
      {"plain death", [] { StartEfxDead(gBattleAnimSlots[2], gBattleAnimSlots[3]); }, "31: 214\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    runner.Install();
    std::memset(gBattleAnimSetup.rounds, 0xFF, sizeof gBattleAnimSetup.rounds);
    SetHp(0, 10, 13);
    runner.TakeSounds();
    ClearSoundPlayedFlag();
    c.start();
    std::string sounds;
    for (int frame = 0; frame <= 60; ++frame) {
      if (frame > 0) {
        ClearSoundPlayedFlag();
        Frame();
      }
      for (int id : runner.TakeSounds()) sounds += std::to_string(frame) + ": " + std::to_string(id) + "\n";
    }
    EXPECT_EQ(sounds, c.sounds);
  }
}

}  // namespace hit_reactions_test
