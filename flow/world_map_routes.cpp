/*
 * Draws the world map's open roads and keeps them under the moving camera. Routes go into a 60 by
 * 40 route map first, and a 31 by 21 tile window of it is copied into a wrapping 32 by 32
 * background map. The GmapRoute script normally repeats StepWorldMapRouteLayer.
 * AnimateRouteOpening sends it to the reveal branch, which blends the new roads in on a second
 * background, hands the result to the route background and goes back to the normal step. Redraws
 * are requested through flags that the next step reads. The palette fade is a separate proc that
 * shares none of this state.
 */
#include "flow/world_map_routes.h"

#include <cstring>
#include <initializer_list>

#include "data/world_map_tables.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/sound/music_control.h"
#include "engine/sound/music_player.h"
#include "flow/world_map.h"
#include "flow/world_map_screen.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"

namespace {

constexpr int kRouteBg = 2;
constexpr int kRevealBg = 1;
// The screen shows 20 rows and 30 columns of tiles; one more of each covers the partly scrolled
// tile at the far edge.
constexpr int kWindowRows = 21;
constexpr int kWindowColumns = 31;
constexpr int kRecordHeaderBytes = 4;
constexpr int kRevealLabel = 1;
constexpr int kLayerLabel = 0;
constexpr int kEndLabel = 2;  // labels are looked up only before the script's first end
constexpr uint16_t kBlendEffectBits = 0x00C0;
constexpr uint16_t kBlendFirstBg1 = 0x0002;
constexpr uint16_t kBlendSecondBg3 = 0x0800;

// Each flag is set by its first report and shared by all routes, so redrawing the same data does
// not fill the log.
bool sLineDataMissingLogged;
bool sRecordOutsideLogged;

void LogLineDataMissing(int route, uint32_t address) {
  if (sLineDataMissingLogged) return;
  sLineDataMissingLogged = true;
  LogWarning("world map: route %d has no line data at 0x%08X in the ROM; the rest of it is not drawn", route,
             address);
}

void LogRecordOutside(int route, int x, int y) {
  if (sRecordOutsideLogged) return;
  sRecordOutsideLogged = true;
  LogWarning(
      "world map: route %d writes at (%d, %d), outside the 60 by 40 route map; those entries are skipped",
      route, x, y);
}

WorldMapRouteLayer* LayerOf(Proc* proc) { return ProcUserArea<WorldMapRouteLayer>(proc); }

// The amount added to each line data entry: the first tile number with the palette in the top four
// bits. A tileValue of 0x2000 and palette 5 give 0x100 | 0x5000 = 0x5100.
uint16_t BaseValue(const WorldMapRouteLayer* layer) {
  return static_cast<uint16_t>((layer->tileValue / 32) | layer->palette << 12);
}

// The route map's entry at a picture tile; nothing outside the map.
bool RouteMapEntry(int column, int row, uint16_t* entry) {
  if (column < 0 || column >= kWorldMapRouteMapColumns || row < 0 || row >= kWorldMapRouteMapRows)
    return false;
  *entry = WorldMapRouteMap()[row * kWorldMapRouteMapColumns + column];
  return true;
}

// 31 entries of a map row from `tileX` into the background row, wrapping at
// column 32.
void CopyRouteMapRow(int row, int tileX, uint16_t* map) {
  if (row < 0 || row >= kWorldMapRouteMapRows) return;
  uint16_t* line = map + (row % kWorldMapWindowTiles) * kWorldMapWindowTiles;
  const int c = tileX % kWorldMapWindowTiles;
  for (int k = 0; k < kWindowColumns; ++k) {
    uint16_t entry;
    // With tileX 20, k = 12 reaches picture column 32, which lands in background column 0. Columns
    // outside the route map leave the background's old entry in place.
    if (RouteMapEntry(tileX + k, row, &entry)) line[(c + k) % kWorldMapWindowTiles] = entry;
  }
}

int Distance(int a, int b) { return a > b ? a - b : b - a; }

// Negative camera positions count as tile 0, so the window never starts left of or above the route
// map.
int CameraTile(int pixels) { return (pixels < 0 ? 0 : pixels) / 8; }

void InitWorldMapRouteLayer(Proc* proc) {
  WorldMapRouteLayer* layer = LayerOf(proc);
  layer->flags = kRouteLayerWorks;
  layer->animation = 0;
  layer->routeBg = kRouteBg;
  layer->revealBg = kRevealBg;
  // Read here, before a reveal changes the priority, so that EndRouteReveal can restore it however
  // often routes are opened.
  layer->savedPriority = static_cast<uint8_t>(GetBgPriority(kRevealBg));
  // Far from any camera tile, so that the first frame copies the whole window.
  layer->tileX = layer->tileY = layer->previousTileX = layer->previousTileY = -100;
  DrawOpenRoutesIntoMap(layer);
  layer->flags |= kRouteLayerCopyWindow | kRouteLayerRedrawMap;
}

void StepWorldMapRouteLayer(Proc* proc) {
  WorldMapRouteLayer* layer = LayerOf(proc);
  if (!(layer->flags & kRouteLayerWorks)) return;
  int cameraX;
  int cameraY;
  GetWorldMapDrawCamera(&cameraX, &cameraY);
  const int tx = CameraTile(cameraX);
  const int ty = CameraTile(cameraY);
  if (tx != layer->tileX || ty != layer->tileY) {
    // A move of one tile, diagonal included, exposes at most one new column and one new row.
    // Anything further, such as the first frame's jump from -100, needs the whole window.
    if (Distance(tx, layer->tileX) > 1 || Distance(ty, layer->tileY) > 1) {
      CopyRouteMapWindow(tx, ty, layer->routeBg);
    } else {
      CopyRouteMapEdges(tx, ty, layer->tileX, layer->tileY, layer->routeBg);
    }
    RequestOneBgMapUpload(layer->routeBg);
    layer->previousTileX = layer->tileX;
    layer->previousTileY = layer->tileY;
    layer->tileX = static_cast<int8_t>(tx);
    layer->tileY = static_cast<int8_t>(ty);
  }
  // The redraw has to come before the window copy, because the copy reads the route map. Both
  // follow the tile update above, so the copy uses the current camera tile.
  if (layer->flags & kRouteLayerRedrawMap) {
    DrawOpenRoutesIntoMap(layer);
    layer->flags &= static_cast<uint8_t>(~kRouteLayerRedrawMap);
  }
  if (layer->flags & kRouteLayerCopyWindow) {
    CopyRouteMapWindow(layer->tileX, layer->tileY, layer->routeBg);
    RequestOneBgMapUpload(layer->routeBg);
    layer->flags &= static_cast<uint8_t>(~kRouteLayerCopyWindow);
  }
  // Each tile lies in the background at its picture position modulo 32, so the camera position
  // itself serves as the scroll and no window offset is needed.
  SetBgScroll(layer->routeBg, cameraX & 511, cameraY & 255);
}

// --- The fade-in of a newly opened route.

void BeginRouteReveal(Proc* proc) {
  const WorldMapRouteLayer* layer = LayerOf(proc);
  FillBgMap(BgMapBuffer(layer->revealBg), 0);
  RequestOneBgMapUpload(layer->revealBg);
  if (!SoundEffectsOff()) StartSong(kRouteRevealSound);
}

// Builds the finished picture of the roads on the reveal background while its blend weight is 0.
// The map's upload is left to RaiseRevealLayer, one yield later.
void PrepareRouteReveal(Proc* proc) {
  const WorldMapRouteLayer* layer = LayerOf(proc);
  SetBlendEffect(kBlendAlpha, 0, kBlendWeightMax, 0);
  uint16_t& control = gDisplayRegisterShadow.blendControl;
  // Keeps only the effect selection and replaces all blend targets: the reveal background is
  // blended over background 3.
  control = static_cast<uint16_t>((control & kBlendEffectBits) | kBlendFirstBg1 | kBlendSecondBg3);
  DrawOpenRoutesIntoMap(layer);
  CopyRouteMapWindow(layer->tileX, layer->tileY, layer->revealBg);
  int cameraX;
  int cameraY;
  GetWorldMapDrawCamera(&cameraX, &cameraY);
  SetBgScroll(layer->revealBg, cameraX, cameraY);
}

// Changes priority and requests the upload only once the map is filled and the weights are set, so
// the new roads do not show before the fade begins.
void RaiseRevealLayer(Proc* proc) {
  const WorldMapRouteLayer* layer = LayerOf(proc);
  SetBgPriority(layer->revealBg, GetBgPriority(kWorldMapScreenBg));
  RequestBgMapUpload(1 << layer->revealBg | 1 << layer->routeBg);
}

void StepRouteReveal(Proc* proc) {
  WorldMapRouteLayer* layer = LayerOf(proc);
  ++layer->revealCounter;
  if (layer->revealCounter < layer->revealLength) {
    // The two weights always add up to kBlendWeightMax. With a length of 32, counter 8 gives the
    // new roads a quarter of it and the picture behind three quarters.
    const int c = layer->revealCounter * kBlendWeightMax / layer->revealLength;
    SetBlendEffect(kBlendAlpha, c, kBlendWeightMax - c, 0);
    return;
  }
  // Both maps use the same wrapped layout, so the whole 32 by 32 map can be copied as it is. It
  // must happen before EndRouteReveal clears the reveal map.
  std::memcpy(BgMapBuffer(layer->routeBg), BgMapBuffer(layer->revealBg), 2 * kWorldMapWindowTiles * 32);
  RequestOneBgMapUpload(layer->routeBg);
  // Lets the script go on to EndRouteReveal.
  ProcStopRoutine(proc);
}

// Shared by the script and FinishRouteOpening. It also requests the route background's upload,
// which FinishRouteOpening relies on after copying its window.
void EndRouteReveal(Proc* proc) {
  WorldMapRouteLayer* layer = LayerOf(proc);
  SetBgScroll(layer->revealBg, 0, 0);
  FillBgMap(BgMapBuffer(layer->revealBg), 0);
  SetBgPriority(layer->revealBg, layer->savedPriority);
  RequestBgMapUpload(1 << layer->revealBg | 1 << layer->routeBg);
  ClearBlendEffect();
  gDisplayRegisterShadow.blendControl &= kBlendEffectBits;
  layer->animation &= static_cast<uint8_t>(~kRouteLayerRevealRuns);
}

Proc* FindRouteLayer() { return ProcFindByScript(kGmapRouteScript); }

// --- The palette fade.

WorldMapPalFade* PalFadeOf(Proc* proc) { return ProcUserArea<WorldMapPalFade>(proc); }

// Null when the ROM has no such palette; callers then leave the palette buffer as it is.
const uint16_t* FadeColors(uint32_t address) {
  const uint16_t* colors = RomData<uint16_t>(address, 2 * kWorldPictureColors);
  if (!colors) {
    static bool logged;
    if (!logged) {
      logged = true;
      LogWarning("world map: no palette at 0x%08X in the ROM; the palette fade leaves the colours alone",
                 address);
    }
  }
  return colors;
}

void SetFadeTargetColors() {
  if (const uint16_t* target = FadeColors(kWorldPictureFadePaletteAddress)) {
    std::memcpy(gPaletteBuffer + kGmapPalFadeFirstColor, target, 2 * kWorldPictureColors);
  }
  RequestPaletteUpload();
}

int Channel(uint16_t color, int shift) { return color >> shift & 0x1F; }

// Each frame is computed from the two ROM palettes, not from the buffer, so rounding does not
// build up. The last frame copies the target exactly. With a palette missing, the counter still
// runs and the proc still ends.
void StepGmapPalFade(Proc* proc) {
  WorldMapPalFade* fade = PalFadeOf(proc);
  ++fade->counter;
  if (fade->counter >= fade->length) {
    SetFadeTargetColors();
    ProcTerminate(proc);
    return;
  }
  const uint16_t* source = FadeColors(fade->source);
  const uint16_t* target = FadeColors(fade->target);
  if (!source || !target) return;
  // Runs from 0 to 63 here, since the counter is below the length; a mixed channel therefore stays
  // between its two ends and cannot spill into its neighbour.
  const int t = fade->counter * 64 / fade->length;
  for (int i = 0; i < fade->colorCount; ++i) {
    uint16_t color = 0;
    for (const int shift : {0, 5, 10}) {
      const int s = Channel(source[i], shift);
      // At counter 15 of 30, t is 32; a channel going from 31 to 10 becomes 31 + (-21 * 32 / 64) =
      // 21, as the division drops the fraction.
      const int value = s + (Channel(target[i], shift) - s) * t / 64;
      color = static_cast<uint16_t>(color | value << shift);
    }
    fade->buffer[i] = color;
  }
  RequestPaletteUpload();
}

}  // namespace

