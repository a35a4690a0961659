/*
 * Draws the world map's cursor and moves it, in two processes that meet only in the shared
 * world-map state. The cursor process copies the position from that state every frame, subtracts
 * the camera, queues a sprite and steps the cursor's colour. The glide process writes the same
 * position along an eased path and ends itself on arrival. Both start functions fill the process's
 * record after spawning it, so the record must be complete before the per-frame routine reads it.
 */
#include "flow/world_map_cursor.h"

#include "engine/core/curves.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/ui/common.h"
#include "flow/world_map.h"
#include "flow/world_map_screen.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"

namespace {

constexpr int kCursorPriority = 0x800;  // attribute 2: priority 2
constexpr int kCursorAbovePoint = 16;
constexpr int kPixel = 256;  // the record's cursor unit
// One object entry followed by its three attributes: a square shape with size 1, which is 16×16
// pixels.
constexpr uint16_t kCursorSprite16x16[] = {1, 0, 1 << kSpriteSizeShift, 0};

WorldMapCursor* CursorOf(Proc* proc) { return ProcUserArea<WorldMapCursor>(proc); }
WorldMapCursorGlide* GlideOf(Proc* proc) { return ProcUserArea<WorldMapCursorGlide>(proc); }

// The step's cursor colour into colour 14 of the cursor's bank; without the
// colours in the ROM the bank is left as it is (logged once).
void LoadCursorColor(const WorldMapCursor* cursor) {
  const uint16_t* colors =
      RomData<uint16_t>(kWorldMapCursorColorsAddress, kWorldMapCursorColorCount * sizeof(uint16_t));
  if (!colors) {
    // Shared by all calls, because this path is taken again at every colour step and would
    // otherwise repeat the warning.
    static bool logged;
    if (!logged) {
      logged = true;
      LogWarning("world-map cursor: its colours lie outside the ROM; the cursor keeps its palette");
    }
    return;
  }
  gPaletteBuffer[(kFirstSpritePalette + cursor->palette) * kColorsPerPalette + kWorldMapCursorColorIndex] =
      colors[cursor->colorStep];
  RequestPaletteUpload();
}

// The camera the background screen drew this frame.
void CursorCamera(const WorldMapCursor* cursor, int* x, int* y) {
  Proc* screen = cursor->screen;
  // The screen pointer is kept across frames, so its process may have ended or its place may hold
  // another script. Both checks must pass before its user area can be read as a screen record;
  // otherwise the camera comes from the world map's own draw camera.
  if (screen && ProcIsLive(screen) && screen->scriptStart == kGmapScreenScript) {
    *x = WorldMapScreenOf(screen)->cameraX;
    *y = WorldMapScreenOf(screen)->cameraY;
    return;
  }
  GetWorldMapDrawCamera(x, y);
}

void PutCursorOnTarget(const WorldMapCursorGlide* glide) {
  WorldMapState& state = GetWorldMapState();
  state.cursorX = glide->toX;
  state.cursorY = glide->toY;
}

// Counts the frame first, so a duration of 1 or less lands on the target in the first step.
void GlideStep(Proc* proc) {
  WorldMapCursorGlide* glide = GlideOf(proc);
  ++glide->elapsed;
  if (glide->elapsed >= glide->duration) {
    // Returning here matters: the interpolation below would overwrite the exact target just
    // stored.
    ProcTerminate(proc);  // its on-end puts the cursor on the target
    return;
  }
  // The eased fraction is in 4096ths. From pixel 100 to 200, fromX and deltaX are both 25600; at f
  // = 2048 the cursor is at 25600 + 12800 = 38400, pixel 150. The product fits 32 bits while the
  // distance stays below 2048 pixels.
  const int32_t f = PowerEaseOut12(glide->elapsed, glide->duration, glide->power);
  WorldMapState& state = GetWorldMapState();
  state.cursorX = glide->fromX + glide->deltaX * f / 4096;
  state.cursorY = glide->fromY + glide->deltaY * f / 4096;
}

void GlideOnEnd(Proc* proc) { PutCursorOnTarget(GlideOf(proc)); }

}  // namespace

constexpr ProcCommand kGmapCursorScript[] = {
    // The start fills the record before the first frame reads it.
    ProcCmdName("GmapCursor"),       ProcCmdSetTag(kWorldMapProcTag),       ProcCmdYield(),
    ProcCmdCall(WorldMapCursorInit), ProcCmdSetRoutine(DrawWorldMapCursor), ProcCmdEnd(),
};

