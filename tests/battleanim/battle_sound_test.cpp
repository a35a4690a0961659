// The battle's sound helpers: one new sound a frame, a waiting sound given
// up after four frames, the mute bit, the pan curve, the terrain families
// and the tables of footsteps.
#include "battleanim/battle_sound.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "battleanim/anim_instance.h"
#include "battleanim/anim_script.h"
#include "battleanim/battle_anim_setup.h"
#include "data/battle_sound_tables.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/sound/music_player.h"
#include "engine/sound/shortcuts.h"
#include "rules/mapview/map_screen_state.h"
#include "tests/harness/anim_set_writer.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/rom_builder.h"

namespace {

constexpr int kSoundFirst = 209;
constexpr int kSoundSecond = 975;
constexpr int kSoundThird = 216;
// Sounds of the command table the dispatch cases play.
const std::vector<int> kDispatchSounds = {610, 611, 344, 450, 452, 331, 825, 340, 346, 335, 350, 380, 760};
constexpr uint32_t kBattleSoundListAddress = 0x02030000;
// The hit sounds: lowered by codes 31, 32, 33 and by PlayHitSound, the kill
// and the no-damage sound.
const std::vector<int> kHitSounds = {210, 211, 212, 213, 718};

class BattleSoundTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    ProcSystemInit();
    RomBuilder rom;
    std::vector<int> sounds = {kSoundFirst, kSoundSecond, kSoundThird};
    sounds.insert(sounds.end(), kDispatchSounds.begin(), kDispatchSounds.end());
    sounds.insert(sounds.end(), kHitSounds.begin(), kHitSounds.end());
    AddSilentSongs(rom, sounds);
    rom.Install();
    SoundInit();
    recorder_.WatchSongs({kSoundFirst, kSoundSecond, kSoundThird});
    for (int sound : kDispatchSounds) recorder_.WatchSongs({sound});
    for (int sound : kHitSounds) recorder_.WatchSongs({sound});
    recorder_.WatchPans();
    recorder_.Start();
    ClearSoundPlayedFlag();
  }

  // One battle frame as far as sounds go: the mark cleared, tree 3 run,
  // `busy` standing for another sound that took the frame first.
  void SoundFrame(bool busy = false) {
    ClearSoundPlayedFlag();
    if (busy) gSoundPlayedThisFrame = 1;
    ProcRunTree(gProcTreeRoots[3]);
    recorder_.Poll();
  }

  std::string Log() const { return recorder_.Text(true); }

  MapPlayRecorder recorder_;
};

TEST_F(BattleSoundTest, SecondSoundOfAFramePlaysInTheNext) {
  QueueEfxSound(kSoundFirst, kBattleSoundVolume);
  QueueEfxSound(kSoundSecond, kBattleSoundVolume);
  recorder_.Poll();
  SoundFrame();
  SoundFrame();
  EXPECT_EQ(Log(), "1: sound 209\n2: sound 975\n");
  EXPECT_EQ(ProcFindByScript(kEfxSoundSEScript), nullptr);
}

TEST_F(BattleSoundTest, WaitingSoundTriesFourFramesThenIsDropped) {
  struct Case {
    int busyFrames;
    bool plays;
  };
  for (const Case c : {Case{3, true}, Case{4, false}}) {
    SCOPED_TRACE(c.busyFrames);
    recorder_.Clear();
    gSoundPlayedThisFrame = 1;
    QueueEfxSound(kSoundSecond, kBattleSoundVolume);
    for (int frame = 0; frame < c.busyFrames; ++frame) SoundFrame(true);
    for (int frame = 0; frame < 3; ++frame) SoundFrame();
    EXPECT_EQ(recorder_.Values(MapPlayEvent::kSound),
              c.plays ? std::vector<int>{kSoundSecond} : std::vector<int>{});
    EXPECT_EQ(ProcFindByScript(kEfxSoundSEScript), nullptr);
  }
}

TEST_F(BattleSoundTest, MuteBitStopsSoundsAndPans) {
  gMapScreenState.flags |= kMapFlagBit5;
  PlayEfxSound(kSoundFirst, kBattleSoundVolume, 0, kCurvedPan);
  QueueEfxSound(kSoundSecond, kBattleSoundVolume);
  SoundFrame();
  EXPECT_EQ(Log(), "");
  EXPECT_EQ(gSoundPlayedThisFrame, 0u);
}

TEST_F(BattleSoundTest, SoundEffectsOffStillTakesTheFrame) {
  GameOptions() |= kOptionSoundEffectsOff;
  QueueEfxSound(kSoundFirst, kBattleSoundVolume);
  EXPECT_EQ(gSoundPlayedThisFrame, 1u);
  recorder_.Poll();
  EXPECT_EQ(Log(), "");
}