// The yield before InitWorldMapRouteLayer matters: StartGmapRoute fills in the state, tile value
// and palette only after spawning the proc, and the init draws with them. During the reveal branch
// StepWorldMapRouteLayer does not run, so the window does not follow the camera.
const ProcCommand kGmapRouteScript[] = {
    ProcCmdName("GmapRoute"),
    ProcCmdSetTag(kWorldMapProcTag),
    ProcCmdYield(),
    ProcCmdCall(InitWorldMapRouteLayer),
    ProcCmdLabel(kLayerLabel),
    ProcCmdSetRoutine(StepWorldMapRouteLayer),
    ProcCmdGoto(kEndLabel),
    ProcCmdLabel(kRevealLabel),
    ProcCmdCall(BeginRouteReveal),
    ProcCmdYield(),
    ProcCmdCall(PrepareRouteReveal),
    ProcCmdYield(),
    ProcCmdCall(RaiseRevealLayer),
    ProcCmdYield(),
    ProcCmdSetRoutine(StepRouteReveal),
    ProcCmdCall(EndRouteReveal),
    ProcCmdYield(),
    ProcCmdGoto(kLayerLabel),
    ProcCmdLabel(kEndLabel),
    ProcCmdEnd(),
};

const ProcCommand kGmapPalFadeScript[] = {
    ProcCmdName("Gmap Pal Fade"),
    ProcCmdSetTag(kWorldMapProcTag),
    ProcCmdSetRoutine(StepGmapPalFade),
    ProcCmdEnd(),
};

