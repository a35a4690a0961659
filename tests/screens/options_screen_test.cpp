// The options screen: values that stop at both ends with their sounds, the
// music and window-colour side effects, the rows that scroll, and the
// per-unit battle display that leads to the unit list.
#include "screens/options_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/display/palette.h"
#include "engine/sound/music_control.h"
#include "engine/sound/music_player.h"
#include "engine/ui/decorations.h"
#include "engine/ui/window.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "port/video/ppu.h"
#include "rules/mapview/map_camera.h"
#include "rules/unit_table.h"
#include "screens/options_word.h"
#include "screens/prep_unit_list.h"
#include "screens/shop_helpers.h"
#include "screens/unit_list.h"
#include "tests/harness/encoders.h"
#include "tests/harness/map/ascii_chapter.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/picture_text.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/screen_driver.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

constexpr int kOptionsChapter = 1;
constexpr int kOptionsPrepSong = 52;
constexpr uint32_t kOptionsForcedList = 0x090A7760;
constexpr uint32_t kOptionsScratch = 0x02020188;

// Rows of the screen.
constexpr int kRowBattleDisplay = 0;
constexpr int kRowTextSpeed = 2;
constexpr int kRowUnitWindow = 4;
constexpr int kRowMusic = 10;
constexpr int kRowSounds = 11;
constexpr int kRowWindowColour = 12;

int OptionsTestHolderStep(Proc*) { return 1; }
const ProcCommand kOptionsTestHolder[] = {
    ProcCmdName("holder"),
    ProcCmdRepeatWhile(OptionsTestHolderStep),
    ProcCmdEnd(),
};

class OptionsScreenTest : public AsciiChapterTest {
 protected:
  void SetUp() override {
    AsciiChapterTest::SetUp();
    PutWalkingClass(1, 5, FootCosts());
    for (int c = 1; c <= 2; ++c) rom_.PutCharacter(c, Character(c, 1));
    rom_.PutBytes(kOptionsForcedList, std::vector<uint8_t>{0xFF, 0xFF, 0, 0});
    AddSilentSongs(rom_.Builder(), {102, 103, 106, 107, 108, kOptionsPrepSong});
    PutHelpBoxGraphics(rom_.Builder());
    if (readable_) {
      PutReadableFont(rom_.Builder());
      for (const auto& [id, text] : texts_) rom_.SetText(id, text);
    } else {
      PutTestFont(rom_.Builder());
    }
    MapPlan plan;
    plan.width = 12;
    plan.height = 10;
    plan.numbers.assign(120, ascii_terrain::kPlain);
    AddChapterMap(kOptionsChapter, plan);
    LoadMap(kOptionsChapter);
    SoundInit();
    ProcSystemInit();
    InitKeyState(gKeyState);
    WipeAllUnitRecords();
    for (int id = 1; id <= 2; ++id) {
      MapUnit* unit = UnitBySlot(id);
      WipeUnitRecord(unit);
      unit->character = CharacterSheetOf(id);
      unit->unitClass = ClassSheetOf(1);
      unit->maxHp = unit->hp = 20;
      unit->x = static_cast<uint8_t>(id);
    }
    GameOptions() = 0x20;
    driver_.WatchSounds({102, 103, 106, 107, 108, kOptionsPrepSong});
  }

  // Starts the screen and plays frames until its loop reads keys.
  Proc* Open(const std::function<void()>& start) {
    start();
    Proc* config = nullptr;
    EXPECT_GE(driver_.RunUntil(
                  [&] {
                    config = ProcFindByScript(kOptionsMapScript);
                    if (!config) config = ProcFindByScript(kOptionsPrepScript);
                    if (!config) config = ProcFindByScript(kOptionsWorldMapScript);
                    return config && config->routine == OptionsMenuLoop && config->holdCount == 0;
                  },
                  200),
              0);
    driver_.Start();
    return config;
  }

  void Tap(uint16_t keys, int after = 6) { driver_.Play(KeyScript().Tap(keys, after)); }
  std::vector<int> Sounds() {
    std::vector<int> sounds = driver_.Values(ScreenEvent::kSound);
    driver_.Clear();
    return sounds;
  }
  // The highlighted row moved to `row` with the view around it.
  static void Highlight(int row) {
    gOptionsScreen.row = static_cast<int16_t>(row);
    gOptionsScreen.topRow = static_cast<int16_t>(row < 4 ? 0 : row - 4 > 7 ? 7 : row - 4);
    gOptionsScreen.rowsScrollY = static_cast<int16_t>(16 * gOptionsScreen.topRow);
  }

