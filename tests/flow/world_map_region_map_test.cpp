// The region map, its pans, borders and region effects, each run as its
// processes over a few frames on an empty or tiny synthetic ROM.
#include "flow/world_map_region_map.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/world_map_region_data.h"
#include "engine/core/curves.h"
#include "engine/core/proc.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "flow/world_map.h"
#include "flow/world_map_portraits.h"
#include "flow/world_map_routes.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/rom_builder.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

// A two-animation file (glow 0, outline 1), each one looping 8 x 8 sprite;
// offsets in bytes from the tables they start.
std::vector<uint8_t> RegionMapAnimationFile() {
  // Offsets count from the start of their own table, not of the file. The frame table starts at
  // byte 4, so its 24 leads to byte 28, which is word 14; the animation list starts at byte 8, so
  // its 12 leads to byte 20, word 10. Adding or removing a word shifts the offsets of everything
  // behind it.
  const std::vector<uint16_t> words = {
      4,  8,                 // frame table at word 2, animation list at word 4
      24, 34,                // frames at words 14 and 19
      4,  12,                // animations at words 6 and 10
      4,  0,  0, 0xFFFF,     // animation 0: frame 0, looping
      4,  1,  0, 0xFFFF,     // animation 1: frame 1
      1,  0,  0, 0,      0,  // frame 0: one sprite, tile 0
      1,  0,  0, 0,      1,  // frame 1: one sprite, tile 1
  };
  std::vector<uint8_t> bytes(words.size() * 2);
  // The words are copied in the host's byte order, so the bytes match a little-endian image only
  // on a little-endian host.
  std::memcpy(bytes.data(), words.data(), bytes.size());
  return bytes;
}

int RegionMapFirstWeight() { return gDisplayRegisterShadow.blendAlpha[0]; }
int RegionMapSecondWeight() { return gDisplayRegisterShadow.blendAlpha[1]; }
bool RegionMapShownFlag() { return (GetWorldMapState().flags & kWorldMapRegionMapShown) != 0; }

// The state these tests look at is global, so SetUp clears it and the tests drive the processes by
// hand through Frame. Tests that check several cases in one body must also clear up between the
// cases themselves.
class WorldMapRegionMapTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    ResetSpriteAnimPool();
    std::memset(&GetWorldMapState(), 0, sizeof(WorldMapState));
  }

  // Every border record gets the same small file at its own animation address, so tests can tell
  // borders apart by slot and tile base but not by picture.
  void InstallBorderAnimations() {
    for (const GmapRmBorderRecord& record : kGmapRmBorderTable)
      rom_.PutBytes(record.animation, RegionMapAnimationFile());
    rom_.Install();
  }

  // The sprite lists are emptied first, so QueuedInLayer afterwards sees the sprites of this one
  // frame. A process put into tree 6 stays frozen, which lets the streaming test read flags nobody
  // has consumed.
  void Frame() {
    ResetSpriteLists();
    for (int tree = 0; tree <= 5; ++tree) RunTree(tree);  // 6 and 7 stay put
  }
  void Frames(int count) {
    for (int n = 0; n < count; ++n) Frame();
  }
  // Frames until the condition holds, at most `limit`; -1 when it never did.
  template <typename F>
  int FramesUntil(F condition, int limit) {
    // The condition is tested after a frame, so the lowest result is 1 and a condition that
    // already holds beforehand still costs a frame.
    for (int n = 1; n <= limit; ++n) {
      Frame();
      if (condition()) return n;
    }
    return -1;
  }

  static GmapRmState* Rm() {
    Proc* proc = ProcFindByScript(kGmapRmScript);
    return proc ? ProcUserArea<GmapRmState>(proc) : nullptr;
  }
  // Null means that no pulse runs; lambdas that may outlast the pulse have to test for that before
  // they read `low`.
  static GmapRmPulse* BorderPulse() {
    Proc* proc = ProcFindByScript(kGmapRmBorderPulseScript);
    return proc ? ProcUserArea<GmapRmPulse>(proc) : nullptr;
  }
  // Returns x and stores y through the pointer, so y is valid only after the call; the checks
  // below read x first for that reason.
  static int Camera(int* y) {
    int x = -1;
    GetGmapRmCamera(&x, y);
    return x;
  }

  RomBuilder rom_;
};

