/*
 * Plays the map animations of staves and other items as small process scripts. An item script
 * poses the striker, may move the camera or darken the map, starts an effect process and then
 * sleeps for a fixed time; the effect runs beside it with its own counters in its user area.
 * Effects draw into one shared background map, one palette bank and one block of sprite tiles, so
 * their cleanup steps must run before another effect relies on these. Each effect started through
 * StartEffect sleeps one frame first, which gives the starter time to fill in the record before
 * the set-up step reads it.
 */
#include "mapplay/anims/item_effect_anims.h"

#include <cstring>

#include "data/rom_table_finder.h"
#include "data/spell_effects_staves.h"
#include "engine/core/bit_field.h"
#include "engine/core/curves.h"
#include "engine/core/interrupts.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/core/ram_layout.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/palette.h"
#include "engine/display/palette_cycle.h"
#include "engine/display/scanline_effects.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/copy.h"
#include "engine/graphics/tilemaps.h"
#include "engine/sound/music_player.h"
#include "engine/sound/shortcuts.h"
#include "engine/ui/common.h"
#include "events/event_triggers.h"
#include "mapplay/anims/effect_map.h"
#include "mapplay/anims/map_battle.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/action_data.h"
#include "rules/battle_unit.h"
#include "rules/mapview/map_animations.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/map_sprites.h"
#include "rules/mapview/move_unit.h"
#include "rules/unit_table.h"

// Holds the ROM addresses of the tilemaps that FrameSeqStep stamps, indexed by the frame number of
// a step. BuildMapEfxFrameSeqMaps must fill it before that effect plays; until then the entries
// are zero.
uint32_t gMapEfxFrameSeqMaps[kMapEfxFrameSeqMapCount];
// The same kind of list for Frames10Step, filled by BuildMapEfxFrames10Maps and walked in order
// from entry 0.
uint32_t gMapEfxFrames10Maps[kMapEfxFrames10Count];

// --- Frame and step tables ------------------------------------------------------

const MapEfxSeqStep kMapEfxFrameSeqSteps[kMapEfxFrameSeqStepCount] = {
    {0, 4, 16, 0},  {1, 4, 16, 0},  {2, 4, 16, 0},  {3, 4, 16, 0},  {4, 4, 16, 0},  {5, 4, 16, 0},
    {6, 4, 14, 0},  {7, 4, 10, 0},  {8, 4, 8, 0},   {9, 4, 4, 0},   {10, 4, 2, 0},  {-1, 30, 16, 0},
    {14, 6, 16, 0}, {15, 6, 16, 0}, {16, 6, 16, 0}, {17, 6, 16, 0}, {18, 6, 16, 0}, {19, 6, 16, 0},
    {20, 6, 16, 0}, {21, 6, 16, 0}, {22, 6, 16, 0}, {23, 6, 16, 0}, {24, 6, 16, 0}, {25, 6, 16, 0},
    {26, 6, 16, 0}, {27, 6, 16, 0}, {32, 6, 16, 0}, {25, 6, 16, 0}, {26, 6, 16, 0}, {27, 6, 16, 0},
    {28, 6, 16, 0}, {29, 6, 16, 0}, {30, 6, 16, 0}, {31, 6, 16, 0},
};
// Four bytes per step and 34 steps: eleven of 4 ticks, one blank of 30 and twenty-two of 6, so the
// sequence lasts 44 + 30 + 132 = 206 ticks.
static_assert(sizeof kMapEfxFrameSeqSteps == 4 * 34);

// ColumnStep and SheetStep halve their counter to index their lists, so an entry there lasts two
// ticks. The steppers stop on the count constant and do not look for the closing 255.
const uint8_t kMapEfxSheetFrames20[kMapEfxSheetFrameCount + 1] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                                                  11, 12, 13, 14, 15, 16, 17, 18, 19, 255};
// Picture 3 is repeated in twelve entries, which at two ticks each holds the column at that
// picture for 24 ticks between its opening and closing pictures.
const uint8_t kMapEfxColumnFrames[kMapEfxColumnFrameCount + 1] = {0, 1, 2, 3, 3, 3, 3, 3, 3, 3, 3,
                                                                  3, 3, 3, 3, 4, 5, 6, 7, 8, 9, 255};
// Read once per tick, so the doubled entries are what keep each picture up for two ticks.
const uint8_t kMapEfxPillarFrames[kMapEfxPillarFrameCount + 1] = {0, 0, 1, 1, 2, 2, 3,  3,
                                                                  4, 4, 5, 5, 6, 6, 255};
// First blend weights for PillarBlend, one per tick: two dips from 16 down to 8 and back, which
// make the finished pillar flicker twice.
const uint8_t kMapEfxPillarBlend[kMapEfxPillarBlendCount + 1] = {16, 14, 12, 10, 8,  10, 12, 14, 16, 16,
                                                                 14, 12, 10, 8,  10, 12, 14, 16, 255};
// Builds up through pictures 0 to 4, alternates 3 and 4 in the middle, then runs back down to 0.
// Like the pillar list it is read once per tick.
const uint8_t kMapEfxTallFrames[kMapEfxTallFrameCount + 1] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4, 3,  3,
                                                              4, 4, 3, 3, 4, 4, 3, 3, 4, 4, 3, 3, 4, 4, 3,  3,
                                                              4, 4, 3, 3, 4, 4, 3, 3, 2, 2, 1, 1, 0, 0, 255};

namespace {

constexpr int kTripleSquareCount = 3;
// Cell offsets (x, y) of the three small squares from the position centred on the unit. One unit
// is an 8-pixel cell, so {1, -1} means 8 pixels right and 8 up.
const int8_t kMapEfxTripleSquaresOffsets[kTripleSquareCount][2] = {{1, -1}, {-2, 2}, {2, 1}};

// Palettes are numbered across backgrounds and sprites together, with sprites starting at 16.
// StartEffectSprite subtracts 16 again because it passes a number within the sprite half.
constexpr int kEffectSpritePalette = 16 + 4;
constexpr int kEffectSpriteBase = 0x41C0;  // sprite palette 4, sprite tile 0x1C0
constexpr uint32_t kEffectSpriteVram = ObjTileAddress(0x1C0);
constexpr int kEffectSpriteTile = 0x1C0;
constexpr int kEffectSpriteLayer = 2;
constexpr int kCurve = 5;
constexpr uint32_t kSubjectHidden = 0x1;

// Per-effect record in the process's user area.
struct MapEfxState {
  // The square child leaves this null, as do the two circle effects, which take their place from a
  // tile and not from a unit.
  MapUnit* unit;
  int32_t x;  // tile centre in pixels, or a cell pair (see the start routines)
  int32_t y;
  // Set by the starter or by the effect's own set-up. For most users it is the address of the
  // tiles, but for the pillars it is the address of the frame sheet.
  uint32_t graphics;
  uint32_t palette;
  // Step counter, shared by the routines of one script. A routine that follows another needs it
  // reset first, either by the routine that ends or by a ResetCounter step.
  uint16_t frame;
  // Ticks left before the next picture is drawn; used by the two effects that hold a picture for
  // several ticks.
  uint16_t pause;
  int16_t sound;
  int16_t blend;
  // The square's shape and the star burst's direction.
  int16_t size;
  int16_t duration;
  int16_t fadeOut;
  int16_t phase;
  // Null when no sprite is running. EndEffectSprite clears it, so it can be ended early and again
  // in the cleanup step.
  Proc* sprite;
  Proc* sprite2;
};

MapEfxState* StateOf(Proc* proc) { return ProcUserArea<MapEfxState>(proc); }

// Reads little-endian byte by byte, so the address need not be aligned.
uint16_t Read16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }

void DecompressRom(uint32_t address, void* destination) {
  // When RomData gives nothing for the address the load is skipped, and the destination keeps
  // whatever it held.
  if (RomData(address, 4)) Decompress(ConsoleAddress<const uint8_t>(address), destination);
}

void LoadBgTiles(uint32_t address) {
  DecompressRom(address,
                ConsoleAddress<uint8_t>(kVramBase) + BgTileBaseOffset(kEffectBg) + kEffectTileOffset);
}

void LoadSpriteTiles(uint32_t address) { DecompressRom(address, ConsoleAddress<uint8_t>(kEffectSpriteVram)); }

void LoadRomPalette(uint32_t address, int palette) {
  // The palette number becomes a byte offset into the combined palettes, so the same helper serves
  // the background bank and kEffectSpritePalette.
  if (RomData(address, kPaletteBytes))
    LoadPaletteData(ConsoleAddress<const uint8_t>(address), palette * kPaletteBytes, kPaletteBytes);
}

const uint16_t* RomColors(uint32_t address) {
  // Static, so the pointer stays valid after the return for palette cycles that may go on reading
  // it. If the address is not available, the caller gets sixteen zero colours, which is black,
  // instead of null.
  static const uint16_t kNoColors[kColorsPerPalette] = {};
  return RomData(address, kPaletteBytes) ? ConsoleAddress<const uint16_t>(address) : kNoColors;
}

