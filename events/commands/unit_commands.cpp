/*
 * Lets event scripts query and change units: their state, class, AI, selection and displayed
 * ranges. Most commands find their unit through GetEventTargetUnit or the battle map's unit grid,
 * and queries leave their answer in the event result slot for the script to read. Extra values
 * come in through event slots, such as slot 1 for hit points, deployment and AI scripts. State and
 * class changes edit the unit records directly and then call RefreshUnits, so that the grids and
 * sprites agree with them again.
 */
#include "events/commands/unit_commands.h"

#include "engine/ui/common.h"
#include "events/event_interpreter.h"
#include "mapplay/player_phase.h"
#include "mapplay/range_display.h"
#include "port/core/log.h"
#include "rules/active_unit.h"
#include "rules/deployment.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_layers.h"
#include "rules/mapview/map_sprites.h"
#include "rules/mapview/move_unit.h"
#include "rules/unit_states.h"
#include "rules/unit_table.h"

namespace {

constexpr uint32_t kUnitHiddenForEvent = 0x4010001;  // hidden, gone, and gone kept over preparations
constexpr uint32_t kUnitShownFlag = 0x2;
constexpr uint32_t kUnitDoneFlag = 0x40;
constexpr uint32_t kUnitHiddenOrDead = kUnitHidden | kUnitDead;
constexpr uint32_t kPlayerClearedByRemoval = 0x33;  // acted, carrying and carried cleared
constexpr uint8_t kAiStatusExitPoints = 0x8;
constexpr int kLastClassId = 127;
constexpr int kLastAiSlot = 191;

uint16_t Word(const EventProc* event) { return ReadEventHalf(event->pc); }
int Variant(const EventProc* event) { return EventVariant(Word(event)); }
int16_t Half(const EventProc* event, int offset) {
  return static_cast<int16_t>(ReadEventHalf(event->pc + offset));
}
bool Skipping(const EventProc* event) { return (event->flags & kEventFlagSkipping) != 0; }

// Needed after edits to unit records, because the unit grid and the sprites are built from them
// and would otherwise show the old state.
void RefreshUnits() {
  RefreshUnitAndFogMaps();
  RefreshUnitSprites();
  RenderMapBg3();
}

// A tile a script names must lie on the map before a grid is read there.
bool TileOnMap(int x, int y, const char* what) {
  // A missing unit grid counts as off the map too, so a caller that gets true may index the grid.
  if (x >= 0 && y >= 0 && x < gBattleMapGrids.width && y < gBattleMapGrids.height && gBattleMapGrids.UnitMap)
    return true;
  static bool logged;
  if (!logged) {
    logged = true;
    LogWarning("%s: tile (%d, %d) lies off the map and is ignored; further cases are not logged", what, x, y);
  }
  return false;
}

// The grid is indexed by row first, [y][x], and holds unit ids, with 0 for an empty tile. Null
// therefore means either an empty tile or one off the map.
MapUnit* UnitOnTile(int x, int y, const char* what) {
  if (!TileOnMap(x, y, what)) return nullptr;
  const int id = gBattleMapGrids.UnitMap[y][x];
  return id ? UnitBySlot(id) : nullptr;
}

// A class the class table holds, else null (logged once).
const ClassSheet* TableClass(int klass) {
  // Class 0 fails this test, which is how DefaultClassOf turns a missing character sheet into
  // null.
  if (klass >= 1 && klass <= kLastClassId) return ClassSheetOf(klass);
  static bool logged;
  if (!logged) {
    logged = true;
    LogWarning(
        "class change: class %d is not in the class table; nothing changes; further cases are not logged",
        klass);
  }
  return nullptr;
}

const ClassSheet* DefaultClassOf(int character) {
  const CharacterSheet* sheet = CharacterSheetOf(character);
  return TableClass(sheet ? sheet->defaultClass : 0);
}

// Every unit in slots first..last that is in use.
template <typename Routine>
void ForUnitsInSlots(int first, int last, Routine routine) {
  // Both ends are included. A slot without a character is free and is passed over, so routines can
  // rely on a valid character pointer.
  for (int id = first; id <= last; ++id) {
    MapUnit* unit = UnitBySlot(id);
    if (unit && unit->character) routine(unit);
  }
}

// Gives 0 for the player, 2 for the enemy and 1 for the remaining side, read from the side bits of
// the unit id.
int UnitArmy(const MapUnit* unit) {
  const int side = unit->id & kSideMask;
  if (side == kSidePlayer) return 0;
  return side == kSideEnemy ? 2 : 1;
}

// The active unit before the ranges of another were shown.
MapUnit* gRangeViewSavedActiveUnit;

// Changes 10-12 work on whole armies and take no unit.
bool StateChangeNeedsUnit(int change) { return change <= 9 || change >= 13; }

// The two scripts are changed independently, and each has its own value meaning "leave as it is".
// Setting a position to 0 restarts that script from its beginning. The exit-point flag is only
// ever added here, so a later change to another movement script does not remove it.
void ApplyAiChange(MapUnit* unit, int ai1, int ai2, bool keepAi2Position) {
  if (ai1 != kAiKeepAction) {
    unit->ai1Script = static_cast<uint8_t>(ai1);
    unit->ai1Position = 0;
  }
  if (ai2 != kAiKeepMovement) {
    unit->ai2Script = static_cast<uint8_t>(ai2);
    if (!keepAi2Position) unit->ai2Position = 0;
    if (ai2 == kAiToExitPoints) unit->aiFlags |= kAiStatusExitPoints;
  }
}

}  // namespace

