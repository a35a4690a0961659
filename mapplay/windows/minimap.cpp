/*
 * Draws the battle map as a small picture of 4 x 4 pixel cells on background layers 0 and 1, and
 * lets the player move the map camera from it. A proc script fixes the order: render once, zoom
 * in, update each frame until a closing key, zoom out, then restore the graphics and resume game
 * logic. The zoom routines turn a rectangle into a table of window spans, one per scanline, and
 * the horizontal-blank hook feeds that table to the window register. The stages share the proc's
 * user area, the line tables and the work buffer, so they cannot be reordered freely.
 */
#include "mapplay/windows/minimap.h"

#include <algorithm>
#include <cstring>

#include "engine/core/curves.h"
#include "engine/core/ewram_data.h"
#include "engine/core/interrupts.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_clock.h"
#include "engine/core/play_state.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/copy.h"
#include "engine/graphics/tilemaps.h"
#include "engine/sound/music_player.h"
#include "engine/text/font.h"
#include "engine/ui/common.h"
#include "engine/ui/window.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_screen_state.h"

// One table is built while the other is shown. ZoomStep swaps building and finished, and the hook
// moves inUse to the finished table only outside the picture lines, so a swap cannot change the
// shape halfway down a frame.
EWRAM_DATA MinimapWindowLines gMinimapWindowLines;

// Index of the brightness variant for each step of the unit dots' flash. A step lasts 4 frames, so
// the cycle takes 64: a rise to 7 in two steps, then a slow fall. The largest entry must stay
// below kMinimapFlashVariants.
const uint8_t MinimapDotFlashTable[16] = {0, 4, 7, 6, 5, 4, 3, 2, 2, 1, 1, 1, 0, 0, 0, 0};
// Added to a base of 16 for the view frame's grey, so values must stay within 0 to 15 to fit a
// 5-bit channel.
const uint8_t MinimapFramePulse[32] = {0,  1,  2,  3,  4,  5,  6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
                                       15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5,  4,  3,  2,  1,  0};

