/*
 * Runs the small windows over the battle map. The terrain, unit, goal and banner processes loop:
 * they wait for the camera glide, take a corner chosen from the cursor's screen quadrant, slide
 * in, follow the cursor, and slide out when their corner changes or a glide starts. The first
 * three are drawn into shared staging maps and copied in strips to BG0 (text) and BG1 (frame). The
 * burst window instead draws beside the unit straight into the screen maps. The processes find
 * each other by script and read the corner and sliding fields, so that they wait for an occupied
 * corner or a running slide.
 */
#include "mapplay/windows/side_windows.h"

#include <cstring>

#include "engine/core/play_state.h"
#include "engine/display/icons.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/copy.h"
#include "engine/graphics/tilemaps.h"
#include "engine/text/font.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/text/procs.h"
#include "engine/ui/common.h"
#include "engine/ui/window.h"
#include "events/event_flags.h"
#include "events/text/face_portraits.h"
#include "flow/world_map.h"
#include "mapplay/camera_glide.h"
#include "mapplay/map_fade.h"
#include "mapplay/windows/window_staging.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/chapter_data.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/traps.h"
#include "rules/unit_table.h"
#include "screens/chapter_status.h"

// The row is the cursor's quadrant; each pair of columns is one window's horizontal and vertical
// side, positive for right or bottom. For an upper-left cursor the pairs give lower right, lower
// left and upper right. In each row the three corners differ, so windows clash only while one
// still stands where an earlier quadrant put it. The middle pair is always left and the last
// always right.
const int8_t SideWindowCornerTable[4][6] = {
    {1, 1, -1, 1, 1, -1},    // upper-left
    {-1, 1, -1, -1, 1, 1},   // upper-right
    {1, 1, -1, -1, 1, -1},   // lower-left
    {-1, 1, -1, -1, 1, -1},  // lower-right
};

// Entries 0 to 3 are the unit window's widths sliding in and 4 to 6 sliding out; 7 to 9 are the
// terrain window's sliding in, each one column short, and 10 to 12 sliding out. A slide out ends
// on 0, which leaves only the cleared area.
const uint8_t SideWindowSlideWidths[13] = {5, 9, 11, 13, 11, 7, 0, 4, 5, 6, 5, 4, 0};
// Five heights for sliding in, then three for sliding out.
const uint8_t GoalWindowSlideHeights[8] = {1, 3, 4, 5, 6, 3, 1, 0};

