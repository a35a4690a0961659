#include "flow/world_map.h"

#include <initializer_list>

#include "engine/core/proc.h"
#include "flow/world_map_main.h"
#include "port/core/memory_map.h"
#include "port/core/not_built.h"

namespace {

constexpr const char* kFeature = "world map";

void Record(const char* routine, std::initializer_list<int32_t> arguments) {
  NotBuilt(kFeature, routine, arguments);
}

// Whether a piece of the world map runs; until the pieces exist none does.
bool Runs(const char* routine) { return NotBuiltAnswer(kFeature, routine, 0) != 0; }

// A mask with one bit per unit slot, region or effect; negative: any.
bool MaskBit(uint32_t mask, int index) {
  if (index < 0) return mask != 0;
  return index < 32 && (mask & (1u << index));
}

}  // namespace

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

// NOT BUILT YET: the world map's portraits.
void ShowWorldMapPortrait(int a, int b, int c) { Record("ShowWorldMapPortrait", {a, b, c}); }
// NOT BUILT YET: the world map's portraits.
void HideWorldMapPortrait(int slot, int b) { Record("HideWorldMapPortrait", {slot, b}); }

// NOT BUILT YET: the portrait windows.
void StartGmapPortraits(Proc* parent) { Record("StartGmapPortraits", {parent != nullptr}); }
// NOT BUILT YET: the portrait windows.
void HideAllGmapPortraits() { Record("HideAllGmapPortraits", {}); }
// NOT BUILT YET: the portrait windows.
void EndGmapPortraits() { Record("EndGmapPortraits", {}); }

// NOT BUILT YET: the map-unit entry beam.
void StartGmapMuEntry(Proc* parent) { Record("StartGmapMuEntry", {parent != nullptr}); }

// NOT BUILT YET: the region maps.
void EndAllGmapRm() { Record("EndAllGmapRm", {}); }
// NOT BUILT YET: the region maps' pans.
void EndGmapRmPans() { Record("EndGmapRmPans", {}); }

// NOT BUILT YET: the monsters; none is rolled.
void StartGmapTimeMons(Proc* parent, int* groups) {
  Record("StartGmapTimeMons", {parent != nullptr});
  if (groups != nullptr) *groups = 0;
}
// NOT BUILT YET: the monsters.
void ReleaseGmapTimeMons() { Record("ReleaseGmapTimeMons", {}); }
// NOT BUILT YET: the monsters' appearance never runs.
bool IsGmapTimeMonsActive() { return Runs("IsGmapTimeMonsActive"); }
// NOT BUILT YET: the monsters.
void EndGmapTimeMons() { Record("EndGmapTimeMons", {}); }
// NOT BUILT YET: the monsters' sprites.
void PlaceTimeMonsters() { Record("PlaceTimeMonsters", {}); }
// NOT BUILT YET: the clash with a monster; it ends at once.
void StartGmapTmConfront(int armySlot, int monsterSlot, Proc*) {
  Record("StartGmapTmConfront", {armySlot, monsterSlot});
}
// NOT BUILT YET: the clash never runs.
bool IsGmapTmConfrontActive() { return Runs("IsGmapTmConfrontActive"); }
// NOT BUILT YET: the encounter mark; it ends at once.
void StartGmapSogu(int x, int y) { Record("StartGmapSogu", {x, y}); }
// NOT BUILT YET: the encounter mark never runs.
bool IsGmapSoguActive() { return Runs("IsGmapSoguActive"); }

void EmptyEventHookA() {}
void EmptyEventHookB(int a, int b, int c) {
  (void)a;
  (void)b;
  (void)c;
}
void EmptyEventHookC() {}
