/*
 * Keeps a 32 by 32 tile ring of the world picture in video memory and scrolls a background over
 * it, so a camera move of one tile copies just one new column or row. Each frame the screen
 * process turns the state's camera into tile coordinates, queues copy jobs and sets the scroll; a
 * separate copier process later empties that queue into the window. Glides only write the state's
 * camera, which the screen picks up on its next step. Node icons are placed with the camera the
 * screen last took, so they stay in line with the picture. Glide code and callers share one done
 * bit, held by the main process or by a local byte.
 */
#include "flow/world_map_screen.h"

#include <cstring>

#include "data/world_map_tables.h"
#include "engine/core/curves.h"
#include "engine/core/proc.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/copy.h"
#include "flow/world_map.h"
#include "flow/world_map_main.h"
#include "flow/world_map_routes.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"

namespace {

// One window row is 32 * 32 = 1024 bytes and one picture row 60 * 32 = 1920 bytes, so source and
// destination advance by different strides.
constexpr int kWindowBytesPerRow = kWorldMapWindowTiles * kWorldTileBytes;
constexpr int kPictureRowBytes = kWorldPictureColumns * kWorldTileBytes;
constexpr int kPictureBanksByteOffset = kWorldPictureFirstBank * kPaletteBytes;
// A 240 by 160 pixel display covers 30 by 20 tiles, but 31 by 21 when the scroll is not a multiple
// of 8, so edge jobs cover the partly visible tiles too.
constexpr int kColumnJobRows = 21;
constexpr int kRowJobWidth = 31;
constexpr int kScreenRoutePalette = 14;
constexpr int kScreenRouteTileValue = 20480;

// Map entry fields.
constexpr uint16_t kMapPaletteShift = 12;
constexpr uint16_t kMapTileMask = 0x0FFF;

// Sprite attribute bits carried in a composition's y.
constexpr int kSpriteSemiTransparent = 0x400;
constexpr int kIconPriority = 0x800;  // attribute 2: priority 2

// The scroll state of glides that run without a main process.
uint8_t sScrollState;
bool sFullQueueLogged;
bool sMissingPictureLogged;
bool sPaletteMapLogged;

void LogMissingPicture(uint32_t address) {
  // Copies are made row by row, so without this latch one bad address would fill the log. Tiles
  // and palette share it: whichever fails first is the one reported.
  if (sMissingPictureLogged) return;
  sMissingPictureLogged = true;
  LogWarning("world map: no picture data at 0x%08X in the ROM; those tiles are left as they were", address);
}

int Mod(int value, int by) {
  // The % operator keeps the sign of the dividend: -1 % 32 is -1, which becomes slot 31 here
  // instead of an index before the buffer.
  const int r = value % by;
  return r < 0 ? r + by : r;
}

WorldMapScreenCopier* CopierOf(Proc* copier) { return ProcUserArea<WorldMapScreenCopier>(copier); }

// The palette-map entry of a picture tile; rows are taken mod 40 and
// columns mod 60 so that nothing past the map is read.
int PaletteEntry(const uint8_t* map, int x, int y) {
  const int column = Mod(x, kWorldPictureColumns);
  // Two columns share a byte. Tile (61, 41) wraps to (1, 1), so byte 1 * 32 + 0 = 32 is read and,
  // the column being odd, its high nibble is used.
  const uint8_t pair = map[Mod(y, kWorldPictureRows) * kWorldPaletteMapRowBytes + column / 2];
  return (column & 1) ? pair >> 4 : pair & 0xF;
}

// The palette map out of the ROM; a missing or oversized one leaves every
// tile on the first bank.
void LoadPaletteMap() {
  std::memset(WorldMapPaletteMap(), 0, kWorldPaletteMapBytes);
  const uint8_t* packed = RomData(kWorldPicturePaletteMapAddress, 4);
  // The size is read from the packed header before unpacking, because Decompress writes into a
  // fixed buffer of 32 * 40 = 1280 bytes.
  if (packed && CompressedDataSize(packed) <= kWorldPaletteMapBytes) {
    Decompress(packed, WorldMapPaletteMap());
    return;
  }
  if (sPaletteMapLogged) return;
  sPaletteMapLogged = true;
  LogWarning("world map: the palette map at 0x%08X is missing or larger than %d bytes; left empty",
             kWorldPicturePaletteMapAddress, kWorldPaletteMapBytes);
}

void LoadPicturePalette() {
  // Each colour takes two bytes, so 64 colours are 128 bytes: four banks of 16, loaded from bank 9
  // on.
  const uint16_t* colors = RomData<uint16_t>(kWorldPicturePaletteAddress, 2 * kWorldPictureColors);
  if (!colors) {
    LogMissingPicture(kWorldPicturePaletteAddress);
    return;
  }
  LoadPaletteData(colors, kPictureBanksByteOffset, 2 * kWorldPictureColors);
}

// `width` tiles of one picture row into one window row; clipped at the
// window's right edge, and left out where the ROM holds no picture.
void CopyPictureRow(uint32_t picture, int sourceRow, int sourceColumn, int windowRow, int windowColumn,
                    int width) {
  windowRow = Mod(windowRow, kWorldMapWindowTiles);
  windowColumn = Mod(windowColumn, kWorldMapWindowTiles);
  // A run is cut at column 31, not carried round to column 0. Callers whose tiles cross that edge
  // must queue a second job for the rest.
  if (width > kWorldMapWindowTiles - windowColumn) width = kWorldMapWindowTiles - windowColumn;
  if (width <= 0) return;
  // Picture tiles lie row by row, so row 2, column 5 is at 2 * 1920 + 5 * 32 = 4000 bytes. The
  // signed 64-bit type keeps a negative position visible, so that it can be refused before it is
  // turned into an address.
  const int64_t offset = static_cast<int64_t>(sourceRow) * kPictureRowBytes + sourceColumn * kWorldTileBytes;
  const size_t size = static_cast<size_t>(width) * kWorldTileBytes;
  const uint32_t address = picture + static_cast<uint32_t>(offset);
  // The whole run is requested at once, so a row is either copied completely or not touched.
  const uint8_t* source = offset >= 0 ? RomData(address, size) : nullptr;
  if (!source) {
    LogMissingPicture(address);
    return;
  }
  uint8_t* window = ConsoleAddress<uint8_t>(kWorldMapWindowAddress);
  std::memcpy(window + windowRow * kWindowBytesPerRow + windowColumn * kWorldTileBytes, source, size);
}

void QueueJob(Proc* screen, int sourceColumn, int sourceRow, int windowColumn, int windowRow, int width,
              int rows) {
  // Window positions are passed on unreduced, and CopyPictureRow takes them mod 32. The narrowing
  // to uint8_t does not disturb this, since 256 is a multiple of 32. Picture positions get no such
  // wrap later, so callers reduce them first.
  const WorldMapTileCopyJob job = {static_cast<int8_t>(sourceColumn),  static_cast<int8_t>(sourceRow),
                                   static_cast<uint8_t>(windowColumn), static_cast<uint8_t>(windowRow),
                                   static_cast<int8_t>(width),         static_cast<int8_t>(rows)};
  QueueWorldMapTileCopy(WorldMapScreenOf(screen)->copyProc, job);
}

// The order matters: the picture address and map pointer must be stored before
// StreamWorldMapScreen reads them, and the palette map must be unpacked before the tile palettes
// are applied. The previous tile position starts at (0, 0), which matches the streamed corner; if
// the camera is elsewhere, the first step sees a jump and queues a whole window.
void InitWorldMapScreen(Proc* proc) {
  WorldMapScreen* s = WorldMapScreenOf(proc);
  *s = {};
  s->active = kWorldMapScreenWorks;
  s->picture = kWorldPictureTilesAddress;
  s->map = BgMapBuffer(kWorldMapScreenBg);
  LoadPaletteMap();
  s->paletteMap = WorldMapPaletteMap();
  LoadPicturePalette();
  FillBgMap(s->map, 0);
  RequestOneBgMapUpload(kWorldMapScreenBg);

  // The copier is started in tree 0 and not as a child of the screen, so EndWorldMapScreen has to
  // end it explicitly.
  s->copyProc = ProcSpawn(kGmapScreenVSyncScript, 0);
  WorldMapScreenCopier* copier = CopierOf(s->copyProc);
  *copier = {};
  copier->picture = s->picture;
  copier->map = s->map;
  copier->paletteMap = s->paletteMap;

  StreamWorldMapScreen(proc);
  ApplyWorldMapTilePalettes(proc, s->tileX, s->tileY);
}

void EndWorldMapScreen(Proc* proc) {
  WorldMapScreen* s = WorldMapScreenOf(proc);
  // The pointer alone does not prove that the copier still exists. The script is compared as well,
  // so that another process found at that address is not ended by mistake.
  if (s->copyProc && ProcIsLive(s->copyProc) && s->copyProc->scriptStart == kGmapScreenVSyncScript) {
    ProcTerminate(s->copyProc);
  }
  s->copyProc = nullptr;
}

// Each request bit is cleared once served, so setting it costs one reload. StepWorldMapScreen
// calls this after updating tileX and tileY, so the redraw uses the new position.
void ReloadPictureIfAsked(Proc* screen) {
  WorldMapScreen* s = WorldMapScreenOf(screen);
  if (s->redraw & kWorldMapRedrawPalette) {
    LoadPicturePalette();
    s->redraw &= static_cast<uint8_t>(~kWorldMapRedrawPalette);
  }
  if (s->redraw & kWorldMapRedrawWindow) {
    QueueWorldMapScreenWindow(screen, s->tileX, s->tileY);
    s->redraw &= static_cast<uint8_t>(~kWorldMapRedrawWindow);
  }
  if (s->redraw & kWorldMapRedrawMap) {
    // Filling the map puts every cell back on the first picture bank, so the palettes must be
    // applied again right after it.
    FillWorldMapScreenMap(screen);
    ApplyWorldMapTilePalettes(screen, s->tileX, s->tileY);
    s->redraw &= static_cast<uint8_t>(~kWorldMapRedrawMap);
  }
}

// A change of more than one tile copies the whole window again and takes
// both positions as seen; true when it did.
bool QueueWindowOnJump(Proc* screen, int change) {
  // One column or row can only make up for a move of one tile. From tile 4 to 6, two columns would
  // be new, so the window is queued instead. Updating both previous positions also stops the other
  // axis from queueing the same tiles again.
  if (change >= -1 && change <= 1) return false;
  WorldMapScreen* s = WorldMapScreenOf(screen);
  QueueWorldMapScreenWindow(screen, s->tileX, s->tileY);
  s->previousTileX = s->tileX;
  s->previousTileY = s->tileY;
  return true;
}

void RunWorldMapScreen(Proc* proc) {
  if (WorldMapScreenOf(proc)->active & kWorldMapScreenWorks) StepWorldMapScreen(proc);
}

// --- Camera glides.

WorldMapScroll* ScrollOf(Proc* proc) { return ProcUserArea<WorldMapScroll>(proc); }

void SetCamera(int x, int y) {
  WorldMapState& state = GetWorldMapState();
  state.cameraX = static_cast<int16_t>(x);
  state.cameraY = static_cast<int16_t>(y);
}

// One step per frame: the delay runs out first, then elapsed grows by 4096. A glide of 10 frames
// interpolates on steps 1 to 9 and ends on the tenth, where the end handler sets the exact target.
// A duration of zero ends on the first step after the delay.
void StepWorldMapScroll(Proc* proc) {
  WorldMapScroll* scroll = ScrollOf(proc);
  if (scroll->delay > 0) {
    --scroll->delay;
    return;
  }
  // The done bit also works as a stop request: if other code sets it, the glide ends here, though
  // not before its delay has run out.
  if (*scroll->doneFlags & scroll->doneBit) {
    ProcTerminate(proc);
    return;
  }
  scroll->elapsed += 4096;
  if (scroll->elapsed >= scroll->duration) {
    ProcTerminate(proc);
    return;
  }
  // The eased progress is a fraction of 4096. Going from 100 to 200 with f = 1024 gives 100 + 100
  // * 1024 / 4096 = 125.
  const int32_t f = PowerEaseInOut12(scroll->elapsed, scroll->duration, scroll->power);
  SetCamera(scroll->fromX + (scroll->toX - scroll->fromX) * f / 4096,
            scroll->fromY + (scroll->toY - scroll->fromY) * f / 4096);
}

// Runs however the glide ends, so cancelling one also moves the camera to its target and does not
// leave it halfway.
void EndWorldMapScrollProc(Proc* proc) {
  WorldMapScroll* scroll = ScrollOf(proc);
  SetCamera(scroll->toX, scroll->toY);
  *scroll->doneFlags |= scroll->doneBit;
}

// --- Node icons.

WorldMapNodeIcons* IconsOf(Proc* proc) { return ProcUserArea<WorldMapNodeIcons>(proc); }

// The drawing camera of the icons' screen, or of whichever screen runs.
void DrawCameraOf(Proc* screen, int* x, int* y) {
  // The kept pointer is used only while it still belongs to a running screen process; otherwise
  // the general lookup decides.
  if (screen && ProcIsLive(screen) && screen->scriptStart == kGmapScreenScript) {
    *x = WorldMapScreenOf(screen)->cameraX;
    *y = WorldMapScreenOf(screen)->cameraY;
    return;
  }
  GetWorldMapDrawCamera(x, y);
}

int TranslucentBits(const WorldMapNodeIcons* icons, int node) {
  // Bit 0x400 lies above the 8 bits of y that the callers keep, so both can be combined in one
  // value.
  return (icons->translucentNodes >> node & 1) ? kSpriteSemiTransparent : 0;
}

void EndWorldMapNodeIcons(Proc* proc) {
  SpriteAnimFree(IconsOf(proc)->marker);
  IconsOf(proc)->marker = nullptr;
}

}  // namespace

