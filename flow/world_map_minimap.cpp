/*
 * Shows a miniature of the world map in a corner of BG0, with sprites marking the destination, the
 * monsters, the lord and the cursor. A short start-up process loads the graphics and spawns a
 * looping one, which waits for the shown flag in the world map state, slides the picture in,
 * follows the cursor and slides the picture out again. The corner in use lives in the same shared
 * flags. Each slide step stores the picture's origin in the process, and the marks are placed from
 * that origin, so the tiles have to be drawn before the marks.
 */
#include "flow/world_map_minimap.h"

#include <cstring>

#include "data/world_map_window_tables.h"
#include "engine/core/proc.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/tilemaps.h"
#include "engine/text/font.h"
#include "engine/ui/common.h"
#include "flow/screen_display.h"
#include "flow/world_map.h"
#include "flow/world_map_cursor.h"
#include "flow/world_map_location_window.h"
#include "flow/world_map_movement.h"
#include "flow/world_map_screen.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"

namespace {

constexpr int kMinimapMarkLayer = 0;
constexpr int kMinimapLordSlot = 0;
constexpr int kFirstMonsterSlot = 4;
constexpr int kMonsterSlots = 3;
constexpr int kMinimapClearSize = 8;  // 9 by 9 cells, inclusive
// The screen is 30 tiles wide, so the picture ends flush with its right side.
constexpr int kRightCornerEdge = 30;
constexpr int kBottomCornerRow = 12;
constexpr int kMinimapBlockHeaderBytes = 2;
// These are byte offsets, at 32 bytes a bank: 7 * 32 = 0xE0, and (16 + 9) * 32 = 0x320 because the
// sprite banks follow the 16 background banks.
constexpr int kMinimapPaletteOffset = 0xE0;       // background bank 7
constexpr int kMinimapMarkPaletteOffset = 0x320;  // sprite bank 9

WorldMapState& State() { return GetWorldMapState(); }
WorldMapMinimap* MinimapOf(Proc* proc) { return ProcUserArea<WorldMapMinimap>(proc); }

int CursorPixelX() { return State().cursorX >> 8; }
int CursorPixelY() { return State().cursorY >> 8; }

bool Shown() { return (State().flags & kWorldMapMinimapShown) != 0; }

// Replaces only the two corner bits; the shown flag shares this byte and must survive.
void SetCorner(int corner) {
  State().flags = static_cast<uint8_t>((State().flags & ~kWorldMapMinimapCornerMask) |
                                       ((corner & 3) << kWorldMapMinimapCornerShift));
}

// Bit 0 selects right and bit 1 bottom, so 0 is top left and 3 is bottom right.
bool RightCorner(int corner) { return (corner & 1) != 0; }
bool BottomCorner(int corner) { return (corner & 2) != 0; }

uint16_t* CornerOnScreen(int corner) {
  const ScreenTile tile = kMinimapCornerTiles[corner & 3];
  return BgMapBuffer(0) + tile.row * kMapBufferWidth + tile.column;
}

// The ROM's miniature when it fits the 9 by 9 cells kept for it; null
// (logged once) otherwise.
const uint8_t* MinimapBlock() {
  const uint8_t* header = RomData(kMinimapImageBlock, kMinimapBlockHeaderBytes);
  const uint8_t* block = nullptr;
  if (header != nullptr && header[0] <= kMinimapClearSize && header[1] <= kMinimapClearSize) {
    // The header stores width and height less one. A full 9 by 9 picture has 8 and 8, which makes
    // 2 + 2 * 9 * 9 = 164 bytes.
    block = RomData(kMinimapImageBlock, kMinimapBlockHeaderBytes + 2u * (header[0] + 1u) * (header[1] + 1u));
  }
  if (block == nullptr) {
    static bool logged;
    if (!logged) {
      logged = true;
      LogWarning("minimap: picture at 0x%08X is missing or larger than 9 by 9 tiles; left empty",
                 kMinimapImageBlock);
    }
  }
  return block;
}

void BuildMinimapImage() {
  uint16_t* image = WorldMapTextImage() + kMinimapImageColumn;
  // Cleared first, so a smaller or absent picture leaves empty cells instead of old tiles.
  FillTileBlock(image, kMinimapClearSize, kMinimapClearSize, 0);
  if (const uint8_t* block = MinimapBlock()) CopyTileBlockWithBase(image, block, kMinimapImageBase);
}

// Starting with equal positions keeps StepMinimap from taking the first frame as a move. The casts
// keep the low 8 bits, so x 300 is held as 44; the values serve only to detect movement.
void RememberCursor(WorldMapMinimap* minimap) {
  minimap->previousX = static_cast<uint8_t>(CursorPixelX());
  minimap->previousY = static_cast<uint8_t>(CursorPixelY());
  minimap->currentX = minimap->previousX;
  minimap->currentY = minimap->previousY;
}

const uint16_t* MarkSprite() { return SpritePieceList(kPiece8x8, 0); }

// A mark's point on the screen from its world point.
void MarkPoint(const WorldMapMinimap* minimap, int worldX, int worldY, int* x, int* y) {
  *x = MinimapPointX(worldX) + minimap->originColumn * 8;
  *y = MinimapPointY(worldY) + minimap->originRow * 8;
}

void QueueMark(int x, int y, uint16_t attribute) {
  QueueSpriteUnclipped(kMinimapMarkLayer, x, y, MarkSprite(), attribute);
}

// The destination's and the cursor's bounds.
bool WithinPointBounds(int x, int y) { return x >= -31 && x < 273 && y >= -39 && y <= 184; }

// Follows the map cursor's own colour step, so both change together. The remainder keeps the
// result inside the colour table, and without a cursor process the first colour is used.
int CursorColorStep() {
  Proc* cursor = ProcFindByScript(kGmapCursorScript);
  return cursor != nullptr ? ProcUserArea<WorldMapCursor>(cursor)->colorStep % kWorldMapCursorColorCount : 0;
}

void SetMarkColor(int index, uint32_t table, int step) {
  if (const uint16_t* colors = RomColors(table, kWorldMapCursorColorCount)) {
    gPaletteBuffer[(16 + kMinimapMarkBank) * kColorsPerPalette + index] = colors[step];
  }
}

// --- Script steps.

// "Gmap Rader" runs beside its start-up process, under the same parent.
void SetUpAndStartMinimap(Proc* start) {
  SetUpMinimapGraphics();
  ProcSpawn(kGmapRaderScript, start->parent);
}

// Runs once, before label 0. Later rounds of the loop do not clear the area, so the routines reset
// step and closing themselves.
void InitMinimap(Proc* proc) {
  WorldMapMinimap* minimap = MinimapOf(proc);
  std::memset(minimap, 0, sizeof *minimap);
}

void WaitMinimapShown(Proc* proc) {
  if (!Shown()) return;
  WorldMapMinimap* minimap = MinimapOf(proc);
  minimap->step = 0;
  minimap->quadrant = static_cast<uint8_t>(ScreenQuadrantOfCursor(32, 32, 48, 48));
  // The table takes the corner used so far and the cursor's quadrant and gives the new corner.
  // Changing it here is possible because the picture is off the screen.
  SetCorner(kMinimapCornerTable[MinimapCorner()][minimap->quadrant]);
  BuildMinimapImage();
  RememberCursor(minimap);
  ProcStopRoutine(proc);
}

// Uses one table entry per call as the number of visible columns. The tiles go first because
// DrawMinimapRows sets the origin that DrawMinimap reads. Step returns to 0 at the end, ready for
// the opposite slide.
void SlideMinimap(Proc* proc, const uint8_t* steps) {
  WorldMapMinimap* minimap = MinimapOf(proc);
  DrawMinimapRows(minimap, steps[minimap->step]);
  DrawMinimap(minimap);
  if (++minimap->step < kMinimapSlideSteps) return;
  minimap->step = 0;
  ProcStopRoutine(proc);
}

void SlideMinimapIn(Proc* proc) { SlideMinimap(proc, kMinimapStepsIn); }

void StepMinimap(Proc* proc) {
  WorldMapMinimap* minimap = MinimapOf(proc);
  DrawMinimap(minimap);
  minimap->currentX = static_cast<uint8_t>(CursorPixelX());
  minimap->currentY = static_cast<uint8_t>(CursorPixelY());
  const bool moved = minimap->currentX != minimap->previousX || minimap->currentY != minimap->previousY;
  minimap->previousX = minimap->currentX;
  minimap->previousY = minimap->currentY;
  // Tested before the cursor checks, so clearing the flag closes the picture even when the cursor
  // rests.
  if (!Shown()) {
    minimap->closing = 1;
    ProcStopRoutine(proc);
    return;
  }
  if (State().cursorShown <= 0 || !moved) return;
  const int quadrant = ScreenQuadrantOfCursor(32, 32, 48, 48);
  if (quadrant == minimap->quadrant) return;
  // A new quadrant may still map to the present corner; then the picture stays where it is.
  if (kMinimapCornerTable[MinimapCorner()][quadrant] == MinimapCorner()) return;
  // The shown flag is still set, so after sliding out the script returns to label 0, where
  // WaitMinimapShown picks the new corner at once and the picture slides back in there.
  minimap->closing = 1;
  ProcStopRoutine(proc);
}

void SlideMinimapOut(Proc* proc) {
  SlideMinimap(proc, kMinimapStepsOut);
  // The routine is null only once SlideMinimap has stopped it, which is after the last step.
  if (proc->routine == nullptr) MinimapOf(proc)->closing = 0;
}

}  // namespace

