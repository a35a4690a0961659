// The play-record screens: the backgrounds, colours and labels read from
// the ROM, the event screen's update and the clock.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/key_state.h"
#include "engine/core/play_clock.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/sound/music_player.h"
#include "engine/text/font.h"
#include "engine/text/glyph_cache.h"
#include "flow/world_map.h"
#include "port/core/io_registers.h"
#include "rules/save/play_records.h"
#include "screens/play_record_screens.h"
#include "tests/harness/encoders.h"
#include "tests/harness/map/map_reload_probe.h"
#include "tests/harness/message_encoder.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/song_writer.h"

namespace {

// The script halts before it reaches its end, so a screen started as its child has a parent that
// stays in the tree for as long as the screen runs.
constexpr ProcCommand kWaitingParent[] = {ProcCmdName("PARENT"), ProcCmdHalt(), ProcCmdEnd()};
// The clock tests compare against this value, so it is deliberately not zero: a clock put back to
// 50000 can be told from one that was cleared.
constexpr uint32_t kStartClock = 50000;
// Bounds each wait loop, so a proc that never ends fails the test instead of hanging it.
constexpr int kFrameLimit = 3000;

// Runs the screens as procs, frame by frame, with both records blank and the clock at a known
// value. Tests that loop over cases call SetUp again for each one, so it must put back whatever an
// earlier case changed: procs, keys, glyph cache, records and clock.
class PlayRecordScreenTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    ProcSystemInit();
    InitKeyState(gKeyState);
    InitDefaultFont();
    ClearSpecialGlyphCache();
    gPlayState = PlayState{};
    gCurrentPlayRecord = PlayRecord{};
    gBestPlayRecords[0] = gBestPlayRecords[1] = PlayRecord{};
    ResetPlayRecordForMode(0);
    WritePlayFrameCounter(kStartClock);
    // The chapter starts at the same count as the clock, so no chapter time has passed when a test
    // begins.
    gPlayState.chapterStartPlayFrames = kStartClock;
  }

  // One frame: the play clock ticks and every tree is walked.
  static void Frame(uint16_t held = 0) {
    // Keys and clock come before the procs, so every proc walked sees this frame's input and
    // count. A test that reads the counter after Frame therefore gets the value the screen drew
    // from.
    FeedKeyState(gKeyState, held);
    TickPlayFrameCounter();
    for (int tree = 0; tree < kProcTreeCount; ++tree) {
      if (gProcTreeRoots[tree]) ProcRunTree(gProcTreeRoots[tree]);
    }
  }

  static bool Running(const ProcCommand* script) { return ProcFindByScript(script) != nullptr; }

  // Frames until the script's proc is gone; -1 past the limit.
  static int FramesWhile(const ProcCommand* script, uint16_t held = 0) {
    // The check comes before the frame, so a script that is already gone gives 0 and no tick is
    // added after its end. With a key held, each turn runs two frames, so the result counts
    // presses rather than frames: a screen closed by the first press gives 1.
    for (int frame = 0; frame < kFrameLimit; ++frame) {
      if (!Running(script)) return frame;
      Frame(held);
      if (held) Frame();  // released, so the next press is new
    }
    return -1;
  }

  // Frames until the event screen's update has run and ended; -1 past the limit.
  static int FramesThroughUpdate() {
    // The update starts some frames after the screen does. Without this latch its absence at the
    // start would look like its end. Because it must first be seen and then be missing, the result
    // is never 0.
    bool seen = false;
    for (int frame = 0; frame < kFrameLimit; ++frame) {
      seen = seen || Running(kPlayRecordUpdate);
      if (seen && !Running(kPlayRecordUpdate)) return frame;
      Frame();
    }
    return -1;
  }
};

