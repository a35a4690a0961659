/*
 * Runs faces frame by frame and checks what they queue for drawing and what they leave in video
 * memory, palettes and slots. A face started in a slot takes its tile area and palette from the
 * shared slot layout and has child procs for blinking and for the mouth. Tests reach into those
 * procs to set a countdown to 0, which makes a step due at a known frame. Sprite lists are
 * compared as sets of decoded pieces, so the order of pieces in a list does not matter.
 */
#include "events/text/face_slots.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

#include "engine/display/palette.h"
#include "tests/events/face_fixture.h"

namespace {

struct Piece {
  int x, y, width, height, tile;
  bool flipped;
  bool operator<(const Piece& o) const {
    // The order covers all six fields, so a set keeps two pieces that differ in just one of them.
    return std::tie(x, y, width, height, tile, flipped) <
           std::tie(o.x, o.y, o.width, o.height, o.tile, o.flipped);
  }
  bool operator==(const Piece& o) const = default;
};

// The pieces of a sprite list as offsets, sizes and sheet tiles.
std::set<Piece> PiecesOf(const uint16_t* list) {
  // Indexed by the shape and then the size, the top two bits of the first and second sprite
  // attributes. Shape 3 has no row, so a list must not use it.
  static const int kSizes[3][4][2] = {{{8, 8}, {16, 16}, {32, 32}, {64, 64}},
                                      {{16, 8}, {32, 8}, {32, 16}, {64, 32}},
                                      {{8, 16}, {8, 32}, {16, 32}, {32, 64}}};
  std::set<Piece> pieces;
  // The first entry is the piece count, and three attributes follow for each piece.
  for (int n = 0; n < list[0]; ++n) {
    const uint16_t a0 = list[1 + 3 * n], a1 = list[2 + 3 * n], a2 = list[3 + 3 * n];
    const int* size = kSizes[a0 >> 14][a1 >> 14];
    // x is a signed 9-bit number: 0x1E0 is 480, which stands for 480 - 512 = -32.
    const int x = (a1 & 0x1FF) >= 256 ? (a1 & 0x1FF) - 512 : (a1 & 0x1FF);
    const int y = static_cast<int8_t>(a0 & 0xFF);
    pieces.insert({x, y, size[0], size[1], a2 & 0x3FF, (a1 & 0x1000) != 0});
  }
  return pieces;
}

std::set<Piece> Mirror(const std::set<Piece>& pieces) {
  std::set<Piece> out;
  for (Piece p : pieces) {
    // x is the left edge, so mirroring around 0 has to subtract the width as well: a piece 16 wide
    // at -48 covers -48 to -32 and moves to 32.
    p.x = -p.x - p.width;
    p.flipped = !p.flipped;
    out.insert(p);
  }
  return out;
}

TEST(FacePieces, EveryLayoutHasItsPiecesAndItsMirror) {
  // These two 64 x 32 pieces are common to the four layouts. The second starts at tile 8 because
  // the first takes up eight of the sheet's 32 columns.
  const std::set<Piece> upper = {{-32, 0, 64, 32, 0, false}, {-32, 32, 64, 32, 8, false}};
  auto with = [&](std::set<Piece> more) {
    more.insert(upper.begin(), upper.end());
    return more;
  };
  struct Case {
    const char* name;
    uint32_t bits;
    std::set<Piece> pieces;
  };
  const Case cases[] = {
      {"portrait", 0, with({{-32, 64, 32, 16, 16, false}, {0, 64, 32, 16, 80, false}})},
      {"shoulders", 2,
       with({{-32, 64, 32, 16, 16, false},
             {0, 64, 32, 16, 80, false},
             {-48, 48, 16, 32, 20, false},
             {32, 48, 16, 32, 22, false}})},
      {"narrow", 4,
       with({{-32, 64, 32, 8, 16, false},
             {0, 64, 32, 8, 80, false},
             {-40, 48, 8, 16, 21, false},
             {32, 48, 8, 16, 22, false},
             {-40, 64, 8, 8, 85, false},
             {32, 64, 8, 8, 86, false}})},
      {"wide", 0x800,
       with({{-32, 64, 32, 16, 16, false},
             {0, 64, 32, 16, 80, false},
             {-48, 48, 16, 16, 20, false},
             {32, 48, 16, 16, 22, false},
             {-48, 64, 16, 8, 84, false},
             {32, 64, 16, 8, 86, false}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PiecesOf(FaceSpriteLayout(c.bits)), c.pieces);
    // Bit 0 selects the mirrored form of the same layout.
    EXPECT_EQ(PiecesOf(FaceSpriteLayout(c.bits | 1)), Mirror(c.pieces));
    for (const Piece& p : c.pieces) {
      EXPECT_GE(p.x, -48);
      EXPECT_LE(p.x + p.width, 48);
    }
  }
}

using FaceSlotsTest = FaceTest;

TEST_F(FaceSlotsTest, PriorityBitsGiveTheAttributeBase) {
  const struct {
    uint32_t bits;
    int priority;
  } cases[] = {{0x40, 0}, {0x80, 1}, {0x200, 3}, {0x100, 2}, {0, 2}, {0xC0, 2}};
  Proc* face = StartFace(1, 2, 120, 8, 0);
  ASSERT_NE(face, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "bits 0x" << std::hex << c.bits);
    EXPECT_EQ(SetFaceDisplayBits(face, c.bits), c.bits);
    // The base packs tile number, priority and palette as in the third sprite attribute. Slot 1
    // with bits 0x80 gives 0x280 + 0x400 + 0x7000 = 0x7680.
    EXPECT_EQ(FaceOf(face)->attributeBase, 0x5000 / 32 + c.priority * 0x400 + 7 * 0x1000);
  }
  EXPECT_EQ(SetFaceDisplayBits(nullptr, 0x40), 0u);
  EXPECT_EQ(GetFaceSlotDisplayBits(3), 0u);
  EXPECT_EQ(SetFaceSlotDisplayBits(3, 0x40), 0u);
}

TEST_F(FaceSlotsTest, AFaceLoadsItsSheetAndPaletteAndDrawsAfterTheLayout) {
  Proc* face = StartFace(0, 3, 100, 16, 2 | 0x400);
  ASSERT_EQ(gFaceSlots[0], face);
  EXPECT_EQ(gPaletteBuffer[(16 + 6) * 16 + 5], 3 + 5) << "palette into the slot's sprite palette";
  Frames(3);
  EXPECT_EQ(*ConsoleAddress<uint8_t>(0x06010000 + 0x6000 + 32 * 100), 3) << "sheet at the slot's tiles";
  const auto layer = Layer(5);
  ASSERT_FALSE(layer.empty());
  // The body is the last sprite queued on its layer, so it is taken from the back.
  const QueuedFaceSprite& body = layer.back();
  EXPECT_EQ(body.x, 100);
  EXPECT_EQ(body.y, 16 | 0x400) << "translucency reaches the first attribute";
  EXPECT_EQ(body.list, FaceSpriteLayout(2));

  SetFaceSlotDisplayBits(0, 0x4000);
  Frame();
  EXPECT_TRUE(Layer(5).empty()) << "a hidden face draws nothing";
}

TEST_F(FaceSlotsTest, AFifthFaceIsNullAndSlotsEnd) {
  for (int n = 0; n < 4; ++n) EXPECT_NE(StartFaceInFreeSlot(1, 0, 0, 0), nullptr);
  StderrCapture capture;
  EXPECT_EQ(StartFaceInFreeSlot(1, 0, 0, 0), nullptr);
  EXPECT_NE(capture.Take().find("face slots"), std::string::npos);
  EXPECT_EQ(StartFace(2, 1, 0, 0, 0), nullptr) << "a taken slot";

  // Keep the pointer, because ending the slot clears its entry and the proc is still to be
  // checked.
  Proc* second = gFaceSlots[1];
  EndFaceSlot(1);
  EXPECT_EQ(gFaceSlots[1], nullptr);
  EXPECT_FALSE(ProcIsLive(second));
  EXPECT_EQ(StartFaceInFreeSlot(1, 0, 0, 0), gFaceSlots[1]);

  const FaceSlotPlace battle[4] = {{0x800, 3}, {0x800, 3}, {0x800, 3}, {0x800, 3}};
  SetFaceSlotLayout(battle);
  EXPECT_EQ(gFaceSlotLayout[2].vramOffset, 0x800u);
  // Ending all faces also restores the default layout, so the places set above do not carry over
  // to later faces.
  EndAllFaces();
  for (Proc* slot : gFaceSlots) EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(gFaceSlotLayout[2].vramOffset, 0x4000u);
  EXPECT_EQ(gFaceSlotLayout[2].palette, 8);
}

TEST_F(FaceSlotsTest, OutOfRangeFaceIdsShowNothing) {
  StderrCapture capture;
  // A refused id must leave slot 0 empty, which also lets the next round use the same slot.
  for (int id : {0, 173, -1, 0x7F00}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(StartFace(0, id, 0, 0, 0), nullptr);
    EXPECT_EQ(gFaceSlots[0], nullptr);
  }
  EXPECT_NE(capture.Take().find("outside"), std::string::npos);
}

TEST_F(FaceSlotsTest, BlinkDelaysFollowTheKind) {
  const struct {
    int kind;
    int shift;
    int add;
  } cases[] = {{1, 23, 30}, {2, 25, 30}, {3, 23, 300}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    SeedSecondaryRandom(77);
    const uint32_t r = NextSecondaryRandom();
    // Seeding again makes FaceBlinkDelay draw the number just read into r. Shifting by 23 leaves
    // at most 511, so kind 1 waits 30 to 541 frames. Shifting by 25 leaves at most 127, so kind 2
    // waits 30 to 157.
    SeedSecondaryRandom(77);
    EXPECT_EQ(FaceBlinkDelay(c.kind), static_cast<int>((r >> c.shift) + static_cast<uint32_t>(c.add)));
  }
  EXPECT_EQ(FaceBlinkDelay(4), 1);
  EXPECT_EQ(FaceBlinkDelay(5), 0x7FFFFFFF);
  EXPECT_EQ(FaceBlinkDelay(0), 0);
  EXPECT_EQ(FaceBlinkDelay(7), 0);
}

// The eye overlay tile drawn this frame (24 half, 88 closed), or 0.
int EyeTile(Proc* face) {
  for (const QueuedFaceSprite& s : QueuedOnLayer(5)) {
    // Taking off the face's base leaves the tile's offset within its sheet. Offsets 26 and 90 are
    // returned too, so the eyes do not count as open, though the traces below show them as '.'.
    const int tile = s.tileBase - FaceOf(face)->attributeBase;
    if (tile == 24 || tile == 88 || tile == 26 || tile == 90) return tile;
  }
  return 0;
}

TEST_F(FaceSlotsTest, ABlinkRunsHalfClosedHalfThenOpen) {
  Proc* face = StartFace(0, 1, 120, 0, 0);
  Frames(2);
  FaceBlinkProc* blink = ProcUserArea<FaceBlinkProc>(FaceOf(face)->blink);
  // The blink is now due at once instead of after a random wait.
  blink->delay = 0;
  std::string seen;
  for (int n = 0; n < 14; ++n) {
    Frame();
    const int tile = EyeTile(face);
    seen += tile == 24 ? 'h' : tile == 88 ? 'c' : '.';
  }
  // One frame passes before the first eye tile, then each of the three stages lasts three frames.
  EXPECT_EQ(seen, ".hhhccchhh....");
  EXPECT_EQ(blink->label, 0);
  // The new delay is at least 30, and the few frames run since the blink ended cannot bring it
  // down to 20.
  EXPECT_GT(blink->delay, 20) << "a new delay was drawn";
}

TEST_F(FaceSlotsTest, KindSixKeepsTheEyesClosedUntilTheFaceChanges) {
  Proc* face = StartFace(0, 2, 120, 0, 0);
  Frames(50);
  EXPECT_EQ(EyeTile(face), 88);
  SetFaceEyeMode(face, kEyeModeBlink);
  Frames(20);
  EXPECT_EQ(EyeTile(face), 88) << "label 97 ignores requests";

  // The face proc stays the same while its id, sheet, palette and blink kind are replaced. Both
  // child procs must end up with a hold count of 0, or the eyes and mouth would stay still.
  ChangeFacePortrait(face, 1);
  Frames(6);
  EXPECT_EQ(FaceOf(face)->faceId, 1);
  EXPECT_EQ(*ConsoleAddress<uint8_t>(0x06010000 + 0x6000), 1) << "new sheet";
  EXPECT_EQ(gPaletteBuffer[(16 + 6) * 16 + 2], 1 + 2) << "new palette";
  const FaceBlinkProc* blink = ProcUserArea<FaceBlinkProc>(FaceOf(face)->blink);
  EXPECT_EQ(blink->kind, 1);
  EXPECT_EQ(FaceOf(face)->blink->holdCount, 0);
  EXPECT_EQ(FaceOf(face)->mouth->holdCount, 0);
  bool open = false;
  // The frame at which the eyes open is not fixed here, so any of the next 200 will do.
  for (int n = 0; n < 200 && !open; ++n) {
    Frame();
    open = EyeTile(face) == 0;
  }
  EXPECT_TRUE(open);
}

TEST_F(FaceSlotsTest, EyeModeRequests) {
  Proc* face = StartFace(0, 1, 120, 0, 0);
  Frames(2);
  FaceBlinkProc* blink = ProcUserArea<FaceBlinkProc>(FaceOf(face)->blink);
  // Long enough that no blink of the face's own falls into the frames traced below.
  blink->delay = 1000;
  SetFaceEyeMode(face, kEyeModeClosed);
  std::string seen;
  for (int n = 0; n < 8; ++n) {
    Frame();
    seen += EyeTile(face) == 24 ? 'h' : EyeTile(face) == 88 ? 'c' : '.';
  }
  // Closing passes through three half-closed frames, and then the eyes stay closed.
  EXPECT_EQ(seen, "hhhccccc");
  SetFaceSlotEyeMode(0, kEyeModeBlink);
  seen.clear();
  for (int n = 0; n < 6; ++n) {
    Frame();
    seen += EyeTile(face) == 24 ? 'h' : EyeTile(face) == 88 ? 'c' : '.';
  }
  EXPECT_EQ(seen, "hhh...") << "the eyes reopen through the rest of a blink";

  // A request made during a blink is dropped when the blink ends.
  blink->delay = 0;
  Frames(3);
  // The request below has to arrive during a blink, so the test stops here if none is running.
  ASSERT_EQ(blink->label, 1);
  SetFaceEyeMode(face, kEyeModeHalfClosed);
  Frames(12);
  EXPECT_EQ(blink->requested, 0);
  EXPECT_EQ(EyeTile(face), 0);

  StderrCapture capture;
  // Requests to a null face, an empty slot and a face started without animation must all return
  // normally. The messages are read together afterwards.
  SetFaceEyeMode(nullptr, 2);
  SetFaceSlotEyeMode(3, 2);
  SetFaceSlotBlinkKind(3, 3);
  Proc* still = StartFaceNoAnim(2, 1, 0, 0, 0);
  SetFaceBlinkKind(still, 3);
  SetFaceEyeMode(still, 2);
  EXPECT_NE(capture.Take().find("blink"), std::string::npos);
}

TEST_F(FaceSlotsTest, MouthPhasesCycleWhileTalking) {
  Proc* face = StartFace(0, 1, 120, 0, kFaceTalking);
  Frames(2);
  FaceMouthProc* mouth = ProcUserArea<FaceMouthProc>(FaceOf(face)->mouth);
  const uint8_t* sheetMouth = ConsoleAddress<uint8_t>(0x06010000 + 0x6000 + 32 * 28);
  // Offsets of the mouth frames by phase, eight tiles to a frame. The cycle goes through tiles 24,
  // 32, 40 and back over 32.
  const int frames[4] = {0, 8, 16, 8};
  for (int step = 0; step < 8; ++step) {
    mouth->countdown = 0;
    // Worked out before the frame runs, because the frame itself advances the phase. The mask
    // wraps 3 to 0.
    const int phase = (mouth->phase + 1) & 3;
    Frame();
    SCOPED_TRACE(step);
    EXPECT_EQ(mouth->phase, phase);
    EXPECT_GE(mouth->countdown, 1);
    EXPECT_LE(mouth->countdown, 8);
    EXPECT_EQ(sheetMouth[0], 24 + frames[phase] + 1) << "frame tile of the phase";
    // 1024 bytes are one sheet row of 32 tiles. The source holds a frame's lower four tiles right
    // after its upper four, hence the + 4.
    EXPECT_EQ(sheetMouth[1024], 24 + frames[phase] + 4 + 1) << "its lower row";
  }
  // The new bits replace the old ones, so this also ends the talking.
  SetFaceDisplayBits(face, kFaceSmile);
  Frame();
  EXPECT_EQ(sheetMouth[0], 16 + 1) << "the smiling closed mouth";
  SetFaceDisplayBits(face, 0);
  Frame();
  EXPECT_EQ(sheetMouth[0], 40 + 1) << "the closed mouth";

  // The mouth sprite: at 8 x (mouthX - 4) - 16, mirrored at 8 x (4 - mouthX) - 16.
  for (uint32_t bits : {0u, 1u}) {
    SetFaceDisplayBits(face, bits);
    Frame();
    bool found = false;
    for (const QueuedFaceSprite& s : Layer(5)) {
      if (s.tileBase != FaceOf(face)->attributeBase + 28) continue;
      found = true;
      // Both directions give the same x, so mouthX is 4 for this face and its term is 0 either
      // way.
      EXPECT_EQ(s.x, 120 - 16);
      EXPECT_EQ(s.y, 48);
      EXPECT_EQ((s.list[2] & 0x1000) != 0, bits == 1);
    }
    EXPECT_TRUE(found);
  }
}

TEST_F(FaceSlotsTest, AFadedOutFaceLeavesItsSlotEightFramesLater) {
  Proc* face = StartFace(0, 1, 120, 0, kFaceStartBlack);
  EXPECT_EQ(gPaletteBuffer[(16 + 6) * 16 + 3], 0) << "started black";
  Frames(2);
  FadeInFace(face);
  Frames(14);
  EXPECT_EQ(gPaletteBuffer[(16 + 6) * 16 + 3], 1 + 3) << "faded in";
  FadeOutFace(face);
  int frames = 0;
  // The limit of 20 ends the loop even if the slot is never cleared.
  while (gFaceSlots[0] && frames < 20) {
    Frame();
    ++frames;
  }
  // Eight frames of sleep, then the end at the next step.
  EXPECT_EQ(frames, 9);
  EXPECT_EQ(gFaceSlots[0], nullptr);
  EXPECT_LT(gPaletteBuffer[(16 + 6) * 16 + 3], 1 + 3) << "fading to black";
  EXPECT_FALSE(ProcIsLive(face));
}

TEST_F(FaceSlotsTest, UpdatingTheSlotsFollowsTheLayout) {
  // Bits 0x80 give priority 1, and the low bits 3 choose the mirrored form of layout 2.
  Proc* face = StartFace(1, 1, 0, 0, 0x80 | 3);
  const FaceSlotPlace battle[4] = {{0x800, 3}, {0x800, 3}, {0x800, 3}, {0x800, 3}};
  SetFaceSlotLayout(battle);
  EXPECT_EQ(FaceOf(face)->attributeBase, 0x5000 / 32 + 0x400 + 7 * 0x1000) << "running faces stay";
  UpdateFaceSlotsPerFrame();
  // The update reads the new place but keeps the face's priority: 0x40 + 0x400 + 0x3000 = 0x3440,
  // where the base was 0x7680 before.
  EXPECT_EQ(FaceOf(face)->attributeBase, 0x800 / 32 + 0x400 + 3 * 0x1000);
  EXPECT_EQ(FaceOf(face)->layout, FaceSpriteLayout(3));
}

}  // namespace
