// The lord status window, the status item of the world-map menu: a full
// screen with the army's lord (portrait, map sprite, name, class, level,
// experience, HP), the current location, the number of units, the play time
// and the gold. R opens the help over the name and the class; B returns.
#pragma once

#include <cstdint>

#include "engine/text/font.h"

struct Proc;
struct ProcCommand;
struct MapUnit;
struct MoveUnit;

struct LordStatusWindow {
  MapUnit* unit;
  MoveUnit* mapSprite;  // the lord's map sprite
  TextLine lines[2];
};

extern const ProcCommand kLordStatusScript[];

// A blocking child of the parent; it ends itself when B is pressed.
void StartWorldMapLordStatus(Proc* parent);

// Player units (slots 1..63) that are neither dead nor gone.
int CountLordStatusUnits();