// Follows the count frame by frame. From 250, 75 moves of two bring it to 100, then 100 moves of
// one bring it to 0, while the best goes from 1000 to 1250.
TEST_F(PlayRecordScreenTest, DefeatedCountMovesTwoAtATimeUntilOneHundredRemain) {
  WritePlayRecordField(&gCurrentPlayRecord, kPlayDefeated, 250);
  WritePlayRecordField(&gBestPlayRecords[0], kPlayDefeated, 1000);
  WritePlayRecordField(&gBestPlayRecords[0], kPlayClears, 1);
  StartPlayRecordScreenFromEvent(ProcSpawn(kWaitingParent, 3));

  std::vector<uint32_t> steps;  // each frame's move, with what was left before it
  std::vector<uint32_t> leftBefore;
  bool updateSeen = false;
  for (int frame = 0; frame < kFrameLimit; ++frame) {
    // Both totals are taken before the frame runs, so the difference afterwards is exactly that
    // frame's move.
    const uint32_t best = gPlayRecordScreen.bestDefeated;
    const uint32_t current = gPlayRecordScreen.currentDefeated;
    updateSeen = updateSeen || Running(kPlayRecordUpdate);
    Frame();
    // The flag was set from the state before the frame, so the frame in which the update first
    // appears is passed over. Totals filled in while the screen is being set up are not mistaken
    // for a move.
    if (!updateSeen) continue;
    if (!Running(kPlayRecordUpdate)) break;
    // A frame without a move is not a step; the test fixes the sizes and order of the moves, not
    // the pauses between them.
    if (gPlayRecordScreen.bestDefeated == best) continue;
    const uint32_t step = gPlayRecordScreen.bestDefeated - best;
    EXPECT_EQ(current - gPlayRecordScreen.currentDefeated, step)
        << "the current column gives what the best takes";
    steps.push_back(step);
    leftBefore.push_back(current);
  }
  ASSERT_TRUE(updateSeen);
  ASSERT_FALSE(Running(kPlayRecordUpdate));
  EXPECT_EQ(gPlayRecordScreen.bestDefeated, 1250u);
  EXPECT_EQ(gPlayRecordScreen.currentDefeated, 0u);
  ASSERT_EQ(steps.size(), 75u + 100u);
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    // The step depends on what was left before the move: at 102 it is still two, which lands on
    // 100, and from 100 on it is one.
    EXPECT_EQ(steps[i], leftBefore[i] > 100 ? 2u : 1u);
  }
  EXPECT_EQ(leftBefore[75], 100u);
}

// Leaves the screen with each key in turn. The clock must first be seen to run, or finding the
// start value at the end would prove nothing.
TEST_F(PlayRecordScreenTest, EventScreenRestoresTheClock) {
  struct Case {
    const char* name;
    uint16_t key;
  };
  const Case cases[] = {{"left with A", kKeyA}, {"left with B", kKeyB}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    StartPlayRecordScreenFromEvent(ProcSpawn(kWaitingParent, 3));
    ASSERT_GT(FramesThroughUpdate(), 0);
    EXPECT_GT(ReadPlayFrameCounter(), kStartClock) << "the clock runs while the screen shows";
    Frame(c.key);
    Frame();
    ASSERT_GE(FramesWhile(kPlayRecordEventScreen), 0);
    // An exact match is possible because FramesWhile runs no further frame once it finds the
    // screen gone, so nothing ticks after the clock is put back.
    EXPECT_EQ(ReadPlayFrameCounter(), kStartClock + 0) << "the time on the screen is not counted";
  }
}

// The counterpart of the event screen: here the time spent counts, and leaving reloads the map.
// The probe is armed before the screen starts so that a reload at any point would show.
TEST_F(PlayRecordScreenTest, MenuScreenKeepsTheClockAndRedrawsTheMap) {
  MapReloadProbe mapReload;
  mapReload.Arm();
  StartPlayRecordScreenChild(ProcSpawn(kWaitingParent, 3));
  for (int frame = 0; frame < 100; ++frame) Frame();
  ASSERT_TRUE(Running(kPlayRecordMenuScreen)) << "the screen waits for A or B";
  EXPECT_FALSE(mapReload.Reloaded());
  ASSERT_GE(FramesWhile(kPlayRecordMenuScreen, kKeyA), 0);
  // The 100 waiting frames have ticked already and the key presses add more, so a clock that was
  // put back, or stopped at the press, would fail.
  EXPECT_GT(ReadPlayFrameCounter(), kStartClock + 100);
  EXPECT_TRUE(mapReload.Reloaded());
}

