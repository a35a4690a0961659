/*
 * Plays the warp, the item tile effect, four event sequences and the map shake, each as a Proc
 * script. A starter spawns the script, a setup step prepares its state and graphics, and a step
 * routine runs once a frame until it stops itself or the Proc is terminated. State lives in the
 * Proc's user area, while the frames of the warp and the sequences come from gWarpFrameMaps and
 * gEventEfxFrames, which the Build functions must fill beforehand. The sequences draw into two
 * tile banks by turns, so a new frame does not overwrite the one on the screen.
 */
#include "mapplay/anims/event_map_effects.h"

#include <algorithm>
#include <cstring>

#include "data/rom_table_finder.h"
#include "engine/core/interrupts.h"
#include "engine/core/play_state.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/palette_cycle.h"
#include "engine/display/shadows.h"
#include "engine/graphics/copy.h"
#include "engine/sound/music_player.h"
#include "engine/sound/shortcuts.h"
#include "engine/ui/common.h"
#include "mapplay/anims/effect_map.h"
#include "mapplay/anims/item_effect_anims.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/map_sprites.h"
#include "rules/unit_table.h"

// Until BuildWarpFrameMaps runs, entries past the first are 0 and StampRomTilemap draws nothing
// for them, so the warp keeps its length but shows only its first frame.
uint32_t gWarpFrameMaps[kWarpFrameMapCount] = {kWarpFirstFrameMap};

// Top left cells, column then row, of 8 x 9 blocks in the 32-cell-wide sheet, four across and
// three down: frame 5 starts at column 8, row 9.
const ItemTileEffectFrame kItemTileEffectFrames[kItemTileEffectFrameCount] = {
    {0, 0}, {8, 0}, {16, 0}, {24, 0}, {0, 9}, {8, 9}, {16, 9}, {24, 9}, {0, 18}, {8, 18}, {16, 18}, {24, 18},
};

EventEfxFrame gEventEfxFrames[kEventEfxFrameCount];

const uint8_t kEventEfxADurations[kEventEfxASecondCount] = {4, 5, 6, 7, 7, 7, 4, 5, 5, 6, 6, 4,
                                                            4, 5, 5, 3, 4, 3, 4, 3, 4, 2, 2, 2};

const EventEfxCStep kEventEfxCSteps[kEventEfxCCount] = {
    {0, 5, 0}, {1, 4, 0}, {2, 4, 0}, {3, 3, 0}, {4, 3, 0}, {5, 2, 1}, {6, 2, 1}, {7, 1, 0},
};

// Indexed by mode, step and axis (x, y), in pixels from the resting place. Modes 0 and 1 move by
// one pixel, mode 2 by up to two; for higher modes MapShakeStep takes row 1 and multiplies it by
// the mode.
const int8_t kMapShakeOffsets[3][8][2] = {
    {{-1, 0}, {0, 0}, {1, 0}, {0, 0}, {0, -1}, {0, 0}, {0, 1}, {0, 0}},
    {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}},
    {{-2, 0}, {1, 0}, {0, -2}, {0, 1}, {-1, 0}, {2, 0}, {0, -1}, {0, 2}},
};