void PlayUnpannedSound(int song) {
  if (!SoundEffectsOff()) StartSong(song);
}

// Frame `frame` of a sheet of width x height entries per frame (each with a
// size header when `header`), stamped at a cell and clipped to the map.
void StampSheetFrame(uint32_t sheet, int width, int height, int frame, bool header, int x, int y) {
  const int entries = width * height;
  // A frame with a header takes two bytes more. For the 4 x 11 pillar sheet that is 88 + 2 = 90
  // bytes, so frame 3 starts at 270 and its entries at 272.
  const int frameBytes = 2 * entries + (header ? 2 : 0);
  const uint32_t address = sheet + static_cast<uint32_t>(frame * frameBytes) + (header ? 2 : 0);
  if (!RomData(address, static_cast<size_t>(2 * entries))) return;
  const uint8_t* source = ConsoleAddress<const uint8_t>(address);
  // Writes to the map in memory only; the caller clears it beforehand and calls UploadEffectMap
  // afterwards.
  uint16_t* map = EffectMap();
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      const int cx = x + column;
      const int cy = y + row;
      // Clips cell by cell, so a picture that hangs over an edge is cut there and does not wrap to
      // the next row of the 32 x 32 map.
      if (cx < 0 || cx >= 32 || cy < 0 || cy >= 32) continue;
      const uint16_t entry = Read16(source + 2 * (row * width + column));
      // Sheet entries count from the effect's own first tile. Adding the base moves them to where
      // LoadBgTiles put the tiles and to the effect's palette bank.
      map[cy * 32 + cx] = static_cast<uint16_t>(entry + kEffectEntryBase);
    }
  }
}

// Screen position of a unit's tile.
int ScreenColumn(const MapUnit* unit) { return unit->x - gMapScreenState.cameraX / 16; }
int ScreenRow(const MapUnit* unit) { return unit->y - gMapScreenState.cameraY / 16; }

// Spawns the process in tree 3, independent of the item script, then clears and fills its record.
// The clearing happens after the spawn, so a script started here must not touch its record before
// its opening sleep is over.
MapEfxState* StartEffect(const ProcCommand* script, MapUnit* unit, int x, int y) {
  Proc* proc = ProcSpawn(script, 3);
  MapEfxState* state = StateOf(proc);
  std::memset(state, 0, sizeof *state);
  state->unit = unit;
  state->x = x;
  state->y = y;
  return state;
}

// Gives pixel coordinates for effects that later divide by 8: column 8 becomes x = 8 * 16 + 8 =
// 136. Without a unit the effect still starts, at 0, 0, so callers can write to the returned
// record either way.
MapEfxState* StartAtTileCentre(const ProcCommand* script, MapUnit* unit) {
  if (!unit) return StartEffect(script, nullptr, 0, 0);
  return StartEffect(script, unit, ScreenColumn(unit) * 16 + 8, ScreenRow(unit) * 16 + 8);
}

// Gives the position in 8-pixel cells, two per tile, so column 8 becomes x = 16. The pulse and the
// column expect this form and multiply by 8 themselves where a pixel position is needed, as for
// sound panning.
MapEfxState* StartAtCellPair(const ProcCommand* script, MapUnit* unit) {
  if (!unit) return StartEffect(script, nullptr, 0, 0);
  return StartEffect(script, unit, 2 * ScreenColumn(unit), 2 * ScreenRow(unit));
}

// Looked up at the moment of the call through the current striker and struck indices, so a step
// sees the unit as it stands then, including a position changed earlier in the same script.
MapUnit* StrikerUnit() { return gMapAnimState.actors[gMapAnimState.striker].unit; }
MapUnit* StruckUnit() { return gMapAnimState.actors[gMapAnimState.struck].unit; }
MoveUnit* StruckSprite() { return gMapAnimState.actors[gMapAnimState.struck].sprite; }

Proc* StartEffectSprite(uint32_t tiles, uint32_t palette, uint32_t animation, int x, int y, int index) {
  // Tiles, palette and animation must all be available; otherwise no sprite starts and the null
  // result is stored, which EndEffectSprite accepts.
  if (!RomData(tiles, 4) || !RomData(palette, kPaletteBytes) || !RomData(animation, 4)) return nullptr;
  return StartSpriteAnimWithGfx(ConsoleAddress<const void>(tiles), ConsoleAddress<const void>(palette),
                                ConsoleAddress<const void>(animation), x, y, index, kEffectSpritePalette - 16,
                                1, kEffectSpriteTile, kEffectSpriteLayer);
}

// Takes the pointer by reference to clear it, so a sprite ended in the middle of an effect is not
// ended a second time by the cleanup.
void EndEffectSprite(Proc*& sprite) {
  if (sprite) SpriteAnimEndProc(sprite);
  sprite = nullptr;
}

void CommonSetup(Proc*) {
  // Effect positions are worked out relative to the screen, so the layer has to sit at scroll 0, 0
  // for cell 0 to be the top left corner.
  SetBgScroll(kEffectBg, 0, 0);
  MapAnimEffectBlendSetup();
  SetBlendEffect(kBlendAlpha, 16, 16, 0);
}

void EndEffectStep(Proc*) { EndMapAnimEffect(); }
void EndScanlineEffectStep(Proc*) { EndMapAnimScanlineEffect(); }

// The first weight falls from 16 to 0 over 30 frames; the routine ends there.
void FadeOutOver30(Proc* proc) {
  MapEfxState* state = StateOf(proc);
  ++state->frame;
  // Whole-number division gives the steps: tick 15 sets 16 - 8 = 8 and tick 30 sets 0. The counter
  // must be 0 on entry, hence the ResetCounter step before this routine in the scripts.
  SetBlendEffect(kBlendAlpha, 16 - state->frame * 16 / 30, 16, 0);
  if (state->frame >= 30) ProcStopRoutine(proc);
}

void ResetCounter(Proc* proc) { StateOf(proc)->frame = 0; }

// --- Frame sequence (item 166) ---------------------------------------------------

// The set-up of the effects that play a list of background frames.
void FrameListSetup(Proc* proc, uint32_t tiles, uint32_t palette) {
  CommonSetup(proc);
  LoadBgTiles(tiles);
  LoadRomPalette(palette, kEffectPaletteBank);
  // Both counters start at zero so that the first call of the step routine draws at once.
  StateOf(proc)->frame = 0;
  StateOf(proc)->pause = 0;
}

void FrameSeqSetup(Proc* proc) { FrameListSetup(proc, 0x08A59AC4, 0x08A5B0F0); }

void FrameSeqStep(Proc* proc) {
  MapEfxState* state = StateOf(proc);
  // While a picture is being held nothing is redrawn; the routine just counts down.
  if (state->pause > 0) {
    --state->pause;
    return;
  }
  if (state->frame >= kMapEfxFrameSeqStepCount) {
    ClearEffectMap();
    ProcStopRoutine(proc);
    return;
  }
  const MapEfxSeqStep& step = kMapEfxFrameSeqSteps[state->frame];
  // Tied to step 0, which is drawn once, so the sound starts together with the first picture.
  if (state->frame == 0) PlaySoundPanned(900, state->x);
  FillBgMap(EffectMap(), 0);
  // A step with frame -1 stamps nothing. The map was just cleared, so uploading it leaves the
  // layer blank for that step's 30 ticks.
  if (step.frame >= 0 && step.frame < kMapEfxFrameSeqMapCount)
    StampRomTilemap(gMapEfxFrameSeqMaps[step.frame], state->x / 8 - 9, state->y / 8 - 9);
  UploadEffectMap();
  SetBlendEffect(kBlendAlpha, step.firstWeight, 16, 0);
  // The tick that draws counts as the first one, so a duration of 4 leaves 3 to wait.
  state->pause = static_cast<uint16_t>(step.duration - 1);
  ++state->frame;
}

// --- Squares and their white fade (items 79, 140) --------------------------------

uint32_t SquaresColors() {
  // Compares the low byte of the weapon value of actor 0, so item 140 gets its own colours and
  // everything else, including a missing battle unit, gets the common ones.
  return gMapAnimState.actors[0].battleUnit &&
                 (gMapAnimState.actors[0].battleUnit->weaponBefore & 0xFF) == 140
             ? kMapEfxSquaresColors140
             : kMapEfxSquaresColors;
}

// A square's parameters on its way in: its script sets itself up as soon
// as it starts.
MapEfxState gSquareStart;