  ScreenDriver driver_;
  bool readable_ = false;  // the readable font and texts_
  std::map<int, std::string> texts_;
};

TEST_F(OptionsScreenTest, ValuesStopAtBothEndsAndEachChangeSoundsAfterTheStore) {
  struct Case {
    const char* name;
    int row;
    int before;
    uint16_t key;
    int after;
    std::vector<int> sounds;
  };
  const Case cases[] = {
      {"battle display 2 -> per unit", kRowBattleDisplay, 2, kKeyRight, 3, {103}},
      {"battle display stops at per unit", kRowBattleDisplay, 3, kKeyRight, 3, {}},
      {"text speed stops at 0", kRowTextSpeed, 0, kKeyLeft, 0, {}},
      {"text speed 2 -> 3", kRowTextSpeed, 2, kKeyRight, 3, {103}},
      {"text speed stops at 3", kRowTextSpeed, 3, kKeyRight, 3, {}},
      {"unit window stops at its third value", kRowUnitWindow, 2, kKeyRight, 2, {}},
      {"unit window 2 -> 1", kRowUnitWindow, 2, kKeyLeft, 1, {103}},
      {"sound effects off: silent", kRowSounds, 0, kKeyRight, 1, {}},
      {"sound effects on: heard", kRowSounds, 1, kKeyLeft, 0, {103}},
  };
  Proc* config = Open([] { StartOptionsScreen(); });
  ASSERT_NE(config, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Highlight(c.row);
    StoreOptionValue(kOptionRowOrder[c.row], c.before);
    Sounds();
    Tap(c.key);
    EXPECT_EQ(GetOptionValue(kOptionRowOrder[c.row]), c.after);
    EXPECT_EQ(Sounds(), c.sounds);
  }
}

TEST_F(OptionsScreenTest, RowsScrollKeepingTheHighlightOffTheEdges) {
  struct Case {
    const char* name;
    int row, topRow;
    uint16_t key;
    int newRow, newTopRow;
  };
  const Case cases[] = {
      {"down from row 4 scrolls", 4, 0, kKeyDown, 5, 1},
      {"down from row 3 does not", 3, 0, kKeyDown, 4, 0},
      {"down to the last row does not", 11, 7, kKeyDown, 12, 7},
      {"down on the last row: nothing", 12, 7, kKeyDown, 12, 7},
      {"up to row 0 scrolls back", 1, 1, kKeyUp, 0, 0},
      {"up on row 0: nothing", 0, 0, kKeyUp, 0, 0},
  };
  Proc* config = Open([] { StartOptionsScreen(); });
  ASSERT_NE(config, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gOptionsScreen.row = static_cast<int16_t>(c.row);
    gOptionsScreen.topRow = static_cast<int16_t>(c.topRow);
    gOptionsScreen.rowsScrollY = static_cast<int16_t>(16 * c.topRow);
    Sounds();
    driver_.Frame(c.key);
    const bool scrolls = c.newTopRow != c.topRow;
    EXPECT_EQ(ProcUserArea<OptionsProcState>(config)->scrollStep != 0, scrolls);
    for (int n = 0; n < 6; ++n) driver_.Frame();
    EXPECT_EQ(gOptionsScreen.row, c.newRow);
    EXPECT_EQ(gOptionsScreen.topRow, c.newTopRow);
    EXPECT_EQ(gOptionsScreen.rowsScrollY, 16 * c.newTopRow) << "16 pixels in 4 frames";
    EXPECT_EQ(Sounds(), c.newRow != c.row ? std::vector<int>{102} : std::vector<int>{});
  }
}