namespace {

void DecompressRom(uint32_t address, void* destination) {
  if (RomData(address, 4)) Decompress(ConsoleAddress<const uint8_t>(address), destination);
}

void LoadRomPalette(uint32_t address, int palette) {
  if (RomData(address, kPaletteBytes))
    LoadPaletteData(ConsoleAddress<const uint8_t>(address), palette * kPaletteBytes, kPaletteBytes);
}

// Screen pixels of a tile's centre.
int TileCentreX(int column) { return (column - gMapScreenState.cameraX / 16) * 16 + 8; }
// The camera is first cut down to whole tiles: with cameraY at 40, row 7 gives (7 - 2) * 16 + 8 =
// 88.
int TileCentreY(int row) { return (row - gMapScreenState.cameraY / 16) * 16 + 8; }

// --- Warp -----------------------------------------------------------------------

constexpr uint32_t kWarpTiles = 0x08A8D640;
constexpr uint32_t kWarpPalette = 0x08A8E2E0;
constexpr int kWarpSound = 959;
constexpr int kWarpFrameDuration = 4;
constexpr int kWarpRefreshFrame = 12;
// Frames 0..9 only, so a unit warp never gets to the refresh at frame 12.
constexpr int kUnitWarpFrameCount = 10;

enum WarpKind : uint8_t { kWarpIn, kWarpEvent, kWarpUnit };

struct WarpState {
  MapUnit* unit;
  int32_t x;
  int32_t y;
  uint16_t frame;
  uint16_t pause;
  uint8_t kind;
};

WarpState* WarpOf(Proc* proc) { return ProcUserArea<WarpState>(proc); }

void WarpSetup(Proc* proc) {
  WarpState* state = WarpOf(proc);
  MapAnimEffectBlendSetup();
  if (state->kind == kWarpUnit) {
    SetBgPriority(0, 0);
    SetBgPriority(1, 1);
    SetBgPriority(2, 3);
    SetBgPriority(3, 3);
  }
  SetBgScroll(kEffectBg, 0, 0);
  DecompressRom(kWarpTiles,
                ConsoleAddress<uint8_t>(kVramBase) + BgTileBaseOffset(kEffectBg) + kEffectTileOffset);
  LoadRomPalette(kWarpPalette, kEffectPaletteBank);
  SetBlendEffect(kBlendAlpha, 16, 16, 0);
  state->frame = 0;
  state->pause = 0;
}

// Halfway the units are redrawn: a unit created before the warp (or, for an
// event, the unit the warp shows) appears under it.
void WarpRefreshUnits(WarpState* state) {
  if (state->kind == kWarpUnit) return;
  // The hidden bit must go before the refresh, so that the rebuilt maps and sprites take the unit
  // in.
  if (state->kind == kWarpEvent && state->unit) state->unit->state &= ~kUnitHidden;
  RefreshUnitAndFogMaps();
  RefreshUnitSprites();
}

void WarpStep(Proc* proc) {
  WarpState* state = WarpOf(proc);
  // Counting the pause before testing for the end gives the last frame its full time. A frame
  // drawn with pause 3 is followed by three idle calls, so each lasts 4 frames and a unit warp 40.
  if (state->pause > 0) {
    --state->pause;
    return;
  }
  const int last = state->kind == kWarpUnit ? kUnitWarpFrameCount : kWarpFrameMapCount;
  if (state->frame >= last) {
    ProcStopRoutine(proc);
    return;
  }
  if (state->frame == 0) PlaySoundPanned(kWarpSound, state->x);
  if (state->frame == kWarpRefreshFrame) WarpRefreshUnits(state);
  // The map is emptied for each frame, because a stamp covers only its own block and the previous
  // frame would show around a smaller one.
  FillBgMap(EffectMap(), 0);
  // Cells are 8 pixels wide: a centre at (120, 88) puts the block's corner at column 11, row 5, so
  // the centre lies 4 cells in and 6 down.
  StampRomTilemap(gWarpFrameMaps[state->frame], state->x / 8 - 4, state->y / 8 - 6);
  UploadEffectMap();
  state->pause = kWarpFrameDuration - 1;
  ++state->frame;
}

void WarpEnd(Proc*) {
  ClearEffectMap();
  EndMapAnimEffect();
}

// The unit warp leaves its last frame on background 2 for the wait to fade.
void UnitWarpOnEnd(Proc*) {
  EndPaletteCycles();
  gDisplayRegisterShadow.displayControl &= static_cast<uint16_t>(~kDisplayWindowBits);
}

void StartWarp(const ProcCommand* script, Proc* parent, MapUnit* unit, int column, int row, WarpKind kind,
               bool blocking) {
  // A blocking warp holds its parent until it ends; the unit warp runs alongside. The fields below
  // are filled after the spawn, which works because the warp scripts sleep one frame before
  // WarpSetup reads them.
  Proc* proc =
      blocking ? ProcSpawnBlockingOrTree3(script, parent) : ProcSpawn(script, parent ? parent : ProcTree(3));
  if (!proc) return;
  WarpState* state = WarpOf(proc);
  std::memset(state, 0, sizeof *state);
  state->unit = unit;
  state->x = TileCentreX(column);
  state->y = TileCentreY(row);
  state->kind = kind;
}

// The fade of the warp's last frame.
struct WarpWaitState {
  int16_t frames;
  int16_t counter;
};

void WarpWaitSetup(Proc* proc) {
  SetBlendEffect(kBlendAlpha, 16, 16, 0);
  // `frames` is left alone here: StartWarpEffectWait writes it separately, after the spawn, when
  // this setup may already have run.
  ProcUserArea<WarpWaitState>(proc)->counter = 0;
}

void WarpWaitStep(Proc* proc) {
  WarpWaitState* wait = ProcUserArea<WarpWaitState>(proc);
  // Stops before the division when `frames` is 0. With 8 frames the first call blends at 16 - 1 *
  // 16 / 8 = 14, and the eighth reaches 0 and stops at once.
  if (wait->counter >= wait->frames) {
    SetBlendEffect(kBlendAlpha, 0, 16, 0);
    ProcStopRoutine(proc);
    return;
  }
  ++wait->counter;
  SetBlendEffect(kBlendAlpha, 16 - wait->counter * 16 / wait->frames, 16, 0);
  if (wait->counter >= wait->frames) ProcStopRoutine(proc);
}

void EndEffectStep(Proc*) { EndMapAnimEffect(); }

// --- Item tile effect -----------------------------------------------------------

constexpr uint32_t kItemTileTiles = 0x087BA230;
constexpr uint32_t kItemTilePalette = 0x087BB954;
constexpr uint32_t kItemTileSheet = 0x087BB974;
constexpr uint32_t kItemTileVram = kVramBase + 0x2000;
constexpr int kItemTilePaletteBank = 2;
constexpr int kItemTileSong = 728;
constexpr int kItemTileSheetWidth = 32;
constexpr int kItemTileSheetEntries = 864;  // 32 x 27: twelve blocks of 8 x 9
constexpr int kItemTileBlockWidth = 8;
constexpr int kItemTileBlockHeight = 9;
constexpr uint16_t kItemTileSheetAdded = 0x2100;  // palette 2, tile + 0x100
constexpr uint16_t kItemTileBlank = 0x100;
constexpr int kItemTileFrameDuration = 3;
constexpr int kItemTileRefreshFrame = 7;

// The sheet with its palette and tile base added, kept for the effect.
uint16_t gItemTileSheet[kItemTileSheetEntries];

struct ItemTileState {
  int16_t column;
  int16_t row;
  uint16_t counter;
};

ItemTileState* ItemTileOf(Proc* proc) { return ProcUserArea<ItemTileState>(proc); }

// The tile of an effect on its way in: its script sets itself up as soon as
// it starts.
ItemTileState gItemTileStart;

void LoadItemTileSheet() {
  std::memset(gItemTileSheet, 0, sizeof gItemTileSheet);
  // From here each early return leaves the sheet all zero, without the palette and tile base,
  // instead of unpacking data of another kind or of a size the work buffer cannot take.
  if (!RomData(kItemTileSheet, 4)) return;
  const uint8_t* source = ConsoleAddress<const uint8_t>(kItemTileSheet);
  const uint32_t kind = source[0] >> 4;
  const uint32_t size = CompressedDataSize(source);
  if (kind != kCompressionLz77 && kind != kCompressionRunLength) return;
  if (size == 0 || size > static_cast<uint32_t>(kSharedWorkBufferSize)) return;
  Decompress(source, SharedWorkBuffer());
  std::memcpy(gItemTileSheet, SharedWorkBuffer(), std::min<size_t>(size, sizeof gItemTileSheet));
  // Every entry gets the base, even those past the end of a shorter sheet, which become tile 0x100
  // like kItemTileBlank but in palette 2.
  for (uint16_t& entry : gItemTileSheet) entry = static_cast<uint16_t>(entry + kItemTileSheetAdded);
}

void ItemTileSetup(Proc* proc) {
  ItemTileState* state = ItemTileOf(proc);
  *state = gItemTileStart;
  DecompressRom(kItemTileTiles, ConsoleAddress<uint8_t>(kItemTileVram));
  LoadRomPalette(kItemTilePalette, kItemTilePaletteBank);
  LoadItemTileSheet();
  FillBgMap(BgMapBuffer(0), kItemTileBlank);
  RequestBgMapUpload(1 << 0);
  // Background pixel 0 lands 24 left of and 40 above the tile's corner, so the tile's centre is 32
  // pixels into the 64-pixel-wide block and 48 down. Column 5 with the camera at 0 scrolls to -56,
  // and the block starts at x 56.
  SetBgScroll(0, gMapScreenState.cameraX - state->column * 16 + 24,
              gMapScreenState.cameraY - state->row * 16 + 40);
  if (!SoundEffectsOff()) StartSong(kItemTileSong);
  SetBlendEffect(kBlendAlpha, 16, 16, 0);
  SetBlendFirstTargets(1, 0, 0, 0, 0);
  SetBlendSecondTargets(0, 1, 1, 1, 1);
  state->counter = 0;
}

void ItemTileStep(Proc* proc) {
  ItemTileState* state = ItemTileOf(proc);
  // Counting first gives frame 0 two calls and the others three: counter 1 and 2 show frame 0, 3
  // to 5 frame 1, and the 36th call stops.
  ++state->counter;
  const int f = state->counter / kItemTileFrameDuration;
  if (f >= kItemTileEffectFrameCount) {
    ProcStopRoutine(proc);
    return;
  }
  const ItemTileEffectFrame& frame = kItemTileEffectFrames[f];
  uint16_t* map = BgMapBuffer(0);
  for (int row = 0; row < kItemTileBlockHeight; ++row) {
    for (int column = 0; column < kItemTileBlockWidth; ++column) {
      // Both maps are 32 cells wide, but the block is always copied to the top left corner; the
      // scroll places it. Frame 5 begins at sheet entry 9 * 32 + 8 = 296, and the last block ends
      // at 863.
      map[row * 32 + column] =
          gItemTileSheet[(frame.row + row) * kItemTileSheetWidth + frame.column + column];
    }
  }
  RequestBgMapUpload(1 << 0);
  if (f == kItemTileRefreshFrame) RefreshUnitSprites();
}

// Background 0 is the windows' layer: its scroll goes back with its map.
void ItemTileEnd(Proc*) {
  ClearBlendEffect();
  ClearBg0MapBuffer();
  SetBgScroll(0, 0, 0);
}

void StartItemTileEffect(const ProcCommand* script, Proc* parent, int column, int row) {
  gItemTileStart = {static_cast<int16_t>(column), static_cast<int16_t>(row), 0};
  ProcSpawnBlockingOrTree3(script, parent);
}

// --- The warp's frames in the ROM ---------------------------------------------------

}  // namespace