int EvUnitAt(Proc* proc) {
  const EventProc* event = EventOf(proc);
  const MapUnit* unit;
  if (Variant(event) == 0) {
    // The tile packs x in the low byte and y in the high byte: 0x0503 is x 3, y 5.
    const uint16_t tile = ReadEventHalf(event->pc + 2);
    unit = UnitOnTile(tile & 0xFF, tile >> 8, "unit query");
  } else {
    unit = ActiveUnit();
  }
  SetEventResultSlot(static_cast<uint32_t>(UnitCharacterNumber(unit)));
  return kEventAdvance;
}

// Showing and ending work as a pair: variant 0 saves the active unit and variant 1 puts it back. A
// second show before the end would save the first shown unit in its place.
int EvShowRanges(Proc* proc) {
  const EventProc* event = EventOf(proc);
  if (Skipping(event)) return kEventAdvance;
  switch (Variant(event)) {
    case 0: {
      MapUnit* unit = GetEventTargetUnit(Half(event, 2));
      if (!unit) return kEventBadArgument;
      PlayInterfaceSound(kSoundMenuOpen);
      // Must be saved before the next line replaces the active unit.
      gRangeViewSavedActiveUnit = ActiveUnit();
      SetActiveUnitPointer(unit);
      EndRangeDisplay();
      ShowUnitRanges(unit);
      break;
    }
    case 1:
      EndRangeDisplay();
      if (gRangeViewSavedActiveUnit) SetActiveUnitPointer(gRangeViewSavedActiveUnit);
      break;
    default: break;
  }
  return kEventAdvanceYield;
}

// Questions 0 (found) and 2 (found and not dead) accept a missing unit and answer 0. The others
// read the unit's record, so for them a missing unit is a bad argument.
int EvUnitQuery(Proc* proc) {
  const EventProc* event = EventOf(proc);
  const int question = Variant(event);
  const int16_t argument = Half(event, 2);
  MapUnit* unit = GetEventTargetUnit(argument);
  uint32_t answer;
  if (question == 0) {
    answer = unit ? 1 : 0;
  } else if (question == 2) {
    answer = unit && !(unit->state & kUnitDead) ? 1 : 0;
  } else if (question > 8) {
    return kEventBadArgument;
  } else if (!unit) {
    return kEventBadArgument;
  } else {
    switch (question) {
      case 1: answer = unit->character->unread48[0]; break;
      // Read as a signed byte, an x such as 0xFF is negative and means the unit is not on the map.
      case 3: answer = !(unit->state & kUnitUndeployed) && static_cast<int8_t>(unit->x) >= 0 ? 1 : 0; break;
      case 4: answer = UnitCharacterNumber(ActiveUnit()) == argument ? 1 : 0; break;
      case 5: answer = static_cast<uint32_t>(UnitArmy(unit)); break;
      // Packs x in the low half and y in the high half, so x 3, y 5 gives 0x00050003. EvChangeAi
      // reads a tile from its slot in the same layout.
      case 6: answer = static_cast<uint32_t>(unit->x) | static_cast<uint32_t>(unit->y) << 16; break;
      case 7: answer = static_cast<uint32_t>(UnitClassNumber(unit)); break;
      default: answer = static_cast<uint32_t>(UnitLuck(unit)); break;
    }
  }
  SetEventResultSlot(answer);
  return kEventAdvance;
}

