// The battle map's camera and cursor: the cursor moved by keys, the camera
// kept so that the cursor stays inside fixed margins and coming to rest on
// 16 pixels, centring and panning on a tile, the cursor and marker sprites,
// the map screen's priorities and interface graphics, and the phase song.
#pragma once

#include <cstdint>

struct ChapterInfo;
struct Proc;

// Cursor.
void SetCursorTile(int x, int y);
void MoveMapCursorByKeys(uint16_t keys);
void StepCursorTowardTarget(int step);
void DrawMapCursorSprite(int x, int y, int style);  // map pixels; styles 0..4
void DrawBlinkingMapArrow(int x, int y);            // screen pixels
void DrawMapMarkerSprite(int x, int y, int alternate);

// Camera.
void ScrollCameraToCursor(int step);
int CameraTargetX(int px);
int CameraTargetY(int py);
int CameraCentreOnX(int px);
int CameraCentreOnY(int py);
// Whether the camera would move to keep tile (x, y) inside the margins; the
// position it would take goes to the outputs (either may be null).
bool CameraPositionForTile(int x, int y, int* newX, int* newY);
void ClampCameraOriginForTile(int x, int y, int* ox, int* oy);
bool StartCameraPanToTile(Proc* parent, int x, int y);  // true when a pan starts
bool StartCameraScrollTo(Proc* parent, int x, int y);   // true when a scroll starts
bool StartCameraScrollDownIfNeeded(Proc* parent);

// Map screen set-up.
int SetMapBgPriorities();  // BG0..BG3 priorities for the map; returns the weather
void LoadMapSpriteGraphics();
// The interface's two sprite palettes in the ROM (64 bytes), which the
// world map also loads.
constexpr uint32_t kMapUiPalettesAddress = 0x087B1334;
// The interface's sprite sheet of each language (a table of addresses of
// compressed sheets, 4 rows of 18 tiles): the pointing hand at tile 0, the
// cursor's shapes from tile 2.
constexpr uint32_t kMapUiSheetsAddress = 0x087AB704;
void ReloadMapUiPalette();
// The first of them alone, sprite palette 0, whose colours the help box's
// label keeps on every screen; for screens that load no interface sprites.
void ReloadHelpLabelPalette();
void ResetMapUiGraphics();
void ResetMapUiGraphicsAlt();
void EndPhaseProcsForType(int chapter);

// Phase song.
int PhaseMusicId();
int PhaseMusicIdOf(const ChapterInfo* chapter);  // for the current phase and flags