// Both counts come from the same two-frame path: a fade-in puts its 75 steps in front of the
// showing (2 + 75 = 77), and a fade-out lengthens the closing from 2 to 78 frames.
TEST_F(WorldMapRegionMapTest, FadesTake75FramesAndFlagsZeroShowsAndRemovesAtOnce) {
  struct Case {
    int flags;
    int framesToShow;   // from the start
    int framesToClose;  // from the end request
  };
  // The last case, 3, expects the slow opening and the slow closing together.
  const Case cases[] = {{0, 2, 2}, {kGmapRmFadeIn, 77, 2}, {kGmapRmFadeOut, 2, 78}, {3, 77, 78}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    // Drops the processes of the previous case, and the flags are cleared next; a shown flag left
    // set would end the first wait after one frame.
    ProcSystemInit();
    GetWorldMapState().flags = 0;
    StartGmapRm(16, 8, c.flags, nullptr);
    std::vector<int> firstWeights;
    const int shown = FramesUntil(
        [&] {
          // The condition doubles as a sampler: it runs once a frame, so element n holds the
          // weight after frame n + 1.
          firstWeights.push_back(RegionMapFirstWeight());
          return RegionMapShownFlag();
        },
        100);
    EXPECT_EQ(shown, c.framesToShow);
    if (c.flags & kGmapRmFadeIn) {
      // Frame 2 is t = 1; frame 76 is t = 75, where the step ends.
      EXPECT_EQ(firstWeights[1], 0);
      // Element 39 is frame 40, so t = 39 and the weight is 624 / 75 = 8 after truncation.
      EXPECT_EQ(firstWeights[39], 16 * 39 / 75);
      // One step before the end the weight is 1184 / 75 = 15, so full strength is not reached
      // early.
      EXPECT_EQ(firstWeights[74], 16 * 74 / 75);
    }
    EXPECT_EQ(gDisplayRegisterShadow.blendControl & 0xC0, 0) << "blending off while shown";
    // The lower number lies in front: while the region map is up, background 2 covers background
    // 1, and closing swaps the two back.
    EXPECT_EQ(GetBgPriority(1), 3);
    EXPECT_EQ(GetBgPriority(2), 1);
    RequestGmapRmEnd();
    int duringFade = -1;
    const int closed = FramesUntil(
        [&] {
          // This marks a frame in which the process still lives, the shown flag is already off and
          // the weight is below 16. Such frames are expected only when a fade-out was asked for.
          if (IsGmapRmActive() && !RegionMapShownFlag() && RegionMapFirstWeight() < 16) duringFade = 1;
          return !IsGmapRmActive();
        },
        100);
    EXPECT_EQ(closed, c.framesToClose);
    EXPECT_EQ(duringFade == 1, (c.flags & kGmapRmFadeOut) != 0) << "BG1 fades out under the world map";
    EXPECT_FALSE(RegionMapShownFlag());
    EXPECT_EQ(GetBgPriority(1), 1);
    EXPECT_EQ(GetBgPriority(2), 3);
  }
}