// Copies the parameters out of the shared start record at once. From then on the child works on
// its own copy, and the parent can refill the shared one for the next square.
void SquareSetup(Proc* proc) {
  MapEfxState* state = StateOf(proc);
  *state = gSquareStart;
  FillBgMap(EffectMap(), 0);
  PutTileIndexRectClipped(EffectMap(), state->x, state->y, kEffectEntryBase, state->size, state->size);
  UploadEffectMap();
  SetBlendEffect(kBlendAlpha, 0, 16, 0);
  // The square's position is in cells while panning wants pixels.
  PlaySoundPanned(state->sound, state->x * 8);
  state->frame = 0;
}

// Rises by 2 to 8 (4 frames), holds for the duration, fades out linearly.
void SquareStep(Proc* proc) {
  MapEfxState* state = StateOf(proc);
  ++state->frame;
  const int rise = 4;
  // With duration 10 and fadeOut 8: ticks 1 to 4 set 2, 4, 6 and 8, ticks 5 to 14 hold at 8, ticks
  // 15 to 21 fall from 7 to 1, and tick 22 clears the square and ends.
  const int t = state->frame;
  if (t <= rise) {
    SetBlendEffect(kBlendAlpha, 2 * t, 16, 0);
    return;
  }
  if (t <= rise + state->duration) return;
  const int out = t - rise - state->duration;
  // With a fadeOut of 0 this test fails on the first tick after the hold, so the square ends at
  // once and the division below is not reached. The large square relies on this.
  if (out < state->fadeOut) {
    SetBlendEffect(kBlendAlpha, 8 - 8 * out / state->fadeOut, 16, 0);
    return;
  }
  SetBlendEffect(kBlendAlpha, 0, 16, 0);
  ClearEffectMap();
  ProcStopRoutine(proc);
}

const ProcCommand kMapEfxSquareScript[] = {
    ProcCmdCall(SquareSetup),
    ProcCmdSetRoutine(SquareStep),
    ProcCmdCall(ClearEffectBgStep),
    ProcCmdEnd(),
};

// Fills the shared start record before spawning, because the child's first command reads it. The
// spawn blocks the parent, so its routine does not go on until this square has finished.
void StartSquareChild(Proc* parent, int x, int y, int size, int duration, int fadeOut, int sound) {
  MapEfxState& start = gSquareStart;
  std::memset(&start, 0, sizeof start);
  start.x = x;
  start.y = y;
  start.size = static_cast<int16_t>(size);
  start.duration = static_cast<int16_t>(duration);
  start.fadeOut = static_cast<int16_t>(fadeOut);
  start.sound = static_cast<int16_t>(sound);
  ProcSpawnBlocking(kMapEfxSquareScript, parent);
}

void WhiteFadeSetup(Proc* proc) {
  // Palette cycles stop and the map is emptied while the screen is at full brightness, so the
  // change from the squares to the plain map is hidden behind white.
  EndPaletteCycles();
  ClearEffectMap();
  SetBlendFirstTargets(1, 1, 1, 1, 1);
  SetBlendBackdropFirst(1);
  SetBlendEffect(kBlendBrighten, 16, 16, 16);
  StateOf(proc)->frame = 63;
}

void WhiteFadeStep(Proc* proc) {
  MapEfxState* state = StateOf(proc);
  --state->frame;
  // The brightness is a quarter of the counter: it starts at 62 / 4 = 15 and drops one level every
  // four ticks until the counter reaches 0 after 63 ticks.
  SetBlendEffect(kBlendBrighten, 16, 16, state->frame / 4);
  if (state->frame == 0) {
    ClearBlendEffect();
    ProcStopRoutine(proc);
  }
}

const ProcCommand kMapEfxWhiteFadeScript[] = {
    ProcCmdCall(WhiteFadeSetup),
    ProcCmdSetRoutine(WhiteFadeStep),
    ProcCmdEnd(),
};

void TripleSquaresSetup(Proc* proc) {
  CommonSetup(proc);
  LoadBgTiles(0x08A55E44);
  StartPaletteCycle(RomColors(SquaresColors()), kEffectPaletteBank * kPaletteBytes, kPaletteBytes, 2, proc);
  StateOf(proc)->frame = 0;
}

// Runs again each time a blocking child ends. The counter picks the stage: 0 to 2 start the small
// squares, 3 switches the tiles and starts the large one, and the next call starts the white fade.
void TripleSquaresNext(Proc* proc) {
  MapEfxState* state = StateOf(proc);
  if (state->frame < kTripleSquareCount) {
    const int8_t* offset = kMapEfxTripleSquaresOffsets[state->frame];
    ++state->frame;
    // Subtracting 3 cells centres the 6 x 6 square on the unit before the offset is added. With x
    // = 136 and offset 1 the left edge is 17 - 3 + 1 = 15.
    StartSquareChild(proc, state->x / 8 - 3 + offset[0], state->y / 8 - 3 + offset[1], 6, 10, 8, 137);
    return;
  }
  if (state->frame == kTripleSquareCount) {
    // Raised before the child starts, so the next call falls through to the white fade and does
    // not start the large square again.
    ++state->frame;
    EndPaletteCycles();
    StartPaletteRotation(RomColors(kMapEfxSquaresColors), kEffectPaletteBank * kPaletteBytes, kPaletteBytes,
                         4, proc);
    StartPaletteRotation(RomColors(SquaresColors()), kEffectPaletteBank * kPaletteBytes, kPaletteBytes, 4,
                         proc);
    LoadBgTiles(0x08A564EC);
    StartSquareChild(proc, state->x / 8 - 4, state->y / 8 - 4, 8, 60, 0, 140);
    return;
  }
  // The routine is told to stop right after the spawn, but the blocking fade still holds this
  // process, so the script's next command waits for the fade to end.
  ProcSpawnBlocking(kMapEfxWhiteFadeScript, proc);
  ProcStopRoutine(proc);
}

// --- Sheet (items 110, 111) ------------------------------------------------------

void SheetSetup(Proc* proc) {
  MapEfxState* state = StateOf(proc);
  CommonSetup(proc);
  LoadBgTiles(state->graphics);
  LoadRomPalette(state->palette, kEffectPaletteBank);
  PlaySoundPanned(182, state->x);
  state->frame = 0;
}

void SheetStep(Proc* proc) {
  MapEfxState* state = StateOf(proc);
  // Two ticks per picture: counters 6 and 7 both give entry 3.
  const int index = state->frame / 2;
  if (index >= kMapEfxSheetFrameCount) {
    ProcStopRoutine(proc);
    return;
  }
  FillBgMap(EffectMap(), 0);
  // The sheet address is fixed, while tiles and palette come from the record. Items 110 and 111
  // share the tiles and differ in the palette alone.
  StampSheetFrame(0x08A55804, 6, 6, kMapEfxSheetFrames20[index], false, state->x / 8 - 3, state->y / 8 - 3);
  UploadEffectMap();
  ++state->frame;
}

// --- Pulse (items 75-78, 108, 109, 162) ------------------------------------------

void SetPulseTargets() {
  SetBlendFirstTargets(0, 0, 1, 0, 0);
  SetBlendSecondTargets(0, 0, 0, 1, 1);
  SetBlendBackdropSecond(1);
}

void PulseSetup(Proc* proc) {
  MapEfxState* state = StateOf(proc);
  SetBgScroll(kEffectBg, 0, 0);
  // Puts the effect layer level with layer 1 and below layer 0, unlike the shared blend set-up,
  // which gives all three priority 0.
  SetBgPriority(0, 0);
  SetBgPriority(1, 1);
  SetBgPriority(2, 1);
  SetBgPriority(3, 2);
  LoadBgTiles(state->graphics);
  FillBgMap(EffectMap(), 0);
  // The unit's tile covers cells x to x + 1, so a 6 x 6 square from x - 2 to x + 3 leaves a margin
  // of two cells on each side.
  PutTileIndexRectClipped(EffectMap(), state->x - 2, state->y - 2, kEffectEntryBase, 6, 6);
  UploadEffectMap();
  StartPaletteRotation(RomColors(state->palette), kEffectPaletteBank * kPaletteBytes, kPaletteBytes, 4, proc);
  PlaySoundPanned(state->sound, state->x * 8);
  state->frame = 0;
}

// From n = 7 on, the second weight is 22 - n, which keeps the sum of both at 22: 7 with 15, 16
// with 6. Below that the background stays at 16, so n = 6 also adds up to 22. Callers pass 0 to
// 16.
void SetPulseWeight(int n) {
  // The blend targets are set again on each tick, so the pulse does not depend on what they were
  // left at since the tick before.
  SetPulseTargets();
  SetBlendEffect(kBlendAlpha, n, n >= 7 && n <= 22 ? 22 - n : 16, 0);
}

void PulseFadeIn(Proc* proc) {
  MapEfxState* state = StateOf(proc);
  ++state->frame;
  SetPulseWeight(state->frame);
  if (state->frame >= 16) ProcStopRoutine(proc);
}

void PulseFadeOutStart(Proc* proc) { StateOf(proc)->frame = 16; }

