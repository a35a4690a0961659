/*
 * Draws the HP windows and the experience bar of a map battle, each run by a proc that opens its
 * window like a curtain from the middle line. Both read the battle's actors from gMapAnimState and
 * write digits and gauge cells into background 0. The HP windows keep chasing each actor's hp with
 * shownHp and clear hpBarsBusy once nothing moves. The experience bar counts up once, clears its
 * layers and passes on to the level-up box when 100 is reached. The ROM loading and window helpers
 * are shared with that box.
 */
#include "mapplay/windows/map_battle_hud.h"

#include <array>

#include "battleanim/battle_scene.h"
#include "data/weapon_map_anim_table.h"
#include "engine/core/interrupts.h"
#include "engine/core/play_state.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/scanline_effects.h"
#include "engine/display/shadows.h"
#include "engine/graphics/copy.h"
#include "engine/sound/music_player.h"
#include "engine/text/font.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/ui/common.h"
#include "engine/ui/decorations.h"
#include "engine/ui/window.h"
#include "mapplay/anims/map_battle.h"
#include "mapplay/windows/level_up_box.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/battle_unit.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/unit_table.h"

// One flag for every address, so only the first missing piece of graphics is logged.
uint8_t gMapHudMissingDataLogged;
uint8_t gMapExpBarRangeLogged;

namespace {

constexpr int GaugeLength(const MapGaugeCell* gauge) {
  int length = 1;
  // Neighbouring cells share one step, so a cell adds its width less one. The HP gauge is 1 + 4 +
  // 5 * 7 + 4 = 44 steps long.
  for (; gauge->width != 0; ++gauge) length += gauge->width - 1;
  return length;
}

constexpr int GaugeCells(const MapGaugeCell* gauge) {
  int cells = 0;
  for (; gauge->width != 0; ++gauge) ++cells;
  return cells;
}

}  // namespace

constexpr MapGaugeCell MapHpGauge[] = {
    {5, 0x2B}, {8, 0x31}, {8, 0x31}, {8, 0x31}, {8, 0x31}, {8, 0x31}, {5, 0x3A}, {0, 0},
};
constexpr MapGaugeCell MapExpGauge[] = {
    {6, 0x20D}, {9, 0x214}, {9, 0x214}, {9, 0x214}, {9, 0x214}, {9, 0x214}, {9, 0x214},
    {9, 0x214}, {9, 0x214}, {9, 0x214}, {9, 0x214}, {9, 0x214}, {6, 0x21E}, {0, 0},
};
static_assert(GaugeLength(MapHpGauge) == 44);
static_assert(GaugeLength(MapExpGauge) == 99);
static_assert(GaugeCells(MapHpGauge) == kMapHpGaugeCells);
static_assert(GaugeCells(MapExpGauge) == kMapExpGaugeCells);

void DrawMapGauge(uint16_t* entries, const MapGaugeCell* gauge, int palette, int value, int maximum) {
  const int length = GaugeLength(gauge);
  int filled = 0;
  // Mended: the console divided by the maximum before it looked for a full
  // gauge, so a maximum of 0 divided by zero.
  if (maximum <= 0) {
    filled = 0;
  } else if (value == maximum) {
    // The ratio below rounds down and would leave a full gauge short: 20 of 20 would give 43 of 44
    // steps.
    filled = length;
  } else {
    // Fixed point with 8 fraction bits. For 10 of 20 HP, 44 * 256 / 20 is 563, and 5630 / 256
    // gives 21 steps.
    filled = value * (length * 256 / maximum) / 256;
    // A living unit with very few HP still shows one step.
    if (filled == 0 && value >= 1) filled = 1;
  }
  for (; gauge->width != 0; ++gauge, ++entries) {
    // The tiles of a cell lie in order of fill, so the fill is added to the first tile. With 21
    // steps the 5-wide cell shows 5 and passes on 17, the next shows 8 and passes on 10, and so on
    // down to 0.
    const int shown = filled < gauge->width ? filled : gauge->width;
    *entries = static_cast<uint16_t>(palette * 4096 + gauge->firstTile + shown);
    filled = filled - gauge->width + 1;
    if (filled < 0) filled = 0;
  }
}

