/*
 * Checks the dialogue's box and faces by what they leave behind: cells in the background map
 * buffers, the display register shadow, gDialogue and the face procs. The placement test compares
 * returned geometry alone; the others draw or load first and read that state back. Faces are
 * chosen by setting gDialogue.text and gDialogue.speaker before LoadDialogueFace, which takes both
 * from there. The opening box and the face slides need frames run between the call and the check
 * of where they end.
 */
#include "events/text/dialogue_draw.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/display/shadows.h"
#include "events/text/dialogue_box.h"
#include "tests/events/face_fixture.h"

namespace {

TEST(DialogueBoxPlaceTest, GeometryByAnchorWidthAndBattle) {
  struct Case {
    int anchor, width;
    bool battle;
    DialogueBoxPlace want;
  };
  // Each want lists kind, left, top, width, tailX and tailY in tiles, the width counting both
  // frame columns. For anchor 21 and width 10 the box covers columns 11 to 20, with its tail at
  // column 16. In battle the asked width is ignored: 10 and 6 both give 20.
  const Case cases[] = {
      {3, 10, false, {0, 1, 3, 10, 6, 8}},     // left speaker at the edge
      {9, 10, false, {0, 7, 3, 10, 12, 8}},    // left speaker
      {0, 12, false, {0, 1, 3, 12, 3, 8}},     // position 6 never starts at column 0
      {21, 10, false, {1, 11, 3, 10, 16, 8}},  // right speaker
      {27, 10, false, {1, 17, 3, 10, 22, 8}},
      {27, 16, false, {1, 13, 3, 16, 22, 8}},  // wide text: last column 28
      {30, 10, false, {1, 19, 3, 10, 25, 8}},  // position 7
      // Measured wider than the screen holds: 28 tiles, wholly on it.
      {9, 32, false, {0, 1, 3, 28, 12, 8}},
      {15, 28, false, {0, 2, 3, 28, 18, 8}},
      {21, 30, false, {1, 1, 3, 28, 16, 8}},
      {3, 10, true, {2, 9, 14, 20, 8, 16}},  // battle: the box opposite the speaker
      {24, 6, true, {3, 1, 14, 20, 20, 16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "anchor " << c.anchor << " width " << c.width << " battle "
                                    << c.battle);
    // Row 8 and height 6 put the box on rows 3 to 8 outside battle, so tailY 8 is its bottom edge.
    const DialogueBoxPlace got = PlaceDialogueBox(c.anchor, 8, c.width, 6, c.battle);
    EXPECT_EQ(got.kind, c.want.kind);
    EXPECT_EQ(got.left, c.want.left);
    EXPECT_EQ(got.top, c.want.top);
    EXPECT_EQ(got.width, c.want.width);
    EXPECT_EQ(got.tailX, c.want.tailX);
    EXPECT_EQ(got.tailY, c.want.tailY);
  }
}

class DialogueDrawTest : public FaceTest {
 protected:
  void SetUp() override {
    FaceTest::SetUp();
    gDialogue = {};
    // Zero is a real face position, so clearing gDialogue alone would leave position 0 as the
    // speaker.
    gDialogue.speaker = kDialogueNoSpeaker;
    gDialogue.boxOwner = -1;
  }
};

TEST_F(DialogueDrawTest, ABoxWithFrameTailAndWindow) {
  uint16_t* map = BgMapBuffer(1);
  // Cell 0 lies outside the box, so only a clear of the map can change it.
  map[0] = 0x1234;
  DrawDialogueBox(21, 8, 10, 6);
  EXPECT_EQ(map[0], 0) << "the map is cleared first";
  EXPECT_EQ(gDialogue.textX, 12);
  EXPECT_EQ(gDialogue.textY, 4);
  auto at = [&](int x, int y) { return map[y * 32 + x]; };
  // In a map entry 0x0400 flips the tile left to right and 0x0800 top to bottom, so the four
  // corners share tile 0x10: 0x3010, 0x3410, 0x3810 and 0x3C10.
  EXPECT_EQ(at(11, 3), 0x3010);
  EXPECT_EQ(at(20, 3), 0x3410);
  EXPECT_EQ(at(11, 8), 0x3810);
  EXPECT_EQ(at(20, 8), 0x3C10);
  EXPECT_EQ(at(12, 3), 0x3011);
  EXPECT_EQ(at(12, 8), 0x3811);
  EXPECT_EQ(at(11, 5), 0x3012);
  EXPECT_EQ(at(20, 5), 0x3412);
  EXPECT_EQ(at(15, 5), 0x3013);
  EXPECT_EQ(at(21, 5), 0) << "nothing right of the box";
  // Tail kind 1 at (16, 8) over the bottom edge.
  EXPECT_EQ(at(16, 8), 0x3014);
  EXPECT_EQ(at(17, 8), 0x3414);
  EXPECT_EQ(at(16, 9), 0x3015);
  EXPECT_EQ(at(17, 9), 0x3016);

  const DisplayRegisterShadow& shadow = gDisplayRegisterShadow;
  // The high byte is the first pixel inside and the low byte the first one past the end. The
  // window spans x 96 to 159 and y 32 to 63, the box without its frame.
  EXPECT_EQ(shadow.windowH[0], (12 * 8) << 8 | 20 * 8);
  EXPECT_EQ(shadow.windowV[0], (4 * 8) << 8 | 8 * 8);
  EXPECT_EQ(shadow.displayControl & 0xE000, 0x2000);
  EXPECT_EQ(shadow.windowIn & 0x1F, 0x1F);
  // Bit 0 is clear outside the window but set inside, so background 0 shows only within the frame.
  EXPECT_EQ(shadow.windowOut & 0x1F, 0x1E);

  gDialogue.boxStyle = 1;
  DrawDialogueBox(21, 8, 10, 6);
  // Row 9 is below the box, so no frame tile can hide a missing or leftover tail there.
  EXPECT_EQ(at(16, 9), 0) << "the alternative style has no tail";
}

const ProcCommand kParentScript[] = {ProcCmdHalt(), ProcCmdEnd()};

TEST_F(DialogueDrawTest, TheBoxRisesIntoPlaceOverTwelveFrames) {
  Proc* parent = ProcSpawn(kParentScript, 3);
  Proc* open = StartDialogueBoxOpen(parent, 3, 8, 10, 6);
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(parent->holdCount, 1);
  EXPECT_EQ(gDialogue.textX, 2) << "drawn at once";
  std::vector<int> scrolls;
  // The limit of 16 is above the expected 12, so an opening that runs long fails the size check
  // instead of looping on.
  for (int n = 0; n < 16 && ProcIsLive(open) && !(open->flags & kProcFlagEnded); ++n) {
    Frame();
    // The cast reads the 16-bit offset as signed, so 0xFFF1 counts as -15. A negative offset shows
    // the layer lower on the screen, and climbing to 0 lifts the box into place.
    scrolls.push_back(static_cast<int16_t>(gDisplayRegisterShadow.bgOffset[1].y));
  }
  ASSERT_EQ(scrolls.size(), 12u);
  EXPECT_LT(scrolls.front(), 0);
  EXPECT_GE(scrolls.front(), -15);
  EXPECT_EQ(scrolls.back(), 0);
  for (size_t n = 1; n < scrolls.size(); ++n) EXPECT_GE(scrolls[n], scrolls[n - 1]);
  EXPECT_EQ(gDisplayRegisterShadow.blendAlpha[0], 16);
  EXPECT_EQ(gDisplayRegisterShadow.blendAlpha[1], 1);
}

TEST_F(DialogueDrawTest, TailsOfEveryKind) {
  // Each row holds the cells top left, top right, bottom left, bottom right.
  const uint16_t tails[6][4] = {
      {0x3014, 0x3414, 0x3416, 0x3415}, {0x3014, 0x3414, 0x3015, 0x3016}, {0x3418, 0x3417, 0x3419, 0x3C17},
      {0x3017, 0x3018, 0x3817, 0x3019}, {0x3C19, 0x3417, 0x3C18, 0x3C17}, {0x3017, 0x3819, 0x3817, 0x3818},
  };
  uint16_t* map = BgMapBuffer(2);
  for (int kind = 0; kind < 6; ++kind) {
    SCOPED_TRACE(kind);
    DrawSpeechTail(2, 5, 7, kind);
    EXPECT_EQ(map[7 * 32 + 5], tails[kind][0]);
    EXPECT_EQ(map[7 * 32 + 6], tails[kind][1]);
    EXPECT_EQ(map[8 * 32 + 5], tails[kind][2]);
    EXPECT_EQ(map[8 * 32 + 6], tails[kind][3]);
  }
  DrawSpeechTail(2, 31, 31, 0);  // clipped at the map's edge
  // Only the top left cell fits at column 31, row 31; the other three would fall in column 32 or
  // row 32, outside the 32 by 32 map.
  EXPECT_EQ(map[31 * 32 + 31], 0x3014);
}

TEST_F(DialogueDrawTest, FacesAtPositionsSlideAndSwap) {
  // The two bytes after 0x10 form the id low byte first, and the sum wraps at 16 bits: 0x10001 is
  // kept as 1.
  gDialogue.text = "\x10\x01\xff";  // face 0xFF01 + 0x100 = 1
  gDialogue.speaker = 0;
  LoadDialogueFace(nullptr);
  Proc* left = gDialogue.faces[0];
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(FaceOf(left)->x, 24);
  EXPECT_EQ(FaceOf(left)->y, 80);
  EXPECT_EQ(FaceOf(left)->bits, 3u) << "left-side faces are mirrored";
  EXPECT_EQ(FaceOf(left)->layer, 5);

  gDialogue.text = "\x10\x02\xff";
  gDialogue.speaker = 1;
  LoadDialogueFace(nullptr);
  Proc* second = gDialogue.faces[1];
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(FaceOf(second)->layer, 5);
  EXPECT_EQ(FaceOf(left)->layer, 6) << "the others of the side stand behind";

  // 0 -> 1 is 24 pixels: a 16-frame slide each way, dipping at its middle.
  MoveDialogueFace(0, 1);
  // The table entries trade places at once, before a frame has run; only the drawn positions take
  // time.
  EXPECT_EQ(gDialogue.faces[0], second);
  EXPECT_EQ(gDialogue.faces[1], left);
  EXPECT_TRUE(IsDialogueFaceSliding());
  std::string dips;
  for (int n = 0; n < 20 && IsDialogueFaceSliding(); ++n) {
    Frame();
    dips += FaceOf(left)->y == 81 ? 'v' : '-';
  }
  EXPECT_FALSE(IsDialogueFaceSliding());
  EXPECT_EQ(FaceOf(left)->x, 48);
  EXPECT_EQ(FaceOf(second)->x, 24);
  EXPECT_EQ(FaceOf(left)->y, 80);
  // Frames before the first dip are cut off, so this pins the dip's length and the one level frame
  // that ends the slide.
  EXPECT_EQ(dips.substr(dips.find('v')), std::string(8, 'v') + "-") << dips;

  // 1 -> 3 is far: a 32-frame slide with two dips.
  MoveDialogueFace(1, 3);
  EXPECT_EQ(gDialogue.faces[3], left);
  dips.clear();
  for (int n = 0; n < 40 && IsDialogueFaceSliding(); ++n) {
    Frame();
    dips += FaceOf(left)->y == 81 ? 'v' : '-';
  }
  EXPECT_EQ(FaceOf(left)->x, 168);
  ASSERT_NE(dips.find('v'), std::string::npos) << dips;
  EXPECT_EQ(dips.substr(dips.find('v')),
            std::string(12, 'v') + std::string(4, '-') + std::string(12, 'v') + "-")
      << dips;
}

TEST_F(DialogueDrawTest, AFaceAtATakenPositionIsExchangedAndAFifthIsNull) {
  gDialogue.text = "\x10\x01\xff";
  gDialogue.speaker = 3;
  LoadDialogueFace(nullptr);
  Proc* right = gDialogue.faces[3];
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(FaceOf(right)->bits, 2u) << "right-side faces are not mirrored";
  gDialogue.text = "\x10\x03\xff";
  LoadDialogueFace(nullptr);
  // The same proc stays in the position and takes the new face id, so pointers to it remain good
  // across the exchange.
  EXPECT_EQ(gDialogue.faces[3], right);
  Frames(6);
  EXPECT_EQ(FaceOf(right)->faceId, 3);

  // With position 3 already filled, these three bring the faces to four, leaving no slot for the
  // next load.
  for (int position : {0, 1, 2}) {
    gDialogue.speaker = static_cast<uint8_t>(position);
    LoadDialogueFace(nullptr);
  }
  StderrCapture capture;
  gDialogue.speaker = 4;
  LoadDialogueFace(nullptr);
  EXPECT_EQ(gDialogue.faces[4], nullptr);
  EXPECT_NE(capture.Take().find("face slots"), std::string::npos);

  gDialogue.text = "\x10\x00\x00";  // id 0x100: no such face
  gDialogue.speaker = 5;
  StderrCapture bad;
  LoadDialogueFace(nullptr);
  EXPECT_EQ(gDialogue.faces[5], nullptr);
}

TEST_F(DialogueDrawTest, ClearingTalkAndFacesEndsEveryFace) {
  gDialogue.text = "\x10\x01\xff";
  gDialogue.speaker = 3;
  LoadDialogueFace(nullptr);
  Proc* loose = StartFaceNoAnim(2, 1, 0, 0, 0);
  // The proc still runs but the slot table no longer leads to it, so a clear that walked only
  // gFaceSlots would miss it.
  gFaceSlots[2] = nullptr;  // a face whose slot was let go
  // Drawing a box first gives the last two checks something to clear: the corner at column 11, row
  // 3 and the window enable bit.
  DrawDialogueBox(21, 8, 10, 6);
  ClearTalkAndFaces();
  EXPECT_FALSE(IsAnyFaceActive());
  EXPECT_FALSE(ProcIsLive(loose));
  for (Proc* face : gDialogue.faces) EXPECT_EQ(face, nullptr);
  for (Proc* slot : gFaceSlots) EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(gDialogue.boxOwner, -1);
  EXPECT_EQ(BgMapBuffer(1)[3 * 32 + 11], 0) << "the box is gone";
  EXPECT_EQ(gDisplayRegisterShadow.displayControl & 0xE000, 0);
}

}  // namespace
