// A world-map story scene end to end, headless: from the controller's start
// of the main process, the story script reveals node 2 with its entry
// (sparkle, sound, fade), opens route 1 over 30 frames, slides a portrait
// into window 0, opens a text in the sprite text box at the bottom, slides
// the portrait out, and opens the region map with a fade, a pan, a border
// and a region effect, then closes it with a fade. The log of every frame
// in which something changed (the live scene processes, the blend registers,
// the lord's slot, the route reveal, the portrait's x, the text box and the
// region map's camera) equals the pinned log in golden/. The same scene
// skipped with Start once 40 frames have run (the node's sparkle still
// playing) reaches the free cursor in the same world-map state as the scene
// played through: nodes, routes, unit slots, blend registers, no portrait,
// no region map.
//
// To write the log anew after a deliberate change, run the test with
// KVD_UPDATE_GOLDEN=1 and read the difference before committing it.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "data/world_map_region_data.h"
#include "engine/core/key_state.h"
#include "engine/core/proc.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/display/vram_queue.h"
#include "events/event_interpreter.h"
#include "events/text/face_portraits.h"
#include "events/text/face_slots.h"
#include "flow/world_map.h"
#include "flow/world_map_entry_effects.h"
#include "flow/world_map_main.h"
#include "flow/world_map_portraits.h"
#include "flow/world_map_region_map.h"
#include "flow/world_map_routes.h"
#include "flow/world_map_screen.h"
#include "flow/world_map_sprite_text.h"
#include "rules/chapter_data.h"
#include "tests/events/face_fixture.h"
#include "tests/harness/event_script.h"
#include "tests/harness/golden.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/rules_rom.h"
#include "tests/harness/ui/interface_test_support.h"
#include "tests/harness/world_map_effects_rom.h"
#include "tests/harness/world_map_rom.h"
#include "tests/harness/world_map_units_rom.h"

