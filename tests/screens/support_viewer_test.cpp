// The support viewer: who is listed in each mode, the buffer cleared whole,
// the row colours, the completion percentage, the list grid's moves, the
// pair view's cursor and its searches, the page turns' wrap, and replaying
// a viewed conversation in save mode (game mode has none).
#include "screens/support_viewer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/graphics/copy.h"
#include "engine/sound/music_control.h"
#include "engine/ui/common.h"
#include "engine/ui/help_box.h"
#include "engine/ui/window.h"
#include "events/event_interpreter.h"
#include "events/event_quotes.h"
#include "link/arena_frame.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "port/video/ppu.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_sprites.h"
#include "rules/save/save_memory.h"
#include "rules/unit_table.h"
#include "screens/menu_scroll_bar.h"
#include "tests/harness/choice_screens_rom.h"
#include "tests/harness/encoders.h"
#include "tests/harness/event_script.h"
#include "tests/harness/link_arena_texts.h"
#include "tests/harness/map_interface_rom.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/map_sprite_rom.h"
#include "tests/harness/picture_sources.h"
#include "tests/harness/picture_text.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/road_extras_rom.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/save_image_builder.h"
#include "tests/harness/screen_driver.h"
#include "tests/harness/ui/interface_test_support.h"
#include "tests/harness/ui/list_figures.h"

namespace {

constexpr int kSupportViewerTestClass = 1;
constexpr uint32_t kSupportViewerTestMapSprites = 0x08300000;
constexpr int kSupportViewerTestOtherClass = 2;
constexpr int kSupportViewerTestWideClass = 3;     // drawn by a 32 x 32 figure
constexpr int kSupportViewerTestFillerPairs = 40;  // pairs 100+i / 150+i: 120 more levels
constexpr int kSupportViewerTestSong = 0x27;       // song code 1
constexpr int kSupportViewerTestText = 0x300;
constexpr uint32_t kSupportViewerPairMap = 0x08AE953C;  // the pair view's background map in the ROM
constexpr int kSupportViewerTestNames = 0xB00;          // character c's name is this text plus c
constexpr int kSupportViewerTestLongListFirst = 20;     // the long lists' characters
constexpr int kSupportViewerTestPageTurnFrames = 24;    // ten out, ten in, and the steps between
constexpr ProcCommand kSupportViewerTestParent[] = {ProcCmdName("VIEWERPARENT"), ProcCmdHalt(), ProcCmdEnd()};

struct SupportViewerTestPair {
  uint16_t a, b;
  uint16_t texts[3];
  uint16_t songs;  // 5 bits per level
};

class SupportViewerTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    for (int c = 1; c <= 255; ++c) rom_.PutCharacter(c, Character(c, kSupportViewerTestClass));
    Supports(1, firstPartners_);
    Supports(2, {1});
    Supports(3, {1});
    Supports(4, {1});
    CharacterSheet none = Character(6, kSupportViewerTestClass);
    none.supportList = rom_.AddSupportList(CharacterSupports{});  // a record with no partners
    rom_.PutCharacter(6, none);
    Supports(7, {1, 2, 3, 4, 5, 6, 8}, 9);  // a count past the seven slots
    for (int c = 0; c < longList_; ++c) Supports(kSupportViewerTestLongListFirst + c, {1});
    ClassSheet klass = Class(kSupportViewerTestClass);
    if (mapSprites_) {
      klass.mapSprite = 1;  // a 16 x 16 standing sprite
      map_sprite_rom::PutFullTable(rom_.Builder(), kSupportViewerTestMapSprites);
      map_interface_rom::PutArmyColors(rom_.Builder());
    }
    rom_.PutClass(kSupportViewerTestClass, klass);
    rom_.PutClass(kSupportViewerTestOtherClass, Class(kSupportViewerTestOtherClass));
    ClassSheet wide = Class(kSupportViewerTestWideClass);
    wide.mapSprite = list_figures::kWideSprite;
    rom_.PutClass(kSupportViewerTestWideClass, wide);
    rom_.PutItem(0, ItemSheet{});
    std::vector<SupportViewerTestPair> pairs = {
        {1, 2, {kSupportViewerTestText, 0x301, 0x302}, 1},
        {1, 3, {0x310, 0x311, 0x312}, 0},
        {1, 4, {0x320, 0x321, 0x322}, 0},
    };
    if (firstPartners_.size() > 3) pairs.push_back({1, 5, {0x330, 0x331, 0x332}, 0});
    for (int i = 0; i < kSupportViewerTestFillerPairs; ++i) {
      pairs.push_back({static_cast<uint16_t>(100 + i), static_cast<uint16_t>(150 + i), {1, 2, 3}, 0});
    }
    std::vector<uint8_t> table;
    for (const SupportViewerTestPair& p : pairs) {
      const uint16_t halves[8] = {p.a, p.b, p.texts[0], p.texts[1], p.texts[2], 0, p.songs, 0};
      table.insert(table.end(), reinterpret_cast<const uint8_t*>(halves),
                   reinterpret_cast<const uint8_t*>(halves) + sizeof halves);
    }
    table.insert(table.end(), {0xFF, 0xFF});
    rom_.PutBytes(kSupportConversationTable, table);
    EventScript().Yield().End().PlaceAt(rom_.Builder(), kFixedEventSupportViewerScript);
    // The skin's tiles in every case: the pair view's frame is drawn with
    // them, in the secondary skin's colours (bank 1).
    PutReadableWindowSkins(rom_.Builder());
    if (readable_) {
      PutReadableFont(rom_.Builder());
    } else {
      PutTestFont(rom_.Builder());
      PutTestFontColours(rom_.Builder());
    }
    PutPairViewMap();
    // The title sprite's colours, each a value of its own.
    for (int i = 0; i < 16; ++i)
      rom_.Builder().Put16(kArenaWindowPalette + 2u * i, static_cast<uint16_t>(0x100 + i));
    AddSilentSongs(rom_.Builder(), {9, 52, 67, kSupportViewerTestSong, 101, 106, 107, 108});
    map_interface_rom::PutMapInterfaceSheet(rom_.Builder());
    if (scrollBarInked_) {
      const std::vector<uint8_t> inked(16 * 32, 0x11);
      rom_.PutBytes(kMenuScrollBarTiles, EncodeLz77(inked));
      rom_.Builder().Put16(kMenuScrollBarPalette + 2, Rgb(16, 20, 24));
    }
    ExtendRomPastTables(rom_.Builder());
    rom_.Install();
    if (mapSprites_) BuildMapSpriteTable(ConsoleAddress<const uint8_t>(kSupportViewerTestMapSprites));
    SoundInit();
    ProcSystemInit();
    InitKeyState(gKeyState);
    gPlayState = {};
  }

  // The pair view's background: a window frame over the whole picture, in
  // the skin's tiles, without their bank: the program adds bank 1.
  void PutPairViewMap() {
    constexpr int kColumns = 30;
    constexpr int kRows = 20;
    std::vector<uint16_t> map(32 * 32, 0);
    PaintMenuFrame(map.data(), 0, 0, kColumns, kRows, 0, 0);
    std::vector<uint16_t> entries;
    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < kColumns; ++column)
        entries.push_back(static_cast<uint16_t>(map[32 * row + column] & 0x0FFF));
    }
    rom_.PutBytes(kSupportViewerPairMap, choice_screens_rom::CompressedTileBlock(kColumns, kRows, entries));
  }

  void Supports(int character, const std::vector<uint8_t>& partners, int count = -1) {
    CharacterSupports supports{};
    int j = 0;
    for (uint8_t partner : partners) supports.partners[j++] = partner;
    supports.partnerCount = static_cast<uint8_t>(count < 0 ? j : count);
    const bool wide = std::find(wide_.begin(), wide_.end(), character) != wide_.end();
    CharacterSheet sheet = Character(character, wide ? kSupportViewerTestWideClass : kSupportViewerTestClass);
    sheet.supportList = rom_.AddSupportList(supports);
    if (readable_ && (character <= 4 || character >= kSupportViewerTestLongListFirst)) {
      sheet.nameTextId = static_cast<uint16_t>(kSupportViewerTestNames + character);
      rom_.SetText(sheet.nameTextId, character <= 4 ? names_[static_cast<size_t>(character - 1)]
                                                    : "Kin" + std::to_string(character) + kinSuffix_);
    }
    rom_.PutCharacter(character, sheet);
  }

  static MapUnit* Put(int id, int character, uint32_t state = 0, int klass = kSupportViewerTestClass) {
    MapUnit* unit = UnitBySlot(id);
    WipeUnitRecord(unit);
    unit->character = CharacterSheetOf(character);
    unit->unitClass = ClassSheetOf(klass);
    unit->state = state;
    return unit;
  }

  static std::vector<int> ListedCharacters() {
    std::vector<int> out;
    for (int i = 0; i < gSupportListCount; ++i) out.push_back(gSupportList[i].character);
    return out;
  }

  static Proc* List() { return ProcFindByScript(kSupportListScript); }
  static Proc* Pair() { return ProcFindByScript(kSupportPairScript); }
  static SupportListState* ListOf() { return ProcUserArea<SupportListState>(List()); }
  static SupportPairState* PairState() { return ProcUserArea<SupportPairState>(Pair()); }
  // The process waits in its input routine: the script stands on the jump
  // back to its input label.
  static bool Waiting(Proc* proc) {
    return proc != nullptr && proc->holdCount == 0 && proc->routine != nullptr &&
           proc->currentCommand->opcode == PROC_GOTO &&
           proc->currentCommand->argument == kSupportListInputLabel &&
           kSupportListInputLabel == kSupportPairInputLabel;
  }

  void Open(int mode) {
    Proc* parent = ProcSpawn(kSupportViewerTestParent, ProcTree(3));
    if (mode == kSupportViewerSaveMode) {
      StartSupportViewerFromSave(parent);
    } else {
      StartSupportViewerFromPrep(parent);
    }
    driver.WatchSounds({9, kSupportViewerTestSong, 101, 106, 107, 108});
    driver.Start();
    ASSERT_GE(driver.RunUntil([] { return Waiting(List()); }, 300), 0);
  }

  // A from the list: the pair view waits for input.
  void OpenPair() {
    driver.Frame(kKeyA);
    ASSERT_GE(driver.RunUntil([] { return Waiting(Pair()); }, 300), 0);
  }

  void TearDown() override {
    BuildMapSpriteTable(nullptr);
    RulesTest::TearDown();
  }

  ScreenDriver driver;
  bool readable_ = false;                           // the readable font in place of the test font
  std::vector<uint8_t> firstPartners_ = {2, 3, 4};  // character 1's; a fourth pairs with 5
  bool mapSprites_ = false;                         // the class's map sprite drawn in the list
  std::vector<std::string> names_ = {"Ash", "Bram", "Cole", "Dara"};  // characters 1 to 4
  int longList_ = 0;             // characters from kSupportViewerTestLongListFirst given a partner
  std::vector<int> wide_;        // characters whose class has the 32 x 32 figure
  std::string kinSuffix_;        // after the long lists' names
  bool scrollBarInked_ = false;  // the scroll bar's pieces inked whole
};

