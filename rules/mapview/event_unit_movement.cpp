/*
 * Walks units along event paths, one controller process per unit. Starting a movement stores the
 * path, resolves and claims the final tile, and swaps the unit for a moving sprite; the process
 * then alternates between waiting for a leg to begin and waiting for it to end, and its end
 * handler puts the unit back on the map. Controllers share the AuxMap as a board of claimed tiles,
 * a mask of path buffers in use, and scan variables through which one can wait for another. When
 * no buffer or moving sprite is free, the unit is placed at its destination at once.
 */
#include "rules/mapview/event_unit_movement.h"

#include <cstring>

#include "engine/core/key_state.h"
#include "engine/core/proc.h"
#include "engine/core/ram_layout.h"
#include "engine/core/random.h"
#include "mapplay/ai/unit_ai.h"
#include "port/core/lifecycle.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_sprites.h"
#include "rules/mapview/move_unit.h"
#include "rules/movement_ranges.h"
#include "rules/rom_address.h"
#include "rules/traps.h"
#include "rules/unit_create.h"
#include "rules/unit_states.h"
#include "rules/unit_table.h"

namespace {

constexpr uint16_t kHeldA = 0x1;
constexpr uint32_t kStateStaysHidden = 0x80;
constexpr int kEventMoveTree = 5;
constexpr int kMoveLabelEnd = 1;
constexpr int kSingleSpeedFixed = 0x40;

uint16_t Read16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }

uint32_t Word(const EventMovePoint* point) {
  // The top byte is widened before its shift, since shifting it by 24 as a signed int could reach
  // the sign bit.
  return static_cast<uint32_t>(point->word[0] | point->word[1] << 8 | point->word[2] << 16) |
         static_cast<uint32_t>(point->word[3]) << 24;
}

EventMoveControl* ControlOf(Proc* proc) { return ProcUserArea<EventMoveControl>(proc); }

bool OnMap(int x, int y) {
  return x >= 0 && y >= 0 && x < gBattleMapGrids.width && y < gBattleMapGrids.height;
}

// While event movements run, an AuxMap cell holds the character number of the unit bound for it,
// so that other units can avoid the tile.
uint8_t& Reservation(int x, int y) { return gBattleMapGrids.AuxMap[y][x]; }

void SetReservation(int x, int y, int value) {
  if (OnMap(x, y) && gBattleMapGrids.AuxMap) Reservation(x, y) = static_cast<uint8_t>(value);
}

// The id check protects another unit that has meanwhile taken the same cell.
void ClearUnitCellIfOwn(const MapUnit* unit) {
  if (!OnMap(unit->x, unit->y)) return;
  uint8_t& cell = gBattleMapGrids.UnitMap[unit->y][unit->x];
  if (cell == unit->id) cell = 0;
}

void PutUnitCell(const MapUnit* unit) {
  if (OnMap(unit->x, unit->y)) gBattleMapGrids.UnitMap[unit->y][unit->x] = unit->id;
}

const EventMovePoint* PointAt(const EventMoveControl* ctl, int index) { return &ctl->points[index]; }

// Places a unit at once on its resolved tile; shared by the instant forms
// and the controller's hurried end.
void PlaceAt(MapUnit* unit, int x, int y, int flags) {
  ResolveEventMoveDestination(unit, &x, &y, flags);
  unit->x = static_cast<uint8_t>(x);
  unit->y = static_cast<uint8_t>(y);
  SyncRescuedPosition(unit);
  // A unit with this state gets its new position but stays out of sight, and the grids are not
  // rebuilt for it.
  if (unit->state & kStateStaysHidden) return;
  unit->state &= ~kUnitHidden;
  // No cell is cleared by hand: the rebuild works from unit positions, so the old tile empties by
  // itself.
  RefreshUnitAndFogMaps();
  RefreshUnitSprites();
}

// --- The scan over all controllers -----------------------------------------

void ScanNotMoving(Proc* proc) {
  const EventMoveControl* ctl = ControlOf(proc);
  if (ctl->unit && UnitCharacterNumber(ctl->unit) == EventMoveScanCharacter()) EventMoveScanResult() = 0;
}