// --- Shared ROM loading ------------------------------------------------------

void LogHudDataMissing(uint32_t address) {
  if (gMapHudMissingDataLogged) return;
  gMapHudMissingDataLogged = 1;
  LogWarning("map battle windows: no usable graphics at 0x%08X in the ROM; not drawn", address);
}

const uint8_t* HudRomData(uint32_t address, uint32_t size) {
  const uint8_t* data = RomData(address, size);
  if (!data) LogHudDataMissing(address);
  return data;
}

bool LoadHudCompressed(uint32_t source, uint32_t destination, uint32_t capacity) {
  const uint8_t* data = HudRomData(source, 4);
  if (!data) return false;
  // The unpacked size is known from the header, so data too large for its destination is turned
  // down before anything is written.
  const uint32_t size = CompressedDataSize(data);
  if (size > capacity) {
    LogHudDataMissing(source);
    return false;
  }
  Decompress(data, ConsoleAddress<void>(destination));
  return true;
}

bool CopyHudRomBytes(uint32_t source, uint32_t destination, uint32_t size) {
  const uint8_t* data = HudRomData(source, size);
  if (!data) return false;
  CopyData(data, ConsoleAddress<void>(destination), static_cast<int>(size));
  return true;
}

bool LoadHudPalettes(uint32_t source, int palette, int count) {
  const uint8_t* data = HudRomData(source, 32u * static_cast<uint32_t>(count));
  if (!data) return false;
  // A palette is 32 bytes, and sprite palettes follow the 16 background ones.
  LoadPaletteData(data, palette * 32, count * 32);
  return true;
}

uint32_t HudLanguageWord(uint32_t table) {
  const uint8_t* entry = HudRomData(table + 4u * static_cast<uint32_t>(TextLanguage()), 4);
  if (!entry) return 0;
  // Put together byte by byte, lowest first. Callers take 0 as nothing to load.
  return static_cast<uint32_t>(entry[0] | entry[1] << 8 | entry[2] << 16) | static_cast<uint32_t>(entry[3])
                                                                                << 24;
}

void PlayHudSound(int song) { PlayInterfaceSound(song); }

void ClearMapHudLayers(Proc*) {
  ClearHBlankHook();
  ClearTextLayers();
}

void SetHudWindowLines(int top, int bottom) {
  // The top line goes in the high byte and the bottom line, which is no longer inside, in the low
  // byte: 60 to 92 gives 0x3C5C.
  gDisplayRegisterShadow.windowV[0] = static_cast<uint16_t>((top & 0xFF) << 8 | (bottom & 0xFF));
}

void SetHudWindow(int top, int bottom, int inside, int outside) {
  DisplayRegisterShadow& shadow = gDisplayRegisterShadow;
  shadow.displayControl |= kDisplayWindow0;
  shadow.windowH[0] = 0 << 8 | 240;
  SetHudWindowLines(top, bottom);
  // Only the five layer bits of window 0 and of the outside are replaced; the other bits of both
  // registers keep their values.
  shadow.windowIn = static_cast<uint16_t>((shadow.windowIn & ~0x1F) | inside);
  shadow.windowOut = static_cast<uint16_t>((shadow.windowOut & ~0x1F) | outside);
}

void HudWindowsOff() {
  gDisplayRegisterShadow.displayControl &=
      static_cast<uint16_t>(~(kDisplayWindow0 | kDisplayWindow1 | kDisplaySpriteWindow));
}

