// The command executor: strike lists played by two synthetic animations
// through the round table, frame by frame; each waiting command; sheet
// loading; standby frames; the spell quake.
#include "battleanim/anim_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "battleanim/anim_instance.h"
#include "battleanim/anim_script.h"
#include "battleanim/battle_anim_data.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/battle_scene.h"
#include "battleanim/battle_sound.h"
#include "battleanim/effects/hit_reactions.h"
#include "battleanim/effects/hit_sparks.h"
#include "battleanim/efx_framework.h"
#include "battleanim/round_table.h"
#include "data/battle_anim_modes.h"
#include "engine/core/proc.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_buffer.h"
#include "engine/display/vram_queue.h"
#include "engine/sound/music_player.h"
#include "port/core/memory_map.h"
#include "rules/battle_unit.h"
#include "tests/harness/anim_set_writer.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/encoders.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/rom_builder.h"

namespace anim_commands_test {

constexpr int kSheetBytes = 0x2000;
constexpr uint32_t kDamageShift = kStrikeDamageShift;
constexpr uint32_t Damage(int hp) { return static_cast<uint32_t>(hp) << kDamageShift; }

constexpr int kHitSound = 212;
constexpr int kKillSound = 213;
constexpr int kNoDamageSound = 718;
constexpr int kCriticalSting = 216;
constexpr int kPierceSound = 975;
constexpr int kCastSound = 760;  // command 47's
constexpr int kStepSound = 201;  // command 34's
const std::vector<int> kWatchedSounds = {kHitSound,    kKillSound, kNoDamageSound, kCriticalSting,
                                         kPierceSound, kCastSound, kStepSound};

// The script sections of one synthetic battle animation.
enum Section { kAttack, kCritical, kMissAttack, kDodge, kStandby, kSecond, kSectionCount };

class AnimCommandsTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    ProcSystemInit();
    SplitSpriteBuffer(0);
    UploadSpriteTail();
    ClearAllAnims();
    ClearVramTransferQueue();
    std::memset(&gBattleAnimSetup, 0, sizeof gBattleAnimSetup);
    gBattleAnimSetup.sideAnimated[0] = gBattleAnimSetup.sideAnimated[1] = 1;
    gBattleAnimSetup.gauge.currentHp[0] = gBattleAnimSetup.gauge.currentHp[1] = 20;
    gBattleSetupPhase = 0;
    gSideRoundsDone[0] = gSideRoundsDone[1] = 0;
    ForgetLoadedAnimSheets();
    std::vector<uint8_t> sheet(kSheetBytes);
    for (size_t i = 0; i < sheet.size(); ++i) sheet[i] = static_cast<uint8_t>(i * 7);
    standbySheet = rom.Add(EncodeLz77(sheet));
    for (uint8_t& byte : sheet) byte ^= 0x5A;
    attackSheet = rom.Add(EncodeLz77(sheet));
    AddSilentSongs(rom, kWatchedSounds);
  }

  // Both sides play the same animation: every attack mode one script (the
  // critical and the missing attack their own), the dodge, the standby.
  void InstallAnimation() {
    AnimScriptWriter scripts[kSectionCount];
    scripts[kAttack]
        .FrameWithSheet(2, 1, attackSheet, 0)
        .Command(4)
        .FrameWithSheet(2, 2, attackSheet, 0)
        .Command(26)
        .Command(33)
        .Command(6)
        .Command(1)
        .Command(13)
        .End();
    scripts[kCritical]
        .FrameWithSheet(2, 1, attackSheet, 0)
        .Command(4)
        .Command(8)
        .Command(33)
        .Command(6)
        .Command(1)
        .Command(13)
        .End();
    scripts[kMissAttack]
        .FrameWithSheet(2, 1, attackSheet, 0)
        .Command(4)
        .Command(6)
        .Command(1)
        .Command(13)
        .End();
    scripts[kDodge].FrameWithSheet(2, 3, standbySheet, 0).Command(1).Command(13).End();
    scripts[kStandby].FrameWithSheet(1, 0, standbySheet, 0).FrameWithSheet(1, 0, standbySheet, 0).End();
    scripts[kSecond].FrameWithSheet(1, 0, 0, 0).End();
    // Sections 0..11 by mode: attack near and its second layer, critical and
    // second layer, attack and critical at range, dodges, standbys, miss.
    constexpr Section kSections[kBattleAnimSectionCount] = {kAttack,  kSecond,   kCritical, kSecond,
                                                            kAttack,  kCritical, kDodge,    kDodge,
                                                            kStandby, kStandby,  kStandby,  kMissAttack};
    for (int side = 0; side < kBattleSides; ++side) {
      uint32_t offsets[kSectionCount];
      uint32_t at = 0;
      const uint32_t base = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(BattleScriptBuffer(side)));
      for (int s = 0; s < kSectionCount; ++s) {
        offsets[s] = at;
        scripts[s].WriteTo(base + at);
        at += static_cast<uint32_t>(scripts[s].Bytes());
      }
      std::vector<uint8_t> table;
      for (Section s : kSections) {
        for (int b = 0; b < 4; ++b) table.push_back(static_cast<uint8_t>(offsets[s] >> (8 * b)));
      }
      sectionTables[side] = rom.Add(table);
      gBattleAnimScriptBytes[side] = at;
      AnimSpriteListWriter().Square(2, 0, -16, -32).WriteTo(BattleSpriteBufferAddress(side));
      const uint32_t end = kAnimSpriteListEnd;
      std::memcpy(BattleSpriteBuffer(side) + kAnimEmptySpriteOffset, &end, sizeof end);
    }
    rom.Install();
    for (int side = 0; side < kBattleSides; ++side) {
      gBattleAnimSectionTable[side] = ConsoleAddress<const uint32_t>(sectionTables[side]);
    }
    SoundInit();
    for (int sound : kWatchedSounds) sounds.WatchSongs({sound});
    sounds.Start();
  }

  // The battle as the scene starts it: the round table from the strikes,
  // both sides standing, the first round requested.
  void StartBattle(std::vector<uint32_t> strikes) {
    strikes.push_back(kStrikeListEnd);
    for (size_t k = 0; k < strikes.size(); ++k) gStrikeList.entries[k] = strikes[k];
    BuildBattleRoundTypes();
    gSideRoundsDone[0] = gSideRoundsDone[1] = 0;
    // The reactions of an earlier battle leave their marks: a dead side, HP
    // indexes and shown HP moved on, a bar still held.
    gBattleAnimSetup.sideAnimated[0] = gBattleAnimSetup.sideAnimated[1] = 1;
    gBattleAnimSetup.hpIndex[0] = gBattleAnimSetup.hpIndex[1] = 0;
    gBattleAnimSetup.gauge.currentHp[0] = gBattleAnimSetup.gauge.currentHp[1] = 20;
    gEfxFlags = {};
    InstallAnimation();
    SetBattleAnimPositions();
    for (int side = 0; side < kBattleSides; ++side)
      gBattleAnimSlots[2 * side]->roundState |= kRoundStateFirstRound;
  }

  static void Frame() {
    ClearSoundPlayedFlag();
    ProcRunTree(gProcTreeRoots[3]);
    ProcRunTree(gProcTreeRoots[1]);
    RunAnimScripts();
    ExecuteAnimCommands();
    ClearVramTransferQueue();
  }

  static bool IsSparkScript(const ProcCommand* script) {
    for (int variant = 0; variant < 2; ++variant) {
      if (script && (script == kCriticalSparkScripts[variant] || script == kNormalSparkScripts[variant]))
        return true;
    }
    return false;
  }

  static bool IsReactionScript(const char* name) {
    for (const char* reaction : {"efxHPBar", "efxAvoid", "efxNoDamage"}) {
      if (name && std::string(name) == reaction) return true;
    }
    return false;
  }

  // Runs frames, logging each change of a main instance's mode and round,
  // the effects started (reactions and sparks) and the sides that finished,
  // until both have.
  std::string PlayTrace(int frames = 200) {
    const ProcCommand* liveScripts[kMaxProcs] = {};
    std::string trace;
    int mode[2] = {-1, -1};
    int round[2] = {-1, -1};
    int done[2] = {0, 0};
    for (int frame = 1; frame <= frames; ++frame) {
      Frame();
      sounds.Poll();
      const std::string at = std::to_string(frame) + ": ";
      for (int sound : sounds.Values(MapPlayEvent::kSound))
        trace += at + "sound " + std::to_string(sound) + "\n";
      sounds.Clear();
      for (int i = 0; i < kMaxProcs; ++i) {
        const Proc& proc = gProcPool[i];
        const ProcCommand* script = ProcIsLive(&proc) ? proc.scriptStart : nullptr;
        if (script != liveScripts[i] && IsSparkScript(script)) trace += at + proc.name + "\n";
        // The hit dispatcher's reactions, with the side they answer for.
        if (script && script != liveScripts[i] && IsReactionScript(proc.name)) {
          trace += at + proc.name + " " +
                   std::to_string(IsAnimOnRight(HitReactionOf(const_cast<Proc*>(&proc))->barAnim)) + "\n";
        }
        liveScripts[i] = script;
      }
      for (int side = 0; side < kBattleSides; ++side) {
        const AnimInstance* main = gBattleAnimSlots[2 * side];
        const char* name = side ? "R" : "L";
        if (main->mode != mode[side] || main->round != round[side]) {
          mode[side] = main->mode;
          round[side] = main->round;
          trace += at + name + " mode " + std::to_string(mode[side]) + " round " +
                   std::to_string(round[side]) + "\n";
        }
        if (gSideRoundsDone[side] != done[side]) {
          done[side] = gSideRoundsDone[side];
          trace += at + name + " done\n";
        }
      }
      if (done[0] && done[1]) break;
    }
    return trace;
  }

  RomBuilder rom;
  MapPlayRecorder sounds;
  uint32_t standbySheet = 0;
  uint32_t attackSheet = 0;
  uint32_t sectionTables[kBattleSides] = {};
};