void PulseFadeOut(Proc* proc) {
  MapEfxState* state = StateOf(proc);
  // Counts down before setting the weight, so the first tick shows 15 and the sixteenth shows 0,
  // the reverse of the fade-in.
  --state->frame;
  SetPulseWeight(state->frame);
  if (state->frame == 0) ProcStopRoutine(proc);
}

// --- Column (the teleport) -------------------------------------------------------

void ColumnSetup(Proc* proc) {
  CommonSetup(proc);
  LoadBgTiles(kMapEfxColumnTiles);
  LoadRomPalette(kMapEfxColumnPalette, kEffectPaletteBank);
  // Loads the same sprite tiles and palette as StarBurstSetup, so both teleport effects can
  // overlap without replacing each other's graphics.
  LoadSpriteTiles(0x08A54C98);
  LoadRomPalette(0x08A54CB8, kEffectSpritePalette);
  StateOf(proc)->frame = 0;
}

void ColumnStep(Proc* proc) {
  MapEfxState* state = StateOf(proc);
  if (state->frame >= 2 * kMapEfxColumnFrameCount) {
    ProcStopRoutine(proc);
    return;
  }
  FillBgMap(EffectMap(), 0);
  // The picture is 4 cells wide from x - 1 to x + 2, centred on the two cells of the tile, and 6
  // high from y - 3 to y + 2, so most of it rises above the unit.
  StampSheetFrame(kMapEfxColumnSheet, 4, 6, kMapEfxColumnFrames[state->frame / 2], false, state->x - 1,
                  state->y - 3);
  UploadEffectMap();
  SetBlendEffect(kBlendAlpha, 12, 12, 0);
  ++state->frame;
}

// --- Star burst (the teleport) ---------------------------------------------------

const uint16_t kStarParticle[] = {1, 0, 0, 0};

// The angle wraps at 256, a full turn, and entries are signed 16-bit values that the caller
// divides by 4096. A table that is not available gives 0, which puts the particle on the centre.
int RomTrig(uint32_t table, int angle) {
  const uint32_t address = table + 2 * static_cast<uint32_t>(angle & 0xFF);
  if (!RomData(address, 2)) return 0;
  return static_cast<int16_t>(Read16(ConsoleAddress<const uint8_t>(address)));
}

void StarBurstSetup(Proc* proc) {
  // Other logic processes stay paused until StarBurstEnd, so a script that runs this set-up must
  // also reach that step.
  PauseLogicProcs();
  LoadSpriteTiles(0x08A54C98);
  LoadRomPalette(0x08A54CB8, kEffectSpritePalette);
  StateOf(proc)->frame = 0;
}

// Draws a ring of 16 particles anew on each tick, so there are no sprites to end afterwards. Phase
// 0 spreads outward and any other phase closes in.
void StarBurstStep(Proc* proc) {
  MapEfxState* state = StateOf(proc);
  const bool expanding = state->phase == 0;
  const int from = expanding ? 1 : 200;
  const int to = expanding ? 200 : 1;
  const int length = expanding ? 80 : 60;
  // The curve is cut short on purpose of these limits: the outward ring stops after tick 40 of 80,
  // and the inward ring after tick 55 of 60.
  const int last = expanding ? 40 : 55;
  if (state->frame > last) {
    ProcStopRoutine(proc);
    return;
  }
  const int v = Interpolate(kCurve, from, to, state->frame, length);
  for (int i = 0; i < 16; ++i) {
    // Sixteen steps of 16 make the full turn of 256. Adding half the radius value turns the ring
    // as it changes size: at v = 100 it has turned by 50, about 70 degrees.
    const int angle = i * 16 + v / 2;
    const int px = state->x + (1 + v) * RomTrig(kRomSineTableAddress, angle) / 4096;
    const int py = state->y + (1 + v) * RomTrig(kRomCosineTableAddress, angle) / 4096;
    // Skips particles outside the visible area, which is 240 x 160 pixels, with a small allowance
    // at the left and top edges.
    if (px < -4 || px > 235 || py < -4 || py > 155) continue;
    QueueSprite(kEffectSpriteLayer, px, py, kStarParticle, kEffectSpriteBase);
  }
  ++state->frame;
}

void StarBurstEnd(Proc*) { ResumeLogicProcs(); }

// --- Circle flash (items 86, 112) ------------------------------------------------

void CircleFlashSetup(Proc* proc) {
  MapEfxState* state = StateOf(proc);
  CommonSetup(proc);
  PlayUnpannedSound(179);
  LoadSpriteTiles(0x08A568C8);
  LoadRomPalette(0x08A56B80, kEffectSpritePalette);
  SetPaletteWhite(kEffectPaletteBank);
  uint8_t* tile = ConsoleAddress<uint8_t>(kVramBase) + BgTileBaseOffset(kEffectBg) + kEffectTileOffset;
  // One tile is 32 bytes at four bits per pixel, so 0x11 sets every pixel to colour 1. With the
  // palette turned white and the map filled with this tile, the whole layer becomes a white sheet
  // that the window cuts to a circle.
  std::memset(tile, 0x11, 32);
  FillBgMap(EffectMap(), kEffectEntryBase);
  UploadEffectMap();
  // The sprite starts only at a screen x of zero or more; otherwise the pointer stays null and the
  // flash plays without it.
  if (state->x + 4 >= 0)
    state->sprite = StartEffectSprite(0x08A568C8, 0x08A56B80, 0x08A4A744, state->x + 4, state->y, 0);
  // The tables are reset before the window is switched on, so it does not start from the shape of
  // an earlier effect.
  ResetScanlineTables();
  EnableScanlineWindow();
  // A weight of 0 keeps the white layer invisible during the script's 30 frames of sleep, while
  // the sprite plays alone.
  SetBlendEffect(kBlendAlpha, 0, 16, 0);
  state->frame = 0;
}

void CircleFlashStep(Proc* proc) {
  MapEfxState* state = StateOf(proc);
  const int t = state->frame;
  // The record holds the tile's top left corner here, so 8 is added to reach its centre.
  BuildCircleWindowAndSwap(state->x + 8, state->y + 8, Interpolate(kCurve, 1, 160, t, 80));
  if (t <= 40) {
    // Reaches 16 at tick 40, from where the other branch takes over: tick 55 gives 16 - 8 = 8 and
    // tick 70 gives 0. The circle keeps growing through both halves.
    SetBlendEffect(kBlendAlpha, t * 2 / 5, 16, 0);
    if (t == 40) EndEffectSprite(state->sprite);
  } else {
    SetBlendEffect(kBlendAlpha, 16 - (t - 40) * 16 / 30, 16, 0);
  }
  if (t >= 70) {
    ProcStopRoutine(proc);
    return;
  }
  ++state->frame;
}

// --- Sprite effects (items 82, 83) -----------------------------------------------

void SpriteBurstSetup(Proc* proc) {
  MapEfxState* state = StateOf(proc);
  PlaySoundPanned(135, state->x);
  LoadSpriteTiles(0x08A58304);
  LoadRomPalette(0x08A585DC, kEffectSpritePalette);
  state->sprite = StartEffectSprite(0x08A58304, 0x08A585DC, 0x08A585FC, state->x, state->y, 0);
}

// Ends the previous sprite before starting the next, so one is shown at a time. The three calls
// place it 16 pixels above the centre, then 8, then on it.
void TripleSpriteAt(Proc* proc, int dy) {
  MapEfxState* state = StateOf(proc);
  PlaySoundPanned(133, state->x);
  EndEffectSprite(state->sprite);
  state->sprite =
      StartEffectSprite(kStatusSmallSpriteGfx, kRestSpritePalette, 0x08A57F04, state->x, state->y + dy, 0);
}

void TripleSpriteFirst(Proc* proc) {
  // Tiles and palette are loaded into video memory in the first of the three steps.
  LoadSpriteTiles(kStatusSmallSpriteGfx);
  LoadRomPalette(kRestSpritePalette, kEffectSpritePalette);
  TripleSpriteAt(proc, -16);
}
void TripleSpriteSecond(Proc* proc) { TripleSpriteAt(proc, -8); }
void TripleSpriteThird(Proc* proc) { TripleSpriteAt(proc, 0); }

void EndSprites(Proc* proc) {
  EndEffectSprite(StateOf(proc)->sprite);
  EndEffectSprite(StateOf(proc)->sprite2);
}

// --- Pillars (items 80, 87) ------------------------------------------------------

void PillarSetup(Proc* proc, uint32_t palette, int sound) {
  CommonSetup(proc);
  LoadBgTiles(0x08A56FC4);
  LoadRomPalette(palette, kEffectPaletteBank);
  PlaySoundPanned(sound, StateOf(proc)->x);
  StateOf(proc)->frame = 0;
}

