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
#include "battleanim/effects/status_quakes.h"
#include "battleanim/efx_display.h"
#include "battleanim/efx_framework.h"
#include "data/skill_banner_data.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/graphics/tilemaps.h"
#include "engine/sound/music_player.h"
#include "rules/battle_unit.h"
#include "rules/items.h"
#include "rules/unit_table.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/effect_runner.h"

namespace skill_banners_test {

// Plays the skill banners and the triangle attack frame by frame on a made-up battle and checks in
// which frame each step happens. Each fixture puts small recognisable data into the test ROM once,
// while a per-case setup rebuilds the procs, flags and battle slots, because one test runs many
// battles in a row. A case starts the effect, calls BattleFrame in a loop and notes the frame of
// each change, seen through palette colour, slot flags, music players and the names of live procs.
// The expected frames are then derived from one another, so a shift in one step shows up in those
// after it.
constexpr int kBannersSound = 977;
constexpr int kSkillBannersPaletteColors = 16;

class SkillBannersTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    // Picture v's palette has colour 0 = v + 1, so the palette buffer tells
    // which picture is up.
    for (int v = 0; v < kSkillBannerPictures; ++v) {
      // The + 1 keeps 0 free to mean that no picture has been loaded, which Picture() turns into
      // -1.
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
    // Without this the last picture of the previous case would still be read as shown before the
    // new banner loads its first.
    gPaletteBuffer[kEfxBgPalette * kSkillBannersPaletteColors] = 0;
  }

  // The picture shown (colour 0 of the effect BG palette - 1), -1 none.
  static int Picture() { return gPaletteBuffer[kEfxBgPalette * kSkillBannersPaletteColors] - 1; }

  // Consumes what it finds: the matching player's song is set to 0, so one start is reported once.
  // The frame loop of the common banner relies on this, since a song still held by the player
  // would otherwise move soundFrame on in each later frame.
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

  // Needs both flags on every slot. This is not the opposite of AllReleased: with one side done
  // and the other still frozen both return false, a state the common banner passes through for one
  // frame before its release.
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

  // Compares names by content rather than by pointer and skips procs without a name, which
  // std::string could not be built from.
  static int LiveProcsNamed(const char* name) {
    int count = 0;
    for (int i = 0; i < kMaxProcs; ++i) {
      const Proc& proc = gProcPool[i];
      if (ProcIsLive(&proc) && proc.name && std::string(proc.name) == name) ++count;
    }
    return count;
  }

  EffectRunner runner{{kBannersSound}};
  uint32_t soundHeader = 0;
};

TEST_F(SkillBannersTest, Type01BannerShowsSixteenPicturesOverThirtyThreeFrames) {
  for (int mode : {0, 1, 2}) {
    for (int side : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " side " << side);
      SetUpBattle(mode);
      uint16_t* map = CurrentEfxResources().bgMap;
      // Columns 30 and 31 of the top row get a value the banner has to overwrite, so both the
      // corner check in frame 1 and the cleared map at the end prove a write.
      map[30] = map[31] = 0x1234;
      BeginSkillType01Banner(gBattleAnimSlots[2 * side]);
      EXPECT_TRUE(SoundStarted()) << "its sound starts with it";
      EXPECT_TRUE(AllFrozen());
      int endFrame = -1;
      std::vector<int> shown;
      // The limit of 40 lies past the expected 33, so a banner that never releases the units fails
      // the checks below instead of looping forever.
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
        // The release frame adds no picture, so 33 frames give 32 entries: frames 1 to 32.
        if (AllReleased()) {
          endFrame = frame;
        } else {
          EXPECT_TRUE(AllFrozen());
          shown.push_back(Picture());
        }
      }
      EXPECT_EQ(endFrame, 33);
      // An assertion that stops the test, because the next line indexes 32 entries.
      ASSERT_EQ(shown.size(), 32u);
      // Two frames for each picture: frames 1 and 2 show picture 0, frames 31 and 32 show picture
      // 15.
      for (int i = 0; i < 32; ++i) EXPECT_EQ(shown[static_cast<size_t>(i)], i / 2) << "frame " << i + 1;
      EXPECT_EQ(map[30], 0) << "the map is cleared at the end";
    }
  }
}

