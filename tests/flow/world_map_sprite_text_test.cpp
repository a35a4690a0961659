// The world map's sprite text box: its start, the bottom and top places it
// is queued at, hiding, a box shown without its process, the text it opens,
// and its key arrow and choice hand held inside it.
#include "flow/world_map_sprite_text.h"

#include <gtest/gtest.h>

#include <cstring>

#include "data/world_map_text_sprites_data.h"
#include "engine/core/fast_routines.h"
#include "engine/core/key_state.h"
#include "engine/core/play_clock.h"
#include "engine/core/proc.h"
#include "engine/ui/window.h"
#include "events/text/dialogue_box.h"
#include "events/text/dialogue_text.h"
#include "port/core/memory_map.h"
#include "rules/mapview/map_cursor_shapes.h"
#include "tests/harness/message_encoder.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

constexpr uint32_t kTextBoxVram = 0x06014000;
// Texts that wait on the box's first line, on its last, and ask a choice
// on its last line.
constexpr int kFirstLineWait = 0x20;
constexpr int kLastLineWait = 0x21;
constexpr int kLastLineChoice = 0x22;

class WorldMapSpriteTextTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    InstallFastRoutines();
    PutTestFont(rom);
    PlaceMessageTable(rom, {{kFirstLineWait, "ABCDEFGHIJKLMNOPQRSTUVWXY\x03"},
                            {kLastLineWait,
                             "AB\x01"
                             "CDEFGHIJKLMNOPQRSTUVWXYZ\x03"},
                            {kLastLineChoice,
                             "AB\x01"
                             "CD\x18"},
                            {0x825, "Yes"},
                            {0x826, "No"}});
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

// The key arrow at every phase of its bob, and a choice's hand, stand
// inside the box's 32 rows wherever the box is shown: the text's place is
// given for the box at the bottom, and a last line's arrow there would bob
// below the box.
TEST_F(WorldMapSpriteTextTest, TheKeyArrowAndTheChoiceHandStayInsideTheBox) {
  struct Case {
    const char* name;
    int text;
    int position;
  };
  const Case cases[] = {
      {"first line, bottom", kFirstLineWait, kWorldMapTextBottom},
      {"last line, bottom", kLastLineWait, kWorldMapTextBottom},
      {"first line, top", kFirstLineWait, kWorldMapTextTop},
      {"last line, top", kLastLineWait, kWorldMapTextTop},
      {"choice on the last line, bottom", kLastLineChoice, kWorldMapTextBottom},
      {"choice on the last line, top", kLastLineChoice, kWorldMapTextTop},
  };
  InitKeyState(gKeyState);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    StartWorldMapTextSprites(ProcTree(3));
    RunFrame();
    OpenWorldMapSpriteText(c.text);
    ShowWorldMapTextSprites(c.position);
    const int top = (c.position == kWorldMapTextBottom ? 111 : 0) + 8;
    const int bottom = top + 32;  // just past the box's last row
    const bool choice = c.text == kLastLineChoice;
    for (int n = 0;
         n < 400 && !ProcFindByScript(kDialogueWaitKeyScript) && !ProcFindByScript(kDialogueChoiceScript);
         ++n) {
      TickPlayFrameCounter();
      RunFrame();
    }
    for (int n = 0; n < 8; ++n) {
      TickPlayFrameCounter();
      RunFrame();
    }
    int lowest = 0;
    for (int n = 0; n < 32; ++n) {
      TickPlayFrameCounter();
      RunFrame();
      std::vector<SpritePieceBox> pieces;
      for (const QueuedSprite& s : QueuedInLayer(choice ? kPointingHandLayer : 0)) {
        for (const SpritePieceBox& box : QueuedPieceBoxes(s)) pieces.push_back(box);
      }
      ASSERT_EQ(pieces.size(), 1u) << (choice ? "the hand" : "the arrow");
      EXPECT_GE(pieces[0].y0, top);
      EXPECT_LE(pieces[0].y1, bottom);
      lowest = std::max(lowest, pieces[0].y1);
    }
    // On the last line the arrow reaches the box's last row as it bobs.
    if (c.text == kLastLineWait) {
      EXPECT_EQ(lowest, bottom);
    }
    CloseDialogue();
  }
}

}  // namespace
