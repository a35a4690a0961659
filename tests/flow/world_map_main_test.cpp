// The world map's main process: choosing a node, the pad and L jumps of the
// free cursor, the story step, the leave requests and the songs.
#include "flow/world_map_main.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "data/world_map_menu_data.h"
#include "data/world_map_tables.h"
#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/shadows.h"
#include "engine/graphics/copy.h"
#include "engine/sound/music_player.h"
#include "engine/ui/menu.h"
#include "events/commands/control_commands.h"
#include "events/event_interpreter.h"
#include "flow/world_map.h"
#include "flow/world_map_cursor.h"
#include "flow/world_map_entry_effects.h"
#include "flow/world_map_graph.h"
#include "flow/world_map_lord_status.h"
#include "flow/world_map_monsters.h"
#include "flow/world_map_movement.h"
#include "flow/world_map_screen.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/chapter_data.h"
#include "rules/mapview/map_camera.h"
#include "screens/guide.h"
#include "screens/prep_items.h"
#include "screens/save_menu.h"
#include "screens/unit_list.h"
#include "tests/harness/event_script.h"
#include "tests/harness/idle_world_map_main.h"
#include "tests/harness/map_interface_rom.h"
#include "tests/harness/ui/interface_test_support.h"
#include "tests/harness/world_map_rom.h"

namespace {

// SetUp assigns song 101 to this player, so a song on it means the cursor's move sound was
// started.
constexpr int kMainCursorSoundPlayer = 6;
// Both tables hold one 4-byte script address per world-map event index; 0 stands for no script.
constexpr uint32_t kMainStoryTable = 0x08FAFC88;
constexpr uint32_t kMainArrivalTable = 0x08FAFD74;

// Fixture for the main process, run either whole from StartWorldMapFromGameCtrl or idle, with one
// function called on it directly. SetUp only fills the ROM builder; a test adds its scripts and
// then calls Install. Tests whose cases end or rebuild the world map call SetUp again for each
// case.
class WorldMapMainTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    std::memset(&GetWorldMapState(), 0, sizeof(WorldMapState));
    PutWorldMapPicture(rom);
    SongWriter songs(rom);
    songs.SetAllPlayers();
    // Song 101 is a single track that ends at once: the tests ask only whether it was started, not
    // how it sounds.
    const TrackWriter track = TrackWriter().Command(song::kEnd);
    songs.SetSong(101, songs.AddSong({&track, 1}, 0), kMainCursorSoundPlayer);
    ExtendRomPastTables(rom);
    PutHelpBoxGraphics(rom);  // the unit list loads them
  }
  // Split from SetUp so that a test can still place event scripts and chapter records. The sound
  // engine is started after the ROM with its songs is in place.
  void Install() {
    rom.Install();
    SoundInit();
  }

  static WorldMapState& State() { return GetWorldMapState(); }
  // Routes opened and the graph built from them.
  static void OpenRoutes(std::initializer_list<int> routes) {
    WorldMapState& state = State();
    // Starting from 0 makes a call replace the open routes instead of adding to them.
    state.openRouteCount = 0;
    for (const int route : routes) state.openRoutes[state.openRouteCount++] = static_cast<uint8_t>(route);
    // The graph is built from the open routes, so it has to be rebuilt after they change;
    // otherwise the node choice would work on the old connections.
    RebuildNodeGraphFromState(&state);
  }
  static void ShowNodes(std::initializer_list<int> nodes) {
    for (const int node : nodes) State().nodeStates[node] |= kWorldMapNodeShown;
  }
  // Slot 0 is the lord's. The flags are 0, so the id 1 is a character and not a class.
  static void PutLord(int node) { State().units[0] = {0, static_cast<uint8_t>(node), 1}; }
  // The class flag makes the id 60 a class number. This replaces the whole slot, whatever stood
  // there.
  static void PutMonster(int slot, int node) {
    State().units[slot] = {kWorldMapUnitClassId, static_cast<uint8_t>(node), 60};
  }
  static void Keys(uint16_t held) { FeedKeyState(gKeyState, held); }
  static bool CursorSoundPlayed() { return GetMusicPlayer(kMainCursorSoundPlayer)->song != 0; }

  // A chapter's record with its world-map event index, and the story and
  // arrival scripts of that index.
  void PutChapterScripts(int chapter, int index, uint32_t story, uint32_t arrival) {
    // The record is cleared first, so nothing but the event index is set. The scripts hang on that
    // index and not on the chapter's number.
    gChapterTable[chapter] = {};
    gChapterTable[chapter].worldMapEvent = static_cast<uint8_t>(index);
    gChapterAvailable[chapter] = 1;
    rom.Put32(kMainStoryTable + 4u * index, story);
    rom.Put32(kMainArrivalTable + 4u * index, arrival);
  }

  // One frame of the game's trees: the main process and the events in
  // tree 3, the world map's support in tree 5, the fades in tree 4, the
  // vertical blank's tree 0.
  void Frame(uint16_t keys = 0) {
    // Keys go in before the trees run, so the processes see a press in the same frame. Calling
    // Frame without keys releases them, which lets the next press count as a new one.
    Keys(keys);
    ResetSpriteLists();
    RunTree(3);
    RunTree(5);
    RunTree(4);
    RunTree(0);
  }
  // Frames until `done`, at most `limit`; true when it came.
  template <typename Done>
  bool FramesUntil(Done done, int limit = 200) {
    // The condition is tested before each frame and once more after the last. One that already
    // holds runs no frame, and one that comes true in the last allowed frame still counts.
    for (int frame = 0; frame < limit; ++frame) {
      if (done()) return true;
      Frame();
    }
    return done();
  }
  static bool AtFreeCursor() {
    Proc* main = FindWorldMapMainProc();
    // Being active is not enough: the main process must have reached the step where the player
    // moves the cursor, past scenes, fades and set-up.
    return main != nullptr && main->routine == WorldMapFreeCursorLoop;
  }

  RomBuilder rom;
};

