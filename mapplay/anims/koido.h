// "KOIDO" and "KOIDOAMM": a unit's sprite sliding one tile as it is
// rescued, dropped, taken or given.
#pragma once

#include <cstdint>

#include "rules/mapview/move_unit.h"

struct MapUnit;
struct Proc;
struct ProcCommand;

// Modes: 0 ends the sprite after the slide, 1 also refreshes the unit and
// fog maps and the unit sprites, 2 leaves the sprite for the caller to end.
constexpr int kKoidoEndSprite = 0;
constexpr int kKoidoRefreshMaps = 1;
constexpr int kKoidoKeepSprite = 2;

// The slide classes of a unit with ability 0x1: 112 with 0x4000 too, else
// 111, both in sprite palette bank 12.
constexpr int kKoidoMountedClass = 111;
constexpr int kKoidoLightMountedClass = 112;
constexpr int kKoidoMountedPaletteBank = 12;

struct KoidoState {
  MapUnit* unit;
  MoveUnit* sprite;  // null when no moving-unit slot was free
  uint8_t direction;
  // {14 camera follow off, direction, 4 stop, unset, mode}; the moving
  // unit copies a whole script, so the rest stays inside the record.
  uint8_t script[kMovementScriptBytes];
};
constexpr int kKoidoModeByte = 4;

extern const ProcCommand kKoidoScript[];
extern const ProcCommand kKoidoDetachedScript[];

// A blocking child of the parent that slides the unit one step in the
// direction (0 left, 1 right, 2 down, 3 up).
void StartKoido(MapUnit* unit, int direction, int mode, Proc* parent);
// The same in tree 3 with mode 0, holding game logic while it slides.
void StartKoidoDetached(MapUnit* unit, int direction);