Proc* StartGmapRoute(Proc* parent, WorldMapState* state, int tileValue, int palette) {
  Proc* proc = ProcSpawn(kGmapRouteScript, parent);
  WorldMapRouteLayer* layer = LayerOf(proc);
  *layer = {};
  layer->tileValue = tileValue;
  layer->palette = static_cast<uint8_t>(palette);
  layer->routeBg = kRouteBg;
  layer->revealBg = kRevealBg;
  layer->state = state;
  return proc;
}

WorldMapRouteLayer* WorldMapRouteLayerOf(Proc* routes) { return LayerOf(routes); }

// Without a state the map is left empty. The count is limited to the list's capacity, and where
// routes cross, the later one in the list wins.
void DrawOpenRoutesIntoMap(const WorldMapRouteLayer* layer) {
  std::memset(WorldMapRouteMap(), 0, kWorldMapRouteMapSize);
  const WorldMapState* state = layer->state;
  if (!state) return;
  const int count =
      state->openRouteCount < kWorldMapOpenRouteCapacity ? state->openRouteCount : kWorldMapOpenRouteCapacity;
  for (int i = 0; i < count; ++i) DrawWorldMapRoute(state->openRoutes[i], BaseValue(layer));
}

// Walks the records until the end marker, or until data cannot be read, in which case the records
// already drawn stay in the map.
void DrawWorldMapRoute(int route, uint16_t base) {
  const WorldMapRouteDef* def = GetWorldMapRouteDef(route);
  if (!def) return;
  uint32_t address = def->lineData;
  for (;;) {
    const uint8_t* header = RomData(address, kRecordHeaderBytes);
    if (!header) {
      LogLineDataMissing(route, address);
      return;
    }
    if (header[0] == kRouteLineDataEnd) return;
    const int x = header[0];
    const int y = header[1];
    const int count = header[2] * header[3];
    // A record without entries has nothing to read; the header stands in as a non-null pointer so
    // that it is not taken for missing data.
    const uint8_t* entries =
        count ? RomData(address + kRecordHeaderBytes, 2 * static_cast<size_t>(count)) : header;
    if (!entries) {
      LogLineDataMissing(route, address);
      return;
    }
    // Advances before the position check, so that a skipped record still leads to the next one. A
    // 3 by 2 record takes 4 + 12 = 16 bytes.
    address += kRecordHeaderBytes + 2 * static_cast<uint32_t>(count);
    if (x >= kWorldMapRouteMapColumns || y >= kWorldMapRouteMapRows) {
      if (count) LogRecordOutside(route, x, y);
      continue;
    }
    // The record's entries run on from (x, y) without moving to the next
    // map row between its rows.
    const int start = y * kWorldMapRouteMapColumns + x;
    for (int k = 0; k < count; ++k) {
      // Stops at the end of the whole map: a record at (59, 39) starts at entry 2399 and has room
      // for one entry.
      if (start + k >= kWorldMapRouteMapEntries) {
        LogRecordOutside(route, x, y);
        break;
      }
      uint16_t entry;
      std::memcpy(&entry, entries + 2 * k, sizeof entry);
      // Adding shifts the tile number and palette and keeps the flip bits: 0x0403 with base 0x5100
      // gives 0x5503. An entry of 0 becomes the base itself, so it also overwrites what was there.
      WorldMapRouteMap()[start + k] = static_cast<uint16_t>(entry + base);
    }
  }
}

