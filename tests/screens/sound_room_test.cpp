// The sound room: the listed songs and percent from the heard-song record,
// the grid's cursor and scroll, the shuffle, random play's playlist and the
// level meters' reading.
#include "screens/sound_room.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "data/sound_room_songs.h"
#include "engine/core/key_state.h"
#include "engine/core/play_clock.h"
#include "engine/display/palette.h"
#include "engine/display/scanline_effects.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/copy.h"
#include "engine/sound/music_control.h"
#include "engine/sound/music_player.h"
#include "engine/sound/records.h"
#include "engine/ui/common.h"
#include "port/core/io_registers.h"
#include "rules/mapview/map_camera.h"
#include "rules/save/save_memory.h"
#include "tests/harness/encoders.h"
#include "tests/harness/map_interface_rom.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/picture_text.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/save_image_builder.h"
#include "tests/harness/screen_driver.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

constexpr ProcCommand kSoundRoomTestParent[] = {ProcCmdName("PARENT"), ProcCmdHalt(), ProcCmdEnd()};

// The room's tile blocks on BG1, each of one entry in one column (blocks
// store their rows bottom first; the rows here are all alike): the grid's
// frame marks column 20, the side pieces column 1, and the bar fills its
// 24 x 3 tiles.
constexpr uint16_t kSoundRoomFrameMark = 0x11;
constexpr uint16_t kSoundRoomSideMark = 0x22;
constexpr uint16_t kSoundRoomBarMark = 0x33;
constexpr uint16_t kSoundRoomPanelMark = 0x44;
constexpr int kSoundRoomFrameColumn = 20;
constexpr int kSoundRoomSideColumn = 1;

std::vector<uint8_t> SoundRoomBlock(int width, int height, int markColumn, uint16_t mark) {
  std::vector<uint8_t> block = {static_cast<uint8_t>(width - 1), static_cast<uint8_t>(height - 1)};
  for (int i = 0; i < width * height; ++i) {
    const uint16_t entry = markColumn < 0 || i % width == markColumn ? mark : 0;
    block.push_back(static_cast<uint8_t>(entry));
    block.push_back(static_cast<uint8_t>(entry >> 8));
  }
  return block;
}

// The room's pictures (its frame's tiles): four tiles of one fill.
constexpr size_t kSoundRoomPictureBytes = 4 * 32;
constexpr uint8_t kSoundRoomPictureFill = 0x5A;

// Two sheets of a language and three palettes the room loads.
std::vector<uint8_t> SoundRoomSheet(uint8_t fill) { return std::vector<uint8_t>(32 * 8, fill); }

class SoundRoomTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    AddSilentSongs(rom.Builder(), {101, 102, 103, 106, 107, 108});
    if (readable_) {
      PutReadableFont(rom.Builder());
      PutReadableWindowSkins(rom.Builder());
      rom.SetText(1420, "Heard");
      rom.SetText(1424, "%");
    } else {
      PutTestFont(rom.Builder());
      PutTestFontColours(rom.Builder());
    }
    for (int k = 0; k < kSoundRoomSongCount; ++k)
      rom.SetText(static_cast<int>(kSoundRoomSongs[k].nameId), "Abcd");
    for (const auto& [k, name] : songNames_) rom.SetText(static_cast<int>(kSoundRoomSongs[k].nameId), name);
    for (const auto& [id, text] : texts_) rom.SetText(id, text);
    RomBuilder& b = rom.Builder();
    map_interface_rom::PutMapInterfaceSheet(b);
    b.PutBytes(0x08B03254, SoundRoomBlock(30, 2, kSoundRoomFrameColumn, kSoundRoomFrameMark));
    b.PutBytes(0x08B03530, SoundRoomBlock(4, 2, kSoundRoomSideColumn, kSoundRoomSideMark));
    b.PutBytes(0x08B036B8, SoundRoomBlock(24, 3, -1, kSoundRoomBarMark));
    b.PutBytes(0x08B03334, SoundRoomBlock(4, 8, kSoundRoomSideColumn, kSoundRoomPanelMark));
    // The room's own pictures, and the scrolling backdrop's, which every
    // screen with the backdrop unpacks to background 3's tiles.
    b.PutBytes(0x08B03694, EncodeLz77(std::vector<uint8_t>(kSoundRoomPictureBytes, kSoundRoomPictureFill)));
    b.PutBytes(kBackdropTilesRom, EncodeLz77(std::vector<uint8_t>(0x800, 0x33)));
    const uint32_t labels = b.Add(EncodeLz77(SoundRoomSheet(0x45)));
    const uint32_t panel = b.Add(EncodeLz77(SoundRoomSheet(0x67)));
    for (int language = 0; language < 5; ++language) {
      b.Put32(0x08A910A0 + 4u * static_cast<uint32_t>(language), labels);
      b.Put32(0x08AEDB44 + 4u * static_cast<uint32_t>(language), panel);
    }
    for (int colour = 0; colour < 48; ++colour)
      b.Put16((colour < 32 ? 0x08B0A618 : 0x08B05D1C - 64) + 2u * static_cast<uint32_t>(colour),
              static_cast<uint16_t>(0x100 + colour));
    rom.Install();
    SoundInit();
    ProcSystemInit();
    InitKeyState(gKeyState);
    WritePlayFrameCounter(1000);
  }

  // The first `count` songs of the table heard.
  static void HearFirst(int count) {
    SaveImageBuilder image;
    for (int k = 0; k < count; ++k) image.UnlockSong(kSoundRoomSongs[k].song);
  }

  void Open() {
    StartSoundRoom(ProcSpawn(kSoundRoomTestParent, ProcTree(3)));
    driver.WatchSounds({102, 108});
    driver.WatchScript(kSoundRoomScript, "room");
    driver.Start();
    ASSERT_GE(driver.RunUntil([] { return IsAtGrid(); }, 200), 0);
  }

  static SoundRoomState* Room() { return FirstProcState<SoundRoomState>(kSoundRoomScript); }
  static bool IsAtGrid() {
    Proc* proc = ProcFindByScript(kSoundRoomScript);
    return proc && proc->routine != nullptr && !IsMusicSwitchRunning() && Room()->scrollDir == 0 &&
           Room()->cellCount != 0 && !IsBrightnessFadeInRunning();
  }

  RulesRom rom;
  ScreenDriver driver;
  bool readable_ = false;                 // the readable font in place of the test font
  std::map<int, std::string> songNames_;  // by position, in place of "Abcd"
  std::map<int, std::string> texts_;      // other texts, by message id
};

