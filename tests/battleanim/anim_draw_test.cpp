/*
 * Checks how battle animation instances become hardware sprites: the order they draw in, where
 * their sprites land, which affine matrices they get, and what happens at the limits of the
 * tables. Sprite lists and the scripts that show them are placed in a built ROM, which has to be
 * installed before a frame runs them. Instances are then created on those scripts, a frame is run,
 * and the result is read back from the shadow sprite table up to the write position. The battle
 * slot test instead works on hand-made instances and needs no ROM.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battleanim/anim_instance.h"
#include "battleanim/anim_script.h"
#include "engine/core/ram_layout.h"
#include "engine/display/sprite_buffer.h"
#include "port/core/memory_map.h"
#include "tests/harness/anim_set_writer.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/rom_builder.h"

namespace anim_draw_test {

// One instance per picture: a script that shows one sprite list and ends.
class AnimDrawTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    // With the split at 0 the animations fill the table from its first entry and may use all 128,
    // which the overflow test counts on.
    SplitSpriteBuffer(0);
    UploadSpriteTail();
  }

  // A script showing `list` for ever; the ROM is installed by Ready().
  uint32_t Showing(uint32_t list) {
    AnimScriptWriter script;
    script.Frame(list, 1).End();
    return script.Place(rom);
  }

  AnimInstance* Create(uint32_t script, int priority, int x = 0, int y = 0) {
    AnimInstance* anim = CreateAnim(ConsoleAddress<const uint32_t>(script), priority);
    anim->x = static_cast<int16_t>(x);
    anim->y = static_cast<int16_t>(y);
    return anim;
  }

  // A one-sprite list whose attribute 2 names it.
  uint32_t Tagged(int tag) {
    // The tag comes back unchanged only while the instance's oamBase is zero, since that base is
    // merged into attribute 2.
    return AnimSpriteListWriter().Square(0, static_cast<uint16_t>(tag), 0, 0).Place(rom);
  }

  std::vector<int> DrawnTags() const {
    std::vector<int> tags;
    // Table order is draw order, so the tags also show how the instance list was sorted. The write
    // position is one past the last sprite.
    for (const SpriteEntry* e = ShadowSpriteTable(); e < gSpriteWritePosition; ++e) tags.push_back(e->attr2);
    return tags;
  }

  // Tags read afterwards belong to this frame alone; repeated calls do not pile up.
  void Frame() {
    UploadSpriteTail();
    RunAnimScripts();
  }

  // A script holds the address of its list, so the list is placed first, as in Showing(Tagged(1)).
  RomBuilder rom;
};

TEST_F(AnimDrawTest, EqualPrioritiesDrawInInsertionOrderThenInSlotOrderAfterADelete) {
  const uint32_t a = Showing(Tagged(1)), b = Showing(Tagged(2)), c = Showing(Tagged(3)),
                 d = Showing(Tagged(4));
  const uint32_t high = Showing(Tagged(9));
  AnimScriptWriter deleting;
  deleting.Frame(Tagged(7), 1).Delete();
  const uint32_t gone = deleting.Place(rom);
  rom.Install();
  AnimInstance* first = Create(a, 5);  // slot 0
  Create(b, 5);                        // slot 1
  Create(c, 5);                        // slot 2
  DeleteAnim(first);
  Create(d, 5);     // slot 0 again, linked after the others of its priority
  Create(high, 6);  // slot 3, ahead of them
  Create(gone, 1);  // slot 4, last
  Frame();
  EXPECT_EQ(DrawnTags(), (std::vector<int>{9, 2, 3, 4, 7}));
  Frame();  // the delete word runs, the list is rebuilt in slot order
  EXPECT_EQ(DrawnTags(), (std::vector<int>{9, 2, 3, 4}));
  // The rebuilt order shows one frame after the deletion: tag 4 sits in slot 0, so it now comes
  // before tags 2 and 3 in slots 1 and 2.
  Frame();
  EXPECT_EQ(DrawnTags(), (std::vector<int>{9, 4, 2, 3}));
}

TEST_F(AnimDrawTest, ResortAndListEndCreation) {
  const uint32_t a = Showing(Tagged(1)), b = Showing(Tagged(2));
  rom.Install();
  AnimInstance* low = Create(a, 1);
  Create(b, 3);
  AnimInstance* last = CreateAnimAtListEnd(ConsoleAddress<const uint32_t>(Showing(Tagged(5))));
  // The third script was placed after the first Install(), so the ROM is installed again before a
  // frame reads it.
  rom.Install();
  Frame();
  EXPECT_EQ(DrawnTags(), (std::vector<int>{2, 1, 5}));
  EXPECT_EQ(last->priority, 0);
  low->priority = 4;
  last->priority = 9;
  // Priorities are now 9, 4 and 3, which puts the list-end instance first.
  ResortAnimList();
  Frame();
  EXPECT_EQ(DrawnTags(), (std::vector<int>{5, 1, 2}));
  ClearAllAnims();
  Frame();
  EXPECT_EQ(DrawnTags(), std::vector<int>{});
}

TEST_F(AnimDrawTest, SpritesAreWrittenWithPositionOffScreenRuleAndBases) {
  AnimSpriteListWriter list;
  list.Sprite(0x40000000, 0x0C05, 57, 61)    // X 257, Y 161: off screen
      .Sprite(0x40000000, 0x0C05, -264, 60)  // X -64, Y 160: still placed
      .Sprite(0x80004000, 0x0012, -8, -4)    // attributes kept, priority bits from oamBase
      .Sprite(0x40000000, 0x0C05, 56, 0);    // X 256: still placed
  const uint32_t script = Showing(list.Place(rom));
  rom.Install();
  AnimInstance* anim = Create(script, 0, 200, 100);
  anim->oamBase = 0x7A00;
  // The low half goes into attribute 0 and the high half, zero here, into attribute 1.
  anim->oamAttrAdd = 0x00001000;  // mosaic, for instance
  Frame();
  SCOPED_TRACE(DisassembleAnimSprites(reinterpret_cast<uintptr_t>(anim->spriteList)));
  const SpriteEntry* e = ShadowSpriteTable();
  // The off-screen sprite still takes an entry.
  ASSERT_EQ(gSpriteWritePosition, e + 4);
  EXPECT_EQ(e[0].attr0, 0x10A1);
  // X is parked at 0x180 instead of 257 (0x101), while Y keeps its 161 (0xA1).
  EXPECT_EQ(e[0].attr1, 0x4180);
  // Merging 0x0C05 whole would give 0x7E05; its bits 10 and 11 are dropped first, leaving 0x7A00 +
  // 5.
  EXPECT_EQ(e[0].attr2, 0x7A05) << "the entry's priority bits give way to oamBase's";
  EXPECT_EQ(e[1].attr0, 0x10A0);
  // X -64 wraps to 0x1C0 in the nine-bit field.
  EXPECT_EQ(e[1].attr1, 0x41C0);
  EXPECT_EQ(e[2].attr0, 0x5000 | 96);
  EXPECT_EQ(e[2].attr1, 0x8000 | 192);
  EXPECT_EQ(e[2].attr2, 0x7A12);
  EXPECT_EQ(e[3].attr0, 0x1000 | 100);
  EXPECT_EQ(e[3].attr1, 0x4100);
}

TEST_F(AnimDrawTest, AffineGroupsFillTheNextMatricesAndSpritesFollowTheirOffset) {
  AnimSpriteListWriter first;
  first.Affine(1, 2, 3, 4).Affine(5, 6, 7, 8).AffineSquare(1, 1, true, 1, 0, 0);
  AnimSpriteListWriter second;
  second.Affine(-256, 0, 0, 256).AffineSquare(2, 0, false, 2, 0, 0).Square(0, 3, 0, 0);
  const uint32_t a = Showing(first.Place(rom)), b = Showing(second.Place(rom));
  rom.Install();
  Create(a, 2, 50, 50);
  Create(b, 1, 50, 50);
  Frame();
  const SpriteEntry* e = ShadowSpriteTable();
  ASSERT_EQ(gSpriteWritePosition, e + 3);
  // Bits 9 to 13 of attribute 1 select the matrix.
  EXPECT_EQ((e[0].attr1 >> 9) & 31, 1);
  EXPECT_EQ(e[0].attr0 & 0x300, 0x300);
  EXPECT_EQ((e[1].attr1 >> 9) & 31, 2) << "the second instance's matrix 0 is the third";
  EXPECT_EQ(e[2].attr1 & 0x3E00, 0) << "a plain sprite gets no offset";
  std::vector<int16_t> matrices;
  // A matrix is spread over the fourth halfword of four consecutive entries, so three matrices
  // reach entry 11 although only three sprites were written.
  for (int i = 0; i < 12; ++i) matrices.push_back(static_cast<int16_t>(e[i].affine));
  EXPECT_EQ(matrices, (std::vector<int16_t>{1, 2, 3, 4, 5, 6, 7, 8, -256, 0, 0, 256}));
  EXPECT_EQ(AnimRotationGroupCount(), 3);
  EXPECT_EQ(kAnimRotationCursor.Get(), e + 12);
}

TEST_F(AnimDrawTest, MatricesPastThirtyTwoAreNotWrittenNorTheirSpritesDrawn) {
  AnimSpriteListWriter many;
  // These take matrices 0 to 29 without drawing anything, which leaves two for the next instance.
  for (int i = 0; i < 30; ++i) many.Affine(static_cast<int16_t>(i), 0, 0, 0);
  AnimSpriteListWriter late;
  late.Affine(100, 0, 0, 0).Affine(101, 0, 0, 0).Affine(102, 0, 0, 0);
  late.AffineSquare(0, 0, false, 30, 0, 0)
      .AffineSquare(0, 1, false, 31, 0, 0)
      .AffineSquare(0, 2, false, 32, 0, 0);
  const uint32_t a = Showing(many.Place(rom)), b = Showing(late.Place(rom));
  rom.Install();
  Create(a, 2);
  Create(b, 1);
  StderrCapture capture;
  Frame();
  Frame();
  const std::string log = capture.Take();
  EXPECT_EQ(DrawnTags(), (std::vector<int>{30, 31}));
  // Matrix 31 starts at entry 124 and holds the second of the late matrices; 102 found no room.
  EXPECT_EQ(static_cast<int16_t>(ShadowSpriteTable()[4 * 31].affine), 101);
  EXPECT_EQ(AnimRotationGroupCount(), 32);
  EXPECT_NE(log.find("more than 32 affine matrices"), std::string::npos) << log;
  // The only newline ends the log, so two frames gave one warning.
  EXPECT_EQ(log.find('\n'), log.size() - 1) << log;
}

TEST_F(AnimDrawTest, SpritesPastTheBufferAreDropped) {
  AnimSpriteListWriter list;
  for (int i = 0; i < 130; ++i) list.Square(0, static_cast<uint16_t>(i), 0, 0);
  const uint32_t script = Showing(list.Place(rom));
  rom.Install();
  Create(script, 0);
  Frame();
  const std::vector<int> tags = DrawnTags();
  ASSERT_EQ(tags.size(), 128u);
  EXPECT_EQ(tags.back(), 127) << "sprite 129 and on are dropped";
}

TEST_F(AnimDrawTest, FrozenIsDrawnHiddenIsNot) {
  const uint32_t a = Showing(Tagged(1)), b = Showing(Tagged(2));
  rom.Install();
  AnimInstance* frozen = Create(a, 2);
  AnimInstance* hidden = Create(b, 1);
  // Both scripts run once before the flags are set, so the frozen instance already has a list to
  // show.
  Frame();
  frozen->state |= kAnimStateFrozen;
  hidden->state |= kAnimStateHidden;
  Frame();
  EXPECT_EQ(DrawnTags(), std::vector<int>{1});
}

TEST_F(AnimDrawTest, ListCutShortByTheRomEndDrawsWhatItHas) {
  std::vector<uint8_t> bytes = AnimSpriteListWriter().Square(0, 1, 0, 0).Square(0, 2, 0, 0).Bytes();
  // Each sprite takes 12 bytes, so the second starts at 0820000c, the address the warning names.
  // Nothing may be placed above these bytes, or the rest of the list would be readable.
  bytes.resize(12 + 6);  // the second sprite loses its last six bytes, the end marker is gone
  constexpr uint32_t kLastInRom = 0x08200000;
  rom.PutBytes(kLastInRom, bytes);
  const uint32_t script = Showing(kLastInRom);
  rom.Install();
  Create(script, 0);
  StderrCapture capture;
  Frame();
  Frame();
  EXPECT_EQ(DrawnTags(), std::vector<int>{1});
  const std::string log = capture.Take();
  EXPECT_NE(log.find("sprite list runs out of readable memory at 0820000c"), std::string::npos) << log;
  EXPECT_EQ(log.find('\n'), log.size() - 1) << log;
}

TEST_F(AnimDrawTest, BattleSlotsHideShowAndFindTheOpponent) {
  AnimInstance anims[4] = {};
  for (int i = 0; i < 4; ++i) {
    anims[i].state = kAnimStateInUse;
    // Slots 0 and 1 are the left side, 2 and 3 the right; odd slots are the second layer.
    anims[i].control = static_cast<uint16_t>(kAnimControlBattleUnit | (i >= 2 ? kAnimControlRight : 0) |
                                             (i % 2 ? kAnimControlSecondLayer : 0));
    gBattleAnimSlots[i] = &anims[i];
  }
  HideSideAnims(1);
  HideSideAnims(2);
  // OR would reveal a hidden flag on either left instance; AND keeps it only if both right ones
  // carry it.
  EXPECT_EQ(anims[0].state | anims[1].state, kAnimStateInUse);
  EXPECT_EQ(anims[2].state & anims[3].state, kAnimStateInUse | kAnimStateHidden);
  ShowSideAnims(1);
  EXPECT_EQ(anims[3].state, kAnimStateInUse);
  // The answer is the other side's first layer, whichever layer asks.
  EXPECT_EQ(GetOpponentAnim(&anims[1]), &anims[2]);
  EXPECT_EQ(GetOpponentAnim(&anims[3]), &anims[0]);
  // Null counts as left, so its opponent is the right side's first layer.
  EXPECT_EQ(GetOpponentAnim(nullptr), &anims[2]);
  EXPECT_EQ(IsAnimOnRight(nullptr), 0);
  EXPECT_EQ(IsAnimSecondLayer(&anims[3]), 1);
  EXPECT_EQ(IsAnimSecondLayer(&anims[2]), 0);
  gBattleAnimSlots[1] = nullptr;
  HideSideAnims(0);  // a slot not created is passed over
  EXPECT_EQ(anims[0].state, kAnimStateInUse | kAnimStateHidden);
}

TEST_F(AnimDrawTest, FiftyFirstCreationFindsNoSlot) {
  const uint32_t script = Showing(Tagged(1));
  rom.Install();
  for (int i = 0; i < kAnimInstanceCount; ++i) ASSERT_NE(Create(script, i % 3), nullptr) << i;
  EXPECT_EQ(CreateAnim(ConsoleAddress<const uint32_t>(script), 0), nullptr);
  AnimInstance* anim = &gAnimInstances[17];
  DeleteAnim(anim);
  EXPECT_EQ(anim->prev, nullptr);
  EXPECT_EQ(anim->next, nullptr);
  // The pool was full, so the slot just freed is the only one that can be handed out.
  EXPECT_EQ(Create(script, 0), anim);
  // Walking the whole list shows that unlinking from the middle and linking again lost no instance
  // and kept priorities from high to low.
  int linked = 0;
  for (AnimInstance* at = gAnimListHead; at; at = at->next) {
    if (at->next) {
      EXPECT_GE(at->priority, at->next->priority);
    }
    ++linked;
  }
  EXPECT_EQ(linked, kAnimInstanceCount);
}

}  // namespace anim_draw_test