struct CommonBannerCase {
  int mode;
  int step;  // frames of the pan there, the gap before the first picture and the pan back
};
// Mode 1 is 10 + 16 and mode 2 is 10 + 24; the other modes add nothing.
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
        // The status unit has to exist before the banner starts, as the loop reads the opponent's
        // status state in every frame.
        StartEfxStatusUnit(opponent);
        BeginSkillCommonBanner(anim, statusOnEnd);
        // Unlike the type 01 banner, this one is silent at its start; its sound waits for the end
        // of the pan there.
        EXPECT_FALSE(SoundStarted());
        int soundFrame = -1, firstPicture = -1, lastPicture = -1, opponentDone = -1, released = -1;
        std::vector<int> panFrames, statusFrames;
        for (int frame = 1; frame <= 200 && released < 0; ++frame) {
          // Sampled before the frame runs, so that only the frame in which a pan appears is noted,
          // not every frame it lasts.
          const bool panning = LiveProcsNamed("efxFarAttack") > 0;
          EffectRunner::BattleFrame();
          if (!panning && LiveProcsNamed("efxFarAttack") > 0) panFrames.push_back(frame);
          if (GetStatusEfxState(opponent) == 12 && statusFrames.empty()) statusFrames.push_back(frame);
          if (SoundStarted()) soundFrame = frame;
          if (Picture() >= 0) {
            if (firstPicture < 0) firstPicture = frame;
            lastPicture = frame;
            // Wiping the colour after reading it makes Picture() report loads instead of what is
            // on screen. lastPicture is therefore the frame that loads the sixteenth picture, not
            // the last frame it is visible.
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
        // Traced for mode 1, step 26: pan in frame 2, sound in 28, first picture in 55, last load
        // in 85, end of the pictures in 87, pan back in 88, opponent done in 113 and release in
        // 114. Mode 2 is the longest, with its release in frame 138, inside the loop's 200.
        const int picturesEnd = panThere + c.step + c.step + 1 + 32;
        EXPECT_EQ(soundFrame, panThere + c.step);
        EXPECT_EQ(firstPicture, soundFrame + c.step + 1) << "an empty gap of the step's frames";
        EXPECT_EQ(lastPicture, firstPicture + 30) << "the sixteenth picture is loaded 15 x 2 frames later";
        // The pans there and back move the screen only in modes 1 and 2.
        const std::vector<int> pans =
            c.mode == 1 || c.mode == 2 ? std::vector<int>{panThere, picturesEnd + 1} : std::vector<int>{};
        EXPECT_EQ(panFrames, pans);
        EXPECT_EQ(opponentDone, picturesEnd + c.step);
        EXPECT_EQ(released, opponentDone + 1);
        // The vector holds at most the first frame with state 12, so for 0 and 2 an empty vector
        // means the state was never seen after any frame.
        EXPECT_EQ(statusFrames, statusOnEnd == 1 ? std::vector<int>{picturesEnd} : std::vector<int>{})
            << "the status colour only with 1";
      }
    }
  }
}

// --- triangle attack ---------------------------------------------------------------

// Items by index: a type-0 weapon, a type-2 weapon, the type-2 weapon 0x28,
// a type-3 weapon and a non-weapon.
constexpr int kTriangleSword = 0x01;
constexpr int kTriangleLance = 0x02;
constexpr int kTriangleWaitingLance = 0x28;
constexpr int kTriangleAxe = 0x03;
constexpr int kTriangleVulnerary = 0x04;

class TriangleAttackTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    const struct {
      int index, type;
      uint32_t attributes;
    } items[] = {{kTriangleSword, 0, kItemWeapon},
                 {kTriangleLance, 2, kItemWeapon},
                 {kTriangleWaitingLance, 2, kItemWeapon},
                 {kTriangleAxe, 3, kItemWeapon},
                 {kTriangleVulnerary, 0, 0}};
    for (const auto& item : items) {
      ItemSheet sheet{};
      sheet.number = static_cast<uint8_t>(item.index);
      sheet.weaponType = static_cast<uint8_t>(item.type);
      sheet.attributes = item.attributes;
      // Each record goes to its index times the record size, so the items can be found by number
      // like entries of a full table.
      runner.Rom().PutRecord(kItemSheetsAddress + sizeof(ItemSheet) * static_cast<uint32_t>(item.index),
                             sheet);
    }
    runner.Install();
  }

  // Partner `which` of class `classId` holding `item` (0: nothing).
  MapUnit* Partner(int which, int classId, int item) {
    classes[which] = ClassSheet{};
    classes[which].number = static_cast<uint8_t>(classId);
    partners[which] = MapUnit{};
    partners[which].unitClass = &classes[which];
    // The index stays in the low byte under a nonzero high byte, as in 0x1E28 for item 0x28. With
    // item 0 the slot must stay 0, or it would no longer be empty.
    if (item) partners[which].items[0] = static_cast<uint16_t>(item | 0x1E00);
    return &partners[which];
  }

  // A battle whose right unit (the attacker) has the class and held the
  // weapon before the battle; both partners or only the first.
  void SetUpTriangle(int attackerClass, int weaponBefore, bool secondPartner) {
    ProcSystemInit();
    ClearAllAnims();
    std::memset(&gEfxFlags, 0, sizeof gEfxFlags);
    // Has to come before the unit and partner pointers are set below, since it clears them.
    std::memset(&gBattleAnimSetup, 0, sizeof gBattleAnimSetup);
    EffectRunner::PlaceBattleSides(0);
    attackerClassSheet = ClassSheet{};
    attackerClassSheet.number = static_cast<uint8_t>(attackerClass);
    attacker = BattleUnit{};
    attacker.unit.unitClass = &attackerClassSheet;
    // A bare index here, without the high byte that the partners' items carry.
    attacker.weaponBefore = static_cast<uint16_t>(weaponBefore);
    gBattleAnimSetup.rightUnit = &attacker;
    gBattleAnimSetup.trianglePartner[0] = Partner(0, 0x49, kTriangleLance | 0);
    gBattleAnimSetup.trianglePartner[1] = secondPartner ? Partner(1, 11, kTriangleLance) : nullptr;
  }

  static int LiveProcsNamed(const char* name) {
    int count = 0;
    for (int i = 0; i < kMaxProcs; ++i) {
      const Proc& proc = gProcPool[i];
      if (ProcIsLive(&proc) && proc.name && std::string(proc.name) == name) ++count;
    }
    return count;
  }

  EffectRunner runner{{616, 226}};
  ClassSheet classes[2]{};
  MapUnit partners[2]{};
  ClassSheet attackerClassSheet{};
  BattleUnit attacker{};
};

struct TrianglePartnerCase {
  int classId;
  int item;
  TrianglePartnerValues pegasus;
  TrianglePartnerValues armour;
};
// Class and weapon are judged apart: class 0x48 with the sword still scores the pegasus weapon,
// and class 10 with item 0x28 still scores 2 for the armour weapon.
constexpr TrianglePartnerCase kTrianglePartnerCases[] = {
    {0x49, kTriangleSword, {1, 1}, {0, 0}},
    {0x49, kTriangleLance, {1, 0}, {0, 1}},
    {0x49, 0, {1, 0}, {0, 0}},
    {0x48, kTriangleSword, {0, 1}, {0, 0}},
    {11, kTriangleLance, {0, 0}, {1, 1}},
    {12, kTriangleWaitingLance, {0, 0}, {1, 2}},
    {12, kTriangleAxe, {0, 0}, {1, 0}},
    {11, 0, {0, 0}, {1, 0}},
    {10, kTriangleWaitingLance, {0, 0}, {0, 2}},
    {11, kTriangleVulnerary, {0, 0}, {1, 0}},  // not a weapon: none wieldable
};

TEST_F(TriangleAttackTest, PartnerValuesFollowClassAndFirstWieldableWeapon) {
  for (const TrianglePartnerCase& c : kTrianglePartnerCases) {
    SCOPED_TRACE(testing::Message() << "class " << c.classId << " item " << c.item);
    const MapUnit* partner = Partner(0, c.classId, c.item);
    const TrianglePartnerValues pegasus = TrianglePegasusValues(partner);
    const TrianglePartnerValues armour = TriangleArmorValues(partner);
    EXPECT_EQ(pegasus.partnerClass, c.pegasus.partnerClass);
    EXPECT_EQ(pegasus.partnerWeapon, c.pegasus.partnerWeapon);
    EXPECT_EQ(armour.partnerClass, c.armour.partnerClass);
    EXPECT_EQ(armour.partnerWeapon, c.armour.partnerWeapon);
  }
  // A missing partner reads nothing and has 0 for both.
  EXPECT_EQ(TrianglePegasusValues(nullptr).partnerClass, 0);
  EXPECT_EQ(TriangleArmorValues(nullptr).partnerWeapon, 0);
}

struct TriangleVariantCase {
  int attackerClass;
  int weaponBefore;
  bool armour;
  int doneFrame;  // of the variant's own frame count; 0: done in ekrTriangle's frame
};
// Classes 8 and 13 sit just outside the armour range of 9 to 12 and take the other variant. Within
// each variant one combination delays the battle: item 0x28 for armour, class 0x48 for pegasus.
constexpr TriangleVariantCase kTriangleVariantCases[] = {
    {9, kTriangleWaitingLance, true, 91},  {10, kTriangleWaitingLance, true, 91},
    {11, kTriangleWaitingLance, true, 91}, {12, kTriangleWaitingLance, true, 91},
    {12, kTriangleLance, true, 0},         {9, 0, true, 0},
    {8, kTriangleWaitingLance, false, 0},  {13, kTriangleWaitingLance, false, 0},
    {0x48, kTriangleSword, false, 67},     {0x49, kTriangleSword, false, 0},
};