void PillarASetup(Proc* proc) {
  // The sheet address is set here and not by the starter, so both pillars start through the plain
  // StartAtTileCentre and share PillarFrames.
  StateOf(proc)->graphics = 0x08A57C98;
  PillarSetup(proc, kHammarneBgPalette, 134);
}

void PillarBSetup(Proc* proc) {
  StateOf(proc)->graphics = 0x08A56D58;
  PillarSetup(proc, kRestBgPalette, 130);
}

void PillarFrames(Proc* proc) {
  MapEfxState* state = StateOf(proc);
  if (state->frame >= kMapEfxPillarFrameCount) {
    // The counter goes back to zero because PillarBlend, the next routine in the script, uses the
    // same one as its index.
    state->frame = 0;
    ProcStopRoutine(proc);
    return;
  }
  FillBgMap(EffectMap(), 0);
  // Eleven rows starting 9 above the centre cell, so the pillar stands on the unit and rises over
  // it. This sheet has a size header before each frame, unlike the other sheets.
  StampSheetFrame(state->graphics, 4, 11, kMapEfxPillarFrames[state->frame], true, state->x / 8 - 2,
                  state->y / 8 - 9);
  UploadEffectMap();
  ++state->frame;
}

void PillarBlend(Proc* proc) {
  MapEfxState* state = StateOf(proc);
  if (state->frame >= kMapEfxPillarBlendCount) {
    state->frame = 0;
    ProcStopRoutine(proc);
    return;
  }
  SetBlendEffect(kBlendAlpha, kMapEfxPillarBlend[state->frame], 16, 0);
  ++state->frame;
}

// --- Ten frames (item 181) -------------------------------------------------------

void Frames10Setup(Proc* proc) { FrameListSetup(proc, 0x08A5CF94, 0x08A5D8C8); }

void Frames10Step(Proc* proc) {
  MapEfxState* state = StateOf(proc);
  if (state->pause > 0) {
    --state->pause;
    return;
  }
  if (state->frame >= kMapEfxFrames10Count) {
    ProcStopRoutine(proc);
    return;
  }
  if (state->frame == 0) PlaySoundPanned(954, state->x);
  FillBgMap(EffectMap(), 0);
  StampRomTilemap(gMapEfxFrames10Maps[state->frame], state->x / 8 - 4, state->y / 8 - 4);
  UploadEffectMap();
  // One tick to draw and three to wait give each picture four ticks.
  state->pause = 3;
  ++state->frame;
}

// --- Sprite and tiles (item 81) --------------------------------------------------

void SpriteAndTilesSetup(Proc* proc) {
  MapEfxState* state = StateOf(proc);
  SetBgScroll(kEffectBg, 0, 0);
  MapAnimEffectBlendSetup();
  PlaySoundPanned(131, state->x);
  LoadBgTiles(0x08A58B0C);
  LoadSpriteTiles(0x08A586CC);
  LoadRomPalette(0x08A58C1C, kEffectPaletteBank);
  LoadRomPalette(0x08A58C1C, kEffectSpritePalette);
  // Bit 0x400 of the y word asks for a semi-transparent sprite.
  state->sprite = StartEffectSprite(0x08A586CC, 0x08A58C1C, 0x08A58C3C, state->x, state->y | 0x400, 0);
  // Blending is cleared and the sprites become the first target, since the sprite is what shows in
  // this stage; the background has no picture yet.
  ClearBlendEffect();
  SetBlendFirstTargets(0, 0, 0, 0, 1);
}

void SpriteAndTilesBlock(Proc* proc) {
  MapEfxState* state = StateOf(proc);
  PlaySoundPanned(132, state->x);
  FillBgMap(EffectMap(), 0);
  PutTileIndexRectClipped(EffectMap(), state->x / 8 - 2, state->y / 8 - 2, kEffectEntryBase, 4, 4);
  UploadEffectMap();
  // Hands the blend from the sprites to the effect layer, which FadeOutOver30 later fades. Without
  // this the 4 x 4 block would not take part in the fade.
  SetBlendFirstTargets(0, 0, 1, 0, 0);
  SetBlendEffect(kBlendAlpha, 16, 16, 0);
  state->frame = 0;
}

// --- Tall sheet (item 89) --------------------------------------------------------

void TallSheetSetup(Proc* proc) {
  CommonSetup(proc);
  PlaySoundPanned(136, StateOf(proc)->x);
  LoadBgTiles(0x08A58D74);
  LoadRomPalette(kMshieldBgPalette, kEffectPaletteBank);
  StateOf(proc)->frame = 0;
}

void TallSheetStep(Proc* proc) {
  MapEfxState* state = StateOf(proc);
  if (state->frame >= kMapEfxTallFrameCount) {
    ProcStopRoutine(proc);
    return;
  }
  FillBgMap(EffectMap(), 0);
  // Ten rows from 8 above the centre cell, so the picture reaches well above the unit. The four
  // columns are centred on it.
  StampSheetFrame(0x08A59930, 4, 10, kMapEfxTallFrames[state->frame], false, state->x / 8 - 2,
                  state->y / 8 - 8);
  UploadEffectMap();
  ++state->frame;
}

// --- Circle reveal (item 88) -----------------------------------------------------

void CircleRevealSetup(Proc* proc) {
  MapEfxState* state = StateOf(proc);
  CommonSetup(proc);
  PlaySoundPanned(141, state->x);
  LoadBgTiles(0x08A56C14);
  FillBgMap(EffectMap(), 0);
  StampRomTilemap(0x08A56D34, state->x / 8 - 2, state->y / 8 - 2);
  UploadEffectMap();
  LoadSpriteTiles(0x08A56BA0);
  LoadRomPalette(0x08A56BF4, kEffectSpritePalette);
  StartPaletteCycle(RomColors(0x08A56D14), kEffectPaletteBank * kPaletteBytes, kPaletteBytes, 4, proc);
  ResetScanlineTables();
  EnableScanlineWindow();
  state->frame = 0;
}

void CircleRevealOpen(Proc* proc) {
  MapEfxState* state = StateOf(proc);
  // The window opens from radius 1 towards 16 over 30 ticks, about the width of a tile on each
  // side of the centre.
  BuildCircleWindowAndSwap(state->x, state->y, Interpolate(kCurve, 1, 16, state->frame, 30));
  if (++state->frame >= 30) {
    // The two sprites start when the circle is open and differ in the index passed. The counter is
    // then reset for CircleRevealClose.
    state->sprite = StartEffectSprite(0x08A56BA0, 0x08A56BF4, 0x08A4A7A0, state->x, state->y, 0);
    state->sprite2 = StartEffectSprite(0x08A56BA0, 0x08A56BF4, 0x08A4A7A0, state->x, state->y, 1);
    state->frame = 0;
    ProcStopRoutine(proc);
  }
}

void CircleRevealClose(Proc* proc) {
  MapEfxState* state = StateOf(proc);
  BuildCircleWindowAndSwap(state->x, state->y, Interpolate(kCurve, 16, 0, state->frame, 30));
  if (++state->frame >= 30) ProcStopRoutine(proc);
}

// Slot 0 means that the action has no subject, so it is turned into null and not looked up.
MapUnit* ActionSubject() { return gActionData.subject ? UnitBySlot(gActionData.subject) : nullptr; }

void CircleRevealHideSubject(Proc*) {
  // The hidden bit is set before the tile event runs, so the event sees the subject hidden.
  // CircleRevealShowSubject clears it after the script's 4 frames of sleep.
  if (MapUnit* subject = ActionSubject()) subject->state |= kSubjectHidden;
  RunTileEventIfKind18(gActionData.targetX, gActionData.targetY);
}

void CircleRevealShowSubject(Proc*) {
  if (MapUnit* subject = ActionSubject()) subject->state &= ~kSubjectHidden;
}

void RemoveHBlankHook(Proc*) { ClearHBlankHook(); }

// --- Darkening -------------------------------------------------------------------

constexpr int kDarkFirstPalette = 6;
// Palettes 6 to 15 are saved and faded; palettes 0 to 5 and the sprite palettes are left alone.
constexpr int kDarkPaletteCount = 10;
uint16_t gMapDarkenSaved[kDarkPaletteCount * kColorsPerPalette];
const uint16_t kDarkenTarget[kColorsPerPalette] = {};

void MapDarkenStart(Proc*) {
  // The copy must be taken before the fades start, because it is what MapUndarkenStart fades back
  // to. Starting a second darkening before the first is undone would save the darkened colours.
  std::memcpy(gMapDarkenSaved, gPaletteBuffer + kDarkFirstPalette * kColorsPerPalette,
              sizeof gMapDarkenSaved);
  for (int n = 0; n < kDarkPaletteCount; ++n) {
    PaletteFadeEntry* entry = StartPaletteFade(kDarkenTarget, kDarkFirstPalette + n, 60, ProcTree(3));
    // The fade to black is set up over 60 steps but stops at step 15, so the map dims and does not
    // go black.
    SetPaletteFadeStopStep(entry, 15);
  }
}