int EvUnitState(Proc* proc) {
  const EventProc* event = EventOf(proc);
  const int change = Variant(event);
  MapUnit* unit = GetEventTargetUnit(Half(event, 2));
  // Changes 10 to 12 go on without a unit because they walk through the slots of a whole side.
  if (StateChangeNeedsUnit(change) && !unit) return kEventBadArgument;
  const int32_t value = static_cast<int32_t>(GetEventSlot(1));
  switch (change) {
    case 0: unit->state |= kUnitHiddenForEvent; break;
    case 1: unit->state &= ~kUnitHiddenForEvent; break;
    case 2: CopyUnitToFreeSlot(unit, kSidePlayer); break;
    case 3: CopyUnitToFreeSlot(unit, kSideOther); break;
    case 4: CopyUnitToFreeSlot(unit, kSideEnemy); break;
    case 5:
      AssignUnitHp(unit, value);
      // Tested on the stored hit points after the assignment, so a unit left with none is also
      // marked dead.
      if (unit->hp == 0) unit->state |= kUnitDead;
      break;
    case 6: unit->state |= kUnitShownFlag; break;
    case 7: unit->state |= kUnitDoneFlag; break;
    case 8:
      // -1 restores the undeployed flag from its kept copy, 0 sets it and 1 clears it. Other
      // values change nothing.
      if (value == -1) {
        unit->state =
            (unit->state & ~kUnitUndeployed) | ((unit->state & kUnitKeptUndeployed) ? kUnitUndeployed : 0);
      } else if (value == 0) {
        unit->state |= kUnitUndeployed;
      } else if (value == 1) {
        unit->state &= ~kUnitUndeployed;
      }
      break;
    case 9: break;
    case 10:
      // Moving sprites are ended before the army's records change, so none is left standing for a
      // unit that is now hidden or wiped.
      MoveUnitEndAll();
      // The player's units are only hidden and keep their records, while changes 11 and 12 wipe
      // the records of the other two armies.
      ForUnitsInSlots(kSidePlayer + 1, kSidePlayer + kSideLastSlot, [](MapUnit* each) {
        each->state = (each->state & ~kPlayerClearedByRemoval) | kUnitHidden;
      });
      ResetFlaggedUnits();
      break;
    case 11:
    case 12:
      MoveUnitEndAll();
      ForUnitsInSlots((change == 11 ? kSideOther : kSideEnemy) + 1,
                      (change == 11 ? kSideOther : kSideEnemy) + kSideLastSlot, WipeUnitRecord);
      break;
    case 13: {
      // Skipping leaves before the unit is hidden and before a fade starts. The record is
      // untouched until change 14 or 15 wipes it.
      if (Skipping(event)) return kEventAdvance;
      // The map sprite gives way to a moving one that plays the fade. If none can be spawned, the
      // unit simply stays hidden.
      HideUnitSprite(unit);
      unit->state |= kUnitHidden;
      if (MoveUnit* mu = MoveUnitSpawnForUnit(unit)) {
        MoveUnitFaceDefault();
        MoveUnitStartDeathFade(mu);
      }
      return kEventAdvanceYield;
    }
    case 14:
      // Yields on this same command until the fade has ended, and only then wipes the record.
      if (IsMoveUnitDeathFadeActive()) return kEventYield;
      WipeUnitRecord(unit);
      break;
    case 15: WipeUnitRecord(unit); break;
    default: return kEventBadArgument;
  }
  RefreshUnits();
  return kEventAdvance;
}

int EvChangeClass(Proc* proc) {
  const EventProc* event = EventOf(proc);
  MapUnit* unit = GetEventTargetUnit(Half(event, 2));
  // A missing unit is passed over quietly here, not reported as a bad argument as in EvUnitState.
  if (!unit) return kEventAdvance;
  const int first = Half(event, 4);
  if (Variant(event) == 0) {
    // A class number of 0 means the default class of the character in the next argument. If the
    // class is not in the table, the unit keeps its own.
    const ClassSheet* klass = first != 0 ? TableClass(first) : DefaultClassOf(Half(event, 6));
    if (klass) unit->unitClass = klass;
  } else if (Variant(event) == 1) {
    const ClassSheet* klass = DefaultClassOf(first);
    if (klass) {
      // Saved before the overwrite, because the named character's unit, if there is one, receives
      // this class in exchange.
      const ClassSheet* former = unit->unitClass;
      unit->unitClass = klass;
      if (MapUnit* other = FindUnitByCharacter(first)) other->unitClass = former;
    }
  }
  RefreshUnits();
  return kEventAdvance;
}

