// The world-map command bank, each command through an assembled script
// against the world map's processes.
#include "events/commands/world_map_commands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/shadows.h"
#include "events/commands/control_commands.h"
#include "events/text/dialogue_text.h"
#include "flow/world_map.h"
#include "flow/world_map_entry_effects.h"
#include "flow/world_map_main.h"
#include "flow/world_map_movement.h"
#include "flow/world_map_routes.h"
#include "flow/world_map_screen.h"
#include "flow/world_map_sprite_text.h"
#include "port/core/io_registers.h"
#include "tests/events/event_fixture.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/idle_world_map_main.h"
#include "tests/harness/world_map_units_rom.h"

namespace {

// Halfwords of a 32-bit argument.
uint16_t Lo(uint32_t value) { return static_cast<uint16_t>(value); }
// Goes into an argument list after Lo, as the commands take the low halfword first: 0x30004 is
// passed as 4 and then 3.
uint16_t Hi(uint32_t value) { return static_cast<uint16_t>(value >> 16); }
// Keeps the low 16 bits, so a negative argument becomes its two's complement halfword: -1 is
// passed as 0xFFFF and -8 as 0xFFF8. The explicit cast also lets a negative constant stand in a
// braced list of halfwords, where an implicit narrowing would not compile.
uint16_t WorldMapCommandsU(int value) { return static_cast<uint16_t>(value); }

// How a command left the interpreter in the frame it ran.
enum WorldMapCommandsOutcome {
  // The case table below gives the expected outcome as a plain number (0, 2 or 3), so changing a
  // value here changes what those rows demand.
  kWorldMapCommandsContinued = 0,
  kWorldMapCommandsAdvancedAndYielded = 2,
  kWorldMapCommandsYielded = 3,
  kWorldMapCommandsEnded = 5
};

// Turns an outcome into words for failure messages. A value outside the enum, such as the -1 that
// RunCommand returns when it cannot classify the command, gives "?".
const char* OutcomeName(int outcome) {
  switch (outcome) {
    case kWorldMapCommandsContinued: return "advance and continue";
    case kWorldMapCommandsAdvancedAndYielded: return "advance and yield";
    case kWorldMapCommandsYielded: return "yield";
    case kWorldMapCommandsEnded: return "ended";
  }
  return "?";
}

// The parent has no work of its own. MapUnits needs it as the owner of the unit container and the
// unit movers, and ending it by script is how EndWorldMapPieces clears the map units.
void WorldMapCommandsUnitsParentIdle(Proc*) {}
constexpr ProcCommand kWorldMapCommandsUnitsParent[] = {
    ProcCmdName("commands units parent"),
    ProcCmdSetRoutine(WorldMapCommandsUnitsParentIdle),
    ProcCmdEnd(),
};

// Fixture for tests that run a command inside a real event and then look at the world map record
// and the live processes. Helpers such as Routes, Icons and MapUnits return the running piece or
// start one, so a case can call them in its setup and again in its check and reach the same
// process. These pieces outlive the event that used them, so a test with several cases has to
// clear them between cases.
class WorldMapCommandsTest : public EventTest {
 protected:
  // The base fixture comes up first, then the world map record is zeroed. Tests rely on that for
  // their starting values: camera at (0, 0), no open routes, and nodes neither shown nor marked.
  void SetUp() override {
    EventTest::SetUp();
    std::memset(&GetWorldMapState(), 0, sizeof(WorldMapState));
  }

  // Runs `command` between two markers in slot 1 and reports what it
  // returned, from the frame in which it ran.
  int RunCommand(const EventScript& command, bool skipping) {
    EventScript script;
    // First marker: once slot 1 holds 1, the interpreter has reached the command under test.
    script.SetSlot(1, 1);
    // Taken after the first marker and before the command is copied, so the script's address plus
    // this offset is where the command starts. The pc comparisons below depend on it.
    const size_t commandOffset = script.Bytes();
    // The halfwords are copied as they stand, so the command keeps its own encoding and its length
    // stays command.Bytes().
    for (const uint16_t half : command.Halves()) script.Raw(half);
    // Second marker: it runs in the same frame if the command lets the interpreter continue. The
    // long sleep keeps the event alive afterwards, so an event that is gone can be put down to the
    // command and not to the script running out.
    script.SetSlot(1, 2).Sleep(0, 100).End();
    // Slots may hold a value from an earlier case; 0 has to mean that the first marker has not run
    // yet, or the frame loop would stop too early.
    SetEventSlot(1, 0);
    const uint8_t* at = Place(script);
    StartEvent(at, kEventKindSystem);
    EXPECT_NE(Main(), nullptr);
    // The expectation above does not stop the function, so this return keeps the flag write below
    // from going through a null pointer.
    if (!Main()) return -1;
    // Set after the event exists but before its first frame, so the command sees the skipping
    // state the first time it runs.
    if (skipping) Main()->flags |= kEventFlagSkipping;
    // Stops after the frame in which the first marker ran, because the command runs in that same
    // frame. Going one frame further would hide the difference between yielding and advancing. The
    // limit of 8 frames keeps an event that never reaches the marker from hanging the test.
    for (int frame = 0; frame < 8 && Slot(1) == 0 && IsEventRunning(); ++frame) Frame();
    int outcome;
    // The second marker is tested first, since it proves the command continued wherever the pc is
    // by now. The test for a finished event has to come before the pc comparisons, which read
    // through Main().
    if (Slot(1) == 2) {
      outcome = kWorldMapCommandsContinued;
    } else if (!IsEventRunning()) {
      outcome = kWorldMapCommandsEnded;
    } else if (Main()->pc == at + commandOffset) {
      // The pc still points at the command, so it will run again in the next frame. This is how a
      // wait holds the script.
      outcome = kWorldMapCommandsYielded;
    } else if (Main()->pc == at + commandOffset + command.Bytes()) {
      // The pc is exactly one command further on but the second marker has not run: the command
      // was stepped over and the frame was given up. For a command of 4 bytes at offset 8, for
      // instance, the pc would be at offset 12.
      outcome = kWorldMapCommandsAdvancedAndYielded;
    } else {
      // The pc is somewhere else, for example because the first marker was not reached within 8
      // frames. No case expects -1, so it shows up as a failure.
      outcome = -1;
    }
    return outcome;
  }

  // The camera glide that runs, or null.
  static const WorldMapScroll* Scroll() {
    // The lookup is made afresh on each call, so a null result after a command means that the
    // glide has ended.
    Proc* proc = FindGmapScrollManage();
    return proc ? ProcUserArea<WorldMapScroll>(proc) : nullptr;
  }
  // Compares the glide process with the command's arguments. It returns void because the ASSERT
  // macro leaves the function with a plain return; that leaves this helper alone, and the calling
  // check goes on.
  static void ExpectScroll(int fromX, int fromY, int toX, int toY, int frames, int delay) {
    const WorldMapScroll* scroll = Scroll();
    ASSERT_NE(scroll, nullptr) << "a glide runs";
    EXPECT_EQ(scroll->fromX, fromX);
    EXPECT_EQ(scroll->fromY, fromY);
    EXPECT_EQ(scroll->toX, toX);
    EXPECT_EQ(scroll->toY, toY);
    // The duration is held in units of 1/4096 frame, so 16 frames are stored as 65536. The delay
    // below is held in whole frames.
    EXPECT_EQ(scroll->duration, frames * 4096);
    EXPECT_EQ(scroll->delay, delay);
  }
  // A glide that runs until the command ends it.
  static void Scrolling() { StartWorldMapScroll(0, 0, 90, 60, 100, 50); }

  // A route layer in a tree the frames leave alone, so that the requests the
  // route commands leave in it stay to be read.
  static WorldMapRouteLayer* Routes() {
    Proc* proc = ProcFindByScript(kGmapRouteScript);
    // Started once and then found again by its script, so a check reads the same layer that the
    // setup created and the command wrote to.
    if (!proc) proc = StartGmapRoute(ProcTree(6), &GetWorldMapState(), 0, 0);
    return WorldMapRouteLayerOf(proc);
  }

  // A palette fade that runs until the command ends it.
  static void PaletteFading() { StartGmapPalFade(nullptr, 200); }

  // The node icons, in a tree the frames leave alone; the marker commands
  // write into them.
  static WorldMapNodeIcons* Icons() {
    Proc* proc = ProcFindByScript(kWorldMapNodeIconsScript);
    // The icons have to exist before a marker command runs if the case wants to check the marker;
    // calling this for the first time in the check would return fresh icons that the command did
    // not touch.
    if (!proc) proc = StartWorldMapNodeIcons(6, 0, 3, 10, nullptr);
    return ProcUserArea<WorldMapNodeIcons>(proc);
  }
  static void ExpectMarker(int node, bool shown) {
    // The marked node and the draw flag are checked separately because a command can move the
    // marker without showing it: 0x9C is expected to leave node 3 marked with the marker not
    // drawn.
    EXPECT_EQ(Icons()->markedNode, node);
    EXPECT_EQ((Icons()->flags & kNodeIconsDrawMarker) != 0, shown);
  }

  // Gives each case of the big table an empty stage. A piece that a new case starts needs its
  // script in this list or has to be ended by the case itself, as the line fade and the dialogue
  // are; otherwise it is still running when the next case begins and can turn an expected advance
  // into a wait.
  static void EndWorldMapPieces() {
    // The map units have no script of their own here; the script of their parent stands in for
    // them.
    for (const ProcCommand* script :
         {kGmapRouteScript, kGmapScrollManageScript, kGmapPalFadeScript, kWorldMapNodeIconsScript,
          kGmapAutoMuScript, kWorldMapCommandsUnitsParent, kWorldMapMainScript, kWorldMapTextSpritesScript,
          kGmapRmScript, kGmapRmPanScript, kGmapRmBorderScript, kGmapRmEffectScript, kGmapPortraitsScript,
          kGmapBaseEntryScript, kGmapMuEntryScript}) {
      // Ends every process of the script, not just the first one found: the 0xB9 case, for
      // instance, starts two borders at once.
      ProcTerminateAllByScript(script);
    }
    // The unit fade is not in the list above and is ended through its own function.
    EndGmapUnitFade();
  }