// InitWorldMapScreen runs once before the routine takes over, because each step needs the map,
// palette map and copier it stores.
const ProcCommand kGmapScreenScript[] = {
    ProcCmdName("GmapScreen"),       ProcCmdSetTag(kWorldMapProcTag),      ProcCmdSetOnEnd(EndWorldMapScreen),
    ProcCmdCall(InitWorldMapScreen), ProcCmdSetRoutine(RunWorldMapScreen), ProcCmdEnd(),
};

const ProcCommand kGmapScreenVSyncScript[] = {
    ProcCmdName("GMapScreenVSync"),
    ProcCmdSetTag(kWorldMapProcTag),
    ProcCmdSetRoutine(CopyWorldMapScreenTiles),
    ProcCmdEnd(),
};

// This script has the same process name as the background screen, so the two can be told apart
// only by script address, as the lookups here do.
const ProcCommand kWorldMapNodeIconsScript[] = {
    ProcCmdName("GmapScreen"),
    ProcCmdSetTag(kWorldMapProcTag),
    ProcCmdSetOnEnd(EndWorldMapNodeIcons),
    ProcCmdSetRoutine(DrawWorldMapNodeIcons),
    ProcCmdEnd(),
};

const ProcCommand kGmapScrollManageScript[] = {
    ProcCmdName("Gmap Scroll Manage"),
    ProcCmdSetTag(kWorldMapProcTag),
    ProcCmdSetOnEnd(EndWorldMapScrollProc),
    ProcCmdSetRoutine(StepWorldMapScroll),
    ProcCmdEnd(),
};

