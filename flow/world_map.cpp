#include "flow/world_map.h"

#include <cstring>
#include <initializer_list>

#include "engine/core/proc.h"
#include "port/core/memory_map.h"

WorldMapStandIn gWorldMapStandIn;

namespace {

// The stand-in for the processes the queries find while their pieces run.
Proc gWorldMapStandInProc;

}  // namespace

void RecordWorldMapCall(const char* routine, std::initializer_list<int32_t> arguments) {
  WorldMapStandIn& standIn = gWorldMapStandIn;
  if (standIn.callCount >= 0 && standIn.callCount < kWorldMapCallCapacity) {
    WorldMapCall& call = standIn.calls[standIn.callCount];
    call.routine = routine;
    call.argumentCount = 0;
    for (const int32_t argument : arguments) {
      if (call.argumentCount == 8) break;
      call.arguments[call.argumentCount++] = argument;
    }
  }
  if (standIn.callCount < 0x7FFFFFFF) ++standIn.callCount;
}

namespace {

void Record(const char* routine, std::initializer_list<int32_t> arguments) {
  RecordWorldMapCall(routine, arguments);
}

bool RegionBit(uint32_t mask, int index) {
  if (index < 0) return mask != 0;
  return index < 32 && (mask & (1u << index));
}

uint32_t ClearRegionBit(uint32_t mask, int index) {
  if (index < 0) return 0;
  return index < 32 ? mask & ~(1u << index) : mask;
}

}  // namespace

void ResetWorldMapStandIn() {
  std::memset(&gWorldMapStandIn, 0, sizeof gWorldMapStandIn);
  std::memset(gWorldMapStandIn.nextStoryNode, 0xFF, sizeof gWorldMapStandIn.nextStoryNode);
  std::memset(gWorldMapStandIn.nodeChapter, 0xFF, sizeof gWorldMapStandIn.nodeChapter);
}

// NOT BUILT YET: the world map; only the stand-ins are reset.
void ResetWorldMapState() { ResetWorldMapStandIn(); }
// NOT BUILT YET: world-map nodes; there is no current node.
int GetChapterOfCurrentNode() { return -1; }
int GetChapterNodeKind() { return gWorldMapStandIn.chapterNodeKind; }
bool IsWorldMapMainActive() { return gWorldMapStandIn.mainActive != 0; }
void RedrawWorldMapRoutes() { Record("RedrawWorldMapRoutes", {}); }

// NOT BUILT YET: the world map's own use of its unit bytes; the copies are
// plain.
void ReadWorldMapUnitBytes(WorldMapState* state, const uint8_t* area) {
  std::memcpy(state->monsterVariants, area, kWorldMapUnitByteCount);
}

void WriteWorldMapUnitBytes(const WorldMapState* state, uint8_t* area) {
  std::memcpy(area, state->monsterVariants, kWorldMapUnitByteCount);
}

void SaveWorldMapRandomState(uint8_t out[6]) { std::memcpy(out, &GetWorldMapState().savedRandom, 6); }

void LoadWorldMapRandomState(const uint8_t state[6]) {
  std::memcpy(&GetWorldMapState().savedRandom, state, 6);
}

// NOT BUILT YET: the node and route tables; the stand-in's fields answer.
bool GetWorldMapNodePosition(int node, int* x, int* y) {
  if (node < 0 || node >= kWorldMapNodeCount) return false;
  *x = gWorldMapStandIn.nodeX[node];
  *y = gWorldMapStandIn.nodeY[node];
  return true;
}

bool GetWorldMapRouteNodes(int route, int* nodeA, int* nodeB) {
  if (route < 0 || route >= kWorldMapRouteCount) return false;
  *nodeA = gWorldMapStandIn.routeNodes[route][0];
  *nodeB = gWorldMapStandIn.routeNodes[route][1];
  return true;
}

int GetNextStoryNode(int node) {
  Record("GetNextStoryNode", {node});
  if (node < 0 || node >= kWorldMapNodeCount) return -1;
  return gWorldMapStandIn.nextStoryNode[node];
}

void ClearNodeVisitFlags() {
  Record("ClearNodeVisitFlags", {});
  WorldMapState& state = GetWorldMapState();
  for (uint8_t& node : state.nodeStates) node &= static_cast<uint8_t>(~kWorldMapNodeMarked);
}

int FindCurrentWorldMapNode(const WorldMapState* state) {
  for (int node = 0; node < kWorldMapNodeCount; ++node) {
    const uint8_t bits = kWorldMapNodeShown | kWorldMapNodeMarked;
    if ((state->nodeStates[node] & bits) == bits) return node;
  }
  return -1;
}

// NOT BUILT YET: the node table's chapter column for the current route; the
// stand-in's nodeChapter answers. The chapters a node's later visits play
// count as the node's first one.
int FindNodeOfChapter(int chapter) {
  if (chapter >= 37 && chapter <= 45) chapter = 36;
  if (chapter >= 47 && chapter <= 55) chapter = 46;
  for (int node = 0; node < kWorldMapNodeCount; ++node) {
    if (gWorldMapStandIn.nodeChapter[node] == chapter) return node;
  }
  return -1;
}