TEST_F(BattleSoundTest, PanCurveFromLeftToRightEdge) {
  struct Case {
    int x;
    int curved;
    int linear;
  };
  for (const Case c :
       {Case{0, -120, -96}, Case{60, -90, -48}, Case{120, 0, 0}, Case{180, 90, 48}, Case{240, 120, 95}}) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(BattleSoundPan(c.x, kCurvedPan), c.curved);
    EXPECT_EQ(BattleSoundPan(c.x, kLinearPan), c.linear);
  }
  // Positions from scripts may be anything: the curve stays defined.
  EXPECT_EQ(BattleSoundPan(INT_MAX, kCurvedPan), BattleSoundPan(INT_MAX, kCurvedPan));
  EXPECT_LT(BattleSoundPan(INT_MIN, kCurvedPan), 0);
}

// The pan goes to the sound's tracks at once; a sound that has to wait has
// none yet, and starts later with its song's own pan.
TEST_F(BattleSoundTest, PlayEfxSoundPansItsPlayer) {
  PlayEfxSound(kSoundFirst, kBattleSoundVolume, 0, kCurvedPan);
  recorder_.Poll();
  PlayEfxSound(kSoundSecond, kBattleSoundVolume, 240, kCurvedPan);
  recorder_.Poll();
  SoundFrame();
  EXPECT_EQ(Log(), "1: pan -120 (sound 209)\n1: sound 209\n3: sound 975\n");
}

TEST_F(BattleSoundTest, TerrainFamiliesAndTables) {
  EXPECT_EQ(GetTerrainSoundKind(5), 0);
  EXPECT_EQ(GetTerrainSoundKind(6), 6);
  EXPECT_EQ(GetTerrainSoundKind(12), 1);
  EXPECT_EQ(GetTerrainSoundKind(62), 6);
  EXPECT_EQ(GetTerrainSoundKind(63), 0);
  gBattleAnimSetup.arenaBattle = 1;
  EXPECT_EQ(GetTerrainSoundKind(6), 0);

  const TerrainSoundRow& c1 = kTerrainSoundTables.rows[kSoundTableC][1];
  EXPECT_EQ(std::vector<int>(c1, c1 + kTerrainSoundEntries),
            (std::vector<int>{433, 432, 442, 443, 452, 453, 452, 453}));
  const TerrainSoundRow& c2 = kTerrainSoundTables.rows[kSoundTableC][2];
  EXPECT_EQ(std::vector<int>(c2, c2 + kTerrainSoundEntries),
            (std::vector<int>{462, 463, 472, 473, 482, 483, 482, 483}));
  EXPECT_EQ(kTerrainSoundTables.rows[kSoundTableA][3][7], 367);
  EXPECT_EQ(kTerrainSoundTables.rows[kSoundTableE][2][5], 845);
  EXPECT_EQ(kTerrainSoundTables.rows[kSoundTableH][0][6], 822);
}

TEST_F(BattleSoundTest, SizeOffsetByClassSize) {
  struct Case {
    int size;
    int offset;
  };
  for (const Case c : {Case{0, 0}, Case{4, 0}, Case{5, 2}, Case{8, 2}, Case{9, 4}, Case{11, 4}, Case{12, 6},
                       Case{15, 6}, Case{16, 0}, Case{255, 0}}) {
    SCOPED_TRACE(c.size);
    gBattleAnimSetup.gauge.classSize[1] = static_cast<int16_t>(c.size);
    EXPECT_EQ(GetSideSoundSizeOffset(1), c.offset);
  }
}

class BattleSoundAnimTest : public BattleSoundTest {
 protected:
  void SetUp() override {
    BattleSoundTest::SetUp();
    ClearAllAnims();
    std::memset(&gBattleAnimSetup, 0, sizeof gBattleAnimSetup);
    for (int slot = 0; slot < kBattleAnimSlotCount; ++slot) {
      AnimInstance* anim = CreateAnim(kAnimEmptyScript, 100);
      anim->control =
          static_cast<uint16_t>(kAnimControlBattleUnit | (slot & 1 ? kAnimControlSecondLayer : 0) |
                                (slot >= 2 ? kAnimControlRight : 0));
      anim->x = slot >= 2 ? 148 : 92;
      anim->y = 88;
      gBattleAnimSlots[slot] = anim;
    }
  }
};

// The centre of a frame's sprites, weighted by their areas: a 32x32 sprite
// at -16 and an 8x8 one at 40 centre near 1; the affine block counts for
// nothing; no sprites, no centre.
TEST_F(BattleSoundAnimTest, SpriteCentre) {
  AnimInstance* anim = gBattleAnimSlots[0];
  AnimSpriteListWriter()
      .Affine(256, 0, 0, 256)
      .Square(2, 0, -16, -32)
      .Square(0, 0, 40, 0)
      .WriteTo(kBattleSoundListAddress);
  anim->spriteList = ConsoleAddress<const uint8_t>(kBattleSoundListAddress);
  EXPECT_EQ(GetAnimSpriteCentreX(anim), (0 * 1024 + 44 * 64) / (1024 + 64));
  AnimSpriteListWriter().WriteTo(kBattleSoundListAddress);
  EXPECT_EQ(GetAnimSpriteCentreX(anim), kNoAnimCentre);
  anim->spriteList = nullptr;
  EXPECT_EQ(GetAnimSpriteCentreX(anim), kNoAnimCentre);
}

