// The world map end to end, headless: from the controller's start of the
// main process, a story scene opens routes 0, 1 and 14, shows nodes 0, 1, 2
// and 14 and marks node 2; A on the lord's node 0 opens the node menu (easy
// mode), whose one item there, item management, tears the world map down
// for the base menu's unit picker; B leaves the picker, the world map is set
// up again under the node menu, and B closes it. Then keys glide the cursor
// from node 0 to node 2 and press A; the lord walks to node 1, stops before
// the marked node, and the world map leaves for node 2's chapter. The log of
// the main process's label, the lord's sprite position (none while the
// world map's processes are down), the camera and the sounds, one line
// whenever one of them changes, equals the pinned log in golden/.
//
// To write the log anew after a deliberate change, run the test with
// KVD_UPDATE_GOLDEN=1 and read the difference before committing it.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "data/world_map_menu_data.h"
#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/sprite_layers.h"
#include "engine/display/vram_queue.h"
#include "engine/sound/music_player.h"
#include "engine/ui/menu.h"
#include "events/event_interpreter.h"
#include "flow/world_map.h"
#include "flow/world_map_base_menu.h"
#include "flow/world_map_cursor.h"
#include "flow/world_map_graph.h"
#include "flow/world_map_main.h"
#include "flow/world_map_movement.h"
#include "flow/world_map_screen.h"
#include "flow/world_map_units.h"
#include "rules/chapter_data.h"
#include "screens/prep_items.h"
#include "tests/harness/event_script.h"
#include "tests/harness/golden.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/rules_rom.h"
#include "tests/harness/ui/interface_test_support.h"
#include "tests/harness/world_map_rom.h"
#include "tests/harness/world_map_units_rom.h"

namespace {

constexpr int kE2eLordClass = 1;
constexpr int kE2eFirstChapter = 0;   // the lord's node 0 leads to itself: its story script plays
constexpr int kE2eTargetChapter = 2;  // node 2's
constexpr uint32_t kE2eStoryTable = 0x08FAFC88;
constexpr int kE2eFrameLimit = 1500;
const std::vector<int> kE2eSounds = {101, 106, 150, 151, 784};

class WorldMapEndToEndTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    ProcSystemInit();
    ResetSpriteLists();
    ResetSpriteAnimPool();
    ClearVramTransferQueue();
    RomBuilder& builder = rom_.Builder();
    PutWorldMapPicture(builder);
    AddSilentSongs(builder, kE2eSounds);
    auto word = [](int value) { return static_cast<uint16_t>(value); };
    EventScript story;
    for (const int route : {0, 1, 14}) story.Op(0x90, 0, {0, word(route), 0});
    for (const int node : {0, 1, 2, 14}) story.Op(0x93, 0, {0, word(node), 0});
    story.Op(0x9A, 0, {0, 2, 0}).End();
    builder.Put32(kE2eStoryTable, story.Place(builder));
    world_map_units_rom::Install(rom_, {kE2eLordClass});
    SoundInit();
    for (const int chapter : {kE2eFirstChapter, kE2eTargetChapter}) {
      gChapterTable[chapter] = {};
      gChapterAvailable[chapter] = 1;
    }
    WorldMapState& state = GetWorldMapState();
    std::memset(&state, 0, sizeof state);
    state.units[0] = {kWorldMapUnitClassId, 0, kE2eLordClass};
    GameOptions() |= kOptionDifficulty;  // the node menu on the lord's node, whatever the destination
    for (const int id : kE2eSounds) recorder_.WatchSongs({id});
    recorder_.Start();
  }

  // One frame as the main loop runs it: trees 1, 2, 3 and 5, then 4, then
  // the vertical blank's tree 0 and the video-memory copies.
  void Frame(uint16_t keys) {
    FeedKeyState(gKeyState, keys);
    ResetSpriteLists();
    for (const int tree : {1, 2, 3, 5, 4, 0}) ProcRunTree(gProcTreeRoots[tree]);
    RunVramTransferQueue();
    ++frame_;
    Log();
  }

  void Log() {
    recorder_.Poll();
    std::string sounds;
    for (const MapPlayEntry& entry : recorder_.Entries())
      if (entry.kind == MapPlayEvent::kSound) sounds += " " + std::to_string(entry.value);
    recorder_.Clear();
    Proc* main = FindWorldMapMainProc();
    std::ostringstream line;
    if (main == nullptr) {
      line << "ended, chapter " << int{gPlayState.chapter};
    } else {
      const WorldMapState& state = GetWorldMapState();
      line << "label " << ProcScriptLabel(main) << " lord " << LordPosition(WorldMapMainOf(main)->mapUnits)
           << " camera " << state.cameraX << "," << state.cameraY << " cursor " << (state.cursorX >> 8) << ","
           << (state.cursorY >> 8);
    }
    if (line.str() != last_ || !sounds.empty()) {
      log_ += std::to_string(frame_) + ": " + line.str() + (sounds.empty() ? "" : " sounds" + sounds) + "\n";
    }
    last_ = line.str();
  }

  // The main process keeps its map-unit container across a sub-screen,
  // which ends it: only a container that still runs is asked.
  static std::string LordPosition(Proc* units) {
    if (units == nullptr || !ProcIsLive(units) || units->scriptStart != kGmapMuScript) return "none";
    int x = -1;
    int y = -1;
    GetWorldMapUnitSpritePosition(units, 0, &x, &y);
    return std::to_string(x) + "," + std::to_string(y);
  }

  // Frames without keys until `done`; false at the limit.
  template <typename Done>
  bool Until(Done done) {
    for (int n = 0; n < kE2eFrameLimit; ++n) {
      if (done()) return true;
      Frame(0);
    }
    return done();
  }
  void Tap(uint16_t keys) {
    log_ += std::to_string(frame_) + ": > keys 0x" + ToHex(keys) + "\n";
    Frame(keys);
  }
  // Taps `keys` every few frames until `done`, as a player presses again
  // when a screen has not answered yet; false after 20 taps.
  template <typename Done>
  bool TapUntil(uint16_t keys, Done done) {
    for (int tap = 0; tap < 20; ++tap) {
      Tap(keys);
      for (int n = 0; n < 8; ++n) {
        if (done()) return true;
        Frame(0);
      }
    }
    return done();
  }
  static std::string ToHex(uint16_t value) {
    std::ostringstream text;
    text << std::hex << value;
    return text.str();
  }
  static bool AtFreeCursor() {
    Proc* main = FindWorldMapMainProc();
    return main != nullptr && main->routine == WorldMapFreeCursorLoop && !IsWorldMapCursorGliding() &&
           WorldMapMainOf(main)->cursorDelay == 0;
  }

  RulesRom rom_;
  MapPlayRecorder recorder_;
  std::string log_;
  std::string last_;
  int frame_ = 0;
};