TEST_F(SoundRoomTest, PercentAndListedSongsFollowTheHeardRecord) {
  struct Case {
    int heard;
    int percent;
  };
  for (const Case& c : {Case{0, 0}, Case{35, 50}, Case{69, 100}}) {
    SCOPED_TRACE(c.heard);
    HearFirst(c.heard);
    SetUnlockRecordBit(nullptr, 117);  // the bonus songs are not in the table
    SetUnlockRecordBit(nullptr, 118);
    SoundRoomState room{};
    BuildSoundRoomList(&room);
    EXPECT_EQ(room.percent, c.percent);
    EXPECT_EQ(room.cellCount, 69);
    for (int k = 0; k < kSoundRoomSongCount; ++k)
      EXPECT_EQ(IsSoundRoomPositionListed(&room, k), k < c.heard) << k;
  }
}

TEST_F(SoundRoomTest, TableHasItsSongsLengthsAndNames) {
  EXPECT_EQ(CountSoundRoomSongs(), 69);
  EXPECT_EQ(kSoundRoomSongs[69].song, -1);
  EXPECT_EQ(kSoundRoomSongs[16].song, 18);
  EXPECT_EQ(kSoundRoomSongs[17].song, 17);
  EXPECT_EQ(kSoundRoomSongs[45].song, 68);
  EXPECT_EQ(kSoundRoomSongs[46].song, 69);
  EXPECT_EQ(kSoundRoomSongs[47].song, 46);
  EXPECT_EQ(kSoundRoomSongs[68].song, 70);
  EXPECT_EQ(kSoundRoomSongs[32].nameId, 1935u);
  EXPECT_EQ(kSoundRoomSongs[33].nameId, 1934u);
  EXPECT_EQ(kSoundRoomSongs[34].nameId, 1936u);
  EXPECT_EQ(kSoundRoomSongs[0].frames, 2640u);
  EXPECT_EQ(kSoundRoomSongs[68].frames, 9360u);
}

TEST_F(SoundRoomTest, InvalidRecordListsNothingAndARefuses) {
  SaveImageBuilder().UnlockSong(kSoundRoomSongs[0].song);
  const uint8_t junk = 0x5A;
  WriteSaveRam(&junk, SaveRamAddress(kHeardSongsOffset + 32), 1);  // the checksum no longer fits
  Open();
  EXPECT_EQ(Room()->percent, 0);
  EXPECT_EQ(Room()->listed[0] | Room()->listed[1] | Room()->listed[2], 0u);
  driver.Clear();
  driver.Play(KeyScript().Tap(kKeyA, 2));
  EXPECT_EQ(driver.Values(ScreenEvent::kSound), std::vector<int>{108});
  EXPECT_EQ(Room()->elapsed, 0);
  // With nothing listed Select has nothing to shuffle: the grid stays.
  driver.Play(KeyScript().Tap(kKeySelect, 3));
  EXPECT_EQ(Room()->randomPlay, 0);
  EXPECT_TRUE(IsAtGrid());
}

