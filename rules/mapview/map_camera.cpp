#include "rules/mapview/map_camera.h"

#include <algorithm>

#include "engine/core/key_state.h"
#include "engine/core/play_clock.h"
#include "engine/core/play_state.h"
#include "engine/core/ram_layout.h"
#include "engine/display/icons.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/copy.h"
#include "engine/text/font.h"
#include "engine/ui/common.h"
#include "engine/ui/window.h"
#include "events/event_flags.h"
#include "events/text/face_slots.h"
#include "flow/world_map.h"
#include "mapplay/ai/ai_phase.h"
#include "mapplay/battle_map_main.h"
#include "mapplay/camera_glide.h"
#include "port/core/lifecycle.h"
#include "port/core/memory_map.h"
#include "port/core/video_writes.h"
#include "rules/chapter_data.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_cursor_shapes.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/unit_table.h"

namespace {

// (dx, dy) by the d-pad bits 4-7 of a key word.
constexpr int8_t kDirections[16][2] = {
    {0, 0}, {1, 0}, {-1, 0}, {0, 0}, {0, -1}, {1, -1}, {-1, -1}, {0, 0},
    {0, 1}, {1, 1}, {-1, 1}, {0, 0}, {0, 0},  {0, 0},  {0, 0},   {0, 0},
};
constexpr uint16_t kDpadMask = 0xF0;
constexpr int kCursorSound = 101;
constexpr int kRangeLimit = 120;  // movement-grid values from here are out of reach

constexpr int kMarginLeft = 48;
constexpr int kMarginRight = 176;
constexpr int kMarginTop = 32;
constexpr int kMarginBottom = 112;

constexpr int kMapCursorLayer = 4;
constexpr int kCursorTileBase = 2;
constexpr int kTrailTileBase = 36;
constexpr int kCursorMarkerTileBase = 0;

// Where style 2 last drew the cursor, and on which play frame.
struct CursorTrail {
  int16_t x;
  int16_t y;
  uint32_t frame;
  uint8_t drawn;  // 0 until the first draw
};
CursorTrail gCursorTrail;

int MapWidth() { return gBattleMapGrids.width; }
int MapHeight() { return gBattleMapGrids.height; }

// Off the map the movement grid counts as unreached.
int MovementAt(int x, int y) {
  uint8_t** grid = gBattleMapGrids.MovementMap;
  if (!grid || x < 0 || y < 0 || x >= MapWidth() || y >= MapHeight()) return 255;
  return grid[y][x];
}

int Mod16(int value) { return value & 15; }

bool GlideRunning() { return ProcFindByScript(kCameraGlideScript) != nullptr; }

bool StartGlideTo(Proc* parent, int targetX, int targetY, int tileX, int tileY) {
  const MapScreenState& s = gMapScreenState;
  if ((s.cameraX == targetX && s.cameraY == targetY) || GlideRunning()) return false;
  const CameraGlideState glide{.targetX = static_cast<int16_t>(targetX),
                               .targetY = static_cast<int16_t>(targetY),
                               .startX = s.cameraX,
                               .startY = s.cameraY,
                               .tileX = static_cast<int16_t>(tileX),
                               .tileY = static_cast<int16_t>(tileY),
                               .distance = 0,
                               .remaining = 0,
                               .stepIndex = 0,
                               .xMajor = 0};
  StartCameraGlide(parent, glide);
  return true;
}

}  // namespace

// --- Cursor -----------------------------------------------------------------

void SetCursorTile(int x, int y) {
  MapScreenState& s = gMapScreenState;
  // The cursor's tile indexes the map's grids: a tile off the loaded map
  // (a unit's from a damaged suspend save, say) puts it at the nearest edge.
  if (MapWidth() > 0 && MapHeight() > 0) {
    x = std::clamp(x, 0, MapWidth() - 1);
    y = std::clamp(y, 0, MapHeight() - 1);
  }
  s.cursorX = static_cast<int16_t>(x);
  s.cursorY = static_cast<int16_t>(y);
  s.cursorTargetX = s.cursorShownX = static_cast<int16_t>(16 * x);
  s.cursorTargetY = s.cursorShownY = static_cast<int16_t>(16 * y);
}

