/*
 * Carries out the event commands that change the map, the camera, fog and weather, and that load
 * and move units. Tiles come from operands or slot B, and lists of map changes or path points come
 * from the value queue. For a group of units, EvLoadUnitsParams leaves settings in the event,
 * EvLoadUnits copies the definitions into the shared gEventUnitList, and PlaceEventUnitsStep
 * places them over several visits, or they are all placed at once when the event is not to wait.
 * Unit movement started here runs on its own; EvWaitMove holds the script until it is over and
 * then redraws the map.
 */
#include "events/commands/map_commands.h"

#include <cstring>

#include "engine/core/bit_field.h"
#include "engine/core/ewram_data.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/core/ram_layout.h"
#include "engine/core/random.h"
#include "engine/display/shadows.h"
#include "events/event_interpreter.h"
#include "events/event_presentation.h"
#include "events/event_quotes.h"
#include "events/event_triggers.h"
#include "flow/game_controller.h"
#include "mapplay/camera_glide.h"
#include "mapplay/map_fade.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/active_unit.h"
#include "rules/chapter_data.h"
#include "rules/deployment.h"
#include "rules/map_grids.h"
#include "rules/mapview/event_unit_movement.h"
#include "rules/mapview/map_animations.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_layers.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/map_sprites.h"
#include "rules/mapview/move_unit.h"
#include "rules/mapview/weather.h"
#include "rules/save/game_slots.h"
#include "rules/traps.h"
#include "rules/unit_create.h"
#include "rules/unit_states.h"
#include "rules/unit_table.h"

// The working copy that a load may reorder and edit without touching the script's own list. The
// extra entry leaves room for the terminator whose character is 0. It is shared, so a new load
// overwrites the entries of the one before.
EWRAM_DATA UnitDefinition gEventUnitList[kEventUnitListCapacity + 1];

