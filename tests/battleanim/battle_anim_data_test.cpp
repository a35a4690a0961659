// Loading the two sides' battle animations, their palettes, the four
// battle instances placed by distance, and the animation modes.
#include "battleanim/battle_anim_data.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "battleanim/anim_instance.h"
#include "battleanim/anim_script.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/battle_scene.h"
#include "battleanim/efx_framework.h"
#include "battleanim/side_sequences.h"
#include "data/battle_anim_modes.h"
#include "engine/core/proc.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "port/core/memory_map.h"
#include "rules/battle_unit.h"
#include "tests/harness/anim_set_writer.h"
#include "tests/harness/battle/animated_sides.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/rom_builder.h"

namespace battle_anim_data_test {

constexpr uint32_t kCatalogueAt = 0x08300000;
constexpr uint32_t kPaletteSetsAt = 0x08380000;

// Animations of the tests; each has its own palettes (seed = 0x100 x id).
constexpr int kLeftAnim = 5;
constexpr int kRightAnim = 6;
constexpr int kOtherAnim = 7;
constexpr int kTooLargeAnim = 8;  // script and sprite lists each too large for their buffers
constexpr int kShortAnim = 9;     // sections 2.. past its script
constexpr int kClassAnims[] = {37, 39, 41, 43};
constexpr int kPartnerAnim = 12;
constexpr int kTestAnims[] = {kLeftAnim, kRightAnim, kOtherAnim, kPartnerAnim, 37, 39, 41, 43};

constexpr int kPaletteSet = 10;  // a character's own palette set, seed 0x7000
constexpr uint16_t kPaletteSetSeed = 0x7000;
constexpr uint16_t kFillerSeed = 0x6000;
// Seeds are spaced so that a colour tells which palette it came from. Five banks of 16 colours
// take seed + 0 to seed + 79, less than the 0x100 between two ids, and the highest id, 43, gives
// 0x2B00, below the filler's and the palette set's seeds.
constexpr uint16_t SeedOf(int animId) { return static_cast<uint16_t>(0x100 * animId); }

// Section k of a test script starts with a frame of frame number k whose
// sheet word is the animation's id, so that a pc tells where it stands.
constexpr int kSections = 12;

constexpr int kPlainClass = 1;  // the sides' class

// Builds a ROM with an animation catalogue and a table of palette sets, has the game code read
// both, and sets up two animated sides. The scripts, sprites and palettes carry their animation's
// id, section or side in their values, so a test can tell from what was loaded or from a pc which
// data was chosen.
class BattleAnimDataTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    // These are globals that individual tests change, so they are put back to zero for each test.
    gBattleScreenScrollX = 0;
    std::memset(gSideEfxStates, 0, sizeof gSideEfxStates);

    // This set is handed to the standard catalogue for its rows; the loop below then points the
    // rows the tests use at their own animations. A colour from 0x6000 on therefore shows that a
    // wrong row was read.
    AnimSetWriter filler;
    filler.Script().FrameWithSheet(1, 0, 0, 0).End();
    filler.Palettes(AnimPaletteBanks(kFillerSeed));
    std::vector<AnimCatalogueRow> rows = StandardAnimCatalogue(rom, filler.Place(rom, 0));
    for (int id : kTestAnims) rows[static_cast<size_t>(id)].at = TestAnim(id).Place(rom, 0);
    // Starts from the left animation's valid data, then replaces the script and the left side's
    // sprites by streams that unpack to 4 bytes more than their buffers hold. The palettes stay
    // usable, so only the sizes are at fault.
    rows[kTooLargeAnim].at = rows[kLeftAnim].at;
    rows[kTooLargeAnim].at.script = PlaceLz77(rom, std::vector<uint8_t>(kBattleScriptBufferBytes + 4, 0x85));
    rows[kTooLargeAnim].at.leftSprites =
        PlaceLz77(rom, std::vector<uint8_t>(kBattleSpriteBufferBytes + 4, 1));
    AnimSetWriter shortSet;
    shortSet.Script().FrameWithSheet(1, 0, 0, 0).End();
    // The script is 16 bytes long: a three-word frame at 0 and an end at 12. Offsets 8 and 12 are
    // aligned and inside it, 0x2000 lies far past it, and 2 is inside but not on a word boundary.
    shortSet.SectionOffset(2, 8).SectionOffset(3, 12).SectionOffset(4, 0x2000).SectionOffset(5, 2);
    rows[kShortAnim].at = shortSet.Place(rom, 0);
    PutAnimCatalogue(rom, kCatalogueAt, rows, 12, 32);