// The index counts finished legs, so awaiting point 0 is satisfied once the index is 1, when the
// unit has arrived there.
void ScanPassedPoint(Proc* proc) {
  const EventMoveControl* ctl = ControlOf(proc);
  if (ctl->unit && UnitCharacterNumber(ctl->unit) == EventMoveScanCharacter() &&
      ctl->index > EventMoveScanPoint()) {
    EventMoveScanResult() = 1;
  }
}

// Decides whether a point's wait is over. No awaited character means no wait, and a character
// without a controller counts as arrived. Otherwise the first scan has left the result at 0, which
// the second scan needs as its starting value.
bool AwaitIsOver(const EventMovePoint* point) {
  const int character = EventMovePointAwaitedCharacter(point);
  if (!character) return true;
  EventMoveScanCharacter() = static_cast<uint8_t>(character);
  EventMoveScanResult() = 1;
  ProcForEachWithScript(kEventMoveScript, ScanNotMoving);
  if (EventMoveScanResult()) return true;
  const int awaited = EventMovePointAwaitedPoint(point);
  // Waiting for the end of a movement is met only when the controller is gone, which the first
  // scan has just ruled out.
  if (awaited == kAwaitMovementEnd) return false;
  EventMoveScanPoint() = static_cast<uint16_t>(awaited);
  ProcForEachWithScript(kEventMoveScript, ScanPassedPoint);
  return EventMoveScanResult() != 0;
}

// --- Legs ---------------------------------------------------------------------

// Flood from the unit's tile with the class's own costs and write the step
// path back from the target into the script buffer.
void BuildScript(MapUnit* unit, int* tx, int* ty, bool freeTile) {
  const int8_t* costs = WidenRomAddress<int8_t>(unit->unitClass ? unit->unitClass->moveCosts[0] : 0);
  uint8_t* script = gBattleMapGrids.MoveScriptBuffer;
  // An empty script is stored first, so a unit without a cost table gets no steps instead of those
  // left by an earlier path.
  script[0] = kStepEnd;
  if (!costs) return;
  if (!freeTile) {
    GenerateRangeMapWithCosts(unit->x, unit->y, costs);
    BuildMovementPath(*tx, *ty, script);
    return;
  }
  // The search for a free tile needs the real terrain under blockers; they are cleared again at
  // the end, so no return may be added between the two calls.
  RestoreTerrainAtBlockers();
  bool raised = false;
  if (OnMap(*tx, *ty) && gBattleMapGrids.TerrainMap[*ty][*tx] != 0) {
    int nx = *tx;
    int ny = *ty;
    // The target is passed back to the caller, which has to record the tile actually walked to.
    if (FindNearestFreeTileForUnit(unit, *tx, *ty, &nx, &ny)) {
      *tx = nx;
      *ty = ny;
    }
  } else if (OnMap(*tx, *ty)) {
    // Terrain 0 is replaced by 1 for the length of the flood so that the path can reach the
    // target. The target is not moved in this branch, so the same cell is reset afterwards.
    gBattleMapGrids.TerrainMap[*ty][*tx] = 1;
    raised = true;
  }
  GenerateRangeMapWithCosts(unit->x, unit->y, costs);
  BuildMovementPath(*tx, *ty, script);
  if (raised) gBattleMapGrids.TerrainMap[*ty][*tx] = 0;
  ClearTerrainAtBlockers();
}