namespace {

constexpr uint32_t kMinimapTileSet = 0x08AEC3A8;  // compressed; piece n = top-left 4 x 4 of tile n
constexpr uint32_t kMinimapTerrainPalette = 0x08AEC780;
constexpr uint32_t kMinimapUnitPalette = 0x08AEC7A0;
constexpr uint32_t kMinimapVramBase = kVramBase;
constexpr uint32_t kDefaultTileAddress = kVramBase + 0x20;  // tile 1 of character block 0

constexpr int kOpenSound = 120;
constexpr int kCloseSound = 121;
constexpr int kTerrainPalette = 3;
constexpr int kUnitPalette = 4;
constexpr int kFrameSpritePaletteColor = 256 + 14;  // sprite palette 0, colour 14
constexpr int kFrameSpriteTile = 40;
constexpr int kFrameSpriteLayer = 4;
constexpr int kTileFieldLimit = 1024;  // 10-bit tile numbers
constexpr int kCameraStep = 8;
constexpr int kCameraGrid = 16;

constexpr int kCenterX = 120;
constexpr int kCenterY = 80;

// Unit-dot piece by faction (unit id >> 6).
constexpr uint8_t kUnitDotPiece[4] = {29, 31, 30, 0};

// Logged once: a map too big for the minimap's character space.
bool gMinimapBudgetLogged;

// Off the map reads as 0, which lets the neighbour tests run at the edges without checks of their
// own. Some callers give that 0 a meaning: ClassifyMinimapTile links terrain 21, 54 and 60 to it.
int Terrain(int x, int y) {
  if (x < 0 || y < 0 || x >= gBattleMapGrids.width || y >= gBattleMapGrids.height) return 0;
  return gBattleMapGrids.TerrainMap[y][x];
}

// The bounds check matters for maps of odd size, where the last 2 x 2 block reaches one cell past
// the edge.
int UnitAt(int x, int y) {
  if (x < 0 || y < 0 || x >= gBattleMapGrids.width || y >= gBattleMapGrids.height) return 0;
  return gBattleMapGrids.UnitMap[y][x];
}

// Bits 0 left, 1 right, 2 up, 3 down for the orthogonal neighbours that
// `same` accepts.
template <typename Same>
int Links(int x, int y, Same same) {
  // The result, 0 to 15, is added to the first piece of a group of 16. For example, matches on the
  // left and right give 1 + 2 = 3, so terrain 2 becomes piece 64 + 3 = 67.
  int links = 0;
  if (same(Terrain(x - 1, y))) links |= 1;
  if (same(Terrain(x + 1, y))) links |= 2;
  if (same(Terrain(x, y - 1))) links |= 4;
  if (same(Terrain(x, y + 1))) links |= 8;
  return links;
}

// Unlike the link test for terrain 21, this does not count 0, so the map's edge is not water to
// EdgePiece.
bool IsWater(int t) { return t == 21 || t == 22 || t == 54; }

// Chooses between pieces 16 and 24 from the four neighbours. The first match wins, so the order of
// the tests is the priority: with 19 on the left and 16 on the right, the result is 16, because
// the test for 19 comes first. With no known neighbour it is piece 0.
int BridgePiece(int x, int y) {
  const int left = Terrain(x - 1, y);
  const int right = Terrain(x + 1, y);
  const int up = Terrain(x, y - 1);
  const int down = Terrain(x, y + 1);
  const auto sideIs = [&](int t) { return left == t || right == t; };
  const auto endIs = [&](int t) { return up == t || down == t; };
  if (sideIs(19)) return 16;
  if (down == 19) return 24;
  if (up == 19 || sideIs(16)) return 24;
  if (endIs(16)) return 16;
  if (sideIs(22)) return 24;
  if (endIs(22)) return 16;
  if (sideIs(60)) return 24;
  if (endIs(60)) return 16;
  return 0;
}

// Returns 0 to 15, which the caller adds to 80. The direction in which the same terrain continues
// is found first, sideways before vertical before diagonal; then water on either side picks 0 to
// 7, terrain 15 on one side picks 12 to 15, and otherwise it is 8 to 11. With the same terrain on
// the left and water above, it gives 4, so piece 84.
int EdgePiece(int x, int y, int t) {
  const int left = Terrain(x - 1, y);
  const int right = Terrain(x + 1, y);
  const int up = Terrain(x, y - 1);
  const int down = Terrain(x, y + 1);
  const int upLeft = Terrain(x - 1, y - 1);
  const int upRight = Terrain(x + 1, y - 1);
  const int downLeft = Terrain(x - 1, y + 1);
  const int downRight = Terrain(x + 1, y + 1);
  if (left == t || right == t) {
    if (IsWater(up)) return 4;
    if (IsWater(down)) return 0;
    return up == 15 ? 12 : 8;
  }
  if (up == t || down == t) {
    if (IsWater(right)) return 2;
    if (IsWater(left)) return 6;
    return right == 15 ? 13 : 9;
  }
  if (downLeft == t || upRight == t) {
    if (IsWater(upLeft)) return 5;
    if (IsWater(downRight)) return 1;
    return upLeft == 15 ? 14 : 10;
  }
  if (downRight == t || upLeft == t) {
    if (IsWater(upRight)) return 3;
    if (IsWater(downLeft)) return 7;
    return upRight == 15 ? 15 : 11;
  }
  // A cell with no neighbour of its own kind is drawn as a plain sideways run.
  return 8;
}

// One 8 x 8 tile from four 4 x 4 pieces: top-left, top-right, bottom-left,
// bottom-right. A piece row is the first two bytes of a tile row.
void BuildQuadTile(uint8_t* tile, const uint8_t* set, const int pieces[4]) {
  for (int quadrant = 0; quadrant < 4; ++quadrant) {
    const uint8_t* piece = set + pieces[quadrant] * kTileBytes;
    // A tile row is 4 bytes, so the lower half starts at byte 16 and the right half 2 bytes in;
    // quadrant 3 starts at byte 18.
    uint8_t* out = tile + (quadrant / 2) * 16 + (quadrant % 2) * 2;
    for (int row = 0; row < 4; ++row) std::memcpy(out + row * 4, piece + row * 4, 2);
  }
}

// RenderMinimap calls this for every block that runs short, so the flag, which is never cleared
// here, keeps the log to one line.
void NoteBudgetOverflow() {
  if (gMinimapBudgetLogged) return;
  gMinimapBudgetLogged = true;
  LogWarning("minimap: the map needs more tiles than its layers can hold; the rest share a blank tile");
}

void ClearMinimapLayers(Proc*) {
  FillBgMap(BgMapBuffer(0), 0);
  FillBgMap(BgMapBuffer(1), 0);
  RequestBgMapUpload(3);
}

void PauseLogic(Proc*) { PauseLogicProcs(); }
void ResumeLogic(Proc*) { ResumeLogicProcs(); }

// Runs after the layers are cleared and a frame has passed, so the map entries no longer point at
// minimap tiles when the graphics are loaded again.
void RestoreMapGraphics(Proc*) {
  LoadWindowSkinSecondary();
  InitDefaultFont();
  LoadMapSpriteGraphics();
}

// Darkens only layers 2 and 3, the map behind; the minimap's own layers keep their full
// brightness.
void SetMinimapDarken(int level) {
  SetBlendFirstTargets(0, 0, 1, 1, 0);
  SetBlendSecondTargets(1, 1, 1, 1, 1);
  SetBlendBackdropSecond(1);
  SetBlendEffect(3, 0, 0, level);
}

void ResetMinimapLines() {
  MinimapWindowLines& lines = gMinimapWindowLines;
  ResetWindowLineTable(lines.tables[0]);
  ResetWindowLineTable(lines.tables[1]);
  lines.building = lines.tables[0];
  lines.finished = lines.tables[1];
  lines.inUse = lines.tables[1];
}

// One frame of the opening or closing. It scales and turns the minimap's outline, traces its four
// sides into the building table and publishes that by a swap. The caller must have set animStep to
// 0; steps 0 to kMinimapZoomSteps are all drawn, so the routine runs one frame more than that
// constant.
void ZoomStep(Proc* proc, bool zoomingIn) {
  MinimapProc* map = ProcUserArea<MinimapProc>(proc);
  const int s = map->animStep;
  SetBlendEffect(3, 0, 0, zoomingIn ? s / 4 : 4 - s / 4);
  const int32_t e =
      zoomingIn ? Interpolate(5, 0, 256, s, kMinimapZoomSteps) : Interpolate(2, 256, 0, s, kMinimapZoomSteps);
  // With e from 0 to 256 the angle goes from -64 to 0 when opening, and from 0 to 64 when closing,
  // so the shape keeps turning the same way. The mask wraps negative angles into the table: -64
  // reads entry 192.
  const int angle = (zoomingIn ? e / 4 - 64 : 64 - e / 4) & 255;
  const int16_t* sine = RomSineTable();
  const int32_t c = sine[angle + kRomCosineOffset];
  const int32_t n = sine[angle];
  const int w = map->halfWidth;
  const int h = map->halfHeight;
  const int corners[4][2] = {{-w, -h}, {w, -h}, {w, h}, {-w, h}};
  int points[4][2];
  for (int i = 0; i < 4; ++i) {
    const int32_t x = corners[i][0];
    const int32_t y = corners[i][1];
    // Arithmetic shifts of negative products, as the rotation needs.
    points[i][0] = ((e * (c * x - n * y)) >> 20) + kCenterX;
    // The shift of 20 removes 8 bits for the scale, whose full size is 256, and 12 for the sine
    // values.
    points[i][1] = ((e * (n * x + c * y)) >> 20) + kCenterY;
  }
  MinimapWindowLines& lines = gMinimapWindowLines;
  ResetWindowLineTable(lines.building);
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    AddWindowLineSpan(lines.building, points[i][0], points[i][1], points[j][0], points[j][1]);
  }
  std::swap(lines.building, lines.finished);
  if (++map->animStep > kMinimapZoomSteps) ProcStopRoutine(proc);
}

