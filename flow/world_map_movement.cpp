#include "flow/world_map_movement.h"

#include <initializer_list>

#include "engine/core/proc.h"
#include "flow/world_map_units.h"
#include "port/core/not_built.h"

namespace {

constexpr const char* kMovementFeature = "world map";

void Record(const char* routine, std::initializer_list<int32_t> arguments) {
  NotBuilt(kMovementFeature, routine, arguments);
}

}  // namespace

// NOT BUILT YET: the movers and the container.
constexpr ProcCommand kGmapMuScript[] = {ProcCmdName("Gmap MU"), ProcCmdHalt(), ProcCmdEnd()};
constexpr ProcCommand kGmapMuPrimScript[] = {ProcCmdName("Gmap MU prim"), ProcCmdHalt(), ProcCmdEnd()};
constexpr ProcCommand kGmapAutoMuScript[] = {ProcCmdName("Gmap Auto Mu"), ProcCmdEnd()};

// NOT BUILT YET: the container.
Proc* StartGmapMu(Proc*) { return nullptr; }
// NOT BUILT YET: the movers.
void CreateWorldMapUnitMovers(Proc*) {}
Proc* FindWorldMapUnitsProc() { return ProcFindByScript(kGmapMuScript); }
// NOT BUILT YET: the movers.
WorldMapUnitMover* WorldMapUnitMoverOf(Proc*, int) { return nullptr; }
// NOT BUILT YET: the movers.
Proc* WorldMapMoverSprites(Proc*) { return FindGmapUnitContainer(); }

// NOT BUILT YET: the slot operations.
void PlaceWorldMapUnit(Proc*, int slot, bool byClass, int id, int paletteType, int node) {
  Record("PlaceWorldMapUnit", {slot, byClass, id, paletteType, node});
}
void PlaceWorldMapUnitByClass(Proc* container, int slot, int classId, int paletteType, int node) {
  PlaceWorldMapUnit(container, slot, true, classId, paletteType, node);
}
void PlaceWorldMapUnitByCharacter(Proc* container, int slot, int character, int paletteType, int node) {
  PlaceWorldMapUnit(container, slot, false, character, paletteType, node);
}
// NOT BUILT YET: the slot operations.
void RemoveWorldMapUnitSlot(Proc*, int slot) { Record("RemoveWorldMapUnit", {slot}); }
// NOT BUILT YET: the slot operations.
void ShowWorldMapUnitSlot(Proc*, int slot) { Record("ShowWorldMapUnit", {slot}); }
// NOT BUILT YET: the slot operations.
void HideWorldMapUnitSlot(Proc*, int slot) { Record("HideWorldMapUnit", {slot}); }
// NOT BUILT YET: the slot operations.
void SetWorldMapUnitPosition(Proc*, int slot, int x, int y) {
  Record("SetWorldMapUnitPosition", {slot, x, y});
}
// NOT BUILT YET: the slot operations.
void PlaceWorldMapUnitAtNode(Proc*, int slot, int node) { Record("PlaceWorldMapUnitAtNode", {slot, node}); }
// NOT BUILT YET: the slot operations.
void GetWorldMapUnitSpritePosition(Proc*, int, int* x, int* y) {
  *x = 0;
  *y = 0;
}
// NOT BUILT YET: the slot operations.
void GetWorldMapUnitPosition(Proc*, int, int* x, int* y) {
  *x = 0;
  *y = 0;
}
// NOT BUILT YET: the slot operations.
void PauseWorldMapUnit(Proc*, int) {}
// NOT BUILT YET: the slot operations.
void ResumeWorldMapUnit(Proc*, int) {}
// NOT BUILT YET: the slot operations.
void SetWorldMapUnitTranslucent(Proc*, int, bool) {}
// NOT BUILT YET: the slot operations.
void SetWorldMapUnitCameraFollow(Proc*, int, bool) {}
// NOT BUILT YET: nothing moves.
bool IsWorldMapUnitMoving(Proc*, int) { return false; }
// NOT BUILT YET: nothing moves.
void FinishWorldMapUnitMove(Proc*) {}
// NOT BUILT YET: nothing moves.
void FinishWorldMapUnitMoves(Proc*, int) {}
// NOT BUILT YET: the unit fades.
void FadeInWorldMapUnit(Proc*, int slot, int frames) { Record("FadeInWorldMapUnit", {slot, frames}); }
// NOT BUILT YET: the unit fades.
void FadeOutWorldMapUnit(Proc*, int slot, int frames) { Record("FadeOutWorldMapUnit", {slot, frames}); }
bool IsWorldMapUnitFading() { return FindGmapUnitFade() != nullptr; }
// NOT BUILT YET: the blink.
void SetWorldMapUnitBlink(Proc*, int slot) { Record("SetWorldMapUnitBlink", {slot}); }
// NOT BUILT YET: the blink.
void ClearWorldMapUnitBlink(Proc*, int slot) { Record("ClearWorldMapUnitBlink", {slot}); }
// NOT BUILT YET: nothing moves.
void StartWorldMapUnitRouteMove(Proc*, const WorldMapRouteMove*) {}
// NOT BUILT YET: nothing moves.
void StartWorldMapUnitPointMove(Proc*, const WorldMapPointMove*) {}