void StartLeg(EventMoveControl* ctl) {
  MapUnit* unit = ctl->unit;
  // The unit's own claim is lifted while its path is built and set again afterwards, so it does
  // not stand in its own way.
  SetReservation(ctl->finalX, ctl->finalY, 0);
  const EventMovePoint* point = PointAt(ctl, ctl->index);
  int tx = 0;
  int ty = 0;
  int flags = ctl->flags;
  // Points along the way are taken literally. The last leg uses the tile resolved in Setup,
  // because resolving again could pick a different random neighbour from the one claimed.
  if (ctl->index + 1 < ctl->count) {
    tx = EventMovePointX(point);
    ty = EventMovePointY(point);
    flags &= ~kMoveEndOnFreeTile;
  } else {
    tx = ctl->finalX;
    ty = ctl->finalY;
    if (flags & kMoveEndNextToTile) flags &= ~kMoveEndOnFreeTile;
  }
  BuildScript(unit, &tx, &ty, flags & kMoveEndOnFreeTile);
  SetReservation(ctl->finalX, ctl->finalY, UnitCharacterNumber(unit));
  // A point on the tile where the unit already stands starts no walk; its delay and awaited
  // character still take effect.
  if (tx == ctl->atX && ty == ctl->atY) return;

  MoveUnit* mu = ctl->mu;
  MoveUnitShow(mu);
  MoveUnitRunScript(mu, gBattleMapGrids.MoveScriptBuffer);
  // Speeds have six bits, 0 to 0x3F, so 0x40 is free to mark a fixed speed: speed 5 becomes 0x45.
  MoveUnitSetSpeed(mu, EventMovePointSpeed(point) | (ctl->flags & kMoveFixedSpeed ? kSingleSpeedFixed : 0));
  mu->cameraFollow = ctl->flags & kMoveCameraFollows ? 1 : 0;
  HideUnitSprite(unit);
  unit->state |= kUnitHidden;
  // Uses the unit's position, which is still the leg's start; WaitLegEnd updates it on arrival. A
  // pause may have put the unit back into this cell.
  ClearUnitCellIfOwn(unit);
  RefreshUnitSprites();
  ctl->atX = static_cast<uint8_t>(tx);
  ctl->atY = static_cast<uint8_t>(ty);
}

// Returns 1 to be run again and 0 to let the script go on. The hurry check comes first, so a
// hurried movement ends even while it awaits another unit.
int WaitAndStart(Proc* proc) {
  EventMoveControl* ctl = ControlOf(proc);
  MoveUnitSortPriorities();
  if (ctl->mu->hurry) {
    ProcGotoLabel(proc, kMoveLabelEnd);
    return 0;
  }
  if (AwaitIsOver(PointAt(ctl, ctl->index))) {
    // The delay counts down only once the awaited unit is done, by 1 a run or by 4 with A held. A
    // delay of 10 then goes 6, 2, -2 and takes three runs instead of ten; a delay of 0 starts the
    // leg at once.
    ctl->delay = static_cast<int16_t>(ctl->delay - (gKeyState && (gKeyState->held & kHeldA) ? 4 : 1));
    if (ctl->delay <= 0) {
      StartLeg(ctl);
      return 0;
    }
  }
  // During a pause between legs the unit is shown as a normal unit on the tile it reached and
  // occupies that cell. Before the first leg it stays as Setup left it.
  if (ctl->index > 0) {
    MapUnit* unit = ctl->unit;
    ShowUnitSprite(unit);
    unit->state &= ~kUnitHidden;
    MoveUnitHide(ctl->mu);
    PutUnitCell(unit);
    RefreshUnitSprites();
  }
  return 1;
}

int WaitLegEnd(Proc* proc) {
  EventMoveControl* ctl = ControlOf(proc);
  MoveUnitSortPriorities();
  // The position is written on arrival, not per step, so during a leg the unit's coordinates still
  // name the tile it left.
  if (ctl->mu->state != kMoveUnitIdle) return 1;
  ctl->unit->x = ctl->atX;
  ctl->unit->y = ctl->atY;
  ++ctl->index;
  if (ctl->index >= ctl->count || ctl->mu->hurry) {
    ProcGotoLabel(proc, kMoveLabelEnd);
    return 0;
  }
  // A delay belongs to the point ahead: it is waited out before the leg towards that point.
  ctl->delay = static_cast<int16_t>(EventMovePointDelay(PointAt(ctl, ctl->index)));
  return 0;
}