// --- Choosing a node.

struct SelectCase {
  const char* name;
  int lord;
  int node;
  std::vector<int> marked;
  std::vector<int> monsters;  // nodes of monster slots 4, 5, 6
  bool postGame;
  bool easy;
  int label;  // -1: refused
  // The node the main process is told to enter; -1 means the field is left as it was.
  int target;
};

// The labels seen here are 14 to enter a node, 16 to fight, 6 to walk and 18 for the node menu.
// Distance matters as much as the mark: the marked node 1 next to the lord is entered at once,
// while the marked node 2, two routes away, is walked to. A refused choice leaves the script where
// it was.
TEST_F(WorldMapMainTest, ChoosingANodeSendsTheScriptToItsLabel) {
  // Routes 0 (0-1), 1 (1-2) and 9 (0-26); node 26 is special; 14 is shown
  // but no open route reaches it.
  const SelectCase cases[] = {
      {"the lord's node, marked: enter", 0, 0, {0}, {}, false, false, 14, 0},
      {"the lord's special node: enter", 26, 26, {}, {}, false, false, 14, 26},
      {"a monster on the lord's node: fight", 1, 1, {}, {1}, false, false, 16, -1},
      {"the lord's node in post-game: node menu", 0, 0, {}, {}, true, false, 18, -1},
      {"the lord's node in easy mode: node menu", 0, 0, {2}, {}, false, true, 18, -1},
      {"the lord's node, destination 2: refused", 0, 0, {2}, {}, false, false, -1, -1},
      {"the lord's node, destination 1: node menu", 0, 0, {1}, {}, false, false, 18, -1},
      {"the lord's node, no destination: node menu", 0, 0, {}, {}, false, false, 18, -1},
      {"the marked neighbour: enter without a walk", 0, 1, {1}, {}, false, false, 14, 1},
      {"the marked special neighbour: enter", 0, 26, {26}, {}, false, false, 14, 26},
      {"an unmarked neighbour: walk", 0, 1, {2}, {}, false, false, 6, -1},
      {"the marked node two steps on: walk", 0, 2, {2}, {}, false, false, 6, -1},
      {"beyond a monster: walk through it", 0, 2, {2}, {1}, false, false, 6, -1},
      {"a marked neighbour under a monster: enter", 0, 1, {1}, {1}, false, false, 14, 1},
      {"no open route: refused", 0, 14, {14}, {}, false, false, -1, -1},
      {"a lord outside the table: refused", 40, 1, {1}, {}, false, false, -1, -1},
  };
  for (const SelectCase& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    std::memset(&State(), 0, sizeof(WorldMapState));
    // Clearing the state also closed the routes, so they are opened and the graph rebuilt for
    // every case.
    OpenRoutes({0, 1, 9});
    ShowNodes({0, 1, 2, 14, 26});
    PutLord(c.lord);
    for (const int node : c.marked) State().nodeStates[node] |= kWorldMapNodeMarked;
    for (size_t i = 0; i < c.monsters.size(); ++i)
      PutMonster(kWorldMapMonsterSlot + static_cast<int>(i), c.monsters[i]);
    gPlayState.flags = c.postGame ? kPlayStatePostGame : 0;
    GameOptions() = c.easy ? kOptionDifficulty : 0;
    Proc* main = StartIdleWorldMapMain();
    // 0xEE is no node used here, so a choice that writes the field without entering a node is
    // noticed.
    WorldMapMainOf(main)->targetNode = 0xEE;
    EXPECT_EQ(SelectWorldMapNode(main, c.node), c.label >= 0);
    EXPECT_EQ(WorldMapMainLabelAt(main), c.label);
    EXPECT_EQ(WorldMapMainOf(main)->targetNode, c.target >= 0 ? c.target : 0xEE);
  }
}