const ProcCommand kMinimapStartScript[] = {
    ProcCmdSetTag(kWorldMapProcTag),
    ProcCmdCall(SetUpAndStartMinimap),
    ProcCmdEnd(),
};

// The jump to label 0 makes this run until it is terminated from outside.
const ProcCommand kGmapRaderScript[] = {
    ProcCmdName("Gmap Rader"),
    ProcCmdSetTag(kWorldMapProcTag),
    ProcCmdCall(InitMinimap),
    ProcCmdLabel(0),
    ProcCmdSetRoutine(WaitMinimapShown),
    ProcCmdSetRoutine(SlideMinimapIn),
    ProcCmdSetRoutine(StepMinimap),
    ProcCmdSetRoutine(SlideMinimapOut),
    ProcCmdGoto(0),
    ProcCmdEnd(),
};

void StartWorldMapMinimap(Proc* parent) {
  ProcSpawn(kMinimapStartScript, parent != nullptr ? parent : ProcTree(3));
}

void EndWorldMapMinimap() {
  // The start-up process is ended too, since one that had not run yet would otherwise spawn the
  // minimap afterwards.
  ProcTerminateAllByScript(kMinimapStartScript);
  ProcTerminateAllByScript(kGmapRaderScript);
  ClearBlendEffect();
  FillBgMap(BgMapBuffer(0), 0);
  RequestBgMapUpload(0x1);
}