// Left strikes first; the right side answers. Each side steps into its
// round's mode when its standby reaches its end word (first round) or when
// the other's command 6 asks (next round), and back to standby at its
// command 13; once its next entry is the end marker it is done. Both wait
// for the first blow's HP bar (30 frames held, then its end step); the
// counter lands while that bar still runs, so it gets no bar of its own.
TEST_F(AnimCommandsTest, HitAndCounterHit) {
  StartBattle({Damage(5), kStrikeByTarget | Damage(3)});
  EXPECT_EQ(PlayTrace(),
            "1: L mode 6 round 0\n1: R mode 6 round 0\n"
            "3: L mode 0 round 1\n3: R mode 6 round 1\n"
            "9: efxHPBar 1\n9: efxNormalEffect\n"
            "10: sound 212\n"
            "11: R mode 0 round 2\n"
            "17: efxNormalEffect\n"
            "18: sound 212\n"
            "43: L mode 6 round 2\n43: R mode 6 round 2\n"
            "45: R done\n"
            "46: L done\n");
}

// The one-strike lists end the right side's part after the first round;
// the sounds follow the struck side's HP step (213 when it runs out); a
// critical strike's sting takes its frame and the hit sound waits a frame.
// The striker waits for the struck side's reaction: the dodge's 30 frames,
// the bar's 30, and after a death the death's 50 more.
struct StrikeCase {
  const char* name;
  std::vector<uint32_t> strikes;
  const char* trace;
};