  // The map units, in a tree the frames leave alone: slots 1 and 2 hold
  // classes 1 and 2 at nodes 3 and 6, shown; character 9 has class 2.
  Proc* MapUnits() {
    // Returns the units that already run, so positions and flags changed by a command are still
    // there when a check calls this again through UnitSprite.
    if (Proc* units = FindWorldMapUnitsProc()) return units;
    // The character record and the unit data go into the ROM before any unit is placed. Character
    // 9 is there for commands that name a unit by character: it leads to class 2, one of the two
    // classes installed below.
    rom_.PutCharacter(9, Character(9, 2));
    world_map_units_rom::Install(rom_, {1, 2});
    Proc* parent = ProcSpawn(kWorldMapCommandsUnitsParent, 6);
    // The container is started before the movers. UnitSprite goes through both: the mover holds
    // the sprite's handle and the container holds the sprite.
    StartGmapUnitContainer(parent, 640, 12);
    Proc* units = StartGmapMu(parent);
    for (int slot : {1, 2}) {
      // The slot number doubles as the class, and -1 asks for the slot's default palette. Slot 1
      // therefore gets class 1 at node 3 and slot 2 gets class 2 at node 6.
      PlaceWorldMapUnitByClass(units, slot, slot, -1, slot == 1 ? 3 : 6);
      // Placing a unit does not show it, so this is a step of its own. Cases that hide or fade a
      // unit start from this shown state.
      ShowWorldMapUnitSlot(units, slot);
    }
    return units;
  }
  // Goes from the slot to its mover and from there to the sprite by the handle the mover keeps, so
  // it does not assume that sprites are numbered like slots.
  GmapUnitSprite* UnitSprite(int slot) {
    const WorldMapUnitMover* mover = WorldMapUnitMoverOf(MapUnits(), slot);
    return GmapUnitOf(FindGmapUnitContainer(), mover->sprite);
  }
  // The unit is described twice, by the sprite on screen and by the record in the world map state.
  // Both shown flags are compared, so a command that updates one and forgets the other fails.
  void ExpectUnitAt(int slot, int x, int y, bool shown) {
    const GmapUnitSprite* sprite = UnitSprite(slot);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->x, x);
    // A sprite is drawn at a fixed vertical offset from its map point; callers pass the map point
    // and the offset is added here.
    EXPECT_EQ(sprite->y, y + kWorldMapUnitYOffset);
    EXPECT_EQ((sprite->flags & kGmapUnitVisible) != 0, shown);
    EXPECT_EQ((State().units[slot].flags & kWorldMapUnitShown) != 0, shown);
  }
  // Checks the recorded node as well as the position taken from the node table. A unit at node 6
  // has to stand at (184, 200), before the sprite's vertical offset.
  void ExpectUnitAtNode(int slot, int node, bool shown) {
    EXPECT_EQ(State().units[slot].node, node);
    ExpectUnitAt(slot, kWorldMapNodeTable[node].x, kWorldMapNodeTable[node].y, shown);
  }
  // A scripted walk of the slot waiting long enough to outlast a case.
  static void LongWalk(int slot) {
    // The slot is cast because a braced initialiser does not allow an int variable to narrow to a
    // byte.
    const GmapAutoMuRouteRequest walk{static_cast<uint8_t>(slot), 0, 0, 1, 0x7FFF, 10};
    StartGmapAutoMuAlongRoute(&walk, 0, nullptr);
  }
  // Gives null when no fade runs, which is how the skipping cases prove that the unit was shown or
  // hidden without one.
  static const GmapUnitFadeState* UnitFade() {
    Proc* fade = FindGmapUnitFade();
    return fade ? ProcUserArea<GmapUnitFadeState>(fade) : nullptr;
  }

  static WorldMapState& State() { return GetWorldMapState(); }
};

// The node entry of a node runs.
void ExpectNodeEntry(int node) {
  // Starting the entry is as far as the 0x95 to 0x98 commands go when not skipping, so the running
  // process is checked here, and not yet the node's shown bit.
  Proc* entry = ProcFindByScript(kGmapBaseEntryScript);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(ProcUserArea<GmapBaseEntryState>(entry)->node, node);
  EXPECT_EQ(ProcUserArea<GmapBaseEntryState>(entry)->mode, kGmapBaseEntrySlow);
}
// Uses node 4, the node whose state the skipping case of 0x99 reads afterwards.
void StartNodeEntry() { StartGmapBaseEntry(4, kGmapBaseEntrySlow, nullptr); }
// A light beam that plays until it is ended.
void StartBeam() { StartGmapMuEntry(nullptr); }
// A beam process on its own does not count as busy; playing the appearance makes it so. 1000
// frames are far more than the few a case runs, so a wait on it cannot pass by the beam simply
// finishing.
void StartBusyBeam() {
  StartGmapMuEntry(nullptr);
  PlayGmapMuEntryAppear(1000, 1);
}
// Checks that the beam is not merely alive but playing with the arguments of the command.
void ExpectBeamPlaying(int frames, int power) {
  Proc* beam = ProcFindByScript(kGmapMuEntryScript);
  ASSERT_NE(beam, nullptr);
  EXPECT_TRUE(IsGmapMuEntryBusy());
  // As with the camera glide, the duration is in units of 1/4096 frame: 100 frames are stored as
  // 409600.
  EXPECT_EQ(ProcUserArea<GmapBeam>(beam)->duration, frames * 4096);
  // The 0xAF case passes 0xFFFE and expects 65534 back, so the power has to be kept as an unsigned
  // halfword and not be sign-extended to -2.
  EXPECT_EQ(ProcUserArea<GmapBeam>(beam)->power, power);
}

// The unit and line fades are real processes; these start them for the
// waits and end them after a case.
void StartLongUnitFade() { StartGmapUnitFade(0, -1, 12, 1000, nullptr); }
void StartLineFade() { StartGmapLineFade(0, nullptr); }
// Serves as the check of the line fade cases and as their clean-up, since EndWorldMapPieces does
// not end this fade. A new case that starts one has to end it too.
void ExpectLineFadeAndEndIt() {
  EXPECT_TRUE(IsGmapLineFadeActive());
  EndGmapLineFade();
}

// The sprite text box in a tree the frames leave alone, and its position
// and shown flag.
void StartCommandsTextBox() { StartWorldMapTextSprites(ProcTree(7)); }
// Puts the box in the shown state, so that a case which hides it can see the flag change from 1 to
// 0 while the position stays at the top.
void ShowCommandsTextBox() {
  StartCommandsTextBox();
  ShowWorldMapTextSprites(kWorldMapTextTop);
}
// Position and shown flag are returned together so that one comparison covers both. Without a box
// the result is {-1, -1}, whose second value cannot be mistaken for a shown flag of 0 or 1.
std::pair<int, int> CommandsTextBox() {
  Proc* proc = ProcFindByScript(kWorldMapTextSpritesScript);
  if (proc == nullptr) return {-1, -1};
  const WorldMapTextSprites* box = ProcUserArea<WorldMapTextSprites>(proc);
  return {box->position, box->shown};
}

// The region-map pieces are real processes too.
const GmapRmState* WorldMapCommandsRegionMap() {
  // Null means that the region map has closed completely; a map that is still fading out is found
  // and has its end request set.
  Proc* rm = ProcFindByScript(kGmapRmScript);
  return rm ? ProcUserArea<GmapRmState>(rm) : nullptr;
}
// One that fades out over 75 frames once asked to end.
void WorldMapCommandsSlowRegionMap() { StartGmapRm(0, 0, kGmapRmFadeOut, nullptr); }
// The id 2 is the one that the 0xBD and 0xBE cases name in their arguments.
void WorldMapCommandsEffect2() { StartGmapRmRegionEffect(2, 0, 10, 10, 0, nullptr); }
void WorldMapCommandsPortraits() { StartGmapPortraits(nullptr); }
// Two rows depend on how the arguments are converted before they arrive here. 0xBB is given
// 0x10005 as its last argument and expects flags 5, so the upper halfword is dropped. 0xBC is
// given node 7, at (216, 216), and expects (108, 108), half the node's position on the large map.
void WorldMapCommandsExpectEffect(int id, int tileOffset, int x, int y, int flags) {
  Proc* proc = ProcFindByScript(kGmapRmEffectScript);
  ASSERT_NE(proc, nullptr);
  const GmapRmEffect* effect = ProcUserArea<GmapRmEffect>(proc);
  EXPECT_EQ(effect->id, id);
  EXPECT_EQ(effect->tileOffset, tileOffset);
  EXPECT_EQ(effect->x, x);
  EXPECT_EQ(effect->y, y);
  EXPECT_EQ(effect->flags, flags);
}

// One row of the table: the command, the state it meets and what must hold afterwards. Setup runs
// before the event is started, and the check runs while the event and its pieces still exist.
struct WorldMapCommandsCase {
  const char* name;
  EventScript command;
  // Runs the command as if the player were skipping the scene. Many commands then do their work at
  // once and continue, where they would otherwise start an animation or wait.
  bool skipping;
  // A std::function and not a plain function pointer, as many rows use lambdas that capture the
  // state accessor.
  std::function<void()> setup;  // may be empty
  // What RunCommand must return, written in the rows as a number of the outcome enum: 0 continued,
  // 2 advanced and gave up the frame, 3 still on the command.
  int outcome;
  std::function<void()> check;  // may be empty
};

