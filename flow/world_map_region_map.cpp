/*
 * Opens a region map on BG1 over the world map, and pans it, outlines regions and places markers
 * on it. Each of these is a process whose script orders its steps, with its state in the process's
 * user area. The region map's process holds the camera: pans write it, a child process scrolls the
 * background by it, and borders and markers subtract it when they draw. Borders share one pulse
 * process that moves the blend weights, and markers share another that mixes a palette; the first
 * user starts the pulse and the last one ends it. Closing puts the world map's layers, icons and
 * graphics back.
 */
#include "flow/world_map_region_map.h"

#include <cstring>

#include "data/world_map_region_data.h"
#include "engine/core/curves.h"
#include "engine/core/proc.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/palette.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/text/font.h"
#include "engine/ui/window.h"
#include "flow/screen_display.h"
#include "flow/world_map.h"
#include "flow/world_map_entry_effects.h"
#include "flow/world_map_main.h"
#include "flow/world_map_movement.h"
#include "flow/world_map_portraits.h"
#include "flow/world_map_routes.h"
#include "flow/world_map_screen.h"
#include "flow/world_map_units.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/mapview/map_camera.h"

namespace {

constexpr int kRegionMapBg = 1;
constexpr uint16_t kRegionMapMapBase = 0x5000;  // palette 5
// Byte offset 160. The 64 colours fill palettes 5 to 8 and leave palette 4 to the portrait
// windows.
constexpr int kRegionMapPaletteOffset = 5 * 32;
constexpr int kRegionMapColors = 64;
constexpr uint32_t kRegionMapTilesVram = kVramBase;
constexpr int kFaderTotal = kGmapRmFadeFrames;
constexpr int kRegionMapLordSlot = 0;
constexpr int kFirstOtherUnitSlot = 2;
// Resuming sets all three bits, while pausing clears only the last.
constexpr uint8_t kRouteLayerResumed = kRouteLayerCopyWindow | kRouteLayerRedrawMap | kRouteLayerWorks;
constexpr int kFixedOne = 4096;

constexpr int kBorderSpritePalette = 9;
constexpr uint16_t kBorderAttributeBase = 0x9C00;  // palette 9, priority 3
// 128 tiles of 32 bytes make up the 4096 of kBorderSlotBytes, so the two must change together.
// Slot 2 starts at tile 256, 8192 bytes into sprite memory, and its tile base is 0x9D00.
constexpr int kBorderTilesPerSlot = 128;
constexpr uint32_t kBorderSlotBytes = 4096;
constexpr int kBorderSlide = 18;
constexpr int kBorderEasePower = 2;
constexpr int kLanguagesPerRegion = 7;
constexpr int kBorderSemiTransparentY = 0x400;

constexpr int kRegionEffectSpritePalette = 4;
constexpr int kEffectPulsePalette = 5;
// 0x33C0 bytes past the start of the GBA's sprite tiles at 0x06010000 is tile 0x19E, the number in
// kEffectAttributeBase. The three border slots end at tile 0x17F, below it.
constexpr uint32_t kEffectTilesVram = 0x060133C0;
constexpr uint16_t kEffectAttributeBase = 0x4D9E;  // tile 0x19E, priority 3, palette 4
// Added to the attribute, this raises the palette number from 4 to 5: 0x4D9E becomes 0x5D9E.
constexpr uint16_t kEffectPulsingPalette = 0x1000;
constexpr int kEffectHalfSize = 4;
constexpr uint16_t kEffectSprite[] = {1, 0, 0, 0};  // one 8 x 8 sprite

// Sprite palettes follow the 16 background ones. This function counts in bytes and the next in
// colours: bank 5 is byte 672 and colour 336.
int SpritePaletteOffset(int bank) { return (16 + bank) * kPaletteBytes; }
uint16_t* SpritePalette(int bank) { return &gPaletteBuffer[(16 + bank) * kColorsPerPalette]; }

// The flag is the caller's own static, so each call site logs once independently of the others.
void LogOnce(bool& logged, const char* format, int value) {
  if (logged) return;
  logged = true;
  LogWarning(format, value);
}

// Changes the weights alone; the blend effect and its targets stay as they were last set.
void SetWeights(int first, int second) {
  gDisplayRegisterShadow.blendAlpha[0] = static_cast<uint8_t>(first);
  gDisplayRegisterShadow.blendAlpha[1] = static_cast<uint8_t>(second);
}
void SetFirstWeight(int first) { gDisplayRegisterShadow.blendAlpha[0] = static_cast<uint8_t>(first); }

GmapRmState* StateOf(Proc* proc) { return ProcUserArea<GmapRmState>(proc); }
GmapRmPan* PanOf(Proc* proc) { return ProcUserArea<GmapRmPan>(proc); }
GmapRmBorder* BorderOf(Proc* proc) { return ProcUserArea<GmapRmBorder>(proc); }
GmapRmEffect* EffectOf(Proc* proc) { return ProcUserArea<GmapRmEffect>(proc); }
GmapRmPulse* PulseOf(Proc* proc) { return ProcUserArea<GmapRmPulse>(proc); }

Proc* RegionMap() { return ProcFindByScript(kGmapRmScript); }

// The camera that region-map sprites are drawn against: (0, 0) without a
// region map.
void DrawCamera(int* x, int* y) {
  *x = 0;
  *y = 0;
  // Without a region map GetGmapRmCamera leaves its outputs alone, so the zeros stand.
  GetGmapRmCamera(x, y);
}

// --- The world map below ----------------------------------------------------

void SetRouteStreaming(bool on) {
  Proc* routes = ProcFindByScript(kGmapRouteScript);
  if (routes == nullptr) return;
  WorldMapRouteLayer* layer = WorldMapRouteLayerOf(routes);
  if (on) {
    layer->flags |= kRouteLayerResumed;
  } else {
    layer->flags &= static_cast<uint8_t>(~kRouteLayerWorks);
  }
}

void SetNodeIconsShown(bool on) {
  Proc* icons = ProcFindByScript(kWorldMapNodeIconsScript);
  if (icons == nullptr) return;
  if (on) {
    StartWorldMapNodeIconsDrawing(icons);
  } else {
    StopWorldMapNodeIconsDrawing(icons);
  }
}

void SetPriorities(int bg0, int bg1, int bg2, int bg3) {
  SetBgPriority(0, bg0);
  SetBgPriority(1, bg1);
  SetBgPriority(2, bg2);
  SetBgPriority(3, bg3);
}

void ShowLordAgainIfItWas(const GmapRmState* rm) {
  if (rm->flags & kGmapRmLordWasVisible) ShowWorldMapUnit(kRegionMapLordSlot);
}

void ReloadSpriteGraphics() {
  ReloadWorldMapSpriteGraphics();
  LoadMapSpriteGraphics();
}

// What closing leaves, with or without the fade.
void RestoreWorldMapLayers(const GmapRmState* rm) {
  // After a fade this repeats steps GmapRmBeginFadeOut has already taken; without one, this is
  // where they happen.
  SetNodeIconsShown(true);
  ClearBlendEffect();
  ShowLordAgainIfItWas(rm);
  SetPriorities(0, 1, 3, 3);
  GetWorldMapState().flags &= static_cast<uint8_t>(~kWorldMapRegionMapShown);
}

// --- "Gmap RM" ----------------------------------------------------------------

void ScrollStep(Proc* proc) {
  // The parent is the region map's process, which LoadGmapRm passes when it spawns this one. Under
  // any other parent the user area would be misread.
  const GmapRmState* rm = StateOf(proc->parent);
  SetBgScroll(kRegionMapBg, rm->cameraX, rm->cameraY);
}

void EmptyCall(Proc*) {}

void LoadGmapRm(Proc* proc) {
  SetRouteStreaming(false);
  SetBgScroll(kRegionMapBg, 0, 0);
  DecompressRomData(kGmapRmTilesRom, kRegionMapTilesVram);
  LoadRomColors(kGmapRmPalettesRom, kRegionMapPaletteOffset, kRegionMapColors);
  LoadRomTileBlock(kGmapRmMapRom, kRegionMapBg, kRegionMapMapBase);
  RequestOneBgMapUpload(kRegionMapBg);
  // Scripts may open region maps over one another; with no process free the
  // map stays where it opened.
  ProcTrySpawn(kGmapRmScrollScript, proc);
}

void GmapRmSkipFadeIn(Proc* proc) {
  // Label 0 lies past the fade, so without the flag the script goes straight to GmapRmShow.
  if (!(StateOf(proc)->flags & kGmapRmFadeIn)) ProcGotoLabel(proc, 0);
}

void GmapRmBeginFadeIn(Proc* proc) {
  SetBlendFirstTargets(0, 1, 0, 0, 0);
  SetBlendSecondTargets(0, 0, 1, 1, 1);
  SetBlendEffect(kBlendAlpha, kBlendWeightMax, 0, 0);
  ShowAllLayers();
  StateOf(proc)->timer = 0;
}

void GmapRmFadeIn(Proc* proc) {
  GmapRmState* rm = StateOf(proc);
  const int t = ++rm->timer;
  if (t >= kFaderTotal) {
    ProcStopRoutine(proc);
    return;
  }
  // The two weights add up to 16, so the region map gains what the layers below lose. The last
  // frame writes none, since GmapRmShow clears the blend next.
  const int w = kBlendWeightMax * t / kFaderTotal;
  SetWeights(w, kBlendWeightMax - w);
}

// Kept: the units other than the lord that stand on the lord's node leave
// the world map for good; closing the region map does not bring them back.
void RemoveUnitsOnLordsNode() {
  WorldMapState& state = GetWorldMapState();
  const int node = state.units[kRegionMapLordSlot].node;
  for (int slot = kFirstOtherUnitSlot; slot < kWorldMapUnitSlotCount; ++slot) {
    WorldMapUnitSlot& unit = state.units[slot];
    // Slot 1 is not looked at, as the loop starts at 2. Id 0 marks an empty slot.
    if (unit.id == 0 || unit.node != node) continue;
    RemoveWorldMapUnit(slot);
    unit.id = 0;
    unit.flags = 0;
  }
}

// Makes the region map a backdrop: BG1 drops to priority 3, and BG2 is emptied and raised to 1 for
// the portrait windows. kWorldMapRegionMapShown is the flag by which GmapPortraitBg switches from
// BG1 to BG2; without it the portraits would clear and draw in the region map's own tile map.
void GmapRmShow(Proc* proc) {
  GmapRmState* rm = StateOf(proc);
  WorldMapState& state = GetWorldMapState();
  SetNodeIconsShown(false);
  ClearBlendEffect();
  RemoveUnitsOnLordsNode();
  // Read before the lord is hidden below, because closing shows the lord again only if this bit
  // was recorded.
  if (state.units[kRegionMapLordSlot].flags & kWorldMapUnitShown) {
    rm->flags |= kGmapRmLordWasVisible;
  } else {
    rm->flags &= static_cast<uint8_t>(~kGmapRmLordWasVisible);
  }
  HideWorldMapUnit(kRegionMapLordSlot);
  SetPriorities(0, 3, 1, 3);
  FillBgMap(BgMapBuffer(2), 0);
  RequestOneBgMapUpload(2);
  state.flags |= kWorldMapRegionMapShown;
}

void GmapRmWaitEnd(Proc* proc) {
  // A request made during the fade in stays in the flags and takes effect here.
  if (StateOf(proc)->flags & kGmapRmEndRequested) ProcStopRoutine(proc);
}

void GmapRmSkipFadeOut(Proc* proc) {
  if (!(StateOf(proc)->flags & kGmapRmFadeOut)) ProcGotoLabel(proc, 1);
}

// Puts the world map back beneath the region map before the weights move. At 16 and 0 the region
// map still covers what returns, and BG1 at priority 1 lies above BG2 and BG3 at 3, so the two can
// cross-fade.
void GmapRmBeginFadeOut(Proc* proc) {
  GmapRmState* rm = StateOf(proc);
  DecompressRomData(kWorldMapBgTilesRom, kWorldMapBgTilesVram);
  SetRouteStreaming(true);
  SetNodeIconsShown(true);
  SetBlendEffect(kBlendAlpha, kBlendWeightMax, 0, 0);
  ShowLordAgainIfItWas(rm);
  SetPriorities(0, 1, 3, 3);
  SetBlendFirstTargets(0, 1, 0, 0, 0);
  SetBlendSecondTargets(0, 0, 1, 1, 1);
  ShowAllLayers();
  GetWorldMapState().flags &= static_cast<uint8_t>(~kWorldMapRegionMapShown);
  ReloadSpriteGraphics();
  rm->timer = 0;
}

void GmapRmFadeOut(Proc* proc) {
  GmapRmState* rm = StateOf(proc);
  const int t = ++rm->timer;
  if (t >= kFaderTotal) {
    ProcStopRoutine(proc);
    return;
  }
  // The mirror of the fade in: when w is 4 the region map has weight 12 and the layers below it 4.
  const int w = kBlendWeightMax * t / kFaderTotal;
  SetWeights(kBlendWeightMax - w, w);
}

void GmapRmFinish(Proc* proc) {
  RestoreWorldMapLayers(StateOf(proc));
  ShowAllLayers();
  ProcTerminateAllByScript(kGmapRmScrollScript);
}

// Also serves a map ended from outside, so it repeats the route, icon and flag steps of a regular
// close. The lord, the priorities and the blend are not restored here, which is why EndGmapRm
// calls RestoreWorldMapLayers itself.
void GmapRmOnEnd(Proc*) {
  SetRouteStreaming(true);
  SetNodeIconsShown(true);
  ReloadSpriteGraphics();
  FillBgMap(BgMapBuffer(kRegionMapBg), 0);
  RequestOneBgMapUpload(kRegionMapBg);
  LoadWindowSkinPrimary();
  GetWorldMapState().flags &= static_cast<uint8_t>(~kWorldMapRegionMapShown);
}

// --- Pans ---------------------------------------------------------------------

void SetCameraWhileShown(int x, int y) {
  if (RegionMap() != nullptr) SetGmapRmCamera(x, y);
}

void GmapRmPanDelay(Proc* proc) {
  GmapRmPan* pan = PanOf(proc);
  // The count is read before it is lowered: a delay of 3 reads 3, 2 and 1 and lasts three frames,
  // while 0 and 1 both last one.
  const int read = pan->delay--;
  if (read < 2) ProcStopRoutine(proc);
}

// The camera goes to the start point only once the delay is over; until then it stays where it
// was.
void GmapRmPanBegin(Proc* proc) {
  GmapRmPan* pan = PanOf(proc);
  SetCameraWhileShown(pan->startX, pan->startY);
  pan->step = 0;
}

void GmapRmPanStep(Proc* proc) {
  GmapRmPan* pan = PanOf(proc);
  const int t = ++pan->step;
  if (t < pan->duration) {
    // f is a fraction of 4096. At 2048 a pan from 40 to 140 stands at 40 + 100 * 2048 / 4096 = 90.
    // A duration of 0 or 1 skips this branch and goes to the end point on the first step.
    const int f = EvalAccelCurveFraction(t, pan->duration, 2048, 2048);
    SetCameraWhileShown(pan->startX + (pan->endX - pan->startX) * f / kFixedOne,
                        pan->startY + (pan->endY - pan->startY) * f / kFixedOne);
    return;
  }
  SetCameraWhileShown(pan->endX, pan->endY);
  ProcStopRoutine(proc);
}

// A pan that is cut short, as by EndGmapRmPans, still leaves the camera at its end point.
void GmapRmPanOnEnd(Proc* proc) {
  const GmapRmPan* pan = PanOf(proc);
  SetCameraWhileShown(pan->endX, pan->endY);
}

// --- Pulses -------------------------------------------------------------------

Proc* BorderPulse() { return ProcFindByScript(kGmapRmBorderPulseScript); }
Proc* EffectPulse() { return ProcFindByScript(kGmapRmEffectPulseScript); }

// A pulse that no longer runs counts as at its low point.
bool AtLowPoint(Proc* pulse) { return pulse == nullptr || PulseOf(pulse)->low != 0; }

// No first target is named because the GBA treats semi-transparent sprites as one by themselves;
// BG1, the region map, is the second. The pulse starts out marked low, with the glow at weight 0.
void PulseInit(Proc* proc) {
  SetBlendFirstTargets(0, 0, 0, 0, 0);
  SetBlendSecondTargets(0, 1, 0, 0, 0);
  SetWeights(0, kBlendWeightMax);
  *PulseOf(proc) = {0, 1};
}

// Only the first weight rises. The map keeps its 16, so the glow is added to the map's colours and
// does not replace part of them.
void PulseUp(Proc* proc) {
  GmapRmPulse* pulse = PulseOf(proc);
  const int t = ++pulse->step;
  if (t < kGmapRmBorderPulseFrames) {
    SetFirstWeight(kBlendWeightMax * t / kGmapRmBorderPulseFrames);
    pulse->low = 0;
    return;
  }
  SetWeights(kBlendWeightMax, kBlendWeightMax);
  // PulseDown counts with the same field, so it must find 0 here.
  pulse->step = 0;
  ProcStopRoutine(proc);
}

void PulseDown(Proc* proc) {
  GmapRmPulse* pulse = PulseOf(proc);
  const int t = ++pulse->step;
  if (t < kGmapRmBorderPulseFrames) {
    SetFirstWeight(kBlendWeightMax - kBlendWeightMax * t / kGmapRmBorderPulseFrames);
    return;
  }
  SetWeights(0, kBlendWeightMax);
  // The mark stays set through the script's sleep, until PulseUp starts to raise the weight again.
  pulse->low = 1;
  pulse->step = 0;
  ProcStopRoutine(proc);
}

// The portrait windows get their weights back.
void PulseOnEnd(Proc*) {
  // Without a window process the level reads as 16, which gives weights 16 and 0.
  const int a = GetGmapPortraitBlendLevel();
  SetWeights(a, kBlendWeightMax - a);
}

// Palette 5 between the marker's two colour sets; `towardsPulse` runs from
// the plain set to the pulsing one.
void MixEffectColors(int t, bool towardsPulse) {
  const uint16_t* plain = RomColors(kGmapRmMarkerColorsRom, kColorsPerPalette);
  const uint16_t* pulsing = RomColors(kGmapRmMarkerPulseColorsRom, kColorsPerPalette);
  // If either colour set cannot be read, the palette stays as it is and the pulse keeps its
  // timing.
  if (plain == nullptr || pulsing == nullptr) return;
  const uint16_t* from = towardsPulse ? plain : pulsing;
  const uint16_t* to = towardsPulse ? pulsing : plain;
  uint16_t* into = SpritePalette(kEffectPulsePalette);
  if (t >= kGmapRmEffectPulseFrames) {
    std::memcpy(into, to, kPaletteBytes);
  } else {
    // Halfway through, the factor is 2048 of 4096, an even mix. The last step copies the target
    // set, so no rounding is carried into the next turn.
    const int factor = t * kFixedOne / kGmapRmEffectPulseFrames;
    for (int i = 0; i < kColorsPerPalette; ++i) into[i] = MixGmapUnitColor(from[i], to[i], factor);
  }
  RequestPaletteUpload();
}

void EffectPulseInit(Proc* proc) {
  // The pulse starts from the plain set, the same colours EffectJoinPulse puts in palette 4.
  LoadRomColors(kGmapRmMarkerColorsRom, SpritePaletteOffset(kEffectPulsePalette), kColorsPerPalette);
  *PulseOf(proc) = {0, 1};
}

void EffectPulseUp(Proc* proc) {
  // This pulse touches a palette and no blend weights, so it can run beside the border pulse.
  GmapRmPulse* pulse = PulseOf(proc);
  const int t = ++pulse->step;
  MixEffectColors(t, true);
  if (t < kGmapRmEffectPulseFrames) {
    pulse->low = 0;
    return;
  }
  pulse->step = 0;
  ProcStopRoutine(proc);
}

void EffectPulseDown(Proc* proc) {
  GmapRmPulse* pulse = PulseOf(proc);
  const int t = ++pulse->step;
  MixEffectColors(t, false);
  if (t < kGmapRmEffectPulseFrames) return;
  pulse->low = 1;
  pulse->step = 0;
  ProcStopRoutine(proc);
}

// --- Borders ------------------------------------------------------------------

int CountOtherProcs(const ProcCommand* script, Proc* self) {
  // The caller is left out, so a count of 0 means it is the first or the last of its kind.
  int count = 0;
  for (Proc* p = ProcFindByScript(script); p != nullptr; p = ProcFindNextByScript(script, p)) {
    if (p != self) ++count;
  }
  return count;
}

void DrawBorderSprite(SpriteAnimHandle* handle, int x, int y, bool translucent) {
  if (handle == nullptr) return;
  // GBA sprites have a 9-bit x and an 8-bit y: x = -5 becomes 507 and still shows at the left
  // edge. Unmasked, a negative y would also set the attribute bits above it.
  SpriteAnimDisplay(handle, x & 0x1FF, (y & 0xFF) | (translucent ? kBorderSemiTransparentY : 0));
}

void BorderScreenPosition(const GmapRmBorder* border, int* x, int* y) {
  int cameraX;
  int cameraY;
  DrawCamera(&cameraX, &cameraY);
  const GmapRmBorderRecord& record = kGmapRmBorderTable[border->region];
  *x = record.x - cameraX;
  *y = record.y - cameraY;
}

void DrawBorder(Proc* proc) {
  const GmapRmBorder* border = BorderOf(proc);
  int x;
  int y;
  BorderScreenPosition(border, &x, &y);
  DrawBorderSprite(border->glow, x, y, true);
  DrawBorderSprite(border->outline, x, y, false);
}

void BorderInit(Proc* proc) {
  SetBlendFirstTargets(0, 0, 0, 0, 0);
  SetBlendSecondTargets(0, 1, 0, 0, 0);
  // No blend effect is needed, as semi-transparent sprites blend with the second target even when
  // it is off.
  SetBlendEffect(kBlendNone, 0, kBlendWeightMax, 0);
  BorderOf(proc)->step = 0;
  // All borders use sprite palette 9, so only the first one loads it.
  if (CountOtherProcs(kGmapRmBorderScript, proc) == 0) {
    LoadRomColors(kGmapRmBorderPaletteRom, SpritePaletteOffset(kBorderSpritePalette), kColorsPerPalette);
  }
}

void BorderFadeIn(Proc* proc) {
  GmapRmBorder* border = BorderOf(proc);
  const int t = ++border->step;
  int x;
  int y;
  BorderScreenPosition(border, &x, &y);
  if (t < kGmapRmBorderFadeFrames) {
    // e is a fraction of 4096. At 2048 the weights are 8 and 8, and the outline stands 18 - 9 = 9
    // pixels to the right of its place. The glow is not drawn during either fade.
    const int e = PowerEaseOut12(t, kGmapRmBorderFadeFrames, kBorderEasePower);
    const int w = e * kBlendWeightMax / kFixedOne;
    SetWeights(w, kBlendWeightMax - w);
    DrawBorderSprite(border->outline, x + (kBorderSlide * kFixedOne - kBorderSlide * e) / kFixedOne, y, true);
    return;
  }
  SetWeights(kBlendWeightMax, kBlendWeightMax);
  DrawBorderSprite(border->outline, x, y, false);
  border->step = 0;
  ProcStopRoutine(proc);
}

// The first border starts the pulse and jumps to label 1, straight into the hold. With a pulse
// already running, the script goes on to BorderWaitLow, and the finish flag is looked at only
// after a low point.
void BorderJoinPulse(Proc* proc) {
  if (BorderPulse() != nullptr) return;
  // The pulse goes on tree 3 and not under this border, because other borders may still need it
  // when this one ends.
  ProcSpawn(kGmapRmBorderPulseScript, ProcTree(3));
  ProcGotoLabel(proc, 1);
}

// Runs again after the hold, so that the glow is dropped when its weight is 0 and not in
// mid-pulse. A missing pulse counts as low, so the wait cannot hang on it.
void BorderWaitLow(Proc* proc) {
  DrawBorder(proc);
  if (AtLowPoint(BorderPulse())) ProcStopRoutine(proc);
}

void BorderHold(Proc* proc) {
  DrawBorder(proc);
  if (BorderOf(proc)->finish) ProcStopRoutine(proc);
}

void EndBorderPulseIfLast(Proc* proc) {
  if (CountOtherProcs(kGmapRmBorderScript, proc) == 0) ProcTerminateAllByScript(kGmapRmBorderPulseScript);
}

void BorderEndPulse(Proc* proc) {
  // The pulse and the fade out write the same weights, so the last border stops the pulse first.
  // While other borders run, it goes on.
  EndBorderPulseIfLast(proc);
  BorderOf(proc)->step = 0;
}

void BorderFadeOut(Proc* proc) {
  GmapRmBorder* border = BorderOf(proc);
  const int t = ++border->step;
  if (t < kGmapRmBorderFadeFrames) {
    const int e = PowerEaseOut12(t, kGmapRmBorderFadeFrames, kBorderEasePower);
    const int w = e * kBlendWeightMax / kFixedOne;
    SetWeights(kBlendWeightMax - w, w);
    int x;
    int y;
    BorderScreenPosition(border, &x, &y);
    // The outline moves on to the left, 9 pixels at e = 2048, so a border enters from the right
    // and leaves on the left.
    DrawBorderSprite(border->outline, x - kBorderSlide * e / kFixedOne, y, true);
    return;
  }
  ClearBlendEffect();
  ProcStopRoutine(proc);
}

// Also covers a border terminated before its fade out, for which BorderEndPulse has not run.
void BorderOnEnd(Proc* proc) {
  GmapRmBorder* border = BorderOf(proc);
  SpriteAnimFree(border->glow);
  SpriteAnimFree(border->outline);
  border->glow = nullptr;
  border->outline = nullptr;
  EndBorderPulseIfLast(proc);
}

// The lowest sprite slot no running border uses; -1 when all three do.
int FreeBorderSlot() {
  bool used[kGmapRmBorderSlots] = {};
  for (Proc* p = ProcFindByScript(kGmapRmBorderScript); p != nullptr;
       p = ProcFindNextByScript(kGmapRmBorderScript, p)) {
    const int slot = BorderOf(p)->slot;
    if (slot < kGmapRmBorderSlots) used[slot] = true;
  }
  for (int slot = 0; slot < kGmapRmBorderSlots; ++slot) {
    if (!used[slot]) return slot;
  }
  return -1;
}

// Regions 0..7, and with `all` a negative region for every border.
bool RegionInRange(int region, bool all, const char* routine) {
  if (region < kGmapRmRegionCount && (all || region >= 0)) return true;
  static bool logged;
  if (!logged) {
    logged = true;
    LogWarning("%s: region %d outside 0..7; nothing is done", routine, region);
  }
  return false;
}

// Every border of the region, or all for a negative one.
template <typename F>
void ForBorders(int region, F f) {
  for (Proc* p = ProcFindByScript(kGmapRmBorderScript); p != nullptr;) {
    // The next process is looked up before f runs, because f may terminate p, as it does in
    // EndGmapRmBorder.
    Proc* next = ProcFindNextByScript(kGmapRmBorderScript, p);
    if (region < 0 || BorderOf(p)->region == region) f(p);
    p = next;
  }
}

SpriteAnimHandle* CreateBorderAnimation(const void* file, int slot, int animation) {
  SpriteAnimHandle* handle = SpriteAnimCreate(file, kGmapRmBorderLayer);
  if (handle == nullptr) return nullptr;
  handle->tileBase = static_cast<uint16_t>(slot * kBorderTilesPerSlot | kBorderAttributeBase);
  SpriteAnimSetAnimation(handle, animation);
  return handle;
}

// --- Region effects -----------------------------------------------------------

void DrawEffect(Proc* proc) {
  const GmapRmEffect* effect = EffectOf(proc);
  int cameraX;
  int cameraY;
  DrawCamera(&cameraX, &cameraY);
  // The stored point is the marker's centre: with the camera at (40, 20), an effect at (120, 80)
  // is drawn from (76, 56).
  const int x = effect->x - cameraX - kEffectHalfSize;
  const int y = effect->y - cameraY - kEffectHalfSize;
  // The 32-pixel margin is wider than the 8-pixel sprite, so a marker partly in view is still
  // drawn.
  if (x < -32 || x > 240 || y < -32 || y > 160) return;
  const uint16_t palette = (effect->flags & kGmapRmEffectPulsing) ? kEffectPulsingPalette : 0;
  QueueSprite(kGmapRmEffectLayer, x, y, kEffectSprite, kEffectAttributeBase + effect->tileOffset + palette);
}

// The effect that starts the pulse also loads the tiles and the plain palette, and later effects
// rely on them. Since the pulse ends with the last effect, the next one to start loads them again.
void EffectJoinPulse(Proc* proc) {
  if (EffectPulse() != nullptr) return;
  ProcSpawn(kGmapRmEffectPulseScript, ProcTree(3));
  DecompressRomData(kGmapRmMarkerTilesRom, kEffectTilesVram);
  LoadRomColors(kGmapRmMarkerColorsRom, SpritePaletteOffset(kRegionEffectSpritePalette), kColorsPerPalette);
  ProcGotoLabel(proc, 1);
}

void EffectWaitLow(Proc* proc) {
  DrawEffect(proc);
  if (AtLowPoint(EffectPulse())) ProcStopRoutine(proc);
}

void EffectHold(Proc* proc) {
  DrawEffect(proc);
  if (EffectOf(proc)->finish) ProcStopRoutine(proc);
}

void EffectOnEnd(Proc* proc) {
  GmapRmEffect* effect = EffectOf(proc);
  if (CountOtherProcs(kGmapRmEffectScript, proc) == 0) ProcTerminateAllByScript(kGmapRmEffectPulseScript);
  // The sparkle runs as a process of its own and has to be ended together with its effect.
  if (effect->sparkle != nullptr) EndGmapEffect(effect->sparkle);
  effect->sparkle = nullptr;
}

// Ids 0..255, and with `all` a negative id for every effect.
bool EffectIdKnown(int id, bool all, const char* routine) {
  // Running effects keep their id in one byte, so nothing above 255 could be matched.
  if (id < kGmapRmEffectIdCount && (all || id >= 0)) return true;
  static bool logged;
  if (!logged) {
    logged = true;
    LogWarning("%s: region effect id %d outside 0..255; nothing is done", routine, id);
  }
  return false;
}

template <typename F>
void ForEffects(int id, F f) {
  for (Proc* p = ProcFindByScript(kGmapRmEffectScript); p != nullptr;) {
    Proc* next = ProcFindNextByScript(kGmapRmEffectScript, p);
    if (id < 0 || EffectOf(p)->id == id) f(p);
    p = next;
  }
}

}  // namespace

