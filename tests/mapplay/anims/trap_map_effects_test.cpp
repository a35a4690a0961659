// The trap effects on the map: the map-change toggle and the sprite effects
// at a tile, in a column and at a unit.
#include "mapplay/anims/trap_map_effects.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/palette.h"
#include "engine/display/sprite_layers.h"
#include "mapplay/camera_glide.h"
#include "port/core/memory_map.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/traps.h"
#include "tests/harness/encoders.h"
#include "tests/harness/map/map_fixture.h"

namespace {

constexpr int kOnSound = 190;
constexpr int kOffSound = 189;

class TrapMapEffectsTest : public MapTest {
 protected:
  void Load() {
    MapPlan plan;
    plan.width = 40;
    plan.height = 30;
    plan.changes = {
        {1, 2, 2, 4, 2, Values({7, 7, 7, 7, 7, 7, 7, 7})},
        {2, 30, 20, 2, 2, Values({9, 9, 9, 9})},
    };
    AddChapterMap(0, plan);
    AddSilentSounds({kOnSound, kOffSound, 186, 188, 191});
    LoadMap(0);
    ProcSystemInit();
    ResetSpriteAnimPool();
    ResetSpriteLists();
    GameOptions() = 0;
    logicLock = 0;
    gMapScreenState.cameraX = 0;
    gMapScreenState.cameraY = 0;
  }

  static void Frame() {
    ResetSpriteLists();
    ProcRunTree(gProcTreeRoots[1]);
    if (logicLock == 0) ProcRunTree(gProcTreeRoots[2]);
    ProcRunTree(gProcTreeRoots[3]);
    ProcRunTree(gProcTreeRoots[5]);
    ProcRunTree(gProcTreeRoots[4]);
    ProcRunTree(gProcTreeRoots[0]);
  }

