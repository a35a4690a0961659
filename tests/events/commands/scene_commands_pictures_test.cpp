// Full-screen pictures: loading by text type, the cross-fades between map
// and pictures, and the colour fades of the picture colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/play_state.h"
#include "engine/core/random.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "events/commands/scene_commands.h"
#include "port/core/memory_map.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/save/save_memory.h"
#include "tests/events/event_fixture.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/event_picture_rom.h"
#include "tests/harness/save/faulty_save_ram.h"

namespace {

// Runs picture commands against test pictures whose colours, tiles and tilemap all derive from a
// seed, so the palette alone tells which picture was loaded: table picture n has seed n + 1, the
// wide picture seed 100. Start places a script and builds the picture records, Step hands one
// command to the dispatcher, and Frame then runs the processes it started. The event's hold count
// says whether such a child still blocks it. Palette, lock count and background maps are shared,
// so cases reset what they compare and end their events before the next one.
constexpr uint32_t kSceneCommandsPicturesTableAddress = 0x08300000;
constexpr uint32_t kWideAddress = 0x08310000;
constexpr int kPictureColor = 128;  // first colour of palette bank 8
// Lies above 54, the highest seed in the table, so a wide picture cannot be mistaken for a table
// picture.
constexpr int kWideSeed = 100;
// No picture has a negative seed; tests that meet this value use the measured map colours or skip
// the comparison.
constexpr int kMapSeed = -1;

class ScenePicturesTest : public EventTest {
 protected:
  void SetUp() override {
    EventTest::SetUp();
    event_picture_rom::PutFullTable(Rom(), kSceneCommandsPicturesTableAddress);
    event_picture_rom::PutFullWide(Rom(), kWideAddress, kWideSeed);
  }

  // Places the commands with a long sleep after them and starts a system
  // event of the text type; the picture records are built from the ROM.
  Proc* Start(const EventScript& commands, int textType, uint16_t flags = 0) {
    // The caller's script is const and may belong to a case table, so the sleep is added to a
    // copy.
    EventScript script = commands;
    script.Sleep(0, 1000).End();
    const uint8_t* at = Place(script);
    BuildEventBackgroundTable(ConsoleAddress<const uint8_t>(kSceneCommandsPicturesTableAddress));
    BuildEventWideBackground(ConsoleAddress<const uint8_t>(kWideAddress));
    StartEvent(at, kEventKindSystem);
    Proc* proc = FindMainEventProc();
    // Set after the event exists but before its first command runs, because the commands choose
    // their picture kind by this field.
    EventOf(proc)->textType = static_cast<uint8_t>(textType);
    // Added to the flags StartEvent gave the event instead of replacing them.
    EventOf(proc)->flags |= flags;
    return proc;
  }
  // Returns the handler's own result code, which the event process would otherwise consume. The pc
  // moves on whatever the result, so a malformed command can be followed by another Step. The
  // length counts half-words and the pc counts bytes, hence the factor 2.
  static int Step(Proc* proc) {
    EventProc* event = EventOf(proc);
    const uint16_t word = ReadEventHalf(event->pc);
    const int result = DispatchEventCommand(proc, word);
    event->pc += 2 * EventCommandLength(word);
    return result;
  }
  static void Frame() { ProcRunTree(gProcTreeRoots[3]); }