namespace {

constexpr uint16_t kEventFlagFixedSpeed = 0x0040;  // bit 6: moves keep their speed
constexpr uint16_t kTileFromSlotB = 0x8080;
constexpr int kVisionChapterDefault = 0x8000;
// Bit 7 of loadFlags is a request for the next load; the low seven bits hold the placement mode
// while units are being placed.
constexpr uint8_t kLoadFlagDropPaths = 0x80;
constexpr uint8_t kLoadModeMask = 0x7F;
constexpr int kMaxPercentage = 100;
constexpr int kMaxCandidates = 64;
constexpr int kCameraVariantUnit = 1;
constexpr int kCameraVariantCentre = 0x8;
constexpr int kMoveVariantKindMask = 7;
constexpr int kMoveVariantFlag1 = 0x8;
constexpr int kMoveToTile = 0;
constexpr int kMoveToUnit = 1;
constexpr int kMoveOneStep = 2;
constexpr int kLoadVariantReturning = 1;
constexpr int kLoadVariantDeployable = 2;
constexpr int kLoadVariantSkirmish = 3;
constexpr int kOneUnitReturning = 15;
constexpr int kMapChangeAll = -3;
constexpr int kMapChangeAtActiveUnit = -2;
constexpr int kMapChangeAtSlotB = -1;
constexpr int kPointBytes = static_cast<int>(sizeof(EventMovePoint));
// A path point takes two queue values, so the queue holds half as many points as values.
constexpr int kMaxQueuePoints = kEventValueQueueCapacity / 2;
constexpr uint32_t kUnitStateActed = 0x2;
constexpr uint32_t kUnitStateReturning = 1u << 22;
constexpr uint32_t kUnitStateWalksAtOnce = 0x80;
constexpr int kLevellingCharacters = 60;  // characters from here on are levelled by difficulty
constexpr int kSideEnemyDefinition = 2;
constexpr int kSidePlayerDefinition = 0;

// Guards against script values that would reach outside the map or a
// buffer; each logs its first case only.
enum MapCommandGuard : int {
  kGuardTile,
  kGuardDefinitionTile,
  kGuardListAddress,
  kGuardListCut,
  kGuardQueueCount,
  kGuardChapter,
  kGuardCharacter,
};
// One bit for each MapCommandGuard value, so the enum must stay within 32 entries.
uint32_t gGuardsLogged;

void NoteGuard(int guard, const char* what, int a, int b) {
  const uint32_t bit = 1u << guard;
  if (gGuardsLogged & bit) return;
  gGuardsLogged |= bit;
  LogWarning("event map command: %s (%d, %d); further cases are not logged", what, a, b);
}

int16_t Half(const EventProc* event, int offset) {
  return static_cast<int16_t>(ReadEventHalf(event->pc + offset));
}
uint16_t UHalf(const EventProc* event, int offset) { return ReadEventHalf(event->pc + offset); }
int Variant(const EventProc* event) { return EventVariant(ReadEventHalf(event->pc)); }
bool Skipping(const EventProc* event) { return (event->flags & kEventFlagSkipping) != 0; }
bool AtOnce(const EventProc* event) { return (event->flags & kAtOnceFlags) != 0; }

int ArgumentOrSlot2(int value) {
  return value < 0 ? static_cast<int>(GetEventSlot(kEventSlotArgument)) : value;
}

// Slot B packs x into the low half and y into the high half: 0x00050003 is tile (3, 5). Both
// halves are signed, so 0xFFFF becomes -1 and fails the map check.
void SlotBTile(int* x, int* y) {
  const uint32_t tile = GetEventSlot(kEventSlotTile);
  *x = static_cast<int16_t>(tile & 0xFFFF);
  *y = static_cast<int16_t>(tile >> 16);
}

// A one-halfword tile: x low byte, y high byte, or slot B when bit 7 or 15
// is set.
void TileArgument(uint16_t half, int* x, int* y) {
  // With bits 7 and 15 taken as markers, a direct coordinate reaches 127 at most; 0x0503 is tile
  // (3, 5).
  if (half & kTileFromSlotB) {
    SlotBTile(x, y);
    return;
  }
  *x = half & 0xFF;
  *y = half >> 8;
}

bool OnMap(int x, int y) {
  return x >= 0 && y >= 0 && x < gBattleMapGrids.width && y < gBattleMapGrids.height;
}

// Every tile a script gives is checked before a grid is read or written.
bool ScriptTileOnMap(int x, int y) {
  if (OnMap(x, y)) return true;
  NoteGuard(kGuardTile, "tile off the map ignored", x, y);
  return false;
}

int MovementFlagsOf(const EventProc* event) {
  int flags = 0;
  if (event->flags & kEventFlagCameraFollows) flags |= kMoveCameraFollows;
  if (event->flags & kEventFlagFixedSpeed) flags |= kMoveFixedSpeed;
  return flags;
}

bool InMemory(const void* at, size_t size) { return at && ConsoleBytesToRegionEnd(at) >= size; }

bool CameraMoving() { return ProcFindByScript(kCameraGlideScript) != nullptr; }

// Definitions.
int DefinitionX(const UnitDefinition* definition) {
  // x takes bits 8 to 13 and y bits 14 to 19, so each ranges from 0 to 63. EvLoadOneUnit writes
  // the same fields.
  return static_cast<int>(ReadBitField(definition->word, 8, 6));
}
int DefinitionY(const UnitDefinition* definition) {
  return static_cast<int>(ReadBitField(definition->word, 14, 6));
}
// In a script's list this mark makes a definition a candidate for the random draw.
// BuildEventUnitList rewrites it in the working copy, where it marks the definitions that were
// drawn.
bool DefinitionChosen(const UnitDefinition* definition) {
  return (UnitDefinitionWord(definition) & kDefinitionPathFlag) != 0;
}
void SetDefinitionChosen(UnitDefinition* definition, bool chosen) {
  WriteBitField(definition->word, 22, 1, chosen ? 1 : 0);
}

// The definition's path points when they lie in the ROM; null otherwise.
const EventMovePoint* DefinitionPath(const UnitDefinition* definition) {
  const uint32_t address = UnitDefinitionPath(definition);
  // The whole array must fit, not just its first point. On null PlaceEventUnit sends the unit
  // straight to the definition's tile.
  if (definition->pathCount == 0 ||
      !IsRomRange(address, static_cast<size_t>(definition->pathCount) * kPointBytes))
    return nullptr;
  return ConsoleAddress<const EventMovePoint>(address);
}

// A definition list in console memory; null with a log line otherwise.
const UnitDefinition* DefinitionList(const void* at) {
  if (at && InMemory(at, sizeof(UnitDefinition))) return static_cast<const UnitDefinition*>(at);
  NoteGuard(kGuardListAddress, "unit list outside console memory ignored", 0, 0);
  return nullptr;
}

// Level difference of enemies for the difficulty: the chapter's bytes 24
// and 25 hold it in nibbles.
int DifficultyLevels() {
  const ChapterInfo* chapter = GetChapterInfo(gPlayState.chapter);
  if (!chapter) return 0;
  // Hard mode raises levels and the other two cases lower them. With byte 24 equal to 0x32, hard
  // mode gives +3, and the last case gives -2.
  if (IsHardMode()) return chapter->unitLoadBytes[0] >> 4;
  if (GetGameOption(OptionField::kDifficulty)) return -(chapter->unitLoadBytes[1] & 15);
  return -(chapter->unitLoadBytes[0] & 15);
}

// Places the working list's remaining entries at once.
void PlaceRemainingAtOnce(EventProc* event, const UnitDefinition* entry, int count, int mode) {
  // The count falls only when a unit is placed, so refused definitions do not use it up. The
  // terminator ends the loop even if the count is not reached. The settings are cleared afterwards
  // so that they do not carry over to the next load.
  for (; entry->character && count > 0; ++entry) {
    if (!ShouldPlaceUnitDefinition(entry, mode)) continue;
    PlaceEventUnit(entry, kMoveEndOnFreeTile, true, mode == kPlaceReturning);
    --count;
  }
  event->unitCount = 0;
  event->loadPercentage = 0;
}

void ClearAuxMap() { FillMapGrid(gBattleMapGrids.AuxMap, 0); }

}  // namespace