const ProcCommand kGmapRmScrollScript[] = {
    ProcCmdName("Gmap RM update"),
    ProcCmdSetTag(kWorldMapProcTag),
    ProcCmdSetRoutine(ScrollStep),
    ProcCmdEnd(),
};

// StartGmapRm fills the user area after the spawn, so no step before the first sleep may read it.
// Label 0 skips the fade in and label 1 the fade out; GmapRmShow and GmapRmFinish run either way.
const ProcCommand kGmapRmScript[] = {
    ProcCmdName("Gmap RM"),
    ProcCmdSetTag(kWorldMapProcTag),
    ProcCmdSetOnEnd(GmapRmOnEnd),
    ProcCmdCall(EmptyCall),
    ProcCmdSleep(1),
    ProcCmdCall(LoadGmapRm),
    ProcCmdCall(GmapRmSkipFadeIn),
    ProcCmdCall(GmapRmBeginFadeIn),
    ProcCmdSetRoutine(GmapRmFadeIn),
    ProcCmdLabel(0),
    ProcCmdCall(GmapRmShow),
    ProcCmdSetRoutine(GmapRmWaitEnd),
    ProcCmdCall(GmapRmSkipFadeOut),
    ProcCmdCall(GmapRmBeginFadeOut),
    ProcCmdSleep(1),
    ProcCmdSetRoutine(GmapRmFadeOut),
    ProcCmdLabel(1),
    ProcCmdCall(GmapRmFinish),
    ProcCmdEnd(),
};