// --- Starters ---------------------------------------------------------------------

const ProcCommand kWarpInEffectScript[] = {
    ProcCmdName("WarpInEffect"), ProcCmdSleep(1),      ProcCmdCall(WarpSetup),
    ProcCmdSetRoutine(WarpStep), ProcCmdCall(WarpEnd), ProcCmdEnd(),
};

const ProcCommand kEventUnitEffectScript[] = {
    ProcCmdName("EventUnitEffect"), ProcCmdSleep(1),      ProcCmdCall(WarpSetup),
    ProcCmdSetRoutine(WarpStep),    ProcCmdCall(WarpEnd), ProcCmdEnd(),
};

// There is no WarpEnd step: the last frame and the blend setup stay until the wait script fades
// the frame and calls EndMapAnimEffect.
const ProcCommand kUnitWarpEffectScript[] = {
    ProcCmdName("UnitWarpEffect"), ProcCmdSetOnEnd(UnitWarpOnEnd), ProcCmdSleep(1),
    ProcCmdCall(WarpSetup),        ProcCmdSetRoutine(WarpStep),    ProcCmdEnd(),
};

const ProcCommand kWarpEffectWaitScript[] = {
    ProcCmdName("WarpEffectWait"),
    ProcCmdCall(WarpWaitSetup),
    ProcCmdSetRoutine(WarpWaitStep),
    ProcCmdCall(EndEffectStep),
    ProcCmdEnd(),
};

const ProcCommand kItemTileEffectAScript[] = {
    ProcCmdName("ItemTileEffectA"),
    ProcCmdCall(ItemTileSetup),
    ProcCmdSetRoutine(ItemTileStep),
    ProcCmdCall(ItemTileEnd),
    ProcCmdEnd(),
};

const ProcCommand kItemTileEffectBScript[] = {
    ProcCmdName("ItemTileEffectB"),
    ProcCmdCall(ItemTileSetup),
    ProcCmdSetRoutine(ItemTileStep),
    ProcCmdCall(ItemTileEnd),
    ProcCmdEnd(),
};

void StartItemTileEffectA(Proc* parent, int column, int row) {
  StartItemTileEffect(kItemTileEffectAScript, parent, column, row);
}

void StartItemTileEffectB(Proc* parent, int column, int row) {
  StartItemTileEffect(kItemTileEffectBScript, parent, column, row);
}

void StartWarpInEffect(Proc* parent, int column, int row) {
  StartWarp(kWarpInEffectScript, parent, nullptr, column, row, kWarpIn, true);
}

void StartEventUnitEffect(Proc* parent, MapUnit* unit) {
  StartWarp(kEventUnitEffectScript, parent, unit, unit->x, unit->y, kWarpEvent, true);
}

void StartUnitWarpEffect(Proc* parent, MapUnit* unit) {
  StartWarp(kUnitWarpEffectScript, parent, unit, unit->x, unit->y, kWarpUnit, false);
}

void EndUnitWarpEffect() { ProcTerminateAllByScript(kUnitWarpEffectScript); }

void StartWarpEffectWait(Proc* parent, int frames) {
  Proc* proc = ProcSpawnBlockingOrTree3(kWarpEffectWaitScript, parent);
  if (proc) ProcUserArea<WarpWaitState>(proc)->frames = static_cast<int16_t>(frames);
}

bool WarpFrameMapsFingerprint(const uint8_t* records, uint32_t) {
  // The first pointer must be the known one; the others need only look like frame map headers.
  // Each record is one 4-byte pointer.
  if (ReadUnaligned32(records) != kWarpFirstFrameMap) return false;
  for (int n = 0; n < kWarpFrameMapCount; ++n) {
    if (!IsFrameMapHeader(ReadUnaligned32(records + 4 * n))) return false;
  }
  return true;
}