TEST_F(TriangleAttackTest, VariantByClassAndTheFrameTheBattleGoesOn) {
  for (const TriangleVariantCase& c : kTriangleVariantCases) {
    for (bool second : {true, false}) {
      SCOPED_TRACE(testing::Message() << "class " << c.attackerClass << " weapon " << c.weaponBefore
                                      << " second partner " << second);
      SetUpTriangle(c.attackerClass, c.weaponBefore, second);
      BeginTriangleAttack(gBattleAnimSlots[2]);
      // The previous case raised this to 1 and SetUpTriangle does not assign it, so the start of
      // the attack has to clear it.
      EXPECT_EQ(gTriangleAttackDone, 0u);
      EXPECT_EQ(LiveProcsNamed("ekrTriangle"), 1);
      const char* variant = c.armour ? "ekrTriArmorKnight" : "ekrTriPegasusKnight";
      int variantStart = -1, doneFrame = -1, variantEnd = -1, maxSprites = 0, quakes = 0;
      int16_t home[kBattleAnimSlotCount];
      for (int slot = 0; slot < kBattleAnimSlotCount; ++slot) home[slot] = gBattleAnimSlots[slot]->x;
      // Runs all 200 frames without leaving early, so the checks after the loop also cover the
      // clean-up and would notice a second run.
      for (int frame = 1; frame <= 200; ++frame) {
        const bool quaking = LiveProcsNamed("efxTriangleQUAKE") > 0;
        EffectRunner::BattleFrame();
        // Counts starts: a quake lasting many frames adds one, on the frame it first appears.
        if (!quaking && LiveProcsNamed("efxTriangleQUAKE") > 0) ++quakes;
        const bool live = LiveProcsNamed(variant) == 1;
        if (live && variantStart < 0) variantStart = frame;
        if (!live && variantStart >= 0 && variantEnd < 0) variantEnd = frame;
        if (doneFrame < 0 && gTriangleAttackDone == 1) doneFrame = frame;
        maxSprites = std::max(
            maxSprites, LiveProcsNamed("ekrTriPegasusKnightOBJ") + LiveProcsNamed("ekrTriArmorKnightOBJ2"));
      }
      EXPECT_EQ(LiveProcsNamed("ekrTriangle"), 0) << "it runs once";
      EXPECT_EQ(LiveProcsNamed(c.armour ? "ekrTriPegasusKnight" : "ekrTriArmorKnight"), 0);
      // Stops here if the variant never appeared, as the frames below are all derived from
      // variantStart.
      ASSERT_GE(variantStart, 1);
      // The variant is spawned in ekrTriangle's frame and counts its
      // frame 1 in the next; it ends in its last frame (120 or 67).
      const int variantFrame1 = variantStart + 1;
      // With variantStart 1, the variant's frame 1 is battle frame 2. Armour with item 0x28 is
      // then done in 2 + 91 - 1 = 92 and ends in 121, while class 0x48 is done in 68, the same
      // frame in which its variant ends.
      EXPECT_EQ(doneFrame, c.doneFrame == 0 ? variantStart : variantFrame1 + c.doneFrame - 1);
      EXPECT_EQ(variantEnd, variantFrame1 + (c.armour ? 120 : 67) - 1);
      EXPECT_EQ(quakes, c.armour ? (second ? 2 : 1) : 0) << "a missing partner's pieces are not started";
      EXPECT_EQ(LiveProcsNamed("efxQuakePure"), 0) << "each quake ends its pure quake";
      for (int slot = 0; slot < kBattleAnimSlotCount; ++slot) {
        EXPECT_EQ(gBattleAnimSlots[slot]->x, home[slot]) << "the quakes leave the units at home";
      }
      EXPECT_EQ(gEfxFlags.efxLiveSubProcs, 0u);
      // The maximum over all frames, so the sprites of two partners may follow each other but
      // never overlap.
      EXPECT_EQ(maxSprites, 1);
      EXPECT_EQ(LiveProcsNamed("efxTriPegasusKnightBG") + LiveProcsNamed("ekrTriArmorKnightOBJ"), 0);
    }
  }
}

}  // namespace skill_banners_test