// The picture is two displays wide and two high, so the camera's maximum equals the display size
// and half of it centres the point. For (300, 60) the result is 180 across, and 60 - 80 = -20 is
// raised to 0.
void CenterCameraOnWorldPoint(int x, int y, int* cameraX, int* cameraY) {
  int cx = x - kWorldMapCameraMaxX / 2;
  int cy = y - kWorldMapCameraMaxY / 2;
  cx = cx < 0 ? 0 : (cx > kWorldMapCameraMaxX ? kWorldMapCameraMaxX : cx);
  cy = cy < 0 ? 0 : (cy > kWorldMapCameraMaxY ? kWorldMapCameraMaxY : cy);
  *cameraX = cx;
  *cameraY = cy;
}

Proc* StartGmapScreen(int tree) {
  Proc* screen = ProcSpawn(kGmapScreenScript, tree);
  WorldMapState& state = GetWorldMapState();
  WorldMapScreenOf(screen)->routeProc =
      StartGmapRoute(screen, &state, kScreenRouteTileValue, kScreenRoutePalette);
  return screen;
}

WorldMapScreen* WorldMapScreenOf(Proc* screen) { return ProcUserArea<WorldMapScreen>(screen); }

// While a screen runs, this returns the position it last gave the background. The state's camera
// may already have moved on, and sprites placed by it would slide against the picture.
void GetWorldMapDrawCamera(int* x, int* y) {
  if (Proc* screen = ProcFindByScript(kGmapScreenScript)) {
    *x = WorldMapScreenOf(screen)->cameraX;
    *y = WorldMapScreenOf(screen)->cameraY;
    return;
  }
  *x = GetWorldMapState().cameraX;
  *y = GetWorldMapState().cameraY;
}

