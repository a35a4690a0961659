// The crest's spin: its curves at chosen frames, the rotation it puts on
// background 2, and the crest picture read from the ROM or missing.
#include "flow/crest_spin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "port/core/memory_map.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/encoders.h"
#include "tests/harness/rom_builder.h"

namespace {

class CrestSpinTest : public ConsoleTest {};

// Cubic ease-out of g from 4 to 50 and linear on to 100 give the zoom
// (50 - |g - 50|) x 5 + 128; the blend weight eases in to 16 and falls
// linearly; the centre glides from (0, 16) to (214, 128); the angle falls
// by 64 a frame.
TEST_F(CrestSpinTest, CurvesAtChosenFrames) {
  struct Case {
    int t;
    CrestSpinFrame want;
  };
  const Case cases[] = {
      {0, {0, 148, 0, 16, 0}},         {15, {-960, 353, 53, 44, 12}},  // g = 50 - 46 x 3375 / 27000 = 45
      {29, {-1856, 378, 103, 70, 16}}, {30, {-1920, 378, 107, 72, 16}},
      {59, {-3776, 138, 210, 126, 1}},  // g = 50 + 50 x 29 / 30 = 98
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    const CrestSpinFrame got = CrestSpinAt(c.t);
    EXPECT_EQ(got.angle, c.want.angle);
    EXPECT_EQ(got.scale, c.want.scale);
    EXPECT_EQ(got.x, c.want.x);
    EXPECT_EQ(got.y, c.want.y);
    EXPECT_EQ(got.firstWeight, c.want.firstWeight);
  }
}

// Frame 0 has no turn: the matrix is the zoom alone and the crest's centre
// (80, 72) shows at (0, 16). Later frames turn the matrix by the frame's
// angle, 65536 to a full turn.
TEST_F(CrestSpinTest, RotationOnBackground2) {
  ApplyCrestSpinFrame(0);
  const AffineShadow& affine = gDisplayRegisterShadow.bg2Affine;
  EXPECT_EQ(affine.pa, 148);
  EXPECT_EQ(affine.pb, 0);
  EXPECT_EQ(affine.pc, 0);
  EXPECT_EQ(affine.pd, 148);
  EXPECT_EQ(affine.x, 256 * 80);
  EXPECT_EQ(affine.y, 256 * 72 - 148 * 16);
  EXPECT_EQ(gDisplayRegisterShadow.blendAlpha[0], 0);
  EXPECT_EQ(gDisplayRegisterShadow.blendAlpha[1], 16);
  for (int t : {15, 30, 59}) {
    SCOPED_TRACE(t);
    ApplyCrestSpinFrame(t);
    const CrestSpinFrame frame = CrestSpinAt(t);
    const double turned = std::atan2(static_cast<double>(affine.pc), static_cast<double>(affine.pa));
    EXPECT_NEAR(turned, 2 * std::numbers::pi * frame.angle / 65536, 0.01);
    EXPECT_NEAR(std::hypot(affine.pa, affine.pc), frame.scale, 2.0);
    EXPECT_EQ(gDisplayRegisterShadow.blendAlpha[0], frame.firstWeight);
  }
}

// As a routine the spin lasts 60 frames and then lets its script go on.
TEST_F(CrestSpinTest, SpinRoutineLastsSixtyFrames) {
  ProcSystemInit();
  static const ProcCommand kScript[] = {ProcCmdCall(BeginCrestSpin), ProcCmdSetRoutine(StepCrestSpin),
                                        ProcCmdHalt(), ProcCmdEnd()};
  Proc* proc = ProcSpawn(kScript, 3);
  int frames = 0;
  while (proc->routine && frames < 100) {
    ProcRunTree(gProcTreeRoots[3]);
    ++frames;
  }
  EXPECT_EQ(frames, kCrestSpinFrames);
}

// The picture's tiles go to background 2's tile data, 48 colours to
// palettes 0-2 and the byte map into background 2's map, bottom row first;
// a map wider than its layer or a missing picture is left out with a log
// line.
TEST_F(CrestSpinTest, PictureFromTheRom) {
  RomBuilder rom;
  rom.PutBytes(kCrestTilesRom, EncodeLz77(std::vector<uint8_t>(64, 0x5A)));
  for (int i = 0; i < 48; ++i) rom.Put16(kCrestColorsRom + 2u * i, static_cast<uint16_t>(0x100 + i));
  rom.PutBytes(kCrestByteMapRom, std::vector<uint8_t>{2, 1, 1, 2, 3, 4, 5, 6});
  rom.Install();
  SetBgTileBase(2, 0x8000);
  LoadCrestPicture();
  StampCrestMap();
  EXPECT_EQ(*ConsoleAddress<uint8_t>(kVramBase + 0x8000 + 63), 0x5A);
  EXPECT_EQ(gPaletteBuffer[0], 0x100);
  EXPECT_EQ(gPaletteBuffer[47], 0x100 + 47);
  const uint8_t* map = reinterpret_cast<const uint8_t*>(BgMapBuffer(2));
  EXPECT_EQ(std::vector<uint8_t>(map, map + 3), (std::vector<uint8_t>{4, 5, 6}));
  EXPECT_EQ(std::vector<uint8_t>(map + 32, map + 35), (std::vector<uint8_t>{1, 2, 3}));

  StderrCapture log;
  FillBgMap(BgMapBuffer(2), 0);
  rom.PutBytes(kCrestByteMapRom, std::vector<uint8_t>{32, 0});
  rom.Install();
  StampCrestMap();
  EXPECT_EQ(BgMapBuffer(2)[0], 0);
  EXPECT_NE(log.Take().find("crest"), std::string::npos);
}

TEST_F(CrestSpinTest, NoPictureInTheRom) {
  RomBuilder().Install();
  StderrCapture log;
  LoadCrestPicture();
  StampCrestMap();
  EXPECT_EQ(gPaletteBuffer[1], 0);
  EXPECT_NE(log.Take().find("crest"), std::string::npos);
}

}  // namespace