// NOT BUILT YET: the camera's own rules; the view is centred on the point
// and kept on the 480 by 320 picture.
void CenterCameraOnWorldPoint(int x, int y, int* cameraX, int* cameraY) {
  Record("CenterCameraOnWorldPoint", {x, y});
  int cx = x - 120;
  int cy = y - 80;
  cx = cx < 0 ? 0 : (cx > 240 ? 240 : cx);
  cy = cy < 0 ? 0 : (cy > 160 ? 160 : cy);
  *cameraX = cx;
  *cameraY = cy;
}

// NOT BUILT YET: the world map's processes. Each records its call; the
// pieces that "run" are the stand-in's flags, and ending a piece clears its
// flag.
Proc* FindWorldMapMainProc() { return gWorldMapStandIn.mainActive ? &gWorldMapStandInProc : nullptr; }
Proc* FindWorldMapUnitsProc() { return FindWorldMapMainProc(); }
void RequestWorldMapRouteRedraw() { Record("RequestWorldMapRouteRedraw", {}); }
void SetWorldMapNodeMarker(int node, bool change) { Record("SetWorldMapNodeMarker", {node, change ? 1 : 0}); }
void SetupWorldMapMain(Proc* main) { Record("SetupWorldMapMain", {main != nullptr}); }
void SelectChapterOfCurrentNode(Proc* main) { Record("SelectChapterOfCurrentNode", {main != nullptr}); }
void LeaveWorldMapToChapter(Proc* main) { Record("LeaveWorldMapToChapter", {main != nullptr}); }
void JumpWorldMapMain(int value) { Record("JumpWorldMapMain", {value}); }
void EndWorldMapAndEvents() { Record("EndWorldMapAndEvents", {}); }

void StartWorldMapScroll(int startX, int startY, int targetX, int targetY, int duration, int delay) {
  Record("StartWorldMapScroll", {startX, startY, targetX, targetY, duration, delay});
}
Proc* FindGmapScrollManage() { return gWorldMapStandIn.scrollActive ? &gWorldMapStandInProc : nullptr; }
void EndWorldMapScroll() {
  Record("EndWorldMapScroll", {});
  gWorldMapStandIn.scrollActive = 0;
}

void OpenWorldMapRoute(int route, int frames) { Record("OpenWorldMapRoute", {route, frames}); }

// Appends without a duplicate test; the node graph is NOT BUILT YET.
bool AddOpenRouteAndRebuildGraph(WorldMapState* state, uint8_t* list, int route) {
  Record("AddOpenRouteAndRebuildGraph", {route});
  if (state->openRouteCount >= kWorldMapOpenRouteCapacity) return true;
  list[state->openRouteCount++] = static_cast<uint8_t>(route);
  return false;
}

bool RemoveOpenRoute(WorldMapState* state, uint8_t* list, int route) {
  (void)state;
  (void)list;
  Record("RemoveOpenRoute", {route});
  return true;
}

void StartGmapBaseEntry(int node, int kind, Proc* parent) {
  Record("StartGmapBaseEntry", {node, kind, parent != nullptr});
}
bool IsGmapBaseEntryActive() { return gWorldMapStandIn.baseEntryActive != 0; }
void EndGmapBaseEntry() {
  Record("EndGmapBaseEntry", {});
  gWorldMapStandIn.baseEntryActive = 0;
}

void ShowWorldMapUnitAtNode(int a, int b, int c, int d) { Record("ShowWorldMapUnitAtNode", {a, b, c, d}); }
void ShowWorldMapUnitAtNodeAlt(int a, int b, int c, int d) {
  Record("ShowWorldMapUnitAtNodeAlt", {a, b, c, d});
}
void RefreshWorldMapUnit(int slot) { Record("RefreshWorldMapUnit", {slot}); }
void ShowWorldMapUnit(int slot) { Record("ShowWorldMapUnit", {slot}); }
void HideWorldMapUnit(int slot) { Record("HideWorldMapUnit", {slot}); }
void PlaceWorldMapUnitAtNode(Proc* units, int slot, int node) {
  (void)units;
  Record("PlaceWorldMapUnitAtNode", {slot, node});
}
void SetWorldMapUnitPosition(Proc* units, int slot, int x, int y) {
  (void)units;
  Record("SetWorldMapUnitPosition", {slot, x, y});
}
void SetWorldMapUnitBlink(Proc* units, int slot) {
  (void)units;
  Record("SetWorldMapUnitBlink", {slot});
}
void ClearWorldMapUnitBlink(Proc* units, int slot) {
  (void)units;
  Record("ClearWorldMapUnitBlink", {slot});
}
void FadeInWorldMapUnit(Proc* units, int slot, int value) {
  (void)units;
  Record("FadeInWorldMapUnit", {slot, value});
}
void FadeOutWorldMapUnit(Proc* units, int slot, int value) {
  (void)units;
  Record("FadeOutWorldMapUnit", {slot, value});
}
bool IsWorldMapUnitFading() { return gWorldMapStandIn.unitFading != 0; }
void EndGmapUnitFade() {
  Record("EndGmapUnitFade", {});
  gWorldMapStandIn.unitFading = 0;
}