TEST_F(SoundRoomTest, CursorStepsByColumnAndRowAndScrollsAtTheEdges) {
  HearFirst(69);
  Open();
  struct Case {
    const char* name;
    int from;
    uint16_t scroll;
    uint16_t key;
    bool holdL;
    int to;
    int scrollDir;
  };
  const Case cases[] = {
      {"left in column 0 stays", 4, 0, kKeyLeft, false, 4, 0},
      {"right in column 3 stays", 3, 0, kKeyRight, false, 3, 0},
      {"right steps", 1, 0, kKeyRight, false, 2, 0},
      {"down steps a row", 1, 0, kKeyDown, false, 5, 0},
      {"up at the top row stays", 2, 0, kKeyUp, false, 2, 0},
      {"down past the last cell stays", 66, 208, kKeyDown, false, 66, 0},
      {"down from the fourth visible row scrolls", 13, 0, kKeyDown, false, 17, 1},
      {"up to the top visible row scrolls back", 8, 32, kKeyUp, false, 4, -1},
      {"left wins over down", 5, 0, kKeyLeft | kKeyDown, false, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Room()->cursor = static_cast<uint8_t>(c.from);
    Room()->scroll = c.scroll;
    Room()->scrollDir = 0;
    driver.Frame(c.key | (c.holdL ? kKeyL : 0));
    EXPECT_EQ(Room()->cursor, c.to);
    EXPECT_EQ(Room()->scrollDir, c.scrollDir);
    if (c.scrollDir != 0) {
      EXPECT_EQ(Room()->scroll, c.scroll + 4 * c.scrollDir) << "the scroll moves in the same frame";
    }
    driver.RunUntil([] { return Room()->scrollDir == 0; }, 10);
    driver.Frame();
  }
}

TEST_F(SoundRoomTest, HoldingLMovesEveryFrameAndScrollsEightPixels) {
  HearFirst(69);
  Open();
  driver.Frame(kKeyL | kKeyDown);
  driver.Frame(kKeyL | kKeyDown);
  driver.Frame(kKeyL | kKeyDown);
  EXPECT_EQ(Room()->cursor, 12) << "held keys act every frame with L";
  driver.Frame(kKeyL | kKeyDown);
  EXPECT_EQ(Room()->cursor, 16);
  EXPECT_EQ(Room()->scrollDir, 1);
  EXPECT_EQ(Room()->scroll, 8);
  driver.Frame(kKeyL);
  EXPECT_EQ(Room()->scroll, 16);
  EXPECT_EQ(Room()->scrollDir, 0);
}

TEST_F(SoundRoomTest, ShuffleIsFixedByTheClock) {
  SoundRoomState room{};
  for (int k : {0, 3, 4, 10, 20, 33, 50, 68}) room.listed[k / 32] |= 1u << (k % 32);
  room.cursor = 10;
  WritePlayFrameCounter(1000);
  ASSERT_TRUE(ShuffleSoundRoomPlaylist(&room));
  std::vector<int> order;
  for (int i = 0; i < kSoundRoomPlaylistSize && gSoundRoomPlaylist[i] != kSoundRoomPlaylistEmpty; ++i)
    order.push_back(gSoundRoomPlaylist[i]);
  std::vector<int> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<int>{0, 3, 4, 10, 20, 33, 50, 68})) << "each listed song once";
  EXPECT_EQ(order, (std::vector<int>{0, 20, 33, 50, 4, 10, 3, 68}));
  EXPECT_EQ(order[room.playlistPos], 10) << "the playlist starts at the cursor's song";
  EXPECT_EQ(room.randomPlay, 1);

  // A clock only a damaged save holds: the order stays a permutation.
  WritePlayFrameCounter(0xFFFFFFF0u);
  ASSERT_TRUE(ShuffleSoundRoomPlaylist(&room));
  std::vector<int> late(gSoundRoomPlaylist, gSoundRoomPlaylist + 8);
  std::sort(late.begin(), late.end());
  EXPECT_EQ(late, sorted);
  EXPECT_EQ(gSoundRoomPlaylist[8], kSoundRoomPlaylistEmpty);

  SoundRoomState none{};
  EXPECT_FALSE(ShuffleSoundRoomPlaylist(&none));
}