TEST_F(SupportViewerTest, GameModeListsLivingUnitsWithPartnersInSlotOrder) {
  MapUnit* first = Put(1, 7);
  Put(2, 2, kUnitDead);
  Put(3, 3, kUnitGone);
  Put(4, 1, 0, kSupportViewerTestOtherClass);
  Put(5, 5);  // no support record
  Put(6, 6);  // a record with no partners
  Put(8, 4);
  MapUnit* lead = UnitBySlot(4);
  lead->supports[0] = 81;   // level 1 with character 2
  lead->supports[2] = 241;  // level 3 with character 4
  first->supports[6] = 200;
  BuildSupportListOfMode(kSupportViewerGameMode);
  EXPECT_EQ(ListedCharacters(), (std::vector<int>{7, 1, 4}));
  const SupportListEntry& entry = gSupportList[1];
  EXPECT_EQ(entry.klass, kSupportViewerTestOtherClass);
  EXPECT_EQ(std::vector<int>(entry.levels, entry.levels + 3), (std::vector<int>{1, 0, 3}));
  // Partner 2 is dead and 3 gone: their default classes; partner 4 lives.
  EXPECT_EQ(std::vector<int>(entry.partnerClasses, entry.partnerClasses + 4), (std::vector<int>{1, 1, 1, 0}));
  // A count above seven is taken as seven.
  EXPECT_EQ(gSupportList[0].levels[6], 2);
  EXPECT_EQ(gSupportList[0].partnerClasses[6], kSupportViewerTestClass);
  EXPECT_EQ(gSupportList[1].partnerClasses[0], kSupportViewerTestClass);
  EXPECT_EQ(gSupportList[0].partnerClasses[0], kSupportViewerTestOtherClass);  // character 1's unit
}

TEST_F(SupportViewerTest, EachBuildClearsTheWholeBuffer) {
  std::memset(gSupportList, 0xAB, sizeof gSupportList);
  gSupportListCount = 200;
  Put(1, 2);
  BuildSupportListOfMode(kSupportViewerGameMode);
  ASSERT_EQ(gSupportListCount, 1);
  // Past the partner count and past the last entry nothing is left over.
  EXPECT_EQ(std::vector<int>(gSupportList[0].levels + 1, gSupportList[0].levels + 7), std::vector<int>(6, 0));
  const uint8_t* rest = reinterpret_cast<const uint8_t*>(&gSupportList[1]);
  const size_t bytes = sizeof gSupportList - sizeof gSupportList[0];
  EXPECT_EQ(std::vector<uint8_t>(rest, rest + bytes), std::vector<uint8_t>(bytes, 0));
}

TEST_F(SupportViewerTest, SaveModeListsSeenCharactersWithTheirViewedLevelsWhateverTheChecksum) {
  SaveImageBuilder image;
  for (int c : {4, 1, 5, 6, 7}) SetCharacterSeenBit(c, nullptr);
  RecordSupportViewed(1, 2, 2);
  RecordSupportViewed(4, 1, 1);
  SaveHeader header{};
  ReadSaveHeader(&header);
  header.checksum ^= 0x5A5A;  // no longer valid
  WriteSaveHeaderPlain(&header);
  BuildSupportListOfMode(kSupportViewerSaveMode);
  EXPECT_EQ(ListedCharacters(), (std::vector<int>{1, 4, 7}));
  const SupportListEntry& one = gSupportList[0];
  EXPECT_EQ(std::vector<int>(one.levels, one.levels + 3), (std::vector<int>{2, 0, 1}));
  EXPECT_EQ(std::vector<int>(one.partnerSeen, one.partnerSeen + 3), (std::vector<int>{0, 0, 1}));
}

TEST_F(SupportViewerTest, RowColoursFollowTheLevelSums) {
  struct Case {
    int mode;
    std::vector<int> levels;  // of character 1's three partners
    int state;
    int color;
  };
  const Case cases[] = {
      {kSupportViewerGameMode, {0, 0, 0}, 0, 1}, {kSupportViewerGameMode, {1, 0, 2}, 1, 0},
      {kSupportViewerGameMode, {3, 2, 0}, 2, 4}, {kSupportViewerSaveMode, {0, 0, 0}, 0, 1},
      {kSupportViewerSaveMode, {3, 3, 2}, 1, 0}, {kSupportViewerSaveMode, {3, 3, 3}, 2, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.levels[0] << c.levels[1] << c.levels[2]);
    gSupportListCount = 1;
    gSupportList[0] = {};
    gSupportList[0].character = 1;
    for (int j = 0; j < 3; ++j) gSupportList[0].levels[j] = static_cast<uint8_t>(c.levels[j]);
    EXPECT_EQ(SupportRowState(0, c.mode), c.state);
    EXPECT_EQ(SupportRowColor(0, c.mode), c.color);
  }
}

TEST_F(SupportViewerTest, CompletionHasAOnePercentFloorAndIsFullOnlyWhenComplete) {
  SaveImageBuilder image;
  EXPECT_EQ(CountSupportViewedLevels(), 0);
  RecordSupportViewed(1, 2, 1);  // 1 of 129 levels
  EXPECT_EQ(CountSupportViewedLevels(), 1);
  for (int i = 0; i < kSupportViewerTestFillerPairs; ++i) RecordSupportViewed(100 + i, 150 + i, 3);
  RecordSupportViewed(1, 3, 3);
  RecordSupportViewed(1, 4, 3);
  RecordSupportViewed(1, 2, 2);  // 128 of 129
  EXPECT_EQ(CountSupportViewedLevels(), 99);
  RecordSupportViewed(1, 2, 3);
  EXPECT_EQ(CountSupportViewedLevels(), 100);

  SaveImageBuilder fresh;
  MarkAllSupportsViewed();
  EXPECT_EQ(CountSupportViewedLevels(), 100);
  for (int c : {1, 2, 3, 4, 100, 150 + kSupportViewerTestFillerPairs - 1})
    EXPECT_TRUE(IsCharacterSeen(c, nullptr)) << c;
  EXPECT_FALSE(IsCharacterSeen(5, nullptr));
}

TEST_F(SupportViewerTest, FourEntryGridMoves) {
  struct Case {
    int from;
    uint16_t keys;
    int to;
  };
  const Case cases[] = {
      {2, kKeyDown, 2},
      {0, kKeyDown, 3},
      {1, kKeyDown, 1},
      {3, kKeyRight, 3},
      {3, kKeyUp, 0},
      {0, kKeyLeft, 0},
      {2, kKeyRight, 2},
      {1, kKeyLeft, 0},
      {0, kKeyUp, 0},
      {1, kKeyRight, 2},
      {0, kKeyRight | kKeyDown, 1},  // a diagonal takes both moves when it can: 1, then no row below
      {2, kKeyLeft | kKeyUp, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " keys " << c.keys);
    EXPECT_EQ(StepSupportListCursor(c.from, 4, c.keys), c.to);
  }
  EXPECT_EQ(StepSupportListCursor(1, 7, kKeyRight | kKeyDown), 5);
}