// --- Map routines ------------------------------------------------------------

void SetCameraToTile(int x, int y, bool centre) {
  // Map tiles are 16 pixels wide and high, so tile 10 starts at pixel 160.
  MapScreenState& s = gMapScreenState;
  s.cameraX = static_cast<int16_t>(centre ? CameraCentreOnX(16 * x) : CameraTargetX(16 * x));
  s.cameraY = static_cast<int16_t>(centre ? CameraCentreOnY(16 * y) : CameraTargetY(16 * y));
}

void SetEventFogVision(int vision, bool fade, Proc* event) {
  if (vision & kVisionChapterDefault) {
    const ChapterInfo* chapter = GetChapterInfo(gPlayState.chapter);
    vision = chapter ? chapter->fogVision : 0;
  }
  // The old view has to be drawn on background 2 before the vision changes. The new view then goes
  // on background 3, and the fade passes from one to the other.
  if (fade) RenderMapBg2();
  gPlayState.fogVision = static_cast<uint8_t>(vision);
  RefreshUnitAndFogMaps();
  RefreshUnitSprites();
  RenderMapBg3();
  if (fade) StartMapFadeBlocking(1, event);
}

void EnableMapChange(int id, bool fade, Proc* event) {
  // The marker makes the call repeatable: a change already in force is not applied a second time
  // and causes no fade.
  if (HasMapChangeMarker(id)) return;
  if (fade) RenderMapBg2();
  ApplyMapChange(id);
  AddMapChangeMarker(id);
  // The terrain is rebuilt from the changed map before the units are refreshed and the map is
  // drawn, so those steps work with the new tiles.
  BuildTerrainMap();
  RefreshUnitsAfterMapChange();
  RenderMapBg3();
  if (fade) StartMapFadeBlocking(1, event);
}

void DisableMapChange(int id, bool fade, Proc* event) {
  // Only a change that carries a marker can be undone. The steps mirror EnableMapChange.
  if (!HasMapChangeMarker(id)) return;
  if (fade) RenderMapBg2();
  UndoMapChange(id);
  RemoveMapChangeMarker(id);
  BuildTerrainMap();
  RefreshUnitsAfterMapChange();
  RenderMapBg3();
  if (fade) StartMapFadeBlocking(1, event);
}

// --- Unit loading ------------------------------------------------------------

int CountUnitDefinitions(const UnitDefinition* list) {
  int count = 0;
  // Memory is checked before each entry is read, so a list without a terminator ends where its
  // region does. A null list counts as 0.
  while (list && InMemory(list, sizeof *list) && list->character) {
    ++count;
    ++list;
  }
  return count;
}