TEST_F(SoundRoomTest, RandomPlayWrapsThePlaylistAfterItsLastEntry) {
  SaveImageBuilder()
      .UnlockSong(kSoundRoomSongs[0].song)
      .UnlockSong(kSoundRoomSongs[5].song)
      .UnlockSong(kSoundRoomSongs[9].song);
  Open();
  driver.Play(KeyScript().Tap(kKeySelect));
  ASSERT_GE(
      driver.RunUntil([] { return Room()->randomPlay && !Room()->waitingNext && Room()->elapsed > 0; }, 400),
      0);
  driver.Play(KeyScript().Idle(30));  // the bar slides in, then a pause
  std::vector<int> played = {Room()->playing};
  for (int song = 0; song < 3; ++song) {
    Room()->elapsed = static_cast<uint16_t>(kSoundRoomSongs[Room()->playing].frames);
    driver.Frame();
    ASSERT_EQ(Room()->waitingNext, 1);
    ASSERT_GE(driver.RunUntil([] { return !Room()->waitingNext; }, 400), 1) << "the old song fades first";
    played.push_back(Room()->playing);
  }
  ASSERT_EQ(gSoundRoomPlaylist[3], kSoundRoomPlaylistEmpty);
  const int cursorAt =
      static_cast<int>(std::find(gSoundRoomPlaylist, gSoundRoomPlaylist + 3, 0) - gSoundRoomPlaylist);
  ASSERT_LT(cursorAt, 3);
  // The first song is the one after the cursor's; after the last entry the
  // first comes again.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(played[i], gSoundRoomPlaylist[(cursorAt + 1 + i) % 3]) << i;
}

// The set-up reads the language's two sheets (to sprite tiles 0x180 and
// 0x80) and the colours beside them (to sprite palettes 8-9 and 10), and
// the pointer's hand.
TEST_F(SoundRoomTest, TheSetUpLoadsTheSheetsAndColoursOfTheLanguage) {
  uint8_t* handTile = ConsoleAddress<uint8_t>(kObjVramBase);
  std::memset(handTile, 0x77, 32);  // what the file menu left there
  Open();
  // The pointer's hand: the map interface's sheet at sprite tile 0.
  std::vector<uint8_t> sheet(0x4000);
  Decompress(ConsoleAddress<const void>(ConsoleAddress<const uint32_t>(kMapUiSheetsAddress)[0]),
             sheet.data());
  EXPECT_EQ(std::vector<uint8_t>(handTile, handTile + 32),
            std::vector<uint8_t>(sheet.begin(), sheet.begin() + 32));
  const uint8_t* labels = ConsoleAddress<const uint8_t>(kObjVramBase + 32 * 0x180);
  const uint8_t* panel = ConsoleAddress<const uint8_t>(kObjVramBase + 32 * 0x80);
  EXPECT_EQ(std::vector<uint8_t>(labels, labels + 256), SoundRoomSheet(0x45));
  EXPECT_EQ(std::vector<uint8_t>(panel, panel + 256), SoundRoomSheet(0x67));
  for (int colour = 0; colour < 48; ++colour)
    EXPECT_EQ(gPaletteBuffer[16 * (kFirstSpritePalette + 8) + colour], 0x100 + colour) << colour;
}

// The room's pictures lie where background 1, which shows its frame, takes
// its tiles from, and the backdrop unpacked after them leaves them whole.
TEST_F(SoundRoomTest, TheRoomsPicturesStayWhereItsFrameCanShowThem) {
  Open();
  const uint8_t* tiles = ConsoleAddress<const uint8_t>(kVramBase + BgTileBaseOffset(1));
  const std::vector<uint8_t> picture(kSoundRoomPictureBytes, kSoundRoomPictureFill);
  bool found = false;
  for (size_t at = 0; at + picture.size() <= 1024 * 32 && !found; at += 32)
    found = std::equal(picture.begin(), picture.end(), tiles + at);
  EXPECT_TRUE(found) << "the room's pictures are not among background 1's tiles";
}

// Random play moves the room's pieces with its panel: the grid's frame to
// the right by the grid's shift, the side pieces by the meters' place, and
// the player bar slides in to the row under the panel; at the end all
// stands as before.
TEST_F(SoundRoomTest, RandomPlayMovesTheFrameTheSidePiecesAndTheBar) {
  SaveImageBuilder().UnlockSong(kSoundRoomSongs[0].song).UnlockSong(kSoundRoomSongs[5].song);
  Open();
  const auto columnOf = [](uint16_t mark, int row) {
    const uint16_t* map = BgMapBuffer(1) + 32 * row;
    for (int column = 0; column < 32; ++column)
      if (map[column] == mark) return column;
    return -1;
  };
  const auto expect = [&](const char* when) {
    SCOPED_TRACE(when);
    const SoundRoomState* room = Room();
    const int frame = kSoundRoomFrameColumn + room->gridShift;
    EXPECT_EQ(columnOf(kSoundRoomFrameMark, 0), frame < 32 ? frame : -1) << "shift " << int{room->gridShift};
    const int side = kSoundRoomSideColumn + room->meterX;
    EXPECT_EQ(columnOf(kSoundRoomSideMark, 1), side >= 0 ? side : -1) << "meters at " << int{room->meterX};
  };
  expect("the grid");
  driver.Play(KeyScript().Tap(kKeySelect));
  bool opened = false, barShown = false;
  for (int frame = 0; frame < 60 && !barShown; ++frame) {
    driver.Frame();
    if (Room()->panelOpen == 24 && !Room()->randomPlay) continue;
    if (!Room()->randomPlay) {
      expect("the panel opens");
      opened = opened || Room()->gridShift > 0;
      continue;
    }
    const int barRow = Room()->panelY + 4;
    const uint16_t* row = BgMapBuffer(1) + 32 * barRow;
    barShown = row[3] == kSoundRoomBarMark && row[26] == kSoundRoomBarMark && row[27] != kSoundRoomBarMark &&
               BgMapBuffer(1)[32 * (barRow + 2) + 3] == kSoundRoomBarMark;
  }
  EXPECT_TRUE(opened);
  EXPECT_TRUE(barShown) << "the bar's 24 x 3 tiles under the panel";
  driver.Play(KeyScript().Idle(30).Tap(kKeySelect).Idle(60));
  ASSERT_EQ(Room()->randomPlay, 0);
  expect("back at the grid");
  for (int row = 0; row < 32; ++row)
    EXPECT_EQ(std::count(BgMapBuffer(1) + 32 * row, BgMapBuffer(1) + 32 * row + 32, kSoundRoomBarMark), 0);
}