namespace {

constexpr int kNoGoalWindowFlag = 102;  // permanent event flag

// Display set-up.
constexpr uint16_t kWindowOutsideAll = 0x3F;
constexpr int kAlphaEffect = 1;
constexpr int kFrameWeight = 13;
constexpr int kBackWeight = 3;

// The ROM's graphics, palettes, blocks and tables.
constexpr uint32_t kStatusNameTable = 0x08A90DCC;  // pointer per language
constexpr uint32_t kPlayerPalette = 0x08ADBD0C;
constexpr uint32_t kEnemyPalette = 0x08ADBD2C;
constexpr uint32_t kAllyPalette = 0x08ADBD4C;
constexpr uint32_t kTerrainFrame = 0x08ADBDAC;
constexpr uint32_t kUnitFrame = 0x08ADBE04;
constexpr uint32_t kBurstTopUp[4] = {0x08ADBF34, 0x08ADBF48, 0x08ADBF5C, 0x08ADBF70};  // k 0-2, 3, 4, 5
constexpr uint32_t kBurstMiddle = 0x08ADBF84;
constexpr uint32_t kBurstBottom[4] = {0x08ADBFBC, 0x08ADBFD0, 0x08ADBFE4, 0x08ADBFF8};  // k 0, 1, 2, 3-5
constexpr uint32_t kTerrainLabels = 0x08ADC00C;
constexpr uint32_t kSpecialTerrainLabels = 0x08ADC01C;
constexpr uint32_t kWallLabels = 0x08ADC024;
constexpr uint32_t kHundredBlock = 0x08ADC034;
constexpr uint32_t kGoalFrameTwoLines = 0x08ADC03C;
constexpr uint32_t kGoalFrameOneLine = 0x08ADC0C4;
constexpr uint32_t kTerrainShowsBonus = 0x08F07BA8;  // signed byte per terrain
constexpr uint32_t kTerrainFirstBonus = 0x08F08756;
constexpr uint32_t kTerrainSecondBonus = 0x08F08715;
constexpr int kTerrainTableSize = 65;

// Video memory.
constexpr uint32_t kWindowGraphicsVram = kVramBase + 0x2000;
constexpr uint32_t kWindowGraphicsRoom = 0x4000;
constexpr uint32_t kHpDigitVram = ObjTileAddress(0x2E0);
constexpr uint32_t kHpDigitRoom = 0x400;
constexpr uint32_t kPlaceholderSource = kVramBase + 0x2EA0;
constexpr uint32_t kPlaceholderVram = ObjTileAddress(0x2EA);
constexpr uint32_t kStatusNameVram = kVramBase + 0x2DE0;
constexpr int kStatusNameBytes = 160;
constexpr uint32_t kBannerVram = ObjTileAddress(0x280);
constexpr uint32_t kBannerRoom = 0x800;
constexpr int kWindowPalette = 3;
constexpr int kDigitSpritePalette = 8;
// The small portrait's 16 tiles: below the range squares and the icon slots
// (tile 0x280 on), above the window graphics and the font, and clear of the
// map buffers, which the map's layout uploads from tile 0x300 (BG0 at 0x6000)
// on. The area is the item menu's second font's, which is never shown with
// the unit window.
constexpr int kPortraitTile = 0x270;
constexpr int kPortraitPalette = 4;

// Tile bases.
constexpr uint16_t kSideFrameBase = 0x1000;
constexpr uint16_t kLabelBase = 0x2100;
constexpr uint16_t kPlainBase = 0x100;
constexpr uint16_t kDigitBase = 0x2128;
constexpr uint16_t kUnitFrameBase = 0x3000;
constexpr uint16_t kBurstFrameBase = 0x3100;
constexpr uint16_t kGaugeBase = 0x1140;
constexpr uint16_t kDigitSpriteBase = 0x82E0;
constexpr uint16_t kBannerTileLeft = 0x2280;
constexpr uint16_t kBannerTileRight = 0x2284;
constexpr int kSideSpriteLayer = 4;

// The HP and status entries.
constexpr uint16_t kHpEntries[7] = {0x2120, 0x2121, 0, 0, 0x213E, 0, 0};
constexpr uint16_t kStatusEntries[5] = {0x016F, 0x0170, 0x0171, 0x0172, 0x0173};
constexpr uint16_t kStatusTurnsBase = 0x1128;
constexpr int kStatusNone = 0;
constexpr int kStatusNoName = 9;
constexpr int kHpPeriod = 64;

// Terrains with their own lines.
constexpr int kFirstValueTerrain = 39;
constexpr int kLastValueTerrain = 41;
constexpr int kHundred = 100;

// Layout on screen and in the staging maps.
constexpr int kTerrainRow = 13;
constexpr int kTerrainRightColumn = 23;
constexpr int kTerrainSize = 7;
// The windows share the staging maps without overlapping: the unit window takes rows 0 to 5 of
// columns 0 to 12, the terrain window rows 10 to 16 of columns 0 to 6, and the goal window columns
// 20 to 31.
constexpr int kTerrainStageRow = 10;
constexpr int kUnitColumns = 13;
constexpr int kUnitRows = 6;
constexpr int kUnitBottomRow = 14;
constexpr int kUnitRightColumn = 17;
constexpr int kGoalColumns = 12;
constexpr int kGoalRows = 6;
constexpr int kGoalTextStageRow = 12;
constexpr int kGoalFrameStageRow = 10;
constexpr int kGoalStageColumn = 20;
constexpr int kGoalRightColumn = 19;
constexpr int kGoalBottomRow = 14;
constexpr int kBurstWidth = 8;
constexpr int kBurstHeight = 5;
constexpr int kBurstDrawStep = 8;
constexpr int kBurstWaitCap = 3;

// Texts.
constexpr int kSkirmishGoalMessage = 384;
constexpr int kTurnsMessage = 420;
constexpr int kHoldDoneMessage = 421;
constexpr int kEnemiesLeftMessage = 419;
constexpr int kTurnSeparatorMessage = 1307;
constexpr int kEnemyGroup = 128;

// Each missing piece of the ROM is reported once; the windows draw without it.
uint8_t gMissingDataLogged;

// One flag serves all addresses, so only the first missing piece is logged; later ones just give
// null, which callers take as nothing to draw.
const uint8_t* WindowData(uint32_t address, size_t bytes) {
  if (const uint8_t* data = RomData(address, bytes)) return data;
  if (!gMissingDataLogged) {
    gMissingDataLogged = 1;
    LogWarning("side windows: data at 0x%08X lies outside the ROM; drawn without it", address);
  }
  return nullptr;
}

// The language's entry of a pointer table, when it points into the ROM.
uint32_t LanguagePointer(uint32_t table) {
  // Returns 0 when the table entry itself cannot be read. The address found is not checked here;
  // that happens when the caller reads through it with WindowData.
  const uint8_t* entry = WindowData(table + 4u * static_cast<uint32_t>(TextLanguage()), 4);
  if (!entry) return 0;
  uint32_t address;
  std::memcpy(&address, entry, 4);
  return address;
}

// The unpacked size is compared with the room before anything is written, so an image that is too
// large is left out whole and does not run into the tiles behind it.
void DecompressFromRom(uint32_t source, uint32_t destination, uint32_t room) {
  const uint8_t* data = WindowData(source, 4);
  if (!data || CompressedDataSize(data) > room) return;
  Decompress(data, ConsoleAddress<void>(destination));
}

// A tile block with its header at `address`, stamped into a map of
// `rows` x 32 entries at (x, y) and clipped to it.
void StampRomBlock(uint16_t* map, int rows, int x, int y, uint32_t address, int added) {
  // The header holds width - 1 and height - 1, so {6, 5} means 7 x 6 entries and 2 + 84 bytes. The
  // header is checked first, because the size to check for the whole block comes from it. `added`
  // supplies the tile base and palette bank of each entry.
  const uint8_t* header = WindowData(address, 2);
  if (!header) return;
  const int width = header[0] + 1;
  const int height = header[1] + 1;
  const uint8_t* block = WindowData(address, 2u + 2u * static_cast<size_t>(width * height));
  if (!block) return;
  for (int row = 0; row < height; ++row) {
    if (y + row < 0 || y + row >= rows) continue;
    // Stored rows run from the bottom row up.
    const uint8_t* stored = block + 2 + 2 * width * (height - 1 - row);
    for (int column = 0; column < width; ++column) {
      if (x + column < 0 || x + column >= kMapBufferWidth) continue;
      const int entry = stored[2 * column] | stored[2 * column + 1] << 8;
      map[(y + row) * kMapBufferWidth + x + column] = static_cast<uint16_t>(entry + added);
    }
  }
}

void StageText(int row, int column, uint32_t address, int added) {
  StampRomBlock(&gWindowStagingMaps.text[0][0], kStagingRows, column, row, address, added);
}

void StageFrame(int row, int column, uint32_t address, int added) {
  StampRomBlock(&gWindowStagingMaps.frame[0][0], kStagingRows, column, row, address, added);
}

uint16_t* TextAt(int row, int column) { return &gWindowStagingMaps.text[row][column]; }
uint16_t* FrameAt(int row, int column) { return &gWindowStagingMaps.frame[row][column]; }

// Empties width x height entries of a 32 x 32 screen map, clipped to it.
void ClearScreenRect(uint16_t* map, int x, int y, int width, int height) {
  for (int row = y; row < y + height; ++row) {
    if (row < 0 || row >= kMapBufferWidth) continue;
    for (int column = x; column < x + width; ++column) {
      if (column >= 0 && column < kMapBufferWidth) map[row * kMapBufferWidth + column] = 0;
    }
  }
}

void ClearBothLayers(int x, int y, int width, int height) {
  ClearScreenRect(BgMapBuffer(0), x, y, width, height);
  ClearScreenRect(BgMapBuffer(1), x, y, width, height);
}

// Copies width x height entries of a staging map to a screen map.
void CopyToScreen(const uint16_t* staged, int bg, int x, int y, int width, int height) {
  // A slide's last strip has width or height 0 and ends here. There is no clipping, so the caller
  // must keep the rectangle inside both maps.
  if (width <= 0 || height <= 0) return;
  CopyTilemapBlock(staged, BgMapBuffer(bg) + y * kMapBufferWidth + x, width, height);
}

SideWindowProc* WindowOf(Proc* proc) { return ProcUserArea<SideWindowProc>(proc); }

SideWindowProc* FindWindow(const ProcCommand* script) {
  Proc* proc = ProcFindByScript(script);
  return proc ? WindowOf(proc) : nullptr;
}

bool IsGlideRunning() { return ProcFindByScript(kCameraGlideScript) != nullptr; }

MapUnit* UnitAt(int x, int y) {
  const int id = gBattleMapGrids.UnitMap[y][x];
  return id ? UnitBySlot(id) : nullptr;
}

MapUnit* UnitAtCursor() { return UnitAt(gMapScreenState.cursorX, gMapScreenState.cursorY); }

// The unit the window shows: the one under the cursor it saw last.
MapUnit* ShownUnit(const SideWindowProc* window) { return UnitAt(window->cursorX, window->cursorY); }

void RememberCursor(SideWindowProc* window) {
  window->cursorX = static_cast<uint8_t>(gMapScreenState.cursorX);
  window->cursorY = static_cast<uint8_t>(gMapScreenState.cursorY);
  window->previousCursorX = window->cursorX;
  window->previousCursorY = window->cursorY;
}

// Shifts the cursor memo; true when the cursor moved since last frame.
bool CursorMoved(SideWindowProc* window) {
  // Shifts the memo as it compares, so it may be called only once a frame: a second call would
  // find both positions equal and report no move.
  window->previousCursorX = window->cursorX;
  window->previousCursorY = window->cursorY;
  window->cursorX = static_cast<uint8_t>(gMapScreenState.cursorX);
  window->cursorY = static_cast<uint8_t>(gMapScreenState.cursorY);
  return window->cursorX != window->previousCursorX || window->cursorY != window->previousCursorY;
}

// After a cursor move: true when the window has to slide out, because a
// glide runs or the new quadrant puts it in another corner.
bool LeavesCorner(SideWindowProc* window, int column) {
  // A quadrant change alone does not move a window. By the table's last pair, going from the upper
  // left to the lower left keeps the upper right corner, so only the quadrant is updated; going to
  // the upper right asks for the lower right corner and returns true.
  if (IsGlideRunning()) return true;
  const int quadrant = SideWindowCursorQuadrant();
  // A window that leaves keeps its old quadrant: it slides out where it stands.
  if (SideWindowCornerCode(quadrant, column) != SideWindowCornerCode(window->quadrant, column)) return true;
  window->quadrant = static_cast<uint8_t>(quadrant);
  return false;
}

// Corner codes are made of the right and bottom flags, so the -1 of a window that is off the
// screen matches none of them.
bool HoldsCorner(const SideWindowProc* window, int corner) { return window && window->corner == corner; }

bool IsRight(int quadrant, int column) { return SideWindowCornerTable[quadrant][column] > 0; }
bool IsBottom(int quadrant, int column) { return SideWindowCornerTable[quadrant][column + 1] > 0; }

void PutCentred(TextLine* line, uint16_t* map, int width, int color, const char* text) {
  ClearTextLine(line);
  DrawTextInRoom(line, 0, width, color, text);
  PutTextLineOnMap(line, map);
}

// The value's ones digit at map[0] and its tens digit (when it has one) at
// map[-1].
void PutTwoDigits(uint16_t* map, int value) {
  // Needs a map entry to the left of `map`. The value 7 writes 0 at map[-1], which removes an old
  // tens digit; from 100 on the hundreds are dropped.
  map[0] = static_cast<uint16_t>(kDigitBase + value % 10);
  map[-1] = value >= 10 ? static_cast<uint16_t>(kDigitBase + value / 10 % 10) : 0;
}

int TerrainByte(uint32_t table, int terrain) {
  // A terrain outside the table, or a missing table, counts as 0. The byte comes back unsigned, so
  // signed tables need a cast by the caller.
  const uint8_t* data = WindowData(table, kTerrainTableSize);
  return data && terrain >= 0 && terrain < kTerrainTableSize ? data[terrain] : 0;
}

int StatusKind(const MapUnit* unit) { return unit->status & 0xF; }

// --- Terrain window "TI" ---------------------------------------------------------

int TerrainColumn(const SideWindowProc* window) {
  return window->corner & kCornerRight ? kTerrainRightColumn : 0;
}

// `columns` columns of the staged window: on the right its first ones at the
// screen's right edge, on the left its last ones at the left edge.
void ShowTerrainStrip(const SideWindowProc* window, int columns) {
  // Clears one row and column more than the window's size, then copies the part already in view.
  // With 5 columns on the right, staged columns 0 to 4 go to screen columns 25 to 29; on the left,
  // staged columns 2 to 6 go to columns 0 to 4.
  const int right = window->corner & kCornerRight;
  ClearBothLayers(right ? kTerrainRightColumn : 0, kTerrainRow, kTerrainSize + 1, kTerrainSize + 1);
  const int first = right ? 0 : kTerrainSize - columns;
  const int x = right ? kScreenColumns - columns : 0;
  CopyToScreen(TextAt(kTerrainStageRow, first), 0, x, kTerrainRow, columns, kTerrainSize);
  CopyToScreen(FrameAt(kTerrainStageRow, first), 1, x, kTerrainRow, columns, kTerrainSize);
  RequestBgMapUpload(3);
}

void InitTerrainWindow(Proc* proc) {
  SideWindowProc* window = WindowOf(proc);
  window->corner = -1;
  window->step = 0;
  window->quadrant = 1;
  window->sliding = 0;
  window->leaving = 0;
  InitDoubleBufferedTextLine(&window->lines[0], 5);
}

// Runs each frame until the wanted corner is free, working out the quadrant anew each time.
// sliding is set before that check, so the burst window and the banner also hold back while this
// one waits.
void ShowTerrainWindow(Proc* proc) {
  SideWindowProc* window = WindowOf(proc);
  window->sliding = 1;
  window->quadrant = static_cast<uint8_t>(SideWindowCursorQuadrant());
  const int corner = SideWindowCornerCode(window->quadrant, kSideTerrainX);
  if (HoldsCorner(FindWindow(kUnitWindowScript), corner) ||
      HoldsCorner(FindWindow(kGoalWindowScript), corner)) {
    return;
  }
  window->corner = static_cast<int8_t>(corner);
  DrawTerrainWindow(window);
  RememberCursor(window);
  ProcStopRoutine(proc);
}

void SlideInTerrainWindow(Proc* proc) {
  SideWindowProc* window = WindowOf(proc);
  // The widths are 5, 6 and 7. The step goes back to 0 at the end because the slide out counts
  // with the same field.
  ShowTerrainStrip(window, SideWindowSlideWidths[7 + window->step] + 1);
  if (++window->step < 3) return;
  window->step = 0;
  window->sliding = 0;
  ProcStopRoutine(proc);
}

// Does nothing until the cursor moves. While the corner stays the same only the text layer is
// copied, since the frame does not depend on the terrain.
void FollowTerrainWindow(Proc* proc) {
  SideWindowProc* window = WindowOf(proc);
  if (!CursorMoved(window)) return;
  if (LeavesCorner(window, kSideTerrainX)) {
    window->leaving = 1;
    ProcStopRoutine(proc);
    return;
  }
  DrawTerrainWindow(window);
  CopyToScreen(TextAt(kTerrainStageRow, 0), 0, TerrainColumn(window), kTerrainRow, kTerrainSize,
               kTerrainSize);
  RequestBgMapUpload(1);
}

void SlideOutTerrainWindow(Proc* proc) {
  SideWindowProc* window = WindowOf(proc);
  ShowTerrainStrip(window, SideWindowSlideWidths[10 + window->step]);
  if (++window->step < 3) return;
  window->sliding = 0;
  window->leaving = 0;
  window->step = 0;
  ProcStopRoutine(proc);
}

// --- Unit window "UI1" -------------------------------------------------------------

int UnitWindowColumn(const SideWindowProc* window) {
  return window->corner & kCornerRight ? kUnitRightColumn : 0;
}
int UnitWindowRow(const SideWindowProc* window) {
  return window->corner & kCornerBottom ? kUnitBottomRow : 0;
}

void ShowUnitStrip(const SideWindowProc* window, int columns) {
  const int right = window->corner & kCornerRight;
  const int row = UnitWindowRow(window);
  ClearBothLayers(UnitWindowColumn(window), row, kUnitColumns + 1, kUnitRows + 1);
  const int first = right ? 0 : kUnitColumns - columns;
  const int x = right ? kScreenColumns - columns : 0;
  CopyToScreen(TextAt(0, first), 0, x, row, columns, kUnitRows);
  CopyToScreen(FrameAt(0, first), 1, x, row, columns, kUnitRows);
  RequestBgMapUpload(3);
}

void CopyUnitWindow(const SideWindowProc* window, bool frame) {
  CopyToScreen(TextAt(0, 0), 0, UnitWindowColumn(window), UnitWindowRow(window), kUnitColumns, kUnitRows);
  if (frame)
    CopyToScreen(FrameAt(0, 0), 1, UnitWindowColumn(window), UnitWindowRow(window), kUnitColumns, kUnitRows);
  RequestBgMapUpload(frame ? 3 : 1);
}

void InitUnitWindow(Proc* proc) {
  SideWindowProc* window = WindowOf(proc);
  window->corner = -1;
  InitDoubleBufferedTextLine(&window->lines[0], 7);
  window->step = 0;
  window->leaving = 0;
  window->sliding = 0;
  window->counter = 0;
}

// With no unit under the cursor it keeps polling without setting sliding, so it does not hold up
// the other windows.
void ShowUnitWindow(Proc* proc) {
  SideWindowProc* window = WindowOf(proc);
  const MapUnit* unit = UnitAtCursor();
  if (!unit) return;
  window->sliding = 1;
  window->quadrant = static_cast<uint8_t>(SideWindowCursorQuadrant());
  const int corner = SideWindowCornerCode(window->quadrant, kSideUnitX);
  if (HoldsCorner(FindWindow(kTerrainWindowScript), corner)) return;
  window->corner = static_cast<int8_t>(corner);
  RememberCursor(window);
  DrawUnitWindow(window, unit);
  ProcStopRoutine(proc);
}

void SlideInUnitWindow(Proc* proc) {
  SideWindowProc* window = WindowOf(proc);
  ShowUnitStrip(window, SideWindowSlideWidths[window->step]);
  if (++window->step < 4) return;
  // sliding must be cleared before the HP update, which queues no digit sprites while it is set;
  // this way the digits appear in the frame the slide ends.
  window->sliding = 0;
  window->step = 0;
  if (const MapUnit* unit = ShownUnit(window)) UpdateUnitHpDisplay(window, unit);
  ProcStopRoutine(proc);
}

// Keeps the HP and status display running for the unit at the remembered cursor, then looks for a
// move. Every 64 frames the staged text is copied out, because UpdateUnitHpDisplay has then
// switched between HP and status in the staging map. If the cursor leaves all units, or the corner
// changes, the window slides out; another unit in the same corner takes the redraw path.
void FollowUnitWindow(Proc* proc) {
  SideWindowProc* window = WindowOf(proc);
  ++window->counter;
  if (const MapUnit* unit = ShownUnit(window)) UpdateUnitHpDisplay(window, unit);
  if (window->counter % kHpPeriod == 0) CopyUnitWindow(window, false);
  if (!CursorMoved(window)) return;
  if (!UnitAtCursor()) {
    window->leaving = 1;
    ProcStopRoutine(proc);
    return;
  }
  if (LeavesCorner(window, kSideUnitX)) {
    ProcStopRoutine(proc);
    return;
  }
  // Stops the routine and jumps to label 1, so the new unit is drawn in place and the script
  // returns to label 2 without sliding.
  ProcStopRoutine(proc);
  ProcGotoLabel(proc, 1);
}

void RedrawUnitWindow(Proc* proc) {
  SideWindowProc* window = WindowOf(proc);
  if (const MapUnit* unit = UnitAtCursor()) DrawUnitWindow(window, unit);
  CopyUnitWindow(window, true);
}

void SlideOutUnitWindow(Proc* proc) {
  SideWindowProc* window = WindowOf(proc);
  ShowUnitStrip(window, SideWindowSlideWidths[4 + window->step]);
  if (++window->step < 3) return;
  window->corner = -1;
  window->leaving = 0;
  window->step = 0;
  ProcStopRoutine(proc);
}

// --- Burst window "UI2" ------------------------------------------------------------

void ClearBurstWindow(SideWindowProc* window) {
  // burst[2] and burst[3] hold the drawn size; a width of 0 marks the window as not shown, so a
  // second clear does not wipe the screen again.
  if (window->burst[2] == kBurstWidth && window->burst[3] == kBurstHeight) {
    ClearBothLayers(window->burst[0], window->burst[1], kBurstWidth + 1, kBurstHeight + 1);
    RequestBgMapUpload(3);
  }
  window->burst[2] = 0;
}

void InitBurstWindow(Proc* proc) {
  SideWindowProc* window = WindowOf(proc);
  InitDoubleBufferedTextLine(&window->lines[0], 7);
  window->unitIds[0] = 0;
  window->unitIds[1] = 0;
  window->step = 0;
  window->burst[2] = 0;
  window->sliding = 0;
  window->counter = 0;
}

bool IsSliding(const ProcCommand* script) {
  const SideWindowProc* window = FindWindow(script);
  return window && window->sliding;
}

// unitIds holds last frame's unit and this frame's. Leaving a unit clears the window and restarts
// the wait, even when the cursor goes straight to another unit. The window is drawn on the 8th
// counted frame over the same unit, so a cursor passing quickly does not open it.
void FollowBurstWindow(Proc* proc) {
  SideWindowProc* window = WindowOf(proc);
  window->unitIds[0] = window->unitIds[1];
  window->unitIds[1] = gBattleMapGrids.UnitMap[gMapScreenState.cursorY][gMapScreenState.cursorX];
  if (window->unitIds[0] && window->unitIds[0] != window->unitIds[1]) {
    ClearBurstWindow(window);
    window->step = 0;
    return;
  }
  if (!window->unitIds[1] || IsGlideRunning()) return;
  if (IsSliding(kTerrainWindowScript) || IsSliding(kGoalWindowScript)) {
    // During another window's slide the count stops at 4, so at least four more frames pass after
    // the slide. Without the cap the count could go past 8, and the draw, which tests for exactly
    // 8, would be missed.
    if (window->step <= kBurstWaitCap) ++window->step;
    return;
  }
  const MapUnit* unit = UnitBySlot(window->unitIds[1]);
  ++window->step;
  if (window->step == kBurstDrawStep) {
    DrawUnitBurstWindow(window, unit);
  } else if (window->step > kBurstDrawStep) {
    ++window->counter;
    window->sliding = IsSliding(kTerrainWindowScript) ? 1 : 0;
    UpdateUnitHpDisplay(window, unit);
  }
}

// --- Goal window "PI" --------------------------------------------------------------

// The hold-out line's places in DrawGoalTexts are for a limit of two
// digits, the turn shown being below it: with a third digit the turn's
// would stand left of the line and the limit's over the separator. The
// turn-limit byte allows a limit of up to 254, so that line widens each
// number by a digit, from the line's first pixel: the turn's digits from
// x 2, the separator at 26, the limit's from 34 to 57. The label has no
// room left of the numbers (languages 2 and 3 put it there) and is left
// out; after them it is drawn only when it fits whole in the 72 pixels, a
// part of a word reading as another word.
void DrawThreeDigitHoldOutLine(TextLine* line, int language, int limit) {
  // The x of a number is that of its ones digit: three digits of 8 pixels at 18 begin at 2, and at
  // 50 they begin at 34.
  constexpr int kTurnX = 18;
  constexpr int kSeparatorX = 26;
  constexpr int kLimitX = 50;
  constexpr int kLabelX = 58;
  DrawNumberAt(line, kTurnX, 2, gPlayState.turn);
  DrawTextAt(line, kSeparatorX, 0, GetMessageText(kTurnSeparatorMessage));
  DrawNumberAt(line, kLimitX, 2, limit);
  const char* label = GetMessageText(kTurnsMessage);
  const bool labelFirst = language == 2 || language == 3;
  if (!labelFirst && kLabelX + TextWidth(label) <= 8 * line->width) DrawTextAt(line, kLabelX, 0, label);
}

// Draws the goal text and, for some goals, a second line; counter records whether there is one and
// later selects the frame and the resting row. A skirmish or an unavailable chapter uses the
// general goal message. With fog vision set, the enemy count is replaced by a dash.
void DrawGoalTexts(SideWindowProc* window) {
  const ChapterInfo* chapter =
      IsChapterAvailable(gPlayState.chapter) ? GetChapterInfo(gPlayState.chapter) : nullptr;
  const bool skirmish = GetChapterNodeKind() == kSkirmishNode;
  const int language = TextLanguage();
  TextLine* first = &window->lines[0];
  TextLine* second = &window->lines[1];
  ClearTextLine(first);
  ClearTextLine(second);
  const char* goal = GetMessageText(skirmish || !chapter ? kSkirmishGoalMessage : chapter->textField140);
  DrawTextInRoom(first, 0, 64, 0, goal);
  window->counter = 0;
  const int kind = chapter ? chapter->goalKind : 0;
  if (skirmish || kind == kGoalDefeatAll) {
    DrawTextAt(second, language == 2 ? 12 : 16, 0, GetMessageText(kEnemiesLeftMessage));
    if (gPlayState.fogVision) {
      DrawTextAt(second, 40, 1, GetMessageText(kDashMessage));
    } else {
      DrawNumberAt(second, 48, 2, CountUnitsOfGroup(kEnemyGroup));
    }
    window->counter = 1;
  } else if (kind == kGoalHoldOut) {
    // The limit is one less than the stored byte: with 12 the line shows turns 1 to 10 against 11,
    // and from turn 11 on the done message.
    const int limit = chapter->goalBytes[2] - 1;
    if (gPlayState.turn >= limit) {
      const char* done = GetMessageText(kHoldDoneMessage);
      DrawTextInRoom(second, 0, 64, 4, done);
    } else if (limit < kHundred) {
      const bool labelFirst = language == 2 || language == 3;
      // With the label first the numbers stand at 39 and 63, which still fits in the line's 72
      // pixels; otherwise they stand at 10 and 34, and the label follows at 42.
      const int x = labelFirst ? 39 : 10;
      if (labelFirst) DrawTextAt(second, 6, 0, GetMessageText(kTurnsMessage));
      DrawNumberAt(second, x, 2, gPlayState.turn);
      DrawTextAt(second, x + 8, 0, GetMessageText(kTurnSeparatorMessage));
      DrawNumberAt(second, x + 24, 2, limit);
      if (!labelFirst) DrawTextAt(second, 42, 0, GetMessageText(kTurnsMessage));
    } else {
      DrawThreeDigitHoldOutLine(second, language, limit);
    }
    window->counter = 1;
  }
}

void InitGoalWindow(Proc* proc) {
  SideWindowProc* window = WindowOf(proc);
  window->step = 0;
  window->corner = -1;
  window->quadrant = 0;
  window->sliding = 0;
  window->leaving = 0;
  InitTextLine(&window->lines[0], 8);
  InitTextLine(&window->lines[1], 9);
  StartTextColorCycle(proc);
  // The texts are drawn once, when the process starts, and DrawGoalWindow only places them. The
  // turn and the enemy count shown are those of that moment.
  DrawGoalTexts(window);
}

void ShowGoalWindow(Proc* proc) {
  SideWindowProc* window = WindowOf(proc);
  window->step = 0;
  window->sliding = 1;
  window->quadrant = static_cast<uint8_t>(SideWindowCursorQuadrant());
  const int corner = SideWindowCornerCode(window->quadrant, kSideGoalX);
  if (HoldsCorner(FindWindow(kTerrainWindowScript), corner)) return;
  window->corner = static_cast<int8_t>(corner);
  DrawGoalWindow(window);
  RememberCursor(window);
  ProcStopRoutine(proc);
}

void SlideInGoalWindow(Proc* proc) {
  SideWindowProc* window = WindowOf(proc);
  CopyGoalWindowStrip(window->quadrant, GoalWindowSlideHeights[window->step], window->counter);
  if (++window->step < 5) return;
  window->step = 0;
  window->sliding = 0;
  ProcStopRoutine(proc);
}

void FollowGoalWindow(Proc* proc) {
  SideWindowProc* window = WindowOf(proc);
  // CursorMoved comes first so that the memo is shifted every frame; LeavesCorner is asked only
  // after a move.
  if (CursorMoved(window) && LeavesCorner(window, kSideGoalX)) ProcStopRoutine(proc);
}

void SlideOutGoalWindow(Proc* proc) {
  SideWindowProc* window = WindowOf(proc);
  CopyGoalWindowStrip(window->quadrant, GoalWindowSlideHeights[5 + window->step], window->counter);
  if (++window->step < 3) return;
  window->step = 0;
  window->corner = -1;
  ProcStopRoutine(proc);
}

// --- Preparations banner ------------------------------------------------------------

void DrawBanner(const SideWindowProc* banner) {
  const uint16_t* piece = SpritePieceList(kPiece32x16, 0);
  // Two 32 x 16 sprites side by side; the right one's tiles start four further on, one sprite
  // width of 8-pixel tiles.
  QueueSprite(kSideSpriteLayer, banner->spriteX, banner->spriteY, piece, kBannerTileLeft);
  QueueSprite(kSideSpriteLayer, banner->spriteX + 32, banner->spriteY, piece, kBannerTileRight);
}

bool BannerAtTop(const SideWindowProc* banner) { return !IsBottom(banner->quadrant, kSideGoalX); }

void InitBanner(Proc* proc) {
  SideWindowProc* banner = WindowOf(proc);
  if (const uint32_t graphics = LanguagePointer(kBannerGraphicsTable)) {
    DecompressFromRom(graphics, kBannerVram, kBannerRoom);
  }
  banner->spriteX = 136;
  banner->spriteY = 140;
  banner->sliding = 0;
  banner->step = 0;
  banner->quadrant = 0;
}

int OtherWindowSlides(Proc*) {
  return IsSliding(kUnitWindowScript) || IsSliding(kTerrainWindowScript) || IsSliding(kGoalWindowScript) ? 1
                                                                                                         : 0;
}

// Runs with step 0, so the banner starts just off the screen, at y -20 or 164, on the side given
// by the goal window's column of the corner table.
void PlaceBanner(Proc* proc) {
  SideWindowProc* banner = WindowOf(proc);
  banner->quadrant = static_cast<uint8_t>(SideWindowCursorQuadrant());
  banner->spriteX = static_cast<int16_t>(IsRight(banner->quadrant, kSideGoalX) ? 172 : 8);
  const int o = banner->step;
  banner->spriteY = static_cast<int16_t>(BannerAtTop(banner) ? o - 20 : 164 - o);
  RememberCursor(banner);
}

// Six frames of 4 pixels: at the top y goes from -16 to 4, at the bottom from 160 to 140. step
// ends at 24, and SlideOutBanner counts down from there.
void SlideInBanner(Proc* proc) {
  SideWindowProc* banner = WindowOf(proc);
  const int o = banner->step;
  banner->spriteY = static_cast<int16_t>(BannerAtTop(banner) ? o - 16 : 160 - o);
  banner->step = o + 4;
  DrawBanner(banner);
  if (banner->step >= 24) ProcStopRoutine(proc);
}

void FollowBanner(Proc* proc) {
  SideWindowProc* banner = WindowOf(proc);
  DrawBanner(banner);
  if (CursorMoved(banner) && LeavesCorner(banner, kSideGoalX)) ProcStopRoutine(proc);
}

// Undoes the slide in: at the top y runs from 0 to -20, at the bottom from 144 to 164. step is
// back at 0 afterwards, as PlaceBanner needs.
void SlideOutBanner(Proc* proc) {
  SideWindowProc* banner = WindowOf(proc);
  const int o = banner->step;
  banner->spriteY = static_cast<int16_t>(BannerAtTop(banner) ? o - 24 : 168 - o);
  banner->step = o - 4;
  DrawBanner(banner);
  if (banner->step <= 0) {
    banner->step = 0;
    ProcStopRoutine(proc);
  }
}

// --- Starter -----------------------------------------------------------------------

int MapFadeRuns(Proc*) { return IsMapFadeActive() ? 1 : 0; }
void InitWindowsStep(Proc*) { InitMapSideWindows(); }

}  // namespace