    std::vector<AnimPaletteRow> sets =
        StandardAnimPaletteTable(PlaceAnimPalettes(rom, AnimPaletteBanks(kFillerSeed)));
    sets[kPaletteSet].palettes = PlaceAnimPalettes(rom, AnimPaletteBanks(kPaletteSetSeed));
    PutAnimPaletteTable(rom, kPaletteSetsAt, sets, 16);
    rom.Install();
    // Both tables are built from ROM addresses, so the ROM has to be installed first. The
    // assertion stops the setup here if either table was not accepted, before the sides are
    // installed on top of it.
    BuildBattleAnimEntries(ConsoleAddress<const uint8_t>(kCatalogueAt));
    BuildBattleAnimPaletteTable(ConsoleAddress<const uint8_t>(kPaletteSetsAt));
    ASSERT_TRUE(AreBattleAnimTablesFound());

    sides.Install(kLeftAnim, kRightAnim);
    // The right unit gets another faction palette than the left one, so loading a side with the
    // other side's faction shows up in the colours.
    gBattleAnimSetup.factionPalette[1] = 1;
  }

  void TearDown() override {
    // The tables were built from the ROM of this fixture, whose builder goes away with it, so both
    // are built again from null before another test starts.
    BuildBattleAnimEntries(nullptr);
    BuildBattleAnimPaletteTable(nullptr);
  }

  // Twelve sections, one frame each and an end; sprite lists that tell the
  // side apart; five palette banks from the animation's seed.
  AnimSetWriter TestAnim(int id) {
    AnimSetWriter set;
    for (int k = 0; k < kSections; ++k) {
      // The section's offset is taken before its words are written, so it names the section's
      // first word. Each section takes four words, three for the frame and one for the end, so
      // section k starts at byte 16 x k.
      set.Section(k, set.Script().Here());
      set.Script().FrameWithSheet(1, k, static_cast<uint32_t>(id), 0).End();
    }
    set.SpriteList(0, 0, AnimSpriteListWriter().Square(0, static_cast<uint16_t>(id), 0, 0));
    set.SpriteList(1, 0, AnimSpriteListWriter().Square(1, static_cast<uint16_t>(id), 0, 0));
    set.Palettes(AnimPaletteBanks(SeedOf(id)));
    return set;
  }

  // Where the instance's pc stands: 16 x animation + section.
  static int FrameNumberAt(const AnimInstance* anim) {
    // The first word of a frame with sheet holds the frame number in bits 16-23 and the second is
    // the sheet, here the id. Animation 5 at section 8 gives 16 x 5 + 8 = 88. With 12 sections the
    // two parts cannot overlap. pc must stand at the start of a section, not on an end word.
    return static_cast<int>(16 * anim->pc[1] + (anim->pc[0] >> 16 & 0xFF));
  }

  // The colours expected in one bank: colour i is seed + 16 x bank + i, so bank 1 of seed 0x600
  // runs from 0x610 to 0x61F.
  static std::vector<uint16_t> Bank(int seed, int bank) {
    std::vector<uint16_t> colors;
    for (int i = 0; i < 16; ++i) colors.push_back(static_cast<uint16_t>(seed + 16 * bank + i));
    return colors;
  }

  // Sprite palettes follow the 16 background palettes in the buffer, so sprite bank 7 is colours
  // 368 to 383.
  static std::vector<uint16_t> SpriteBank(int bank) {
    return std::vector<uint16_t>(gPaletteBuffer + 16 * (16 + bank), gPaletteBuffer + 16 * (17 + bank));
  }

  RomBuilder rom;
  AnimatedSides sides;
};