// The player panel's map shows on the room's own layer below the frame's
// rows, at the grid and through random play; the scrolling backdrop's map
// is never written over.
TEST_F(SoundRoomTest, ThePanelKeepsToItsLayerAndTheBackdropStaysWhole) {
  SaveImageBuilder().UnlockSong(kSoundRoomSongs[0].song).UnlockSong(kSoundRoomSongs[5].song);
  Open();
  const std::vector<uint16_t> backdrop(BgMapBuffer(3), BgMapBuffer(3) + 32 * 32);
  const auto expect = [&](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_TRUE(std::equal(backdrop.begin(), backdrop.end(), BgMapBuffer(3))) << "the backdrop's map";
    for (int row = 2; row < 8; ++row)
      EXPECT_EQ(BgMapBuffer(1)[32 * row + kSoundRoomSideColumn], kSoundRoomPanelMark) << "panel row " << row;
  };
  expect("the grid");
  driver.Play(KeyScript().Tap(kKeySelect));
  ASSERT_GE(
      driver.RunUntil([] { return Room()->randomPlay && !Room()->waitingNext && Room()->elapsed > 0; }, 400),
      0);
  driver.Play(KeyScript().Idle(30));
  expect("random play");
  driver.Play(KeyScript().Tap(kKeySelect));
  ASSERT_GE(driver.RunUntil([] { return IsAtGrid() && Room()->panelOpen == 0; }, 200), 0);
  expect("back at the grid");
}

// The player's bar, its cap and marker and the meters' frames come from the
// panel sheet (sprite tile 0x80 on, palette 10), the meters' segments from
// the meter tiles (0x300 + the segment's length); none shows the pointer's
// hand at tile 0.
TEST_F(SoundRoomTest, ThePlayersPiecesAndTheMetersShowTheirTiles) {
  SaveImageBuilder().UnlockSong(kSoundRoomSongs[0].song).UnlockSong(kSoundRoomSongs[5].song);
  Open();
  driver.Play(KeyScript().Tap(kKeySelect));
  ASSERT_GE(
      driver.RunUntil([] { return Room()->randomPlay && !Room()->waitingNext && Room()->elapsed > 0; }, 400),
      0);
  driver.Play(KeyScript().Idle(30));
  gSoundRoomMeters[0][kSoundRoomMeterHistory - 1] = 13;
  gSoundRoomMeters[1][kSoundRoomMeterHistory - 1] = 0;
  driver.Frame();
  const SoundRoomState* room = Room();
  std::vector<std::vector<int>> pieces, segments;
  for (const SpriteLayerNode* node = gSpriteLayers.heads[4].next; node && node->list; node = node->next) {
    const int tile = node->tileBase & 0x3FF, palette = node->tileBase >> 12;
    if (tile >= 0x200 && tile < 0x300) continue;  // the sprite font's lines
    EXPECT_NE(tile, 0) << "at (" << node->x << ", " << node->y << ")";
    if (tile >= 0x300)
      segments.push_back({node->x, node->y, tile, palette});
    else
      pieces.push_back({node->x, node->y, tile, palette});
  }
  const int meters = 15 + 8 * room->meterX;  // x wraps at 512, as the display's
  std::sort(segments.begin(), segments.end(), [](const auto& a, const auto& b) { return a[2] > b[2]; });
  EXPECT_EQ(segments, (std::vector<std::vector<int>>{{meters & 0x1FF, 64, 0x308, 13},
                                                     {(meters + 8) & 0x1FF, 64, 0x305, 13}}));
  for (const std::vector<int>& piece : pieces) {
    EXPECT_GE(piece[2], 0x80);
    EXPECT_LT(piece[2], 0x100);
    EXPECT_EQ(piece[3], 10);
  }
  EXPECT_EQ(pieces.size(), 3u + 3u) << "the bar, its cap, the marker and three frames";
}

