// The world map's portrait windows: slides, fades, the shared level and the
// layer they use under the region map, on a synthetic face table.
#include "flow/world_map_portraits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/proc.h"
#include "engine/display/shadows.h"
#include "events/text/face_portraits.h"
#include "events/text/face_slots.h"
#include "flow/world_map.h"
#include "port/core/memory_map.h"
#include "tests/events/face_fixture.h"

namespace {

// Shows and hides portraits in the two windows and checks, frame by frame, the face's position,
// the background that draws it while it slides, and the blend level. One window process holds both
// slots and a single level, so a new fade affects the whole. A slide and its fade run together for
// 16 frames; until then the face sprite is hidden and the background stands in for it. The process
// picks its background layer by the map flags, so those have to be set before it starts.
constexpr int kPortraitsFace = 2;  // portrait tiles hold byte 2

class WorldMapPortraitsTest : public FaceTest {
 protected:
  // The state is cleared before the windows start, so they begin with no region map shown.
  void SetUp() override {
    FaceTest::SetUp();
    std::memset(&GetWorldMapState(), 0, sizeof(WorldMapState));
    window_ = StartGmapPortraits(nullptr);
  }

  static Proc* Face(int slot) { return gFaceSlots[slot]; }
  static int FaceX(int slot) { return FaceOf(Face(slot))->x; }
  static uint32_t Bits(int slot) { return GetFaceDisplayBits(Face(slot)); }
  // Dereferences at once, so it may only be used while the window process runs; the test without
  // one calls the getter itself.
  static GmapPortraitSlot& Slot(int slot) { return *GetGmapPortraitSlot(slot); }
  static GmapPortraitWindow& Window() { return *GetGmapPortraitWindow(); }

  Proc* window_ = nullptr;
};

// Sliding in, the distance left on frame n is (17 - n) squared over 8: 256 / 8 = 32 on frame 1, 81
// / 8 = 10 on frame 8 and 4 / 8 = 0 on frame 15. Sliding out covers 32 minus that, so it also
// starts fast and slows down.
TEST_F(WorldMapPortraitsTest, TheFaceSlidesByDirectionInAndOut) {
  struct Case {
    const char* name;
    int direction;
    bool in;
    int x[3];  // after frames 1, 8 and 15
  };
  constexpr int b = 100;
  const Case cases[] = {
      {"in from the right", 0x100, true, {b + 32, b + 10, b}},
      {"in from the left", 0x200, true, {b - 32, b - 10, b}},
      {"out to the left", 0x100, false, {b, b + 10 - 32, b - 32}},
      {"out to the right", 0x200, false, {b, b - 10 + 32, b + 32}},
  };
  const int frames[3] = {1, 8, 15};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcTerminate(window_);
    EndAllFaces();
    window_ = StartGmapPortraits(nullptr);
    // The low bits carry the resting x and the higher ones the direction. An outgoing case first
    // comes in from the right, whatever its way out.
    ShowWorldMapPortrait(0, kPortraitsFace, b | (c.in ? c.direction : 0x100));
    if (!c.in) {
      // Lets the slide in finish, so the hide starts from a window at rest.
      Frames(16);
      HideWorldMapPortrait(0, c.direction);
    }
    int done = 0;
    for (int frame = 1; frame <= 16; ++frame) {
      Frame();
      if (done < 3 && frame == frames[done]) {
        ASSERT_NE(Face(0), nullptr);
        EXPECT_EQ(FaceX(0), c.x[done]) << "frame " << frame;
        ++done;
      }
    }
    // The window frame follows the face until the slide ends, then goes.
    for (int i = 0; i < kBgMapEntries; ++i) ASSERT_EQ(BgMapBuffer(1)[i], 0) << i;
    if (c.in) {
      ASSERT_NE(Face(0), nullptr);
      EXPECT_EQ(FaceX(0), b);
      EXPECT_EQ(Bits(0) & kFaceHidden, 0u) << "the sprite takes over";
    } else {
      EXPECT_EQ(Face(0), nullptr) << "faded out with the last step";
    }
  }
}