// --- L jumps.

TEST_F(WorldMapMainTest, TheNextJumpIsTheNextShownNodeInTheRoutesOrderWrappingAround) {
  // The start node must be one of the shown nodes in these cases; the search goes on from its
  // place in the order.
  struct Case {
    int route;
    std::vector<int> shown;
    int from;
    int next;
  };
  const Case cases[] = {
      {0, {0, 1, 2}, 0, 1},        {0, {0, 1, 2}, 2, 0},  // wraps from the end of the order
      {0, {0, 8, 9, 26}, 8, 26},                          // 26 stands between 8 and 9
      {0, {0, 18, 4}, 18, 0},                             // 18 is the order's last: wraps to 0
      {3, {0, 26, 14, 9}, 26, 14}, {3, {0, 26, 14, 9}, 9, 0}, {0, {5}, 5, -1},  // no other node shown
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "route " << c.route << " from " << c.from);
    std::memset(&State(), 0, sizeof(WorldMapState));
    gPlayState.route = static_cast<uint8_t>(c.route);
    for (const int node : c.shown) State().nodeStates[node] |= kWorldMapNodeShown;
    // The order depends on the route and not on the node numbers, and nodes that aren't shown are
    // passed over. On route 3 the jump from 26 goes to 14 although 9 is shown too. When no node
    // but the start is shown the answer is -1 instead of the start itself.
    EXPECT_EQ(NextNodeForCursorJump(c.from), c.next);
  }
}

// --- The pad.

struct PadCase {
  const char* name;
  int cellX;
  int cellY;
  uint16_t keys;
  int toCellX;  // -1: no move
  int toCellY;
  int frames;
};

TEST_F(WorldMapMainTest, ThePadGlidesTheCursorOneCellWithinTheInnerCells) {
  Install();
  // Cells are 16 pixels wide and the cursor may stand in columns 1 to 28 and rows 1 to 18. The two
  // axes are limited separately: from (28, 3), right and down together still move it down to (28,
  // 4).
  const PadCase cases[] = {
      {"right", 5, 5, kKeyRight, 6, 5, 4},
      {"right wins over left", 5, 5, kKeyRight | kKeyLeft, 6, 5, 4},
      {"left", 5, 5, kKeyLeft, 4, 5, 4},
      {"down wins over up", 5, 5, kKeyDown | kKeyUp, 5, 6, 4},
      {"up and left", 5, 5, kKeyUp | kKeyLeft, 4, 4, 4},
      {"B held: two frames", 5, 5, kKeyB | kKeyRight, 6, 5, 2},
      {"the last inner cells stop it", 28, 18, kKeyRight | kKeyDown, -1, -1, 0},
      {"the first inner cells stop it", 1, 1, kKeyLeft | kKeyUp, -1, -1, 0},
      {"down from the last inner column", 28, 3, kKeyRight | kKeyDown, 28, 4, 4},
      {"no direction", 5, 5, kKeyA, -1, -1, 0},
  };
  for (const PadCase& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    // Starts the sound engine afresh, so the sound of an earlier case's move isn't taken for one
    // in a case that must stay silent.
    SoundInit();
    Keys(0);
    // The cursor stands at a cell's centre, with 8 fraction bits: cell 5 is pixel 5 * 16 + 8 = 88,
    // stored as 22528.
    State().cursorX = (c.cellX * 16 + 8) << 8;
    State().cursorY = (c.cellY * 16 + 8) << 8;
    Proc* main = StartIdleWorldMapMain();
    Keys(c.keys);
    MoveWorldMapCursorByPad(main);
    Proc* glide = ProcFindByScript(kGmapMoveCursorScript);
    ASSERT_EQ(glide != nullptr, c.toCellX >= 0);
    // The sound goes with an actual move. A direction held against the edge plays nothing.
    EXPECT_EQ(CursorSoundPlayed(), c.toCellX >= 0) << "sound 101";
    if (!glide) continue;
    const WorldMapCursorGlide* g = ProcUserArea<WorldMapCursorGlide>(glide);
    EXPECT_EQ(g->toX, (c.toCellX * 16 + 8) << 8);
    EXPECT_EQ(g->toY, (c.toCellY * 16 + 8) << 8);
    EXPECT_EQ(g->duration, c.frames);
    EXPECT_EQ(g->power, 0) << "linear";
  }
}