const ProcCommand kSideWindowStarterScript[] = {
    ProcCmdRepeatWhile(MapFadeRuns),
    ProcCmdCall(InitWindowsStep),
    ProcCmdEnd(),
};

const ProcCommand kTerrainWindowScript[] = {
    ProcCmdName("TI"),
    ProcCmdCall(InitTerrainWindow),
    ProcCmdLabel(0),
    ProcCmdWaitWhileRunning(kCameraGlideScript),
    ProcCmdSetRoutine(ShowTerrainWindow),
    ProcCmdSetRoutine(SlideInTerrainWindow),
    ProcCmdSetRoutine(FollowTerrainWindow),
    ProcCmdSetRoutine(SlideOutTerrainWindow),
    ProcCmdGoto(0),
    ProcCmdEnd(),
};

// The normal round goes from label 0 through the slide in, the follow loop and the slide out, and
// back. Label 1 is reached only by FollowUnitWindow's jump, to redraw the window where it stands.
const ProcCommand kUnitWindowScript[] = {
    ProcCmdName("UI1"),
    ProcCmdCall(InitUnitWindow),
    ProcCmdLabel(0),
    ProcCmdWaitWhileRunning(kCameraGlideScript),
    ProcCmdSetRoutine(ShowUnitWindow),
    ProcCmdSetRoutine(SlideInUnitWindow),
    ProcCmdLabel(2),
    ProcCmdSetRoutine(FollowUnitWindow),
    ProcCmdLabel(3),
    ProcCmdSetRoutine(SlideOutUnitWindow),
    ProcCmdGoto(0),
    ProcCmdLabel(1),
    ProcCmdCall(RedrawUnitWindow),
    ProcCmdGoto(2),
    ProcCmdEnd(),
};