// The yield comes before GmapRmPanDelay because StartGmapRmUpdate writes the delay and the other
// values after the spawn.
const ProcCommand kGmapRmPanScript[] = {
    ProcCmdName("Gmap RM update"),     ProcCmdSetTag(kWorldMapProcTag),
    ProcCmdSetOnEnd(GmapRmPanOnEnd),   ProcCmdYield(),
    ProcCmdSetRoutine(GmapRmPanDelay), ProcCmdCall(GmapRmPanBegin),
    ProcCmdSetRoutine(GmapRmPanStep),  ProcCmdEnd(),
};

// BorderInit must not use the region or the slot, which StartGmapRmBorder sets after the spawn.
// From the hold on, the order is low point, end of the pulse, fade out.
const ProcCommand kGmapRmBorderScript[] = {
    ProcCmdName("Gmap RM border"),
    ProcCmdSetTag(kWorldMapProcTag),
    ProcCmdSetOnEnd(BorderOnEnd),
    ProcCmdCall(BorderInit),
    ProcCmdSetRoutine(BorderFadeIn),
    ProcCmdCall(BorderJoinPulse),
    ProcCmdSetRoutine(BorderWaitLow),
    ProcCmdLabel(1),
    ProcCmdSetRoutine(BorderHold),
    ProcCmdSetRoutine(BorderWaitLow),
    ProcCmdCall(BorderEndPulse),
    ProcCmdSetRoutine(BorderFadeOut),
    ProcCmdEnd(),
};