int EvUnitInArea(Proc* proc) {
  const EventProc* event = EventOf(proc);
  const MapUnit* unit = GetEventTargetUnit(Half(event, 2));
  const uint16_t corner = ReadEventHalf(event->pc + 4);
  const uint16_t size = ReadEventHalf(event->pc + 6);
  const int x0 = corner & 0xFF;
  const int y0 = corner >> 8;
  bool inside = false;
  if (unit) {
    // The far edge is corner + size - 1. Corner 0x0402 with size 0x0305 covers x 2 to 6 and y 4 to
    // 6, and a width or height of 0 contains no tile. A missing unit answers 0.
    inside = unit->x >= x0 && unit->x <= x0 + (size & 0xFF) - 1 && unit->y >= y0 &&
             unit->y <= y0 + (size >> 8) - 1;
  }
  SetEventResultSlot(inside ? 1 : 0);
  return kEventAdvance;
}

int EvSelectUnit(Proc* proc) {
  MapUnit* unit = GetEventTargetUnit(Half(EventOf(proc), 2));
  if (!unit) return kEventBadArgument;
  PlayerPhaseSelectUnitByEvent(unit);
  SetActiveUnitPointer(unit);
  return kEventAdvance;
}

int EvChangeAi(Proc* proc) {
  const EventProc* event = EventOf(proc);
  const uint32_t scripts = GetEventSlot(1);
  // Slot 1 carries both scripts: the action script in bits 0-7 and the movement script in bits
  // 8-15.
  const int ai1 = scripts & 0xFF;
  const int ai2 = scripts >> 8 & 0xFF;
  const uint16_t argument = ReadEventHalf(event->pc + 2);
  if (Variant(event) == 0) {
    const int character = static_cast<int16_t>(argument) < 0
                              ? static_cast<int>(GetEventSlot(kEventSlotArgument))
                              : static_cast<int16_t>(argument);
    ChangeAiByCharacter(character, ai1, ai2);
  } else if (Variant(event) == 1) {
    int x = argument & 0xFF;
    int y = argument >> 8;
    // If the top bit of either byte is set, both coordinates come from the tile slot. They are
    // read there as signed halves, so a negative one is rejected by TileOnMap.
    if (argument & 0x8080) {
      const uint32_t tile = GetEventSlot(kEventSlotTile);
      x = static_cast<int16_t>(tile & 0xFFFF);
      y = static_cast<int16_t>(tile >> 16);
    }
    if (MapUnit* unit = UnitOnTile(x, y, "AI change")) ChangeUnitAi(unit, ai1, ai2);
  }
  return kEventAdvance;
}

// Hidden and dead units keep their AI. A replaced movement script restarts from the beginning
// here, with no exception for the exit-point pair.
void ChangeUnitAi(MapUnit* unit, int ai1, int ai2) {
  if (unit->state & kUnitHiddenOrDead) return;
  ApplyAiChange(unit, ai1, ai2, false);
}

void ChangeAiByCharacter(int character, int ai1, int ai2) {
  // Kept: for this pair the movement script restarts where it was.
  const bool keepPosition = ai1 == kAiKeepAction && ai2 == kAiToExitPoints;
  // The search does not stop at the first match: every living, visible unit in slots 1 to 191 with
  // this character number is changed.
  for (int id = 1; id <= kLastAiSlot; ++id) {
    MapUnit* unit = UnitBySlot(id);
    if (!unit || !unit->character || unit->character->number != character) continue;
    if (unit->state & kUnitHiddenOrDead) continue;
    ApplyAiChange(unit, ai1, ai2, keepPosition);
  }
}

// Only the player's slots are visited, and dead units are left as they are. Nothing is redrawn
// here, so the grids and sprites stay as they were until the caller refreshes them.
void HideAllVisibleUnits() {
  ForUnitsInSlots(kSidePlayer + 1, kSidePlayer + kSideLastSlot, [](MapUnit* unit) {
    if (!(unit->state & kUnitDead)) unit->state |= kUnitHidden;
  });
}