namespace {

constexpr int kStorySceneLordClass = 1;
constexpr uint32_t kStorySceneScriptTable = 0x08FAFC88;
constexpr int kStorySceneText = 0x120;
constexpr int kStorySceneSkipFrame = 40;
constexpr int kStorySceneFrameLimit = 1500;
const std::vector<int> kStorySceneSounds = {kRouteRevealSound, kGmapBaseEntrySound};

// The scene's processes in the order the log names them; the engine's own
// names where they tell the processes apart.
struct StorySceneProcName {
  const ProcCommand* script;
  const char* name;
};
const StorySceneProcName kStorySceneProcs[] = {
    {kGmapBaseEntryScript, "Gmap Base Entry"},
    {kGmapEffectScript, "Gmap Effect"},
    {kGmapEffectPaScript, "Gmap Effect Pa"},
    {kGmapMuEntryScript, "Gmap Mu Entry"},
    {kGmapPortraitsScript, "portraits"},
    {kGmapRmScript, "Gmap RM"},
    {kGmapRmScrollScript, "Gmap RM update(scroll)"},
    {kGmapRmPanScript, "Gmap RM update(pan)"},
    {kGmapRmBorderScript, "Gmap RM border"},
    {kGmapRmBorderPulseScript, "Gmap RM ba pal anim(border)"},
    {kGmapRmEffectScript, "Gmap RM border(effect)"},
    {kGmapRmEffectPulseScript, "Gmap RM ba pal anim(effect)"},
};

// A two-animation file (glow 0, outline 1), each one looping 8 x 8 sprite.
std::vector<uint8_t> StorySceneBorderAnimation() {
  const std::vector<uint16_t> words = {
      4, 8, 24, 34, 4, 12, 4, 0, 0, 0xFFFF, 4, 1, 0, 0xFFFF, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1,
  };
  std::vector<uint8_t> bytes(words.size() * 2);
  std::memcpy(bytes.data(), words.data(), bytes.size());
  return bytes;
}

// The scene as a writer of story scripts would put it down.
EventScript StorySceneScript() {
  auto w = [](int value) { return static_cast<uint16_t>(value); };
  EventScript s;
  // Node 2 appears with its entry; the scene waits for it and marks it as
  // the story's destination.
  s.Op(0x95, 0, {0, 2, 0}).Op(0x99, 0).Op(0x9A, 0, {0, 2, 0});
  // Route 1 fades in over its 30 frames; the scene waits them out (the
  // reveal's end clears the blend targets, so the portrait comes after).
  s.Op(0x90, 0, {0, 1, 0}).Sleep(0, 34);
  // A portrait slides into window 0 from the left, at x 0x48.
  s.Op(0xC4, 0, {0, 0, 2, 0x0248, 0}).Sleep(0, 20);
  // A text in the sprite text box at the bottom; the box goes when it ends.
  s.Op(0xC6, 0, {0, w(kStorySceneText), 0}).Op(0xC7, 0).Op(0x1D, 0).Op(0xC9, 0);
  // The portrait slides out to the left.
  s.Op(0xC5, 0, {0, 0x100, 0}).Sleep(0, 20);
  // The region map fades in at (16, 8) and pans to (64, 40) once shown;
  // region 2 gets its border and a pulsing point with a sparkle.
  s.Op(0xB4, 0, {0, 16, 8, 3, 0}).Op(0xB6, 0, {0, 16, 8, 64, 40, 40, 80}).Sleep(0, 80);
  s.Op(0xB8, 0, {0, 2, 0}).Op(0xBB, 0, {0, 1, 0, 120, 60, 3, 0}).Sleep(0, 60);
  // Border and effect finish at their pulses' low points; the map fades out.
  s.Op(0xB9, 0, {0, 2, 0}).Op(0xBD, 0, {0, 1, 0}).Op(0xBA, 0, {0, 2, 0}).Op(0xBE, 0, {0, 1, 0});
  s.Op(0xB5, 0).Op(0xB7, 0).End();
  return s;
}

// What the scene leaves behind on the world map.
struct StorySceneEndState {
  std::vector<uint8_t> nodes;
  std::vector<uint8_t> routes;
  std::vector<uint8_t> slots;
  uint8_t flags;
  uint16_t blendControl;
  uint8_t alpha0;
  uint8_t alpha1;
  uint8_t brightness;
  bool portraits;
  bool faces;
  bool regionMap;
  bool textBoxShown;
};

class WorldMapStorySceneTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    ProcSystemInit();
    ResetSpriteLists();
    ResetSpriteAnimPool();
    ClearVramTransferQueue();
    InitKeyState(gKeyState);
    RomBuilder& builder = rom_.Builder();
    PutWorldMapPicture(builder);
    world_map_effects_rom::PutSparkleGraphics(builder);
    for (const GmapRmBorderRecord& record : kGmapRmBorderTable)
      builder.PutBytes(record.animation, StorySceneBorderAnimation());
    face_rom::PutTable(builder);
    AddSilentSongs(builder, kStorySceneSounds);
    rom_.SetText(kStorySceneText, "Ash");
    builder.Put32(kStorySceneScriptTable, StorySceneScript().Place(builder));
    world_map_units_rom::Install(rom_, {kStorySceneLordClass});
    BuildFaceTable(ConsoleAddress<const uint8_t>(face_rom::kTableAddress));
    SoundInit();
    for (const int chapter : {0, 2}) {  // the lord's node's story script; node 2's chapter
      gChapterTable[chapter] = {};
      gChapterAvailable[chapter] = 1;
    }
    WorldMapState& state = GetWorldMapState();
    std::memset(&state, 0, sizeof state);
    state.units[0] = {kWorldMapUnitClassId, 0, kStorySceneLordClass};
    state.nodeStates[0] = kWorldMapNodeShown;
    for (const int id : kStorySceneSounds) recorder_.WatchSongs({id});
    recorder_.Start();
  }

  void Frame(uint16_t keys = 0) {
    FeedKeyState(gKeyState, keys);
    ResetSpriteLists();
    for (const int tree : {1, 2, 3, 5, 4, 0}) ProcRunTree(gProcTreeRoots[tree]);
    RunVramTransferQueue();
    ++frame_;
    Log();
  }

  static std::string Hex(int value) {
    std::ostringstream text;
    text << std::hex << value;
    return text.str();
  }

  void Log() {
    recorder_.Poll();
    std::string sounds;
    for (const MapPlayEntry& entry : recorder_.Entries())
      if (entry.kind == MapPlayEvent::kSound) sounds += " " + std::to_string(entry.value);
    recorder_.Clear();
    std::ostringstream line;
    Proc* main = FindWorldMapMainProc();
    line << "label " << (main ? ProcScriptLabel(main) : -2) << (IsEventRunning() ? " event" : "");
    line << " |";
    for (const StorySceneProcName& proc : kStorySceneProcs) {
      const int count = ProcCountByScript(proc.script);
      if (count == 0) continue;
      line << " " << proc.name;
      if (count > 1) line << " x" << count;
    }
    line << " | blend " << Hex(gDisplayRegisterShadow.blendControl) << " "
         << int{gDisplayRegisterShadow.blendAlpha[0]} << "/" << int{gDisplayRegisterShadow.blendAlpha[1]};
    const WorldMapUnitSlot& lord = GetWorldMapState().units[0];
    line << " | lord " << Hex(lord.flags) << " " << int{lord.node} << " " << lord.id;
    if (Proc* routes = ProcFindByScript(kGmapRouteScript)) {
      const WorldMapRouteLayer* layer = WorldMapRouteLayerOf(routes);
      if (layer->animation & kRouteLayerRevealRuns)
        line << " | route " << layer->revealCounter << "/" << layer->revealLength;
    }
    if (const GmapPortraitSlot* slot = GetGmapPortraitSlot(0); slot != nullptr && slot->face != nullptr)
      line << " | face x " << FaceOf(slot->face)->x << " state " << int{slot->state};
    if (Proc* box = ProcFindByScript(kWorldMapTextSpritesScript)) {
      const WorldMapTextSprites* text = ProcUserArea<WorldMapTextSprites>(box);
      if (text->shown) line << " | box " << (text->position == kWorldMapTextBottom ? "bottom" : "top");
    }
    int x = 0;
    int y = 0;
    if (GetGmapRmCamera(&x, &y)) {
      line << " | rm " << x << "," << y
           << ((GetWorldMapState().flags & kWorldMapRegionMapShown) ? " shown" : "");
    }
    if (line.str() != last_ || !sounds.empty()) {
      log_ +=
          std::to_string(frame_) + ": " + line.str() + (sounds.empty() ? "" : " | sounds" + sounds) + "\n";
    }
    last_ = line.str();
  }

  // Frames without keys until `done`; false at the limit.
  template <typename Done>
  bool Until(Done done) {
    for (int n = 0; n < kStorySceneFrameLimit; ++n) {
      if (done()) return true;
      Frame();
    }
    return done();
  }
  // Past the scene: the main process has left the event phase for the free
  // cursor, before the location window and the minimap open.
  static bool AfterTheScene() {
    Proc* main = FindWorldMapMainProc();
    return main != nullptr && ProcScriptLabel(main) == kWorldMapLabelFreeCursor;
  }

  static StorySceneEndState EndState() {
    const WorldMapState& state = GetWorldMapState();
    StorySceneEndState end{};
    end.nodes.assign(state.nodeStates, state.nodeStates + kWorldMapNodeCount);
    end.routes.assign(state.openRoutes, state.openRoutes + state.openRouteCount);
    const uint8_t* slots = reinterpret_cast<const uint8_t*>(state.units);
    end.slots.assign(slots, slots + sizeof state.units);
    end.flags = state.flags;
    end.blendControl = gDisplayRegisterShadow.blendControl;
    end.alpha0 = gDisplayRegisterShadow.blendAlpha[0];
    end.alpha1 = gDisplayRegisterShadow.blendAlpha[1];
    end.brightness = gDisplayRegisterShadow.blendBrightness;
    end.portraits = ProcFindByScript(kGmapPortraitsScript) != nullptr;
    end.faces = gFaceSlots[0] != nullptr || gFaceSlots[1] != nullptr;
    end.regionMap = IsGmapRmActive();
    Proc* box = ProcFindByScript(kWorldMapTextSpritesScript);
    end.textBoxShown = box != nullptr && ProcUserArea<WorldMapTextSprites>(box)->shown;
    return end;
  }

  // A fresh console, ROM and world map, as for a new test.
  void Restart() {
    rom_ = RulesRom();
    recorder_ = MapPlayRecorder();
    log_.clear();
    last_.clear();
    frame_ = 0;
    SetUp();
  }

  MapPlayRecorder recorder_;
  std::string log_;
  std::string last_;
  int frame_ = 0;
};

