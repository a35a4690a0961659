// Path-driven unit movement: events walk units along lists of path points.
// One "E_MuCtr" controller per unit builds a movement script for each leg
// from a flood fill, plays it on a moving unit, waits at points for a delay
// or for another unit, reserves the final tile so that other moving units
// keep off it, and puts the unit back on the map at the end. The instant
// forms place a unit at once.
#pragma once

#include <cstdint>

struct MapUnit;
struct MoveUnit;
struct Proc;
struct ProcCommand;
struct UnitDefinition;

// One point of a path, in the ROM or built in memory. The packed word holds
// x in bits 0-5, y in bits 6-11, the leg's speed setting in bits 12-17 and
// the awaited character in bits 24-31 (its byte 3).
struct EventMovePoint {
  uint8_t word[4];
  uint8_t awaitedPoint[2];  // 0xFFFF: until the awaited character's movement ended
  uint8_t delay[2];         // frames before this leg
};
static_assert(sizeof(EventMovePoint) == 8);

constexpr uint16_t kAwaitMovementEnd = 0xFFFF;

// Movement flags.
constexpr uint16_t kMoveEndOnFreeTile = 0x1;
constexpr uint16_t kMoveEndNextToTile = 0x2;
constexpr uint16_t kMoveCameraFollows = 0x4;
constexpr uint16_t kMoveFixedSpeed = 0x8;

// The user area of an E_MuCtr process.
struct EventMoveControl {
  MapUnit* unit;
  MoveUnit* mu;
  const EventMovePoint* points;
  uint16_t count;
  uint16_t index;
  int16_t delay;
  uint16_t flags;
  uint8_t finalX;
  uint8_t finalY;
  uint8_t atX;
  uint8_t atY;
  EventMovePoint inlinePoint;
  int8_t pathBuffer;  // -1: none
  uint8_t unused[3];
};
static_assert(sizeof(EventMoveControl) == 48);

extern const ProcCommand kEventMoveScript[];

EventMovePoint MakeEventMovePoint(int x, int y, int speed, int awaitedCharacter, int awaitedPoint, int delay);
int EventMovePointX(const EventMovePoint* point);
int EventMovePointY(const EventMovePoint* point);
int EventMovePointSpeed(const EventMovePoint* point);
int EventMovePointAwaitedCharacter(const EventMovePoint* point);
int EventMovePointAwaitedPoint(const EventMovePoint* point);
int EventMovePointDelay(const EventMovePoint* point);

// Starts a controller (null when none started: no points, or the unit was
// placed at once for want of a path buffer or a moving-unit slot).
Proc* StartEventUnitMovement(MapUnit* unit, const EventMovePoint* points, int count, int flags);
Proc* StartEventUnitMoveToTile(MapUnit* unit, int x, int y, int speed, int flags);
bool IsEventUnitMovementRunning();
void WaitAllMoveUnits();  // every controller ends at once

// Instant forms.
void MoveEventUnitAlongPath(MapUnit* unit, const EventMovePoint* points, int count, int flags);
void MoveEventUnitTo(MapUnit* unit, int x, int y, int flags);

// The tile a movement to (x, y) ends on under the flags.
void ResolveEventMoveDestination(const MapUnit* unit, int* x, int* y, int flags);

// Where a definition's unit stands: its own x and y without path points,
// else the last point resolved for the unit in the slot its character byte
// names (flags: bit 22 of its word ends next to the tile, `flag` on a free
// tile). A path outside the ROM counts as none; an empty slot keeps the last
// point's own tile.
void GetUnitDefinitionDestination(const UnitDefinition* definition, int* x, int* y, int flag);