// Packs a span as the window register wants it, left edge in the high byte and right edge in the
// low one. Clamping to 240 keeps both within a byte: a span of 60 to 180 becomes 0x3CB4. A line no
// side crossed has right below left and gets the empty window.
uint16_t WindowBounds(WindowLineSpan span) {
  if (span.right < span.left) return kScanlineWindowEmpty;
  const int left = std::clamp<int>(span.left, 0, 240);
  const int right = std::clamp<int>(span.right, 0, 240);
  return static_cast<uint16_t>(left << 8 | right);
}

}  // namespace

// Each routine repeats every frame until it calls ProcStopRoutine, and only then does the script
// move on. The flash palettes are built after the zoom, once the rendering is done with the work
// buffer.
const ProcCommand kMinimapScript[] = {
    ProcCmdName("MINIMAP"),
    ProcCmdCall(PauseLogic),
    ProcCmdSleep(1),
    ProcCmdCall(ClearMinimapLayers),
    ProcCmdSleep(1),
    ProcCmdCall(OpenMinimap),
    ProcCmdCall(PlaceMinimap),
    ProcCmdCall(SetupMinimapWindow),
    ProcCmdSetRoutine(ZoomInMinimap),
    ProcCmdCall(BuildMinimapFlashPalettes),
    ProcCmdSetRoutine(UpdateMinimap),
    ProcCmdCall(BeginMinimapZoomOut),
    ProcCmdSetRoutine(ZoomOutMinimap),
    ProcCmdCall(CloseMinimap),
    ProcCmdCall(ClearMinimapLayers),
    ProcCmdSleep(1),
    ProcCmdCall(RestoreMapGraphics),
    ProcCmdCall(ResumeLogic),
    ProcCmdEnd(),
};

