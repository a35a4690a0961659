// The preparations trade screen driven by keys: where a pick sends the
// cursor, giving a unit's only item, reordering one unit, and a trade the
// link arena's rules refuse.
#include "screens/prep_trade.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/display/palette.h"
#include "engine/display/sprite_layers.h"
#include "engine/sound/music_player.h"
#include "engine/text/font.h"
#include "engine/ui/help_box.h"
#include "link/link_arena.h"
#include "port/core/io_registers.h"
#include "rules/mapview/map_camera.h"
#include "rules/unit_states.h"
#include "tests/events/face_fixture.h"
#include "tests/harness/map_interface_rom.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/picture_text.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/screen_driver.h"
#include "tests/harness/ui/face_places.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

constexpr int kPrepTradeTonic = 21;  // not a weapon
constexpr int kPrepTradeNoticeId = 2158;
constexpr uint32_t kPrepTradeHelpColors = 0x087B1504;  // the help box's, into sprite palette 5
constexpr uint32_t kPrepTradeHelpTiles = 0x06013360;   // its first graphics block

constexpr ProcCommand kPrepTradeTestParentScript[] = {
    ProcCmdHalt(),
    ProcCmdEnd(),
};

uint16_t PrepTradeItem(int kind) { return static_cast<uint16_t>(kind | 10 << 8); }

class PrepTradeTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    rom_.PutCharacter(1, Character(1, 1));
    rom_.PutClass(1, Class(1));
    for (int kind = 1; kind <= 9; ++kind) rom_.PutItem(kind, Item(kind, kItemWeapon, 0, 40, 10));
    rom_.PutItem(kPrepTradeTonic, Item(kPrepTradeTonic, 0, 9, 3, 10));
    PutHelpBoxGraphics(rom_.Builder());
    if (readable_) {
      PutReadableFont(rom_.Builder());
    } else {
      PutTestFont(rom_.Builder());
    }
    // The text's colours and the map's interface colours, which the hand is
    // drawn in.
    for (int i = 1; i < 16; ++i)
      rom_.Builder().Put16(kFontPaletteRom + 2u * i, static_cast<uint16_t>(0x2200 + i));
    for (int i = 1; i < 32; ++i)
      rom_.Builder().Put16(kMapUiPalettesAddress + 2u * i, static_cast<uint16_t>(0x1100 + i));
    for (int i = 1; i < 16; ++i)
      rom_.Builder().Put16(kPrepTradeHelpColors + 2u * i, static_cast<uint16_t>(0x3300 + i));
    AddSilentSongs(rom_.Builder(), {102, 103, 106, 107, 108});
    rom_.Install();
    SoundInit();
    ProcSystemInit();
    ResetSpriteLists();
    InitKeyState(gKeyState);
    InitDefaultFont();
    GameOptions() = 0;
    left_ = PlainUnit(1);
    right_ = PlainUnit(2);
    driver_.WatchSounds({102, 103, 106, 107, 108});
  }

  static void Fill(MapUnit* unit, std::initializer_list<int> kinds) {
    int slot = 0;
    for (int kind : kinds) unit->items[slot++] = PrepTradeItem(kind);
  }
  static std::vector<int> Kinds(const MapUnit* unit) {
    std::vector<int> kinds;
    for (uint16_t item : unit->items) {
      if (item) kinds.push_back(item & 0xFF);
    }
    return kinds;
  }
  PrepTradeProc* State() const { return ProcUserArea<PrepTradeProc>(trade_); }

  // The screen once it reads keys.
  void Open(int slot = kPrepTradeNoStartSlot) {
    parent_ = ProcSpawn(kPrepTradeTestParentScript, 3);
    trade_ = slot == kPrepTradeNoStartSlot ? StartPrepTrade(left_, right_, parent_)
                                           : StartPrepTradeAtSlot(left_, right_, slot, parent_);
    ASSERT_NE(trade_, nullptr);
    driver_.Start();
    // The input step is the one after the fade-in's wait.
    ASSERT_GE(driver_.RunUntil([&] { return trade_->currentCommand == &kPrepTradeScript[5]; }, 100), 0);
    driver_.Clear();
  }
  void Press(uint16_t keys) {
    driver_.Frame(keys);
    driver_.Frame(0);
  }
  std::vector<int> Sounds() const { return driver_.Values(ScreenEvent::kSound); }

  MapUnit* left_ = nullptr;
  MapUnit* right_ = nullptr;
  Proc* parent_ = nullptr;
  Proc* trade_ = nullptr;
  ScreenDriver driver_;
  bool readable_ = false;  // the readable font in place of the test font
};