// Each row is independent of the others: the loop at the end clears the stage, sets up, runs the
// command once and checks. A failing row does not stop the rest, and its name is in the trace.
TEST_F(WorldMapCommandsTest, EachCommandCallsTheWorldMapAndReturns) {
  // Node positions: 3 at (120, 152), 6 at (184, 200), 7 at (216, 216), 9 at
  // (216, 56). Route 2 joins nodes 2 and 3. The story goes from node 1 to 2
  // (while flag 136 is clear), from 2 to 3, and nowhere from 24.
  auto state = [] { return &GetWorldMapState(); };
  // A row that ends with its outcome has an empty check, and {} in the fourth place means no
  // setup. Where a row gives a display register, the bits tell what changed: skipping 0x81 takes
  // the display control from 0x1F43 to 0x0043, which clears bits 8 to 12, the enables of the four
  // backgrounds and the sprites.
  const WorldMapCommandsCase cases[] = {
      {"0x80 jump main", EventScript().Op(0x80, 0, {0, Lo(5), Hi(5)}), false, StartIdleWorldMapMain, 2,
       [] { EXPECT_EQ(WorldMapMainOf(FindWorldMapMainProc())->entryMode, 5); }},
      {"0x80 jump main, skipping", EventScript().Op(0x80, 0, {0, Lo(5), Hi(5)}), true, StartIdleWorldMapMain, 2, [] { EXPECT_EQ(WorldMapMainOf(FindWorldMapMainProc())->entryMode, 5); }},
      {"0x80 without a main process", EventScript().Op(0x80, 0, {0, Lo(5), Hi(5)}), false, {}, 2},
      {"0x81 fade to black", EventScript().Op(0x81, 0), false, {}, 2},
      {"0x81 skipping turns the layers off", EventScript().Op(0x81, 0), true,
       [] { gDisplayRegisterShadow.displayControl = 0x1F43; }, 0,
       [] { EXPECT_EQ(gDisplayRegisterShadow.displayControl, 0x0043); }},
      {"0x82 end main", EventScript().Op(0x82, 0), false, StartIdleWorldMapMain, 0,
       [] { EXPECT_FALSE(IsWorldMapMainActive()); }},
      {"0x83 set camera", EventScript().Op(0x83, 0, {0, 100, WorldMapCommandsU(-8)}), false, {}, 0,
       [&] {
         // The second coordinate is passed as 0xFFF8 and has to come out as -8, so both halfwords
         // are read as signed.
         EXPECT_EQ(state()->cameraX, 100);
         EXPECT_EQ(state()->cameraY, -8);
       }},
      {"0x84 camera to node", EventScript().Op(0x84, 0, {0, 3, 0}), false, {}, 0,
       [&] {
         // The camera centres the node on the 240 by 160 screen: node 3 at (120, 152) gives 120 -
         // 120 = 0 and 152 - 80 = 72. Further down, unit 2 at node 6 gives 184 - 120 = 64. Node 9
         // at (216, 56) gives 96 and -24, and the expected 0 shows that the camera is held at the
         // map's edge.
         EXPECT_EQ(state()->cameraX, 0);
         EXPECT_EQ(state()->cameraY, 72);
       }},
      {"0x85 camera to a unit's node", EventScript().Op(0x85, 0, {0, 2, 0}), false,
       [&] { state()->units[2].node = 6; }, 0,
       [&] { EXPECT_EQ(state()->cameraX, 64); }},
      {"0x86 scroll", EventScript().Op(0x86, 0, {0, 10, 20, 30, 40, 16, 4}), false, {}, 2,
       [&] {
         // With a duration or a delay the command starts a glide and gives up the frame. A start
         // coordinate of -1 stands for the current camera, which is why the next row, with the
         // camera at x 7, expects a glide from (7, 0).
         ExpectScroll(10, 20, 30, 40, 16, 4);
         EXPECT_EQ(state()->cameraX, 10) << "the camera starts at the start";
       }},
      {"0x86 delay alone scrolls", EventScript().Op(0x86, 0, {0, WorldMapCommandsU(-1), WorldMapCommandsU(-1), 30, 40, 0, 4}), false,
       [&] { state()->cameraX = 7; }, 2, [&] { ExpectScroll(7, 0, 30, 40, 0, 4); }},
      {"0x86 without duration or delay jumps", EventScript().Op(0x86, 0, {0, 10, 20, 30, 40, 0, 0}), false, {}, 0,
       [&] {
         // With neither duration nor delay there is nothing to animate: the camera goes straight
         // to the end point and the script continues. In the two later jump rows 0x8000 as the end
         // x means no change from the start x, so the result is 12, or 77 when the start is -1 and
         // the camera already stands at 77.
         EXPECT_EQ(state()->cameraX, 30);
         EXPECT_EQ(state()->cameraY, 40);
       }},
      {"0x86 skipping jumps", EventScript().Op(0x86, 0, {0, 10, 20, 30, 40, 16, 4}), true, {}, 0,
       [&] { EXPECT_EQ(state()->cameraX, 30); }},
      {"0x86 jump to the start x", EventScript().Op(0x86, 0, {0, 12, 20, 0x8000, 40, 0, 0}), false, {}, 0,
       [&] { EXPECT_EQ(state()->cameraX, 12); }},
      {"0x86 jump to the current camera x", EventScript().Op(0x86, 0, {0, WorldMapCommandsU(-1), 0, 0x8000, 40, 0, 0}), false,
       [&] { state()->cameraX = 77; }, 0, [&] { EXPECT_EQ(state()->cameraX, 77); }},
      {"0x87 scroll to node", EventScript().Op(0x87, 0, {0, WorldMapCommandsU(-1), WorldMapCommandsU(-1), 3, 10, 2}), false, {}, 2,
       [&] { ExpectScroll(0, 0, 0, 72, 10, 2); }},
      {"0x87 skipping jumps to the node", EventScript().Op(0x87, 0, {0, 0, 0, 3, 10, 2}), true, {}, 0,
       [&] { EXPECT_EQ(state()->cameraY, 72); }},
      {"0x88 scroll to a unit's node", EventScript().Op(0x88, 0, {0, 5, 6, 1, 10, 0}), false,
       [&] { state()->units[1].node = 9; }, 2, [&] { ExpectScroll(5, 6, 96, 0, 10, 0); }},
      {"0x89 waits while scrolling", EventScript().Op(0x89, 0), false, Scrolling, 3},
      {"0x89 after the scroll", EventScript().Op(0x89, 0), false, {}, 2},
      {"0x89 skipping ends the scroll", EventScript().Op(0x89, 0), true, Scrolling, 0,
       [&] {
         // Ending the glide early must not leave the camera halfway. Scrolling glides from (0, 0)
         // to (90, 60), so the camera has to stand on that end point although next to none of the
         // 100 frames have passed.
         EXPECT_EQ(Scroll(), nullptr);
         EXPECT_EQ(state()->cameraX, 90) << "on the glide's target";
         EXPECT_EQ(state()->cameraY, 60);
       }},
      {"0x89 skipping without a scroll", EventScript().Op(0x89, 0), true, {}, 0},
      {"0x8A shows the cursor", EventScript().Op(0x8A, 0), false, {}, 0,
       [&] { EXPECT_EQ(state()->cursorShown, 1); }},
      {"0x8B hides the cursor", EventScript().Op(0x8B, 0), false, [&] { state()->cursorShown = 1; }, 0,
       [&] { EXPECT_EQ(state()->cursorShown, 0); }},
      {"0x8C cursor point", EventScript().Op(0x8C, 0, {0, 300, WorldMapCommandsU(-2)}), false, {}, 0,
       [&] {
         // The cursor is kept in 1/256 pixel: 300 becomes 76800, more than a halfword holds, and
         // -2 becomes -512, so the argument has to be widened with its sign before it is scaled.
         EXPECT_EQ(state()->cursorX, 300 * 256);
         EXPECT_EQ(state()->cursorY, -2 * 256);
       }},
      {"0x8D yields", EventScript().Op(0x8D, 0), false, {}, 2},
      {"0x8F skipping", EventScript().Op(0x8F, 0), true, {}, 0},
      {"0xCE yields", EventScript().Op(0xCE, 0), false, {}, 2},
      {"0xCF skipping", EventScript().Op(0xCF, 0), true, {}, 0},
      {"0x90 open route", EventScript().Op(0x90, 0, {0, 7, 0}), false, [] { Routes(); }, 2,
       [&] {
         // The list starts empty, so the route takes entry 0. The route layer has to exist
         // beforehand for the reveal to leave a trace that can be read.
         EXPECT_EQ(state()->openRoutes[0], 7);
         EXPECT_EQ(Routes()->animation, kRouteLayerRevealRuns) << "faded in";
         EXPECT_EQ(Routes()->revealLength, 30);
       }},
      {"0x90 skipping opens at once", EventScript().Op(0x90, 0, {0, 7, 0}), true, [] { Routes(); }, 0,
       [&] {
         // The list changes as in the normal run, but the layer gets redraw flags in place of an
         // animation.
         EXPECT_EQ(state()->openRoutes[0], 7);
         EXPECT_EQ(Routes()->animation, 0);
         EXPECT_EQ(Routes()->flags, kRouteLayerCopyWindow | kRouteLayerRedrawMap) << "drawn at the next frame";
       }},
      {"0x90 a route already open is not drawn again", EventScript().Op(0x90, 0, {0, 7, 0}), false,
       [&] {
         // Entry and count are set together, since an entry counts as open by lying below the
         // count.
         state()->openRoutes[0] = 7;
         state()->openRouteCount = 1;
         Routes();
       },
       2, [&] { EXPECT_EQ(Routes()->animation, 0); }},
      {"0x91 add route", EventScript().Op(0x91, 0, {0, 7, 0}), false,
       [&] {
         // A count of 1 over a zeroed list means that route 0 is open; the added route then has to
         // go into entry 1.
         state()->openRouteCount = 1;
         Routes();
       },
       0,
       [&] {
         EXPECT_EQ(state()->openRouteCount, 2);
         EXPECT_EQ(state()->openRoutes[1], 7);
         EXPECT_EQ(Routes()->flags, kRouteLayerCopyWindow | kRouteLayerRedrawMap) << "redraw requested";
       }},
      {"0x91 a full list takes no more", EventScript().Op(0x91, 0, {0, 7, 0}), false,
       [&] { state()->openRouteCount = 32; }, 0,
       [&] {
         // 32 is the capacity of the list. Entry 31 is the last one, and a further route would be
         // written at index 32, behind the array.
         EXPECT_EQ(state()->openRouteCount, 32);
         EXPECT_EQ(state()->targetNode, 0) << "nothing written past the list";
       }},
      {"0x92 remove the last route", EventScript().Op(0x92, 0, {0, 0xFFFF, 0xFFFF}), false,
       [&] {
         // The argument is -1 over two halfwords, which selects the last open route: with a count
         // of 2 that is entry 1.
         state()->openRoutes[1] = 7;
         state()->openRouteCount = 2;
         Routes();
       },
       0,
       [&] {
         EXPECT_EQ(state()->openRouteCount, 1);
         // The freed entry is overwritten with the no-route value and does not keep its old 7.
         EXPECT_EQ(state()->openRoutes[1], kWorldMapNoRoute);
         EXPECT_EQ(Routes()->flags, kRouteLayerCopyWindow | kRouteLayerRedrawMap) << "redraw requested";
       }},
      {"0x93 node shown", EventScript().Op(0x93, 0, {0, 28, 0}), false, {}, 0,
       [&] { EXPECT_EQ(state()->nodeStates[28], 1); }},
      {"0x94 node hidden", EventScript().Op(0x94, 0, {0, 4, 0}), false, [&] { state()->nodeStates[4] = 3; }, 0,
       [&] { EXPECT_EQ(state()->nodeStates[4], 2); }},
      {"0x95 a hidden node appears", EventScript().Op(0x95, 0, {0, 4, 0}), false, {}, 0,
       [] { ExpectNodeEntry(4); }},
      {"0x95 a shown node stays", EventScript().Op(0x95, 0, {0, 4, 0}), false, [&] { state()->nodeStates[4] = 1; },
       0, [] { EXPECT_FALSE(IsGmapBaseEntryActive()); }},
      {"0x95 skipping shows it at once", EventScript().Op(0x95, 0, {0, 4, 0}), true, {}, 0,
       [&] { EXPECT_EQ(state()->nodeStates[4], 1); }},
      {"0x96 the hidden end of a route appears", EventScript().Op(0x96, 0, {0, 2, 0}), false,
       [&] { state()->nodeStates[2] = 1; }, 0, [] { ExpectNodeEntry(3); }},
      {"0x96 both ends shown", EventScript().Op(0x96, 0, {0, 2, 0}), false,
       [&] {
         // Route 2 joins nodes 2 and 3. With both shown there is no end left to appear, and the
         // row expects the script just to continue.
         state()->nodeStates[2] = 1;
         state()->nodeStates[3] = 1;
       },
       0},
      {"0x96 skipping shows the first hidden end", EventScript().Op(0x96, 0, {0, 2, 0}), true, {}, 0,
       [&] {
         // Both ends start hidden, and a single command shows one of them: the first end, node 2,
         // while node 3 has to wait for another command.
         EXPECT_EQ(state()->nodeStates[2], 1);
         EXPECT_EQ(state()->nodeStates[3], 0);
       }},
      {"0x97 the next story node appears", EventScript().Op(0x97, 0), false,
       [&] {
         // The story leads from node 1 to node 2. Node 3 is given a mark beforehand so that the
         // check can see the old mark being removed.
         state()->targetNode = 1;
         state()->nodeStates[3] = 2;
       },
       0,
       [&] {
         ExpectNodeEntry(2);
         // Bit 0 of a node's state means shown and bit 1 means marked. The node is marked straight
         // away, giving 2, and is not yet shown because its entry animation is still running.
         EXPECT_EQ(state()->nodeStates[2], 2);
         EXPECT_EQ(state()->nodeStates[3], 0);
       }},
      {"0x97 skipping shows and marks it", EventScript().Op(0x97, 0), true,
       [&] {
         // Marking writes into the icons process in this path, so it has to be running for the
         // marker to be checked.
         Icons();
         state()->targetNode = 1;
       },
       0,
       [&] {
         // 3 is shown plus marked: skipping sets both bits at once as there is no animation to
         // wait for.
         EXPECT_EQ(state()->nodeStates[2], 3);
         ExpectMarker(2, true);
       }},
      {"0x97 without a next story node", EventScript().Op(0x97, 0), false,
       [&] {
         // No story step starts at node 24, so the command has no target. It must find that out
         // before it clears old marks, or the map would be left with no marked node.
         state()->targetNode = 24;
         state()->nodeStates[3] = 2;
       },
       0, [&] { EXPECT_EQ(state()->nodeStates[3], 2) << "no mark cleared"; }},
      {"0x98 show and mark the hidden end", EventScript().Op(0x98, 0, {0, 2, 0}), false, {}, 0,
       [&] {
         // Both ends are hidden here, so the choice falls on the first end of route 2. The mark is
         // set at once and the shown bit is left to the entry, as for 0x97.
         ExpectNodeEntry(2);
         EXPECT_EQ(state()->nodeStates[2], 2);
       }},
      {"0x98 skipping", EventScript().Op(0x98, 0, {0, 2, 0}), true, [] { Icons(); }, 0,
       [&] {
         EXPECT_EQ(state()->nodeStates[2], 3);
         ExpectMarker(2, true);
       }},
      {"0x99 waits for the node entry", EventScript().Op(0x99, 0), false, StartNodeEntry, 3},
      {"0x99 after the node entry", EventScript().Op(0x99, 0), false, {}, 2},
      {"0x99 skipping ends it", EventScript().Op(0x99, 0), true, StartNodeEntry, 0,
       [&] {
         // Ending the entry early still has to finish its effect: node 4 counts as shown although
         // the animation did not play out.
         EXPECT_FALSE(IsGmapBaseEntryActive());
         EXPECT_EQ(state()->nodeStates[4], kWorldMapNodeShown) << "the node shown at once";
       }},
      {"0x9A mark node", EventScript().Op(0x9A, 0, {0, 11, 0}), false, [] { Icons(); }, 2,
       [&] {
         // Node 11 was not shown before. Its state becomes 2 and not 3, so marking a node does not
         // also show it.
         EXPECT_EQ(state()->nodeStates[11], 2);
         ExpectMarker(11, true);
       }},
      {"0x9A skipping", EventScript().Op(0x9A, 0, {0, 11, 0}), true, [] { Icons(); }, 0,
       [&] { ExpectMarker(11, true); }},
      {"0x9B node bit 1", EventScript().Op(0x9B, 0, {0, 11, 0}), false, {}, 0,
       [&] { EXPECT_EQ(state()->nodeStates[11], 2); }},
      {"0x9C mark the next story node", EventScript().Op(0x9C, 0), false,
       [&] {
         // The story leads from node 2 to node 3. Node 0 starts as shown and marked, so it can
         // lose its mark and keep its shown bit.
         Icons();
         state()->targetNode = 2;
         state()->nodeStates[0] = 3;
       },
       0,
       [&] {
         EXPECT_EQ(state()->nodeStates[3], 2);
         // 3 becomes 1: only the mark is taken away. The marker itself moves to node 3 but is not
         // drawn, in contrast to 0x9A, which draws it.
         EXPECT_EQ(state()->nodeStates[0], 1);
         ExpectMarker(3, false);
       }},
      {"0x9D clears node bit 1", EventScript().Op(0x9D, 0, {0, 11, 0}), false, [&] { state()->nodeStates[11] = 3; }, 2, [&] { EXPECT_EQ(state()->nodeStates[11], 1); }},
      {"0x9D skipping", EventScript().Op(0x9D, 0, {0, 11, 0}), true, {}, 0},
      {"0x9E place unit", EventScript().Op(0x9E, 0, {0, 1, 2, 0xFFFF, 4}), false, [&] { MapUnits(); }, 0,
       [&] {
         // 0x9E reads the id as a class, which the class flag in the record confirms. The unit in
         // slot 1 was shown before; placing it anew clears that, so a script has to show it with a
         // further command.
         EXPECT_EQ(state()->units[1].id, 2);
         EXPECT_EQ(state()->units[1].flags, kWorldMapUnitClassId) << "placed, not shown";
         ExpectUnitAtNode(1, 4, false);
         EXPECT_EQ(UnitSprite(1)->baseClass, 2);
       }},
      {"0x9F place unit alt", EventScript().Op(0x9F, 0, {0, 1, 9, 0x8000, 4}), false, [&] { MapUnits(); }, 0,
       [&] {
         // The same arguments read as a character: the record holds 9 without the class flag, and
         // the class for the sprite comes from the character's record.
         EXPECT_EQ(state()->units[1].id, 9);
         EXPECT_EQ(state()->units[1].flags, 0) << "a character, not shown";
         ExpectUnitAtNode(1, 4, false);
         EXPECT_EQ(UnitSprite(1)->paletteType, 0)
             << "0x8000 reads negative: the slot's default";
       }},
      {"0xA0 refresh", EventScript().Op(0xA0, 0, {0, 2, 0}), false,
       [&] { UnitSprite(2)->flags &= ~kGmapUnitRefreshTiles; },
       0, [&] { EXPECT_TRUE(UnitSprite(2)->flags & kGmapUnitRefreshTiles); }},
      {"0xA1 show all", EventScript().Op(0xA1, 0, {0, 0xFFFF, 0xFFFF}), false,
       [&] { HideWorldMapUnitSlot(MapUnits(), -1); }, 0,
       [&] {
         // Setup hides the units with slot -1, meaning all slots, and the command passes -1 over
         // two halfwords to show them again. Both units have to come back at their own nodes.
         ExpectUnitAtNode(1, 3, true);
         ExpectUnitAtNode(2, 6, true);
       }},
      {"0xA2 hide", EventScript().Op(0xA2, 0, {0, 2, 0}), false, [&] { MapUnits(); }, 0,
       [&] {
         // Slot 1 is checked as well, to prove that naming slot 2 leaves the other unit alone.
         ExpectUnitAtNode(1, 3, true);
         ExpectUnitAtNode(2, 6, false);
       }},
      {"0xA3 fade in", EventScript().Op(0xA3, 0, {0, 2, 9}), false, [&] { MapUnits(); }, 0,
       [&] {
         ASSERT_NE(UnitFade(), nullptr);
         EXPECT_EQ(UnitFade()->duration, 9);
         EXPECT_EQ(UnitFade()->sourceBank, -1) << "from black";
       }},
      {"0xA3 skipping shows", EventScript().Op(0xA3, 0, {0, 2, 9}), true, [&] { HideWorldMapUnitSlot(MapUnits(), 2); },
       0,
       [&] {
         // Setup hides the unit first, as it would otherwise be visible already and the check
         // could not tell whether the command did anything.
         EXPECT_EQ(UnitFade(), nullptr);
         ExpectUnitAtNode(2, 6, true);
       }},
      {"0xA4 fade out", EventScript().Op(0xA4, 0, {0, 2, 9}), false, [&] { MapUnits(); }, 0,
       [&] {
         ASSERT_NE(UnitFade(), nullptr);
         EXPECT_EQ(UnitFade()->duration, 9);
         EXPECT_EQ(UnitFade()->destinationBank, -1) << "to black";
       }},
      {"0xA4 skipping hides", EventScript().Op(0xA4, 0, {0, 2, 9}), true, [&] { MapUnits(); }, 0,
       [&] {
         EXPECT_EQ(UnitFade(), nullptr);
         ExpectUnitAtNode(2, 6, false);
       }},
      {"0xA5 waits for the unit fade", EventScript().Op(0xA5, 0), false, StartLongUnitFade, 3,
       [] {
         // The fade lasts 1000 frames, so it is surely still running when the wait is tested. The
         // skipping row after this one expects 2: that command ends the fade and still gives up
         // the frame, where a skipped 0x89 or 0x99 continues.
         EXPECT_NE(FindGmapUnitFade(), nullptr);
         EndGmapUnitFade();
       }},
      {"0xA5 skipping ends the fade, then advances", EventScript().Op(0xA5, 0), true, StartLongUnitFade, 2,
       [] { EXPECT_EQ(FindGmapUnitFade(), nullptr); }},
      {"0xA6 unit to node", EventScript().Op(0xA6, 0, {0, 2, 17}), false, [&] { MapUnits(); }, 0,
       [&] { ExpectUnitAtNode(2, 17, true); }},
      {"0xA7 unit to point", EventScript().Op(0xA7, 0, {0, 2, 0, 200, 100}), false, [&] { MapUnits(); }, 0,
       [&] {
         ExpectUnitAt(2, 200, 100, true);
         // Moving to a free point changes the position and leaves the recorded node at 6, the node
         // where the unit stood before.
         EXPECT_EQ(state()->units[2].node, 6);
       }},
      // A walk that ends early leaves the unit where the skipped command
      // puts it.
      {"0xA8 walk a path", EventScript().Op(0xA8, 0, {0, 2, 0x0105, Lo(0x00120034), Hi(0x00120034), 90, 60, 7, 2, 5}),
       false, [&] { MapUnits(); }, 0,
       [&] {
         EXPECT_TRUE(IsGmapAutoMuActive(2));
         // Ending the walk by hand moves the unit to its destination (90, 60) and applies the hide
         // flag, so the check does not have to wait for the walk. The value 2 in the arguments is
         // that flag; the last 0xA8 row passes 1 and expects the unit to stay visible.
         EndGmapAutoMu(2);
         ExpectUnitAt(2, 90, 60, false);
       }},
      {"0xA8 skipping places the unit and hides it", EventScript().Op(0xA8, 0, {0, 2, 0, 0, 0, 90, 60, 7, 2, 5}),
       true, [&] { MapUnits(); }, 0,
       [&] {
         // Asking for slot -1 covers a walk in any slot: the skipping path must not start one at
         // all.
         EXPECT_FALSE(IsGmapAutoMuActive(-1));
         ExpectUnitAt(2, 90, 60, false);
       }},
      {"0xA8 skipping without the hide flag", EventScript().Op(0xA8, 0, {0, 2, 0, 0, 0, 90, 60, 7, 1, 5}), true,
       [&] { MapUnits(); }, 0, [&] { ExpectUnitAt(2, 90, 60, true); }},
      {"0xA9 walk to a node", EventScript().Op(0xA9, 0, {0, 1, 2, 8, 14, 3, 4}), false, [&] { MapUnits(); }, 0,
       [&] {
         EXPECT_TRUE(IsGmapAutoMuActive(1));
         // The walk goes to node 14 with the hide flag 2, which stands right after the slot in
         // this command. Ended early, it leaves the unit recorded at node 14 and hidden, the same
         // result as the skipping row below.
         EndGmapAutoMu(1);
         ExpectUnitAtNode(1, 14, false);
       }},
      {"0xA9 skipping sets the node and hides", EventScript().Op(0xA9, 0, {0, 1, 2, 8, 14, 3, 4}), true,
       [&] { MapUnits(); }, 0, [&] { ExpectUnitAtNode(1, 14, false); }},
      {"0xAA blink", EventScript().Op(0xAA, 0, {0, 2}), false, [&] { MapUnits(); }, 0,
       [&] { EXPECT_TRUE(UnitSprite(2)->flags & kGmapUnitBlinking); }},
      {"0xAA skipping", EventScript().Op(0xAA, 0, {0, 2}), true, [&] { MapUnits(); }, 0,
       [&] { EXPECT_FALSE(UnitSprite(2)->flags & kGmapUnitBlinking); }},
      {"0xAB stop blinking", EventScript().Op(0xAB, 0, {0, 2}), false,
       [&] { SetWorldMapUnitBlink(MapUnits(), 2); }, 0,
       [&] { EXPECT_FALSE(UnitSprite(2)->flags & kGmapUnitBlinking); }},
      {"0xAC waits for the slot's walk", EventScript().Op(0xAC, 0, {0, 3}), false, [] { LongWalk(3); }, 3},
      {"0xAC another slot's walk", EventScript().Op(0xAC, 0, {0, 2}), false, [] { LongWalk(3); }, 2},
      {"0xAC any walk", EventScript().Op(0xAC, 0, {0, 0xFFFF}), false, [] { LongWalk(3); }, 3},
      {"0xAC skipping ends the walk", EventScript().Op(0xAC, 0, {0, 3}), true, [] { LongWalk(3); }, 0,
       [] { EXPECT_FALSE(IsGmapAutoMuActive(-1)); }},
      {"0xAD palette fade", EventScript().Op(0xAD, 0, {0, 40, 0}), false, {}, 0,
       [] {
         Proc* fade = ProcFindByScript(kGmapPalFadeScript);
         ASSERT_NE(fade, nullptr);
         EXPECT_EQ(ProcUserArea<WorldMapPalFade>(fade)->length, 40);
       }},
      {"0xAD skipping restores at once", EventScript().Op(0xAD, 0, {0, 40, 0}), true, {}, 0,
       [] { EXPECT_FALSE(IsGmapPalFadeActive()); }},
      {"0xAE waits for the palette fade", EventScript().Op(0xAE, 0), false, PaletteFading, 3},
      {"0xAE skipping ends it", EventScript().Op(0xAE, 0), true, PaletteFading, 0,
       [] { EXPECT_FALSE(IsGmapPalFadeActive()); }},
      {"0xAF appear", EventScript().Op(0xAF, 0, {0, 100, 0xFFFE}), false, StartBeam, 0,
       [] { ExpectBeamPlaying(100, 0xFFFE); }},
      {"0xAF skipping", EventScript().Op(0xAF, 0, {0, 1, 2}), true, StartBeam, 0,
       [] { EXPECT_FALSE(IsGmapMuEntryBusy()); }},
      {"0xB0 vanish", EventScript().Op(0xB0, 0, {0, 100, 2}), false, StartBeam, 0,
       [] { ExpectBeamPlaying(100, 2); }},
      {"0xB1 waits while busy", EventScript().Op(0xB1, 0), false, StartBusyBeam, 3},
      {"0xB1 skipping ends it", EventScript().Op(0xB1, 0), true, StartBusyBeam, 0,
       [] { EXPECT_EQ(ProcFindByScript(kGmapMuEntryScript), nullptr); }},
      {"0xB2 line fade", EventScript().Op(0xB2, 0, {0, 3, 0}), false, {}, 2, ExpectLineFadeAndEndIt},
      {"0xB3 waits for the line fade", EventScript().Op(0xB3, 0), false, StartLineFade, 3, ExpectLineFadeAndEndIt},
      {"0xB3 waits also while skipping", EventScript().Op(0xB3, 0), true, StartLineFade, 3,
       ExpectLineFadeAndEndIt},
      {"0xB3 after the line fade", EventScript().Op(0xB3, 0), true, {}, 2},
      {"0xB4 region map", EventScript().Op(0xB4, 0, {0, 1, 2, Lo(0x30004), Hi(0x30004)}), false, {}, 0,
       [] {
         const GmapRmState* rm = WorldMapCommandsRegionMap();
         ASSERT_NE(rm, nullptr);
         EXPECT_EQ(rm->cameraX, 1);
         EXPECT_EQ(rm->cameraY, 2);
         // The mask limits the comparison to the two fade flags and the end request, so other
         // flags from the argument do not disturb it.
         EXPECT_EQ(rm->flags & (kGmapRmFadeIn | kGmapRmFadeOut | kGmapRmEndRequested), 0)
             << "the end request cleared";
       }},
      {"0xB4 skipping", EventScript().Op(0xB4, 0, {0, 1, 2, 3, 0}), true, {}, 0,
       [] { EXPECT_FALSE(IsGmapRmActive()); }},
      {"0xB5 end region map", EventScript().Op(0xB5, 0), false, WorldMapCommandsSlowRegionMap, 0,
       [] {
         // The map was started with the fade-out flag, so the end request starts a fade and the
         // process is still there to be inspected. Without that flag the check would have no live
         // process to count on.
         ASSERT_NE(WorldMapCommandsRegionMap(), nullptr) << "it fades out";
         EXPECT_TRUE(WorldMapCommandsRegionMap()->flags & kGmapRmEndRequested);
       }},
      {"0xB5 skipping closes at once", EventScript().Op(0xB5, 0), true, WorldMapCommandsSlowRegionMap, 0,
       [] { EXPECT_FALSE(IsGmapRmActive()); }},
      {"0xB6 region map update", EventScript().Op(0xB6, 0, {0, 1, 2, 3, 4, 5, 60}), false, {}, 0,
       [] {
         Proc* pan = ProcFindByScript(kGmapRmPanScript);
         ASSERT_NE(pan, nullptr);
         const GmapRmPan* p = ProcUserArea<GmapRmPan>(pan);
         EXPECT_EQ(p->startX, 1);
         EXPECT_EQ(p->startY, 2);
         EXPECT_EQ(p->endX, 3);
         EXPECT_EQ(p->endY, 4);
         EXPECT_EQ(p->duration, 5);
         // The delay of 60 counts down while the frames of RunCommand pass, so an exact value
         // would depend on the process order. At most 8 frames run, which leaves more than 50.
         EXPECT_GT(p->delay, 50) << "still waiting";
       }},
      {"0xB7 waits for the region map", EventScript().Op(0xB7, 0), false, WorldMapCommandsSlowRegionMap, 3},
      {"0xB7 goes on at once after it", EventScript().Op(0xB7, 0), false, {}, 0},
      {"0xB7 skipping closes it", EventScript().Op(0xB7, 0), true, WorldMapCommandsSlowRegionMap, 0,
       [] { EXPECT_FALSE(IsGmapRmActive()); }},
      {"0xB8 border", EventScript().Op(0xB8, 0, {0, 5, 0}), false, {}, 0,
       [] {
         // The second expectation shows that the query goes by border id and does not just report
         // that some border is active.
         EXPECT_TRUE(IsGmapRmBorderActive(5));
         EXPECT_FALSE(IsGmapRmBorderActive(4));
       }},
      {"0xB9 fade borders", EventScript().Op(0xB9, 0, {0, 5, 0}), false, [] { StartGmapRmBorder(5, nullptr); }, 0,
       [] {
         Proc* border = ProcFindByScript(kGmapRmBorderScript);
         ASSERT_NE(border, nullptr);
         // The border is asked to finish and fades out by itself, so it still exists right after
         // the command.
         EXPECT_EQ(ProcUserArea<GmapRmBorder>(border)->finish, 1);
       }},
      {"0xB9 skipping ends all borders", EventScript().Op(0xB9, 0, {0, 5, 0}), true,
       [] {
         // Two borders are started although the command names number 5: when skipping, the
         // argument is not used to pick one and both have to be gone.
         StartGmapRmBorder(5, nullptr);
         StartGmapRmBorder(2, nullptr);
       },
       0, [] { EXPECT_FALSE(IsGmapRmBorderActive(-1)); }},
      {"0xBA waits for the border", EventScript().Op(0xBA, 0, {0, 5, 0}), false,
       [] { StartGmapRmBorder(5, nullptr); }, 3},
      {"0xBA another border", EventScript().Op(0xBA, 0, {0, 4, 0}), false, [] { StartGmapRmBorder(5, nullptr); }, 2},
      {"0xBA skipping ends it", EventScript().Op(0xBA, 0, {0, 0xFFFF, 0xFFFF}), true,
       [] { StartGmapRmBorder(5, nullptr); }, 0, [] { EXPECT_FALSE(IsGmapRmBorderActive(-1)); }},
      {"0xBB region effect", EventScript().Op(0xBB, 0, {0, 1, 2, 3, 4, Lo(0x10005), Hi(0x10005)}), false, {}, 0, [] { WorldMapCommandsExpectEffect(1, 2, 3, 4, 5); }},
      {"0xBC region effect at a node", EventScript().Op(0xBC, 0, {0, 1, 2, 7, 9}), false, {}, 0,
       [] { WorldMapCommandsExpectEffect(1, 2, 108, 108, 9); }},
      {"0xBD finish effects", EventScript().Op(0xBD, 0, {0, 2, 0}), false, WorldMapCommandsEffect2, 0,
       [] {
         Proc* effect = ProcFindByScript(kGmapRmEffectScript);
         ASSERT_NE(effect, nullptr);
         // As with the borders, the effect is flagged to finish and ends on its own later.
         EXPECT_EQ(ProcUserArea<GmapRmEffect>(effect)->finish, 1);
       }},
      {"0xBD skipping ends all", EventScript().Op(0xBD, 0, {0, 2, 0}), true, WorldMapCommandsEffect2, 0,
       [] { EXPECT_FALSE(IsGmapRmRegionEffectActive(-1)); }},
      {"0xBE waits for the effect", EventScript().Op(0xBE, 0, {0, 2, 0}), false, WorldMapCommandsEffect2, 3},
      {"0xBE skipping ends it", EventScript().Op(0xBE, 0, {0, 2, 0}), true, WorldMapCommandsEffect2, 0,
       [] { EXPECT_FALSE(IsGmapRmRegionEffectActive(2)); }},
      {"0xBF leave to the chapter", EventScript().Op(0xBF, 0), false,
       [&] {
         StartIdleWorldMapMain();
         // The tag makes the screen process count as one of the world map's, so that its
         // disappearance in the check shows that leaving ends the tagged processes.
         ProcSetTag(StartGmapScreen(5), kWorldMapProcTag);
         // The shown and marked node is the destination; the check derives the expected chapter
         // from node 3.
         state()->nodeStates[3] = kWorldMapNodeShown | kWorldMapNodeMarked;
       },
       2,
       [] {
         EXPECT_EQ(gPlayState.chapter, GetNodeChapter(3)) << "the destination's chapter";
         EXPECT_EQ(ChapterEndKind(), 1) << "reached through the world map";
         EXPECT_EQ(ProcFindByScript(kGmapScreenScript), nullptr) << "the world map's processes ended";
       }},
      {"0xC1 leave request", EventScript().Op(0xC1, 0), false, [&] { state()->flags = 1; }, 0,
       [&] { EXPECT_EQ(state()->flags, 0x41); }},
      {"0xC2 leave request, layers off", EventScript().Op(0xC2, 0), false, {}, 0,
       [&] { EXPECT_EQ(state()->flags, 0x80); }},
      {"0xC3 a character slot with another id", EventScript().Op(0xC3, 0, {0, 2, 9, Lo(5), Hi(5)}), false,
       [&] {
         // The units are created first because MapUnits fills in the flags and ids of the slots;
         // set before it, the two values below would be overwritten.
         MapUnits();
         // Flags of 0 turn slot 2 from a class slot into a character slot that is not shown.
         state()->units[2].flags = 0;
         state()->units[2].id = 8;
       },
       0,
       [&] {
         // Character 8 is replaced by 9, which places the unit anew: at node 5 from the arguments,
         // and hidden, as after any placing.
         EXPECT_EQ(state()->units[2].id, 9);
         ExpectUnitAtNode(2, 5, false);
       }},
      {"0xC3 a character slot with the same id", EventScript().Op(0xC3, 0, {0, 2, 9, 0, 0}), false,
       [&] {
         MapUnits();
         state()->units[2].flags = kWorldMapUnitShown;
         // The id matches the argument, so nothing is to be placed. The unit stays at node 6 and
         // shown, although the command names node 0.
         state()->units[2].id = 9;
       },
       0, [&] { ExpectUnitAtNode(2, 6, true); }},
      {"0xC3 a class slot with a non-zero id", EventScript().Op(0xC3, 0, {0, 2, 9, 0, 0}), false,
       [&] {
         MapUnits();
         // The slot keeps the class flag that MapUnits gave it. The number 9 equals the argument,
         // but here it stands for a class, so an equal number must not count as the same unit.
         state()->units[2].id = 9;
       },
       0,
       [&] {
         EXPECT_EQ(state()->units[2].id, 9);
         EXPECT_EQ(state()->units[2].flags & kWorldMapUnitClassId, 0) << "now a character";
         // Placed anew at node 0, the node in the arguments, which tells this result from the row
         // above, where the unit stayed at node 6.
         ExpectUnitAtNode(2, 0, false);
       }},
      {"0xC3 a class slot with id 0", EventScript().Op(0xC3, 0, {0, 2, 0, 0, 0}), false,
       [&] { state()->units[2].flags = 2; }, 0, [&] { EXPECT_EQ(state()->units[2].id, 0); }},
      {"0xC4 portrait", EventScript().Op(0xC4, 0, {0, 1, 30, 0x0248, 0}), false, WorldMapCommandsPortraits, 0,
       [] {
         const GmapPortraitSlot* slot = GetGmapPortraitSlot(1);
         ASSERT_NE(slot, nullptr);
         EXPECT_EQ(slot->portrait, 30);
         // Just the lower part of the argument 0x0248 is the position: 0x48 arrives as the x.
         EXPECT_EQ(slot->baseX, 0x48);
         EXPECT_EQ(slot->state, kPortraitFadingIn);
       }},
      {"0xC4 portrait with talk: a delayed portrait", EventScript().Op(0xC4, 0, {0, 1, 30, 0x0248, 12}), false,
       {}, 0},
      {"0xC4 skipping", EventScript().Op(0xC4, 0, {0, 1, 30, 0x48, 12}), true, {}, 0},
      {"0xC5 hide portrait", EventScript().Op(0xC5, 0, {1, 5, 0}), false, WorldMapCommandsPortraits, 0,
       [] {
         // An empty window: only the blend targets of the windows are set.
         EXPECT_EQ(gDisplayRegisterShadow.blendControl & 0x1F, 0x02) << "BG1 first";
         // The shift binds tighter than the mask, so this reads bits 8 to 12, the second blend
         // targets. 0x1C is binary 11100: BG2, BG3 and the sprites. The first targets sit in bits
         // 0 to 4, where 0x02 is BG1.
         EXPECT_EQ(gDisplayRegisterShadow.blendControl >> 8 & 0x1F, 0x1C) << "BG2, BG3, sprites second";
       }},
      {"0xC5 hide with talk: a delayed hide", EventScript().Op(0xC5, 0, {1, 5, 0x9000}), false, {}, 0},
      {"0xC5 skipping", EventScript().Op(0xC5, 0, {1, 5, 3}), true, {}, 0},
      {"0xC6 sprite text", EventScript().Op(0xC6, 0, {0, 0x10, 0x03}), false, {}, 2,
       [] {
         EXPECT_TRUE(IsDialogueRunning()) << "the text opened";
         // The dialogue is not among the pieces that EndWorldMapPieces ends, so it is closed here
         // before the next row.
         CloseDialogue();
       }},
      {"0xC6 skipping", EventScript().Op(0xC6, 0, {0, 0x10, 0x03}), true, {}, 0,
       [] { EXPECT_FALSE(IsDialogueRunning()); }},
      {"0xC7 text box at the bottom", EventScript().Op(0xC7, 0), false, StartCommandsTextBox, 2,
       [] { EXPECT_EQ(CommandsTextBox(), (std::pair<int, int>{kWorldMapTextBottom, 1})); }},
      {"0xC7 skipping", EventScript().Op(0xC7, 0), true, StartCommandsTextBox, 0,
       [] { EXPECT_EQ(CommandsTextBox(), (std::pair<int, int>{kWorldMapTextBottom, 0})); }},
      {"0xC7 without the box", EventScript().Op(0xC7, 0), false, {}, 2},
      {"0xC8 text box at the top", EventScript().Op(0xC8, 0), false, StartCommandsTextBox, 2,
       [] { EXPECT_EQ(CommandsTextBox(), (std::pair<int, int>{kWorldMapTextTop, 1})); }},
      {"0xC9 hides the box", EventScript().Op(0xC9, 0), false, ShowCommandsTextBox, 2,
       [] { EXPECT_EQ(CommandsTextBox(), (std::pair<int, int>{kWorldMapTextTop, 0})); }},
      {"0xC9 skipping hides it too", EventScript().Op(0xC9, 0), true, ShowCommandsTextBox, 0,
       [] { EXPECT_EQ(CommandsTextBox(), (std::pair<int, int>{kWorldMapTextTop, 0})); }},
      {"0xCA nothing", EventScript().Op(0xCA, 0), false, {}, 0},
      {"0xCB nothing", EventScript().Op(0xCB, 0), true, {}, 0},
      {"0xCC empty hook", EventScript().Op(0xCC, 0, {1, 2, 3}), false, {}, 0},
      {"0xCD empty hook", EventScript().Op(0xCD, 0), false, {}, 0},
  };
  for (const WorldMapCommandsCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Done before each row and not after it, so a row also starts clean when the previous check
    // stopped early at an ASSERT.
    EndWorldMapPieces();
    // The record is cleared after the old pieces are gone and before the setup: earlier, closing a
    // piece could still write to it, and later, the clearing would erase the setup's values.
    std::memset(&GetWorldMapState(), 0, sizeof(WorldMapState));
    if (c.setup) c.setup();
    const int outcome = RunCommand(c.command, c.skipping);
    // An EXPECT, so the check below still runs after a wrong outcome and shows what the command
    // did.
    EXPECT_EQ(outcome, c.outcome) << OutcomeName(outcome) << ", expected " << OutcomeName(c.outcome);
    // The check comes before the event is ended because it looks at pieces and fields as the
    // command left them.
    if (c.check) c.check();
    EndAllEvents();
    // Gives the processes one frame to settle after the events have ended, before the next row
    // tears down its pieces.
    Frame();
  }
}