void BuildWarpFrameMaps(const uint8_t* records) {
  std::memset(gWarpFrameMaps, 0, sizeof gWarpFrameMaps);
  gWarpFrameMaps[0] = kWarpFirstFrameMap;
  if (!records) return;
  for (int n = 1; n < kWarpFrameMapCount; ++n) gWarpFrameMaps[n] = ReadUnaligned32(records + 4 * n);
}

// --- Event effect sequences ---------------------------------------------------------

namespace {

// The sequences never place themselves: their sounds are panned at the
// middle of the screen.
constexpr int kEventEfxSoundX = 120;

struct EventEfxState {
  int32_t x;           // the sounds' pan
  uint16_t frame;      // within the current part
  uint16_t pause;      // frames the shown frame still stays
  uint16_t bank;       // the bank the next frame takes
  uint16_t shownBank;  // the bank of the frame on the screen
  int16_t shown;       // its frame number, -1 before the first
  int16_t brightness;  // sequence B's brightening, D's fade from white
  uint16_t group;      // sequence D's repeats
  uint16_t counter;
  Proc* shake;
};

EventEfxState* SeqOf(Proc* proc) { return ProcUserArea<EventEfxState>(proc); }

void SetShownLayers(int bg0, int bg1, int bg2, int bg3, int sprites) {
  uint16_t& control = gDisplayRegisterShadow.displayControl;
  const int bits = bg0 | bg1 << 1 | bg2 << 2 | bg3 << 3 | sprites << 4;
  // Replaces only bits 8..12, so the rest of the display control stays. Backgrounds 2 and 3 with
  // the sprites give 28 << 8 = 0x1C00.
  control = static_cast<uint16_t>((control & ~0x1F00) | bits << 8);
}

// Five bits a channel, so the level must be 0..31: 16 gives 0x4210, while 32 would spill into the
// next channel.
uint16_t Grey(int level) { return static_cast<uint16_t>(level | level << 5 | level << 10); }

void SetColor(int palette, int color, uint16_t value) {
  gPaletteBuffer[palette * 16 + color] = value;
  RequestPaletteUpload();
}

// Colours 1..15 (0..15 with `all`) of a ROM palette, each channel mapped,
// into a palette of the buffer.
template <typename Channel>
void LoadMappedPalette(uint32_t address, int palette, bool all, Channel channel) {
  if (!RomData(address, kPaletteBytes)) return;
  // The mapping starts from the ROM colours each time, not from the buffer, so calling it every
  // frame does not add up.
  const uint8_t* source = ConsoleAddress<const uint8_t>(address);
  uint16_t* target = gPaletteBuffer + palette * 16;
  for (int n = 0; n < 16; ++n) {
    const int color = source[2 * n] | source[2 * n + 1] << 8;
    if (n == 0 && !all) {
      target[n] = static_cast<uint16_t>(color);
      continue;
    }
    int value = 0;
    for (int shift = 0; shift <= 10; shift += 5) value |= channel(color >> shift & 31) << shift;
    target[n] = static_cast<uint16_t>(value);
  }
  RequestPaletteUpload();
}

void LoadBrightenedPalette(uint32_t address, int palette, int added) {
  LoadMappedPalette(address, palette, false, [added](int c) { return std::min(31, c + added); });
}

// Sequences A and B keep their frames at tiles 128 and 480, C and D at 352
// and 608; the palettes are 4 and 5.
int FrameTile(int bank, bool late) {
  if (late) return bank ? 608 : 352;
  return bank ? 480 : 128;
}

void DecompressInto(uint32_t address, uint32_t destination, uint32_t end) {
  if (!RomData(address, 4)) return;
  const uint8_t* source = ConsoleAddress<const uint8_t>(address);
  // The unpacked size is read from the header first, so a frame too big for the room up to `end`
  // is dropped whole.
  if (destination + CompressedDataSize(source) > end) return;
  Decompress(source, ConsoleAddress<uint8_t>(destination));
}

void DrawEventFrame(EventEfxState* state, int number, bool late) {
  // Only the low bit picks the bank. The new frame takes the tiles and palette the last one did
  // not use, and the map that switches to them goes up on the next frame. Early bank 1 is tile 480
  // in palette 5, an entry base of 480 + 5 * 4096 = 0x51E0.
  const int bank = state->bank & 1;
  const int tile = FrameTile(bank, late);
  const int palette = kEffectPaletteBank + bank;
  const EventEfxFrame& frame = gEventEfxFrames[number];
  DecompressInto(frame.tiles, kVramBase + static_cast<uint32_t>(tile) * 32, kBgVramEnd);
  LoadRomPalette(frame.palette, palette);
  if (frame.map != 0 && RomData(frame.map, 4)) {
    const uint8_t* source = ConsoleAddress<const uint8_t>(frame.map);
    if (CompressedDataSize(source) <= static_cast<uint32_t>(kSharedWorkBufferSize)) {
      Decompress(source, SharedWorkBuffer());
      StampTilemapBlock(EffectMap(), SharedWorkBuffer(), 0, 0, tile + palette * 4096);
    }
  }
  UploadEffectMap();
  state->shownBank = static_cast<uint16_t>(bank);
  state->shown = static_cast<int16_t>(number);
  state->bank = static_cast<uint16_t>(bank ^ 1);
}

uint32_t ShownPalette(const EventEfxState* state) {
  return state->shown < 0 ? 0 : gEventEfxFrames[state->shown].palette;
}

int ShownPaletteBank(const EventEfxState* state) { return kEffectPaletteBank + state->shownBank; }

// Plays `count` frames from `first`, each for its duration; true once the
// last one's time is over. `drawn` is told of each new frame first.
bool PlayFrames(EventEfxState* state, int first, int count, int duration, const uint8_t* durations,
                bool late) {
  // As in WarpStep, the pause runs out before the end is tested, so the last frame gets its whole
  // duration. With duration 5 a frame is drawn and then held for four calls.
  if (state->pause > 0) {
    --state->pause;
    return false;
  }
  if (state->frame >= count) return true;
  DrawEventFrame(state, first + state->frame, late);
  state->pause = static_cast<uint16_t>((durations ? durations[state->frame] : duration) - 1);
  ++state->frame;
  return false;
}

// Needed between parts, because PlayFrames leaves `frame` at its count and the next part would end
// at once. Bank, shown and brightness are kept, so drawing goes on in the other bank and
// BrightenStep still knows which palette to change.
void BeginPart(Proc* proc) {
  SeqOf(proc)->frame = 0;
  SeqOf(proc)->pause = 0;
  SeqOf(proc)->counter = 0;
}

// Wipes the whole state, so a setup must call it before storing anything of its own, such as
// sequence D's shake.
void SequenceStart(Proc* proc) {
  EventEfxState* state = SeqOf(proc);
  std::memset(state, 0, sizeof *state);
  state->x = kEventEfxSoundX;
  state->shown = -1;
  SetBgPriority(0, 0);
  SetBgPriority(1, 0);
  SetBgPriority(2, 0);
  SetBgPriority(3, 2);
}

void ClearBg(int bg) {
  FillBgMap(BgMapBuffer(bg), 0);
  RequestBgMapUpload(1 << bg);
}

void ClearBgs01And2(Proc*) {
  ClearBg(0);
  ClearBg(1);
  ClearBg(2);
}

void ClearBgs0And2(Proc*) {
  ClearBg(0);
  ClearBg(2);
}

// Brightens the shown frame's palette by 4k, k = 0..7, one step a frame.
void BrightenStep(Proc* proc) {
  EventEfxState* state = SeqOf(proc);
  // The eight calls add 0, 4 and so on up to 28; a channel of 10 climbs to 30 and is then held at
  // 31.
  if (state->counter >= 8) {
    ProcStopRoutine(proc);
    return;
  }
  LoadBrightenedPalette(ShownPalette(state), ShownPaletteBank(state), 4 * state->counter);
  ++state->counter;
}

// Sequence A.

void ASetup(Proc* proc) {
  SequenceStart(proc);
  SetShownLayers(0, 0, 1, 0, 0);
  SetBlendFirstTargets(1, 0, 0, 0, 0);
  SetBlendSecondTargets(0, 0, 1, 0, 0);
  SetBlendBackdropSecond(1);
  // Two full weights add the colours. Background 0 is hidden for now; when AWhiteSetup shows it,
  // black adds nothing and white fills every channel.
  SetBlendEffect(kBlendAlpha, 16, 16, 0);
  SetBgScroll(0, 0, 0);
  SetBgScroll(kEffectBg, 0, 0);
}

void AFirstStep(Proc* proc) {
  EventEfxState* state = SeqOf(proc);
  if (state->frame == 0 && state->pause == 0) PlaySoundPanned(320, state->x);
  if (PlayFrames(state, kEventEfxAFirst, kEventEfxAFirstCount, 3, nullptr, false)) ProcStopRoutine(proc);
}

void AHideAll(Proc* proc) {
  SetShownLayers(0, 0, 0, 0, 0);
  SeqOf(proc)->bank = 1;
}

void ASecondStep(Proc* proc) {
  EventEfxState* state = SeqOf(proc);
  if (state->frame == 0 && state->pause == 0) SetShownLayers(0, 0, 1, 0, 0);
  if (PlayFrames(state, kEventEfxASecond, kEventEfxASecondCount, 0, kEventEfxADurations, false))
    ProcStopRoutine(proc);
}

// A solid tile of colour 15 over background 0, which turns from black to
// white.
void AWhiteSetup(Proc* proc) {
  constexpr int kSolidTile = 0x2FF;
  uint32_t* tile = ConsoleAddress<uint32_t>(kVramBase + kSolidTile * 32);
  // Eight words of eight 4-bit pixels, all colour 15. The 31 x 21 cells below reach one past the
  // 30 x 20 on the screen each way.
  for (int n = 0; n < 8; ++n) tile[n] = 0xFFFFFFFF;
  uint16_t* map = BgMapBuffer(0);
  for (int row = 0; row < 21; ++row) {
    for (int column = 0; column < 31; ++column) map[row * 32 + column] = 3 << 12 | kSolidTile;
  }
  RequestBgMapUpload(1 << 0);
  SetColor(3, 15, 0);
  SetShownLayers(1, 0, 1, 0, 0);
  SeqOf(proc)->counter = 0;
}

void AWhiteStep(Proc* proc) {
  EventEfxState* state = SeqOf(proc);
  // Levels run from 0 to 28 in steps of 4; the next would be 32, more than five bits hold, so the
  // end sets white directly.
  if (state->counter >= 8) {
    SetColor(3, 15, 0x7FFF);
    ProcStopRoutine(proc);
    return;
  }
  SetColor(3, 15, Grey(4 * state->counter));
  ++state->counter;
}

// Sequence B.

void BSetup(Proc* proc) {
  SequenceStart(proc);
  SetShownLayers(1, 0, 1, 1, 1);
  SetBlendFirstTargets(1, 0, 1, 0, 0);
  SetBlendSecondTargets(0, 0, 0, 1, 1);
  SetBlendBackdropSecond(1);
  SetBlendEffect(kBlendAlpha, 16, 16, 0);
  // Background 0 is shown here but not drawn: the solid cells must still be there from sequence A,
  // whose end leaves them in place.
  SetColor(3, 15, 0x7FFF);
  SeqOf(proc)->brightness = 119;
}

void BDimStep(Proc* proc) {
  EventEfxState* state = SeqOf(proc);
  // While brightness goes from 119 down to 31, the grey level falls from 119 * 4 / 15 = 31 to 8,
  // over 89 frames. BFramesStep then carries on from 30.
  SetColor(3, 15, Grey(state->brightness * 4 / 15));
  --state->brightness;
  if (state->brightness <= 30) ProcStopRoutine(proc);
}

void BFramesStep(Proc* proc) {
  EventEfxState* state = SeqOf(proc);
  const bool first = state->frame == 0 && state->pause == 0;
  if (PlayFrames(state, kEventEfxB, kEventEfxBCount, 4, nullptr, false)) {
    ProcStopRoutine(proc);
    return;
  }
  if (first) SetShownLayers(0, 0, 1, 1, 1);
  if (state->brightness < 0) return;
  // Reapplied every frame because DrawEventFrame loads the plain palette. The addition falls from
  // 30 * 2 / 15 = 4 to 0; once brightness is below zero the plain palette stays.
  LoadBrightenedPalette(ShownPalette(state), ShownPaletteBank(state), state->brightness * 2 / 15);
  --state->brightness;
}

// Sequence C.

void RequestStretch(int value) {
  // The request waits in the control Proc's user byte until its own step copies it to the flag the
  // HBlank hook reads; without that Proc it is dropped.
  if (Proc* control = ProcFindByScript(kEventEfxStretchCtlScript))
    *ProcUserArea<uint8_t>(control) = static_cast<uint8_t>(value);
}

void StretchCtlSetup(Proc* proc) { *ProcUserArea<uint8_t>(proc) = 0; }
void StretchCtlStep(Proc* proc) { EventEfxStretchFlag() = *ProcUserArea<uint8_t>(proc); }

void CSetup(Proc* proc) {
  SequenceStart(proc);
  SetShownLayers(0, 0, 1, 1, 1);
  SetBlendFirstTargets(0, 0, 1, 0, 0);
  SetBlendSecondTargets(0, 0, 0, 1, 1);
  SetBlendBackdropSecond(1);
  SetBlendEffect(kBlendAlpha, 16, 16, 0);
  EventEfxStretchFlag() = 0;
  ProcSpawn(kEventEfxStretchCtlScript, 0);
  SetHBlankHookB(EventEfxStretchHBlankHook);
}

void CStepsStep(Proc* proc) {
  EventEfxState* state = SeqOf(proc);
  if (state->pause > 0) {
    --state->pause;
    return;
  }
  if (state->frame >= kEventEfxCCount) {
    state->frame = 0;
    ProcStopRoutine(proc);
    return;
  }
  const EventEfxCStep& step = kEventEfxCSteps[state->frame];
  if (state->frame == 0) PlaySoundPanned(319, state->x);
  DrawEventFrame(state, kEventEfxC + step.frame, true);
  // The last step asks for no stretch whatever the table says, so the frame is unstretched while
  // BrightenStep runs.
  RequestStretch(state->frame == kEventEfxCCount - 1 ? 0 : step.stretch);
  state->pause = static_cast<uint16_t>(step.duration - 1);
  ++state->frame;
}

// Brightening works on the first targets: background 3 and the sprites take
// both places, so that the white shows.
void CWhiteSetup(Proc*) {
  SetBlendFirstTargets(0, 0, 0, 1, 1);
  SetBlendSecondTargets(0, 0, 0, 1, 1);
  SetBlendEffect(kBlendBrighten, 16, 16, 16);
  SetShownLayers(0, 0, 0, 1, 1);
}

void CFadeStep(Proc* proc) {
  EventEfxState* state = SeqOf(proc);
  if (state->counter >= 130) {
    SetBlendEffect(kBlendBrighten, 16, 16, 0);
    ProcStopRoutine(proc);
    return;
  }
  // 4033 / 32768 is close to 16 / 130, so the level falls from 16 to 1 over 130 calls: counter 65
  // gives 16 - 8 = 8, counter 129 gives 1. The branch above then sets 0.
  SetBlendEffect(kBlendBrighten, 16, 16, 16 - state->counter * 4033 / 32768);
  ++state->counter;
}

// Runs however the sequence ends. The control Proc never stops by itself, and a hook left behind
// could go on changing background 2's offset.
void CEnd(Proc*) {
  SetHBlankHookB(nullptr);
  ProcTerminateAllByScript(kEventEfxStretchCtlScript);
}

// Sequence D.

void DSetup(Proc* proc) {
  SequenceStart(proc);
  SetShownLayers(0, 0, 1, 1, 1);
  SetBlendFirstTargets(0, 0, 1, 0, 0);
  SetBlendSecondTargets(0, 0, 0, 1, 1);
  SetBlendBackdropSecond(1);
  SetBlendEffect(kBlendAlpha, 16, 16, 0);
  // The same resting offset PlaceShake uses, so the layer does not jump when the shake begins.
  SetBgScroll(kEffectBg, 8, 8);
  SeqOf(proc)->shake = StartMapShake(proc);
}

void DFirstStep(Proc* proc) {
  EventEfxState* state = SeqOf(proc);
  if (state->frame == 0 && state->pause == 0) PlaySoundPanned(321, state->x);
  if (PlayFrames(state, kEventEfxD, 4, 5, nullptr, true)) ProcStopRoutine(proc);
}

// Frames 4 and 5 by turns, 23 pairs; the shake grows at pairs 5, 8 and 11.
void DPairsStep(Proc* proc) {
  constexpr int kPairs = 23;
  EventEfxState* state = SeqOf(proc);
  if (state->pause > 0) {
    --state->pause;
    return;
  }
  if (state->frame >= 2 * kPairs) {
    ProcStopRoutine(proc);
    return;
  }
  const int pair = state->frame / 2;
  // Tested on the first frame of a pair only, because SetMapShake restarts the pattern: frame 10
  // starts pair 5 and changes the shake once.
  if (state->frame % 2 == 0) {
    if (pair == 5) SetMapShake(state->shake, 0, 2);
    if (pair == 8) SetMapShake(state->shake, 1, 3);
    if (pair == 11) SetMapShake(state->shake, 2, 4);
  }
  DrawEventFrame(state, kEventEfxD + 4 + state->frame % 2, true);
  state->pause = 3;
  ++state->frame;
}

void DThirdStep(Proc* proc) {
  if (PlayFrames(SeqOf(proc), kEventEfxD + 6, 12, 3, nullptr, true)) ProcStopRoutine(proc);
}

// Frames 18..21 in twelve groups, the shake calming down, each frame's
// palette faded from white over the first 150 frames.
void DGroupsStep(Proc* proc) {
  constexpr int kGroups = 12;
  constexpr int kFadeFrames = 150;
  EventEfxState* state = SeqOf(proc);
  if (state->pause > 0) {
    --state->pause;
  } else {
    if (state->frame >= 4 * kGroups) {
      ProcStopRoutine(proc);
      return;
    }
    const int group = state->frame / 4;
    if (state->frame % 4 == 0) {
      if (group == 2) SetMapShake(state->shake, 1, 3);
      if (group == 3) SetMapShake(state->shake, 1, 4);
      if (group == 4) SetMapShake(state->shake, 0, 3);
      if (group == 5) SetMapShake(state->shake, 0, 4);
      if (group == 6) StopMapShake(state->shake);
    }
    DrawEventFrame(state, kEventEfxD + 18 + state->frame % 4, true);
    state->pause = 3;
    ++state->frame;
  }
  // Outside the pause branch, so the fade moves on every frame, not every drawing. w is the share
  // of white in 32nds: 32 at the start gives 31 for any channel, and at brightness 75 w is 16,
  // turning 11 into 11 + 16 * 20 / 32 = 21.
  const int w = 32 - state->brightness * 32 / kFadeFrames;
  LoadMappedPalette(ShownPalette(state), ShownPaletteBank(state), true,
                    [w](int c) { return c + w * (31 - c) / 32; });
  if (state->brightness < kFadeFrames) ++state->brightness;
}

void DBeginGroups(Proc* proc) {
  BeginPart(proc);
  SeqOf(proc)->brightness = 0;
}

void DLastStep(Proc* proc) {
  if (PlayFrames(SeqOf(proc), kEventEfxD + 22, 4, 5, nullptr, true)) ProcStopRoutine(proc);
}

void EndShake(EventEfxState* state) {
  // The handle may point to a Proc that has ended or been reused, so its script is checked too.
  // Clearing it makes the later call from DEnd do nothing once DClear has run.
  if (state->shake && ProcIsLive(state->shake) && state->shake->scriptStart == kMapShakeScript)
    ProcTerminate(state->shake);
  state->shake = nullptr;
}

// The shake ends here rather than with the sequence: while it runs it holds
// background 2 at (8, 8), and the last wait would show the layer shifted.
void DClear(Proc* proc) {
  EndShake(SeqOf(proc));
  SetBgScroll(kEffectBg, 0, 0);
  ClearBgs01And2(proc);
}

void DEnd(Proc* proc) { EndShake(SeqOf(proc)); }

// The shake.

struct MapShakeState {
  int16_t savedX;
  int16_t savedY;
  int16_t mode;
  int16_t period;
  int16_t timer;
  int16_t index;
  uint8_t on;
};

MapShakeState* ShakeOf(Proc* proc) { return ProcUserArea<MapShakeState>(proc); }

void PlaceShake(const MapShakeState* shake, int dx, int dy) {
  // Offsets count from the saved camera, not from the last position, so they cannot drift. A
  // camera move made elsewhere while the shake runs is overwritten at the next placement.
  gMapScreenState.cameraX = static_cast<int16_t>(shake->savedX + dx);
  gMapScreenState.cameraY = static_cast<int16_t>(shake->savedY + dy);
  SetBgScroll(kEffectBg, dx + 8, dy + 8);
}

void MapShakeSetup(Proc* proc) {
  MapShakeState* shake = ShakeOf(proc);
  std::memset(shake, 0, sizeof *shake);
  shake->savedX = gMapScreenState.cameraX;
  shake->savedY = gMapScreenState.cameraY;
}

void MapShakeStep(Proc* proc) {
  MapShakeState* shake = ShakeOf(proc);
  // While off it still writes the resting position each frame, which is what brings the map back
  // after StopMapShake.
  if (!shake->on) {
    PlaceShake(shake, 0, 0);
    return;
  }
  if (++shake->timer < shake->period) return;
  shake->timer = 0;
  const int mode = shake->mode;
  const int8_t* pair = kMapShakeOffsets[mode > 2 ? 1 : mode][shake->index];
  const int times = mode > 2 ? mode : 1;
  PlaceShake(shake, pair[0] * times, pair[1] * times);
  shake->index = static_cast<int16_t>((shake->index + 1) & 7);
}

// The camera goes back where it was, whenever the shake ends.
void MapShakeEnd(Proc* proc) {
  const MapShakeState* shake = ShakeOf(proc);
  gMapScreenState.cameraX = shake->savedX;
  gMapScreenState.cameraY = shake->savedY;
}

void StartSequence(const ProcCommand* script, Proc* parent) { ProcSpawnBlockingOrTree3(script, parent); }

}  // namespace