void MoveMapCursorByKeys(uint16_t keys) {
  MapScreenState& s = gMapScreenState;
  const int dx = kDirections[keys >> 4 & 0xF][0];
  const int dy = kDirections[keys >> 4 & 0xF][1];
  const int newX = s.cursorX + dx;
  const int newY = s.cursorY + dy;

  if ((s.flags & kMapFlagCursorInRange) && MovementAt(s.cursorX, s.cursorY) < kRangeLimit &&
      MovementAt(newX, newY) >= kRangeLimit && (keys & kDpadMask) != (gKeyState->newPresses & kDpadMask)) {
    return;
  }

  const int fromX = s.cursorX;
  const int fromY = s.cursorY;
  if (newX >= 0 && newX < MapWidth()) {
    s.cursorTargetX = static_cast<int16_t>(s.cursorTargetX + 16 * dx);
    s.previousCursorX = s.cursorX;
    s.cursorX = static_cast<int16_t>(newX);
  }
  if (newY >= 0 && newY < MapHeight()) {
    s.cursorTargetY = static_cast<int16_t>(s.cursorTargetY + 16 * dy);
    s.previousCursorY = s.cursorY;
    s.cursorY = static_cast<int16_t>(newY);
  }

  if (s.flags & kMapFlagCursorSound) {
    s.flags &= static_cast<uint8_t>(~kMapFlagCursorSound);
    return;
  }
  // Only a move of this call sounds: the previous tile of an axis that could
  // not move is an older one, and a key held against the map's edge would
  // sound on every other frame.
  if (s.cursorX != fromX || s.cursorY != fromY) {
    PlayInterfaceSound(kCursorSound);
    s.flags |= kMapFlagCursorSound;
  }
}

void StepCursorTowardTarget(int step) {
  MapScreenState& s = gMapScreenState;
  auto approach = [step](int16_t& shown, int target) {
    if (shown < target) {
      shown = static_cast<int16_t>(shown + step);
      if (shown > target) shown = static_cast<int16_t>(shown - step);
    } else if (shown > target) {
      shown = static_cast<int16_t>(shown - step);
    }
  };
  approach(s.cursorShownX, s.cursorTargetX);
  approach(s.cursorShownY, s.cursorTargetY);
}

void DrawMapCursorSprite(int x, int y, int style) {
  const uint32_t now = ReadPlayFrameCounter();
  const int frame = static_cast<int>(now / 2 % kMapCursorFrames);
  const uint16_t* shape = MapCursorFrame(frame);
  int tileBase = kCursorTileBase;
  switch (style) {
    case 2: {
      tileBase = kTrailTileBase;
      CursorTrail& trail = gCursorTrail;
      if (trail.drawn && trail.frame + 1 == now) {
        x = (x + trail.x) / 2;
        y = (y + trail.y) / 2;
      }
      trail = {static_cast<int16_t>(x), static_cast<int16_t>(y), now, 1};
      break;
    }
    case 3: shape = MapCursorStillShape(); break;
    case 4:
      shape = MapCursorFrame(0);
      tileBase = kTrailTileBase;
      break;
    default: break;
  }
  QueueSprite(kMapCursorLayer, x - gMapScreenState.cameraX, y - gMapScreenState.cameraY, shape, tileBase);
}

void DrawBlinkingMapArrow(int x, int y) {
  KVD_SPRITE_DRAWER();
  const int frame = static_cast<int>(ReadPlayFrameCounter() / 2 % kMapCursorFrames);
  QueueSprite(kMapCursorLayer, x, y, MapCursorFrame(frame), kCursorTileBase);
}

void DrawMapMarkerSprite(int x, int y, int alternate) {
  KVD_SPRITE_DRAWER();
  const int frame = static_cast<int>(ReadPlayFrameCounter() / 8 % kMapMarkerFrames);
  QueueSprite(kMapCursorLayer, x, y, MapMarkerFrame(alternate, frame), kCursorMarkerTileBase);
}

// --- Camera -----------------------------------------------------------------