// The colons show in the first 30 frames of each 60 and are blank in the rest.
TEST_F(PlayRecordScreenTest, TheMenuScreensColonsBlinkWithTheRunningMapsSeconds) {
  StartPlayRecordScreenChild(ProcSpawn(kWaitingParent, 3));
  for (int frame = 0; frame < 100; ++frame) Frame();
  ASSERT_TRUE(Running(kPlayRecordMenuScreen));
  int shown = 0;
  for (int frame = 0; frame < 120; ++frame) {
    Frame();
    // Despite its name this is the frame within the current second, 0 to 59. After the 100 waiting
    // frames the first value is 101 % 60 = 41, in the blank half.
    const uint32_t second = (ReadPlayFrameCounter() - kStartClock) % 60;
    SCOPED_TRACE(second);
    const uint16_t* row = BgMapBuffer(0) + 17 * 32;
    const bool colons = second < 30;
    EXPECT_EQ(row[14] != 0, colons) << "between minutes and seconds";
    EXPECT_EQ(row[11] != 0, colons) << "between hours and minutes";
    EXPECT_NE(row[16], 0) << "the seconds always shown";
    shown += colons;
  }
  // 120 frames are two whole cycles, so 30 shown frames from each make 60 wherever in the cycle
  // the loop began.
  EXPECT_EQ(shown, 60);
}

}  // namespace