// The background moves in whole tiles and the scroll supplies the rest. For x = 85, (85 - 48) / 8
// gives column 4 with 5 pixels over, which the scroll of 80 - 85 = -5 adds.
TEST_F(WorldMapPortraitsTest, TheWindowFrameFollowsTheFaceToThePixel) {
  ShowWorldMapPortrait(0, kPortraitsFace, 0x100 | 61);
  Frames(3);  // t = 2: x = 61 + 196 / 8 = 85
  ASSERT_EQ(FaceX(0), 85);
  const uint16_t* map = BgMapBuffer(1);
  uint16_t layout[kBgMapEntries] = {};
  BuildFaceTileLayout(layout + 3 * 32 + (85 - 48) / 8, 0x40C0, 0);
  // Compares the entire map, so tiles left from earlier frames would show: at x 93 and 89 the
  // frame stood in column 5, now it is in column 4.
  for (int i = 0; i < kBgMapEntries; ++i) ASSERT_EQ(map[i], layout[i]) << i;
  EXPECT_EQ(static_cast<int16_t>(gDisplayRegisterShadow.bgOffset[1].x), 80 - 85);
  EXPECT_EQ(static_cast<int16_t>(gDisplayRegisterShadow.bgOffset[1].y), -4);
}

// Follows the level up, down to 0 for a second portrait and through a hide. Frame n of a fade
// shows n - 1 sixteenths, 14 on the 15th, and the 16th completes it.
TEST_F(WorldMapPortraitsTest, FadesRunTheirStatesOnOneSharedLevel) {
  ShowWorldMapPortrait(1, kPortraitsFace, 0x8400 | 0x6000 | 0x100 | 120);
  ASSERT_NE(Face(1), nullptr);
  EXPECT_EQ(Bits(1), 0x4483u | kFaceStartBlack) << "hidden, semi-transparent, large";
  EXPECT_EQ(FaceOf(Face(1))->layer, 6);
  EXPECT_EQ(Slot(1).state, kPortraitFadingIn);
  Frame();
  EXPECT_EQ(gDisplayRegisterShadow.blendControl & 0xC0, 0x40) << "alpha";
  EXPECT_EQ(gDisplayRegisterShadow.blendAlpha[0], 0);
  EXPECT_EQ(gDisplayRegisterShadow.blendAlpha[1], 16);
  Frames(14);
  EXPECT_EQ(gDisplayRegisterShadow.blendAlpha[0], 14);
  EXPECT_EQ(Slot(1).state, kPortraitFadingIn);
  Frame();  // 16 frames
  EXPECT_EQ(Window().level, kPortraitLevelFull);
  EXPECT_EQ(Slot(1).state, kPortraitSteady);
  // The level is shared and drops back to 0 for the next portrait, so this one must not depend on
  // it any longer.
  EXPECT_EQ(Bits(1) & kFaceTranslucent, 0u) << "opaque once faded in";
  EXPECT_EQ(GetGmapPortraitBlendLevel(), 16);
  // A second portrait fades from 0 again.
  ShowWorldMapPortrait(0, 3, 0x200 | 30);
  EXPECT_EQ(Window().level, 0);
  EXPECT_EQ(Bits(0), 0x4482u) << "the small layout";
  EXPECT_EQ(FaceOf(Face(0))->layer, 3);
  Frames(16);
  // Hiding fades out from the top and ends the face at level 0.
  HideWorldMapPortrait(1, 0x200);
  EXPECT_EQ(Slot(1).state, kPortraitLeaving);
  // The portrait came in with direction 0x100; the hide replaces that bit with its own instead of
  // adding to it.
  EXPECT_EQ(Slot(1).animation & 0x1FFF, kPortraitLarge | kPortraitFromLeft | kPortraitSlidingOut);
  Frames(15);
  EXPECT_NE(Face(1), nullptr);
  Frame();
  EXPECT_EQ(Face(1), nullptr) << "the face slot ended";
  EXPECT_EQ(Slot(1).face, nullptr);
  EXPECT_EQ(Slot(1).state, kPortraitSteady);
  EXPECT_EQ(Window().fadeStep, 0);
  EXPECT_NE(Face(0), nullptr) << "the other window stays";
}