void CopyRouteMapWindow(int tileX, int tileY, int bg) {
  uint16_t* map = BgMapBuffer(bg);
  for (int row = tileY; row < tileY + kWindowRows; ++row) CopyRouteMapRow(row, tileX, map);
}

// Valid only for a move of at most one tile per axis; the rest of the window must already be in
// the background.
void CopyRouteMapEdges(int tileX, int tileY, int oldTileX, int oldTileY, int bg) {
  uint16_t* map = BgMapBuffer(bg);
  if (tileX != oldTileX) {
    // Moving right from tile 4 to 5 exposes picture column 35, stored in background column 3;
    // moving left exposes the new first column.
    const int column = tileX > oldTileX ? tileX + 30 : tileX;
    for (int row = tileY; row < tileY + kWindowRows; ++row) {
      uint16_t entry;
      if (RouteMapEntry(column, row, &entry)) {
        map[(row % kWorldMapWindowTiles) * kWorldMapWindowTiles + column % kWorldMapWindowTiles] = entry;
      }
    }
  }
  if (tileY != oldTileY) CopyRouteMapRow(tileY > oldTileY ? tileY + 20 : tileY, tileX, map);
}

void AnimateRouteOpening(Proc* routes, int frames) {
  WorldMapRouteLayer* layer = LayerOf(routes);
  // Leaves the script where it is. Longer reveals thus have a length of at least 2, which keeps
  // the division in StepRouteReveal away from zero.
  if (frames <= 1) {
    layer->flags |= kRouteLayerCopyWindow | kRouteLayerRedrawMap;
    layer->animation &= static_cast<uint8_t>(~kRouteLayerRevealRuns);
    return;
  }
  layer->revealLength = static_cast<int16_t>(frames);
  layer->revealCounter = 0;
  layer->animation |= kRouteLayerRevealRuns;
  ProcGotoLabel(routes, kRevealLabel);
}