TEST_F(BattleAnimDataTest, LoadingUnpacksEachSidesScriptSpritesAndPalettes) {
  // The loader has to write the empty list at 0x57F0 itself; with the buffer filled beforehand, a
  // leftover value cannot pass for it.
  std::memset(BattleSpriteBuffer(0), 0xEE, kBattleSpriteBufferBytes);
  PaletteUploadRequest() = 0;
  LoadBattleAnimData();

  for (int side = 0; side < 2; ++side) {
    SCOPED_TRACE(side ? "right" : "left");
    const int id = side ? kRightAnim : kLeftAnim;
    const std::vector<uint8_t> script = TestAnim(id).ScriptBytes(0);
    EXPECT_EQ(std::memcmp(BattleScriptBuffer(side), script.data(), script.size()), 0);
    EXPECT_EQ(gBattleAnimScriptBytes[side], script.size());
    // The table is compared by address: the side refers to the catalogue entry's own offsets and
    // has no copy of them.
    EXPECT_EQ(gBattleAnimSectionTable[side], gBattleAnimEntries[id].sectionOffsets);
    // The left side shows the left-facing lists (a size-0 square), the right the right-facing ones.
    const std::vector<uint8_t> sprites = TestAnim(id).SpriteArea(side);
    EXPECT_EQ(std::memcmp(BattleSpriteBuffer(side), sprites.data(), sprites.size()), 0)
        << DisassembleAnimSprites(BattleSpriteBufferAddress(side));
    uint32_t empty = 0;
    std::memcpy(&empty, BattleSpriteBuffer(side) + 0x57F0, 4);
    EXPECT_EQ(empty, 1u) << "the empty sprite list of the layers that show nothing";
    // Five banks of 16 colours make the 80 read here. All five are unpacked for each side, though
    // only the faction's bank reaches the sprite palettes.
    const std::vector<uint16_t> all(BattlePaletteBuffer(side), BattlePaletteBuffer(side) + 80);
    for (int bank = 0; bank < 5; ++bank) {
      EXPECT_EQ(std::vector<uint16_t>(all.begin() + 16 * bank, all.begin() + 16 * bank + 16),
                Bank(SeedOf(id), bank));
    }
  }
  EXPECT_EQ(SpriteBank(7), Bank(SeedOf(kLeftAnim), 0)) << "the left unit's faction palette 0";
  EXPECT_EQ(SpriteBank(9), Bank(SeedOf(kRightAnim), 1)) << "the right unit's faction palette 1";
  EXPECT_EQ(gBattleAnimCurrentPalette[1], BattlePaletteBuffer(1) + 16);
  EXPECT_EQ(PaletteUploadRequest(), 1);
}