TEST_F(SupportViewerTest, ReturnIndexBringsItsRowIntoView) {
  struct Case {
    int returnIndex;
    int16_t scroll;
    int16_t expectedScroll;
  };
  // 30 entries: rows 0..9, six shown.
  const Case cases[] = {
      {20, 0, 32},   // row 6 below the window: the row becomes the fifth shown
      {29, 0, 64},   // the last row: the bottom one
      {3, 64, 0},    // row 1 above the window
      {0, 32, 0},    // the first row: scrolled to the top
      {14, 16, 16},  // row 4 already inside
      {18, 96, 80},  // row 6 on the first shown row: the row above it shows too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.returnIndex);
    SupportListState list{};
    list.scroll = c.scroll;
    list.returnIndex = static_cast<int16_t>(c.returnIndex);
    RestoreSupportListCursor(&list, 30);
    EXPECT_EQ(list.cursor, c.returnIndex);
    EXPECT_EQ(list.returnIndex, -1);
    EXPECT_EQ(list.scroll, c.expectedScroll);
  }
  SupportListState list{};
  list.cursor = 7;
  list.returnIndex = -1;
  RestoreSupportListCursor(&list, 30);
  EXPECT_EQ(list.cursor, 7);
}

TEST_F(SupportViewerTest, PairViewStartsOnTheFirstSelectableRowAndSearchesPastTheOthers) {
  gSupportListCount = 1;
  SupportListEntry& entry = gSupportList[0];
  entry = {};
  entry.character = 7;
  const uint8_t seen[7] = {0, 1, 1, 0, 1, 1, 1};
  const uint8_t levels[7] = {2, 0, 3, 1, 1, 2, 0};
  std::memcpy(entry.partnerSeen, seen, 7);
  std::memcpy(entry.levels, levels, 7);
  SupportPairState pair{};
  pair.mode = kSupportViewerSaveMode;
  BuildSupportPartnerList(&pair);
  EXPECT_EQ(pair.partnerCount, 7);
  EXPECT_EQ(pair.viewableSum, 6);
  EXPECT_EQ(pair.remaining, 21 - 9);  // the levels the pairs can reach, less those viewed
  EXPECT_EQ(pair.cursor, 2 << 2);
  struct Step {
    uint16_t keys;
    int row, column;
    bool moved;
  };
  const Step steps[] = {
      {kKeyRight, 2, 1, true}, {kKeyRight, 2, 2, true}, {kKeyRight, 2, 2, false},
      {kKeyDown, 4, 0, true},  // the column drops to the row's one level
      {kKeyDown, 5, 0, true},  {kKeyRight, 5, 1, true}, {kKeyDown, 5, 1, false},  // row 6 has nothing
      {kKeyUp, 4, 0, true},    {kKeyUp, 2, 0, true},    {kKeyUp, 2, 0, false},    // row 1 none, row 0 unseen
      {kKeyLeft, 2, 0, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.keys << " to " << s.row << "," << s.column);
    EXPECT_EQ(MoveSupportPairCursor(&pair, s.keys), s.moved);
    EXPECT_EQ(pair.cursor >> 2, s.row);
    EXPECT_EQ(pair.cursor & 3, s.column);
  }
  // Nothing selectable: the cursor stays on row 0.
  std::memset(entry.partnerSeen, 0, 7);
  BuildSupportPartnerList(&pair);
  EXPECT_EQ(pair.cursor, 0);
  EXPECT_EQ(pair.viewableSum, 0);

  // Game mode: availability from the units, dead ones 2.
  Put(1, 1);
  Put(2, 2, kUnitDead);
  Put(3, 3, kUnitGone);
  pair.mode = kSupportViewerGameMode;
  BuildSupportPartnerList(&pair);
  EXPECT_EQ(std::vector<int>(pair.available, pair.available + 7), (std::vector<int>{1, 2, 0, 0, 0, 0, 0}));
}

TEST_F(SupportViewerTest, PageTurnsWrapAroundTheList) {
  SaveImageBuilder image;
  for (int c : {1, 2, 3}) SetCharacterSeenBit(c, nullptr);
  Open(kSupportViewerSaveMode);
  ASSERT_EQ(ListedCharacters(), (std::vector<int>{1, 2, 3}));
  driver.Play(KeyScript().Tap(kKeyRight, 1).Tap(kKeyRight, 1));
  OpenPair();
  EXPECT_EQ(PairState()->index, 2);
  driver.Play(KeyScript().Tap(kKeyR, kSupportViewerTestPageTurnFrames));
  ASSERT_GE(driver.RunUntil([] { return Waiting(Pair()); }, 100), 0);
  EXPECT_EQ(PairState()->index, 0) << "R on the last turns to the first";
  driver.Play(KeyScript().Tap(kKeyL, kSupportViewerTestPageTurnFrames));
  ASSERT_GE(driver.RunUntil([] { return Waiting(Pair()); }, 100), 0);
  EXPECT_EQ(PairState()->index, 2) << "L on the first turns to the last";
  // B goes back to the list, its cursor on the character shown last.
  driver.Frame(kKeyB);
  ASSERT_GE(driver.RunUntil([] { return Waiting(List()); }, 300), 0);
  EXPECT_EQ(ProcUserArea<SupportListState>(List())->cursor, 2);
  EXPECT_EQ(NextSupportListIndex(2), 0);
  EXPECT_EQ(PreviousSupportListIndex(0), 2);
}

// Eight rows of six shown: the list's scroll bar stands whole on the
// screen at either end of the list, its down arrow shown while rows lie
// below.
TEST_F(SupportViewerTest, TheScrollBarStandsOnTheScreenAtEitherEnd) {
  for (int id = 1; id <= 24; ++id) Put(id, 7);
  Open(kSupportViewerGameMode);
  ASSERT_EQ(gSupportListCount, 24);
  const auto pieces = [] {
    std::vector<ScrollBarPiece> shown(kMaxScrollBarPieces);
    shown.resize(static_cast<size_t>(LayoutMenuScrollBar(FindMenuScrollBar(), shown.data())));
    return shown;
  };
  constexpr int kDownArrowFirstTile = 10;
  const auto downArrow = [](const std::vector<ScrollBarPiece>& shown) {
    for (const ScrollBarPiece& piece : shown)
      if (piece.tile >= kDownArrowFirstTile && !piece.vflip) return true;
    return false;
  };
  EXPECT_TRUE(downArrow(pieces())) << "rows lie below";
  for (const ScrollBarPiece& piece : pieces()) EXPECT_LE(piece.y + 8, 160) << "tile " << piece.tile;
  for (int row = 0; row < 8; ++row) driver.Play(KeyScript().Tap(kKeyDown, 8));
  ASSERT_EQ(FindMenuScrollBar()->offset, 2 * 16) << "scrolled to the end";
  EXPECT_FALSE(downArrow(pieces()));
  for (const ScrollBarPiece& piece : pieces()) EXPECT_LE(piece.y + 8, 160) << "tile " << piece.tile;
}

// A page turn slides the page by whole tiles: what leaves the screen on one
// side is gone, it does not come round again on the other.
TEST_F(SupportViewerTest, APageTurnSlidesThePageOffTheScreenWithoutWrappingIt) {
  SaveImageBuilder image;
  for (int c : {1, 2, 3}) SetCharacterSeenBit(c, nullptr);
  RecordSupportViewed(1, 2, 1);
  Open(kSupportViewerSaveMode);
  OpenPair();
  // The first partner's row: its name and marks from tile column 16, at
  // most 8 tiles (64 pixels) either way while the page slides.
  constexpr int kRow = 3;
  constexpr int kNearestColumn = 16 - 8;
  for (const uint16_t key : {kKeyL, kKeyR}) {
    SCOPED_TRACE(key == kKeyL ? "L" : "R");
    driver.Frame(key);
    for (int n = 0; n < kSupportViewerTestPageTurnFrames; ++n) {
      driver.Frame();
      const int scroll = gDisplayRegisterShadow.bgOffset[0].x;
      const uint16_t* map = BgMapBuffer(0) + kRow * 32;
      for (int column = 0; column < kNearestColumn; ++column) {
        EXPECT_EQ(map[(column + scroll / 8) % 32], 0) << "frame " << n << ", column " << column;
      }
    }
    ASSERT_GE(driver.RunUntil([] { return Waiting(Pair()); }, 100), 0);
  }
}

// After a page turn the page blends with what lies behind it as it did
// before the turn.
TEST_F(SupportViewerTest, APageTurnPutsThePagesBlendBack) {
  SaveImageBuilder image;
  for (int c : {1, 2, 3}) SetCharacterSeenBit(c, nullptr);
  Open(kSupportViewerSaveMode);
  OpenPair();
  const DisplayRegisterShadow before = gDisplayRegisterShadow;
  for (const uint16_t key : {kKeyR, kKeyL}) {
    driver.Frame(key);
    for (int n = 0; n < kSupportViewerTestPageTurnFrames; ++n) driver.Frame();
    ASSERT_GE(driver.RunUntil([] { return Waiting(Pair()); }, 100), 0);
    EXPECT_EQ(gDisplayRegisterShadow.blendControl, before.blendControl);
    EXPECT_EQ(gDisplayRegisterShadow.blendAlpha[0], before.blendAlpha[0]);
    EXPECT_EQ(gDisplayRegisterShadow.blendAlpha[1], before.blendAlpha[1]);
  }
}

