// The sell screen: sales by keys (the cursor after a sale, the last item,
// the gold cap), refusals with their dashes, and the per-line blend control.
#include "screens/sell_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/interrupts.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_clock.h"
#include "engine/core/play_state.h"
#include "engine/display/palette.h"
#include "engine/display/scanline_effects.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_buffer.h"
#include "engine/display/sprite_layers.h"
#include "engine/text/font.h"
#include "engine/text/glyph_cache.h"
#include "engine/text/messages.h"
#include "engine/ui/help_box.h"
#include "engine/ui/window.h"
#include "events/text/face_portraits.h"
#include "events/text/face_slots.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/convoy.h"
#include "screens/help_fillers.h"
#include "screens/prep_windows.h"
#include "screens/shop_helpers.h"
#include "tests/harness/encoders.h"
#include "tests/harness/map_interface_rom.h"
#include "tests/harness/map_play_keys.h"
#include "tests/harness/message_encoder.h"
#include "tests/harness/picture_text.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

constexpr int kSellSword = 1;      // offer 500 with 10 uses
constexpr int kSellLance = 2;      // offer 250 with 10 uses
constexpr int kSellAxe = 3;        // offer 100 with 10 uses
constexpr int kSellSealed = 4;     // attribute 0x10
constexpr int kSellWorthless = 5;  // offer 0
constexpr int kSellTreasure = 6;   // 255 uses of 65535: an offer of seven digits

void SellParentIdle(Proc*) {}
constexpr ProcCommand kSellParentScript[] = {ProcCmdSetRoutine(SellParentIdle), ProcCmdEnd()};

class SellScreenTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    ProcSystemInit();
    ResetSpriteLists();
    rom_.PutCharacter(1, Character(1, 1));
    rom_.PutClass(1, Class(1));
    rom_.PutItem(kSellSword, Item(kSellSword, kItemWeapon, 0, 10, 100));
    rom_.PutItem(kSellLance, Item(kSellLance, kItemWeapon, 1, 10, 50));
    rom_.PutItem(kSellAxe, Item(kSellAxe, kItemWeapon, 2, 10, 20));
    rom_.PutItem(kSellSealed, Item(kSellSealed, kItemUnsellable, 9, 10, 100));
    rom_.PutItem(kSellWorthless, Item(kSellWorthless, 0, 9, 10, 0));
    rom_.PutItem(kSellTreasure, Item(kSellTreasure, 0, 9, 255, 65535));
    PutTestFont(rom_.Builder());
    PlaceMessageTable(rom_.Builder(),
                      {{2098, "NOSALE"}, {1402, "SELL"}, {1413, "PICK"}, {1414, "SURE TO SELL"}});
    PutHelpBoxGraphics(rom_.Builder());
    // The frame sprites, every byte of them marked.
    std::vector<uint8_t> frame(16 * 32);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(0x21 + i % 7);
    rom_.PutBytes(kPrepFrameSpriteTiles, EncodeLz77(frame));
    ExtendRomPastTables(rom_.Builder());
    rom_.Install();
    InitKeyState(gKeyState);
    GameOptions() = 0;
    gPlayState.chapter = 2;
    unit_ = PlainUnit(1);
    parent_ = ProcSpawn(kSellParentScript, 3);
  }
  void TearDown() override { InstallLineHook(nullptr); }

  void Frame(uint16_t held = 0) {
    FeedKeyState(gKeyState, held);
    TickPlayFrameCounter();
    ResetSpriteLists();
    for (int tree = 0; tree < 6; ++tree) ProcRunTree(gProcTreeRoots[tree]);
  }
  void Frames(int count) {
    for (int n = 0; n < count; ++n) Frame();
  }
  void Press(uint16_t key) {
    Frame(key);
    Frames(3);
  }
  SellScreenProc* Sell() {
    Proc* proc = ProcFindByScript(kSellScreenScript);
    return proc ? ProcUserArea<SellScreenProc>(proc) : nullptr;
  }
  void Open(std::vector<uint16_t> items) {
    for (size_t i = 0; i < items.size(); ++i) unit_->items[i] = items[i];
    StartSellScreen(unit_, parent_);
    Frames(40);  // the fade in
  }
  std::vector<int> Kinds() const {
    std::vector<int> kinds;
    for (uint16_t item : unit_->items) {
      if (item) kinds.push_back(item & 0xFF);
    }
    return kinds;
  }

  MapUnit* unit_ = nullptr;
  Proc* parent_ = nullptr;
};

uint16_t SellFullItem(int kind) { return static_cast<uint16_t>(kind | 10 << 8); }