void SetUpMinimapGraphics() {
  SetUpWorldMapOverlayLayers();
  // The table holds one 4-byte address per text language, so language 2 is read at offset 8.
  const uint32_t tiles = RomAddressAt(kMinimapTilesTable + 4u * static_cast<uint32_t>(TextLanguage()));
  if (tiles != 0) DecompressRomData(tiles, kMinimapTilesVram);
  LoadRomColors(kMinimapPalette, kMinimapPaletteOffset, kColorsPerPalette);
  LoadRomColors(kLocationIconPalette, kMinimapMarkPaletteOffset, kColorsPerPalette);
  RequestPaletteUpload();
}

int MinimapCorner() { return (State().flags & kWorldMapMinimapCornerMask) >> kWorldMapMinimapCornerShift; }

// Scales the 480 by 320 world to 63 by 43 pixels. Multiplying before dividing keeps the precision:
// x 240 gives 15120 / 480 = 31, while 240 / 480 would already be 0.
int MinimapPointX(int worldX) { return worldX * 63 / 480; }
int MinimapPointY(int worldY) { return worldY * 43 / 320; }

void DrawMinimapRows(WorldMapMinimap* minimap, int columns) {
  const int corner = MinimapCorner();
  uint16_t* screen = CornerOnScreen(corner);
  // The whole corner is cleared at each step; otherwise columns of a wider step would remain while
  // sliding out.
  FillTileBlock(screen, kMinimapClearSize, kMinimapClearSize, 0);
  const int row = BottomCorner(corner) ? kBottomCornerRow : 0;
  uint16_t* image = WorldMapTextImage() + kMinimapImageColumn;
  uint16_t* rowStart = BgMapBuffer(0) + row * kMapBufferWidth;
  if (RightCorner(corner)) {
    // On the right the picture's left columns enter first: 3 columns start at screen column 27,
    // which becomes the origin.
    CopyTilemapBlock(image, rowStart + kRightCornerEdge - columns, columns, kMinimapTiles);
    minimap->originColumn = static_cast<int8_t>(kRightCornerEdge - columns);
  } else {
    // On the left its right columns enter first. The origin is negative until all are visible, so
    // marks on the hidden part fall off the screen with it.
    CopyTilemapBlock(image + kMinimapTiles - columns, rowStart, columns, kMinimapTiles);
    minimap->originColumn = static_cast<int8_t>(columns - kMinimapTiles);
  }
  minimap->originRow = static_cast<int8_t>(row);
  RequestBgMapUpload(0x1);
}