TEST_F(PrepTradeTest, APickJumpsToTheSameRowOfAFullSideElseItsFirstEmptySlot) {
  struct Case {
    const char* name;
    std::initializer_list<int> right;
    int cursor;  // after picking the left unit's row 1
  };
  const Case cases[] = {
      {"full: the same row", {4, 5, 6, 7, 8}, kPrepTradeRightSide | 1},
      {"room: the first empty slot", {4, 5}, kPrepTradeRightSide | 2},
      {"empty: row 0", {}, kPrepTradeRightSide | 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    left_ = PlainUnit(1);
    right_ = PlainUnit(2);
    Fill(left_, {1, 2, 3});
    Fill(right_, c.right);
    Open();
    EXPECT_EQ(State()->cursor, 0);
    Press(kKeyDown);
    Press(kKeyA);
    EXPECT_EQ(State()->picked, 1);
    EXPECT_EQ(State()->cursor, c.cursor);
    EXPECT_EQ(Sounds(), (std::vector<int>{102, 106}));
    Press(kKeyDown);
    const int full = c.cursor == (kPrepTradeRightSide | 1);
    EXPECT_EQ(State()->cursor, full ? (kPrepTradeRightSide | 2) : (kPrepTradeRightSide | 0))
        << "a full side offers no empty slot; else the empty slot is its last";
  }
}

TEST_F(PrepTradeTest, GivingTheOnlyItemSendsTheCursorToTheOtherSidesRow0) {
  Fill(left_, {1});
  Fill(right_, {4, 5});
  Open();
  Press(kKeyA);
  EXPECT_EQ(State()->cursor, kPrepTradeRightSide | 2);
  Press(kKeyA);
  EXPECT_EQ(Kinds(left_), std::vector<int>{});
  EXPECT_EQ(Kinds(right_), (std::vector<int>{4, 5, 1}));
  EXPECT_EQ(State()->cursor, kPrepTradeRightSide | 0);
  EXPECT_EQ(State()->picked, kPrepTradeNone);
  EXPECT_EQ(Sounds(), (std::vector<int>{106, 106}));
}

TEST_F(PrepTradeTest, APickDroppedOnTheSameSideReordersThatUnit) {
  Fill(left_, {1, 2, 3});
  Fill(right_, {4});
  Open();
  Press(kKeyA);
  EXPECT_EQ(State()->cursor, kPrepTradeRightSide | 1);
  Press(kKeyLeft);
  EXPECT_EQ(State()->cursor, 1);
  Press(kKeyDown);
  Press(kKeyDown);
  EXPECT_EQ(State()->cursor, 0) << "the picked side offers no empty slot: Down wraps";
  Press(kKeyUp);
  EXPECT_EQ(State()->cursor, 2);
  Press(kKeyA);
  EXPECT_EQ(Kinds(left_), (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(Kinds(right_), std::vector<int>{4});
  EXPECT_EQ(State()->cursor, 0) << "back to the picked place";
  EXPECT_EQ(Sounds(), (std::vector<int>{106, 103, 102, 102, 102, 106}));
}

TEST_F(PrepTradeTest, TheStartSlotTheEmptyLeftSideAndBOutOfAPickThenOutOfTheScreen) {
  struct Case {
    const char* name;
    std::initializer_list<int> left;
    int slot;
    int cursor;
  };
  const Case cases[] = {
      {"left first", {1}, kPrepTradeNoStartSlot, 0},
      {"nothing on the left", {}, kPrepTradeNoStartSlot, kPrepTradeRightSide | 0},
      {"the listed item's slot", {1}, 2, kPrepTradeRightSide | 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    left_ = PlainUnit(1);
    right_ = PlainUnit(2);
    Fill(left_, c.left);
    Fill(right_, {4, 5, 6});
    Open(c.slot);
    EXPECT_EQ(State()->cursor, c.cursor);
  }
  Press(kKeyA);
  EXPECT_EQ(State()->cursor, 1) << "to the left unit's first empty slot";
  Press(kKeyB);
  EXPECT_EQ(State()->picked, kPrepTradeNone);
  EXPECT_EQ(State()->cursor, kPrepTradeRightSide | 2) << "back where the pick was";
  Press(kKeyB);
  ASSERT_GE(driver_.RunUntil([&] { return !ProcIsLive(trade_); }, 100), 0);
  EXPECT_EQ(parent_->holdCount, 0);
  EXPECT_EQ(Kinds(left_), std::vector<int>{1});
  EXPECT_EQ(Kinds(right_), (std::vector<int>{4, 5, 6}));
  EXPECT_EQ(Sounds(), (std::vector<int>{106, 107, 107}));
}

// The screen before it faded the picture to black: the trade screen loads
// the colours of its text, of the hand and of the help box (with its tiles)
// again.
TEST_F(PrepTradeTest, AfterAFadeToBlackTheTextAndTheHandHaveTheirColours) {
  Fill(left_, {1});
  std::fill(std::begin(gPaletteBuffer), std::end(gPaletteBuffer), 0);
  std::fill_n(ConsoleAddress<uint8_t>(kObjVramBase), 0x8000, 0);
  Open();
  const uint16_t* font = ConsoleAddress<const uint16_t>(kFontPaletteRom);
  const uint16_t* ui = ConsoleAddress<const uint16_t>(kMapUiPalettesAddress);
  const uint16_t* help = ConsoleAddress<const uint16_t>(kPrepTradeHelpColors);
  for (int i = 1; i < kColorsPerPalette; ++i) {
    EXPECT_EQ(gPaletteBuffer[i], font[i]) << "text colour " << i;
    EXPECT_EQ(gPaletteBuffer[16 * kColorsPerPalette + i], ui[i]) << "the hand's colour " << i;
    EXPECT_EQ(gPaletteBuffer[21 * kColorsPerPalette + i], help[i]) << "the help box's colour " << i;
  }
  EXPECT_EQ(*ConsoleAddress<const uint8_t>(kPrepTradeHelpTiles), 0x77) << "the help box's tiles";
}

TEST_F(PrepTradeTest, ARefusedTradeShowsTheNoticeAndChangesNothing) {
  EnterLinkArenaMode();
  Fill(left_, {1});  // the only weapon of a unit taking part
  Fill(right_, {kPrepTradeTonic});
  Open();
  Press(kKeyA);
  Press(kKeyUp);
  ASSERT_EQ(State()->cursor, kPrepTradeRightSide | 0);
  driver_.Frame(kKeyA);
  EXPECT_EQ(Kinds(left_), std::vector<int>{1});
  EXPECT_EQ(Kinds(right_), std::vector<int>{kPrepTradeTonic});
  EXPECT_EQ(State()->picked, 0) << "the pick stays";
  ASSERT_NE(FindHelpBox(), nullptr);
  EXPECT_EQ(FindHelpBox()->textId, kPrepTradeNoticeId);
  EXPECT_EQ(trade_->holdCount, 1) << "the notice waits for a key";
}

}  // namespace

namespace {

// The hand shows whole on the picture over either window's left border: no
// pixel of it is hidden behind the frame it points into.
TEST_F(PrepTradeTest, TheHandShowsWholeOverEitherWindowsBorder) {
  map_interface_rom::PutMapInterfaceSheet(rom_.Builder());
  PutReadableWindowSkins(rom_.Builder());
  rom_.Install();
  Fill(left_, {1, 2});
  Fill(right_, {3});
  Open();
  // The hand's drawn pixels, from its tiles: a 16 x 16 sprite from tile 0.
  const uint8_t* tiles = ConsoleAddress<const uint8_t>(kObjVramBase);
  int drawn = 0;
  for (int tile : {0, 1, 32, 33})
    for (int i = 0; i < 32; ++i) {
      const uint8_t b = tiles[32 * tile + i];
      drawn += ((b & 15) == 2) + ((b >> 4) == 2);
    }
  ASSERT_GT(drawn, 0);
  for (const int side : {0, 1}) {
    SCOPED_TRACE(side ? "right window" : "left window");
    if (side) Press(kKeyRight);
    for (int frame = 0; frame < 12; ++frame) driver_.Frame(0);
    const std::vector<uint32_t> picture = RenderShownPicture();
    const uint32_t hand = BgrToAbgr(map_interface_rom::kHandColor);
    EXPECT_EQ(std::count(picture.begin(), picture.end(), hand), drawn);
  }
}

// The faces stand where the screen puts them (mirrored on the left, with
// their shoulders, priority 3) and show there; each unit's name (six glyphs
// that fill its 48 pixels), the five rows of each window, the hand and R's
// hint read as they read without the faces: no pixel of a text cell or of
// another sprite changes when the faces are shown.
TEST_F(PrepTradeTest, TheFacesShowAtTheirPlacesAndChangeNoWordOrSprite) {
  constexpr int kPortraits[2] = {1, 2};  // opaque over their whole sheet
  face_rom::PutTable(rom_.Builder());
  PutReadableWindowSkins(rom_.Builder());
  PutReadableFont(rom_.Builder());
  ItemSheet wide = Item(1, kItemWeapon, 0, 40, 10);
  wide.nameTextId = 0x702;
  rom_.PutItem(1, wide);
  rom_.SetText(0x702, "WWWWWWW");
  for (int side = 0; side < 2; ++side) {
    CharacterSheet character = Character(side + 1, 1);
    character.portraitId = static_cast<uint16_t>(kPortraits[side]);
    character.nameTextId = static_cast<uint16_t>(0x700 + side);
    rom_.PutCharacter(side + 1, character);
    rom_.SetText(0x700 + side, side ? "MMMMMM" : "WWWWWW");
  }
  rom_.Install();
  BuildFaceTable(ConsoleAddress<const uint8_t>(face_rom::kTableAddress));
  left_->character = CharacterSheetOf(1);
  right_->character = CharacterSheetOf(2);
  Fill(left_, {1, 1, 1, 1, 1});
  Fill(right_, {1, 1, 1, 1, 1});
  Open();
  for (int frame = 0; frame < 4; ++frame) driver_.Frame(0);
  struct Place {
    int x, y;
    uint32_t bits;
  };
  constexpr Place kPlaces[2] = {{64, -4, 515}, {174, -4, 514}};
  for (int side = 0; side < 2; ++side) {
    ASSERT_NE(gFaceSlots[side], nullptr);
    const FaceProc* face = FaceOf(gFaceSlots[side]);
    EXPECT_EQ(face->x, kPlaces[side].x) << "face slot " << side;
    EXPECT_EQ(face->y, kPlaces[side].y) << "face slot " << side;
    EXPECT_EQ(face->bits, kPlaces[side].bits) << "face slot " << side;
  }
  const std::vector<PictureBox> faces[2] = {FaceSlotBoxes(0), FaceSlotBoxes(1)};
  const std::vector<PictureBox> cells = InkedCells(0, 0, 19);
  const std::vector<PictureBox> sprites = SpriteBoxesBesideFaces({0, 1});
  ASSERT_GT(cells.size(), 2u * (6 + 5 * 7));
  ASSERT_FALSE(sprites.empty());
  const std::vector<uint32_t> shown = RenderShownPicture();
  for (int side = 0; side < 2; ++side) SetFaceSlotDisplayBits(side, kPlaces[side].bits | kFaceHidden);
  driver_.Frame(0);
  const std::vector<uint32_t> hidden = RenderShownPicture();
  for (int side = 0; side < 2; ++side) {
    SCOPED_TRACE(side ? "the right face" : "the left face");
    EXPECT_GT(PixelsDifferingIn(shown, hidden, faces[side]), 64 * 80 / 3) << "the face shows";
  }
  EXPECT_EQ(PixelsDifferingIn(shown, hidden, cells), 0) << "a face shows in a word's cell";
  EXPECT_EQ(PixelsDifferingIn(shown, hidden, sprites), 0) << "a face shows in another sprite's box";
}

// Each name centred in its 48 pixels: one as wide reads whole; the widest
// joiner's (56 pixels) starts at its room's start and reads its first
// letters, its last whole letter within the room.
class PrepTradeReadTest : public PrepTradeTest {
 protected:
  void SetUp() override {
    readable_ = true;
    PrepTradeTest::SetUp();
  }
};

TEST_F(PrepTradeReadTest, ANameWiderThanItsRoomReadsItsFirstLetters) {
  const std::string names[2] = {ReadableWidened("Mawbeln", 56), ReadableWidened("Brisa", 48)};
  for (int side = 0; side < 2; ++side) {
    CharacterSheet character = Character(side + 1, 1);
    character.nameTextId = static_cast<uint16_t>(0x700 + side);
    rom_.PutCharacter(side + 1, character);
    rom_.SetText(0x700 + side, names[side]);
  }
  rom_.Install();
  left_->character = CharacterSheetOf(1);
  right_->character = CharacterSheetOf(2);
  Fill(left_, {1});
  Open();
  std::string row;
  for (const ReadTextLine& line : ReadBgText(0))
    if (line.row == 6) row = line.text;
  EXPECT_EQ(row, ReadableTextWithin(names[0], 48) + "  " + names[1]);
}

// R's help hint stands whole in the picture and over none of the two
// windows' five item rows (y 72-151, the windows' insides from x 8 to 231),
// where a unit holding five items shows its fifth item's uses.
TEST_F(PrepTradeTest, TheHelpHintStandsClearOfEveryRow) {
  map_interface_rom::PutMapInterfaceSheet(rom_.Builder());
  rom_.Install();
  for (MapUnit* unit : {left_, right_}) Fill(unit, {1, 2, 3, 4, 5});
  Open();
  for (int frame = 0; frame < 4; ++frame) driver_.Frame(0);
  // The hint's pieces: tiles 11 and 15 of the hand's sheet.
  const std::vector<PictureBox> hint = ShownSpriteBoxes(11, 5);
  ASSERT_FALSE(hint.empty()) << "the hint shows";
  const PictureBox rows = {8, 72, 232, 152};
  for (const PictureBox& piece : hint) {
    SCOPED_TRACE(::testing::Message() << "the hint's piece at (" << piece.x0 << "," << piece.y0 << ")");
    EXPECT_TRUE(piece.x0 >= 0 && piece.y0 >= 0 && piece.x1 <= 240 && piece.y1 <= 160)
        << "whole in the picture";
    EXPECT_FALSE(BoxesMeet(piece, rows)) << "over the item rows";
  }
}

}  // namespace