// A row's icon is the 2 x 2 block of the icon sheet whose first tile the
// row names, its upper bits doubled: the sheet holds eight icons to a row of
// sixteen tiles, so an icon's lower half is the sheet's next row, and no two
// options share a tile (the first option's lower half is not the ninth's
// upper half).
TEST_F(OptionsScreenTest, EachRowsIconIsItsOwnTwoByTwoBlockOfTheSheet) {
  ASSERT_NE(Open([] { StartOptionsScreen(); }), nullptr);
  std::map<int, int> ownerOfTile;  // background tile to option row
  auto check = [&](int row) {
    SCOPED_TRACE(row);
    const int tileRow = (2 * row + 5) % 32;
    const uint16_t* at = BgMapBuffer(1) + 32 * tileRow + 2;
    const int first = at[0] & 0x3FF;
    EXPECT_EQ(at[0] >> 12, 4) << "palette 4";
    EXPECT_EQ(at[1] & 0x3FF, first + 1);
    EXPECT_EQ(at[32] & 0x3FF, first + 16) << "the sheet's next row";
    EXPECT_EQ(at[33] & 0x3FF, first + 17);
    for (const int offset : {0, 1, 32, 33}) {
      const auto [place, fresh] = ownerOfTile.emplace(at[offset] & 0x3FF, row);
      EXPECT_TRUE(fresh) << "tile " << (at[offset] & 0x3FF) << " is row " << place->second << "'s too";
    }
  };
  for (int row = 0; row < 6; ++row) check(row);
  // The rows below scroll in, each drawn as it comes.
  for (int tap = 1; tap < kOptionRowCount; ++tap) {
    const int top = gOptionsScreen.topRow;
    Tap(kKeyDown);
    if (gOptionsScreen.topRow != top) check(gOptionsScreen.row + 1);
  }
  EXPECT_EQ(ownerOfTile.size(), 4u * kOptionRowCount);
}

TEST_F(OptionsScreenTest, MusicStopsAtOnceAndComesBackWithThePreparationsSong) {
  Proc* holder = ProcSpawn(kOptionsTestHolder, ProcTree(3));
  Proc* config = Open([holder] { StartOptionsFromPrep(holder); });
  ASSERT_NE(config, nullptr);
  EXPECT_TRUE(gOptionsScreen.origin & kOptionsFromPrep);
  Highlight(kRowMusic);
  Tap(kKeyRight);
  EXPECT_TRUE(GetGameOption(OptionField::kMusicOff));
  EXPECT_EQ(GetPlayingSongId(), 0) << "ended at once";
  Sounds();
  Tap(kKeyLeft, 60);
  EXPECT_FALSE(GetGameOption(OptionField::kMusicOff));
  EXPECT_EQ(Sounds(), (std::vector<int>{103, kOptionsPrepSong}));
}

TEST_F(OptionsScreenTest, TheWindowColourReloadsTheSkinAndTheScreenKeepsItsState) {
  Proc* config = Open([] { StartOptionsScreen(); });
  ASSERT_NE(config, nullptr);
  const auto* state = reinterpret_cast<const uint8_t*>(&gOptionsScreen);
  const auto* scratch = ConsoleAddress<const uint8_t>(kOptionsScratch);
  EXPECT_TRUE(state + sizeof gOptionsScreen <= scratch || state >= scratch + 0x1000)
      << "not in the scratch area the skin is unpacked into";
  Highlight(kRowWindowColour);
  for (int colour = 1; colour <= 3; ++colour) {
    Tap(kKeyRight);
    EXPECT_EQ(GetGameOption(OptionField::kWindowColor), static_cast<uint32_t>(colour));
  }
  std::memset(ConsoleAddress<uint8_t>(kOptionsScratch), 0x5A, 0x200);  // as a skin would
  Tap(kKeyUp);
  EXPECT_EQ(gOptionsScreen.row, kRowWindowColour - 1);
  EXPECT_EQ(gOptionsScreen.rowCount, kOptionRowCount);
}

TEST_F(OptionsScreenTest, PerUnitAndAOpenTheUnitListAndTheScreenComesBackOnRowZero) {
  Proc* config = Open([] { StartOptionsScreen(); });
  ASSERT_NE(config, nullptr);
  Tap(kKeyA);
  EXPECT_EQ(ProcFindByScript(kUnitListAnimationScript), nullptr) << "A only on the per-unit value";
  Highlight(kRowBattleDisplay);
  StoreOptionValue(0, 3);
  Sounds();
  Tap(kKeyA, 20);
  EXPECT_EQ(Sounds(), std::vector<int>{106});
  Proc* list = ProcFindByScript(kUnitListAnimationScript);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(ProcUserArea<UnitListState>(list)->listMode, kUnitListModeAnimations);
  EXPECT_EQ(list->parent, config) << "a blocking child";
  Tap(kKeyB, 40);
  EXPECT_EQ(ProcFindByScript(kUnitListAnimationScript), nullptr);
  ASSERT_GE(
      driver_.RunUntil([&] { return config->routine == OptionsMenuLoop && config->holdCount == 0; }, 100), 0);
  EXPECT_EQ(gOptionsScreen.row, 0) << "set up again";
  Tap(kKeyB, 40);
  EXPECT_EQ(ProcFindByScript(kOptionsMapScript), nullptr);
  EXPECT_EQ(logicLock, 0) << "the pause is balanced";
}