TEST_F(SoundRoomTest, MetersReadSamplesAsUnsignedBytes) {
  struct Case {
    const char* name;
    std::vector<uint8_t> samples;
    int first;
    int second;
  };
  const Case cases[] = {
      {"silence", {0, 0, 0}, 0, 0},
      {"a small wave", {0x00, 0x10}, 6, 6},
      {"across zero stays small", {0xFE, 0x02}, 1, 1},
      {"full swing is capped", {0x80, 0x7F}, 47, 47},
      {"half swing", {0x00, 0x7F}, 47, 47},
      {"negative half", {0xC0, 0xFF}, 23, 23},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SoundMeterReading(c.samples.data(), static_cast<int>(c.samples.size()), 0), c.first);
    EXPECT_EQ(SoundMeterReading(c.samples.data(), static_cast<int>(c.samples.size()), 1), c.second);
  }
  ResetLevelMeters();
  PushMeterSample(1, 9);
  PushMeterSample(1, 12);
  EXPECT_EQ(gSoundRoomMeters[1][kSoundRoomMeterHistory - 1], 12);
  EXPECT_EQ(gSoundRoomMeters[1][kSoundRoomMeterHistory - 2], 9);
  EXPECT_EQ(gSoundRoomMeters[0][kSoundRoomMeterHistory - 1], 0);
}

TEST_F(SoundRoomTest, MetersFollowTheMixingBuffers) {
  Open();
  SoundArea* area = CurrentSoundArea();
  ASSERT_NE(area, nullptr);
  for (int i = 0; i < kMixBufferSize; ++i) {
    area->mixBufferA[i] = static_cast<int8_t>(i % 2 ? 0x10 : 0x00);
    area->mixBufferB[i] = static_cast<int8_t>(i % 2 ? 0xFF : 0xC0);
  }
  driver.Frame();
  EXPECT_EQ(gSoundRoomMeters[0][kSoundRoomMeterHistory - 1], 6);
  EXPECT_EQ(gSoundRoomMeters[1][kSoundRoomMeterHistory - 1], 23);
  std::memset(area->mixBufferA, 0, kMixBufferSize);
  driver.Frame();
  EXPECT_EQ(gSoundRoomMeters[0][kSoundRoomMeterHistory - 1], 0) << "silence";
  EXPECT_EQ(gSoundRoomMeters[0][kSoundRoomMeterHistory - 2], 6) << "the history keeps the frame before";
}

TEST(SoundRoomTimeTest, ElapsedTimeReadsMinutesAndSeconds) {
  struct Case {
    int frames;
    const char* text;
  };
  const Case cases[] = {{0, "0:00"},    {59, "0:00"},   {60, "0:01"},   {659, "0:10"},
                        {3599, "0:59"}, {3600, "1:00"}, {9360, "2:36"}, {36000, "0:00"}};
  for (const Case& c : cases) {
    char text[kElapsedTimeChars];
    FormatElapsedTime(c.frames, text);
    EXPECT_STREQ(text, c.text) << c.frames << " frames";
  }
}

// The panel shows the playing song's name and the elapsed time as sprites
// of the room's sprite font (OBJ tile 0x200, palette 5): the name centred in
// 176 pixels of its line, the time on the line after it.
TEST_F(SoundRoomTest, ThePanelShowsTheNameAndTheTimeInTheSpriteFont) {
  SaveImageBuilder().UnlockSong(kSoundRoomSongs[0].song).UnlockSong(kSoundRoomSongs[5].song);
  Open();
  const auto column = [](int n) {
    return ConsoleAddress<const uint32_t>(kObjVramBase + 0x4000 + 32 * static_cast<uint32_t>(n));
  };
  // "Abcd": 32 pixels centred in 176 start at pixel 72, column 9.
  for (int n = 0; n < 22; ++n) EXPECT_EQ(column(n)[0] != 0, n >= 9 && n < 13) << "name column " << n;

  driver.Play(KeyScript().Tap(kKeySelect));
  ASSERT_GE(
      driver.RunUntil([] { return Room()->randomPlay && !Room()->waitingNext && Room()->elapsed > 0; }, 400),
      0);
  Room()->elapsed = 3600 + 5 * 60;
  driver.Frame();
  struct Seen {
    int x, y, tile;
  };
  std::vector<Seen> seen;
  for (const SpriteLayerNode* node = gSpriteLayers.heads[4].next; node && node->list; node = node->next)
    seen.push_back({node->x, node->y, node->tileBase});
  const auto queued = [&seen](int x, int y, int tile) {
    return std::any_of(seen.begin(), seen.end(),
                       [&](const Seen& s) { return s.x == x && s.y == y && s.tile == tile; });
  };
  const int panelY = Room()->panelY;
  // Five 32-pixel sprites and a sixth of 16 show the line's whole 176 pixels.
  for (int i = 0; i < 5; ++i)
    EXPECT_TRUE(queued(36 + 32 * i, 8 * panelY + 14, 0x5200 + 4 * i)) << "name sprite " << i;
  EXPECT_TRUE(queued(196, 8 * panelY + 14, 0x5200 + 20)) << "the name's last 16 pixels";
  EXPECT_TRUE(queued(48, 8 * panelY + 36, 0x5240)) << "the time line";
  for (int n = 0; n < 6; ++n) EXPECT_EQ(column(64 + n)[0] != 0, n < 4) << "\"1:05\", column " << n;
}