TEST_F(WorldMapRegionMapTest, StreamingIsSuspendedWhileTheMapIsUpAndResumedAfter) {
  for (bool endAtOnce : {false, true}) {
    SCOPED_TRACE(endAtOnce);
    ProcSystemInit();
    // The route layer hangs under tree 6, which Frame does not run, so changes to its flags come
    // from the region map and not from the layer's own work.
    Proc* routes = StartGmapRoute(ProcTree(6), &GetWorldMapState(), 0, 0);
    WorldMapRouteLayer* layer = WorldMapRouteLayerOf(routes);
    layer->flags = kRouteLayerWorks;
    StartGmapRm(0, 0, 0, nullptr);
    Frames(2);
    EXPECT_EQ(layer->flags & kRouteLayerWorks, 0);
    if (endAtOnce) {
      // EndGmapRm has its whole effect inside the call, so the checks follow without a frame; the
      // request in the other branch needs two frames.
      EndGmapRm();
      EXPECT_EQ(gDisplayRegisterShadow.displayControl & 0x1F00, 0) << "all layers off";
    } else {
      RequestGmapRmEnd();
      Frames(2);
    }
    EXPECT_FALSE(IsGmapRmActive());
    // An exact comparison: besides working again, the layer must be told to redraw its map and
    // copy its window, since its background was used for something else.
    EXPECT_EQ(layer->flags, kRouteLayerCopyWindow | kRouteLayerRedrawMap | kRouteLayerWorks);
  }
}

TEST_F(WorldMapRegionMapTest, OpeningRemovesTheOtherUnitsOnTheLordsNodeForGood) {
  WorldMapState& state = GetWorldMapState();
  // The values are flags, node and id. Unit 0 stands on node 3, so units 2 and 4 share its node
  // and go, while unit 5 on node 4 stays.
  state.units[0] = {0, 3, 1};
  state.units[1] = {1, 3, 7};  // slot 1 is left alone
  state.units[2] = {1, 3, 8};
  state.units[4] = {3, 3, 20};
  state.units[5] = {1, 4, 9};
  StartGmapRm(0, 0, 0, nullptr);
  Frames(2);
  ASSERT_TRUE(RegionMapShownFlag());
  EXPECT_EQ(state.units[1].id, 7);
  EXPECT_EQ(state.units[2].id, 0);
  EXPECT_EQ(state.units[4].id, 0);
  EXPECT_EQ(state.units[4].flags, 0);
  EXPECT_EQ(state.units[5].id, 9) << "another node";
  RequestGmapRmEnd();
  Frames(3);
  EXPECT_EQ(state.units[2].id, 0) << "they do not come back";
  EXPECT_EQ(state.units[4].id, 0);
}

TEST_F(WorldMapRegionMapTest, PansWaitTheirDelayAndLandOnTheirTarget) {
  struct Case {
    int duration;
    int delay;
    int beginFrame;  // the frame of the pan's first step
  };
  // The first step falls on frame 2 or on frame delay + 1, whichever is later: delays 0 and 1 both
  // give 2, and delay 3 gives 4.
  const Case cases[] = {{0, 0, 2}, {1, 0, 2}, {1, 1, 2}, {10, 0, 2}, {10, 2, 3}, {10, 3, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.duration << " frames after " << c.delay);
    ProcSystemInit();
    // The camera starts at -1, -1, a place no pan step reaches, so a pan that moves too early is
    // noticed.
    StartGmapRm(-1, -1, 0, nullptr);
    Frames(2);
    StartGmapRmUpdate(10, 20, 110, 70, c.duration, c.delay, nullptr);
    // The longest case starts on frame 4 and lands on frame 13, which leaves three frames to check
    // that the camera stays there.
    for (int frame = 1; frame <= 16; ++frame) {
      Frame();
      int expectX = -1;
      int expectY = -1;
      const int t = frame - c.beginFrame + 1;
      // The test for t >= 1 matters with duration 0: on frame 1 t is 0, which already equals the
      // duration although the pan has not begun.
      if (t >= c.duration && t >= 1) {
        expectX = 110;
        expectY = 70;
      } else if (t >= 1) {
        // The curve gives a fraction of 4096. At 2048 the camera would be at 10 + 50 = 60 and 20 +
        // 25 = 45.
        const int f = EvalAccelCurveFraction(t, c.duration, 2048, 2048);
        expectX = 10 + 100 * f / 4096;
        expectY = 20 + 50 * f / 4096;
      }
      int y = 0;
      EXPECT_EQ(Camera(&y), expectX) << "frame " << frame;
      EXPECT_EQ(y, expectY) << "frame " << frame;
    }
    EndGmapRm();
  }
}