// The marker beside the per-unit value blinks between two frames of the
// menu sprite sheet, a single row of 16 x 8 arrow frames (tiles 0-11): it
// shows the sheet's ink, and nothing of the sprite tiles past the sheet,
// whatever an earlier screen left there (the row under it included).
TEST_F(OptionsScreenTest, TheMarkerShowsTheMenuSheetAndNothingPastIt) {
  constexpr int kSheetTile = 128;
  constexpr int kSheetTiles = 12;
  rom_.Builder().PutBytes(kMenuSpriteSheet, EncodeLz77(std::vector<uint8_t>(kSheetTiles * 32, 0x11)));
  rom_.Builder().Put16(kMenuSpritePalette + 2, 0x001F);
  rom_.Builder().Put16(kMenuSpritePalette + 4, 0x03E0);
  rom_.Install();
  ASSERT_NE(Open([] { StartOptionsScreen(); }), nullptr);
  Highlight(kRowBattleDisplay);
  StoreOptionValue(0, 3);
  uint8_t* tiles = ConsoleAddress<uint8_t>(kObjVramBase + 32u * kSheetTile);
  const auto fill = [&](int first, int last, uint8_t byte) {
    std::fill(tiles + 32 * first, tiles + 32 * (last + 1), byte);
  };
  for (int blink = 0; blink < 2; ++blink) {
    SCOPED_TRACE(blink);
    for (int n = 0; n < 8; ++n) driver_.Frame();
    const std::vector<uint32_t> shown = RenderShownPicture();
    const std::vector<uint8_t> sheet(tiles, tiles + 32 * kSheetTiles);
    fill(0, kSheetTiles - 1, 0);
    EXPECT_FALSE(RenderShownPicture() == shown) << "the marker draws from the sheet";
    std::copy(sheet.begin(), sheet.end(), tiles);
    fill(kSheetTiles, 63, 0x22);
    EXPECT_TRUE(RenderShownPicture() == shown) << "no tile past the sheet shows";
    fill(kSheetTiles, 63, 0);
  }
}

// The marker's two looks are the sheet's first arrow frame and its third,
// each 8 frames: with every 16 x 8 frame of the sheet in a colour of its
// own, the marker's place shows the first frame's colour, then the
// third's, and no other frame's.
TEST_F(OptionsScreenTest, TheMarkerBlinksBetweenTheSheetsFirstAndThirdArrows) {
  constexpr int kArrowFrames = 6;
  constexpr int kArrowFrameBytes = 2 * 32;
  std::vector<uint8_t> sheet(kArrowFrames * kArrowFrameBytes);
  for (int frame = 0; frame < kArrowFrames; ++frame)
    std::fill_n(sheet.begin() + frame * kArrowFrameBytes, kArrowFrameBytes,
                static_cast<uint8_t>(0x11 * (frame + 1)));
  rom_.Builder().PutBytes(kMenuSpriteSheet, EncodeLz77(sheet));
  // Colour n + 1 is frame n's: a red of its own.
  const auto colour = [](int frame) { return static_cast<uint16_t>(4 * (frame + 1) + 3); };
  for (int frame = 0; frame < kArrowFrames; ++frame)
    rom_.Builder().Put16(kMenuSpritePalette + 2 * (frame + 1), colour(frame));
  rom_.Install();
  ASSERT_NE(Open([] { StartOptionsScreen(); }), nullptr);
  Highlight(kRowBattleDisplay);
  StoreOptionValue(0, 3);
  // The arrow frames whose colour shows in the marker's 16 x 8 box.
  const auto framesShown = [&colour] {
    const std::vector<uint32_t> picture = RenderShownPicture();
    std::set<int> frames;
    for (int y = 40; y < 48; ++y)
      for (int x = 192; x < 208; ++x)
        for (int frame = 0; frame < kArrowFrames; ++frame)
          if (picture[static_cast<size_t>(y * kScreenWidth + x)] == BgrToAbgr(colour(frame)))
            frames.insert(frame);
    return frames;
  };
  std::set<std::set<int>> looks;
  for (int n = 0; n < 16; ++n) {
    driver_.Frame();
    looks.insert(framesShown());
  }
  EXPECT_EQ(looks, (std::set<std::set<int>>{{0}, {2}}));
}