// The bank is indexed by opcode minus kWorldMapCommandFirst, so an entry that is missing or out of
// place would leave an opcode without a handler.
TEST_F(WorldMapCommandsTest, EveryOpcodeOfTheBankHasAHandlerThatReadsInsideItsCommand) {
  for (int i = 0; i < kWorldMapCommandCount; ++i) {
    SCOPED_TRACE(testing::Message() << "opcode 0x" << std::hex << (kWorldMapCommandFirst + i));
    EXPECT_NE(kEventCommandBank2[i].handler, nullptr);
    // A command is at least its own opcode halfword, and scripts are made of halfwords, so the
    // size is 2 or more and even. An odd size would put the pc between two halfwords.
    EXPECT_GE(kEventCommandBank2[i].bytes, 2u);
    EXPECT_EQ(kEventCommandBank2[i].bytes % 2, 0u);
  }
}

// Follows a wait over several frames, which the table test does not do: it has to hold while the
// piece runs, step over itself in the first frame after the piece ends, and let the script go on
// in the frame after that.
TEST_F(WorldMapCommandsTest, WaitsYieldWhileThePieceRunsThenAdvance) {
  struct WaitCase {
    const char* name;
    int opcode;
    // Plain function pointers are enough here because the start and end functions capture nothing.
    void (*start)();
    void (*end)();
  };
  const WaitCase cases[] = {
      {"scroll", 0x89, Scrolling, EndWorldMapScroll},
      {"node entry", 0x99, StartNodeEntry, EndGmapBaseEntry},
      {"unit fade", 0xA5, StartLongUnitFade, EndGmapUnitFade},
      {"palette fade", 0xAE, PaletteFading, EndGmapPalFade},
      {"unit entry", 0xB1, StartBusyBeam, EndGmapMuEntry},
      {"line fade", 0xB3, StartLineFade, EndGmapLineFade},
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The piece runs before the event starts; otherwise the wait would find nothing to wait for
    // and advance on its first pass.
    c.start();
    StartEvent(Place(EventScript().SetSlot(1, 1).Op(c.opcode, 0).SetSlot(1, 2).Sleep(0, 100).End()),
               kEventKindSystem);
    // Cleared before the first frame for the same reason as in RunCommand: the loop below uses 0
    // to tell that the first marker has not run.
    SetEventSlot(1, 0);
    int frames = 0;
    // Ends in the frame in which the first marker ran. The interpreter goes on to the wait within
    // that frame, so the pc then rests on the wait.
    while (Slot(1) == 0 && frames < 8) {
      Frame();
      ++frames;
    }
    const uint8_t* waiting = Main()->pc;
    // Three more frames show that the wait is evaluated again each frame and that the pc does not
    // creep forward.
    Frames(3);
    EXPECT_EQ(Main()->pc, waiting) << "held on the wait";
    EXPECT_EQ(Slot(1), 1u);
    c.end();  // the piece is done
    // In this frame the wait finds the piece gone and advances but still yields, so the pc has
    // moved while slot 1 still holds 1.
    Frame();
    EXPECT_NE(Main()->pc, waiting) << "stepped over the wait";
    EXPECT_EQ(Slot(1), 1u) << "and stopped for the frame";
    // The second marker runs one frame later than the advance. A wait that continued at once would
    // already have set slot 1 to 2 in the frame before.
    Frame();
    EXPECT_EQ(Slot(1), 2u);
    EndAllEvents();
    Frame();
  }
}