// Copies directly, without the queue, and from the picture's top left corner whatever the camera.
// Rows and columns below 32 are their own slots, so no wrapping is needed.
void StreamWorldMapScreen(Proc* screen) {
  const uint32_t picture = WorldMapScreenOf(screen)->picture;
  for (int row = 0; row < kWorldMapWindowTiles; ++row)
    CopyPictureRow(picture, row, 0, row, 0, kWorldMapWindowTiles);
  FillWorldMapScreenMap(screen);
}

void FillWorldMapScreenMap(Proc* screen) {
  uint16_t* map = WorldMapScreenOf(screen)->map;
  for (int cell = 0; cell < kWorldMapWindowTiles * kWorldMapWindowTiles; ++cell) {
    // Each cell shows the slot of its own number, and scrolling never changes that; only slot
    // contents and palette bits do. Cell 33 on bank 9 becomes 0x9021. Numbers stop at 1023, so
    // they cannot reach the bank bits.
    map[cell] = static_cast<uint16_t>(cell | kWorldPictureFirstBank << kMapPaletteShift);
  }
  RequestOneBgMapUpload(kWorldMapScreenBg);
}

// A slot holds different picture tiles over time, so its palette bank must follow the tile now
// assigned to it. World tile (35, 20) lives in row 20, column 3, which is cell 643; a palette
// entry of 2 gives it bank 11.
void ApplyWorldMapTilePalettes(Proc* screen, int tileX, int tileY) {
  const WorldMapScreen* s = WorldMapScreenOf(screen);
  for (int j = 0; j < kWorldMapWindowRows; ++j) {
    uint16_t* row = s->map + Mod(tileY + j, kWorldMapWindowTiles) * kWorldMapWindowTiles;
    for (int i = 0; i < kWorldMapWindowTiles; ++i) {
      uint16_t& cell = row[Mod(tileX + i, kWorldMapWindowTiles)];
      const int bank = kWorldPictureFirstBank + PaletteEntry(s->paletteMap, tileX + i, tileY + j);
      cell = static_cast<uint16_t>((cell & kMapTileMask) | bank << kMapPaletteShift);
    }
  }
  RequestOneBgMapUpload(kWorldMapScreenBg);
}