TEST_F(BattleAnimDataTest, PalettesByClassCharacterSwapFactionAndSecondPalette) {
  std::array<uint16_t, 16> second{};
  for (int i = 0; i < 16; ++i) second[static_cast<size_t>(i)] = static_cast<uint16_t>(0x4400 + i);
  // The second palette is passed on as a ROM address, so the ROM is installed again once the
  // colours have been added to it.
  const uint32_t secondAt = rom.Add({reinterpret_cast<const uint8_t*>(second.data()), sizeof second});
  rom.Install();
  struct Case {
    const char* name;
    int classNumber;
    int characterPalette;
    int swap;
    int faction;
    uint32_t secondPalette;
    std::vector<uint16_t> bank7;
  };
  // The rows settle which source wins. A character's palette set goes before the class's
  // replacement, and classes 25 to 28 take the palettes of animations 37, 39, 41 and 43. The swap
  // needs a character palette and takes bank 4 in place of faction 0's; with faction 1 it changes
  // nothing, and bank 1 is still used.
  const Case cases[] = {
      {"plain", kPlainClass, -1, 0, 0, 0, Bank(SeedOf(kLeftAnim), 0)},
      {"faction 3", kPlainClass, -1, 0, 3, 0, Bank(SeedOf(kLeftAnim), 3)},
      {"class 25", 25, -1, 0, 0, 0, Bank(SeedOf(37), 0)},
      {"class 26", 26, -1, 0, 1, 0, Bank(SeedOf(39), 1)},
      {"class 27", 27, -1, 0, 0, 0, Bank(SeedOf(41), 0)},
      {"class 28", 28, -1, 0, 2, 0, Bank(SeedOf(43), 2)},
      {"class 29 keeps its own", 29, -1, 0, 0, 0, Bank(SeedOf(kLeftAnim), 0)},
      {"character palette", kPlainClass, kPaletteSet, 0, 0, 0, Bank(kPaletteSetSeed, 0)},
      {"character palette over class 25", 25, kPaletteSet, 0, 2, 0, Bank(kPaletteSetSeed, 2)},
      {"character palette swapped", kPlainClass, kPaletteSet, 1, 0, 0, Bank(kPaletteSetSeed, 4)},
      {"swapped, another faction", kPlainClass, kPaletteSet, 1, 1, 0, Bank(kPaletteSetSeed, 1)},
      {"swap without a character palette", kPlainClass, -1, 1, 0, 0, Bank(SeedOf(kLeftAnim), 0)},
      {"second palette", kPlainClass, -1, 0, 0, secondAt, Bank(SeedOf(kLeftAnim), 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each round writes all five inputs, so no row depends on what the row before it left behind.
    sides.classes[0].number = static_cast<uint8_t>(c.classNumber);
    gBattleAnimSetup.characterPalette[0] = static_cast<int16_t>(c.characterPalette);
    gBattleAnimSetup.paletteSwap[0] = static_cast<uint16_t>(c.swap);
    gBattleAnimSetup.factionPalette[0] = static_cast<uint16_t>(c.faction);
    gBattleAnimSetup.secondPalette[0] = c.secondPalette;
    // Marks sprite bank 8, so that a row without a second palette can show that the bank was not
    // written.
    std::fill(gPaletteBuffer + 16 * (16 + 8), gPaletteBuffer + 16 * (16 + 9), 0x7FFF);
    LoadBattleAnimData();
    EXPECT_EQ(SpriteBank(7), c.bank7);
    EXPECT_EQ(SpriteBank(8), c.secondPalette ? std::vector<uint16_t>(second.begin(), second.end())
                                             : std::vector<uint16_t>(16, 0x7FFF));
    EXPECT_EQ(SpriteBank(9), Bank(SeedOf(kRightAnim), 1)) << "the other side keeps its own";
  }
}

TEST_F(BattleAnimDataTest, TrianglePartnersGetTheirOwnPalettesAsSecondPalettes) {
  ClassSheet partnerClass{};
  partnerClass.number = 30;
  // The list stores the animation's number plus one, and so does the character's palette row
  // below: kPaletteSet + 1 there has to lead to table entry kPaletteSet.
  partnerClass.battleAnims = PlaceAnimList(rom, {{256 + 9, kPartnerAnim + 1}});
  CharacterSheet partnerCharacter{};
  partnerCharacter.number = 3;
  CharacterPaletteRows rows;
  rows.Set(3, 0, 30, kPaletteSet + 1);
  rom.Install();
  std::memcpy(gCharacterPaletteClasses, rows.classes.data(), sizeof gCharacterPaletteClasses);
  std::memcpy(gCharacterPaletteIndexes, rows.indexes.data(), sizeof gCharacterPaletteIndexes);
  MapUnit withOwn{}, without{};
  withOwn.unitClass = without.unitClass = &partnerClass;
  withOwn.character = &partnerCharacter;
  CharacterSheet otherCharacter{};
  otherCharacter.number = 4;
  without.character = &otherCharacter;
  gBattleAnimSetup.trianglePartner[0] = &withOwn;
  gBattleAnimSetup.trianglePartner[1] = &without;
  // A value from before the load, so the 0 expected below proves that the loader clears the entry
  // for a partner without palettes.
  gBattleAnimSetup.secondPalette[1] = 0x08000000;

  LoadBattleAnimData();
  EXPECT_EQ(gBattleAnimSetup.secondPalette[0],
            reinterpret_cast<uintptr_t>(gBattleAnimPaletteTable[kPaletteSet].palettes))
      << "the partner's character palette in its class";
  EXPECT_EQ(gBattleAnimSetup.secondPalette[1], 0u)
      << "without an item a partner's class list names no animation, so it has no palettes of its own";
  // These tables are globals that TearDown does not reset, so the test clears them itself. The
  // checks above are EXPECTs, which do not return on failure, so this is reached even then.
  std::memset(gCharacterPaletteClasses, 0, sizeof gCharacterPaletteClasses);
  std::memset(gCharacterPaletteIndexes, 0, sizeof gCharacterPaletteIndexes);
}

TEST_F(BattleAnimDataTest, SetAnimModeTakesEachLayersSectionAndPriority) {
  LoadBattleAnimData();
  struct Expect {
    int mainSection, mainPriority, secondSection, secondPriority;  // section -1: the empty script
  };
  // The row index is the mode. Only modes 0 and 1 have a section for the second layer; in the
  // others that layer runs the empty script but still gets a priority of its own.
  const Expect expected[kAnimModeCount] = {
      {0, 100, 1, 60}, {2, 100, 3, 60}, {4, 100, -1, 60}, {5, 100, -1, 60}, {6, 40, -1, 40},
      {7, 40, -1, 40}, {8, 80, -1, 40}, {9, 80, -1, 40},  {10, 80, -1, 40}, {11, 100, -1, 40},
  };
  for (int side = 0; side < 2; ++side) {
    for (int second = 0; second < 2; ++second) {
      for (int mode = 0; mode < kAnimModeCount; ++mode) {
        SCOPED_TRACE(testing::Message()
                     << "side " << side << (second ? " second layer" : " main") << " mode " << mode);
        ClearAllAnims();
        AnimInstance* anim = CreateAnim(kAnimEmptyScript, 50);
        // Priority 70 lies between the values the modes give: 100 and 80 must move the tested
        // instance to the head of the list, 60 and 40 must leave this one there.
        AnimInstance* other = CreateAnim(kAnimEmptyScript, 70);
        // All four signal bits are set next to the side bit 0x200 and the layer bit 0x100, and the
        // other fields get values a mode change has to overwrite. The check below then shows that
        // only the signal is removed from control.
        anim->control = static_cast<uint16_t>(0xF400 | (side ? 0x200 : 0) | (second ? 0x100 : 0));
        anim->oamBase = 0x7E00;
        anim->timer = 9;
        anim->commandCount = 3;
        anim->roundState = 0x24;
        anim->spriteBase = 0;
        SetAnimMode(anim, mode);

        const Expect& e = expected[mode];
        const int section = second ? e.secondSection : e.mainSection;
        const int id = side ? kRightAnim : kLeftAnim;
        if (section < 0) {
          EXPECT_EQ(anim->pc, kAnimEmptyScript);
          // Taking the empty script also clears roundState, while a real section leaves the 0x24
          // set above.
          EXPECT_EQ(anim->roundState, 0);
        } else {
          EXPECT_EQ(FrameNumberAt(anim), 16 * id + section);
          EXPECT_EQ(anim->roundState, 0x24);
        }
        EXPECT_EQ(anim->loopStart, anim->pc);
        EXPECT_EQ(anim->priority, second ? e.secondPriority : e.mainPriority);
        // Bits 10-11 go from 3 to 2, which turns 0x7E00 into 0x7A00; the palette and tile bits
        // around them stay.
        EXPECT_EQ(anim->oamBase, 0x7A00) << "priority bits 2";
        EXPECT_EQ(anim->timer, 0);
        EXPECT_EQ(anim->control, 0x400 | (side ? 0x200 : 0) | (second ? 0x100 : 0))
            << "the step signal is cleared";
        EXPECT_EQ(anim->mode, mode);
        EXPECT_EQ(anim->commandCount, 0);
        EXPECT_EQ(anim->spriteBase, BattleSpriteBufferAddress(side));
        EXPECT_EQ(gAnimListHead, anim->priority > 70 ? anim : other) << "the list is sorted again";
      }
    }
  }
}

TEST_F(BattleAnimDataTest, ModeQueries) {
  for (int mode = 0; mode < 12; ++mode) {
    // Runs past the last mode, 9, so that 10 and 11 are shown to be no attack modes either.
    EXPECT_EQ(IsAttackAnimMode(mode), mode <= 3 || mode == 9) << mode;
  }
  EXPECT_FALSE(IsAttackAnimMode(-1));
  AnimInstance anim{};
  for (int mode = 0; mode < 12; ++mode) {
    anim.mode = static_cast<uint8_t>(mode);
    EXPECT_EQ(IsCriticalAnimMode(&anim), mode == 1 || mode == 3) << mode;
  }
  EXPECT_FALSE(IsCriticalAnimMode(nullptr));
}

// Setting a mode makes a dragon's body read the mode again (even the same
// one); any other side's body is left alone.
TEST_F(BattleAnimDataTest, ADragonSideIsToldOfItsModeChange) {
  LoadBattleAnimData();
  AnimInstance* anim = CreateAnim(kAnimEmptyScript, 50);
  anim->control = 0x400;
  ProcSystemInit();
  SetAnimMode(anim, 6);
  StartDragonBodyAnime(anim);
  // The body takes over the instance's mode when its proc runs, so the tree has to run once before
  // there is a mode to compare.
  ProcRunTree(gProcTreeRoots[3]);
  ASSERT_EQ(DragonBodyMode(), 6);
  SetAnimMode(anim, 6);
  EXPECT_EQ(DragonBodyMode(), 6) << "not a dragon side";
  gSideEfxStates[0].kind = kSideEfxDragon;
  SetAnimMode(anim, 6);
  // The kind is put back before the check. The -1 means that no mode is remembered, so even the
  // unchanged mode 6 will be read afresh.
  gSideEfxStates[0].kind = 0;
  EXPECT_EQ(DragonBodyMode(), -1);
}

TEST_F(BattleAnimDataTest, PositionsByDistanceMode) {
  struct Case {
    int distance;
    int scrollX;
    int initiatingSide;
    int leftX, rightX;  // both instances of a side
    int mode;
    bool leftHidden;
  };
  // At distance 1 the scroll is subtracted from both positions: the left side stands at 36 -
  // scroll and the right at 172 - scroll, so a scroll of -32 gives 68 and 204. Distances 1 and 2
  // stand by in mode 8, the others in mode 6.
  const Case cases[] = {
      {0, 0, 0, 92, 148, 6, false},
      {1, 0, 0, 68 - 32, 172, 8, false},
      {1, -32, 0, 68, 172 + 32, 8, false},
      // Far: the side the camera does not show first waits off screen.
      {2, -240, 0, 68, 384, 8, false},
      {2, 0, 1, 384, 172, 8, false},
      {3, 0, 0, 120, 120, 6, false},
      {4, 0, 0, 92, 148, 6, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "distance " << c.distance << " scroll " << c.scrollX);
    ClearAllAnims();
    LoadBattleAnimData();
    gBattleAnimSetup.state.distanceMode = static_cast<int16_t>(c.distance);
    gBattleAnimSetup.initiatingSide = static_cast<uint16_t>(c.initiatingSide);
    // Nonzero values, so the zeros checked at the end of the round must come from
    // SetBattleAnimPositions.
    gBattleAnimSetup.hpIndex[0] = 3;
    gBattleAnimSetup.hpIndex[1] = 4;
    gBattleScreenScrollX = c.scrollX;
    SetBattleAnimPositions();

    // Slots 0 and 1 are the left side's main and second layer, slots 2 and 3 the right side's;
    // 0x200 marks the right side and 0x100 the second layer.
    const uint16_t controls[4] = {0x400, 0x500, 0x600, 0x700};
    for (int slot = 0; slot < 4; ++slot) {
      SCOPED_TRACE(slot);
      const AnimInstance* anim = gBattleAnimSlots[slot];
      ASSERT_NE(anim, nullptr);
      const int side = slot / 2;
      EXPECT_EQ(anim->x, side ? c.rightX : c.leftX);
      EXPECT_EQ(anim->y, 88);
      EXPECT_EQ(anim->control, controls[slot]);
      // The top four bits are the sprite palette, 7 for the left side and 9 for the right, the
      // banks that loading fills. Both have priority 2 in bits 10-11.
      EXPECT_EQ(anim->oamBase, side ? 0x9B00 : 0x7A00);
      EXPECT_EQ(anim->mode, c.mode);
      EXPECT_EQ(anim->round, 0);
      EXPECT_EQ(anim->sheetBuffer, BattleSheetBuffer(side));
      EXPECT_EQ(anim->spriteBase, BattleSpriteBufferAddress(side));
      EXPECT_EQ((anim->state & kAnimStateHidden) != 0, side == 0 && c.leftHidden);
      if (slot % 2 == 0) {
        // Standby mode 6 starts at section 8 and mode 8 at section 10, as in the mode table tested
        // above.
        EXPECT_EQ(FrameNumberAt(anim), 16 * (side ? kRightAnim : kLeftAnim) + (c.mode == 6 ? 8 : 10));
        EXPECT_EQ(anim->priority, 80);
      } else {
        EXPECT_EQ(anim->pc, kAnimEmptyScript) << "a standby's second layer shows nothing";
        EXPECT_EQ(anim->priority, 40);
      }
    }
    EXPECT_EQ(gBattleAnimSetup.hpIndex[0], 0);
    EXPECT_EQ(gBattleAnimSetup.hpIndex[1], 0);
  }
}

TEST_F(BattleAnimDataTest, CreatedAttackModesRunTheirSecondLayerNearOnly) {
  LoadBattleAnimData();
  gBattleAnimSetup.sideAnimated[1] = 0;
  // The arguments are the modes of the left and the right side. Mode 1 uses sections 2 and 3 for
  // its two layers, whereas mode 2, tried further down, has no second section, so its second layer
  // runs the empty script at the same priority 60.
  CreateBattleAnims(1, 0);
  EXPECT_EQ(FrameNumberAt(gBattleAnimSlots[0]), 16 * kLeftAnim + 2);
  EXPECT_EQ(FrameNumberAt(gBattleAnimSlots[1]), 16 * kLeftAnim + 3);
  EXPECT_EQ(gBattleAnimSlots[0]->priority, 100);
  EXPECT_EQ(gBattleAnimSlots[1]->priority, 60);
  EXPECT_EQ(gBattleAnimSlots[2], nullptr) << "the right side is not animated";
  EXPECT_EQ(gBattleAnimSlots[3], nullptr);
  CreateBattleAnims(2, 2);
  EXPECT_EQ(gBattleAnimSlots[1]->pc, kAnimEmptyScript);
  EXPECT_EQ(gBattleAnimSlots[1]->priority, 60);
}

TEST_F(BattleAnimDataTest, ReloadForAWeaponLoadsTheSideAgainAndStandsBy) {
  LoadBattleAnimData();
  SetBattleAnimPositions();
  AnimInstance* right = gBattleAnimSlots[2];
  // Leaves standby first, so that mode 6 after the reload shows the reload itself has set it. The
  // new palettes still follow the right unit's faction, bank 1.
  SetAnimMode(right, 0);
  ReloadAnimForWeapon(right, kOtherAnim);
  EXPECT_EQ(gBattleAnimSetup.animId[1], kOtherAnim);
  EXPECT_EQ(gBattleAnimSetup.animId[0], kLeftAnim);
  EXPECT_EQ(right->mode, 6);
  EXPECT_EQ(FrameNumberAt(right), 16 * kOtherAnim + 8);
  EXPECT_EQ(SpriteBank(9), Bank(SeedOf(kOtherAnim), 1));
}

// Untrusted data: what does not fit is not loaded, what is not there shows
// nothing, and each says so in one line.
TEST_F(BattleAnimDataTest, GuardsAgainstDataThatDoNotFit) {
  struct Case {
    const char* name;
    int animId;
    int mode;
    const char* logged;
    bool unpacked;
  };
  // Mode 3 starts the main layer at section 5, whose offset is 2, and mode 2 at section 4, whose
  // offset is 0x2000. In these two rows the script itself unpacks and only the section is refused;
  // in the other two nothing reaches the buffer.
  const Case cases[] = {
      {"a script larger than its buffer", kTooLargeAnim, 0, "do not fit", false},
      {"a section at an unaligned offset", kShortAnim, 3, "past its script", true},
      {"a section offset past the script", kShortAnim, 2, "past its script", true},
      {"no such animation", 250, 0, "no such animation", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearAllAnims();
    // The first byte of the buffer serves as the sign of unpacking: neither test script begins
    // with 0xAB, so the byte changes as soon as a script is written.
    std::memset(BattleScriptBuffer(0), 0xAB, kBattleScriptBufferBytes);
    std::memset(BattleSpriteBuffer(0), 0xAB, kBattleSpriteBufferBytes);
    gBattleAnimSetup.animId[0] = static_cast<uint16_t>(c.animId);
    StderrCapture capture;
    LoadBattleAnimData();
    CreateBattleAnims(c.mode, 6);
    const std::string log = capture.Take();
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    EXPECT_EQ(BattleScriptBuffer(0)[0] != 0xAB, c.unpacked);
    EXPECT_EQ(gBattleAnimSlots[0]->pc, kAnimEmptyScript);
    EXPECT_EQ(FrameNumberAt(gBattleAnimSlots[2]), 16 * kRightAnim + 8) << "the other side is unharmed";
  }
  // The sprite lists too large for their buffer: none unpacked, the empty list still there.
  gBattleAnimSetup.animId[0] = kTooLargeAnim;
  LoadBattleAnimData();
  // Still the fill from the last round of the loop, whose unknown animation unpacked nothing, so
  // an unchanged byte means these sprites were not unpacked either.
  EXPECT_EQ(BattleSpriteBuffer(0)[0], 0xAB);
  uint32_t empty = 0;
  std::memcpy(&empty, BattleSpriteBuffer(0) + 0x57F0, 4);
  EXPECT_EQ(empty, 1u);
  // A section that does start in the short script runs.
  gBattleAnimSetup.animId[0] = kShortAnim;
  LoadBattleAnimData();
  CreateBattleAnims(6, 6);
  AnimInstance* left = gBattleAnimSlots[0];
  // Mode 1 takes section 2 of the short script, at offset 8, which is aligned and inside its 16
  // bytes.
  SetAnimMode(left, 1);
  EXPECT_EQ(left->pc, reinterpret_cast<const uint32_t*>(BattleScriptBuffer(0) + 8));
  // A mode past the table changes nothing.
  const AnimInstance before = *left;
  SetAnimMode(left, 10);
  SetAnimMode(left, 255);
  // Compares the whole instance byte by byte, so a refused mode may not even reset the timer or
  // the queue.
  EXPECT_EQ(std::memcmp(&before, left, sizeof before), 0);
}

}  // namespace battle_anim_data_test