// Copies up to count definitions into gEventUnitList, ends them with an empty entry and returns
// how many there are. The percentage does not drop definitions: it decides which marked ones keep
// their mark and move to the end of the list. At 0 percent all marks are cleared and the order
// stays the same.
int BuildEventUnitList(const UnitDefinition* list, int count, int percent, bool deployable, bool dropPaths) {
  if (count > kEventUnitListCapacity) {
    NoteGuard(kGuardListCut, "unit list cut to the working list's capacity", count, kEventUnitListCapacity);
    count = kEventUnitListCapacity;
  }
  // Kept: only the first `count` definitions enter the list, so one refused
  // at placement is not replaced by a later one.
  if (count > CountUnitDefinitions(list)) count = CountUnitDefinitions(list);
  if (count < 0) count = 0;

  bool chosen[kEventUnitListCapacity] = {};
  if (percent != 0) {
    int candidates[kMaxCandidates];
    int candidateCount = 0;
    for (int n = 0; n < count && candidateCount < kMaxCandidates; ++n) {
      if (DefinitionChosen(&list[n])) candidates[candidateCount++] = n;
    }
    // Adding 50 rounds to the nearest whole number: 50 percent of 3 candidates is 200 / 100 = 2.
    // Without candidates the result is 0, so the draw below does not run.
    int wanted = (percent * candidateCount + 50) / 100;
    if (wanted > candidateCount) wanted = candidateCount;  // a share above 100 % draws them all
    // A repeated pick is thrown away and drawn again. The loop can finish because wanted is never
    // more than the number of different candidates.
    for (int drawn = 0; drawn < wanted;) {
      const int pick = candidates[RandomBelow(candidateCount)];
      if (chosen[pick]) continue;
      chosen[pick] = true;
      ++drawn;
    }
  }

  int filled = 0;
  // The first pass copies the undrawn definitions and the second the drawn ones, each in list
  // order. If only entry 1 of four is drawn, the order becomes 0, 2, 3, 1.
  for (int pass = 0; pass < 2; ++pass) {
    const bool taking = pass == 1;
    for (int n = 0; n < count; ++n) {
      if (chosen[n] != taking) continue;
      UnitDefinition& entry = gEventUnitList[filled++];
      entry = list[n];
      SetDefinitionChosen(&entry, taking);
      if (dropPaths) {
        entry.pathCount = 0;
        std::memset(entry.path, 0, sizeof entry.path);
      }
    }
  }
  gEventUnitList[filled] = UnitDefinition{};
  // The deployable units are put in order within the working list itself, which may change its
  // length, so the entries are counted again.
  if (deployable) {
    ListDeployableUnitsLordFirst(gEventUnitList);
    filled = 0;
    while (gEventUnitList[filled].character) ++filled;
  }
  return filled;
}

// Decides whether a definition is placed now. Normal mode refuses a dead player unit, returning
// mode takes it only if its character is in the load list, and forced mode ignores death. Enemies
// also need a free unit slot, and the other sides pass without that test.
bool ShouldPlaceUnitDefinition(const UnitDefinition* definition, int mode) {
  const int side = UnitDefinitionSide(definition);
  if (mode != kPlaceForced && side == kSidePlayerDefinition) {
    const MapUnit* unit = FindUnitByCharacter(definition->character);
    if (unit && (unit->state & kUnitDead)) {
      if (mode == kPlaceNormal) return false;
      if (mode == kPlaceReturning) return IsCharacterInLoadList(definition->character);
    }
  }
  if (side != kSideEnemyDefinition) return true;
  // An enemy that has a path or the drawn mark may start on an occupied tile, since it does not
  // have to stay there. The others are refused if a unit already stands on theirs.
  if (definition->pathCount == 0 && !DefinitionChosen(definition)) {
    const int x = DefinitionX(definition);
    const int y = DefinitionY(definition);
    if (!OnMap(x, y)) {
      NoteGuard(kGuardDefinitionTile, "unit definition off the map; its tile counts as empty", x, y);
    } else if (gBattleMapGrids.UnitMap[y][x]) {
      return false;
    }
  }
  return HasFreeUnitSlotAfter(kSideEnemy);
}