TEST_F(SellScreenTest, ASaleAddsTheOfferAndMovesTheCursorOnlyPastTheEnd) {
  struct Case {
    const char* name;
    std::vector<uint16_t> items;
    int downs;
    int gold;
    std::vector<int> kindsAfter;
    int goldAfter;
    int slotAfter;  // -1: the screen ended
  };
  const Case cases[] = {
      {"the first of three: the index stays",
       {SellFullItem(kSellSword), SellFullItem(kSellLance), SellFullItem(kSellAxe)},
       0,
       0,
       {kSellLance, kSellAxe},
       500,
       0},
      {"the last filled slot: the cursor moves up",
       {SellFullItem(kSellSword), SellFullItem(kSellLance), SellFullItem(kSellAxe)},
       2,
       0,
       {kSellSword, kSellLance},
       100,
       1},
      {"the last item: back to the Items screen", {SellFullItem(kSellLance)}, 0, 1000, {}, 1250, -1},
      {"at the cap the gold stays",
       {SellFullItem(kSellSword), SellFullItem(kSellAxe)},
       0,
       999999,
       {kSellAxe},
       999999,
       0},
      {"below the cap it stops there",
       {SellFullItem(kSellSword), SellFullItem(kSellAxe)},
       0,
       999800,
       {kSellAxe},
       999999,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    parent_ = ProcSpawn(kSellParentScript, 3);
    for (uint16_t& item : unit_->items) item = 0;
    SetPartyGold(c.gold);
    Open(c.items);
    for (int i = 0; i < c.downs; ++i) Press(kKeyDown);
    Press(kKeyA);
    ASSERT_NE(Sell(), nullptr);
    EXPECT_EQ(Sell()->choice, 1) << "the prompt starts on cancel";
    Press(kKeyLeft);
    Press(kKeyA);
    // The price line (ending at background 0 tile (27, 4), the keeper's
    // line) shows the item now under the hand: nothing once the last item is
    // gone, while the screen fades out.
    ASSERT_NE(Sell(), nullptr);
    uint16_t expected[64] = {};
    DrawSellPrice(expected + 27, unit_->items[Sell()->slot]);
    const uint16_t* shown = BgMapBuffer(0) + 4 * 32;
    EXPECT_EQ(std::vector<uint16_t>(shown + 20, shown + 30),
              std::vector<uint16_t>(expected + 20, expected + 30));
    EXPECT_EQ(std::vector<uint16_t>(shown + 52, shown + 62),
              std::vector<uint16_t>(expected + 52, expected + 62));
    Frames(40);
    EXPECT_EQ(Kinds(), c.kindsAfter);
    EXPECT_EQ(GetPartyGold(), c.goldAfter);
    if (c.slotAfter < 0) {
      EXPECT_EQ(Sell(), nullptr);
      EXPECT_EQ(parent_->holdCount, 0);
    } else {
      ASSERT_NE(Sell(), nullptr);
      EXPECT_EQ(Sell()->slot, c.slotAfter);
    }
  }
}

// The party's gold, of one to six digits, ends in the next-to-last column
// of its rows with the gold icon after it, and the gold indicator sprite
// stands left of it and above the help hint: no digit under either.
TEST_F(SellScreenTest, TheGoldStandsApartFromItsIndicator) {
  for (int gold : {9, 9999, 10000, 999999}) {
    SCOPED_TRACE(gold);
    SetPartyGold(gold);
    Open({SellFullItem(kSellSword)});
    const uint16_t* row = BgMapBuffer(0) + 16 * 32;
    const int first = 28 - static_cast<int>(std::to_string(gold).size());
    for (int column = 18; column < first; ++column) EXPECT_EQ(row[column], 0) << "column " << column;
    for (int column = first; column <= 27; ++column) EXPECT_NE(row[column], 0) << "digit, column " << column;
    EXPECT_NE(row[28], 0) << "the icon";
    EXPECT_EQ(row[29], 0) << "nothing past the icon";
    // The indicator (palette 10) and the hint (palette 8), as queued: each
    // piece's box against the digits' and the icon's cells (y 128-143).
    static constexpr int kSizes[3][4][2] = {{{8, 8}, {16, 16}, {32, 32}, {64, 64}},
                                            {{16, 8}, {32, 8}, {32, 16}, {64, 32}},
                                            {{8, 16}, {8, 32}, {16, 32}, {32, 64}}};
    int indicators = 0;
    {
      // The layers' heads are linked in one chain, from layer 0's.
      for (const SpriteLayerNode* node = gSpriteLayers.heads[0].next; node; node = node->next) {
        const int bank = node->tileBase >> 12;
        // The indicator's tiles from 0x2C0; the hint's from the hand sheet.
        if (!node->list || (bank != 8 && node->tileBase != (10 << 12 | 0x2C0))) continue;
        indicators += bank == 10;
        for (int piece = 0; piece < node->list[0]; ++piece) {
          const uint16_t* a = node->list + 1 + 3 * piece;
          const int shape = a[0] >> 14;
          const int x = node->x + static_cast<int8_t>(a[1] & 0xFF);
          const int y = node->y + static_cast<int8_t>(a[0] & 0xFF);
          const int width = kSizes[shape][a[1] >> 14][0];
          const int height = kSizes[shape][a[1] >> 14][1];
          for (int column = first; column <= 28; ++column) {
            const bool meets = 8 * column < x + width && x < 8 * column + 8 && 128 < y + height && y < 144;
            EXPECT_FALSE(meets) << "bank " << bank << " piece at (" << x << "," << y << ") over column "
                                << column;
          }
        }
      }
    }
    EXPECT_EQ(indicators, 1);
    Press(kKeyB);
    Frames(40);
  }
}

TEST_F(SellScreenTest, CancellingThePromptKeepsEverything) {
  SetPartyGold(10);
  Open({SellFullItem(kSellSword)});
  Press(kKeyA);
  Press(kKeyA);  // on cancel
  Press(kKeyA);
  Press(kKeyB);  // the prompt again, cancelled
  ASSERT_NE(Sell(), nullptr);
  Press(kKeyB);
  Frames(40);
  EXPECT_EQ(Kinds(), std::vector<int>{kSellSword});
  EXPECT_EQ(GetPartyGold(), 10);
  EXPECT_EQ(Sell(), nullptr) << "B left";
}

// The hand on the item list follows the cursor; at the prompt its box is
// drawn from the frame sprites with the two words in it, which go when the
// list takes the keys again.
TEST_F(SellScreenTest, TheHandPointsAtTheItemsAndThePromptBoxHoldsItsTwoWords) {
  const auto handAt = [](int x, int y) {
    for (const QueuedSprite& sprite : QueuedInLayer(kPointingHandLayer))
      if (std::abs(sprite.y - y) <= 1 && sprite.x >= x - 15 && sprite.x <= x - 10) return true;
    return false;
  };
  const auto wordTiles = [] {
    int tiles = 0;
    for (const int column : {21, 25})
      for (int row = 12; row < 14; ++row)
        for (int n = 0; n < 3; ++n) tiles += BgMapBuffer(0)[row * 32 + column + n] != 0;
    return tiles;
  };
  constexpr int kBoxLayer = 5;
  Open({SellFullItem(kSellSword), SellFullItem(kSellLance)});
  EXPECT_TRUE(handAt(16, 72)) << "the hand on the first item";
  Press(kKeyDown);
  Frames(6);
  EXPECT_TRUE(handAt(16, 88)) << "the hand on the second item";
  EXPECT_EQ(wordTiles(), 0);
  Press(kKeyA);
  const std::vector<QueuedSprite> box = QueuedInLayer(kBoxLayer);
  ASSERT_FALSE(box.empty());
  EXPECT_EQ(box.front().x, 136);
  EXPECT_EQ(box.front().y, 86);
  for (const QueuedSprite& sprite : box) {
    EXPECT_EQ(sprite.tileBase >> 12 & 15, 9) << "the frame sprites' palette";
    EXPECT_GE(sprite.tileBase & 0x3FF, 0x200) << "the frame sprites' tiles, not the map interface sheet";
  }
  EXPECT_GT(wordTiles(), 0) << "the two words";
  Press(kKeyB);
  EXPECT_EQ(QueuedInLayer(kBoxLayer).size(), 0u);
  EXPECT_EQ(wordTiles(), 0) << "the words go with the prompt";
  Frames(6);
  EXPECT_TRUE(handAt(16, 88)) << "the hand back on the item";
}

// The prompt's hands stand beside the words at every phase of their wobble,
// on either choice: neither hand's box lies on either word's ink, with each
// word as wide as its three-tile line, and both words show whole.
TEST_F(SellScreenTest, ThePromptsHandsStandBesideBothWordsAtEveryPhase) {
  rom_.SetText(2085, "YYY");
  rom_.SetText(2086, "NNN");
  rom_.Install();
  Open({SellFullItem(kSellSword)});
  Press(kKeyA);
  EXPECT_EQ(BgInkColumns(0, 12, 0, 240).size(), 6u) << "both words, each letter's ink";
  for (const uint16_t key : {kKeyLeft, kKeyRight}) {
    Press(key);
    Frames(8);  // the glide
    for (int phase = 0; phase < 32; ++phase) {
      Frame();
      const std::vector<QueuedSprite> hands = QueuedInLayer(kPointingHandLayer);
      ASSERT_EQ(hands.size(), 1u);
      EXPECT_EQ(BgInkColumns(0, 12, hands[0].x, hands[0].x + 16), std::vector<int>{})
          << (key == kKeyLeft ? "yes" : "no") << ", phase " << phase;
    }
  }
}

// The prompt's box ends above the gold's band (the indicator and the
// digits from y 128), and holds its two words' line and their hands inside
// its frame, clear of its top and bottom rows.
TEST_F(SellScreenTest, ThePromptBoxEndsAboveTheGoldAndHoldsItsWordsAndHands) {
  constexpr int kBoxLayer = 5;
  SetPartyGold(999999);
  Open({SellFullItem(kSellSword)});
  Press(kKeyA);
  for (const uint16_t key : {kKeyLeft, kKeyRight}) {
    Press(key);
    Frames(8);
    const std::vector<QueuedSprite> box = QueuedInLayer(kBoxLayer);
    ASSERT_FALSE(box.empty());
    int top = 160, bottom = 0;
    for (const QueuedSprite& piece : box) {
      top = std::min(top, static_cast<int>(piece.y));
      bottom = std::max(bottom, piece.y + 8);
    }
    EXPECT_LE(bottom, 128) << "the box's bottom row above the gold band";
    int wordTop = 160, wordBottom = 0;
    for (int row = 0; row < 20; ++row)
      for (int column = 17; column < 30; ++column)
        if (BgMapBuffer(0)[row * 32 + column] != 0 && row * 8 >= top && row * 8 < bottom) {
          wordTop = std::min(wordTop, 8 * row);
          wordBottom = std::max(wordBottom, 8 * row + 8);
        }
    EXPECT_GE(wordTop, top + 8) << "the words below the box's top row";
    EXPECT_LE(wordBottom, bottom - 8) << "the words above the box's bottom row";
    const std::vector<QueuedSprite> hands = QueuedInLayer(kPointingHandLayer);
    ASSERT_EQ(hands.size(), 1u);
    EXPECT_GE(hands[0].y, top + 8) << "the hand inside the box";
    EXPECT_LE(hands[0].y + 16, bottom - 8) << "the hand inside the box";
  }
}

// The help box and the refusal notice leave the prompt box's frame tiles
// as the set-up loaded them.
TEST_F(SellScreenTest, HelpAndRefusalsLeaveThePromptBoxWhole) {
  constexpr int kBoxLayer = 5;
  rom_.SetText(0x650, "Sharp");
  gHelpBoxHooks = {HelpItemFromItemValue, HelpBoxItemKind, DrawHelpBoxHeaders, DrawHelpBoxValues, nullptr};
  struct Unhook {
    ~Unhook() { gHelpBoxHooks = {}; }
  } unhook;
  ItemSheet sealed = Item(kSellSealed, kItemUnsellable, 9, 10, 100);
  sealed.descriptionTextId = 0x650;
  rom_.PutItem(kSellSealed, sealed);
  Open({SellFullItem(kSellSealed), SellFullItem(kSellSword)});
  const auto boxTiles = [&] {
    Press(kKeyDown);
    Press(kKeyA);
    std::vector<uint8_t> bytes;
    for (const QueuedSprite& sprite : QueuedInLayer(kBoxLayer)) {
      const auto* at = ConsoleAddress<const uint8_t>(kObjVramBase + 32u * (sprite.tileBase & 0x3FFu));
      bytes.insert(bytes.end(), at, at + 32);
    }
    Press(kKeyB);
    Press(kKeyUp);
    Frames(10);
    return bytes;
  };
  const std::vector<uint8_t> box = boxTiles();
  ASSERT_NE(box, std::vector<uint8_t>(box.size(), 0)) << "the frame's tiles from the ROM";
  Press(kKeyR);
  Frames(20);
  ASSERT_EQ(Sell()->help, 1);
  Press(kKeyB);
  Frames(20);
  EXPECT_EQ(boxTiles(), box) << "after the help box";
  Press(kKeyA);  // the sealed item: refused
  Frames(20);
  Press(kKeyB);
  Frames(20);
  EXPECT_EQ(boxTiles(), box) << "after a refused sale";
}

// The ticker's line shows in sprites of its palette, typing the choosing
// words while the list takes keys and the prompt's at the prompt.
TEST_F(SellScreenTest, TheTickerShowsItsWords) {
  Open({SellFullItem(kSellSword)});
  const auto shown = [] {
    std::vector<uint8_t> ink;
    for (const QueuedSprite& sprite : QueuedInLayer(4)) {
      if ((sprite.tileBase >> 12) != 13) continue;
      for (int row = 0; row < 2; ++row) {
        const auto* at = ConsoleAddress<const uint8_t>(
            kObjVramBase + 32u * ((sprite.tileBase & 0x3FFu) + 32u * static_cast<uint32_t>(row)));
        ink.insert(ink.end(), at, at + 4 * 32);
      }
    }
    return ink;
  };
  Frames(60);
  const std::vector<uint8_t> choosing = shown();
  ASSERT_FALSE(choosing.empty()) << "no sprite shows the ticker";
  EXPECT_NE(choosing, std::vector<uint8_t>(choosing.size(), 0)) << "the choosing words";
  Press(kKeyA);
  Frames(60);
  const std::vector<uint8_t> prompt = shown();
  EXPECT_NE(prompt, std::vector<uint8_t>(prompt.size(), 0)) << "the prompt's words";
  EXPECT_NE(prompt, choosing);
}

// One ticker line runs however many sales and cancelled prompts came
// before: each of its four sprites is queued once a frame, and every
// prompt and return to the list types on with the processes it had, none
// left behind (a screen that gained one for every prompt would run out of
// processes after a few dozen).
TEST_F(SellScreenTest, SalesAndPromptsKeepOneTickerLine) {
  Open(
      {SellFullItem(kSellSword), SellFullItem(kSellLance), SellFullItem(kSellAxe), SellFullItem(kSellSword)});
  const auto tickerXs = [] {
    std::vector<int> xs;
    for (const QueuedSprite& sprite : QueuedInLayer(4))
      if ((sprite.tileBase >> 12) == 13) xs.push_back(sprite.x);
    std::sort(xs.begin(), xs.end());
    return xs;
  };
  const std::vector<int> one = {16, 48, 80, 112};
  ASSERT_EQ(tickerXs(), one) << "on opening";
  const int atList = ProcFreeCount();  // the choosing words typed
  Press(kKeyA);
  Frames(40);  // the prompt's words typed
  const int atPrompt = ProcFreeCount();
  Press(kKeyB);  // the prompt cancelled
  Frames(40);
  EXPECT_EQ(ProcFreeCount(), atList) << "back at the list";
  for (int sale = 0; sale < 3; ++sale) {
    SCOPED_TRACE(testing::Message() << "sale " << sale + 1);
    Press(kKeyA);
    Press(kKeyLeft);
    Frames(40);
    EXPECT_EQ(tickerXs(), one) << "at the prompt";
    EXPECT_EQ(ProcFreeCount(), atPrompt) << "at the prompt";
    Press(kKeyA);
    Frames(40);
    ASSERT_NE(Sell(), nullptr);
    EXPECT_EQ(tickerXs(), one) << "back at the list";
    EXPECT_EQ(ProcFreeCount(), atList) << "back at the list";
  }
  EXPECT_EQ(Kinds(), std::vector<int>{kSellSword});
}

// The column labels are one sprite-text line above the list, queued every
// frame, with nothing of them on background 0.
TEST_F(SellScreenTest, TheLabelsAreASpriteTextLineAboveTheList) {
  Open({SellFullItem(kSellSword)});
  Frame();
  std::vector<int> xs;
  for (const QueuedSprite& sprite : QueuedInLayer(4))
    if (sprite.y == 56 && (sprite.tileBase >> 12) == 11) xs.push_back(sprite.x);
  EXPECT_EQ(xs, (std::vector<int>{24, 56, 88, 120, 152}));
  for (int row = 7; row < 9; ++row)
    for (int column = 0; column < 30; ++column)
      EXPECT_EQ(BgMapBuffer(0)[row * 32 + column], 0) << "row " << row << " column " << column;
}

// The backdrop on background 3, which the title band's blend darkens,
// scrolls while the screen runs and stops with it.
TEST_F(SellScreenTest, TheBackdropRunsWithTheScreenAndEndsWithIt) {
  Open({SellFullItem(kSellSword)});
  const auto scrollX = [] { return gDisplayRegisterShadow.bgOffset[3].x; };
  const uint16_t before = scrollX();
  Frames(40);
  EXPECT_NE(scrollX(), before) << "the backdrop scrolls";
  Press(kKeyB);
  Frames(40);
  ASSERT_EQ(Sell(), nullptr);
  const uint16_t after = scrollX();
  Frames(40);
  EXPECT_EQ(scrollX(), after) << "the backdrop ended with the screen";
}

// Dashes and the gold sign stand where an offer would, and A only shows
// notice 2098.
TEST_F(SellScreenTest, AnItemThatCannotBeSoldIsRefused) {
  uint16_t dash[64] = {};
  uint16_t gold[64] = {};
  for (const int kind : {kSellSealed, kSellWorthless}) {
    SCOPED_TRACE(kind);
    ProcSystemInit();
    parent_ = ProcSpawn(kSellParentScript, 3);
    SetPartyGold(10);
    Open({SellFullItem(kind), SellFullItem(kSellSword)});
    PutIcon(dash, 1, 20);
    PutIcon(gold, 3, 30);
    uint16_t map[96] = {};
    DrawSellPrice(map + 40, SellFullItem(kind));
    EXPECT_EQ(map[39], dash[0]);
    EXPECT_EQ(map[40], dash[0]);
    EXPECT_EQ(map[41], gold[0]);
    Frame(kKeyA);
    EXPECT_STREQ(gMessageTextArea.decoded, "NOSALE");
    Frames(20);
    ASSERT_NE(Sell(), nullptr);
    EXPECT_NE(ProcFindByScript(kSellScreenScript)->holdCount, 0) << "the notice holds the screen";
    Press(kKeyB);  // closes the notice
    Frames(20);
    EXPECT_EQ(Sell()->slot, 0);
    EXPECT_EQ(Kinds(), (std::vector<int>{kind, kSellSword}));
    EXPECT_EQ(GetPartyGold(), 10);
  }
}

TEST_F(SellScreenTest, ThePriceLineShowsTheOfferOrNothing) {
  InitDefaultFont();
  ClearSpecialGlyphCache();
  uint16_t expected[96] = {};
  PrintNumber(expected + 40, 2, 500);
  PutIcon(expected + 41, 3, 30);
  uint16_t map[96] = {};
  DrawSellPrice(map + 40, SellFullItem(kSellSword));
  EXPECT_EQ(std::memcmp(map, expected, sizeof map), 0);
  DrawSellPrice(map + 40, 0);
  const uint16_t empty[96] = {};
  EXPECT_EQ(std::memcmp(map, empty, sizeof map), 0);
}

// The offer is the price of the item under the hand, wherever the hand is:
// it stands apart from the item rows, at the end of the keeper's line, not
// on a row where it reads as that row's item's price. Five items, the hand
// on each in turn, at the list and at the prompt; the widest offer (seven
// digits) stands clear of the keeper's words and the portrait, and a
// narrower one after it leaves none of its digits behind.
TEST_F(SellScreenTest, TheOfferStandsApartFromTheRowsForTheItemUnderTheHand) {
  InitDefaultFont();
  const std::vector<uint16_t> items = {SellFullItem(kSellSword), SellFullItem(kSellLance),
                                       static_cast<uint16_t>(kSellTreasure | 255 << 8),
                                       SellFullItem(kSellSealed), SellFullItem(kSellAxe)};
  Open(items);
  constexpr int kOfferRow = 4;
  const auto offerCells = [] {
    return std::vector<uint16_t>(BgMapBuffer(0) + kOfferRow * 32 + 18, BgMapBuffer(0) + (kOfferRow + 2) * 32);
  };
  const auto rowsPriceColumn = [] {
    int cells = 0;
    for (int row = 9; row < 14; ++row)
      for (int column = 20; column < 30; ++column) cells += BgMapBuffer(0)[row * 32 + column] != 0;
    return cells;
  };
  for (size_t slot = 0; slot < items.size(); ++slot) {
    SCOPED_TRACE(slot);
    if (slot > 0) Press(kKeyDown);
    ASSERT_EQ(Sell()->slot, slot);
    uint16_t expected[32 * kOfferRow + 64] = {};
    DrawSellPrice(expected + kOfferRow * 32 + 27, items[slot]);
    const std::vector<uint16_t> want(expected + kOfferRow * 32 + 18, expected + (kOfferRow + 2) * 32);
    EXPECT_EQ(offerCells(), want) << "the offer of the item under the hand";
    EXPECT_EQ(rowsPriceColumn(), 0) << "no figure right of the rows' uses";
    if (items[slot] == SellFullItem(kSellSealed)) continue;
    Press(kKeyA);
    EXPECT_EQ(offerCells(), want) << "at the prompt";
    // No sprite (the keeper's words, the prompt's box) over the offer.
    for (int layer = 0; layer < 8; ++layer) {
      for (const QueuedSprite& sprite : QueuedInLayer(layer)) {
        const int first = 27 - static_cast<int>(std::to_string(ShopSellOffer(items[slot])).size()) + 1;
        const bool meets = sprite.x < 8 * 29 && sprite.x + 32 > 8 * first && sprite.y < 8 * kOfferRow + 16 &&
                           sprite.y + 16 > 8 * kOfferRow;
        EXPECT_FALSE(meets) << "layer " << layer << " sprite at (" << sprite.x << "," << sprite.y << ")";
      }
    }
    Press(kKeyB);
  }
}

// The title band from line 11 to 50 has its own blend; from line 51 and
// through the blanking lines the other.
TEST_F(SellScreenTest, TheLineHookSetsTheBlendControlByLine) {
  ResetInterruptHandlers();
  InstallLineHook(&kSellScreenLineHook);
  std::vector<uint16_t> after(kLineHookLines);
  for (int pass = 0; pass < 2; ++pass) {
    for (int line = 0; line < kLineHookLines; ++line) {
      Reg16(kRegLineCounter) = static_cast<uint16_t>(line);
      RunHBlankHooks();
      after[static_cast<size_t>(line)] = Reg16(kRegBlendControl);
    }
  }
  struct Case {
    int line;
    uint16_t value;
  };
  const Case cases[] = {{10, 0x3E42},  {11, 0x00C8},  {50, 0x00C8}, {51, 0x3E42},
                        {159, 0x3E42}, {160, 0x3E42}, {227, 0x3E42}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(after[static_cast<size_t>(c.line)], c.value);
  }
}

}  // namespace