namespace {

constexpr int kHudBaseColumn = 15;
constexpr int kHudTree = 3;
constexpr int kMiddleOfScreenY = 64;
constexpr int kApartForMiddle = 80;
constexpr int kScreenMiddleY = 112;
constexpr int kOpeningEnd = 16;

// The HP windows' graphics.
constexpr uint32_t kHudWindowTiles = 0x08A539F4;
constexpr uint32_t kHudFontTiles = 0x08A53D5C;
constexpr uint32_t kHudExtraTiles = 0x08A53C80;
constexpr uint32_t kHudExtraTilesVram = kVramBase + 0x560;
// By unit id bits 6-7: the player side, the other army, the enemy, the fourth group.
constexpr uint32_t kHudFactionPalettes[4] = {0x08A53B3C, 0x08A53B7C, 0x08A53B5C, 0x08A53B9C};
constexpr uint32_t kSingleWindowFrame = 0x08A53BBC;
constexpr uint32_t kPairWindowFrames[2] = {0x08A53C40, 0x08A53C08};
constexpr int kHpDigitTile = 0x5020;
constexpr int kHpDashTile = 0x502A;
// shownHp counts sixteenths of an HP, so this is 100 HP.
constexpr int kShownHpOfHundred = 100 * 16;
constexpr int kHealTickSound = 117;
constexpr int kGradientLines = 32;
constexpr int kNameCells = 9;

// The experience bar's graphics.
constexpr uint32_t kExpWindowTileTable = kExpWindowLabelTable;
constexpr uint32_t kExpWindowTileBytes = 0x1A0;
constexpr uint32_t kExpNumberTiles = kExpWindowBarTiles;
constexpr uint32_t kExpNumberTileBytes = 0x300;
constexpr uint32_t kExpGaugeTiles = kExpWindowDigitTiles;
constexpr uint32_t kExpGaugeTileBytes = 0x160;
constexpr uint32_t kExpPalette = kExpWindowColours;
constexpr uint32_t kExpWindowMap = 0x08A5398C;
constexpr int kExpWindowBase = 0x5200;
constexpr int kExpDigitTile = 0x5225;
constexpr int kExpEmptyTile = 0x522F;
constexpr int kExpWindowX = 6;
constexpr int kExpWindowY = 8;
constexpr int kExpNumberX = 8;
constexpr int kExpGaugeX = 9;
constexpr int kExpRowY = 9;
constexpr int kExpMaximum = 99;
constexpr int kExpCurtainMiddle = 76;
constexpr int kExpCurtainEnd = 12;
constexpr int kExpFillSound = 116;
constexpr int kLevelUpExperience = 100;

uint32_t BgTileAddress(int bg, uint32_t offset) {
  return kVramBase + static_cast<uint32_t>(BgTileBaseOffset(bg)) + offset;
}

uint32_t VramRoomFrom(uint32_t address) {
  return address < kVramBase + kVramSize ? kVramBase + kVramSize - address : 0;
}

// One map entry, dropped outside the 32 x 32 map.
void PutEntry(uint16_t* map, int x, int y, int entry) {
  if (x < 0 || x >= 32 || y < 0 || y >= 32) return;
  map[y * 32 + x] = static_cast<uint16_t>(entry);
}

void PutGauge(uint16_t* map, int x, int y, const MapGaugeCell* gauge, int cells, int value, int maximum) {
  // Sized for the experience gauge, the longer of the two; DrawMapGauge writes up to the
  // zero-width end mark.
  uint16_t entries[kMapExpGaugeCells];
  DrawMapGauge(entries, gauge, kMapGaugePalette, value, maximum);
  for (int i = 0; i < cells; ++i) PutEntry(map, x + i, y, entries[i]);
}

// A compressed tile map block stamped into a map; a block whose entries
// would run past its data is not drawn.
void StampCompressedTilemap(uint32_t source, uint16_t* map, int x, int y, int added) {
  // Unpacking overwrites the shared work buffer, so nothing there may still be needed.
  if (!LoadHudCompressed(source, kSharedWorkBufferAddress, kSharedWorkBufferSize)) return;
  const uint8_t* block = SharedWorkBuffer();
  const uint32_t size = CompressedDataSize(ConsoleAddress<const void>(source));
  // The first two bytes are width and height less one, followed by 2 bytes per entry. A header of
  // 9 and 5 means 60 entries, or 122 bytes in all.
  if (size < 2 || size < 2 + 2u * static_cast<uint32_t>((block[0] + 1) * (block[1] + 1))) {
    LogHudDataMissing(source);
    return;
  }
  StampTilemapBlock(map, block, x, y, added);
}

// --- The HP windows -----------------------------------------------------------

MapBattleHudProc* HudOf(Proc* proc) { return ProcUserArea<MapBattleHudProc>(proc); }

int ActorScreenY(int actor) {
  const MapUnit* unit = gMapAnimState.actors[actor].unit;
  // An actor without a unit counts as standing in map row 0.
  return (unit ? unit->y : 0) * 16 - gMapScreenState.cameraY;
}

void HudWindowSetUp(Proc* proc) {
  MapBattleHudProc* hud = HudOf(proc);
  const int edge = hud->row * 8 + 16;
  // A window of no height on the middle line of the 32-line HP window. Outside it backgrounds 0
  // and 1 are off, so HudDraw can fill them unseen until HudOpenStep widens it.
  SetHudWindow(edge, edge, kHudAllLayers, kHudBg23AndSprites);
  hud->opening = 2;
}

void DrawMapHpWindow(int actor, int column, int row) {
  MapAnimActor& a = gMapAnimState.actors[actor];
  // RedrawMapHpLine finds its cells through these, so they are set before it is called below.
  a.hudX = static_cast<uint8_t>(column);
  a.hudY = static_cast<uint8_t>(row);
  const MapUnit* unit = a.unit;
  if (unit) LoadHudPalettes(kHudFactionPalettes[unit->id >> 6 & 3], actor + 1, 1);
  const uint32_t frame = gMapAnimState.actorCount == 1 ? kSingleWindowFrame : kPairWindowFrames[actor];
  // Each actor has its own palette, 1 or 2, for its side's colours; the added 1 matches the tiles,
  // which HudDraw loads from tile 1 on.
  StampCompressedTilemap(frame, BgMapBuffer(1), column, row, (actor + 1) * 4096 + 1);
  if (unit && unit->character && row + 2 < 32 && column + 2 + kNameCells <= 32) {
    const char* name = GetMessageText(unit->character->nameTextId);
    PutStringInRoom(nullptr, BgMapBuffer(0) + (row + 1) * 32 + column + 2, 0, 0, kNameCells * 8, kNameCells,
                    name);
  }
  // Starts level with the real HP, so nothing ticks until hp changes.
  a.shownHp = static_cast<uint16_t>(a.hp * 16);
  RedrawMapHpLine(actor);
}

void HudDraw(Proc* proc) {
  const MapBattleHudProc* hud = HudOf(proc);
  SetBgScroll(0, 0, 0);
  SetBgScroll(1, 0, 0);
  const uint32_t windowTiles = BgTileAddress(1, 32);
  LoadHudCompressed(kHudWindowTiles, windowTiles, VramRoomFrom(windowTiles));
  // 0x400 is tile 0x20, where kHpDigitTile expects the digits. The extra tiles at 0x560 are tile
  // 0x2B from the start of video memory, the first one MapHpGauge uses.
  const uint32_t fontTiles = BgTileAddress(0, 0x400);
  LoadHudCompressed(kHudFontTiles, fontTiles, VramRoomFrom(fontTiles));
  LoadHudCompressed(kHudExtraTiles, kHudExtraTilesVram, VramRoomFrom(kHudExtraTilesVram));
  LoadHudPalettes(kInterfaceSpritePalette, kMapGaugePalette, 1);
  // With base column 15 a pair stands at columns 14 and 4, the first actor on the right, and a
  // single window at column 10.
  if (gMapAnimState.actorCount == 2) {
    DrawMapHpWindow(0, hud->baseColumn - 1, hud->row);
    DrawMapHpWindow(1, hud->baseColumn - 11, hud->row);
  } else {
    DrawMapHpWindow(0, hud->baseColumn - 5, hud->row);
  }
  RequestOneBgMapUpload(1);
  // The windows' backdrop darkens towards their bottom.
  ResetScanlineTables();
  const int first = gMapAnimState.actors[0].hudY * 8;
  BuildScanlineGradient(first, first + kGradientLines, gPaletteBuffer[1 * 16 + 1],
                        gPaletteBuffer[2 * 16 + 1]);
}

void HudOpenStep(Proc* proc) {
  MapBattleHudProc* hud = HudOf(proc);
  // The half height grows from 2 to 16 lines in eight frames; then the whole window is open and
  // the mask is no longer needed.
  if (hud->opening > kOpeningEnd) {
    gDisplayRegisterShadow.displayControl &= static_cast<uint16_t>(~kDisplayWindow0);
    ProcStopRoutine(proc);
    return;
  }
  const int edge = hud->row * 8 + 16;
  SetHudWindowLines(edge - hud->opening, edge + hud->opening);
  hud->opening = static_cast<int16_t>(hud->opening + 2);
}

// Damage runs down a whole HP a frame; healing climbs a quarter HP a frame
// with a tick on every whole HP.
void HudTickStep(Proc*) {
  bool changed = false;
  for (int i = 0; i < gMapAnimState.actorCount && i < 4; ++i) {
    MapAnimActor& a = gMapAnimState.actors[i];
    const int target = a.hp * 16;
    const int shown = a.shownHp;
    int next = shown;
    if (target < shown) {
      // Targets are multiples of 16, which steps of 16 and 4 reach exactly. A heal of 3 HP takes
      // 12 frames and ticks three times.
      next = shown - 16;
    } else if (target > next) {
      next += 4;
      if (next % 16 == 0) PlayHudSound(kHealTickSound);
    }
    if (next != shown) {
      a.shownHp = static_cast<uint16_t>(next);
      RedrawMapHpLine(i);
      changed = true;
    }
  }
  // Cleared only on a frame in which no bar moved, so the flag falls after the final value has
  // been drawn. The routine itself keeps running for later changes.
  if (!changed && gMapAnimState.hpBarsBusy) gMapAnimState.hpBarsBusy = 0;
}

// --- The experience bar ---------------------------------------------------------

MapExpBarProc* ExpBarOf(Proc* proc) { return ProcUserArea<MapExpBarProc>(proc); }

void DrawExpNumberAndGauge(int shown) {
  uint16_t* map = BgMapBuffer(0);
  // Below 10 the tens cell is emptied, which also removes the 9 when the count wraps from 99 to 0.
  // 42 gives tiles 0x5229 and 0x5227.
  PutEntry(map, kExpNumberX - 1, kExpRowY, shown >= 10 ? kExpDigitTile + shown / 10 % 10 : kExpEmptyTile);
  PutEntry(map, kExpNumberX, kExpRowY, kExpDigitTile + shown % 10);
  PutGauge(map, kExpGaugeX, kExpRowY, MapExpGauge, kMapExpGaugeCells, shown, kExpMaximum);
  RequestOneBgMapUpload(0);
}

void ExpBarDraw(Proc* proc) {
  SetBgScroll(0, 0, 0);
  SetBgScroll(1, 0, 0);
  const uint32_t windowTiles = HudLanguageWord(kExpWindowTileTable);
  if (windowTiles) CopyHudRomBytes(windowTiles, BgTileAddress(0, 0x4000), kExpWindowTileBytes);
  // Despite their names, these tiles are the gauge and the next ones the digits: 0x41A0 is tile
  // 0x20D, where MapExpGauge begins, and 0x44A0 is tile 0x225, the one in kExpDigitTile.
  CopyHudRomBytes(kExpNumberTiles, BgTileAddress(0, 0x41A0), kExpNumberTileBytes);
  CopyHudRomBytes(kExpGaugeTiles, BgTileAddress(0, 0x44A0), kExpGaugeTileBytes);
  LoadHudPalettes(kExpPalette, kMapGaugePalette, 1);
  if (const uint8_t* header = HudRomData(kExpWindowMap, 2)) {
    // The block's size is worked out from its two header bytes first, so that its full length can
    // be checked against the ROM.
    const uint32_t size = 2 + 2u * static_cast<uint32_t>((header[0] + 1) * (header[1] + 1));
    if (const uint8_t* block = HudRomData(kExpWindowMap, size)) {
      StampTilemapBlock(BgMapBuffer(0), block, kExpWindowX, kExpWindowY, kExpWindowBase);
    }
  }
  DrawExpNumberAndGauge(ExpBarOf(proc)->shown);
  MapExpBarProc* bar = ExpBarOf(proc);
  bar->opening = 2;
  SetHudWindow(kExpCurtainMiddle - 2, kExpCurtainMiddle + 2, kHudAllLayers, kHudBg23AndSprites);
}

void ExpBarOpenStep(Proc* proc) {
  MapExpBarProc* bar = ExpBarOf(proc);
  if (bar->opening > kExpCurtainEnd) {
    gDisplayRegisterShadow.displayControl &= static_cast<uint16_t>(~kDisplayWindow0);
    ProcStopRoutine(proc);
    return;
  }
  SetHudWindowLines(kExpCurtainMiddle - bar->opening, kExpCurtainMiddle + bar->opening);
  bar->opening = static_cast<int16_t>(bar->opening + 2);
}

void ExpBarStartSound(Proc*) { PlayHudSound(kExpFillSound); }

void ExpBarCountStep(Proc* proc) {
  MapExpBarProc* bar = ExpBarOf(proc);
  bar->shown = static_cast<int16_t>(bar->shown + 1);
  // Passing 99 starts again at 0, and the target is compared by its last two digits. From 95 with
  // 30 gained the target is 125: the bar runs to 99, on to 0 and stops at 25 after 30 frames.
  if (bar->shown == kLevelUpExperience) bar->shown = 0;
  DrawExpNumberAndGauge(bar->shown);
  if (bar->shown == bar->target % kLevelUpExperience) {
    StopSong(kExpFillSound);
    ProcStopRoutine(proc);
  }
}

void ExpBarClear(Proc* proc) { ClearMapHudLayers(proc); }

void ExpBarLevelUp(Proc* proc) {
  const MapExpBarProc* bar = ExpBarOf(proc);
  // The target keeps its hundred for this test. The box is a blocking child, so the bar's proc
  // waits here until it has closed.
  if (bar->target >= kLevelUpExperience) StartMapLevelUpBox(bar->actor, proc);
}

}  // namespace