void MapUndarkenStart(Proc*) {
  for (int n = 0; n < kDarkPaletteCount; ++n)
    StartPaletteFade(gMapDarkenSaved + n * kColorsPerPalette, kDarkFirstPalette + n, 15, ProcTree(3));
}

const ProcCommand kMapDarkenScript[] = {
    ProcCmdCall(MapDarkenStart),
    ProcCmdSleep(15),
    ProcCmdEnd(),
};

const ProcCommand kMapUndarkenScript[] = {
    ProcCmdCall(MapUndarkenStart),
    ProcCmdSleep(16),
    ProcCmdEnd(),
};

// --- Script steps ----------------------------------------------------------------

void DarkenStep(Proc* proc) {
  // The map's palette animation stops first; otherwise it could write colours while they are being
  // copied and faded. RestartPalettesStep starts it again after the map is restored.
  StopMapPaletteAnimation();
  StartMapDarken(proc);
}
void UndarkenStep(Proc* proc) { StartMapUndarken(proc); }
void RestartPalettesStep(Proc*) { RestartMapPaletteAnimation(); }

void StartFrameSeqStep(Proc*) { StartAtTileCentre(kMapEfxFrameSeqScript, StrikerUnit()); }
void StartTripleSquaresStep(Proc*) { StartAtTileCentre(kMapEfxTripleSquaresScript, StrikerUnit()); }

void StartSheetStep(uint32_t palette) {
  MapEfxState* state = StartAtTileCentre(kMapEfxSheetScript, StrikerUnit());
  state->graphics = 0x08A54CF8;
  state->palette = palette;
}
void StartSheet111Step(Proc*) { StartSheetStep(0x08A55E24); }
void StartSheet110Step(Proc*) { StartSheetStep(0x08A55E04); }

void StartPulse(uint32_t graphics, int sound) {
  MapEfxState* state = StartAtCellPair(kMapEfxPulseScript, StruckUnit());
  // These fields are set after the process has started, which works because the pulse script
  // sleeps one frame before PulseSetup reads them.
  state->graphics = graphics;
  state->palette = kMapEfxSquaresColors;
  state->sound = static_cast<int16_t>(sound);
}
void StartPulse109Step(Proc*) { StartPulse(0x08A561B0, 139); }
void StartPulse108Step(Proc*) { StartPulse(0x08A55E44, 137); }
void StartPulse76Step(Proc*) { StartPulse(0x08A55FB8, 138); }

void StartCircleFlashStep(Proc*) {
  // Takes the target tile of the action and the exact camera position, and stores the tile's
  // corner. CircleFlashStep adds the half tile itself.
  const int x = gActionData.targetX * 16 - gMapScreenState.cameraX;
  const int y = gActionData.targetY * 16 - gMapScreenState.cameraY;
  StartEffect(kMapEfxCircleFlashScript, nullptr, x, y);
}

void StartCircleRevealStep(Proc*) {
  // Unlike the flash, this stores the tile's centre, which the circle and the sprites use as it
  // is.
  const int x = (gMapAnimState.effectTileX - gMapScreenState.cameraX / 16) * 16 + 8;
  const int y = (gMapAnimState.effectTileY - gMapScreenState.cameraY / 16) * 16 + 8;
  StartEffect(kMapEfxCircleRevealScript, nullptr, x, y);
}

void StartSpriteBurstStep(Proc*) { StartAtTileCentre(kMapEfxSpriteBurstScript, StruckUnit()); }
void StartTripleSpriteStep(Proc*) { StartAtTileCentre(kMapEfxTripleSpriteScript, StruckUnit()); }
void StartFrames10Step(Proc*) { StartAtTileCentre(kMapEfxFrames10Script, StruckUnit()); }
void StartSpriteAndTilesStep(Proc*) { StartAtTileCentre(kMapEfxSpriteAndTilesScript, StruckUnit()); }
void StartPillarAStep(Proc*) { StartAtTileCentre(kMapEfxPillarAScript, StruckUnit()); }
void StartPillarBStep(Proc*) { StartAtTileCentre(kMapEfxPillarBScript, StruckUnit()); }
void StartTallSheetStep(Proc*) { StartAtTileCentre(kMapEfxTallSheetScript, StruckUnit()); }

// The teleport's steps.
void TeleportDepart(Proc*) {
  PlayUnpannedSound(180);
  // The destination the item effect chose, as the camera step reads it.
  gMapAnimState.effectTileX = static_cast<uint8_t>(gBattleTarget.gains[0]);
  gMapAnimState.effectTileY = static_cast<uint8_t>(gBattleTarget.gains[1]);
  StartAtCellPair(kMapEfxColumnScript, StruckUnit());
}

void TeleportFlash(Proc*) {
  if (MoveUnit* sprite = StruckSprite()) MoveUnitSetFlashPalette(sprite, 0);
}

// Takes a map tile and turns it into screen pixels with the camera as it stands now, so a camera
// move has to come before the call.
void StartStarBurst(int phase, int column, int row) {
  MapEfxState* state =
      StartEffect(kMapStarBurstScript, StruckUnit(), column * 16 - gMapScreenState.cameraX + 8,
                  row * 16 - gMapScreenState.cameraY + 8);
  state->phase = static_cast<int16_t>(phase);
}

void TeleportBurstOut(Proc*) {
  const MapUnit* unit = StruckUnit();
  if (unit) StartStarBurst(0, unit->x, unit->y);
}

void TeleportHide(Proc*) {
  if (MoveUnit* sprite = StruckSprite()) MoveUnitHide(sprite);
}

void TeleportMove(Proc*) {
  // Moves the sprite and the unit record together, so that they agree on the tile. Steps that look
  // up the struck unit after this, such as TeleportColumnAgain, get the destination.
  if (MoveUnit* sprite = StruckSprite())
    MoveUnitSetPixelPosition(sprite, gMapAnimState.effectTileX * 16, gMapAnimState.effectTileY * 16);
  if (MapUnit* unit = StruckUnit()) {
    unit->x = gMapAnimState.effectTileX;
    unit->y = gMapAnimState.effectTileY;
  }
}

void TeleportArrive(Proc*) {
  PlayUnpannedSound(181);
  StartStarBurst(1, gMapAnimState.effectTileX, gMapAnimState.effectTileY);
}

void TeleportColumnAgain(Proc*) { StartAtCellPair(kMapEfxColumnScript, StruckUnit()); }

void TeleportShow(Proc*) {
  // The sprite is made visible first and then fades from the flash palette set in TeleportFlash
  // back to its own colours.
  if (MoveUnit* sprite = StruckSprite()) {
    MoveUnitShow(sprite);
    MoveUnitStartPaletteFade(sprite);
  }
}

}  // namespace

// --- Shared set-up and clean-up ----------------------------------------------------

void MapAnimEffectBlendSetup() {
  SetBgPriority(0, 0);
  SetBgPriority(1, 0);
  SetBgPriority(2, 0);
  SetBgPriority(3, 2);
  SetBlendFirstTargets(0, 0, 1, 0, 0);
  SetBlendSecondTargets(0, 0, 0, 1, 1);
  SetBlendBackdropSecond(1);
  DisplayRegisterShadow& shadow = gDisplayRegisterShadow;
  // Window 0 inside: every layer and the colour effects; outside: all but 2.
  shadow.windowIn = static_cast<uint16_t>((shadow.windowIn & ~0x3F) | 0x3F);
  // 0x1B leaves layers 0, 1 and 3 and the sprites on outside the window and turns off layer 2 and
  // the colour effects. The upper byte is kept, as it belongs to the sprite window: 0x3F3F becomes
  // 0x3F1B.
  shadow.windowOut = static_cast<uint16_t>((shadow.windowOut & ~0x3F) | 0x1B);
}

// Undoes whatever the effects here may have switched on, so any of them can end with it: palette
// cycles, the map, blending and the windows.
void EndMapAnimEffect() {
  EndPaletteCycles();
  ClearEffectMap();
  ClearBlendEffect();
  gDisplayRegisterShadow.displayControl &= static_cast<uint16_t>(~kDisplayWindowBits);
}

void EndMapAnimScanlineEffect() {
  // The hook goes first, so it cannot go on changing the window per line while the rest is being
  // put back.
  ClearHBlankHook();
  EndMapAnimEffect();
}

// The process blocks its parent, so an item script goes on only after the darkening has had its 15
// frames.
void StartMapDarken(Proc* parent) { ProcSpawnBlockingOrTree3(kMapDarkenScript, parent); }

void StartMapUndarken(Proc* parent) { ProcSpawnBlockingOrTree3(kMapUndarkenScript, parent); }

// --- The effect processes ----------------------------------------------------------