// A second show must not swap the portrait or restart the slide, and a second hide must neither
// turn the window round nor begin its way out again.
TEST_F(WorldMapPortraitsTest, ShowOnATakenSlotAndHideWhileSlidingOutAreIgnored) {
  ShowWorldMapPortrait(0, kPortraitsFace, 0x100 | 50);
  Proc* face = Face(0);
  Frames(4);
  ShowWorldMapPortrait(0, 3, 0x200 | 90);
  EXPECT_EQ(Face(0), face);
  EXPECT_EQ(Slot(0).portrait, kPortraitsFace);
  EXPECT_EQ(Slot(0).baseX, 50);
  Frames(12);
  HideWorldMapPortrait(0, 0x100);
  Frames(3);
  // A copy, not a reference, so it keeps the animation as it was before the second hide.
  const GmapPortraitSlot before = Slot(0);
  HideWorldMapPortrait(0, 0x200);
  EXPECT_EQ(Slot(0).animation, before.animation);
  EXPECT_EQ(Window().fadeStep, -kPortraitFadeStep);
  // Hiding all leaves a sliding-out window alone and takes the others.
  ShowWorldMapPortrait(1, 3, 0x100 | 150);
  HideAllGmapPortraits();
  // Still at step 3: hiding all has not restarted the slide that was under way.
  EXPECT_EQ(Slot(0).animation & kPortraitStepMask, 3);
  // Kept: a window still sliding in keeps that bit and slides in again.
  EXPECT_EQ(Slot(1).animation, kPortraitFromRight | kPortraitSlidingIn | kPortraitSlidingOut);
  EXPECT_NE(Bits(1) & kFaceHidden, 0u);
}

// The window starts at level 0, but without it the answer is 16, the same as for a portrait that
// has fully faded in, so callers get a usable level either way.
TEST_F(WorldMapPortraitsTest, TheLevelIs16WithoutAWindowProcess) {
  EXPECT_EQ(GetGmapPortraitBlendLevel(), 0);
  EndGmapPortraits();
  EXPECT_EQ(GetGmapPortraitBlendLevel(), 16);
  EXPECT_EQ(GetGmapPortraitSlot(0), nullptr);
  // Shows and hides without the windows do nothing.
  ShowWorldMapPortrait(0, kPortraitsFace, 0x100);
  HideWorldMapPortrait(0, 0x100);
  HideAllGmapPortraits();
  EXPECT_EQ(Face(0), nullptr);
}