// The first sleep lets StartMapBattleHud store the row and column. HudTickStep does not stop by
// itself, so the windows stay until the proc is ended, which also clears their layers.
const ProcCommand kMapBattleHudScript[] = {
    ProcCmdName("MapBattleHud"),
    ProcCmdSetOnEnd(ClearMapHudLayers),
    ProcCmdSleep(1),
    ProcCmdCall(HudWindowSetUp),
    ProcCmdCall(HudDraw),
    ProcCmdSetRoutine(HudOpenStep),
    ProcCmdSetRoutine(HudTickStep),
    ProcCmdEnd(),
};

// The bar's layers are cleared before ExpBarLevelUp, because the level-up box draws on the same
// two backgrounds and uses the same window.
const ProcCommand kMapExpBarScript[] = {
    ProcCmdName("MapExpBar"),
    ProcCmdSetOnEnd(ClearMapHudLayers),
    ProcCmdSleep(1),
    ProcCmdCall(ExpBarDraw),
    ProcCmdSetRoutine(ExpBarOpenStep),
    ProcCmdSleep(20),
    ProcCmdCall(ExpBarStartSound),
    ProcCmdSleep(2),
    ProcCmdSetRoutine(ExpBarCountStep),
    ProcCmdSleep(20),
    ProcCmdCall(ExpBarClear),
    ProcCmdSleep(8),
    ProcCmdCall(ExpBarLevelUp),
    ProcCmdYield(),
    ProcCmdSleep(1),
    ProcCmdEnd(),
};