// Brings a unit onto the map and moves it to its place. A character that already exists is reused
// for the player side and copied into a free slot for other sides; if no copy can be made, the
// existing unit itself is used. Returns null when a new unit cannot be created.
MapUnit* PlaceEventUnit(const UnitDefinition* definition, int moveFlags, bool atOnce, bool returning) {
  const int side = UnitDefinitionSide(definition);
  MapUnit* unit = FindUnitByCharacter(definition->character);
  if (unit && side != kSidePlayerDefinition) {
    if (MapUnit* moved = CopyUnitToFreeSlot(unit, side * kSideOther)) unit = moved;
  }
  // Drawn definitions end beside their tile rather than on it.
  if (DefinitionChosen(definition)) moveFlags |= kMoveEndNextToTile;

  if (!unit) {
    unit = LoadUnitDefinition(definition);
    if (!unit) return nullptr;
    if (returning && side == kSidePlayerDefinition) unit->state |= kUnitStateReturning;
  } else if (side == kSidePlayerDefinition) {
    unit->state &= ~kUnitStateActed;
    // An existing unit gets the returning mark only if it is dead; a load in another mode takes
    // the mark away.
    if (returning) {
      if (unit->state & kUnitDead) unit->state |= kUnitStateReturning;
    } else {
      unit->state &= ~kUnitStateReturning;
    }
    int x;
    int y;
    GetUnitDefinitionDestination(definition, &x, &y, moveFlags & kMoveEndOnFreeTile);
    // A unit that already stands on its destination keeps that tile instead of looking for a free
    // one. The test has to come before the position is overwritten below.
    if (unit->x == x && unit->y == y) moveFlags &= ~kMoveEndOnFreeTile;
  }

  const int x = DefinitionX(definition);
  const int y = DefinitionY(definition);
  // The unit is first set on the definition's own tile, which is where its path begins.
  unit->x = static_cast<uint8_t>(x);
  unit->y = static_cast<uint8_t>(y);

  // This adjusts only enemies numbered 60 and up; lower numbers keep their sheet's values at any
  // difficulty.
  if (side == kSideEnemyDefinition && UnitCharacterNumber(unit) >= kLevellingCharacters)
    ChangeUnitMaxHpBy(unit, DifficultyLevels());

  const EventMovePoint* path = DefinitionPath(definition);
  if (!path) {
    MoveEventUnitTo(unit, x, y, moveFlags);
  } else if (atOnce || (unit->state & kUnitStateWalksAtOnce)) {
    MoveEventUnitAlongPath(unit, path, definition->pathCount, moveFlags);
  } else {
    StartEventUnitMovement(unit, path, definition->pathCount, moveFlags);
  }
  return unit;
}

// Places as many units as it can and returns when it must wait for the camera or a free movement
// slot. The next entry and the remaining count are kept in the event, so the next visit carries on
// from there. waitRoutine becomes null when the work is done.
void PlaceEventUnitsStep(Proc* proc) {
  EventProc* event = EventOf(proc);
  const UnitDefinition* entry = reinterpret_cast<const UnitDefinition*>(event->unitList);
  const int mode = event->loadFlags & kLoadModeMask;
  // This is tested on each visit, so a skip that begins halfway through places the remaining units
  // at once.
  if (Skipping(event)) {
    if (entry) PlaceRemainingAtOnce(event, entry, event->unitCount, mode);
  } else {
    while (entry && entry->character && event->unitCount > 0) {
      if (!ShouldPlaceUnitDefinition(entry, mode)) {
        ++entry;
        continue;
      }
      if (event->flags & kEventFlagCameraFollows) {
        // The entry is saved and not yet counted, so the next visit tests it again and places it
        // once the camera has arrived.
        if (CameraMoving() || StartCameraScrollTo(proc, DefinitionX(entry), DefinitionY(entry))) {
          event->unitList = reinterpret_cast<const uint8_t*>(entry);
          return;
        }
      }
      if (!MoveUnitHasFreeSlot()) {
        event->unitList = reinterpret_cast<const uint8_t*>(entry);
        return;
      }
      PlaceEventUnit(entry, kMoveEndOnFreeTile | MovementFlagsOf(event), false, mode == kPlaceReturning);
      --event->unitCount;
      ++entry;
    }
  }
  // Reached when the count or the list runs out, or after a skip. Clearing the settings keeps them
  // from limiting the next load.
  event->unitList = nullptr;
  event->unitCount = 0;
  event->loadPercentage = 0;
  event->waitRoutine = nullptr;
}

// --- Commands ----------------------------------------------------------------

int EvLoadMap(Proc* proc) {
  EventProc* event = EventOf(proc);
  const int chapter = ArgumentOrSlot2(Half(event, 2));
  if (!IsChapterAvailable(chapter)) {
    NoteGuard(kGuardChapter, "map of a chapter not in the table ignored", chapter, 0);
    return kEventAdvanceYield;
  }
  // Hiding the map locked its animations and paused moving units, so both are released before the
  // new map is shown.
  if (event->flags & kEventFlagMapHidden) {
    UnlockMapAnimations();
    MoveUnitResumeAll();
    event->flags = static_cast<uint16_t>(event->flags & ~kEventFlagMapHidden);
  }
  // SwitchChapterMap takes no argument, so the chapter must be stored before the call.
  gPlayState.chapter = static_cast<uint8_t>(chapter);
  SwitchChapterMap();
  int x;
  int y;
  SlotBTile(&x, &y);
  gMapScreenState.cameraX = static_cast<int16_t>(CameraCentreOnX(16 * x));
  gMapScreenState.cameraY = static_cast<int16_t>(CameraCentreOnY(16 * y));
  RefreshUnitAndFogMaps();
  RenderMapBg3();
  RefreshUnitSprites();
  ReloadMapGraphics();
  // The event's palette style is loaded after the map graphics so that it stays in force on the
  // new map.
  LoadEventUnitPalettes(event->unitPaletteStyle);
  FillBgMap(BgMapBuffer(0), 0);
  FillBgMap(BgMapBuffer(1), 0);
  // Mask 0x3 stands for backgrounds 0 and 1, the two just cleared.
  RequestBgMapUpload(0x3);
  return kEventAdvanceYield;
}