void ExpectStorySceneEndState(const StorySceneEndState& end) {
  EXPECT_EQ(end.nodes[2], kWorldMapNodeShown | kWorldMapNodeMarked) << "node 2 revealed and marked";
  EXPECT_EQ(end.routes, std::vector<uint8_t>{1}) << "route 1 open";
  EXPECT_FALSE(end.portraits) << "no portrait process";
  EXPECT_FALSE(end.faces) << "no portrait face";
  EXPECT_FALSE(end.regionMap) << "region map closed";
  EXPECT_EQ(end.flags & kWorldMapRegionMapShown, 0);
  EXPECT_FALSE(end.textBoxShown);
  EXPECT_EQ(end.blendControl & 0xC0, 0) << "blending cleared";
}

TEST_F(WorldMapStorySceneTest, TheScenePlaysToItsEndAsPinned) {
  StartWorldMapFromGameCtrl(nullptr);
  Log();
  ASSERT_TRUE(Until([] { return IsEventRunning(); })) << log_;
  ASSERT_TRUE(Until([] { return !IsEventRunning(); })) << log_;
  ASSERT_TRUE(Until(AfterTheScene)) << log_;
  ExpectStorySceneEndState(EndState());
  ExpectMatchesGolden("flow", "world_map_story_scene_e2e.log", log_);
}