const ProcCommand kUnitBurstWindowScript[] = {
    ProcCmdName("UI2"),
    ProcCmdCall(InitBurstWindow),
    ProcCmdSetRoutine(FollowBurstWindow),
    ProcCmdEnd(),
};

const ProcCommand kGoalWindowScript[] = {
    ProcCmdName("PI"),
    ProcCmdCall(InitGoalWindow),
    ProcCmdLabel(0),
    ProcCmdWaitWhileRunning(kCameraGlideScript),
    ProcCmdSetRoutine(ShowGoalWindow),
    ProcCmdSetRoutine(SlideInGoalWindow),
    ProcCmdSetRoutine(FollowGoalWindow),
    ProcCmdSetRoutine(SlideOutGoalWindow),
    ProcCmdGoto(0),
    ProcCmdEnd(),
};

const ProcCommand kPrepBannerWindowScript[] = {
    ProcCmdCall(InitBanner),
    ProcCmdLabel(0),
    ProcCmdWaitWhileRunning(kCameraGlideScript),
    ProcCmdRepeatWhile(OtherWindowSlides),
    ProcCmdCall(PlaceBanner),
    ProcCmdSetRoutine(SlideInBanner),
    ProcCmdSetRoutine(FollowBanner),
    ProcCmdSetRoutine(SlideOutBanner),
    ProcCmdGoto(0),
    ProcCmdEnd(),
};

