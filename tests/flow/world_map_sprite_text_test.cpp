// The world map's sprite text box: its start, the bottom and top places it
// is queued at, hiding, a box shown without its process, and the text it
// opens.
#include "flow/world_map_sprite_text.h"

#include <gtest/gtest.h>

#include <cstring>

#include "data/world_map_text_sprites_data.h"
#include "engine/core/proc.h"
#include "events/text/dialogue_box.h"
#include "events/text/dialogue_text.h"
#include "port/core/memory_map.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

constexpr uint32_t kTextBoxVram = 0x06014000;

class WorldMapSpriteTextTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    PutTestFont(rom);
    ExtendRomPastTables(rom);
    rom.Install();
    FillTextBoxTiles(0xAB);
  }
  static void FillTextBoxTiles(uint8_t value) {
    std::memset(ConsoleAddress<uint8_t>(kTextBoxVram), value, 4 * 0x400);
  }
  // Whether each of the four rows is cleared over its 0x380 bytes, and the
  // bytes past them untouched.
  static bool RowsCleared() {
    for (int row = 0; row < 4; ++row) {
      const uint8_t* bytes = ConsoleAddress<uint8_t>(kTextBoxVram + 0x400 * row);
      for (int i = 0; i < 0x400; ++i) {
        if (bytes[i] != (i < 0x380 ? 0 : 0xAB)) return false;
      }
    }
    return true;
  }
  static Proc* Box() { return ProcFindByScript(kWorldMapTextSpritesScript); }

  RomBuilder rom;
};

TEST_F(WorldMapSpriteTextTest, TheBoxStartsHiddenAtTheBottomWithItsTilesCleared) {
  StartWorldMapTextSprites(ProcTree(3));
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(Box()->tag, 8);
  EXPECT_TRUE(RowsCleared());
  const WorldMapTextSprites* box = ProcUserArea<WorldMapTextSprites>(Box());
  EXPECT_EQ(box->position, kWorldMapTextBottom);
  EXPECT_EQ(box->shown, 0);
  RunFrame();
  RunFrame();
  EXPECT_TRUE(QueuedInLayer(1).empty());
}

TEST_F(WorldMapSpriteTextTest, TheBoxIsQueuedAtTheBottomOrTheTopUntilHidden) {
  StartWorldMapTextSprites(ProcTree(3));
  RunFrame();
  struct Case {
    int position;
    int y;
  };
  for (const Case c : {Case{kWorldMapTextBottom, 111}, Case{kWorldMapTextTop, 0}}) {
    SCOPED_TRACE(c.position);
    FillTextBoxTiles(0xAB);
    ShowWorldMapTextSprites(c.position);
    EXPECT_TRUE(RowsCleared()) << "showing clears the tiles";
    RunFrame();
    const std::vector<QueuedSprite> queued = QueuedInLayer(1);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].x, 0);
    EXPECT_EQ(queued[0].y, c.y);
    EXPECT_EQ(queued[0].tileBase, 0x2000);
    EXPECT_EQ(queued[0].list, kWorldMapTextBoxSprites);
  }
  HideWorldMapTextSprites();
  RunFrame();
  EXPECT_TRUE(QueuedInLayer(1).empty());
}

TEST_F(WorldMapSpriteTextTest, ABoxShownWithoutItsProcessDoesNothing) {
  ShowWorldMapTextSprites(kWorldMapTextBottom);
  HideWorldMapTextSprites();
  RunFrame();
  EXPECT_TRUE(QueuedInLayer(1).empty());
  EXPECT_EQ(*ConsoleAddress<uint8_t>(kTextBoxVram), 0xAB) << "the tiles stay";
}

TEST_F(WorldMapSpriteTextTest, TheSpriteListCoversTheBoxWidth) {
  // Three 64 x 32 sprites at x 8, 72, 136 and a 32 x 32 one at x 200.
  const uint16_t* list = kWorldMapTextBoxSprites;
  ASSERT_EQ(list[0], 4);
  const int expected[4][4] = {{1, 3, 8, 0x200}, {1, 3, 72, 0x208}, {1, 3, 136, 0x210}, {0, 2, 200, 0x218}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const uint16_t* sprite = list + 1 + 3 * i;
    EXPECT_EQ(sprite[0] >> 14, expected[i][0]) << "shape";
    EXPECT_EQ(sprite[0] & 0xFF, 8) << "y";
    EXPECT_EQ(sprite[1] >> 14, expected[i][1]) << "size";
    EXPECT_EQ(sprite[1] & 0x1FF, expected[i][2]) << "x";
    EXPECT_EQ(sprite[2], expected[i][3]) << "tile";
  }
}

TEST_F(WorldMapSpriteTextTest, OpeningATextStartsTheDialogueInTheSpriteLines) {
  ClearDialogueFlags();
  OpenWorldMapSpriteText(0x13);
  EXPECT_TRUE(IsDialogueRunning());
  EXPECT_EQ(gDialogue.flags,
            kDialogueSpriteText | kDialogueTwoLineSprites | kDialogueNoSkip | kDialogueClearInPlace);
  EXPECT_EQ(gDialogue.speed, 4);
  EXPECT_EQ(gDialogue.textX, 1);
  EXPECT_EQ(gDialogue.textY, 15);
  CloseDialogue();
}

}  // namespace