void ScrollCameraToCursor(int step) {
  MapScreenState& s = gMapScreenState;
  bool scrolled = false;
  if (s.cameraX + kMarginLeft > s.cursorShownX) {
    if (s.cursorShownX < kMarginLeft) {
      s.cameraX = 0;
    } else {
      s.cameraX = static_cast<int16_t>(s.cameraX - step);
      s.scrollStepX = static_cast<int8_t>(-step);
      s.scrollRemainderX = static_cast<uint16_t>(Mod16(s.cameraX));
      scrolled = true;
    }
  }
  if (s.cameraX + kMarginRight < s.cursorShownX) {
    if (s.cursorShownX - kMarginRight > s.cameraMaxX) {
      s.cameraX = s.cameraMaxX;
    } else {
      s.cameraX = static_cast<int16_t>(s.cameraX + step);
      s.scrollStepX = static_cast<int8_t>(step);
      s.scrollRemainderX = static_cast<uint16_t>(Mod16(s.cameraX));
      scrolled = true;
    }
  }
  if (s.cameraY + kMarginTop > s.cursorShownY) {
    if (s.cursorShownY < kMarginTop) {
      s.cameraY = 0;
    } else {
      s.cameraY = static_cast<int16_t>(s.cameraY - step);
      s.scrollStepY = static_cast<int8_t>(-step);
      s.scrollRemainderY = static_cast<uint16_t>(Mod16(s.cameraY));
      scrolled = true;
    }
  }
  if (s.cameraY + kMarginBottom < s.cursorShownY) {
    if (s.cursorShownY - kMarginBottom > s.cameraMaxY) {
      s.cameraY = s.cameraMaxY;
    } else {
      s.cameraY = static_cast<int16_t>(s.cameraY + step);
      s.scrollStepY = static_cast<int8_t>(step);
      s.scrollRemainderY = static_cast<uint16_t>(Mod16(s.cameraY));
      return;
    }
  }
  if (scrolled) return;
  // An unfinished scroll goes on to the next 16-pixel boundary.
  if (s.scrollRemainderX) {
    s.scrollRemainderX = static_cast<uint16_t>(Mod16(s.scrollRemainderX + s.scrollStepX));
    s.cameraX = static_cast<int16_t>(s.cameraX + s.scrollStepX);
  }
  if (s.scrollRemainderY) {
    s.scrollRemainderY = static_cast<uint16_t>(Mod16(s.scrollRemainderY + s.scrollStepY));
    s.cameraY = static_cast<int16_t>(s.cameraY + s.scrollStepY);
  }
}

int CameraTargetX(int px) {
  const MapScreenState& s = gMapScreenState;
  if (px > s.cameraX + kMarginRight) return std::min(px - kMarginRight, static_cast<int>(s.cameraMaxX));
  if (px < s.cameraX + kMarginLeft) return std::max(px - kMarginLeft, 0);
  return s.cameraX;
}

int CameraTargetY(int py) {
  const MapScreenState& s = gMapScreenState;
  if (py > s.cameraY + kMarginBottom) return std::min(py - kMarginBottom, static_cast<int>(s.cameraMaxY));
  if (py < s.cameraY + kMarginTop) return std::max(py - kMarginTop, 0);
  return s.cameraY;
}

int CameraCentreOnX(int px) {
  return std::max(0, std::min(px - 120, static_cast<int>(gMapScreenState.cameraMaxX))) & ~15;
}

int CameraCentreOnY(int py) {
  return std::max(0, std::min(py - 80, static_cast<int>(gMapScreenState.cameraMaxY))) & ~15;
}

bool CameraPositionForTile(int x, int y, int* newX, int* newY) {
  const int cx = CameraTargetX(16 * x);
  const int cy = CameraTargetY(16 * y);
  if (newX) *newX = cx;
  if (newY) *newY = cy;
  return cx != gMapScreenState.cameraX || cy != gMapScreenState.cameraY;
}

void ClampCameraOriginForTile(int x, int y, int* ox, int* oy) {
  *ox = std::max(0, std::min(x - 7, MapWidth() - 15));
  *oy = std::max(0, std::min(y - 5, MapHeight() - 10));
}

bool StartCameraPanToTile(Proc* parent, int x, int y) {
  int ox;
  int oy;
  ClampCameraOriginForTile(x, y, &ox, &oy);
  return StartGlideTo(parent, 16 * ox, 16 * oy, x, y);
}

bool StartCameraScrollTo(Proc* parent, int x, int y) {
  return StartGlideTo(parent, CameraTargetX(16 * x), CameraTargetY(16 * y), x, y);
}