// Loops until it is terminated, resting two frames at the top and two at the low point.
const ProcCommand kGmapRmBorderPulseScript[] = {
    ProcCmdName("Gmap RM ba pal anim"),
    ProcCmdSetTag(kWorldMapProcTag),
    ProcCmdSetOnEnd(PulseOnEnd),
    ProcCmdCall(PulseInit),
    ProcCmdSleep(1),
    ProcCmdLabel(0),
    ProcCmdSetRoutine(PulseUp),
    ProcCmdSleep(2),
    ProcCmdSetRoutine(PulseDown),
    ProcCmdSleep(2),
    ProcCmdGoto(0),
    ProcCmdEnd(),
};

// Markers have no fades: one is drawn until its finish flag is set and the pulse is next at its
// low point.
const ProcCommand kGmapRmEffectScript[] = {
    ProcCmdName("Gmap RM border"), ProcCmdSetTag(kWorldMapProcTag),  ProcCmdSetOnEnd(EffectOnEnd),
    ProcCmdCall(EffectJoinPulse),  ProcCmdSetRoutine(EffectWaitLow), ProcCmdLabel(1),
    ProcCmdSetRoutine(EffectHold), ProcCmdSetRoutine(EffectWaitLow), ProcCmdEnd(),
};

const ProcCommand kGmapRmEffectPulseScript[] = {
    ProcCmdName("Gmap RM ba pal anim"),
    ProcCmdSetTag(kWorldMapProcTag),
    ProcCmdCall(EffectPulseInit),
    ProcCmdSleep(1),
    ProcCmdLabel(0),
    ProcCmdSetRoutine(EffectPulseUp),
    ProcCmdSleep(2),
    ProcCmdSetRoutine(EffectPulseDown),
    ProcCmdSleep(2),
    ProcCmdGoto(0),
    ProcCmdEnd(),
};