// Only background 2 is emptied at the end; the white layer, the blend and the hidden sprites stay
// as they are, and no EndEffectStep follows.
const ProcCommand kEventEfxSequenceAScript[] = {
    ProcCmdName("EventEfxSequenceA"),
    ProcCmdSleep(1),
    ProcCmdCall(ASetup),
    ProcCmdCall(BeginPart),
    ProcCmdSetRoutine(AFirstStep),
    ProcCmdCall(AHideAll),
    ProcCmdSleep(30),
    ProcCmdCall(BeginPart),
    ProcCmdSetRoutine(ASecondStep),
    ProcCmdCall(AWhiteSetup),
    ProcCmdSetRoutine(AWhiteStep),
    ProcCmdCall(ClearEffectBgStep),
    ProcCmdEnd(),
};

const ProcCommand kEventEfxSequenceBScript[] = {
    ProcCmdName("EventEfxSequenceB"),
    ProcCmdSleep(1),
    ProcCmdCall(BSetup),
    ProcCmdSetRoutine(BDimStep),
    ProcCmdCall(BeginPart),
    ProcCmdSetRoutine(BFramesStep),
    ProcCmdCall(ClearBgs0And2),
    ProcCmdSleep(60),
    ProcCmdCall(EndEffectStep),
    ProcCmdEnd(),
};