// Bad node, slot and route numbers must leave the world map record untouched. The rows cover
// values just past the end, -1, and 0x10000, which would look like node 0 if just the low halfword
// were tested.
TEST_F(WorldMapCommandsTest, NodesAndSlotsOutsideTheRecordWriteNothing) {
  struct Bad {
    const char* name;
    EventScript command;
  };
  const Bad cases[] = {
      {"0x93 node 29", EventScript().Op(0x93, 0, {0, 29, 0})},
      {"0x93 node -1", EventScript().Op(0x93, 0, {0, 0xFFFF, 0xFFFF})},
      {"0x94 node 0x10000", EventScript().Op(0x94, 0, {0, 0, 1})},
      {"0x9A node 200", EventScript().Op(0x9A, 0, {0, 200, 0})},
      {"0x9B node 29", EventScript().Op(0x9B, 0, {0, 29, 0})},
      {"0x9D node 40", EventScript().Op(0x9D, 0, {0, 40, 0})},
      {"0x95 node 29 while skipping", EventScript().Op(0x95, 0, {0, 29, 0})},
      {"0xA6 slot 7", EventScript().Op(0xA6, 0, {0, 7, 3})},
      {"0xA6 slot -1", EventScript().Op(0xA6, 0, {0, 0xFFFF, 3})},
      {"0xA9 slot 9 while skipping", EventScript().Op(0xA9, 0, {0, 9, 0, 0, 3, 0, 0})},
      {"0x85 slot 7", EventScript().Op(0x85, 0, {0, 7, 0})},
      {"0xC3 slot 8", EventScript().Op(0xC3, 0, {0, 8, 1, 0, 0})},
      {"0x84 node 29", EventScript().Op(0x84, 0, {0, 29, 0})},
      {"0x96 route 32", EventScript().Op(0x96, 0, {0, 32, 0})},
  };
  // Has to exist before the first command runs, since the messages are written while the commands
  // execute.
  StderrCapture log;
  // 64 bytes more than the record, so that a write just behind its end is noticed as well.
  uint8_t before[sizeof(WorldMapState) + 64];
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.name);
    // A pattern of non-zero bytes makes a stray write of 0 visible too, which would go unnoticed
    // in a zeroed record.
    std::memset(&GetWorldMapState(), 0x5A, sizeof(WorldMapState));
    std::memcpy(before, &GetWorldMapState(), sizeof before);
    // The row's name decides how it runs: a name containing "skipping" sets the skipping flag.
    // Renaming such a row changes what is tested.
    RunCommand(c.command, std::string(c.name).find("skipping") != std::string::npos);
    EXPECT_EQ(std::memcmp(before, &GetWorldMapState(), sizeof before), 0);
    EndAllEvents();
    Frame();
  }
  const std::string text = log.Take();
  // Since a cause is logged once, the message carries the first bad node in the table. The node 29
  // row has to stay ahead of the other bad nodes, and the slot 7 row ahead of the other bad slots.
  EXPECT_NE(text.find("node 29 outside 0..28"), std::string::npos) << text;
  EXPECT_NE(text.find("unit slot 7 outside 0..6"), std::string::npos) << text;
  EXPECT_EQ(text.find("node -1"), std::string::npos) << "logged once per cause";
}