TEST_F(WorldMapEndToEndTest, TheLordWalksTowardsTheMarkedNodeAndItsChapterFollows) {
  StartWorldMapFromGameCtrl(nullptr);
  Log();
  ASSERT_TRUE(Until(AtFreeCursor)) << log_;

  // The node menu, the base menu's picker and back.
  const auto nodeMenuOpen = [] {
    return FindMenu() != nullptr && FindMenu()->definition == &kWorldMapNodeMenu;
  };
  const auto pickerOpen = [] { return ProcFindByScript(kPrepItemsScript) != nullptr; };
  Tap(kKeyA);
  ASSERT_TRUE(Until(nodeMenuOpen)) << log_;
  Tap(kKeyA);
  ASSERT_TRUE(Until(pickerOpen)) << log_;
  EXPECT_EQ(GetGmapBaseMenuChoice(), 3) << "item management";
  EXPECT_EQ(ProcFindByScript(kGmapMuScript), nullptr) << "the world map's processes are down";
  ASSERT_TRUE(TapUntil(kKeyB, [&] { return !pickerOpen(); })) << log_;
  ASSERT_TRUE(Until(nodeMenuOpen)) << log_;
  EXPECT_NE(ProcFindByScript(kGmapMuScript), nullptr) << "set up again";
  Tap(kKeyB);
  ASSERT_TRUE(Until(AtFreeCursor)) << log_;

  for (int step = 0; step < 2; ++step) {
    Tap(kKeyLeft | kKeyDown);
    ASSERT_TRUE(Until(AtFreeCursor)) << log_;
  }
  Tap(kKeyA);
  ASSERT_TRUE(Until([] { return !IsWorldMapMainActive(); })) << log_;
  EXPECT_EQ(gPlayState.chapter, kE2eTargetChapter);
  EXPECT_EQ(GetWorldMapState().units[0].node, 1) << "the lord stopped before the marked node";
  EXPECT_EQ(GetWorldMapState().flags & (kWorldMapActive | kWorldMapFreeRoam), 0);
  ExpectMatchesGolden("flow", "world_map_e2e.log", log_);
}