// This form runs on its own in tree 3; the blocking form below holds its parent until the script
// ends.
void StartMinimap() { ProcSpawn(kMinimapScript, 3); }
void StartMinimapBlocking(Proc* parent) { ProcSpawnBlocking(kMinimapScript, parent); }

// The variants lie over the start of the decompressed pieces, so after they are built
// RenderMinimap cannot run again until the tile set is decompressed anew.
uint16_t* MinimapFlashPalettes() { return reinterpret_cast<uint16_t*>(SharedWorkBuffer()); }

// Returns the piece number for a cell. Linked terrains own groups of 16, starting at 32, 48, 64,
// 80 and 96, so the tile set must reach piece 111. Terrain that is not listed falls to the group
// at 32, except for the values that draw piece 0.
int ClassifyMinimapTile(int x, int y) {
  const int t = Terrain(x, y);
  const auto same = [t](int n) { return n == t; };
  switch (t) {
    case 1: return 1;
    case 2: return 64 + Links(x, y, same);
    case 3:
    case 4:
    case 5:
    case 35:
    case 56: return 2;
    case 6:
    case 7: return 3;
    case 8: return 4;
    case 10: return 5;
    case 11:
    case 55: return 6;
    case 12:
    case 51: return 8;
    case 13: return 9;
    case 14:
    case 15: return 10;
    case 16:
      return 96 + Links(x, y, [](int n) { return n == 16 || n == 19 || n == 21 || n == 22 || n == 54; });
    case 17: return 11;
    case 18: return 20;
    case 19:
    case 52: return BridgePiece(x, y);
    case 21:
    case 22:
    case 47:
    case 53:
    case 54: {
      // Terrain 54 is treated as 21, and neighbours 0, 54 and 61 count as 21 too. So 21 joins up
      // with the map's edge, while 22, 47 and 53 link only to their own kind.
      const int self = t == 54 ? 21 : t;
      return 0x30 + Links(x, y, [self](int n) { return (n == 0 || n == 54 || n == 61 ? 21 : n) == self; });
    }
    case 23:
    case 24:
    case 62: return 12;
    case 29: return 13;
    case 30:
      // Makes a left and right pair: two cells side by side give 22 and 23, three give 22, 22, 23,
      // and a lone one gives 7.
      if (Terrain(x + 1, y) == 30) return 22;
      return Terrain(x - 1, y) == 30 ? 23 : 7;
    case 31: return 14;
    case 32:
    case 33: return 15;
    case 37: return 26;
    case 38:
    case 58: return 80 + EdgePiece(x, y, t);
    case 39:
    case 40:
    case 41: return 19;
    // Lies inside the group at 48 and equals its piece for links to the right and below (2 + 8).
    case 42: return 58;
    case 45: return Links(x, y, [](int n) { return n == 45; }) ? 18 : 17;
    case 49: return 25;
    case 59: return 27;
    case 60:
      return 48 + Links(x, y, [](int n) { return n == 60 || n == 0 || n == 23 || n == 26 || n == 63; });
    default:
      if (t == 0 || t == 9 || t == 20 || t == 36 || t == 48 || t == 50 || t >= 65) return 0;
      return 0x20 + Links(x, y, same);
  }
}