// Settled: an instance without a centre is panned at its x.
TEST_F(BattleSoundAnimTest, NoCentrePansAtX) {
  AnimInstance* anim = gBattleAnimSlots[0];
  anim->x = 0;
  DispatchAnimSoundCommand(anim, 37);
  recorder_.Poll();
  EXPECT_EQ(Log(), "1: pan -120 (sound 610)\n1: sound 610\n");
}

// The hit sounds are panned at the struck or striking unit's x itself (codes
// 31-33 at the opponent's, PlayHitSound at the attacker's); the other rows
// at the instance's x plus the centre of its sprites.
TEST_F(BattleSoundAnimTest, HitSoundsPanAtTheUnitsX) {
  AnimSpriteListWriter().Square(0, 0, 40, 0).WriteTo(kBattleSoundListAddress);  // centre 44
  for (AnimInstance* anim : gBattleAnimSlots)
    anim->spriteList = ConsoleAddress<const uint8_t>(kBattleSoundListAddress);
  struct Case {
    const char* name;
    void (*play)();
    int x;
  };
  const Case cases[] = {
      // Neighbouring rows pan differently: the recorder logs changes.
      {"31 from the left", [] { DispatchAnimSoundCommand(gBattleAnimSlots[0], 31); }, 148},
      {"33 from the right", [] { DispatchAnimSoundCommand(gBattleAnimSlots[2], 33); }, 92},
      {"32 from the left", [] { DispatchAnimSoundCommand(gBattleAnimSlots[0], 32); }, 148},
      {"37 from the left", [] { DispatchAnimSoundCommand(gBattleAnimSlots[0], 37); }, 92 + 44},
      {"PlayHitSound of the left", [] { PlayHitSound(gBattleAnimSlots[0]); }, 92},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder_.Clear();
    ClearSoundPlayedFlag();
    c.play();
    recorder_.Poll();
    const std::string log = Log();
    EXPECT_EQ(recorder_.Values(MapPlayEvent::kSound).size(), 1u) << log;
    EXPECT_NE(log.find("pan " + std::to_string(BattleSoundPan(c.x, kCurvedPan)) + " "), std::string::npos)
        << log;
  }
}

// Terrain 20 sounds as family 2 while the unit stands away from the screen
// edge (left from x 89, right below 152), else as its table says (5).
TEST_F(BattleSoundAnimTest, TerrainTwentyByPosition) {
  struct Case {
    int slot;
    int x;
    bool nearEdge;
  };
  for (const Case c : {Case{0, 89, false}, Case{0, 88, true}, Case{2, 151, false}, Case{2, 152, true}}) {
    SCOPED_TRACE(c.x);
    gBattleAnimSlots[c.slot]->x = static_cast<int16_t>(c.x);
    EXPECT_EQ(IsAnimNearScreenEdge(gBattleAnimSlots[c.slot]), c.nearEdge);
  }
  gBattleAnimSetup.gauge.terrainId[0] = 20;
  for (const int x : {89, 88}) {
    gBattleAnimSlots[0]->x = static_cast<int16_t>(x);
    ClearSoundPlayedFlag();
    DispatchAnimSoundCommand(gBattleAnimSlots[0], 27);
    recorder_.Poll();
  }
  EXPECT_EQ(recorder_.Values(MapPlayEvent::kSound), (std::vector<int>{350, 380}));
}

// Rows of the command table: sided sounds, half volume, the terrain tables
// by family and size, the heavy step against animations 188-191, table A's
// fixed entries; second layers play nothing.
TEST_F(BattleSoundAnimTest, DispatchRows) {
  struct Case {
    int slot;
    int code;
    int sound;  // 0: none
  };
  gBattleAnimSetup.gauge.terrainId[0] = 12;  // family 1
  gBattleAnimSetup.gauge.classSize[0] = 9;   // entry 4 + side
  gBattleAnimSetup.gauge.classSize[1] = 0;
  const Case cases[] = {
      {0, 37, 610}, {2, 37, 611},  {2, 60, 611},  {0, 27, 344}, {0, 28, 450}, {0, 29, 452}, {2, 27, 331},
      {2, 89, 825}, {0, 109, 340}, {0, 112, 346}, {1, 37, 0},   {2, 52, 331}, {0, 47, 760},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "slot " << c.slot << " code " << c.code);
    recorder_.Clear();
    ClearSoundPlayedFlag();
    DispatchAnimSoundCommand(gBattleAnimSlots[c.slot], c.code);
    recorder_.Poll();
    EXPECT_EQ(recorder_.Values(MapPlayEvent::kSound),
              c.sound ? std::vector<int>{c.sound} : std::vector<int>{});
  }
  gBattleAnimSetup.animId[0] = 189;
  recorder_.Clear();
  ClearSoundPlayedFlag();
  DispatchAnimSoundCommand(gBattleAnimSlots[2], 52);
  recorder_.Poll();
  EXPECT_EQ(recorder_.Values(MapPlayEvent::kSound), std::vector<int>{335});
}

}  // namespace