namespace {

// The fixed ROM places of the screen's pieces.
constexpr uint32_t kBackdropTiles = 0x08AEDE78;
constexpr uint32_t kBackdropColors = 0x08AF25EC;
constexpr uint32_t kBackdropMap = 0x08AF26EC;
constexpr uint32_t kFrameTiles = 0x08AF2BA0;
constexpr uint32_t kFrameColors = 0x08AF30F8;
constexpr uint32_t kFrameMap = 0x08AF3118;
// Both title tables hold one 4-byte pointer per language; they lie 0x14 bytes apart, room for five
// entries.
constexpr uint32_t kTitleTileTable = 0x087AFAF0;
constexpr uint32_t kTitleMapTable = 0x087AFB04;
constexpr uint32_t kTitleColors = 0x090A25C8;
constexpr uint32_t kLabelList = 0x080D8C98;
constexpr uint32_t kMainGlyphTable = 0x08798340;
// The title data is found through the pointers Build writes, so these two places are free choices.
// The compressed tiles must fit in the 0x100 bytes before the map.
constexpr uint32_t kTitleTilesData = 0x08200000;
constexpr uint32_t kTitleMapData = 0x08200100;
constexpr uint32_t kVramOf(uint32_t offset) { return 0x06000000 + offset; }
constexpr int kLanguage = 1;
// Added to a label's message number to get the entry of the current language: 900 is looked up as
// 900 + 3381 = 4281.
constexpr int kLocalized = kLanguage * 3381;

struct Label {
  uint32_t message;
  int column;
  int row;
};

// What a test changes in an otherwise whole set of pieces.
struct Pieces {
  uint32_t backdropTilesSize = 64;  // the compressed header's size
  int frameMapRows = 2;             // stored rows of the frame's block
  int frameMapHeaderRows = 2;       // rows its header claims
  uint32_t titleTiles = kTitleTilesData;
  // The entry with message 0 ends the list, so 902 after it must not be drawn.
  std::vector<Label> labels = {{900, 3, 7}, {901, 3, 9}, {0, 0, 0}, {902, 3, 11}};
};

std::vector<uint8_t> Filled(size_t bytes, uint8_t value) { return std::vector<uint8_t>(bytes, value); }

// A tile block of width 2 whose entries count up from `first`.
std::vector<uint8_t> TileBlock(int rows, int headerRows, uint16_t first) {
  // The header holds width and height, each less one, and the entries follow low byte first: one
  // row from 5 gives 1, 0, 5, 0, 6, 0. The claimed height is a separate argument so that a test
  // can make it exceed the stored rows.
  std::vector<uint8_t> block = {1, static_cast<uint8_t>(headerRows - 1)};
  for (int n = 0; n < 2 * rows; ++n) {
    block.push_back(static_cast<uint8_t>((first + n) & 0xFF));
    block.push_back(static_cast<uint8_t>((first + n) >> 8));
  }
  return block;
}

// Calls the set-up function directly, without running the screen's procs, on a ROM that Build
// fills with recognisable byte patterns. Each piece has its own fill value, so a byte in video RAM
// or the palette tells which piece it came from.
class PlayRecordScreenSetUpTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    ProcSystemInit();
    SetLanguage(kLanguage);
    gPlayState = PlayState{};
    gCurrentPlayRecord = PlayRecord{};
    gBestPlayRecords[0] = gBestPlayRecords[1] = PlayRecord{};
  }
  // The language outlives the test, so it is put back for whichever test runs next.
  void TearDown() override { SetLanguage(0); }

  void Build(const Pieces& p) {
    RomBuilder& rom = rom_.Builder();
    std::vector<uint8_t> tiles = EncodeLz77(Filled(64, 0x11));
    // The compressed header keeps the type 0x10 in its low byte and the unpacked size in the 24
    // bits above: 64 bytes give 0x4010. Overwriting it changes the claimed size while the packed
    // data still holds 64 bytes.
    const uint32_t header = p.backdropTilesSize << 8 | 0x10;
    std::memcpy(tiles.data(), &header, 4);
    rom.PutBytes(kBackdropTiles, tiles);
    rom.PutBytes(kBackdropColors, Filled(256, 0x21));
    // This block is stored plain, while the frame's and the title's are compressed.
    rom.PutBytes(kBackdropMap, TileBlock(1, 1, 5));
    rom.PutBytes(kFrameTiles, EncodeLz77(Filled(64, 0x33)));
    rom.PutBytes(kFrameColors, Filled(32, 0x42));
    rom.PutBytes(kFrameMap, EncodeLz77(TileBlock(p.frameMapRows, p.frameMapHeaderRows, 3)));
    // Language 0's entries point nowhere: only the current language's are used.
    rom.Put32(kTitleTileTable + 4 * kLanguage, p.titleTiles);
    rom.Put32(kTitleMapTable + 4 * kLanguage, kTitleMapData);
    rom.PutBytes(kTitleTilesData, EncodeLz77(Filled(64, 0x55)));
    rom.PutBytes(kTitleMapData, EncodeLz77(TileBlock(1, 1, 7)));
    rom.PutBytes(kTitleColors, Filled(64, 0x63));
    for (size_t n = 0; n < p.labels.size(); ++n) {
      // An entry is 24 bytes: the 4-byte message, then a 2-byte column and row for each of five
      // languages. Language 1 has its column at offset 8 and its row at 10.
      const uint32_t entry = kLabelList + 24 * static_cast<uint32_t>(n);
      rom.Put32(entry, p.labels[n].message);
      for (int language = 0; language < 5; ++language) {
        const bool current = language == kLanguage;
        // The other languages get 30, 30, a place on the map, so picking the wrong pair would show
        // up there as a label.
        rom.Put16(entry + 4 + 4 * language, static_cast<uint16_t>(current ? p.labels[n].column : 30));
        rom.Put16(entry + 6 + 4 * language, static_cast<uint16_t>(current ? p.labels[n].row : 30));
      }
    }
    PlaceMessageTable(
        rom, std::map<int, std::string>{
                 {900 + kLocalized, "Clears"}, {901 + kLocalized, "Defeated"}, {902 + kLocalized, "Points"}});
    rom_.Install();
  }

  static uint8_t VramByte(uint32_t offset) { return *ConsoleAddress<uint8_t>(kVramOf(offset)); }
  static uint16_t MapEntry(int bg, int column, int row) { return BgMapBuffer(bg)[row * 32 + column]; }
  // Glyphs are two tiles high, so a label counts as drawn when both its upper and its lower row
  // are filled.
  static bool LabelAt(int column, int row) {
    return MapEntry(0, column, row) != 0 && MapEntry(0, column, row + 1) != 0;
  }
};