// --- Region map ---------------------------------------------------------------

Proc* StartGmapRm(int x, int y, int flags, Proc* parent) {
  Proc* proc = ProcSpawnBlockingOrTree3(kGmapRmScript, parent);
  if (proc == nullptr) return nullptr;
  GmapRmState* rm = StateOf(proc);
  // The end request is masked out, or the map would close as soon as it had been shown.
  rm->flags = static_cast<uint8_t>(flags & ~kGmapRmEndRequested);
  rm->timer = 0;
  rm->cameraX = static_cast<int16_t>(x);
  rm->cameraY = static_cast<int16_t>(y);
  return proc;
}

bool IsGmapRmActive() { return RegionMap() != nullptr; }

// Marks each running region map, since several may be open. Each then closes through its own
// script, with a fade if its flags ask for one.
void RequestGmapRmEnd() {
  for (Proc* p = RegionMap(); p != nullptr; p = ProcFindNextByScript(kGmapRmScript, p)) {
    StateOf(p)->flags |= kGmapRmEndRequested;
  }
}

// Closes the first region map found at once, without a fade. The state is read before the process
// is terminated, and the layers are left hidden.
void EndGmapRm() {
  Proc* proc = RegionMap();
  if (proc == nullptr) return;
  RestoreWorldMapLayers(StateOf(proc));
  HideAllLayers();
  ProcTerminateAllByScript(kGmapRmScrollScript);
  ProcTerminate(proc);
}