int EvCamera(Proc* proc) {
  EventProc* event = EventOf(proc);
  const int variant = Variant(event);
  // Bit 3 asks for centring and the low three bits choose the target, so variant 9 centres on a
  // unit and variant 0 scrolls to a tile.
  const bool centre = variant & kCameraVariantCentre;
  int x;
  int y;
  if ((variant & 7) == kCameraVariantUnit) {
    const MapUnit* unit = GetEventTargetUnit(Half(event, 2));
    if (!unit) return kEventBadArgument;
    x = unit->x;
    y = unit->y;
  } else {
    TileArgument(UHalf(event, 2), &x, &y);
  }
  // The cursor follows the camera, and the map reads its tile later.
  if (!ScriptTileOnMap(x, y)) return kEventAdvance;
  // Without a wait the camera jumps and the script goes straight on. Otherwise a pan or scroll
  // runs and the command yields.
  if (AtOnce(event)) {
    SetCameraToTile(x, y, centre);
    SetCursorTile(x, y);
    RenderMapBg3();
    return kEventAdvance;
  }
  if (centre) {
    StartCameraPanToTile(proc, x, y);
  } else {
    StartCameraScrollTo(proc, x, y);
  }
  SetCursorTile(x, y);
  return kEventAdvanceYield;
}

int EvMapChange(Proc* proc) {
  EventProc* event = EventOf(proc);
  const bool revert = Variant(event) == 1;
  const int argument = Half(event, 2);
  int ids[kEventValueQueueCapacity];
  int count = 1;
  ids[0] = argument;
  if (argument == kMapChangeAll) {
    count = static_cast<int>(GetEventSlot(kEventSlotQueueCount));
    // The slot is unsigned but read as signed, so 0xFFFFFFFF becomes -1 and then 0. The limit
    // matters because ids has room for the queue's capacity and no more.
    if (count < 0 || count > kEventValueQueueCapacity) {
      NoteGuard(kGuardQueueCount, "value queue count out of range; the queue's room is used", count,
                kEventValueQueueCapacity);
      count = count < 0 ? 0 : kEventValueQueueCapacity;
    }
    const uint32_t* queue = EventValueQueue();
    for (int n = 0; n < count; ++n) ids[n] = static_cast<int>(queue[n]);
  } else if (argument == kMapChangeAtActiveUnit || argument == kMapChangeAtSlotB) {
    int x = -1;
    int y = -1;
    if (argument == kMapChangeAtSlotB) {
      SlotBTile(&x, &y);
      if (!ScriptTileOnMap(x, y)) return kEventBadArgument;
    } else if (const MapUnit* active = ActiveUnit()) {
      x = active->x;
      y = active->y;
    }
    // For the two tile forms the script names a place, and the change found there supplies the id.
    // A negative id means there is none.
    ids[0] = GetMapChangeIdAt(x, y);
    if (ids[0] < 0) return kEventBadArgument;
  }
  const bool parallel = event->flags & kEventFlagParallel;
  for (int n = 0; n < count; ++n) {
    // Only the first change of a group may fade, and none does in a parallel event; the others are
    // applied without a transition.
    const bool fade = !parallel && n == 0;
    if (revert) {
      DisableMapChange(ids[n], fade, proc);
    } else {
      EnableMapChange(ids[n], fade, proc);
    }
  }
  return kEventAdvanceYield;
}

int EvWeather(Proc* proc) {
  SetWeather(Half(EventOf(proc), 2));
  return kEventAdvanceYield;
}

int EvFogVision(Proc* proc) {
  EventProc* event = EventOf(proc);
  // While skipping, the vision still changes but no fade holds up the event.
  const bool fade = Variant(event) == 1 && !Skipping(event);
  SetEventFogVision(UHalf(event, 2), fade, proc);
  return kEventAdvanceYield;
}