TEST_F(OptionsScreenTest, FromThePreparationsWithNobodyTakingPartAIsIgnored) {
  for (int id = 1; id <= 2; ++id) UnitBySlot(id)->state |= kUnitUndeployed;
  BuildPrepUnitList();
  Proc* holder = ProcSpawn(kOptionsTestHolder, ProcTree(3));
  Proc* config = Open([holder] { StartOptionsFromPrep(holder); });
  ASSERT_NE(config, nullptr);
  StoreOptionValue(0, 3);
  Tap(kKeyA, 20);
  EXPECT_EQ(ProcFindByScript(kUnitListAnimationScript), nullptr);
  EXPECT_EQ(config->routine, OptionsMenuLoop);
}

TEST_F(OptionsScreenTest, TheWorldMapScriptMarksItsOriginAndEndsOnB) {
  Proc* holder = ProcSpawn(kOptionsTestHolder, ProcTree(3));
  Proc* config = Open([holder] { StartOptionsScreenFromWorldMap(holder); });
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(gOptionsScreen.origin, kOptionsFromWorldMap);
  Highlight(5);
  Tap(kKeyB, 40);
  EXPECT_EQ(ProcFindByScript(kOptionsWorldMapScript), nullptr);
  EXPECT_EQ(holder->holdCount, 0);
  config = Open([holder] { StartOptionsScreenFromWorldMap(holder); });
  EXPECT_EQ(gOptionsScreen.row, 0) << "reopened on row 0";
}

TEST_F(OptionsScreenTest, TheTitleShowsAtTheTopAndTheMapInterfaceColoursAreLoaded) {
  std::vector<uint16_t> colours(32);
  for (int i = 0; i < 32; ++i) colours[i] = static_cast<uint16_t>(0x1000 + 3 * i);
  for (int i = 0; i < 32; ++i) rom_.Builder().Put16(kMapUiPalettesAddress + 2 * i, colours[i]);
  rom_.Install();
  for (int i = 0; i < 32; ++i) gPaletteBuffer[256 + i] = 0;
  ASSERT_NE(Open([] { StartOptionsScreen(); }), nullptr);
  // The first of the two; the scroll bar takes the second.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(gPaletteBuffer[256 + i], colours[i]) << "sprite colour " << i;

  // Three 32 x 16 sprites side by side from tile 192, every frame.
  driver_.Frame();
  const std::vector<QueuedSprite> queued = QueuedInLayer(4);
  const QueuedSprite* title = nullptr;
  for (const QueuedSprite& q : queued)
    if (q.x == 18 && q.y == 8) title = &q;
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->tileBase & 0x3FF, 192);
  ASSERT_EQ(title->list[0], 3);
  for (int k = 0; k < 3; ++k) {
    const uint16_t* piece = title->list + 1 + 3 * k;
    EXPECT_EQ(piece[0] & 0xC000, 0x4000) << "wide";
    EXPECT_EQ(piece[1] & 0xC000, 0x8000) << "32 x 16";
    EXPECT_EQ(piece[1] & 0x1FF, 32 * k);
    EXPECT_EQ(piece[2] & 0x3FF, 4 * k) << "rows of 32 tiles";
  }
}

