/*
 * Builds a script and a sprite list with the writers, places each in a synthetic ROM, and compares
 * the disassemblers' text with lines written out by hand. The ROM is installed before
 * disassembling, because the disassemblers are given only a console address.
 */
#include "tests/harness/anim_set_writer.h"

#include <gtest/gtest.h>

#include "tests/harness/console_fixture.h"
#include "tests/harness/rom_builder.h"

namespace {

class AnimSetWriterTest : public ConsoleTest {};

TEST_F(AnimSetWriterTest, DisassemblyNamesEveryWordAndResolvesLabels) {
  RomBuilder rom;
  AnimScriptWriter script;
  const auto top = script.Here();
  script.Frame(0x08123454, 31)
      .Move(-1, 2, 3)
      .Wait(300)
      .Command(5)
      .FrameWithSheet(4, 7, 0x08200000, 0x40)
      .Call(0x0807097D)
      .Raw(0x87000000)
      .JumpTo(top)
      .Loop()
      .End();
  const uint32_t at = script.Place(rom);
  rom.Install();
  // Duration 31 is split: its low bits, 3, turn 08123454 into 08123457, and its bits 2-4, 0x1C
  // shifted left by 26, add 0x70000000.
  EXPECT_EQ(script.Resolve(at)[0], 0x78123457u);
  char expected[512];
  // The frame with sheet fills three words, +16 to +24, so the call after it is at +28.
  std::snprintf(expected, sizeof expected,
                "%08X: frame 08123454 for 31\n%08X: move -1,2 for 3\n%08X: wait 300\n%08X: command 5\n"
                "%08X: frame 7 with sheet 08200000 sprites +40 for 4\n%08X: call 0807097D\n"
                "%08X: (no effect) 87000000\n%08X: jump %08X\n%08X: loop\n%08X: end\n",
                at, at + 4, at + 8, at + 12, at + 16, at + 28, at + 32, at + 36, at & 0x0FFFFFFF, at + 40,
                at + 44);
  EXPECT_EQ(DisassembleAnimScript(at), expected);
}

TEST_F(AnimSetWriterTest, SpriteListBlockCountsGroupsFromItsFirstWord) {
  RomBuilder rom;
  AnimSpriteListWriter list;
  list.Affine(1, 2, 3, 4).Affine(5, 6, 7, 8).AffineSquare(1, 1, true, 0x12, -3, 4);
  const std::vector<uint8_t> bytes = list.Bytes();
  ASSERT_EQ(bytes.size(), 2 * 12 + 12 + 12u);
  EXPECT_EQ(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24, static_cast<int>(0xFFFF0002u));
  EXPECT_EQ(bytes[16], 5) << "the second group's parameters at its bytes 4-10";
  const uint32_t at = list.Place(rom);
  rom.Install();
  char expected[512];
  // Attribute 1 reads 4200: size 1 in bits 14-15 (4000) plus matrix 1 in bits 9-13 (0200).
  std::snprintf(
      expected, sizeof expected,
      "%08X: matrix 0: 1 2 3 4\n%08X: matrix 1: 5 6 7 8\n%08X: sprite attrs 0300 4200 0012 at -3,4 affine\n"
      "%08X: end\n",
      at, at + 12, at + 24, at + 36);
  EXPECT_EQ(DisassembleAnimSprites(at), expected);
}

}  // namespace