// BrightenStep raises the last frame by up to 28, then CWhiteSetup swaps it for the map at full
// white, which holds for 30 frames and takes 130 to fade.
const ProcCommand kEventEfxSequenceCScript[] = {
    ProcCmdName("EventEfxSequenceC"),
    ProcCmdSetOnEnd(CEnd),
    ProcCmdSleep(1),
    ProcCmdCall(CSetup),
    ProcCmdCall(BeginPart),
    ProcCmdSetRoutine(CStepsStep),
    ProcCmdCall(BeginPart),
    ProcCmdSetRoutine(BrightenStep),
    ProcCmdCall(CWhiteSetup),
    ProcCmdSleep(30),
    ProcCmdCall(BeginPart),
    ProcCmdSetRoutine(CFadeStep),
    ProcCmdCall(ClearBgs01And2),
    ProcCmdSleep(60),
    ProcCmdCall(EndEffectStep),
    ProcCmdEnd(),
};

// BrightenStep works on frame 17, the last one drawn, and DBeginGroups starts the next fade at
// full white, so the pictures change while the effect layer is near white.
const ProcCommand kEventEfxSequenceDScript[] = {
    ProcCmdName("EventEfxSequenceD"),
    ProcCmdSetOnEnd(DEnd),
    ProcCmdSleep(1),
    ProcCmdCall(DSetup),
    ProcCmdCall(BeginPart),
    ProcCmdSetRoutine(DFirstStep),
    ProcCmdCall(BeginPart),
    ProcCmdSetRoutine(DPairsStep),
    ProcCmdCall(BeginPart),
    ProcCmdSetRoutine(DThirdStep),
    ProcCmdCall(BeginPart),
    ProcCmdSetRoutine(BrightenStep),
    ProcCmdCall(DBeginGroups),
    ProcCmdSetRoutine(DGroupsStep),
    ProcCmdCall(BeginPart),
    ProcCmdSetRoutine(DLastStep),
    ProcCmdCall(DClear),
    ProcCmdSleep(60),
    ProcCmdCall(EndEffectStep),
    ProcCmdEnd(),
};