// Puts the unit on its final tile and gives back the moving sprite and the path buffer. It is
// registered as the script's end handler, so both the normal and the hurried route lead here.
void Finish(Proc* proc) {
  EventMoveControl* ctl = ControlOf(proc);
  MapUnit* unit = ctl->unit;
  if (ctl->mu && ctl->mu->hurry && ctl->count >= 1) {
    // The unit's claim has to go before the destination is resolved again, or its own tile would
    // count as taken. PlaceAt starts from the path's last point, so with kMoveEndNextToTile it may
    // choose another neighbour than the one claimed.
    SetReservation(ctl->finalX, ctl->finalY, 0);
    const EventMovePoint* last = PointAt(ctl, ctl->count - 1);
    PlaceAt(unit, EventMovePointX(last), EventMovePointY(last), ctl->flags & ~kMoveEndOnFreeTile);
  } else {
    unit->x = ctl->finalX;
    unit->y = ctl->finalY;
    SyncRescuedPosition(unit);
    ShowUnitSprite(unit);
    unit->state &= ~kUnitHidden;
    PutUnitCell(unit);
    RefreshUnitAndFogMaps();
    RefreshUnitSprites();
  }
  MoveUnitEnd(ctl->mu);
  MoveUnitSortPriorities();
  // A path of one point uses no shared buffer and has -1 here.
  if (ctl->pathBuffer >= 0) EventMovePathBusyMask() &= static_cast<uint8_t>(~(1u << ctl->pathBuffer));
}

// Needs the points in place. The destination is resolved while the unit still occupies its cell,
// so its own tile is not offered as a free neighbour.
void Setup(EventMoveControl* ctl) {
  MapUnit* unit = ctl->unit;
  const EventMovePoint* last = PointAt(ctl, ctl->count - 1);
  int fx = EventMovePointX(last);
  int fy = EventMovePointY(last);
  ResolveEventMoveDestination(unit, &fx, &fy, ctl->flags);
  ctl->mu = MoveUnitSpawnForUnit(unit);
  ctl->index = 0;
  ctl->delay = static_cast<int16_t>(EventMovePointDelay(PointAt(ctl, 0)));
  ctl->finalX = static_cast<uint8_t>(fx);
  ctl->finalY = static_cast<uint8_t>(fy);
  ctl->atX = unit->x;
  ctl->atY = unit->y;
  HideUnitSprite(unit);
  unit->state |= kUnitHidden;
  ClearUnitCellIfOwn(unit);
  // A walk that ends normally leaves its claim behind, so a claim on the start tile is cleared
  // here. The new claim comes second and therefore survives when start and destination are the
  // same.
  SetReservation(unit->x, unit->y, 0);
  SetReservation(fx, fy, UnitCharacterNumber(unit));
  MoveUnitHide(ctl->mu);
}

// Takes the lowest clear bit of the busy mask; -1 means all buffers are in use.
int FreePathBuffer() {
  for (int n = 0; n < kEventMovePathBuffers; ++n) {
    if (!(EventMovePathBusyMask() & (1u << n))) return n;
  }
  return -1;
}

}  // namespace

// The first wait stands before the loop; after that each round waits for the leg's end and then
// for the next start. Label 0 is the loop, and the other label is where hurried or finished
// movements jump.
const ProcCommand kEventMoveScript[] = {
    ProcCmdName("E_MuCtr"),
    ProcCmdSetOnEnd(Finish),
    ProcCmdYield(),
    ProcCmdRepeatWhile(WaitAndStart),
    ProcCmdLabel(0),
    ProcCmdRepeatWhile(WaitLegEnd),
    ProcCmdRepeatWhile(WaitAndStart),
    ProcCmdGoto(0),
    ProcCmdLabel(kMoveLabelEnd),
    ProcCmdEnd(),
};

// Packs x into bits 0 to 5, y into 6 to 11, speed into 12 to 17 and the awaited character into the
// top byte, low byte first. For x 3, y 5 and speed 2 the word is 0x2143, stored as 43 21 00 00.
// Larger values are cut off, so x 64 becomes 0.
EventMovePoint MakeEventMovePoint(int x, int y, int speed, int awaitedCharacter, int awaitedPoint,
                                  int delay) {
  const uint32_t word = static_cast<uint32_t>((x & 0x3F) | (y & 0x3F) << 6 | (speed & 0x3F) << 12) |
                        static_cast<uint32_t>(awaitedCharacter & 0xFF) << 24;
  EventMovePoint point{};
  for (int n = 0; n < 4; ++n) point.word[n] = static_cast<uint8_t>(word >> (8 * n));
  point.awaitedPoint[0] = static_cast<uint8_t>(awaitedPoint);
  point.awaitedPoint[1] = static_cast<uint8_t>(awaitedPoint >> 8);
  point.delay[0] = static_cast<uint8_t>(delay);
  point.delay[1] = static_cast<uint8_t>(delay >> 8);
  return point;
}