TEST_F(AnimCommandsTest, StrikeListsPlayOut) {
  constexpr const char* kOneStrikeStart =
      "1: L mode 6 round 0\n1: R mode 6 round 0\n3: L mode %d round 1\n3: R mode 6 round 1\n5: R done\n";
  auto start = [&](int mode) {
    char text[128];
    std::snprintf(text, sizeof text, kOneStrikeStart, mode);
    return std::string(text);
  };
  const StrikeCase cases[] = {
      {"miss",
       {kStrikeMiss, kStrikeByTarget | Damage(3)},
       "1: L mode 6 round 0\n1: R mode 6 round 0\n3: L mode 9 round 1\n3: R mode 4 round 1\n"
       "6: efxAvoid 1\n39: L mode 6 round 2\n39: R mode 6 round 1\n41: L done\n41: R mode 0 round 2\n"
       "47: efxHPBar 0\n47: efxNormalEffect\n48: sound 212\n81: R mode 6 round 2\n83: R done\n"},
      {"critical",
       {kStrikeCritical | Damage(12)},
       "7: efxCriticalEffect\n7: efxHPBar 1\n8: sound 216\n9: sound 212\n"
       "41: L mode 6 round 1\n43: L done\n"},
      {"kill",
       {Damage(20) | kStrikeTargetDied | kStrikeBattleEnds},
       "9: efxHPBar 1\n9: efxNormalEffect\n10: sound 213\n"
       "92: L mode 6 round 1\n94: L done\n"},
      {"drain",
       {kStrikeDrain | Damage(4)},
       "9: efxHPBar 1\n9: efxNormalEffect\n10: sound 212\n"
       "43: L mode 6 round 1\n45: L done\n"},
  };
  for (const StrikeCase& c : cases) {
    SCOPED_TRACE(c.name);
    ClearAllAnims();
    ProcSystemInit();
    StartBattle(c.strikes);
    const std::string name = c.name;
    const std::string expected = name == "miss" ? c.trace : start(name == "critical" ? 1 : 0) + c.trace;
    EXPECT_EQ(PlayTrace(), expected);
  }
}

}  // namespace anim_commands_test