const ProcCommand kEventEfxStretchCtlScript[] = {
    ProcCmdName("EventEfxStretchCtl"),
    ProcCmdCall(StretchCtlSetup),
    ProcCmdSetRoutine(StretchCtlStep),
    ProcCmdEnd(),
};

// Runs until terminated, since MapShakeStep never stops itself; the end handler then restores the
// camera but not background 2's scroll, which DClear resets.
const ProcCommand kMapShakeScript[] = {
    ProcCmdName("MapShake"),
    ProcCmdSetOnEnd(MapShakeEnd),
    ProcCmdCall(MapShakeSetup),
    ProcCmdSetRoutine(MapShakeStep),
    ProcCmdEnd(),
};

void EventEfxSequenceA(Proc* parent) { StartSequence(kEventEfxSequenceAScript, parent); }
void EventEfxSequenceB(Proc* parent) { StartSequence(kEventEfxSequenceBScript, parent); }
void EventEfxSequenceC(Proc* parent) { StartSequence(kEventEfxSequenceCScript, parent); }
void EventEfxSequenceD(Proc* parent) { StartSequence(kEventEfxSequenceDScript, parent); }

// Background 2's vertical offset for the next line L becomes L / 2 - L: the
// line shows line L / 2 of the layer.
void EventEfxStretchHBlankHook() {
  if (!EventEfxStretchFlag()) return;
  constexpr int kVisibleLines = 160;
  const int next = Reg16(kRegLineCounter) + 1;
  const int line = next < kVisibleLines ? next : 0;
  Reg16(kRegBgOffset + 4 * kEffectBg + 2) = static_cast<uint16_t>((line / 2 - line) & 0x1FF);
}