namespace {

// Image 171 beside the title takes a bank of its own: the item icons keep
// their colours in banks 4 and 5 while the screen shows.
TEST_F(SellScreenTest, TheTitleImageLeavesTheIconColours) {
  constexpr uint32_t kIconColours = 0x087AA9C0;  // both icon palettes
  const uint32_t faceColours = rom_.Builder().Allocate(32);
  for (uint32_t i = 1; i < 32; ++i)
    rom_.Builder().Put16(kIconColours + 2 * i, static_cast<uint16_t>(0x100 + i));
  for (uint32_t i = 1; i < 16; ++i)
    rom_.Builder().Put16(faceColours + 2 * i, static_cast<uint16_t>(0x7C00 + i));
  const uint32_t faceTiles = rom_.Builder().Add(EncodeLz77(std::vector<uint8_t>(512, 0x11)));
  rom_.Install();
  const int tableFound = gFaceTableFound;
  gFaceTableFound = 1;
  gFaceTable[171] = {};
  gFaceTable[171].smallPortrait = RomData<uint8_t>(faceTiles);
  gFaceTable[171].palette = RomData<uint8_t>(faceColours);
  Open({SellFullItem(kSellSword)});
  for (int i = 1; i < 32; ++i) EXPECT_EQ(gPaletteBuffer[4 * 16 + i], 0x100 + i) << "icon colour " << i;
  // The image shows in its own colours.
  const uint16_t* map = BgMapBuffer(0);
  const int bank = map[22] >> 12;
  EXPECT_NE(bank, 4);
  EXPECT_NE(bank, 5);
  for (int i = 1; i < 16; ++i) EXPECT_EQ(gPaletteBuffer[bank * 16 + i], 0x7C00 + i) << "image colour " << i;
  // Nothing else on the backgrounds is drawn in the image's bank.
  for (int bg = 0; bg < 4; ++bg) {
    for (int at = 0; at < kBgMapEntries; ++at) {
      const bool image = bg == 0 && at / 32 < 4 && at % 32 >= 22 && at % 32 < 26;
      if (!image && BgMapBuffer(bg)[at] != 0) {
        EXPECT_NE(BgMapBuffer(bg)[at] >> 12, bank) << "background " << bg << " entry " << at;
      }
    }
  }
  gFaceTable[171] = {};
  gFaceTableFound = tableFound;
}

// The Items screen's fade to black leaves the hand's sprite colours (bank
// 0, with the hand's sheet) black: the screen's set-up loads both again.
TEST_F(SellScreenTest, TheHandHasItsColoursAfterTheCallersFade) {
  map_interface_rom::PutMapInterfaceSheet(rom_.Builder());
  rom_.Install();
  std::fill_n(gPaletteBuffer + 16 * 16, 32, uint16_t{0});
  Open({SellFullItem(kSellSword)});
  ASSERT_NE(Sell(), nullptr);
  EXPECT_EQ(gPaletteBuffer[16 * 16 + 2], map_interface_rom::kHandColor) << "the hand's colour";
}

// The ticker's colours are in place on the first frame its sprites show
// after the fade-in, not loaded a frame later.
TEST_F(SellScreenTest, TheTickerHasItsColoursThroughTheFadeIn) {
  PutTestFontColours(rom_.Builder());
  rom_.Install();
  unit_->items[0] = SellFullItem(kSellSword);
  StartSellScreen(unit_, parent_);
  const auto tickerColours = [] {
    for (int c = 1; c < 16; ++c)
      if (gPaletteBuffer[(16 + 13) * 16 + c] != 0) return true;
    return false;
  };
  for (int frame = 0; frame < 40; ++frame) {
    Frame();
    bool tickerQueued = false;
    for (const QueuedSprite& sprite : QueuedInLayer(4)) tickerQueued |= (sprite.tileBase >> 12) == 13;
    if (tickerQueued && !IsBrightnessFadeInRunning()) {
      EXPECT_TRUE(tickerColours()) << "frame " << frame;
      return;
    }
  }
  ADD_FAILURE() << "the fade-in never ended";
}

// The ticker's sprites show only what the ticker wrote: what the screen
// before left in the ticker's tiles (here a full row of colour 14 in every
// tile) never shows, during the fade-in, at the list or at the prompt.
TEST_F(SellScreenTest, TheTickerShowsNothingThePreviousScreenLeft) {
  auto* tiles = ConsoleAddress<uint8_t>(kObjVramBase + 0x5000);
  std::memset(tiles, 0xEE, 0x1000);
  unit_->items[0] = SellFullItem(kSellSword);
  StartSellScreen(unit_, parent_);
  const auto staleShown = [] {
    for (const QueuedSprite& sprite : QueuedInLayer(4)) {
      if ((sprite.tileBase >> 12) != 13) continue;
      for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 4; ++column) {
          const auto* tile = ConsoleAddress<const uint8_t>(
              kObjVramBase + 32u * ((sprite.tileBase & 0x3FFu) + 32u * static_cast<uint32_t>(row) +
                                    static_cast<uint32_t>(column)));
          for (int line = 0; line < 8; ++line)
            if (std::all_of(tile + 4 * line, tile + 4 * line + 4, [](uint8_t b) { return b == 0xEE; }))
              return true;
        }
      }
    }
    return false;
  };
  const auto watch = [&](const char* what, int frames) {
    int first = -1;
    for (int frame = 0; frame < frames; ++frame) {
      Frame();
      if (first < 0 && staleShown()) first = frame;
    }
    EXPECT_EQ(first, -1) << what << ": the first frame it shows";
  };
  watch("the fade-in and the list", 60);
  Press(kKeyA);
  watch("the prompt", 30);
  Press(kKeyB);
  watch("the list again", 30);
}

}  // namespace

