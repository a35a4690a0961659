/*
 * Runs the map effects of traps as short proc scripts that share one pattern. A starter writes its
 * own fields into gTrapEffectStart, then StartTrapEffect adds the tile and its screen position and
 * spawns the script. The script's first call copies that record into the proc's user area; after a
 * yield it starts its sprite, sound or camera scroll and polls until these are done. The record is
 * cleared right after the spawn, so the copy has to happen during it.
 */
#include "mapplay/anims/trap_map_effects.h"

#include <cstring>

#include "engine/core/proc.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/palette.h"
#include "engine/sound/shortcuts.h"
#include "mapplay/camera_glide.h"
#include "mapplay/map_fade.h"
#include "port/core/memory_map.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_layers.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/traps.h"

// Indexed by the markerType of StartMapEffectAtUnit, so the order matters to callers. Rows 0 and 1
// share graphics and animation and differ only in index, as do rows 2 and 3.
const TrapMarkerKind kTrapMarkerKinds[kTrapMarkerKindCount] = {
    {0x087B7CEC, 0x087B7490, 1},  // 0
    {0x087B7CEC, 0x087B7490, 0},  // 1
    {0x087B7704, 0x087B71EC, 1},  // 2
    {0x087B7704, 0x087B71EC, 0},  // 3
};

namespace {

// Every trap sprite shares sprite tile 0x240 (0x06014800) and palette 2,
// and draws at priority 1 so that it shows over the map. The priority rides
// in the tile word's bits 10-11: the tiles are still unpacked to tile 0x240.
constexpr int kTrapSpriteTile = 0x240;
constexpr int kTrapSpritePriority = 1;
constexpr int kTrapSpritePalette = 2;
constexpr int kTrapSpriteLayer = 0;

constexpr uint32_t kAtUnitPalette = 0x087B8260;
constexpr int kAtUnitSound = 186;

constexpr uint32_t kVariantTiles = 0x087B8B34;
constexpr uint32_t kVariantPaletteA = 0x087B8FD0;
constexpr uint32_t kVariantPaletteB = 0x087B9684;
constexpr int kVariantSound = 191;

constexpr uint32_t kTimedTiles = 0x087B82A0;
constexpr uint32_t kTimedPalette = 0x087B8280;
// Half of the 160-pixel screen height; the sweep takes only its x from the tile.
constexpr int kTimedY = 80;
constexpr int kTimedCameraRow = 31;
constexpr int kTimedSound = 188;

constexpr int kMapChangeOnSound = 190;
constexpr int kMapChangeOffSound = 189;

// x and y are worked out once, from the camera position at the start; a later scroll does not
// update them.
struct TrapEffectState {
  int32_t x;  // screen pixels of the tile centre
  int32_t y;
  int16_t column;
  int16_t row;
  int16_t marker;
  int16_t mapChange;  // the map-change record shown
  uint8_t on;         // the map-change entry's new state
};

// The effect on its way in: each script sets itself up as soon as it starts.
TrapEffectState gTrapEffectStart;

TrapEffectState* StateOf(Proc* proc) { return ProcUserArea<TrapEffectState>(proc); }

void TakeStart(Proc* proc) { *StateOf(proc) = gTrapEffectStart; }

// With tiles or an animation that fail the RomData check no sprite starts, but the caller still
// plays its sound. A palette of 0 passes null colours, for callers that have loaded palette 2
// themselves.
void StartTrapSprite(uint32_t tiles, uint32_t palette, uint32_t animation, int x, int y, int index) {
  if (!RomData(tiles, 4) || !RomData(animation, 4)) return;
  const void* colors =
      palette && RomData(palette, kPaletteBytes) ? ConsoleAddress<const void>(palette) : nullptr;
  // Shift binds before OR here: 0x240 | 1 << 10 gives 0x640.
  StartSpriteAnimWithGfx(ConsoleAddress<const void>(tiles), colors, ConsoleAddress<const void>(animation), x,
                         y, index, kTrapSpritePalette, 1, kTrapSpriteTile | kTrapSpritePriority << 10,
                         kTrapSpriteLayer);
}

// The test names no particular sprite, so it is not tied to the one this effect started.
int SpriteRunning(Proc*) { return IsSpriteAnimProcRunning() ? 1 : 0; }
int GlideRunning(Proc*) { return ProcFindByScript(kCameraGlideScript) ? 1 : 0; }
int FadeRunning(Proc*) { return IsMapFadeActive() ? 1 : 0; }

void AtUnitStart(Proc* proc) {
  const TrapEffectState* state = StateOf(proc);
  const TrapMarkerKind& kind = kTrapMarkerKinds[state->marker];
  StartTrapSprite(kind.graphics, kAtUnitPalette, kind.animation, state->x, state->y, kind.index);
  PlaySoundPanned(kAtUnitSound, state->x + 8);
}

// Passes palette 0 because StartVariant has already loaded the A or B colours; that is how one
// script serves both.
void VariantStart(Proc* proc) {
  const TrapEffectState* state = StateOf(proc);
  StartTrapSprite(kVariantTiles, 0, kMapEffectVariantAnimation, state->x, state->y, 0);
  PlaySoundPanned(kVariantSound, state->x + 8);
}

void TimedStart(Proc* proc) {
  const TrapEffectState* state = StateOf(proc);
  StartTrapSprite(kTimedTiles, kTimedPalette, kMapEffectTimedAnimation, state->x, kTimedY, 0);
  PlaySoundPanned(kTimedSound, state->x + 8);
  StartCameraScrollTo(proc, state->column, kTimedCameraRow);
}

// The camera goes to the middle of the record the entry now shows.
void MapChangeScroll(Proc* proc) {
  const MapChangeRecord* record = GetMapChangeRecord(StateOf(proc)->mapChange);
  if (!record) {
    // Ending here skips the redraw and the fade as well, since no later step of the script runs.
    ProcTerminate(proc);
    return;
  }
  // Half sizes round down: x 4 with width 3 gives column 5. The scroll gets no parent, so the
  // script waits for it through GlideRunning.
  StartCameraScrollTo(nullptr, record->x + record->width / 2, record->y + record->height / 2);
}

// The order matters: BG2 is rendered before the layout is reloaded and BG3 after it, so the fade
// starts with the two layers drawn on either side of the change.
void MapChangeRedraw(Proc* proc) {
  const TrapEffectState* state = StateOf(proc);
  const MapChangeRecord* record = GetMapChangeRecord(state->mapChange);
  RenderMapBg2();
  ReloadChapterMapLayout();
  RenderMapBg3();
  StartMapFade(0);
  // Left edge of the record in screen pixels: column 10 with the camera at 96 gives 160 - 96 = 64.
  const int x = (record ? record->x : 0) * 16 - gMapScreenState.cameraX;
  PlaySoundPanned(state->on ? kMapChangeOnSound : kMapChangeOffSound, x);
}

void StartTrapEffect(const ProcCommand* script, Proc* parent, int column, int row) {
  TrapEffectState& start = gTrapEffectStart;
  start.column = static_cast<int16_t>(column);
  start.row = static_cast<int16_t>(row);
  // Tile centre relative to the camera: column 5 with cameraX 32 gives 80 + 8 - 32 = 56.
  start.x = column * 16 + 8 - gMapScreenState.cameraX;
  start.y = row * 16 + 8 - gMapScreenState.cameraY;
  ProcSpawnBlockingOrTree3(script, parent);
  // Keeps marker, mapChange and on from leaking into the next effect, whose starter sets only the
  // fields it needs.
  std::memset(&start, 0, sizeof start);
}

// Object palettes follow the 16 background ones, hence slot 16 + 2. If the palette fails its
// check, the effect still runs with the colours already in that slot.
void StartVariant(Proc* parent, int column, int row, uint32_t palette) {
  if (RomData(palette, kPaletteBytes))
    LoadPaletteData(ConsoleAddress<const uint8_t>(palette), (16 + kTrapSpritePalette) * kPaletteBytes,
                    kPaletteBytes);
  StartTrapEffect(kMapEffectVariantScript, parent, column, row);
}

}  // namespace