// Splits the copy where it crosses the window's right edge. With tileX = 5, the first job takes
// picture columns 5 to 31 into the same window columns, and the second takes columns 32 to 36 into
// window columns 0 to 4.
void QueueWorldMapScreenWindow(Proc* screen, int tileX, int tileY) {
  const int c = Mod(tileX, kWorldPictureColumns);
  const int row = Mod(tileY, kWorldPictureRows);
  if (c == 0) {
    QueueJob(screen, 0, row, tileX, tileY, kWorldMapWindowTiles, kWorldMapWindowRows);
    return;
  }
  QueueJob(screen, c, row, tileX, tileY, kWorldMapWindowTiles - c, kWorldMapWindowRows);
  QueueJob(screen, kWorldMapWindowTiles, row, tileX - c + kWorldMapWindowTiles, tileY, c,
           kWorldMapWindowRows);
}

// Handles the column first, then the row, so a diagonal move queues both. With a window redraw in
// the same step this comes to at most five jobs, within the queue's eight.
void QueueWorldMapScreenEdges(Proc* screen) {
  WorldMapScreen* s = WorldMapScreenOf(screen);
  const int tx = s->tileX;
  const int ty = s->tileY;
  const int dx = tx - s->previousTileX;
  if (dx != 0) {
    ApplyWorldMapTilePalettes(screen, tx, ty);
    if (QueueWindowOnJump(screen, dx)) return;
    // Moving right uncovers the column 30 tiles from the left edge, the partly visible one; moving
    // left uncovers the leftmost.
    const int column = dx > 0 ? tx + 30 : tx;
    const int row = Mod(ty, kWorldPictureRows);
    // Stops the column at the picture's last row: from row 19 all 21 rows fit, from row 20 only 20
    // remain.
    const int rows = row >= 19 ? kWorldPictureRows - row : kColumnJobRows;
    QueueJob(screen, Mod(column, kWorldPictureColumns), row, column, ty, 1, rows);
    s->previousTileX = static_cast<int8_t>(tx);
  }
  const int dy = ty - s->previousTileY;
  if (dy != 0) {
    ApplyWorldMapTilePalettes(screen, tx, ty);
    if (QueueWindowOnJump(screen, dy)) return;
    const int row = dy < 0 ? ty : ty + 20;
    const int sourceRow = Mod(row, kWorldPictureRows);
    // The 31 tiles of the row are split at the window edge. With tx = 5, picture columns 5 to 31
    // fill 27 slots from column 5, and columns 32 to 35 fill the other 4 from column 0. With e = 1
    // the second job has width 0 and copies nothing.
    const int e = Mod(tx, kWorldMapWindowTiles);
    const int column = Mod(tx, kWorldPictureColumns);
    if (e == 0) {
      QueueJob(screen, column, sourceRow, 0, row, kRowJobWidth, 1);
    } else {
      QueueJob(screen, column, sourceRow, e, row, kWorldMapWindowTiles - e, 1);
      QueueJob(screen, column - e + kWorldMapWindowTiles, sourceRow, kWorldMapWindowTiles, row, e - 1, 1);
    }
    s->previousTileY = static_cast<int8_t>(ty);
  }
}