void DrawMinimap(const WorldMapMinimap* minimap) {
  int x;
  int y;
  const int destination = FindCurrentWorldMapNode(&State());
  if (const WorldMapNodeDef* def = GetWorldMapNodeDef(destination)) {
    MarkPoint(minimap, def->x, def->y, &x, &y);
    if (WithinPointBounds(x, y)) QueueMark(x - 1, y + 7, kMinimapDestinationMark);
  }

  Proc* units = FindWorldMapUnitsProc();
  struct MonsterMark {
    int x;
    int y;
  } monsters[kMonsterSlots];
  int count = 0;
  for (int slot = kFirstMonsterSlot; slot < kFirstMonsterSlot + kMonsterSlots; ++slot) {
    const WorldMapUnitSlot& unit = State().units[slot];
    if (unit.id == 0 || !(unit.flags & kWorldMapUnitShown)) continue;
    int worldX;
    int worldY;
    GetWorldMapUnitPosition(units, slot, &worldX, &worldY);
    MarkPoint(minimap, worldX, worldY, &x, &y);
    // Kept in order of increasing y; equal ones keep their slot order.
    int at = count++;
    // Stored values already include the 7 pixel offset, hence y + 7. With 40 and 60 stored, a new
    // y of 43 compares as 50: 60 moves up one place and the new mark takes index 1.
    while (at > 0 && monsters[at - 1].y > y + 7) {
      monsters[at] = monsters[at - 1];
      --at;
    }
    monsters[at] = {x - 3, y + 7};
  }
  for (int i = 0; i < count; ++i) {
    const MonsterMark& mark = monsters[i];
    if (mark.x >= -32 && mark.x <= 271 && mark.y >= -32 && mark.y <= 191) {
      QueueMark(mark.x, mark.y, kMinimapMonsterMark);
    }
  }

  const WorldMapUnitSlot& lord = State().units[kMinimapLordSlot];
  if (lord.id != 0 && (lord.flags & kWorldMapUnitShown)) {
    int worldX;
    int worldY;
    GetWorldMapUnitPosition(units, kMinimapLordSlot, &worldX, &worldY);
    MarkPoint(minimap, worldX, worldY, &x, &y);
    // Tests the point before the sprite offsets, but allows the same area as the monsters' test
    // after them: x from -29 to 274 less 3 is -32 to 271, and y from -39 to 184 plus 7 is -32 to
    // 191.
    if (x >= -29 && x < 275 && y >= -39 && y <= 184) QueueMark(x - 3, y + 7, kMinimapLordMark);
  }

  // Drawn whatever cursorShown says, so the mark stays while a menu hides the map cursor.
  MarkPoint(minimap, CursorPixelX(), CursorPixelY(), &x, &y);
  if (WithinPointBounds(x, y)) QueueMark(x - 1, y + 7, kMinimapCursorMark);

  const int step = CursorColorStep();
  SetMarkColor(9, kMinimapColor9Table, step);
  SetMarkColor(7, kMinimapColor7Table, step);
  RequestPaletteUpload();
}
