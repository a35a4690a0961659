/*
 * Checks the cache that gives each icon in use a slot of four background tiles, and the separate
 * path that copies an icon straight to sprite memory. Drawing an icon takes a slot if it has none,
 * queues one upload and writes four map cells. The tests read the map, the cache tables and the
 * transfer queue, which is cleared first.
 */
#include "engine/display/icons.h"

#include <gtest/gtest.h>

#include "engine/display/vram_queue.h"
#include "port/core/memory_map.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

constexpr uint32_t kIconGraphics = 0x087A39C0;

class IconsTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    ResetIconSlots();
    ClearVramTransferQueue();
  }
  static uint64_t Address(uint32_t console) { return console; }
};

TEST_F(IconsTest, SlotsAreSharedReleasedAndTakenLowestFirst) {
  uint16_t map[64] = {};
  DrawIcon(map, 7, 0x4000);
  DrawIcon(map + 2, 7, 0x4000);
  EXPECT_EQ(CountUsedIconSlots(), 1);
  ASSERT_EQ(gVramTransferQueue.count, 1u);  // copied once
  EXPECT_EQ(gVramTransferQueue.entries[0].source, Address(kIconGraphics + 7 * kIconBytes));
  // Slots are handed out downwards from tile 768, four tiles each. The first one starts at tile
  // 764, and 764 x 32 = 0x6000 - 128.
  EXPECT_EQ(gVramTransferQueue.entries[0].destination, Address(kVramBase + 0x6000 - 128));
  EXPECT_EQ(gVramTransferQueue.entries[0].size, kIconBytes);
  EXPECT_EQ(map[0], 0x4000 + 764);
  EXPECT_EQ(map[1], 0x4000 + 765);
  EXPECT_EQ(map[32], 0x4000 + 766);
  EXPECT_EQ(map[33], 0x4000 + 767);
  EXPECT_EQ(map[2], map[0]);

  EXPECT_EQ(GetIconTileBase(9), 760);
  EXPECT_EQ(GetIconTileBase(11), 756);
  ReleaseIconSlot(9);
  ReleaseIconSlot(9);  // holds no slot now: nothing changes
  // Icons 7 and 11 remain. The next new icon fills the gap at 760, so icon 9 has to move to the
  // fourth slot, 768 - 4 x 4 = 752.
  EXPECT_EQ(CountUsedIconSlots(), 2);
  EXPECT_EQ(GetIconTileBase(12), 760);  // the freed slot
  EXPECT_EQ(GetIconTileBase(9), 752);

  DrawIcon(map, -1, 0x4000);
  EXPECT_EQ(map[0] | map[1] | map[32] | map[33], 0);
  EXPECT_EQ(IconSlotTile(32), 640);
}

TEST_F(IconsTest, AThirtyThirdIconIsRefusedAndTakesNoOtherGraphics) {
  for (int icon = 0; icon < kIconSlotCount; ++icon) {
    GetIconTileBase(icon);
    // Emptied after each icon so that the uploads do not pile up and the count of 0 checked later
    // belongs to the refused icon alone.
    ClearVramTransferQueue();
  }
  EXPECT_EQ(AllocIconSlot(100), -1);
  uint16_t map[64];
  // A non-zero fill shows that the refused icon clears its four cells and does not just leave them
  // alone.
  std::fill(std::begin(map), std::end(map), 0x1234);
  StderrCapture capture;
  DrawIcon(map, 40, 0x4000);
  EXPECT_EQ(GetIconTileBase(40), 0);
  EXPECT_NE(capture.Take().find("icon slots are in use"), std::string::npos);
  EXPECT_EQ(map[0] | map[1] | map[32] | map[33], 0);
  EXPECT_EQ(gVramTransferQueue.count, 0u);
  EXPECT_EQ(gIconCache.slotOfIcon[40], 0);
  // The table stores the icon number plus one. Icon n took slot n here, so entry n must still hold
  // n + 1.
  for (int slot = 0; slot < kIconSlotCount; ++slot) EXPECT_EQ(gIconCache.iconOfSlot[slot], slot + 1);
  ReleaseIconSlot(5);
  EXPECT_EQ(GetIconTileBase(40), IconSlotTile(6));
}

TEST_F(IconsTest, SpriteIconsGoToTwoTileRowsOrAreCleared) {
  LoadIconToObjVram(3, 1024 + 10);  // the tile wraps at 1024
  LoadIconToObjVram(-1, 20);
  ASSERT_EQ(gVramTransferQueue.count, 4u);
  const VramTransfer* t = gVramTransferQueue.entries;
  EXPECT_EQ(t[0].source, Address(kIconGraphics + 3 * kIconBytes));
  EXPECT_EQ(t[0].destination, Address(0x06010000 + 32 * 10));
  EXPECT_EQ(t[1].source, Address(kIconGraphics + 3 * kIconBytes + 64));
  EXPECT_EQ(t[1].destination, Address(0x06010000 + 32 * 10 + 1024));
  EXPECT_EQ(t[1].size, 64);
  EXPECT_EQ(t[2].mode, kVramFillWords);
  EXPECT_EQ(t[3].destination, Address(0x06010000 + 32 * 20 + 1024));
}

}  // namespace