namespace anim_commands_test {

// Work RAM for the scripts of single command tests.
constexpr uint32_t kCommandScriptAddress = 0x02030000;

// One row per waiting command: the left main instance runs `command` then
// a one-frame frame word and an end word; after `frames` frames its pc
// stands `pcWords` past the command word (1: released).
struct WaitCase {
  const char* name;
  int command;
  void (*prepare)(AnimInstance* anim);
  int frames;
  int pcWords;
  uint16_t roundState;  // after the frames (bits 0-6)
};

void NoPreparation(AnimInstance*) {}
void BitSixUp(AnimInstance* anim) { anim->roundState = kRoundStateActionDone; }
// The strike now playing is lethal (its chill is shown), and bit 6 is up.
void LethalBitSixUp(AnimInstance* anim) {
  gBattleAnimSetup.rounds[0] |= kRoundLethal;
  BitSixUp(anim);
}

class AnimCommandWaitTest : public AnimCommandsTest {
 protected:
  AnimInstance* StartCommand(int command) {
    StartBattle({Damage(5)});
    for (int frame = 0; frame < 4; ++frame) Frame();  // both sides in their first round
    AnimInstance* anim = gBattleAnimSlots[0];
    AnimScriptWriter()
        .Command(command)
        .Frame(BattleSpriteBufferAddress(0), 1)
        .End()
        .WriteTo(kCommandScriptAddress);
    anim->pc = anim->loopStart = ConsoleAddress<const uint32_t>(kCommandScriptAddress);
    anim->timer = 0;
    anim->roundState = 0;
    return anim;
  }

  static int PcWords(const AnimInstance* anim) {
    return static_cast<int>((reinterpret_cast<uintptr_t>(anim->pc) - kCommandScriptAddress) / 4);
  }
};

TEST_F(AnimCommandWaitTest, WaitingCommands) {
  const WaitCase cases[] = {
      {"1 in set-up rewinds", 1, [](AnimInstance*) { gBattleSetupPhase = 1; }, 3, 0, 0},
      {"1 outside a round", 1, NoPreparation, 1, 1, 0},
      {"1 waits for the strike", 1, [](AnimInstance* anim) { anim->roundState = kRoundStateInRound; }, 3, 0,
       kRoundStateInRound},
      {"1 waits for the HP bars", 1,
       [](AnimInstance* anim) {
         anim->roundState = kRoundStateInRound | kRoundStateHitMark;
         gEfxFlags.efxHpBarBusy = 1;
       },
       3, 0, kRoundStateInRound | kRoundStateHitMark},
      {"1 released", 1,
       [](AnimInstance* anim) { anim->roundState = kRoundStateInRound | kRoundStateHitMark; }, 1, 1, 0},
      {"2 waits", 2, NoPreparation, 3, 0, 0},
      {"2 released", 2, [](AnimInstance* anim) { anim->roundState = kRoundStateStrikeLanded; }, 1, 1, 0},
      {"4 lands at once", 4, NoPreparation, 1, 1, kRoundStateHitMark},
      {"5 lands and starts the spell", 5,
       [](AnimInstance*) {
         gBattleAnimSetup.state.effectIndex[0] = gBattleAnimSetup.state.effectIndex[1] = 71;
       },
       1, 1, kRoundStateHitMark},
      {"19 waits for the effect", 19, NoPreparation, 3, 0, kRoundStateActionStarted},
      // The first execution only starts the wait: a release already up is
      // seen from the next execution on.
      {"19 starts its wait although the release is up", 19,
       [](AnimInstance*) { gEfxFlags.efxCommandRelease = 1; }, 1, 0, kRoundStateActionStarted},
      {"19 released", 19, [](AnimInstance*) { gEfxFlags.efxCommandRelease = 1; }, 2, 1, 0},
      // Likewise a done bit left up before 45, 57, 81 and 82 start their
      // effects does not release them in that execution (81 is not
      // blocking: its release would skip the word after it).
      {"57 starts its flash although bit 6 is up", 57, BitSixUp, 1, 0, kActionStartedAndDone},
      {"81 starts its flash although bit 6 is up", 81, BitSixUp, 1, 1, kActionStartedAndDone},
      {"45 starts its chill although bit 6 is up", 45, LethalBitSixUp, 1, 0, kActionStartedAndDone},
      {"82 starts its chill although bit 6 is up", 82, LethalBitSixUp, 1, 0, kActionStartedAndDone},
      {"3 without a special weapon goes on at once", 3, NoPreparation, 1, 1, 0},
      {"57 waits for the flash", 57, NoPreparation, 44, 0, kRoundStateActionStarted},
      {"57 released when the flash is over", 57, NoPreparation, 46, 1, 0},
      // A cast glow, slash or dust while another layer runs is skipped, and
      // the command goes on.
      {"44 skipped while a layer runs", 44, [](AnimInstance*) { gEfxFlags.efxLiveSubProcs = 1; }, 1, 1, 0},
      {"46 skipped while a layer runs", 46, [](AnimInstance*) { gEfxFlags.efxLiveSubProcs = 1; }, 1, 1, 0},
      {"48 skipped while a layer runs", 48, [](AnimInstance*) { gEfxFlags.efxLiveSubProcs = 1; }, 1, 1, 0},
      {"24 waits", 24, NoPreparation, 3, 0, 0},
      {"24 released", 24, [](AnimInstance* anim) { anim->roundState = kRoundStateStrikeLanded; }, 1, 1, 0},
      {"45 without a lethal strike", 45, NoPreparation, 1, 1, 0},
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.name);
    ClearAllAnims();
    ProcSystemInit();
    gEfxFlags = {};
    AnimInstance* anim = StartCommand(c.command);
    c.prepare(anim);
    for (int frame = 0; frame < c.frames; ++frame) Frame();
    gBattleSetupPhase = 0;
    EXPECT_EQ(PcWords(anim), c.pcWords) << DisassembleAnimScript(kCommandScriptAddress, 4);
    EXPECT_EQ(anim->roundState & 0x7F, c.roundState);
    if (c.command == 5) {
      EXPECT_NE(gEfxFlags.efxSpellActive, 0u) << "the spell runs";
    }
  }
}

