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

// NOT BUILT YET: the region maps.
void EndAllGmapRm() { Record("EndAllGmapRm", {}); }
// NOT BUILT YET: the region maps' pans.
void EndGmapRmPans() { Record("EndGmapRmPans", {}); }

// NOT BUILT YET: the location window.
void StartLocationWindow(Proc* parent) { Record("StartLocationWindow", {parent != nullptr}); }
// NOT BUILT YET: the location window.
void EndLocationWindow() { Record("EndLocationWindow", {}); }
// NOT BUILT YET: the minimap.
void StartWorldMapMinimap(Proc* parent) { Record("StartWorldMapMinimap", {parent != nullptr}); }
// NOT BUILT YET: the minimap.
void EndWorldMapMinimap() { Record("EndWorldMapMinimap", {}); }

// NOT BUILT YET: the world-map menu; nothing opens.
void OpenWorldMapFieldMenu(Proc*) { Record("OpenWorldMapFieldMenu", {}); }
// NOT BUILT YET: the node menu; nothing opens.
void OpenWorldMapNodeMenu(Proc*) { Record("OpenWorldMapNodeMenu", {}); }
// NOT BUILT YET: the bases' menu; nothing opens.
void StartGmapBaseMenu(int kind, Proc*) { Record("StartGmapBaseMenu", {kind}); }

// NOT BUILT YET: the lord status window; nothing opens.
void StartWorldMapLordStatus(Proc*) { Record("StartWorldMapLordStatus", {}); }
// NOT BUILT YET: the sprite text box.
void StartWorldMapTextSprites(Proc* parent) { Record("StartWorldMapTextSprites", {parent != nullptr}); }
// NOT BUILT YET: the sprite text box.
void HideWorldMapTextSprites() { Record("HideWorldMapTextSprites", {}); }

void EmptyEventHookA() {}
void EmptyEventHookB(int a, int b, int c) {
  (void)a;
  (void)b;
  (void)c;
}
void EmptyEventHookC() {}

// NOT BUILT YET: no region map runs; the answers are {runs, camera x,
// camera y}.
int GetGmapRmCamera(int* x, int* y) {
  int32_t answers[3] = {0, 0, 0};
  NotBuiltAnswers(kFeature, "GetGmapRmCamera", {}, answers, 3);
  *x = answers[1];
  *y = answers[2];
  return answers[0];
}