TEST_F(WorldMapMainTest, AHeldDirectionRepeatsAfterTenFramesAndWithBEveryOtherFrame) {
  Install();
  GameOptions() |= kOptionSoundEffectsOff;
  struct Case {
    uint16_t keys;
    std::vector<int> moves;  // frames that started a glide
  };
  // A plain move takes 4 frames and one with B takes 2, which is also the distance between
  // repeats. Without B the second move waits until frame 11; with B there is no such wait and the
  // moves follow each other from frame 0.
  for (const Case& c :
       {Case{kKeyRight, {0, 11, 15, 19}}, Case{kKeyRight | kKeyB, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18}}}) {
    SCOPED_TRACE(c.keys);
    ProcSystemInit();
    Keys(0);
    // Starting in column 2, the ten moves made with B end in column 12, so the edge at column 28
    // never cuts the list short.
    State().cursorX = (2 * 16 + 8) << 8;
    State().cursorY = (5 * 16 + 8) << 8;
    Proc* main = StartIdleWorldMapMain();
    std::vector<int> moves;
    for (int frame = 0; frame < 20; ++frame) {
      Keys(c.keys);
      const Proc* before = ProcFindByScript(kGmapMoveCursorScript);
      MoveWorldMapCursorByPad(main);
      const Proc* after = ProcFindByScript(kGmapMoveCursorScript);
      // Counts a frame only when the pad call itself brought a new glide: one still running from
      // an earlier frame is found both before and after the call.
      if (after && after != before) moves.push_back(frame);
      // Moves the glide on by one frame. Without it the first glide would never end and no repeat
      // could start.
      RunTree(3);
    }
    EXPECT_EQ(moves, c.moves);
    EXPECT_FALSE(CursorSoundPlayed()) << "sound effects are off";
  }
}

// --- L jumps from the free cursor.

