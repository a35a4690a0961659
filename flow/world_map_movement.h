// The world map's unit movement: a container process ("Gmap MU") keeps one
// mover ("Gmap MU prim") per unit slot of the world-map record. A mover walks
// its unit along a route through the route's bend points or in a straight
// line, turns the sprite to the walking direction, plays footsteps and may
// drag the camera along. The slot operations place, show, hide, remove, fade
// and move units; "Gmap Auto Mu" performs one scripted move for the events.
#pragma once

#include <cstdint>

#include "data/world_map_tables.h"

struct Proc;
struct ProcCommand;

constexpr int kWorldMapMoverCount = 7;
constexpr int kWorldMapUnitYOffset = 6;  // a unit's sprite stands 6 pixels below its world point
constexpr int kWorldMapMaxRouteKeys = 8;

// Mover flags.
constexpr uint8_t kMoverMoving = 0x01;
constexpr uint8_t kMoverPaused = 0x02;
constexpr uint8_t kMoverHurry = 0x04;  // A held adds 2 frames per frame
constexpr uint8_t kMoverCameraFollows = 0x08;
constexpr uint8_t kMoverTurns = 0x10;  // turn the sprite by direction and set the end animation
constexpr uint8_t kMoverFootsteps = 0x20;

// Mover modes.
constexpr uint8_t kMoverIdle = 0;
constexpr uint8_t kMoverRoute = 1;
constexpr uint8_t kMoverPoint = 2;

// World-map record unit-slot flags beside kWorldMapUnitClassId.
constexpr uint8_t kWorldMapUnitShown = 0x1;

// Walking animations by direction.
constexpr int kWorldMapWalkLeft = 0;
constexpr int kWorldMapWalkRight = 1;
constexpr int kWorldMapWalkDown = 2;
constexpr int kWorldMapWalkUp = 3;

constexpr int8_t kMoverNoSlot = -1;  // the slot was removed (255 as a byte)

// User area of "Gmap MU prim".
struct WorldMapUnitMover {
  uint8_t flags;
  int8_t slot;    // world-map record unit slot 0..6
  int8_t sprite;  // unit-sprite container slot; negative: none
  uint8_t mode;
  int8_t fromNode;
  int8_t toNode;
  uint8_t curvePower;
  uint8_t footstepCounter;
  int8_t startAnimation;  // negative: no change
  int8_t endAnimation;
  int8_t history[3][2];  // the last per-frame displacements, oldest first
  int16_t historyLength;
  int16_t delay;
  int16_t lastX;
  int16_t lastY;
  int16_t fromX;
  int16_t fromY;
  int16_t toX;
  int16_t toY;
  int32_t total;
  int32_t elapsed;
};

// User area of "Gmap MU".
struct WorldMapMuContainer {
  Proc* movers[kWorldMapMoverCount];
};

// A route move between two nodes. A negative duration d lasts the default
// length (0.8 frames per pixel of straight distance) times -d.
struct WorldMapRouteMove {
  uint8_t slot;
  uint8_t hurry;
  uint8_t footsteps;
  int8_t startAnimation;  // negative: no change
  int8_t endAnimation;
  int16_t fromNode;
  int16_t toNode;
  int16_t delay;
  int32_t duration;
};

// A straight move between two world points on an ease-in-out curve; a
// negative duration lasts the default length.
struct WorldMapPointMove {
  uint8_t slot;
  uint8_t curvePower;
  uint8_t hurry;
  uint8_t footsteps;
  int8_t startAnimation;
  int8_t endAnimation;
  int16_t fromX;
  int16_t fromY;
  int16_t toX;
  int16_t toY;
  int16_t delay;
  int32_t duration;
};

extern const ProcCommand kGmapMuScript[];
extern const ProcCommand kGmapMuPrimScript[];
extern const ProcCommand kGmapAutoMuScript[];

// Container. The movers are started as children of the container's parent
// (the world-map main process) and reach the unit-sprite container through
// it.
Proc* StartGmapMu(Proc* main);
void CreateWorldMapUnitMovers(Proc* container);
// The running map-unit container; null when none runs.
Proc* FindWorldMapUnitsProc();
WorldMapUnitMover* WorldMapUnitMoverOf(Proc* container, int slot);  // null outside 0..6
// The unit-sprite container a mover draws through.
Proc* WorldMapMoverSprites(Proc* mover);