// R turns the page: the leaving page fades as it slides out (nearly whole
// on the first frame), the arriving one fades in (nearly whole on its ninth),
// and the portrait's layer slides by the same whole tiles as the names'.
TEST_F(SupportViewerTest, APageTurnFadesThePageWithItsSlideAndTakesThePortrait) {
  SaveImageBuilder image;
  for (int c : {1, 2, 3}) SetCharacterSeenBit(c, nullptr);
  Open(kSupportViewerSaveMode);
  OpenPair();
  constexpr int kMarkRow = 4;
  constexpr int kMarkColumn = 20;
  constexpr uint16_t kMark = 0x2ABC;
  BgMapBuffer(2)[kMarkRow * 32 + kMarkColumn] = kMark;
  driver.Frame(kKeyR);
  // The blend's first weight (the page's) by frame: out frames 1-9 (the
  // tenth ends with the next page drawn), then in frames 1-10.
  std::vector<int> out;
  std::vector<int> in;
  for (int i = 0; i < 40 && in.size() < 10; ++i) {
    driver.Frame();
    const SupportPairState* pair = PairState();
    const bool leaving = out.size() < 9;
    std::vector<int>& seen = leaving ? out : in;
    if (pair->frame != static_cast<int>(seen.size()) + 1) continue;
    seen.push_back(gDisplayRegisterShadow.blendAlpha[0]);
    if (leaving) {
      SCOPED_TRACE("slide-out frame " + std::to_string(pair->frame));
      EXPECT_EQ(BgMapBuffer(2)[kMarkRow * 32 + kMarkColumn + pair->slide / 8], kMark)
          << "the portrait's layer moved with the page";
    }
  }
  ASSERT_EQ(out.size(), 9u);
  ASSERT_GE(in.size(), 9u);
  EXPECT_GE(out[0], 12) << "the leaving page on its first frame";
  EXPECT_LE(out[8], 1) << "the leaving page on its ninth frame";
  EXPECT_LE(in[0], 4) << "the arriving page on its first frame";
  EXPECT_GE(in[8], 15) << "the arriving page on its ninth frame";
}

// Each partner's row shows its affinity icon (121 + affinity), the icon's
// four tiles right of the name, in the icons' colours.
TEST_F(SupportViewerTest, PairViewShowsThePartnersAffinityIcon) {
  constexpr uint32_t kIconGraphics = 0x087A39C0;
  constexpr uint32_t kIconPalettes = 0x087AA9C0;
  constexpr int kAffinity = 3;
  CharacterSheet partner = *CharacterSheetOf(2);
  partner.affinity = kAffinity;
  rom_.PutCharacter(2, partner);
  std::vector<uint8_t> icon(128);
  for (size_t i = 0; i < icon.size(); ++i) icon[i] = static_cast<uint8_t>(0x11 * (1 + i % 15));
  rom_.PutBytes(kIconGraphics + 128u * (121 + kAffinity), icon);
  for (int i = 0; i < 16; ++i) rom_.Builder().Put16(kIconPalettes + 2u * i, static_cast<uint16_t>(0x300 + i));
  rom_.Install();
  SaveImageBuilder image;
  for (int c : {1, 2}) SetCharacterSeenBit(c, nullptr);
  RecordSupportViewed(1, 2, 1);
  Open(kSupportViewerSaveMode);
  OpenPair();
  // The first partner's row: its name from tile column 16, 5 tiles wide,
  // on rows 3 and 4; the icon follows, left of the hand's place.
  const uint8_t* tiles =
      ConsoleAddress<const uint8_t>(kVramBase + static_cast<uint32_t>(BgTileBaseOffset(0)));
  for (int quarter = 0; quarter < 4; ++quarter) {
    SCOPED_TRACE(quarter);
    const uint16_t entry = BgMapBuffer(0)[(3 + quarter / 2) * 32 + 21 + quarter % 2];
    EXPECT_EQ(entry >> 12, 14) << "the icons' first palette";
    const uint8_t* tile = tiles + 32 * (entry & 0x3FF);
    EXPECT_EQ(std::vector<uint8_t>(tile, tile + 32),
              std::vector<uint8_t>(icon.begin() + 32 * quarter, icon.begin() + 32 * (quarter + 1)));
  }
  // The hand pointing at the first mark stands right of the icon (x 168 to
  // 183), not over it.
  const uint16_t* oam = ConsoleAddress<const uint16_t>(kOamBase);
  int hands = 0;
  for (int n = 0; n < 128; ++n) {
    // The hand's sheet tile, on the first partner's row (y 24, give or take
    // its wobble).
    const int y = oam[4 * n] & 0xFF;
    if ((oam[4 * n + 2] & 0xF3FF) != 0 || y < 16 || y > 32) continue;
    ++hands;
    EXPECT_GE(oam[4 * n + 1] & 0x1FF, 184) << "the hand";
  }
  EXPECT_GT(hands, 0);
}

// A page turn draws the next character's page over the backdrop, which
// scrolls on behind it all the while.
TEST_F(SupportViewerTest, APageTurnKeepsTheBackdrop) {
  SaveImageBuilder image;
  for (int c : {1, 2, 3}) SetCharacterSeenBit(c, nullptr);
  Open(kSupportViewerSaveMode);
  OpenPair();
  auto backdropTiles = [] {
    int count = 0;
    for (int i = 0; i < kBgMapEntries; ++i) count += BgMapBuffer(3)[i] != 0;
    return count;
  };
  const int before = backdropTiles();
  ASSERT_GT(before, 0);
  for (const uint16_t key : {kKeyR, kKeyL}) {
    SCOPED_TRACE(key == kKeyR ? "R" : "L");
    driver.Frame(key);
    for (int n = 0; n < kSupportViewerTestPageTurnFrames; ++n) {
      driver.Frame();
      EXPECT_EQ(backdropTiles(), before) << "frame " << n;
    }
    ASSERT_GE(driver.RunUntil([] { return Waiting(Pair()); }, 100), 0);
    EXPECT_EQ(backdropTiles(), before);
    EXPECT_NE(gDisplayRegisterShadow.displayControl & 0x800, 0) << "background 3 shown";
  }
}

// The pair map's frame is drawn in bank 1: the pair view loads the
// secondary skin's colours there, after the list's fade and again after a
// replayed conversation (whose screen loads the primary skin's); the replay
// leaves the view's blend as it was.
TEST_F(SupportViewerTest, ThePairViewsFrameKeepsItsColoursAndBlendAfterAReplay) {
  for (int i = 0; i < 16; ++i)
    rom_.Builder().Put16(kWindowColorPalettes[0] + 2u * i, static_cast<uint16_t>(0x200 + i));
  rom_.Install();
  SaveImageBuilder image;
  for (int c : {1, 2}) SetCharacterSeenBit(c, nullptr);
  RecordSupportViewed(1, 2, 1);
  auto bankOneHoldsTheSkin = [] {
    for (int i = 1; i < 16; ++i) {
      if (gPaletteBuffer[16 + i] != 0x200 + i) return false;
    }
    return true;
  };
  Open(kSupportViewerSaveMode);
  OpenPair();
  EXPECT_TRUE(bankOneHoldsTheSkin());
  const DisplayRegisterShadow before = gDisplayRegisterShadow;
  EXPECT_NE(before.blendControl, 0);
  driver.Frame(kKeyA);
  ASSERT_GE(driver.RunUntil([] { return IsEventRunning(); }, 200), 0);
  ASSERT_GE(driver.RunUntil([] { return Waiting(Pair()); }, 300), 0);
  EXPECT_TRUE(bankOneHoldsTheSkin()) << "after the replay";
  EXPECT_EQ(gDisplayRegisterShadow.blendControl, before.blendControl);
  EXPECT_EQ(gDisplayRegisterShadow.blendAlpha[0], before.blendAlpha[0]);
  EXPECT_EQ(gDisplayRegisterShadow.blendAlpha[1], before.blendAlpha[1]);
}

TEST_F(SupportViewerTest, SaveModeReplayStartsTheFixedEventAndRestoresTheMenuSong) {
  SaveImageBuilder image;
  for (int c : {1, 2}) SetCharacterSeenBit(c, nullptr);
  RecordSupportViewed(1, 2, 1);
  Open(kSupportViewerSaveMode);
  OpenPair();
  EXPECT_EQ(PairState()->viewableSum, 1);
  driver.Clear();
  driver.Frame(kKeyA);
  ASSERT_GE(driver.RunUntil([] { return IsEventRunning(); }, 200), 0);
  EXPECT_EQ(GetEventSlot(kEventSlotArgument), static_cast<uint32_t>(kSupportViewerTestText));
  ASSERT_GE(driver.RunUntil([] { return Waiting(Pair()); }, 300), 0);
  EXPECT_EQ(driver.Values(ScreenEvent::kSound), (std::vector<int>{106, kSupportViewerTestSong, 9}));
  EXPECT_EQ(ProcUserArea<SupportListState>(List())->returnIndex, 0);
  EXPECT_EQ(GameOptions() >> 5 & 3, 1u) << "replays run at text speed 1";
}

// R's help follows the cursor as one box: R closes it, and nothing of it
// stays open over the pair view that A opens next.
TEST_F(SupportViewerTest, TheListsHelpFollowsTheCursorAsOneBoxThatRCloses) {
  SaveImageBuilder image;
  for (int c : {1, 2}) SetCharacterSeenBit(c, nullptr);
  Open(kSupportViewerSaveMode);
  driver.Play(KeyScript().Tap(kKeyR, 20).Tap(kKeyRight, 20));
  ASSERT_EQ(ProcUserArea<SupportListState>(List())->cursor, 1);
  ASSERT_NE(FindHelpBox(), nullptr);
  driver.Play(KeyScript().Tap(kKeyR, 60));
  EXPECT_EQ(FindHelpBox(), nullptr);
  OpenPair();
  EXPECT_EQ(FindHelpBox(), nullptr);
}