  static int RunWhile(const ProcCommand* script, int limit = 1000) {
    for (int frame = 1; frame <= limit; ++frame) {
      Frame();
      if (!ProcFindByScript(script)) return frame;
    }
    return -1;
  }
};

constexpr ProcCommand kParentScript[] = {ProcCmdHalt(), ProcCmdEnd()};

// Each toggle flips the entry's state and shows the other record: the
// camera goes to its middle, the map is redrawn with a fade, and the sound
// says which way it went (190 on, 189 off).
TEST_F(TrapMapEffectsTest, AMapChangeToggledTwiceAlternatesItsRecords) {
  Load();
  TrapEntry* entry = AddTrap(1, 2, kTrapTimedObject, 0);  // off: record 1, on: record 2
  ASSERT_NE(entry, nullptr);
  struct Step {
    const char* name;
    int state;
    int column;  // the record's middle
    int row;
    int sound;
    int otherSound;
  };
  const Step steps[] = {
      {"first toggle: on", 1, 31, 21, kOnSound, kOffSound},
      {"second toggle: off", 0, 4, 3, kOffSound, kOnSound},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    Proc* parent = ProcSpawn(kParentScript, 3);
    StartMapChangeEffect(parent, 0, 0);
    EXPECT_EQ(entry->data[0], s.state);
    EXPECT_EQ(parent->holdCount, 1);
    EXPECT_GT(RunWhile(kMapChangeEffectScript), 0);
    EXPECT_EQ(parent->holdCount, 0);
    EXPECT_EQ(gMapScreenState.cameraX, CameraTargetX(16 * s.column));
    EXPECT_EQ(gMapScreenState.cameraY, CameraTargetY(16 * s.row));
    EXPECT_TRUE(TakeSound(s.sound));
    EXPECT_FALSE(TakeSound(s.otherSound));
    ProcTerminate(parent);
  }
}

// The sprite effects wait for their animation and play their sound; the two tile flashes load their own
// palettes first; the column sweep scrolls the camera to row 31 of its column and waits 15 frames more.
TEST_F(TrapMapEffectsTest, SpriteEffectsPlayTheirSoundsAndEnd) {
  struct Case {
    const char* name;
    std::function<void(Proc*)> start;
    const ProcCommand* script;
    int sound;
    uint32_t palette;  // loaded into sprite palette 2, or 0
  };
  const Case cases[] = {
      {"at a unit", [](Proc* p) { StartMapEffectAtUnit(p, 3, 4, 2); }, kMapEffectAtUnitScript, 186, 0},
      {"tile flash A", [](Proc* p) { StartMapEffectVariantA(p, 3, 4); }, kMapEffectVariantScript, 191,
       0x087B8FD0},
      {"tile flash B", [](Proc* p) { StartMapEffectVariantB(p, 3, 4); }, kMapEffectVariantScript, 191,
       0x087B9684},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load();
    if (c.palette) {
      for (int n = 0; n < 16; ++n)
        rom_.Builder().Put16(c.palette + 2 * static_cast<uint32_t>(n), static_cast<uint16_t>(0x300 + n));
      rom_.Install();
    }
    Proc* parent = ProcSpawn(kParentScript, 3);
    c.start(parent);
    EXPECT_EQ(parent->holdCount, 1);
    // Blank animation data never ends: the effect waits for its sprite.
    EXPECT_EQ(RunWhile(c.script, 30), -1);
    EXPECT_TRUE(IsSpriteAnimProcRunning());
    SpriteAnimEndAllProcs();
    EXPECT_EQ(RunWhile(c.script), 1);
    EXPECT_EQ(parent->holdCount, 0);
    EXPECT_TRUE(TakeSound(c.sound));
    if (c.palette) {
      EXPECT_EQ(gPaletteBuffer[(16 + 2) * 16 + 5], 0x305);
    }
    ProcTerminate(parent);
  }

  SCOPED_TRACE("column sweep");
  Load();
  Proc* parent = ProcSpawn(kParentScript, 3);
  StartMapEffectTimed(parent, 20);
  EXPECT_EQ(RunWhile(kMapEffectTimedScript, 200), -1);
  SpriteAnimEndAllProcs();
  // The call that sees the sprite gone starts the 15 frames; the end.
  EXPECT_EQ(RunWhile(kMapEffectTimedScript), 15 + 1);
  EXPECT_TRUE(TakeSound(188));
  EXPECT_EQ(gMapScreenState.cameraX, CameraTargetX(16 * 20));
  EXPECT_EQ(gMapScreenState.cameraY, CameraTargetY(16 * 31));
  EXPECT_EQ(parent->holdCount, 0);
}

// Every trap sprite unpacks its tiles to sprite tile 0x240 and draws them
// in palette 2 at priority 1, so that it shows in front of the map layers.
TEST_F(TrapMapEffectsTest, TrapSpritesDrawFromTile0x240InPalette2AtPriority1) {
  constexpr uint16_t kTrapTestAttribute = 0x2640;
  constexpr uint32_t kTrapTestTilesVram = 0x06014800;
  struct Case {
    const char* name;
    std::function<void(Proc*)> start;
    uint32_t graphics;
    uint32_t animation;
  };
  const Case cases[] = {
      {"at a unit, marker 0", [](Proc* p) { StartMapEffectAtUnit(p, 3, 4, 0); }, kTrapMarkerKinds[0].graphics,
       kTrapMarkerKinds[0].animation},
      {"at a unit, marker 3", [](Proc* p) { StartMapEffectAtUnit(p, 3, 4, 3); }, kTrapMarkerKinds[3].graphics,
       kTrapMarkerKinds[3].animation},
      {"tile flash", [](Proc* p) { StartMapEffectVariantA(p, 3, 4); }, 0x087B8B34,
       kMapEffectVariantAnimation},
      {"column sweep", [](Proc* p) { StartMapEffectTimed(p, 5); }, 0x087B82A0, kMapEffectTimedAnimation},
  };
  uint8_t mark = 0x11;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load();
    const std::vector<uint8_t> tile(32, mark);
    rom_.Builder().PutBytes(c.graphics, EncodeLz77(tile));
    rom_.Install();
    Proc* parent = ProcSpawn(kParentScript, 3);
    c.start(parent);
    Frame();
    const SpriteAnimHandle* handle = FindSpriteAnimHandle(ConsoleAddress<const void>(c.animation));
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->tileBase, kTrapTestAttribute);
    const uint8_t* vram = ConsoleAddress<const uint8_t>(kTrapTestTilesVram);
    EXPECT_EQ(vram[0], mark);
    EXPECT_EQ(vram[31], mark);
    SpriteAnimEndAllProcs();
    ProcTerminate(parent);
    mark = static_cast<uint8_t>(mark + 0x11);
  }
}

}  // namespace