int EventMovePointX(const EventMovePoint* point) { return static_cast<int>(Word(point) & 0x3F); }
int EventMovePointY(const EventMovePoint* point) { return static_cast<int>(Word(point) >> 6 & 0x3F); }
int EventMovePointSpeed(const EventMovePoint* point) { return static_cast<int>(Word(point) >> 12 & 0x3F); }
int EventMovePointAwaitedCharacter(const EventMovePoint* point) { return point->word[3]; }
int EventMovePointAwaitedPoint(const EventMovePoint* point) { return Read16(point->awaitedPoint); }
int EventMovePointDelay(const EventMovePoint* point) { return Read16(point->delay); }

// Adjusts a wanted tile in place and leaves it as it was when nothing better is found.
// kMoveEndNextToTile takes precedence over kMoveEndOnFreeTile.
void ResolveEventMoveDestination(const MapUnit* unit, int* x, int* y, int flags) {
  const int tx = *x;
  const int ty = *y;
  if (flags & kMoveEndNextToTile) {
    const int8_t* costs = UnitMoveCostTable(unit);
    if (!costs) return;
    // The flood starts at the target, so a neighbour qualifies only if this unit could walk
    // between the two; it overwrites the range grid.
    GenerateRangeMapWithCosts(tx, ty, costs);
    static constexpr int kNeighbours[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                              {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
    int candidates[8];
    int count = 0;
    const BattleMapGrids& g = gBattleMapGrids;
    for (int n = 0; n < 8; ++n) {
      const int nx = tx + kNeighbours[n][0];
      const int ny = ty + kNeighbours[n][1];
      if (!OnMap(nx, ny)) continue;
      // Claimed tiles are excluded along with occupied ones, which keeps two units walking at the
      // same time from choosing the same neighbour.
      if (g.UnitMap[ny][nx] || g.AuxMap[ny][nx] || g.HiddenMap[ny][nx] || g.RangeMap[ny][nx] == 0xFF)
        continue;
      candidates[count++] = n;
    }
    if (count == 0) return;
    const int chosen = candidates[RandomBelow(count)];
    *x = tx + kNeighbours[chosen][0];
    *y = ty + kNeighbours[chosen][1];
    return;
  }
  if ((flags & kMoveEndOnFreeTile) && OnMap(tx, ty) && gBattleMapGrids.TerrainMap[ty][tx] != 0) {
    int nx = tx;
    int ny = ty;
    if (FindNearestFreeTileForUnit(unit, tx, ty, &nx, &ny)) {
      *x = nx;
      *y = ny;
    }
  }
}

// Null does not mean that the unit stayed put: when resources run out it has already been placed
// at its destination.
Proc* StartEventUnitMovement(MapUnit* unit, const EventMovePoint* points, int count, int flags) {
  if (!unit || !points || count <= 0) {
    LogWarning("unit movement of %d points: nothing starts", count);
    return nullptr;
  }
  if (count > kEventMovePathPoints) {
    LogWarning("unit movement of %d points: the first %d are walked", count, kEventMovePathPoints);
    count = kEventMovePathPoints;
  }
  // Only paths of several points need a shared buffer; a single point is kept inside the
  // controller.
  const int buffer = count > 1 ? FreePathBuffer() : -1;
  if ((count > 1 && buffer < 0) || !MoveUnitHasFreeSlot()) {
    LogWarning("unit movement without a free %s: the unit is placed at once",
               count > 1 && buffer < 0 ? "path buffer" : "moving unit");
    MoveEventUnitAlongPath(unit, points, count, flags);
    return nullptr;
  }
  Proc* proc = ProcSpawn(kEventMoveScript, kEventMoveTree);
  if (!proc) return nullptr;
  EventMoveControl* ctl = ControlOf(proc);
  *ctl = {};
  ctl->unit = unit;
  ctl->count = static_cast<uint16_t>(count);
  ctl->flags = static_cast<uint16_t>(flags);
  ctl->pathBuffer = static_cast<int8_t>(buffer);
  if (count == 1) {
    ctl->inlinePoint = points[0];
    ctl->points = &ctl->inlinePoint;
  } else {
    EventMovePoint* copy = EventMovePathBuffer(buffer);
    // The path is copied, so the caller's array may vanish after the call, and the buffer is
    // marked busy until Finish releases it.
    std::memcpy(copy, points, sizeof(EventMovePoint) * static_cast<size_t>(count));
    EventMovePathBusyMask() |= static_cast<uint8_t>(1u << buffer);
    ctl->points = copy;
  }
  Setup(ctl);
  if (!ctl->mu) {
    ProcTerminate(proc);
    return nullptr;
  }
  return proc;
}

Proc* StartEventUnitMoveToTile(MapUnit* unit, int x, int y, int speed, int flags) {
  const EventMovePoint point = MakeEventMovePoint(x, y, speed, 0, 0, 0);
  return StartEventUnitMovement(unit, &point, 1, flags);
}

bool IsEventUnitMovementRunning() { return ProcFindByScript(kEventMoveScript) != nullptr; }

// Does not block: it passes the request on and returns. A controller whose moving unit has its
// hurry field set goes to its end label at its next check.
void WaitAllMoveUnits() { MoveUnitHurryAll(); }

void MoveEventUnitAlongPath(MapUnit* unit, const EventMovePoint* points, int count, int flags) {
  if (!unit || !points || count <= 0) return;
  // Cut at the same length as a walked path, so both forms end on the same point.
  if (count > kEventMovePathPoints) count = kEventMovePathPoints;
  const EventMovePoint* last = &points[count - 1];
  PlaceAt(unit, EventMovePointX(last), EventMovePointY(last), flags);
}

void MoveEventUnitTo(MapUnit* unit, int x, int y, int flags) {
  const EventMovePoint point = MakeEventMovePoint(x, y, 0, 0, 0, 0);
  MoveEventUnitAlongPath(unit, &point, 1, flags);
}

// Finds where a defined unit will end up, without moving it. The definition's own tile, x in bits
// 8 to 13 and y in 14 to 19, is the answer when there is no usable path: 0x14300 gives x 3, y 5.
void GetUnitDefinitionDestination(const UnitDefinition* definition, int* x, int* y, int flag) {
  const uint32_t word = UnitDefinitionWord(definition);
  *x = static_cast<int>(word >> 8 & 0x3F);
  *y = static_cast<int>(word >> 14 & 0x3F);
  int count = definition->pathCount;
  if (count == 0) return;
  if (count > kEventMovePathPoints) count = kEventMovePathPoints;
  const uint32_t address = UnitDefinitionPath(definition);
  // The sum is done in 64 bits so that an address near the top of the 32-bit range cannot wrap
  // around and pass the check.
  const uint64_t romEnd = uint64_t{kRomBase} + InstalledRomSize();
  if (address < kRomBase || uint64_t{address} + 8u * static_cast<uint32_t>(count) > romEnd) {
    LogWarning("unit definition of character %d: path at 0x%08X is outside the ROM; no path",
               definition->character, address);
    return;
  }
  const EventMovePoint* last = WidenRomAddress<EventMovePoint>(address) + (count - 1);
  *x = EventMovePointX(last);
  *y = EventMovePointY(last);
  const MapUnit* unit = UnitBySlot(definition->character);
  if (!unit || !unit->character) {
    LogWarning("unit definition of character %d: no unit in its slot; the path's last tile",
               definition->character);
    return;
  }
  // Bit 22 of the definition asks for a neighbouring tile. That choice is random, so repeated
  // calls can give different answers.
  const int flags = (word & (1u << 22) ? kMoveEndNextToTile : 0) | (flag ? kMoveEndOnFreeTile : 0);
  ResolveEventMoveDestination(unit, x, y, flags);
}