int MapBattleHudRow() {
  const int y0 = ActorScreenY(0);
  int v;
  if (gMapAnimState.actorCount == 2) {
    const int y1 = ActorScreenY(1);
    const int apart = y0 > y1 ? y0 - y1 : y1 - y0;
    const int lower = y0 > y1 ? y0 : y1;
    const int upper = y0 > y1 ? y1 : y0;
    if (apart >= kApartForMiddle) {
      v = kMiddleOfScreenY;
    } else {
      // Otherwise it goes 8 pixels below the lower unit, or 8 pixels above the upper one when the
      // lower stands at 112 or further down. At 80 and 112 that is 80 - 40 = 40, row 5.
      v = lower < kScreenMiddleY ? lower + 24 : upper - 40;
    }
  } else {
    v = y0 < kScreenMiddleY ? y0 + 24 : y0 - 40;
  }
  return v / 8;
}

void StartMapBattleHud(Proc* parent) {
  if (gMapAnimState.mode == kMapAnimSteal || gMapAnimState.mode == kMapAnimOneSided) return;
  const BattleUnit* battleUnit = gMapAnimState.actors[0].battleUnit;
  if (!battleUnit || !GetWeaponMapAnimHpFlag(battleUnit->weaponBefore)) return;
  // Spawned in a tree and not under the parent, which is only recorded, so the caller goes on and
  // has to call EndMapBattleHud later.
  Proc* proc = ProcSpawn(kMapBattleHudScript, kHudTree);
  if (!proc) return;
  MapBattleHudProc* hud = HudOf(proc);
  hud->baseColumn = kHudBaseColumn;
  hud->row = static_cast<uint8_t>(MapBattleHudRow());
  hud->parent = parent;
  hud->opening = 0;
}