// The title is drawn in sprite palette 2, which the set-up fills with the
// screen's colours (ROM 0x08A99820): they stay there once the cursor object
// has started, and after a window-colour change.
TEST_F(OptionsScreenTest, TheTitleKeepsTheScreensOwnColours) {
  std::vector<uint16_t> own(16);
  for (int i = 0; i < 16; ++i) {
    own[i] = static_cast<uint16_t>(0x2000 + 5 * i);
    rom_.Builder().Put16(0x08A99820 + 2 * i, own[i]);
  }
  for (int i = 0; i < 32; ++i) rom_.Builder().Put16(0x087AA9C0 + 2 * i, static_cast<uint16_t>(0x3000 + i));
  rom_.Install();
  ASSERT_NE(Open([] { StartOptionsScreen(); }), nullptr);
  driver_.Frame();
  const auto bank = [] {
    return std::vector<uint16_t>(gPaletteBuffer + 256 + 32, gPaletteBuffer + 256 + 48);
  };
  EXPECT_EQ(bank(), own) << "after the set-up";
  Highlight(kRowWindowColour);
  Tap(kKeyRight);
  ASSERT_EQ(GetGameOption(OptionField::kWindowColor), 1u);
  EXPECT_EQ(bank(), own) << "after a window-colour change";
}

TEST_F(OptionsScreenTest, TheFrameMapGoingThroughTheScratchAreaLeavesTheWindowSkinWhole) {
  PutReadableWindowSkins(rom_.Builder());
  std::vector<uint8_t> frame = {29, 19};
  for (int n = 0; n < 30 * 20; ++n) frame.insert(frame.end(), {5, 0});
  PutCompressed(rom_.Builder(), 0x08A9973C, frame);
  rom_.Install();
  ASSERT_NE(Open([] { StartOptionsScreen(); }), nullptr);
  std::vector<uint8_t> skin(0x2000);
  LoadWindowTilesSecondary(skin.data());
  const uint8_t* shown = ConsoleAddress<const uint8_t>(0x06000000);
  EXPECT_TRUE(std::equal(skin.begin(), skin.begin() + 0x400, shown)) << "the skin's tiles in video memory";
  EXPECT_EQ(BgMapBuffer(2)[0], 0x1005) << "the frame, in palette 1";
}

}  // namespace

namespace {

// The battle display row's name and values at their limits. The name stands
// from x 32 and ends before the box of the hand that points at the first
// value (drawn at x 110, from 14 before); each value's label stands from 8
// before its place up to the next value's, the last up to the per-unit
// marker at x 192. Each is judged by its ink: texts whose ink ends on their
// room's last pixel (their last letter's blank column past it) read whole;
// wider ones end on a whole letter there, each still read apart from the
// next.
class OptionsRoomsTest : public OptionsScreenTest, public testing::WithParamInterface<int> {
 protected:
  static constexpr int kNameRoom = 112 - 2 - kPointingHandReach - 32;
  // The labels' rooms: 1 and 2 up to the next value's; "off" is also the
  // last value of other rows, but its narrowest room is here; per unit up to
  // the marker.
  static constexpr int kLabelRooms[4] = {127 - 112, 142 - 127, 165 - 142, 192 - (165 - 8)};
  static constexpr int kLabels[4] = {229, 230, 228, 237};

  void SetUp() override {
    readable_ = true;
    // One pixel wider than the room: the last letter's blank column.
    texts_[182] = ReadableWidened("Show", kNameRoom + 1 + GetParam());
    const char* bases[4] = {" 1", " 2", " No", " Unit"};
    for (int v = 0; v < 4; ++v)
      texts_[kLabels[v]] = ReadableWidened(bases[v], kLabelRooms[v] + 1 + GetParam());
    OptionsScreenTest::SetUp();
  }
};

TEST_P(OptionsRoomsTest, TheNameAndTheValuesEndWithinTheirRooms) {
  ASSERT_NE(Open([] { StartOptionsScreen(); }), nullptr);
  std::string expected = ReadableTextInField(texts_[182], kNameRoom);
  if (GetParam() == 0) {
    EXPECT_EQ(expected, texts_[182]) << "whole";
  }
  for (int v = 0; v < 4; ++v) {
    const std::string shown = ReadableTextInField(texts_[kLabels[v]], kLabelRooms[v]);
    if (GetParam() == 0) {
      EXPECT_EQ(shown, texts_[kLabels[v]]) << "whole";
    }
    expected += shown;
  }
  std::string row;
  for (const ReadTextLine& line : ReadBgText(1))
    if (line.row == 5) row = OneSpaced(line.text);
  EXPECT_EQ(row, expected);
}

INSTANTIATE_TEST_SUITE_P(AsWideAsTheirRoomsAndWider, OptionsRoomsTest, testing::Values(0, 1, 10));

}  // namespace
