// Event commands on the battle map: the camera, map switches and changes,
// unit colours, loading units from definition lists (subsets, refusals,
// difficulty, one unit per free moving slot, a following camera) and moving
// single units, with what each does while the event is skipped or faded,
// and scripts that give tiles or lists outside what the map holds.
#include "events/commands/map_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/bit_field.h"
#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/core/ram_layout.h"
#include "engine/core/random.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "events/event_interpreter.h"
#include "mapplay/camera_glide.h"
#include "port/core/memory_map.h"
#include "rules/map_grids.h"
#include "rules/mapview/event_unit_movement.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/move_unit.h"
#include "rules/save/game_slots.h"
#include "rules/traps.h"
#include "rules/unit_create.h"
#include "tests/harness/event_script.h"
#include "tests/harness/map/ascii_chapter.h"

namespace {

// Bits of the word GameOptions() returns. Tests assign the whole word, so a test that adds one
// option has to name the sound bit again.
constexpr uint32_t kSoundOffOption = 1u << 9;
constexpr uint32_t kEasierEnemiesOption = 1u << 21;
// A bit of a unit's state word, not of the options: it is expected on units that a returning load
// brought back.
constexpr uint32_t kReturningState = 1u << 22;
// Console address of the characters a returning load may revive. The tests that need it write the
// bytes 4, 0 there, so 4 is listed and 5 is not.
constexpr uint32_t kMapCommandsLoadCharacterList = 0x090A7788;
// Side numbers as they go into a definition's two-bit side field. They are not the kSide
// constants, which are compared with a unit's id.
constexpr int kPlayer = 0;
constexpr int kMapCommandsOther = 1;
constexpr int kEnemy = 2;

// A definition in plain numbers, which MakeDefinition packs. The defaults give a level 1 player
// unit at (0, 0) without a path.
struct Def {
  int character;
  int side = kPlayer;
  int x = 0;
  int y = 0;
  bool chosen = false;  // bit 22
  // Console address of the path points, normally from PlacePath; pathCount has to match the number
  // of points there.
  uint32_t path = 0;
  int pathCount = 0;
  int level = 1;
};

// Starts from a zeroed record, so bits not written stay 0. x and y have six bits each (0 to 63)
// and the level five (0 to 31). Side 2, level 1 at (5, 1) gives 4 + 8 + 0x500 + 0x4000 = 0x450C in
// the word.
UnitDefinition MakeDefinition(const Def& d) {
  UnitDefinition definition{};
  definition.character = static_cast<uint8_t>(d.character);
  // A test that needs another class overwrites this afterwards, as the difficulty test does.
  definition.unitClass = 1;
  WriteBitField(definition.word, 1, 2, static_cast<uint32_t>(d.side));
  WriteBitField(definition.word, 3, 5, static_cast<uint32_t>(d.level));
  WriteBitField(definition.word, 8, 6, static_cast<uint32_t>(d.x));
  WriteBitField(definition.word, 14, 6, static_cast<uint32_t>(d.y));
  WriteBitField(definition.word, 22, 1, d.chosen ? 1 : 0);
  definition.pathCount = static_cast<uint8_t>(d.pathCount);
  WriteBitField(definition.path, 0, 32, d.path);
  return definition;
}

// A tile as a command operand: x in the low byte, y in the high one, so Tile(30, 15) is 0x0F1E.
// Slot B holds tiles differently, with y in the upper 16 bits.
uint16_t Tile(int x, int y) { return static_cast<uint16_t>(x | y << 8); }

// Tests work in two ways. Dispatch runs one command once and hands back its result code, for
// checks on what happens at once; Start with Frame or RunToEnd lets the interpreter run a script
// over many frames. Both work on the game's global state, so setup and loops over cases must reset
// whatever an earlier run may have left.
class MapCommandsTest : public AsciiChapterTest {
 protected:
  void SetUp() override {
    AsciiChapterTest::SetUp();
    for (int character = 1; character <= 8; ++character) PutCharacter(character);
    EventScript().SetSlot(15, 0xE9).End().PlaceAt(rom_.Builder(), kEventEpilogueScript);
    // Processes, sprite pools, moving slots and the path mask are globals that outlive a test, so
    // each is emptied here.
    ProcSystemInit();
    InitKeyState(gKeyState);
    ResetSpriteAnimPool();
    ResetSpriteLists();
    MoveUnitClearSlots();
    EventMovePathBusyMask() = 0;
    // Assigning the whole word also drops option bits that another test set.
    GameOptions() = kSoundOffOption;
    // A fixed seed makes growth rolls and random subsets the same in each run.
    SeedRandom(7);
  }

  void PutCharacter(int number, int baseLevel = 1) {
    CharacterSheet sheet = Character(number, kFootClass);
    sheet.baseLevel = static_cast<int8_t>(baseLevel);
    rom_.PutCharacter(number, sheet);
  }

  // An empty map of the given size (the rows give only the size).
  void Map(int width, int height) {
    // The new map's chapter becomes the current one. Loops over cases also count on this call to
    // clear the units of the case before; without that, a table that fills the enemy records would
    // spoil its next rows.
    BuildChapter(
        std::vector<std::string>(static_cast<size_t>(height), std::string(static_cast<size_t>(width), '.')),
        {});
  }

  // Writes the record directly instead of loading a definition, so the rules under test play no
  // part in the setup. Changes a test makes to the returned unit, such as marking it dead, come
  // after the grids were refreshed.
  MapUnit* PutUnit(int id, int character, int x, int y) {
    MapUnit* unit = UnitBySlot(id);
    // Clears what an earlier unit left in this slot. Nothing below writes the id, which Stands
    // later compares with the unit grid.
    WipeUnitRecord(unit);
    unit->character = CharacterSheetOf(character);
    unit->unitClass = ClassSheetOf(kFootClass);
    unit->level = 1;
    unit->maxHp = unit->hp = 20;
    unit->x = static_cast<uint8_t>(x);
    unit->y = static_cast<uint8_t>(y);
    // Has to come last, since the grids are built from the fields set above.
    RefreshUnitAndFogMaps();
    return unit;
  }