TEST_F(WorldMapMainTest, LJumpsTheCursorToANodeAndGlidesTheCameraThere) {
  Install();
  struct Case {
    const char* name;
    int x, y;  // the cursor, pixels
    std::vector<int> shown;
    int node;
  };
  const Case cases[] = {
      {"from node 0 to the next in the order", 152, 88, {0, 1, 2}, 1},
      {"from node 2, wrapping to 0", 120, 120, {0, 1, 2}, 0},
      {"from empty ground, the nearest", 100, 140, {0, 1, 2, 14}, 2},
      {"from empty ground, nothing shown: node 0", 300, 250, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    std::memset(&State(), 0, sizeof(WorldMapState));
    for (const int node : c.shown) State().nodeStates[node] |= kWorldMapNodeShown;
    State().cursorX = c.x << 8;
    State().cursorY = c.y << 8;
    State().cursorShown = 1;
    // Far from the places the camera has to go to, so that the jump has a real distance to scroll.
    State().cameraX = 200;
    State().cameraY = 150;
    Proc* main = StartIdleWorldMapMain();
    // An empty frame of keys before L makes it a fresh press instead of a held key.
    Keys(0);
    Keys(kKeyL);
    WorldMapFreeCursorLoop(main);
    const WorldMapNodeDef& def = kWorldMapNodeTable[c.node];
    // The cursor is put on the node at once and hidden, while only the camera glides. The script
    // is sent to the jump label in the same call.
    EXPECT_EQ(State().cursorX, def.x << 8);
    EXPECT_EQ(State().cursorY, def.y << 8);
    EXPECT_EQ(State().cursorShown, 0);
    EXPECT_EQ(WorldMapMainLabelAt(main), kWorldMapLabelJump);
    Proc* scroll = FindGmapScrollManage();
    ASSERT_NE(scroll, nullptr);
    int toX;
    int toY;
    // The same centring function gives the expected target, including any limit it puts on the
    // camera.
    CenterCameraOnWorldPoint(def.x, def.y, &toX, &toY);
    const WorldMapScroll* glide = ProcUserArea<WorldMapScroll>(scroll);
    EXPECT_EQ(glide->toX, toX);
    EXPECT_EQ(glide->toY, toY);
    const int v = WorldPointDistance(200, 150, toX, toY, 4);
    // The glide lasts 6 to 10 units of 4096: one more for every 512 of distance, at most 4 more. A
    // distance of 1100 gives 6 + 2 = 8 units, or 32768.
    EXPECT_EQ(glide->duration, (6 + std::min(v / 512, 4)) * 4096);
  }
}

TEST_F(WorldMapMainTest, TheFreeCursorKeepsTheCameraAMarginFromIt) {
  Install();
  struct Case {
    int x, y;  // the cursor, pixels
    int cameraX, cameraY;
    int expectX, expectY;
  };
  // The cursor's offset from the camera is kept between 32 and 208 across and between 32 and 128
  // down. At 111 with the camera on 80 the offset is 31, so the camera goes to 111 - 32 = 79; at
  // 300 it goes to 300 - 208 = 92. The result is then held within 0 to 240 and 0 to 160: 460 would
  // ask for 252 and gets 240.
  const Case cases[] = {
      {100, 100, 80, 80, 68, 68},                                  // within 31 of the top-left edges
      {111, 111, 80, 80, 79, 79},                                  // exactly 31 from them
      {113, 113, 80, 80, 80, 80},                                  // 33: no change
      {300, 200, 80, 60, 92, 72},                                  // 209 and 129 or more from them
      {460, 300, 200, 150, 240, 160},                              // at the far edges: the camera's limits
      {20, 10, 0, 0, 0, 0},           {150, 100, 80, 40, 80, 40},  // inside the margins: no change
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    ProcSystemInit();
    std::memset(&State(), 0, sizeof(WorldMapState));
    State().cursorX = c.x << 8;
    State().cursorY = c.y << 8;
    State().cameraX = static_cast<int16_t>(c.cameraX);
    State().cameraY = static_cast<int16_t>(c.cameraY);
    Proc* main = StartIdleWorldMapMain();
    Keys(0);
    // One call is enough: the camera jumps to its new place without a glide.
    WorldMapFreeCursorLoop(main);
    EXPECT_EQ(State().cameraX, c.expectX);
    EXPECT_EQ(State().cameraY, c.expectY);
  }
}

// --- The story step and the leave requests.

// The lord stands on node 2, whose next story node is 3 (chapter 3).
constexpr int kStoryLord = 2;
constexpr int kStoryChapter = 3;
// Unlike the chapter's number, so that looking the script up by chapter instead of by the record's
// event index would find nothing.
constexpr int kStoryIndex = 7;

TEST_F(WorldMapMainTest, TheStoryStepPlaysTheNextChaptersScriptThenTheFreeCursorTakesOver) {
  // The first command shows node 4 and the second marks it, which leaves a trace in the node
  // states that proves the scene was played.
  const uint32_t story = EventScript().Op(0x93, 0, {0, 4, 0}).Op(0x9B, 0, {0, 4, 0}).End().Place(rom);
  PutChapterScripts(kStoryChapter, kStoryIndex, story, 0);
  Install();
  PutLord(kStoryLord);
  // A destination left from earlier; starting the scene has to take the mark off but keep the node
  // shown.
  State().nodeStates[5] = kWorldMapNodeShown | kWorldMapNodeMarked;
  StartWorldMapFromGameCtrl(nullptr);
  ASSERT_TRUE(IsWorldMapMainActive());
  EXPECT_EQ(WorldMapMainOf(FindWorldMapMainProc())->entryMode, kWorldMapEntryStory);
  ASSERT_TRUE(FramesUntil([] { return IsEventRunning(); }, 8));
  // The chapter is already the next one while the scene runs, although the lord still stands on
  // node 2.
  EXPECT_EQ(gPlayState.chapter, kStoryChapter);
  EXPECT_EQ(State().targetNode, kStoryLord) << "the story's origin";
  EXPECT_EQ(State().nodeStates[5], kWorldMapNodeShown) << "the old marks cleared";
  EXPECT_NE(ProcFindByScript(kGmapPortraitsScript), nullptr) << "the portrait windows";
  EXPECT_NE(ProcFindByScript(kGmapMuEntryScript), nullptr) << "the scene's light beam";
  ASSERT_TRUE(FramesUntil(AtFreeCursor));
  EXPECT_EQ(State().nodeStates[4], kWorldMapNodeShown | kWorldMapNodeMarked) << "the scene ran";
  EXPECT_EQ(State().cursorX, 120 << 8) << "the cursor on the lord's node";
  EXPECT_EQ(State().cursorY, 120 << 8);
  // Node 2 lies at (120, 120). Half a screen less, 120 across and 80 down, gives the camera (0,
  // 40).
  EXPECT_EQ(State().cameraX, 0) << "the camera centred on it";
  EXPECT_EQ(State().cameraY, 40);
  EXPECT_EQ(State().cursorShown, 1);
  EXPECT_TRUE(State().flags & kWorldMapFreeRoam);
  EXPECT_EQ(ProcFindByScript(kGmapPortraitsScript), nullptr) << "the scene's support ended";
}

TEST_F(WorldMapMainTest, WithoutAStoryScriptNoSceneRunsAndTheMarksStay) {
  PutChapterScripts(kStoryChapter, kStoryIndex, 0, 0);
  Install();
  PutLord(kStoryLord);
  // Clearing old destinations belongs to the scene: with no script to play, this mark must
  // survive, while the chapter still moves on to the next one.
  State().nodeStates[5] = kWorldMapNodeShown | kWorldMapNodeMarked;
  StartWorldMapFromGameCtrl(nullptr);
  ASSERT_TRUE(FramesUntil(AtFreeCursor, 20));
  EXPECT_EQ(gPlayState.chapter, kStoryChapter);
  EXPECT_EQ(State().nodeStates[5], kWorldMapNodeShown | kWorldMapNodeMarked);
  EXPECT_EQ(ProcFindByScript(kGmapPortraitsScript), nullptr);
  EXPECT_EQ(ProcFindByScript(kGmapMuEntryScript), nullptr);
}

TEST_F(WorldMapMainTest, InFreeRoamThereIsNoStoryStep) {
  const uint32_t story = EventScript().Op(0x93, 0, {0, 4, 0}).End().Place(rom);
  PutChapterScripts(kStoryChapter, kStoryIndex, story, 0);
  Install();
  PutLord(kStoryLord);
  // This flag alone selects the free-roam entry. A story script is in place for the next chapter,
  // so its effect on node 4 would show if the step ran after all.
  State().flags = kWorldMapFreeRoam;
  gPlayState.chapter = 9;
  StartWorldMapFromGameCtrl(nullptr);
  EXPECT_EQ(WorldMapMainOf(FindWorldMapMainProc())->entryMode, kWorldMapEntryFreeRoam);
  ASSERT_TRUE(FramesUntil(AtFreeCursor, 80)) << "after a brightness fade-in";
  EXPECT_EQ(gPlayState.chapter, 9);
  EXPECT_EQ(State().nodeStates[4], 0);
}

TEST_F(WorldMapMainTest, ALeaveRequestEntersTheLordsNodeAndEndsTheWorldMap) {
  struct Case {
    int command;
    uint16_t backdropFirst;  // after the scene: the colour effect reset, or the layers off
  };
  // The two commands differ in what happens to the display after the scene: 0xC1 resets the colour
  // effect, so the mark set below is gone, while 0xC2 leaves the mark in place. Both then enter
  // the lord's node.
  for (const Case c : {Case{0xC1, 0}, Case{0xC2, 0x20}}) {
    SCOPED_TRACE(c.command);
    // The case before ended the world map and changed the chapter, so each one starts on a fresh
    // fixture.
    SetUp();
    const uint32_t story = EventScript().Op(c.command, 0).End().Place(rom);
    const uint32_t arrival = EventScript().Op(0x93, 0, {0, 7, 0}).End().Place(rom);
    PutChapterScripts(kStoryChapter, kStoryIndex, story, 0);
    // Its own chapter and index keep the arrival apart from the story: the final chapter 2 and the
    // shown node 7 can't come from the story's chapter 3.
    PutChapterScripts(kStoryLord, kStoryIndex + 1, 0, arrival);  // node 2 plays chapter 2
    Install();
    PutLord(kStoryLord);
    // The minimap flag is the one that must outlive the world map; the others are expected to be
    // cleared at its end.
    State().flags = kWorldMapMinimapShown;
    StartWorldMapFromGameCtrl(nullptr);
    ASSERT_TRUE(FramesUntil([] { return IsEventRunning(); }, 8));
    // A mark that only the colour-effect reset takes away: the portraits'
    // slide-out sets the targets again afterwards.
    gDisplayRegisterShadow.blendControl |= 0x20;
    ASSERT_TRUE(FramesUntil([] { return !IsEventRunning(); }));
    // The event has ended but the world map's script hasn't acted on it yet; this frame lets it do
    // so before the blend register is checked.
    Frame();
    EXPECT_EQ(gDisplayRegisterShadow.blendControl & 0x20, c.backdropFirst);
    // The mask takes the first targets in bits 0 to 4 and the second targets in bits 8 to 12. Bit
    // 11 is BG3, and bit 5, checked above, is the backdrop as first target.
    EXPECT_EQ(gDisplayRegisterShadow.blendControl & 0x1F1F, 0x0800) << "the portraits slid out: BG3 second";
    ASSERT_TRUE(FramesUntil([] { return !IsWorldMapMainActive(); }));
    EXPECT_EQ(gPlayState.chapter, kStoryLord) << "the lord's node's chapter";
    EXPECT_EQ(State().nodeStates[7], kWorldMapNodeShown) << "the arrival scene ran";
    EXPECT_EQ(State().flags, kWorldMapMinimapShown) << "active, free roam and the requests cleared";
    EXPECT_EQ(gDisplayRegisterShadow.displayControl & kDisplayAllLayers, 0);
    EXPECT_FALSE(IsGmapTimeMonsActive());
  }
}

TEST_F(WorldMapMainTest, ATalkShowsOrHidesItsPortraitAfterItsDelay) {
  Install();
  Proc* main = StartIdleWorldMapMain();
  // The portrait windows in a tree the frames leave alone. The hide finds
  // an empty window and only sets the windows' blend targets; the show
  // keeps its portrait although the ROM has no face for it.
  StartGmapPortraits(ProcTree(6));
  const GmapPortraitSlot* talked = GetGmapPortraitSlot(1);
  ASSERT_NE(talked, nullptr);
  // The three requests start with delays of 3, 2 and 1 frames and run side by side. The first
  // shows portrait 30 in slot 1, the second hides a slot and the third is checked only for ending.
  StartWorldMapTalk(3, 6, 1, 30, 0, 0, 0x248);
  StartWorldMapTalk(2, 7, 0, 0, 0, 0, 0x100);
  StartWorldMapTalk(1, 5, 0, 0, 0, 0, 0);
  EXPECT_NE(main->newestChild, nullptr) << "under the main process";
  // Cleared after the portrait windows were started, so that any blend target found later was set
  // by the hide.
  gDisplayRegisterShadow.blendControl = 0;
  for (int frame = 0; frame < 2; ++frame) Frame();
  EXPECT_EQ(gDisplayRegisterShadow.blendControl & 0x1F, 0);
  // A delay of 2 lets two frames pass and acts in the third; in the same way the show with delay 3
  // acts in the fourth.
  Frame();
  EXPECT_EQ(gDisplayRegisterShadow.blendControl & 0x1F, 0x02) << "the hide after 2 frames";
  EXPECT_EQ(talked->portrait, kPortraitNone);
  Frame();
  EXPECT_EQ(talked->portrait, 30) << "the show after 3 frames";
  EXPECT_EQ(talked->baseX, 0x48);
  EXPECT_EQ(talked->animation, kPortraitFromLeft | kPortraitSlidingIn);
  Frame();
  EXPECT_EQ(main->newestChild, nullptr) << "all three ended";
}

// --- Sub-screens.

TEST_F(WorldMapMainTest, ASubScreenTearsTheWorldMapDownAndSetsItUpAgain) {
  struct Case {
    int label;
    // Screens opened from the node menu go back to that menu, the others to the free cursor.
    int returnsTo;
    const ProcCommand* screen = nullptr;  // the screen left with B; null: the lord status window
    bool leaves = true;                   // false: its end reloads map graphics this ROM has none of
  };
  const Case cases[] = {
      {kWorldMapLabelUnitList, kWorldMapLabelFreeCursor, kUnitListWorldMapScript},
      {kWorldMapLabelGuide, kWorldMapLabelFreeCursor, kGuideWorldMapScript, false},
      {kWorldMapLabelStatus, kWorldMapLabelFreeCursor},
      {kWorldMapLabelSave, kWorldMapLabelFreeCursor},
      {kWorldMapLabelArmory, kWorldMapLabelNodeMenu, kPrepItemsScript},
      {kWorldMapLabelItems, kWorldMapLabelNodeMenu, kPrepItemsScript},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SetUp();
    Install();
    PutLord(kStoryLord);
    State().flags = kWorldMapFreeRoam;
    // The one destination on the map, whose chapter the save case expects to be set.
    State().nodeStates[3] = kWorldMapNodeShown | kWorldMapNodeMarked;
    StartWorldMapFromGameCtrl(nullptr);
    ASSERT_TRUE(FramesUntil(AtFreeCursor, 80));
    Proc* main = FindWorldMapMainProc();
    ProcGotoLabel(main, static_cast<int16_t>(c.label));  // as the menus' items send it
    if (c.label == kWorldMapLabelSave) {
      // The picker opens; B backs out of it.
      ASSERT_TRUE(FramesUntil([] { return ProcFindByScript(kSaveSlotPickerScript) != nullptr; }, 80));
      // Alternating frames with and without B give a new press every second frame, since a held
      // key would count only once. The limit ends the loop if the picker doesn't react.
      for (int frame = 0; frame < 200 && ProcFindByScript(kSaveSlotPickerScript); ++frame)
        Frame(frame % 2 ? kKeyB : 0);
      ASSERT_EQ(ProcFindByScript(kSaveSlotPickerScript), nullptr) << "the picker ended";
    } else if (c.screen != nullptr) {
      ASSERT_TRUE(FramesUntil([&] { return ProcFindByScript(c.screen) != nullptr; }, 80))
          << "the screen opened";
      EXPECT_EQ(ProcFindByScript(kGmapScreenScript), nullptr) << "the world map's processes ended";
      // The guide is followed only until it is open and the world map is gone. The next case's
      // SetUp clears it away.
      if (!c.leaves) continue;
      for (int n = 0; n < 40 && ProcFindByScript(c.screen); ++n) {
        // The frame without keys comes first so that the B after it is a new press. It is repeated
        // because a screen may still be opening and not yet listen to keys.
        Frame();
        Frame(kKeyB);
      }
      EXPECT_EQ(ProcFindByScript(c.screen), nullptr) << "B left it";
    } else {
      ASSERT_TRUE(FramesUntil([] { return ProcFindByScript(kLordStatusScript) != nullptr; }, 80));
      Frame();
      Frame(kKeyB);
    }
    // The save and status cases name no screen script, so their teardown is checked here, before
    // the world map is set up again.
    if (c.screen == nullptr) {
      EXPECT_EQ(ProcFindByScript(kGmapScreenScript), nullptr) << "the world map's processes ended";
    }
    if (c.returnsTo == kWorldMapLabelNodeMenu) {
      ASSERT_TRUE(FramesUntil([] { return FindMenu() != nullptr; }, 80)) << "the node menu again";
      EXPECT_EQ(FindMenu()->definition, &kWorldMapNodeMenu);
    } else {
      ASSERT_TRUE(FramesUntil(AtFreeCursor, 80));
    }
    Proc* again = ProcFindByScript(kGmapScreenScript);
    ASSERT_NE(again, nullptr) << "set up again";
    // The main process lives through the sub-screen, but the screen process is a new one. The main
    // record has to point to it, as the old pointer refers to a process that has ended.
    EXPECT_EQ(WorldMapMainOf(main)->screen, again);
    EXPECT_EQ(again->holdCount, 0) << "nothing left held";
    if (c.label == kWorldMapLabelSave) {
      EXPECT_EQ(gPlayState.chapter, GetNodeChapter(3)) << "the destination's chapter";
      EXPECT_EQ(ChapterEndKind(), 1) << "reached through the world map";
    }
    // An open node menu would otherwise remain for the case that follows.
    CloseAllMenus();
  }
}

// The menus of the world map point with the map interface's hand, not with
// whatever the screen before (the file menu, a shop) left at its tile.
TEST_F(WorldMapMainTest, TheSetUpLoadsTheHandTheMenusPointWith) {
  map_interface_rom::PutMapInterfaceSheet(rom);
  Install();
  // The expected tile is unpacked from the ROM's own sheet, whose address is the first entry of
  // the sheet table.
  std::vector<uint8_t> sheet(0x4000);
  Decompress(ConsoleAddress<const void>(ConsoleAddress<const uint32_t>(kMapUiSheetsAddress)[0]),
             sheet.data());
  uint8_t* handTile = ConsoleAddress<uint8_t>(kObjVramBase);
  // Plays the part of another screen's leftover graphics. The 32 bytes are one 16-colour tile, so
  // the comparison below fails unless the set-up writes over it.
  std::memset(handTile, 0x77, 32);
  PutLord(kStoryLord);
  State().flags = kWorldMapFreeRoam;
  StartWorldMapFromGameCtrl(nullptr);
  ASSERT_TRUE(FramesUntil(AtFreeCursor, 80));
  EXPECT_EQ(std::vector<uint8_t>(handTile, handTile + 32),
            std::vector<uint8_t>(sheet.begin(), sheet.begin() + 32));
}

// --- Songs.

TEST_F(WorldMapMainTest, TheSongFollowsTheDestinationTheRouteAndThePostGame) {
  struct Case {
    const char* name;
    int destination;  // -1: none
    int route;
    bool postGame;
    int song;
  };
  const Case cases[] = {
      {"no destination", -1, 0, false, 4},
      {"node 0", 0, 0, false, 4},
      {"node 10", 10, 0, false, 5},
      {"node 19 on route 0", 19, 0, false, 4},
      {"node 19 on route 3", 19, 3, false, 6},
      {"node 20 on route 2", 20, 2, false, 5},
      {"node 20 on route 3", 20, 3, false, 6},
      {"node 25", 25, 0, false, 47},
      {"node 27", 27, 0, false, 0},
      {"node 28 has none", 28, 0, false, 4},
      {"post-game", 10, 0, true, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::memset(&State(), 0, sizeof(WorldMapState));
    if (c.destination >= 0) State().nodeStates[c.destination] = kWorldMapNodeShown | kWorldMapNodeMarked;
    gPlayState.route = static_cast<uint8_t>(c.route);
    gPlayState.flags = c.postGame ? kPlayStatePostGame : 0;
    // Post-game comes before the destination: node 10 alone gives 5, in post-game 8. On route 3
    // nodes 19 and 20 change to 6. Having no song of its own differs from having song 0: node 28
    // falls back to 4, the song without a destination, while node 27 returns 0.
    EXPECT_EQ(WorldMapSong(), c.song);
  }
}

}  // namespace