// R pressed again while the dismissed box still shrinks opens it again: one
// box stands after the reopen, and the next R leaves none.
TEST_F(SupportViewerTest, RPressedAgainWhileTheHelpShrinksOpensItAgain) {
  SaveImageBuilder image;
  for (int c : {1, 2}) SetCharacterSeenBit(c, nullptr);
  Open(kSupportViewerSaveMode);
  for (int gap = 1; gap <= 5; ++gap) {
    SCOPED_TRACE("gap " + std::to_string(gap));
    driver.Play(KeyScript().Tap(kKeyR, 20).Tap(kKeyR, gap).Tap(kKeyR, 20));
    ASSERT_TRUE(ProcUserArea<SupportListState>(List())->helpOpen);
    const HelpBoxProc* box = FindHelpBox();
    ASSERT_NE(box, nullptr) << "the box reopened";
    EXPECT_EQ(box->width, box->targetWidth) << "and stands open";
    driver.Play(KeyScript().Tap(kKeyR, 30));
    EXPECT_EQ(FindHelpBox(), nullptr) << "the next R closed it";
  }
}

TEST_F(SupportViewerTest, GameModeIgnoresA) {
  Put(1, 1);
  MapUnit* partner = Put(2, 2);
  UnitBySlot(1)->supports[0] = 100;
  partner->supports[0] = 100;
  Open(kSupportViewerGameMode);
  OpenPair();
  driver.Clear();
  driver.Play(KeyScript().Tap(kKeyA, 3).Tap(kKeyDown, 3));
  EXPECT_TRUE(driver.Values(ScreenEvent::kSound).empty());
  EXPECT_FALSE(IsEventRunning());
  EXPECT_TRUE(Waiting(Pair()));
  EXPECT_EQ(PairState()->cursor, 0);
}

// The pointing hand is the map interface's, in the list and again after a
// replayed conversation, not whatever the screen before left at its tile.
TEST_F(SupportViewerTest, TheListAndTheReplayLoadTheHandTheyPointWith) {
  SaveImageBuilder image;
  for (int c : {1, 2}) SetCharacterSeenBit(c, nullptr);
  RecordSupportViewed(1, 2, 1);
  std::vector<uint8_t> sheet(0x4000);
  Decompress(ConsoleAddress<const void>(ConsoleAddress<const uint32_t>(kMapUiSheetsAddress)[0]),
             sheet.data());
  const std::vector<uint8_t> hand(sheet.begin(), sheet.begin() + 32);
  uint8_t* handTile = ConsoleAddress<uint8_t>(kObjVramBase);
  auto leaveOtherTiles = [&] {
    std::memset(handTile, 0x77, 32);
    std::memset(gPaletteBuffer + 16 * 16, 0, 32);
  };
  leaveOtherTiles();
  Open(kSupportViewerSaveMode);
  EXPECT_EQ(std::vector<uint8_t>(handTile, handTile + 32), hand);
  EXPECT_EQ(gPaletteBuffer[16 * 16 + 2], map_interface_rom::kHandColor);
  // The hand at the first cell (x 34, 10 pixels into its figure's cell, y
  // 36), less its reach, give or take its wobble and the last pixel of its
  // glide.
  const uint16_t* oam = ConsoleAddress<const uint16_t>(kOamBase);
  bool handShown = false;
  for (int n = 0; n < 128; ++n) {
    const int x = oam[4 * n + 1] & 0x1FF;
    if ((oam[4 * n + 2] & 0xF3FF) == 0 && std::abs((oam[4 * n] & 0xFF) - 38) <= 1 && x >= 20 && x <= 24)
      handShown = true;
  }
  EXPECT_TRUE(handShown);

  OpenPair();
  leaveOtherTiles();
  driver.Frame(kKeyA);
  ASSERT_GE(driver.RunUntil([] { return IsEventRunning(); }, 200), 0);
  EXPECT_EQ(std::vector<uint8_t>(handTile, handTile + 32), hand) << "the conversation's screen";
  EXPECT_EQ(gPaletteBuffer[16 * 16 + 2], map_interface_rom::kHandColor);
}

// The list's title sprite takes sprite palette 11, the pair view's 10: its
// colours load into that bank (they were loaded before the process knew its
// palette, from whatever its state held).
TEST_F(SupportViewerTest, TheTitleSpritesColoursLoadIntoItsOwnBank) {
  Put(1, 1);
  MapUnit* partner = Put(2, 2);
  UnitBySlot(1)->supports[0] = 100;
  partner->supports[0] = 100;
  auto bankHoldsTheTitle = [](int bank) {
    for (int i = 0; i < 16; ++i) {
      if (gPaletteBuffer[(16 + bank) * 16 + i] != 0x100 + i) return false;
    }
    return true;
  };
  Open(kSupportViewerGameMode);
  EXPECT_TRUE(bankHoldsTheTitle(11));
  OpenPair();
  EXPECT_TRUE(bankHoldsTheTitle(10));
}

// With the readable font: the completion line's title, centred in its 128
// pixels, and the share of levels seen beside it read whole, under the
// list's rows.
class SupportViewerPictureTest : public SupportViewerTest {
 protected:
  void SetUp() override {
    readable_ = true;
    rom_.SetText(1423, "Conversations");
    rom_.SetText(1420, "Done");
    rom_.SetText(1424, "%");
    road_extras_rom::PutSupportViewerHeaderWords(rom_);
    SupportViewerTest::SetUp();
  }

  // Character 1's pair view from the save, its pair with 2 viewed to the
  // first level, read a line of words to a row ("y: words").
  std::string SavedPairViewLines() {
    SaveImageBuilder image;
    for (int ch : {1, 2}) SetCharacterSeenBit(ch, nullptr);
    RecordSupportViewed(1, 2, 1);
    Open(kSupportViewerSaveMode);
    OpenPair();
    std::string shown;
    for (const PictureTextLine& line : ReadShownText())
      shown += std::to_string(line.y) + ": " + line.text + "\n";
    return shown;
  }
};

TEST_F(SupportViewerPictureTest, CompletionLineReadsWhole) {
  SaveImageBuilder image;
  for (int c : {1, 2}) SetCharacterSeenBit(c, nullptr);
  RecordSupportViewed(1, 2, 1);
  Open(kSupportViewerSaveMode);
  std::string shown;
  for (const PictureTextLine& line : ReadShownText())
    shown += std::to_string(line.y) + ": " + line.text + "\n";
  EXPECT_NE(shown.find("136: Conversations  Done  1%\n"), std::string::npos) << shown;
}

// The title's picture is the arena window's, which has room for two rows of
// tiles where the viewer unpacks it: its title sprites show what those rows
// hold, the screen's name at the top left, on the list and the pair view.
TEST_F(SupportViewerPictureTest, TheTitleReadsAtTheTopLeft) {
  choice_screens_rom::TileSheet title(16, 2);
  title.Word(64 + 2, 3, "Bonds", 3);
  PutLinkArenaWindowGraphics(rom_.Builder(), title.Bytes());
  rom_.Install();
  SaveImageBuilder image;
  for (int c : {1, 2}) SetCharacterSeenBit(c, nullptr);
  RecordSupportViewed(1, 2, 1);
  auto titleLine = [] {
    for (const PictureTextLine& line : ReadShownText())
      if (line.y <= 4) return line.text;
    return std::string();
  };
  Open(kSupportViewerSaveMode);
  EXPECT_EQ(titleLine(), "Bonds");
  OpenPair();
  EXPECT_EQ(titleLine(), "Bonds");
}

// With the class's map sprite drawn in the list.
class SupportViewerSpritesTest : public SupportViewerPictureTest {
 protected:
  void SetUp() override {
    mapSprites_ = true;
    SupportViewerPictureTest::SetUp();
  }
};

// Each listed name stands right of its class's map sprite, which covers
// none of its letters.
TEST_F(SupportViewerSpritesTest, NamesStandClearOfTheirMapSprites) {
  SaveImageBuilder image;
  for (int c : {1, 2, 3}) SetCharacterSeenBit(c, nullptr);
  Open(kSupportViewerSaveMode);
  std::string shown;
  for (const PictureTextLine& line : ReadShownText()) shown += line.text + "\n";
  EXPECT_NE(shown.find("Ash  Bram  Cole\n"), std::string::npos) << shown;
}

// Names as wide as their lines (a translation's): each ends on a whole
// letter clear of the next column's map sprite (44 of the 48 pixels up to
// it); the last column's, with no scroll bar beside a list that fits its
// window, has its whole line; none runs on to the next column's sprite.
class SupportViewerWideNamesTest : public SupportViewerSpritesTest {
 protected:
  void SetUp() override {
    for (std::string& name : names_) name += "WWWWWWWW";
    SupportViewerSpritesTest::SetUp();
  }
};

TEST_F(SupportViewerWideNamesTest, ANameEndsOnAWholeLetterBeforeTheNextColumnsSprite) {
  SaveImageBuilder image;
  for (int c : {1, 2, 3}) SetCharacterSeenBit(c, nullptr);
  Open(kSupportViewerSaveMode);
  std::string shown;
  for (const PictureTextLine& line : ReadShownText()) shown += line.text + "\n";
  const std::string row = ReadableTextWithin(names_[0], 44) + "  " + ReadableTextWithin(names_[1], 44) +
                          "  " + ReadableTextWithin(names_[2], 48) + "\n";
  EXPECT_NE(shown.find(row), std::string::npos) << row << " in\n" << shown;
}