// The script only registers the on-end and halts, which keeps the process alive; the movement
// comes from the routine that StartWorldMapCursorGlide attaches.
constexpr ProcCommand kGmapMoveCursorScript[] = {
    ProcCmdName("Gmap Move Cursor"),
    ProcCmdSetTag(kWorldMapProcTag),
    ProcCmdSetOnEnd(GlideOnEnd),
    ProcCmdHalt(),
    ProcCmdEnd(),
};

// tileValue is a byte offset into sprite tiles, not a tile number; the draw divides it by 32. The
// palette counts from the first sprite bank.
Proc* StartGmapCursor(int tree, int tileValue, int palette, Proc* screen) {
  Proc* proc = ProcSpawn(kGmapCursorScript, tree);
  WorldMapCursor* cursor = CursorOf(proc);
  *cursor = WorldMapCursor{};
  cursor->tileValue = tileValue;
  cursor->palette = static_cast<uint8_t>(palette);
  cursor->screen = screen;
  return proc;
}

void WorldMapCursorInit(Proc* proc) {
  WorldMapCursor* cursor = CursorOf(proc);
  cursor->colorStep = 0;
  // Must be nonzero before the first draw, which decrements it before testing for 0.
  cursor->colorTimer = kWorldMapCursorColorFrames;
  LoadCursorColor(cursor);
}

void DrawWorldMapCursor(Proc* proc) {
  WorldMapCursor* cursor = CursorOf(proc);
  const WorldMapState& state = GetWorldMapState();
  cursor->shown = state.cursorShown;
  cursor->x = state.cursorX;
  cursor->y = state.cursorY;
  if (cursor->shown > 0) {
    int cameraX;
    int cameraY;
    CursorCamera(cursor, &cameraX, &cameraY);
    // Dividing by 256 drops the fraction before the camera is taken off. A cursor at y 20480 is at
    // pixel 80; with the camera at 20 the sprite goes to 80 - 16 - 20 = 44, standing above its
    // point.
    const int x = cursor->x / kPixel - cameraX;
    const int y = cursor->y / kPixel - kCursorAbovePoint - cameraY;
    // Builds attribute 2 from tile, palette and priority: offset 0x400 is tile 0x20, palette 3
    // adds 0x3000 and the priority 0x800, giving 0x3820.
    QueueSprite(kWorldMapCursorLayer, x, y, kCursorSprite16x16,
                cursor->tileValue / 32 + cursor->palette * 4096 + kCursorPriority);
  }
  // Outside the shown test, so the colour cycle keeps running while the cursor is hidden. The step
  // wraps to 0 after the last colour.
  if (--cursor->colorTimer == 0) {
    cursor->colorStep = static_cast<uint8_t>((cursor->colorStep + 1) % kWorldMapCursorColorCount);
    LoadCursorColor(cursor);
    cursor->colorTimer = kWorldMapCursorColorFrames;
  }
  cursor->previousX = cursor->x;
  cursor->previousY = cursor->y;
}

Proc* StartWorldMapCursorGlide(const WorldMapPoint* from, WorldMapPoint to, int duration, int power,
                               Proc* parent) {
  Proc* proc = ProcSpawn(kGmapMoveCursorScript, parent ? parent : ProcTree(3));
  WorldMapCursorGlide* glide = GlideOf(proc);
  const WorldMapState& state = GetWorldMapState();
  glide->duration = duration;
  glide->elapsed = 0;
  // Points come in whole pixels and are scaled up; without a starting point the glide begins at
  // the cursor's present position, fraction included. The state itself is not touched until the
  // first step.
  glide->fromX = from ? from->x * kPixel : state.cursorX;
  glide->fromY = from ? from->y * kPixel : state.cursorY;
  glide->toX = to.x * kPixel;
  glide->toY = to.y * kPixel;
  glide->power = power;
  glide->deltaX = glide->toX - glide->fromX;
  glide->deltaY = glide->toY - glide->fromY;
  // Attached last, so GlideStep finds the duration, start and deltas already filled in.
  ProcSetRoutine(proc, GlideStep);
  return proc;
}

// Matches by script, so it sees a glide under whichever parent it was started.
bool IsWorldMapCursorGliding() { return ProcFindByScript(kGmapMoveCursorScript) != nullptr; }

void EndWorldMapCursorGlide() { ProcTerminateAllByScript(kGmapMoveCursorScript); }
