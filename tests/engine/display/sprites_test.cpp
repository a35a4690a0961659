/*
 * Checks how sprite entries travel from push calls and layer queues through a shadow table to the
 * sprite memory that the display reads. Two writers share that one table: the main writer fills
 * the tail from the split entry on, and the second writer fills the head below it. Layered sprites
 * wait as linked nodes until a flush sends them on through the main writer. The head and tail
 * uploads each copy their part out, hide its shadow entries and put its writer back at the start,
 * so a new split takes effect for a writer once its upload has run.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/fast_routines.h"
#include "engine/core/ram_layout.h"
#include "engine/display/sprite_buffer.h"
#include "engine/display/sprite_layers.h"
#include "port/core/memory_map.h"
#include "port/video/widescreen.h"
#include "tests/harness/console_fixture.h"

namespace {

// A sprite list of `count` sprites; sprite i has template {i, 0x4000 | i, 0x100 * i}.
std::vector<uint16_t> SpriteList(int count) {
  // The count comes first and three halfwords a sprite follow, so a list of 3 sprites is 10
  // halfwords long.
  std::vector<uint16_t> list = {static_cast<uint16_t>(count)};
  for (int i = 0; i < count; ++i) {
    list.push_back(static_cast<uint16_t>(i));
    list.push_back(static_cast<uint16_t>(0x4000 | i));
    // The tile number steps by 0x100, so attr2 in the table tells which template an entry came
    // from: 0x200 is sprite 2.
    list.push_back(static_cast<uint16_t>(0x100 * i));
  }
  return list;
}

class SpritesTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    InstallFastRoutines();
    // A split at 0 leaves the head empty and gives the whole table to the tail. It has to come
    // before the tail upload, which takes the main writer's start from it.
    SplitSpriteBuffer(0);
    UploadSpriteTail();  // the main writer starts at the table
    ResetSpriteLists();
  }
  SpriteEntry* table = ShadowSpriteTable();
};

TEST_F(SpritesTest, PushAppliesPositionAndTileBaseWithTheConsolesWrap) {
  // 0xF0 + 0x20 = 0x110 keeps 0x10 in y's 8 bits, and 0x1F0 + 0x20 = 0x210 keeps 0x010 in x's 9
  // bits, while the flags 0x4000 and 0x8000 survive. The tile base is added: 0x10 + 0x205 = 0x215.
  const std::vector<uint16_t> list = {1, 0x40F0, 0x81F0, 0x0010};
  PushSpriteListToShadowOam(0x20, 0x20, list.data(), 0x205);
  EXPECT_EQ(table[0].attr0, 0x4010);  // y wraps inside 8 bits
  EXPECT_EQ(table[0].attr1, 0x8010);  // x wraps inside 9 bits
  EXPECT_EQ(table[0].attr2, 0x0215);
  PushSpriteListToShadowOam(-8, 0, list.data(), 0);
  // The template sets only the top one of the seven bits above x, so the other six come from the
  // -8. QueueSprite avoids this by masking x first.
  EXPECT_EQ(table[1].attr1 & 0xFE00, 0xFE00);  // a negative x spills into the flags
}

TEST_F(SpritesTest, ListsThatWouldPassTheTableAreDroppedWhole) {
  // Each writer gets two free entries. A list of three leaves its position where it was, and a
  // list of two may fill the table exactly to its end.
  for (const bool second : {false, true}) {
    if (second)
      kSecondSpriteWritePosition.Set(table + kSpriteTableEntries - 2);
    else
      gSpriteWritePosition = table + kSpriteTableEntries - 2;
    auto push = second ? PushSpriteListToSecondOam : PushSpriteListToShadowOam;
    const std::vector<uint16_t> three = SpriteList(3);
    const std::vector<uint16_t> two = SpriteList(2);
    push(0, 0, three.data(), 0);
    const SpriteEntry* position = second ? kSecondSpriteWritePosition.Get() : gSpriteWritePosition;
    EXPECT_EQ(position, table + kSpriteTableEntries - 2) << second;
    push(0, 0, two.data(), 0);
    // The pointer read earlier is a copy that does not follow the writer, so it is fetched again
    // after the push.
    position = second ? kSecondSpriteWritePosition.Get() : gSpriteWritePosition;
    EXPECT_EQ(position, table + kSpriteTableEntries) << second;
    EXPECT_EQ(table[kSpriteTableEntries - 1].attr2, 0x100) << second;
  }
  // Nothing beyond the table was touched.
  EXPECT_EQ(*ConsoleAddress<uint32_t>(kShadowSpriteTableEnd), 0u);
}

TEST_F(SpritesTest, LayersFlushInOrderAndNewestFirstWithinALayer) {
  const std::vector<uint16_t> list = {1, 0, 0, 0};
  // The template's tile number is 0, so the tile base in the last argument becomes attr2 and names
  // the sprite in the table.
  QueueSprite(5, 0, 0, list.data(), 1);  // A
  QueueSprite(5, 0, 0, list.data(), 2);  // B, in front of A
  QueueSprite(0, 0, 0, list.data(), 3);  // in front of layer 5
  QueueSprite(12, 0, 0, list.data(), 4);
  QueueSprite(13, 0, 0, list.data(), 5);  // waits for the second flush
  // This takes layers 0, 5 and 12, four sprites in all, and leaves layer 13 to the flush that
  // starts there.
  FlushSpriteLayer(0);
  EXPECT_EQ(gSpriteWritePosition, table + 4);
  FlushSpriteLayer(13);
  std::vector<int> order;
  for (int i = 0; i < 5; ++i) order.push_back(table[i].attr2);
  // Tile 3 leads although it was queued third, because its layer is lower; tile 2 precedes tile 1
  // because it is newer.
  EXPECT_EQ(order, (std::vector<int>{3, 2, 1, 4, 5}));
}

TEST_F(SpritesTest, QueueSpriteMasksThePositionAndTheUnclippedOneDoesNot) {
  const std::vector<uint16_t> list = {1, 0, 0, 0};
  QueueSprite(3, -8, -1, list.data(), 0);
  QueueSpriteUnclipped(3, -8, 0, list.data(), 0);
  // A new node goes in right behind the list head, so the sprite queued last is reached first.
  const SpriteLayerNode* unclipped = gSpriteLayers.heads[3].next;
  const SpriteLayerNode* clipped = unclipped->next;
  // In 9 bits -8 is 0x1F8, and in 8 bits -1 is 0xFF.
  EXPECT_EQ(clipped->x, 0x1F8);
  EXPECT_EQ(clipped->y, 0xFF);
  EXPECT_EQ(unclipped->x, -8);
  FlushSpriteLayer(0);
  EXPECT_EQ(table[1].attr1, 0x1F8);  // 8 pixels left of the screen edge
  EXPECT_EQ(table[0].attr1, 0xFFF8);
}

TEST_F(SpritesTest, NodePoolStopsAtItsCapacity) {
  const std::vector<uint16_t> list = {0};
  // These are five calls more than the pool has nodes. The tile base records which call filled a
  // node, so the last node shows that the late calls did not overwrite it.
  for (int i = 0; i < kSpriteNodeCapacity + 5; ++i) QueueSprite(i % kSpriteLayerCount, i, 0, list.data(), i);
  EXPECT_EQ(kSpriteNodeFree.Get(), gSpriteLayers.pool + kSpriteNodeCapacity);
  EXPECT_EQ(gSpriteLayers.pool[kSpriteNodeCapacity - 1].tileBase, kSpriteNodeCapacity - 1);
  ResetSpriteLists();
  EXPECT_EQ(kSpriteNodeFree.Get(), gSpriteLayers.pool);
}

TEST_F(SpritesTest, UploadsCopyThenHideAndMoveTheWriters) {
  const std::vector<uint16_t> list = SpriteList(3);
  SplitSpriteBuffer(16);
  // These first uploads are needed to move the writers to the starts that the new split gives
  // them: entry 0 for the head and entry 16 for the tail.
  UploadSpriteHead();
  EXPECT_EQ(kSecondSpriteWritePosition.Get(), table);
  PushSpriteListToSecondOam(10, 20, list.data(), 0);
  UploadSpriteTail();
  EXPECT_EQ(gSpriteWritePosition, table + 16);
  PushSpriteListToShadowOam(30, 40, list.data(), 0);
  // Leftover values, so that the reset of both by the uploads can be seen.
  kAnimRotationCursor.Set(table + 9);
  AnimRotationGroupCount() = 2;

  const SpriteEntry* oam = ConsoleAddress<SpriteEntry>(kOamBase);
  UploadSpriteHead();
  // Template y 2 plus the pushed y 20.
  EXPECT_EQ(oam[2].attr0, 22);
  EXPECT_EQ(oam[16].attr0, kHiddenSpriteY);  // the tail waits for a finished frame
  EXPECT_EQ(table[2].attr0, kHiddenSpriteY);
  EXPECT_EQ(table[2].attr1, 0);
  EXPECT_EQ(table[2].attr2, 0x200);  // only the first 32 bits are hidden
  UploadSpriteTail();
  EXPECT_EQ(oam[16].attr0, 40);
  EXPECT_EQ(oam[16].attr1, 0x4000 | 30);
  EXPECT_EQ(table[16].attr0, kHiddenSpriteY);
  EXPECT_EQ(kAnimRotationCursor.Get(), table);
  EXPECT_EQ(AnimRotationGroupCount(), 0);
}

TEST_F(SpritesTest, SpriteTagsFollowTheirEntriesFromTheWriterToTheUpload) {
  CommitSpriteTags(kShadowSpriteTableAddress, kSpriteTableEntries);
  CommitSpriteTags(kShadowSpriteTableAddress, kSpriteTableEntries);
  const std::vector<uint16_t> two = SpriteList(2), one = SpriteList(1);
  SplitSpriteBuffer(4);
  UploadSpriteHead();
  UploadSpriteTail();
  // An entry takes the tag that is current when it is pushed, so the tag must be set before the
  // push.
  SetCurrentSpriteTag(kSpriteTagMap);
  PushSpriteListToSecondOam(0, 0, two.data(), 0);  // head entries 0, 1
  PushSpriteListToShadowOam(0, 0, two.data(), 0);  // tail entries 4, 5
  SetCurrentSpriteTag(kSpriteTagInterface);
  PushSpriteListToShadowOam(0, 0, one.data(), 0);  // entry 6
  SetCurrentSpriteTag(kSpriteTagWrapping);
  PushSpriteListToShadowOam(0, 0, one.data(), 0);  // entry 7
  // Changing the current tag after the pushes leaves the recorded ones alone: entry 7 still comes
  // out as wrapping.
  SetCurrentSpriteTag(kSpriteTagInterface);

  UploadSpriteHead();  // the head is presented, the tail still waits
  EXPECT_EQ(PresentedSpriteTag(0), kSpriteTagMap);
  EXPECT_EQ(PresentedSpriteTag(1), kSpriteTagMap);
  // Nothing was pushed to entry 2, and such an entry reads as interface.
  EXPECT_EQ(PresentedSpriteTag(2), kSpriteTagInterface);
  EXPECT_EQ(PresentedSpriteTag(4), kSpriteTagInterface);
  UploadSpriteTail();
  EXPECT_EQ(PresentedSpriteTag(4), kSpriteTagMap);
  EXPECT_EQ(PresentedSpriteTag(5), kSpriteTagMap);
  EXPECT_EQ(PresentedSpriteTag(6), kSpriteTagInterface);
  EXPECT_EQ(PresentedSpriteTag(7), kSpriteTagWrapping);
  // The next frame's entries start untagged.
  UploadSpriteHead();
  UploadSpriteTail();
  // Entry 6 is left out because it was tagged interface before, so it could not show a change.
  for (int i : {0, 1, 4, 5, 7}) EXPECT_EQ(PresentedSpriteTag(i), kSpriteTagInterface) << i;
}

TEST_F(SpritesTest, AffineGroupsUseTheFourthHalfwords) {
  // A group spreads its four values over four entries in a row, so group 2 starts at entry 2 * 4 =
  // 8. The value -1 is stored as 0xFFFF, and attr0 keeps the entry hidden.
  SetSpriteAffine(2, 0x100, -1, 2, 0x200);
  EXPECT_EQ(table[8].affine, 0x100);
  EXPECT_EQ(table[9].affine, 0xFFFF);
  EXPECT_EQ(table[11].affine, 0x200);
  EXPECT_EQ(table[8].attr0, kHiddenSpriteY);
}

}  // namespace
