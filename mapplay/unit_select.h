// The map cursor's movement by keys and the rules of picking units with it,
// shared by the player phase, the preparations screen and the menus.
#pragma once

struct MapUnit;

// Kinds UnitSelectKind answers.
constexpr int kSelectNone = 0;         // no unit
constexpr int kSelectDone = 1;         // acted, or never acts
constexpr int kSelectable = 2;         // can be commanded
constexpr int kSelectViewOnly = 3;     // another faction, or out of control (status 2 or 4)
constexpr int kSelectFixedInPrep = 4;  // fixed in the formation during the preparations

// One frame of the cursor: fast over whole tiles while B is held, and the
// new presses of A, B, Start, R and L dropped while between tiles.
void MovePlayerCursorByKeys();
int UnitSelectKind(const MapUnit* unit);
bool IsRegularClassUnit(const MapUnit* unit);  // has a status screen
// The L key: the next able player unit after the one under the cursor,
// wrapping; the camera scrolls to it and the cursor goes on it.
void SelectNextUnitFromTile();