TEST_F(AnimCommandWaitTest, CommandTwentyFourBringsTheInstanceToTheFront) {
  AnimInstance* anim = StartCommand(24);
  anim->roundState = kRoundStateStrikeLanded;
  Frame();
  EXPECT_EQ(anim->priority, 140);
  EXPECT_EQ(anim->oamBase & 0x0C00, 0x0400);
  EXPECT_EQ(gAnimListHead, anim);
}

// A mode change ends the command part: the bytes queued before it are
// dropped, and with them the hit of command 26.
TEST_F(AnimCommandWaitTest, ModeChangeDropsTheRestOfTheQueue) {
  AnimInstance* anim = StartCommand(0x80);
  anim->commands[0] = 26;
  anim->commands[1] = 13;
  anim->commandCount = 2;
  anim->control = static_cast<uint16_t>((anim->control & 0x0FFF) | kAnimSignalCommand);
  ExecuteAnimCommands();
  EXPECT_EQ(anim->commandCount, 0);
  EXPECT_EQ(anim->mode, kAnimModeStandbyNear);
}

// Command 47 plays no sound of its own: the cast glow it starts plays the
// sound of the byte that started it, once, whatever was queued before.
TEST_F(AnimCommandWaitTest, CastGlowPlaysTheSoundOfItsCommand) {
  struct Case {
    const char* name;
    std::vector<uint8_t> queue;  // oldest first
    std::vector<int> sounds;
  };
  const Case cases[] = {
      {"47 alone", {47}, {kCastSound}},
      {"34 then 47", {34, 47}, {kCastSound, kStepSound}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearAllAnims();
    ProcSystemInit();
    AnimInstance* anim = StartCommand(0x80);
    gBattleAnimSetup.animId[0] = 1;  // not 106, 107 or 148
    std::copy(c.queue.begin(), c.queue.end(), anim->commands);
    anim->commandCount = static_cast<uint8_t>(c.queue.size());
    anim->control = static_cast<uint16_t>((anim->control & 0x0FFF) | kAnimSignalCommand);
    sounds.Poll();
    sounds.Clear();
    ClearSoundPlayedFlag();
    ExecuteAnimCommands();
    ASSERT_NE(gEfxFlags.efxLiveSubProcs, 0) << "the glow runs";
    for (int frame = 0; frame < 4; ++frame) {  // a later sound of the frame waits
      sounds.Poll();
      ClearSoundPlayedFlag();
      ProcRunTree(gProcTreeRoots[3]);
    }
    sounds.Poll();
    EXPECT_EQ(sounds.Values(MapPlayEvent::kSound), c.sounds);
  }
}

// A script piling up blows faster than their effects end would fill the
// process pool: near the end of it the commands are skipped instead.
TEST_F(AnimCommandWaitTest, CommandsAreSkippedWhileThePoolIsNearlyFull) {
  static constexpr ProcCommand kCommandsFiller[] = {ProcCmdName("filler"), ProcCmdHalt(), ProcCmdEnd()};
  for (const int free : {8, 7}) {
    SCOPED_TRACE(free);
    AnimInstance* anim = StartCommand(0x80);
    while (ProcFreeCount() > free) ProcSpawn(kCommandsFiller, 3);
    anim->commands[0] = 26;
    anim->commandCount = 1;
    anim->control = static_cast<uint16_t>((anim->control & 0x0FFF) | kAnimSignalCommand);
    ExecuteAnimCommands();
    EXPECT_EQ(anim->commandCount, 0);
    if (free == 8) {
      EXPECT_LT(ProcFreeCount(), free) << "the blow started its effects";
    } else {
      EXPECT_EQ(ProcFreeCount(), free) << "the blow was skipped";
    }
    ProcTerminateAllByScript(kCommandsFiller);
  }
}

}  // namespace anim_commands_test