namespace {

// The unit's face stands faded behind its item rows (the lower left), the
// rows' words in front of it. Sold down to one item and holding the widest
// list, the face is drawn translucent, behind the text layer (whatever
// priority the screen before left that layer), with the rows' inked cells
// over it.
TEST_F(SellScreenTest, TheUnitsFaceShowsFadedBehindItsItemRows) {
  const std::vector<std::vector<uint16_t>> lists = {
      {SellFullItem(kSellSword)},
      {SellFullItem(kSellSword), SellFullItem(kSellLance), SellFullItem(kSellAxe), SellFullItem(kSellSword),
       SellFullItem(kSellLance)},
  };
  // The unit's character with a face of its own.
  constexpr int kFace = 20;
  CharacterSheet sheet = Character(1, 1);
  sheet.portraitId = kFace;
  rom_.PutCharacter(1, sheet);
  const uint32_t faceTiles = rom_.Builder().Add(EncodeLz77(std::vector<uint8_t>(32 * 128, 0x11)));
  const uint32_t faceColours = rom_.Builder().Allocate(32);
  rom_.Install();
  const int tableFound = gFaceTableFound;
  gFaceTableFound = 1;
  gFaceTable[kFace] = {};
  gFaceTable[kFace].portrait = RomData<uint8_t>(faceTiles);
  gFaceTable[kFace].palette = RomData<uint8_t>(faceColours);
  for (const std::vector<uint16_t>& items : lists) {
    SCOPED_TRACE(std::to_string(items.size()) + " items");
    for (int bg = 0; bg < 4; ++bg) SetBgPriority(bg, 3 - bg);
    Open(items);
    ASSERT_NE(Sell(), nullptr);
    ASSERT_NE(gFaceSlots[0], nullptr) << "the face slot is in use";
    const FaceProc* face = FaceOf(gFaceSlots[0]);
    EXPECT_NE(face->bits & kFaceTranslucent, 0u);
    EXPECT_GT(FacePriority(face->bits), GetBgPriority(0)) << "the face behind the text layer";
    const int scrollY = gDisplayRegisterShadow.bgOffset[0].y;
    static constexpr int kSizes[3][4][2] = {{{8, 8}, {16, 16}, {32, 32}, {64, 64}},
                                            {{16, 8}, {32, 8}, {32, 16}, {64, 32}},
                                            {{8, 16}, {8, 32}, {16, 32}, {32, 64}}};
    int pieces = 0, across = 0;
    for (const QueuedSprite& queued : QueuedInLayer(face->layer)) {
      if ((queued.tileBase & 0x3FF) != (face->attributeBase & 0x3FF)) continue;
      EXPECT_NE(queued.y & 0x400, 0) << "drawn translucent";
      for (int n = 0; n < queued.list[0]; ++n) {
        const uint16_t* a = queued.list + 1 + 3 * n;
        const int* size = kSizes[a[0] >> 14][a[1] >> 14];
        const int x0 = queued.x + static_cast<int16_t>(static_cast<uint16_t>(a[1] << 7)) / 128;
        const int y0 = (queued.y & 0xFF) + static_cast<int8_t>(a[0] & 0xFF);
        ++pieces;
        // The inked cells of the item rows (map rows 9 to 18) in the piece.
        for (int row = 9; row < 19; ++row)
          for (int column = 0; column < 30; ++column) {
            if ((BgMapBuffer(0)[row * 32 + column] & 0x3FF) == 0) continue;
            const int x = 8 * column, y = 8 * row - scrollY;
            across += x + 8 > x0 && x < x0 + size[0] && y + 8 > y0 && y < y0 + size[1];
          }
      }
    }
    EXPECT_GT(pieces, 0) << "the face is drawn";
    EXPECT_GT(across, 0) << "the item rows' cells over the face";
    Press(kKeyB);
    Frames(40);
    ASSERT_EQ(Sell(), nullptr);
  }
  gFaceTable[kFace] = {};
  gFaceTableFound = tableFound;
}

}  // namespace