// --- Starting and ending ---------------------------------------------------------

void StartMapSideWindows() { ProcSpawn(kSideWindowStarterScript, 3); }

void EndMapSideWindows() {
  // The starter too: one still waiting for a fade would bring the windows
  // back after they were ended.
  EndProcsOfScript(kSideWindowStarterScript);
  EndProcsOfScript(kTerrainWindowScript);
  EndProcsOfScript(kUnitWindowScript);
  EndProcsOfScript(kUnitBurstWindowScript);
  EndProcsOfScript(kGoalWindowScript);
  EndProcsOfScript(kPrepBannerWindowScript);
  ClearBlendEffect();
  ClearTextLayers();
}

// Sets up display, blending and graphics before any window process starts, since the processes
// draw with these tiles and palettes. The options and the preparations flag then decide which
// windows run.
void InitMapSideWindows() {
  DisplayRegisterShadow& shadow = gDisplayRegisterShadow;
  shadow.displayControl = static_cast<uint16_t>(shadow.displayControl & ~kDisplayWindowBits);
  shadow.windowOut = static_cast<uint16_t>(shadow.windowOut | kWindowOutsideAll);
  SetBgScroll(0, 0, 0);
  SetBgScroll(1, 0, 0);
  SetBgScroll(2, 0, 0);

  SetBlendEffect(kAlphaEffect, kFrameWeight, kBackWeight, 0);
  SetBlendFirstTargets(0, 1, 0, 0, 0);
  SetBlendSecondTargets(0, 0, 1, 1, 1);
  SetBlendBackdropFirst(0);

  if (const uint32_t graphics = LanguagePointer(kWindowGraphicsTable)) {
    DecompressFromRom(graphics, kWindowGraphicsVram, kWindowGraphicsRoom);
  }
  DecompressFromRom(kHpDigitGraphics, kHpDigitVram, kHpDigitRoom);
  // Must come after both unpackings. The source tile is part of the window graphics, and the
  // target, sprite tile 0x2EA, lies inside the room reserved for the HP digits, so an earlier copy
  // could read old data or be overwritten.
  CopyData(ConsoleAddress<const void>(kPlaceholderSource), ConsoleAddress<void>(kPlaceholderVram),
           kTileBytes);
  // Gives sprite bank 8, the bank in kDigitSpriteBase, the colours of background bank 0.
  LoadPaletteData(&gPaletteBuffer[0], (16 + kDigitSpritePalette) * kPaletteBytes, kPaletteBytes);
  LoadIconPalette(1, 2);
  ResetFontTiles();

  if (!GetGameOption(OptionField::kTerrainWindowOff)) ProcSpawn(kTerrainWindowScript, 3);
  // During the preparations the banner takes the goal window's place, whatever the goal option
  // says; the two do not run together.
  if (gMapScreenState.flags & kMapFlagPreparations) {
    ProcSpawn(kPrepBannerWindowScript, 3);
  } else if (!GetGameOption(OptionField::kGoalWindowOff) && !IsPermanentEventFlagSet(kNoGoalWindowFlag)) {
    ProcSpawn(kGoalWindowScript, 3);
  }
  switch (GetGameOption(OptionField::kUnitWindow)) {
    case 0: ProcSpawn(kUnitWindowScript, 3); break;
    case 1: ProcSpawn(kUnitBurstWindowScript, 3); break;
    default: break;
  }
}

