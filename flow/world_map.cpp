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

// NOT BUILT YET: the sparkle; none starts.
Proc* StartGmapEffect(Proc* parent, int size) {
  Record("StartGmapEffect", {parent != nullptr, size});
  return nullptr;
}
// NOT BUILT YET: placing and showing a sparkle.
void ShowGmapEffectAt(Proc*, int x, int y) { Record("ShowGmapEffectAt", {x, y}); }
// NOT BUILT YET: ending a sparkle.
void EndGmapEffect(Proc*) { Record("EndGmapEffect", {}); }

// NOT BUILT YET: the map-unit entry beam.
void StartGmapMuEntry(Proc* parent) { Record("StartGmapMuEntry", {parent != nullptr}); }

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