void EndMapBattleHud() { ProcTerminateAllByScript(kMapBattleHudScript); }

void RedrawMapHpLine(int actor) {
  if (actor < 0 || actor >= 4) return;
  const MapAnimActor& a = gMapAnimState.actors[actor];
  uint16_t* map = BgMapBuffer(0);
  const int x = a.hudX + 3;
  const int y = a.hudY + 3;
  // Three cells are emptied first; otherwise a drop from 10 to 9 would leave the old 1 standing.
  for (int i = 0; i < 3; ++i) PutEntry(map, x - i, y, 0);
  const int hp = a.shownHp / 16;
  // From 100 HP on, two dashes take the place of the number.
  if (a.shownHp >= kShownHpOfHundred) {
    PutEntry(map, x - 1, y, kHpDashTile);
    PutEntry(map, x, y, kHpDashTile);
  } else {
    int n = hp;
    int i = 0;
    // Digits go from right to left, ending at the fixed cell x. The test comes last, so 0 HP still
    // prints a 0.
    do {
      PutEntry(map, x - i, y, kHpDigitTile + n % 10);
      n /= 10;
      ++i;
    } while (n != 0 && i < 3);
  }
  PutGauge(map, x + 1, y, MapHpGauge, kMapHpGaugeCells, hp, a.maxHp);
  RequestOneBgMapUpload(0);
}