Proc* StartMapShake(Proc* parent) {
  return parent ? ProcSpawn(kMapShakeScript, parent) : ProcSpawn(kMapShakeScript, 3);
}

void SetMapShake(Proc* shake, int mode, int period) {
  if (!shake || !ProcIsLive(shake) || shake->scriptStart != kMapShakeScript) return;
  MapShakeState* state = ShakeOf(shake);
  state->on = 1;
  state->mode = static_cast<int16_t>(mode);
  state->period = static_cast<int16_t>(period);
  state->timer = 0;
  state->index = 0;
}

void StopMapShake(Proc* shake) {
  if (!shake || !ProcIsLive(shake) || shake->scriptStart != kMapShakeScript) return;
  // The Proc stays alive, so SetMapShake can start it again; its next step puts the map at rest.
  ShakeOf(shake)->on = 0;
}

// A frame's tiles and map: compressed data of a size their places can take.
namespace {

bool IsTileData(uint32_t address) {
  if (address % 4 != 0 || !IsInstalledRomRange(address, 4)) return false;
  // The header word has the kind in its low byte (0x10 LZ77, 0x30 run length) and the unpacked
  // size above it. The size must be whole 32-byte tiles and at most 64 KB: 0x00200010 means LZ77
  // and 8192 bytes, or 256 tiles.
  const uint32_t header = ReadUnaligned32(ConsoleAddress<const uint8_t>(address));
  const uint32_t kind = header & 0xFF;
  const uint32_t size = header >> 8;
  return (kind == 0x10 || kind == 0x30) && size != 0 && size % 32 == 0 && size <= 0x10000;
}

bool IsPalette(uint32_t address) { return address % 2 == 0 && IsInstalledRomRange(address, kPaletteBytes); }

bool IsFrameTriple(const uint8_t* record) {
  return IsTileData(ReadUnaligned32(record)) && IsPalette(ReadUnaligned32(record + 4)) &&
         IsFrameMapHeader(ReadUnaligned32(record + 8));
}

}  // namespace

// Exactly 90 triples: the records just before and just after are not frame
// triples too, so that a part of a longer run never counts as a match.
bool EventEfxFramesFingerprint(const uint8_t* records, uint32_t address) {
  constexpr int kRecord = 12;
  for (int n = 0; n < kEventEfxFrameCount; ++n) {
    if (!IsFrameTriple(records + kRecord * n)) return false;
  }
  // The address test keeps the look-back from reading before the start of the ROM; the range test
  // below does the same for the record after number 89.
  if (address >= kRomBase + kRecord && IsFrameTriple(records - kRecord)) return false;
  const uint32_t after = address + kRecord * kEventEfxFrameCount;
  if (IsInstalledRomRange(after, kRecord) && IsFrameTriple(records + kRecord * kEventEfxFrameCount))
    return false;
  return true;
}

void BuildEventEfxFrames(const uint8_t* records) {
  std::memset(gEventEfxFrames, 0, sizeof gEventEfxFrames);
  if (!records) return;
  for (int n = 0; n < kEventEfxFrameCount; ++n) {
    gEventEfxFrames[n] = {ReadUnaligned32(records + 12 * n), ReadUnaligned32(records + 12 * n + 4),
                          ReadUnaligned32(records + 12 * n + 8)};
  }
}