// Number of tiles that can be written from layer 0's tile base without reaching a background map.
// With the base at 0 and the lowest map at 0x6000, that is 0x6000 / 32 = 768 tiles. Maps below the
// base do not count, and 1024 is the cap.
int MinimapTileLimit() {
  // The tiles end where the first background map above them begins.
  const int tileBase = BgTileBaseOffset(0);
  int end = tileBase + kTileFieldLimit * kTileBytes;
  for (int bg = 0; bg < kBgCount; ++bg) {
    const int mapBase = BgMapBaseOffset(bg);
    if (mapBase >= tileBase) end = std::min(end, mapBase);
  }
  return (end - tileBase) / kTileBytes;
}

// Packs each 2 x 2 block of cells into one terrain tile on layer 1 and, if a unit stands there, a
// second tile on layer 0. Address 0 and a negative palette select the defaults. The decompressed
// pieces must already be in the work buffer, and the dots use the palette after the terrain's.
void RenderMinimap(uint32_t vramAddress, int palette) {
  const uint32_t tileBase = kMinimapVramBase + static_cast<uint32_t>(BgTileBaseOffset(0));
  int t = static_cast<int>(((vramAddress ? vramAddress : kDefaultTileAddress) - tileBase) / kTileBytes);
  const int p = palette < 0 ? kTerrainPalette : palette;
  // The last tile the layers can reach stays blank for the blocks past the
  // budget.
  const int blank = MinimapTileLimit() - 1;
  bool blankCleared = false;
  const uint8_t* set = SharedWorkBuffer();
  uint16_t* dots = BgMapBuffer(0);
  uint16_t* terrain = BgMapBuffer(1);
  // Rounded up so that an odd last column or row still gets a block.
  const int blockColumns = (gBattleMapGrids.width + 1) / 2;
  const int blockRows = (gBattleMapGrids.height + 1) / 2;
  for (int by = 0; by < blockRows; ++by) {
    for (int bx = 0; bx < blockColumns; ++bx) {
      const int x = bx * 2;
      const int y = by * 2;
      const int cells[4][2] = {{x, y}, {x + 1, y}, {x, y + 1}, {x + 1, y + 1}};
      // A map row holds 32 entries, so the minimap has room for 32 blocks, or 64 cells, across.
      const int entry = by * 32 + bx;
      dots[entry] = 0;
      if (t >= blank) {
        NoteBudgetOverflow();
        if (!blankCleared) {
          std::memset(ConsoleAddress<uint8_t>(tileBase + blank * kTileBytes), 0, kTileBytes);
          blankCleared = true;
        }
        terrain[entry] = static_cast<uint16_t>((p << 12) + blank);
        continue;
      }
      int pieces[4];
      bool units = false;
      for (int i = 0; i < 4; ++i) {
        pieces[i] = ClassifyMinimapTile(cells[i][0], cells[i][1]);
        if (UnitAt(cells[i][0], cells[i][1])) units = true;
      }
      BuildQuadTile(ConsoleAddress<uint8_t>(tileBase + t * kTileBytes), set, pieces);
      terrain[entry] = static_cast<uint16_t>((p << 12) + t);
      // Room for only one more tile: the terrain is kept and the dots are dropped, so the blank
      // tile is not overwritten.
      if (units && t + 1 >= blank) {
        NoteBudgetOverflow();
        units = false;
      }
      if (!units) {
        t += 1;
        continue;
      }
      for (int i = 0; i < 4; ++i) {
        const int id = UnitAt(cells[i][0], cells[i][1]);
        // The top two bits of the unit id choose the dot: id 0x45 gives index 1, piece 31.
        pieces[i] = id ? kUnitDotPiece[(id >> 6) & 3] : 0;
      }
      BuildQuadTile(ConsoleAddress<uint8_t>(tileBase + (t + 1) * kTileBytes), set, pieces);
      // With palette 3 and t = 9, the terrain entry is 0x3009 and this one 0x400A.
      dots[entry] = static_cast<uint16_t>(((p + 1) << 12) + t + 1);
      t += 2;
    }
  }
}

void OpenMinimap(Proc* proc) {
  if (!SoundEffectsOff()) StartSong(kOpenSound);
  MinimapProc* map = ProcUserArea<MinimapProc>(proc);
  map->cameraMoved = 0;
  // Half of the picture's size in pixels: at 4 pixels a cell, a map 15 wide is 60 across, so 30.
  map->halfWidth = static_cast<int16_t>(2 * gBattleMapGrids.width);
  map->halfHeight = static_cast<int16_t>(2 * gBattleMapGrids.height);
  Decompress(ConsoleAddress<const uint8_t>(kMinimapTileSet), SharedWorkBuffer());
  LoadPaletteData(ConsoleAddress<const uint8_t>(kMinimapTerrainPalette), kTerrainPalette * 32, 32);
  LoadPaletteData(ConsoleAddress<const uint8_t>(kMinimapUnitPalette), kUnitPalette * 32, 32);
  RenderMinimap(0, -1);
  RequestBgMapUpload(3);
}