// Does nothing unless a reveal is running. Otherwise it does the remaining work itself and moves
// the script back to the normal step, so StepRouteReveal does not run again for this opening.
void FinishRouteOpening(Proc* routes) {
  WorldMapRouteLayer* layer = LayerOf(routes);
  if (!(layer->animation & kRouteLayerRevealRuns)) return;
  DrawOpenRoutesIntoMap(layer);
  int cameraX;
  int cameraY;
  GetWorldMapDrawCamera(&cameraX, &cameraY);
  CopyRouteMapWindow(CameraTile(cameraX), CameraTile(cameraY), layer->routeBg);
  EndRouteReveal(routes);
  ProcGotoLabel(routes, kLayerLabel);
}

void OpenWorldMapRoute(int route, int frames) {
  WorldMapState& state = GetWorldMapState();
  // A non-zero result means the route was not added, so there is nothing to show.
  if (AddOpenRouteAndRebuildGraph(&state, route)) return;
  if (Proc* routes = FindRouteLayer()) AnimateRouteOpening(routes, frames);
}

void RequestWorldMapRouteRedraw() {
  if (Proc* routes = FindRouteLayer()) LayerOf(routes)->flags |= kRouteLayerCopyWindow | kRouteLayerRedrawMap;
}

void RedrawWorldMapRoutes() {
  EndMusicNow();
  Proc* routes = FindRouteLayer();
  if (!routes) return;
  // Must come first: the flags set below are read only by the normal step, which this call returns
  // the script to.
  FinishRouteOpening(routes);
  LayerOf(routes)->flags |= kRouteLayerCopyWindow | kRouteLayerRedrawMap;
}

void StartGmapPalFade(Proc* parent, int frames) {
  // Also keeps a length of 0 out of the division in StepGmapPalFade.
  if (frames <= 0) {
    SetFadeTargetColors();
    return;
  }
  Proc* proc = ProcSpawnBlockingOrTree3(kGmapPalFadeScript, parent);
  if (!proc) return;
  WorldMapPalFade* fade = PalFadeOf(proc);
  *fade = {};
  fade->length = frames;
  fade->counter = 0;
  fade->colorCount = kWorldPictureColors;
  fade->firstColor = kGmapPalFadeFirstColor;
  fade->source = kWorldPicturePaletteAddress;
  fade->target = kWorldPictureFadePaletteAddress;
  fade->buffer = gPaletteBuffer + kGmapPalFadeFirstColor;
}

bool IsGmapPalFadeActive() { return ProcFindByScript(kGmapPalFadeScript) != nullptr; }

void EndGmapPalFade() {
  // Without this check, a call with no fade running would still switch the picture to the target
  // colours.
  if (!IsGmapPalFadeActive()) return;
  SetFadeTargetColors();
  ProcTerminateAllByScript(kGmapPalFadeScript);
}