// --- Shared rules ------------------------------------------------------------------

int SideWindowCursorQuadrant() {
  const int x = gMapScreenState.cursorX * 16 - gMapScreenState.cameraX;
  const int y = gMapScreenState.cursorY * 16 - gMapScreenState.cameraY;
  return (y < 73 ? 0 : 2) + (x <= 112 ? 0 : 1);
}

int SideWindowCornerCode(int quadrant, int column) {
  return (IsBottom(quadrant, column) ? kCornerBottom : 0) | (IsRight(quadrant, column) ? kCornerRight : 0);
}

// Turns HP into a bar of 50 steps over seven tiles: 5 steps in the first, 40 in the middle five
// and 5 in the last. For 15 of 30 HP c is 25: the first tile is full, e = 20 gives two full middle
// tiles and one with 4 steps, and the rest are empty.
void BuildHpGaugeTiles(uint16_t* entries, int hp, int maxHp) {
  // Mended: a maximum of 0 would divide by zero; it shows an empty gauge,
  // as the map battle's gauges do.
  const int c = maxHp > 0 ? hp * 50 / maxHp : 0;
  entries[0] = static_cast<uint16_t>(kGaugeBase + (c < 5 ? c : 5));
  const int e = c - 5;
  // Below 5 steps e is negative and the shift gives -1, so no middle tile is taken as partly
  // filled.
  const int f = e >> 3;
  for (int i = 0; i < 5; ++i) {
    int tile = 6;
    if (i < f) {
      tile = 14;
    } else if (i == f) {
      tile = 6 + (e & 7);
    }
    entries[1 + i] = static_cast<uint16_t>(kGaugeBase + tile);
  }
  int last = c - 45;
  last = last < 0 ? 0 : last > 5 ? 5 : last;
  entries[6] = static_cast<uint16_t>(kGaugeBase + 15 + last);
}