// The hand pointing at a column stands over the left part of its figure
// (its box from 14 pixels before its x, from the gap the name before the
// figure ends with): every name keeps its room and reads whole, beside the
// hand or not, wherever the hand rests, reached by the keys or back from
// the pair view.
TEST_F(SupportViewerWideNamesTest, ANameKeepsItsRoomWhereverTheHandRests) {
  SaveImageBuilder image;
  for (int c : {1, 2, 3}) SetCharacterSeenBit(c, nullptr);
  Open(kSupportViewerSaveMode);
  // The first name stands from x 40; the hand pointing at the second
  // column from x 84 before.
  ASSERT_NE(ReadableTextWithin(names_[0], 44), ReadableTextWithin(names_[0], 84 - kPointingHandReach - 40));
  struct Case {
    const char* state;
    uint16_t key;  // pressed from the state before
  };
  const Case cases[] = {
      {"the hand on the first column", 0},
      {"the hand on the second column", kKeyRight},
      {"the hand on the third column", kKeyRight},
      {"the hand back from the third's pair view", kKeyA},
      {"the hand back on the second column", kKeyLeft},
  };
  for (const Case& c : cases) {
    if (c.key == kKeyA) {
      OpenPair();
      driver.Frame(kKeyB);
    } else if (c.key) {
      driver.Play(KeyScript().Tap(c.key, 1));
    }
    ASSERT_GE(driver.RunUntil([] { return Waiting(List()) && ListOf()->scrollDir == 0; }, 300), 0) << c.state;
    for (int frame = 0; frame < 12; ++frame) driver.Frame(0);
    std::string shown;
    for (const PictureTextLine& line : ReadShownText()) shown += line.text + "\n";
    const std::string row = ReadableTextWithin(names_[0], 44) + "  " + ReadableTextWithin(names_[1], 44) +
                            "  " + ReadableTextWithin(names_[2], 48) + "\n";
    EXPECT_NE(shown.find(row), std::string::npos) << c.state << ": " << row << " in\n" << shown;
  }
}

// A class drawn 32 pixels wide in the list's middle column (characters 2
// and 20), names as wide as their room: no column holds the hand, a figure
// twice its cell's width and a whole name, so the figure shows at half its
// size in its 16 x 16 cell; every name before it reads as far as beside a
// figure of the cell's size (the one in its row and the one above, which a
// figure growing up reached beside), and no figure stands over a name.
class SupportViewerWideFigureTest : public SupportViewerWideNamesTest {
 protected:
  void SetUp() override {
    wide_ = {2, kSupportViewerTestLongListFirst};
    longList_ = 2;
    SupportViewerWideNamesTest::SetUp();
  }
};

TEST_F(SupportViewerWideFigureTest, AWideFigureStandsInItsCellAndEveryNameReadsWhole) {
  SaveImageBuilder image;
  for (int c : {1, 2, 3, 4, kSupportViewerTestLongListFirst, kSupportViewerTestLongListFirst + 1})
    SetCharacterSeenBit(c, nullptr);
  Open(kSupportViewerSaveMode);
  std::string shown;
  for (const PictureTextLine& line : ReadShownText()) shown += line.text + "\n";
  const std::string rows[] = {
      ReadableTextWithin(names_[0], 44) + "  " + ReadableTextWithin(names_[1], 44) + "  " +
          ReadableTextWithin(names_[2], 48) + "\n",
      ReadableTextWithin(names_[3], 44) + "  Kin20  Kin21\n",
  };
  for (const std::string& row : rows)
    EXPECT_NE(shown.find(row), std::string::npos) << row << " in\n" << shown;
  EXPECT_EQ(list_figures::FiguresOverInk(2), "");
  // Each figure's picture within its cell: column c's at x 64c + 24, row
  // r's at y 36 + 16r, 16 x 16.
  int figures = 0;
  EXPECT_EQ(list_figures::FiguresOutOfTheirCells(24, 64, 36, &figures), "");
  EXPECT_EQ(figures, 6);
}

// A list of seven rows, names as wide as their lines, a wide class in the
// seventh row's middle column: its figure, held to its cell, leaves the
// sixth row's first name its whole room whether that row scrolls into view
// or not, and while the list scrolls back; the last column's names end
// clear of the scroll bar the long list shows.
class SupportViewerWideFigureBelowTest : public SupportViewerSpritesTest {
 protected:
  void SetUp() override {
    longList_ = 21;
    wide_ = {kSupportViewerTestLongListFirst + 19};
    kinSuffix_ = "WWWWWWWW";
    scrollBarInked_ = true;
    SupportViewerSpritesTest::SetUp();
  }
};

TEST_F(SupportViewerWideFigureBelowTest, ANameKeepsItsRoomAboveAWideFigure) {
  SaveImageBuilder image;
  for (int n = 0; n < 21; ++n) SetCharacterSeenBit(kSupportViewerTestLongListFirst + n, nullptr);
  Open(kSupportViewerSaveMode);
  ASSERT_EQ(gSupportListCount, 21);
  const auto name = [](int n) {
    return "Kin" + std::to_string(kSupportViewerTestLongListFirst + n) + "WWWWWWWW";
  };
  ASSERT_NE(ReadableTextWithin(name(15), 44), ReadableTextWithin(name(15), 44 - 16));
  struct Case {
    const char* state;
    int scroll;
    int firstRoom;
  };
  const Case cases[] = {{"the seventh row out of view", 0, 44}, {"the seventh row in view", 16, 44}};
  for (const Case& c : cases) {
    for (int step = 0; step < 8 && ListOf()->scroll < c.scroll; ++step) {
      driver.Frame(kKeyDown);
      driver.Frame(0);
      ASSERT_GE(driver.RunUntil([] { return Waiting(List()) && ListOf()->scrollDir == 0; }, 60), 0);
    }
    ASSERT_EQ(ListOf()->scroll, c.scroll) << c.state;
    for (int frame = 0; frame < 4; ++frame) driver.Frame(0);
    std::string shown;
    for (const PictureTextLine& line : ReadShownText()) shown += line.text + "\n";
    const std::string row = ReadableTextWithin(name(15), c.firstRoom) + "  " +
                            ReadableTextWithin(name(16), 44) + "  " + ReadableTextWithin(name(17), 44) + "\n";
    EXPECT_NE(shown.find(row), std::string::npos) << c.state << ": " << row << " in\n" << shown;
  }
  EXPECT_EQ(list_figures::FiguresOverInk(2), "");
  // Back up until the list scrolls: the sixth row's first name keeps its
  // room while the list moves.
  for (int step = 0; step < 8 && ListOf()->scroll == 16; ++step) {
    driver.Frame(kKeyUp);
    for (int frame = 0; frame < 3 && ListOf()->scroll == 16; ++frame) driver.Frame(0);
  }
  ASSERT_NE(ListOf()->scroll % 16, 0) << "the list scrolls";
  driver.Frame(0);
  ASSERT_NE(ListOf()->scroll % 16, 0) << "the list still scrolls";
  // The sixth row's first name: tile rows 10 and 11 of background 2, from
  // the tile column after its figure.
  constexpr int nameColumn = 5;  // after the 16-pixel figure at x 24
  int rightmost = -1;
  for (int tileRow = 10; tileRow < 12; ++tileRow)
    for (int cell = nameColumn; cell < nameColumn + 6; ++cell) {
      const uint16_t entry = BgMapBuffer(2)[tileRow * 32 + cell];
      const uint8_t* tile = ConsoleAddress<const uint8_t>(kVramBase + 32u * (entry & 0x3FF));
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
          if (tile[4 * y + x / 2] >> (4 * (x & 1)) & 0xF)
            rightmost = std::max(rightmost, 8 * (cell - nameColumn) + x);
    }
  EXPECT_GT(rightmost, 44 - 16) << "the sixth row's first name while the list scrolls up";
}

// The pair view's partner of that class: its figure grows left and up from
// its place, clear of its name, which reads whole.
class SupportViewerWidePartnerTest : public SupportViewerSpritesTest {
 protected:
  void SetUp() override {
    wide_ = {2};
    SupportViewerSpritesTest::SetUp();
  }
};

TEST_F(SupportViewerWidePartnerTest, AWideFigureStandsClearOfThePartnersName) {
  SaveImageBuilder image;
  for (int c : {1, 2, 3}) SetCharacterSeenBit(c, nullptr);
  RecordSupportViewed(1, 2, 1);
  Open(kSupportViewerSaveMode);
  OpenPair();
  for (int frame = 0; frame < 8; ++frame) driver.Frame(0);
  std::string shown;
  for (const PictureTextLine& line : ReadShownText()) shown += line.text + "\n";
  EXPECT_NE(shown.find(names_[1] + "  "), std::string::npos) << shown;
  EXPECT_EQ(list_figures::FiguresOverInk(0), "") << "the partners' names";
}