void EndAllGmapRm() { ProcTerminateAllByScript(kGmapRmScript); }

int GetGmapRmCamera(int* x, int* y) {
  Proc* proc = RegionMap();
  if (proc == nullptr) return 0;
  *x = StateOf(proc)->cameraX;
  *y = StateOf(proc)->cameraY;
  return 1;
}

// Only stores the position. ScrollStep moves the background by it and DrawCamera hands it to the
// sprites, so both follow.
void SetGmapRmCamera(int x, int y) {
  Proc* proc = RegionMap();
  if (proc == nullptr) return;
  StateOf(proc)->cameraX = static_cast<int16_t>(x);
  StateOf(proc)->cameraY = static_cast<int16_t>(y);
}

// --- Pans ---------------------------------------------------------------------

Proc* StartGmapRmUpdate(int startX, int startY, int endX, int endY, int duration, int delay, Proc* parent) {
  Proc* proc = ProcSpawnBlockingOrTree3(kGmapRmPanScript, parent);
  if (proc == nullptr) return nullptr;
  *PanOf(proc) = {static_cast<int16_t>(startX),  static_cast<int16_t>(startY), static_cast<int16_t>(endX),
                  static_cast<int16_t>(endY),    static_cast<int16_t>(delay),  0,
                  static_cast<int16_t>(duration)};
  return proc;
}