// The tile position must be set before the reload and edge steps, which read it, and compared with
// the previous one before that is overwritten. The stored camera is the limited one, which the
// icons then use.
void StepWorldMapScreen(Proc* screen) {
  WorldMapScreen* s = WorldMapScreenOf(screen);
  const WorldMapState& state = GetWorldMapState();
  int x = state.cameraX;
  int y = state.cameraY;
  x = x < 0 ? 0 : (x > kWorldMapCameraMaxX ? kWorldMapCameraMaxX : x);
  y = y < 0 ? 0 : y;
  s->tileX = static_cast<int8_t>(x / 8);
  s->tileY = static_cast<int8_t>(y / 8);
  ReloadPictureIfAsked(screen);
  QueueWorldMapScreenEdges(screen);
  // The full pixel position can be used as it is: the 32-tile map repeats every 256 pixels, just
  // as the slots repeat every 32 tiles.
  SetBgScroll(kWorldMapScreenBg, x, y);
  s->cameraX = static_cast<int16_t>(x);
  s->cameraY = static_cast<int16_t>(y);
  s->camera32X = x;
  s->camera32Y = y;
}

bool QueueWorldMapTileCopy(Proc* copier, const WorldMapTileCopyJob& job) {
  if (!copier) return false;
  WorldMapScreenCopier* c = CopierOf(copier);
  // The count is tested before the write, so a full queue keeps its eight jobs and refuses the new
  // one.
  if (c->count >= kWorldMapTileCopyJobCapacity) {
    if (!sFullQueueLogged) {
      sFullQueueLogged = true;
      LogWarning("world map: the tile copy queue is full; a copy was dropped, further ones are not logged");
    }
    return false;
  }
  c->jobs[c->count++] = job;
  return true;
}