void StartMapExpBar(Proc* parent) {
  // With one actor only the first counts, whatever the second entry holds. In a pair the first
  // actor is preferred if both gained. Without a gain no bar starts and the parent is not held up.
  int actor = -1;
  const BattleUnit* first = gMapAnimState.actors[0].battleUnit;
  const BattleUnit* second = gMapAnimState.actors[1].battleUnit;
  const bool firstGained = first && first->expGained != 0;
  const bool secondGained = second && second->expGained != 0;
  if (gMapAnimState.actorCount == 1) {
    if (firstGained) actor = 0;
  } else if (firstGained || secondGained) {
    actor = firstGained ? 0 : 1;
  }
  if (actor < 0) return;
  const BattleUnit* unit = gMapAnimState.actors[actor].battleUnit;
  // Mended: the count only stops on a value of 0..99, so a bar that starts
  // elsewhere (255, no experience) never ended.
  if (unit->expBefore >= kLevelUpExperience) {
    if (!gMapExpBarRangeLogged) {
      gMapExpBarRangeLogged = 1;
      LogWarning("experience bar: a start of %d is outside 0..99; not shown", unit->expBefore);
    }
    return;
  }
  Proc* proc = ProcSpawnBlocking(kMapExpBarScript, parent);
  if (!proc) return;
  MapExpBarProc* bar = ExpBarOf(proc);
  bar->shown = unit->expBefore;
  // May exceed 99; ExpBarCountStep and ExpBarLevelUp both rely on the full sum.
  bar->target = static_cast<int16_t>(unit->expBefore + unit->expGained);
  bar->actor = static_cast<int16_t>(actor);
  bar->opening = 0;
}