// The layer decides tiles and blending together. Tile 0x0C0 at 32 bytes each lies at offset
// 0x1800, tile 0x280 at 0x5000, matching the two addresses. The first blend target is the window's
// own layer, and the other layer takes its place among the second targets.
TEST_F(WorldMapPortraitsTest, UnderTheRegionMapTheWindowsUseBg2AndTheOtherFaceTiles) {
  struct Case {
    bool regionMap;
    int bg;
    uint32_t tiles;
    uint16_t frameBase;
    int firstTarget;
    int secondTargets;
  };
  const Case cases[] = {{false, 1, 0x06001800, 0x40C0, 0x02, 0x1C},
                        {true, 2, 0x06005000, 0x4280, 0x04, 0x1A}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.regionMap);
    ProcTerminate(window_);
    EndAllFaces();
    for (int bg = 1; bg <= 2; ++bg) FillBgMap(BgMapBuffer(bg), 0);
    // Wipes the first tile, so the byte found below has to come from this show and not from the
    // case before.
    std::memset(ConsoleAddress<void>(c.tiles), 0, 32);
    GetWorldMapState().flags = c.regionMap ? kWorldMapRegionMapShown : 0;
    window_ = StartGmapPortraits(nullptr);
    ShowWorldMapPortrait(0, kPortraitsFace, 0x100 | 100);
    EXPECT_EQ(*ConsoleAddress<uint8_t>(c.tiles), kPortraitsFace) << "the portrait's tiles";
    EXPECT_EQ(gDisplayRegisterShadow.blendControl & 0x1F, c.firstTarget);
    EXPECT_EQ(gDisplayRegisterShadow.blendControl >> 8 & 0x1F, c.secondTargets);
    Frame();
    const uint16_t* map = BgMapBuffer(c.bg);
    bool framed = false;
    for (int i = 0; i < kBgMapEntries; ++i) framed |= map[i] != 0 && (map[i] & 0xF000) == 0x4000;
    EXPECT_TRUE(framed) << "the frame on BG" << c.bg;
    uint16_t layout[kBgMapEntries] = {};
    // On the first frame the face stands 32 pixels right of its place, at 132, which puts the
    // layout in column (132 - 48) / 8 = 10.
    BuildFaceTileLayout(layout + 3 * 32 + (132 - 48) / 8, c.frameBase, 0);
    EXPECT_EQ(std::memcmp(map, layout, sizeof layout), 0);
    const uint16_t* other = BgMapBuffer(3 - c.bg);
    for (int i = 0; i < kBgMapEntries; ++i) ASSERT_EQ(other[i], 0) << i;
  }
}

// Compares the bytes from slot 0 over the size of the whole holder, so a stray write to a
// neighbouring field would show too. The second bad show stays out of the log, as the first has
// already been reported.
TEST_F(WorldMapPortraitsTest, SlotsOutside0To1DoNothing) {
  StderrCapture log;
  uint8_t before[sizeof(GmapPortraitHolder)];
  std::memcpy(before, &Slot(0), sizeof before);
  ShowWorldMapPortrait(5, kPortraitsFace, 0x100);
  ShowWorldMapPortrait(-1, kPortraitsFace, 0x100);
  HideWorldMapPortrait(5, 0x100);
  HideWorldMapPortrait(2, 0x100);
  Frames(2);
  EXPECT_EQ(std::memcmp(before, &Slot(0), sizeof before), 0);
  EXPECT_EQ(Window().level, 0);
  EXPECT_EQ(Window().fadeStep, 0);
  for (int slot = 0; slot < kFaceSlotCount; ++slot) EXPECT_EQ(Face(slot), nullptr);
  const std::string text = log.Take();
  EXPECT_NE(text.find("portrait slot 5 outside 0..1"), std::string::npos) << text;
  EXPECT_EQ(text.find("slot -1"), std::string::npos) << "logged once";
}

// The window remembers a face that is gone while the face slot holds a new one. Hiding must clear
// the window's own entry; going by the slot number would slide out and end the newcomer.
TEST_F(WorldMapPortraitsTest, AFaceEndedElsewhereLeavesItsWindowEmpty) {
  ShowWorldMapPortrait(0, kPortraitsFace, 0x100 | 80);
  Frames(16);
  // A skipped hide ends the face slot directly; another face then takes it.
  EndFaceSlot(0);
  Proc* stranger = StartFace(0, 3, 10, 10, 0);
  ASSERT_NE(stranger, nullptr);
  const int x = FaceOf(stranger)->x;
  HideWorldMapPortrait(0, 0x100);
  // Longer than the 16 frames of a slide out, so a hide that wrongly took hold of the new face
  // would have ended it by now.
  Frames(20);
  EXPECT_EQ(Face(0), stranger) << "the new face is not ended";
  EXPECT_EQ(FaceOf(stranger)->x, x) << "nor moved";
  EXPECT_EQ(Slot(0).face, nullptr);
}

}  // namespace