TEST_F(PlayRecordScreenSetUpTest, PiecesLandInTheirPlaces) {
  Build(Pieces{});
  StderrCapture log;
  SetUpPlayRecordScreen(nullptr);
  EXPECT_EQ(log.Take(), "");

  EXPECT_EQ(VramByte(0x8000), 0x11) << "backdrop tiles at BG3's tile base";
  // 256 bytes are 128 two-byte colours, filling entries 128 to 255. The first and last are
  // checked, and 127 below must still hold the frame's colour.
  EXPECT_EQ(gPaletteBuffer[128], 0x2121);
  EXPECT_EQ(gPaletteBuffer[255], 0x2121);
  EXPECT_EQ(gPaletteBuffer[127], 0x4242) << "frame colours in palette 7";
  EXPECT_EQ(gPaletteBuffer[112], 0x4242);
  EXPECT_EQ(gPaletteBuffer[32], 0x6363) << "title colours in palettes 2 and 3";
  EXPECT_EQ(gPaletteBuffer[63], 0x6363);
  // Entry 5 of the block plus 0x8000, which selects palette 8, where the backdrop's colours begin.
  EXPECT_EQ(MapEntry(3, 0, 0), 0x8005);
  EXPECT_EQ(VramByte(0x4C00), 0x33) << "frame tiles after BG2's first 0x260 tiles";
  // Stored rows run from the bottom row up.
  EXPECT_EQ(MapEntry(2, 0, 1), 0x7260 + 3);
  // The stored entries are 3, 4, then 5, 6. With the first pair on the bottom row, 6 lands in
  // column 1 of row 0. The base 0x7260 is palette 7 with tile 0x260.
  EXPECT_EQ(MapEntry(2, 1, 0), 0x7260 + 6);
  EXPECT_EQ(VramByte(0x3800), 0x55) << "the language's title tiles";
  // 0x21C0 is palette 2 with tile 0x1C0, and 0x1C0 tiles of 32 bytes give the offset 0x3800
  // checked above.
  EXPECT_EQ(MapEntry(1, 0, 0), 0x21C0 + 7);
  EXPECT_TRUE(LabelAt(3, 7));
  EXPECT_TRUE(LabelAt(3, 9));
  EXPECT_FALSE(LabelAt(3, 11)) << "the list ends at message 0";
  EXPECT_FALSE(LabelAt(30, 30)) << "other languages' places are not used";
  EXPECT_EQ(gDisplayRegisterShadow.blendAlpha[0], 6);
  EXPECT_EQ(gDisplayRegisterShadow.blendAlpha[1], 16);
}