namespace anim_commands_test {

using AnimSheetTest = AnimCommandWaitTest;

std::vector<uint64_t> QueuedDestinations() {
  std::vector<uint64_t> destinations;
  for (uint32_t i = 0; i < gVramTransferQueue.count; ++i) {
    destinations.push_back(gVramTransferQueue.entries[i].destination);
  }
  return destinations;
}

uint64_t ObjTile(uint32_t tile) { return ObjTileAddress(tile); }

// A frame with a new sheet loads it once into its side's sprite tiles; a
// second layer, an instance that keeps its own tiles and the same sheet
// again load nothing.
TEST_F(AnimSheetTest, NewSheetLoadsOncePerSide) {
  StartBattle({Damage(5)});
  ClearVramTransferQueue();
  RunAnimScripts();
  ExecuteAnimCommands();
  EXPECT_EQ(QueuedDestinations(), (std::vector<uint64_t>{ObjTile(0x200), ObjTile(0x300)}));
  const std::vector<uint8_t> unpacked(BattleSheetBuffer(0), BattleSheetBuffer(0) + 8);
  EXPECT_EQ(unpacked, (std::vector<uint8_t>{0, 7, 14, 21, 28, 35, 42, 49}));
  ClearVramTransferQueue();
  RunAnimScripts();
  ExecuteAnimCommands();
  EXPECT_EQ(QueuedDestinations(), std::vector<uint64_t>{});

  ForgetLoadedAnimSheets();
  gBattleAnimSlots[2]->roundState |= kRoundStateOwnSheets;
  for (AnimInstance* anim : gBattleAnimSlots) anim->control |= kAnimSignalSheetFrame;
  ExecuteAnimCommands();
  EXPECT_EQ(QueuedDestinations(), std::vector<uint64_t>{ObjTile(0x200)});
}

// The map-play recorder sees a side's sheet arrive in sprite memory once
// the transfer queue has run, and not again for the same sheet.
TEST_F(AnimSheetTest, RecorderLogsSheetUploads) {
  StartBattle({Damage(5)});
  MapPlayRecorder sheets;
  sheets.WatchSheetUploads();
  sheets.Start();
  for (int frame = 0; frame < 3; ++frame) {
    RunAnimScripts();
    ExecuteAnimCommands();
    RunVramTransferQueue();
    sheets.Poll();
  }
  EXPECT_EQ(sheets.Values(MapPlayEvent::kSheet), (std::vector<int>{0, 1}));
  EXPECT_EQ(sheets.Text(true).substr(0, 14), "1: sheet left ");
}

// Settled: a sheet that unpacks past its 8 KB buffer, or whose tiles would
// run past sprite memory, is not loaded.
TEST_F(AnimSheetTest, OversizedOrMisplacedSheetLoadsNothing) {
  StartBattle({Damage(5)});
  AnimInstance* anim = gBattleAnimSlots[0];
  RomBuilder big(0x08300000);
  const uint32_t oversized = big.Add(EncodeLz77(std::vector<uint8_t>(kSheetBytes + 4, 1)));
  big.Install();
  std::memset(BattleSheetBuffer(0), 0xEE, kSheetBytes);
  ClearVramTransferQueue();
  anim->sheet = oversized;
  LoadAnimSheetNow(anim);
  EXPECT_EQ(QueuedDestinations(), std::vector<uint64_t>{});
  EXPECT_EQ(BattleSheetBuffer(0)[0], 0xEE);
  anim->sheet = attackSheet;
  anim->oamBase = 0x3FF;
  LoadAnimSheetNow(anim);
  EXPECT_EQ(QueuedDestinations(), std::vector<uint64_t>{});
}

// A standby section of frames with sheets: the instance goes on from the
// last of them before the end or command word; never before its start.
TEST_F(AnimSheetTest, SkipToStandbyFrame) {
  struct Case {
    const char* name;
    int frames;     // frame-with-sheet commands at the start
    uint32_t then;  // the word after them
    int mode;
    int pcWords;
  };
  const Case cases[] = {
      {"three then end", 3, animword::kEnd, 6, 6},   {"two then command", 2, animword::kCommand | 13, 8, 3},
      {"then a wait", 2, animword::kWait | 4, 7, 6}, {"none", 0, animword::kEnd, 6, 0},
      {"an attack mode", 3, animword::kEnd, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnimScriptWriter script;
    for (int n = 0; n < c.frames; ++n) script.FrameWithSheet(1, n, standbySheet, 0);
    script.Raw(c.then).End().WriteTo(kCommandScriptAddress);
    AnimInstance anim{};
    anim.pc = anim.loopStart = ConsoleAddress<const uint32_t>(kCommandScriptAddress);
    anim.mode = static_cast<uint8_t>(c.mode);
    SkipToStandbyFrame(&anim);
    EXPECT_EQ(PcWords(&anim), c.pcWords);
  }
  AnimInstance empty{};
  empty.mode = 6;
  empty.pc = empty.loopStart = kAnimEmptyScript;
  SkipToStandbyFrame(&empty);
  EXPECT_EQ(empty.pc, kAnimEmptyScript);
}

// From an attack into the next attack: the side takes the next round's
// mode, while its main layer shows its standby's first frame at once and
// loads that sheet a frame later; the second layer shows nothing.
TEST_F(AnimSheetTest, ModeChangeIntoTheNextAttackShowsStandby) {
  StartBattle({Damage(5), Damage(5) | kStrikeFollowUp});
  for (int frame = 0; frame < 4; ++frame) Frame();
  AnimInstance* main = gBattleAnimSlots[0];
  AnimInstance* second = gBattleAnimSlots[1];
  ASSERT_EQ(main->mode, kAnimModeAttackNear);
  main->round = 1;  // its second strike is entry 2 of the table
  gBattleAnimSetup.rounds[2] = kAnimModeAttackNear;
  main->sheet = attackSheet;
  main->commands[0] = 13;
  main->commandCount = 1;
  main->control = static_cast<uint16_t>((main->control & 0x0FFF) | kAnimSignalCommand);
  ClearVramTransferQueue();
  ExecuteAnimCommands();
  EXPECT_EQ(main->mode, kAnimModeAttackNear);
  EXPECT_EQ(main->round, 2);
  EXPECT_EQ(main->roundState & kRoundStateInRound, kRoundStateInRound);
  EXPECT_EQ(main->sheet, standbySheet);
  EXPECT_EQ(main->spriteList, BattleSpriteBuffer(0));
  EXPECT_EQ(second->spriteList, BattleSpriteBuffer(0) + kAnimEmptySpriteOffset);
  EXPECT_EQ(QueuedDestinations(), std::vector<uint64_t>{});
  ProcRunTree(gProcTreeRoots[3]);
  EXPECT_EQ(QueuedDestinations(), std::vector<uint64_t>{ObjTile(0x200)});
  // Kept: the side remembers the sheet it shows, so the standby frames that
  // follow with that sheet load nothing again.
  ClearVramTransferQueue();
  main->control = static_cast<uint16_t>((main->control & 0x0FFF) | kAnimSignalSheetFrame);
  ExecuteAnimCommands();
  EXPECT_EQ(QueuedDestinations(), std::vector<uint64_t>{});
}

// Settled: a standby side whose next entry is the end marker keeps its
// standby mode at command 13.
TEST_F(AnimSheetTest, ModeChangeFromStandbyAtTheEndKeepsStandby) {
  StartBattle({Damage(5)});
  for (int frame = 0; frame < 4; ++frame) Frame();
  AnimInstance* right = gBattleAnimSlots[2];
  ASSERT_EQ(right->mode, kAnimModeStandbyNear);
  const uint32_t* pc = right->pc;
  right->commands[0] = 13;
  right->commandCount = 1;
  right->control = static_cast<uint16_t>((right->control & 0x0FFF) | kAnimSignalCommand);
  ExecuteAnimCommands();
  EXPECT_EQ(right->mode, kAnimModeStandbyNear);
  EXPECT_EQ(right->pc, pc);
}

// Command 61 starts the spell quake: the scene shakes by the small table,
// by the strong one once the spell starts, and stands at its places again
// when command 1 ends the stage.
TEST_F(AnimSheetTest, SpellQuake) {
  AnimInstance* anim = StartCommand(61);
  const int16_t x = anim->x;
  const int16_t y = anim->y;
  Frame();
  EXPECT_EQ(GetSpellCommandStage(), 1);
  std::vector<int> shake;
  for (int frame = 0; frame < 4; ++frame) {
    ProcRunTree(gProcTreeRoots[1]);
    shake.push_back(anim->x - x);
  }
  EXPECT_EQ(shake, (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(GetBgScrollWord(2) & 0x1FF, 0x1FF);
  ProcRunTree(gProcTreeRoots[1]);
  EXPECT_EQ(anim->x - x, 0);
  SetSpellCommandStage(2);
  for (int frame = 0; frame < 3; ++frame) ProcRunTree(gProcTreeRoots[1]);
  EXPECT_EQ(GetSpellCommandStage(), 3);
  EXPECT_EQ(anim->x - x, 3);
  SetSpellCommandStage(0);
  ProcRunTree(gProcTreeRoots[1]);
  EXPECT_EQ(anim->x, x);
  EXPECT_EQ(anim->y, y);
  EXPECT_EQ(GetBgScrollWord(2), 0);
}

}  // namespace anim_commands_test

namespace anim_commands_test {

// Kept: command 6 asks for the opponent's next round when the opponent's
// own entry at the opponent's round is not the end marker; the entries of
// the striker's round, or of the striker's side, decide nothing.
TEST_F(AnimCommandWaitTest, CommandSixLooksAtTheOpponentsOwnEntryAtItsRound) {
  struct Case {
    const char* name;
    int slot;                  // the striker's
    std::vector<int> playing;  // entries that are not the end marker
    bool asks;
  };
  // The striker stands at round 1, its opponent at round 2: the left
  // opponent's entry is 4, the right one's 5.
  const Case cases[] = {
      {"left striker, right opponent's entry", 0, {5}, true},
      {"left striker, every other entry", 0, {2, 3, 4}, false},
      {"right striker, left opponent's entry", 2, {4}, true},
      {"right striker, every other entry", 2, {2, 3, 5}, false},
  };
  StartCommand(0x80);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the striker's command runs: no instance signals anything else.
    for (AnimInstance* each : gBattleAnimSlots) each->control &= 0x0FFF;
    AnimInstance* striker = gBattleAnimSlots[c.slot];
    AnimInstance* opponent = GetOpponentAnim(striker);
    for (uint16_t& entry : gBattleAnimSetup.rounds) entry = kRoundNone;
    for (int index : c.playing) gBattleAnimSetup.rounds[index] = 0;
    striker->round = 1;
    opponent->round = 2;
    opponent->roundState = 0;
    striker->commands[0] = 6;
    striker->commandCount = 1;
    striker->control = static_cast<uint16_t>((striker->control & 0x0FFF) | kAnimSignalCommand);
    ExecuteAnimCommands();
    EXPECT_EQ((opponent->roundState & kRoundStateNextRound) != 0, c.asks);
  }
}

// Settled: at round 0 the commands that read the flags of "this round"
// (entry side + 2 x round - 2) and the opponent's part in it read outside
// the table: no flags, no miss. So no banner, no chill, a plain critical.
TEST_F(AnimCommandWaitTest, CommandsAtRoundZeroReadNothingOutsideTheTable) {
  AnimInstance* anim = StartCommand(0x80);
  gBattleAnimSetup.rounds[0] |= kRoundLethal | kRoundSureHit;
  anim->round = 0;
  for (const int code : {7, 45, 8}) {
    SCOPED_TRACE(code);
    anim->commands[0] = static_cast<uint8_t>(code);
    anim->commandCount = 1;
    anim->control = static_cast<uint16_t>((anim->control & 0x0FFF) | kAnimSignalCommand);
    ExecuteAnimCommands();
    EXPECT_EQ(ProcFindByScript(kCriticalSparkScripts[0]) != nullptr, code == 8);
    EXPECT_EQ(ProcFindByScript(kCriticalSparkScripts[1]), nullptr);
    // Round 0's previous round is outside the table too: no 0x400, a bar.
    EXPECT_EQ(ProcFindByScript(kEfxHpBarScript) != nullptr, code == 8);
  }
}

}  // namespace anim_commands_test