// NOT BUILT YET: the wrappers.
void ShowWorldMapUnitAtNode(int slot, int classId, int paletteType, int node) {
  Record("ShowWorldMapUnitAtNode", {slot, classId, paletteType, node});
}
// NOT BUILT YET: the wrappers.
void ShowWorldMapUnitAtNodeAlt(int slot, int character, int paletteType, int node) {
  Record("ShowWorldMapUnitAtNodeAlt", {slot, character, paletteType, node});
}
// NOT BUILT YET: the wrappers.
void RemoveWorldMapUnit(int slot) { RemoveWorldMapUnitSlot(FindWorldMapUnitsProc(), slot); }
// NOT BUILT YET: the wrappers.
void ShowWorldMapUnit(int slot) { ShowWorldMapUnitSlot(FindWorldMapUnitsProc(), slot); }
// NOT BUILT YET: the wrappers.
void HideWorldMapUnit(int slot) { HideWorldMapUnitSlot(FindWorldMapUnitsProc(), slot); }
// NOT BUILT YET: the wrappers.
void RefreshWorldMapUnit(int slot) { Record("RefreshWorldMapUnit", {slot}); }

// NOT BUILT YET: the distance.
uint16_t WorldPointDistance(int, int, int, int, int) { return 0; }
// NOT BUILT YET: the keys.
int RouteKeyframes(int, int, int, int, int16_t*, int32_t*) { return 0; }
// NOT BUILT YET: the direction.
int WorldMapWalkDirection(int, int) { return 0; }
// NOT BUILT YET: the footsteps.
const WorldMapFootstepPattern* WorldMapFootstepPatternOfClass(int) { return &kWorldMapFootstepPatterns[0]; }
// NOT BUILT YET: the footsteps.
void PlayWorldMapFootstep(Proc*) {}

// NOT BUILT YET: a unit's scripted walk along a route.
Proc* StartGmapAutoMuAlongRoute(const GmapAutoMuRouteRequest* request, int options, Proc*) {
  Record("StartGmapAutoMuAlongRoute", {request->slot, request->hurry, request->fromNode, request->toNode,
                                       request->delay, request->duration, options});
  return nullptr;
}
// NOT BUILT YET: a unit's scripted straight walk.
Proc* StartGmapAutoMuToPoint(const GmapAutoMuPointRequest* request, int options, Proc*) {
  Record("StartGmapAutoMuToPoint",
         {request->slot, request->curvePower, request->hurry, request->fromX, request->fromY, request->toX,
          request->toY, request->delay, request->duration, options});
  return nullptr;
}
// NOT BUILT YET: ending a walk.
void EndGmapAutoMu(int slot) { Record("EndGmapAutoMu", {slot}); }
// NOT BUILT YET: no walk runs; the answer is a mask, one bit per unit slot.
bool IsGmapAutoMuActive(int slot) {
  const uint32_t walking =
      static_cast<uint32_t>(NotBuiltAnswer(kMovementFeature, "IsGmapAutoMuActive", 0)) & 0xFF;
  if (slot < 0) return walking != 0;
  return slot < 32 && (walking & (1u << slot));
}