// With the readable font: the grid's numbers and the heard line read from
// the picture, over the scrolling backdrop; the first and sixth songs and
// the name of a song not heard in words of their own.
class SoundRoomPictureTest : public SoundRoomTest {
 protected:
  void SetUp() override {
    readable_ = true;
    songNames_ = {{0, "First song"}, {5, "Sixth song"}};
    texts_ = {{1971, "Nothing heard"}};
    SoundRoomTest::SetUp();
  }
  static std::string Shown() {
    std::string shown;
    for (const PictureTextLine& line : ReadShownText()) shown += line.text + "\n";
    return shown;
  }
};

TEST_F(SoundRoomPictureTest, GridNumbersAndTheHeardLineRead) {
  HearFirst(35);
  Open();
  std::string shown;
  for (const PictureTextLine& line : ReadShownText())
    shown += std::to_string(line.y) + ": " + line.text + "\n";
  EXPECT_NE(shown.find("40: Heard  50%"), std::string::npos) << shown;
  EXPECT_NE(shown.find("64: 01  02  03  04"), std::string::npos) << shown;

  // Each number stands right of the hand that points at its cell: the
  // hand's palm, 14 to 4 pixels left of the pointer's place and up to 4
  // further right as it wobbles, covers none of it.
  std::vector<uint32_t> picture = RenderShownPicture();
  for (int column = 0; column < 4; ++column)
    for (int y = 64; y < 80; ++y)
      for (int x = 96 + 32 * column - 14; x < 96 + 32 * column; ++x)
        picture[static_cast<size_t>(y * 240 + x)] = 0;
  std::string uncovered;
  for (const PictureTextLine& line : ReadPictureText(picture.data(), 240, 160))
    if (line.y == 64) uncovered = line.text;
  EXPECT_EQ(uncovered, "01  02  03  04");
}

// While the player panel is open the grid has left with its frame: none
// of its numbers shows, wrapped round or not; back at the grid they read
// again.
TEST_F(SoundRoomPictureTest, TheGridLeavesWithItsFrameWhileThePanelIsOpen) {
  HearFirst(3);
  Open();
  const auto gridShows = [] {
    for (const PictureTextLine& line : ReadShownText())
      if (line.text.find("05") != std::string::npos || line.text.find("09") != std::string::npos) return true;
    return false;
  };
  ASSERT_TRUE(gridShows());
  driver.Play(KeyScript().Tap(kKeySelect));
  ASSERT_GE(
      driver.RunUntil([] { return Room()->randomPlay && !Room()->waitingNext && Room()->elapsed > 0; }, 400),
      0);
  driver.Play(KeyScript().Idle(30));
  EXPECT_FALSE(gridShows()) << "the grid's numbers in random play";
  driver.Play(KeyScript().Tap(kKeySelect));
  ASSERT_GE(driver.RunUntil([] { return IsAtGrid() && Room()->panelOpen == 0; }, 200), 0);
  driver.Play(KeyScript().Idle(20));
  EXPECT_TRUE(gridShows()) << "back at the grid";
}

// The grid's last row holds cell 69 alone: the row it shares on the map
// with the second one shows nothing of that row's numbers.
TEST_F(SoundRoomPictureTest, TheLastRowShowsItsOneCellAlone) {
  HearFirst(kSoundRoomSongCount);
  Open();
  for (int step = 0; step < 17; ++step) {
    driver.Play(KeyScript().Tap(kKeyDown));
    ASSERT_GE(driver.RunUntil([] { return IsAtGrid(); }, 100), 0);
  }
  ASSERT_EQ(Room()->cursor, 68);
  driver.Play(KeyScript().Idle(4));
  std::vector<std::string> rows;
  for (const PictureTextLine& line : ReadShownText())
    if (line.y >= 64) rows.push_back(line.text);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back(), "69") << testing::PrintToString(rows);
}