// The listed characters' map sprites show in the player's army colours, and
// so do the pair view's partners; the pair view's hand shows in its own.
// Each screen fades in from black: the colours it draws in are its own.
TEST_F(SupportViewerSpritesTest, MapSpritesAndTheHandShowInTheirColours) {
  SaveImageBuilder image;
  for (int c : {1, 2}) SetCharacterSeenBit(c, nullptr);
  RecordSupportViewed(1, 2, 1);
  const uint32_t army = BgrToAbgr(map_interface_rom::kPlayerUnitColor);
  const uint32_t hand = BgrToAbgr(map_interface_rom::kHandColor);
  // Pixels of `colour` in the box from (left, top), 32 pixels square.
  auto shown = [](uint32_t colour, int left, int top) {
    const std::vector<uint32_t> picture = RenderShownPicture();
    int count = 0;
    for (int y = top; y < top + 32; ++y)
      for (int x = left; x < left + 32; ++x) count += picture[static_cast<size_t>(240 * y + x)] == colour;
    return count;
  };
  Open(kSupportViewerSaveMode);
  EXPECT_GT(shown(army, 16, 28), 0) << "the first entry's class, at (24, 36)";
  OpenPair();
  EXPECT_GT(shown(army, 104, 14), 0) << "the partner's class, at (112, 22)";
  EXPECT_GT(shown(hand, 172, 16), 0) << "the hand, left of (196, 24)";
}

// A list longer than its window: the completion line stands clear of the
// rows' band (the sixth visible row's map sprites and the hand reach y 133),
// reads whole, and no sprite's box meets a cell it inks, with the hand on
// the first row and on the sixth (or the last, for a list of five rows).
class SupportViewerLongListTest : public SupportViewerSpritesTest {
 protected:
  void SetUp() override {
    longList_ = 18;
    SupportViewerSpritesTest::SetUp();
  }
};