// Centres the picture, or for a tall map slides it with the camera. UpdateMinimap calls it every
// frame because the camera can move.
void PlaceMinimap(Proc* proc) {
  MinimapProc* map = ProcUserArea<MinimapProc>(proc);
  const int width = gBattleMapGrids.width;
  const int height = gBattleMapGrids.height;
  map->left = kCenterX - 2 * width;
  if (height < kMinimapTallMap) {
    map->top = kCenterY - 2 * height;
  } else {
    // The top shows at y 8 with the camera at the top, the bottom at y 152
    // with it at the bottom.
    const int maxY = gMapScreenState.cameraMaxY;
    // For a height of 50 the slide is 4 * 50 - 144 = 56 pixels: top goes from 8 to -48, where the
    // bottom edge is at -48 + 200 = 152. The test avoids a division by zero when the camera cannot
    // move vertically.
    map->top = 8 - (maxY > 0 ? gMapScreenState.cameraY * (4 * height - 144) / maxY : 0);
  }
  // The scroll registers say which picture point shows at the screen's corner, hence the negative
  // position.
  SetBgScroll(0, -map->left, -map->top);
  SetBgScroll(1, -map->left, -map->top);
}

void SetupMinimapWindow(Proc* proc) {
  ResetMinimapLines();
  DisplayRegisterShadow& s = gDisplayRegisterShadow;
  // Turns on window 0 and turns off window 1 and the sprite window.
  s.displayControl = static_cast<uint16_t>((s.displayControl & ~0xE000) | 0x2000);
  s.windowIn = static_cast<uint16_t>((s.windowIn & 0xFF00) | 0x3F);
  // Leaving layers 0 and 1 out here is what hides the minimap outside the zooming shape.
  s.windowOut = static_cast<uint16_t>((s.windowOut & 0xFF00) | 0x3C);  // BG2, BG3, sprites, effects
  s.windowH[0] = static_cast<uint16_t>(240 << 8 | 0);
  s.windowV[0] = static_cast<uint16_t>(0 << 8 | 160);
  SetMinimapDarken(0);
  ProcUserArea<MinimapProc>(proc)->animStep = 0;
  // Installed last, because the hook reads the table pointers that ResetMinimapLines sets.
  SetHBlankHookA(MinimapHBlankHook);
}

void ZoomInMinimap(Proc* proc) { ZoomStep(proc, true); }
void ZoomOutMinimap(Proc* proc) { ZoomStep(proc, false); }

void MinimapHBlankHook() {
  MinimapWindowLines& lines = gMinimapWindowLines;
  const int line = Reg16(kRegLineCounter);
  if (line >= kScanlineLines) {
    lines.inUse = lines.finished;
    Reg16(kRegWindowH) = WindowBounds(lines.inUse[0]);
  } else if (line != kScanlineLines - 1) {
    Reg16(kRegWindowH) = WindowBounds(lines.inUse[line + 1]);
  }
}

// Makes copies of the unit palette, each 3 steps per channel brighter than the one before, capped
// at 31: a channel of 20 in variant 4 would be 32 and becomes 31. Colour 0 is copied unchanged. It
// must run before UpdateMinimap, which overwrites the palette slot read here.
void BuildMinimapFlashPalettes(Proc*) {
  const uint16_t* units = &gPaletteBuffer[kUnitPalette * 16];
  uint16_t* variants = MinimapFlashPalettes();
  for (int k = 0; k < kMinimapFlashVariants; ++k) {
    variants[k * 16] = units[0];
    for (int color = 1; color < 16; ++color) {
      int value = 0;
      for (int shift : {0, 5, 10}) {
        const int channel = std::min(31, (units[color] >> shift & 31) + 3 * k);
        value |= channel << shift;
      }
      variants[k * 16 + color] = static_cast<uint16_t>(value);
    }
  }
}