TEST_F(WorldMapRegionMapTest, APanEndedEarlyLandsOnItsTarget) {
  StartGmapRm(0, 0, 0, nullptr);
  Frames(2);
  StartGmapRmUpdate(0, 0, 200, 100, 60, 0, nullptr);
  Frames(10);
  int y = 0;
  const int x = Camera(&y);
  // Ten of 60 frames leave the camera strictly between start and target, so the jump checked next
  // must come from EndGmapRmPans.
  EXPECT_GT(x, 0);
  EXPECT_LT(x, 200);
  EndGmapRmPans();
  EXPECT_EQ(Camera(&y), 200);
  EXPECT_EQ(y, 100);
  // Without a region map a pan writes no camera and does no harm.
  EndGmapRm();
  StartGmapRmUpdate(0, 0, 5, 5, 2, 0, nullptr);
  Frames(4);
  EXPECT_EQ(ProcFindByScript(kGmapRmPanScript), nullptr);
}

TEST_F(WorldMapRegionMapTest, ABorderFadesInHoldsAndFadesOutOnlyAtThePulsesLowPoint) {
  InstallBorderAnimations();
  Proc* border = StartGmapRmBorder(3, nullptr);
  ASSERT_NE(border, nullptr);
  const GmapRmBorder* b = ProcUserArea<GmapRmBorder>(border);
  ASSERT_NE(b->glow, nullptr);
  EXPECT_EQ(b->glow->tileBase, 0x9C00);
  EXPECT_EQ(b->glow->drawList, kGmapRmBorderLayer);
  // Fade-in: 21 steps sliding in from the right, then the place.
  Frame();
  std::vector<QueuedSprite> drawn = QueuedInLayer(kGmapRmBorderLayer);
  ASSERT_EQ(drawn.size(), 1u) << "the outline only";
  EXPECT_GT(drawn[0].x, kGmapRmBorderTable[3].x);
  EXPECT_NE(drawn[0].y & 0x400, 0) << "semi-transparent";
  // With the frame above this makes 22, enough for the slide to end at full weight; the pulse
  // appears one frame later.
  Frames(21);
  EXPECT_EQ(RegionMapFirstWeight(), 16);
  EXPECT_EQ(BorderPulse(), nullptr);
  Frame();
  ASSERT_NE(BorderPulse(), nullptr) << "the first border starts the pulse";
  EXPECT_EQ(QueuedInLayer(kGmapRmBorderLayer).size(), 2u) << "glow and outline held";
  // Finish while the pulse is high: the border waits for its low point.
  ASSERT_GT(FramesUntil([] { return BorderPulse()->low == 0 && RegionMapFirstWeight() > 8; }, 200), 0);
  FadeGmapRmBorders(3);
  const int low = FramesUntil([] { return BorderPulse() == nullptr || BorderPulse()->low != 0; }, 200);
  // More than one frame must pass before the low point, or the wait itself would go untested.
  ASSERT_GT(low, 1) << "still held while the glow is bright";
  EXPECT_TRUE(IsGmapRmBorderActive(3));
  // Counting starts at the low point, so the range covers the fade-out alone and not the wait
  // before it.
  const int ended = FramesUntil([] { return !IsGmapRmBorderActive(3); }, 100);
  EXPECT_GE(ended, 22);
  EXPECT_LE(ended, 24);
  EXPECT_EQ(BorderPulse(), nullptr) << "the last border ends the pulse";
  EXPECT_EQ(RegionMapFirstWeight(), 16) << "no portraits: the pulse leaves 16/0";
  EXPECT_EQ(RegionMapSecondWeight(), 0);
  EXPECT_EQ(gSpriteAnimPool[0].file, nullptr) << "the handles freed";
}