// Jobs run in the order they were queued, so where two overlap the later one stays. Each row goes
// through CopyPictureRow separately, which lets a job run past window row 31 and continue at row
// 0.
void CopyWorldMapScreenTiles(Proc* copier) {
  WorldMapScreenCopier* c = CopierOf(copier);
  for (int i = 0; i < c->count; ++i) {
    const WorldMapTileCopyJob& job = c->jobs[i];
    for (int j = 0; j < job.rows; ++j) {
      CopyPictureRow(c->picture, job.sourceRow + j, job.sourceColumn, job.windowRow + j, job.windowColumn,
                     job.width);
    }
  }
  c->count = 0;
}

// --- Node icons.

Proc* StartWorldMapNodeIcons(int tree, int tileValue, int palette, int secondParameter, Proc* screen) {
  Proc* proc = ProcSpawn(kWorldMapNodeIconsScript, tree);
  WorldMapNodeIcons* icons = IconsOf(proc);
  *icons = {};
  icons->tileValue = tileValue;
  icons->palette = static_cast<uint8_t>(palette);
  icons->secondParameter = static_cast<uint8_t>(secondParameter);
  // The icons draw from the start; only the region map turns them off and on.
  icons->flags = kNodeIconsDraw;
  icons->screen = screen;
  // The animation is created only if its data can be found in the ROM. Without it the marker stays
  // null and the icons are still drawn.
  if (RomData(kWorldMapMarkerAnimationAddress, 4)) {
    icons->marker =
        SpriteAnimCreate(ConsoleAddress<const void>(kWorldMapMarkerAnimationAddress), kWorldMapMarkerLayer);
  }
  if (icons->marker) {
    SpriteAnimSetAnimation(icons->marker, 1);
    // Dividing bytes by 32 gives a tile number, and the marker's tiles start 0x1000 / 32 = 128
    // tiles after the icons'. With tileValue 0x2000 and palette 3 this is 384 + 12288 + 2048 =
    // 14720.
    icons->marker->tileBase =
        static_cast<uint16_t>((tileValue + 0x1000) / 32 + palette * 4096 + kIconPriority);
  }
  return proc;
}

void StartWorldMapNodeIconsDrawing(Proc* icons) { IconsOf(icons)->flags |= kNodeIconsDraw; }
// This hides the marker as well, since drawing returns before reaching it, but the marker's own
// flag is kept for when drawing resumes.
void StopWorldMapNodeIconsDrawing(Proc* icons) {
  IconsOf(icons)->flags &= static_cast<uint8_t>(~kNodeIconsDraw);
}

void DrawWorldMapNodeIcons(Proc* proc) {
  const WorldMapNodeIcons* icons = IconsOf(proc);
  if (!(icons->flags & kNodeIconsDraw)) return;
  int cameraX;
  int cameraY;
  DrawCameraOf(icons->screen, &cameraX, &cameraY);
  const WorldMapState& state = GetWorldMapState();
  const int tileBase = icons->tileValue / 32 + icons->palette * 4096 + kIconPriority;
  for (int node = 0; node < kWorldMapNodeCount; ++node) {
    if (!(state.nodeStates[node] & kWorldMapNodeShown)) continue;
    const WorldMapNodeDef* def = GetWorldMapNodeDef(node);
    const WorldMapNodeIconDef* icon = GetWorldMapNodeIcon(node, state.nodeStates[node] & kWorldMapNodeMarked);
    const int y = def->y - (icon->anchorY + cameraY);
    // Positions down to -32 are kept, so an icon can slide in from the top or left edge, and the
    // far limits lie 32 pixels beyond the display.
    if (y < -32 || y >= 192) continue;
    const int x = def->x - (icon->anchorX + cameraX);
    if (x < -32 || x >= 272) continue;
    // Sprite positions have 9 bits across and 8 down, so negative ones are stored wrapped: x = -5
    // becomes 507 and y = -5 becomes 251.
    QueueSpriteUnclipped(kWorldMapIconLayer, x & 0x1FF, (y & 0xFF) | TranslucentBits(icons, node),
                         icon->sprite, tileBase + icon->tileOffset);
  }
  if (!(icons->flags & kNodeIconsDrawMarker) || !icons->marker) return;
  const int node = icons->markedNode;
  const WorldMapNodeDef* def = GetWorldMapNodeDef(node);
  // Leaving here also keeps a node number without a definition from being used as an index into
  // nodeStates below.
  if (!def) return;
  const WorldMapNodeIconDef* icon = GetWorldMapNodeIcon(node, state.nodeStates[node] & kWorldMapNodeMarked);
  // The marker's offset counts from the icon's top left corner, so it follows the icon variant
  // chosen by the node's marked state.
  const int y = def->y - (icon->anchorY + cameraY) + icon->markerY;
  if (y < -32 || y >= 192) return;
  const int x = def->x - (icon->anchorX + cameraX) + icon->markerX;
  if (x < -32 || x > 271) return;
  SpriteAnimDisplay(icons->marker, x & 0x1FF, (y & 0xFF) | TranslucentBits(icons, node));
}