const ProcCommand kMapEfxFrameSeqScript[] = {
    ProcCmdSleep(1), ProcCmdCall(FrameSeqSetup), ProcCmdSetRoutine(FrameSeqStep),
    ProcCmdSleep(1), ProcCmdCall(EndEffectStep), ProcCmdEnd(),
};

// TripleSquaresNext covers all squares and the white fade. The 60 frames after it leave a pause on
// the normal map before the final cleanup.
const ProcCommand kMapEfxTripleSquaresScript[] = {
    ProcCmdSleep(1),  ProcCmdCall(TripleSquaresSetup), ProcCmdSetRoutine(TripleSquaresNext),
    ProcCmdSleep(60), ProcCmdCall(ClearEffectBgStep),  ProcCmdCall(EndEffectStep),
    ProcCmdEnd(),
};

const ProcCommand kMapEfxSheetScript[] = {
    ProcCmdSleep(1), ProcCmdCall(SheetSetup),        ProcCmdSetRoutine(SheetStep),
    ProcCmdSleep(1), ProcCmdCall(ClearEffectBgStep), ProcCmdCall(EndEffectStep),
    ProcCmdEnd(),
};

// One frame of sleep, 16 ticks of fading in, 30 frames at full weight and 16 ticks of fading out.
// The item scripts start the impact 30 frames after the pulse, which falls in the full part.
const ProcCommand kMapEfxPulseScript[] = {
    ProcCmdSleep(1),
    ProcCmdCall(PulseSetup),
    ProcCmdSetRoutine(PulseFadeIn),
    ProcCmdSleep(30),
    ProcCmdCall(PulseFadeOutStart),
    ProcCmdSetRoutine(PulseFadeOut),
    ProcCmdCall(ClearEffectBgStep),
    ProcCmdCall(EndEffectStep),
    ProcCmdEnd(),
};

const ProcCommand kMapEfxColumnScript[] = {
    ProcCmdSleep(1), ProcCmdCall(ColumnSetup),       ProcCmdSetRoutine(ColumnStep),
    ProcCmdSleep(1), ProcCmdCall(ClearEffectBgStep), ProcCmdCall(EndEffectStep),
    ProcCmdEnd(),
};

const ProcCommand kMapStarBurstScript[] = {
    ProcCmdSleep(1), ProcCmdCall(StarBurstSetup), ProcCmdSetRoutine(StarBurstStep), ProcCmdCall(StarBurstEnd),
    ProcCmdEnd(),
};

// The sleep of 30 after the set-up lets the sprite play before the circle starts to grow.
const ProcCommand kMapEfxCircleFlashScript[] = {
    ProcCmdSleep(1),
    ProcCmdCall(CircleFlashSetup),
    ProcCmdSleep(30),
    ProcCmdSetRoutine(CircleFlashStep),
    ProcCmdSleep(1),
    ProcCmdCall(RemoveHBlankHook),
    ProcCmdCall(ClearEffectBgStep),
    ProcCmdCall(EndScanlineEffectStep),
    ProcCmdEnd(),
};

const ProcCommand kMapEfxSpriteBurstScript[] = {
    ProcCmdSleep(1),         ProcCmdCall(SpriteBurstSetup), ProcCmdSleep(120),
    ProcCmdCall(EndSprites), ProcCmdCall(EndEffectStep),    ProcCmdEnd(),
};

const ProcCommand kMapEfxPillarAScript[] = {
    ProcCmdSleep(1),
    ProcCmdCall(PillarASetup),
    ProcCmdSetRoutine(PillarFrames),
    ProcCmdSetRoutine(PillarBlend),
    ProcCmdCall(ResetCounter),
    ProcCmdSetRoutine(FadeOutOver30),
    ProcCmdCall(ClearEffectBgStep),
    ProcCmdCall(EndEffectStep),
    ProcCmdEnd(),
};

const ProcCommand kMapEfxPillarBScript[] = {
    ProcCmdSleep(1),
    ProcCmdCall(PillarBSetup),
    ProcCmdSetRoutine(PillarFrames),
    ProcCmdSetRoutine(PillarBlend),
    ProcCmdCall(ResetCounter),
    ProcCmdSetRoutine(FadeOutOver30),
    ProcCmdCall(ClearEffectBgStep),
    ProcCmdCall(EndEffectStep),
    ProcCmdEnd(),
};

// A new sprite every 50 frames, each one lower than the last.
const ProcCommand kMapEfxTripleSpriteScript[] = {
    ProcCmdSleep(1),
    ProcCmdCall(TripleSpriteFirst),
    ProcCmdSleep(50),
    ProcCmdCall(TripleSpriteSecond),
    ProcCmdSleep(50),
    ProcCmdCall(TripleSpriteThird),
    ProcCmdCall(EndEffectStep),
    ProcCmdEnd(),
};

const ProcCommand kMapEfxFrames10Script[] = {
    ProcCmdSleep(1),
    ProcCmdCall(Frames10Setup),
    ProcCmdSetRoutine(Frames10Step),
    ProcCmdCall(ClearEffectBgStep),
    ProcCmdSleep(60),
    ProcCmdCall(EndEffectStep),
    ProcCmdEnd(),
};

// The sprite plays alone for 50 frames, then the block joins it and is held for 40 before fading.
// ResetCounter is needed before the fade because the counter is shared.
const ProcCommand kMapEfxSpriteAndTilesScript[] = {
    ProcCmdSleep(1),
    ProcCmdCall(SpriteAndTilesSetup),
    ProcCmdSleep(50),
    ProcCmdCall(SpriteAndTilesBlock),
    ProcCmdSleep(40),
    ProcCmdCall(ResetCounter),
    ProcCmdSetRoutine(FadeOutOver30),
    ProcCmdCall(EndSprites),
    ProcCmdCall(ClearEffectBgStep),
    ProcCmdCall(EndEffectStep),
    ProcCmdEnd(),
};

const ProcCommand kMapEfxTallSheetScript[] = {
    ProcCmdSleep(1),
    ProcCmdCall(TallSheetSetup),
    ProcCmdSetRoutine(TallSheetStep),
    ProcCmdCall(ClearEffectBgStep),
    ProcCmdCall(EndEffectStep),
    ProcCmdEnd(),
};

// Opening and closing take 30 ticks each with 80 frames between. Hiding and showing the subject
// comes after the cleanup, when the window and the blend are already off.
const ProcCommand kMapEfxCircleRevealScript[] = {
    ProcCmdSleep(1),
    ProcCmdCall(CircleRevealSetup),
    ProcCmdSetRoutine(CircleRevealOpen),
    ProcCmdSleep(80),
    ProcCmdSetRoutine(CircleRevealClose),
    ProcCmdSleep(1),
    ProcCmdCall(EndSprites),
    ProcCmdCall(RemoveHBlankHook),
    ProcCmdCall(ClearEffectBgStep),
    ProcCmdCall(EndScanlineEffectStep),
    ProcCmdCall(CircleRevealHideSubject),
    ProcCmdSleep(4),
    ProcCmdCall(CircleRevealShowSubject),
    ProcCmdEnd(),
};

// --- The item scripts ----------------------------------------------------------------

#define DARKEN ProcCmdCall(DarkenStep), ProcCmdSleep(1)
// Palette animation restarts after the blocking fade back has finished, so the two do not write
// the same colours at once.
#define UNDARKEN ProcCmdCall(UndarkenStep), ProcCmdSleep(1), ProcCmdCall(RestartPalettesStep)
#define POSE ProcCmdCall(MapAnimStrikerUsePose), ProcCmdSleep(30)
#define END_POSE ProcCmdCall(MapAnimStrikerEndPose), ProcCmdSleep(30)
// The routine holds the script until WaitMapHpBars lets go, so the time an impact takes is not
// fixed, unlike the sleeps around it.
#define IMPACT \
  ProcCmdCall(MapAnimStrikeImpact), ProcCmdSleep(30), ProcCmdSetRoutine(WaitMapHpBars), ProcCmdSleep(10)

// The effect runs on its own, so the sleeps must outlast it: the 206 ticks of the frame sequence
// fit into 2 + 220 frames. The same holds for the other item scripts when their numbers are
// changed.
const ProcCommand kMapItemAnim166[] = {
    DARKEN,           POSE,
    ProcCmdSleep(26), ProcCmdCall(StartFrameSeqStep),
    ProcCmdSleep(2),  ProcCmdSleep(220),
    ProcCmdSleep(10), END_POSE,
    UNDARKEN,         ProcCmdEnd(),
};

const ProcCommand kMapItemAnim79[] = {
    DARKEN,
    POSE,
    ProcCmdCall(StartTripleSquaresStep),
    ProcCmdSleep(2),
    ProcCmdSleep(200),
    ProcCmdSleep(10),
    END_POSE,
    UNDARKEN,
    ProcCmdEnd(),
};