// Stores one setting for a later EvLoadUnits: variant 0 the number of units, 1 the percentage for
// the draw, 2 the wish to ignore paths. Each setting needs its own command before the load.
int EvLoadUnitsParams(Proc* proc) {
  EventProc* event = EventOf(proc);
  int value = Half(event, 2);
  if (value < 0) value = static_cast<int>(GetEventSlot(kEventSlotArgument));
  switch (Variant(event)) {
    case 0: event->unitCount = static_cast<int16_t>(value); break;
    case 1:
      // The limits also keep the value within the byte: 300 becomes 100 instead of wrapping to 44.
      event->loadPercentage = static_cast<uint8_t>(value < 0                ? 0
                                                   : value > kMaxPercentage ? kMaxPercentage
                                                                            : value);
      break;
    case 2: event->loadFlags |= kLoadFlagDropPaths; break;
    default: break;
  }
  return kEventAdvance;
}

// Finds the list, builds the working copy from the stored settings and starts placing. The list
// comes from the chapter for a skirmish, otherwise from the operand or slot 2.
int EvLoadUnits(Proc* proc) {
  EventProc* event = EventOf(proc);
  const int variant = Variant(event);
  const int mode = variant == kLoadVariantReturning ? kPlaceReturning : event->pc[2] & kLoadModeMask;
  const void* at = nullptr;
  if (variant == kLoadVariantSkirmish) {
    at = ChapterSkirmishUnitGroup();
  } else {
    uint32_t address = ReadEventWord(event->pc + 4);
    if (static_cast<int32_t>(address) < 0) address = GetEventSlot(kEventSlotArgument);
    if (address) at = ConsoleAddress<const void>(address);
  }
  const UnitDefinition* list = DefinitionList(at);
  const bool dropPaths = event->loadFlags & kLoadFlagDropPaths;
  // The request holds for one load. It is cleared before the list is checked, so a refused list
  // does not pass it on to the next load.
  event->loadFlags = static_cast<uint8_t>(event->loadFlags & ~kLoadFlagDropPaths);
  if (!list) return kEventAdvanceYield;

  int count = event->unitCount;
  // No stored count, or a negative one, means the whole list.
  if (count <= 0) count = CountUnitDefinitions(list);
  count =
      BuildEventUnitList(list, count, event->loadPercentage, variant == kLoadVariantDeployable, dropPaths);
  ClearAuxMap();
  if (AtOnce(event)) {
    PlaceRemainingAtOnce(event, gEventUnitList, count, mode);
  } else {
    event->unitList = reinterpret_cast<const uint8_t*>(gEventUnitList);
    event->unitCount = static_cast<int16_t>(count);
    event->loadFlags = static_cast<uint8_t>(mode);
    // The wait routine is set before the first step runs, because that step clears it again if all
    // units are placed at once. In the other order a finished load would leave the routine
    // running.
    event->waitRoutine = PlaceEventUnitsStep;
    PlaceEventUnitsStep(proc);
  }
  return kEventAdvanceYield;
}

int EvUnitPalette(Proc* proc) {
  EventProc* event = EventOf(proc);
  // The style is also kept in the event, because EvLoadMap loads these palettes again after it
  // changes the graphics.
  event->unitPaletteStyle = UHalf(event, 2);
  LoadEventUnitPalettes(event->unitPaletteStyle);
  return kEventAdvance;
}