void EndGmapRmPans() { ProcTerminateAllByScript(kGmapRmPanScript); }

// --- Borders ------------------------------------------------------------------

Proc* StartGmapRmBorder(int region, Proc* parent) {
  if (!RegionInRange(region, false, "StartGmapRmBorder")) return nullptr;
  // Chosen before the spawn, because the search walks the running borders and would meet the new
  // one with its slot not yet set.
  const int slot = FreeBorderSlot();
  if (slot < 0) {
    static bool logged;
    LogOnce(logged, "StartGmapRmBorder: no sprite slot is free for region %d; the border is not shown",
            region);
    return nullptr;
  }
  Proc* proc = ProcSpawnBlockingOrTree3(kGmapRmBorderScript, parent);
  if (proc == nullptr) return nullptr;
  GmapRmBorder* border = BorderOf(proc);
  border->finish = 0;
  border->region = static_cast<uint8_t>(region);
  border->slot = static_cast<uint8_t>(slot);
  // The table has 4-byte entries, seven languages to a region: region 2 with language 1 is entry
  // 15, at byte 60. A zero entry loads no tiles.
  const uint32_t tiles = RomAddressAt(
      kGmapRmBorderTilesTable + 4u * static_cast<uint32_t>(region * kLanguagesPerRegion + TextLanguage()));
  if (tiles != 0) DecompressRomData(tiles, kObjVramBase + static_cast<uint32_t>(slot) * kBorderSlotBytes);
  const void* file = RomData(kGmapRmBorderTable[region].animation, 4);
  if (file == nullptr) {
    static bool logged;
    LogOnce(logged, "StartGmapRmBorder: region %d's animation is not in the ROM; only its fades run", region);
  }
  // Animation 0 is the glow and 1 the outline. DrawBorderSprite skips a null handle, so the
  // border's steps run on without a picture.
  border->glow = file != nullptr ? CreateBorderAnimation(file, slot, 0) : nullptr;
  border->outline = file != nullptr ? CreateBorderAnimation(file, slot, 1) : nullptr;
  return proc;
}