void StartGmapAutoMuPath(const GmapAutoMuPathRecord* record, int flags, Proc* parent) {
  Record("StartGmapAutoMuPath", {record->slot, record->b6, static_cast<int32_t>(record->w8), record->endX,
                                 record->endY, record->h16, record->h20, flags});
  (void)parent;
}
void StartGmapAutoMuDirect(const GmapAutoMuDirectRecord* record, int flags, Proc* parent) {
  Record("StartGmapAutoMuDirect", {record->slot, record->h8, record->node, record->h12, record->h14, flags});
  (void)parent;
}
bool IsGmapAutoMuActive(int slot) {
  if (slot < 0) return gWorldMapStandIn.autoMuActive != 0;
  return slot < 8 && (gWorldMapStandIn.autoMuActive & (1u << slot));
}
void EndGmapAutoMu(int slot) {
  Record("EndGmapAutoMu", {slot});
  if (slot < 0) {
    gWorldMapStandIn.autoMuActive = 0;
  } else if (slot < 8) {
    gWorldMapStandIn.autoMuActive &= static_cast<uint8_t>(~(1u << slot));
  }
}
void PlayGmapMuEntryAppear(int a, int b) { Record("PlayGmapMuEntryAppear", {a, b}); }
void PlayGmapMuEntryVanish(int a, int b) { Record("PlayGmapMuEntryVanish", {a, b}); }
bool IsGmapMuEntryBusy() { return gWorldMapStandIn.muEntryBusy != 0; }
void EndGmapMuEntry() {
  Record("EndGmapMuEntry", {});
  gWorldMapStandIn.muEntryBusy = 0;
}

void StartGmapPalFade(Proc* parent, int frames) {
  (void)parent;
  Record("StartGmapPalFade", {frames});
}
bool IsGmapPalFadeActive() { return gWorldMapStandIn.palFadeActive != 0; }
void EndGmapPalFade() {
  Record("EndGmapPalFade", {});
  gWorldMapStandIn.palFadeActive = 0;
}
void StartGmapLineFade(int value, Proc* parent) {
  (void)parent;
  Record("StartGmapLineFade", {value});
}
bool IsGmapLineFadeActive() { return gWorldMapStandIn.lineFadeActive != 0; }
void StartWorldMapSpriteFade(int fadeIn, int b) { Record("StartWorldMapSpriteFade", {fadeIn, b}); }
void StopWorldMapSpriteFade() { Record("StopWorldMapSpriteFade", {}); }
void SetupWorldMapWindowBlend(int value) { Record("SetupWorldMapWindowBlend", {value}); }

void StartGmapRm(int a, int b, int c, Proc* parent) {
  (void)parent;
  Record("StartGmapRm", {a, b, c});
}
void StartGmapRmUpdate(int a, int b, int c, int d, int e, int f, Proc* parent) {
  (void)parent;
  Record("StartGmapRmUpdate", {a, b, c, d, e, f});
}
void RequestGmapRmEnd() { Record("RequestGmapRmEnd", {}); }
void EndGmapRm() {
  Record("EndGmapRm", {});
  gWorldMapStandIn.regionMapActive = 0;
}
bool IsGmapRmActive() { return gWorldMapStandIn.regionMapActive != 0; }
void StartGmapRmBorder(int region, Proc* parent) {
  (void)parent;
  Record("StartGmapRmBorder", {region});
}
void FadeGmapRmBorders(int region) { Record("FadeGmapRmBorders", {region}); }
void EndGmapRmBorder(int region) {
  Record("EndGmapRmBorder", {region});
  gWorldMapStandIn.regionBordersActive = ClearRegionBit(gWorldMapStandIn.regionBordersActive, region);
}
bool IsGmapRmBorderActive(int region) { return RegionBit(gWorldMapStandIn.regionBordersActive, region); }
void StartGmapRmRegionEffect(int a, int b, int x, int y, int e, Proc* parent) {
  (void)parent;
  Record("StartGmapRmRegionEffect", {a, b, x, y, e});
}
void FinishGmapRmRegionEffects(int n) { Record("FinishGmapRmRegionEffects", {n}); }
void EndGmapRmRegionEffect(int n) {
  Record("EndGmapRmRegionEffect", {n});
  gWorldMapStandIn.regionEffectsActive = ClearRegionBit(gWorldMapStandIn.regionEffectsActive, n);
}
bool IsGmapRmRegionEffectActive(int n) { return RegionBit(gWorldMapStandIn.regionEffectsActive, n); }

void StartWorldMapTalk(int talk, int kind, int a, int b, int c, int d, int e) {
  Record("StartWorldMapTalk", {talk, kind, a, b, c, d, e});
}
void ShowWorldMapPortrait(int a, int b, int c) { Record("ShowWorldMapPortrait", {a, b, c}); }
void HideWorldMapPortrait(int slot, int b) { Record("HideWorldMapPortrait", {slot, b}); }

void EmptyEventHookA() {}
void EmptyEventHookB(int a, int b, int c) {
  (void)a;
  (void)b;
  (void)c;
}
void EmptyEventHookC() {}