namespace {

// The unit's face shows faded: in the picture, where it lies over the rows'
// ground (the backdrop) and no word stands in front of it, its pixels are
// neither the face's own colour nor the ground's but a mix of the two.
TEST_F(SellScreenTest, TheFadedFaceShowsMixedWithTheRowsGround) {
  constexpr uint16_t kFaceRed = Rgb(31, 0, 0), kGroundBlue = Rgb(0, 0, 31);
  constexpr int kFace = 20;
  CharacterSheet sheet = Character(1, 1);
  sheet.portraitId = kFace;
  rom_.PutCharacter(1, sheet);
  const uint32_t faceTiles = rom_.Builder().Add(EncodeLz77(std::vector<uint8_t>(32 * 128, 0x11)));
  const uint32_t faceColours = rom_.Builder().Allocate(32);
  rom_.Builder().Put16(faceColours + 2, kFaceRed);
  // The backdrop's tiles all colour 1, blue in both its palettes.
  PutCompressed(rom_.Builder(), kBackdropTilesRom, std::vector<uint8_t>(640 * 32, 0x11));
  for (uint32_t bank = 0; bank < 2; ++bank)
    for (uint32_t i = 1; i < 16; ++i)
      rom_.Builder().Put16(kBackdropPalettesRom + 32 * bank + 2 * i, kGroundBlue);
  rom_.Install();
  const int tableFound = gFaceTableFound;
  gFaceTableFound = 1;
  gFaceTable[kFace] = {};
  gFaceTable[kFace].portrait = RomData<uint8_t>(faceTiles);
  gFaceTable[kFace].palette = RomData<uint8_t>(faceColours);
  ResetInterruptHandlers();
  Reg16(kRegInterruptMasterEnable) = 1;
  // The backgrounds as the Items screen, which starts this one, lays them out.
  ConfigureBackgrounds(nullptr);
  gDisplayRegisterShadow.displayControl |= kDisplayOneDimensionalSprites;
  SplitSpriteBuffer(0);
  Open({SellFullItem(kSellSword)});
  // Two whole frames, their sprites and registers uploaded as the vertical
  // blank uploads them (the first frame's sprites go nowhere: the table's
  // write place is set by the first upload).
  RunMapPlayFrame(0);
  RunMapPlayFrame(0);
  const std::vector<uint32_t> picture = RenderShownPicture();
  const auto channels = [](uint32_t pixel) {
    return std::vector<int>{static_cast<int>(pixel & 0xFF), static_cast<int>(pixel >> 8 & 0xFF),
                            static_cast<int>(pixel >> 16 & 0xFF)};
  };
  // The face's lower part, left of the rows' words and below the first row:
  // x 40-50, y 110-140.
  int mixed = 0, face = 0, ground = 0;
  for (int y = 110; y < 140; ++y)
    for (int x = 40; x < 50; ++x) {
      const std::vector<int> c = channels(picture[static_cast<size_t>(240 * y + x)]);
      face += c[0] > 200 && c[2] < 40;
      ground += c[2] > 200 && c[0] < 40;
      mixed += c[0] >= 40 && c[2] >= 40;
    }
  EXPECT_EQ(face, 0) << "pixels of the face's own colour";
  EXPECT_EQ(ground, 0) << "pixels of the ground's own colour";
  EXPECT_EQ(mixed, 300) << "pixels of the two mixed";
  Press(kKeyB);
  Frames(40);
  gFaceTable[kFace] = {};
  gFaceTableFound = tableFound;
}

}  // namespace