bool StartCameraScrollDownIfNeeded(Proc* parent) {
  const MapScreenState& s = gMapScreenState;
  if (s.cameraY <= s.cameraMaxY || GlideRunning()) return false;
  return StartGlideTo(parent, s.cameraX, s.cameraMaxY, s.cursorX, s.cursorY);
}

// --- Map screen set-up --------------------------------------------------------

int SetMapBgPriorities() {
  constexpr int kFoggyWeather = 7;
  SetBgPriority(0, 0);
  SetBgPriority(1, 1);
  SetBgPriority(2, 2);
  SetBgPriority(3, gPlayState.weather == kFoggyWeather ? 2 : 3);
  return gPlayState.weather;
}

void ReloadMapUiPalette() {
  if (const void* palettes = RomData(kMapUiPalettesAddress)) LoadPaletteData(palettes, 16 * 32, 64);
}

void ReloadHelpLabelPalette() {
  if (const void* palettes = RomData(kMapUiPalettesAddress)) LoadPaletteData(palettes, 16 * 32, 32);
}

void LoadMapSpriteGraphics() {
  if (const uint8_t* entry =
          static_cast<const uint8_t*>(RomData(kMapUiSheetsAddress + 4u * TextLanguage()))) {
    const uint32_t address = static_cast<uint32_t>(entry[0] | entry[1] << 8 | entry[2] << 16) |
                             static_cast<uint32_t>(entry[3]) << 24;
    if (const void* sheet = RomData(address)) {
      Decompress(sheet, SharedWorkBuffer());
      CopyTileRowsFast(SharedWorkBuffer(), ConsoleAddress<void>(kObjVramBase), 18, 4);
    }
  }
  ReloadMapUiPalette();
}

namespace {

void ResetMapUi(void (*loadWindowSkin)()) {
  InitDefaultFont();
  loadWindowSkin();
  UpdateFaceSlotsPerFrame();
  // A screen may have moved the face slots (the level-up window puts slot 0
  // over the start of sprite tiles); the map's interface sprites load there.
  EndAllFaces();
  ResetIconSlots();
  LoadIconPalettes(4);
  LoadMapSpriteGraphics();
}

}  // namespace

void ResetMapUiGraphics() { ResetMapUi(LoadWindowSkinPrimary); }
void ResetMapUiGraphicsAlt() { ResetMapUi(LoadWindowSkinSecondary); }

void EndPhaseProcsForType(int chapter) {
  gPlayState.chapter = static_cast<uint8_t>(chapter);
  if (Proc* main = ProcFindByScript(kBattleMapMainScript)) ProcGotoLabel(main, kBattleMapMainChapterChange);
  EndProcsOfScript(kPlayerPhaseScript);
  EndProcsOfScript(kComputerPhaseScript);
  EndProcsOfScript(kBerserkPhaseScript);
}

// --- Phase song -------------------------------------------------------------

int PhaseMusicIdOf(const ChapterInfo* chapter) {
  constexpr int kSongFlag = 4;
  constexpr int kFewEnemiesSong = 16;
  const bool flag4 = EventFlagIsSet(kSongFlag);
  switch (gPlayState.phase) {
    case kSideOther: return flag4 ? chapter->playerSongFlag4 : chapter->otherSong;
    case kSideEnemy: return flag4 ? chapter->enemySongFlag4 : chapter->enemySong;
    case kSidePlayer: break;
    default: return 0;
  }
  if (flag4) return chapter->playerSongFlag4;
  const bool skirmish = GetChapterNodeKind() == kSkirmishNode;
  if (skirmish || chapter->enemySongThreshold) {
    int enemies = 0;
    for (int id = kSideEnemy + 1; id < kSideFourth; ++id) {
      const MapUnit* unit = UnitBySlot(id);
      if (unit && unit->character && !(unit->state & (kUnitDead | kUnitUndeployed | kUnitGone))) ++enemies;
    }
    if (skirmish ? enemies < 2 : enemies <= chapter->enemySongThreshold) return kFewEnemiesSong;
  }
  return chapter->playerSong;
}

int PhaseMusicId() { return PhaseMusicIdOf(GetChapterInfo(gPlayState.chapter)); }