TEST_F(SoundRoomTest, MarkerMovesAcrossTheBar) {
  EXPECT_EQ(SoundRoomMarkerX(0, 2640), 124);
  EXPECT_EQ(SoundRoomMarkerX(2640, 2640), 124 + 2640 * 66 / 2760);
}

// A song name reads centred in its line's 176 pixels, all of which the
// panel's name sprites show; one wider than the line starts at its left and
// ends on its last whole letter within it. A centring offset below 0 would
// wrap the cursor round the line: the first letter went to the line's last
// column, which no sprite shows.
class SoundRoomWideNameTest : public SoundRoomTest {
 protected:
  static std::string NameOf(int pixels) {
    std::string name = "Abcd";
    while (ReadableTextWidth(name + 'W') <= pixels) name += 'W';
    while (ReadableTextWidth(name + 'l') <= pixels) name += 'l';
    return name;
  }
  void SetUp() override {
    readable_ = true;
    songNames_ = {{0, NameOf(188)}, {5, NameOf(150)}};
    SoundRoomTest::SetUp();
  }
  // Whether the name line's column n holds ink in either tile row.
  static bool Inked(int n) {
    const auto* top = ConsoleAddress<const uint32_t>(kObjVramBase + 0x4000 + 32 * static_cast<uint32_t>(n));
    const auto* bottom = top + kSpriteTileRowBytes / 4;
    for (int w = 0; w < 8; ++w)
      if (top[w] || bottom[w]) return true;
    return false;
  }
};

TEST_F(SoundRoomWideNameTest, ANameWiderThanThePanelStartsAtItsLeftAndEndsWithinIt) {
  SaveImageBuilder().UnlockSong(kSoundRoomSongs[0].song).UnlockSong(kSoundRoomSongs[5].song);
  Open();
  ASSERT_GT(ReadableTextWidth(songNames_[0]), 176);  // wider than the room it is centred in
  for (int position : {0, 5}) {
    DrawSoundRoomSongName(position);
    const int width = ReadableTextWidth(songNames_[position]);
    // The 188-pixel name from pixel 0 to the line's end (column 21), the
    // 150-pixel one whole, centred: from pixel 13 to 162 (columns 1-20).
    const int first = width > 176 ? 0 : (176 - width) / 2 / 8;
    const int last = width > 176 ? 21 : ((176 - width) / 2 + width - 1) / 8;
    for (int n = 0; n < 32; ++n)
      EXPECT_EQ(Inked(n), n >= first && n <= last) << "song " << position << ", column " << n;
  }
}

// Random play names the song whose time it shows: before its first song
// (the one playing fades out for two seconds first) the panel names the
// song still playing, not the highlighted cell, which may be one not
// heard; then each song it plays, every one of them heard.
TEST_F(SoundRoomPictureTest, RandomPlayNamesThePlayingSongFromItsFirstFrame) {
  SaveImageBuilder().UnlockSong(kSoundRoomSongs[0].song).UnlockSong(kSoundRoomSongs[5].song);
  Open();
  // The sixth song played from the grid, then the cursor on the fifth,
  // not heard.
  for (const uint16_t key : {kKeyDown, kKeyRight, kKeyA, kKeyLeft}) {
    driver.Play(KeyScript().Tap(key));
    ASSERT_GE(driver.RunUntil([] { return IsAtGrid(); }, 100), 0);
  }
  driver.Play(KeyScript().Idle(60));
  ASSERT_EQ(Room()->playing, 5);
  ASSERT_EQ(Room()->cursor, 4);
  ASSERT_NE(Shown().find("Nothing heard"), std::string::npos) << Shown();
  driver.Play(KeyScript().Tap(kKeySelect));
  ASSERT_GE(driver.RunUntil(
                [] { return Room()->randomPlay && Room()->panelFrame == 0 && Room()->panelY > 0; }, 100),
            0);
  driver.Play(KeyScript().Idle(20));
  ASSERT_EQ(Room()->waitingNext, 1) << "the song before still fades out";
  EXPECT_NE(Shown().find("Sixth song"), std::string::npos) << Shown();
  EXPECT_EQ(Shown().find("Nothing heard"), std::string::npos) << Shown();
  for (int song = 0; song < 3; ++song) {
    ASSERT_GE(driver.RunUntil([] { return !Room()->waitingNext; }, 400), 0);
    driver.Play(KeyScript().Idle(4));
    const std::string name = Room()->playing == 0 ? "First song" : "Sixth song";
    EXPECT_NE(Shown().find(name), std::string::npos) << Shown();
    EXPECT_EQ(Shown().find("Nothing heard"), std::string::npos) << Shown();
    Room()->elapsed = static_cast<uint16_t>(kSoundRoomSongs[Room()->playing].frames);
    driver.Frame();
  }
}

}  // namespace