TEST_F(WorldMapRegionMapTest, LaterBordersJoinTheFirstOnesPulseWhichLivesWhileOneOfThemDoes) {
  InstallBorderAnimations();
  rom_.PutBytes(kGmapRmBorderPaletteRom, std::vector<uint8_t>(32, 0x11));
  rom_.Install();
  // Sprite palettes follow the 16 background palettes, so sprite palette 9 starts at colour (16 +
  // 9) * 16 = 400.
  uint16_t* palette9 = &gPaletteBuffer[(16 + 9) * 16];
  Proc* first = StartGmapRmBorder(0, nullptr);
  EXPECT_EQ(palette9[3], 0x1111) << "the only border loads the palette";
  Frames(30);
  // The zero is a marker: if the second border loaded the palette again, 0x1111 would be back.
  palette9[3] = 0;
  Proc* second = StartGmapRmBorder(4, nullptr);
  EXPECT_EQ(palette9[3], 0) << "a later border leaves it";
  Frames(30);
  EXPECT_EQ(ProcCountByScript(kGmapRmBorderPulseScript), 1);
  // The border that started the pulse goes first, which shows that the pulse depends on the
  // borders left and not on its starter.
  ProcTerminate(first);
  EXPECT_EQ(ProcCountByScript(kGmapRmBorderPulseScript), 1) << "the second border still lives";
  ProcTerminate(second);
  EXPECT_EQ(ProcCountByScript(kGmapRmBorderPulseScript), 0);
  EXPECT_EQ(gSpriteAnimPool[0].file, nullptr);
  EXPECT_EQ(gSpriteAnimPool[2].file, nullptr);
}

TEST_F(WorldMapRegionMapTest, AFourthBorderFindsNoSlotAndIsNotStarted) {
  InstallBorderAnimations();
  StderrCapture log;
  Proc* borders[3];
  for (int region = 0; region < 3; ++region) {
    borders[region] = StartGmapRmBorder(region, nullptr);
    ASSERT_NE(borders[region], nullptr);
    EXPECT_EQ(ProcUserArea<GmapRmBorder>(borders[region])->slot, region);
    // Slots lie 128 tiles apart: slot 1 gives 0x9C80 and slot 2 gives 0x9D00.
    EXPECT_EQ(ProcUserArea<GmapRmBorder>(borders[region])->outline->tileBase, (region << 7) | 0x9C00);
  }
  // The count is taken before the refused starts, so a process left behind by one of them would
  // show.
  const int freeProcs = ProcFreeCount();
  EXPECT_EQ(StartGmapRmBorder(5, nullptr), nullptr);
  EXPECT_EQ(StartGmapRmBorder(6, nullptr), nullptr);
  EXPECT_EQ(ProcFreeCount(), freeProcs);
  EXPECT_FALSE(IsGmapRmBorderActive(5));
  Frames(30);
  // A freed slot serves the next border.
  EndGmapRmBorder(1);
  Proc* again = StartGmapRmBorder(7, nullptr);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(ProcUserArea<GmapRmBorder>(again)->slot, 1);
  const std::string text = log.Take();
  EXPECT_NE(text.find("no sprite slot is free for region 5"), std::string::npos) << text;
  EXPECT_EQ(text.find("region 6"), std::string::npos) << "logged once";
  // For ending and asking, -1 stands for all regions; for starting, it is out of range.
  EndGmapRmBorder(-1);
  EXPECT_FALSE(IsGmapRmBorderActive(-1));
  EXPECT_EQ(BorderPulse(), nullptr);
}