const ProcCommand kMapItemAnim111[] = {
    POSE,
    ProcCmdCall(StartSheet111Step),
    ProcCmdSleep(2),
    ProcCmdSleep(70),
    ProcCmdSleep(10),
    END_POSE,
    ProcCmdEnd(),
};

const ProcCommand kMapItemAnim110[] = {
    POSE,
    ProcCmdCall(StartSheet110Step),
    ProcCmdSleep(2),
    ProcCmdSleep(70),
    ProcCmdSleep(10),
    END_POSE,
    ProcCmdEnd(),
};

const ProcCommand kMapItemAnim109[] = {
    POSE, ProcCmdCall(StartPulse109Step), ProcCmdSleep(30), IMPACT, END_POSE, ProcCmdEnd(),
};

const ProcCommand kMapItemAnim108[] = {
    POSE, ProcCmdCall(StartPulse108Step), ProcCmdSleep(30), IMPACT, END_POSE, ProcCmdEnd(),
};

// Plays the same pulse as item 108 but brings the camera to the struck unit first. The camera step
// comes before the effect because the effect's screen position is fixed when it starts.
const ProcCommand kMapItemAnim75[] = {
    ProcCmdCall(CameraToStruck),
    ProcCmdSleep(2),
    POSE,
    ProcCmdCall(StartPulse108Step),
    ProcCmdSleep(30),
    IMPACT,
    END_POSE,
    ProcCmdEnd(),
};

const ProcCommand kMapItemAnim78[] = {
    ProcCmdCall(CameraToStruck),
    ProcCmdSleep(2),
    POSE,
    ProcCmdCall(StartPulse108Step),
    ProcCmdSleep(30),
    IMPACT,
    END_POSE,
    ProcCmdEnd(),
};

const ProcCommand kMapItemAnim76[] = {
    ProcCmdCall(CameraToStruck),
    ProcCmdSleep(2),
    POSE,
    ProcCmdCall(StartPulse76Step),
    ProcCmdSleep(30),
    IMPACT,
    END_POSE,
    ProcCmdEnd(),
};

const ProcCommand kMapItemAnim77[] = {
    ProcCmdCall(CameraToStruck),
    ProcCmdSleep(2),
    POSE,
    ProcCmdCall(StartPulse109Step),
    ProcCmdSleep(30),
    IMPACT,
    END_POSE,
    ProcCmdEnd(),
};

const ProcCommand kMapItemAnim86[] = {
    POSE,
    ProcCmdCall(StartCircleFlashStep),
    ProcCmdSleep(2),
    ProcCmdSleep(100),
    ProcCmdSleep(10),
    END_POSE,
    ProcCmdEnd(),
};

// The reveal takes about 146 frames with its sleeps, and the 2 + 140 + 10 here cover it before the
// pose ends.
const ProcCommand kMapItemAnim88[] = {
    DARKEN,
    ProcCmdCall(CameraToEffectTile),
    ProcCmdSleep(2),
    POSE,
    ProcCmdCall(StartCircleRevealStep),
    ProcCmdSleep(2),
    ProcCmdSleep(140),
    ProcCmdSleep(10),
    END_POSE,
    UNDARKEN,
    ProcCmdEnd(),
};

const ProcCommand kMapItemAnim83[] = {
    DARKEN,
    ProcCmdCall(CameraToStruck),
    ProcCmdSleep(2),
    POSE,
    ProcCmdCall(StartSpriteBurstStep),
    ProcCmdSleep(2),
    ProcCmdSleep(50),
    IMPACT,
    END_POSE,
    UNDARKEN,
    ProcCmdEnd(),
};

const ProcCommand kMapItemAnim82[] = {
    DARKEN,
    ProcCmdCall(CameraToStruck),
    ProcCmdSleep(2),
    POSE,
    ProcCmdCall(StartTripleSpriteStep),
    ProcCmdSleep(2),
    ProcCmdSleep(140),
    IMPACT,
    END_POSE,
    UNDARKEN,
    ProcCmdEnd(),
};

const ProcCommand kMapItemAnim181[] = {
    DARKEN,
    ProcCmdCall(CameraToStruck),
    ProcCmdSleep(2),
    POSE,
    ProcCmdCall(StartFrames10Step),
    ProcCmdSleep(2),
    ProcCmdSleep(60),
    IMPACT,
    END_POSE,
    UNDARKEN,
    ProcCmdEnd(),
};

// The impact starts about 66 frames after the effect, when the block that appears after 50 frames
// is already on screen.
const ProcCommand kMapItemAnim81[] = {
    DARKEN,
    ProcCmdCall(CameraToStruck),
    ProcCmdSleep(2),
    POSE,
    ProcCmdCall(StartSpriteAndTilesStep),
    ProcCmdSleep(2),
    ProcCmdSleep(64),
    IMPACT,
    END_POSE,
    UNDARKEN,
    ProcCmdEnd(),
};

const ProcCommand kMapItemAnim80[] = {
    DARKEN,
    ProcCmdCall(CameraToStruck),
    ProcCmdSleep(2),
    POSE,
    ProcCmdCall(StartPillarBStep),
    ProcCmdSleep(2),
    ProcCmdSleep(80),
    ProcCmdSleep(10),
    END_POSE,
    UNDARKEN,
    ProcCmdEnd(),
};

const ProcCommand kMapItemAnim87[] = {
    DARKEN,
    ProcCmdCall(CameraToStruck),
    ProcCmdSleep(2),
    POSE,
    ProcCmdCall(StartPillarAStep),
    ProcCmdSleep(2),
    ProcCmdSleep(80),
    ProcCmdSleep(10),
    END_POSE,
    UNDARKEN,
    ProcCmdEnd(),
};

const ProcCommand kMapItemAnim89[] = {
    DARKEN,
    ProcCmdCall(CameraToStruck),
    ProcCmdSleep(2),
    POSE,
    ProcCmdCall(StartTallSheetStep),
    ProcCmdSleep(2),
    ProcCmdSleep(60),
    ProcCmdSleep(10),
    END_POSE,
    UNDARKEN,
    ProcCmdEnd(),
};

// The order carries the teleport: the unit is hidden before it is moved, the camera follows before
// the arrival burst works out its screen position, and the second column starts at the new tile
// because the unit record has changed by then. The camera returns to the striker before the pose
// ends.
const ProcCommand kMapItemAnim84[] = {
    ProcCmdCall(CameraToStruck),
    ProcCmdSleep(2),
    POSE,
    ProcCmdCall(TeleportDepart),
    ProcCmdSleep(10),
    ProcCmdCall(TeleportFlash),
    ProcCmdSleep(20),
    ProcCmdCall(TeleportBurstOut),
    ProcCmdSleep(2),
    ProcCmdCall(TeleportHide),
    ProcCmdSleep(8),
    ProcCmdCall(TeleportMove),
    ProcCmdSleep(30),
    ProcCmdCall(CameraToEffectTile),
    ProcCmdSleep(2),
    ProcCmdCall(TeleportArrive),
    ProcCmdSleep(40),
    ProcCmdCall(TeleportColumnAgain),
    ProcCmdSleep(10),
    ProcCmdCall(TeleportShow),
    ProcCmdSleep(16),
    ProcCmdSleep(10),
    ProcCmdCall(CameraToStriker),
    ProcCmdSleep(2),
    END_POSE,
    ProcCmdEnd(),
};

#undef DARKEN
#undef UNDARKEN
#undef POSE
#undef END_POSE
#undef IMPACT

// --- The frames' tables in the ROM ---------------------------------------------------

namespace {

// Clears the whole list first, so null records leave zeros and no addresses from an earlier build.
// Otherwise entry n is the 32-bit value at byte 4 * n, read without needing alignment.
void BuildFrameMapList(uint32_t* destination, int count, const uint8_t* records) {
  std::memset(destination, 0, sizeof(uint32_t) * static_cast<size_t>(count));
  if (!records) return;
  for (int n = 0; n < count; ++n) destination[n] = ReadUnaligned32(records + 4 * n);
}

}  // namespace

// Checks a candidate table for the same number of entries that BuildMapEfxFrameSeqMaps copies, so
// the two must keep using the same count.
bool MapEfxFrameSeqMapsFingerprint(const uint8_t* records, uint32_t address) {
  return IsFrameMapListAlone(records, address, kMapEfxFrameSeqMapCount);
}

void BuildMapEfxFrameSeqMaps(const uint8_t* records) {
  BuildFrameMapList(gMapEfxFrameSeqMaps, kMapEfxFrameSeqMapCount, records);
}

bool MapEfxFrames10MapsFingerprint(const uint8_t* records, uint32_t address) {
  return IsFrameMapListAlone(records, address, kMapEfxFrames10Count);
}

void BuildMapEfxFrames10Maps(const uint8_t* records) {
  BuildFrameMapList(gMapEfxFrames10Maps, kMapEfxFrames10Count, records);
}