TEST_F(WorldMapCommandsTest, ACommandWhoseArgumentsLeaveConsoleMemoryEndsTheEvent) {
  StderrCapture log;
  // A scroll command claiming one halfword in the last halfword of external
  // work RAM: its arguments would lie past the region.
  constexpr uint32_t kLastHalf = kEwramBase + kEwramSize - 2;
  // The high byte 0x86 is the opcode, and the 1 after it is the claimed length of one halfword.
  // The table above gives this command seven argument halfwords, so its handler would read well
  // past the two bytes that are left.
  EventScript().Raw(0x8610).WriteTo(kLastHalf);
  // The event starts at the chosen address itself and does not go through Place, as the position
  // at the very end of the region is what matters.
  StartEvent(ConsoleAddress<const uint8_t>(kLastHalf), kEventKindSystem);
  // The event must end by itself within the 8 frames, which shows that it neither hangs on the
  // broken command nor carries on past it.
  EXPECT_TRUE(RunToEnd(8));
  EXPECT_NE(log.Take().find("command runs past console memory"), std::string::npos);
}

TEST_F(WorldMapCommandsTest, AStorySceneRunsThroughToItsEnd) {
  // A small scene: the camera glides to a node, the node appears, a route
  // opens and the unit walks; each wait holds the scene until its piece is
  // done.
  const uint8_t* at = Place(EventScript()
                                .Op(0x87, 0, {0, WorldMapCommandsU(-1), WorldMapCommandsU(-1), 4, 20, 0})
                                .Op(0x89, 0)
                                .Op(0x95, 0, {0, 4, 0})
                                .Op(0x99, 0)
                                .Op(0x90, 0, {0, 3, 0})
                                .Op(0xA9, 0, {0, 1, 0, 3, 4, 0, 40})
                                .Op(0xAC, 0, {0, 1})
                                .Op(0xC1, 0)
                                .End());
  // The units stand still in their tree: the walk lasts until it is
  // finished below.
  Proc* units = MapUnits();
  // Started as a world map event and not as a system event like the single-command tests, as a
  // story scene on the map would be.
  StartEvent(at, kEventKindWorldMap);
  Frames(4);
  EXPECT_TRUE(IsEventRunning());
  // The glide starts at (0, 0) because the command passes -1 for both start coordinates and the
  // camera is at rest there.
  ExpectScroll(0, 0, 32, 72, 20, 0);
  // Together with the 4 frames above this makes 24, enough for the 20 frames of the glide.
  Frames(20);
  EXPECT_EQ(Scroll(), nullptr) << "the glide took its 20 frames";
  EXPECT_EQ(GetWorldMapState().cameraX, 32);
  // Time for the wait on the scroll to advance and for the node entry to start; the scene then
  // stands on 0x99.
  Frames(4);
  EXPECT_TRUE(IsEventRunning()) << "held by the node entry";
  ASSERT_TRUE(IsGmapBaseEntryActive());
  // Ends the animation early in place of waiting for it. The node still has to count as shown,
  // which is checked at the end.
  EndGmapBaseEntry();
  Frames(4);
  // The route command and the start of the walk take further frames, so the loop runs until the
  // unit moves, for at most 8 frames.
  for (int frame = 0; frame < 8 && !IsWorldMapUnitMoving(units, 1); ++frame) Frame();
  EXPECT_TRUE(IsEventRunning()) << "held by the walk";
  EXPECT_TRUE(IsWorldMapUnitMoving(units, 1));
  Frames(4);
  EXPECT_TRUE(IsEventRunning()) << "held by the walk";
  // The leave request is the last command before the end, so a clear flag proves that the scene
  // has not run past the walk.
  EXPECT_EQ(GetWorldMapState().flags & kWorldMapLeaveRequestA, 0);
  // Puts the unit on its destination by hand, since its mover gets no frames in this tree. The
  // walk can then end and release the wait.
  FinishWorldMapUnitMoves(units, 1);
  // If the scene does not end in time, the failure message carries the disassembled script.
  EXPECT_TRUE(RunToEnd(8)) << DisassembleEventScript(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(at)));
  EXPECT_EQ(GetWorldMapState().flags & kWorldMapLeaveRequestA, kWorldMapLeaveRequestA);
  EXPECT_EQ(GetWorldMapState().nodeStates[4] & kWorldMapNodeShown, kWorldMapNodeShown);
  EXPECT_EQ(GetWorldMapState().openRoutes[0], 3);
  // The walk went from node 3 to node 4, so the record has to hold the destination.
  EXPECT_EQ(GetWorldMapState().units[1].node, 4);
}