// Slot operations. A slot given as 0..6 should hold a sprite unless stated;
// one that does not is ignored (logged once). A negative slot, where stated,
// means every slot that holds a sprite.
void PlaceWorldMapUnit(Proc* container, int slot, bool byClass, int id, int paletteType, int node);
void PlaceWorldMapUnitByClass(Proc* container, int slot, int classId, int paletteType, int node);
void PlaceWorldMapUnitByCharacter(Proc* container, int slot, int character, int paletteType, int node);
void RemoveWorldMapUnitSlot(Proc* container, int slot);
void ShowWorldMapUnitSlot(Proc* container, int slot);  // negative: all
void HideWorldMapUnitSlot(Proc* container, int slot);  // negative: all
void SetWorldMapUnitPosition(Proc* container, int slot, int x, int y);
void PlaceWorldMapUnitAtNode(Proc* container, int slot, int node);  // the slot's node is kept
void GetWorldMapUnitSpritePosition(Proc* container, int slot, int* x, int* y);
void GetWorldMapUnitPosition(Proc* container, int slot, int* x, int* y);
void PauseWorldMapUnit(Proc* container, int slot);
void ResumeWorldMapUnit(Proc* container, int slot);
void SetWorldMapUnitTranslucent(Proc* container, int slot, bool on);
void SetWorldMapUnitCameraFollow(Proc* container, int slot, bool on);
bool IsWorldMapUnitMoving(Proc* container, int slot);  // negative: any
void FinishWorldMapUnitMove(Proc* mover);
void FinishWorldMapUnitMoves(Proc* container, int slot);  // negative: all
void FadeInWorldMapUnit(Proc* container, int slot, int frames);
void FadeOutWorldMapUnit(Proc* container, int slot, int frames);
bool IsWorldMapUnitFading();  // a unit fade runs
void SetWorldMapUnitBlink(Proc* container, int slot);
void ClearWorldMapUnitBlink(Proc* container, int slot);
void StartWorldMapUnitRouteMove(Proc* container, const WorldMapRouteMove* move);
void StartWorldMapUnitPointMove(Proc* container, const WorldMapPointMove* move);

// The same through the running container.
void ShowWorldMapUnitAtNode(int slot, int classId, int paletteType, int node);
void ShowWorldMapUnitAtNodeAlt(int slot, int character, int paletteType, int node);
void RemoveWorldMapUnit(int slot);
void ShowWorldMapUnit(int slot);  // negative: all
void HideWorldMapUnit(int slot);  // negative: all
void RefreshWorldMapUnit(int slot);

// BiosSquareRoot of the squared distance shifted left: shift 2 gives twice
// the distance, 4 four times, 8 sixteen times.
uint16_t WorldPointDistance(int x1, int y1, int x2, int y2, int shift);

// The keys of a route move from node `from` to node `to` over `total`
// frames, points shifted left by `shift`; the key count, 0 when no route
// joins the nodes.
int RouteKeyframes(int from, int to, int total, int shift, int16_t times[kWorldMapMaxRouteKeys],
                   int32_t points[kWorldMapMaxRouteKeys * 2]);

// The walking animation for a direction angle (0x10000 a turn, 0 right,
// 0x4000 down): up and down each take 0x1A00 of the turn around their axis.
int WorldMapDirectionOfAngle(uint16_t angle);
// A moving unit's follow-up after its sprite moved this frame: direction
// history, footsteps, turning, camera.
void StepWorldMapUnits(Proc* mover);

// Footsteps.
const WorldMapFootstepPattern* WorldMapFootstepPatternOfClass(int classId);
void PlayWorldMapFootstep(Proc* mover);

// Gmap Auto Mu: one scripted move of a unit, with optional fades. With a
// parent it is a blocking child of it, otherwise it runs in tree 3.
constexpr int kGmapAutoMuFadeIn = 0x1;
constexpr int kGmapAutoMuFadeOutAndHide = 0x2;
constexpr int kGmapAutoMuFootsteps = 0x4;
struct GmapAutoMuRouteRequest {
  uint8_t slot;
  uint8_t hurry;
  int16_t fromNode;  // the low byte is used
  int16_t toNode;
  int16_t delay;
  int16_t duration;  // negative: the default length times -duration
};
struct GmapAutoMuPointRequest {
  uint8_t slot;
  uint8_t curvePower;
  uint8_t hurry;
  int16_t fromX;
  int16_t fromY;
  int16_t toX;
  int16_t toY;
  int16_t delay;
  int16_t duration;  // negative: the default length
};
Proc* StartGmapAutoMuAlongRoute(const GmapAutoMuRouteRequest* request, int options, Proc* parent);
Proc* StartGmapAutoMuToPoint(const GmapAutoMuPointRequest* request, int options, Proc* parent);
void EndGmapAutoMu(int slot);       // negative: all; ending one completes its move
bool IsGmapAutoMuActive(int slot);  // negative: any