// Does nothing while no icon process runs. With show false only the node changes; a marker already
// being drawn moves there and stays visible.
void SetWorldMapNodeMarker(int node, bool show) {
  Proc* proc = ProcFindByScript(kWorldMapNodeIconsScript);
  if (!proc) return;
  WorldMapNodeIcons* icons = IconsOf(proc);
  icons->markedNode = static_cast<uint8_t>(node);
  if (show) icons->flags |= kNodeIconsDrawMarker;
}

// --- Camera glides.

uint8_t& WorldMapScrollState() {
  Proc* main = FindWorldMapMainProc();
  return main != nullptr ? WorldMapMainOf(main)->scrollState : sScrollState;
}

void StartWorldMapScroll(int fromX, int fromY, int toX, int toY, int frames, int delay) {
  Proc* main = FindWorldMapMainProc();
  Proc* parent = main && ProcIsLive(main) ? main : ProcTree(3);
  const WorldMapState& state = GetWorldMapState();
  // One negative start coordinate replaces both, so a start is never mixed from an argument and
  // the camera. This comes before the toX test, which may copy the resolved fromX.
  if (fromX < 0 || fromY < 0) {
    fromX = state.cameraX;
    fromY = state.cameraY;
  }
  if (toX < 0) toX = fromX;
  Proc* proc = ProcSpawn(kGmapScrollManageScript, parent);
  WorldMapScroll* scroll = ScrollOf(proc);
  *scroll = {};
  scroll->doneFlags = &WorldMapScrollState();
  scroll->doneBit = kWorldMapScrollDone;
  scroll->power = 1;
  scroll->fromX = static_cast<int16_t>(fromX);
  scroll->fromY = static_cast<int16_t>(fromY);
  scroll->toX = static_cast<int16_t>(toX);
  scroll->toY = static_cast<int16_t>(toY);
  scroll->duration = frames * 4096;
  scroll->elapsed = 0;
  scroll->delay = static_cast<int16_t>(delay);
  // The camera jumps to the start at once, so it already rests there while the delay counts down.
  SetCamera(fromX, fromY);
  // Clearing the bit marks the glide as running; left set from an earlier glide, it would end this
  // one on its first step after the delay.
  WorldMapScrollState() &= static_cast<uint8_t>(~kWorldMapScrollDone);
}

Proc* FindGmapScrollManage() { return ProcFindByScript(kGmapScrollManageScript); }

// The answer comes from the shared bit, not from a search for the process, so a clear bit counts
// as running.
bool IsWorldMapScrollRunning() { return (WorldMapScrollState() & kWorldMapScrollDone) == 0; }

// Ending the processes first runs their end handler, which moves the camera to the target. The bit
// is then set here too, so it is also set when no glide was running.
void EndWorldMapScroll() {
  ProcTerminateAllByScript(kGmapScrollManageScript);
  WorldMapScrollState() |= kWorldMapScrollDone;
}
