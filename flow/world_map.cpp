#include "flow/world_map.h"

#include <initializer_list>

#include "engine/core/proc.h"
#include "port/core/memory_map.h"
#include "port/core/not_built.h"

namespace {

constexpr const char* kFeature = "world map";

void Record(const char* routine, std::initializer_list<int32_t> arguments) {
  NotBuilt(kFeature, routine, arguments);
}

// Whether a piece of the world map runs; until the pieces exist none does.
bool Runs(const char* routine) { return NotBuiltAnswer(kFeature, routine, 0) != 0; }

// The process the queries find while a piece "runs".
Proc gWorldMapStandInProc;

// A mask with one bit per unit slot, region or effect; negative: any.
bool MaskBit(uint32_t mask, int index) {
  if (index < 0) return mask != 0;
  return index < 32 && (mask & (1u << index));
}

}  // namespace

// NOT BUILT YET: the world-map main process never runs.
bool IsWorldMapMainActive() { return Runs("IsWorldMapMainActive"); }
// NOT BUILT YET: the world map's main process; nothing starts, so the
// controller's wait for it ends at once.
void StartWorldMapFromGameCtrl(Proc*) { Record("StartWorldMapFromGameCtrl", {}); }

// NOT BUILT YET: the main process; found only while it "runs".
Proc* FindWorldMapMainProc() { return IsWorldMapMainActive() ? &gWorldMapStandInProc : nullptr; }
// NOT BUILT YET: the main process's set-up.
void SetupWorldMapMain(Proc* main) { Record("SetupWorldMapMain", {main != nullptr}); }
// NOT BUILT YET: choosing the current node's chapter.
void SelectChapterOfCurrentNode() { Record("SelectChapterOfCurrentNode", {}); }
// NOT BUILT YET: leaving the world map for a chapter.
void LeaveWorldMapToChapter(Proc* main) { Record("LeaveWorldMapToChapter", {main != nullptr}); }
// NOT BUILT YET: the main process's jumps.
void JumpWorldMapMain(int value) { Record("JumpWorldMapMain", {value}); }
// NOT BUILT YET: ending the world map with its events.
void EndWorldMapAndEvents() { Record("EndWorldMapAndEvents", {}); }

// NOT BUILT YET: a node's appearance.
void StartGmapBaseEntry(int node, int kind, Proc* parent) {
  Record("StartGmapBaseEntry", {node, kind, parent != nullptr});
}
// NOT BUILT YET: a node's appearance never runs.
bool IsGmapBaseEntryActive() { return Runs("IsGmapBaseEntryActive"); }
// NOT BUILT YET: ending a node's appearance.
void EndGmapBaseEntry() { Record("EndGmapBaseEntry", {}); }

// NOT BUILT YET: a map unit's entry.
void PlayGmapMuEntryAppear(int a, int b) { Record("PlayGmapMuEntryAppear", {a, b}); }
// NOT BUILT YET: a map unit's exit.
void PlayGmapMuEntryVanish(int a, int b) { Record("PlayGmapMuEntryVanish", {a, b}); }
// NOT BUILT YET: a map unit's entry never runs.
bool IsGmapMuEntryBusy() { return Runs("IsGmapMuEntryBusy"); }
// NOT BUILT YET: ending a map unit's entry.
void EndGmapMuEntry() { Record("EndGmapMuEntry", {}); }

// NOT BUILT YET: the sprite fade.
void StartWorldMapSpriteFade(int fadeIn, int b) { Record("StartWorldMapSpriteFade", {fadeIn, b}); }
// NOT BUILT YET: the sprite fade.
void StopWorldMapSpriteFade() { Record("StopWorldMapSpriteFade", {}); }
// NOT BUILT YET: the text window's blending over the world map.
void SetupWorldMapWindowBlend(int value) { Record("SetupWorldMapWindowBlend", {value}); }

// NOT BUILT YET: the region maps.
void StartGmapRm(int a, int b, int c, Proc* parent) {
  (void)parent;
  Record("StartGmapRm", {a, b, c});
}
// NOT BUILT YET: the region maps.
void StartGmapRmUpdate(int a, int b, int c, int d, int e, int f, Proc* parent) {
  (void)parent;
  Record("StartGmapRmUpdate", {a, b, c, d, e, f});
}
// NOT BUILT YET: the region maps.
void RequestGmapRmEnd() { Record("RequestGmapRmEnd", {}); }
// NOT BUILT YET: the region maps.
void EndGmapRm() { Record("EndGmapRm", {}); }
// NOT BUILT YET: no region map is shown.
bool IsGmapRmActive() { return Runs("IsGmapRmActive"); }
// NOT BUILT YET: the region borders.
void StartGmapRmBorder(int region, Proc* parent) {
  (void)parent;
  Record("StartGmapRmBorder", {region});
}
// NOT BUILT YET: the region borders.
void FadeGmapRmBorders(int region) { Record("FadeGmapRmBorders", {region}); }
// NOT BUILT YET: the region borders.
void EndGmapRmBorder(int region) { Record("EndGmapRmBorder", {region}); }
// NOT BUILT YET: no border is shown; the answer is a mask, one bit per
// region.
bool IsGmapRmBorderActive(int region) {
  return MaskBit(static_cast<uint32_t>(NotBuiltAnswer(kFeature, "IsGmapRmBorderActive", 0)), region);
}
// NOT BUILT YET: the region effects.
void StartGmapRmRegionEffect(int a, int b, int x, int y, int e, Proc* parent) {
  (void)parent;
  Record("StartGmapRmRegionEffect", {a, b, x, y, e});
}
// NOT BUILT YET: the region effects.
void FinishGmapRmRegionEffects(int n) { Record("FinishGmapRmRegionEffects", {n}); }
// NOT BUILT YET: the region effects.
void EndGmapRmRegionEffect(int n) { Record("EndGmapRmRegionEffect", {n}); }
// NOT BUILT YET: no region effect runs; the answer is a mask, one bit per
// effect.
bool IsGmapRmRegionEffectActive(int n) {
  return MaskBit(static_cast<uint32_t>(NotBuiltAnswer(kFeature, "IsGmapRmRegionEffectActive", 0)), n);
}

// NOT BUILT YET: the world map's talk.
void StartWorldMapTalk(int talk, int kind, int a, int b, int c, int d, int e) {
  Record("StartWorldMapTalk", {talk, kind, a, b, c, d, e});
}
// NOT BUILT YET: the world map's portraits.
void ShowWorldMapPortrait(int a, int b, int c) { Record("ShowWorldMapPortrait", {a, b, c}); }
// NOT BUILT YET: the world map's portraits.
void HideWorldMapPortrait(int slot, int b) { Record("HideWorldMapPortrait", {slot, b}); }

void EmptyEventHookA() {}
void EmptyEventHookB(int a, int b, int c) {
  (void)a;
  (void)b;
  (void)c;
}
void EmptyEventHookC() {}