// The unit sprites the set-up hangs under the background screen are drawn
// against the camera the screen took for the frame (kept within the
// picture), not the record's own.
TEST_F(WorldMapEndToEndTest, UnitSpritesFollowTheBackgroundScreensCamera) {
  Proc* screen = StartGmapScreen(5);
  Proc* container = StartGmapUnitContainer(screen, 640, 12);
  const int slot = GmapUnitCreate(container, kE2eLordClass, 0);
  ASSERT_GE(slot, 0);
  GmapUnitSetPosition(container, slot, 100, 100);
  GmapUnitSetVisible(container, slot, true);
  auto drawnAt = [&](int cameraX) {
    GetWorldMapState().cameraX = static_cast<int16_t>(cameraX);
    Frame(0);
    const std::vector<QueuedSprite> queued = QueuedInLayer(GmapUnitGetLayer(container, slot));
    return queued.empty() ? -1000 : queued.front().x;
  };
  const int atZero = drawnAt(0);
  ASSERT_NE(atZero, -1000);
  EXPECT_EQ(drawnAt(-40), atZero) << "the screen keeps its camera at 0";
  EXPECT_EQ(drawnAt(20), atZero - 20);
}

// The lord on node 0 (sprite 152,94) walks to node 1: the camera glides from
// where it stands to the lord (32,0) first, over 16 frames when near, else a
// quarter of the distance at shift 2 up to 75 frames, then waits 20 frames
// (7 with A held: the pause runs down by 3) before the step. Within 7 the
// camera is put there at once and the step follows without a pause.
TEST_F(WorldMapEndToEndTest, BeforeAWalkTheCameraGlidesToTheLordThenPauses) {
  struct Case {
    const char* name;
    int cameraX, cameraY;
    uint16_t held;
    int glideFrames;         // 0: set at once, no glide and no pause
    int framesUntilTheStep;  // the sleep, the glide, the pause: 20 frames, 7 with A
  };
  const Case cases[] = {
      {"on the lord", 32, 0, 0, 0, 2},
      {"within 7 at shift 2", 32, 3, 0, 0, 2},
      {"near: 16 frames", 32, 10, 0, 16, 1 + 16 + 20},
      {"a quarter of 200", 132, 0, 0, 50, 1 + 50 + 20},
      {"a quarter of 304, capped", 184, 0, 0, 75, 1 + 75 + 20},
      {"the far corner, capped", 240, 160, 0, 75, 1 + 75 + 20},
      {"A held hurries the pause", 132, 0, kKeyA, 50, 1 + 50 + 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    WorldMapState& state = GetWorldMapState();
    std::memset(&state, 0, sizeof state);
    state.units[0] = {kWorldMapUnitClassId, 0, kE2eLordClass};
    state.flags = kWorldMapFreeRoam;  // no story step
    state.openRoutes[state.openRouteCount++] = 0;
    state.nodeStates[0] = state.nodeStates[1] = kWorldMapNodeShown;
    StartWorldMapFromGameCtrl(nullptr);
    ASSERT_TRUE(Until(AtFreeCursor));
    Proc* main = FindWorldMapMainProc();
    ASSERT_TRUE(FindShortestNodePath(0, 1, kNodePathAvoidMonsters));
    state.cameraX = static_cast<int16_t>(c.cameraX);
    state.cameraY = static_cast<int16_t>(c.cameraY);
    ProcGotoLabel(main, kWorldMapLabelWalk);  // as choosing node 1 sends it
    int glide = 0;
    int frames = 0;
    while (frames < 200 && !IsWorldMapUnitMoving(WorldMapMainOf(main)->mapUnits, 0)) {
      Frame(c.held);
      ++frames;
      if (Proc* scroll = FindGmapScrollManage(); scroll && glide == 0)
        glide = ProcUserArea<WorldMapScroll>(scroll)->duration / 4096;
    }
    EXPECT_EQ(glide, c.glideFrames);
    EXPECT_EQ(frames, c.framesUntilTheStep);
  }
}

}  // namespace