// The flag is read only in BorderHold, so a border still fading in completes that first.
void FadeGmapRmBorders(int region) {
  if (!RegionInRange(region, true, "FadeGmapRmBorders")) return;
  ForBorders(region, [](Proc* p) { BorderOf(p)->finish = 1; });
}

// Ends the borders at once, without their fade; BorderOnEnd frees the sprites.
void EndGmapRmBorder(int region) {
  if (!RegionInRange(region, true, "EndGmapRmBorder")) return;
  ForBorders(region, [](Proc* p) { ProcTerminate(p); });
}

// A border still counts while it fades out, until its process has ended.
bool IsGmapRmBorderActive(int region) {
  if (!RegionInRange(region, true, "IsGmapRmBorderActive")) return false;
  bool active = false;
  ForBorders(region, [&](Proc*) { active = true; });
  return active;
}

// --- Region effects -----------------------------------------------------------

Proc* StartGmapRmRegionEffect(int id, int tileOffset, int x, int y, int flags, Proc* parent) {
  if (!EffectIdKnown(id, false, "StartGmapRmRegionEffect")) return nullptr;
  Proc* proc = ProcSpawnBlockingOrTree3(kGmapRmEffectScript, parent);
  if (proc == nullptr) return nullptr;
  GmapRmEffect* effect = EffectOf(proc);
  effect->finish = 0;
  effect->id = static_cast<uint8_t>(id);
  effect->tileOffset = static_cast<uint8_t>(tileOffset);
  effect->x = static_cast<int16_t>(x);
  effect->y = static_cast<int16_t>(y);
  effect->flags = static_cast<uint8_t>(flags);
  effect->sparkle = nullptr;
  // The sparkle is placed at the same map position. If none can be started, the effect runs
  // without it.
  if (effect->flags & kGmapRmEffectSparkle) {
    effect->sparkle = StartGmapEffect(nullptr, 0);
    if (effect->sparkle != nullptr) {
      GmapEffect* sparkle = GmapEffectOf(effect->sparkle);
      sparkle->x = static_cast<int16_t>(x);
      sparkle->y = static_cast<int16_t>(y);
      sparkle->flags |= kGmapEffectVisible;
    }
  }
  return proc;
}

// Takes effect in EffectHold, after which the marker still waits for the pulse's low point.
void FinishGmapRmRegionEffects(int id) {
  if (!EffectIdKnown(id, true, "FinishGmapRmRegionEffects")) return;
  ForEffects(id, [](Proc* p) { EffectOf(p)->finish = 1; });
}

// Does not wait for the pulse; EffectOnEnd still ends the sparkle and, after the last effect, the
// pulse.
void EndGmapRmRegionEffect(int id) {
  if (!EffectIdKnown(id, true, "EndGmapRmRegionEffect")) return;
  ForEffects(id, [](Proc* p) { ProcTerminate(p); });
}

// With a negative id this tells whether any effect runs. One that was told to finish counts until
// its process is gone.
bool IsGmapRmRegionEffectActive(int id) {
  if (!EffectIdKnown(id, true, "IsGmapRmRegionEffectActive")) return false;
  bool active = false;
  ForEffects(id, [&](Proc*) { active = true; });
  return active;
}