  // The seed of the picture whose colours and tilemap BG3 shows; 0 for none.
  static int Bg3Seed() {
    // A picture's first colour is 128 times its seed, so 768 gives 6. Colour 0 means that nothing
    // was loaded since the palette was cleared.
    const uint16_t color = gPaletteBuffer[kPictureColor];
    if (color == 0) return 0;
    return color / 128;
  }
  static uint16_t Bg3TopLeft() { return BgMapBuffer(3)[0]; }
  static const uint8_t* Bg3Tiles() {
    return ConsoleAddress<const uint8_t>(kVramBase + static_cast<uint32_t>(BgTileBaseOffset(3)));
  }
};

// The top-left entry of a picture's tilemap (rows are stored bottom first).
uint16_t TopLeftEntry(int seed, int bank) {
  // The last stored row is the top one on screen, so its first entry is the top-left tile. The
  // palette bank goes into bits 12 to 15: bank 8 adds 0x8000.
  return static_cast<uint16_t>(event_picture_rom::TilemapEntry(
                                   seed, (event_picture_rom::kMapHeight - 1) * event_picture_rom::kMapWidth) +
                               (bank << 12));
}

TEST_F(ScenePicturesTest, PicturesLoadByTextType) {
  struct Case {
    const char* name;
    int textType;
    int id;
    int result;
    int seed;  // 0: nothing loaded
  };
  // Under text type 1 the ids 0 to 53 give seeds 1 to 54, and 54 or 56 is malformed (result 6).
  // Type 2 loads the wide picture whatever the id. The map types 0, 3 and 5 are malformed, while
  // unknown type 6 returns 2 and loads nothing. Id 55 is left out because it draws at random.
  const Case cases[] = {
      {"table picture", 1, 5, 2, 6},
      {"first table picture", 1, 0, 2, 1},
      {"last table picture", 1, 53, 2, 54},
      {"past the table", 1, 54, 6, 0},
      {"56 is no picture", 1, 56, 6, 0},
      {"slot 2 past the table", 1, -1, 6, 0},
      {"wide picture", 2, 7, 2, kWideSeed},
      {"map dialogue", 0, 5, 6, 0},
      {"map talk", 3, 5, 6, 0},
      {"map bubbles", 5, 5, 6, 0},
      {"unknown text type", 6, 5, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Palette and tilemap are emptied so that the previous case's picture cannot pass for a new
    // one.
    std::memset(gPaletteBuffer, 0, sizeof gPaletteBuffer);
    FillBgMap(BgMapBuffer(3), 0);
    gPaletteBuffer[0] = 0x1234;
    // Id -1 is passed as 0xFFFF, which makes the command take the id from this slot; 60 is past
    // the table, so that case ends in result 6.
    SetEventSlot(kEventSlotArgument, 60);
    Proc* proc = Start(EventScript().Op(0x21, 0, {static_cast<uint16_t>(c.id), 0, 0}), c.textType);
    EXPECT_EQ(Step(proc), c.result);
    EXPECT_EQ(Bg3Seed(), c.seed);
    if (c.seed != 0) {
      EXPECT_EQ(Bg3TopLeft(), TopLeftEntry(c.seed, 8));
      EXPECT_EQ(gPaletteBuffer[0], c.textType == 1 ? 0 : 0x1234) << "a table picture blacks the backdrop out";
      EXPECT_EQ(Bg3Tiles()[5], event_picture_rom::GraphicsByte(c.seed, 5));
    } else {
      EXPECT_EQ(Bg3TopLeft(), 0);
    }
    EndAllEvents();
  }
}

TEST_F(ScenePicturesTest, TheWidePictureMarksItsIdSeenBelow128) {
  const struct {
    int id;
    // The mark depends only on the id: 127 is the last one recorded, and 128 still loads the
    // picture with result 2 but leaves no mark.
    bool marked;
  } cases[] = {{7, true}, {127, true}, {128, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    FaultySaveRam::Install();
    // Each case starts from newly initialised save memory, so a mark can only come from its own
    // command.
    InitSaveRamFirstTime();
    Proc* proc = Start(EventScript().Op(0x21, 0, {static_cast<uint16_t>(c.id), 0, 0}), 2);
    EXPECT_EQ(Step(proc), 2);
    EXPECT_EQ(IsSmallAuxRecordBitSet(nullptr, c.id), c.marked);
    // The ten blocks lie 2 KB apart.
    EXPECT_EQ(Bg3Tiles()[9 * 0x800 + 3], event_picture_rom::GraphicsByte(kWideSeed + 9, 3));
    EndAllEvents();
  }
}

TEST_F(ScenePicturesTest, Id55IsARandomPictureBelow53) {
  for (int seed : {0, 5, 11}) {
    SCOPED_TRACE(seed);
    SeedRandom(seed);
    const int expected = RandomBelow(53);
    // Seeding again makes the command repeat the draw just predicted. Start runs in between, so it
    // must not take a random number itself. The draw is 0 to 52, which shows as seed 1 to 53.
    SeedRandom(seed);
    Proc* proc = Start(EventScript().Op(0x21, 0, {55, 0, 0}), 1);
    EXPECT_EQ(Step(proc), 2);
    EXPECT_EQ(Bg3Seed(), expected + 1);
    EndAllEvents();
  }
}

TEST_F(ScenePicturesTest, WithoutTheTableNothingIsShownAfterOneLine) {
  Proc* proc = Start(EventScript().Op(0x21, 0, {5, 0, 0}), 1);
  // Comes after Start, because Start builds the table and would undo this.
  BuildEventBackgroundTable(nullptr);
  std::memset(gPaletteBuffer, 0, sizeof gPaletteBuffer);
  StderrCapture capture;
  // A missing table is no malformed command: the result is the same 2 as for a loaded picture, so
  // the event can go on.
  EXPECT_EQ(Step(proc), 2);
  const std::string log = capture.Take();
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_EQ(Bg3Seed(), 0);
}

// --- Skipping ----------------------------------------------------------------

TEST_F(ScenePicturesTest, SkippingPassesOverFadesButLoadsAndClears) {
  struct Case {
    const char* name;
    int textType;
    EventScript command;
    int result;
    int seed;             // BG3's picture afterwards; kMapSeed: the map's colours
    bool waits;           // a child blocks the event
    bool mapHiddenAfter;  // the event starts with the map hidden
  };
  // A skipped fade returns 0 and loads nothing, even where it would have ended on a picture. The
  // plain load still shows seed 6, and the two commands that lead back to the map still clear the
  // picture and unhide the map, because later scenes rely on that state. None of them leaves a
  // child that blocks the event.
  const Case cases[] = {
      {"load", 1, EventScript().Op(0x21, 0, {5, 0, 0}), 2, 6, false, true},
      {"cross-fade map to picture", 0, EventScript().Op(0x21, 1, {5, 1, 16}), 0, 0, false, true},
      {"cross-fade picture to picture", 1, EventScript().Op(0x21, 1, {5, 1, 16}), 0, 0, false, true},
      {"cross-fade picture to map clears at once", 1, EventScript().Op(0x21, 1, {5, 0, 16}), 2, kMapSeed,
       false, false},
      {"load with a colour fade", 1, EventScript().Op(0x21, 2, {5, 0, 16}), 0, 0, false, true},
      {"colour fade out", 1, EventScript().Op(0x21, 3, {5, 0, 16}), 0, 0, false, true},
      {"clear", 1, EventScript().Op(0x22, 0), 2, kMapSeed, false, false},
  };
  // Clearing gives BG3 back to the map, whose own colours return.
  LoadChapterTileset(gPlayState.chapter);
  // The map's own colours also fill bank 8, so the same reading gives a number to recognise them
  // by. It must not be 0, or a restored map would look like an empty palette.
  const int mapSeed = Bg3Seed();
  ASSERT_NE(mapSeed, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::memset(gPaletteBuffer, 0, sizeof gPaletteBuffer);
    // Pairs with the map-hidden flag given to Start: one lock is held for it, and showing the map
    // has to release exactly that one.
    gMapScreenState.animationLockCount = 1;
    Proc* proc = Start(c.command, c.textType, kEventFlagSkipping | kEventFlagMapHidden);
    // A mark that survives unless the command empties BG0.
    BgMapBuffer(0)[4] = 0x55;
    EXPECT_EQ(Step(proc), c.result);
    EXPECT_EQ(Bg3Seed(), c.seed == kMapSeed ? mapSeed : c.seed);
    EXPECT_EQ(proc->holdCount != 0, c.waits);
    EXPECT_EQ((EventOf(proc)->flags & kEventFlagMapHidden) != 0, c.mapHiddenAfter);
    EXPECT_EQ(gMapScreenState.animationLockCount, c.mapHiddenAfter ? 1 : 0);
    EXPECT_EQ(BgMapBuffer(0)[4], c.mapHiddenAfter ? 0x55 : 0) << "clearing empties BG0";
    EndAllEvents();
  }
}

TEST_F(ScenePicturesTest, MalformedCrossFadesAndVariants) {
  // Text type 0 makes the map the source. Style 0 would fade it to itself, style 7 is neither
  // picture nor map, and variant 4 does not exist. Each is refused before any child starts, so the
  // hold count stays 0.
  Proc* proc =
      Start(EventScript().Op(0x21, 1, {5, 0, 16}).Op(0x21, 1, {5, 7, 16}).Op(0x21, 4, {5, 1, 16}), 0);
  EXPECT_EQ(Step(proc), 6) << "map to map";
  EXPECT_EQ(Step(proc), 6) << "map to style 7";
  EXPECT_EQ(Step(proc), 6) << "variant 4";
  EXPECT_EQ(proc->holdCount, 0);
}

// --- Colour fades --------------------------------------------------------------

// Red of the first picture colour after each frame, until the event stops
// waiting; the frame the fade ended on is the last.
std::vector<int> RedsUntilTheEventGoesOn(Proc* proc) {
  std::vector<int> reds;
  // The limit of 64 frames turns a fade that never ends into a failed comparison instead of a
  // hang.
  for (int frame = 0; frame < 64 && proc->holdCount != 0; ++frame) {
    ProcRunTree(gProcTreeRoots[3]);
    reds.push_back(gPaletteBuffer[kPictureColor] & 31);
  }
  return reds;
}

// Consecutive repeats removed.
std::vector<int> Changes(const std::vector<int>& values) {
  std::vector<int> changes;
  for (int v : values) {
    // For example 31, 31, 29, 29, 27 becomes 31, 29, 27.
    if (changes.empty() || changes.back() != v) changes.push_back(v);
  }
  return changes;
}

TEST_F(ScenePicturesTest, ColourFadesOutByTheirStepAndEndOnTheTarget) {
  struct Case {
    const char* name;
    int step;
    std::vector<int> reds;
  };
  // The level climbs by the step to 256, and red is 31 * (256 - level) / 256 rounded down. Step 48
  // passes 48, 96, 144, 192 and 240, giving 25, 19, 13, 7 and 1; the next step would reach 288 but
  // is held at 256, which is black. Step 0 goes straight to the target.
  const Case cases[] = {
      {"step 16", 16, {31, 29, 27, 25, 23, 21, 19, 17, 15, 13, 11, 9, 7, 5, 3, 1, 0}},
      {"step 48 ends on 256", 48, {31, 25, 19, 13, 7, 1, 0}},
      {"step 0 ends at once", 0, {31, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Proc* proc = Start(EventScript().Op(0x21, 3, {0, 0, static_cast<uint16_t>(c.step)}), 1);
    // Written after Start and before Step, so the fade takes white as its starting colours in all
    // 128 entries.
    for (int i = 0; i < 128; ++i) gPaletteBuffer[kPictureColor + i] = 0x7FFF;
    gPaletteBuffer[kPictureColor - 1] = 0x7FFF;
    EXPECT_EQ(Step(proc), 2);
    const std::vector<int> reds = RedsUntilTheEventGoesOn(proc);
    ASSERT_FALSE(reds.empty());
    EXPECT_EQ(Changes(reds), c.reds);
    // After the first step every frame shows the next level, and the
    // event goes on the frame after the target shows.
    std::vector<int> tail(c.reds.begin() + 1, c.reds.end());
    // The extra 0 is the frame on which the fade ends after the target is already showing. For
    // step 48 the last frames are 25, 19, 13, 7, 1, 0, 0.
    tail.push_back(0);
    // Guards the subtraction below, which would otherwise step before the start of the vector.
    ASSERT_GE(reds.size(), tail.size());
    EXPECT_EQ(std::vector<int>(reds.end() - static_cast<std::ptrdiff_t>(tail.size()), reds.end()), tail);
    EXPECT_EQ(gPaletteBuffer[kPictureColor + 127], 0);
    EXPECT_EQ(gPaletteBuffer[kPictureColor - 1], 0x7FFF) << "colours below the range stay";
    EndAllEvents();
  }
}

TEST_F(ScenePicturesTest, AColourFadeInStartsFromTheColourAndPutsThePictureBack) {
  // Picture 9 has seed 10, and 0x001F is full red, the colour the fade starts from.
  Proc* proc = Start(EventScript().Op(0x21, 2, {9, 0x001F, 16}), 1);
  EXPECT_EQ(Step(proc), 2);
  EXPECT_EQ(gPaletteBuffer[kPictureColor + 3], 0) << "black until the fade runs";
  std::vector<uint16_t> colors;
  for (int frame = 0; frame < 64 && proc->holdCount != 0; ++frame) {
    ProcRunTree(gProcTreeRoots[3]);
    colors.push_back(gPaletteBuffer[kPictureColor + 3]);
  }
  ASSERT_FALSE(colors.empty());
  EXPECT_NE(std::find(colors.begin(), colors.end(), 0x001F), colors.end()) << "level 0 shows the colour";
  EXPECT_EQ(colors.back(), event_picture_rom::Color(10, 3));
  // The end must be the exact picture colours, with no rounding left over from the fade.
  for (int i = 0; i < 128; ++i) EXPECT_EQ(gPaletteBuffer[kPictureColor + i], event_picture_rom::Color(10, i));
}

// --- Cross-fades ---------------------------------------------------------------

TEST_F(ScenePicturesTest, CrossFadeBlendWeightsPerMode) {
  struct Case {
    const char* name;
    int textType;
    int style;
    // Bits 0 to 4 choose the first blend layer and bits 8 to 12 the second, for BG0 to BG3 and the
    // sprites: 0x0008 is BG3, 0x0400 is BG2, and 0x1800 is BG3 with the sprites.
    uint16_t firstTargets, secondTargets;  // blend control bits at set-up
    std::vector<std::pair<int, int>> weights;
    int seedAfter;  // -1: the map's colours
    bool mapHiddenAfter;
  };
  // Speed 64 takes four steps to 256, so the weights move by 4 of 16 each time. Between pictures
  // BG3 gains weight as BG2 loses it. From the map, BG2 gains while BG3 and the sprites lose; back
  // to the map it is the reverse, and the weights finally return to 16 and 0.
  const Case cases[] = {
      {"picture to picture", 1, 1, 0x0008, 0x0400, {{0, 16}, {4, 12}, {8, 8}, {12, 4}, {16, 0}}, 13, false},
      {"map to picture", 0, 2, 0x0004, 0x1800, {{0, 16}, {4, 12}, {8, 8}, {12, 4}, {16, 0}}, kWideSeed, true},
      {"picture to map",
       1,
       0,
       0x0004,
       0x1800,
       {{16, 0}, {12, 4}, {8, 8}, {4, 12}, {0, 16}, {16, 0}},
       -1,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::memset(gPaletteBuffer, 0, sizeof gPaletteBuffer);
    gPaletteBuffer[3] = 0x0123;  // a map colour the cross-fade keeps
    gMapScreenState.animationLockCount = 0;
    Proc* proc = Start(EventScript().Op(0x21, 1, {12, static_cast<uint16_t>(c.style), 64}), c.textType);
    // Gives the cross-fade the picture it starts from, with seed 4; the wanted picture 12 has seed
    // 13, so the two cannot be confused.
    if (c.textType != 0) LoadEventBackground(1, 3);
    EXPECT_EQ(Step(proc), 2);
    std::vector<std::pair<int, int>> weights;
    uint16_t control = 0;
    for (int frame = 0; frame < 64 && proc->holdCount != 0; ++frame) {
      Frame();
      const auto& shadow = gDisplayRegisterShadow;
      // Sampled on the second frame, when the blend has been set up and has not yet been switched
      // off.
      if (frame == 1) control = shadow.blendControl;
      const std::pair<int, int> now = {shadow.blendAlpha[0], shadow.blendAlpha[1]};
      // Only changed pairs are kept, so the list does not depend on how many frames a weight is
      // shown.
      if (weights.empty() || weights.back() != now) weights.push_back(now);
    }
    EXPECT_EQ(proc->holdCount, 0);
    EXPECT_EQ(control & 0x1F, c.firstTargets);
    EXPECT_EQ(control & 0x1F00, c.secondTargets);
    EXPECT_EQ(control & 0x2020, 0x0020) << "backdrop first, not second";
    EXPECT_EQ(weights, c.weights);
    EXPECT_EQ(gDisplayRegisterShadow.blendControl & 0x3F3F, 0x2020) << "blending off, backdrop both targets";
    // The map case has no fixed seed to compare with; its flag and lock count are checked below.
    if (c.seedAfter >= 0) {
      EXPECT_EQ(Bg3Seed(), c.seedAfter);
    }
    EXPECT_EQ(gPaletteBuffer[3], 0x0123) << "banks 0-5 are put back";
    EXPECT_EQ(BgMapBuffer(2)[0], 0) << "BG2 is emptied";
    // Picture to picture leaves the flag as it was, here unset; only the fade away from the map
    // sets it and takes the lock.
    EXPECT_EQ((EventOf(proc)->flags & kEventFlagMapHidden) != 0, c.mapHiddenAfter);
    EXPECT_EQ(gMapScreenState.animationLockCount, c.mapHiddenAfter ? 1 : 0);
    for (int bg = 0; bg < 4; ++bg) EXPECT_EQ(GetBgPriority(bg), bg);
    EndAllEvents();
  }
}

// Kept: of the styles that are no picture, only 0 and 3-5 bring the map back;
// any other leaves the picture in BG3 and the map hidden.
TEST_F(ScenePicturesTest, PictureToMapRestoresTheMapOnlyForMapStyles) {
  const struct {
    uint16_t style;
    bool restored;
  } cases[] = {{0, true}, {3, true}, {5, true}, {6, false}, {0xFFFF, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int16_t>(c.style));
    gMapScreenState.animationLockCount = 1;
    // Speed 128 needs only two steps to 256, which fits well inside the 32 frames allowed below.
    Proc* proc = Start(EventScript().Op(0x21, 1, {0, c.style, 128}), 1, kEventFlagMapHidden);
    LoadEventBackground(1, 20);
    EXPECT_EQ(Step(proc), 2);
    for (int frame = 0; frame < 32 && proc->holdCount != 0; ++frame) Frame();
    EXPECT_EQ(proc->holdCount, 0);
    EXPECT_EQ((EventOf(proc)->flags & kEventFlagMapHidden) == 0, c.restored);
    EXPECT_EQ(gMapScreenState.animationLockCount, c.restored ? 0 : 1);
    // Picture 20 has seed 21, so the picture has to be there exactly when the map was not
    // restored.
    EXPECT_EQ(Bg3Seed() == 21, !c.restored) << "the picture stays in BG3";
    EndAllEvents();
  }
}

// The event goes on only once what a command started has ended.
TEST_F(ScenePicturesTest, TheEventWaitsForFadesToEnd) {
  struct Case {
    const char* name;
    int textType;
    EventScript command;
  };
  const Case cases[] = {
      {"screen fade", 0, EventScript().Op(0x17, 1, {64})},
      {"tint", 0, EventScript().Op(0x18, 0).Op(0x18, 2, {0x0400, 32, 0, 0, 0})},
      {"colour fade", 1, EventScript().Op(0x21, 3, {0, 0, 32})},
      {"cross-fade", 0, EventScript().Op(0x21, 1, {2, 1, 32})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built without Start, whose long sleep would keep the marker in slot 1 from following the
    // command directly.
    EventScript script = c.command;
    script.SetSlot(1, 7).End();
    SetEventSlot(1, 0);
    const uint8_t* at = Place(script);
    BuildEventBackgroundTable(ConsoleAddress<const uint8_t>(kSceneCommandsPicturesTableAddress));
    StartEvent(at, kEventKindSystem);
    EventOf(FindMainEventProc())->textType = static_cast<uint8_t>(c.textType);
    int waited = 0;
    for (; waited < 64 && GetEventSlot(1) == 0; ++waited) Frame();
    // The fastest case moves 64 per frame and needs four frames to reach 256, so 4 is the least
    // any of them may wait.
    EXPECT_GE(waited, 4) << "the command's child held the event";
    EXPECT_EQ(GetEventSlot(1), 7u);
    ASSERT_TRUE(RunToEnd());
  }
}

// --- Hostile arguments -----------------------------------------------------------

// Each guard logs one line and leaves the event able to go on: whatever the
// command started has ended within a few frames.
TEST_F(ScenePicturesTest, GuardsLogOneLineAndEnd) {
  struct Case {
    const char* name;
    int textType;
    EventScript command;
    int result;
  };
  // A bad picture id is refused with result 6. The other bad values are brought into range and the
  // command runs with result 2: ten banks from bank 30 keep only 30 and 31. Arguments are signed
  // half-words, so 0xFFFD is -3, 0xFFFF is -1 and 0x8000 is -32768.
  const Case cases[] = {
      {"tint banks past the 32", 1, EventScript().Op(0x18, 2, {0x0A1E, 16, 0, 0, 0}), 2},
      {"tint level above white", 1, EventScript().Op(0x18, 2, {0x0101, 16, 600, 0, 0}), 2},
      {"tint speed below 0", 1, EventScript().Op(0x18, 2, {0x0101, 0xFFFD, 0, 0, 0}), 2},
      {"picture id past the table", 1, EventScript().Op(0x21, 0, {54, 0, 0}), 6},
      {"picture id 0x7FFF", 1, EventScript().Op(0x21, 2, {0x7FFF, 0, 16}), 6},
      {"colour fade step 0", 1, EventScript().Op(0x21, 3, {0, 0, 0}), 2},
      {"colour fade step below 0", 1, EventScript().Op(0x21, 3, {0, 0, 0x8000}), 2},
      {"cross-fade speed 0", 1, EventScript().Op(0x21, 1, {4, 1, 0}), 2},
      {"cross-fade speed below 0", 0, EventScript().Op(0x21, 1, {4, 2, 0xFFFF}), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Proc* proc = Start(c.command, c.textType);
    // Opened after Start, so only lines from the command and its frames are counted.
    StderrCapture capture;
    EXPECT_EQ(Step(proc), c.result);
    for (int frame = 0; frame < 32 && proc->holdCount != 0; ++frame) Frame();
    const std::string log = capture.Take();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_EQ(proc->holdCount, 0) << "the event waits no more";
    EndAllEvents();
  }
}

}  // namespace