uint32_t SideWindowFactionPalette(int unitId) {
  if (unitId < 0x40) return kPlayerPalette;
  if (unitId < 0x80) return kAllyPalette;
  // Mended: ids from 0xC0 have no palette of their own; they take the
  // enemies'.
  return kEnemyPalette;
}

void LoadSideWindowFactionPalette(int unitId) {
  if (const uint8_t* palette = WindowData(SideWindowFactionPalette(unitId), kPaletteBytes)) {
    LoadPaletteData(palette, kWindowPalette * kPaletteBytes, kPaletteBytes);
  }
}

namespace {

// Two digits are all the display has: 100 or more shows placeholders and negative values count as
// 0. Below 10 the tens digit is blank, which the drawing loop skips.
void SplitDigits(int value, uint8_t* tens, uint8_t* units) {
  if (value >= kHundred) {
    *tens = kPlaceholderDigit;
    *units = kPlaceholderDigit;
    return;
  }
  if (value < 0) value = 0;
  *tens = value < 10 ? kBlankDigit : static_cast<uint8_t>(value / 10);
  *units = static_cast<uint8_t>(value % 10);
}

// Each name image is 160 bytes, five tiles, so kind 3 is at 320. Kinds 11 and 13 share the image
// at 1280, and the remaining kinds use the first.
uint32_t StatusNameOffset(int kind) {
  if (kind >= 2 && kind <= 8) return static_cast<uint32_t>(kStatusNameBytes * (kind - 1));
  if (kind == 11 || kind == 13) return 1280;
  return 0;
}

}  // namespace

// Alternates between HP and status every 64 frames, by bit 6 of the counter. The map entries
// change only when a phase begins, at the place statusPosition points to, so an HP change in
// between shows at the next HP phase. The digits are sprites and are queued again on each call. A
// unit without a status keeps showing its HP through both phases.
void UpdateUnitHpDisplay(SideWindowProc* window, const MapUnit* unit) {
  const int kind = StatusKind(unit);
  // A petrified unit's counter is taken as 0: it never leaves the HP phase.
  const int counter = kind == kStatusPetrify ? 0 : window->counter;
  const bool statusPhase = counter & kHpPeriod;
  if (counter % kHpPeriod == 0) {
    if (statusPhase) {
      if (kind != kStatusNone && kind != kStatusNoName) {
        if (const uint32_t names = LanguagePointer(kStatusNameTable)) {
          if (const uint8_t* name = WindowData(names + StatusNameOffset(kind), kStatusNameBytes)) {
            CopyData(name, ConsoleAddress<void>(kStatusNameVram), kStatusNameBytes);
          }
        }
        for (int i = 0; i < 5; ++i) window->statusPosition[i] = kStatusEntries[i];
        window->statusPosition[5] = 0;
        // The low four bits of the status byte are the kind, the next four the number shown after
        // the name.
        window->statusPosition[6] = static_cast<uint16_t>(kStatusTurnsBase + (unit->status >> 4 & 0xF));
      }
    } else {
      SplitDigits(unit->hp, &window->digits[0], &window->digits[1]);
      SplitDigits(UnitMaxHp(unit), &window->digits[2], &window->digits[3]);
      for (int i = 0; i < 7; ++i) window->statusPosition[i] = kHpEntries[i];
    }
    RequestBgMapUpload(1);
  }
  // Sprites do not move with the background strips, so the digits wait until the slide is over.
  // They are also left out while a status is shown in their place.
  if (window->sliding || (statusPhase && kind != kStatusNone)) return;
  static constexpr int kDigitOffsets[4] = {17, 24, 41, 48};
  const uint16_t* piece = SpritePieceList(kPiece8x8, 0);
  for (int i = 0; i < 4; ++i) {
    if (window->digits[i] == kBlankDigit) continue;
    QueueSprite(kSideSpriteLayer, 8 * window->spriteX + kDigitOffsets[i], 8 * window->spriteY, piece,
                kDigitSpriteBase + window->digits[i]);
  }
}

// Draws into the staging maps only; the caller copies the result out. The number comes from one of
// three sources: the remaining HP of a wall or snag, the value of terrains 39 to 41, or the two
// bonus tables.
void DrawTerrainWindow(SideWindowProc* window) {
  const int x = gMapScreenState.cursorX;
  const int y = gMapScreenState.cursorY;
  const int terrain = gBattleMapGrids.TerrainMap[y][x];
  const int top = kTerrainStageRow;
  FillTileBlock(TextAt(top, 0), kTerrainSize - 1, kTerrainSize - 1, 0);
  FillTileBlock(FrameAt(top, 0), kTerrainSize - 1, kTerrainSize - 1, 0);
  PutCentred(&window->lines[0], TextAt(top + 2, 1), 40, 0, GetMessageText(TerrainNameText(terrain)));
  if (terrain == kTerrainWall || terrain == kTerrainSnag) {
    StageText(top + 4, 1, kWallLabels, kLabelBase);
    const int hp = GetMapChangeAtWithWalls(x, y);
    // Kept: exactly 100 shows the block; other values show their digits.
    if (hp == kHundred) {
      StageText(top + 5, 4, kHundredBlock, kPlainBase);
    } else {
      PutTwoDigits(TextAt(top + 5, 5), hp);
    }
  } else if (terrain >= kFirstValueTerrain && terrain <= kLastValueTerrain) {
    StageText(top + 4, 1, kSpecialTerrainLabels, kPlainBase);
    PutTwoDigits(TextAt(top + 4, 5), GetMapChangeAtWithWalls(x, y));
  } else {
    StageText(top + 4, 1, kTerrainLabels, kLabelBase);
    // The byte is read as signed, so 0 and values from 128 up leave both bonus numbers blank.
    if (static_cast<int8_t>(TerrainByte(kTerrainShowsBonus, terrain)) > 0) {
      PutTwoDigits(TextAt(top + 4, 5), TerrainByte(kTerrainFirstBonus, terrain));
      PutTwoDigits(TextAt(top + 5, 5), TerrainByte(kTerrainSecondBonus, terrain));
    }
  }
  StageFrame(top + 1, 0, kTerrainFrame, kSideFrameBase);
}