TEST_F(SupportViewerLongListTest, TheCompletionLineStandsClearOfTheRows) {
  struct Case {
    int characters;
    int cursorRow;
  };
  const Case cases[] = {{15, 0}, {15, 4}, {16, 0}, {16, 5}, {18, 0}, {18, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.characters << " characters, row " << c.cursorRow);
    ProcSystemInit();
    SaveImageBuilder image;
    for (int n = 0; n < c.characters; ++n) SetCharacterSeenBit(kSupportViewerTestLongListFirst + n, nullptr);
    RecordSupportViewed(1, 2, 1);
    Open(kSupportViewerSaveMode);
    ASSERT_EQ(gSupportListCount, c.characters);
    for (int row = 0; row < c.cursorRow; ++row) {
      driver.Frame(kKeyDown);
      driver.Frame(0);
      ASSERT_GE(driver.RunUntil([] { return Waiting(List()) && ListOf()->scrollDir == 0; }, 60), 0);
    }
    for (int frame = 0; frame < 8; ++frame) driver.Frame(0);
    ASSERT_EQ(ListOf()->cursor / kSupportListColumns, c.cursorRow);
    std::string shown;
    for (const PictureTextLine& line : ReadShownText()) shown += line.text + "\n";
    EXPECT_NE(shown.find("Conversations"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Done  1%"), std::string::npos) << shown;
    // The cells background 0 inks (the completion line is all it holds
    // here), and every shown sprite's box.
    const uint8_t* tiles =
        ConsoleAddress<const uint8_t>(kVramBase + static_cast<uint32_t>(BgTileBaseOffset(0)));
    const uint16_t* map = BgMapBuffer(0);
    const uint16_t* oam = ConsoleAddress<const uint16_t>(kOamBase);
    constexpr int kSizes[3][4][2] = {{{8, 8}, {16, 16}, {32, 32}, {64, 64}},
                                     {{16, 8}, {32, 8}, {32, 16}, {64, 32}},
                                     {{8, 16}, {8, 32}, {16, 32}, {32, 64}}};
    int inked = 0;
    for (int row = 0; row < 20; ++row) {
      for (int column = 0; column < 30; ++column) {
        const uint8_t* tile = tiles + 32 * (map[32 * row + column] & 0x3FF);
        if (std::all_of(tile, tile + 32, [](uint8_t b) { return b == 0; })) continue;
        ++inked;
        for (int n = 0; n < 128; ++n) {
          const uint16_t a0 = oam[4 * n], a1 = oam[4 * n + 1];
          if ((a0 & 0x300) == 0x200 || (a0 >> 14) == 3) continue;
          const int w = kSizes[a0 >> 14][a1 >> 14][0], h = kSizes[a0 >> 14][a1 >> 14][1];
          int x = a1 & 0x1FF, y = a0 & 0xFF;
          if (x >= 240) x -= 512;
          if (y >= 160) y -= 256;
          const bool meets = x < 8 * column + 8 && x + w > 8 * column && y < 8 * row + 8 && y + h > 8 * row;
          EXPECT_FALSE(meets) << "sprite " << n << " at (" << x << "," << y << ") tile "
                              << (oam[4 * n + 2] & 0x3FF) << " over the inked cell (" << column << "," << row
                              << ")";
        }
      }
    }
    EXPECT_GT(inked, 0);
  }
}

// A list of eight rows scrolled to its end and back, a row at a time: at
// rest on every row, only the six rows in view show names (background 2,
// which holds nothing else, shows no pixel outside their band, y 36-131),
// however the rows scrolled past and the text lines drawn again since lie
// on the layer's ring; the pair view and back keep it so.
TEST_F(SupportViewerLongListTest, OnlyTheRowsInViewShowTheirNames) {
  SaveImageBuilder image;
  for (int n = 0; n < 18; ++n) SetCharacterSeenBit(kSupportViewerTestLongListFirst + n, nullptr);
  for (int c : {1, 2, 3, 4, 7}) SetCharacterSeenBit(c, nullptr);
  Open(kSupportViewerSaveMode);
  ASSERT_EQ(gSupportListCount, 23);
  const auto rowsOutside = [] {
    PictureSources picture;
    ComposePictureSources(&picture);
    int outside = 0, inside = 0;
    for (int y = 0; y < 160; ++y)
      for (int x = 0; x < 240; ++x) {
        if (picture.top[static_cast<size_t>(240 * y + x)] != 2) continue;
        (y >= 36 && y < 132 ? inside : outside) += 1;
      }
    EXPECT_GT(inside, 0) << "the rows in view";
    return outside;
  };
  const auto rest = [&](uint16_t key) {
    driver.Frame(key);
    driver.Frame(0);
    ASSERT_GE(driver.RunUntil([] { return Waiting(List()) && ListOf()->scrollDir == 0; }, 60), 0);
    for (int frame = 0; frame < 4; ++frame) driver.Frame(0);
  };
  for (const uint16_t key : {kKeyDown, kKeyUp}) {
    for (int row = 0; row < 8; ++row) {
      ASSERT_NO_FATAL_FAILURE(rest(key));
      EXPECT_EQ(rowsOutside(), 0) << (key == kKeyDown ? "down to row " : "up to row ")
                                  << ListOf()->cursor / kSupportListColumns << ", the list scrolled by "
                                  << ListOf()->scroll;
    }
  }
  for (int row = 0; row < 6; ++row) ASSERT_NO_FATAL_FAILURE(rest(kKeyDown));
  ASSERT_GT(ListOf()->scroll, 0);
  OpenPair();
  driver.Frame(kKeyB);
  ASSERT_GE(driver.RunUntil([] { return Waiting(List()); }, 300), 0);
  for (int frame = 0; frame < 4; ++frame) driver.Frame(0);
  EXPECT_EQ(rowsOutside(), 0) << "back from the pair view";
}

// The pair view's hand points at the level mark it chooses from the left,
// and nothing covers the marks right of it (the next level's letter): the
// marks stand 8 pixels apart, closer than a box drawn round one would keep
// off the next.
TEST_F(SupportViewerSpritesTest, NothingCoversTheLevelMarksRightOfTheChosenOne) {
  // The pointer's marker as the game draws it: the map's blinking arrow.
  const InterfaceHooks kept = gInterfaceHooks;
  gInterfaceHooks.drawBlinkingMapArrow = DrawBlinkingMapArrow;
  struct Restore {
    InterfaceHooks hooks;
    ~Restore() { gInterfaceHooks = hooks; }
  } restore{kept};
  SaveImageBuilder image;
  for (int c : {1, 2}) SetCharacterSeenBit(c, nullptr);
  RecordSupportViewed(1, 2, 3);
  Open(kSupportViewerSaveMode);
  OpenPair();
  constexpr int kMarkRow = 3;  // the first partner's row, 16 pixels tall
  // Where the first mark stands with the hand before it: the chosen level's
  // mark and those above it keep their places right of the hand.
  constexpr int kFirstMarkColumn = 26;
  for (int column = 0; column < 3; ++column) {
    SCOPED_TRACE(column);
    if (column) {
      driver.Frame(kKeyRight);
      driver.Frame(0);
    }
    for (int frame = 0; frame < 40; ++frame) driver.Frame(0);  // the blink's both halves
    ASSERT_EQ(PairState()->cursor & 3, column);
    const uint16_t* oam = ConsoleAddress<const uint16_t>(kOamBase);
    int sprites = 0;
    for (int n = 0; n < 128; ++n) {
      const uint16_t a0 = oam[4 * n], a1 = oam[4 * n + 1];
      if ((a0 & 0x300) == 0x200 || (a0 >> 14) == 3) continue;
      constexpr int kSizes[3][4][2] = {{{8, 8}, {16, 16}, {32, 32}, {64, 64}},
                                       {{16, 8}, {32, 8}, {32, 16}, {64, 32}},
                                       {{8, 16}, {8, 32}, {16, 32}, {32, 64}}};
      const int w = kSizes[a0 >> 14][a1 >> 14][0], h = kSizes[a0 >> 14][a1 >> 14][1];
      int x = a1 & 0x1FF, y = a0 & 0xFF;
      if (x >= 240) x -= 512;
      if (y >= 160) y -= 256;
      ++sprites;
      const int firstRight = kFirstMarkColumn + column + 1;  // the marks right of the chosen one
      const bool meets = x < 8 * (kFirstMarkColumn + 3) && x + w > 8 * firstRight && y < 8 * (kMarkRow + 2) &&
                         y + h > 8 * kMarkRow;
      EXPECT_FALSE(meets) << "sprite " << n << " at (" << x << "," << y << ") tile "
                          << (oam[4 * n + 2] & 0x3FF);
    }
    EXPECT_GT(sprites, 0);
  }
}

// The pair view's header line: the character's name, the pairs' title and
// what is left to see or gain, read under the partner rows, in both modes.
TEST_F(SupportViewerPictureTest, PairViewHeaderReadsUnderThePartners) {
  struct Case {
    int mode;
    const char* header;
  };
  const Case cases[] = {
      {kSupportViewerSaveMode, "136: Ash  Pairs  8  left\n"},  // nine levels, one viewed
      {kSupportViewerGameMode, "136: Ash  Pairs  4  left\n"},  // five levels, one held
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ProcSystemInit();
    SaveImageBuilder image;
    for (int ch : {1, 2}) SetCharacterSeenBit(ch, nullptr);
    RecordSupportViewed(1, 2, 1);
    Put(1, 1)->supports[0] = 100;
    Put(2, 2)->supports[0] = 100;
    Open(c.mode);
    OpenPair();
    std::string shown;
    for (const PictureTextLine& line : ReadShownText())
      shown += std::to_string(line.y) + ": " + line.text + "\n";
    EXPECT_NE(shown.find(c.header), std::string::npos) << shown;
  }
}

// The count of what is left has two digits when a character has four
// partners of three levels (twelve) and few are seen: the road's word after
// it keeps the room for both, and the two read apart.
class SupportViewerFourPartnersTest : public SupportViewerPictureTest {
 protected:
  void SetUp() override {
    firstPartners_ = {2, 3, 4, 5};
    SupportViewerPictureTest::SetUp();
  }
};

TEST_F(SupportViewerFourPartnersTest, ATwoDigitCountReadsApartFromTheWordAfterIt) {
  const std::string shown = SavedPairViewLines();
  EXPECT_NE(shown.find("136: Ash  Pairs  11  left\n"), std::string::npos) << shown;
}

// Names at their limits in the pair view: the character's own, centred in
// the header's 40 pixels, the widest joiner's (56 pixels) from the room's
// start with its first letters; a partner's as wide as the list's five
// tiles (40 pixels) whole, as the list shows it, and one wider ending on a
// whole letter within them, clear of the affinity icon after them.
class SupportViewerWidePairTest : public SupportViewerPictureTest {
 protected:
  void SetUp() override {
    names_[0] = ReadableWidened("Ash", 56);
    names_[1] = ReadableWidened("Bram", 40);
    names_[2] = ReadableWidened("Cole", 48);
    SupportViewerPictureTest::SetUp();
  }
};

TEST_F(SupportViewerWidePairTest, TheHeaderAndThePartnersReadTheirNamesFirstLetters) {
  SaveImageBuilder image;
  for (int ch : {1, 2, 3}) SetCharacterSeenBit(ch, nullptr);
  RecordSupportViewed(1, 2, 1);
  Open(kSupportViewerSaveMode);
  OpenPair();
  std::vector<std::string> shown;
  for (const PictureTextLine& line : ReadShownText()) shown.push_back(line.text);
  const auto reads = [&shown](const std::string& start) {
    for (const std::string& line : shown)
      if (line.rfind(start, 0) == 0) return true;
    return false;
  };
  std::string all;
  for (const std::string& line : shown) all += line + "\n";
  EXPECT_TRUE(reads(ReadableTextWithin(names_[0], 40) + " Pairs")) << all;
  EXPECT_TRUE(reads(names_[1] + " ")) << all;
  EXPECT_TRUE(reads(ReadableTextWithin(names_[2], 40) + " ")) << all;
}

// The character's name whose ink fills the header's 40 pixels, its last
// letter's blank column one past them (as a translation's name at its
// limit): the name reads whole before the pairs' title, 8 pixels on.
class SupportViewerInkWideLordTest : public SupportViewerPictureTest {
 protected:
  void SetUp() override {
    // Wide letters, then one narrow ending that makes 41 pixels.
    for (const char* ending : {"", "l", "r", ".", "rl", "l.", "r."}) {
      std::string name = "Ash";
      while (ReadableTextWidth(name + "W" + ending) <= 41) name += "W";
      name += ending;
      if (ReadableTextWidth(name) == 41 && ReadableTextInField(name, 40) == name) {
        names_[0] = name;
        break;
      }
    }
    SupportViewerPictureTest::SetUp();
  }
};

TEST_F(SupportViewerInkWideLordTest, TheHeaderReadsANameWhoseInkFillsItsRoomWhole) {
  const std::string& name = names_[0];
  ASSERT_EQ(ReadableTextWidth(name), 41) << name;
  ASSERT_EQ(ReadableTextInField(name, 40), name) << "its ink fits the room";
  const std::string shown = SavedPairViewLines();
  EXPECT_NE(shown.find("136: " + name + " "), std::string::npos) << shown;
}

// The hand pointing at each level of a row with a name as wide as its
// room, at rest after a glide from either side and at every phase of its
// wobble, stands clear of the row's name, icon and marks: the marks below
// the chosen level on its left, the chosen one just past its tip and those
// above it further right.
TEST_F(SupportViewerWidePairTest, TheHandPointsAtEachLevelClearOfItsRow) {
  for (int partner : {2, 3}) {
    CharacterSheet sheet = *CharacterSheetOf(partner);
    sheet.affinity = 1;  // an icon after the name
    rom_.PutCharacter(partner, sheet);
  }
  rom_.Install();
  SaveImageBuilder image;
  for (int ch : {1, 2, 3}) SetCharacterSeenBit(ch, nullptr);
  RecordSupportViewed(1, 2, 3);
  RecordSupportViewed(1, 3, 3);
  Open(kSupportViewerSaveMode);
  OpenPair();
  struct Step {
    const char* name;
    uint16_t key;
    int row, column;
  };
  const Step steps[] = {
      {"the first level", 0, 0, 0},
      {"the second, from the left", kKeyRight, 0, 1},
      {"the third, from the left", kKeyRight, 0, 2},
      {"the third, a row down", kKeyDown, 1, 2},
      {"the second, from the right", kKeyLeft, 1, 1},
      {"the first, from the right", kKeyLeft, 1, 0},
      {"the first, a row up", kKeyUp, 0, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    driver.Frame(step.key);
    for (int frame = 0; frame < 16; ++frame) driver.Frame(0);  // the glide comes to rest
    ASSERT_EQ(PairState()->cursor, step.row << 2 | step.column);
    // A row's cells in use on background 0, left to right.
    const auto cellsOf = [](int row) {
      std::vector<int> cells;
      for (int column = 0; column < 30; ++column) {
        const uint16_t* map = BgMapBuffer(0) + (3 + 2 * row) * 32 + column;
        if (map[0] != 0 || map[32] != 0) cells.push_back(8 * column);
      }
      return cells;
    };
    const std::vector<int> cells = cellsOf(step.row);
    // The row the hand left has its marks back where the others stand.
    const std::vector<int> other = cellsOf(1 - step.row);
    ASSERT_GE(other.size(), 3u);
    EXPECT_EQ(std::vector<int>(other.end() - 3, other.end()), (std::vector<int>{208, 216, 224}));
    for (int phase = 0; phase < 32; ++phase) {
      driver.Frame(0);
      const uint16_t* oam = ConsoleAddress<const uint16_t>(kOamBase);
      int hands = 0;
      for (int n = 0; n < 128; ++n) {
        const uint16_t a0 = oam[4 * n], a1 = oam[4 * n + 1];
        if ((a0 & 0x300) == 0x200 || (a0 >> 14) != 0 || (a1 >> 14) != 1 || (oam[4 * n + 2] & 0xF3FF) != 0)
          continue;
        ++hands;
        const int left = a1 & 0x1FF, right = left + 15;
        int before = 0, after = 0, gap = 240;
        for (int x : cells) {
          EXPECT_FALSE(x <= right && x + 7 >= left)
              << "the hand from x " << left << " on the cell at x " << x;
          if (x + 7 < left) ++before;
          if (x > right) {
            ++after;
            gap = std::min(gap, x - right);
          }
        }
        EXPECT_EQ(before, 5 + 2 + step.column) << "the name, the icon and the levels below";
        EXPECT_EQ(after, 3 - step.column) << "the chosen level and those above";
        // At most a cell past the hand's box, and one pixel more where a
        // glide from the left comes to rest.
        EXPECT_LE(gap, 8 + 1) << "the hand's tip beside the chosen level";
      }
      ASSERT_EQ(hands, 1);
    }
  }
}

}  // namespace