void UpdateMinimap(Proc* proc) {
  MinimapProc* map = ProcUserArea<MinimapProc>(proc);
  const uint32_t frame = ReadPlayFrameCounter();
  LoadPaletteData(MinimapFlashPalettes() + MinimapDotFlashTable[(frame >> 2) % 16] * 16, kUnitPalette * 32,
                  32);
  const int k = MinimapFramePulse[frame % 32];
  gPaletteBuffer[kFrameSpritePaletteColor] = static_cast<uint16_t>((16 + k) | (16 + k) << 5 | (16 + k) << 10);
  RequestPaletteUpload();

  PlaceMinimap(proc);
  MapScreenState& screen = gMapScreenState;
  // A 16-pixel map cell is 4 pixels here, so camera distances are divided by 4 and the screen's
  // view measures 60 x 40.
  const int fx = screen.cameraX / 4 + map->left;
  const int fy = screen.cameraY / 4 + map->top;
  struct Corner {
    int dx, dy, flips;
  };
  // The 8 x 8 corners sit one pixel outside the 60 x 40 view: 53 + 8 = 61 and 33 + 8 = 41.
  static constexpr Corner kCorners[4] = {
      {-1, -1, kFlipNone}, {53, -1, kFlipH}, {-1, 33, kFlipV}, {53, 33, kFlipH | kFlipV}};
  for (const Corner& corner : kCorners) {
    QueueSprite(kFrameSpriteLayer, fx + corner.dx, fy + corner.dy, SpritePieceList(kPiece8x8, corner.flips),
                kFrameSpriteTile);
  }

  const uint16_t held = gKeyState->held;
  const bool onGrid = screen.cameraX % kCameraGrid == 0 && screen.cameraY % kCameraGrid == 0;
  // Keys are read only when the camera is on a cell boundary. Between cells the stored step
  // carries on, so each move covers a full 16 pixels in two frames. Right wins over left and down
  // over up.
  if (onGrid) {
    map->stepX = (held & kKeyRight) ? kCameraStep : (held & kKeyLeft) ? -kCameraStep : 0;
    map->stepY = (held & kKeyDown) ? kCameraStep : (held & kKeyUp) ? -kCameraStep : 0;
    if (map->stepX || map->stepY) map->cameraMoved = 1;
  }
  screen.cameraX = static_cast<int16_t>(std::clamp<int>(screen.cameraX + map->stepX, 0, screen.cameraMaxX));
  screen.cameraY = static_cast<int16_t>(std::clamp<int>(screen.cameraY + map->stepY, 0, screen.cameraMaxY));

  // While L or R is held, the terrain layer is mixed half and half with what lies behind it. The
  // other branch need not reset the second targets, since darkening uses only the first.
  if (held & (kKeyL | kKeyR)) {
    SetBlendFirstTargets(0, 1, 0, 0, 0);
    SetBlendSecondTargets(0, 0, 1, 1, 1);
    SetBlendEffect(1, 8, 8, 0);
  } else {
    SetBlendFirstTargets(0, 0, 1, 1, 0);
    SetBlendEffect(3, 0, 0, 4);
  }

  const bool nowOnGrid = screen.cameraX % kCameraGrid == 0 && screen.cameraY % kCameraGrid == 0;
  // Closing waits for a cell boundary, so CloseMinimap can divide the camera position by 16
  // without a remainder.
  if (nowOnGrid && (gKeyState->newPresses & (kKeyB | kKeyStart))) ProcStopRoutine(proc);
}

void BeginMinimapZoomOut(Proc* proc) {
  if (!SoundEffectsOff()) StartSong(kCloseSound);
  SetMinimapDarken(4);
  ResetMinimapLines();
  ProcUserArea<MinimapProc>(proc)->animStep = 0;
}

void CloseMinimap(Proc* proc) {
  const MinimapProc* map = ProcUserArea<MinimapProc>(proc);
  // Puts the cursor near the middle of the 15 x 10 cells in view: a camera at (32, 48) gives tile
  // (9, 8). If no direction was pressed, the cursor stays where it was.
  if (map->cameraMoved) SetCursorTile(gMapScreenState.cameraX / 16 + 7, gMapScreenState.cameraY / 16 + 5);
  ClearHBlankHook();
  // The window and the darkening go with the picture; the map behind shows
  // plainly again.
  DisplayRegisterShadow& s = gDisplayRegisterShadow;
  s.displayControl = static_cast<uint16_t>(s.displayControl & ~0xE000);
  ClearBlendEffect();
}