TEST_F(WorldMapStorySceneTest, SkippedAtFrame40TheSceneEndsInTheSameState) {
  StartWorldMapFromGameCtrl(nullptr);
  ASSERT_TRUE(Until(AfterTheScene)) << log_;
  const StorySceneEndState played = EndState();

  // The same scene from the start once more, skipped.
  Restart();
  StartWorldMapFromGameCtrl(nullptr);
  ASSERT_TRUE(Until([this] { return frame_ == kStorySceneSkipFrame; })) << log_;
  ASSERT_TRUE(IsEventRunning()) << "still playing at the skip\n" << log_;
  Frame(kKeyStart);
  const size_t skippedAt = log_.size();
  ASSERT_TRUE(Until(AfterTheScene)) << log_;
  const StorySceneEndState skipped = EndState();
  const std::string afterSkip = log_.substr(skippedAt);
  for (const char* never : {"Gmap RM", "face x", "box", "route "})
    EXPECT_EQ(afterSkip.find(never), std::string::npos) << never << " after the skip:\n" << log_;
  ExpectStorySceneEndState(skipped);
  EXPECT_EQ(skipped.nodes, played.nodes);
  EXPECT_EQ(skipped.routes, played.routes);
  EXPECT_EQ(skipped.slots, played.slots);
  EXPECT_EQ(skipped.flags, played.flags);
  EXPECT_EQ(skipped.blendControl, played.blendControl);
  EXPECT_EQ(skipped.alpha0, played.alpha0);
  EXPECT_EQ(skipped.alpha1, played.alpha1);
  EXPECT_EQ(skipped.brightness, played.brightness);
}

}  // namespace