TEST_F(PlayRecordScreenSetUpTest, APieceThatDoesNotFitIsLeftOutAndTheRestShown) {
  struct Case {
    const char* name;
    std::function<void(Pieces&)> spoil;
    std::function<bool()> leftOut;
  };
  // Each case spoils one piece and checks the place it would have filled. For the first, tiles
  // start at 0x8000, so 0x8004 bytes would run 4 bytes past the end of background video RAM at
  // 0x10000.
  const Case cases[] = {
      {"backdrop tiles larger than video RAM", [](Pieces& p) { p.backdropTilesSize = 0x8004; },
       [] { return VramByte(0x8000) == 0; }},
      {"frame block taller than its data", [](Pieces& p) { p.frameMapHeaderRows = 32; },
       [] { return MapEntry(2, 0, 0) == 0 && MapEntry(2, 0, 31) == 0; }},
      {"title tiles outside the ROM", [](Pieces& p) { p.titleTiles = 0x0A000000; },
       [] { return VramByte(0x3800) == 0; }},
      {"label off the map",
       [](Pieces& p) {
         // Column 40 is beyond the 32 columns. Row 31 is on the map, but the glyphs' lower half
         // would need row 32. The third label shows that the list is still followed after a label
         // is left out.
         p.labels = {{900, 40, 7}, {901, 3, 31}, {902, 3, 9}, {0, 0, 0}};
       },
       [] { return !LabelAt(3, 7) && MapEntry(0, 3, 31) == 0 && LabelAt(3, 9); }},
      {"label naming no message",
       [](Pieces& p) {
         p.labels = {{0x7FFFFFFF, 3, 7}, {902, 3, 9}, {0, 0, 0}};
       },
       [] { return !LabelAt(3, 7) && LabelAt(3, 9); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // A fresh image for each case, so bytes written for an earlier case cannot stand in for a
    // piece.
    rom_ = RulesRom();
    Pieces pieces;
    c.spoil(pieces);
    Build(pieces);
    StderrCapture log;
    SetUpPlayRecordScreen(nullptr);
    log.Take();
    EXPECT_TRUE(c.leftOut());
    // No case touches the backdrop's colours, so they show that set-up went on past the spoiled
    // piece.
    EXPECT_EQ(gPaletteBuffer[128], 0x2121) << "the other pieces are still shown";
  }
}

TEST_F(PlayRecordScreenSetUpTest, ARomEndingBeforeThePiecesShowsOnlyTheFigures) {
  // The ROM ends after the font's tables, before the title tables.
  rom_.Builder().PutBytes(kMainGlyphTable, Filled(1024, 0));
  rom_.Install();
  WritePlayRecordField(&gBestPlayRecords[0], kPlayClears, 7);
  StderrCapture log;
  SetUpPlayRecordScreen(nullptr);
  EXPECT_NE(log.Take(), "");
  EXPECT_EQ(MapEntry(3, 0, 0), 0);
  EXPECT_EQ(MapEntry(2, 0, 0), 0);
  EXPECT_EQ(MapEntry(1, 0, 0), 0);
  // Column 26 of row 7 is the last digit of the best clears, here the 7 written above.
  EXPECT_NE(MapEntry(0, 26, 7), 0) << "the best clears still drawn";
}

}  // namespace

namespace {

constexpr int kFlySound = 128;
constexpr int kWrittenSound = 118;

// Where the flying digits were seen in one frame.
struct FlightFrame {
  int frame;
  int x;
  int y;
  int sprites;
};

// The event screen with its sounds as silent songs, one player each, and the
// queued sprites looked at after every frame.
class PlayRecordFlightTest : public PlayRecordScreenTest {
 protected:
  void SetUp() override {
    PlayRecordScreenTest::SetUp();
    SongWriter songs(rom_.Builder());
    songs.SetAllPlayers();
    const TrackWriter track = TrackWriter().End();
    // Each sound gets a player of its own, 1 and 2, so the player that starts tells which sound
    // was asked for.
    songs.SetSong(kFlySound, songs.AddSong({&track, 1}, 0), 1);
    songs.SetSong(kWrittenSound, songs.AddSong({&track, 1}, 0), 2);
    // The font's tables read as empty, not as the bus past the ROM's end.
    rom_.Builder().PutBytes(kMainGlyphTable, Filled(1024, 0));
    rom_.Install();
    SoundInit();
  }

  // Reading also clears the player's song, so one start is reported once and a later start of the
  // same song is seen as new.
  static bool TakeSound(int player) {
    MusicPlayer* p = GetMusicPlayer(player);
    const bool started = p->song != 0;
    p->song = 0;
    return started;
  }

  // Runs the event screen's update; the flights seen, each a run of frames
  // with sprites, and the frames the two sounds started in.
  void RunUpdate(std::vector<std::vector<FlightFrame>>& flights, std::vector<int>& flySounds,
                 std::vector<int>& writtenSounds) {
    StartPlayRecordScreenFromEvent(ProcSpawn(kWaitingParent, 3));
    bool seen = false;
    bool inFlight = false;
    for (int frame = 0; frame < kFrameLimit; ++frame) {
      // Emptied before every frame, so what is queued afterwards was drawn in this frame alone.
      ResetSpriteLists();
      Frame();
      seen = seen || Running(kPlayRecordUpdate);
      if (TakeSound(1)) flySounds.push_back(frame);
      if (TakeSound(2)) writtenSounds.push_back(frame);
      // Nodes are handed out from the front of the pool, so the distance of the free pointer from
      // its start is the number queued.
      const long queued = kSpriteNodeFree.Get() - gSpriteLayers.pool;
      ASSERT_LE(queued, 1) << "one value flies at a time";
      const SpriteLayerNode* node = queued ? gSpriteLayers.pool : nullptr;
      if (node) {
        // A flight begins at the first frame with a sprite after one without. Two flights need at
        // least one empty frame between them to be told apart.
        if (!inFlight) flights.emplace_back();
        flights.back().push_back({frame, node->x, node->y, node->list[0]});
      }
      inFlight = node != nullptr;
      // Tested after the frame has been recorded, so sounds and sprites of the update's last frame
      // are kept.
      if (seen && !Running(kPlayRecordUpdate)) return;
    }
    FAIL() << "the update did not end";
  }
};

// Covers both directions of a new best: more points win, but fewer turns and less time do. Each
// case expects two flights, the clears first and then the field that was beaten.
TEST_F(PlayRecordFlightTest, TheClearsFlyInAndANewBestFliesAcross) {
  struct Case {
    const char* name;
    RecordField field;
    uint32_t current;
    uint32_t best;
    int row;
    int sprites;  // the value's places: digits, or hh:mm:ss
    int lastDigit;
  };
  const Case cases[] = {
      {"more points", kPlayPoints, 301, 200, 11, 3, 1},
      {"fewer turns", kPlayTurns, 5, 20, 15, 1, 5},
      {"less time", kPlaySeconds, 100, 1000, 17, 8, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    WritePlayRecordField(&gBestPlayRecords[0], kPlayClears, 12);
    WritePlayRecordField(&gCurrentPlayRecord, c.field, c.current);
    WritePlayRecordField(&gBestPlayRecords[0], c.field, c.best);
    std::vector<std::vector<FlightFrame>> flights;
    std::vector<int> flySounds;
    std::vector<int> writtenSounds;
    RunUpdate(flights, flySounds, writtenSounds);
    ASSERT_EQ(flights.size(), 2u);
    ASSERT_EQ(flySounds.size(), 2u);
    ASSERT_EQ(writtenSounds.size(), 2u);

    const std::vector<FlightFrame>& clears = flights[0];
    ASSERT_EQ(clears.size(), 30u);
    EXPECT_EQ(clears.front().x, 240) << "from the right edge";
    EXPECT_EQ(clears.front().y, 7 * 8);
    // The position is the left edge of a field eight places wide, so it lies seven tiles left of
    // the last digit: (26 - 7) * 8 = 152. It does not depend on how many digits the value has.
    EXPECT_EQ(clears.back().x, (26 - 7) * 8) << "onto the best clears, last digit in column 26";
    EXPECT_EQ(clears.back().y, 7 * 8);
    EXPECT_EQ(clears.front().sprites, 2) << "12 clears";

    const std::vector<FlightFrame>& best = flights[1];
    ASSERT_EQ(best.size(), 44u);
    EXPECT_EQ(best.front().x, (16 - 7) * 8) << "from the current column";
    EXPECT_EQ(best.front().y, c.row * 8);
    EXPECT_EQ(best.back().x, (26 - 7) * 8) << "to the best column";
    EXPECT_EQ(best.back().y, c.row * 8);
    EXPECT_EQ(best.front().sprites, c.sprites);

    // Landed values: clears + 1 in colour 2, the new best in colour 4.
    const auto glyph = [](int color, int digit) {
      // Each cached glyph takes two tiles, hence the doubling. The comparison relies on the cache
      // giving back the tile already used for the same colour and digit.
      return static_cast<uint16_t>(gDefaultFont.tileBase + 2 * AllocSpecialGlyphTile(color, digit));
    };
    // The best record held 12 clears and this one makes 13, so column 26 shows 3 and column 25
    // shows 1.
    EXPECT_EQ(BgMapBuffer(0)[7 * 32 + 26], glyph(2, 3));
    EXPECT_EQ(BgMapBuffer(0)[7 * 32 + 25], glyph(2, 1));
    EXPECT_EQ(BgMapBuffer(0)[c.row * 32 + 26], glyph(4, c.lastDigit));

    for (size_t n = 0; n < flights.size(); ++n) {
      SCOPED_TRACE(n);
      // The sound may come in the flight's first frame or the one before it. The written sound
      // comes one or two frames after the last: a flight last seen in frame 40 allows 41 or 42.
      EXPECT_LE(flySounds[n], flights[n].front().frame) << "the sound starts with the flight";
      EXPECT_GE(flySounds[n], flights[n].front().frame - 1);
      EXPECT_GT(writtenSounds[n], flights[n].back().frame) << "the value is written when it lands";
      EXPECT_LE(writtenSounds[n], flights[n].back().frame + 2);
    }
  }
}

}  // namespace