  // Returns a console address, the form a script's 32-bit operand holds; tests that call the list
  // functions directly convert it with ConsoleAddress.
  uint32_t PlaceList(const std::vector<Def>& defs) {
    std::vector<uint8_t> bytes;
    for (const Def& d : defs) {
      const UnitDefinition definition = MakeDefinition(d);
      const auto* raw = reinterpret_cast<const uint8_t*>(&definition);
      bytes.insert(bytes.end(), raw, raw + sizeof definition);
    }
    // One zeroed definition closes the list, as character 0 marks its end. Five units thus take
    // six records.
    bytes.resize(bytes.size() + sizeof(UnitDefinition), 0);
    const uint32_t address = rom_.Builder().Add(bytes);
    rom_.Install();
    return address;
  }

  // Called while the definitions are still being written, so the path is in ROM and its address
  // known before PlaceList packs them.
  uint32_t PlacePath(std::initializer_list<std::pair<int, int>> tiles) {
    const std::vector<std::pair<int, int>> points(tiles);
    const uint32_t address = rom_.AddPath(points);
    rom_.Install();
    return address;
  }

  // Unlike PlaceList this gives a host pointer, because StartEvent and the event's pc take one.
  const uint8_t* Place(const EventScript& script) {
    const uint32_t address = script.Place(rom_.Builder());
    rom_.Install();
    return ConsoleAddress<const uint8_t>(address);
  }

  // The main event process, started on a script of its own when none runs.
  Proc* EventProcess() {
    // An existing process is reused, so its fields last from one Dispatch to the next; that is how
    // command 0x2B can steer a later 0x2C. After ProcSystemInit the process is gone and a new one
    // starts with fresh fields.
    if (Proc* proc = FindMainEventProc()) return proc;
    StartEvent(Place(EventScript().End()), kEventKindSystem);
    return FindMainEventProc();
  }

  // One command through the bank with the event's flags set to `flags`.
  int Dispatch(const EventScript& command, uint16_t flags = 0) {
    // Calls the command's handler directly, without the interpreter's loop, so a test sees the
    // result code of that single call. A command that holds the script has to be dispatched again
    // to see it finish.
    const uint8_t* at = Place(command);
    Proc* proc = EventProcess();
    EventProc* event = EventOf(proc);
    event->scriptStart = event->pc = at;
    // Assigned rather than added, so flags from an earlier Dispatch do not carry over.
    event->flags = flags;
    return DispatchEventCommand(proc, ReadEventHalf(at));
  }

  // One frame with no key held. Moving units run before tree 3, and processes under other roots do
  // not advance here.
  static void Frame() {
    FeedKeyState(gKeyState, 0);
    ResetSpriteLists();
    ProcRunTree(gProcTreeRoots[kMoveUnitProcTree]);
    ProcRunTree(gProcTreeRoots[3]);
  }

  // Starts a script as a system event with extra flags on its process.
  void Start(const EventScript& script, uint16_t flags = 0) {
    StartEvent(Place(script), kEventKindSystem);
    // Added to what StartEvent set, where Dispatch replaces the flags.
    EventOf(FindMainEventProc())->flags |= flags;
  }

  // The limit turns a script that never ends into a false result instead of a hang.
  static bool RunToEnd(int limit = 600) {
    for (int i = 0; i < limit && IsEventRunning(); ++i) Frame();
    return !IsEventRunning();
  }

