// Short effects event commands start on the battle map (tile flash, screen
// shake, unit sparkle, the pulsing tile marker) and small helpers of the
// event family.
#pragma once

#include <cstdint>

#include "engine/ui/menu.h"

struct MapUnit;
struct Proc;

// The tile flash over map tile (x, y): variant 0 plays its frames forward,
// 1 in reverse; with `fast` holding A doubles its speed.
void StartTileFlash(Proc* parent, int x, int y, int variant, bool fast);
bool IsTileFlashRunning();
// The screen shake: kind 0 shakes the map camera, kind 1 background 3;
// variant 0 horizontally, 1 vertically. A running shake changes in place.
void StartScreenShake(int kind, int variant, bool withSound);
void EndScreenShake();
bool IsScreenShakeRunning();
// The sparkle over a unit, as a blocking child of parent (which waits for
// it); nothing when its graphics are not in the ROM.
void StartUnitSparkle(MapUnit* unit, Proc* parent);
// One frame of the pulsing tile marker; returns the next counter (0..31).
int DrawPulsingMarker(int tileX, int tileY, int counter);
// The marker's brightness level 0..16 at a counter.
int PulsingMarkerLevel(int counter);

// How many average-growth levels a promoted unit gets on top of its level
// when it is created auto-levelled: 19 in hard mode, else 9.
int PromotedAutoLevelCount();
// Whether the unit is the lord of the current route.
bool IsRouteLord(const MapUnit* unit);
// The select override of menu items an event refuses: only the refusal sound.
MenuAction MenuOverrideRefuse(MenuProc* menu, MenuItemProc* item);
// The serial link driver's trace hook; nothing is traced.
void EmptyLinkTraceHook(const void* pointer, uint32_t value);