TEST_F(WorldMapRegionMapTest, RegionsOutside0To7AndUnknownEffectIdsDoNothing) {
  StderrCapture log;
  // One border and one effect stay alive throughout, so a bad id that reached a live process would
  // be caught at the end.
  StartGmapRmBorder(2, nullptr);
  StartGmapRmRegionEffect(4, 0, 10, 10, 0, nullptr);
  const int freeProcs = ProcFreeCount();
  EXPECT_EQ(StartGmapRmBorder(9, nullptr), nullptr);
  EXPECT_EQ(StartGmapRmBorder(-1, nullptr), nullptr);
  FadeGmapRmBorders(9);
  EndGmapRmBorder(8);
  EXPECT_FALSE(IsGmapRmBorderActive(9));
  EXPECT_EQ(StartGmapRmRegionEffect(300, 0, 0, 0, 0, nullptr), nullptr);
  EXPECT_EQ(StartGmapRmRegionEffect(-2, 0, 0, 0, 0, nullptr), nullptr);
  // 260 is 4 in its low byte, so an id cut to eight bits would hit the live effect 4.
  FinishGmapRmRegionEffects(260);
  EndGmapRmRegionEffect(300);
  EXPECT_FALSE(IsGmapRmRegionEffectActive(4 + 256)) << "no alias of effect 4";
  EXPECT_EQ(ProcFreeCount(), freeProcs);
  EXPECT_TRUE(IsGmapRmBorderActive(2));
  // Being active is not enough: a border told to fade would still be active for a while, so its
  // finish field is checked too.
  EXPECT_EQ(ProcUserArea<GmapRmBorder>(ProcFindByScript(kGmapRmBorderScript))->finish, 0);
  EXPECT_TRUE(IsGmapRmRegionEffectActive(4));
  const std::string text = log.Take();
  EXPECT_NE(text.find("region 9 outside 0..7"), std::string::npos) << text;
  EXPECT_EQ(text.find("region 8"), std::string::npos) << "logged once";
  EXPECT_NE(text.find("id 300 outside 0..255"), std::string::npos) << text;
  EXPECT_EQ(text.find("id 260"), std::string::npos) << "logged once";
}

TEST_F(WorldMapRegionMapTest, ARegionEffectBlinksAtItsPointUnderTheCameraUntilThePulsesLowPoint) {
  struct Case {
    int x;
    int y;
    int flags;
    bool drawn;
    int attribute;
  };
  // The camera is at 20, 10 and sprites lie 4 pixels up and left of their point. Drawing is
  // expected for screen x from -32 (20 - 28 - 20 - 4) to 240 (264 - 20 - 4), and one pixel beyond
  // either end draws nothing. The effect's second argument, 3, is added to the tile base, and
  // pulsing raises it by 0x1000.
  const Case cases[] = {
      {50, 60, 0, true, 0x4D9E + 3},           {50, 60, kGmapRmEffectPulsing, true, 0x5D9E + 3},
      {20 + 240 + 4 + 1, 60, 0, false, 0},     {20 + 240 + 4, 60, 0, true, 0x4D9E + 3},
      {20 - 28, 10 - 28, 0, true, 0x4D9E + 3}, {20 - 29, 60, 0, false, 0},
  };
  StartGmapRm(20, 10, 0, nullptr);
  Frames(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    StartGmapRmRegionEffect(1, 3, c.x, c.y, c.flags, nullptr);
    Frame();
    const std::vector<QueuedSprite> drawn = QueuedInLayer(kGmapRmEffectLayer);
    ASSERT_EQ(drawn.size(), c.drawn ? 1u : 0u);
    if (c.drawn) {
      // Sprite positions wrap at 9 bits in x and 8 bits in y, so -32 is queued as 480 and as 224.
      EXPECT_EQ(drawn[0].x, (c.x - 20 - 4) & 0x1FF);
      EXPECT_EQ(drawn[0].y, (c.y - 10 - 4) & 0xFF);
      EXPECT_EQ(drawn[0].tileBase, c.attribute);
    }
    // Ending all effects here keeps the next case's sprite the only one in the layer.
    EndGmapRmRegionEffect(-1);
    EXPECT_EQ(ProcFindByScript(kGmapRmEffectPulseScript), nullptr) << "the last effect ends its pulse";
  }
  // Finished while the colours are high, it goes on until they are low.
  StartGmapRmRegionEffect(2, 0, 50, 50, kGmapRmEffectPulsing, nullptr);
  Frames(10);
  FinishGmapRmRegionEffects(-1);
  const int ended = FramesUntil([] { return !IsGmapRmRegionEffectActive(2); }, 100);
  // The lower bound shows that the effect waited instead of stopping at the request; the upper
  // one, that it does stop.
  EXPECT_GT(ended, 20);
  EXPECT_LT(ended, 64);
}

}  // namespace