// Moves one unit to a tile, to another unit, by one step or along a path in the value queue. A
// missing unit, or a dead one that is not returning, is passed over and the script goes on.
int EvMoveUnit(Proc* proc) {
  EventProc* event = EventOf(proc);
  const int variant = Variant(event);
  const int speed = Half(event, 2);
  MapUnit* unit = GetEventTargetUnit(Half(event, 4));
  if (!unit || ((unit->state & kUnitDead) && !(unit->state & kUnitStateReturning))) return kEventAdvance;

  int flags = MovementFlagsOf(event);
  if (variant & kMoveVariantFlag1) flags |= kMoveEndOnFreeTile;
  const int kind = variant & kMoveVariantKindMask;
  const int destination = Half(event, 6);
  int x = unit->x;
  int y = unit->y;
  const EventMovePoint* path = nullptr;
  int points = 0;
  switch (kind) {
    case kMoveToTile: TileArgument(static_cast<uint16_t>(destination), &x, &y); break;
    case kMoveToUnit: {
      const MapUnit* target = GetEventTargetUnit(static_cast<int16_t>(destination < 0 ? 0 : destination));
      if (!target) return kEventBadArgument;
      x = target->x;
      y = target->y;
      break;
    }
    case kMoveOneStep: {
      constexpr int kStepX[] = {-1, 1, 0, 0};
      // Steps 0 to 3 go left, right, down and up, as y grows downwards: step 2 from (5, 5) leads
      // to (5, 6).
      constexpr int kStepY[] = {0, 0, 1, -1};
      const int step = destination & 3;
      x += kStepX[step];
      y += kStepY[step];
      break;
    }
    default: {
      // Each point uses two queue values, so 5 values make 2 points and the last value is left
      // out.
      points = static_cast<int>(GetEventSlot(kEventSlotQueueCount)) / 2;
      if (points < 0 || points > kMaxQueuePoints) {
        NoteGuard(kGuardQueueCount, "value queue count out of range; the queue's room is used", points,
                  kMaxQueuePoints);
        points = points < 0 ? 0 : kMaxQueuePoints;
      }
      path = reinterpret_cast<const EventMovePoint*>(EventValueQueue());
      break;
    }
  }
  if (!path && !ScriptTileOnMap(x, y)) return kEventAdvance;

  ClearAuxMap();
  // A negative speed asks for the move to be finished at once, with no wait for the camera or a
  // movement slot.
  if (Skipping(event) || speed < 0) {
    if (path) {
      MoveEventUnitAlongPath(unit, path, points, flags);
    } else {
      MoveEventUnitTo(unit, x, y, flags);
    }
    return kEventAdvance;
  }
  if (event->flags & kEventFlagCameraFollows) {
    // A yield runs this command again from the top, and the unit has not been moved yet. A skip
    // that begins during the wait is therefore noticed above and finishes the move at once.
    if (CameraMoving() || StartCameraScrollTo(proc, unit->x, unit->y)) return kEventYield;
  }
  if (!MoveUnitHasFreeSlot()) return kEventYield;
  if (path) {
    StartEventUnitMovement(unit, path, points, flags);
  } else {
    StartEventUnitMoveToTile(unit, x, y, speed, flags);
  }
  return kEventAdvance;
}

int EvWaitMove(Proc* proc) {
  // When skipping, running moves are brought to their end first, so the check below need not hold
  // the script.
  if (Skipping(EventOf(proc))) WaitAllMoveUnits();
  if (IsEventUnitMovementRunning()) return kEventYield;
  // Units have changed tiles, so the unit and fog maps are refreshed before the sprites and the
  // map are drawn from them.
  RefreshUnitAndFogMaps();
  RefreshUnitSprites();
  RenderMapBg3();
  ClearAuxMap();
  return kEventAdvanceYield;
}

int EvLoadOneUnit(Proc* proc) {
  EventProc* event = EventOf(proc);
  const int variant = Variant(event);
  // Variant 15 is a returning player unit. Other variants give the side in their low two bits, so
  // variant 2 is an enemy.
  const bool returning = variant == kOneUnitReturning;
  const int character = ArgumentOrSlot2(Half(event, 2));
  int x;
  int y;
  TileArgument(UHalf(event, 4), &x, &y);
  if (!ScriptTileOnMap(x, y)) return kEventAdvance;
  // A definition holds the character in a byte; a larger number (from slot
  // 2) would also name a sheet past the table.
  if (character > 0xFF) {
    NoteGuard(kGuardCharacter, "character past a definition's byte ignored", character, 0);
    return kEventAdvance;
  }
  const CharacterSheet* sheet = CharacterSheetOf(character);
  if (!sheet) return kEventAdvance;

  // Builds a temporary definition from the character's sheet so that PlaceEventUnit can do the
  // work. The zeroed fields leave the path count at 0, so the unit goes straight to its tile.
  UnitDefinition definition{};
  definition.character = static_cast<uint8_t>(character);
  definition.unitClass = sheet->defaultClass;
  const int side = returning ? kSidePlayerDefinition : variant & 3;
  // The side takes bits 1 and 2 and the level bits 3 to 7, which leaves room for levels up to 31.
  WriteBitField(definition.word, 1, 2, static_cast<uint32_t>(side));
  WriteBitField(definition.word, 3, 5, static_cast<uint32_t>(sheet->baseLevel));
  WriteBitField(definition.word, 8, 6, static_cast<uint32_t>(x));
  WriteBitField(definition.word, 14, 6, static_cast<uint32_t>(y));
  WriteBitField(definition.word, 21, 1, 1);
  // Move flags of 0 ask for the exact tile, without a search for a free one.
  // ShouldPlaceUnitDefinition is not asked here, so its rules for dead units and occupied tiles do
  // not apply.
  PlaceEventUnit(&definition, 0, false, returning);
  return kEventAdvance;
}