// Checks skipping through the Start button on a whole scene, where the table sets the skipping
// flag by hand. Each piece has to end in its final state, as if it had played out.
TEST_F(WorldMapCommandsTest, StartSkipsAStorySceneToItsEnd) {
  // Skipping redraws the routes, and every wait ends its piece at once, so
  // the rest of the scene runs within the frame.
  const uint8_t* at = Place(EventScript()
                                .Op(0x86, 0, {0, 0, 0, 100, 50, 30, 0})
                                .Op(0x89, 0)
                                .Op(0x90, 0, {0, 6, 0})
                                .Op(0xAE, 0)
                                .Op(0xC2, 0)
                                .End());
  StartEvent(at, kEventKindWorldMap);
  StartIdleWorldMapMain();  // over the world map the skip needs no fade
  // The pointer is kept and read again after the scene; the layer runs in a tree of its own and is
  // not ended by the event.
  WorldMapRouteLayer* routes = Routes();
  routes->animation = kRouteLayerRevealRuns;  // a route still fading in
  PaletteFading();
  // The scene must be inside the glide when Start is pressed, or the skip would have no running
  // scroll to finish.
  for (int frame = 0; frame < 8 && !Scroll(); ++frame) Frame();
  ASSERT_NE(Scroll(), nullptr) << "the scroll started";
  ASSERT_TRUE(IsEventRunning());
  // One frame with the key held is enough to begin skipping.
  Frame(kKeyStart);
  // Four frames are far fewer than the 30 of the scroll and the 200 of the palette fade, so the
  // scene can end in time only if the waits cut their pieces short.
  EXPECT_TRUE(RunToEnd(4));
  EXPECT_EQ(Scroll(), nullptr);
  EXPECT_EQ(GetWorldMapState().cameraX, 100) << "the scroll ended on its target";
  EXPECT_FALSE(IsGmapPalFadeActive());
  EXPECT_EQ(GetWorldMapState().openRoutes[0], 6);
  EXPECT_EQ(routes->animation, 0) << "the fade-in completed, and the route opened without one";
  // Masked to the two request flags, so that other flags of the layer do not affect the
  // comparison.
  EXPECT_EQ(routes->flags & (kRouteLayerCopyWindow | kRouteLayerRedrawMap),
            kRouteLayerCopyWindow | kRouteLayerRedrawMap);
  // Set by 0xC2, the last command before the end, which shows that skipping runs the remaining
  // commands and does not simply drop them.
  EXPECT_EQ(GetWorldMapState().flags & kWorldMapLeaveRequestB, kWorldMapLeaveRequestB);
}

}  // namespace