const ProcCommand kMapEffectAtUnitScript[] = {
    ProcCmdName("MapEffectAtUnit"),    ProcCmdCall(TakeStart), ProcCmdYield(), ProcCmdCall(AtUnitStart),
    ProcCmdRepeatWhile(SpriteRunning), ProcCmdEnd(),
};

const ProcCommand kMapEffectVariantScript[] = {
    ProcCmdName("MapEffectVariant"),   ProcCmdCall(TakeStart), ProcCmdYield(), ProcCmdCall(VariantStart),
    ProcCmdRepeatWhile(SpriteRunning), ProcCmdEnd(),
};

const ProcCommand kMapEffectTimedScript[] = {
    ProcCmdName("MapEffectTimed"),     ProcCmdCall(TakeStart), ProcCmdYield(), ProcCmdCall(TimedStart),
    ProcCmdRepeatWhile(SpriteRunning), ProcCmdSleep(15),       ProcCmdEnd(),
};

const ProcCommand kMapChangeEffectScript[] = {
    ProcCmdName("MapChangeEffect"),
    ProcCmdCall(TakeStart),
    ProcCmdYield(),
    ProcCmdCall(MapChangeScroll),
    ProcCmdRepeatWhile(GlideRunning),
    ProcCmdCall(MapChangeRedraw),
    ProcCmdRepeatWhile(FadeRunning),
    ProcCmdEnd(),
};

void StartMapEffectVariantA(Proc* parent, int column, int row) {
  StartVariant(parent, column, row, kVariantPaletteA);
}

void StartMapEffectVariantB(Proc* parent, int column, int row) {
  StartVariant(parent, column, row, kVariantPaletteB);
}

// The entry switches between its two records: byte 0 names the one shown
// while the entry is off, byte 1 the one shown while it is on.
void StartMapChangeEffect(Proc* parent, int, int trapIndex) {
  TrapEntry* entry = GetTrapEntry(trapIndex);
  if (!entry) return;
  // Any nonzero state turns to 0, so the byte is 0 or 1 afterwards. An off entry with x 3 and y 4
  // turns on and shows record 4. The state changes even if that record turns out not to exist.
  entry->data[0] = entry->data[0] ? 0 : 1;
  gTrapEffectStart.mapChange = static_cast<int16_t>(entry->data[0] ? entry->y : entry->x);
  gTrapEffectStart.on = entry->data[0];
  StartTrapEffect(kMapChangeEffectScript, parent, 0, 0);
}

void StartMapEffectTimed(Proc* parent, int column) {
  StartTrapEffect(kMapEffectTimedScript, parent, column, 0);
}

void StartMapEffectAtUnit(Proc* parent, int column, int row, int markerType) {
  // AtUnitStart indexes the table without a check of its own, so the range is enforced here,
  // before anything is stored.
  if (markerType < 0 || markerType >= kTrapMarkerKindCount) return;
  gTrapEffectStart.marker = static_cast<int16_t>(markerType);
  StartTrapEffect(kMapEffectAtUnitScript, parent, column, row);
}