  static bool Gliding() { return ProcFindByScript(kCameraGlideScript) != nullptr; }
  // The record and the unit grid must agree, so a unit whose tile was changed without updating the
  // grid does not count. A null unit gives false. The expected tile has to lie on the map, since
  // it indexes the grid as [y][x].
  static bool Stands(const MapUnit* unit, int x, int y) {
    return unit && unit->x == x && unit->y == y && gBattleMapGrids.UnitMap[y][x] == unit->id;
  }
  // Applied map changes are kept as entries in the trap list, so counting them tells one
  // application from two. The scan stops at the end marker or at the list's full size.
  static int MapChangeMarkers() {
    int count = 0;
    for (int n = 0; n < kTrapListSize && gTrapList[n].kind != kTrapEnd; ++n)
      count += gTrapList[n].kind == kTrapMapChange;
    return count;
  }
};

// --- Skipping and faded screens ---------------------------------------------

TEST_F(MapCommandsTest, CommandsCompleteAtOnceWhileSkippingOrFaded) {
  // Each row is one command under one set of flags. Builders and checks are functions because they
  // must run inside the loop, after that round's map, unit and list exist.
  struct Case {
    const char* name;
    uint16_t flags;
    int expected;
    std::function<EventScript()> command;
    std::function<void()> before;
    std::function<void()> check;
  };
  const uint16_t none = 0;
  const uint16_t skip = kEventFlagSkipping;
  const uint16_t faded = kEventFlagScreenFaded;
  // The screen shows 15 by 10 tiles and the loop puts the camera at (0, 0), so (30, 15) is out of
  // view and the camera has to move.
  auto camera = [] { return EventScript().Op(0x26, 0, {Tile(30, 15)}); };
  auto cameraJumped = [] {
    EXPECT_FALSE(Gliding());
    EXPECT_GT(gMapScreenState.cameraX, 0);
    EXPECT_EQ(gMapScreenState.cursorX, 30);
    EXPECT_EQ(gMapScreenState.cursorY, 15);
  };
  // Set anew in each round of the loop. The load builder captures it by reference, so its script
  // gets the address of that round's list.
  uint32_t walker = 0;
  auto load = [&walker] { return EventScript().OpWord(0x2C, 0, {0}, walker); };
  // The operands are speed, character and destination tile.
  auto move = [] { return EventScript().Op(0x2F, 0, {0, 1, Tile(6, 2)}); };
  // Starts the walk without command 0x2F, so the wait cases depend only on command 0x30.
  auto startWalk = [] { ASSERT_NE(StartEventUnitMoveToTile(UnitBySlot(1), 6, 2, 0, 0), nullptr); };
  // A fade first draws the old map into BG2, which starts out marked.
  auto fog = [] { return EventScript().Op(0x29, 1, {3}); };
  auto markBg2 = [] { FillBgMap(BgMapBuffer(2), 0xABCD); };
  // Looks at the first entry only: if the old map was drawn, the mark there is gone.
  auto bg2Drawn = [] { return BgMapBuffer(2)[0] != 0xABCD; };
  // The result codes differ by command as well as by flag. A skipped camera move goes straight on,
  // while fog and unit loading still yield when skipped, and a wait keeps holding the script as
  // long as a walk is unfinished.
  const std::vector<Case> cases = {
      {"fog vision fades", none, kEventAdvanceYield, fog, markBg2,
       [&] {
         EXPECT_TRUE(bg2Drawn());
         EXPECT_EQ(gPlayState.fogVision, 3);
       }},
      {"fog vision drops the fade while skipping", skip, kEventAdvanceYield, fog, markBg2,
       [&] {
         EXPECT_FALSE(bg2Drawn());
         EXPECT_EQ(gPlayState.fogVision, 3);
       }},
      {"camera scrolls", none, kEventAdvanceYield, camera, [] {},
       [] {
         EXPECT_TRUE(Gliding());
         EXPECT_EQ(gMapScreenState.cursorX, 30);
       }},
      {"camera jumps while skipping", skip, kEventAdvance, camera, [] {}, cameraJumped},
      {"camera jumps while faded", faded, kEventAdvance, camera, [] {}, cameraJumped},
      {"loaded unit walks its path", none, kEventAdvanceYield, load, [] {},
       [] {
         EXPECT_TRUE(IsEventUnitMovementRunning());
         EXPECT_NE(FindUnitByCharacter(3), nullptr);
       }},
      {"loaded unit stands at its path's end while skipping", skip, kEventAdvanceYield, load, [] {},
       [] {
         EXPECT_FALSE(IsEventUnitMovementRunning());
         EXPECT_TRUE(Stands(FindUnitByCharacter(3), 5, 5));
       }},
      {"moved unit walks", none, kEventAdvance, move, [] {},
       [] {
         EXPECT_TRUE(IsEventUnitMovementRunning());
         EXPECT_FALSE(Stands(UnitBySlot(1), 6, 2));
       }},
      {"moved unit stands at its destination while skipping", skip, kEventAdvance, move, [] {},
       [] {
         EXPECT_FALSE(IsEventUnitMovementRunning());
         EXPECT_TRUE(Stands(UnitBySlot(1), 6, 2));
       }},
      {"wait holds while a unit walks", none, kEventYield, [] { return EventScript().Op(0x30, 0); },
       startWalk, [] { EXPECT_TRUE(IsEventUnitMovementRunning()); }},
      {"wait hurries the walks while skipping", skip, kEventYield, [] { return EventScript().Op(0x30, 0); },
       startWalk,
       [this] {
         // Hurrying still takes a frame. The first dispatch found the walk running and held the
         // script; after this frame the unit has arrived, and the second dispatch lets the script
         // go on.
         Frame();
         EXPECT_FALSE(IsEventUnitMovementRunning());
         EXPECT_TRUE(Stands(UnitBySlot(1), 6, 2));
         EXPECT_EQ(Dispatch(EventScript().Op(0x30, 0), kEventFlagSkipping), kEventAdvanceYield);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Map(40, 20);
    // Drops the event process and any glide or walk the case before left running. The moving slots
    // and the path mask are kept apart from the processes and need their own reset.
    ProcSystemInit();
    MoveUnitClearSlots();
    EventMovePathBusyMask() = 0;
    gMapScreenState.cameraX = gMapScreenState.cameraY = 0;
    PutUnit(1, 1, 2, 2);
    // Character 3 starts on (2, 5) and its path ends on (5, 5), so the two tiles tell a unit that
    // skipped its walk from one that never had a path. pathCount includes the starting point.
    walker =
        PlaceList({{.character = 3, .x = 2, .y = 5, .path = PlacePath({{2, 5}, {5, 5}}), .pathCount = 2}});
    c.before();
    EXPECT_EQ(Dispatch(c.command(), c.flags), c.expected);
    c.check();
  }
}

// --- Map, camera and colours -------------------------------------------------

TEST_F(MapCommandsTest, LoadMapSwitchesChapterAndCentresOnSlotB) {
  // Built first only to learn its chapter number. The second Map call makes the small map current,
  // which gives the command something to switch away from.
  Map(30, 20);
  const int big = gPlayState.chapter;
  Map(15, 10);
  // The tile (20, 15), which lies at pixel (320, 240) of a map 480 by 320 pixels. The camera can
  // therefore go no further than (240, 160).
  SetEventSlot(kEventSlotTile, 20u | 15u << 16);
  EXPECT_EQ(Dispatch(EventScript().Op(0x25, 0, {static_cast<uint16_t>(big)}), kEventFlagMapHidden),
            kEventAdvanceYield);
  EXPECT_EQ(gPlayState.chapter, big);
  EXPECT_EQ(gBattleMapGrids.width, 30);
  EXPECT_EQ(gMapScreenState.cameraX, 192);  // 320 - 120 to a multiple of 16
  EXPECT_EQ(gMapScreenState.cameraY, 160);  // 240 - 80, the lowest the camera goes
  // Dispatch set this flag, so it is the command that cleared it.
  EXPECT_EQ(EventOf(FindMainEventProc())->flags & kEventFlagMapHidden, 0);
}

TEST_F(MapCommandsTest, UnitPaletteStyleRecoloursSpritePalettes12To14) {
  // Seven ROM palettes from 0x087B13E4, palette k filled with k + 1.
  std::vector<uint8_t> bytes;
  // Each colour is two bytes, low byte first, and its value names the palette it came from: a fill
  // of 3 means the third ROM palette.
  for (int k = 0; k < 7; ++k)
    for (int c = 0; c < kColorsPerPalette; ++c) {
      bytes.push_back(static_cast<uint8_t>(k + 1));
      bytes.push_back(0);
    }
  rom_.PutBytes(0x087B13E4, bytes);
  Map(15, 10);
  struct Case {
    uint16_t style;
    int expected[3];  // fill of sprite palettes 12, 13, 14
  };
  // The lowest nibble of the style chooses for palette 12, the next for 13 and the third for 14.
  // Nibbles 1, 2 and 3 give fills 1, 2 and 3, and 4 gives 7, so 0x432 yields 2, 3, 7. Nibbles 0, 5
  // and 15 fall back to the palette's own default of 1, 2 or 3, as 0x5F5 shows.
  const Case cases[] = {
      {0x000, {1, 2, 3}}, {0x432, {2, 3, 7}}, {0x123, {3, 2, 1}}, {0x321, {1, 2, 3}}, {0x5F5, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    EXPECT_EQ(Dispatch(EventScript().Op(0x2D, 0, {c.style})), kEventAdvance);
    // Sprite palettes follow the 16 background ones in the buffer, so sprite palette 12 is number
    // 28. Its first colour stands for the whole palette.
    for (int n = 0; n < 3; ++n)
      EXPECT_EQ(gPaletteBuffer[(16 + 12 + n) * kColorsPerPalette], c.expected[n]) << n;
    EXPECT_EQ(EventOf(FindMainEventProc())->unitPaletteStyle, c.style);
  }
}

TEST_F(MapCommandsTest, MapChangeAppliedOrRevertedTwiceActsOnce) {
  MapPlan plan;
  // Covers the tiles (2, 3) and (3, 3). The values are metatile numbers times 4, so the tiles
  // become metatiles 5 and 6.
  plan.changes = {{.id = 1, .x = 2, .y = 3, .width = 2, .height = 1, .values = {5 * 4, 6 * 4}}};
  AddChapterMap(3, plan);
  LoadMap(3);
  // The second round repeats a change that is already in place: same result code, same tiles, and
  // still one marker instead of two.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(Dispatch(EventScript().Op(0x27, 0, {1})), kEventAdvanceYield);
    EXPECT_EQ(MetatileNumberAt(2, 3), 5);
    // Looks at the change's right-hand tile, to show that the terrain grid follows the new
    // metatiles.
    EXPECT_EQ(gBattleMapGrids.TerrainMap[3][3], 6);
    EXPECT_EQ(MapChangeMarkers(), 1);
  }
  // Variant 1 reverts. In the second round there is nothing left to revert, and the command still
  // succeeds.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(Dispatch(EventScript().Op(0x27, 1, {1})), kEventAdvanceYield);
    EXPECT_EQ(MetatileNumberAt(2, 3), 0);
    EXPECT_EQ(MapChangeMarkers(), 0);
  }
  // The change at slot B's tile; none lies at (0, 0).
  SetEventSlot(kEventSlotTile, 3u | 3u << 16);
  EXPECT_EQ(Dispatch(EventScript().Op(0x27, 0, {0xFFFF})), kEventAdvanceYield);
  EXPECT_EQ(MapChangeMarkers(), 1);
  SetEventSlot(kEventSlotTile, 0);
  // No change covers (0, 0), so the command is refused and the marker from the step before stays.
  EXPECT_EQ(Dispatch(EventScript().Op(0x27, 1, {0xFFFF})), kEventBadArgument);
  EXPECT_EQ(MapChangeMarkers(), 1);
}

// --- Unit loading -----------------------------------------------------------

TEST_F(MapCommandsTest, RandomSubsetRoundsHalfUpAndGoesLast) {
  Map(15, 10);
  // Character 2 alone lacks the chosen bit, so it is no candidate and must stay in the front part
  // whatever is drawn.
  const auto* list = ConsoleAddress<const UnitDefinition>(PlaceList({{.character = 1, .chosen = true},
                                                                     {.character = 2},
                                                                     {.character = 3, .chosen = true},
                                                                     {.character = 4, .chosen = true},
                                                                     {.character = 5, .chosen = true},
                                                                     {.character = 6, .chosen = true}}));
  // Which candidates are drawn may vary with the seed; the checks cover what must hold for any
  // draw.
  for (uint32_t seed = 0; seed < 8; ++seed) {
    SCOPED_TRACE(seed);
    SeedRandom(static_cast<int>(seed));
    ASSERT_EQ(BuildEventUnitList(list, 6, 50, false, false), 6);
    // (50 x 5 + 50) / 100 = 3 of the five candidates go last, in list order,
    // marked; the rest keep their order, unmarked.
    std::vector<int> first;
    std::vector<int> last;
    for (int n = 0; n < 6; ++n) {
      // The mark in the working list means "drawn", not "candidate": the two candidates that were
      // not drawn come out unmarked although the source list marks them.
      const bool marked = (UnitDefinitionWord(&gEventUnitList[n]) & kDefinitionPathFlag) != 0;
      (n < 3 ? first : last).push_back(gEventUnitList[n].character);
      EXPECT_EQ(marked, n >= 3) << n;
    }
    // The working list is closed by a zeroed entry, like the list it came from.
    EXPECT_EQ(gEventUnitList[6].character, 0);
    EXPECT_TRUE(std::is_sorted(first.begin(), first.end()));
    EXPECT_TRUE(std::is_sorted(last.begin(), last.end()));
    EXPECT_NE(std::find(first.begin(), first.end(), 2), first.end());
  }
  // Without a percentage nothing is chosen and every mark is cleared.
  ASSERT_EQ(BuildEventUnitList(list, 6, 0, false, true), 6);
  for (int n = 0; n < 6; ++n) {
    EXPECT_EQ(gEventUnitList[n].character, n + 1);
    EXPECT_EQ(UnitDefinitionWord(&gEventUnitList[n]) & kDefinitionPathFlag, 0u);
  }
}

TEST_F(MapCommandsTest, UnitCountLimitsTheListAndRefusalsAreNotReplaced) {
  struct Case {
    int count;
    std::vector<int> placed;
    std::vector<int> absent;
  };
  // A count of 0 sets no limit. A count of 3 takes the first three definitions, and when character
  // 2 is refused, character 4 does not move up to fill the place.
  const Case cases[] = {
      {0, {1, 3, 4, 5}, {}},
      {3, {1, 3}, {4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    Map(15, 10);
    ProcSystemInit();
    // In normal mode a definition is refused when its player character already has a dead unit.
    PutUnit(2, 2, 9, 9)->state |= kUnitDead;
    const uint32_t list = PlaceList({{.character = 1, .x = 1, .y = 1},
                                     {.character = 2, .x = 2, .y = 1},
                                     {.character = 3, .x = 3, .y = 1},
                                     {.character = 4, .x = 4, .y = 1},
                                     {.character = 5, .x = 5, .y = 1}});
    EXPECT_EQ(Dispatch(EventScript().Op(0x2B, 0, {static_cast<uint16_t>(c.count)})), kEventAdvance);
    // On a faded screen the units are placed within this one dispatch, so no frames have to run.
    EXPECT_EQ(Dispatch(EventScript().OpWord(0x2C, 0, {0}, list), kEventFlagScreenFaded), kEventAdvanceYield);
    // Each definition's x equals its character number, so the number also gives the expected tile.
    for (int character : c.placed)
      EXPECT_TRUE(Stands(FindUnitByCharacter(character), character, 1)) << character;
    for (int character : c.absent) EXPECT_EQ(FindUnitByCharacter(character), nullptr) << character;
    EXPECT_FALSE(FindUnitByCharacter(2)->x == 2);
    // The load uses up the limit, so a later load starts without one. No wait routine remains
    // either, since nothing is left to place.
    EXPECT_EQ(EventOf(FindMainEventProc())->unitCount, 0);
    EXPECT_EQ(EventOf(FindMainEventProc())->waitRoutine, nullptr);
  }
}

TEST_F(MapCommandsTest, LoadParametersSteerTheNextLoad) {
  struct Case {
    const char* name;
    int variant;
    uint16_t value;
    uint32_t slot2;
    int count;
    int percentage;
    int flags;
  };
  // An operand with its top bit set, here 0x8000 or 0xFFFF, takes the value from slot 2 instead.
  // Percentages are held to 0 to 100: 150 becomes 100, and 0xFFFFFFF6, which is -10, becomes 0.
  // Variant 3 stores nothing yet still advances.
  const Case cases[] = {
      {"count", 0, 7, 0, 7, 0, 0},
      {"count from slot 2", 0, 0x8000, 5, 5, 0, 0},
      {"percentage", 1, 40, 0, 0, 40, 0},
      {"percentage above 100", 1, 150, 0, 0, 100, 0},
      {"negative percentage from slot 2", 1, 0xFFFF, 0xFFFFFFF6, 0, 0, 0},
      {"paths dropped", 2, 0, 0, 0, 0, 0x80},
      {"other variants", 3, 9, 0, 0, 0, 0},
  };
  Map(15, 10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Gives each case a new event process, so a field the command does not set must read 0.
    ProcSystemInit();
    SetEventSlot(kEventSlotArgument, c.slot2);
    EXPECT_EQ(Dispatch(EventScript().Op(0x2B, c.variant, {c.value})), kEventAdvance);
    const EventProc* event = EventOf(FindMainEventProc());
    EXPECT_EQ(event->unitCount, c.count);
    EXPECT_EQ(event->loadPercentage, c.percentage);
    EXPECT_EQ(event->loadFlags, c.flags);
  }
}

TEST_F(MapCommandsTest, DroppedPathsPlaceUnitsOnTheirOwnTiles) {
  Map(15, 10);
  const uint32_t list =
      PlaceList({{.character = 3, .x = 2, .y = 5, .path = PlacePath({{2, 5}, {5, 5}}), .pathCount = 2}});
  // The setting stays on the event process until the next load reads it.
  EXPECT_EQ(Dispatch(EventScript().Op(0x2B, 2, {0})), kEventAdvance);
  // Neither skipping nor faded, so only the dropped path can explain why nobody walks.
  EXPECT_EQ(Dispatch(EventScript().OpWord(0x2C, 0, {0}, list)), kEventAdvanceYield);
  EXPECT_FALSE(IsEventUnitMovementRunning());
  // (2, 5) is the definition's own tile; the path would have ended on (5, 5).
  EXPECT_TRUE(Stands(FindUnitByCharacter(3), 2, 5));
  // The load clears the bit, so dropping paths holds for one load only.
  EXPECT_EQ(EventOf(FindMainEventProc())->loadFlags & 0x80, 0);
}

TEST_F(MapCommandsTest, ReturningLoadBringsBackListedFallenUnits) {
  rom_.PutBytes(kMapCommandsLoadCharacterList, std::vector<uint8_t>{4, 0});
  struct Case {
    const char* name;
    int variant;
    int mode;
    bool back4;  // the fallen unit of character 4 returns
  };
  // Both characters are fallen and both have a definition. They differ only in that 4 is on the
  // character list, so 5 has to stay away in each case.
  const Case cases[] = {
      {"normal mode", 0, kPlaceNormal, false},
      {"returning mode", 0, kPlaceReturning, true},
      {"variant 1 returns whatever the mode", 1, kPlaceNormal, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Map(15, 10);
    ProcSystemInit();
    MapUnit* fallen4 = PutUnit(1, 4, 0, 0);
    MapUnit* fallen5 = PutUnit(2, 5, 0, 0);
    fallen4->state |= kUnitDead | kUnitHidden;
    fallen5->state |= kUnitDead | kUnitHidden;
    // (255, 255) is off the map, so a unit that was left alone is known by its unchanged tile.
    fallen4->x = fallen4->y = fallen5->x = fallen5->y = 255;
    const uint32_t list = PlaceList({{.character = 4, .x = 4, .y = 1}, {.character = 5, .x = 5, .y = 1}});
    EXPECT_EQ(Dispatch(EventScript().OpWord(0x2C, c.variant, {static_cast<uint16_t>(c.mode)}, list),
                       kEventFlagScreenFaded),
              kEventAdvanceYield);
    EXPECT_EQ(fallen4->x == 4 && fallen4->y == 1, c.back4);
    EXPECT_EQ((fallen4->state & kReturningState) != 0, c.back4);
    EXPECT_EQ(fallen5->x, 255);
  }
}

TEST_F(MapCommandsTest, DeployableLoadPutsPresentPlayerUnitsOnTheListedTiles) {
  Map(15, 10);
  PutUnit(1, 5, 9, 8);
  PutUnit(2, 6, 10, 8);
  // This variant uses the definitions only for their tiles: character 7 is never loaded, and units
  // already present fill the tiles in slot order. With two units for three tiles, the last stays
  // empty.
  const uint32_t list = PlaceList(
      {{.character = 7, .x = 1, .y = 1}, {.character = 7, .x = 2, .y = 1}, {.character = 7, .x = 3, .y = 1}});
  EXPECT_EQ(Dispatch(EventScript().OpWord(0x2C, 2, {0}, list), kEventFlagScreenFaded), kEventAdvanceYield);
  EXPECT_TRUE(Stands(FindUnitByCharacter(5), 1, 1));
  EXPECT_TRUE(Stands(FindUnitByCharacter(6), 2, 1));
  EXPECT_EQ(FindUnitByCharacter(7), nullptr);
  EXPECT_EQ(gBattleMapGrids.UnitMap[1][3], 0);
}

TEST_F(MapCommandsTest, ShouldPlaceUnitDefinitionByModeAndSide) {
  struct Case {
    const char* name;
    Def def;
    int mode;
    bool deadUnit;     // character's unit exists and is dead
    bool occupied;     // a unit stands on the definition's tile
    bool enemiesFull;  // no free enemy record
    bool expected;
  };
  // Player definitions depend on the character's existing unit: a dead one refuses unless the mode
  // is forced, or is returning and the character is listed. Enemies need a free record and a free
  // tile; a path or the chosen bit lifts the tile rule, but forcing does not. The other army is
  // placed even on a held tile.
  const Case cases[] = {
      {"player without a unit", {.character = 4}, kPlaceNormal, false, false, false, true},
      {"dead player, normal", {.character = 4}, kPlaceNormal, true, false, false, false},
      {"dead player, forced", {.character = 4}, kPlaceForced, true, false, false, true},
      {"dead player in the load list, returning",
       {.character = 4},
       kPlaceReturning,
       true,
       false,
       false,
       true},
      {"dead player not in the load list, returning",
       {.character = 5},
       kPlaceReturning,
       true,
       false,
       false,
       false},
      {"enemy on a held tile", {.character = 4, .side = kEnemy}, kPlaceNormal, false, true, false, false},
      {"enemy on a held tile, forced",
       {.character = 4, .side = kEnemy},
       kPlaceForced,
       false,
       true,
       false,
       false},
      {"enemy walking in on a path",
       {.character = 4, .side = kEnemy, .path = 0x08000000, .pathCount = 1},
       kPlaceNormal,
       false,
       true,
       false,
       true},
      {"enemy of the random subset",
       {.character = 4, .side = kEnemy, .chosen = true},
       kPlaceNormal,
       false,
       true,
       false,
       true},
      {"enemy with the enemies full",
       {.character = 4, .side = kEnemy},
       kPlaceNormal,
       false,
       false,
       true,
       false},
      {"enemy on a free tile", {.character = 4, .side = kEnemy}, kPlaceNormal, false, false, false, true},
      {"other army on a held tile",
       {.character = 4, .side = kMapCommandsOther},
       kPlaceNormal,
       false,
       true,
       false,
       true},
  };
  rom_.PutBytes(kMapCommandsLoadCharacterList, std::vector<uint8_t>{4, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Map(15, 10);
    if (c.deadUnit) PutUnit(1, c.def.character, 9, 9)->state |= kUnitDead;
    if (c.occupied) PutUnit(2, 8, 3, 3);
    if (c.enemiesFull) {
      // Fills every enemy record with a living unit. They stand on (0, 0), so the definition's
      // tile stays free and only the lack of a record can cause the refusal.
      for (int id = kSideEnemy + 1; id <= kSideEnemy + kEnemyRecordCount; ++id) PutUnit(id, 7, 0, 0);
    }
    Def def = c.def;
    // All definitions aim at (3, 3), where the occupied cases put their unit; the dead unit stands
    // apart at (9, 9).
    def.x = def.y = 3;
    const UnitDefinition definition = MakeDefinition(def);
    EXPECT_EQ(ShouldPlaceUnitDefinition(&definition, c.mode), c.expected);
  }
}

TEST_F(MapCommandsTest, EnemyLevelsFollowDifficultyNibblesFromCharacter60) {
  ClassSheet sheet = Class(2);
  // With growths of 100 percent each level more or less changes the stats, so a wrong level count
  // shows up in the comparison.
  sheet.hpGrowth = 100;
  for (uint8_t& growth : sheet.growths) growth = 100;
  rom_.PutClass(2, sheet);
  rom_.PutCharacter(59, Character(59, 2));
  rom_.PutCharacter(60, Character(60, 2));
  struct Case {
    const char* name;
    int character;
    bool hard;
    bool easier;
    int levels;
  };
  // The first row sets both switches, which shows that hard mode wins over option 21.
  const Case cases[] = {
      {"hard: high nibble of byte 24 added", 60, true, true, 5},
      {"option 21: low nibble of byte 25 taken", 60, false, true, -3},
      {"normal: low nibble of byte 24 taken", 60, false, false, -2},
      {"characters below 60 keep their levels", 59, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Map(15, 10);
    // The chapter data is handed out as const, but here it lies in the test's own ROM image and
    // can be written.
    auto* chapter = const_cast<ChapterInfo*>(GetChapterInfo(gPlayState.chapter));
    // The high nibble 5 is added in hard mode, and the low nibble 2 is taken off in normal mode.
    // The next byte's low nibble, 3, is taken off under option 21.
    chapter->unitLoadBytes[0] = 0x52;
    chapter->unitLoadBytes[1] = 0x03;
    gPlayState.flags = c.hard ? kPlayStateHard : 0;
    GameOptions() = kSoundOffOption | (c.easier ? kEasierEnemiesOption : 0);
    UnitDefinition definition =
        MakeDefinition({.character = c.character, .side = kEnemy, .x = 4, .y = 4, .level = 10});
    definition.unitClass = 2;
    // Growth rolls draw random numbers; the twin draws the same ones.
    RandomState random;
    CaptureRandomState(&random);
    MapUnit* unit = PlaceEventUnit(&definition, 0, true, false);
    ASSERT_NE(unit, nullptr);
    RestoreRandomState(&random);
    MapUnit* twin = LoadUnitDefinition(&definition);
    ASSERT_NE(twin, nullptr);
    // Used here to apply the level difference despite its name, as power and luck are compared
    // after it too. The expected stats thus come from a plain load followed by the same number of
    // levels.
    ChangeUnitMaxHpBy(twin, c.levels);
    EXPECT_EQ(unit->maxHp, twin->maxHp);
    EXPECT_EQ(unit->power, twin->power);
    EXPECT_EQ(unit->luck, twin->luck);
  }
}

TEST_F(MapCommandsTest, LoadingPlacesOneUnitPerFreeMovingSlot) {
  Map(20, 10);
  std::vector<Def> defs;
  for (int n = 0; n < 6; ++n) {
    // The columns 1, 3, 5 up to 11 run straight down to row 6, so the walks never cross or block
    // one another.
    defs.push_back({.character = n + 1,
                    .x = 1 + 2 * n,
                    .y = 0,
                    .path = PlacePath({{1 + 2 * n, 0}, {1 + 2 * n, 6}}),
                    .pathCount = 2});
  }
  const uint32_t list = PlaceList(defs);
  // Command 0x30 keeps the script alive until the last walk is over; without it RunToEnd could
  // return while units are still on their way.
  Start(EventScript().OpWord(0x2C, 0, {0}, list).Op(0x30, 0).End());
  int placed = 0;
  // Stops at the first frame in which any unit exists, so the count is that of a single round of
  // placing.
  for (int i = 0; i < 8 && placed == 0; ++i) {
    Frame();
    for (int n = 1; n <= 6; ++n) placed += FindUnitByCharacter(n) != nullptr;
  }
  EXPECT_EQ(placed, kMoveUnitSlotCount);
  // The remaining definitions are still due, and the event waits for slots to come free.
  EXPECT_NE(EventOf(FindMainEventProc())->waitRoutine, nullptr);
  ASSERT_TRUE(RunToEnd());
  for (int n = 1; n <= 6; ++n) EXPECT_TRUE(Stands(FindUnitByCharacter(n), 1 + 2 * (n - 1), 6)) << n;
}

TEST_F(MapCommandsTest, FollowingCameraPlacesOneUnitPerScroll) {
  for (bool follow : {false, true}) {
    SCOPED_TRACE(follow ? "camera follows" : "no camera");
    Map(40, 10);
    ProcSystemInit();
    gMapScreenState.cameraX = gMapScreenState.cameraY = 0;
    // The tiles lie 18 and 16 columns apart while the screen shows 15, so no single view holds two
    // of them.
    const uint32_t list = PlaceList({{.character = 1, .x = 2, .y = 2},
                                     {.character = 2, .x = 20, .y = 2},
                                     {.character = 3, .x = 36, .y = 2}});
    Start(EventScript().OpWord(0x2C, 0, {0}, list).End(), follow ? kEventFlagCameraFollows : 0);
    int placed = 0;
    int mostInOneFrame = 0;
    for (int i = 0; i < 600 && IsEventRunning(); ++i) {
      Frame();
      int now = 0;
      for (int n = 1; n <= 3; ++n) now += FindUnitByCharacter(n) != nullptr;
      // Keeps the largest number of units that appeared within one frame: all three together
      // without the camera, one at a time with it.
      mostInOneFrame = std::max(mostInOneFrame, now - placed);
      placed = now;
    }
    EXPECT_FALSE(IsEventRunning());
    EXPECT_EQ(placed, 3);
    EXPECT_EQ(mostInOneFrame, follow ? 1 : 3);
    // The camera went to the last unit before placing it.
    EXPECT_EQ(gMapScreenState.cameraX > 0, follow);
  }
}

TEST_F(MapCommandsTest, LoadOneUnitBuildsItsDefinition) {
  // Replaces the sheet from SetUp with one of base level 6. The command names no level, so finding
  // 6 on the unit shows it came from the sheet.
  rom_.PutCharacter(7, [] {
    CharacterSheet sheet = Character(7, kFootClass);
    sheet.baseLevel = 6;
    return sheet;
  }());
  struct Case {
    const char* name;
    int variant;
    int side;
    bool returning;
  };
  // The variant gives the side, except for 15, which loads a player unit marked as returning.
  const Case cases[] = {
      {"player", 0, kSidePlayer, false},
      {"enemy", 2, kSideEnemy, false},
      {"returning player", 15, kSidePlayer, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Map(15, 10);
    EXPECT_EQ(Dispatch(EventScript().Op(0x32, c.variant, {7, Tile(4, 3)})), kEventAdvance);
    const MapUnit* unit = FindUnitByCharacter(7);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->id & kSideMask, c.side);
    EXPECT_EQ(UnitClassNumber(unit), kFootClass);
    EXPECT_EQ(unit->level, 6);
    EXPECT_TRUE(Stands(unit, 4, 3));
    EXPECT_EQ((unit->state & kReturningState) != 0, c.returning);
  }
}

// Slot 2 can name any character; one past a definition's byte loads nothing
// (and reads no sheet past the table).
TEST_F(MapCommandsTest, LoadOneUnitIgnoresCharactersPastADefinitionsByte) {
  // Cut to a byte, 0x107 would be 7, a character that has a sheet; finding no unit of character 7
  // shows that the number is not simply truncated.
  for (const uint32_t character : {0x100u, 0x107u, 0x7FFFFFFFu, 0x12345678u}) {
    SCOPED_TRACE(character);
    Map(15, 10);
    SetEventSlot(kEventSlotArgument, character);
    // The operand 0xFFFF makes the command take the character from slot 2.
    EXPECT_EQ(Dispatch(EventScript().Op(0x32, 0, {0xFFFF, Tile(4, 3)})), kEventAdvance);
    EXPECT_EQ(gBattleMapGrids.UnitMap[3][4], 0);
    EXPECT_EQ(FindUnitByCharacter(7), nullptr);
  }
}

// --- Moving one unit ---------------------------------------------------------

TEST_F(MapCommandsTest, MoveUnitDestinationKinds) {
  struct Case {
    const char* name;
    int variant;
    uint16_t destination;
    std::vector<std::pair<int, int>> queue;  // path points
    int expected;
    int x, y;
  };
  // The variant decides how the destination is read: 0 a tile, with 0x8080 standing for slot B; 1
  // the character of another unit; 2 a direction from 0 to 3; 3 nothing, as the points come from
  // the value queue. Character 9 has no unit, so that move is refused and the unit stays on (2,
  // 2).
  const Case cases[] = {
      {"a tile", 0, Tile(5, 4), {}, kEventAdvance, 5, 4},
      {"slot B's tile", 0, 0x8080, {}, kEventAdvance, 7, 3},
      {"one step left", 2, 0, {}, kEventAdvance, 1, 2},
      {"one step right", 2, 1, {}, kEventAdvance, 3, 2},
      {"one step down", 2, 2, {}, kEventAdvance, 2, 3},
      {"one step up", 2, 3, {}, kEventAdvance, 2, 1},
      {"a missing unit's tile", 1, 9, {}, kEventBadArgument, 2, 2},
      {"a path in the value queue", 3, 0, {{4, 2}, {4, 5}, {6, 5}}, kEventAdvance, 6, 5},
  };
  // Speed -1 reaches the script as 0xFFFF and sets the unit down at once, while 0 lets it walk.
  // Both have to end on the same tile.
  for (int speed : {-1, 0}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (speed < 0 ? " at once" : " walking"));
      Map(15, 10);
      ProcSystemInit();
      MoveUnitClearSlots();
      EventMovePathBusyMask() = 0;
      MapUnit* unit = PutUnit(1, 1, 2, 2);
      SetEventSlot(kEventSlotTile, 7u | 3u << 16);
      // Empties the queue, so points left by an earlier case are not taken for part of the path.
      SetEventSlot(kEventSlotQueueCount, 0);
      for (const auto& [x, y] : c.queue) {
        // The queue holds 32-bit values, so each point is copied as raw bytes into two words and
        // pushed in order. The point must keep its eight-byte layout for this to work.
        EventMovePoint point = MakeEventMovePoint(x, y, 0, 0, 0, 0);
        uint32_t words[2];
        std::memcpy(words, &point, sizeof words);
        PushEventQueueValue(words[0]);
        PushEventQueueValue(words[1]);
      }
      EXPECT_EQ(Dispatch(EventScript().Op(0x2F, c.variant, {static_cast<uint16_t>(speed), 1, c.destination})),
                c.expected);
      // Runs no frame at all when the unit was set down at once.
      for (int i = 0; i < 600 && IsEventUnitMovementRunning(); ++i) Frame();
      EXPECT_TRUE(Stands(unit, c.x, c.y)) << int{unit->x} << "," << int{unit->y};
    }
  }
}

TEST_F(MapCommandsTest, MoveToAUnitEndsBesideIt) {
  Map(15, 10);
  MapUnit* unit = PutUnit(1, 1, 2, 2);
  PutUnit(2, 2, 6, 2);
  // Variant 1 goes to the tile of the unit of character 2; the added 8 makes the move stop next to
  // it.
  EXPECT_EQ(Dispatch(EventScript().Op(0x2F, 1 | 8, {0xFFFF, 1, 2})), kEventAdvance);
  // The distance counts steps, so any of the four neighbouring tiles passes.
  EXPECT_EQ(std::abs(unit->x - 6) + std::abs(unit->y - 2), 1);
  EXPECT_EQ(gBattleMapGrids.UnitMap[unit->y][unit->x], 1);
}

// --- Hostile scripts ----------------------------------------------------------

TEST_F(MapCommandsTest, LongUnitListIsCutToTheWorkingList) {
  Map(30, 20);
  std::vector<Def> defs;
  // Characters run from 1 to 200 and then start over, on 300 different tiles. Entry 64, for
  // example, is character 65 of side 1 on (4, 2).
  for (int n = 0; n < 300; ++n)
    defs.push_back({.character = 1 + n % 200, .side = n % 3, .x = n % 30, .y = n / 30 % 20});
  const uint32_t list = PlaceList(defs);
  EXPECT_EQ(BuildEventUnitList(ConsoleAddress<const UnitDefinition>(list), 300, 100, false, false),
            kEventUnitListCapacity);
  // The working list has room for one entry past its capacity, and that entry must hold the zeroed
  // end.
  EXPECT_EQ(gEventUnitList[kEventUnitListCapacity].character, 0);
  EXPECT_EQ(Dispatch(EventScript().OpWord(0x2C, 0, {0}, list), kEventFlagSkipping), kEventAdvanceYield);
  EXPECT_NE(FindUnitByCharacter(1), nullptr);
  // With a capacity below 200 this is the character of the first definition past the cut, so none
  // may have been loaded.
  EXPECT_EQ(FindUnitByCharacter(1 + kEventUnitListCapacity), nullptr);
}

TEST_F(MapCommandsTest, TilesOffTheMapChangeNothing) {
  struct Case {
    const char* name;
    EventScript command;
    int expected;
  };
  // Going nowhere is not an error for the camera, move and load commands: they advance, and an
  // off-map camera move does not even yield. A map change without a tile on the map is refused
  // instead.
  const Case cases[] = {
      {"camera on slot B", EventScript().Op(0x26, 0, {0x8080}), kEventAdvance},
      {"camera on a far tile", EventScript().Op(0x26, 0, {Tile(127, 127)}), kEventAdvance},
      {"move to slot B", EventScript().Op(0x2F, 0, {0xFFFF, 1, 0x8080}), kEventAdvance},
      {"move to a far tile", EventScript().Op(0x2F, 0, {0, 1, Tile(127, 127)}), kEventAdvance},
      {"step off the map", EventScript().Op(0x2F, 2, {0xFFFF, 1, 3}), kEventAdvance},
      {"load a unit on slot B", EventScript().Op(0x32, 0, {2, 0x8080}), kEventAdvance},
      {"map change at slot B", EventScript().Op(0x27, 0, {0xFFFF}), kEventBadArgument},
  };
  for (const Case& c : cases) {
    // Both the gradual and the immediate way of each command have to refuse the tile.
    for (uint16_t flags : {uint16_t{0}, kEventFlagSkipping}) {
      SCOPED_TRACE(std::string(c.name) + (flags ? " skipping" : ""));
      Map(15, 10);
      ProcSystemInit();
      // Row 0 puts the unit at the top edge, so the step in direction 3, up, leaves the map.
      MapUnit* unit = PutUnit(1, 1, 2, 0);
      gMapScreenState.cameraX = gMapScreenState.cameraY = 0;
      gMapScreenState.cursorX = gMapScreenState.cursorY = 0;
      // Slot B is set to (255, 255), far outside the 15 by 10 map.
      SetEventSlot(kEventSlotTile, 0x00FF00FF);
      EXPECT_EQ(Dispatch(c.command, flags), c.expected);
      EXPECT_TRUE(Stands(unit, 2, 0));
      EXPECT_EQ(FindUnitByCharacter(2), nullptr);
      EXPECT_EQ(gMapScreenState.cursorX, 0);
      EXPECT_EQ(gMapScreenState.cameraX, 0);
      EXPECT_FALSE(Gliding());
      EXPECT_EQ(MapChangeMarkers(), 0);
    }
  }
}

}  // namespace