// Builds the window in the staging maps, so CopyUnitWindow or a slide must follow. Restarting the
// counter makes a new unit begin with its HP and fills the digits at once. The corner must be set
// before the call, since the sprite position depends on it.
void DrawUnitWindow(SideWindowProc* window, const MapUnit* unit) {
  FillTileBlock(TextAt(0, 0), kUnitColumns - 1, kUnitRows - 1, 0);
  FillTileBlock(FrameAt(0, 0), kUnitColumns - 1, kUnitRows - 1, 0);
  const char* name = unit->character ? GetMessageText(unit->character->nameTextId) : "";
  PutCentred(&window->lines[0], TextAt(1, 5), 56, 5, name);
  const int portrait = UnitSmallPortraitId(unit) + (unit->state & (1u << 23) ? 1 : 0);
  LoadFaceToBg(portrait, TextAt(1, 1), kPortraitTile, kPortraitPalette, 0);
  window->statusPosition = TextAt(3, 5);
  window->counter = 0;
  window->spriteX = static_cast<int16_t>(window->corner & kCornerRight ? 23 : 5);
  window->spriteY = static_cast<int16_t>(window->corner & kCornerBottom ? 17 : 3);
  UpdateUnitHpDisplay(window, unit);
  BuildHpGaugeTiles(TextAt(4, 5), unit->hp, UnitMaxHp(unit));
  StageFrame(0, 0, kUnitFrame, kUnitFrameBase);
  LoadSideWindowFactionPalette(unit->id);
}

// Chooses one of six places: k 0 to 2 above the unit, 3 to 5 below, each for the left edge, the
// middle and the right edge. It goes below when there is no room above (uy under 48) or when the
// goal window at the top could be in the way (uy under 96). A unit at x 200, y 112 gets k = 1 + 1
// = 2, so column 25 - 6 = 19 and row 14 - 6 = 8.
void DrawUnitBurstWindow(SideWindowProc* window, const MapUnit* unit) {
  static constexpr int kColumnOffsets[6] = {0, -1, -6, 0, -1, -6};
  static constexpr int kRowOffsets[6] = {-6, -6, -6, 3, 3, 3};
  const int ux = unit->x * 16 - gMapScreenState.cameraX;
  const int uy = unit->y * 16 - gMapScreenState.cameraY;
  const bool goalAtTop = !IsBottom(SideWindowCursorQuadrant(), kSideGoalX);
  const int v = uy < 48 || (uy < 96 && goalAtTop) ? 4 : 1;
  const int h = ux >= 184 ? 1 : ux < 16 ? -1 : 0;
  const int k = v + h;
  const int column = ux / 8 + kColumnOffsets[k];
  const int row = uy / 8 + kRowOffsets[k];
  window->burst[0] = static_cast<uint8_t>(column);
  window->burst[1] = static_cast<uint8_t>(row);
  window->burst[2] = kBurstWidth;
  window->burst[3] = kBurstHeight;

  uint16_t* bg0 = BgMapBuffer(0);
  uint16_t* bg1 = BgMapBuffer(1);
  const char* name = unit->character ? GetMessageText(unit->character->nameTextId) : "";
  PutCentred(&window->lines[0], bg0 + (row + 1) * kMapBufferWidth + column + 1, 56, 5, name);
  // Points into the screen map itself and not the staging map, so a later phase change needs only
  // the upload that UpdateUnitHpDisplay requests.
  window->statusPosition = bg0 + (row + 3) * kMapBufferWidth + column + 1;
  window->counter = 0;
  window->spriteX = static_cast<int16_t>(column + 1);
  window->spriteY = static_cast<int16_t>(row + 3);
  UpdateUnitHpDisplay(window, unit);
  // Above the unit the top edge is the same for all places and the bottom edge varies with k;
  // below the unit it is the other way round. k = 4 takes top 2 and bottom 3.
  StampRomBlock(bg1, kMapBufferWidth, column, row, k < 3 ? kBurstTopUp[0] : kBurstTopUp[k - 2],
                kBurstFrameBase);
  StampRomBlock(bg1, kMapBufferWidth, column, row + 1, kBurstMiddle, kBurstFrameBase);
  StampRomBlock(bg1, kMapBufferWidth, column, row + 4, k < 3 ? kBurstBottom[k] : kBurstBottom[3],
                kBurstFrameBase);
  RequestBgMapUpload(3);
  LoadSideWindowFactionPalette(unit->id);
}

// The frame depends on counter, which DrawGoalTexts sets, so the texts must have been drawn
// before.
void DrawGoalWindow(SideWindowProc* window) {
  // The text map's clear of 12 x 10 entries reaches the frame map's first
  // two rows.
  FillTileBlock(TextAt(kGoalTextStageRow, kGoalStageColumn), kGoalColumns - 1,
                kStagingRows - kGoalTextStageRow - 1, 0);
  FillTileBlock(FrameAt(0, kGoalStageColumn), kGoalColumns - 1, 1, 0);
  FillTileBlock(FrameAt(kGoalFrameStageRow, kGoalStageColumn), kGoalColumns - 1, 9, 0);
  StageFrame(kGoalFrameStageRow, kGoalStageColumn, window->counter ? kGoalFrameTwoLines : kGoalFrameOneLine,
             kSideFrameBase);
  PutTextLineOnMap(&window->lines[0], TextAt(kGoalTextStageRow + 1, kGoalStageColumn + 1));
  if (window->counter)
    PutTextLineOnMap(&window->lines[1], TextAt(kGoalTextStageRow + 3, kGoalStageColumn + 1));
}

void CopyGoalWindowStrip(int quadrant, int rows, int lineCount) {
  // Kept: the table never puts the goal window on the left, but the strip
  // has its place there.
  const int column = IsRight(quadrant, kSideGoalX) ? kGoalRightColumn : 0;
  // At the bottom the strip's first row moves up while the staged rows are copied from the top:
  // with a second line and 3 rows, rows 17 to 19 show the window's upper half. Without a second
  // line everything sits two rows lower, and at full height rows 20 and 21 lie below the screen.
  if (IsBottom(quadrant, kSideGoalX)) {
    ClearBothLayers(column, kGoalBottomRow, kGoalColumns + 1, 7);
    const int last = 21 - 2 * lineCount;
    const int first = last - rows + 1;
    CopyToScreen(TextAt(kGoalTextStageRow, kGoalStageColumn), 0, column, first, kGoalColumns, rows);
    CopyToScreen(FrameAt(kGoalFrameStageRow, kGoalStageColumn), 1, column, first, kGoalColumns, rows);
  } else {
    ClearBothLayers(column, 0, kGoalColumns + 1, 7);
    // At the top the staged rows are skipped instead, so the window's lower part appears first at
    // row 0 and the rest follows from above.
    const int skipped = kGoalRows - rows;
    CopyToScreen(TextAt(kGoalTextStageRow + skipped, kGoalStageColumn), 0, column, 0, kGoalColumns, rows);
    CopyToScreen(FrameAt(kGoalFrameStageRow + skipped, kGoalStageColumn), 1, column, 0, kGoalColumns, rows);
  }
  RequestBgMapUpload(3);
}
